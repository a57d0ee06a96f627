// Sending contents to applications against a scripted engine whose reply names a child process of
// the test as the started application: the missing-file alert and what OK sends, the request's
// option and format, who is waited for, every way the wait ends (the process's exit, an error
// reply, Cancel, bad replies, a reused or foreign pid, a silent engine), the application list
// from the ExtAppList slice and the Print check.
#include "OpenSupport.h"

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/contentlist/QVHSendToApps.h"

#include "qv/testing/ChildProcess.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>

#include <sys/wait.h>

using namespace opensupport;
using contentarea::settle;
using contentarea::waitUntil;

namespace {

// Sends contents through the export calls to a scripted bus peer and checks both the request it
// received and how long the client stays in its wait. SetUp installs services that only keep
// books: tokens in disabled, a count in waitWindows and the callback in cancel, which windowHeld
// and windowFree then read. A test starts its engine with the wanted answer before it exports,
// then polls, since requests and replies travel asynchronously. The process named in a reply is a
// child that the test itself started, so the test decides when it ends. The application object is
// created before any test runs.
QApplication* const kApp = contentarea::app();

QVariantMap content(const QString& id, const QString& path, const QString& folder = "LOCAL",
                    int fileType = 1) {
    // The two ids differ on purpose: "A" gives the contentId "cA", and a request must list "A".
    // The status is written as a 64-bit value because 0x80000000 is one more than the largest
    // 32-bit int.
    return {{"objectId", id},
            {"contentId", "c" + id},
            {"fileType", fileType},
            {"docType", 1},
            {"fullPath", path},
            {"contentFolder", folder},
            {"processStatus", qint64(0x80000000LL)}};
}

QVDisplayAppObject app(const QString& bundle, qint64 type = 2, qint64 format = 1) {
    QVDisplayAppObject a;
    a.ApplicationBundle = bundle;
    // These tests create nothing at this path. It only has to come back unchanged in the request,
    // as the scripted engine starts no application.
    a.ApplicationLocation = "/opt/apps/" + bundle;
    a.ApplicationType = type;
    a.SupportFormat = format;
    a.ApplicationName = bundle;
    return a;
}

class SendTo : public ::testing::Test {
protected:
    void SetUp() override {
        if (qv::testing::realEngineRun()) GTEST_SKIP() << "with the scripted engine only";
        context.install();
        installReducers({QVHEExtAppListReducer::reducer()});
        clearError();
        dir = QString::fromStdString(qv::testing::makeTempDir("sendto"));
        // Only these three names exist in the folder; any other path a test builds there counts as
        // missing.
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
            QFile f(dir + u'/' + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
        }
        ExtAppServices s;
        s.selectedFiles = [this] { return selection; };
        // Only the print launcher can be found, and only while launcherInstalled is set. The flag
        // is read at each call, so a test can switch it midway.
        s.installedPath = [this](const QString& bundle) -> std::optional<QString> {
            if (bundle == printLauncherBundleId() && launcherInstalled)
                return QStringLiteral("/opt/print/launcher");
            return std::nullopt;
        };
        // Kept as a set of tokens, so disabling twice with the same token needs only one matching
        // end.
        s.beginDisable = [this](const QString& token) { disabled.insert(token); };
        s.endDisable = [this](const QString& token) { disabled.remove(token); };
        // Keeps the callback a real window would call from its Cancel button, so a test can press
        // it by calling cancel.
        s.showWait = [this](std::function<void()> c) {
            ++waitWindows;
            cancel = std::move(c);
        };
        s.endWait = [this] { --waitWindows; };
        setExtAppServices(s);
        // One application with Wait 1 and one with Wait 0; a bundle that is not listed here is the
        // case without settings.
        setSettings({{"jp.example.waits", QVariantMap{{"Application", QVariantMap{{"Wait", 1}}}}},
                     {"jp.example.nowait", QVariantMap{{"Application", QVariantMap{{"Wait", 0}}}}}});
    }
    // The wait is cancelled while the services it reports to are still installed; they hold this
    // and are removed afterwards. The request timeout belongs to a shared client, so a shortened
    // one would carry over into the next test.
    void TearDown() override {
        cancelExtAppWait();
        engine.reset();
        setExtAppServices({});
        qvCommunicateClient().setRequestTimeoutMs(QVCommunicationClient::kDefaultRequestTimeoutMs);
    }
    // The ExtAppList slice as the scan daemon's answer fills it.
    void setSettings(const QVariantMap& settings, const QVariantMap& common = {}) {
        qv::redux::QVStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QLatin1String(kUpdateExtAppListType), QStringLiteral("ExtAppList"),
            QVariantMap{{"Common", common}, {"ExtAppSettings", settings}}));
        // Returns once the store's queue has worked through the dispatch above, so callers can
        // rely on the new settings at once.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    }
    // The engine answers every export with `code` and, when given, the process id.
    void engineAnswers(const QString& code, std::optional<qint64> pid = std::nullopt) {
        // The code is passed as text so that a test can also send one that is no number. With "0"
        // and pid 42 the rules set ERROR_CODE 0, then PROCESS_ID 42, and last comes the reply;
        // without a pid the reply names no process.
        QStringList rules{"ACTION_EXTER_EXPORT set ERROR_CODE " + code};
        if (pid) rules << "ACTION_EXTER_EXPORT set PROCESS_ID " + QString::number(*pid);
        rules << "ACTION_EXTER_EXPORT sessionreply";
        engine = startEngine(rules);
    }
    QList<QVariantMap> exports(int atLeast = 1) {
        // The request reaches the peer some time after the export call returns. All records are
        // handed back, so a caller expecting exactly one also notices a second.
        waitUntil([&] { return engine->records("ACTION_EXTER_EXPORT").size() >= atLeast; });
        return engine->records("ACTION_EXTER_EXPORT");
    }
    bool windowHeld() const { return disabled.contains(kExtAppWaitToken) && waitWindows == 1; }
    // Stricter than the opposite of windowHeld: no token at all may be left, and the count must be
    // exactly 0. Ending the wait twice would leave it at -1 and fail here.
    bool windowFree() const { return disabled.isEmpty() && waitWindows == 0 && !isWaitingForExtApp(); }

