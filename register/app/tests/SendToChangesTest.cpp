// What the folder plug-in and the send-to-home program report back after a scan, applied by the
// engine to a small library in the test's home: new titles, dropped pages, contents moved out of
// the library, files of scans that registered nothing replaced, swapped and put back. Outcomes
// read with sqlite3 and from the disk.
#include "Connection/SendToChanges.h"
#include "DBController.h"
#include "NotificationController.h"
#include "ScanContentOperate.h"
#include "TaskController.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "SendToLibrary.h"
#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <mutex>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// Runs the sqlite3 command line tool on the store in a process of its own, so a test sees what is
// stored and not what the engine holds in memory. Each output line becomes one string, with the
// columns of a row joined by '|', as in "Bill|3". Empty lines are dropped, so a row with a single
// NULL column disappears. A statement that fails prints nothing to standard output and also gives
// an empty list, which is why the tests compare with expected rows such as "0".
QStringList sql(const QString& store, const QString& statement) {
    QProcess p;
    p.start("sqlite3", {store, statement});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Replaces whatever the file held before. The ASSERT needs a function returning void and leaves
// only this helper: the calling test is marked as failed but goes on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// A file that cannot be opened reads as empty, so a comparison with non-empty text also proves
// that the file exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are listed too, so a temporary file left behind by a change makes an exact
// comparison fail. The order is by name with capitals before small letters: "Receipt.pdf" comes
// before "keep.pdf". A folder that does not exist gives an empty list, like an empty one.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QVariantList texts(const QStringList& l) {
    QVariantList out;
    for (const QString& s : l)
        out << s;
    return out;
}

// Wraps the entries the way the programs send them: the list under "ContentsData" inside
// "CONTENTS". The keys of `extra` go beside the list, not beside "CONTENTS", so options such as
// "IsOpenSaveFolder" belong to the whole report and not to one entry.
QVariantMap report(const QVariantList& entries, const QVariantMap& extra = {}) {
    QVariantMap contents{{"ContentsData", entries}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        contents.insert(it.key(), it.value());
    return {{"CONTENTS", contents}};
}

// An entry for a registered content. It carries no content id, so the folder plug-in's entries are
// matched to the scan's records by position. "ModifyPaths" is present although empty, because an
// entry without that key counts as incomplete, as the refused reports below show.
QVariantMap entry(const QString& title, const QString& folder, const QStringList& dropped = {}) {
    return {{"Title", title},
            {"SavePath", folder},
            {"ModifyPaths", QVariantList()},
            {"DelPaths", texts(dropped)}};
}

// The store and the library come from sendToLibrary() and are shared by the tests of a process, so
// rows of earlier tests may still be there. Each test therefore works in a numbered scan folder
// and a numbered outside folder of its own, and its queries select by content id, compare the
// table before and after, or count what must be zero in the whole store.
class SendToChanges : public ::testing::Test {
protected:
    QString store, library, scans, outside;
    QString scansName;

    void SetUp() override {
        // Created once and kept until the process ends. QCoreApplication holds on to argc and argv
        // by reference, so they are static and outlive SetUp.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "sendto";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        static int n = 0;
        ++n;
        const auto& l = qv::reg::testing::sendToLibrary();
        store = l.store;
        library = l.library;
        scansName = QString("Scans%1").arg(n);
        // The folder must be registered in the store and not just exist on disk, since addContent
        // looks up its record by this name.
        scans = qv::reg::testing::newRegisteredFolder(scansName);
        outside = l.base + QString("/Outside%1").arg(n);
        ASSERT_TRUE(QDir().mkpath(outside));
        FileHandler::setAccessCheck({});
    }
    // The hooks are global, and those set by the tests capture the fixture by reference. They must
    // be gone before the fixture is destroyed, also when a test ended early on a failed ASSERT.
    void TearDown() override {
        FileHandler::setAccessCheck({});
        FileHandler::setFreeSpaceReader({});
    }

    // A document of `files` (made in the Scans folder, each holding its own name) titled `title`;
    // its content id.
    QString addContent(const QString& title, const QStringList& files) {
        // The files have to exist before the records are made, because the size and date stored
        // below are read from the disk.
        for (const QString& f : files)
            writeFile(scans + '/' + f, f.toUtf8());
        auto* stack = qv::db::DataStackManager::shared();
        return stack->performAndWait([&](qv::db::TransactionContext& t) {
            // front() relies on the folder record being there, so scansName has to be the name
            // SetUp registered.
            const auto folder =
                t.fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(
                                                       qv::db::Predicate::equal("name", scansName)))
                    .front();
            auto c = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::document);
            c->setValue("title", title);
            c->setValue("ocrLanguage", QStringLiteral("9999")); // no recognition in these tests
            c->setObject("contentFolder", folder);
            // Stores the size and modification time the file has right now, so a fresh content
            // matches its file. The scan edit test depends on this: an untouched content must give
            // no work there.
            const auto setFile = [&](qv::db::QVContentMO& r, const QString& name) {
                const QFileInfo fi(scans + '/' + name);
                r.setValue("fileName", name);
                r.setValue("fileSize", qlonglong(fi.size()));
                r.setValue("fileModifiedDate", fi.lastModified().toUTC());
            };
            // A content with one file holds the file name in its own record. With several files
            // each page is a child record with a name, and the parent has none. The tests use both
            // shapes, since renaming, moving and deleting must handle each of them.
            if (files.size() == 1) {
                setFile(*c, files.front());
            } else {
                std::vector<qv::db::ObjectPtr> pages;
                for (const QString& f : files) {
                    auto p = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::document);
                    setFile(*p, f);
                    pages.push_back(p);
                }
                c->setObjects("documents", pages);
            }
            return c->stringValue("contentId");
        });
    }
    // Records of registered scans carry just the content id, without a list of files, so the
    // engine has to find the files through the store. The order of the ids must match the order of
    // the report's entries.
    std::vector<ActionInfoScanPtr> records(const QStringList& contentIDs) {
        std::vector<ActionInfoScanPtr> out;
        for (const QString& id : contentIDs) {
            auto r = std::make_shared<ActionInfo_SCAN>();
            r->_contentID = id;
            out.push_back(r);
        }
        return out;
    }
    // The file names the store holds for the content, page by page.
    QStringList storedNames(const QString& contentID) {
        // The first condition finds a content with a single file by its own record, the second
        // finds the pages of a content with several by their parent. The LEFT JOIN keeps records
        // without a parent, which the first condition needs. Sorting by Z_PK gives the order in
        // which the records were made.
        return sql(store, "SELECT c.fileName FROM Content c LEFT JOIN Content p ON c.docCollection = p.Z_PK "
                          "WHERE (c.contentId = '" +
                              contentID + "' AND c.fileName IS NOT NULL) OR p.contentId = '" + contentID +
                              "' ORDER BY c.Z_PK");
    }
};

