// The card code's messages, checks and progress window, offscreen: the alerts are recorded, and the
// window's operation runs on its own thread, reaching the window through the main queue.
#include "convert/legacy/cards/NMMessage.h"
#include "convert/legacy/cards/NMCommon.h"
#include "convert/legacy/cards/NMNetDBLockController.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <semaphore>

using namespace qv::convert::cards;

namespace {

// Checks message texts and button results, path and version checks, the progress window, and the
// names of work databases. Tests of the NMWindow fixture first make sure the one application
// object exists, then put in a recording presenter that answers alerts by a preset index. The
// progress window is a single shared object, so its state passes from one test to the next and
// each test sets what it relies on. The lock tests need neither application nor presenter.
QApplication& app() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "qvconvertcards_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Runs the work on the main thread and waits for it (from the operation's thread).
void onMain(std::function<void()> work) {
    std::binary_semaphore done(0);
    // The lambda uses this frame by reference, which holds because acquire keeps the function from
    // returning until the work is done. If the post is refused, ASSERT returns before the wait,
    // which would otherwise never end. Calling this on the main thread would block the very thread
    // that has to run the work.
    ASSERT_TRUE(qv::mainQueueAsync([&] {
        work();
        done.release();
    }));
    done.acquire();
}

class NMWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto recorder = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The raw pointer is taken before ownership moves to the presenter slot; it is good until
        // TearDown replaces the presenter.
        alerts = recorder.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(recorder));
    }
    void TearDown() override {
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        // The settings override is shared by the whole process, so it is removed here even if a
        // test ended early.
        setBundleSettingsForTests(std::nullopt);
    }
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
};

TEST_F(NMWindow, ErrorTexts) {
    // The number is padded with blanks to four places: 0 gets three blanks, 1000 none.
    EXPECT_EQ(NMMessage::errorText(0), "Undefined Err:   0");
    EXPECT_EQ(NMMessage::errorText(1000), "Undefined Err:1000");
    EXPECT_EQ(NMMessage::errorText(998), "No Resource");
    EXPECT_EQ(NMMessage::errorText(222), NMgetLocalString("IDS_MSG_ERR_0222"));
    // The keys carry the number with leading zeros, so 11 is looked up as IDS_MSG_ERR_0011.
    for (int n : {11, 12, 17, 135, 136, 216, 222})
        EXPECT_TRUE(NMgetLocalString(QString::asprintf("IDS_MSG_ERR_%04d", n))) << n;

    EXPECT_EQ(NMMessage::ShowNMErrorMessage(0), 1);
    // Without a window there is nothing to attach a sheet to, so this comes out as an ordinary
    // box, as the last check shows.
    EXPECT_EQ(NMMessage::ShowNMErrorMessageBySheet(nullptr, 216), 1);
    ASSERT_EQ(alerts->alerts().size(), 2);
    const auto& first = alerts->alerts()[0];
    EXPECT_EQ(first.title, "Nomiro");
    EXPECT_EQ(first.message, "Undefined Err:   0");
    EXPECT_EQ(first.buttons, QStringList{"OK"});
    EXPECT_EQ(alerts->alerts()[1].key, "IDS_MSG_ERR_0216");
    EXPECT_FALSE(alerts->shown()[1].sheet);
}

