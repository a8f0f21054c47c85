#pragma once
// The seal stock library takes its texts in the Windows ANSI code page (Windows-1252) as one
// length byte followed by up to 255 bytes.
#include <QByteArray>
#include <QString>

// Windows-1252 bytes of the text; a character without a Windows-1252 form becomes '?'.
QByteArray ParaWindows1252(const QString &texto);
QString DeWindows1252(const QByteArray &bytes);

// Fills buffer (256 bytes) with the length-prefixed form of the text, cut at 255 bytes.
void ParaTextoCurto(const QString &texto, unsigned char *buffer);
// Reads a length-prefixed text.
QString DeTextoCurto(const unsigned char *buffer);
