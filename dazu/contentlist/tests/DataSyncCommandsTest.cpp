// The commands on synchronised contents with the real bus client against a scripted engine on a
// private bus: which contents may be synchronised and what is sent, the messages about missing
// files, fetching into a chosen folder and into the private preview folder, every reply code of a
// fetch, and the two blocking requests when the engine answers, stays silent or dies.
#include "OpenSupport.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHDataSyncCommands.h"
#include "dazu/state/FileReducer.h"

#include "QVDBManager/Entities.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/TypedValue.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <atomic>

#include <sys/stat.h>
#include <thread>

using namespace opensupport;
using contentarea::defaults;
using contentarea::waitUntil;

namespace {

// Set at namespace scope, so the application is there before a test constructs the fixture, whose
// QWidget members need a QApplication first.
QApplication* const kApp = contentarea::app();

// Process status is tested as a set of bits: the eligibility table also passes this value with
// 0x400 added.
constexpr qint64 kFinished = qv::db::QVContentProcessStatus::finished;

// Builds one file-list record. The content id is the object id with a leading "c", so a test can
// tell which of the two was used: content("A", 1, 2) has objectId "A", contentId "cA" and fullPath
// "/contents/A". The path need not exist on disk, because the fixture's fileExists answers from
// the missing set.
QVariantMap content(const QString& id, int fileType, QVariant syncStatus, qint64 status = kFinished) {
    QVariantMap r{{"objectId", id},
                  {"contentId", "c" + id},
                  {"title", "title " + id},
                  {"docType", 1},
                  {"fileType", fileType},
                  {"processStatus", status},
                  {"fullPath", "/contents/" + id},
                  {"contentFolder", "LOCAL"}};
    // An invalid variant leaves the key out altogether, which is how a content without any sync
    // status looks; 0 is stored as a real value.
    if (syncStatus.isValid()) r.insert("reserveInteger1", syncStatus);
    return r;
}

// Records the layout name of each sheet's accessory view as it is shown (empty for none); with
// `pressHelp`, presses the Help button of every alert that has one.
class SheetPresenter : public qv::appkit::RecordingAlertPresenter {
public:
    // Notes the accessory and presses Help before passing the sheet on, because the base class
    // takes over the completion callback and may answer at once, after which the accessory can be
    // deleted. One entry is added for each sheet, an empty one when it has no view, so the last
    // entry belongs to the last sheet.
    void showSheet(QWidget* window, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        accessories << (alert.accessory ? alert.accessory->objectName() : QString());
        if (pressHelp && alert.hasHelp() && alert.onHelp) alert.onHelp();
        RecordingAlertPresenter::showSheet(window, alert, std::move(done));
    }
    bool pressHelp = false;
    QStringList accessories;
};

// Replaces the surroundings of the commands with lambdas that read or record into the fields
// below. They capture this, so a test can change selection, missing, chosen or identifier after
// SetUp and the next command sees the new value; failingRemover is the exception.
class DataSyncCommands : public ::testing::Test {
protected:
    // Must be repeatable within one test: the test with the failing remover calls it a second time
    // to install other services. It leaves engine alone, so an engine already started keeps
    // running.
    void SetUp() override {
        window.setProperty(kWindowControllerProperty, kMainWindowController);
        window.resize(400, 300);
        window.show();
        CommandContext c;
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [this] { return defaults()->value("isDataSync").toBool(); };
        c.isCondorEZR = [] { return false; };
        c.mainWindow = [this] { return static_cast<QObject*>(&window); };
        c.windowShowsSheet = [](QObject*) { return false; };
        c.hasModalWindow = [] { return false; };
        c.isScanning = [] { return false; };
        // A path exists unless the test lists it as missing, so no test has to create the
        // "/contents/..." files.
        c.fileExists = [this](const QString& path) { return !missing.contains(path); };
        c.folderKindOf = [](const QString&) { return 0; };
        c.standardFolders = [] { return std::array<QStringList, 3>{{{"/docs"}, {"/desk"}, {"/down"}}}; };
        c.isOnNetworkVolume = [](const QString&) { return false; };
        c.volumeRootOf = [](const QString&) { return QString(); };
        c.usbVolumeRoots = [] { return QStringList(); };
        setCommandContext(std::move(c));
        DataSyncCommandServices s;
        s.selectedFiles = [this] { return selection; };
        s.setProgressSession = [this](const QString& sid) { sessions << sid; };
        s.runProgress = [this](int type, qint64) { runs << type; };
        s.setProgressInfo = [this](const QVariantMap& info, const QString&) { infos << info; };
        s.endProgress = [this] { ++ends; };
        s.progressWindow = [this] { return static_cast<QObject*>(&progress); };
        // Calls back before returning. An unset chosen stands for a cancelled dialog.
        s.chooseFolder = [this](QWidget*, std::function<void(std::optional<QString>)> done) { done(chosen); };
        s.openFiles = [this](const QStringList& paths) { opened << paths; };
        // Installed only on request and decided here, not at call time. Otherwise removeTree stays
        // unset in these services and the preview tests see folders really emptied. The
        // replacement notes the path and returns false, leaving the folder as it was.
        if (failingRemover)
            s.removeTree = [this](const QString& path) {
                removalsTried << path;
                return false;
            };
        s.mobileIdentifier = [this] { return identifier; };
        // A fixed key lets the test of a content's origin work out the expected digest itself.
        s.digestKey = [] { return QByteArray("digest key"); };
        // Bounds the blocking requests to three seconds, so the cases where no answer comes end
        // soon.
        s.waitBoundMs = 3000;
        setDataSyncCommandServices(std::move(s));
        // The presenter is owned by AlertPresenter from the next statement on. The raw pointer
        // kept here is only for reading the recorded alerts and is valid until another presenter
        // is set.
        presenter = new SheetPresenter();
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(presenter));
        installReducers({QVFileReducer::reducer()});
        // The error lives in the shared store, not in the fixture, so one left by an earlier test
        // would otherwise be read as this test's result.
        clearError();
        // Texts come back as their own keys, so the tests compare keys and not translations. The
        // one key that takes a path gets a placeholder, which turns it into
        // "IDS_revealFileInFinder_FileNotExist /contents/B" for content B.
        routesLocalizer() = [](const QString& key) {
            return key == "IDS_revealFileInFinder_FileNotExist" ? key + " %@" : key;
        };
    }
    // Stops the engine first, then replaces the services and the context, whose lambdas point into
    // this fixture and must not outlive it. The isDataSync default is removed because it would
    // carry over into the next test.
    void TearDown() override {
        engine.reset();
        routesLocalizer() = [](const QString& key) { return key; };
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        setDataSyncCommandServices({});
        setCommandContext({});
        defaults()->remove("isDataSync");
    }
    // The new engine is started before the assignment destroys the old one, so a test that needs
    // another engine resets this one first to avoid having two at once.
    void start(const QStringList& rules) { engine = startEngine(rules); }
    // Waits for at least the given number of requests and returns all recorded by the current
    // engine. It also returns when the wait runs out, so callers check the size before indexing.
    // It stops waiting at the first match: to see a second request, pass 2.
    QList<QVariantMap> sent(const QString& action, int atLeast = 1) {
        waitUntil([&] { return engine->records(action).size() >= atLeast; });
        return engine->records(action);
    }
    QStringList alertMessages() const {
        QStringList out;
        for (const auto& a : presenter->alerts())
            out << a.message;
        return out;
    }

