// Choosing the lines that the direction recogniser reads: the thickest lines of strongest contrast
// first, then lines of paragraphs, then single lines, and lines beside a rule last.
#include "TextLine.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace zarn {

namespace {

// Both intervals are closed, so sharing a single end point counts: 1 to 5 meets 5 to 9.
bool Meets(int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
    return a2 >= b1 && b2 >= a1;
}

// One paragraph search; `vertical` turns the axes for lines sorted right to left.
int SearchBlocks(TEXTLINE* lines, int count, int scale, TEXT_PARA* table, int* paraCount, bool vertical) {
    // The table must have kParaTableSize entries. Lines must arrive sorted, top down or right to
    // left, with grouped cleared; the scan looks forward only and skips grouped lines.
    for (int i = 0; i < kParaTableSize; ++i) {
        table[i].lineCount = 0;
        table[i].mark = 0;
    }
    int P = 0;
    // The limit shrinks as scale grows: 12 at scale 1, 3 at scale 4.
    const int64_t minThick = 12 / std::max(scale, 1);
    // In the vertical form: "along" extents are top/bottom, the fixed side is the right.
    auto alongLo = [&](const TEXTLINE& l) { return vertical ? l.box.top : l.box.left; };
    auto alongHi = [&](const TEXTLINE& l) { return vertical ? l.box.bottom : l.box.right; };
    auto size = [&](const TEXTLINE& l) { return int64_t(vertical ? l.width : l.height); };
    for (int j = 0; j < count; ++j) {
        TEXTLINE& s = lines[j];
        const int64_t thick = vertical ? s.box.right - s.box.left : s.box.bottom - s.box.top;
        if (s.grouped || thick < minThick) continue;
        TEXT_PARA& para = table[P];
        para.lineCount = 1;
        para.lines[0] = j;
        // fixed = top (horizontal) or right (vertical); far = bottom or left.
        const int64_t fixed = vertical ? s.box.right : s.box.top;
        // cl, cr and cf are the confirmed extents of the block. wl, wr and wf are a trial window
        // that may have been stretched over one line that did not fit; the two differ while that
        // stretch is pending.
        int64_t cl = alongLo(s), cr = alongHi(s), cf = vertical ? s.box.left : s.box.bottom;
        int64_t wl = cl, wr = cr, wf = cf;
        auto acrossMeets = [&](const TEXTLINE& p) {
            return vertical ? Meets(p.box.left, p.box.right, wf, fixed)
                            : Meets(p.box.top, p.box.bottom, fixed, wf);
        };
        auto widen = [&](const TEXTLINE& p) {
            wl = std::min(wl, alongLo(p));
            wr = std::max(wr, alongHi(p));
            wf = vertical ? std::min(wf, p.box.left) : std::max(wf, p.box.bottom);
        };
        for (int pi = j + 1; pi < count; ++pi) {
            TEXTLINE& p = lines[pi];
            if (p.grouped) continue;
            if (!Meets(alongLo(p), alongHi(p), wl, wr)) continue;
            const bool pending = wl != cl || wr != cr || wf != cf;
            // The window was stretched and this line lies beyond even that, so the block has
            // ended.
            if (wf != cf && !acrossMeets(p)) break;
            const TEXTLINE& L = lines[para.lines[para.lineCount - 1]];
            const int64_t hp = size(p), hL = size(L);
            const int64_t gap = vertical ? L.box.left - p.box.right : p.box.top - L.box.bottom;
            // Joins a line when its gap to the last member is at most twice the larger thickness
            // and the thicknesses differ by at most a fifth of the smaller, rounded down. For 22
            // the allowance is 4, so 26 joins and 27 does not.
            if (gap <= 2 * std::max(hp, hL) && std::abs(hp - hL) <= int64_t(0.2 * double(std::min(hp, hL)))) {
                if (para.lineCount >= kParaTableSize - 1) return kTextLineCapacity;
                para.lines[para.lineCount++] = pi;
                // The new extents start from the confirmed ones, so a pending stretch is dropped
                // except where the joining line covers it.
                cl = wl = std::min(cl, alongLo(p));
                cr = wr = std::max(cr, alongHi(p));
                cf = wf = vertical ? std::min(cf, p.box.left) : std::max(cf, p.box.bottom);
                continue;
            }
            // A line that overlaps the window without fitting enlarges the block's extents but is
            // not listed as a member.
            if (acrossMeets(p)) {
                widen(p);
                cl = wl;
                cr = wr;
                cf = wf;
                continue;
            }
            // One line that does not fit beyond the block is tolerated by stretching the window; a
            // second one ends the search.
            if (pending) break;
            widen(p);
        }
        // Fewer than three lines make no paragraph. Their grouped flags are still 0, so they
        // remain available to later blocks, and the table slot is reused.
        if (para.lineCount < 3) {
            para.lineCount = 0;
            continue;
        }
        for (int i = 0; i < para.lineCount; ++i)
            lines[para.lines[i]].grouped = 1;
        para.paraBox = vertical ? tagRECT{cf, cl, fixed, cr} : tagRECT{cl, fixed, cr, cf};
        if (P >= kParaTableSize - 1) return kTextLineCapacity;
        ++P;
    }
    *paraCount = P;
    return 0;
}

// State shared by the stages. Index 0 stands for horizontal lines and 1 for vertical ones, while
// chosen counts both against a single limit. W is the row stride of the grey and binary pages.
struct Selection {
    int pageW, pageH;
    const uint8_t* grey;
    int W;
    int scale;
    std::vector<uint8_t*> rows;
    TEXTLINE* lines[2];
    int count[2];
    TEXTLINE** out[2];
    int* outCount[2];
    bool rules;
    int chosen = 0;

