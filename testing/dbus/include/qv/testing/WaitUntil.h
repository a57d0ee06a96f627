#pragma once

// Waiting in a test for what the event loop brings, without sleeping and hoping.

#include "qv/testing/ProgramBounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace qv::testing {

// Runs the main event loop until `done` answers true or programBoundMs(timeoutMs) has passed;
// returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(qint64(programBoundMs(timeoutMs)));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace qv::testing
