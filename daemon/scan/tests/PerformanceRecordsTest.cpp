// The performance-test timing lines in the device command log.

#include "PerformanceRecords.h"

#include "qv/Paths.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

TEST(PerformanceRecords, TimedLinesReachTheDeviceLog) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    EXPECT_EQ(performanceLogLine(when, "scan start"), "2026/03/04 05:06:07.089 scan start");
    writePerformanceWithFormatStringToLogFile("scan start");
    QFile log(QString::fromStdString(qv::paths::logsDir()) + "/DeviceLog.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(
        QRegularExpression(R"(\[ScanSpec\] :  \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} scan start\n)")))
        << text.toStdString();
}