TEST_F(SendToChanges, NewTitlesAndFoldersOfRegisteredContentsAreTakenBackWithoutGapsBetweenContents) {
    const QString three = addContent("Scan", {"s1.pdf", "s2.pdf", "s3.pdf"});
    const QString one = addContent("Other", {"o.pdf"});
    const QString two = addContent("Third", {"t1.pdf", "t2.pdf"});
    // Three contents get the same title, so the names must run on across them. s1 becomes
    // Bill.pdf, s2 would be Bill_001.pdf but is dropped, and s3 becomes Bill_002.pdf. Then o.pdf
    // takes Bill_003.pdf, and t1 and t2 take Bill_004.pdf and Bill_005.pdf.
    const auto out = applySTFContentInfoChange(
        report({entry("Bill", scans, {scans + "/s2.pdf"}), entry("Bill", scans), entry("Bill", scans)},
               {{"IsOpenSaveFolder", 1}}),
        records({three, one, two}));
    ASSERT_EQ(out.code, TskErr_OK);
    // The dropped page keeps its place in the numbering; the next content follows the first's names.
    EXPECT_EQ(namesIn(scans),
              QStringList({"Bill.pdf", "Bill_002.pdf", "Bill_003.pdf", "Bill_004.pdf", "Bill_005.pdf"}));
    EXPECT_EQ(readFile(scans + "/Bill_002.pdf"), "s3.pdf");
    EXPECT_EQ(readFile(scans + "/Bill_003.pdf"), "o.pdf");
    // The store still lists Bill_001.pdf for the dropped page although no such file is on the
    // disk: the page's record is renamed with its siblings, and only the file goes.
    EXPECT_EQ(storedNames(three), QStringList({"Bill.pdf", "Bill_001.pdf", "Bill_002.pdf"}));
    EXPECT_EQ(storedNames(two), QStringList({"Bill_004.pdf", "Bill_005.pdf"}));
    EXPECT_EQ(sql(store, "SELECT title FROM Content WHERE contentId = '" + one + "'"), QStringList{"Bill"});
    // With "IsOpenSaveFolder" set, a folder inside the library is shown in the home application by
    // content ids; a folder outside is shown in the file manager by file paths, as the next test
    // expects.
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::HomeApplication);
    EXPECT_EQ(out.contentIDs, QStringList({three, one, two}));
    // An empty journal means that no file operation is left for the next start to finish or undo.
    EXPECT_EQ(sql(store, "SELECT count(*) FROM QVH_FILE_JOURNAL"), QStringList{"0"});
}

