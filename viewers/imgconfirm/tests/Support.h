/*
 * Gives the tests one shared QApplication, small file helpers and a wait that keeps events
 * running. Tests poll a file through lines inside waitUntil, which works before the file exists
 * because a missing file reads as empty.
 */
#pragma once
// Shared pieces of the image-check host's tests: the application, files, the stand-in bundle's
// record and settings.

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <functional>

namespace imgconfirmtest {

// Built on the first call and never deleted. The arguments are static because QApplication keeps
// referring to them.
inline QApplication* app() {
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvimgconfirm_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// The condition is tried before the deadline is checked, so it is evaluated at least once even
// with a timeout of 0.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline QString tempDir(const char* prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList lines(const QString& path) {
    return QString::fromUtf8(readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// The stand-in bundle of this process: its folder, its record file and its mode.
inline void useTestBundle(const QString& record, const QString& mode) {
    qputenv("QV_LIBRARY_DIR", QV_TEST_BUNDLE_DIR);
    qputenv("QV_TEST_BUNDLE_RECORD", record.toUtf8());
    qputenv("QV_TEST_BUNDLE_MODE", mode.toUtf8());
}

} // namespace imgconfirmtest
