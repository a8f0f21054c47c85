#pragma once
// A framed group of radio buttons with one chosen index, as the main window's choice groups.
#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &legenda, const QStringList &itens, QWidget *parent = nullptr);

    // The chosen index, -1 when none.
    int itemIndex() const;
    // Chooses an index (none when outside the items) and then runs the group's click handler,
    // as a choice made in code does.
    void setItemIndex(int indice);
    QRadioButton *item(int indice) const;
    int count() const { return int(m_botoes.size()); }

signals:
    // A choice by the clerk or by code.
    void clicado(int indice);

private:
    void AjustaParadaTab();

    QButtonGroup m_grupo;
    QList<QRadioButton *> m_botoes;
};
