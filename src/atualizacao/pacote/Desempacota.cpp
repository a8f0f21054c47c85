// Unpacking an update archive, all or nothing.
//
// Three steps. First every entry is examined without writing anything: names, kinds and sizes;
// one unsafe entry refuses the archive. Then the archive is written into a fresh folder beside the
// destination (same disk, so that the last step only renames), checking every entry again, since
// the file is read a second time. Last the files are moved into the destination; a file they
// replace is kept aside until all have moved, and a failure on the way puts everything back.
#include "LimitesDesempacota.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace PacoteAtualizacao {

namespace {

struct Falha {
    Resultado resultado;
    QString detalhe;
};

fs::path caminhoFs(const QString &caminho)
{
    return fs::path(caminho.toStdU16String());
}

QString textoFs(const fs::path &caminho)
{
    return QString::fromStdU16String(caminho.u16string());
}

struct FechaLeitor {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct FechaEscritor {
    void operator()(archive *a) const { archive_write_free(a); }
};
using Leitor = std::unique_ptr<archive, FechaLeitor>;
using Escritor = std::unique_ptr<archive, FechaEscritor>;

QString erroArchive(archive *a)
{
    const char *texto = archive_error_string(a);
    return texto ? QString::fromLocal8Bit(texto) : QStringLiteral("unknown archive error");
}

// Only the ZIP format, read through its central directory: the names there are the ones checked
// and the ones written.
Leitor abre(const QString &arquivoZip, Falha *falha)
{
    Leitor a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
#ifdef _WIN32
    const int r = archive_read_open_filename_w(a.get(), reinterpret_cast<const wchar_t *>(arquivoZip.utf16()), 64 * 1024);
#else
    const int r = archive_read_open_filename(a.get(), QFile::encodeName(arquivoZip).constData(), 64 * 1024);
#endif
    if (r != ARCHIVE_OK) {
        *falha = {Resultado::ArquivoIlegivel, erroArchive(a.get())};
        return nullptr;
    }
    return a;
}

// One entry as the unpacking sees it.
struct Entrada {
    QString relativo;  // "/"-separated, no ".", "..", or empty parts; empty for the folder itself
    bool pasta = false;
};

// The entry's name made relative: backslashes count as separators (archives made on Windows),
// "." parts vanish. Refused: an absolute name, a drive or a stream (":"), any "..".
bool normaliza(QString nome, QString *relativo)
{
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nome.startsWith(QLatin1Char('/')))
        return false;
    QStringList partes;
    for (const QString &parte : nome.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (parte == QLatin1String("."))
            continue;
        if (parte == QLatin1String("..") || parte.contains(QLatin1Char(':')))
            return false;
        partes << parte;
    }
    *relativo = partes.join(QLatin1Char('/'));
    return true;
}

// The checks of one entry, the same in both readings.
bool examina(archive_entry *e, const Limites &limites, Entrada *entrada, Falha *falha)
{
    const char *nomeUtf8 = archive_entry_pathname_utf8(e);
    QString nome;
    if (nomeUtf8)
        nome = QString::fromUtf8(nomeUtf8);
    else if (const char *nomeLocal = archive_entry_pathname(e))
        nome = QString::fromLocal8Bit(nomeLocal);
    else {
        *falha = {Resultado::ArquivoIlegivel, QStringLiteral("an entry has no readable name")};
        return false;
    }
    const auto inseguro = [&](const QString &motivo) {
        *falha = {Resultado::EntradaInsegura, QStringLiteral("entry \"%1\": %2").arg(nome, motivo)};
        return false;
    };
    if (nome.toUtf8().size() > limites.tamanhoNome)
        return inseguro(QStringLiteral("name too long"));
    if (archive_entry_hardlink(e))
        return inseguro(QStringLiteral("hard link"));
    if (archive_entry_symlink(e))
        return inseguro(QStringLiteral("symbolic link"));
    switch (archive_entry_filetype(e)) {
    case AE_IFREG:
        entrada->pasta = false;
        break;
    case AE_IFDIR:
        entrada->pasta = true;
        break;
    case AE_IFLNK:
        return inseguro(QStringLiteral("symbolic link"));
    default:
        return inseguro(QStringLiteral("neither a file nor a folder"));
    }
    if (!normaliza(nome, &entrada->relativo))
        return inseguro(QStringLiteral("path leaves the folder"));
    if (entrada->relativo.isEmpty() && !entrada->pasta)
        return inseguro(QStringLiteral("file without a name"));
    if (archive_entry_is_encrypted(e)) {
        *falha = {Resultado::ArquivoIlegivel, QStringLiteral("entry \"%1\" is encrypted").arg(nome)};
        return false;
    }
    return true;
}

// Files and folders of the archive must not contradict each other (a file "a" and a file "a/b").
class Nomes {
public:
    bool aceita(const Entrada &e)
    {
        const QStringList partes = e.relativo.split(QLatin1Char('/'));
        QString prefixo;
        for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
            prefixo += (i ? QStringLiteral("/") : QString()) + partes[i];
            if (m_arquivos.contains(prefixo))
                return false;
            m_pastas.insert(prefixo);
        }
        if (e.pasta) {
            if (m_arquivos.contains(e.relativo))
                return false;
            m_pastas.insert(e.relativo);
        } else {
            if (m_pastas.contains(e.relativo))
                return false;
            m_arquivos.insert(e.relativo);
        }
        return true;
    }

private:
    QSet<QString> m_arquivos;
    QSet<QString> m_pastas;
};

