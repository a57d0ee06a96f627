// The error alert and the main window's error presenter against the real store's Error slice, the
// shared progress sheet and the recording presenter: one alert per error object, the progress sheet
// taken down first, link and help by code, the default button, the recovery of the pressed button
// with the session id, and the alert shown on its own when its window is missing.
#include "ErrorsTestSupport.h"

#include "dazu/common/QVHAlertLinkViewCtl.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"

#include "QVReduxKit/SharedStore.h"

#include <QDialog>
#include <QThread>

#include <memory>
#include <thread>

using namespace qv::dazu;
using errors_test::drain;
using errors_test::testText;
using errors_test::testTextOf;
using qv::testing::waitUntil;

namespace {

// Filled by the recovery closures and read by the test body. It is held through a shared_ptr
// because the closures travel into the store with the error and may outlive the test that made
// them. Each run adds one entry to all three lists, so equal indexes describe the same run.
struct Calls {
    QList<std::optional<QString>> sessions;
    QList<int> buttons;
    QList<bool> onGuiThread;
};

// Recovery actions that record which button ran, with which session id, on which thread.
QList<RecoveryAttempter> recorders(const std::shared_ptr<Calls>& calls, int count) {
    // Each closure keeps its own copy of i, so recorders(calls, 2) gives one that notes 0 and one
    // that notes 1. The count is independent of the number of button titles, which lets a test
    // leave a button without a recovery.
    QList<RecoveryAttempter> list;
    for (int i = 0; i < count; ++i)
        list << [calls, i](const std::optional<QString>& session) {
            calls->buttons << i;
            calls->sessions << session;
            calls->onGuiThread << (QThread::currentThread() == qApp->thread());
        };
    return list;
}

// Makes a new QVHError on every call, so two calls with equal arguments still give two different
// errors to the presenter, while copies of one result carry the same error object. The window is a
// plain pointer: the caller keeps it alive until the dispatch has been worked off.
QVHErrorInfo taskError(int code, const QStringList& titles, const QList<RecoveryAttempter>& recoveries,
                       QObject* window = nullptr, const QString& session = QStringLiteral("S-7")) {
    QVHErrorInfo info;
    info.parwindow = window;
    info.error = QVHError(getuserInfo(code, titles, recoveries));
    info.errorCode = code;
    info.sessionID = session;
    info.alertStyle = QVHErrorInfo::AlertStyle::warning;
    return info;
}

// The presenter is not subscribed in SetUp: each test calls subscribe() itself when it needs it,
// because one test has to put an error in the slice first and others show a message without any
// presenter.
class ErrorPresenter : public errors_test::AlertFixture {
protected:
    void SetUp() override {
        // The base goes first, so that the recording presenter and the string table are in place
        // before messages are installed and windows appear.
        AlertFixture::SetUp();
        installTaskErrorMessages();
        // The store is the one shared by the whole process, so every test puts in its own single
        // reducer. An error left over from an earlier test raises no alert, as the presenter
        // passes over the state it finds on subscribing.
        store()->replaceReducers({QVHErrorReducer::reducer()});
        mainWindow = makeWindow(kMainWindowController);
        QVProgressWndCtl::shareWndCtl()->loadWindow();
    }
    void TearDown() override {
        // The subscriber goes first, so that no late store change reaches it while the windows are
        // taken apart. The progress sheet is ended while the main window it may hang on still
        // exists, and the recorder is removed last by the base.
        presenter.reset();
        endProgress();
        mainWindow.reset();
        AlertFixture::TearDown();
    }
    static qv::redux::StorePtr<qv::redux::StateDict> store() { return qv::redux::QVStore::shared(); }
    // The property is how the window gets found: subscribe() hands the presenter nothing but the
    // store, yet its alerts land on this window. The caller owns the result, and resetting it is
    // how a test makes the window go away.
    static std::unique_ptr<QWidget> makeWindow(const char* controller) {
        auto window = std::make_unique<QWidget>();
        window->setProperty(kWindowControllerProperty, QLatin1String(controller));
        window->resize(800, 500);
        window->show();
        return window;
    }
    void subscribe() { presenter = std::make_unique<QVHErrorRegister>(store()); }
    // Dispatches into the Error slice and waits until the store and the GUI thread are done.
    void dispatch(const QVHErrorInfo& info) {
        store()->dispatch(QVHErrorActionCreator::setError(info));
        // The order matters. The empty block returns once the work queued before it on the store's
        // queue is done, and that work may post to the GUI thread. Draining first could finish
        // before the alert had even been posted.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        drain();
    }
    static void endProgress() {
        QVProgressWndCtl* c = QVProgressWndCtl::shareWndCtl();
        // Ending is not immediate, so the sheet is waited for, up to 20 seconds. A failed ASSERT
        // leaves only this helper, and the rest of TearDown still runs.
        if (!c->isShowing()) return;
        c->endProgressWindow();
        ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
    }
    QStringList okCancel() const { return {QStringLiteral("OK"), QStringLiteral("Cancel")}; }

    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<QVHErrorRegister> presenter;
};

} // namespace

