#include "SettingsLookups.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {
QString homeSettingsPath() {
    return QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.QuvindraDazuSetting.plist";
}
void writeHomeSettings(const QVariantMap& common) {
    QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
    ASSERT_TRUE(
        qv::plist::writePlist(homeSettingsPath(), QVariantMap{{"Common", common}}, qv::plist::Format::Xml));
}
} // namespace

TEST(SettingsLookups, HomeSettingsWithTheirDefaults) {
    QFile::remove(homeSettingsPath());
    EXPECT_EQ(getOCRLanguageFromSettingFile(QVContentType::Doc), 99);
    EXPECT_EQ(getOCRLanguageFromSettingFile(QVContentType::recepit), 1000);
    EXPECT_EQ(getFolderTypeFromSettingFile(), DazuFolderType::Local);
    EXPECT_TRUE(isNeedFeedback());

    writeHomeSettings({{"OCRLang", QVariantMap{{"Document", 3}, {"Card", "7"}}},
                       {"Folder", QVariantMap{{"RootFolderType", 1}}},
                       {"InfoAutoHosei", false}});
    EXPECT_EQ(getOCRLanguageFromSettingFile(QVContentType::Doc), 3);
    EXPECT_EQ(getOCRLanguageFromSettingFile(QVContentType::Card), 99); // a text is no number
    EXPECT_EQ(getOCRLanguageFromSettingFile(QVContentType::Photo), 99);
    EXPECT_EQ(getFolderTypeFromSettingFile(), DazuFolderType::Net);
    EXPECT_FALSE(isNeedFeedback());
    QFile::remove(homeSettingsPath());
}

TEST(SettingsLookups, ScanSettingsAndTitles) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("scan")) + "/ScanSetting.plist";
    ASSERT_TRUE(qv::plist::writePlist(
        path,
        QVariantMap{{"Receipt Settings", QVariantMap{{"OCR Lang", 1003}, {"Get Title", 0}}},
                    {"Document Settings", QVariantMap{{"OCR Lang", 5}}}},
        qv::plist::Format::Xml));
    EXPECT_EQ(getOCRLanguageFromScanSettingFile(QVContentType::recepit, path), 1003);
    EXPECT_EQ(getOCRLanguageFromScanSettingFile(QVContentType::Card, path), 99);
    EXPECT_EQ(Common::getTitleExtractMode(path, 3), 0);
    EXPECT_EQ(Common::getTitleExtractMode(path, 9), 1); // other kinds read the document group
    EXPECT_EQ(Common::getTitleExtractMode("", 3), 1);

    EXPECT_EQ(Common::getTitle(QString("..x/y:z")), QString("xyz"));
    EXPECT_EQ(Common::getTitle(QString("...")), QString(""));
    EXPECT_FALSE(Common::getTitle(std::nullopt));
    EXPECT_EQ(Common::trimContentTitle(QString(65, u'a')).size(), 64);
    EXPECT_EQ(Common::trimContentTitle(QString(64, u'a')), QString(64, u'a'));
    EXPECT_EQ(Common::trimContentTitle(QString(63, u'a') + QString::fromUtf8("𝄞")), QString(63, u'a'));
    EXPECT_EQ(Common::trimString("abcdef", 3), "abc");
}
