/*
 * Fills a caller's fixed-capacity list of page regions and tidies it. The two main builders first
 * append the non-text areas, then the text; in the line-based one those earlier records act as
 * barriers that stop a growing text box. Text boxes are united line by line, duplicates and
 * absorbed boxes are zeroed and squeezed out, and the rest is sorted into reading order. The list
 * is the shared state throughout, so the order of appending matters: a record can only block text
 * that comes after it.
 */
#include "regions/ryouiki/RegionResults.h"

#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Corners are inclusive, so a box with xs equal to xe is one pixel wide.
struct Box {
    uint16_t xs, ys, xe, ye;
};

Box boxOf(const RyouikiResult& r) {
    return {r.xs, r.ys, r.xe, r.ye};
}

// Narrows to the 16 bits of a record, so line coordinates must lie within 0..65535 to keep their
// value.
Box boxOf(const TEXT_LINE& l) {
    return {uint16_t(l.left), uint16_t(l.top), uint16_t(l.right), uint16_t(l.bottom)};
}

// An all-zero box would drag the union to the page origin, so zeroed records have to be skipped
// before they get here.
Box unite(const Box& a, const Box& b) {
    return {std::min(a.xs, b.xs), std::min(a.ys, b.ys), std::max(a.xe, b.xe), std::max(a.ye, b.ye)};
}

// Sharing a single edge coordinate counts: spans 0..10 and 10..20 overlap, 0..10 and 11..20 do
// not.
bool overlaps(const Box& a, const Box& b) {
    return a.xs <= b.xe && b.xs <= a.xe && a.ys <= b.ye && b.ys <= a.ye;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.xs >= outer.xs && inner.ys >= outer.ys && inner.xe <= outer.xe && inner.ye <= outer.ye;
}

// The all-zero rectangle doubles as the mark of a deleted record, which compactZeroed later takes
// out.
bool isZero(const RyouikiResult& r) {
    return r.xs == 0 && r.ys == 0 && r.xe == 0 && r.ye == 0;
}

void setZero(RyouikiResult& r) {
    r.xs = r.ys = r.xe = r.ye = 0;
}

// Appends one record; the list never grows past its capacity.
RyouikiResult* append(RyouikiList* list, int kind, const Box& b, uint8_t attr1, uint8_t attr2) {
    // A full list yields null and the region is dropped silently; a caller that wants to touch the
    // new record must test for it.
    if (!list->records || list->count < 0 || list->count >= list->capacity) return nullptr;
    RyouikiResult& r = list->records[list->count++];
    r.kind = int16_t(kind);
    r.xs = b.xs;
    r.ys = b.ys;
    r.xe = b.xe;
    r.ye = b.ye;
    r.attr1 = attr1;
    r.attr2 = attr2;
    r.childCount = 0;
    r.children = nullptr;
    return &r;
}

Box boxOf(const Element* e) {
    return {e->xs, e->ys, e->xe, e->ye};
}

bool setEmpty(const Elemset* s) {
    return !s || s->count == 0;
}

void appendSet(RyouikiList* list, const Elemset* set, int kind, uint8_t attr2) {
    if (!set) return;
    for (uint16_t i = 0; i < set->count; ++i)
        append(list, kind, boxOf(set->items[i]), 255, attr2);
}

// True when a character of one of the block's lines lies wholly inside a hand-written region mark.
bool markedHandwritten(const Element* block, const RegionMark* regions, int regionCount) {
    if (!regions) return false;
    for (uint16_t l = 0; l < block->child.count; ++l) {
        const Element* line = block->child.items[l];
        for (uint16_t c = 0; c < line->child.count; ++c) {
            const Box b = boxOf(line->child.items[c]);
            for (int k = 0; k < regionCount; ++k) {
                const RegionMark& m = regions[k];
                if (m.flag != 1 && inside(b, Box{m.xs, m.ys, m.xe, m.ye})) return true;
            }
        }
    }
    return false;
}

// Used when a child array can't be allocated. The records themselves stay in the list; clearing
// pointer and count keeps a later release from freeing the same array twice.
void freeChildren(RyouikiList* list) {
    for (int i = 0; i < list->count && i < list->capacity; ++i) {
        GR_FREE(list->records[i].children);
        list->records[i].children = nullptr;
        list->records[i].childCount = 0;
    }
}

