// The save actions of editor results against a scripted registration engine on a private bus, and
// once more against the real engine serving a library, each save read back from the store and the disk.
#include "../../state/tests/EngineLibrary.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/editors/QVHExternalAppsActionCreator.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <mutex>

using namespace qvh;

namespace qv::dazu {
namespace {

using Peer = qv::testing::BusPeer;
using qv::testing::waitUntil;
using Kind = QVHExchangeDataError::Kind;
using Creator = QVHExternalAppsActionCreator;

// Fixture for the scripted engine and base of the real-engine fixture below. A test builds a
// send-info with edited(), starts a peer with engine(), runs the action without a store and waits
// for the outcome in a Saved object.
class ActionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The value -1 stays if the callback is not called before connectXPC returns, so the
        // assertion also catches a connection that never answered.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    void SetUp() override {
        // A run has either the scripted or the real engine, and each fixture skips itself in the
        // other kind of run. GTEST_SKIP leaves only this function, so a derived SetUp has to ask
        // IsSkipped() before it goes on.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
    }
    virtual bool servedByRealEngine() const { return false; }
    // A send-info of one content whose editor saved two JPEG pages as its result.
    QVHSendInfoRef edited() {
        // The path is the same for each call; opening with WriteOnly truncates the file, so a test
        // can build the send-info again without clearing up first.
        const QString page = QDir::home().filePath("act/1.jpg");
        QDir().mkpath(QFileInfo(page).path());
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write("j");
        f.close();
        const QVariantMap content{{"contentId", "A1"},
                                  {"docType", 1},
                                  {"title", "T"},
                                  {"createDate", QDateTime::currentDateTimeUtc()},
                                  {"modifiedDate", QDateTime::currentDateTimeUtc()},
                                  {"fileType", 2},
                                  {"fullPath", page}};
        auto s = QVHSendInfoEditing::makeSendInfo(
            {content},
            std::make_shared<QVHAppInfo>(QString("e"), fileURLWithPath(QV_FAKE_EDITOR_PATH, false)));
        const QString pageCopy = pathOfURL(s->tempResultsFolder()) + "/p1.jpg";
        // QFile::copy creates no folders, so the results folder has to exist before the page is
        // copied into it.
        QDir().mkpath(pathOfURL(s->tempResultsFolder()));
        QFile::copy(page, pageCopy);
        auto file = [&](const QString& p) {
            return QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                     fileURLWithPath(p, false), 0);
        };
        // The same p1.jpg is given both as the content's file and as the only entry of the page
        // list. It keeps the contentId "A1" of the source, which the tests look for in the
        // messages sent.
        auto result = QVHContentInfo::make("A1", QVHContentType::document, "Merged", QDateTime(), QDateTime(),
                                           s->tempResultsFolder(), file(pageCopy), {file(pageCopy)},
                                           QVHSaveType::replace, QUrl(), std::nullopt);
        // saveMergedResults and saveJpegCollectionEditResults read the result back from this file,
        // so without it both would throw loadContent.
        EXPECT_TRUE(result->writeTo(s->tempResultContentURL()));
        return s;
    }
    // Starts a peer under the bus name of the registration process, so the client's messages reach
    // it. Each rule becomes its own --on argument, for example "A3_MERGE set ERROR_CODE 0" to put
    // that value into the reply to A3_MERGE. The caller has to hold the returned peer for as long
    // as replies are expected.
    std::unique_ptr<Peer> engine(const QStringList& rules) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r : rules)
            args << "--on" << r;
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // Calls the async function directly, with a dispatch that hands its action back and a state
    // that is empty. That is enough because the actions of the creator use neither argument.
    static void run(const redux::ActionPtr& action) {
        auto async = std::dynamic_pointer_cast<const redux::AsyncAction>(action);
        ASSERT_TRUE(async);
        async->asyncFunction()([](const redux::ActionPtr& a) { return a; }, [] { return QVariant(); });
    }
    // Held by shared_ptr in the callbacks, since a late reply may still arrive after a test has
    // given up waiting. The mutex is there because the callback may run on another thread than the
    // polling test.
    struct Saved {
        std::mutex mutex;
        std::vector<std::pair<bool, int>> calls;
    };
};