    Context context;
    QString dir;
    QVariantList selection;
    bool launcherInstalled = true;
    QSet<QString> disabled;
    int waitWindows = 0;
    std::function<void()> cancel;
    // Empty until a test starts a peer. Tests that go through several cases reset it after each
    // one, so the records of one case are not counted in the next.
    std::unique_ptr<qv::testing::BusPeer> engine;
};

TEST_F(SendTo, MissingFilesAreToldAndOkSendsTheOthers) {
    struct Case {
        const char* name;
        QVariantList selection;
        const char* message;
        QStringList sentAfterOk; // empty: nothing sent
    };
    // The network message needs every missing file to lie in a network folder. One file from
    // another kind of folder, as in the last case, is enough for the local message.
    const Case cases[] = {
        {"one of three gone from a local folder",
         {content("A", dir + "/a.pdf"), content("B", dir + "/gone.pdf"), content("C", dir + "/c.pdf")},
         "IDS_Error_LocalFileNotExist",
         {"A", "C"}},
        {"all gone from network folders",
         {content("A", dir + "/x.pdf", "NET"), content("B", dir + "/y.pdf", "NET")},
         "IDS_Error_TskErr_AccessError_NetFolder",
         {}},
        {"a network and an unknown folder",
         {content("A", dir + "/x.pdf", "NET"), content("B", dir + "/y.pdf", "?")},
         "IDS_Error_LocalFileNotExist",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engineAnswers("0");
        clearError();
        selection = c.selection;
        QVHFileListCommonCtl::appExport(app("jp.example.nowait"));
        // Read without polling: the alert is raised within appExport itself.
        const auto error = lastError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->error->localizedDescription(), QLatin1String(c.message));
        EXPECT_EQ(error->alertStyle, QVHErrorInfo::AlertStyle::critical);
        // Gives a request sent too early the time to arrive; without it the check for an empty
        // record list could pass too soon.
        settle();
        EXPECT_TRUE(engine->records("ACTION_EXTER_EXPORT").isEmpty()) << "sent before OK";
        // Option 0 stands for the OK button. The export goes on from here with the files that are
        // left.
        ASSERT_TRUE(error->error->attemptRecovery(0, QString()));
        if (c.sentAfterOk.isEmpty()) {
            settle();
            EXPECT_TRUE(engine->records("ACTION_EXTER_EXPORT").isEmpty());
        } else {
            // "B" is dropped and the others keep their order.
            EXPECT_EQ(exports().first().value("FILEIDS").toStringList(), c.sentAfterOk);
        }
        engine.reset();
    }
}

