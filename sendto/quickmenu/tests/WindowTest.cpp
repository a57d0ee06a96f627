// The quick-menu window on a virtual X server with the settings library's real data: its modes,
// keyboard and clicks, the hand-over it posts and the close prompt; pictures light, dark and right
// to left against the goldens in tests/goldens. Skipped without Xvfb; QV_UPDATE_GOLDENS=<names>
// writes the goldens instead.

#include "QQMAppController.h"
#include "QQMAppLaunchNotification.h"
#include "QQMAppLauncher.h"
#include "QQMCenter.h"
#include "QQMFiles.h"
#include "QQMMainController.h"
#include "QQMMessages.h"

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
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::quickmenu;
using qv::testing::VirtualDisplay;
using qv::testing::waitUntil;

namespace {

struct Look {
    const char* name;
    bool dark;
    bool rightToLeft;
};

class WindowFixture : public ::testing::Test {
protected:
    void start(const Look& look) {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        qv::testing::testApp("quickmenu_window_test");
        qv::testing::useGoldenFont();
        QPalette palette = qv::testing::windowPalette(look.dark);
        if (look.dark) {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(70, 70, 70));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        QApplication::setPalette(palette);
        QApplication::setLayoutDirection(look.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));

        // The string table is read once, from the build tree's resources, before the private share.
        ASSERT_EQ(qmLocalString("IDS_QM_ALL"), "All");
        root = QString::fromStdString(qv::testing::makeTempDir("qmwindow"));
        ::setenv("QV_SHARE_DIR", (root + "/share").toUtf8().constData(), 1);
        QDir().mkpath(root + "/share/ActionPicker");
        QDir().mkpath(getPrefsPath());
        QFile::remove(getQMSettingFileName());
        releaseAppData();
        resetStartValues();
        g_isAppActive = 1;
        g_mouseAction = 1;
        qv::launch::Registry::shared().setProgram({"jp.co.quelt.QuvindraDazu", "/bin/true", {}, {}});
    }
    // Groups of the configuration (names) and custom applications (labels) that land in them.
    // With `homeFirst` the first group holds the home application and the customs go to the second.
    void writeData(const QStringList& groups, int customs, bool homeFirst = false) {
        QVariantList config;
        for (const QString& g : groups)
            config << QVariantMap{{"AppList", homeFirst && config.isEmpty()
                                                  ? QVariantList{"jp.co.quelt.QuvindraDazu"}
                                                  : QVariantList{}},
                                  {"Label", g}};
        ASSERT_TRUE(qv::plist::writePlist(root + "/share/ActionPicker/NewQMGroupSetting.plist",
                                          QVariantMap{{"Groups", config}}, qv::plist::Format::Xml));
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
        initAppData(nullptr, false, 0);
        change();
        saveQMSettingFile();
        releaseAppData();
    }
    void recommendFirstViewer() {
        // A scan of documents: the recommendations of that type are shown.
        g_ScanContentDocType = 1;
        g_SupportDocType = 1;
        storeSettings([] {
            for (const QVariant& g : g_arrGroupList)
                for (const QVariant& e : g.toMap().value("AppList").toList())
                    if (appInfoOf(e.toMap()) && appInfoOf(e.toMap())->Label == "Viewer 1")
                        setRecommendApp(e.toMap());
        });
    }
    void open() {
        controller = std::make_unique<QQMMainController>(&launcher, &observers);
        controller->initQM(&files);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        // Hovering selects nothing in the window's first second.
        waitUntil([] { return g_isFirstShow == 0; });
    }
    void TearDown() override {
        controller.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        ::unsetenv("QV_SHARE_DIR");
        QApplication::setLayoutDirection(Qt::LeftToRight);
        releaseAppData();
    }
    QQMEntryList* list() const { return controller->window()->findChild<QQMEntryList*>("QQMAppList"); }
    QQMEntryList* favourites() const {
        return controller->window()->findChild<QQMEntryList*>("QQMCollectAppList");
    }
    QToolButton* toolButton(const QString& name) const {
        return controller->window()->findChild<QToolButton*>(name);
    }
    void shot(const QString& name) {
        QApplication::processEvents();
        qv::testing::compareWithGolden(controller->window()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       qPrintable(name));
    }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QString root;
    QQMFiles files;
    QQMAppLauncher launcher;
    QQMAppLaunchNotification observers{[] { return pid_t(0); }};
    std::unique_ptr<QQMMainController> controller;
};

