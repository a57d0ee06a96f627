// The self-drawn buttons offscreen: presses, hover and the long click against a clock of the test,
// colours read back from the rendered image, the image button's geometry, icon and segment drawing,
// and the segment's arrow keys.
#include "dazu/common/UI/QVButtons.h"

#include "ButtonTestClock.h"

#include "qv/profiles/PopupFillers.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <gtest/gtest.h>

#include <map>

using namespace qv::dazu;

namespace {

QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "qvdazucommon_buttons_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Sends one left-button event straight to the widget. A release reports no button as still held,
// while a press or a move reports the left one. sendEvent returns after the handlers have run, so
// a test can check the state on its next line.
void mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

struct Counts {
    int clicks = 0;
    int longs = 0;
};

// The callbacks hold c by reference, so the counts must be alive whenever the button acts.
void wire(QVBaseButton& b, Counts& c) {
    b.btnAction = [&c](QVBaseButton*) { ++c.clicks; };
    b.btnLongAction = [&c](QVBaseButton*) { ++c.longs; };
}

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// Switches light and dark through two palette roles, the window and its text. The change is
// application-wide, which is why TearDown sets light again.
void setAppearance(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    QApplication::setPalette(palette);
}

QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        installClock();
        // This flag is global and PressRules changes it, so each test starts with it off.
        g_cancelMouseDown = false;
    }
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(Buttons, LongClickRepeatsWhileHeldAndNeverClicks) {
    // The counts fit a first long click at 500 ms and a repeat each 100 ms. A hold of 450 has none
    // and ends as a click; 550 has one, which rules the click out; 1000 has those at 500, 600,
    // 700, 800, 900 and 1000, so six. With allowLongClick off, even 5000 ms is a plain click.
    struct Case {
        bool allowLongClick;
        int holdMs;
        int clicks;
        int longs;
    } cases[] = {
        {true, 450, 1, 0}, {true, 550, 0, 1}, {true, 1000, 0, 6}, {false, 1000, 1, 0}, {false, 5000, 1, 0}};
    for (const Case& c : cases) {
        QVColorButton button;
        button.resize(100, 30);
        button.allowLongClick = c.allowLongClick;
        Counts counts;
        wire(button, counts);
        mouse(&button, QEvent::MouseButtonPress, {50, 15});
        EXPECT_TRUE(button.bMouseDown());
        // The clock moves between press and release, so the long clicks run inside this call,
        // before the release is seen. A timer due exactly at the end of the hold still fires.
        TestClock::shared().advance(c.holdMs);
        mouse(&button, QEvent::MouseButtonRelease, {50, 15});
        TestClock::shared().advance(1000); // nothing fires after the release
        EXPECT_EQ(counts.clicks, c.clicks) << c.holdMs;
        EXPECT_EQ(counts.longs, c.longs) << c.holdMs;
        EXPECT_FALSE(button.bMouseDown());
        EXPECT_FALSE(button.hasLongClicked());
    }
}

