// The wizard's settings files in the test's own home: what the readers make of missing, damaged and
// mistyped files, and that the writers keep every other key (read back with plistutil).

#include "qv/wizard/SettingsFiles.h"

#include "LogCapture.h"
#include "QVCommonFunc.h"
#include "qv/Paths.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qv::wizard;

namespace {

// The file as plistutil reads it, in XML.
QString plistutilXml(const QString& path) {
    // A separate program reads the file, so a mistake shared by the wizard's own reader and writer
    // can't hide.
    QProcess p;
    p.start(QStringLiteral("plistutil"),
            {QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("xml")});
    // A failure comes back as text with the path in it. The caller's search for a key then fails
    // and prints that text, which shows the cause. The wait ends after 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<plistutil failed: %1>").arg(path);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A failed ASSERT leaves only this helper; it marks the test as failed, but the caller carries on.
// The fatal assertions also require the function to return void.
void writeDict(const QString& path, const QVariantMap& dict) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml)) << path.toStdString();
}

// Writes content that need not be a valid property list. The file is closed when f goes out of
// scope, so the bytes are on hand for a reader as soon as this returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Cleans up before each test instead of after it, so files left by an aborted run don't matter and
// those of a failed test can still be examined.
class WizardSettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& path :
             {wizardStatusPlistPath(), wifiToolPlistPath(), firmUpdatePlistPath(),
              qv::CloudModeFile().filePath(), qv::config::QVCommonFunc::deviceAuthCodePlistPath()})
            QFile::remove(path);
        // Removes the whole folder, including damaged copies set aside earlier, which would upset
        // the count of such copies. The first test also relies on the folder being absent.
        QDir(QFileInfo(wizardStatusPlistPath()).absolutePath()).removeRecursively();
    }
};

} // namespace

