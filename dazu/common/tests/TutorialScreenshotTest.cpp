// Pictures of the tutorial overlay on a virtual X server against the goldens in tests/goldens,
// within a tolerance: the darkened window with the bordered hole over a control and the bubble
// with its arrow up and down, one with two inline images, light and dark, left to right and in
// Arabic. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "WidgetTestSupport.h"

#include "dazu/common/QVTutorialPopWindow.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"

#include "qv/testing/Goldens.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMainWindow>
#include <QPalette>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// Polls done() while running the event loop, for at most 20 seconds. The condition is tested
// before the deadline, so one that already holds returns true without handling a single event. A
// timeout returns false instead of failing here, so the caller has to check the result.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns as soon as nothing is pending; the pause keeps the loop from
        // spinning at full load until the condition holds.
        QThread::msleep(1);
    }
    return true;
}

void setAppearance(bool dark) {
    widget_test::setAppearance(dark, QColor(236, 236, 236), QColor(50, 52, 54));
}

QString solidImage(const QString& name, const QColor& colour) {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/') +
                         name + QStringLiteral(".png");
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    img.save(path);
    return path;
}

// Filled by position in the test's table, so the order of the fields matters: the three flags are
// dark, arabic, images.
struct Case {
    PopoverPosition position;
    bool dark, arabic, images;
    const char* golden;
};

class TutorialScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        widget_test::app("qvdazucommon_tutorial_screenshot_tests");
        qv::testing::useGoldenFont();
        routesLocalizer() = [](const QString& key) { return key; };
        // Names other than these two resolve to an empty path. The files are rewritten on each
        // lookup, so the pictures don't depend on what an earlier run left behind.
        tutorialImagePath() = [](const QString& name) {
            if (name == QLatin1String("scan")) return solidImage(name, QColor(0, 153, 204));
            if (name == QLatin1String("stop")) return solidImage(name, QColor(200, 40, 40));
            return QString();
        };
    }
    // The guide, the settings, the appearance, the locale and the layout direction are shared by
    // the whole process, so they are put back here for whatever runs next.
    void TearDown() override {
        QVTutorialGuideView::getSharedInstance()->setPopIsShown(false);
        QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Builds one complete scene for the case and returns its picture. Locale, direction and
    // appearance come before the window, so its widgets are created in their final state.
    QImage shot(const Case& c) {
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setAppearance(c.dark);
        QMainWindow window;
        // Set before show(), because changing window flags hides a widget that is already visible.
        window.setWindowFlag(Qt::FramelessWindowHint);
        auto* content = new QWidget;
        window.setCentralWidget(content);
        window.resize(640, 400);
        auto* target = new QPushButton(QStringLiteral("Scan"), content);
        // The bubble of PopoverPositionUp hangs under the control, so the button goes near the top
        // and leaves 400 - 80 = 320 pixels below it. For PopoverPositionDown the bubble stands
        // above, where y = 300 leaves 300 pixels.
        const int y = c.position == PopoverPosition::PopoverPositionUp ? 40 : 300;
        target->setGeometry(260, y, 120, 40); // mirrored in place
        window.show();
        EXPECT_TRUE(waitUntil([&] { return window.isVisible(); }));

        QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(true);
        QVTutorialConfig::shareInstance()->writeTutorial_currentStep(2);
        QVTutorialItem item;
        item.desc = c.images
                        ? QStringLiteral("Press $<img_scan>$ to scan and $<img_stop>$ to stop at any time.")
                        : QStringLiteral("Choose the scanner and the profile here, then start the scan.");
        item.currentStepTip = QStringLiteral("2/7");
        item.overBtnTitle = QStringLiteral("Later");
        item.nextBtnTitle = QStringLiteral("Next");
        item.preferred = c.position;
        QVTutorialGuideView* guide = QVTutorialGuideView::getSharedInstance();
        // The guide is one shared object and ignores a second show() for a step it already
        // displays. All shots use step 2, so it must be down before the next one.
        guide->setPopIsShown(false);
        guide->showView = target;
        QPainterPath hole;
        // The hole is 4 pixels larger than the button on each side: 260, 40, 120 × 40 becomes 256,
        // 36, 128 × 48.
        hole.addRoundedRect(QRectF(target->geometry()).adjusted(-4, -4, 4, 4), 2, 2);
        guide->show(&window, hole, item);
        // The bubble is ready once its window exists and carries no graphics effect any more; a
        // picture taken earlier would include that effect.
        EXPECT_TRUE(waitUntil(
            [&] { return guide->pop && guide->pop->popWin && !guide->pop->popWin->graphicsEffect(); }));
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        // While shown, the guide is a child of the window's content. It has to be detached before
        // the local window goes out of scope, or the window would delete the shared guide along
        // with its other children.
        guide->setPopIsShown(false);
        return image;
    }
};

} // namespace

TEST_F(TutorialScreenshot, HoleAndBubbleUpDownImagesLightDarkArabic) {
    for (const Case& c :
         {Case{PopoverPosition::PopoverPositionUp, false, false, false, "tutorial-up-light"},
          Case{PopoverPosition::PopoverPositionDown, true, false, false, "tutorial-down-dark"},
          Case{PopoverPosition::PopoverPositionUp, false, false, true, "tutorial-images-light"},
          Case{PopoverPosition::PopoverPositionDown, false, true, true, "tutorial-images-arabic"}})
        qv::testing::compareWithGolden(shot(c), QStringLiteral(QV_GOLDEN_DIR), c.golden);
}
