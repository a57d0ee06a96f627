#include "TextTruncation.h"

#include <gtest/gtest.h>

using namespace qv::config;

namespace {

struct CutCase {
    const char16_t* text;
    qsizetype n;
    const char16_t* expected;
};

TEST(TextTruncation, CutsNeverSplitACharacter) {
    const CutCase cases[] = {
        {u"ab\U0001F600", 3, u"ab"}, // an emoji of two units is not halved
        {u"ab\U0001F600", 4, u"ab\U0001F600"},
        {u"abc", 0, u""},
        {u"abc", 5, u"abc"},
        {u"e\u0301x", 1, u""}, // e + combining accent stay together
        {u"e\u0301x", 2, u"e\u0301"},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QString::fromUtf16(c.text), c.n),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString() << " " << c.n;
}

TEST(TextTruncation, DecomposedLengthLimits) {
    EXPECT_EQ(lengthD(QString::fromUtf16(u"\u00E9t\u00E9")), 5);
    // Fits decomposed: unchanged.
    EXPECT_EQ(substringDToIndexEnsureCharacterIntegrity(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    // "éé" decomposes to 4 units: a limit of 3 keeps the first é only.
    EXPECT_EQ(substringDToIndexEnsureCharacterIntegrity(QString::fromUtf16(u"\u00E9\u00E9"), 3),
              QString::fromUtf16(u"\u00E9"));
    // A first unit that alone is too long: the whole string comes back.
    EXPECT_EQ(substringDToIndexEnsureCharacterIntegrity(QString::fromUtf16(u"\u00E9"), 1),
              QString::fromUtf16(u"\u00E9"));
}

} // namespace
