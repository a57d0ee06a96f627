// The wizard's controls worked with real pointer and key events offscreen: the coloured buttons'
// presses, fills and drawing, the button rows, the view helpers, the page base and the password
// formatter.

#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/QVBaseViewController.h"
#include "qv/wizard/controls/QVPasswordTextFormatter.h"
#include "qv/wizard/controls/ViewHelpers.h"

#include "LogCapture.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv::wizard;

namespace {

// Returns the running application or makes one on first use. It is never deleted here and so lasts
// until the process ends.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "wizardcontrols_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Qt reads the platform while the application is constructed, so the variable has to be
        // set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class LocaleScope {
public:
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor's body, so this holds the locale from before the change.
    QLocale m_saved;
};

// A light or a dark application palette while it lives.
class AppearanceScope {
public:
    explicit AppearanceScope(bool dark) : m_saved(QApplication::palette()) {
        QPalette p = m_saved;
        p.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        p.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(10, 10, 10));
        QApplication::setPalette(p);
        // Lets the widgets receive the palette change at once, so that a test can check the new
        // colours on its next line.
        QCoreApplication::processEvents();
    }
    ~AppearanceScope() {
        QApplication::setPalette(m_saved);
        QCoreApplication::processEvents();
    }

private:
    QPalette m_saved;
};

class Controls : public ::testing::Test {
protected:
    // The comma operator runs app() first, because a QWidget cannot be made without an
    // application. The reference below depends on this member being declared before it.
    std::unique_ptr<QWidget> owner = (app(), std::make_unique<QWidget>());
    QWidget& window = *owner;
};

} // namespace

TEST_F(Controls, APressCountsOnlyInsideTheRoundedBodyAndEndsWhereItIsReleased) {
    auto* button = new QVColorButton(&window);
    button->setGeometry(10, 10, 100, 30);
    button->setCornerRadius(15);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    window.show();

    // The transparent corner is not part of the button.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(1, 1));
    // The corner's circle has its centre at (15, 15) and radius 15. The point (1, 1) is about 19.8
    // away from that centre and so lies outside the body.
    EXPECT_FALSE(button->bMouseDown());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 0);

    // Out and released outside: no click; out and back in: one click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(button->bMouseDown());
    // Positions are in the button's own coordinates, so x 150 is beyond its width of 100. The
    // press is suspended there, not ended, as the move back inside below shows.
    QTest::mouseMove(button, QPoint(150, 15));
    EXPECT_FALSE(button->bMouseDown());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(clicks, 0);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseMove(button, QPoint(150, 15));
    QTest::mouseMove(button, QPoint(60, 15));
    EXPECT_TRUE(button->bMouseDown());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->bMouseDown());

    // No guard: the next press right away clicks again.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(clicks, 2);

    // The process-wide cancel ends a press without a click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
    // Set while the button is held down, so the move and the release that follow must both respect
    // it.
    g_cancelMouseDown = true;
    QTest::mouseMove(button, QPoint(55, 15));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(55, 15));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->bMouseDown());
    // The flag is shared by the whole process and would cancel presses in later tests if it stayed
    // set.
    g_cancelMouseDown = false;

    // A disabled button takes no press.
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, FillsFollowTheState) {
    // A child on the stack is destroyed before the fixture's window and takes itself off the
    // window's list, so it is not deleted twice.
    QVColorButton button(&window);
    button.resize(100, 30);
    const QColor background(10, 20, 30), hover(40, 50, 60), select(70, 80, 90);
    button.setBackgroundColor(background);
    button.hoverColor = hover;
    // Disabled with a clear disabled colour: the background highlighted by half.
    button.setEnabled(false);
    EXPECT_EQ(button.backFillColor().rgb(), qv::dazu::highlighted(background, 0.5).rgb());
    EXPECT_EQ(button.titleColor(), QColor(Qt::black)); // no disabled text colour: the text colour
    button.setEnabled(true);
    button.setBHover(false); // enabling asked the resting pointer
    // Selected with a clear selection colour: the background; under the pointer the hover colour.
    button.setBSelect(true);
    EXPECT_EQ(button.backFillColor(), background);
    button.setBHover(true);
    EXPECT_EQ(button.backFillColor(), hover);
    button.setSelectColor(select);
    // Setting a selection colour does not change the order: hover still comes before selection.
    EXPECT_EQ(button.backFillColor(), hover);
    button.setBHover(false);
    EXPECT_EQ(button.backFillColor(), select);

    // A zero-size button draws nothing.
    QVColorButton empty(&window);
    empty.resize(0, 0);
    EXPECT_TRUE(empty.backgroundImage().isNull());

    // A long title is cut at its tail, inside the button less 20 points.
    QVColorButton longTitle(&window);
    longTitle.resize(80, 30);
    longTitle.setText(QStringLiteral("A title far wider than the button can show"));
    // Black on white makes every pixel darker than 128 part of the title.
    longTitle.setBackgroundColor(Qt::white);
    longTitle.setTextColor(Qt::black);
    const QImage image = longTitle.backgroundImage().convertToFormat(QImage::Format_RGB32);
    // The starting values lie outside the image. If no dark pixel is found, rightmost stays -1 and
    // the assertion below stops the test before the limits are compared.
    int leftmost = 80, rightmost = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    ASSERT_GE(rightmost, 0);
    // Twenty points less leaves 10 free on each side, from 10 to 70 in a width of 80. One more
    // pixel on either side is allowed for smoothing.
    EXPECT_GE(leftmost, 9);
    EXPECT_LE(rightmost, 71);
}

