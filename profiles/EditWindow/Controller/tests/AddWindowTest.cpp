// The add-profile window as the home application shows it: the real scan daemon on a private bus with
// the catalogue it ships (the scan window's fixture: the front scanner, a Falcon, lists seven
// profiles), the real profile store and entry controller, and the window opened by the scan window's
// Add button, on a private X server. Clicks and keys go through QTest; the new profile is read back
// from the daemon's setting file. This program carries the home application's file name, so that the
// daemon answers it.
#include "qv/profiles/edit/QVAddProfileWindowController.h"

#include "../../../scanwindow/tests/ScanWindowHarness.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/QVDetailSettingsWndController.h"
#include "qv/profiles/edit/AddEditState.h"
#include "qv/profiles/edit/EditWindowInstall.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/scanwindow/QVScanViewWindowController.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/settingform/QVServerConnectWndController.h"
#include "qv/profiles/store/ProfileOperationLog.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <mutex>

using namespace qv::profiles;
using qv::testing::VirtualDisplay;

namespace {

QString failure;

std::optional<AddProfileState> addSlice() {
    const auto state = QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    const QVariant v = state->value(kAddProfileSlice);
    if (v.metaType() != QMetaType::fromType<AddProfileState>()) return std::nullopt;
    return v.value<AddProfileState>();
}

QVariantList storedProfiles() {
    return qv::plist::readPlist(scanwindow_test::settingFile()).toMap().value("Profiles").toList();
}

QVariantMap storedDevice(const QString& serial) {
    for (const QVariant& d :
         qv::plist::readPlist(scanwindow_test::settingFile()).toMap().value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo").toString() == serial) return d.toMap();
    return {};
}

class AddWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("QuvindraDazuMain");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        installDetailWindows();
        installEditWindows();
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

    static QVAddProfileWindowController* addIfOpen() {
        auto* scan = scanwindow_test::scanController();
        QObject* main = scan ? scan->parent() : nullptr;
        auto* add = main ? main->findChild<QVAddProfileWindowController*>() : nullptr;
        return add && add->window() && add->window()->isVisible() ? add : nullptr;
    }

    // The window as the scan window's Add button opens it, its outline filled.
    QVAddProfileWindowController* open() {
        if (auto* a = addIfOpen()) return a;
        auto* scan = qobject_cast<QVScanViewWindowController*>(scanwindow_test::scanController());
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
        auto* button = scan->window()->findChild<qv::dazu::QVBaseButton*>(QStringLiteral("btnAddProfile"));
        EXPECT_TRUE(button);
        if (!button) return nullptr;
        // The button takes no press in the tenth of a second after its last click, which ends
        // only once the window it opened has gone.
        EXPECT_TRUE(scanwindow_test::waitFor([&] { return !button->bActionIn(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(scanwindow_test::waitFor(
            [&] {
                auto* a = addIfOpen();
                return a && a->outlineModel()->rowCount() > 0 && a->shownGeneration == a->rebuildGeneration;
            },
            scanwindow_test::kDaemonWaitMs));
        return addIfOpen();
    }

    // The window as the user's desktop shows it once its waiting sheet has gone: active, the
    // catalogue holding the keyboard focus. The private display has no window manager, so whether
    // the window is active after the sheet closes depends on when the display's focus events arrive;
    // a picture is taken only after this.
    static void activate(QVAddProfileWindowController* a) {
        ASSERT_TRUE(scanwindow_test::waitFor(
            [] { return QVProfileIndicator::Shared(QVProfileWndID::AddProfile).IndicatorCount() == 0; }));
        a->window()->activateWindow();
        ASSERT_TRUE(scanwindow_test::waitFor([&] {
            return QApplication::activeWindow() == a->window() &&
                   QApplication::focusWidget() == a->outlineView();
        }));
    }

    static QList<qint64> shownTemplates(QVAddProfileWindowController* a) {
        QList<qint64> ids;
        for (const auto& r : a->rows)
            for (const auto& t : r.templates)
                ids << t.TemplateID;
        return ids;
    }
};

} // namespace

TEST_F(AddWindow, OpensWithTheShippedCatalogueCoveredAndAddDisabled) {
    auto* a = open();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->window()->windowTitle(), "Add a profile for Front desk");
    const QList<qint64> ids = shownTemplates(a);
    EXPECT_TRUE(ids.contains(1)) << "the Falcon is no AE scanner";
    EXPECT_FALSE(ids.contains(43));
    EXPECT_FALSE(ids.contains(20)) << "no cloud service here";
    EXPECT_FALSE(ids.contains(42)) << "network folders are not the Falcon's";
    // Groups first, at 35 points; templates at 25.
    const QModelIndex group = a->outlineModel()->index(0, 0);
    EXPECT_EQ(a->outlineView()->visualRect(group).height(), QVTemplateOutlineView::kGroupRowHeight);
    EXPECT_EQ(a->outlineView()->visualRect(a->outlineModel()->index(0, 0, group)).height(),
              QVTemplateOutlineView::kTemplateRowHeight);
    EXPECT_FALSE(a->outlineView()->selectionModel()->hasSelection());
    EXPECT_TRUE(a->coverView()->isVisible());
    EXPECT_FALSE(a->btnAdd()->isEnabled());
    EXPECT_FALSE(a->validateCommand("addProfileAction:"));
    // A click on a group row selects nothing.
    QTest::mouseClick(a->outlineView()->viewport(), Qt::LeftButton, {},
                      a->outlineView()->visualRect(group).center());
    EXPECT_FALSE(a->outlineView()->selectionModel()->hasSelection());
    // Up with nothing selected takes the first template; Up there stays.
    a->outlineView()->setFocus();
    QTest::keyClick(a->outlineView(), Qt::Key_Down);
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addSlice() && addSlice()->selectTemplate.TemplateID != 0; }));
    const qint64 first = a->rows.first().templates.first().TemplateID;
    EXPECT_EQ(addSlice()->selectTemplate.TemplateID, first);
    QTest::keyClick(a->outlineView(), Qt::Key_Up);
    EXPECT_EQ(a->templateAt(a->outlineView()->currentIndex())->TemplateID, first);
    EXPECT_FALSE(a->coverView()->isVisible());
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return a->btnAdd()->isEnabled(); }));
    EXPECT_TRUE(a->validateCommand("addProfileAction:"));
    // Cancel without changes goes back to the scan window.
    QTest::mouseClick(a->btnCancel(), Qt::LeftButton);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

