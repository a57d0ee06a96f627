// Text domains of the character-based text blocks: space insertion over the line strings of each
// domain group, and one-character domains for the characters no block took.
#include "regions/ryouiki/Segment4Text.h"

#include "api/Engine.h"
#include "api/Results.h"
#include "block/LangPath.h"
#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"
#include "lineexe/SizeHisto.h"
#include "recog/Classify.h"
#include "tables/celllink/Segment4.h"
#include "text/TextForm.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns grouped character elements into output domains: make_domain4_emf takes one group of lines
// at a time, lays it out as a TEXT_LINE list, measures the free space round its characters, lets
// apiform_area insert space records and pairs the result with the input characters again. An
// element's flag is the index of its input record and ties these steps together. Element areas are
// relative to the page area, so ox and oy are added on output. The other path, check_list_emf,
// wraps each leftover character in its own character, line and block and sends it through the same
// make_domain4_emf.
bool specialCode(uint16_t c) {
    return c == 10 || c == 11 || c == 12 || c == 32 || c == 0xFFFD || c == 0xFFFE || c == 0xFFFF ||
           c == 0x8140;
}

// Narrower than specialCode: check_list_emf drops just these two blanks, so a leftover character
// with another special code still gets a domain.
bool spaceCode(uint16_t c) {
    return c == 0x0020 || c == 0x8140;
}

uint32_t codeWord(const VUMOOCR_CHAR& c) {
    return makeCand(c.cand[0].code, c.cand[0].distance);
}

// The sums are cut to 16 bits, so area plus offset has to stay within 65535.
VUMOOCR_AREA shiftedBy(VUMOOCR_AREA a, uint16_t x, uint16_t y) {
    return VUMOOCR_AREA{uint16_t(a.left + x), uint16_t(a.top + y), uint16_t(a.right + x),
                        uint16_t(a.bottom + y)};
}

// Compares pointers, so two elements with equal rectangles count as different.
bool holds(const Elemset& set, const Element* e) {
    for (uint16_t i = 0; i < set.count; ++i)
        if (set.items[i] == e) return true;
    return false;
}

// A domain's character array: the space-inserted records, each real character with the rectangle of
// the input record it pairs with, then the terminator. 0, 1 or 14.
int32_t domainChars(const FormResult& form, const Element* group, const VUMOOCR_CHAR* chars, uint16_t ox,
                    uint16_t oy, VUMOOCR_CHAR** out) {
    // One record more than the form holds, for the terminator; zero filling leaves the rectangles
    // of special records at 0.
    auto* records = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(size_t(form.count) + 1, sizeof(VUMOOCR_CHAR)));
    if (!records) return 1;
    uint16_t line = 0, member = 0;
    // Walks the lines and their members in the order make_string_emf laid them out, passing over
    // empty lines, so the nth real record meets the nth member.
    auto nextBase = [&]() -> const Element* {
        while (line < group->child.count) {
            const Elemset& m = group->child.items[line]->child;
            if (member < m.count) return m.items[member++];
            ++line;
            member = 0;
        }
        return nullptr;
    };
    for (uint16_t i = 0; i < form.count; ++i) {
        const VUMOOCR_CHAR& f = form.records[i];
        VUMOOCR_CHAR& r = records[i];
        r.cand[0] = f.cand[0];
        r.certainty = f.certainty;
        // An inserted space or a line end has no member behind it, and taking one here would shift
        // the later pairs. With members A, B and records A, space, B, the space is skipped and B
        // still gets the second member.
        if (specialCode(f.cand[0].code)) continue;
        const Element* base = nextBase();
        // More real records than members: the form no longer matches the group, and no pairing can
        // be relied on.
        if (!base) {
            GR_FREE(records);
            return 14;
        }
        // The input record's rectangle is already in page coordinates, while rect2 comes from the
        // layout of area-relative elements and needs the offset.
        r.rect = chars[uint16_t(base->flag)].rect;
        r.rect2 = shiftedBy(f.rect2, ox, oy);
    }
    records[form.count].cand[0].code = VUMOOCR_CODE_DOMAIN_END;
    records[form.count].certainty = 1;
    *out = records;
    return 0;
}

} // namespace

