// The tutorial bubbles and guide overlay: the placement arithmetic, the bubble's content, the
// overlay's steps and endings against the real settings suite, and real events over the overlay.
#include "RoutesTestSupport.h"
#include "WidgetTestSupport.h"

#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVTutorialPopWindow.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include "qv/defaults/Defaults.h"

#include <QVDispatch/NotificationCenter.h>

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>

#include <gtest/gtest.h>

using namespace qv::dazu;
using P = PopoverPosition;

namespace {

QVTutorialConfig& config() {
    return *QVTutorialConfig::shareInstance();
}

// The switch is written first because switching it off also puts the step back to 0. In this order
// a step passed together with false still ends up stored.
void setState(bool on, int step) {
    config().writeTutorial_tutorialSwitch(on);
    config().writeTutorial_currentStep(step);
}

// A complete item with both buttons and no forced x or profile. Tests change the one field they
// are about.
QVTutorialItem item(P position, const QString& desc = QStringLiteral("Scan from here.")) {
    QVTutorialItem i;
    i.desc = desc;
    i.currentStepTip = QStringLiteral("1/7");
    i.overBtnTitle = QStringLiteral("Later");
    i.nextBtnTitle = QStringLiteral("Next");
    i.preferred = position;
    return i;
}

// Writes a 32 × 32 picture, larger than the 16 × 16 at which the bubble shows it, so the tests can
// tell a fixed display size from the file's own size.
QString testImage(const QString& name) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(name == QLatin1String("red") ? Qt::red : Qt::blue);
    img.save(path);
    return path;
}

// A window with a toolbar of controls and the overlay over its content.
class Tutorial : public ::testing::Test {
protected:
    void SetUp() override {
        widget_test::app("qvdazucommon_tutorial_tests");
        routesLocalizer() = [](const QString& key) { return key; };
        tutorialImagePath() = [](const QString& name) {
            return name == QLatin1String("red") || name == QLatin1String("blue") ? testImage(name)
                                                                                 : QString();
        };
        // Both hooks are static, so each SetUp points them at the counters of the current fixture.
        // The tests can then count how often an ending asks for the message or the update page.
        QVTutorialGuideView::messagePresenter() = [this] { ++messages; };
        QVTutorialGuideView::updateBrowserOpener() = [this] { ++updatePages; };
        guide = QVTutorialGuideView::getSharedInstance();
        // The guide is shared between tests, so one still standing is taken down before the new
        // window is built.
        guide->setPopIsShown(false);
        window.resize(1000, 600);
        content = new QWidget;
        window.setCentralWidget(content);
        target = new QPushButton(QStringLiteral("Scan"), content);
        // The expected positions below rest on these numbers: the button's centre is at x = 300 +
        // 60 = 360 and its bottom edge at y = 100 + 40 = 140.
        target->setGeometry(300, 100, 120, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        setState(true, 1);
    }
    // Runs before the members are destroyed, which matters: a guide that is still up is a child of
    // content and would be deleted together with window.
    void TearDown() override {
        guide->setPopIsShown(false);
        setState(false, 0);
    }
    // Shows the item for the step currently stored in the settings. showView has to be set before
    // show(), since without a target the guide builds no hole and no bubble.
    void showStep(const QVTutorialItem& i) {
        guide->showView = target;
        QPainterPath hole;
        hole.addRoundedRect(QRectF(target->geometry()).adjusted(-4, -4, 4, 4), 2, 2);
        guide->show(&window, hole, i);
    }
    QWidget* bubbleWindow() const { return guide->pop ? guide->pop->popWin.data() : nullptr; }

    // Members are constructed in the order of their declaration and before SetUp() runs, so this
    // one has to stay above window. A QWidget can't be created without the application object, and
    // creating it in SetUp() alone would be too late.
    struct AppFirst {
        AppFirst() { widget_test::app("qvdazucommon_tutorial_tests"); }
    } appFirst; // the application object before any widget
    QMainWindow window;
    // content and target belong to window through Qt's parent chain and must not be deleted by
    // hand.
    QWidget* content = nullptr;
    QPushButton* target = nullptr;
    QVTutorialGuideView* guide = nullptr;
    int messages = 0;
    int updatePages = 0;
};

} // namespace

