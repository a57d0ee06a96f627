// The buttons of each notice kind over the slice of the real store: one kind x button table for the
// plain endings, then the firmware update with and without the Wi-Fi tool and the hand-over file,
// the deferred posts on an injected clock, the account page during a scan, the converter and the
// firmware tool reaching the stand-in helper through the launch registry, the folder update
// reaching a scripted engine on a private bus, and logs that are opened or deleted only inside the
// OcrError folder.
#include "../../state/tests/EngineLibrary.h"
#include "NoticeTestSupport.h"

#include "dazu/mainwindow/QVHNoticeActions.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/ChildProcess.h"

#include <QWidget>

#include <unistd.h>

using namespace qv::dazu;
using namespace notice_test;

namespace {

// A hard link of the stand-in helper under a name of its own in the test's folder.
QString helperAs(const QString& name) {
    const QString dir = QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/helpers");
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name;
    // A file left by an earlier call is reused. The link can fail, for instance across file
    // systems, and then a copy does the same job.
    if (!QFile::exists(path) && ::link(QV_FAKEHELPER_PATH, QFile::encodeName(path).constData()) != 0)
        QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), path);
    return path;
}

QString recordPath() {
    return QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/helpers-started.txt");
}

// The helpers started so far, one line each: name, then arguments, tab-separated.
QStringList started() {
    QFile f(recordPath());
    // No file means that no helper has reported yet, which counts as an empty list and not as an
    // error.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A post that was put off, kept with its delay. No timer runs: the test checks ms and calls work
// itself.
struct Deferred {
    int ms;
    std::function<void()> work;
};

class NoticeActions : public ::testing::Test {
protected:
    void SetUp() override {
        clearFolders();
        resetSlice();
        // The record is appended to by separate processes, so it is removed here to let started()
        // speak for this test alone.
        QFile::remove(recordPath());
        routesLocalizer() = [](const QString& key) { return key; };
        // The presenter takes ownership through the unique_ptr. The raw pointer is for reading the
        // alerts and is valid until TearDown sets another presenter.
        recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        auto* defaults = qv::Defaults::standard();
        // With both views off, the buttons post at once; tests of the deferred path switch one on
        // themselves.
        defaults->setValue(NoticeDefault::IsQcloud, false);
        defaults->setValue(NoticeDefault::IsDataSync, false);

        // The reset comes first, because it would undo the replacements below. Services not
        // replaced here, such as applicationSupportPath, keep their defaults.
        resetNoticeServices();
        NoticeServices& s = noticeServices();
        s.post = [this](const QString& name, const QVariantMap& info) { posts << qMakePair(name, info); };
        s.after = [this](int ms, std::function<void()> work) { deferred.push_back({ms, std::move(work)}); };
        s.isScanning = [this] { return scanning; };
        // Returning true reports the action as dispatched; the type and reducer name are kept as
        // one string for comparison.
        s.dispatchProfile = [this](const qv::redux::ActionPtr& action) {
            profileActions << action->type() + u' ' + action->reducerName();
            return true;
        };
        s.showLogText = [this](const QString& path, const QString& text) { shownLogs << path + u'|' + text; };
        s.updateFolder = [this](const QString& id) { folderUpdates << id; };

        auto& registry = qv::launch::Registry::shared();
        const QStringList record{QStringLiteral("--record"), recordPath()};
        registry.setProgram({QLatin1String(QUELTQVFIRMWAREUPDATE_BUNDLEID), helperAs("fwtool"), record, {}});
        registry.setProgram({QLatin1String(QVHCONVERTER_BUNDLEID), helperAs("converter"), record, {}});
        // The Wi-Fi tool is looked for among running processes, so the process id in its name
        // keeps a test run at the same time from being mistaken for it.
        wifiName = QStringLiteral("wifi%1").arg(::getpid());
        registry.setProgram({QLatin1String(QUELTQVWIFITOOL_BUNDLEID), helperAs(wifiName), {}, {}});
    }
    void TearDown() override {
        // The services hold lambdas that capture this fixture, so they must be dropped before it
        // is destroyed.
        resetNoticeServices();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        resetSlice();
        clearFolders();
    }
    // One notice of the kind in the slice, from its file.
    QVHNoticeFilePtr listed(QVHNoticeType type, const QVariantMap& info = {}) {
        // The current length of the slice is the index for at(), so notices listed one after
        // another get different ones.
        const auto notice = writtenNotice(type, at(int(slice().size())), info);
        QVHNoticeFileList list = slice();
        list << notice;
        // The action carries the whole list, so earlier notices are kept by copying the slice and
        // appending. The returned pointer is the one in the list, which lets endOf recognise it.
        dispatch(qv::redux::makeAction<qv::redux::BaseAction>(rawValue(QVHNoticeActionType::LoadInitState),
                                                              QStringLiteral("Notices"),
                                                              QVariant::fromValue(list)));
        return notice;
    }
    // The order matters: the tables hold these values as 0, 1 and 2, and name() uses them as an
    // index.
    enum class End { Kept, Read, Removed };
    // Tells what became of a notice from both the slice and the disk. The slice may hold the same
    // object or a replacement with the same file name; a replacement counts as read only if its
    // file says so too. A notice missing from the slice is removed only when its file is gone as
    // well.
    End endOf(const QVHNoticeFilePtr& notice) {
        // Pending work has to finish before the slice and the file are looked at, or the state
        // before the button would be reported.
        settle();
        const bool onDisk = QFile::exists(*notice->filePath());
        for (const auto& n : slice()) {
            if (n == notice) return onDisk && !n->isHasRead() ? End::Kept : End::Read;
            if (n->noticeFileName() == notice->noticeFileName() && n->isHasRead() &&
                notice::readDataFromPath(*notice->filePath()).value("IsHasRead").toBool())
                return End::Read;
        }
        return onDisk ? End::Kept : End::Removed;
    }
    QStringList postedNames() const {
        QStringList names;
        for (const auto& p : posts)
            names << p.first;
        return names;
    }
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : recorder->alerts())
            keys << a.key;
        return keys;
    }

    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    QList<QPair<QString, QVariantMap>> posts;
    std::vector<Deferred> deferred;
    QStringList profileActions, shownLogs, folderUpdates;
    QString wifiName;
    bool scanning = false;
};

