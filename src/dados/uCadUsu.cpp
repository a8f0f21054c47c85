/*
 * The user registry dialog: a toolbar with the actions and a search field, a read-only grid filled
 * from DM->SQL_Usuarios, and an edit area that makes the window taller while it is shown. Incluir
 * and Alterar set `incluindo` and open the edit area. OK hashes the password, then inserts or
 * updates through DM->ExecSQL, reopens SQL_Usuarios with its last statement and refills the grid.
 * Excluir asks before deleting, and Localizar reopens SQL_Usuarios with a LIKE on name and login.
 * Every database step runs through Executa, so a failure shows its message and leaves the window
 * as it was.
 */
#include "dados/uCadUsu.h"

#include "plataforma/Erro.h"
#include "ui/ErroGeral.h"
#include "dados/Maiusculas.h"
#include "dados/SenhaHash.h"
#include "dados/uDM.h"
#include "ui/uDispMsg.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// The two heights differ by 124, the room for FundoEdit (122 high at y 188) and a gap of 2; the
// closed window ends just below the grid.
constexpr int Largura = 357;
constexpr int AlturaFechada = 224;
constexpr int AlturaAberta = 348;

// The pattern as a text longer than the columns (a parameter would take the column's size); the
// connection's UTF-8 takes up to four bytes a character within Firebird's 32 KB limit.
const QString TextoBusca = ValorTexto(8190);

// The list's columns, as Windows-1252 text whatever the database's character set.
QString ColunasLista()
{
    // ColunaTexto aliases each cast back to its column name, so AtualizaLista finds ID, NOME and
    // LOGIN whichever select filled the query.
    return QStringLiteral("ID, %1, %2").arg(ColunaTexto(QStringLiteral("NOME")), ColunaTexto(QStringLiteral("LOGIN")));
}

// The password is stored as a hash of about a hundred characters; an older database may have a
// SENHA column too narrow for it, and the database's truncation text would tell the clerk nothing.
QString HashQueCabe(const QString &senha)
{
    const QString hash = GeraHashSenha(senha);
    // LarguraColuna answers 0 when the column is not found, and then no width check is made.
    const int largura = DM->LarguraColuna(QStringLiteral("USUARIOS"), QStringLiteral("SENHA"));
    // For example, an older SENHA of 10 characters against a hash of about a hundred characters
    // fails here, before any generator value is taken or any row is written.
    if (largura > 0 && largura < hash.size())
        throw Erro(QStringLiteral("A coluna SENHA da tabela USUARIOS guarda só %1 caracteres e a senha protegida precisa "
                                  "de %2. Peça ao suporte para atualizar o banco de dados (tavolin-criabanco --atualiza); "
                                  "nada foi gravado.")
                       .arg(largura)
                       .arg(hash.size()));
    return hash;
}

// Only spaces are dropped, and only at the end: "AB  " gives "AB", and a text of spaces alone
// gives an empty password.
QString SemBrancosFinais(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

}  // namespace

