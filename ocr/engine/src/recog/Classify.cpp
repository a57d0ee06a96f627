/*
 * Turns rectangles of a one-bit image into rows of candidate words and does so for whole lists of
 * line segments. get_result2 is the core: it normalises the rectangle, extracts features, reduces
 * them to a coarse vector and matches both against the dictionary set. The get_result_all2 family
 * loops over segments, gets each one's reference box from getspacearea and narrows the thread's
 * categoryMask while a small character is recognised. That mask is shared state which matchContext
 * reads during recognition, so it is set before the call and restored before any return. Failures
 * travel through an error pointer, and a loop stops at the first one.
 */
#include "recog/Classify.h"

#include "api/Categories.h"
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "codes/HalfFull.h"
#include "feature/Feature.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "match/Candidates.h"
#include "segment/Kerning.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRow = kCandidateRowWords;
// Category bits that survive while a small segment is recognised. Where the mask has none of them
// it is left as it is, because narrowing would leave no category at all.
constexpr uint32_t kSmallKeep = 0x1000 | 0x0400 | 0x0040;
constexpr double kSmallRatio = 0.35;

// Writes the first word only; the other words of the row keep what they held, so a reader must
// stop at the rejected entry or clear the row beforehand.
void rejectRow(uint32_t* row) {
    row[0] = makeCand(kCodeUnknown, 0xFFFF);
}

// The matcher's view of the calling thread: the set, the work arrays (made on first use and kept
// with the work record) and the thread's settings.
bool matchContext(GlobalData* work, int32_t direction, MatchContext* ctx) {
    if (!work || !work->thread) return false;
    const RecogDictionarySet* set = work->psd ? work->psd : &glyphread::gPsd;
    if (!work->match) {
        auto* m = static_cast<MatchWork*>(GR_CALLOC(1, sizeof(MatchWork)));
        if (!m) return false;
        // The record is attached to work only after its initialisation succeeds. A failure frees
        // it and leaves work->match null, so the next call tries again instead of using half-made
        // arrays.
        if (MatchWork_Init(m, set) != 0) {
            GR_FREE(m);
            return false;
        }
        work->match = m;
    }
    // Read afresh on each call, which is what lets the segment loops change categoryMask just
    // before a recognition and have it take effect.
    const ThreadSharedData& t = *work->thread;
    *ctx = MatchContext{set,
                        work->match,
                        t.optionWord,
                        static_cast<uint8_t>(direction == 2 ? 1 : 0),
                        t.categoryMask,
                        t.extraCategoryMask,
                        glyphread::gCharSet,
                        reject_zcd2hcd};
    return true;
}

// Normalisation and feature extraction of rect: 0, 1 when memory runs out, another value to reject.
int32_t extract(const int16_t* rect, const uint8_t* image, int32_t width, int32_t size, int32_t pass,
                int32_t* status, uint8_t* features) {
    CharImage ci{image, width, rect[0], rect[1], rect[2], rect[3]};
    NORM_PATTERN pattern;
    // The status goes in as well as out: the second pass starts from the value the first one left.
    // It is written back before the return code is tested, so the caller sees it even for a
    // rejected rectangle.
    int32_t st = status ? *status : 0;
    const int rc = seikika(&ci, &pattern, size, pass, &st);
    if (status) *status = st;
    // Only memory failure keeps its own code. Other normaliser failures and a failed feature
    // extraction become 9, which the callers treat as a rejection and not as an error.
    if (rc == 1) return 1;
    if (rc != 0) return 9;
    CharFeature f{static_cast<int16_t>(kFeatureLength), features};
    if (feat_extract(&pattern, &f) != 0) return 9;
    return 0;
}

// Both sides must be tiny, so a thin stroke still gets through. With size 40 the limit is 4
// pixels: 4 x 4 is rejected, while 2 x 30 is recognised. A size of 4 or less rejects every
// rectangle.
bool tooSmall(const int16_t* rect, int32_t size) {
    const double x = 0.1 * size;
    if (size <= 4) return true;
    return rect[2] - rect[0] + 1 <= x && rect[3] - rect[1] + 1 <= x;
}