    // Read through the command context at call time; 12 is the value with which
    // validateBeforeDataSync refuses.
    int sidebarType = 1;
    // Only SetUp looks at this, so after changing it a test has to call SetUp again.
    bool failingRemover = false;
    // Two separate widgets, so that a test can tell whether an error was attached to the main
    // window or to the progress window.
    QWidget window, progress;
    QVariantList selection;
    QSet<QString> missing;
    std::optional<QString> chosen;
    QString identifier;
    QStringList sessions, removalsTried;
    QList<int> runs;
    QList<QVariantMap> infos;
    // Counts the calls that close the progress window; most tests of a fetch wait on it to know
    // that the reply has been handled.
    int ends = 0;
    QList<QStringList> opened;
    SheetPresenter* presenter = nullptr;
    std::unique_ptr<qv::testing::BusPeer> engine;
};

// The rows fix these rules: the file type must be 1, 2 or 3, the finished status must be present,
// and a sync status of 1, 2 or 5 excludes the content. The relaxed form forgives only a file type
// that is absent or not a number; type 4 stays excluded.
TEST_F(DataSyncCommands, EligibilityAsOneTable) {
    struct Case {
        QVariant fileType, processStatus, syncStatus;
        bool hasSynced, eligible, eligibleRelaxed;
    };
    const QVariant none;
    // Two rows show that the status must be a number: 2 counts as synchronised and blocks another
    // sync, while the text "2" counts as neither. Statuses from 100 up in the table have
    // synchronised data and may still be sent again.
    const Case cases[] = {
        {1, kFinished, none, false, true, true},
        {2, kFinished, 0, false, true, true},
        {3, kFinished, 1, false, false, false},
        {1, kFinished, 2, true, false, false},
        {2, kFinished, 100, true, true, true},
        {2, kFinished, 101, true, true, true},
        {1, kFinished, 200, true, true, true},
        {1, kFinished, 201, true, true, true},
        {1, kFinished, 301, true, true, true},
        {1, kFinished, 302, true, true, true},
        {1, kFinished, 999, true, true, true},
        {1, kFinished, 5, false, false, false},
        {1, kFinished, "2", false, true, true},
        {4, kFinished, none, false, false, false},
        {none, kFinished, none, false, false, true},
        {"1", kFinished, none, false, false, true},
        {1, kFinished | 0x400, none, false, true, true},
        {1, 0x10000, none, false, false, false},
        {1, none, none, false, false, false},
    };
    for (const Case& c : cases) {
        QVariantMap r{
            {"fileType", c.fileType}, {"processStatus", c.processStatus}, {"reserveInteger1", c.syncStatus}};
        // Drops the invalid values so that "none" becomes a missing key, as in a real record.
        // erase returns the following iterator, so the loop must not advance again after it.
        for (auto it = r.begin(); it != r.end();)
            it = it.value().isValid() ? std::next(it) : r.erase(it);
        // Names the failing row by its record, since the expectations are the same lines for all
        // rows.
        SCOPED_TRACE(qv::testing::typedText(r).toStdString());
        EXPECT_EQ(hasSyncedDataStatus(r.value("reserveInteger1")), c.hasSynced);
        EXPECT_EQ(isEligibleForDataSync(r, false), c.eligible);
        EXPECT_EQ(isEligibleForDataSync(r, true), c.eligibleRelaxed);
    }
}

