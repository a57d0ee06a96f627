// The data-sync sidebar and its progress sheet against a scripted registration engine on a private
// bus, with the real shared store: entering the view while a scan runs or not, the searches the
// engine receives, and the sheet's runs, reports, end and Cancel.
#include "../../common/tests/ProgressTestSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/sidebar/QVHSidebarViewCtl_DataSync.h"
#include "dazu/sidebar/QVProgressWndCtlForDataSync.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace progress_test;

namespace {

using T = QVHProgressWndTypeForDataSync;

// The prefix shows in an expected text that the string went through the localizer, and under which
// key.
QString marked(const QString& key) {
    return QStringLiteral("T:") + key;
}

// Sets the scan state the way the sidebar finds it, through a status file in the suite's support
// directory. The file outlives a test, so TearDown writes the idle state back.
void setScanning(bool scanning) {
    const QString dir = QString::fromStdString(qv::paths::suiteSupportDir()) + "/ResidentNotices";
    QDir().mkpath(dir);
    qv::plist::writePlist(dir + "/ResidentStatus.plist", QVariantMap{{"ScanStatus", scanning ? 1 : 0}},
                          qv::plist::Format::Xml);
}

// The bus connection and the scripted engine are made once for the suite, while the alert recorder
// and the localizer are renewed for each test. The progress window is shared as well, so a test
// has to leave it closed.
class DataSyncFixture : public SheetFixture {
protected:
    static void SetUpTestSuite() {
        // Starting at -1 makes the assertion fail if the callback has not run by the time
        // connectXPC returns, and not just when it reports an error.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        // The peer takes the registration engine's bus name and answers the two actions these
        // tests trigger. It keeps its records for the whole suite, which is why tests count from a
        // size taken beforehand.
        engine_ = new qv::testing::BusPeer(
            "QvhRegister", {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                            "ACTION_FILE_GETSYNCFILES reply", "--on", "ACTION_CONFIRM_CANCEL reply"});
        ASSERT_TRUE(engine_->ready());
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
        qvCommunicateClient().invlidationConnection();
    }
    void SetUp() override {
        SheetFixture::SetUp();
        routesLocalizer() = marked;
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The presenter's ownership passes to AlertPresenter two lines down. This plain pointer is
        // kept for reading the alerts and is valid until TearDown replaces the presenter.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        // Asking for the id makes Qt create the native window now.
        mainWindow->winId();
        data()->animatesBusyImage = false;
        // Loading the window here lets a test reach its controls before the first run, as
        // RunsShowByTheirKind does with the Cancel button.
        data()->loadWindow();
    }
    void TearDown() override {
        // The window is ended while the localizer, the presenter and the main window of the base
        // fixture are still in place.
        endData();
        setScanning(false);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        routesLocalizer() = [](const QString& k) { return k; };
        SheetFixture::TearDown();
    }
    static QVProgressWndCtlForDataSync* data() { return QVProgressWndCtlForDataSync::shareWndCtl(); }
    // Asks for the end, lets the main queue run and then waits until the window is really gone. A
    // failed assertion in here leaves this helper but not the calling test.
    static void endData() {
        data()->endProgressWindow();
        drainMain();
        ASSERT_TRUE(waitUntil([] { return !data()->bProgressWndCtlIsShow(); }, 20000));
    }
    // The values are QVariants so that a test can also build malformed reports, such as a count
    // given as text or an invalid total.
    static QVariantMap report(QVariant done, QVariant total, QVariant title = QStringLiteral("a.pdf")) {
        return {{"COMPLETE_COUNT", done}, {"TOTAL_COUNT", total}, {"CurrentTitle", title}};
    }
    static qv::testing::BusPeer& engine() { return *engine_; }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    static inline qv::testing::BusPeer* engine_ = nullptr;
};

// ---- the sidebar ----

class Sidebar : public QVHSidebarViewCtl_DataSync {
public:
    explicit Sidebar(Services services) : QVHSidebarViewCtl_DataSync({marked, {}, {}}, std::move(services)) {
        resize(218, 400);
        show();
    }
    // Counts the call and then passes it on, so the sidebar behaves as usual while a test can tell
    // whether the view was prepared.
    void dispatchEmptyFiles() override {
        ++empties;
        QVHSidebarViewCtl_DataSync::dispatchEmptyFiles();
    }
    SidebarNode top(int row) const { return vm.sidebarTree.value(row); }
    int empties = 0;
};

TEST_F(DataSyncFixture, EnteringWhileAScanRunsShowsTheScanningMessageInsteadOfPreparing) {
    // The state has to be written before the sidebar is entered, since entering is what looks at
    // it.
    setScanning(true);
    int preferences = 0, switched = 0;
    Sidebar::Services services;
    services.reloadPreferences = [&] { ++preferences; };
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "dazuOrCloudSwitchViewChange", nullptr, [&](const qv::Notification&) { ++switched; });
    Sidebar sidebar(services);
    sidebar.dispatchSidebarItemActionForSearch(sidebar.top(1));
    ASSERT_TRUE(waitUntil([&] { return !alerts->alerts().isEmpty(); }, 20000));
    // The notification follows the alert's OK, so the main queue is emptied before the observer is
    // taken away.
    drainMain();
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(alerts->alerts().first().message, "T:IDS_MSG_DEVICEISSCANNINGERR");
    EXPECT_EQ(alerts->alerts().first().buttons, QStringList{"T:IDS_Title_Button_OK"});
    EXPECT_EQ(alerts->shown().first().parent, mainWindow.get());
    EXPECT_EQ(switched, 1); // the OK the presenter pressed
    // Token 0 means that no spinner is running over the main window. Together with the two zero
    // counts below it shows that entering stopped at the alert.
    EXPECT_EQ(QVHSpinProgressIndicator::shared().currentToken(mainWindow.get()), 0u);
    EXPECT_EQ(preferences, 0);
    EXPECT_EQ(sidebar.empties, 0);
}

