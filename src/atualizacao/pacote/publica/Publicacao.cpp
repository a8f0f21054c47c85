// The steps of tavolin-publica.
#include "Publicacao.h"

#include "PacoteAtualizacao.h"
#include "atualizacao/VersaoChave.h"
#include "ui/Utilitarios.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <cctype>
#include <memory>

namespace Publicacao {

namespace {

// The three files of a release folder: the archive, its detached signature and the version text.
// CriaPacote writes them in that order.
const QString kArquivoZip = QStringLiteral("TAVOLIN.ZIP");
const QString kArquivoVer = QStringLiteral("TAVOLIN.Ver");
const QString kArquivoAssinatura = QStringLiteral("TAVOLIN.ZIP.sig");

// Hex text of exactly `bytes` bytes, blanks around it ignored; empty otherwise.
QByteArray leHex(const QString &arquivo, int bytes, QString *erro)
{
    // Used both for keys given on the command line and for the `.pub` and `.key` files made by
    // CriaChaves, which hold hex text and a newline.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("não foi possível abrir %1: %2").arg(arquivo, f.errorString());
        return {};
    }
    // Only the first 4096 bytes are read. That is far more than the 128 hex characters of a secret
    // key, and anything longer fails the length test below.
    const QByteArray texto = f.read(4096).trimmed();
    // The length must be exactly twice `bytes`: 64 characters for a 32-byte public key, 128 for a
    // 64-byte secret key. Every character must be a hex digit, so fromHex always yields exactly
    // `bytes` bytes.
    bool hex = texto.size() == 2 * bytes;
    for (const char c : texto)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex) {
        *erro = QStringLiteral("%1 não contém uma chave de %2 caracteres hexadecimais").arg(arquivo).arg(2 * bytes);
        return {};
    }
    return QByteArray::fromHex(texto);
}

bool gravaNovo(const QString &arquivo, const QByteArray &conteudo, QFileDevice::Permissions permissoes, QString *erro)
{
    QFile f(arquivo);
    // NewOnly: an existing key is never overwritten; the permissions apply from the creation on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissoes)) {
        *erro = QStringLiteral("não foi possível criar %1: %2").arg(arquivo, f.errorString());
        return false;
    }
    // A failed or short write leaves no partial file behind. A later run with NewOnly can then
    // create it again.
    if (f.write(conteudo) != conteudo.size() || !f.flush()) {
        *erro = QStringLiteral("não foi possível gravar %1: %2").arg(arquivo, f.errorString());
        f.close();
        f.remove();
        return false;
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces `arquivo` only on commit. A reader of the
// release folder sees the old content or the new, never half of it.
bool gravaSubstituindo(const QString &arquivo, const QByteArray &conteudo, QString *erro)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit()) {
        *erro = QStringLiteral("não foi possível gravar %1: %2").arg(arquivo, f.errorString());
        return false;
    }
    return true;
}

struct FechaEscritor {
    void operator()(archive *a) const { archive_write_free(a); }
};

// libarchive's write callback. `dados` is the QSaveFile given to archive_write_open. A failed
// QIODevice write returns -1, which libarchive takes as an error.
la_ssize_t escreveBloco(archive *, void *dados, const void *bloco, size_t tamanho)
{
    return static_cast<la_ssize_t>(static_cast<QSaveFile *>(dados)->write(static_cast<const char *>(bloco), qint64(tamanho)));
}

// Qt permission flags to Unix mode bits. For example, owner read, write and execute plus group and
// other read and execute give 0755. Only the nine permission bits can come out, never set-id or
// sticky bits.
mode_t modoUnix(QFileDevice::Permissions p)
{
    mode_t modo = 0;
    const std::pair<QFileDevice::Permission, mode_t> mapa[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 0040}, {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
        {QFileDevice::ReadOther, 0004}, {QFileDevice::WriteOther, 0002}, {QFileDevice::ExeOther, 0001}};
    for (const auto &[permissao, bit] : mapa)
        if (p.testFlag(permissao))
            modo |= bit;
    return modo;
}