// Which records stop a running text region from growing into u.
enum class CutRule { kAll, kTail };

// Tests the grown box u against the records already in the list. Under kAll, text, tables, figures
// and both line kinds block it; under kTail, text and horizontal lines do not. Hand-written
// records block under neither rule.
bool cuts(const RyouikiList* list, const Box& u, CutRule rule) {
    for (int i = 0; i < list->count; ++i) {
        const RyouikiResult& r = list->records[i];
        const Box b = boxOf(r);
        if (r.kind == RYOU_FRAME) {
            // A frame may hold text, so a box wholly inside it can go on growing. Only a box that
            // touches or crosses the frame's border, or encloses the frame, is cut.
            if (overlaps(u, b) && !inside(u, b)) return true;
            continue;
        }
        const bool counted = rule == CutRule::kAll
                                 ? (r.kind >= 0 && r.kind <= 5)
                                 : (r.kind == RYOU_TABLE || r.kind == RYOU_FIGURE || r.kind == RYOU_LINE_V);
        if (counted && overlaps(u, b)) return true;
    }
    return false;
}

// Grows one box over consecutive lines and closes it when taking in the next line would hit a
// barrier; that line then starts the next box. The closed box is itself a text record, so under
// kAll it blocks later growth too.
void greedyMerge(RyouikiList* list, const TEXT_LINE* lines, int first, int n, CutRule rule, uint8_t attr1) {
    if (n <= 0) return;
    Box running = boxOf(lines[first]);
    for (int l = first; l < first + n; ++l) {
        const Box line = boxOf(lines[l]);
        const Box u = unite(running, line);
        if (cuts(list, u, rule)) {
            append(list, RYOU_TEXT, running, attr1, 15);
            running = line;
        } else {
            running = u;
        }
    }
    append(list, RYOU_TEXT, running, attr1, 15);
}

// Does the work for both DanResult and DanResult_Tate: merges the lines of each block into text
// regions without letting a box run over existing records or lines of later blocks. Negative line
// counts are taken as zero. The lines' number fields are overwritten on the way.
void danResult(int first, TEXT_LINE* lines, int blockCount, const int16_t* linesPerBlock, RyouikiList* list,
               int directionCode) {
    if (!lines || !linesPerBlock || blockCount <= 0) {
        ResultChk(list);
        return;
    }
    int end = first;
    for (int b = 0; b < blockCount; ++b) {
        // Every block is numbered, from 1, before any merging starts, because the merge below
        // looks ahead at the numbers of later blocks.
        for (int k = 0; k < linesPerBlock[b]; ++k)
            lines[end + k].number = b + 1;
        end += std::max<int>(linesPerBlock[b], 0);
    }
    int start = first;
    for (int b = 0; b < blockCount; ++b) {
        const int n = std::max<int>(linesPerBlock[b], 0);
        if (n == 0) continue;
        Box running = boxOf(lines[start]);
        for (int l = start; l < start + n; ++l) {
            const Box line = boxOf(lines[l]);
            const Box u = unite(running, line);
            bool cut = cuts(list, u, CutRule::kAll);
            // Lines of later blocks are not in the list yet, so cuts can't see them. Without this
            // look-ahead a box could swallow a neighbouring column that is still to be processed.
            for (int k = start + n; k < end && !cut; ++k)
                cut = lines[k].number > b + 1 && overlaps(u, boxOf(lines[k]));
            if (cut) {
                append(list, RYOU_TEXT, running, uint8_t(directionCode), 15);
                running = line;
            } else {
                running = u;
            }
        }
        append(list, RYOU_TEXT, running, uint8_t(directionCode), 15);
        start += n;
    }
    // A first line that already overlaps a record is cut against itself: it is appended once and
    // stays the running box, so it is appended again. This call removes such exact duplicates.
    ResultChk(list);
}

// Removes the zeroed records at or after first; returns how many went.
int compactZeroed(RyouikiList* list, int first) {
    // Slides the surviving records down in their present order. Child pointers move along with the
    // records, and slots beyond the new count keep stale copies that must not be released.
    int kept = first;
    for (int i = first; i < list->count; ++i) {
        if (isZero(list->records[i])) continue;
        if (kept != i) list->records[kept] = list->records[i];
        ++kept;
    }
    const int removed = list->count - kept;
    list->count = int16_t(kept);
    return removed;
}

} // namespace