TEST_F(SendToChanges, AContentMovedOutOfTheLibraryLosesItsRecordAndCompanionFolders) {
    const QString id = addContent("Scan", {"s.pdf"});
    const QString raw = FileUtility::getRawManagedFolderPath(id);
    const QString thumbs = FileUtility::getThumbnailManagedFolderPath(id);
    ASSERT_TRUE(QDir().mkpath(raw));
    ASSERT_TRUE(QDir().mkpath(thumbs));
    // Gives one companion folder some content, so the removal is tested on a folder with a file in
    // it as well as on an empty one.
    writeFile(thumbs + "/1.jpg", "t");
    const auto out =
        applySTFContentInfoChange(report({entry("Bill", outside)}, {{"IsOpenSaveFolder", 1}}), records({id}));
    ASSERT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(sql(store, "SELECT count(*) FROM Content WHERE contentId = '" + id + "'"), QStringList{"0"});
    EXPECT_FALSE(QFileInfo::exists(raw));
    EXPECT_FALSE(QFileInfo::exists(thumbs));
    EXPECT_EQ(namesIn(outside), QStringList{"Bill.pdf"});
    EXPECT_FALSE(QFileInfo::exists(scans + "/s.pdf"));
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::FileManager);
    EXPECT_EQ(out.filePaths, QStringList{outside + "/Bill.pdf"});
}

