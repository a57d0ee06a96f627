/*
 * Fits straight top and bottom lines through characters whose height is known, and uses them to
 * settle upper or lower case and large or small kana where the shape alone does not tell. For a
 * single path, makeline fills one model and getspace_baseline writes the reference rows into the
 * segments. For a block, makeline_all fills one model per line in chain order, and
 * getspace_baseline_all and the change_daisyou functions must be given that same array. The
 * small-kana decision reads spaceBottom, so the reference rows have to be there first. Shared
 * routines take a CodeSet, chosen between Shift JIS and GBK by the global character set.
 * fitColumnSides gives vertical lines their side limits instead.
 */
#include "checks/Baseline.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "checks/ShapeTables.h"
#include "codes/HalfFull.h"
#include "glyphread/Memory.h"
#include "match/Candidates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Classes of the letters A..Z and a..z (14: bar-like, not used by the decisions).
constexpr uint8_t kUpperClass[26] = {9, 9, 2, 9, 9, 9, 9, 9, 14, 14, 1, 9, 9,
                                     9, 2, 8, 5, 9, 2, 9, 2, 2,  2,  2, 9, 2};
// In both letter tables 9 marks tall letters such as A and b, 3 small ones such as a and e, 1 and
// 2 letters such as c and C whose case is decided by height, 8 the pair p and P, and 5 to 7 the
// tailed Q, g j and q y.
constexpr uint8_t kLowerClass[26] = {3, 9, 1, 9, 3, 9, 6, 9, 4, 6, 9, 14, 3,
                                     3, 1, 8, 7, 3, 1, 4, 1, 1, 1, 1, 7,  1};

// Kana classes by code from the first hiragana (0x829F) and the first katakana (0x8340); 'e' is
// class 14, '0' a code without a character.
constexpr char kHiraganaClass[] =
    "123412121299999999ee999999ee999999344ee999999e999eee999eee999999e912121299999129999";
constexpr char kKatakanaClass[] =
    "121212341229999929ee99eeeeeeee999934eee999ee9eeeeeeeeeeeee999e90e9e123434e9eee12ee9ee11";
constexpr uint16_t kFirstHiragana = 0x829F;
constexpr uint16_t kFirstKatakana = 0x8340;

// Digits stand for their own value, so only the classes 1 to 9 and 14 can come out.
int32_t classOfDigit(char c) {
    if (c == 'e') return 14;
    if (c == '0') return kNoClass;
    return c - '0';
}

int32_t fullWidthKanaClass(uint16_t code) {
    // The - 1 leaves out the string's closing zero. The first entry is '1', so 0x829F gives 1 + 16
    // = 17, and the next, 0x82A0, gives 18.
    if (code >= kFirstHiragana && code < kFirstHiragana + sizeof kHiraganaClass - 1) {
        const int32_t k = classOfDigit(kHiraganaClass[code - kFirstHiragana]);
        return k == kNoClass ? k : k + kFullWidthClass;
    }
    if (code >= kFirstKatakana && code < kFirstKatakana + sizeof kKatakanaClass - 1) {
        const int32_t k = classOfDigit(kKatakanaClass[code - kFirstKatakana]);
        return k == kNoClass ? k : k + kFullWidthClass;
    }
    return kNoClass;
}

// The class without its full-width 16.
int32_t widthFree(int32_t k) {
    // 25 becomes 9. kNoClass is kept apart because it is a marker and not a number to subtract
    // from.
    return k != kNoClass && k >= kFullWidthClass ? k - kFullWidthClass : k;
}

// Without work data no category is allowed, so the decisions below leave every code as it was
// read.
uint32_t categoryWord(const GlobalData* work) {
    return work && work->thread ? work->thread->categoryMask : 0;
}

bool isTallDigit(uint16_t code) {
    return (code >= 0x32 && code <= 0x39) || (code >= 0x8251 && code <= 0x8258);
}

// The code set a decision works in: its letter classes, reference categories, the digits that
// count as tall references, the codes select 0 takes, and its case tables.
struct CodeSet {
    int32_t (*alph)(uint16_t);
    int32_t (*categ)(uint16_t, int32_t, int32_t);
    bool (*tallReference)(uint16_t);
    bool (*letterLike)(uint16_t);
    const LetterCaseRow* han;
    const LetterCaseRow* zen;
};

bool shiftJisTallReference(uint16_t c) {
    return (c >= 0x32 && c <= 0x39) || (c >= 0x8252 && c <= 0x8258);
}
bool shiftJisLetterLike(uint16_t c) {
    // select 0 picks the characters for which this is true, any other select the rest. Two calls
    // with different models can therefore serve letters and Japanese characters without
    // overwriting each other.
    return (c >= 0x21 && c <= 0xA5) || (c >= 0x8141 && c <= 0x829A);
}
bool gbkTallReference(uint16_t c) {
    return (c >= 0x32 && c <= 0x39) || (c >= 0xA3B3 && c <= 0xA3B9);
}
bool gbkLetterLike(uint16_t c) {
    return (c >= 0x21 && c <= 0xA5) || (c >= 0xA1A2 && c <= 0xA3FE);
}

const CodeSet kShiftJis = {checkalphclass,     checkcategtype, shiftJisTallReference,
                           shiftJisLetterLike, alph_table_han, alph_table_zen};
const CodeSet kGbk = {checkalphclass_gbk, checkcategtype_gbk, gbkTallReference,
                      gbkLetterLike,      alph_table_han_gbk, alph_table_zen_gbk};

bool gbk() {
    return (glyphread::gCharSet & glyphread::kCharSetGbk) != 0;
}

// Whether a character with this first code takes part in the top (bottom) fit of the given mode.
bool isReference(bool top, uint16_t code, int32_t width, int32_t height, int32_t mode, const CodeSet& cs) {
    // The kana fit uses full-height kana alone, for the top and for the bottom line.
    if (mode == 1) {
        const int32_t k = checkkanaclass(code);
        return k == 9 || k == 25;
    }
    if (cs.categ(code, width, height) == kCategoryDigit) return true;
    const int32_t k = cs.alph(code);
    // The top line takes tall letters and Q. The bottom line takes those that stand on the
    // baseline; the tailed classes 5 to 7 are left out, and so is 8, which p and P share.
    if (top) return k == 5 || k == 9 || k == 21 || k == 25;
    return (k >= 1 && k <= 4) || k == 9 || (k >= 17 && k <= 20) || k == 25;
}

