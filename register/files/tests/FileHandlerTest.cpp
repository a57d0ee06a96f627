/*
 * Exercises file copying, linking, renaming, validity checks, bookmarks, managed folders, folder
 * walks and free-name search on real files in temporary folders. Conditions that are hard to
 * produce on disk come in through process-wide hooks: injected faults, an access check, a free
 * space reader, a sleeper, the registered folders and the store's names. The fixture resets most
 * of these around each test, while the store's names are reset by the test that sets them. A few
 * tests run the code as another user or on a small mounted volume, and skip themselves where the
 * machine does not allow it.
 */
#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "qv/fs/FaultHooks.h"
#include "qv/fs/Fs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

using namespace qv::reg;

namespace {

// Gives each test its own folder and puts the static hooks back afterwards. The hooks often
// capture locals of a test by reference, so one that stayed set would point at dead variables in
// the next test.
class FileHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also done before the test, so a fault plan left armed elsewhere in the process cannot
        // hit this test's first file change.
        qv::fs::faults::reset();
        dir = tmp.path();
    }
    void TearDown() override {
        qv::fs::faults::reset();
        FileHandler::setAccessCheck({});
        FileHandler::setFreeSpaceReader({});
        FileUtility::setSleeper({});
        FileHandler::setRegisteredFoldersReader({});
    }
    // Takes a name relative to the test's folder, creates the folders above it, replaces a file
    // already there and returns the full path, so it can stand directly inside a table of cases.
    QString put(const QString& name, const QByteArray& data = "data") {
        const QString p = dir + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return p;
    }
    static QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Removes the folder with its contents when the fixture is destroyed. Managed content folders
    // lie elsewhere and are not covered by it.
    QTemporaryDir tmp;
    QString dir;
};

TEST_F(FileHandlerTest, CopyPreChecksInOrder) {
    const QString src = put("src.pdf"), dest = dir + "/out/dest.pdf";
    QDir().mkpath(dir + "/out");
    // The rows follow the order of the checks. The second row breaks two rules at once, an
    // unreadable source and an unwritable folder, and expects the source's error, which shows that
    // the source is looked at first.
    struct Case {
        const char* what;
        QString src, dest;
        QString unreadable, unwritable;
        ActionErr expected;
    } cases[] = {
        {"missing source", dir + "/absent.pdf", dest, {}, {}, ActErr_FileNotExist},
        {"unreadable source", src, dest, src, dir + "/out", ActErr_FileAccessError},
        {"missing folder", src, dir + "/none/dest.pdf", {}, {}, ActErr_FolderNotExist},
        {"unwritable folder", src, dest, {}, dir + "/out", ActErr_FolderAccessError},
        {"existing destination", src, put("out/taken.pdf", "keep"), {}, {}, ActErr_SameNameFileExist},
    };
    for (const auto& c : cases) {
        // Stands in for the system's access check, since real permissions would not stop root. A
        // row without a path to refuse holds an empty string, which equals no path asked for, so
        // everything is allowed.
        FileHandler::setAccessCheck(
            [&](const QString& p, bool write) { return write ? p != c.unwritable : p != c.unreadable; });
        EXPECT_EQ(FileHandler::copyFileToDesFullPath(c.src, c.dest, false), c.expected) << c.what;
    }
    // The copy was refused and the file already there kept its bytes; no row may have created the
    // free destination either.
    EXPECT_EQ(read(dir + "/out/taken.pdf"), "keep");
    EXPECT_FALSE(QFileInfo::exists(dest));
}

