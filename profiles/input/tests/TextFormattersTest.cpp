// The formatters' typing, commit and display rules, edit by edit, with a counting beeper.

#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/Vocabulary.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qv::profiles;

namespace {

int g_beeps = 0;

class Formatters : public ::testing::Test {
protected:
    void SetUp() override {
        g_beeps = 0;
        setBeeper([] { ++g_beeps; });
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        setBeeper({});
        resetProfileEnvironment();
        QLocale::setDefault(QLocale::c());
    }
};

// The field as a user sees it: the caret at the end, each piece typed (or pasted) there.
struct Field {
    const TextFormatterBase& formatter;
    QString text;
    int caret = 0;
    bool type(const QString& piece, std::optional<int> keyCode = std::nullopt, int selStart = -1,
              int selLength = 0) {
        const int start = selStart < 0 ? int(text.size()) : selStart;
        TextEdit e{text,
                   start,
                   selLength,
                   text.left(start) + piece + text.mid(start + selLength),
                   start + int(piece.size()),
                   keyCode};
        const TextEditAnswer a = formatter.check(e);
        if (a.accepted) {
            text = a.replacement.value_or(e.proposed);
            caret = a.replacement ? a.caret : *e.caret;
        } else if (a.replacement) {
            text = *a.replacement;
            caret = a.caret;
        }
        return a.accepted || a.replacement.has_value();
    }
};

} // namespace

TEST_F(Formatters, TextFunctions) {
    EXPECT_EQ(lengthD(QString::fromUtf8("が")), 2);
    EXPECT_EQ(lengthD("a"), 1);
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QString::fromUtf8("😀a"), 1), "");
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QString::fromUtf8("😀a"), 2), QString::fromUtf8("😀"));
    EXPECT_EQ(substringDToIndexEnsureCharacterIntegrity(QString::fromUtf8("aがb"), 2), "a");
    EXPECT_EQ(switchArabicToLocalY(QString::fromUtf8("١٢x")), "12x");
}

