// The quick-menu window on a virtual X server with the settings library's real data: its modes,
// keyboard and clicks, the hand-over it posts and the close prompt; pictures light, dark and right
// to left against the goldens in tests/goldens. Skipped without Xvfb; QV_UPDATE_GOLDENS=<names>
// writes the goldens instead.

#include "QQMAppController.h"
#include "QQMAppLaunchNotification.h"
#include "QQMAppLauncher.h"
#include "QQMButtonView.h"
#include "QQMCenter.h"
#include "QQMComboBoxWndCtrl.h"
#include "QQMFiles.h"
#include "QQMMainController.h"
#include "QQMMessages.h"
#include "QVHProgressIndicator.h"

#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <utility>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::quickmenu;
using qv::testing::VirtualDisplay;
using qv::testing::waitUntil;

namespace {

// One appearance the pictures are taken in. The name ends the golden's file name and the
// parameterized test's name, and the test name may hold only letters, digits and underscores.
struct Look {
    const char* name;
    bool dark;
    bool rightToLeft;
};

// The tests call the helpers in a fixed order: start, writeData, then storeSettings or scanFiles
// where needed, then open. Setup is the ordinary method start instead of SetUp because each test
// picks its own look, and some run the whole cycle several times in one body.
class WindowFixture : public ::testing::Test {
protected:
    void start(const Look& look) {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        std::string error;
        // The session bus comes up before the application object is made, the same order the icon
        // test keeps.
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        qv::testing::testApp("quickmenu_window_test");
        // Text is part of the compared pictures, so the font is fixed before a widget is built.
        qv::testing::useGoldenFont();
        QPalette palette = qv::testing::windowPalette(look.dark);
        // Only the dark look overrides these four roles; the light look takes the palette as
        // windowPalette returns it.
        if (look.dark) {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(70, 70, 70));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        // Palette, layout direction and default locale belong to the whole process. Each start
        // sets all three, so a dark or Arabic test leaves nothing behind for the next one, even
        // though TearDown puts only the direction back.
        QApplication::setPalette(palette);
        QApplication::setLayoutDirection(look.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // The interface language too: the toolbar's buttons mirror themselves in Arabic.
        QLocale::setDefault(look.rightToLeft ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                             : QLocale(QLocale::English, QLocale::UnitedStates));
        // The presenter's ownership moves to AlertPresenter, so the plain pointer is taken first.
        // It is for reading the recorded alerts and setting the answer, and must not be used once
        // TearDown has replaced the presenter.
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));

        // The string table is read once, from the build tree's resources, before the private share.
        ASSERT_EQ(qmLocalString("CATEGORY_ALL_TITLE"), "All");
        // A new folder for each start keeps one run's configuration away from the next. writeData,
        // scanFiles and the cell tests build their paths on it, so they can run only after this
        // point.
        root = QString::fromStdString(qv::testing::makeTempDir("qmwindow"));
        ::setenv("QV_SHARE_DIR", (root + "/share").toUtf8().constData(), 1);
        QDir().mkpath(root + "/share/ActionPicker");
        QDir().mkpath(getPrefsPath());
        QFile::remove(getQMSettingFileName());
        // The library's data lives in globals that outlast a test. They are dropped together with
        // the stored settings file, so that the next load sees only what this test writes.
        releaseAppData();
        resetStartValues();
        // Set after resetStartValues so that the reset cannot undo them. With g_mouseAction at 1
        // the cells react to hovering; 0 means a message is up, as the cell test further down
        // shows.
        g_isAppActive = 1;
        g_mouseAction = 1;
        // The home application's id gets a program that exists on disk, so a group that lists this
        // id in writeData has an entry to show.
        qv::launch::Registry::shared().setProgram({"jp.co.quelt.QuvindraDazu", "/bin/true", {}, {}});
    }
    // Groups of the configuration (names) and custom applications (labels) that land in them.
    // With `homeFirst` the first group holds the home application and the customs go to the second.
    void writeData(const QStringList& groups, int customs, bool homeFirst = false) {
        // The test for an empty config is true only on the first turn, so with homeFirst the names
        // Home, Viewers, Editors give Home the application's id and the other two empty lists.
        QVariantList config;
        for (const QString& g : groups)
            config << QVariantMap{{"AppList", homeFirst && config.isEmpty()
                                                  ? QVariantList{"jp.co.quelt.QuvindraDazu"}
                                                  : QVariantList{}},
                                  {"Label", g}};
        ASSERT_TRUE(qv::plist::writePlist(root + "/share/ActionPicker/NewQMGroupSetting.plist",
                                          QVariantMap{{"Groups", config}}, qv::plist::Format::Xml));
        // Command and name run in step: 100 is Viewer 1, 101 is Viewer 2, 102 is Viewer 3. Tests
        // look entries up by either one, so both must change together.
        QVariantList custom;
        for (int i = 0; i < customs; ++i)
            custom << QVariantMap{{"Application Command", 100 + i},
                                  {"Application Name", QString("Viewer %1").arg(i + 1)},
                                  {"Application Description", "Opens scans"},
                                  {"Application Location", "/bin/true"},
                                  {"Support Format", 0}};
        ASSERT_TRUE(qv::plist::writePlist(
            getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist",
            QVariantMap{{"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                               {"CloudService App List", QVariantList{}},
                                               {"Application List", custom}}}},
            qv::plist::Format::Xml));
    }
    // Changes the stored settings the way the customisation window does, before the window opens.
    void storeSettings(const std::function<void()>& change) {
        // Loads the library's globals from the files, lets the caller edit them, writes them back
        // and drops them again. The final release makes open read the stored file and not
        // leftovers in memory. writeData has to come first, or there are no groups to change.
        initAppData(nullptr, false, 0);
        change();
        saveQMSettingFile();
        releaseAppData();
    }
    // Marks Viewer 1, the entry with command 100, as recommended. If writeData made no custom
    // applications, the loop finds no match and nothing is stored.
    void recommendFirstViewer() {
        // A scan of documents: the recommendations of that type are shown.
        g_ScanContentDocType = 1;
        // Both types are set before the recommendation is stored and stay set afterwards, so the
        // window opened later shows the recommended group for the same type.
        g_SupportDocType = 1;
        storeSettings([] {
            for (const QVariant& g : g_arrGroupList)
                for (const QVariant& e : g.toMap().value("AppList").toList())
                    if (appInfoOf(e.toMap()) && appInfoOf(e.toMap())->Label == "Viewer 1")
                        setRecommendApp(e.toMap());
        });
    }
    // Builds the controller on the fixture's launcher, observers and files, and returns once the
    // window is on screen and its first-show flag has dropped. Whatever the window reads while
    // opening, such as the AI switches, the scan files or the answer limit, must be set before
    // this call.
    void open() {
        controller = std::make_unique<QQMMainController>(&launcher, &observers);
        controller->initQM(&files);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        // Hovering selects nothing in the window's first second.
        waitUntil([] { return g_isFirstShow == 0; });
    }
    // Also called by hand at the end of each turn in tests that loop, after which the framework
    // calls it once more. Every step therefore has to bear a second run: resetting an empty
    // pointer and removing an absent variable do nothing.
    void TearDown() override {
        // The controller goes first, while the alert presenter and the library's data that its
        // window may use are still there.
        controller.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        ::unsetenv("QV_SHARE_DIR");
        QApplication::setLayoutDirection(Qt::LeftToRight);
        releaseAppData();
    }
    // The lists and buttons are found by object name, so renaming one in the window code makes
    // these lookups return null. They need an open controller; before open and after TearDown
    // there is none to ask.
    QQMEntryList* list() const { return controller->window()->findChild<QQMEntryList*>("QQMAppList"); }
    QQMEntryList* favourites() const {
        return controller->window()->findChild<QQMEntryList*>("QQMCollectAppList");
    }
    QAbstractButton* toolButton(const QString& name) const {
        return controller->window()->findChild<QAbstractButton*>(name);
    }
    // Handles the waiting events first, so that a resize or click made just before is laid out
    // before the window is grabbed.
    void shot(const QString& name) {
        QApplication::processEvents();
        qv::testing::compareWithGolden(controller->window()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       qPrintable(name));
    }

    // Borrowed from AlertPresenter, which owns it; valid from start until TearDown.
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QString root;
    QQMFiles files;
    QQMAppLauncher launcher;
    // No engine runs beside these tests, so the pid function answers 0.
    QQMAppLaunchNotification observers{[] { return pid_t(0); }};
    // Declared last and so destroyed first: it was given pointers to the launcher, the observers
    // and the files, which must outlive it.
    std::unique_ptr<QQMMainController> controller;
};