TEST_F(SendTo, RequestOptionFormatAndWhoIsWaitedFor) {
    struct Case {
        const char* name;
        QVDisplayAppObject app;
        int option;
        int format;
        bool waits;
    };
    QVDisplayAppObject print = printLauncherApp();
    // Type 3 asks for option 2, while types 2 and 4 ask for option 1. The format goes out as the
    // application states it, here 2, 1 and 6, and the launcher's is 0. A wait needs Wait 1 in the
    // settings, except for the launcher, which has no entry there and is waited for all the same.
    const Case cases[] = {
        {"another maker's extension", app("jp.example.nowait", 3, 2), 2, 2, false},
        {"an application that is waited for", app("jp.example.waits", 2, 1), 1, 1, true},
        {"an application without settings", app("jp.example.unknown", 4, 6), 1, 6, false},
        {"the print launcher, waited for whatever the settings", print, 1, 0, true},
    };
    selection = {content("A", dir + "/a.pdf"), content("B", dir + "/b.pdf")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No process named: a wait that has nothing to wait for ends at the answer.
        engine = startEngine({"ACTION_EXTER_EXPORT delay 60000"});
        QVHFileListCommonCtl::appExport(c.app);
        // The answer is held back for a minute, so the wait state is examined while the request is
        // still open.
        const QVariantMap sent = exports().first();
        EXPECT_EQ(sent.value("FILEIDS").toStringList(), (QStringList{"A", "B"}));
        EXPECT_EQ(sent.value("EXPORT_OPTION").toInt(), c.option);
        EXPECT_EQ(sent.value("EXPORT_FORMAT").toInt(), c.format);
        EXPECT_EQ(sent.value("EXPORT_APP_PATH").toString(), c.app.ApplicationLocation);
        EXPECT_EQ(windowHeld(), c.waits);
        EXPECT_EQ(isWaitingForExtApp(), c.waits);
        // Also called in the cases that wait for nothing, where it must leave the window free as
        // it was.
        cancelExtAppWait();
        EXPECT_TRUE(windowFree());
        engine.reset();
    }
}

TEST_F(SendTo, TheWaitEndsWhenTheApplicationExits) {
    qv::testing::ChildProcess child;
    // Sleeps far longer than the test lasts, so it ends only when it is killed.
    ASSERT_TRUE(child.start("sleep", {"600"}));
    engineAnswers("0", child.pid());
    selection = {content("A", dir + "/a.pdf")};
    QVHFileListCommonCtl::appExport(app("jp.example.waits"));
    // The pid becomes known once the reply is handled. Killing the child before that would test a
    // process already gone instead of one that exits during the wait.
    ASSERT_TRUE(waitUntil([&] { return extAppProcessIdentifier() == qint64(child.pid()); }));
    EXPECT_TRUE(windowHeld());
    // Time for a wrongly ended wait to show before the window is checked again.
    settle();
    EXPECT_TRUE(windowHeld()) << "the wait ended while the application runs";
    child.kill();
    EXPECT_TRUE(waitUntil([&] { return windowFree(); }));
    EXPECT_EQ(extAppProcessIdentifier(), std::nullopt);
}

TEST_F(SendTo, CancelLeavesAWaitForAnApplicationThatNeverEnds) {
    qv::testing::ChildProcess child;
    ASSERT_TRUE(child.start("sleep", {"600"}));
    engineAnswers("0", child.pid());
    selection = {content("A", dir + "/a.pdf")};
    QVHFileListCommonCtl::printSendLauncher();
    ASSERT_TRUE(waitUntil([&] { return extAppProcessIdentifier() == qint64(child.pid()); }));
    // Calling an empty std::function throws, so the test stops here if no callback was handed
    // over.
    ASSERT_TRUE(cancel);
    cancel();
    // Checked without polling: Cancel frees the window before it returns, although the child still
    // runs.
    EXPECT_TRUE(windowFree());
    // The child's later end changes nothing.
    child.kill();
    settle();
    EXPECT_TRUE(windowFree());
}

