// Reads the version record from the ".versioninfo" section of an ELF program file.
//
// The file may come from anywhere (the update brings it over the network): every offset and size
// it gives is checked against its length before anything is read, and only the pieces needed are
// read (the ELF header, the section headers, the section name table and the one section), not the
// whole program.
#include "plataforma/Plataforma.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <elf.h>

namespace plataforma {
namespace {

// Whether [inicio, inicio + tamanho) lies inside a file of `total` bytes, without any sum that
// could wrap.
bool dentro(quint64 inicio, quint64 tamanho, quint64 total)
{
    return inicio <= total && tamanho <= total - inicio;
}

// Reads exactly `tamanho` bytes at `inicio`, already checked to lie inside the file.
bool le(QIODevice &f, quint64 inicio, quint64 tamanho, QByteArray &saida)
{
    saida.resize(qsizetype(tamanho));
    if (!f.seek(qint64(inicio)))
        return false;
    return tamanho == 0 || f.read(saida.data(), qint64(tamanho)) == qint64(tamanho);
}

template <typename Ehdr, typename Shdr>
QByteArray secaoVersao(QIODevice &f, quint64 total)
{
    QByteArray bytes;
    if (!dentro(0, sizeof(Ehdr), total) || !le(f, 0, sizeof(Ehdr), bytes))
        return {};
    Ehdr eh;
    std::memcpy(&eh, bytes.constData(), sizeof eh);
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return {};
    const quint64 tamanhoTabela = quint64(eh.e_shnum) * sizeof(Shdr);  // at most 65535 * 64
    QByteArray tabela;
    if (!dentro(eh.e_shoff, tamanhoTabela, total) || !le(f, eh.e_shoff, tamanhoTabela, tabela))
        return {};
    auto secao = [&](unsigned i) {
        Shdr sh;
        std::memcpy(&sh, tabela.constData() + qsizetype(i) * qsizetype(sizeof(Shdr)), sizeof sh);
        return sh;
    };

    const Shdr nomes = secao(eh.e_shstrndx);
    QByteArray tabelaNomes;
    if (nomes.sh_type == SHT_NOBITS || !dentro(nomes.sh_offset, nomes.sh_size, total)
        || !le(f, nomes.sh_offset, nomes.sh_size, tabelaNomes))
        return {};
    static const char procurado[] = ".versioninfo";  // with its NUL
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        const Shdr sh = secao(i);
        if (!dentro(sh.sh_name, sizeof procurado, quint64(tabelaNomes.size()))
            || std::memcmp(tabelaNomes.constData() + sh.sh_name, procurado, sizeof procurado) != 0)
            continue;
        QByteArray conteudo;
        if (sh.sh_type == SHT_NOBITS || !dentro(sh.sh_offset, sh.sh_size, total)
            || !le(f, sh.sh_offset, sh.sh_size, conteudo))
            return {};
        return conteudo;
    }
    return {};
}

// Splits the section into its NUL-ended texts.
QList<QByteArray> textos(const QByteArray &secao)
{
    QList<QByteArray> lista;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < secao.size(); ++i) {
        if (secao[i] == '\0') {
            lista.append(secao.mid(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    return lista;
}

// The record held by the section's bytes.
RegistroVersao registroDaSecao(const QByteArray &secao)
{
    RegistroVersao r;
    const QList<QByteArray> t = textos(secao);
    if (t.isEmpty() || t.first() != "VERSIONINFO")
        return r;
    r.existe = true;
    // Tables: name, then key/value pairs up to an empty key; an empty name ends the list.
    qsizetype i = 1;
    while (i < t.size() && !t[i].isEmpty()) {
        const QByteArray tabela = t[i++];
        while (i + 1 < t.size() && !t[i].isEmpty()) {
            const QByteArray chave = t[i];
            const QString valor = QString::fromUtf8(t[i + 1]);
            i += 2;
            if (tabela != "040904E4")
                continue;
            if (chave == "FileVersion")
                r.fileVersion = valor;
            else if (chave == "Comments")
                r.comments = valor;
        }
        if (tabela == "040904E4")
            r.temTabela = true;
        ++i;  // the empty key that ends the table
    }
    return r;
}

}  // namespace

RegistroVersao LeRegistroVersao(const QString &caminhoPrograma)
{
    // Only plain files: a device or a pipe would be read without end.
    if (!QFileInfo(caminhoPrograma).isFile())
        return {};
    QFile f(caminhoPrograma);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return LeRegistroVersaoElf(f);
}

RegistroVersao LeRegistroVersaoElf(QIODevice &f)
{
    const quint64 total = quint64(f.size());
    QByteArray ident;
    if (!dentro(0, EI_NIDENT, total) || !le(f, 0, EI_NIDENT, ident)
        || std::memcmp(ident.constData(), ELFMAG, SELFMAG) != 0)
        return {};
    // Only this machine's byte order: the headers are read as they lie.
    const int ordem = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != ordem)
        return {};
    QByteArray secao;
    if (ident[EI_CLASS] == ELFCLASS64)
        secao = secaoVersao<Elf64_Ehdr, Elf64_Shdr>(f, total);
    else if (ident[EI_CLASS] == ELFCLASS32)
        secao = secaoVersao<Elf32_Ehdr, Elf32_Shdr>(f, total);
    return registroDaSecao(secao);
}

}  // namespace plataforma