TEST_F(DataSyncFixture, EnteringPreparesTheViewAndTheEngineGetsEachRowsQuery) {
    int preferences = 0;
    Sidebar::Services services;
    services.reloadPreferences = [&] { ++preferences; };
    // With no delay the spinner's end can be waited for directly.
    services.spinEndDelayMs = 0;
    Sidebar sidebar(services);
    EXPECT_TRUE(engine().records("ACTION_FILE_GETSYNCFILES").isEmpty()); // the start-up searches nothing
    sidebar.dispatchSidebarItemActionForSearch(sidebar.top(1));
    ASSERT_TRUE(waitUntil([&] { return sidebar.empties == 1; }, 20000));
    ASSERT_TRUE(waitUntil(
        [&] { return QVHSpinProgressIndicator::shared().currentToken(mainWindow.get()) == 0; }, 20000));
    EXPECT_EQ(preferences, 1);
    EXPECT_TRUE(alerts->alerts().isEmpty());

    // Taken after the view has been entered, so that the next two selections account for the whole
    // difference.
    const qsizetype before = engine().records("ACTION_FILE_GETSYNCFILES").size();
    // The second child of the fourth top row. Its query is told from that of the plain row by
    // filter_source, which is 2 here and absent there.
    const SidebarNode cards = itemChildren(sidebar.top(3)).value().value(1);
    ASSERT_TRUE(sidebar.selectItem(cards));
    ASSERT_TRUE(sidebar.selectItem(sidebar.top(1)));
    ASSERT_TRUE(
        waitUntil([&] { return engine().records("ACTION_FILE_GETSYNCFILES").size() == before + 2; }, 20000));
    // Drops the requests of earlier steps. The rest is in the order of the selections: first the
    // child row, then the top row.
    const auto sent = engine().records("ACTION_FILE_GETSYNCFILES").mid(before);
    EXPECT_EQ(sent[0].value("SEARCHINFO").toMap().value("filter_source"), 2);
    EXPECT_FALSE(sent[1].value("SEARCHINFO").toMap().contains("filter_source"));
}

// ---- the progress sheet ----