TEST_F(NMWindow, InformationBoxesAndTheirButtons) {
    const QString key = "IDS_MSG_ConfirmCancelOperation";
    // The first button gives 1, the second 0 and the third -1.
    for (const auto& [answer, result] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, -1}}) {
        alerts->setAnswer(answer);
        EXPECT_EQ(NMMessage::ShowNMInfoMessage(key, NMButtonYes, NMButtonNo, "Later"), result);
    }
    EXPECT_EQ(alerts->alerts().last().buttons, (QStringList{"Yes", "No", "Later"}));
    alerts->setAnswer(0);
    // NMButtonRead is not offered as a second button; Cancel takes its place. An empty third text
    // adds no button.
    NMMessage::ShowNMInfoMessage(key, NMButtonRetry, NMButtonRead, {});
    EXPECT_EQ(alerts->alerts().last().buttons, (QStringList{"Retry", "Cancel"}));
    // No button gives 7, so the later 1 proves that the handler ran.
    int ended = 7;
    QWidget window;
    // The sheet shows OK and Cancel whatever buttons are passed here, and leaves out the third.
    // Its own result is 0 at once; the answer comes through the handler.
    EXPECT_EQ(NMMessage::ShowNMInfoMessageAlertSheet(
                  &window, [&](int r) { ended = r; }, key, NMButtonRetry, NMButtonRetry, "Other"),
              0);
    EXPECT_EQ(alerts->alerts().last().buttons, (QStringList{"OK", "Cancel"}));
    QCoreApplication::processEvents(); // the sheet ends from the event loop
    EXPECT_EQ(ended, 1);

    // A key without text shows error 14 in its place.
    const int before = alerts->alerts().size();
    // Both forms show the error alert, but the box returns that alert's answer, 1, and the sheet
    // returns -50.
    EXPECT_EQ(NMMessage::ShowNMInfoMessage("IDS_NO_SUCH_TEXT_AT_ALL", NMButtonOK, NMButtonCancel, {}), 1);
    EXPECT_EQ(NMMessage::ShowNMInfoMessageAlertSheet(&window, nullptr, "IDS_NO_SUCH_TEXT_AT_ALL", 0, 1, {}),
              -50);
    ASSERT_EQ(alerts->alerts().size(), before + 2);
    EXPECT_EQ(alerts->alerts()[before].key, "IDS_MSG_ERR_0014");
    EXPECT_EQ(NMMessage::alertDidEnd(1000), 1);
    EXPECT_EQ(NMMessage::alertDidEnd(1001), 0);
    // Codes other than 1000 and 1001 pass through unchanged, unlike the -1 that the box gives for
    // its third button.
    EXPECT_EQ(NMMessage::alertDidEnd(1002), 1002);
}

TEST_F(NMWindow, Checks) {
    // The ideographic space and the line separator count as blank too, while text between blanks
    // does not.
    for (const auto& [text, blank] :
         {std::pair{QString(), true}, std::pair{QString::fromUtf16(u" \t\u3000\n\u2028"), true},
          std::pair{QString(" a "), false}})
        EXPECT_EQ(NMChecker::isBlank(text), blank) << text.toStdString();
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("nmcheck"));
    QFile file(dir + "/f");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString path;
        int kind;
        bool exists;
    };
    // Kind 0 accepts whatever exists, 1 only a file and 2 only a folder; an unknown kind such as 3
    // is false even for a path that exists.
    for (const Case& c : {Case{dir, 0, true}, Case{dir, 1, false}, Case{dir, 2, true},
                          Case{dir + "/f", 1, true}, Case{dir + "/f", 2, false}, Case{dir, 3, false},
                          Case{dir + "/f", 3, false}, Case{dir + "/none", 0, false}, Case{" ", 0, false}})
        EXPECT_EQ(NMChecker::isPathExists(c.path, c.kind), c.exists) << c.path.toStdString() << ' ' << c.kind;

    // Against 5.2.9, an equal version passes and 5.3.0 does not. The two-part 5.3 is expected to
    // answer differently from 5.3.0, so the number of parts matters.
    setBundleSettingsForTests(QVariantMap{{"NM CFBundleShortVersionString", "5.2.9"}});
    EXPECT_TRUE(NMChecker::isNomiroVersionAbove(QString("5.3")));
    EXPECT_FALSE(NMChecker::isNomiroVersionAbove(QString("5.3.0")));
    EXPECT_TRUE(NMChecker::isNomiroVersionAbove(QString("5.2.9")));
    EXPECT_FALSE(NMChecker::isNomiroVersionAbove(std::nullopt));
    setBundleSettingsForTests(QVariantMap{});
    EXPECT_TRUE(NMChecker::isNomiroVersionAbove(QString("1.0.0")));

    EXPECT_TRUE(NMChecker::isValidPathLength("", 0));
    // The limit itself is still allowed, and the length counts UTF-8 bytes: "/é" is two characters
    // but three bytes.
    EXPECT_TRUE(NMChecker::isValidPathLength("/ab", 3));
    EXPECT_FALSE(NMChecker::isValidPathLength(QString::fromUtf16(u"/é"), 2)); // three bytes
    EXPECT_TRUE(NMChecker::isMacOSXVersionAbove(0));

    EXPECT_TRUE(NMChecker::makeDirectoryIfNotExists(dir + "/a/b/c"));
    EXPECT_TRUE(QDir(dir + "/a/b/c").exists());
    // f is a file, so no folder can be made below it; the call above also made the missing
    // parents.
    EXPECT_FALSE(NMChecker::makeDirectoryIfNotExists(dir + "/f/x"));
    EXPECT_FALSE(NMChecker::makeDirectoryIfNotExists(""));
}

