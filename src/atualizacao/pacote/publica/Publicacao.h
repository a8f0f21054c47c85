#pragma once
// The steps of tavolin-publica: the maker's key pair, and the three files of a release.
//
// Key files are text: "<prefix>.pub" holds the public key as 64 hex characters, "<prefix>.key" the
// libsodium secret key (seed then public key) as 128 hex characters, each followed by a line end.
// "TAVOLIN.ZIP.sig" holds the 64 raw bytes of the Ed25519 signature of the whole archive.
#include <QByteArray>
#include <QString>

namespace Publicacao {

// Makes "<prefixo>.pub" and "<prefixo>.key" (owner-only); never replaces an existing file.
bool CriaChaves(const QString &prefixo, QString *erro);

struct Pacote {
    QString chaveVersao;   // the first line of TAVOLIN.Ver
    QString textoVersao;   // the program's version text it was made from
    QByteArray chavePublica;  // 32 raw bytes, the public half of the key that signed
};

// From a built program file makes TAVOLIN.ZIP (the program under its own name, its permissions
// kept), TAVOLIN.Ver and TAVOLIN.ZIP.sig in `pastaSaida`, and checks the signature it made.
bool CriaPacote(const QString &programa, const QString &pastaSaida, const QString &arquivoChave, Pacote *pacote,
                QString *erro);

// The public key of a ".pub" file as 32 raw bytes; empty when the file is not one.
QByteArray LeChavePublica(const QString &arquivo);

}  // namespace Publicacao
