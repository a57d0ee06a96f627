/*
 * Runs the exchange records against real files in temporary folders. The first tests change a file
 * behind a record and look at the error kind the status check reports. The folder tests give a
 * content record a numbered working folder with createDummyFileFor(), then call moveTo() to turn
 * its temporary files into a result folder. Handover builds the starting layout for those moves,
 * so each block gets fresh folders of its own. Errors are read in both forms, as a thrown
 * QVHExchangeDataError and through an error pointer with a null or false result. The last tests
 * cover plain folder creation and the lock behind synchronized().
 */
#include "QVHExchangeData/QVHContentInfo.h"

#include "TestUtil.h"

#include <QThread>

#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

using namespace qvhtest;
using Kind = QVHExchangeDataError::Kind;

namespace {

// Folds the bool and the error argument into one comparable value: nullopt when the check passes,
// otherwise the kind. The error starts as unknown, so a failing check that leaves it unfilled does
// not match any expected kind.
std::optional<Kind> statusKind(const QVHFileInfo& f) {
    QVHExchangeDataError e(Kind::unknown, {}, {}, {}, 0);
    if (f.checkFileStatusAndReturnError(&e)) return std::nullopt;
    return e.kind();
}

// Sets access and modification time alike, in whole seconds. ASSERT_EQ leaves just this helper on
// failure, so the calling test carries on with the failure recorded.
void setMTime(const QString& path, time_t seconds) {
    struct utimbuf times {
        seconds, seconds
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

TEST(QVHFileInfoStatus, RefreshAndCheckNoticeEveryKindOfChange) {
    const QString dir = tempDir();
    const QString path = dir + "/page.jpg";

    // The time is pinned before fileRecord() refreshes the record, so the record holds exactly
    // 1700000000. The cases below rely on that to vary one property at a time.
    auto freshRecord = [&]() {
        writeFile(path, "original bytes");
        setMTime(path, 1700000000);
        return fileRecord(path);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::optional<Kind> expected;
    };
    const Case cases[] = {
        {"untouched", [] {}, std::nullopt},
        {"rewritten, same size, new time",
         [&] {
             // Also 14 bytes, written into the same file, so the time, 100 seconds later, is what
             // gives the change away.
             writeFile(path, "ORIGINAL BYTES");
             setMTime(path, 1700000100);
         },
         Kind::fileContentChanged},
        {"rewritten, other size, same time",
         [&] {
             // Now 21 bytes instead of 14. The time is set back to the recorded one, so the size
             // has to be noticed.
             writeFile(path, "longer original bytes");
             setMTime(path, 1700000000);
         },
         Kind::fileContentChanged},
        {"replaced by a copy (new inode)",
         [&] {
             // Both files exist at once before the rename, so the new one must have another inode.
             // Size and time equal the recorded ones, which leaves the file number as the
             // difference.
             writeFile(path + ".new", "original bytes");
             setMTime(path + ".new", 1700000000);
             ASSERT_EQ(
                 ::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()),
                 0);
         },
         Kind::fileContentChanged},
        {"deleted", [&] { QFile::remove(path); }, Kind::pathNotExists},
        {"replaced by a folder",
         [&] {
             // mkpath() cannot make a folder where a file stands, so the file goes first. A folder
             // under the file's name is reported like a missing file.
             QFile::remove(path);
             QDir().mkpath(path);
         },
         Kind::pathNotExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier round may leave a file, a folder or nothing at this path. remove_all() copes
        // with all three, and writeFile() could not open a folder.
        std::filesystem::remove_all(path.toStdString());
        const QVHFileInfoRef record = freshRecord();
        // fileRecord() starts with size and number 0, so these two values show that the refresh
        // took place before the change.
        EXPECT_GT(record->fileNumber(), 0);
        EXPECT_EQ(record->fileSize(), 14);
        c.change();
        EXPECT_EQ(statusKind(*record), c.expected);
    }

    // Never refreshed: no date, so an existing file counts as changed.
    std::filesystem::remove_all(path.toStdString());
    writeFile(path, "abc");
    // The size 3 matches "abc", so a size difference is not what makes this check fail.
    const auto unrefreshed = QVHFileInfo::make(std::nullopt, 3, 0, QVHFileType::jpeg, QDateTime(),
                                               qvh::fileURLWithPath(path, false), 1);
    EXPECT_EQ(statusKind(*unrefreshed), Kind::fileContentChanged);

    // Without a URL nothing is checked or refreshed.
    const auto noURL = QVHFileInfo::make(std::nullopt, 5, 6, QVHFileType::jpeg, QDateTime(), QUrl(), 1);
    EXPECT_NO_THROW(noURL->refresh());
    EXPECT_EQ(noURL->fileSize(), 5);
    EXPECT_EQ(statusKind(*noURL), std::nullopt);

    // An empty or missing file cannot be refreshed, and the record stays as it was.
    writeFile(path, "");
    const auto empty = QVHFileInfo::make(std::nullopt, 5, 6, QVHFileType::jpeg, QDateTime(),
                                         qvh::fileURLWithPath(path, false), 1);
    try {
        // Without an error argument refresh() reports by throwing. FAIL() catches the case where
        // it returns normally.
        empty->refresh();
        FAIL() << "no error";
    } catch (const QVHExchangeDataError& e) {
        EXPECT_EQ(e.kind(), Kind::getFileAttributes);
        EXPECT_EQ(e.payload().toString(), path);
        EXPECT_EQ(e.function(), QStringLiteral("refresh()"));
    }
    // Still the 5 and 6 given to make(): a failed refresh must not store the new size 0 on its way
    // out.
    EXPECT_EQ(empty->fileSize(), 5);
    EXPECT_EQ(empty->fileNumber(), 6);
}

TEST(QVHFileInfoStatus, ContentCheckLooksAtSubDocumentsOnly) {
    const QString dir = tempDir();
    writeFile(dir + "/1.jpg", "one");
    writeFile(dir + "/2.jpg", "two");
    const QVHContentInfoRef c = content(dir, {fileRecord(dir + "/1.jpg"), fileRecord(dir + "/2.jpg")});
    // gone.pdf is never written, and fileRecord() skips the refresh for a missing file. The check
    // still passes, so the content's own file info plays no part in it.
    c->setFileInfo(fileRecord(dir + "/gone.pdf"));
    QVHExchangeDataError e(Kind::unknown, {}, {}, {}, 0);
    EXPECT_TRUE(c->checkFileStatusAndReturnError(&e));
    // Both files go, so the reported path shows that the sub documents are checked in list order.
    QFile::remove(dir + "/1.jpg");
    QFile::remove(dir + "/2.jpg");
    ASSERT_FALSE(c->checkFileStatusAndReturnError(&e));
    EXPECT_EQ(e.kind(), Kind::pathNotExists);
    EXPECT_EQ(e.payload().toString(), dir + "/1.jpg"); // the first failing one
}

TEST(QVHWorkingFolders, CreateDummyFileNumbersFoldersAndWritesTheRecord) {
    const QString dir = tempDir();
    auto a = content(dir);
    auto b = content(dir);
    // The order matters: a takes Src001 on disk, and b then finds that number used and gets
    // Src002.
    ASSERT_TRUE(QVHContentInfo::createDummyFileFor(*a));
    ASSERT_TRUE(QVHContentInfo::createDummyFileFor(*b));
    EXPECT_EQ(a->uniqueDirName(), QStringLiteral("Src001"));
    EXPECT_EQ(b->uniqueDirName(), QStringLiteral("Src002"));
    // Reading the record back from disk shows that the chosen folder name is in the stored file
    // too, not just in memory.
    const QVHContentInfoRef stored = QVHContentInfo::initWithContentsOf(b->contentFileURL());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uniqueDirName(), QStringLiteral("Src002"));

    const QString other = tempDir();
    // A plain file also uses up a number: Src001 is skipped although it is no folder.
    writeFile(other + "/Src001", "a file in the way");
    auto c = content(other);
    ASSERT_TRUE(QVHContentInfo::createDummyFileFor(*c));
    EXPECT_EQ(c->uniqueDirName(), QStringLiteral("Src002"));

    // An empty path gives the record no save folder. The call then fails and leaves the folder
    // name unset.
    auto none = content(QString());
    EXPECT_FALSE(QVHContentInfo::createDummyFileFor(*none));
    EXPECT_FALSE(none->uniqueDirName());

    // A parent that cannot be a folder: nothing made.
    writeFile(other + "/plain", "x");
    auto blocked = content(other + "/plain");
    EXPECT_FALSE(QVHContentInfo::createDummyFileFor(*blocked));
}

TEST(QVHWorkingFolders, CreateUniqueDirIsSafeAcrossThreads) {
    const QString dir = tempDir();
    const QUrl parent = qvh::fileURLWithPath(dir, true);
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock.
    std::vector<QString> names(16);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < names.size(); ++i)
        threads.emplace_back(
            [&, i] { names[i] = qvh::lastPathComponent(QVHFileManager::createUniqueDir(parent, "Src")); });
    for (auto& t : threads)
        t.join();
    // A set drops duplicates, so 16 entries mean that no two threads were given the same folder.
    // Src001 and Src016 show where the numbering began and how far it got.
    std::set<QString> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    EXPECT_TRUE(unique.count("Src001") && unique.count("Src016"));
}

namespace {

// A handed-out content with a working folder whose editor wrote "Files~"/new.jpg.
struct Handover {
    QString save;
    QVHContentInfoRef source;
    QVHContentInfoRef result;
    QString original;

