// The edit window as the home application shows it: the real scan daemon on a private bus (the scan
// window's fixture: the front scanner, of type 17, lists seven profiles), the real profile store and
// entry controller, and the window opened by the scan window's Edit button, on a private X server.
// Clicks, keys, drags and the wheel go through QTest; pictures match the goldens in tests/goldens.
// This program carries the home application's file name, so that the daemon answers it.
#include "qv/profiles/edit/QVEditProfileWindowController.h"

#include "../../../scanwindow/tests/ScanWindowHarness.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/profiles/detail/QVDetailOtherSettingsWndController.h"
#include "qv/profiles/detail/QVDetailScanModeViewController.h"
#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "qv/profiles/edit/AddEditState.h"
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/QVScanViewWindowController.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/settingform/QVServerConnectWndController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/QVTutorialPopWindow.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/QVAlertDialog.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::testing::VirtualDisplay;

namespace {

QString failure;

// The daemon's resources with a smaller template file that lists twelve icons: every resource folder
// linked from the build's, the daemon's own folder rebuilt with links and its own template file.
QString shareWithIcons() {
    const QDir real(QFileInfo(QStringLiteral(QVH_RESIDENT_PATH)).absolutePath() + "/../share/quvindra");
    const QString root = QString::fromStdString(::testing::TempDir()) + "/edit-window-share";
    QDir().mkpath(root + "/QvhResident");
    for (const QFileInfo& entry : real.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
        if (entry.fileName() != "QvhResident")
            QFile::link(entry.absoluteFilePath(), root + "/" + entry.fileName());
    for (const QFileInfo& entry : QDir(real.filePath("QvhResident")).entryInfoList(QDir::Files))
        if (entry.fileName() != "Template.plist")
            QFile::link(entry.absoluteFilePath(), root + "/QvhResident/" + entry.fileName());
    QVariantList icons;
    for (const char* i : {"001", "002", "003", "004", "005", "006", "055", "060", "092", "093", "094", "097"})
        icons << QString::fromLatin1(i);
    if (!qv::plist::writePlist(root + "/QvhResident/Template.plist",
                               QVariantMap{{"IconList", icons}, {"TemplateTypes", QVariantList{}}},
                               qv::plist::Format::Xml))
        return {};
    return root;
}

std::optional<EditProfileState> editSlice() {
    const auto state = QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    const QVariant v = state->value(kEditProfileSlice);
    if (v.metaType() != QMetaType::fromType<EditProfileState>()) return std::nullopt;
    return v.value<EditProfileState>();
}

QVariantList storedProfiles() {
    return qv::plist::readPlist(scanwindow_test::settingFile()).toMap().value("Profiles").toList();
}

QVariantMap storedProfile(const QString& id) {
    for (const QVariant& p : storedProfiles())
        if (p.toMap().value("ProfileID").toString() == id) return p.toMap();
    return {};
}

QStringList storedList(const QString& serial) {
    QStringList out;
    for (const QVariant& d :
         qv::plist::readPlist(scanwindow_test::settingFile()).toMap().value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo").toString() == serial)
            for (const QVariant& entry : d.toMap().value("Profiles").toList())
                out << entry.toMap().value("ID").toString();
    return out;
}

// The folder the shown profile saves to exists, as the save's folder check asks.
void makeSaveFolder(QVEditProfileWindowController* e) {
    const auto shown = e->qvDisplayObject;
    const QString folder =
        shown && shown->Destination ? shown->Destination->strValue.value_or(QString()) : QString();
    if (!folder.isEmpty()) QDir().mkpath(folder);
}

QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const auto& p : list)
        out << p.ProfileID;
    return out;
}

class EditWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("QuvindraDazuMain");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        installDetailWindows();
        installEditWindows();
        const QString share = shareWithIcons();
        if (!share.isEmpty()) qputenv("QV_SHARE_DIR", share.toUtf8());
        failure = scanwindow_test::start();
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1);
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    static void TearDownTestSuite() {
        scanwindow_test::stop();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    static inline qv::appkit::RecordingAlertPresenter* alerts = nullptr;

    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QApplication::setPalette(qv::testing::windowPalette(false));
        qv::dazu::QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
    }

    static QVEditProfileWindowController* edit() {
        auto* scan = scanwindow_test::scanController();
        // The entry controller owns its window controllers.
        QObject* main = scan ? scan->parent() : nullptr;
        return main ? main->findChild<QVEditProfileWindowController*>() : nullptr;
    }

    // The edit window as the scan window's Edit button opens it, on the front scanner's profiles.
    QVEditProfileWindowController* open() {
        auto* scan = qobject_cast<QVScanViewWindowController*>(scanwindow_test::scanController());
        if (auto* e = editIfOpen()) return e;
        if (!scan || !scan->window() || !scan->window()->isVisible()) {
            scanwindow_test::openFromMenu();
            EXPECT_TRUE(scanwindow_test::waitFor(
                [&] {
                    scan = qobject_cast<QVScanViewWindowController*>(scanwindow_test::scanController());
                    return scan && scan->window() && scan->window()->isVisible() &&
                           scan->currentCollectionVC() && scan->currentCollectionVC()->count() == 7;
                },
                scanwindow_test::kDaemonWaitMs));
        }
        if (!scan) return nullptr;
        // The button takes no press in the tenth of a second after its last click, which ends
        // only once the window it opened has gone.
        auto* edit = qobject_cast<qv::dazu::QVBaseButton*>(scan->btnEditProfile());
        EXPECT_TRUE(edit && scanwindow_test::waitFor([&] { return !edit->bActionIn(); }));
        QTest::mouseClick(scan->btnEditProfile(), Qt::LeftButton);
        EXPECT_TRUE(scanwindow_test::waitFor([&] { return editIfOpen() != nullptr; },
                                             scanwindow_test::kDaemonWaitMs));
        return editIfOpen();
    }
    static QVEditProfileWindowController* editIfOpen() {
        auto* e = edit();
        if (!e || !e->window() || !e->window()->isVisible() || !e->proView() ||
            e->proView()->numberOfItems(0) != 7)
            return nullptr;
        return e;
    }
    static void settle() {
        ProfileStore::registry().queue()->sync([] {});
        QTest::qWait(30);
        QApplication::processEvents();
    }
    static void select(const QString& id) {
        ProfileStore::shared()->dispatch(EditProfileActionCreator().changeProfile(id));
        scanwindow_test::waitFor([&] {
            auto* e = edit();
            return e && e->selectProfileID == id && !e->bProfileChanged;
        });
        settle();
    }
    static QPoint centreOf(QWidget* w, QWidget* in) { return w->mapTo(in, w->rect().center()); }
};

} // namespace

namespace {

// A usage log kept for the test's eyes.
struct KeptUsageLog : ProfileLogSink {
    QList<QVariantMap> records;
    void writeGatherInfo(const QVariantMap& record) override { records << record; }
    void sendProfileDatalog(const QString&, const QVariantMap&) override {}
};

} // namespace

TEST_F(EditWindow, OpensFromTheScanWindowsEditOnTheScannersProfiles) {
    auto* e = open();
    ASSERT_TRUE(e);
    // The title reads as a sentence that ends with the scanner's name.
    EXPECT_EQ(e->window()->windowTitle(), QStringLiteral("Edit the profiles of Front desk"));
    EXPECT_EQ(ids(e->arrMain).size(), 7);
    EXPECT_EQ(e->selectProfileID, "SW-1");
    ASSERT_TRUE(e->tile(0));
    EXPECT_TRUE(e->tile(0)->bSelect());
    EXPECT_FALSE(e->tile(1)->bSelect());
    EXPECT_EQ(e->tile(2)->textField()->text(), "Contracts");
    EXPECT_EQ(e->oldIndexPaths, (QVIndexPathSet{QVIndexPath{0, 0}}));
    // The user's own profile: Save is on, the form shown at its loaded height, the opening check ran
    // once after the window showed.
    EXPECT_TRUE(e->btnSave()->isEnabled());
    EXPECT_TRUE(e->profileContentController()->isVisible());
    // The form fills the width of its area, so none of its rows is cut off at the right.
    const QWidget* area = e->detailScrollView()->viewport();
    EXPECT_GT(area->width(), 500);
    EXPECT_EQ(e->profileContentController()->width(), area->width());
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return e->startupChecks == 1; }));
    EXPECT_TRUE(e->isEditWndOpened);
    // Seven tiles fit: the wheel and the arrows do not move the strip.
    QTest::keyClick(e->proView(), Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        e->proView()->scrollWheelEvent(0, 0, -30);
    EXPECT_EQ(e->profileContentView()->horizontalScrollBar()->value(), 0);
}

