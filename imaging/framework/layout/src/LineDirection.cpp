// The line-level direction judgement: whether an area's lines run across or down, and whether
// they stand upright or upside down by where their small components sit.
#include "EngineLog.h"
#include "qv/bitmap/Skew.h"
#include "qv/layout/DirectionStats.h"
#include "qv/layout/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The lines of all blocks in order: a text block's lines, and a table's lines cell by cell.
std::vector<KTJRECT> linesOf(const tagKTJBLOCK* blocks, int32_t blockCount) {
    // Yields an empty list for null blocks, and skips blocks without items and tables without
    // cells. Each rectangle is copied, so the result does not depend on the blocks afterwards.
    std::vector<KTJRECT> lines;
    auto add = [&](const KTJLINE* l, int n) {
        for (int i = 0; i < n; ++i)
            lines.push_back({l[i].xmin, l[i].ymin, l[i].xmax, l[i].ymax});
    };
    for (int b = 0; blocks && b < blockCount; ++b) {
        const tagKTJBLOCK& blk = blocks[b];
        if (!blk.items) continue;
        if (blk.kind == 0) {
            add(static_cast<const KTJLINE*>(blk.items), blk.e_num);
        } else {
            const auto* t = static_cast<const KTJTABLE*>(blk.items);
            for (int c = 0; c < blk.e_num && t->cells; ++c)
                add(t->cells[c].items, t->cells[c].e_num);
        }
    }
    return lines;
}

// Shared body of is_updown_e2 and is_updown_e3. Answers 1 or 2 for the two ways up, 3 when there
// are no lines or the judge returns 0, and -2 when the judge fails. The resolution is passed on
// only when withResolution is set.
int32_t updown(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount,
               const TSTCHDIR_OPTIONS* resolution, bool withResolution) {
    const std::vector<KTJRECT> lines = linesOf(blocks, blockCount);
    if (lines.empty()) return 3;
    // The judge's input: 32-byte entries, ended by one whose first 16 bytes are all 0xFF.
    std::vector<int32_t> buffer(8 * (lines.size() + 2), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        buffer[8 * i] = lines[i].xmin;
        buffer[8 * i + 1] = lines[i].ymin;
        buffer[8 * i + 2] = lines[i].xmax;
        buffer[8 * i + 3] = lines[i].ymax;
    }
    // The end entry follows the last line directly. With 3 lines the buffer holds 40 integers and
    // the end mark fills indexes 24 to 27.
    for (int k = 0; k < 4; ++k)
        buffer[8 * lines.size() + size_t(k)] = -1;
    const int32_t n = int32_t(lines.size());
    const int32_t rc = withResolution
                           ? tstchdir_e2(bitmap->data, bitmap->rowbytes, n, buffer.data(), resolution)
                           : tstchdir_e(bitmap->data, bitmap->rowbytes, n, buffer.data());
    if (rc < 0) return -2;
    return rc == 0 ? 3 : rc == 1 ? 1 : 2;
}

} // namespace