enum class Proxima { Entrada, Fim, Falha };

// The next entry of either reading, counted and checked; the archive's own folder is passed over.
Proxima proxima(archive *a, const Limites &limites, qint64 *entradas, archive_entry **e, Entrada *entrada, Falha *falha)
{
    for (;;) {
        const int r = archive_read_next_header(a, e);
        if (r == ARCHIVE_EOF)
            return Proxima::Fim;
        if (r != ARCHIVE_OK) {
            *falha = {Resultado::ArquivoIlegivel, erroArchive(a)};
            return Proxima::Falha;
        }
        if (++*entradas > limites.entradas) {
            *falha = {Resultado::EntradaInsegura, QStringLiteral("more than %1 entries").arg(limites.entradas)};
            return Proxima::Falha;
        }
        if (!examina(*e, limites, entrada, falha))
            return Proxima::Falha;
        if (!entrada->relativo.isEmpty())
            return Proxima::Entrada;
    }
}

// Counts `tamanho` more unpacked bytes; false past the limit.
bool soma(qint64 tamanho, const Limites &limites, qint64 *bytes, Falha *falha)
{
    if (tamanho < 0 || tamanho > limites.bytes - *bytes) {
        *falha = {Resultado::EntradaInsegura, QStringLiteral("more than %1 bytes unpacked").arg(limites.bytes)};
        return false;
    }
    *bytes += tamanho;
    return true;
}

// First reading: nothing is written.
bool examinaArquivo(const QString &arquivoZip, const Limites &limites, Falha *falha)
{
    Leitor a = abre(arquivoZip, falha);
    if (!a)
        return false;
    Nomes nomes;
    qint64 entradas = 0;
    qint64 bytes = 0;
    for (;;) {
        archive_entry *e = nullptr;
        Entrada entrada;
        const Proxima p = proxima(a.get(), limites, &entradas, &e, &entrada, falha);
        if (p != Proxima::Entrada)
            return p == Proxima::Fim;
        if (!nomes.aceita(entrada)) {
            *falha = {Resultado::ArquivoIlegivel,
                      QStringLiteral("entry \"%1\" is both a file and a folder").arg(entrada.relativo)};
            return false;
        }
        if (!entrada.pasta && archive_entry_size_is_set(e) && !soma(archive_entry_size(e), limites, &bytes, falha))
            return false;
    }
}