TEST_F(EditWindow, ClickingATileSelectsItsProfile) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    QWidget* target = e->tile(2);
    QTest::mouseClick(e->proView(), Qt::LeftButton, {}, centreOf(target, e->proView()));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return editSlice() && editSlice()->selectProfileID == "SW-3"; }));
    settle();
    EXPECT_EQ(e->selectProfileID, "SW-3");
    EXPECT_TRUE(e->tile(2)->bSelect());
    EXPECT_FALSE(e->tile(0)->bSelect());
    EXPECT_EQ(e->oldIndexPaths, (QVIndexPathSet{QVIndexPath{0, 2}}));
    // Clicking the selected tile again dispatches nothing.
    const auto before = editSlice();
    QTest::mouseClick(e->proView(), Qt::LeftButton, {}, centreOf(e->tile(2), e->proView()));
    settle();
    EXPECT_EQ(editSlice()->selectProfileID, "SW-3");
}

TEST_F(EditWindow, UnsavedEditsAskBeforeAnotherProfileIsSelected) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-2");
    // The form changed: the slice says so.
    ProfileStore::shared()->dispatch(EditProfileActionCreator().updateIconName("007"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->bProfileChanged; }));
    const qsizetype before = alerts->alerts().size();
    QTest::mouseClick(e->proView(), Qt::LeftButton, {}, centreOf(e->tile(4), e->proView()));
    settle();
    ASSERT_EQ(alerts->alerts().size(), before + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_PROFILE_CHANGED");
    // Answered with Cancel: the profile and its changes stay, the asked one is dropped.
    EXPECT_EQ(e->selectProfileID, "SW-2");
    EXPECT_TRUE(e->bProfileChanged);
    EXPECT_TRUE(e->tile(1)->bSelect());
    EXPECT_FALSE(e->tile(4)->bSelect());
    EXPECT_TRUE(e->willSelectIndexPaths.empty());
    // Answered with Don't Save: the asked profile is selected at once.
    alerts->setAnswer(2);
    QTest::mouseClick(e->proView(), Qt::LeftButton, {}, centreOf(e->tile(4), e->proView()));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return editSlice() && editSlice()->selectProfileID == "SW-5"; }));
    settle();
    alerts->setAnswer(1);
    EXPECT_EQ(e->selectProfileID, "SW-5");
    EXPECT_FALSE(e->bProfileChanged);
    EXPECT_TRUE(e->tile(4)->bSelect());
    EXPECT_TRUE(e->willSelectIndexPaths.empty());
    select("SW-2");
}

TEST_F(EditWindow, DraggingATileReordersOnlyWhenItMoved) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    const QStringList order = ids(editSlice()->mainProfile);
    ProfileListView* list = e->proView();
    const auto drag = [&](int from, QList<int> over, Qt::KeyboardModifiers mods) {
        const QPoint start = centreOf(e->tile(from), list);
        QTest::mousePress(list, Qt::LeftButton, mods, start);
        for (int o : over) {
            const QPoint to(o * QVEditProfileWindowController::kItemWidth + 37, start.y());
            QMouseEvent move(QEvent::MouseMove, QPointF(to), list->mapToGlobal(QPointF(to)), Qt::NoButton,
                             Qt::LeftButton, mods);
            QApplication::sendEvent(list, &move);
        }
        QTest::mouseRelease(list, Qt::LeftButton, mods, QPoint(over.last() * 75 + 37, start.y()));
        settle();
    };
    // With Ctrl or Shift held nothing starts; away and back dispatches nothing.
    drag(0, {2}, Qt::ControlModifier);
    drag(0, {2}, Qt::ShiftModifier);
    EXPECT_FALSE(e->draggingIndexPath);
    drag(0, {1, 2, 0}, Qt::NoModifier);
    EXPECT_EQ(ids(editSlice()->mainProfile), order);
    EXPECT_FALSE(editSlice()->bProfileMoved);
    // A real move: one MoveProfile, the list reloads in the new order.
    drag(0, {1, 2}, Qt::NoModifier);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return editSlice()->bProfileMoved; }));
    QStringList moved = order;
    moved.move(0, 2);
    EXPECT_EQ(ids(editSlice()->mainProfile), moved);
    settle();
    EXPECT_EQ(ids(e->arrMain), moved);
    EXPECT_EQ(e->tile(2)->textField()->text(), "Invoices");
    EXPECT_TRUE(e->btnSave()->isEnabled());
    // Back to the daemon's order for the next tests.
    ProfileStore::shared()->dispatch(EditProfileActionCreator().moveProfileAction(2, 0, {}));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return ids(e->arrMain) == order; }));
}

TEST_F(EditWindow, DeleteKeysAskOnlyWhenTheProfileMayGo) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    qsizetype before = alerts->alerts().size();
    e->proView()->setFocus();
    QTest::keyClick(e->proView(), Qt::Key_Backspace);
    ASSERT_EQ(alerts->alerts().size(), before + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_DELETEMSG");
    QTest::keyClick(e->proView(), Qt::Key_Delete);
    EXPECT_EQ(alerts->alerts().size(), before + 2);
    // While a delete is under way nothing is asked.
    e->bDeleteClick = true;
    QTest::keyClick(e->proView(), Qt::Key_Delete);
    EXPECT_EQ(alerts->alerts().size(), before + 2);
    e->bDeleteClick = false;
    EXPECT_TRUE(e->validateCommand("deleteByMenu:"));
    EXPECT_TRUE(e->validateCommand("copyByMenu:"));
}

// The window answers the Profile menu's commands through the command router, as the menu bar it
// carries sends them, and makes room above its list for that menu bar.
TEST_F(EditWindow, TheWindowAnswersTheProfileMenuAndMakesRoomForItsMenuBar) {
    auto* e = open();
    ASSERT_TRUE(e);
    QWidget* w = e->window();
    auto& router = qv::appkit::CommandRouter::shared();
    for (const char* a :
         {"copyProfileAction:", "deleteProfileAction:", "saveProfileAction:", "importExportProfileAction:",
          "openManagerConversionFile:", "dataTransfer_Manager:"})
        EXPECT_EQ(router.target(QString::fromLatin1(a), w), e) << a;
    for (const char* a : {"addProfile:", "editByMenu:", "dataTransfer_All:"})
        EXPECT_NE(router.target(QString::fromLatin1(a), w), e) << a;
    // The transfer from the earlier manager starts the converter for the selected scanner.
    QStringList converter;
    e->launchConvertApp = [&](const QStringList& arguments) { converter = arguments; };
    e->performCommand(QStringLiteral("dataTransfer_Manager:"));
    EXPECT_EQ(converter, (QStringList{QStringLiteral("manager"),
                                      QVProfileCommon::getSelectDeviceID(QVProfileCommon::currentState())}));
    EXPECT_FALSE(converter.value(1).isEmpty());
    QAction save(QStringLiteral("Save"));
    save.setObjectName(QStringLiteral("saveProfileAction:"));
    EXPECT_EQ(router.validate(save.objectName(), &save, w), e->btnSave()->isEnabled());

    const int before = w->height();
    auto* bar = new QMenuBar(w);
    bar->addMenu(QStringLiteral("Profile"));
    w->layout()->setMenuBar(bar);
    w->hide();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->height(), before + bar->sizeHint().height());
    EXPECT_EQ(e->btnSave()->mapTo(w, QPoint(0, e->btnSave()->height())).y() <= w->height(), true);
}

// The footer's menu, clicked and worked with keys, and the Profile menu's command sent from the focus
// in the window open the export and import window over it, on the window's profiles and the edit
// state's count of the scanner's other profiles; the command is off while that window is up.
TEST_F(EditWindow, MenuOpensTheExportAndImportWindowOnItsProfiles) {
    auto* e = open();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->btnMenu() && e->windowMenu());
    auto* item = e->windowMenu()->findChild<QAction*>(QStringLiteral("expAndImpProfileMenuAction:"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Import/Export Profiles\u2026"));
    // The button's menu runs its own loop: the keys go to it once it shows.
    QTimer keys;
    keys.setInterval(20);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QMenu* menu = e->windowMenu();
        if (!menu->isVisible()) return;
        keys.stop();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    keys.start();
    QTest::mouseClick(e->btnMenu(), Qt::LeftButton);
    keys.stop();
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return e->exportImportWindow() && e->exportImportWindow()->isVisible(); }));
    auto* dialog = e->exportImportWindow();
    EXPECT_EQ(dialog->parentWidget(), e->window());
    EXPECT_EQ(ids(dialog->impProfileFFileViewController->mainProfiles), ids(e->arrMain));
    EXPECT_EQ(ids(dialog->impProfileFDeviceViewController->mainProfiles), ids(e->arrMain));
    ASSERT_TRUE(editSlice());
    EXPECT_EQ(dialog->impProfileFFileViewController->curOtherProfilesCount,
              editSlice()->qvDevice.OtherProfilesCount);
    EXPECT_EQ(dialog->viewID, -1);
    EXPECT_FALSE(dialog->impProfileFFileViewController->fromScan);
    EXPECT_FALSE(e->validateUserInterfaceItem(item)) << "the window is up";
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !dialog->isVisible(); }));

    // The application's Profile menu: its command goes from the focus up to this window.
    auto& router = qv::appkit::CommandRouter::shared();
    const QString command = QStringLiteral("importExportProfileAction:");
    EXPECT_EQ(router.target(command, e->proView()), qv::appkit::attachedResponder(e->window()));
    QAction menuItem(QStringLiteral("Import/Export"));
    EXPECT_TRUE(router.validate(command, &menuItem, e->proView()));
    ASSERT_TRUE(router.send(command, e->proView(), &menuItem));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(e->exportImportWindow(), dialog) << "one window for the edit window's life";
    EXPECT_FALSE(router.validate(command, &menuItem, e->proView()));
    dialog->close();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !dialog->isVisible(); }));
}