extern "C" {

int32_t is_updown_e2(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount) {
    return updown(bitmap, blocks, blockCount, nullptr, false);
}

int32_t is_updown_e3(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount,
                     const TSTCHDIR_OPTIONS* resolution) {
    return updown(bitmap, blocks, blockCount, resolution, true);
}

// Answers -2 for missing input, a resolution of 140 dpi or less, or a failed judgement. An
// undecided 0 becomes 3, and other values pass through; the callers turn the bitmap when the
// answer is 2.
int32_t jdge_linedir(const KTJBITMAP* bitmap, const ARECT* area) {
    if (!bitmap || !area || bitmap->h_dpi <= 140 || bitmap->v_dpi <= 140) return -2;
    ABITMAP ab{};
    copystruct_ktjbmp2abmp(bitmap, &ab);
    const int a[4] = {area->x, area->y, area->w, area->h};
    const int d = mojiretu_no_muki(&ab, a, bitmap->h_dpi);
    if (d < 0) return -2;
    return d == 0 ? 3 : d;
}

// Maps a rectangle into the bitmap turned clockwise, where height is that of the bitmap before
// turning. The old bottom edge becomes the left edge: with height 100, (10,20)-(30,50) becomes
// (49,10)-(79,30). The copy is needed because each field is overwritten while others still depend
// on it.
void pv_rect_rot90(KTJRECT* r, void*, void*, int32_t height) {
    const KTJRECT o = *r;
    r->xmin = int16_t(height - 1 - o.ymax);
    r->ymin = int16_t(o.xmin);
    r->xmax = int16_t(height - 1 - o.ymin);
    r->ymax = int16_t(o.xmax);
}

// Joins boxes whose horizontal ranges touch or overlap, whatever their vertical distance, and
// returns how many remain at the front of the array. The limit is in hundredths of a pixel and
// applies to both sides of the joined box.
int32_t reduce_box_y_with_max(KTJBOX* boxes, int32_t count, int32_t limit) {
    constexpr uint16_t kAbsorbed = 16;
    for (int i = 0; i < count; ++i)
        boxes[i].flags &= uint16_t(~(8 | 16));
    std::qsort(boxes, size_t(count), sizeof(KTJBOX), sort_cmpb);
    // A box that has grown may now overlap one it was compared with earlier, so passes repeat
    // until one joins nothing. Each join absorbs a box, which guarantees an end.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < count; ++i) {
            KTJBOX& q = boxes[i];
            if (q.flags & kAbsorbed) continue;
            for (int j = i + 1; j < count; ++j) {
                KTJBOX& r = boxes[j];
                if ((r.flags & kAbsorbed) || !(r.xmax >= q.xmin && q.xmax >= r.xmin)) continue;
                const int x1 = std::min(q.xmin, r.xmin), x2 = std::max(q.xmax, r.xmax);
                const int y1 = std::min(q.ymin, r.ymin), y2 = std::max(q.ymax, r.ymax);
                // The added 100 counts the last pixel. With limit 15000, a joined box from 10 to
                // 159 measures exactly 15000 and is accepted, while 10 to 160 gives 15100 and
                // stays apart.
                if ((x2 - x1) * 100 + 100 > limit || (y2 - y1) * 100 + 100 > limit) continue;
                q.xmin = int16_t(x1), q.xmax = int16_t(x2), q.ymin = int16_t(y1), q.ymax = int16_t(y2);
                r.flags |= kAbsorbed;
                merged = true;
            }
        }
    }
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (!(boxes[i].flags & kAbsorbed)) boxes[n++] = boxes[i];
    return n;
}

// Counts small components lying below and above the middle of their lines, then picks one of four
// directions from the larger count and from where such components stand in the line. Answers 0
// when the counts are close and -2 when labelling fails.
int32_t is_updown_EnJ(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount) {
    std::vector<KTJRECT> lines;
    auto addLines = [&](const KTJLINE* l, int n) {
        for (int i = 0; i < n; ++i)
            lines.push_back({l[i].xmin, l[i].ymin, l[i].xmax, l[i].ymax});
    };
    for (int b = 0; b < blockCount; ++b) {
        const tagKTJBLOCK& blk = blocks[b];
        if (!blk.items) continue;
        if (blk.kind == 0) {
            addLines(static_cast<const KTJLINE*>(blk.items), blk.e_num);
        } else {
            const auto* t = static_cast<const KTJTABLE*>(blk.items);
            for (int c = 0; c < blk.e_num && t->cells; ++c)
                addLines(t->cells[c].items, t->cells[c].e_num);
        }
    }
    if (lines.empty()) return 3;
    int low = 0, high = 0, s1 = 0, s2 = 0;
    for (const KTJRECT& l : lines) {
        // The test runs before each line, so a count may pass 100 within a line, but no further
        // line is labelled after that.
        if (low > 100 || high > 100) break;
        const ARECT area{l.xmin, l.ymin, l.xmax - l.xmin, l.ymax - l.ymin};
        CLbl_data labels;
        if (area.w < 1 || area.h < 1) continue;
        if (lbl_main2(bitmap, &area, &labels) != 0) return -2;
        const int h = l.ymax - l.ymin, mid = l.ymin + h / 2;
        std::vector<KTJBOX> boxes;
        // Label rectangles are numbered from 1. Components 150 pixels or more apart between edges
        // are dropped first, so that a rule or picture does not swallow its neighbours in the
        // joining.
        for (int64_t i = 1; i <= labels.count; ++i) {
            const KRECT& k = labels.rects[i];
            if (k.x2 - k.x1 < 150 && k.y2 - k.y1 < 150)
                boxes.push_back(KTJBOX{0, 0, int16_t(k.x1), int16_t(k.y1), int16_t(k.x2), int16_t(k.y2)});
        }
        const int n = reduce_box_y_with_max(boxes.data(), int32_t(boxes.size()), 15000);
        for (int i = 0; i < n; ++i) {
            const KTJBOX& b = boxes[size_t(i)];
            // Only boxes lower than half the line count as small. For a line from 100 to 160, h is
            // 60 and mid is 130: a box at 145 to 155 has its centre at 150, beyond 140, and counts
            // as low. Centres from 120 to 140 count for neither side.
            if (b.ymax - b.ymin >= h / 2) continue;
            const int m = (b.ymin + b.ymax) / 2;
            // A lone box counts as first and not as last, so it adds to just one of s1 and s2.
            const bool first = i == 0, last = i == n - 1 && !first;
            if (m > mid + h / 6) {
                ++low;
                s1 += first;
                s2 += last;
            } else if (m < mid - h / 6) {
                ++high;
                s2 += first;
                s1 += last;
            }
        }
    }
    // Avoids dividing by zero. With both counts zero the ratio becomes 100 and the answer is 0;
    // with 5 high and none low it becomes 600 and high still wins.
    if (low == 0) ++low, ++high;
    const int q = high * 100 / low;
    if (q >= 85 && q <= 115) return 0;
    // s1 gathers low boxes at the start and high ones at the end, s2 the reverse. Together with
    // the larger count they separate directions 1 and 2 from 3 and 4.
    if (high < low) return s1 > s2 ? 2 : 1;
    return s1 > s2 ? 4 : 3;
}
}