TEST_F(DataSyncCommands, OnlyTheContentsThatMayBeSynchronisedAreSent) {
    start({"ACTION_FILE_DATASYNC set ERROR_CODE 0", "ACTION_FILE_DATASYNC sessionreply"});
    // One content is excluded by status 2 and the other allowed by 101, so validation must pass on
    // a single eligible content and the request must carry only that one.
    selection = {content("PDF", 1, 2), content("JPG", 2, 101)};
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforeDataSync());
    EXPECT_TRUE(QVHFileListCommonCtl::isHasSyncedData());
    QVHFileListCommonCtl::dataSyncToISV(selection);
    const auto requests = sent("ACTION_FILE_DATASYNC");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("FILEIDS").toStringList(), QStringList{"JPG"});
    EXPECT_EQ(requests[0].value("DATASYNC"), QVariant(true));
    // The ineligible content is left out silently, without a message.
    EXPECT_TRUE(presenter->alerts().isEmpty());
    // Nothing synchronised yet, and neither in the trash nor for nothing.
    selection = {content("A", 1, 0)};
    EXPECT_FALSE(QVHFileListCommonCtl::isHasSyncedData());
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforeDataSync());
    sidebarType = 12;
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeDataSync());
    sidebarType = 1;
    selection = {};
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeDataSync());
}

TEST_F(DataSyncCommands, MissingFilesAreNamedAndTheOthersSyncOnOK) {
    start({"ACTION_FILE_DATASYNC set ERROR_CODE 0", "ACTION_FILE_DATASYNC sessionreply"});
    // Still processing: nothing may be synchronised.
    QVHFileListCommonCtl::dataSyncToISV({content("A", 1, 0, 0x10000)});
    // The status lacks the finished value, so no content is left to send and the general message
    // appears instead of one that names a path.
    ASSERT_EQ(presenter->alerts().size(), 1);
    EXPECT_EQ(presenter->alerts()[0].message, "IDS_Error_LocalFileNotExist");
    EXPECT_EQ(presenter->alerts()[0].style, 2);
    // One eligible content whose file is gone: its path is named, nothing is sent.
    missing = {"/contents/B"};
    // X has file type 4 and drops out before files are looked at. That leaves B as the only
    // content, which selects the message for a single file although two were passed.
    QVHFileListCommonCtl::dataSyncToISV({content("B", 1, 0), content("X", 4, 0)});
    ASSERT_EQ(presenter->alerts().size(), 2);
    EXPECT_EQ(presenter->alerts()[1].message, "IDS_revealFileInFinder_FileNotExist /contents/B");
    // Two with one gone: the message for several; OK (the first button) syncs the other one.
    QVHFileListCommonCtl::dataSyncToISV({content("B", 1, 0), content("C", 2, 0)});
    ASSERT_EQ(presenter->alerts().size(), 3);
    EXPECT_EQ(presenter->alerts()[2].message, "IDS_DATASYNCED_SYNC_ERROR_FORMULTIPLE");
    const auto requests = sent("ACTION_FILE_DATASYNC");
    // Requests accumulate while the engine lives, so a single one here also shows that the two
    // earlier calls sent nothing.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("FILEIDS").toStringList(), QStringList{"C"});
}