TEST_F(Controls, TheOnOffTileAndThePictureButtons) {
    QVColorImageButton tile(&window);
    tile.resize(120, 90);
    imageButtonChange({&tile});
    // Off and without the pointer the tile is white. The steps below show that the on colour comes
    // before hover, and that hover counts only while the tile is off.
    EXPECT_EQ(tile.backFillColor(), QColor(Qt::white));
    tile.bstate = 1;
    EXPECT_EQ(tile.backFillColor(), QColor(192, 217, 244));
    tile.setBHover(true);
    EXPECT_EQ(tile.backFillColor(), QColor(192, 217, 244));
    tile.bstate = 0;
    EXPECT_EQ(tile.backFillColor(), QColor(220, 234, 247));
    {
        AppearanceScope dark(true);
        // The colours are stored in the tile when this is called, so it is called again after the
        // appearance has changed.
        imageButtonChange({&tile});
        EXPECT_EQ(tile.stateOnColor, QColor(5, 75, 160));
        EXPECT_EQ(tile.titleColor(), QColor(Qt::white));
    }

    QVRightTriangleButton right(&window);
    QVLeftTriangleButton left(&window);
    QVRoundButton dot(&window);
    QVVideoTutorialButton movie(&window);
    EXPECT_EQ(right.pictureName(), QStringLiteral("right"));
    EXPECT_EQ(left.pictureName(), QStringLiteral("left"));
    right.setBHover(true);
    EXPECT_EQ(right.pictureName(), QStringLiteral("right_h"));
    dot.bSelected = true;
    EXPECT_EQ(dot.pictureName(), QStringLiteral("dot_h"));
    movie.setBHover(true);
    // Hover and press are both set here, and the pressed picture wins.
    movie.setBMouseDown(true);
    EXPECT_EQ(movie.pictureName(), QStringLiteral("movie_down"));
    {
        LocaleScope arabic("ar_EG");
        // Arabic swaps the arrow's direction but keeps the hover ending, which is still set from
        // above.
        EXPECT_EQ(right.pictureName(), QStringLiteral("left_h"));
        EXPECT_EQ(left.pictureName(), QStringLiteral("right"));
    }
    // With the locale restored, the names are right_h, left, dot_h and movie_down, and each must
    // have a picture that loads.
    for (const QString& name :
         {right.pictureName(), left.pictureName(), dot.pictureName(), movie.pictureName()})
        EXPECT_FALSE(wizardImage(name).isNull()) << name.toStdString();
}