TEST_F(AddWindow, ThreeQuickPicksApplyOnlyTheLast) {
    auto* a = open();
    ASSERT_TRUE(a);
    const QList<qint64> ids = shownTemplates(a);
    ASSERT_GE(ids.size(), 3);
    // The templates the slice takes, heard on the store's thread.
    std::mutex lock;
    QList<qint64> taken;
    const auto subscription =
        ProfileStore::shared()->subscribe(qv::redux::makeListener([&](const QVariant&, const QVariant& n) {
            const QVariant v = n.toMap().value(kAddProfileSlice);
            if (v.metaType() != QMetaType::fromType<AddProfileState>()) return;
            const qint64 id = v.value<AddProfileState>().selectTemplate.TemplateID;
            std::lock_guard guard(lock);
            if (taken.isEmpty() || taken.last() != id) taken << id;
        }));
    for (int i = 0; i < 3; ++i)
        a->requestRow(a->rowOfTemplate(ids.at(i)));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(2); }));
    EXPECT_EQ(a->templateAt(a->outlineView()->currentIndex())->TemplateID, ids.at(2));
    subscription->unsubscribe();
    {
        std::lock_guard guard(lock);
        EXPECT_FALSE(taken.contains(ids.at(0))) << "only the last pick is applied";
        EXPECT_FALSE(taken.contains(ids.at(1)));
    }
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// The form's icon button opens the icon window on the template's profile; Return hands the chosen
// icon to the add-profile slice.
TEST_F(AddWindow, TheIconButtonOpensTheIconWindowAndHandsTheIconToTheSlice) {
    auto* a = open();
    ASSERT_TRUE(a);
    a->requestRow(a->rowOfTemplate(2));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addSlice() && addSlice()->selectTemplate.TemplateID == 2; }));
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        const auto shown = a->profileContentController()->qvDisplayObject;
        return shown && shown->ProfileIcon->strValue &&
               a->profileContentController()->btnProfileIcon->isEnabled();
    }));
    const QString before = addSlice()->qvDisplayObject->ProfileIcon->strValue.value_or("");
    QString chosen;
    QTimer::singleShot(0, [&] {
        auto* icons = a->iconSelectController();
        ASSERT_TRUE(icons && icons->window());
        // Whatever fails below, the window closes and the modal run ends.
        const std::shared_ptr<void> closing(nullptr, [icons](void*) {
            if (icons->window()->isVisible()) icons->cancelAction();
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(icons->window()));
        ASSERT_FALSE(icons->arrData.isEmpty());
        icons->iconListView()->setFocus();
        QTest::keyClick(icons->iconListView(), Qt::Key_Right);
        const auto at = icons->selectIndexPath.value_or(QVIndexPath{0, 0});
        chosen = icons->arrData[at.section].icons[at.item];
        QTest::keyClick(icons->iconListView(), Qt::Key_Return);
    });
    QTest::mouseClick(a->profileContentController()->btnProfileIcon, Qt::LeftButton);
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_NE(chosen, before);
    EXPECT_TRUE(scanwindow_test::waitFor(
        [&] { return addSlice()->qvDisplayObject->ProfileIcon->strValue.value_or("") == chosen; }));
}

