/*
 * Runs a cupsd of the test's own in a temporary folder and runs CUPS client tools against it.
 * inicia writes the two configuration files, starts the scheduler in the foreground and polls
 * lpstat until it reports running. executa points each tool at the private socket through
 * CUPS_SERVER, and criaFila and trabalhos are built on it. para, which the destructor also calls,
 * stops the scheduler: first politely, then by force.
 */
#include "CupsTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed system paths: Indisponivel requires the first, and criaFila uses the second only when it
// exists.
const char *const Cupsd = "/usr/sbin/cupsd";
const char *const PpdPdf = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Any short write returns false; the file ends with mode 0644 (owner read-write, others
// read-only).
bool Escreve(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::ReadOther);
}

}  // namespace

CupsTeste::~CupsTeste() { para(); }

// Checks run in order, and only the first reason found is returned.
QString CupsTeste::Indisponivel()
{
    if (!QFileInfo(QString::fromLatin1(Cupsd)).isExecutable())
        return QStringLiteral("no CUPS scheduler (%1, package cups-daemon)").arg(QString::fromLatin1(Cupsd));
    for (const char *ferramenta : {"lpadmin", "lpstat", "cupsreject", "cupsdisable"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(ferramenta)).isEmpty())
            return QStringLiteral("no %1 (packages cups-client, cups-bsd)").arg(QString::fromLatin1(ferramenta));
    if (geteuid() != 0)
        return QStringLiteral("a private CUPS scheduler needs root (it hands jobs to the user lp)");
    if (!getgrnam("lp"))
        return QStringLiteral("no group lp for the scheduler's spool");
    return QString();
}

QString CupsTeste::socket() const { return m_pasta.filePath(QStringLiteral("cups.sock")); }

bool CupsTeste::rodando() const { return m_cupsd.state() != QProcess::NotRunning; }

// The folder gets mode 0755 (owner rwx, group and others r-x); the result of setPermissions is not
// checked.
bool CupsTeste::escreveConfiguracao()
{
    const QString raiz = m_pasta.path();
    // The scheduler's helpers run as lp: they must reach the spool below this folder.
    QFile::setPermissions(raiz, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    // mkpath also creates "spool" as the parent of "spool/tmp".
    for (const char *sub : {"conf", "spool/tmp", "cache", "state", "log"})
        if (!QDir().mkpath(raiz + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    const QByteArray r = raiz.toLocal8Bit();
    // Needs the group lp to exist, which Indisponivel checks for.
    const gid_t lp = getgrnam("lp")->gr_gid;
    // The spool is root:lp 0710, so lp may pass through but not list it. spool/tmp is 01770: lp
    // may write there, and the sticky bit keeps others' files safe from deletion.
    if (chown((r + "/spool").constData(), 0, lp) != 0 || chmod((r + "/spool").constData(), 0710) != 0
        || chown((r + "/spool/tmp").constData(), 0, lp) != 0 || chmod((r + "/spool/tmp").constData(), 01770) != 0)
        return false;
    // Listens only on the socket in the folder, with no browsing, no web interface and no
    // authentication.
    const QByteArray cupsd = "Listen " + r + "/cups.sock\n"
                             "LogLevel warn\n"
                             "Browsing No\n"
                             "WebInterface No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QByteArray arquivos = "ServerRoot " + r + "/conf\n"
                                "RequestRoot " + r + "/spool\n"
                                "TempDir " + r + "/spool/tmp\n"
                                "CacheDir " + r + "/cache\n"
                                "StateDir " + r + "/state\n"
                                "ErrorLog " + r + "/log/error_log\n"
                                "AccessLog " + r + "/log/access_log\n"
                                "PageLog " + r + "/log/page_log\n"
                                "FileDevice Yes\n"
                                "User lp\nGroup lp\nSystemGroup root\n";
    // The second file is written only if the first one was.
    return Escreve(raiz + QStringLiteral("/conf/cupsd.conf"), cupsd)
        && Escreve(raiz + QStringLiteral("/conf/cups-files.conf"), arquivos);
}

bool CupsTeste::inicia()
{
    m_erro.clear();
    // A scheduler that is already running is reused rather than started twice.
    if (rodando())
        return true;
    if (!m_pasta.isValid() || !escreveConfiguracao()) {
        m_erro = QStringLiteral("could not prepare the scheduler's folder %1").arg(m_pasta.path());
        return false;
    }
    // Merged, so the failure text below can include everything cupsd printed.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess tracks its life; -c and -s name the two files.
    m_cupsd.start(QString::fromLatin1(Cupsd),
                  {QStringLiteral("-f"), QStringLiteral("-c"), m_pasta.filePath(QStringLiteral("conf/cupsd.conf")),
                   QStringLiteral("-s"), m_pasta.filePath(QStringLiteral("conf/cups-files.conf"))});
    if (!m_cupsd.waitForStarted(10000)) {
        m_erro = QStringLiteral("cupsd did not start: %1").arg(m_cupsd.errorString());
        return false;
    }
    QElapsedTimer espera;
    espera.start();
    // Polls every 100 ms for up to 20 s, and stops early if cupsd has exited.
    while (espera.elapsed() < 20000) {
        QString saida;
        if (executa(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &saida) == 0
            && saida.contains(QLatin1String("is running")))
            return true;
        if (!rodando())
            break;
        QThread::msleep(100);
    }
    // Adds the scheduler's error_log when it can be read.
    QFile log(m_pasta.filePath(QStringLiteral("log/error_log")));
    m_erro = QStringLiteral("cupsd did not answer on %1: %2 %3")
                 .arg(socket(), QString::fromLocal8Bit(m_cupsd.readAll()),
                      log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    // Stops a scheduler that started but never answered, so a later inicia starts a new one.
    para();
    return false;
}

void CupsTeste::para()
{
    if (!rodando())
        return;
    // terminate sends a polite stop request; kill is used only if cupsd is still alive after 10 s.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

int CupsTeste::executa(const QString &programa, const QStringList &args, QString *saida)
{
    QProcess p;
    // LPDEST and PRINTER are removed so no default destination leaks in from the test's own
    // environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket());
    env.remove(QStringLiteral("LPDEST"));
    env.remove(QStringLiteral("PRINTER"));
    p.setProcessEnvironment(env);
    p.start(programa, args);
    // A timeout or a crash gives -1, and in that case saida is left untouched.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (saida)
        *saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitCode();
}

bool CupsTeste::criaFila(const QString &nome)
{
    // -E enables the queue and makes it accept jobs. Its device discards every page.
    QStringList args{QStringLiteral("-p"), nome, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                     // A failed job must not stop the queue for the next test.
                     QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")};
    // With the PDF driver installed the queue uses it at 600 dpi; otherwise it is a raw queue.
    if (QFileInfo::exists(QString::fromLatin1(PpdPdf)))
        args << QStringLiteral("-P") << QString::fromLatin1(PpdPdf) << QStringLiteral("-o") << QStringLiteral("Resolution=600dpi");
    else
        args << QStringLiteral("-m") << QStringLiteral("raw");
    return executa(QStringLiteral("lpadmin"), args) == 0;
}

QStringList CupsTeste::trabalhos(const QString &fila)
{
    QString saida;
    // "-W all" lists both finished and pending jobs. If lpstat fails, saida stays empty and the
    // list is empty.
    executa(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), fila}, &saida);
    QStringList r;
    // Keeps each line's first space-separated field, the job id (for example "Fila_A-1").
    for (const QString &linha : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        r << linha.section(QLatin1Char(' '), 0, 0);
    return r;
}
