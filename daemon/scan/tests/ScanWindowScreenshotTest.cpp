// Pictures of the scan windows on a virtual X server, compared with the goldens in tests/goldens
// within a tolerance: the error window with both sides, the continue-scan window, the crop notice
// and the merge window. Skipped without Xvfb; QV_UPDATE_GOLDENS=<names> writes the goldens instead.

#include "QVMultiFeedWndController.h"
#include "QVScanCropModeSelectionWndController.h"
#include "ScanWindows.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::resident::scan;
using qv::testing::VirtualDisplay;

namespace {

// Built once on the first call and kept to the end of the program, so the returned reference stays
// valid for the text source. These words are drawn into the pictures: a changed text needs its
// goldens written again.
const QHash<QString, QString>& englishTexts() {
    static const QHash<QString, QString> texts{
        {"ErrTxtWndTitle", "Scan Error"},
        {"00000003", "A scanner error occurred."},
        {"00000103", "Check the scanner, then press Stop to keep the pages saved so far."},
        {"00000027", "Load more paper to go on."},
        {"00000127",
         "Load the next sheets and press Continue Scanning, or Finish Scanning to keep the pages."},
        {"ErrTxtContinueWndTitle", "Continue Scanning"},
        {"ErrBtnContinue", "Continue Scanning"},
        {"ErrBtnStop", "Stop"},
        {"ErrBtnFinish", "Finish Scanning"},
        {"ErrTxtFace", "Front"},
        {"ErrTxtBack", "Back"},
        {"ErrTxtNoImg", "No image"},
        {"ErrTxtEnlargePrompt", "Click to enlarge"},
        {"ErrTxtSheetNumTitle", "Sheets scanned:"},
        {"ErrTxtSheetNumUnit", " sheet(s)"},
        {"ErrTxtTrouble", "Troubleshooting"},
        {"CropMsg", "The pages could not be cropped to the document size. Check that the document is "
                    "placed straight and that its edges are visible."},
        {"CropMsgCheck", "Do not show this message again"},
        {"SheetWindowOkText", "OK"},
        {"SheetWindowCancelText", "Cancel"},
        {"ForceMergeTitle", "Merge Front and Back"},
        {"ForceMergeDescription", "Choose how the two sides are joined into one page."},
        {"ForceMergeLeft1Right2", "Front left, back right"},
        {"ForceMergeLeft2Right1", "Back left, front right"},
        {"ForceMergeTop1Down2", "Front on top, back below"},
        {"ForceMergeTop2Down1", "Back on top, front below"},
        {"ForceMergeLeftRotate", "Rotate Left"},
        {"ForceMergeRightRotate", "Rotate Right"},
        {"ForceMergeHandling", "Merging..."},
        {"Crop_Select_Window_Title", "Page Handling"},
        {"Crop_Select_Title", "Choose how the scanned pages are cut"},
        {"Crop_Select_Saved", "Saved:"},
        {"ErrTxtSheetCountUnit", " page(s)"},
        {"Crop_Select_Correct", "Correct..."},
        {"Crop_Select_Finish", "Finish"},
        {"CropSelectItemViewPaperTypeCut", "Several documents on a page"},
        {"CropSelectItemViewPaperTypeBook", "A book spread"},
        {"MultiCrop_Select_Method", "Multi-crop"},
        {"MultiCrop_Select_Detail", "Each document on the page becomes a page of its own."},
        {"MultiFeedOccur", "Two sheets were fed together"},
        {"MultiFeedOccurMsg", "Keep or delete the marked sheet, then continue scanning or finish."},
        {"MultiFeedFinishScan", "Finish Scanning"},
        {"MultiFeedContinueScan", "Continue Scanning"},
        {"MultiFeedNotOpenWindow", "Do not show this window"},
        {"MultiFeedHelpText", "How to avoid multi-feeds"},
        {"MultiMessage", "Multi-feed"},
        {"MultiUnDeleteTitle", "Keep"},
        {"MultiUnDeleteMessage", "Save this sheet"},
        {"MultiDeleteTitle", "Delete"},
        {"MultiDeleteMessage", "Scan it again"},
        {"TimerScanWindowTitle", "Timed Scan"},
        {"TimerScanTitle", "Timed Scan"},
        {"ContinueScanBtn", "Stop Scanning"},
        {"PauseScanBtn", "Pause"},
        {"Scanning", "Scanning..."},
        {"BeforeNextScan", "Next scan in"},
        {"Seconds", "seconds"},
        {"ScanWindowPageCount", "Pages scanned: %1"},
    };
    return texts;
}

// A page with a dark band at its top, so that turns and placement show.
QString writePage(const QTemporaryDir& dir, const char* name, QSize size, QColor colour) {
    // This format has no transparency, so the white fill is what shows wherever nothing else is
    // painted.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // For a page of 300 by 420 the band is 420 / 5 = 84 high, and the grey block starts at (60,
    // 140) and measures 180 by 210. Its colour sets one page apart from another within a window.
    p.fillRect(QRect(0, 0, size.width(), size.height() / 5), colour);
    p.fillRect(QRect(size.width() / 5, size.height() / 3, size.width() * 3 / 5, size.height() / 2),
               QColor(200, 200, 200));
    // The painter has to let go of the image before it is saved.
    p.end();
    // The image format is taken from the name's suffix, so callers pass a name ending in .png. Two
    // pages of one test need different names, or the second overwrites the first.
    const QString path = dir.filePath(QLatin1String(name));
    img.save(path);
    return path;
}

// Sets up the same application, font, palette and texts for each test, so that a picture differs
// from its golden only through the window itself. The display comes first, because no widget can
// be made without it.
class ScanWindowScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves SetUp at once and the test body does not run, but TearDown still does;
        // it then clears a text source that was not set here.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvresident_scan_screenshot_tests");
        qv::testing::useGoldenFont();
        QApplication::setPalette(qv::testing::windowPalette(false));
        // A key missing from the table gives an empty string instead of failing, so a forgotten
        // text shows up only in the picture.
        QVMonitorWndController::setTextSource([](const QString& key) {
            const auto it = englishTexts().find(key);
            return it == englishTexts().end() ? QString() : *it;
        });
    }
    // The text source belongs to the class and not to a window, so it would otherwise stay in
    // place for the tests that follow.
    void TearDown() override { QVMonitorWndController::setTextSource(nullptr); }
    // Brings the window to the size its content asks for, lets pending layout and paint events
    // run, and only then draws it into an image. Without the event pass the picture could show the
    // layout from before the resize.
    static QImage shot(QWidget& w) {
        w.resize(w.sizeHint());
        QApplication::processEvents();
        return w.grab().toImage();
    }
    // Removed with its files when the fixture goes. The windows are locals of the test bodies, so
    // they are gone before their page files are.
    QTemporaryDir dir;
};

