#include "dazu/typechange/QVHUtility.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qv::dazu {
namespace {

TEST(Utility, WorkingFoldersAreNewPrivateAndRemovable) {
    const auto a = QVHUtility::createWorkingPath();
    const auto b = QVHUtility::createWorkingPath();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    struct stat st {};
    ASSERT_EQ(::stat(a->toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(*a).fileName().startsWith("QVHOCRProc"));
    EXPECT_EQ(QFileInfo(*a).path(), QVHUtility::workingRoot());
    QFile(*a + "/page.jpg").open(QIODevice::WriteOnly);
    EXPECT_TRUE(QVHUtility::cleanTmpSaveFolder(*a));
    EXPECT_FALSE(QFileInfo::exists(*a));
    EXPECT_TRUE(QVHUtility::cleanTmpSaveFolder(*b));
}

TEST(Utility, CleanRefusesFoldersOutsideTheWorkingRoot) {
    const QString outside = QDir::home().filePath("keep");
    QDir().mkpath(outside);
    const QString link = QVHUtility::workingRoot() + "/QVHOCRProcLINK";
    QFile::link(outside, link);
    for (const QString& p :
         {outside, link, QVHUtility::workingRoot(), QVHUtility::workingRoot() + "/../..", QString()})
        EXPECT_FALSE(QVHUtility::cleanTmpSaveFolder(p)) << qPrintable(p);
    EXPECT_TRUE(QFileInfo::exists(outside));
    QFile::remove(link);
}

TEST(Utility, CopiesIntoTheWorkingFolderWithRetries) {
    const auto dir = QVHUtility::createWorkingPath();
    ASSERT_TRUE(dir);
    const QString src = QDir::home().filePath("a.pdf");
    QFile f(src);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    EXPECT_FALSE(QVHUtility::copyFileForOCR(std::nullopt, *dir));
    EXPECT_FALSE(QVHUtility::copyFileForOCR(QDir::home().filePath("missing.pdf"), *dir));
    QVHUtility::setFailingCopyAttemptsForTest(19);
    EXPECT_EQ(QVHUtility::copyFileForOCR(src, *dir), *dir + "/a.pdf");
    QVHUtility::setFailingCopyAttemptsForTest(20);
    QString error;
    EXPECT_FALSE(QVHUtility::copyItem(src, *dir + "/b.pdf", &error));
    EXPECT_FALSE(error.isEmpty());
    QVHUtility::setFailingCopyAttemptsForTest(0);
    QVHUtility::cleanTmpSaveFolder(*dir);
}

} // namespace
} // namespace qv::dazu
