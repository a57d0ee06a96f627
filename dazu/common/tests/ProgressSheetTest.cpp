// The shared progress sheet offscreen on a main window: the runs of every operation, the counts
// from any thread, the end, and Cancel against a scripted registration engine on a private bus.
#include "ProgressTestSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/state/FileActions.h"

#include "QVDispatch/NotificationCenter.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/BusPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>

#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace progress_test;
using T = QVHProgressWndType;

namespace {

const QString kCancelFinish = QStringLiteral("ACTION_CONFIRM_CANCEL_FINISH");

// Asks for the id that the client has for this action now, so that a test can compare it before
// and after a run.
QString cancelFinishRegistration() {
    return qvCommunicateClient().notificationID(kCancelFinish);
}

// A cancel-finished broadcast of the engine, through the bus client's own routing.
void broadcastCancelFinish(const QVariant& session) {
    QVariantMap message{{qv::xpc::SRC_NAME, QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)},
                        {"ACTION", kCancelFinish},
                        {"FROMSCAN", 0}};
    // An invalid session leaves the key out entirely, which is a different message from one with
    // an empty or foreign session.
    if (session.isValid()) message.insert("SESSIONID", session);
    qvCommunicateClient().route(message);
}

class ProgressSheet : public SheetFixture {};

} // namespace

