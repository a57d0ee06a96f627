// The text formatter's edit rules as a table: typing and pasting into a field with a length limit,
// without line breaks, or with letters only.

#include "qv/cloud/account/QVDataFormatter.h"

#include <gtest/gtest.h>

namespace a = qv::cloud::account;

namespace {

TEST(DataFormatter, PastesAreCutToWhatTheFieldTakes) {
    // One edit and its expected outcome. The proposed text is the whole field after the edit, not
    // just the typed part, and its location is where the insertion ends. Locations and lengths
    // count UTF-16 units.
    struct Row {
        const char* what;
        a::QVDataFormatter formatter;
        QString original;
        qsizetype selLocation, selLength;
        QString proposed;
        qsizetype proposedLocation;
        bool answer;
        QString kept;
        qsizetype keptLocation;
    };
    const auto max5 = a::QVDataFormatter::initWithMaxLength(5);
    // Despite the factory's name, this formatter takes letters only, as the digit row below shows.
    const auto letters = a::QVDataFormatter::initWithMaxLengthHasOtherCharacter(10);
    const auto lines = a::QVDataFormatter::initWithMaxLengthHasEnterKey(20);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two units, one character
    // The emoji row has room for one unit while the character needs two, so the whole character is
    // dropped and the text stays at 4 units. In the row with limit 0 no length cut applies, so
    // only the break at index 2 shortens the text.
    const Row rows[] = {
        {"typing within the limit", max5, "abc", 3, 0, "abcd", 4, true, "abcd", 4},
        {"a paste cut to the limit", max5, "abc", 3, 0, "abcdefg", 7, false, "abcde", 5},
        {"a full field keeps its text", max5, "abcde", 5, 0, "abcdeX", 6, false, "abcde", 5},
        {"a paste over a selection", max5, "abcde", 1, 3, "aXYZWVe", 6, false, "aXYZe", 4},
        {"no cut through a character", max5, "abcd", 4, 0, "abcd" + emoji, 6, false, "abcd", 4},
        {"a line break ends the paste", max5, "", 0, 0, "ab\ncd", 5, false, "ab", 2},
        {"the earliest of the breaks", a::QVDataFormatter::initWithMaxLength(0), "", 0, 0,
         QString("ab") + QChar(0x2028) + "c\rd", 6, false, "ab", 2},
        {"letters only refuse a digit", letters, "ab", 2, 0, "ab1", 3, false, "ab1", 3},
        {"letters only take letters", letters, "ab", 2, 0, "abC", 3, true, "abC", 3},
        {"line breaks where allowed", lines, "a", 1, 0, "a\nb", 3, true, "a\nb", 3},
        {"a deletion", max5, "abc", 1, 1, "ac", 1, true, "ac", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The formatter writes its result through both pointers, so each row works on copies. The
        // texts are compared even where the answer is false, because a refused edit may still hand
        // back a corrected text.
        QString proposed = row.proposed;
        qsizetype location = row.proposedLocation;
        EXPECT_EQ(row.formatter.isPartialStringValid(&proposed, &location, row.original, row.selLocation,
                                                     row.selLength),
                  row.answer);
        EXPECT_EQ(proposed, row.kept);
        EXPECT_EQ(location, row.keptLocation);
    }
}

// Covers the methods that work on finished text. Unlike the edit check above, they treat a limit
// of 0 as a real limit.
TEST(DataFormatter, ValuesAndTheirTexts) {
    const auto plain = a::QVDataFormatter::initWithMaxLength(4);
    EXPECT_EQ(plain.getObjectValue("ab\r\ncd"), "ab\r") << "the first \\n comes before the \\r";
    EXPECT_EQ(plain.getObjectValue(QString("ab") + QChar(0x2028) + "c"), "ab");
    EXPECT_EQ(a::QVDataFormatter::initWithMaxLengthHasEnterKey(4).getObjectValue("a\nb"), "a\nb");
    EXPECT_TRUE(plain.isValidString("abcd"));
    EXPECT_FALSE(plain.isValidString("abcde"));
    EXPECT_TRUE(a::QVDataFormatter().isValidString(""));
    EXPECT_FALSE(a::QVDataFormatter().isValidString("a")) << "no limit is a limit of 0 here";
    const auto letters = a::QVDataFormatter::initWithMaxLengthHasOtherCharacter(3);
    // The length is within the limit of 3, so the digit alone causes the refusal.
    EXPECT_FALSE(letters.isValidString("a1"));
    EXPECT_EQ(letters.stringForObjectValue(QString("a1bcd")), "AB") << "cut first, then letters only";
    // A missing value gives an empty text, not a failure.
    EXPECT_EQ(plain.stringForObjectValue(std::nullopt), "");
    EXPECT_EQ(plain.stringForObjectValue(QString("abcdef")), "abcd");
    // The text has 4 units and index 3 falls between the two halves of the emoji, so the cut moves
    // back to 2.
    EXPECT_EQ(
        a::substringToIndexEnsureCharacterIntegrity(QString("ab") + QString::fromUtf8("\xF0\x9F\x98\x80"), 3),
        "ab");
}

} // namespace
