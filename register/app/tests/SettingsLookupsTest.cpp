/*
 * Writes small property lists and checks what the settings lookups make of them: recognition
 * languages, folder type, titles, date patterns, stored passwords and scan results. The home
 * settings lie at one fixed path, so a test that writes them also removes them. Scan settings go
 * into a temporary folder whose path is handed to the lookup. The password test shares its key
 * through the settings domain the lookup reads, and takes it away again for the last checks.
 */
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
// The map goes under "Common", so callers give the inner keys alone. A failed write ends this
// helper but not the calling test.
void writeHomeSettings(const QVariantMap& common) {
    QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
    ASSERT_TRUE(
        qv::plist::writePlist(homeSettingsPath(), QVariantMap{{"Common", common}}, qv::plist::Format::Xml));
}
} // namespace

TEST(SettingsLookups, HomeSettingsWithTheirDefaults) {
    // A file left by an earlier run would hide the defaults, so it goes first. Without a file the
    // language is 99 for documents but 1000 for receipts.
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
    // A kind with no entry of its own gets 99, not the 3 stored for documents.
    EXPECT_EQ(getOCRLanguageFromSettingFile(QVContentType::Photo), 99);
    EXPECT_EQ(getFolderTypeFromSettingFile(), DazuFolderType::Net);
    EXPECT_FALSE(isNeedFeedback());
    QFile::remove(homeSettingsPath());
}

TEST(SettingsLookups, ScanSettingsAndTitles) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("scan")) + "/ScanSetting.plist";
    // There is no card group here and no "Get Title" in the document group, so the checks below
    // also cover a missing group and a missing key.
    ASSERT_TRUE(qv::plist::writePlist(
        path,
        QVariantMap{{"Receipt Settings", QVariantMap{{"OCR Lang", 1003}, {"Get Title", 0}}},
                    {"Document Settings", QVariantMap{{"OCR Lang", 5}}}},
        qv::plist::Format::Xml));
    EXPECT_EQ(getOCRLanguageFromScanSettingFile(QVContentType::recepit, path), 1003);
    EXPECT_EQ(getOCRLanguageFromScanSettingFile(QVContentType::Card, path), 99);
    // Kind 3 reads the receipt group, whose stored 0 must not be taken for a missing value, which
    // gives 1.
    EXPECT_EQ(Common::getTitleExtractMode(path, 3), 0);
    EXPECT_EQ(Common::getTitleExtractMode(path, 9), 1); // other kinds read the document group
    EXPECT_EQ(Common::getTitleExtractMode("", 3), 1);

    // Leading dots, slashes and colons are dropped. A title of dots alone becomes empty, while no
    // title at all stays no title.
    EXPECT_EQ(Common::getTitle(QString("..x/y:z")), QString("xyz"));
    EXPECT_EQ(Common::getTitle(QString("...")), QString(""));
    EXPECT_FALSE(Common::getTitle(std::nullopt));
    EXPECT_EQ(Common::trimContentTitle(QString(65, u'a')).size(), 64);
    EXPECT_EQ(Common::trimContentTitle(QString(64, u'a')), QString(64, u'a'));
    // The last sign takes two UTF-16 units, 65 in all. A plain cut at 64 would leave half of it,
    // so the whole sign goes and 63 remain.
    EXPECT_EQ(Common::trimContentTitle(QString(63, u'a') + QString::fromUtf8("𝄞")), QString(63, u'a'));
    EXPECT_EQ(Common::trimString("abcdef", 3), "abc");
}

#include "EngineStrings.h"
#include "qv/defaults/Defaults.h"

#include <QFileInfo>
#include <QProcess>

TEST(SettingsLookups, DatePatternsFromTheEngineStringTable) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("date")) + "/ScanSetting.plist";
    // Rewrites the same file for each case, so the lookup has to read it anew on each call.
    auto write = [&](int format, int localeInfo, int region) {
        ASSERT_TRUE(
            qv::plist::writePlist(path,
                                  QVariantMap{{"Receipt Settings", QVariantMap{{"Scan Date Format", format}}},
                                              {"Locale Info", localeInfo},
                                              {"RegionType", region}},
                                  qv::plist::Format::Xml));
    };
    write(5, 1, 0);
    EXPECT_EQ(Common::getDateFormat(path, 3, false), QString::fromUtf8("yyyy年MM月dd日HH時mm分ss秒"));
    // The same format 5 gives an ASCII pattern once the region is 1.
    write(5, 1, 1);
    EXPECT_EQ(Common::getDateFormat(path, 3, true), QString("yyyy_MM_dd_HH_mm_ss"));
    write(4, 1, 0); // only 2, 5 and 8 have a Japanese form
    EXPECT_EQ(Common::getDateFormat(path, 3, false), QString("yyyy-MM-dd-HH-mm-ss"));
    write(16, 0, 0);
    EXPECT_EQ(Common::getDateFormat(path, 3, false), QString("dd-MM-yyyy"));
    EXPECT_EQ(Common::getDateFormat(path, 1, false), QString("yyyyMMdd")); // no document group
    EXPECT_EQ(Common::getDateFormat(path, 5, false), QString("yyyyMMdd"));
    EXPECT_EQ(Common::getDateFormat("", 3, false), QString("yyyyMMdd"));
    write(99, 0, 0); // a format number the table does not know
    EXPECT_EQ(Common::getDateFormat(path, 3, false), QString("yyyyMMdd"));
    EXPECT_EQ(localizedString("no_such_key"), QString()); // never the key itself
}

