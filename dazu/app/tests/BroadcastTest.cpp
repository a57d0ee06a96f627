// The broadcast handlers, fed through the bus client's routing, against a recording environment.
#include "Broadcasts.h"
#include "HomeEnvironment.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace qv::dazu::app;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open when Qt was built with one. With it a failed comparison prints
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

// The program that sends each broadcast (the client routes by sender).
QString senderOf(const QString& action) {
    // Only the exceptions are listed. An action found in none of the lists, ACTION_NOT_HANDLED
    // included, is sent as QVXPC_PROCESS_DBREGISTE, so a new broadcast from another program has to
    // be added here before a test can deliver it.
    static const QStringList device = {"ACTION_SCANNING_INFO",     "ACTION_SCANNING_SHEETS",
                                       "ACTION_SCANNING_FINISHED", "ACTION_DAZU_FIRMUPDATE",
                                       "ACTION_RES_ADDEZR",        "ACTION_RES_OPEN_MAIN_WINDOW"};
    static const QStringList cloud = {"ACTION_QCLOUD_UPDATE", "ACTION_DAZU_QCLOUD_PDFPAGES_ERROR",
                                      "ACTION_QCLOUD_OPENCLOUDMODE"};
    static const QStringList wizard = {"ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT",
                                       "ACTION_DAZU_REGISTER_QCLOUD_MODE",
                                       "ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE"};
    if (device.contains(action)) return QStringLiteral("QVXPC_PROCESS_DEVICE");
    if (cloud.contains(action)) return QStringLiteral("QVXPC_PROCESS_QCLOUD");
    if (wizard.contains(action)) return QStringLiteral("QVXPC_PROCESS_DAZU_WIZARD");
    if (action == QLatin1String("ACTION_SELECT_FOLDER"))
        return QStringLiteral("QVXPC_PROCESS_CONVERTER_TEST");
    return QStringLiteral("QVXPC_PROCESS_DBREGISTE");
}

// Gives the compact JSON text used in the recorded events. An invalid variant becomes "-", which
// keeps a missing payload apart from an empty string or an empty map. Map keys come out sorted, so
// the expected texts must list them in that order, as in "ISARRAY" before "UpdateScanData".
QString json(const QVariant& v) {
    if (!v.isValid()) return QStringLiteral("-");
    const QJsonValue value = QJsonValue::fromVariant(v);
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString()) return u'"' + value.toString() + u'"';
    // A JSON document holds an array or an object at its top, so a bare number or boolean is
    // wrapped in an array and the brackets are cut off again: 3 becomes [3] and then 3.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// Stands in for the application: calls with an effect are written to one list of texts in call
// order, and the questions are answered from the public fields. A test sets the fields, delivers a
// message and compares the whole list, so an extra, missing or reordered call fails it.
class Recorder : public BroadcastEnvironment {
public:
    QStringList events;
    bool storeFails = false;
    // The defaults describe an active application whose main window exists but is hidden, with
    // nothing in the way of opening a window. Tests change only what differs from that.
    bool controller = true, windowExists = true, windowVisible = false, active = true;
    bool tutorial = false, canOpen = true, profileStore = true, profileController = true;
    int openedWindows = 0;
    std::optional<ProfileCommonState> profileState;
    QVariantMap cloud;
    bool manager = false;
    QVariant isQcloud = false;
    // Null until a test sets it, which is how the environment says that there are no notices.
    qv::redux::ActionPtr notice;
    // The follow-up of the latest alert. It is empty until showTaskError has run, and calling it
    // then would throw.
    std::function<void()> lastRecovery;

