// The general error report.
#include "ui/ErroGeral.h"

#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"

void MostraErroGeral(const std::exception &erro)
{
    // A critical box with an empty title, showing whatever TextoDoErro derives from the error.
    CaixaMensagem::Mostra(QMessageBox::Critical, QString(), TextoDoErro(erro));
}

bool ExecutaComRelatorio(const std::function<void()> &acao)
{
    try {
        acao();
        return true;
    } catch (const std::exception &erro) {
        // Only std::exception and its subclasses are caught here; any other thrown type reaches
        // the caller.
        MostraErroGeral(erro);
        return false;
    }
}