TEST_F(EditWindow, MenusFollowModalWindowsAndTheConverterCoversTheWindow) {
    auto* e = open();
    ASSERT_TRUE(e);
    {
        QDialog other;
        other.setWindowModality(Qt::ApplicationModal);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        for (const char* a : {"copyByMenu:", "deleteByMenu:", "saveProfileAction:", "anything:"})
            EXPECT_FALSE(e->validateCommand(a)) << a;
    }
    EXPECT_TRUE(e->validateCommand("anything:"));

    // A converter that the launch registry knows and that runs.
    QProcess converter;
    const QString sleeper = QStandardPaths::findExecutable("sleep");
    converter.start(sleeper, {"60"});
    ASSERT_TRUE(converter.waitForStarted());
    qv::launch::Registry::shared().setProgram({QString::fromLatin1(qv::dazu::QVHCONVERTER_BUNDLEID),
                                               QFileInfo(sleeper).canonicalFilePath(),
                                               {},
                                               {}});
    ASSERT_TRUE(QVEditProfileWindowController::isConverterRunning());
    EXPECT_FALSE(e->validateCommand("anything:"));
    e->windowDidBecomeKey();
    ASSERT_TRUE(e->coverView());
    EXPECT_EQ(e->coverView()->parentWidget(), e->window());
    EXPECT_TRUE(e->coverView()->isVisible());
    EXPECT_FALSE(e->windowClosable());
    const QRect laid = e->coverView()->geometry();
    e->addCover({{"process", "DataConvert"}});
    EXPECT_EQ(e->coverView()->geometry(), laid);
    EXPECT_EQ(e->window()->findChildren<qv::dazu::QVCoverView*>().size(), 1);
    converter.kill();
    converter.waitForFinished();
    e->setEnable(true);
    EXPECT_TRUE(e->windowClosable());
    EXPECT_FALSE(e->coverView()->parentWidget());
}

TEST_F(EditWindow, IconWindowTakesReturnAndHandsTheIconToTheSlice) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    const QString before = editSlice()->qvDisplayObject->ProfileIcon->strValue.value_or("");
    QString chosen;
    bool sawSelection = false;
    QTimer::singleShot(0, [&] {
        auto* icons = e->iconSelectController();
        ASSERT_TRUE(icons && icons->window());
        // Whatever fails below, the window closes and the modal run ends.
        const std::shared_ptr<void> closing(nullptr, [icons](void*) {
            if (icons->window()->isVisible()) icons->cancelAction();
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(icons->window()));
        ASSERT_FALSE(icons->arrData.isEmpty());
        sawSelection = icons->selectIndexPath.has_value();
        icons->iconListView()->setFocus();
        QTest::keyClick(icons->iconListView(), Qt::Key_Right);
        const auto at = icons->selectIndexPath.value_or(QVIndexPath{0, 0});
        chosen = icons->arrData[at.section].icons[at.item];
        QTest::keyClick(icons->iconListView(), Qt::Key_Enter); // the keypad's Enter
    });
    e->openIconWindow();
    EXPECT_TRUE(sawSelection);
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_NE(chosen, before);
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return editSlice()->qvDisplayObject->ProfileIcon->strValue.value_or("") == chosen; }));
    EXPECT_TRUE(editSlice()->bProfileChanged);
    select("SW-1");
}

TEST_F(EditWindow, Pictures) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-3");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(qv::testing::windowPalette(dark));
        e->proView()->selectItems(e->oldIndexPaths);
        QTest::qWait(50);
        qv::testing::compareWithGoldenOnceSettled([&] { return e->profileContentView()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  dark ? "edit-tiles-dark" : "edit-tiles-light");
    }
    QApplication::setPalette(qv::testing::windowPalette(false));
    // Arabic: a window made under the Arabic interface follows the same slice, the first tile at
    // the right.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    {
        QVEditProfileWindowController arabic;
        arabic.prepareShowWindow(QVariant());
        arabic.showWindow();
        arabic.addReduxListener();
        ProfileStore::shared()->dispatch(EditProfileActionCreator().changeProfile("SW-2"));
        ASSERT_TRUE(scanwindow_test::waitFor(
            [&] { return arabic.proView()->numberOfItems(0) == 7 && arabic.selectProfileID == "SW-2"; }));
        EXPECT_EQ(arabic.window()->layoutDirection(), Qt::RightToLeft);
        EXPECT_GT(arabic.tile(0)->x(), arabic.tile(6)->x());
        QTest::qWait(50);
        qv::testing::compareWithGoldenOnceSettled(
            [&] { return arabic.profileContentView()->grab().toImage(); }, QStringLiteral(QV_GOLDEN_DIR),
            "edit-tiles-arabic");
        arabic.removeReduxListener();
        arabic.window()->hide();
    }
    resetProfileEnvironment();
    select("SW-3");
    // The Tamarack look: the same tiles for a Harrier.
    {
        ProfileListView strip;
        strip.selDevType = 51;
        std::vector<QWidget*> tiles;
        for (int i = 0; i < 5; ++i) {
            auto* t = new QVEditProfileListItemBackView(&strip);
            t->imageView()->selDevType = 51;
            t->textField()->setText(e->arrMain[i].SettingName);
            t->iconName = e->arrMain[i].ProfileIcon;
            t->iconColor = i + 1;
            t->setGeometry(i * 75, 0, 75, 110);
            tiles.push_back(t);
        }
        strip.setItemViews({tiles});
        strip.resize(375, 110);
        for (const bool dark : {false, true}) {
            QApplication::setPalette(qv::testing::windowPalette(dark));
            strip.selectItems({QVIndexPath{0, 1}});
            qv::testing::compareWithGoldenOnceSettled([&] { return strip.grab().toImage(); },
                                                      QStringLiteral(QV_GOLDEN_DIR),
                                                      dark ? "tamarack-tiles-dark" : "tamarack-tiles-light");
        }
    }
    // The icon window, light, dark and in the Arabic interface.
    for (const char* name : {"icon-window-light", "icon-window-dark", "icon-window-arabic"}) {
        const bool dark = QLatin1String(name) == QLatin1String("icon-window-dark");
        const bool arabic = QLatin1String(name) == QLatin1String("icon-window-arabic");
        QApplication::setPalette(qv::testing::windowPalette(dark));
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVIconSelectWndController icons;
        icons.prepareFor(QVProfileWndID::EditProfile, "004", 0, 17, 2, false);
        icons.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(icons.window()));
        QTest::qWait(150);
        qv::testing::compareWithGoldenOnceSettled([&] { return icons.window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), name);
        // Each opening forgets the last selection.
        icons.prepareShowWindow(QVariantList{0, 17, 2});
        EXPECT_FALSE(icons.selectIndexPath);
        icons.window()->hide();
        if (arabic) resetProfileEnvironment();
    }
    QApplication::setPalette(qv::testing::windowPalette(false));
}