    // The action is logged even when storeFails is set, so an attempt that failed can still be
    // counted. For a promise action the promise is run on the spot and the value given to its
    // second callback is logged after the action; the other two callbacks are ignored.
    bool dispatch(const qv::redux::ActionPtr& a) override {
        events << QStringLiteral("dispatch %1 %2 %3").arg(a->type(), a->reducerName(), json(a->payload()));
        if (auto promise = std::dynamic_pointer_cast<const qv::redux::PromiseAction>(a))
            promise->promise()([](const QVariant&) {},
                               [this](const QVariant& v) { events << QStringLiteral("resolved ") + json(v); },
                               [](const QVariant&) {});
        return !storeFails;
    }
    void post(const QString& name, const QVariant& object, const QVariantMap& userInfo) override {
        events << QStringLiteral("post %1 %2 %3").arg(name, json(object), json(userInfo));
    }
    // Runs the work in place, so its events are in the list before deliver() returns and no event
    // loop is needed.
    void onMain(std::function<void()> work) override { work(); }
    qv::redux::ActionPtr noticeAction() override { return notice; }
    void dataSyncUpdate(const QVariantMap& info) override {
        events << QStringLiteral("dataSync ") + json(info);
    }
    // Marks the path instead of reading a file: "/s.plist" gives "/s.plist#id", so the expected
    // text shows which path the handler asked for.
    QStringList objectIdsFromPlist(const QString& path) override { return {path + QStringLiteral("#id")}; }
    void updateMainMenu() override { events << QStringLiteral("menu"); }
    void updateMainMenuForVideoTutorial() override { events << QStringLiteral("videoMenu"); }
    bool hasMainController() override { return controller; }
    bool mainWindowExists() override { return windowExists; }
    bool mainWindowVisible() override { return windowVisible; }
    void showMainWindow() override { events << QStringLiteral("show"); }
    bool applicationIsActive() override { return active; }
    void activateApplication() override { events << QStringLiteral("activate"); }
    bool tutorialSwitch() override { return tutorial; }
    void setTutorialSwitch(bool on) override { events << QStringLiteral("tutorial %1").arg(on); }
    void closeTutorialIfScanWindowShown() override { events << QStringLiteral("closeTutorial"); }
    bool canOpenEnv() override { return canOpen; }
    bool hasProfileStore() override { return profileStore; }
    // Works like dispatch() but logs with "profile" in front, which tells the actions sent to the
    // profile store from those sent to the main store.
    bool dispatchProfile(const qv::redux::ActionPtr& a) override {
        events << QStringLiteral("profile %1 %2 %3").arg(a->type(), a->reducerName(), json(a->payload()));
        if (auto promise = std::dynamic_pointer_cast<const qv::redux::PromiseAction>(a))
            promise->promise()([](const QVariant&) {},
                               [this](const QVariant& v) { events << QStringLiteral("resolved ") + json(v); },
                               [](const QVariant&) {});
        return true;
    }
    bool openPreferences(qint64 page, bool fromMenu) override {
        events << QStringLiteral("preferences page %1 from menu %2").arg(page).arg(fromMenu);
        return true;
    }
    bool hasProfileController() override { return profileController; }
    int openedProfileWindows() override { return openedWindows; }
    std::optional<ProfileCommonState> profileCommonState() override { return profileState; }
    void showTaskError(int code, const QString& s, std::function<void()> recovery) override {
        events << QStringLiteral("taskError %1 %2").arg(code).arg(s);
        // Kept and not run, so that a test can play the button press itself.
        lastRecovery = std::move(recovery);
    }
    void confirmMsgCancel(const QString& s) override { events << QStringLiteral("confirm ") + s; }
    void endProgressWindow() override { events << QStringLiteral("endProgress"); }
    // The Files actions carry the data they were made from.
    static qv::redux::ActionPtr files(const char* type, const QVariant& data) {
        return qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(type),
                                                            QStringLiteral("Files"), data);
    }
    // The three builders differ in the type text alone, so the dispatched line shows which of them
    // the handler chose.
    qv::redux::ActionPtr fileRegister(const QVariant& d) override {
        return files("##ActionType-register##", d);
    }
    qv::redux::ActionPtr fileUpdateOCRFinished(const QVariant& d) override {
        return files("##ActionType-updateOCRFinished##", d);
    }
    qv::redux::ActionPtr fileUpdateStatus(const QVariant& d) override {
        return files("##ActionType-updateStatus##", d);
    }
    void dispatchAllOptionKindsAction() override { events << QStringLiteral("allOptionKinds"); }
    QVariant cloudInfo(const QString& key) override { return cloud.value(key); }
    QVariantMap customInstallInfo() override { return {{QStringLiteral("SilentConnect"), 0}}; }
    int initRestFrmwk(int postType, const QVariantMap& s) override {
        events << QStringLiteral("initRest %1 %2").arg(postType).arg(json(s));
        return 0;
    }
    bool managerInstalled() override { return manager; }
    QVariant isQcloudDefault() override { return isQcloud; }
    // A plain text in place of the real object, so a notification posted with it prints as
    // "delegate" in quotes.
    QVariant delegateObject() override { return QStringLiteral("delegate"); }
};

