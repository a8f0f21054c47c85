// Printing through a CUPS scheduler of the test's own (tests/apoio/CupsTeste): the print window
// finds the printer when it opens (also one installed after the program started, also when none
// is the default), and a job the printing system does not take is reported, never counted as
// printed: a queue refusing jobs, a stopped queue, a scheduler that went away.
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "apoio/CupsTeste.h"
#include "apoio/ServicoTeste.h"
#include "config/Configuracao.h"
#include "impressao/NxPrint.h"
#include "impressao/Uprn.h"
#include "ui/CaixaMensagem.h"

class TesteFilaCups : public QObject {
    Q_OBJECT

    struct Resultado {
        bool imprimiu = false;     // ImprimeSelo's result
        bool ficouAberta = false;  // the window after "Imprime"
        QString impressora;        // the printer the window found when it opened
    };

    // Opens the print window for a certificate; once it is open runs `antes`, presses "Imprime"
    // and closes the window if it is still open.
    Resultado Imprime(const std::function<void()> &antes = {})
    {
        Resultado r;
        TFrmImpr *j = FrmImpr();
        QTimer::singleShot(0, j, [&r, j, antes] {
            r.impressora = j->MyPrint->Camada().nomeImpressora();
            if (antes)
                antes();
            j->BtnImprime->click();
            r.ficouAberta = j->isVisible();
            if (r.ficouAberta)
                j->reject();
        });
        QTimer guarda;  // a check that failed inside must not leave the test waiting
        guarda.setSingleShot(true);
        connect(&guarda, &QTimer::timeout, j, &QDialog::reject);
        guarda.start(60000);
        r.imprimiu = ImprimeSelo(true, QStringLiteral("XBCD12345 ABC"));
        return r;
    }

    QString Mensagens() const
    {
        QStringList r;
        for (const auto &c : CaixaMensagemTeste::Registros())
            r << c.texto;
        return r.join(QStringLiteral(" | "));
    }

private slots:
    void initTestCase()
    {
        EXIGE_SERVICO(CupsTeste::Indisponivel().isEmpty(), CupsTeste::Indisponivel());
        QVERIFY2(m_cups.inicia(), qPrintable(m_cups.erro()));
        // Before this process asks CUPS anything: every request goes to the private scheduler.
        qputenv("CUPS_SERVER", m_cups.socket().toLocal8Bit());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        QVERIFY(m_dir.isValid());
        DefineArquivoConfiguracao(m_dir.filePath(QStringLiteral("Tavolin.ini")));
        DefineEstadoJanela(nullptr);
        TConf = TConfiguracao();
        TConf.PosiSeloCX = 10;
        TConf.PosiSeloCY = 10;
        CaixaMensagemTeste::Ativa();
        // As at program start, while no printer is installed yet.
        DefineFrmImpr(new TFrmImpr());
    }

    void init() { CaixaMensagemTeste::Limpa(); }

    void cleanupTestCase()
    {
        DefineFrmImpr(nullptr);
        CaixaMensagemTeste::Desativa();
        m_cups.para();
    }

    // A printer installed after the window was built, the only one and not the default.
    void impressoraInstaladaDepoisSemPadrao()
    {
        QVERIFY(m_cups.criaFila(QStringLiteral("Unica")));
        const Resultado r = Imprime();
        QVERIFY2(CaixaMensagemTeste::Registros().isEmpty(), qPrintable(Mensagens()));
        QCOMPARE(r.impressora, QStringLiteral("Unica"));
        QVERIFY(r.imprimiu);
        QVERIFY(!r.ficouAberta);
        QCOMPARE(m_cups.trabalhos(QStringLiteral("Unica")).size(), 1);
    }

    // Several printers and none the default: the first one.
    void semPadraoAPrimeira()
    {
        QVERIFY(m_cups.criaFila(QStringLiteral("Alfa")));
        const Resultado r = Imprime();
        QVERIFY2(CaixaMensagemTeste::Registros().isEmpty(), qPrintable(Mensagens()));
        QCOMPARE(r.impressora, QStringLiteral("Alfa"));
        QVERIFY(r.imprimiu);
        QCOMPARE(m_cups.trabalhos(QStringLiteral("Alfa")).size(), 1);
    }

    // The default printer is the one chosen, and a change of default is seen at the next opening.
    void padraoProcuradoACadaAbertura()
    {
        QCOMPARE(m_cups.executa(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Unica")}), 0);
        QCOMPARE(Imprime().impressora, QStringLiteral("Unica"));
        QCOMPARE(m_cups.executa(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Alfa")}), 0);
        QCOMPARE(Imprime().impressora, QStringLiteral("Alfa"));
        QVERIFY2(CaixaMensagemTeste::Registros().isEmpty(), qPrintable(Mensagens()));
    }

    // A queue that does not print now: the clerk is told, nothing counts as printed, the window
    // stays open, and no job waits in the queue to come out later.
    void filaQueNaoImprime_data()
    {
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("texto");  // part of the message
        QTest::newRow("refusing jobs") << "Recusa" << "cupsreject" << "not accepting jobs";
        QTest::newRow("stopped") << "Parada" << "cupsdisable" << QString::fromUtf8("está parada");
    }
    void filaQueNaoImprime()
    {
        QFETCH(QString, fila);
        QFETCH(QString, comando);
        QFETCH(QString, texto);
        QVERIFY(m_cups.criaFila(fila));
        QCOMPARE(m_cups.executa(comando, {fila}), 0);
        QCOMPARE(m_cups.executa(QStringLiteral("lpadmin"), {QStringLiteral("-d"), fila}), 0);
        DefineFrmImpr(new TFrmImpr());  // a window built now: only the outcome of the job is in question
        const Resultado r = Imprime();
        QCOMPARE(r.impressora, fila);
        QVERIFY(!r.imprimiu);
        QVERIFY(r.ficouAberta);
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
        QVERIFY2(caixas[0].texto.contains(fila) && caixas[0].texto.contains(texto), qPrintable(caixas[0].texto));
        QVERIFY2(m_cups.trabalhos(fila).isEmpty(), qPrintable(m_cups.trabalhos(fila).join(u' ')));
    }

    // The scheduler went away between the opening and "Imprime".
    void agendadorForaDoAr()
    {
        QCOMPARE(m_cups.executa(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Unica")}), 0);
        DefineFrmImpr(new TFrmImpr());
        const Resultado r = Imprime([this] { m_cups.para(); });
        QCOMPARE(r.impressora, QStringLiteral("Unica"));
        QVERIFY(!r.imprimiu);
        QVERIFY(r.ficouAberta);
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
        QVERIFY2(caixas[0].texto.contains(QStringLiteral("Unica")), qPrintable(caixas[0].texto));
    }

private:
    CupsTeste m_cups;
    QTemporaryDir m_dir;
};

QTEST_MAIN(TesteFilaCups)
#include "tst_filacups.moc"