TEST(QuickMenuLayout, ItemsArePlacedFromTheLeadingEdge) {
    const struct {
        int width, count;
        bool rtl;
        QList<int> xs;
    } cases[] = {{380, 2, false, {5, 190}}, {380, 2, true, {195, 10}}, {190, 1, false, {5}}};
    for (const auto& c : cases)
        EXPECT_EQ(leadingEdgeColumns(c.width, 180, 5, 5, c.count, c.rtl), c.xs) << c.width << c.rtl;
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
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("icons"));
    const QString program = dir + "/viewer", picture = dir + "/viewer.png";
    ASSERT_TRUE(QFile::copy("/bin/true", program));
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + "/qmtest-viewer.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QString("[Desktop Entry]\nType=Application\nName=Viewer\nExec=%1 %%F\nIcon=%2\n")
                    .arg(program, picture)
                    .toUtf8());
    entry.close();

    QIcon icon;
    ASSERT_TRUE(GetApplicationIconRef(program, &icon));
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // Another item gets the file system's icon; nothing there, or no path, gets none.
    EXPECT_TRUE(GetApplicationIconRef(dir, &icon));
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(GetApplicationIconRef(dir + "/missing", &icon));
    EXPECT_TRUE(icon.isNull());
    EXPECT_FALSE(GetApplicationIconRef(QString(), &icon));
}

class QuickMenuWindow : public WindowFixture {};

TEST_F(QuickMenuWindow, AStoredGroupThisScanNoLongerShowsOpensInAllMode) {
    start({"light", false, false});
    writeData({"Viewers", "Editors"}, 2);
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
    list()->select(0, 0);
    list()->focusTarget()->setFocus();
    QTest::keyClick(list()->focusTarget(), Qt::Key_Down);
    EXPECT_EQ(list()->selectedSection(), 2);
    // One group: its entries alone, and the mode is stored.
    QTest::mouseClick(toolButton("groupButton2"), Qt::LeftButton);
    EXPECT_EQ(controller->lastSelectIndex(), 2);
    EXPECT_EQ(list()->groups().size(), 1);
    EXPECT_EQ(getFavoiteMode(), 2);
    // Typing reloads without narrowing.
    auto* search = controller->window()->findChild<QLineEdit*>("searchField");
    QTest::keyClicks(search, "zzz");
    EXPECT_EQ(list()->buttonCount(), 3);
    // Escape in the search field passes on; with the list focused it asks to close (Cancel).
    alerts->setAnswer(2); // Cancel
    QTest::keyClick(search, Qt::Key_Escape);
    list()->focusTarget()->setFocus();
    QTest::keyClick(list()->focusTarget(), Qt::Key_Escape);
    ASSERT_FALSE(alerts->alerts().isEmpty());
    EXPECT_EQ(alerts->alerts().last().key, "QM_DELETE_FILE");
    EXPECT_TRUE(controller->window()->isVisible());
    QTest::mouseClick(toolButton("allButton"), Qt::LeftButton);
    EXPECT_EQ(getFavoiteMode(), 0);
    EXPECT_EQ(list()->groups().size(), 3);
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
    auto libraryViewers = [&] { return commands(g_arrGroupList.at(1).toMap().value("AppList").toList()); };
    ASSERT_EQ(libraryViewers(), (QList<int>{100, 101, 102}));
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
    EXPECT_EQ(list()->selectedSection(), 2);
    EXPECT_EQ(list()->selectedItem(), 0);
    // A group this scan no longer shows, or entries not in the group: the library is not asked.
    const QVariantList shown = list()->groups().at(2).toMap().value("ToolsList").toList();
    EXPECT_FALSE(takeDraggedOrder(99, shown));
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
    const auto t1 = qv::notify::addObserver("QMCancelClose", [&](const auto& n) {
        order << "QMCancelClose";
        cancel = n.userInfo;
    });
    const auto t2 = qv::notify::addObserver("QMClose", [&](const auto&) { order << "QMClose"; });
    bool ended = false;
    QObject::connect(controller.get(), &QQMMainController::terminate, [&] { ended = true; });
    alerts->setAnswer(1); // Keep
    controller->window()->close();
    EXPECT_TRUE(waitUntil([&] { return ended && order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"QMCancelClose", "QMClose"}));
    EXPECT_EQ(cancel.value("DoDelContents").toInt(), 0);
    // The close counted one more showing of the entry's "new" mark in the stored file.
    QProcess plistutil;
    plistutil.start("plistutil", {"-i", getQMSettingFileName(), "-f", "xml"});
    ASSERT_TRUE(plistutil.waitForFinished(30000));
    const QString xml = QString::fromUtf8(plistutil.readAllStandardOutput());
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
    EXPECT_TRUE(waitUntil([&] { return !cancel.isEmpty(); }));
    EXPECT_EQ(cancel.value("DoDelContents").toInt(), 1);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(ended);
    qv::notify::removeObserver(t);
}