// The type is a plain member so that one test can move the same host from 17 to 40 between two
// windows.
struct Host : ErrorWindowHost {
    int type = 17;
    int hardwareType() const override { return type; }
};

} // namespace

TEST_F(ScanWindowScreenshot, ErrorAndContinueWindows) {
    // Declared before the windows that hold its address, so it is destroyed after them.
    Host host;
    QVErrorMessageWndController error(nullptr, &host, kModeErrorDouble);
    // Code 3 picks the texts \"00000003\" and \"00000103\": the code in eight hex digits, then the
    // same plus 0x100. The last path is empty, so only one of the two sides has a page.
    error.setErrorWindowMembers(3, 4, 2, 0, writePage(dir, "front.png", QSize(300, 420), QColor(40, 90, 160)),
                                {});
    // Asserted, since comparing the picture of a window that did not open would only hide the real
    // failure.
    ASSERT_EQ(error.openErrorWindow(), 0);
    qv::testing::compareWithGolden(shot(error), QStringLiteral(QV_GOLDEN_DIR), "scan-error-double");

    // The first window still points to this host, so the type may change only after its picture
    // has been taken.
    host.type = 40;
    QVErrorMessageWndController cont(nullptr, &host, kModeContinue);
    // 39 is 0x27, which leads to the texts \"00000027\" and \"00000127\". The page lies on its
    // side, 420 by 300, unlike the upright one above.
    cont.setErrorWindowMembers(39, 2, 2, 0, writePage(dir, "last.png", QSize(420, 300), QColor(160, 60, 40)),
                               {});
    ASSERT_EQ(cont.openContinueScanWindow(), 0);
    qv::testing::compareWithGolden(shot(cont), QStringLiteral(QV_GOLDEN_DIR), "scan-continue");
}

