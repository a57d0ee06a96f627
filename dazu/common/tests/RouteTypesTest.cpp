// The value enumerations, the home log helper and the notification names.
#include "RoutesTestSupport.h"

#include "dazu/common/Routes/NotificationInfo.h"
#include "dazu/common/Routes/RouteTypes.h"

#include "qv/Paths.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qv::dazu;

// Checks four independent pieces: raw numbers turned into enumeration values, the log level read
// from a settings file, text appended to a log file, and notification names mapped both ways. The
// first and last work on values alone. The two file tests delete their file before starting, so
// leftovers from an earlier run cannot decide the result.
TEST(RouteTypes, RawValuesOutsideEachEnumerationGiveNone) {
    EXPECT_FALSE(fromRaw<OCRType>(0));
    EXPECT_EQ(fromRaw<OCRType>(1), OCRType::normalOCR);
    EXPECT_EQ(fromRaw<OCRType>(3), OCRType::oneClickPDF);
    EXPECT_FALSE(fromRaw<OCRType>(4));
    EXPECT_FALSE(fromRaw<cardactionType>(0));
    EXPECT_EQ(fromRaw<cardactionType>(5), cardactionType::sync);
    EXPECT_FALSE(fromRaw<cardactionType>(6));
    // Zero is a real case here, while the two enumerations above begin at 1, so the lower bound
    // has to be checked for each type.
    EXPECT_EQ(fromRaw<SyncDataType>(0), SyncDataType::Sync_HasNoSync);
    EXPECT_FALSE(fromRaw<SyncDataType>(3));
    EXPECT_EQ(fromRaw<multiTaxIndex>(4), multiTaxIndex::Tax_Other);
    EXPECT_FALSE(fromRaw<multiTaxIndex>(-1));
    EXPECT_EQ(fromRaw<ScanError>(2), ScanError::ScanError);
    EXPECT_FALSE(fromRaw<SCANNER_POWER_TYPE>(3));
}

TEST(RouteTypes, LogLevelComesFromAnIntegerPerformanceModeOnly) {
    const QString path = QVHLog::testModeSettingsPath();
    ASSERT_FALSE(path.isEmpty());
    // An aborted earlier run may have left the file behind, and the next check needs it absent.
    QFile::remove(path);
    EXPECT_EQ(QVHLog::getLogLevel(), 0); // no file
    QDir().mkpath(QFileInfo(path).path());
    // Only an integer under this exact key in a dictionary root counts. The text "4" and the
    // boolean true could both be converted to numbers, yet they must give 0.
    struct Case {
        QVariant root;
        int level;
    } cases[] = {
        {QVariantMap{{"PerformaceMode", qint64(4)}}, 4},
        {QVariantMap{{"PerformaceMode", QStringLiteral("4")}}, 0},
        {QVariantMap{{"PerformaceMode", true}}, 0},
        {QVariantMap{{"Other", qint64(4)}}, 0},
        {QVariantList{qint64(4)}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qv::plist::writePlist(path, c.root, qv::plist::Format::Xml));
        EXPECT_EQ(QVHLog::getLogLevel(), c.level);
    }
    QFile garbage(path);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The 4 is complete but its tag and the document are never closed, so a level of 0 shows that
    // nothing is taken from a half-written file.
    garbage.write("<?xml version=\"1.0\"?><plist><dict><key>PerformaceMode</key><integer>4");
    garbage.close();
    EXPECT_EQ(QVHLog::getLogLevel(), 0);
    QFile::remove(path);
}

TEST(RouteTypes, AppendedRecordsStartWithALineFeed) {
    const QString path = QString::fromStdString(qv::paths::cacheHome()) + QStringLiteral("/scanspec.txt");
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QVHLog::appendText(path, QStringLiteral("first"));
    QVHLog::appendText(path, QStringLiteral("zweite \u00e9"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line feed comes before each record, so the file begins with one and does not end with
    // one. The accented letter U+00E9 takes two bytes, C3 A9, in UTF-8.
    EXPECT_EQ(file.readAll(), QByteArray("\nfirst\nzweite \xc3\xa9"));
    QVHLog::appendText(QStringLiteral("/nonexistent-folder/x.txt"), QStringLiteral("lost")); // silently
}

TEST(NotificationInfo, NamesAreComparedExactlyAndAreDistinct) {
    EXPECT_EQ(notificationInfoFromRaw(QStringLiteral("updateIndexDataSource")),
              NotificationInfo::UPDATEINEDXDATASOURCE);
    // Differs from the accepted name only in the case of its first letter.
    EXPECT_FALSE(notificationInfoFromRaw(QStringLiteral("UpdateIndexDataSource")));
    EXPECT_FALSE(notificationInfoFromRaw(QString()));
    EXPECT_EQ(notificationInfoFromRaw(QStringLiteral("setbtnShowStatues")), NotificationInfo::SETSHOWBTN);
    EXPECT_EQ(rawValue(NotificationInfo::DazuOrCloudSwitchViewChange),
              QStringLiteral("dazuOrCloudSwitchViewChange"));
    EXPECT_EQ(rawValue(NotificationInfo::UpdateToolBarViewLastControl),
              QStringLiteral("UpdateToolBarViewLastControl"));
    // A set drops duplicates, so two cases sharing one name would leave its size below the number
    // of cases.
    QSet<QString> names;
    for (int i = 0; i < kNotificationInfoCount; ++i) {
        // The cast relies on the cases being numbered from 0 without gaps up to the count.
        const QString name = rawValue(static_cast<NotificationInfo>(i));
        names.insert(name);
        EXPECT_EQ(notificationInfoFromRaw(name), static_cast<NotificationInfo>(i)) << name.toStdString();
    }
    EXPECT_EQ(names.size(), 53);
    // The names posted beside the enumeration are none of its cases.
    for (const char* extra :
         {NotificationName::ShouldSelectQCloudNotification, NotificationName::shouldOpenUserFolderSettingWnd,
          NotificationName::openUseQuvindraCloudWnd, NotificationName::switch_change_notification,
          NotificationName::step_change_notification})
        EXPECT_FALSE(notificationInfoFromRaw(QLatin1String(extra))) << extra;
}