TEST(QuickMenuLayout, ItemsArePlacedFromTheLeadingEdge) {
    // Items are 180 wide with 5 points at the edge and 5 between them. Left to right they start at
    // 5 and 5 + 185 = 190. In a width of 380 read from the right, the first starts at 380 - 5 -
    // 180 = 195 and the second at 195 - 185 = 10.
    const struct {
        int width, count;
        bool rtl;
        QList<int> xs;
    } cases[] = {{380, 2, false, {5, 190}}, {380, 2, true, {195, 10}}, {190, 1, false, {5}}};
    for (const auto& c : cases)
        EXPECT_EQ(leadingEdgeColumns(c.width, 180, 5, 5, c.count, c.rtl), c.xs) << c.width << c.rtl;
    // Two columns need 5 + 180 + 5 + 180 + 5 = 375 points, the far edge included, so 380 holds two
    // and 374 only one. A width of 50 is too narrow for a single item but still gives 1, so
    // callers never get zero columns.
    EXPECT_EQ(columnsFor(380, 180, 5, 5), 2);
    EXPECT_EQ(columnsFor(374, 180, 5, 5), 1);
    EXPECT_EQ(columnsFor(50, 180, 5, 5), 1);
}

// Runs before any window reads the desktop's entries (they are read once per program).
TEST(QuickMenuIcons, AnApplicationWithoutItsOwnIconGetsTheDesktopsOne) {
    if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error; // before the application object
    qv::testing::testApp("quickmenu_window_test");
    // The program is a fresh copy under a new temporary path, so no desktop entry already on the
    // machine can name it. Only the entry written below can lead to the red picture.
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("icons"));
    const QString program = dir + "/viewer", picture = dir + "/viewer.png";
    ASSERT_TRUE(QFile::copy("/bin/true", program));
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    // User desktop entries are looked for below XDG_DATA_HOME. The file must be there before the
    // first icon lookup, because the entries are not read again later.
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + "/qmtest-viewer.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QString("[Desktop Entry]\nType=Application\nName=Viewer\nExec=%1 %%F\nIcon=%2\n")
                    .arg(program, picture)
                    .toUtf8());
    entry.close();

    // The middle pixel of the 16 by 16 picture is enough to tell the red image named by the entry
    // from a generic icon.
    QIcon icon;
    ASSERT_TRUE(GetApplicationIconRef(program, &icon));
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // Another item gets the file system's icon; nothing there, or no path, gets none.
    EXPECT_TRUE(GetApplicationIconRef(dir, &icon));
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(GetApplicationIconRef(dir + "/missing", &icon));
    // The variable still held the folder's icon from the call before. Null here shows that a
    // failed lookup clears it, so a caller reusing the variable cannot show the previous item's
    // picture.
    EXPECT_TRUE(icon.isNull());
    EXPECT_FALSE(GetApplicationIconRef(QString(), &icon));
}

class QuickMenuWindow : public WindowFixture {};

TEST_F(QuickMenuWindow, AStoredGroupThisScanNoLongerShowsOpensInAllMode) {
    start({"light", false, false});
    writeData({"Viewers", "Editors"}, 2);
    // No group of this configuration has the index 77. Opening has to put right both the button
    // shown as selected and the stored mode, which is why the test reads each of them after open.
    storeSettings([] { setSelectedGroup(77); });
    open();
    EXPECT_EQ(controller->lastSelectIndex(), 0);
    EXPECT_FALSE(controller->isFavoriteMode());
    EXPECT_EQ(getFavoiteMode(), 0);
}

TEST_F(QuickMenuWindow, WithoutGroupsEveryGroupButtonIsHiddenAndTheEmptyTextShows) {
    start({"light", false, false});
    writeData({}, 0);
    open();
    // All eight group buttons exist whatever the configuration says, so the test asks whether they
    // are hidden, not whether they are missing.
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(toolButton(QString("groupButton%1").arg(i))->isHidden()) << i;
    EXPECT_TRUE(list()->findChild<QLabel*>("noDataLab")->isVisible());
    EXPECT_TRUE(list()->selectedEntry().isEmpty());
    // Space chooses nothing.
    QTest::keyClick(list()->focusTarget(), Qt::Key_Space);
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(QuickMenuWindow, GroupButtonsModesAndKeys) {
    start({"light", false, false});
    // The three viewers land in the second group and Editors stays empty. An empty group gets
    // neither a button nor a section, so two group buttons are visible out of three configured
    // groups.
    writeData({"Home", "Viewers", "Editors"}, 3, true);
    recommendFirstViewer();
    open();
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(toolButton(QString("groupButton%1").arg(i))->isHidden(), i > 2) << i;
    // All mode: the recommended group first, then one section per group.
    const QVariantList groups = list()->groups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).toMap().value("GroupIndex").toInt(), 0);
    EXPECT_EQ(list()->findChild<QToolButton*>("expand_0"), nullptr); // cannot be collapsed
    QWidget* view = list()->focusTarget();
    view->setFocus();
    ASSERT_EQ(list()->selectedSection(), 0);
    // From here the keys walk the sections recommended (0), Home (1) and Viewers (2). Two presses
    // of Down go from 0 to 2, the first two presses of Right go from item 0 to 2, and both ends
    // stop the selection without wrapping round.
    QTest::keyClick(view, Qt::Key_Left); // the first entry: nothing
    EXPECT_EQ(list()->selectedItem(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(list()->selectedSection(), 2);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(list()->selectedItem(), 1);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right); // the last entry: nothing
    EXPECT_EQ(list()->selectedItem(), 2);
    QTest::keyClick(view, Qt::Key_Down); // the last section: nothing
    EXPECT_EQ(list()->selectedSection(), 2);
    // A collapsed group is skipped.
    QTest::mouseClick(list()->findChild<QToolButton*>("expand_1"), Qt::LeftButton);
    // The settings library keeps the group collapsed, its other flag as it was.
    const int collapsed = list()->groups().value(1).toMap().value("GroupIndex").toInt();
    // Counts the matching groups, since the two checks in the loop would be skipped silently if
    // none matched. The list spells the key GroupIndex and the library spells it groupIndex; the
    // number links the two.
    int stored = 0;
    for (const QVariant& g : g_arrGroupList)
        if (g.toMap().value("groupIndex").toInt() == collapsed) {
            ++stored;
            EXPECT_FALSE(g.toMap().value("Show group").toBool());
            // The default of true makes a missing flag count as still set; only a stored false
            // would fail.
            EXPECT_TRUE(g.toMap().value("Show all Apps", true).toBool());
        }
    EXPECT_EQ(stored, 1);
    // Starts again from the top: with section 1 collapsed, a single Down must land in section 2.
    list()->select(0, 0);
    list()->focusTarget()->setFocus();
    QTest::keyClick(list()->focusTarget(), Qt::Key_Down);
    EXPECT_EQ(list()->selectedSection(), 2);
    // One group: its entries alone, and the mode is stored.
    QTest::mouseClick(toolButton("groupButton2"), Qt::LeftButton);
    // In group mode the selected index and the stored mode are both the button's number, 2 here,
    // and 0 stands for the view of all groups. The recommended section is left out, so one section
    // remains.
    EXPECT_EQ(controller->lastSelectIndex(), 2);
    EXPECT_EQ(list()->groups().size(), 1);
    EXPECT_EQ(getFavoiteMode(), 2);
    // Typing reloads without narrowing.
    auto* search = controller->window()->findChild<QLineEdit*>("searchField");
    // No entry has zzz in its name, so a search that filtered would leave no buttons where three
    // are expected.
    QTest::keyClicks(search, "zzz");
    EXPECT_EQ(list()->buttonCount(), 3);
    // Escape in the search field passes on; with the list focused it asks to close (Cancel).
    alerts->setAnswer(2); // Cancel
    // The recording presenter needs its answer before the prompt comes up. Answer 0 deletes, 1
    // keeps and 2 cancels; after a cancel the window has to stay visible.
    QTest::keyClick(search, Qt::Key_Escape);
    list()->focusTarget()->setFocus();
    QTest::keyClick(list()->focusTarget(), Qt::Key_Escape);
    ASSERT_FALSE(alerts->alerts().isEmpty());
    EXPECT_EQ(alerts->alerts().last().key, "QM_DELETE_FILE");
    EXPECT_TRUE(controller->window()->isVisible());
    QTest::mouseClick(toolButton("allButton"), Qt::LeftButton);
    EXPECT_EQ(getFavoiteMode(), 0);
    EXPECT_EQ(list()->groups().size(), 3);

    // Switching to the dark appearance keeps the highlighted button and turns the icons white.
    auto* all = static_cast<ToolBarButton*>(toolButton("allButton"));
    auto* group2 = static_cast<ToolBarButton*>(toolButton("groupButton2"));
    // The selected button has a grey fill, 208 in the light appearance and 75 in the dark one. An
    // unselected button has no fill at all, which is why its alpha is compared instead of a
    // colour.
    EXPECT_EQ(all->backgroundColor, QColor(208, 208, 208));
    EXPECT_EQ(group2->backgroundColor.alpha(), 0);
    // Decides by majority whether an icon is drawn light or dark, so soft edges do not matter. An
    // icon without solid pixels counts 0 against 0 and is reported as not light.
    const auto iconIsLight = [](const QImage& icon) {
        int light = 0, dark = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Mostly transparent pixels are background, and their colour says nothing about
                // the drawing.
                if (c.alpha() < 128) continue;
                (c.lightness() > 128 ? light : dark)++;
            }
        return light > dark;
    };
    EXPECT_FALSE(iconIsLight(all->icon()));
    QPalette dark = qv::testing::windowPalette(true);
    // The buttons take up the new palette some time after this call, so the test waits for the
    // highlighted button's fill. The other values are then read without a further wait.
    QApplication::setPalette(dark);
    ASSERT_TRUE(waitUntil([&] { return all->backgroundColor == QColor(75, 75, 75); }));
    EXPECT_EQ(group2->backgroundColor.alpha(), 0);
    EXPECT_TRUE(iconIsLight(all->icon()));
    EXPECT_EQ(all->hoverColor, QColor(75, 75, 75));
}