// TAVOLIN.ZIP with one entry: the program under its own name, with its permissions and time.
bool gravaZip(const QString &programa, const QString &destino, QString *erro)
{
    QFile fonte(programa);
    if (!fonte.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("não foi possível abrir %1: %2").arg(programa, fonte.errorString());
        return false;
    }
    // The whole program is held in memory, so its size is known before the entry header declares
    // it.
    const QByteArray conteudo = fonte.readAll();
    const QFileInfo info(programa);

    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) {
        *erro = QStringLiteral("não foi possível criar %1: %2").arg(destino, saida.errorString());
        return false;
    }
    std::unique_ptr<archive, FechaEscritor> a(archive_write_new());
    std::unique_ptr<archive_entry, void (*)(archive_entry *)> e(archive_entry_new(), archive_entry_free);
    const QByteArray nome = info.fileName().toUtf8();
    archive_entry_set_pathname_utf8(e.get(), nome.constData());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), modoUnix(info.permissions()));
    archive_entry_set_size(e.get(), conteudo.size());
    archive_entry_set_mtime(e.get(), info.lastModified().toSecsSinceEpoch(), 0);
    // The chain stops at the first failing step. The data write counts only when all bytes are
    // accepted. On failure `saida` is never committed, so QSaveFile discards its temporary file
    // and any earlier TAVOLIN.ZIP stays as it was.
    const bool ok = archive_write_set_format_zip(a.get()) == ARCHIVE_OK &&
                    archive_write_set_options(a.get(), "zip:compression=deflate") == ARCHIVE_OK &&
                    archive_write_open(a.get(), &saida, nullptr, escreveBloco, nullptr) == ARCHIVE_OK &&
                    archive_write_header(a.get(), e.get()) == ARCHIVE_OK &&
                    archive_write_data(a.get(), conteudo.constData(), size_t(conteudo.size())) == conteudo.size() &&
                    archive_write_close(a.get()) == ARCHIVE_OK;
    if (!ok) {
        const char *texto = archive_error_string(a.get());
        *erro = QStringLiteral("não foi possível gravar %1: %2")
                    .arg(destino, texto ? QString::fromLocal8Bit(texto) : saida.errorString());
        return false;
    }
    if (!saida.commit()) {
        *erro = QStringLiteral("não foi possível gravar %1: %2").arg(destino, saida.errorString());
        return false;
    }
    return true;
}

}  // namespace

// The reason for a failure is dropped. The caller sees only an empty result, for a missing file as
// for bad text.
QByteArray LeChavePublica(const QString &arquivo)
{
    QString erro;
    return leHex(arquivo, crypto_sign_PUBLICKEYBYTES, &erro);
}

bool CriaChaves(const QString &prefixo, QString *erro)
{
    if (sodium_init() < 0) {
        *erro = QStringLiteral("libsodium não pôde ser iniciada");
        return false;
    }
    unsigned char publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char secreta[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publica, secreta);
    // The secret key is 64 bytes, so 128 hex characters and a newline. The raw bytes are zeroed as
    // soon as the text exists, and the text after it is written.
    QByteArray textoSecreta = QByteArray(reinterpret_cast<const char *>(secreta), sizeof secreta).toHex() + '\n';
    sodium_memzero(secreta, sizeof secreta);
    const QByteArray textoPublica = QByteArray(reinterpret_cast<const char *>(publica), sizeof publica).toHex() + '\n';

    const QString arquivoPublica = prefixo + QStringLiteral(".pub");
    const QString arquivoSecreta = prefixo + QStringLiteral(".key");
    // Checked before anything is written, so an existing pair is never half replaced. NewOnly in
    // gravaNovo also refuses a file that appears after this check.
    if (QFileInfo::exists(arquivoPublica) || QFileInfo::exists(arquivoSecreta)) {
        *erro = QStringLiteral("%1 ou %2 já existe: uma chave existente nunca é substituída").arg(arquivoPublica, arquivoSecreta);
        return false;
    }
    // The secret key goes first, readable only by its owner. If the public file then fails, the
    // secret one is removed, so a pair is never left with one half.
    const bool ok = gravaNovo(arquivoSecreta, textoSecreta, QFileDevice::ReadOwner | QFileDevice::WriteOwner, erro);
    sodium_memzero(textoSecreta.data(), size_t(textoSecreta.size()));
    if (!ok)
        return false;
    if (!gravaNovo(arquivoPublica, textoPublica,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, erro)) {
        QFile::remove(arquivoSecreta);
        return false;
    }
    return true;
}

