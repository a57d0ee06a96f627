#pragma once

// How long the GUI thread does not answer while work runs: the largest gap of a 1 ms timer from the
// call that starts the work until it is done. Needs a running QCoreApplication.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace qv::bench {

inline double longestStall(const std::function<void()>& run, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start();
    QTimer::singleShot(0, [&] {
        last = clock.nsecsElapsed();
        run();
        worst = std::max(worst, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(worst) / 1e6;
}

} // namespace qv::bench