TEST_F(QuickMenuWindow, DraggingReordersAGroupAndNothingStale) {
    start({"light", false, false});
    writeData({"Home", "Viewers"}, 3, true);
    recommendFirstViewer();
    open();
    auto commands = [](const QVariantList& entries) {
        QList<int> out;
        for (const QVariant& e : entries)
            out << e.toMap().value("Application Command").toInt();
        return out;
    };
    // The library's list has no recommended group, so Viewers is at 1 here but is section 2 in the
    // window. Mixing the two numberings would read the wrong group.
    auto libraryViewers = [&] { return commands(g_arrGroupList.at(1).toMap().value("AppList").toList()); };
    ASSERT_EQ(libraryViewers(), (QList<int>{100, 101, 102}));
    // The refused moves come first and the real one last, so the order checked afterwards also
    // proves that the refusals changed nothing. With three entries, index 3 is just past the end.
    // Moving item 2 to the front turns 100, 101, 102 into 102, 100, 101.
    const struct {
        const char* name;
        int section, from, to;
        bool moved;
    } cases[] = {{"the recommended group", 0, 0, 0, false},
                 {"onto its own place", 2, 1, 1, false},
                 {"outside the section", 2, 0, 3, false},
                 {"the last to the front", 2, 2, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(list()->reorder(c.section, c.from, c.to), c.moved) << c.name;
    EXPECT_EQ(libraryViewers(), (QList<int>{102, 100, 101}));
    // The selection follows the dragged entry to its new place at the front.
    EXPECT_EQ(list()->selectedSection(), 2);
    EXPECT_EQ(list()->selectedItem(), 0);
    // A group this scan no longer shows, or entries not in the group: the library is not asked.
    const QVariantList shown = list()->groups().at(2).toMap().value("ToolsList").toList();
    EXPECT_FALSE(takeDraggedOrder(99, shown));
    // The altered list keeps the right length and changes just one command, to 555. Comparing
    // lengths would not notice it; the entries themselves must be checked against the group.
    QVariantList stranger = shown;
    QVariantMap other = stranger.at(0).toMap();
    other.insert("Application Command", 555);
    stranger[0] = other;
    EXPECT_FALSE(takeDraggedOrder(2, stranger));
    EXPECT_EQ(libraryViewers(), (QList<int>{102, 100, 101}));
}

TEST_F(QuickMenuWindow, KeepingTheFilesPostsTheCancelThenTheClose) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    storeSettings([] { // the entry is new to the user
        // Maps and lists inside a QVariant come out as copies. Each level is therefore taken out,
        // changed and put back, from the entry up to the global list; leaving out one insert would
        // lose the change.
        QVariantMap group = g_arrGroupList.at(0).toMap();
        QVariantList apps = group.value("AppList").toList();
        QVariantMap entry = apps.at(0).toMap();
        entry.insert("Launch Times", 0);
        apps[0] = entry;
        group.insert("AppList", apps);
        g_arrGroupList[0] = group;
    });
    open();
    QStringList order;
    QVariantMap cancel;
    // Both observers append to the same list, which is what records the order of the two
    // notifications. They refer to local variables and so are removed before the test returns.
    const auto t1 = qv::notify::addObserver("QMCancelClose", [&](const auto& n) {
        order << "QMCancelClose";
        cancel = n.userInfo;
    });
    const auto t2 = qv::notify::addObserver("QMClose", [&](const auto&) { order << "QMClose"; });
    bool ended = false;
    QObject::connect(controller.get(), &QQMMainController::terminate, [&] { ended = true; });
    alerts->setAnswer(1); // Keep
    controller->window()->close();
    // The end of the program and the two notifications arrive separately, so the wait covers all
    // three before the order is compared.
    EXPECT_TRUE(waitUntil([&] { return ended && order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"QMCancelClose", "QMClose"}));
    // 0 tells the receiver to keep the scanned files; the deleting test expects 1 under the same
    // key.
    EXPECT_EQ(cancel.value("DoDelContents").toInt(), 0);
    // The close counted one more showing of the entry's "new" mark in the stored file.
    QProcess plistutil;
    // The file is read with plistutil instead of the library that wrote it, so this checks what is
    // really on disk. Without an output name the converted XML goes to standard output.
    plistutil.start("plistutil", {"-i", getQMSettingFileName(), "-f", "xml"});
    ASSERT_TRUE(plistutil.waitForFinished(30000));
    const QString xml = QString::fromUtf8(plistutil.readAllStandardOutput());
    // The count was stored as 0 before the window opened, and one showing makes it 1. The pattern
    // allows for whatever line break and indent stands between key and value.
    EXPECT_TRUE(xml.contains(QRegularExpression("<key>Launch Times</key>\\s*<integer>1</integer>")))
        << xml.toStdString();
    qv::notify::removeObserver(t1);
    qv::notify::removeObserver(t2);
}

TEST_F(QuickMenuWindow, DeletingHidesTheWindowAndWaitsForTheEngine) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    open();
    QVariantMap cancel;
    const auto t = qv::notify::addObserver("QMCancelClose", [&](const auto& n) { cancel = n.userInfo; });
    bool ended = false;
    QObject::connect(controller.get(), &QQMMainController::terminate, [&] { ended = true; });
    alerts->setAnswer(0); // Delete
    controller->window()->close();
    // The map is empty until the notification arrives, so it serves as the arrival flag as well as
    // the content.
    EXPECT_TRUE(waitUntil([&] { return !cancel.isEmpty(); }));
    EXPECT_EQ(cancel.value("DoDelContents").toInt(), 1);
    EXPECT_FALSE(controller->window()->isVisible());
    // After Delete the program goes on running behind its hidden window until it is answered.
    // Nobody answers here, so the end signal must not have come.
    EXPECT_FALSE(ended);
    qv::notify::removeObserver(t);
}