TEST_F(FileHandlerTest, PermissionFailuresAsAnotherUser) {
    // Root passes ordinary permission checks, so real refusals can only be seen in a child process
    // that has given up root. Changing the user in turn needs root.
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run a child as another user";
    // A folder the other user can reach.
    char tmpl[] = "/tmp/qvregfiles-XXXXXX";
    // mkdtemp makes the folder for its owner alone; the chmod to 0755 that follows lets the other
    // user enter it.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const QString base = QString::fromLocal8Bit(tmpl);
    ::chmod(tmpl, 0755);
    QDir().mkpath(base + "/ro");
    QDir().mkpath(base + "/rw");
    ::chmod((base + "/ro").toLocal8Bit(), 0555);
    ::chmod((base + "/rw").toLocal8Bit(), 0777);
    for (const char* name : {"/secret.pdf", "/open.pdf"}) {
        QFile f(base + name);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    ::chmod((base + "/secret.pdf").toLocal8Bit(), 0600);
    ::chmod((base + "/open.pdf").toLocal8Bit(), 0644);
    // Runs the helper program named by QV_REGFILES_CHILD as user 65534 without extra groups and
    // reads the number from its "result=" output. -1 means the helper gave no result, which
    // matches none of the expected codes.
    auto asNobody = [&](const QString& src, const QString& dst) {
        QProcess p;
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                            qEnvironmentVariable("QV_REGFILES_CHILD"), "copy", src, dst});
        p.waitForFinished(30000);
        auto m = QRegularExpression("result=(\\d+)").match(QString::fromUtf8(p.readAll()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    // Each of the first two calls has exactly one obstacle, the 0600 source or the 0555 folder.
    // The third has none and shows that the helper itself works.
    EXPECT_EQ(asNobody(base + "/secret.pdf", base + "/rw/a.pdf"), ActErr_FileAccessError);
    EXPECT_EQ(asNobody(base + "/open.pdf", base + "/ro/a.pdf"), ActErr_FolderAccessError);
    EXPECT_EQ(asNobody(base + "/open.pdf", base + "/rw/a.pdf"), ActErr_OK);
    // This folder was made outside the fixture's own, so it has to be removed by hand.
    qv::fs::removeTree(base.toStdString());
}

TEST_F(FileHandlerTest, HardLinkCopyAndCrossVolumeFallback) {
    const QString src = put("a.pdf", QByteArray(5000, 'a'));
    ::chmod(src.toLocal8Bit(), 0604);
    // The first value is the access time, the second the modification time. They differ, so a copy
    // that mixed them up would fail the check for 1600000000 below.
    const struct timespec times[2] = {{1500000000, 0}, {1600000000, 0}};
    ::utimensat(AT_FDCWD, src.toLocal8Bit(), times, 0);

    ASSERT_EQ(FileHandler::copyFileToDesFullPath(src, dir + "/linked.pdf", true), ActErr_OK);
    EXPECT_TRUE(qv::fs::sameFile(src.toStdString(), (dir + "/linked.pdf").toStdString()));

    ASSERT_EQ(FileHandler::copyFileToDesFullPath(src, dir + "/copied.pdf", false), ActErr_OK);
    auto st = qv::fs::statItem((dir + "/copied.pdf").toStdString());
    ASSERT_TRUE(st);
    // A copy has to be a file of its own and still carry the mode and the modification time. 0604
    // is an unusual mode that a newly created file would hardly get by default.
    EXPECT_FALSE(qv::fs::sameFile(src.toStdString(), (dir + "/copied.pdf").toStdString()));
    EXPECT_EQ(st->st_mode & 0777, 0604u);
    EXPECT_EQ(st->st_mtim.tv_sec, 1600000000);

    // createHardlink puts the link in place of what was there, in a new folder if need be.
    put("links/old.pdf", "old");
    ASSERT_EQ(FileHandler::createHardlink(src, dir + "/links/old.pdf"), ActErr_OK);
    EXPECT_TRUE(qv::fs::sameFile(src.toStdString(), (dir + "/links/old.pdf").toStdString()));
    ASSERT_EQ(FileHandler::createHardlink(src, dir + "/newfolder/l.pdf"), ActErr_OK);
    // Hidden files are listed too, so a temporary link left over from the replacement would show
    // up as a second name.
    EXPECT_EQ(QDir(dir + "/links").entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
    // A missing source gets the link error here, where copyFileToDesFullPath reports
    // ActErr_FileNotExist.
    EXPECT_EQ(FileHandler::createHardlink(dir + "/absent.pdf", dir + "/links/x.pdf"),
              ActErr_HardlinkMakeFail);

    // The link fails as across volumes: the file is copied instead and the result is still OK.
    qv::fs::faults::setPlan({qv::fs::faults::Action::Fail, 1, EXDEV});
    ASSERT_EQ(FileHandler::copyFileToDesFullPath(src, dir + "/fallback.pdf", true), ActErr_OK);
    EXPECT_FALSE(qv::fs::sameFile(src.toStdString(), (dir + "/fallback.pdf").toStdString()));
    EXPECT_EQ(read(dir + "/fallback.pdf"), read(src));
}

TEST_F(FileHandlerTest, FreeSpaceExactlyTheNeedPasses) {
    const QString src = put("big.pdf", QByteArray(10 * 1024, 'b'));
    QDir().mkpath(dir + "/out");
    // The need is the bare file size, 10 * 1024 = 10240 bytes, with no reserve on top: exactly
    // that much passes, while 9216 bytes is refused before a destination file appears.
    FileHandler::setFreeSpaceReader([](const QString&) { return int64_t(10 * 1024); });
    EXPECT_EQ(FileHandler::copyFileToDesFullPath(src, dir + "/out/1.pdf", false), ActErr_OK);
    FileHandler::setFreeSpaceReader([](const QString&) { return int64_t(9 * 1024); });
    EXPECT_EQ(FileHandler::copyFileToDesFullPath(src, dir + "/out/2.pdf", false), ActErr_OutOfDisk);
    EXPECT_FALSE(QFileInfo::exists(dir + "/out/2.pdf"));
}

TEST_F(FileHandlerTest, RenameOntoAnExistingNameRetriesAndNeverOverwrites) {
    const QString a = put("a.pdf", "a"), b = put("b.pdf", "b");
    std::vector<std::chrono::milliseconds> pauses;
    // Records the pauses and returns at once, so the retries cost no time and can be counted.
    FileUtility::setSleeper([&](std::chrono::milliseconds ms) { pauses.push_back(ms); });
    EXPECT_THROW(FileHandler::renameFile(a, b), FileError);
    // The rename is tried again after each of 20 pauses, the first of 20 ms, before the error is
    // thrown. A name that is free at the first try causes no pause at all.
    EXPECT_EQ(pauses.size(), 20u);
    EXPECT_EQ(pauses.front(), std::chrono::milliseconds(20));
    EXPECT_EQ(read(b), "b");
    EXPECT_EQ(read(a), "a");
    pauses.clear();
    FileHandler::renameFile(a, dir + "/c.pdf");
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(read(dir + "/c.pdf"), "a");
}

// The space a folder takes is counted as `du -k -s` counts it: the folder, its sub-folders, files
// and links, a hard-linked file once.
TEST(FolderSize, CountsWhatDuCounts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/tree";
    ASSERT_TRUE(QDir().mkpath(root + "/sub/deeper"));
    // Sizes that are not whole blocks, down to a single byte, show that the space taken on disk is
    // counted and not the length of the files.
    for (const auto& [name, bytes] :
         {std::pair{"/a.bin", 5000}, std::pair{"/sub/b.bin", 70000}, std::pair{"/sub/deeper/c.bin", 1}}) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    // A second name for the 70000 byte file. Counted twice, it would add about 68 KiB to the sum.
    ASSERT_EQ(::link(QFile::encodeName(root + "/sub/b.bin").constData(),
                     QFile::encodeName(root + "/b-again.bin").constData()),
              0);
    ASSERT_TRUE(QFile::link(root + "/a.bin", root + "/sub/a-link"));
    QProcess du;
    du.start("du", {"-k", "-s", root});
    ASSERT_TRUE(du.waitForFinished(30000));
    // The output is the number, a tab and the path. If du printed nothing this would read as 0, so
    // the next check asks for more than 70: the three files alone hold 75001 bytes, about 73 KiB.
    const int expected = QString::fromUtf8(du.readAllStandardOutput()).section('\t', 0, 0).toInt();
    EXPECT_GT(expected, 70);
    EXPECT_EQ(FileUtility::coutFileSizeUnder(root), expected);
    // A folder that does not exist counts as 0 and is no error.
    EXPECT_EQ(FileUtility::coutFileSizeUnder(root + "/gone"), 0);
}

TEST(FileHandlerErrors, MappedByDomain) {
    // ENAMETOOLONG alone does not tell which limit was hit, so the mapping looks at the last
    // component: 256 characters is over the limit, 255 still fits, and the name is then reported
    // as invalid.
    const QString name255 = "/f/" + QString(255, 'n'), name256 = "/f/" + QString(256, 'n');
    // The same number means different things in different domains, so the domain is looked at
    // first. Engine codes that are known pass through unchanged, and an unknown one such as 99
    // becomes the general I/O error.
    const struct {
        FileError error;
        ActionErr expected;
    } cases[] = {
        {FileError::posix(EACCES), ActErr_NoPermissionError}, // not "folder not exists"
        {FileError::posix(EPERM), ActErr_NoPermissionError},
        {FileError::posix(ENOENT), ActErr_FileNotExist},
        {FileError::posix(ENOSPC), ActErr_OutOfDisk},
        {FileError::posix(EDQUOT), ActErr_OutOfDisk},
        {FileError::posix(EEXIST), ActErr_CaseSensitiveError},
        {FileError::posix(EROFS), ActErr_FileWriteError},
        {FileError::posix(EIO), ActErr_IoUnknownError},
        {FileError::posix(ENAMETOOLONG, name255), ActErr_InvalidFileName},
        {FileError::posix(ENAMETOOLONG, name256), ActErr_OverMaxLength},
        {FileError::posix(13), ActErr_NoPermissionError}, // errno 13, not the engine's 13
        {FileError::engine(ActErr_DBFolderNotExist), ActErr_DBFolderNotExist},
        {FileError::engine(ActErr_DBCoreDataError), ActErr_DBCoreDataError},
        {FileError{FileError::Domain::FileAccess, 4, {}}, ActErr_FileAccessError},
        {FileError{FileError::Domain::Engine, 99, {}}, ActErr_IoUnknownError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileHandler::getActionErr(c.error), c.expected) << c.error.description().toStdString();
}

TEST_F(FileHandlerTest, BookmarksOfAContent) {
    const QString file = put("docs/scan.pdf");
    ASSERT_EQ(FileHandler::createBookmark(file, "AB12", 3), ActErr_OK);
    // The index names the file, so a content has at most one bookmark for each index.
    const QString bm = FileUtility::getRawManagedFolderPath("AB12") + "/3.bookmark";
    EXPECT_EQ(FileHandler::getFileFromBookmark(bm), file);
    // A second bookmark of that index replaces the first.
    const QString other = put("docs/other.pdf");
    ASSERT_EQ(FileHandler::createBookmark(other, "AB12", 3), ActErr_OK);
    EXPECT_EQ(FileHandler::getFileFromBookmark(bm), other);
    // With hidden files listed as well, this shows that the replacement left no temporary file
    // beside the bookmark.
    EXPECT_EQ(QDir(QFileInfo(bm).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"3.bookmark"});
    // Renamed within its folder, the file is found again.
    QFile::rename(other, dir + "/docs/renamed.pdf");
    EXPECT_EQ(FileHandler::getFileFromBookmark(bm), dir + "/docs/renamed.pdf");
    // A corrupt bookmark gives no path.
    EXPECT_EQ(FileHandler::getFileFromBookmark(put("bad.bookmark", "garbage")), std::nullopt);
    // The id is used as a folder name, so one with path parts is refused before a bookmark is
    // made.
    EXPECT_EQ(FileHandler::createBookmark(file, "../..", 0), ActErr_BookmarkMakeFail);
}

TEST_F(FileHandlerTest, ManagedFoldersAreRemovedWithTheirEmptyTwoCharacterFolder) {
    const QString a = FileUtility::getThumbnailManagedFolderPath("XY01");
    const QString b = FileUtility::getThumbnailManagedFolderPath("XY02");
    // The first two characters of the id form a folder of their own above the content's folder, so
    // XY01 and XY02 share "XY".
    EXPECT_TRUE(a.endsWith("/Managed/Content/thumbnail/XY/XY01"));
    QDir().mkpath(a);
    QDir().mkpath(b);
    FileHandler::delManagedFileByPath(a);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b)); // another content's folder keeps the "XY" folder
    // The temporary QFile creates the empty file and closes it at the end of the statement.
    QFile(QFileInfo(b).path() + "/.DS_Store").open(QIODevice::WriteOnly);
    FileHandler::delManagedFileByPath(b);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(b).path())); // only ".DS_Store" was left

    // A content id that would climb out of the managed folder is refused.
    const QString victim = put("victim.txt");
    // Both ids would lead to a folder above the content's own. The managed folder itself has to
    // survive as well, not only the file outside it.
    FileHandler::deleteManagedFileByContentID("../..");
    FileHandler::deleteManagedFileByContentID("..");
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(FileUtility::managedContentFolder()));
}