TEST_F(DataSyncCommands, StoppingAsksThenFollowsTheRemovalInTheProgressWindow) {
    start({"ACTION_DELETE_SYNCDATA set ERROR_CODE 0", "ACTION_DELETE_SYNCDATA sessionreply"});
    // The answer is the index of the button, so 1 is the second one. Nothing may start before the
    // question has been answered with the first.
    presenter->setAnswer(1); // NO
    QVHFileListCommonCtl::dataSyncRemove({content("A", 1, 2)});
    ASSERT_EQ(alertMessages(), QStringList{"IDS_DATASYNC_STOP_DATASYNC_MSG"});
    EXPECT_TRUE(runs.isEmpty());
    // Under the question, a button shows and hides what stopping deletes; the view goes with the
    // answer.
    EXPECT_EQ(presenter->accessories, QStringList{"QVHDeleteFormSyncView"});
    // A guarded pointer, since the view is deleted after the answer and the test later waits for
    // it to become null.
    const QPointer<QWidget> view = presenter->alerts()[0].accessory;
    ASSERT_TRUE(view);
    auto* button = view->findChild<QPushButton*>();
    auto* text = view->findChild<QLabel*>();
    ASSERT_TRUE(button && text);
    EXPECT_EQ(button->text(), "IDS_DATASYNC_STOP_DATASYNC_DETAIL_BUTTON");
    EXPECT_EQ(text->text(), "IDS_DATASYNC_STOP_DATASYNC_DETAIL_MSG");
    EXPECT_TRUE(text->wordWrap());
    // isHidden looks at the label's own state. isVisible would also be false just because the
    // surrounding view is not on screen.
    EXPECT_TRUE(text->isHidden());
    button->click();
    EXPECT_FALSE(text->isHidden());
    button->click();
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(waitUntil([&] { return view.isNull(); }));
    presenter->setAnswer(0); // YES
    QVHFileListCommonCtl::dataSyncRemove({content("A", 1, 2), content("B", 1, 2)});
    const auto requests = sent("ACTION_DELETE_SYNCDATA");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("FILES").toList().size(), 2);
    EXPECT_EQ(runs, QList<int>{kProgressRemoveSyncFile});
    // The progress window is filled at the start: the total is the number of contents passed, the
    // title is that of the first, and the session id is the one handed to setProgressSession,
    // which ties the window to this removal.
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].value("TOTAL_COUNT"), QVariant(2));
    EXPECT_EQ(infos[0].value("CurrentTitle"), QVariant("title A"));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(infos[0].value("PROCESSSESSIONID").toString(), sessions[0]);
    EXPECT_FALSE(sessions[0].isEmpty());
}

TEST_F(DataSyncCommands, AChosenFolderOfAtMost1024CharactersIsSent) {
    start({"ACTION_SAVE_SYNCFILES set ERROR_CODE 0", "ACTION_SAVE_SYNCFILES sessionreply"});
    // The slash and 1023 letters make exactly 1024 characters, the longest path accepted. Adding
    // "e" gives 1025, the shortest one refused.
    const QString longest = "/" + QString(1023, u'd');
    chosen = longest + "e";
    QVHFileListCommonCtl::saveSyncedFilesToFolder({content("A", 1, 2)});
    // Refused before anything is sent, with the path text.
    const auto error = lastError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCode, int(QVHErrorCode::QVHErr_QCloud_SelectedFolderPathOver1024));
    // The refusal comes before a progress window is run, so the error belongs to the main window.
    EXPECT_EQ(error->parwindow.data(), &window);
    EXPECT_TRUE(runs.isEmpty());
    chosen = longest;
    QVHFileListCommonCtl::saveSyncedFilesToFolder({content("A", 1, 2)});
    const auto requests = sent("ACTION_SAVE_SYNCFILES");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("SAVEFOLDER").toString(), longest);
    EXPECT_EQ(requests[0].value("OPENFILE"), QVariant(false));
    EXPECT_EQ(runs, QList<int>{kProgressSaveSyncFileToLocal});
    // Exactly one end is expected, because the refused call never started a progress window.
    // Saving to a folder also opens no file afterwards.
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }));
    EXPECT_TRUE(opened.isEmpty());
    // Cancelled: nothing.
    chosen.reset();
    QVHFileListCommonCtl::saveSyncedFilesToFolder({content("A", 1, 2)});
    // Still the one run from the accepted folder, so the cancelled dialog started nothing.
    EXPECT_EQ(runs.size(), 1);
}

