// The scan window as the home application shows it: the real scan daemon on a private bus with two
// scanners in its setting file, the real profile store and entry controller, and the window opened
// as the menu-bar program opens it, on a private X server. Clicks, keys and wheel events go through
// QTest; pictures match the goldens in tests/goldens. This program carries the home application's
// file name, so that the daemon answers it.
#include "ScanWindowFixture.h"
#include "qv/profiles/scanwindow/ScanAreaRules.h"
#include "qv/profiles/scanwindow/TutorialSteps.h"

#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"

#include "qv/profiles/main/QVProfileIndicator.h"

#include <QDialog>
#include <QMainWindow>
#include <QProcess>

#include <thread>

using qv::dazu::QVSegmentButton;
using qv::dazu::QVTabBtn;
using scanwindow_test::ScanWindow;

TEST_F(ScanWindow, OpensOnTheDaemonsScannersWithAFullStrip) {
    auto* s = open();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->window());
    EXPECT_EQ(s->window()->windowTitle(), localizedString("IDS_SCANVIEW_WINDOW_TITLE"));
    // The pop-up lists both scanners, a separator and the add item (fewer than ten scanners).
    QComboBox* list = s->deviceListButton();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), "Front desk");
    EXPECT_EQ(list->itemText(1), "Back office");
    EXPECT_EQ(list->itemData(3).toInt(), SCAN_ADDDEVICE_TAG);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(s->selectProfileID, "SW-1");
    EXPECT_TRUE(s->currentCollectionVC()->item(0)->isSelected());
    // Seven profiles: the next-page button shows once the pointer is over the strip; the bar draws.
    QTest::mouseMove(s->scanCollectionAreaView(), QPoint(300, 10));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return s->scanCollectionAreaView()->btnNextPage()->isVisible(); }));
    EXPECT_FALSE(s->scanCollectionAreaView()->btnPrePage()->isVisible());
    EXPECT_EQ(s->scrollBarView()->count(), 7);
    EXPECT_FALSE(s->scrollBarView()->thumbRect().isEmpty());
}

TEST_F(ScanWindow, PageButtonsArrowKeysAndWheelMoveTheStrip) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto* area = s->scanCollectionAreaView();
    QTest::mouseMove(area, QPoint(300, 10));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->btnNextPage()->isVisible(); }));
    const double lowest = area->pageContainerView()->width() - 7 * ScanViewScrollWidth;
    QTest::mouseClick(area->btnNextPage(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(s->stripX(), lowest);
    EXPECT_TRUE(scanwindow_test::waitFor(
        [&] { return area->btnPrePage()->isVisible() && !area->btnNextPage()->isVisible(); }));
    QTest::mouseClick(area->btnPrePage(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(s->stripX(), 0);

    QWidget* strip = s->currentCollectionVC()->collectionView();
    strip->setFocus();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return strip->hasFocus(); }));
    QTest::keyClick(strip, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(s->stripX(), std::max(lowest, -ScanViewScrollWidth));
    QTest::keyClick(strip, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(s->stripX(), 0);

    // A wheel turned down moves forward one tile; a touchpad's sideways swipe back again.
    const QPoint at = centre(strip);
    QWheelEvent down(at, strip->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &down);
    EXPECT_DOUBLE_EQ(s->stripX(), std::max(lowest, -ScanViewScrollWidth));
    QWheelEvent swipe(at, strip->mapToGlobal(at), QPoint(12, 0), QPoint(0, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &swipe);
    EXPECT_DOUBLE_EQ(s->stripX(), 0);
}

TEST_F(ScanWindow, TilesSelectAndAnotherUsersProfileTurnsTheAreasOff) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto* row = s->currentCollectionVC();
    QTest::mouseClick(row->item(2), Qt::LeftButton, {}, QPoint(55, 40));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->selectProfileID == "SW-3"; }));
    EXPECT_TRUE(row->item(2)->isSelected());
    EXPECT_FALSE(row->item(0)->isSelected());
    EXPECT_TRUE(s->areasEnabled);

    // The same tile again shows the owner and user information, and once more hides it.
    const bool before = s->showUserInfo;
    QTest::mouseClick(row->item(2), Qt::LeftButton, {}, QPoint(55, 40));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->showUserInfo != before; }));

    // Another user's profile: selectable, with the scan area off.
    QTest::mouseClick(row->item(5), Qt::LeftButton, {}, QPoint(55, 40));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->selectProfileID == "SW-6"; }));
    EXPECT_FALSE(s->areasEnabled);

    // A disabled tile ignores clicks.
    row->item(1)->setEnabled(false);
    QTest::mouseClick(row->item(1), Qt::LeftButton, {}, QPoint(55, 40));
    QTest::qWait(50);
    EXPECT_EQ(s->selectProfileID, "SW-6");
    row->item(1)->setEnabled(true);
}

TEST_F(ScanWindow, RightClickMenuOffersEditAndAdd) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto* row = s->currentCollectionVC();
    QMenu* menu = row->item(3)->menuForEvent();
    ASSERT_TRUE(menu);
    EXPECT_EQ(s->selectProfileID, "SW-4");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    s->calls.clear();
    menu->actions()[1]->trigger();
    EXPECT_TRUE(s->calls.contains("addProfile"));
    // On another user's profile editing is off.
    QMenu* other = row->item(5)->menuForEvent();
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->actions()[0]->isEnabled());
}

TEST_F(ScanWindow, MenuItemsFollowTheButtonsTheCoverAndTheScannerCount) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    // The add and edit commands of the main menu follow the buttons.
    EXPECT_TRUE(s->validateMenuCommand(QStringLiteral("addByMenu:"), 0));
    EXPECT_TRUE(s->validateMenuCommand(QStringLiteral("editByMenu:"), 0));
    // Any cover bit turns both off.
    s->coverViewState = qint64(CoverState::waiting);
    EXPECT_FALSE(s->validateMenuCommand(QStringLiteral("addByMenu:"), 0));
    EXPECT_FALSE(s->validateMenuCommand(QStringLiteral("editProfile:"), 0));
    s->coverViewState = 0;
    // The pop-up's add-scanner item while fewer than ten scanners are listed.
    QAction addScanner;
    addScanner.setData(SCAN_ADDDEVICE_TAG);
    EXPECT_TRUE(s->validateMenuItem(&addScanner));
    const auto listed = s->scanViewDevices;
    while (s->scanViewDevices.size() < SCAN_MAX_DEVICECOUNT)
        s->scanViewDevices << listed.first();
    EXPECT_FALSE(s->validateMenuItem(&addScanner));
    s->scanViewDevices = listed;
    // The menu button's menu is made as it opens: the home window, two separators, export and
    // import, a separator, the preferences and the manual.
    QVMenuIconButton* button = s->scannerAreaView()->menuSettingBtn();
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = s->settingMenu();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return menu->isVisible(); }));
    QStringList shape;
    for (QAction* a : menu->actions())
        shape << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(shape, (QStringList{"openQuvindraDazuWnd:", "-", "-", "importExportProfileAction:", "-",
                                  "openPreWnd:", "clickHelp:"}));
    menu->hide();
    const auto item = [&](const char* name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(name)) return a;
        return static_cast<QAction*>(nullptr);
    };
    // Export and import opens its window over the scan window while a scanner is listed.
    QAction* expImp = item("importExportProfileAction:");
    ASSERT_TRUE(expImp);
    EXPECT_TRUE(expImp->isEnabled());
    expImp->trigger();
    ASSERT_TRUE(s->exportImportWindow());
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return s->exportImportWindow()->isVisible(); }));
    s->exportImportWindow()->close();
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !s->exportImportWindow()->isVisible(); }));
    // Without scanners the next opening offers no export and import; with a scan running, no
    // preferences.
    s->scanViewDevices.clear();
    s->isScanning = true;
    button->addMenus();
    EXPECT_FALSE(item("importExportProfileAction:")->isEnabled());
    EXPECT_FALSE(item("openPreWnd:")->isEnabled());
    EXPECT_TRUE(item("clickHelp:")->isEnabled());
    s->isScanning = false;
    s->scanViewDevices = listed;
    button->addMenus();
    EXPECT_TRUE(item("importExportProfileAction:")->isEnabled());
    EXPECT_TRUE(item("openPreWnd:")->isEnabled());
}

// The menu button's other items: the home window, the preferences (not while a scan runs or a sheet
// shows) and the manual, each through what the program gives the window.
TEST_F(ScanWindow, MenuButtonOpensTheHomeWindowThePreferencesAndTheManual) {
    auto* s = open();
    ASSERT_TRUE(s);
    QStringList asked;
    const auto savedHome = QVScanViewWindowController::showHomeWindow();
    const auto savedPrefs = QVScanViewWindowController::openPreferences();
    QVScanViewWindowController::showHomeWindow() = [&] { asked << "home"; };
    QVScanViewWindowController::openPreferences() = [&] { asked << "preferences"; };
    qv::dazu::helpEnvironment().openUrl = [&](const QUrl& url) {
        asked << url.path();
        return true;
    };
    s->scannerAreaView()->menuSettingBtn()->addMenus();
    const auto action = [&](const char* name) {
        for (QAction* a : s->settingMenu()->actions())
            if (a->objectName() == QLatin1String(name)) return a;
        return static_cast<QAction*>(nullptr);
    };
    QAction* home = action("openQuvindraDazuWnd:");
    QAction* prefs = action("openPreWnd:");
    QAction* help = action("clickHelp:");
    ASSERT_TRUE(home && prefs && help);
    EXPECT_EQ(home->text(), localizedString("IDS_TITLE_MENU_OPENHOMEMAIN"));
    EXPECT_EQ(prefs->text(), localizedString("IDS_MainMenu_QuvindraDazu_PreferencesSetting"));
    EXPECT_EQ(help->text(), localizedString("IDS_MSG_HELP"));
    for (QAction* a : {home, prefs, help}) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.mid(0, 2), (QStringList{"home", "preferences"}));
    EXPECT_TRUE(asked[2].endsWith("/pc/topic/index.html")) << asked[2].toStdString();
    // A running scan, or a sheet on any window, keeps the preferences closed.
    asked.clear();
    s->isScanning = true;
    EXPECT_FALSE(s->validateBeforePreferences());
    s->isScanning = false;
    QWidget other;
    auto* sheet = new QDialog(&other);
    qv::appkit::SheetRegistry::shared().beginSheet(&other, sheet);
    EXPECT_FALSE(s->validateBeforePreferences());
    qv::appkit::SheetRegistry::shared().endSheets(&other);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return s->validateBeforePreferences(); }));
    EXPECT_TRUE(asked.isEmpty());
    qv::dazu::resetHelpEnvironment();
    QVScanViewWindowController::showHomeWindow() = savedHome;
    QVScanViewWindowController::openPreferences() = savedPrefs;
}