// Checks the placement as plain arithmetic, without any widget. A content of 400 × 100 gives a
// frame of 414 × 114, and the arrow adds 15 to the height, making 129. A centred frame starts at
// 360 - 414 / 2 = 153, written here as 300 - 147.
TEST(TutorialGeometry, PositionsForceXAndArrow) {
    const QRectF sender(300, 100, 120, 40);
    const QSizeF content(400, 100);
    // forceX is used as the frame's x when it is positive; 0 and -1 both centre the frame on the
    // sender. The content's y is 2 without an arrow and 2 + 15 = 17 for Up. For Down it is 12,
    // which leaves 129 - 100 - 12 = 17 on the other side.
    struct Case {
        P position;
        double forceX;
        QRectF frame;
        QPointF contentOrigin;
    };
    for (const Case& c : {
             // centred on the sender's height, no arrow
             Case{P::PopoverPositionNone, 0, {300 - 147, (40 - 114) / 2.0, 414, 114}, {7, 2}},
             // under the sender's bottom edge, the arrow on top
             Case{P::PopoverPositionUp, 0, {300 - 147, 140, 414, 129}, {7, 17}},
             Case{P::PopoverPositionUp, 120, {120, 140, 414, 129}, {7, 17}},
             Case{P::PopoverPositionDown, -1, {300 - 147, 100 - 129, 414, 129}, {7, 12}},
         }) {
        // The last two arguments are the right-to-left flag and the container's width. The check
        // after the loop turns the flag on: x = 120 then becomes 1000 - 120 - 414 = 466, so the
        // distance of 120 is kept from the right edge.
        const TutorialBubbleGeometry g =
            tutorialBubbleGeometry(c.position, content, sender, c.forceX, false, 1000);
        EXPECT_EQ(g.frame, c.frame) << int(c.position) << " " << c.forceX;
        EXPECT_EQ(g.contentOrigin, c.contentOrigin);
    }
    // Right to left mirrors x in the container.
    EXPECT_EQ(tutorialBubbleGeometry(P::PopoverPositionUp, content, sender, 120, true, 1000).frame.x(),
              1000 - 120 - 414);

    // The tip is always taken from the middle of the rectangle, 147 + 120 / 2 = 207. With -1 the
    // base begins 30 before it, at 177.
    EXPECT_EQ(tutorialArrow(QRectF(147, 0, 120, 40), -1).tipX, 207);
    EXPECT_EQ(tutorialArrow(QRectF(147, 0, 120, 40), -1).baseX, 177);
    // Here 0 is a real position and is used as given, unlike forceX, where 0 means centred.
    EXPECT_EQ(tutorialArrow(QRectF(147, 0, 120, 40), 0).baseX, 0);
    EXPECT_EQ(tutorialArrow(QRectF(147, 0, 120, 40), 25).baseX, 25);

    // The text must be exactly "0" to get the wider bubble. A doubled zero, a leading blank and a
    // missing text keep the width of 400, so the tip is compared as text and not as a number.
    for (const auto& [tip, width] :
         std::initializer_list<std::pair<std::optional<QString>, double>>{{QStringLiteral("0"), 480},
                                                                          {QStringLiteral("00"), 400},
                                                                          {QStringLiteral(" 0"), 400},
                                                                          {std::nullopt, 400}})
        EXPECT_EQ(tutorialContentWidth(tip), width);
}