TEST_F(SendTo, TheProgressWindowsCloseButtonIsTheCancel) {
    ExtAppServices s = extAppServices();
    // With no hooks set, the wait uses the shared progress window. waitWindows is then never
    // touched, so this test asks isWaitingForExtApp and disabled directly.
    s.showWait = nullptr; // the shared progress window
    s.endWait = nullptr;
    setExtAppServices(s);
    engine = startEngine({"ACTION_EXTER_EXPORT delay 60000"});
    selection = {content("A", dir + "/a.pdf")};
    QVHFileListCommonCtl::printSendLauncher();
    // True straight after the call, with the reply a minute away: the wait begins with the request
    // and not with the answer.
    ASSERT_TRUE(isWaitingForExtApp());
    QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
    EXPECT_EQ(sheet->wndType(), QVHProgressWndType::extensionAppOpening);
    sheet->cancelBtnAction();
    EXPECT_FALSE(isWaitingForExtApp());
    EXPECT_TRUE(disabled.isEmpty());
    // The callback is dropped together with the wait, so a later press of the button finds nothing
    // of it to call.
    EXPECT_FALSE(sheet->extAppCancel);
}

TEST_F(SendTo, EveryBadOrFailedAnswerEndsTheWait) {
    // A pid that is gone by the time the answer arrives (a reused pid would be another process).
    pid_t gone = 0;
    {
        qv::testing::ChildProcess child;
        ASSERT_TRUE(child.start("true", {}));
        gone = child.pid();
        // Waiting for the end makes sure the process is gone before its number is used in a reply.
        ASSERT_TRUE(child.waitForFinished(10000));
    }
    struct Case {
        const char* name;
        QString code;
        std::optional<qint64> pid;
        bool alert; // a task error is shown
    };
    // Only the reply with code 5 shows an alert; the others end the wait silently. The last pid is
    // 1099511627776, whose lower 32 bits are all zero, so cutting it down to a 32-bit pid would
    // turn it into 0.
    const Case cases[] = {
        {"an error reply", "5", std::nullopt, true},
        {"an unknown code", "999", std::nullopt, false},
        {"a text code", "none", std::nullopt, false},
        {"success without a process", "0", std::nullopt, false},
        {"a process that is gone", "0", gone, false},
        {"a pid that is not a 32-bit number", "0", qint64(1) << 40, false},
    };
    selection = {content("A", dir + "/a.pdf")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearError();
        engineAnswers(c.code, c.pid);
        QVHFileListCommonCtl::appExport(app("jp.example.waits"));
        // Shows that the request did go out, so the free window below is the result of the answer
        // and not of an export that never happened.
        ASSERT_EQ(exports().size(), 1);
        EXPECT_TRUE(waitUntil([&] { return windowFree(); }));
        EXPECT_EQ(lastError().has_value(), c.alert);
        engine.reset();
    }
}

