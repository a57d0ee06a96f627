// Volumes, network shares and folder access of the file layer, over volumes recorded in the test's
// own folder with an injected mount table (the real /media and /mnt are never touched).
#include "register/files/FileUtility.h"

#include "qv/testing/TestEnv.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

using qv::reg::FileUtility;
namespace volumes = qv::volumes;

namespace {

class VolumeAccess : public ::testing::Test {
protected:
    QString root = QString::fromStdString(qv::testing::makeTempDir("volumes"));
    QString stick = root + "/STICK"; // a USB volume, mounted
    QString share = root + "/SHARE"; // a network share, mounted
    QString gone = root + "/GONE";   // a volume the suite knows, not mounted
    std::string mounts;

    void SetUp() override {
        for (const QString& v : {stick, share, gone}) {
            ASSERT_TRUE(QDir().mkpath(v));
            volumes::recordVolumeRoot(v.toStdString());
        }
        mounts = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                 "40 22 8:17 / " +
                 stick.toStdString() +
                 " rw - vfat /dev/sdb1 rw\n"
                 "41 22 0:40 / " +
                 share.toStdString() + " rw - cifs //server/share rw\n";
        volumes::mountInfoReader() = [this] { return mounts; };
        volumes::udevRecordReader() = [](const std::string& device) {
            return device == "/dev/sdb1" ? std::string("E:ID_BUS=usb\n") : std::string();
        };
    }
    void TearDown() override {
        volumes::clearRecordedVolumeRoots();
        volumes::mountInfoReader() = [] { return std::string(); };
        volumes::udevRecordReader() = [](const std::string&) { return std::string(); };
        volumes::accessCheck() = [](const std::string& p, int mode) {
            return ::access(p.c_str(), mode) == 0;
        };
    }
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(VolumeAccess, VolumePresenceAndPathLength) {
    struct Case {
        QString path;
        int exist;
        int existPro;
    };
    const Case cases[] = {
        {"/", -1, -1},
        {"/mnt", -1, -1},                   // holds volumes, names none
        {"/home/someone/Docs/a.pdf", 1, 1}, // the start-up disk, without a probe
        {stick + "/scans/a.pdf", 1, 1},     // mounted and writable
        {stick, 1, 1},                      // the volume's root itself
        {gone + "/a.pdf", 0, 0},            // known, not mounted: out of reach, not deleted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FileUtility::isDriverExist(c.path), c.exist);
        EXPECT_EQ(FileUtility::isDriverExistPro(c.path), c.existPro);
    }
    // The write probe is gone again.
    EXPECT_TRUE(entries(stick).isEmpty());

    EXPECT_EQ(FileUtility::getConnectMoveDriver(), QStringList{stick});
    EXPECT_TRUE(FileUtility::isNetWorkPath(share + "/docs/a.pdf"));
    EXPECT_FALSE(FileUtility::isNetWorkPath(stick + "/a.pdf"));

    // 180 UTF-16 units pass, 181 do not; a character outside the basic plane counts twice.
    const QString at180 = "/" + QString(179, u'\u00e9');
    EXPECT_FALSE(FileUtility::pathIsOverMaxLength(at180));
    EXPECT_TRUE(FileUtility::pathIsOverMaxLength(at180 + "a"));
    EXPECT_TRUE(
        FileUtility::pathIsOverMaxLength("/" + QString(178, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80")));
}

TEST_F(VolumeAccess, ProbesOnAShareNeverReuseAnItemAndLeaveNothing) {
    const QString folder = share + "/inbox";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile older(folder + "/CheckFolderValid0");
    ASSERT_TRUE(older.open(QIODevice::WriteOnly) && older.write("kept") == 4);
    older.close();
    QStringList probed;
    volumes::accessCheck() = [&](const std::string& p, int mode) {
        probed << QString::fromStdString(p);
        return ::access(p.c_str(), mode) == 0;
    };
    EXPECT_TRUE(FileUtility::checkOS1015AccessForDazu(folder + "/a.pdf", false, true));
    EXPECT_EQ(probed, QStringList{folder + "/CheckFolderValid1"});
    EXPECT_EQ(entries(folder), QStringList{"CheckFolderValid0"});

    // A share that refuses the probe's use: no access, and the probe is still removed.
    volumes::accessCheck() = [](const std::string&, int) { return false; };
    EXPECT_FALSE(FileUtility::checkOS1015AccessForDazu(folder, true, true));
    EXPECT_EQ(entries(folder), QStringList{"CheckFolderValid0"});
    EXPECT_FALSE(FileUtility::checkScanSaveFolderAccess(folder, true));
    volumes::accessCheck() = [](const std::string& p, int mode) { return ::access(p.c_str(), mode) == 0; };

    EXPECT_TRUE(FileUtility::checkScanSaveFolderAccess(folder, true));
    EXPECT_TRUE(FileUtility::checkScanSaveFolderAccess(folder, false));
    EXPECT_FALSE(FileUtility::checkScanSaveFolderAccess(folder + "/missing", false));
    EXPECT_FALSE(FileUtility::checkScanSaveFolderAccess(folder + "/CheckFolderValid0", false));
    EXPECT_EQ(entries(folder), QStringList{"CheckFolderValid0"});
}

TEST_F(VolumeAccess, FilesOutsideTheHomeFolderByPlace) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    ASSERT_TRUE(QDir().mkpath(documents + "/letters"));
    ASSERT_TRUE(QDir().mkpath(stick + "/scans"));
    ASSERT_TRUE(QDir().mkpath(share + "/docs"));
    struct Case {
        QString path;
        bool access;
    };
    const Case cases[] = {
        {documents + "/letters/a.pdf", true},
        {documents + "/missing/a.pdf", false}, // its folder cannot be listed
        {stick + "/scans/a.pdf", true},
        {stick + "/missing/a.pdf", false},
        {share + "/docs/a.pdf", true}, // a probe file in the share's folder
        {share + "/missing/a.pdf", false},
        {root + "/elsewhere/a.pdf", true}, // no standard folder, no volume: not probed
        {"/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FileUtility::checkOS1015AccessForExt(c.path), c.access);
    }
    EXPECT_TRUE(entries(share + "/docs").isEmpty());
}

} // namespace