TEST_F(FileHandlerTest, EmptyPerContentFoldersAreRemovedAtStartAndNothingElse) {
    // The managed folder is shared by the tests of this process, and the number of removed folders
    // is checked exactly below, so leftovers have to go first.
    QDir(FileUtility::managedContentFolder()).removeRecursively();
    const QString emptyRaw = FileUtility::getRawManagedFolderPath("AB01");
    const QString emptyProfile = FileUtility::getProfileManagedFolderPath("AB01");
    const QString kept = FileUtility::getThumbnailManagedFolderPath("CD01");
    const QString emptyBeside = FileUtility::getThumbnailManagedFolderPath("CD02");
    // A content folder holding only an empty folder goes with it; one whose inner folder holds a
    // file stays whole.
    const QString emptyNested = FileUtility::getRawManagedFolderPath("AB02") + "/ResultFiles";
    const QString keptNested = FileUtility::getRawManagedFolderPath("CD03") + "/ResultFiles";
    for (const QString& f : {emptyRaw, emptyProfile, kept, emptyBeside, emptyNested, keptNested})
        ASSERT_TRUE(QDir().mkpath(f));
    QFile(kept + "/page.jpg").open(QIODevice::WriteOnly);
    QFile(keptNested + "/r1.jpg").open(QIODevice::WriteOnly);
    // A link to an empty folder elsewhere is neither followed nor removed.
    const QString outside = dir + "/outside";
    QDir().mkpath(outside);
    // The link stands exactly where a content folder would be, so the sweep does meet it. As it is
    // kept, the "EF" folder above it is not empty and stays too.
    const QString link = FileUtility::getOcrResultInfoManagedFolderPath("EF01");
    QDir().mkpath(QFileInfo(link).path());
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), link.toUtf8().constData()), 0);

    // 4 content folders, 1 inner folder and 2 "AB" folders.
    EXPECT_EQ(FileHandler::removeEmptyManagedContentFolders(), 7);
    for (const QString& gone :
         {emptyRaw, emptyProfile, emptyBeside, QFileInfo(emptyRaw).path(), QFileInfo(emptyNested).path()})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept + "/page.jpg"));
    EXPECT_TRUE(QFileInfo::exists(keptNested + "/r1.jpg"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(outside).isDir());
    // A second sweep finds nothing, so the first one needed no further pass to finish.
    EXPECT_EQ(FileHandler::removeEmptyManagedContentFolders(), 0);
}

