/*
 * Carries out an update inside a modal dialog: on the button press it connects to the primary
 * server (or, if the user agrees, the secondary), downloads the version file and compares its
 * first line with the running program's version key. After the user says yes, it downloads the
 * archive with a progress bar, then its signature, and unpacks the archive into "Update" only when
 * the signature is valid. Each blocking network step runs on a worker thread through
 * EmSegundoPlano, while a nested event loop keeps the window painting and closable. Closing sets
 * m_fechado and disconnects the client, and the steps check m_fechado after each return. Progress
 * crosses from the worker to the window through shared atomics and one queued call at a time.
 */
#include "atualizacao/uAtualizaVersao.h"

#include "atualizacao/Transferencia.h"
#include "atualizacao/ServidoresAtualizacao.h"
#include "atualizacao/VersaoChave.h"
#include "atualizacao/pacote/PacoteAtualizacao.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"
#include "ui/ErroGeral.h"
#include "ui/JanelaPrincipal.h"
#include "ui/Utilitarios.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>

const QString TextoSemAssinatura =
    QStringLiteral("A assinatura da nova versão não pôde ser baixada (%1).\rNada foi instalado.");
const QString TextoAssinaturaInvalida =
    QStringLiteral("A nova versão baixada não tem a assinatura do fabricante.\rNada foi instalado.");
const QString TextoEntradaInsegura =
    QStringLiteral("A nova versão baixada tem arquivos que sairiam da pasta Update.\rNada foi instalado.");

// The clip lives in a static library: registered by hand before first use.
static void RegistraClipe()
{
    // A function-local static runs Q_INIT_RESOURCE once, on the first window built, even if
    // several threads get here.
    static const bool feito = [] {
        Q_INIT_RESOURCE(atualizacao);
        return true;
    }();
    (void)feito;
}

namespace {

// The rate of the last progress event, kept between events (kilobytes per second).
double taxaKbs = 0;

// The plain message box: the program's title as caption, one OK button.
void Mensagem(const QString &texto)
{
    // Used for every notice of the window, since they need no answer.
    CaixaMensagem::Mostra(QMessageBox::NoIcon, QString(), texto);
}

// The size is in pixels, not points, so the fixed geometry below fits the text.
QFont Fonte(const char *familia, int pixels, bool negrito = false)
{
    QFont f{QLatin1String(familia)};
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

// Progress shared between the transferring thread and the window.
struct EstadoProgresso {
    // recebidos holds the latest count written by the transfer thread; pendente is true while a
    // queued window update has not yet run.
    std::atomic<qint64> recebidos{0};
    std::atomic<bool> pendente{false};
};

}  // namespace

QString TextoProgresso(qint64 recebidos, quint32 total, double taxa, const QLocale &local)
{
    return QStringLiteral(" Recebendo ") + Int64ParaTexto(recebidos) + QStringLiteral(" de ") + Int64ParaTexto(total)
           + QStringLiteral("  -  ") + QStringLiteral("  (") + FormataNumero(2, taxa, local) + QStringLiteral(" Kb/s)");
}

QString TextoProgresso(qint64 recebidos, quint32 total, double taxa)
{
    // The default locale decides the decimal separator of the rate.
    return TextoProgresso(recebidos, total, taxa, QLocale());
}

// Bytes over seconds, in units of 1024: 3072 bytes after 2000 ms give 3072 / 1024 / 2 = 1.5. A
// zero or negative time keeps the previous rate instead of dividing by zero.
double TaxaTransferencia(qint64 recebidos, qint64 decorridoMs, double anterior)
{
    if (decorridoMs <= 0)
        return anterior;
    return static_cast<double>(recebidos) / 1024.0 / (static_cast<double>(decorridoMs) / 1000.0);
}

// With no owner the dialog hangs under the main window, which the centring at the end relies on.
TFrmAtualizacao::TFrmAtualizacao(QWidget *dono) : QDialog(dono ? dono : JanelaPrincipal())
{
    RegistraClipe();
    setObjectName(QStringLiteral("FrmAtualizacao"));
    setWindowTitle(QStringLiteral("Atualização"));
    // A small tool window with only a close box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed because every child below is placed by absolute coordinates inside 354 ×
    // 201.
    setFixedSize(354, 201);
    setFont(Fonte("MS Sans Serif", 11));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    lblMsg = new QLabel(QStringLiteral("Para verificar se existem atualizações, é necessário uma conexão com a Internet. "
                                       "Clique no botão abaixo para verificar se existe uma nova versão para o seu sistema."),
                        this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(8, 12, 338, 60);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);

    BtnVerifica = new QPushButton(QStringLiteral("Verificar agora..."), this);
    BtnVerifica->setObjectName(QStringLiteral("BtnVerifica"));
    BtnVerifica->setGeometry(97, 96, 160, 37);
    // An error that the steps do not catch reaches the general error report.
    connect(BtnVerifica, &QPushButton::clicked, this, [this] { ExecutaComRelatorio([this] { VerificaAtualizacao(); }); });

    // The shadow first, so that the blue text lies over it; both keep their colours under every theme.
    const QString baixando = QStringLiteral("BAIXANDO A NOVA VERSÃO...");
    lblBaixando2 = new QLabel(baixando, this);
    lblBaixando2->setObjectName(QStringLiteral("lblBaixando2"));
    lblBaixando1 = new QLabel(baixando, this);
    lblBaixando1->setObjectName(QStringLiteral("lblBaixando1"));
    // The grey copy sits 3 pixels right and down from the blue one; both stay hidden until a
    // download begins.
    for (auto [rotulo, cor, x, y] : {std::tuple{lblBaixando1, "#0000ff", 24, 14}, std::tuple{lblBaixando2, "#c0c0c0", 27, 17}}) {
        rotulo->setFont(Fonte("Arial", 19, true));
        rotulo->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(cor)));
        rotulo->setGeometry(x, y, 310, 26);
        rotulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        rotulo->hide();
    }

    Animate1 = new QLabel(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(41, 72, 272, 60);
    Animate1->setStyleSheet(QStringLiteral("background: #ffffff;"));
    Animate1->setAlignment(Qt::AlignCenter);
    Animate1->hide();
    // The movie gets its file only when the download starts.
    Clipe = new QMovie(this);
    Animate1->setMovie(Clipe);

    gauge = new QProgressBar(this);
    gauge->setObjectName(QStringLiteral("gauge"));
    // Just above the 19-pixel status bar: 201 − 19 − 12 = 170.
    gauge->setGeometry(0, 201 - 19 - 12, 354, 12);
    gauge->setTextVisible(false);
    gauge->setRange(0, 100);
    gauge->setValue(0);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 201 - 19, 354, 19);
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Only widgets without a font of their own get the dialog's font, so the bold Arial labels
    // keep theirs.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(font());

    // Centred on the main window.
    if (QWidget *principal = parentWidget())
        move(principal->geometry().center() - rect().center());
}

