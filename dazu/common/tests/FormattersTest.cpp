// The field formatters of the metadata panes: amounts typed and shown in a locale, the search
// variant, texts with a length limit, line breaks or letters only, and the read-only field.
#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/common/UI/QVRNumberFormatter.h"

#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// The three locales differ in their separators: kUS groups with a comma and marks decimals with a
// full stop, kGermany does the reverse, and the decimal point of kArabicEgypt is neither sign,
// which a test below asserts before relying on it.
const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QLocale kGermany(QLocale::German, QLocale::Germany);
const QLocale kArabicEgypt(QLocale::Arabic, QLocale::Egypt);

// Shifts each digit by its distance from '0' into the Arabic-Indic block, so '3' becomes 0x0663.
// Other characters pass unchanged, which keeps signs, separators and letters of a case in place.
// The input has to use ASCII digits for the sum to land in that block.
QString arabicDigits(const QString& western) {
    QString out;
    for (QChar c : western)
        out.append(c.isDigit() ? QChar(0x0660 + (c.unicode() - u'0')) : c);
    return out;
}

// Sets only the locale and the interface script; whether decimals and a minus are allowed stays at
// the formatter's own defaults unless a test changes it.
std::unique_ptr<QVRNumberFormatter> amounts(const QLocale& locale, bool arabic = false) {
    auto f = std::make_unique<QVRNumberFormatter>();
    f->locale = locale;
    f->arabic = arabic;
    return f;
}

} // namespace

TEST(NumberFormatter, KeystrokesOfAnAmount) {
    struct Case {
        const char* name;
        QString text;
        bool accepted;
        // The defaults let a row name only what it changes, but they are positional: a row with
        // its own locale has to spell out the three flags before it, as the German rows do.
        bool allowDecimal = true, allowMinus = true, arabic = false;
        QLocale locale = kUS;
    };
    // The rows with 13 and 14 digits hold the length limit from both sides, and their minus
    // variants show that the sign does not count towards it.
    const std::vector<Case> cases = {
        {"13 digits", QString(13, '1'), true},
        {"14 digits", QString(14, '1'), false},
        {"minus and 13 digits", "-" + QString(13, '1'), true},
        {"minus and 14 digits", "-" + QString(14, '1'), false},
        {"minus after a digit", "1-2", false},
        {"two decimals", "1.23", true},
        {"three decimals", "1.234", false},
        {"second separator", "1.2.3", false},
        {"empty", "", true},
        {"letter", "1a", false},
        {"grouping typed", "1,234", true},
        {"separator without decimals", "1.2", false, false},
        {"minus without minus", "-1", false, true, false},
        {"Arabic-Indic digits, Arabic interface", arabicDigits("123"), true, true, true, true},
        {"Arabic-Indic digits, other interface", arabicDigits("123"), false},
        {"Arabic letter mark first", QChar(0x061C) + QString("12"), true, true, true, true},
        {"comma separator where the full stop groups", "1.234,5", true, true, true, false, kGermany},
        {"full stop is grouping there", "1,2,3", false, true, true, false, kGermany},
    };
    for (const Case& c : cases) {
        auto f = amounts(c.locale, c.arabic);
        f->bAllowDecimal = c.allowDecimal;
        f->bAllowMinus = c.allowMinus;
        EXPECT_EQ(f->isPartialStringValid(c.text), c.accepted) << c.name;
        // validate() takes text and cursor by reference and may rewrite them, so it works on a
        // copy. It has to agree with isPartialStringValid() and answer Acceptable or Invalid;
        // Intermediate is not expected even for empty text.
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(f->validate(text, pos), c.accepted ? QValidator::Acceptable : QValidator::Invalid)
            << c.name;
    }
}