// One segment's classification into row (70 words), with the second pass and merge when the
// thread's option 0x0010 asks for it. Returns the distance; *error carries a failure.
int32_t classifySegment(const SEGINFO& s, uint32_t* row, int32_t direction, const uint8_t* image,
                        int32_t width, int32_t n, int32_t size, const MatchParam* params,
                        const CategoryCodes* codes, int32_t* error, bool useCodes, GlobalData* work,
                        bool codesInBothPasses = false) {
    const int16_t rect[4] = {s.left, s.top, s.right, s.bottom};
    int32_t status = 0;
    // The single pass follows useCodes; the two-pass path below ignores that flag and looks at
    // codesInBothPasses. With the two-pass option set, get_result_all2 therefore matches without
    // its category codes, while get_result_all2_saibunri matches with them.
    if (!(work->thread->optionWord & 0x0010))
        return get_result2(rect, row, direction, image, width, n, 0, size, params, error,
                           useCodes ? codes : nullptr, 0, &status, nullptr, work);
    // Room for two rows: the first pass fills the first half, the second pass the other. Zeroing
    // matters because the merge recognises unused words by their zero code or distance.
    auto* tmp = static_cast<uint32_t*>(GR_CALLOC(2 * kRow, sizeof(uint32_t)));
    if (!tmp) {
        *error = 1;
        return 0;
    }
    const CategoryCodes* passCodes = codesInBothPasses ? codes : nullptr;
    const int32_t d1 = get_result2(rect, tmp, direction, image, width, n, 0, size, params, error, passCodes,
                                   0, &status, nullptr, work);
    if (*error) {
        GR_FREE(tmp);
        return 0;
    }
    int32_t dist = d1;
    // The second pass is skipped when the normaliser calls the first one final or the certainty is
    // high enough. The product is truncated before the test: 0.85 gives 850 and stops here, while
    // 0.8005 gives 800 and still runs the second pass.
    if (status == 5 || static_cast<int32_t>(calc_certainty(tmp) * 1000) > 800) {
        std::memcpy(row, tmp, kRow * sizeof(uint32_t));
    } else {
        // status is deliberately the same variable as in the first call, since pass 1 builds on
        // what the first normalisation reported.
        const int32_t d2 = get_result2(rect, tmp + kRow, direction, image, width, n, 0, size, params, error,
                                       passCodes, 1, &status, nullptr, work);
        if (*error) {
            GR_FREE(tmp);
            return 0;
        }
        dist = std::min(d1, d2);
        // Sorting both halves together interleaves the two passes by distance. If one pass
        // rejected the rectangle, its entry has distance 0xFFFF and goes to the end, while the
        // minimum above ignores its 3000.
        std::qsort(tmp, 2 * kRow, sizeof(uint32_t), sortdistance);
        int out = 0;
        // Unused words have distance 0 and sort to the front, so they must be skipped here or they
        // would pose as the best candidates. A code found by both passes stays in the row twice.
        for (int i = 0; i < 2 * kRow && out < kRow; ++i)
            if (candCode(tmp[i]) != 0 && candDistance(tmp[i]) != 0) row[out++] = tmp[i];
        for (; out < kRow; ++out)
            row[out] = 0;
    }
    GR_FREE(tmp);
    return dist;
}

// The first segment of the list linked by next with the given left and right edge, or null.
const SEGINFO* sameEdges(const SEGINFO* list, int16_t left, int16_t right) {
    // Only the horizontal edges are compared; a segment whose top or bottom changed still counts
    // as the same one.
    for (const SEGINFO* s = list; s; s = s->next)
        if (s->left == left && s->right == right) return s;
    return nullptr;
}

