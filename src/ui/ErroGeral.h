#pragma once
// The general error report: an error that no step catches is shown with its own text and the
// windows stay as they were.
#include <exception>
#include <functional>

void MostraErroGeral(const std::exception &erro);
// Runs the action; an error it raises goes to the general error report. True when none was raised.
bool ExecutaComRelatorio(const std::function<void()> &acao);
