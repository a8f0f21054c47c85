// The server dialog and the walk over the network that fills it.
#include "config/uCaminhoServer.h"

#include "config/Configuracao.h"
#include "ui/JanelaPrincipal.h"
#include "ui/uDispMsg.h"
#include "ui/uWait.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString TextoIndique = QStringLiteral("INDIQUE O SERVIDOR");
}

QString NomeServidor(const QString &texto)
{
    QString nome = texto.trimmed();
    // A server of the list has two leading backslashes; a typed name may have them or not.
    if (nome.startsWith(QLatin1String("\\\\")))
        nome = nome.mid(2, 100);
    else
        nome = nome.left(100);
    if (nome.isEmpty())
        return {};
    // The name goes in front of ":<drive>\...": nothing in it may end the host part or make it
    // a path (a share, a port, a second colon).
    for (const QChar c : nome) {
        if (c.isSpace() || c.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(c))
            return {};
    }
    return nome.toUpper();
}

TfrmCaminhoServer::TfrmCaminhoServer(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCaminhoServer"));
    setWindowTitle(QStringLiteral("Servidor"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    layout->addWidget(new QLabel(QStringLiteral("Especifique o servidor"), this));
    cbServidor = new QComboBox(this);
    cbServidor->setObjectName(QStringLiteral("cbServidor"));
    // Where the network offers no list of its servers, the clerk types the server's name.
    cbServidor->setEditable(true);
    cbServidor->setInsertPolicy(QComboBox::NoInsert);
    cbServidor->setMinimumWidth(320);
    cbServidor->addItem(TextoIndique);
    cbServidor->setCurrentIndex(0);
    cbServidor->installEventFilter(this);
    layout->addWidget(cbServidor);

    layout->addWidget(new QLabel(QStringLiteral("O banco de dados está instalado em qual drive do servidor?"), this));
    cbDrive = new QComboBox(this);
    cbDrive->setObjectName(QStringLiteral("cbDrive"));
    cbDrive->setEditable(false);
    for (char16_t letra = u'C'; letra <= u'Z'; ++letra)
        cbDrive->addItem(QString(QChar(letra)) + QLatin1Char(':'));
    cbDrive->model()->sort(0);
    cbDrive->setCurrentIndex(cbDrive->findText(QStringLiteral("C:")));
    layout->addWidget(cbDrive);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancela = new QPushButton(QStringLiteral("Cancela"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setAutoDefault(false);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancela);
    layout->addLayout(botoes);

    connect(btnOK, &QPushButton::clicked, this, &TfrmCaminhoServer::btnOKClick);
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);  // Escape does the same
}

bool TfrmCaminhoServer::eventFilter(QObject *objeto, QEvent *evento)
{
    // Typing over "INDIQUE O SERVIDOR" replaces it.
    if (objeto == cbServidor && evento->type() == QEvent::FocusIn
        && cbServidor->currentText().contains(QStringLiteral("INDIQUE O")))
        QTimer::singleShot(0, cbServidor->lineEdit(), &QLineEdit::selectAll);
    return QDialog::eventFilter(objeto, evento);
}

void TfrmCaminhoServer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_carregado) {
        m_carregado = true;
        CarregaServidores();
    }
}

void TfrmCaminhoServer::CarregaServidores()
{
    QStringList servidores;
    VarreRede(servidores, plataforma::ExibeServidor, nullptr);
    for (const QString &s : servidores)
        cbServidor->addItem(s.toUpper());  // the list shows its entries in upper case

    int escolhido = 0;
    for (int i = cbServidor->count() - 1; i >= 0; --i) {
        if (cbServidor->itemText(i).compare(server, Qt::CaseInsensitive) == 0) {
            escolhido = i;
            break;
        }
    }
    cbServidor->setCurrentIndex(escolhido);
    FechaEspera();
}

void TfrmCaminhoServer::btnOKClick()
{
    const QString selecionado = cbServidor->currentText();
    if (selecionado.contains(QStringLiteral("INDIQUE O"))) {
        Aviso(QStringLiteral("Por favor, especifique um servidor válido"), true);
        if (cbServidor->count() > 0)
            cbServidor->removeItem(0);
        cbServidor->setCurrentIndex(cbServidor->count() > 0 ? 0 : -1);
        return;
    }
    // Nothing chosen or typed (the list may be empty), or a name that is no server's: nothing is
    // stored and the dialog stays open.
    const QString nome = NomeServidor(selecionado);
    if (nome.isEmpty()) {
        Aviso(QStringLiteral("Por favor, especifique um servidor válido"), true);
        cbServidor->setFocus();
        return;
    }
    TConf.CaminhoServer = nome + QLatin1Char(':') + cbDrive->currentText() + QStringLiteral("\\KYV\\Tavolin\\Tavolin.fdb");
    // The chosen location has exactly the form of a database string: the connection uses it too.
    TConf.DB = TConf.CaminhoServer;
    accept();
}

void VarreRede(QStringList &lista, std::optional<quint32> filtro, const plataforma::RecursoRede *pai)
{
    const plataforma::ResultadoEnumeracao nivel = plataforma::EnumeraRecursos(plataforma::TipoDisco, pai);
    if (!nivel.ok)
        return;
    for (const plataforma::RecursoRede &r : nivel.recursos) {
        if (!filtro || r.dwDisplayType == *filtro)
            lista.append(r.lpRemoteName);
        if (r.container())
            VarreRede(lista, filtro, &r);
    }
}

bool EscolheServidor(const QString &preselecao)
{
    MostraEspera(QStringLiteral("EXAMINANDO..."));
    TfrmCaminhoServer dlg(JanelaPrincipal());
    QString nome = preselecao;
    const qsizetype doisPontos = nome.indexOf(QLatin1Char(':'));
    if (doisPontos >= 0)
        nome.remove(doisPontos, 200);
    dlg.server = QStringLiteral("\\\\") + nome;
    const bool ok = dlg.exec() == QDialog::Accepted;  // its showing fills the list and closes the wait window
    if (ok)
        GravaConfiguracao();
    return ok;
}

void EspecificaServidor()
{
    EscolheServidor(TConf.CaminhoServer);
    if (!TConf.CaminhoServer.isEmpty())
        GravaConfiguracao();
}
