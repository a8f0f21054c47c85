// The settings file "Tavolin.ini": read into TConf and the main window, rewritten from them.
//
// The file is a Windows INI file that Windows programs of the office also read and write. Every
// call opens it, reads or rewrites it whole, and lets it go; nothing of it stays in memory.
// SimpleIni keeps what we do not know about (unknown keys and sections, comments, their order)
// and writes values as they are (a path like \\SERVIDOR\KYV\Tavolin\ must not be escaped).
// The bytes are kept as they come: the text of a value is decoded only when we read it, in the
// encoding the file was found in (Windows-1252 unless the file is UTF-8), and a value we write is
// encoded the same way, so a file written by a Windows program stays in its code page.
#include "config/Configuracao.h"

#include "ui/uDispMsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <SimpleIni.h>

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

enum class Codificacao { Windows1252, Utf8, Utf8ComBom };

// Windows-1252 bytes 0x80 to 0x9F; the five bytes the code page leaves free map to the control
// character of the same number, as Windows does, so that they survive a round trip.
const char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DeCp1252(const QByteArray &bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        texto.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252Alto[b - 0x80]) : QChar(b));
    }
    return texto;
}

// False when a character has no Windows-1252 form.
bool ParaCp1252(const QString &texto, QByteArray *bytes)
{
    bytes->clear();
    bytes->reserve(texto.size());
    for (QChar ch : texto) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes->append(static_cast<char>(u));
            continue;
        }
        int i = 0;
        while (i < 32 && Cp1252Alto[i] != u)
            ++i;
        if (i == 32)
            return false;
        bytes->append(static_cast<char>(0x80 + i));
    }
    return true;
}

