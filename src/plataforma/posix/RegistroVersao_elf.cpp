// Reads the version record from the ".versioninfo" section of an ELF program file.
#include "plataforma/Plataforma.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <elf.h>

namespace plataforma {
namespace {

template <typename Ehdr, typename Shdr>
QByteArray secaoVersao(const QByteArray &dados)
{
    if (dados.size() < qsizetype(sizeof(Ehdr)))
        return {};
    Ehdr eh;
    std::memcpy(&eh, dados.constData(), sizeof eh);
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shstrndx >= eh.e_shnum)
        return {};
    auto secao = [&](unsigned i, Shdr &sh) {
        const quint64 pos = quint64(eh.e_shoff) + quint64(i) * sizeof(Shdr);
        if (pos + sizeof(Shdr) > quint64(dados.size()))
            return false;
        std::memcpy(&sh, dados.constData() + pos, sizeof sh);
        return true;
    };
    Shdr nomes;
    if (!secao(eh.e_shstrndx, nomes) || quint64(nomes.sh_offset) + nomes.sh_size > quint64(dados.size()))
        return {};
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        if (!secao(i, sh) || sh.sh_name >= nomes.sh_size)
            continue;
        const char *nome = dados.constData() + nomes.sh_offset + sh.sh_name;
        const auto resto = nomes.sh_size - sh.sh_name;
        if (::strnlen(nome, resto) == resto || std::strcmp(nome, ".versioninfo") != 0)
            continue;
        if (sh.sh_type == SHT_NOBITS || quint64(sh.sh_offset) + sh.sh_size > quint64(dados.size()))
            return {};
        return dados.mid(qsizetype(sh.sh_offset), qsizetype(sh.sh_size));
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

}  // namespace

RegistroVersao LeRegistroVersao(const QString &caminhoPrograma)
{
    RegistroVersao r;
    // Only plain files: a device or a pipe would be read without end.
    if (!QFileInfo(caminhoPrograma).isFile())
        return r;
    QFile f(caminhoPrograma);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QByteArray dados = f.readAll();
    if (dados.size() < EI_NIDENT || std::memcmp(dados.constData(), ELFMAG, SELFMAG) != 0)
        return r;
    const QByteArray secao = dados[EI_CLASS] == ELFCLASS64 ? secaoVersao<Elf64_Ehdr, Elf64_Shdr>(dados)
                                                           : secaoVersao<Elf32_Ehdr, Elf32_Shdr>(dados);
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

}  // namespace plataforma
