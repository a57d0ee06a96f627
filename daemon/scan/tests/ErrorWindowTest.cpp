// The daemon's windows offscreen: the base and its sheet, the error and continue-scan window, the
// crop notice and the merge window, driven through their actions and read through their state and
// what they ask of their hosts.

#include "ScanWindows.h"

#include "Alerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Widgets need a QApplication to exist first and a process may have only one, so each test calls
// this before it builds a window. QApplication keeps a reference to argc and uses argv for its
// whole life, which is why they are static too.
QApplication& app() {
    static int argc = 1;
    static char name[] = "errorwindows";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// A string table with every key the windows need, each shown as "<key>." ("CropMsg" can be taken out).
struct Texts {
    // Looked up on each request, so a test can take a key away after windows have already opened
    // with it.
    QStringList missing;
    Texts() {
        // The text source is shared by all windows and this lambda holds a pointer to the object,
        // so only one Texts may live at a time and the destructor must clear the source. A missing
        // key gives an empty string.
        QVMonitorWndController::setTextSource([this](const QString& key) {
            return missing.contains(key) ? QString() : key + QLatin1Char('.');
        });
    }
    ~Texts() { QVMonitorWndController::setTextSource(nullptr); }
};

// Replaces the alert presenter for the life of the object, so a failure to open is recorded by
// title instead of waiting for a user. The destructor removes the lambda, which points into this
// object.
struct Alerts {
    QStringList shown;
    Alerts() {
        qv::resident::setAlertPresenter([this](const qv::resident::AlertRequest& r) {
            shown << r.title;
            return 0;
        });
    }
    ~Alerts() { qv::resident::setAlertPresenter(nullptr); }
};

// Writes each request of the window as a short string into one list. Tests join the list with
// commas and compare it whole, which checks the order of the calls and also that nothing else was
// asked. The plain queries are not recorded.
struct RecordingHost : ErrorWindowHost {
    int type = 32;
    bool connected = true;
    uint32_t pages = 0;
    QStringList calls;
    int hardwareType() const override { return type; }
    bool deviceConnected() const override { return connected; }
    void windowTypeChanged(int t) override { calls << QStringLiteral("type %1").arg(t); }
    void openReplacementError(int32_t code, int64_t secondary) override {
        calls << QStringLiteral("replace %1/%2").arg(code).arg(secondary);
    }
    void continueScan(bool afterError) override { calls << QStringLiteral("continue %1").arg(afterError); }
    void markSheetsContinued() override { calls << QStringLiteral("sheets continued"); }
    void endScan(int32_t code, bool needDelete) override {
        calls << QStringLiteral("end %1 %2").arg(code).arg(needDelete ? "delete" : "keep");
    }
    // The middle argument is left out of the record, so no test here depends on it.
    void sendMultiFeedInfo(int sheets, int, bool keep) override {
        calls << QStringLiteral("mf %1 %2").arg(sheets).arg(keep);
    }
    void sendEndInfoToMonitor() override { calls << QStringLiteral("end info"); }
    uint32_t sessionPageCount() const override { return pages; }
    void setSessionPageCount(uint32_t n) override {
        pages = n;
        calls << QStringLiteral("pages %1").arg(n);
    }
};

// The image format follows from the suffix of the name, so callers pass a name ending in .png. The
// file lives only as long as the temporary directory, which must outlast the window that reads it.
QString writePage(const QTemporaryDir& dir, const char* name, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString path = dir.filePath(QLatin1String(name));
    img.save(path);
    return path;
}

class CountingWindow : public QVMonitorWndController {
public:
    using QVMonitorWndController::QVMonitorWndController;
    int loads = 0;

protected:
    // Counts attempts, including failed ones, and accepts only "Known", so a test can tell a
    // refused name from a layout that was already built.
    bool loadLayout(const QString& name) override {
        ++loads;
        return name == QLatin1String("Known");
    }
};

} // namespace

