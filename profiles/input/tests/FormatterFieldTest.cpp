// Formatters on real line edits, offscreen: typed keys, the keypad decimal key and pastes.

#include "qv/profiles/FormatterValidator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace qv::profiles;

namespace {

QApplication& app() {
    static int argc = 1;
    static char arg0[] = "qvprofiles_formatter_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)a;
    return *qApp;
}

int g_fieldBeeps = 0;

class FormatterFields : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        g_fieldBeeps = 0;
        setBeeper([] { ++g_fieldBeeps; });
    }
    void TearDown() override {
        setBeeper({});
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(FormatterFields, DigitsTypedAndRefused) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QLineEdit field;
    FormatterValidator validator(&field, std::make_shared<QVTextFormatter>(3, 3, 0, true));
    QTest::keyClicks(&field, "123");
    EXPECT_EQ(field.text(), "123");
    EXPECT_EQ(g_fieldBeeps, 0);
    QTest::keyClicks(&field, "4");
    EXPECT_EQ(field.text(), "123");
    EXPECT_EQ(g_fieldBeeps, 1);
    EXPECT_EQ(validator.commit(), QString("123"));
}

TEST_F(FormatterFields, KeypadDecimalTypesTheLocaleSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QLineEdit field;
    FormatterValidator validator(&field, std::make_shared<QVTextFormatter>(9, 6, 2, true));
    QTest::keyClicks(&field, "12");
    QTest::keyClick(&field, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&field, "34");
    EXPECT_EQ(field.text(), "12,34");
    QTest::keyClicks(&field, "5");
    EXPECT_EQ(field.text(), "12,34");
    EXPECT_EQ(validator.commit(), QString("12,34"));
}

TEST_F(FormatterFields, PasteIsCutToTheLimit) {
    QLineEdit field;
    FormatterValidator validator(&field, std::make_shared<QVTextFormatter>(5, 0, 0, false));
    QTest::keyClicks(&field, "abcd");
    QApplication::clipboard()->setText("xyz");
    field.paste();
    EXPECT_EQ(field.text(), "abcdx");
    EXPECT_EQ(field.cursorPosition(), 5);
    EXPECT_EQ(g_fieldBeeps, 1);
}

// A text set by the program replaces the whole field, even where the old and the new text share an
// ending: the profile name "Letters" followed by "Receipts" shows "Receipts".
TEST_F(FormatterFields, ATextSetByTheProgramReplacesTheField) {
    QLineEdit field;
    FormatterValidator validator(&field, std::make_shared<QVTextFormatter>(32, 32, 0, false));
    for (const char* text : {"Letters", "Receipts", "Receipts_(1)", "Cards", "ts"}) {
        field.setText(QString::fromLatin1(text));
        EXPECT_EQ(field.text(), QString::fromLatin1(text));
    }
    EXPECT_EQ(g_fieldBeeps, 0);
}
