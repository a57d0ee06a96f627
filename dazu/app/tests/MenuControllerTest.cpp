// The main-menu controller and the application menu: validation read through QAction state, the
// commands' effects, and the folder update against a scripted engine on a private bus.
#include "../../state/tests/EngineLibrary.h"
#include "ApplicationMenu.h"
#include "MainMenu.h"
#include "MainMenuController.h"

#include "QVDispatch/NotificationCenter.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/BundleIds.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mutex>

using namespace qv::dazu;
using namespace qv::dazu::app;
using qv::testing::waitUntil;

// GoogleTest finds a PrintTo function through the namespace of the argument's type, so this one
// has to stand in the namespace of QString. It makes failed comparisons print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

// Widgets need the application object before the bus environment would make a plain one.
QApplication* const kApp = [] {
    // The platform plugin is chosen when the application object is constructed, so the variable
    // must be set first. With offscreen the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to the argument count and the argument array, so they are
    // static and last as long as the object, which is not deleted.
    static int argc = 1;
    static char name[] = "QuvindraDazuMain_menu_controller_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}();

// Stands in for the application around both menu controllers. Its fields are the answers to their
// questions, which a test sets before it validates or performs an item, and the commands they
// issue are written into events as short texts in the order they came. Dialogs answer at once, so
// a command without bus traffic is finished when perform returns.
class Env : public ApplicationMenuEnvironment {
public:
    // Replies arrive on the bus's receive queue: the record is shared with the test's thread.
    QStringList events;
    std::mutex mutex;
    void add(const QString& e) {
        std::lock_guard lock(mutex);
        events << e;
    }
    // Gives a copy made under the lock, so a test can search and compare it while replies are
    // still adding entries.
    QStringList snapshot() {
        std::lock_guard lock(mutex);
        return events;
    }
    QWidget window;
    // The starting point is a home window on screen with nothing in the way, so a test has to
    // switch on just the obstacle it is about.
    bool controller = true, windowShown = true, sheet = false, otherSheet = false, modal = false;
    bool tutorial = false, scanning = false, dataSync = false, searching = false;
    QString language = QStringLiteral("en-US");
    QVariantMap cloud;
    // By default there is a store state with an empty scan section. An unset optional is a
    // different case, and the log collection rules test it separately.
    std::optional<QVariantMap> state = QVariantMap{{"ScanState", QVariantMap{}}};
    QVariantList selection;
    bool downloaded = true;
    QString countryFile;

    QWidget* applicationMainWindow() override { return windowShown ? &window : nullptr; }
    QWidget* homeMainWindow() override { return windowShown ? &window : nullptr; }
    bool windowHasSheet(QWidget*) override { return sheet; }
    // otherSheet is a sheet on some other window: it shows up here but not in windowHasSheet,
    // which lets a test tell the two rules apart.
    bool anyWindowHasSheet() override { return sheet || otherSheet; }
    bool modalWindowRuns() override { return modal; }
    bool tutorialBlocks(const QString&) override { return tutorial; }
    bool isScanningStatus() override { return scanning; }
    bool wizardRunning() override { return false; }
    std::optional<QVariantMap> storeState() override { return state; }
    bool isDataSync() override { return dataSync; }
    QVariantList selectedFiles() override { return selection; }
    bool isSearching() override { return searching; }
    QString firstPreferredLanguage() override { return language; }
    bool hasMainController() override { return controller; }
    bool mainWindowVisible() override { return windowShown; }
    void showMainWindow() override { add("show"); }
    // The two notifications that close pop-overs are shortened to one word so that they can be
    // counted. Others become the name, the object and the keys of the user info, as in "post
    // sortFile 5". With an empty object the text ends in a blank, which the expected strings below
    // have to include.
    void post(const QString& name, const QVariant& object, const QVariantMap& userInfo) override {
        if (name == QLatin1String("closeDataSyncPopover") ||
            name == QLatin1String("CloseAddLabelPopoverForMetaNotification"))
            add("popover");
        else
            add(QStringLiteral("post %1 %2").arg(name, object.toString()) +
                (userInfo.isEmpty() ? QString() : u' ' + userInfo.keys().join(u',')));
    }
    bool dispatch(const qv::redux::ActionPtr& a) override {
        add("dispatch " + a->type());
        return true;
    }
    // Hands back one file at once, as if the user had picked it, so the import goes on within the
    // same call.
    void chooseFilesToImport(std::function<void(const QStringList&)> done) override { done({"/tmp/a.pdf"}); }
    void runProgressWindow(int type, const QString&) override {
        add(QStringLiteral("progress %1").arg(type));
    }
    void endProgressWindow() override { add("endProgress"); }
    void showSheetAlert(const QString& key, const QString&, const QStringList&, int,
                        std::function<void(int)> done) override {
        // The key is noted first and then button 0 is pressed, so in events the question stands
        // before whatever the answer sets off.
        add("sheet " + key);
        done(0);
    }
    bool openURL(const QUrl& url) override {
        add("open " + url.toString());
        return true;
    }
    // Runs the recovery step immediately, as if the user had dismissed the error.
    void showTaskError(int code, const QString&, std::function<void()> recovery) override {
        add(QStringLiteral("taskError %1").arg(code));
        recovery();
    }
    QVariant cloudInfo(const QString& key) override { return cloud.value(key); }
    // No value means that the download failed; otherwise the result is the path of the file the
    // test wrote.
    std::optional<QString> downloadCountryInfo() override {
        if (!downloaded) return std::nullopt;
        return countryFile;
    }
    QString countryCode() override { return QStringLiteral("US"); }
    QString localLanguage() override { return QStringLiteral("en"); }
    QString applicationVersion() override { return QStringLiteral("3.1.2"); }
    void showAlertMessage(const QString& key, const QString&) override { add("alert " + key); }
    bool openProfileWindow(int windowID) override {
        add(QStringLiteral("openProfileWindow %1").arg(windowID));
        return true;
    }
};

// Keeps the matching entries in their order. The prefix has to match from the start of the text,
// so "progress" finds "progress 14" but not "endProgress".
QStringList collect(const QString& prefix, const QStringList& events) {
    QStringList out;
    for (const QString& e : events)
        if (e.startsWith(prefix)) out << e;
    return out;
}

// Drives the controller over a real menu bar, with Env as its surroundings and the program's
// defaults as its stored state. Validation is also what refreshes check marks and visibility, so
// tests often call it for that effect and then read the action.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        buildMainMenu(&bar);
        auto* d = qv::Defaults::standard();
        // The defaults are shared by the whole program, so values written by an earlier test are
        // removed before the common starting values are set: index list mode 3, view mode 0 and a
        // sidebar selection of type 2.
        for (const char* key :
             {"SidebarSelectedItem", "currentViewModeTag", "currentIndexListModeTagKey", "currentSortModeKey",
              "ascendingTag", "SortKey", "isQcloud", "dataSyncSortKey", "dataSyncAscendingTag",
              "dataSyncCurrentViewModeTag", "metaInfosViewIsShownKey"})
            d->remove(QString::fromLatin1(key));
        setDefault("currentIndexListModeTagKey", 3);
        setDefault("currentViewModeTag", 0);
        sidebar(2);
    }
    static void setDefault(const char* key, const QVariant& value) {
        qv::Defaults::standard()->setValue(QString::fromLatin1(key), value);
    }
    // Stores the selection in the form the controller reads it, a map of type and object id. An
    // empty id stands for a selection without a folder to act on.
    static void sidebar(int type, const QString& id = QStringLiteral("FOLDER-1")) {
        setDefault("SidebarSelectedItem", QVariantMap{{"SelectedItemType", type}, {"SelectedItemObjID", id}});
    }
    // A path is a row of positions from the menu bar downwards, starting at 0: "5/5/4" is the
    // entry at position 4 in the submenu at position 5 of the menu at position 5.
    QAction* item(const char* path) { return menuItem(&bar, QString::fromLatin1(path)); }
    bool enabled(const char* path) { return controller.validateUserInterfaceItem(item(path)); }
    // Reads the mark as it stands. The item, or another one of its group, has to be validated
    // first for the mark to follow a changed default.
    bool checked(const char* path) { return item(path)->isChecked(); }
    void perform(const char* path) {
        // Clearing first means that events afterwards holds what this one command did and nothing
        // older.
        env.events.clear();
        controller.perform(item(path));
    }

    // The controller refers to the two members above it. Members are built in the order of
    // declaration and destroyed in reverse, so it has to stay last.
    QMenuBar bar;
    Env env;
    MainMenuController controller{env, &bar};
};

} // namespace

