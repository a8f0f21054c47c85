#include "RelatorioComPiso.h"

#include <cstdio>
#include <unistd.h>

RelatorioComPiso::RelatorioComPiso(Pares pares, std::string nota)
    // Colours only on a terminal, so that saved results stay plain text.
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), m_pares(std::move(pares)),
      m_nota(std::move(nota))
{
}

void RelatorioComPiso::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
        if (r.run_type == Run::RT_Iteration && !r.error_occurred)
            m_tempos[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
}

const std::pair<double, double> *RelatorioComPiso::tempo(const std::string &nome) const
{
    for (const auto &[corrida, t] : m_tempos)
        if (corrida == nome || corrida.rfind(nome + "/", 0) == 0)
            return &t;
    return nullptr;
}

void RelatorioComPiso::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%-36s %-28s %8s %8s\n", "operation", "floor", "wall x", "CPU x");
    for (const auto &[operacao, piso] : m_pares) {
        const auto *o = tempo(operacao);
        const auto *p = tempo(piso);
        if (!o || !p || p->first <= 0 || p->second <= 0)
            continue;
        std::printf("%-36s %-28s %8.2f %8.2f\n", operacao.c_str(), piso.c_str(), o->first / p->first,
                    o->second / p->second);
    }
    if (!m_nota.empty())
        std::printf("%s\n", m_nota.c_str());
}

int ExecutaComPiso(int &argc, char **argv, RelatorioComPiso::Pares pares, std::string nota)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RelatorioComPiso relatorio(std::move(pares), std::move(nota));
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();
    return 0;
}