// Takes over the classification of an unchanged segment: reference box, candidate row and mark;
// the distance is the row's best, 3000 above 9999.
void takeOver(SEGINFO& s, const SEGINFO& earlier) {
    std::copy(earlier.space, earlier.space + 4, s.space);
    // s.row must already point at the new slot. memmove is used because both rows may lie in the
    // same array.
    if (earlier.row && earlier.row != s.row) std::memmove(s.row, earlier.row, kRow * sizeof(uint32_t));
    s.status = earlier.status;
    // A rejected row has distance 0xFFFF, that is 65535, which becomes 3000 here, the same value
    // get_result2 returns for a rejection.
    const int32_t d = candDistance(s.row[0]);
    s.dist = d > 9999 ? kRejectDistance : d;
}

// Recognition of one segment on its own character image when it carries labels of divided kerned
// pairs, on the page otherwise. Returns the low 16 bits of the result; *error carries a failure.
int32_t classifyOwnPixels(const SEGINFO& s, uint32_t* row, int32_t direction, const uint8_t* image,
                          int32_t width, int32_t height, int32_t n, int32_t size, const MatchParam* params,
                          MatchingInfo* aux, const uint16_t* labelMap, const LB* boxes, int32_t boxCount,
                          int32_t* error, GlobalData* work) {
    int32_t status = 0;
    if (s.labels <= 0 || !labelMap) {
        const int16_t rect[4] = {s.left, s.top, s.right, s.bottom};
        return get_result2(rect, row, direction, image, width, n, 0, size, params, error, nullptr, 0, &status,
                           aux, work) &
               0xFFFF;
    }
    // The private image starts at the byte boundary at or before s.left, so the pixels keep their
    // bit position. For left 13 and right 30 this gives 3 - 1 + 1 = 3 bytes per row.
    const int32_t bytesPerRow = s.right / 8 - s.left / 8 + 1;
    const int32_t rows = s.bottom - s.top + 1;
    if (bytesPerRow <= 0 || rows <= 0) {
        rejectRow(row);
        return kRejectDistance;
    }
    auto* own = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(bytesPerRow) * rows));
    if (!own) {
        *error = 1;
        return 0;
    }
    makeKLabelImage(&s, image, width, height, labelMap, boxes, boxCount, own, bytesPerRow, rows);
    // The rectangle relative to the private image. For left 13 and right 30 it runs from 5 to 30 -
    // 8 = 22, still 18 pixels wide; the top moves to 0.
    const int16_t rect[4] = {static_cast<int16_t>(s.left % 8), 0,
                             static_cast<int16_t>(s.right - (s.left / 8) * 8),
                             static_cast<int16_t>(rows - 1)};
    // The row width passed on is that of the private image in pixels, 8 per byte, and not the page
    // width.
    const int32_t d = get_result2(rect, row, direction, own, 8 * bytesPerRow, n, 0, size, params, error,
                                  nullptr, 0, &status, aux, work) &
                      0xFFFF;
    GR_FREE(own);
    return d;
}

// The label-aware recognition of a line's segments; `earlier` non-null: only the segments marked
// 255 are recognised, the others take over from the earlier list.
int32_t recogniseWithLabels(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                            const uint8_t* image, int32_t width, int32_t height, int32_t size,
                            const SEGINFO* earlier, bool resplit, const MatchParam* matchParams,
                            MatchingInfo* aux, const uint16_t* labelMap, const LB* boxes, int32_t boxCount,
                            GlobalData* work) {
    if (!work || !work->thread || !line) return 14;
    MatchParam params;
    if (matchParams)
        params = *matchParams;
    else
        setDefaultMatchParam(work, &params);
    const int32_t direction = line->direction == 2 ? 2 : 1;
    for (int32_t k = 0; k < n; ++k) {
        SEGINFO& s = segments[k];
        s.row = rows + static_cast<size_t>(kRow) * k;
        // The mark is looked at only after a re-separation; in the plain run every segment is
        // recognised whatever its status.
        if (resplit && s.status != kSegUnclassified) {
            // Without an earlier segment of the same edges there is nothing to take over: the
            // segment is recognised afresh below.
            if (const SEGINFO* e = sameEdges(earlier, s.left, s.right)) {
                takeOver(s, *e);
                continue;
            }
        }
        getspacearea(&s, s.space, line, 0, size);
        const int16_t rect[4] = {s.left, s.top, s.right, s.bottom};
        const uint32_t saved = work->thread->categoryMask;
        // Here small also requires that the mask has one of the kept bits, so a segment that is
        // small by size alone is not halved below. get_result_all2 halves on size alone.
        const bool small = check_small_char(rect, s.space, 0, kSmallRatio) && (saved & kSmallKeep);
        if (small) work->thread->categoryMask = saved & kSmallKeep;
        int32_t error = 0;
        const int32_t d = classifyOwnPixels(s, s.row, direction, image, width, height, count, size, &params,
                                            aux, labelMap, boxes, boxCount, &error, work);
        // Restored before the error test; returning first would leave the thread with the narrowed
        // mask for all later recognitions.
        work->thread->categoryMask = saved;
        if (error) return error;
        s.dist = d;
        // Small characters score badly by nature of the test box, so a poor result is softened:
        // 2400 becomes 1200, while 1500 stays. All words of the row are halved along with s.dist,
        // which keeps their order, and the codes are untouched.
        if (!resplit && small && count > 0 && s.dist > 1500) {
            s.dist /= 2;
            for (int32_t i = 0; i < kRow; ++i)
                s.row[i] = makeCand(candCode(s.row[i]), static_cast<uint16_t>(candDistance(s.row[i]) >> 1));
        }
    }
    return 0;
}

} // namespace

