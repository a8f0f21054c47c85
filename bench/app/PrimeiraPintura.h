#pragma once
// For the start-up programs: ends the event loop right after the first paint of a chosen window,
// and reads the process's peak resident memory.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>

// Watches every paint; the first one that lands in a window of class `classe` ends the loop once
// that paint is done (the exit is queued behind it).
class PrimeiraPintura : public QObject {
public:
    explicit PrimeiraPintura(const char *classe) : m_classe(classe) { qApp->installEventFilter(this); }
    bool pintou() const { return m_pintou; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (!m_pintou && evento->type() == QEvent::Paint && objeto->isWidgetType()
            && static_cast<QWidget *>(objeto)->window()->inherits(m_classe)) {
            m_pintou = true;
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const char *m_classe;
    bool m_pintou = false;
};

// Prints "VmHWM <kB>" (the peak resident set so far) on standard output.
inline void InformaPicoMemoria()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:")) {
            std::printf("VmHWM %lld\n", linha.mid(6).trimmed().split(' ').value(0).toLongLong());
            std::fflush(stdout);
        }
}
