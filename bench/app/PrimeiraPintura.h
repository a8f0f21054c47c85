#pragma once
// For the start-up programs: ends the event loop right after the first paint of a chosen window,
// prints the moment that paint was done, and reads the process's peak resident memory.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <ctime>

// The monotonic clock in nanoseconds: the benchmark reads the same clock before it starts the
// process, so the difference is the start-up up to the paint, whatever the process does after it.
inline long long RelogioMonotonicoNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Watches every paint; the first one that lands in a window of class `classe` ends the loop once
// that paint is done (the exit is queued behind it), printing "PINTURA <monotonic ns>" then.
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
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("PINTURA %lld\n", RelogioMonotonicoNs());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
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