TEST_F(ErrorPresenter, OneAlertPerErrorObjectAndNoneForTheFirstState) {
    auto calls = std::make_shared<Calls>();
    // Already in the slice when the presenter subscribes: not shown.
    dispatch(taskError(8, {QStringLiteral("OK")}, recorders(calls, 1)));
    subscribe();
    drain();
    EXPECT_TRUE(recorder->alerts().isEmpty());
    ASSERT_TRUE(presenter->isSubscribed());

    const QVHErrorInfo info = taskError(8, {QStringLiteral("OK")}, recorders(calls, 1));
    // Both dispatches carry the same error object, so the second must add nothing to the one
    // alert.
    dispatch(info);
    dispatch(info);
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(lastAlert().key, QStringLiteral("IDS_Error_TskErr_FileNotFound"));
    EXPECT_EQ(lastAlert().message, QStringLiteral("IDS_Error_TskErr_FileNotFound text"));
    // A new error object with the same text is another error.
    QVHErrorInfo again = info;
    // The copy gets a new QVHError built from the same user info: the text is equal, the object is
    // not, and the count goes from 1 to 2.
    again.error = QVHError(info.error->userInfo());
    dispatch(again);
    EXPECT_EQ(recorder->alerts().size(), 2);
}

TEST_F(ErrorPresenter, NoHandleObjectNeverShowsThroughThePresenterButDoesDirectly) {
    subscribe();
    // The same message arrives in two ways: here by its code 23, below by its text alone with no
    // code set. Both have to be held back.
    const QVHErrorInfo byCode = taskError(23, {QStringLiteral("OK")}, {});
    dispatch(byCode);
    QVHErrorInfo byText;
    byText.error = QVHError(getuserInfobystring(testTextOf("IDS_Error_TskErr_NoHandleObject"), {}, {}));
    dispatch(byText);
    EXPECT_TRUE(recorder->alerts().isEmpty());

    // Showing the message directly goes round the presenter and its filter. No window is passed,
    // so the main window checked below was looked up and not handed over.
    QVHCommonMessage::create(nullptr, *byCode.error, QString(), 23)
        ->showSheetModalDialogWith(AlertStyle::warning);
    drain();
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(lastShown().parent, mainWindow.get());
}

TEST_F(ErrorPresenter, ProgressSheetIsTakenDownBeforeTheAlert) {
    subscribe();
    QVProgressWndCtl* progress = QVProgressWndCtl::shareWndCtl();
    progress->runProgressWindow(int(QVHProgressWndType::moveFolder), 10);
    ASSERT_TRUE(waitUntil([&] { return progress->isShowing(); }, 20000));
    // A precondition for the last check of this test: if the progress sheet had never been on the
    // main window, its absence from sheetsBefore would prove nothing.
    ASSERT_TRUE(qv::appkit::SheetRegistry::shared().sheets(mainWindow.get()).contains(progress->window()));

    auto calls = std::make_shared<Calls>();
    dispatch(taskError(2, {QStringLiteral("OK")}, recorders(calls, 1), progress->window()));
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_FALSE(progress->btnCancel->isEnabled());
    EXPECT_FALSE(progress->isCloseButtonEnabled());
    EXPECT_FALSE(progress->isShowing());
    // The alert came on the main window as a sheet, after the progress sheet had gone.
    EXPECT_EQ(lastShown().parent, mainWindow.get());
    EXPECT_TRUE(lastShown().sheet);
    // This is what proves the order. isShowing() is read after everything has settled and would
    // also be false if the progress sheet had gone only after the alert came.
    EXPECT_FALSE(lastShown().sheetsBefore.contains(progress->window()));
}

