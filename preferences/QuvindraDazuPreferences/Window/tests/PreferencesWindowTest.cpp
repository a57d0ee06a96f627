// The preferences window on a private X server over the real profile store: the state controller
// opening and closing it from the slice's window requests, the toolbar lists and page heights, the
// page numbers, the close path, the Basic page's settings and the menu-bar choice, and screenshots.
#include "dazu/common/QVWaitingController.h"
#include "qv/preferences/controller/QVPIconSelectWndController.h"
#include "qv/preferences/controller/QVScannerSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/window/LoadingWindowController.h"
#include "qv/preferences/window/PreferencesAppState.h"
#include "qv/preferences/window/PreferencesRequests.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVBasicSettingViewController.h"
#include "qv/preferences/window/QVDelRawDataWindowController.h"
#include "qv/preferences/window/QVFolderChangingWindowController.h"
#include "qv/preferences/window/QVPUserSettingViewController.h"
#include "qv/preferences/window/QVPreferencesMainController.h"
#include "qv/preferences/window/QVUserSupportSettingViewController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVPIconListItemBackView.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::testing::VirtualDisplay;
namespace ID = PreferencesToolbarID;

namespace {

// Exercises the preferences window and its sheets with the real profile store, most tests going
// through the whole loop: a click or a dispatched action, a save request, the answer, the reduced
// state and the page that follows it. The store, the reducer and the bus connection are shared by
// the process, so a test sets the state it depends on before it looks at a page. Reduction and
// page updates happen after the dispatch returns, which is why the tests call settle() or poll
// instead of checking at once. Alerts go to a recording presenter that answers them by button
// number, and scripted bus peers play the daemon and the registration engine.
QApplication* app() {
    static QApplication* a = [] {
        static int argc = 1;
        static char name[] = "qvpreferences_window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv); // lives to the end of the program
    }();
    return a;
}

// The empty synchronous block comes back once the work queued before it is done; the event pass
// then delivers what that work posted to the GUI. The order matters, as events handled first would
// miss those posts. One call covers one round: if a GUI event queues new store work, another call
// is needed, so the polls below call it repeatedly.
void settle() {
    qv::profiles::ProfileStore::registry().queue()->sync([] {});
    QApplication::processEvents();
}

// Reads the common settings from the store's state, not from a page, so a test can tell what was
// stored from what is merely shown. Without a state the result is nullopt; tests that dereference
// it directly rely on settings having been dispatched before.
std::optional<QVComSetting> storedCommon() {
    const auto state = qv::profiles::QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    return qv::profiles::comSettingFrom(
        state->value(kPreferenceCommonKey).toMap().value(PREFERENCESINFO_KEY_COMMON));
}

// The settings request's answer as the promise of the open command reports it.
void dispatchInit(const QVariant& reply) {
    // The promise body fulfils at once with the given reply, so an opening can be played without a
    // daemon. The reply is captured by value because the body may run after this function has
    // returned.
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(qv::profiles::ProfileActionType::PreferencesInit),
        QString::fromLatin1(kPreferenceCommonKey), QVariantMap{}, QVariant(), false,
        [reply](const auto&, const auto& fulfilled, const auto&) { fulfilled(reply); }));
}

// The reducer's notifications reach the notification centre, as in the application.
class PostingEnvironment : public PreferencesReducerEnvironment {
public:
    void postNotification(const QString& name, const QVariantMap& info) override {
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
};

class PreferencesWindow : public ::testing::Test {
protected:
    // Without a display the test is skipped here and its body does not run. Style and font are
    // fixed before any widget is built, because both change sizes and the pictures compared later.
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        ASSERT_TRUE(qv::profiles::ProfileStore::shared());
        registerPreferencesReducer(std::make_shared<PostingEnvironment>());
        settle();
        // The presenter answers with button 0 until a test says otherwise. Ownership goes to
        // AlertPresenter, so the plain pointer is good only until TearDown() replaces the
        // presenter.
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
};

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

} // namespace

TEST_F(PreferencesWindow, ToolbarListsAndPageHeights) {
    struct Case {
        const char* name;
        PreferencesWindowEnvironment env;
        QStringList items;
        const char* first;
    };
    const Case cases[] = {
        {"manager installed",
         {true, true, true, false, "JP"},
         names({ID::Basic, ID::OCR, ID::Application, ID::UserSupport}),
         ID::Basic},
        {"custom-install option",
         {false, true, false, false, ""},
         names({ID::Account, ID::Basic, ID::Scanner, ID::OCR, ID::Application, ID::UserSupport}),
         ID::Basic},
        {"cloud offered",
         {false, false, true, true, ""},
         names({ID::Account, ID::Basic, ID::Scanner, ID::OCR, ID::Application, ID::UserSupport}),
         ID::Account},
        {"plain",
         {false, false, false, false, "US"},
         names({ID::Basic, ID::Scanner, ID::OCR, ID::Application, ID::UserSupport}),
         ID::Basic},
    };
    // An installed manager takes away the Account and Scanner pages even with the cloud flag set.
    // The custom-install option brings Account into the list but the window still starts on Basic;
    // in the third case, with the cloud offered, it starts on Account itself.
    for (const Case& c : cases) {
        QVPreferencesMainWindowController w(c.env);
        EXPECT_EQ(w.allowedItemIdentifiers(), c.items) << c.name;
        EXPECT_EQ(w.toolbar()->objectName(), "_toolbarView");
        EXPECT_EQ(w.selectedItemIdentifier(), c.first) << c.name;
    }

    // Basic: 182/197 with the manager; else 406 or 435 in "JP", less 17 for a narrow start-up text,
    // plus the user section: 256 with the cloud or 180, or its own height and 10 where the style
    // needs more.
    auto height = [](PreferencesWindowEnvironment e) {
        QVPreferencesMainWindowController w(e);
        const int section = w.basicController->userVC->height() + 10;
        // Takes the user section out of the page height, so that the rest can be compared between
        // environments. The section counts as the larger of its fixed height and the view's own
        // height plus 10: with the cloud and a view of 260 it would be 270, not 256. With the
        // manager nothing is taken off, as its height has no such section.
        return w.basicHeight() - (e.managerInstalled ? 0 : std::max(e.cloudAvailable ? 256 : 180, section));
    };
    const int manager = height({true, false, false, false, ""});
    EXPECT_TRUE(manager == 182 || manager == 197) << manager;
    const int plain = height({false, false, false, false, ""});
    // Which of the two holds depends on the width of the start-up text in the language and font in
    // use: 406, or 406 - 17 = 389 when it is narrow.
    EXPECT_TRUE(plain == 406 || plain == 389) << plain;
    // The difference is 435 - 406 = 29 whichever width the start-up text has, since the 17 comes
    // off both heights or neither.
    EXPECT_EQ(height({false, false, false, false, "JP"}) - plain, 29);
    // The cloud enlarges the user section alone. That part was subtracted, so what is left equals
    // the plain height.
    EXPECT_EQ(height({false, false, true, false, ""}), plain);
    QVPreferencesMainWindowController cloud({false, false, true, false, ""});
    EXPECT_GE(cloud.basicController->userVC->height(), QVPUserSettingViewController::kHeightWithAccount);
    EXPECT_FALSE(cloud.basicController->userVC->txtAccountName->isHidden());
    EXPECT_EQ(QVPreferencesMainWindowController({false, false, true, true, ""}).accountHeight(), 685);
    EXPECT_EQ(QVPreferencesMainWindowController({false, false, true, false, ""}).accountHeight(), 429);
}

TEST_F(PreferencesWindow, PageNumbers) {
    QVPreferencesMainWindowController w({});
    w.showPrefrencesWindow(1);
    ASSERT_EQ(w.selectedItemIdentifier(), ID::Scanner);
    // A made-up title serves as a marker: it survives only if asking for the page already shown
    // returns before the title is set again.
    w.window()->setWindowTitle("unchanged");
    w.showPrefrencesWindow(1);
    EXPECT_EQ(w.window()->windowTitle(), "unchanged") << "Scanner again changes nothing";
    struct Case {
        int id;
        const char* item;
    };
    for (const Case c : {Case{4, ID::Basic}, Case{6, ID::Basic}, Case{9, ID::Basic}, Case{2, ID::OCR},
                         Case{5, ID::UserSupport}, Case{-1, ID::Basic}}) {
        // Each case starts from Scanner, so arriving at Basic is a real change of page. Numbers
        // without a page of their own, here 4, 6, 9 and -1, end on Basic, while 2 is OCR and 5 is
        // UserSupport.
        w.showPrefrencesWindow(1);
        w.showPrefrencesWindow(c.id);
        EXPECT_EQ(w.selectedItemIdentifier(), c.item) << c.id;
    }
    // A page change keeps the window's top edge and takes the page's height.
    w.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window()));
    // The top is read while Scanner or the last page is shown; the two pages differ in height, so
    // a resize that grew the window upwards would move this value.
    const int top = w.window()->geometry().top();
    w.showPrefrencesWindow(0);
    QApplication::processEvents();
    EXPECT_EQ(w.window()->centralWidget()->height(), w.basicHeight());
    EXPECT_EQ(w.window()->geometry().top(), top);
}