TEST_F(AddWindow, EmptyAndTakenNamesAreAskedAbout) {
    auto* a = open();
    ASSERT_TRUE(a);
    const QModelIndex row = a->rowOfTemplate(2);
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(a->outlineView()->viewport(), Qt::LeftButton, {},
                      a->outlineView()->visualRect(row).center());
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addSlice() && addSlice()->selectTemplate.TemplateID == 2; }));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->btnAdd()->isEnabled(); }));
    // The form shows the template's profile, which files into the Documents folder.
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        const auto shown = a->profileContentController()->qvDisplayObject;
        return shown && shown->Destination->strValue.value_or("").endsWith("/Documents");
    }));
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Documents"));
    QLineEdit* name = a->profileContentController()->txtProfileName;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Save to the Documents folder"); // the template's name, in English
    const qsizetype before = storedProfiles().size();

    name->setText("   ");
    const qsizetype shownBefore = alerts->alerts().size();
    QTest::mouseClick(a->btnAdd(), Qt::LeftButton);
    ASSERT_EQ(alerts->alerts().size(), shownBefore + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_NAME_EMPTY");
    EXPECT_EQ(storedProfiles().size(), before);

    // A name the user's profiles already have: the question proposes a free one; Cancel keeps the
    // form, the first button saves under the proposal.
    name->setText(" Invoices ");
    QTest::mouseClick(a->btnAdd(), Qt::LeftButton);
    ASSERT_EQ(alerts->alerts().size(), shownBefore + 2);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_SAMENAMEMSG");
    EXPECT_TRUE(alerts->alerts().last().message.contains("Invoices_(1)"))
        << qPrintable(alerts->alerts().last().message);
    EXPECT_EQ(storedProfiles().size(), before);
    alerts->setAnswer(0);
    QTest::mouseClick(a->btnAdd(), Qt::LeftButton);
    alerts->setAnswer(1);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return storedProfiles().size() == before + 1; },
                                         scanwindow_test::kDaemonWaitMs));
    bool proposed = false;
    for (const QVariant& p : storedProfiles())
        proposed = proposed || p.toMap().value("Setting Name").toString() == "Invoices_(1)";
    EXPECT_TRUE(proposed);
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// Add checks the applications the profile hands its scans to before anything else, each refusal one
// message; nothing is stored.
TEST_F(AddWindow, AddChecksTheApplicationsFirst) {
    auto* a = open();
    ASSERT_TRUE(a);
    a->requestRow(a->rowOfTemplate(2));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addSlice() && addSlice()->selectTemplate.TemplateID == 2; }));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->btnAdd()->isEnabled(); }));
    QLineEdit* name = a->profileContentController()->txtProfileName;
    ASSERT_TRUE(name);
    const QSharedPointer<QVDisplayObject> shown = a->qvDisplayObject;
    const qsizetype stored = storedProfiles().size();
    const auto withApp = [&](qint64 command) {
        a->qvDisplayObject = shown->copy();
        auto app = QSharedPointer<QVDisplayAppObject>::create();
        app->ApplicationCommand = command;
        app->ApplicationName = QStringLiteral("Helper");
        app->ApplicationLocation = QStringLiteral("/nowhere/helper");
        a->qvDisplayObject->ApplicationID = ControlPtr::create();
        a->qvDisplayObject->ApplicationID->value = command;
        a->qvDisplayObject->ApplicationID->content = DisplayAppList{app};
    };
    const QString notInstalled = localizedString(QStringLiteral("IDS_MSG_CLOUDAPPNOTINSTALL"));
    // An empty name shows its own message once the applications pass.
    name->setText(QString());
    const struct {
        qint64 application;
        QStringList keys; // the message shown, one of these
    } cases[] = {
        {407, {"IDS_MSG_CLOUDAPPNOTINSTALL"}}, // a hand-off target
        {301, {"IDS_MSG_CLOUDAPPNOTINSTALL"}}, // a cloud-storage client, not installed here
        {52, {notInstalled + "\n" + localizedString(QStringLiteral("IDS_MSG_PREDEFINEAPPNOTINSTALL"))}},
        {53, {notInstalled + "\n" + localizedString(QStringLiteral("IDS_MSG_ACROBATREADERAPPNOTINSTALL"))}},
        {409, {"IDS_MSG_NAME_EMPTY"}}, // any application dropped on is always there
        {0, {"IDS_MSG_NAME_EMPTY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        withApp(c.application);
        const qsizetype before = alerts->alerts().size();
        QTest::mouseClick(a->btnAdd(), Qt::LeftButton);
        ASSERT_EQ(alerts->alerts().size(), before + 1);
        EXPECT_TRUE(c.keys.contains(alerts->alerts().last().key)) << qPrintable(alerts->alerts().last().key);
        // A cloud-storage client that is missing: the message carries the help link.
        if (c.application == 301 && alerts->alerts().last().key == "IDS_MSG_CLOUDAPPNOTINSTALL") {
            QWidget* view = alerts->alerts().last().accessory;
            ASSERT_TRUE(view);
            EXPECT_EQ(view->objectName(), "cloudAppHelpLink");
            auto* link = view->findChild<qv::dazu::QVLinkedTextField*>();
            ASSERT_TRUE(link && link->action);
            EXPECT_EQ(link->pos(), QPoint(3, 5));
            EXPECT_EQ(view->size(), link->size() + QSize(10, 10));
            QStringList topics;
            a->openHelp = [&](const QString& topic) { topics << topic; };
            link->action(link);
            a->openHelp = {};
            EXPECT_EQ(topics, QStringList{"ope_scan_cloud_appli"});
        }
    }
    ProfileStore::registry().queue()->sync([] {});
    EXPECT_EQ(storedProfiles().size(), stored);
    a->qvDisplayObject = shown;
    alerts->setAnswer(2);
    a->cancelAction();
    alerts->setAnswer(1);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// A scanner that goes while the window is up is told once per showing of the window.
TEST_F(AddWindow, TheScannersDisconnectionIsToldOncePerShowing) {
    auto* a = open();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->deviceType, 17);
    auto& center = qv::NotificationCenter::defaultCenter();
    const QVariantMap gone{{"SelectDevice", QVariantMap{{"DeviceSerialNo", "SCANWIN0001"}, {"State", 4}}}};
    const qsizetype shown = alerts->alerts().size();
    center.post(QStringLiteral("QVDeviceStateChange"), nullptr, gone);
    center.post(QStringLiteral("QVDeviceStateChange"), nullptr, gone);
    center.post(QStringLiteral("QVDeviceStateChange"), nullptr,
                {{"SelectDevice", QVariantMap{{"DeviceSerialNo", "SCANWIN0001"}, {"State", 6}}}});
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->deviceDisconnectMsgShow; }));
    ProfileStore::registry().queue()->sync([] {});
    QApplication::processEvents();
    ASSERT_EQ(alerts->alerts().size(), shown + 1);
    EXPECT_EQ(alerts->alerts().last().message, localizedString(QStringLiteral("IDS_MSG_DEVICEDISCONNECT")));
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
    // The next showing tells it again.
    a = open();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->deviceDisconnectMsgShow);
    center.post(QStringLiteral("QVDeviceStateChange"), nullptr, gone);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->deviceDisconnectMsgShow; }));
    EXPECT_EQ(alerts->alerts().size(), shown + 2);
    // The store reads the daemon once at a time: the reading after the first Cancel has ended.
    ASSERT_TRUE(scanwindow_test::waitFor([] { return !ProfileStoreFlags::bScanFromDazu; }));
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

