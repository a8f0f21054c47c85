// The start-up's connection steps.
#include "dados/ConexaoInicial.h"

#include "config/Configuracao.h"
#include "config/LocalizacaoBanco.h"
#include "config/uCaminhoServer.h"
#include "dados/uDM.h"
#include "ui/uDispMsg.h"

#include <exception>

bool ConectaBanco()
{
    try {
        if (!DM)
            DM = new TDM();
        if (!DM->Conectado())
            DM->Conecta();
        // Reads the state again after Conecta instead of assuming it opened.
        return DM->Conectado();
    } catch (const std::exception &) {
        return false;
    } catch (...) {
        // Catches throws not derived from std::exception too, so no failure leaves the start-up.
        return false;
    }
}

ResultadoConexao ConexaoInicial(const std::function<void()> &aoConectar)
{
    LeConfiguracao();

    // Detection and the choice of server run only when no server path is stored; the settings are
    // written only if one of them produced a path.
    if (TConf.CaminhoServer.isEmpty()) {
        if (DetectaServidor())
            DerivaLocalizacao();  // a sibling product's server: our folder and database beside its own
        else
            EscolheServidor(QString());  // nothing to preselect
        if (!TConf.CaminhoServer.isEmpty())
            GravaConfiguracao();
    }

    if (!ConectaBanco()) {
        const QChar resposta = DisplayMsg(
            QStringLiteral("Erro na conexão como banco de dados!\rDeseja selecionar o nome do servidor?"),
            QStringLiteral("Servidor"), 2, QString(), true);
        // Any answer other than 'S' ends the program without a retry.
        if (resposta != QLatin1Char('S'))
            return ResultadoConexao::EncerraPrograma;
        EscolheServidor(QString());
        // The chosen server is written before the retry, so it stays saved even when that retry
        // fails.
        GravaConfiguracao();
        if (!ConectaBanco()) {
            Aviso(QStringLiteral("Erro na conexão com o Banco de Dados"), true);
            return ResultadoConexao::EncerraPrograma;
        }
    }

    // An empty function is skipped.
    if (aoConectar)
        aoConectar();
    return ResultadoConexao::Conectado;
}
