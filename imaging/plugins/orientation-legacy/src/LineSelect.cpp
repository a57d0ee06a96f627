/*
 * Picks the text lines of a page that are worth reading, up to a common limit for both directions,
 * and hands back pointers into the caller's own line arrays. Run sets up the shared Selection
 * state, and Stages sorts the arrays, takes the lines of highest contrast, then adds lines from
 * text blocks and lone lines while few have been found. With rules on, underlined lines are held
 * back and used only to fill places left at the end. The arrays are sorted in place before
 * anything is taken, so callers must not reorder them while they use the results.
 */
#include "LineSelect.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace tryzarn {

using zarn::TEXTLINE;

namespace {

// Least aspect for the contrast, block and single-line passes; the final fill with ruled lines
// does not test it.
constexpr float kElongation = 3.5f;

// In the two-element arrays index 0 is horizontal and 1 vertical, the same numbering as `dir`
// everywhere below.
struct Selection {
    int32_t W, H;
    const uint8_t* grey;
    int32_t rowBytes, factor;
    std::vector<uint8_t*> rows;
    TEXTLINE* lines[2];
    int32_t count[2];
    TEXTLINE** out[2];
    int32_t* outCount[2];
    bool rules;
    // Counts both directions together, so the limit holds for the page and not for each output
    // array.
    int32_t taken = 0;