// Turns an ending into a word, so that a failed comparison prints "kept" and "read" instead of
// numbers. The argument must be 0, 1 or 2.
const char* name(int end) {
    static const char* const names[] = {"kept", "read", "removed"};
    return names[end];
}

} // namespace

TEST_F(NoticeActions, PlainEndingsOfEachKindAndButton) {
    using T = QVHNoticeType;
    // One press of one button: the notice and its info go in, the ending and the names of the
    // posts come out.
    struct Row {
        T type;
        int button;
        QVariantMap info;
        int end; // 0 kept, 1 read, 2 removed
        QStringList posts;
    };
    const QVariantMap ocrWithIds{{"OCR_Error", QVariantMap{{"contentIDs", QVariantList{"c1", "c2"}}}}};
    // Several rows hold info of the wrong shape: a string where a dictionary or list is expected,
    // or numbers as ids. They end as read like the good ones but post nothing, so a damaged notice
    // can still be dismissed. Only lists of string ids lead to a post.
    const Row rows[] = {
        {T::quvindraImprovement, 1, {}, 1, {}},
        {T::qcloudPdfPagesError, 1, {}, 2, {}},
        {T::contentInfoChange, 1, {{"MetaInfo_Feedback", 1}}, 2, {}},
        {T::removeStreakErrorNotDazu, 1, {}, 2, {}},
        {T::migrationError, 1, {}, 1, {}},
        {T::ocrError, 1, {{"OCR_Error", "not a dictionary"}}, 1, {}},
        {T::removeStreakError,
         1,
         {{"Remove_Streak_Error", QVariantList{"c1"}}},
         1,
         {"ShouldSelectRecentScanNotification"}},
        {T::removeStreakError, 1, {{"Remove_Streak_Error", QVariantList{1, 2}}}, 1, {}},
        {T::removeStreakError, 1, {{"Remove_Streak_Error", "c1"}}, 1, {}},
        {T::ocrError, 2, ocrWithIds, 1, {"OcrFailedNotification"}},
        {T::ocrError, 2, {{"OCR_Error", QVariantMap{{"logPath", "/x"}}}}, 1, {}},
        {T::ocrError, 2, {{"OCR_Error", QVariantMap{{"contentIDs", "c1"}}}}, 1, {}},
        {T::quvindraImprovement, 2, {{"Quvindra Improvement Program", true}}, 1, {}},
        {T::contentInfoChange, 2, {}, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.type).toStdString() + " button " + std::to_string(row.button));
        // Posts are cleared for each row, while the notices of earlier rows stay in the slice.
        posts.clear();
        const auto notice = listed(row.type, row.info);
        if (row.button == 1)
            noticeFirstButtonAction(notice);
        else
            noticeSecondButtonAction(notice);
        EXPECT_STREQ(name(int(endOf(notice))), name(row.end));
        EXPECT_EQ(postedNames(), row.posts);
        // The table compares names alone, so this checks that a post also carries the ids it is
        // about.
        if (!posts.isEmpty()) {
            EXPECT_FALSE(posts[0].second.value("contentIds").toStringList().isEmpty());
        }
        EXPECT_TRUE(deferred.empty()) << "both view defaults are off: posted at once";
    }
    // Checked once after the whole table: none of these endings shows an alert or starts a helper.
    EXPECT_TRUE(recorder->alerts().isEmpty());
    EXPECT_TRUE(started().isEmpty());

    // A record of no known kind, and no record, do nothing.
    const auto stray = std::make_shared<QVHNoticeFile>();
    stray->setType("somethingElse");
    noticeFirstButtonAction(stray);
    noticeSecondButtonAction(nullptr);
    EXPECT_TRUE(posts.isEmpty() || postedNames() == QStringList{"OcrFailedNotification"});
}

