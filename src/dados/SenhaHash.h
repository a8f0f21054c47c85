#pragma once
// User passwords stored as Argon2id hashes (libsodium's crypto_pwhash_str).
#include <QString>

// The hash text of the password (UTF-8 bytes), at most 127 ASCII characters. Raises Erro when
// libsodium cannot run or is out of memory.
QString GeraHashSenha(const QString &senha);
// True when `armazenada` is an Argon2id hash text (as GeraHashSenha writes).
bool EhHashSenha(const QString &armazenada);
// True when the password matches the hash text.
bool ConfereHashSenha(const QString &senha, const QString &hash);