TEST_F(ErrorPresenter, LinkHelpAndDefaultButtonByCode) {
    subscribe();
    // For example, code 22 expects both link and help, 10 the link alone and 2 neither. The
    // default and escape button is index 1 for each of them, which is Cancel in okCancel().
    struct Case {
        int code;
        bool link, help;
    } cases[] = {{10, true, false}, {22, true, true},  {39, true, true}, {43, true, true},
                 {44, true, false}, {45, true, false}, {3, true, false}, {2, false, false}};
    for (const Case& c : cases) {
        dispatch(taskError(c.code, okCancel(), {}));
        ASSERT_FALSE(recorder->alerts().isEmpty());
        const qv::appkit::Alert& a = lastAlert();
        // Compares with the one shared link view by identity, so an accessory of another kind
        // would not count as the link.
        EXPECT_EQ(a.accessory.data() == QVHAlertLinkViewCtl::shared().view(), c.link) << c.code;
        EXPECT_EQ(a.hasHelp(), c.help) << c.code;
        EXPECT_EQ(a.defaultButton, 1) << c.code;
        EXPECT_EQ(a.escapeButton, 1) << c.code;
    }
    // The link line reads its text afresh.
    EXPECT_TRUE(QVHAlertLinkViewCtl::shared().linkInfoText()->text().contains(
        QStringLiteral("IDS_Access_Check_Link_Message text")));
    // The help button opens the troubleshooting topic.
    dispatch(taskError(22, okCancel(), {}));
    opened.clear();
    // Calls the handler as a click on Help would. The fixture's openUrl only records the address,
    // so no browser starts, and the list was cleared just before so that this call alone is
    // counted.
    lastAlert().onHelp();
    EXPECT_EQ(opened.size(), 1);
    // A translation that makes two messages read alike changes nothing: the code decides.
    routesLocalizer() = [](const QString&) { return QStringLiteral("same"); };
    // The replaced string table stays in force until the fixture's TearDown, so this step has to
    // be the last of the test.
    dispatch(taskError(2, okCancel(), {}));
    EXPECT_FALSE(lastAlert().accessory);
}

TEST_F(ErrorPresenter, TheButtonsOfATaskErrorShowTheirTexts) {
    subscribe();
    dispatchTaskErrorActionForWindow(mainWindow.get(), 2, QStringLiteral("s"),
                                     {ErrorBtn::OK, ErrorBtn::Cancel}, {}, QVHErrorInfo::AlertStyle::warning);
    // dispatchTaskErrorActionForWindow does its own dispatching, so the two waits of dispatch()
    // are repeated here in the same order.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    drain();
    ASSERT_FALSE(recorder->alerts().isEmpty());
    EXPECT_EQ(lastAlert().buttons, okCancel());
    EXPECT_EQ(lastAlert().defaultButton, 1);
}

TEST_F(ErrorPresenter, ExportImportWindowMakesContinueTheDefault) {
    subscribe();
    auto imex = makeWindow(kImportExportWindowController);
    auto progress = std::make_unique<QDialog>();
    progress->setProperty(kWindowControllerProperty, QLatin1String(kImExportProgressWindowController));
    // The error below names the progress dialog as its window, but the alert is expected on the
    // window that dialog is a sheet of. That relation has to exist before the dispatch.
    qv::appkit::SheetRegistry::shared().beginSheet(imex.get(), progress.get());
    auto calls = std::make_shared<Calls>();
    // The recorder answers with button index 1, "Continue", so of the two recoveries only number 1
    // may run.
    recorder->setAnswer(1);
    dispatch(taskError(46, {QStringLiteral("OK"), QStringLiteral("Continue")}, recorders(calls, 2),
                       progress.get()));
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(lastShown().parent, imex.get());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(lastAlert().defaultButton, 1);
    EXPECT_EQ(calls->buttons, QList<int>{1});
    // No notification in this variant.
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ErrorPresenter, RecoveryOfThePressedButtonGetsTheSessionId) {
    subscribe();
    // Answer 2 with three recoveries runs number 2, but with only two recoveries it runs none, as
    // index 2 has no entry. Answer -1 is no button at all and runs none either. TitleChangeFail is
    // expected once in every case, whether a recovery ran or not.
    struct Case {
        int answer;
        int recoveries;
        QList<int> ran;
    } cases[] = {{0, 3, {0}}, {1, 3, {1}}, {2, 3, {2}}, {2, 2, {}}, {-1, 3, {}}};
    for (const Case& c : cases) {
        auto calls = std::make_shared<Calls>();
        recorder->setAnswer(c.answer);
        // Cleared each round because the whole list is compared below. postedInfo keeps growing,
        // which is why its last entry is read; were it empty, value() would give an empty map and
        // the check would fail without a crash.
        posted.clear();
        dispatch(taskError(28, {"A", "B", "C"}, recorders(calls, c.recoveries)));
        EXPECT_EQ(calls->buttons, c.ran) << c.answer;
        for (const auto& session : calls->sessions)
            EXPECT_EQ(session, QStringLiteral("S-7"));
        EXPECT_EQ(posted, QStringList{QStringLiteral("TitleChangeFail")});
        // With the failed request's session, so that only that request's rename is rolled back.
        EXPECT_EQ(postedInfo.value(postedInfo.size() - 1).value(QStringLiteral("SESSIONID")).toString(),
                  QStringLiteral("S-7"));
    }
}

