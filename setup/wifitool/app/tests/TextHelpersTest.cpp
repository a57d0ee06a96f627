// The controller's right-to-left helpers, in Arabic and in English, and its text checks.
#include "wifitool/QueltApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QWidget>

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "wifitool_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class TextHelpers : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    static void runIn(const char* locale) { QLocale::setDefault(QLocale(QString::fromLatin1(locale))); }
};

TEST_F(TextHelpers, DigitsOutAndInFollowTheLanguage) {
    const QString arabic192 = QString::fromUtf8("\u0661\u0669\u0662");
    struct Case {
        const char* locale;
        bool arabic;
        QString address, shownAddress, typed, readTyped, shownNumber;
    } cases[] = {
        {"ar_EG", true, "192.168.0.1",
         QString::fromUtf8("\u0661\u0669\u0662.\u0661\u0666\u0668.\u0660.\u0661"), arabic192, "192",
         QString::fromUtf8("\u0668\u0660\u0668\u0660")},
        {"en_US", false, "192.168.0.1", "192.168.0.1", arabic192, arabic192, "8080"},
        {"ja_JP", false, "192.168.0.1", "192.168.0.1", arabic192, arabic192, "8080"},
    };
    for (const Case& c : cases) {
        runIn(c.locale);
        EXPECT_EQ(QueltApp::isArabicLanguage(), c.arabic) << c.locale;
        EXPECT_EQ(QueltApp::changeStringNumberForArabic(c.address), c.shownAddress) << c.locale;
        EXPECT_EQ(QueltApp::switchArabicToLocal(c.typed), c.readTyped) << c.locale;
        EXPECT_EQ(QueltApp::changeIntNumberForArabic(8080), c.shownNumber) << c.locale;
        EXPECT_TRUE(QueltApp::changeStringNumberForArabic(QString()).isNull());
        EXPECT_EQ(QueltApp::changeStringNumberForArabic(""), "");
        EXPECT_EQ(QueltApp::switchArabicToLocal(""), "");
    }
    runIn("ar_EG");
    EXPECT_EQ(QueltApp::changeIntNumberForArabic(-12345),
              QLocale().toString(-12345).remove(QLocale().groupSeparator()));
    EXPECT_EQ(QueltApp::switchArabicToLocal(QueltApp::changeStringNumberForArabic("0123456789 ab:")),
              "0123456789 ab:");
}

TEST_F(TextHelpers, MirroringMovesOnlyTheHorizontalOrigin) {
    app();
    QWidget parent;
    QWidget control(&parent);
    control.setGeometry(20, 30, 100, 24);
    EXPECT_EQ(QueltApp::moveControlPosXForArabic(&control, QRect(0, 0, 400, 300)), QRect(280, 30, 100, 24));
    EXPECT_EQ(control.geometry(), QRect(280, 30, 100, 24));
    EXPECT_EQ(QueltApp::moveControlPosXForArabic(nullptr, QRect(0, 0, 400, 300)), QRect());
}

TEST_F(TextHelpers, AllowedCharactersAndHexadecimalText) {
    struct Case {
        const char* text;
        bool hex;
    } cases[] = {
        {"", false}, {" 0a", false}, {"0aG", false}, {"00ff", true}, {"DEADbeef09", true}, {"12 ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueltApp::isHexString(c.text), c.hex) << c.text;
    EXPECT_TRUE(QueltApp::isAllowString("a b", "ab "));
    EXPECT_FALSE(QueltApp::isAllowString(" ab", "ab ")); // the leading blank is skipped, not taken
    EXPECT_FALSE(QueltApp::isAllowString("abc", ""));
}

} // namespace
