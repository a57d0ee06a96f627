// The preview tiles: their frame names and fitting as tables, and the tiles' animations, countdown
// and clicks with a scripted image source.

#include "ScanPreviewTile.h"

#include "QVDispatch/NotificationCenter.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <set>

using namespace qv::resident::scan;

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "previewtile";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Every frame exists except the names listed as missing.
struct Frames {
    std::set<QString> missing;
    QVScanImagePreviewGannet::ImageSource source() {
        return [this](const QString& name) {
            if (missing.count(name)) return QImage();
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::red);
            return img;
        };
    }
};
} // namespace

TEST(ScanPreviewTile, CountdownFrameNames) {
    struct Case {
        double remaining;
        const char* name;
        bool last;
    } cases[] = {{2.7, "Roll_Cnt2-3_3", false},  {0.05, "Roll_Cnt2-1_0", true},
                 {1.25, "Roll_Cnt2-2_2", false}, {0.15, "Roll_Cnt2-1_1", false},
                 {9.0, "Roll_Cnt2-10_0", false}, {-0.5, "", false}};
    for (const Case& c : cases) {
        bool last = !c.last;
        EXPECT_EQ(countdownFrameName(c.remaining, &last), QString::fromLatin1(c.name)) << c.remaining;
        EXPECT_EQ(last, c.last) << c.remaining;
    }
}

TEST(ScanPreviewTile, AnimationFramesAndFitting) {
    const QStringList plain = scanAnimationFrameNames(20, true);
    ASSERT_EQ(plain.size(), 12);
    EXPECT_EQ(plain.first(), QStringLiteral("ScanImg11"));
    EXPECT_EQ(plain.last(), QStringLiteral("ScanImg00"));
    EXPECT_EQ(scanAnimationFrameNames(15, true).first(), QStringLiteral("ScanLongImg11"));
    EXPECT_EQ(scanAnimationFrameNames(51, true).at(11), QStringLiteral("ScanLongImg00"));
    EXPECT_EQ(scanAnimationFrameNames(15, false).first(), QStringLiteral("ScanImg11"));
    EXPECT_EQ(class1FrameNames(),
              (QStringList{QStringLiteral("Blink_Wait_Class1_1"), QStringLiteral("Blink_Wait_Class1_0")}));

    // Wide pictures fill the width and are centred in height; tall ones the other way.
    EXPECT_EQ(fitTileImage(QSize(200, 100), QRect(10, 20, 100, 100)), QRect(10, 45, 100, 50));
    EXPECT_EQ(fitTileImage(QSize(100, 300), QRect(10, 20, 90, 90)), QRect(40, 20, 30, 90));
    EXPECT_EQ(fitTileImage(QSize(), QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
}

TEST(ScanPreviewTile, TheCountdownEndsInTheScanningAnimation) {
    app();
    Frames frames;
    QVScanImagePreviewGannet tile(frames.source());
    for (const QString& n : scanAnimationFrameNames(20, false))
        tile.addAnimationImages(n);
    tile.setAnimationWithCountdownTime(3);
    EXPECT_EQ(tile.getViewStatus(), kTileCountdown);
    EXPECT_DOUBLE_EQ(tile.countdownTime(), 4);
    EXPECT_FALSE(tile.animating()) << "the countdown is driven from outside";

    tile.startCountdownAnimation(2.7);
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("Roll_Cnt2-3_3"));
    EXPECT_FALSE(tile.animating());
    // A countdown picture that cannot be found keeps the previous one.
    frames.missing.insert(QStringLiteral("Roll_Cnt2-2_3"));
    tile.startCountdownAnimation(1.5);
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("Roll_Cnt2-3_3"));

    tile.startCountdownAnimation(0.05);
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("Roll_Cnt2-1_0"));
    EXPECT_TRUE(tile.animating());
    EXPECT_EQ(tile.getViewStatus(), kTileScanning);
    EXPECT_EQ(tile.animationInterval(), 200);
    tile.advanceAnimation();
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("ScanImg11"));
    tile.stopViewAnimation();
    EXPECT_FALSE(tile.animating());
}

TEST(ScanPreviewTile, TheWaitBlinkCyclesItsTwoFramesAndIsNotClickable) {
    app();
    Frames frames;
    QVScanImagePreviewGannet tile(frames.source());
    for (const QString& n : class1FrameNames())
        tile.addAnimationImages(n);
    tile.setClass1Animation();
    EXPECT_EQ(tile.getViewStatus(), kTileClass1Wait);
    EXPECT_EQ(tile.animationInterval(), 500);
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        tile.advanceAnimation();
        shown << tile.shownFrame();
    }
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Blink_Wait_Class1_1"), QStringLiteral("Blink_Wait_Class1_0"),
                           QStringLiteral("Blink_Wait_Class1_1")}));
    tile.setMouseEventEffect(true);
    EXPECT_FALSE(tile.mouseEventEffect());
    tile.setDrawFrame(true);
    EXPECT_FALSE(tile.drawFrame());
}

TEST(ScanPreviewTile, AClickedPageTilePostsItsPageNumber) {
    app();
    QVScanImagePreviewGannet tile(Frames().source());
    tile.addAnimationImages(QStringLiteral("ScanImg00"));
    tile.setAnimation();
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::blue);
    tile.setViewImage(page, kTilePage);
    EXPECT_FALSE(tile.animating()) << "a page stops the animation";
    EXPECT_EQ(tile.displayRect().width(), 108);
    EXPECT_LT(tile.displayRect().height(), 108);
    tile.setPageNumber(7);
    EXPECT_TRUE(tile.pageLabel().contains(QLatin1Char('7')));
    tile.setMouseEventEffect(true);

    int posted = -1;
    const void* sender = nullptr;
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kSelectScannedImageNotification), nullptr, [&](const qv::Notification& n) {
            posted = n.userInfo.value(QLatin1String(kSelectedPageNumberKey)).toInt();
            sender = n.sender;
        });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&tile, &press);
    EXPECT_EQ(posted, 7);
    EXPECT_EQ(sender, &tile);
    EXPECT_TRUE(tile.drawFrame());
    tile.setViewFrameType(2);
    EXPECT_FALSE(tile.drawFrame());
    tile.setViewFrameType(5);
    EXPECT_FALSE(tile.drawFrame()) << "other frame types change nothing";
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}
