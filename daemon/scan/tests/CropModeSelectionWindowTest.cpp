// The crop-mode selection window offscreen: the two choices and their thumbnails, the keyboard,
// and its three ways out as the scan session and the coordinator hear of them.

#include "QVScanCropModeSelectionWndController.h"

#include "Alerts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::resident::scan;

namespace {

// The application is built on the first call and shared by later ones, as a process may hold just
// one. QApplication keeps a reference to argc and uses argv for its whole life, so both are static
// rather than locals of the call.
QApplication& app() {
    static int argc = 1;
    static char name[] = "cropmodewindow";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Stands in for the scan session and the coordinator. What the window tells them is written down
// as text in the order it arrives, so a test compares a whole sequence at once; what the window
// asks them is answered from the plain fields, which a test sets before openWnd().
struct Host : CropModeSelectionHost {
    // Mutable because recorded() is const and still has to lock.
    mutable std::mutex lock;
    QStringList calls;
    QStringList multiCrop, book;
    int eScan = 0;
    // With the default false, launchImgConfirm() reports a failed start, which is what sends
    // okAction() down its error path.
    bool launches = false;
    std::map<QString, int> config;
    void record(const QString& call) {
        std::lock_guard<std::mutex> g(lock);
        calls << call;
    }
    // Waits up to ten seconds for the global thread pool before copying the list, so calls made
    // from pool threads are in it. The wait must come before the lock: a worker blocked in
    // record() could not finish while this thread held the mutex.
    QStringList recorded() const {
        QThreadPool::globalInstance()->waitForDone(10000);
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    QStringList pagesOfMode(int mode) const override { return mode == kCropModeBook ? book : multiCrop; }
    // The counts 8 and 5 differ from the lengths of the page lists (1 and 4), so a test can tell
    // the session's number from a count of files or thumbnails.
    int pageCountOfMode(int mode) const override { return mode == kCropModeBook ? 8 : 5; }
    int scannedSheetCount() const override { return 3; }
    int eScanMode() const override { return eScan; }
    QStringList cropInfoPlists() const override { return {"/work/CropInfo/1.plist"}; }
    void setCropModeForQVCrop(int mode) override { record(QStringLiteral("mode=%1").arg(mode)); }
    void setPlistByModeForCrop(int v) override { record(QStringLiteral("plist=%1").arg(v)); }
    bool launchImgConfirm(const QStringList& plists, const QString& type) override {
        record(QStringLiteral("launch(%1,%2)").arg(plists.join(',')).arg(type));
        return launches;
    }
    // Written in base 16 without a prefix, so 0xb001ffff is recorded as "result=b001ffff".
    void setLastResult(uint32_t code) override { record(QStringLiteral("result=%1").arg(code, 0, 16)); }
    void postOcurError() override { record("OcurError"); }
    void launchOCRProcessAfterImgConfirm() override { record("launchOCR"); }
    void sendCropInfoToQvhImgMonitor() override { record("sendCropInfo"); }
    void sendEndInfoToMonitor(bool c) override { record(QStringLiteral("sendEndInfo(%1)").arg(c)); }
    void doWithScanCancel(bool d, int32_t code) override {
        record(QStringLiteral("doWithScanCancel(%1,%2)").arg(d).arg(code));
    }
    void windowTypeChanged(int t) override { record(QStringLiteral("windowType=%1").arg(t)); }
    void openHelpPage(const QString& page) override { record("help:" + page); }
    // A key that was never stored gives -1, the value that makes cropModeWindowFrame() fall back
    // to the current position and the minimum size.
    int mainConfigValue(const QString& key) const override {
        const auto v = config.find(key);
        return v == config.end() ? -1 : v->second;
    }
    // Stored without being recorded, so saving the frame adds nothing to the sequences the tests
    // compare.
    void setMainConfigValue(const QString& key, int value) override { config[key] = value; }
};

class CropModeWindow : public ::testing::Test {
protected:
    // The order matters: the application must exist before a widget is made, and the text source,
    // the alert presenter and the page lists are in place before the window can ask for them.
    void SetUp() override {
        app();
        // Each text comes back as its key with a full stop added. An expected value such as
        // "MultiCrop_Select_Method." therefore proves that the text went through the source and
        // that the bare key was not shown.
        QVMonitorWndController::setTextSource([](const QString& key) { return key + QLatin1Char('.'); });
        qv::resident::setAlertPresenter([this](const qv::resident::AlertRequest& r) {
            alerts << r.title;
            return 0;
        });
        // Two of the four paths can be loaded; the missing file and the text file sit between
        // them, so a page after a bad one has to be reached too.
        host.multiCrop = {page("m1.png"), dir.filePath("missing.png"), notAnImage(), page("m2.png")};
        host.book = {page("b1.png")};
        window = std::make_unique<QVScanCropModeSelectionWndController>(&host);
    }
    // Pool work is finished before the window goes, so no task meets a destroyed window. The
    // presenter captures this fixture and must be taken out before the fixture dies, or a later
    // alert would use a dangling pointer.
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone(10000);
        window.reset();
        QVMonitorWndController::setTextSource(nullptr);
        qv::resident::setAlertPresenter(nullptr);
    }
    QString page(const char* name) {
        QImage img(60, 80, QImage::Format_RGB32);
        img.fill(QColor(40, 90, 160));
        const QString path = dir.filePath(QLatin1String(name));
        img.save(path);
        return path;
    }
    // The suffix promises a picture but the content is text, so only an attempt to load it shows
    // the difference. The QFile closes and flushes as it leaves scope, before the window reads the
    // path.
    QString notAnImage() {
        const QString path = dir.filePath("text.png");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture");
        return path;
    }
    // sendEvent() delivers at once and straight to the window, whichever widget has the focus, so
    // the result can be checked on the next line.
    void key(int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }
    // Sends a press and no release, so the choices must react to the press itself.
    static void click(QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    QTemporaryDir dir;
    Host host;
    QStringList alerts;
    // Declared after the host it points to, so it is also destroyed before it.
    std::unique_ptr<QVScanCropModeSelectionWndController> window;
};

} // namespace

// Each stored value is judged by itself. In the last row the width 800 is kept, the height 300
// rises to 400, x = -5 gives way to the current 30 and y = 60 stays. With nothing stored the
// position is the current one, but the size is the minimum, not the current 600 x 450.
TEST(CropModeWindowFrame, StoredGeometryIsKeptWithinTheMinimum) {
    const QSize minimum(560, 400);
    const QRect current(30, 40, 600, 450);
    struct Case {
        int w, h, x, y;
        QRect frame;
    } cases[] = {{700, 500, 10, 20, {10, 20, 700, 500}},
                 {100, 100, 10, 20, {10, 20, 560, 400}},
                 {-1, -1, -1, -1, {30, 40, 560, 400}},
                 {800, 300, -5, 60, {30, 60, 800, 400}}};
    for (const Case& c : cases)
        EXPECT_EQ(cropModeWindowFrame(c.w, c.h, c.x, c.y, minimum, current), c.frame) << c.w << "x" << c.h;
}

TEST_F(CropModeWindow, OpensOnMultiCropWithTheLoadablePages) {
    ASSERT_EQ(window->openWnd(), 0);
    EXPECT_EQ(window->cropMode(), kCropModeMultiCrop);
    EXPECT_TRUE(window->item(kCropModeMultiCrop)->isSelected());
    EXPECT_FALSE(window->item(kCropModeBook)->isSelected());
    EXPECT_EQ(window->item(kCropModeBook)->caption(), "CropSelectItemViewPaperTypeBook.");
    EXPECT_EQ(window->methodText(), "MultiCrop_Select_Method.");
    EXPECT_EQ(window->thumbnails()->count(), 2)
        << "a missing file and a file that is no picture are left out";
    EXPECT_EQ(window->pageCountText(), "5") << "the count is the session's";
    EXPECT_EQ(window->sheetCountText(), "3");
    EXPECT_TRUE(window->okButton()->isEnabled());
    // Of the two choices just the selected one is a tab stop; the other is reached with the arrow
    // keys.
    EXPECT_EQ(window->keyViewLoop(),
              (QList<QWidget*>{window->item(kCropModeMultiCrop), window->findChild<QWidget*>("m_btnHelp"),
                               window->okButton(), window->finishButton()}));
    window->helpAction();
    EXPECT_TRUE(host.recorded().contains("help:CropSelectWndHelpURL."));
}

TEST_F(CropModeWindow, ChoosingTheModeReloadsOnlyOnAChange) {
    ASSERT_EQ(window->openWnd(), 0);
    // Opening may load previews itself, so the checks count from here and not from zero.
    const int reloads = window->previewReloads();
    click(window->item(kCropModeBook));
    EXPECT_EQ(window->cropMode(), kCropModeBook);
    EXPECT_EQ(window->methodText(), "CurveMend_Select_Method.");
    EXPECT_EQ(window->thumbnails()->count(), 1);
    EXPECT_EQ(window->pageCountText(), "8");
    EXPECT_EQ(window->previewReloads(), reloads + 1);

    window->selectScannedImage(0);
    EXPECT_EQ(window->thumbnails()->currentRow(), 0);
    EXPECT_EQ(window->keyViewLoop().size(), 3) << "after a thumbnail the loop leaves the choices out";
    click(window->item(kCropModeBook));
    EXPECT_EQ(window->previewReloads(), reloads + 1) << "the same mode does not reload";
    EXPECT_EQ(window->thumbnails()->currentItem(), nullptr) << "but drops the thumbnail's selection";

    // Up from the selected book choice goes to multi-crop; Down from there back to book.
    window->item(kCropModeBook)->setKeyWindow(true);
    key(Qt::Key_Up);
    EXPECT_EQ(window->cropMode(), kCropModeMultiCrop);
    window->item(kCropModeMultiCrop)->setKeyWindow(true);
    key(Qt::Key_Down);
    EXPECT_EQ(window->cropMode(), kCropModeBook);
    // The focus flag is set by hand on the choice, as the window is tested without a real focus
    // change.
    window->item(kCropModeBook)->setKeyWindow(false);
    key(Qt::Key_Up);
    EXPECT_EQ(window->cropMode(), kCropModeBook) << "without the focus the arrow is swallowed";
}

TEST_F(CropModeWindow, WithoutCorrectionReturnFinishesWithTheMode) {
    // This scan mode leaves no correction to offer: OK is disabled with a tip, and Return takes
    // the finishing way instead.
    host.eScan = 1;
    host.config = {{"CropMode Selection Window Width", 100}, {"CropMode Selection Window Height", 100}};
    ASSERT_EQ(window->openWnd(), 0);
    EXPECT_EQ(window->size(), window->minimumSize()) << "a stored size below the minimum";
    EXPECT_FALSE(window->okButton()->isEnabled());
    EXPECT_EQ(window->okButton()->toolTip(), "CropModeSelect_CheckCorrect_Tip.");
    key(Qt::Key_Return);
    EXPECT_FALSE(window->isWindowOpenning());
    // The mode and the plist are set before the OCR step is launched, and the end message comes
    // last. The full list is compared, so an extra or swapped call fails as well.
    EXPECT_EQ(host.recorded(), (QStringList{"windowType=0", "mode=0", "plist=0", "launchOCR", "sendCropInfo",
                                            "sendEndInfo(0)"}));
    EXPECT_EQ(host.config["CropMode Selection Window Width"], window->minimumWidth())
        << "the frame is stored";
}

// The host refuses the launch, so the scan ends with an error code and an error notice, with no
// OCR step after it. The window is closed all the same.
TEST_F(CropModeWindow, CorrectStartsTheCorrectionProgramOrFailsTheScan) {
    ASSERT_EQ(window->openWnd(), 0);
    click(window->item(kCropModeBook));
    window->okAction();
    EXPECT_FALSE(window->isWindowOpenning());
    EXPECT_EQ(host.recorded(),
              (QStringList{"windowType=0", "mode=1", "plist=0", "launch(/work/CropInfo/1.plist,2)",
                           "result=b001ffff", "OcurError"}));
}

TEST_F(CropModeWindow, ClosingAsksAndEachAnswerEndsItsWay) {
    ASSERT_EQ(window->openWnd(), 0);
    key(Qt::Key_Escape);
    ASSERT_TRUE(window->sheet()->isWindowOpenning());
    EXPECT_EQ(window->sheet()->textAbove(), "DeleteConfirmMsg.");
    window->sheet()->button(1)->click(); // Cancel
    EXPECT_TRUE(window->isWindowOpenning());
    // Even the window type is not reported yet; that happens when the window really closes, so a
    // cancelled question leaves no trace in the host.
    EXPECT_TRUE(host.recorded().isEmpty());
    window->close(); // the close box asks as well
    ASSERT_TRUE(window->sheet()->isWindowOpenning());
    window->sheet()->button(0)->click(); // Yes: the scan ends normally with the mode
    EXPECT_FALSE(window->isWindowOpenning());
    EXPECT_EQ(host.recorded(), (QStringList{"windowType=0", "mode=0", "plist=0", "launchOCR", "sendCropInfo",
                                            "doWithScanCancel(0,0)"}));

    // The first window has ended its scan, so the third answer needs a window and a host of its
    // own. Cancelling passes on neither a mode nor a plist value, and the first argument of
    // doWithScanCancel() turns to 1.
    Host other;
    QVScanCropModeSelectionWndController second(&other);
    ASSERT_EQ(second.openWnd(), 0);
    second.escBtnClickedAction();
    second.sheet()->button(2)->click(); // No: the scan is cancelled
    EXPECT_EQ(other.recorded(), (QStringList{"windowType=0", "doWithScanCancel(1,0)"}));
}