TEST_F(PreferencesWindow, OpenedAndClosedThroughTheStore) {
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    int closed = 0, loads = 0;
    controller.onWindowClosed = [&] { ++closed; };
    // The window asks the daemon itself only when the opening did not bring its settings.
    QVComSetting daemon;
    daemon.ShowEscanMsg = 0;
    // The counter tells whether the controller had to ask for settings itself. The stub answers
    // nullopt, so such a request brings nothing that could change the page.
    controller.loadSettings = [&](QVPreferencesMainController::SettingsDone done) {
        ++loads;
        done(std::nullopt);
    };
    QVComSetting common;
    common.NoticeResult = 0;
    common.AutoStart = 1;
    // The reply carries the settings under "Common", so the controller has no reason to load them,
    // and loads stays 0 below.
    dispatchInit(QVariantMap{{"Common", QVariant::fromValue(common)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    auto* w = controller.preferencesController();
    EXPECT_EQ(w->selectedItemIdentifier(), ID::Basic);
    EXPECT_TRUE(qv::profiles::ProfileStoreFlags::bPreOpen);
    // The window can be open before its page has taken over the slice, so the first box is
    // awaited. The other boxes are read after it because one update sets them together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->basicController->btnNoticeResult->isChecked(); }, 10000));
    EXPECT_TRUE(w->basicController->btnAutoStart->isChecked());
    EXPECT_EQ(loads, 0);
    // ShowEscanMsg was left at its default, which shows as ticked. The second opening sends 0 for
    // it, so the box can change only through that reply.
    EXPECT_TRUE(w->basicController->btnShowMsgAfterEscan->isChecked());

    // Opened again on a page while open; the daemon's settings replace the shown ones.
    dispatchInit(QVariantList{QVariantMap{{"Common", QVariant::fromValue(daemon)}}, QVariantList{2, false}});
    // This opening's answer is a list: the settings first, then the opening's own parameters,
    // whose first number is the page. Page 2 is OCR, and the window already open switches to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->selectedItemIdentifier() == ID::OCR; }, 10000));
    EXPECT_EQ(loads, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !w->basicController->btnShowMsgAfterEscan->isChecked(); }, 10000));

    // A request equal but for the window it returns to is the one already handled: two such
    // requests in a row open the window once.
    PreWndActionParam again;
    again.windowID = PreferenceState::preferenceWindow;
    again.action = PreWndAction::open;
    again.modal = true;
    again.param = 5;
    const int loadsBefore = loads;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(again));
    // Only the window to return to differs now, and that field does not count when requests are
    // compared. If it did, the window would be opened twice and loads would rise by 2.
    again.beforeWindowID = PreferenceState::scannerDetailWindow;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(again));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->selectedItemIdentifier() == ID::UserSupport; }, 10000));
    // Gives a second opening time to show itself before the count is read; without this the check
    // could pass simply by being early.
    settle();
    QApplication::processEvents();
    // These requests carry no settings, so the one that is handled makes the controller load them:
    // one opening, one load.
    EXPECT_EQ(loads, loadsBefore + 1);

    // The close button asks the store; the window never closes by itself.
    w->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() == nullptr; }, 10000));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(qv::profiles::ProfileStoreFlags::bPreOpen);
    // The same request can be made again.
    dispatchInit(QVariant());
    // After a close the same opening must work again, so the closed request may not be taken for
    // one already handled. The controller keeps its window object between openings, and w is
    // therefore used again for the second close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    w->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() == nullptr; }, 10000));
}

TEST_F(PreferencesWindow, ClosePathPortAndResults) {
    QVPreferencesMainWindowController w({});
    w.scannerController->scanSettingViewDevicesArr = {qv::profiles::QVDevice{}};
    w.scannerController->receptionPort = 60000;
    struct Case {
        const char* typed;
        bool changed;
        const char* shown;
    };
    for (const Case c :
         {Case{"53219", false, "60000"}, Case{"65536", false, "60000"}, Case{"53220", true, "53220"},
          Case{"65535", true, "65535"}, Case{"60000", false, "60000"}, Case{"port", false, "60000"}}) {
        // The accepted range is 53220 to 65535, and its edges are tried from both sides. A number
        // out of range or a text puts 60000 back in the field. 60000 itself is valid but counts as
        // unchanged. An accepted port does not replace receptionPort during the check, so every
        // case is compared with 60000, even after 53220 was accepted.
        w.scannerController->txtPort->setText(c.typed);
        EXPECT_EQ(w.checkReceptionPortIsChange(), c.changed) << c.typed;
        EXPECT_EQ(w.scannerController->txtPort->text(), c.shown) << c.typed;
    }

    // Every close sends one save, with the port only when it changed.
    QList<std::optional<qint64>> saves;
    // The optional keeps two kinds of close save apart: no port when it is unchanged, and the new
    // number otherwise.
    w.sendCloseSave = [&](std::optional<qint64> port) { saves << port; };
    w.scannerController->txtPort->setText("60000");
    w.closePreWindow();
    w.scannerController->txtPort->setText("53220");
    w.closePreWindow();
    ASSERT_EQ(saves.size(), 2);
    EXPECT_FALSE(saves[0].has_value());
    EXPECT_EQ(saves[1], 53220);

    // 25 keeps the window after its alert; 16 closes after its alert is answered.
    QStringList alerts;
    std::function<void()> answer;
    // The stub keeps the continuation instead of calling it, so the test can look at the state
    // while the alert is still unanswered.
    w.showAlert = [&](QWidget*, const QString& key, std::function<void()> done) {
        alerts << key;
        answer = std::move(done);
    };
    PreWndActionParam none;
    // Puts an empty request in the slice first. A close request seen later must then come from the
    // calls below and not from an earlier test.
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(none));
    settle();
    auto request = [] {
        const auto state = qv::profiles::QVProfileCommon::currentState();
        return state->value(kPreferenceCommonKey)
            .toMap()
            .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
            .value<PreWndActionParam>();
    };
    // Result 25 shows its alert but sends no close request, so the user stays in the window.
    w.preferenceMainClose(25);
    settle();
    EXPECT_EQ(request().action, PreWndAction::none);
    w.preferenceMainClose(16);
    // Time for a close request that came too early to reach the slice; the check after it would
    // otherwise prove little.
    settle();
    EXPECT_EQ(request().action, PreWndAction::none) << "closes only once the alert is answered";
    ASSERT_TRUE(answer);
    // Answering the alert is what sends the close request for 16. The request names the
    // preferences window, which the store then has closed.
    answer();
    settle();
    EXPECT_EQ(request().action, PreWndAction::close);
    EXPECT_EQ(request().windowID, PreferenceState::preferenceWindow);
    EXPECT_EQ(alerts, QStringList({"IDS_MSG_VERSIONERR", "IDS_MSG_DEVICEINUSESYNCERRFOREDIT"}));
}