TEST_F(NoticeActions, FirmwareUpdateWhileTheWifiToolRuns) {
    qv::testing::ChildProcess wifi;
    wifi.start(helperAs(wifiName), {QStringLiteral("--stay")});
    ASSERT_TRUE(wifi.waitForOutput(10000));
    ASSERT_TRUE(
        qv::testing::waitUntil([] { return QVHCommon::runningAppPid(kWifiToolAppIndex) > 0; }, 10000));
    QVProgressWndCtl::shareWndCtl()->loadWindow();
    QWidget mainWindow;
    // The property marks this plain widget as the main window, which is how the alert finds the
    // parent for its sheet.
    mainWindow.setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
    mainWindow.show();
    const auto notice = listed(QVHNoticeType::firmUpdate, {{"Firm_Update_ID", "DeviceType17"}});
    noticeFirstButtonAction(notice);
    // With the Wi-Fi tool running the notice is kept as read; in the next test, without the tool,
    // the same button removes it.
    EXPECT_STREQ(name(int(endOf(notice))), "read");
    EXPECT_EQ(postedNames(), QStringList{"CloseNoticeView"});
    EXPECT_EQ(alertKeys(), QStringList{"IDS_ERR_FirmUpdate_Plist_NotExist"});
    ASSERT_EQ(recorder->shown().size(), 1);
    EXPECT_TRUE(recorder->shown()[0].sheet);
    EXPECT_EQ(recorder->shown()[0].parent, &mainWindow) << "a sheet on the main window";
    EXPECT_TRUE(started().isEmpty()) << "the firmware tool is not started";
    // The other tests in this process use the same Wi-Fi tool name, so a tool left running would
    // send them down this path.
    wifi.kill();
}

