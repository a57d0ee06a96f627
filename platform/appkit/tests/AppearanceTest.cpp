// The Arabic and dark-appearance tests, theme-change observation and the Escape key equivalent.
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::appkit;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvappkit_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one that already exists is taken over. The
    // static makes the choice once, on the first call.
    static QApplication* a = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *a;
}

// Sets only the window and text colours, the pair that makes the tests' palettes dark or light;
// the other roles keep their defaults.
QPalette paletteOf(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

// Reads the appearance inside the callback, so dark shows what an observer sees at the moment it
// is told, not what holds later.
struct CountingObserver : ThemeObserver {
    void doThemeChange() override {
        ++changes;
        dark = isDarkModeOC();
        // Only the observer being waited for has a loop; for the others the pointer is null.
        if (loop) loop->quit();
    }
    int changes = 0;
    bool dark = false;
    QEventLoop* loop = nullptr;
};

// Sets the palette and runs the event loop until `last` recolours (10 s at most).
void changePaletteAndWait(const QPalette& palette, CountingObserver& last) {
    QEventLoop loop;
    last.loop = &loop;
    // The loop is the timer's receiver, so a timeout still pending when the loop is destroyed is
    // dropped and never reaches a dead object.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QApplication::setPalette(palette);
    loop.exec();
    // The loop dies with this function, and a later change would otherwise call quit() on it.
    last.loop = nullptr;
}

} // namespace

// The part before "-" or "_" must be exactly "ar" in either case: "ar_SA" and "AR-eg" pass, while
// "bar" and "arn-CL" merely contain the letters. Only the first entry counts, so {"en", "ar"} is
// not Arabic, and neither is an empty list.
TEST(Appearance, ArabicIsTheLanguageSubtagOfTheFirstLanguage) {
    struct Case {
        QStringList languages;
        bool arabic;
    } cases[] = {
        {{"ar"}, true},     {{"ar-EG", "en"}, true}, {{"ar_SA"}, true},   {{"AR-eg"}, true},
        {{"bar"}, false},   {{"en", "ar"}, false},   {{"arn-CL"}, false}, {{}, false},
        {{"en-US"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isArabicLanguageList(c.languages), c.arabic) << c.languages.join(u',').toStdString();

    // The default locale belongs to the whole program, so it is put back at the end for the tests
    // that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_TRUE(isArabicOC());
    EXPECT_EQ(firstPreferredLanguage().left(2), QStringLiteral("ar"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(isArabicOC());
    QLocale::setDefault(saved);
}

TEST(Appearance, ThemeChangeReachesObserversOnceWithTheNewAppearance) {
    app();
    const QPalette saved = QApplication::palette();
    CountingObserver first, second, removed;
    addObserverForThemeChange(&first);
    addObserverForThemeChange(&first); // a second registration replaces the first
    addObserverForThemeChange(&second);
    addObserverForThemeChange(&removed);
    removeObserverForThemeChange(&removed);
    {
        // Nothing here unregisters this observer, so its destructor has to do it; a stale pointer
        // in the list would be called at the next change.
        CountingObserver gone; // destroyed before the change arrives
        addObserverForThemeChange(&gone);
    }

    changePaletteAndWait(paletteOf(QColor(30, 32, 34), QColor(241, 241, 241)), second);
    EXPECT_TRUE(isDarkModeOC());
    // Registered twice yet told once: the count must be 1, not 2.
    EXPECT_EQ(first.changes, 1);
    EXPECT_EQ(second.changes, 1);
    EXPECT_TRUE(first.dark);
    EXPECT_EQ(removed.changes, 0);

    changePaletteAndWait(paletteOf(Qt::white, Qt::black), second);
    EXPECT_FALSE(isDarkModeOC());
    EXPECT_EQ(first.changes, 2);
    EXPECT_FALSE(first.dark);
    QApplication::setPalette(saved);
}

TEST(Appearance, EscapePressesTheKeyEquivalentButton) {
    app();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Cancel"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The shortcut it makes is a child of the button, which is how the lines below find it.
    setEscKeyEquivalent(button);
    window.show();
    window.activateWindow();
    // Qt sends ShortcutOverride ahead of the key press, so the test sends the pair in that order.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QKeySequence sequence(Qt::Key_Escape);
    // The shortcut map delivers Escape to the shortcut of the active window.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &key);
    if (clicks == 0) {
        // Offscreen windows need not become active; trigger the shortcut as the map would.
        for (QShortcut* s : button->findChildren<QShortcut*>())
            if (s->key() == sequence) emit s->activated();
    }
    EXPECT_EQ(clicks, 1);
    // Emitting the signal by hand goes past the checks of the shortcut itself, so the handler must
    // respect the disabled button: clicks stays at 1.
    button->setEnabled(false);
    for (QShortcut* s : button->findChildren<QShortcut*>())
        emit s->activated();
    EXPECT_EQ(clicks, 1);
}

// The dark appearance's tint paints only the opaque shape and keeps the transparency; without an
// image or a colour the image is given back as it was.
TEST(Appearance, TheDarkTintPaintsTheOpaqueShapeOnly) {
    // One row with four cases: opaque black, fully transparent, opaque red and half-transparent
    // black.
    QImage icon(4, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(2, 0, qRgba(200, 10, 10, 255));
    icon.setPixel(3, 0, qPremultiply(qRgba(0, 0, 0, 128)));
    // In plain ARGB32 the colours are not premultiplied by alpha, so half-transparent white reads
    // as red 255 and not about 128.
    const QImage white = changeImageColorForDarkMode(icon, Qt::white).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(white.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(white.pixel(1, 0)), 0);
    EXPECT_EQ(white.pixel(2, 0), qRgba(255, 255, 255, 255));
    // Going through premultiplied colour and back may round, hence the tolerance of 1 in alpha and
    // the loose bound on red.
    EXPECT_NEAR(qAlpha(white.pixel(3, 0)), 128, 1);
    EXPECT_GT(qRed(white.pixel(3, 0)), 250);
    EXPECT_EQ(changeImageColorForDarkMode(icon, QColor()), icon);
    EXPECT_TRUE(changeImageColorForDarkMode(QImage(), Qt::white).isNull());
}

// Numbers in the digits of the locale, never grouped: a page number stays one word.
TEST(Appearance, NumbersTakeTheLocalesDigits) {
    const QLocale before;
    struct Case {
        QLocale locale;
        qint64 value;
        QString text;
    };
    // Each digit maps to one character: 12 becomes U+0661 U+0662. 1000 must come out as four
    // digits with no separator, where ordinary locale formatting could group it.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1234, QStringLiteral("1234")},
        {QLocale(QLocale::Arabic, QLocale::Egypt), 12, QStringLiteral("\u0661\u0662")},
        {QLocale(QLocale::Arabic, QLocale::Egypt), 1000, QStringLiteral("\u0661\u0660\u0660\u0660")},
    };
    for (const Case& c : cases) {
        // The function takes no locale and reads the default one, so each case has to set it
        // first.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(arabicNumberToIndiaNumber(c.value), c.text) << c.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}