TEST(MonitorWindows, LayoutCoverAndSheet) {
    app();
    Texts texts;
    CountingWindow w(nullptr, QStringLiteral("Known"));
    // An empty name is refused before loadLayout is reached, and the third call finds the layout
    // already built. That is why the three calls leave the count at 1.
    EXPECT_EQ(w.openLayout(QString()), kWindowOpenFailed);
    EXPECT_EQ(w.openLayout(), 0);
    EXPECT_EQ(w.openLayout(QStringLiteral("Known")), 0);
    EXPECT_EQ(w.loads, 1) << "built once";
    CountingWindow unknown(nullptr, QStringLiteral("Other"));
    EXPECT_EQ(unknown.openLayout(), kWindowOpenFailed);
    w.setEnable(true);
    EXPECT_EQ(w.cover(), nullptr);
    w.setEnable(false);
    QVMonitorWndView* cover = w.cover();
    // Disabling twice must reuse the first cover. A second one would stay behind after a single
    // setEnable(true) and keep the window blocked, so both the pointer and the number of children
    // are checked.
    w.setEnable(false);
    EXPECT_EQ(w.cover(), cover);
    EXPECT_EQ(w.findChildren<QVMonitorWndView*>().size(), 1);
    w.setEnable(true);
    EXPECT_EQ(w.cover(), nullptr);

    // Declared before the sheet so that it outlives the callback that writes into it.
    std::vector<std::pair<int, uint32_t>> pressed;
    QVSheetWndController sheet(
        [&](QVSheetWndController*, int slot, uint32_t id) { pressed.emplace_back(slot, id); });
    // The 7 is the caller's own id. The sheet hands it back with the slot, so the press of button
    // 1 below arrives as (1, 7).
    ASSERT_EQ(sheet.openWindow(7), 0);
    sheet.setButton(0, 9, true, false, false);
    EXPECT_EQ(sheet.button(0)->text(), "SheetWindowOkText.");
    // This button asks for both Return and Escape. Return wins, so no cancel slot is set until
    // slot 2 asks for Escape without being the default.
    sheet.setButton(1, kSheetCancel, true, true, true);
    EXPECT_EQ(sheet.cancelSlot(), -1) << "a default button takes only Return";
    sheet.setButton(2, kSheetNotDelete, false, false, true);
    EXPECT_EQ(sheet.cancelSlot(), 2);
    sheet.setButton(3, kSheetYes, true, false, false); // no such slot
    sheet.button(1)->click();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], std::make_pair(1, 7u));
    // One absent text is enough to refuse the opening. The sheet opened with the same table
    // earlier, so it must check the texts on each opening.
    texts.missing << QStringLiteral("SheetWindowNotApplyText");
    EXPECT_EQ(sheet.openWindow(), kSheetTextsMissing);
}

TEST(ErrorWindow, StopAsksBeforeDroppingSavedPagesAndCancelKeepsTheWindow) {
    app();
    Texts texts;
    RecordingHost host;
    QVErrorMessageWndController w(nullptr, &host, kModeError);
    // The first three values are the code, the saved pages and the sheet count. The 3 pages make
    // Stop ask first, and the 2 sheets come back in "mf 2 0".
    w.setErrorWindowMembers(42, 3, 2, 0, {}, {});
    ASSERT_EQ(w.openErrorWindow(), 0);
    EXPECT_EQ(w.viewMode(), ViewMode::MultiFeed);
    EXPECT_TRUE(w.isWindowOpenning());
    w.stopAction();
    ASSERT_TRUE(w.sheet()->isWindowOpenning());
    EXPECT_EQ(w.sheet()->textAbove(), "DeleteConfirmMsg.");
    EXPECT_EQ(w.sheet()->button(0)->text(), "SheetWindowYesText.");
    // Return must land on Cancel, so a stray key press leaves the window and the scan as they are.
    EXPECT_TRUE(w.sheet()->button(1)->isDefault());
    w.sheet()->button(1)->click(); // Cancel
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(host.calls.join(',').contains("end"));
    // This call reaches the host with nothing: the final list has no "continue" entry, and the
    // next Stop still opens the sheet.
    w.continueScan();
    w.stopAction();
    w.sheet()->button(0)->click(); // Yes: keep the pages
    EXPECT_FALSE(w.isVisible());
    // "type 0" comes first, so the host already knows the window is closed when the multi-feed
    // answer and then the end of the scan arrive.
    EXPECT_EQ(host.calls.join(','), "type 1,type 0,mf 2 0,end 42 keep");
}