// Joins the real handlers, the real client and the recorder. GoogleTest builds a new fixture for
// each test, so changed fields do not reach the next test.
class Broadcasts : public ::testing::Test {
protected:
    void SetUp() override { handlers.install(client); }
    // The message as the bus client receives it: routed by its ACTION.
    QStringList deliver(const char* action, QVariantMap message = {}) {
        // Only the event list is emptied. Fields and flags keep their values from one delivery to
        // the next within a test, and several tests below build on that.
        env.events.clear();
        // The action and the sender become part of the message itself, so a handler that passes
        // the whole message on shows both in its event.
        message.insert(QStringLiteral("ACTION"), QString::fromLatin1(action));
        message.insert(QStringLiteral("SRC_NAME"), senderOf(QString::fromLatin1(action)));
        client.route(message);
        return env.events;
    }
    // Declared before the handlers, which are constructed with a reference to it; members are
    // built in this order and destroyed in reverse.
    Recorder env;
    BroadcastHandlers handlers{env};
    QVCommunicationClient client;
};

// The common start of the scan state events. The action type is compared letter by letter, so its
// spelling has to stay as the handlers send it.
const QString kScan = QStringLiteral("dispatch ##ActionTypv-OzavState-setScanState## ScanState ");

QVariantMap drowOut(QVariantList info, QVariant state) {
    return {{QStringLiteral("INFO"), info}, {QStringLiteral("DROWOUT_STATE_TYPE"), state}};
}
// The message uses these upper-case names, while the dispatched state carries the same numbers as
// "CompleteCount" and "TotalCount".
QVariantMap counts(int complete, int total) {
    return {{QStringLiteral("COMPLETE_COUNT"), complete}, {QStringLiteral("TOTAL_COUNT"), total}};
}
// Puts the list under "Content" and leaves the extra entries beside it: record("updated", {"a"},
// {{"K", 1}}) is {"Content":{"updated":["a"]},"K":1}.
QVariantMap record(const char* list, QVariantList items, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("Content"), QVariantMap{{QString::fromLatin1(list), items}});
    return extra;
}

} // namespace