TEST_F(NMWindow, ProgressLines) {
    auto* window = NMProgressWindowController::sharedController();
    ASSERT_TRUE(window);
    EXPECT_EQ(window, NMProgressWindowController::sharedController());
    // Cancel stays disabled until an indicator starts, and is disabled again when it stops.
    window->initWindowStatus();
    EXPECT_FALSE(window->_btnCancel->isEnabled());
    EXPECT_EQ(window->_btnCancel->toolTip(), NMgetLocalString("IDS_TOOLTIP_CancelOperationButton"));
    window->startIndicator({{kNMProgressMessage, "Preparing"}});
    EXPECT_EQ(window->_pgiProgressBar->maximum(), 0); // indeterminate
    EXPECT_TRUE(window->_btnCancel->isEnabled());
    EXPECT_EQ(window->_tfdProgressMessage->text(), "Preparing");
    window->startIndicator({{kNMProgressIndicatorIsDeterminate, true}, {kNMProgressMessage, 5}});
    EXPECT_EQ(window->_pgiProgressBar->maximum(), 100);
    EXPECT_EQ(window->_tfdProgressMessage->text(), ""); // a message of the wrong kind is absent
    struct Case {
        QVariant max, done;
        int bar;
        const char* hint;
    };
    // The percentage is rounded down: 1 of 3 gives 33. A maximum of 0 gives 0 instead of a
    // division, and a maximum held as the text "10" is not converted but counts as absent.
    for (const Case& c : {Case{10u, 9u, 90, "90%"}, Case{0u, 5u, 0, "0%"}, Case{3u, 1u, 33, "33%"},
                          Case{"10", 9u, 0, "0%"}, Case{100u, 100u, 100, "100%"}}) {
        window->refreshProgress({{kNMProgressMaxCount, c.max}, {kNMProgressFinishedCount, c.done}});
        EXPECT_EQ(window->_pgiProgressBar->value(), c.bar);
        EXPECT_EQ(window->_tfdProgressHint->text(), c.hint);
    }
    window->stopIndicator({});
    EXPECT_FALSE(window->_btnCancel->isEnabled());
    window->setCancelOperationEnable(false);
    EXPECT_TRUE(window->_btnCancel->isHidden());
    // Shows the button again, because later tests click it in the same window.
    window->setCancelOperationEnable(true);
}