// Adds a complete set of scan files, which the hand-over needs besides the window.
class QuickMenuHandOver : public WindowFixture {
protected:
    // Writes the two start files of a scan and the settings file they refer to, then gives their
    // paths to the fixture's files object. It needs the folder made by start, and must run before
    // open, which passes that object to the controller.
    void scanFiles() {
        const QString dir = root + "/scan";
        QDir().mkpath(dir);
        QFile pdf(dir + "/a.pdf");
        // The document stays empty: the tests look at the hand-over message, not at the page
        // content.
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        ASSERT_TRUE(qv::plist::writePlist(
            dir + "/sdk.plist", QVariantMap{{"SCAN", QVariantMap{{"ScanType", 0}}}}, qv::plist::Format::Xml));
        ASSERT_TRUE(qv::plist::writePlist(dir + "/ScanResult.plist",
                                          QVariantMap{{"SaveFolderPath", dir},
                                                      {"FILES", QVariantList{dir + "/a.pdf"}},
                                                      {"SDKScanSettingsPath", dir + "/sdk.plist"},
                                                      {"ScanFormat", 1},
                                                      {"INFO", QVariantMap{}}},
                                          qv::plist::Format::Xml));
        ASSERT_TRUE(qv::plist::writePlist(dir + "/ScanInfo.plist", QVariantMap{{"FileType", QVariantMap{}}},
                                          qv::plist::Format::Xml));
        files.setScanRstFile(dir + "/ScanResult.plist");
        files.setTmpFile(dir + "/ScanInfo.plist");
        g_SupportDocType = 1;
        g_ScanContentDocType = 1;
    }
    // Returns the first visible cell with this label, or null. The visibility check matters
    // because the window has more than one list, and a cell in a list not on show must not be
    // clicked.
    QQMEntryButton* entryLabelled(const QString& label) {
        for (auto* b : controller->window()->findChildren<QQMEntryButton*>())
            if (b->text() == label && b->isVisible()) return b;
        return nullptr;
    }
};

// Each of the three ways of choosing runs through the full cycle from start to TearDown, so no
// launch count or posted message carries over to the next.
TEST_F(QuickMenuHandOver, AClickSpaceOrDoubleClickHandsTheEntryOverOnce) {
    for (const char* how : {"double click", "click", "space"}) {
        SCOPED_TRACE(how);
        start({"light", false, false});
        writeData({"Viewers"}, 2);
        // Both entries begin with a count of 0. Afterwards the used one and the untouched one can
        // be told apart.
        storeSettings([] { // both entries new to the user
            for (QVariant& g : g_arrGroupList) {
                QVariantMap group = g.toMap();
                QVariantList apps = group.value("AppList").toList();
                for (QVariant& e : apps) {
                    QVariantMap entry = e.toMap();
                    entry.insert("Launch Times", 0);
                    e = entry;
                }
                group.insert("AppList", apps);
                g = group;
            }
        });
        scanFiles();
        open();
        QList<QVariantMap> posted;
        const auto t = qv::notify::addObserver("QMDoExtApp", [&](const auto& n) { posted << n.userInfo; });
        QQMEntryButton* viewer = entryLabelled("Viewer 2");
        ASSERT_NE(viewer, nullptr);
        if (QString(how) == "click") {
            QTest::mouseClick(viewer, Qt::LeftButton);
        } else if (QString(how) == "space") {
            QTest::mouseMove(viewer); // hovering selects
            // Space acts on the selected entry, so the test waits until hovering has selected this
            // one. Without the wait the key could choose the entry selected on opening.
            ASSERT_TRUE(waitUntil([&] { return viewer->isSelected(); }));
            list()->focusTarget()->setFocus();
            QTest::keyClick(list()->focusTarget(), Qt::Key_Space);
        } else {
            // What a double click delivers: a click, then the second press as a double click and
            // its release.
            QTest::mouseClick(viewer, Qt::LeftButton);
            QTest::mouseDClick(viewer, Qt::LeftButton);
            QTest::mouseRelease(viewer, Qt::LeftButton);
        }
        const bool handedOver = waitUntil([&] { return !posted.isEmpty(); });
        // A failed assertion below leaves the function at once. The observer writes to the local
        // list of posted messages, so it is removed before that can happen.
        if (!handedOver) qv::notify::removeObserver(t);
        // The keys of the alerts shown become the failure text, so a refused hand-over tells its
        // reason.
        QStringList shown;
        for (const auto& a : alerts->alerts())
            shown << a.key;
        ASSERT_TRUE(handedOver) << shown.join(", ").toStdString();
        EXPECT_FALSE(controller->window()->isVisible());
        EXPECT_EQ(posted.first().value("Application Name").toString(), "Viewer 2");
        // The entry used is no longer new; the other one still is.
        auto launchTimes = [](int command) {
            // Gives -1 for a command that is not in any group, so a missing entry is not mistaken
            // for one with a count of 0.
            for (const QVariant& g : g_arrGroupList)
                for (const QVariant& e : g.toMap().value("AppList").toList())
                    if (e.toMap().value("Application Command").toInt() == command)
                        return e.toMap().value("Launch Times").toInt();
            return -1;
        };
        // Being used lifts the count straight from 0 to 3, the value at which a cell shows no
        // badge any more; the table test of the cells has 0 and 2 with a badge and 3 without.
        EXPECT_EQ(launchTimes(101), 3);
        EXPECT_EQ(launchTimes(100), 0);
        // Nothing more comes after a marker posted now.
        bool marker = false;
        // The marker is posted after any second hand-over would have been, so by the time it
        // arrives a duplicate would already be in the list. This proves the absence without a
        // fixed delay.
        const auto m = qv::notify::addObserver("WindowTestMarker", [&](const auto&) { marker = true; });
        qv::notify::postNotification("WindowTestMarker");
        ASSERT_TRUE(waitUntil([&] { return marker; }));
        EXPECT_EQ(posted.size(), 1);
        qv::notify::removeObserver(m);
        qv::notify::removeObserver(t);
        // The next turn calls start again, so this turn's window, alerts and library data have to
        // be gone first.
        TearDown();
    }
}

TEST_F(QuickMenuHandOver, AnEntryWithoutDescriptionClosesAsIfAnswered) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    scanFiles();
    open();
    bool closed = false, ended = false;
    const auto t = qv::notify::addObserver("QMClose", [&](const auto&) { closed = true; });
    QObject::connect(controller.get(), &QQMMainController::terminate, [&] { ended = true; });
    // This map has no APP_INFO, so the controller has no description to hand over. It then acts as
    // if the engine had answered: it posts the close, ends, and sets the flag that allows
    // termination.
    controller->buttonAction({{"Application Bundle", "org.example.viewer"}, {"Application Type", 1}});
    EXPECT_TRUE(waitUntil([&] { return closed && ended; }));
    EXPECT_EQ(g_AppCanTerminate, 1);
    qv::notify::removeObserver(t);
}

TEST_F(QuickMenuHandOver, AnEngineThatNeverAnswersGivesTheWindowBack) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    scanFiles();
    // Shortens the time allowed for an answer to 200 ms, so the test does not sit through the
    // normal limit. It is set before open, ahead of the click that starts the waiting.
    observers.setAnswerBoundMs(200);
    open();
    QTest::mouseClick(entryLabelled("Viewer 1"), Qt::LeftButton);
    ASSERT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
    // Clicks and hovering have to work again once the window is back; 1 is the value that lets the
    // cells react.
    EXPECT_EQ(g_mouseAction, 1);
    ASSERT_FALSE(alerts->alerts().isEmpty());
}

