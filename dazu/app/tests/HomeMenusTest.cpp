// The home window's Folder and Profile menus as a user meets them: the real home application on the
// test's private bus and X server, the real registration engine over the library fixture and the real
// scan daemon in its no-device mode. The focus is in the content list (a document was clicked), not in
// the sidebar, when a menu command is chosen with the pointer; what the command does is read from the
// store (sqlite3) and from the window texts the program records. Skipped without Xvfb or xdotool.
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/CompanionRegistry.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <gtest/gtest.h>

using qv::testing::daemonPath;
using qv::testing::linesOf;
using qv::testing::tool;
using qv::testing::waitUntil;

namespace {

void stopPeers() {
    for (const char* name : {"QVXPC_PROCESS_MENUBAR", "QVXPC_PROCESS_QCLOUD"})
        if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
            qv::testing::signalOwnProcess(pid, SIGKILL);
}

// Where the pointer goes on the test's screen (1280 by 800; the home window, 1024 by 768, at 128, 16).
struct Spot {
    int x, y;
};
constexpr Spot kDocumentRow{588, 472};
// The toolbar's Scan button, which opens the scan window.
constexpr Spot kScanButton{207, 68};
constexpr Spot kProfileMenu{252, 26}, kNewProfileItem{296, 175}, kEditProfilesItem{296, 200};
constexpr Spot kFolderMenu{338, 26}, kNewFolderItem{376, 50}, kTrashItem{359, 150}, kPutBackItem{500, 200};
constexpr Spot kTrashRow{190, 157}, kFirstRow{588, 172};
constexpr Spot kApplicationMenu{170, 26}, kPreferencesItem{220, 75};
// The Basic page's first switch (scan window on connection), from the preferences window's corner.
constexpr Spot kFirstBasicSwitch{120, 157}, kUserNameField{360, 494};
// The rows of a window's own Profile menu, from the window's top edge.
constexpr int kFirstItem = 36, kItemHeight = 24;
// The first template of the add window's outline, below its menu bar and first group's row.
constexpr Spot kFirstTemplate{80, 75};
// The settings form's Advanced and file-format Options buttons, from the edit window's corner.
constexpr Spot kAdvancedButton{270, 553}, kFormatOptionsButton{481, 495};
// The detail window's file-format tab in its header, that pane's Options button and the window's
// Cancel, from the window's corner.
constexpr Spot kFileFormatTab{349, 47}, kPaneOptionsButton{507, 82}, kDetailCancel{442, 490};

class HomeMenus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        folder_ = QString::fromStdString(qv::testing::makeTempDir("homemenus"));
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override {
        if (home_.state() != QProcess::NotRunning) {
            home_.kill();
            home_.waitForFinished(10000);
        }
        engine_.reset();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10000)) daemon_.kill();
            daemon_.waitForFinished(10000);
        }
        stopPeers();
    }
    QString x(QStringList arguments) {
        arguments.prepend(QStringLiteral("xdotool"));
        return tool(arguments);
    }
    void click(Spot s) {
        x({"mousemove", "--sync", QString::number(s.x), QString::number(s.y), "click", "1"});
    }
    // The screen as it is now, kept beside the test's output for a failure's message.
    std::string screen(const char* name) {
        const QString path = folder_ + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        tool({QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), path});
        return " (screen: " + path.toStdString() + ")";
    }
    QStringList texts() const { return linesOf(folder_ + QStringLiteral("/window-texts.txt")); }
    // The visible window whose title starts with `title`, once it shows, with its top left corner
    // (and its width and height).
    bool waitForWindow(const QString& title, Spot* corner, Spot* size = nullptr) {
        QString id;
        if (!waitUntil(
                [&] {
                    id = x({"search", "--onlyvisible", "--name", u'^' + title}).section(u'\n', -1);
                    return !id.isEmpty();
                },
                120000))
            return false;
        for (const QString& line : x({"getwindowgeometry", "--shell", id}).split(u'\n')) {
            if (line.startsWith(QStringLiteral("X="))) corner->x = line.mid(2).toInt();
            if (line.startsWith(QStringLiteral("Y="))) corner->y = line.mid(2).toInt();
            if (size && line.startsWith(QStringLiteral("WIDTH="))) size->x = line.mid(6).toInt();
            if (size && line.startsWith(QStringLiteral("HEIGHT="))) size->y = line.mid(7).toInt();
        }
        return true;
    }
    bool windowGone(const QString& title) {
        return waitUntil(
            [&] {
                return x({"search", "--onlyvisible", "--name", u'^' + title}).isEmpty();
            },
            60000);
    }
    // Row `row` of the Profile menu that a profile window carries along its top edge at `corner`.
    void chooseInWindowMenu(Spot corner, int row) {
        click({corner.x + 30, corner.y + 12});
        click({corner.x + 60, corner.y + kFirstItem + row * kItemHeight});
    }
    QString alerts() const { return linesOf(folder_ + "/alerts.txt").join(u'\n'); }
    // The titles of the windows shown on the screen, for a failure's message.
    std::string shownTitles() {
        QStringList titles;
        for (const QString& id :
             x({"search", "--onlyvisible", "--name", "."}).split(u'\n', Qt::SkipEmptyParts))
            titles << u'"' + x({"getwindowname", id}) + u'"';
        return " (windows shown: " + titles.join(", ").toStdString() + ")";
    }
    // Asks the shown window whose title begins with `title` to close as a window manager's close
    // button does (the test's X server has no window manager).
    bool closeWithTheCloseButton(const QString& title) {
        const QString id = x({"search", "--onlyvisible", "--name", u'^' + title}).section(u'\n', -1);
        if (id.isEmpty()) return false;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start("python3", {QStringLiteral(QV_WM_CLOSE), id});
        return p.waitForFinished(qv::testing::programBoundMs(30000)) &&
               p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Clicks, with the pointer, the shown and enabled button `name` of the window whose object name is
    // `window` and whose title begins with `title`, raised first (the test's X server has no window
    // manager to raise it): where the button is, is read from the map the application writes.
    bool clickButton(const QString& title, const QString& window, const QString& name) {
        const QString id = x({"search", "--onlyvisible", "--name", u'^' + title}).section(u'\n', -1);
        if (id.isEmpty()) return false;
        x({"windowraise", id});
        QJsonArray rect;
        if (!waitUntil(
                [&] {
                    QFile f(folder_ + QStringLiteral("/window-map.json"));
                    if (!f.open(QIODevice::ReadOnly)) return false;
                    const QJsonArray widgets =
                        QJsonDocument::fromJson(f.readAll()).object().value("widgets").toArray();
                    for (const auto& value : widgets) {
                        const QJsonObject w = value.toObject();
                        if (w.value("name").toString() == name && w.value("in").toArray().contains(window) &&
                            w.value("enabled").toBool()) {
                            rect = w.value("rect").toArray();
                            return rect.size() == 4;
                        }
                    }
                    return false;
                },
                60000))
            return false;
        click({rect[0].toInt() + rect[2].toInt() / 2, rect[1].toInt() + rect[3].toInt() / 2});
        return true;
    }
    // Lines of a query on the library's store.
    QString query(const QString& sql) { return tool({QStringLiteral("sqlite3"), store_, sql}); }

    // The library, the engine, the daemon without a scanner (its no-device scanner) and the home
    // window with a document clicked in its content list.
    void open() {
        // The newcomer's tour (of this version) was seen and is over, and the setup wizard has run.
        qv::Defaults tutorial(QString::fromLatin1(qv::kSuitePrefix) +
                              QStringLiteral(".QuvindraTutorial.plist"));
        tutorial.setValue(QStringLiteral("tutorialVersion"), 1);
        tutorial.setValue(QStringLiteral("tutorialShown"), true);
        tutorial.setValue(QStringLiteral("tutorialSwitch"), false);
        const QString support = QString::fromStdString(qv::paths::suiteSupportDir());
        const QString notices = support + QStringLiteral("/ResidentNotices");
        QDir().mkpath(notices);
        qv::plist::writePlist(notices + QStringLiteral("/WizardStatus.plist"),
                              QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
        QString error;
        auto library = qv::testing::LibraryFixture::make(support, &error);
        ASSERT_TRUE(library) << error.toStdString();
        for (const auto& c : library->listed())
            if (c.title == QStringLiteral("Lease renewal")) chosen_ = c;
        for (const auto& c : library->contents())
            if (c.inTrash) trashed_ = c;
        ASSERT_TRUE(chosen_);
        store_ = library->storePath();
        library.reset();
        // Their extraction finished, so that the engine does not take them up again while the test
        // works (the sidebar waits for the engine's folder lists).
        ASSERT_NE(query(QStringLiteral("UPDATE Content SET processStatus = 2147745792; SELECT changes();")),
                  QStringLiteral("0"));

        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());
        // The daemon's no-device scanner, as the run script sets it up.
        const QString testMode = folder_ + QStringLiteral("/testmode");
        QDir().mkpath(testMode);
        QDir().mkpath(folder_ + QStringLiteral("/pages"));
        ASSERT_TRUE(qv::plist::writePlist(testMode + QStringLiteral("/QueltQvTestMode.plist"),
                                          QVariantMap{{"NoDeviceMode", 1},
                                                      {"RawFolderPath", folder_ + QStringLiteral("/pages")},
                                                      {"SerialNo", "NODEV000001"}},
                                          qv::plist::Format::Xml));
        QProcessEnvironment daemonEnvironment = QProcessEnvironment::systemEnvironment();
        daemonEnvironment.insert("QVH_TEST_MODE_DIR", testMode);
        daemonEnvironment.remove("QVH_RESIDENT_USB");
        daemon_.setProcessEnvironment(daemonEnvironment);
        daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
        daemon_.start(daemonPath(), {});
        ASSERT_TRUE(waitUntil(
            [&] {
                return QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DEVICE")) ==
                       pid_t(daemon_.processId());
            },
            60000));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QV_LAUNCH_REGISTRY",
                           qv::testing::writeHomeCompanionRegistry(folder_, daemonPath()));
        environment.insert("QV_ALERT_RECORD", folder_ + QStringLiteral("/alerts.txt"));
        environment.insert("QV_WINDOW_TEXTS_RECORD", folder_ + QStringLiteral("/window-texts.txt"));
        environment.insert("QV_WINDOW_MAP_RECORD", folder_ + QStringLiteral("/window-map.json"));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        home_.setProcessEnvironment(environment);
        home_.setProcessChannelMode(QProcess::ForwardedChannels);
        home_.start(QStringLiteral(QV_DAZU_MAIN_PATH), {});
        ASSERT_TRUE(home_.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return texts().contains(chosen_->title); }, 60000))
            << texts().join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                window_ = x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
                              .section(u'\n', -1);
                return !window_.isEmpty();
            },
            30000));
        x({"windowactivate", "--sync", window_});
        // The document's row: the content list takes the focus and the metadata panel shows it.
        click(kDocumentRow);
        ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Basic information")); }, 30000))
            << texts().join(u'\n').toStdString();
    }

    std::optional<qv::testing::LibraryContent> chosen_, trashed_;
    QString folder_, store_, window_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
    QProcess daemon_;
    QProcess home_;
};

} // namespace

