// The multi-feed review window offscreen: its modes, the strip's marks and clicks, the two pages,
// and each way out as the scan and the coordinator hear of it.

#include "QVMultiFeedWndController.h"

#include "Alerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Qt allows one application object in a process and needs it before the first widget, so it is
// made on first use and shared by the tests.
QApplication& app() {
    // QApplication keeps references to argc and argv, so they are static and must stay valid as
    // long as it does.
    static int argc = 1;
    static char name[] = "multifeedwindow";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Stands in for the scan and the coordinator. Tests set its answers as plain fields and read back,
// in order, what the window asked of it.
struct Host : MultiFeedWindowHost {
    QStringList calls;
    bool needOpen = true;
    int deleteSetting = 0;
    bool connected = true;
    bool awake = true;
    std::vector<int> windowTypes;
    QVMultiFeedWndController* window = nullptr;
    bool isNeedOpenMultiFeedWindow() const override { return needOpen; }
    void setNeedOpenMultiFeedWindow(bool on) override { needOpen = on; }
    int multifeedDeleteScannedFile() const override { return deleteSetting; }
    // Only the call is noted; deleteSetting keeps the value the test gave it, so a later read does
    // not see the window's change.
    void setMultifeedDeleteScannedFile(int v) override { calls << QStringLiteral("setting13=%1").arg(v); }
    bool isDeviceConnected() const override { return connected; }
    bool activeDeviceAwake() const override { return awake; }
    // The text is fixed and the argument is not recorded, so a match shows that the call came, not
    // which count it carried.
    void setDeviceFedSheetCount(int) override { calls << "fedSheets=0"; }
    void addScannedPaperCount() override { calls << "addScannedPaperCount"; }
    void openErrorWindowWhenSleepOrPowerOff() override { calls << "sleepError"; }
    void continueScan() override { calls << "continueScan"; }
    void sendEndInfoToMonitor(bool c) override { calls << QStringLiteral("sendEndInfo(%1)").arg(c); }
    void doWithScanCancel(bool d, int32_t code) override {
        calls << QStringLiteral("doWithScanCancel(%1,%2)").arg(d).arg(code);
    }
    void closeMultiFeedWindow() override {
        // Noted before the window closes, so the list keeps the order in which things began. The
        // window asks the host to close it, and the host must call back for that to happen.
        calls << "closeMultiFeedWindow";
        if (window) window->closeWindow();
    }
    // Kept apart from the calls, so that a test can compare the whole list of calls without the
    // window types in between.
    void windowTypeChanged(int t) override { windowTypes.push_back(t); }
    void openHelpPage(const QString& page) override { calls << "help:" + page; }
};

class MultiFeedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // The added full stop shows that a text went through the lookup: a key shown directly
        // would lack it.
        QVMonitorWndController::setTextSource([](const QString& key) { return key + QLatin1Char('.'); });
        // Answers at once with 0, so that no alert waits for a user. It holds a pointer to this
        // fixture and therefore has to be removed in TearDown.
        qv::resident::setAlertPresenter([this](const qv::resident::AlertRequest& r) {
            alerts << r.title;
            return 0;
        });
        window = std::make_unique<QVMultiFeedWndController>(&host);
        host.window = window.get();
    }
    void TearDown() override {
        // The window goes first, while its text source and the alert presenter are still in place.
        window.reset();
        QVMonitorWndController::setTextSource(nullptr);
        qv::resident::setAlertPresenter(nullptr);
    }
    // The pictures are real files, because the window reads them from their paths. The state is
    // returned to the test, which owns it while the window works on it.
    MultiFeedScanState sheetsOf(std::initializer_list<int> statuses) {
        MultiFeedScanState s;
        for (int status : statuses) {
            MultiFeedSheet e;
            e.status = status;
            e.face = page(QColor(40, 90, 160));
            e.back = page(QColor(160, 60, 40));
            s.sheets.push_back(e);
        }
        s.latestScanCount = int(s.sheets.size());
        s.pageCount = uint32_t(s.sheets.size());
        s.compressedImages = true;
        return s;
    }
    QString page(const QColor& colour) {
        QImage img(120, 160, QImage::Format_RGB32);
        img.fill(colour);
        // The counter runs on through the whole test, so no sheet's picture overwrites another's.
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(++pages));
        img.save(path);
        return path;
    }
    // Events are delivered directly and handled before sendEvent returns, so a test can check the
    // result on its next line. The release carries no pressed buttons, as Qt reports the state
    // after the event.
    static void click(QWidget* w, const QPoint& at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    // Sent to the window itself, so the result does not depend on which widget has the focus.
    void key(int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }

    QTemporaryDir dir;
    int pages = 0;
    Host host;
    QStringList alerts;
    // Declared last so that it is destroyed first: it holds a pointer to the host and uses files
    // in the temporary folder.
    std::unique_ptr<QVMultiFeedWndController> window;
};

} // namespace