TEST_F(QuickMenuHandOver, TheAiSwitchDecidesWhetherTheEngineReadsThePagesFirst) {
    // Posts selects the branch taken below. useAI is compared right after the click only where a
    // hand-over is expected at once; the -1 in the second row is a filler that is not read.
    const struct {
        const char* name;
        bool on;
        bool engineReachable; // the engine's pid is this process: the request reaches no handler
        const char* alert;    // expected last alert, empty for none
        int posts;            // hand-overs before any progress
        int useAI;
    } cases[] = {
        {"off: handed over at once without AI", false, false, "", 1, 0},
        {"on, engine unreachable: the window stays", true, false, "QM_REOPEN_FAIL", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({"light", false, false});
        writeData({"Viewers"}, 1);
        scanFiles();
        // Set after start, which resets the start values, and before open, so the window is built
        // with the AI setting of this row.
        g_ShowAI = 1;
        g_UseAI = c.on ? 1 : 0;
        open();
        // With 0 as the engine's pid there is no process to send the reading request to. It can be
        // set only after open, because open creates the controller.
        controller->setEnginePid([] { return pid_t(0); });
        QList<QVariantMap> posted;
        const auto t = qv::notify::addObserver("QMDoExtApp", [&](const auto& n) { posted << n.userInfo; });
        QTest::mouseClick(entryLabelled("Viewer 1"), Qt::LeftButton);
        if (c.posts) {
            EXPECT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
            if (!posted.isEmpty()) {
                EXPECT_EQ(posted.first().value("IsUseAI").toInt(), c.useAI);
            }
        } else {
            // These checks follow the click without a wait: the refused request is reported at
            // once, and the window is not hidden in the meantime.
            EXPECT_TRUE(controller->window()->isVisible());
            ASSERT_FALSE(alerts->alerts().isEmpty());
            EXPECT_EQ(alerts->alerts().last().key, c.alert);
            // The engine's first progress event says there is nothing to read: handed over at once.
            emit QQMCenter::shared().aiOcrShow({{"DonePages", 0}, {"TotalPages", 0}, {"ErrorCode", 0}});
            // With 0 pages in total there is nothing to wait for, so the choice kept from the
            // earlier click is handed over now. It still says that AI is in use, unlike the row
            // with the switch off.
            EXPECT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
            if (!posted.isEmpty()) {
                EXPECT_EQ(posted.first().value("IsUseAI").toInt(), 1);
            }
        }
        qv::notify::removeObserver(t);
        TearDown();
    }
}

TEST_F(QuickMenuHandOver, TheAiStripShows) {
    start({"light", false, false});
    writeData({"Viewers"}, 2);
    g_ShowAI = 1;
    g_UseAI = 1;
    open();
    // A fixed size is part of the golden; another size would change the number of columns and
    // every pixel position.
    controller->window()->resize(760, 520);
    shot("quickmenu-aiocr-light");
}

TEST_F(QuickMenuWindow, SettingsOpensTheCustomisationWindowAndItsCloseAsksForAReopen) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    g_ShowAI = 1;
    g_UseAI = 1;
    open();
    QVariantMap reopen;
    bool reopened = false;
    // A separate flag records the arrival, so the wait does not depend on the message carrying any
    // content.
    const auto t = qv::notify::addObserver("QMReopen", [&](const auto& n) {
        reopen = n.userInfo;
        reopened = true;
    });
    QTest::mouseClick(toolButton("settingButton"), Qt::LeftButton);
    QWidget* settings = nullptr;
    // The customisation window is a top-level window of its own and not a child of the quick menu,
    // so it is looked for among all top-level widgets. It appears some time after the click, hence
    // the repeated search.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CustomizeSettingWindow" && w->isVisible()) settings = w;
        return settings != nullptr;
    }));
    EXPECT_FALSE(controller->window()->isVisible());
    // Closing it has to ask for a reopen that carries the AI switch along, here 1 as set before
    // open, and to allow this program to end.
    settings->close();
    EXPECT_TRUE(waitUntil([&] { return reopened; }));
    EXPECT_EQ(reopen.value("IsUseAI").toInt(), 1);
    EXPECT_EQ(g_AppCanTerminate, 1);
    qv::notify::removeObserver(t);
}

class QuickMenuScreenshots : public WindowFixture, public ::testing::WithParamInterface<Look> {};

TEST_P(QuickMenuScreenshots, AllFavouritesAndOneGroup) {
    const Look look = GetParam();
    start(look);
    writeData({"Home", "Viewers"}, 3, true);
    // Viewer 2 is made a favourite in the stored settings before the window opens, so the
    // favourites picture has exactly one cell. The flag is set on a copy of the entry, which
    // setFavorite then receives.
    storeSettings([] {
        for (const QVariant& g : g_arrGroupList)
            for (const QVariant& e : g.toMap().value("AppList").toList())
                if (appInfoOf(e.toMap()) && appInfoOf(e.toMap())->Label == "Viewer 2") {
                    QVariantMap f = e.toMap();
                    f.insert("Favorite", 1);
                    setFavorite(f);
                }
    });
    open();
    controller->window()->resize(760, 520);
    // Each look yields three pictures whose names end in the look's name, such as
    // quickmenu-all-dark, so the three looks together need nine goldens.
    shot(QString("quickmenu-all-") + look.name);
    QTest::mouseClick(toolButton("favoriteButton"), Qt::LeftButton);
    // Confirms that the favourites are loaded before the picture is taken, so an empty view fails
    // here with a clear count and not as a picture difference.
    ASSERT_EQ(favourites()->buttonCount(), 1);
    shot(QString("quickmenu-favourites-") + look.name);
    QTest::mouseClick(toolButton("groupButton1"), Qt::LeftButton);
    shot(QString("quickmenu-group-") + look.name);
}