    // createDummyFileFor() has to come before the tmp URLs are used, since those depend on the
    // working folder's name. EXPECT_TRUE is used because gtest's ASSERT macros return from the
    // function and do not compile in a constructor.
    Handover() {
        save = tempDir("hand");
        original = tempDir("store") + "/page.jpg";
        writeFile(original, "handed out page");
        source = content(save, {fileRecord(original, "p1")});
        EXPECT_TRUE(QVHContentInfo::createDummyFileFor(*source));
        writeFile(qvh::pathOfURL(source->tmpFilesFolderURL()) + "/new.jpg", "edited page");
        writeFile(qvh::pathOfURL(source->tmpContentFileURL()), "leftover");
        // The changes go to a copy, so source keeps its ID and its one sub document. The copy
        // keeps the working folder name. Its first file lies in the working folder and has to
        // move, the second lies in the store and has to stay.
        result = source->copy();
        result->setContentId(QString());
        result->setSubDocuments({fileRecord(qvh::pathOfURL(source->tmpFilesFolderURL()) + "/new.jpg"),
                                 fileRecord(original, "p1")});
    }
    QString resultDir(const QString& name = "Results") const { return save + "/" + name; }
};

} // namespace

TEST(QVHWorkingFolders, MoveGivesTheResultLayout) {
    Handover h;
    const QVHContentInfoRef moved =
        h.result->moveTo(qvh::fileURLWithPath("/somewhere/else/Results", true)); // only the name counts
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->uniqueDirName(), QStringLiteral("Results"));
    EXPECT_EQ(h.result->uniqueDirName(), QStringLiteral("Src001")); // the record called upon is unchanged