// Runs one fetch for each reply code against a fresh engine and checks where the failure ends up:
// in the store's error, in an alert shown directly, or both kinds of follow-up that a recovery
// button starts.
TEST_F(DataSyncCommands, EveryReplyCodeOfAFetchEndsWithItsMessage) {
    struct Case {
        QString code;       // the engine's ERROR_CODE
        int reported;       // the Error slice's code, -1 none
        bool onProgress;    // ... on the progress window (else the main window)
        bool withSessionID; // ... with the session id
        QString alert;      // an alert shown directly
        QString accessory;  // ... with the view of this layout under its text
    };
    // Code 2 is reported unchanged and 4 becomes 54, both on the progress window. Codes 210 to 212
    // keep their number but have no parent window. Unlisted numbers such as 777 become 140. A text
    // or absent code also becomes 140, but without the session id.
    const Case cases[] = {
        {"209", -1, false, false, "IDS_DATASYNCED_SAVEDATA_ERROR_MSG", "QVHAlertForFileNotExistLinkView"},
        {"2", 2, true, true, {}, {}},
        {"4", 54, true, true, {}, {}},
        {"210", 210, false, true, {}, {}},
        {"211", 211, false, true, {}, {}},
        {"212", 212, false, true, {}, {}},
        {"213", -1, false, false, "IDS_ERR_Cloud_LoadFile", "QVHAlertForICloudLinkView"},
        {"214", -1, false, false, "IDS_DATASYNC_ERR_OPENFILES_UPDATED", {}},
        {"777", 140, true, true, {}, {}},
        {"28", 140, true, true, {}, {}},
        {"5", 140, true, true, {}, {}},
        {"five", 140, true, false, {}, {}},
        {"", 140, true, false, {}, {}}, // no code at all
    };
    // The help button of the 209 alert is pressed as it shows.
    presenter->pressHelp = true;
    QList<QUrl> helpPages;
    // Catches the help page instead of opening a browser; returning true reports it as opened.
    helpEnvironment().openUrl = [&](const QUrl& url) {
        helpPages << url;
        return true;
    };
    std::atomic<int> authorizations{0};
    // The hooks are global and this one refers to a local counter, so it is cleared again after
    // the loop.
    MainWindowHooks hooks = mainWindowHooks();
    hooks.dataSyncAuthorizeService = [&] { ++authorizations; };
    setMainWindowHooks(hooks);
    QStringList switches;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "dazuOrCloudSwitchViewChange", nullptr, [&](const qv::Notification& n) { switches << n.name; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        clearError();
        // Ends restart at zero for each row, while alerts accumulate over the whole test and are
        // therefore compared with the count before the fetch.
        ends = 0;
        const int alertsBefore = int(presenter->alerts().size());
        QStringList rules;
        // For the empty code the rule is omitted, so the engine replies without an ERROR_CODE at
        // all.
        if (!c.code.isEmpty()) rules << "ACTION_SAVE_SYNCFILES set ERROR_CODE " + c.code;
        rules << "ACTION_SAVE_SYNCFILES sessionreply";
        start(rules);
        const QString sid = QVHFileListCommonCtl::saveSyncFiles({content("A", 1, 2)}, "/somewhere", false);
        ASSERT_TRUE(waitUntil([&] { return ends > 0; })) << "the progress window stays";
        // The error passes through the store's queue. An empty synchronous job returns after those
        // queued earlier, and settling then lets the remaining events run. Without this, the check
        // for no error could pass too early.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        contentarea::settle();
        const auto error = lastError();
        if (c.reported < 0) {
            EXPECT_FALSE(error);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCode, c.reported);
            // Codes 210 to 212 are expected with a null parent window, the other reported ones
            // with the progress window.
            EXPECT_EQ(error->parwindow.data(), c.onProgress ? &progress : nullptr);
            EXPECT_EQ(error->sessionID, c.withSessionID ? sid : QString());
        }
        if (c.alert.isEmpty()) {
            EXPECT_EQ(presenter->alerts().size(), alertsBefore);
        } else {
            ASSERT_EQ(presenter->alerts().size(), alertsBefore + 1);
            EXPECT_EQ(presenter->alerts().last().message, c.alert);
            EXPECT_EQ(presenter->alerts().last().hasHelp(), c.code == "209");
            EXPECT_EQ(presenter->accessories.last(), c.accessory);
            // The view was made for this alert and goes with its answer.
            EXPECT_TRUE(waitUntil([&] { return presenter->alerts().last().accessory.isNull(); }));
        }
        if (c.code == "209") {
            ASSERT_EQ(helpPages.size(), 1);
            EXPECT_TRUE(helpPages[0].toString().contains("tb_sync_data_acq_fail"))
                << helpPages[0].toString().toStdString();
        }
        if (c.code == "210") {
            // Recovery option 0 is the first button. For 210 it calls the authorization hook, for
            // 211 it requests the synchronised list again, and for 212 it posts the notification
            // that switches the view.
            error->error->attemptRecovery(0, error->sessionID);
            EXPECT_TRUE(waitUntil([&] { return authorizations == 1; }));
        }
        if (c.code == "212") {
            error->error->attemptRecovery(0, error->sessionID);
            EXPECT_TRUE(waitUntil([&] { return switches.size() == 1; }));
        }
        if (c.code == "213") {
            // OK (answered at once) reloads the synchronised list.
            EXPECT_EQ(sent("ACTION_FILE_GETSYNCFILES").size(), 1);
        }
        if (c.code == "211") {
            error->error->attemptRecovery(0, error->sessionID);
            EXPECT_EQ(sent("ACTION_FILE_GETSYNCFILES").size(), 1);
        }
        engine.reset();
    }
    // The observer writes to a local list, so it is removed before the function ends.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    hooks.dataSyncAuthorizeService = nullptr;
    setMainWindowHooks(hooks);
    resetHelpEnvironment();
}

