// Operating-system services: tick counter, library names, share paths.
#include "plataforma/Plataforma.h"

#include <QTest>
#include <QThread>

class TestePlataforma : public QObject {
    Q_OBJECT

private slots:
    // The counter advances with time (it is the base of the busy waits).
    void contadorAvanca()
    {
        const quint32 antes = plataforma::ContadorMs();
        QThread::msleep(30);
        const quint32 depois = plataforma::ContadorMs();
        QVERIFY2(quint32(depois - antes) >= 29, qPrintable(QString::number(quint32(depois - antes))));
    }

    void nomeBiblioteca()
    {
        QCOMPARE(plataforma::NomeBiblioteca(QStringLiteral("NerixGeral")), QStringLiteral("libNerixGeral.so"));
    }

    void caminhoLocal_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("compartilhamento") << QStringLiteral("\\\\SERVIDOR\\KYV\\DLLs\\NerixGeral.dll")
                                          << QStringLiteral("/raiz/SERVIDOR/KYV/DLLs/NerixGeral.dll");
        QTest::newRow("compartilhamento com barra final") << QStringLiteral("\\\\SERVIDOR\\KYV\\")
                                                          << QStringLiteral("/raiz/SERVIDOR/KYV/");
        QTest::newRow("unidade") << QStringLiteral("x:\\Dados\\Tavolin.fdb") << QStringLiteral("/raiz/X/Dados/Tavolin.fdb");
        QTest::newRow("relativo") << QStringLiteral("DLLs\\NerixGeral.ini") << QStringLiteral("DLLs/NerixGeral.ini");
        QTest::newRow("absoluto") << QStringLiteral("/opt/tavolin/Tavolin.ini") << QStringLiteral("/opt/tavolin/Tavolin.ini");
        QTest::newRow("subida nao sai da raiz") << QStringLiteral("\\\\SERVIDOR\\..\\..\\etc\\passwd")
                                                << QStringLiteral("/raiz/etc/passwd");
    }
    void caminhoLocal()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, esperado);
        const QString antes = plataforma::RaizCompartilhamentos();
        plataforma::DefineRaizCompartilhamentos(QStringLiteral("/raiz"));
        const QString obtido = plataforma::CaminhoLocal(caminho);
        plataforma::DefineRaizCompartilhamentos(antes);
        QCOMPARE(obtido, esperado);
    }
};

QTEST_GUILESS_MAIN(TestePlataforma)
#include "tst_Plataforma.moc"
