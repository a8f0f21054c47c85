// The settings file "Tavolin.ini": read into TConf and the main window, rewritten from them.
//
// The file is a Windows INI file that Windows programs of the office also read and write. Every
// call opens it, reads or rewrites it whole, and lets it go; nothing of it stays in memory.
// ArquivoIni keeps every line we do not write as it came, in the file's own encoding, and writes
// values as they are (a path like \\SERVIDOR\KYV\Tavolin\ must not be escaped). A file it does
// not fully understand is read as well as it can be but never rewritten.
#include "config/Configuracao.h"

#include "config/ArquivoIni.h"
#include "plataforma/Plataforma.h"
#include "ui/uDispMsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <string>
#include <vector>

TConfiguracao TConf;

namespace {

EstadoJanela *estadoJanela = nullptr;
QString arquivoDefinido;
bool avisoGravacaoDado = false;
bool lendo = false;
qint64 falhaGravacaoApos = -1;

// The window's values as last read from the file (their defaults before any read); written back
// when no window is there to ask.
struct ValoresJanela {
    bool usaAreaTransf = true;
    int lastPosSeloC = 0;
    int lastPosSeloL = 2;
    int top = 0;
    int left = 0;
};
ValoresJanela valoresJanela;

const char *const Geral = "GERAL";
const char *const Prn = "PRN";
const char *const Janela = "Janela";

// Reads the file. An unreadable one (or one that is not a plain file) reads as all defaults.
ArquivoIni Abre(const QString &caminho)
{
    return ArquivoIni::Le(caminho);
}

void AvisaFalhaGravacao(const QString &caminho, const QString &erro)
{
    // Told once per run: the settings are rewritten on many occasions and the clerk can do
    // nothing about it in the middle of the work.
    if (avisoGravacaoDado)
        return;
    avisoGravacaoDado = true;
    Aviso(QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\".\r\n%2")
              .arg(QDir::toNativeSeparators(caminho), erro),
          true);
}

// Writes the whole file at once: the old file stays as it was until the new one is complete.
// When the folder does not let a new file be made beside it but the file itself is writable, the
// file is written in place rather than not at all.
bool Salva(const QString &caminho, const QByteArray &conteudo)
{
    QSaveFile arquivo(caminho);
    arquivo.setDirectWriteFallback(true);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        AvisaFalhaGravacao(caminho, arquivo.errorString());
        return false;
    }
    if (falhaGravacaoApos >= 0) {
        arquivo.write(conteudo.left(falhaGravacaoApos));
        arquivo.cancelWriting();
    } else if (arquivo.write(conteudo) != conteudo.size()) {
        const QString erro = arquivo.errorString();
        arquivo.cancelWriting();
        AvisaFalhaGravacao(caminho, erro);
        return false;
    }
    if (!arquivo.commit()) {
        AvisaFalhaGravacao(caminho, arquivo.errorString());
        return false;
    }
    return true;
}

struct Entrada {
    const char *secao;
    QByteArray chave;
    QString valor;
};

// Reads the file, sets the entries in order and writes it back when that changed anything. A file
// that cannot be read, or holds what this reader does not understand, is not overwritten: what
// it holds beyond our keys would be lost.
void Grava(const std::vector<Entrada> &entradas)
{
    const QString caminho = ArquivoConfiguracao();
    ArquivoIni ini = Abre(caminho);
    if (ini.ilegivel()) {
        AvisaFalhaGravacao(caminho, ini.erro());
        return;
    }
    if (!ini.problema().isEmpty()) {
        AvisaFalhaGravacao(caminho, ini.problema());
        return;
    }
    for (const Entrada &e : entradas)
        ini.Define(QString::fromUtf8(e.secao), QString::fromUtf8(e.chave), e.valor);
    const QByteArray conteudo = ini.Conteudo();
    if (ini.existe() && conteudo == ini.Original())
        return;
    Salva(caminho, conteudo);
}