TFrmCadUsu::TFrmCadUsu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCadUsu"));
    setWindowTitle(QStringLiteral("Cadastro de Uauários"));

    Barra = new QToolBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Barra->setGeometry(0, 0, Largura, 30);
    BtnIncluir = Barra->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Incluir"));
    BtnIncluir->setObjectName(QStringLiteral("BtnIncluir"));
    BtnAlterar = Barra->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Alterar"));
    BtnAlterar->setObjectName(QStringLiteral("BtnAlterar"));
    BtnExcluir = Barra->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Excluir"));
    BtnExcluir->setObjectName(QStringLiteral("BtnExcluir"));
    Barra->addSeparator();
    ed_Busca = new QLineEdit(Barra);
    ed_Busca->setObjectName(QStringLiteral("ed_Busca"));
    ed_Busca->setValidator(new Maiusculas(ed_Busca));
    // The search field takes the free width, so "Localizar" stands at the right end.
    ed_Busca->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Barra->addWidget(ed_Busca);
    BtnLocalizar = Barra->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Localizar"));
    BtnLocalizar->setObjectName(QStringLiteral("BtnLocalizar"));
    // The toolbar's own button for this action is restyled so that only "Localizar" shows its
    // text; the other actions stay icon-only.
    if (auto *b = qobject_cast<QToolButton *>(Barra->widgetForAction(BtnLocalizar))) {
        b->setObjectName(QStringLiteral("BtnLocalizarBotao"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

    m_modelo = new QStandardItemModel(0, 2, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Login")});
    Grade = new QTableView(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->setModel(m_modelo);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->verticalHeader()->setDefaultSectionSize(20);
    Grade->setColumnWidth(0, 200);
    Grade->setColumnWidth(1, 86);
    Grade->setGeometry(4, 32, Largura - 8, 154);

    FundoEdit = new QWidget(this);
    FundoEdit->setObjectName(QStringLiteral("FundoEdit"));
    FundoEdit->setGeometry(4, 188, Largura - 8, 122);
    // Each label is 60 wide at x 6, with its field at x 70. The buddy lets the label's mnemonic
    // move focus to the field.
    auto rotulo = [this](const QString &texto, int y, QLineEdit *campo) {
        auto *l = new QLabel(texto, FundoEdit);
        l->setGeometry(6, y, 60, 22);
        l->setBuddy(campo);
        campo->setGeometry(70, y, 220, 22);
    };
    ED_Nome = new QLineEdit(FundoEdit);
    ED_Nome->setObjectName(QStringLiteral("ED_Nome"));
    ED_Nome->setMaxLength(30);
    rotulo(QStringLiteral("Nome"), 6, ED_Nome);
    ED_Login = new QLineEdit(FundoEdit);
    ED_Login->setObjectName(QStringLiteral("ED_Login"));
    ED_Login->setMaxLength(10);
    ED_Login->setValidator(new Maiusculas(ED_Login));
    rotulo(QStringLiteral("Login"), 34, ED_Login);
    ED_Login->resize(110, 22);
    ED_Psw = new QLineEdit(FundoEdit);
    ED_Psw->setObjectName(QStringLiteral("ED_Psw"));
    ED_Psw->setMaxLength(10);
    ED_Psw->setEchoMode(QLineEdit::Password);
    // The password also passes through Maiusculas, so the stored hash is always made from the
    // upper-case text.
    ED_Psw->setValidator(new Maiusculas(ED_Psw));
    rotulo(QStringLiteral("Senha"), 62, ED_Psw);
    ED_Psw->resize(110, 22);
    BtnOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), FundoEdit);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(180, 92, 78, 26);
    BtnOk->setDefault(true);
    BtnCancela = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancela"), FundoEdit);
    BtnCancela->setObjectName(QStringLiteral("BtnCancela"));
    BtnCancela->setGeometry(264, 92, 78, 26);
    FundoEdit->hide();

    BtnFechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));

    connect(BtnIncluir, &QAction::triggered, this, &TFrmCadUsu::BtnIncluirClick);
    connect(BtnAlterar, &QAction::triggered, this, &TFrmCadUsu::BtnAlterarClick);
    connect(BtnExcluir, &QAction::triggered, this, &TFrmCadUsu::BtnExcluirClick);
    connect(BtnLocalizar, &QAction::triggered, this, &TFrmCadUsu::BtnLocalizarClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmCadUsu::BtnOkClick);
    connect(BtnCancela, &QPushButton::clicked, this, &TFrmCadUsu::BtnCancelaClick);
    connect(BtnFechar, &QPushButton::clicked, this, &TFrmCadUsu::BtnFecharClick);

    // This sets the closed size and places "Fechar" before the first show.
    MostraEdicao(false);
    // Without DM the grid stays empty. AbreUsuarios reads only when the list is not open already,
    // and a failure is shown while the window still opens.
    if (DM)
        Executa([] { DM->AbreUsuarios(); });
    AtualizaLista();
}

void TFrmCadUsu::MostraEdicao(bool mostra)
{
    const int altura = mostra ? AlturaAberta : AlturaFechada;
    FundoEdit->setVisible(mostra);
    setFixedSize(Largura, altura);
    // "Fechar" keeps its distance from the bottom edge.
    BtnFechar->setGeometry(Largura - 88, altura - 32, 82, 26);
    if (mostra)
        ED_Nome->setFocus();
}

void TFrmCadUsu::AtualizaLista()
{
    // The grid is emptied first, so a closed or non-select query leaves it empty rather than
    // stale.
    m_modelo->removeRows(0, m_modelo->rowCount());
    if (!DM)
        return;
    QSqlQuery &q = DM->SQL_Usuarios;
    if (q.isActive() && q.isSelect()) {
        const QSqlRecord r = q.record();
        const int cId = r.indexOf(QStringLiteral("ID")), cNome = r.indexOf(QStringLiteral("Nome")),
                  cLogin = r.indexOf(QStringLiteral("Login"));
        if (q.first()) {
            do {
                auto *nome = new QStandardItem(q.value(cNome).toString());
                // The row's ID rides in the name item's UserRole, which is where Selecionado reads
                // it.
                nome->setData(q.value(cId), Qt::UserRole);
                m_modelo->appendRow({nome, new QStandardItem(q.value(cLogin).toString())});
            } while (q.next());
        }
    }
    Grade->setColumnWidth(0, 200);
    Grade->setColumnWidth(1, 86);
    // Like the bound grid, the first row is the current one after every opening.
    if (m_modelo->rowCount() > 0)
        Grade->selectRow(0);
}

bool TFrmCadUsu::Selecionado(qint64 *id, QString *nome) const
{
    // Column 0 holds the ID. With SingleSelection there is at most one selected row.
    const QModelIndexList linhas = Grade->selectionModel()->selectedRows(0);
    if (linhas.isEmpty())
        return false;
    const QModelIndex i = linhas.first();
    if (id)
        *id = i.data(Qt::UserRole).toLongLong();
    if (nome)
        *nome = i.data(Qt::DisplayRole).toString();
    return true;
}