TEST_F(ActionsTest, ASavedMergeIsRegisteredAndItsFolderRemoved) {
    const QString newContent = QDir::home().filePath("new.plist");
    // This has the shape mergeA3Results() reads: the id sits under Content, inserted, objectId. A
    // plist without it would post no notification.
    qv::plist::writePlist(
        newContent,
        QVariantMap{{"Content", QVariantMap{{"inserted", QVariantList{QVariantMap{{"objectId", "o9"}}}}}}},
        qv::plist::Format::Xml);
    const QString old = QDir::home().filePath("old.plist");
    qv::plist::writePlist(old, QVariantList{QVariantMap{{"objectId", "o1"}}}, qv::plist::Format::Xml);
    // Together the rules make a reply of code 0 with both contents read from the files;
    // "sessionreply" stands last, after the values it is to carry.
    auto peer = engine({"A3_MERGE set ERROR_CODE 0", "A3_MERGE setfile OldContents " + old,
                        "A3_MERGE setfile NewContent " + newContent, "A3_MERGE sessionreply"});
    // Atomic because the observer may be called from the thread that handles the reply.
    std::atomic<int> posted{0};
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "scanfilesSetToSave", nullptr, [&](const Notification&) { ++posted; });
    auto s = edited();
    auto saved = std::make_shared<Saved>();
    bool started = false;
    auto action = Creator::saveMergedResults(
        s, [&] { started = true; },
        [saved](bool ok, int code) {
            std::lock_guard lock(saved->mutex);
            saved->calls.emplace_back(ok, code);
        });
    // Already true before the action is run, as willStart is called while the action is being
    // made.
    EXPECT_TRUE(started);
    EXPECT_EQ(action->type(), "##ActionType-A3Merge-Save##");
    run(action);
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard l(saved->mutex);
            return !saved->calls.empty();
        },
        20000));
    EXPECT_EQ(saved->calls[0], std::make_pair(true, 0));
    // Needs no waiting of its own: makeAction posts the notification before it calls didSave. It
    // does rely on post() reaching the observers before it returns.
    EXPECT_EQ(posted.load(), 1);
    // The folder goes right after the caller has been told.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(pathOfURL(s->tempSaveFolder())); }, 20000));
    const auto sent = peer->records("A3_MERGE");
    ASSERT_EQ(sent.size(), 1);
    // "A1" comes from the send-info's own content, which shows that the sources and not only the
    // merged result are named in the message.
    EXPECT_EQ(sent[0]["SrcContents"].toList().value(0).toMap()["ContentID"].toString(), "A1");
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ActionsTest, TheEnginesErrorReachesTheCaller) {
    // Any code but 0 will do here; 7 also differs from the values the creator sets itself, so the
    // check below proves that the engine's code was passed through.
    auto peer = engine({"ACTION_BOOK_HOSEI set ERROR_CODE 7", "ACTION_BOOK_HOSEI sessionreply"});
    auto s = edited();
    auto saved = std::make_shared<Saved>();
    run(Creator::saveRemoveNewsBackgroundResults(s, {}, [saved](bool ok, int code) {
        std::lock_guard lock(saved->mutex);
        saved->calls.emplace_back(ok, code);
    }));
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard l(saved->mutex);
            return !saved->calls.empty();
        },
        20000));
    EXPECT_EQ(saved->calls[0], std::make_pair(false, 7));
    // After an error the editor's results must still be there, so the test removes the folder
    // itself at the end.
    EXPECT_TRUE(QFileInfo::exists(pathOfURL(s->tempSaveFolder())));
    EXPECT_EQ(peer->records("ACTION_BOOK_HOSEI").value(0)["ContentID"].toString(), "A1");
    QVHSendInfoEditing::cleanTmpSaveFolder(*s);
}

TEST_F(ActionsTest, UnusableResultsAreRefusedBeforeAnyAction) {
    auto s = edited();
    QFile bad(pathOfURL(s->tempResultContentURL()));
    bad.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A plist cut off after its opening tags. It replaces the valid result written by edited(), so
    // reading the result fails although the file exists.
    bad.write("<plist><dict>");
    bad.close();
    int started = 0;
    // Returns the kind of the exchange error that was thrown. A call that throws nothing gives
    // Kind::unknown, which none of the checks expects, so a missing error fails the test too.
    const auto kindOf = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const QVHExchangeDataError& e) {
            return e.kind();
        }
        return Kind::unknown;
    };
    EXPECT_EQ(kindOf([&] { Creator::saveMergedResults(s, [&] { ++started; }, {}); }), Kind::loadContent);
    EXPECT_EQ(kindOf([&] { Creator::saveJpegCollectionEditResults(s, [&] { ++started; }, {}); }),
              Kind::loadContent);
    // The background save doesn't read the broken result file; it is refused for its empty content
    // list instead.
    s->setContents({});
    EXPECT_EQ(kindOf([&] { Creator::saveRemoveNewsBackgroundResults(s, [&] { ++started; }, {}); }),
              Kind::notSupportContents);
    // One for each refused call: willStart runs before the checks, so it is counted although no
    // action was made.
    EXPECT_EQ(started, 3);
    QVHSendInfoEditing::cleanTmpSaveFolder(*s);
}