// What the windows tell the run of whether a scan may go on, which the page loop and the device
// classes ask: the continue-scan window 2, an error window that lets the scan go on 3, one that
// does not or that shows a sheet 1, a closed window 0.
TEST(ErrorWindow, WhetherTheScanMayGoOnFollowsTheWindowAndItsSheet) {
    app();
    Texts texts;
    struct AnsweringHost : RecordingHost {
        QStringList answers;
        // RecordingHost leaves this one out and can still be created, so the host base has a body
        // for it. Only this test needs the answers.
        void continueAnswerChanged(bool continueWindow, int answer) override {
            answers << QStringLiteral("%1 %2").arg(continueWindow ? "continue" : "error").arg(answer);
        }
    };
    AnsweringHost host;
    QVErrorMessageWndController w(nullptr, &host, kModeError);
    w.setErrorWindowMembers(42, 3, 2, 0, {}, {});
    // A code that can be continued is already set, but the answer stays 0 until the window opens.
    EXPECT_EQ(w.continueAnswer(), 0);
    ASSERT_EQ(w.openErrorWindow(), 0);
    EXPECT_TRUE(w.bContinueScan());
    EXPECT_EQ(w.continueAnswer(), 3);
    w.stopAction();
    ASSERT_TRUE(w.sheet()->isWindowOpenning());
    EXPECT_EQ(w.continueAnswer(), 1) << "a sheet is shown";
    w.sheet()->button(1)->click(); // Cancel
    EXPECT_EQ(w.continueAnswer(), 3);
    w.closeWindow();
    EXPECT_EQ(w.continueAnswer(), 0);
    // Opening reports twice, first 1 and then 3, so a listener must take the latest value and not
    // the first. The sheet brings back 1, Cancel restores 3 and closing gives 0.
    EXPECT_EQ(host.answers.join(','), "error 1,error 3,error 1,error 3,error 0");

    AnsweringHost stopped;
    QVErrorMessageWndController e(nullptr, &stopped, kModeError);
    e.setErrorWindowMembers(3, 0, 0, 0, {}, {});
    ASSERT_EQ(e.openErrorWindow(), 0);
    EXPECT_FALSE(e.bContinueScan());
    EXPECT_EQ(e.continueAnswer(), 1) << "an error the scan cannot go on from";
    e.closeWindow();

    AnsweringHost more;
    QVErrorMessageWndController c(nullptr, &more, kModeContinue);
    c.setErrorWindowMembers(39, 2, 2, 0, {}, {});
    ASSERT_EQ(c.openContinueScanWindow(), 0);
    EXPECT_EQ(c.continueAnswer(), 2);
    c.buttonNamed("m_btnContinue")->click();
    // The continue-scan window reports 2 directly, without a 1 before it, and pressing Continue
    // closes it and gives 0.
    EXPECT_EQ(more.answers.join(','), "continue 2,continue 0");
}

TEST(ErrorWindow, CloseBoxStopsOnceAndCropCodesKeepTheirDecisions) {
    app();
    Texts texts;
    RecordingHost host;
    QVErrorMessageWndController w(nullptr, &host, kModeError);
    w.setErrorWindowMembers(-50008, 0, 1, 0, {}, {});
    ASSERT_EQ(w.openErrorWindow(), 0);
    // This window is never opened: onOpen alone fills in its texts, which gives the expected
    // message without writing it out. It shares the host, and the count of 3 calls below shows
    // that it asked for nothing.
    QVErrorMessageWndController same(nullptr, &host, kModeError);
    same.setErrorWindowMembers(152, 0, 1, 0, {}, {});
    ErrorKeyInputs in152;
    in152.code = 152;
    in152.hardwareType = host.type;
    same.onOpen(in152);
    EXPECT_EQ(w.message(), same.message()) << "shown with the texts of 152";
    // Only the display uses 152. The window keeps the original code, because the decision to
    // delete and the code sent to endScan depend on it.
    EXPECT_EQ(w.getErrorCode(), -50008);
    w.close(); // the close box
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(host.calls.join(','), "type 1,type 0,end -50008 delete");
    // Qt delivers a close event again here. Without a guard the scan would be ended a second time.
    w.close();
    EXPECT_EQ(host.calls.size(), 3) << "an action already closed the window";
    // Escape on the error view stops as well.
    RecordingHost host2;
    QVErrorMessageWndController w2(nullptr, &host2, kModeError);
    w2.setErrorWindowMembers(3, 0, 1, 0, {}, {});
    ASSERT_EQ(w2.openErrorWindow(), 0);
    w2.escapeAction();
    // There are no saved pages, so Stop has nothing to confirm and ends at once. With pages, code
    // 3 would open the sheet first.
    EXPECT_EQ(host2.calls.last(), "end 3 keep");
}