// Running sums of one fitted line (top or bottom).
struct Pass {
    // The sums must start at zero, which the callers get from GR_CALLOC.
    int32_t n;
    double sx, sy, sxx, sxy;
    int32_t firstEdge, lastEdge; // spread of the contributors
    bool valid;

    // Points must come in reading order, since the first and last ones define the spread.
    void add(int32_t x, int32_t y, int32_t startEdge, int32_t endEdge) {
        if (n == 0) firstEdge = startEdge;
        lastEdge = endEdge;
        ++n;
        sx += x;
        sy += y;
        sxx += static_cast<double>(x) * x;
        sxy += static_cast<double>(x) * y;
    }
    // The sum of squares about the mean; n must not be 0. For x = 10, 20, 30 it is 1400 - 3600 / 3
    // = 200. With y = 100, 101, 102 centredXY is 6080 - 6060 = 20, which makes a slope of 0.1.
    double centredXX() const { return sxx - sx * sx / n; }
    double centredXY() const { return sxy - sx * sy / n; }
    // Puts the line through the centre of the points: in the example above (303 - 0.1 * 60) / 3 =
    // 99. It works with any slope, so a pass can take one that was shared between lines.
    float intercept(float slope) const { return static_cast<float>((sy - slope * sx) / n); }
};

// Pools the centred sums of the passes with at least two points and checks their spread.
void pool(Pass* passes, double extent, double factor, double* poolXX, double* poolXY) {
    // Both lines share one slope, so their sums are added up. The spread is tested after that: a
    // pass whose points lie too close together is not valid itself, yet its points have already
    // gone into the pooled slope. With an extent of 1000 and a factor of 0.04 the spread must
    // reach 40 pixels.
    for (int p = 0; p < 2; ++p) {
        Pass& pass = passes[p];
        if (pass.n >= 2) {
            pass.valid = true;
            *poolXX += pass.centredXX();
            *poolXY += pass.centredXY();
        }
        if (pass.valid && pass.lastEdge - pass.firstEdge < extent * factor) pass.valid = false;
    }
}

// The first candidate word of a block character.
uint32_t firstCandidate(const TEXT_LINE* line, int j) {
    // Each character owns kLineCandidates consecutive words, best first.
    return line->cands ? line->cands[static_cast<size_t>(j) * kLineCandidates] : 0;
}

using PutFirst = void (*)(uint32_t* words, uint16_t code);

// Puts code first in a character's ten candidate words; its distance follows from the old ones.
void putWordFirst(uint32_t* words, uint16_t code) {
    CharCandidate list[kLineCandidates];
    for (int i = 0; i < kLineCandidates; ++i)
        list[i] = {candCode(words[i]), candDistance(words[i])};
    putCodeFirst(list, kLineCandidates, code);
    for (int i = 0; i < kLineCandidates; ++i)
        words[i] = makeCand(list[i].code, list[i].distance);
}

// The same for the language path: the new first takes the distance of the candidate it
// displaces, 0 when the list was empty.
void putWordFirstForEval(uint32_t* words, uint16_t code) {
    // used is one past the last entry with a code. Those entries move down by one, and in a full
    // list the last one drops out. An older entry with the same code is not removed.
    int used = 0;
    for (int i = 0; i < kLineCandidates; ++i)
        if (candCode(words[i]) != 0) used = i + 1;
    const uint16_t distance = used ? candDistance(words[0]) : 0;
    for (int i = std::min(used, kLineCandidates - 1); i > 0; --i)
        words[i] = words[i - 1];
    words[0] = makeCand(code, distance);
}

int32_t lineCountOf(const TEXT_LINE* first) {
    int32_t n = 0;
    for (const TEXT_LINE* l = first; l; l = l->next)
        ++n;
    return n;
}

// Distance of a character's centre from its reference bottom.
float baselineDistance(const RECT_NODE& r) {
    // With spaceBottom = 50, y = 20 and height = 20 the distance is 20. A small kana sits low on
    // its line, so its distance is shorter than that of a full-size one.
    return static_cast<float>(r.spaceBottom) -
           (static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
}

} // namespace

namespace glyphread::checks {

// The small-kana threshold of one line under a kana fit: 0.86 of the smallest baseline distance
// of its reference characters, else of the largest of its other known characters, else 0.
float smallKanaThreshold(const TEXT_LINE* line, const BaselineModel& model) {
    // 0 tells decideSmallKana to skip the line, so a model fitted in any mode but 1 changes no
    // kana.
    if (model.mode != 1 || !line->rects) return 0.0f;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    bool reference = false, other = false;
    for (int j = 0; j < line->count; ++j) {
        const uint32_t word = firstCandidate(line, j);
        if (candDistance(word) >= kReferenceDistance) continue;
        const RECT_NODE& r = line->rects[j];
        const uint16_t code = candCode(word);
        const float d = baselineDistance(r);
        const int32_t kana = checkkanaclass(code);
        // The Shift JIS classifiers are called directly here and not through a CodeSet.
        const int32_t category = checkcategtype(code, r.width, r.height);
        // With reference distances of 20 and 22 the threshold is 0.86 * 20 = 17.2: a kana at 15 is
        // then taken as small, one at 19 as large.
        if (kana == 9 || kana == 25 || category == kCategorySquare || category == kCategoryDigit) {
            reference = true;
            lowest = std::min(lowest, d);
        } else if (kana != kNoClass || category != kNoClass || checkalphclass(code) != kNoClass) {
            other = true;
            highest = std::max(highest, d);
        }
    }
    if (reference) return 0.86f * lowest;
    if (other) return 0.86f * highest;
    return 0.0f;
}

} // namespace glyphread::checks