TEST_F(AddWindow, ANewProfileIsSavedThroughTheDaemon) {
    auto* a = open();
    ASSERT_TRUE(a);
    struct Kept : ProfileLogSink {
        QList<QVariantMap> records;
        void writeGatherInfo(const QVariantMap& record) override { records << record; }
        void sendProfileDatalog(const QString&, const QVariantMap&) override {}
    } kept;
    a->usageLog = &kept;
    const QModelIndex row = a->rowOfTemplate(2);
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(a->outlineView()->viewport(), Qt::LeftButton, {},
                      a->outlineView()->visualRect(row).center());
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addSlice() && addSlice()->selectTemplate.TemplateID == 2; }));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->btnAdd()->isEnabled(); }));
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        const auto shown = a->profileContentController()->qvDisplayObject;
        return shown && shown->Destination->strValue.value_or("").endsWith("/Documents");
    }));
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Documents"));
    QLineEdit* name = a->profileContentController()->txtProfileName;
    ASSERT_TRUE(name);
    const qsizetype before = storedProfiles().size();
    name->setText("Scans for the tax office");
    QTest::mouseClick(a->btnAdd(), Qt::LeftButton);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return storedProfiles().size() == before + 1; },
                                         scanwindow_test::kDaemonWaitMs))
        << "last alert: " << qPrintable(alerts->alerts().last().key);
    QVariantMap added;
    for (const QVariant& p : storedProfiles())
        if (p.toMap().value("Setting Name").toString() == "Scans for the tax office") added = p.toMap();
    ASSERT_FALSE(added.isEmpty());
    const QString id = added.value("ProfileID").toString();
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(added.value("TemplateID").toLongLong(), 2);
    EXPECT_EQ(added.value("Destination").toLongLong(), 0);
    EXPECT_EQ(added.value("AppSettingsFolder").toString().size(), 5);
    // The operation log's two lines: the template's profile under the new id among the user's six
    // profiles, then the new one as the seventh.
    ASSERT_EQ(kept.records.size(), 2);
    for (qsizetype k = 0; k < 2; ++k) {
        EXPECT_EQ(kept.records[k].value("OperateType").toLongLong(), 0);
        EXPECT_EQ(kept.records[k].value("ProfileType").toLongLong(), k);
        EXPECT_EQ(kept.records[k].value("ProfileID").toString(), id);
        EXPECT_EQ(kept.records[k].value("ProfileCount").toLongLong(), 6 + k);
        EXPECT_EQ(kept.records[k].value("TemplateID").toLongLong(), 2);
        EXPECT_TRUE(kept.records[k].contains("ProfileSetting_Doctype"));
    }
    // The front scanner lists it last and makes it current.
    ASSERT_TRUE(scanwindow_test::waitFor(
        [&] { return storedDevice("SCANWIN0001").value("Current Profile ID").toString() == id; },
        scanwindow_test::kDaemonWaitMs))
        << qPrintable(storedDevice("SCANWIN0001").value("Current Profile ID").toString());
    const QVariantList listed = storedDevice("SCANWIN0001").value("Profiles").toList();
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.last().toMap().value("ID").toString(), id);
    // The window goes and the scan window comes back.
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