// Second reading: every entry written under `raiz`, a fresh folder.
bool escreveArquivo(const QString &arquivoZip, const QString &raiz, const Limites &limites, Falha *falha)
{
    Leitor a = abre(arquivoZip, falha);
    if (!a)
        return false;
    Escritor w(archive_write_disk_new());
    // The names given to the writer are absolute paths under `raiz`, made here from names that
    // passed the checks above; the writer still refuses ".." and any link on the way.
    archive_write_disk_set_options(w.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    const auto escrita = [&] {
        *falha = {Resultado::FalhaEscrita, erroArchive(w.get())};
        return false;
    };
    qint64 entradas = 0;
    qint64 bytes = 0;
    for (;;) {
        archive_entry *e = nullptr;
        Entrada entrada;
        const Proxima p = proxima(a.get(), limites, &entradas, &e, &entrada, falha);
        if (p == Proxima::Falha)
            return false;
        if (p == Proxima::Fim)
            break;
        archive_entry_copy_pathname(e, QFile::encodeName(raiz + QLatin1Char('/') + entrada.relativo).constData());
        // Permissions as the archive gives them (the program keeps its execute bits), never set-id
        // bits, and always the owner's own access so that the folders can be filled and cleaned.
        const mode_t modo = archive_entry_perm(e) & 0777;
        archive_entry_set_perm(e, modo | (entrada.pasta ? 0700 : 0600));
        if (archive_write_header(w.get(), e) != ARCHIVE_OK)
            return escrita();
        if (!entrada.pasta) {
            for (;;) {
                const void *bloco = nullptr;
                size_t tamanho = 0;
                la_int64_t posicao = 0;
                const int lido = archive_read_data_block(a.get(), &bloco, &tamanho, &posicao);
                if (lido == ARCHIVE_EOF)
                    break;
                // A bad checksum comes as a warning: it still means a damaged archive.
                if (lido != ARCHIVE_OK) {
                    *falha = {Resultado::ArquivoIlegivel, erroArchive(a.get())};
                    return false;
                }
                if (!soma(qint64(tamanho), limites, &bytes, falha))
                    return false;
                if (archive_write_data_block(w.get(), bloco, tamanho, posicao) != ARCHIVE_OK)
                    return escrita();
            }
        }
        if (archive_write_finish_entry(w.get()) != ARCHIVE_OK)
            return escrita();
    }
    if (archive_write_close(w.get()) != ARCHIVE_OK)
        return escrita();
    return true;
}

// The moves into the destination, undone in reverse order when one fails.
class Colocacao {
public:
    explicit Colocacao(fs::path guarda) : m_guarda(std::move(guarda)) {}

    ~Colocacao()
    {
        if (!m_concluida)
            desfaz();
    }

    void conclui() { m_concluida = true; }

    // A folder of the destination: made when missing; a file or a link in its place is refused.
    bool pasta(const fs::path &alvo, const fs::path &modelo, QString *erro)
    {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(alvo, ec);
        if (fs::exists(st)) {
            if (fs::is_directory(st))
                return true;
            *erro = QStringLiteral("\"%1\" is in the way of a folder").arg(textoFs(alvo));
            return false;
        }
        if (!fs::create_directory(alvo, modelo, ec) || ec) {
            *erro = QStringLiteral("cannot create \"%1\": %2").arg(textoFs(alvo), QString::fromStdString(ec.message()));
            return false;
        }
        m_passos.push_back({Passo::CriouPasta, alvo, {}});
        return true;
    }

    // A file moved into place; the file it replaces is set aside first.
    bool arquivo(const fs::path &origem, const fs::path &alvo, QString *erro)
    {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(alvo, ec);
        if (fs::exists(st)) {
            if (fs::is_directory(st)) {
                *erro = QStringLiteral("a folder \"%1\" is in the way of a file").arg(textoFs(alvo));
                return false;
            }
            const fs::path guardado = m_guarda / std::to_string(m_passos.size());
            fs::rename(alvo, guardado, ec);
            if (ec) {
                *erro = QStringLiteral("cannot replace \"%1\": %2").arg(textoFs(alvo), QString::fromStdString(ec.message()));
                return false;
            }
            m_passos.push_back({Passo::Guardou, alvo, guardado});
        }
        fs::rename(origem, alvo, ec);
        if (ec) {
            *erro = QStringLiteral("cannot write \"%1\": %2").arg(textoFs(alvo), QString::fromStdString(ec.message()));
            return false;
        }
        m_passos.push_back({Passo::Moveu, alvo, {}});
        return true;
    }

private:
    struct Passo {
        enum Tipo { CriouPasta, Guardou, Moveu } tipo;
        fs::path alvo;
        fs::path guardado;
    };

    void desfaz()
    {
        std::error_code ec;
        for (auto p = m_passos.rbegin(); p != m_passos.rend(); ++p) {
            switch (p->tipo) {
            case Passo::Moveu:
            case Passo::CriouPasta:
                fs::remove(p->alvo, ec);
                break;
            case Passo::Guardou:
                fs::rename(p->guardado, p->alvo, ec);
                break;
            }
        }
    }

    fs::path m_guarda;
    std::vector<Passo> m_passos;
    bool m_concluida = false;
};

// Walks the unpacked tree in name order, making its folders and moving its files.
bool coloca(Colocacao &colocacao, const fs::path &origem, const fs::path &destino, QString *erro)
{
    std::error_code ec;
    std::vector<fs::path> itens;
    for (fs::directory_iterator it(origem, ec), fim; !ec && it != fim; it.increment(ec))
        itens.push_back(it->path());
    if (ec) {
        *erro = QStringLiteral("cannot list \"%1\": %2").arg(textoFs(origem), QString::fromStdString(ec.message()));
        return false;
    }
    std::sort(itens.begin(), itens.end());
    for (const fs::path &item : itens) {
        const fs::path alvo = destino / item.filename();
        const fs::file_status st = fs::symlink_status(item, ec);
        if (fs::is_directory(st)) {
            if (!colocacao.pasta(alvo, item, erro) || !coloca(colocacao, item, alvo, erro))
                return false;
        } else if (fs::is_regular_file(st)) {
            if (!colocacao.arquivo(item, alvo, erro))
                return false;
        } else {
            *erro = QStringLiteral("unexpected \"%1\" in the unpacked files").arg(textoFs(item));
            return false;
        }
    }
    return true;
}

Resultado falhou(const Falha &falha, QString *detalhe)
{
    if (detalhe)
        *detalhe = falha.detalhe;
    return falha.resultado;
}

}  // namespace