INSTANTIATE_TEST_SUITE_P(Looks, QuickMenuScreenshots,
                         ::testing::Values(Look{"light", false, false}, Look{"dark", true, false},
                                           Look{"arabic", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// An entry as the lists hand it to a cell.
QVariantMap cellEntry(const QString& label, std::function<void(QQMQVInfo&, QVariantMap&)> change = {}) {
    // Builds a plain entry with command 100 and no launch count, which gives a cell without a
    // badge. The callback may alter the description, the entry or both.
    auto info = QSharedPointer<QQMQVInfo>::create();
    info->Label = label;
    info->AppLocation = "/bin/true";
    info->CommandID = 100;
    QVariantMap entry{{"Application Type", 1}, {"Application Command", 100}};
    if (change) change(*info, entry);
    // The description goes in last, after the callback. The entry holds a shared pointer to it, so
    // copies of the entry refer to the same description.
    entry.insert("APP_INFO", QVariant::fromValue(info));
    return entry;
}

} // namespace

TEST(QuickMenuCellLabel, DragToProgramsBreakAfterEachDeInAJapaneseInterface) {
    const QString teams = "jp.co.quelt.Quvindra.HandOffTeams";
    // The break goes after で; に gets one only when the label has no で, as the first two rows show.
    // The language and the kind of program must both fit: the third and fourth rows each change
    // one of them, and the label stays whole.
    const struct {
        const char* what;
        QString label, bundle, language, shown;
    } cases[] = {
        {"both: only after de", "チームでチャットに送る", teams, "Japanese", "チームで\nチャットに送る"},
        {"ni alone", "チャットに送る", teams, "Japanese", "チャットに\n送る"},
        {"another language", "チームで送る", teams, "English", "チームで送る"},
        {"not a drag-to program", "チームで送る", "org.example.viewer", "Japanese", "チームで送る"},
        {"neither", "Teams", teams, "Japanese", "Teams"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryLabelWithBreaks(c.label, c.bundle, c.language), c.shown) << c.what;
}

class QuickMenuCell : public WindowFixture {
protected:
    QQMEntryButton* cell(const QVariantMap& entry) {
        // A new holder replaces the old one and deletes the cell inside it, so a pointer from an
        // earlier call must not be used after calling this again.
        holder = std::make_unique<QWidget>();
        auto* c = new QQMEntryButton(entry, 1, 0, holder.get());
        return c;
    }
    std::unique_ptr<QWidget> holder;
};

TEST_F(QuickMenuCell, CoveredBadgedAndSettingsTable) {
    start({"light", false, false});
    // A real file is needed, because the settings button depends on a settings program that can be
    // found on disk.
    const QString settingExe = root + "/settings-program";
    ASSERT_TRUE(QFile::copy("/bin/true", settingExe));
    // Launch counts of 0 and 2 show the badge, while 3 or no count at all shows none. The settings
    // button needs both the switch at 1 and a settings program: the last two rows each lack one,
    // and naming only a bundle is not enough.
    const struct {
        const char* what;
        QVariantMap entry;
        bool covered, badge, settings;
    } cases[] = {
        {"plain", cellEntry("Viewer"), false, false, false},
        {"covered", cellEntry("Viewer", [](QQMQVInfo& i, QVariantMap&) { i.bCover = true; }), true, false,
         false},
        {"shown twice", cellEntry("Viewer", [](QQMQVInfo&, QVariantMap& e) { e.insert("Launch Times", 2); }),
         false, true, false},
        {"never shown", cellEntry("Viewer", [](QQMQVInfo&, QVariantMap& e) { e.insert("Launch Times", 0); }),
         false, true, false},
        {"used", cellEntry("Viewer", [](QQMQVInfo&, QVariantMap& e) { e.insert("Launch Times", 3); }), false,
         false, false},
        {"with a settings program",
         cellEntry("Viewer",
                   [&](QQMQVInfo& i, QVariantMap&) {
                       i.AppSetting = 1;
                       i.SettingExe = settingExe;
                   }),
         false, false, true},
        {"settings switched off",
         cellEntry("Viewer",
                   [&](QQMQVInfo& i, QVariantMap&) {
                       i.AppSetting = 0;
                       i.SettingExe = settingExe;
                   }),
         false, false, false},
        {"a bundle without its function",
         cellEntry("Viewer",
                   [&](QQMQVInfo& i, QVariantMap&) {
                       i.AppSetting = 1;
                       i.Bundle = settingExe;
                   }),
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QQMEntryButton* b = cell(c.entry);
        auto* favourite = b->findChild<QToolButton*>("favoriteBtn");
        auto* setting = b->findChild<QToolButton*>("settingBtn");
        ASSERT_TRUE(favourite && setting);
        EXPECT_EQ(b->isCovered(), c.covered);
        // The covering view is created only for covered entries, so its mere presence is compared
        // with the expected state. The same flag also takes away the star's use and tip and the
        // whole context menu.
        EXPECT_EQ(b->findChild<QWidget*>("overlayView") != nullptr, c.covered);
        EXPECT_EQ(favourite->isEnabled(), !c.covered);
        EXPECT_EQ(favourite->toolTip().isEmpty(), c.covered);
        EXPECT_EQ(b->contextMenu() == nullptr, c.covered);
        EXPECT_EQ(b->findChild<QLabel*>("newMarkView") != nullptr, c.badge);
        // The holder has not been shown yet, so isVisible would be false in every row. isVisibleTo
        // tells whether the button would appear together with its cell.
        EXPECT_EQ(setting->isVisibleTo(b), c.settings);
        if (b->contextMenu()) {
            QAction* item = b->contextMenu()->findChild<QAction*>("settingItem");
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isEnabled(), c.settings); // present, disabled without settings
        }
        // A covered entry ignores clicks.
        int chosen = 0;
        QObject::connect(b, &QQMEntryButton::chosen, [&] { ++chosen; });
        holder->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(30, 90));
        // The signal is counted, not just noticed, so a plain click that chose the entry twice
        // would fail too.
        EXPECT_EQ(chosen, c.covered ? 0 : 1);
    }
}

TEST_F(QuickMenuCell, TheCloudDriveEntryShowsNoNameAndAWideIcon) {
    start({"light", false, false});
    // The command number 306 brings out the special form, not the label: the name disappears and
    // the icon widens from 56 to 105 points at the same height of 56.
    QQMEntryButton* b = cell(cellEntry("Cloud Drive", [](QQMQVInfo& i, QVariantMap&) { i.CommandID = 306; }));
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_EQ(b->iconSize(), QSize(105, 56));
    EXPECT_EQ(cell(cellEntry("Viewer"))->iconSize(), QSize(56, 56));
}

TEST_F(QuickMenuCell, WhileAMessageIsUpHoveringSelectsNothingAndTheMenuStaysShut) {
    start({"light", false, false});
    QQMEntryButton* b =
        cell(cellEntry("Viewer", [](QQMQVInfo& i, QVariantMap&) { i.Description = "Opens scans"; }));
    holder->resize(300, 200);
    holder->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
    int hovered = 0;
    QObject::connect(b, &QQMEntryButton::hovered, [&] { ++hovered; });
    g_mouseAction = 0; // a message is up
    // The enter event is made by hand and sent directly, so the same event can be repeated later
    // with only g_mouseAction changed.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(hovered, 0);
    // The entry has a description, so an empty tip here comes from the message being up and not
    // from missing text.
    EXPECT_TRUE(b->toolTip().isEmpty());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), b->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(b, &menu);
    EXPECT_FALSE(b->contextMenu()->isVisible());
    // The message goes: hovering selects again and the tips are back.
    g_mouseAction = 1;
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(hovered, 1);
    EXPECT_FALSE(b->toolTip().isEmpty());
    QApplication::sendEvent(b, &menu);
    // The menu opens only after the event has been handled, so its appearance is waited for.
    EXPECT_TRUE(waitUntil([&] { return b->contextMenu()->isVisible(); }));
    // An open popup menu holds mouse and keyboard, so it is closed before the test ends.
    b->contextMenu()->hide();
}

TEST_F(QuickMenuWindow, TheStarMakesAFavouriteFirstAndTakesItOutAtOnce) {
    start({"light", false, false});
    writeData({"Viewers"}, 3);
    // Viewer 1 is a favourite from the start, so that marking Viewer 3 later shows where a new
    // favourite goes.
    storeSettings([] {
        for (const QVariant& e : g_arrGroupList.at(0).toMap().value("AppList").toList())
            if (appInfoOf(e.toMap()) && appInfoOf(e.toMap())->Label == "Viewer 1") {
                QVariantMap f = e.toMap();
                f.insert("Favorite", 1);
                setFavorite(f);
            }
    });
    open();
    // The list is a parameter because an entry can have a cell in both lists, each with its own
    // star.
    auto star = [&](QQMEntryList* l, const QString& label) -> QToolButton* {
        for (auto* b : l->findChildren<QQMEntryButton*>())
            if (b->text() == label && b->isVisible()) return b->findChild<QToolButton*>("favoriteBtn");
        return nullptr;
    };
    // Reads the labels from the list's data, not from its cells. When the last favourite is gone
    // there may be no group left; value(0) then gives an empty variant and the result is an empty
    // list.
    auto favouriteLabels = [&] {
        QStringList out;
        for (const QVariant& e : favourites()->groups().value(0).toMap().value("ToolsList").toList())
            out << appInfoOf(e.toMap())->Label;
        return out;
    };
    QToolButton* third = star(list(), "Viewer 3");
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton);
    QTest::mouseClick(toolButton("favoriteButton"), Qt::LeftButton);
    // The latest mark comes first: Viewer 3, just clicked, stands before Viewer 1 from the stored
    // settings.
    EXPECT_EQ(favouriteLabels(), (QStringList{"Viewer 3", "Viewer 1"}));
    // Unmarked in the favourites view: gone from it at once.
    QToolButton* first = star(favourites(), "Viewer 3");
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(favouriteLabels(), QStringList{"Viewer 1"});
    // The data was checked just before; this makes sure that the cell has gone as well.
    EXPECT_EQ(favourites()->buttonCount(), 1);
    // The context menu does the same.
    QQMEntryButton* last = favourites()->button(0, 0);
    ASSERT_NE(last, nullptr);
    // The menu item carries a check mark that shows the current state, so triggering a checked
    // item removes the favourite.
    QAction* item = last->contextMenu()->findChild<QAction*>("favoriteItem");
    ASSERT_TRUE(item && item->isChecked());
    item->trigger();
    EXPECT_TRUE(favouriteLabels().isEmpty());
    EXPECT_TRUE(favourites()->findChild<QLabel*>("noDataLab")->isVisible());
}

TEST_F(QuickMenuWindow, ArrowsAreSwappedRightToLeft) {
    start({"arabic", false, true});
    writeData({"Viewers"}, 3);
    open();
    QWidget* view = list()->focusTarget();
    view->setFocus();
    // From item 0, Left counts forward here: one press gives 1, the next 2, and a further press
    // stays at 2. Right then goes back to 1.
    list()->select(0, 0);
    QTest::keyClick(view, Qt::Key_Right); // the first entry, seen from the right: nothing
    EXPECT_EQ(list()->selectedItem(), 0);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(list()->selectedItem(), 1);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left); // the last: nothing
    EXPECT_EQ(list()->selectedItem(), 2);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(list()->selectedItem(), 1);
}

class QuickMenuCellScreenshots : public QuickMenuCell, public ::testing::WithParamInterface<Look> {};

TEST_P(QuickMenuCellScreenshots, NormalCoveredHoveredAndNew) {
    const Look look = GetParam();
    start(look);
    auto strip = std::make_unique<QWidget>();
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    // The strip paints its own background, because the cells are shown outside the window that
    // would otherwise provide it.
    pal.setColor(QPalette::Window, look.dark ? QColor(31, 32, 35) : QColor(248, 248, 248));
    strip->setPalette(pal);
    // Four cells of 180 with 5 points between them and at both ends make 4 * 185 + 5 = 745.
    strip->resize(4 * 185 + 5, 130);
    const QVariantMap entries[] = {
        cellEntry("Viewer"),
        cellEntry("Office viewer", [](QQMQVInfo& i, QVariantMap&) { i.bCover = true; }),
        cellEntry("Photo album", [](QQMQVInfo&, QVariantMap& e) { e.insert("Favorite", 1); }),
        cellEntry("Notebook", [](QQMQVInfo&, QVariantMap& e) { e.insert("Launch Times", 0); }),
    };
    for (int i = 0; i < 4; ++i) {
        auto* b = new QQMEntryButton(entries[i], 0, i, strip.get());
        // Left to right the cells start at 5, 190, 375 and 560. Right to left the formula gives
        // the same places in reverse, 560, 375, 190 and 5, so the first cell stands at the right
        // edge.
        b->move(look.rightToLeft ? strip->width() - 5 - (i + 1) * 185 + 5 : 5 + i * 185, 5);
        if (i == 2) b->setSelected(true); // hovered
    }
    strip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    QApplication::processEvents();
    qv::testing::compareWithGolden(strip->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   qPrintable(QString("quickmenu-cells-") + look.name));
}

