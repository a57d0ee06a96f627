#pragma once

// The scan's timing lines for performance tests, written to the device command log.

#include <QDateTime>
#include <QString>

namespace qv::resident::scan {

// One timing line: the local time "yyyy/MM/dd HH:mm:ss.SSS", a blank and the text.
QString performanceLogLine(const QDateTime& when, const QString& text);
// Writes the line of now to the device command log (its scan record).
void writePerformanceWithFormatStringToLogFile(const QString& text);

} // namespace qv::resident::scan
