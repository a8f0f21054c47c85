#pragma once
// Program files with a hand-made version record, for the tests of the version reading.
//
// The record is the ELF section ".versioninfo": "VERSIONINFO" NUL, then tables (name NUL, then
// key NUL value NUL pairs ended by an empty key), the list ended by an empty name.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ElfVersao {

struct Tabela {
    QByteArray nome;                              // e.g. "040904E4"
    QList<QPair<QByteArray, QByteArray>> valores;  // key, value
};

// The bytes of a record holding the tables.
QByteArray registro(const QList<Tabela> &tabelas);

// Copies the program file `base` (which must have no ".versioninfo" section) to `destino` with the
// section added holding `conteudo`, through objcopy. Returns the error text, empty on success.
QString criaComSecao(const QString &objcopy, const QString &base, const QByteArray &conteudo,
                     const QString &destino);

}  // namespace ElfVersao
