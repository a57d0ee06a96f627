// The whole change against a scripted registration engine and a scripted image-processing server
// that the driver launches itself, on a private bus; once more against the real engine serving a
// library, each change read back from the store and the disk.
#include "ChangePeers.h"
#include "Fixture.h"

#include "../../state/tests/EngineLibrary.h"

#include "QVDBManager/StackSearches.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/typechange/QVHContentTypeChange.h"
#include "dazu/typechange/QVHUtility.h"
#include "qv/launch/Launch.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

#include <condition_variable>
#include <future>
#include <mutex>

namespace qv::dazu {
namespace {

using Peer = qv::testing::BusPeer;
using qv::testing::waitUntil;

// The scripted engine takes this bus name with --name, so the driver's messages to the
// registration engine reach the peer instead.
const QString kEngine = QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE);

// What the blocks of the driver saw, from whichever thread.
struct Seen {
    // Guards the fields below: the blocks write them on the driver's threads while the test thread
    // reads them, so a plain read of progress after the outcome takes the lock as well.
    std::mutex mutex;
    std::condition_variable changed;
    QList<QVariantMap> progress;
    std::optional<QVariantMap> outcome;
    // Tells a single outcome from repeated ones, which outcome alone cannot, as a later call
    // overwrites it. The cancel tests pass blocks of their own that leave this at 0.
    int outcomes = 0;
    bool waitOutcome() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return outcome.has_value(); });
    }
};