extern "C" {

// Also called on half-built lists, where a line's arrays may still be null.
void free_string_emf(TEXT_LINE* first) {
    while (first) {
        TEXT_LINE* next = first->next;
        GR_FREE(first->rects);
        GR_FREE(first->cands);
        GR_FREE(first);
        first = next;
    }
}

// Builds one TEXT_LINE per line group, in group order. The caller owns the list; on failure it is
// released here and *first is null.
int32_t make_string_emf(TEXT_LINE** first, const Element* group, int32_t dir, const VUMOOCR_CHAR* chars) {
    *first = nullptr;
    TEXT_LINE** tail = first;
    for (uint16_t g = 0; g < group->child.count; ++g) {
        const Element* lineGroup = group->child.items[g];
        auto* s = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
        if (!s) {
            free_string_emf(*first);
            *first = nullptr;
            return 1;
        }
        *tail = s;
        // The line is linked in before its arrays are allocated, so free_string_emf reaches it
        // when one of them fails.
        tail = &s->next;
        s->direction = int16_t(dir);
        s->left = int16_t(lineGroup->xs), s->top = int16_t(lineGroup->ys);
        s->right = int16_t(lineGroup->xe), s->bottom = int16_t(lineGroup->ye);
        const uint16_t n = lineGroup->child.count;
        // An empty line group stays in the list with count 0 and null arrays; the later steps loop
        // on count and pass over it.
        if (n == 0) continue;
        s->rects = static_cast<RECT_NODE*>(GR_CALLOC(n, sizeof(RECT_NODE)));
        // Every character has kLineCandidates slots, of which the first is filled below and the
        // others stay zero.
        s->cands = static_cast<uint32_t*>(GR_CALLOC(size_t(n) * kLineCandidates, sizeof(uint32_t)));
        if (!s->rects || !s->cands) {
            free_string_emf(*first);
            *first = nullptr;
            return 1;
        }
        s->count = int16_t(n);
        for (uint16_t i = 0; i < n; ++i) {
            const Element* m = lineGroup->child.items[i];
            RECT_NODE& r = s->rects[i];
            // The links point into the same array, so the nodes are released together with rects
            // and not one by one.
            r.next = i + 1 < n ? &s->rects[i + 1] : nullptr;
            r.prev = i > 0 ? &s->rects[i - 1] : nullptr;
            r.x = int16_t(m->xs), r.y = int16_t(m->ys);
            // Widths and heights in pixels, as the line records count them.
            r.width = int16_t(m->xe - m->xs + 1), r.height = int16_t(m->ye - m->ys + 1);
            // The flag is a signed 16-bit field holding an unsigned index: 40000 is stored as
            // -25536, and the cast gives 40000 back.
            s->cands[size_t(i) * kLineCandidates] = codeWord(chars[uint16_t(m->flag)]);
        }
    }
    return 0;
}

// Fills the four space values of each character from its neighbours in the line. One node buffer,
// sized for the longest line, serves the whole list.
int32_t set_spacearea_emf(TEXT_LINE* first) {
    int16_t longest = 0;
    for (const TEXT_LINE* s = first; s; s = s->next)
        longest = std::max(longest, s->count);
    if (longest <= 0) return 0;
    auto* nodes = static_cast<SEGINFO*>(GR_CALLOC(size_t(longest), sizeof(SEGINFO)));
    if (!nodes) return 1;
    for (TEXT_LINE* s = first; s; s = s->next) {
        // The direction decides which side is measured below, so a value other than 1 or 2 cannot
        // be handled.
        if (s->direction != 1 && s->direction != 2) {
            GR_FREE(nodes);
            return 14;
        }
        int16_t size = 0;
        for (int16_t i = 0; i < s->count; ++i) {
            const RECT_NODE& r = s->rects[i];
            SEGINFO& n = nodes[i];
            n = SEGINFO{};
            // Links end at this line's own count, so nodes left over from a longer earlier line
            // are not reached.
            n.next = i + 1 < s->count ? &nodes[i + 1] : nullptr;
            n.prev = i > 0 ? &nodes[i - 1] : nullptr;
            n.first = n.last = i;
            n.left = r.x, n.top = r.y;
            // Back from a pixel count to an inclusive edge: x 10 with width 10 ends at 19.
            n.right = int16_t(r.x + r.width - 1), n.bottom = int16_t(r.y + r.height - 1);
            // The largest extent across the line: height for direction 1, width for direction 2.
            size = std::max<int16_t>(size, s->direction == 1 ? int16_t(r.height - 1) : int16_t(r.width - 1));
        }
        // A separate pass, because getspacearea receives a node linked to its next neighbour,
        // which must be filled by then.
        for (int16_t i = 0; i < s->count; ++i) {
            int16_t area[4] = {};
            getspacearea(&nodes[i], area, s, 0, size);
            RECT_NODE& r = s->rects[i];
            r.spaceLeft = area[0], r.spaceTop = area[1], r.spaceRight = area[2], r.spaceBottom = area[3];
        }
    }
    GR_FREE(nodes);
    return 0;
}

// Derives a typical character width and height for the group and hands them to apiform_area, which
// writes the records to out. A group without characters gives an empty form and 0; the caller
// frees out->records.
int32_t get_string_inserted_spaces_emf(FormResult* out, TEXT_LINE* first, const Element* group, int32_t dir) {
    *out = FormResult{};
    int32_t total = 0;
    for (const TEXT_LINE* s = first; s; s = s->next)
        total += std::max<int16_t>(s->count, 0);
    if (total == 0) return 0;
    auto* labels = static_cast<LB*>(GR_CALLOC(size_t(total), sizeof(LB)));
    if (!labels) return 1;
    int32_t k = 0;
    int32_t widest = 0, tallest = 0;
    // Labels are numbered from 1 in 16 bits, so at most 65535 characters take part in the
    // measures.
    for (const TEXT_LINE* s = first; s; s = s->next)
        for (int16_t i = 0; i < s->count && k < 65535; ++i, ++k) {
            const RECT_NODE& r = s->rects[i];
            labels[k] = LB{uint16_t(k + 1),
                           uint16_t(r.x),
                           uint16_t(r.y),
                           uint16_t(r.x + r.width - 1),
                           uint16_t(r.y + r.height - 1),
                           0,
                           0};
            // Kept as edge differences, one less than the pixel count.
            widest = std::max<int32_t>(widest, r.width - 1);
            tallest = std::max<int32_t>(tallest, r.height - 1);
        }
    // The measures: the frequent size, at least three quarters of the largest.
    auto measure = [&](int selector, int largestSide, int32_t* value) -> int32_t {
        uint16_t* histogram = nullptr;
        int largest = 0, peak = 0, lower = 0, upper = 0, error = 0;
        int32_t rc = size_histo(labels, uint16_t(k), &histogram, &largest, &peak, selector);
        if (rc == 0) {
            const int frequent = most_freq3(histogram, largest, peak, &lower, &upper, &error);
            rc = error;
            *value = std::max(frequent, 3 * largestSide / 4);
        }
        // Released ahead of the error test, so both outcomes free it.
        GR_FREE(histogram);
        if (rc != 0) return int32_t(MakeErrCode(&rc, 0x30000));
        // A size of 0 gives the layout nothing to measure by and is reported as an error of its
        // own.
        return *value == 0 ? 0x30008 : 0;
    };
    int32_t width = 0, height = 0;
    // Selector 2 goes with the widths and selector 1 with the heights; the height is skipped once
    // the width has failed.
    int32_t rc = measure(2, widest, &width);
    if (rc == 0) rc = measure(1, tallest, &height);
    if (rc == 0) {
        const int16_t area[4] = {int16_t(group->xs), int16_t(group->ys), int16_t(group->xe),
                                 int16_t(group->ye)};
        const int32_t spaceFlag = (glyphread::gCharSet & glyphread::kCharSetShiftJis) ? 0 : 1;
        rc = apiform_area(first, out, area, dir, height, width, 0, spaceFlag, 0);
    }
    GR_FREE(labels);
    return rc;
}

// Makes one domain per group, in group order. The outputs are set only when all groups succeed;
// the caller then owns the array and the character array of each domain.
int32_t make_domain4_emf(const Elemset* groups, const VUMOOCR_CHAR* chars, int32_t dir, uint16_t ox,
                         uint16_t oy, VUMOOCR_DOMAIN4** domains, uint16_t* count) {
    *domains = nullptr;
    *count = 0;
    if (!groups || groups->count == 0) return 0;
    auto* out = static_cast<VUMOOCR_DOMAIN4*>(GR_CALLOC(groups->count, sizeof(VUMOOCR_DOMAIN4)));
    if (!out) return 1;
    int32_t made = 0, rc = 0;
    for (uint16_t g = 0; g < groups->count && rc == 0; ++g) {
        const Element* group = groups->items[g];
        TEXT_LINE* strings = nullptr;
        FormResult form{};
        rc = make_string_emf(&strings, group, dir, chars);
        if (rc == 0) rc = set_spacearea_emf(strings);
        if (rc == 0) rc = get_string_inserted_spaces_emf(&form, strings, group, dir);
        // Ownership passes to the domain below; on failure domainChars has already freed it and
        // this stays null.
        VUMOOCR_CHAR* records = nullptr;
        if (rc == 0) rc = domainChars(form, group, chars, ox, oy, &records);
        if (rc == 0) {
            VUMOOCR_DOMAIN4& d = out[made++];
            d.kind = 0;
            d.area = shiftedBy(VUMOOCR_AREA{group->xs, group->ys, group->xe, group->ye}, ox, oy);
            d.attribute1 = uint8_t(dir);
            d.chars = records;
        }
        // The form and the strings are working data of this group and go on success as well as on
        // failure.
        GR_FREE(form.records);
        free_string_emf(strings);
    }
    if (rc != 0) {
        // made counts the finished domains, so just those entries have character arrays to
        // release.
        Free_domain4_emf(out, made);
        return rc;
    }
    *domains = out;
    *count = uint16_t(made);
    return 0;
}

// Puts a new parent with the area of e around it and adds that parent to set. A null e gives 0
// with *created null, so callers must pass a real element if they use the result.
int32_t add_element_having_element_as_children_emf(Elemset* set, Element* e, uint16_t kind, uint16_t state,
                                                   uint16_t dir, Element** created) {
    *created = nullptr;
    if (!e) return 0;
    Element* n = CreateElement(kind, state, dir);
    if (!n) return 1;
    CopyElementArea(e, n);
    // When either step fails, n is in no set that would release it later, so it is deleted here.
    if (AddElemset(&n->child, e) || AddElemset(set, n)) {
        DelElement(n);
        return 1;
    }
    *created = n;
    return 0;
}

// Tests whether the block covers at least three quarters of the line. A line spanning 100 by 20
// needs 1500: an overlap of 80 by 20 gives 1600 and passes, 70 by 20 gives 1400 and fails.
int32_t guess_element_contained_emf(const Element* block, const Element* line) {
    OV_INFO_EMF ov;
    set_ov_info_emf(&ov, block, const_cast<Element*>(line));
    return ov.area >= 0.75 * double(line->xe - line->xs) * double(line->ye - line->ys) ? 1 : 0;
}

// Hangs a base into the tree from below: its character, then that character's line, then a block.
// Levels that exist are reused and missing ones created, so a base already in a block changes
// nothing.
int32_t add_base_elem_to_dan_set_emf(Element* base, Elemset* characters, Elemset* lines, Elemset* blocks) {
    Element* ch = nullptr;
    for (uint16_t i = 0; i < characters->count && !ch; ++i)
        if (holds(characters->items[i]->child, base)) ch = characters->items[i];
    const bool found = ch != nullptr;
    if (!ch && add_element_having_element_as_children_emf(characters, base, ELEM_MOJI, ELEM_FREE, 0, &ch))
        return 1;
    Element* line = nullptr;
    // The search runs only for a character that was already there; one just created cannot be in a
    // line yet.
    for (uint16_t i = 0; found && i < lines->count && !line; ++i)
        if (holds(lines->items[i]->child, ch)) line = lines->items[i];
    if (!line && add_element_having_element_as_children_emf(lines, ch, ELEM_GYOU, ELEM_FREE, 0, &line))
        return 1;
    // Lines are matched by id here. A line that already belongs to a block must not be added to a
    // second one, or its characters would come out twice.
    for (uint16_t b = 0; b < blocks->count; ++b) {
        const Elemset& children = blocks->items[b]->child;
        for (uint16_t i = 0; i < children.count; ++i)
            if (children.items[i]->id == line->id) return 0;
    }
    for (uint16_t b = 0; b < blocks->count; ++b) {
        Element* block = blocks->items[b];
        if (!guess_element_contained_emf(block, line)) continue;
        if (AddElemset(&block->child, line)) return 1;
        // The block grows to take in the part of the line that stuck out, so later containment
        // tests see the larger area.
        block->xs = std::min(block->xs, line->xs), block->ys = std::min(block->ys, line->ys);
        block->xe = std::max(block->xe, line->xe), block->ye = std::max(block->ye, line->ye);
        return 0;
    }
    Element* block = nullptr;
    // No block covers enough of the line, so it becomes a block of its own with direction 1.
    return add_element_having_element_as_children_emf(blocks, line, ELEM_DAN, ELEM_FREE, 1, &block);
}

// A nonzero mark means that the character is already taken. Each remaining one becomes a domain of
// its own, appended after the existing domains; result stays untouched until the joined array is
// ready, though blanks are marked even if a later step fails.
int32_t check_list_emf(const VUMOOCR_CHAR* chars, int32_t count, int32_t* marks,
                       VUMOOCR_SEGMENT4_RESULT* result) {
    if (!chars || !marks || count <= 0) return 0;
    int32_t left = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (marks[i] == 0 && spaceCode(chars[i].cand[0].code)) marks[i] = 1;
        if (marks[i] == 0) ++left;
    }
    // With nothing left over, the result keeps its array and no allocation is made.
    if (left == 0) return 0;
    // The count of single domains is a signed 16-bit value.
    if (left > 0x7FFF) return 8;
    auto* singles = static_cast<VUMOOCR_DOMAIN4*>(GR_CALLOC(size_t(left), sizeof(VUMOOCR_DOMAIN4)));
    if (!singles) return 1;
    int32_t made = 0, rc = 0;
    for (int32_t i = 0; i < count && rc == 0; ++i) {
        if (marks[i] != 0) continue;
        const VUMOOCR_AREA& r = chars[i].rect;
        Element* base = CreateElementRect(ELEM_BASE, ELEM_FREE, 0, r.left, r.top, r.right, r.bottom);
        if (!base) {
            rc = 1;
            break;
        }
        // The base's record is looked up relative to its own, so lists longer than 16-bit
        // indices reach stay right.
        base->flag = 0;
        Elemset cs, ls, bs;
        InitElemset(&cs);
        InitElemset(&ls);
        InitElemset(&bs);
        rc = add_base_elem_to_dan_set_emf(base, &cs, &ls, &bs);
        // Four fresh sets and one base must give exactly one character; anything else means the
        // tree was not built as expected.
        if (rc == 0 && cs.count != 1) rc = 14;
        if (rc == 0) {
            // make_string_emf reads the flag from the line's members, which are characters here
            // and not bases.
            cs.items[0]->flag = base->flag;
            // The block's lines are the line groups, their characters the members.
            VUMOOCR_DOMAIN4* one = nullptr;
            uint16_t n = 0;
            // chars + i makes index 0 this character's record. The offsets are 0 because the
            // rectangles were taken from the records in page coordinates.
            rc = make_domain4_emf(&bs, chars + i, 1, 0, 0, &one, &n);
            if (rc == 0 && n != 1) {
                Free_domain4_emf(one, n);
                rc = 14;
            } else if (rc == 0) {
                // The domain moves over with its character array, so the one-entry array alone is
                // freed.
                singles[made++] = one[0];
                GR_FREE(one);
            }
        }
        // Blocks, lines and characters go before the base they refer to, and in every outcome.
        DelElemset(&bs);
        DelElemset(&ls);
        DelElemset(&cs);
        DelElement(base);
    }
    if (rc != 0) {
        Free_domain4_emf(singles, made);
        return rc;
    }
    // A new array is filled before the old one is freed, so a failed allocation leaves the
    // existing domains usable.
    auto* grown = static_cast<VUMOOCR_DOMAIN4*>(
        GR_CALLOC(size_t(result->domainCount) + size_t(made), sizeof(VUMOOCR_DOMAIN4)));
    if (!grown) {
        Free_domain4_emf(singles, made);
        return 1;
    }
    if (result->domains && result->domainCount > 0)
        std::memcpy(grown, result->domains, sizeof(VUMOOCR_DOMAIN4) * result->domainCount);
    std::memcpy(grown + result->domainCount, singles, sizeof(VUMOOCR_DOMAIN4) * size_t(made));
    GR_FREE(result->domains);
    GR_FREE(singles);
    result->domains = grown;
    result->domainCount = uint16_t(result->domainCount + made);
    return 0;
}

} // extern "C"