// Folder ▸ New Folder works on the sidebar's selected folder while the focus is in the content list:
// a folder is added below it in the store and shown in the sidebar.
TEST_F(HomeMenus, NewFolderFromTheFolderMenuWhileTheContentListHasTheFocus) {
    const QString before = query(QStringLiteral("SELECT COUNT(*) FROM Folder;"));
    ASSERT_FALSE(before.isEmpty());
    click(kFolderMenu);
    click(kNewFolderItem);
    ASSERT_TRUE(
        waitUntil([&] { return query(QStringLiteral("SELECT COUNT(*) FROM Folder;")) != before; }, 60000))
        << "no folder was made; alerts: " << linesOf(folder_ + "/alerts.txt").join(u'\n').toStdString()
        << screen("newfolder");
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM Folder;")).toInt(), before.toInt() + 1);
    EXPECT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Default Folder")); }, 30000))
        << texts().join(u'\n').toStdString();
}

// Profile ▸ Edit Profiles… from the home window, with no profile window open: the scan window opens
// and its Edit button is pressed, so the edit window of the daemon's scanner comes up.
TEST_F(HomeMenus, EditProfilesFromTheProfileMenuOpensTheEditWindow) {
    click(kProfileMenu);
    click(kEditProfilesItem);
    const auto editWindowShown = [&] {
        for (const QString& t : texts())
            if (t.startsWith(QStringLiteral("Edit the profiles of"))) return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(editWindowShown, 120000))
        << texts().join(u'\n').toStdString() << screen("editprofiles");
    EXPECT_EQ(linesOf(folder_ + "/alerts.txt"), QStringList());
}

