/*
 * Converts text between Qt strings and Windows-1252 bytes, and packs it into the 256-byte
 * length-prefixed form the seal library takes. Code points below 0x80 and from 0xA0 to 0xFF map
 * one to one onto the byte of the same value. Only bytes 0x80 to 0x9F go through kFaixa80, which
 * is searched slot by slot when encoding and indexed directly when decoding. ParaTextoCurto and
 * DeTextoCurto wrap the two conversions with the length byte.
 */
#include "estoque/TextoAnsi.h"

#include <cstring>

namespace {
// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes that have no character.
constexpr char16_t kFaixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QByteArray ParaWindows1252(const QString &texto)
{
    QByteArray saida;
    saida.reserve(texto.size());
    // Each QChar is one UTF-16 unit, so a character outside the Basic Multilingual Plane yields
    // two '?' bytes.
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            saida.append(char(u));
            continue;
        }
        // This is kept when no slot of kFaixa80 holds the code point.
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (kFaixa80[i] != 0 && kFaixa80[i] == u) {
                b = char(0x80 + i);
                break;
            }
        }
        saida.append(b);
    }
    return saida;
}

QString DeWindows1252(const QByteArray &bytes)
{
    QString saida;
    saida.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // A byte whose slot is empty decodes to the control character of the same value, so no
        // byte is dropped.
        if (b >= 0x80 && b < 0xA0)
            saida.append(kFaixa80[b - 0x80] ? QChar(kFaixa80[b - 0x80]) : QChar(b));
        else
            saida.append(QChar(b));
    }
    return saida;
}

void ParaTextoCurto(const QString &texto, unsigned char *buffer)
{
    // The cut counts bytes after conversion, not characters. A 300-character text keeps its first
    // 255 bytes and buffer[0] becomes 255. The caller must supply 256 bytes.
    const QByteArray bytes = ParaWindows1252(texto).left(255);
    buffer[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(buffer + 1, bytes.constData(), size_t(bytes.size()));
}

QString DeTextoCurto(const unsigned char *buffer)
{
    // Reads buffer[0] bytes starting just after the length byte; a zero length gives an empty
    // string.
    return DeWindows1252(QByteArray(reinterpret_cast<const char *>(buffer + 1), buffer[0]));
}