// objectValue() drops the grouping but keeps the decimal separator of the locale, and the display
// adds grouping and two decimals again: in German "-1.234,5" is stored as "-1234,5" and shown as
// "-1.234,50". The minus of "-0" survives in the value and goes only in the display.
TEST(NumberFormatter, ValuesAndDisplay) {
    struct Case {
        const char* name;
        QString typed;
        QString value;
        QString shown;
        QLocale locale = kUS;
        bool arabic = false;
    };
    const std::vector<Case> cases = {
        {"grouping dropped", "1,234", "1234", "1,234.00"},
        {"minus zero", "-0", "-0", "0.00"},
        {"negative with decimals", "-1234.5", "-1234.5", "-1,234.50"},
        {"Arabic-Indic digits", arabicDigits("123"), "123", "123.00", kUS, true},
        {"comma separator", "-1.234,5", "-1234,5", "-1.234,50", kGermany},
        {"empty", "", "", "0.00"},
    };
    for (const Case& c : cases) {
        const auto f = amounts(c.locale, c.arabic);
        EXPECT_EQ(f->objectValue(c.typed), c.value) << c.name;
        // The display is made from the stored value, not from the typed text, so a value that the
        // formatter could not read back would fail here.
        EXPECT_EQ(f->stringForObjectValue(f->objectValue(c.typed)), c.shown) << c.name;
    }
    // Ownership leaves the unique_ptr here, so the delete at the end has to stay. The checks
    // between are EXPECTs, which do not leave the test early.
    QVRNumberFormatter& f = *amounts(kUS).release();
    // An invalid QVariant shows nothing, whereas empty text in the table above and unreadable text
    // below are shown as zero.
    EXPECT_EQ(f.stringForObjectValue(QVariant()), "");
    EXPECT_EQ(f.stringForObjectValue(12.5), "12.50");
    EXPECT_EQ(f.stringForObjectValue(-0.0), "0.00");
    EXPECT_EQ(f.stringForObjectValue("not a number"), "0.00");
    // Stored values that are no amount show nothing rather than a wrong figure.
    EXPECT_EQ(f.stringForObjectValue(1e16), "");
    EXPECT_EQ(f.stringForObjectValue(std::nan("")), "");
    // The flag drops the decimals and keeps the grouping. It stays set for the last check, so 30
    // is shown with decimals turned off by both flags.
    f.bJPOrKorean = true;
    EXPECT_EQ(f.stringForObjectValue(1234.0), "1,234");
    f.bAllowDecimal = false;
    EXPECT_EQ(f.stringForObjectValue(30.0), "30");
    delete &f;
}

TEST(NumberFormatter, SeparatorOfLocalesUsingNeither) {
    // These two lines test the locale data, not the formatter. If Arabic used either sign as its
    // decimal point, the full stop expected below would no longer prove a fallback, so the test
    // stops.
    ASSERT_NE(kArabicEgypt.decimalPoint(), ".");
    ASSERT_NE(kArabicEgypt.decimalPoint(), ",");
    // Its grouping is not the full stop, so amounts take the full stop.
    EXPECT_EQ(amountDecimalSeparator(kArabicEgypt), ".");
    EXPECT_EQ(amountDecimalSeparator(kGermany), ",");
    EXPECT_EQ(amountDecimalSeparator(kUS), ".");
    EXPECT_TRUE(
        amounts(kArabicEgypt, true)->isPartialStringValid(arabicDigits("12") + "." + arabicDigits("5")));
    // Only digits are converted; the letter between them stays where it is.
    EXPECT_EQ(switchArabicToLocal(arabicDigits("1a2")), "1a2");
    EXPECT_EQ(switchArabicToLocal(""), "");
    EXPECT_EQ(parseAmount("1.234,5", kGermany), 1234.5);
    // Malformed and empty text give no value at all, so a caller can tell them from an amount of
    // 0.
    EXPECT_EQ(parseAmount("1.2.3", kUS), std::nullopt);
    EXPECT_EQ(parseAmount("", kUS), std::nullopt);
}

// The search variant does not check for an amount. What is typed stays as it is, a letter is
// accepted, and for display each full stop becomes the German comma, even in "1.5.2", which is no
// number.
TEST(NumberFormatter, SearchVariantKeepsTheText) {
    QVRNumberFormatterForSearch f;
    f.locale = kGermany;
    EXPECT_EQ(f.objectValue("1.5"), "1.5");
    EXPECT_EQ(f.stringForObjectValue("1.5.2"), "1,5,2");
    EXPECT_EQ(f.stringForObjectValue(QVariant()), "");
    QString text = "x";
    int pos = 0;
    EXPECT_EQ(f.validate(text, pos), QValidator::Acceptable);
}