TEST_F(PreferencesWindow, BasicPageSettingsAndMenuBar) {
    QVBasicSettingViewController page;
    // The daemon saves what it is sent.
    QList<QVComSetting> sent;
    // The save stub reads this variable at each call, so changing it changes the daemon's answer:
    // 0 accepts, 3 refuses, and an empty value is a request that failed.
    std::optional<qint64> answer = 0;
    page.saveCommon = [&](const QVComSetting& c, QVBasicSettingViewController::SaveDone done) {
        sent << c;
        done(answer);
    };
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Each check box takes its setting into the slice.
    const std::pair<QCheckBox*, std::function<qint64(const QVComSetting&)>> boxes[] = {
        {page.btnAutoStart, [](const QVComSetting& c) { return c.AutoStart; }},
        {page.btnShowDazuAfterScan, [](const QVComSetting& c) { return c.ShowDazuAfterScan; }},
        {page.btnShowScanWindow, [](const QVComSetting& c) { return c.ShowProgressWindow; }},
        {page.btnNoticeResult, [](const QVComSetting& c) { return c.NoticeResult; }},
        {page.btnShowMsgAfterEscan, [](const QVComSetting& c) { return c.ShowEscanMsg; }},
        {page.btnRAWDataSave, [](const QVComSetting& c) { return c.RAWDataSave; }},
        {page.btnAutoStartup, [](const QVComSetting& c) { return c.AutoStartUp; }},
    };
    for (const auto& [box, value] : boxes) {
        const bool was = box->isChecked();
        // The click goes 8 pixels in from the left, onto the tick mark or its label. A check box
        // can be wider than its text, and a click on the empty part does nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // A setting turned off after its question is saved once the answer has come back.
        std::optional<QVComSetting> stored;
        (void)QTest::qWaitFor(
            [&] {
                settle();
                stored = storedCommon();
                // The stored value has to be the opposite of what the box showed. Turning off a
                // setting that asks first works here too, as the presenter confirms with button 0.
                return stored && value(*stored) == (was ? 0 : 1);
            },
            10000);
        ASSERT_TRUE(stored) << box->text().toStdString();
        EXPECT_EQ(value(*stored), was ? 0 : 1) << box->text().toStdString();
    }

    // Raw-data keeping and start at login are turned off only once confirmed: No keeps them on
    // and sends nothing.
    for (QCheckBox* box : {page.btnRAWDataSave, page.btnAutoStartup}) {
        // Answer 1 is No and 0 confirms, in that order: No leaves the setting on, and the
        // confirmed pass then starts again from the same state.
        for (const int answer : {1, 0}) {
            QVComSetting on = *storedCommon();
            // Both settings are switched on before each click, because only turning off asks. A
            // box that was off would be turned on without any question.
            on.RAWDataSave = on.AutoStartUp = 1;
            qv::profiles::ProfileStore::shared()->dispatch(
                PreferencesMainActionCreator::updateCommonSetting(on));
            settle();
            // The page is set directly to the same values, so the click does not depend on the
            // page having followed the store in time.
            page.showCommon(on);
            alerts_->setAnswer(answer);
            const auto before = storedCommon();
            const qsizetype shown = alerts_->alerts().size();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            settle();
            ASSERT_EQ(alerts_->alerts().size(), shown + 1);
            EXPECT_EQ(box->isChecked(), answer == 1) << box->text().toStdString() << answer;
            // A confirmed turn-off reaches the slice once the store has reduced the saved setting.
            const auto storedValue = [&] {
                const auto c = storedCommon();
                return box == page.btnRAWDataSave ? c->RAWDataSave : c->AutoStartUp;
            };
            (void)QTest::qWaitFor(
                [&] {
                    settle();
                    // With No the value is already 1 and the wait ends at once. With the
                    // confirmation it becomes 0 only after the save was answered and the store
                    // reduced it.
                    return storedValue() == (answer == 1 ? 1 : 0);
                },
                10000);
            const auto after = storedCommon();
            const qint64 stored = storedValue();
            EXPECT_EQ(stored, answer == 1 ? 1 : 0) << box->text().toStdString() << answer;
            // The whole record is compared, not just the one setting: after No nothing else in the
            // common settings may have moved either.
            if (answer == 1) EXPECT_TRUE(*before == *after) << "No sends nothing";
        }
    }
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_SETTING_RAWDATASAVE_OFF");

    // A refused save, and a failed request, keep the stored value, put the box back and say so.
    for (const std::optional<qint64> refused : {std::optional<qint64>(3), std::optional<qint64>()}) {
        answer = refused;
        const auto before = storedCommon();
        const bool was = page.btnNoticeResult->isChecked();
        const qsizetype shown = alerts_->alerts().size();
        QTest::mouseClick(page.btnNoticeResult, Qt::LeftButton, {},
                          QPoint(8, page.btnNoticeResult->height() / 2));
        // One alert must be added to those shown so far. It also marks the moment when the refused
        // save has been dealt with, so the checks after it need no further wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() == shown + 1; }, 10000));
        // The request did carry the new value; the box and the store keep the old one because the
        // change is stored only after an accepting answer.
        EXPECT_EQ(sent.last().NoticeResult, was ? 0 : 1);
        EXPECT_EQ(page.btnNoticeResult->isChecked(), was);
        EXPECT_EQ(storedCommon()->NoticeResult, before->NoticeResult);
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_CONFIGSAVEERR")
            << alerts_->alerts().last().key.toStdString();
    }
    answer = 0;

    // The menu-bar choice is in the menu-bar suite; a damaged value reads as shown.
    qv::Defaults suite(QVBasicSettingViewController::menuBarSuiteName());
    suite.setValue("ShowMenuBar", "garbage");
    EXPECT_TRUE(QVBasicSettingViewController::menuBarShown());
    // The box is ticked by hand because the page was shown before the damaged value was written.
    // The click then unticks it and stores false.
    page.btnShowMenuBar->setChecked(true);
    QTest::mouseClick(page.btnShowMenuBar, Qt::LeftButton, {}, QPoint(8, page.btnShowMenuBar->height() / 2));
    EXPECT_FALSE(page.btnShowMenuBar->isChecked());
    // A new Defaults object reads the suite, so the check sees what was really stored and not a
    // value held by the object used above.
    EXPECT_EQ(qv::Defaults(QVBasicSettingViewController::menuBarSuiteName()).value("ShowMenuBar"),
              QVariant(false));
    EXPECT_FALSE(QVBasicSettingViewController::menuBarShown());
}

TEST_F(PreferencesWindow, MenuBarChoiceStartsTheMenuBarProgram) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    // The entry names the process under which the program appears on the bus, and that is also the
    // name the peer is told to take. runningPid() can then find the started peer.
    const qv::launch::Program menuBar{"jp.co.quelt.QVMenuBar",
                                      qv::testing::busPeerAs("QVMenuBar"),
                                      {"--name", "QVXPC_PROCESS_MENUBAR"},
                                      "QVXPC_PROCESS_MENUBAR"};
    qv::launch::Registry::shared().setProgram(menuBar);
    // None may run beforehand, or the pid found after the click would not show that the click
    // started it.
    ASSERT_EQ(qv::launch::runningPid(menuBar), 0);
    QVBasicSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.btnShowMenuBar, Qt::LeftButton, {}, QPoint(8, page.btnShowMenuBar->height() / 2));
    pid_t pid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pid = qv::launch::runningPid(menuBar)) > 0; }, 20000));
    // Running already: a second choice starts no second one.
    QTest::mouseClick(page.btnShowMenuBar, Qt::LeftButton, {}, QPoint(8, page.btnShowMenuBar->height() / 2));
    EXPECT_EQ(qv::launch::runningPid(menuBar), pid);
    ::kill(pid, SIGTERM);
}

TEST_F(PreferencesWindow, Goldens) {
    struct Case {
        const char* name;
        PreferencesWindowEnvironment env;
        Qt::LayoutDirection direction;
    };
    for (const Case& c : {Case{"preferences-basic", {}, Qt::LeftToRight},
                          Case{"preferences-basic-jp", {false, false, false, false, "JP"}, Qt::LeftToRight},
                          Case{"preferences-basic-rtl", {}, Qt::RightToLeft}}) {
        // The stored settings a new user has, in a fixed folder; the menu-bar item shown.
        QVComSetting common;
        common.Folder.RootFolder = "/srv/scans/Quvindra Zove folder";
        qv::profiles::ProfileStore::shared()->dispatch(
            PreferencesMainActionCreator::updateCommonSetting(common));
        // The choice outlives a test: an earlier one stores false here. With the key removed the
        // item counts as shown, which the pictures expect.
        qv::Defaults(QVBasicSettingViewController::menuBarSuiteName()).remove("ShowMenuBar");
        settle();
        // The direction is set before the window is built, so that every widget takes it from the
        // start. It holds for the whole application and is put back after the loop.
        QApplication::setLayoutDirection(c.direction);
        QVPreferencesMainWindowController w(c.env);
        w.basicController->loadViewIfNeeded();
        // The folder arrives from the store after the view is loaded; a picture taken earlier
        // would show an empty or old path.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.basicController->txtFolder->text() == common.Folder.RootFolder; }, 10000));
        w.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window()));
        QApplication::processEvents();
        qv::testing::compareWithGolden(w.window()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), c.name);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(PreferencesWindow, ViewUtilities) {
    // A tool tip only while the text is cut off: set, then emptied once it fits again.
    QPushButton button("OK");
    button.resize(200, 30);
    setBtnsToolTip({&button});
    // Null and empty are told apart on purpose. A button whose text fits and that never had a tip
    // is left untouched, so its tip stays null; one whose text fits again gets an empty tip, which
    // is not null.
    EXPECT_TRUE(button.toolTip().isNull());
    button.setText("A title far too long for the narrow button it is shown on");
    setBtnsToolTip({&button});
    EXPECT_EQ(button.toolTip(), button.text());
    button.setText("OK");
    setBtnsToolTip({&button});
    EXPECT_TRUE(button.toolTip().isEmpty());
    EXPECT_FALSE(button.toolTip().isNull());

    // Equal widths at the old places.
    QWidget box;
    box.resize(400, 100);
    QLabel a("ab", &box), b("a much longer label", &box), c("mid label", &box);
    a.move(5, 0);
    b.move(5, 30);
    c.move(5, 60);
    setTxtWidth({&a, &b, &c});
    // The longest label sets the width for the group, here b with its own size hint. The positions
    // are kept, so a grows to the right.
    EXPECT_EQ(a.width(), b.sizeHint().width());
    EXPECT_EQ(c.width(), b.width());
    EXPECT_EQ(a.pos(), QPoint(5, 0));

    // Mirroring twice puts each child back; a marked child never moves.
    qv::dazu::setIsMirrored(&c, true);
    mirrorForView(&box);
    // A mirrored child sits as far from the right edge as it was from the left: in a box 400 wide,
    // a label 100 wide at x 5 would go to 400 - 5 - 100 = 295. The same sum applied again gives 5.
    EXPECT_EQ(a.x(), 400 - 5 - a.width());
    // The marked child stays at 5 in a pass that moves its neighbours.
    EXPECT_EQ(c.x(), 5);
    mirrorForView(&box);
    EXPECT_EQ(a.x(), 5);
    // A null view is accepted and does nothing.
    mirrorForView(nullptr);

    EXPECT_EQ(colorImage(Qt::red).size(), QSize(42, 13));
    // The image is 42 by 13, so (41, 12) is its last pixel; a fill that stopped short of the edge
    // would show there.
    EXPECT_EQ(colorImage(Qt::red).pixelColor(41, 12), QColor(Qt::red));
}