extern "C" {

MatchParam* setDefaultMatchParam(GlobalData* work, MatchParam* params) {
    // A null params is handed back as null. Otherwise the record is reset first, so without a work
    // or thread record the caller gets the plain defaults and no leftovers.
    if (!params) return nullptr;
    *params = MatchParam{};
    if (!work || !work->thread) return params;
    const ThreadSharedData& t = *work->thread;
    params->briefFilter = static_cast<uint32_t>(t.dictionarySwitch[0]);
    params->daiSelect = static_cast<uint32_t>(t.dictionarySwitch[1]);
    params->detailOnly = static_cast<uint32_t>(t.dictionarySwitch[2]);
    params->mqdfCount = static_cast<uint32_t>(t.candidateSetting);
    params->mqdfAdaptive = static_cast<uint32_t>(t.furtherSwitch);
    return params;
}

int32_t get_result2(const int16_t* rect, uint32_t* row, int32_t direction, const uint8_t* image,
                    int32_t width, int32_t n, int32_t, int32_t size, const MatchParam* matchParams,
                    int32_t* error, const CategoryCodes* categoryCodes, int32_t pass, int32_t* status,
                    MatchingInfo* extra, GlobalData* work) {
    // Lets the code below write *error without testing for null. A caller that passes null cannot
    // tell a failure from a distance: 0 and 1 are also returned when something went wrong.
    int32_t localError = 0;
    if (!error) error = &localError;
    *error = 0;
    const glyphread::GrayRecognition& gray = glyphread::gGrayRecognition;
    // While gray recognition is running, its callback replaces the whole path below, including the
    // size test. It gets neither the match parameters nor the category codes, and status is left
    // as it was.
    if (gray.running == glyphread::kGrayRunning && gray.oneChar)
        return gray.oneChar(rect[0], rect[1], rect[2], rect[3], row, error, work, nullptr);
    MatchParam params;
    if (matchParams)
        params = *matchParams;
    else
        setDefaultMatchParam(work, &params);
    if (tooSmall(rect, size)) {
        rejectRow(row);
        return kRejectDistance;
    }
    uint8_t features[kFeatureLength];
    const int32_t rc = extract(rect, image, width, size, pass, status, features);
    if (rc == 1) {
        *error = 1;
        return 1;
    }
    if (rc != 0) {
        rejectRow(row);
        return kRejectDistance;
    }
    // Built only after the features exist, so a rejected rectangle never allocates the matching
    // arrays. A missing work or thread record is reported the same way as a failed allocation,
    // with *error = 1.
    MatchContext ctx;
    if (!matchContext(work, direction, &ctx)) {
        *error = 1;
        return 0;
    }
    // Stays all zero when only the detailed match is wanted or the set has no projection loaded;
    // match_new receives it either way.
    alignas(16) int8_t coarse[kCoarseLength] = {};
    if (!params.detailOnly && ctx.set->projectionLoaded) {
        CharFeature f{static_cast<int16_t>(kFeatureLength), features};
        CharFeature c{static_cast<int16_t>(kCoarseLength), reinterpret_cast<uint8_t*>(coarse)};
        reduction(&f, &c, ctx.set);
    }
    // The list is a view on the caller's row, not a copy: the matcher writes its candidates
    // straight into it, so row must have room for all kRow words.
    CandidateList list{static_cast<int16_t>(kRow), reinterpret_cast<CharCandidate*>(row)};
    if (int m = match_new(features, coarse, &list, categoryCodes, n, &params, extra, &ctx)) {
        *error = m;
        return 0;
    }
    return candDistance(row[0]);
}

// Shares the size test and extraction with get_result2 but neither matches nor needs a work
// record. status receives only the -3 of a rejection, while the normaliser's own value goes to
// normStatus.
int32_t bin_feat_ext(const int16_t* rect, int32_t* status, const uint8_t* image, int32_t width, int32_t size,
                     int32_t* error, int32_t pass, int32_t* normStatus, uint8_t* features, GlobalData*) {
    int32_t localError = 0;
    if (!error) error = &localError;
    *error = 0;
    if (tooSmall(rect, size)) {
        if (status) *status = -3;
        return kRejectDistance;
    }
    // Extraction goes into a local buffer first, so the caller's features stay untouched on
    // failure and may be null.
    uint8_t f[kFeatureLength];
    const int32_t rc = extract(rect, image, width, size, pass, normStatus, f);
    if (rc == 1) {
        *error = 1;
        return 1;
    }
    if (rc != 0) {
        if (status) *status = -3;
        return kRejectDistance;
    }
    if (features) std::memcpy(features, f, kFeatureLength);
    return 0;
}

// qsort is not stable, so the tie-break by code is what makes the merged order reproducible when
// two candidates have the same distance.
int sortdistance(const void* a, const void* b) {
    const uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
    if (candDistance(x) != candDistance(y)) return candDistance(x) < candDistance(y) ? -1 : 1;
    if (candCode(x) != candCode(y)) return candCode(x) < candCode(y) ? -1 : 1;
    return 0;
}

// Builds the box a full-sized character would occupy at the segment's place, against which
// check_small_char measures it. The work is done in across and along coordinates, so one
// calculation serves both writing directions. Missing input also returns 0 but leaves area
// unwritten, so the result does not tell the two apart.
int32_t getspacearea(const SEGINFO* s, int16_t* area, const TEXT_LINE* line, int32_t, int32_t size) {
    if (!s || !area || !line || !line->rects) return 0;
    const bool vertical = line->direction == 2;
    const RECT_NODE* r = line->rects;
    auto acrossStart = [&](const RECT_NODE& n) { return vertical ? n.x : n.y; };
    auto acrossEnd = [&](const RECT_NODE& n) { return vertical ? n.x + n.width - 1 : n.y + n.height - 1; };
    auto alongStart = [&](const RECT_NODE& n) { return vertical ? n.y : n.x; };
    auto alongEnd = [&](const RECT_NODE& n) { return vertical ? n.y + n.height - 1 : n.x + n.width - 1; };

    // Across the line.
    const int32_t lo = vertical ? line->left : line->top, hi = vertical ? line->right : line->bottom;
    int32_t a0 = lo, a1 = hi;
    // A line no taller than size serves as the extent as it stands. A taller one is cut down to
    // the segment's own rectangles, widened to about size if they are smaller.
    if (hi - lo + 1 > size) {
        int32_t g = acrossStart(r[s->first]), f = acrossEnd(r[s->first]);
        for (int32_t i = s->first + 1; i <= s->last; ++i) {
            g = std::min<int32_t>(g, acrossStart(r[i]));
            f = std::max<int32_t>(f, acrossEnd(r[i]));
        }
        if (f - g + 1 < size) {
            const int32_t m = size - (f - g + 1);
            const int32_t slack = (hi - lo) - (f - g);
            a0 = g - (g - lo) * m / slack;
            a1 = f + m * (hi - f) / slack;
        } else {
            a0 = g;
            a1 = f;
        }
    }
    // The extent across the line is also the target length along it, so a short segment gets a
    // roughly square box.
    const int32_t W = a1 - a0 + 1;

    // Along the line.
    const int32_t top = alongStart(r[s->first]), bottom = alongEnd(r[s->last]);
    const int32_t len = bottom - top + 1;
    // p and q are the nearest pixels taken by the neighbours. At the ends of the line a boundary
    // is assumed W pixels from the segment's far edge, on the starting side not below 0; a segment
    // already W long ends at its own edges.
    const int32_t p =
        s->first > 0 ? alongEnd(r[s->first - 1]) : std::max<int32_t>(0, len < W ? bottom - W : top);
    const int32_t q = s->last + 1 < line->count ? alongStart(r[s->last + 1]) : (len < W ? top + W : bottom);
    int32_t b0 = top, b1 = bottom;
    if (len < W) {
        const int32_t room = q - p - 1;
        // With W 40, segment 100 to 109, p 79 and q 150, room is 70 and the missing 30 pixels are
        // split by the gaps of 20 and 40: 90 to 129. The divisor is positive because room exceeds
        // W and W exceeds len. If p is 95 and q is 120, only 24 pixels are free and the box takes
        // them all, 96 to 119.
        if (room > W) {
            b0 = top - (top - p - 1) * (W - len) / (room - len);
            b1 = bottom + (W - len) * (q - bottom - 1) / (room - len);
        } else {
            b0 = p + 1;
            b1 = q - 1;
        }
    }
    if (vertical) {
        area[0] = static_cast<int16_t>(a0);
        area[2] = static_cast<int16_t>(a1);
        area[1] = static_cast<int16_t>(b0);
        area[3] = static_cast<int16_t>(b1);
    } else {
        area[1] = static_cast<int16_t>(a0);
        area[3] = static_cast<int16_t>(a1);
        area[0] = static_cast<int16_t>(b0);
        area[2] = static_cast<int16_t>(b1);
    }
    return 0;
}

int32_t check_small_char_gbk(const int16_t* rect, const int16_t* ref, int32_t mode, double t) {
    if (!rect || !ref) return 0;
    const float rw = static_cast<float>(ref[2] - ref[0] + 1), rh = static_cast<float>(ref[3] - ref[1] + 1);
    // A reference box without extent gives the ratio 0, which counts as small for any threshold
    // that is not negative.
    const float wr = rw > 0 ? static_cast<float>(rect[2] - rect[0] + 1) / rw : 0.0f;
    const float hr = rh > 0 ? static_cast<float>(rect[3] - rect[1] + 1) / rh : 0.0f;
    const auto ft = static_cast<float>(t);
    switch (mode) {
    case 0:
        return wr <= ft && hr <= ft;
    case 1:
        return wr <= ft;
    case 2:
        return hr <= ft;
    default:
        return 0;
    }
}

int32_t check_small_char(const int16_t* rect, const int16_t* ref, int32_t mode, double t) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk) return check_small_char_gbk(rect, ref, mode, t);
    if (!rect || !ref) return 0;
    const double rw = ref[2] - ref[0] + 1, rh = ref[3] - ref[1] + 1;
    const double wr = rw > 0 ? (rect[2] - rect[0] + 1) / rw : 0;
    const double hr = rh > 0 ? (rect[3] - rect[1] + 1) / rh : 0;
    // An exact comparison, unlike the GBK bit test above: any further bit in gCharSet leads to the
    // wider tests below.
    if (glyphread::gCharSet == glyphread::kCharSetEucKr) {
        switch (mode) {
        case 0:
            return wr <= t && hr <= t;
        case 1:
            return wr <= t;
        case 2:
            return hr <= t;
        default:
            return 0;
        }
    }
    // Outside GBK and EUC-KR one side may reach 1.5 times the threshold if the other stays within
    // two thirds of it, which lets flat or narrow marks count as small. With t 0.35 and a 40 x 40
    // box, a 20 x 8 mark has ratios 0.5 and 0.2: 3 * 0.2 <= 0.7 and 2 * 0.5 <= 1.05, so mode 0
    // accepts it.
    switch (mode) {
    case 2:
        return hr <= t || (2 * hr <= 3 * t && 3 * wr <= 2 * t);
    case 1:
        return wr <= t || (2 * wr <= 3 * t && 3 * hr <= 2 * t);
    case 0:
        return (wr <= t && hr <= t) || (3 * hr <= 2 * t && 2 * wr <= 3 * t) ||
               (2 * hr <= 3 * t && 3 * wr <= 2 * t);
    default:
        return 0;
    }
}

