// The mount that holds a path and the network answer, over mount tables written by the test.
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Volumes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { qv::volumes::setMountInfoPath({}); }

    // A folder of the test and a mount table naming it with a type; the root stays ext4.
    QString mountedAs(const QString& name, const QString& type) {
        const QString folder = dir_.filePath(name);
        QDir().mkpath(folder);
        QString point = QFileInfo(folder).canonicalFilePath();
        point.replace(QLatin1String(" "), QLatin1String("\\040"));
        QFile f(dir_.filePath(QStringLiteral("mountinfo")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
        f.write(
            QStringLiteral("40 22 0:50 / %1 rw,nosuid - %2 server:/share rw\n").arg(point, type).toUtf8());
        f.write("bad line\n");
        f.close();
        qv::volumes::setMountInfoPath(f.fileName());
        return folder;
    }
    QTemporaryDir dir_;
};

TEST_F(Volumes, NetworkTypesByTheMountThatHoldsThePath) {
    struct Case {
        const char* type;
        bool network;
    };
    for (const Case& c : {Case{"cifs", true}, Case{"smb3", true}, Case{"nfs", true}, Case{"nfs4", true},
                          Case{"davfs", true}, Case{"fuse.sshfs", true}, Case{"fuse.gvfsd-fuse", true},
                          Case{"ext4", false}, Case{"tmpfs", false}, Case{"fuse", false}}) {
        const QString folder = mountedAs(QStringLiteral("share point"), QLatin1String(c.type));
        QDir().mkpath(folder + "/deep/er");
        EXPECT_EQ(qv::volumes::fileSystemType(folder + "/deep/er"), QLatin1String(c.type)) << c.type;
        EXPECT_EQ(qv::volumes::isNetworkVolume(folder + "/deep/er"), c.network) << c.type;
        EXPECT_EQ(qv::volumes::mountPoint(folder), QFileInfo(folder).canonicalFilePath());
        // A sibling whose name only begins like the mount point lies on the root.
        QDir().mkpath(folder + "-other");
        EXPECT_EQ(qv::volumes::fileSystemType(folder + "-other"), "ext4");
    }
}

TEST_F(Volumes, MissingPathOrTableIsLocal) {
    const QString folder = mountedAs(QStringLiteral("nfs"), QStringLiteral("nfs4"));
    EXPECT_TRUE(qv::volumes::isNetworkVolume(folder));
    EXPECT_FALSE(qv::volumes::isNetworkVolume(folder + "/missing"));
    EXPECT_TRUE(qv::volumes::fileSystemType(folder + "/missing").isEmpty());
    qv::volumes::setMountInfoPath(dir_.filePath(QStringLiteral("none")));
    EXPECT_FALSE(qv::volumes::isNetworkVolume(folder));
}

} // namespace
