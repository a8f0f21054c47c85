#include "atualizacao/uCheckNewVersion.h"

#include "atualizacao/Transferencia.h"
#include "atualizacao/VersaoChave.h"
#include "ui/Utilitarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <mutex>

namespace {

std::mutex trava;
std::optional<bool> internetTeste;
std::atomic<int> conexoes{0};
QString programaTeste;
std::atomic<bool> desligada{false};
std::atomic<int> inicios{0};

}  // namespace

namespace VerificacaoTeste {
void DefineInternet(std::optional<bool> conectado)
{
    std::lock_guard<std::mutex> l(trava);
    internetTeste = conectado;
}
int Conexoes()
{
    return conexoes.load();
}
void ZeraConexoes()
{
    conexoes.store(0);
}
void DefinePrograma(const QString &caminho)
{
    std::lock_guard<std::mutex> l(trava);
    programaTeste = caminho;
}
void DesligaVerificacao(bool d)
{
    desligada.store(d);
}
int Inicios()
{
    return inicios.load();
}
void ZeraInicios()
{
    inicios.store(0);
}
}  // namespace VerificacaoTeste

bool TemConexaoInternet()
{
    std::lock_guard<std::mutex> l(trava);
    if (internetTeste)
        return *internetTeste;
    try {
        // Qt's network information lives in the update module, with the check's other network code.
        return !Transferencia::Modulo().foraDaRede();
    } catch (const std::exception &) {
        // Nothing can tell: the check goes on and fails quietly if there is no network.
        return true;
    }
}

TCheckVersion::TCheckVersion(const QString &aNomeProduto, const QString &aVersaoAtual,
                             std::optional<ParServidores> servidores, const std::atomic<bool> *abandona)
    : VersaoAtual(aVersaoAtual), NomeProduto(aNomeProduto), m_servidores(std::move(servidores)),
      m_abandona(abandona)
{
}

TCheckVersion::~TCheckVersion() = default;

bool TCheckVersion::TemInternet()
{
    return TemConexaoInternet();
}

bool TCheckVersion::ConectaServidor()
{
    const ParServidores par = m_servidores ? *m_servidores : ServidoresAtualizacao(NomeProduto);
    const ServidorAtualizacao *s[2] = {&par.primario, &par.secundario};
    for (int i = 0; i < 2; ++i) {
        host[i] = s[i]->host;
        usr[i] = s[i]->usr;
        psw[i] = s[i]->psw;
        porta[i] = s[i]->porta;
    }
    // The client's module is loaded here, on the checking thread, never at start-up.
    if (!idFTP) {
        idFTP = Transferencia::CriaCliente();
        idFTP->AbortaCom(m_abandona);
    }
    for (int i = 0; i < 2 && !idFTP->Conectado(); ++i) {
        idFTP->Define(*s[i]);
        ++conexoes;
        try {
            idFTP->Conecta();
        } catch (const std::exception &) {
            // Not connected; no question, no message.
        }
    }
    return idFTP->Conectado();
}

bool TCheckVersion::TemVersaoNova()
{
    try {
        if (!TemInternet())
            return false;
        if (!ConectaServidor())
            return false;
        const QString local = QDir::current().filePath(NomeProduto);
        idFTP->Baixa(NomeProduto, local);
        QFile arquivo(local);
        if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        const QString linha = QTextStream(&arquivo).readLine();
        arquivo.close();
        if (linha.isEmpty())
            return false;
        return ChaveMaior(linha, VersaoAtual);
    } catch (const std::exception &) {
        return false;
    }
}

TVerificaAtu::TVerificaAtu()
{
    // Freed when its run ends; nobody waits for it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    {
        std::lock_guard<std::mutex> l(trava);
        m_programa = programaTeste;
    }
    if (m_programa.isEmpty())
        m_programa = QCoreApplication::applicationFilePath();
}

TVerificaAtu *TVerificaAtu::Inicia(QObject *janela, std::function<void(bool)> mostra)
{
    ++inicios;
    if (desligada.load())
        return nullptr;
    auto *t = new TVerificaAtu;
    // Delivered on the window's (the GUI) thread; a window gone by then gets nothing.
    connect(t, &TVerificaAtu::resultado, janela, std::move(mostra), Qt::QueuedConnection);
    t->m_servidores = ServidoresAtualizacao(QStringLiteral("TAVOLIN.Ver"));
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, t, &TVerificaAtu::Abandona);
    // The check takes no processor time that the start-up could use.
    t->start(QThread::IdlePriority);
    return t;
}

void TVerificaAtu::Abandona()
{
    m_abandonada.store(true);
    if (!isRunning())
        return;
    // No longer idle: the little left to do must not wait for a free processor.
    setPriority(QThread::NormalPriority);
    wait(3000);
}

void TVerificaAtu::run()
{
    try {
        const QString chave = ChaveVersao(VersaoArquivo(m_programa));
        TCheckVersion checa(QStringLiteral("TAVOLIN.Ver"), chave, m_servidores, &m_abandonada);
        const bool nova = checa.TemVersaoNova();
        if (m_abandonada.load())
            return;
        emit resultado(nova);
    } catch (...) {
        // Swallowed: the button stays as it was.
    }
}