TEST_F(DataSyncCommands, AnOpeningWhoseReplyListsNoFilesEndsWithTheFallbackMessage) {
    // The code says success, but FILES is a plain word instead of a list of files, so there is
    // nothing to open and the fetch has to count as failed.
    start({"ACTION_SAVE_SYNCFILES set ERROR_CODE 0", "ACTION_SAVE_SYNCFILES set FILES none",
           "ACTION_SAVE_SYNCFILES sessionreply"});
    QVHFileListCommonCtl::openDataSyncFiles({content("A", 1, 2)});
    const auto requests = sent("ACTION_SAVE_SYNCFILES");
    ASSERT_EQ(requests.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }));
    const auto error = lastError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCode, int(QVHErrorCode::TskErr_DataSyncUpdateErr));
    EXPECT_TRUE(opened.isEmpty());
    // Nothing is left in the preview folder.
    EXPECT_FALSE(QFileInfo::exists(requests[0].value("SAVEFOLDER").toString()));
}

TEST_F(DataSyncCommands, ABusErrorEndsTheProgressWindow) {
    int code = -1;
    // Connecting to the bus itself works, which code 0 confirms. Only the engine is absent,
    // because this test never calls start, so the failure has to come from the request that
    // follows.
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // Nobody holds the engine's name.
    QVHFileListCommonCtl::saveSyncFiles({content("A", 1, 2)}, "/somewhere", false);
    EXPECT_TRUE(waitUntil([&] { return ends == 1; }));
}

