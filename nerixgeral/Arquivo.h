#pragma once
// The few file operations the stock needs, over the system's own calls: reads and writes at an
// offset, a data sync, record locks with a bounded wait, the identity of a file, and files created
// with the permissions of the stock they belong to.
#include "Estoque.h"

#include <cstdint>
#include <string>

namespace nerix {

// How long a change waits for the stock's lock before giving up, unless NerixGeral.ini says.
constexpr int kEsperaTravaPadraoMs = 10000;

class Arquivo {
public:
    Arquivo() = default;
    ~Arquivo() { Fecha(); }
    Arquivo(const Arquivo &) = delete;
    Arquivo &operator=(const Arquivo &) = delete;
    Arquivo(Arquivo &&outro) noexcept : m_fd(outro.m_fd), m_nome(std::move(outro.m_nome)) { outro.m_fd = -1; }
    Arquivo &operator=(Arquivo &&outro) noexcept;

    // Opens an existing file; false (errno kept) when it cannot be opened.
    bool Abre(const std::string &nome, bool escrita);
    // Creates the file if it is missing, with the permissions (and, where allowed, the group) of
    // the file modelo, whatever the process's umask says; opens it for reading and writing.
    void AbreOuCriaComoModelo(const std::string &nome, const std::string &modelo);
    void Fecha();
    bool Aberto() const { return m_fd >= 0; }
    const std::string &Nome() const { return m_nome; }

    // Whole reads and writes at an offset; a read past the end returns fewer bytes.
    std::size_t Le(void *destino, std::size_t tamanho, std::uint64_t posicao) const;
    void Grava(const void *origem, std::size_t tamanho, std::uint64_t posicao) const;
    void Acrescenta(const void *origem, std::size_t tamanho) const;  // at the end
    // Data (and the size, when it changed) on the disk.
    void Sincroniza() const;
    std::uint64_t Tamanho() const;
    void Trunca(std::uint64_t tamanho) const;

    // The file locked (a record lock on one byte past any data, which network file systems carry
    // to the server), exclusive or shared; waits at most esperaMs. False when the wait ran out.
    bool Trava(bool exclusiva, int esperaMs) const;
    void Destrava() const;

    // Whether the open file is still the one the name leads to (not replaced by a rename).
    bool AindaEm(const std::string &nome) const;

private:
    [[noreturn]] void falha(const char *acao) const;
    int m_fd = -1;
    std::string m_nome;
};

// The text of errno for messages.
std::string TextoErro(int erro);

// Syncs the folder that holds the file, so that a rename in it survives a power cut.
void SincronizaPasta(const std::string &arquivo);

// Renames de over para, replacing it (atomic within one volume); false with errno set.
bool Renomeia(const std::string &de, const std::string &para);
// A second name for the file (a hard link); false with errno set.
bool LigaArquivo(const std::string &arquivo, const std::string &outroNome);
// The data of the open file on the disk; 0, or -1 with errno set.
int SincronizaDescritor(int fd);

// Copies mode and (where allowed) owner and group of modelo onto the open file.
void CopiaPermissoes(int fd, const std::string &modelo);

}  // namespace nerix