// The path's y axis points upwards: the tip for Up lies at 129 - 1 = 128 and the tip for Down at
// 0. Anyone adding points here has to count from the bottom edge.
TEST(TutorialGeometry, OutlineHasTheArrowWhereAsked) {
    // The result of tutorialArrow() for a centred arrow; 207 is also the middle of the 414 wide
    // frame.
    const TutorialArrow a{207, 177};
    const QPainterPath up = tutorialBubblePath(P::PopoverPositionUp, 414, 129, a);
    EXPECT_EQ(up.elementAt(0).x, 207); // the tip on the top edge
    EXPECT_EQ(up.elementAt(0).y, 128);
    // A point 8 below the tip lies inside the arrow, which shows that the arrow is part of the
    // filled outline and not just a line at its top.
    EXPECT_TRUE(up.contains(QPointF(207, 120)));
    const QPainterPath down = tutorialBubblePath(P::PopoverPositionDown, 414, 129, a);
    EXPECT_EQ(down.elementAt(0).y, 0);
    EXPECT_TRUE(down.contains(QPointF(207, 8)));
    // The same arrow is passed in, but this position has to ignore it.
    const QPainterPath none = tutorialBubblePath(P::PopoverPositionNone, 414, 114, a);
    EXPECT_FALSE(none.contains(QPointF(207, 5))); // nothing below the body
    EXPECT_TRUE(none.contains(QPointF(207, 60)));
    // The corners are quarter circles inside the rectangle.
    EXPECT_FALSE(none.contains(QPointF(5.3, 10.3)));
    EXPECT_TRUE(tutorialBubblePath(P::PopoverPositionNone, 0, 0, a).boundingRect().isValid() ||
                true); // a zero-size bubble does not crash
}

TEST(TutorialText, MarkersImagesAndBadInput) {
    // This test doesn't use the fixture, so it installs its own lookup, in which "red" is the one
    // name that resolves.
    tutorialImagePath() = [](const QString& name) {
        return name == QLatin1String("red") ? testImage(name) : QString();
    };
    // The same marker twice must give two images, so every occurrence is replaced and not just the
    // first.
    const QString two = tutorialRichText(QStringLiteral("Press $<img_red>$ then $<img_red>$."));
    EXPECT_EQ(two.count(QStringLiteral("<img ")), 2);
    EXPECT_TRUE(two.startsWith(QStringLiteral("Press <img ")));
    EXPECT_TRUE(two.contains(QStringLiteral("width=\"16\" height=\"16\"")));
    // An unknown image shows nothing where its marker stood.
    EXPECT_EQ(tutorialRichText(QStringLiteral("a $<img_nope>$ b")), QStringLiteral("a  b"));
    // An unclosed marker leaves the rest as literal text; earlier markers stay in place.
    const QString open = tutorialRichText(QStringLiteral("x $<img_red>$ y $<img_red z >"));
    // The second marker ends in " >" without the closing "$", so it doesn't count as a marker. One
    // image is left, and the rest is escaped like ordinary text.
    EXPECT_EQ(open.count(QStringLiteral("<img ")), 1);
    EXPECT_TRUE(open.endsWith(QStringLiteral(" y $&lt;img_red z &gt;")));
    // A ">$" before the first "$<" is text.
    EXPECT_EQ(tutorialRichText(QStringLiteral(">$ a <b>")), QStringLiteral("&gt;$ a &lt;b&gt;"));
    // Lone surrogates become U+FFFD.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    // Each unpaired half is replaced one for one, so the text keeps its length of four.
    EXPECT_EQ(tutorialSafeText(lone), QStringLiteral("a\uFFFDb\uFFFD"));
    // A character outside the basic plane is a valid surrogate pair in a QString and has to pass
    // unchanged; replacing every surrogate would break it.
    EXPECT_EQ(tutorialSafeText(QString::fromUtf8("\xF0\x9F\x98\x80")), QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST_F(Tutorial, BubbleContentButtonsAndImages) {
    QVTutorialPopBgView view(QRect(0, 0, 400, 0));
    QVTutorialItem one = item(P::PopoverPositionUp);
    // Without a title for the next button the bubble has a single button, which is then drawn as
    // the main one with its own colour and a border.
    one.nextBtnTitle.reset();
    view.showItem(one);
    // The view itself has not been shown, so isVisible() would be false for both buttons.
    // isVisibleTo() tells whether the button would appear together with its parent.
    EXPECT_FALSE(view.nextBtn->isVisibleTo(&view));
    EXPECT_EQ(view.overBtn->backgroundColor, QColor(0, 153, 204));
    EXPECT_TRUE(view.overBtn->isBordered());
    EXPECT_EQ(view.overBtn->borderWidth, 2);

    // The same view is filled again on purpose: showItem() has to undo the look of the single
    // button as well as set the new one.
    view.showItem(item(P::PopoverPositionUp));
    EXPECT_TRUE(view.nextBtn->isVisibleTo(&view));
    EXPECT_EQ(view.overBtn->backgroundColor, QColor(136, 136, 136));
    EXPECT_FALSE(view.overBtn->isBordered());
    EXPECT_EQ(view.overBtn->borderWidth, 0);
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the real edge.
    // The gap between the buttons is 20, and the one after overBtn is 8 up to the view's width of
    // 400.
    EXPECT_EQ(view.nextBtn->geometry().right() + 1 + 20, view.overBtn->x());
    EXPECT_EQ(view.overBtn->geometry().right() + 1 + 8, 400);

    // Two markers: both images, 16 × 16, in the label's text.
    view.showItem(item(P::PopoverPositionUp, QStringLiteral("Use $<img_red>$ or $<img_blue>$ to go on.")));
    EXPECT_EQ(view.desclabel->textFormat(), Qt::RichText);
    QTextDocument doc;
    // The label's text is parsed back by Qt, so the check covers the images a reader would see and
    // not the exact wording of the markup.
    doc.setHtml(view.desclabel->text());
    int images = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // An image is a fragment of its own with an image format. The markers stand apart
                // with words between them, so the two can't merge into one fragment.
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                EXPECT_EQ(f.width(), 16);
                EXPECT_EQ(f.height(), 16);
                ++images;
            }
    EXPECT_EQ(images, 2);
    EXPECT_GT(view.cgtextSize.height(), 10);
}

// The first click on overBtn delivers the profile's id and clears it from the button. The second
// finds no id and delivers the button itself, as for an ordinary item.
TEST_F(Tutorial, NewProfileSkipHandsOverTheProfileOnce) {
    QVTutorialPopBgView view(QRect(0, 0, 400, 0));
    QVTutorialItem i = item(P::PopoverPositionUp);
    i.profileID = QStringLiteral("P-17");
    QVariantList got;
    i.overSel = [&](const QVariant& sender) { got << sender; };
    view.showNewProfileItem(i);
    view.show();
    QTest::mouseClick(view.overBtn, Qt::LeftButton, {}, view.overBtn->rect().center());
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].toString(), QStringLiteral("P-17"));
    // The cleared id is what makes the next click take the normal path.
    EXPECT_TRUE(view.overBtn->profileID.isEmpty());
    // Past the button's click guard: its timer has to have run, which a fixed wait on a loaded
    // machine does not promise.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.overBtn->bActionIn(); }, 20000));
    QTest::mouseClick(view.overBtn, Qt::LeftButton, {}, view.overBtn->rect().center());
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].value<QObject*>(), view.overBtn); // the normal click
}

