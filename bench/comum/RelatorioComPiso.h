#pragma once
// Google Benchmark's console table, followed by each operation's wall and CPU times as multiples of
// its floor's, both measured in the same run. With repetitions the medians are compared, so one
// disturbed repetition does not decide the ratio (--benchmark_enable_random_interleaving=true also
// interleaves the operation's repetitions with its floor's).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RelatorioComPiso : public benchmark::ConsoleReporter {
public:
    // (operation, floor) pairs. A name matches a run named exactly so, or whose name continues
    // with "/" (arguments, "iterations:", "real_time").
    using Pares = std::vector<std::pair<std::string, std::string>>;

    explicit RelatorioComPiso(Pares pares, std::string nota = {});

    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    // Median wall and CPU time of the runs of that name; false when there is none.
    bool tempo(const std::string &nome, std::pair<double, double> *mediana) const;

    Pares m_pares;
    std::string m_nota;
    std::map<std::string, std::vector<std::pair<double, double>>> m_tempos;  // wall, CPU per repetition
};

// Initialises Google Benchmark, runs the benchmarks with the report above and shuts it down.
// Returns the process's exit code.
int ExecutaComPiso(int &argc, char **argv, RelatorioComPiso::Pares pares, std::string nota = {});
