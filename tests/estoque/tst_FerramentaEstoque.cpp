// The stock tool: loading batches (ranges and files), refusing a whole batch for one bad line or one
// seal already there, counting per state and listing.
#include "ApoioEstoque.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace apoio_estoque;

class tst_FerramentaEstoque : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_ini;

    QString arquivoLote(const QByteArray &conteudo)
    {
        const QString nome = m_dir->path() + QStringLiteral("/lote.txt");
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            return QString();
        return nome;
    }

    Saida carrega(const QString &origem)
    {
        return RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"), origem});
    }

    QByteArray estoqueEmDisco() const
    {
        QFile f(m_dir->path() + QStringLiteral("/NerixGeral.estoque"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_ini = m_dir->path() + QStringLiteral("/NerixGeral.ini");
    }

    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void faixaCriaIniEEstoque()
    {
        const Saida s = carrega(QStringLiteral("XBCD00001-XBCD01000"));
        QCOMPARE(s.codigo, 0);
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[Estoque]\r\nArquivo=NerixGeral.estoque\r\n"));

        const QList<QStringList> linhas = Lista(m_ini);
        QCOMPARE(linhas.size(), 1000);
        QCOMPARE(linhas.first().value(0), QStringLiteral("XBCD00001"));
        QCOMPARE(linhas.last().value(0), QStringLiteral("XBCD01000"));
        QSet<QString> codigos;
        for (const QStringList &l : linhas) {
            QCOMPARE(l.size(), 3);
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{3}$")).match(l[1]).hasMatch(), qPrintable(l[1]));
            QCOMPARE(l[2], QStringLiteral("livre"));
            codigos.insert(l[1]);
        }
        QVERIFY(codigos.size() > 100);  // random codes, not one code for all

        // A second batch goes after the first, in load order.
        QCOMPARE(carrega(QStringLiteral("XBCE00001-XBCE00010")).codigo, 0);
        const QList<QStringList> depois = Lista(m_ini);
        QCOMPARE(depois.size(), 1010);
        QCOMPARE(depois[1000].value(0), QStringLiteral("XBCE00001"));
    }

    void arquivoDeLinhas()
    {
        const QString lote = arquivoLote("XBCD12345 ABC\r\n\r\n  XBCD12346\tA1Z  \nXYZW00001 999\n");
        QCOMPARE(carrega(lote).codigo, 0);
        const QList<QStringList> linhas = Lista(m_ini);
        QCOMPARE(linhas, (QList<QStringList>{{QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("livre")},
                                             {QStringLiteral("XBCD12346"), QStringLiteral("A1Z"), QStringLiteral("livre")},
                                             {QStringLiteral("XYZW00001"), QStringLiteral("999"), QStringLiteral("livre")}}));
    }

    // One bad line, or one seal already in the stock, refuses the whole batch: the stock on disk is
    // byte for byte what it was, and the message names the line.
    void loteRecusadoInteiro_data()
    {
        QTest::addColumn<QByteArray>("lote");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("número curto") << QByteArray("XBCE00001 ABC\nXBCE0002 ABC\n") << QStringLiteral("linha 2");
        QTest::newRow("código longo") << QByteArray("XBCE00001 ABCD\n") << QStringLiteral("linha 1");
        QTest::newRow("sem código") << QByteArray("XBCE00001 ABC\n\nXBCE00002\n") << QStringLiteral("linha 3");
        QTest::newRow("minúsculas") << QByteArray("xbce00001 ABC\n") << QStringLiteral("linha 1");
        QTest::newRow("campo a mais") << QByteArray("XBCE00001 ABC X\n") << QStringLiteral("linha 1");
        QTest::newRow("acento") << QByteArray("XBCÉ0001 ABC\n") << QStringLiteral("linha 1");
        QTest::newRow("já no estoque") << QByteArray("XBCE00001 ABC\nXBCD00003 ABC\n") << QStringLiteral("linha 2");
        QTest::newRow("repetido no lote") << QByteArray("XBCE00001 ABC\nXBCE00002 ABC\nXBCE00001 ABD\n")
                                          << QStringLiteral("linha 3");
    }

    void loteRecusadoInteiro()
    {
        QFETCH(QByteArray, lote);
        QFETCH(QString, mensagem);
        QCOMPARE(carrega(QStringLiteral("XBCD00001-XBCD00005")).codigo, 0);
        const QByteArray antes = estoqueEmDisco();
        const Saida s = carrega(arquivoLote(lote));
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        QCOMPARE(estoqueEmDisco(), antes);
    }

    void faixaRecusada_data()
    {
        QTest::addColumn<QString>("faixa");
        QTest::newRow("invertida") << QStringLiteral("XBCD00010-XBCD00001");
        QTest::newRow("prefixos diferentes") << QStringLiteral("XBCD00001-XBCE00010");
        QTest::newRow("sem algarismos") << QStringLiteral("XBCDEFGHI-XBCDEFGHJ");
        QTest::newRow("sobrepõe o estoque") << QStringLiteral("XBCD00004-XBCD00008");
    }

    void faixaRecusada()
    {
        QFETCH(QString, faixa);
        QCOMPARE(carrega(QStringLiteral("XBCD00001-XBCD00005")).codigo, 0);
        const QByteArray antes = estoqueEmDisco();
        const Saida s = carrega(faixa);
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(faixa), qPrintable(s.err));
        QCOMPARE(estoqueEmDisco(), antes);
    }

    void resumoPorEstado()
    {
        const QString estoque = m_dir->path() + QStringLiteral("/e.txt");
        QFile f(estoque);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# comentario\n"
                "XBCD00001\tAAA\tU\tJOSÉ\t8\tTAVOLIN\t2026-01-01 10:00:00\t57\t12\t034V\t5\tE\tCC\tJOSÉ\t2026-01-01 10:01:00\n"
                "XBCD00002\tAAB\tR\tMARIA\t8\tTAVOLIN\t2026-01-01 10:02:00\n"
                "XBCD00003\tAAC\tD\tMARIA\t2026-01-01 10:03:00\n"
                "XBCD00004\tAAD\tL\n"
                "XBCD00005\tAAE\tL\n");
        f.close();
        const Saida s = RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("resumo")});
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.out, QStringLiteral("livre: 2\nreservado: 1\nusado: 1\ndevolvido: 1\ntotal: 5\n"));

        const Saida usados = RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("lista"), QStringLiteral("U")});
        QCOMPARE(usados.out, QStringLiteral("XBCD00001\tAAA\tusado\tJOSÉ\t8\tTAVOLIN\t2026-01-01 10:00:00\t57\t12\t034V\t5\tE\tCC\tJOSÉ\t2026-01-01 10:01:00\n"));
        const Saida livres = RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("lista"), QStringLiteral("L")});
        QCOMPARE(livres.out.count(QLatin1Char('\n')), 2);
    }

    void usoErrado_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("codigo");
        QTest::newRow("sem nada") << QStringList{} << 2;
        QTest::newRow("sem estoque") << QStringList{QStringLiteral("resumo")} << 2;
        QTest::newRow("comando desconhecido") << QStringList{QStringLiteral("--estoque"), QStringLiteral("x"), QStringLiteral("apaga")} << 2;
        QTest::newRow("estado desconhecido") << QStringList{QStringLiteral("--estoque"), QStringLiteral("x"), QStringLiteral("lista"), QStringLiteral("Z")} << 2;
        QTest::newRow("estoque ausente") << QStringList{QStringLiteral("--estoque"), QStringLiteral("nao-existe.txt"), QStringLiteral("resumo")} << 1;
    }

    void usoErrado()
    {
        QFETCH(QStringList, args);
        QFETCH(int, codigo);
        QCOMPARE(RodaFerramenta(args).codigo, codigo);
    }
};

QTEST_MAIN(tst_FerramentaEstoque)
#include "tst_FerramentaEstoque.moc"
