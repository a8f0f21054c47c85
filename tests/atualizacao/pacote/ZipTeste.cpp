// ZIP archives made entry by entry for the tests.
#include "ZipTeste.h"

#include <QFile>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace ZipTeste {

// Builds a regular file entry with its content and permission bits.
Entrada arquivo(const QByteArray &nome, const QByteArray &conteudo, int modo)
{
    return {nome, Entrada::Arquivo, conteudo, modo};
}

Entrada pasta(const QByteArray &nome)
{
    // Folders always get 0755. Links get 0777 and keep their target in the content field.
    return {nome, Entrada::Pasta, {}, 0755};
}

Entrada link(const QByteArray &nome, const QByteArray &alvo)
{
    return {nome, Entrada::Link, alvo, 0777};
}

// Returns an empty string on success, otherwise libarchive's error text. The unique_ptr frees the
// writer on every return path. semCompressao selects stored entries instead of deflated ones.
QString grava(const QString &arquivo, const QList<Entrada> &entradas, bool semCompressao)
{
    std::unique_ptr<archive, int (*)(archive *)> a(archive_write_new(), archive_write_free);
    const auto erro = [&] { return QString::fromLocal8Bit(archive_error_string(a.get())); };
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
        archive_write_set_options(a.get(), semCompressao ? "zip:compression=store" : "zip:compression=deflate") != ARCHIVE_OK ||
        archive_write_open_filename(a.get(), QFile::encodeName(arquivo).constData()) != ARCHIVE_OK)
        return erro();
    for (const Entrada &en : entradas) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> e(archive_entry_new(), archive_entry_free);
        archive_entry_copy_pathname(e.get(), en.nome.constData());
        archive_entry_set_perm(e.get(), mode_t(en.modo));
        // Every entry gets the same fixed modification time.
        archive_entry_set_mtime(e.get(), 1700000000, 0);
        switch (en.tipo) {
        case Entrada::Arquivo:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            // The size is set before the header is written, so the writer knows the data length.
            archive_entry_set_size(e.get(), en.conteudo.size());
            break;
        case Entrada::Pasta:
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            break;
        case Entrada::Link:
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_copy_symlink(e.get(), en.conteudo.constData());
            break;
        }
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK)
            return erro();
        // Empty files and non-file entries write no data after the header.
        if (en.tipo == Entrada::Arquivo && !en.conteudo.isEmpty() &&
            archive_write_data(a.get(), en.conteudo.constData(), size_t(en.conteudo.size())) != en.conteudo.size())
            return erro();
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return erro();
    return {};
}

// Rewrites the file-type bits of the first central-directory entry whose name matches, keeping its
// permission bits. Returns false if the file cannot be opened, the end record is missing or too
// short, a header signature is wrong, or no entry matches.
bool mudaTipo(const QString &arquivo, const QByteArray &nome, quint32 tipo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray zip = f.readAll();
    // The end record, then the central directory it points to.
    const qsizetype fim = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (fim < 0 || fim + 22 > zip.size())
        return false;
    auto *bytes = reinterpret_cast<uchar *>(zip.data());
    const quint16 total = qFromLittleEndian<quint16>(bytes + fim + 10);
    qsizetype p = qFromLittleEndian<quint32>(bytes + fim + 16);
    // Each central header has a fixed part of 46 bytes, followed by the name, extra field and
    // comment; p advances over all four.
    for (quint16 i = 0; i < total && p + 46 <= zip.size(); ++i) {
        if (zip.mid(p, 4) != QByteArrayLiteral("PK\x01\x02"))
            return false;
        const quint16 tamNome = qFromLittleEndian<quint16>(bytes + p + 28);
        const quint16 tamExtra = qFromLittleEndian<quint16>(bytes + p + 30);
        const quint16 tamComentario = qFromLittleEndian<quint16>(bytes + p + 32);
        if (zip.mid(p + 46, tamNome) == nome) {
            bytes[p + 5] = 3;  // made on Unix: the high half of the external attributes is the mode
            const quint32 externos = qFromLittleEndian<quint32>(bytes + p + 38);
            // Example: an entry stored with mode 0644 and tipo 0120000 gets 0120644 in the high
            // half, and the low half of the attributes is kept as it was.
            const quint32 modo = (externos >> 16) & 07777;
            qToLittleEndian<quint32>(((tipo | modo) << 16) | (externos & 0xFFFF), bytes + p + 38);
            // The buffer keeps its size, so writing it back from offset 0 replaces the file
            // exactly.
            f.seek(0);
            return f.write(zip) == zip.size();
        }
        p += 46 + tamNome + tamExtra + tamComentario;
    }
    return false;
}

}  // namespace ZipTeste