// GBK text widens its categories the same way, so the hand-over keeps one rule.
int32_t trick(int32_t direction) {
    return trick_gbk(direction);
}

int32_t trick_gbk(int32_t direction) {
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return 0;
    // Cleared before the direction is looked at, so vertical text does not inherit the mask of an
    // earlier horizontal request.
    t->extraCategoryMask = 0;
    if (direction != 1) return 1;
    const uint32_t r = t->categoryWord;
    static constexpr uint32_t kPairs[][2] = {{0x02, 0x80},  {0x04, 0x100}, {0x08, 0x200},
                                             {0x10, 0x400}, {0x20, 0x800}, {0x40, 0x1000}};
    // A pair with both bits or neither adds nothing. For the word 0x02 | 0x04 | 0x100 the first
    // pair lacks 0x80, which is added, while the second is complete, so the mask becomes 0x80.
    // matchContext passes it on beside the unchanged categoryMask.
    for (const auto& p : kPairs) {
        const bool full = r & p[0], half = r & p[1];
        if (full && !half) t->extraCategoryMask |= p[1];
        if (half && !full) t->extraCategoryMask |= p[0];
    }
    return 1;
}

int32_t get_result_all2(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                        const uint8_t* image, int32_t width, int32_t, int32_t size,
                        const MatchParam* matchParams, const CategoryCodes* categoryCodes, GlobalData* work) {
    if (!work || !work->thread || !line) return 14;
    const int32_t direction = line->direction == 2 ? 2 : 1;
    for (int32_t k = 0; k < n; ++k) {
        SEGINFO& s = segments[k];
        // rows must hold n times kRow words; each segment keeps a pointer into it, so the array
        // has to outlive the segments' use of row.
        s.row = rows + static_cast<size_t>(kRow) * k;
        getspacearea(&s, s.space, line, 0, size);
        const int16_t rect[4] = {s.left, s.top, s.right, s.bottom};
        const bool small = check_small_char(rect, s.space, 0, kSmallRatio) != 0;
        const uint32_t saved = work->thread->categoryMask;
        if (small && (saved & kSmallKeep)) work->thread->categoryMask = saved & kSmallKeep;
        int32_t error = 0;
        const int32_t d = classifySegment(s, s.row, direction, image, width, count, size, matchParams,
                                          categoryCodes, &error, true, work);
        work->thread->categoryMask = saved;
        if (error) return error;
        s.dist = d;
        if (small && count > 0 && s.dist > 1500) {
            s.dist /= 2;
            // Only the first count words are halved, at most a full row; words beyond them keep
            // their old distances and no longer compare with the halved ones.
            for (int32_t i = 0; i < count && i < kRow; ++i)
                s.row[i] = makeCand(candCode(s.row[i]), static_cast<uint16_t>(candDistance(s.row[i]) >> 1));
        }
    }
    return 0;
}

