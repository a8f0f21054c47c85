// An INI file kept line by line, in the encoding it was found in.
#include "config/ArquivoIni.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes the code page leaves free map to the control
// character of the same number, as Windows does, so that every byte survives a round trip.
const char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// UTF-8 as it stands: a byte order mark at the start of the text is a character of it (the file's
// own mark is taken off before), so that writing the file back gives the same bytes.
QString DeUtf8(const QByteArray &bytes)
{
    QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decodificador(bytes);
}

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

// The position of the first byte that is not part of valid UTF-8, or -1.
qsizetype ErroUtf8(const QByteArray &bytes)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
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
            return i;
        }
        if (i + seguem >= n)
            return i;
        for (int k = 1; k <= seguem; ++k) {
            const auto c = static_cast<unsigned char>(bytes.at(i + k));
            if ((c & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((seguem == 2 && cp < 0x800) || (seguem == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += seguem + 1;
    }
    return -1;
}

// UTF-16 without a byte-order mark: text of Latin letters has one byte of each pair zero, always
// on the same side. Judged on the first kilobyte.
std::optional<ArquivoIni::Codificacao> PareceUtf16(const QByteArray &bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return std::nullopt;
    const qsizetype pares = std::min<qsizetype>(bytes.size(), 1024) / 2;
    qsizetype zeroPar = 0, zeroImpar = 0;
    for (qsizetype i = 0; i < pares; ++i) {
        zeroPar += bytes.at(2 * i) == '\0';
        zeroImpar += bytes.at(2 * i + 1) == '\0';
    }
    if (zeroImpar * 4 >= pares * 3 && zeroPar * 4 < pares)
        return ArquivoIni::Codificacao::Utf16LE;
    if (zeroPar * 4 >= pares * 3 && zeroImpar * 4 < pares)
        return ArquivoIni::Codificacao::Utf16BE;
    return std::nullopt;
}

// Decodes UTF-16; `erro` gets the index (in the text) of the first unit that is not valid
// (a lone surrogate, a last odd byte), or -1.
QString DeUtf16(const QByteArray &bytes, bool bigEndian, qsizetype *erro)
{
    *erro = -1;
    QString texto;
    const qsizetype n = bytes.size() / 2;
    texto.reserve(n);
    auto unidade = [&](qsizetype i) {
        const auto a = static_cast<unsigned char>(bytes.at(2 * i));
        const auto b = static_cast<unsigned char>(bytes.at(2 * i + 1));
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = unidade(i);
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(unidade(i + 1))) {
            texto.append(QChar(u));
            texto.append(QChar(unidade(++i)));
            continue;
        }
        if (QChar::isSurrogate(u)) {
            if (*erro < 0)
                *erro = texto.size();
            texto.append(QChar(QChar::ReplacementCharacter));
            continue;
        }
        texto.append(QChar(u));
    }
    if (bytes.size() % 2 != 0 && *erro < 0)
        *erro = texto.size();
    return texto;
}

QByteArray ParaUtf16(const QString &texto, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(texto.size() * 2);
    for (QChar ch : texto) {
        const char16_t u = ch.unicode();
        const char alto = static_cast<char>(u >> 8);
        const char baixo = static_cast<char>(u & 0xFF);
        bytes.append(bigEndian ? alto : baixo);
        bytes.append(bigEndian ? baixo : alto);
    }
    return bytes;
}

qsizetype NumeroDaLinha(const QString &texto, qsizetype posicao)
{
    const QStringView antes = QStringView(texto).left(posicao);
    // CRLF counts once: count LF, then CR not followed by LF.
    qsizetype n = antes.count(u'\n');
    for (qsizetype i = 0; i < antes.size(); ++i)
        if (antes[i] == u'\r' && (i + 1 >= texto.size() || texto[i + 1] != u'\n'))
            ++n;
    return n + 1;
}

// Blanks around, then one pair of enclosing quotes, as the Windows profile functions give it.
QString SemAspas(QStringView v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

}  // namespace

ArquivoIni ArquivoIni::Le(const QString &caminho)
{
    ArquivoIni ini;
    const QFileInfo info(caminho);
    if (!info.exists() && !info.isSymLink())
        return ini;
    // A pipe or a device named like the file would hold the reader (and the program's start-up)
    // for ever; it is not a settings file.
    if (!info.isFile()) {
        ini.m_existe = true;
        ini.m_erro = QStringLiteral("Não é um arquivo comum.");
        return ini;
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        ini.m_existe = arquivo.exists();
        if (ini.m_existe)
            ini.m_erro = arquivo.errorString();
        return ini;
    }
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError) {
        ini.m_existe = true;
        ini.m_erro = arquivo.errorString();
        return ini;
    }
    ini = DeBytes(bytes);
    ini.m_existe = true;
    return ini;
}

ArquivoIni ArquivoIni::DeBytes(const QByteArray &bytes)
{
    ArquivoIni ini;
    ini.m_original = bytes;
    QString texto;
    qsizetype erro = -1;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        ini.m_assinatura = true;
        const bool be = bytes.startsWith("\xFE\xFF");
        ini.m_codificacao = be ? Codificacao::Utf16BE : Codificacao::Utf16LE;
        texto = DeUtf16(bytes.mid(2), be, &erro);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.m_assinatura = true;
        ini.m_codificacao = Codificacao::Utf8;
        const QByteArray corpo = bytes.mid(3);
        const qsizetype byteRuim = ErroUtf8(corpo);
        texto = DeUtf8(corpo);
        if (byteRuim >= 0)
            erro = DeUtf8(corpo.left(byteRuim)).size();
    } else if (const auto utf16 = PareceUtf16(bytes)) {
        ini.m_codificacao = *utf16;
        texto = DeUtf16(bytes, *utf16 == Codificacao::Utf16BE, &erro);
    } else if (!Ascii(bytes) && ErroUtf8(bytes) < 0) {
        ini.m_codificacao = Codificacao::Utf8;
        texto = DeUtf8(bytes);
    } else {
        // Windows programs write their code page; a new or plain ASCII file stays Windows-1252.
        ini.m_codificacao = Codificacao::Windows1252;
        texto = DeCp1252(bytes);
    }
    if (erro >= 0) {
        ini.m_problema = QStringLiteral("O arquivo não está codificado corretamente (linha %1).")
                             .arg(NumeroDaLinha(texto, erro));
    } else if (const qsizetype nulo = texto.indexOf(QChar(0)); nulo >= 0) {
        ini.m_problema = QStringLiteral("O arquivo contém um caractere nulo na linha %1.")
                             .arg(NumeroDaLinha(texto, nulo));
    }
    ini.Analisa(texto);
    return ini;
}