// Switches the obstacles on one at a time and back off again, so a refusal can be put down to a
// single cause.
TEST_F(Menu, SheetsModalsAndTheTutorial) {
    EXPECT_TRUE(enabled("5/6"));
    env.sheet = true;
    for (const char* path : {"5/6", "2/1", "0/1", "8/7"})
        EXPECT_FALSE(enabled(path)) << path;
    env.sheet = false;
    env.modal = true;
    EXPECT_FALSE(enabled("2/9"));
    env.modal = false;
    // The tutorial blocks the command, and the pop-overs stay.
    env.tutorial = true;
    // Emptied here because the earlier validations may have closed pop-overs; the counts below
    // start from nothing.
    env.events.clear();
    EXPECT_FALSE(enabled("5/6"));
    EXPECT_TRUE(env.events.isEmpty());
    env.tutorial = false;
    EXPECT_TRUE(enabled("5/6"));
    // One accepted validation closes both kinds of pop-over, hence two entries, while the refused
    // one above left none.
    EXPECT_EQ(env.events.count("popover"), 2);
    // The main window must be the home window.
    env.controller = false;
    EXPECT_FALSE(enabled("5/6"));
    // With no main window at all the item is enabled again. What blocks it is a main window that
    // is not the home window, not the absence of one.
    env.windowShown = false;
    EXPECT_TRUE(enabled("5/6"));
}