int32_t get_result_all2_yoko(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                             const uint8_t* image, int32_t width, int32_t, int32_t size,
                             const MatchParam* matchParams, const CategoryCodes* categoryCodes,
                             GlobalData* work) {
    if (!work || !work->thread || !line) return 14;
    const int32_t direction = line->direction == 2 ? 2 : 1;
    // Classification writes a full row, but a slot in rows holds only count words here, so the
    // result is made in this buffer and cut down afterwards.
    uint32_t tmp[kRow];
    for (int32_t k = 0; k < n; ++k) {
        SEGINFO& s = segments[k];
        s.row = rows + static_cast<size_t>(count) * k;
        getspacearea(&s, s.space, line, 0, size);
        // With category codes given, the loop only sets up row pointers and reference boxes.
        // Without them it recognises the small segments only; the others keep the distance and
        // candidates they came with.
        if (categoryCodes) continue;
        const int16_t rect[4] = {s.left, s.top, s.right, s.bottom};
        if (!check_small_char(rect, s.space, 0, kSmallRatio)) continue;
        const uint32_t saved = work->thread->categoryMask;
        if (saved & kSmallKeep) work->thread->categoryMask = saved & kSmallKeep;
        std::memset(tmp, 0, sizeof tmp);
        int32_t error = 0;
        const int32_t d = classifySegment(s, tmp, direction, image, width, count, size, matchParams, nullptr,
                                          &error, false, work);
        work->thread->categoryMask = saved;
        if (error) return error;
        int kept = 0;
        const int32_t keep = std::min<int32_t>(count, kRow);
        if (int rc = compress_cand(reinterpret_cast<CharCandidate*>(tmp), keep, &kept)) return rc;
        std::memcpy(s.row, tmp, sizeof(uint32_t) * static_cast<size_t>(keep));
        s.dist = d;
    }
    return 0;
}

