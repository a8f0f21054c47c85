// Who holds a reservation, on Windows: the computer's name, the process id and the process's
// creation time, which tells it apart from a later process that got the same id.
#include "Processo.h"

#include <windows.h>

namespace nerix {

std::string NomeEstacao()
{
    char nome[MAX_COMPUTERNAME_LENGTH + 1] = {0};
    DWORD n = sizeof nome;
    if (!GetComputerNameA(nome, &n))
        return {};
    return std::string(nome, n);
}

std::int64_t ProcessoAtual()
{
    return std::int64_t(GetCurrentProcessId());
}

namespace {
std::uint64_t inicioDe(HANDLE h)
{
    FILETIME criacao{}, fim{}, nucleo{}, usuario{};
    if (!GetProcessTimes(h, &criacao, &fim, &nucleo, &usuario))
        return 0;
    return std::uint64_t(criacao.dwHighDateTime) << 32 | criacao.dwLowDateTime;
}
}  // namespace

std::uint64_t InicioProcesso(std::int64_t pid)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return 0;
    const std::uint64_t inicio = inicioDe(h);
    CloseHandle(h);
    return inicio;
}

std::uint64_t InicioProcessoAtual()
{
    static const std::uint64_t inicio = inicioDe(GetCurrentProcess());
    return inicio;
}

bool ProcessoEncerrado(std::int64_t pid, std::uint64_t inicio)
{
    if (pid <= 0)
        return false;  // nothing to judge by
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process; denied means running
    bool encerrado = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    if (!encerrado && inicio != 0) {
        const std::uint64_t agora = inicioDe(h);
        encerrado = agora != 0 && agora != inicio;
    }
    CloseHandle(h);
    return encerrado;
}

}  // namespace nerix