TEST_F(AddWindow, UnsavedChangesAskBeforeAnotherTemplateAndBeforeCancel) {
    auto* a = open();
    ASSERT_TRUE(a);
    const QList<qint64> ids = shownTemplates(a);
    ASSERT_GE(ids.size(), 2);
    a->requestRow(a->rowOfTemplate(ids.at(0)));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(0); }));
    ProfileStore::shared()->dispatch(AddProfileActionCreator().updateIconName("007"));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->bProfileChanged; }));

    // The recording presenter answers with the second button: Cancel.
    const qsizetype asked = alerts->alerts().size();
    QTest::mouseClick(a->outlineView()->viewport(), Qt::LeftButton, {},
                      a->outlineView()->visualRect(a->rowOfTemplate(ids.at(1))).center());
    ASSERT_EQ(alerts->alerts().size(), asked + 1);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_PROFILE_CHANGED");
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !a->isShowingDestroyMessage; }));
    EXPECT_EQ(a->templateAt(a->outlineView()->currentIndex())->TemplateID, ids.at(0));
    EXPECT_FALSE(a->selectItem.isValid());

    a->cancelAction();
    ASSERT_EQ(alerts->alerts().size(), asked + 2);
    EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_PROFILE_CHANGED");
    EXPECT_TRUE(a->window()->isVisible());

    // Don't save (the third button) on the template question takes the picked template.
    alerts->setAnswer(2);
    a->requestRow(a->rowOfTemplate(ids.at(1)));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(1); }));
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return !a->bProfileChanged; }));
    alerts->setAnswer(1);
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// With the cloud reachable and the scanner's SP on it, the SP template is listed greyed out and the
// arrow keys step over it; the picture of the catalogue under the plain cover.
TEST_F(AddWindow, TheScannersSPIsGreyedOutAndSkipped) {
    auto* a = open();
    ASSERT_TRUE(a);
    a->cloud.regionInArea = [] { return true; };
    // "UseQcloud" and "QuvindraMailAvailable" both true: the mail template shows for the Falcon too.
    a->cloud.cloudInfo = [](const QString&) { return QVariant(true); };
    a->cloud.cloudSPExists = [] { return std::optional<bool>(true); };
    a->reloadOutlineView();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->shownGeneration == a->rebuildGeneration; }));
    EXPECT_TRUE(a->isAvailableQCloud);
    EXPECT_TRUE(a->isExistedSP);
    const QModelIndex sp = a->rowOfTemplate(kSPTemplateID);
    ASSERT_TRUE(sp.isValid());
    EXPECT_FALSE(sp.flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(sp.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::lightGray));
    a->requestRow(sp);
    EXPECT_FALSE(a->outlineView()->selectionModel()->hasSelection());

    // The form under the cover has taken the window's slice: the store's notices are on the GUI
    // thread's queue once the store's queue is through, and the form has run them.
    ProfileStore::registry().queue()->sync([] {});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The form fills the width of its area, so none of its rows is cut off at the right.
    EXPECT_EQ(a->profileContentController()->width(), a->detailScrollView()->viewport()->width());
    ASSERT_NO_FATAL_FAILURE(activate(a));
    qv::testing::compareWithGoldenOnceSettled([&] { return a->window()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "add-window-catalogue");

    // Down from the template before the SP (the last of the group before) lands on the one after it.
    EXPECT_TRUE(a->isAvailableEmail);
    ASSERT_EQ(sp.row(), 0);
    const QModelIndex before = a->outlineModel()->index(sp.parent().row() - 1, 0);
    a->requestRow(a->outlineModel()->index(a->outlineModel()->rowCount(before) - 1, 0, before));
    a->outlineView()->setFocus();
    QTest::keyClick(a->outlineView(), Qt::Key_Down);
    const auto now = a->templateAt(a->outlineView()->currentIndex());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->TemplateID, TemplateID_QVMail);

    // The next opening asks again: without an SP the template is free.
    a->cloud.cloudSPExists = [] { return std::optional<bool>(false); };
    a->reloadOutlineView();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->shownGeneration == a->rebuildGeneration; }));
    EXPECT_FALSE(a->isExistedSP);
    EXPECT_TRUE(a->rowOfTemplate(kSPTemplateID).flags() & Qt::ItemIsSelectable);
    a->cloud = {};
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// A template whose AI step cannot be used: with an earlier pick that one comes back, with none the
// selection goes and the form is covered again.
TEST_F(AddWindow, CannotUseAIGoesBackToThePreviousTemplateOrCovers) {
    auto* a = open();
    ASSERT_TRUE(a);
    const QList<qint64> ids = shownTemplates(a);
    ASSERT_GE(ids.size(), 2);
    a->requestRow(a->rowOfTemplate(ids.at(0)));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(0); }));
    a->requestRow(a->rowOfTemplate(ids.at(1)));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(1); }));
    ASSERT_EQ(a->selectItemArr.size(), 2);

    a->cannotUseAIAction();
    EXPECT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(0); }));
    EXPECT_EQ(a->templateAt(a->outlineView()->currentIndex())->TemplateID, ids.at(0));

    a->selectItemArr = {a->selectItemArr.last()};
    a->cannotUseAIAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return !a->outlineView()->selectionModel()->hasSelection(); }));
    EXPECT_TRUE(a->selectItemArr.isEmpty());
    EXPECT_TRUE(a->coverView()->isVisible());
    EXPECT_FALSE(a->btnAdd()->isEnabled());
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// A network-folder profile asks the scanner before it is added. The scanner of this fixture cannot
// be reached, so the cover shows the connect state over the form column, with Retry and, as the Add
// asked, Cancel; the entry controller's refresh drives the same cover (no Cancel for a scanner held
// by another user) and the window cover; the credentials window's OK runs the Add again. Nothing is
// stored.
TEST_F(AddWindow, ANetworkFolderAddAsksTheScannerFirst) {
    auto* a = open();
    ASSERT_TRUE(a);
    const QModelIndex row = a->rowOfTemplate(2);
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(a->outlineView()->viewport(), Qt::LeftButton, {},
                      a->outlineView()->visualRect(row).center());
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->btnAdd()->isEnabled(); }));
    ProfileStore::registry().queue()->sync([] {});
    QApplication::processEvents();
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        const auto shown = a->profileContentController()->qvDisplayObject;
        return shown && shown->Destination->strValue.value_or("").endsWith("/Documents");
    }));
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Documents"));
    a->profileContentController()->txtProfileName->setText("Scans for the shared drive");
    a->qvDisplayObject = a->qvDisplayObject->copy();
    a->qvDisplayObject->Destination = ControlPtr::create();
    a->qvDisplayObject->Destination->value = 4;
    const QVariantList before = storedProfiles();

    const qsizetype asked = alerts->alerts().size();
    QTest::mouseClick(a->btnAdd(), Qt::LeftButton);
    DisableCoverViewForNP* cover = a->coverViewForNP();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return cover->isVisible(); }, scanwindow_test::kDaemonWaitMs))
        << (alerts->alerts().size() > asked ? qPrintable(alerts->alerts().last().key) : "no alert");
    NPCoverParts connect = npCoverParts(1, true);
    connect.framed = false;
    EXPECT_EQ(cover->visibleParts(), connect) << "the connect state, with Cancel";
    EXPECT_FALSE(a->btnAdd()->isEnabled());
    EXPECT_FALSE(a->zq.coverViewForZQHidden);
    EXPECT_FALSE(a->profileContentController()->isEnabled());
    EXPECT_EQ(a->window()->focusWidget(), a->outlineView()) << "the key loop leaves the covered form";
    const QRect form(a->detailScrollView()->mapTo(a->window(), QPoint(0, 0)), a->detailScrollView()->size());
    EXPECT_EQ(cover->geometry().left(), form.left());
    EXPECT_EQ(cover->geometry().width(), form.width());
    EXPECT_LE(cover->geometry().bottom(), a->footerView()->mapTo(a->window(), QPoint(0, 0)).y());
    EXPECT_TRUE(cover->labelConnect->text().contains("cannot be reached"))
        << qPrintable(cover->labelConnect->text());

    // Retry asks again: busy, the window covered, then the same state and the window free.
    QTest::mouseClick(cover->linkClickForRetry, Qt::LeftButton);
    EXPECT_TRUE(cover->linkClickForRetry->isHidden());
    EXPECT_TRUE(a->coverViewForWnd() && a->coverViewForWnd()->isVisible());
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !cover->linkClickForRetry->isHidden(); },
                                         scanwindow_test::kDaemonWaitMs));
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(a->coverViewForWnd()->isVisible());

    // The entry controller's refresh: the window cover refuses closing; a scanner held by another
    // user offers no Cancel, whatever the caller asks.
    QVAddProfileWndController* base = a;
    base->setEnableForZQ(false);
    EXPECT_TRUE(a->coverViewForWnd()->isVisible());
    EXPECT_FALSE(a->window()->close());
    EXPECT_TRUE(a->window()->isVisible());
    base->setEnableForZQ(true);
    base->updateTemplateStateForZQ(true, 7);
    EXPECT_FALSE(cover->labelConnectUser->isHidden());
    EXPECT_TRUE(cover->linkClickCancel->isHidden());
    base->updateTemplateStateForZQ(true, 1);

    // Cancel gives the form and Add back.
    QTest::mouseClick(cover->linkClickCancel, Qt::LeftButton);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(a->btnAdd()->isEnabled());
    EXPECT_TRUE(a->profileContentController()->isEnabled());

    // The credentials window's OK runs the Add again, which asks again.
    settingform::QVServerConnectWndController::hostSaveResumer()(QVProfileWndID::AddProfile);
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return cover->isVisible(); }, scanwindow_test::kDaemonWaitMs));
    QTest::mouseClick(cover->linkClickCancel, Qt::LeftButton);
    EXPECT_EQ(storedProfiles(), before);

    alerts->setAnswer(2);
    a->cancelAction();
    alerts->setAnswer(1);
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// The mail-settings button of a Falcon whose firmware cannot send mail tells so; declining the update
// with one template picked resets the window (no row, the plain cover, an empty history), with two the
// template picked before comes back.
TEST_F(AddWindow, DecliningTheMailFirmwareUpdateGoesBackOrResets) {
    auto* a = open();
    ASSERT_TRUE(a);
    const auto device = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
    ASSERT_TRUE(device);
    ASSERT_EQ(device->DeviceType, 17);
    ASSERT_LT(QString::compare(device->FirmwareVersion.trimmed().toUpper(), QLatin1String("0Z00")), 0)
        << "the fixture's Falcon has mail-capable firmware " << qPrintable(device->FirmwareVersion);
    const QList<qint64> ids = shownTemplates(a);
    ASSERT_GE(ids.size(), 2);
    auto* pane = a->profileContentController()->internetPane;
    ASSERT_TRUE(pane);
    const auto pick = [&](qint64 id) {
        a->requestRow(a->rowOfTemplate(id));
        ASSERT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == id; }));
    };
    // The recording presenter answers with the second button: not now.
    const auto decline = [&] {
        const qsizetype asked = alerts->alerts().size();
        pane->btnMailSetting->click();
        ASSERT_EQ(alerts->alerts().size(), asked + 1);
        EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_FIRMWAREVERSION_MAILCHECK");
    };

    pick(ids.at(0));
    pick(ids.at(1));
    ASSERT_EQ(a->selectItemArr.size(), 2);
    decline();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return addSlice()->selectTemplate.TemplateID == ids.at(0); }));
    EXPECT_EQ(a->templateAt(a->outlineView()->currentIndex())->TemplateID, ids.at(0));

    a->selectItemArr = {a->selectItemArr.last()};
    decline();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return !a->hasSelectedTemplateRow(); }));
    EXPECT_TRUE(a->selectItemArr.isEmpty());
    EXPECT_TRUE(a->coverView()->isVisible());
    EXPECT_FALSE(a->btnAdd()->isEnabled());

    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// A window made under the Arabic interface: the catalogue at the right with the SP greyed out under