    // "Files~" of the working folder has become "Files" under the save folder of the record, not
    // under /somewhere/else.
    EXPECT_EQ(readFile(h.resultDir() + "/Files/new.jpg"), QByteArray("edited page"));
    EXPECT_FALSE(QFileInfo::exists(qvh::pathOfURL(h.source->tmpFilesFolderURL())));
    EXPECT_FALSE(QFileInfo::exists(qvh::pathOfURL(h.source->tmpContentFileURL())));
    EXPECT_TRUE(QFileInfo::exists(qvh::pathOfURL(h.source->contentFileURL())));
    // Hidden entries are listed as well, so a staging folder with a leading dot would show up
    // here.
    EXPECT_EQ(QDir(h.save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Results", "Src001"})); // no staging folder left

    const QVHContentInfoRef stored =
        QVHContentInfo::initWithContentsOf(qvh::fileURLWithPath(h.resultDir() + "/content.plist", false));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->subDocuments().size(), 2u);
    const QVHFileInfoRef page = stored->subDocuments()[0];
    // The stored URL must name the new place. The one set in Handover pointed into "Files~", which
    // is gone after the move.
    EXPECT_EQ(qvh::pathOfURL(page->fileURL()), h.resultDir() + "/Files/new.jpg");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(h.resultDir() + "/Files/new.jpg").constData(), &st), 0);
    // The stored number must be the inode of the moved file, because a later status check compares
    // it. The size is that of "edited page", 11 bytes.
    EXPECT_EQ(page->fileNumber(), qint64(st.st_ino));
    EXPECT_EQ(page->fileSize(), 11);
    EXPECT_EQ(qvh::pathOfURL(stored->subDocuments()[1]->fileURL()), h.original); // elsewhere: kept
}