// Save checks the form step by step (an empty name, a taken name with its free proposal) and then
// writes every profile through the daemon, whose file holds the trimmed name; the window closes.
TEST_F(EditWindow, SaveChecksTheNameThenWritesThroughTheDaemon) {
    auto* e = open();
    ASSERT_TRUE(e);
    KeptUsageLog kept;
    e->usageLog = &kept;
    const std::shared_ptr<void> restore(nullptr, [e](void*) { e->usageLog = nullptr; });
    select("SW-2");
    QLineEdit* name = e->profileContentController()->txtProfileName;
    ASSERT_TRUE(name);
    const QVariantMap before = storedProfile("SW-2");
    ASSERT_EQ(before.value("Setting Name").toString(), "Letters");
    makeSaveFolder(e);

    name->setText("  \t ");
    qsizetype shown = alerts->alerts().size();
    QTest::mouseClick(e->btnSave(), Qt::LeftButton);
    ASSERT_EQ(alerts->alerts().size(), shown + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_NAME_EMPTY");
    EXPECT_TRUE(name->hasFocus());

    // Another profile of the user is named so: the proposal is free; Cancel (the second button) keeps
    // the form.
    name->setText(" Invoices ");
    QTest::mouseClick(e->btnSave(), Qt::LeftButton);
    ASSERT_EQ(alerts->alerts().size(), shown + 2);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_SAMENAMEMSG");
    EXPECT_TRUE(
        (alerts->alerts().last().message + alerts->alerts().last().informative).contains("Invoices_(1)"))
        << qPrintable(alerts->alerts().last().message) << "|"
        << qPrintable(alerts->alerts().last().informative);
    settle();
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_EQ(storedProfile("SW-2"), before);
    // The message as it shows, and mirrored as over a window of the Arabic interface.
    for (const bool arabic : {false, true}) {
        qv::appkit::QVAlertDialog dialog(alerts->alerts().last());
        if (arabic) dialog.setLayoutDirection(Qt::RightToLeft);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        qv::testing::compareWithGoldenOnceSettled([&] { return dialog.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  arabic ? "name-taken-arabic" : "name-taken-light");
        dialog.hide();
    }

    // Another user's name is free.
    name->setText(" Shared team ");
    QTest::mouseClick(e->btnSave(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return storedProfile("SW-2").value("Setting Name").toString() == "Shared team"; },
        scanwindow_test::kDaemonWaitMs))
        << "last alert: " << qPrintable(alerts->alerts().last().key);
    EXPECT_EQ(alerts->alerts().size(), shown + 2);
    EXPECT_EQ(storedList("SCANWIN0001"),
              (QStringList{"SW-1", "SW-2", "SW-3", "SW-4", "SW-5", "SW-6", "SW-7"}));
    EXPECT_EQ(storedProfile("SW-6").value("Setting Name").toString(), "Shared team");
    EXPECT_EQ(storedProfiles().size(), 9);
    // The usage log's two lines of the edit: before and after, the user's six profiles each.
    ASSERT_EQ(kept.records.size(), 2);
    for (qsizetype k = 0; k < 2; ++k) {
        EXPECT_EQ(kept.records[k].value("OperateType").toLongLong(), 2);
        EXPECT_EQ(kept.records[k].value("ProfileType").toLongLong(), k);
        EXPECT_EQ(kept.records[k].value("ProfileID").toString(), "SW-2");
        EXPECT_EQ(kept.records[k].value("ProfileCount").toLongLong(), 6);
        EXPECT_TRUE(QRegularExpression("^SW-2_[0-9]{12}$")
                        .match(kept.records[k].value("OperateID").toString())
                        .hasMatch());
    }
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    EXPECT_FALSE(e->isEditWndOpened);
    EXPECT_FALSE(e->bWindowClose);
}

// A network-folder apply is logged when the daemon's sync result says it went through (0, 19, 30),
// never for another code or another kind of profile.
TEST_F(EditWindow, ANetworkFolderApplyIsLoggedOnTheSyncResult) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-2");
    KeptUsageLog kept;
    e->usageLog = &kept;
    const std::shared_ptr<void> restore(nullptr, [e](void*) { e->usageLog = nullptr; });
    const auto stored = std::find_if(e->arrMain.begin(), e->arrMain.end(),
                                     [](const QVProfile& p) { return p.ProfileID == "SW-2"; });
    ASSERT_NE(stored, e->arrMain.end());
    e->selectProfileForApply = *stored;
    e->selectProfileForApplyEdit = *stored;
    e->selectProfileForApplyEdit.Destination = 4;
    e->showProfileSyncMsg({{"Error Code", 30}});
    EXPECT_TRUE(kept.records.isEmpty()) << "a folder profile's form";
    e->qvDisplayObject = e->qvDisplayObject->copy();
    e->qvDisplayObject->Destination = ControlPtr::create();
    e->qvDisplayObject->Destination->value = 4;
    e->showProfileSyncMsg({{"Error Code", 4099999}});
    EXPECT_TRUE(kept.records.isEmpty());
    e->showProfileSyncMsg({{"Error Code", 30}});
    ASSERT_EQ(kept.records.size(), 2);
    EXPECT_EQ(kept.records[0].value("OperateType").toLongLong(), 2);
    EXPECT_EQ(kept.records[1].value("ProfileSetting_NotRegistertohome").toLongLong(), 3);
    e->showProfileSyncMsg({{"Error Code", 0}});
    EXPECT_EQ(kept.records.size(), 4);
}

// Cancel with unsaved changes asks first: Cancel keeps the window and its changes, Don't Save reads
// the profiles again from the daemon and leaves.
TEST_F(EditWindow, CancelWithUnsavedChangesAsksFirst) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-3");
    ProfileStore::shared()->dispatch(EditProfileActionCreator().updateIconName("007"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->bProfileChanged; }));
    const QVariantList before = storedProfiles();
    const qsizetype shown = alerts->alerts().size();
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    ASSERT_EQ(alerts->alerts().size(), shown + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_PROFILE_CHANGED");
    settle();
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_TRUE(e->bProfileChanged);
    EXPECT_FALSE(e->bWindowClose);
    alerts->setAnswer(2);
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    alerts->setAnswer(1);
    ASSERT_EQ(alerts->alerts().size(), shown + 2);
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(storedProfiles(), before);
}

// Delete asks, then the daemon's file loses the profile and the window shows the next one; Copy
// saves a new profile of the user under a free name and selects it.
TEST_F(EditWindow, DeleteAndCopyGoThroughTheDaemon) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-3");
    makeSaveFolder(e);
    // The usage log of the delete and the copy, kept here.
    KeptUsageLog kept;
    e->usageLog = &kept;
    const std::shared_ptr<void> restore(nullptr, [e](void*) { e->usageLog = nullptr; });
    alerts->setAnswer(0);
    e->proView()->setFocus();
    QTest::keyClick(e->proView(), Qt::Key_Delete);
    alerts->setAnswer(1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_DELETEMSG");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return storedProfile("SW-3").isEmpty(); },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(storedList("SCANWIN0001"), (QStringList{"SW-1", "SW-2", "SW-4", "SW-5", "SW-6", "SW-7"}));
    ASSERT_EQ(kept.records.size(), 1);
    EXPECT_EQ(kept.records[0].value("ProfileID").toString(), "SW-3");
    EXPECT_EQ(kept.records[0].value("OperateType").toLongLong(), 1);
    // Six of the seven are the user's, one of them deleted.
    EXPECT_EQ(kept.records[0].value("ProfileCount").toLongLong(), 5);
    // The deleted profile's numbered settings (a folder profile for documents).
    EXPECT_EQ(kept.records[0].value("ProfileSetting_Doctype").toLongLong(), 1);
    EXPECT_EQ(kept.records[0].value("ProfileSetting_Resolution_Card").toLongLong(), 99);
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return e->selectProfileID == "SW-4" && e->arrMain.size() == 6; }));
    settle();
    EXPECT_FALSE(e->bDeleteClick);
    EXPECT_EQ(e->proView()->numberOfItems(0), 6);

    // The copy of "Receipts" (SW-4) takes the free name and becomes the selected profile.
    e->copyByMenu();
    QString copied;
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            for (const QVariant& p : storedProfiles())
                if (p.toMap().value("Setting Name").toString() == "Receipts_(1)")
                    copied = p.toMap().value("ProfileID").toString();
            return !copied.isEmpty();
        },
        scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(copied.size(), 32);
    EXPECT_EQ(storedList("SCANWIN0001").last(), copied);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->selectProfileID == copied; }));
    settle();
    EXPECT_EQ(e->proView()->numberOfItems(0), 7);
    EXPECT_EQ(e->profileContentController()->txtProfileName->text(), "Receipts_(1)");
    EXPECT_TRUE(e->window()->isVisible());
    // The copy's one line: the user's five profiles and the copy.
    ASSERT_EQ(kept.records.size(), 2);
    EXPECT_EQ(kept.records[1].value("OperateType").toLongLong(), 3);
    EXPECT_EQ(kept.records[1].value("ProfileID").toString(), copied);
    EXPECT_EQ(kept.records[1].value("ProfileCount").toLongLong(), 6);
    EXPECT_EQ(kept.records[1].value("OperateID").toString(), "");
    EXPECT_TRUE(kept.records[1].contains("ProfileSetting_Fileformat_Document"));
}

// Save on the question when another profile is picked applies the change through the store; the
// window stays and then shows the picked profile.
TEST_F(EditWindow, SavingWhileSwitchingAppliesAndSelects) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-2");
    makeSaveFolder(e);
    ProfileStore::shared()->dispatch(EditProfileActionCreator().updateIconName("007"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->bProfileChanged; }));
    settle();
    e->profileContentController()->txtProfileName->setText("Letters to keep");
    alerts->setAnswer(0);
    QTest::mouseClick(e->proView(), Qt::LeftButton, {}, centreOf(e->tile(4), e->proView()));
    alerts->setAnswer(1);
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return storedProfile("SW-2").value("Setting Name").toString() == "Letters to keep"; },
        scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(storedProfile("SW-2").value("ProfileIcon").toString(), "007");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->selectProfileID == "SW-5"; }));
    settle();
    EXPECT_FALSE(e->bProfileChanged);
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_EQ(e->tile(1)->textField()->text(), "Letters to keep");
}