TEST_F(ErrorPresenter, NoScanHistoryAnsweredWithTheSecondButtonPostsTitleChangeFailOnly) {
    subscribe();
    // Index 1 is Cancel and posts TitleChangeFail alone. Index 0 is OK and also posts
    // ShouldSelectQCloudNotification, after the first one: the lists are compared with their
    // order.
    for (int answer : {1, 0}) {
        posted.clear();
        recorder->setAnswer(answer);
        auto calls = std::make_shared<Calls>();
        dispatch(taskError(63, okCancel(), recorders(calls, 2)));
        const QStringList expected = answer == 1
                                         ? QStringList{QStringLiteral("TitleChangeFail")}
                                         : QStringList{QStringLiteral("TitleChangeFail"),
                                                       QStringLiteral("ShouldSelectQCloudNotification")};
        EXPECT_EQ(posted, expected) << answer;
    }
}

TEST_F(ErrorPresenter, AnErrorFromABusThreadShowsOnTheGuiThread) {
    subscribe();
    auto calls = std::make_shared<Calls>();
    const QVHErrorInfo info = taskError(8, {QStringLiteral("OK")}, recorders(calls, 1));
    std::thread bus([&] { store()->dispatch(QVHErrorActionCreator::setError(info)); });
    bus.join();
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    // Waits for the recovery itself, since it runs only after the alert has been shown and
    // answered on the GUI thread. The single true below also shows that it ran once.
    ASSERT_TRUE(waitUntil([&] { return !calls->buttons.isEmpty(); }, 20000));
    EXPECT_EQ(calls->onGuiThread, QList<bool>{true});
}

TEST_F(ErrorPresenter, WithoutItsWindowTheAlertStillShowsAndItsRecoveryRuns) {
    subscribe();
    // The window goes after the presenter has subscribed, so the presenter has to cope with losing
    // it while running. The recorder's standing answer is 0, which presses OK and runs recovery 0.
    mainWindow.reset();
    auto calls = std::make_shared<Calls>();
    dispatch(taskError(8, {QStringLiteral("OK")}, recorders(calls, 1)));
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_FALSE(lastShown().sheet);
    EXPECT_EQ(calls->buttons, QList<int>{0});

    // The export/import variant without its window.
    auto imexProgress = std::make_unique<QWidget>();
    imexProgress->setProperty(kWindowControllerProperty, QLatin1String(kImExportProgressWindowController));
    // Only the progress window exists here, with no import/export window to carry the alert. The
    // same Calls object is used again, so the second run makes the list {0, 0}.
    dispatch(taskError(46, {QStringLiteral("OK")}, recorders(calls, 1), imexProgress.get()));
    EXPECT_EQ(recorder->alerts().size(), 2);
    EXPECT_EQ(calls->buttons, (QList<int>{0, 0}));
}

TEST_F(ErrorPresenter, TheKeptMainWindowIsLookedUpAgainWhenItWentAway) {
    subscribe();
    dispatch(taskError(8, {QStringLiteral("OK")}, {}));
    EXPECT_EQ(presenter->errMainwindow(), mainWindow.get());
    // The new window is made before the assignment destroys the old one. Both exist for a moment,
    // so they cannot share an address, and the pointer comparison below really tells them apart.
    mainWindow = makeWindow(kMainWindowController);
    dispatch(taskError(8, {QStringLiteral("OK")}, {}));
    EXPECT_EQ(presenter->errMainwindow(), mainWindow.get());
    EXPECT_EQ(lastShown().parent, mainWindow.get());
}