bool Ascii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool Utf8Valido(const QByteArray &bytes)
{
    int i = 0;
    const int n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        int seguem;
        char32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            seguem = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            seguem = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            seguem = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + seguem >= n)
            return false;
        for (int k = 1; k <= seguem; ++k) {
            const auto c = static_cast<unsigned char>(bytes.at(i + k));
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((seguem == 2 && cp < 0x800) || (seguem == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += seguem + 1;
    }
    return true;
}

// One open of the file: its bytes, its encoding and its entries.
struct Ini {
    QByteArray bruto;         // the file as found, without a UTF-8 signature
    Codificacao codificacao = Codificacao::Windows1252;
    QByteArray cauda;         // comments and blank lines after the last entry
    CSimpleIniA dados;
    bool existe = false;

    // Keys given twice stay twice: as Windows does, the first one is read, and other programs'
    // keys are left as they are; a key we write is written once, where it first stood.
    Ini() : dados(false, true, false) { dados.SetSpaces(false); }

    // SimpleIni drops comments that no section or key follows; they are kept apart and put back
    // at the end of the file.
    void Analisa()
    {
        int fimUtil = 0;  // end of the last line holding a section or an entry
        int pos = 0;
        while (pos < bruto.size()) {
            int fim = bruto.indexOf('\n', pos);
            fim = fim < 0 ? bruto.size() : fim + 1;
            const QByteArray linha = bruto.mid(pos, fim - pos).trimmed();
            if (!linha.isEmpty() && linha.at(0) != ';' && linha.at(0) != '#')
                fimUtil = fim;
            pos = fim;
        }
        cauda = bruto.mid(fimUtil).trimmed().isEmpty() ? QByteArray() : bruto.mid(fimUtil);
        dados.Reset();
        dados.SetUnicode(codificacao != Codificacao::Windows1252);
        const QByteArray corpo = bruto.left(fimUtil);
        dados.LoadData(corpo.constData(), static_cast<size_t>(corpo.size()));
    }

    QString Decodifica(const char *valor) const
    {
        const QByteArray bytes(valor);
        return codificacao == Codificacao::Windows1252 ? DeCp1252(bytes) : QString::fromUtf8(bytes);
    }

    // A value that Windows-1252 cannot hold turns the whole file into UTF-8 rather than lose it.
    QByteArray Codifica(const QString &valor)
    {
        if (codificacao == Codificacao::Windows1252) {
            QByteArray bytes;
            if (ParaCp1252(valor, &bytes))
                return bytes;
            ConverteParaUtf8();
        }
        return valor.toUtf8();
    }

    void ConverteParaUtf8()
    {
        // Rebuild from the entries as they stand now, with the values already set kept.
        std::string texto;
        dados.Save(texto, false);
        bruto = DeCp1252(QByteArray::fromStdString(texto) + cauda).toUtf8();
        codificacao = Codificacao::Utf8;
        Analisa();
    }

    const char *Valor(const char *secao, const char *chave) const
    {
        return dados.GetValue(secao, chave, nullptr);
    }

    void Define(const char *secao, const char *chave, const QString &valor)
    {
        const QByteArray bytes = Codifica(valor);
        // The key keeps the spelling it has in the file.
        QByteArray nome(chave);
        CSimpleIniA::TNamesDepend chaves;
        if (dados.GetAllKeys(secao, chaves))
            for (const auto &k : chaves)
                if (qstricmp(k.pItem, chave) == 0)
                    nome = QByteArray(k.pItem);
        dados.SetValue(secao, nome.constData(), bytes.constData(), nullptr, true);
    }

    QByteArray Conteudo() const
    {
        std::string texto;
        dados.Save(texto, false);
        QByteArray saida = QByteArray::fromStdString(texto) + cauda;
        // Windows line ends throughout, whatever the lines came with.
        saida.replace("\r\n", "\n");
        saida.replace('\r', "\n");
        saida.replace("\n", "\r\n");
        if (codificacao == Codificacao::Utf8ComBom)
            saida.prepend("\xEF\xBB\xBF");
        return saida;
    }
};

// Reads the file into `ini`. A missing file is an empty one; false when the file is there but
// cannot be read (then `erro` says why).
bool Abre(const QString &caminho, Ini &ini, QString *erro)
{
    QFile arquivo(caminho);
    if (!arquivo.exists())
        return true;
    if (!arquivo.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = arquivo.errorString();
        return false;
    }
    QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError) {
        if (erro)
            *erro = arquivo.errorString();
        return false;
    }
    arquivo.close();
    ini.existe = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        ini.codificacao = Codificacao::Utf8ComBom;
    } else if (!Ascii(bytes) && Utf8Valido(bytes)) {
        ini.codificacao = Codificacao::Utf8;
    } else {
        // Windows programs write their code page; a new or plain ASCII file stays Windows-1252.
        ini.codificacao = Codificacao::Windows1252;
    }
    ini.bruto = bytes;
    ini.Analisa();
    return true;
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
bool Salva(const QString &caminho, const Ini &ini)
{
    const QByteArray conteudo = ini.Conteudo();
    QSaveFile arquivo(caminho);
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

// Reads the file, sets the entries in order and writes it back. An existing file that cannot be
// read is not overwritten: what it holds beyond our keys would be lost.
void Grava(const std::vector<Entrada> &entradas)
{
    const QString caminho = ArquivoConfiguracao();
    Ini ini;
    QString erro;
    if (!Abre(caminho, ini, &erro)) {
        AvisaFalhaGravacao(caminho, erro);
        return;
    }
    for (const Entrada &e : entradas)
        ini.Define(e.secao, e.chave.constData(), e.valor);
    Salva(caminho, ini);
}

// A whole number in decimal, within 32 bits, blanks around it allowed; anything else is none.
bool Inteiro(const char *valor, qint32 *resultado)
{
    if (!valor)
        return false;
    const QByteArray texto = QByteArray(valor).trimmed();
    int i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto.at(i) == '-' || texto.at(i) == '+')) {
        negativo = texto.at(i) == '-';
        ++i;
    }
    if (i >= texto.size())
        return false;
    qint64 n = 0;
    for (; i < texto.size(); ++i) {
        const char c = texto.at(i);
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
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

qint32 LeInteiro(const Ini &ini, const char *secao, const char *chave, qint32 padrao)
{
    qint32 valor = padrao;
    return Inteiro(ini.Valor(secao, chave), &valor) ? valor : padrao;
}

bool LeLogico(const Ini &ini, const char *secao, const char *chave, bool padrao)
{
    return LeInteiro(ini, secao, chave, padrao ? 1 : 0) != 0;
}

QString LeTexto(const Ini &ini, const char *secao, const char *chave, const QString &padrao)
{
    const char *valor = ini.Valor(secao, chave);
    return valor ? ini.Decodifica(valor) : padrao;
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
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tavolin.ini"));
}

void LeConfiguracao()
{
    // The window's setters may run handlers that save the settings; a write now would put the
    // half-read state over the file.
    lendo = true;
    struct FimLeitura {
        ~FimLeitura() { lendo = false; }
    } fimLeitura;

    Ini ini;
    Abre(ArquivoConfiguracao(), ini, nullptr);  // an unreadable file reads as all defaults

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
    Ini ini;
    Abre(ArquivoConfiguracao(), ini, nullptr);
    const QByteArray s = secao.toUtf8();
    const QByteArray k = chave.toUtf8();
    return LeTexto(ini, s.constData(), k.constData(), padrao);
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
