// The token field offscreen: the content model's range algebra, the chip's geometry and colours read
// back from its image, click tracking, the field's list operations and message orders against a
// recording delegate, typing, caret moves, deletion, focus, the clipboard and the completion list,
// driven by real key and mouse events.
#include "dazu/common/UI/QVTokenAttachment.h"
#include "dazu/common/UI/QVTokenCompletionWindowController.h"
#include "dazu/common/UI/QVTokenField.h"
#include "dazu/common/UI/QVTokenString.h"
#include "dazu/common/UI/QVTokenTextView.h"

#include "qv/profiles/PopupFillers.h"

#include <QAbstractItemModelTester>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

// GoogleTest finds PrintTo by argument-dependent lookup, so each overload must live in the
// namespace of its type: Qt's, where Qt is built with one, and qv::dazu for QVRange.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
// Printed with alpha, so that two colours which differ only there don't look equal in a failure
// message.
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name(QColor::HexArgb).toStdString();
}
QT_END_NAMESPACE

namespace qv::dazu {
// Puts a range that was not found into words, in place of its raw marker number.
inline void PrintTo(const QVRange& r, std::ostream* os) {
    *os << '(' << (r.found() ? std::to_string(r.location) : std::string("not found")) << ", " << r.length
        << ')';
}
} // namespace qv::dazu

using namespace qv::dazu;
using M = QVTokenFieldDelegate::Method;

