#pragma once
// The ends asked from outside (SIGTERM, SIGINT, SIGHUP: kill, Ctrl+C in a terminal, a session's
// end) turned into one call on the GUI thread, so that the program ends in order: the open
// question answered no, the seal handed back, FormClose run.
//
// The signal handlers only write one byte into a pipe (a self-pipe, safe in a handler); a socket
// notifier reads it on the GUI thread. Once a database is attached the Firebird client takes
// SIGINT and SIGTERM for its own shutdown: a shutdown callback refuses that shutdown (so the
// connection stays usable for FormClose) and writes into the same pipe.
#include <QObject>

class QSocketNotifier;

class SinaisFim : public QObject {
    Q_OBJECT
public:
    // Installs the handlers and the Firebird callback; one instance per process.
    explicit SinaisFim(QObject *pai = nullptr);
    ~SinaisFim() override;

signals:
    // The program was asked to end (on the GUI thread; one signal may be reported twice, by the
    // handler and by the Firebird client's callback: the receiver acts on the first).
    void fimPedido();

private:
    void le();

    QSocketNotifier *m_notificador = nullptr;
};
