/*
 * Checks StringUtil::levenshteinDistance against a table of string pairs, trying each pair in both
 * orders because the distance must not depend on which comes first.
 */
#include "Personalize/StringUtil.h"

#include <gtest/gtest.h>

using Personalize::StringUtil;

TEST(StringUtil, EditDistanceCountsCharactersAsAReaderSeesThem) {
    struct Case {
        QString a, b;
        int64_t distance;
    };
    // Composed and decomposed accents are equal (0), and a flag or joined emoji of several code
    // points is one edit, but full-width and ASCII letters differ (2).
    const Case cases[] = {
        {"", "", 0},
        {"abc", "", 3},
        {"", "abc", 3},
        {"kitten", "mitten", 1},
        {"flaw", "lawn", 2},
        {"b", "ab", 1},
        {"A", "a", 1},
        {"ＡＢ", "AB", 2},
        {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301"), 0},
        {QString::fromUcs4(U"\U0001F1EF\U0001F1F5"), "x", 1},
        {QString::fromUcs4(U"a\U0001F44D\U0001F3FDb"), "axb", 1},
        {QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(StringUtil::levenshteinDistance(c.a, c.b), c.distance);
        EXPECT_EQ(StringUtil::levenshteinDistance(c.b, c.a), c.distance);
    }
}