namespace {

QApplication& app() {
    // QApplication keeps referring to argc and argv for as long as it lives, so all three must be
    // static.
    static int argc = 1;
    static char name[] = "qvdazucommon_token_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Runs queued work until `done` holds (10 s at most).
template <class F> bool waitFor(F done) {
    // At most 1000 rounds of 10 ms. qWait runs the event loop, which a plain sleep would not, so
    // queued answers can arrive. The final call to done() also catches a change made in the last
    // round.
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// "T" is a token titled T<n>, any other letter typed text.
QVTokenString content(const QString& pattern) {
    // A token takes one position like a letter, so an index into the pattern is also a position in
    // the text. The counter moves on tokens alone: "TaTT" holds T0, "a", T1 and T2.
    QVTokenString s;
    int n = 0;
    for (QChar c : pattern) {
        if (c == u'T')
            s.append(QVTokenString::ofToken(
                std::make_shared<QVTokenAttachment>(QString("T%1").arg(n++), nullptr)));
        else
            s.append(QVTokenString(QString(c)));
    }
    return s;
}

// A delegate that implements the methods it is given and records every question in order.
class RecordingDelegate : public QVTokenFieldDelegate {
public:
    explicit RecordingDelegate(std::set<Method> methods) : methods_(std::move(methods)) {}
    // The field learns from this which methods it may call. The sets passed in thus choose between
    // the immediate and the callback form of a question.
    bool respondsTo(Method m) const override { return methods_.count(m) > 0; }
    QStringList log;
    bool allow = true;
    QStringList completions;
    // The callback variants answer nothing by themselves. They park the callback here, so a test
    // can answer late, twice, from another thread or after the field is gone.
    QVTokenFlagCallback pendingFlag;
    QVTokenListCallback pendingList;
    QStringList pendingTokens;
    QVTokenListCallback pendingCompletions;
    qint64 style = 1;
    bool edit = true;
    // Set by didChangeTokens, to show on which thread a late answer was applied.
    Qt::HANDLE lastThread = nullptr;

    QStringList completionsForSubstring(QVTokenField*, const QString& stem) override {
        log << "completions " + stem;
        return completions;
    }
    bool shouldAddToken(QVTokenField*, const QString& t, qsizetype i, const QStringList& current) override {
        // The title is quoted so that spaces around it show in the log.
        log << QString("shouldAddToken '%1' %2 [%3]").arg(t).arg(i).arg(current.join(','));
        return allow;
    }
    QStringList shouldAddTokens(QVTokenField*, const QStringList& tokens) override {
        log << "shouldAddTokens [" + tokens.join(',') + "]";
        return tokens;
    }
    void completionsForSubstringCallback(QVTokenField*, const QString& stem,
                                         QVTokenListCallback cb) override {
        log << "completions+cb " + stem;
        pendingCompletions = std::move(cb);
    }
    void shouldAddTokenCallback(QVTokenField*, const QString& t, qsizetype i, const QStringList& current,
                                QVTokenFlagCallback cb) override {
        log << QString("shouldAddToken+cb '%1' %2 [%3]").arg(t).arg(i).arg(current.join(','));
        pendingFlag = std::move(cb);
    }
    void shouldAddTokensCallback(QVTokenField*, const QStringList& tokens, QVTokenListCallback cb) override {
        log << "shouldAddTokens+cb [" + tokens.join(',') + "]";
        pendingTokens = tokens;
        pendingList = std::move(cb);
    }
    bool shouldEditToken(QVTokenField*, const QString& title) override {
        log << "shouldEditToken " + title;
        return edit;
    }
    void didChangeTokens(QVTokenField*, const QStringList& titles) override {
        lastThread = QThread::currentThreadId();
        log << "didChange [" + titles.join(',') + "]";
    }
    void willChangeTokens(QVTokenField*, const QStringList& titles) override {
        log << "willChange [" + titles.join(',') + "]";
    }
    QColor colorForToken(QVTokenField*, const QString& title) override {
        log << "color " + title;
        return QColor(200, 60, 60);
    }
    QColor colorForTokenSelect(QVTokenField*, const QString& title) override {
        log << "colorSelect " + title;
        return QColor(20, 20, 160);
    }
    qint64 styleForToken(QVTokenField*, const QString& title) override {
        log << "style " + title;
        return style;
    }

private:
    std::set<Method> methods_;
};

// Consent is answered at once and no colours are asked for, which keeps the logs short. The set
// below adds the colour and style questions and leaves out shouldEditToken.
const std::set<M> kImmediate = {M::shouldAddToken, M::shouldAddTokens, M::didChangeTokens,
                                M::willChangeTokens, M::shouldEditToken};
const std::set<M> kWithColours = {M::shouldAddToken,   M::shouldAddTokens, M::didChangeTokens,
                                  M::willChangeTokens, M::colorForToken,   M::colorForTokenSelect,
                                  M::styleForToken};

// A point inside the close mark's circle and off its cross, of a chip titled "x" (y up).
QPointF insideCloseMark(bool arabic) {
    // The width is the same sum that the chip width test checks: title, font height and 47. The
    // point lies 15 in from the right edge, or 9.5 from the left in Arabic, at half the chip's
    // height.
    const QFontMetricsF fm(QApplication::font());
    const qreal width = fm.horizontalAdvance(QStringLiteral("x")) + fm.height() + 47;
    return {arabic ? 9.5 : width - 15, (fm.height() + 2) / 2};
}

// Chip geometry counts y upwards while QImage counts rows downwards, so y is flipped before the
// lookup.
QColor pixel(const QImage& image, QPointF yUp) {
    return image.pixelColor(int(yUp.x()), int(image.height() - 1 - yUp.y()));
}

// Sets up a shown, active window with the token field and a plain line edit that can take the
// focus from it.
class TokenTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // A fixed font and pixel size keep the widths and click positions independent of the
        // desktop's settings.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
        QLocale::setDefault(QLocale::c());
        // The image folder starts out empty, so chips have no icon unless a test puts one there.
        qv::profiles::setNamedImageFolder(images_.path());
        window_ = std::make_unique<QWidget>();
        window_->resize(460, 60);
        // The field and the line edit are children of the window and are destroyed with it, so
        // these raw pointers are valid only while window_ lives.
        field = new QVTokenField(window_.get());
        field->setGeometry(10, 10, 400, 26);
        next = new QLineEdit(window_.get());
        next->setGeometry(10, 40, 100, 18);
        view = field->textView();
        window_->show();
        // Key events and focus changes behave as in use only in an active window, so the setup
        // fails early if it can't get one.
        QApplication::setActiveWindow(window_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        // The completion controller is shared by the whole program, so its window is taken down
        // before the field's window goes. The processEvents call below then runs whatever was
        // still queued, ahead of the next test.
        QVTokenCompletionWindowController::shared().tearDownWindow();
        window_.reset();
        QApplication::processEvents();
        qv::profiles::setNamedImageFolder({});
        QLocale::setDefault(QLocale::c());
    }
    std::shared_ptr<RecordingDelegate> use(std::set<M> methods) {
        auto d = std::make_shared<RecordingDelegate>(std::move(methods));
        field->setDelegate(d);
        return d;
    }
    void edit() {
        view->setFocus(Qt::OtherFocusReason);
        // A failing ASSERT ends only this helper and not the test that called it.
        ASSERT_TRUE(field->isEditing());
    }
    // Tokens, then typed text, with the caret at the end.
    void fill(const QStringList& tokens, const QString& typed) {
        // setArrToken takes titles alone, so typed text has to be appended to a copy of the
        // content and set back. With two tokens and "abc" the caret ends at 5, as each token
        // counts as one.
        field->setArrToken(tokens);
        if (!typed.isEmpty()) {
            QVTokenString v = field->attributedStringValue();
            v.append(QVTokenString(typed));
            field->setAttributedStringValue(v);
        }
        view->setSelectedRange({field->attributedStringValue().length(), 0});
    }
    // The token at `i` in the viewport's coordinates.
    QRectF frameOf(qsizetype i) {
        // Refreshes the frames the cells remember, which edits and new layouts move. Without a
        // token at `i` the result is an empty rectangle.
        view->recordTokenFrames();
        const QVTokenAttachmentPtr a = field->attributedStringValue().attachmentAt(i);
        return a ? a->attachmentCell()->cellFrame : QRectF();
    }
    // The cell belongs to its attachment, so ask again after the list has been rebuilt and don't
    // keep the pointer.
    QVTokenFieldAttachmentCell* cellOf(qsizetype i) {
        const QVTokenAttachmentPtr a = field->attributedStringValue().attachmentAt(i);
        return a ? a->attachmentCell() : nullptr;
    }
    void mouse(QEvent::Type type, QPointF pos, quint64 timestamp, Qt::MouseButton button = Qt::LeftButton) {
        // buttons() tells what is still held after the event, hence nothing on a release.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, view->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        // Clicks are counted by the time between presses. Timestamps set by hand let a test make a
        // double click 100 ms apart without waiting.
        e.setTimestamp(timestamp);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void click(QPointF pos, quint64 timestamp = 0) {
        // Two seconds on from the last click, so that successive calls count as separate single
        // clicks.
        ts_ += 2000;
        mouse(QEvent::MouseButtonPress, pos, timestamp ? timestamp : ts_);
        mouse(QEvent::MouseButtonRelease, pos, timestamp ? timestamp : ts_);
    }
    QTemporaryDir images_;
    std::unique_ptr<QWidget> window_;
    QVTokenField* field = nullptr;
    QVTokenTextView* view = nullptr;
    QLineEdit* next = nullptr;
    quint64 ts_ = 10000;
};

} // namespace

// ---- content model ---------------------------------------------------------------------------

TEST(TokenString, CompletionRangeStemAndTokenIndex) {
    app();
    struct Case {
        const char* pattern;
        QVRange range;
        const char* stem;
        qsizetype index;
    } cases[] = {
        {"TTabc", {2, 3}, "abc", 2},
        {"TabcT", {1, 3}, "abc", 1},
        {"abc", {0, 3}, "abc", 0},
        {"TT", {}, "", -1},
        {"", {}, "", -1},
    };
    // The index is the number of tokens in front of the typed text: 2 for "TTabc" and 1 for
    // "TabcT", where the token behind does not count. Without typed text the range is not found
    // and the index is -1.
    for (const Case& c : cases) {
        const QVTokenString s = content(QString::fromLatin1(c.pattern));
        const QVRange r = rangeForCompletionFromAttrString(&s);
        EXPECT_EQ(r, c.range) << c.pattern;
        EXPECT_EQ(completionFromAttrString(&s), QString::fromLatin1(c.stem)) << c.pattern;
        EXPECT_EQ(countOfTokensInRangeFromAttrString(r, &s), c.index) << c.pattern;
    }
    // A range that ends on a token with no typed text in front gives that token's index.
    const QVTokenString three = content("TTT");
    EXPECT_EQ(countOfTokensInRangeFromAttrString({1, 1}, &three), 1);
    EXPECT_EQ(countOfTokensInRangeFromAttrString({2, 1}, &three), 2);
    const QVTokenString s = content("TaTT");
    // Position 2 holds T1, whose own index is 1, yet the answer is 2: with typed text in front the
    // result differs from that of a string of tokens alone.
    EXPECT_EQ(countOfTokensInRangeFromAttrString({2, 1}, &s), 2);
    EXPECT_EQ(tokenArrayFromAttrString(&s), QStringList({"T0", "T1", "T2"}));
    // An absent string.
    EXPECT_EQ(countOfTokensInRangeFromAttrString({0, 1}, nullptr), -1);
    EXPECT_FALSE(rangeForCompletionFromAttrString(nullptr).found());
    EXPECT_TRUE(tokenArrayFromAttrString(nullptr).isEmpty());
    // A token found by its very attachment, and one that is not in the text.
    EXPECT_EQ(rangeOfAttachment(s.attachmentAt(2).get(), &s), (QVRange{2, 1}));
    // It bears the title of a token that is in the text, so a search by title would wrongly find
    // it.
    QVTokenAttachment stranger(QStringLiteral("T1"), nullptr);
    EXPECT_EQ(rangeOfAttachment(&stranger, &s), (QVRange{QVNotFound, 0}));
    // The clipboard text of a selection.
    EXPECT_EQ(stringForSelection(content("TaTT"), {0, 2}), QStringLiteral("T0a"));
}

// ---- the chip --------------------------------------------------------------------------------

TEST_F(TokenTest, ChipWidthCutsTheTitleAt80Points) {
    QVTokenFieldAttachmentCell wide(QString(40, u'W'));
    const QFontMetricsF fm(QApplication::font());
    // Makes sure the title is far too wide in this font; otherwise the cut would not be tested.
    ASSERT_GT(fm.horizontalAdvance(wide.stringValue()), 200);
    const qreal t = fm.height();
    // The title's share stops at 80, to which the font height and 47 are added. qCeil is there
    // because an image has whole pixels.
    EXPECT_EQ(wide.image().width(), qCeil(80 + t + 47));
    EXPECT_EQ(wide.image().height(), qCeil(t + 2));
    EXPECT_TRUE(fm.elidedText(wide.stringValue(), Qt::ElideMiddle, 80.5).contains(QChar(0x2026)));

    QVTokenFieldAttachmentCell narrow(QStringLiteral("Tax"));
    const qreal sw = fm.horizontalAdvance(QStringLiteral("Tax"));
    ASSERT_LT(sw, 80);
    // Below 80 the chip takes the title's real width in place of the limit.
    EXPECT_EQ(narrow.image().width(), qCeil(sw + t + 47));
}

TEST_F(TokenTest, CloseAreaColoursFollowTheStatesButNeverOnASelectedToken) {
    for (bool arabic : {false, true}) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        QVTokenFieldAttachmentCell cell(QStringLiteral("x"));
        const QImage plain = cell.image();
        // Inside the close mark's circle, off its cross.
        const QPointF inClose = insideCloseMark(arabic);
        EXPECT_NE(pixel(plain, inClose), cell.hoverColor);
        // The states are added one by one and none is taken back, so each check shows which wins:
        // pressed over hover, selected over both, disabled over all three.
        cell.isHover = true;
        EXPECT_EQ(pixel(cell.image(), inClose), cell.hoverColor) << arabic;
        cell.isMouseDown = true;
        EXPECT_EQ(pixel(cell.image(), inClose), cell.mouseDownColor) << arabic;
        cell.isSelected = true;
        EXPECT_EQ(pixel(cell.image(), inClose), cell.selectColor) << arabic;
        cell.setEnabled(false);
        EXPECT_EQ(pixel(cell.image(), inClose), cell.disableColor) << arabic;
    }
}

TEST_F(TokenTest, ArabicMirrorsTheChipAndAMissingIconMovesNothing) {
    QImage tag(15, 15, QImage::Format_ARGB32);
    tag.fill(Qt::black);
    // Saved before the cell is made, which must already hold its icon two lines after
    // construction.
    ASSERT_TRUE(tag.save(images_.filePath("icn_tag.png")));
    for (bool arabic : {false, true}) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        QVTokenFieldAttachmentCell cell(QStringLiteral("x"));
        cell.color = QColor(10, 120, 10);
        ASSERT_FALSE(cell.tokenImage.isNull());
        const QImage image = cell.image();
        const qreal t = QFontMetricsF(QApplication::font()).height();
        // The chip's body is 6 narrower than the image and starts at 4, or at 2 in Arabic, so the
        // wider margin changes sides too.
        const QRectF body(arabic ? 2 : 4, 1, image.width() - 6, t);
        const QRectF icon = cell.rectForTokenImage(body);
        // The icon on disk is black, so a white pixel can only come from the tint.
        EXPECT_EQ(pixel(image, icon.center()), QColor(Qt::white)) << arabic; // tinted white
        // The icon sits t/2 in from the body's leading (left) or, in Arabic, right edge.
        if (arabic)
            EXPECT_NEAR(icon.right(), body.right() - t / 2, 0.01);
        else
            EXPECT_NEAR(icon.left(), body.left() + t / 2, 0.01);
        // The close area is at the trailing end: right, or left in Arabic.
        cell.isHover = true;
        const QImage hover = cell.image();
        EXPECT_EQ(pixel(hover, insideCloseMark(arabic)), cell.hoverColor);
        // The mirrored point must stay without the hover colour; otherwise a chip coloured at both
        // ends would pass.
        EXPECT_NE(pixel(hover, insideCloseMark(!arabic)), cell.hoverColor);

        // With the icon gone, a new cell must have the same size and show its body colour where
        // the icon's centre was.
        QFile::remove(images_.filePath("icn_tag.png"));
        QVTokenFieldAttachmentCell bare(QStringLiteral("x"));
        EXPECT_TRUE(bare.tokenImage.isNull());
        EXPECT_EQ(bare.image().size(), image.size());
        EXPECT_EQ(pixel(bare.image(), icon.center()), bare.color);
        // Put back because the second pass of the loop expects an icon again.
        ASSERT_TRUE(tag.save(images_.filePath("icn_tag.png")));
    }
}

