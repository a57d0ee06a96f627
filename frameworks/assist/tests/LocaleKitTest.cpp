#include "LocaleKit/LocaleKit.h"
#include "qv/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include <atomic>
#include <barrier>
#include <thread>
#include <unordered_set>

using namespace LocaleKit;
using namespace LocaleKit::StringOps;

namespace {

// Characters made of several UTF-16 code units.
const QString kDecomposedE = QStringLiteral("e\u0301");                           // e + combining acute
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");                      // surrogate pair
const QString kThumbDark = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // with a skin tone
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5");      // two regional indicators
const QString kFamily =
    QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");

TEST(LanguageCodeTest, RawValuesAndCases) {
    EXPECT_EQ(languageCodeFromRawValue(100), LanguageCode::RAVODA_LANG_ID_ARABIC);
    EXPECT_EQ(languageCodeFromRawValue(1), LanguageCode::RAVODA_LANG_ID_ENGLISH);
    EXPECT_EQ(languageCodeFromRawValue(600), LanguageCode::RAVODA_LANG_ID_ROMANIAN);
    for (int64_t unknown : {0, 12, 200, 99, 601, -1})
        EXPECT_FALSE(languageCodeFromRawValue(unknown).has_value()) << unknown;

    using Cases = EnumEnumerable<LanguageCode>;
    EXPECT_EQ(Cases::count(), 26u);
    const auto cases = Cases::cases();
    ASSERT_EQ(cases.size(), 26u);
    EXPECT_EQ(cases.front(), LanguageCode::RAVODA_LANG_ID_ENGLISH);
    EXPECT_EQ(cases.back(), LanguageCode::RAVODA_LANG_ID_ROMANIAN);
    const auto numbered = Cases::enumerate();
    ASSERT_EQ(numbered.size(), 26u);
    std::unordered_set<LanguageCode> seen;
    QSet<LanguageCode> seenQt;
    int64_t previous = 0;
    for (size_t i = 0; i < numbered.size(); ++i) {
        EXPECT_EQ(numbered[i].first, i);
        EXPECT_EQ(numbered[i].second, cases[i]);
        // Every case round-trips through its raw value; declaration order is ascending here.
        EXPECT_EQ(languageCodeFromRawValue(rawValue(cases[i])), cases[i]);
        EXPECT_GT(rawValue(cases[i]), previous);
        previous = rawValue(cases[i]);
        seen.insert(cases[i]);
        seenQt.insert(cases[i]);
    }
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(seenQt.size(), 26);
}

TEST(FileUtilityTest, FoldersBelowTheSuiteSettingsFolder) {
    const QString support = QString::fromStdString(qv::paths::applicationSupportDir());
    EXPECT_EQ(FileUtility::GetAssistantFolderPath(), support + "/Quelt/Quvindra Zove/Managed");
    EXPECT_EQ(FileUtility::getLogFolderPath(), support + "/Quelt/Quvindra Zove/Notice");
    EXPECT_FALSE(QDir(FileUtility::GetAssistantFolderPath()).exists());
    EXPECT_FALSE(QDir(FileUtility::getLogFolderPath()).exists());
}

TEST(StringUtilityTest, Combinations) {
    using L = QList<QStringList>;
    EXPECT_TRUE(StringUtility::GetCombinations({}).isEmpty());
    EXPECT_TRUE(StringUtility::GetCombinations(L{{}}).isEmpty());
    EXPECT_TRUE(StringUtility::GetCombinations(L{{"a", "b"}, {}, {"x"}}).isEmpty());
    EXPECT_EQ(StringUtility::GetCombinations(L{{"a", "b"}}), (L{{"a"}, {"b"}}));
    EXPECT_EQ(StringUtility::GetCombinations(L{{"a", "b"}, {"x", "y"}}),
              (L{{"a", "x"}, {"a", "y"}, {"b", "x"}, {"b", "y"}}));
    EXPECT_EQ(StringUtility::GetCombinations(L{{"a", "b"}, {"x"}, {"1", "2"}}),
              (L{{"a", "x", "1"}, {"a", "x", "2"}, {"b", "x", "1"}, {"b", "x", "2"}}));
}

TEST(StringOpsTest, CutsCountCharactersNotCodeUnits) {
    struct Case {
        QString text;
        qsizetype count;
        qsizetype n;
        QString to;   // substringTo(n)
        QString from; // substringFrom(n)
    };
    const std::vector<Case> cases = {
        {"abc", 3, 2, "ab", "c"},
        {"abc", 3, 0, "", "abc"},
        {"abc", 3, 3, "abc", ""},
        {"abc", 3, 7, "abc", ""},
        {"", 0, 1, "", ""},
        // A combining mark stays with its letter on either side of the cut.
        {"caf" + kDecomposedE + "s", 5, 4, "caf" + kDecomposedE, "s"},
        {"caf" + kDecomposedE + "s", 5, 3, "caf", kDecomposedE + "s"},
        // A surrogate pair is never split.
        {"a" + kGrin + "b", 3, 1, "a", kGrin + "b"},
        {"a" + kGrin + "b", 3, 2, "a" + kGrin, "b"},
        {kThumbDark + kFlag + kFamily + "x", 4, 3, kThumbDark + kFlag + kFamily, "x"},
        {"a\r\nb", 3, 2, "a\r\n", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " n=" + std::to_string(c.n));
        EXPECT_EQ(characterCount(c.text), c.count);
        EXPECT_EQ(substringTo(c.text, c.n), c.to);
        EXPECT_EQ(substringFrom(c.text, c.n), c.from);
    }
    EXPECT_EQ(substring("abc", 1, 2), "b");
    EXPECT_EQ(substring("abc", 0, 3), "abc");
    EXPECT_EQ(substring("abc", 2, 2), "");
    EXPECT_EQ(substring("x" + kDecomposedE + kGrin + "y", 1, 3), kDecomposedE + kGrin);
    // Outside the text: clamped, never a crash.
    EXPECT_EQ(substringTo("abc", -2), "");
    EXPECT_EQ(substringFrom("abc", -2), "abc");
    EXPECT_EQ(substring("abc", 2, 1), "");
    EXPECT_EQ(substring("abc", -5, 50), "abc");
}

TEST(StringOpsTest, IndexOfIsAbsentWhenNotFound) {
    EXPECT_EQ(indexOf("abc", "c"), 2);
    EXPECT_EQ(indexOf("abc", "a"), 0);
    EXPECT_EQ(indexOf("abc", "z"), std::nullopt);
    EXPECT_EQ(indexOf("", "a"), std::nullopt);
    EXPECT_EQ(indexOf("abc", ""), std::nullopt);
    EXPECT_EQ(indexOf("a" + kGrin + "b.c", "."), 3);
    EXPECT_EQ(indexOf("a" + kGrin + "b", kGrin), 1);
    // Only whole characters match: the bare letter is not the accented one.
    EXPECT_EQ(indexOf("caf" + kDecomposedE, "e"), std::nullopt);
    // Canonically equivalent spellings of one character match.
    EXPECT_EQ(indexOf("caf" + kDecomposedE, QStringLiteral("\u00E9")), 3);
    EXPECT_EQ(indexOf(QStringLiteral("caf\u00E9"), kDecomposedE), 3);
}

TEST(StringOpsTest, IsMatchWordBoundaries) {
    struct Case {
        QString text;
        QString str;
        bool boundary;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"The Cat sat.", "cat", true, true},
        {"concatenate", "cat", true, false},
        {"concatenate", "cat", false, true},
        {"The Cat sat.", "cat", false, false},
        {"cat", "cat", true, true},
        {QString::fromUtf8("\xC3\x84PFEL essen"), QString::fromUtf8("\xC3\xA4pfel"), true, true},
        // After characters of several code units the word is still found.
        {"caf" + kDecomposedE + " cat", "cat", true, true},
        {kGrin + "cat" + kFamily, "cat", true, true},
        {kFlag + " cat", "CAT", true, true},
        // A combining mark belongs to its word: "cafe" is not a word of "café".
        {"caf" + kDecomposedE, "cafe", true, false},
        {"xcaf" + kDecomposedE + "s", "caf", false, true},
        // The caller's text is literal, never a pattern.
        {"a.c", "a.c", true, true},
        {"abc", "a.c", true, false},
        {"f(x) = 1", "f(x", true, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", "(a+)+$", true, false},
        {"x [ab] y", "[ab]", false, true}, // a class would need a boundary at "a"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.text + " / " + c.str).toStdString() + (c.boundary ? " \\b" : " \\B"));
        EXPECT_EQ(isMatch(c.text, c.str, c.boundary), c.expected);
    }
}

TEST(StringOpsTest, SubstringCountWholeWords) {
    struct Case {
        QString text;
        QString sub;
        qsizetype expected;
    };
    const std::vector<Case> cases = {
        {"to be or not to be", "to", 2},
        {"toto to tomato", "to", 1},
        {"To be, to be", "to", 1}, // case-sensitive
        {"", "to", 0},
        {"caf" + kDecomposedE + " to to", "to", 2},
        {kGrin + "to" + kThumbDark + " to", "to", 2},
        {"a.b a.b axb", "a.b", 2}, // literal dot
        {"can't can", "can", 1},   // Unicode word boundaries keep "can't" whole
        {"aa aa aa", "aa aa", 1},  // non-overlapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.text + " / " + c.sub).toStdString());
        EXPECT_EQ(substringCount(c.text, c.sub), c.expected);
    }
}

TEST(OnceTest, RunsOncePerToken) {
    int runs = 0;
    once("once-test-a", [&] { ++runs; });
    once("once-test-a", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    once("once-test-b", [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(OnceTest, ReentryFromTheBlock) {
    std::vector<QString> order;
    once("once-reentry-outer", [&] {
        order.push_back("outer");
        once("once-reentry-inner", [&] { order.push_back("inner"); });
        once("once-reentry-outer", [&] { order.push_back("outer again"); });
    });
    EXPECT_EQ(order, (std::vector<QString>{"outer", "inner"}));
}

TEST(OnceTest, TwoThreadsRace) {
    std::atomic<int> runs{0};
    std::atomic<int> finishedBeforeReturn{0};
    std::barrier start(2);
    auto racer = [&] {
        start.arrive_and_wait();
        once("once-race", [&] {
            std::this_thread::yield();
            runs.fetch_add(1);
        });
        // Whichever thread lost the race only returns once the block has run.
        if (runs.load() == 1) finishedBeforeReturn.fetch_add(1);
    };
    std::thread a(racer), b(racer);
    a.join();
    b.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(finishedBeforeReturn.load(), 2);
}

} // namespace