// Each row changes as little as it needs from the starting values and names the one item whose
// state it checks.
TEST_F(Menu, ValidationTable) {
    struct Case {
        const char* name;
        // Left as {} in rows that test the starting state; the empty function is tested before the
        // call, because calling it would throw.
        std::function<void(Env&)> setup;
        const char* path;
        bool enabled;
    };
    const Case cases[] = {
        {"import into a folder", {}, "2/1", true},
        {"import into a smart view", [](Env&) { sidebar(30); }, "2/1", false},
        {"import while searching", [](Env& e) { e.searching = true; }, "2/1", false},
        {"update in the trash", [](Env&) { sidebar(12); }, "5/0", false},
        {"summary while in summary", {}, "5/2", false},
        {"detail list from summary", {}, "5/3", true},
        {"thumbnails with an index list", [](Env&) { setDefault("currentIndexListModeTagKey", 1); }, "5/4",
         false},
        {"data-sync view modes",
         [](Env& e) {
             // Data sync has a view mode default of its own. Setting that to 1 makes 5/3 the mode
             // in force and so disables it, although currentViewModeTag is still 0, the value with
             // which 5/3 is enabled in an earlier row.
             e.dataSync = true;
             setDefault("dataSyncCurrentViewModeTag", 1);
         },
         "5/3", false},
        {"sort in the detail list", [](Env&) { setDefault("currentViewModeTag", 1); }, "5/5/4", false},
        {"sort in thumbnails", [](Env&) { setDefault("currentViewModeTag", 2); }, "5/5/4", true},
        {"sort in recently opened", [](Env&) { sidebar(11); }, "5/5/5", false},
        {"favourite in scan history", [](Env&) { sidebar(27); }, "5/6", false},
        {"favourite in an index view with an index list",
         [](Env&) {
             sidebar(21);
             setDefault("currentIndexListModeTagKey", 0);
         },
         "5/6", false},
        {"sort key with a sort mode", [](Env&) { setDefault("currentSortModeKey", 1); }, "5/5/1", false},
        {"search in the cloud", [](Env&) { setDefault("isQcloud", true); }, "2/9", false},
        {"search over an index list",
         [](Env&) {
             sidebar(20);
             setDefault("currentIndexListModeTagKey", 2);
         },
         "2/9", false},
        {"user data in the cloud", [](Env&) { setDefault("isQcloud", true); }, "2/15", false},
        {"preferences with a sheet elsewhere", [](Env& e) { e.otherSheet = true; }, "0/1", true},
        {"service status without an account", {}, "8/7", false},
        {"data-sync delete without selection", {}, "4/11", false},
        {"data-sync delete with selection", [](Env& e) { e.selection = {QVariantMap{}}; }, "4/11", true},
        {"reveal one file without a path", [](Env& e) { e.selection = {QVariantMap{}}; }, "2/16", false},
        {"converter launch", {}, "8/5/0", true},
    };
    for (const Case& c : cases) {
        // Called by hand to bring the shared defaults back to the starting values, since the
        // previous row may have changed them.
        SetUp();
        // The environment, menu bar and controller are new for each row, so no flag or item state
        // carries over. The setup runs after the controller has been built, which means the state
        // must be read at validation and not at construction.
        Env fresh;
        QMenuBar freshBar;
        buildMainMenu(&freshBar);
        MainMenuController freshController(fresh, &freshBar);
        if (c.setup) c.setup(fresh);
        EXPECT_EQ(freshController.validateUserInterfaceItem(menuItem(&freshBar, QString::fromLatin1(c.path))),
                  c.enabled)
            << c.name;
    }
}

// These actions belong to no menu bar: the controller has to recognise them by their object name
// alone.
TEST_F(Menu, PreferencesAndCollectLogRules) {
    QAction preferences(QStringLiteral("Preferences"));
    preferences.setObjectName(QStringLiteral("preferences:"));
    QAction collect(QStringLiteral("Collect"));
    collect.setObjectName(QStringLiteral("collectLog:"));
    EXPECT_TRUE(controller.validateUserInterfaceItem(&preferences));
    EXPECT_TRUE(controller.validateUserInterfaceItem(&collect));
    env.otherSheet = true; // a sheet on another window: preferences only
    EXPECT_FALSE(controller.validateUserInterfaceItem(&preferences));
    EXPECT_TRUE(controller.validateUserInterfaceItem(&collect));
    env.otherSheet = false;
    // A scan in progress shows in the store state as an entry under ScanState. It blocks the log
    // collection even though isScanningStatus still answers false.
    env.state = QVariantMap{{"ScanState", QVariantMap{{"Scan", QVariantMap{{"scanningSheetsInfo", 2}}}}}};
    EXPECT_FALSE(controller.validateUserInterfaceItem(&collect));
    // Without a store state it cannot be told whether a scan runs, and the item is refused.
    env.state.reset();
    EXPECT_FALSE(controller.validateUserInterfaceItem(&collect));
    env.scanning = true;
    EXPECT_FALSE(controller.validateUserInterfaceItem(&preferences));
}

