// The windows the coordinator opens for the scan run: the multi-feed review of the scan's sheet
// list and the crop-mode selection, opened through the coordinator and answered by the run.

#include "WidgetsEnvironment.h"

#include "ScanRunFixture.h"

#include "ConfigKeys.h"
#include "QVCheckScanMessageController.h"
#include "QVMultiFeedWndController.h"
#include "QVScanCropModeSelectionWndController.h"
#include "ScanMessageProgramLink.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>

using namespace scanrun_test;

namespace {

class CoordinatorWindows : public ScanRunFixture {
protected:
    CoordinatorWindows() : ScanRunFixture(true) {}

    // Writes a real picture into the run's save folder, so the sheet list can refer to it by path.
    QString page(const QColor& colour, const QString& name) {
        QImage img(120, 160, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = saveFolder + QLatin1Char('/') + name;
        img.save(path);
        return path;
    }
};

} // namespace

TEST_F(CoordinatorWindows, TheMultiFeedReviewEditsTheScansSheetList) {
    config.setCommonValue(1, qv::config::kComMultifeedDeleteScannedFile); // drop the multi-fed sheet
    const QString first = page(QColor(40, 90, 160), "p1.png");
    // Three forms of entry: an empty one, a plain path for an ordinary sheet, and a map whose
    // Status 2 marks the multi-fed sheet. The review drops the first, which leaves two sheets.
    ctl.m_arrSheetImages = {QVariant(), first,
                            QVariantMap{{"Face", page(QColor(160, 60, 40), "p2.png")}, {"Status", 2}}};
    ctl.m_uiScannedPageCount = 2;

    ui.openMutiFeedWindow();
    EXPECT_TRUE(ctl.m_bIMFRErrorOccurred);
    EXPECT_EQ(ui.multiFeedWindow(), nullptr) << "the run's window, not the placeholder";
    QVMultiFeedWndController* window = run->multiFeedWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindowOpenning());
    EXPECT_TRUE(window->multiFeedMode());
    EXPECT_EQ(window->sheets()->sheets.size(), 2u) << "the sheet without an image was dropped";
    EXPECT_TRUE(window->largeImage()->deleteIcon()) << "the stored setting marks the multi-fed sheet";
    EXPECT_EQ(ui.m_iWindowType.load(), 9);

    // Save asks; No keeps the result without the multi-fed sheet.
    window->saveAction();
    ASSERT_TRUE(window->sheet() && window->sheet()->isWindowOpenning());
    window->sheet()->button(2)->click();
    EXPECT_FALSE(window->isWindowOpenning());
    ASSERT_EQ(ctl.m_arrSheetImages.size(), 1);
    // The plain path comes back as a map with Face and Status, so code that reads the list after
    // the review must expect maps.
    EXPECT_EQ(ctl.m_arrSheetImages[0].toMap().value("Face").toString(), first);
    EXPECT_EQ(ctl.m_arrSheetImages[0].toMap().value("Status").toInt(), kSheetOrdinary);
    EXPECT_EQ(ui.m_iWindowType.load(), 0);
    // The answer applies to this scan; the stored setting keeps its value of 1.
    EXPECT_EQ(config.commonValue(qv::config::kComMultifeedDeleteScannedFile).toInt(), 1);

    // An empty sheet list opens nothing.
    ctl.m_arrSheetImages.clear();
    ui.openMutiFeedWindow();
    // Both outcomes are accepted: no window at all, or the earlier one still there but closed.
    EXPECT_FALSE(run->multiFeedWindow() && run->multiFeedWindow()->isWindowOpenning());
}

TEST_F(CoordinatorWindows, TheCropModeSelectionOpensAsWindowTypeTwelve) {
    ASSERT_EQ(ui.openMultiCropModeSelectionWnd(), 0);
    QVScanCropModeSelectionWndController* window = run->cropModeSelectionWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindowOpenning());
    EXPECT_EQ(ui.m_iWindowType.load(), 12);

    // Opened again, the previous window goes.
    QPointer<QVScanCropModeSelectionWndController> previous(window);
    ASSERT_EQ(ui.openMultiCropModeSelectionWnd(), 0);
    // A QPointer turns null when its object is destroyed, so this proves that the old window was
    // deleted and not just hidden. The raw pointer is stale from here on and has to be fetched
    // again.
    EXPECT_TRUE(previous.isNull());
    window = run->cropModeSelectionWindow();
    ASSERT_TRUE(window);
    window->closeWindowNow();
    EXPECT_FALSE(window->isWindowOpenning());
    EXPECT_EQ(ui.m_iWindowType.load(), 0);

    // A coordinator without a scan run cannot make the window.
    QVUIController lone{&config, &xpc};
    // The literal is unsigned, so widening it keeps it positive: the expected result is
    // 4026531841, not a negative number.
    EXPECT_EQ(lone.openMultiCropModeSelectionWnd(), int64_t(0xF0000001u));
}

TEST(CoordinatorCheckScanMessage, TheCoordinatorMakesLaunchesAndClosesTheMessageLink) {
    // The factory is shared by all coordinators and is consulted in construct(), so it has to be
    // set before that call.
    QVUIController::setCheckScanMessageLinkFactory(makeCheckScanMessageLink);
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    {
        QVUIController ui{&config, nullptr};
        ui.setScanController(&scan);
        // Without an installed message program the start-up launch only logs.
        ASSERT_EQ(ui.construct(), 0);
        // The coordinator holds the link through its interface; the concrete controller behind it
        // is needed to set the program and ask whether it runs.
        QVCheckScanMessageController* controller =
            checkScanMessageControllerOf(ui.checkScanMessageController());
        ASSERT_TRUE(controller);
        EXPECT_FALSE(controller->isMessageProgramRunning());

        controller->setProgram("/bin/sh", {"-c", "exec sleep 60"});
        controller->setWaits(10, 50, 20);
        // Launching through the interface and closing through the coordinator must act on the same
        // controller, which is what the two running checks show.
        ui.checkScanMessageController()->launchCheckScanMessageApplication();
        EXPECT_TRUE(controller->isMessageProgramRunning());
        ui.closeCheckScanMessageWindow(); // as at quit
        EXPECT_FALSE(controller->isMessageProgramRunning());

        // The controller's open flag is the coordinator's.
        ui.setCheckScanMassageOpenning(true);
        EXPECT_TRUE(ui.checkScanMassageOpenning());
    }
    // Taking the factory out keeps it from later tests and sets up the last case: construct()
    // still succeeds, and the coordinator simply has no link.
    QVUIController::setCheckScanMessageLinkFactory(nullptr);
    QVUIController without{&config, nullptr};
    ASSERT_EQ(without.construct(), 0);
    EXPECT_EQ(without.checkScanMessageController(), nullptr);
}