TEST_F(PreferencesWindow, ScannerTableArrowPaging) {
    QStandardItemModel model(3, 12);
    QVScannerTableView table;
    bool helper = false;
    // The table asks this at each key press, so switching the variable below takes effect without
    // telling the table.
    table.helperRunning = [&] { return helper; };
    table.setModel(&model);
    for (int i = 0; i < 12; ++i)
        table.setColumnWidth(i, 100);
    table.resize(330, 150);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.setCurrentIndex(model.index(0, 0));
    QScrollBar* bar = table.horizontalScrollBar();
    // One press of an arrow scrolls by the visible width. Twelve columns of 100 make 1200 in a
    // table 330 wide, so several pages are needed to reach the end.
    const int page = table.viewport()->width();
    QTest::keyClick(&table, Qt::Key_Left);
    EXPECT_EQ(bar->value(), 0) << "left at the far left stays";
    QTest::keyClick(&table, Qt::Key_Right);
    EXPECT_EQ(bar->value(), page);
    // More presses than there are pages: the surplus ones must stop at the maximum and not wrap
    // round to the first column.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&table, Qt::Key_Right);
    EXPECT_EQ(bar->value(), bar->maximum()) << "right at the far right stays on the last page";
    // While the Wi-Fi tool runs no key is taken, arrows and selection keys alike.
    helper = true;
    // Left would scroll back from the maximum and Down would move to row 1. Neither happens, so
    // the keys are dropped before the table's own handling.
    QTest::keyClick(&table, Qt::Key_Left);
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(table.currentIndex().row(), 0);
    helper = false;
    // The same key works as soon as the helper is gone, which shows that the refusal was not
    // lasting.
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentIndex().row(), 1);
}

namespace {

// The test program on its private bus, connected once, before anything else uses the bus.
bool busConnected() {
    // The static runs the connection once and keeps its result, so later callers get the first
    // answer, good or bad, without a second attempt.
    static const bool connected = [] {
        std::string error;
        if (!qv::testing::ensureSessionBus(&error)) return false;
        int code = -1;
        // The code is read directly after the call, so the connection has to report before
        // connectXPC() returns; otherwise the -1 stands and counts as not connected.
        qv::dazu::qvCommunicateClient().connectXPC([&](const auto& e) { code = e.code; });
        return code == 0;
    }();
    return connected;
}

// The registration engine and the scan daemon as scripted peers on the test's private bus.
std::unique_ptr<qv::testing::BusPeer> peerAs(const QString& process, const char* name,
                                             const QStringList& rules) {
    // EXPECT is used because the function returns a value, and the fatal ASSERT forms work only in
    // functions returning void. The caller owns the peer, which stays on the bus for as long as
    // the pointer is kept.
    EXPECT_TRUE(busConnected());
    QStringList args{"--name", QString::fromLatin1(name)};
    for (const QString& r : rules)
        args << "--on" << r;
    auto p = std::make_unique<qv::testing::BusPeer>(process, args);
    EXPECT_TRUE(p->ready());
    return p;
}

// Returns the records of one action in the order they were made, so an index such as [0] or last()
// means the first or the latest request of that kind.
QList<QVariantMap> recordsOf(qv::testing::BusPeer& peer, const QString& action) {
    QList<QVariantMap> out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION") == action) out << r.toMap();
    return out;
}

} // namespace

TEST_F(PreferencesWindow, DataFolderMovedThroughTheEngine) {
    const QString root = QString::fromStdString(qv::testing::testRoot());
    const QString oldFolder = root + "/old data", newFolder = root + "/new data";
    ASSERT_TRUE(QDir().mkpath(oldFolder) && QDir().mkpath(newFolder));
    // The rules play a complete move: the check is answered with 0, then the change reports three
    // steps of progress and ends its session.
    auto engine = peerAs("QvhRegister", "QVXPC_PROCESS_DBREGISTE",
                         {"ACTION_ROOT_CHANGE_CHECK set ERROR_CODE 0", "ACTION_ROOT_CHANGE_CHECK reply",
                          "ACTION_ROOT_CHANGE processprogress 3", "ACTION_ROOT_CHANGE sessionreply"});
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});

    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    // The opening below brings its settings, so this stub is not meant to supply any; it keeps the
    // controller from asking the scripted daemon.
    controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    QVComSetting common;
    common.Folder.RootFolder = oldFolder;
    dispatchInit(QVariantMap{{"Common", QVariant::fromValue(common)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    auto* basic = controller.preferencesController()->basicController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return basic->txtFolder->text() == oldFolder; }, 10000));
    // The scripted daemon takes the resident program's place on the bus, so the page is simply
    // told that it is running.
    basic->residentRunning = [] { return true; };
    ASSERT_TRUE(basic->btnChange->isEnabled());

    // The folder is picked in the panel by keys; the move question is answered "Move".
    alerts_->setAnswer(0);
    QTest::mouseClick(basic->btnChange, Qt::LeftButton);
    QFileDialog* panel = nullptr;
    // The panel is looked up by object name below the page's window, since the page does not hand
    // it out. The test can go on while it is open, as the panel does not block the click that
    // opened it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (panel = basic->window()->findChild<QFileDialog*>("QVPBasicFolderPanel")) != nullptr; },
        10000));
    // This is the name Qt's own file dialog gives its text field, so the lookup depends on the
    // panel not being the platform's native one.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    // The path is put in at once: the panel's completer jumps to the root folder on a typed "/".
    name->setText(newFolder);
    QTest::keyClick(name, Qt::Key_Return);
    // Return on a folder's path opens it; Return again takes the folder now shown.
    QPointer<QFileDialog> open(panel);
    // The panel may already have closed after the first Return or may have moved into the folder,
    // and the keys below are needed only in the second case. The QPointer turns null if the dialog
    // is deleted, so the test does not touch a dead object.
    if (QTest::qWaitFor(
            [&] { return !open || !open->isVisible() || open->directory().absolutePath() == newFolder; },
            10000) &&
        open && open->isVisible()) {
        // The field is emptied first, so that Return applies to the folder on show and not to the
        // text left in the field.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClick(name, Qt::Key_Return);
    }

    // The engine checks the path, the data move with progress, the daemon saves the new folder.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").isEmpty(); }, 20000));
    const auto checks = recordsOf(*engine, "ACTION_ROOT_CHANGE_CHECK");
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].value("PATH").toString(), newFolder);
    const auto changes = recordsOf(*engine, "ACTION_ROOT_CHANGE");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].value("PATH").toString(), newFolder);
    // 1 stands for moving the data, from the "Move" answer. The next value tells the engine that
    // the old folder could be reached; it exists, having been made above.
    EXPECT_EQ(changes[0].value("MOVEDATA").toLongLong(), 1);
    EXPECT_EQ(changes[0].value("OLDHOME_ACCESS"), true);
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_MOVEDATAINFO");
    ASSERT_TRUE(controller.folderChangingWindowController());
    // The third and last of the engine's progress steps is what the move window still shows, and
    // the window is already hidden.
    EXPECT_EQ(controller.folderChangingWindowController()->txtTransPage->text(), "(3/3)");
    EXPECT_FALSE(controller.folderChangingWindowController()->window()->isVisible());
    EXPECT_TRUE(controller.isRootChange);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return storedCommon() && storedCommon()->Folder.RootFolder == newFolder; }, 10000));
    // The page follows the slice on its next GUI step.
    EXPECT_TRUE(QTest::qWaitFor([&] { return basic->txtFolder->text() == newFolder; }, 10000));
    const auto saves = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE");
    // A single save is expected although the change passed through a check, a move and an answer;
    // the folder is stored once, at the end.
    EXPECT_EQ(saves.size(), 1);

    // Closing after the change has the main window reload its folders, once; a window opened again and
    // closed without a change does not.
    int reloads = 0;
    controller.reloadMainWindowFolders = [&] { ++reloads; };
    controller.preferencesController()->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() == nullptr; }, 10000));
    // The main window reloads at the close, not when the folder changes, and isRootChange carries
    // that from one moment to the other.
    EXPECT_EQ(reloads, 1);
    dispatchInit(QVariant());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    // Opening clears the mark. Without that, every later close would reload the folders again.
    EXPECT_FALSE(controller.isRootChange);
    controller.preferencesController()->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() == nullptr; }, 10000));
    EXPECT_EQ(reloads, 1);
}

