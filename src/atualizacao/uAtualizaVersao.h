#pragma once
// The update window: checks again, asks, downloads the signed archive of the new version and
// unpacks it into the folder "Update".
#include <QDialog>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class ClienteTransferencia;

class TFrmAtualizacao : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAtualizacao(QWidget *dono = nullptr);
    ~TFrmAtualizacao() override;

    // The press of BtnVerifica.
    void VerificaAtualizacao();
    // Downloads the archive and its signature, checks it and unpacks it; true on success.
    bool BaixaAtualizacao();

    QLabel *lblMsg = nullptr;
    QPushButton *BtnVerifica = nullptr;
    QLabel *lblBaixando1 = nullptr;
    QLabel *lblBaixando2 = nullptr;
    QLabel *Animate1 = nullptr;
    QMovie *Clipe = nullptr;
    QProgressBar *gauge = nullptr;
    QLabel *StatusBar1 = nullptr;

    qint64 STime = 0;  // ms since the epoch when the archive's download began; 0 before
    quint32 BytesTotal = 0;
    QString host1, usr1, psw1, host2, usr2, psw2;
    int porta1 = 0;
    int porta2 = 0;
    QString NomeExe;
    QString NomeArquivo;
    QString NomeProduto;
    bool Atualizou = false;

protected:
    void closeEvent(QCloseEvent *evento) override;
    void reject() override;

private:
    void FormClose();
    void Status(const QString &texto);
    // Runs the step on a worker thread while this thread keeps the window alive; rethrows its error.
    void EmSegundoPlano(const std::function<void()> &passo);
    // A download of the window with its progress and the end-of-transfer notice (or quietly).
    void Baixa(const QString &nome, bool comProgresso = true);
    void Progresso(qint64 recebidos);
    void Pausa(int milissegundos);

    std::unique_ptr<ClienteTransferencia> idFTP;
    bool m_fechado = false;
};

// Creates the window, shows it modally and returns whether an archive was downloaded and unpacked.
bool AbreAtualizacao(const QString &produto, const QString &arquivo);

// The progress line: " Recebendo 1024 de 2048  -    (1,50 Kb/s)".
QString TextoProgresso(qint64 recebidos, quint32 total, double taxa);
QString TextoProgresso(qint64 recebidos, quint32 total, double taxa, const QLocale &local);

// The transfer rate in kilobytes per second for the bytes received `decorridoMs` after the start;
// `anterior` when no time has passed.
double TaxaTransferencia(qint64 recebidos, qint64 decorridoMs, double anterior);

// Texts of the window's own for the checks of the archive.
extern const QString TextoSemAssinatura;       // the signature file could not be downloaded
extern const QString TextoAssinaturaInvalida;  // the archive is not signed with the maker's key
extern const QString TextoEntradaInsegura;     // an entry would leave the "Update" folder