// The edit window's Advanced button opens the detail settings over it; its file-format tab's Options
// button opens the file-format option window over that, and Cancel closes each in turn. The form's
// own Options button then opens the same options as a window of their own.
TEST_F(HomeMenus, TheEditWindowsAdvancedButtonOpensTheDetailSettings) {
    click(kProfileMenu);
    click(kEditProfilesItem);
    const QString title = QStringLiteral("Edit the profiles of");
    Spot edit{0, 0};
    ASSERT_TRUE(waitForWindow(title, &edit)) << texts().join(u'\n').toStdString() << screen("editwindow");
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Advanced")); }, 60000))
        << texts().join(u'\n').toStdString() << screen("editwindow");
    click({edit.x + kAdvancedButton.x, edit.y + kAdvancedButton.y});
    const QString detailTitle = QStringLiteral("Detailed Settings");
    Spot detail{0, 0};
    ASSERT_TRUE(waitForWindow(detailTitle, &detail))
        << texts().join(u'\n').toStdString() << screen("advanced");
    // The file-format tab, chosen in the segmented header, shows its pane.
    const QString searchable = QStringLiteral("Make searchable PDF files");
    ASSERT_TRUE(waitUntil(
        [&] {
            click({detail.x + kFileFormatTab.x, detail.y + kFileFormatTab.y});
            return texts().contains(searchable);
        },
        60000))
        << texts().join(u'\n').toStdString() << screen("formattab");

    const QString optionsTitle = QStringLiteral("File Format Options");
    const auto cancelOptions = [&](const char* what) {
        Spot corner{0, 0}, size{0, 0};
        ASSERT_TRUE(waitForWindow(optionsTitle, &corner, &size)) << what << screen(what);
        // Cancel stands left of OK along the bottom edge.
        click({corner.x + size.x - 155, corner.y + size.y - 25});
        EXPECT_TRUE(windowGone(optionsTitle)) << what << screen(what);
    };
    click({detail.x + kPaneOptionsButton.x, detail.y + kPaneOptionsButton.y});
    ASSERT_NO_FATAL_FAILURE(cancelOptions("sheet"));
    click({detail.x + kDetailCancel.x, detail.y + kDetailCancel.y});
    EXPECT_TRUE(windowGone(detailTitle)) << screen("detailcancel");

    // The form's Options: the option window of its own, over the edit window (raised again: the
    // test's X server has no window manager to do it).
    const QString editID = x({"search", "--onlyvisible", "--name", u'^' + title}).section(u'\n', -1);
    ASSERT_FALSE(editID.isEmpty()) << screen("editgone");
    x({"windowraise", editID});
    click({edit.x + kFormatOptionsButton.x, edit.y + kFormatOptionsButton.y});
    ASSERT_NO_FATAL_FAILURE(cancelOptions("ownwindow"));
    EXPECT_EQ(alerts(), QString());
}