TEST_F(ProgressSheet, EveryOperationSetsItsLineViewsAndHeight) {
    // The rows run in order on the one shared sheet, so a row may depend on what the row before it
    // left behind.
    struct Row {
        T type;
        const char* line; // null: the line of the run before
        bool percentage, count, bar, cancel, closeButton;
        int height; // 0: the height of the run before
    };
    // Removing a user folder and renaming offer neither Cancel nor the close button. Opening an
    // outside application shows no progress views and no Cancel, yet can be closed. editmeta and
    // unknown set no line and no height: editmeta keeps those of renamefile, unknown those of
    // rawDatadelete.
    const Row rows[] = {
        {T::createUserFolder, "IDS_ProgressWnd_Title_CreateUserFolder", true, true, true, true, true, 190},
        {T::removeUserFolder, "IDS_ProgressWnd_Title_RemoveUserFolder", true, true, true, false, false, 190},
        {T::moveFolder, "IDS_ProgressWnd_HintInfo_MoveFolder", true, true, true, true, true, 190},
        {T::removeFolder, "IDS_ProgressWnd_HintInfo_RemoveFolder", true, true, true, true, true, 190},
        {T::removeAllInTrash, "IDS_ProgressWnd_HintInfo_CleanTrash", true, true, true, true, true, 190},
        {T::addfile, "IDS_ProgressWnd_HintInfo_addfile", true, true, true, true, true, 190},
        {T::movefile, "IDS_ProgressWnd_HintInfo_movefile", true, true, true, true, true, 190},
        {T::copyfile, "IDS_ProgressWnd_HintInfo_copyfile", true, true, true, true, true, 190},
        {T::removefile, "IDS_ProgressWnd_HintInfo_removefile", true, true, true, true, true, 190},
        {T::removetrashfile, "IDS_ProgressWnd_HintInfo_removetrashfile", true, true, true, true, true, 220},
        {T::backfile, "IDS_ProgressWnd_HintInfo_backfile", true, true, true, true, true, 190},
        {T::renamefile, "IDS_ProgressWnd_HintInfo_renamefile", true, true, true, false, false, 190},
        {T::editmeta, nullptr, true, true, true, true, true, 0},
        {T::docTypeChange, "IDS_ProgressWnd_HintInfo_switchDraftType", true, true, true, true, true, 190},
        {T::updateFolder, "IDS_ProgressWnd_Title_UpdaterFolder", true, true, true, true, true, 190},
        {T::downloadQcloudFileToLocal, "IDS_ProgressWnd_DownloadQcloudFileToLocalStatus", false, true, true,
         true, true, 168},
        {T::extensionAppOpening, "IDS_ProgressWnd_ExtensionAppOpening", false, false, false, false, true, 80},
        {T::openQcloudFile, "IDS_Progress_Msg", false, true, true, true, true, 168},
        {T::rawDatadelete, "IDS_ProgressWnd_HintInfo_rawDataDelete", true, true, true, true, true, 190},
        {T::unknown, nullptr, true, true, true, true, true, 0},
        // A second run of one operation takes the same height.
        {T::addfile, "IDS_ProgressWnd_HintInfo_addfile", true, true, true, true, true, 190},
    };
    QVProgressWndCtl* c = sheet();
    // The expected line and height are carried along through the loop and change only where a row
    // names its own.
    QString line = c->txfHintInfo->text();
    int height = c->window()->height();
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        startRun(r.type, 12);
        if (r.line) line = QLatin1String(r.line);
        if (r.height) height = r.height;
        EXPECT_EQ(c->wndType(), r.type);
        EXPECT_EQ(c->txfHintInfo->text(), line);
        // isVisibleTo asks whether the view would show with its window, so it tests the view's own
        // hidden state and not the state of the window.
        EXPECT_EQ(c->txfPercentage->isVisibleTo(c->window()), r.percentage);
        EXPECT_EQ(c->txfProgressingCount->isVisibleTo(c->window()), r.count);
        EXPECT_EQ(c->progressIndicator->isVisibleTo(c->window()), r.bar);
        EXPECT_EQ(c->btnCancel->isVisibleTo(c->window()), r.cancel);
        EXPECT_EQ(c->isCloseButtonEnabled(), r.closeButton);
        EXPECT_EQ(c->window()->height(), height);
        // Each run starts again from zero, whatever the run before had reached; the cloud download
        // also adds a unit behind the counts.
        EXPECT_EQ(c->txfPercentage->text(), QStringLiteral("0%"));
        EXPECT_EQ(countText(),
                  r.type == T::downloadQcloudFileToLocal
                      ? QStringLiteral("(0/12)IDS_ProgressWnd_DownloadQcloudFileToLocalStatus_Unit")
                      : QStringLiteral("(0/12)"));
        EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(mainWindow.get()).contains(c->window()));
        EXPECT_EQ(c->window()->windowModality(), Qt::WindowModal);
        // The handle is used on the next line, so the test has to stop if there is none.
        ASSERT_TRUE(c->window()->windowHandle());
        EXPECT_EQ(c->window()->windowHandle()->transientParent(), mainWindow->windowHandle());
    }
    EXPECT_FALSE(c->isProgressWndFirstOpen());

    // A raw value outside -1 to 18 only enables Cancel again.
    for (int raw : {19, -2, 1000}) {
        // Disabled first, so that the check below proves that the call enabled it. 19 and -2 are
        // the first values beyond either end; the type stays addfile, the last row, and the total
        // stays 12 and not 99.
        c->btnCancel->setEnabled(false);
        c->runProgressWindow(raw, 99);
        drainMain();
        EXPECT_TRUE(c->btnCancel->isEnabled()) << raw;
        EXPECT_EQ(c->wndType(), T::addfile) << raw;
        EXPECT_EQ(countText(), QStringLiteral("(0/12)")) << raw;
    }
}