TEST_F(SendTo, AProcessOfAnotherUserIsNotWaitedFor) {
    // Only root may start a process under another user id, and the tool for it may not be
    // installed.
    if (::getuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "needs root and setpriv to start a process of another user";
    qv::testing::ChildProcess child;
    ASSERT_TRUE(child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sleep", "600"}));
    // setpriv runs sleep in its own process once it has changed the user.
    ASSERT_TRUE(waitUntil([&] {
        // The first number in the Uid line is the real user id. Until it reads 65534 the process
        // still belongs to the test's own user, and the answer must not name it before then.
        QFile status(QStringLiteral("/proc/%1/status").arg(child.pid()));
        return status.open(QIODevice::ReadOnly) && status.readAll().contains("\nUid:\t65534");
    }));
    engineAnswers("0", child.pid());
    selection = {content("A", dir + "/a.pdf")};
    QVHFileListCommonCtl::appExport(app("jp.example.waits"));
    // The sleep is still running here, so the wait ends because of whose process it is and not
    // because of an exit.
    EXPECT_TRUE(waitUntil([&] { return windowFree(); }));
    child.kill();
}

TEST_F(SendTo, ASilentOrVanishedEngineEndsTheWaitWithTheError) {
    // The peer holds its answer back for 60000 ms, so this much shorter limit runs out first.
    qvCommunicateClient().setRequestTimeoutMs(1500);
    engine = startEngine({"ACTION_EXTER_EXPORT delay 60000"});
    selection = {content("A", dir + "/a.pdf")};
    QVHFileListCommonCtl::appExport(app("jp.example.waits"));
    ASSERT_EQ(exports().size(), 1);
    EXPECT_TRUE(windowHeld());
    // Stopped only after the request has arrived and the wait is seen to hold, so the peer goes
    // away with the request still open.
    engine->stop();
    EXPECT_TRUE(waitUntil([&] { return windowFree(); }, 30000));
    // The bus error is shown (the store takes it on its own queue).
    EXPECT_TRUE(waitUntil([] {
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        const auto state = qv::redux::QVStore::shared()->currentState();
        // The state or the slice may still be empty when polled, so both are checked before the
        // code is read.
        const auto error = state ? sliceAs<QVHErrorInfo>(*state, "Error") : std::nullopt;
        return error && error->errorCode != 0;
    }));
}

TEST_F(SendTo, ApplicationListAndPrintCheck) {
    // The user's own application, and a daemon answer without lists: that application alone.
    for (const char* name : {"myviewer", "extension"}) {
        // Creates empty files at the two locations that the settings below name.
        QFile f(dir + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Written to the settings suite itself, which outlives the fixture, hence the remove further
    // down.
    qv::Defaults home{QString::fromLatin1(kHomeSettingsSuite)};
    home.setValue("Common", QVariantMap{{"Application List",
                                         QVariantList{QVariantMap{{"Application Name", "My Viewer"},
                                                                  {"Application Location", dir + "/myviewer"},
                                                                  {"Application Command", 100},
                                                                  {"Support Format", 0}}}}});
    setSettings({});
    auto apps = getApplicationFileList();
    // The test stops on any other size, since first needs an element.
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.first()->ApplicationLocation, dir + "/myviewer");
    // With the daemon's extension list the extension comes too.
    setSettings({}, {{"Extension App List",
                      QVariantList{QVariantMap{{"Application Type", 2},
                                               {"Application Bundle", "jp.example.extension"},
                                               {"Application Location", dir + "/extension"}}}}});
    apps = getApplicationFileList();
    QStringList locations;
    for (const auto& a : apps)
        locations << a->ApplicationLocation;
    // The daemon's extension comes before the user's own application, although that one was
    // configured first.
    EXPECT_EQ(locations, (QStringList{dir + "/extension", dir + "/myviewer"}));

    // The application menu offers them for a selection, each item carrying its application.
    QMenu menu;
    // Starts from a copy of the installed services, so the other hooks stay as SetUp made them.
    ExtAppServices withMenu = extAppServices();
    withMenu.extAppMenu = [&menu] { return &menu; };
    setExtAppServices(withMenu);
    const QVariantList one{content("A", dir + "/a.pdf")};
    // Besides giving its verdict, the check fills the menu from the application list; the next
    // lines count one action per application.
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforeExtApp(one));
    ASSERT_EQ(menu.actions().size(), apps.size());
    EXPECT_TRUE(menu.actions().first()->data().value<QVDisplayAppObjectPtr>());
    // A single content with this status makes the check refuse the whole selection, even though
    // the other one was accepted alone just before.
    QVariantMap busy = content("B", dir + "/b.pdf");
    busy.insert("processStatus", qint64(0x400));
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeExtApp({one.first(), busy}));
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeExtApp({}));
    home.remove("Common");

    const QVariantList pdf{content("A", dir + "/a.pdf")};
    // The second content has file type 4 where the first has 1, and this one is enough to refuse
    // printing for both.
    const QVariantList other{content("A", dir + "/a.pdf"), content("B", dir + "/b.bin", "LOCAL", 4)};
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforePrintFiles(pdf));
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePrintFiles(other));
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePrintFiles({}));
    // The same selection was accepted a moment ago, so only the launcher's absence can cause this
    // refusal.
    launcherInstalled = false;
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePrintFiles(pdf));
    // Put back so that the last refusal comes from the sidebar type alone.
    launcherInstalled = true;
    context.sidebarType = 12; // the trash
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePrintFiles(pdf));
}

} // namespace
