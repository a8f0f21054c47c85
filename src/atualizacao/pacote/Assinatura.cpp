// The maker's signature over an update archive: Ed25519 (libsodium) over the archive's bytes.
#include "PacoteAtualizacao.h"

#include <QFile>

#include <cctype>

#include <sodium.h>

#ifndef TAVOLIN_CHAVE_ATUALIZACAO
#define TAVOLIN_CHAVE_ATUALIZACAO ""
#endif

namespace PacoteAtualizacao {

namespace {

bool iniciaSodium()
{
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

// 32 raw bytes as they are, or 64 hex characters decoded; anything else gives an empty key.
QByteArray chaveBruta(const QByteArray &chave)
{
    if (chave.size() == int(crypto_sign_PUBLICKEYBYTES))
        return chave;
    const QByteArray texto = chave.trimmed();
    if (texto.size() != 2 * int(crypto_sign_PUBLICKEYBYTES))
        return {};
    for (const char c : texto)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return QByteArray::fromHex(texto);
}

// The whole file, or nothing when it cannot be read. `limite` bounds what is read: a file longer
// than that counts as unreadable.
bool leArquivo(const QString &caminho, qint64 limite, QByteArray *conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > limite)
        return false;
    *conteudo = f.read(limite + 1);
    return f.error() == QFileDevice::NoError && conteudo->size() <= limite;
}

// An update archive is a program of tens of megabytes; this bounds the memory a hostile file
// could take while its signature is checked.
constexpr qint64 kMaiorArquivo = qint64(1) << 30;

}  // namespace

QByteArray ChavePublica()
{
    return chaveBruta(QByteArrayLiteral(TAVOLIN_CHAVE_ATUALIZACAO));
}

bool AssinaturaValida(const QString &arquivo, const QString &arquivoAssinatura, const QByteArray &chavePublica)
{
    if (!iniciaSodium())
        return false;
    const QByteArray chave = chaveBruta(chavePublica);
    if (chave.size() != int(crypto_sign_PUBLICKEYBYTES))
        return false;
    QByteArray assinatura;
    if (!leArquivo(arquivoAssinatura, crypto_sign_BYTES, &assinatura) || assinatura.size() != int(crypto_sign_BYTES))
        return false;
    QByteArray conteudo;
    if (!leArquivo(arquivo, kMaiorArquivo, &conteudo))
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(assinatura.constData()),
                                       reinterpret_cast<const unsigned char *>(conteudo.constData()),
                                       static_cast<unsigned long long>(conteudo.size()),
                                       reinterpret_cast<const unsigned char *>(chave.constData())) == 0;
}

}  // namespace PacoteAtualizacao