TEST_F(TokenTest, StyleZeroHasSquareCornersStyleOneRoundEnds) {
    auto d = use(kWithColours);
    for (qint64 style : {0, 1}) {
        // Set before the list, since the field asks for colours and style while it builds the
        // tokens.
        d->style = style;
        field->setArrToken({"Tax"});
        const QImage image = cellOf(0)->image();
        // Half a unit inside the corner of the body, which begins at (4, 1): filled when the
        // corner is square, left free when it is rounded.
        const QColor corner = pixel(image, QPointF(4.5, 1.5));
        if (style == 0)
            EXPECT_EQ(corner, QColor(200, 60, 60));
        else
            EXPECT_NE(corner, QColor(200, 60, 60));
    }
}

TEST_F(TokenTest, ClickTrackingSelectsDeletesAndCountsClicks) {
    auto d = use(kImmediate);
    fill({"Alpha", "Beta"}, {});
    edit();
    const QRectF frame = frameOf(0);
    ASSERT_FALSE(frame.isEmpty());
    // The close box is at the right end of the chip, and 9 in from the edge falls inside it.
    const QPointF close(frame.right() - 9, frame.center().y());
    const QPointF title(frame.left() + frame.width() / 2, frame.center().y());
    // Far below the line, outside the token whatever the layout.
    const QPointF outside(frame.center().x(), frame.bottom() + 200);

    // Pressed in the close box, dragged onto the title, released there: selected.
    ts_ += 2000;
    // The release decides, not the press: the mark loses its pressed look as the pointer leaves
    // the box, and the release on the title then selects without deleting.
    mouse(QEvent::MouseButtonPress, close, ts_);
    EXPECT_TRUE(cellOf(0)->isMouseDown);
    mouse(QEvent::MouseMove, title, ts_);
    EXPECT_FALSE(cellOf(0)->isMouseDown);
    mouse(QEvent::MouseButtonRelease, title, ts_);
    EXPECT_EQ(view->selectedRange(), (QVRange{0, 1}));
    EXPECT_EQ(field->arrToken(), QStringList({"Alpha", "Beta"}));

    // Released outside: nothing, and the close area loses its colour.
    view->setSelectedRange({2, 0});
    // The caret was just put behind both tokens, so a selection wrongly made by this release would
    // show.
    ts_ += 2000;
    mouse(QEvent::MouseButtonPress, close, ts_);
    mouse(QEvent::MouseMove, close, ts_);
    EXPECT_TRUE(cellOf(0)->isHover);
    mouse(QEvent::MouseButtonRelease, outside, ts_);
    EXPECT_FALSE(cellOf(0)->isHover);
    EXPECT_FALSE(cellOf(0)->isMouseDown);
    EXPECT_EQ(view->selectedRange(), (QVRange{2, 0}));

    // A double click is reported (and, with typing off, only selects); a triple click is a single one.
    d->log.clear();
    // Press, release, double click and release is the order in which Qt delivers a double click.
    ts_ += 2000;
    mouse(QEvent::MouseButtonPress, title, ts_);
    mouse(QEvent::MouseButtonRelease, title, ts_);
    mouse(QEvent::MouseButtonDblClick, title, ts_ + 100);
    mouse(QEvent::MouseButtonRelease, title, ts_ + 100);
    EXPECT_EQ(d->log, QStringList({"shouldEditToken Alpha"}));
    EXPECT_EQ(field->arrToken(), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(view->selectedRange(), (QVRange{0, 1}));
    // 200 ms after the first press this is the third click in a row. The log must still hold the
    // one question from the double click.
    mouse(QEvent::MouseButtonPress, title, ts_ + 200);
    mouse(QEvent::MouseButtonRelease, title, ts_ + 200);
    EXPECT_EQ(d->log, QStringList({"shouldEditToken Alpha"}));

    // A click on the close box deletes the token and reports the rest once.
    d->log.clear();
    click(close);
    EXPECT_EQ(field->arrToken(), QStringList({"Beta"}));
    EXPECT_EQ(d->log.filter("didChange"), QStringList({"didChange [Beta]"}));
}

TEST_F(TokenTest, DoubleClickWithTypingOnTurnsTheTokenBackIntoText) {
    auto d = use(kImmediate);
    view->canEdit = true;
    fill({"Alpha", "Beta"}, {});
    edit();
    const QRectF frame = frameOf(1);
    // 30 in from the left edge lies on the title, well away from the close box.
    const QPointF title(frame.left() + 30, frame.center().y());
    ts_ += 2000;
    mouse(QEvent::MouseButtonPress, title, ts_);
    mouse(QEvent::MouseButtonRelease, title, ts_);
    mouse(QEvent::MouseButtonDblClick, title, ts_ + 100);
    mouse(QEvent::MouseButtonRelease, title, ts_ + 100);
    EXPECT_EQ(field->arrToken(), QStringList({"Alpha"}));
    // A token appears in string() as the object replacement character U+FFFC, so this reads as one
    // token followed by typed text.
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)) + "Beta");
    // The four letters that were the token are left selected, behind the one token at position 0.
    EXPECT_EQ(view->selectedRange(), (QVRange{1, 4}));
    // When the delegate refuses, the same double click must leave the token as it is.
    d->edit = false;
    field->setArrToken({"Alpha"});
    const QPointF again(frameOf(0).left() + 30, frameOf(0).center().y());
    ts_ += 2000;
    mouse(QEvent::MouseButtonDblClick, again, ts_);
    mouse(QEvent::MouseButtonRelease, again, ts_);
    EXPECT_EQ(field->arrToken(), QStringList({"Alpha"}));
}