TEST_F(NoticeActions, FirmwareUpdateWithAndWithoutTheHandOverFile) {
    QVProgressWndCtl::shareWndCtl()->loadWindow();
    const QString handOver =
        QString::fromStdString(qv::paths::applicationSupportDir()) + QLatin1String(kFirmwareHandOverSubPath);
    // A file left from an earlier run would start the tool, so the first case makes sure there is
    // none.
    QFile::remove(handOver);
    const auto without = listed(QVHNoticeType::firmUpdate);
    noticeFirstButtonAction(without);
    // Without the file the notice is removed all the same, and an error takes the place of the
    // launch.
    EXPECT_STREQ(name(int(endOf(without))), "removed");
    EXPECT_EQ(postedNames(), QStringList{"CloseNoticeView"});
    EXPECT_EQ(alertKeys(), QStringList{"IDS_ERR_FirmUpdate_Plist_NotExist"});
    EXPECT_TRUE(started().isEmpty());

    // The content is a bare placeholder; what differs from the first case is that the file exists.
    writeRaw(handOver, "<plist/>");
    const auto with = listed(QVHNoticeType::firmUpdate);
    noticeFirstButtonAction(with);
    EXPECT_STREQ(name(int(endOf(with))), "removed");
    // The tool is a separate process that writes its line some time after the launch, so the test
    // has to wait for it.
    ASSERT_TRUE(qv::testing::waitUntil([] { return !started().isEmpty(); }, 20000));
    // The path of the hand-over file is the one argument the tool gets: its name, a tab, then the
    // path.
    EXPECT_EQ(started(), QStringList{"fwtool\t" + handOver});
    EXPECT_EQ(recorder->alerts().size(), 1) << "no second error";

    noticeServices().applicationSupportPath = [] { return QString(); };
    const auto noFolder = listed(QVHNoticeType::firmUpdate);
    // Posts of the two earlier cases are still in the list and would hide whether this one posts.
    posts.clear();
    noticeFirstButtonAction(noFolder);
    EXPECT_STREQ(name(int(endOf(noFolder))), "removed");
    EXPECT_TRUE(posts.isEmpty()) << "nothing after the removal without the support folder";
}

TEST_F(NoticeActions, DeferredPostsAfterLeavingTheCloudOrDataSyncView) {
    auto* defaults = qv::Defaults::standard();
    // Each view is switched on alone, as the button of the round before has already switched the
    // other one off.
    for (const char* view : {NoticeDefault::IsDataSync, NoticeDefault::IsQcloud}) {
        SCOPED_TRACE(view);
        posts.clear();
        deferred.clear();
        defaults->setValue(view, true);
        const auto notice =
            listed(QVHNoticeType::removeStreakError, {{"Remove_Streak_Error", QVariantList{"c9"}}});
        noticeFirstButtonAction(notice);
        EXPECT_FALSE(defaults->boolValue(view)) << "switched off at once";
        EXPECT_TRUE(posts.isEmpty());
        EXPECT_STREQ(name(int(endOf(notice))), "read") << "read at once";
        // Exactly one piece of work is waiting, for 1000 ms. Running it by hand shows that the
        // post comes from there and not from the button directly.
        ASSERT_EQ(deferred.size(), 1u);
        EXPECT_EQ(deferred[0].ms, 1000);
        deferred[0].work();
        ASSERT_EQ(postedNames(), QStringList{"ShouldSelectRecentScanNotification"});
        // The ids must survive the wait: they are taken from the notice before the delay and are
        // still there when the post goes out.
        EXPECT_EQ(posts[0].second.value("contentIds"), QStringList{"c9"});
        EXPECT_EQ(posts[0].second.value("shouldCheckFiles"), true);
    }
    // The second button of an OCR error waits the same way.
    posts.clear();
    deferred.clear();
    // With both views on, the cloud view is the one that is left. The data sync view stays on,
    // which shows the order in which the two are looked at.
    defaults->setValue(NoticeDefault::IsQcloud, true);
    defaults->setValue(NoticeDefault::IsDataSync, true);
    noticeSecondButtonAction(
        listed(QVHNoticeType::ocrError, {{"OCR_Error", QVariantMap{{"contentIDs", QVariantList{"c3"}}}}}));
    EXPECT_FALSE(defaults->boolValue(NoticeDefault::IsQcloud));
    EXPECT_TRUE(defaults->boolValue(NoticeDefault::IsDataSync)) << "only the first view that is on is left";
    ASSERT_EQ(deferred.size(), 1u);
    deferred[0].work();
    EXPECT_EQ(postedNames(), QStringList{"OcrFailedNotification"});
}