TEST_F(Tutorial, ClosingABubbleNeverShownOnlyClearsItsContent) {
    QVTutorialPopWindow bubble;
    // This local hides the fixture's member of the same name, which is why the member is written
    // as this->content further down. It lives on the stack, so closing may forget the pointer but
    // must not delete the widget.
    QWidget content;
    bubble.contentView = &content;
    bubble.ClosePopWindow();
    EXPECT_EQ(bubble.contentView, nullptr);
    EXPECT_EQ(bubble.popWin, nullptr);
    // A missing target or position shows nothing and does not crash.
    QVTutorialItem none;
    bubble.show(&content, this->content, nullptr, none);
    EXPECT_EQ(bubble.popWin, nullptr);
}

TEST_F(Tutorial, ShowOnceAStepAndAgainAfterClosing) {
    showStep(item(P::PopoverPositionUp));
    EXPECT_TRUE(guide->popIsShown());
    // isShowStep() gives the number of the step on display, here the 1 written by SetUp(), and -1
    // while nothing is shown.
    EXPECT_EQ(guide->isShowStep(), 1);
    EXPECT_EQ(guide->parentWidget(), content);
    EXPECT_EQ(guide->size(), content->size());
    // A QPointer turns null if the bubble is deleted, so the later comparisons never touch a
    // dangling pointer.
    QPointer<QVTutorialPopWindow> first = guide->pop;
    ASSERT_TRUE(bubbleWindow());
    // The bubble stands under the target, centred on it.
    EXPECT_EQ(bubbleWindow()->geometry().top(), 140);
    EXPECT_EQ(bubbleWindow()->x(), 360 - bubbleWindow()->width() / 2);
    // The other position is asked for on purpose: had the guide rebuilt the bubble for the same
    // step, the pointer would have changed.
    showStep(item(P::PopoverPositionDown));
    EXPECT_EQ(guide->pop, first); // the same step: nothing changes

    guide->setPopIsShown(false);
    EXPECT_EQ(guide->parentWidget(), nullptr);
    EXPECT_EQ(guide->isShowStep(), -1);
    showStep(item(P::PopoverPositionUp));
    EXPECT_TRUE(guide->popIsShown());
    EXPECT_NE(guide->pop, first);

    // No window: nothing happens.
    config().writeTutorial_currentStep(2);
    guide->show(nullptr, QPainterPath(), item(P::PopoverPositionUp));
    // The settings already say step 2, but the call without a window returns before the guide
    // records it.
    EXPECT_EQ(guide->isShowStep(), 1);
    // No target: placed over the window without paths or bubble.
    guide->setPopIsShown(false);
    guide->showView = nullptr;
    guide->show(&window, QPainterPath(), item(P::PopoverPositionUp));
    EXPECT_EQ(guide->parentWidget(), content);
    EXPECT_FALSE(guide->hasLayerPaths());
    EXPECT_EQ(guide->pop, nullptr);
    // A window without a content view: nothing is laid over it and nothing stands alone.
    guide->setPopIsShown(false);
    // A QMainWindow has no central widget until one is set, so there is nothing the guide could be
    // laid over.
    QMainWindow bare;
    guide->showView = target;
    guide->show(&bare, QPainterPath(), item(P::PopoverPositionUp));
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(guide->pop, nullptr);
}