TEST_F(PreferencesWindow, MoveWindowProgressAndCancel) {
    auto engine = peerAs("QvhRegister", "QVXPC_PROCESS_DBREGISTE",
                         {"ACTION_CONFIRM_CANCEL reply ACTION_CONFIRM_CANCEL_FINISH"});
    QVFolderChangingWindowController w;
    // With 0 the window is prepared for a change that moves no data, and its description says so.
    w.prepareShowWindow(qint64(0));
    w.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.txtChangingDes->text() ==
                   qv::strings::localizedString("IDS_SETTING_CHANGING_NOMOVE_DES");
        },
        10000));
    // The engine's progress as the slice receives it.
    qv::redux::PromiseAction::Callback report;
    // The promise body neither fulfils nor fails; it only hands out the pending callback. The test
    // then calls that callback whenever the engine would report progress, and so steps through the
    // counts at its own pace.
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::PromiseAction>(
        qv::profiles::rawString(PreferencesMainActionTypes::rootChange),
        QString::fromLatin1(kPreferenceCommonKey), qint64(0), QVariant(), false,
        [&](const auto& pending, const auto&, const auto&) { report = pending; }));
    settle();
    ASSERT_TRUE(report);
    struct Case {
        qint64 done, total;
        const char* percent;
        const char* counts;
        bool cancel;
    };
    // Percentages are cut, not rounded: 1 of 200 is 0.5 and shows as 0, 199 of 200 is 99.5 and
    // shows as 99. A count above the total is held at the total, so 250 of 200 reads (200/200),
    // and a total of 0 counts as finished instead of dividing by it. Cancel goes off as soon as
    // the total is reached.
    for (const Case c : {Case{1, 200, " 0%", "(1/200)", true}, Case{199, 200, "99%", "(199/200)", true},
                         Case{250, 200, "100%", "(200/200)", false},
                         Case{200, 200, "100%", "(200/200)", false}, Case{0, 0, "100%", "(0/0)", false}}) {
        report(QVariantMap{{"COMPLETE_COUNT", c.done}, {"TOTAL_COUNT", c.total}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.txtTransPage->text() == c.counts; }, 10000)) << c.counts;
        EXPECT_EQ(w.txtChanginProgress->text(), c.percent);
        EXPECT_EQ(w.btnCancel->isEnabled(), c.cancel);
        // The picture is taken in the first case, where the bar has hardly begun and Cancel is
        // still on.
        if (c.done == 1) {
            QApplication::processEvents();
            qv::testing::compareWithGolden(w.window()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                           "preferences-folder-move");
        }
        EXPECT_LE(w.progressIndicator->value(), w.progressIndicator->maximum());
    }
    // A new change clears the counts: the texts go and Cancel is on again.
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::PromiseAction>(
        qv::profiles::rawString(PreferencesMainActionTypes::rootChange),
        QString::fromLatin1(kPreferenceCommonKey), qint64(1), QVariant(), false,
        [&](const auto& pending, const auto&, const auto&) { report = pending; }));
    // Cancel was off after the last case, so its coming back marks the point at which the cleared
    // counts have reached the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.btnCancel->isEnabled(); }, 10000));
    EXPECT_EQ(w.txtTransPage->text(), "");
    // The callback now belongs to the second promise, as the dispatch above replaced it; progress
    // for the new change counts from there.
    report(QVariantMap{{"COMPLETE_COUNT", 5}, {"TOTAL_COUNT", 10}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.txtTransPage->text() == "(5/10)"; }, 10000));

    // Cancel twice sends one cancel; the engine's cancel-finished message asks the core to close.
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    // The direct call gets round the disabled button, so what stops a second request must be in
    // cancel() itself and not just in the button's state.
    w.cancel();
    EXPECT_FALSE(w.btnCancel->isEnabled());
    auto request = [] {
        return qv::profiles::QVProfileCommon::currentState()
            ->value(kPreferenceCommonKey)
            .toMap()
            .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
            .value<PreWndActionParam>();
    };
    // The engine's cancel-finished message arrives over the bus and turns into a close request in
    // the store. The poll therefore needs both the event pass and the store's queue, which
    // settle() covers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return request().windowID == PreferenceState::folderChangingWindow &&
                   request().action == PreWndAction::close;
        },
        20000));
    EXPECT_EQ(recordsOf(*engine, "ACTION_CONFIRM_CANCEL").size(), 1);
}

TEST_F(PreferencesWindow, RawDataDeletedThroughTheEngine) {
    ASSERT_TRUE(busConnected());
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    dispatchInit(QVariantMap{{"Common", QVariant::fromValue(QVComSetting{})}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    auto* basic = controller.preferencesController()->basicController;
    ASSERT_TRUE(basic->btnDelRAWData->isEnabled());
    // Counts the deletion requests the engine received, which shows whether a click went beyond
    // the question.
    auto deleted = [](qv::testing::BusPeer& engine) {
        return recordsOf(engine, "ACTION_RAWDATA_DELETE").size();
    };

    // Delete asks first; Cancel there sends nothing.
    const qsizetype before = alerts_->alerts().size();
    {
        // This engine answers a cancel but not the deletion itself, so the deletion stays pending
        // until Cancel. It lives in its own block, so it is gone before another peer takes the
        // same name further down.
        auto engine = peerAs("QvhRegister", "QVXPC_PROCESS_DBREGISTE",
                             {"ACTION_CONFIRM_CANCEL reply ACTION_CONFIRM_CANCEL_FINISH"});
        alerts_->setAnswer(1);
        QTest::mouseClick(basic->btnDelRAWData, Qt::LeftButton);
        ASSERT_EQ(alerts_->alerts().size(), before + 1);
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_SETTING_RAWDATA_DEL");
        settle();
        // The window's controller is made when a deletion starts, so a null here means that Cancel
        // stopped everything before that point.
        EXPECT_FALSE(controller.delRawDataWindowController());

        // Deleting: the window animates until Cancel, which is sent once; the engine's
        // cancel-finished message closes the window.
        alerts_->setAnswer(0);
        QTest::mouseClick(basic->btnDelRAWData, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return controller.delRawDataWindowController() &&
                       controller.delRawDataWindowController()->window()->isVisible();
            },
            10000));
        auto* w = controller.delRawDataWindowController();
        EXPECT_TRUE(w->m_bSheetShowing);
        // A timer number other than 0 means the animation is running; it is back to 0 once the
        // animation has stopped.
        EXPECT_NE(w->imgViewGuru->timmer(), 0u);
        // The request must have reached the engine before Cancel is pressed, or the cancel would
        // not be for a deletion under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return deleted(*engine) == 1; }, 10000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        w->cancel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->window()->isVisible(); }, 20000));
        EXPECT_EQ(recordsOf(*engine, "ACTION_CONFIRM_CANCEL").size(), 1);
    }

    // A failed deletion stops the animation before its message; the window closes once it is answered.
    auto engine = peerAs("QvhRegister", "QVXPC_PROCESS_DBREGISTE",
                         {"ACTION_RAWDATA_DELETE set ERROR_CODE 5", "ACTION_RAWDATA_DELETE sessionreply"});
    // The controller from the first deletion is used again, so the window must come back in
    // working order, with Cancel enabled.
    auto* w = controller.delRawDataWindowController();
    bool animatingAtMessage = true;
    const qsizetype shown = alerts_->alerts().size();
    QTest::mouseClick(basic->btnDelRAWData, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->window()->isVisible() && w->btnCancel->isEnabled(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Two alerts are added by this deletion: the question, answered by button 0, and the
            // failure message. The animation flag is read at the first look after the second one,
            // to catch its state while the message is new.
            if (alerts_->alerts().size() < shown + 2) return false;
            animatingAtMessage = w->m_bSheetShowing;
            return true;
        },
        20000));
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_SETTING_RAWDATA_DEL_ERR");
    EXPECT_FALSE(animatingAtMessage);
    EXPECT_EQ(w->imgViewGuru->timmer(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->window()->isVisible(); }, 10000));
    controller.preferencesController()->window()->hide();

    // The window's picture, its animation held at its first step.
    QVDelRawDataWindowController shot;
    shot.closeWaitingSheet();
    // Closing a sheet that is already closed must be harmless, as an ending and a cancel can both
    // try it.
    shot.closeWaitingSheet();
    EXPECT_FALSE(shot.m_bSheetShowing);
    // With the animation stopped and set to its first step, the picture is the same on every run.
    shot.imgViewGuru->setRotateIndex(0);
    shot.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shot.window()));
    QApplication::processEvents();
    qv::testing::compareWithGolden(shot.window()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   "preferences-rawdata-delete");
}

