#pragma once
// The version check: asks the update server whether a newer version of the program was published.
#include "atualizacao/ServidoresAtualizacao.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClienteTransferencia;

class TCheckVersion {
public:
    // Keeps both texts and creates the FTP client. The server pair is read from the settings
    // unless given (the thread reads it on the GUI thread before it starts).
    TCheckVersion(const QString &aNomeProduto, const QString &aVersaoAtual,
                  std::optional<ParServidores> servidores = std::nullopt, const std::atomic<bool> *abandona = nullptr);
    ~TCheckVersion();

    // True when the server's version file names a version whose key is greater than VersaoAtual.
    // Never raises and never shows anything: every failure gives false.
    bool TemVersaoNova();

    QString VersaoAtual;
    QString NomeProduto;
    QString host[2];
    QString usr[2];
    QString psw[2];
    int porta[2] = {0, 0};

private:
    bool TemInternet();
    bool ConectaServidor();

    std::optional<ParServidores> m_servidores;
    const std::atomic<bool> *m_abandona = nullptr;
    std::unique_ptr<ClienteTransferencia> idFTP;
};

// Whether the operating system reports a network connection: Qt's network information where a
// backend can tell; where none can, yes (the check then simply fails quietly).
bool TemConexaoInternet();

// The background check started when the main window is first shown. It frees itself when its run
// ends and nobody waits for it; its one result reaches `mostra` on the GUI thread (through
// `janela`'s thread), and only when the check ended without an error.
class TVerificaAtu : public QThread {
    Q_OBJECT
public:
    // Creates the thread and starts it; reads the server settings first, on the calling thread.
    // Null when the check is switched off for a test.
    static TVerificaAtu *Inicia(QObject *janela, std::function<void(bool)> mostra);

signals:
    void resultado(bool nova);

protected:
    void run() override;

private:
    TVerificaAtu();
    // When the program ends with the check still running: its transfer is cut off and the end
    // waits for it a short while, so that the check never runs while the program's own parts
    // are being taken down.
    void Abandona();
    std::atomic<bool> m_abandonada{false};
    ParServidores m_servidores;
    QString m_programa;
};

// Test seams of the check.
namespace VerificacaoTeste {
// The answer TemConexaoInternet gives from now on (nullopt: ask the platform again).
void DefineInternet(std::optional<bool> conectado);
// How many times a server was contacted since the last reset.
int Conexoes();
void ZeraConexoes();
// The program file whose version the thread reads (empty: the running program).
void DefinePrograma(const QString &caminho);
// From now on TVerificaAtu::Inicia starts nothing (the start-up benchmark's floor).
void DesligaVerificacao(bool desligada);
// How many times the check was asked to start (TVerificaAtu::Inicia) since the last reset.
int Inicios();
void ZeraInicios();
}  // namespace VerificacaoTeste