TEST(SettingsLookups, StoredPasswordsByTheProfileKind) {
    const QString key = "0123456789abcdef0123456789abcdef";
    // The lookup takes the key from this domain, not from an argument. Its 32 characters are the
    // 32 bytes AES-256 needs; openssl wants them as 64 hex digits.
    qv::Defaults(sharedSettingsDomain()).setValue(kStoredPasswordKeySetting, key);
    QProcess enc;
    enc.start("openssl",
              {"enc", "-aes-256-ecb", "-nosalt", "-K", QString::fromLatin1(key.toLatin1().toHex())});
    enc.write("s3cret");
    // openssl reads until its input ends; left open, it would wait and the test would time out.
    enc.closeWriteChannel();
    ASSERT_TRUE(enc.waitForFinished(10000));
    // The 6 bytes are padded to one 16-byte block, so the stored text is 32 hex digits.
    const QString cipher = QString::fromLatin1(enc.readAllStandardOutput().toHex());
    ASSERT_FALSE(cipher.isEmpty());

    const QVariantMap settings{{"Document Mode", 3},
                               {"Receipt Settings", QVariantMap{{"Password", cipher}}},
                               {"Document Settings", QVariantMap{{"Password", "other"}}},
                               {"Card Settings", QVariantMap{{"Password", cipher}, {"SavePassword", 0}}}};
    // "Document Mode" decides the group whatever the kind asked for.
    EXPECT_EQ(getPswInfoWithDic(settings, QString("C1"), 1, true), QString("s3cret"));
    // With the last argument false the stored text comes back as it is, still enciphered.
    EXPECT_EQ(getPswInfoWithDic(settings, QString("C1"), 1, false), cipher);
    QVariantMap automatic = settings;
    automatic.insert("Document Mode", 0);
    // With "Document Mode" 0 the kind asked for decides, and 1 reads the document group.
    EXPECT_EQ(getPswInfoWithDic(automatic, QString("C1"), 1, false), QString("other"));
    EXPECT_EQ(getPswInfoWithDic(automatic, QString("C1"), 2, true), QString()); // SavePassword 0
    EXPECT_EQ(getPswInfoWithDic(automatic, QString("C1"), 4, false), QString());
    EXPECT_EQ(getPswInfoWithDic(automatic, QString("C1"), 1, true), QString()); // not deciphered: ""
    // Without a content id, or with kind -1, nothing is returned, even though "Document Mode" 3
    // names a group that has a password.
    EXPECT_EQ(getPswInfoWithDic(settings, std::nullopt, 3, false), QString());
    EXPECT_EQ(getPswInfoWithDic(settings, QString("C1"), -1, false), QString());

    // Without the key setting nothing can be deciphered.
    qv::Defaults(sharedSettingsDomain()).remove(kStoredPasswordKeySetting);
    EXPECT_EQ(getPswInfoWithDic(settings, QString("C1"), 3, true), QString());
    EXPECT_FALSE(aes256Decrypt("zz", key));
}

TEST(SettingsLookups, ScanResultInfoAndBundleInformation) {
    const QString id = "AB12CD";
    const QString path = scanResultInfoPath(id);
    // The first two characters of the id name a folder above the id's own, "AB/AB12CD" here.
    EXPECT_TRUE(path.endsWith("/Content/ScanResultInfo/AB/AB12CD/ScanResultInfo.plist"))
        << path.toStdString();
    EXPECT_FALSE(getScanResultInfo(id));
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(qv::plist::writePlist(path, QVariantMap{{"ContentType", 2}}, qv::plist::Format::Xml));
    EXPECT_EQ(getScanResultInfo(id), (QVariantMap{{"ContentType", 2}}));
    // An empty id and one holding a path are turned down, giving no value rather than an empty
    // map.
    EXPECT_FALSE(getScanResultInfo(""));
    EXPECT_FALSE(getScanResultInfo("../x"));
    // The scan's kind from its result information when the profile is automatic.
    const QVariantMap settings{{"Card Settings", QVariantMap{{"Password", "card"}}}};
    // Kind 1 is asked for, but the stored "ContentType" 2 leads to the card group.
    EXPECT_EQ(getPswInfoWithDic(settings, id, 1, false), QString("card"));

    EXPECT_TRUE(needRemoveWorkingPath());
    EXPECT_EQ(getQvDazuVersion(), QString("0.0.0"));
    EXPECT_FALSE(IsPackageAtPath(QString::fromStdString(qv::testing::makeTempDir("pkg"))));
}
