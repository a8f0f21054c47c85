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
    r.dwDisplayType = RESOURCEDISPLAYTYPE_SERVER;
    r.dwUsage = RESOURCEUSAGE_CONTAINER;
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
        const ResultadoEnumeracao r = EnumeraRecursos(RESOURCETYPE_DISK, nullptr);
        QVERIFY(r.ok);
        QCOMPARE(r.recursos.size(), 1);
        QCOMPARE(r.recursos[0].lpRemoteName, QStringLiteral("\\\\FALSO"));
        QCOMPARE(visto, nullptr);
        QCOMPARE(tipoVisto, RESOURCETYPE_DISK);

        // Removed, the system's enumeration answers again: a share is no level to read.
        DefineEnumeradorRede({});
        RecursoRede compartilhamento;
        compartilhamento.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
        compartilhamento.lpRemoteName = QStringLiteral("\\\\FALSO\\KYV");
        QVERIFY(!EnumeraRecursos(RESOURCETYPE_DISK, &compartilhamento).ok);
    }

    void niveisQueNaoSeLeem_data()
    {
        QTest::addColumn<quint32>("tipo");
        QTest::addColumn<quint32>("exibicao");
        QTest::addColumn<QString>("nome");
        QTest::newRow("compartilhamento") << RESOURCETYPE_DISK << RESOURCEDISPLAYTYPE_SHARE << "\\\\127.0.0.1\\KYV";
        QTest::newRow("servidor sem nome") << RESOURCETYPE_DISK << RESOURCEDISPLAYTYPE_SERVER << "\\\\";
        QTest::newRow("grupo sem nome") << RESOURCETYPE_DISK << RESOURCEDISPLAYTYPE_DOMAIN << "";
        QTest::newRow("impressoras") << quint32(2) << RESOURCEDISPLAYTYPE_SERVER << "\\\\127.0.0.1";
    }

    void niveisQueNaoSeLeem()
    {
        QFETCH(quint32, tipo);
        QFETCH(quint32, exibicao);
        QFETCH(QString, nome);
        RecursoRede pai;
        pai.dwDisplayType = exibicao;
        pai.dwUsage = RESOURCEUSAGE_CONTAINER;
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
        const ResultadoEnumeracao r = EnumeraRecursos(RESOURCETYPE_DISK, &pai);
        QVERIFY(smbclientCarregada());
        QVERIFY(r.ok);
        QStringList nomes;
        for (const RecursoRede &e : r.recursos) {
            nomes << e.lpRemoteName;
            QCOMPARE(e.dwDisplayType, RESOURCEDISPLAYTYPE_SHARE);
            QCOMPARE(e.dwUsage, RESOURCEUSAGE_CONNECTABLE);
            QVERIFY(!e.container());
        }
        QVERIFY2(nomes.contains(QStringLiteral("\\\\127.0.0.1\\KYV")), qPrintable(nomes.join(u' ')));
        for (const QString &n : nomes)
            QVERIFY2(!n.endsWith(QLatin1Char('$')), qPrintable(n));  // OCULTO$ and IPC$ stay hidden
    }

    // Whatever the root gives here (nothing, without a browse master) are workgroups to open.
    void raiz()
    {
        const ResultadoEnumeracao r = EnumeraRecursos(RESOURCETYPE_DISK, nullptr);
        if (!r.ok)
            QVERIFY(r.recursos.isEmpty());
        for (const RecursoRede &e : r.recursos) {
            QCOMPARE(e.dwDisplayType, RESOURCEDISPLAYTYPE_DOMAIN);
            QVERIFY(e.container());
        }
    }
};

QTEST_GUILESS_MAIN(TesteEnumeracaoRede)
#include "tst_EnumeracaoRede.moc"