TEST_F(DataSyncCommands, OpeningFetchesIntoAPrivatePreviewFolder) {
    const QString fetched = QString::fromStdString(qv::testing::testRoot()) + "/fetched.pdf";
    // The nesting the opening reads: a list of contents, each with a file_pathInfo_list, whose
    // entries hold a file_path. The path lies outside the preview folder and is never created, so
    // the test shows that what gets opened is the path from the reply.
    const QString files = plistFile(
        "fetchedFiles",
        QVariantList{QVariantMap{{"file_pathInfo_list", QVariantList{QVariantMap{{"file_path", fetched}}}}}});
    start({"ACTION_SAVE_SYNCFILES set ERROR_CODE 0", "ACTION_SAVE_SYNCFILES setfile FILES " + files,
           "ACTION_SAVE_SYNCFILES sessionreply"});
    QVHFileListCommonCtl::openDataSyncFiles({content("A", 1, 2)});
    const auto requests = sent("ACTION_SAVE_SYNCFILES");
    ASSERT_EQ(requests.size(), 1);
    const QString target = requests[0].value("SAVEFOLDER").toString();
    EXPECT_EQ(requests[0].value("OPENFILE"), QVariant(true));
    EXPECT_TRUE(target.endsWith("/preview")) << target.toStdString();
    // Inside this user's own 0700 folder below the work folder.
    const QString root = QFileInfo(target).path();
    EXPECT_TRUE(root.startsWith(QString::fromStdString(qv::paths::workDir()) + "/"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. 0700 means that no other user
    // can list or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened[0], QStringList{fetched});
    EXPECT_EQ(ends, 1);

    // The next opening empties "preview" without following a link out of it.
    const QString outside = QString::fromStdString(qv::testing::testRoot()) + "/outside";
    QDir().mkpath(outside);
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(outside + "/keep").open(QIODevice::WriteOnly);
    // A removal that followed this link would delete "keep" in the outside folder, which is
    // checked below.
    ASSERT_TRUE(QFile::link(outside, target + "/link"));
    QFile(target + "/old.pdf").open(QIODevice::WriteOnly);
    QVHFileListCommonCtl::openDataSyncFiles({content("A", 1, 2)});
    ASSERT_EQ(sent("ACTION_SAVE_SYNCFILES", 2).size(), 2);
    // The same folder is used again, since a number is only added when it cannot be emptied.
    EXPECT_EQ(sent("ACTION_SAVE_SYNCFILES", 2)[1].value("SAVEFOLDER").toString(), target);
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
    EXPECT_FALSE(QFileInfo::exists(target + "/old.pdf"));
    // exists() would follow the link and report on its target, so the link itself is tested.
    EXPECT_FALSE(QFileInfo(target + "/link").isSymLink());
}

TEST_F(DataSyncCommands, APreviewFolderThatCannotBeEmptiedTakesTheNextNumber) {
    // The failing code makes the commands clean up after the fetch, which gives a further call of
    // the remover to check.
    start({"ACTION_SAVE_SYNCFILES set ERROR_CODE 777", "ACTION_SAVE_SYNCFILES sessionreply"});
    const QString preview = dataSyncCommandServices().privateFolder() + "/preview";
    // With "preview" not removable and "001" inside it not removable either, the first free number
    // is 002.
    ASSERT_TRUE(QDir().mkpath(preview + "/001"));
    QFile(preview + "/001/held.pdf").open(QIODevice::WriteOnly);
    failingRemover = true;
    SetUp(); // the services with a remover that fails
    QVHFileListCommonCtl::openDataSyncFiles({content("A", 1, 2)});
    const auto requests = sent("ACTION_SAVE_SYNCFILES");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("SAVEFOLDER").toString(), preview + "/002");
    // Tried whole, then item by item (the failed fetch's own removal of its folder may already follow
    // on a loaded machine).
    EXPECT_EQ(removalsTried.mid(0, 2), (QStringList{preview, preview + "/001"}));
    // The failed fetch takes its folder away again (with the same remover).
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }));
    // The cleanup must name only the folder this fetch was given, not the whole of "preview".
    EXPECT_EQ(removalsTried.last(), preview + "/002");
}