TEST_F(NoticeActions, AccountPageAndConverter) {
    // The service reads this member at each call, so the same notice can be tried during a scan
    // and after it.
    scanning = true;
    const auto account = listed(QVHNoticeType::registerQuvindraAccount);
    noticeFirstButtonAction(account);
    EXPECT_STREQ(name(int(endOf(account))), "kept") << "during a scan only the warning is logged";
    EXPECT_TRUE(profileActions.isEmpty());
    scanning = false;
    // The first press left the notice untouched, so it can be pressed again. Now the preferences
    // action is dispatched and the notice goes.
    noticeFirstButtonAction(account);
    EXPECT_STREQ(name(int(endOf(account))), "removed");
    EXPECT_EQ(profileActions, QStringList{"##QVReduxKit-Preferences-Init## PreferenceCommon"});

    QWidget popoverWindow;
    // The action gets a child widget and not the window, so it has to find the window of the view
    // before it can close it.
    auto* view = new QWidget(&popoverWindow);
    popoverWindow.show();
    const auto convert = listed(QVHNoticeType::dataConvert);
    noticeFirstButtonAction(convert, view);
    EXPECT_STREQ(name(int(endOf(convert))), "read");
    EXPECT_FALSE(popoverWindow.isVisible()) << "the popover's window closes";
    ASSERT_TRUE(qv::testing::waitUntil([] { return !started().isEmpty(); }, 20000));
    // The converter gets two fixed arguments, "all" and "contain-manager", in this order.
    EXPECT_EQ(started(), QStringList{"converter\tall\tcontain-manager"});
}

TEST_F(NoticeActions, AddedFolderUpdatesEveryFolderThroughTheEngine) {
    // The code starts at -1, so a 0 shows that the callback ran and reported success.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // This peer is a process of its own that takes the engine's name on the bus and keeps a record
    // of each request. It has to be ready before the button sends one.
    qv::testing::BusPeer engine("QvhRegister", {"--name", "QVXPC_PROCESS_DBREGISTE"});
    ASSERT_TRUE(engine.ready());
    // The reset drops the recording updateFolder from SetUp, so the request really goes over the
    // bus. Posts are captured again, as the reset dropped that replacement too.
    resetNoticeServices();
    noticeServices().post = [this](const QString& n, const QVariantMap& i) { posts << qMakePair(n, i); };
    qv::Defaults::standard()->setValue(NoticeDefault::IsQcloud, true);
    qv::Defaults::standard()->setValue(NoticeDefault::IsDataSync, true);
    const auto notice = listed(QVHNoticeType::addUserFolder);
    noticeFirstButtonAction(notice);
    // Both views are switched off here, unlike the second button of an OCR error, which leaves
    // just the first one.
    EXPECT_FALSE(qv::Defaults::standard()->boolValue(NoticeDefault::IsQcloud));
    EXPECT_FALSE(qv::Defaults::standard()->boolValue(NoticeDefault::IsDataSync));
    EXPECT_STREQ(name(int(endOf(notice))), "removed");
    // The request arrives in another process, so its record can appear well after the button
    // returns.
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return !engine.records("ACTION_FOLDER_UPDATE").isEmpty(); }, 20000));
    EXPECT_EQ(engine.records("ACTION_FOLDER_UPDATE").first().value("OBJECTID"), QString());
}

