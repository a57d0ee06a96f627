// Numbered destination names, property-list writes, help addresses and cloud error classes.
#include "QVSyncClientSetting.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(Utilities, NumberedDestinationNames) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("dest"));
    const QString source = QString::fromStdString(qv::testing::makeTempDir("src")) + "/scan.pdf";
    touch(source);
    EXPECT_EQ(getDestFileName(source, dir, true), dir + "/scan.pdf");
    touch(dir + "/scan.pdf");
    EXPECT_EQ(getDestFileName(source, dir, true), dir + "/scan000.pdf");
    touch(dir + "/scan000.pdf");
    EXPECT_EQ(getDestFileName(source, dir, true), dir + "/scan001.pdf");
    // A name without extension ends in "."; the destination of a file names its folder.
    const QString bare = QFileInfo(source).path() + "/notes";
    touch(bare);
    touch(dir + "/notes");
    EXPECT_EQ(getDestFileName(bare, dir + "/notes", false), dir + "/notes000.");
    // A name with format characters is taken as text.
    const QString percent = QFileInfo(source).path() + "/%d%s.pdf";
    touch(percent);
    touch(dir + "/%d%s.pdf");
    EXPECT_EQ(getDestFileName(percent, dir, true), dir + "/%d%s000.pdf");
    EXPECT_EQ(getDestFileName(QString(), dir, true), QString());

    int code = 1;
    EXPECT_EQ(copyFileToPath(source, dir, &code, false), dir + "/scan001.pdf");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(copyFileToPath(dir + "/none.pdf", dir, &code, false), QString());
    EXPECT_EQ(code, -4);
    EXPECT_EQ(deleteFile(dir + "/none.pdf"), -20);
    EXPECT_EQ(deleteFile(dir + "/scan001.pdf"), 0);
    EXPECT_EQ(deleteFile(QString()), -2);
}

TEST(Utilities, PlistWritesKeepTheOldFileOnFailure) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("plist"));
    const QString path = dir + "/settings.plist";
    ASSERT_EQ(overwritePlist(path, {{"a", 1}}), 0);
    QVariantMap back;
    ASSERT_EQ(loadPlist(path, &back), 0);
    EXPECT_EQ(back.value("a").toInt(), 1);
    // A value a property list cannot hold fails the write; the old file stays.
    EXPECT_EQ(overwritePlist(path, {{"a", QVariant::fromValue(QObjectList())}}), -21);
    ASSERT_EQ(loadPlist(path, &back), 0);
    EXPECT_EQ(back.value("a").toInt(), 1);
    // A folder that cannot be written to.
    if (::geteuid() != 0) {
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(overwritePlist(path, {{"a", 2}}), -21);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(loadPlist(path, &back), 0);
        EXPECT_EQ(back.value("a").toInt(), 1);
    }
    EXPECT_EQ(loadPlist(dir + "/none.plist", &back), -4);
    touch(dir + "/empty.plist");
    EXPECT_EQ(loadPlist(dir + "/empty.plist", &back), -7);
    EXPECT_EQ(loadPlist(path, nullptr), -2);
    // Wrong types read as the defaults.
    const QVariantMap d{{"n", "12"}, {"b", true}, {"i", 70}};
    EXPECT_EQ(getIntValueFromDict(d, "n", 5), 5);
    EXPECT_EQ(getIntValueFromDict(d, "b", 5), 1);
    EXPECT_EQ(getIntFromDict(d, "i", 48, 32, 64), 48);
    EXPECT_EQ(getStringFromDict(d, "i"), QString());
}

TEST(Utilities, HelpLanguageCodesAndAddresses) {
    const std::pair<const char*, const char*> languages[] = {
        {"en-GB", "en"}, {"fr", "fr"},         {"pt-BR", "pt"},      {"ru", "ru"},
        {"ko-KR", "hn"}, {"ja-JP", "jp"},      {"de", "de"},         {"it-IT", "al"},
        {"es", "es"},    {"zh-Hans-CN", "zh"}, {"zh-Hant-TW", "zt"}, {"nl", "nl"},
        {"pl", "pl"},    {"ar-EG", "ar"},      {"sv", "en"},         {"", "en"}};
    for (const auto& [language, code] : languages)
        EXPECT_EQ(helpLanguageCodeFor(language), code) << language;
    QLocale::setDefault(QLocale("it_IT"));
    EXPECT_EQ(GetHelpLanguageCode(), "al");
    const QString base = "https://www.quelt.example/manual/quvindra_help/al/pc/topic/";
    struct Case {
        int device;
        bool os;
        const char* anchor;
        QString address;
    } cases[] = {
        {-1, false, "", base + "scan.html"},
        {-1, true, "", base + "scan.html?os=mac"},
        {50, false, "", base + "scan.html?model=plover"},
        {99, true, "top", base + "scan.html?model=harrier&os=mac#top"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helpAddress(c.device, "scan", c.os, c.anchor), c.address);
    QLocale::setDefault(QLocale::c());
}

TEST(Utilities, CloudErrorClassesAndKinds) {
    const QVariantMap network{{"cloud_error_code", 0x30002}};
    const QVariantMap other{{"cloud_error_code", 0x30003}};
    EXPECT_EQ(getErrType(&network), 1);
    EXPECT_EQ(getErrType(&other), 3);
    EXPECT_EQ(getErrType(nullptr), 3);
    const QVariantMap empty;
    EXPECT_EQ(getErrType(&empty), 3);
    const std::pair<int, int> kinds[] = {{300, 1}, {301, 0}, {302, 3}, {303, 4}, {306, 0}, {56, 0}};
    for (const auto& [command, kind] : kinds)
        EXPECT_EQ(getCloudServiceKind(command), kind);
    EXPECT_EQ(getSyncFolderForICloud(), QString());
}

} // namespace