// The main menu reaches the window through the responder attached to it: its add and edit commands
// follow the buttons, and a request from a menu presses the button once the window is ready (a
// request without an open request, or while a message shows, presses nothing).
TEST_F(ScanWindow, TheMainMenusProfileCommandsReachTheWindowAndAMenuRequestPressesItsButton) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    qv::appkit::Responder* responder = qv::appkit::attachedResponder(s->window());
    ASSERT_EQ(responder, static_cast<qv::appkit::Responder*>(s));
    for (const char* command : {"addProfile:", "addByMenu:", "editByMenu:", "importExportProfileAction:"})
        EXPECT_TRUE(responder->respondsToCommand(QString::fromLatin1(command))) << command;
    EXPECT_FALSE(responder->respondsToCommand(QStringLiteral("copyProfileAction:")));
    EXPECT_TRUE(responder->validateCommand(QStringLiteral("editByMenu:"), nullptr));
    s->calls.clear();
    responder->performCommand(QStringLiteral("editByMenu:"));
    EXPECT_TRUE(s->calls.contains("editProfile"));
    // A covered window takes no command.
    s->coverViewState = qint64(CoverState::waiting);
    s->calls.clear();
    EXPECT_FALSE(responder->validateCommand(QStringLiteral("addProfile:"), nullptr));
    responder->performCommand(QStringLiteral("addProfile:"));
    EXPECT_FALSE(s->calls.contains("addProfile"));
    s->coverViewState = 0;

    auto post = [](const QVariantMap& info) {
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("EidtOrAddFromMenuLaunchNotification"),
                                                     nullptr, info);
    };
    s->calls.clear();
    post({});
    s->messageState = 2;
    post({{"openID", 5}});
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(s->calls.contains("addProfile"));
    s->messageState = 0;
    post({{"openID", 5}});
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return s->calls.contains("addProfile"); }));
}

namespace {
ScanViewState scanSlice() {
    return QVProfileCommon::currentState()->value(QString::fromLatin1(kScanViewSlice)).value<ScanViewState>();
}
qint64 sliceColour(qint64 type) {
    const auto d = scanSlice().displayObject;
    for (const auto& x : d ? d->DocDetails : DisplayModeDetails{})
        if (x->DocType->value == type) return x->ColorMode->value;
    return -1;
}
// A setting of profile `id`'s document type `type` in the daemon's setting file.
qint64 storedSetting(const char* id, int type, const char* key) {
    const QVariantMap file = qv::plist::readPlist(scanwindow_test::settingFile()).toMap();
    for (const QVariant& p : file.value("Profiles").toList())
        if (p.toMap().value("ProfileID") == id)
            for (const QVariant& c : p.toMap().value("Configs").toList())
                if (c.toMap().value("DocType").toLongLong() == type) return c.toMap().value(key).toLongLong();
    return -1;
}
// The first option of the panel other than `value`.
qv::dazu::QVColorImageButton* otherOption(QVScanSettingPanel* panel, qint64 value) {
    for (auto* b : panel->optionButtons())
        if (b->tag() != value && b->isVisible()) return b;
    return nullptr;
}
} // namespace

TEST_F(ScanWindow, ScanAreaButtonsOpenTheSettingPanelWhoseAnswersReachTheSliceAndTheDaemon) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    QVScanAreaView* area = s->standardScanArea();
    ASSERT_TRUE(area->isVisible());
    for (const char* name :
         {"sDoScan", "kColorMode", "kButtonDefination", "kResolutions", "kContinueScan", "kCloudSetting"})
        EXPECT_TRUE(area->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    // The window takes the bands' sizes: 400 high, the area 200 with the Scan button 27 above its
    // bottom.
    EXPECT_EQ(s->window()->height(), 400);
    EXPECT_EQ(area->height(), 200);
    EXPECT_EQ(area->btnScan()->geometry(), QRect(110, 30, 410, 143));
    EXPECT_FALSE(area->btnAlert()->isVisible());
    EXPECT_FALSE(s->disableScanButton()->isVisible());

    // A fixed document type: an option closes the panel, and the slice shows it.
    QVScanSettingPanel* panel = s->scanSettingView();
    QTest::mouseClick(area->btnColorMode(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return panel->isVisible(); }));
    EXPECT_EQ(s->currentViewID, ScanViewID::scanSetting);
    EXPECT_FALSE(s->scanCollectionAreaView()->isVisible());
    EXPECT_EQ(panel->titleLabel()->text(), localizedString("IDS_SCANVIEW_TITLE_COLOR"));
    EXPECT_FALSE(panel->btnSave()->isVisible());
    EXPECT_FALSE(panel->docTypeRow()->isVisible());
    const qint64 before = area->btnColorMode()->data().value(0)->value;
    auto* pick = otherOption(panel, before);
    ASSERT_TRUE(pick);
    const qint64 picked = pick->tag();
    EXPECT_EQ(pick->objectName(), QStringLiteral("kColorMode%1").arg(picked));
    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return !panel->isVisible() && s->currentViewID == ScanViewID::scan; }));
    EXPECT_TRUE(s->scanCollectionAreaView()->isVisible());
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return sliceColour(1) == picked; }));
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return area->btnColorMode()->data().value(0)->value == picked; }));

    // An automatic profile: the configure button, then the document-type tabs through the slice;
    // an option for one type keeps the panel open, and Back puts the settings back.
    s->doSelectProfile("SW-2");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->data() && area->data()->DocType->value == 0; }));
    EXPECT_TRUE(area->btnColorMode()->isAuto());
    EXPECT_EQ(area->btnColorMode()->imageName(), QStringLiteral("color_automatic"));
    // A button takes no new click for a tenth of a second after one.
    const auto ready = [](qv::dazu::QVBaseButton* b) {
        return scanwindow_test::waitFor([b] { return !b->bActionIn(); });
    };
    ASSERT_TRUE(ready(area->btnColorMode()));
    QTest::mouseClick(area->btnColorMode(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->docTypeRow()->isVisible());
    EXPECT_TRUE(panel->isShowValue());
    ASSERT_TRUE(panel->btnAutoTable()->isVisible());
    QTest::mouseClick(panel->btnAutoTable(), Qt::LeftButton);
    ASSERT_TRUE(panel->btnSave()->isVisible());
    ASSERT_TRUE(panel->docTypeTabs()->button(2)->isVisible());
    QTest::mouseClick(panel->docTypeTabs()->button(2), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->nDocType == 3 && area->nAutoDocType == 3; }));
    EXPECT_TRUE(panel->docTypeTabs()->button(2)->isChecked());
    // Back gives the settings the panel opened with.
    const qint64 receipt = detailOfDocType(*area->data(), 3)->ColorMode->value;
    auto* single = otherOption(panel, area->btnColorMode()->data().value(0)->value);
    ASSERT_TRUE(single);
    const qint64 chosen = single->tag();
    QTest::mouseClick(single, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return sliceColour(3) == chosen; }));
    EXPECT_TRUE(panel->isVisible()) << "one document type of an automatic profile keeps the panel";
    ASSERT_TRUE(ready(panel->btnBack()));
    QTest::mouseClick(panel->btnBack(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !panel->isVisible() && sliceColour(3) == receipt; }));

    // Save: the daemon stores the changed type.
    ASSERT_TRUE(ready(area->btnColorMode()));
    QTest::mouseClick(area->btnColorMode(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return panel->isVisible(); }));
    ASSERT_TRUE(ready(panel->btnAutoTable()));
    QTest::mouseClick(panel->btnAutoTable(), Qt::LeftButton);
    single = otherOption(panel, area->btnColorMode()->data().value(0)->value);
    ASSERT_TRUE(single);
    const qint64 saved = single->tag();
    QTest::mouseClick(single, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return sliceColour(3) == saved; }));
    ASSERT_TRUE(ready(panel->btnSave()));
    QTest::mouseClick(panel->btnSave(), Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !panel->isVisible(); }));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return storedSetting("SW-2", 3, "Color Mode") == saved; },
                                         scanwindow_test::kDaemonWaitMs))
        << storedSetting("SW-2", 3, "Color Mode");
    s->changeDocType(0);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return s->nDocType == 1; }));
    s->doSelectProfile("SW-1");
}

TEST_F(ScanWindow, HelperProgramsCoverTheWindowUntilTheyEnd) {
    auto* s = open();
    ASSERT_TRUE(s);
    // A helper program that this suite started: here a child that waits to be ended.
    QProcess helper;
    helper.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(helper.waitForStarted(30000));
    const pid_t pid = pid_t(helper.processId());
    auto saved = QVScanViewWindowController::launchedHelperPids();
    QVScanViewWindowController::launchedHelperPids() = [pid] { return QList<pid_t>{pid}; };
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("AppDidLaunchNotification"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return (s->coverViewState & 1) != 0; }));
    EXPECT_TRUE(s->coverView() && s->coverView()->isVisible());
    EXPECT_TRUE(s->watchedPids().contains(pid));
    EXPECT_FALSE(s->btnScan()->isEnabled());
    // The close button does nothing while it runs.
    s->window()->close();
    EXPECT_TRUE(s->window()->isVisible());
    // Another program's end, or one without a process, changes nothing.
    static QStringList lines;
    lines.clear();
    qv::log::setLogSink([](int, const char* text) { lines << QString::fromUtf8(text); }, false);
    s->noteApplicationTerminated(
        {{"NSApplicationBundleIdentifier", "other"}, {"NSApplicationProcessIdentifier", 1}});
    s->noteApplicationTerminated({{"NSApplicationBundleIdentifier", "other"}});
    qv::log::setLogSink(nullptr);
    EXPECT_EQ(lines.filter("NSApplicationBundleIdentifier is nil").size(), 1);
    EXPECT_NE(s->coverViewState & 1, 0);
    helper.kill();
    helper.waitForFinished(30000);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return (s->coverViewState & 1) == 0; }));
    EXPECT_FALSE(s->coverView()->isVisible());
    EXPECT_TRUE(s->btnScan()->isEnabled());
    EXPECT_TRUE(s->hookCalls.contains("checkSelectDeviceProfilesCount"));
    EXPECT_TRUE(s->window()->isVisible());
    // The set-up wizard's end refreshes the window's scan mode first.
    s->hookCalls.clear();
    s->noteApplicationTerminated({{"NSApplicationBundleIdentifier", "jp.co.quelt.Quvindra.QVDazuWizard"},
                                  {"NSApplicationProcessIdentifier", qint64(pid)}});
    EXPECT_TRUE(s->hookCalls.contains("wizardEnded"));
    QVScanViewWindowController::launchedHelperPids() = saved;
}