extern "C" {

int32_t checkalphclass(uint16_t code) {
    if (code >= 0x41 && code <= 0x5A) return kUpperClass[code - 0x41];
    if (code >= 0x61 && code <= 0x7A) return kLowerClass[code - 0x61];
    if (code >= 0x8260 && code <= 0x8279) return kUpperClass[code - 0x8260] + kFullWidthClass;
    if (code >= 0x8281 && code <= 0x829A) return kLowerClass[code - 0x8281] + kFullWidthClass;
    return kNoClass;
}

// Half-width kana, also with a voicing mark as the low byte, are converted to full width and
// looked up there. The 16 is taken off again, so they get 1 to 14 where full-width kana get 17 to
// 30.
int32_t checkkanaclass(uint16_t code) {
    const bool voicedSequence = code > 0xFF && ((code & 0xFF) == 0xDE || (code & 0xFF) == 0xDF);
    if ((code >= 0xA6 && code <= 0xDD && code != 0xB0) || voicedSequence) {
        const uint16_t full = hcdtozcd_katakana(code);
        const int32_t k = full ? fullWidthKanaClass(full) : kNoClass;
        return widthFree(k);
    }
    return fullWidthKanaClass(code);
}

int32_t checkcategtype(uint16_t code, int32_t width, int32_t height) {
    if (isTallDigit(code)) return kCategoryDigit;
    // A kanji counts as a height reference only if its box is nearly square: 30 by 40 passes, 25
    // by 40 does not. This keeps flat or narrow characters from pulling the lines inwards.
    if (code >= 0x889F && code <= 0x9872) {
        const int32_t lo = std::min(width, height), hi = std::max(width, height);
        if (hi > 0 && static_cast<double>(lo) >= 0.7 * hi) return kCategorySquare;
    }
    return kNoClass;
}

// Gives 0 for a missing line; lineThreshold sizes its histogram by the result.
int32_t calc_max_height(const TEXT_LINE* line) {
    int32_t best = 0;
    if (line && line->rects)
        for (int j = 0; j < line->count; ++j)
            best = std::max<int32_t>(best, line->rects[j].height);
    return best;
}

int32_t calc_max_width(const TEXT_LINE* line) {
    int32_t best = 0;
    if (line && line->rects)
        for (int j = 0; j < line->count; ++j)
            best = std::max<int32_t>(best, line->rects[j].width);
    return best;
}

// Least-squares fit of two parallel lines: one slope from the pooled points and an intercept for
// each line. Returns 1 only when memory runs out; a line without enough references is a normal
// result, reported through topValid and bottomValid.
static int32_t fitLine(SEGINFO* segments, BaselineModel* model, int32_t mode, const CodeSet& cs) {
    if (!segments || !model) return 0;
    auto* passes = static_cast<Pass*>(GR_CALLOC(2, sizeof(Pass)));
    if (!passes) return 1;
    const SEGINFO* last = segments;
    for (const SEGINFO* s = segments; s; s = s->next)
        last = s;
    // Measured from right edge to right edge, like the spread of the contributors below, so the
    // two can be compared.
    const double extent = last->right - segments->right;
    for (int p = 0; p < 2; ++p)
        for (const SEGINFO* s = segments; s; s = s->next) {
            if (!s->row || candDistance(s->row[0]) >= kReferenceDistance) continue;
            const int32_t w = s->right - s->left + 1, h = s->bottom - s->top + 1;
            if (!isReference(p == 0, candCode(s->row[0]), w, h, mode, cs)) continue;
            const int32_t x = s->left + w / 2;
            // The bottom points use the row just below the box.
            passes[p].add(x, p == 0 ? s->top : s->bottom + 1, s->right, s->right);
        }
    double poolXX = 0.0, poolXY = 0.0;
    pool(passes, extent, 0.04, &poolXX, &poolXY);
    model->topValid = passes[0].valid ? 1 : 0;
    model->bottomValid = passes[1].valid ? 1 : 0;
    // Only the valid flags have been written at this point; the slope, the intercepts and the mode
    // keep what the caller had in them.
    if (!model->topValid && !model->bottomValid) {
        GR_FREE(passes);
        return 0;
    }
    // Points that all lie in one column give no slope: the fit is not usable, and its lines, which
    // are not a number, meet no character (see writeLine).
    if (poolXX == 0.0) {
        model->topValid = model->bottomValid = 0;
        model->slope = std::numeric_limits<float>::quiet_NaN();
        model->mode = static_cast<uint8_t>(mode);
        GR_FREE(passes);
        return 0;
    }
    model->slope = static_cast<float>(poolXY / poolXX);
    // The intercept is written from two points on, even if the spread test made the pass invalid,
    // so topValid must be checked before it is used.
    if (passes[0].n >= 2) model->topIntercept = passes[0].intercept(model->slope);
    if (passes[1].n >= 2) model->bottomIntercept = passes[1].intercept(model->slope);
    model->mode = static_cast<uint8_t>(mode);
    GR_FREE(passes);
    return 0;
}

// Writes the reference rows of the selected characters to space[1] and space[3]. The fitted row
// can only move them outwards from the box: with slope 0.01 and intercept 10, column 200 gives row
// 12, so a top of 15 becomes 12 while a top of 9 stays 9.
static int32_t writeLine(SEGINFO* segments, const BaselineModel* model, int32_t select, const CodeSet& cs) {
    if (!model) return 0;
    // A fit whose points all lay in one column has no line to compare with: every comparison
    // fails and the reference rows become the character's own.
    const bool noLine = std::isnan(model->slope);
    for (SEGINFO* s = segments; s; s = s->next) {
        // A segment without candidates has code 0, which is not letter-like, so it belongs to the
        // nonzero select.
        const uint16_t code = s->row ? candCode(s->row[0]) : 0;
        if (cs.letterLike(code) != (select == 0)) continue;
        if (noLine) {
            s->space[1] = s->top;
            s->space[3] = s->bottom;
            continue;
        }
        // The middle column is computed as in fitLine, so the line is read where its points were
        // taken.
        const float column = static_cast<float>(s->left + (s->right - s->left + 1) / 2);
        if (model->topValid)
            s->space[1] = static_cast<int16_t>(
                std::min<int32_t>(s->top, static_cast<int32_t>(model->slope * column + model->topIntercept)));
        if (model->bottomValid)
            s->space[3] = static_cast<int16_t>(std::max<int32_t>(
                static_cast<int32_t>(model->slope * column + model->bottomIntercept), s->bottom));
    }
    return 0;
}

// Works in two rounds. The first fits every line alone and averages the slopes of the usable ones;
// the second gives all lines that average and computes intercepts for it. A short line without
// references of its own thus follows the tilt of the block.
static int32_t fitBlock(TEXT_LINE* first, BaselineModel* models, int32_t lineCount, int32_t mode,
                        const CodeSet& cs) {
    if (!first || !models || lineCount <= 0) return 0;
    auto* passes = static_cast<Pass*>(GR_CALLOC(static_cast<size_t>(lineCount) * 2, sizeof(Pass)));
    if (!passes) return 1;
    // In kana mode the references must span at least half of the line, against 4 percent
    // otherwise.
    const double factor = mode == 1 ? 0.5 : 0.04;
    double slopeSum = 0.0;
    int32_t fitted = 0;
    int32_t i = 0;
    for (TEXT_LINE* line = first; line && i < lineCount; line = line->next, ++i) {
        // Two entries per line, top then bottom; they are kept for the second round.
        Pass* own = passes + 2 * i;
        BaselineModel& m = models[i];
        m.topValid = m.bottomValid = 0;
        double poolXX = 0.0, poolXY = 0.0;
        if (line->rects && line->count > 0) {
            const RECT_NODE& a = line->rects[0];
            const RECT_NODE& b = line->rects[line->count - 1];
            // The spread here runs from the left edge of the first contributor to the right edge
            // of the last, matching this extent.
            const double extent = b.x + b.width - 1 - a.x;
            for (int p = 0; p < 2; ++p)
                for (int j = 0; j < line->count; ++j) {
                    const uint32_t word = firstCandidate(line, j);
                    const RECT_NODE& r = line->rects[j];
                    if (candDistance(word) >= kReferenceDistance ||
                        !isReference(p == 0, candCode(word), r.width, r.height, mode, cs))
                        continue;
                    own[p].add(r.x + r.width / 2, p == 0 ? r.y : r.y + r.height, r.x, r.x + r.width - 1);
                }
            pool(own, extent, factor, &poolXX, &poolXY);
        }
        m.topValid = own[0].valid ? 1 : 0;
        m.bottomValid = own[1].valid ? 1 : 0;
        // A level line (no Sxy) or points in one column (no Sxx) give the block no slope.
        if (poolXX == 0.0 || poolXY == 0.0) {
            m.topValid = m.bottomValid = 0;
            m.slope = 0.0f;
        } else {
            m.slope = static_cast<float>(poolXY / poolXX);
        }
        // Only usable lines count: with slopes of 0.01 and 0.03 and a third line without a fit,
        // all three get 0.02.
        if (m.topValid || m.bottomValid) {
            slopeSum += m.slope;
            ++fitted;
        }
    }
    // The chain may be shorter than lineCount; models beyond its end are left as they are.
    const int32_t lines = i;
    for (int k = 0; k < lines; ++k)
        models[k].mode = static_cast<uint8_t>(mode);
    // Every valid flag is 0 here, so writeBlock leaves the reference rows alone.
    if (fitted == 0) {
        GR_FREE(passes);
        return 0;
    }
    const auto slope = static_cast<float>(slopeSum / fitted);
    i = 0;
    for (TEXT_LINE* line = first; line && i < lines; line = line->next, ++i) {
        const Pass* own = passes + 2 * i;
        BaselineModel& m = models[i];
        m.slope = slope;
        // From here both lines of every model count as usable, including those that rest on a
        // single box.
        m.topValid = m.bottomValid = 1;
        if (own[0].n >= 2) {
            m.topIntercept = own[0].intercept(slope);
        } else if (line->rects && line->count > 0) {
            // With fewer than two references the line is laid through the right end of the box
            // that reaches highest: y = 12 at column 100 with slope 0.02 gives an intercept of 10.
            // A line without boxes keeps the intercept it came with.
            const RECT_NODE* best = line->rects;
            for (int j = 1; j < line->count; ++j)
                if (line->rects[j].y < best->y) best = line->rects + j;
            m.topIntercept =
                static_cast<float>(best->y) - slope * static_cast<float>(best->x + best->width - 1);
        }
        if (own[1].n >= 2) {
            m.bottomIntercept = own[1].intercept(slope);
        } else if (line->rects && line->count > 0) {
            const RECT_NODE* best = line->rects;
            for (int j = 1; j < line->count; ++j)
                if (line->rects[j].y + line->rects[j].height > best->y + best->height) best = line->rects + j;
            m.bottomIntercept = static_cast<float>(best->y + best->height - 1) -
                                slope * static_cast<float>(best->x + best->width - 1);
        }
    }
    GR_FREE(passes);
    return 0;
}

// The block form of writeLine. It walks the whole chain without a count, so models needs an entry
// for each line.
static int32_t writeBlock(TEXT_LINE* first, const BaselineModel* models, int32_t imageHeight, int32_t select,
                          const CodeSet& cs) {
    if (!models) return 0;
    int32_t i = 0;
    for (TEXT_LINE* line = first; line; line = line->next, ++i) {
        const BaselineModel& m = models[i];
        if (!line->rects) continue;
        for (int j = 0; j < line->count; ++j) {
            RECT_NODE& r = line->rects[j];
            const uint16_t code = candCode(firstCandidate(line, j));
            if (cs.letterLike(code) != (select == 0)) continue;
            const float column = static_cast<float>(r.x + r.width / 2);
            if (m.topValid) {
                // The row is held between the box and the image border: a fitted row of -3 becomes
                // 0, one below the box's top becomes the box's top.
                const int32_t row = static_cast<int32_t>(m.slope * column + m.topIntercept);
                r.spaceTop = static_cast<int16_t>(std::max(0, std::min<int32_t>(r.y, row)));
            }
            if (m.bottomValid) {
                const int32_t row = static_cast<int32_t>(m.slope * column + m.bottomIntercept);
                r.spaceBottom = static_cast<int16_t>(
                    std::min(imageHeight - 1, std::max<int32_t>(row, r.y + r.height - 1)));
            }
        }
    }
    return 0;
}

// Gives the number of rows a box has above the baseline, used to judge p and P without the tail.
// With y = 100, height 30 and the baseline at row 120 the result is 21. If the baseline misses the
// box or only meets its last row, the result is -1.
int32_t casep(const RECT_NODE* rect, float slope, float bottomIntercept) {
    const float column = static_cast<float>(rect->x + rect->width / 2);
    const float row = column * slope + bottomIntercept;
    // A baseline that is not a number lies below no character.
    if (!(std::fabs(row) < 32768.0f)) return -1;
    const int32_t e = static_cast<int32_t>(row) - rect->y;
    return e >= 0 && e <= rect->height - 2 ? e + 1 : -1;
}

// Otsu's method: picks the bin that splits the histogram into two groups with the largest variance
// between them. Bins up to and including the threshold form the lower group. total must be the sum
// of the histogram.
int32_t hanbetsu(const int32_t* histogram, int32_t bins, int32_t total, int32_t* threshold) {
    *threshold = 0;
    if (bins <= 0 || total <= 0) return 0;
    auto* p = static_cast<double*>(GR_MALLOC(sizeof(double) * static_cast<size_t>(bins)));
    if (!p) return 1;
    double meanTotal = 0.0;
    for (int i = 0; i < bins; ++i) {
        p[i] = static_cast<double>(histogram[i]) / total;
        meanTotal += i * p[i];
    }
    double omega = 0.0, mu = 0.0, best = 0.0;
    for (int k = 0; k < bins; ++k) {
        omega += p[k];
        mu += k * p[k];
        const double spread = omega * (1.0 - omega);
        // When one group is empty the divisor would be 0, so such a split counts as no separation.
        const double between =
            spread < 0.00001 ? 0.0 : (meanTotal * omega - mu) * (meanTotal * omega - mu) / spread;
        // Strictly greater, so the first of several equal splits wins: two heights of 10 and two
        // of 20 give 25 for every bin from 10 to 19, and the threshold is 10.
        if (between > best) {
            best = between;
            *threshold = k;
        }
    }
    GR_FREE(p);
    return 0;
}

// Finds the height above which a letter of undecided case on this line is a capital. 0 means no
// decision, and decideCase then skips the line. A mode other than 0 gives 14 and leaves *threshold
// untouched.
static int32_t lineThreshold(const CodeSet& cs, const TEXT_LINE* line, uint8_t bottomValid,
                             int32_t* threshold, int32_t mode, float slope, float bottomIntercept) {
    if (mode != 0) return 14;
    *threshold = 0;
    if (!line || !line->rects || line->count <= 0) return 0;
    const int32_t top = calc_max_height(line);
    auto* histogram = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(top) + 1, sizeof(int32_t)));
    if (!histogram) return 1;
    int32_t total = 0, ambiguous = 0;
    double ambiguousSum = 0.0;
    int32_t groupCount[3] = {0, 0, 0}; // q y, g j, Q
    double groupSum[3] = {0.0, 0.0, 0.0};
    bool tall = false, small = false;
    const auto count = [&](int32_t h) {
        ++histogram[h];
        ++total;
    };
    for (int j = 0; j < line->count; ++j) {
        const uint32_t word = firstCandidate(line, j);
        if (candDistance(word) >= kReferenceDistance) continue;
        const RECT_NODE& r = line->rects[j];
        const int32_t h = r.height;
        // Negative heights would index before the histogram. The upper end is covered by top, the
        // largest height of the line.
        if (h < 0) continue;
        const uint16_t code = candCode(word);
        const int32_t k = cs.alph(code);
        const int32_t g = widthFree(k);
        // The tailed letters stay out of the histogram and are only averaged by group, as a
        // fallback when nothing else gives a scale. 7 - g maps q y to 0, g j to 1 and Q to 2.
        if (g == 7 || g == 6 || g == 5) {
            const int group = 7 - g;
            ++groupCount[group];
            groupSum[group] += h;
        } else if (cs.tallReference(code)) {
            count(h);
            tall = true;
        } else if (g == 9) {
            count(h);
            tall = true;
        } else if (g == 3) {
            count(h);
            small = true;
        } else if (k == 1 || k == 2 || k == 17 || k == 18) {
            count(h);
            ++ambiguous;
            ambiguousSum += h;
        } else if (bottomValid && g == 8) {
            const int32_t above = casep(&r, slope, bottomIntercept);
            if (above > 0) {
                count(above);
                ++ambiguous;
                ambiguousSum += above;
            }
        }
    }
    int32_t result = 0, error = 0;
    if (ambiguous == 0) {
        result = 0;
    } else if (tall && small) {
        error = hanbetsu(histogram, top + 1, total, &result);
    } else {
        int32_t lo = 0, hi = 0;
        while (lo <= top && histogram[lo] == 0)
            ++lo;
        for (int b = 0; b <= top; ++b)
            if (histogram[b]) hi = b;
        // Otherwise the heights themselves must show two sizes: 20 and 30 do (20 <= 24), 28 and 30
        // do not (28 > 24).
        if (lo <= 0.8 * hi) {
            error = hanbetsu(histogram, top + 1, total, &result);
        } else {
            // All heights are of one size. One below the smallest makes every letter a capital,
            // which fits when tall letters have that size; hi makes every letter lower case, which
            // fits beside small ones.
            --lo;
            if (tall) {
                result = lo;
            } else if (small) {
                result = hi;
            } else {
                int group = 0;
                while (group < 3 && groupCount[group] == 0)
                    ++group;
                if (group < 3) {
                    // A tailed letter is about as high as a capital. With a reference of 40, a
                    // mean of 41 lies between 38.8 and 41.2 and the letters become capitals; a
                    // mean of 30 makes them lower case. Without any tailed letter the result stays
                    // 0.
                    const double reference = groupSum[group] / groupCount[group];
                    const double mean = ambiguousSum / ambiguous;
                    result = 0.97 * reference < mean && mean < 1.03 * reference ? lo : hi;
                }
            }
        }
    }
    GR_FREE(histogram);
    if (error) return error;
    *threshold = result;
    return 0;
}