// Validates one entry of a group and then reads its neighbours, since the marks of the whole group
// are brought up to date together.
TEST_F(Menu, CheckMarksAndHiddenItemsFollowTheDefaults) {
    setDefault("ascendingTag", true);
    // Called for its effect on the marks; the answer itself is not of interest here.
    enabled("5/5/4");
    EXPECT_TRUE(checked("5/5/4"));
    EXPECT_FALSE(checked("5/5/5"));
    // The sort key is stored as a name: draftDate corresponds to the entry 5/5/2, which gets the
    // mark although 5/5/0 is the one validated.
    setDefault("SortKey", "draftDate");
    enabled("5/5/0");
    EXPECT_TRUE(checked("5/5/2"));
    EXPECT_FALSE(checked("5/5/0"));
    // For this kind of selection no sort key is marked, whatever the stored one is.
    sidebar(11);
    enabled("5/5/0");
    for (const char* path : {"5/5/0", "5/5/1", "5/5/2", "5/5/3"})
        EXPECT_FALSE(checked(path)) << path;
    // Here the mark is on 5/5/0 even though draftDate is still stored, so the kind of selection
    // outweighs the default.
    sidebar(13);
    enabled("5/5/0");
    EXPECT_TRUE(checked("5/5/0"));
    // The data-sync sort key is stored as a number and not as a name: 2 marks 5/10/2. The order
    // false marks 5/10/5, the entry for descending.
    setDefault("dataSyncSortKey", 2);
    setDefault("dataSyncAscendingTag", false);
    setDefault("dataSyncCurrentViewModeTag", 0);
    EXPECT_TRUE(enabled("5/10/0"));
    EXPECT_TRUE(checked("5/10/2"));
    EXPECT_TRUE(enabled("5/10/4"));
    EXPECT_TRUE(checked("5/10/5"));
    // A Japanese first language hides the receipt transfer; an English one shows it again.
    env.language = QStringLiteral("ja-JP");
    EXPECT_FALSE(enabled("8/5/3"));
    EXPECT_FALSE(item("8/5/3")->isVisible());
    env.language = QStringLiteral("en-US");
    EXPECT_TRUE(enabled("8/5/3"));
    EXPECT_TRUE(item("8/5/3")->isVisible());
    EXPECT_FALSE(item("4/12")->isVisible());
    EXPECT_FALSE(item("8/12")->isVisible()); // no scanner listed
}

// Performs items without validating them first and checks the two outcomes a command can have
// here, a changed default or a recorded post or dispatch.
TEST_F(Menu, CommandsWriteDefaultsAndPost) {
    perform("5/3");
    EXPECT_EQ(qv::Defaults::standard()->integerValue(QStringLiteral("currentViewModeTag")), 1);
    // The same group of view items writes to a different default while data sync is shown, so the
    // ordinary view mode keeps its value.
    env.dataSync = true;
    perform("5/4");
    EXPECT_EQ(qv::Defaults::standard()->integerValue(QStringLiteral("dataSyncCurrentViewModeTag")), 2);
    env.dataSync = false;
    // The number posted is the position of the entry in its submenu, 5 here and 1 for the sort
    // mode below.
    perform("5/5/5");
    EXPECT_EQ(env.events, QStringList{"post sortFile 5"});
    perform("5/5/1");
    EXPECT_EQ(env.events, QStringList{"post sortModeChange 1"});
    // The data-sync order in force posts nothing; the other one posts.
    setDefault("dataSyncAscendingTag", true);
    perform("5/10/4");
    EXPECT_TRUE(env.events.isEmpty());
    perform("5/10/5");
    EXPECT_EQ(env.events, QStringList{"post sortFile 5"});
    // As with the order, choosing the key that is already in force posts nothing.
    setDefault("dataSyncSortKey", 3);
    perform("5/10/3");
    EXPECT_TRUE(env.events.isEmpty());
    // The metadata panel toggles only once its default is stored.
    perform("5/7");
    // Asks whether a value is stored, not whether it is false, because a missing value would read
    // as false too.
    EXPECT_FALSE(qv::Defaults::standard()->isStored(QStringLiteral("metaInfosViewIsShownKey")));
    setDefault("metaInfosViewIsShownKey", true);
    perform("5/7");
    // The toggle turns the stored true into false, and the second default asks for the change to
    // be animated.
    EXPECT_FALSE(qv::Defaults::standard()->boolValue(QStringLiteral("metaInfosViewIsShownKey")));
    EXPECT_TRUE(qv::Defaults::standard()->boolValue(QStringLiteral("showOrHideMetaInfosViewIsAnimatedKey")));
    perform("3/4/0");
    EXPECT_EQ(env.events, QStringList{"post shouldRemoveAllFromTrash MainMenuController IsUpdateAllFolders"});
    perform("5/8");
    // The blank at the end belongs to the text: this notification has no object.
    EXPECT_EQ(env.events, QStringList{"post UpdateCloudDocList "});
    // With data sync on, the same item dispatches an action to the store in place of the
    // notification.
    env.dataSync = true;
    perform("5/8");
    EXPECT_EQ(env.events, QStringList{"dispatch ##ActionType-File-getSyncfiles##"});
}

