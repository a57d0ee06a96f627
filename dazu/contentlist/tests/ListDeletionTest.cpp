// List-view deletion against a scripted engine: what the answer cleans (clipboard, open-file history,
// remembered selection), the wait's end on every answer, the card-export sheet and the open-with
// click while a scan-to application holds a content.
#include "OpenSupport.h"

#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/contentlist/QVHContentOpener.h"
#include "dazu/contentlist/QVHListViewDeletion.h"

#include <QAction>
#include <QDialog>
#include <QThread>

using namespace opensupport;
using contentarea::defaults;
using contentarea::settle;
using contentarea::waitUntil;

namespace {

// Built during static initialization, so the application object exists before any fixture or
// widget here is constructed.
QApplication* const kApp = contentarea::app();

// The content id is the object id with a "c" in front: "A" gives "cA", the form the open-with test
// lists as held.
QVariantMap historyRecord(const QString& id) {
    return {{"objectId", id}, {"contentId", "c" + id}, {"openFileDate", QDateTime::currentDateTime()}};
}

// The engine's FILES: the first entry's change set lists the removed objects.
QVariantList filesRemoving(const QStringList& ids) {
    QVariantList deleted;
    for (const QString& id : ids)
        deleted << QVariantMap{{"objectId", id}};
    return {QVariantMap{{"Content", QVariantMap{{"deleted", deleted}}}}};
}

// Each test starts with A, B and C in both the open-file history and the remembered selection, so
// whatever is missing afterwards was taken out by the deletion.
class ListDeletion : public ::testing::Test {
protected:
    void SetUp() override {
        if (qv::testing::realEngineRun()) GTEST_SKIP() << "with the scripted engine only";
        context.install();
        installReducers();
        // Records the ids instead of touching the real clipboard. The lambda captures this
        // fixture, so it must not stay installed once the fixture is destroyed.
        listDeletionPasteboardCleaner() = [this](const QStringList& ids) { cleaned << ids; };
        defaults()->setValue("openFileHistorys",
                             QVariantList{historyRecord("A"), historyRecord("B"), historyRecord("C")});
        defaults()->setValue("SelectedContens", QStringList{"A", "B", "C"});
    }
    void TearDown() override {
        engine.reset();
        // Puts a cleaner without captures in place of the recording one, which would otherwise
        // point into a destroyed fixture.
        listDeletionPasteboardCleaner() = [](const QStringList& ids) {
            QVHFileListCommonCtl::deleteFilesFromPasteBoard(ids);
        };
        defaults()->remove("openFileHistorys");
        defaults()->remove("SelectedContens");
    }
    QStringList historyIds() {
        QStringList ids;
        for (const QVariant& r : defaults()->value("openFileHistorys").toList())
            ids << r.toMap().value("objectId").toString();
        return ids;
    }

