#pragma once
// A CUPS scheduler of the test's own: cupsd in a temporary folder, listening only on a local socket
// there, with queues the test makes and changes (no default printer, a queue refusing jobs, a
// stopped queue) and a scheduler the test may stop. The shared scheduler of the test command is
// never touched.
//
//     CupsTeste cups;
//     EXIGE_SERVICO(CupsTeste::Indisponivel().isEmpty(), CupsTeste::Indisponivel());
//     QVERIFY2(cups.inicia(), qPrintable(cups.erro()));
//     qputenv("CUPS_SERVER", cups.socket().toLocal8Bit());   // before this process asks CUPS anything
//     QVERIFY(cups.criaFila("Fila_A"));
//
// Queues print to /dev/null; with the PDF queue's driver installed (printer-driver-cups-pdf) they
// use it (600 dpi), else they are raw queues. cupsd runs as root (it hands the jobs to the user lp).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CupsTeste {
public:
    CupsTeste() = default;
    ~CupsTeste();
    CupsTeste(const CupsTeste &) = delete;
    CupsTeste &operator=(const CupsTeste &) = delete;

    // Why a private scheduler cannot run here (no cupsd or lpadmin, not root); empty when it can.
    static QString Indisponivel();

    // Starts the scheduler (again, after para()) and waits until it answers. False: erro() says why.
    bool inicia();
    // Stops it and waits for its end.
    void para();
    bool rodando() const;
    // Where clients reach it (for CUPS_SERVER or cupsSetServer).
    QString socket() const;

    // A queue printing to /dev/null, enabled and accepting jobs, never the default by itself.
    bool criaFila(const QString &nome);
    // A CUPS command line tool (lpadmin, cupsreject, cupsdisable, lpstat...) run against this
    // scheduler. Its exit code, -1 when it did not run; `saida` gets its standard output.
    int executa(const QString &programa, const QStringList &args, QString *saida = nullptr);
    // Every job the queue has had (pending or done), as lpstat lists them.
    QStringList trabalhos(const QString &fila);

    QString erro() const { return m_erro; }

private:
    bool escreveConfiguracao();

    QTemporaryDir m_pasta;
    QProcess m_cupsd;
    QString m_erro;
};
