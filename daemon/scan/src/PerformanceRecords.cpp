/*
 * Stamps a text with the time and writes it as UTF-8 to the device command log.
 */
#include "PerformanceRecords.h"

#include "qv/device/QVDevCtlCommandLog.h"

namespace qv::resident::scan {

QString performanceLogLine(const QDateTime& when, const QString& text) {
    return when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")) + QLatin1Char(' ') + text;
}

void writePerformanceWithFormatStringToLogFile(const QString& text) {
    // Kept in a named variable because value.text points into its buffer during the write.
    const QByteArray line = performanceLogLine(QDateTime::currentDateTime(), text).toUtf8();
    qv::device::LOG_VALUE value;
    value.text = line.constData();
    qv::device::QVDevCtlCommandLog::WriteToDeviceLog(value, qv::device::LOG_SCANSPEC);
}

} // namespace qv::resident::scan