TEST_F(Buttons, PressRules) {
    // One button goes through the whole sequence, so the click count carries over from block to
    // block: 0, then 1, still 1 after the early press and the drag out, then 2 to the end. A new
    // step in the middle shifts the later numbers and may need its own clock advance.
    QVColorButton button;
    button.resize(100, 40);
    button.setCornerRadius(12);
    Counts counts;
    wire(button, counts);

    // With a radius of 12 the corner arc has its centre at (12, 12). The point (0, 0) lies about
    // 17 away from it, beyond the arc, though it is inside the widget's rectangle.
    mouse(&button, QEvent::MouseButtonPress, {0, 0}); // a corner outside the rounded body
    EXPECT_FALSE(button.bMouseDown());
    EXPECT_FALSE(button.isPressing());
    mouse(&button, QEvent::MouseButtonRelease, {0, 0});
    EXPECT_EQ(counts.clicks, 0);

    mouse(&button, QEvent::MouseButtonPress, {50, 20});
    mouse(&button, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_EQ(counts.clicks, 1);
    TestClock::shared().advance(50);
    mouse(&button, QEvent::MouseButtonPress, {50, 20}); // within 0.1 s of the click
    EXPECT_FALSE(button.isPressing());
    mouse(&button, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_EQ(counts.clicks, 1);
    // 50 + 60 = 110 ms have now passed since the click, so the next press is accepted.
    TestClock::shared().advance(60);

    // The button is 100 wide, so x = 150 is outside it. The release there counts as no click.
    mouse(&button, QEvent::MouseButtonPress, {50, 20});
    mouse(&button, QEvent::MouseMove, {150, 20});
    EXPECT_FALSE(button.bMouseDown()); // dragged out shows released
    mouse(&button, QEvent::MouseButtonRelease, {150, 20});
    EXPECT_EQ(counts.clicks, 1);

    // No clock advance is needed before this press: the release outside was not a click, so it did
    // not start a new 0.1 s gap.
    mouse(&button, QEvent::MouseButtonPress, {50, 20});
    mouse(&button, QEvent::MouseMove, {150, 20});
    mouse(&button, QEvent::MouseMove, {60, 20});
    EXPECT_TRUE(button.bMouseDown()); // back in shows pressed again
    mouse(&button, QEvent::MouseButtonRelease, {60, 20});
    EXPECT_EQ(counts.clicks, 2);
    // Moves past the gap after the second click, so that the press below is refused or ended for
    // its own reason.
    TestClock::shared().advance(200);

    g_cancelMouseDown = false;
    mouse(&button, QEvent::MouseButtonPress, {50, 20});
    // The flag goes up after the press has begun. The next move sees it and ends the press, so the
    // release that follows finds nothing to click.
    g_cancelMouseDown = true;
    mouse(&button, QEvent::MouseMove, {55, 20});
    EXPECT_FALSE(button.isPressing());
    mouse(&button, QEvent::MouseButtonRelease, {55, 20});
    EXPECT_EQ(counts.clicks, 2);
    g_cancelMouseDown = false;

    QVColorButton silent; // no callbacks: skipped without a word
    silent.resize(50, 20);
    mouse(&silent, QEvent::MouseButtonPress, {25, 10});
    mouse(&silent, QEvent::MouseButtonRelease, {25, 10});
    // bActionIn is set after a complete press and release, whether or not a callback was there to
    // run.
    EXPECT_TRUE(silent.bActionIn());

    button.setEnabled(false);
    // The last click is 200 ms back on the clock, so it is the disabled state and not the gap that
    // refuses this press.
    mouse(&button, QEvent::MouseButtonPress, {50, 20});
    EXPECT_FALSE(button.isPressing());
}

TEST_F(Buttons, HidingTheWindowDuringAPressEndsItWithoutAClick) {
    QWidget window;
    auto* button = new QVColorButton(&window);
    button->resize(80, 30);
    Counts counts;
    wire(*button, counts);
    window.show();
    mouse(button, QEvent::MouseButtonPress, {40, 15});
    // Without a live press the checks after hide would pass for nothing, so the test stops here if
    // the press did not take.
    ASSERT_TRUE(button->isPressing());
    window.hide();
    EXPECT_FALSE(button->isPressing());
    EXPECT_FALSE(button->bMouseDown());
    // The release still arrives after the window is hidden, and it must not complete the press
    // that hiding has ended.
    mouse(button, QEvent::MouseButtonRelease, {40, 15});
    EXPECT_EQ(counts.clicks, 0);
}

TEST_F(Buttons, FillAndTextColoursByStyleStateAndAppearance) {
    // Each case names a setup for the colours and one state; the loop below turns the state into
    // the button's flags. A colour that is not set leads to a fallback: pressed without its own
    // colour shows the background 100, selected hover without a select colour shows the hover 150,
    // and disabled without its own shows 178.
    enum class State { normal, hover, pressed, selected, selectedHover, disabled };
    struct Case {
        const char* name;
        std::function<void(QVColorButton&)> setup;
        State state;
        QColor fill;
    } cases[] = {
        {"plain normal", [](QVColorButton& b) { b.setBackgroundColor(grey(100)); }, State::normal, grey(100)},
        {"plain hover", [](QVColorButton& b) { b.setBackgroundColor(grey(100)), b.hoverColor = grey(150); },
         State::hover, grey(150)},
        {"pressed without its colour",
         [](QVColorButton& b) { b.setBackgroundColor(grey(100)), b.hoverColor = grey(150); }, State::pressed,
         grey(100)},
        {"selected",
         [](QVColorButton& b) { b.setBackgroundColor(grey(100)), b.setSelectColor(QColor(0, 153, 204)); },
         State::selected, QColor(0, 153, 204)},
        {"selected hover, clear select colour",
         [](QVColorButton& b) { b.setBackgroundColor(grey(100)), b.hoverColor = grey(150); },
         State::selectedHover, grey(150)},
        {"disabled, clear disabled colour", [](QVColorButton& b) { b.setBackgroundColor(grey(100)); },
         State::disabled, QColor(178, 178, 178)},
        {"disabled, own colour",
         [](QVColorButton& b) { b.setBackgroundColor(grey(100)), b.disabledColor = grey(20); },
         State::disabled, grey(20)},
        {"cancel normal", [](QVColorButton& b) { b.makeCancelButton(); }, State::normal,
         QColor(0x88, 0x88, 0x88)},
        {"cancel hover", [](QVColorButton& b) { b.makeCancelButton(); }, State::hover,
         QColor(0xBA, 0xBA, 0xBA)},
        {"cancel pressed", [](QVColorButton& b) { b.makeCancelButton(); }, State::pressed,
         QColor(0x5B, 0x5B, 0x5B)},
        {"cancel disabled", [](QVColorButton& b) { b.makeCancelButton(); }, State::disabled,
         QColor(0xB3, 0xB3, 0xB3)},
        {"custom light", [](QVColorButton& b) { b.style = QVButtonStyle::customButton, b.doThemeChange(); },
         State::normal, grey(204)},
        {"custom light pressed",
         [](QVColorButton& b) { b.style = QVButtonStyle::customButton, b.doThemeChange(); }, State::pressed,
         grey(140)},
        {"custom dark",
         [](QVColorButton& b) {
             // The palette turns dark before doThemeChange, which picks the colours for the
             // appearance in force at that moment. The loop goes back to light before the next
             // case.
             setAppearance(true), b.style = QVButtonStyle::customButton, b.doThemeChange();
         },
         State::normal, grey(102)},
        {"custom dark pressed",
         [](QVColorButton& b) {
             setAppearance(true), b.style = QVButtonStyle::customButton, b.doThemeChange();
         },
         State::pressed, grey(68)},
        {"custom dark disabled",
         [](QVColorButton& b) {
             setAppearance(true), b.style = QVButtonStyle::customButton, b.doThemeChange();
         },
         State::disabled, grey(77)},
    };
    for (const Case& c : cases) {
        // The order matters: light first, then the setup, which may switch to dark, then the state
        // flags on the finished button.
        setAppearance(false);
        QVColorButton button;
        button.resize(60, 24);
        c.setup(button);
        // selectedHover sets two flags, hover here and selection below, so it tests which of the
        // two colours wins.
        if (c.state == State::hover || c.state == State::selectedHover) button.setBHover(true);
        if (c.state == State::pressed) button.setBMouseDown(true);
        if (c.state == State::selected || c.state == State::selectedHover) button.setBSelect(true);
        if (c.state == State::disabled) button.setEnabled(false);
        // The button has no title, so a pixel 3 in from the corner shows the plain fill. Red and
        // blue may be off by 1 for rounding; alpha must be full, which tells a fill from a
        // half-transparent one.
        const QColor got = pixel(button.backgroundImage(), 3, 3);
        EXPECT_NEAR(got.red(), c.fill.red(), 1) << c.name;
        EXPECT_NEAR(got.blue(), c.fill.blue(), 1) << c.name;
        EXPECT_EQ(got.alpha(), 255) << c.name;
    }

    // The title colours are checked outside the table. The cancel button is set up twice, under
    // dark and then under light, and gives 232 first and white second: the colour comes from the
    // appearance at the time of the call.
    setAppearance(true);
    QVColorButton custom;
    custom.style = QVButtonStyle::customButton;
    custom.doThemeChange();
    EXPECT_EQ(custom.titleColor(), grey(232));
    QVColorButton cancel;
    cancel.makeCancelButton();
    EXPECT_EQ(cancel.titleColor(), grey(232)); // the dark scheme replaces the white text
    setAppearance(false);
    cancel.makeCancelButton();
    EXPECT_EQ(cancel.titleColor(), QColor(Qt::white));
    // Disabling changes the title colour at once, with no new makeCancelButton call.
    cancel.setEnabled(false);
    EXPECT_EQ(cancel.titleColor(), grey(242));
}

TEST_F(Buttons, EnablingUnderThePointerSetsHoverWithoutHoverTracking) {
    QWidget window;
    window.resize(200, 100);
    auto* button = new QVColorButton(&window);
    button->setGeometry(20, 20, 100, 40);
    window.show();
    button->setEnabled(false);
    // The pointer is put on the middle of the 100 x 40 button while it is disabled. canHover is
    // false, so the hover found after setEnabled(true) comes from enabling, which looks where the
    // pointer is, and disabling clears it again.
    QCursor::setPos(button->mapToGlobal(QPoint(50, 20)));
    ASSERT_FALSE(button->canHover());
    button->setEnabled(true);
    EXPECT_TRUE(button->bHover());
    button->setEnabled(false);
    EXPECT_FALSE(button->bHover());
}

TEST_F(Buttons, DrawingLimits) {
    // Neither a zero nor a negative size gives an image, so a caller of backgroundImage has to
    // expect a null one.
    QVColorButton empty;
    empty.resize(0, 0);
    EXPECT_TRUE(empty.backgroundImage().isNull());
    empty.resize(-5, 10);
    EXPECT_TRUE(empty.backgroundImage().isNull());

    QVColorButton button;
    button.resize(120, 30);
    button.setTextColor(Qt::red);
    button.setText(QString(10000, u'W'));
    const QImage image = button.backgroundImage();
    ASSERT_FALSE(image.isNull());
    // The title may use 120 - 20 = 100 pixels, from 10 to 110 when centred; the limits 9 and 111
    // leave one pixel on each side for soft glyph edges. The count makes sure that some text was
    // drawn, as the loop alone would also pass on an empty image.
    int redInside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixel(image, x, y).red() > 100 && pixel(image, x, y).alpha() > 100) {
                EXPECT_TRUE(x >= 9 && x <= 111) << x; // cut within the width less 20
                ++redInside;
            }
    EXPECT_GT(redInside, 0);

    // At 8 x 8 the width less 20 is negative, with both a title and an alternate image to place.
    // An image must still come back.
    QVColorButton small; // smaller than its margins
    small.resize(8, 8);
    small.setText(QStringLiteral("Title"));
    small.setAlterImage(solid({16, 16}, Qt::blue));
    EXPECT_FALSE(small.backgroundImage().isNull());
}

TEST_F(Buttons, ImageButtonGeometryInBothDirections) {
    // The icon is centred in height, (80 - 52) / 2 = 14, and starts 9 from the left. The text
    // begins after icon and gap, 9 + 52 + 9 = 70, and keeps 15 free on the right: 300 - 70 - 15 =
    // 215.
    const ImageButtonGeometry ltr = imageButtonGeometry({300, 80}, 52, 9, 9, 15, false);
    EXPECT_EQ(ltr.iconRect, QRectF(9, 14, 52, 52));
    EXPECT_EQ(ltr.textX, 70);
    EXPECT_EQ(ltr.textWidth, 215);
    // Right to left, the icon moves to 300 - 9 - 52 = 239 and the text starts at the 15 margin.
    // Its width stays 239 - 9 - 15 = 215.
    const ImageButtonGeometry rtl = imageButtonGeometry({300, 80}, 52, 9, 9, 15, true);
    EXPECT_EQ(rtl.iconRect, QRectF(239, 14, 52, 52));
    EXPECT_EQ(rtl.textX, 15);
    EXPECT_EQ(rtl.textWidth, 215);
    // flipY turns a rectangle measured from the bottom into one measured from the top and back: 80
    // - 10 - 52 = 18.
    EXPECT_EQ(flipY(QRectF(9, 10, 52, 52), 80), QRectF(9, 18, 52, 52));

    // On the widget: the icon's disc where the geometry says, in both directions.
    for (bool arabic : {false, true}) {
        // The direction comes from the default locale, so it is set before the button is made and
        // drawn.
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        QVColorImageButton button;
        button.resize(300, 80);
        button.iconBackColor = QColor(0, 200, 0);
        const QImage image = button.backgroundImage();
        // The centred icon stays at y = 14 after the flip (80 - 14 - 52), so its middle is at y =
        // 40 and at x = 35, or 265 in Arabic.
        const QRectF icon = flipY(button.geometry().iconRect, 80);
        EXPECT_EQ(pixel(image, int(icon.center().x()), int(icon.center().y())), QColor(0, 200, 0)) << arabic;
        EXPECT_EQ(icon.left(), arabic ? 239 : 9);
        // The point lies on the side away from the icon. Without a title or a background colour it
        // must stay transparent, which shows that the icon was moved and not drawn twice.
        EXPECT_EQ(pixel(image, arabic ? 20 : 280, 40).alpha(), 0);
    }
}

TEST_F(Buttons, ImageButtonFieldsAndSelectionRing) {
    QVColorImageButton button;
    button.resize(300, 80);
    button.textLayout = QVColorImageButton::TextLayoutMode::withDescription;
    // Setting the control ID puts the text layout back to normal, so a caller that wants the
    // description layout has to choose it afterwards.
    button.setControlID(4);
    EXPECT_EQ(button.textLayout, QVColorImageButton::TextLayoutMode::normal);

    button.setText(QStringLiteral("Kept"));
    // A variant that holds no UIInfo is ignored as a whole: the text and the tag keep their
    // values.
    button.setBtnInfo(QStringLiteral("not a record"));
    EXPECT_EQ(button.text(), QStringLiteral("Kept"));
    EXPECT_EQ(button.tag(), 0);
    // The button finds its icon by name through this shared function. Here one name gives a 20 x
    // 20 image and another gives a null one.
    QVColorImageButton::imageNamed() = [](const QString& name) {
        return name == QLatin1String("icn_auto") ? solid({20, 20}, Qt::blue) : QImage();
    };
    qv::profiles::UIInfo info(7, 3, QStringLiteral("Long title"), QStringLiteral("Auto"),
                              QStringLiteral("icn_auto"), QStringLiteral("Chosen for you"));
    // The tag takes the record's second number, 3, and the text its short title rather than the
    // long one.
    button.setBtnInfo(QVariant::fromValue(info));
    EXPECT_EQ(button.tag(), 3);
    EXPECT_EQ(button.text(), QStringLiteral("Auto"));
    EXPECT_EQ(button.descText, QStringLiteral("Chosen for you"));
    EXPECT_EQ(button.icon().size(), QSize(20, 20));
    // With both optional fields empty, the text stays as it was; it does not fall back to the long
    // title.
    info.simpleTitle.reset();
    info.desc.reset();
    button.setBtnInfo(QVariant::fromValue(info));
    EXPECT_EQ(button.text(), QStringLiteral("Auto"));

    // The text goes away so that the two images below can differ by nothing but the ring. At this
    // point the border width is still 0.
    button.setText(QString());
    button.selectIconBorderColor = Qt::red;
    const QImage unselected = button.backgroundImage();
    button.setBSelect(true);
    EXPECT_EQ(button.backgroundImage(), unselected); // ring of width 0: nothing drawn
    button.selectIconBorder = 3;
    const QImage ring = button.backgroundImage();
    // x = 9 + 26 is the middle of the icon. The icon area starts at y = 14 and the ring is 3 wide,
    // so it covers 14 to 17 there and row 15 is full red. The icon's own centre at y = 40 stays
    // blue.
    EXPECT_EQ(pixel(ring, 9 + 26, 15).red(), 255); // the ring's top, 1.5 inside the icon area
    EXPECT_EQ(pixel(ring, 9 + 26, 40), QColor(Qt::blue));

    // A title wider than the text area takes two lines, the description layout draws without fault.
    button.setText(QString(200, u'M'));
    EXPECT_FALSE(button.backgroundImage().isNull());
    button.textLayout = QVColorImageButton::TextLayoutMode::withDescription;
    button.descText = QString(10000, u'd');
    EXPECT_FALSE(button.backgroundImage().isNull());
}

TEST_F(Buttons, IconButtonImagesAndSizes) {
    QVIconButton button;
    button.resize(40, 40);
    // An icon size of 0 x 0 means the image's own size. 10 x 10 in a 40 x 40 button starts at (40
    // - 10) / 2 = 15, so pixel 15 is red and 14 is clear. With 20 x 20 set below, the start moves
    // to 10.
    button.image = solid({10, 10}, Qt::red);
    EXPECT_EQ(button.iconSize(), QSize(0, 0));
    QImage image = button.backgroundImage();
    EXPECT_EQ(pixel(image, 15, 15), QColor(Qt::red));
    EXPECT_EQ(pixel(image, 14, 14).alpha(), 0);
    button.setIconSize(QSize(20, 20));
    image = button.backgroundImage();
    EXPECT_EQ(pixel(image, 10, 10), QColor(Qt::red));
    EXPECT_EQ(pixel(image, 9, 9).alpha(), 0);
    button.setIconSize(QSize(-3, 8)); // an invalid size falls back to the style's: nothing goes wrong
    EXPECT_FALSE(button.backgroundImage().isNull());
    button.setIconSize(QSize(0, 0));

    // Drawing by images also switches the custom focus ring off.
    button.setIsBackByImage(true);
    EXPECT_FALSE(button.isUserCustomFocusRing);
    // There is a normal and a hover image but none for pressed. The pressed state takes neither in
    // its place, so the whole image must be clear; ASSERT stops at the first wrong pixel instead
    // of reporting up to 1600.
    button.hoverImage = solid({10, 10}, Qt::green);
    button.setBMouseDown(true); // no pressed image: nothing at all
    const QImage pressed = button.backgroundImage();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(pixel(pressed, x, y).alpha(), 0);
    button.setBMouseDown(false);
    // Once released, the hover image is used, so the empty drawing above came from the pressed
    // state alone.
    button.setBHover(true);
    EXPECT_EQ(pixel(button.backgroundImage(), 20, 20), QColor(Qt::green));
}

TEST_F(Buttons, SegmentStatesAndDrawing) {
    QVSegmentButton segment;
    segment.resize(90, 30);
    segment.setBordered(true);
    segment.setBackgroundColor(grey(200));
    segment.setOnStateColor(QColor(0, 153, 204));
    segment.setOnStateBorderColor(QColor(255, 0, 0));
    segment.setBorderColor(grey(50));
    segment.isScanView = true;
    segment.setSegState(Qt::Checked);
    QImage image = segment.backgroundImage();
    // 3 wide round a line 0.5 inside the edge: two rows inside the image.
    EXPECT_EQ(pixel(image, 45, 1), QColor(255, 0, 0));
    EXPECT_EQ(pixel(image, 45, 3), QColor(0, 153, 204));
    // Without the scan view the border is one pixel: row 0 has the border colour and row 1 already
    // the fill.
    segment.isScanView = false;
    image = segment.backgroundImage();
    EXPECT_EQ(pixel(image, 45, 0), QColor(255, 0, 0));
    EXPECT_EQ(pixel(image, 45, 1), QColor(0, 153, 204));
    segment.setSegState(Qt::Unchecked);
    EXPECT_EQ(pixel(segment.backgroundImage(), 45, 5), grey(200));
    segment.setSegState(Qt::PartiallyChecked); // mixed: at rest the background
    EXPECT_EQ(segment.backFillColor(), grey(200));
    // The mixed state takes the on colour under the pointer, although it looks off at rest.
    segment.setBHover(true);
    EXPECT_EQ(segment.backFillColor(), QColor(0, 153, 204));
    segment.setBHover(false);

    // Only the on icon: the title is drawn and never the icon.
    segment.setBordered(false);
    segment.setSegState(Qt::Checked);
    segment.onIcon = solid({12, 12}, Qt::green);
    segment.textOnStateColor = Qt::black;
    segment.setText(QStringLiteral("Scan"));
    image = segment.backgroundImage();
    bool text = false, icon = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = pixel(image, x, y);
            // The limits let soft edges of the black title through but not the fill (0, 153, 204),
            // whose green and blue are too high. Pure green fails the text test and is looked for
            // by its exact value.
            text |= c.red() < 60 && c.green() < 100 && c.blue() < 120;
            icon |= c == QColor(Qt::green);
        }
    EXPECT_TRUE(text);
    EXPECT_FALSE(icon);
}

