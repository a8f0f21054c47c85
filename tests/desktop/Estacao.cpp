// A demo-like workstation and the real program driven on the desktop service's display.
#include "Estacao.h"

#include "config/Configuracao.h"
#include "dados/uDM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

namespace {

// The default argument is read again on each call. DISPLAY and the xcb platform send both Qt
// programs and X tools to the test display, and removing WAYLAND_DISPLAY keeps Qt from choosing
// Wayland.
QProcessEnvironment AmbienteX(const QString &tela = Desktop::Tela())
{
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("DISPLAY"), tela);
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    amb.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return amb;
}

// Blocks the calling thread without processing Qt events.
void Pausa(int ms)
{
    QThread::msleep(ulong(ms));
}

}  // namespace

namespace Desktop {

QString Tela()
{
    const QString t = qEnvironmentVariable("TAVOLIN_DESKTOP_DISPLAY");
    // TAVOLIN_DESKTOP_DISPLAY overrides the ":77" default.
    return t.isEmpty() ? QStringLiteral(":77") : t;
}

// Three checks in order, each with its own reason in motivo, which must not be null: xprop runs at
// all, its exit code shows an X server answering, and a "window id" in its output shows a window
// manager has set _NET_SUPPORTING_WM_CHECK on the root.
bool Pronto(QString *motivo)
{
    QProcess p;
    p.setProcessEnvironment(AmbienteX());
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit) {
        *motivo = QStringLiteral("xprop did not run (x11-utils installed?)");
        return false;
    }
    if (p.exitCode() != 0) {
        *motivo = QStringLiteral("no X server on %1 (scripts/services/desktop.sh start)").arg(Tela());
        return false;
    }
    if (!QString::fromUtf8(p.readAllStandardOutput()).contains(QLatin1String("window id"))) {
        *motivo = QStringLiteral("no window manager on %1").arg(Tela());
        return false;
    }
    return true;
}

}  // namespace Desktop

// The titles are regular expressions given to xdotool --name; the main title is anchored only at
// its start because its end varies.
const QString Estacao::TituloPrincipal = QStringLiteral("^Tavolin Nerix - Selos Eletrônicos - ");
const QString Estacao::TituloLogin = QStringLiteral("^Tavolin - Senha de Acesso$");
const QString Estacao::TituloSelo = QStringLiteral("^  Selo Eletrônico$");
const QString Estacao::TituloTraslado = QStringLiteral("^  ATENÇÃO - Selo eletrônico$");
const QString Estacao::TituloAviso = QStringLiteral("^  ATENÇÃO$");
// The client area starts below the 20-pixel menu bar.
const QPoint Estacao::BotaoLivro(14 + 55, 20 + 224 + 17);
// Each point is a control's left (or top) plus half its width (or height), so the click lands in
// its centre: BotaoLivro is (14 + 55, 20 + 224 + 17) = (69, 261) in window coordinates.
const QPoint Estacao::BotaoCertidao(222 + 55, 20 + 224 + 17);
const QPoint Estacao::BotaoClip(14 + 74, 20 + 83 + 16);
const QPoint Estacao::BotaoPrn(183 + 74, 20 + 83 + 16);
const QPoint Estacao::CampoLivro(14 + 42, 20 + 188 + 12);
const QPoint Estacao::CampoFolha(149 + 26, 20 + 188 + 12);
const QPoint Estacao::CampoTermo(251 + 40, 20 + 188 + 12);
const QPoint Estacao::BotaoLogout(78 + 15, 20 + 2 + 15);

// m_selos is the number of seals that prepara loads into the stock; the display is fixed when the
// object is built.
Estacao::Estacao(int selos) : m_selos(selos), m_tela(Desktop::Tela()) {}

Estacao::~Estacao()
{
    // Killed and waited for up to 10 s so the program does not outlive the test.
    if (rodando()) {
        m_programa->kill();
        m_programa->waitForFinished(10000);
    }
}

QString Estacao::pasta() const
{
    // Empty until prepara has made the temporary folder.
    return m_dir ? m_dir->filePath(QStringLiteral("KYV/Tavolin")) : QString();
}

