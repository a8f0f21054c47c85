// Operating-system services: tick counter, library names, share paths.
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Checks three operating-system services reached through free functions of plataforma: the
// millisecond tick counter, the shared-library file name built from a base name, and the mapping
// of Windows-style paths (UNC shares, drive letters, relative and POSIX paths) onto a local share
// root. The path tests set the share root with DefineRaizCompartilhamentos for a single
// CaminhoLocal call and put the previous root back before comparing. A failed comparison therefore
// cannot leave the test root in place for the next row or slot. The case-insensitive rows build a
// real folder tree under a temporary directory, because matching host and share against mounted
// folders needs folders on disk.
class TestePlataforma : public QObject {
    Q_OBJECT

private slots:
    // The counter advances with time (it is the base of the busy waits).
    void contadorAvanca()
    {
        const quint32 antes = plataforma::ContadorMs();
        QThread::msleep(30);
        const quint32 depois = plataforma::ContadorMs();
        // The difference is taken in quint32, so a counter that wraps between the two reads still
        // gives the elapsed span: antes = 4294967290 and depois = 24 give 30. The bound is 29, one
        // below the 30 ms slept.
        QVERIFY2(quint32(depois - antes) >= 29, qPrintable(QString::number(quint32(depois - antes))));
    }

    void nomeBiblioteca()
    {
        // The expected name puts "lib" before the base name and ".so" after it.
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
        // The drive letter is upper-cased and becomes a folder under the root: x: gives /raiz/X.
        QTest::newRow("unidade") << QStringLiteral("x:\\Dados\\Tavolin.fdb") << QStringLiteral("/raiz/X/Dados/Tavolin.fdb");
        // Relative paths stay relative and only have their separators turned into '/'; absolute
        // POSIX paths pass through unchanged.
        QTest::newRow("relativo") << QStringLiteral("DLLs\\NerixGeral.ini") << QStringLiteral("DLLs/NerixGeral.ini");
        QTest::newRow("absoluto") << QStringLiteral("/opt/tavolin/Tavolin.ini") << QStringLiteral("/opt/tavolin/Tavolin.ini");
        QTest::newRow("subida nao sai do servidor") << QStringLiteral("\\\\SERVIDOR\\..\\..\\etc\\passwd")
                                                    << QStringLiteral("/raiz/SERVIDOR/etc/passwd");
        // A climb with ".." stops at the share. DLLs\.. returns to KYV, the next two ".." are
        // absorbed there, and OUTRO\x lands under KYV. In the row above, with no real share, the
        // server is the floor.
        QTest::newRow("subida nao sai do compartilhamento")
            << QStringLiteral("\\\\SERVIDOR\\KYV\\DLLs\\..\\..\\..\\OUTRO\\x") << QStringLiteral("/raiz/SERVIDOR/KYV/OUTRO/x");
        QTest::newRow("subida dentro do compartilhamento")
            << QStringLiteral("\\\\SERVIDOR\\KYV\\DLLs\\..\\Tavolin\\") << QStringLiteral("/raiz/SERVIDOR/KYV/Tavolin/");
        QTest::newRow("subida nao sai da unidade") << QStringLiteral("F:\\..\\..\\etc") << QStringLiteral("/raiz/F/etc");
        QTest::newRow("barras normais") << QStringLiteral("//SERVIDOR/KYV/DLLs/") << QStringLiteral("/raiz/SERVIDOR/KYV/DLLs/");
        QTest::newRow("barras misturadas") << QStringLiteral("\\\\SERVIDOR/KYV\\DLLs") << QStringLiteral("/raiz/SERVIDOR/KYV/DLLs");
    }
    void caminhoLocal()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, esperado);
        const QString antes = plataforma::RaizCompartilhamentos();
        // The root is set only around the one call and restored before QCOMPARE, because QCOMPARE
        // returns from the slot on failure and would skip a later restore.
        plataforma::DefineRaizCompartilhamentos(QStringLiteral("/raiz"));
        const QString obtido = plataforma::CaminhoLocal(caminho);
        plataforma::DefineRaizCompartilhamentos(antes);
        QCOMPARE(obtido, esperado);
    }

    // Host and share match the mounted folders without regard to case, as on Windows.
    void servidorECompartilhamentoSemCaixa_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("relativo");  // under the root
        // Host and share take the spelling of the folder that exists (servidor/Kyv), while the
        // rest of the path keeps the caller's case (DLLs, Tavolin.ini).
        QTest::newRow("maiusculas") << QStringLiteral("\\\\SERVIDOR\\KYV\\DLLs\\") << QStringLiteral("servidor/Kyv/DLLs/");
        QTest::newRow("minusculas") << QStringLiteral("//servidor/kyv/Tavolin.ini") << QStringLiteral("servidor/Kyv/Tavolin.ini");
        // No OUTRO folder exists, so host and share keep the spelling given.
        QTest::newRow("servidor nao montado") << QStringLiteral("\\\\OUTRO\\KYV") << QStringLiteral("OUTRO/KYV");
        QTest::newRow("unidade") << QStringLiteral("f:\\Dados") << QStringLiteral("F/Dados");
    }
    void servidorECompartilhamentoSemCaixa()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, relativo);
        QTemporaryDir raiz;
        // Only servidor/Kyv/DLLs and F are created; every other host or share in the rows has no
        // folder to match.
        QVERIFY(QDir(raiz.path()).mkpath(QStringLiteral("servidor/Kyv/DLLs")));
        QVERIFY(QDir(raiz.path()).mkpath(QStringLiteral("F")));
        const QString antes = plataforma::RaizCompartilhamentos();
        plataforma::DefineRaizCompartilhamentos(raiz.path());
        const QString obtido = plataforma::CaminhoLocal(caminho);
        plataforma::DefineRaizCompartilhamentos(antes);
        // The expected path is built from the temporary root because QTemporaryDir picks a
        // different path on each run.
        QCOMPARE(obtido, raiz.path() + QLatin1Char('/') + relativo);
    }
};

QTEST_GUILESS_MAIN(TestePlataforma)
#include "tst_Plataforma.moc"
