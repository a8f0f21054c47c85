#pragma once
// Answers real modal windows in tests.
//
// A modal window (QDialog::exec, QMessageBox, DisplayMsg, the login window...) blocks the test
// until it closes. Register what to do with it BEFORE the call that opens it:
//
//     auto vigia = RespondeModal::quandoAbrir([](QWidget *janela) {
//         RespondeModal::clica(janela, "BotaoSim");          // or
//         RespondeModal::pressionaTecla(janela, Qt::Key_Escape);
//     });
//     const QChar resposta = DisplayMsg(...);
//     QVERIFY(vigia->executada);
//
// A QTimer on the GUI thread looks every 10 ms for QApplication::activeModalWidget(); the first
// modal window that is not the one active when quandoAbrir was called, and that no other watcher
// has taken, is handed to the action (once). The optional class name (e.g. "TDisplayMsgFrm",
// "QMessageBox") makes the watcher wait for a window of that class; QObject::inherits decides,
// so the class must carry Q_OBJECT, else use the objectName form.
//
// Windows that open one inside another: register the watcher for the inner one inside the action
// of the outer one, before the action presses the control that opens it (the press only returns
// when the inner window has closed).
//
// A watcher that saw no window within limiteMs gives up and sets `expirada`; the test then fails
// on its own QVERIFY(vigia->executada). A watcher left waiting by a test that failed before its
// window opened would take the next test's window: call cancelaTodos() in the test class's
// cleanup() slot.
//
// The action must close the window (or arrange for it to close); a QCOMPARE that fails inside
// the action returns from the action and leaves the window open, so record values in the action
// and compare them after the call returns.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace RespondeModal {

struct Vigia {
    bool executada = false;      // the action ran
    bool expirada = false;       // no window came in time, or the watcher was cancelled
    QPointer<QWidget> janela;    // the window handed to the action
};

// Runs the action on the next modal window (of the class, when given).
std::shared_ptr<Vigia> quandoAbrir(std::function<void(QWidget *)> acao, const QString &classe = {},
                                   int limiteMs = 10000);
// The same, for the next modal window whose objectName is the given one.
std::shared_ptr<Vigia> quandoAbrirNomeada(const QString &nomeObjeto, std::function<void(QWidget *)> acao,
                                          int limiteMs = 10000);

// Stops a watcher that has not run yet (it is marked expired).
void cancela(const std::shared_ptr<Vigia> &vigia);
// Stops every watcher that has not run yet.
void cancelaTodos();

// Sends a key press and release to the window's focused widget (to the window when none has the
// focus). Enter presses the focused button; Escape goes up to the window.
void pressionaTecla(QWidget *janela, Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier);
// Types a text into the window's focused widget.
void digita(QWidget *janela, const QString &texto);
// Types each character into the widget as a key press carrying it, with no key code, so letters
// outside ASCII arrive as a keyboard layout that has them would send them.
void digitaCaracteres(QWidget *alvo, const QString &texto);

// The child of the window with that objectName, or null.
QWidget *filho(QWidget *janela, const QString &nomeObjeto);
// Clicks the child button with that objectName. False when there is no such enabled button.
bool clica(QWidget *janela, const QString &nomeObjeto);
// Clicks the child button whose text, without "&", is the given one (e.g. "Sim", "OK").
bool clicaTexto(QWidget *janela, const QString &texto);

// Processes events for the given time (lets timers and posted events run).
void espera(int ms);

}  // namespace RespondeModal