TEST_F(DataSyncCommands, TheBlockingRequestsEndWithTheReplyOrWithinTheBound) {
    // The brackets limit a rule to requests with that field value, so one engine answers the two
    // merges differently: true gets code 0 and false gets the text "zero".
    start({"ACTION_UNSET_SYNCSERVICE set ERROR_CODE 5", "ACTION_UNSET_SYNCSERVICE sessionreply",
           "ACTION_MERGE_SYNCDATAS[MERGESYNCERROR=true] set ERROR_CODE 0",
           "ACTION_MERGE_SYNCDATAS[MERGESYNCERROR=true] sessionreply",
           "ACTION_MERGE_SYNCDATAS[MERGESYNCERROR=false] set ERROR_CODE zero",
           "ACTION_MERGE_SYNCDATAS[MERGESYNCERROR=false] sessionreply"});
    // The engine's code is returned as it is. The optional text only decides whether UNSETCONFIRM
    // is in the request: absent for nullopt, "yes" when given.
    EXPECT_EQ(QVHFileListCommonCtl::unsetSyncService(2, std::nullopt), 5);
    EXPECT_EQ(QVHFileListCommonCtl::unsetSyncService(2, QString("yes")), 5);
    const auto unsets = sent("ACTION_UNSET_SYNCSERVICE", 2);
    ASSERT_EQ(unsets.size(), 2);
    EXPECT_EQ(unsets[0].value("SERVICETYPE"), QVariant(2));
    EXPECT_FALSE(unsets[0].contains("UNSETCONFIRM"));
    EXPECT_EQ(unsets[1].value("UNSETCONFIRM"), QVariant("yes"));
    EXPECT_TRUE(QVHFileListCommonCtl::mergeSyncDatas(true));
    EXPECT_FALSE(QVHFileListCommonCtl::mergeSyncDatas(false));
    engine.reset();

    // A text code, a silent engine and one that dies before it answers.
    start({"ACTION_UNSET_SYNCSERVICE set ERROR_CODE zero", "ACTION_UNSET_SYNCSERVICE sessionreply"});
    // A code that is not a number gives -1, the same result as no answer.
    EXPECT_EQ(QVHFileListCommonCtl::unsetSyncService(2, std::nullopt), -1);
    engine.reset();
    // Without rules the engine never replies, so these calls return only because waiting is
    // bounded.
    start({});
    EXPECT_EQ(QVHFileListCommonCtl::unsetSyncService(2, std::nullopt), -1);
    EXPECT_FALSE(QVHFileListCommonCtl::mergeSyncDatas(true));
    engine.reset();
    start({"ACTION_MERGE_SYNCDATAS delay 60000"});
    // mergeSyncDatas blocks the test's thread, so another one has to stop the engine. It waits for
    // the request to be recorded first, which makes the engine die between request and answer; the
    // 60-second delay keeps a reply from coming earlier.
    std::thread killer([this] {
        waitUntil([&] { return !engine->records("ACTION_MERGE_SYNCDATAS").isEmpty(); });
        engine->stop();
    });
    EXPECT_FALSE(QVHFileListCommonCtl::mergeSyncDatas(true));
    // Joined before the test ends, because the thread uses the fixture's engine and destroying a
    // std::thread that is still joinable terminates the program.
    killer.join();
}

TEST_F(DataSyncCommands, ShowingInPlaceAndTheOriginOfAContent) {
    QStringList posted;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        kOcrFailedNotification, nullptr, [&](const qv::Notification& n) {
            // Collects the content ids, so the expected value below is "cA" and not the object id
            // "A".
            posted << n.userInfo.value("contentIds").toStringList();
            EXPECT_EQ(n.userInfo.value("showSyncedContentInPC"), QVariant(1));
        });
    // Outside the data-sync view: nothing.
    QVHFileListCommonCtl::showSyncedContentInPC({content("A", 1, 2)});
    // The absence of a notification can only be checked after pending events have had their turn.
    contentarea::settle();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(defaults()->contains("isDataSync"));
    defaults()->setValue("isDataSync", true);
    QVHFileListCommonCtl::showSyncedContentInPC({content("A", 1, 2)});
    // Leaving the data-sync view stores false rather than removing the key, and this happens
    // before the call returns, whereas the notification is waited for.
    EXPECT_EQ(defaults()->value("isDataSync"), QVariant(false));
    ASSERT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList{"cA"});
    qv::NotificationCenter::defaultCenter().removeObserver(token);

    // No identifier on this computer: nothing was uploaded from here.
    QVariantMap mine = content("A", 1, 2);
    mine.insert("mobile_uuid", QString());
    EXPECT_FALSE(QVHFileListCommonCtl::isLocalPCSyncedContent({mine}));
    // Without an identifier there is no digest at all, so no content can match this computer.
    EXPECT_FALSE(QVHFileListCommonCtl::getMobileUUid());
    identifier = "this computer";
    // The expected value is the HMAC-SHA-512 of the identifier under the fixture's key, in
    // lowercase hex. QMessageAuthenticationCode::hash takes the message first and the key second.
    const QString digest = QString::fromLatin1(
        QMessageAuthenticationCode::hash("this computer", "digest key", QCryptographicHash::Sha512).toHex());
    EXPECT_EQ(QVHFileListCommonCtl::getMobileUUid(), digest);
    mine.insert("mobile_uuid", digest);
    EXPECT_TRUE(QVHFileListCommonCtl::isLocalPCSyncedContent({mine}));
    // A mobile_uuid that is a number does not match, and neither does an empty list of contents.
    mine.insert("mobile_uuid", 7);
    EXPECT_FALSE(QVHFileListCommonCtl::isLocalPCSyncedContent({mine}));
    EXPECT_FALSE(QVHFileListCommonCtl::isLocalPCSyncedContent({}));
}

TEST_F(DataSyncCommands, TheSyncingMessage) {
    QVHFileListCommonCtl::showMsgForSyncingData();
    EXPECT_EQ(alertMessages(), QStringList{"IDS_DATASYNC_SYNCINF_MSG"});
}

} // namespace
