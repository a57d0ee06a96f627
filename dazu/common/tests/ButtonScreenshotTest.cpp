// Screenshots of the buttons on a virtual X server, compared with the goldens in tests/goldens
// within a tolerance: the button states in the light and dark appearance, an image button normal,
// selected and in Arabic, and a segment on with the scan-view border. Skipped without Xvfb.
// QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/common/UI/QVButtons.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

QApplication& app() {
    // The name becomes the program name of the application that testApp makes; the fixture calls
    // this after the display check and before it touches fonts or palettes.
    return qv::testing::testApp("qvdazucommon_button_screenshot_tests");
}

void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    QApplication::setPalette(palette);
}

// A window of buttons in a row, 8 points apart, grabbed from the screen.
class Sheet {
public:
    // The sheet grows as buttons are added: x_ starts at 8 and moves on by the width plus 8, while
    // height_ keeps the tallest button plus 8 above and 8 below. Seven buttons of 96 x 28 give a
    // window 8 + 7 * 104 = 736 wide and 44 high. window_ is the parent and so owns the returned
    // button.
    template <class B> B* add(int w, int h) {
        auto* b = new B(&window_);
        b->setGeometry(x_, 8, w, h);
        x_ += w + 8;
        height_ = std::max(height_, h + 16);
        return b;
    }
    // Call this once the last button is in, as the window takes its size from the sums of add
    // here. The background fill gives the gaps the palette's window colour, and processEvents lets
    // the pending show and layout events run before the grab.
    QImage shot() {
        window_.setAutoFillBackground(true);
        window_.resize(x_, height_);
        window_.show();
        QApplication::processEvents();
        return window_.grab().toImage();
    }

private:
    QWidget window_;
    int x_ = 8;
    int height_ = 0;
};

void compareWithGolden(const QImage& shot, const char* name) {
    qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), name);
}

QImage disc(int side, QColor color) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting. The circle keeps 4
    // pixels free on each side: side 40 gives one 32 across.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, side - 8, side - 8));
    return image;
}

// Gives an image button the same look whatever its state, so that two buttons in one sheet differ
// by the selection alone. The selection values are set on the unselected button too.
void imageButton(QVColorImageButton* b, bool selected) {
    b->setCornerRadius(8);
    b->setBackgroundColor(Qt::white);
    b->setTextColor(QColor(72, 76, 88));
    b->iconBackColor = QColor(230, 240, 246);
    b->setIcon(disc(40, QColor(0, 153, 204)));
    b->setText(QStringLiteral("Automatic colour detection for every page"));
    b->selectIconBorder = 3;
    b->selectIconBorderColor = QColor(0, 153, 204);
    b->selectTitleColor = QColor(0, 134, 179);
    b->setBSelect(selected);
}

class ButtonScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so without a display no application is made and the test
        // body does not run.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // The font is fixed before a button is made, since the goldens hold rendered text.
        qv::testing::useGoldenFont();
        setAppearance(false);
    }
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(ButtonScreenshot, ButtonStatesInLightAndDark) {
    for (bool dark : {false, true}) {
        // The appearance comes before the sheet, so the window and the doThemeChange calls below
        // run under the right palette. TearDown puts the light one back.
        setAppearance(dark);
        Sheet sheet;
        auto make = [&](const char* title, QVButtonStyle style) {
            QVColorButton* b = sheet.add<QVColorButton>(96, 28);
            b->setCornerRadius(6);
            b->setText(QString::fromLatin1(title));
            // makeCancelButton sets up the cancel look by itself; the other style is assigned to
            // the field and then needs doThemeChange to take effect.
            if (style == QVButtonStyle::cancelButton) {
                b->makeCancelButton();
            } else {
                b->style = style;
                b->doThemeChange();
            }
            return b;
        };
        make("Normal", QVButtonStyle::customButton);
        make("Hover", QVButtonStyle::customButton)->setBHover(true);
        make("Pressed", QVButtonStyle::customButton)->setBMouseDown(true);
        make("Disabled", QVButtonStyle::customButton)->setEnabled(false);
        QVColorButton* selected = make("Selected", QVButtonStyle::customButton);
        selected->setSelectColor(QColor(0, 153, 204));
        selected->setBSelect(true);
        make("Cancel", QVButtonStyle::cancelButton);
        QVColorButton* cut = make("A title far too long to fit", QVButtonStyle::customButton);
        cut->setBordered(true);
        cut->setBorderColor(QColor(0, 153, 204));
        compareWithGolden(sheet.shot(), dark ? "buttons-dark" : "buttons-light");
    }
}

TEST_F(ButtonScreenshot, ImageButtonNormalSelectedAndArabic) {
    Sheet sheet;
    imageButton(sheet.add<QVColorImageButton>(300, 80), false);
    imageButton(sheet.add<QVColorImageButton>(300, 80), true);
    compareWithGolden(sheet.shot(), "image-buttons");

    // The locale changes after the first comparison and before the second sheet is built, so the
    // first golden stays left to right.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    Sheet arabic;
    imageButton(arabic.add<QVColorImageButton>(300, 80), false);
    compareWithGolden(arabic.shot(), "image-button-arabic");
}

TEST_F(ButtonScreenshot, SegmentOnWithTheScanViewBorder) {
    Sheet sheet;
    // Both segments get the same colours and differ in state alone: the first is on, the second
    // off. The window becomes 8 + 2 * 118 = 244 wide and 48 high.
    for (int n = 0; n < 2; ++n) {
        QVSegmentButton* s = sheet.add<QVSegmentButton>(110, 32);
        s->setCornerRadius(4);
        s->setBordered(true);
        s->setBackgroundColor(QColor(242, 242, 242));
        s->setBorderColor(QColor(204, 204, 204));
        s->setOnStateColor(QColor(230, 245, 250));
        s->setOnStateBorderColor(QColor(0, 153, 204));
        s->textOnStateColor = QColor(0, 134, 179);
        s->textBackgroudColor = QColor(72, 76, 88);
        s->isScanView = true;
        s->setText(QStringLiteral("Duplex"));
        s->setSegState(n == 0 ? Qt::Checked : Qt::Unchecked);
    }
    compareWithGolden(sheet.shot(), "segment-scan-view");
}
