// The plain message boxes, their seam, and the general error report.
#include "apoio/RespondeModal.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"
#include "ui/ErroGeral.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

// Tests CaixaMensagem::Mostra two ways: as a real QMessageBox answered by a RespondeModal handler,
// and through the CaixaMensagemTeste seam that records calls instead of opening boxes. It also
// tests how ExecutaComRelatorio reports a thrown error.
class TesteCaixaMensagem : public QObject {
    Q_OBJECT

private slots:
    // A box given an empty title is expected to show this display name, as checked in
    // caixaDeVerdade's second row and in the seam's records.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Tavolin")); }

    // Drops any handler still waiting for a modal, so a handler that never fired cannot answer a
    // box in the next test.
    void cleanup() { RespondeModal::cancelaTodos(); }

    // Each test starts with no records and the seam off, so caixaDeVerdade and fechadaSemBotao
    // reach a real box; costura and erroGeral switch the seam on themselves.
    void init()
    {
        CaixaMensagemTeste::Limpa();
        CaixaMensagemTeste::Desativa();
    }

    // Each row pairs the title passed in with the title the box must show, and names the button
    // the handler clicks, which Mostra must then return.
    void caixaDeVerdade_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("tituloVisto");
        QTest::addColumn<int>("botao");
        QTest::newRow("titulo dado, Nao") << "Aviso" << "Aviso" << int(QMessageBox::No);
        QTest::newRow("titulo vazio, Sim") << "" << "Tavolin" << int(QMessageBox::Yes);
    }
    void caixaDeVerdade()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, tituloVisto);
        QFETCH(int, botao);
        QString visto, texto;
        Qt::TextFormat formato = Qt::AutoText;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        // The handler runs once the QMessageBox opens. It reads what the box shows before
        // clicking, because the click closes it; the captures are by reference so the values
        // outlive the box.
        auto vigia = RespondeModal::quandoAbrir([&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            visto = caixa->windowTitle();
            texto = caixa->text();
            formato = caixa->textFormat();
            icone = caixa->icon();
            caixa->button(QMessageBox::StandardButton(botao))->click();
        }, QStringLiteral("QMessageBox"));
        // The text carries "\r\n" and markup. The checks below expect the "\r" dropped and the
        // markup kept as literal characters, since the format is plain text.
        const auto r = CaixaMensagem::Mostra(QMessageBox::Warning, titulo, QStringLiteral("Estoque vazio!\r\nVerifique <b>o</b> estoque"),
                                             QMessageBox::Yes | QMessageBox::No, true);
        QVERIFY(vigia->executada);
        QCOMPARE(int(r), botao);
        QCOMPARE(visto, tituloVisto);
        QCOMPARE(texto, QStringLiteral("Estoque vazio!\nVerifique <b>o</b> estoque"));
        QCOMPARE(formato, Qt::PlainText);
        QCOMPARE(icone, QMessageBox::Warning);
    }

    void fechadaSemBotao()
    {
        RespondeModal::quandoAbrir([](QWidget *w) { RespondeModal::pressionaTecla(w, Qt::Key_Escape); },
                                   QStringLiteral("QMessageBox"));
        // Escape presses the box's escape button (here its only one).
        QCOMPARE(CaixaMensagem::Mostra(QMessageBox::Information, "T", "Texto"), QMessageBox::Ok);
    }

    // With the seam on, no box opens: Mostra takes its answer from the queue that Enfileira fills
    // and records every call.
    void costura()
    {
        CaixaMensagemTeste::Ativa();
        QVERIFY(CaixaMensagemTeste::Ativo());
        // One queued answer serves only the first call, so the second call finds the queue empty.
        CaixaMensagemTeste::Enfileira(QMessageBox::No);
        QCOMPARE(CaixaMensagem::Mostra(QMessageBox::Question, "Pergunta", "Continua?", QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        // Empty queue: the first of the buttons.
        QCOMPARE(CaixaMensagem::Mostra(QMessageBox::Question, "", "De novo?", QMessageBox::No | QMessageBox::Yes),
                 QMessageBox::Yes);
        // No buttons argument is given, so the record holds Ok alone, as r[2] checks.
        QCOMPARE(CaixaMensagem::Mostra(QMessageBox::Critical, "", "Falhou"), QMessageBox::Ok);
        const auto r = CaixaMensagemTeste::Registros();
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].icone, QMessageBox::Question);
        QCOMPARE(r[0].titulo, QStringLiteral("Pergunta"));
        QCOMPARE(r[0].texto, QStringLiteral("Continua?"));
        QCOMPARE(r[0].botoes, QMessageBox::Yes | QMessageBox::No);
        // The empty title is recorded after being replaced by the display name set in
        // initTestCase.
        QCOMPARE(r[1].titulo, QStringLiteral("Tavolin"));
        QCOMPARE(r[2].botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        CaixaMensagemTeste::Limpa();
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    // tipo 0 throws the program's Erro, 1 throws a standard exception, 2 throws nothing. The
    // accented text checks that the message reaches the box unchanged.
    void erroGeral_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Erro com acento") << 0 << "Não foi possível criar o arquivo \"x\"";
        QTest::newRow("runtime_error") << 1 << "falha de leitura";
        QTest::newRow("sem erro") << 2 << "";
    }
    void erroGeral()
    {
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        CaixaMensagemTeste::Ativa();
        bool depois = false;
        // ExecutaComRelatorio returns false and reports when the body throws. The throw skips the
        // rest of the body, so depois stays false.
        const bool ok = ExecutaComRelatorio([&] {
            if (tipo == 0)
                throw Erro(texto);
            if (tipo == 1)
                throw std::runtime_error(texto.toStdString());
            depois = true;
        });
        const auto r = CaixaMensagemTeste::Registros();
        QCOMPARE(ok, tipo == 2);
        QCOMPARE(depois, tipo == 2);
        if (tipo == 2) {
            QVERIFY(r.isEmpty());
            return;
        }
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].texto, texto);
        QCOMPARE(r[0].icone, QMessageBox::Critical);
        QCOMPARE(r[0].titulo, QStringLiteral("Tavolin"));
    }
};

QTEST_MAIN(TesteCaixaMensagem)
#include "tst_CaixaMensagem.moc"