namespace {

constexpr const char kSourceE[] = "ImgFrmwk/KELVAFrmwk/M7BDKNIS/SRC/KtjchdrE";

void traceE(const char* marker, int line, const char* text) {
    if (qv::layout::engine::state().logMode >= 3) qv::layout::engine::LogWrite(marker, kSourceE, line, text);
}

bool lowResolution(const KTJBITMAP* b) {
    return !b || b->h_dpi <= 140 || b->v_dpi <= 140;
}

// Both corners belong to the area, hence the added 1 in width and height.
ARECT areaOf(const KTJ_INF* a) {
    return ARECT{a->rcgarea.xmin, a->rcgarea.ymin, a->rcgarea.xmax - a->rcgarea.xmin + 1,
                 a->rcgarea.ymax - a->rcgarea.ymin + 1};
}

// The bitmap turned a clockwise quarter turn, its area turned with it; false when the turn fails.
struct Turned {
    ABMP_HANDLE handle = nullptr;
    KTJBITMAP bitmap{};
    ARECT area{};
    ~Turned() { abmp_free_handle(handle); }
    bool make(const KTJBITMAP& b, const KTJ_INF& a) {
        ABITMAP in{}, out{};
        copystruct_ktjbmp2abmp(&b, &in);
        handle = abmp_rotate90(&out, &in);
        if (!handle) return false;
        copystruct_abmp2ktjbmp(&out, &bitmap);
        // The horizontal resolution is given to both axes, so the turned bitmap passes or fails
        // the later resolution checks on that value alone.
        bitmap.h_dpi = bitmap.v_dpi = b.h_dpi;
        bitmap.depth = 1;
        KTJRECT r = a.rcgarea;
        pv_rect_rot90(&r, nullptr, nullptr, b.height);
        area = ARECT{r.xmin, r.ymin, r.xmax - r.xmin + 1, r.ymax - r.ymin + 1};
        return true;
    }
};

// Chooses the way-up test: E2 without a resolution, E3 with one, EnJ by the component counts of
// is_updown_EnJ.
enum class Judge { E2, E3, EnJ };

// Finds the line direction first, since the way-up tests need lines running across. Lines judged
// as 2 are examined on a turned copy and the answer is mapped back. Returns a direction, 0 when
// undecided, 9 when the line direction itself is undecided, and -2 on failure.
int32_t judgeLines(KTJ_INF* A, KTJBITMAP* B, Judge judge, const KTJBITMAP* pageImage) {
    if (lowResolution(B)) return -2;
    const ARECT area = areaOf(A);
    traceE("[TIME_S1]", __LINE__, "jdge_linedir Start");
    const int32_t d = jdge_linedir(B, &area);
    traceE("[TIME_E1]", __LINE__, "jdge_linedir End");
    if (d < 0) return -2;
    if (d == 3) return 9;
    tagKTJBLOCK block{};
    if (d != 2) {
        if (get_mojilines(B, &area, 1, &block) != 0) return -2;
        ABITMAP ab{};
        copystruct_ktjbmp2abmp(B, &ab);
        int32_t answer;
        if (judge == Judge::EnJ) {
            answer = is_updown_EnJ(&ab, &block, 1);
        } else {
            const TSTCHDIR_OPTIONS res{pageImage ? pageImage->h_dpi : B->h_dpi, {}};
            answer = judge == Judge::E3 ? is_updown_e3(&ab, &block, 1, &res) : is_updown_e2(&ab, &block, 1);
        }
        // Freeing the array is enough, because get_mojilines returns lines that hold rectangles
        // and no character lists.
        std::free(block.items);
        if (answer < 0) return -2;
        if (judge == Judge::EnJ) return answer;
        // On the unturned bitmap, answer 1 is direction 1, answer 2 is its opposite, direction 3,
        // and answer 3 means undecided.
        return answer == 1 ? 1 : answer == 3 ? 0 : 3;
    }
    Turned t;
    if (!t.make(*B, *A)) return -2;
    if (get_mojilines(&t.bitmap, &t.area, 1, &block) != 0) return -2;
    ABITMAP ab{};
    copystruct_ktjbmp2abmp(&t.bitmap, &ab);
    int32_t answer;
    if (judge == Judge::EnJ) {
        answer = is_updown_EnJ(&ab, &block, 1);
    } else {
        const TSTCHDIR_OPTIONS res{B->h_dpi, {}};
        answer = judge == Judge::E3 ? is_updown_e3(&ab, &block, 1, &res) : is_updown_e2(&ab, &block, 1);
    }
    std::free(block.items);
    if (answer < 0) return -2;
    if (judge == Judge::EnJ) {
        // Takes back the quarter turn by stepping one direction down with wrap-around: 1 becomes
        // 4, 2 becomes 1, 3 becomes 2 and 4 becomes 3, while 0 stays undecided.
        static const int32_t kMap[5] = {0, 4, 1, 2, 3};
        return answer >= 0 && answer <= 4 ? kMap[answer] : 0;
    }
    // The same step back for the other two tests: answer 1 becomes 4, and answer 2, which would be
    // direction 3 unturned, becomes 2.
    return answer == 1 ? 4 : answer == 3 ? 0 : 2;
}

} // namespace