// Moves the control while the bubble is up and checks that the bubble and the hole are brought up
// to date by both update methods.
TEST_F(Tutorial, UpdateFramePlacesTheBubble) {
    struct Case {
        double forceX;
        bool step7;
        int x;
    };
    // A positive forceX decides the x in updateFrame(), while 0 and -1 centre the bubble at 360 -
    // 207 = 153. updateFrameStep7() gives 580 whatever forceX holds.
    for (const Case& c : {Case{120, false, 120}, Case{0, false, 360 - 207}, Case{-1, false, 360 - 207},
                          Case{120, true, 580}, Case{-1, true, 580}}) {
        // Each round uses the same step, so without this the guide would ignore the new item and
        // keep the old forceX.
        guide->setPopIsShown(false);
        QVTutorialItem i = item(P::PopoverPositionUp);
        i.forceX = c.forceX;
        showStep(i);
        ASSERT_TRUE(bubbleWindow());
        target->move(310, 100);
        QPainterPath hole;
        hole.addRect(target->geometry());
        if (c.step7)
            guide->updateFrameStep7(&window, hole);
        else
            guide->updateFrame(&window, hole);
        // A centred bubble follows the control's move by 10, from 153 to 163. A forced one stays
        // at 120 and the one of step 7 at 580.
        EXPECT_EQ(bubbleWindow()->x(), c.x + (c.forceX > 0 || c.step7 ? 0 : 10))
            << c.forceX << " " << c.step7;
        EXPECT_EQ(guide->holePath(), hole);
        // Back to the place that the next round's showStep() and its expected values start from.
        target->move(300, 100);
    }
}