    Context context;
    QVHContentOpener opener; // keeps the history in step with deletions
    // One entry per cleaner call: {{"A", "B"}} means a single call with two ids, and an empty list
    // means the cleaner was not called.
    QList<QStringList> cleaned;
    std::unique_ptr<qv::testing::BusPeer> engine;
};

TEST_F(ListDeletion, TheAnswerCleansWhatItReports) {
    struct Case {
        const char* name;
        QStringList rules;
        QStringList requested;
        QList<QStringList> cleaned;
        QStringList history;
        QStringList selection;
    };
    // The first case requests A and B but reports only A. History ends as {C} and the selection as
    // {B, C}, which shows which of the two lists each cleanup follows.
    const QString removesA = plistFile("removesA", filesRemoving({"A"}));
    const QString removesAB = plistFile("removesAB", filesRemoving({"A", "B"}));
    const Case cases[] = {
        {"success: the requested ids leave clipboard and history, the reported ones the selection",
         {"ACTION_FILE_DELETE set ERROR_CODE 0", "ACTION_FILE_DELETE setfile FILES " + removesA},
         {"A", "B"},
         {{"A", "B"}},
         {"C"},
         {"B", "C"}},
        {"failure: exactly the two removed objects are cleaned",
         {"ACTION_FILE_DELETE set ERROR_CODE 5", "ACTION_FILE_DELETE setfile FILES " + removesAB},
         {"A", "B", "C"},
         {{"A", "B"}},
         {"C"},
         {"C"}},
        {"no FILES: nothing changes",
         {"ACTION_FILE_DELETE set ERROR_CODE 0"},
         {"A"},
         {},
         {"A", "B", "C"},
         {"A", "B", "C"}},
        {"a text code: nothing changes",
         {"ACTION_FILE_DELETE set ERROR_CODE zero", "ACTION_FILE_DELETE setfile FILES " + removesA},
         {"A"},
         {},
         {"A", "B", "C"},
         {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run this once, but the previous case changed history and
        // selection, so A, B and C are stored again. SetUp leaves the recorded calls alone, hence
        // the clear that follows.
        SetUp();
        cleaned.clear();
        engine = startEngine(c.rules + QStringList{"ACTION_FILE_DELETE sessionreply"});
        // The wait ends with every answer.
        EXPECT_TRUE(QVHListViewDeletion::delFiles(c.requested));
        EXPECT_EQ(cleaned, c.cleaned);
        EXPECT_EQ(historyIds(), c.history);
        EXPECT_EQ(defaults()->value("SelectedContens").toStringList(), c.selection);
        // All requested ids must travel in one message, not one message per id.
        const auto sent = engine->records("ACTION_FILE_DELETE");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value("FILEIDS").toStringList(), c.requested);
        // An absent synced-data choice is sent as false.
        EXPECT_EQ(sent[0].value("ISDELSYNCDATA"), QVariant(false));
        // Ends this peer before the next case starts its own; the assignment alone would start the
        // new one while the old still ran.
        engine.reset();
    }
}

TEST_F(ListDeletion, AnEngineThatIsGoneEndsTheWait) {
    // Nobody holds the engine's name: the request fails and the wait ends without an answer.
    int code = -1;
    // Starting from -1 tells a callback that never ran apart from a successful connection, which
    // gives 0.
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // False means that no answer came, not that the deletion failed: an answer with error code 5
    // still returns true in the table above.
    EXPECT_FALSE(QVHListViewDeletion::delFiles({"A"}, true));
    EXPECT_TRUE(cleaned.isEmpty());
    EXPECT_EQ(historyIds(), (QStringList{"A", "B", "C"}));
}

TEST_F(ListDeletion, CardExportSheetComesAndGoesOnTheGuiThread) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVHCardExportProgress progress([&window] { return &window; });
    // The exporter calls from its worker thread.
    std::unique_ptr<QThread> worker(QThread::create([&progress] {
        // The GUI thread is blocked in wait() meanwhile and handles no events. A call here that
        // waited for the GUI thread would therefore run into the ten-second limit.
        progress.beginExport();
        EXPECT_TRUE(progress.isContinueAction());
        progress.finishExport();
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    settle();
    // The window's entry outlasts its sheet: finding one proves the sheet came, and a missing or
    // hidden visibleWindow proves it went.
    const auto* panels = QVHSpinProgressIndicator::shared().panels(&window);
    ASSERT_NE(panels, nullptr) << "the sheet was never shown";
    EXPECT_FALSE(panels->visibleWindow && panels->visibleWindow->isVisible());
}

TEST_F(ListDeletion, OpenWithClickForAHeldContentShowsTheNoticeAndSendsNothing) {
    // This engine would accept the export, so an empty record at the end means the click sent
    // nothing, not that nobody was listening.
    engine = startEngine({"ACTION_EXTER_EXPORT set ERROR_CODE 0", "ACTION_EXTER_EXPORT sessionreply"});
    ExtAppServices services;
    services.selectedFiles = [] {
        return QVariantList{QVariantMap{{"objectId", "A"}, {"contentId", "cA"}, {"fileType", 1}}};
    };
    setExtAppServices(services);
    context.scanning = true;
    // Matches the contentId of the selected file, not its objectId "A".
    context.held = {"cA"};
    auto app = QVDisplayAppObjectPtr::create();
    app->ApplicationName = "Viewer";
    QAction item;
    item.setData(QVariant::fromValue(app));
    QVHListViewDeletion::extAppMenuClick(&item);
    EXPECT_EQ(context.notices, QStringList{"IDS_Scan_Edit_Failed"});
    // A sender that is not a menu item does nothing.
    QVHListViewDeletion::extAppMenuClick(&context.window);
    EXPECT_EQ(context.notices.size(), 1);
    // Gives a request sent by mistake time to reach the engine before its records are checked.
    settle();
    EXPECT_TRUE(engine->records("ACTION_EXTER_EXPORT").isEmpty());
    // TearDown does not reset these services, so the test does it itself, or later tests would
    // still get the selection made up here.
    setExtAppServices({});
}

} // namespace