TEST_F(TokenTest, InactiveWindowGreysTheChips) {
    field->setArrToken({"Tax", "Fee"});
    // Sent straight to the window, so the test needs no second window to take the activation away.
    QEvent off(QEvent::WindowDeactivate);
    QApplication::sendEvent(window_.get(), &off);
    for (int i : {0, 1})
        EXPECT_FALSE(cellOf(i)->isEnabled());
    const QImage grey = cellOf(0)->image();
    // The point is near the chip's lower edge, where the body shows and not the title.
    EXPECT_EQ(pixel(grey, QPointF(grey.width() / 2.0, 1.5)), cellOf(0)->disableColor);
    QEvent on(QEvent::WindowActivate);
    QApplication::sendEvent(window_.get(), &on);
    for (int i : {0, 1})
        EXPECT_TRUE(cellOf(i)->isEnabled());
}

TEST_F(TokenTest, HoverOverTheCloseBoxAndLeavingTheField) {
    field->setArrToken({"Tax", "Fee"});
    const QRectF frame = frameOf(1);
    // The pointer is over the second chip's close box, so the first chip must stay unmarked.
    mouse(QEvent::MouseMove, QPointF(frame.right() - 9, frame.center().y()), ts_);
    EXPECT_FALSE(cellOf(0)->isHover);
    EXPECT_TRUE(cellOf(1)->isHover);
    mouse(QEvent::MouseMove, frame.center() - QPointF(10, 0), ts_);
    EXPECT_FALSE(cellOf(1)->isHover);
    mouse(QEvent::MouseMove, QPointF(frame.right() - 9, frame.center().y()), ts_);
    // Once the pointer has left, no more moves arrive, so the leave event itself has to clear the
    // mark.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_FALSE(cellOf(1)->isHover);

    // After a resize, tokens beyond the first bounds still follow the pointer.
    field->resize(900, 26);
    QStringList many;
    for (int i = 0; i < 8; ++i)
        many << QString("Label %1").arg(i);
    field->setArrToken(many);
    const QRectF last = frameOf(7);
    // The last chip must reach beyond the field's former width of 400; otherwise the check would
    // not touch the enlarged area.
    ASSERT_GT(last.right(), 400);
    mouse(QEvent::MouseMove, QPointF(last.right() - 9, last.center().y()), ts_);
    EXPECT_TRUE(cellOf(7)->isHover);
}

