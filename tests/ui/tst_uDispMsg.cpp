// The message dialog, shown for real (offscreen) and answered by keys, and its test seam.
#include "apoio/RespondeModal.h"
#include "ui/uDispMsg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

using RespondeModal::pressionaTecla;

namespace {

// qobject_cast yields null when the opened widget is not a TDisplayMsgFrm, so every callback below
// relies on the class filter given to quandoAbrir.
TDisplayMsgFrm *comoDialogo(QWidget *w)
{
    return qobject_cast<TDisplayMsgFrm *>(w);
}

// Runs DisplayMsg and, once the dialog is up, hands it to `olha` (which must close it). A dialog
// still open a while later (a key that did nothing) is closed, so that the test fails on the
// answer instead of hanging; that closing is no button press.
QChar mostra(const QString &texto, const QString &titulo, int tipo, const QString &botoes, bool erro,
             std::function<void(TDisplayMsgFrm *)> olha, bool *abriu = nullptr)
{
    // The watcher is registered before DisplayMsg is called because DisplayMsg does not return
    // until the dialog closes; `olha` therefore runs inside the dialog's own event loop.
    auto vigia = RespondeModal::quandoAbrir(
        [olha](QWidget *w) {
            // The fallback timer takes w as its context, so Qt drops the call if the dialog is
            // already gone; three seconds only matters when the key or click under test left the
            // dialog open.
            QTimer::singleShot(3000, w, [w] { w->close(); });
            olha(comoDialogo(w));
        },
        QStringLiteral("TDisplayMsgFrm"));
    const QChar r = DisplayMsg(texto, titulo, tipo, botoes, erro);
    // `executada` tells whether any dialog of that class appeared at all, which is how a test
    // proves that DisplayMsg answered without showing anything.
    if (abriu)
        *abriu = vigia->executada;
    return r;
}

// Layout as the user sees it: captions paired with left edges in screen order, independent of
// which of the three button members carries which caption.
struct Botoes {
    QList<int> esquerdas;  // left edge of each visible button, left to right
    QStringList legendas;
};

Botoes visiveis(TDisplayMsgFrm *d)
{
    Botoes b;
    QList<QPushButton *> lista;
    // Only these three buttons exist; hidden ones are skipped, so a one-button dialog yields one
    // entry.
    for (QPushButton *p : {d->BotaoSim, d->BotaoOk, d->BotaoNao}) {
        if (!p->isHidden())
            lista << p;
    }
    // Sorting by x puts the entries in screen order rather than in the order the members are
    // listed above.
    std::sort(lista.begin(), lista.end(), [](auto *a, auto *c) { return a->x() < c->x(); });
    for (QPushButton *p : lista) {
        b.esquerdas << p->x();
        b.legendas << p->text();
    }
    return b;
}

// Records whether BotaoSim was enabled the first time it was painted.
class PrimeiraPintura : public QObject {
public:
    bool vista = false;
    bool ligadoNaPrimeira = false;

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        // `vista` keeps only the very first paint of BotaoSim, so later repaints after the buttons
        // are enabled cannot overwrite `ligadoNaPrimeira`.
        if (!vista && evento->type() == QEvent::Paint && alvo->objectName() == QLatin1String("BotaoSim")) {
            vista = true;
            ligadoNaPrimeira = static_cast<QWidget *>(alvo)->isEnabled();
        }
        // Returning false lets every event, paints included, go on to its target unchanged.
        return false;
    }
};

}  // namespace

