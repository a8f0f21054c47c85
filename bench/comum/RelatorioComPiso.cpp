/*
 * A Google Benchmark console reporter that also keeps the adjusted wall and CPU time of every
 * successful per-iteration run, grouped by benchmark name. At the end it prints a table dividing
 * each operation's median by the median of its paired floor, then an optional note. ExecutaComPiso
 * parses the benchmark arguments and runs every selected benchmark through this reporter.
 */
#include "RelatorioComPiso.h"

#include <algorithm>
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
    // Aggregate rows such as mean and median, and runs that reported an error, are shown but not
    // stored.
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
        if (r.run_type == Run::RT_Iteration && !r.error_occurred)
            m_tempos[r.benchmark_name()].push_back({r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()});
}

namespace {

// Takes its argument by value so the caller's order is untouched. For an even count it averages
// the two middle values, e.g. {1, 3, 5, 7} gives 4. tempo never passes it an empty vector.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

bool RelatorioComPiso::tempo(const std::string &nome, std::pair<double, double> *mediana) const
{
    for (const auto &[corrida, tempos] : m_tempos) {
        // A name matches itself or any variant with arguments, such as "Name/8". The first
        // matching entry with times wins.
        if (tempos.empty() || (corrida != nome && corrida.rfind(nome + "/", 0) != 0))
            continue;
        std::vector<double> wall, cpu;
        for (const auto &[w, c] : tempos) {
            wall.push_back(w);
            cpu.push_back(c);
        }
        *mediana = {Mediana(wall), Mediana(cpu)};
        return true;
    }
    return false;
}

void RelatorioComPiso::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%-36s %-28s %8s %8s\n", "operation", "floor", "wall x", "CPU x");
    for (const auto &[operacao, piso] : m_pares) {
        std::pair<double, double> o, p;
        // A pair is left out when either side has no times, or when a floor time is zero or less,
        // which also keeps the division defined.
        if (!tempo(operacao, &o) || !tempo(piso, &p) || p.first <= 0 || p.second <= 0)
            continue;
        std::printf("%-36s %-28s %8.2f %8.2f\n", operacao.c_str(), piso.c_str(), o.first / p.first, o.second / p.second);
    }
    if (!m_nota.empty())
        std::printf("%s\n", m_nota.c_str());
}

int ExecutaComPiso(int &argc, char **argv, RelatorioComPiso::Pares pares, std::string nota)
{
    benchmark::Initialize(&argc, argv);
    // Returns 1 when arguments are left that the benchmark library did not consume.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RelatorioComPiso relatorio(std::move(pares), std::move(nota));
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();
    return 0;
}