TEST_F(ScanWindow, TheScannerWithoutProfilesMessageFollowsProfileSharing) {
    auto* s = open();
    ASSERT_TRUE(s);
    const int before = int(alerts->alerts().size());
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("QVScanWndShowNOProfileAEMsg"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return int(alerts->alerts().size()) == before + 1; }));
    const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState());
    EXPECT_EQ(alerts->alerts().last().key, common && common->ProfileSync == 1
                                               ? "IDS_ERRORMSG_DEVICE_NOPROFILE_ADD"
                                               : "IDS_ERRORMSG_DEVICE_NOPROFILE_NOTSYNC_ADD");
}

TEST_F(ScanWindow, CloseButtonAsksTheStoreAndTheFrameIsKept) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->window()->move(s->window()->pos() - QPoint(40, 30));
    const QPoint where = s->window()->pos();
    s->window()->close();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !s->window()->isVisible(); }));
    closeWindow();
    const QVariantMap saved = qv::Defaults::standard()->value("profileWindowFrameKey").toMap();
    EXPECT_EQ(saved.value("$type").toString(), "NSRect");
    EXPECT_LE(saved.value("height").toInt(), 422);
    EXPECT_EQ(QPoint(saved.value("x").toInt(), saved.value("y").toInt()), s->window()->geometry().topLeft());
    (void)where;

    // A window made later comes back where this one was; a frame off every screen, or one that does
    // not decode, gives the bottom corner of the screen.
    const auto placed = [](const QVariant& frame) {
        qv::Defaults::standard()->setValue("profileWindowFrameKey", frame);
        QVScanViewWindowController other;
        other.prepareShowWindow(qint64(0));
        other.showWindow();
        const QPoint at = other.window()->pos();
        other.window()->hide();
        return at;
    };
    EXPECT_EQ(placed(saved), s->window()->geometry().topLeft());
    QVariantMap offScreen = saved;
    offScreen.insert("x", -20000);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner = placed(offScreen);
    EXPECT_GT(corner.x(), screen.center().x());
    EXPECT_GT(corner.y() + s->window()->height(), screen.bottom() - 40) << "at the screen's bottom";
    EXPECT_EQ(placed(QVariantMap{{"$type", "NSRect"}, {"x", "left"}}), corner);

    // A frame left in the screen's corner, whose window would now hang over its edges, is moved back
    // inside the screen.
    QVariantMap inCorner = saved;
    inCorner.insert("x", screen.right() - 10);
    inCorner.insert("y", screen.bottom() - 10);
    const QSize size = s->window()->frameGeometry().size();
    const QPoint inside = placed(inCorner);
    EXPECT_LE(inside.x() + size.width() - 1, screen.right());
    EXPECT_LE(inside.y() + size.height() - 1, screen.bottom());
    EXPECT_GE(inside.x(), screen.left());
    EXPECT_GE(inside.y(), screen.top());
}

TEST_F(ScanWindow, UnknownViewIdIsLoggedAndTheWindowStillPrepares) {
    static QStringList lines;
    lines.clear();
    qv::log::setLogSink([](int, const char* text) { lines << QString::fromUtf8(text); }, false);
    QVScanViewWindowController other;
    for (const QVariant& param : {QVariant(qint64(8)), QVariant(QStringLiteral("0"))})
        other.prepareShowWindow(param);
    qv::log::setLogSink(nullptr);
    EXPECT_EQ(lines.filter("ScanView : PrepareShowWindow Error!").size(), 2);
    EXPECT_TRUE(other.window());
    EXPECT_EQ(other.currentViewID, ScanViewID::none);
}

TEST_F(ScanWindow, ConnectPanelAndTheDaemonsConnectAnswers) {
    auto* s = open();
    ASSERT_TRUE(s);
    // Another computer holds the scanner: the panel stands over the scan area, Connect asks the
    // daemon, whose answer (connected) ends the search animation.
    s->deviceStateOrig = 6;
    s->showConnectView();
    ASSERT_TRUE(s->bRemoveConnectView);
    ASSERT_TRUE(s->scanAreaConnectView()->isVisible());
    const int requests = s->connectRequests;
    QTest::mouseClick(s->btnConnect(), Qt::LeftButton);
    EXPECT_EQ(s->connectRequests, requests + 1);
    EXPECT_EQ(s->lastForceConnect, 0) << "not a Plover: asked first";
    EXPECT_TRUE(s->coverViewState & qint64(CoverState::waiting));
    EXPECT_TRUE(s->isAnimating());
    EXPECT_FALSE(s->btnScan()->isEnabled()) << "the window is covered while it waits";
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !s->isAnimating() && s->coverViewState == 0; },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_TRUE(s->scanAreaConnectView()->isVisible()) << "the scanner still reports another holder";

    // Taken over from another computer: the question names it; its first button connects again
    // with ForceConnect 1, whose answer ends the wait; the second button only ends it.
    const int before = alerts->alerts().size();
    alerts->setAnswer(0);
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 1}, {"PC_NAME", "Reception"}});
    ASSERT_EQ(alerts->alerts().size(), before + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_SCANNER_TO_PC_CONNECT");
    EXPECT_TRUE(alerts->alerts().last().message.contains("Reception"));
    EXPECT_TRUE(alerts->alerts().last().message.contains("Front desk"));
    // The sheet's answer comes after it is up; the repeated request takes the scanner over.
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->connectRequests == requests + 2; }));
    EXPECT_EQ(s->lastForceConnect, 1);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !s->isAnimating() && s->coverViewState == 0; },
                                         scanwindow_test::kDaemonWaitMs));
    alerts->setAnswer(1);
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 1}, {"PC_NAME", "Reception"}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->isAnimating());
    EXPECT_EQ(s->connectRequests, requests + 2) << "the second button connects nothing";
    alerts->setAnswer(0);
    // Without the holder's name nothing is shown.
    const auto questions = [&] {
        return std::count_if(
            alerts->alerts().begin() + before, alerts->alerts().end(),
            [](const qv::appkit::Alert& a) { return a.key == "IDS_MSG_SCANNER_TO_PC_CONNECT"; });
    };
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 1}});
    EXPECT_EQ(questions(), 2);
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 2}});
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_SCANNER_NOT_FIND");

    // The scanner is free again: the panel goes and the scan button takes the focus again.
    s->deviceStateOrig = 1;
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 0}});
    EXPECT_FALSE(s->bRemoveConnectView);
    EXPECT_FALSE(s->scanAreaConnectView()->isVisible());
    EXPECT_EQ(s->btnScan()->focusPolicy(), Qt::StrongFocus);
}

TEST_F(ScanWindow, CheckAgainSheetAndItsCancel) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 6}});
    auto* sheet = s->scanCheckAgainWndController();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return sheet->isVisible(); }));
    EXPECT_FALSE(sheet->bFromPre);
    EXPECT_EQ(sheet->imageScanner()->property("imageName").toString(), "buttonPush_Harrier");
    EXPECT_TRUE(sheet->txtCheckLabel()->text().contains("Front desk"));
    EXPECT_FALSE(s->isAnimating());
    // Cancel tells the daemon, and the scan window ends the sheet on "QVEndREDWndSheet".
    QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !sheet->isVisible(); }));

    // The scanner's admission answer ends a shown sheet: 2 tells that it was cancelled or timed out.
    s->handleConnectReply(QVariantMap{{"ERROR_CODE", 6}});
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return sheet->isVisible(); }));
    const int before = alerts->alerts().size();
    s->deviceAdmitCheck({{"DeviceAdmit", 2}});
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_EQ(alerts->alerts().size(), before + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_ERRORMSG_DEVICEADMIT_CANCELORTIMEOUT");
    s->deviceAdmitCheck({{"DeviceAdmit", 1}});
    EXPECT_EQ(alerts->alerts().size(), before + 1) << "no sheet shown: ignored";

    // Opened from the preferences: Cancel closes it through them and posts "QVResetIPAddressWnd".
    int closedByPreferences = 0;
    sheet->closeFromPreferences = [&] { ++closedByPreferences; };
    bool reset = false;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "QVResetIPAddressWnd", nullptr, [&](const qv::Notification&) { reset = true; });
    sheet->prepareShowWindow(QVariantList{50, "Lobby", true});
    EXPECT_TRUE(sheet->bFromPre);
    EXPECT_EQ(sheet->imageScanner()->property("imageName").toString(), "buttonPush_Plover");
    sheet->prepareShowWindow(QVariantList{51, 7, false});
    EXPECT_TRUE(sheet->bFromPre) << "a malformed parameter changes nothing";
    sheet->show();
    QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
    EXPECT_EQ(closedByPreferences, 1);
    EXPECT_TRUE(reset);
    EXPECT_FALSE(sheet->isVisible());
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    sheet->closeFromPreferences = nullptr;
}