bool CriaPacote(const QString &programa, const QString &pastaSaida, const QString &arquivoChave, Pacote *pacote,
                QString *erro)
{
    if (sodium_init() < 0) {
        *erro = QStringLiteral("libsodium não pôde ser iniciada");
        return false;
    }
    // leHex reports its own error, so an empty result needs no further message.
    QByteArray secreta = leHex(arquivoChave, crypto_sign_SECRETKEYBYTES, erro);
    if (secreta.isEmpty())
        return false;
    // A damaged key file would sign with a key nobody can check against: its two halves must agree.
    unsigned char semente[crypto_sign_SEEDBYTES];
    unsigned char publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char refeita[crypto_sign_SECRETKEYBYTES];
    auto *bytesSecreta = reinterpret_cast<unsigned char *>(secreta.data());
    // libsodium's Ed25519 secret key is the seed followed by the public key. Remaking the pair
    // from the seed and comparing all 64 bytes tests both halves. `publica` from this step becomes
    // the package's public key.
    crypto_sign_ed25519_sk_to_seed(semente, bytesSecreta);
    crypto_sign_seed_keypair(publica, refeita, semente);
    const bool coerente = sodium_memcmp(refeita, bytesSecreta, sizeof refeita) == 0;
    sodium_memzero(semente, sizeof semente);
    sodium_memzero(refeita, sizeof refeita);
    // Every return after the key is read must zero it first. That is why `limpa` runs before each
    // early exit.
    const auto limpa = [&] { sodium_memzero(secreta.data(), size_t(secreta.size())); };
    if (!coerente) {
        limpa();
        *erro = QStringLiteral("%1 não é uma chave secreta válida").arg(arquivoChave);
        return false;
    }

    const QFileInfo info(programa);
    if (!info.isFile()) {
        limpa();
        *erro = QStringLiteral("%1 não é um arquivo").arg(programa);
        return false;
    }
    // An empty version text refuses the program. ChaveVersao is then derived from the text that
    // was read.
    pacote->textoVersao = VersaoArquivo(info.absoluteFilePath());
    if (pacote->textoVersao.isEmpty()) {
        limpa();
        *erro = QStringLiteral("%1 não tem registro de versão (FileVersion)").arg(programa);
        return false;
    }
    pacote->chaveVersao = ChaveVersao(pacote->textoVersao);
    pacote->chavePublica = QByteArray(reinterpret_cast<const char *>(publica), sizeof publica);

    if (!QDir().mkpath(pastaSaida)) {
        limpa();
        *erro = QStringLiteral("não foi possível criar a pasta %1").arg(pastaSaida);
        return false;
    }
    const QString zip = QDir(pastaSaida).filePath(kArquivoZip);
    const QString assinatura = QDir(pastaSaida).filePath(kArquivoAssinatura);
    if (!gravaZip(info.absoluteFilePath(), zip, erro)) {
        limpa();
        return false;
    }
    // What is signed is the archive as it lies on disk.
    QFile arquivo(zip);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        limpa();
        *erro = QStringLiteral("não foi possível ler %1: %2").arg(zip, arquivo.errorString());
        return false;
    }
    // Signing the bytes read back from disk, not the in-memory archive, makes the signature match
    // exactly the file that will be served.
    const QByteArray bytes = arquivo.readAll();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()), bytesSecreta);
    // The secret key is zeroed right after signing, before the signature is written.
    limpa();
    if (!gravaSubstituindo(assinatura, QByteArray(reinterpret_cast<const char *>(sig), sizeof sig), erro))
        return false;
    // A check with the same routine the update client uses, against the public key taken from the
    // key file. A signature that fails here is never followed by a version file.
    if (!PacoteAtualizacao::AssinaturaValida(zip, assinatura, pacote->chavePublica)) {
        *erro = QStringLiteral("a assinatura gravada em %1 não confere").arg(assinatura);
        return false;
    }
    // The version file goes last: a server holding it announces a release that is complete.
    return gravaSubstituindo(QDir(pastaSaida).filePath(kArquivoVer), pacote->chaveVersao.toLatin1() + "\n", erro);
}

}  // namespace Publicacao