class TesteDispMsg : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function; a watcher whose dialog never opened would otherwise stay
    // registered and fire on a later test's dialog.
    void cleanup() { RespondeModal::cancelaTodos(); }

    // A window closed without a button (its frame's close box, Alt+F4, the window manager's menu:
    // all reach it as a close of its window) answers as Escape would, 0 where Escape presses
    // nothing; never the "Sim" of an earlier dialog.
    void fechadaSemBotao_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("botoes");
        QTest::addColumn<QChar>("esperado");
        // Each row gives the answer a native close must produce: the letter of the escape button
        // where the dialog has one, and 0 where it has none (an "O" letter does not make a button
        // the escape one).
        QTest::newRow("1") << 1 << "" << QChar('O');
        QTest::newRow("2") << 2 << "" << QChar('N');
        QTest::newRow("-2 durante a trava") << -2 << "" << QChar('N');
        QTest::newRow("3 vazio") << 3 << "" << QChar('C');
        QTest::newRow("3 letra O sem escape") << 3 << "O&Ok" << QChar(0);
        QTest::newRow("4 imprime") << 4 << "~I&Imprime~C&Cancela" << QChar('C');
        QTest::newRow("4 sem cancela") << 4 << "~Y&Sim~O&Outro" << QChar(0);
    }
    void fechadaSemBotao()
    {
        QFETCH(int, tipo);
        QFETCH(QString, botoes);
        QFETCH(QChar, esperado);
        // The first dialog is answered "Sim" so that a close returning the previous answer would
        // show up as 'S' instead of the expected value.
        QCOMPARE(mostra("Antes", "T", 2, {}, false, [](TDisplayMsgFrm *d) { RespondeModal::clica(d, "BotaoSim"); }),
                 QChar('S'));
        bool abriu = false;
        // Closing through windowHandle() goes to the native window, as a frame close box or Alt+F4
        // does, rather than through QWidget::close.
        const QChar r = mostra("Fechada", "T", tipo, botoes, false, [](TDisplayMsgFrm *d) { d->windowHandle()->close(); },
                               &abriu);
        QVERIFY(abriu);
        QCOMPARE(r, esperado);
        // The last button pressed is still the earlier "Sim": a close is no press.
        QCOMPARE(UltimaResposta(), QChar('S'));
    }

    // Escape with no button of that behaviour does nothing; closing the window then answers 0,
    // not the answer of an earlier dialog.
    void escapeSemBotaoEFechamento_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("botoes");
        QTest::newRow("3 letra O") << 3 << "O&Ok";
        QTest::newRow("3 letra A") << 3 << "a&Todos";
        QTest::newRow("4 sem cancela") << 4 << "~Y&Sim~O&Outro";
    }
    void escapeSemBotaoEFechamento()
    {
        QFETCH(int, tipo);
        QFETCH(QString, botoes);
        // Primed with "Não" this time, so the expected 0 cannot be mistaken for a leftover 'N'.
        QCOMPARE(mostra("Antes", "T", 2, {}, false, [](TDisplayMsgFrm *d) { RespondeModal::clica(d, "BotaoNao"); }),
                 QChar('N'));
        bool continuouAberto = false;
        const QChar r = mostra("Escape", "T", tipo, botoes, false, [&](TDisplayMsgFrm *d) {
            pressionaTecla(d, Qt::Key_Escape);
            // Visibility is read right after Escape, before the explicit close, to prove the key
            // itself did nothing.
            continuouAberto = d->isVisible();
            d->close();
        });
        QVERIFY(continuouAberto);
        QCOMPARE(r, QChar(0));
    }

    // A question has no text field: the letter alone presses its button, in either case, as
    // Alt+letter does (checked with real keys on the desktop); a letter that names no button, or
    // one with Ctrl, does nothing (the dialog stays open and is then closed, which answers as
    // Escape).
    void letraSozinha_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("botoes");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("ficaAberto");
        QTest::addColumn<QChar>("esperado");
        // Rows without Shift send a lowercase text; the "S" row sends Shift with uppercase text,
        // covering both cases of the same key.
        const int nada = Qt::NoModifier;
        QTest::newRow("s") << 2 << "" << int(Qt::Key_S) << nada << "s" << false << QChar('S');
        QTest::newRow("S") << 2 << "" << int(Qt::Key_S) << int(Qt::ShiftModifier) << "S" << false << QChar('S');
        QTest::newRow("n") << 2 << "" << int(Qt::Key_N) << nada << "n" << false << QChar('N');
        QTest::newRow("i") << 4 << "~I&Imprime~C&Cancela" << int(Qt::Key_I) << nada << "i" << false << QChar('I');
        QTest::newRow("c") << 4 << "~I&Imprime~C&Cancela" << int(Qt::Key_C) << nada << "c" << false << QChar('C');
        QTest::newRow("o do OK") << 1 << "" << int(Qt::Key_O) << nada << "o" << false << QChar('O');
        // X names no button, so the dialog stays open; the native close then answers 'C', the
        // escape button of this set.
        QTest::newRow("letra de nenhum botao") << 4 << "~I&Imprime~C&Cancela" << int(Qt::Key_X) << nada << "x" << true
                                               << QChar('C');
        QTest::newRow("ctrl+i nao responde") << 4 << "~I&Imprime~C&Cancela" << int(Qt::Key_I)
                                             << int(Qt::ControlModifier) << "\t" << true << QChar('C');
    }
    void letraSozinha()
    {
        QFETCH(int, tipo);
        QFETCH(QString, botoes);
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(QString, texto);
        QFETCH(bool, ficaAberto);
        QFETCH(QChar, esperado);
        bool aberto = true;
        const QChar r = mostra("Letra", "T", tipo, botoes, false, [&](TDisplayMsgFrm *d) {
            // The key goes to the focused widget, as a real key press would, and falls back to the
            // dialog when nothing has focus.
            QWidget *alvo = d->focusWidget() ? d->focusWidget() : d;
            QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key(tecla), texto, Qt::KeyboardModifiers(modificadores));
            aberto = d->isVisible();
            // The window is closed only when the key left it open, so in the other rows the answer
            // is the key's.
            if (aberto)
                d->windowHandle()->close();
        });
        QCOMPARE(aberto, ficaAberto);
        QCOMPARE(r, esperado);
    }

    // Minimised by the window manager, a question comes straight back, and so does the window it
    // belongs to: the program is never hidden while a question waits.
    void minimizadaVolta()
    {
        // An owner window is needed to check that the question also brings back the window it
        // belongs to.
        QWidget dono;
        dono.resize(200, 100);
        dono.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dono));
        QPointer<TDisplayMsgFrm> vista;
        bool voltou = false, donoVoltou = false;
        auto vigia = RespondeModal::quandoAbrir(
            [&](QWidget *w) {
                auto *d = comoDialogo(w);
                vista = d;
                // Both are minimised inside the open callback, that is, while the modal loop is
                // already running.
                dono.setWindowState(Qt::WindowMinimized);
                d->setWindowState(Qt::WindowMinimized);
                // The check waits 100 ms for the restore to happen; d is captured by value because
                // the local pointer ends with the lambda that created it.
                QTimer::singleShot(100, d, [&, d] {
                    voltou = !d->isMinimized() && d->isVisible();
                    donoVoltou = !dono.isMinimized();
                    // Clicking "Sim" ends exec(); without it the test would wait on the dialog.
                    RespondeModal::clica(d, "BotaoSim");
                });
            },
            QStringLiteral("TDisplayMsgFrm"));
        // The dialog is built directly, not through DisplayMsg, so that it can be given `dono` as
        // parent; preparaBotoes(2, {}) gives it the yes/no buttons of type 2.
        TDisplayMsgFrm *d = new TDisplayMsgFrm(&dono);
        d->preparaBotoes(2, {});
        d->exec();
        // Deleted by hand because exec() only runs the dialog and leaves the object alive.
        delete d;
        QVERIFY(vigia->executada);
        QVERIFY(voltou);
        QVERIFY(donoVoltou);
    }

    void cliqueNoCentroDoTipo3()
    {
        const QChar r = mostra("Tres", "T", 3, "C&Cancela", false,
                               [](TDisplayMsgFrm *d) { RespondeModal::clica(d, "BotaoOk"); });
        QCOMPARE(r, QChar('N'));
    }

    void restauradaGuardaOFoco()
    {
        // Minimised and restored, the dialog keeps the focus where the clerk put it: Enter then
        // presses that button, not the first one.
        const QChar r = mostra("Restaura", "T", 2, {}, false, [](TDisplayMsgFrm *d) {
            // Focus is moved to "Não" before the minimise and restore; Return must then press that
            // button.
            RespondeModal::filho(d, QStringLiteral("BotaoNao"))->setFocus();
            d->setWindowState(Qt::WindowMinimized);
            d->setWindowState(Qt::WindowNoState);
            pressionaTecla(d, Qt::Key_Return);
        });
        QCOMPARE(r, QChar('N'));
    }

    void posicoes_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("botoes");
        QTest::addColumn<QList<int>>("esquerdas");
        QTest::addColumn<QStringList>("legendas");
        // Type 1 shows a single OK at x 187, types 2 and -2 two buttons at 133 and 233, and
        // three-button types use 87, 187 and 280.
        QTest::newRow("1") << 1 << "" << QList<int>{187} << QStringList{"OK"};
        QTest::newRow("2") << 2 << "" << QList<int>{133, 233} << QStringList{"&Sim", "&Não"};
        QTest::newRow("-2") << -2 << "" << QList<int>{133, 233} << QStringList{"&Sim", "&Não"};
        QTest::newRow("3 vazio") << 3 << "" << QList<int>{87, 187, 280} << QStringList{"&Sim", "&Não", "&Cancela"};
        // In type 3 the botoes string only renames the third button; its leading letter is not
        // part of the caption.
        QTest::newRow("3 com letra") << 3 << "R&Repete" << QList<int>{87, 187, 280}
                                     << QStringList{"&Sim", "&Não", "&Repete"};
        // Type 4 takes tilde-separated entries, each a letter followed by a caption, with one
        // button per entry.
        QTest::newRow("4 dois") << 4 << "~I&Imprime~C&Cancela" << QList<int>{133, 233}
                                << QStringList{"&Imprime", "&Cancela"};
        QTest::newRow("4 um") << 4 << "~O&Fecha" << QList<int>{187} << QStringList{"&Fecha"};
        QTest::newRow("7 tres") << 7 << "~A&Um~B&Dois~C&Tres" << QList<int>{87, 187, 280}
                                << QStringList{"&Um", "&Dois", "&Tres"};
    }
    void posicoes()
    {
        QFETCH(int, tipo);
        QFETCH(QString, botoes);
        QFETCH(QList<int>, esquerdas);
        QFETCH(QStringList, legendas);
        Botoes vistos;
        QSize tamanho, sim, ok, nao;
        int alturaFaixa = 0, topoFaixa = 0, topoBotao = 0;
        QString foco, primeiroNome;
        if (tipo < 0) {
            // Skip the lock's wait: only the layout is looked at.
            TDisplayMsgFrm d;
            d.preparaBotoes(tipo, botoes);
            vistos = visiveis(&d);
            QCOMPARE(vistos.esquerdas, esquerdas);
            QCOMPARE(vistos.legendas, legendas);
            return;
        }
        mostra("Posicoes", "T", tipo, botoes, false, [&](TDisplayMsgFrm *d) {
            vistos = visiveis(d);
            tamanho = d->size();
            sim = d->BotaoSim->size();
            ok = d->BotaoOk->size();
            nao = d->BotaoNao->size();
            alturaFaixa = d->painelBotoes->height();
            topoFaixa = d->painelBotoes->y();
            topoBotao = d->BotaoOk->y();
            foco = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            const QPushButton *primeiro = nullptr;
            for (QPushButton *b : {d->BotaoSim, d->BotaoOk, d->BotaoNao})
                if (!b->isHidden() && (!primeiro || b->x() < primeiro->x()))
                    primeiro = b;
            primeiroNome = primeiro ? primeiro->objectName() : QString();
            d->close();
        });
        QCOMPARE(vistos.esquerdas, esquerdas);
        QCOMPARE(vistos.legendas, legendas);
        // The dialog size and every button size are the same whatever the number of buttons.
        QCOMPARE(tamanho, QSize(482, 157));
        QCOMPARE(sim, QSize(96, 33));
        QCOMPARE(ok, QSize(89, 33));
        QCOMPARE(nao, QSize(96, 33));
        // Focus starts on the leftmost visible button, found by the same smallest-x rule used for
        // the layout.
        QCOMPARE(foco, primeiroNome);
        QCOMPARE(alturaFaixa, 43);
        // The 43-pixel button strip ends exactly at the dialog's bottom edge, 157.
        QCOMPARE(topoFaixa + alturaFaixa, 157);
        // The 33-pixel-tall OK button lies wholly inside the strip.
        QVERIFY(topoBotao >= 0 && topoBotao + 33 <= 43);
    }

    void janela()
    {
        Qt::WindowFlags flags;
        QString titulo;
        bool atencao = false, erro = false, modal = false;
        QPoint centro;
        // availableGeometry leaves out areas such as task bars, which is the region the dialog is
        // expected to centre in.
        QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
        mostra("Erro", "Cadastro", 1, {}, true, [&](TDisplayMsgFrm *d) {
            flags = d->windowFlags();
            titulo = d->windowTitle();
            atencao = d->imgAtencao->isVisible();
            erro = d->imgErro->isVisible();
            modal = d->isModal();
            centro = d->geometry().center();
            d->close();
        });
        // The title is shown with two leading spaces in front of what the caller passed.
        QCOMPARE(titulo, QStringLiteral("  Cadastro"));
        QVERIFY(erro);
        QVERIFY(!atencao);
        QVERIFY(modal);
        // Stays on top, has no close, minimise or maximise box, and its window type is Tool.
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE((flags & Qt::WindowType_Mask), Qt::Tool);
        // Centred on the screen, within the window frame's few pixels.
        QVERIFY2(qAbs(centro.x() - tela.center().x()) <= 4 && qAbs(centro.y() - tela.center().y()) <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(centro.x()).arg(centro.y())));

        // With erro false the attention image shows in place of the error image, even with an
        // empty title.
        mostra("Atencao", "", 1, {}, false, [&](TDisplayMsgFrm *d) {
            atencao = d->imgAtencao->isVisible();
            erro = d->imgErro->isVisible();
            d->close();
        });
        QVERIFY(atencao);
        QVERIFY(!erro);
    }

    // The text as shown: a short text starts one line lower; "\r" breaks lines.
    void texto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mostrado");
        // 120 characters is the limit: up to it the text gets a leading line break, and from 121
        // on it is shown as passed.
        const QString cento20(120, QLatin1Char('a'));
        const QString cento21(121, QLatin1Char('a'));
        // An empty text is shown as "ATENÇÃO", one line down like any short text.
        QTest::newRow("vazio") << "" << "\nATENÇÃO";
        QTest::newRow("120 caracteres") << cento20 << "\n" + cento20;
        QTest::newRow("121 caracteres") << cento21 << cento21;
        // A text that already starts with a carriage return gets no extra break; the return itself
        // becomes the single "\n".
        QTest::newRow("ja comeca com retorno") << "\rlinha" << "\nlinha";
        // The carriage return put in front and the line feed make one line break, as "\r\n" does.
        QTest::newRow("comeca com avanco de linha") << "\nlinha" << "\nlinha";
        // Each "\r" becomes "\n", and "\r\n" counts as one break, not two.
        QTest::newRow("retornos quebram linhas") << "um\rdois\r\ntres" << "\num\ndois\ntres";
        // A line feed before a carriage return is one break, as a carriage return before one.
        QTest::newRow("avanco e retorno quebram uma vez") << "um\n\rdois\n\r\n\rtres" << "\num\ndois\n\ntres";
        // The ampersand stays as typed; it is not taken as a mnemonic marker.
        QTest::newRow("e comercial literal") << "A & B" << "\nA & B";
    }
    void texto()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mostrado);
        QString visto;
        mostra(texto, "T", 1, {}, false, [&](TDisplayMsgFrm *d) {
            visto = d->MsgLbl->text();
            d->close();
        });
        QCOMPARE(visto, mostrado);
    }

    void barraDeRolagem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("barra");
        QStringList linhas;
        // Thirty lines are more than the area can hold, so a vertical bar is needed.
        for (int i = 1; i <= 30; ++i)
            linhas << QStringLiteral("Linha %1").arg(i);
        QString longa;
        // One long line with no breaks must be wrapped; it should never produce a horizontal bar.
        for (int i = 0; i < 60; ++i)
            longa += QStringLiteral("palavra%1 ").arg(i);
        QTest::newRow("curto") << "Deseja continuar?" << false;
        QTest::newRow("tres linhas") << "um\rdois\rtres" << false;
        QTest::newRow("muitas linhas") << linhas.join(QLatin1Char('\r')) << true;
        QTest::newRow("uma linha longa quebrada") << longa + longa + longa << true;
    }
    void barraDeRolagem()
    {
        QFETCH(QString, texto);
        QFETCH(bool, barra);
        bool vista = true, horizontal = true;
        int valor = -1, altura = 0, area = 0, largura = 0;
        mostra(texto, "T", 1, {}, false, [&](TDisplayMsgFrm *d) {
            vista = d->ScrollBox->verticalScrollBar()->isVisible();
            horizontal = d->ScrollBox->horizontalScrollBar()->isVisible();
            valor = d->ScrollBox->verticalScrollBar()->value();
            altura = d->MsgLbl->height();
            area = d->ScrollBox->height();
            largura = d->ScrollBox->width();
            d->close();
        });
        QCOMPARE(vista, barra);
        // No row ever shows a horizontal bar: wide text wraps within the 390-pixel width.
        QVERIFY(!horizontal);
        // The text opens scrolled to the top.
        QCOMPARE(valor, 0);
        QCOMPARE(largura, 390);
        QVERIFY(area <= 88);
        // The vertical bar appears exactly when the label is taller than the 88-pixel area.
        QCOMPARE(altura > 88, barra);
    }

    void respostaDaLegenda_data()
    {
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QChar>("esperado");
        // Without an ampersand the answer is the first character; otherwise it is the character
        // after the first ampersand, case and accents kept, and an empty caption gives 0.
        QTest::newRow("OK") << "OK" << QChar('O');
        QTest::newRow("&Sim") << "&Sim" << QChar('S');
        QTest::newRow("&Não") << "&Não" << QChar('N');
        QTest::newRow("&Cancela") << "&Cancela" << QChar('C');
        QTest::newRow("&Imprime") << "&Imprime" << QChar('I');
        QTest::newRow("no meio") << "Re&tenta" << QChar('t');
        QTest::newRow("primeiro e comercial") << "a&b&c" << QChar('b');
        QTest::newRow("acento") << "&Ótimo" << QChar(u'Ó');
        QTest::newRow("vazia") << "" << QChar(0);
    }
    void respostaDaLegenda()
    {
        QFETCH(QString, legenda);
        QFETCH(QChar, esperado);
        QCOMPARE(RespostaDaLegenda(legenda), esperado);
    }

    void costura()
    {
        // While active, DisplayMsg shows no dialog: it answers from the queue and records each
        // question.
        DispMsgTeste::Ativa();
        DispMsgTeste::LimpaPerguntas();
        DispMsgTeste::Enfileira(QChar('S'));
        // A string queues one answer per character, here 'I' then 'N'.
        DispMsgTeste::Enfileira(QStringLiteral("IN"));
        // An empty text is recorded as the caller passed it, not as the "ATENÇÃO" the dialog would
        // display.
        QCOMPARE(DisplayMsg("", "Selo", 2, {}, false), QChar('S'));
        QCOMPARE(UltimaResposta(), QChar('S'));
        QCOMPARE(DisplayMsg("Imprime?", "Selo", 4, "~I&Imprime~C&Cancela", true), QChar('I'));
        // A negative type is answered from the queue like any other, with no lock.
        QCOMPARE(DisplayMsg("Outra", "Selo", -2, {}, false), QChar('N'));
        // Queue empty: the last answer.
        QCOMPARE(DisplayMsg("Mais uma", "Selo", 2, {}, false), QChar('N'));
        // Aviso is recorded as a type-1 question titled "ATENÇÃO" carrying the erro flag.
        Aviso("Cuidado", true);
        const auto p = DispMsgTeste::Perguntas();
        DispMsgTeste::Desativa();
        QVERIFY(!DispMsgTeste::Ativo());
        // Five records: the four DisplayMsg calls and the Aviso, in call order.
        QCOMPARE(p.size(), 5);
        QCOMPARE(p[0].texto, QString());  // as the caller passed it
        QCOMPARE(p[0].titulo, QStringLiteral("Selo"));
        QCOMPARE(p[0].tipo, 2);
        QCOMPARE(p[1].botoes, QStringLiteral("~I&Imprime~C&Cancela"));
        QVERIFY(p[1].erro);
        QCOMPARE(p[2].tipo, -2);
        QCOMPARE(p[4].texto, QStringLiteral("Cuidado"));
        QCOMPARE(p[4].titulo, QStringLiteral("ATENÇÃO"));
        QCOMPARE(p[4].tipo, 1);
        QVERIFY(p[4].erro);
        DispMsgTeste::LimpaPerguntas();
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());

        // Answers left in the queue are dropped on request.
        DispMsgTeste::Ativa();
        DispMsgTeste::Enfileira(QStringLiteral("SI"));
        QCOMPARE(DisplayMsg("Um", "T", 2, {}, false), QChar('S'));
        // LimpaFila drops the queued 'I', so the next question repeats the last answer, 'S'.
        DispMsgTeste::LimpaFila();
        QCOMPARE(DisplayMsg("Dois", "T", 2, {}, false), QChar('S'));
        DispMsgTeste::Enfileira(QChar('N'));
        QCOMPARE(DisplayMsg("Tres", "T", 2, {}, false), QChar('N'));
        DispMsgTeste::Desativa();
        DispMsgTeste::LimpaPerguntas();

        // An answer given through the seam is not what a later closed window returns.
        DispMsgTeste::Ativa();
        DispMsgTeste::Enfileira(QChar('S'));
        QCOMPARE(DisplayMsg("Quatro", "T", 2, {}, false), QChar('S'));
        DispMsgTeste::Desativa();
        DispMsgTeste::LimpaPerguntas();
        // With the seam off, a real type-2 dialog closed without a button answers 'N', not the 'S'
        // the seam last gave.
        const QChar r = mostra("Fecha", "T", 2, {}, false, [](TDisplayMsgFrm *d) { d->close(); });
        QCOMPARE(r, QChar('N'));
    }

    // The program ending: the open question closes as no, and a later one answers no at once.
    void encerraPerguntas()
    {
        QCOMPARE(mostra("Antes", "T", 2, {}, false, [](TDisplayMsgFrm *d) { RespondeModal::clica(d, "BotaoSim"); }),
                 QChar('S'));
        QVERIFY(!PerguntasEncerradas());
        // The callback leaves the dialog open; the zero-delay timer runs EncerraPerguntas from
        // inside the dialog's running loop.
        const QChar aberta = mostra("Aberta", "T", 4, "~I&Imprime~C&Cancela", false, [](TDisplayMsgFrm *) {
            QTimer::singleShot(0, [] { EncerraPerguntas(); });
        });
        // Ended this way, the open question answers as Escape would: 'C' for this button set.
        QCOMPARE(aberta, QChar('C'));
        QVERIFY(PerguntasEncerradas());
        // Starts true, so a false value afterwards proves the watcher never ran and no dialog
        // opened.
        bool abriu = true;
        const QChar depois = mostra("Depois", "T", 2, {}, false, [](TDisplayMsgFrm *d) { d->close(); }, &abriu);
        // The watcher never fired, so it is cancelled here; ReabrePerguntas then lets later tests
        // show dialogs again.
        RespondeModal::cancelaTodos();
        DispMsgTeste::ReabrePerguntas();
        QCOMPARE(depois, QChar('N'));
        QVERIFY(!abriu);
    }

    void teclas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("botoes");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QChar>("esperado");
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape;
        QTest::newRow("1 enter") << 1 << "" << enter << QChar('O');
        QTest::newRow("1 escape") << 1 << "" << esc << QChar('O');
        // Keypad Enter behaves as Return.
        QTest::newRow("1 enter do teclado numerico") << 1 << "" << int(Qt::Key_Enter) << QChar('O');
        QTest::newRow("2 enter") << 2 << "" << enter << QChar('S');
        QTest::newRow("2 escape") << 2 << "" << esc << QChar('N');
        QTest::newRow("3 vazio enter") << 3 << "" << enter << QChar('S');
        QTest::newRow("3 vazio escape da &Cancela") << 3 << "" << esc << QChar('C');
        // A lowercase c marks the third button as the escape one; the answer is still taken from
        // its caption, 'P'.
        QTest::newRow("3 letra C minuscula") << 3 << "c&Pula" << esc << QChar('P');
        QTest::newRow("3 letra N") << 3 << "N&Nunca" << esc << QChar('N');
        // An unrecognised letter in type 3 still lets Escape press the third button, answering 'O'
        // from "Outro".
        QTest::newRow("3 letra desconhecida alcancada por escape") << 3 << "X&Outro" << esc << QChar('O');
        QTest::newRow("4 imprime enter") << 4 << "~I&Imprime~C&Cancela" << enter << QChar('I');
        QTest::newRow("4 imprime escape") << 4 << "~I&Imprime~C&Cancela" << esc << QChar('C');
        // Captions without an ampersand answer with their first character.
        QTest::newRow("4 legendas sem e comercial") << 4 << "~YTalvez~NNunca" << enter << QChar('T');
        QTest::newRow("4 legenda sem e comercial por escape") << 4 << "~YTalvez~nNunca" << esc << QChar('N');
        // Letters and answers keep their case: 'l' and 'n' come from the ampersand positions.
        QTest::newRow("4 mantem a caixa") << 4 << "~yta&lvez~c&nao" << enter << QChar('l');
        QTest::newRow("4 mantem a caixa por escape") << 4 << "~yta&lvez~c&nao" << esc << QChar('n');
        // With a single button, Escape presses it whatever letter the entry has.
        QTest::newRow("5 um botao qualquer letra atende escape") << 5 << "~X&Fecha" << esc << QChar('F');
        QTest::newRow("0 tres botoes escape no primeiro cancela") << 0 << "~A&Todos~R&Repete~C&Cancela" << esc << QChar('C');
        QTest::newRow("0 tres botoes enter no primeiro") << 0 << "~A&Todos~R&Repete~C&Cancela" << enter << QChar('T');
        // A botoes string with no tilde gives type 4 one OK button, pressed by both Enter and
        // Escape.
        QTest::newRow("4 sem til um OK") << 4 << "" << enter << QChar('O');
        QTest::newRow("4 sem til escape") << 4 << "Sem entradas" << esc << QChar('O');
        // Only the first three entries become buttons; "Quatro" is dropped, and Escape goes to the
        // "N" entry, "Tres".
        QTest::newRow("4 mais de tres usa tres") << 4 << "~Y&Um~O&Dois~N&Tres~C&Quatro" << esc << QChar('T');
        QTest::newRow("-2 enter apos a trava") << -2 << "" << enter << QChar('S');
    }
    void teclas()
    {
        QFETCH(int, tipo);
        QFETCH(QString, botoes);
        QFETCH(int, tecla);
        QFETCH(QChar, esperado);
        if (tipo < 0) {
            // The lock: the buttons are first painted disabled, and are on once it has passed.
            PrimeiraPintura pintura;
            qApp->installEventFilter(&pintura);
            bool ligadosDepois = false;
            const QChar r = mostra("Trava", "T", tipo, botoes, false, [&](TDisplayMsgFrm *d) {
                // Enter is pressed once the buttons are back (the lock holds the GUI thread, so
                // this check runs either before it or after it).
                auto *vigia = new QTimer(d);
                // Polled every 10 ms: the timer only gets to run when the lock is not holding the
                // GUI thread, and the key waits until BotaoSim is enabled again.
                QObject::connect(vigia, &QTimer::timeout, d, [&, d, vigia] {
                    if (!d->BotaoSim->isEnabled())
                        return;
                    vigia->stop();
                    // Read before the key, while the dialog is still open, to check that "Não"
                    // came back together with "Sim".
                    ligadosDepois = d->BotaoNao->isEnabled();
                    pressionaTecla(d, Qt::Key(tecla));
                });
                vigia->start(10);
            });
            // Removed before the checks so that a failing QVERIFY cannot leave a filter pointing
            // at this stack object.
            qApp->removeEventFilter(&pintura);
            QVERIFY(pintura.vista);
            QVERIFY(!pintura.ligadoNaPrimeira);
            QVERIFY(ligadosDepois);
            QCOMPARE(r, esperado);
            return;
        }
        bool abriu = false;
        const QChar r = mostra("Pergunta", "Titulo", tipo, botoes, false,
                               [tecla](TDisplayMsgFrm *d) { pressionaTecla(d, Qt::Key(tecla)); }, &abriu);
        QVERIFY(abriu);
        QCOMPARE(r, esperado);
        // A key press also updates the last answer, unlike the window closes above.
        QCOMPARE(UltimaResposta(), esperado);
    }

    // Must run last: once the application was told to exit, no dialog of this process blocks.
    // The event loop ended under an open question (the program ending): the same answer.
    void fimDoLacoSemBotao()
    {
        QCOMPARE(mostra("Antes", "T", 2, {}, false, [](TDisplayMsgFrm *d) { RespondeModal::clica(d, "BotaoSim"); }),
                 QChar('S'));
        // Exiting the application ends the event loop under the open question, which then answers
        // 'N' as a native close would.
        const QChar r = mostra("Fim", "T", 2, {}, false, [](TDisplayMsgFrm *) { QCoreApplication::exit(0); });
        QCOMPARE(r, QChar('N'));
    }
};

QTEST_MAIN(TesteDispMsg)
#include "tst_uDispMsg.moc"