TEST_F(FileHandlerTest, CopyManagedFileReplacesWithoutDestroyingFirst) {
    const QString folder = dir + "/managed";
    QString src = put("in/page.jpg", "new");
    put("managed/page.jpg", "old");
    ASSERT_EQ(FileHandler::copyManagedFileWithName(src, folder, std::nullopt, false), ActErr_OK);
    // The source argument is passed by reference and points at the managed copy after success.
    // After the failure below it still names the original file.
    EXPECT_EQ(src, folder + "/page.jpg");
    EXPECT_EQ(read(folder + "/page.jpg"), "new");
    // When putting the new file in place fails, the old file is whole and no staging name is left.
    // Changes: create and write of the staged copy, the non-replacing rename (refused: the name is
    // taken), then the replacing rename, which is made to fail.
    QString src2 = put("in/page2.jpg", "newer");
    put("managed/page2.jpg", "old2");
    qv::fs::faults::setPlan({qv::fs::faults::Action::Fail, 4, EIO});
    EXPECT_THROW(FileHandler::copyManagedFileWithName(src2, folder, std::nullopt, false), FileError);
    EXPECT_EQ(src2, dir + "/in/page2.jpg");
    EXPECT_EQ(read(folder + "/page2.jpg"), "old2");
    // The two files are page.jpg from the first copy and the old page2.jpg; a staged copy left
    // behind would be a third.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FileHandlerTest, ItemAccessAndFolderItems) {
    // With the last argument true a missing item is no error; with false it is reported as not
    // accessible.
    EXPECT_EQ(FileHandler::getItemAccess(dir + "/absent", false, true), ActErr_OK);
    EXPECT_EQ(FileHandler::getItemAccess(dir + "/absent", false, false), ActErr_FileAccessError);
    EXPECT_EQ(FileHandler::getItemAccess(put("f.pdf"), false, false), ActErr_OK);

    QDir().mkpath(dir + "/list/sub");
    put("list/.DS_Store");
    put("list/file.pdf");
    ::symlink("/etc", (dir + "/list/link").toLocal8Bit());
    // Finder's .DS_Store is left out. The link points at a folder but is listed among the files,
    // so a caller that goes down into the folders does not follow it.
    auto [folders, files] = FileHandler::getCurFolderItems(dir + "/list");
    EXPECT_EQ(folders, QStringList{dir + "/list/sub"});
    // Sorted because the order in which a folder is listed is not part of what is checked.
    files.sort();
    EXPECT_EQ(files, (QStringList{dir + "/list/file.pdf", dir + "/list/link"}));
}

TEST_F(FileHandlerTest, FileAndFolderValidity) {
    const QString ok = put("docs/ok.pdf");
    // The two long paths fix the limit. Their folder parts come to 181 and 180 characters with the
    // test's own folder counted in, and only the longer one is refused, although both end in the
    // short name f.pdf. The colon counts only when the name is to be checked.
    const struct {
        QString path;
        bool checkName;
        ActionErr expected;
    } cases[] = {
        {ok, true, ActErr_OK},
        {put("docs/.hidden.pdf"), true, ActErr_InvalidFile},
        {put("docs/x.pd~"), true, ActErr_InvalidFile},
        {dir + "/docs/absent.pdf", true, ActErr_InvalidFile},
        {put("docs/a:b.pdf"), true, ActErr_InvalidFileName},
        {put("docs/a:b2.pdf"), false, ActErr_OK},
        {put(QString(181 - dir.size() - 1, 'd') + "/f.pdf"), true, ActErr_OverMaxLength},
        {put(QString(180 - dir.size() - 1, 'e') + "/f.pdf"), true, ActErr_OK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileHandler::checkIsValidFile(c.path, c.checkName, false), c.expected)
            << c.path.toStdString();
    EXPECT_FALSE(FileHandler::isInvalidFolder(dir + "/docs", false));
    QDir().mkpath(dir + "/back\\slash");
    EXPECT_TRUE(FileHandler::isInvalidFolder(dir + "/back\\slash", false));
    EXPECT_TRUE(FileHandler::isInvalidFolder(dir + "/absent", false));
    // The import check has its own code for a missing file, where checkIsValidFile gave
    // ActErr_InvalidFile for the same situation.
    EXPECT_EQ(FileHandler::checkIsValidFileForImport(dir + "/absent.pdf"), ActErr_AccessError_LocalFile);
    EXPECT_EQ(FileHandler::checkIsValidFileForDataConvert(put("q?.pdf"), true), ActErr_InvalidFileName);
}

TEST_F(FileHandlerTest, HomeAndUserFolderProposals) {
    const QString home = dir + "/Home", user = dir + "/User";
    for (const char* f : {"/Home/in", "/User/in", "/Homework", "/Other"})
        QDir().mkpath(dir + f);
    // The root folders are registered as percent-encoded file URLs while the proposals come as
    // plain paths, so the code has to bring the two together before comparing.
    auto url = [](const QString& p) { return QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded); };
    // The home folder is itself one of the root folders in the list, as well as being named on its
    // own.
    FileHandler::setRegisteredFoldersReader([&] {
        return FileHandler::RegisteredFolders{home, QStringList{url(home), url(user)}};
    });
    // Each path is judged twice: as a new home folder, which tells "already the home folder" apart
    // from "not usable", and as a new user folder, which is a plain yes or no. The same path may
    // pass one and fail the other.
    const struct {
        QString path;
        TaskError dazu;
        bool userInvalid;
    } cases[] = {
        {home, TskErr_DazuFolder_Exist, true},
        {home + "/in", TskErr_OK, true},          // inside the home folder
        {user, TskErr_DazuFolder_Invalid, false}, // already a root folder
        {user + "/in", TskErr_DazuFolder_Invalid, false},
        {dir + "/Homework", TskErr_OK, false}, // a prefix, but not a component
        {dir + "/Other", TskErr_OK, false},
        {dir, TskErr_DazuFolder_Invalid, true}, // holds a user folder, and the home folder
        {dir + "/absent", TskErr_DazuFolder_Invalid, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileHandler::isInvalidDazuFolder(c.path), c.dazu) << c.path.toStdString();
        EXPECT_EQ(FileHandler::isInvalidUserFolder(c.path), c.userInvalid) << c.path.toStdString();
    }
    // Root folders that cannot be read: a user folder is not refused for them.
    FileHandler::setRegisteredFoldersReader([&] {
        return FileHandler::RegisteredFolders{home, std::nullopt};
    });
    EXPECT_FALSE(FileHandler::isInvalidUserFolder(dir + "/Other"));
    // The reader refers to locals of this test, and those are gone by the time TearDown runs, so
    // it is taken out here.
    FileHandler::setRegisteredFoldersReader({});
}

