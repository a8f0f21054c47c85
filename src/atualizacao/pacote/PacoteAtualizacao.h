#pragma once
// The security of a downloaded update: the maker's signature over the archive and the unpacking
// that never writes outside its folder.
#include <QByteArray>
#include <QString>

namespace PacoteAtualizacao {

// The maker's public key fixed at build time (CMake cache variable TAVOLIN_CHAVE_ATUALIZACAO,
// 64 hex chars), as its 32 raw bytes; empty when the build has none (then every archive is refused).
QByteArray ChavePublica();

// True when `arquivoAssinatura` holds a valid Ed25519 detached signature (64 raw bytes) of the
// whole `arquivo`. The key is taken as 32 raw bytes or as its 64 hex characters (the text of a
// ".pub" file, blanks around it ignored); any other key refuses every archive.
bool AssinaturaValida(const QString &arquivo, const QString &arquivoAssinatura,
                      const QByteArray &chavePublica = ChavePublica());

enum class Resultado { Ok, ArquivoIlegivel, EntradaInsegura, FalhaEscrita };

// Unpacks the ZIP into `pastaDestino`, all or nothing: an entry with an absolute path, "..", or a
// link leaving the folder refuses the whole archive and leaves nothing of it in the folder.
// Only regular files and folders are accepted (links of any kind and device files are refused).
// Existing files of the same names are replaced; other files in the folder are left alone; the
// folder is created when missing. `detalhe` receives a short English reason when it fails.
Resultado Desempacota(const QString &arquivoZip, const QString &pastaDestino, QString *detalhe = nullptr);

}  // namespace PacoteAtualizacao