QString Estacao::arquivoIni() const
{
    return pasta() + QStringLiteral("/Tavolin.ini");
}

QString Estacao::estoqueIni() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("KYV/DLLs/NerixGeral.ini")) : QString();
}

// Waits up to 60 s. codigo is -1 when the wait ran out or the tool crashed. Standard output is
// returned in every case, and standard error is never read.
QString Estacao::roda(const QString &programa, const QStringList &args, int *codigo) const
{
    QProcess p;
    p.setProcessEnvironment(AmbienteX(m_tela));
    p.start(programa, args);
    const bool fim = p.waitForFinished(60000);
    if (codigo)
        *codigo = fim && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Steps in order: temporary folder, folders, program and library copies, database, ini, stock. The
// first failing step sets m_erro and returns false. A new call replaces m_dir, so the folder from
// the previous call is removed.
bool Estacao::prepara()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavolin-desktop-XXXXXX"));
    if (!m_dir->isValid()) {
        m_erro = m_dir->errorString();
        return false;
    }
    const QString dlls = m_dir->filePath(QStringLiteral("KYV/DLLs"));
    if (!QDir().mkpath(pasta()) || !QDir().mkpath(dlls)) {
        m_erro = QStringLiteral("folders");
        return false;
    }
    // The program reads its settings beside itself: a copy, not a link (the path of a link
    // resolves to the build folder).
    const QString programa = pasta() + QStringLiteral("/tavolin");
    // TAVOLIN_PROGRAMA runs the tests against another build of the program (an older one, to see
    // a test fail where the fault is).
    const QString origem = qEnvironmentVariable("TAVOLIN_PROGRAMA", QStringLiteral(TAVOLIN_PROGRAMA));
    if (!QFile::copy(origem, programa)
        || !QFile::copy(QStringLiteral(NERIX_BIBLIOTECA), dlls + QStringLiteral("/libNerixGeral.so"))) {
        m_erro = QStringLiteral("copying the program or the library");
        return false;
    }
    // The copy is made executable by its owner before it is started.
    QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner);

    const QString banco = pasta() + QStringLiteral("/Tavolin.fdb");
    int codigo = 0;
    roda(QStringLiteral(TAVOLIN_CRIABANCO),
         {banco, QStringLiteral("--nome"), QStringLiteral("Administrador"), QStringLiteral("--login"),
          QStringLiteral("ADMIN"), QStringLiteral("--senha"), QStringLiteral("ADMIN")},
         &codigo);
    // roda sets codigo to -1 on timeout or crash, so any result other than a clean zero exit is a
    // failure.
    if (codigo != 0) {
        m_erro = QStringLiteral("tavolin-criabanco failed");
        return false;
    }
    QFile ini(arquivoIni());
    if (!ini.open(QIODevice::WriteOnly)) {
        m_erro = ini.errorString();
        return false;
    }
    // CRLF line endings; the database path goes into both GERAL keys, and the DB user and password
    // are left empty.
    ini.write(QStringLiteral("[GERAL]\r\nCaminhoServer=%1\r\nDB=%1\r\n[DB]\r\nUser_Name=\r\nPassword=\r\n")
                  .arg(banco)
                  .toUtf8());
    ini.close();
    // The range is zero-padded to four digits: with m_selos = 25 it is "TESTE0001-TESTE0025".
    roda(QStringLiteral(NERIX_FERRAMENTA),
         {QStringLiteral("--ini"), estoqueIni(), QStringLiteral("carrega"),
          QStringLiteral("TESTE0001-TESTE%1").arg(m_selos, 4, 10, QLatin1Char('0'))},
         &codigo);
    if (codigo != 0) {
        m_erro = QStringLiteral("nerix-estoque carrega failed");
        return false;
    }
    return true;
}

bool Estacao::inicia()
{
    m_programa = std::make_unique<QProcess>();
    m_programa->setProcessEnvironment(AmbienteX(m_tela));
    m_programa->setWorkingDirectory(pasta());
    m_programa->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is discarded, while standard error stays in a pipe that saidaErro drains.
    m_programa->setStandardOutputFile(QProcess::nullDevice());
    m_programa->start(pasta() + QStringLiteral("/tavolin"), {});
    // A start failure leaves QProcess's own error text in m_erro.
    if (!m_programa->waitForStarted(10000)) {
        m_erro = m_programa->errorString();
        return false;
    }
    return true;
}

