#pragma once
// The self-update's downloading (libcurl), its archive's check and unpacking (libsodium,
// libarchive) and the question whether the computer is on a network (Qt Network) live in a module
// beside the program, loaded on the first use, so that starting the program loads none of those
// libraries. The rest of the self-update sees only this.
#include "atualizacao/ServidoresAtualizacao.h"
#include "atualizacao/pacote/PacoteAtualizacao.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// A client of the update servers (see TClienteFtp, which the module wraps).
class ClienteTransferencia {
public:
    virtual ~ClienteTransferencia() = default;
    virtual void Define(const ServidorAtualizacao &servidor) = 0;
    virtual void Conecta() = 0;
    virtual bool Conectado() const = 0;
    virtual void Desconecta() = 0;
    virtual void Aborta() = 0;
    virtual void AbortaCom(const std::atomic<bool> *externo) = 0;
    virtual qint64 Tamanho(const QString &nome) = 0;
    virtual void Baixa(const QString &nome, const QString &destino) = 0;
    // Called on the transferring thread with the bytes received so far; empty stops the calls.
    virtual void DefineProgresso(std::function<void(qint64)> progresso) = 0;
};

// The module's one entry point returns this table. A program refuses a module of another version,
// since the self-update swap replaces only the program file.
struct ModuloTransferencia {
    int versao;
    ClienteTransferencia *(*criaCliente)();
    bool (*assinaturaValida)(const QString &arquivo, const QString &arquivoAssinatura);
    PacoteAtualizacao::Resultado (*desempacota)(const QString &arquivoZip, const QString &pastaDestino,
                                                QString *detalhe);
    // True only when the platform knows that the computer is off every network (Qt's network
    // information, where a backend can tell). Loads that backend on the first call.
    bool (*foraDaRede)();
};
inline constexpr int VersaoModuloTransferencia = 2;
#define TAVOLIN_ENTRADA_TRANSFERENCIA "tavolin_modulo_transferencia"
#define TAVOLIN_ARQUIVO_TRANSFERENCIA "tavolin-transferencia"

namespace Transferencia {
// Loads the module from the program's folder the first time; raises Erro when it is missing,
// unloadable or of another version. Safe from any thread.
const ModuloTransferencia &Modulo();
inline std::unique_ptr<ClienteTransferencia> CriaCliente() { return std::unique_ptr<ClienteTransferencia>(Modulo().criaCliente()); }
}  // namespace Transferencia