TEST_F(Buttons, SegmentArrowKeysGoToTheDelegate) {
    // Counts the calls and says through respondsTo which of them it takes. Without hasNext it
    // takes the step back but not the step forward.
    struct Delegate : QVKeyBtnDelegate {
        explicit Delegate(bool hasNext) : hasNext(hasNext) {}
        bool respondsTo(Method m) const override {
            return m == Method::preBtn || (hasNext && m == Method::nextBtn);
        }
        void nextBtn(QWidget*) override { ++next; }
        void preBtn(QWidget*) override { ++pre; }
        bool hasNext;
        int next = 0, pre = 0;
    };
    struct Parent : QWidget {
        // Accepting the event ends its way up, and the list records which keys the segment let
        // through.
        void keyPressEvent(QKeyEvent* e) override {
            keys.append(e->key());
            e->accept();
        }
        QList<int> keys;
    } parent;
    auto* segment = new QVSegmentButton(&parent);
    // A key event that the segment does not accept goes on to the parent, so the result is true if
    // either of them took it; the parent's list tells which.
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(segment, &event);
        return event.isAccepted();
    };
    press(Qt::Key_A); // no delegate: the normal way, up to the parent
    EXPECT_EQ(parent.keys, QList<int>{Qt::Key_A});

    auto full = std::make_shared<Delegate>(true);
    segment->keyDelegate = full;
    // Right calls nextBtn and Left calls preBtn, and neither reaches the parent. B is not an arrow
    // key and passes on as before.
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    press(Qt::Key_B);
    EXPECT_EQ(full->next, 1);
    EXPECT_EQ(full->pre, 1);
    EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_A, Qt::Key_B}));

    auto partial = std::make_shared<Delegate>(false);
    segment->keyDelegate = partial;
    EXPECT_TRUE(press(Qt::Key_Right)); // consumed, and nobody acts
    EXPECT_EQ(partial->next, 0);
    EXPECT_EQ(partial->pre, 0);
    EXPECT_EQ(parent.keys.size(), 2);
}