TEST_F(ScanWindow, ScanIsSentOnceAndTheFailedScanUncoversTheWindow) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    ASSERT_TRUE(s->btnScan()->isEnabled());
    QTest::mouseClick(s->btnScan(), Qt::LeftButton);
    EXPECT_TRUE(s->coverViewState & qint64(CoverState::scanning));
    EXPECT_FALSE(s->btnScan()->isEnabled());
    s->doScan(); // a second press while the first is outstanding is ignored
    qv::NotificationCenter::defaultCenter().post("QVprofileScanFailed");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->coverViewState == 0; }));
    EXPECT_TRUE(s->btnScan()->isEnabled());
}

// Scan through the real daemon: its no-device scanner is not the one of the fixture's profiles, so
// the daemon refuses (6); the window tells why and is usable again.
TEST_F(ScanWindow, TheDaemonsRefusalOfAScanIsToldAndUncoversTheWindow) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    ASSERT_TRUE(s->btnScan()->isEnabled());
    const int alertsBefore = alerts->alerts().size();
    QTest::mouseClick(s->btnScan(), Qt::LeftButton);
    EXPECT_TRUE(s->coverViewState & qint64(CoverState::scanning));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return s->coverViewState == 0; }, scanwindow_test::kDaemonWaitMs));
    EXPECT_TRUE(s->btnScan()->isEnabled());
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return alerts->alerts().size() > alertsBefore; }));
    EXPECT_EQ(alerts->alerts().last().key, localizedString("IDS_MSG_SCANFROMPROFILEERR"));
    EXPECT_TRUE(s->window()->isVisible());
}

// A scan that starts (the daemon's notice, which its no-device scanner never sends here) closes the
// window; its end lets the window open again.
TEST_F(ScanWindow, AStartedScanClosesTheWindowAndItsEndLetsItOpenAgain) {
    auto* s = open();
    ASSERT_TRUE(s);
    // The window's scan request is outstanding (its Scan press covers it) when the scan starts.
    s->setCoverViewState(s->coverViewState | qint64(CoverState::scanning));
    scanwindow_test::daemonNotice("ACTION_DEVICE_SCAN");
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return s->isScanning; }));
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            return !s->window()->isVisible() &&
                   QVProfileCommon::getCurrentWindowID().first != QVProfileWndID::Scan;
        },
        scanwindow_test::kDaemonWaitMs));
    scanwindow_test::daemonNotice("ACTION_SCANNING_FINISHED");
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return scan() && !scan()->isScanning; }));
    s = open();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->window()->isVisible());
    EXPECT_EQ(s->coverViewState, 0) << "opened again, the window takes a new scan";
    EXPECT_TRUE(s->btnScan()->isEnabled());
}

TEST_F(ScanWindow, TheScanModeComesFromTheCloudModeFile) {
    auto* s = open();
    ASSERT_TRUE(s);
    qv::CloudModeFile file;
    EXPECT_EQ(file.mode(), 0) << "the window made the file in local mode";
    EXPECT_EQ(file.ready(), 0);
    s->changeScanMode(qv::profiles::ScanMode::CloudMode);
    EXPECT_EQ(file.mode(), 1);
    s->loadScanModeFromPlist();
    EXPECT_EQ(s->scanMode, qv::profiles::ScanMode::CloudMode);
    s->changeScanMode(qv::profiles::ScanMode::NormalMode);
    EXPECT_EQ(file.mode(), 0);
}

TEST_F(ScanWindow, TheFooterShowsWhileACloudSynchronisationRuns) {
    auto* s = open();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->footer());
    EXPECT_FALSE(s->footer()->isShow());
    const auto sync = [](const char* id, qint64 running) {
        ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString::fromLatin1(ProfileActionType::CloudSyncState), QString::fromLatin1(kProfileCommonKey),
            QVariant(QVariantList{QString::fromLatin1(id), running})));
    };
    sync("merge", 1);
    sync("upload", 1);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->footer()->isShow(); }));
    EXPECT_TRUE(s->footer()->info()->isVisible());
    sync("merge", 0);
    ASSERT_TRUE(scanwindow_test::waitFor([] {
        return cloudSyncCount(QVariant(ProfileStore::shared()->currentState().value_or(StateDict{}))) == 1;
    }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->footer()->isShow()) << "one synchronisation still runs";
    sync("upload", 0);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !s->footer()->isShow(); }));
}

TEST_F(ScanWindow, SocialSignInWaitsForItsOwnReplyAndCancelGoesBackToLocalMode) {
    auto* s = open();
    ASSERT_TRUE(s);
    QList<QUrl> opened;
    s->openURL = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    auto* sheet = QVWaitingForTokenController::shared();
    s->changeScanMode(qv::profiles::ScanMode::CloudMode);
    s->startSocialSignIn(1, "https://auth.example.invalid/social?redirect={0}://signin&provider={1}");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return sheet->isVisible(); }));
    EXPECT_TRUE(sheet->b_socialWaiting);
    EXPECT_EQ(sheet->txtUsebroswer()->text(), localizedString("IDS_PLEASE_USE_BROSWER"));
    EXPECT_TRUE(sheet->btnCancel()->isVisible());
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery query(opened[0]);
    EXPECT_EQ(query.queryItemValue("redirect", QUrl::FullyDecoded), "quvindrahome://signin");
    EXPECT_EQ(query.queryItemValue("provider"), "microsoft.com");
    EXPECT_EQ(query.queryItemValue("state"), s->pendingSignInState());

    // A reply of another sign-in is dropped; the sheet waits on.
    EXPECT_FALSE(SignInReplyRouter::shared().deliver("quvindrahome://signin?code=x&state=forged"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->b_socialWaiting);

    // Cancel closes the sheet and takes the scanner back to local mode; a late reply finds no one.
    const QString state = s->pendingSignInState();
    QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(s->scanMode, qv::profiles::ScanMode::NormalMode);
    EXPECT_EQ(qv::CloudModeFile().mode(), 0);
    EXPECT_FALSE(SignInReplyRouter::shared().deliver("quvindrahome://signin?code=x&state=" + state));

    // The own reply without a code closes the sheet with the network message.
    s->startSocialSignIn(0, "https://auth.example.invalid/social?to={0}");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return sheet->isVisible(); }));
    const int before = alerts->alerts().size();
    ASSERT_TRUE(
        SignInReplyRouter::shared().deliver("quvindrahome://signin?code=&state=" + s->pendingSignInState()));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !sheet->isVisible(); }));
    ASSERT_EQ(alerts->alerts().size(), before + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_SIGNIN_NETWORK");
    EXPECT_TRUE(sheet->btnCancel()->isEnabled());
    s->openURL = nullptr;
}

// The last test that runs on the open window: the scanner change it starts stays pending.
TEST_F(ScanWindow, ScannerPopUpAsksTheDaemonForAnotherScanner) {
    auto* s = open();
    ASSERT_TRUE(s);
    QComboBox* list = s->deviceListButton();
    const auto changing = [] {
        const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
        return common ? common->value("ChangeDeviceState").toLongLong() : -1;
    };
    // The separator, the add item and the scanner already shown change nothing.
    s->hookCalls.clear();
    emit list->activated(2);
    emit list->activated(0);
    EXPECT_FALSE(s->hookCalls.contains("startWaitAnimation"));
    EXPECT_NE(changing(), 1);
    const QString before = QVProfileCommon::getSelectDeviceID(QVProfileCommon::currentState());
    emit list->activated(1);
    EXPECT_TRUE(s->hookCalls.contains("cancelMerge"));
    // The daemon answers at once: the switch is under way, or its answer is already folded (the
    // other scanner selected; it cannot be connected here).
    EXPECT_TRUE(scanwindow_test::waitFor([&] {
        return changing() == 1 || (changing() == 0 && QVProfileCommon::getSelectDeviceID(
                                                          QVProfileCommon::currentState()) != before);
    }));
}