TEST_F(SendToChanges, RefusedReportsOfRegisteredScansChangeNothing) {
    const QString a = addContent("A", {"a.pdf"});
    const QString b = addContent("B", {"b.pdf"});
    writeFile(scans + "/b.pdf", QByteArray(4096, 'b')); // needs room where it goes
    writeFile(outside + "/Taken.pdf", "other");
    // A snapshot of the whole table, because a refused report may not touch any record, including
    // those of other tests.
    const QStringList rows0 = sql(store, "SELECT contentId, title, fileName FROM Content ORDER BY Z_PK");
    // Lacks "ModifyPaths" and is otherwise complete. As the report's sole entry it leaves nothing
    // to work on, which gives TskErr_NoHandleObject and not TskErr_InvalidParam.
    const QVariantMap noModify{{"Title", "X"}, {"SavePath", scans}, {"DelPaths", QVariantList()}};
    struct Case {
        const char* what;
        QVariant userInfo;
        QStringList contents;
        TaskError code;
    } cases[] = {
        {"no user information", QVariant(), {a}, TskErr_InvalidParam},
        {"no CONTENTS", QVariantMap{{"X", 1}}, {a}, TskErr_InvalidParam},
        {"fewer entries than contents", report({entry("X", scans)}), {a, b}, TskErr_InvalidParam},
        {"every entry incomplete", report({noModify}), {a}, TskErr_NoHandleObject},
        // A slash in the title would leave the chosen folder, inside the library or not.
        {"a title with a slash outside", report({entry("../x", outside)}), {a}, TskErr_InvalidFileName},
        {"a title with a slash inside", report({entry("a/b", scans)}), {a}, TskErr_InvalidFileName},
        {"a folder that does not exist", report({entry("X", outside + "/none")}), {a}, TskErr_FolderNotFound},
        // The second content does not fit: the first content's rename is not made either.
        {"no room for the second content",
         report({entry("Renamed", scans), entry("Full", outside)}),
         {a, b},
         TskErr_OutOfDisk},
    };
    // Outside the library no byte is free, elsewhere 2^40 bytes are. In the last case a.pdf would
    // just be renamed within its folder, while the 4096 bytes of b.pdf have to go outside and do
    // not fit. The title "../x" aims at the same full folder but must still be answered with
    // TskErr_InvalidFileName, so the name error takes precedence over the missing room.
    FileHandler::setFreeSpaceReader(
        [&](const QString& folder) -> int64_t { return folder.startsWith(outside) ? 0 : int64_t(1) << 40; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = applySTFContentInfoChange(c.userInfo, records(c.contents));
        // Every case runs on the same two contents, which works because each refusal must leave
        // the records and both folders as they were. A case that changed something would make the
        // following ones fail too.
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(sql(store, "SELECT contentId, title, fileName FROM Content ORDER BY Z_PK"), rows0);
        EXPECT_EQ(namesIn(scans), QStringList({"a.pdf", "b.pdf"}));
        EXPECT_EQ(namesIn(outside), QStringList{"Taken.pdf"});
    }
}

TEST_F(SendToChanges, SavedFilesOfAScanThatRegisteredNothingAreRenamedReplacedSwappedAndPutBack) {
    // A scan that registered nothing has no content ids, so its files are known only from the
    // image paths in _scanData. The list has to be set before anything can be pushed into it.
    const auto scanOf = [](const QStringList& files) {
        auto r = std::make_shared<ActionInfo_SCAN>();
        r->_notRegisterToDazu = 1;
        r->_scanData = ScanDataList{};
        for (const QString& f : files) {
            auto s = std::make_shared<ScanData>();
            s->imgPath = f;
            r->_scanData->push_back(s);
        }
        return std::vector<ActionInfoScanPtr>{r};
    };
    // Here an entry names its one file in "FilePath", in place of the page lists used for
    // registered contents.
    const auto fileEntry = [](const QString& title, const QString& folder, const QString& file) {
        return QVariantMap{{"Title", title}, {"SavePath", folder}, {"FilePath", file}};
    };
    // Outside the library the chosen name is kept: a file already there is replaced.
    writeFile(outside + "/scan.pdf", "scan");
    writeFile(outside + "/Bill.pdf", "old bill");
    auto out = applySTFContentInfoChange(report({fileEntry("Bill", outside, outside + "/scan.pdf")},
                                                {{"isFolderManaged", 1}, {"IsOpenSaveFolder", 1}}),
                                         scanOf({outside + "/scan.pdf"}));
    ASSERT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(namesIn(outside), QStringList{"Bill.pdf"}); // "isFolderManaged" 1 was not believed
    EXPECT_EQ(readFile(outside + "/Bill.pdf"), "scan");
    EXPECT_EQ(out.filePaths, QStringList{outside + "/Bill.pdf"});

    // Two files swap names, and a name changes only in letter case.
    writeFile(outside + "/A.pdf", "a");
    writeFile(outside + "/B.pdf", "b");
    writeFile(outside + "/c.pdf", "c");
    // A.pdf is to become B.pdf and B.pdf is to become A.pdf. Renaming them one after the other
    // would overwrite the second file before it was moved, so the contents are checked and not
    // just the names: A.pdf must end up with "b" and B.pdf with "a".
    out = applySTFContentInfoChange(
        report({fileEntry("B", outside, outside + "/A.pdf"), fileEntry("A", outside, outside + "/B.pdf"),
                fileEntry("C", outside, outside + "/c.pdf")},
               {{"isFolderManaged", 0}}),
        scanOf({outside + "/A.pdf", outside + "/B.pdf", outside + "/c.pdf"}));
    ASSERT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(namesIn(outside), QStringList({"A.pdf", "B.pdf", "Bill.pdf", "C.pdf"}));
    EXPECT_EQ(readFile(outside + "/A.pdf"), "b");
    EXPECT_EQ(readFile(outside + "/B.pdf"), "a");
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::Nothing);

    // The second copy fails: the replaced file is back, both sources stay, no stray file is left.
    writeFile(outside + "/x.pdf", "x");
    writeFile(outside + "/y.pdf", "y");
    // Refuses access to y.pdf alone. The first entry, which replaces Bill.pdf with x.pdf, can go
    // ahead, and the failure of the second must then undo it: Bill.pdf holds "scan" again and not
    // "x".
    FileHandler::setAccessCheck([&](const QString& path, bool) { return path != outside + "/y.pdf"; });
    out = applySTFContentInfoChange(
        report({fileEntry("Bill", outside, outside + "/x.pdf"), fileEntry("Y2", outside, outside + "/y.pdf")},
               {{"isFolderManaged", 0}}),
        scanOf({outside + "/x.pdf", outside + "/y.pdf"}));
    // Taken off before the checks, so the later steps of this test run without the refusal.
    FileHandler::setAccessCheck({});
    EXPECT_EQ(out.code, TskErr_FileAccessError);
    EXPECT_EQ(namesIn(outside), QStringList({"A.pdf", "B.pdf", "Bill.pdf", "C.pdf", "x.pdf", "y.pdf"}));
    EXPECT_EQ(readFile(outside + "/Bill.pdf"), "scan");

    // Inside the library a taken name is numbered; a file that is not the scan's is refused.
    writeFile(scans + "/Bill.pdf", "library bill");
    writeFile(scans + "/new.pdf", "new");
    out = applySTFContentInfoChange(
        report({fileEntry("Bill", scans, scans + "/new.pdf")}, {{"isFolderManaged", 0}}),
        scanOf({scans + "/new.pdf"}));
    ASSERT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(namesIn(scans), QStringList({"Bill.pdf", "Bill_001.pdf"}));
    EXPECT_EQ(readFile(scans + "/Bill_001.pdf"), "new");
    // Bill.pdf lies in the library, but the scan's list holds only Bill_001.pdf. A path in the
    // report is not enough: the file must belong to the scan whose records are passed in.
    out = applySTFContentInfoChange(
        report({fileEntry("Stolen", outside, scans + "/Bill.pdf")}, {{"isFolderManaged", 0}}),
        scanOf({scans + "/Bill_001.pdf"}));
    EXPECT_EQ(out.code, TskErr_InvalidParam);
    EXPECT_TRUE(QFileInfo::exists(scans + "/Bill.pdf"));
}