bool Estacao::entra(const QString &login, const QString &senha)
{
    // Waits up to 30 s for the login window; on failure, the program's error output goes into
    // m_erro.
    const QString janela = esperaJanela(TituloLogin, 30000);
    if (janela.isEmpty()) {
        m_erro = QStringLiteral("no login window; stderr: ") + saidaErro();
        return false;
    }
    // The login field has the focus when the window opens.
    digita(janela, login);
    tecla(janela, QStringLiteral("Tab"));
    digita(janela, senha);
    tecla(janela, QStringLiteral("Return"));
    if (!esperaSumir(TituloLogin)) {
        m_erro = QStringLiteral("the login window stayed open");
        return false;
    }
    return true;
}

bool Estacao::iniciaEEntra()
{
    // entra runs with its default login and password.
    if (!inicia() || !entra())
        return false;
    if (janelaPrincipal().isEmpty()) {
        m_erro = QStringLiteral("no main window");
        return false;
    }
    return true;
}

qint64 Estacao::pid() const
{
    return m_programa ? m_programa->processId() : 0;
}

bool Estacao::rodando() const
{
    return m_programa && m_programa->state() != QProcess::NotRunning;
}

QStringList Estacao::janelas(const QString &titulo) const
{
    if (!rodando())
        return {};
    // Searches only this process's visible windows whose title matches the regex; xdotool prints
    // one window id per line.
    const QString saida = roda(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(pid()), QStringLiteral("--name"), titulo});
    return saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Polls every 100 ms until the time runs out or the program exits, and returns the last id listed,
// or an empty string.
QString Estacao::esperaJanela(const QString &titulo, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    do {
        const QStringList achadas = janelas(titulo);
        if (!achadas.isEmpty()) {
            // Mapped is not yet painted and focused: give the window manager a moment.
            Pausa(300);
            return achadas.last();
        }
        Pausa(100);
    } while (relogio.elapsed() < ms && rodando());
    return {};
}

// If the program has ended, janelas is empty, so this returns true at once.
bool Estacao::esperaSumir(const QString &titulo, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    do {
        if (janelas(titulo).isEmpty())
            return true;
        Pausa(100);
    } while (relogio.elapsed() < ms);
    return false;
}

QString Estacao::janelaPrincipal()
{
    // The cached id is kept while it is still listed under the main title; otherwise the window is
    // searched for again.
    if (m_principal.isEmpty() || !janelas(TituloPrincipal).contains(m_principal))
        m_principal = esperaJanela(TituloPrincipal);
    return m_principal;
}

QString Estacao::tituloDe(const QString &janela) const
{
    return roda(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), janela}).trimmed();
}

void Estacao::ativa(const QString &janela)
{
    // --sync makes xdotool wait until the window is really active.
    roda(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), janela});
    Pausa(150);
}

void Estacao::tecla(const QString &janela, const QString &teclas)
{
    // xdotool key goes to the focused window, so the target is activated first; --clearmodifiers
    // keeps held modifiers from changing the keys.
    ativa(janela);
    roda(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), teclas});
    Pausa(300);
}

void Estacao::digita(const QString &janela, const QString &texto)
{
    ativa(janela);
    // 40 ms between characters.
    roda(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), texto});
    Pausa(300);
}

void Estacao::clica(const QString &janela, QPoint ponto)
{
    // The point is relative to the given window; the window is not activated first.
    roda(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), janela,
                                     QString::number(ponto.x()), QString::number(ponto.y()), QStringLiteral("click"),
                                     QStringLiteral("1")});
    Pausa(300);
}

bool Estacao::esperaFechar(const QString &janela, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    do {
        // ".*" lists every visible window of the process; the id being absent counts as closed,
        // which also happens when the program has ended.
        if (!janelas(QStringLiteral(".*")).contains(janela))
            return true;
        Pausa(100);
    } while (relogio.elapsed() < ms);
    return false;
}