// The back scanner is a Harrier: its profiles' quick settings take the scan area's place. A change
// is stored through the daemon; one that conflicts with another setting is confirmed first.
// The Tamarack area's Scan button takes the colour of its state, Connect stands in its place while
// another computer holds the scanner and asks the daemon, and the window's grey cover carries its
// spinner centred 100 points above the middle.
TEST_F(ScanWindow, TamarackScanAndConnectButtonsAndTheLayoutCover) {
    {
        QVScanBtnTamarack b(QStringLiteral("Scan"));
        struct Case {
            bool enabled, hover, down;
            QColor fill;
        };
        for (const Case& c :
             {Case{true, false, false, QColor(0, 153, 204)}, Case{true, true, false, QColor(115, 187, 217)},
              Case{true, true, true, QColor(0, 134, 179)}, Case{false, true, true, QColor(179, 179, 179)}}) {
            b.setEnabled(c.enabled);
            b.setBHover(c.hover);
            b.setBMouseDown(c.down);
            EXPECT_EQ(b.backFillColor(), c.fill) << c.enabled << c.hover << c.down;
        }
        QApplication::setPalette(qv::testing::windowPalette(true));
        b.disabled = Qt::red;
        EXPECT_EQ(b.backFillColor(), QColor(136, 136, 136));
        QApplication::setPalette(qv::testing::windowPalette(false));
        QVCoverViewTamarack cover(QRect(0, 0, 800, 600));
        EXPECT_EQ(cover.progress()->geometry(), QRect(390, 190, 20, 20));
        EXPECT_NE(cover.progress()->timmer(), 0u);
    }
    {
        // Hover tracking: a scanner in single state (6) turns the Scan and alert buttons' rule round.
        QVScanAreaViewForTamarackController a;
        struct Case {
            qint64 devState;
            bool canHover, scan, alert, connect;
        };
        for (const Case& c : {Case{4, true, true, true, false}, Case{4, false, false, false, true},
                              Case{6, true, false, false, true}, Case{6, false, true, true, false}}) {
            a.setDevState(c.devState);
            a.setCanHover(c.canHover);
            EXPECT_EQ(a.btnScan()->canHover(), c.scan) << c.devState << c.canHover;
            EXPECT_EQ(a.btnAlert()->canHover(), c.alert) << c.devState << c.canHover;
            EXPECT_EQ(a.btnConnect()->canHover(), c.connect) << c.devState << c.canHover;
        }
        // The state given later applies the hover flag as it stands.
        a.setCanHover(true);
        a.setDevState(6);
        EXPECT_FALSE(a.btnScan()->canHover());
        EXPECT_TRUE(a.btnConnect()->canHover());
        // The document-type tabs: the selected segment follows the appearance.
        QVBorderTabViewTamarack* tabs = a.tabView();
        QVSegmentButton* selected = tabs->currentTabButton();
        ASSERT_TRUE(selected);
        EXPECT_EQ(tabs->SegOnStateColor(), QColor(226, 239, 248));
        EXPECT_EQ(tabs->SegOnStateDarkColor(), QColor(0, 96, 128));
        EXPECT_EQ(selected->onStateColor(), QColor(226, 239, 248));
        QApplication::setPalette(qv::testing::windowPalette(true));
        EXPECT_TRUE(scanwindow_test::waitFor([&] { return selected->onStateColor() == QColor(0, 96, 128); }));
        EXPECT_EQ(tabs->SegOnStateColor(), QColor(0, 96, 128));
        QApplication::setPalette(qv::testing::windowPalette(false));
        EXPECT_TRUE(
            scanwindow_test::waitFor([&] { return selected->onStateColor() == QColor(226, 239, 248); }));
    }
    auto* s = open();
    ASSERT_TRUE(s);
    // A window shown first for a Tamarack scanner stays covered until one of its profiles shows.
    EXPECT_FALSE(s->bFirstLoad);
    EXPECT_FALSE(s->coverViewTamarack());
    emit s->deviceListButton()->activated(1);
    QVScanAreaViewForTamarackController* area = s->scanAreaForTamarackVC();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->isVisible() && area->data(); },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(area->btnConnect()->geometry(), area->btnScan()->geometry());
    EXPECT_EQ(area->btnAlert()->geometry().topLeft(),
              area->btnScan()->geometry().topRight() + QPoint(-20 + 1, -10));
    // Held by another computer: Connect in the Scan button's place, pressed by the keyboard.
    s->deviceStateOrig = 6;
    s->showConnectView();
    EXPECT_TRUE(area->btnConnect()->isVisible());
    EXPECT_FALSE(area->btnScan()->isVisible());
    const int before = s->connectRequests;
    area->btnConnect()->setFocus();
    QTest::keyClick(area->btnConnect(), Qt::Key_Space);
    EXPECT_EQ(s->connectRequests, before + 1);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !s->isAnimating() && s->coverViewState == 0; },
                                         scanwindow_test::kDaemonWaitMs));
    s->deviceStateOrig = 4;
    s->showConnectView();
    EXPECT_FALSE(area->btnConnect()->isVisible());
    EXPECT_TRUE(area->btnScan()->isVisible());
    // The alert button reaches the window's explanation.
    s->hookCalls.clear();
    area->btnAlert()->show();
    QTest::mouseClick(area->btnAlert(), Qt::LeftButton);
    EXPECT_TRUE(s->hookCalls.contains("showSettingMessage"));
    area->btnAlert()->hide();
    s->bFirstLoad = true;
    s->prepareShowWindow(qint64(0));
    // The slice already shows a profile: the cover goes at once.
    EXPECT_FALSE(s->coverViewTamarack());
    EXPECT_FALSE(s->bFirstLoad);
    emit s->deviceListButton()->activated(0);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !area->isVisible(); }, scanwindow_test::kDaemonWaitMs));
}