TEST_F(MultiFeedWindow, TheOnlySheetMarkedForDeletionClosesWithoutAQuestion) {
    // The stored setting marks the sheet as soon as the window opens, which is why the delete icon
    // is there without a click.
    host.deleteSetting = 1;
    MultiFeedScanState s = sheetsOf({2});
    ASSERT_EQ(window->openWnd(0, s), 0);
    EXPECT_TRUE(window->multiFeedMode());
    EXPECT_EQ(window->messageText(), "MultiFeedOccur.");
    EXPECT_EQ(window->saveButton()->text(), "MultiFeedFinishScan.");
    EXPECT_TRUE(window->largeImage()->deleteIcon());
    window->saveAction();
    EXPECT_FALSE(window->isWindowOpenning());
    // The window changes the caller's state in place, so the test sees the removal in its own
    // variable.
    EXPECT_TRUE(s.sheets.empty());
    EXPECT_TRUE(host.calls.contains("sendEndInfo(0)")) << host.calls.join(", ").toStdString();
    EXPECT_TRUE(host.calls.contains("setting13=1")) << "the mark is kept for the next review";
    EXPECT_EQ(host.windowTypes, (std::vector<int>{9, 0}));
}

TEST_F(MultiFeedWindow, RepeatedSheetsAreDroppedOnNoAndKeptWithoutTheBox) {
    MultiFeedScanState s = sheetsOf({1, 4, 1, 4, 1});
    ASSERT_EQ(window->openWnd(0, s), 0);
    EXPECT_FALSE(window->multiFeedMode());
    EXPECT_EQ(window->detailText(), "MultiFeedRepeatMsg.");
    EXPECT_TRUE(window->continueButton()->isHidden());
    ASSERT_FALSE(window->deleteCheckBox()->isHidden());
    EXPECT_TRUE(window->deleteCheckBox()->isChecked());
    // A repeated sheet that is to be dropped gets 0 and the others are numbered without a gap, so
    // the total is 3 and not 5.
    EXPECT_EQ(window->strip()->numbers().numbers, (std::vector<int>{1, 0, 2, 0, 3}));
    EXPECT_EQ(window->strip()->numbers().denominator, 3);
    window->deleteCheckBox()->setChecked(false);
    EXPECT_EQ(window->strip()->numbers().numbers, (std::vector<int>{1, 2, 3, 4, 5})) << "kept and numbered";
    // Checked again so that No below drops the two repeats, taking five sheets to three.
    window->deleteCheckBox()->setChecked(true);

    // Return in this mode is Save: the confirmation asks first.
    key(Qt::Key_Return);
    ASSERT_TRUE(window->sheet() && window->sheet()->isWindowOpenning());
    EXPECT_EQ(window->sheet()->textAbove(), "DeleteConfirmMsg.");
    window->sheet()->button(2)->click(); // No: keep the result without the repeated sheets
    EXPECT_FALSE(window->isWindowOpenning());
    EXPECT_EQ(s.sheets.size(), 3u);
    EXPECT_EQ(s.latestScanCount, 3);
    EXPECT_TRUE(host.calls.contains("sendEndInfo(0)"));
}

TEST_F(MultiFeedWindow, YesCancelsTheScanAndCancelKeepsTheWindow) {
    MultiFeedScanState s = sheetsOf({1, 1, 2});
    ASSERT_EQ(window->openWnd(0, s), 0);
    window->saveAction();
    ASSERT_TRUE(window->sheet());
    window->sheet()->button(1)->click(); // Cancel
    EXPECT_TRUE(window->isWindowOpenning());
    // The full list is empty, so neither opening the window nor cancelling the question has told
    // the host anything except the window type.
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(", ").toStdString();
    window->close(); // the close box asks as Save does
    ASSERT_TRUE(window->sheet() && window->sheet()->isWindowOpenning());
    window->sheet()->button(0)->click(); // Yes
    EXPECT_FALSE(window->isWindowOpenning());
    EXPECT_TRUE(host.calls.contains("doWithScanCancel(1,42)")) << host.calls.join(", ").toStdString();
    EXPECT_EQ(s.sheets.size(), 3u) << "the scan's cancel drops the files, not the window";
}

