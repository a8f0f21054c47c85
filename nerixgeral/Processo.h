#pragma once
// Who holds a reservation: this workstation's name, the process and when it started, and whether
// a holder recorded earlier is still running here.
#include <cstdint>
#include <string>

namespace nerix {

std::string NomeEstacao();
std::int64_t ProcessoAtual();
// The start of a process in the system's clock ticks since boot; 0 when unknown. Together with
// the process id it tells a process apart from a later one that got the same id.
std::uint64_t InicioProcesso(std::int64_t pid);
// The same for this process (read once per process id).
std::uint64_t InicioProcessoAtual();

// Whether the holder (pid and start as recorded; start 0 = not recorded) has ended on this
// workstation. A holder of another workstation is never judged here.
bool ProcessoEncerrado(std::int64_t pid, std::uint64_t inicio);

}  // namespace nerix
