// The module that holds libcurl, libsodium, libarchive and Qt Network for the self-update; the
// program loads it on the first use (see Transferencia.h).
#include "atualizacao/ClienteFtp.h"
#include "atualizacao/Transferencia.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QThread>
#include <QtGlobal>

#include <mutex>

namespace {

class ClienteCurl final : public ClienteTransferencia {
public:
    void Define(const ServidorAtualizacao &servidor) override { m_cliente.Define(servidor); }
    void Conecta() override { m_cliente.Conecta(); }
    bool Conectado() const override { return m_cliente.Conectado(); }
    void Desconecta() override { m_cliente.Desconecta(); }
    void Aborta() override { m_cliente.Aborta(); }
    void AbortaCom(const std::atomic<bool> *externo) override { m_cliente.AbortaCom(externo); }
    qint64 Tamanho(const QString &nome) override { return m_cliente.Tamanho(nome); }
    void Baixa(const QString &nome, const QString &destino) override { m_cliente.Baixa(nome, destino); }
    void DefineProgresso(std::function<void(qint64)> progresso) override { m_cliente.Progresso = std::move(progresso); }

private:
    TClienteFtp m_cliente;
};

ClienteTransferencia *CriaCliente() { return new ClienteCurl; }

bool AssinaturaValida(const QString &arquivo, const QString &arquivoAssinatura)
{
    return PacoteAtualizacao::AssinaturaValida(arquivo, arquivoAssinatura);
}

bool ForaDaRede()
{
    static std::once_flag carregado;
    std::call_once(carregado, [] {
        // Loaded on the calling (checking) thread; handed to the application's thread, which
        // outlives that one and frees it at the end.
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            QNetworkInformation *carregada = QNetworkInformation::instance();
            if (carregada && QCoreApplication::instance() && carregada->thread() == QThread::currentThread())
                carregada->moveToThread(QCoreApplication::instance()->thread());
        }
    });
    const QNetworkInformation *info = QNetworkInformation::instance();
    // Only a backend that knows the computer is off every network says so.
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

extern "C" Q_DECL_EXPORT const ModuloTransferencia *tavolin_modulo_transferencia()
{
    static const ModuloTransferencia modulo{VersaoModuloTransferencia, &CriaCliente, &AssinaturaValida,
                                            &PacoteAtualizacao::Desempacota, &ForaDaRede};
    return &modulo;
}