TEST_F(PreferencesWindow, FolderCheckResultsAndFailedChange) {
    ASSERT_TRUE(busConnected());
    const QString root = QString::fromStdString(qv::testing::testRoot());
    const QString current = root + "/current", picked = root + "/picked";
    ASSERT_TRUE(QDir().mkpath(current) && QDir().mkpath(picked));
    // No rule for the check is given, as the test passes the results to the page itself. The
    // engine is there for the later change, which it fails with 9.
    auto engine = peerAs("QvhRegister", "QVXPC_PROCESS_DBREGISTE",
                         {"ACTION_ROOT_CHANGE set ERROR_CODE 9", "ACTION_ROOT_CHANGE sessionreply"});
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    QVComSetting common;
    common.Folder.RootFolder = current;
    dispatchInit(QVariantMap{{"Common", QVariant::fromValue(common)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    auto* basic = controller.preferencesController()->basicController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return basic->rootFolder == current; }, 10000));

    // The engine's check results: the message each shows.
    struct Case {
        qint64 code;
        const char* chosen;
        const char* key;
    };
    alerts_->setAnswer(1); // the second button: cancel where there is one
    for (const Case c :
         {Case{6, "picked", "IDS_MSG_INVALID_PATHLENGTH"}, Case{7, "picked", "IDS_MSG_FOLDER_INVALID"},
          Case{9, "picked", "IDS_MSG_FOLDER_NOTEXIST"}, Case{14, "picked", "IDS_MSG_FOLDER_ASSIGN"},
          Case{15, "current", "IDS_MSG_FOLDER_SAME"}, Case{17, "picked", "IDS_MSG_MOVEDATA_SUBFOLDER"},
          Case{4, "picked", "IDS_MSG_FOLDER_WRITEEABLE"}, Case{0, "picked", "IDS_MSG_MOVEDATAINFO"}}) {
        // Sets the folder as if it had just been picked in the panel, since the result alone does
        // not say which folder it is about. For 15 this decides the outcome: with the current
        // folder the message is IDS_MSG_FOLDER_SAME, while another folder is taken over further
        // down.
        basic->chooseFolder = root + "/" + c.chosen;
        const qsizetype before = alerts_->alerts().size();
        basic->check(c.code);
        // Each result shows exactly one message during the call. Button 1 cancels where there is a
        // choice, so even 0, which asks whether to move the data, starts nothing.
        ASSERT_EQ(alerts_->alerts().size(), before + 1) << c.code;
        EXPECT_EQ(alerts_->alerts().last().key, c.key) << c.code;
        // Only the write-access message carries the folder-access help link.
        EXPECT_EQ(qobject_cast<QVAccessHelpView*>(alerts_->alerts().last().accessory.data()) != nullptr,
                  c.code == 4)
            << c.code;
    }
    // The current folder unreachable: the question says so.
    basic->rootFolder = root + "/gone";
    // The stored folder does not exist under this path, so the question takes its other form and
    // isHaveAccess goes false. The real path is put back afterwards for the cases that follow.
    basic->check(0);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_MOVEDATAINFO_NOACCESS");
    EXPECT_FALSE(basic->isHaveAccess);
    basic->rootFolder = current;
    // Gives requests a chance to go out before the records are found empty.
    settle();
    EXPECT_TRUE(recordsOf(*engine, "ACTION_ROOT_CHANGE").isEmpty()) << "cancel answers change nothing";
    EXPECT_TRUE(recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").isEmpty());

    // 15 for another folder: taken over at once, no question, no move.
    const qsizetype asked = alerts_->alerts().size();
    basic->chooseFolder = picked;
    basic->check(15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCommon() && storedCommon()->Folder.RootFolder == picked; },
                                10000));
    EXPECT_EQ(alerts_->alerts().size(), asked);
    EXPECT_TRUE(recordsOf(*engine, "ACTION_ROOT_CHANGE").isEmpty());
    // The earlier results saved nothing, so this first save belongs to the folder taken over, and
    // it came without the engine being asked.
    ASSERT_EQ(recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").size(), 1);

    // 37: no question, the change starts without a move; the engine's failure (9) is told and the
    // shown folder stays the stored one.
    basic->chooseFolder = current;
    basic->check(37);
    // The change runs through the engine and fails there, so the message arrives later than the
    // call and has to be awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > asked; }, 20000));
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_CHANGING_NOTMOVE_ERROR");
    const auto changes = recordsOf(*engine, "ACTION_ROOT_CHANGE");
    ASSERT_EQ(changes.size(), 1);
    // 0 stands for a change without moving data; the earlier part sent no change request, so this
    // is the one made by 37.
    EXPECT_EQ(changes[0].value("MOVEDATA").toLongLong(), 0);
    EXPECT_EQ(basic->txtFolder->text(), picked);
    EXPECT_EQ(storedCommon()->Folder.RootFolder, picked);
    // Still the save from before: a failed change must not reach the daemon, or its stored folder
    // would differ from the one in use.
    EXPECT_EQ(recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").size(), 1);
    EXPECT_FALSE(controller.isRootChange);
    controller.preferencesController()->window()->hide();
}

TEST_F(PreferencesWindow, AccessHelpViewLayoutAndTopic) {
    QVAccessHelpView view;
    EXPECT_EQ(view.link->geometry().topLeft(), QPoint(3, 5));
    EXPECT_EQ(view.link->height(), 20);
    // The view follows the width of its link, which depends on the language: the link's width plus
    // 10, at a fixed height of 35. A link 120 wide makes a view of 130 by 35.
    EXPECT_EQ(view.size(), QSize(view.link->width() + 10, 35));
    EXPECT_EQ(view.link->text(), qv::strings::localizedString("IDS_Access_Check_Link_Message"));
    QList<std::pair<qint64, QString>> opened;
    // The help is recorded instead of opened. The first value is the scanner type, which is -1
    // here as no scanner is registered.
    view.openHelp = [&](qint64 type, const QString& topic) { opened.append({type, topic}); };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(view.link, Qt::LeftButton, {}, QPoint(5, 10));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, -1) << "no scanner registered";
    EXPECT_EQ(opened[0].second, "tb_internal_folder_access");
}

namespace {

// The daemon's save request as the scripted daemon recorded it: the common settings sent.
QVariantMap sentCommon(const QVariantMap& record) {
    return record.value("Common").toMap();
}

// The click lands near the left edge, where the tick mark or its label is, for boxes wider than
// their text.
void clickBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

TEST_F(PreferencesWindow, UserSupportSwitchesSaveInTheDaemon) {
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});
    QVComSetting common;
    // Every switch starts on, so the first click on title correction is a switch-off, and both of
    // its keys have to change from 1 to 0.
    common.InfoAutoHosei = common.TitleAutoHosei = common.ShowTitleAutoHoseiMsg = 1;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
    settle();
    bool added = false;
    QVUserSupportSettingViewController page;
    // The source is global and reads a local variable of this test by reference, so it is taken
    // away again before the test ends.
    setCondorEZRAddSource([&] { return added; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.btnHoseiTitleMsg->isChecked(); }, 10000));
    EXPECT_EQ(page.boxUserSupport->title(), qv::strings::localizedString("IDS_SETTING_CHANGECORRECTION"));

    // Title correction off stores both keys 0 in one save; the boxes follow the saved state.
    clickBox(page.btnHoseiTitle);
    // The message box was not clicked itself. Its tick goes once the saved state has come back, so
    // this wait covers the save, the answer and the reduction.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.btnHoseiTitleMsg->isChecked(); }, 20000));
    auto saves = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(sentCommon(saves[0]).value("TitleAutoHosei").toLongLong(), 0);
    EXPECT_EQ(sentCommon(saves[0]).value("ShowTitleAutoHoseiMsg").toLongLong(), 0);
    EXPECT_EQ(storedCommon()->TitleAutoHosei, 0);
    EXPECT_EQ(storedCommon()->ShowTitleAutoHoseiMsg, 0);

    // On stores 1 for title correction alone; the single switches store their own key.
    const struct {
        QCheckBox* box;
        const char* key;
        qint64 value;
    } clicks[] = {{page.btnHoseiTitle, "TitleAutoHosei", 1},
                  {page.btnHoseiInfo, "InfoAutoHosei", 0},
                  {page.btnHoseiTitleMsg, "ShowTitleAutoHoseiMsg", 1}};
    for (const auto& c : clicks) {
        // The count is taken before each click, because the records of earlier clicks stay in the
        // peer and one more than before means this click's save has arrived.
        const qsizetype before = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").size();
        clickBox(c.box);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").size() == before + 1; }, 20000))
            << c.key;
        const QVariantMap sent = sentCommon(recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").last());
        EXPECT_EQ(sent.value(c.key).toLongLong(), c.value) << c.key;
        // The request is recorded before its answer is reduced, so the stored value is awaited as
        // well; the next click then starts from the new state.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return storedCommon() && storedCommon()->toDict().value(c.key).toLongLong() == c.value; },
            10000))
            << c.key;
    }
    // Index 1 is the second save of the test, the one that switched title correction on again;
    // index 0 was the switch-off.
    EXPECT_EQ(sentCommon(recordsOf(*daemon, "ACTION_ENVSETTING_SAVE")[1])
                  .value("ShowTitleAutoHoseiMsg")
                  .toLongLong(),
              0)
        << "switching title correction on leaves its message off";

    // A state change elsewhere leaves the switches as clicked.
    page.btnHoseiInfo->setChecked(true);
    // The store still holds 0 for InfoAutoHosei while the box was just ticked by hand, which sends
    // no save. An update that changes AutoStart alone must not make the page read its switches
    // again, or the tick would be lost.
    QVComSetting other = *storedCommon();
    other.AutoStart = other.AutoStart ? 0 : 1;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::updateCommonSetting(other));
    settle();
    QApplication::processEvents();
    EXPECT_TRUE(page.btnHoseiInfo->isChecked());

    // With the invoice reader the box and the first switch read its texts when shown.
    added = true;
    // The texts are chosen when the page is shown, so it has to be hidden and shown again for the
    // new source to count.
    page.hide();
    page.show();
    EXPECT_EQ(page.boxUserSupport->title(),
              qv::strings::localizedString("IDS_PREFERENCEWND_CHANGECORRECTION_AE"));
    EXPECT_EQ(page.btnHoseiInfo->text(),
              qv::strings::localizedString("IDS_PREFERENCEWND_CHANGECORRECTION_INFO_AE"));
    EXPECT_EQ(page.btnHoseiTitle->text(), qv::strings::localizedString("IDS_SETTING_CORRECTION_TITLE"));
    setCondorEZRAddSource({});
}

