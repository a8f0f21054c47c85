#include "dados/SenhaHash.h"

#include "plataforma/Erro.h"

#include <QByteArray>
#include <sodium.h>

namespace {

void IniciaSodium()
{
    static const int resultado = sodium_init();
    if (resultado < 0)
        throw Erro(QStringLiteral("A biblioteca de criptografia (libsodium) não pôde ser iniciada."));
}

}  // namespace

QString GeraHashSenha(const QString &senha)
{
    IniciaSodium();
    const QByteArray bytes = senha.toUtf8();
    char hash[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                   crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != 0)
        throw Erro(QStringLiteral("Memória insuficiente para proteger a senha."));
    return QString::fromLatin1(hash);
}

bool EhHashSenha(const QString &armazenada)
{
    return armazenada.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool ConfereHashSenha(const QString &senha, const QString &hash)
{
    if (!EhHashSenha(hash))
        return false;
    IniciaSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray bytes = senha.toUtf8();
    return crypto_pwhash_argon2id_str_verify(h.constData(), bytes.constData(),
                                             static_cast<unsigned long long>(bytes.size())) == 0;
}