// The chooser in Env answers immediately, so the dispatch and the progress window are both
// recorded by the time perform returns. The refusals show an empty list, which means that not even
// an action was dispatched.
TEST_F(Menu, ImportGoesToTheSelectedFolderOnly) {
    perform("2/1");
    EXPECT_EQ(env.events, (QStringList{"dispatch ##ActionType-File-add##", "progress 5"}));
    sidebar(30);
    perform("2/1");
    EXPECT_TRUE(env.events.isEmpty());
    // The selection is a folder again afterwards, so the missing window is the one reason left for
    // doing nothing.
    env.windowShown = false;
    sidebar(2);
    perform("2/1");
    EXPECT_TRUE(env.events.isEmpty());
}

// JP and EU have pages of their own. A country without one, a missing value and a value that is
// not text, such as the number 3, all lead to the US page.
TEST_F(Menu, ServiceStatusPagesByRegion) {
    struct Case {
        QVariant country;
        const char* host;
    };
    for (const Case& c : {Case{"JP", "status-jp"}, Case{"EU", "status-eu"}, Case{"US", "status-us"},
                          Case{QVariant(), "status-us"}, Case{"FR", "status-us"}, Case{3, "status-us"}}) {
        env.cloud = {{"CountryInfo", c.country}};
        perform("8/7");
        // Fatal on purpose, because first() on the next line needs an entry.
        ASSERT_EQ(env.events.size(), 1);
        // Cuts off the five characters of "open " that Env puts in front of the address.
        const QUrl url(env.events.first().mid(5));
        EXPECT_TRUE(url.host().startsWith(QLatin1String(c.host))) << url.toString().toStdString();
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.path(), QStringLiteral("/Default"));
    }
}

// Starts a small script in place of the converter and reads back the arguments it was given, first
// through the static function and then through the menu item.
TEST_F(Menu, ConverterLaunchPassesItsArguments) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("converter"));
    const QString out = dir + QStringLiteral("/args.txt");
    const QString script = dir + QStringLiteral("/QvhConverter");
    {
        // The inner block closes the file before it is used: the script is then complete, and
        // Linux does not refuse to run it as a file open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script prints the number of arguments and then each argument, all followed by a bar,
        // so manager and DEV-1 give "2|manager|DEV-1|". It writes to a temporary name and renames
        // the file at the end, so the test cannot see a half-written result.
        f.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> \"" + out.toUtf8() + ".tmp\"\nmv \"" +
                out.toUtf8() + ".tmp\" \"" + out.toUtf8() + "\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int launched = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("AppDidLaunchNotification"), nullptr, [&](const qv::Notification& n) {
            // Other programs may announce their launch under the same notification, so the process
            // name is compared before counting.
            if (n.userInfo.value(QStringLiteral("process")) == QStringLiteral("DataConvert")) ++launched;
        });
    qv::launch::Registry::shared().setProgram({QString::fromLatin1(QVHCONVERTER_BUNDLEID), script, {}, {}});
    struct Case {
        const char* first;
        const char* second;
        const char* expected;
    };
    // An empty second argument must be left out altogether. Passing it as an empty string would
    // give a count of 2 in place of the expected "1|receipt|".
    for (const Case& c : {Case{"receipt", "", "1|receipt|"}, Case{"manager", "DEV-1", "2|manager|DEV-1|"}}) {
        // Removes the result of the run before, which would otherwise end the wait below at once
        // with old arguments.
        QFile::remove(out);
        ASSERT_TRUE(MainMenuController::launchConvertAPP(QString::fromLatin1(c.first),
                                                         QString::fromLatin1(c.second)));
        EXPECT_GT(MainMenuController::convertAppProcessIdentifier(), 0);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }, 10000));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.expected));
    }
    EXPECT_EQ(launched, 2);
    // The log transfer starts it with "all", like the whole transfer.
    QFile::remove(out);
    perform("8/5/4");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }, 10000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1|all|"));
    // Without the program nothing is posted.
    qv::launch::Registry::shared().setProgram(
        {QString::fromLatin1(QVHCONVERTER_BUNDLEID), dir + QStringLiteral("/missing"), {}, {}});
    EXPECT_FALSE(MainMenuController::launchConvertAPP(QStringLiteral("all"), QString()));
    // Two direct launches and the one from the menu make three; the failed launch added none.
    EXPECT_EQ(launched, 3);
    // The observer counts into a local variable, so it has to be removed before the test returns.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// Runs the whole exchange against a scripted engine: the update request, the question about
