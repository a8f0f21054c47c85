// The stock file's operations that are the same on every system; the system calls are in
// Arquivo.cpp (POSIX) and Arquivo_windows.cpp.
#include "Arquivo.h"

#include <cerrno>
#include <cstring>

namespace nerix {

std::string TextoErro(int erro)
{
    return std::strerror(erro);
}

Arquivo &Arquivo::operator=(Arquivo &&outro) noexcept
{
    if (this != &outro) {
        Fecha();
        m_fd = outro.m_fd;
        m_nome = std::move(outro.m_nome);
        outro.m_fd = -1;
    }
    return *this;
}

void Arquivo::falha(const char *acao) const
{
    const int e = errno;
    throw ErroEstoque(std::string("não foi possível ") + acao + " " + m_nome + ": " + TextoErro(e));
}

}  // namespace nerix