// The profiles the scan daemon keeps in its setting file, as plistutil reads it.
qsizetype storedProfiles() {
    const QString setting = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                            QString::fromLatin1(qv::kSuitePrefix) +
                            QStringLiteral(".QuvindraDazuSetting.plist");
    const QString xml = QString::fromStdString(qv::testing::makeTempDir("setting")) + "/setting.plist";
    tool({QStringLiteral("plistutil"), "-i", setting, "-f", "xml", "-o", xml});
    return qv::plist::readPlist(xml).toMap().value(QStringLiteral("Profiles")).toList().size();
}

// The profiles the scan daemon stores once it has written its setting file, which it does after it
// has started (on a loaded machine the file is still missing when the home window is up); 0 when it
// has none in time.
qsizetype profilesOnceStored() {
    qsizetype profiles = 0;
    waitUntil([&] { return (profiles = storedProfiles()) > 0; }, 60000);
    return profiles;
}

// The edit window runs modally, so the home window's menu bar takes no input while it is up: the
// window carries the Profile menu itself, and its Copy and Save act on the window's list. The copy
// reaches the scan daemon's setting file; Save ends the window.
TEST_F(HomeMenus, TheEditWindowsProfileMenuCopiesAndSavesAProfile) {
    const qsizetype before = profilesOnceStored();
    ASSERT_GT(before, 0) << "the scan daemon stored no profiles";
    // The profiles' save folder, which the setup wizard made.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder")));
    click(kProfileMenu);
    click(kEditProfilesItem);
    const QString title = QStringLiteral("Edit the profiles of");
    Spot edit{0, 0};
    ASSERT_TRUE(waitForWindow(title, &edit)) << texts().join(u'\n').toStdString() << screen("editwindow");
    // Its opening check has settled once the list can be used.
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Save")); }, 60000))
        << texts().join(u'\n').toStdString() << screen("editwindow");
    chooseInWindowMenu(edit, 1); // Copy Profile: the copy joins the list under a name of its own and is kept
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Standard_(1)")); }, 30000))
        << texts().join(u'\n').toStdString() << screen("copied");
    EXPECT_TRUE(waitUntil([&] { return storedProfiles() == before + 1; }, 60000))
        << "profiles stored: " << storedProfiles() << "; alerts: " << alerts().toStdString()
        << screen("copied");
    chooseInWindowMenu(edit,
                       3); // Save Profile (the cover the copy lays over the window leaves its menu bar free)
    EXPECT_TRUE(windowGone(title)) << "alerts: " << alerts().toStdString() << screen("saved");
    EXPECT_EQ(storedProfiles(), before + 1);
    EXPECT_EQ(alerts(), QString());
}