TEST_F(FileHandlerTest, FolderWalkDescribesWhatWillBeRegistered) {
    // One item for each rule of the walk: a system file, a hidden file, a folder to skip, a user's
    // root folder, a folder with a forbidden character in its name and an empty folder, beside two
    // ordinary files.
    const QString root = dir + "/home";
    put("home/a.pdf");
    put("home/.DS_Store");
    put("home/.hidden.pdf");
    put("home/sub/b.pdf");
    put("home/skip/c.pdf");
    put("home/user/d.pdf");
    put("home/bad\\name/e.pdf");
    QDir().mkpath(root + "/empty");
    std::atomic<bool> cancel{false};
    auto w = FileHandler::getAllFilesInFolder(root, cancel, root + "/skip", QStringList{root + "/user"});
    ASSERT_EQ(w.res, ActErr_OK);
    QStringList flat;
    for (const auto& f : w.fileInfos)
        flat << f.toMap()["Path"].toString();
    flat.sort();
    // The flat list holds only what will be registered: a.pdf and sub/b.pdf. It is sorted first,
    // since the order of the walk is not checked.
    EXPECT_EQ(flat, (QStringList{root + "/a.pdf", root + "/sub/b.pdf"}));
    EXPECT_EQ(w.folderDicInfo["Files"].toList().size(), 1);
    const auto first = w.fileInfos.front().toMap();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}$").match(first["fileID"].toString()).hasMatch());
    EXPECT_FALSE(first["isDBSkip"].toBool());
    // Every sub-folder has an entry in the tree, but its shape differs. The skipped folder is an
    // empty map, the user folder has three keys and the mark userChildIgnore, the badly named one
    // is marked isDBSkip and has no Files, and the empty one has an empty Files list.
    int emptyDicts = 0, userCut = 0, invalid = 0;
    for (const auto& v : w.folderDicInfo["Folders"].toList()) {
        const auto d = v.toMap();
        if (d.isEmpty()) ++emptyDicts;
        if (d.value("userChildIgnore").toBool()) {
            ++userCut;
            EXPECT_EQ(d.size(), 3);
        }
        if (d.value("isDBSkip").toBool()) {
            ++invalid;
            EXPECT_FALSE(d.contains("Files"));
        }
        if (d.value("Path") == root + "/empty") {
            EXPECT_TRUE(d["Files"].toList().isEmpty());
        }
    }
    EXPECT_EQ(emptyDicts, 1);
    EXPECT_EQ(userCut, 1);
    EXPECT_EQ(invalid, 1);

    // A walk that begins cancelled gives CancelOK and nothing.
    cancel = true;
    auto c = FileHandler::getAllFilesInFolder(root, cancel, std::nullopt, std::nullopt);
    EXPECT_EQ(c.res, ActErr_CancelOK);
    EXPECT_TRUE(c.folderDicInfo.isEmpty());
}

// Runs `body` in a child with a private mount namespace and a fresh ext4 image mounted at `mnt`.
// The child's exit status is the result; 77 means the machine does not allow it.
int inExt4Image(const QString& base, const std::function<int(const QString& mnt)>& body) {
    const QString img = base + "/img", mnt = base + "/mnt";
    QDir().mkpath(mnt);
    // An image file of 2 MiB; -F lets mkfs.ext4 work on a plain file without asking. If this fails
    // the machine lacks something, so the caller is told to skip.
    if (std::system(
            ("truncate -s 2M " + img + " && mkfs.ext4 -q -F " + img + " >/dev/null 2>&1").toLocal8Bit()) != 0)
        return 77;
    pid_t pid = ::fork();
    if (pid == 0) {
        // The order matters: the child first gets its own mount namespace, then makes all mounts
        // in it private, and only then mounts the image. Without the second step the mount could
        // spread back to the parent's namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            std::system(("mount -o loop " + img + " " + mnt + " 2>/dev/null").toLocal8Bit()) != 0)
            ::_exit(77);
        ::chmod(mnt.toLocal8Bit(), 0777);
        const int r = body(mnt);
        // The immutable flag is cleared so that files can be removed again, then the volume is
        // unmounted. The child then ends with _exit, which runs no destructors, so the copy of the
        // fixture in the child does not delete the parent's temporary folder.
        std::system(("chattr -R -i " + mnt + " 2>/dev/null; umount " + mnt).toLocal8Bit());
        ::_exit(r);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 99 stands for a child that was killed by a signal, so a crash in the body is a failure and
    // not a skip.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(FileHandlerTest, ImmutableFileAndFullDiskOnASmallVolume) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable("mkfs.ext4").isEmpty())
        GTEST_SKIP() << "needs root and mkfs.ext4";
    const QString big = put("big.bin", QByteArray(3 * 1024 * 1024, 'z'));
    // The body runs in the child, where a failed expectation would not reach the parent's test
    // result. Each step therefore returns its own number, and the parent's failure message shows
    // which one it was.
    int r = inExt4Image(dir, [&](const QString& mnt) {
        const QString locked = mnt + "/locked.pdf";
        QFile f(locked);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        // Closed before chattr, so that the byte is on the volume and no handle is still open for
        // writing when the file becomes immutable.
        f.close();
        if (std::system(("chattr +i " + locked).toLocal8Bit()) != 0) return 77;
        if (!FileUtility::isPathLocked(locked)) return 1;
        if (FileHandler::getItemAccess(locked, false, false) != ActErr_FileAccessError) return 2;
        if (FileHandler::getItemAccess(locked, true, false) != ActErr_OK) return 3; // copy only
        // A file of 3 MiB cannot fit on a 2 MiB volume, whatever ext4 takes for itself. The next
        // step checks that no partial copy is left.
        if (FileHandler::copyFileToDesFullPath(big, mnt + "/big.bin", false) != ActErr_OutOfDisk) return 4;
        if (QFileInfo::exists(mnt + "/big.bin")) return 5;
        return 0;
    });
    if (r == 77) GTEST_SKIP() << "no private mount namespace, loop device or chattr here";
    EXPECT_EQ(r, 0);
}

} // namespace

