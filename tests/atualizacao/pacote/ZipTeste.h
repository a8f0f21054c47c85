#pragma once
// ZIP archives made entry by entry for the tests of the unpacking, hostile ones included.
#include <QByteArray>
#include <QList>
#include <QString>

namespace ZipTeste {

struct Entrada {
    enum Tipo { Arquivo, Pasta, Link };
    QByteArray nome;      // written as given: "../x", "/abs", "..\\x"
    Tipo tipo = Arquivo;
    QByteArray conteudo;  // a file's bytes; a link's target
    int modo = 0644;
};

Entrada arquivo(const QByteArray &nome, const QByteArray &conteudo, int modo = 0644);
Entrada pasta(const QByteArray &nome);
Entrada link(const QByteArray &nome, const QByteArray &alvo);

// Writes the archive; files are stored uncompressed when `semCompressao`. Returns an error text,
// empty on success.
QString grava(const QString &arquivo, const QList<Entrada> &entradas, bool semCompressao = false);

// Sets the file type bits (e.g. 0020000, a character device) of the entry `nome` in the archive's
// central directory, which is what the reader trusts. False when the entry is not found.
bool mudaTipo(const QString &arquivo, const QByteArray &nome, quint32 tipo);

}  // namespace ZipTeste