    bool Full() const { return chosen >= kMaxChosenLines; }
    // Appends a line; true when this was the last line the page may have.
    bool Take(int dir, TEXTLINE* l) {
        // Stores a pointer into the caller's array, so the lines must not be reordered afterwards.
        // There is no check for room here: callers stop as soon as this returns true.
        out[dir][(*outCount[dir])++] = l;
        ++chosen;
        return Full();
    }
    bool MultiLine(const TEXTLINE& l) { return is_multi_line_v2(rows.data(), pageW, pageH, l.box); }
    int OverSegmented(const TEXTLINE& l) { return is_over_segmented(rows.data(), pageW, pageH, l.box); }
    // Such lines are kept out of the other stages and left for the last one, so they cannot be
    // taken twice.
    bool Held(const TEXTLINE& l) const { return rules && l.underlined; }
};

// Groups one direction's lines into paragraphs and takes their lines; the status of the grouping.
int ParagraphStage(Selection& S, int dir, bool* full) {
    // The paragraphs refer to lines by index, which ties the table to the present order of
    // S.lines.
    std::vector<TEXT_PARA> table(kParaTableSize);
    int P = 0;
    const int rc = SearchBlocks(S.lines[dir], S.count[dir], S.scale, table.data(), &P, dir == 1);
    if (rc != 0) return rc;
    for (int p = 0; p < P; ++p) {
        double sum = 0;
        for (int i = 0; i < table[size_t(p)].lineCount; ++i) {
            const TEXTLINE& l = S.lines[dir][table[size_t(p)].lines[i]];
            // Paragraphs are ranked by the mean thickness of their lines.
            sum += dir == 1 ? l.width : l.height;
        }
        table[size_t(p)].size =
            table[size_t(p)].lineCount > 0 ? float(sum / table[size_t(p)].lineCount) : 0.0f;
    }
    std::qsort(table.data(), size_t(P), sizeof(TEXT_PARA), sort_para_by_size);
    for (int p = 0; p < P; ++p) {
        const TEXT_PARA& para = table[size_t(p)];
        if (para.size < 3.0f || para.lineCount < 1) continue;
        for (int i = 0; i < para.lineCount; ++i) {
            TEXTLINE& l = S.lines[dir][para.lines[i]];
            // The cheap field tests come first because the last two read pixels. Lines taken here
            // do not get selected; their grouped flag is what keeps the single-line stage from
            // taking them again.
            if (l.aspect < 2.5f || l.selected || S.Held(l) || S.MultiLine(l) || S.OverSegmented(l) != 0)
                continue;
            if (S.Take(dir, &l)) {
                *full = true;
                return 0;
            }
        }
    }
    return 0;
}

int Select(Selection& S, const CC_IMG* img, int dominant) {
    for (int dir = 0; dir < 2; ++dir) {
        for (int i = 0; i < S.count[dir]; ++i)
            S.lines[dir][i].grouped = 0;
        // Sorting has to precede everything else: SearchBlocks relies on the order, and both the
        // candidates and the chosen pointers refer to positions in these arrays.
        std::qsort(S.lines[dir], size_t(S.count[dir]), sizeof(TEXTLINE),
                   dir == 0 ? sort_textline_topdown : sort_textline_rightleft);
    }
    if (S.rules && img != nullptr) {
        for (int i = 0; i < S.count[0]; ++i) {
            S.lines[0][i].underlined = 0;
            detect_horizontal_underline(*img, &S.lines[0][i], S.scale);
        }
        for (int i = 0; i < S.count[1]; ++i) {
            S.lines[1][i].underlined = 0;
            detect_vertical_underline(*img, &S.lines[1][i], S.scale);
        }
    }
    std::vector<LINE_CANDIDATE> cand;
    std::vector<int32_t> contrast;
    try {
        cand.reserve(size_t(S.count[0] + S.count[1]));
        for (int dir = 0; dir < 2; ++dir)
            for (int i = 0; i < S.count[dir]; ++i) {
                TEXTLINE& l = S.lines[dir][i];
                l.selected = l.contrastSelected = 0;
                if (l.aspect < 2.5f || S.Held(l)) continue;
                cand.push_back({dir, i, dir == 0 ? l.height : l.width});
            }
        contrast.assign(cand.size(), 0);
    } catch (const std::bad_alloc&) {
        return kTextLineNoMemory;
    }
    if (!cand.empty()) std::qsort(cand.data(), cand.size(), sizeof(LINE_CANDIDATE), sort_tlindex_size);

    // Contrast stage.
    size_t walked = 0;
    for (; walked < cand.size(); ++walked) {
        const LINE_CANDIDATE& c = cand[walked];
        // Ends the walk at the first thin candidate, which relies on the list being sorted
        // thickest first. At scale 4 a thickness of 4 passes (4 * 5 = 20) and 3 does not.
        if (S.scale * (c.thickness + 1) < 20) break;
        const TEXTLINE& l = S.lines[c.direction][c.index];
        // A positive over-segmentation result is accepted here, unlike in the later stages. Lines
        // skipped at this point keep a contrast of 0.
        if (S.MultiLine(l) || S.OverSegmented(l) < 0) continue;
        int64_t paperSum = 0, paperN = 0, inkSum = 0, inkN = 0;
        for (int64_t y = l.box.top; y <= l.box.bottom; ++y)
            for (int64_t x = l.box.left; x <= l.box.right; ++x) {
                const uint8_t g = S.grey[size_t(y) * size_t(S.W) + size_t(x)];
                if (S.rows[size_t(y)][x] != 0) {
                    paperSum += g;
                    ++paperN;
                } else {
                    inkSum += g;
                    ++inkN;
                }
            }
        // Mean grey of paper less mean grey of ink, with the binary page deciding which is which:
        // 200 and 60 give 140. Both kinds of pixel must be present, otherwise the division would
        // be by zero.
        if (paperN != 0 && inkN != 0) contrast[walked] = int32_t(paperSum / paperN - inkSum / inkN);
    }
    // Orders the walked part by falling contrast. Both arrays are swapped together so that
    // contrast[i] still belongs to cand[i].
    for (size_t i = 0; i < walked; ++i)
        for (size_t j = i + 1; j < walked; ++j)
            if (contrast[j] > contrast[i]) {
                std::swap(contrast[i], contrast[j]);
                std::swap(cand[i], cand[j]);
            }
    // Stops at the first contrast of 0, where the skipped or unmeasured lines begin.
    for (size_t i = 0; i < walked && contrast[i] != 0; ++i) {
        TEXTLINE& l = S.lines[cand[i].direction][cand[i].index];
        l.selected = l.contrastSelected = 1;
        // Ungrouped, the line can still help to form a paragraph in SearchBlocks, while selected
        // prevents it from being taken a second time.
        l.grouped = 0;
        if (S.Take(cand[i].direction, &l)) return 0;
    }

    // Paragraphs, the first direction first.
    const int first = dominant != 0 ? 1 : 0, second = 1 - first;
    bool full = false;
    bool paragraphsDone = false;
    for (int dir : {first, second}) {
        const int rc = ParagraphStage(S, dir, &full);
        if (full) return 0;
        if (rc != 0) {
            // With rules in use, a failed search in the first direction still lets the second one
            // run. Without them, or in the second direction, the status is returned.
            if (!S.rules || dir == second) return rc;
        }
        // Six lines are enough to skip both the other direction's paragraphs and the single-line
        // stage.
        if (S.chosen >= 6) {
            paragraphsDone = true;
            break;
        }
    }
    // Single lines.
    if (!paragraphsDone) {
        for (int dir : {first, second}) {
            // The second direction is tried only while five or fewer lines have been chosen.
            if (dir == second && !(S.chosen <= 5 && S.count[second] > 0)) break;
            for (int i = 0; i < S.count[dir]; ++i) {
                TEXTLINE& l = S.lines[dir][i];
                const int thick = dir == 0 ? l.height : l.width;
                if (l.grouped || l.selected || l.aspect < 2.5f || thick < 3 || S.Held(l) || S.MultiLine(l) ||
                    S.OverSegmented(l) != 0)
                    continue;
                if (S.Take(dir, &l)) return 0;
            }
        }
    }
    // Lines beside a rule, last and without further tests.
    if (S.rules)
        for (int dir : {first, second})
            for (int i = 0; i < S.count[dir] && !S.Full(); ++i)
                if (S.lines[dir][i].underlined) S.Take(dir, &S.lines[dir][i]);
    return 0;
}

// Wraps both public selections. A null img turns off everything to do with rules. The line arrays
// are sorted and flagged in place, and the outputs point into them, so they must outlive the
// results.
int RunSelection(int pageW, int pageH, const uint8_t* grey, const uint8_t* binary, int W, int H,
                 const CC_IMG* img, int scale, TEXTLINE* h, int nh, TEXTLINE* v, int nv, int dominant,
                 TEXTLINE** hOut, int* hCount, TEXTLINE** vOut, int* vCount) {
    Selection S{pageW,         pageH, grey, W, scale, {}, {h, v}, {nh, nv}, {hOut, vOut}, {hCount, vCount},
                img != nullptr};
    *hCount = *vCount = 0;
    try {
        S.rows.resize(size_t(std::max(H, 1)));
    } catch (const std::bad_alloc&) {
        return kTextLineNoMemory;
    }
    for (int y = 0; y < H; ++y)
        S.rows[size_t(y)] = const_cast<uint8_t*>(binary) + size_t(y) * size_t(W);
    const int rc = Select(S, img, dominant);
    // Running out of memory empties the outputs; with any other status the lines chosen so far are
    // kept.
    if (rc == kTextLineNoMemory) *hCount = *vCount = 0;
    return rc;
}

} // namespace