// What the daemon and the scanners report while the window is open: a failed profile
// synchronisation has its message; a scanner that went is told once per opening.
TEST_F(EditWindow, SyncResultsAndTheLostScannerAreTold) {
    auto* e = open();
    ASSERT_TRUE(e);
    auto& center = qv::NotificationCenter::defaultCenter();
    const qsizetype shown = alerts->alerts().size();
    center.post(QStringLiteral("QVprofileSyncFailed"), nullptr, {{"Error Code", 19}});
    center.post(QStringLiteral("QVprofileSyncFailed"), nullptr, {{"Error Code", 0}});
    center.post(QStringLiteral("QVprofileSyncFailed"), nullptr, {{"Error Code", 77}});
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return alerts->alerts().size() == shown + 1; }));
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_PROFILESYNC");
    const QVariantMap gone{{"SelectDevice", QVariantMap{{"DeviceSerialNo", "SCANWIN0001"}, {"State", 4}}}};
    center.post(QStringLiteral("QVDeviceStateChange"), nullptr, gone);
    center.post(QStringLiteral("QVDeviceStateChange"), nullptr, gone);
    center.post(QStringLiteral("QVSelDeviceCurrentHoldState"), nullptr, {{"CurrentHoldState", 3}});
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->currentHoldState == 3; }));
    settle();
    ASSERT_EQ(alerts->alerts().size(), shown + 2);
    EXPECT_EQ(alerts->alerts().last().message, localizedString(QStringLiteral("IDS_MSG_DEVICEDISCONNECT")));
    EXPECT_TRUE(e->deviceDisconnectMsgShow);
}

// The footer's Help opens the profile edit topic for the scanner; the older manager's conversion
// file opens in the text editor, its command off while there is no such file.
TEST_F(EditWindow, HelpAndTheConversionFileOpenWhatTheyName) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    QStringList opened;
    QVHelp::setEnvironment({[] { return false; }, [&](const QString& url) { opened << url; }});
    QTest::mouseClick(e->btnHelp(), Qt::LeftButton);
    QVHelp::setEnvironment({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].contains("ope_screen_profile_edit")) << opened[0].toStdString();
    EXPECT_FALSE(opened[0].contains("qcloud")) << opened[0].toStdString();

    const QString file = qv::dazu::getManagerConversionFilePath();
    ASSERT_FALSE(file.isEmpty());
    QFile::remove(file);
    EXPECT_FALSE(e->validateCommand("openManagerConversionFile:"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("converted\n");
    }
    EXPECT_TRUE(e->validateCommand("openManagerConversionFile:"));
    // The text editor, a script that notes the file it was given.
    const QString marker = QFileInfo(file).path() + "/opened-with";
    QFile::remove(marker);
    qv::launch::Registry::shared().setProgram(
        {QStringLiteral("org.gnome.TextEditor"),
         QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""),
          marker},
         {}});
    e->performCommand(QStringLiteral("openManagerConversionFile:"));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return QFileInfo::exists(marker); }, scanwindow_test::kDaemonWaitMs));
    QFile got(marker);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), file);
    QFile::remove(file);
}

// Tutorial step 4 stands over the edit window's scan settings and counts its steps with the AI
// control; Later ends the tutorial, Next goes on to step 5 and brings the scan window back.
TEST_F(EditWindow, TutorialStepFourCountsItsStepsAndMovesOn) {
    auto* e = open();
    ASSERT_TRUE(e);
    auto* config = qv::dazu::QVTutorialConfig::shareInstance();
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    const auto showAI = qv::dazu::QVTutorialGuideView::showAIControl();
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        qv::dazu::QVTutorialGuideView::showAIControl() = showAI;
        config->writeTutorial_tutorialSwitch(false);
        if (guide->popIsShown()) guide->setPopIsShown(false);
    });
    for (const bool ai : {true, false}) {
        SCOPED_TRACE(ai ? "with the AI control" : "without the AI control");
        e = open();
        ASSERT_TRUE(e);
        qv::dazu::QVTutorialGuideView::showAIControl() = [ai] { return ai; };
        config->writeTutorial_currentStep(4);
        config->writeTutorial_tutorialSwitch(true);
        // The next state the window hears shows the step.
        select(e->selectProfileID == "SW-1" ? "SW-2" : "SW-1");
        ASSERT_TRUE(
            scanwindow_test::waitFor([&] { return guide->popIsShown() && guide->bgView && guide->pop; }));
        // The bubble points at the hole over the scan settings.
        auto* target = e->window()->findChild<QWidget*>(QStringLiteral("step4Target"));
        ASSERT_TRUE(target);
        EXPECT_EQ(guide->showView, target);
        EXPECT_EQ(target->geometry(), e->step4Hole());
        EXPECT_EQ(guide->bgView->currentStepTip->text(), ai ? "Step 4 of 7" : "Step 4 of 6");
        // The hole reaches from above the scan settings to just below the footer's top edge.
        const QRect hole = e->step4Hole();
        const QWidget* content = guide->parentWidget();
        const int footerTop = e->btnSave()->parentWidget()->mapTo(content, QPoint(0, 0)).y();
        EXPECT_EQ(hole.bottom() + 1, footerTop + 5);
        EXPECT_LE(hole.height(), e->detailScrollView()->viewport()->height());
        EXPECT_EQ(hole.width(), e->window()->width());
        EXPECT_TRUE(guide->holePath().boundingRect().toRect() == hole.adjusted(1, 1, -1, -1));
        // The form scrolled takes the label along: the hole and the bubble's target follow it.
        QScrollBar* bar = e->detailScrollView()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->value() + (bar->value() < bar->maximum() ? 10 : -10));
        EXPECT_NE(e->step4Hole(), hole);
        EXPECT_EQ(target->geometry(), e->step4Hole());
        EXPECT_TRUE(guide->holePath().boundingRect().toRect() == e->step4Hole().adjusted(1, 1, -1, -1));
        if (ai) {
            const qsizetype before = alerts->alerts().size();
            QTest::mouseClick(guide->bgView->overBtn, Qt::LeftButton);
            EXPECT_FALSE(config->readTutorial_tutorialSwitch());
            EXPECT_FALSE(guide->popIsShown());
            EXPECT_EQ(alerts->alerts().size(), before + 1) << "the tutorial's message";
            EXPECT_TRUE(e->window()->isVisible());
        } else {
            QTest::mouseClick(guide->bgView->nextBtn, Qt::LeftButton);
            EXPECT_EQ(config->readTutorial_currentStep(), 5);
            EXPECT_FALSE(guide->popIsShown());
            ASSERT_TRUE(scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }));
            EXPECT_TRUE(scanwindow_test::waitFor([] {
                return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first ==
                       QVProfileWndID::Scan;
            }));
        }
    }
}

// The last test: Cancel and the close button go through the store, which closes the window.
TEST_F(EditWindow, CancelAndTheCloseButtonCloseThroughTheStore) {
    auto* e = open();
    ASSERT_TRUE(e);
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }));
    EXPECT_FALSE(e->isEditWndOpened);
    EXPECT_TRUE(scanwindow_test::waitFor([] {
        return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first ==
               QVProfileWndID::Scan;
    }));
    e = open();
    ASSERT_TRUE(e);
    // The store reads the daemon once at a time: the first reading has ended.
    ASSERT_TRUE(scanwindow_test::waitFor([] { return !ProfileStoreFlags::bScanFromDazu; }));
    e->window()->close();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }));
    EXPECT_FALSE(e->isEditWndOpened);
}

// Closing the edit window of a Harrier hands the scan window's quick settings back to the profile:
// an automatic-type profile's combined colour mode starts again from the mixed value.
TEST_F(EditWindow, ClosingAHarriersEditWindowRefreshesTheQuickSettings) {
    scanwindow_test::openFromMenu();
    QVScanViewWindowController* scan = nullptr;
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            scan = qobject_cast<QVScanViewWindowController*>(scanwindow_test::scanController());
            return scan && scan->window() && scan->window()->isVisible() && scan->currentCollectionVC() &&
                   scan->currentCollectionVC()->count() == 7;
        },
        scanwindow_test::kDaemonWaitMs));
    emit scan->deviceListButton()->activated(1);
    scanwindow::QVScanAreaViewForTamarackController* area = scan->scanAreaForTamarackVC();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return area->isVisible() && area->data(); },
                                         scanwindow_test::kDaemonWaitMs));
    scan->doSelectProfile(QStringLiteral("SW-9"));
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return area->data() && area->data()->DocType && area->data()->DocType->value == 0; },
        scanwindow_test::kDaemonWaitMs));
    ASSERT_EQ(area->nSwitch(), 0);
    area->autoTamarackData.ColorMode->value = 1;
    scan->hookCalls.clear();

    QTest::mouseClick(scan->btnEditProfile(), Qt::LeftButton);
    QVEditProfileWindowController* e = nullptr;
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            e = edit();
            return e && e->window() && e->window()->isVisible() && e->deviceType == 51;
        },
        scanwindow_test::kDaemonWaitMs));
    EXPECT_FALSE(scan->hookCalls.contains("refreshTamarackAutoData"));
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(scan->hookCalls.count("refreshTamarackAutoData"), 1);
    EXPECT_EQ(area->autoTamarackData.ColorMode->value, 5);
}

