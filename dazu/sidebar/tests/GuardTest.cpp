// The two guards other sidebar commands ask, against a scripted registration engine on a private
// bus: whether a running scan still hands contents to a scan-to application, and whether a folder
// holds contents of the cloud recognition. Each gets an answer, an error, silence and the engine's
// death.
#include "SidebarTestSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/MainWindowServices.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/RealEngine.h"

#include "../../state/tests/EngineLibrary.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

using Peer = qv::testing::BusPeer;

// Widgets need the application object before the bus environment would make a plain one.
QApplication* const kApp = [] {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first. With offscreen the windows of these tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and the argv pointer for as long as it lives. The
    // object outlasts this lambda, so the count, the name and the array are static.
    static int argc = 1;
    static char name[] = "qvdazusidebar_guard_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}();

// A test scripts an engine with engine(), calls a guard on the sidebar, then compares the returned
// answer with the requests the engine recorded and the alerts the presenter recorded. SetUp makes
// a scan look running and supplies the main window. TearDown undoes both, because the hooks, the
// presenter and the status file outlive a single test.
class SidebarGuards : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installTaskErrorMessages();
        if (qv::testing::realEngineRun()) return; // the engine's library connects the client
        int code = -1;
        // The code is read right after the call, so the handler must have run by then. Starting at
        // -1 makes a handler that was not called fail the assertion as well.
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    // SetUp skips the test when this differs from the kind of run. A test of this class therefore
    // runs with the scripted engine, and one of a class that returns true runs with the real one.
    virtual bool servedByRealEngine() const { return false; }
    void SetUp() override {
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The raw pointer is taken before the move gives the presenter away. It serves the checks
        // until TearDown installs another presenter, and must not be used after that.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        window.setProperty(kWindowControllerProperty, kMainWindowController);
        window.winId(); // a window of its own, as the main window has
        MainWindowHooks hooks;
        // The hook captures this fixture, so TearDown has to clear the hooks before the window is
        // destroyed.
        hooks.contentMainWindow = [this] { return &window; };
        setMainWindowHooks(hooks);
        sidebar.guardWaitBoundMs = 500; // only the silent engine ever waits it out
        // A running scan is the starting point, since without one the first guard answers before
        // it reaches the engine.
        setScanning(true);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped. In that case nothing was installed,
        // so there is nothing to undo.
        if (IsSkipped()) return;
        setMainWindowHooks({});
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        setScanning(false);
    }
    // The scan state travels through a property list in the suite's support folder, as ScanStatus
    // 1 or 0, and not through the sidebar object. It can therefore be switched in the middle of a
    // test, before the next guard call.
    static void setScanning(bool scanning) {
        const QString dir = QString::fromStdString(qv::paths::suiteSupportDir()) + "/ResidentNotices";
        QDir().mkpath(dir);
        qv::plist::writePlist(dir + "/ResidentStatus.plist", QVariantMap{{"ScanStatus", scanning ? 1 : 0}},
                              qv::plist::Format::Xml);
    }
    // Starts a peer under the registration engine's bus name. Each rule is an action followed by
    // what to do when it arrives, and is passed as its own --on pair. The engine lives as long as
    // the returned pointer, so the caller must hold it across the guard call.
    std::unique_ptr<Peer> engine(const QStringList& rules) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r : rules)
            args << "--on" << r;
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // A list in a file the engine answers with.
    static QString listFile(const QString& name, const QVariantList& list) {
        // The path depends on the name alone, so two lists needed at the same time must have
        // different names.
        const QString path = QDir::home().filePath(name + ".plist");
        qv::plist::writePlist(path, list, qv::plist::Format::Xml);
        return path;
    }
    QStringList shownKeys() const {
        QStringList out;
        for (const auto& a : alerts->alerts())
            out << a.message;
        return out;
    }

    QWidget window;
    sidebartest::RecordingSidebar sidebar{
        {sidebartest::marked, {}, {}, [] { return qv::redux::StorePtr<qv::redux::StateDict>(); }}};
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
};

constexpr char kScanTo[] = "ACTION_EDITBYSCANTO_GETCONTENTS";
constexpr char kAIData[] = "ACTION_FILE_GETDATASINAIOCR";