// Codes whose head line carries the code itself read as sentences from the shipped English table:
// the code in place of its placeholder, never a key or a bare placeholder.
TEST(ErrorWindow, HeadLinesThatCarryTheirCodeReadFromTheShippedTable) {
    // No Texts object is created here on purpose, since its invented strings would hide the
    // shipped table. This also relies on earlier tests having cleared their text source.
    app();
    RecordingHost host;
    for (const int code : {152, 12296, 12297, 16385}) {
        QVErrorMessageWndController w(nullptr, &host, kModeError);
        ErrorKeyInputs in;
        in.code = code;
        in.hardwareType = host.type;
        w.onOpen(in);
        const QString head = w.headLine();
        EXPECT_TRUE(head.contains(QString::number(code))) << code << ": " << head.toStdString();
        EXPECT_FALSE(head.contains(u'%')) << code << ": " << head.toStdString();
        EXPECT_TRUE(head.endsWith(u'.')) << code << ": " << head.toStdString();
    }
}

TEST(ErrorWindow, ThumbnailsAndTheEnlargedPage) {
    app();
    Texts texts;
    QTemporaryDir dir;
    RecordingHost host;
    QVErrorMessageWndController w(nullptr, &host, kModeErrorDouble);
    w.setErrorWindowMembers(2, 3, 3, 0, {}, writePage(dir, "back.png", QSize(400, 600)));
    ASSERT_EQ(w.openErrorWindow(), 0);
    auto* front = w.findChild<QLabel*>(QStringLiteral("m_viewLastScan"));
    auto* back = w.findChild<QLabel*>(QStringLiteral("m_viewLastScanBack"));
    ASSERT_TRUE(front && back);
    EXPECT_TRUE(front->pixmap().isNull());
    const QStringList frontTexts = [&] {
        QStringList t;
        // isHidden tells whether the label itself was hidden. isVisible would also depend on its
        // parents being on screen.
        for (QLabel* l : front->findChildren<QLabel*>())
            if (!l->isHidden()) t << l->text();
        return t;
    }();
    EXPECT_EQ(frontTexts, QStringList{"ErrTxtNoImg."});
    // The height limits the scale: 600 becomes 190, and 400 * 190 / 600 is 126.67, cut to 126.
    EXPECT_EQ(back->pixmap().size(), QSize(126, 190)) << "fitted into the frame keeping its shape";
    w.exchangeLastPage(false);
    EXPECT_FALSE(w.enlargedShown()) << "no front page to enlarge";
    w.exchangeLastPage(true);
    EXPECT_TRUE(w.enlargedShown());
    // Escape works in two steps: it leaves the enlarged page if one is shown and stops the scan
    // only otherwise. Asking in the other order would end the scan for a user who just wanted to
    // go back.
    w.escapeAction();
    EXPECT_FALSE(w.enlargedShown());
    EXPECT_TRUE(w.isVisible()) << "Escape first leaves the enlarged page";
    EXPECT_TRUE(w.isScanAllWhitePage(3, {}, dir.filePath("back.png")));
    EXPECT_FALSE(w.isScanAllWhitePage(4, {}, {}));
}