void TFrmCadUsu::Executa(const std::function<void()> &passo)
{
    // A database error is shown with its own text; the window stays as it was.
    try {
        // Any std::exception raised by the step is caught, so a later statement of the step never
        // runs.
        passo();
    } catch (const std::exception &e) {
        MostraErroGeral(e);
    }
}

void TFrmCadUsu::BtnIncluirClick()
{
    // `incluindo` decides between insert and update in BtnOkClick; the fields keep whatever they
    // last held.
    incluindo = true;
    MostraEdicao(true);
}

void TFrmCadUsu::BtnAlterarClick()
{
    incluindo = false;
    MostraEdicao(true);
}

void TFrmCadUsu::BtnCancelaClick()
{
    incluindo = false;
    MostraEdicao(false);
}

void TFrmCadUsu::BtnOkClick()
{
    Executa([this] {
        if (!DM)
            throw Erro(QStringLiteral("Não há conexão com o banco de dados."));
        const QString nome = ED_Nome->text(), login = ED_Login->text();
        // The database compared passwords ignoring trailing blanks; the hash keeps that rule.
        const QString senha = SemBrancosFinais(ED_Psw->text());
        // The hash is checked before the generator is read, so a SENHA column that is too narrow
        // uses up no ID.
        if (incluindo) {
            const QString hash = HashQueCabe(senha);
            const qint64 id = DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
            // Each %1 becomes the same text cast, and the ID stays a plain parameter; the values
            // bind in order.
            DM->ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, %1, %1, %1)").arg(ValorTexto()),
                        {id, nome, login, hash});
        } else {
            qint64 id = 0;
            // With no row selected nothing is written, and the edit area stays open with what was
            // typed.
            if (!Selecionado(&id)) {
                Aviso(QStringLiteral("Selecione um usuário na lista."), false);
                return;
            }
            const QString hash = HashQueCabe(senha);
            DM->ExecSQL(QStringLiteral("update usuarios set Nome = %1, Login = %1, Senha = %1 where ID = ?").arg(ValorTexto()),
                        {nome, login, hash, id});
        }
        // Reabre repeats the statement last opened on SQL_Usuarios, so a list that is under a
        // search stays filtered after saving.
        DM->Reabre(DM->SQL_Usuarios);
        AtualizaLista();
        // The edit area closes only after success. On an error Executa returns early and the typed
        // values stay.
        incluindo = false;
        MostraEdicao(false);
    });
}

void TFrmCadUsu::BtnExcluirClick()
{
    Executa([this] {
        if (!DM)
            throw Erro(QStringLiteral("Não há conexão com o banco de dados."));
        qint64 id = 0;
        QString nome;
        if (!Selecionado(&id, &nome)) {
            Aviso(QStringLiteral("Selecione um usuário na lista."), false);
            return;
        }
        // Any answer other than the compared one leaves the user undeleted.
        if (DisplayMsg(QStringLiteral("Deseja excluir o usuário\r") + nome, QStringLiteral("Exclusão"), 2, QString(), false)
                .unicode() != 83)
            return;
        // The delete goes by ID, so two users with the same name cannot be mixed up.
        DM->ExecSQL(QStringLiteral("delete from USUARIOS where ID = ?"), {id});
        DM->Reabre(DM->SQL_Usuarios);
        AtualizaLista();
    });
}

void TFrmCadUsu::BtnLocalizarClick()
{
    Executa([this] {
        if (!DM)
            throw Erro(QStringLiteral("Não há conexão com o banco de dados."));
        // The trimmed text is written back, so the field shows exactly what was searched.
        const QString t = ed_Busca->text().trimmed();
        ed_Busca->setText(t);
        if (t.isEmpty()) {
            // An empty search lists every user, ordered by name.
            DM->OpenSQL(DM->SQL_Usuarios, QStringLiteral("select %1 from usuarios order by nome").arg(ColunasLista()));
        } else {
            // The pattern is a bound value: % and _ in it still act as pattern characters.
            const QString p = QLatin1Char('%') + t + QLatin1Char('%');
            DM->OpenSQL(DM->SQL_Usuarios,
                        QStringLiteral("select %1 from usuarios where upper(cast(nome as varchar(255) character set win1252)) "
                                       "like %2 or upper(cast(login as varchar(255) character set win1252)) like %2 "
                                       "order by nome")
                            .arg(ColunasLista(), TextoBusca),
                        {p, p});
        }
        // If OpenSQL fails, the exception skips this line and the grid keeps its earlier rows,
        // while the query itself is left closed.
        AtualizaLista();
    });
}

// This calls the base reject directly, since a call to the override would loop back here.
void TFrmCadUsu::BtnFecharClick() { QDialog::reject(); }

// Escape and the window's close both end up on the same path as the "Fechar" button.
void TFrmCadUsu::reject() { BtnFecharClick(); }
