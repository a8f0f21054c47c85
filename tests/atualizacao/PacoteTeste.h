#pragma once
// Update archives for the tests: ZIP files with chosen entries (also unsafe ones) and their
// Ed25519 signatures made with the test key (tests/atualizacao/chaves/teste.key).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace PacoteTeste {

struct Entrada {
    QByteArray nome;  // as stored in the archive, e.g. "tavolin" or "../fora"
    QByteArray conteudo;
    bool link = false;  // a symbolic link whose target is `conteudo`
};

// Writes a ZIP with the entries; the error text, empty on success.
QString CriaZip(const QString &caminho, const QList<Entrada> &entradas);

// The detached signature (64 bytes) of the file's bytes with the secret key of `arquivoChave`
// (128 hex characters); empty on error.
QByteArray Assina(const QString &arquivo, const QString &arquivoChave);

}  // namespace PacoteTeste