TEST_F(PreferencesWindow, UserSupportInfoSwitchAloneMirroredInArabic) {
    // A default-made QLocale is a copy of the present default, kept here so it can be put back
    // once the page is on screen.
    const QLocale was;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QVUserSupportSettingViewController page;
    page.resize(600, 160);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QLocale::setDefault(was);
    EXPECT_EQ(page.btnHoseiInfo->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page.btnHoseiTitle->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page.btnHoseiTitleMsg->layoutDirection(), Qt::LeftToRight);
    // The first switch ends within 20 pixels of the group's right edge, while the title switch
    // still begins within 20 of the left, so one row is mirrored and the others are not.
    const int box = page.boxUserSupport->contentsRect().right();
    EXPECT_GT(page.btnHoseiInfo->geometry().right(), box - 20);
    EXPECT_LT(page.btnHoseiTitle->geometry().left(), 20);
}

TEST_F(PreferencesWindow, LoadingSheetLayoutsAndEnding) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    LoadingWindowController loading(&owner);
    int cancels = 0;
    // The sheet opens over its owner without blocking, so the test goes on and waits for the
    // window to become visible.
    loading.beginSheet();
    loading.bWaiting = true;
    loading.onCancel = [&] { ++cancels; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return loading.window()->isVisible(); }, 10000));
    const int top = loading.indicator->y();
    EXPECT_EQ(top, 30);
    // The animation is held at its first step before the picture, which would otherwise depend on
    // the moment it is taken.
    loading.indicator->stopWaitingAnimation();
    loading.indicator->setRotateIndex(0);
    qv::testing::compareWithGolden(loading.window()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   "loading-sheet");

    // The uncancellable phase: the indicator alone in the middle, switched once.
    loading.cancelButton->setEnabled(false);
    loading.messageLabel1->hide();
    loading.messageLabel2->hide();
    loading.updateNormalState(true);
    loading.updateNormalState(true);
    // Two calls with the same state count as one change of layout, so repeated updates do not move
    // the indicator again.
    EXPECT_EQ(loading.layoutChanges(), 1);
    // The indicator is centred in a height of 180: one that is 40 high would start at (180 - 40) /
    // 2 = 70, below its normal place at 30.
    EXPECT_EQ(loading.indicator->y(), (180 - loading.indicator->QWidget::height()) / 2);

    // Dismissing skips onCancel and brings the normal layout back.
    loading.dismiss();
    // dismiss() ends the sheet from the program's side, so it must not count as the user's cancel.
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(loading.window()->isVisible());
    EXPECT_FALSE(loading.bWaiting);
    EXPECT_FALSE(loading.isLoadingState);
    // The whole loading state is undone here, position, button and both labels, because the same
    // object is shown again below and must not start in the uncancellable layout.
    EXPECT_EQ(loading.indicator->y(), top);
    EXPECT_TRUE(loading.cancelButton->isEnabled());
    EXPECT_FALSE(loading.messageLabel1->isHidden());
    EXPECT_FALSE(loading.messageLabel2->isHidden());

    // The button calls onCancel before the sheet ends; the instance serves again.
    loading.beginSheet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loading.window()->isVisible(); }, 10000));
    QTest::mouseClick(loading.cancelButton, Qt::LeftButton);
    // The callback set before the first showing is still in place after dismiss(), and the button
    // calls it once.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(loading.window()->isVisible());
}

namespace {

// The slice as the daemon's opening leaves it: these settings and the icons it offers.
void openWith(const QVComSetting& common, const QStringList& icons) {
    // The settings go in as a dictionary here, where other tests pass the typed value; the slice
    // takes both forms. settle() makes sure they are stored before a page is built on them.
    dispatchInit(QVariantMap{{"ERROR_CODE", 0}, {"Common", common.toDict()}, {"UserIconList", icons}});
    settle();
}

} // namespace

// The user section: a new name goes to the daemon as typed, cut at 30 units, a pasted text at its
// line break; a blank name comes back without an alert; the colour is saved on its own; a refused
// save puts the stored values back.
// The user view with the cloud offered, signed out (the sign-in link) and signed in (the account's
// name and colour open to change).
TEST_F(PreferencesWindow, UserViewSignedOutAndInPictures) {
    QVComSetting common;
    common.UserName = "Ann";
    common.UserColor = 2;
    common.AccountName = "Ann's account";
    common.AccountColor = 3;
    openWith(common, {"001", "002"});
    for (const bool in : {false, true}) {
        QVPUserSettingViewController page;
        // The loop value is captured by copy, so each page keeps its own answer to whether the
        // user is signed in.
        page.signedIn = [in] { return in; };
        page.setCloudOffered(true);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.userName->text() == "Ann"; }, 10000));
        // Signing in swaps the two parts: the sign-in link goes, and the account's name and colour
        // can be edited.
        EXPECT_EQ(page.txtLogin->isHidden(), in);
        EXPECT_EQ(page.txtAccountName->isEnabled(), in);
        EXPECT_EQ(page.accountColor->isEnabled(), in);
        // The picture is taken repeatedly until it settles, since the page may still be changing
        // after its first texts have appeared.
        qv::testing::compareWithGoldenOnceSettled([&] { return page.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  in ? "user-view-signed-in" : "user-view-signed-out");
    }
}