// the plain cover, then a template of the automatic document type, whose four document tabs show
// and whose feed pop-up ends its lines in an ellipsis rather than cutting them.
TEST_F(AddWindow, TheArabicWindowShowsItsCatalogueTabsAndFeedLines) {
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        QLocale::setDefault(QLocale::c());
        resetProfileEnvironment();
    });
    auto* a = open();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->window()->layoutDirection(), Qt::RightToLeft);
    a->cloud.regionInArea = [] { return true; };
    a->cloud.cloudInfo = [](const QString&) { return QVariant(true); };
    a->cloud.cloudSPExists = [] { return std::optional<bool>(true); };
    a->reloadOutlineView();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->shownGeneration == a->rebuildGeneration; }));
    ASSERT_TRUE(a->rowOfTemplate(kSPTemplateID).isValid());
    EXPECT_FALSE(a->rowOfTemplate(kSPTemplateID).flags() & Qt::ItemIsSelectable);
    ProfileStore::registry().queue()->sync([] {});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->btnAdd()->isEnabled());
    EXPECT_GT(a->outlineView()->mapTo(a->window(), QPoint(0, 0)).x(), a->window()->width() / 2);
    ASSERT_NO_FATAL_FAILURE(activate(a));
    qv::testing::compareWithGoldenOnceSettled([&] { return a->window()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "add-window-catalogue-arabic");

    // Scanning into the home application sorts by document type: all four tabs show.
    a->cloud = {};
    a->reloadOutlineView();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->shownGeneration == a->rebuildGeneration; }));
    a->requestRow(a->rowOfTemplate(1));
    ASSERT_TRUE(
        scanwindow_test::waitFor([&] { return addSlice() && addSlice()->selectTemplate.TemplateID == 1; }));
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return a->btnAdd()->isEnabled(); }));
    ProfileStore::registry().queue()->sync([] {});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    auto* form = a->profileContentController();
    ASSERT_TRUE(scanwindow_test::waitFor([&] { return form->tabView->segmentedControl()->width() > 0; }));
    const auto* header = form->tabView->segmentedControl();
    ASSERT_EQ(header->segBtns.size(), 4u);
    for (const auto* segment : header->segBtns) {
        EXPECT_TRUE(segment->isVisible());
        EXPECT_TRUE(header->rect().contains(segment->geometry())) << segment->geometry().x();
    }
    // Right to left: the document tab is the rightmost.
    EXPECT_GT(header->segBtns.front()->x(), header->segBtns.back()->x());
    // The scan settings with their tabs and the feed row (the destination below names the test's
    // own home folder).
    qv::testing::compareWithGoldenOnceSettled([&] { return form->scanSettingTabView->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "add-window-form-arabic");
    alerts->setAnswer(1);
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}

