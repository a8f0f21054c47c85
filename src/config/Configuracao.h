#pragma once
// The settings record TConf and the settings file "Tavolin.ini" beside the program.
#include <QPoint>
#include <QString>
#include <array>

struct TConfiguracao {
    qint32 ResolucaoSelo = 150;
    qint32 LastAto = 0;
    qint32 PosiSeloCX = 10;
    qint32 PosiSeloCY = 10;
    qint32 PosiSeloLX = 10;
    qint32 PosiSeloLY = 10;
    std::array<qint32, 4> SeloX{10, 10, 10, 10};
    std::array<qint32, 4> SeloY{10, 10, 10, 10};
    QString Tema = QStringLiteral("Iceberg Classico");
    QString CaminhoServer;
    bool UsaSeloDLL = true;
    QString DB;
};

// The one settings record of the program.
extern TConfiguracao TConf;

// The main-window state that the settings file keeps but TConf does not. The main window
// implements it; without one, reading skips these values and writing uses the values last read
// from the file (the defaults before any read), and TConf.LastAto for the act.
class EstadoJanela {
public:
    virtual ~EstadoJanela() = default;
    virtual bool usaAreaTransferencia() const = 0;           // BtnClip down
    virtual void defineUsaAreaTransferencia(bool usa) = 0;   // exactly one of the two buttons down
    virtual int atoSelecionado() const = 0;                  // selected index of the act list, -1 when none
    virtual int presetCertidao() const = 0;                  // RG_LocalPrnCert selection
    virtual void definePresetCertidao(int indice) = 0;       // runs the group's own handler
    virtual int presetLivro() const = 0;                     // RG_LocalPrnLivro selection
    virtual void definePresetLivro(int indice) = 0;
    virtual QPoint posicaoJanela() const = 0;                // x = Left, y = Top
    virtual void definePosicaoJanela(const QPoint &pos) = 0;
};
void DefineEstadoJanela(EstadoJanela *estado);
EstadoJanela *EstadoJanelaAtual();

// The settings file: "Tavolin.ini" in the program's folder (in the user's settings folder for an
// installed program, plataforma::PastaConfiguracao) unless a test names another.
void DefineArquivoConfiguracao(const QString &caminho);
QString ArquivoConfiguracao();

// Reads the whole file into TConf and the window (a missing file or key gives the default). The
// preset selections are applied before the positions are read, so the stored positions win.
// [Rede] RaizCompartilhamentos, when present, is where the network's shares are mounted.
void LeConfiguracao();
// Rewrites the fifteen keys of TConf and the window, never the eight preset keys. Every write
// keeps the rest of the file, replaces it atomically and keeps its encoding; when the file cannot
// be written the clerk is told once per run and the program goes on.
void GravaConfiguracao();
// Saves the certificate's (Iscert) or the book's current position as preset Slot (0 to 3);
// TConf.SeloX/SeloY keep the values read at start-up.
void GravaPosicaoPredefinida(bool Iscert, qint32 Slot);

// Settings that the program reads but GravaConfiguracao never writes (the database account in
// [DB], the stamp's validation address, the network share root): read from the same file.
QString LeValorConfiguracao(const QString &secao, const QString &chave, const QString &padrao);
// Writes one such value (the setup and the tests use it); keeps every other line of the file.
void GravaValorConfiguracao(const QString &secao, const QString &chave, const QString &valor);

// Test seams for the write path.
namespace ConfiguracaoTeste {
// From now on every write stops after this many bytes, as if the program died or the disk filled
// up midway (negative: writes complete again).
void FalhaGravacaoApos(qint64 bytes);
// The clerk is told once per run that the file cannot be written; this makes the next failure
// tell again.
void ReiniciaAviso();
}  // namespace ConfiguracaoTeste
