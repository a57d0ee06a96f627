// The wizard's formatters edit by edit, with a counting alert sound: number mode with its separator,
// the keypad key and deletes, Arabic-Indic digits, the text modes' lengths and breaks, the final text
// and the text shown.

#include "qv/wizard/controls/QVWizardFormatters.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qv::wizard;
using qv::profiles::TextEdit;
using qv::profiles::TextEditAnswer;
using qv::profiles::TextFormatterBase;

namespace {

int g_beeps = 0;

class WizardFormatters : public ::testing::Test {
protected:
    void SetUp() override {
        g_beeps = 0;
        qv::profiles::setBeeper([] { ++g_beeps; });
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        qv::profiles::setBeeper({});
        QLocale::setDefault(QLocale::c());
    }
};

// The field as the user sees it: `piece` typed or pasted over the selection (at the end by default).
struct Field {
    const TextFormatterBase& formatter;
    QString text;
    // Whether the field took the edit (as proposed or as the formatter replaced it).
    bool type(const QString& piece, std::optional<int> keyCode = std::nullopt, int selStart = -1,
              int selLength = 0) {
        const int start = selStart < 0 ? int(text.size()) : selStart;
        const TextEdit e{text,
                         start,
                         selLength,
                         text.left(start) + piece + text.mid(start + selLength),
                         start + int(piece.size()),
                         keyCode};
        const TextEditAnswer a = formatter.check(e);
        if (a.accepted)
            text = a.replacement.value_or(e.proposed);
        else if (a.replacement)
            text = *a.replacement;
        return a.accepted || a.replacement.has_value();
    }
};

} // namespace

TEST_F(WizardFormatters, NumberModeTakesDigitsWithinItsLimits) {
    const QVTextFormatter ip(3, 3, 0, true);
    Field f{ip, ""};
    for (const char* d : {"1", "2", "3"})
        EXPECT_TRUE(f.type(d));
    EXPECT_FALSE(f.type("4"));
    EXPECT_EQ(f.text, "123");
    EXPECT_EQ(g_beeps, 1);
    EXPECT_FALSE(f.type(".")) << "no separator without decimals";
    EXPECT_EQ(g_beeps, 2);
    // Deletes are taken at any time, with no check.
    EXPECT_TRUE(f.type("", qv::profiles::kKeyCodeDelete, 2, 1));
    EXPECT_TRUE(f.type("", qv::profiles::kKeyCodeForwardDelete, 0, 1));
    // Typing over a selection that is refused removes the selection.
    Field g{ip, "123"};
    EXPECT_TRUE(g.type("x", std::nullopt, 1, 1));
    EXPECT_EQ(g.text, "13");
    // Arabic-Indic digits count as digits and stay as typed.
    Field a{ip, ""};
    EXPECT_TRUE(a.type(QString::fromUtf8("\u0661\u0662")));
    EXPECT_EQ(a.text, QString::fromUtf8("\u0661\u0662"));

    const QVTextFormatter decimals(0, 3, 2, true);
    Field d{decimals, "12"};
    EXPECT_TRUE(d.type("."));
    EXPECT_TRUE(d.type("5"));
    EXPECT_TRUE(d.type("0"));
    EXPECT_FALSE(d.type("1")) << "a third decimal";
    EXPECT_FALSE(d.type(".")) << "a second separator";
    // The keypad's decimal key gives the locale's separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Field k{decimals, "7"};
    EXPECT_TRUE(k.type(".", qv::profiles::kKeyCodeKeypadDecimal));
    EXPECT_EQ(k.text, "7,");
    EXPECT_EQ(CopyCurrentLocaleNumberSeparator(true), ",");
    EXPECT_EQ(CopyCurrentLocaleNumberSeparator(false), ".");
}