TEST_F(FileHandlerTest, FreeNamesWithoutAFolderOnDiskAndCaseOnlyRenames) {
    // The second name is the one compared with the taken names, and its extension is used in the
    // result; the stem comes from the first. Only the last extension is split off, so
    // archive.tar.gz gets its number before ".gz".
    const struct {
        QString srcName, compared;
        QStringList registered, given;
        QString expected;
    } names[] = {
        {"report.pdf", "report.pdf", {}, {}, "report.pdf"},
        {"Report.PDF", "report.pdf", {"report.pdf"}, {}, "Report_001.pdf"}, // the compared form's extension
        {"notes", "notes", {"notes", "notes_001"}, {"notes_002"}, "notes_003"},
        {"archive.tar.gz", "archive.tar.gz", {"archive.tar.gz"}, {}, "archive.tar_001.gz"},
    };
    for (const auto& c : names)
        EXPECT_EQ(FileUtility::getNewFileNameWithNoActualFolder(c.srcName, c.compared, c.registered, c.given),
                  c.expected)
            << c.srcName.toStdString();
    // With r.pdf and r_001 to r_999 taken the number simply grows a digit: three digits are a
    // minimum width, not an upper limit.
    QStringList upTo999{"r.pdf"};
    for (int i = 1; i <= 999; ++i)
        upTo999 << QStringLiteral("r_%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(FileUtility::getNewFileNameWithNoActualFolder("r.pdf", "r.pdf", upTo999, {}), "r_1000.pdf");

    QDir().mkpath(dir + "/Scans(1)");
    // Folders are numbered in brackets, and a number is added even if the plain name is free: no
    // "Scans" or "Other" exists here. (1) is taken on disk and (2) by the given list, so (3) is
    // next. A trailing slash is dropped, and the parent need not exist.
    EXPECT_EQ(FileUtility::getNewFolderPath(dir + "/Scans", {"Scans(2)"}), dir + "/Scans(3)");
    EXPECT_EQ(FileUtility::getNewFolderPath(dir + "/Other/", {}), dir + "/Other(1)");
    EXPECT_EQ(FileUtility::getNewFolderPath(dir + "/absent/Scans", {}), dir + "/absent/Scans(1)");

    EXPECT_TRUE(FileUtility::isOnlyCaseConversion("Photos", "photos"));
    EXPECT_FALSE(FileUtility::isOnlyCaseConversion("Photos", "Photos"));
    EXPECT_FALSE(FileUtility::isOnlyCaseConversion("Photos", "Photo"));
}

TEST_F(FileHandlerTest, SerialNumbersAndCustomNames) {
    // The result is -1 if no name fits the title, 0 if only the plain name is there, and otherwise
    // the highest number. A number must have at least three digits, no padding beyond three and a
    // value above 0, so 0001, 01, 12a and 000 do not count, nor does the ten-digit one.
    // Invoice_2024_001 belongs to the title Invoice_2024, not to Invoice.
    const struct {
        QStringList files;
        QString title;
        std::optional<bool> caseSensitive;
        int64_t expected;
    } serials[] = {
        {{}, "Invoice", true, -1},
        {{"Invoice.pdf"}, "Invoice", true, 0},
        {{"Invoice.pdf", "Invoice_001.pdf", "Invoice_007.pdf"}, "Invoice", true, 7},
        {{"Invoice_0001.pdf", "Invoice_01.pdf", "Invoice_12a.pdf", "Invoice_000.pdf"}, "Invoice", true, -1},
        {{"Invoice_1000.pdf", "Invoice_1234567890.pdf"}, "Invoice", true, 1000},
        {{"Invoice_2024_001.pdf"}, "Invoice", true, -1},
        {{"Invoice_2024_001.pdf"}, "Invoice_2024", true, 1},
        {{"invoice_005.PDF"}, "Invoice", false, 5},
        {{"invoice_005.PDF"}, "Invoice", true, -1},
    };
    int n = 0;
    for (const auto& c : serials) {
        // A folder for each row, so the files of one do not count in the next. The first row has
        // no files, so serials1 stays empty and serves below as the starting point for listings
        // built by name.
        const QString folder = dir + QStringLiteral("/serials%1").arg(++n);
        QDir().mkpath(folder);
        for (const QString& f : c.files)
            put(folder.mid(dir.size() + 1) + "/" + f);
        EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder(c.title, folder, c.caseSensitive), c.expected)
            << c.files.join(' ').toStdString();
        // A run's kept listing answers the same, read once or name by name.
        const auto kept = FolderSerials::read(folder, c.caseSensitive.value_or(true));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->maxSerial(c.title), c.expected) << c.files.join(' ').toStdString();
        auto added = FolderSerials::read(dir + QStringLiteral("/serials1"), c.caseSensitive.value_or(true));
        ASSERT_TRUE(added);
        for (const QString& f : c.files)
            added->add(f);
        EXPECT_EQ(added->maxSerial(c.title), c.expected) << c.files.join(' ').toStdString();
    }

    QDir().mkpath(dir + "/custom");
    const QString custom = dir + "/custom";
    // The second argument is the width of the number. At 3 numbering begins at once with Scan001;
    // at 0 the plain name is tried first and numbers are added without padding.
    EXPECT_EQ(FileUtility::getNewFileNameForCustom("Scan", 3, "pdf", {}, custom, true), "Scan001.pdf");
    EXPECT_EQ(FileUtility::getNewFileNameForCustom("Scan", 0, "pdf", {}, custom, true), "Scan.pdf");
    put("custom/Scan001.pdf");
    put("custom/Scan.pdf");
    EXPECT_EQ(FileUtility::getNewFileNameForCustom("Scan", 3, "pdf", {}, custom, true), "Scan002.pdf");
    // Scan.pdf is taken on disk and scan1.pdf by the given list, which counts because case is not
    // told, so Scan2.pdf is the first free name.
    EXPECT_EQ(FileUtility::getNewFileNameForCustom("Scan", 0, "pdf", {"scan1.pdf"}, custom, false),
              "Scan2.pdf");
    // The first free number is used, not the one after the highest: Scan02 is taken, yet Scan01 is
    // given out.
    EXPECT_EQ(FileUtility::getNewFileNameForCustom("Scan", 2, "", {"Scan02"}, custom, true), "Scan01");
    EXPECT_EQ(FileUtility::getNewFileNameForCustom("Scan", 1, "", {"Scan1", "Scan2"}, custom, true), "Scan3");
}