TEST_F(ProgressSheet, AnotherModalWindowOrSheetKeepsTheSheetAway) {
    QVProgressWndCtl* c = sheet();
    // A run that cannot show still takes over its type and its counts; only the sheet and the
    // handler of the engine's broadcast are left out.
    auto showNothing = [&](T type) {
        const QString before = cancelFinishRegistration();
        // Drops the handler an earlier run may have left. Otherwise hasHandler below could be true
        // without this run having registered anything.
        qvCommunicateClient().unRegisterNotice(before);
        c->runProgressWindow(int(type), 5);
        drainMain();
        EXPECT_EQ(c->wndType(), type);
        EXPECT_EQ(countText(), QStringLiteral("(0/5)"));
        EXPECT_FALSE(c->isShowing());
        EXPECT_FALSE(c->window()->isVisible());
        // No handler of the cancel-finished broadcast was registered.
        EXPECT_EQ(cancelFinishRegistration(), before);
        EXPECT_FALSE(qvCommunicateClient().hasHandler(cancelFinishRegistration()));
    };
    {
        // Another sheet of the main window.
        auto* other = new QDialog(mainWindow.get());
        // The dialog deletes itself when the registry ends its sheet, so nothing here owns it.
        other->setAttribute(Qt::WA_DeleteOnClose);
        qv::appkit::SheetRegistry::shared().beginSheet(mainWindow.get(), other);
        showNothing(T::moveFolder);
        qv::appkit::SheetRegistry::shared().endSheets(mainWindow.get());
        // Lets the end of the other sheet go through before the next obstacle is set up.
        drainMain();
    }
    {
        // A modal window of the application.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        // The modal window has to be known to the application before the run starts, or the run
        // would find nothing in its way.
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 20000));
        showNothing(T::removeFolder);
        // Hidden so that the last case is held back by the missing main window alone.
        modal.hide();
    }
    // Without a main window nothing shows either.
    mainWindow->setProperty(kWindowControllerProperty, QString());
    showNothing(T::copyfile);
}

TEST_F(ProgressSheet, CountsPercentageAndBarInEnglishAndArabic) {
    // The bar has its own expected values because in Arabic it does not hold the number of
    // finished items.
    struct Case {
        bool arabic;
        qint64 done, total;
        const char* count;
        const char* percent;
        double barMax, barValue;
        bool cancelEnabled;
    };
    // 2 of 3 is 66.7 percent and is rounded to 67. A total of 0 gives 0% without a division. For 5
    // of -1 the total becomes 0 first and then limits the 5 to 0. In Arabic the total is written
    // first and the bar holds 10 - 3 = 7. Cancel is off as soon as done equals total, which
    // includes 0 of 0.
    const Case cases[] = {
        {false, 3, 10, "(3/10)", "30%", 10, 3, true},
        {false, 2, 3, "(2/3)", "67%", 3, 2, true},
        {false, 0, 0, "(0/0)", "0%", 0, 0, false},
        {false, 10, 10, "(10/10)", "100%", 10, 10, false},
        // Counts below 0 are 0, done beyond the total is the total.
        {false, -4, 10, "(0/10)", "0%", 10, 0, true},
        {false, 5, -1, "(0/0)", "0%", 0, 0, false},
        {false, 15, 10, "(10/10)", "100%", 10, 10, false},
        {true, 3, 10, "(\u0661\u0660/\u0663)", "\u0663\u0660\u066a\u061c", 10, 7, true},
        {true, 0, 0, "(\u0660/\u0660)", "\u0660\u066a\u061c", 0, 0, false},
    };
    QVProgressWndCtl* c = sheet();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        // Set before the run starts, so that the texts of the run and those of the counts use the
        // same locale.
        QLocale::setDefault(k.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        startRun(T::moveFolder, k.total);
        // The wait goes by the number of redraws and not by the text, because for 0 of 0 the text
        // is already right before the counts arrive.
        const int refreshes = c->refreshCount();
        // The row number makes the session unique, so the check below cannot pass with the session
        // of the row before.
        const QString session = QStringLiteral("S-%1").arg(&k - cases);
        // -7 is no operation, and the counts are taken all the same.
        c->setProgressInfo(-7, progress(k.done, k.total, QStringLiteral("P-1")), session);
        ASSERT_TRUE(waitUntil([&] { return c->refreshCount() > refreshes; }, 20000));
        EXPECT_EQ(countText(), QString::fromUtf8(k.count));
        const QString percent = c->txfPercentage->text();
        // The Arabic percent sign may come with or without its direction mark.
        EXPECT_TRUE(percent == QString::fromUtf8(k.percent) ||
                    percent + QChar(0x061c) == QString::fromUtf8(k.percent))
            << percent.toStdString();
        EXPECT_EQ(c->progressIndicator->maxValue(), k.barMax);
        EXPECT_EQ(c->progressIndicator->doubleValue(), k.barValue);
        EXPECT_EQ(c->btnCancel->isEnabled(), k.cancelEnabled);
        EXPECT_EQ(c->isCloseButtonEnabled(), k.cancelEnabled);
        EXPECT_EQ(c->processSessionID(), session);
        EXPECT_EQ(c->processID(), QStringLiteral("P-1"));
    }
}

