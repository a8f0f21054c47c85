// The program end to end: start-up to the login window's first paint (whole process, offscreen,
// embedded database) against a bare Qt Widgets program that opens one embedded connection and
// paints one window, in time and in peak memory; one seal issued and recorded (questions answered
// by the message dialog's seam) against one insert and commit. Each result is printed as a
// multiple of its floor.
#include "config/Configuracao.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uSelos.h"
#include "plataforma/Erro.h"
#include "selo/ComandosSelo.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "PisoFirebird.h"
#include "PrimeiraPintura.h"
#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

struct Estacao {
    QTemporaryDir dir;
    QString programa;
    QString banco;
};
Estacao *g_estacao = nullptr;

bool RodaProcesso(const QString &programa, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(programa, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A workstation: KYV/Tavolin with its settings, KYV/DLLs with the stand-in and a stock, and a
// fresh embedded database.
bool PreparaEstacao(Estacao &e, int selos)
{
    if (!e.dir.isValid())
        return false;
    e.programa = e.dir.path() + QStringLiteral("/KYV/Tavolin");
    const QString dlls = e.dir.path() + QStringLiteral("/KYV/DLLs");
    e.banco = e.dir.path() + QStringLiteral("/Tavolin.fdb");
    QDir().mkpath(e.programa);
    QDir().mkpath(dlls);
    if (!QFile::copy(QStringLiteral(NERIX_BIBLIOTECA), dlls + QStringLiteral("/libNerixGeral.so")))
        return false;
    const QString faixa = QStringLiteral("BNCH00001-BNCH%1").arg(selos, 5, 10, QLatin1Char('0'));
    if (!RodaProcesso(QStringLiteral(NERIX_FERRAMENTA), {QStringLiteral("--ini"), dlls + QStringLiteral("/NerixGeral.ini"),
                                                         QStringLiteral("carrega"), faixa}))
        return false;
    OpcoesCriaBanco o;
    o.banco = e.banco;
    o.nome = QStringLiteral("Bench");
    o.login = QStringLiteral("BENCH");
    o.senha = QStringLiteral("BENCH");
    try {
        CriaBanco(o);
    } catch (const Erro &erro) {
        std::fprintf(stderr, "%s\n", qPrintable(erro.texto()));
        return false;
    }
    QFile ini(e.programa + QStringLiteral("/Tavolin.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QStringLiteral("[GERAL]\r\nCaminhoServer=%1\r\nDB=%1\r\n").arg(e.banco).toUtf8());
    return true;
}

// The embedded engine lets one process at a time open the database: the start-up runs with this
// process's connection closed, the seal with it open.
bool AbreBanco()
{
    if (DM)
        return true;
    TConf.DB = g_estacao->banco;
    try {
        DM = new TDM();
    } catch (const Erro &erro) {
        std::fprintf(stderr, "bench_app: %s\n", qPrintable(erro.texto()));
        return false;
    }
    return true;
}

void FechaBanco()
{
    delete DM;
    DM = nullptr;
}

// One start-up process: its peak resident memory (kB, as it printed it) goes to `pico`, and the
// time from just before it was started to the end of its first paint (both on the monotonic
// clock) to `pintura`. The whole process, its end included, is what the benchmark's own timer sees.
bool RodaPartida(const QString &programa, const QStringList &argumentos, qint64 &pico, double &pinturaMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    const long long inicio = RelogioMonotonicoNs();
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    long long pintura = 0;
    for (const QByteArray &linha : p.readAllStandardOutput().split('\n')) {
        if (linha.startsWith("VmHWM "))
            pico = linha.mid(6).trimmed().toLongLong();
        if (linha.startsWith("PINTURA "))
            pintura = linha.mid(8).trimmed().toLongLong();
    }
    pinturaMs = (pintura - inicio) / 1e6;
    return pico > 0 && pintura > inicio;
}

// Peak memory (mean of the runs, kB) and time to the first paint (median of the runs, ms) of the
// start-ups, for the ratios printed at the end.
struct MedidaPartida {
    double pico = 0;
    double pintura = 0;
};
MedidaPartida g_partidaTavolin;
MedidaPartida g_partidaPiso;
MedidaPartida g_partidaPisoTexto;

void Partida(benchmark::State &state, const QString &programa, const QStringList &argumentos, MedidaPartida &medida)
{
    FechaBanco();
    qint64 soma = 0;
    std::vector<double> pinturas;
    for (auto _ : state) {
        qint64 pico = 0;
        double pintura = 0;
        if (!RodaPartida(programa, argumentos, pico, pintura)) {
            state.SkipWithError("the start-up did not reach its first paint");
            return;
        }
        soma += pico;
        pinturas.push_back(pintura);
    }
    if (pinturas.empty())
        return;
    std::sort(pinturas.begin(), pinturas.end());
    const size_t n = pinturas.size();
    medida.pico = double(soma) / n;
    medida.pintura = n % 2 ? pinturas[n / 2] : (pinturas[n / 2 - 1] + pinturas[n / 2]) / 2;
    state.counters["pico_MiB"] = medida.pico / 1024;
    state.counters["pintura_ms"] = medida.pintura;
}

// To the first paint of the login window.
void PartidaTavolin(benchmark::State &state)
{
    Partida(state, QStringLiteral(PARTIDA_TAVOLIN), {g_estacao->programa}, g_partidaTavolin);
}
BENCHMARK(PartidaTavolin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A bare window's first paint after one embedded attach.
void PisoPartida(benchmark::State &state)
{
    Partida(state, QStringLiteral(PARTIDA_PISO), {g_estacao->banco}, g_partidaPiso);
}
BENCHMARK(PisoPartida)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same with one line of text drawn: the font system set up, one face loaded, glyphs drawn.
void PisoPartidaTexto(benchmark::State &state)
{
    Partida(state, QStringLiteral(PARTIDA_PISO), {QStringLiteral("--texto"), g_estacao->banco}, g_partidaPisoTexto);
}
BENCHMARK(PisoPartidaTexto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The main window as the seal command sees it: clipboard delivery, an act filled in.
class JanelaBench : public JanelaSelo {
public:
    bool usaAreaTransferencia() const override { return true; }
    bool confereLogin() override { return true; }
    void escondeTraslado() override {}
    void defineTextoTraslado(const QString &) override {}
    int atoSelecionado() const override { return 0; }
    QString descricaoAto() const override { return QStringLiteral("Escritura"); }
    int cobrancaSelecionada() const override { return 0; }
    QString textoLivro() const override { return QStringLiteral("12"); }
    QString textoFolha() const override { return QStringLiteral("034V"); }
    QString textoTermo() const override { return QStringLiteral("5"); }
    void defineTextoTermo(const QString &) override {}
    void GeraImagemSelo(const QString &) override {}
    bool ImprimeSelo(bool, const QString &) override { return false; }
    void RG_LocalPrnLivroClick() override {}
    void RG_LocalPrnCertClick() override {}
};

void SeloEmitido(benchmark::State &state)
{
    if (!AbreBanco()) {
        state.SkipWithError("no database");
        return;
    }
    JanelaBench janela;
    QString selo;
    for (auto _ : state) {
        DispMsgTeste::Enfileira(QStringLiteral("SN"));
        SelaLivro(janela, selo);
        if (selo.isEmpty())
            state.SkipWithError("the stock ran out");
    }
    DispMsgTeste::LimpaPerguntas();
}
BENCHMARK(SeloEmitido)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

// The seal's floor: the act insert prepared once and committed on an attachment of its own, plus
// the stock's durable writes at their minimum (one small record written and synced for the draw,
// one for the confirmation).
void PisoInsercao(benchmark::State &state)
{
    if (!AbreBanco()) {
        state.SkipWithError("no database");
        return;
    }
    const QString usuario = LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QString());
    const QString senha = LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), QString());
    PisoFirebird piso(TConf.DB, usuario, senha);
    if (!piso.Pronto()) {
        state.SkipWithError(piso.Erro().toUtf8().constData());
        return;
    }
    QTemporaryDir pasta(g_estacao->programa + QStringLiteral("/piso-XXXXXX"));
    const QByteArray arquivo = pasta.filePath(QStringLiteral("estoque.dat")).toLocal8Bit();
    const int fd = ::open(arquivo.constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot open the floor's stock file");
        return;
    }
    long posicao = 0;
    for (auto _ : state) {
        if (!RegistroSincronizado(fd, posicao) || !piso.Insere() || !RegistroSincronizado(fd, posicao)) {
            state.SkipWithError("floor write failed");
            break;
        }
        posicao += 64;
    }
    ::close(fd);
}
BENCHMARK(PisoInsercao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto estacao = std::make_unique<Estacao>();
    g_estacao = estacao.get();
    if (!PreparaEstacao(*estacao, 400)) {
        std::fprintf(stderr, "bench_app: could not prepare the workstation\n");
        return 1;
    }
    DefineArquivoConfiguracao(estacao->programa + QStringLiteral("/Tavolin.ini"));
    DefinePastaPrograma(estacao->programa);
    CarregaDLLSelos(7, QString());
    UsuarioLogado = QStringLiteral("Bench");
    DispMsgTeste::Ativa();
    CaixaMensagemTeste::Ativa();

    const int resultado = ExecutaComPiso(
        argc, argv,
        {{"PartidaTavolin", "PisoPartida"}, {"PartidaTavolin", "PisoPartidaTexto"}, {"SeloEmitido", "PisoInsercao"}});

    for (const auto &[nome, piso] : {std::pair{"PisoPartida", &g_partidaPiso}, std::pair{"PisoPartidaTexto", &g_partidaPisoTexto}}) {
        if (g_partidaTavolin.pintura > 0 && piso->pintura > 0)
            std::printf("%-36s %-28s %8.2f   (%.1f ms against %.1f ms, from the start to the first paint, median)\n",
                        "PartidaTavolin to paint", (std::string(nome) + " to paint").c_str(),
                        g_partidaTavolin.pintura / piso->pintura, g_partidaTavolin.pintura, piso->pintura);
        if (g_partidaTavolin.pico > 0 && piso->pico > 0)
            std::printf("%-36s %-28s %8.2f   (%.1f MiB against %.1f MiB, peak resident memory)\n",
                        "PartidaTavolin memory", (std::string(nome) + " memory").c_str(),
                        g_partidaTavolin.pico / piso->pico, g_partidaTavolin.pico / 1024, piso->pico / 1024);
    }

    FinalizaSelos();
    FechaBanco();
    return resultado;
}