// missing files, the answer given by Env and the deletion request that follows from it.
TEST_F(Menu, FolderUpdateAsksAboutFilesNotFoundAndDeletesOnAnswer) {
    // Starts at a value that is not a success code, so a callback that did not run fails the check
    // as well. The check comes directly after the call, which therefore has to have reported its
    // result by then.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The set rules fill in the reply that the reply rule then sends: no error, three contents
    // without a file, and those not synchronised. The deletion request is answered without further
    // values.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                                 "ACTION_FOLDER_UPDATE set ERROR_CODE 0", "--on",
                                 "ACTION_FOLDER_UPDATE set OUT_KEY_DELDATA_COUNT 3", "--on",
                                 "ACTION_FOLDER_UPDATE set OUT_KEY_DELDATA_IS_SYNCED 0", "--on",
                                 "ACTION_FOLDER_UPDATE reply", "--on", "ACTION_FOLDER_UPDATE_DEL reply"});
    ASSERT_TRUE(engine.ready());
    // Update current folder with no folder id sends nothing.
    sidebar(2, QString());
    perform("5/0");
    EXPECT_TRUE(env.events.isEmpty());
    sidebar(2);
    perform("5/1"); // update all: the empty id
    // A deletion request can arrive only after the question was answered, so this one wait covers
    // the update, the sheet and the answer.
    ASSERT_TRUE(waitUntil(
        [&] { return !engine.records(QStringLiteral("ACTION_FOLDER_UPDATE_DEL")).isEmpty(); }, 20000))
        << env.events.join(u'\n').toStdString();
    // An empty object id asks for the update of all folders. The same command for a single folder
    // sent nothing without an id.
    EXPECT_EQ(engine.records(QStringLiteral("ACTION_FOLDER_UPDATE")).first().value("OBJECTID"), QString());
    const QVariantMap deletion = engine.records(QStringLiteral("ACTION_FOLDER_UPDATE_DEL")).first();
    // Agrees with the engine's answer above, which gave 0 for the synchronised state of the
    // missing contents.
    EXPECT_EQ(deletion.value("ISDELSYNCDATA"), false);
    EXPECT_EQ(deletion.value("OBJECTID"), QString());
    // Two progress windows are opened, 14 for the update and 8 for the deletion, so the work is
    // over when two ends have been recorded.
    EXPECT_TRUE(waitUntil([&] { return env.snapshot().count("endProgress") >= 2; }, 20000));
    EXPECT_EQ(collect("progress", env.snapshot()), (QStringList{"progress 14", "progress 8"}));
    EXPECT_EQ(collect("sheet", env.snapshot()),
              QStringList{"sheet IDS_UpdateLater_Detete_NotFoundFile_Message"});
    // During a scan with contents under edit nothing starts (no answer source here: nothing edited).
    qvCommunicateClient().invlidationConnection();
}

// The folder update against the real engine over a library: a file put into a folder with the file
// manager becomes a content, and a content whose file was deleted leaves the store once the
// question about it is answered with "Delete"; both read back with sqlite3.
TEST_F(Menu, FolderUpdateThroughTheRealEngineRegistersNewFilesAndDropsVanishedOnes) {
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    // Called before the library is made, so that the library is set up in the data directory
    // chosen here.
    enginetest::EngineLibrary::useVisibleDataHome();
    enginetest::EngineLibrary real;
    real.start({"Level 1"});
    // A fatal failure inside a helper returns from the helper only. Without this check the test
    // would go on with a library that did not start.
    ASSERT_FALSE(HasFatalFailure());
    const auto count = [&](const QString& sql) { return real.count(sql); };
    // A PDF content of the library loses its file; a copy of another one is put into "Level 1".
    std::vector<qv::testing::LibraryContent> pdfs;
    // Two single-page documents are needed: the first one is copied and stays as it is, the second
    // one loses its file.
    for (const auto& c : real.library->listed())
        if (c.fileType == 1 && c.pages == 1) pdfs.push_back(c);
    ASSERT_GE(pdfs.size(), 2u);
    const std::optional<qv::testing::LibraryContent> gone = pdfs[1];
    const QString added = real.home + "/Level 1/Put there.pdf";
    ASSERT_TRUE(QFile::copy(pdfs[0].fullPath, added));
    ASSERT_TRUE(QFile::remove(gone->fullPath));
    // The folder starts out empty, so the single content found in it later must be the file put
    // there now.
    ASSERT_EQ(real.contentsIn("Level 1"), 0);

    sidebar(2);
    perform("5/1"); // update all folders
    ASSERT_TRUE(enginetest::until([&] { return env.snapshot().count("endProgress") >= 2; }))
        << env.snapshot().join(u'\n').toStdString();
    // The question names the one vanished content; "Delete" (button 0) took it from the store.
    EXPECT_EQ(collect("sheet", env.snapshot()),
              QStringList{"sheet IDS_UpdateLater_Detete_NotFoundFile_Message"});
    EXPECT_EQ(collect("progress", env.snapshot()), (QStringList{"progress 14", "progress 8"}));
    // The rows are read from the database itself, so the deletion is polled for and not expected
    // the moment the progress window closes.
    ASSERT_TRUE(enginetest::until([&] {
        return count("select count(*) from Content where contentId = '" + gone->contentId + "';") == 0;
    }));
    EXPECT_EQ(real.contentsIn("Level 1"), 1);
    // Looks for the new name together with the row of its folder, so a content registered under
    // another folder would not count.
    EXPECT_EQ(count("select count(*) from Content where fileName = 'Put there.pdf' and contentFolder = " +
                    enginetest::EngineLibrary::rowOf(real.folders.value("Level 1")) + ";"),
              1);
    EXPECT_TRUE(QFileInfo::exists(added)) << "registered in place";
    // Every other listed content kept its record and its file.
    for (const auto& c : real.library->listed())
        if (c.contentId != gone->contentId) {
            // The vanished content is still in the library's own listing, which is why it is left
            // out above. For the others both the record and the file must remain, so a deletion
            // that reached too far would show here.
            EXPECT_EQ(count("select count(*) from Content where contentId = '" + c.contentId + "';"), 1);
            EXPECT_TRUE(QFileInfo::exists(c.fullPath)) << c.fullPath.toStdString();
        }
    qvCommunicateClient().invlidationConnection();
}