void ArquivoIni::Analisa(const QString &texto)
{
    qsizetype pos = 0;
    while (pos < texto.size()) {
        qsizetype fim = pos;
        while (fim < texto.size() && texto[fim] != u'\n' && texto[fim] != u'\r')
            ++fim;
        Linha linha{texto.mid(pos, fim - pos), QString()};
        if (fim < texto.size()) {
            const bool crlf = texto[fim] == u'\r' && fim + 1 < texto.size() && texto[fim + 1] == u'\n';
            linha.fim = texto.mid(fim, crlf ? 2 : 1);
        }
        pos = fim + linha.fim.size();
        m_linhas.append(linha);
    }
    for (qsizetype i = 0; i < m_linhas.size() && m_problema.isEmpty(); ++i) {
        bool fechada = true;
        if (NomeSecao(m_linhas[i].texto, &fechada) && !fechada)
            m_problema = QStringLiteral("A seção da linha %1 não tem o \"]\" que a fecha.").arg(i + 1);
    }
}

std::optional<QString> ArquivoIni::NomeSecao(const QString &linha, bool *fechada)
{
    const QStringView l = QStringView(linha).trimmed();
    if (l.isEmpty() || l.front() != u'[')
        return std::nullopt;
    const qsizetype fim = l.lastIndexOf(u']');
    *fechada = fim > 0;
    // Without its "]" the line is read as the section it plainly means.
    return (fim > 0 ? l.mid(1, fim - 1) : l.mid(1)).trimmed().toString();
}

std::optional<ArquivoIni::Chave> ArquivoIni::Entrada(const QString &linha, qsizetype indice)
{
    const QStringView l = QStringView(linha).trimmed();
    if (l.isEmpty() || l.front() == u';' || l.front() == u'[')
        return std::nullopt;
    const qsizetype igual = l.indexOf(u'=');
    if (igual < 0)
        return std::nullopt;  // kept as it is, read as nothing
    return Chave{indice, l.left(igual).trimmed().toString(), SemAspas(l.mid(igual + 1))};
}

