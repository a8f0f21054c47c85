/*
 * Builds ZIP archives entry by entry with libarchive, and makes detached Ed25519 signatures of a
 * file's bytes with libsodium, so the update tests can publish good, broken and unsafe packages.
 * CriaZip reports a failure as libarchive's error text. Assina gives an empty array on any
 * failure, which callers catch by checking for 64 bytes.
 */
#include "PacoteTeste.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

namespace PacoteTeste {

QString CriaZip(const QString &caminho, const QList<Entrada> &entradas)
{
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    // The error text belongs to the writer, so it is copied before the writer is freed.
    if (archive_write_open_filename(a, QFile::encodeName(caminho).constData()) != ARCHIVE_OK) {
        const QString erro = QString::fromUtf8(archive_error_string(a));
        archive_write_free(a);
        return erro;
    }
    QString erro;
    // Writing stops at the first entry whose header or data fails, and that entry's error is
    // returned; later entries are not written.
    for (const Entrada &e : entradas) {
        archive_entry *en = archive_entry_new();
        archive_entry_set_pathname(en, e.nome.constData());
        if (e.link) {
            archive_entry_set_filetype(en, AE_IFLNK);
            archive_entry_set_symlink(en, e.conteudo.constData());
            archive_entry_set_perm(en, 0777);
            // A link carries its target in the header, so no data follows it and its size is zero.
            archive_entry_set_size(en, 0);
        } else {
            archive_entry_set_filetype(en, AE_IFREG);
            archive_entry_set_perm(en, 0755);
            archive_entry_set_size(en, e.conteudo.size());
        }
        if (archive_write_header(a, en) != ARCHIVE_OK)
            erro = QString::fromUtf8(archive_error_string(a));
        else if (!e.link && archive_write_data(a, e.conteudo.constData(), static_cast<size_t>(e.conteudo.size())) != e.conteudo.size())
            erro = QString::fromUtf8(archive_error_string(a));
        archive_entry_free(en);
        if (!erro.isEmpty())
            break;
    }
    // The archive is closed and freed even after a failed entry, so the file handle is always
    // released.
    archive_write_close(a);
    archive_write_free(a);
    return erro;
}

QByteArray Assina(const QString &arquivo, const QString &arquivoChave)
{
    if (sodium_init() < 0)
        return {};
    QFile k(arquivoChave);
    QFile f(arquivo);
    if (!k.open(QIODevice::ReadOnly) || !f.open(QIODevice::ReadOnly))
        return {};
    // The key file holds hex text; trimming drops a trailing newline before decoding, and any
    // other length than the secret key size gives an empty result.
    const QByteArray chave = QByteArray::fromHex(k.readAll().trimmed());
    if (chave.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    const QByteArray dados = f.readAll();
    QByteArray assinatura(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(assinatura.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(dados.constData()), static_cast<unsigned long long>(dados.size()),
                         reinterpret_cast<const unsigned char *>(chave.constData()));
    return assinatura;
}

}  // namespace PacoteTeste