TEST_F(ScanWindow, TamarackQuickSettingsChangeAndConfirm) {
    auto* s = open();
    ASSERT_TRUE(s);
    emit s->deviceListButton()->activated(1);
    QVScanAreaViewForTamarackController* area = s->scanAreaForTamarackVC();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->isVisible() && area->data(); },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_FALSE(s->scanAreaView()->isVisible());
    for (const char* name : {"sDoScan", "kCloudSetting", "kFileFormat", "kColorMode", "kButtonDefination",
                             "kResolutions", "kContinueScan", "kLongPageSizeScan"})
        EXPECT_TRUE(area->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    // The scanner is not connected: nothing may be changed, and the tabs leave the keyboard loop.
    EXPECT_FALSE(area->popup(kTamarackColorMode)->isEnabled());
    EXPECT_FALSE(area->getCurrentState());
    const auto tabsUsable = [&](bool on) {
        QVBorderTabViewTamarack* tabs = area->tabView();
        EXPECT_EQ(tabs->canBecomeKeyView(), on);
        EXPECT_EQ(tabs->isEnable(), on);
        EXPECT_EQ(tabs->segmentedControl()->focusPolicy(), on ? Qt::TabFocus : Qt::NoFocus);
        for (QVSegmentButton* b : tabs->segmentedControl()->segBtns)
            EXPECT_EQ(b->isEnabled(), on);
    };
    tabsUsable(false);
    // A connected scanner (this one cannot connect here).
    area->setDevState(1);
    ASSERT_TRUE(area->popup(kTamarackColorMode)->isEnabled());
    tabsUsable(true);

    // The document profile: grey through the keyboard, stored in the slice and by the daemon.
    QComboBox* colour = area->popup(kTamarackColorMode);
    const int grey = colour->findData(4);
    ASSERT_GE(grey, 0);
    colour->setFocus();
    colour->setCurrentIndex(grey == 0 ? 1 : grey - 1);
    QTest::keyClick(colour, grey == 0 ? Qt::Key_Up : Qt::Key_Down);
    const auto slice = [] {
        return QVProfileCommon::currentState()
            ->value(QString::fromLatin1(kScanViewSlice))
            .value<ScanViewState>();
    };
    const auto sliceColour = [&](int type) {
        const auto d = slice().displayObject;
        for (const auto& x : d ? d->DocDetails : DisplayModeDetails{})
            if (x->DocType->value == type) return x->ColorMode->value;
        return qint64(-1);
    };
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return sliceColour(1) == 4; }));
    // A setting of profile `id`'s document type `type` in the daemon's setting file.
    const auto stored = [](const char* id, int type, const char* key) {
        const QVariantMap file = qv::plist::readPlist(scanwindow_test::settingFile()).toMap();
        for (const QVariant& p : file.value("Profiles").toList())
            if (p.toMap().value("ProfileID") == id)
                for (const QVariant& c : p.toMap().value("Configs").toList())
                    if (c.toMap().value("DocType").toLongLong() == type)
                        return c.toMap().value(key).toLongLong();
        return qint64(-1);
    };
    const auto storedColour = [&] { return stored("SW-8", 1, "Color Mode"); };
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return storedColour() == 4; }, scanwindow_test::kDaemonWaitMs))
        << storedColour();
    // The profile menu: hidden for fewer than six profiles; rebuilt at each opening with rows as
    // wide as the widest, the current one chosen again by Space, another by Return.
    QVProfileIconButton* menuButton = area->profileBtn();
    EXPECT_FALSE(menuButton->isVisible());
    QList<QVProfile> six = s->selectDeviceProfiles;
    for (int i = 0; six.size() < 6; ++i) {
        QVProfile extra = six.first();
        extra.ProfileID = QStringLiteral("EXTRA-%1").arg(i);
        extra.SettingName = QString(i + 3, QChar('W'));
        six << extra;
    }
    area->setAllProfiles(six);
    EXPECT_TRUE(menuButton->isVisible());
    menuButton->setFocus();
    QTest::keyClick(menuButton, Qt::Key_Space);
    QMenu* menu = menuButton->statuMenu();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return menu->isVisible(); }));
    ASSERT_EQ(menu->actions().size(), 6);
    QList<QWidget*> rows;
    for (QAction* a : menu->actions())
        rows << static_cast<QWidgetAction*>(a)->defaultWidget();
    for (QWidget* r : rows) {
        EXPECT_EQ(r->height(), 38);
        EXPECT_EQ(r->width(), rows.first()->width());
    }
    QWidget* row9 = menu->findChild<QWidget*>("SW-9");
    ASSERT_TRUE(row9);
    row9->setFocus();
    QTest::keyClick(row9, Qt::Key_Return);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !menu->isVisible() && s->selectProfileID == "SW-9"; }));
    area->setAllProfiles(s->selectDeviceProfiles);

    // The automatic profile shows the switch; switched on, the tabs.
    s->doSelectProfile("SW-9");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->data() && area->data()->DocType->value == 0; }));
    area->setDevState(1);
    ASSERT_TRUE(area->btnSwitch()->isVisible());
    // The switch and the tabs show filtered copies: the slice's profile stays as the store has it.
    const auto sliceBefore = slice().displayObject->copy();
    const qint64 before = area->nSwitch();
    QTest::mouseClick(area->btnSwitch(), Qt::LeftButton);
    EXPECT_NE(area->nSwitch(), before);
    if (area->nSwitch() == 0) QTest::mouseClick(area->btnSwitch(), Qt::LeftButton);
    ASSERT_EQ(area->nSwitch(), 1);
    EXPECT_TRUE(area->tabView()->isVisible());
    // The document-type segments carry the types' numbers; the settings panel moves into the
    // chosen tab.
    QVTabBtn* segments = area->tabView()->segmentedControl();
    ASSERT_EQ(segments->segBtns.size(), 4u);
    QStringList ids;
    for (const auto* item : area->tabView()->tabViewItems())
        ids << item->identifier().toString();
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4"}));
    QTest::mouseClick(segments->segBtns[2], Qt::LeftButton);
    EXPECT_EQ(area->selectedTab(), "3");
    EXPECT_EQ(area->scanSettingView()->parentWidget(), area->tabView()->selectedView());
    QTest::mouseClick(area->btnSwitch(), Qt::LeftButton);
    ASSERT_EQ(area->nSwitch(), 0);
    EXPECT_FALSE(area->tabView()->isVisible());
    EXPECT_TRUE(slice().displayObject->isEqual(sliceBefore.data()));

    // JPEG for all types, then black and white: the conflict is asked; declined, nothing changes.
    QComboBox* format = area->popup(kTamarackFileFormat);
    const int jpeg = format->findData(2);
    ASSERT_GE(jpeg, 0);
    format->setCurrentIndex(jpeg);
    emit format->activated(jpeg);
    // Stored in the slice and shown by the area (whose record the next change is checked against).
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        for (const auto& d : {slice().displayObject, area->data()})
            if (!d || d->DocDetails.isEmpty() || d->DocDetails[0]->FileFormat->value != 2) return false;
        return true;
    }));
    const int alertsBefore = alerts->alerts().size();
    alerts->setAnswer(1);
    const int bw = colour->findData(3);
    ASSERT_GE(bw, 0);
    emit colour->activated(bw);
    ASSERT_EQ(alerts->alerts().size(), alertsBefore + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_UNSUPPORT_FILEFORMATSINGLE");
    EXPECT_NE(area->popup(kTamarackColorMode)->currentData().toLongLong(), 3);
    EXPECT_EQ(slice().displayObject->DocDetails[0]->FileFormat->value, 2);
    // Accepted: PDF in every document type, black and white stored.
    alerts->setAnswer(0);
    emit colour->activated(colour->findData(3));
    ASSERT_EQ(alerts->alerts().size(), alertsBefore + 2);
    EXPECT_TRUE(scanwindow_test::waitFor([&] {
        const auto d = slice().displayObject;
        return d && std::all_of(d->DocDetails.begin(), d->DocDetails.end(), [](const auto& x) {
                   return x->FileFormat->value == 1 && x->ColorMode->value == 3;
               });
    }));
    EXPECT_TRUE(scanwindow_test::waitFor(
        [&] { return stored("SW-9", 1, "Color Mode") == 3 && stored("SW-9", 1, "File Format") == 1; },
        scanwindow_test::kDaemonWaitMs))
        << stored("SW-9", 1, "Color Mode") << " " << stored("SW-9", 1, "File Format");
    alerts->setAnswer(0);
    // The saves that followed keep the first profile's change, in the store and in the daemon's file
    // (each save sends the store's whole list).
    const auto profileColour = [](const char* id) {
        const auto all = profilesFrom(QVProfileCommon::getCommonState()
                                          .value_or(QVariantMap{})
                                          .value(QLatin1String(COMMON_KEY_PROFILES)));
        for (const QVProfile& p : all.value_or(QList<QVProfile>{}))
            if (p.ProfileID == QLatin1String(id) && !p.Configs.isEmpty()) return p.Configs.first().ColorMode;
        return qint64(-1);
    };
    EXPECT_EQ(profileColour("SW-8"), 4);
    EXPECT_EQ(stored("SW-8", 1, "Color Mode"), 4);

#if !defined(__SANITIZE_THREAD__)
    // Pictures of the area: one set for all document types, the tabs, and the Arabic interface; in
    // the plain tree only, like the window's own pictures (the thread checker's tree is partial).
    QTest::qWait(50);
    qv::testing::compareWithGoldenOnceSettled([&] { return area->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "tamarack-area-all-types");
    QTest::mouseClick(area->btnSwitch(), Qt::LeftButton);
    ASSERT_EQ(area->nSwitch(), 1);
    // Switched on, the document tab shows first.
    EXPECT_EQ(area->selectedTab(), "1");
    // The document tab shows the profile's stored colour.
    EXPECT_TRUE(scanwindow_test::waitFor(
        [&] { return area->popup(kTamarackColorMode)->currentData().toLongLong() == 3; }));
    QTest::qWait(50);
    qv::testing::compareWithGoldenOnceSettled([&] { return area->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "tamarack-area-tabs");
    QTest::mouseClick(area->btnSwitch(), Qt::LeftButton);
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    {
        QVScanAreaViewForTamarackController arabic;
        arabic.resize(630, 380);
        arabic.setDevState(1);
        arabic.setData(area->data());
        arabic.show();
        // Mirrored: the pop-ups stand left of their titles.
        EXPECT_LT(arabic.popup(kTamarackColorMode)->x(), arabic.findChild<QLabel*>()->x() + 630);
        QTest::qWait(50);
        qv::testing::compareWithGoldenOnceSettled([&] { return arabic.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "tamarack-area-arabic");
    }
    resetProfileEnvironment();
#endif
}

// A profile of one document type: a change that moves another setting is told first; declined, the
// area shows the profile as it was and nothing is stored; accepted, both settings reach the daemon.
TEST_F(ScanWindow, TamarackNoticeTellsOfTheSettingAChangeMovedBeforeItIsSaved) {
    auto* s = open();
    ASSERT_TRUE(s);
    emit s->deviceListButton()->activated(1);
    QVScanAreaViewForTamarackController* area = s->scanAreaForTamarackVC();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->isVisible() && area->data(); },
                                         scanwindow_test::kDaemonWaitMs));
    ASSERT_NE(area->data()->DocType->value, 0);
    area->setDevState(1);
    const auto slice = [] {
        return QVProfileCommon::currentState()
            ->value(QString::fromLatin1(kScanViewSlice))
            .value<ScanViewState>()
            .displayObject;
    };
    // Format and colour of the first document type, in the slice, the area and the daemon's file.
    const auto shown = [](const QSharedPointer<QVDisplayObject>& d) {
        return d && !d->DocDetails.isEmpty()
                   ? std::pair{d->DocDetails[0]->FileFormat->value, d->DocDetails[0]->ColorMode->value}
                   : std::pair{qint64(-1), qint64(-1)};
    };
    const auto stored = [] {
        const QVariantMap file = qv::plist::readPlist(scanwindow_test::settingFile()).toMap();
        for (const QVariant& p : file.value("Profiles").toList())
            if (p.toMap().value("ProfileID") == "SW-8")
                for (const QVariant& c : p.toMap().value("Configs").toList())
                    if (c.toMap().value("DocType").toLongLong() == 1)
                        return std::pair{c.toMap().value("File Format").toLongLong(),
                                         c.toMap().value("Color Mode").toLongLong()};
        return std::pair{qint64(-1), qint64(-1)};
    };
    const auto choose = [&](qint64 control, qint64 value) {
        QComboBox* popup = area->popup(control);
        const int at = popup->findData(value);
        ASSERT_GE(at, 0) << control << " " << value;
        popup->setCurrentIndex(at);
        emit popup->activated(at);
    };
    // PDF (offered as a single PDF), then black and white: neither moves the other.
    if (shown(area->data()).first != 1) choose(kTamarackFileFormat, 5);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return shown(area->data()).first == 1; }));
    const qint64 pdfEntry = area->popup(kTamarackFileFormat)->currentData().toLongLong();
    const int alertsBefore = alerts->alerts().size();
    choose(kTamarackColorMode, 3);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return shown(slice()) == std::pair{qint64(1), qint64(3)}; }));
    EXPECT_EQ(alerts->alerts().size(), alertsBefore);
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            return stored() == std::pair{qint64(1), qint64(3)};
        },
        scanwindow_test::kDaemonWaitMs))
        << stored().first << " " << stored().second;

    // JPEG turns black and white into grey: told first; declined, nothing changes.
    alerts->setAnswer(1);
    choose(kTamarackFileFormat, 2);
    ASSERT_EQ(alerts->alerts().size(), alertsBefore + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_UNSUPPORT_COLORMODE");
    // The answer arrives after the message has been shown.
    EXPECT_TRUE(scanwindow_test::waitFor(
        [&] { return area->popup(kTamarackFileFormat)->currentData().toLongLong() == pdfEntry; }));
    EXPECT_EQ(shown(area->data()), (std::pair{qint64(1), qint64(3)}));
    EXPECT_EQ(area->popup(kTamarackColorMode)->currentData().toLongLong(), 3);
    EXPECT_EQ(shown(slice()), (std::pair{qint64(1), qint64(3)}));
    // Accepted: JPEG in grey, in the area, the slice and the daemon's file.
    alerts->setAnswer(0);
    choose(kTamarackFileFormat, 2);
    ASSERT_EQ(alerts->alerts().size(), alertsBefore + 2);
    EXPECT_TRUE(scanwindow_test::waitFor([&] {
        return shown(area->data()) == std::pair{qint64(2), qint64(4)};
    }));
    EXPECT_EQ(area->popup(kTamarackColorMode)->currentData().toLongLong(), 4);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return shown(slice()) == std::pair{qint64(2), qint64(4)}; }));
    EXPECT_TRUE(scanwindow_test::waitFor(
        [&] {
            return stored() == std::pair{qint64(2), qint64(4)};
        },
        scanwindow_test::kDaemonWaitMs))
        << stored().first << " " << stored().second;
}

// The home window's Next opens the scan window with the tutorial already at step 2: the window shows
// that step as soon as it has its state, with no change of step to hear.
TEST_F(ScanWindow, ATutorialRunningBeforeTheWindowOpensShowsItsStepOnLoad) {
    auto& config = *qv::dazu::QVTutorialConfig::shareInstance();
    config.writeTutorial_tutorialSwitch(true);
    config.writeTutorial_currentStep(2);
    auto* s = open();
    ASSERT_TRUE(s);
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return guide->popIsShown() && guide->isShowStep() == 2; }));
    EXPECT_EQ(guide->showView, s->scanCollectionAreaView());
    config.writeTutorial_tutorialSwitch(false);
}