// The add window runs modally too and carries the Profile menu: with a template chosen, Add Profile
// there adds the profile as the window's Add button does, and the daemon keeps it.
TEST_F(HomeMenus, TheAddWindowsProfileMenuAddsTheChosenTemplatesProfile) {
    const qsizetype before = profilesOnceStored();
    ASSERT_GT(before, 0) << "the scan daemon stored no profiles";
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder")));
    click(kProfileMenu);
    click(kNewProfileItem);
    const QString title = QStringLiteral("Add a profile for");
    Spot add{0, 0};
    ASSERT_TRUE(waitForWindow(title, &add)) << texts().join(u'\n').toStdString() << screen("addwindow");
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Save on this computer")); }, 60000))
        << texts().join(u'\n').toStdString() << screen("addwindow");
    // The cover over the form says to choose a template, and goes once one is chosen.
    const QString cover = QStringLiteral("Choose a template on the left to start the new profile.");
    ASSERT_TRUE(texts().contains(cover)) << texts().join(u'\n').toStdString();
    click({add.x + kFirstTemplate.x, add.y + kFirstTemplate.y});
    ASSERT_TRUE(waitUntil([&] { return !texts().contains(cover); }, 30000))
        << texts().join(u'\n').toStdString() << screen("chosen");
    chooseInWindowMenu(add, 0); // Add Profile
    EXPECT_TRUE(waitUntil([&] { return storedProfiles() == before + 1; }, 60000))
        << "profiles stored: " << storedProfiles() << "; alerts: " << alerts().toStdString()
        << screen("added");
    EXPECT_TRUE(windowGone(title)) << "alerts: " << alerts().toStdString() << screen("added");
}