// ---- the field -------------------------------------------------------------------------------

TEST_F(TokenTest, SettingTheListAtOnceAndThroughACallback) {
    auto d = use(kWithColours);
    field->setArrToken({"A", "B", "C"});
    EXPECT_EQ(field->arrToken(), QStringList({"A", "B", "C"}));
    // The whole list is asked about once, then each token for colour, select colour and style.
    // Neither willChange nor didChange appears, though the delegate implements both: setting the
    // list from code is not reported.
    EXPECT_EQ(d->log,
              QStringList({"shouldAddTokens [A,B,C]", "color A", "colorSelect A", "style A", "color B",
                           "colorSelect B", "style B", "color C", "colorSelect C", "style C"}));
    EXPECT_EQ(cellOf(0)->color, QColor(200, 60, 60));
    EXPECT_EQ(cellOf(0)->selectColor, QColor(20, 20, 160));

    auto later = use({M::shouldAddTokensCallback, M::didChangeTokens});
    field->setArrToken({"X", "Y"});
    QApplication::processEvents();
    // Until the answer comes, the earlier list stays in place.
    EXPECT_EQ(field->arrToken(), QStringList({"A", "B", "C"}));
    ASSERT_TRUE(later->pendingList);
    // The answer is the list to show, and it may be shorter than the one asked about: "X" is left
    // out.
    later->pendingList({"Y"});
    later->pendingList({"X", "Y"}); // a second call does nothing
    ASSERT_TRUE(waitFor([&] { return field->arrToken() == QStringList({"Y"}); }));
    QTest::qWait(20);
    EXPECT_EQ(field->arrToken(), QStringList({"Y"}));
    EXPECT_TRUE(later->log.filter("didChange").isEmpty());
}

TEST_F(TokenTest, InsertTokenAsksWithSpacesShowsWithoutAndRefusesBlank) {
    auto d = use(kWithColours);
    field->setArrToken({"A"});
    d->log.clear();
    // Empty means not called, which a plain bool could not tell from a call with false.
    std::optional<bool> called;
    EXPECT_EQ(field->insertToken(QStringLiteral("   "), [&](bool ok) { called = ok; }), false);
    EXPECT_EQ(called, false);
    // A blank title is refused before the delegate is asked.
    EXPECT_TRUE(d->log.isEmpty());

    called.reset();
    EXPECT_EQ(field->insertToken(QStringLiteral(" Tax "), [&](bool ok) { called = ok; }), true);
    EXPECT_EQ(called, true);
    EXPECT_EQ(field->arrToken(), QStringList({"A", "Tax"}));
    // The delegate sees the title with its spaces and -1 as the index, while the token is called
    // "Tax". willChange still carries the old list here, unlike on a commit by Return, where it
    // carries the new one.
    EXPECT_EQ(d->log, QStringList({"shouldAddToken ' Tax ' -1 [A]", "willChange [A]", "color Tax",
                                   "colorSelect Tax", "style Tax", "didChange [A,Tax]"}));

    // Object replacement and control characters are taken out; a title of nothing else is refused.
    field->setArrToken({QString("Fe") + QChar(0xFFFC) + "e\x01", QString(QChar(0xFFFC)), "\t"});
    // Three titles go in and one comes out: "Fee" remains once the two odd characters are removed,
    // and the others have nothing left.
    EXPECT_EQ(field->arrToken(), QStringList({"Fee"}));
    EXPECT_EQ(field->insertToken(QString(QChar(0xFFFC)) + "\x02", {}), false);
}