// The same button answered by the real engine: a file put into a folder of the library with the
// file manager is a content of that folder once the update has run (read with sqlite3).
TEST_F(NoticeActions, AddedFolderUpdateThroughTheRealEngineRegistersWhatAppeared) {
    // The scripted peer can't register files, so without the real engine this test has nothing to
    // check.
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    // The data home is chosen before the library object exists, so that the library is set up in
    // the right place.
    enginetest::EngineLibrary::useVisibleDataHome();
    enginetest::EngineLibrary real;
    real.start({"Level 1", "Level 1/Level 2"});
    // A fatal failure inside start() leaves only that function. This line ends the test as well,
    // instead of letting it go on with a library that is half set up.
    ASSERT_FALSE(HasFatalFailure());
    // Any document of the library will do, as the test is about where the copies lie and not what
    // they hold.
    const QString sample = real.library->listed().front().fullPath;
    // One copy goes into a folder the engine already knows and the other into a folder it has
    // never seen, so both files and folders must be picked up.
    ASSERT_TRUE(QFile::copy(sample, real.home + "/Level 1/Level 2/Appeared.pdf"));
    ASSERT_TRUE(QDir().mkpath(real.home + "/Level 1/New"));
    ASSERT_TRUE(QFile::copy(sample, real.home + "/Level 1/New/Also.pdf"));
    // As with the scripted engine, the recording updateFolder has to go, or the request would end
    // in a list of the test.
    resetNoticeServices();
    noticeServices().post = [this](const QString& n, const QVariantMap& i) { posts << qMakePair(n, i); };
    noticeFirstButtonAction(listed(QVHNoticeType::addUserFolder));
    // The update runs in the engine while the test goes on, so the database is asked until the new
    // content shows up.
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Level 1/Level 2") == 1; }));
    const QString level1 = enginetest::EngineLibrary::rowOf(real.folders.value("Level 1"));
    // The new folder is a sub-folder of "Level 1" holding its one document.
    ASSERT_TRUE(enginetest::until([&] {
        // The join ties the document to its folder and the folder to its parent, so a document
        // registered under the wrong folder wouldn't count.
        return real.count("select count(*) from Content c join Folder f on c.contentFolder = f.Z_PK where "
                          "f.name = 'New' and f.parentFolder = " +
                          level1 + " and c.fileName = 'Also.pdf';") == 1;
    }));
    // One row exactly: the update must not register the same file twice.
    EXPECT_EQ(real.count("select count(*) from Content where fileName = 'Appeared.pdf';"), 1);
    // The files lie one level further down, so "Level 1" itself must stay without contents.
    EXPECT_EQ(real.contentsIn("Level 1"), 0);
}

TEST_F(NoticeActions, LogsOnlyInsideTheOcrErrorFolder) {
    const QString log = ocrFolder() + "/Notice_0001.ocrerr";
    writeRaw(log, "page 3 could not be read");
    // This file lies outside the OcrError folder and has to survive every notice below that names
    // it.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("victim")) + "/precious.txt";
    writeRaw(outside, "keep me");
    const QString link = ocrFolder() + "/Notice_0002.ocrerr";
    // The link has the place and the suffix of a real log but leads to the outside file, so
    // checking the path text alone would accept it.
    ASSERT_TRUE(QFile::link(outside, link));
    // The log path belongs inside the dictionary of the notice kind, and this builds that nesting
    // for an OCR error.
    auto ocr = [](const QString& path) { return QVariantMap{{"OCR_Error", QVariantMap{{"logPath", path}}}}; };

    const auto good = listed(QVHNoticeType::ocrError, ocr(log));
    // The plain case: a regular file directly in the folder is read, and its text is shown
    // together with its path.
    noticeFirstButtonAction(good);
    EXPECT_EQ(shownLogs, QStringList{log + "|page 3 could not be read"});
    EXPECT_STREQ(name(int(endOf(good))), "read");
    dispatch(QVHNoticeActionCreator::remove(good));
    EXPECT_FALSE(QFile::exists(log)) << "removing the notice deletes its log";

    // Five paths that must not count as logs: a file elsewhere, a link, a path that leaves the
    // folder through "..", a relative path and the folder itself.
    for (const QString& planted :
         {outside, link, ocrFolder() + "/../Notice/x", QString("relative.ocrerr"), ocrFolder()}) {
        SCOPED_TRACE(planted.toStdString());
        shownLogs.clear();
        // The migration error keeps its log path under a key of its own, so this loop covers the
        // second kind of notice with a log.
        const auto bad = listed(QVHNoticeType::migrationError,
                                {{"AssistantDB_Migration_Error", QVariantMap{{"logPath", planted}}}});
        noticeFirstButtonAction(bad);
        EXPECT_TRUE(shownLogs.isEmpty());
        // A refused path doesn't block the notice: it is marked as read although no log is shown.
        EXPECT_STREQ(name(int(endOf(bad))), "read");
        // Removing also deletes the log of a notice, so each path is tried against deletion as
        // well as against opening.
        dispatch(QVHNoticeActionCreator::remove(bad));
        EXPECT_TRUE(QFile::exists(outside));
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "a link is neither followed nor taken for a log";
    // The top-level "logPath" names nothing.
    const auto top = listed(QVHNoticeType::ocrError, {{"OCR_Error", QVariantMap()}, {"logPath", outside}});
    dispatch(QVHNoticeActionCreator::remove(top));
    EXPECT_TRUE(QFile::exists(outside));
}
