// Every input kept for the fuzzing targets (the seeds and each input that once made one fail),
// run through the targets' work in the ordinary build.
#include "AlvosFuzz.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TesteCorpusFuzz : public QObject {
    Q_OBJECT

    static void Entradas(const QString &alvo)
    {
        // CORPUS_FUZZ must expand to a string literal for QStringLiteral. Each target reads the
        // subfolder named after it, for example CORPUS_FUZZ/arquivo_ini.
        const QDir pasta(QStringLiteral(CORPUS_FUZZ) + QLatin1Char('/') + alvo);
        const QStringList arquivos = pasta.entryList(QDir::Files, QDir::Name);
        // A missing or empty folder fails the data function and names the path, rather than
        // passing with no rows.
        QVERIFY2(!arquivos.isEmpty(), qPrintable(pasta.path()));
        for (const QString &nome : arquivos) {
            QFile f(pasta.filePath(nome));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Rows are named target/file and taken in name order, so a failing input is reported
            // by its file name.
            QTest::newRow(qPrintable(alvo + QLatin1Char('/') + nome)) << f.readAll();
        }
    }

private slots:
    void arquivoIni_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        Entradas(QStringLiteral("arquivo_ini"));
    }
    void arquivoIni()
    {
        QFETCH(QByteArray, entrada);
        // The row's bytes are passed as they are, an empty file included; the test fails when the
        // target returns false.
        QVERIFY(FuzzArquivoIni(reinterpret_cast<const uint8_t *>(entrada.constData()), size_t(entrada.size())));
    }

    void registroVersao_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        Entradas(QStringLiteral("registro_versao"));
    }
    void registroVersao()
    {
        QFETCH(QByteArray, entrada);
        QVERIFY(FuzzRegistroVersao(reinterpret_cast<const uint8_t *>(entrada.constData()), size_t(entrada.size())));
    }

    void desempacota_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        Entradas(QStringLiteral("desempacota"));
    }
    void desempacota()
    {
        QFETCH(QByteArray, entrada);
        QVERIFY(FuzzDesempacota(reinterpret_cast<const uint8_t *>(entrada.constData()), size_t(entrada.size())));
    }
};

// The targets need only a core application object, not a GUI one.
QTEST_GUILESS_MAIN(TesteCorpusFuzz)
#include "TesteCorpusFuzz.moc"