TEST_F(DataSyncFixture, RunsShowByTheirKind) {
    QVProgressWndCtlForDataSync* c = data();
    // An unknown kind only enables Cancel again.
    c->btnCancel->setEnabled(false);
    c->txfProgressingCount->setText("before");
    // Kind 2 is outside the kinds -1, 0 and 1 tried below. The label set to "before" proves that
    // the run did not even reset the texts.
    c->runProgressWindow(2, 5);
    drainMain();
    EXPECT_TRUE(c->btnCancel->isEnabled());
    EXPECT_FALSE(c->bProgressWndCtlIsShow());
    EXPECT_EQ(c->txfProgressingCount->text(), "before");

    struct Case {
        int type;
        bool itemLine;
    };
    // Kind -1 shows the count and the percentage without the line about the current item; kinds 0
    // and 1 show that line too.
    for (const Case k : {Case{-1, false}, Case{0, true}, Case{1, true}}) {
        c->runProgressWindow(k.type, 3);
        ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }, 20000)) << k.type;
        EXPECT_EQ(c->txfProgressingCount->text(), "(0/3)");
        EXPECT_EQ(c->txfPercentage->text(), "0%");
        // isVisibleTo asks whether the label itself is hidden within its window, whatever the
        // state of the window.
        EXPECT_EQ(c->txfHintInfo->isVisibleTo(c->window()), k.itemLine);
        EXPECT_EQ(c->txfDealContentTitle->isVisibleTo(c->window()), k.itemLine);
        EXPECT_EQ(c->imageViewForDeal->isVisibleTo(c->window()), k.itemLine);
        if (k.itemLine) {
            EXPECT_EQ(c->txfDealContentTitle->text(), "T:IDS_Progress_Msg");
        }
        EXPECT_TRUE(c->btnCancel->isEnabled());
        EXPECT_EQ(c->progressIndicator->doubleValue(), 0);
        // The same window serves the next kind, so this run must be over before another one
        // starts.
        endData();
    }
}

TEST_F(DataSyncFixture, ReportsMoveTheCountsAndOnlyAKnownFullCountEndsCancel) {
    QVProgressWndCtlForDataSync* c = data();
    struct Case {
        QVariantMap info;
        QString count;
        QString percent;
        double bar, max;
        bool cancel;
    };
    // The done count is held between 0 and the total: 12 of 10 becomes 10 and 100%, -2 of 4
    // becomes 0. A total of 0 gives 0% and leaves Cancel on, although done and total are equal,
    // because nothing is known to be complete.
    const Case cases[] = {
        {report(3, 10), "(3/10)", "30%", 3, 10, true},
        {report(0, 0), "(0/0)", "0%", 0, 0, true}, // the total is not known yet
        {report(12, 10), "(10/10)", "100%", 10, 10, false},
        {report(-2, 4), "(0/4)", "0%", 0, 4, true},
        {report(5, 5), "(5/5)", "100%", 5, 5, false},
    };
    for (const Case& k : cases) {
        // A new run per report is needed because a full count switches Cancel off, and the
        // following case expects it on again.
        c->runProgressWindow(1, 10);
        ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }, 20000));
        c->setProgressInfo(1, k.info, "S1");
        drainMain();
        EXPECT_EQ(c->txfProgressingCount->text(), k.count);
        EXPECT_EQ(c->txfPercentage->text(), k.percent) << k.count.toStdString();
        EXPECT_EQ(c->progressIndicator->doubleValue(), k.bar) << k.count.toStdString();
        EXPECT_EQ(c->progressIndicator->maxValue(), k.max) << k.count.toStdString();
        EXPECT_EQ(c->btnCancel->isEnabled(), k.cancel) << k.count.toStdString();
        EXPECT_EQ(c->isCloseButtonEnabled(), k.cancel) << k.count.toStdString();
        EXPECT_EQ(c->txfDealContentTitle->text(), "a.pdf");
        endData();
    }
    // Reports with a key missing or of another type change nothing.
    c->runProgressWindow(0, 10);
    ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }, 20000));
    // In turn: a done count as text, a total without a value, a title that is a number, and no
    // keys at all. One bad field is enough to drop the whole report, its good fields included.
    for (const QVariantMap& bad : {report("3", 10), report(3, QVariant()), report(3, 10, 7), QVariantMap()})
        c->setProgressInfo(0, bad, "S1");
    drainMain();
    EXPECT_EQ(c->txfProgressingCount->text(), "(0/10)");
    EXPECT_EQ(c->txfDealContentTitle->text(), "T:IDS_Progress_Msg");
}