TEST_F(SendToChanges, TheSendToHomeProgramsTitlesAndStatusesAreStoredForTheScansOwnContentsOnly) {
    const QString id = addContent("Scan", {"s1.pdf", "s2.pdf"});
    const QString other = addContent("Other", {"o.pdf"});
    QVariantMap e = entry("Bill", scans, {scans + "/s2.pdf"});
    // This program names the content in the entry itself. The id must be among those of the scan's
    // records: the same entry works with `id` and is refused further down with `other`, a content
    // that exists but is not in the scan.
    e.insert("ContentID", id);
    e.insert("reserveInteger0", 3);
    auto out = applySTQVDazuContentInfoChange(report({e}, {{"IsOpenQuvindraDazu", 1}}), records({id}));
    ASSERT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(namesIn(scans), QStringList({"Bill.pdf", "o.pdf"}));
    EXPECT_EQ(sql(store, "SELECT title, reserveInteger0 FROM Content WHERE contentId = '" + id + "'"),
              QStringList{"Bill|3"});
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::HomeApplication);
    e.insert("ContentID", other);
    out = applySTQVDazuContentInfoChange(report({e}), records({id}));
    EXPECT_EQ(out.code, TskErr_InvalidParam);
    EXPECT_EQ(sql(store, "SELECT title FROM Content WHERE contentId = '" + other + "'"),
              QStringList{"Other"});
}

TEST_F(SendToChanges, ACancelledSendToProgramRemovesTheScansContentsWithTheirFiles) {
    const QString id = addContent("Scan", {"s1.pdf", "s2.pdf"});
    const QString raw = FileUtility::getRawManagedFolderPath(id);
    ASSERT_TRUE(QDir().mkpath(raw));
    // An id without a record is answered with a database error, and the files of the existing
    // content stay.
    EXPECT_EQ(ContentOperate::cancelScanToXXX({"NO-SUCH-CONTENT"}), TskErr_DBProcess);
    EXPECT_EQ(namesIn(scans), QStringList({"s1.pdf", "s2.pdf"}));
    // One page file is already gone when the cancel comes. That must not stop the removal of the
    // other page, the companion folder and the records.
    QFile::remove(scans + "/s2.pdf");
    EXPECT_EQ(ContentOperate::cancelScanToXXX({id}), TskErr_OK);
    EXPECT_TRUE(namesIn(scans).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(raw));
    EXPECT_EQ(sql(store, "SELECT count(*) FROM Content WHERE contentId = '" + id + "'"), QStringList{"0"});
    // Counts page records whose parent no longer exists, over the whole store. Removing just the
    // parent would leave its two pages behind here.
    EXPECT_EQ(sql(store,
                  "SELECT count(*) FROM Content WHERE docCollection IS NOT NULL AND docCollection NOT IN "
                  "(SELECT Z_PK FROM Content)"),
              QStringList{"0"});
}

} // namespace

// The child of the kill loop: applies one change of the content named in QV_STF_KILL_CHILD
// ("<content id>|<folder>") in the parent's home, under the parent's fault plan.
TEST(SendToChangesKill, Child) {
    // Without the variable the split gives a single empty string, so a normal run of the suite
    // skips this test. The id and the folder are separated by '|', which neither may contain.
    const QStringList args = QString::fromUtf8(qgetenv("QV_STF_KILL_CHILD")).split('|');
    if (args.size() != 2) GTEST_SKIP() << "run by the kill loop only";
    // This test does not use the fixture, so SetUp does not run and the child has to install the
    // lookups itself.
    DBController::installStoreNameLookups();
    auto r = std::make_shared<ActionInfo_SCAN>();
    r->_contentID = args[0];
    const auto out = applySTFContentInfoChange(
        QVariantMap{{"CONTENTS", QVariantMap{{"ContentsData", QVariantList{entry("Bill", args[1])}}}}}, {r});
    // Reached only when the fault plan did not kill the process on the way. Its result reaches the
    // parent as the exit code.
    EXPECT_EQ(out.code, TskErr_OK);
}