TEST_F(Tutorial, OverlaySwallowsPointerAndKeysOnlyTheBubbleActs) {
    int clicks = 0, nexts = 0;
    QObject::connect(target, &QPushButton::clicked, [&] { ++clicks; });
    QVTutorialItem i = item(P::PopoverPositionUp);
    i.nextSel = [&](const QVariant&) { ++nexts; };
    showStep(i);
    QApplication::processEvents();
    // A click in the hole, right over the control, reaches the overlay only.
    const QPoint inHole = target->geometry().center();
    // QTest sends the click straight to the widget it is given, without looking for what lies on
    // top. childAt() does that lookup first, as for a real pointer.
    QWidget* hit = content->childAt(inHole);
    EXPECT_EQ(hit, guide);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(content, inHole));
    EXPECT_EQ(clicks, 0);
    // Keys for the covered control are dropped.
    target->setFocus();
    // Space clicks a focused QPushButton, so clicks would go up if the key got through.
    QTest::keyClick(target, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    // The bubble's own buttons act.
    QVColorButton* next = guide->bgView->nextBtn;
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_EQ(nexts, 1);
    QTest::keyClick(next, Qt::Key_Space);
    // The buttons have a click guard, so this second action soon after the first may be dropped.
    // Both 1 and 2 are accepted.
    EXPECT_GE(nexts, 1);
    // Down again, keys reach the control.
    guide->setPopIsShown(false);
    QTest::keyClick(target, Qt::Key_Space);
    // The same key now works, which shows that the zero above was due to the overlay and not to a
    // key that never arrived.
    EXPECT_EQ(clicks, 1);
}

// Goes through the endings from the mildest to the full one. The counters add up over the whole
// test, so each expected value includes the calls before it.
TEST_F(Tutorial, EndingsByType) {
    QSignalSpy notified(guide, &QVTutorialGuideView::windowsNotified);
    showStep(item(P::PopoverPositionUp));
    // Only asks for the message; switch, overlay and windows stay as they were.
    guide->closeTutorial(TutorialCloseType::messageOnly);
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(config().readTutorial_tutorialSwitch());
    EXPECT_TRUE(guide->popIsShown());
    EXPECT_EQ(notified.size(), 0);

    // Tells the windows through the signal and leaves it at that: the tutorial is still on and the
    // overlay still up.
    guide->closeTutorial(TutorialCloseType::notifyWindows);
    EXPECT_TRUE(config().readTutorial_tutorialSwitch());
    EXPECT_TRUE(guide->popIsShown());
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toString(), QStringLiteral("TutorialCloseAll"));

    int cloud = 0;
    // The notification counted in cloud is expected while this hook answers true. It is static, so
    // it is set back to false after the call.
    QVTutorialGuideView::showAIControl() = [] { return true; };
    const qv::ObserverToken token = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kOpenUseQuvindraCloudWnd), nullptr, [&](const qv::Notification&) { ++cloud; });
    guide->closeTutorial(TutorialCloseType::skipWithMessage);
    // The observer refers to the local counter and has to be gone before the test returns.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    QVTutorialGuideView::showAIControl() = [] { return false; };
    EXPECT_EQ(cloud, 1);
    EXPECT_EQ(messages, 2);
    EXPECT_FALSE(config().readTutorial_tutorialSwitch());
    EXPECT_EQ(config().readTutorial_currentStep(), 0);
    EXPECT_EQ(updatePages, 1);
    EXPECT_FALSE(guide->popIsShown());
    EXPECT_EQ(notified.size(), 2);

    // Switch already off: no write, no update page, but the overlay comes down.
    setState(false, 0);
    // Written after the switch went off, which would have reset it. A step other than 0 makes it
    // visible that endGuide leaves the stored value alone.
    config().writeTutorial_currentStep(3);
    showStep(item(P::PopoverPositionUp));
    guide->closeTutorial(TutorialCloseType::endGuide);
    EXPECT_EQ(updatePages, 1);
    EXPECT_EQ(config().readTutorial_currentStep(), 3);
    EXPECT_FALSE(guide->popIsShown());
    EXPECT_EQ(guide->parentWidget(), nullptr);
}

