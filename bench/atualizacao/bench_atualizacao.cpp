// The self-update: the download of a 50 MB archive from the loopback FTP server through the
// update window's transfer code (TClienteFtp, progress handled) against the curl command fetching
// the same file; the start-up to the main window ready with the version check running against an
// unreachable server against the same start-up without the check.
// Needs the FTP servers of scripts/services/ftp.sh.
#include "atualizacao/ClienteFtp.h"
#include "dados/CriaBanco.h"
#include "estoque/uCarregaDLL.h"
#include "plataforma/Erro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

namespace {

// Account, password and archive name the loopback FTP servers are expected to serve. Tamanho is
// the exact size each download must reach; a file of any other size is reported as short.
const QString Conta = QStringLiteral("bench");
const QString Senha = QStringLiteral("bench-teste");
const QString Nome = QStringLiteral("TAVOLIN.ZIP");
constexpr qint64 Tamanho = 50 * 1024 * 1024;

// Set in main to a temporary directory that lives for the whole run. Download destinations and the
// workstation are all placed inside it.
QTemporaryDir *g_dir = nullptr;
QString g_pastaPrograma;

// The environment variable overrides the default port. A value that is not a number gives 0.
int Porta()
{
    const QByteArray v = qgetenv("TAVOLIN_FTP_PORTA1");
    return v.isEmpty() ? 2121 : v.toInt();
}

// Base folder (from the environment or the default) plus /primario/ plus the account. Prepara
// writes the archive there, and main removes it at the end.
QString PastaServidor()
{
    const QByteArray v = qgetenv("TAVOLIN_FTP_BASE");
    return (v.isEmpty() ? QStringLiteral("/tmp/tavolin-ftp") : QString::fromLocal8Bit(v)) + QStringLiteral("/primario/") + Conta;
}

// Children run on the offscreen platform, so they need no display. The call is true only on a
// normal exit with code 0 within two minutes. Standard output is handed back even on failure, and
// on failure standard error is echoed.
bool RodaProcesso(const QString &programa, const QStringList &args, QByteArray *saida = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(programa, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (saida)
        *saida = p.readAllStandardOutput();
    if (!ok)
        std::fprintf(stderr, "%s: exit %d, status %d\n%s\n", qPrintable(programa), p.exitCode(), int(p.exitStatus()),
                     p.readAllStandardError().constData());
    return ok;
}

// Each iteration uses a fresh client and connection, and each download overwrites the same
// destination. A thrown Erro marks the benchmark skipped and ends the loop.
void DownloadTavolin(benchmark::State &state)
{
    const QString destino = g_dir->filePath(QStringLiteral("tavolin.zip"));
    std::atomic<qint64> visto{0};
    for (auto _ : state) {
        TClienteFtp ftp;
        ftp.Define(ServidorAtualizacao{QStringLiteral("127.0.0.1"), Porta(), Conta, Senha});
        ftp.Progresso = [&visto](qint64 n) { visto.store(n); };
        try {
            ftp.Conecta();
            ftp.Baixa(Nome, destino);
        } catch (const Erro &e) {
            state.SkipWithError(qPrintable(e.texto()));
            break;
        }
        if (QFileInfo(destino).size() != Tamanho)
            state.SkipWithError("short download");
    }
    // Bytes processed are iterations times 50 MiB, so the reported rate can be set against curl's
    // figure for the same file.
    state.SetBytesProcessed(state.iterations() * Tamanho);
}
BENCHMARK(DownloadTavolin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void DownloadCurl(benchmark::State &state)
{
    const QString destino = g_dir->filePath(QStringLiteral("curl.zip"));
    // The account and password go into the URL, and the port comes from Porta, so curl reaches the
    // same server and file as TClienteFtp.
    const QString url = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/%4").arg(Conta, Senha).arg(Porta()).arg(Nome);
    for (auto _ : state) {
        if (!RodaProcesso(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), destino, url})
            || QFileInfo(destino).size() != Tamanho)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * Tamanho);
}
BENCHMARK(DownloadCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The time from the program's entry to the main window ready (the login window up), as the
// program measured it; the end of the process is not counted.
void Partida(benchmark::State &state, const QStringList &args)
{
    for (auto _ : state) {
        QByteArray saida;
        bool ok = false;
        // The child prints only its elapsed milliseconds. If the process fails, ok stays false and
        // the loop stops.
        const double ms = RodaProcesso(QStringLiteral(PARTIDA_ATUALIZACAO), args, &saida) ? saida.trimmed().toDouble(&ok) : 0;
        if (!ok) {
            state.SkipWithError("partida_atualizacao did not reach the login");
            break;
        }
        // Reported in seconds, e.g. 812.5 ms becomes 0.8125. With UseManualTime this figure is
        // used instead of the time the process took to finish.
        state.SetIterationTime(ms / 1000.0);
    }
}

void PartidaComVerificacao(benchmark::State &state)
{
    Partida(state, {g_pastaPrograma});
}
BENCHMARK(PartidaComVerificacao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void PartidaSemVerificacao(benchmark::State &state)
{
    // The extra "sem" argument makes the child start without the version check.
    Partida(state, {g_pastaPrograma, QStringLiteral("sem")});
}
BENCHMARK(PartidaSemVerificacao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

bool Prepara()
{
    // The archive on the server: 50 MB that do not compress.
    QDir().mkpath(PastaServidor());
    // Truncate replaces any archive left from an earlier run.
    QFile f(PastaServidor() + QLatin1Char('/') + Nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The 1 MiB block is refilled on each pass. Tamanho is exactly 50 blocks, so the file ends at
    // the exact size.
    QByteArray bloco(1024 * 1024, '\0');
    // A xorshift generator. Its state carries from block to block, so the blocks continue one
    // sequence instead of repeating the first.
    quint32 x = 2463534242u;
    for (qint64 escrito = 0; escrito < Tamanho; escrito += bloco.size()) {
        for (char &c : bloco) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        if (f.write(bloco) != bloco.size())
            return false;
    }
    // The file is closed, flushing its data, before any download reads it.
    f.close();

    // A workstation whose update servers cannot be reached: an address that answers nothing.
    g_pastaPrograma = g_dir->filePath(QStringLiteral("KYV/Tavolin"));
    const QString dlls = g_dir->filePath(QStringLiteral("KYV/DLLs"));
    const QString banco = g_dir->filePath(QStringLiteral("Tavolin.fdb"));
    QDir().mkpath(g_pastaPrograma);
    QDir().mkpath(dlls);
    // QFile::copy does not overwrite an existing file; the fresh temporary directory has none to
    // overwrite.
    if (!QFile::copy(QStringLiteral(NERIX_BIBLIOTECA), dlls + QStringLiteral("/libNerixGeral.so")))
        return false;
    // Loads a stock of 100 seals into the library's settings beside it.
    if (!RodaProcesso(QStringLiteral(NERIX_FERRAMENTA), {QStringLiteral("--ini"), dlls + QStringLiteral("/NerixGeral.ini"),
                                                         QStringLiteral("carrega"), QStringLiteral("BNCH00001-BNCH00100")}))
        return false;
    OpcoesCriaBanco o;
    o.banco = banco;
    o.nome = QStringLiteral("Bench");
    o.login = QStringLiteral("BENCH");
    o.senha = QStringLiteral("BENCH");
    try {
        CriaBanco(o);
    } catch (const Erro &erro) {
        std::fprintf(stderr, "%s\n", qPrintable(erro.texto()));
        return false;
    }
    QFile ini(g_pastaPrograma + QStringLiteral("/Tavolin.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // The same database path is written for both keys. Both update servers are addresses that
    // answer nothing, so the version check can only wait.
    ini.write(QStringLiteral("[GERAL]\r\nCaminhoServer=%1\r\nDB=%1\r\n"
                             "[ATUALIZACAO]\r\nServidor1=192.0.2.1\r\nServidor2=192.0.2.2\r\n")
                  .arg(banco).toUtf8());
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    // This process shows no window, so QCoreApplication is enough. Only the child programs need a
    // GUI, and they get it offscreen.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!dir.isValid() || !Prepara()) {
        std::fprintf(stderr, "bench_atualizacao: could not prepare the archive and the workstation\n");
        return 1;
    }
    // Each pair prints the operation's median divided by its floor's median. The note follows the
    // table.
    const int r = ExecutaComPiso(argc, argv, {{"DownloadTavolin", "DownloadCurl"}, {"PartidaComVerificacao", "PartidaSemVerificacao"}},
                                 "Download: needs scripts/services/ftp.sh; at least 0.9x curl's throughput means at most 1.11x its time.\n"
                                 "Start-up: the check runs on its own thread; within 1.02x of the start without it.");
    // The archive lies outside the temporary directory, so it is removed by hand; the directory
    // removes everything else when it is destroyed.
    QFile::remove(PastaServidor() + QLatin1Char('/') + Nome);
    return r;
}