TEST(ErrorWindow, ContinueGoesOnOrReportsTheLostDevice) {
    app();
    Texts texts;
    RecordingHost host;
    QVErrorMessageWndController w(nullptr, &host, kModeContinue);
    w.setErrorWindowMembers(39, 2, 2, 0, {}, {});
    ASSERT_EQ(w.openContinueScanWindow(), 0);
    EXPECT_TRUE(w.canContinueScan());
    EXPECT_EQ(w.windowTitle(), "ErrTxtContinueWndTitle.");
    w.buttonNamed("m_btnContinue")->click();
    // The sheets are marked before the scan goes on. The 0 after "continue" says that this is not
    // a continuation after an error.
    EXPECT_EQ(host.calls.join(','), "type 5,type 0,sheets continued,continue 0");

    RecordingHost gone;
    gone.type = 40;
    gone.connected = false;
    QVErrorMessageWndController w2(nullptr, &gone, kModeError);
    w2.setErrorWindowMembers(2, 2, 2, 0, {}, {});
    ASSERT_EQ(w2.openErrorWindow(), 0);
    w2.resumeAction();
    // The lost device is noticed only when Continue is chosen. The window closes first, then a
    // replacement error with code 54 is requested, and no "continue" is sent.
    EXPECT_EQ(gone.calls.join(','), "type 1,type 0,replace 54/0");

    // Finish in the continue-scan window of a model that ends the scan through the image monitor.
    RecordingHost finish;
    QVErrorMessageWndController w3(nullptr, &finish, kModeContinue);
    w3.setErrorWindowMembers(39, 2, 2, 0, {}, {});
    ASSERT_EQ(w3.openContinueScanWindow(), 0);
    w3.buttonNamed("m_btnFinishOrQuit")->click();
    EXPECT_EQ(finish.calls.join(','), "type 5,type 0,sheets continued,end info");
}

TEST(CropMessageWindow, OkBoxAndFailures) {
    app();
    Texts texts;
    Alerts alerts;
    struct Host : CropMessageHost {
        QStringList calls;
        void turnCropReportOff() override { calls << "off"; }
        void cropMsgWindowCloseCallBack() override { calls << "closed"; }
    } host;
    QVCropMessageWndController never(&host);
    // Closing a window that never opened returns an error and must not call the host back, which
    // would otherwise take it for an answered notice.
    EXPECT_EQ(never.closeWindow(), kSheetTextsMissing);
    EXPECT_TRUE(host.calls.isEmpty());

    QVCropMessageWndController w(&host);
    ASSERT_EQ(w.openWindow(), 0);
    EXPECT_EQ(w.messageText(), "CropMsg.");
    w.okAction();
    EXPECT_EQ(host.calls, QStringList{"closed"}) << "the box off leaves the setting";
    ASSERT_EQ(w.openWindow(), 0);
    w.checkBox()->setChecked(true);
    w.okAction();
    // The list runs on from the first opening. With the box ticked the setting is turned off
    // before the close callback, so the host sees the new setting when it is told the notice is
    // gone.
    EXPECT_EQ(host.calls, (QStringList{"closed", "off", "closed"}));

    texts.missing << QStringLiteral("CropMsg");
    QVCropMessageWndController bare(&host);
    EXPECT_EQ(bare.onOpen(), kWindowOpenFailed);
    // The failure comes back as a different code from the one onOpen gives, and the two calls
    // together raise exactly one alert.
    EXPECT_EQ(bare.openWindow(), kSheetTextsMissing);
    EXPECT_FALSE(bare.isVisible());
    EXPECT_EQ(alerts.shown, QStringList{"Crop Message Window Failed to Open!"});
}