TEST_F(SendToChanges, AKillAtAnyStepOfAChangeLeavesItBeforeOrAfterNeverBetween) {
    // The test program starts itself again as the child. /proc/self/exe gives the path of the
    // running program on Linux, whatever the working directory is.
    const QString self = QFileInfo("/proc/self/exe").canonicalFilePath();
    int befores = 0, afters = 0;
    bool completed = false;
    // In round n the child is killed at step n. The loop ends with the first round in which the
    // child gets through, which shows that all steps before were tried; 80 is the upper limit.
    for (int n = 1; n <= 80 && !completed; ++n) {
        SCOPED_TRACE(n);
        // Every round has its own target folder. In a shared one the Bill.pdf of an earlier round
        // would be in the way and the expected names would not hold.
        const QString target = outside + QString("/k%1").arg(n);
        ASSERT_TRUE(QDir().mkpath(target));
        const QString id = addContent("Scan", {QString("k%1a.pdf").arg(n), QString("k%1b.pdf").arg(n)});
        const QString raw = FileUtility::getRawManagedFolderPath(id);
        ASSERT_TRUE(QDir().mkpath(raw));
        writeFile(raw + "/1.plist", "p");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must work on the parent's home, as the content made above exists only there.
        // The fault plan is set in the child's environment alone, so the parent's own file
        // operations are not hit.
        env.insert("QV_TEST_ROOT_AGAIN", QString::fromStdString(qv::testing::testRoot()));
        env.insert("QV_KEEP_TEST_HOME", "1");
        env.insert("QV_STF_KILL_CHILD", id + '|' + target);
        env.insert("QV_FS_FAULT", QString("kill@%1").arg(n));
        child.setProcessEnvironment(env);
        child.start(self, {"--gtest_filter=SendToChangesKill.Child"});
        ASSERT_TRUE(child.waitForFinished(120000));
        // A killed process reports CrashExit. A child that ends by itself with a failed test also
        // counts as completed, so its exit code is checked as well.
        completed = child.exitStatus() == QProcess::NormalExit;
        if (completed) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        }
        // What the next start of the engine does first.
        FileJournal* journal = engineJournal();
        ASSERT_TRUE(journal);
        ASSERT_GE(recoverFileJournal(*journal), 0);
        const QStringList oldFiles = {scans + QString("/k%1a.pdf").arg(n),
                                      scans + QString("/k%1b.pdf").arg(n)};
        // The content's record decides which outcome is expected. A finished move out of the
        // library deletes it, so one row means the change must look as if it had not begun, and
        // none means it must be complete. Files and companion folder are then checked against that
        // side; a mixture fails either way.
        const bool stored =
            sql(store, "SELECT count(*) FROM Content WHERE contentId = '" + id + "'") == QStringList{"1"};
        const QStringList moved = namesIn(target);
        if (stored) {
            ++befores;
            EXPECT_TRUE(QFileInfo::exists(oldFiles[0]) && QFileInfo::exists(oldFiles[1]));
            EXPECT_TRUE(moved.isEmpty()) << moved.join(',').toStdString();
            EXPECT_TRUE(QFileInfo::exists(raw + "/1.plist"));
        } else {
            ++afters;
            EXPECT_EQ(moved, QStringList({"Bill.pdf", "Bill_001.pdf"}));
            EXPECT_FALSE(QFileInfo::exists(oldFiles[0]) || QFileInfo::exists(oldFiles[1]));
            EXPECT_FALSE(QFileInfo::exists(raw));
        }
        EXPECT_EQ(sql(store, "SELECT count(*) FROM QVH_FILE_JOURNAL"), QStringList{"0"});
    }
    EXPECT_TRUE(completed) << "the change ended within the loop";
    // Both outcomes must have been seen, otherwise the kills would not have covered both sides of
    // the point where the change takes hold. The last round, which runs to its end, is checked as
    // an after.
    EXPECT_GT(befores, 0);
    EXPECT_GT(afters, 0);
}

TEST_F(SendToChanges, AScanEditBringsChangedOrMissingContentsUpToDateAndIsSilentWithNothingToDo) {
    const QString edited = addContent("Edited", {"e1.pdf", "e2.pdf"});
    const QString same = addContent("Same", {"same.pdf"});
    const QString gone = addContent("Gone", {"gone.pdf"});
    // The request is keyed by the store's object ids, not by the content ids used elsewhere in
    // these tests.
    const auto objOf = [](const QString& id) {
        return DBController::getObjIDByContentID(id).value_or(QString());
    };
    std::mutex mutex;
    std::vector<QVariantMap> sent;
    // The sender fills `sent` and take() empties it, both under the mutex, so a message delivered
    // from another thread cannot collide with the reading.
    NotificationController::setSender([&](const QString&, const QVariantMap& m) {
        std::lock_guard lock(mutex);
        sent.push_back(m);
    });
    // Returns the messages since the last call and leaves the list empty. The flush has to come
    // before the lock: a message delivered during it needs the same mutex.
    const auto take = [&] {
        NotificationController::flush();
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    };
    TaskController controller;
    // Nothing changed: no task and no message.
    controller.newTaskScanEdit({{"FILEIDS", QVariantMap{{objOf(same), 0}}}});
    EXPECT_TRUE(take().empty());

    // The new text has 31 bytes and the stored size is 6, so the change shows in the size even if
    // the modification time were the same.
    writeFile(scans + "/e2.pdf", "edited page, longer than before");
    QFile::remove(scans + "/gone.pdf");
    controller.newTaskScanEdit(
        {{"FILEIDS", QVariantMap{{objOf(edited), 0}, {objOf(same), 1}, {objOf(gone), 0}}}});
    std::vector<QVariantMap> replies;
    // Handles this thread's events while waiting, so that work queued to it can proceed. Other
    // messages are dropped; the loop ends with the first batch containing a content change sent as
    // an array, or after 120 seconds.
    for (QDeadlineTimer deadline(120000); replies.empty() && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        for (const QVariantMap& m : take())
            if (m.value("ACTION") == "ACTION_CONTENT_INFO_CHANGE" && m.value("ISARRAY").toBool())
                replies.push_back(m);
    }
    // The sender refers to the local mutex and list, so it is removed before they go out of scope,
    // and ahead of the ASSERT that could leave the test early.
    NotificationController::setSender({});
    ASSERT_EQ(replies.size(), 1u);
    // Three contents were sent in but two are reported: the one with the changed page and the one
    // whose file is missing. The untouched one is left out.
    EXPECT_EQ(replies[0].value("INFO").toList().size(), 2);
    EXPECT_EQ(sql(store, "SELECT count(*) FROM Content WHERE contentId = '" + gone + "'"), QStringList{"0"});
    EXPECT_EQ(sql(store, "SELECT c.fileSize FROM Content c JOIN Content p ON c.docCollection = p.Z_PK WHERE "
                         "p.contentId = '" +
                             edited + "' AND c.fileName = 'e2.pdf'"),
              QStringList{QString::number(QFileInfo(scans + "/e2.pdf").size())});
}