// Defined here, where the client's header is included, because the unique_ptr needs the complete
// type to delete it.
TFrmAtualizacao::~TFrmAtualizacao() = default;

void TFrmAtualizacao::Status(const QString &texto)
{
    StatusBar1->setText(texto);
}

void TFrmAtualizacao::closeEvent(QCloseEvent *evento)
{
    // Closing by any path goes through FormClose; its guard makes later calls do nothing.
    FormClose();
    QDialog::closeEvent(evento);
}

void TFrmAtualizacao::reject()
{
    // Escape and the close box close the window the same way.
    FormClose();
    QDialog::reject();
}

void TFrmAtualizacao::FormClose()
{
    if (m_fechado)
        return;
    m_fechado = true;
    // The status shows while the running step winds down after the disconnect.
    Status(QStringLiteral(" Aguarde..."));
    // The running transfer ends with an error; nothing of it is reported here.
    if (idFTP)
        idFTP->Desconecta();
}

void TFrmAtualizacao::EmSegundoPlano(const std::function<void()> &passo)
{
    std::exception_ptr erro;
    QEventLoop laco;
    // The lambda captures passo, erro and the loop by reference; they stay valid because this
    // function does not return before wait().
    QThread *trabalho = QThread::create([&] {
        try {
            passo();
        } catch (...) {
            erro = std::current_exception();
        }
    });
    // Queued delivery makes quit run in this thread's loop; a finished emitted before exec()
    // starts stays posted and still ends the loop.
    connect(trabalho, &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    trabalho->start();
    // The window repaints, shows progress and can be closed meanwhile.
    laco.exec();
    // Once the loop has ended, wait makes sure the thread has fully stopped before it is deleted.
    trabalho->wait();
    delete trabalho;
    if (erro)
        std::rethrow_exception(erro);
}

void TFrmAtualizacao::Progresso(qint64 recebidos)
{
    // Also true when the close box was used during the download.
    if (m_fechado)
        return;  // an event still queued when the window closed
    // STime is set only for the archive, so during the version file the rate stays at its last
    // value.
    if (STime > 0)
        taxaKbs = TaxaTransferencia(recebidos, QDateTime::currentMSecsSinceEpoch() - STime, taxaKbs);
    Status(TextoProgresso(recebidos, BytesTotal, taxaKbs));
    // Clamped to the gauge's maximum: the version file's download meets a range of 0–100 and stops
    // at 100.
    gauge->setValue(static_cast<int>(qMin<qint64>(recebidos, gauge->maximum())));
}

void TFrmAtualizacao::Pausa(int milissegundos)
{
    // The window stays alive during the pause.
    QEventLoop laco;
    // The timer has the loop as context, so it cannot fire after the loop is gone.
    QTimer::singleShot(milissegundos, &laco, &QEventLoop::quit);
    laco.exec();
}

void TFrmAtualizacao::Baixa(const QString &nome, bool comProgresso)
{
    // A quiet download installs no callback and shows no final count, no notice and no pause.
    if (!comProgresso) {
        const QString destino = QDir::current().filePath(nome);
        EmSegundoPlano([&] { idFTP->Baixa(nome, destino); });
        return;
    }
    auto estado = std::make_shared<EstadoProgresso>();
    QPointer<TFrmAtualizacao> janela(this);
    // The callback runs on the transfer thread. The QPointer lets the queued call see that the
    // window was deleted before it ran.
    idFTP->DefineProgresso([estado, janela](qint64 recebidos) {
        estado->recebidos.store(recebidos);
        // One pending update at a time: the window shows the latest count when it gets to it.
        if (!estado->pendente.exchange(true))
            QMetaObject::invokeMethod(janela.data(), [estado, janela] {
                // Cleared before the count is read, so a count stored after this posts a fresh
                // update instead of being lost.
                estado->pendente.store(false);
                if (janela)
                    janela->Progresso(estado->recebidos.load());
            }, Qt::QueuedConnection);
    });
    const QString destino = QDir::current().filePath(nome);
    EmSegundoPlano([&] { idFTP->Baixa(nome, destino); });
    // Cleared so that later downloads with the same client do not report into this one's state.
    idFTP->DefineProgresso(nullptr);
    // Coalesced updates can miss the last count; this call shows the final one.
    Progresso(estado->recebidos.load());
    Status(QStringLiteral(" Transferência completa!"));
    Pausa(500);
}

void TFrmAtualizacao::VerificaAtualizacao()
{
    Status(QStringLiteral(" Conectando..."));
    // One check per window: a second attempt needs a new window.
    BtnVerifica->setEnabled(false);  // for the rest of the window's life

    const QString programa = QCoreApplication::applicationFilePath();
    NomeExe = QFileInfo(programa).fileName();
    // The key of the running program's file, compared below with the first line of the server's
    // version file.
    const QString chaveAtual = ChaveVersao(VersaoArquivo(programa));

    const ParServidores par = ServidoresAtualizacao(NomeProduto);
    host1 = par.primario.host;
    usr1 = par.primario.usr;
    psw1 = par.primario.psw;
    porta1 = par.primario.porta;
    host2 = par.secundario.host;
    usr2 = par.secundario.usr;
    psw2 = par.secundario.psw;
    porta2 = par.secundario.porta;

    // The download module is loaded here, the first time an update is asked for.
    try {
        // The client is made once per window and reused for every later step.
        if (!idFTP)
            idFTP = Transferencia::CriaCliente();
    } catch (const std::exception &erro) {
        Mensagem(QStringLiteral("Erro na conexão: ") + TextoDoErro(erro));
        return;
    }
    // When the window was closed, the failure comes from FormClose's disconnect and is not shown.
    auto conecta = [this](const ServidorAtualizacao &servidor) {
        idFTP->Define(servidor);
        try {
            EmSegundoPlano([this] { idFTP->Conecta(); });
        } catch (const std::exception &erro) {
            if (!m_fechado)
                Mensagem(QStringLiteral("Erro na conexão: ") + TextoDoErro(erro));
        }
    };
    conecta(par.primario);
    if (m_fechado)
        return;
    if (!idFTP->Conectado()) {
        const auto resposta = CaixaMensagem::Mostra(
            QMessageBox::Warning, QStringLiteral("Erro na conexão"),
            QStringLiteral("Erro na conexão com o servidor primário.\r\nDeseja tentar a conexão no servidor secundário?"),
            QMessageBox::Yes | QMessageBox::No, true);
        // The question box runs its own event loop, so the window may have closed while it was
        // open.
        if (resposta == QMessageBox::Yes && !m_fechado)
            conecta(par.secundario);
    }
    if (m_fechado)
        return;
    Status(QString());
    if (!idFTP->Conectado())
        return;  // the window stays open with its button disabled
    Status(QStringLiteral(" Conectado!"));

    // An error downloading the version file is not caught here: it reaches the general error report.
    Baixa(NomeProduto);
    // The gauge is reset because the version file's progress filled it.
    gauge->setValue(0);
    if (m_fechado)
        return;

    QString linha;
    QFile arquivo(QDir::current().filePath(NomeProduto));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        Mensagem(QStringLiteral("Erro na abertura do arquivo. Erro (") + arquivo.errorString() + QStringLiteral(")"));
    else
        linha = QTextStream(&arquivo).readLine();
    arquivo.close();
    // An unreadable or empty first line ends the check without a question.
    if (linha.isEmpty())
        return;

    QMessageBox::StandardButton resposta;
    // When the server's key is not greater, the user may still force the update.
    if (ChaveMaior(linha, chaveAtual))
        resposta = CaixaMensagem::Mostra(QMessageBox::Question, QStringLiteral("Versão atualizada"),
                                         QStringLiteral("Uma nova versão foi encontrada.\rDeseja atualizar?"),
                                         QMessageBox::Yes | QMessageBox::No);
    else
        resposta = CaixaMensagem::Mostra(QMessageBox::Warning, QStringLiteral("Versão atualizada"),
                                         QStringLiteral("Sua versão já se encontra atualizada!\rDeseja forçar a atualização?"),
                                         QMessageBox::Yes | QMessageBox::No);
    if (resposta == QMessageBox::Yes && !m_fechado) {
        lblMsg->hide();
        lblBaixando2->show();
        lblBaixando1->show();
        Animate1->show();
        Clipe->setFileName(QStringLiteral(":/atualizacao/AniDnl.gif"));
        Clipe->start();
        if (BaixaAtualizacao())
            Atualizou = true;
        Clipe->stop();
    }
    // Closing ends the dialog's exec in AbreAtualizacao, which then reads Atualizou.
    close();
}

bool TFrmAtualizacao::BaixaAtualizacao()
{
    // The archive, its signature and the "Update" folder all live in the current directory.
    const QString arquivo = QDir::current().filePath(NomeArquivo);
    const QString assinatura = arquivo + QStringLiteral(".sig");
    try {
        qint64 tamanho = 0;
        EmSegundoPlano([&] { tamanho = idFTP->Tamanho(NomeArquivo); });
        BytesTotal = static_cast<quint32>(tamanho);
        // The range follows the size in bytes, clamped to int: for a 5,000,000-byte archive the
        // gauge runs 0–5,000,000 and each count is used as is.
        gauge->setRange(0, static_cast<int>(qMin<qint64>(tamanho, std::numeric_limits<int>::max())));
        gauge->setValue(0);
        // Set right before the archive's download, so the rate measures the archive alone.
        STime = QDateTime::currentMSecsSinceEpoch();
        Baixa(NomeArquivo);
        // Added to the half-second pause that ends Baixa.
        Pausa(500);
    } catch (const std::exception &erro) {
        Mensagem(QStringLiteral("Erro no download do arquivo ") + NomeArquivo + QStringLiteral(" (") + TextoDoErro(erro)
                 + QStringLiteral(")\rTente novamente..."));
        return false;
    }

    // Nothing downloaded is installed unless the maker signed it.
    try {
        // A few bytes: no progress of their own over the archive's.
        Baixa(NomeArquivo + QStringLiteral(".sig"), false);
    } catch (const std::exception &erro) {
        // A partly written signature file is removed.
        QFile::remove(assinatura);
        Mensagem(TextoSemAssinatura.arg(TextoDoErro(erro)));
        return false;
    }
    bool valida = false;
    // Read only when the signature is valid; otherwise it keeps this default, which reaches no
    // branch.
    PacoteAtualizacao::Resultado resultado = PacoteAtualizacao::Resultado::ArquivoIlegivel;
    // Unpacking is tried only after the signature checked out, and both run off the GUI thread.
    EmSegundoPlano([&] {
        valida = Transferencia::Modulo().assinaturaValida(arquivo, assinatura);
        if (valida)
            resultado = Transferencia::Modulo().desempacota(arquivo, QDir::current().filePath(QStringLiteral("Update")), nullptr);
    });
    if (!valida) {
        Mensagem(TextoAssinaturaInvalida);
        return false;
    }
    // Only Ok counts as an update; an unsafe entry has its own text, and any other result gets the
    // generic one.
    switch (resultado) {
    case PacoteAtualizacao::Resultado::Ok:
        Mensagem(QStringLiteral("Para terminar a atualização, o sistema será reiniciado..."));
        return true;
    case PacoteAtualizacao::Resultado::EntradaInsegura:
        Mensagem(TextoEntradaInsegura);
        return false;
    default:
        Mensagem(QStringLiteral("Erro na descompactação do arquivo!"));
        return false;
    }
}

// The names are set before exec because the button press reads them. The window is deleted only
// after Atualizou has been read.
bool AbreAtualizacao(const QString &produto, const QString &arquivo)
{
    auto *janela = new TFrmAtualizacao;
    janela->NomeProduto = produto;
    janela->NomeArquivo = arquivo;
    janela->exec();
    const bool atualizou = janela->Atualizou;
    delete janela;
    return atualizou;
}
