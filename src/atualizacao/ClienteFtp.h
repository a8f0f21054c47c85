#pragma once
// The update servers' client over libcurl: FTP in passive mode with binary transfers (TLS when the
// server offers it, never required), and the ftps:// and https:// addresses the same way.
// One thread uses a client at a time; Aborta may be called from any thread.
#include "atualizacao/ServidoresAtualizacao.h"

#include <QString>

#include <atomic>
#include <functional>

class TClienteFtp {
public:
    TClienteFtp();
    ~TClienteFtp();
    TClienteFtp(const TClienteFtp &) = delete;
    TClienteFtp &operator=(const TClienteFtp &) = delete;

    // The server of the next connection. Passive mode is the only mode.
    void Define(const ServidorAtualizacao &servidor);
    // Connects and logs in; raises Erro with the failure's text.
    void Conecta();
    bool Conectado() const { return m_conectado; }
    // Closes the connection; a transfer running on another thread is aborted.
    void Desconecta();
    // Makes the running transfer (or the next one) end with an error.
    void Aborta();
    // A flag of the owner's that, once set, aborts like Aborta (it must outlive the client).
    void AbortaCom(const std::atomic<bool> *externo) { m_abortarExterno = externo; }

    // The size of a file on the server (FTP SIZE); raises Erro.
    qint64 Tamanho(const QString &nome);
    // Downloads a file of the server to `destino`, replacing a file of that name only once the
    // whole file arrived; raises Erro and leaves an earlier file untouched.
    void Baixa(const QString &nome, const QString &destino);

    // Called on the transferring thread with the bytes received so far.
    std::function<void(qint64)> Progresso;

    // The address of a file: the server's base address followed by the name.
    QString Endereco(const QString &nome) const;

private:
    struct Curl;
    void Prepara(const QString &endereco);
    void Executa();
    bool Abortado() const;

    Curl *m_curl = nullptr;
    ServidorAtualizacao m_servidor;
    bool m_conectado = false;
    std::atomic<bool> m_abortar{false};
    const std::atomic<bool> *m_abortarExterno = nullptr;
    qint64 m_ultimoProgresso = -1;
};

// The text given when a transfer is cut off by Aborta.
extern const QString TextoTransferenciaCancelada;  // "Transferência cancelada"