TEST_F(ProgressSheet, ADictionaryWithoutBothCountsChangesNothing) {
    QVProgressWndCtl* c = sheet();
    startRun(T::movefile, 10);
    // Sets a known state that each of the bad dictionaries below would visibly change.
    c->setProgressInfo(6, progress(1, 10, QStringLiteral("P-keep")), QStringLiteral("S-keep"));
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("(1/10)"); }, 20000));
    // A count is missing, is text, is a boolean or has a fraction. QVariant could convert the last
    // three to integers, so they show that the type itself is checked.
    const QVariantMap bad[] = {
        {{"COMPLETE_COUNT", 4}},
        {{"TOTAL_COUNT", 10}},
        {{"COMPLETE_COUNT", "4"}, {"TOTAL_COUNT", 10}},
        {{"COMPLETE_COUNT", 4}, {"TOTAL_COUNT", true}},
        {{"COMPLETE_COUNT", 4.5}, {"TOTAL_COUNT", 10}},
    };
    // The foreign session must not be taken over either: a dictionary is accepted as a whole or
    // not at all.
    for (const QVariantMap& info : bad)
        c->setProgressInfo(6, info, QStringLiteral("S-other"));
    // Nothing is expected to happen, so there is nothing to wait for; running what is pending
    // gives a wrong redraw the chance to appear.
    drainMain();
    EXPECT_EQ(countText(), QStringLiteral("(1/10)"));
    EXPECT_EQ(c->processSessionID(), QStringLiteral("S-keep"));
    EXPECT_EQ(c->processID(), QStringLiteral("P-keep"));
    // A process id that is not text is the empty one.
    c->setProgressInfo(6, {{"COMPLETE_COUNT", 2}, {"TOTAL_COUNT", 10}, {"PROCESSSESSIONID", 5}}, "S-2");
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("(2/10)"); }, 20000));
    EXPECT_EQ(c->processID(), QString());
}

TEST_F(ProgressSheet, ABurstFromABusThreadEndsWithTheLastCountsAndFewRedraws) {
    QVProgressWndCtl* c = sheet();
    startRun(T::addfile, 20000);
    // Starting the run may redraw as well, so only the redraws after this point are counted.
    const int refreshesBefore = c->refreshCount();
    QElapsedTimer elapsed;
    elapsed.start();
    std::atomic<bool> sent{false};
    // Every call brings a new count and a new session, so the final state shows whether the last
    // call won for both.
    std::thread bus([&] {
        for (int i = 1; i <= 10000; ++i)
            c->setProgressInfo(5, progress(i, 20000), QStringLiteral("S-%1").arg(i));
        sent = true;
    });
    // The GUI thread keeps running while the counts arrive.
    ASSERT_TRUE(waitUntil([&] { return sent.load(); }, 60000));
    bus.join();
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("(10000/20000)"); }, 20000));
    // Taken after the last counts are on the sheet, so the time covers each redraw that is
    // counted.
    const qint64 ms = elapsed.elapsed();
    EXPECT_EQ(c->processSessionID(), QStringLiteral("S-10000"));
    EXPECT_EQ(c->txfPercentage->text(), QStringLiteral("50%"));
    EXPECT_EQ(c->progressIndicator->doubleValue(), 10000);
    // The upper limit grows with the time taken: a burst of 1000 ms allows 1000 / 33 + 2 = 32
    // redraws for 10000 calls.
    const int refreshes = c->refreshCount() - refreshesBefore;
    EXPECT_GE(refreshes, 1);
    // About 30 a second at most, however long the burst took.
    EXPECT_LE(refreshes, ms / 33 + 2) << ms << " ms";
}