INSTANTIATE_TEST_SUITE_P(Looks, QuickMenuCellScreenshots,
                         ::testing::Values(Look{"light", false, false}, Look{"dark", true, false},
                                           Look{"arabic", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuickMenuProgressBar, TheFillIsWholePointsFromTheLeadingSide) {
    // The fill is value / max * inner, cut to what fits: 1 of 3 gives 33, 150 of 100 stops at the
    // full 100, and -5 gives 0. A maximum of 0 also gives 0, so nothing is divided by it.
    const struct {
        double value, max, inner;
        int width;
    } cases[] = {{50, 100, 100, 50},   {1, 3, 100, 33}, {0, 100, 100, 0}, {100, 100, 100, 100},
                 {150, 100, 100, 100}, {5, 0, 100, 0},  {-5, 100, 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QVHProgressIndicator::fillWidth(c.value, c.max, c.inner), c.width)
            << c.value << "/" << c.max;
}

TEST_F(QuickMenuCell, TheProgressBarPaintsItsValueMirroredRightToLeft) {
    const QColor fill(115, 187, 217);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        start({"light", false, rtl});
        QVHProgressIndicator bar;
        bar.resize(105, 13); // an inner width of 100
        bar.setMaxValue(10);
        // 5 of 10 fills half of the inner 100 points. The samples at x 20 and x 80 lie well inside
        // the two halves, and which of them is coloured depends on the direction.
        bar.setDoubleValue(5);
        const QImage image = bar.grab().toImage();
        // Left of the middle: the value's part (coloured, or painted white over the coloured bar).
        EXPECT_EQ(image.pixelColor(20, 6), rtl ? QColor(Qt::white) : fill);
        if (rtl)
            EXPECT_EQ(image.pixelColor(80, 6), fill);
        else
            EXPECT_NE(image.pixelColor(80, 6), fill);
        const QColor frame(128, 128, 128);
        // Either of two neighbouring columns may hold the frame's grey, so the check does not
        // depend on the exact point where the line is drawn.
        EXPECT_TRUE(image.pixelColor(2, 6) == frame || image.pixelColor(3, 6) == frame);
        TearDown();
    }
}

TEST(QuickMenuComboList, RowColoursBySelectionAndAppearance) {
    const struct {
        bool selected, dark;
        QColor colour;
    } cases[] = {{true, false, QColor(240, 240, 240)},
                 {true, true, QColor(3, 107, 220)},
                 {false, false, QColor(Qt::white)},
                 {false, true, QColor(50, 52, 54)}};
    for (const auto& c : cases)
        EXPECT_EQ(titleListRowColor(c.selected, c.dark), c.colour) << c.selected << c.dark;
}

TEST_F(QuickMenuCell, TheComboListMovesHoversAndReportsEachClickOnce) {
    start({"light", false, false});
    // Stands in for the list's owner and keeps every reported title, so a choice reported twice
    // would show. It is declared before the list and therefore outlives it.
    struct Recorder : TableViewDelegate {
        QStringList chosen;
        void comBoxEndEditWithStrTitle(const QString& title) override { chosen << title; }
    } recorder;
    QQMComboBoxWndCtrl combo;
    combo.setSelDelegate(&recorder);
    combo.setShowData({"Documents", "Receipts", "Photos"});
    combo.resize(200, 100);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    // Starts with nothing selected, which is row -1. Up does nothing there, the first Down selects
    // row 0, and rows 0 and 2 stop the movement at either end.
    const struct {
        const char* move;
        int row;
    } moves[] = {{"up", -1}, {"down", 0}, {"up", 0}, {"down", 1}, {"down", 2}, {"down", 2}, {"up", 1}};
    for (const auto& m : moves) {
        if (QString(m.move) == "up")
            combo.moveUp();
        else
            combo.moveDown();
        EXPECT_EQ(combo.selectedRow(), m.row) << m.move;
    }
    // Hovering selects the row under the pointer.
    QWidget* viewport = combo.tableView()->viewport();
    const QRect photos = combo.tableView()->visualItemRect(combo.tableView()->item(2));
    QTest::mouseMove(viewport, photos.center());
    EXPECT_TRUE(waitUntil([&] { return combo.selectedRow() == 2; }));
    // Hovering moves the selection but is not a choice, so the delegate has heard nothing so far.
    EXPECT_TRUE(recorder.chosen.isEmpty());
    // A click is the choice, once.
    const QRect documents = combo.tableView()->visualItemRect(combo.tableView()->item(0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, documents.center());
    EXPECT_EQ(recorder.chosen, QStringList{"Documents"});
    // Once a choice has been reported the list forgets it, and -1 stands for none.
    EXPECT_EQ(combo.iSelectedRow(), -1);
    // Without hover selection the pointer changes nothing.
    combo.setMouseMoveSelects(false);
    combo.selected(1);
    QTest::mouseMove(viewport, combo.tableView()->visualItemRect(combo.tableView()->item(1)).center());
    QApplication::processEvents();
    // The pointer rests on row 1, so a list that still followed it would report 1 here.
    EXPECT_EQ(combo.selectedRow(), 0);
    EXPECT_EQ(recorder.chosen.size(), 1);
}

TEST(QuickMenuGrid, RowsSnapKeysMoveAndStops) {
    // Positions snap to whole rows of 100, but not by plain rounding: 60 goes back to 0 and 260 to
    // 200, while 80 goes on to 100 and 275 to 300. The part of a row needed to move on lies above
    // 60 and at most 75 points.
    const struct {
        qreal requested, now;
        int snapped;
    } snaps[] = {{60, 0, 0}, {80, 0, 100}, {130, 100, 100}, {0, 100, 0}, {260, 100, 200}, {275, 100, 300}};
    for (const auto& s : snaps)
        EXPECT_EQ(QQMScrollView::snappedPosition(s.requested, s.now, 100), s.snapped) << s.requested;
    // The field count holds the index of the current entry and n the number of entries. Seven
    // entries in three columns make the rows 0 to 2, 3 to 5 and 6. Down from 5 would reach 8,
    // which does not exist, so it goes to the last entry, 6; from 6 it stays.
    const struct {
        const char* what;
        int count, n, key, next;
    } moves[] = {{"right", 0, 7, Qt::Key_Right, 1},
                 {"right on the last", 6, 7, Qt::Key_Right, 6},
                 {"left on the first", 0, 7, Qt::Key_Left, 0},
                 {"down a row", 1, 7, Qt::Key_Down, 4},
                 {"down to the partly filled row", 5, 7, Qt::Key_Down, 6},
                 {"down on the last row", 6, 7, Qt::Key_Down, 6},
                 {"up on the first row", 2, 7, Qt::Key_Up, 2},
                 {"up a row", 4, 7, Qt::Key_Up, 1}};
    for (const auto& m : moves)
        EXPECT_EQ(QQMScrollView::nextIndex(m.count, m.n, 3, m.key), m.next) << m.what;
    // The slider is 200 wide and the share is taken of its half, so 0.55 is x 55 and gives stop 0,
    // while 60 and 100 give the middle stop and 141 gives stop 2. In Arabic the ends change
    // places: 55 gives 2 and 141 gives 0.
    const struct {
        qreal share; // of the half width
        bool arabic;
        int stop;
    } stops[] = {{0.55, false, 0}, {0.6, false, 1}, {1.0, false, 1},
                 {1.41, false, 2}, {0.55, true, 2}, {1.41, true, 0}};
    for (const auto& s : stops)
        EXPECT_EQ(QQMCursorSlider::stopFor(s.share * 100, 200, s.arabic), s.stop) << s.share << s.arabic;
    // Only the sizes 148, 98 and 73 have a balloon here; 120 and 60 give height 0, which means
    // none. Every size tested has a badge, so 120 shares its side of 44 with 148, and 60 shares 24
    // with 73.
    const struct {
        int size, balloon, badge;
    } sizes[] = {{148, 59, 44}, {98, 37, 32}, {73, 37, 24}, {120, 0, 44}, {60, 0, 24}};
    for (const auto& s : sizes) {
        EXPECT_EQ(balloonHeightFor(s.size), s.balloon) << s.size;
        EXPECT_EQ(badgeSideFor(s.size), s.badge) << s.size;
    }
    // The icon is centred across and starts 12 points down: (148 - 64) / 2 = 42. For 73 and 48 the
    // half is 12.5, which is cut to 12.
    EXPECT_EQ(iconOriginFor(148, 64), QPoint(42, 12));
    EXPECT_EQ(iconOriginFor(73, 48), QPoint(12, 12));
}

namespace {

// Counts the calls from the grid buttons, so a test can tell which of the three actions a click
// led to.
struct GridHost : QQMButtonController {
    int actions = 0, settings = 0, favourites = 0;
    void buttonAction(QQMButtonView*) override { ++actions; }
    void buttonFavoriteAction(QQMButtonView*) override { ++favourites; }
    void buttonSettingAction(QQMButtonView*) override { ++settings; }
};

} // namespace

// The buttons are tested on a bare page without the quick menu window, and the balloon's delay is
// replaced by a queue that the test empties itself.
class QuickMenuGridButtons : public QuickMenuCell {
protected:
    QVariantMap withSettings() {
        const QString exe = root + "/settings-program";
        // QFile::copy refuses to overwrite, and a test may ask for this entry several times, so
        // the program is copied only once.
        if (!QFile::exists(exe)) QFile::copy("/bin/true", exe);
        return cellEntry("Viewer", [exe](QQMQVInfo& i, QVariantMap&) {
            i.AppSetting = 1;
            i.SettingExe = exe;
        });
    }
    // A button on a grid page; its balloon's timer is run by the test.
    QQMButtonView* button(int size, const QVariantMap& entry) {
        // A new page deletes the old one along with its buttons, so a button from an earlier call
        // must not be used any more. Anything added beside the button has to be made after this
        // call.
        page = std::make_unique<QWidget>();
        page->resize(400, 300);
        auto* b = new QQMButtonView(entry, size, size / 2, &host, page.get());
        b->move(20, 20);
        // The delay is ignored and the work is kept, so nothing opens by itself and hover decides
        // when the balloon's moment has come.
        b->setScheduler([this](int, std::function<void()> work) { pending << std::move(work); });
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return b;
    }
    // Puts the pointer over the button, delivers the enter event and then runs the work it
    // scheduled, as if the delay had passed. The pointer is really moved, not only the event sent,
    // so code that asks for its position gets a matching answer.
    void hover(QQMButtonView* b) {
        QTest::mouseMove(b, QPoint(b->width() / 2, b->height() / 2));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(b, &enter);
        // The queue is taken out before it is run, so work that schedules more does not alter the
        // list being walked; the new work waits for the next hover.
        for (auto& work : std::exchange(pending, {}))
            work();
    }
    // Declared before the page, so it is destroyed after the buttons that keep a pointer to it.
    GridHost host;
    std::unique_ptr<QWidget> page;
    QList<std::function<void()>> pending;
};

TEST_F(QuickMenuGridButtons, TheBalloonOpensOnlyForItsSizesAndWhenSwitchedOn) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    // These tests open no window, so the library's data has to be loaded by hand before the
    // balloon setting can be changed.
    initAppData(nullptr, false, 0);
    // Three things must come together: a size that has a balloon, the setting switched on, and an
    // entry with settings. The last three rows each lack one of them.
    const struct {
        int size;
        bool balloonOn, settings, shown;
    } cases[] = {{148, true, true, true},  {98, true, true, true},    {73, true, true, true},
                 {120, true, true, false}, {148, false, true, false}, {148, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.size).arg(c.balloonOn).arg(c.settings).toStdString());
        setShowBalloon(c.balloonOn);
        QQMButtonView* b = button(c.size, c.settings ? withSettings() : cellEntry("Viewer"));
        hover(b);
        EXPECT_EQ(b->isToolViewShown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(b->toolView()->height(), balloonHeightFor(c.size));
        }
    }
}

TEST_F(QuickMenuGridButtons, ThePointerMovingIntoTheBalloonKeepsItOpen) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    initAppData(nullptr, false, 0);
    setShowBalloon(true);
    QQMButtonView* b = button(148, withSettings());
    hover(b);
    ASSERT_TRUE(b->isToolViewShown());
    QQMToolView* balloon = b->toolView();
    // Into the balloon: the button's leave keeps it.
    QTest::mouseMove(balloon, QPoint(balloon->width() / 2, balloon->height() / 2));
    // The pointer is already over the balloon when the button is told that the mouse has left, the
    // same order as in real use. The button must look at where the pointer went before it closes
    // the balloon.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_TRUE(b->isToolViewShown());
    QTest::mouseClick(balloon, Qt::LeftButton, {}, QPoint(balloon->width() / 2, balloon->height() / 2));
    EXPECT_EQ(host.settings, 1);
    // Out of both: it closes.
    QTest::mouseMove(page.get(), QPoint(390, 290));
    // This time it is the balloon that receives the leave event, with the pointer outside both.
    // That must close the balloon and also clear the button's own hover state.
    QApplication::sendEvent(balloon, &leave);
    EXPECT_FALSE(b->isToolViewShown());
    EXPECT_FALSE(b->isMouseOver());
}

