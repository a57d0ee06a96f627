// The linked text field with real clicks and Tab, the appearance-following label and the
// vertically centred cell.

#include "qv/wizard/controls/TextFields.h"
#include "qv/wizard/controls/QVBaseViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

#include "qv/testing/WaitUntil.h"

using namespace qv::wizard;

namespace {

// Tests the link, the label and the text layout with real input and with the palette changed under
// them. The link shows its focus ring after a delay, so a replacement timer factory lets the test
// decide when that delay ends instead of sleeping. The factory and the application palette are
// both shared state: the factory is restored by a guard object, the palette by hand at the end of
// its test. Colours that follow the palette are checked after events are processed or the widget
// is painted, since that is when the change takes effect.
QApplication& textApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "wizardcontrols_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The buttons' timers under the test's hand: the pending one fires when the test says.
struct ManualTimer final : qv::dazu::ButtonTimer {
    // The timers alive at the moment. Constructor and destructor keep the list exact, so a
    // destroyed timer is not left in it.
    static inline std::vector<ManualTimer*> all;
    std::function<void()> fire;
    ManualTimer() { all.push_back(this); }
    ~ManualTimer() override { std::erase(all, this); }
    // The delay is ignored and a second start replaces the pending callback, so at most one is
    // waiting per timer.
    void start(int, std::function<void()> f) override { fire = std::move(f); }
    void stop() override { fire = nullptr; }
    static void fireAll() {
        // Walks a copy, because a callback that creates a timer would change the list during the
        // loop. Each callback is taken out before it runs, so it fires once and may start its
        // timer again.
        for (ManualTimer* t : std::vector<ManualTimer*>(all))
            if (auto f = std::exchange(t->fire, nullptr)) f();
    }
};

// Puts the manual timers in place for the length of a scope. Declare it before the widgets, so
// that their timers come from this factory and are gone before the old one returns.
class ManualTimers {
public:
    // The old factory is saved in the initialiser list, before the body overwrites it.
    ManualTimers() : saved_(qv::dazu::buttonTimerFactory()) {
        qv::dazu::buttonTimerFactory() = [](QObject*) { return std::make_unique<ManualTimer>(); };
    }
    ~ManualTimers() { qv::dazu::buttonTimerFactory() = saved_; }

private:
    qv::dazu::ButtonTimerFactory saved_;
};

} // namespace

TEST(WizardTextFields, ALinkIsUnderlinedSizedToItsTextAndOneColour) {
    textApp();
    QWidget window;
    LinkedTextField link(&window);
    link.awakeFromNib();
    link.setStringValue(QStringLiteral("Help"));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.text().size(), 4);
    // The text width is fractional and depends on the font, so the widget's whole number width may
    // differ from it by up to 4.
    EXPECT_NEAR(link.width(), QFontMetricsF(link.font()).horizontalAdvance(QStringLiteral("Help")), 4);
    int clicks = 0;
    link.action = [&clicks](qv::dazu::QVLinkedTextField*) { ++clicks; };
    window.show();

    EXPECT_EQ(link.shownColor(), LinkedTextField::linkColor());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    // The colour stays the same when the pointer is over the link, and below also when the link is
    // disabled.
    EXPECT_EQ(link.shownColor(), LinkedTextField::linkColor());
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);

    link.setEnabled(false);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    // A disabled link does not call its action, and the hand cursor goes away until it is enabled
    // again.
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.shownColor(), LinkedTextField::linkColor());
    link.setEnabled(true);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST(WizardTextFields, TabbingOnAndOffALinkBeforeItsRingLeavesNoRing) {
    textApp();
    ManualTimers timers;
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* link = new LinkedTextField(&window);
    link->setGeometry(10, 40, 80, 20);
    // The link must accept focus by Tab, or the key would go from the first field straight to the
    // last.
    link->setFocusPolicy(Qt::TabFocus);
    link->awakeFromNib();
    link->setStringValue(QStringLiteral("Forgot"));
    auto* after = new QLineEdit(&window);
    after->move(10, 70);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return window.isActiveWindow(); }))
        << "the window did not become active";
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus());
    EXPECT_TRUE(link->isRingPending());
    QTest::keyClick(link, Qt::Key_Tab); // away before the ring's delay ran out
    EXPECT_TRUE(after->hasFocus());
    // Whatever callback is still waiting runs now, after the focus has gone, and must not attach
    // the ring.
    ManualTimer::fireAll();
    EXPECT_FALSE(link->focusLayer()->isAttached());

    QTest::keyClick(after, Qt::Key_Backtab);
    ASSERT_TRUE(link->hasFocus());
    // Firing stands for the end of the delay; this time the link still has the focus, so the ring
    // appears.
    ManualTimer::fireAll();
    EXPECT_TRUE(link->focusLayer()->isAttached());
    QTest::keyClick(link, Qt::Key_Tab);
    // The ring goes as soon as the focus leaves, without a timer being fired.
    EXPECT_FALSE(link->focusLayer()->isAttached());
}

TEST(WizardTextFields, ThePageKeepsItsLinksInOneColourInBothAppearances) {
    textApp();
    struct LinkPage : QVBaseViewController {
        LinkedTextField* link = nullptr;
        void initView() override {
            link = new LinkedTextField(view());
            link->awakeFromNib();
            // The link is listed before the base class's initView runs, so that the base finds it
            // there.
            qvLinkUrls = {link};
            QVBaseViewController::initView();
        }
    } page;
    // Asking for the view is what builds it through initView; until then page.link is null.
    page.view();
    EXPECT_EQ(page.link->shownColor(), QColor(0, 153, 204));
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.link->shownColor(), QColor(0, 153, 204));
    QApplication::setPalette(saved);
    // Lets the restored palette reach the widgets before the page is destroyed and the next test
    // begins.
    QCoreApplication::processEvents();
}

TEST(WizardTextFields, TheLabelFollowsTheAppearanceAndTheCellCutsTheLastLine) {
    textApp();
    QVTextField label(QStringLiteral("Status"));
    QPalette red = label.palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label.setPalette(red);
    label.resize(100, 20);
    // Painting makes the label take the appearance's colour, so the red set above is replaced by
    // black after the grab.
    label.grab();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(QVTextField::textColor(true), QColor(241, 241, 241));

    QFont font = QApplication::font();
    font.setPointSize(13);
    // The box is made two of this font's lines high, so the row count does not depend on which
    // font is installed.
    const qreal line = QFontMetricsF(font).height();
    const QString longText = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const auto lines =
        qv::dazu::layoutTruncatedText(QRectF(2, 0, 96, 2 * line), longText, font, Qt::AlignLeft);
    // Fatal on failure, because lines[1] is read next. The text needs more than two lines at a
    // width of 96, so the last one ends in an ellipsis.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].text.endsWith(QChar(0x2026))) << lines[1].text.toStdString();
    const auto one =
        qv::dazu::layoutTruncatedText(QRectF(2, 0, 96, 40), QStringLiteral("Word"), font, Qt::AlignLeft);
    EXPECT_EQ(one.size(), 1u);
}