// Replaces a letter by its other case when the height contradicts it and the category mask allows
// the target case. A height equal to the threshold counts as lower case: at threshold 24 a "c" of
// height 30 turns into "C", and a "C" of height 24 into "c", if the table pairs them.
static uint16_t decideLetter(const CodeSet& cs, int32_t threshold, int32_t height, uint16_t code,
                             int32_t letterClass, const GlobalData* work) {
    const LetterCaseRow* table;
    uint32_t upperBit, lowerBit;
    // Classes 1, 2 and 8 are half-width, and the same plus 16 full-width; each width has its own
    // table and its own pair of mask bits, so the width of a letter is preserved.
    if (letterClass == 1 || letterClass == 2 || letterClass == 8) {
        table = cs.han;
        upperBit = 0x100;
        lowerBit = 0x200;
    } else if (letterClass == 17 || letterClass == 18 || letterClass == 24) {
        table = cs.zen;
        upperBit = 0x04;
        lowerBit = 0x08;
    } else {
        return code;
    }
    const uint32_t allowed = categoryWord(work);
    for (int i = 0; i < kLetterCaseRows; ++i) {
        if (threshold < height && table[i].lower == code) return allowed & upperBit ? table[i].upper : code;
        if (threshold >= height && table[i].upper == code) return allowed & lowerBit ? table[i].lower : code;
    }
    return code;
}