// The store's names count as taken exactly like names on disk; a failing look-up counts as none.
TEST_F(FileHandlerTest, FreeNamesCountWhatTheStoreRegisters) {
    const QString folder = dir + "/docs";
    QDir().mkpath(folder + "/Receipts");
    put("docs/report.pdf");
    const QHash<QString, QStringList> byTitle{{"Invoice", {folder + "/Invoice_004.pdf"}}};
    bool failing = false;
    // Three look-ups: the registered items of a folder, grouped by title and as paths; the
    // registered names in it; and whether a path is a registered folder. invoice_009.pdf appears
    // only in the second one, so a result of 9 shows that this list was asked.
    FileUtility::setStoreNameLookups(
        {[&](const QString& f) {
             if (failing) throw std::runtime_error("store closed");
             if (f != folder) return RegisteredFolderItems{};
             return RegisteredFolderItems{byTitle,
                                          {folder + "/Invoice_004.pdf", folder + "/Report.PDF",
                                           folder + "/Gone", folder + "/Receipts"}};
         },
         [&](const QString& f) {
             if (failing) throw std::runtime_error("store closed");
             return f == folder
                        ? QStringList{"Invoice_004.pdf", "invoice_009.pdf", "Report.PDF", "Gone", "Receipts"}
                        : QStringList{};
         },
         [&](const QString& p) { return p == folder + "/Gone" || p == folder + "/Receipts"; }});
    // The fixture does not reset these look-ups. The guard is declared after the locals they refer
    // to and is therefore destroyed before them, also when an ASSERT leaves the test early.
    struct Guard {
        ~Guard() { FileUtility::setStoreNameLookups({}); }
    } guard;

    // Serial numbers: the registered Invoice_004.pdf counts though absent on disk; invoice_009.pdf
    // only where case is not told; the volume here tells case, so an absent flag is probed as such.
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder("Invoice", folder, true), 4);
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder("Invoice", folder, false), 9);
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder("Invoice", folder, std::nullopt), 4);
    // Names handed in by the caller count like those on disk and in the store: 11 beats the
    // registered 4.
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder("Invoice", folder, true, {"Invoice_011.pdf"}), 11);
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolderWithoutDB("Invoice", folder, true), -1);
    EXPECT_EQ(
        FileUtility::getMaxSNUnderDesFolderWithNoActualFolder("Invoice", folder, false, {"Invoice.pdf"}), 9);
    // A folder that does not exist gives no value at all, which differs from -1, a folder without
    // a fitting name.
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder("Invoice", dir + "/absent", true), std::nullopt);
    // A run's kept listing counts the store's names too, and each name added since.
    auto kept = FolderSerials::read(folder, true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->maxSerial("Invoice"), 4);
    EXPECT_EQ(FolderSerials::read(folder, false)->maxSerial("INVOICE"), 9);
    // Adding a name changes the kept listing alone; no file is made. This lets one run count names
    // it has given out but not yet written.
    kept->add("Invoice_011.pdf");
    kept->add("Invoice_2024_001.pdf");
    EXPECT_EQ(kept->maxSerial("Invoice"), 11);
    EXPECT_EQ(kept->maxSerial("Invoice_2024"), 1);
    EXPECT_EQ(kept->maxSerial("invoice"), 9); // the store's invoice_009.pdf alone
    EXPECT_FALSE(FolderSerials::read(dir + "/absent", true));
    // The title is compared without case, but the names come back as registered. The next look-up,
    // told to ignore case, returns them in lower case.
    EXPECT_EQ(FileUtility::getSubFileAndFolderNamesWithTitle("invoice", folder, false),
              (QStringList{"Invoice_004.pdf", "invoice_009.pdf"}));
    EXPECT_EQ(FileUtility::getRegisteredSubNamesInFolder(folder, false),
              (QStringList{"invoice_004.pdf", "report.pdf", "gone", "receipts"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"Receipts"}); // no probe left

    const QString src = dir + "/src";
    // The sources have to exist, because a folder and a file of the same name are treated
    // differently: Gone and Receipts are folders here as in the store.
    QDir().mkpath(src + "/Gone");
    QDir().mkpath(src + "/Receipts");
    for (const char* f : {"src/report.pdf", "src/Invoice_004.pdf", "src/notes", "src/archive.tar.gz"})
        put(f);
    const struct {
        QString source;
        bool caseSensitive;
        std::optional<QStringList> given;
        QString expected;
    } names[] = {
        {"report.pdf", true, std::nullopt, "report_001.pdf"},  // on disk
        {"Report.pdf", false, std::nullopt, "Report_001.pdf"}, // the registered Report.PDF, folded
        {"Report.pdf", true, std::nullopt, "Report.pdf"},
        {"Invoice_004.pdf", true, std::nullopt, "Invoice_004_001.pdf"}, // registered, absent on disk
        {"notes", true, QStringList{"notes", "notes_001"}, "notes_002"},
        {"archive.tar.gz", true, std::nullopt, "archive.tar.gz"},
        {"Gone", true, std::nullopt, ""},                 // a folder known only to the store: merge into it
        {"Receipts", true, std::nullopt, "Receipts_001"}, // also on disk
    };
    // An empty result is an answer of its own and no error: the source is a folder whose name is
    // registered as a folder but absent on disk. Once it is on disk as well, as Receipts is, it
    // gets a number like a file.
    for (const auto& c : names)
        EXPECT_EQ(FileUtility::getNewFileName(src + "/" + c.source, folder, c.caseSensitive, c.given),
                  c.expected)
            << c.source.toStdString();
    // The trash compares exactly and has no folder rule.
    EXPECT_EQ(FileUtility::getNewFileNameForTrash(src + "/Report.pdf", folder), "Report.pdf");
    EXPECT_EQ(FileUtility::getNewFileNameForTrash(src + "/Gone", folder), "Gone_001");
    // The extension is taken from the source file as it is written there. Report.PDF is then
    // registered already, whereas Report.pdf in the next check is free because case is told.
    EXPECT_EQ(FileUtility::getNewFileNameFromTitle("Report", folder, false, src + "/x.PDF"),
              "Report_001.PDF");
    EXPECT_EQ(FileUtility::getNewFileNameFromTitle("Report", folder, true, src + "/x.pdf"), "Report.pdf");
    // The two functions number differently: this one appends _001, the next, with width 0, a bare
    // 1.
    EXPECT_EQ(FileUtility::getNewFileNameForTimeQVM("Gone", "", folder, true), "Gone_001");
    EXPECT_EQ(FileUtility::getNewFileNameForQVM("Gone", 0, "", folder, true), "Gone1");

    // The look-ups read this flag by reference and throw from here on. The exception does not
    // reach the caller: the registered Invoice_004.pdf no longer counts, and its name is free
    // again.
    failing = true;
    EXPECT_EQ(FileUtility::getMaxSNUnderDesFolder("Invoice", folder, true), -1);
    EXPECT_EQ(FileUtility::getNewFileName(src + "/Invoice_004.pdf", folder, true), "Invoice_004.pdf");
    EXPECT_EQ(FileUtility::getRegisteredSubNamesInFolder(folder, true), QStringList());
}