TEST_F(ProgressSheet, EndFromAnyThreadClearsTheSlicesAndEndsOnlyItsOwnSheet) {
    QVProgressWndCtl* c = sheet();
    startRun(T::moveFolder, 3);
    // The flags are raised by hand and checked, so that finding them cleared later is the work of
    // endProgressWindow.
    raiseProgressFlags();
    ASSERT_TRUE(filesSlice().isShowProgress);
    ASSERT_TRUE(foldersSlice().isShowProgress);
    // join only says that the call has returned. The sheet itself ends on the GUI thread, which is
    // why the test waits for it afterwards.
    std::thread([c] { c->endProgressWindow(); }).join();
    ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
    EXPECT_FALSE(c->window()->isVisible());
    EXPECT_FALSE(filesSlice().isShowProgress);
    EXPECT_FALSE(foldersSlice().isShowProgress);

    // Another controller's sheet on the main window stays; the slices are cleared all the same.
    auto* other = new QDialog(mainWindow.get());
    other->setAttribute(Qt::WA_DeleteOnClose);
    // A QPointer becomes null when the dialog is deleted, so the test can tell whether the foreign
    // sheet was ended without touching a dead object.
    QPointer<QDialog> watch = other;
    qv::appkit::SheetRegistry::shared().beginSheet(mainWindow.get(), other);
    raiseProgressFlags();
    // The progress sheet is no longer showing, and the call has to clear the slices nevertheless.
    std::thread([c] { c->endProgressWindow(); }).join();
    drainMain();
    EXPECT_FALSE(filesSlice().isShowProgress);
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->isVisible());
    // Ends the foreign sheet here, since endProgressWindow has left it alone.
    qv::appkit::SheetRegistry::shared().endSheets(mainWindow.get());
}

TEST_F(ProgressSheet, CancelOfAFolderMoveWaitsForTheEnginesCancelFinish) {
    // Starts at -1, so the 0 checked below must come from the callback: it has run and reported no
    // error.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The engine answers the cancel request with the cancel-finished action; that answer, and not
    // the click, is what closes the sheet.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                                 "ACTION_CONFIRM_CANCEL reply ACTION_CONFIRM_CANCEL_FINISH"});
    ASSERT_TRUE(engine.ready());
    QVProgressWndCtl* c = sheet();
    startRun(T::moveFolder, 10);
    raiseProgressFlags();
    // Checked here because the cancel has to clear it, and a flag that was never set would prove
    // nothing.
    ASSERT_TRUE(filesSlice().isfetching);
    // The progress relay of the move, whose handler the cancel drops.
    const QString process = qvCommunicateClient().saveProcessBlockRetSessionID([](const QVariantMap&) {});
    // The id of the handler travels as the process id of the counts; that is how the sheet knows
    // which handler to drop on cancel.
    c->setProgressInfo(2, progress(4, 10, process), QStringLiteral("S-MOVE"));
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("(4/10)"); }, 20000));

    c->btnCancel->performClick();
    // Both ways to cancel are closed at once, so a second request cannot go out while the sheet
    // waits for the engine.
    EXPECT_FALSE(c->btnCancel->isEnabled());
    EXPECT_FALSE(c->isCloseButtonEnabled());
    EXPECT_TRUE(c->isShowing());
    ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
    const auto sent = engine.records(QStringLiteral("ACTION_CONFIRM_CANCEL"));
    // Exactly one request, with the session of the last counts.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("SESSIONID"), QStringLiteral("S-MOVE"));
    EXPECT_EQ(sent.first().value("CONFIRM_CANCEL"), 1);
    // With its handler gone, late progress of the cancelled move has nowhere to go.
    EXPECT_FALSE(qvCommunicateClient().hasProcessHandler(process));
    EXPECT_FALSE(filesSlice().isfetching);
    EXPECT_FALSE(filesSlice().isShowProgress);
    EXPECT_FALSE(foldersSlice().isShowProgress);
    qvCommunicateClient().invlidationConnection();
}