TEST_F(SidebarGuards, NoScanRunningAnswersAtOnceWithoutAsking) {
    // The engine is ready to reply, so a question would be recorded. The empty record below thus
    // shows that the guard did not ask.
    auto peer = engine({QString(kScanTo) + " reply"});
    setScanning(false);
    EXPECT_FALSE(sidebar.invalidateWhileDirSaveLauncherAndMail());
    EXPECT_TRUE(peer->records(kScanTo).isEmpty());
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

// This guard refuses when in doubt: only an answer with an empty list lets the command go on. An
// error, silence and a dead engine count like held contents.
TEST_F(SidebarGuards, HeldContentsRefuseWithTheScanEditMessageOnce) {
    const QString message = errorString(QVHErrorCode::QVHError_Edit_Failed_AfterScan);
    struct Case {
        const char* what;
        QStringList rules;
        bool refused;
    };
    const QString held = listFile("held", {"o1"});
    const QString none = listFile("none", {});
    // Within a case the setfile rule stands before the reply rule, so the list is part of the
    // answer. The silent engine has no rule, and the guard gives up after the 500 ms set in SetUp.
    const Case cases[] = {
        {"held contents",
         {QString(kScanTo) + " setfile ScanFinishedObjIDs " + held, QString(kScanTo) + " reply"},
         true},
        {"nothing held",
         {QString(kScanTo) + " setfile ScanFinishedObjIDs " + none, QString(kScanTo) + " reply"},
         false},
        {"an error", {QString(kScanTo) + " error 5", QString(kScanTo) + " reply"}, true},
        {"silence", {}, true},
        {"the engine dies", {QString(kScanTo) + " exit 3"}, true},
    };
    for (const Case& c : cases) {
        auto peer = engine(c.rules);
        // The engine is new for each case, so its record starts empty, but the presenter collects
        // alerts over the whole test. Hence the difference: after the five cases it holds four
        // alerts, and "nothing held" adds none.
        const qsizetype before = alerts->alerts().size();
        EXPECT_EQ(sidebar.invalidateWhileDirSaveLauncherAndMail(), c.refused) << c.what;
        EXPECT_EQ(peer->records(kScanTo).size(), 1) << c.what;
        EXPECT_EQ(alerts->alerts().size() - before, c.refused ? 1 : 0) << c.what;
        if (c.refused) {
            EXPECT_EQ(alerts->alerts().last().message, message) << c.what;
            EXPECT_EQ(alerts->shown().last().parent, &window) << c.what;
        }
    }
    // Without the main window it refuses with a line on the console.
    setMainWindowHooks({});
    // The engine reports held contents again, so the refusal is the same as in the first case and
    // just the way of telling the user differs.
    auto peer =
        engine({QString(kScanTo) + " setfile ScanFinishedObjIDs " + held, QString(kScanTo) + " reply"});
    const qsizetype before = alerts->alerts().size();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sidebar.invalidateWhileDirSaveLauncherAndMail());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Main Window!\n");
    EXPECT_EQ(alerts->alerts().size(), before);
}

TEST_F(SidebarGuards, WhileAnotherWaitIsOpenNothingIsAskedAndTheCommandIsRefused) {
    auto peer = engine({QString(kScanTo) + " reply", QString(kAIData) + " reply"});
    const SidebarNode folder =
        std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{QVSidebarItemKey::objectID, "F1"}});
    // Both start at the opposite of the expected result, so a guard that was not reached would
    // fail the test.
    bool refused = false, aiData = true;
    // The guards are called from inside an open wait, where they cannot open their own. Each falls
    // back to its answer for failure: the first refuses with its alert, the second reports no
    // contents. leave() then ends the outer wait, which returns Done.
    const auto outer = QVHActionHelper::runBackgroundTaskAndWait([&] {
        refused = sidebar.invalidateWhileDirSaveLauncherAndMail();
        aiData = sidebar.isSelectedItemHasAIOCRData(folder);
        QVHActionHelper::leave();
    });
    EXPECT_EQ(outer, QVHActionHelper::Result::Done);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(aiData);
    EXPECT_EQ(shownKeys(), QStringList{errorString(QVHErrorCode::QVHError_Edit_Failed_AfterScan)});
    EXPECT_TRUE(peer->records().isEmpty());
}

