// Page direction from its text lines: the script-and-direction categories, the per-direction votes,
// the language score, and the identification that runs the line scorers pass after pass until the
// vote is clear.
#pragma once

#include "TextLine.h"

#include <cstdint>

namespace zarn {

constexpr int kCategoryCount = 25;
constexpr int kBackgroundCategory = 24;
extern const char* const CATEGORY[kCategoryCount];
// Direction index of each category: 0, 1, 2, 3 for 0, 90, 180, 270 degrees, -1 for none.
extern const int32_t kCategoryDirection[kCategoryCount];
// The category of the same script turned half round: upright and upside-down swap, 90 and 270 degrees
// swap, the background stays itself; -1 outside the table.
int32_t HalfTurnCategory(int32_t category);

// One cut-out text line.
struct TEXT_IMAGE {
    int32_t width;
    int32_t height;
    uint8_t* image; // binary, 0 = ink
    uint8_t* grey;
    int32_t vertical;
    tagRECT box;
    int32_t scale;
    float similarity; // 0 when the line failed the extraction's tests
    uint8_t underlined;
};

void voteByConfidence(int32_t count[5], double sum[5], int32_t& bestDir, double& best, int32_t& secondDir,
                      double& second, int32_t direction, float& confidence, int32_t strong);
void add_language_score(int32_t languageScore[kCategoryCount], const int32_t* categories, int32_t pageWidth,
                        TEXTLINE line, int32_t scale, int32_t last, int32_t unused);

// The scorers a pass can use, named as the log names them.
enum class ScorerKind {
    Baseline,
    BaselineNoValidate,
    CombineComplex,
    CombineComplexNoValidate,
    ThreePatchComplex,
    CombineV1,
    CombineComplexReverse,
};
const char* ScorerName(ScorerKind kind);
int ScorerResultCount(ScorerKind kind);

struct LineResult {
    float confidence;
    int32_t category;
    int32_t direction; // -1: none
};

struct LineScore {
    LineResult results[6];
    int32_t effective;
    int32_t strong;
};

// What classifies one line; the identification only sees its results.
class LineScorer {
public:
    virtual ~LineScorer() = default;
    // 0, or a code that ends the identification (65535: out of memory).
    virtual int Score(ScorerKind kind, const TEXTLINE& line, const TEXT_IMAGE& image, int32_t thick,
                      LineScore& score) = 0;
    // The thickness flag of the three-patch scorer.
    virtual int32_t CheckHeight(const TEXTLINE* lines, int32_t count, int32_t scale) = 0;
};

struct Identification {
    int32_t direction = -1;
    uint64_t startClock = 0;
    int32_t effectiveLines = 0;
    int32_t ambiguous = 0; // set, never cleared
    float confidence[5] = {};
    int32_t complexUsed = 0;                    // set, never cleared
    int32_t languageScore[kCategoryCount] = {}; // only added to
};

// Decides the direction of a page `pageWidth` wide from its first `maxLines` lines. 0, the code of a
// scorer that failed (the result keeps what the passes wrote so far), or 65535 when memory ran out.
int IdentifyDirection(LineScorer& scorer, int32_t pageWidth, const TEXTLINE* lines,
                      TEXT_IMAGE* const* lineImages, int32_t lineCount, int32_t scale, int32_t maxLines,
                      Identification& result);

} // namespace zarn