// Checks how the page address is put together and which base addresses are turned down. The
// permitted hosts are passed in, so the result depends on nothing outside the test.
TEST(TermsOfUse, PageNameAndTheMakersHostsOnly) {
    const QStringList hosts{QStringLiteral("www.quelt.example")};
    CountryInfo info;
    info.eulaUrl = QStringLiteral("https://www.quelt.example/eula");
    info.countries = {QVariantMap{{"CountryCode", "US"}, {"CloudPlus", 0}},
                      QVariantMap{{"CountryCode", "JP"}, {"CloudPlus", 1}}};
    struct Case {
        const char* base;
        const char* country;
        const char* expected; // empty: refused
    };
    // The digit after qvheula follows the country's entry: US with CloudPlus 0 gives 1, JP with
    // CloudPlus 1 gives 3, and FR, which is not listed, gives 2. The version 3.1.2 is written
    // 3_1_2. A slash at the end of the base is not doubled. Plain http, another host, a user name
    // in the address and other schemes give no address.
    const Case cases[] = {
        {"https://www.quelt.example/eula", "US", "https://www.quelt.example/eula/qvheula1mac3_1_2en.html"},
        {"https://www.quelt.example/eula/", "JP", "https://www.quelt.example/eula/qvheula3mac3_1_2en.html"},
        {"https://www.quelt.example", "FR", "https://www.quelt.example/qvheula2mac3_1_2en.html"},
        {"http://www.quelt.example/eula", "US", ""},
        {"https://evil.example/eula", "US", ""},
        {"https://user@www.quelt.example/eula", "US", ""},
        {"file:///etc/passwd", "US", ""},
        {"javascript:alert(1)", "US", ""},
    };
    for (const Case& c : cases) {
        info.eulaUrl = QString::fromLatin1(c.base);
        const auto url = termsOfUseURL(info, QString::fromLatin1(c.country), QStringLiteral("3.1.2"),
                                       QStringLiteral("en"), hosts);
        // A refusal is an unset optional. It is turned into an empty string so that both outcomes
        // can be compared in the same way.
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.expected)) << c.base;
    }
}

TEST(TermsOfUse, DownloadedFileOpensThePageOrShowsTheError) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("eula"));
    Env env;
    ApplicationMenu menu(env);
    // Replaces the file that Env hands out as the download. It is closed when the function
    // returns, so the content is on disk before the menu reads it.
    auto write = [&](const QByteArray& xml) {
        env.countryFile = dir + QStringLiteral("/countryinfo.xml");
        QFile f(env.countryFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    };
    write("<CountryInfo><EulaUrl>https://www.quelt.example/eula</EulaUrl><Country code=\"US\" "
          "cloudPlus=\"0\"/></CountryInfo>");
    menu.useConditionAction();
    // Country US, language en and version 3.1.2 come from Env and are combined with the base
    // address from the file.
    EXPECT_EQ(env.events, QStringList{"open https://www.quelt.example/eula/qvheula1mac3_1_2en.html"});
    env.events.clear();
    write("<CountryInfo><EulaUrl>https://attacker.example/x</EulaUrl></CountryInfo>");
    menu.useConditionAction();
    // The file is well formed and names an address, but on a host that is not permitted. The user
    // sees the same alert as for a file that cannot be read, and nothing is opened.
    EXPECT_EQ(env.events, QStringList{"alert IDS_ERR_UseCondition_UnexpectedError"});
    env.events.clear();
    write("not xml");
    menu.useConditionAction();
    EXPECT_EQ(env.events, QStringList{"alert IDS_ERR_UseCondition_UnexpectedError"});
    env.events.clear();
    env.downloaded = false; // a failed download shows nothing
    menu.useConditionAction();
    EXPECT_TRUE(env.events.isEmpty());
}