TEST_F(MultiFeedWindow, ContinueFollowsTheScannerAndCountsTheKeptSheet) {
    host.connected = false;
    MultiFeedScanState s = sheetsOf({1, 2});
    ASSERT_EQ(window->openWnd(0, s), 0);
    EXPECT_FALSE(window->continueButton()->isEnabled());
    key(Qt::Key_Return);
    EXPECT_TRUE(window->isWindowOpenning()) << "Return does nothing while the scanner is away";
    EXPECT_FALSE(host.calls.contains("continueScan"));

    // The window is not told of this change; it asks the host again only when the next line makes
    // it refresh the button.
    host.connected = true;
    window->setContinueBtnEnabled(false); // the argument does not matter: the scanner does
    ASSERT_TRUE(window->continueButton()->isEnabled());
    key(Qt::Key_Return);
    EXPECT_FALSE(window->isWindowOpenning());
    EXPECT_EQ(s.sheets.back().status, kSheetOrdinary);
    // The whole list is compared, so the order matters: the sheet is counted and the window closed
    // before the scan goes on. No end is sent to the monitor, as the scan has not ended.
    EXPECT_EQ(host.calls, (QStringList{"fedSheets=0", "addScannedPaperCount", "closeMultiFeedWindow",
                                       "setting13=0", "continueScan"}));
}

TEST_F(MultiFeedWindow, AScannerAsleepOpensItsErrorInsteadOfContinuing) {
    // The scanner is still connected, so the action is taken and only then turns to the error.
    host.awake = false;
    MultiFeedScanState s = sheetsOf({1, 2});
    ASSERT_EQ(window->openWnd(0, s), 0);
    window->continueScanAction();
    EXPECT_TRUE(host.calls.contains("sleepError"));
    EXPECT_FALSE(host.calls.contains("continueScan"));
}

TEST_F(MultiFeedWindow, MarkingTheMultiFedSheetInTheStrip) {
    MultiFeedScanState s = sheetsOf({1, 1, 2});
    ASSERT_EQ(window->openWnd(0, s), 0);
    host.needOpen = false;
    window->setNeedOpenMultiFeedWindow(false);
    // The box means the opposite of the setting: it is checked when the window need not open
    // again.
    EXPECT_TRUE(window->needOpenCheckBox(0)->isChecked());
    const QRect panel = window->strip()->deleteBackground();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_EQ(panel.x(), 3 * QVMultiFeedImageListView::kSlotWidth) << "beside the third sheet";
    // The regions are given relative to the panel, so they are moved to its corner before their
    // centre is clicked.
    click(window->strip(), QVMultiFeedImageListView::deleteRegion().translated(panel.topLeft()).center());
    EXPECT_TRUE(window->strip()->multiDelete());
    EXPECT_EQ(window->fileNeedDelete(), 1);
    EXPECT_TRUE(host.needOpen) << "marking asks for the window again next time";
    EXPECT_FALSE(window->needOpenCheckBox(0)->isEnabled());
    EXPECT_FALSE(window->needOpenCheckBox(1)->isEnabled());
    // The marked sheet loses its number at once, and the total falls from 3 to 2.
    EXPECT_EQ(window->strip()->numbers().numbers, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(window->strip()->numbers().denominator, 2);
    click(window->strip(), QVMultiFeedImageListView::keepRegion().translated(panel.topLeft()).center());
    EXPECT_FALSE(window->strip()->multiDelete());
    EXPECT_TRUE(window->needOpenCheckBox(0)->isEnabled());

    // The last sheet's page opens it enlarged; Escape goes back.
    click(window->strip(), QVMultiFeedImageListView::pageTemplate()
                               .translated(2 * QVMultiFeedImageListView::kSlotWidth, 0)
                               .center());
    EXPECT_TRUE(window->largePageShown());
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->largePageShown());
    EXPECT_TRUE(window->isWindowOpenning());
}

TEST_F(MultiFeedWindow, TwentySheetsShowTheLastElevenScrolledToTheEnd) {
    std::initializer_list<int> statuses = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    MultiFeedScanState s = sheetsOf(statuses);
    ASSERT_EQ(window->openWnd(0, s), 0);
    EXPECT_EQ(window->strip()->thumbnailCount(), 11);
    // Twenty sheets less the eleven shown give index 9, and numbers start at 1, so the strip runs
    // from 10 to 20 while the total stays 20.
    EXPECT_EQ(window->strip()->startDrawImage(), 9);
    EXPECT_EQ(window->strip()->numbers().numbers.front(), 10);
    EXPECT_EQ(window->strip()->numbers().numbers.back(), 20);
    EXPECT_EQ(window->strip()->numbers().denominator, 20);
    const QRect scroll = window->strip()->firstScroll();
    // QRect's right() is the last column inside the rectangle, so 1 is added to get the edge that
    // must meet the end of the slots.
    EXPECT_EQ(scroll.right() + 1, window->strip()->slotCount() * QVMultiFeedImageListView::kSlotWidth);
    window->helpAction();
    // The help page is itself looked up as a text, hence the full stop after the key.
    EXPECT_TRUE(host.calls.contains("help:IMFRURL."));
}