// A whole number in decimal, within 32 bits, blanks around it allowed; anything else is none.
bool Inteiro(const QString &valor, qint32 *resultado)
{
    const QString texto = valor.trimmed();
    int i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto.at(i) == u'-' || texto.at(i) == u'+')) {
        negativo = texto.at(i) == u'-';
        ++i;
    }
    if (i >= texto.size())
        return false;
    qint64 n = 0;
    for (; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
        if (n > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negativo)
        n = -n;
    if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
        return false;
    *resultado = static_cast<qint32>(n);
    return true;
}

qint32 LeInteiro(const ArquivoIni &ini, const char *secao, const char *chave, qint32 padrao)
{
    qint32 valor = padrao;
    const auto texto = ini.Valor(QString::fromUtf8(secao), QString::fromUtf8(chave));
    return texto && Inteiro(*texto, &valor) ? valor : padrao;
}

bool LeLogico(const ArquivoIni &ini, const char *secao, const char *chave, bool padrao)
{
    return LeInteiro(ini, secao, chave, padrao ? 1 : 0) != 0;
}

QString LeTexto(const ArquivoIni &ini, const char *secao, const char *chave, const QString &padrao)
{
    return ini.Valor(QString::fromUtf8(secao), QString::fromUtf8(chave)).value_or(padrao);
}

QString Logico(bool valor)
{
    return valor ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

void DefineEstadoJanela(EstadoJanela *estado)
{
    estadoJanela = estado;
}

EstadoJanela *EstadoJanelaAtual()
{
    return estadoJanela;
}

void DefineArquivoConfiguracao(const QString &caminho)
{
    arquivoDefinido = caminho;
}

QString ArquivoConfiguracao()
{
    if (!arquivoDefinido.isEmpty())
        return arquivoDefinido;
    return QDir(plataforma::PastaConfiguracao()).filePath(QStringLiteral("Tavolin.ini"));
}

void LeConfiguracao()
{
    // The window's setters may run handlers that save the settings; a write now would put the
    // half-read state over the file.
    lendo = true;
    struct FimLeitura {
        ~FimLeitura() { lendo = false; }
    } fimLeitura;

    const ArquivoIni ini = Abre(ArquivoConfiguracao());  // an unreadable file reads as all defaults

    TConf.UsaSeloDLL = LeLogico(ini, Geral, "UsaSeloDLL", true);
    TConf.CaminhoServer = LeTexto(ini, Geral, "CaminhoServer", QString());
    TConf.DB = LeTexto(ini, Geral, "DB", QString());
    valoresJanela.usaAreaTransf = LeLogico(ini, Geral, "UsaAreaTransf", true);
    if (estadoJanela)
        estadoJanela->defineUsaAreaTransferencia(valoresJanela.usaAreaTransf);
    TConf.LastAto = LeInteiro(ini, Geral, "LastAto", 0);
    TConf.ResolucaoSelo = LeInteiro(ini, Geral, "ResolucaoSelo", 150);
    // The selections run the groups' handlers, which move the current positions to a preset;
    // the stored current positions are read after them and so win.
    valoresJanela.lastPosSeloC = LeInteiro(ini, Geral, "LastPosSeloC", 0);
    if (estadoJanela)
        estadoJanela->definePresetCertidao(valoresJanela.lastPosSeloC);
    valoresJanela.lastPosSeloL = LeInteiro(ini, Geral, "LastPosSeloL", 2);
    if (estadoJanela)
        estadoJanela->definePresetLivro(valoresJanela.lastPosSeloL);

    TConf.PosiSeloCX = LeInteiro(ini, Prn, "PosiSeloCX", 10);
    TConf.PosiSeloCY = LeInteiro(ini, Prn, "PosiSeloCY", 10);
    TConf.PosiSeloLX = LeInteiro(ini, Prn, "PosiSeloLX", 10);
    TConf.PosiSeloLY = LeInteiro(ini, Prn, "PosiSeloLY", 10);
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        TConf.SeloX[i] = LeInteiro(ini, Prn, QByteArray("PosiSeloX" + n).constData(), 10);
        TConf.SeloY[i] = LeInteiro(ini, Prn, QByteArray("PosiSeloY" + n).constData(), 10);
    }

    valoresJanela.top = LeInteiro(ini, Janela, "Top", 0);
    valoresJanela.left = LeInteiro(ini, Janela, "Left", 0);
    if (estadoJanela)
        estadoJanela->definePosicaoJanela(QPoint(valoresJanela.left, valoresJanela.top));
    TConf.Tema = LeTexto(ini, Janela, "Tema", QStringLiteral("Iceberg Classico"));

    // Where this workstation finds the network's shares (\\HOST\SHARE paths); without the key the
    // platform's own place stays (/mnt/rede on Linux).
    const QString raiz = LeTexto(ini, "Rede", "RaizCompartilhamentos", QString()).trimmed();
    if (!raiz.isEmpty())
        plataforma::DefineRaizCompartilhamentos(raiz);
}

