// Answers real modal windows in tests.
#include "RespondeModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QPair>
#include <QTimer>

namespace RespondeModal {
namespace {

// Windows already handed to a watcher: a later watcher waits for another one.
QList<QPointer<QWidget>> &tomadas()
{
    // This list lives for the whole process and is shared by all watchers. Its QPointer entries
    // become null when their window is destroyed, so a destroyed window no longer counts as taken.
    static QList<QPointer<QWidget>> lista;
    return lista;
}

bool jaTomada(QWidget *w)
{
    // Compares by pointer identity. A null entry never equals the live window passed in.
    for (const QPointer<QWidget> &p : tomadas()) {
        if (p == w)
            return true;
    }
    return false;
}

// Watchers still waiting, with their timers.
QList<QPair<std::weak_ptr<Vigia>, QPointer<QTimer>>> &ativos()
{
    static QList<QPair<std::weak_ptr<Vigia>, QPointer<QTimer>>> lista;
    return lista;
}

// Stops the timer and schedules its deletion. The removeIf also drops any entry whose timer is
// already gone, so the list does not keep dead pairs.
void para(QTimer *timer)
{
    timer->stop();
    timer->deleteLater();
    ativos().removeIf([timer](const auto &par) { return par.second == timer || !par.second; });
}

std::shared_ptr<Vigia> vigia(std::function<bool(QWidget *)> serve, std::function<void(QWidget *)> acao,
                             int limiteMs)
{
    auto estado = std::make_shared<Vigia>();
    // The window that is modal at registration is excluded. A watcher registered inside an outer
    // window's action therefore waits for the inner window instead of taking the outer one.
    const QPointer<QWidget> ativaAntes = QApplication::activeModalWidget();
    // The timer is parented to the application, not to the caller. The lambda captures everything
    // by value, so it keeps working after vigia returns.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *w = QApplication::activeModalWidget();
        // The caller's filter runs last, only for a visible modal window that is new and not yet
        // taken.
        if (w && w != ativaAntes && w->isVisible() && !jaTomada(w) && serve(w)) {
            // The timer stops and the window is marked taken before the action runs. The action
            // may block in a nested event loop, for example by clicking a control that opens
            // another modal window, and this timer must not fire again there.
            para(timer);
            tomadas().append(w);
            estado->janela = w;
            estado->executada = true;
            acao(w);
            return;
        }
        // The limit is checked only on ticks that found no window. It is measured from
        // registration, so a limit of 10000 ends the watcher about 10 s after quandoAbrir.
        if (relogio->elapsed() > limiteMs) {
            para(timer);
            estado->expirada = true;
        }
    });
    ativos().append({estado, timer});
    timer->start();
    return estado;
}

}  // namespace

std::shared_ptr<Vigia> quandoAbrir(std::function<void(QWidget *)> acao, const QString &classe, int limiteMs)
{
    const QByteArray nome = classe.toLatin1();
    // An empty class name accepts any modal window that passes the checks in vigia.
    return vigia([nome](QWidget *w) { return nome.isEmpty() || w->inherits(nome.constData()); }, std::move(acao),
                 limiteMs);
}

std::shared_ptr<Vigia> quandoAbrirNomeada(const QString &nomeObjeto, std::function<void(QWidget *)> acao,
                                          int limiteMs)
{
    return vigia([nomeObjeto](QWidget *w) { return w->objectName() == nomeObjeto; }, std::move(acao), limiteMs);
}

void cancela(const std::shared_ptr<Vigia> &vigia)
{
    // Finds the watcher by locking each weak pointer. A watcher that already ran or expired has
    // left the list, so this does nothing and its flags stay as they were.
    for (const auto &par : ativos()) {
        if (par.first.lock() == vigia && par.second) {
            vigia->expirada = true;
            para(par.second);
            return;
        }
    }
}

void cancelaTodos()
{
    // Iterates a copy, because para removes entries from ativos() during the loop.
    const auto lista = ativos();
    for (const auto &par : lista) {
        if (auto v = par.first.lock())
            v->expirada = true;
        if (par.second)
            para(par.second);
    }
    ativos().clear();
}

void pressionaTecla(QWidget *janela, Qt::Key tecla, Qt::KeyboardModifiers modificadores)
{
    QWidget *alvo = janela->focusWidget() ? janela->focusWidget() : janela;
    QTest::keyClick(alvo, tecla, modificadores);
}

void digita(QWidget *janela, const QString &texto)
{
    QWidget *alvo = janela->focusWidget() ? janela->focusWidget() : janela;
    QTest::keyClicks(alvo, texto);
}

void digitaCaracteres(QWidget *alvo, const QString &texto)
{
    for (const QChar c : texto) {
        // Key_unknown with only the text set, so the widget takes the character itself rather than
        // a key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &release);
    }
}

QWidget *filho(QWidget *janela, const QString &nomeObjeto)
{
    return janela->findChild<QWidget *>(nomeObjeto);
}

bool clica(QWidget *janela, const QString &nomeObjeto)
{
    auto *botao = janela->findChild<QAbstractButton *>(nomeObjeto);
    if (!botao || !botao->isEnabled())
        return false;
    botao->click();
    return true;
}

bool clicaTexto(QWidget *janela, const QString &texto)
{
    const auto botoes = janela->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : botoes) {
        QString t = b->text();
        // Mnemonic ampersands are removed before comparing, so "&Sim" matches "Sim". The first
        // visible, enabled button that matches is clicked.
        t.remove(QLatin1Char('&'));
        if (t == texto && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    }
    return false;
}

void espera(int ms)
{
    QTest::qWait(ms);
}

}  // namespace RespondeModal