    // Appends a line; true when it was the last one the page may have.
    bool Take(int dir, TEXTLINE* l) {
        // Writes without a bounds check. All taken lines may fall in one direction, so each output
        // array needs room for that case.
        out[dir][(*outCount[dir])++] = l;
        return ++taken >= kSelectLimit;
    }
    bool MultiLine(const TEXTLINE& l) { return zarn::is_multi_line_v2(rows.data(), W, H, l.box); }
    int OverSegmented(const TEXTLINE& l) { return zarn::is_over_segmented(rows.data(), W, H, l.box); }
    // Without rules the underlined flag is ignored, so a value left in it by the caller has no
    // effect.
    bool Ruled(const TEXTLINE& l) const { return rules && l.underlined; }
    static int32_t Thickness(int dir, const TEXTLINE& l) { return dir == 0 ? l.height : l.width; }
};

enum class Stage { Done, Full, Error };

// One direction's block stage: 0, Full, or the block search's status in `status`.
Stage BlockStage(Selection& S, int dir, int32_t& status) {
    std::vector<zarn::TEXT_PARA> table(zarn::kParaTableSize);
    int paraCount = 0;
    const int rc =
        dir == 0
            ? zarn::search_horizontal_textblocks(S.lines[0], S.count[0], S.factor, table.data(), &paraCount)
            : zarn::search_vertical_textblocks(S.lines[1], S.count[1], S.factor, table.data(), &paraCount);
    if (rc != 0) {
        // Any failure other than lack of memory is reported as kSelectBlocksFull.
        status = rc == zarn::kTextLineNoMemory ? kSelectNoMemory : kSelectBlocksFull;
        return Stage::Error;
    }
    for (int p = 0; p < paraCount; ++p) {
        zarn::TEXT_PARA& para = table[size_t(p)];
        double sum = 0;
        for (int i = 0; i < para.lineCount; ++i)
            sum += Selection::Thickness(dir, S.lines[dir][para.lines[i]]);
        para.size = para.lineCount > 0 ? float(sum / para.lineCount) : 0.0f;
    }
    // The sorted order decides which blocks get the remaining places, because the loop below stops
    // as soon as the limit is reached.
    std::qsort(table.data(), size_t(paraCount), sizeof(zarn::TEXT_PARA), zarn::sort_para_by_size);
    for (int p = 0; p < paraCount; ++p) {
        const zarn::TEXT_PARA& para = table[size_t(p)];
        if (para.size < 3.0f) continue;
        for (int i = 0; i < para.lineCount; ++i) {
            TEXTLINE& l = S.lines[dir][para.lines[i]];
            // The flag and aspect tests come first, so the tests that need the page's pixels run
            // only for lines that pass them. Any nonzero over-segmentation result excludes a line
            // here, while the contrast pass rejects only negative ones.
            if (l.aspect < kElongation || l.selected || S.Ruled(l) || S.MultiLine(l) ||
                S.OverSegmented(l) != 0)
                continue;
            if (S.Take(dir, &l)) return Stage::Full;
        }
    }
    return Stage::Done;
}

// Takes lines whose grouped flag is not set. Stages runs this only after the block stages of both
// directions, so that the flags are settled by then.
Stage SinglesStage(Selection& S, int dir) {
    for (int32_t i = 0; i < S.count[dir]; ++i) {
        TEXTLINE& l = S.lines[dir][i];
        if (l.grouped || l.selected || l.aspect < kElongation || Selection::Thickness(dir, l) <= 2 ||
            S.Ruled(l) || S.MultiLine(l) || S.OverSegmented(l) != 0)
            continue;
        if (S.Take(dir, &l)) return Stage::Full;
    }
    return Stage::Done;
}

// The stages up to the ruled fill: Done (the fill may follow), Full, or Error with `status`.
Stage Stages(Selection& S, const zarn::CC_IMG* labels, int32_t dominant, int32_t& status) {
    for (int dir = 0; dir < 2; ++dir) {
        if (S.rules && labels != nullptr)
            for (int32_t i = 0; i < S.count[dir]; ++i) {
                // The flag is cleared first, so only this detection decides whether a line counts
                // as ruled.
                S.lines[dir][i].underlined = 0;
                if (dir == 0)
                    zarn::detect_horizontal_underline(*labels, &S.lines[dir][i], S.factor);
                else
                    zarn::detect_vertical_underline(*labels, &S.lines[dir][i], S.factor);
            }
    }
    for (int dir = 0; dir < 2; ++dir) {
        for (int32_t i = 0; i < S.count[dir]; ++i)
            S.lines[dir][i].grouped = 0;
        // Must come before any index or pointer to a line is stored, as sorting moves the lines
        // themselves.
        if (S.count[dir] > 0)
            std::qsort(S.lines[dir], size_t(S.count[dir]), sizeof(TEXTLINE),
                       dir == 0 ? zarn::sort_textline_topdown : zarn::sort_textline_rightleft);
    }
    std::vector<zarn::LINE_CANDIDATE> items;
    std::vector<int64_t> contrast;
    items.reserve(size_t(S.count[0]) + size_t(S.count[1]));
    for (int dir = 0; dir < 2; ++dir)
        for (int32_t i = 0; i < S.count[dir]; ++i) {
            TEXTLINE& l = S.lines[dir][i];
            // Ruled lines stay out of the contrast pass; the fill in Run picks them by their
            // underlined flag alone.
            if (S.Ruled(l)) continue;
            l.selected = l.contrastSelected = 0;
            if (l.aspect >= kElongation) items.push_back({dir, i, Selection::Thickness(dir, l)});
        }
    if (!items.empty())
        std::qsort(items.data(), items.size(), sizeof(zarn::LINE_CANDIDATE), zarn::sort_tlindex_size);
    contrast.assign(items.size(), 0);
    size_t examined = 0;
    for (; examined < items.size(); ++examined) {
        const zarn::LINE_CANDIDATE& c = items[examined];
        // Estimates the thickness in page pixels: at factor 4 a thickness of 4 gives 20 and stays,
        // 3 gives 16 and ends the loop. Ending it is right only if the sort above puts thicker
        // lines first.
        if (int64_t(S.factor) * (c.thickness + 1) < 20) break;
        const TEXTLINE& l = S.lines[c.direction][c.index];
        // Skipped lines keep a contrast of 0, which bars them from the selection below.
        if (S.MultiLine(l) || S.OverSegmented(l) < 0) continue;
        int64_t paper = 0, paperN = 0, ink = 0, inkN = 0;
        for (int64_t y = l.box.top; y <= l.box.bottom; ++y)
            for (int64_t x = l.box.left; x <= l.box.right; ++x) {
                const uint8_t g = S.grey[size_t(y) * size_t(S.rowBytes) + size_t(x)];
                if (S.rows[size_t(y)][x] != 0) {
                    paper += g;
                    ++paperN;
                } else {
                    ink += g;
                    ++inkN;
                }
            }
        // The contrast is mean paper minus mean ink, for example 220 - 60 = 160. A box of one
        // colour only stays at 0, which also avoids dividing by zero.
        if (paperN != 0 && inkN != 0) contrast[examined] = paper / paperN - ink / inkN;
    }
    for (size_t p = 0; p < examined; ++p)
        for (size_t q = p + 1; q < examined; ++q)
            if (contrast[q] > contrast[p]) {
                // Both arrays swap together, so contrast[p] keeps describing items[p].
                std::swap(contrast[p], contrast[q]);
                std::swap(items[p], items[q]);
            }
    // Goes from the highest contrast down and stops at the first 0: contrasts 160, 90, 0 select
    // two lines. The selected flag keeps the later stages from taking them again.
    for (size_t p = 0; p < examined && contrast[p] != 0; ++p) {
        TEXTLINE& l = S.lines[items[p].direction][items[p].index];
        l.selected = l.contrastSelected = 1;
        l.grouped = 0;
        if (S.Take(items[p].direction, &l)) return Stage::Full;
    }
    const int first = dominant != 0 ? 1 : 0, second = 1 - first;
    const int order[4][2] = {{0, first}, {0, second}, {1, first}, {1, second}}; // {singles?, direction}
    for (int k = 0; k < 4; ++k) {
        // The blocks of the dominant direction are tried whatever the count; each later pass runs
        // only while at most five lines are taken, counting those of the contrast pass.
        if (k > 0 && S.taken > 5) return Stage::Done;
        const Stage stage =
            order[k][0] == 0 ? BlockStage(S, order[k][1], status) : SinglesStage(S, order[k][1]);
        if (stage != Stage::Done) return stage;
    }
    return Stage::Done;
}

int32_t Run(int32_t W, int32_t H, const uint8_t* grey, const uint8_t* binary, int32_t rowBytes,
            int32_t rowCount, const zarn::CC_IMG* labels, int32_t factor, TEXTLINE* h, int32_t nh,
            TEXTLINE* v, int32_t nv, int32_t dominant, TEXTLINE** hOut, int32_t* hCount, TEXTLINE** vOut,
            int32_t* vCount, bool rules) {
    *hCount = *vCount = 0;
    Selection S{W, H, grey, rowBytes, factor, {}, {h, v}, {nh, nv}, {hOut, vOut}, {hCount, vCount}, rules};
    int32_t status = 0;
    try {
        // At least one entry is made, so the row table is not empty even for a page without rows.
        S.rows.resize(size_t(rowCount > 0 ? rowCount : 1));
        for (int32_t y = 0; y < rowCount; ++y)
            S.rows[size_t(y)] = const_cast<uint8_t*>(binary) + size_t(y) * size_t(rowBytes);
        const Stage stage = Stages(S, labels, dominant, status);
        if (stage == Stage::Error) {
            // When the block table is full, the lines taken so far stay in the output despite the
            // error status; only a memory failure empties both lists.
            if (status == kSelectNoMemory) *hCount = *vCount = 0;
            return status;
        }
        // After Full there is no place left, so the fill runs only after Done. It starts with the
        // dominant direction, and its loop condition enforces the limit in place of Take's result.
        if (stage == Stage::Done && rules) {
            const int first = dominant != 0 ? 1 : 0;
            for (int dir : {first, 1 - first})
                for (int32_t i = 0; i < S.count[dir] && S.taken < kSelectLimit; ++i)
                    if (S.lines[dir][i].underlined) S.Take(dir, &S.lines[dir][i]);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        *hCount = *vCount = 0;
        return kSelectNoMemory;
    }
}

} // namespace

// Passes no labels and no rules, so underlines are neither detected nor held back.
int32_t textline_selection_v2(int32_t W, int32_t H, const uint8_t* grey, const uint8_t* binary,
                              int32_t rowBytes, int32_t rows, int32_t factor, TEXTLINE* h, int32_t nh,
                              TEXTLINE* v, int32_t nv, int32_t dominant, TEXTLINE** hOut, int32_t* hCount,
                              TEXTLINE** vOut, int32_t* vCount) {
    return Run(W, H, grey, binary, rowBytes, rows, nullptr, factor, h, nh, v, nv, dominant, hOut, hCount,
               vOut, vCount, false);
}

// With labels the underlined flags are computed afresh, and the caller's lines keep the new
// values.
int32_t textline_selection_v3(int32_t W, int32_t H, const uint8_t* grey, const uint8_t* binary,
                              int32_t rowBytes, int32_t rows, const zarn::CC_IMG& labels, int32_t factor,
                              TEXTLINE* h, int32_t nh, TEXTLINE* v, int32_t nv, int32_t dominant,
                              TEXTLINE** hOut, int32_t* hCount, TEXTLINE** vOut, int32_t* vCount) {
    return Run(W, H, grey, binary, rowBytes, rows, &labels, factor, h, nh, v, nv, dominant, hOut, hCount,
               vOut, vCount, true);
}

} // namespace tryzarn
