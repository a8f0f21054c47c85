// Several processes drawing from one stock at once never get the same seal, a process killed at
// any point of a draw or a confirmation leaves a stock that the tool reads whole, reservations of
// ended processes come back, a lock held too long is given up, and clerks of different users
// share one stock folder.
#include "ApoioEstoque.h"
#include "apoio/ServicoTeste.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <QRandomGenerator>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    QString estoque() const { return m_dir->path() + QStringLiteral("/DLLs/NerixGeral.estoque"); }

    // A stock of the text form, with the lines given, and an ini with the extra lines given.
    void preparaEstoqueTexto(const QByteArray &linhas, const QByteArray &ini = {})
    {
        m_biblioteca = m_dir->path() + QStringLiteral("/DLLs/libNerixGeral.so");
        QVERIFY(InstalaBiblioteca(m_dir->path() + QStringLiteral("/DLLs")));
        m_ini = m_dir->path() + QStringLiteral("/DLLs/NerixGeral.ini");
        QFile i(m_ini);
        QVERIFY(i.open(QIODevice::WriteOnly));
        i.write("[Estoque]\r\nArquivo=NerixGeral.estoque\r\n" + ini);
        i.close();
        QFile e(estoque());
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write("# estoque de selos NerixGeral\n" + linhas);
    }

    // The same stock in either form: "texto" leaves it as written, "fixo" converts it.
    void preparaNaForma(const QString &forma, const QByteArray &linhas, const QByteArray &ini = {})
    {
        preparaEstoqueTexto(linhas, ini);
        if (forma == QLatin1String("fixo"))
            QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("converte")}).codigo, 0);
    }

    static QByteArray linhasLivres(int quantidade)
    {
        QByteArray linhas;
        for (int i = 1; i <= quantidade; ++i)
            linhas += QStringLiteral("XBCD%1\tABC\tL\n").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
        return linhas;
    }

    QString sorteia(const QStringList &args, int *codigo = nullptr, const QString &programa = QString())
    {
        QProcess p;
        if (programa.isEmpty())
            p.start(QStringLiteral(NERIX_SORTEIA), QStringList{m_biblioteca} + args);
        else
            p.start(programa, args);
        p.waitForFinished(120000);
        if (codigo)
            *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString estado(const QString &numero)
    {
        for (const QStringList &l : Lista(m_ini))
            if (l.value(0) == numero)
                return l.value(2);
        return {};
    }

    QByteArray log() const
    {
        QFile f(m_dir->path() + QStringLiteral("/DLLs/NerixGeral.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

    void quatroProcessosNuncaRepetem_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("registros fixos") << QStringLiteral("fixo");
        QTest::newRow("texto") << QStringLiteral("texto");
    }

    void quatroProcessosNuncaRepetem()
    {
        QFETCH(QString, forma);
        if (forma == QLatin1String("fixo"))
            preparaEstoque(QStringLiteral("XBCD00001-XBCD01000"));
        else
            preparaEstoqueTexto(linhasLivres(1000));
        // Each seal is confirmed: a reservation left by a process that has ended is handed back
        // to the others by design, and drawn again.
        QList<QProcess *> processos;
        for (int i = 0; i < 4; ++i) {
            auto *p = new QProcess(this);
            p->start(QStringLiteral(NERIX_SORTEIA), {m_biblioteca, QStringLiteral("250"), QStringLiteral("confirma")});
            processos << p;
        }
        QSet<QString> todos;
        for (QProcess *p : processos) {
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitCode(), 0);
            QStringList selos;
            for (const QString &l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (l.startsWith(QStringLiteral("C ")))
                    selos << l.mid(2);
            QVERIFY2(selos.size() == 250, qPrintable(QString::number(selos.size()) + QStringLiteral(" seals; log: ") + QString::fromUtf8(log())));
            for (const QString &s : selos) {
                QCOMPARE(s.size(), 13);
                QCOMPARE(s.left(4), QStringLiteral("XBCD"));
                QVERIFY2(!todos.contains(s), qPrintable(QStringLiteral("seal drawn twice: ") + s));
                todos.insert(s);
            }
            delete p;
        }
        QCOMPARE(todos.size(), 1000);
        const QMap<QString, int> contagem = resumo();
        QCOMPARE(contagem.value(QStringLiteral("usado")), 1000);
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

        // The lock died with the process, and so did the holder of its reservations: the next
        // draw hands them all back and draws the first of them again.
        QProcess outro;
        outro.start(QStringLiteral(NERIX_SORTEIA), {m_biblioteca, QStringLiteral("1")});
        QVERIFY(outro.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(outro.readAllStandardOutput()).left(9), QStringLiteral("XBCD00001"));
        const QMap<QString, int> depois = resumo();
        QCOMPARE(depois.value(QStringLiteral("reservado")), 1);
        QCOMPARE(depois.value(QStringLiteral("devolvido")), reservados - 1);
        QCOMPARE(depois.value(QStringLiteral("livre")), 20000 - reservados);
    }

    // Killed at random points of draws and confirmations, again and again: after each kill the
    // whole stock checks, every confirmed seal is used, and no seal is ever confirmed twice.
    void mortoEmPontoQualquer()
    {
        preparaEstoque(QStringLiteral("XBCD00001-XBCD05000"));
        QSet<QString> confirmados;
        int usadosAntes = 0;
        for (int rodada = 0; rodada < 12; ++rodada) {
            QProcess p;
            p.start(QStringLiteral(NERIX_SORTEIA), {m_biblioteca, QStringLiteral("-1"), QStringLiteral("confirma")});
            QVERIFY(p.waitForStarted());
            QByteArray saida;
            const int linhas = 1 + int(QRandomGenerator::global()->bounded(12));
            while (saida.count('\n') < linhas) {
                QVERIFY(p.waitForReadyRead(60000));
                saida += p.readAllStandardOutput();
            }
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(8000)));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(60000));
            saida += p.readAllStandardOutput();

            const Saida verifica = RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("verifica")});
            QVERIFY2(verifica.codigo == 0, qPrintable(verifica.err));
            int novos = 0;
            for (const QByteArray &linha : saida.split('\n')) {
                if (!linha.startsWith("C "))
                    continue;
                const QString selo = QString::fromLatin1(linha.mid(2, 9));
                QVERIFY2(!confirmados.contains(selo), qPrintable(QStringLiteral("confirmed twice: ") + selo));
                confirmados.insert(selo);
                ++novos;
            }
            const QList<QStringList> usados = Lista(m_ini, QStringLiteral("U"));
            QSet<QString> numerosUsados;
            for (const QStringList &l : usados)
                numerosUsados.insert(l.value(0));
            for (const QString &selo : confirmados)
                QVERIFY2(numerosUsados.contains(selo), qPrintable(QStringLiteral("confirmed, not used: ") + selo));
            // At most one confirmation landed without being reported before the kill.
            QVERIFY2(usados.size() == usadosAntes + novos || usados.size() == usadosAntes + novos + 1,
                     qPrintable(QStringLiteral("%1 used, %2 before, %3 reported").arg(usados.size()).arg(usadosAntes).arg(novos)));
            usadosAntes = int(usados.size());
            QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("resumo")}).out.contains(QStringLiteral("total: 5000\n")), true);
        }
    }

    // A reservation whose process has ended on this workstation comes back when the library next
    // draws; one of another workstation, one of a running process and one without a holder stay
    // (the tool lists them and releases one by hand).
    void reservaDeProcessoEncerrado_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("registros fixos") << QStringLiteral("fixo");
        QTest::newRow("texto") << QStringLiteral("texto");
    }

    void reservaDeProcessoEncerrado()
    {
        QFETCH(QString, forma);
        QProcess curto;
        curto.start(QStringLiteral("true"), QStringList());
        QVERIFY(curto.waitForStarted());
        const QByteArray morto = QByteArray::number(curto.processId());
        QVERIFY(curto.waitForFinished());
        const QByteArray estacao = QSysInfo::machineHostName().toUtf8();
        const QByteArray vivo = QByteArray::number(qint64(::getpid()));
        preparaNaForma(forma, "XBCD00001\tAAA\tL\n"
                              "XBCD00002\tAAB\tR\tJOSE\t8\tTAVOLIN\t2026-01-01 10:00:00\t" + estacao + "\t" + morto + "\t0\n"
                              "XBCD00003\tAAC\tR\tMARIA\t8\tTAVOLIN\t2026-01-01 10:00:00\tOUTRA-ESTACAO\t" + morto + "\t0\n"
                              "XBCD00004\tAAD\tR\tANA\t8\tTAVOLIN\t2026-01-01 10:00:00\n"
                              "XBCD00005\tAAE\tR\tRUI\t8\tTAVOLIN\t2026-01-01 10:00:00\t" + estacao + "\t" + vivo + "\t0\n"
                              "XBCD00006\tAAF\tL\n");
        const Saida antes = RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("reservas")});
        QCOMPARE(antes.codigo, 0);
        QList<QStringList> linhas;
        for (const QString &l : antes.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            linhas << l.split(QLatin1Char('\t'));
        QCOMPARE(linhas.size(), 4);
        QCOMPARE(linhas[0].value(0), QStringLiteral("XBCD00002"));
        QCOMPARE(linhas[0].value(2), QStringLiteral("JOSE"));
        QCOMPARE(linhas[0].value(5), QString::fromUtf8(estacao));
        QCOMPARE(linhas[0].value(6), QString::fromUtf8(morto));
        QCOMPARE(linhas[0].last(), QStringLiteral("encerrado"));
        QCOMPARE(linhas[1].last(), QStringLiteral("outra estação"));
        QCOMPARE(linhas[2].last(), QStringLiteral("sem registro"));
        QCOMPARE(linhas[3].last(), QStringLiteral("ativo"));

        // The next draw hands the ended holder's seal back, keeping the reason.
        QCOMPARE(sorteia({QStringLiteral("1")}), QStringLiteral("XBCD00001 AAA\n"));
        const QList<QStringList> devolvidos = Lista(m_ini, QStringLiteral("D"));
        QCOMPARE(devolvidos.size(), 1);
        QCOMPARE(devolvidos[0].value(0), QStringLiteral("XBCD00002"));
        QVERIFY2(devolvidos[0].value(5).startsWith(QStringLiteral("liberado: processo ") + QString::fromUtf8(morto)),
                 qPrintable(devolvidos[0].join(QLatin1Char('|'))));
        for (const char *numero : {"XBCD00003", "XBCD00004", "XBCD00005"})
            QCOMPARE(estado(QString::fromLatin1(numero)), QStringLiteral("reservado"));

        // By hand: a reserved seal is released, any other refused.
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("libera"), QStringLiteral("XBCD00003")}).codigo, 0);
        QCOMPARE(estado(QStringLiteral("XBCD00003")), QStringLiteral("devolvido"));
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("libera"), QStringLiteral("XBCD00006")}).codigo, 1);
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("libera"), QStringLiteral("XBCD00003")}).codigo, 1);
        // The last draw's process has ended as well: its seal and the two handed back come first.
        QCOMPARE(sorteia({QStringLiteral("4")}),
                 QStringLiteral("XBCD00001 AAA\nXBCD00002 AAB\nXBCD00003 AAC\nXBCD00006 AAF\n"));
    }

    // A stock locked by a process that does not let go: a draw gives up after EsperaTrava seconds
    // with no seal and a line in the log; once the lock is gone, draws go on.
    void travaPresaDesiste_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("registros fixos") << QStringLiteral("fixo");
        QTest::newRow("texto") << QStringLiteral("texto");
    }

    void travaPresaDesiste()
    {
        QFETCH(QString, forma);
        preparaNaForma(forma, linhasLivres(3), "EsperaTrava=1\r\n");
        const QString travado = forma == QLatin1String("fixo") ? estoque() : estoque() + QStringLiteral(".lock");
        const int fd = ::open(QFile::encodeName(travado).constData(), O_RDWR | O_CREAT, 0666);
        QVERIFY(fd >= 0);
        struct flock f {};
        f.l_type = F_WRLCK;
        f.l_whence = SEEK_SET;
        f.l_start = 0;
        f.l_len = 0;  // the whole file, so the test holds whatever range the library locks
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &f), 0);
        int codigo = -1;
        const QString saida = sorteia({QStringLiteral("1")}, &codigo);
        ::close(fd);
        QCOMPARE(codigo, 0);
        QCOMPARE(saida, QString());
        QVERIFY2(log().contains("GerarSelo: o estoque ") && log().contains("travado"), log().constData());
        QCOMPARE(sorteia({QStringLiteral("1")}), QStringLiteral("XBCD00001 ABC\n"));
    }

    // A shared stock folder: the stock is writable by every clerk, and one clerk's draws (umask
    // 022) must not create files the next clerk, another user, cannot write.
    void doisUsuariosNaMesmaPasta_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("modo");
        QTest::newRow("registros fixos, textos longos") << QStringLiteral("fixo") << QStringLiteral("longo");
        QTest::newRow("texto") << QStringLiteral("texto") << QStringLiteral("reserva");
    }

    void doisUsuariosNaMesmaPasta()
    {
        QFETCH(QString, forma);
        QFETCH(QString, modo);
        EXIGE_SERVICO(::geteuid() == 0, "needs root to run the second clerk as another user");
        preparaNaForma(forma, linhasLivres(3));
        for (const QString &pasta : {m_dir->path(), m_dir->path() + QStringLiteral("/DLLs")})
            QVERIFY(::chmod(QFile::encodeName(pasta).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(estoque()).constData(), 0666) == 0);
        const mode_t antes = ::umask(022);
        const QString primeiro = sorteia({QStringLiteral("1"), modo});
        ::umask(antes);
        QCOMPARE(primeiro.left(10), QStringLiteral("XBCD00001 "));
        int codigo = -1;
        const QString segundo = sorteia({QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                         QStringLiteral("--clear-groups"), QStringLiteral(NERIX_SORTEIA), m_biblioteca,
                                         QStringLiteral("1"), modo},
                                        &codigo, QStringLiteral("setpriv"));
        QCOMPARE(codigo, 0);
        // (The first clerk's process has ended, so its seal may be handed back and drawn again.)
        QVERIFY2(segundo.size() == 14 && segundo.startsWith(QStringLiteral("XBCD0000")), qPrintable(segundo + QString::fromUtf8(log())));
    }
};

QTEST_MAIN(tst_ConcorrenciaEstoque)
#include "tst_ConcorrenciaEstoque.moc"