TEST(QVHWorkingFolders, MoveReplacesAnEarlierResult) {
    Handover h;
    // An earlier result with all three kinds of entry: Files is replaced as a whole and not
    // merged, content.plist is rewritten, and other entries such as notes.txt stay.
    writeFile(h.resultDir() + "/Files/stale.jpg", "old result");
    writeFile(h.resultDir() + "/content.plist", "old");
    writeFile(h.resultDir() + "/notes.txt", "kept");
    ASSERT_TRUE(h.result->moveTo(qvh::fileURLWithPath(h.resultDir(), true)));
    EXPECT_FALSE(QFileInfo::exists(h.resultDir() + "/Files/stale.jpg"));
    EXPECT_TRUE(QFileInfo::exists(h.resultDir() + "/Files/new.jpg"));
    EXPECT_TRUE(QFileInfo::exists(h.resultDir() + "/notes.txt"));
    // The file held just "old" before, so getting a record back shows that it was rewritten.
    EXPECT_TRUE(
        QVHContentInfo::initWithContentsOf(qvh::fileURLWithPath(h.resultDir() + "/content.plist", false)));
}

TEST(QVHWorkingFolders, MoveFailuresLeaveTheSourceAndEarlierResult) {
    {
        SCOPED_TRACE("no Files~");
        Handover h;
        // With its source folder gone the move has nothing to take. It must fail before it touches
        // the earlier content.plist.
        std::filesystem::remove_all(qvh::pathOfURL(h.source->tmpFilesFolderURL()).toStdString());
        writeFile(h.resultDir() + "/content.plist", "earlier");
        try {
            // Called without an error argument, so the failure is thrown. The blocks below pass &e
            // and get a null result instead.
            h.result->moveTo(qvh::fileURLWithPath(h.resultDir(), true));
            FAIL() << "no error";
        } catch (const QVHExchangeDataError& e) {
            EXPECT_EQ(e.kind(), Kind::fileManager);
            EXPECT_EQ(e.function(), QStringLiteral("move(to:)"));
        }
        EXPECT_EQ(readFile(h.resultDir() + "/content.plist"), QByteArray("earlier"));
        EXPECT_FALSE(QFileInfo::exists(h.resultDir() + "/Files"));
    }
    {
        SCOPED_TRACE("a file where Files belongs");
        Handover h;
        // A plain file takes the place of the target folder. The move fails when it gets there, so
        // new.jpg has to return to "Files~" and the file in the way must survive.
        writeFile(h.resultDir() + "/Files", "not a folder");
        QVHExchangeDataError e(Kind::unknown, {}, {}, {}, 0);
        EXPECT_FALSE(h.result->moveTo(qvh::fileURLWithPath(h.resultDir(), true), &e));
        EXPECT_EQ(e.kind(), Kind::fileManager);
        EXPECT_TRUE(
            QFileInfo::exists(qvh::pathOfURL(h.source->tmpFilesFolderURL()) + "/new.jpg")); // put back
        EXPECT_EQ(readFile(h.resultDir() + "/Files"), QByteArray("not a folder"));
    }
    {
        SCOPED_TRACE("no working folder");
        Handover h;
        // Without a folder name the record has no temporary URLs, which is reported as a parameter
        // error before the disk matters.
        h.result->setUniqueDirName(std::nullopt);
        QVHExchangeDataError e(Kind::unknown, {}, {}, {}, 0);
        EXPECT_FALSE(h.result->moveTo(qvh::fileURLWithPath(h.resultDir(), true), &e));
        EXPECT_EQ(e.kind(), Kind::param);
        EXPECT_EQ(e.payload().toString(), QStringLiteral("No tmpContentFileURL!"));
    }
    for (const char* bad : {"..", "."}) {
        SCOPED_TRACE(bad);
        Handover h;
        // Since just the last name of the URL counts, ".." under the save folder would make the
        // target save/../Files. keep.txt sits exactly there and would be lost if that name were
        // accepted.
        writeFile(h.save + "/../Files/keep.txt", "outside");
        QVHExchangeDataError e(Kind::unknown, {}, {}, {}, 0);
        EXPECT_FALSE(h.result->moveTo(QUrl::fromLocalFile(h.save + "/Results/" + bad), &e));
        EXPECT_EQ(e.kind(), Kind::invalidValue);
        EXPECT_TRUE(QFileInfo::exists(h.save + "/../Files/keep.txt"));
        EXPECT_TRUE(QFileInfo::exists(qvh::pathOfURL(h.source->tmpFilesFolderURL()) + "/new.jpg"));
    }
}

