// SIGTERM, SIGINT and SIGHUP, and the Firebird client's shutdown on a signal, as one request to
// end the program, delivered on the GUI thread.
#include "app/SinaisFim.h"

#include <QSocketNotifier>

#include <ibase.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFim[2] = {-1, -1};
const int SinaisTratados[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: one write, errno kept.
void Avisa()
{
    const int errnoAntes = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFim[1], &byte, 1);
    errno = errnoAntes;
}

extern "C" void TrataSinal(int)
{
    Avisa();
}

// Called by the Firebird client (on a thread of its own) before it shuts its connections down.
// A signal is the program's to handle: refuse the client's shutdown and ask for the orderly end.
extern "C" int TrataFimFirebird(const int razao, const int, void *)
{
    if (razao != fb_shutrsn_signal)
        return 0;
    Avisa();
    return 1;
}

}  // namespace

SinaisFim::SinaisFim(QObject *pai) : QObject(pai)
{
    if (pipeFim[0] < 0 && ::pipe2(pipeFim, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notificador = new QSocketNotifier(pipeFim[0], QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, &SinaisFim::le);

    struct sigaction acao = {};
    acao.sa_handler = TrataSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (const int s : SinaisTratados)
        sigaction(s, &acao, nullptr);

    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, TrataFimFirebird, fb_shut_confirmation, nullptr);
}

SinaisFim::~SinaisFim()
{
    struct sigaction padrao = {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    for (const int s : SinaisTratados)
        sigaction(s, &padrao, nullptr);
}

void SinaisFim::le()
{
    char bytes[64];
    bool algum = false;
    while (::read(pipeFim[0], bytes, sizeof bytes) > 0)
        algum = true;
    if (algum)
        emit fimPedido();
}
