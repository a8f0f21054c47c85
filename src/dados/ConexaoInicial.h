#pragma once
// The connection steps of the start-up: settings, the database location when none is set, the
// guarded connect and, on failure, the question with its one retry.
#include <functional>

enum class ResultadoConexao {
    Conectado,        // go on: load the seal stock library
    EncerraPrograma,  // end the program at once: no library, no closing steps, no settings written
};

// Creates the data module if there is none and makes sure its connection is open. Any failure,
// the module's creation included, gives false (the module is then left as it was, or none).
bool ConectaBanco();

// Runs the steps in order. `aoConectar` (the seal stock library's loading) runs only when the
// connection is open, right before Conectado is returned.
ResultadoConexao ConexaoInicial(const std::function<void()> &aoConectar = {});