TEST_F(Controls, ButtonRowsAreSizedToTheirTitlesAndLinedUpFromTheRight) {
    window.resize(734, 300);
    auto* shortTitle = new QVColorButton(&window);
    shortTitle->setText(QStringLiteral("OK"));
    auto* longTitle = new QVColorButton(&window);
    longTitle->setText(QStringLiteral("Continue the Wi-Fi connection later"));
    const qreal longWidth = QFontMetricsF(longTitle->font()).horizontalAdvance(longTitle->text());
    // The widths depend on the font in use. These two assertions make sure that one title fits the
    // minimum width of 100 and the other does not, as the checks below rely on it.
    ASSERT_LT(QFontMetricsF(shortTitle->font()).horizontalAdvance(shortTitle->text()) + 20, 100);
    ASSERT_GT(longWidth + 20, 100);

    shortTitle->setGeometry(600, 200, 100, 30);
    longTitle->setGeometry(600, 200, 100, 30);
    setQVColorButtonsMargin({shortTitle, longTitle});
    EXPECT_EQ(shortTitle->geometry(), QRect(600, 200, 100, 30));
    // The width is the title's advance plus 20, rounded up so that the text is not cut.
    EXPECT_EQ(longTitle->width(), int(std::ceil(longWidth + 20)));
    // Right alignment keeps the right edge (x 600 + 100).
    EXPECT_NEAR(longTitle->x() + longTitle->width(), 700, 1);
    // Put back to the starting frame, because the call above has already widened and moved the
    // button.
    longTitle->setGeometry(600, 200, 100, 30);
    setQVColorButtonsMargin({longTitle}, 100, 30, 20, ButtonAlignment::left);
    EXPECT_EQ(longTitle->x(), 600);

    // Two buttons of width 100 in a 734-point page: 619 and 499, 15 from the top.
    auto* next = new QVColorButton(&window);
    auto* cancel = new QVColorButton(&window);
    next->setText(QStringLiteral("OK"));
    cancel->setText(QStringLiteral("No"));
    setQVColorButtonsPosition(&window, {next, cancel});
    // The first button is the outermost: 734 - 15 - 100 = 619. The next one leaves a gap of 20:
    // 619 - 20 - 100 = 499.
    EXPECT_EQ(next->geometry(), QRect(619, 15, 100, 30));
    EXPECT_EQ(cancel->geometry(), QRect(499, 15, 100, 30));

    setQVColorButtonsMarginForRED({next, cancel}, 100, 30, 20, ButtonAlignment::left);
    // This variant sets each button against the edge by itself instead of in a row, so both land
    // on 15.
    EXPECT_EQ(next->x(), 15);
    EXPECT_EQ(cancel->x(), 15);
    setQVColorButtonsMarginForRED({next}, 120, 30, 20, ButtonAlignment::right);
    // From the right edge: 734 - 15 - 120 = 599.
    EXPECT_EQ(next->x(), 599);

    QPushButton plain(QStringLiteral("OK"), &window);
    setBTButtonsMargin({&plain}, 100, 30, 20, 500);
    // At x 200 a button 100 wide is centred in a width of 500.
    EXPECT_EQ(plain.geometry().x(), 200);
}