// Runs a change end to end with both peers scripted. A test stores contents with suiteContent(),
// hands their records to engine(), registers the image server's answers with imageServer(), builds
// a driver whose blocks write into seen, and calls change(). The peers have to be in place before
// change(), because the driver looks the contents up and launches the image server from inside it.
class DriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::connectForChange(); }
    void SetUp() override {
        // The kind of run and the kind of fixture have to agree: a scripted run skips the
        // real-engine tests and the other way round. GTEST_SKIP returns from this function alone,
        // so an overriding SetUp has to check IsSkipped() itself before it goes on.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
        testing::writeHomeSettings({{"Document", 1}, {"Receipt", 5}, {"Card", 2}});
    }
    // Asked from SetUp() and not from a constructor, where the override of a derived fixture would
    // not be reached yet.
    virtual bool servedByRealEngine() const { return false; }

    // A stored raw content whose result file the suite wrote.
    QVariantMap suiteContent(const QString& id, const QList<QPair<int, int>>& raws) {
        // The stored type is 1, so a change to a receipt has something to do. The next line
        // replaces the bare PDF that StoredContent wrote under the same name.
        testing::StoredContent c(raws, 1, id);
        testing::writeFile(c.folder + "/scan.pdf", testing::kSuitePdf);
        return c.record;
    }
    // The engine answers the lookup with `records` and the finish with a result list.
    std::unique_ptr<Peer> engine(const QVariantList& records, const QStringList& more = {}) {
        // The running number gives each engine its own lookup file, so two engines in one test, as
        // in the end-code loop, do not share one.
        const QString files = QDir::home().filePath(QString("files-%1.plist").arg(++counter));
        qv::plist::writePlist(
            files,
            QVariantList{QVariantMap{{"FetchedResultsKey", qv::db::StackSearches::encodeChunk(records)}}},
            qv::plist::Format::Xml);
        // The content of this file is the same for each engine, so one name is enough. It holds a
        // single result however many contents are changed, which is why a change of two contents
        // still reports one entry in Results.
        const QString results = QDir::home().filePath("results.plist");
        qv::plist::writePlist(results, QVariantList{QVariantMap{{"ContentID", "done"}}},
                              qv::plist::Format::Xml);
        // A setfile rule stands before the reply that has to carry its field. TYPE_CHANGE is
        // answered only with LastContent=1, so page messages pass without an answer and the finish
        // alone brings TYPE_CHANGE_FINISHED.
        QStringList args{
            "--name", kEngine,
            "--on",   "ACTION_FILE_SEARCH setfile FILES " + files,
            "--on",   "ACTION_FILE_SEARCH reply",
            "--on",   "TYPE_CHANGE[LastContent=1] setfile Results " + results,
            "--on",   "TYPE_CHANGE[LastContent=1] sessionreply TYPE_CHANGE_FINISHED",
            "--on",   "TYPE_CHANGE_CANCEL sessionreply TYPE_CHANGE_CANCEL_FINISHED",
            "--on",   "TYPE_CHANGE_REGISTER_ERROR_RE sessionreply TYPE_CHANGE_REGISTER_ERROR_FINISHED"};
        // Extra rules go after the standard ones here, whereas registerImageServer() puts them
        // before its answer.
        for (const QString& r : more)
            args << "--on" << r;
        // The peer has to be on the bus before the driver sends its lookup. Tests keep the
        // returned pointer until the end, because they read the received messages through it.
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The image server the driver launches: answers the finish message with `replies` and leaves.
    QString imageServer(const QVariantList& endInfos, const QStringList& rules = {}) {
        // The same number names the record file and, as the tag, the replies file. engine() draws
        // from the same counter, so a number is not used twice.
        imageRecord = QDir::home().filePath(QString("image-%1.plist").arg(++counter));
        testing::registerImageServer(endInfos, rules, QString::number(counter), imageRecord);
        return imageRecord;
    }
    // Writes the page result to disk and returns the report that points to it. The driver reads
    // the file back: PageKey turns up in the TYPE_CHANGE message for that page.
    static QVariantMap page(const QString& path) {
        qv::plist::writePlist(path, QVariantMap{{"PageKey", "value"}}, qv::plist::Format::Xml);
        return {{"LASTPAGE", false}, {"ENDSTATUS", 0}, {"PAGERESULTPATH", path}};
    }
    // The count tells the driver how many page reports belong to the content, so this report may
    // come before them, and a count of 0 ends the content without a page.
    static QVariantMap lastPage(int count) { return {{"LASTPAGE", true}, {"SENDCONTENTCOUNT", count}}; }

    // Runs a change to a receipt and waits for its one outcome.
    QVariantMap change(QVHContentTypeChange& driver, const QStringList& ids, bool* started = nullptr) {
        // changeContents() runs on a second thread so that this one can watch it and report when
        // it takes longer than 30 seconds.
        auto future =
            std::async(std::launch::async, [&] { return driver.changeContents(ids, DocType::receipt); });
        EXPECT_TRUE(waitUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        const bool ok = future.get();
        if (started) *started = ok;
        // A change that did not start gives no outcome, so waiting for one would only run into the
        // time limit.
        if (!ok) return {};
        // The lock is taken anew for each look and released between them; held throughout, it
        // would keep the outcome block from ever storing its value.
        EXPECT_TRUE(waitUntil(
            [&] {
                std::lock_guard l(seen->mutex);
                return seen->outcome.has_value();
            },
            60000));
        std::lock_guard lock(seen->mutex);
        // After a timeout there is no outcome, and the caller gets an empty map next to the
        // failure already recorded.
        return seen->outcome.value_or(QVariantMap());
    }
    std::unique_ptr<QVHContentTypeChange> driver(std::function<void(bool)> respond = [](bool) {}) {
        // The blocks hold their own reference to this Seen. A late call then writes into a living
        // object, even after the test has put a new one into seen or has ended.
        auto s = seen;
        return std::make_unique<QVHContentTypeChange>(
            [s](const QVariantMap& m) {
                std::lock_guard lock(s->mutex);
                s->outcome = m;
                ++s->outcomes;
                s->changed.notify_all();
            },
            [s](const QVariantMap& m) {
                std::lock_guard lock(s->mutex);
                s->progress << m;
            },
            std::move(respond));
    }
    // Compared before and after a change, this shows whether the driver removed the working
    // folders it made.
    int workingFolders() const {
        return QDir(QVHUtility::workingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }

    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    QString imageRecord;
    // gtest builds a new fixture object for each test, so the number has to be static to keep
    // rising across tests and not reuse file names.
    static inline int counter = 0;
};

TEST_F(DriverTest, TwoContentsAreReprocessedAndRegisteredUnderOneSession) {
    // Sheet 2 is listed before sheet 1, and sheet 1 has both sides, so three raw records make two
    // sheets.
    const QVariantMap a = suiteContent("AA0001", {{2, 1}, {1, 1}, {1, 2}});
    const QVariantMap b = suiteContent("BB0002", {{1, 1}});
    auto peer = engine({a, b});
    // The registered answer serves each launch. Both contents therefore get the same two pages,
    // although the second has just one sheet.
    const QString rec = imageServer(
        {page(QDir::home().filePath("p1.plist")), page(QDir::home().filePath("p2.plist")), lastPage(2)});
    const int before = workingFolders();
    auto d = driver();
    const QVariantMap outcome = change(*d, {"AA0001", "BB0002"});
    EXPECT_EQ(outcome.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(outcome.value("Results").toList().size(), 1);
    {
        std::lock_guard lock(seen->mutex);
        // One report comes before the first content and one after each content: 0, 1 and 2 of 2.
        ASSERT_EQ(seen->progress.size(), 3);
        EXPECT_EQ(seen->progress[0], (QVariantMap{{"TotalCount", 2}, {"CompletedCount", 0}}));
        EXPECT_EQ(seen->progress[2], (QVariantMap{{"TotalCount", 2}, {"CompletedCount", 2}}));
        EXPECT_EQ(seen->outcomes, 1);
    }
    // The server got the start, the two sheets of the first content in order and the finish.
    const QVariantList got = qv::plist::readPlist(rec).toList();
    QStringList events;
    for (const QVariant& m : got)
        events << m.toMap().value("EventID").toString();
    // The last two events belong to BB0002, whose one sheet gives one smap before the finish
    // message.
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({"smap", "smei"}));
    const QList<QVariantMap> pages = peer->records("TYPE_CHANGE");
    ASSERT_EQ(pages.size(), 5); // 2 + 2 pages and the finish
    for (const QVariantMap& p : pages)
        EXPECT_EQ(p.value("SESSIONID"), pages[0].value("SESSIONID"));
    EXPECT_EQ(pages[0].value("ContentID").toString(), "AA0001");
    EXPECT_EQ(pages[0].value("PageKey").toString(), "value");
    // The finish counts the pages of the whole session, 2 + 2 = 4, and not the contents.
    EXPECT_EQ(pages[4].value("ContentCount").toInt(), 4);
    EXPECT_EQ(workingFolders(), before);
}

TEST_F(DriverTest, TheServersEndCodesEndTheStep) {
    struct Row {
        int endStatus;
        int errorCode;
    };
    // Pairs the ENDSTATUS of the image server with the ERROR_CODE the driver reports: 97 gives 6,
    // 149 gives 5 and 5 gives 2. 517 is the exception that does not fail the change: it ends with
    // 0.
    for (const Row& row : {Row{97, 6}, Row{149, 5}, Row{5, 2}, Row{517, 0}}) {
        // change() returns as soon as an outcome is present, so a Seen kept from the row before
        // would hand the old code to this row.
        seen = std::make_shared<Seen>();
        const QVariantMap a = suiteContent("CC0003", {{1, 1}});
        auto peer = engine({a});
        imageServer({QVariantMap{{"LASTPAGE", false}, {"ENDSTATUS", row.endStatus}}});
        auto d = driver();
        EXPECT_EQ(change(*d, {"CC0003"}).value("ERROR_CODE").toInt(), row.errorCode) << row.endStatus;
        if (row.endStatus == 517) {
            // Registered as without raw data.
            const auto pages = peer->records("TYPE_CHANGE");
            ASSERT_FALSE(pages.isEmpty());
            EXPECT_EQ(pages[0].value("HasRawFile").toInt(), 0);
        }
    }
}

TEST_F(DriverTest, TheLastPageMayComeBeforeThePageResults) {
    const QVariantMap a = suiteContent("LP0010", {{1, 1}, {2, 1}});
    auto peer = engine({a});
    // The last-page report promises two pages that have not arrived yet. The driver has to go on
    // collecting, or fewer than two pages and the finish would reach the engine.
    imageServer(
        {lastPage(2), page(QDir::home().filePath("q1.plist")), page(QDir::home().filePath("q2.plist"))});
    auto d = driver();
    EXPECT_EQ(change(*d, {"LP0010"}).value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(peer->records("TYPE_CHANGE").size(), 3);
}

TEST_F(DriverTest, AServerThatSendsNoPageCompletesAtOnce) {
    const QVariantMap a = suiteContent("ZP0011", {{1, 1}});
    auto peer = engine({a});
    imageServer({lastPage(0)});
    auto d = driver();
    EXPECT_EQ(change(*d, {"ZP0011"}).value("ERROR_CODE").toInt(), 0);
    const auto sent = peer->records("TYPE_CHANGE");
    ASSERT_EQ(sent.size(), 1); // the finish alone
    EXPECT_EQ(sent[0].value("ContentCount").toInt(), 0);
}

TEST_F(DriverTest, AServerThatDiesBeforeAnyReplyEndsTheStep) {
    const QVariantMap a = suiteContent("DD0004", {{1, 1}});
    auto peer = engine({a});
    // The extra rule stands before the answer and ends the server at its first sheet, so the
    // finish message is never answered. The driver has to notice that the process is gone, and it
    // looks often because connectForChange() shortened the check interval to 50 ms.
    imageServer({}, {"*[EventID=smap] exit 0"});
    auto d = driver();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(change(*d, {"DD0004"}).value("ERROR_CODE").toInt(), 2);
}

TEST_F(DriverTest, ACancelBeforeTheSecondContentIsConfirmedAndSentToTheEngine) {
    const QVariantMap a = suiteContent("EE0005", {{1, 1}});
    const QVariantMap b = suiteContent("FF0006", {{1, 1}});
    const QVariantMap c = suiteContent("GG0007", {{1, 1}});
    auto peer = engine({a, b, c});
    imageServer({page(QDir::home().filePath("p1.plist")), lastPage(1)});
    // The blocks are needed to construct the driver, before its address is known. They capture
    // this pointer by reference, and it is set below before the change starts. Declared ahead of
    // d, it also outlives the driver.
    QVHContentTypeChange* raw = nullptr;
    auto s = seen;
    auto d = std::make_unique<QVHContentTypeChange>(
        [s](const QVariantMap& m) {
            std::lock_guard lock(s->mutex);
            s->outcome = m;
        },
        [s, &raw](const QVariantMap& m) {
            std::lock_guard lock(s->mutex);
            s->progress << m;
            // Asks for the cancel while the first content is reported as done. The Seen mutex is
            // held here and is not recursive, so the respond block must not lock it, in case it is
            // called from within requestCancel().
            if (m.value("CompletedCount").toInt() == 1) raw->requestCancel();
        },
        [&raw](bool ask) {
            // Plays the user who confirms the question; without this answer the request alone
            // would not be confirmed.
            if (ask) raw->cancelOperation(true);
        });
    raw = d.get();
    const QVariantMap outcome = change(*d, {"EE0005", "FF0006", "GG0007"});
    // The whole map is compared, so a cancelled change must not carry Results or other keys next
    // to code 1.
    EXPECT_EQ(outcome, (QVariantMap{{"ERROR_CODE", 1}}));
    {
        std::lock_guard lock(seen->mutex);
        // The count stays at 1, so neither the second nor the third content was completed after
        // the request.
        EXPECT_EQ(seen->progress.last().value("CompletedCount").toInt(), 1);
    }
    const auto cancels = peer->records("TYPE_CHANGE_CANCEL");
    ASSERT_EQ(cancels.size(), 1);
    // The cancel has to name the session of the pages already sent, or the engine could not tell
    // what to take back. NeedDelete travels as a string.
    EXPECT_EQ(cancels[0].value("SESSIONID"), peer->records("TYPE_CHANGE").value(0).value("SESSIONID"));
    EXPECT_EQ(cancels[0].value("NeedDelete").toString(), "1");
}

TEST_F(DriverTest, TheEnginesFullDiskBroadcastEndsTheChangeWithCode5) {
    const QVariantMap a = suiteContent("HH0008", {{1, 1}});
    // Each TYPE_CHANGE is answered with an error carrying ERROR_CODE 2. The driver translates it:
    // the outcome has 5, the same code as for the image server's end status 149.
    auto peer = engine({a}, {"TYPE_CHANGE set ERROR_CODE 2", "TYPE_CHANGE reply TYPE_CHANGE_REGISTER_ERROR"});
    imageServer({page(QDir::home().filePath("p1.plist")), lastPage(1)});
    auto d = driver();
    EXPECT_EQ(change(*d, {"HH0008"}).value("ERROR_CODE").toInt(), 5);
    // The driver confirms the error to the engine once, and the standard rule in engine() answers
    // that with TYPE_CHANGE_REGISTER_ERROR_FINISHED.
    EXPECT_EQ(peer->records("TYPE_CHANGE_REGISTER_ERROR_RE").size(), 1);
}

TEST_F(DriverTest, NothingToChangeStartsNothing) {
    QVariantMap a = suiteContent("II0009", {{1, 1}});
    a["docType"] = 4; // already a receipt
    auto peer = engine({a});
    auto d = driver();
    // Starts as true, so the false checked below can only come from changeContents().
    bool started = true;
    change(*d, {"II0009"}, &started);
    EXPECT_FALSE(started);
    std::lock_guard lock(seen->mutex);
    EXPECT_TRUE(seen->progress.isEmpty());
    EXPECT_FALSE(seen->outcome);
}

// The driver served by the real engine over the library fixture, whose contents have no raw data:
// the engine finds them, the scripted image server answers each one's recognition with one page.
class DriverRealEngine : public DriverTest {
protected:
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        DriverTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function only. Without
        // this check the real engine would be started for a test that does not run.
        if (IsSkipped() || HasFatalFailure()) return;
        real.recognitionDone = true;
        real.start({});
    }
    // An unknown title fails the test but still has to return a reference, so it falls back to the
    // first content; the library must not be empty.
    const qv::testing::LibraryContent& byTitle(const QString& title) const {
        for (const auto& c : real.library->contents())
            if (c.title == title) return c;
        ADD_FAILURE() << "no fixture content " << title.toStdString();
        return real.library->contents().front();
    }
    // The sqlite3 tool prints one line per row with columns parted by '|'. Empty lines are
    // dropped, so a query that fails or finds no row gives an empty list, and value(0) is then an
    // empty string that matches neither "0" nor "1".
    QStringList sql(const QString& statement) const {
        QProcess p;
        p.start("sqlite3", {real.library->storePath(), statement});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // "Z_ENT|file name" of the rows of a title, oldest first.
    QStringList rowsTitled(const QString& title) const {
        // In SQL, joining text with null gives null, so without ifnull a row lacking a file name
        // would print as an empty line and be dropped by sql(). Rows that belong to a collection
        // are left out.
        return sql("select Z_ENT || '|' || ifnull(fileName, '') from Content where title = '" + title +
                   "' and docCollection is null order by Z_PK;");
    }
    // Every file below the library's folder with a hash of its bytes.
    QStringList libraryFiles() const {
        QStringList out;
        QDirIterator it(real.home, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            out << it.filePath() + " " +
                       QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        }
        // A directory iterator promises no order, so the list is sorted to make two snapshots
        // comparable.
        out.sort();
        return out;
    }
    // The image server's answer for one content: one recognised page, then the last page.
    void serveOnePagePerContent() {
        const QString result = QDir::home().filePath("receipt-page.plist");
        qv::plist::writePlist(result, QVariantMap{{"OcrLanguage", 1}, {"OCRResultType", 0}},
                              qv::plist::Format::Xml);
        // The count of 1 matches the single page, and the answer is the same for each launch, so
        // all contents share one result file.
        imageServer(
            {QVariantMap{{"LASTPAGE", false}, {"ENDSTATUS", 0}, {"PAGERESULTPATH", result}}, lastPage(1)});
    }
    enginetest::EngineLibrary real;
};

TEST_F(DriverRealEngine, TwoDocumentsBecomeReceiptsAndTheOldOnesGo) {
    const auto& lease = byTitle("Lease renewal");
    const auto& minutes = byTitle("Minutes of the spring meeting");
    // Z_ENT tells which entity a row is. The number is read from a content that is already a
    // receipt, so the test does not depend on how the store numbers its entities.
    const QString receiptEnt =
        sql("select Z_ENT from Content where contentId = '" + byTitle("Bakery").contentId + "';").value(0);
    serveOnePagePerContent();
    auto d = driver();
    const QVariantMap outcome = change(*d, {lease.contentId, minutes.contentId});
    EXPECT_EQ(outcome.value("ERROR_CODE").toInt(), 0);
    // The real engine lists one result per content, unlike the scripted one with its fixed single
    // entry.
    EXPECT_EQ(outcome.value("Results").toList().size(), 2);
    for (const auto* old : {&lease, &minutes}) {
        SCOPED_TRACE(old->title.toStdString());
        // The store commits first; the old file goes right after it.
        ASSERT_TRUE(enginetest::until([&] { return !QFileInfo::exists(old->fullPath); }));
        EXPECT_EQ(sql("select count(*) from Content where contentId = '" + old->contentId + "';").value(0),
                  "0");
        // The receipt has a new contentId, so it is looked up by the title it took over. Exactly
        // one row means the new one is there and the old one is gone.
        const QStringList rows = rowsTitled(old->title);
        ASSERT_EQ(rows.size(), 1) << rows.join(' ').toStdString();
        EXPECT_EQ(rows[0].section('|', 0, 0), receiptEnt);
        // The receipt's file lies in the folder of the old one. Its name is the part after the
        // '|', as in "Z_ENT|name.pdf".
        const QString file = QFileInfo(old->fullPath).path() + "/" + rows[0].section('|', 1);
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_EQ(QProcess::execute("qpdf", {"--check", file}), 0);
    }
    EXPECT_EQ(sql("select count(*) from QVH_TYPE_CHANGE_BATCH;").value(0), "0");
}

TEST_F(DriverRealEngine, ACancelAfterTheSecondOfThreeKeepsEveryOldContentAsItWas) {
    const QStringList titles{"Lease renewal", "Minutes of the spring meeting", "Garden in March"};
    QStringList ids;
    for (const QString& t : titles)
        ids << byTitle(t).contentId;
    // Taken before the change, with hashes, so that a file rewritten in place counts as a
    // difference just like one added or removed.
    const QStringList filesBefore = libraryFiles();
    serveOnePagePerContent();
    QVHContentTypeChange* raw = nullptr;
    auto s = seen;
    auto d = std::make_unique<QVHContentTypeChange>(
        [s](const QVariantMap& m) {
            std::lock_guard lock(s->mutex);
            s->outcome = m;
        },
        [s, &raw](const QVariantMap& m) {
            std::lock_guard lock(s->mutex);
            s->progress << m;
            // Two of three contents are registered when the cancel is asked for, so the engine has
            // work to undo and the third is not completed.
            if (m.value("CompletedCount").toInt() == 2) raw->requestCancel();
        },
        [&raw](bool ask) {
            if (ask) raw->cancelOperation(true);
        });
    raw = d.get();
    EXPECT_EQ(change(*d, ids), (QVariantMap{{"ERROR_CODE", 1}}));
    {
        std::lock_guard lock(seen->mutex);
        EXPECT_EQ(seen->progress.last().value("CompletedCount").toInt(), 2);
    }
    // The two new receipts were registered and are taken back; nothing of the old ones changed.
    ASSERT_TRUE(enginetest::until([&] { return libraryFiles() == filesBefore; }))
        << libraryFiles().join('\n').toStdString();
    for (int i = 0; i < titles.size(); ++i) {
        // Together the two counts show which row survived: one row has the title, and the old
        // contentId still exists, so the new receipt's row is gone.
        EXPECT_EQ(rowsTitled(titles[i]).size(), 1) << titles[i].toStdString();
        EXPECT_EQ(sql("select count(*) from Content where contentId = '" + ids[i] + "';").value(0), "1");
    }
    // Both tables have to be empty again, so the cancel leaves neither an open batch nor an
    // unfinished file step behind.
    EXPECT_EQ(sql("select count(*) from QVH_TYPE_CHANGE_BATCH;").value(0), "0");
    EXPECT_EQ(sql("select count(*) from QVH_FILE_JOURNAL;").value(0), "0");
}

} // namespace
} // namespace qv::dazu