Resultado DesempacotaComLimites(const QString &arquivoZip, const QString &pastaDestino, QString *detalhe,
                                const Limites &limites)
{
    if (detalhe)
        detalhe->clear();
    Falha falha{Resultado::Ok, {}};
    if (!examinaArquivo(arquivoZip, limites, &falha))
        return falhou(falha, detalhe);

    const QFileInfo infoDestino(pastaDestino);
    if (infoDestino.exists() && !infoDestino.isDir())
        return falhou({Resultado::FalhaEscrita, QStringLiteral("\"%1\" is not a folder").arg(pastaDestino)}, detalhe);
    const QString pai = infoDestino.absolutePath();
    if (!QDir().mkpath(pai))
        return falhou({Resultado::FalhaEscrita, QStringLiteral("cannot create \"%1\"").arg(pai)}, detalhe);
    // The work folder is removed with whatever it still holds, whatever the outcome.
    QTemporaryDir trabalho(QFileInfo(pai).canonicalFilePath() + QStringLiteral("/.tavolin-desempacota-XXXXXX"));
    if (!trabalho.isValid())
        return falhou({Resultado::FalhaEscrita,
                       QStringLiteral("cannot create a work folder in \"%1\": %2").arg(pai, trabalho.errorString())},
                      detalhe);
    const QString novos = trabalho.filePath(QStringLiteral("novos"));
    const QString guardados = trabalho.filePath(QStringLiteral("guardados"));
    if (!QDir().mkdir(novos) || !QDir().mkdir(guardados))
        return falhou({Resultado::FalhaEscrita, QStringLiteral("cannot fill the work folder in \"%1\"").arg(pai)}, detalhe);
    if (!escreveArquivo(arquivoZip, novos, limites, &falha))
        return falhou(falha, detalhe);

    Colocacao colocacao(caminhoFs(guardados));
    QString erro;
    const fs::path destino = caminhoFs(infoDestino.absoluteFilePath());
    std::error_code ec;
    // The destination itself may be a link to a folder; links below it are refused.
    if (!fs::is_directory(destino, ec) && !colocacao.pasta(destino, caminhoFs(novos), &erro))
        return falhou({Resultado::FalhaEscrita, erro}, detalhe);
    if (!coloca(colocacao, caminhoFs(novos), destino, &erro))
        return falhou({Resultado::FalhaEscrita, erro}, detalhe);
    colocacao.conclui();
    return Resultado::Ok;
}

Resultado Desempacota(const QString &arquivoZip, const QString &pastaDestino, QString *detalhe)
{
    return DesempacotaComLimites(arquivoZip, pastaDestino, detalhe, Limites{});
}

}  // namespace PacoteAtualizacao
