#include "dados/SenhaHash.h"

#include "plataforma/Erro.h"

#include <QByteArray>
#include <QLibrary>
#include <sodium.h>

namespace {

// libsodium is loaded at the first password hashed or checked, not with the program: only the
// login and the user registry need it, and the login window is up before either runs.
struct Sodium {
    decltype(&crypto_pwhash_argon2id_str) gera = nullptr;
    decltype(&crypto_pwhash_argon2id_str_verify) confere = nullptr;
};

const Sodium &IniciaSodium()
{
    static const Sodium sodium = [] {
#ifdef Q_OS_WIN
        QLibrary biblioteca(QStringLiteral("libsodium"));
#else
        QLibrary biblioteca(QStringLiteral("libsodium.so.23"));
#endif
        // Kept loaded for the rest of the run (a QLibrary unloads only when asked).
        Sodium r;
        const auto inicia = reinterpret_cast<decltype(&sodium_init)>(biblioteca.resolve("sodium_init"));
        if (inicia && inicia() >= 0) {
            r.gera = reinterpret_cast<decltype(r.gera)>(biblioteca.resolve("crypto_pwhash_argon2id_str"));
            r.confere = reinterpret_cast<decltype(r.confere)>(biblioteca.resolve("crypto_pwhash_argon2id_str_verify"));
        }
        return r;
    }();
    if (!sodium.gera || !sodium.confere)
        throw Erro(QStringLiteral("A biblioteca de criptografia (libsodium) não pôde ser iniciada."));
    return sodium;
}

}  // namespace

QString GeraHashSenha(const QString &senha)
{
    const Sodium &sodium = IniciaSodium();
    const QByteArray bytes = senha.toUtf8();
    char hash[crypto_pwhash_argon2id_STRBYTES];
    if (sodium.gera(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                    crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != 0)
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
    const Sodium &sodium = IniciaSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray bytes = senha.toUtf8();
    return sodium.confere(h.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}
