// The settings write of a delivery-mode click against the same atomic write of the same bytes
// (QSaveFile), and the settings read against reading the file's bytes: what the settings code
// costs beyond the disk.
#include "config/Configuracao.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A workstation's file as it is after years of use: every key, comments, another program's
// section, Windows-1252 accents, CRLF.
const QByteArray ArquivoCompleto =
    "; Tavolin - esta\xE7\xE3o 3\r\n"
    "[GERAL]\r\n"
    "UsaSeloDLL=1\r\n"
    "CaminhoServer=\\\\SERVIDOR\\KYV\\Concei\xE7\xE3o\\\r\n"
    "DB=SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb\r\n"
    "UsaAreaTransf=0\r\n"
    "LastAto=2\r\n"
    "LastPosSeloC=1\r\n"
    "LastPosSeloL=3\r\n"
    "ResolucaoSelo=300\r\n"
    "\r\n"
    "[DB]\r\n"
    "Usuario=SYSDBA\r\n"
    "\r\n"
    "[Outro Programa]\r\n"
    "# coment\xE1rio\r\n"
    "Caminho=\\\\SERVIDOR\\KYV\\Outro\\\r\n"
    "\r\n"
    "[PRN]\r\n"
    "PosiSeloCX=21\r\nPosiSeloCY=22\r\nPosiSeloLX=23\r\nPosiSeloLY=24\r\n"
    "PosiSeloX1=31\r\nPosiSeloY1=41\r\nPosiSeloX2=32\r\nPosiSeloY2=42\r\n"
    "PosiSeloX3=33\r\nPosiSeloY3=43\r\nPosiSeloX4=34\r\nPosiSeloY4=44\r\n"
    "\r\n"
    "[Janela]\r\n"
    "Top=120\r\nLeft=240\r\nTema=Cl\xE1ssico Azul\r\n";

class Janela : public EstadoJanela {
public:
    bool clip = true;
    int presetC = 0, presetL = 2;
    QPoint pos;
    bool usaAreaTransferencia() const override { return clip; }
    void defineUsaAreaTransferencia(bool usa) override { clip = usa; }
    int atoSelecionado() const override { return 2; }
    int presetCertidao() const override { return presetC; }
    void definePresetCertidao(int i) override { presetC = i; }
    int presetLivro() const override { return presetL; }
    void definePresetLivro(int i) override { presetL = i; }
    QPoint posicaoJanela() const override { return pos; }
    void definePosicaoJanela(const QPoint &p) override { pos = p; }
};

struct Ambiente {
    QTemporaryDir pasta;
    QString arquivo;
    Janela janela;
    Ambiente()
    {
        arquivo = pasta.filePath(QStringLiteral("Tavolin.ini"));
        DefineArquivoConfiguracao(arquivo);
        DefineEstadoJanela(&janela);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write(ArquivoCompleto);
    }
    ~Ambiente() { DefineEstadoJanela(nullptr); }
};

// The file's bytes after a click on either delivery-mode button.
QByteArray ComModo(bool clip)
{
    QByteArray b = ArquivoCompleto;
    return clip ? b.replace("UsaAreaTransf=0", "UsaAreaTransf=1") : b;
}

// The floor of a click that changes the mode: the same atomic write of the same bytes (the two
// contents in turn), nothing read or parsed.
void PisoGravacaoAtomica(benchmark::State &state)
{
    Ambiente amb;
    const QByteArray conteudos[2] = {ComModo(false), ComModo(true)};
    int i = 0;
    for (auto _ : state) {
        QSaveFile s(amb.arquivo);
        s.open(QIODevice::WriteOnly);
        s.write(conteudos[++i % 2]);
        s.commit();
    }
}
BENCHMARK(PisoGravacaoAtomica);

// The floor of reading: the file's bytes read, nothing parsed.
void PisoLeitura(benchmark::State &state)
{
    Ambiente amb;
    for (auto _ : state) {
        QFile f(amb.arquivo);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
}
BENCHMARK(PisoLeitura);

// A click on the other delivery-mode button: the mode changes, the file is written.
void CliqueMudaModo(benchmark::State &state)
{
    Ambiente amb;
    LeConfiguracao();
    for (auto _ : state) {
        amb.janela.clip = !amb.janela.clip;
        GravaConfiguracao();
    }
    QFile f(amb.arquivo);
    f.open(QIODevice::ReadOnly);
    if (f.readAll() != ComModo(amb.janela.clip))
        state.SkipWithError("the settings file does not hold the last mode");
}
BENCHMARK(CliqueMudaModo);

// A click on the button already pressed: nothing changed, nothing written.
void CliqueSemMudanca(benchmark::State &state)
{
    Ambiente amb;
    LeConfiguracao();
    for (auto _ : state)
        GravaConfiguracao();
}
BENCHMARK(CliqueSemMudanca);

void LeConfiguracaoSo(benchmark::State &state)
{
    Ambiente amb;
    for (auto _ : state) {
        LeConfiguracao();
        benchmark::DoNotOptimize(TConf.ResolucaoSelo);
    }
}
BENCHMARK(LeConfiguracaoSo);

}  // namespace

int main(int argc, char **argv)
{
    // Wall time is mostly the disk's flush; CPU time shows the parsing and formatting.
    return ExecutaComPiso(argc, argv,
                          {{"CliqueMudaModo", "PisoGravacaoAtomica"},
                           {"CliqueSemMudanca", "PisoGravacaoAtomica"},
                           {"LeConfiguracaoSo", "PisoLeitura"}});
}