TEST_F(TokenTest, LateConsentAppliesOnTheGuiThreadOnceAndOnlyForTheSameText) {
    auto d = use({M::shouldAddTokenCallback, M::shouldAddTokens, M::didChangeTokens});
    std::optional<bool> called;
    // No value means undecided: neither accepted nor refused until the delegate answers.
    EXPECT_FALSE(field->insertToken(QStringLiteral("Late"), [&](bool ok) { called = ok; }).has_value());
    ASSERT_TRUE(d->pendingFlag);
    // The worker is joined before the next check, so the answer has been given for certain. That
    // `called` is still empty shows it waits for this thread's event loop.
    std::thread worker([cb = d->pendingFlag] { cb(true); });
    worker.join();
    EXPECT_FALSE(called.has_value());
    ASSERT_TRUE(waitFor([&] { return called.has_value(); }));
    EXPECT_EQ(field->arrToken(), QStringList({"Late"}));
    EXPECT_EQ(d->lastThread, QThread::currentThreadId());

    // Typed text committed, then changed before the answer: the answer is dropped.
    view->canEdit = true;
    edit();
    view->setSelectedRange({1, 0});
    QTest::keyClicks(view, "ab");
    QTest::keyClick(view, Qt::Key_Return);
    // A copy of the callback for "ab", since the delegate keeps only the latest one. The next two
    // keys turn the text into "ax", so this answer no longer fits.
    auto first = d->pendingFlag;
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClicks(view, "x");
    first(true);
    QTest::qWait(50);
    EXPECT_EQ(field->arrToken(), QStringList({"Late"}));
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)) + "ax");

    // A field that is gone ignores its answer.
    QTest::keyClick(view, Qt::Key_Return);
    auto orphan = d->pendingFlag;
    // Destroys the field and its editor, so `field` and `view` must not be used after this line.
    // The answer that follows must do nothing.
    window_.reset();
    orphan(true);
    QTest::qWait(20);
}

TEST_F(TokenTest, PlaceholderIsDrawnFourPointsInFromTheLeadingEdge) {
    field->setPlaceholderString(QStringLiteral("Add labels"));
    for (bool arabic : {false, true}) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        field->resize(401, 26); // lays the editor out again for the direction
        field->resize(400, 26);
        const QImage shot = field->grab().toImage();
        // Starting values that stand for no ink found: a `last` that stays -1 fails the assertion
        // below before the edges are compared.
        int first = shot.width(), last = -1;
        // The scan leaves out two pixels at each side, so the field's frame is not taken for text.
        for (int y = 2; y < shot.height() - 2; ++y)
            for (int x = 2; x < shot.width() - 2; ++x)
                if (qGray(shot.pixel(x, y)) < 235) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0);
        if (arabic) {
            // Up to three pixels are allowed for the blank a glyph carries at its side. In a shot
            // 400 wide the last dark column must lie from 393 to 396.
            EXPECT_GE(last, shot.width() - 4 - 3);
            EXPECT_LE(last, shot.width() - 4);
        } else {
            EXPECT_GE(first, 4);
            EXPECT_LE(first, 4 + 3);
        }
    }
}

TEST_F(TokenTest, CommitEditingAnswersTrue) {
    // The answer is true without an editing session as well as during one.
    EXPECT_TRUE(field->commitEditing());
    edit();
    EXPECT_TRUE(field->commitEditing());
}

// ---- the editor ------------------------------------------------------------------------------

TEST_F(TokenTest, ReturnCommitsTypedTextWithAndWithoutConsent) {
    auto d = use(kWithColours);
    view->canEdit = true;
    for (bool allow : {true, false}) {
        d->allow = allow;
        fill({"A", "B"}, {});
        edit();
        // Filling the field asks questions too; they are dropped so that the log starts with the
        // typing.
        d->log.clear();
        QTest::keyClicks(view, "abc");
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        if (allow) {
            EXPECT_EQ(field->arrToken(), QStringList({"A", "B", "abc"}));
            // The new token is built first, with its colours, and willChange then names the new
            // list. The whole list is asked about and rebuilt after that, which is why the
            // questions for "abc" come twice. The 2 is the number of tokens in front of the text.
            EXPECT_EQ(d->log, QStringList({"shouldAddToken 'abc' 2 [A,B]", "color abc", "colorSelect abc",
                                           "style abc", "willChange [A,B,abc]", "shouldAddTokens [A,B,abc]",
                                           "color A", "colorSelect A", "style A", "color B", "colorSelect B",
                                           "style B", "color abc", "colorSelect abc", "style abc",
                                           "didChange [A,B,abc]"}));
            EXPECT_EQ(view->selectedRange(), (QVRange{3, 0}));
        } else {
            // A refusal takes the typed text away altogether and leaves the two tokens.
            EXPECT_EQ(field->attributedStringValue().string(), QString(2, QChar(0xFFFC)));
            EXPECT_EQ(field->arrToken(), QStringList({"A", "B"}));
        }
    }
    // Return with nothing typed asks nothing.
    d->log.clear();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(d->log.isEmpty());
}

TEST_F(TokenTest, WithoutCanEditTypingAndComposedTextChangeNothing) {
    auto d = use(kImmediate);
    fill({"A"}, {});
    edit();
    d->log.clear();
    QTest::keyClicks(view, "xy");
    EXPECT_EQ(field->attributedStringValue().length(), 1);
    // Text still being composed is shown by the layout and is not part of the document, so it
    // appears although typing is off.
    QInputMethodEvent compose(QStringLiteral("ka"), {});
    QApplication::sendEvent(view, &compose);
    EXPECT_EQ(view->document()->begin().layout()->preeditAreaText(), QStringLiteral("ka"));
    // An event without composing text clears what was being composed; the commit string is what
    // would be typed.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("KA"));
    QApplication::sendEvent(view, &commit);
    EXPECT_TRUE(view->document()->begin().layout()->preeditAreaText().isEmpty());
    EXPECT_EQ(field->attributedStringValue().length(), 1);
    EXPECT_TRUE(d->log.isEmpty());

    // With typing on, the committed text is typed.
    view->canEdit = true;
    QApplication::sendEvent(view, &compose);
    QApplication::sendEvent(view, &commit);
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)) + "KA");
}