TEST(MergeWindow, ArrangementTurnsOkAndCancel) {
    app();
    Texts texts;
    QTemporaryDir dir;
    struct Host : MergeWindowHost {
        QStringList calls;
        QVariantMap sent;
        void setStopScanForForceMerge(bool on) override { calls << QStringLiteral("stop %1").arg(on); }
        void windowTypeChanged(int t) override { calls << QStringLiteral("type %1").arg(t); }
        void send(int row, const QVariantMap& m) override {
            calls << QStringLiteral("send %1").arg(row);
            sent = m;
        }
        void waitImageProcessComplete(int k) override { calls << QStringLiteral("wait %1").arg(k); }
        void openContinueScanWindow(int32_t code, int64_t) override {
            calls << QStringLiteral("continue %1").arg(code);
        }
        void setDoA3AutoMerge(int v) override { calls << QStringLiteral("merge %1").arg(v); }
    } host;
    QVFrontBackMergeWndController w(&host);
    w.setWindowMembers(writePage(dir, "f.png", QSize(200, 300)), writePage(dir, "b.png", QSize(200, 300)), 0,
                       1);
    EXPECT_TRUE(w.highQuality());
    ASSERT_EQ(w.openWindow(), 0);
    EXPECT_EQ(w.arrangement(), 1);
    // The front stays 200 by 300 and the turned back is 300 by 200, so the width is 200 + 300 and
    // the height is the larger one, 300.
    EXPECT_EQ(w.previewImage().size(), QSize(500, 300)) << "the back page turned a quarter beside the front";
    w.imageRightRotateAction();
    // The angle counts the other way round from the button: one turn to the right goes from 0 to
    // 270, not to 90.
    EXPECT_EQ(w.degree(), 270);
    EXPECT_EQ(w.previewImage().size(), QSize(300, 500));
    w.radio(3)->click();
    EXPECT_EQ(w.arrangement(), 3);
    EXPECT_EQ(w.degree(), 0) << "a new arrangement drops the turn";
    // The size is the same as after the turn above, so it cannot show that the turn was dropped.
    // Only the check of degree does.
    EXPECT_EQ(w.previewImage().size(), QSize(300, 500));
    w.okAction();
    EXPECT_TRUE(w.imgMergeHandling());
    EXPECT_FALSE(w.radio(1)->isEnabled());
    // There is no "type 0" in the list: after OK the window stays open with its choices locked
    // while the merge is handled.
    EXPECT_EQ(host.calls.join(','), "stop 1,type 18,send 76,wait 3");
    EXPECT_EQ(host.sent.value("EventID").toString(), "smfm");

    host.calls.clear();
    QVFrontBackMergeWndController c(&host);
    c.setWindowMembers(writePage(dir, "big.png", QSize(2100, 100)), {}, 0, 0);
    EXPECT_FALSE(c.highQuality());
    ASSERT_EQ(c.openWindow(), 0);
    c.exchangeLastPage();
    EXPECT_TRUE(c.enlargedShown());
    // Cancel closes the window even from the enlarged page. The -99 is set before the
    // continue-scan window is requested, so the host already holds it when that window opens.
    c.cancelAction();
    EXPECT_EQ(host.calls.join(','), "stop 1,type 18,type 0,stop 0,merge -99,continue 39");
}

// The turn buttons: the right one at the end of the row and the left one before it; in a
// right-to-left interface the left one follows the right one, each with its picture after its title.
TEST(MergeWindow, TurnButtonsInBothDirections) {
    app();
    Texts texts;
    QTemporaryDir dir;
    MergeWindowHost host;
    const QString front = writePage(dir, "f.png", QSize(200, 300));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Set before the window is built, so that its layout is made for this direction from the
        // start.
        QApplication::setLayoutDirection(direction);
        QVFrontBackMergeWndController w(&host);
        w.setWindowMembers(front, front, 0, 0);
        ASSERT_EQ(w.openWindow(), 0);
        const QRect left = w.rotateButton(false)->geometry(), right = w.rotateButton(true)->geometry();
        if (direction == Qt::LeftToRight) {
            // QRect::right() is the last pixel inside the rectangle, so the extra 1 gives the true
            // gap: a button ending at pixel 79 and one starting at 90 are 10 apart.
            EXPECT_EQ(right.left() - left.right() - 1, 10);
            EXPECT_GT(right.left(), left.left());
        } else {
            EXPECT_EQ(left.left() - right.right() - 1, 10);
            EXPECT_EQ(w.rotateButton(true)->layoutDirection(), Qt::RightToLeft)
                << "the picture after the title";
        }
        w.closeWindow();
    }
    // The direction belongs to the application that all tests share, so it is put back for the
    // tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}
