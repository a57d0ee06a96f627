#pragma once

// Collects the log lines written while it lives.

#include "QVLog/QVLog.h"

#include <QString>
#include <QStringList>

namespace qv::profiles::testing {

class LogCapture {
public:
    LogCapture() {
        lines().clear();
        qv::log::setLogSink(&LogCapture::sink, false);
    }
    ~LogCapture() { qv::log::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    // The lines of `level` (1 ERROR ... 5 DEBUG).
    QStringList at(int level) const {
        QStringList out;
        for (const QString& l : lines())
            if (l.startsWith(QString::number(level) + '|')) out << l.mid(2);
        return out;
    }

private:
    static void sink(int level, const char* text) { lines() << QString::number(level) + '|' + text; }
};

} // namespace qv::profiles::testing