// The save actions served by the real engine over the library fixture.
class ActionsRealEngine : public ActionsTest {
protected:
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        ActionsTest::SetUp();
        // In a run with the scripted engine the base has already skipped the test, and the real
        // engine must not be started.
        if (IsSkipped()) return;
        real.recognitionDone = true;
        real.start({});
    }
    const qv::testing::LibraryContent& byTitle(const QString& title) const {
        for (const auto& c : real.library->contents())
            if (c.title == title) return c;
        // A wrong title is recorded as a failure, and the first content is returned only so that
        // the reference stays valid. The library must therefore hold at least one content.
        ADD_FAILURE() << "no fixture content " << title.toStdString();
        return real.library->contents().front();
    }
    // Hides ActionsTest::run, so the action runner has to be called by its full name in this
    // class. Gives standard output only; a program that can't be started or prints nothing there
    // gives an empty string, which fails the checks that look for text.
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // One list entry per row, without empty lines. The statement is passed as a single argument,
    // so no shell quoting is needed, but values put between its single quotes must not contain
    // one.
    QStringList sql(const QString& statement) const {
        return run("sqlite3", {real.library->storePath(), statement}).split('\n', Qt::SkipEmptyParts);
    }
    // A send-info of the two contents whose page editor saved one A3 PDF page (842 x 1191 points)
    // as their merge, titled `title`, to be saved as `saveType`.
    QVHSendInfoRef merged(const qv::testing::LibraryContent& a, const qv::testing::LibraryContent& b,
                          const QString& title, QVHSaveType saveType) {
        QVariantList contents;
        for (const auto* c : {&a, &b})
            contents << QVariantMap{
                {"contentId", c->contentId},   {"docType", c->docType},         {"title", c->title},
                {"createDate", c->createDate}, {"modifiedDate", c->createDate}, {"fileType", c->fileType},
                {"fullPath", c->fullPath}};
        auto s = QVHSendInfoEditing::makeSendInfo(
            contents,
            std::make_shared<QVHAppInfo>(QString("e"), fileURLWithPath(QV_FAKE_EDITOR_PATH, false)));
        const QString results = pathOfURL(s->tempResultsFolder());
        QDir().mkpath(results);
        const QString page = results + "/merged.pdf";
        QFile f(page);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a4PairAsA3());
        f.close();
        auto file = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::pdf, QDateTime(),
                                      fileURLWithPath(page, false), 1);
        // The page image the editor made beside its PDF.
        const QString image = results + "/merged.jpg";
        // A real picture from the library is used, since the engine may open the page image,
        // unlike the scripted peer, which takes a one-byte file.
        EXPECT_TRUE(QFile::copy(byTitle("Garden in March").fullPath, image));
        auto pageImage = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                           fileURLWithPath(image, false), 1);
        // The result carries the id of the first source only; the second is known to the engine
        // through the send-info's contents. saveType decides whether the sources stay or go.
        auto result =
            QVHContentInfo::make(a.contentId, QVHContentType::receipt, title, QDateTime(), QDateTime(),
                                 s->tempResultsFolder(), file, {pageImage}, saveType, QUrl(), std::nullopt);
        EXPECT_TRUE(result->writeTo(s->tempResultContentURL()));
        return s;
    }
    // A one-page PDF of the A3 size, with its cross-reference table.
    static QByteArray a4PairAsA3() {
        QByteArray out = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 1191] /Resources << >> >>"};
        for (qsizetype i = 0; i < objects.size(); ++i) {
            // The offset is taken before the object is appended, so it points at the object's
            // number. The header has 9 bytes, so object 1 starts at 9; it takes 49 bytes, so
            // object 2 starts at 58.
            offsets << out.size();
            // Objects are numbered from 1 in list order, which has to match the references "2 0 R"
            // and "3 0 R" inside them.
            out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        // Four entries: the free entry 0 and the three objects. Size in the trailer has to say the
        // same, so a further object changes both numbers.
        out += "xref\n0 4\n0000000000 65535 f \n";
        for (qsizetype o : offsets)
            out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }
    // Saves and waits for the caller to be told.
    std::pair<bool, int> save(const QVHSendInfoRef& s) {
        auto saved = std::make_shared<Saved>();
        // The base class's runner, named in full because run() of this class starts a program.
        ActionsTest::run(Creator::saveMergedResults(s, {}, [saved](bool ok, int code) {
            std::lock_guard lock(saved->mutex);
            saved->calls.emplace_back(ok, code);
        }));
        EXPECT_TRUE(waitUntil(
            [&] {
                std::lock_guard l(saved->mutex);
                return !saved->calls.empty();
            },
            60000));
        std::lock_guard l(saved->mutex);
        // If no call came in time, the pair {false, -1} stands for it, which can't be mistaken for
        // the success {true, 0}.
        return saved->calls.empty() ? std::pair{false, -1} : saved->calls.front();
    }
    enginetest::EngineLibrary real;
};

