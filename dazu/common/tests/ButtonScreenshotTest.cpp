// Pictures of the buttons against the goldens in tests/goldens, within a tolerance: the button
// states in the light and dark appearance, an image button normal, selected and in Arabic, and a
// segment on with the scan-view border. Each button draws its own image, so the sheet is made from
// those images with a fixed font. QV_UPDATE_GOLDENS=1 writes the goldens instead.
#include "dazu/common/UI/QVButtons.h"

#include "qv/testing/Goldens.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvdazucommon_button_screenshot_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

void setAppearance(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    QApplication::setPalette(palette);
}

void compareWithGolden(const QImage& shot, const char* name) {
    qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), name, 4.0);
}

// The buttons' images in a row on a window-coloured sheet, 8 points apart.
QImage sheet(const QList<QVColorButton*>& buttons, QColor window) {
    int w = 8, h = 0;
    for (QVColorButton* b : buttons) {
        w += b->width() + 8;
        h = std::max(h, b->height());
    }
    QImage out(w, h + 16, QImage::Format_RGB32);
    out.fill(window);
    QPainter p(&out);
    int x = 8;
    for (QVColorButton* b : buttons) {
        p.drawImage(x, 8, b->backgroundImage());
        x += b->width() + 8;
    }
    return out;
}

QImage disc(int side, QColor color) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, side - 8, side - 8));
    return image;
}

class ButtonScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(ButtonScreenshot, ButtonStatesInLightAndDark) {
    for (bool dark : {false, true}) {
        setAppearance(dark);
        std::vector<std::unique_ptr<QVColorButton>> owned;
        auto make = [&](const char* title, QVButtonStyle style) {
            owned.push_back(std::make_unique<QVColorButton>());
            QVColorButton* b = owned.back().get();
            b->resize(96, 28);
            b->setCornerRadius(6);
            b->setText(QString::fromLatin1(title));
            if (style == QVButtonStyle::cancelButton) {
                b->makeCancelButton();
            } else {
                b->style = style;
                b->doThemeChange();
            }
            return b;
        };
        QList<QVColorButton*> row;
        row << make("Normal", QVButtonStyle::customButton);
        row << make("Hover", QVButtonStyle::customButton);
        row.back()->setBHover(true);
        row << make("Pressed", QVButtonStyle::customButton);
        row.back()->setBMouseDown(true);
        row << make("Disabled", QVButtonStyle::customButton);
        row.back()->setEnabled(false);
        row << make("Selected", QVButtonStyle::customButton);
        row.back()->setSelectColor(QColor(0, 153, 204));
        row.back()->setBSelect(true);
        row << make("Cancel", QVButtonStyle::cancelButton);
        row << make("A title far too long to fit", QVButtonStyle::customButton);
        row.back()->setBordered(true);
        row.back()->setBorderColor(QColor(0, 153, 204));
        compareWithGolden(sheet(row, dark ? QColor(50, 52, 54) : QColor(236, 236, 236)),
                          dark ? "buttons-dark" : "buttons-light");
    }
}

TEST_F(ButtonScreenshot, ImageButtonNormalSelectedAndArabic) {
    QImage out(3 * 308 + 8, 96, QImage::Format_RGB32);
    out.fill(QColor(236, 236, 236));
    QPainter p(&out);
    for (int n = 0; n < 3; ++n) {
        // Each button is drawn while its locale is in force.
        QLocale::setDefault(n == 2 ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        QVColorImageButton b;
        b.resize(300, 80);
        b.setCornerRadius(8);
        b.setBackgroundColor(Qt::white);
        b.setTextColor(QColor(72, 76, 88));
        b.iconBackColor = QColor(230, 240, 246);
        b.setIcon(disc(40, QColor(0, 153, 204)));
        b.setText(QStringLiteral("Automatic colour detection for every page"));
        b.selectIconBorder = 3;
        b.selectIconBorderColor = QColor(0, 153, 204);
        b.selectTitleColor = QColor(0, 134, 179);
        b.setBSelect(n == 1);
        p.drawImage(8 + n * 308, 8, b.backgroundImage());
    }
    p.end();
    compareWithGolden(out, "image-buttons");
}

TEST_F(ButtonScreenshot, SegmentOnWithTheScanViewBorder) {
    QVSegmentButton on, off;
    for (QVSegmentButton* s : {&on, &off}) {
        s->resize(110, 32);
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
    }
    on.setSegState(Qt::Checked);
    compareWithGolden(sheet({&on, &off}, QColor(236, 236, 236)), "segment-scan-view");
}
