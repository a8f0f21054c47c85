// The wait notice: a small borderless window with one line of large red text.
#include "ui/uWait.h"

#include "ui/JanelaPrincipal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>

TFrmWait::TFrmWait(QWidget *dono)
    : QWidget(dono, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                        Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FrmWait"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(307, 79);

    painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setGeometry(0, 0, 307, 79);
    painel->setFrameShape(QFrame::Box);
    painel->setFrameShadow(QFrame::Plain);
    painel->setLineWidth(1);
    painel->setAutoFillBackground(true);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, Qt::white);
    painel->setPalette(p);

    msg = new QLabel(painel);
    msg->setObjectName(QStringLiteral("msg"));
    msg->setGeometry(6, 26, 295, 22);
    msg->setAlignment(Qt::AlignCenter);
    msg->setWordWrap(false);
    msg->setTextFormat(Qt::PlainText);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(19);
    fonte.setBold(true);
    msg->setFont(fonte);
    // Its own style sheet wins over any theme's, so the text stays red and bold; a red dark
    // enough to read on the white panel.
    msg->setStyleSheet(QStringLiteral(
        "QLabel#msg { color: #C00000; font-family: \"Arial\"; font-size: 19px; font-weight: bold; "
        "background: transparent; }"));
}

void TFrmWait::centraliza()
{
    QRect area;
    QWidget *dono = parentWidget();
    if (dono && dono->isVisible())
        area = dono->frameGeometry();
    else if (QScreen *tela = QGuiApplication::primaryScreen())
        area = tela->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

namespace {

QPointer<TFrmWait> janela;
int vezesMostrada = 0;

// The caller goes on without returning to the event loop, so the notice must be on screen before
// this returns. One pass over the pending events is not enough under X11: the window can be drawn
// only once the window manager has mapped it and the server has exposed it, which takes a few
// round trips. So: wait for that (a bounded time; the clerk's input and the timers wait too, so no
// other handler runs meanwhile), then paint it at once and make sure the server has the drawing.
void PintaAgora(QWidget *w)
{
    constexpr auto semEntradaNemTimers = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    const QDeadlineTimer prazo(1500);
    QCoreApplication::processEvents(semEntradaNemTimers);
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && !prazo.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::processEvents(semEntradaNemTimers);
    }
    w->repaint();
    // Pending events once, as before; then a round trip to the window server, so the drawing has
    // reached the screen and not only the connection.
    QGuiApplication::sync();
}

}  // namespace

void MostraEspera(const QString &texto)
{
    QWidget *dono = JanelaPrincipal();
    if (!janela)
        janela = new TFrmWait(dono);
    else if (dono && janela->parentWidget() != dono)
        janela->setParent(dono, janela->windowFlags());  // the main window came after the first use
    janela->msg->setText(texto.isEmpty() ? QStringLiteral("A G U A R D E . . .") : texto);
    janela->centraliza();
    janela->show();
    janela->raise();
    ++vezesMostrada;
    PintaAgora(janela);
}

void FechaEspera()
{
    if (!janela)
        return;
    janela->hide();
    QCoreApplication::processEvents();
}

namespace EsperaTeste {

bool Visivel()
{
    return janela && janela->isVisible();
}

QString Texto()
{
    return janela ? janela->msg->text() : QString();
}

int VezesMostrada()
{
    return vezesMostrada;
}

void Zera()
{
    vezesMostrada = 0;
}

TFrmWait *Janela()
{
    return janela.data();
}

}  // namespace EsperaTeste