// The form's buttons open the detail windows over the edit window on the profile it edits: the
// detail settings (OK hands the edited object back to the form, Cancel gives it the one from before)
// and the other options.
TEST_F(EditWindow, FormButtonsOpenTheDetailWindowsOnTheEditedProfile) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    auto* form = e->profileContentController();
    ASSERT_TRUE(form && form->btnAdvanced && form->btnOption);
    QObject* main = scanwindow_test::scanController()->parent();
    auto detailShown = [&]() -> QVDetailSettingsWndController* {
        auto* d = main->findChild<QVDetailSettingsWndController*>();
        return d && d->window() && d->window()->isVisible() ? d : nullptr;
    };
    auto formFormat = [&] { return form->popFileFormat->currentText(); };
    const QString before = formFormat();
    ASSERT_FALSE(before.isEmpty());

    // Advanced opens the scan-mode tab; the file-format pane shows the profile's format.
    QTest::mouseClick(form->btnAdvanced, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return detailShown() != nullptr; }));
    auto* d = detailShown();
    EXPECT_EQ(d->selectedTab(), 1);
    EXPECT_EQ(d->window()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(d->shownState().profileWndID, QVProfileWndID::EditProfile);
    // The file-format tab loads its pane when it first shows.
    d->tabView()->selectTabViewItemAt(2);
    QComboBox* pop = d->fileFormatPane()->popFileFormat;
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return pop->currentText() == before; }))
        << pop->currentText().toStdString();

    // Another format, then Cancel: the form keeps the one from before.
    auto pickOther = [&] {
        const int other = pop->currentIndex() == 0 ? 1 : 0;
        const QString text = pop->itemText(other);
        pop->setCurrentIndex(other);
        emit pop->activated(other);
        EXPECT_TRUE(scanwindow_test::waitFor([&] {
            settle();
            return d->shownState().displayObject && pop->currentText() == text;
        }));
        return text;
    };
    ASSERT_GE(pop->count(), 2);
    pickOther();
    QTest::mouseClick(d->window()->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return detailShown() == nullptr; }));
    settle();
    EXPECT_EQ(formFormat(), before);

    // Again, and OK: the form shows the edited format and the profile counts as changed.
    QTest::mouseClick(form->btnAdvanced, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return detailShown() != nullptr; }));
    d->tabView()->selectTabViewItemAt(2);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return pop->currentText() == before; }));
    const QString edited = pickOther();
    QTest::mouseClick(d->window()->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return detailShown() == nullptr; }));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return formFormat() == edited; }))
        << formFormat().toStdString();
    EXPECT_TRUE(e->bProfileChanged);

    // The example file name opens the file-name tab; Cancel.
    QTest::mouseClick(form->txtTitlePath, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return detailShown() != nullptr; }));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return d->selectedTab() == 0; }));
    QTest::mouseClick(d->window()->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return detailShown() == nullptr; }));

    // The feed's Option button opens the other-options window.
    QTest::mouseClick(form->btnOption, Qt::LeftButton);
    QVDetailOtherSettingsWndController* other = nullptr;
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        other = main->findChild<QVDetailOtherSettingsWndController*>();
        return other && other->window() && other->window()->isVisible();
    }));
    EXPECT_EQ(other->window()->windowModality(), Qt::ApplicationModal);
    QTest::mouseClick(other->window()->findChild<QAbstractButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !other->window()->isVisible(); }));
    settle();
    EXPECT_EQ(formFormat(), edited);
    // The second feed's button is the two-path model's only.
    EXPECT_FALSE(form->btnOptionForHawthorn->isVisible());

    // The format's Option button asks for the file-format window on the edited profile.
    const auto store = ProfileStore::shared();
    QTest::mouseClick(form->btnFormatOption, Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] {
        return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first ==
               QVProfileWndID::DetailFileFormat;
    }));
    WndActionParam close;
    close.closeID = QVProfileWndID::DetailFileFormat;
    close.activeID = QVProfileWndID::EditProfile;
    close.action = QVProfileWndAction::close;
    store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(ProfileActionType::WndAction), "ProfileCommon", QVariant::fromValue(close)));
    EXPECT_TRUE(scanwindow_test::waitFor([&] {
        return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first ==
               QVProfileWndID::EditProfile;
    }));
}

// A network-folder profile asks the daemon whether the scanner can take it before it is saved; the
// scanner of this fixture cannot be reached, so the cover shows the connect state with Retry, which
// asks again, and Cancel, which gives the form back. Nothing is written.
TEST_F(EditWindow, NetworkFolderSaveAsksTheScannerFirst) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-3");
    const QVariantList before = storedProfiles();
    e->qvDisplayObject = e->qvDisplayObject->copy();
    e->qvDisplayObject->Destination = ControlPtr::create();
    e->qvDisplayObject->Destination->value = 4;
    ASSERT_TRUE(e->btnSave()->isEnabled());
    e->saveAfterNPState(false);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->coverViewForNP()->isVisible(); },
                                         scanwindow_test::kDaemonWaitMs));
    NPCoverParts connect = npCoverParts(1);
    connect.framed = false;
    EXPECT_EQ(e->coverViewForNP()->visibleParts(), connect) << "the connect state";
    EXPECT_FALSE(e->btnSave()->isEnabled());
    EXPECT_FALSE(e->zq.coverViewForZQHidden);
    EXPECT_EQ(e->window()->focusWidget(), e->proView()) << "the key loop leaves the covered form";
    EXPECT_FALSE(e->profileContentController()->isEnabled());
    const QString connectText = e->coverViewForNP()->labelConnect->text();
    EXPECT_TRUE(connectText.contains("cannot be reached") && !connectText.contains("%1"))
        << qPrintable(connectText);
    // The cover lies between the strip and the footer.
    const QRect cover = e->coverViewForNP()->geometry();
    EXPECT_GE(cover.top(), e->profileContentView()->mapTo(e->window(), QPoint(0, 0)).y() +
                               e->profileContentView()->height() - 1);

    // Retry asks again: busy until the daemon's answer, then the same state.
    QTest::mouseClick(e->coverViewForNP()->linkClickForRetry, Qt::LeftButton);
    EXPECT_TRUE(e->coverViewForNP()->linkClickForRetry->isHidden());
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !e->coverViewForNP()->linkClickForRetry->isHidden(); },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_TRUE(e->coverViewForNP()->isVisible());
    EXPECT_TRUE(e->windowClosable());

    // The network-time state: its link opens the preferences' network-time window and keeps the
    // window covered; when that window closes the scanner is asked again.
    // The slice takes the network folder, as the form's destination pop-up gives it.
    ProfileStore::shared()->dispatch(EditProfileActionCreator().updateDisplayObject(e->qvDisplayObject));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->bProfileChanged; }));
    settle();
    ASSERT_EQ(e->qvDisplayObject->Destination->value, 4);
    e->updateProfileStateForNP(5);
    ASSERT_FALSE(e->coverViewForNP()->NTPView->isHidden());
    QTest::mouseClick(e->coverViewForNP()->linkClickForNTP, Qt::LeftButton);
    EXPECT_TRUE(e->zq.isNTPWndOpenForDeviceOn);
    EXPECT_TRUE(e->coverViewForNP()->linkClickForNTP->isHidden()) << "busy";
    EXPECT_FALSE(e->windowClosable());
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("CloseNetworkTimeSetWindow"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->coverViewForNP()->NTPView->isHidden(); },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_FALSE(e->zq.isNTPWndOpenForDeviceOn);
    EXPECT_FALSE(e->coverViewForNP()->labelConnect->isHidden()) << "the scanner still cannot be reached";
    EXPECT_TRUE(e->windowClosable());

    QTest::mouseClick(e->coverViewForNP()->linkClickCancel, Qt::LeftButton);
    EXPECT_FALSE(e->coverViewForNP()->isVisible());
    EXPECT_TRUE(e->btnSave()->isEnabled());
    EXPECT_TRUE(e->profileContentController()->isEnabled());
    EXPECT_EQ(storedProfiles(), before);
    // The window leaves without the changed destination.
    alerts->setAnswer(2);
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs))
        << qPrintable(alerts->alerts().last().key);
    alerts->setAnswer(1);
}

