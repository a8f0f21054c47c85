// Several processes drawing from one stock at once never get the same seal, and a process killed
// while drawing leaves a stock that the tool reads whole.
#include "ApoioEstoque.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace apoio_estoque;

class tst_ConcorrenciaEstoque : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_biblioteca;
    QString m_ini;

    void preparaEstoque(const QString &faixa)
    {
        m_biblioteca = m_dir->path() + QStringLiteral("/DLLs/libNerixGeral.so");
        QVERIFY(InstalaBiblioteca(m_dir->path() + QStringLiteral("/DLLs")));
        m_ini = m_dir->path() + QStringLiteral("/DLLs/NerixGeral.ini");
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"), faixa}).codigo, 0);
    }

    QMap<QString, int> resumo()
    {
        const Saida s = RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("resumo")});
        QMap<QString, int> contagem;
        if (s.codigo != 0)
            return contagem;
        for (const QString &linha : s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList partes = linha.split(QStringLiteral(": "));
            contagem[partes.value(0)] = partes.value(1).toInt();
        }
        return contagem;
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void quatroProcessosNuncaRepetem()
    {
        preparaEstoque(QStringLiteral("XBCD00001-XBCD01000"));
        QList<QProcess *> processos;
        for (int i = 0; i < 4; ++i) {
            auto *p = new QProcess(this);
            p->start(QStringLiteral(NERIX_SORTEIA), {m_biblioteca, QStringLiteral("250")});
            processos << p;
        }
        QSet<QString> todos;
        for (QProcess *p : processos) {
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitCode(), 0);
            const QStringList selos = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(selos.size(), 250);
            for (const QString &s : selos) {
                QCOMPARE(s.size(), 13);
                QVERIFY2(!todos.contains(s), qPrintable(QStringLiteral("seal drawn twice: ") + s));
                todos.insert(s);
            }
            delete p;
        }
        QCOMPARE(todos.size(), 1000);
        const QMap<QString, int> contagem = resumo();
        QCOMPARE(contagem.value(QStringLiteral("reservado")), 1000);
        QCOMPARE(contagem.value(QStringLiteral("livre")), 0);
    }

    // Killed at some point of a draw: the stock holds every seal, and exactly the seals that came
    // out (or one more, whose rename landed just before the kill) are reserved.
    void processoMortoDeixaEstoqueLegivel_data()
    {
        QTest::addColumn<int>("antesDeMatar");
        QTest::newRow("no começo") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("7") << 7;
        QTest::newRow("15") << 15;
        QTest::newRow("40") << 40;
    }

    void processoMortoDeixaEstoqueLegivel()
    {
        QFETCH(int, antesDeMatar);
        preparaEstoque(QStringLiteral("XBCD00001-XBCD20000"));
        QProcess p;
        p.start(QStringLiteral(NERIX_SORTEIA), {m_biblioteca, QStringLiteral("-1")});
        QVERIFY(p.waitForStarted());
        QByteArray saida;
        while (saida.count('\n') < antesDeMatar) {
            QVERIFY(p.waitForReadyRead(60000));
            saida += p.readAllStandardOutput();
        }
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(60000));
        saida += p.readAllStandardOutput();
        const int sorteados = saida.count('\n');

        const QMap<QString, int> contagem = resumo();
        QCOMPARE(contagem.value(QStringLiteral("total")), 20000);
        const int reservados = contagem.value(QStringLiteral("reservado"));
        QVERIFY2(reservados == sorteados || reservados == sorteados + 1,
                 qPrintable(QStringLiteral("%1 reserved, %2 drawn").arg(reservados).arg(sorteados)));
        QCOMPARE(contagem.value(QStringLiteral("livre")), 20000 - reservados);

        // The lock died with the process: the next draw goes on where it stopped.
        QProcess outro;
        outro.start(QStringLiteral(NERIX_SORTEIA), {m_biblioteca, QStringLiteral("1")});
        QVERIFY(outro.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(outro.readAllStandardOutput()).left(9),
                 QStringLiteral("XBCD%1").arg(reservados + 1, 5, 10, QLatin1Char('0')));
    }
};

QTEST_MAIN(tst_ConcorrenciaEstoque)
#include "tst_ConcorrenciaEstoque.moc"