TEST_F(Controls, DefaultAndOrdinaryLooksInBothAppearances) {
    QVColorButton button(&window);
    makeDefaultButton(&button, true);
    EXPECT_EQ(button.backgroundColor, QColor(0, 153, 204));
    EXPECT_EQ(button.shortcut(), QKeySequence(Qt::Key_Return));
    // Taking the default role away gives back the grey look and also removes the Return key, so
    // that two buttons do not compete for it.
    makeDefaultButton(&button, false);
    EXPECT_EQ(button.backgroundColor, QColor(136, 136, 136));
    EXPECT_TRUE(button.shortcut().isEmpty());

    // A plain button gets only its key.
    QPushButton plain(&window);
    // Kept to show that the call sets the shortcut without touching the plain button's colours.
    const QPalette before = plain.palette();
    makeDefaultButton(&plain, true);
    EXPECT_EQ(plain.shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_TRUE(isDefaultButton(&plain));
    EXPECT_EQ(plain.palette(), before);

    struct Case {
        bool dark;
        QColor disabled, text, disabledText;
    };
    for (const Case& c : {Case{false, QColor(179, 179, 179), QColor(255, 255, 255), QColor(242, 242, 242)},
                          Case{true, QColor(82, 82, 82), QColor(232, 232, 232), QColor(124, 124, 124)}}) {
        // Must be in force before the styling calls, which pick their colours from the current
        // appearance.
        AppearanceScope appearance(c.dark);
        QVColorButton grey(&window), blue(&window);
        garyColorChange({&grey});
        blueColorChange({&blue});
        EXPECT_EQ(grey.backgroundColor, QColor(136, 136, 136));
        EXPECT_EQ(grey.hoverColor, QColor(153, 153, 153));
        EXPECT_EQ(blue.mouseDownColor, QColor(0, 134, 179));
        EXPECT_TRUE(blue.canHover());
        for (QVColorButton* b : {&grey, &blue}) {
            // The streamed flag tells which appearance failed.
            EXPECT_EQ(b->disabledColor, c.disabled) << c.dark;
            EXPECT_EQ(b->textColor, c.text) << c.dark;
            EXPECT_EQ(b->disabledTextColor, c.disabledText) << c.dark;
        }
    }
}

TEST(ButtonStyling, IndentsAndTheCentredCell) {
    // Without a line break the first run is empty and the last run holds all 9 characters, with
    // its first line indented like the rest.
    const IndentedText one = setContentTextAttribute(QStringLiteral("Only line"));
    ASSERT_EQ(one.runs.size(), 2);
    EXPECT_EQ(one.runs[0].length, 0);
    EXPECT_EQ(one.runs[1].start, 0);
    EXPECT_EQ(one.runs[1].length, 9);
    EXPECT_EQ(one.runs[1].indent.firstLine, 17);
    EXPECT_EQ(one.runs[1].indent.head, 17);
    const IndentedText two = setContentTextAttribute(QStringLiteral("First\nLast"));
    // The line break counts with the first run, so "First" and its break make 6 characters and the
    // second run starts at 6.
    EXPECT_EQ(two.runs[0].length, 6);
    EXPECT_EQ(two.runs[0].indent.firstLine, 0);
    EXPECT_EQ(two.runs[0].indent.head, 17);
    EXPECT_EQ(two.runs[1].start, 6);
    EXPECT_EQ(two.runs[1].length, 4);
    EXPECT_EQ(setParagraphHeadIndent(QStringLiteral("abc"), 12).runs[0].indent.head, 12);

    const QRectF bounds(0, 0, 200, 30), image(4, 7, 16, 16), title(10, 7, 60, 16);
    // Group = 16 + 60 + 8 = 84, x0 = 58.
    EXPECT_EQ(CustomButtonCell::imageRect(bounds, image, 60, false).x(), 58);
    // Mirrored: 200 - 58 - 18 = 124, to the right of the title.
    EXPECT_EQ(CustomButtonCell::imageRect(bounds, image, 60, true).x(), 200 - 58 - 18);
    // 55 + 27 = 82, which is the image's 58 plus its width of 16 and a gap of 8.
    EXPECT_EQ(CustomButtonCell::titleRect(bounds, title, 16, 60, false).x(),
              std::ceil((200 - 90) * 0.5 + 27));
    // 200 - 58 - 25 - 60 - 2 = 55, so the title ends at 115, short of the image at 124.
    EXPECT_EQ(CustomButtonCell::titleRect(bounds, title, 16, 60, true).x(),
              std::ceil(200 - 0.5 * (200 - 84) - 25 - 60 - 2));
    // The image is moved but not scaled.
    EXPECT_EQ(CustomButtonCell::imageRect(bounds, image, 60, false).size(), image.size());
}

TEST_F(Controls, MirroringAnchorPointsFocusRingsAndKeyCodes) {
    window.resize(500, 200);
    QWidget view(&window);
    view.setGeometry(20, 30, 100, 20);
    mirror(&view, &window);
    // The distance from the left becomes the distance from the right: 500 - 20 - 100 = 380.
    EXPECT_EQ(view.x(), 380);
    mirror(&view, &window); // not marked: back again
    EXPECT_EQ(view.x(), 20);
    EXPECT_FALSE(isMirrored(&view));
    mirrorOnce(&view, &window);
    // The second call finds the mark and leaves the view alone. Without the mark it would go back
    // to 20, as the plain calls above do.
    mirrorOnce(&view, &window);
    EXPECT_EQ(view.x(), 380);
    EXPECT_TRUE(isMirrored(&view));
    {
        qv::profiles::testing::LogCapture log;
        QWidget loose;
        loose.setGeometry(20, 0, 100, 20);
        // Without a container there is no width to mirror in, so the view stays in place and the
        // failure is logged.
        mirror(&loose, nullptr);
        EXPECT_EQ(loose.x(), 20);
        EXPECT_FALSE(log.at(1).filter(QStringLiteral("view is nil")).isEmpty());
    }

    ViewLayer layer{QSizeF(14, 14), QPointF(10, 10), QPointF(0, 0), QTransform()};
    setAnchorPoint(layer, QPointF(0.5, 0.5));
    // The anchor moves by half of 14 in both directions, and the position follows it from 10 to
    // 17.
    EXPECT_EQ(layer.position, QPointF(17, 17));
    EXPECT_EQ(layer.anchorPoint, QPointF(0.5, 0.5));

    QWidget field(&window);
    field.setGeometry(50, 60, 100, 20);
    QVFocusRingLayer ring;
    focusAnimated(&field, &ring);
    // The ring becomes a sibling of the field, so both frames are in the same coordinates and can
    // be compared directly.
    EXPECT_EQ(ring.parentWidget(), &window);
    // It starts at the scale (1.1, 1.5) about the ring's centre and shrinks onto the grown frame.
    const QRect end = field.geometry().adjusted(-3, -3, 3, 3);
    // The field's frame grown by 3 on each side is 106 by 26. Scaled, that is 116.6 by 39, and the
    // width is cut to 116.
    EXPECT_EQ(ring.width(), int(end.width() * 1.1));
    EXPECT_EQ(ring.height(), int(end.height() * 1.5));
    // The animation needs the event loop, so the end frame is waited for and not checked at once.
    EXPECT_TRUE(qv::testing::waitUntil([&] { return ring.geometry() == end; }))
        << "the ring did not shrink onto the field's frame";

    using qv::profiles::EventKeyCode;
    EXPECT_EQ(qv::profiles::fromRaw<EventKeyCode>(36), EventKeyCode::return_);
    EXPECT_EQ(qv::profiles::fromRaw<EventKeyCode>(76), EventKeyCode::enter);
    EXPECT_EQ(qv::profiles::fromRaw<EventKeyCode>(49), EventKeyCode::space);
    // A number that belongs to no key code gives an empty result and not some default key.
    EXPECT_FALSE(qv::profiles::fromRaw<EventKeyCode>(10));
}

namespace {

// A small page that records every status it is asked to show, so the tests can count how often the
// base class asks again.
class StatusPage : public QVBaseViewController {
public:
    QVColorButton* next = nullptr;
    QVColorButton* cancel = nullptr;
    QWidget* box = nullptr;
    QList<int> statuses;
    void initView() override {
        QWidget* page = view();
        page->resize(500, 300);
        next = new QVColorButton(page);
        cancel = new QVColorButton(page);
        next->setGeometry(380, 250, 100, 30);
        cancel->setGeometry(260, 250, 100, 30);
        box = new QWidget(page);
        box->setGeometry(20, 40, 100, 50);
        qvBlueButtons = {next};
        qvGaryButtons = {cancel};
        // Comes last because it styles the buttons in the lists and mirrors the page's direct
        // subviews, which must exist by then.
        QVBaseViewController::initView();
    }
    void updateViewStatus(int status) override {
        statuses << status;
        // The override does not call the base class, so it has to store the status itself. This is
        // the value shown again after a change of appearance.
        lastViewStatus = status;
    }
};

} // namespace

TEST_F(Controls, APageRestylesAndShowsItsStatusAgainWhenTheAppearanceChanges) {
    StatusPage page;
    // Asking for the view builds the page. Before this, next, cancel and box are null.
    page.view();
    EXPECT_EQ(page.next->backgroundColor, QColor(0, 153, 204));
    EXPECT_EQ(page.cancel->backgroundColor, QColor(136, 136, 136));
    EXPECT_EQ(page.cancel->textColor, QColor(255, 255, 255));
    {
        AppearanceScope dark(true);
        EXPECT_EQ(page.cancel->textColor, QColor(232, 232, 232));
        EXPECT_TRUE(page.statuses.isEmpty()); // no status yet: only restyled
    }
    page.updateViewStatus(4);
    // Forgets the direct call above, so that the list holds only what the appearance changes
    // cause.
    page.statuses.clear();
    {
        AppearanceScope dark(true);
        EXPECT_EQ(page.statuses, QList<int>{4});
    }
    // One 4 comes from turning dark and the second from turning light again at the end of the
    // block.
    EXPECT_EQ(page.statuses, (QList<int>{4, 4}));
    EXPECT_EQ(page.box->x(), 20); // left to right: not mirrored
}

TEST_F(Controls, AnArabicPageTurnsItsDirectSubviewsRoundOnce) {
    LocaleScope arabic("ar_EG");
    StatusPage page;
    page.view();
    // In a page 500 wide, box goes from 20 to 500 - 20 - 100 = 380, and next goes from 380 to 20.
    EXPECT_EQ(page.box->x(), 380);
    EXPECT_EQ(page.next->x(), 20);
    // A second set-up leaves the marked views where they are.
    page.QVBaseViewController::initView();
    // The call above names the base class on purpose: the page's own initView() would create a
    // second set of widgets.
    EXPECT_EQ(page.box->x(), 380);
    EXPECT_EQ(page.next->x(), 20);
}

TEST_F(Controls, PasswordEditsAreRefusedWhole) {
    struct Case {
        qint64 limit;
        const char* proposed;
        bool accepted;
    };
    // A space is refused at the start but accepted inside. Control characters, the delete
    // character and letters beyond ASCII refuse the whole text. The limit is inclusive, so with 13
    // a text of 13 characters passes and one of 14 does not, and an empty text is accepted.
    const Case cases[] = {
        {64, " secret", false},        {64, "s ecret", true},
        {64, "secret", true},          {64, "caf\xc3\xa9", false},
        {64, "tab\there", false},      {64, "line\nbreak", false},
        {64, "del\x7f", false},        {13, "abcdefghijklm", true},
        {13, "abcdefghijklmn", false}, {64, "", true},
        {64, "~!@#$%^&*()_+", true},
    };
    for (const Case& c : cases) {
        QVPasswordTextFormatter formatter(c.limit);
        qv::profiles::TextEdit edit;
        // Decoded as UTF-8 so that the two bytes at the end of the fourth case arrive as one
        // accented letter.
        edit.proposed = QString::fromUtf8(c.proposed);
        edit.caret = int(edit.proposed.size());
        EXPECT_EQ(formatter.check(edit).accepted, c.accepted) << c.proposed;
    }

    // Typed and pasted into a real field.
    QLineEdit field(&window);
    window.show();
    qv::profiles::FormatterValidator validator(&field, std::make_shared<QVPasswordTextFormatter>(13));
    field.setFocus();
    // Each key is an edit of its own, so the first 13 are kept and only the fourteenth is refused.
    QTest::keyClicks(&field, QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(field.text(), QStringLiteral("abcdefghijklm"));
    field.clear();
    QApplication::clipboard()->setText(QStringLiteral("abcdefghijklmnopqrst"));
    field.paste();
    // A paste is a single edit. Its 20 characters exceed the limit, so nothing is inserted, not
    // even the first 13.
    EXPECT_EQ(field.text(), QString());
    QTest::keyClicks(&field, QStringLiteral(" a b"));
    // The leading space is refused as the first key. The second space comes after the "a" and is
    // kept.
    EXPECT_EQ(field.text(), QStringLiteral("a b"));
}