TEST_F(DataSyncFixture, ArabicCountsPutTheTotalFirstAndFillTheBarFromTheOtherSide) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QVProgressWndCtlForDataSync* c = data();
    c->runProgressWindow(0, 10);
    ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }, 20000));
    // In Arabic the bar starts full and empties as work is done. After 3 of 10 it stands at 10 - 3
    // = 7, while the percentage text still counts up to 30.
    EXPECT_EQ(c->progressIndicator->doubleValue(), 100);
    c->setProgressInfo(0, report(3, 10), "S1");
    drainMain();
    EXPECT_EQ(c->txfProgressingCount->text(), QString::fromUtf8("(١٠/٣)"));
    EXPECT_EQ(c->txfPercentage->text(), QLocale().toString(30) + QLocale().percent());
    EXPECT_EQ(c->progressIndicator->doubleValue(), 7);
    EXPECT_EQ(c->progressIndicator->maxValue(), 10);
}

TEST_F(DataSyncFixture, TheCloseButtonCancelsThroughTheEngine) {
    QVProgressWndCtlForDataSync* c = data();
    // The session id is given before the run and comes back as SESSIONID in the cancel request;
    // the process id is learnt later from a report.
    c->setProcessSessionID("S-SAVE");
    c->runProgressWindow(0, 5);
    ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }, 20000));
    QVariantMap info = report(1, 5);
    info.insert("PROCESSSESSIONID", "P-SAVE");
    c->setProgressInfo(0, info, "S-SAVE");
    drainMain();
    EXPECT_EQ(c->processID(), "P-SAVE");
    const qsizetype before = engine().records("ACTION_CONFIRM_CANCEL").size();
    // Closing the window acts as Cancel: it sends the request and switches both buttons off, but
    // does not hide the sheet.
    c->window()->close();
    EXPECT_FALSE(c->btnCancel->isEnabled());
    EXPECT_FALSE(c->isCloseButtonEnabled());
    ASSERT_TRUE(
        waitUntil([&] { return engine().records("ACTION_CONFIRM_CANCEL").size() == before + 1; }, 20000));
    const QVariantMap sent = engine().records("ACTION_CONFIRM_CANCEL").last();
    EXPECT_EQ(sent.value("SESSIONID"), "S-SAVE");
    EXPECT_EQ(sent.value("CONFIRM_CANCEL"), 1);
    // The sheet stays until the content list ends it.
    EXPECT_TRUE(c->bProgressWndCtlIsShow());
    c->window()->close(); // the close button is off now
    drainMain();
    EXPECT_EQ(engine().records("ACTION_CONFIRM_CANCEL").size(), before + 1);
}

TEST_F(DataSyncFixture, ARunWaitsForTheSheetBeforeItAndItsEndLeavesThatSheet) {
    QVProgressWndCtlForDataSync* c = data();
    // Puts a foreign sheet on the main window. The dialog deletes itself when it closes, so the
    // caller gets a QPointer that turns null instead of dangling.
    auto other = [&] {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        qv::appkit::SheetRegistry::shared().beginSheet(mainWindow.get(), dialog);
        return QPointer<QDialog>(dialog);
    };
    // Queued behind another sheet, shown when it ends.
    QPointer<QDialog> first = other();
    c->runProgressWindow(0, 4);
    drainMain();
    EXPECT_FALSE(c->bProgressWndCtlIsShow());
    EXPECT_TRUE(c->isWaitingToShow());
    // Ending the first sheet is what brings up the waiting run, with the total of 4 it was started
    // with.
    first->reject();
    ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }, 20000));
    EXPECT_EQ(c->txfProgressingCount->text(), "(0/4)");
    endData();

    // Ended while waiting: the other sheet stays, the status actions still go, nothing shows later.
    QPointer<QDialog> second = other();
    c->runProgressWindow(0, 4);
    drainMain();
    raiseProgressFlags();
    // Confirms that the flag was up, since finding it down after the end would otherwise prove
    // nothing.
    ASSERT_TRUE(foldersSlice().isShowProgress);
    c->endProgressWindow();
    drainMain();
    EXPECT_FALSE(foldersSlice().isShowProgress);
    EXPECT_FALSE(filesSlice().isShowProgress);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    // Closing the sheet in front would now bring up a run still in the queue, so this shows that
    // the ended run was withdrawn.
    second->reject();
    drainMain();
    EXPECT_FALSE(c->bProgressWndCtlIsShow());
    EXPECT_FALSE(c->isWaitingToShow());
}

} // namespace