TEST_F(PreferencesWindow, UserViewSavesNameAndColourInTheDaemon) {
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});
    QVComSetting common;
    common.UserName = "Ann";
    common.UserColor = 2;
    openWith(common, {"001", "002"});
    QVPUserSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.userName->text() == "Ann"; }, 10000));
    EXPECT_EQ(page.userColor->currentData().toLongLong(), 2);
    EXPECT_TRUE(page.txtLogin->isHidden()) << "no cloud offered: no account rows";
    EXPECT_TRUE(page.txtAccountName->isHidden());
    const auto saves = [&] { return recordsOf(*daemon, "ACTION_ENVSETTING_SAVE"); };
    // insert() replaces the selected name in one edit, without going through single key presses,
    // and Return then hands the name in as a user would.
    const auto typeName = [&](const QString& text) {
        page.userName->setFocus();
        page.userName->selectAll();
        page.userName->insert(text);
        QTest::keyClick(page.userName, Qt::Key_Return);
    };

    // Typed beyond 30: cut; saved as typed and stored once the daemon answered.
    page.userName->setFocus();
    page.userName->selectAll();
    // One character more than the limit of 30: the last is dropped while typing, so the daemon is
    // sent 30.
    QTest::keyClicks(page.userName, QString(31, u'x'));
    QTest::keyClick(page.userName, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves().size() == 1; }, 20000));
    EXPECT_EQ(sentCommon(saves().last()).value("UserName").toString(), QString(30, u'x'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return storedCommon()->UserName == QString(30, u'x');
        },
        10000));

    // Blank, ideographic spaces among it: the stored name back, nothing sent, no alert.
    typeName(QStringLiteral("  \u3000 "));
    // Time for a save that should not happen; the number of saves is compared right after it.
    settle();
    EXPECT_EQ(page.userName->text(), QString(30, u'x'));
    EXPECT_EQ(saves().size(), 1);
    EXPECT_TRUE(alerts_->alerts().isEmpty());

    // The same name again sends nothing; a pasted text keeps the part before its line break.
    QApplication::clipboard()->setText(QStringLiteral("Bob\nCarl"));
    page.userName->setFocus();
    page.userName->selectAll();
    page.userName->paste();
    // The line break cuts the text on entry, before Return, so "Carl" does not get into the field
    // at all.
    EXPECT_EQ(page.userName->text(), "Bob");
    QTest::keyClick(page.userName, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves().size() == 2; }, 20000));
    EXPECT_EQ(sentCommon(saves().last()).value("UserName").toString(), "Bob");

    // The colour is saved with the stored name.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return storedCommon()->UserName == "Bob";
        },
        10000));
    page.userColor->setCurrentIndex(page.userColor->findData(5));
    // Setting the index from code does not emit activated(), which Qt sends for a user's choice,
    // so the test emits it itself to start the save.
    emit page.userColor->activated(page.userColor->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves().size() == 3; }, 20000));
    EXPECT_EQ(sentCommon(saves().last()).value("UserColor").toLongLong(), 5);
    // The colour is saved on its own, but the request carries the whole record; the name in it has
    // to be the stored "Bob", which is why the store was awaited first.
    EXPECT_EQ(sentCommon(saves().last()).value("UserName").toString(), "Bob");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return storedCommon()->UserColor == 5;
        },
        10000));

    // The daemon's answers: 16 and 19 keep the new name and say so, 25 asks for a newer version,
    // 3 puts the stored values back and says the save failed.
    struct Answer {
        qint64 code;
        bool stored;
        const char* alert; // empty: the version message
    };
    const Answer answers[] = {{0, true, nullptr},
                              {16, true, "IDS_MSG_DEVICEINUSESYNCERRFOREDIT"},
                              {19, true, "IDS_MSG_PROFILESYNC"},
                              {25, false, ""},
                              {3, false, "IDS_MSG_CONFIGSAVEERR"}};
    int n = 0;
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.code);
        // The bus is left out from here on, and each answer comes back directly. The code is
        // copied into the lambda, so it does not depend on the loop variable.
        page.saveCommon = [code = a.code](const QVComSetting&, QVPUserSettingViewController::SaveDone done) {
            done(code);
        };
        // Every round needs a new name, as an unchanged one sends nothing. Name1 to Name3 are
        // stored in turn; 25 and 3 refuse theirs, so Name3 is still the stored name at the end.
        const QString name = QStringLiteral("Name%1").arg(++n);
        const QString before = storedCommon()->UserName;
        const qsizetype shown = alerts_->alerts().size();
        typeName(name);
        // A kept name reaches the slice once the store has reduced it, which can come after its
        // alert shows.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                return (!a.alert || alerts_->alerts().size() > shown) &&
                       (!a.stored || storedCommon()->UserName == name);
            },
            10000))
            << page.userName->text().toStdString() << " sheet " << page.checkWaitingCtl->m_bSheetShowing
            << " alerts " << alerts_->alerts().size();
        EXPECT_EQ(storedCommon()->UserName, a.stored ? name : before);
        // For 25 the key is empty, and it is enough that some alert appeared, which the wait above
        // has already required.
        if (a.alert && *a.alert) EXPECT_EQ(alerts_->alerts().last().key, a.alert);
        if (a.code == 3) EXPECT_EQ(page.userName->text(), before) << "the stored name is back";
    }
}

// The icon window: the offered icons sorted, the current one selected and Cancel focused; Return in
// the list saves the chosen icon, 25 leaves the window open without its sheet.
TEST_F(PreferencesWindow, IconWindowSavesTheChosenIcon) {
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});
    QVComSetting common;
    common.UserIcon = "002";
    // The icons arrive out of order on purpose; the window has to sort them.
    openWith(common, {"010", "002", "001"});
    QVPUserSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.iconName == "002"; }, 10000));
    QVPIconSelectWndController* shown = nullptr;
    // The window is shown without blocking, so the test can work with it after the click. The page
    // must keep its controller alive after this hook returns, as the pointer is used to the end of
    // the test.
    page.runIconWindow = [&](QVPIconSelectWndController& w) {
        shown = &w;
        w.dialog()->show();
    };
    page.btnUserIcon->click();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->dialog()));
    EXPECT_EQ(shown->arrData.value(0).icons, (QStringList{"001", "002", "010"}));
    ASSERT_TRUE(shown->selectIndexPath);
    // After sorting, "002" is at position 1, although it was sent second of three between "010"
    // and "001"; the selection is looked up in the sorted list.
    EXPECT_EQ(shown->selectIndexPath->second, 1);
    EXPECT_TRUE(shown->items[1]->bSelect());
    // The focus arrives once the window is active, which a loaded machine takes its time for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->btnCancel->hasFocus(); }, 10000));
    qv::testing::compareWithGolden(shown->dialog()->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   "preferences-user-icons");

    // 25: the window stays, its sheet gone, nothing stored.
    const auto overTheBus = shown->saveCommon;
    // The save is answered with 25 in place, without the bus. The daemon therefore records nothing
    // for this attempt, and the single save counted at the end is the later one.
    shown->saveCommon = [](const QVComSetting&, QVPIconSelectWndController::SaveDone done) { done(25); };
    QTest::mouseClick(shown->items[2], Qt::LeftButton);
    // Position 2 is "010"; choosing it takes the mark off the old icon, so one icon is selected at
    // a time.
    EXPECT_EQ(shown->selectIndexPath->second, 2);
    EXPECT_FALSE(shown->items[1]->bSelect());
    QTest::keyClick(shown->iconListView, Qt::Key_Enter);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts_->alerts().isEmpty(); }, 10000));
    EXPECT_TRUE(shown->dialog()->isVisible());
    EXPECT_FALSE(shown->checkWaitingCtl->m_bSheetShowing);
    EXPECT_EQ(storedCommon()->UserIcon, "002");

    // Return saves over the bus; the window closes and the page shows the new icon.
    shown->saveCommon = overTheBus;
    // No new click is needed, as the refused save left the selection on "010". Enter was used for
    // the first attempt and Return for this one, so both keys are covered.
    QTest::keyClick(shown->iconListView, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->dialog()->isVisible(); }, 20000));
    const auto saves = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(sentCommon(saves[0]).value("UserIcon").toString(), "010");
    // The window closes when the daemon has answered; the page gets the icon through the store,
    // which can be a little later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return page.iconName == "010";
        },
        10000));
}

// Closing the window with a new name in the user section saves the name first, through the close
// path's save; the window closes once the daemon answered.
TEST_F(PreferencesWindow, ClosingWithANewUserNameSavesItFirst) {
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});
    QVComSetting common;
    common.UserName = "Ann";
    openWith(common, {"001"});
    PreWndActionParam none;
    // Clears any request left by an earlier test, so that the close seen at the end comes from
    // this window.
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(none));
    settle();
    QVPreferencesMainWindowController w({});
    // Two levels are needed: the outer one tells whether the close save was sent at all, the inner
    // one whether it carried a port.
    std::optional<std::optional<qint64>> closeSave;
    w.sendCloseSave = [&](std::optional<qint64> port) { closeSave = port; };
    QVPUserSettingViewController* user = w.basicController->userVC;
    w.window()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user->userName->text() == "Ann"; }, 10000));
    // The name is only put into the field, with no Return and no change of focus, so closing is
    // what has to notice it.
    user->userName->setText("Carl");
    w.closePreWindow();
    EXPECT_FALSE(closeSave) << "the name's save comes first";
    const auto request = [] {
        const auto state = qv::profiles::QVProfileCommon::currentState();
        return state->value(kPreferenceCommonKey)
            .toMap()
            .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
            .value<PreWndActionParam>();
    };
    // The close request follows the daemon's answer, so both the bus and the store have to be
    // served while waiting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return request().action == PreWndAction::close;
        },
        20000));
    EXPECT_EQ(request().windowID, PreferenceState::preferenceWindow);
    const auto saves = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE");
    // The name went out in a save of its own and the window's close save was not used; one record
    // is therefore the whole exchange.
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(sentCommon(saves[0]).value("UserName").toString(), "Carl");
    EXPECT_EQ(storedCommon()->UserName, "Carl");
    // Nothing new in the field: the window's own close save.
    w.closePreWindow();
    EXPECT_TRUE(closeSave);
}