TEST_F(Formatters, NumberMode) {
    QVTextFormatter threeDigits(3, 3, 0, true);
    Field f{threeDigits, ""};
    for (const char* digit : {"1", "2", "3"})
        EXPECT_TRUE(f.type(digit));
    EXPECT_EQ(f.text, "123");
    EXPECT_FALSE(f.type("4"));
    EXPECT_EQ(f.text, "123");
    EXPECT_EQ(g_beeps, 1);
    EXPECT_FALSE(f.type("a"));
    EXPECT_EQ(g_beeps, 2);
    f.type("a", std::nullopt, 0, 2); // "12" selected, a letter typed: the selection goes
    EXPECT_EQ(f.text, "3");
    EXPECT_EQ(f.caret, 0);
    EXPECT_EQ(threeDigits.value("123"), QString("123"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVTextFormatter fraction(9, 6, 2, true);
    Field money{fraction, ""};
    for (const char* piece : {"1", "2", ",", "3", "4"})
        money.type(piece);
    EXPECT_EQ(money.text, "12,34");
    EXPECT_FALSE(money.type("5"));
    Field twice{fraction, "12,3"};
    EXPECT_FALSE(twice.type(","));
    Field keypad{fraction, "12"};
    keypad.type(".", kKeyCodeKeypadDecimal);
    EXPECT_EQ(keypad.text, "12,");
    EXPECT_TRUE(fraction.value("12,34"));
    EXPECT_FALSE(fraction.value("12,345"));
    EXPECT_FALSE(fraction.value("12,3,4"));
    // Whatever typing accepts, the commit accepts.
    QVTextFormatter noMax(0, 6, 2, true);
    EXPECT_TRUE(noMax.value("123456,78"));

    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Field arabic{threeDigits, ""};
    EXPECT_TRUE(arabic.type(QString::fromUtf8("١")));
    EXPECT_TRUE(arabic.type(QString::fromUtf8("٢")));
    EXPECT_EQ(arabic.text, QString::fromUtf8("١٢"));
    EXPECT_TRUE(threeDigits.value(QString::fromUtf8("١٢")));
    QVTextFormatter onlyArabicNumber(3, 3, 0, true, true);
    Field strict{onlyArabicNumber, ""};
    EXPECT_FALSE(strict.type(QString::fromUtf8("١")));
}

TEST_F(Formatters, FreeTextAndPrintable) {
    QVTextFormatter five(5, 0, 0, false);
    Field f{five, "abcd"};
    f.type("xyz");
    EXPECT_EQ(f.text, "abcdx");
    EXPECT_EQ(f.caret, 5);
    EXPECT_EQ(g_beeps, 1);
    Field lines{five, ""};
    lines.type("a\nb");
    EXPECT_EQ(lines.text, "a");
    EXPECT_EQ(g_beeps, 2);

    QVTextFormatter roma(
        10, 0, 0, QStringList{QVTextFormatOnlyRomaIdentifier, QVTextFormatNotAllowedSpaceCharIdentifier});
    EXPECT_FALSE(roma.m_bOnlyNumber);
    Field r{roma, "ab"};
    EXPECT_TRUE(r.type("c"));
    EXPECT_FALSE(r.type(" "));
    EXPECT_FALSE(r.type(QString::fromUtf8("é")));
    EXPECT_EQ(r.text, "abc");
    EXPECT_FALSE(roma.value("a b"));
}

TEST_F(Formatters, FullWidth) {
    const QString ga = QString::fromUtf8("が");
    auto four = QVTextFormatterForFullWidth::withMaxLength(4);
    Field f{four, "ab"};
    EXPECT_TRUE(f.type(ga));
    EXPECT_EQ(f.text, "ab" + ga);
    f.type(ga); // no room: refused, the field keeps its text
    EXPECT_EQ(f.text, "ab" + ga);
    EXPECT_EQ(g_beeps, 1);
    auto three = QVTextFormatterForFullWidth::withMaxLength(3);
    Field g{three, "ab"};
    g.type(ga);
    EXPECT_EQ(g.text, "ab");
    EXPECT_EQ(g_beeps, 2);

    EXPECT_EQ(QVTextFormatterForFullWidth::withMaxLengthHasOtherCharacter(3).display("ab-c1"), "AB");
    EXPECT_EQ(QVTextFormatterForFullWidth::withMaxLengthHasOtherCharacter(10).display("ab-c1"), "ABC");
    Field letters{QVTextFormatterForFullWidth::withMaxLengthHasOtherCharacter(10), "a"};
    EXPECT_FALSE(letters.type("1"));
    EXPECT_EQ(g_beeps, 2); // refused without a beep
    EXPECT_EQ(four.value("a\nb"), QString("a"));
    EXPECT_EQ(QVTextFormatterForFullWidth::withMaxLengthHasEnterKey(4).value("a\nb"), QString("a\nb"));
}

TEST_F(Formatters, NameAndPassword) {
    QVNameTextFormatter name;
    name.allowCharacter = {"%", "_", "-", "&", "{", "}"};
    name.allowNames = {"Date", "Title"};
    Field f{name, "DateTitle"};
    EXPECT_TRUE(f.type("_", std::nullopt, 4));
    EXPECT_EQ(f.text, "Date_Title");
    EXPECT_FALSE(f.type("-", std::nullopt, 5));
    EXPECT_EQ(f.text, "Date_Title");
    const int before = g_beeps;
    EXPECT_FALSE(f.type("", kKeyCodeDelete, 1, 1)); // a letter of "Date"
    EXPECT_EQ(g_beeps, before + 1);
    EXPECT_TRUE(f.type("", kKeyCodeDelete, 4, 1)); // the separator between the names
    EXPECT_EQ(f.text, "DateTitle");

    QVPDFPSWTextFormatter password;
    Field p{password, ""};
    EXPECT_TRUE(p.type("abc"));
    EXPECT_FALSE(p.type(QString::fromUtf8("é")));
    EXPECT_EQ(g_beeps, before + 1);
    Field full{password, QString(16, u'x')};
    EXPECT_FALSE(full.type("y"));
    EXPECT_EQ(g_beeps, before + 2);
}

// The password and host-address formatters: each row types one text into an empty field.
TEST_F(Formatters, PasswordAndHostAddressFields) {
    const QVPPSWFormat cloud;
    const QVPSWTextFormatter certificate;
    const QVHostAddressTextFormatter host;
    struct Row {
        const TextFormatterBase& formatter;
        QString typed;
        bool accepted;
        int beeps;
    };
    const Row rows[] = {
        {cloud, "", true, 0},
        {cloud, QString(32, u'a'), true, 0},
        {cloud, QString(33, u'a'), false, 0},
        {cloud, "a!#;?{}b", true, 0},
        {cloud, "ab\"", false, 0},
        {cloud, "a&", false, 0},
        {cloud, "a'", false, 0},
        {cloud, "a<", false, 0},
        {cloud, "a=", false, 0},
        {cloud, "a>", false, 0},
        {cloud, "a\\", false, 0},
        {cloud, "a b", false, 0},
        {cloud, "a~", false, 0},
        {certificate, QString(64, u'a'), true, 0},
        {certificate, QString(65, u'a'), false, 0},
        {certificate, "pass word~", true, 0},
        {certificate, " password", false, 0},
        {host, QString(200, u'a'), true, 0},
        {host, QString(201, u'a'), false, 1},
        {host, "ntp-1.example.org", true, 0},
        {host, "192.168.0.10", true, 0},
        {host, "host:123", false, 0},
        {host, "a/b", false, 0},
        {host, "a_b", false, 0},
        {host, "a b", false, 0},
        {cloud, QString::fromUtf8("パスワード"), false, 0},
        {certificate, QString::fromUtf8("pass😀"), false, 0},
        {host, QString::fromUtf8("ホスト"), false, 0},
    };
    for (const Row& r : rows) {
        g_beeps = 0;
        Field f{r.formatter, ""};
        EXPECT_EQ(f.type(r.typed), r.accepted) << r.typed.toStdString();
        EXPECT_EQ(f.text, r.accepted ? r.typed : QString()) << r.typed.toStdString();
        EXPECT_EQ(g_beeps, r.beeps) << r.typed.toStdString();
    }
    // A paste with one forbidden character inserts nothing of itself.
    Field f{cloud, "abc"};
    EXPECT_FALSE(f.type("de&fg"));
    EXPECT_EQ(f.text, "abc");
}
