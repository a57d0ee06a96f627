// Screenshots of the busy and waiting sheets on a virtual X server, compared with the goldens in
// tests/goldens within a tolerance: the busy sheet in normal and cloud mode, the firmware waiting
// sheet for one scanner model in light, dark and Arabic, and a mask with an icon and a text. Skipped
// without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazucommon_busy_screenshot_tests");
}

void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    QApplication::setPalette(palette);
}

void compareWithGolden(const QImage& shot, const char* name) {
    qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), name);
}

// A sheet's picture with its indicator held still, once its window is active (its default
// button draws its focus ring only then).
QImage shotOf(QWidget* sheet, QVGuruImageView* indicator) {
    // Stopped before the index is set, because the event processing below would let a tick move it
    // off 0. At index 0 the bars always have the same levels, from 0.2 for the first three to 0.8
    // for the last three.
    indicator->stopWaitingAnimation();
    indicator->setRotateIndex(0);
    EXPECT_TRUE(QTest::qWaitForWindowActive(sheet->window(), 30000));
    QApplication::processEvents();
    return sheet->grab().toImage();
}

QString english(const QString& key) {
    // The first attention text is far longer than the other two, so its measured height decides
    // how far the rows below it move down.
    static const QHash<QString, QString> texts{
        {"IDS_Title_Button_Cancel", "Cancel"},
        {"IDS_IPADDRESS_DES_CONNECTING", "Connecting to the scanner..."},
        {"WAITING_ATTENTION", "While the firmware is updated:"},
        {"WAITING_ATTENTION_1",
         "Keep the scanner switched on and connected. Do not open its cover, press its "
         "buttons or unplug its cable until the update has finished."},
        {"WAITING_ATTENTION_2", "Do not put the computer to sleep."},
        {"WAITING_ATTENTION_3", "The scanner restarts by itself when the update is done."},
        {"WAITING_BTN", "Show the update tool"},
    };
    // A key without a text comes back unchanged, so it would be visible in the picture.
    return texts.value(key, key);
}

class BusyScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before app(), because creating the application needs the display.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        setAppearance(false);
        // Kept before the replacement, as routesLocalizer() gives access to one function shared by
        // the whole process, the same one the sheets read their texts through.
        saved_ = routesLocalizer();
        routesLocalizer() = english;
        parent_ = std::make_unique<QWidget>();
        parent_->resize(600, 400);
        parent_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The parent window goes first, while the test's localizer is still in place.
        parent_.reset();
        routesLocalizer() = saved_;
        setAppearance(false);
        // The Arabic case changes the default locale, which would otherwise carry over into later
        // tests.
        QLocale::setDefault(QLocale::c());
    }
    std::unique_ptr<QWidget> parent_;

private:
    std::function<QString(const QString&)> saved_;
};

} // namespace

TEST_F(BusyScreenshot, BusySheetNormalAndCloud) {
    auto& spin = QVHSpinProgressIndicator::shared();
    const auto normal =
        spin.beginProgress(QStringLiteral("Renaming the folder..."), {}, parent_.get(), false, false);
    const auto* p = spin.panels(parent_.get());
    compareWithGolden(shotOf(p->visibleWindow, p->spinIndicator), "busy-normal");
    // Ended by the token from beginProgress(), so the normal sheet is gone before the cloud one
    // begins on the same parent.
    spin.endProgress(normal);
    const auto cloud = spin.beginProgress(QStringLiteral("Sign in to the service in your web browser."), {},
                                          parent_.get(), false, true);
    compareWithGolden(shotOf(p->visibleWindowCloudInfo, p->spinIndicatorForCloudInfo), "busy-cloud");
    spin.endProgress(cloud);
}

TEST_F(BusyScreenshot, FirmwareSheetLightDarkAndArabic) {
    struct Case {
        bool dark;
        bool arabic;
        const char* golden;
    };
    for (const Case c : {Case{false, false, "firmware-light"}, Case{true, false, "firmware-dark"},
                         Case{false, true, "firmware-arabic"}}) {
        SCOPED_TRACE(c.golden);
        setAppearance(c.dark);
        // Has to be set before the sheet is shown, because updateUI() decides on mirroring during
        // the show.
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        // A new controller for each case: a panel loads its fixed texts once and keeps its
        // mirrored positions, so a reused one would carry state into the next picture.
        QVPWaitingController sheet;
        // Type 51 selects the keys WAITING_ATTENTION_1 to 3, the ones english() has texts for.
        sheet.showWaitingSheetOnParent(parent_.get(), 51);
        compareWithGolden(shotOf(sheet.window(), sheet.imgViewGuru()), c.golden);
        sheet.closeWaitingSheet();
    }
}

TEST_F(BusyScreenshot, MaskWithIconAndText) {
    QImage icon(18, 18, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 153, 204));
        p.setPen(Qt::NoPen);
        // A circle of 16 in an image of 18 leaves a transparent pixel on each side for the
        // smoothed edge.
        p.drawEllipse(QRectF(1, 1, 16, 16));
    }
    QWidget pane;
    pane.resize(320, 120);
    pane.setAutoFillBackground(true);
    QVHMaskView* mask = QVHMaskView::maskView(pane.rect(), QColor(241, 241, 241), QColor(128, 128, 128), {},
                                              QStringLiteral("Recognising the page..."), icon);
    // Gives the mask to the pane, which deletes it at the end. It is done before show(), since Qt
    // does not show a child that is added to a visible parent.
    mask->setParent(&pane);
    pane.show();
    QApplication::processEvents();
    // Passes a function instead of a finished image, so the helper can take the picture itself.
    qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "mask-icon-text");
}