TEST_F(SendToChanges, CancelsSaveFolderChecksAndTheCleanUpAfterThePlugInEnded) {
    // Builds a record with both a content id and file paths in the scan folder. An empty id with
    // `notRegistered` set to 1 stands for a scan that saved files without registering them.
    const auto recordOf = [&](const QString& id, const QStringList& files, int64_t notRegistered = 0) {
        auto r = std::make_shared<ActionInfo_SCAN>();
        r->_contentID = id;
        r->_notRegisterToDazu = notRegistered;
        r->_saveFolderPath = scans;
        r->_scanData = ScanDataList{};
        for (const QString& f : files) {
            auto s = std::make_shared<ScanData>();
            s->imgPath = scans + '/' + f;
            r->_scanData->push_back(s);
        }
        return r;
    };
    // A cancel with deletion removes the registered contents; without deletion nothing is answered.
    const QString cancelled = addContent("Cancelled", {"c1.pdf"});
    SendToState state;
    auto out =
        applyCancelClose(QVariantMap{{"DELETEDFILE", 1}}, {recordOf(cancelled, {"c1.pdf"})}, state, true);
    EXPECT_TRUE(out.hasReply);
    EXPECT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(state.isCancelDel, 1);
    EXPECT_TRUE(state.deleteContentScanEdit && state.isNotShowFinishedMsg);
    EXPECT_FALSE(QFileInfo::exists(scans + "/c1.pdf"));
    // The calls write their result into the state, so it is cleared between cases; otherwise a
    // value of 1 from the deletion could pass for the result of the next call.
    state = {};
    // Deletion is asked for, but the record has neither a content id nor files, so there is
    // nothing to delete and the answer is an error.
    out = applyCancelClose(QVariantMap{{"DELETEDFILE", 1}}, {recordOf(QString(), {})}, state, false);
    EXPECT_EQ(out.code, TskErr_NoHandleObject);
    state = {};
    // Without user information the cancel is taken as one without deletion: isCancelDel becomes 2,
    // nothing is answered and nothing is shown.
    out = applyCancelClose(QVariant(), {recordOf(QString(), {})}, state, true);
    EXPECT_FALSE(out.hasReply);
    EXPECT_EQ(state.isCancelDel, 2);
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::Nothing);
    writeFile(scans + "/u.pdf", "u");
    out = applyCancelClose(QVariantMap{{"DELETEDFILE", 0}, {"IsOpenSaveFolder", 1}},
                           {recordOf({}, {"u.pdf"}, 1)}, state, true);
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::FileManager);
    EXPECT_EQ(out.filePaths, QStringList{scans + "/u.pdf"});

    EXPECT_EQ(saveFolderTypeCheck(QVariantMap{{"SaveFolderPath", scans}}), 1);
    EXPECT_EQ(saveFolderTypeCheck(QVariantMap{{"SaveFolderPath", outside}}), 0);
    // Without a folder in the request the answer is the same as for a folder inside the library.
    EXPECT_EQ(saveFolderTypeCheck(QVariantMap()), 1);

    // The mail launcher deleted every file of the first document and one of the second's two.
    const QString first = addContent("First", {"f1.pdf"});
    const QString second = addContent("Second", {"g1.pdf", "g2.pdf"});
    const std::vector<ActionInfoScanPtr> scan{recordOf(first, {"f1.pdf"}),
                                              recordOf(second, {"g1.pdf", "g2.pdf"})};
    QFile::remove(scans + "/f1.pdf");
    QFile::remove(scans + "/g2.pdf");
    state = {};
    // The third path belongs to neither record of the scan, so it is not taken into the state.
    takeDeletedFiles(
        QVariantMap{{"DeletedFiles", QVariantList{scans + "/f1.pdf", scans + "/g2.pdf", outside + "/u.pdf"}}},
        scan, state);
    EXPECT_EQ(state.delFilePathsBySTMF, QStringList({scans + "/f1.pdf", scans + "/g2.pdf"}));
    // The first document has lost its only file, so its record is removed at once and it does not
    // appear in the request. The second still has g1.pdf and is the one content left to edit.
    const auto request = scanEditAfterSendTo(scan, state);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value("FILEIDS").toMap().keys(),
              QStringList{DBController::getObjIDByContentID(second).value_or("none")});
    EXPECT_EQ(sql(store, "SELECT count(*) FROM Content WHERE contentId = '" + first + "'"), QStringList{"0"});
    // Once a cancel removed the contents there is nothing to edit from.
    state.deleteContentScanEdit = true;
    EXPECT_FALSE(scanEditAfterSendTo(scan, state));
}

