#pragma once

// The edit distance with which the analyzers tell a word misread by the OCR from another word.

#include "Personalize/PersonalizeRecords.h"

#include <QString>

#include <cstdint>

namespace Personalize {

class StringUtil {
public:
    StringUtil() = delete;
    // The least number of insertions, deletions and substitutions of characters (grapheme clusters;
    // canonically equivalent spellings are one character, case counts) turning one text into the other.
    static int64_t levenshteinDistance(const QString& sentence1, const QString& sentence2);
    static int64_t min(int64_t x, int64_t y, int64_t z);
};

} // namespace Personalize