int search_horizontal_textblocks(TEXTLINE* lines, int count, int scale, TEXT_PARA* table, int* paraCount) {
    return SearchBlocks(lines, count, scale, table, paraCount, false);
}

int search_vertical_textblocks(TEXTLINE* lines, int count, int scale, TEXT_PARA* table, int* paraCount) {
    return SearchBlocks(lines, count, scale, table, paraCount, true);
}

// Selects without rule detection, so no line is held back for lying beside a rule.
int textline_selection_v2(int, int pageW, int pageH, const uint8_t* grey, const uint8_t* binary, int W, int H,
                          int scale, TEXTLINE* h, int nh, TEXTLINE* v, int nv, int dominant, TEXTLINE** hOut,
                          int* hCount, TEXTLINE** vOut, int* vCount) {
    return RunSelection(pageW, pageH, grey, binary, W, H, nullptr, scale, h, nh, v, nv, dominant, hOut,
                        hCount, vOut, vCount);
}

// Also looks for rules in the labels of img and puts lines beside one last, which needs labelImage
// to match the size of the page.
int textline_selection_v3(int, int pageW, int pageH, const uint8_t* grey, const uint8_t* binary, int W, int H,
                          CC_IMG img, int scale, TEXTLINE* h, int nh, TEXTLINE* v, int nv, int dominant,
                          TEXTLINE** hOut, int* hCount, TEXTLINE** vOut, int* vCount) {
    return RunSelection(pageW, pageH, grey, binary, W, H, &img, scale, h, nh, v, nv, dominant, hOut, hCount,
                        vOut, vCount);
}

} // namespace zarn