// Folder ▸ Trash ▸ Put Back works on the content list's selection in the trash while the focus is
// elsewhere in the window (the toolbar's search field): the content leaves the trash in the store.
TEST_F(HomeMenus, PutBackFromTheTrashMenuWhileTheFocusIsOutsideTheContentList) {
    ASSERT_TRUE(trashed_);
    const QString inTrash =
        QStringLiteral("SELECT isInTrash FROM Content WHERE title = '%1';").arg(trashed_->title);
    ASSERT_EQ(query(inTrash), QStringLiteral("1"));
    click(kTrashRow);
    ASSERT_TRUE(waitUntil([&] { return texts().contains(trashed_->title); }, 30000))
        << texts().join(u'\n').toStdString();
    // The trashed content chosen, then the focus moved on to the toolbar by the keyboard.
    click(kFirstRow);
    x({"key", "--clearmodifiers", "shift+Tab"});
    click(kFolderMenu);
    click(kTrashItem);
    click(kPutBackItem);
    EXPECT_TRUE(waitUntil([&] { return query(inTrash) == QStringLiteral("0"); }, 60000))
        << "still in the trash; alerts: " << linesOf(folder_ + "/alerts.txt").join(u'\n').toStdString()
        << screen("putback");
}

// The common settings the scan daemon keeps in its setting file, as plistutil reads it.
QVariantMap storedCommon() {
    const QString setting = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                            QString::fromLatin1(qv::kSuitePrefix) +
                            QStringLiteral(".QuvindraDazuSetting.plist");
    const QString xml = QString::fromStdString(qv::testing::makeTempDir("common")) + "/setting.plist";
    tool({QStringLiteral("plistutil"), "-i", setting, "-f", "xml", "-o", xml});
    return qv::plist::readPlist(xml).toMap().value(QStringLiteral("Common")).toMap();
}

// Quvindra Zove ▸ Preferences… opens the preferences window on its Basic page with the daemon's
// settings; a switch turned on there is in the daemon's setting file.
TEST_F(HomeMenus, PreferencesFromTheApplicationMenuSaveInTheDaemon) {
    const qint64 before = storedCommon().value(QStringLiteral("AutoStart")).toLongLong();
    click(kApplicationMenu);
    click(kPreferencesItem);
    Spot corner{0, 0};
    ASSERT_TRUE(waitForWindow(QStringLiteral("General"), &corner))
        << alerts().toStdString() << screen("menu");
    screen("preferences");
    click({corner.x + kFirstBasicSwitch.x, corner.y + kFirstBasicSwitch.y});
    EXPECT_TRUE(waitUntil(
        [&] { return storedCommon().value(QStringLiteral("AutoStart")).toLongLong() == (before ? 0 : 1); },
        60000))
        << "alerts: " << alerts().toStdString() << screen("switched");
    // A new user name in the user section is in the daemon's file once the field is left.
    click({corner.x + kUserNameField.x, corner.y + kUserNameField.y});
    x({"key", "--clearmodifiers", "ctrl+a"});
    x({"type", "--delay", "20", "Ann Lee"});
    x({"key", "--clearmodifiers", "Return"});
    EXPECT_TRUE(waitUntil(
        [&] {
            return storedCommon().value(QStringLiteral("UserName")).toString() == QStringLiteral("Ann Lee");
        },
        60000))
        << "alerts: " << alerts().toStdString() << screen("named");
    EXPECT_EQ(alerts(), QString());
}