class QuickMenuHandOver : public WindowFixture {
protected:
    void scanFiles() {
        const QString dir = root + "/scan";
        QDir().mkpath(dir);
        QFile pdf(dir + "/a.pdf");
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
    QQMEntryButton* entryLabelled(const QString& label) {
        for (auto* b : controller->window()->findChildren<QQMEntryButton*>())
            if (b->text() == label && b->isVisible()) return b;
        return nullptr;
    }
};

TEST_F(QuickMenuHandOver, AClickSpaceOrDoubleClickHandsTheEntryOverOnce) {
    for (const char* how : {"double click", "click", "space"}) {
        SCOPED_TRACE(how);
        start({"light", false, false});
        writeData({"Viewers"}, 2);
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
        if (!handedOver) qv::notify::removeObserver(t);
        QStringList shown;
        for (const auto& a : alerts->alerts())
            shown << a.key;
        ASSERT_TRUE(handedOver) << shown.join(", ").toStdString();
        EXPECT_FALSE(controller->window()->isVisible());
        EXPECT_EQ(posted.first().value("Application Name").toString(), "Viewer 2");
        // Nothing more comes after a marker posted now.
        bool marker = false;
        const auto m = qv::notify::addObserver("WindowTestMarker", [&](const auto&) { marker = true; });
        qv::notify::postNotification("WindowTestMarker");
        ASSERT_TRUE(waitUntil([&] { return marker; }));
        EXPECT_EQ(posted.size(), 1);
        qv::notify::removeObserver(m);
        qv::notify::removeObserver(t);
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
    controller->buttonAction({{"Application Bundle", "org.example.viewer"}, {"Application Type", 1}});
    EXPECT_TRUE(waitUntil([&] { return closed && ended; }));
    EXPECT_EQ(g_AppCanTerminate, 1);
    qv::notify::removeObserver(t);
}

TEST_F(QuickMenuHandOver, AnEngineThatNeverAnswersGivesTheWindowBack) {
    start({"light", false, false});
    writeData({"Viewers"}, 1);
    scanFiles();
    observers.setAnswerBoundMs(200);
    open();
    QTest::mouseClick(entryLabelled("Viewer 1"), Qt::LeftButton);
    ASSERT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
    EXPECT_EQ(g_mouseAction, 1);
    ASSERT_FALSE(alerts->alerts().isEmpty());
}

TEST_F(QuickMenuHandOver, TheAiSwitchDecidesWhetherTheEngineReadsThePagesFirst) {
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
        g_ShowAI = 1;
        g_UseAI = c.on ? 1 : 0;
        open();
        controller->setEnginePid([] { return pid_t(0); });
        QList<QVariantMap> posted;
        const auto t = qv::notify::addObserver("QMDoExtApp", [&](const auto& n) { posted << n.userInfo; });
        QTest::mouseClick(entryLabelled("Viewer 1"), Qt::LeftButton);
        if (c.posts) {
            EXPECT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
            if (!posted.isEmpty()) EXPECT_EQ(posted.first().value("IsUseAI").toInt(), c.useAI);
        } else {
            EXPECT_TRUE(controller->window()->isVisible());
            ASSERT_FALSE(alerts->alerts().isEmpty());
            EXPECT_EQ(alerts->alerts().last().key, c.alert);
            // The engine's first progress event says there is nothing to read: handed over at once.
            emit QQMCenter::shared().aiOcrShow({{"DonePages", 0}, {"TotalPages", 0}, {"ErrorCode", 0}});
            EXPECT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
            if (!posted.isEmpty()) EXPECT_EQ(posted.first().value("IsUseAI").toInt(), 1);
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
    const auto t = qv::notify::addObserver("QMReopen", [&](const auto& n) {
        reopen = n.userInfo;
        reopened = true;
    });
    QTest::mouseClick(toolButton("settingButton"), Qt::LeftButton);
    QWidget* settings = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CustomizeSettingWindow" && w->isVisible()) settings = w;
        return settings != nullptr;
    }));
    EXPECT_FALSE(controller->window()->isVisible());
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
    shot(QString("quickmenu-all-") + look.name);
    QTest::mouseClick(toolButton("favoriteButton"), Qt::LeftButton);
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