TEST_F(Tutorial, StartUpDevicesAndMenuRule) {
    setState(true, 0);
    QVTutorialGuideView::initTutorial();
    EXPECT_TRUE(config().readTutorial_tutorialSwitch());
    EXPECT_EQ(config().readTutorial_currentStep(), 0);
    // At start-up a tutorial that is on at step 0 is kept, as above. One that was left in the
    // middle, here at step 4, is switched off and its step set back to 0.
    setState(true, 4);
    QVTutorialGuideView::initTutorial();
    EXPECT_FALSE(config().readTutorial_tutorialSwitch());
    EXPECT_EQ(config().readTutorial_currentStep(), 0);

    routes_test::writeSuite(kHomeSettingsSuite, QVariantMap{{"Devices", QVariantList{}}});
    EXPECT_EQ(QVTutorialGuideView::getDevicesByDazuSettingPlist(), 0);
    routes_test::writeSuite(kHomeSettingsSuite, QVariantMap{{"Devices", QVariantList{1, 2, 3}}});
    EXPECT_EQ(QVTutorialGuideView::getDevicesByDazuSettingPlist(), 3);
    // A value of the wrong type counts as no devices; the text "3" is not read as a number.
    routes_test::writeSuite(kHomeSettingsSuite, QVariantMap{{"Devices", QStringLiteral("3")}});
    EXPECT_EQ(QVTutorialGuideView::getDevicesByDazuSettingPlist(), 0);

    // validateMainMenuForTutor() returns true for an entry that has to be disabled, the reverse of
    // what a validation usually means.
    struct Case {
        std::optional<QString> action;
        bool on, disabled;
    };
    // While the tutorial is on, entries without an action, closeDazu: and showAbout: stay usable
    // and openFile: is blocked. With the tutorial off, openFile: is free again.
    for (const Case& c :
         {Case{std::nullopt, true, false}, Case{QStringLiteral("closeDazu:"), true, false},
          Case{QStringLiteral("showAbout:"), true, false}, Case{QStringLiteral("openFile:"), true, true},
          Case{QStringLiteral("openFile:"), false, false}}) {
        config().writeTutorial_tutorialSwitch(c.on);
        EXPECT_EQ(QVTutorialGuideView::validateMainMenuForTutor(c.action), c.disabled)
            << c.action.value_or("none").toStdString();
    }
}

TEST(TutorialConfig, WrongTypesReadAsOffAndStepZero) {
    widget_test::app("qvdazucommon_tutorial_tests");
    QVTutorialConfig& c = config();
    qv::Defaults suite(tutorialSuiteName());
    // Written past QVTutorialConfig, straight into the suite, because its own setters take a bool
    // and an int and couldn't store the wrong types.
    ASSERT_TRUE(suite.setValue(QStringLiteral("tutorialSwitch"), QStringLiteral("yes")));
    ASSERT_TRUE(suite.setValue(QStringLiteral("currentStep"), QStringLiteral("5")));
    EXPECT_FALSE(c.readTutorial_tutorialSwitch());
    EXPECT_EQ(c.readTutorial_currentStep(), 0);
    QVariantList posted;
    const qv::ObserverToken token = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kStepChangeNotification), nullptr,
        [&](const qv::Notification& n) { posted << n.userInfo.value(QStringLiteral("object")); });
    QSignalSpy switched(&c, &QVTutorialConfig::switchChanged);
    QSignalSpy stepped(&c, &QVTutorialConfig::stepChanged);
    c.writeTutorial_tutorialSwitch(true);
    c.writeTutorial_currentStep(2);
    c.writeTutorial_tutorialSwitch(false); // also the step back to 0
    // Three writes give two signals of each kind: switching on leaves the step alone, while
    // switching off reports a switch change and a step change to 0.
    EXPECT_EQ(switched.size(), 2);
    ASSERT_EQ(stepped.size(), 2);
    EXPECT_EQ(stepped[1][0].toInt(), 0);
    EXPECT_EQ(posted, (QVariantList{2, 0}));
    // Taken off before the version check below and before posted, which the observer refers to,
    // goes out of scope.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    // A newer version switches the tutorial on at step 0.
    suite.setValue(QStringLiteral("tutorialVersion"), 1);
    // The stored version 1 is older than 2, so the tutorial is switched on, 2 is stored and the
    // mark that it was shown is cleared.
    c.checkVersion(2);
    EXPECT_TRUE(c.readTutorial_tutorialSwitch());
    EXPECT_EQ(suite.integerValue(QStringLiteral("tutorialVersion")), 2);
    // The default is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(suite.boolValue(QStringLiteral("tutorialShown"), true));
    // The suite outlives this test, so the switch is left off for the others.
    c.writeTutorial_tutorialSwitch(false);
}