// The tutorial's bubbles over the window's controls, moved on by their buttons; the tip for a profile
// just added from the home window, shown when the indicator closes and gone by itself.
TEST_F(ScanWindow, TutorialBubblesFollowTheStepsAndTheNewProfileTipGoesByItself) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto& config = *qv::dazu::QVTutorialConfig::shareInstance();
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    int messages = 0;
    qv::dazu::QVTutorialGuideView::messagePresenter() = [&] { ++messages; };
    const auto holeCentreIn = [&](QWidget* target) {
        QWidget* content = qv::dazu::windowContentView(s->window());
        const QRect frame(target->mapTo(content, QPoint(0, 0)), target->size());
        return frame.contains(guide->holePath().boundingRect().center().toPoint());
    };
    config.writeTutorial_tutorialSwitch(true);
    config.writeTutorial_currentStep(2);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return guide->popIsShown() && guide->isShowStep() == 2; }));
    EXPECT_EQ(guide->showView, s->scanCollectionAreaView());
    EXPECT_TRUE(holeCentreIn(s->scanCollectionAreaView()));
    // Next: step 3 over the edit button.
    ASSERT_TRUE(guide->bgView && guide->bgView->nextBtn);
    QTest::mouseClick(guide->bgView->nextBtn, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return guide->isShowStep() == 3; }));
    EXPECT_EQ(config.readTutorial_currentStep(), 3);
    EXPECT_EQ(guide->showView, s->scannerAreaView()->btnEditSetting());
    EXPECT_TRUE(holeCentreIn(s->scannerAreaView()->btnEditSetting()));
    // Later, before the last step: the tutorial's message, then the tutorial is off.
    QTest::mouseClick(guide->bgView->overBtn, Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !config.readTutorial_tutorialSwitch(); }));
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(guide->popIsShown());
    // Steps of other windows show nothing here.
    config.writeTutorial_tutorialSwitch(true);
    config.writeTutorial_currentStep(4);
    s->doStepChange();
    QCoreApplication::processEvents();
    EXPECT_FALSE(guide->popIsShown());
    config.writeTutorial_tutorialSwitch(false);

    // A profile was just added: the indicator's end shows the tip once, over the strip.
    bool pending = true;
    int shown = 0;
    QVScanViewWindowController::newProfileAdded() = [&] { return pending; };
    QVScanViewWindowController::newProfileAddedShown() = [&] {
        pending = false;
        ++shown;
    };
    s->closeWaitingWindow();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return guide->popIsShown() && guide->bNewProfileUse; }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(guide->showView, s->scanCollectionAreaView());
    s->closeWaitingWindow();
    EXPECT_EQ(shown, 1);
    // It goes by itself.
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !guide->popIsShown(); }, 4 * kNewProfileTipMs));
    EXPECT_FALSE(guide->bNewProfileUse);
    QVScanViewWindowController::newProfileAdded() = {};
    QVScanViewWindowController::newProfileAddedShown() = {};
    qv::dazu::QVTutorialGuideView::messagePresenter() = {};
}

// On an automatic-scan scanner in a language that has its help, step 6 goes on to the last step: the
// window closes and the bubble stands over the home window, its link opening the scanner's help page
// and its close button ending the tutorial without the tutorial's message.
TEST_F(ScanWindow, TutorialLastStepOfAnAutomaticScanScannerStandsOverTheHomeWindow) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto& config = *qv::dazu::QVTutorialConfig::shareInstance();
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    int messages = 0;
    qv::dazu::QVTutorialGuideView::messagePresenter() = [&] { ++messages; };
    QStringList opened;
    qv::dazu::helpEnvironment().openUrl = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    QMainWindow home;
    home.setCentralWidget(new QWidget);
    home.resize(900, 560);
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    QVScanViewWindowController::homeWindow() = [&]() -> QWidget* { return &home; };
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    for (QVDevice& d : s->scanViewDevices)
        if (d.DeviceSerialNo == s->selectDeviceID) {
            d.DeviceType = 51;
            d.AEDevice = 1;
        }

    config.writeTutorial_tutorialShown(false);
    config.writeTutorial_tutorialSwitch(true);
    config.writeTutorial_currentStep(6);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return guide->popIsShown() && guide->isShowStep() == 6; }));
    ASSERT_TRUE(guide->bgView && guide->bgView->nextBtn->isVisible());
    QTest::mouseClick(guide->bgView->nextBtn, Qt::LeftButton);
    // The home window's toolbar takes up the step first, as the home program does, while the
    // overlay still points at the scan window's Add button: no bubble there, and no crash.
    qv::dazu::QVTutorialItem toolbars;
    toolbars.desc = localizedString("IDS_TUTORIAL_DESC_STEPAE");
    toolbars.preferred = qv::dazu::PopoverPosition::PopoverPositionNoneAE;
    guide->show(&home, QPainterPath(), toolbars);
    QWidget* homeContent = qv::dazu::windowContentView(&home);
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return guide->popIsShown() && guide->isShowStep() == 8 && guide->showView == homeContent; }));
    EXPECT_EQ(config.readTutorial_currentStep(), 8);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !s->window()->isVisible(); }));
    EXPECT_EQ(guide->parentWidget(), homeContent);
    EXPECT_TRUE(guide->holePath().isEmpty());
    EXPECT_TRUE(config.readTutorial_tutorialShown());
    EXPECT_EQ(guide->bgView->overBtn->text(), localizedString("IDS_TUTORIAL_BTN_COLSE"));
    EXPECT_FALSE(guide->bgView->nextBtn->isVisible());
    auto* link = guide->bgView->linkLabel;
    ASSERT_TRUE(link->isVisible());
    EXPECT_EQ(link->text(), localizedString("IDS_TUTORIAL_LINK_STEPAE"));

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.first(),
              qv::dazu::topicAddress(51, "ope_screen_re_qbo", 0, true, QString()).value_or("none"));
    // Closed on the last step: no message, the tutorial is over.
    QTest::mouseClick(guide->bgView->overBtn, Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !config.readTutorial_tutorialSwitch(); }));
    EXPECT_FALSE(guide->popIsShown());
    EXPECT_EQ(messages, 0);

    QLocale::setDefault(savedLocale);
    QVScanViewWindowController::homeWindow() = {};
    qv::dazu::resetHelpEnvironment();
    qv::dazu::QVTutorialGuideView::messagePresenter() = {};
}

TEST_F(ScanWindow, MenuBarRequestWaitsForTheIndicatorAndEndsWithASheetOrItsLastRound) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto& indicator = QVProfileIndicator::Shared(QVProfileWndID::Scan);
    // The request comes on another thread, as the store's client posts it; 7 presses no button.
    const auto request = [] {
        std::thread([] {
            qv::NotificationCenter::defaultCenter().post(
                QStringLiteral("EidtOrAddFromMenuLaunchNotification"), nullptr,
                {{QStringLiteral("openID"), 7}});
        }).join();
    };
    const auto covered = [&] { return s->menuBarCover() && s->menuBarCover()->isVisible(); };

    // A progress indicator shows: the request waits until it has gone, and the cover goes after.
    s->addCoverForMenuBarAction(true);
    ASSERT_TRUE(covered());
    indicator.showIndicatorWindow(s->window());
    request();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->isMenuOpenWaiting(); }));
    QTest::qWait(100);
    EXPECT_TRUE(s->isMenuOpenWaiting());
    indicator.closeIndicatorWindow();
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !s->isMenuOpenWaiting(); }));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !covered(); }, 10000));

    // A message sheet ends the wait at once and takes the cover away.
    s->addCoverForMenuBarAction(true);
    s->messageState = 1;
    s->openEditOrAddForMenu({{QStringLiteral("openID"), 4}});
    EXPECT_FALSE(s->isMenuOpenWaiting());
    EXPECT_FALSE(covered());
    s->messageState = 0;

    // The last round gives up with its error; the cover goes.
    static QStringList lines;
    lines.clear();
    qv::log::setLogSink([](int, const char* text) { lines << QString::fromUtf8(text); }, false);
    s->menuWaitRoundMs = 0;
    s->addCoverForMenuBarAction(true);
    indicator.showIndicatorWindow(s->window());
    request();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return !lines.filter("open edit or add window error").isEmpty(); },
                                 scanwindow_test::kDaemonWaitMs));
    qv::log::setLogSink(nullptr);
    EXPECT_FALSE(s->isMenuOpenWaiting());
    EXPECT_FALSE(covered());
    indicator.closeIndicatorWindow();
    s->menuWaitRoundMs = 10;
    // Without an integer "openID" nothing waits.
    s->openEditOrAddForMenu({{QStringLiteral("openID"), QStringLiteral("4")}});
    EXPECT_FALSE(s->isMenuOpenWaiting());
}

// The scanner area: the mode switch shows only for the mode-switch models in a served region,
// narrowing the scanner pop-up; the selected mode button changes nothing; the other one calls the
// window, which goes back to local mode at once and keeps it in the cloud-mode file.
TEST_F(ScanWindow, ScannerAreaModeSwitchAndItsFile) {
    auto* s = open();
    ASSERT_TRUE(s);
    QVScannerAreaView* area = s->scannerAreaView();
    ASSERT_TRUE(area);
    QVDevice plover;
    plover.DeviceType = 50;
    plover.DeviceSerialNo = QStringLiteral("PL-1");
    QVDevice condor = plover;
    condor.DeviceType = 19;
    const auto listWidth = [&] { return area->deviceListButton()->width(); };
    area->setDevice(plover);
    EXPECT_FALSE(area->isMultiScanner());
    EXPECT_FALSE(area->modeSwitcherView()->isHidden());
    EXPECT_EQ(listWidth(), 225);
    area->setDevice(condor);
    EXPECT_TRUE(area->modeSwitcherView()->isHidden());
    EXPECT_EQ(listWidth(), 300);
    area->setDevice(plover);
    // The custom installation that hides the account views, or a region the cloud does not serve.
    area->accountViewsHidden = [] { return true; };
    area->updateLayout();
    EXPECT_TRUE(area->modeSwitcherView()->isHidden());
    area->accountViewsHidden = {};
    area->regionAvailable = [] { return false; };
    area->updateLayout();
    EXPECT_TRUE(area->modeSwitcherView()->isHidden());
    area->regionAvailable = [] { return true; };
    area->setDevice(std::nullopt);
    EXPECT_TRUE(area->modeSwitcherView()->isHidden());
    area->setDevice(plover);

    std::vector<ScannerAreaMode> asked;
    const auto saved = area->changeScanModeActionHandler;
    area->changeScanModeActionHandler = [&](ScannerAreaMode m) { asked.push_back(m); };
    area->modeBtnAction(area->localModeBtn());
    EXPECT_TRUE(asked.empty());
    area->modeBtnAction(area->cloudModeBtn());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], ScannerAreaMode::CloudMode);
    EXPECT_TRUE(area->cloudModeBtn()->bSelect);
    area->changeScanModeActionHandler = saved;
    // The window's local mode is written at once.
    s->changeScanModeAction(qv::profiles::ScanMode::NormalMode);
    EXPECT_EQ(qv::CloudModeFile().mode().value_or(-1), 0);
    EXPECT_EQ(area->scanMode, ScannerAreaMode::LocalMode);
    EXPECT_TRUE(area->localModeBtn()->bSelect);
    // Readiness goes to the file; a file without it reads not ready.
    area->setIsQCloudReady(true);
    EXPECT_EQ(qv::CloudModeFile().ready().value_or(-1), 1);
    area->setIsQCloudReady(false);
    EXPECT_EQ(qv::CloudModeFile().ready().value_or(-1), 0);
    // Disabling the add button without a key gives the general tool tip; enabling ignores the key.
    area->setAddButtonEnable(false);
    EXPECT_EQ(area->btnAddSetting()->toolTip(), localizedString("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_DISABLE"));
    area->setAddButtonEnable(true, QStringLiteral("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX"));
    EXPECT_EQ(area->btnAddSetting()->toolTip(), localizedString("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD"));
    area->setDevice(s->selectDevice);
}

