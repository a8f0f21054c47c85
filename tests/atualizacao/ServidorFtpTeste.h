#pragma once
// The loopback FTP servers started by scripts/services/ftp.sh: where they listen, the test
// accounts and their folders, and the check that they run (under CI a missing server fails).
#include "apoio/ServicoTeste.h"
#include "atualizacao/ServidoresAtualizacao.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTcpSocket>
#include <QTest>

namespace ServidorFtpTeste {

// 1: primary, 2: secondary, 3: the slow one (1 MB/s).
inline int Porta(int n)
{
    const QByteArray v = qgetenv(QByteArray("TAVOLIN_FTP_PORTA") + QByteArray::number(n));
    return v.isEmpty() ? 2120 + n : v.toInt();
}

inline QString Base()
{
    const QByteArray v = qgetenv("TAVOLIN_FTP_BASE");
    return v.isEmpty() ? QStringLiteral("/tmp/tavolin-ftp") : QString::fromLocal8Bit(v);
}

// The folder of an account on a server.
inline QString Pasta(int n, const QString &conta)
{
    static const char *const nomes[] = {"", "/primario/", "/secundario/", "/lento/"};
    return Base() + QLatin1String(nomes[n]) + conta;
}

inline ServidorAtualizacao Servidor(int n, const QString &conta, const QString &senha)
{
    return ServidorAtualizacao{QStringLiteral("127.0.0.1"), Porta(n), conta, senha};
}

// A loopback port where nothing listens.
inline int PortaFechada()
{
    return 1;
}

inline bool Responde(int porta)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(porta));
    return s.waitForConnected(2000);
}

// Empties an account's folder on every server.
inline void Limpa(const QString &conta)
{
    for (int n = 1; n <= 3; ++n) {
        QDir d(Pasta(n, conta));
        d.removeRecursively();
        QDir().mkpath(d.path());
    }
}

inline bool Grava(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(conteudo) == conteudo.size();
}

}  // namespace ServidorFtpTeste

// In initTestCase: both servers answer, or the class fails under CI and is skipped elsewhere.
#define EXIGE_SERVIDOR_FTP()                                                                       \
    EXIGE_SERVICO(ServidorFtpTeste::Responde(ServidorFtpTeste::Porta(1))                               \
                      && ServidorFtpTeste::Responde(ServidorFtpTeste::Porta(2))                        \
                      && ServidorFtpTeste::Responde(ServidorFtpTeste::Porta(3)),                       \
                  "the FTP servers of scripts/services/ftp.sh do not answer (bash scripts/services/ftp.sh start)")