// Covers the address of the video page and the state of the update and scan entries when the
// updater is missing or a scan runs.
TEST(HelpMenu, VideoPagesOnlineUpdateAndValidation) {
    const QString site = QStringLiteral("https://support.quelt.example");
    // The country decides and not the language: with ja as the language, US still gets the English
    // page.
    EXPECT_EQ(videoTutorialURL(site, "US", "ja", QString()).toString(),
              site + "/quvindra/r/video/video_en.html?v=200");
    EXPECT_EQ(videoTutorialURL(site, "JP", "ja", QString()).toString(),
              site + "/quvindra/r/video/video_jp.html?v=200");
    // The serial number is added as d, and left out when it is empty. The address is compared
    // fully encoded because the default text form would show %20 as a blank.
    EXPECT_EQ(videoTutorialURL(site, "JP", "ja", "S 1").toString(QUrl::FullyEncoded),
              site + "/quvindra/r/video/video_jp.html?v=200&d=S%201");
    // The updater missing: Help/3 disabled, the update reports its error.
    Env env;
    ApplicationMenu menu(env);
    // A stored path outranks a registered program, so a path that does not exist makes the updater
    // missing on whatever machine the test runs.
    qv::Defaults::standard()->setValue(QLatin1String(DeploymentSetting::OnlineUpdateApp),
                                       QStringLiteral("/nonexistent/updater"));
    QAction doNothing;
    doNothing.setObjectName(QStringLiteral("onlineUpdateDoNothing:"));
    EXPECT_FALSE(menu.validateUserInterfaceItem(&doNothing));
    menu.launchOnlineUpdateApplication(false);
    // Nothing is started, and the failure goes to the store as an error action.
    EXPECT_EQ(env.events, QStringList{"dispatch ##ActionType-Error-setError##"});
    QAction scan;
    scan.setObjectName(QStringLiteral("scanMenuAction:"));
    EXPECT_TRUE(menu.validateUserInterfaceItem(&scan));
    env.scanning = true;
    EXPECT_FALSE(menu.validateUserInterfaceItem(&scan));
    // The defaults are shared, and the next test expects the lookup by bundle identifier, which a
    // stored path would override.
    qv::Defaults::standard()->remove(QLatin1String(DeploymentSetting::OnlineUpdateApp));
}

// The update entries find the updater and its settings program by bundle identifier.
TEST(HelpMenu, TheUpdateEntriesStartTheUpdaterByBundleIdentifier) {
    QTemporaryDir dir;
    const QString updater = dir.filePath("RKXUpdater");
    QFile file(updater);
    // An empty file will do: the test only asks whether the program is there and may be run, and
    // does not start it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    auto& registry = qv::launch::Registry::shared();
    registry.setProgram({QString::fromLatin1(qv::dazu::RKXUPDATER_BUNDLEID), updater, {}, {}});
    Env env;
    ApplicationMenu menu(env);
    QAction doNothing;
    doNothing.setObjectName(QStringLiteral("onlineUpdateDoNothing:"));
    EXPECT_TRUE(menu.validateUserInterfaceItem(&doNothing));
    EXPECT_EQ(menu.onlineUpdateProgram(DeploymentSetting::OnlineUpdateApp, qv::dazu::RKXUPDATER_BUNDLEID),
              updater);
    // No file is made at this path. The lookup returns what is registered without requiring the
    // program to exist.
    registry.setProgram(
        {QString::fromLatin1(qv::dazu::RKXSETTING_BUNDLEID), dir.filePath("RKXSetting"), {}, {}});
    EXPECT_EQ(
        menu.onlineUpdateProgram(DeploymentSetting::OnlineUpdateSettingApp, qv::dazu::RKXSETTING_BUNDLEID),
        dir.filePath("RKXSetting"));
    // A path stored by an administrator wins over the registry.
    qv::Defaults::standard()->setValue(QLatin1String(DeploymentSetting::OnlineUpdateApp),
                                       QStringLiteral("/opt/u"));
    EXPECT_EQ(menu.onlineUpdateProgram(DeploymentSetting::OnlineUpdateApp, qv::dazu::RKXUPDATER_BUNDLEID),
              "/opt/u");
    // Takes the stored path away again so that it does not decide the lookup in later tests.
    qv::Defaults::standard()->remove(QLatin1String(DeploymentSetting::OnlineUpdateApp));
}

// The scan item starts the profile windows on the scan window the way the Scan button does, so that
// the store asks the scan daemon for its data.
TEST(ApplicationMenuScan, TheScanItemStartsTheScanWindow) {
    Env env;
    ApplicationMenu menu(env);
    QAction scan;
    scan.setObjectName(QStringLiteral("scanMenuAction:"));
    menu.perform(&scan);
    // The notification comes before the window is opened, and the order is part of the comparison.
    // It has no object, hence the blank at the end of the first text.
    EXPECT_EQ(env.snapshot(), (QStringList{"post openAITutorialWnd ", "openProfileWindow 0"}));
}