TEST_F(ScanWindowScreenshot, CropNoticeAndMergeWindow) {
    CropMessageHost cropHost;
    QVCropMessageWndController crop(&cropHost);
    ASSERT_EQ(crop.openWindow(), 0);
    qv::testing::compareWithGolden(shot(crop), QStringLiteral(QV_GOLDEN_DIR), "scan-crop-notice");

    MergeWindowHost mergeHost;
    QVFrontBackMergeWndController merge(&mergeHost);
    // The pages are handed over before the window opens. Their bands are blue for the front and
    // green for the back, which makes the order of the two visible in the merged picture.
    merge.setWindowMembers(writePage(dir, "f.png", QSize(300, 420), QColor(40, 90, 160)),
                           writePage(dir, "b.png", QSize(300, 420), QColor(40, 140, 60)), 0, 0);
    ASSERT_EQ(merge.openWindow(), 0);
    // Chosen after opening, so the golden also covers the redraw that follows a change of
    // arrangement.
    merge.selectArrangement(kMergeTop1Down2);
    qv::testing::compareWithGolden(shot(merge), QStringLiteral(QV_GOLDEN_DIR), "scan-merge-stacked");
}

TEST_F(ScanWindowScreenshot, MultiFeedReview) {
    MultiFeedWindowHost host;
    MultiFeedScanState sheets;
    // One colour for each of the three sheets, so that a wrong order in the strip shows; the loop
    // below must not run past them.
    const QColor colours[3] = {QColor(40, 90, 160), QColor(40, 140, 60), QColor(160, 60, 40)};
    for (int i = 0; i < 3; ++i) {
        MultiFeedSheet e;
        e.face = writePage(dir, qPrintable(QStringLiteral("mf%1.png").arg(i)), QSize(240, 320), colours[i]);
        // Only the last sheet is multi-fed, with two ordinary ones before it in the strip.
        e.status = i == 2 ? kSheetMultiFeed : kSheetOrdinary;
        sheets.sheets.push_back(e);
    }
    QVMultiFeedWndController review(&host);
    ASSERT_EQ(review.openWnd(0, sheets), 0);
    qv::testing::compareWithGolden(shot(review), QStringLiteral(QV_GOLDEN_DIR), "scan-multifeed");
}

TEST_F(ScanWindowScreenshot, CropModeSelection) {
    // Hides the Host declared above within this test. The mode is ignored, so each mode offers the
    // same pages, and the count comes from the same list, so the two answers agree.
    struct Host : CropModeSelectionHost {
        QStringList pages;
        QStringList pagesOfMode(int) const override { return pages; }
        int pageCountOfMode(int) const override { return int(pages.size()); }
        int scannedSheetCount() const override { return 2; }
    } host;
    // Filled before the window opens, because the window gets its pages by asking the host.
    host.pages = {writePage(dir, "c1.png", QSize(300, 420), QColor(40, 90, 160)),
                  writePage(dir, "c2.png", QSize(300, 420), QColor(40, 140, 60))};
    QVScanCropModeSelectionWndController window(&host);
    ASSERT_EQ(window.openWnd(), 0);
    // The smallest size is used here, not the size hint that the other pictures take.
    window.resize(window.minimumSize());
    QApplication::processEvents();
    // A callable is passed and not a finished image, so that the window can be drawn afresh until
    // its picture has settled.
    qv::testing::compareWithGoldenOnceSettled([&] { return window.grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "scan-crop-mode");
}

TEST_F(ScanWindowScreenshot, TimedScanProgressCountsDown) {
    // The stop callback is empty because no button is pressed here.
    QVScanWndControllerBracken window(true, [](StopAction, int) {});
    // Comes before the page count and the countdown tile: laying out prepares the window for a new
    // scan and takes an old tile away. Type 40 with a timed scan brings the captions \"Stop
    // Scanning\" and \"Pause\".
    window.layoutForScan(40);
    window.setPageCount(4);
    window.createAndSetNewScanPreviewForCountdown(5);
    // 2.7 seconds round up, so the picture reads \"Next scan in 3 seconds\".
    window.drawCountdownAnimation(2.7);
    qv::testing::compareWithGolden(shot(window), QStringLiteral(QV_GOLDEN_DIR), "scan-progress-timed");
}