// The daemon refusing a network-folder save for want of credentials (4130): the alert's first
// button opens the credentials window over the edit window, through the entry controller, here
// under the Arabic interface, where the window is mirrored. OK hands the typed credentials to the
// edit window's slice and runs the save again, which asks the scanner first.
TEST_F(EditWindow, TheCredentialsWindowOpensOnTheDaemonsRefusalAndOKSavesAgain) {
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        QLocale::setDefault(QLocale::c());
        resetProfileEnvironment();
    });
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-3");
    e->qvDisplayObject = e->qvDisplayObject->copy();
    e->qvDisplayObject->Destination = ControlPtr::create();
    e->qvDisplayObject->Destination->value = 4;
    e->qvDisplayObject->SNetworkFolderInfo = e->qvDisplayObject->SNetworkFolderInfo
                                                 ? e->qvDisplayObject->SNetworkFolderInfo->copy()
                                                 : QSharedPointer<QVNetworkFolderInfoObject>::create();
    e->qvDisplayObject->SNetworkFolderInfo->ServerHost = QStringLiteral("nas.example.test");
    e->qvDisplayObject->DestinationUI =
        e->qvDisplayObject->DestinationUI ? e->qvDisplayObject->DestinationUI->copy() : ControlPtr::create();
    e->qvDisplayObject->DestinationUI->strValue = QStringLiteral("smb://nas.example.test/scans");
    ProfileStore::shared()->dispatch(EditProfileActionCreator().updateDisplayObject(e->qvDisplayObject));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->bProfileChanged; }));
    settle();
    e->profileContentController()->txtFilePathForNP->setText(QStringLiteral("smb://nas.example.test/scans"));

    alerts->setAnswer(0);
    e->saveResult(4130, 4);
    alerts->setAnswer(1);
    ASSERT_FALSE(alerts->alerts().isEmpty());
    EXPECT_EQ(alerts->alerts().last().key, "IDS_ERRMSG_AUTHERRFORZQ");
    QObject* main = scanwindow_test::scanController()->parent();
    settingform::QVServerConnectWndController* credentials = nullptr;
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            credentials = main->findChild<settingform::QVServerConnectWndController*>();
            return credentials && credentials->window()->isVisible();
        },
        scanwindow_test::kDaemonWaitMs));
    QWidget* w = credentials->window();
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(credentials->labelHost->text(), "nas.example.test");
    EXPECT_GT(credentials->labelUserName->mapTo(w, QPoint(0, 0)).x(),
              credentials->txtUserName->mapTo(w, QPoint(0, 0)).x())
        << "the labels stand at the right of their fields";
    qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "network-folder-window-arabic");

    QTest::keyClicks(credentials->txtUserName, "scanner");
    QTest::keyClicks(credentials->txtPassword, "secret");
    QTest::mouseClick(credentials->btnOK, Qt::LeftButton);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !w->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        const auto slice = editSlice();
        return slice && slice->qvDisplayObject && slice->qvDisplayObject->SNetworkFolderInfo &&
               slice->qvDisplayObject->SNetworkFolderInfo->User == "scanner";
    }));
    const auto info = editSlice()->qvDisplayObject->SNetworkFolderInfo;
    EXPECT_EQ(info->Password, "secret");
    EXPECT_EQ(info->IsRequestAuth, 2);
    EXPECT_FALSE(info->NotNeedAuthInfo);
    // The save runs again and asks the scanner, which cannot be reached here.
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->coverViewForNP()->isVisible(); },
                                         scanwindow_test::kDaemonWaitMs));
    QTest::mouseClick(e->coverViewForNP()->linkClickCancel, Qt::LeftButton);
    EXPECT_FALSE(e->coverViewForNP()->isVisible());
    EXPECT_TRUE(e->btnSave()->isEnabled());

    // Refused once more: the window shows what OK handed over; what Escape leaves is dropped, and
    // the edit window is free again.
    alerts->setAnswer(0);
    e->saveResult(4130, 4);
    alerts->setAnswer(1);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return w->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(credentials->txtUserName->text(), "scanner");
    EXPECT_FALSE(e->windowClosable()) << "the edit window is covered while the credentials are asked";
    credentials->txtUserName->setFocus();
    QTest::keyClicks(credentials->txtUserName, "-typed");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !w->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return e->windowClosable(); }));
    EXPECT_EQ(editSlice()->qvDisplayObject->SNetworkFolderInfo->User, "scanner");
    alerts->setAnswer(2);
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    alerts->setAnswer(1);
}

// A profile that hands its scans to a collaboration application saves only where that application
// can be reached: without it the first check says which application is missing, before the name.
TEST_F(EditWindow, HandOffApplicationsAreCheckedFirst) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-2");
    const QVariantList before = storedProfiles();
    e->qvDisplayObject = e->qvDisplayObject->copy();
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationCommand = 407;
    app->ApplicationName = QStringLiteral("Teams");
    e->qvDisplayObject->ApplicationID = ControlPtr::create();
    e->qvDisplayObject->ApplicationID->value = 407;
    e->qvDisplayObject->ApplicationID->content = DisplayAppList{app};
    e->profileContentController()->txtProfileName->setText(QString());
    const qsizetype shown = alerts->alerts().size();
    QTest::mouseClick(e->btnSave(), Qt::LeftButton);
    ASSERT_EQ(alerts->alerts().size(), shown + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_CLOUDAPPNOTINSTALL") << "not the empty name";
    EXPECT_TRUE(isHandOffApplication(412));
    EXPECT_FALSE(isHandOffApplication(409)) << "any application dropped on is always there";
    settle();
    EXPECT_EQ(storedProfiles(), before);
    e->profileContentController()->txtProfileName->setText(QStringLiteral("Letters"));
    alerts->setAnswer(2);
    QTest::mouseClick(e->btnCancel(), Qt::LeftButton);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs))
        << qPrintable(alerts->alerts().last().key);
    alerts->setAnswer(1);
}