TEST_F(ProgressSheet, OnlyThisSessionsCancelFinishClosesTheSheet) {
    QVProgressWndCtl* c = sheet();
    int userFolderNotices = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kShouldNotAddUserFolderNotification), nullptr, [&](const qv::Notification& n) {
            // Other senders may post the same notice; only those of this sheet are counted.
            if (n.sender == c) ++userFolderNotices;
        });
    startRun(T::createUserFolder, 4);
    raiseProgressFlags();
    c->setProgressInfo(0, progress(1, 4), QStringLiteral("S-MINE"));
    // The session reaches the sheet with a delay. A broadcast sent before that would be compared
    // with an older one.
    ASSERT_TRUE(waitUntil([&] { return c->processSessionID() == QStringLiteral("S-MINE"); }, 20000));
    // A foreign session, none at all, and one that is not text: none of them may close a sheet
    // whose cancel was not asked for.
    for (const QVariant& other : {QVariant(QStringLiteral("S-OTHER")), QVariant(), QVariant(7)}) {
        broadcastCancelFinish(other);
        drainMain();
        EXPECT_TRUE(c->isShowing());
    }
    EXPECT_EQ(userFolderNotices, 0);
    EXPECT_TRUE(filesSlice().isfetching);

    broadcastCancelFinish(QStringLiteral("S-MINE"));
    ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
    // Ending the creation of a user folder through its cancel tells the observers once, and the
    // three broadcasts before did not.
    EXPECT_EQ(userFolderNotices, 1);
    EXPECT_FALSE(filesSlice().isfetching);

    // After a confirmed cancel of this run, the engine's broadcast without a session closes it, and
    // the fetching state is left to the session's own end.
    startRun(T::removeFolder, 4);
    raiseProgressFlags();
    c->setProgressInfo(3, progress(1, 4), QStringLiteral("S-REMOVE"));
    ASSERT_TRUE(waitUntil([&] { return c->processSessionID() == QStringLiteral("S-REMOVE"); }, 20000));
    // This makes the difference to the first run, in which a broadcast without a session was
    // ignored: the sheet is now waiting for a cancel to finish.
    c->cancelAction();
    broadcastCancelFinish(QVariant());
    ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
    EXPECT_TRUE(filesSlice().isfetching);
    // The observer counts into a local variable of this test, so it must not outlive it.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ProgressSheet, CancelPerOperation) {
    QVProgressWndCtl* c = sheet();
    // Cancel does nothing for the runs that cannot be cancelled, nor Escape.
    for (T type : {T::removeUserFolder, T::renamefile}) {
        startRun(type, 3);
        c->cancelBtnAction();
        // Escape would close an ordinary dialog, so it is tried as a second way out besides the
        // button.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(c->window(), &escape);
        drainMain();
        EXPECT_TRUE(c->isShowing());
        // Cancel stays enabled: the action returned without starting anything.
        EXPECT_TRUE(c->btnCancel->isEnabled());
    }

    // A document-type change: Cancel only asks, through isCancel; nothing without it.
    startRun(T::docTypeChange, 5);
    // isCancel is not set yet, so the click has nobody to ask and the sheet stays as it was.
    c->btnCancel->performClick();
    drainMain();
    EXPECT_TRUE(c->isShowing());
    EXPECT_TRUE(c->btnCancel->isEnabled());
    int asked = 0;
    QList<bool> told;
    c->isCancel = [&] { ++asked; };
    c->confirmCancel = [&](bool cancelled) { told << cancelled; };
    c->btnCancel->performClick();
    EXPECT_EQ(asked, 1);
    // Together the two calls report false once and leave the sheet open; only the answer true
    // below ends it.
    c->confirmNO();
    c->respondCancel(false);
    drainMain();
    EXPECT_TRUE(c->isShowing());
    EXPECT_EQ(told, QList<bool>{false});
    c->respondCancel(true);
    ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
    EXPECT_EQ(told, (QList<bool>{false, true}));
    EXPECT_FALSE(c->btnCancel->isEnabled());
    c->confirmCancel = nullptr;

    // The two cloud downloads stop the download and wait for it.
    for (T type : {T::downloadQcloudFileToLocal, T::openQcloudFile}) {
        // The stop flag is shared and would still be set from the type before, so the check could
        // pass without the cancel.
        QVHFilesDownloadedToLocal::shared().setIsStopDownload(false);
        startRun(type, 3);
        c->cancelBtnAction();
        EXPECT_TRUE(QVHFilesDownloadedToLocal::shared().isStopDownload());
        // Cancel is off but the sheet stays: the download has only been told to stop and still has
        // to end by itself.
        EXPECT_FALSE(c->btnCancel->isEnabled());
        EXPECT_TRUE(c->isShowing());
    }
    // Leaves no stop request behind for a later download in this process.
    QVHFilesDownloadedToLocal::shared().setIsStopDownload(false);
}