// The operation runs off the main thread; a Cancel click waits until the operation asks, and the
// answer reaches the cancel action.
TEST_F(NMWindow, TheOperationRunsOnItsOwnThreadAndCancelAsksFirst) {
    auto* window = NMProgressWindowController::sharedController();
    for (const auto& [answer, stop] : {std::pair{0, true}, std::pair{1, false}}) {
        alerts->setAnswer(answer);
        // The window is shared, so the Yes of the first round would otherwise still be set in the
        // second.
        window->set_isUserCancel(false);
        bool offMain = false;
        // Optional, so that an action that was never called differs from one called with false.
        std::optional<bool> told;
        const int before = alerts->alerts().size();
        // The call returns only after the operation has ended, and it must serve the main queue
        // meanwhile, since each onMain in the operation waits for it.
        const bool started = window->startModalIndicatorForWindow(
            nullptr,
            [&] {
                offMain = !qv::isMainThread();
                onMain([&] {
                    window->startIndicator({{kNMProgressIndicatorIsDeterminate, true}});
                    window->_btnCancel->click();
                });
                // Nothing is asked before the operation asks.
                onMain([&] { EXPECT_EQ(alerts->alerts().size(), before); });
                // The first request puts the pending click to the user and uses it up, so the
                // second one asks nothing and the alert count rises by exactly one.
                onMain([&] { window->checkIsNeedToConfirmCancelOperation(); });
                onMain(
                    [&] { window->checkIsNeedToConfirmCancelOperation(); }); // nothing pending: no question
                onMain([&] { window->endModalIndicator(); });
            },
            [&](bool s) { told = s; });
        EXPECT_TRUE(started);
        EXPECT_TRUE(offMain);
        EXPECT_EQ(told, stop);
        EXPECT_EQ(window->_isUserCancel(), stop);
        ASSERT_EQ(alerts->alerts().size(), before + 1);
        EXPECT_EQ(alerts->alerts().last().key, "IDS_MSG_ConfirmCancelOperation");
        // After Yes the button stays disabled, as the stop is under way; after No it can be
        // clicked again.
        EXPECT_EQ(window->_btnCancel->isEnabled(), !stop);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(NMNetDBLock, InertAnswersAndWorkNames) {
    // These calls give fixed answers, even for a path that does not exist or is empty.
    EXPECT_EQ(NMNetDBLockController::LockDBForNet("/no/such/path"), 10);
    EXPECT_EQ(NMNetDBLockController::UnLockDBForNet(""), 10);
    EXPECT_EQ(NMNetDBLockController::GetNetLockStatus("/x"), 0);
    EXPECT_EQ(NMNetDBLockController::GetDBPathType("/x"), 3);
    EXPECT_TRUE(NMNetDBLockController::setUpdateDateInVerTable("/x", QDateTime::currentDateTime()));
    NMNetDBLockController::setDbOpenMode(2);
    EXPECT_EQ(NMNetDBLockController::dbOpenMode(), 2);
    // The mode is static, so it is put back for whatever runs next.
    NMNetDBLockController::setDbOpenMode(0);

    const QString dir = QString::fromStdString(qv::testing::makeTempDir("nmlock"));
    // The extension becomes cxdb, and a taken name gets _1 before the extension. A name that
    // already ends in cxdb, in either letter case, is kept with its spelling while it is free.
    EXPECT_EQ(NMNetDBLockController::generateWorkDBPath(dir + "/x.nmdb"), dir + "/x.cxdb");
    ASSERT_TRUE(QDir().mkdir(dir + "/x.cxdb"));
    EXPECT_EQ(NMNetDBLockController::generateWorkDBPath(dir + "/x.nmdb"), dir + "/x_1.cxdb");
    EXPECT_EQ(NMNetDBLockController::generateWorkDBPath(dir + "/y.CXDB"), dir + "/y.CXDB");
    ASSERT_TRUE(QDir().mkdir(dir + "/y.CXDB"));
    EXPECT_EQ(NMNetDBLockController::generateWorkDBPath(dir + "/y.CXDB"), dir + "/y_1.CXDB");
    EXPECT_FALSE(NMNetDBLockController::generateWorkDBPath(""));
}

} // namespace
