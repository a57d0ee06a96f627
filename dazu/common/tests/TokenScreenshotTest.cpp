// Screenshots of the token field on a virtual X server, compared with the goldens in tests/goldens
// within a tolerance: three chips with a placeholder field beside them in the light and the dark
// appearance, the same in Arabic, one chip with its close box under the pointer, and the completion
// list with a row chosen. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/common/UI/QVTokenCompletionWindowController.h"
#include "dazu/common/UI/QVTokenField.h"
#include "dazu/common/UI/QVTokenTextView.h"

#include "qv/profiles/PopupFillers.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// SetUp calls this before it touches fonts, palettes or widgets, since Qt needs the application
// object to exist first.
QApplication& app() {
    return qv::testing::testApp("qvdazucommon_token_screenshot_tests");
}

// Starts from the shared window palette and overrides only Base and Text, the colors of input
// fields. The palette is application-wide, so it stays in force for later windows until it is set
// again.
void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    palette.setColor(QPalette::Base, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
    QApplication::setPalette(palette);
}

void compareWithGolden(const QImage& shot, const char* name) {
    qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), name);
}

// A tag drawn for the test: a rounded label shape with a hole.
void writeTagImage(const QString& folder) {
    QImage tag(30, 30, QImage::Format_ARGB32_Premultiplied);
    tag.fill(Qt::transparent);
    QPainter p(&tag);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({{4, 4}, {17, 4}, {27, 15}, {17, 26}, {4, 26}}));
    // Clear mode erases whatever the ellipse covers, whatever the brush, so the hole is truly
    // transparent: center (10, 15), radius 3, spanning x 7 to 13 and y 12 to 18.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(10, 15), 3, 3);
    // The painter must let go of the image before it is saved.
    p.end();
    tag.save(folder + QStringLiteral("/icn_tag.png"));
}

// Ignores the typed substring and always offers the same three words, so the list looks the same
// on every run. They all begin with "Re", which is what the test types.
class Completions : public QVTokenFieldDelegate {
public:
    bool respondsTo(Method m) const override { return m == Method::completionsForSubstring; }
    QStringList completionsForSubstring(QVTokenField*, const QString&) override {
        return {QStringLiteral("Receipts"), QStringLiteral("Reimbursed"), QStringLiteral("Rent")};
    }
};

// Each test changes process-wide state: palette, locale, image folder and the shared completion
// window. TearDown puts these back so that the order of tests cannot affect a picture.
class TokenScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, and the test body does not run.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        setAppearance(false);
        writeTagImage(images_.path());
        qv::profiles::setNamedImageFolder(images_.path());
    }
    void TearDown() override {
        QVTokenCompletionWindowController::shared().tearDownWindow();
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
        qv::profiles::setNamedImageFolder({});
    }
    // A window with three chips in one field and an empty field with a placeholder.
    QImage sheet(bool hoverSecond) {
        // Built afresh on each call, so callers set the palette and locale beforehand. The window
        // is declared before its fields, so the fields are destroyed first and the parent never
        // deletes these stack objects.
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(380, 72);
        QVTokenField chips(&window);
        // The two rows keep 8 pixel margins: 8 + 364 leaves 8 of 380 across, and the rows cover 8
        // to 32 and 40 to 64 of 72 down.
        chips.setGeometry(8, 8, 364, 24);
        chips.setArrToken({QStringLiteral("Tax"), QStringLiteral("Receipts of the spring quarter 2026"),
                           QStringLiteral("Fee")});
        QVTokenField empty(&window);
        empty.setGeometry(8, 40, 364, 24);
        empty.setPlaceholderString(QStringLiteral("Add labels"));
        window.show();
        // A window that does not appear in time yields a null image.
        if (!QTest::qWaitForWindowExposed(&window)) return {};
        // Hover is set directly on the middle chip, index 1, so the picture does not depend on a
        // real pointer.
        if (hoverSecond) {
            chips.textView()->recordTokenFrames();
            QVTokenAttachment* second = chips.attributedStringValue().attachmentAt(1).get();
            second->attachmentCell()->isHover = true;
        }
        QApplication::processEvents();
        return window.grab().toImage();
    }
    // Deleted with the fixture, after TearDown has already cleared the image folder setting.
    QTemporaryDir images_;
};

} // namespace

TEST_F(TokenScreenshot, ThreeChipsInLightDarkAndArabic) {
    compareWithGolden(sheet(false), "token-field-light");
    setAppearance(true);
    compareWithGolden(sheet(false), "token-field-dark");
    // Back to light first, so the Arabic picture differs from the first one by locale alone.
    setAppearance(false);
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    compareWithGolden(sheet(false), "token-field-arabic");
}

TEST_F(TokenScreenshot, CloseBoxUnderThePointer) {
    compareWithGolden(sheet(true), "token-field-hover");
}

TEST_F(TokenScreenshot, CompletionList) {
    QWidget window;
    window.resize(300, 40);
    QVTokenField field(&window);
    field.setGeometry(8, 8, 284, 24);
    field.setDelegate(std::make_shared<Completions>());
    QVTokenTextView* view = field.textView();
    view->canEdit = true;
    window.show();
    // A widget gets keyboard focus only in an active window, so this comes before setFocus.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(view, "Re");
    QTest::keyClick(view, Qt::Key_Down);
    auto& list = QVTokenCompletionWindowController::shared();
    // Stops here if no list opened, before its window is used below.
    ASSERT_TRUE(list.isOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.completionWindow));
    QApplication::processEvents();
    // Passes a function rather than one image, so each call grabs the list's current look.
    qv::testing::compareWithGoldenOnceSettled([&] { return list.completionWindow->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "token-completion");
}
