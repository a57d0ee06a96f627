// The main menu, its validation and the launch options, read through QAction state.
#include "AppDelegate.h"
#include "Broadcasts.h"
#include "MainController.h"
#include "MainMenu.h"
#include "Slices.h"

#include "dazu/contentlist/QVHContentCommands.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace qv::dazu::app;

namespace {

// Qt widgets need a QApplication first, so the tests that build a menu bar or show windows call
// this before anything else. Later calls return the same object. argc and argv are static because
// QApplication keeps referring to them after its constructor returns.
QApplication& app() {
    static int argc = 1;
    static char name[] = "QuvindraDazuMain_menu_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Puts a program name in front, as a real command line has, so an empty list still gives one
// element and the listed arguments start at index 1.
QStringList args(std::initializer_list<const char*> list) {
    QStringList out{QStringLiteral("QuvindraDazuMain")};
    for (const char* item : list)
        out << QString::fromLatin1(item);
    return out;
}

// Reads the action's own visible flag, so the bar need not be on screen. A path that finds nothing
// records a failure here and returns false. Without that check, a mistyped path in a list of
// hidden items would pass unnoticed.
bool visible(QMenuBar& bar, const char* path) {
    QAction* action = menuItem(&bar, QString::fromLatin1(path));
    EXPECT_NE(action, nullptr) << path;
    return action && action->isVisible();
}

} // namespace

// Each row gives the arguments after the program name, then the expected result of
// parseLaunchOptions. A missing or unreadable number falls back to 1, while an explicit 0 gives no
// options at all. "+8" reads as 8 and "-3" stays negative.
TEST(LaunchOptions, Table) {
    struct Case {
        std::initializer_list<const char*> arguments;
        bool controller;
        qint64 options;
        const char* recent;
        const char* folder;
        const char* cloudDoc;
        bool onlineUpdate;
        bool newProfile;
        int launchMode; // -1: none
    };
    const Case cases[] = {
        {{}, true, 1, "", "", "", true, false, -1},
        {{"-showOptions"}, true, 1, "", "", "", true, false, -1},
        {{"-showOptions", "0"}, false, 0, "", "", "", true, false, -1},
        {{"-showOptions", "abc"}, true, 1, "", "", "", true, false, -1},
        {{"-showOptions", "+8", "/tmp/recent.plist"}, true, 8, "/tmp/recent.plist", "", "", true, false, -1},
        {{"-showOptions", "16", "FOLDER-1"}, true, 16, "", "FOLDER-1", "", true, false, -1},
        {{"-showOptions", "1024", "DOC-9"}, true, 1024, "", "", "DOC-9", true, false, -1},
        {{"-showOptions", "2", "notOnlineUpdate"}, true, 2, "", "", "", false, false, -1},
        {{"-showOptions", "2", "addfromResident"}, true, 2, "", "", "", true, true, -1},
        // A parameter counts only for exactly its value.
        {{"-showOptions", "9", "/tmp/recent.plist"}, true, 9, "", "", "", true, false, -1},
        {{"-showOptions", "-3"}, true, -3, "", "", "", true, false, -1},
        {{"-launchMode", "4", "-showOptions", "32"}, true, 32, "", "", "", true, false, 4},
        {{"-launchMode", "x"}, true, 1, "", "", "", true, false, -1},
        {{"-launchMode"}, true, 1, "", "", "", true, false, -1},
    };
    for (const Case& c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto parsed = parseLaunchOptions(arguments);
        // An ASSERT ends the whole test at the first mismatch, which also keeps the lines below
        // from reading an empty optional.
        ASSERT_EQ(parsed.has_value(), c.controller);
        // The "0" row stops here: it expects no value, so there are no fields to compare.
        if (!parsed) continue;
        EXPECT_EQ(parsed->options, c.options);
        EXPECT_EQ(parsed->recentlyScanPlsitPath, QString::fromLatin1(c.recent));
        EXPECT_EQ(parsed->folderId, QString::fromLatin1(c.folder));
        EXPECT_EQ(parsed->selCloudDocID, QString::fromLatin1(c.cloudDoc));
        EXPECT_EQ(parsed->isOnlineUpdate, c.onlineUpdate);
        EXPECT_EQ(parsed->isNewProfileAdd, c.newProfile);
        // An absent launch mode is folded to -1 to fit the table's int column, so a parsed -1
        // would look the same as none.
        EXPECT_EQ(parsed->launchMode.value_or(-1), c.launchMode);
        // The flag is expected for exactly 1024, so just the DOC-9 row wants it true.
        EXPECT_EQ(parsed->cloudDefaultsWritten, c.options == 1024);
    }
}

// Checks what create does by itself, then what showWindows adds. With 1024 the cloud defaults are
// already in place after create, before any window is asked for.
TEST(LaunchOptions, CloudDocumentAloneSwitchesToTheCloudAndWindowsFollowTheBits) {
    app();
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.QuvindraDazu"));
    auto controller = MainController::create(args({"-showOptions", "1024", "DOC-9"}));
    ASSERT_TRUE(controller);
    EXPECT_TRUE(qv::Defaults::standard()->boolValue(QStringLiteral("isQcloud")));
    EXPECT_EQ(qv::Defaults::standard()->integerValue(QStringLiteral("SelectedCloudItemType")), 7);
    // The defaults object is shared by the process, so a value left here would be seen by the code
    // that runs after it.
    qv::Defaults::standard()->remove(QStringLiteral("isQcloud"));

    // With options 0 the parser gives nothing, and create answers with an empty pointer.
    EXPECT_FALSE(MainController::create(args({"-showOptions", "0"})));
    // No window before showWindows, and only the windows the bits name.
    auto prefs = MainController::create(args({"-showOptions", "32"}));
    EXPECT_EQ(prefs->mainWC(), nullptr);
    prefs->showWindows();
    EXPECT_EQ(prefs->mainWC(), nullptr);
    EXPECT_EQ(prefs->log(), QStringList{QStringLiteral("preferences")});
    // 17 is 16 + 1, so two windows are due. The log comparison fixes their order as well: the main
    // window first, then the specified folder.
    auto both = MainController::create(args({"-showOptions", "17", "F"}));
    both->showWindows();
    ASSERT_NE(both->mainWC(), nullptr);
    EXPECT_TRUE(both->mainWC()->isVisible());
    EXPECT_EQ(both->log(), (QStringList{QStringLiteral("mainWindow"), QStringLiteral("specifiedFolder")}));
}

TEST(MainMenu, ItemsOnTheSelectedContentsSendTheContentListsCommands) {
    // The main menu's items that act on the selection reach the content list through the
    // responder chain; a command name the list does not answer leaves the item disabled for good.
    app();
    QMenuBar bar;
    buildMainMenu(&bar);
    // A path is a chain of zero-based positions: "2/6/0/3" takes top-level menu 2, its item 6,
    // that submenu's item 0, and item 3 inside it. Inserting or moving a menu item shifts the
    // paths after it, here and in the other tests.
    for (const char* path :
         {"2/2", "2/3", "2/4",   "2/6/0/0", "2/6/0/3", "2/6/1/0", "2/7", "2/8", "2/14", "3/4/1", "3/4/2",
          "4/3", "4/4", "4/5/0", "4/5/3",   "4/8",     "6/0",     "6/1", "6/2", "6/3",  "6/4"}) {
        QAction* item = menuItem(&bar, QString::fromLatin1(path));
        ASSERT_NE(item, nullptr) << path;
        // The action's objectName carries the command it sends, so a renamed command shows up here
        // as a mismatch.
        EXPECT_TRUE(qv::dazu::QVHContentCommands::isContentCommand(item->objectName()))
            << path << " sends " << item->objectName().toStdString();
    }
}

TEST(MainMenu, FolderItemsSendTheSidebarsCommands) {
    app();
    QMenuBar bar;
    buildMainMenu(&bar);
    // The names are compared whole, including the trailing colon.
    const std::pair<const char*, const char*> items[] = {{"3/0", "newFolderShowAction:"},
                                                         {"3/1", "addUserFolder_MainMenuAction:"},
                                                         {"3/2", "removeUserFolder_MainMenu:"},
                                                         {"3/3", "renameFolder_MainMenu:"}};
    for (const auto& [path, command] : items) {
        QAction* item = menuItem(&bar, QString::fromLatin1(path));
        ASSERT_NE(item, nullptr) << path;
        EXPECT_EQ(item->objectName(), QLatin1String(command)) << path;
    }
}

TEST(MainMenu, HiddenStateTable) {
    app();
    QMenuBar bar;
    buildMainMenu(&bar);
    struct Case {
        const char* name;
        // The rows fill this struct by position, so reordering its fields would silently change
        // what each row means. Values left out take the field's default.
        MenuModeState state;
        std::vector<const char*> shown, hidden;
    };
    // The fourth value is false in the last row and hides 8/9/2, which the all-default first row
    // shows, so that field's default cannot be false.
    const Case cases[] = {
        {"local",
         {},
         {"3", "6", "2/1", "2/4", "2/9", "2/15", "5/2", "1", "8/9", "8/9/2", "8/5"},
         {"8/15", "2/10", "2/13", "4/9", "8/7", "2/17", "5/10", "5/8", "8/11", "8/12", "8/13"}},
        {"cloud",
         {false, true},
         {"2/10", "2/11", "4/10", "8/7", "5/8", "2/15"},
         {"3", "6", "2/1", "2/4", "2/9", "5/2", "5/7", "4/5", "8/5", "2/17"}},
        {"data sync",
         {true, false},
         {"2/17", "2/18", "4/11", "5/9", "5/10", "5/8", "2/4"},
         {"3", "6", "2/1", "2/15", "2/10", "5/0", "4/12"}},
        {"manager", {false, false, true}, {"8/11", "8/15"}, {"1", "8/9", "8/12", "8/13"}},
        {"no FAQ, scanner listed, videos",
         {false, false, false, false, true, true},
         {"8/12", "8/13"},
         {"8/9/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One bar serves all the rows, so the update must show items again as well as hide them:
        // 2/4 is hidden by the cloud row and has to be back for the data sync row.
        menuHiddenStateUpdate(&bar, c.state);
        for (const char* path : c.shown)
            EXPECT_TRUE(visible(bar, path)) << path;
        for (const char* path : c.hidden)
            EXPECT_FALSE(visible(bar, path)) << path;
    }
}

TEST(MainMenu, TitlesFromTheStringTableAndTheComputedOnes) {
    app();
    QMenuBar bar;
    buildMainMenu(&bar);
    MenuModeState state;
    mainMenuTitleLanguageUpdate(&bar, state);
    struct Case {
        const char* path;
        const char* key;
    };
    // Both sides go through the string table, so this proves that the item uses the right key, not
    // that the key has a translation. The literal "File" below covers that.
    for (const Case& c :
         {Case{"2", "IDS_MainMenu_File"}, Case{"0/8", "IDS_MainMenu_QuvindraDazu_Quit"},
          Case{"2/6/0/2", "IDS_Menu_File_outputCardInfo_VCF"}, Case{"8/9/2", "IDS_MainMenu_Help_FAQ"},
          Case{"4/5/2", "IDS_Menu_File_TypeChange_Receipt"}, Case{"5/8", "IDS_QCloud_MainMenu_View_Update"}})
        EXPECT_EQ(menuItem(&bar, QString::fromLatin1(c.path))->text(),
                  localizedString(QString::fromLatin1(c.key)))
            << c.path;
    EXPECT_EQ(menuItem(&bar, QStringLiteral("2"))->text(), QStringLiteral("File")); // the table is shipped
    // This title is computed: it carries a count, which is 0 for a default state.
    EXPECT_EQ(menuItem(&bar, QStringLiteral("2/5"))->text(), QStringLiteral("Quick Look (0)"));
    // A second update on the same bar must replace titles already set: 4/5/2 goes from Receipt to
    // ReceiptInvoice, and 5/8 from the cloud update title to the data sync one.
    state.condorEzrAdded = true;
    state.dataSync = true;
    mainMenuTitleLanguageUpdate(&bar, state);
    EXPECT_EQ(menuItem(&bar, QStringLiteral("4/5/2"))->text(),
              localizedString(QStringLiteral("IDS_Menu_File_TypeChange_ReceiptInvoice")));
    EXPECT_EQ(menuItem(&bar, QStringLiteral("5/8"))->text(),
              localizedString(QStringLiteral("IDS_DATASYNCED_REFRESH_MENU_TITLE")));
    // A position past the end gives null, both at the top level and inside a menu.
    EXPECT_EQ(menuItem(&bar, QStringLiteral("9")), nullptr);
    EXPECT_EQ(menuItem(&bar, QStringLiteral("2/99")), nullptr);
}

TEST(MainMenu, BoundItemsAreValidatedBeforeShowingAndTriggering) {
    app();
    QMenuBar bar;
    buildMainMenu(&bar);
    // The validator below captures this by reference, so assigning to it changes the answer for
    // items that are already bound.
    QString allowed = QStringLiteral("importFiles:");
    QStringList performed;
    bindMainMenu(
        &bar, [&](QAction* item) { return item->objectName() == allowed; },
        [&](QAction* item) { performed << item->objectName(); });
    QAction* import = menuItem(&bar, QStringLiteral("2/1"));
    QAction* print = menuItem(&bar, QStringLiteral("2/3"));
    // Emitting the signal by hand runs the validation that opening the File menu would, without a
    // popup.
    emit menuItem(&bar, QStringLiteral("2"))->menu()->aboutToShow();
    EXPECT_TRUE(import->isEnabled());
    EXPECT_FALSE(print->isEnabled());
    // Import stays enabled from the last validation, which matters: Qt ignores trigger on a
    // disabled action, so the refusal would otherwise go untested.
    allowed.clear();
    import->trigger(); // stale enabled state: refused at the trigger
    EXPECT_TRUE(performed.isEmpty());
    EXPECT_FALSE(import->isEnabled());
    allowed = QStringLiteral("printFiles:");
    // Print is still disabled from the menu opening, so this passes only if validation runs again
    // and enables it before the trigger.
    EXPECT_TRUE(qv::appkit::validateAndTrigger(print));
    // Comparing the whole list also shows that the command ran once and that import left no entry.
    EXPECT_EQ(performed, QStringList{QStringLiteral("printFiles:")});
}

TEST(Startup, DefaultsAndSliceTables) {
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.QuvindraDazu"));
    AppDelegate::registerDefaults();
    auto* d = qv::Defaults::standard();
    EXPECT_TRUE(d->boolValue(QStringLiteral("IsFirstLaunch")));
    EXPECT_EQ(d->integerValue(QStringLiteral("thumbnailViewSliderBarValue")), 100);
    EXPECT_EQ(d->integerValue(QStringLiteral("currentIndexListModeTagKey")), 3);
    EXPECT_EQ(d->integerValue(QStringLiteral("SelectedCloudSyncItemType")), 41);
    EXPECT_EQ(d->stringValue(QStringLiteral("SortKey")), QStringLiteral("scanInfo.createDate"));
    // A registered default answers reads without being stored, so the value is true above and yet
    // not stored here.
    EXPECT_FALSE(d->isStored(QStringLiteral("IsFirstLaunch")));
    EXPECT_EQ(BroadcastHandlers::names().size(), 26);
    // Pins the zero-based position as well as the name, so inserting a handler before it fails
    // even if the count is updated.
    EXPECT_EQ(BroadcastHandlers::names().indexOf(QStringLiteral("ACTION_CONTENT_STATUS_CHANGE")), 17);
    EXPECT_EQ(mainWindowSliceKeys().size(), 15);
    EXPECT_EQ(reducersRemovedOnQuit().size(), 7);
    // The keys removed on quit must be a subset of the main window's: each of the 7 has to be
    // among the 15.
    for (const QString& key : reducersRemovedOnQuit())
        EXPECT_TRUE(mainWindowSliceKeys().contains(key)) << key.toStdString();
}
