// Screenshots of the data-sync buttons on a virtual X server, compared with the goldens in tests/goldens
// within a tolerance: both button kinds not synced, syncing (the wait picture three ticks on) and
// synced, in the light and dark appearance. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the
// goldens instead.
#include "dazu/common/Routes/DataSyncButtons.h"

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
    return qv::testing::testApp("qvdazucommon_datasync_screenshot_tests");
}

void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    palette.setColor(QPalette::Button, dark ? QColor(90, 92, 94) : QColor(236, 236, 236));
    QApplication::setPalette(palette);
}

// The owning views' pictures of the two settled states: an outlined cloud dot and a filled one.
QImage stateImage(int side, bool synced) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 153, 204), 2));
    p.setBrush(synced ? QBrush(QColor(0, 153, 204)) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    return image;
}

// Puts a button into a state as its view does; a syncing one is stopped three ticks on.
template <class Button> void show(Button* b, int state, int side) {
    if (state != 1) {
        if constexpr (std::is_same_v<Button, QVColorImageButtonForDataSync>)
            b->setIcon(stateImage(side, state == 2));
        else
            b->setImage(stateImage(side, state == 2));
    }
    b->setDataSyncStatus(state);
    if (state != 1) return;
    for (int i = 0; i < 3; ++i)
        b->repeatRotateWaitImage();
    b->infoProgress = 0.5;
    b->repeatRotateWaitImage(); // ends the timer and keeps the picture
}

QImage shot(bool dark) {
    setAppearance(dark);
    QWidget window;
    window.setAutoFillBackground(true);
    int x = 8;
    for (int state : {0, 1, 2}) {
        auto* colour = new QVColorImageButtonForDataSync(&window);
        colour->setIconSize(QVColorImageButtonForDataSync::kWaitImageSide);
        colour->iconMarginLeft = 4;
        colour->setGeometry(x, 8, 24, 24);
        colour->doThemeChange();
        show(colour, state, QVColorImageButtonForDataSync::kWaitImageSide);
        auto* over = new QVHMouseOverButtonForDataSync(&window);
        over->setGeometry(x, 40, 24, 24);
        show(over, state, QVHMouseOverButtonForDataSync::kWaitImageSide);
        x += 32;
    }
    window.resize(x, 72);
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

} // namespace

TEST(DataSyncScreenshot, ButtonsInTheirThreeStatesLightAndDark) {
    if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
    app();
    qv::testing::compareWithGolden(shot(false), QStringLiteral(QV_GOLDEN_DIR), "datasync-buttons-light");
    qv::testing::compareWithGolden(shot(true), QStringLiteral(QV_GOLDEN_DIR), "datasync-buttons-dark");
    setAppearance(false);
}
