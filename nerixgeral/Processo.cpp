#include "Processo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace nerix {

std::string NomeEstacao()
{
    char nome[256] = {0};
    if (::gethostname(nome, sizeof nome - 1) != 0)
        return {};
    return nome;
}

std::int64_t ProcessoAtual()
{
    return std::int64_t(::getpid());
}

std::uint64_t InicioProcesso(std::int64_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string texto;
    if (!stat || !std::getline(stat, texto))
        return 0;
    // The name (field 2) is in parentheses and may hold blanks: count fields after its end.
    const std::size_t fecha = texto.rfind(')');
    if (fecha == std::string::npos)
        return 0;
    std::istringstream resto(texto.substr(fecha + 1));
    std::string campo;
    for (int i = 3; i <= 22 && resto >> campo; ++i)
        if (i == 22)
            return std::strtoull(campo.c_str(), nullptr, 10);
    return 0;
}

std::uint64_t InicioProcessoAtual()
{
    static std::int64_t pid = 0;
    static std::uint64_t inicio = 0;
    if (pid != ProcessoAtual()) {
        pid = ProcessoAtual();
        inicio = InicioProcesso(pid);
    }
    return inicio;
}

bool ProcessoEncerrado(std::int64_t pid, std::uint64_t inicio)
{
    if (pid <= 0)
        return false;  // nothing to judge by
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // Running: the same process, unless its id was given to a later one.
    if (inicio != 0) {
        const std::uint64_t agora = InicioProcesso(pid);
        return agora != 0 && agora != inicio;
    }
    return false;
}

}  // namespace nerix