TEST_F(WizardSettingsFiles, TheStatusFileStartsMissingAndKeepsOtherKeys) {
    EXPECT_FALSE(readWizardLaunchedStatusPlist());
    EXPECT_EQ(readWizardLaunchedStatusPlistForSocial(), 0);
    // Reading must leave no trace: neither reader may create the folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(wizardStatusPlistPath()).absolutePath()));

    ASSERT_TRUE(writeWizardLaunchedStatusPlist());
    EXPECT_TRUE(wizardStatusPlistPath().endsWith(
        QLatin1String("/Quelt/Quvindra Zove/ResidentNotices/WizardStatus.plist")));
    QString xml = plistutilXml(wizardStatusPlistPath());
    EXPECT_TRUE(xml.contains(QLatin1String("<key>WizardLaunched</key>\n\t<integer>1</integer>")))
        << xml.toStdString();
    // The first write adds just its own key and doesn't invent a login status.
    EXPECT_FALSE(xml.contains(QLatin1String("LoginStatus"))) << xml.toStdString();
    EXPECT_TRUE(readWizardLaunchedStatusPlist());

    // Another program's key stays beside ours.
    writeDict(wizardStatusPlistPath(), {{QStringLiteral("WizardLaunched"), qint64(1)},
                                        {QStringLiteral("HomeKey"), QStringLiteral("theirs")}});
    // The file now holds the launch key and a foreign one; writing the login status has to keep
    // both.
    ASSERT_TRUE(writeWizardLaunchedStatusPlistForSocial());
    xml = plistutilXml(wizardStatusPlistPath());
    EXPECT_TRUE(xml.contains(QLatin1String("<string>theirs</string>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("<key>LoginStatus</key>\n\t<integer>1</integer>")))
        << xml.toStdString();
    EXPECT_EQ(readWizardLaunchedStatusPlistForSocial(), 1);
    EXPECT_TRUE(readWizardLaunchedStatusPlist());
}

TEST_F(WizardSettingsFiles, OnlyTheIntegerOneMeansLaunched) {
    struct Case {
        QVariant value;
        bool launched;
    };
    const Case cases[] = {{qint64(1), true},
                          {qint64(2), false},
                          {qint64(0), false},
                          {QStringLiteral("1"), false},
                          {QVariantList{qint64(1)}, false}};
    for (const Case& c : cases) {
        // Both keys get the same value, so one file checks both readers.
        writeDict(wizardStatusPlistPath(),
                  {{QStringLiteral("WizardLaunched"), c.value}, {QStringLiteral("LoginStatus"), c.value}});
        EXPECT_EQ(readWizardLaunchedStatusPlist(), c.launched) << c.value.toString().toStdString();
        // The two readers treat integers differently. For 2 the launch reader says false, but this
        // one returns 2 unchanged. Strings and lists count as 0, so the text "1" isn't converted.
        EXPECT_EQ(readWizardLaunchedStatusPlistForSocial(),
                  c.value.typeId() == QMetaType::QString || c.value.typeId() == QMetaType::QVariantList
                      ? 0
                      : c.value.toLongLong());
    }
}

TEST_F(WizardSettingsFiles, ADamagedStatusFileIsKeptAsideNotOverwritten) {
    // Cut off in the middle of a key, so the file exists but can't be parsed.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>WizardLaunched";
    writeBytes(wizardStatusPlistPath(), damaged);
    EXPECT_FALSE(readWizardLaunchedStatusPlist());
    // Writing over a damaged file succeeds: the old content is moved aside and a new file takes
    // its place.
    ASSERT_TRUE(writeWizardLaunchedStatusPlist());
    EXPECT_TRUE(readWizardLaunchedStatusPlist());
    const QDir folder(QFileInfo(wizardStatusPlistPath()).absolutePath());
    // The end of the copy's name varies, hence the wildcard.
    const QStringList aside = folder.entryList({QStringLiteral("WizardStatus.plist.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << folder.entryList().join(u' ').toStdString();
    QFile kept(folder.filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy must match byte for byte, so that whatever the damaged file held can still be
    // recovered.
    EXPECT_EQ(kept.readAll(), damaged);
}

TEST_F(WizardSettingsFiles, AFirmwareUpdateIsPendingWithAVersionAndASourceOrModeThree) {
    struct Case {
        QVariantMap dict;
        bool pending;
    };
    const QString ver = QStringLiteral("FirmVer"), path = QStringLiteral("FirmPath"),
                  mode = QStringLiteral("UpdateMode");
    // A non-empty text version is required, plus either a non-empty path or mode 3. The fourth
    // case has both a path and mode 3 but fails on its empty version; the fifth fails because its
    // version is a number; the sixth has neither a usable path nor a mode.
    const Case cases[] = {
        {{{ver, QStringLiteral("0B00")}, {path, QStringLiteral("https://example.invalid/fw.bin")}}, true},
        {{{ver, QStringLiteral("0B00")}, {mode, qint64(3)}}, true},
        {{{ver, QStringLiteral("0B00")}, {mode, qint64(2)}}, false},
        {{{ver, QString()}, {path, QStringLiteral("/tmp/fw.bin")}, {mode, qint64(3)}}, false},
        {{{ver, qint64(11)}, {mode, qint64(3)}}, false},
        {{{ver, QStringLiteral("0B00")}, {path, QString()}}, false},
    };
    for (const Case& c : cases) {
        writeDict(firmUpdatePlistPath(), c.dict);
        const auto [pending, file] = readFirmUpStatusPlist();
        EXPECT_EQ(pending, c.pending) << QStringList(c.dict.keys()).join(u',').toStdString();
        // The file's path is returned only for a pending update, so callers can't pick it up from
        // a rejected one.
        EXPECT_EQ(file, c.pending ? firmUpdatePlistPath() : QString());
    }
    QFile::remove(firmUpdatePlistPath());
    // A missing file gives the same answer as one without a pending update.
    EXPECT_EQ(readFirmUpStatusPlist(), std::make_pair(false, QString()));
}

TEST_F(WizardSettingsFiles, TheWifiToolHandOverCountsOnlyWhenFlagged) {
    const QString flag = QStringLiteral("WiFiTool"), type = QStringLiteral("DeviceType"),
                  mode = QStringLiteral("WifiTool_WizardMode"), code = QStringLiteral("WifiTool_ReturnCode"),
                  serial = QStringLiteral("WifiTool_SerialNumber");
    EXPECT_EQ(readWifiToolKeyFromPlist(), std::make_tuple(false, qint64(0), qint64(0)));
    // Without a file the return code is 1, not 0, so a missing result can't pass for success.
    EXPECT_EQ(readWifiToolReturnCodeFromPlist().wifiTool_returnCode, 1);

    writeDict(wifiToolPlistPath(), {{flag, qint64(1)}, {type, qint64(19)}});
    // The flag is set but the mode is missing, so the device type 19 isn't handed over either:
    // both values come back as 0.
    EXPECT_EQ(readWifiToolKeyFromPlist(), std::make_tuple(true, qint64(0), qint64(0)));
    writeDict(wifiToolPlistPath(), {{flag, qint64(1)}, {type, qint64(19)}, {mode, qint64(1)}});
    EXPECT_EQ(readWifiToolKeyFromPlist(), std::make_tuple(true, qint64(19), qint64(1)));
    writeDict(wifiToolPlistPath(), {{flag, qint64(0)}, {type, qint64(19)}, {mode, qint64(1)}});
    // With the flag at 0 the stored type and mode are ignored, although both are present.
    EXPECT_EQ(readWifiToolKeyFromPlist(), std::make_tuple(false, qint64(0), qint64(0)));

    struct Case {
        QVariantMap dict;
        qint64 code;
        const char* serial;
    };
    // This reader doesn't need the flag. The serial number comes back only with code 0: with code
    // 2 "SN-42" is dropped. A missing code and the text "0" both count as 1.
    const Case cases[] = {
        {{{flag, qint64(1)}}, 1, ""},
        {{{code, qint64(0)}}, 0, ""},
        {{{code, qint64(0)}, {serial, QStringLiteral("SN-42")}}, 0, "SN-42"},
        {{{code, qint64(2)}, {serial, QStringLiteral("SN-42")}}, 2, ""},
        {{{code, QStringLiteral("0")}, {serial, QStringLiteral("SN-42")}}, 1, ""},
    };
    for (const Case& c : cases) {
        writeDict(wifiToolPlistPath(), c.dict);
        const WifiToolReturn r = readWifiToolReturnCodeFromPlist();
        EXPECT_EQ(r.wifiTool_returnCode, c.code);
        EXPECT_EQ(r.WifiTool_SerialNumber, QLatin1String(c.serial));
    }
    // Content that can't be parsed is treated like a missing file by both readers.
    writeBytes(wifiToolPlistPath(), "not a property list");
    EXPECT_EQ(readWifiToolReturnCodeFromPlist().wifiTool_returnCode, 1);
    EXPECT_EQ(readWifiToolKeyFromPlist(), std::make_tuple(false, qint64(0), qint64(0)));
}

TEST_F(WizardSettingsFiles, TheCloudModeFileIsCreatedLocalThenUpdatedKeepingOtherKeys) {
    const QString path = qv::CloudModeFile().filePath();
    ASSERT_FALSE(QFileInfo::exists(path));
    // Updating a missing file creates it, so callers needn't call createCloudModePlist first.
    ASSERT_TRUE(updateCloudModePlist(path, ScanMode::CloudMode));
    QString xml = plistutilXml(path);
    EXPECT_TRUE(xml.contains(QLatin1String("<key>qCloudMode</key>\n\t<integer>1</integer>")))
        << xml.toStdString();

    // Another program's key is kept; creation of an existing file changes nothing.
    ASSERT_TRUE(qv::CloudModeFile().setReady(true));
    // Returns true for a file that already exists, so callers can use it without checking first.
    ASSERT_TRUE(createCloudModePlist(path, ScanMode::LocalMode));
    ASSERT_TRUE(updateCloudModePlist(path, ScanMode::LocalMode));
    xml = plistutilXml(path);
    EXPECT_TRUE(xml.contains(QLatin1String("<key>qCloudMode</key>\n\t<integer>0</integer>")))
        << xml.toStdString();
    // The ready key was written through CloudModeFile and must survive the wizard's own update.
    EXPECT_TRUE(xml.contains(QLatin1String("<key>qCloudReady</key>\n\t<integer>1</integer>")))
        << xml.toStdString();

    const auto [loadedPath, mode, ok] = loadScanModeFromPlist();
    EXPECT_TRUE(ok);
    EXPECT_EQ(loadedPath, path);
    EXPECT_EQ(mode, ScanMode::LocalMode);
    // The path argument isn't free: one that isn't the cloud mode file's own is refused.
    EXPECT_FALSE(updateCloudModePlist(QStringLiteral("/tmp/elsewhere.plist"), ScanMode::CloudMode));
}

TEST_F(WizardSettingsFiles, AMissingCloudModeFileLoadsAsLocalAndIsCreated) {
    // Loading isn't a pure read: when the file is missing, it is written with local mode and the
    // load counts as successful.
    const auto [path, mode, ok] = loadScanModeFromPlist();
    EXPECT_TRUE(ok);
    EXPECT_EQ(mode, ScanMode::LocalMode);
    const QString xml = plistutilXml(path);
    EXPECT_TRUE(xml.contains(QLatin1String("<key>qCloudMode</key>\n\t<integer>0</integer>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QLatin1String("qCloudReady"))) << xml.toStdString();
}

TEST_F(WizardSettingsFiles, ACloudModeWriteThatCannotTakeTheLockFailsAndChangesNothing) {
    const QString path = qv::CloudModeFile().filePath();
    ASSERT_TRUE(createCloudModePlist(path, ScanMode::LocalMode));
    // Another writer holds the suite's lock on the file.
    const QString lock = QString::fromStdString(qv::paths::runtimeDir()) + u'/' +
                         qv::CloudModeFile::domainName() + ".plist.lock";
    // The lock file's name must match the one the writer uses, or the two wouldn't exclude each
    // other. flock belongs to the opened file, not to the process, so this separate open conflicts
    // with the writer's even within one process.
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the test fail at once if the lock is already taken, instead of hanging.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    qv::profiles::testing::LogCapture log;
    EXPECT_FALSE(updateCloudModePlist(path, ScanMode::CloudMode));
    EXPECT_FALSE(log.at(1).filter(QStringLiteral("unable to create the file")).isEmpty());
    ::close(fd);
    // Closing the descriptor has released the lock. The mode is still local, so the failed update
    // wrote nothing.
    EXPECT_EQ(std::get<1>(loadScanModeFromPlist()), ScanMode::LocalMode);
    // The same call now succeeds, which shows that the held lock was what stopped it.
    EXPECT_TRUE(updateCloudModePlist(path, ScanMode::CloudMode));
    EXPECT_EQ(std::get<1>(loadScanModeFromPlist()), ScanMode::CloudMode);
}

TEST_F(WizardSettingsFiles, ADeviceTokenIsAddedBesideTheOthers) {
    const QString path = qv::config::QVCommonFunc::deviceAuthCodePlistPath();
    writeDict(path, {{QStringLiteral("SN-OLD"), QStringLiteral("token-old")}});
    {
        // The capture covers just this write and checks that the token doesn't appear in the log.
        qv::profiles::testing::LogCapture log;
        ASSERT_TRUE(writeDeviceAuthCodePlist(QStringLiteral("SN-NEW"), QStringLiteral("token-new")));
        EXPECT_TRUE(log.lines().filter(QStringLiteral("token-new")).isEmpty());
    }
    // A serial number that is already present has its token replaced, while the new device's entry
    // stays.
    ASSERT_TRUE(writeDeviceAuthCodePlist(QStringLiteral("SN-OLD"), QStringLiteral("token-again")));
    const QString xml = plistutilXml(path);
    EXPECT_TRUE(xml.contains(QLatin1String("<key>SN-NEW</key>\n\t<string>token-new</string>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("<key>SN-OLD</key>\n\t<string>token-again</string>")))
        << xml.toStdString();
    // Reads back through the lookup in QVCommonFunc, so writer and lookup have to agree on the
    // file and its layout.
    EXPECT_EQ(qv::config::QVCommonFunc::getDeviceAuthCodeBySerialNo(QStringLiteral("SN-NEW")),
              QStringLiteral("token-new"));
    // An empty serial number can't serve as a key, so the write is refused.
    EXPECT_FALSE(writeDeviceAuthCodePlist(QString(), QStringLiteral("token")));
}

TEST_F(WizardSettingsFiles, FoldersAreMadeOneComponentAtATime) {
    const QString base = QDir::homePath() + QStringLiteral("/folders");
    // The fixture doesn't clear this folder, so remains of an earlier run are removed here.
    QDir(base).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/a")));
    EXPECT_TRUE(generateFolderFromPath(base + QStringLiteral("/a/b")));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b")).isDir());
    // A folder that already exists counts as success, so repeated calls do no harm.
    EXPECT_TRUE(generateFolderFromPath(base + QStringLiteral("/a/b")));
    // Three levels are missing here, not just the last one, and they are all created.
    EXPECT_TRUE(generateFolderFromPath(base + QStringLiteral("/x/y/z")));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/x/y/z")).isDir());
    writeBytes(base + QStringLiteral("/file"), "x");
    // A plain file stands where a folder is needed, so nothing can be created below it and the
    // call reports failure.
    EXPECT_FALSE(generateFolderFromPath(base + QStringLiteral("/file/below")));
}