extern "C" {

// Builds the list from element sets, one record per element and without merging. Returns 0 on
// success, also when every set is empty, and 1 when a child array can't be allocated; the records
// appended so far then remain, without children.
int AllResultNew(RyouikiList* list, int, const Elemset* texts, const Elemset* figures, const Elemset* tables,
                 const Elemset* ruledLines, const Elemset* frames, const Elemset* underlines,
                 const RegionMark* regions, int regionCount, int withChildren) {
    if (setEmpty(texts) && setEmpty(figures) && setEmpty(tables) && setEmpty(ruledLines) &&
        setEmpty(frames) && setEmpty(underlines))
        return 0;
    appendSet(list, figures, RYOU_FIGURE, 255);
    appendSet(list, tables, RYOU_TABLE, 255);
    appendSet(list, underlines, RYOU_LINE_H, 255);
    if (ruledLines)
        for (uint16_t i = 0; i < ruledLines->count; ++i) {
            const Element* e = ruledLines->items[i];
            append(list, e->kind == ELEM_RULE_H ? RYOU_LINE_H : RYOU_LINE_V, boxOf(e), 255, 15);
        }
    if (frames)
        for (uint16_t i = 0; i < frames->count; ++i) {
            const Element* e = frames->items[i];
            append(list, RYOU_FRAME, boxOf(e), 255, uint8_t(e->kind & 15));
        }
    if (!texts) return 0;
    for (uint16_t i = 0; i < texts->count; ++i) {
        const Element* e = texts->items[i];
        const bool handwritten = e->kind == ELEM_HANDWRITTEN || markedHandwritten(e, regions, regionCount);
        RyouikiResult* r =
            append(list, handwritten ? RYOU_HANDWRITTEN : RYOU_TEXT, boxOf(e), e->dir == 2 ? 1 : 0, 255);
        // A null r means the list was full; allocating children then would leave them without an
        // owner.
        if (!r || !withChildren || e->child.count == 0) continue;
        auto* children = static_cast<RyouikiChild*>(GR_CALLOC(e->child.count, sizeof(RyouikiChild)));
        if (!children) {
            freeChildren(list);
            return 1;
        }
        for (uint16_t k = 0; k < e->child.count; ++k) {
            const Element* line = e->child.items[k];
            children[k] = {line->xs, line->ys, line->xe, line->ye, uint8_t(line->dir == 2 ? 1 : 0), 0};
        }
        r->children = children;
        r->childCount = e->child.count;
    }
    return 0;
}

// Builds the list from area lists and a line array laid out as lead lines, blocks, tail lines.
// layout, keisen, underlines and lines may be null, but areas is read unchecked. The return value
// is 0 on every path.
int AllResult(RyouikiList* list, TEXT_LINE* lines, const DanLayout* layout, const AreaSet* areas,
              int direction, const KeisenList* keisen, const LB* underlines, int underlineCount) {
    // From here on 0 is horizontal and 1 vertical: input 2 becomes 1 and input 1 becomes 0. Other
    // values pass through and skip the final sorting.
    const int d = direction == 2 ? 1 : direction == 1 ? 0 : direction;
    const int entryCount = list->count;
    // The code is searched for among the first four entries, but the entry is then taken by
    // position, so each entry's code has to equal its index.
    auto carries = [areas](int code) {
        for (int i = 0; i < 4; ++i)
            if (areas->entry[i].code == code) return true;
        return false;
    };
    const AreaEntry* figures = carries(AREA_FIGURES) ? &areas->entry[AREA_FIGURES] : nullptr;
    const AreaEntry* tables = carries(AREA_TABLES) ? &areas->entry[AREA_TABLES] : nullptr;
    const AreaEntry* frames = carries(AREA_FRAMES) ? &areas->entry[AREA_FRAMES] : nullptr;
    auto count = [](const AreaEntry* e) { return e && e->areas ? int(e->count) : 0; };
    const int ruleCount = keisen && keisen->lines ? keisen->count : 0;
    const int lineUnderlines = underlines ? std::max(underlineCount, 0) : 0;
    const bool noLines =
        !layout || (layout->leadCount <= 0 && layout->blockCount == 0 && layout->tailCount <= 0);
    if (count(figures) + count(tables) + count(frames) == 0 && ruleCount == 0 && lineUnderlines == 0 &&
        noLines)
        return 0;

    for (int i = 0; i < count(figures); ++i) {
        const AreaRec& a = figures->areas[i];
        append(list, RYOU_FIGURE, {a.xs, a.ys, a.xe, a.ye}, 255, 255);
    }
    for (int i = 0; i < count(tables); ++i) {
        const AreaRec& a = tables->areas[i];
        append(list, RYOU_TABLE, {a.xs, a.ys, a.xe, a.ye}, 255, 255);
    }
    for (int i = 0; i < lineUnderlines; ++i) {
        const LB& u = underlines[i];
        append(list, RYOU_LINE_H, {u.xs, u.ys, u.xe, u.ye}, 255, 255);
    }
    for (int i = 0; i < ruleCount; ++i) {
        const AreaRec& a = keisen->lines[i];
        append(list, a.tag, {a.xs, a.ys, a.xe, a.ye}, 255, 15);
    }
    for (int i = 0; i < count(frames); ++i) {
        const AreaRec& a = frames->areas[i];
        append(list, RYOU_FRAME, {a.xs, a.ys, a.xe, a.ye}, 255, uint8_t(a.attr & 0xFF));
    }
    // Without lines the area records stay in the order they were appended, unsorted.
    if (!lines) return 0;

    const int lead = layout ? std::max<int>(layout->leadCount, 0) : 0;
    greedyMerge(list, lines, 0, lead, CutRule::kAll, uint8_t(d));
    int blockLines = 0;
    if (layout && layout->linesPerBlock) {
        for (int b = 0; b < layout->blockCount; ++b)
            blockLines += std::max<int>(layout->linesPerBlock[b], 0);
        if (d == 0)
            DanResult(lead, lines, layout->blockCount, layout->linesPerBlock, list, d, lead);
        else
            DanResult_Tate(lead, lines, layout->blockCount, layout->linesPerBlock, list, d, lead);
    }
    const int tail = layout ? std::max<int>(layout->tailCount, 0) : 0;
    // The tail starts after the lead and block lines: with 2 lead lines and blocks of 3 and 4 it
    // begins at index 9. The looser rule lets tail lines grow across text regions already made.
    greedyMerge(list, lines, lead + blockLines, tail, CutRule::kTail, uint8_t(d));

    // Merging unites boxes without asking cuts, so it is left out when a figure, frame or ruled
    // line is present. Records that were in the list on entry are not merged.
    if (count(figures) == 0 && count(frames) == 0 && ruleCount == 0) RyouInteg(list, entryCount);
    if (d == 0 || d == 1) {
        if (list->count > 1)
            std::qsort(list->records, size_t(list->count), sizeof(RyouikiResult),
                       d == 0 ? Ryouikicompare_y : Ryouikicompare_x);
        AreaRigLeftChange(list, 45, d);
    }
    return 0;
}

void DanResult(int first, TEXT_LINE* lines, int blockCount, const int16_t* linesPerBlock, RyouikiList* list,
               int directionCode, int) {
    danResult(first, lines, blockCount, linesPerBlock, list, directionCode);
}

void DanResult_Tate(int first, TEXT_LINE* lines, int blockCount, const int16_t* linesPerBlock,
                    RyouikiList* list, int directionCode, int) {
    danResult(first, lines, blockCount, linesPerBlock, list, directionCode);
}

// Unites overlapping text records from first onwards, the earlier one absorbing the later. A grown
// box may now reach a record it had already passed, so passes repeat until one removes nothing.
// With x spans 0..10, 12..20 and 9..13 on the same rows, the first pass gives 0..13 and 12..20,
// the second 0..20.
void RyouInteg(RyouikiList* list, int first) {
    first = std::max(first, 0);
    for (;;) {
        for (int i = first; i < list->count; ++i) {
            RyouikiResult& a = list->records[i];
            if (a.kind != RYOU_TEXT || isZero(a)) continue;
            for (int j = i + 1; j < list->count; ++j) {
                RyouikiResult& b = list->records[j];
                if (b.kind != RYOU_TEXT || isZero(b) || !overlaps(boxOf(a), boxOf(b))) continue;
                const Box u = unite(boxOf(a), boxOf(b));
                a.xs = u.xs;
                a.ys = u.ys;
                a.xe = u.xe;
                a.ye = u.ye;
                setZero(b);
            }
        }
        if (compactZeroed(list, first) == 0) break;
    }
}

// Only rectangles are compared, not kinds, so text with exactly the box of an earlier figure is
// dropped and the figure stays. Records that came in zeroed go as well.
void ResultChk(RyouikiList* list) {
    for (int i = 0; i < list->count; ++i) {
        const RyouikiResult& a = list->records[i];
        if (isZero(a)) continue;
        for (int j = i + 1; j < list->count; ++j) {
            RyouikiResult& b = list->records[j];
            if (b.xs == a.xs && b.ys == a.ys && b.xe == a.xe && b.ye == a.ye) setZero(b);
        }
    }
    compactZeroed(list, 0);
}

// Corrects the sorted order of text regions that start at nearly the same height (or, when
// vertical, at nearly the same right edge), putting the left (or upper) one first. With distance
// 45, tops at 100 and 180 differ by 80, below 90, so a later region wholly to the left is
// exchanged; a difference of 90 is not. Each exchange moves a smaller start coordinate forward, so
// the loop ends.
void AreaRigLeftChange(RyouikiList* list, int distance, int vertical) {
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i < list->count; ++i) {
            RyouikiResult& a = list->records[i];
            if (a.kind != RYOU_TEXT) continue;
            for (int j = i + 1; j < list->count; ++j) {
                RyouikiResult& b = list->records[j];
                if (b.kind != RYOU_TEXT) continue;
                const bool swap = vertical ? (int(a.xe) - int(b.xe) < 2 * distance && b.ye < a.ys)
                                           : (int(b.ys) - int(a.ys) < 2 * distance && b.xe < a.xs);
                if (!swap) continue;
                // Only the rectangles trade places; kind, attributes and children stay with their
                // slots.
                std::swap(a.xs, b.xs);
                std::swap(a.ys, b.ys);
                std::swap(a.xe, b.xe);
                std::swap(a.ye, b.ye);
                exchanged = true;
            }
        }
    }
}