// Unlike the scan guard, this one answers false on any failure and shows no alert. True needs both
// ERROR_CODE 0 and a list that is not empty: the error case sends the same list as the first case
// with code 7 and still gives false.
TEST_F(SidebarGuards, TheCloudRecognitionTestAsksOncePerCall) {
    const SidebarNode folder =
        std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{QVSidebarItemKey::objectID, "F1"}});
    const QString files = listFile("files", {QVariantMap{{"contentId", "C1"}}});
    const QString empty = listFile("empty", {});
    struct Case {
        const char* what;
        QStringList rules;
        bool found;
    };
    const Case cases[] = {
        {"contents",
         {QString(kAIData) + " set ERROR_CODE 0", QString(kAIData) + " setfile FILES " + files,
          QString(kAIData) + " reply"},
         true},
        {"none",
         {QString(kAIData) + " set ERROR_CODE 0", QString(kAIData) + " setfile FILES " + empty,
          QString(kAIData) + " reply"},
         false},
        {"an error",
         {QString(kAIData) + " set ERROR_CODE 7", QString(kAIData) + " setfile FILES " + files,
          QString(kAIData) + " reply"},
         false},
        {"silence", {}, false},
        {"the engine dies", {QString(kAIData) + " exit 3"}, false},
    };
    for (const Case& c : cases) {
        auto peer = engine(c.rules);
        EXPECT_EQ(sidebar.isSelectedItemHasAIOCRData(folder), c.found) << c.what;
        const auto asked = peer->records(kAIData);
        // An assertion that stops the test, because the next line reads the first record.
        ASSERT_EQ(asked.size(), 1) << c.what;
        EXPECT_EQ(asked[0].value("FOLDERID"), QVariant("F1")) << c.what;
    }
    // An item without an object id asks nothing.
    auto peer = engine({QString(kAIData) + " reply"});
    EXPECT_FALSE(
        sidebar.isSelectedItemHasAIOCRData(std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap())));
    EXPECT_TRUE(peer->records(kAIData).isEmpty());
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

// Both guards answered by the real engine over a library: nothing of a running scan is held by a
// scan-to application, and a folder holds cloud-recognition contents once the store says so.
class SidebarGuardsRealEngine : public SidebarGuards {
protected:
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        // Checked here as well as in the base class, so that a scripted run does not start a
        // library first.
        if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
        real.recognitionDone = true;
        real.start({"Other"});
        // A fatal failure inside start() returns from start() alone, so it has to be asked for
        // here before the setup goes on.
        if (HasFatalFailure()) return;
        SidebarGuards::SetUp(); // after the library, which replaces the support folder
    }
    static SidebarNode folder(const QString& objectId) {
        return std::make_shared<ThreadSafeNSMutableDictionary>(
            QVariantMap{{QVSidebarItemKey::objectID, objectId}});
    }
    enginetest::EngineLibrary real;
};

TEST_F(SidebarGuardsRealEngine, TheGuardsFollowTheEnginesStore) {
    // SetUp has marked a scan as running, so this false comes from the engine's answer and not
    // from the early exit without a scan.
    EXPECT_FALSE(sidebar.invalidateWhileDirSaveLauncherAndMail());
    EXPECT_FALSE(sidebar.isSelectedItemHasAIOCRData(folder(real.folders.value(""))));
    // Any document outside the trash will do; the loop keeps the last one. An empty row would
    // leave the SQL below without a value, so it is ruled out first.
    QString row;
    for (const auto& c : real.library->listed())
        if (c.entity == "Document" && !c.inTrash) row = real.rowOf(c.objectId);
    ASSERT_FALSE(row.isEmpty());
    // The store is changed behind the engine's back, so the next answer must come from the store
    // and not from remembered state. The bitwise or keeps the other status bits: 5 would become
    // 1029.
    ASSERT_EQ(QProcess::execute(
                  "sqlite3", {real.library->storePath(),
                              "UPDATE Content SET processStatus = processStatus | 1024 WHERE Z_PK = " + row}),
              0);
    // The folder that gave false above now gives true, while the other one stays false, so the
    // answer belongs to the folder asked about.
    EXPECT_TRUE(sidebar.isSelectedItemHasAIOCRData(folder(real.folders.value(""))));
    EXPECT_FALSE(sidebar.isSelectedItemHasAIOCRData(folder(real.folders.value("Other"))));
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

} // namespace