TEST(QVHFileManagerTest, EnsureFolderExists) {
    const QString dir = tempDir();
    const QUrl deep = qvh::fileURLWithPath(dir + "/a/b/c", true);
    EXPECT_NO_THROW(QVHFileManager::ensureFolderExists(deep));
    EXPECT_TRUE(QFileInfo(dir + "/a/b/c").isDir());
    writeFile(dir + "/a/b/c/keep", "x");
    // A second call on an existing folder is no error and leaves its contents alone.
    EXPECT_NO_THROW(QVHFileManager::ensureFolderExists(deep)); // untouched
    EXPECT_TRUE(QFileInfo::exists(dir + "/a/b/c/keep"));
    // For a file URL the parent is what gets made: d/e for d/e/f.txt.
    EXPECT_NO_THROW(
        QVHFileManager::ensureFolderExistsOfFileURL(qvh::fileURLWithPath(dir + "/d/e/f.txt", false)));
    EXPECT_TRUE(QFileInfo(dir + "/d/e").isDir());
    writeFile(dir + "/file", "x");
    // A file in the way raises the standard library's exception, not a QVHExchangeDataError, so
    // callers have to expect both types.
    EXPECT_THROW(QVHFileManager::ensureFolderExists(qvh::fileURLWithPath(dir + "/file", true)),
                 std::filesystem::filesystem_error);
}

TEST(QVHSynchronized, IsRecursiveAndExcludesOtherThreads) {
    int lockObject = 0;
    // The inner call asks for the lock this thread already holds. A lock that is not recursive
    // would hang here. The 7 also has to come back through both levels.
    const int inner = synchronized(&lockObject, [&] { return synchronized(&lockObject, [] { return 7; }); });
    EXPECT_EQ(inner, 7);
    // The exception must pass through and release the lock. If this thread kept it, the threads
    // below would wait forever and join() would not return.
    EXPECT_THROW(synchronized(&lockObject, []() -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);

    // A plain long, so the lock alone keeps the increments apart. With 4 threads of 10000 rounds
    // each, a lost update would leave less than 40000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                synchronized(&lockObject, [&] { ++counter; });
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}