// Writes from slot 0 but raises count from its current value, so the list must come in empty. The
// child fields are not set here.
void WakuResult(const AreaRec* frames, int count, RyouikiList* list) {
    for (int i = 0; i < count && i < list->capacity; ++i) {
        const AreaRec& f = frames[i];
        RyouikiResult& r = list->records[i];
        r.kind = RYOU_FRAME;
        r.xs = f.xs;
        r.ys = f.ys;
        r.xe = f.xe;
        r.ye = f.ye;
        r.attr1 = 255;
        r.attr2 = uint8_t(f.attr & 0xFF);
        ++list->count;
    }
}

// Exchanges neighbouring rectangles when the first is at least four fifths of height tall and the
// next starts above its bottom and lies wholly to its left. For height 50 the limit is 40.
void LineRigLeftChange(uint16_t* rects, int count, int height) {
    const int limit = 4 * height / 5;
    for (int i = 0; i + 1 < count; ++i) {
        uint16_t* r = rects + 4 * i;
        uint16_t* next = r + 4;
        if (r[3] - r[1] >= limit && next[1] < r[3] && next[2] < r[0]) {
            for (int k = 0; k < 4; ++k)
                std::swap(r[k], next[k]);
            // Steps past the exchanged pair, so a rectangle moves at most one place per call.
            ++i;
        }
    }
}

// Top edge ascending. The 16-bit values are widened first, so the difference can't overflow; equal
// tops come out in no fixed order, since qsort isn't stable.
int Ryouikicompare_y(const void* lhs, const void* rhs) {
    return int(static_cast<const RyouikiResult*>(lhs)->ys) - int(static_cast<const RyouikiResult*>(rhs)->ys);
}

// Right edge descending, because vertical text is read from right to left.
int Ryouikicompare_x(const void* lhs, const void* rhs) {
    return int(static_cast<const RyouikiResult*>(rhs)->xe) - int(static_cast<const RyouikiResult*>(lhs)->xe);
}

} // extern "C"