// While the window is covered for a scanner tool, activating it brings the running tool forward
// again; an uncovered window brings nothing forward.
TEST_F(AddWindow, ActivatingTheCoveredWindowBringsARunningToolForward) {
    auto* a = open();
    ASSERT_TRUE(a);
    const QString dir = QDir::homePath() + "/tools";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString tool = dir + "/wifi-tool";
    ASSERT_TRUE(QFile::exists(tool) || QFile::copy("/bin/sleep", tool));
    const QString bundle = QVProfileCommon::helperBundleIdForNP(1);
    qv::launch::Registry::shared().setProgram({bundle, tool, {}, {}});
    QProcess running;
    running.start(tool, {"600"});
    ASSERT_TRUE(running.waitForStarted());
    std::vector<qint64> activated;
    auto& activator = qv::dazu::QVProgressWndCtl::applicationActivator();
    const auto kept = activator;
    activator = [&](qint64 pid) { activated.push_back(pid); };
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        activator = kept;
        running.kill();
        running.waitForFinished();
    });
    ASSERT_TRUE(scanwindow_test::waitFor([&] {
        const auto program = qv::launch::Registry::shared().program(bundle);
        return program && qv::launch::runningPid(*program) == running.processId();
    }));

    a->windowDidBecomeKey();
    EXPECT_TRUE(activated.empty());
    a->setEnableForZQ(false);
    a->windowDidBecomeKey();
    EXPECT_EQ(activated, std::vector<qint64>{running.processId()});
    EXPECT_TRUE(a->coverViewForWnd()->isVisible());
    a->setEnableForZQ(true);
    alerts->setAnswer(1);
    a->cancelAction();
    EXPECT_TRUE(
        scanwindow_test::waitFor([&] { return addIfOpen() == nullptr; }, scanwindow_test::kDaemonWaitMs));
}