void GravaConfiguracao()
{
    if (lendo)
        return;
    ValoresJanela v = valoresJanela;
    qint32 lastAto = TConf.LastAto;
    if (estadoJanela) {
        v.usaAreaTransf = estadoJanela->usaAreaTransferencia();
        lastAto = estadoJanela->atoSelecionado();
        v.lastPosSeloC = estadoJanela->presetCertidao();
        v.lastPosSeloL = estadoJanela->presetLivro();
        const QPoint pos = estadoJanela->posicaoJanela();
        v.top = pos.y();
        v.left = pos.x();
    }
    Grava({
        {Geral, "UsaSeloDLL", Logico(TConf.UsaSeloDLL)},
        {Geral, "CaminhoServer", TConf.CaminhoServer},
        {Geral, "DB", TConf.DB},
        {Geral, "UsaAreaTransf", Logico(v.usaAreaTransf)},
        {Geral, "LastAto", QString::number(lastAto)},
        {Geral, "LastPosSeloC", QString::number(v.lastPosSeloC)},
        {Geral, "LastPosSeloL", QString::number(v.lastPosSeloL)},
        {Geral, "ResolucaoSelo", QString::number(TConf.ResolucaoSelo)},
        {Prn, "PosiSeloCX", QString::number(TConf.PosiSeloCX)},
        {Prn, "PosiSeloCY", QString::number(TConf.PosiSeloCY)},
        {Prn, "PosiSeloLX", QString::number(TConf.PosiSeloLX)},
        {Prn, "PosiSeloLY", QString::number(TConf.PosiSeloLY)},
        {Janela, "Top", QString::number(v.top)},
        {Janela, "Left", QString::number(v.left)},
        {Janela, "Tema", TConf.Tema},
    });
}

void GravaPosicaoPredefinida(bool Iscert, qint32 Slot)
{
    if (lendo)
        return;
    if (Slot < 0 || Slot > 3)
        return;
    const QByteArray n = QByteArray::number(Slot + 1);
    const qint32 x = Iscert ? TConf.PosiSeloCX : TConf.PosiSeloLX;
    const qint32 y = Iscert ? TConf.PosiSeloCY : TConf.PosiSeloLY;
    Grava({
        {Prn, "PosiSeloX" + n, QString::number(x)},
        {Prn, "PosiSeloY" + n, QString::number(y)},
    });
}

QString LeValorConfiguracao(const QString &secao, const QString &chave, const QString &padrao)
{
    return Abre(ArquivoConfiguracao()).Valor(secao, chave).value_or(padrao);
}

void GravaValorConfiguracao(const QString &secao, const QString &chave, const QString &valor)
{
    const QByteArray s = secao.toUtf8();
    Grava({{s.constData(), chave.toUtf8(), valor}});
}

namespace ConfiguracaoTeste {
void FalhaGravacaoApos(qint64 bytes)
{
    falhaGravacaoApos = bytes;
}
void ReiniciaAviso()
{
    avisoGravacaoDado = false;
}
}  // namespace ConfiguracaoTeste