namespace {
// An outside application on the bus: it records the activation requests it gets.
class ActivationRecorder : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false says that the message was not handled here, so calls on other interfaces
        // are neither recorded nor answered.
        if (message.interface() != QStringLiteral("org.freedesktop.Application")) return false;
        {
            // The message can arrive on another thread than the one that calls seen, so the list
            // is guarded. The lock ends with the block, before the reply is sent.
            std::lock_guard lock(mutex);
            members << message.member();
        }
        // The request is answered, so a caller that waits for a reply does not run into its
        // timeout.
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    // Returns a copy made under the lock, so the caller can compare it while further messages
    // arrive.
    QStringList seen() {
        std::lock_guard lock(mutex);
        return members;
    }
    std::mutex mutex;
    QStringList members;
};
} // namespace

TEST_F(ProgressSheet, WhileAnOutsideApplicationOpensItIsAskedToComeForward) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    ActivationRecorder recorder;
    // The object path registered next is the service name with slashes for dots, which is where an
    // application offers the org.freedesktop.Application interface.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.example.Viewer")));
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/example/Viewer"), &recorder));
    QVProgressWndCtl* c = sheet();
    startRun(T::extensionAppOpening, 1);
    // Without an opening application nothing is asked.
    setExtAppProcessIdentifier(std::nullopt);
    // Both calls have to send nothing. The recorder is read only later, where a request from here
    // would show up as a second "Activate".
    c->windowDidBecomeKey();
    c->makeAppActive();
    // The service is registered from this very process, so its own process id is the one that
    // leads to the recorder.
    setExtAppProcessIdentifier(qint64(::getpid()));
    c->windowDidBecomeKey();
    EXPECT_TRUE(waitUntil([&] { return !recorder.seen().isEmpty(); }, 20000));
    EXPECT_EQ(recorder.seen(), QStringList{QStringLiteral("Activate")});
    // The identifier is shared state, and the recorder is a local object: both the id and the
    // registration have to go before the test returns.
    setExtAppProcessIdentifier(std::nullopt);
    bus.unregisterObject(QStringLiteral("/org/example/Viewer"));
    bus.unregisterService(QStringLiteral("org.example.Viewer"));
}
