#pragma once

// What the busy-sheet tests share: the widget application and the error lines written while a
// capture lives (from any thread).

#include "QVLog/QVLog.h"

#include <QApplication>
#include <QStringList>

#include <mutex>

namespace qv::dazu::busytest {

inline QApplication& busyApp() {
    static int argc = 1;
    static char name[] = "qvdazucommon_busy_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

class ErrorCapture {
public:
    ErrorCapture() {
        std::lock_guard lock(mutex());
        lines().clear();
        qv::log::setLogSink(&ErrorCapture::sink, false);
    }
    ~ErrorCapture() { qv::log::setLogSink(nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    static QStringList errors() {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static void sink(int level, const char* text) {
        if (level != QVLOG_LEVEL_ERROR) return;
        std::lock_guard lock(mutex());
        lines() << QString::fromUtf8(text);
    }
};

} // namespace qv::dazu::busytest