TEST_F(ActionsRealEngine, AMergeOfTwoReceiptsIsOneA3ReceiptBesideOrInPlaceOfThem) {
    // The titles, ids and paths come from the fixture and not from the store, so they can still be
    // used after the second save has removed the records.
    const auto& shop = byTitle("Stationery shop");
    const auto& bakery = byTitle("Bakery");
    // Read while the source still exists; the merge of two receipts must be stored as the same
    // entity.
    const QString receiptEnt =
        sql("select Z_ENT from Content where contentId = '" + shop.contentId + "';").value(0);
    // "Z_ENT|fileName" of the merge's record.
    const auto mergedRows = [&](const QString& title) {
        // Only records outside a collection count. With an entity number of 5, the first save
        // would give the single row "5|Joined receipt.pdf".
        return sql("select Z_ENT || '|' || fileName from Content where title = '" + title +
                   "' and docCollection is null order by Z_PK;");
    };
    // The merged file is expected in the folder of the first source, under its title.
    const QString folder = QFileInfo(shop.fullPath).path();

    // Beside the sources: both stay, the merge is one A3 page.
    auto beside = merged(shop, bakery, "Joined receipt", QVHSaveType::saveAs);
    EXPECT_EQ(save(beside), std::make_pair(true, 0));
    ASSERT_EQ(mergedRows("Joined receipt"), QStringList{receiptEnt + "|Joined receipt.pdf"});
    const QString file = folder + "/Joined receipt.pdf";
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(run("pdfinfo", {file}).contains(QRegularExpression("Page size:\\s+842 x 1191 pts")))
        << run("pdfinfo", {file}).toStdString();
    // With saveAs both sources keep their file and exactly one record. The second save depends on
    // this, as it merges the same two again.
    for (const auto* c : {&shop, &bakery}) {
        EXPECT_TRUE(QFileInfo::exists(c->fullPath));
        EXPECT_EQ(sql("select count(*) from Content where contentId = '" + c->contentId + "';").value(0),
                  "1");
    }
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(pathOfURL(beside->tempSaveFolder())); }, 20000));

    // In place of them: they go with their files.
    auto inPlace = merged(shop, bakery, "Joined in place", QVHSaveType::replace);
    // The caller is told before the old files are gone, so their removal is awaited below and not
    // checked at once.
    EXPECT_EQ(save(inPlace), std::make_pair(true, 0));
    // The store commits first; the old files go right after it.
    ASSERT_TRUE(waitUntil(
        [&] { return !QFileInfo::exists(shop.fullPath) && !QFileInfo::exists(bakery.fullPath); }, 30000));
    EXPECT_EQ(mergedRows("Joined in place"), QStringList{receiptEnt + "|Joined in place.pdf"});
    EXPECT_EQ(run("qpdf", {"--check", folder + "/Joined in place.pdf"}).contains("No syntax or stream"),
              true);
    for (const auto* c : {&shop, &bakery})
        EXPECT_EQ(sql("select count(*) from Content where contentId = '" + c->contentId + "';").value(0),
                  "0");
    // After both saves no row may be left in the journal table, which would point to a file step
    // not brought to its end.
    EXPECT_EQ(sql("select count(*) from QVH_FILE_JOURNAL;").value(0), "0");
}

} // namespace
} // namespace qv::dazu