TEST_F(TokenTest, CaretMovesKeepOrCommitTheTypedText) {
    use(kImmediate);
    view->canEdit = true;
    auto setUp = [&] {
        // Token, "abc", token.
        QVTokenString v = field->tokenString("One");
        v.append(QVTokenString(QStringLiteral("abc")));
        v.append(field->tokenString("Two"));
        field->setAttributedStringValue(v);
        edit();
        // The tokens sit at 0 and 4 and "abc" at 1 to 3, so the caret starts right behind the
        // typed text.
        view->setSelectedRange({4, 0});
    };
    // Uses a cursor of its own to find where a position is drawn, so the editor's real caret
    // doesn't move.
    auto xAt = [&](int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        return QPointF(view->cursorRect(c).center());
    };
    setUp();
    click(xAt(2)); // inside the typed text
    EXPECT_EQ(field->arrToken(), QStringList({"One", "Two"}));
    // Just left of the second token is position 4, the end of the typed text, which still counts
    // as inside it.
    click(QPointF(frameOf(4).left() - 1, xAt(4).y())); // just behind it
    EXPECT_EQ(field->arrToken(), QStringList({"One", "Two"}));
    click(QPointF(frameOf(0).left() + 2, frameOf(0).center().y() + 200)); // in front of it (below the line)
    // The expected list is compared after queued work has run, as a caret move may leave its
    // commit there.
    QApplication::processEvents();
    EXPECT_EQ(field->arrToken(), QStringList({"One", "abc", "Two"}));

    setUp();
    click(QPointF(frameOf(4).right() + 20, frameOf(4).center().y())); // behind the second token
    QApplication::processEvents();
    EXPECT_EQ(field->arrToken(), QStringList({"One", "abc", "Two"}));
    EXPECT_EQ(view->selectedRange(), (QVRange{3, 0}));

    // The arrow keys go the same way.
    setUp();
    QTest::keyClick(view, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(field->arrToken(), QStringList({"One", "abc", "Two"}));
    // The caret passes the second token from 4 to 5. The commit turns three letters into one
    // token, so the same place is now 3.
    EXPECT_EQ(view->selectedRange(), (QVRange{3, 0}));
}

TEST_F(TokenTest, DeleteReportsTokenChangesOnly) {
    auto d = use(kImmediate);
    view->canEdit = true;
    fill({"A", "B"}, {});
    edit();
    // A range of one position selects the whole token "B".
    view->setSelectedRange({1, 1});
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(field->arrToken(), QStringList({"A"}));
    EXPECT_EQ(d->log.filter("didChange"), QStringList({"didChange [A]"}));
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, "ab");
    d->log.clear();
    // Removes a typed letter. The tokens stay the same, so didChange must not be sent.
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(d->log.filter("didChange").isEmpty());
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)) + "a");
}

TEST_F(TokenTest, TabMovesTheFocusAndTheCommitFollows) {
    use(kImmediate);
    view->canEdit = true;
    fill({"A"}, {});
    edit();
    QTest::keyClicks(view, "ab");
    // The focus moves at once, but the commit may come a little later, which is why the list is
    // waited for.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_TRUE(waitFor([&] { return field->arrToken() == QStringList({"A", "ab"}); }));
}

TEST_F(TokenTest, EditingMenuIsDisabledAndTheClipboardGivesTitles) {
    view->canEdit = true;
    fill({}, QStringLiteral("abc"));
    edit();
    for (const char* action : {"cut:", "copy:", "paste:"})
        EXPECT_FALSE(view->validateMenuItem(QString::fromLatin1(action)));
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("selectAll:")));

    QClipboard* clipboard = QApplication::clipboard();
    // A marker text: if copy or cut got through, it would be replaced.
    clipboard->setText(QStringLiteral("untouched"));
    // With "b" selected, a working cut or paste would also show in the field's own text.
    view->setSelectedRange({1, 1});
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("untouched"));
    EXPECT_EQ(field->attributedStringValue().string(), QStringLiteral("abc"));

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Called directly, writing the selection works although the menu entries and shortcuts do
    // nothing.
    EXPECT_TRUE(view->writeSelection(clipboard));
    EXPECT_EQ(clipboard->text(), QStringLiteral("b"));
    QVTokenString v = field->tokenString("Tax");
    v.append(QVTokenString(QStringLiteral("ab")));
    field->setAttributedStringValue(v);
    // Covers the token and "ab": the token gives its title, so the clipboard gets "Taxab".
    view->setSelectedRange({0, 3});
    view->writeSelection(clipboard);
    EXPECT_EQ(clipboard->text(), QStringLiteral("Taxab"));
    // Reading the clipboard types its text in place of the selection.
    clipboard->setText(QStringLiteral("Fee"));
    view->setSelectedRange({1, 2});
    EXPECT_TRUE(view->readSelection(clipboard));
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)) + "Fee");
}

// ---- the completion list ---------------------------------------------------------------------

TEST_F(TokenTest, CompletionListKeys) {
    auto d = use({M::completionsForSubstring, M::shouldAddToken, M::shouldAddTokens, M::didChangeTokens});
    auto& list = QVTokenCompletionWindowController::shared();
    // The list is itself the table's model, and the tester checks it on each change. In this mode
    // it prints warnings and does not stop the test.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    d->completions = {"alpha", "alps", "altitude"};
    view->canEdit = true;
    edit();
    QTest::keyClicks(view, "al");
    ASSERT_TRUE(list.isOpen());
    EXPECT_EQ(list.rowCount(), 3);
    // No row is chosen when the list opens. That is how Return later tells typed text from a
    // chosen completion.
    EXPECT_EQ(list.selectedRow(), -1);
    // The row after each key: down to 0, down to 1, up to 0, and a further up stays at the first
    // row.
    const int expected[] = {0, 1, 0, 0};
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view, keys[i]);
        EXPECT_EQ(list.selectedRow(), expected[i]) << i;
    }
    // The caret stayed in the typed text while the list had the arrows.
    EXPECT_EQ(field->attributedStringValue().string(), QStringLiteral("al"));
    // From row 0 to row 1, so Return takes "alps" and not the typed "al".
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(field->arrToken(), QStringList({"alps"}));

    // Return with no row selected commits the typed text.
    QTest::keyClicks(view, "al");
    ASSERT_TRUE(list.isOpen());
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(field->arrToken(), QStringList({"alps", "al"}));

    // Tab chooses like Return and keeps the focus.
    QTest::keyClicks(view, "al");
    QTest::keyClick(view, Qt::Key_Down);
    // Without a list open, Tab would move the focus to the next widget. Here it takes row 0,
    // "alpha".
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(field->arrToken(), QStringList({"alps", "al", "alpha"}));
    EXPECT_TRUE(view->hasFocus());

    // Escape closes and keeps the text; an empty answer closes the list.
    QApplication::processEvents();
    QTest::keyClicks(view, "al");
    ASSERT_TRUE(list.isOpen());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(field->attributedStringValue().string().right(2), QStringLiteral("al"));
    // After Escape the next typed letter asks again, and the list opens anew.
    QTest::keyClicks(view, "p");
    ASSERT_TRUE(list.isOpen());
    d->completions = {};
    QTest::keyClicks(view, "z");
    EXPECT_FALSE(list.isOpen());
}

