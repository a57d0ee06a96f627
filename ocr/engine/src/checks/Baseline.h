// Top lines and baselines fitted per text line, the reference tops and bottoms they give each
// character, and the decisions they support: the case of letters that differ from their capitals
// only in size (c o s v w x z p u) and the size of small kana.
#pragma once

#include "lineexe/LineRecords.h"

#include <cstdint>

struct GlobalData;

// A fitted pair of lines: at column x a line lies at row slope * x + intercept.
struct BaselineModel {
    float slope;
    float bottomIntercept; // baseline: the row just below the bottoms of the baseline characters
    float topIntercept;
    uint8_t bottomValid;
    uint8_t topValid;
    uint8_t mode; // 0 letters and digits, 1 kana: the class set the fit used
};
// The per-line record of the GBK case decisions has the same fields.
typedef BaselineModel LineCaseInfo;

// Class and category words of the character tables; kNoClass for a code outside them.
constexpr int32_t kNoClass = 255;
constexpr int32_t kFullWidthClass = 16;  // added to the class of a full-width form
constexpr int32_t kCategoryDigit = 9;    // the digits 2 to 9
constexpr int32_t kCategorySquare = 153; // a near-square level-1 kanji

// A first-candidate distance at or above this does not take part in fits and thresholds.
constexpr uint16_t kReferenceDistance = 1000;

extern "C" {

// Letter class of a half-width letter, the class + 16 of a full-width one, else 255.
int32_t checkalphclass(uint16_t code);
// Kana class: half-width katakana its class, hiragana and full-width katakana the class + 16.
int32_t checkkanaclass(uint16_t code);
// 9 for the digits 2 to 9 of either width, 153 for a level-1 kanji whose shorter side is at least
// 0.7 of its longer, 255 otherwise.
int32_t checkcategtype(uint16_t code, int32_t width, int32_t height);

// Largest height (width) of a line's character records, 0 for a line without records.
int32_t calc_max_height(const TEXT_LINE* line);
int32_t calc_max_width(const TEXT_LINE* line);

// Fits one line over a chain of segments (following next links). 0, or 1 when memory runs out.
// A fit whose points all lie in one column stores no usable line.
int32_t makeline(SEGINFO* segments, BaselineModel* model, int32_t lineCount, int32_t mode);
// Sets the reference tops (space[1]) and bottoms (space[3]) of one line's segments.
int32_t getspace_baseline(SEGINFO* segments, const BaselineModel* model, int32_t select);
// Fits every line of a block (mode 0 letters and digits, 1 kana) into models[0..lineCount).
// 0, or 1 when memory runs out.
int32_t makeline_all(TEXT_LINE* first, BaselineModel* models, int32_t lineCount, int32_t mode);
// Sets the reference tops and bottoms of the block's characters: select 0 letters, digits and
// symbols, 1 every other code.
int32_t getspace_baseline_all(TEXT_LINE* first, const BaselineModel* models, int32_t imageHeight,
                              int32_t select);

// Height of a character above the baseline, or -1 when its bottom does not reach a row below it.
int32_t casep(const RECT_NODE* rect, float slope, float bottomIntercept);
// Otsu's threshold over bins 0..bins-1. 0, or 1 when memory runs out.
int32_t hanbetsu(const int32_t* histogram, int32_t bins, int32_t total, int32_t* threshold);
// The case threshold of one line (0: no decision). 0, 1 when memory runs out, 14 for a mode
// other than 0.
int32_t threshold_hanbetsu(const TEXT_LINE* line, float topIntercept, uint8_t bottomValid, int32_t* threshold,
                           int32_t mode, float slope, float bottomIntercept);
// The code a letter of the given class and height takes against threshold.
uint16_t daisyou_change_alph(int32_t threshold, int32_t height, uint16_t code, int32_t letterClass,
                             const GlobalData* work);
// The code a kana of the given class takes at baseline distance against threshold.
uint16_t daisyou_change_kana(uint16_t code, int32_t kanaClass, const GlobalData* work, float threshold,
                             float distance);
// Case decisions over the block with the letter fit. 0, or the error of threshold_hanbetsu (the
// lines before it keep their changes).
int32_t change_daisyou(TEXT_LINE* first, const BaselineModel* models, int32_t mode, const GlobalData* work);
// Small-kana decisions over the block with the kana fit. 0, or 1 when memory runs out.
int32_t change_daisyou_jp(TEXT_LINE* first, const BaselineModel* models, const GlobalData* work);
// The same decisions for the language path: a changed code takes the distance of the candidate
// it displaces.
int32_t change_daisyou_forEval(TEXT_LINE* first, const BaselineModel* models, int32_t mode,
                               const GlobalData* work);
int32_t change_daisyou_jp_forEval(TEXT_LINE* first, const BaselineModel* models, const GlobalData* work);

// The GBK forms (Simplified Chinese): the same fits and decisions with GBK's letters, digits and
// hanzi. A selector other than 0 gives 14 for the fits, the threshold and the case decision. The
// Shift-JIS forms above hand over to these while the engine's code page is GBK.
int32_t checkalphclass_gbk(uint16_t code);
// 9 for the digits 2 to 9, 153 for a near-square GB2312 hanzi, 255 otherwise.
int32_t checkcategtype_gbk(uint16_t code, int32_t width, int32_t height);
int32_t makeline_gbk(SEGINFO* segments, LineCaseInfo* model, int32_t lineCount, int32_t selector);
int32_t getspace_baseline_gbk(SEGINFO* segments, const LineCaseInfo* model, int32_t selector);
int32_t makeline_all_gbk(TEXT_LINE* first, LineCaseInfo* models, int32_t lineCount, int32_t selector);
int32_t getspace_baseline_all_gbk(TEXT_LINE* first, const LineCaseInfo* models, int32_t imageHeight,
                                  int32_t selector);
int32_t threshold_hanbetsu_gbk(const TEXT_LINE* line, const LineCaseInfo* model, int32_t* threshold,
                               int32_t selector);
int32_t hanbetsu_gbk(const int32_t* histogram, int32_t bins, int32_t total, int32_t* threshold);
int32_t casep_gbk(const RECT_NODE* rect, float slope, float bottomIntercept);
uint16_t daisyou_change_alph_gbk(int32_t threshold, int32_t height, uint16_t code, int32_t letterClass,
                                 const GlobalData* work);
int32_t change_daisyou_gbk(TEXT_LINE* first, const LineCaseInfo* models, int32_t mode,
                           const GlobalData* work);
int32_t change_daisyou_forEval_gbk(TEXT_LINE* first, const LineCaseInfo* models, int32_t mode,
                                   const GlobalData* work);
}

namespace glyphread::checks {
// The small-kana threshold of one line under a kana fit (0: no decision).
float smallKanaThreshold(const TEXT_LINE* line, const BaselineModel& model);
// Sets the left and right sides of the reference boxes of a block's columns from the column's
// confidently read kanji (at least three): centred on the column's axis, following its slant, 0.85
// of the kanji's extent apart. The small-kana checks of columns measure against them. 0, or 1 when
// memory runs out.
int32_t fitColumnSides(TEXT_LINE* first, int32_t lineCount, int32_t candidatesPerChar);
} // namespace glyphread::checks
