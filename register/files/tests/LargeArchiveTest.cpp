// An entry past 4 GiB goes into the export archive and comes out whole (zip64). Opt-in: it writes
// and reads 4.1 GiB (-DQV_LARGE_ARCHIVE_CHECK=ON, label large_archive).
#include "register/files/ZipHandler.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qv::reg;

// The archive is read back by zipinfo as well as by ZipHandler itself, so a zip64 mistake made
// alike in its writer and its reader does not go unnoticed.
TEST(LargeArchive, AnEntryPastFourGibibytesRoundTrips) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("large"));
    const QString big = dir + "/Scan.pdf";
    // 4100 MiB is 4,299,161,600 bytes, 4 MiB more than the 4,294,967,296 of 4 GiB. A size cut to
    // 32 bits would come out as 4,194,304. The LL keeps the product out of int, which it would
    // overflow.
    const qint64 size = 4100LL * 1024 * 1024;
    {
        const int fd = ::open(QFile::encodeName(big).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the length without writing the bytes between, which read as zeros; only
        // the two marks are written. The tail mark starts past 4 GiB, so it also checks offsets
        // there.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, size - 4), 4);
        ::close(fd);
    }
    QFile info(dir + "/ContentInfo.json");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("{}");
    info.close();
    const QString id = "LARGE000-0000-0000-0000-000000000001";
    const QString archive = dir + "/big.zip~";
    ASSERT_TRUE(ZipHandler::zipOpen(archive, false));
    ASSERT_EQ(ZipHandler::zipContentFiles(id, 1, info.fileName(), "", {big}), ActErr_OK);
    ASSERT_TRUE(ZipHandler::zipClose());
    // The source is no longer needed once the archive is closed, and its removal leaves the
    // extracted file as the one source of the marks checked below.
    QFile::remove(big);
    QProcess zipinfo;
    zipinfo.start("zipinfo", {"-t", archive});
    ASSERT_TRUE(zipinfo.waitForFinished(600000));
    EXPECT_EQ(zipinfo.exitCode(), 0);

    ASSERT_TRUE(ZipHandler::unzipOpen(archive));
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const auto [code, paths] = ZipHandler::unzipContentFiles(id, "LARGE000-0000-0000-0000-0000000000AA",
                                                             "Big", false, {"Scan.pdf"}, dest, false);
    ZipHandler::unzipClose();
    ASSERT_EQ(code, ActErr_OK);
    ASSERT_EQ(paths.size(), 1);
    QFile out(paths[0]);
    EXPECT_EQ(out.size(), size);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.read(4), "head");
    ASSERT_TRUE(out.seek(size - 4));
    EXPECT_EQ(out.read(4), "tail");
    out.close();
    QDir(dir).removeRecursively();
}