TEST_F(TokenTest, CompletionListPlaceSizeAndLateAnswers) {
    auto d = use({M::completionsForSubstringCallback, M::shouldAddToken, M::shouldAddTokens});
    auto& list = QVTokenCompletionWindowController::shared();
    view->canEdit = true;
    edit();
    QTest::keyClicks(view, "a");
    // The callback for the stem "a", outdated once "b" is typed and a new question goes out.
    auto older = d->pendingCompletions;
    QTest::keyClicks(view, "b");
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QString("ab%1").arg(i);
    // The newer answer comes first and the outdated one after it. The eleven rows must stay and
    // not give way to the single "stale".
    d->pendingCompletions(eleven);
    older({"stale"});
    ASSERT_TRUE(waitFor([&] { return list.isOpen(); }));
    QTest::qWait(20);
    EXPECT_EQ(list.rowCount(), 11);
    const QRect caret = view->cursorRect();
    // The caret's lower left corner in screen coordinates, because the list is a window of its
    // own. The list must open 5 below it.
    const QPoint below = view->viewport()->mapToGlobal(QPoint(caret.left(), caret.top() + caret.height()));
    EXPECT_EQ(list.completionWindow->geometry().top(), below.y() + 5);
    EXPECT_EQ(list.completionWindow->geometry().left(), below.x());
    // Eleven entries, but the height stops at ten rows.
    EXPECT_EQ(list.completionWindow->height(), 10 * list.tableView->verticalHeader()->defaultSectionSize());
    // Twelve presses on eleven rows: the selection stops at the last row, 10, and doesn't wrap.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(list.selectedRow(), 10);

    // An answer that comes after the list was closed opens it again.
    QTest::keyClicks(view, "c");
    auto late = d->pendingCompletions;
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(list.isOpen());
    // The text is still "abc" and no newer question has been asked, so this answer fits, unlike
    // the outdated one above.
    late({"abc1", "abc2"});
    ASSERT_TRUE(waitFor([&] { return list.isOpen(); }));
    EXPECT_EQ(list.rowCount(), 2);
    // Leaving the field closes it.
    next->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(list.isOpen());
}

TEST_F(TokenTest, MessageOrdersOfDeleteAndOfAChosenCompletion) {
    // A copy, because the shared set is constant and this test needs the completion question as
    // well.
    std::set<M> methods = kWithColours;
    methods.insert(M::completionsForSubstring);
    auto d = use(methods);
    d->completions = {"alpha", "alps"};
    view->canEdit = true;
    fill({"A", "B"}, {});
    edit();
    d->log.clear();
    view->setSelectedRange({0, 1});
    QTest::keyClick(view, Qt::Key_Backspace);
    // Deleting asks no shouldAddToken, but the list that remains is put to shouldAddTokens and its
    // chip rebuilt. willChange already names the new list.
    EXPECT_EQ(d->log, QStringList({"willChange [B]", "shouldAddTokens [B]", "color B", "colorSelect B",
                                   "style B", "didChange [B]"}));

    view->setSelectedRange({1, 0});
    d->log.clear();
    QTest::keyClicks(view, "a");
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    // The delegate is asked about the whole completion "alpha" and not the typed "a", with index 1
    // behind "B". From there the order is that of a commit by Return.
    EXPECT_EQ(d->log,
              QStringList({"completions a", "shouldAddToken 'alpha' 1 [B]", "color alpha",
                           "colorSelect alpha", "style alpha", "willChange [B,alpha]",
                           "shouldAddTokens [B,alpha]", "color B", "colorSelect B", "style B", "color alpha",
                           "colorSelect alpha", "style alpha", "didChange [B,alpha]"}));
    EXPECT_EQ(field->arrToken(), QStringList({"B", "alpha"}));
}

// Rewrites typed input to capitals, and keeps a lone "-" out.
class ShoutingDelegate : public QVTokenFieldDelegate {
public:
    bool respondsTo(Method m) const override { return m == Method::currentString; }
    std::optional<QString> currentString(QVTokenField*, const QString& input,
                                         const QString& current) override {
        seen << current;
        // A value that holds an empty string, not an absent value: the input is replaced by
        // nothing.
        if (input == QLatin1String("-")) return QString();
        return input.toUpper();
    }
    QStringList seen;
};

TEST_F(TokenTest, TypedInputIsRewrittenByTheDelegateAndDiscardRemovesIt) {
    auto d = std::make_shared<ShoutingDelegate>();
    field->setDelegate(d);
    view->canEdit = true;
    field->setArrToken({"A"});
    edit();
    view->setSelectedRange({1, 0});
    QTest::keyClicks(view, "ab-");
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)) + "AB");
    // On the last key the delegate was shown the text without the "-" being typed, which it then
    // refused.
    EXPECT_EQ(d->seen.last(), QString(QChar(0xFFFC)) + "AB");
    EXPECT_EQ(field->validateInput(QVariant(42), std::nullopt), QVariant(42));
    // Discarding removes the typed text and leaves the tokens, whereas leaving the field by Tab
    // would commit it.
    field->discardEditing();
    EXPECT_EQ(field->attributedStringValue().string(), QString(QChar(0xFFFC)));
    EXPECT_EQ(field->arrToken(), QStringList({"A"}));
}

TEST_F(TokenTest, EditingFromTheKeyboardStartsAtTheEnd) {
    field->setArrToken({"A", "B"});
    // The caret is put at the start so that the move to the end can be seen.
    view->setSelectedRange({0, 0});
    next->setFocus(Qt::OtherFocusReason);
    // Shift+Tab leads back from the line edit to the field, so editing begins by keyboard and not
    // by a click that would place the caret.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(view->selectedRange(), (QVRange{2, 0}));
}