// Cloud mode is asked of the scanner first (the no-device daemon cannot ask it): one message, and
// the switch, the window and the cloud-mode file stay in local mode.
TEST_F(ScanWindow, CloudModeStaysLocalWithOneMessageWhenTheScannerCannotBeAsked) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    ASSERT_TRUE(qv::CloudModeFile().setMode(0));
    QVScannerAreaView* area = s->scannerAreaView();
    const int before = int(alerts->alerts().size());
    alerts->setAnswer(0);
    area->modeBtnAction(area->cloudModeBtn());
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return int(alerts->alerts().size()) == before + 1; },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(alerts->alerts().last().key, localizedString("IDS_MSG_SCANNER_DISCONNECTION"));
    EXPECT_EQ(area->scanMode, ScannerAreaMode::LocalMode);
    EXPECT_TRUE(area->localModeBtn()->bSelect);
    EXPECT_EQ(s->scanMode, qv::profiles::ScanMode::NormalMode);
    EXPECT_EQ(qv::CloudModeFile().mode().value_or(-1), 0);
    EXPECT_EQ(QVProfileIndicator::Shared(QVProfileWndID::Scan).IndicatorCount(), 0);
    EXPECT_FALSE(s->cloudStatus.isStatusError); // told once, then cleared
}

// The title the AI message names, and the preferences' wait that ends after the current event.
TEST_F(ScanWindow, FileNameTitleForAIAndThePreferencesWait) {
    auto* s = open();
    ASSERT_TRUE(s);
    QVProfile p;
    const auto title = [&](qint64 destination, qint64 notRegistered) {
        p.Destination = destination;
        p.NotRegisterToDazu = notRegistered;
        return QVScanViewWindowController::getFileNameTitleForAI(p);
    };
    const QString folder = localizedString("IDS_TITLE_FILENAME"),
                  other = localizedString("IDS_TITLE_FILE_NAME");
    const QString format = localizedString("IDS_Title_FormatAI");
    const auto expected = [&](const QString& t) { return qv::dazu::formatWithArguments(format, {t}); };
    EXPECT_EQ(title(4, 0), expected(folder));
    EXPECT_EQ(title(0, 1), expected(folder));
    EXPECT_EQ(title(0, 0), expected(other));
    EXPECT_EQ(title(2, 1), expected(other));
    auto& indicator = QVProfileIndicator::Shared(QVProfileWndID::Scan);
    indicator.clearCount(false);
    indicator.showIndicatorWindow(s->window());
    ASSERT_EQ(indicator.IndicatorCount(), 1);
    s->closeWaitingWindowForPre();
    EXPECT_EQ(indicator.IndicatorCount(), 1); // not before the current event has ended
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return indicator.IndicatorCount() == 0; }));
}

// The connection-trouble links by scanner model, and the help page a link opens.
TEST_F(ScanWindow, ConnectionTroubleLinksByModelAndTheirPages) {
    struct Case {
        int type;
        bool wifi, ip;
    } cases[] = {
        {17, true, true}, {50, true, true}, {32, true, false}, {16, true, false}, {18, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QVConnectTroubleHelpView v;
        v.updateLayout(c.type);
        EXPECT_EQ(!v.linkWifiHelp()->isHidden(), c.wifi);
        EXPECT_EQ(!v.linkIPHelp()->isHidden(), c.ip);
        EXPECT_FALSE(v.linkUSBHelp()->isHidden());
        const int usbY = v.linkUSBHelp()->y();
        if (!c.wifi)
            EXPECT_EQ(usbY, 3);
        else if (!c.ip)
            EXPECT_EQ(usbY, v.linkWifiHelp()->height() + 5);
        else
            EXPECT_EQ(usbY, v.linkWifiHelp()->height() + 5 + v.linkIPHelp()->height() + 16);
        EXPECT_EQ(v.width(), 305);
        EXPECT_EQ(v.height(), usbY + v.linkUSBHelp()->height() + 3);
    }
    EXPECT_EQ(QVConnectTroubleHelpView::helpTopic(1, 50), "wf_wifitool_set_ip");
    EXPECT_EQ(QVConnectTroubleHelpView::helpTopic(1, 17), "wf_change_set_ip");
    EXPECT_TRUE(QVConnectTroubleHelpView::helpTopic(3, 17).isEmpty());
    // The pages are those of the view's model, whatever the layout was for.
    QStringList opened;
    qv::dazu::helpEnvironment().openUrl = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    QVConnectTroubleHelpView v;
    v.updateLayout(50);
    v.showHelp(v.linkIPHelp());
    v.deviceType = 50;
    v.showHelp(v.linkIPHelp());
    v.showHelp(v.linkUSBHelp());
    qv::dazu::resetHelpEnvironment();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].contains("wf_change_set_ip")) << opened[0].toStdString();
    EXPECT_TRUE(opened[1].contains("wf_wifitool_set_ip")) << opened[1].toStdString();
    EXPECT_TRUE(opened[2].contains("tb_connect_usb")) << opened[2].toStdString();
}

// The alert button: a scanner that is not connected, with the links below the text; AI processing
// that the file-name setting rules out, naming that setting.
TEST_F(ScanWindow, TheAlertButtonsMessages) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    alerts->setAnswer(0);
    int before = int(alerts->alerts().size());
    s->showSettingMessage(true, false);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return int(alerts->alerts().size()) == before + 1; }));
    EXPECT_EQ(alerts->alerts().last().key, "IDS_DEVICE_NOT_CONNECT");
    EXPECT_TRUE(qobject_cast<QVConnectTroubleHelpView*>(alerts->alerts().last().accessory.data()) ||
                alerts->alerts().last().accessory.isNull()); // a link view went with it (gone once answered)
    // The window's state reached the daemon and came back: the profile is selected again.
    s->doSelectProfile("SW-1");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return s->selectProfileID == "SW-1"; }));
    before = int(alerts->alerts().size());
    s->bCannotUseAIPro = true;
    s->iAIState = 4;
    s->showSettingMessage(false, false);
    s->bCannotUseAIPro = false;
    s->iAIState = 0;
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return int(alerts->alerts().size()) == before + 1; }));
    const auto profiles = s->selectDeviceProfiles;
    const auto it = std::find_if(profiles.begin(), profiles.end(),
                                 [](const QVProfile& p) { return p.ProfileID == "SW-1"; });
    ASSERT_NE(it, profiles.end());
    const auto& last = alerts->alerts().last();
    EXPECT_TRUE(
        (last.message + last.informative).contains(QVScanViewWindowController::getFileNameTitleForAI(*it)))
        << last.message.toStdString() << " / " << last.informative.toStdString();
}

// After an add or edit window made a cloud-side profile the scanner's current one, the next selection
// of the current profile checks the scanner's cloud readiness again when the profile is the user's
// own cloud profile, and the flag is spent either way; a changed selection only spends it.
TEST_F(ScanWindow, TheAddEditCheckAsksTheCloudStatusAtTheNextSelection) {
    auto* s = open();
    ASSERT_TRUE(s);
    s->doSelectProfile("SW-1");
    const auto at = [&](const QString& id) -> QVProfile& {
        return *std::find_if(s->selectDeviceProfiles.begin(), s->selectDeviceProfiles.end(),
                             [&](const QVProfile& p) { return p.ProfileID == id; });
    };
    const QVProfile kept = at("SW-1");
    auto& reader = qv::dazu::qcloudInfoReader();
    const auto keptReader = reader;
    reader = [](const QString& key) -> std::optional<QVariant> {
        if (key == QLatin1String("AccountID")) return QVariant(QStringLiteral("a1b2c3"));
        return std::nullopt;
    };
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        reader = keptReader;
        at("SW-1") = kept;
        s->cloudStatus.reset();
    });
    const auto asked = [&] { return s->hookCalls.contains("getCloudSettingStatusForScanner"); };

    struct Case {
        const char* what;
        qint64 destination;
        const char* userID;
        bool checks;
    };
    const Case cases[] = {
        {"the user's cloud profile", 3, "A1B2C3", true},
        {"another user's cloud profile", 3, "ffff", false},
        {"a local profile", 0, "A1B2C3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        at("SW-1").Destination = c.destination;
        at("SW-1").UserID = QString::fromLatin1(c.userID);
        s->hookCalls.clear();
        s->bSelectProfileEnd = false;
        s->bAddEditCheck = true;
        s->doSelectProfile("SW-1");
        EXPECT_FALSE(s->bAddEditCheck);
        EXPECT_EQ(s->bSelectProfileEnd, c.checks);
        if (c.checks) {
            ASSERT_TRUE(scanwindow_test::waitFor(asked));
            // The no-device daemon cannot ask the scanner: the status records it, nothing is told.
            EXPECT_TRUE(scanwindow_test::waitFor(
                [&] { return s->cloudStatus.isStatusError || s->cloudStatus.isOtherError; },
                scanwindow_test::kDaemonWaitMs));
        } else {
            QApplication::processEvents();
            EXPECT_FALSE(asked());
        }
    }
    // A changed selection spends it without a check.
    s->hookCalls.clear();
    s->bAddEditCheck = true;
    s->doSelectProfile("SW-2");
    EXPECT_FALSE(s->bAddEditCheck);
    QApplication::processEvents();
    EXPECT_FALSE(asked());
    s->doSelectProfile("SW-1");
}