// Picks the large or small form by the distance of the character's centre from its bottom
// reference; a distance equal to the threshold gives the small form. Codes not found in the table
// come back unchanged.
uint16_t daisyou_change_kana(uint16_t code, int32_t kanaClass, const GlobalData* work, float threshold,
                             float distance) {
    const SmallKanaRow* table;
    int rows;
    uint32_t bits;
    if (kanaClass >= 1 && kanaClass <= 4) {
        table = HSLTb;
        rows = 9;
        bits = 0x400;
    } else if (kanaClass >= 17 && kanaClass <= 20) {
        table = ZSLTb;
        rows = kSmallKanaRows;
        bits = 0x10 | 0x20;
    } else {
        return code;
    }
    // One of the bits is enough, so for full-width kana either 0x10 or 0x20 allows the change.
    if (!(categoryWord(work) & bits)) return code;
    for (int i = 0; i < rows; ++i)
        if (table[i].small == code || table[i].large == code)
            return distance > threshold ? table[i].large : table[i].small;
    return code;
}

} // extern "C"

namespace {

// Walks the lines with their models, gets one threshold per line and corrects the first candidate
// of its letters. On an error it stops at once, and lines before it keep their corrections.
int32_t decideCase(TEXT_LINE* first, const BaselineModel* models, int32_t mode, const GlobalData* work,
                   PutFirst putFirst, const CodeSet& cs) {
    if (!models) return 0;
    int32_t i = 0;
    for (TEXT_LINE* line = first; line; line = line->next, ++i) {
        const BaselineModel& m = models[i];
        int32_t threshold = 0;
        const int32_t error = threshold_hanbetsu(line, m.topIntercept, m.bottomValid, &threshold, mode,
                                                 m.slope, m.bottomIntercept);
        if (error) return error;
        if (threshold == 0 || !line->cands || !line->rects) continue;
        for (int j = 0; j < line->count; ++j) {
            uint32_t* words = line->cands + static_cast<size_t>(j) * kLineCandidates;
            const uint16_t code = candCode(words[0]);
            const int32_t k = cs.alph(code);
            uint16_t decided = code;
            if (k == 1 || k == 2 || k == 17 || k == 18) {
                decided = decideLetter(cs, threshold, line->rects[j].height, code, k, work);
            } else if ((k == 8 || k == 24) && m.bottomValid) {
                // Must measure p and P as lineThreshold did, by the rows above the baseline. Where
                // the baseline does not cross the box the letter stays as read.
                const int32_t above = casep(&line->rects[j], m.slope, m.bottomIntercept);
                if (above >= 1) decided = decideLetter(cs, threshold, above, code, k, work);
            }
            if (decided != code) putFirst(words, decided);
        }
    }
    return 0;
}

// The thresholds of all lines are taken before any candidate is changed. They are nonzero only for
// models of a kana fit (mode 1), so the array must come from such a fit.
int32_t decideSmallKana(TEXT_LINE* first, const BaselineModel* models, const GlobalData* work,
                        PutFirst putFirst) {
    if (!models || !first) return 0;
    const int32_t lines = lineCountOf(first);
    auto* thresholds = static_cast<float*>(GR_MALLOC(sizeof(float) * static_cast<size_t>(lines)));
    if (!thresholds) return 1;
    int32_t i = 0;
    for (const TEXT_LINE* line = first; line; line = line->next, ++i)
        thresholds[i] = glyphread::checks::smallKanaThreshold(line, models[i]);
    i = 0;
    for (TEXT_LINE* line = first; line; line = line->next, ++i) {
        if (thresholds[i] == 0.0f || !line->cands || !line->rects) continue;
        for (int j = 0; j < line->count; ++j) {
            uint32_t* words = line->cands + static_cast<size_t>(j) * kLineCandidates;
            const uint16_t code = candCode(words[0]);
            const int32_t k = checkkanaclass(code);
            // The same classes that daisyou_change_kana has tables for.
            if (!((k >= 1 && k <= 4) || (k >= 17 && k <= 20))) continue;
            // A kana that reaches below the fitted baseline (blur thickens a small kana's foot) is
            // measured from the baseline: from its own bottom it would stand as high as a full one.
            const RECT_NODE& r = line->rects[j];
            float distance = baselineDistance(r);
            const BaselineModel& m = models[i];
            if (m.bottomValid && !std::isnan(m.slope)) {
                const float baseline = m.slope * static_cast<float>(r.x + r.width / 2) + m.bottomIntercept;
                // With y = 30, height 24 and the baseline at row 50, the last row 53 lies below
                // it, so the distance is 50 - 42 = 8 instead of the 11 measured from row 53.
                if (static_cast<float>(r.y + r.height - 1) > baseline)
                    distance = baseline - (static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
            }
            const uint16_t decided = daisyou_change_kana(code, k, work, thresholds[i], distance);
            if (decided != code) putFirst(words, decided);
        }
    }
    GR_FREE(thresholds);
    return 0;
}
} // namespace

extern "C" {

// Settles the case of letters. Only mode 0 is supported: any other gives 14, here as soon as a
// line is examined and in the GBK variant before that.
int32_t change_daisyou(TEXT_LINE* first, const BaselineModel* models, int32_t mode, const GlobalData* work) {
    if (gbk()) return change_daisyou_gbk(first, models, mode, work);
    return decideCase(first, models, mode, work, putWordFirst, kShiftJis);
}

int32_t change_daisyou_jp(TEXT_LINE* first, const BaselineModel* models, const GlobalData* work) {
    return decideSmallKana(first, models, work, putWordFirst);
}

// The same decision as change_daisyou; only the way the new code enters the candidate list
// differs, because here it inherits the displaced candidate's distance.
int32_t change_daisyou_forEval(TEXT_LINE* first, const BaselineModel* models, int32_t mode,
                               const GlobalData* work) {
    if (gbk()) return change_daisyou_forEval_gbk(first, models, mode, work);
    return decideCase(first, models, mode, work, putWordFirstForEval, kShiftJis);
}

int32_t change_daisyou_jp_forEval(TEXT_LINE* first, const BaselineModel* models, const GlobalData* work) {
    return decideSmallKana(first, models, work, putWordFirstForEval);
}

int32_t change_daisyou_gbk(TEXT_LINE* first, const LineCaseInfo* models, int32_t mode,
                           const GlobalData* work) {
    if (mode != 0) return 14;
    return decideCase(first, models, mode, work, putWordFirst, kGbk);
}

int32_t change_daisyou_forEval_gbk(TEXT_LINE* first, const LineCaseInfo* models, int32_t mode,
                                   const GlobalData* work) {
    if (mode != 0) return 14;
    return decideCase(first, models, mode, work, putWordFirstForEval, kGbk);
}

// Fits one model over the whole segment chain; lineCount is passed on but has no effect on the
// fit.
int32_t makeline(SEGINFO* segments, BaselineModel* model, int32_t lineCount, int32_t mode) {
    if (gbk()) return makeline_gbk(segments, model, lineCount, mode);
    return fitLine(segments, model, mode, kShiftJis);
}

// GBK has the letter fit only, so a selector other than 0 is refused with 14 before the model is
// touched.
int32_t makeline_gbk(SEGINFO* segments, LineCaseInfo* model, int32_t /*lineCount*/, int32_t selector) {
    if (selector != 0) return 14;
    const int32_t error = fitLine(segments, model, 0, kGbk);
    return error;
}

int32_t getspace_baseline(SEGINFO* segments, const BaselineModel* model, int32_t select) {
    if (gbk()) return getspace_baseline_gbk(segments, model, select);
    return writeLine(segments, model, select, kShiftJis);
}

int32_t getspace_baseline_gbk(SEGINFO* segments, const LineCaseInfo* model, int32_t selector) {
    return writeLine(segments, model, selector, kGbk);
}

// models must hold lineCount entries. In GBK mode a nonzero mode gives 14, while Shift JIS also
// accepts the kana fit, mode 1.
int32_t makeline_all(TEXT_LINE* first, BaselineModel* models, int32_t lineCount, int32_t mode) {
    if (gbk()) return makeline_all_gbk(first, models, lineCount, mode);
    return fitBlock(first, models, lineCount, mode, kShiftJis);
}

int32_t makeline_all_gbk(TEXT_LINE* first, LineCaseInfo* models, int32_t lineCount, int32_t selector) {
    if (selector != 0) return 14;
    return fitBlock(first, models, lineCount, 0, kGbk);
}

int32_t getspace_baseline_all(TEXT_LINE* first, const BaselineModel* models, int32_t imageHeight,
                              int32_t select) {
    if (gbk()) return getspace_baseline_all_gbk(first, models, imageHeight, select);
    return writeBlock(first, models, imageHeight, select, kShiftJis);
}

int32_t getspace_baseline_all_gbk(TEXT_LINE* first, const LineCaseInfo* models, int32_t imageHeight,
                                  int32_t selector) {
    return writeBlock(first, models, imageHeight, selector, kGbk);
}

// The top line plays no part in the threshold, so its intercept is ignored.
int32_t threshold_hanbetsu(const TEXT_LINE* line, float /*topIntercept*/, uint8_t bottomValid,
                           int32_t* threshold, int32_t mode, float slope, float bottomIntercept) {
    if (gbk()) {
        // A temporary model carries just what lineThreshold reads: the slope, the bottom intercept
        // and its valid flag.
        LineCaseInfo model{slope, bottomIntercept, 0.0f, bottomValid, 0, 0};
        return threshold_hanbetsu_gbk(line, &model, threshold, mode);
    }
    return lineThreshold(kShiftJis, line, bottomValid, threshold, mode, slope, bottomIntercept);
}

// model is read without a check and must not be null.
int32_t threshold_hanbetsu_gbk(const TEXT_LINE* line, const LineCaseInfo* model, int32_t* threshold,
                               int32_t selector) {
    return lineThreshold(kGbk, line, model->bottomValid, threshold, selector, model->slope,
                         model->bottomIntercept);
}

int32_t hanbetsu_gbk(const int32_t* histogram, int32_t bins, int32_t total, int32_t* threshold) {
    return hanbetsu(histogram, bins, total, threshold);
}

int32_t casep_gbk(const RECT_NODE* rect, float slope, float bottomIntercept) {
    return casep(rect, slope, bottomIntercept);
}

uint16_t daisyou_change_alph(int32_t threshold, int32_t height, uint16_t code, int32_t letterClass,
                             const GlobalData* work) {
    return decideLetter(gbk() ? kGbk : kShiftJis, threshold, height, code, letterClass, work);
}

uint16_t daisyou_change_alph_gbk(int32_t threshold, int32_t height, uint16_t code, int32_t letterClass,
                                 const GlobalData* work) {
    return decideLetter(kGbk, threshold, height, code, letterClass, work);
}

// Maps full-width GBK letters to their one-byte codes and adds 16 to the class: 0xA3C1 becomes
// 0x41, class 9, and gives 25. Every letter has a class, so the 16 is not added to kNoClass.
int32_t checkalphclass_gbk(uint16_t code) {
    if (code >= 0xA3C1 && code <= 0xA3DA)
        return checkalphclass(static_cast<uint16_t>(code - 0xA3C1 + 0x41)) + 16;
    if (code >= 0xA3E1 && code <= 0xA3FA)
        return checkalphclass(static_cast<uint16_t>(code - 0xA3E1 + 0x61)) + 16;
    if ((code >= 0x41 && code <= 0x5A) || (code >= 0x61 && code <= 0x7A)) return checkalphclass(code);
    return kNoClass;
}

// The counterpart of checkcategtype with GBK's digit and hanzi ranges and the same 0.7 test for a
// nearly square box.
int32_t checkcategtype_gbk(uint16_t code, int32_t width, int32_t height) {
    if ((code >= 0x32 && code <= 0x39) || (code >= 0xA3B2 && code <= 0xA3B9)) return kCategoryDigit;
    if (code < 0xB0A1 || code > 0xF7FE) return kNoClass;
    const int32_t lo = std::min(width, height), hi = std::max(width, height);
    return hi > 0 && static_cast<double>(lo) >= 0.7 * hi ? kCategorySquare : kNoClass;
}
}

namespace glyphread::checks {

namespace {

// Bounded at both ends and wider than the range checkcategtype uses, so rarer kanji also help to
// find a column's axis.
bool isKanjiCode(uint16_t c) {
    return (c >= 0x889F && c <= 0x9FFC) || (c >= 0xE040 && c <= 0xEAA4);
}

} // namespace

// Sets spaceLeft and spaceRight for the characters of vertical lines from the position, slant and
// width of their kanji. Columns with fewer than three characters or three surely read kanji keep
// the sides they have. Returns 1 when memory runs out; columns handled before that stay updated.
int32_t fitColumnSides(TEXT_LINE* first, int32_t lineCount, int32_t candidatesPerChar) {
    int32_t i = 0;
    for (TEXT_LINE* line = first; line && i < lineCount; line = line->next, ++i) {
        if (line->direction != 2 || !line->rects || !line->cands || line->count < 3) continue;
        const size_t n = static_cast<size_t>(line->count);
        // The centres of the column's confidently read kanji: rows (ys), columns (xs) and which
        // character each is.
        auto* buffer = static_cast<double*>(GR_CALLOC(3 * n, sizeof(double)));
        if (!buffer) return 1;
        double* ys = buffer;
        double* xs = buffer + n;
        // The last third of the buffer holds indices instead of doubles, which needs a size_t no
        // larger than a double.
        auto* kanji = reinterpret_cast<size_t*>(buffer + 2 * n);
        size_t k = 0;
        for (size_t j = 0; j < n; ++j) {
            const RECT_NODE& r = line->rects[j];
            // The stride is the caller's candidatesPerChar here, not kLineCandidates, and has to
            // match how cands was filled.
            const uint32_t word = line->cands[j * static_cast<size_t>(candidatesPerChar)];
            if (!isKanjiCode(candCode(word)) || candDistance(word) >= kReferenceDistance) continue;
            ys[k] = r.y + (r.height - 1) / 2.0;
            xs[k] = r.x + (r.width - 1) / 2.0;
            kanji[k++] = j;
        }
        if (k < 3) {
            GR_FREE(buffer);
            continue;
        }
        // The column's slant: the median slope between two kanji centres. A drift of less than
        // two pixels along the whole column is no slant.
        auto* slopes = static_cast<double*>(GR_CALLOC(k * (k - 1) / 2, sizeof(double)));
        if (!slopes) {
            GR_FREE(buffer);
            return 1;
        }
        // x over y, because a column runs downwards. Two centres on the same row have no such
        // slope and are skipped, so m can be less than the number of pairs.
        size_t m = 0;
        for (size_t a = 0; a < k; ++a)
            for (size_t b = a + 1; b < k; ++b)
                if (ys[b] != ys[a]) slopes[m++] = (xs[b] - xs[a]) / (ys[b] - ys[a]);
        double slope = 0.0;
        if (m > 0) {
            // The median keeps one displaced kanji from tilting the column. For an even m this
            // takes the upper of the two middle values.
            std::nth_element(slopes, slopes + m / 2, slopes + m);
            slope = slopes[m / 2];
        }
        GR_FREE(slopes);
        // A slope of 0.004 over 400 rows drifts 1.6 pixels and counts as upright.
        if (std::fabs(slope) * (line->bottom - line->top + 1) < 2.0) slope = 0.0;
        // Across the slant: the kanji's extent and the column's axis, the median kanji centre.
        const double y0 = (line->top + line->bottom) / 2.0;
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        for (size_t j = 0; j < k; ++j) {
            // Moves each kanji to where it would stand in an upright column turned about its
            // middle row y0, so that the slant does not widen the extent.
            const double shift = slope * (ys[j] - y0);
            const RECT_NODE& r = line->rects[kanji[j]];
            lo = std::min(lo, r.x - shift);
            hi = std::max(hi, r.x + r.width - 1 - shift);
            xs[j] -= shift;
        }
        // This reorders xs, so from here its entries no longer belong to the kanji at the same
        // index.
        std::nth_element(xs, xs + k / 2, xs + k);
        const double axis = xs[k / 2];
        GR_FREE(buffer);
        // Every character's sides: centred on the axis where it passes the character, 0.85 of the
        // kanji's extent apart, as wide as a full-size kana of the column. Against the extent of
        // the column's box, which specks beside it and its drift widen on one side, a full-size
        // kana narrower than the kanji lies off the axis like a small one.
        const double half = 0.425 * (hi - lo + 1);
        // A kanji extent of 40 gives half = 17; with the axis at 120 the sides are 103 and 137.
        // All characters get them, kana and weakly read ones too.
        for (size_t j = 0; j < n; ++j) {
            RECT_NODE& r = line->rects[j];
            const double at = axis + slope * (r.y + (r.height - 1) / 2.0 - y0);
            const auto left = static_cast<int32_t>(std::floor(at - half + 0.5));
            const auto right = static_cast<int32_t>(std::floor(at + half + 0.5));
            // The sides are never drawn inside the character's own box, so a character that sticks
            // out keeps its full width.
            r.spaceLeft = static_cast<int16_t>(std::min<int32_t>(left, r.x));
            r.spaceRight = static_cast<int16_t>(std::max<int32_t>(right, r.x + r.width - 1));
        }
    }
    return 0;
}

} // namespace glyphread::checks