// The scan, edit and add windows open again and again in one run of the home application: each is
// closed three times with each of the ways it has (its Cancel and Save buttons and the close button,
// as a window manager sends it) and opens once more each time. The scan window opens from the
// toolbar, the edit and add windows from the Profile menu. The profiles added reach the scan daemon's
// setting file.
TEST_F(HomeMenus, TheProfileWindowsOpenAgainAfterCancelSaveAndTheCloseButton) {
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder")));
    const qsizetype profiles = profilesOnceStored();
    ASSERT_GT(profiles, 0) << "the scan daemon stored no profiles";
    enum class Way { Cancel, Save, CloseButton };
    struct Case {
        const char* window;
        const char* title; // the beginning of its title
        const char* name;  // its object name in the window map
        const char* save;  // its button that keeps what it shows
        bool fromToolbar;  // opened by the toolbar's Scan button, else by `item` of the Profile menu
        Spot item;
        std::vector<Way> ways;
    };
    const Case cases[] = {
        {"scan window", "Scan$", "", "", true, {0, 0}, {Way::CloseButton}},
        {"edit window",
         "Edit the profiles of",
         "QVEditProfileWndController",
         "btnSave",
         false,
         kEditProfilesItem,
         {Way::Cancel, Way::Save, Way::CloseButton}},
        {"add window",
         "Add a profile for",
         "QVAddProfileWndController",
         "btnAdd",
         false,
         kNewProfileItem,
         {Way::Cancel, Way::Save, Way::CloseButton}},
    };
    const char* wayNames[] = {"Cancel", "Save", "the close button"};
    qsizetype added = 0;
    for (const Case& c : cases)
        for (const Way way : c.ways)
            for (int round = 1; round <= 3; ++round) {
                const std::string what =
                    std::string(c.window) + ", " + wayNames[int(way)] + ", round " + std::to_string(round);
                const QString title = QString::fromLatin1(c.title), name = QString::fromLatin1(c.name);
                // The home window is the active one again, as a window manager makes it.
                x({"windowactivate", "--sync", window_});
                if (c.fromToolbar) {
                    click(kScanButton);
                } else {
                    click(kProfileMenu);
                    click(c.item);
                }
                Spot corner{0, 0};
                ASSERT_TRUE(waitForWindow(title, &corner)) << what << shownTitles() << screen("opened");
                switch (way) {
                case Way::Cancel:
                    ASSERT_TRUE(clickButton(title, name, QStringLiteral("btnCancel")))
                        << what << screen("cancel");
                    break;
                case Way::Save:
                    if (QLatin1String(c.save) == QLatin1String("btnAdd")) {
                        // The add window adds what a template starts: the first one is chosen first,
                        // once the list shows (on a loaded machine it fills after the window maps).
                        const QString cover =
                            QStringLiteral("Choose a template on the left to start the new profile.");
                        ASSERT_TRUE(waitUntil(
                            [&] {
                                const QStringList shown = texts();
                                return shown.contains(QStringLiteral("Save on this computer")) &&
                                       shown.contains(cover);
                            },
                            60000))
                            << what << texts().join(u'\n').toStdString() << screen("templates");
                        x({"windowraise",
                           x({"search", "--onlyvisible", "--name", u'^' + title}).section(u'\n', -1)});
                        click({corner.x + kFirstTemplate.x, corner.y + kFirstTemplate.y});
                        ASSERT_TRUE(waitUntil([&] { return !texts().contains(cover); }, 30000))
                            << what << texts().join(u'\n').toStdString() << screen("chosen");
                        ++added;
                    }
                    ASSERT_TRUE(clickButton(title, name, QString::fromLatin1(c.save)))
                        << what << screen("save");
                    break;
                case Way::CloseButton:
                    ASSERT_TRUE(closeWithTheCloseButton(title)) << what;
                    break;
                }
                ASSERT_TRUE(windowGone(title))
                    << what << "; alerts: " << alerts().toStdString() << shownTitles() << screen("closed");
            }
    EXPECT_TRUE(waitUntil([&] { return storedProfiles() == profiles + added; }, 60000))
        << "profiles stored: " << storedProfiles() << ", expected " << profiles + added;
    // The second and third adds of one template ask whether its name may be taken again (the record
    // answers with the first button, which goes on); nothing else is shown.
    const QStringList shown = linesOf(folder_ + "/alerts.txt");
    EXPECT_EQ(shown.size(), added - 1) << alerts().toStdString();
    for (const QString& line : shown)
        EXPECT_TRUE(line.startsWith(QStringLiteral("IDS_MSG_SAMENAMEMSG"))) << line.toStdString();
}