// Each row gives one message and all the events it may cause, where an empty list means that the
// message is dropped. The rows share one environment, so a handler that leaves state behind does
// not belong in this table.
TEST_F(Broadcasts, ProgressAndPlainHandlersTable) {
    struct Case {
        const char* name;
        const char* action;
        QVariantMap message;
        QStringList expected;
    };
    // The rows pin down how strictly the fields are read. ScanningInfo 3 is dispatched, but "3" as
    // text is dropped. For recognition only the first entry of INFO counts, so 4 of 5 is reported
    // and 9 of 9 is not. State 0 is reported as complete and also refreshes the index, state 2 as
    // in progress, and state 4 not at all. An entry without a total is dropped, while a finished
    // scan without data sends an empty string.
    const Case cases[] = {
        {"scan status",
         "ACTION_SCANNING_INFO",
         {{"ScanningInfo", 3}},
         {kScan + R"({"Scan":{"scanningInfo":3}})"}},
        {"scan status as text", "ACTION_SCANNING_INFO", {{"ScanningInfo", "3"}}, {}},
        {"scan status missing", "ACTION_SCANNING_INFO", {}, {}},
        {"sheets",
         "ACTION_SCANNING_SHEETS",
         {{"Sheets", 2}},
         {kScan + R"({"Scan":{"scanningSheetsInfo":2}})"}},
        {"finished without payload",
         "ACTION_SCANNING_FINISHED",
         {},
         {kScan + R"({"Scan":{"scanFinishInfo":""}})"}},
        {"recognition complete",
         "ACTION_FILE_DROWOUT_DEAL",
         drowOut({counts(4, 5), counts(9, 9)}, 0),
         {"post updateIndexDataSource - {}",
          kScan + R"({"DrowOut":{"drowOutCompleteInfo":{"CompleteCount":4,"TotalCount":5}}})"}},
        {"recognition working",
         "ACTION_FILE_DROWOUT_DEAL",
         drowOut({counts(1, 5)}, 2),
         {kScan + R"({"DrowOut":{"drowOutInfo":{"CompleteCount":1,"TotalCount":5}}})"}},
        {"recognition state 4", "ACTION_FILE_DROWOUT_DEAL", drowOut({counts(1, 5)}, 4), {}},
        {"recognition empty list", "ACTION_FILE_DROWOUT_DEAL", drowOut({}, 0), {}},
        {"recognition without total",
         "ACTION_FILE_DROWOUT_DEAL",
         drowOut({QVariantMap{{"COMPLETE_COUNT", 1}}}, 1),
         {}},
        {"feedback default", "ACTION_FEEDBACK", {}, {kScan + R"({"FEEDBACK_STATUS":false})"}},
        {"feedback on",
         "ACTION_FEEDBACK",
         {{"FEEDBACK_STATUS", true}},
         {kScan + R"({"FEEDBACK_STATUS":true})"}},
        {"folder default", "ACTION_SELECT_FOLDER", {}, {R"(post shouldSelectSpecifiedFolder "" {})"}},
        {"folder",
         "ACTION_SELECT_FOLDER",
         {{"FOLDER_ID", "F1"}},
         {R"(post shouldSelectSpecifiedFolder "F1" {})"}},
        {"upload progress",
         "ACTION_UPLOAD_INFO_CHANGE",
         {{"INFO", QVariantMap{{"contentId", "c"}}}},
         {R"(dataSync {"contentId":"c"})"}},
        {"upload progress as list", "ACTION_UPLOAD_INFO_CHANGE", {{"INFO", QVariantList{}}}, {}},
        {"status",
         "ACTION_CONTENT_STATUS_CHANGE",
         {{"INFO", QVariantMap{{"s", 1}}}},
         {R"(dispatch ##ActionType-updateStatus## Files {"s":1})"}},
        {"status as list", "ACTION_CONTENT_STATUS_CHANGE", {{"INFO", QVariantList{QVariantMap{}}}}, {}},
        {"no notice files", "ACTION_DAZU_OCR_ERROR", {}, {}},
        {"cloud list", "ACTION_QCLOUD_UPDATE", {}, {"post UpdateCloudDocList - {}"}},
        {"unknown broadcast", "ACTION_NOT_HANDLED", {{"ScanningInfo", 1}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deliver(c.action, c.message), c.expected) << c.name;
}

TEST_F(Broadcasts, FailedDispatchIsPrintedAndNothingRetried) {
    env.storeFails = true;
    // Capturing has to start before the delivery, since GetCapturedStdout() returns just what was
    // printed after this call.
    testing::internal::CaptureStdout();
    // One event means one attempt, because the recorder logs failed dispatches too.
    EXPECT_EQ(deliver("ACTION_SCANNING_FINISHED").size(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to dispatch!"), std::string::npos);
}

TEST_F(Broadcasts, EightNoticeBroadcastsShareTheRefresh) {
    env.notice = qv::redux::makeAction<qv::redux::BaseAction>(QStringLiteral("##ActionType-Notice-Create##"),
                                                              QStringLiteral("Notices"), QStringList{"n"});
    // Counts the handlers whose complete output is the notice dispatch; one that did anything more
    // would not match. Adding or removing such a broadcast changes the 8 below.
    int refreshed = 0;
    // Every registered handler is called with nothing but its action and sender, so each must also
    // cope with a message that has no data.
    for (const QString& name : BroadcastHandlers::names())
        if (deliver(name.toLatin1().constData()) ==
            QStringList{QStringLiteral(R"(dispatch ##ActionType-Notice-Create## Notices ["n"])")})
            ++refreshed;
    EXPECT_EQ(refreshed, 8);
}

TEST(NoticeFiles, NoneGivesNoActionFilesGiveTheList) {
    const QString dir = QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Notice");
    // Works on the real notice folder below the suite's support directory, so whatever it held is
    // gone after this test.
    QDir(dir).removeRecursively();
    // Without files the result is a null action and not one with an empty list.
    EXPECT_EQ(createNoticeAction(), nullptr);
    QDir().mkpath(dir);
    // Created in the order b, a and expected as a, b, which shows that the list is sorted by name.
    // The files stay empty, so the action depends on their paths and not on their content.
    for (const char* name : {"b.plist", "a.plist"}) {
        QFile f(dir + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto action = createNoticeAction();
    // ASSERT stops the test here, since the next lines use the pointer.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->reducerName(), QStringLiteral("Notices"));
    EXPECT_EQ(action->payload().toStringList(),
              (QStringList{dir + QStringLiteral("/a.plist"), dir + QStringLiteral("/b.plist")}));
    QDir(dir).removeRecursively();
}

TEST_F(Broadcasts, ScannerAdditionsUpdateEachMenuOnce) {
    // The order of these deliveries matters. The first 1 updates the menu and sets both flags; the
    // same message again finds them set and does nothing. A 0 goes to the video tutorial's menu,
    // and neither 2 nor "1" as text is accepted.
    EXPECT_EQ(deliver("ACTION_RES_ADDEZR", {{"isAEDevice", 1}}), QStringList{"menu"});
    EXPECT_TRUE(env.isCondorEZRAdd && env.isCondorEZRNeedUpdate);
    EXPECT_TRUE(deliver("ACTION_RES_ADDEZR", {{"isAEDevice", 1}}).isEmpty());
    EXPECT_EQ(deliver("ACTION_RES_ADDEZR", {{"isAEDevice", 0}}), QStringList{"videoMenu"});
    EXPECT_TRUE(deliver("ACTION_RES_ADDEZR", {{"isAEDevice", 2}}).isEmpty());
    EXPECT_TRUE(deliver("ACTION_RES_ADDEZR", {{"isAEDevice", "1"}}).isEmpty());
}

TEST_F(Broadcasts, PreferencesOpenOnlyWhenNothingPreventsIt) {
    // The obstacles act differently: a running tutorial or a missing profile store leaves no
    // trace, while a refusal by canOpenEnv() still brings the application to the front.
    env.tutorial = true;
    EXPECT_TRUE(deliver("ACTION_REG_DB_OPENPERENCE").isEmpty());
    env.tutorial = false;
    env.canOpen = false;
    EXPECT_EQ(deliver("ACTION_REG_DB_OPENPERENCE"), QStringList{"activate"});
    env.canOpen = true;
    // The trailing 0 is the false of fromMenu, printed as a number.
    EXPECT_EQ(deliver("ACTION_REG_DB_OPENPERENCE"), QStringList{"preferences page 4 from menu 0"});
    env.profileStore = false;
    EXPECT_TRUE(deliver("ACTION_REG_DB_OPENPERENCE").isEmpty());
}

TEST_F(Broadcasts, MainWindowRequests) {
    // A selection request without a list of ids is still posted, with an empty "objectIds".
    const QString recentEmpty =
        QStringLiteral(R"(post ShouldSelectRecentScanNotification - {"objectIds":[]})");
    // Option 1 only shows the window, option 8 also asks for the recent scan to be selected, and
    // option 2 or a missing option does nothing.
    EXPECT_EQ(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 1}}), QStringList{"show"});
    EXPECT_EQ(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 8}}),
              (QStringList{"show", recentEmpty}));
    EXPECT_EQ(
        deliver("ACTION_DAZU_OPEN_MAIN_WINDOW",
                {{"OPEN_MAIN_WINDOW_OPTION", 8}, {"FILE_SELECTED_PLIST_ID", "/s.plist"}}),
        (QStringList{"show", R"(post ShouldSelectRecentScanNotification - {"objectIds":["/s.plist#id"]})"}));
    EXPECT_TRUE(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 2}}).isEmpty());
    EXPECT_TRUE(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {}).isEmpty());
    // 512: an active application shows only a hidden main window.
    env.windowVisible = true;
    EXPECT_TRUE(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 512}}).isEmpty());
    // This broadcast carries no option and gives the same results as option 512 in the states
    // tried here.
    EXPECT_TRUE(deliver("ACTION_RES_OPEN_MAIN_WINDOW").isEmpty());
    env.windowVisible = false;
    EXPECT_EQ(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 512}}),
              (QStringList{"show", recentEmpty}));
    EXPECT_EQ(deliver("ACTION_RES_OPEN_MAIN_WINDOW"), (QStringList{"show", recentEmpty}));
    // Now the window is visible but the application is not active, and that alone is enough to
    // show it again.
    env.windowVisible = true;
    env.active = false;
    EXPECT_EQ(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 512}}),
              (QStringList{"show", recentEmpty}));
    // Without a main controller option 8 still selects.
    env.controller = false;
    EXPECT_EQ(deliver("ACTION_DAZU_OPEN_MAIN_WINDOW", {{"OPEN_MAIN_WINDOW_OPTION", 8}}),
              QStringList{recentEmpty});
    // Unlike option 8 above, this request also drops the selection when there is no main
    // controller.
    EXPECT_TRUE(deliver("ACTION_RES_OPEN_MAIN_WINDOW").isEmpty());
}