TEST_F(FileHandlerTest, ChildFoldersRawPageNamesBookmarkRecordsAndFolderChains) {
    // True when the first path lies below the second, at whatever depth. Whole components are
    // compared from the root, so /a/bx/y is not below /a/b, and a folder is not below itself.
    const struct {
        const char* parent;
        const char* child;
        bool below;
    } children[] = {{"/a/b/x", "/a/b", true},   {"/a/b/x/y", "/a/b", true},  {"/a/b", "/a/b", false},
                    {"/a/bx/y", "/a/b", false}, {"/z/a/b/x", "/a/b", false}, {"/a/bc", "/a/b", false}};
    for (const auto& c : children)
        EXPECT_EQ(FileUtility::checkIsChildFolder(c.parent, c.child), c.below) << c.parent << " " << c.child;

    // The accepted form is a number without leading zero, a dash and 1 or 2, with or without an
    // extension. Everything else in the name, such as a letter in front or a third part, makes it
    // invalid.
    for (const char* good : {"/r/1-1.jpg", "/r/10-2.png", "/r/123-1"})
        EXPECT_TRUE(FileUtility::checkRawFilePathValid(good)) << good;
    for (const char* bad : {"/r/0-1.jpg", "/r/01-1.jpg", "/r/1-3.jpg", "/r/1-1-1.jpg", "/r/a1-1.jpg"})
        EXPECT_FALSE(FileUtility::checkRawFilePathValid(bad)) << bad;

    using Dic = QHash<QString, QString>;
    // An id is returned only when exactly one record has the path and that record has an id. Two
    // records for b.pdf cannot be told apart, and c.pdf has no id, so both give nothing.
    const QList<Dic> dics{{{"Path", "/h/a.pdf"}, {"fileID", "ID1"}},
                          {{"Path", "/h/b.pdf"}, {"fileID", "ID2"}},
                          {{"Path", "/h/b.pdf"}, {"fileID", "ID3"}},
                          {{"Path", "/h/c.pdf"}}};
    EXPECT_EQ(FileUtility::getObjIDInBookmarkDics("/h/a.pdf", dics), "ID1");
    EXPECT_EQ(FileUtility::getObjIDInBookmarkDics("/h/b.pdf", dics), std::nullopt);
    EXPECT_EQ(FileUtility::getObjIDInBookmarkDics("/h/c.pdf", dics), std::nullopt);
    EXPECT_EQ(FileUtility::getObjIDInBookmarkDics("/h/a.pdf", std::nullopt), std::nullopt);

    // Returns only the folders it had to create, the outermost first, so a caller could remove
    // them in reverse order. Folders already there, such as x and x/y in the second call, are not
    // listed.
    EXPECT_EQ(FileUtility::createFolderOneByOne(dir + "/x/y/z"),
              (QStringList{dir + "/x", dir + "/x/y", dir + "/x/y/z"}));
    EXPECT_TRUE(QFileInfo(dir + "/x/y/z").isDir());
    EXPECT_EQ(FileUtility::createFolderOneByOne(dir + "/x/y/w"), QStringList{dir + "/x/y/w"});

    // The extension is looked up without regard to case, and both spellings of JPEG lead to the
    // same type.
    EXPECT_EQ(FileUtility::getUTI("jpg"), FileUtility::getUTI("JPEG"));
    EXPECT_EQ(FileUtility::getUTI("JPG"), FileUtility::getUTI("jpeg"));
    EXPECT_EQ(FileUtility::getUTI("Pdf"), "application/pdf");
    EXPECT_TRUE(FileUtility::getUserImportInfoPath(true).endsWith("/ImportInfo/ExportInfo.json"));
    // The folder of the returned path exists once the path has been asked for, so the caller can
    // write the file straight away.
    EXPECT_TRUE(QFileInfo(QFileInfo(FileUtility::getUserImportInfoPath(false)).path()).isDir());
    EXPECT_TRUE(FileUtility::getUserExportInfoPath(false).endsWith("/ExportInfo/ExportInfo.json"));
}

// Counts in user-visible texts: an Arabic interface writes them in its own digits, without group
// separators; any other interface in plain digits.
TEST(CountText, ArabicInterfacesWriteCountsInTheirOwnDigits) {
    struct Case {
        QStringList languages;
        bool arabic;
    };
    // Only the first language decides, so "ar" in second place does not count. The code has to be
    // "ar" as a whole, in upper or lower case, with "-" or "_" before a region; "bar" is not
    // Arabic and an empty list is not either.
    const Case cases[] = {{{"ar"}, true},           {{"ar-SA", "en"}, true}, {{"AR_eg"}, true},
                          {{"en-US", "ar"}, false}, {{"bar"}, false},        {{}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(qv::reg::FileUtility::isArabicLanguage(c.languages), c.arabic)
            << c.languages.join(u',').toStdString();
    // Just the digits are replaced, and no group separator appears: 1234 stays four characters in
    // both locales, although English would normally group it as 1,234.
    EXPECT_EQ(qv::reg::FileUtility::arabicToIndia(1234, QLocale("ar_EG")), QString::fromUtf8("١٢٣٤"));
    EXPECT_EQ(qv::reg::FileUtility::arabicToIndia(1234, QLocale("en_US")), "1234");
    EXPECT_EQ(qv::reg::FileUtility::arabicToIndia(-7, QLocale::c()), "-7");
}