// Profiles the cloud keeps change there first (a scripted cloud answers): a profile turned into a
// cloud one is written to the cloud, then saved here unsynchronised with the cloud's revision; a
// delete goes to the cloud first, where a refusal keeps the profile and a profile the cloud no
// longer has counts as deleted.
TEST_F(EditWindow, CloudProfilesChangeInTheCloudFirst) {
    using settingform::CloudReply;
    using Scripted = settingform::ScriptedCloudRequestService;
    auto owned = std::make_unique<Scripted>();
    Scripted* cloud = owned.get();
    settingform::QVCloudRequestService::setShared(std::move(owned));
    const auto answer = [&](const char* name, bool issue, bool success, QVariantMap info) {
        CloudReply r;
        r.success = success;
        r.userInfo = std::move(info);
        cloud->script(QString::fromLatin1(name), Scripted::Answer{issue, true, r});
    };
    const auto toCloud = [](QVEditProfileWindowController* e) {
        e->qvDisplayObject = e->qvDisplayObject->copy();
        e->qvDisplayObject->Destination = ControlPtr::create();
        e->qvDisplayObject->Destination->value = 2;
    };
    const auto asked = [&](const QString& name) {
        int n = 0;
        for (const auto& r : cloud->requests())
            n += r.first == name;
        return n;
    };

    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-4");
    makeSaveFolder(e);
    // The cloud refuses the profile: nothing is written here.
    const QVariantMap before = storedProfile("SW-4");
    answer("postProfiles", true, false, {{"cloud_error_code", 66048 + 500}});
    toCloud(e);
    e->saveEditProfile();
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return !e->waitingForDaemon; }, scanwindow_test::kDaemonWaitMs));
    EXPECT_EQ(alerts->alerts().last().key, localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED"));
    EXPECT_EQ(asked("updateImageProcessingSetting"), 0);
    settle();
    EXPECT_EQ(storedProfile("SW-4"), before);
    EXPECT_TRUE(e->windowClosable()) << "the controls come back";
    // The cloud refuses the settings of a cloud profile that sorts by document type: it is told that
    // the service was reset.
    answer("postProfiles", true, true, {});
    answer("updateImageProcessingSetting", true, false, {{"cloud_error_code", 66566}});
    toCloud(e);
    e->qvDisplayObject->Destination->value = 3;
    e->qvDisplayObject->DocType = ControlPtr::create();
    e->qvDisplayObject->DocType->value = 0;
    e->saveEditProfile();
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return alerts->alerts().last().key == "IDS_MSG_QCLOUDPROFILE_SERVICE_RESET"; },
        scanwindow_test::kDaemonWaitMs))
        << qPrintable(alerts->alerts().last().key);
    settle();
    EXPECT_EQ(storedProfile("SW-4"), before);
    toCloud(e);

    answer("postProfiles", true, true, {});
    answer("updateImageProcessingSetting", true, true, {{"prof_revision", 7}});
    answer("getScanSetting", true, false, {});
    e->saveEditProfile();
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] {
            const QVariantMap p = storedProfile("SW-4");
            return p.value("QCloudCommon").toMap().value("ProfileRevision").toInt() == 7;
        },
        scanwindow_test::kDaemonWaitMs))
        << "last alert: " << qPrintable(alerts->alerts().last().key);
    EXPECT_EQ(storedProfile("SW-4").value("Synchronized").toInt(), 0);
    QString posted;
    for (const auto& r : cloud->requests())
        if (r.first == "postProfiles") posted = r.second.value("prof_id").toString();
    EXPECT_EQ(posted, "SW-4");
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return !e->window()->isVisible(); }, scanwindow_test::kDaemonWaitMs));

    // Deletes of a cloud profile of the user.
    e = open();
    ASSERT_TRUE(e);
    select("SW-5");
    // A mail-service copy takes the mail settings of the cloud's copy of the selected profile (none
    // when the cloud has none) and keeps the revision of the last entry the cloud accepted.
    {
        const auto scanner = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
        ASSERT_TRUE(scanner);
        QVProfile inCloud = *findProfile(e->arrMain, "SW-5");
        inCloud.QCloudConfig.Subject = "Scans";
        inCloud.QCloudConfig.MailAddress = QStringList{"desk@example.org"};
        const auto accepted = [](const char* code, int revision) {
            return QVariant(QVariantMap{{"return_code", code}, {"prof_revision", revision}});
        };
        answer("postCloudProfiles", true, true,
               {{"total_result", true},
                {"profiles", QVariantList{accepted("200", 4), accepted("500", 9), accepted("200", 6)}}});
        for (const bool kept : {true, false}) {
            answer("getCloudProfiles", true, true,
                   {{"code", 0}, {"profiles", kept ? QVariantList{inCloud.toDict()} : QVariantList{}}});
            QVProfile copy = inCloud;
            copy.ProfileID = "COPY-1";
            copy.QCloudConfig.Subject.clear();
            copy.QCloudConfig.MailAddress.clear();
            std::optional<std::optional<QVProfile>> result;
            e->saveEmailCloudProfile(
                copy, *scanner,
                [&](QVEditProfileWindowController*, std::optional<QVProfile> p) { result = p; });
            ASSERT_TRUE(
                scanwindow_test::waitFor([&] { return result.has_value(); }, scanwindow_test::kDaemonWaitMs));
            ASSERT_TRUE(*result) << kept;
            EXPECT_EQ((*result)->QCloudConfig.Subject, kept ? "Scans" : "");
            EXPECT_EQ((*result)->QCloudConfig.MailAddress.size(), kept ? 1 : 0);
            EXPECT_EQ((*result)->QCloudCommon.ProfileRevision, 6);
            EXPECT_EQ((*result)->ProfileID, "COPY-1");
        }
    }
    // A profile leaving the cloud: its cloud copy goes first (one already gone counts as deleted)
    // and it becomes the local user's; any other refusal stops the save.
    {
        const auto scanner = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
        const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState());
        ASSERT_TRUE(scanner && common);
        QVProfile leaving = *findProfile(e->arrMain, "SW-5");
        leaving.UserID = "account-user";
        leaving.UserName = "Account user";
        for (const auto& [code, kept] : {std::pair{66564, true}, std::pair{66048 + 500, false}}) {
            answer("deleteProfiles", true, false, {{"cloud_error_code", code}});
            std::optional<std::optional<QVProfile>> result;
            e->communicateQCloudForProfileType(
                leaving, *scanner, QVUpdateProfileType::CPtoLP,
                [&](QVEditProfileWindowController*, std::optional<QVProfile> p) { result = p; });
            ASSERT_TRUE(
                scanwindow_test::waitFor([&] { return result.has_value(); }, scanwindow_test::kDaemonWaitMs));
            ASSERT_EQ(result->has_value(), kept) << code;
            if (kept) {
                EXPECT_EQ((*result)->UserID, common->UserID);
                EXPECT_EQ((*result)->UserName, common->UserName);
            }
            EXPECT_EQ(cloud->requests().last().second.value("prof_id"), "SW-5");
        }
    }
    // Selecting a cloud profile checks the account first: signed out, or without the cloud service,
    // it is told and the selection stays.
    for (const auto& [code, alert] : {std::pair{1, "IDS_MSG_NOT_ACTIVATE_PROFILEWND"},
                                      std::pair{2, "IDS_MSG_NOT_AGREE_QVCLOUD_PROFILEWND"}}) {
        answer("checkAccountInfo", true, true, {{"code", code}});
        const qsizetype shown = alerts->alerts().size();
        e->getCloudInfoForEdit(*findProfile(e->arrMain, "SW-6"), e->selectProfileID);
        ASSERT_TRUE(scanwindow_test::waitFor([&] { return alerts->alerts().size() == shown + 1; },
                                             scanwindow_test::kDaemonWaitMs));
        EXPECT_EQ(alerts->alerts().last().key, alert);
        EXPECT_EQ(e->selectProfileID, "SW-5");
        EXPECT_FALSE(e->bMerging);
    }
    struct Case {
        bool issue, success;
        QVariantMap info;
        const char* alert; // null: deleted
    };
    const Case cases[] = {
        {false, false, {}, "IDS_MSG_INNERERROR"},
        {true, false, {{"cloud_error_code", 66048 + 500}}, "IDS_MSG_CLOUD_COMMUNICATION_FAILED"},
        {true, false, {{"cloud_error_code", 66564}}, nullptr},
    };
    for (const Case& c : cases) {
        answer("deleteProfiles", c.issue, c.success, c.info);
        toCloud(e);
        const qsizetype shown = alerts->alerts().size();
        e->deleteProfileAnswer(settingform::kFirstButton);
        if (c.alert) {
            ASSERT_TRUE(scanwindow_test::waitFor([&] { return alerts->alerts().size() == shown + 1; },
                                                 scanwindow_test::kDaemonWaitMs));
            EXPECT_EQ(alerts->alerts().last().key, localizedString(c.alert));
            settle();
            EXPECT_FALSE(e->bDeleteClick);
            EXPECT_FALSE(storedProfile("SW-5").isEmpty());
        } else {
            ASSERT_TRUE(scanwindow_test::waitFor([&] { return storedProfile("SW-5").isEmpty(); },
                                                 scanwindow_test::kDaemonWaitMs));
            EXPECT_EQ(alerts->alerts().size(), shown);
        }
    }
    EXPECT_EQ(cloud->requests().last().second.value("prof_id"), "SW-5");
    settingform::QVCloudRequestService::setShared(nullptr);
}

namespace {

// The same window in Japan, where profiles scan in normal or v-ozav mode: the daemon starts with the
// Japanese locale, and the window's rules read the region from the application's locale. The front
// scanner's profiles send to the suite's own application, which takes both modes.
class EditWindowInJapan : public EditWindow {
protected:
    static void SetUpTestSuite() {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        const QByteArray locale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "ja_JP.UTF-8");
        EditWindow::SetUpTestSuite();
        qputenv("LC_ALL", locale);
    }
    static void TearDownTestSuite() {
        EditWindow::TearDownTestSuite();
        QLocale::setDefault(QLocale::system());
    }
};

// The daemon's setting file as plistutil reads it back, not through the suite's own reader.
QVariantMap profileReadBack(const QString& id) {
    const QString xml = QString::fromStdString(::testing::TempDir()) + "/edit-window-read-back.plist";
    QFile::remove(xml);
    QProcess plistutil;
    plistutil.start("plistutil", {"-i", scanwindow_test::settingFile(), "-o", xml, "-f", "xml"});
    if (!plistutil.waitForFinished(60000) || plistutil.exitCode() != 0) return {};
    for (const QVariant& p : qv::plist::readPlist(xml).toMap().value("Profiles").toList())
        if (p.toMap().value("ProfileID").toString() == id) return p.toMap();
    return {};
}

QList<qint64> scanModes(const QVariantMap& profile) {
    QList<qint64> out;
    for (const QVariant& c : profile.value("Configs").toList())
        out << c.toMap().value("EScanMode").toLongLong();
    return out;
}

} // namespace

// The scan mode picked by keyboard in the detail window's scan-mode pane and confirmed in message
// 132 reaches the daemon with the edit window's Save: its setting file then holds v-ozav.
TEST_F(EditWindowInJapan, AScanModeChangeIsSavedThroughTheDaemon) {
    auto* e = open();
    ASSERT_TRUE(e);
    select("SW-1");
    ASSERT_EQ(scanModes(profileReadBack("SW-1")), QList<qint64>{0});
    makeSaveFolder(e);
    auto* form = e->profileContentController();
    ASSERT_TRUE(form && form->btnAdvanced);
    QObject* main = scanwindow_test::scanController()->parent();
    auto detailShown = [&]() -> QVDetailSettingsWndController* {
        auto* d = main->findChild<QVDetailSettingsWndController*>();
        return d && d->window() && d->window()->isVisible() ? d : nullptr;
    };
    QTest::mouseClick(form->btnAdvanced, Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return detailShown() != nullptr; }));
    auto* d = detailShown();
    auto* pane = d->scanModePane();
    QComboBox* mode = pane->popbtnScanMode;
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return mode->isVisible() && mode->isEnabled(); }))
        << "the scan mode is not offered";
    ASSERT_EQ(mode->currentData().toLongLong(), 0);

    // The first button of message 132 goes on.
    const qsizetype shown = alerts->alerts().size();
    alerts->setAnswer(0);
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down);
    const bool changed = scanwindow_test::waitFor([&] {
        settle();
        const auto& m = pane->displayModeDetail();
        return m && m->EScanMode && m->EScanMode->value == 1;
    });
    alerts->setAnswer(1);
    ASSERT_TRUE(changed);
    EXPECT_EQ(alerts->alerts().size(), shown + 1);
    EXPECT_EQ(mode->currentData().toLongLong(), 1);

    QTest::mouseClick(d->window()->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return detailShown() == nullptr; }));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return e->bProfileChanged; }));
    QTest::mouseClick(e->btnSave(), Qt::LeftButton);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return scanModes(profileReadBack("SW-1")) == QList<qint64>{1}; },
                                 scanwindow_test::kDaemonWaitMs))
        << "stored: " << scanModes(profileReadBack("SW-1")).value(0)
        << ", alerts: " << alerts->alerts().size() - shown;
    EXPECT_EQ(alerts->alerts().size(), shown + 1);
}