TEST_F(WizardFormatters, ConstructionLengthsAndFinalTexts) {
    const QVTextFormatter derived(0, 3, 0, true);
    EXPECT_EQ(derived.m_uiMaxLength, 1);
    const QVTextFormatter none;
    EXPECT_TRUE(none.isValidString(""));
    EXPECT_FALSE(none.isValidString("a"));
    EXPECT_EQ(none.display(QVariant(QStringLiteral("abc"))), "");
    EXPECT_EQ(none.display(QVariant()), "");
    struct Case {
        QVTextFormatter f;
        const char* text;
        bool valid;
    };
    const QStringList roma{qv::profiles::QVTextFormatOnlyRomaIdentifier,
                           qv::profiles::QVTextFormatNotAllowedSpaceCharIdentifier};
    const Case cases[] = {
        {QVTextFormatter(3, 3, 0, true), "255", true},    {QVTextFormatter(3, 3, 0, true), "2555", false},
        {QVTextFormatter(6, 3, 2, true), "12.34", true},  {QVTextFormatter(6, 3, 2, true), "1234", false},
        {QVTextFormatter(6, 3, 2, true), "1.234", false}, {QVTextFormatter(8, 0, 0, roma), "ab_c", true},
        {QVTextFormatter(8, 0, 0, roma), "ab c", false},  {QVTextFormatter(8, 0, 0, roma), "\u00e9", false}};
    for (const Case& k : cases)
        EXPECT_EQ(k.f.isValidString(QString::fromUtf8(k.text)), k.valid) << k.text;
    EXPECT_EQ(QVTextFormatter(3, 0, 0, false).display(QVariant(12345)), "123");
}

TEST_F(WizardFormatters, TextModesCutBreaksAndLengths) {
    // Plain text: a pasted break keeps what precedes it; past the limit only what fits.
    const QVTextFormatter plain(5, 0, 0, false);
    Field p{plain, "ab"};
    EXPECT_TRUE(p.type("c\nd"));
    EXPECT_EQ(p.text, "abc");
    EXPECT_TRUE(p.type("defg"));
    EXPECT_EQ(p.text, "abcde");
    EXPECT_EQ(g_beeps, 2);
    // Only-ASCII without spaces: a refused piece leaves the text.
    const QVTextFormatter roma(8, 0, 0,
                               QStringList{qv::profiles::QVTextFormatOnlyRomaIdentifier,
                                           qv::profiles::QVTextFormatNotAllowedSpaceCharIdentifier});
    Field r{roma, "ab"};
    EXPECT_FALSE(r.type("c d"));
    EXPECT_FALSE(r.type(QString::fromUtf8("\u00e9")));
    EXPECT_TRUE(r.type("c-d"));
    EXPECT_EQ(r.text, "abc-d");

    // QVDataFormatter: letters only, breaks, lengths.
    const QVDataFormatter letters = QVDataFormatter::initWithMaxLengthHasOtherCharacter(5);
    Field l{letters, ""};
    EXPECT_FALSE(l.type("a1"));
    EXPECT_EQ(l.text, "");
    EXPECT_EQ(letters.display(QVariant(QStringLiteral("ab12c"))), "ABC");
    EXPECT_FALSE(letters.isValidString("ab1"));
    const QVDataFormatter free = QVDataFormatter::initWithMaxLength(6);
    EXPECT_EQ(free.value("ab\rcd\nef"), "ab\rcd") << "cut at the line feed";
    EXPECT_EQ(free.value(QString::fromUtf8("ab\u2028cd\ref")), "ab") << "then at the line separator";
    EXPECT_EQ(free.value("ab\rcd"), "ab");
    EXPECT_EQ(QVDataFormatter::initWithMaxLengthHasEnterKey(6).value("a\nb"), "a\nb");
    Field t{free, "abcd"};
    EXPECT_TRUE(t.type("x\ny"));
    EXPECT_EQ(t.text, "abcdx");
    EXPECT_TRUE(t.type("yz"));
    EXPECT_EQ(t.text, "abcdxy") << "only what fits";
    EXPECT_TRUE(t.type("q", std::nullopt, 0, 2)) << "over a selection at the limit";
    EXPECT_EQ(t.text, "qcdxy");
    EXPECT_TRUE(QVDataFormatter().isValidString(""));
    EXPECT_FALSE(QVDataFormatter().isValidString("a"));
    EXPECT_EQ(g_beeps, 4) << "the two refused only-ASCII pieces beep, the data formatter makes no sound";
}
