#pragma once
// Tests that need a service the test command starts (the Firebird server, CUPS with its PDF queue,
// Samba) or a tool it installs. Run by hand without it, such a test skips and says what to start;
// under CI (CI=true) it fails instead, because a skip would be counted as a pass with nothing run.
//
//     void initTestCase() {
//         EXIGE_SERVICO(ServidorResponde(), "no Firebird server on 127.0.0.1:3050 (scripts/services/firebird.sh start)");
//     }
//
// Usable wherever QSKIP is (a test function or initTestCase); the second argument is any text.
#include <QString>
#include <QtTest>

namespace ServicoTeste {

// True when the environment variable CI holds "true" or "1" (any case).
bool EmCI();

// The words of the report: the reason, and under CI that the service is required there.
QString Relato(const QString &motivo);

}  // namespace ServicoTeste

#define EXIGE_SERVICO(disponivel, motivo)                                                         \
    do {                                                                                          \
        if (!(disponivel)) {                                                                      \
            const QByteArray relato_ = ServicoTeste::Relato(QString(motivo)).toUtf8();           \
            if (ServicoTeste::EmCI())                                                             \
                QFAIL(relato_.constData());                                                       \
            QSKIP(relato_.constData());                                                           \
        }                                                                                         \
    } while (false)
