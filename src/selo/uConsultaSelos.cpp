/*
 * Builds the seal history dialog and drives its search and reuse. The constructor lays out the
 * filter fields, a nine-column grid and four reuse buttons, and the first showing runs a search at
 * once. Each search turns the fields into a FiltroRastro and asks the connected database for at
 * most Limite rows. It keeps those rows in m_atos and fills the grid row for row, so a grid row's
 * index is also its index in m_atos. The reuse buttons are enabled only while a row is selected,
 * and they hand a copy of that row's act to ReusaSelo.
 */
#include "selo/uConsultaSelos.h"

#include "dados/uDM.h"
#include "plataforma/Erro.h"
#include "selo/texto/SeloTexto.h"
#include "ui/ErroGeral.h"
#include "ui/uDispMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace TextosConsulta {

QString Encontrados(int n)
{
    // Exactly one takes the singular. An empty result never reaches here, because Preenche shows
    // Nenhum for it.
    return n == 1 ? QStringLiteral("1 ato encontrado.") : QStringLiteral("%1 atos encontrados.").arg(n);
}

QString HaMais(int mostrados)
{
    // mostrados is the number of rows kept, which the search caps at Limite.
    return QStringLiteral("Mostrando os %1 atos mais recentes; há mais atos com estes filtros. "
                          "Preencha mais campos para ver os outros.")
        .arg(mostrados);
}

}  // namespace TextosConsulta

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T>
T *Nomeia(T *objeto, const char *nome)
{
    objeto->setObjectName(QLatin1String(nome));
    return objeto;
}