extern "C" {

int32_t dodido_chdir_e(KTJ_INF* area, KTJBITMAP* bitmap) {
    qv::layout::engine::LogExtDodidoIn("dodido_chdir_e", area, bitmap, nullptr);
    const int32_t rc = area ? judgeLines(area, bitmap, Judge::E2, nullptr) : -2;
    qv::layout::engine::LogExtDodidoOut("dodido_chdir_e", rc);
    return rc;
}

// The placement is only logged. The page image contributes just its horizontal resolution, and
// only when the lines already run across; otherwise the tile's own value is used.
int32_t dodido_chdir_e2(KTJ_INF* tile, KTJBITMAP* tileBitmap, KTJ_INF* placement, KTJBITMAP* pageImage) {
    qv::layout::engine::LogExtDodidoIn("dodido_chdir_e2", tile, tileBitmap, placement);
    const int32_t rc = tile ? judgeLines(tile, tileBitmap, Judge::E3, pageImage) : -2;
    qv::layout::engine::LogExtDodidoOut("dodido_chdir_e2", rc);
    return rc;
}

int32_t dodido_chdir_EnJ(KTJ_INF* area, KTJBITMAP* bitmap) {
    qv::layout::engine::LogExtDodidoIn("dodido_chdir_EnJ", area, bitmap, nullptr);
    const int32_t rc = area ? judgeLines(area, bitmap, Judge::EnJ, nullptr) : -2;
    qv::layout::engine::LogExtDodidoOut("dodido_chdir_EnJ", rc);
    return rc;
}

// Delivers the lines instead of judging which way up they are. Returns 0 with out filled, 9 when
// the line direction is undecided, or -2. On success the caller must free the items of out.
int32_t dodido_chdir_e3(KTJ_INF* A, KTJBITMAP* B, KTJ_INF* second, void*, tagKTJBLOCK* out,
                        int32_t* lineDirection) {
    qv::layout::engine::LogExtDodidoIn("dodido_chdir_e3", A, B, second);
    int32_t rc = 0;
    if (!A || !out || !lineDirection || lowResolution(B)) {
        rc = -2;
    } else {
        const ARECT area = areaOf(A);
        const int32_t d = jdge_linedir(B, &area);
        if (d < 0) {
            rc = -2;
        } else {
            *lineDirection = d;
            if (d == 3) {
                rc = 9;
            } else if (d != 2) {
                rc = get_mojilines_g(B, &area, out) != 0 ? -2 : 0;
            } else {
                // For direction 2 the line rectangles in out refer to the turned bitmap, not to
                // the one passed in. They are plain copies, so they stay valid after the turned
                // image is released here.
                Turned t;
                rc = (!t.make(*B, *A) || get_mojilines_g(&t.bitmap, &t.area, out) != 0) ? -2 : 0;
            }
        }
    }
    qv::layout::engine::LogExtDodidoOut("dodido_chdir_e3", rc);
    return rc;
}
}
