// The general error report.
#include "ui/ErroGeral.h"

#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"

void MostraErroGeral(const std::exception &erro)
{
    const auto *proprio = dynamic_cast<const Erro *>(&erro);
    const QString texto = proprio ? proprio->texto() : QString::fromUtf8(erro.what());
    CaixaMensagem::Mostra(QMessageBox::Critical, QString(), texto);
}

bool ExecutaComRelatorio(const std::function<void()> &acao)
{
    try {
        acao();
        return true;
    } catch (const std::exception &erro) {
        MostraErroGeral(erro);
        return false;
    }
}
