#pragma once
// The CUPS client library, loaded the first time printing needs it (never at program start, so a
// start does not pay for it): the queue's own resolution, its state, and the outcome of the last
// job handed to it. Without the library (another platform, or libcups missing) every answer is
// "CUPS does not say".
#include <QString>

// The library could be loaded and has what is used here.
bool CupsDisponivel();

// The queue's default resolution (printer-resolution-default, or its "Resolution" option such as
// "600dpi"); 0 when CUPS does not say.
int ResolucaoPadraoCups(const QString &fila);

// Why the queue cannot print now: the text when CUPS reports it stopped (a job sent to it would
// wait, nothing would come out); empty when it can print or CUPS does not say.
QString MotivoFilaParadaCups(const QString &fila);

// Before a job is handed over: forgets the outcome of earlier requests of this thread.
void LimpaErroCups();
// After a job was handed over (Qt's print engine sends it and ignores the answer): CUPS's own text
// of the failure of the last request of this thread, empty when it succeeded.
QString ErroUltimoPedidoCups();

// Points the client at another scheduler (a socket path or host[:port]); empty gives back the
// default. For tests with a private scheduler.
void DefineServidorCups(const QString &servidor);