int32_t get_result_all2_saibunri(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                                 const uint8_t* image, int32_t width, int32_t, int32_t size,
                                 const SEGINFO* savedList, const MatchParam* matchParams,
                                 const CategoryCodes* categoryCodes, GlobalData* work) {
    if (!work || !work->thread || !line) return 14;
    const int32_t direction = line->direction == 2 ? 2 : 1;
    for (int32_t k = 0; k < n; ++k) {
        SEGINFO& s = segments[k];
        s.row = rows + static_cast<size_t>(kRow) * k;
        // Only segments not marked kSegUnclassified try to take over an earlier result; the row
        // pointer is set above because takeOver copies into it.
        if (s.status != kSegUnclassified) {
            // A segment whose edges did not change keeps its earlier classification; one without
            // such an earlier segment is classified afresh.
            if (const SEGINFO* e = sameEdges(savedList, s.left, s.right)) {
                takeOver(s, *e);
                continue;
            }
        }
        getspacearea(&s, s.space, line, 0, size);
        const int16_t rect[4] = {s.left, s.top, s.right, s.bottom};
        const bool small = check_small_char(rect, s.space, 0, kSmallRatio) != 0;
        const uint32_t saved = work->thread->categoryMask;
        if (small && (saved & kSmallKeep)) work->thread->categoryMask = saved & kSmallKeep;
        int32_t error = 0;
        const int32_t d = classifySegment(s, s.row, direction, image, width, count, size, matchParams,
                                          categoryCodes, &error, true, work, true);
        work->thread->categoryMask = saved;
        if (error) return error;
        s.dist = d;
    }
    return 0;
}

int32_t get_result_all2_lfE(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                            const uint8_t* image, int32_t width, int32_t height, int32_t, int32_t size,
                            const MatchParam* matchParams, MatchingInfo* aux, const uint16_t* labelMap,
                            const LB* boxes, int32_t boxCount, GlobalData* work) {
    return recogniseWithLabels(segments, n, rows, line, count, image, width, height, size, nullptr, false,
                               matchParams, aux, labelMap, boxes, boxCount, work);
}

int32_t get_result_all2_saibunri_lfE(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line,
                                     int32_t count, const uint8_t* image, int32_t width, int32_t height,
                                     int32_t, int32_t size, const SEGINFO* earlier,
                                     const MatchParam* matchParams, MatchingInfo* aux,
                                     const uint16_t* labelMap, const LB* boxes, int32_t boxCount,
                                     GlobalData* work) {
    return recogniseWithLabels(segments, n, rows, line, count, image, width, height, size, earlier, true,
                               matchParams, aux, labelMap, boxes, boxCount, work);
}

} // extern "C"