void Estacao::clicaCaixaFechar(const QString &janela)
{
    // The frame's extents (left, right, top, bottom) around the window's absolute place: the
    // close box is the last button of the title bar, at its right end.
    const QString extensoes = roda(QStringLiteral("xprop"), {QStringLiteral("-id"), janela, QStringLiteral("_NET_FRAME_EXTENTS")});
    // xprop prints the four numbers after '=' separated by commas, so index 1 is the right extent
    // and index 2 the top (title bar) height; a missing part reads as 0.
    const QStringList partes = extensoes.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    const int direita = partes.value(1).trimmed().toInt();
    const int topo = partes.value(2).trimmed().toInt();
    const QString info = roda(QStringLiteral("xwininfo"), {QStringLiteral("-id"), janela});
    // Captures the signed integer after a label in xwininfo's output, or 0 when the label is
    // absent.
    auto valor = [&info](const char *rotulo) {
        const QRegularExpression re(QLatin1String(rotulo) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    // Half a title bar in from the frame's right edge, half a title bar above the client area:
    // with X = 100, Width = 400, right = 1 and top = 24, x = 100 + 400 + 1 − 12 − 1 = 488 and y =
    // Y − 12.
    const int x = valor("Absolute upper-left X") + valor("Width") + direita - topo / 2 - 1;
    const int y = valor("Absolute upper-left Y") - topo / 2;
    roda(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                     QStringLiteral("click"), QStringLiteral("1")});
    Pausa(300);
}

void Estacao::altF4(const QString &janela)
{
    tecla(janela, QStringLiteral("alt+F4"));
}

void Estacao::fechaPeloMenu(const QString &janela)
{
    // alt+space opens the window manager's window menu on that window.
    tecla(janela, QStringLiteral("alt+space"));
    Pausa(300);
    // The menu's last entry is "Close"; Up from the top wraps to it.
    roda(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
    Pausa(200);
    roda(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    Pausa(300);
}

void Estacao::minimiza(const QString &janela)
{
    roda(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), janela});
    Pausa(500);
}

bool Estacao::defineAreaTransferencia(const QString &texto)
{
    QProcess p;
    p.setProcessEnvironment(AmbienteX(m_tela));
    // xclip stays behind to serve the selection; its output is not waited for.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!p.waitForStarted(10000))
        return false;
    p.write(texto.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    // Reads the clipboard back and succeeds only if it equals the text exactly.
    return roda(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")})
           == texto;
}

QStringList Estacao::acoesPermitidas(const QString &janela) const
{
    const QString s = roda(QStringLiteral("xprop"), {QStringLiteral("-id"), janela, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    QStringList acoes;
    // Collects every action atom named in xprop's output; the list is empty when the property is
    // missing.
    for (const auto &m : QRegularExpression(QStringLiteral("_NET_WM_ACTION_[A-Z_]+")).globalMatch(s))
        acoes << m.captured(0);
    return acoes;
}

QStringList Estacao::estadoJanela(const QString &janela) const
{
    const QString s = roda(QStringLiteral("xprop"), {QStringLiteral("-id"), janela, QStringLiteral("_NET_WM_STATE")});
    QStringList estados;
    for (const auto &m : QRegularExpression(QStringLiteral("_NET_WM_STATE_[A-Z_]+")).globalMatch(s))
        estados << m.captured(0);
    return estados;
}

QString Estacao::captura(const QString &nome)
{
    QString pastaCapturas = qEnvironmentVariable("TAVOLIN_CAPTURAS");
    // TAVOLIN_CAPTURAS chooses the folder; otherwise it is "capturas" under the current directory.
    if (pastaCapturas.isEmpty())
        pastaCapturas = QDir::currentPath() + QStringLiteral("/capturas");
    QDir().mkpath(pastaCapturas);
    const QString arquivo = pastaCapturas + QLatin1Char('/') + nome + QStringLiteral(".png");
    // ImageMagick's import captures the whole root window; the path is returned whether or not the
    // capture succeeded.
    roda(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), arquivo});
    return arquivo;
}

void Estacao::sinal(int numero)
{
    // Sends a raw POSIX signal to the program's pid, only while it is running.
    if (rodando())
        ::kill(pid_t(pid()), numero);
}

bool Estacao::esperaFim(int ms)
{
    // A program never started counts as finished.
    if (!m_programa)
        return true;
    return m_programa->state() == QProcess::NotRunning || m_programa->waitForFinished(ms);
}

int Estacao::codigoSaida() const
{
    // -1 when the program was never started or did not end normally.
    if (!m_programa || m_programa->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_programa->exitCode();
}

bool Estacao::selaLivroSemTraslado()
{
    // Clicks the Livro button, answers yes (alt+s) to the seal question and no (alt+n) to the
    // traslado question, then waits for that window to close.
    clica(janelaPrincipal(), BotaoLivro);
    const QString confirma = esperaJanela(TituloSelo);
    if (confirma.isEmpty()) {
        m_erro = QStringLiteral("no seal question");
        return false;
    }
    tecla(confirma, QStringLiteral("alt+s"));
    const QString traslado = esperaJanela(TituloTraslado);
    if (traslado.isEmpty()) {
        m_erro = QStringLiteral("no traslado question");
        return false;
    }
    tecla(traslado, QStringLiteral("alt+n"));
    if (!esperaFechar(traslado)) {
        m_erro = QStringLiteral("the traslado question stayed open");
        return false;
    }
    return true;
}

QString Estacao::relatoSaida()
{
    return QStringLiteral("exit code %1; error output:\n%2").arg(codigoSaida()).arg(saidaErro());
}

bool Estacao::encerra()
{
    const QString principal = janelaPrincipal();
    if (principal.isEmpty())
        return false;
    // alt+x on the main window, then waits for the process to end.
    tecla(principal, QStringLiteral("alt+x"));
    return esperaFim();
}

QString Estacao::saidaErro()
{
    // readAllStandardError empties the pipe, so the text is kept in m_saidaErro and each call
    // returns everything read so far.
    if (m_programa)
        m_saidaErro += m_programa->readAllStandardError();
    return QString::fromUtf8(m_saidaErro);
}

QStringList Estacao::linhaEstoque(const QString &numero) const
{
    const QString saida = roda(QStringLiteral(NERIX_FERRAMENTA), {QStringLiteral("--ini"), estoqueIni(), QStringLiteral("lista")});
    for (const QString &l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Each line of "lista" has tab-separated fields: the first is the seal number and the
        // third, read by estadoSelo, its state.
        const QStringList campos = l.split(QLatin1Char('\t'));
        if (campos.value(0) == numero)
            return campos;
    }
    return {};
}

QString Estacao::estadoSelo(const QString &numero) const
{
    return linhaEstoque(numero).value(2);
}

QString Estacao::resumoEstoque() const
{
    return roda(QStringLiteral(NERIX_FERRAMENTA), {QStringLiteral("--ini"), estoqueIni(), QStringLiteral("resumo")});
}

QList<LinhaRastro> Estacao::rastro()
{
    QList<LinhaRastro> linhas;
    // Only after the program has ended and while the folder exists. Any existing global DM is
    // deleted and replaced by a connection to this workstation's database. DM is null afterwards,
    // TConf.DB keeps the new path, and a failed connection gives an empty list.
    if (rodando() || !m_dir)
        return linhas;
    TConf.DB = pasta() + QStringLiteral("/Tavolin.fdb");
    delete DM;
    DM = nullptr;
    try {
        DM = new TDM();
    } catch (...) {
        return linhas;
    }
    linhas = LeRastro(DM->db());
    delete DM;
    DM = nullptr;
    return linhas;
}

// The key is "SECTION/name", and both parts are matched without regard to case. The file is read
// as Latin-1, and the first match wins. The value is whatever follows the first '=' on the trimmed
// line. Lines before any section header belong to the empty section. A missing file or key gives
// an empty string.
QString Estacao::valorIni(const QString &chave) const
{
    QFile f(arquivoIni());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString secao = chave.section(QLatin1Char('/'), 0, 0);
    const QString nome = chave.section(QLatin1Char('/'), 1);
    QString atual;
    for (QString linha : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))) {
        linha = linha.trimmed();
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            atual = linha.mid(1, linha.size() - 2);
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0 && atual.compare(secao, Qt::CaseInsensitive) == 0
            && linha.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return {};
}