TEST_F(Broadcasts, ScanFileAdd) {
    struct Case {
        const char* name;
        QVariantMap message;
        QStringList expected;
    };
    // Code 0 posts the new data, with ISARRAY false when the message lacks it. Any other code in
    // the table needs a session for its alert. Code 22 from scan 2 stays silent although it has
    // one, and so does 150, which is not a defined code. A message without INFO or without a code
    // is dropped.
    const Case cases[] = {
        {"saved",
         {{"ERROR_CODE", 0}, {"INFO", QVariantList{1}}, {"ISARRAY", true}},
         {R"(post ShouldUpdateScanDataNotification "delegate" {"ISARRAY":true,"UpdateScanData":[1]})"}},
        {"saved, plain text",
         {{"ERROR_CODE", 0}, {"INFO", "x"}},
         {R"(post ShouldUpdateScanDataNotification "delegate" {"ISARRAY":false,"UpdateScanData":"x"})"}},
        {"no INFO", {{"ERROR_CODE", 0}}, {}},
        {"no code", {{"INFO", "x"}}, {}},
        {"from scan 2", {{"ERROR_CODE", 22}, {"INFO", "x"}, {"FROMSCAN", 2}, {"SESSIONID", "S"}}, {}},
        {"not found", {{"ERROR_CODE", 22}, {"INFO", "x"}, {"SESSIONID", "S"}}, {"taskError 22 S"}},
        {"other code", {{"ERROR_CODE", 5}, {"INFO", "x"}, {"SESSIONID", "S"}}, {"taskError 5 S"}},
        {"undefined code", {{"ERROR_CODE", 150}, {"INFO", "x"}, {"SESSIONID", "S"}}, {}},
        {"no session", {{"ERROR_CODE", 5}, {"INFO", "x"}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deliver("ACTION_SCAN_FILE_ADD", c.message), c.expected) << c.name;
    // The buttons' follow-ups: the not-found alert confirms its session, the others end the progress.
    deliver("ACTION_SCAN_FILE_ADD", {{"ERROR_CODE", 22}, {"INFO", "x"}, {"SESSIONID", "S"}});
    // Removes the alert's own line, so that only the follow-up is compared.
    env.events.clear();
    // Plays the press of the alert's button.
    env.lastRecovery();
    EXPECT_EQ(env.events, QStringList{"confirm S"});
    // Code 7 stands for the codes other than 22; its follow-up ends the progress window and
    // confirms no session.
    deliver("ACTION_SCAN_FILE_ADD", {{"ERROR_CODE", 7}, {"INFO", "x"}, {"SESSIONID", "S"}});
    env.events.clear();
    env.lastRecovery();
    EXPECT_EQ(env.events, QStringList{"endProgress"});
}

TEST_F(Broadcasts, ContentInfoChange) {
    // Comes first in the full lists below, because the recorder answers a stored false for
    // "isQcloud". Standing alone, it means that the change itself was ignored.
    const QString tutorialEnd = QStringLiteral("closeTutorial");
    // Recognition finished, two records: one updated list, the later record's other entries win.
    EXPECT_EQ(
        deliver("ACTION_CONTENT_INFO_CHANGE",
                {{"OCR_Finished", 1},
                 {"ISARRAY", true},
                 {"INFO", QVariantList{record("updated", {"a"}, {{"K", 1}, {"L", 1}}),
                                       record("updated", {"b"}, {{"K", 2}})}}}),
        (QStringList{
            tutorialEnd, "allOptionKinds",
            R"(dispatch ##ActionType-updateOCRFinished## Files {"Content":{"deleted":[],"inserted":[],"updated":["a","b"]},"K":2,"L":1})"}));
    // Recognition finished, one record: the file register with the value unchanged, FROMSCAN unread.
    EXPECT_EQ(deliver("ACTION_CONTENT_INFO_CHANGE",
                      {{"OCR_Finished", 1}, {"FROMSCAN", 2}, {"INFO", QVariantMap{{"K", 1}}}}),
              (QStringList{tutorialEnd, R"(dispatch ##ActionType-register## Files {"K":1})"}));
    // Contents changed with folders.
    const QVariantMap withFolder{{"Folder", QVariantMap{{"F", 1}}}};
    // The order is part of the check: option kinds, files, the folder notification and then the
    // folder register. The option kind action has an empty reducer name, hence the two spaces in
    // its text. The folder action carries the record inside a list, and its promise resolves with
    // the "Folder" value alone.
    EXPECT_EQ(deliver("ACTION_CONTENT_INFO_CHANGE", {{"FROMSCAN", 1}, {"INFO", withFolder}}),
              (QStringList{tutorialEnd, R"(dispatch ##ActionType-OptionKind-register##  {"Folder":{"F":1}})",
                           R"(dispatch ##ActionType-register## Files {"Folder":{"F":1}})",
                           R"(post ShouldUpdateFolderNotification "delegate" {"IsUpdateAllFolders":true})",
                           R"(dispatch ##ActionType-Folder-Register## Folders [{"Folder":{"F":1}}])",
                           R"(resolved [{"F":1}])"}));
    // The same content from scan 2 changes nothing, unlike the finished recognition above.
    EXPECT_EQ(deliver("ACTION_CONTENT_INFO_CHANGE", {{"FROMSCAN", 2}, {"INFO", withFolder}}),
              QStringList{tutorialEnd});
    // A list of records merges the three lists and drops the records' other entries.
    EXPECT_EQ(
        deliver("ACTION_CONTENT_INFO_CHANGE",
                {{"ISARRAY", true},
                 {"INFO", QVariantList{record("inserted", {"i"}, {{"Folder", QVariantMap{}}}),
                                       record("deleted", {"d"}), QStringLiteral("junk")}}})
            .mid(1, 2),
        (QStringList{
            R"(dispatch ##ActionType-OptionKind-register##  {"Content":{"deleted":["d"],"inserted":["i"],"updated":[]}})",
            R"(dispatch ##ActionType-register## Files {"Content":{"deleted":["d"],"inserted":["i"],"updated":[]}})"}));
    // A list without ISARRAY is not a change set.
    EXPECT_EQ(deliver("ACTION_CONTENT_INFO_CHANGE", {{"INFO", QVariantList{}}}), QStringList{tutorialEnd});
    // The tutorial is touched only while "isQcloud" is stored false.
    for (const QVariant& cloud : {QVariant(true), QVariant()}) {
        env.isQcloud = cloud;
        EXPECT_EQ(deliver("ACTION_CONTENT_INFO_CHANGE", {{"FROMSCAN", 2}, {"INFO", withFolder}}),
                  QStringList());
    }
    env.isQcloud = false;
    env.tutorial = true;
    // With the switch on it is first set to off, logged as "tutorial 0", and then the tutorial is
    // closed. The recorder's setter only logs, so the field stays true.
    EXPECT_EQ(deliver("ACTION_CONTENT_INFO_CHANGE", {{"FROMSCAN", 2}, {"INFO", withFolder}}),
              (QStringList{"tutorial 0", tutorialEnd}));
}

TEST_F(Broadcasts, OpenCloudMode) {
    // The notification carries the whole message, including the two entries that deliver() adds.
    const QString posted = QStringLiteral(
        R"(post OpenCloudMode - {"ACTION":"ACTION_QCLOUD_OPENCLOUDMODE","SRC_NAME":"QVXPC_PROCESS_QCLOUD","x":1})");
    env.windowVisible = true;
    EXPECT_EQ(deliver("ACTION_QCLOUD_OPENCLOUDMODE", {{"x", 1}}), QStringList{posted});
    // A visible window is shown again when the application is not active, and before the
    // notification goes out.
    env.active = false;
    EXPECT_EQ(deliver("ACTION_QCLOUD_OPENCLOUDMODE", {{"x", 1}}), (QStringList{"show", posted}));
    // This checks the two conditions together, not each one alone.
    env.tutorial = true;
    env.controller = false;
    EXPECT_TRUE(deliver("ACTION_QCLOUD_OPENCLOUDMODE", {{"x", 1}}).isEmpty());
}

TEST_F(Broadcasts, CloudSignInCopiesTheAccountAndMergesForCloudScanners) {
    const QString init = QStringLiteral(R"(initRest 1 {"SilentConnect":0})");
    const QString icon = QStringLiteral(R"(post UpdateQcloudIcon - {"isDisplayQcloudIcon":true})");
    const QString merge =
        QStringLiteral("profile ##QVReduxKit-ProfileCommon-mergeCloudProfile## ProfileCommon -");
    // Starts with device type 18 and no current window. This type gets the account update below
    // but no merge; the change to 19 adds the merge.
    env.profileState = ProfileCommonState{QVariantMap{{"Other", 1}}, 18, 0};
    env.cloud = {{"AccountName", "Ann"}, {"UseQcloud", true}};
    // The update is laid over the existing settings: "Other" survives, the name comes from the
    // cloud data, and the colour 1 is sent although the cloud data here has none.
    const QString update = QStringLiteral(
        R"(profile ##QVReduxKit-PreferencesWnd-updateCommonSetting## PreferenceCommon {"AccountColor":1,"AccountName":"Ann","Other":1})");
    EXPECT_EQ(deliver("ACTION_DAZU_REGISTER_QCLOUD_MODE"), (QStringList{init, icon, update}));
    env.profileState->selectDeviceType = 19;
    EXPECT_EQ(deliver("ACTION_DAZU_REGISTER_QCLOUD_MODE"),
              (QStringList{init, icon, update, merge, R"(resolved "MERGE_AT_SIGNIN")"}));
    // An open profile window stops both the update and the merge, but not the connection and the
    // icon.
    env.profileState->currentWindowID = 3;
    EXPECT_EQ(deliver("ACTION_DAZU_REGISTER_QCLOUD_MODE"), (QStringList{init, icon}));
    env.profileState->currentWindowID = 0;
    // An installed manager has the same effect, tested with the window number back at 0 so that it
    // is the only cause.
    env.manager = true;
    EXPECT_EQ(deliver("ACTION_DAZU_REGISTER_QCLOUD_MODE"), (QStringList{init, icon}));
    env.manager = false;
    // The scan window's merge: only while the scan window is open.
    env.openedWindows = 2; // the preferences window only
    EXPECT_TRUE(deliver("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE").isEmpty());
    // The scan window is now added to the preferences window's 2. The device type is still 19 from
    // above.
    env.openedWindows = 3;
    EXPECT_EQ(deliver("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE"),
              (QStringList{merge, R"(resolved "MERGE_AT_SIGNIN")"}));
    // Without this entry cloudInfo() gives an invalid value, and the merge stops although the scan
    // window is open.
    env.cloud.remove("UseQcloud");
    EXPECT_TRUE(deliver("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE").isEmpty());
}

TEST_F(Broadcasts, ASecondInstallationReplacesTheFirst) {
    // Declared before the newer handlers, so it outlives the reference they keep to it.
    Recorder other;
    BroadcastHandlers newer{other};
    newer.install(client);
    // The returned list is the fixture recorder's own, so both recorders are read directly
    // instead.
    deliver("ACTION_SCANNING_FINISHED");
    EXPECT_TRUE(env.events.isEmpty());
    EXPECT_EQ(other.events.size(), 1);
}

TEST(ObjectIdPlist, ListOfStringsOrNothing) {
    const QString path = QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/ids.plist");
    // Creates the support folder when this test is the first to need it.
    QDir().mkpath(QFileInfo(path).path());
    qv::plist::writePlist(path, QVariantList{QStringLiteral("a"), 3, QStringLiteral("b")},
                          qv::plist::Format::Xml);
    // The number 3 is left out and not turned into text, and the strings around it keep their
    // order. A missing file gives an empty list instead of an error.
    EXPECT_EQ(getFileObjectIDFromPlist(path), (QStringList{"a", "b"}));
    EXPECT_TRUE(getFileObjectIDFromPlist(path + QStringLiteral(".missing")).isEmpty());
}
