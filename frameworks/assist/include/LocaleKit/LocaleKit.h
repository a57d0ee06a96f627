#pragma once

// Small shared utilities of the engine-side programs: the OCR language codes, two folders of the
// suite's settings folder, text operations counted in characters as a reader sees them (grapheme
// clusters, so "e" + combining accent or an emoji with modifiers is one character), word-boundary
// tests, a run-once guard and the combinations of several word lists.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#define LOCALEKIT_EXPORT __attribute__((visibility("default")))

namespace LocaleKit {

// The numeric language identifiers of the OCR wrapper.
enum class LanguageCode : int64_t {
    RAVODA_LANG_ID_ENGLISH = 1,
    RAVODA_LANG_ID_FRENCH = 2,
    RAVODA_LANG_ID_DEUCH = 3,
    RAVODA_LANG_ID_ITALIAN = 4,
    RAVODA_LANG_ID_SPANISH = 5,
    RAVODA_LANG_ID_BRAZILIANPORTUGUES = 6,
    RAVODA_LANG_ID_RUSSIAN = 7,
    RAVODA_LANG_ID_JAPANESE = 8,
    RAVODA_LANG_ID_CHTRADITIONAL = 9,
    RAVODA_LANG_ID_CHSIMPLIFIED = 10,
    RAVODA_LANG_ID_KOREAN = 11,
    RAVODA_LANG_ID_ARABIC = 100,
    RAVODA_LANG_ID_VIETNAMESE = 300,
    RAVODA_LANG_ID_INDONESIAN = 310,
    RAVODA_LANG_ID_THAI = 320,
    RAVODA_LANG_ID_SWEDISH = 500,
    RAVODA_LANG_ID_NORWEGIAN = 510,
    RAVODA_LANG_ID_FINNISH = 520,
    RAVODA_LANG_ID_TURKISH = 530,
    RAVODA_LANG_ID_DUTCH = 540,
    RAVODA_LANG_ID_DANISH = 550,
    RAVODA_LANG_ID_GREEK = 560,
    RAVODA_LANG_ID_HUNGARIAN = 570,
    RAVODA_LANG_ID_POLISH = 580,
    RAVODA_LANG_ID_CZECH = 590,
    RAVODA_LANG_ID_ROMANIAN = 600,
};

constexpr int64_t rawValue(LanguageCode code) {
    return static_cast<int64_t>(code);
}
// The case with that raw value; absent for any other number (0, 12, 200 ...).
LOCALEKIT_EXPORT std::optional<LanguageCode> languageCodeFromRawValue(int64_t raw);

inline size_t qHash(LanguageCode code, size_t seed = 0) noexcept {
    return ::qHash(rawValue(code), seed);
}

// The cases of an enumeration in declaration order; specialise for each enumeration that lists
// its cases.
template <class E> struct EnumCases;

template <> struct EnumCases<LanguageCode> {
    using L = LanguageCode;
    static constexpr std::array<LanguageCode, 26> values = {
        L::RAVODA_LANG_ID_ENGLISH,      L::RAVODA_LANG_ID_FRENCH,     L::RAVODA_LANG_ID_DEUCH,
        L::RAVODA_LANG_ID_ITALIAN,      L::RAVODA_LANG_ID_SPANISH,    L::RAVODA_LANG_ID_BRAZILIANPORTUGUES,
        L::RAVODA_LANG_ID_RUSSIAN,      L::RAVODA_LANG_ID_JAPANESE,   L::RAVODA_LANG_ID_CHTRADITIONAL,
        L::RAVODA_LANG_ID_CHSIMPLIFIED, L::RAVODA_LANG_ID_KOREAN,     L::RAVODA_LANG_ID_ARABIC,
        L::RAVODA_LANG_ID_VIETNAMESE,   L::RAVODA_LANG_ID_INDONESIAN, L::RAVODA_LANG_ID_THAI,
        L::RAVODA_LANG_ID_SWEDISH,      L::RAVODA_LANG_ID_NORWEGIAN,  L::RAVODA_LANG_ID_FINNISH,
        L::RAVODA_LANG_ID_TURKISH,      L::RAVODA_LANG_ID_DUTCH,      L::RAVODA_LANG_ID_DANISH,
        L::RAVODA_LANG_ID_GREEK,        L::RAVODA_LANG_ID_HUNGARIAN,  L::RAVODA_LANG_ID_POLISH,
        L::RAVODA_LANG_ID_CZECH,        L::RAVODA_LANG_ID_ROMANIAN,
    };
};

// An enumeration that lists its own cases: at most the first 27 of EnumCases<E>::values.
template <class E> struct EnumEnumerable {
    static constexpr size_t kMaxCases = 27;

    static constexpr size_t count() { return std::min(EnumCases<E>::values.size(), kMaxCases); }
    static std::vector<E> cases() {
        const auto& all = EnumCases<E>::values;
        return std::vector<E>(all.begin(), all.begin() + count());
    }
    // (position from 0, case) pairs in declaration order.
    static std::vector<std::pair<size_t, E>> enumerate() {
        std::vector<std::pair<size_t, E>> out;
        for (size_t i = 0; i < count(); ++i)
            out.emplace_back(i, EnumCases<E>::values[i]);
        return out;
    }
};

class LOCALEKIT_EXPORT FileUtility {
public:
    FileUtility() = delete;
    // <application support>/Quelt/Quvindra Zove/Managed. Not created.
    static QString GetAssistantFolderPath();
    // <application support>/Quelt/Quvindra Zove/Notice. Not created.
    static QString getLogFolderPath();
};

class LOCALEKIT_EXPORT StringUtility {
public:
    StringUtility() = delete;
    // Every way of taking one string from each list, the first list varying slowest:
    // [[a, b], [x, y]] gives [[a, x], [a, y], [b, x], [b, y]]. No lists, or any empty list, give
    // an empty result.
    static QList<QStringList> GetCombinations(const QList<QStringList>& sources);
};

// Text operations. Positions and lengths count characters as a reader sees them (grapheme
// clusters), never bytes or UTF-16 code units. Counts and positions outside the text are clamped
// to it.
namespace StringOps {

LOCALEKIT_EXPORT qsizetype characterCount(const QString& text);
// The first n characters; the whole text when it has fewer.
LOCALEKIT_EXPORT QString substringTo(const QString& text, qsizetype n);
// The text without its first n characters; empty when it has n or fewer.
LOCALEKIT_EXPORT QString substringFrom(const QString& text, qsizetype n);
// The characters at positions from up to, not including, to.
LOCALEKIT_EXPORT QString substring(const QString& text, qsizetype from, qsizetype to);
// The position of the first character equal to `character` (one character; canonically equivalent
// spellings match), or absent when there is none.
LOCALEKIT_EXPORT std::optional<qsizetype> indexOf(const QString& text, const QString& character);
// Whether `str` occurs in the text, case-insensitively, with a word boundary on both sides
// (needCheckBoundary true) or with no word boundary on either side (false). `str` is matched
// literally.
LOCALEKIT_EXPORT bool isMatch(const QString& text, const QString& str, bool needCheckBoundary);
// How many times `subString` occurs as a whole word (Unicode word boundaries on both sides,
// case-sensitive), counting non-overlapping occurrences. `subString` is matched literally.
LOCALEKIT_EXPORT qsizetype substringCount(const QString& text, const QString& subString);

} // namespace StringOps

// Runs `block` the first time `token` is seen in this process and never again for that token.
// Calls are serialised: a racing call with the same token returns after the block has run. A
// block may call once() again on its own thread.
LOCALEKIT_EXPORT void once(const QString& token, const std::function<void()>& block);

} // namespace LocaleKit