bool ArquivoIni::Secao(const QString &secao, qsizetype *cabecalho, qsizetype *fim) const
{
    auto ehCabecalho = [](const QString &linha) {
        const QStringView l = QStringView(linha).trimmed();
        return !l.isEmpty() && l.front() == u'[';
    };
    for (qsizetype i = 0; i < m_linhas.size(); ++i) {
        if (!ehCabecalho(m_linhas[i].texto))
            continue;
        bool fechada = true;
        const auto nome = NomeSecao(m_linhas[i].texto, &fechada);
        if (!nome || nome->compare(secao, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype j = i + 1;
        while (j < m_linhas.size() && !ehCabecalho(m_linhas[j].texto))
            ++j;
        *cabecalho = i;
        *fim = j;
        return true;
    }
    return false;
}

std::optional<QString> ArquivoIni::Valor(const QString &secao, const QString &chave) const
{
    qsizetype inicio = 0, fim = 0;
    if (!Secao(secao, &inicio, &fim))
        return std::nullopt;
    for (qsizetype i = inicio + 1; i < fim; ++i) {
        // Compared in place: this runs for every key of every read.
        const QStringView l = QStringView(m_linhas[i].texto).trimmed();
        if (l.isEmpty() || l.front() == u';' || l.front() == u'[')
            continue;
        const qsizetype igual = l.indexOf(u'=');
        if (igual >= 0 && l.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
            return SemAspas(l.mid(igual + 1));
    }
    return std::nullopt;
}

void ArquivoIni::Define(const QString &secao, const QString &chave, const QString &valorDado)
{
    // A value is one line: a line break in it would make keys of its own.
    QString valor = valorDado;
    for (QChar &c : valor)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    const QString novaLinhaFim = QStringLiteral("\r\n");
    // The line before an insertion must end, whatever it came with.
    auto terminaAnterior = [&](qsizetype antes) {
        if (antes >= 0 && m_linhas[antes].fim.isEmpty())
            m_linhas[antes].fim = novaLinhaFim;
    };

    qsizetype inicio = 0, fim = 0;
    if (!Secao(secao, &inicio, &fim)) {
        if (!m_linhas.isEmpty() && !m_linhas.last().texto.trimmed().isEmpty()) {
            terminaAnterior(m_linhas.size() - 1);
            m_linhas.append({QString(), novaLinhaFim});
        }
        terminaAnterior(m_linhas.size() - 1);
        m_linhas.append({QLatin1Char('[') + secao + QLatin1Char(']'), novaLinhaFim});
        m_linhas.append({chave + QLatin1Char('=') + valor, novaLinhaFim});
        return;
    }

    qsizetype primeira = -1;
    qsizetype ultimaUtil = -1;  // last line of the section holding an entry or other text
    for (qsizetype i = inicio + 1; i < fim; ++i) {
        const QStringView l = QStringView(m_linhas[i].texto).trimmed();
        if (!l.isEmpty() && l.front() != u';')
            ultimaUtil = i;
        const auto e = Entrada(m_linhas[i].texto, i);
        if (!e || e->nome.compare(chave, Qt::CaseInsensitive) != 0)
            continue;
        if (primeira < 0) {
            primeira = i;
            // The key keeps its own spelling; a line that already says this is left as it is.
            if (e->valor != valor)
                m_linhas[i].texto = e->nome + QLatin1Char('=') + valor;
        } else {
            // Written once, where it first stood.
            m_linhas.removeAt(i);
            --i;
            --fim;
            if (ultimaUtil > i)
                ultimaUtil = i;
        }
    }
    if (primeira >= 0)
        return;
    qsizetype depois = ultimaUtil;
    if (depois < 0) {
        // No entries yet: after the header and the comments right under it.
        depois = inicio;
        while (depois + 1 < fim && QStringView(m_linhas[depois + 1].texto).trimmed().startsWith(u';'))
            ++depois;
    }
    terminaAnterior(depois);
    m_linhas.insert(depois + 1, {chave + QLatin1Char('=') + valor, novaLinhaFim});
}

QByteArray ArquivoIni::Conteudo() const
{
    QString texto;
    for (const Linha &l : m_linhas)
        texto += l.texto + l.fim;
    switch (m_codificacao) {
    case Codificacao::Windows1252: {
        QByteArray bytes;
        if (ParaCp1252(texto, &bytes))
            return bytes;
        // A value that Windows-1252 cannot hold turns the whole file into UTF-8 rather than lose it.
        return texto.toUtf8();
    }
    case Codificacao::Utf8:
        return (m_assinatura ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + texto.toUtf8();
    case Codificacao::Utf16LE:
        return (m_assinatura ? QByteArray("\xFF\xFE") : QByteArray()) + ParaUtf16(texto, false);
    case Codificacao::Utf16BE:
        return (m_assinatura ? QByteArray("\xFE\xFF") : QByteArray()) + ParaUtf16(texto, true);
    }
    return {};
}