TEST_F(QuickMenuGridButtons, ABalloonOpen) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    initAppData(nullptr, false, 0);
    setShowBalloon(true);
    QQMButtonView* b = button(148, withSettings());
    // Made directly and not through button(), which would replace the page and delete the first
    // button. At x 190 it stands clear of the large one, which covers 20 to 168.
    auto* small = new QQMButtonView(
        cellEntry("Notebook", [](QQMQVInfo&, QVariantMap& e) { e.insert("Launch Times", 0); }), 98, 48, &host,
        page.get());
    small->move(190, 20);
    // A child added to a page that is already on screen stays hidden until it is shown itself.
    small->show();
    hover(b);
    ASSERT_TRUE(b->isToolViewShown());
    QApplication::processEvents();
    qv::testing::compareWithGolden(page->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   "quickmenu-grid-balloon");
}

TEST_F(QuickMenuCell, AKeyButtonActsOnlyOnTheArrowsItsMaskNames) {
    start({"light", false, false});
    QQMKeyButton b;
    QList<char16_t> seen;
    // The key is read inside the handler because it is valid only during the click; afterwards
    // keyChar is 0 again, as the last line checks.
    QObject::connect(&b, &QToolButton::clicked, [&] { seen << b.keyChar(); });
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(&b, Qt::Key(key));
    EXPECT_TRUE(seen.isEmpty());
    // Without a mask none of the arrows had an effect. These two bits let Right and Down through,
    // and no others.
    b.setKeyBtnType(2 | 16);
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(&b, Qt::Key(key));
    // The codes are the ones AppKit uses for the right and down arrow keys, in the order in which
    // the loop pressed them.
    EXPECT_EQ(seen, (QList<char16_t>{0xF703, 0xF701}));
    EXPECT_EQ(b.keyChar(), 0);
}

// An icon file is read off the GUI thread and reaches every cell that shows it, once read; one that
// cannot be read gives the file icon.
TEST_F(QuickMenuCell, IconFilesReachEveryCellThatShowsThemOnceRead) {
    start({"light", false, false});
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString png = root + "/red.png", broken = root + "/broken.png";
    ASSERT_TRUE(red.save(png));
    // The file exists but holds no picture, so it is the reading that fails, not the search for
    // the file.
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    auto withIcon = [](const QString& label, const QString& file) {
        return cellEntry(label, [file](QQMQVInfo& i, QVariantMap&) { i.IconFile = file; });
    };
    holder = std::make_unique<QWidget>();
    // The first two cells ask for the same file right after each other, so one finished reading
    // has to reach both of them.
    auto* a = new QQMEntryButton(withIcon("Viewer", png), 0, 0, holder.get());
    auto* b = new QQMEntryButton(withIcon("Album", png), 0, 1, holder.get());
    auto* c = new QQMEntryButton(withIcon("Notebook", broken), 0, 2, holder.get());
    // Gives the middle pixel of the icon as the cell would show it, or an invalid colour while
    // there is no icon yet. An invalid colour is not red, so the wait goes on.
    auto centre = [](QQMEntryButton* cell) {
        const QImage shown = cell->icon().pixmap(cell->iconSize()).toImage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    // All three cells are waited for, including the one with the unreadable file, whose
    // replacement icon also has to arrive before its colour is compared.
    EXPECT_TRUE(waitUntil([&] {
        return centre(a) == Qt::red && centre(b) == Qt::red && !c->icon().isNull();
    })) << "the icons did not arrive";
    EXPECT_NE(centre(c), QColor(Qt::red));
    // A later cell of the same file takes the picture at once.
    auto* d = new QQMEntryButton(withIcon("Viewer again", png), 0, 3, holder.get());
    // There is no wait here on purpose: the picture is already known, so the cell must have it as
    // soon as it is built.
    EXPECT_EQ(centre(d), QColor(Qt::red));
}