// Starts at today and disabled. The constructor ties each date's enabled state to its checkbox,
// and Filtro reads a date only when that box is checked.
QDateEdit *CampoData(QWidget *pai, const char *nome)
{
    auto *d = Nomeia(new QDateEdit(QDate::currentDate(), pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setEnabled(false);
    return d;
}

}  // namespace

TFrmConsultaSelos::TFrmConsultaSelos(JanelaSelo &janela, const QStringList &atos, QWidget *parent)
    : QDialog(parent), m_janela(janela), m_listaAtos(atos)
{
    setObjectName(QStringLiteral("FrmConsultaSelos"));
    setWindowTitle(QStringLiteral("Consulta de selos"));
    // Closing the dialog does not delete it, so its owner can still read its fields and rows
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(780, 500);

    auto *filtros = new QGridLayout;
    ED_Selo = Nomeia(new QLineEdit(this), "ED_Selo");
    ED_Selo->setMaxLength(16);
    ED_Livro = Nomeia(new QLineEdit(this), "ED_Livro");
    // The book and page filters take the main window's input rules. A typed "v" becomes "V" and
    // book text is upper-cased, as the stored values were.
    AplicaRegraLivro(ED_Livro);
    ED_Folha = Nomeia(new QLineEdit(this), "ED_Folha");
    AplicaRegraFolha(ED_Folha);
    CB_Usuario = Nomeia(new QComboBox(this), "CB_Usuario");
    CB_Usuario->setEditable(true);
    // A typed name is used only as the filter text and is never added to the list.
    CB_Usuario->setInsertPolicy(QComboBox::NoInsert);
    CB_Usuario->setMinimumContentsLength(18);
    CK_De = Nomeia(new QCheckBox(QStringLiteral("De"), this), "CK_De");
    DT_De = CampoData(this, "DT_De");
    CK_Ate = Nomeia(new QCheckBox(QStringLiteral("Até"), this), "CK_Ate");
    DT_Ate = CampoData(this, "DT_Ate");
    connect(CK_De, &QCheckBox::toggled, DT_De, &QWidget::setEnabled);
    connect(CK_Ate, &QCheckBox::toggled, DT_Ate, &QWidget::setEnabled);
    BtnBusca = Nomeia(new QPushButton(QStringLiteral("&Buscar"), this), "BtnBusca");
    BtnBusca->setDefault(true);
    BtnBusca->setAutoDefault(true);

    int coluna = 0;
    // Each call puts the label in row 0 and the field in row 1 of the next column: Selo 0, Livro
    // 1, Fol 2, Usuário 3. The dates then take 4 and 5, and the button takes 6.
    auto campo = [&](const QString &rotulo, QWidget *w) {
        auto *l = new QLabel(rotulo, this);
        l->setBuddy(w);
        filtros->addWidget(l, 0, coluna);
        filtros->addWidget(w, 1, coluna++);
    };
    campo(QStringLiteral("Selo"), ED_Selo);
    campo(QStringLiteral("Livro"), ED_Livro);
    campo(QStringLiteral("Fol"), ED_Folha);
    campo(QStringLiteral("Usuário"), CB_Usuario);
    filtros->addWidget(CK_De, 0, coluna);
    filtros->addWidget(DT_De, 1, coluna++);
    filtros->addWidget(CK_Ate, 0, coluna);
    filtros->addWidget(DT_Ate, 1, coluna++);
    filtros->addWidget(BtnBusca, 1, coluna);

    // The nine headers are in the same order as the cells that Preenche builds for each row.
    GradeAtos = Nomeia(new QTableWidget(0, 9, this), "GradeAtos");
    GradeAtos->setHorizontalHeaderLabels({QStringLiteral("Data e hora"), QStringLiteral("Selo"), QStringLiteral("Usuário"),
                                          QStringLiteral("Ato"), QStringLiteral("Livro"), QStringLiteral("Fol"),
                                          QStringLiteral("Termo"), QStringLiteral("Cobrança"), QStringLiteral("Registro")});
    GradeAtos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GradeAtos->setSelectionMode(QAbstractItemView::SingleSelection);
    GradeAtos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GradeAtos->verticalHeader()->setVisible(false);
    GradeAtos->horizontalHeader()->setStretchLastSection(true);
    GradeAtos->setAlternatingRowColors(true);
    lblResultado = Nomeia(new QLabel(this), "lblResultado");
    lblResultado->setWordWrap(true);

    BtnCopiaTexto = Nomeia(new QPushButton(QStringLiteral("Copiar &texto"), this), "BtnCopiaTexto");
    BtnCopiaImagem = Nomeia(new QPushButton(QStringLiteral("Copiar &imagem"), this), "BtnCopiaImagem");
    BtnImprimeLivro = Nomeia(new QPushButton(QStringLiteral("Imprimir no &livro"), this), "BtnImprimeLivro");
    BtnImprimeCert = Nomeia(new QPushButton(QStringLiteral("Imprimir na &certidão"), this), "BtnImprimeCert");
    BtnFechar = Nomeia(new QPushButton(QStringLiteral("&Fechar"), this), "BtnFechar");
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BtnCopiaTexto, BtnCopiaImagem, BtnImprimeLivro, BtnImprimeCert}) {
        // These buttons never become the default, so Enter always runs BtnBusca and never a reuse.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    BtnFechar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(BtnFechar);

    auto *principal = new QVBoxLayout(this);
    principal->addLayout(filtros);
    principal->addWidget(GradeAtos, 1);
    principal->addWidget(lblResultado);
    principal->addLayout(botoes);

    connect(BtnBusca, &QPushButton::clicked, this, [this] { BtnBuscaClick(); });
    connect(BtnCopiaTexto, &QPushButton::clicked, this, [this] { Reusa(ReusoSelo::Texto); });
    connect(BtnCopiaImagem, &QPushButton::clicked, this, [this] { Reusa(ReusoSelo::Imagem); });
    connect(BtnImprimeLivro, &QPushButton::clicked, this, [this] { Reusa(ReusoSelo::ImpressaoLivro); });
    connect(BtnImprimeCert, &QPushButton::clicked, this, [this] { Reusa(ReusoSelo::ImpressaoCertidao); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(GradeAtos, &QTableWidget::itemSelectionChanged, this, [this] { AtualizaBotoes(); });
    // The grid is still empty here, so the reuse buttons start disabled.
    AtualizaBotoes();

    try {
        // The empty first item is added before the names, and it is chosen whether or not the
        // names load.
        CB_Usuario->addItem(QString());
        CB_Usuario->addItems(NomesUsuarios());
    } catch (const Erro &) {
        // The list only helps: any name can be typed.
    }
    CB_Usuario->setCurrentIndex(0);
}

void TFrmConsultaSelos::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The newest acts at once, as the clerk mostly looks for one of the day.
    if (!m_buscou) {
        m_buscou = true;
        BtnBuscaClick();
        ED_Selo->setFocus();
    }
}

FiltroRastro TFrmConsultaSelos::Filtro() const
{
    FiltroRastro f;
    f.selo = ED_Selo->text();
    f.livro = ED_Livro->text();
    f.folha = ED_Folha->text();
    f.usuario = CB_Usuario->currentText();
    if (CK_De->isChecked())
        f.de = DT_De->date();
    if (CK_Ate->isChecked())
        f.ate = DT_Ate->date();
    return f;
}

void TFrmConsultaSelos::BtnBuscaClick()
{
    // On a database failure the grid is emptied and the count text is cleared, so no rows from an
    // earlier search stay selectable.
    try {
        Preenche(DMConectado().ConsultaRastro(Filtro(), Limite));
    } catch (const Erro &e) {
        Preenche({});
        lblResultado->clear();
        Aviso(e.texto(), true);
    }
}

QString TFrmConsultaSelos::DescricaoAto(int indice) const
{
    // A row's ATO indexes the act list. Outside the list it shows the number itself: with three
    // acts, index 5 shows "5". A negative index shows an empty cell.
    if (indice >= 0 && indice < m_listaAtos.size())
        return m_listaAtos.at(indice);
    return indice < 0 ? QString() : QString::number(indice);
}

void TFrmConsultaSelos::Preenche(const ResultadoConsulta &r)
{
    // m_atos is replaced before the grid is refilled, so grid row i always shows m_atos[i].
    m_atos = r.atos;
    const QLocale local(QLocale::Portuguese, QLocale::Brazil);
    // clearContents deletes the old items but keeps the row count, which is then set to the new
    // size.
    GradeAtos->clearContents();
    GradeAtos->setRowCount(static_cast<int>(m_atos.size()));
    for (int i = 0; i < m_atos.size(); ++i) {
        const AtoRegistrado &a = m_atos.at(i);
        // An invalid date/time gives an empty cell. The seal is shown in its display form, while
        // m_atos keeps the raw text for reuse.
        const QStringList celulas{a.dataHora.isValid() ? local.toString(a.dataHora, QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString(),
                                  FormataSelo(a.SeloBruto()),
                                  a.usuario,
                                  DescricaoAto(a.ato),
                                  a.livro,
                                  a.folha,
                                  QString::number(a.termo),
                                  a.custas,
                                  QString::number(a.id)};
        for (int c = 0; c < celulas.size(); ++c)
            GradeAtos->setItem(i, c, new QTableWidgetItem(celulas.at(c)));
    }
    GradeAtos->resizeColumnsToContents();
    if (!m_atos.isEmpty())
        GradeAtos->selectRow(0);
    // The "more" notice takes precedence: 200 rows with more matches gives HaMais(200).
    if (r.haMais)
        lblResultado->setText(TextosConsulta::HaMais(static_cast<int>(m_atos.size())));
    else if (m_atos.isEmpty())
        lblResultado->setText(TextosConsulta::Nenhum);
    else
        lblResultado->setText(TextosConsulta::Encontrados(static_cast<int>(m_atos.size())));
    // Called directly as well, so an empty result, where no row gets selected, also leaves the
    // buttons disabled.
    AtualizaBotoes();
}

const AtoRegistrado *TFrmConsultaSelos::AtoSelecionado() const
{
    const QList<QTableWidgetItem *> itens = GradeAtos->selectedItems();
    if (itens.isEmpty())
        return nullptr;
    // Selection is single-row, so the first selected item's row is the chosen row. The bounds
    // check returns null when the grid and m_atos disagree.
    const int linha = itens.first()->row();
    return linha >= 0 && linha < m_atos.size() ? &m_atos.at(linha) : nullptr;
}

void TFrmConsultaSelos::AtualizaBotoes()
{
    const bool escolhido = AtoSelecionado() != nullptr;
    for (QPushButton *b : {BtnCopiaTexto, BtnCopiaImagem, BtnImprimeLivro, BtnImprimeCert})
        b->setEnabled(escolhido);
}

void TFrmConsultaSelos::Reusa(ReusoSelo modo)
{
    const AtoRegistrado *a = AtoSelecionado();
    if (!a)
        return;
    const AtoRegistrado ato = *a;  // the grid may be refilled while a question is open
    // The result is not used here: ReusaSelo logs both outcomes and shows its own messages.
    ReusaSelo(m_janela, modo, ato);
}