TEST_F(ErrorPresenter, InformationOfTheWrongTypesShowsAPlainAlert) {
    subscribe();
    auto calls = std::make_shared<Calls>();
    // The description is proper text, but the button titles are a number and the recoveries a
    // string. The alert falls back to a single OK button and answering it posts nothing.
    QVHErrorInfo info;
    info.errorCode = 22;
    info.error = QVHError(
        QVariantMap{{QLatin1String(ErrorInfoKey::NSLocalizedDescriptionKey), QStringLiteral("x")},
                    {QLatin1String(ErrorInfoKey::NSLocalizedRecoveryOptionsErrorKey), 5},
                    {QLatin1String(ErrorInfoKey::NSRecoveryAttempterErrorKey), QStringLiteral("y")}});
    dispatch(info);
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(lastAlert().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(posted.isEmpty());
    // A description that is no text shows nothing through the presenter.
    QVHErrorInfo noText;
    noText.error = QVHError(QVariantMap{{QLatin1String(ErrorInfoKey::NSLocalizedDescriptionKey), 3}});
    dispatch(noText);
    EXPECT_EQ(recorder->alerts().size(), 1);
    // Directly, it shows without link or help, and its answer posts nothing.
    QVHCommonMessage::create(nullptr, *noText.error, QString(), 22)
        ->showSheetModalDialogWith(AlertStyle::warning);
    drain();
    ASSERT_EQ(recorder->alerts().size(), 2);
    // With a readable description code 22 brings both link and help, as
    // LinkHelpAndDefaultButtonByCode shows. Here it brings neither, so the code alone is not
    // enough.
    EXPECT_FALSE(lastAlert().accessory);
    EXPECT_FALSE(lastAlert().hasHelp());
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ErrorPresenter, ReleasePostsTheUserFolderSettingsForItsSuggestion) {
    QVariantMap userInfo = getuserInfobystring(QStringLiteral("m"), {}, {});
    // No code is given and the description is only "m", so the suggestion's text is all that can
    // single out this notification. It has to be the text the installed string table gives for
    // that key.
    userInfo.insert(QLatin1String(kNSLocalizedRecoverySuggestionErrorKey),
                    testTextOf("IDS_Error_TskErr_UserFolder_Exist"));
    QVHCommonMessage::create(nullptr, QVHError(userInfo), QString())
        ->showSheetModalDialogWith(AlertStyle::warning);
    drain();
    EXPECT_EQ(lastAlert().informative, testTextOf("IDS_Error_TskErr_UserFolder_Exist"));
    EXPECT_TRUE(posted.contains(QStringLiteral("shouldOpenUserFolderSettingWnd")));
}

TEST_F(ErrorPresenter, HelpVariantsAnswerThroughTheirCallbacks) {
    const QVHError error(getuserInfobystring(testTextOf("IDS_Error_TskErr_DBProcess"), okCancel(), {}));
    // The callbacks count by reference, so each drain() must finish before the counters are read.
    // That first is still 1 after both dialogs also shows that answer 1 did not call it.
    int first = 0, second = 0;
    recorder->setAnswer(1);
    QVHCommonMessage::create(mainWindow.get(), error, QString())
        ->showhelpSheetModalDialogWith(
            AlertStyle::informational, [&] { ++first; }, [&] { ++second; });
    drain();
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(lastAlert().accessory); // by its text, as it has no code
    EXPECT_EQ(lastAlert().defaultButton, 0);
    // This text asks for no link, so the accessory seen below comes from the way the dialog is
    // called. The default button differs too: index 1 here, 0 in the variant above.
    const QVHError plain(getuserInfobystring(QStringLiteral("plain"), okCancel(), {}));
    recorder->setAnswer(0);
    QVHCommonMessage::create(mainWindow.get(), plain, QString())
        ->showhelpSheetModalDialogWithPath(
            AlertStyle::informational, true, [&] { ++first; }, [&] { ++second; });
    drain();
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(lastAlert().accessory);
    EXPECT_FALSE(lastAlert().hasHelp());
    EXPECT_EQ(lastAlert().defaultButton, 1);
    EXPECT_TRUE(posted.isEmpty());
}