TEST(DataFormatter, LimitsOfTypedAndPastedText) {
    // Qt aborts when a widget is built before the application object exists, so this call has to
    // come before the QLineEdit.
    widget_test::app("formatters");
    QLineEdit vendor;
    vendor.setValidator(new QVRDataFormatter(80, &vendor));
    vendor.setText(QString(78, 'v'));
    // Hands the validator the text the field already holds, so the insertion below is judged
    // against these 78 characters. validator() returns a const pointer, hence the cast.
    static_cast<QVRDataFormatter*>(const_cast<QValidator*>(vendor.validator()))->setAccepted(vendor.text());
    vendor.setCursorPosition(78);
    vendor.insert("0123456789");
    // 78 and 10 characters would make 88, so the paste is cut to the two that fit under the limit
    // of 80 rather than refused, and the cursor ends behind them. A full field then takes nothing
    // more.
    EXPECT_EQ(vendor.text(), QString(78, 'v') + "01");
    EXPECT_EQ(vendor.cursorPosition(), 80);
    vendor.insert("abc");
    EXPECT_EQ(vendor.text(), QString(78, 'v') + "01");

    // The three-letter code: digits refused, letters shown upper-case.
    QVRDataFormatter* code = QVRDataFormatter::lettersOnly(3);
    QString typed = "U1";
    int pos = 2;
    // With "U" as the accepted text, "U1" stands for one more keystroke, a digit, and "Us" for a
    // letter.
    code->setAccepted("U");
    EXPECT_EQ(code->validate(typed, pos), QValidator::Invalid);
    typed = "Us";
    EXPECT_EQ(code->validate(typed, pos), QValidator::Acceptable);
    EXPECT_EQ(code->stringForObjectValue("usd"), "USD");
    // The cut to three characters comes before the digit is dropped: "e1uro" becomes "e1u" and
    // then "EU". The other order would give "EUR".
    EXPECT_EQ(code->stringForObjectValue("e1uro"), "EU");
    // isValidString() judges the text without repairing it, so a digit or a fourth letter fails
    // here although the display above copes with both.
    EXPECT_FALSE(code->isValidString("US1"));
    EXPECT_FALSE(code->isValidString("EURO"));
    EXPECT_TRUE(code->isValidString("EUR"));
    delete code;
}

TEST(DataFormatter, LineBreaks) {
    const QString crlf = "one\r\ntwo";
    QVRDataFormatter oneLine(80);
    // A pasted CR LF keeps the first word and the carriage return (the cut is at the line feed).
    EXPECT_EQ(oneLine.objectValue(crlf), "one\r");
    QString typed = "ab\n";
    int pos = 3;
    // From "ab" the new text adds only a line feed, which the one-line formatter refuses. The same
    // keystroke is accepted below by the formatter made with line breaks.
    oneLine.setAccepted("ab");
    EXPECT_EQ(oneLine.validate(typed, pos), QValidator::Invalid);

    QVRDataFormatter* comments = QVRDataFormatter::withLineBreaks(256);
    EXPECT_EQ(comments->objectValue("first\nsecond"), "first\nsecond");
    typed = "ab\n";
    comments->setAccepted("ab");
    EXPECT_EQ(comments->validate(typed, pos), QValidator::Acceptable);
    delete comments;
}

// "e" and the combining accent 0x0301 form one grapheme of two UTF-16 units. Index 1 falls inside
// it, so the cut moves back to the start and nothing is left; index 2 is a boundary. An index
// beyond the end gives the whole text.
TEST(DataFormatter, CutsBetweenGraphemes) {
    const QString accented = QString("e") + QChar(0x0301) + "x";
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(accented, 1), "");
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(accented, 2), accented.left(2));
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(accented, 0), "");
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(accented, 9), accented);
}

TEST(NoEditFormatter, RefusesTyping) {
    widget_test::app("formatters");
    QLineEdit field;
    auto* f = new QVRNoEditFormatter(&field);
    f->setAccepted("fixed");
    // The text goes in before the validator is attached, so this assignment is not subject to the
    // refusal that the later insert meets.
    field.setText("fixed");
    field.setValidator(f);
    field.insert("x");
    EXPECT_EQ(field.text(), "fixed");
    EXPECT_EQ(f->stringForObjectValue("fixed"), "fixed");
    EXPECT_EQ(f->objectValue("abc"), "abc");
}
