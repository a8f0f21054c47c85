// The network enumeration: the test seam, and SMB browsing against the loopback server that
// scripts/services/samba.sh starts (share KYV, hidden share OCULTO$).
#include "apoio/ServicoTeste.h"
#include "plataforma/EnumeracaoRede.h"

#include <QFile>
#include <QTcpSocket>
#include <QtTest>

using namespace plataforma;

namespace {

RecursoRede servidor(const QString &nome)
{
    RecursoRede r;
    r.dwDisplayType = ExibeServidor;
    r.dwUsage = UsoConteiner;
    r.lpRemoteName = nome;
    return r;
}

// Whether the Samba client library is mapped into this process.
bool smbclientCarregada()
{
    QFile mapas(QStringLiteral("/proc/self/maps"));
    return mapas.open(QIODevice::ReadOnly) && mapas.readAll().contains("/libsmbclient.so");
}

bool servidorSmbLocal()
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 445);
    return s.waitForConnected(2000);
}

}  // namespace

class TesteEnumeracaoRede : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { DefineEnumeradorRede({}); }

    void enumeradorDeTeste()
    {
        const RecursoRede *visto = reinterpret_cast<const RecursoRede *>(1);
        quint32 tipoVisto = 0;
        DefineEnumeradorRede([&](quint32 tipo, const RecursoRede *pai) {
            visto = pai;
            tipoVisto = tipo;
            ResultadoEnumeracao r;
            r.ok = true;
            r.recursos.append(servidor(QStringLiteral("\\\\FALSO")));
            return r;
        });
        const ResultadoEnumeracao r = EnumeraRecursos(TipoDisco, nullptr);
        QVERIFY(r.ok);
        QCOMPARE(r.recursos.size(), 1);
        QCOMPARE(r.recursos[0].lpRemoteName, QStringLiteral("\\\\FALSO"));
        QCOMPARE(visto, nullptr);
        QCOMPARE(tipoVisto, TipoDisco);

        // Removed, the system's enumeration answers again: a share is no level to read.
        DefineEnumeradorRede({});
        RecursoRede compartilhamento;
        compartilhamento.dwDisplayType = ExibeCompartilhamento;
        compartilhamento.lpRemoteName = QStringLiteral("\\\\FALSO\\KYV");
        QVERIFY(!EnumeraRecursos(TipoDisco, &compartilhamento).ok);
    }

    void niveisQueNaoSeLeem_data()
    {
        QTest::addColumn<quint32>("tipo");
        QTest::addColumn<quint32>("exibicao");
        QTest::addColumn<QString>("nome");
        QTest::newRow("compartilhamento") << TipoDisco << ExibeCompartilhamento << "\\\\127.0.0.1\\KYV";
        QTest::newRow("servidor sem nome") << TipoDisco << ExibeServidor << "\\\\";
        QTest::newRow("grupo sem nome") << TipoDisco << ExibeDominio << "";
        QTest::newRow("impressoras") << quint32(2) << ExibeServidor << "\\\\127.0.0.1";
    }

    void niveisQueNaoSeLeem()
    {
        QFETCH(quint32, tipo);
        QFETCH(quint32, exibicao);
        QFETCH(QString, nome);
        RecursoRede pai;
        pai.dwDisplayType = exibicao;
        pai.dwUsage = UsoConteiner;
        pai.lpRemoteName = nome;
        const ResultadoEnumeracao r = EnumeraRecursos(tipo, &pai);
        QVERIFY(!r.ok);
        QVERIFY(r.recursos.isEmpty());
    }

    // A server's level lists its visible disk shares, as connectable leaves under its name. The
    // Samba client library is loaded by this first walk, not before.
    void compartilhamentosDoServidor()
    {
        EXIGE_SERVICO(servidorSmbLocal(), "no SMB server on 127.0.0.1:445 (scripts/services/samba.sh starts one)");
        QVERIFY(!smbclientCarregada());
        const RecursoRede pai = servidor(QStringLiteral("\\\\127.0.0.1"));
        const ResultadoEnumeracao r = EnumeraRecursos(TipoDisco, &pai);
        QVERIFY(smbclientCarregada());
        QVERIFY(r.ok);
        QStringList nomes;
        for (const RecursoRede &e : r.recursos) {
            nomes << e.lpRemoteName;
            QCOMPARE(e.dwDisplayType, ExibeCompartilhamento);
            QCOMPARE(e.dwUsage, UsoConectavel);
            QVERIFY(!e.container());
        }
        QVERIFY2(nomes.contains(QStringLiteral("\\\\127.0.0.1\\KYV")), qPrintable(nomes.join(u' ')));
        for (const QString &n : nomes)
            QVERIFY2(!n.endsWith(QLatin1Char('$')), qPrintable(n));  // OCULTO$ and IPC$ stay hidden
    }

    // Whatever the root gives here (nothing, without a browse master) are workgroups to open.
    void raiz()
    {
        const ResultadoEnumeracao r = EnumeraRecursos(TipoDisco, nullptr);
        if (!r.ok)
            QVERIFY(r.recursos.isEmpty());
        for (const RecursoRede &e : r.recursos) {
            QCOMPARE(e.dwDisplayType, ExibeDominio);
            QVERIFY(e.container());
        }
    }
};

QTEST_GUILESS_MAIN(TesteEnumeracaoRede)
#include "tst_EnumeracaoRede.moc"
