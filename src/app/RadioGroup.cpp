/*
 * Shows a framed group of radio buttons placed at fixed positions. The button ids in a
 * QButtonGroup are the item indexes, so checkedId is the chosen index, or -1 when none is chosen.
 * Only the chosen button, or the first one when none is chosen, takes Tab focus, and that stop
 * moves each time a button becomes checked.
 */
#include "app/RadioGroup.h"

TRadioGroup::TRadioGroup(const QString &legenda, const QStringList &itens, QWidget *parent)
    : QGroupBox(legenda, parent)
{
    m_grupo.setExclusive(true);
    const int topo = 20;
    const int passo = 19;
    for (int i = 0; i < itens.size(); ++i) {
        auto *botao = new QRadioButton(itens.at(i), this);
        // Item i sits at 20 + 19·i, so the fourth item (i = 3) is at y = 77.
        botao->setGeometry(10, topo + i * passo, 168, 18);
        m_grupo.addButton(botao, i);
        m_botoes.append(botao);
    }
    connect(&m_grupo, &QButtonGroup::idClicked, this, &TRadioGroup::clicado);
    connect(&m_grupo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            AjustaParadaTab();
    });
    AjustaParadaTab();
}

void TRadioGroup::AjustaParadaTab()
{
    // Tab enters the group at its chosen item (the first one when none is chosen) and the next
    // Tab leaves the group; the arrow keys move between the items.
    QAbstractButton *parada = m_grupo.checkedButton();
    if (!parada && !m_botoes.isEmpty())
        parada = m_botoes.first();
    for (QRadioButton *b : std::as_const(m_botoes))
        b->setFocusPolicy(b == parada ? Qt::StrongFocus : Qt::ClickFocus);
}

int TRadioGroup::itemIndex() const
{
    return m_grupo.checkedId();
}

void TRadioGroup::setItemIndex(int indice)
{
    if (indice >= 0 && indice < m_botoes.size()) {
        m_botoes.at(indice)->setChecked(true);
    } else if (QAbstractButton *marcado = m_grupo.checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted just for this. No toggled-on signal fires here, so the Tab stop is reset by hand.
        m_grupo.setExclusive(false);
        marcado->setChecked(false);
        m_grupo.setExclusive(true);
        AjustaParadaTab();
    }
    // Emits even when the index is unchanged or out of range, reporting -1 in that case.
    emit clicado(itemIndex());
}

QRadioButton *TRadioGroup::item(int indice) const
{
    return (indice >= 0 && indice < m_botoes.size()) ? m_botoes.at(indice) : nullptr;
}