TEST_F(SendToChanges, TheAccountingServiceProgramsNewNamesApplyToTheScansFilesAllOrNone) {
    // Unlike the helper of the same name above, this one also creates the files, each holding its
    // own name, and puts them outside the library.
    const auto scanOf = [&](const QStringList& names) {
        auto r = std::make_shared<ActionInfo_SCAN>();
        r->_notRegisterToDazu = 1;
        r->_scanData = ScanDataList{};
        for (const QString& n : names) {
            writeFile(outside + '/' + n, n.toUtf8());
            auto s = std::make_shared<ScanData>();
            s->imgPath = outside + '/' + n;
            r->_scanData->push_back(s);
        }
        return std::vector<ActionInfoScanPtr>{r};
    };
    // One entry may cover several files that share a title. The flag decides whether the title is
    // applied: r1.pdf and r2.pdf become Receipt.pdf and Receipt_001.pdf, while keep.pdf with flag
    // 0 keeps its name although the entry says "K".
    const auto qbo = [](const QStringList& files, const QString& title, int changed) {
        return QVariantMap{{"FilePath", texts(files)}, {"Title", title}, {"IsTitleChanged", changed}};
    };
    const auto scan = scanOf({"r1.pdf", "r2.pdf", "keep.pdf"});
    auto out =
        applySTQBOContentInfoChange(report({qbo({outside + "/r1.pdf", outside + "/r2.pdf"}, "Receipt", 1),
                                            qbo({outside + "/keep.pdf"}, "K", 0)},
                                           {{"IsOpenInFinder", 1}}),
                                    scan);
    ASSERT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(namesIn(outside), QStringList({"Receipt.pdf", "Receipt_001.pdf", "keep.pdf"}));
    EXPECT_EQ(out.filePaths,
              QStringList({outside + "/Receipt.pdf", outside + "/Receipt_001.pdf", outside + "/keep.pdf"}));
    EXPECT_EQ(out.show, SendToChangeOutcome::Show::FileManager);
    // A file of another scan, or an entry without its title flag: nothing is renamed.
    writeFile(outside + "/foreign.pdf", "f");
    // The first entry is valid by itself. It must still not be carried out, because the second
    // names a file that is not in the scan, so the entries have to be checked before the first
    // rename.
    out = applySTQBOContentInfoChange(
        report({qbo({outside + "/keep.pdf"}, "Moved", 1), qbo({outside + "/foreign.pdf"}, "Stolen", 1)}),
        scan);
    EXPECT_EQ(out.code, TskErr_InvalidParam);
    out = applySTQBOContentInfoChange(
        report({qbo({outside + "/keep.pdf"}, "Moved", 1), QVariantMap{{"Title", "x"}}}), scan);
    EXPECT_EQ(out.code, TskErr_InvalidParam);
    EXPECT_EQ(namesIn(outside), QStringList({"Receipt.pdf", "Receipt_001.pdf", "foreign.pdf", "keep.pdf"}));
    // The cancel deletes only the scan's own files.
    SendToState state;
    // A foreign path is passed over here and the call succeeds, whereas a rename report with such
    // a path is refused as a whole. keep.pdf goes and foreign.pdf stays.
    out = applySTQBOCancelClose(
        QVariantMap{{"DeleteFilePaths", texts({outside + "/keep.pdf", outside + "/foreign.pdf"})}}, scan,
        state);
    EXPECT_EQ(out.code, TskErr_OK);
    EXPECT_EQ(state.isCancelDel, 1);
    EXPECT_EQ(namesIn(outside), QStringList({"Receipt.pdf", "Receipt_001.pdf", "foreign.pdf"}));
}
