#include "util/pumpingdelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace vaha {

void pumpingDelay(int milliseconds) {
    // Whole milliseconds of the difference, never of the two moments: a tick count read twice
    // can advance by one just after the first read and so end the wait almost a millisecond
    // early.
    QElapsedTimer clock;
    clock.start();
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (;;) {
        const qint64 remaining = qint64(milliseconds) - clock.elapsed();
        if (remaining <= 0)
            return;
        if (!app) {
            QThread::msleep(quint32(remaining));
            continue;
        }
        // A nested loop sleeps until an event or the timer arrives, so waiting costs no CPU.
        QEventLoop loop;
        QTimer::singleShot(int(remaining), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::AllEvents);
    }
}

} // namespace vaha
