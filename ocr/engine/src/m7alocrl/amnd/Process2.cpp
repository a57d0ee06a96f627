// The second driver: a string that comes with the engine's segment path of its line. Each segment's
// path nodes become a lattice of their distinct candidates, the analyser's reading marks the chosen
// nodes, the keywords of the user dictionary found in the segment are appended to the caller's
// keyword text, and the chosen nodes are written back as elements.
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Keywords.h"
#include "m7alocrl/amnd/Module.h"

#include "glyphread/Memory.h"
#include "language/NounKeyword.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/ozne/UserDict.h"
#include "m7alocrl/qzl/Qzl.h"

#include <cstring>

using namespace glyphread::morph;

namespace glyphread::amnd {

namespace {

// Both values live in the kind field. A node starts with the kind of its path node, and lelem_out
// raises its own copy to kChosenNode; the path node keeps its kind.
constexpr int16_t kCharNode = 5, kChosenNode = 6;
constexpr int kUndef = 222;

// One candidate of one path node. The nodes of a segment lie in one array in path order and are
// also linked by next, so candidates of the same path node are neighbours and share start and end.
// Offsets count from the segment's first character node, with end exclusive.
struct SEG_ELEM {
    uint16_t appid;
    SEG_ELEM* next;
    LANG_PATH_NODE* node;
    uint16_t start;
    uint16_t end;
    uint16_t code;
    float distance;
    uint16_t cand_index;
    uint16_t cost;
    int16_t value;
    // Code as it stood before ck_size could rewrite it, or 0 when ck_size reports kFromFull.
    // out_put_lelem writes this code back in place of code when it is not 0.
    uint16_t half_source;
    uint16_t breaks, full_spaces, half_spaces, separator;
    int16_t kind;
};

// Only the first candidate decides, so a node whose first code is 0xFFFD or 0xFFFF is passed over
// even if later candidates are usable. Building, marking and the walk in amnd_syori2 all rely on
// this one test and so agree on which nodes count.
bool isCharNode(const LANG_PATH_NODE* n) {
    const uint16_t c = n->cand[0].code;
    return n->kind == kCharNode && c != 0xFFFD && c != 0xFFFF;
}

// The next character node from n on.
LANG_PATH_NODE* nextChar(LANG_PATH_NODE* n) {
    while (n && !isCharNode(n))
        n = n->next;
    return n;
}

// seg2lelem0: the distinct candidates of one path node (at most four) as lattice nodes.
void seg2lelem0(LANG_PATH_NODE* node, SEG_ELEM** cursor, uint16_t base) {
    uint16_t seen[10];
    int seenCount = 0, made = 0;
    // Repeats do not use up the limit of four, so the scan goes on to later candidates. The caller
    // reserves four lattice nodes per character node, which is why made must stay within 4.
    for (int n = 1; n <= 10 && made < 4; ++n) {
        uint16_t code = node->cand[n - 1].code;
        if (code == 0) break;
        const uint16_t raw = code;
        // The comparison with seen comes after this call, so two candidates that differ only
        // before ck_size rewrites them count as one.
        const uint8_t origin = ck_size(&code);
        bool repeated = false;
        for (int s = 0; s < seenCount; ++s)
            repeated = repeated || seen[s] == code;
        if (repeated) continue;
        seen[seenCount++] = code;
        SEG_ELEM* e = *cursor;
        // The rank counts from 1 in the original candidate list, gaps included: codes A, A, B give
        // nodes with ranks 1 and 3. Rank 1 therefore marks the first candidate wherever appid is
        // tested.
        e->appid = uint16_t(n);
        e->node = node;
        e->start = uint16_t(node->start - base);
        // Adding 1 makes the end exclusive. With base 10, a node from 12 to 12 becomes 2 to 3,
        // which joins the next node starting at 3.
        e->end = uint16_t(node->end - base + 1);
        e->code = code;
        e->distance = node->cand[n - 1].distance;
        e->cand_index = uint16_t(n - 1);
        e->cost = uint16_t(rec_cost(n, node->cand[n - 1].distance, n == 1 ? 0 : node->cand[0].distance));
        e->value = node->value;
        e->kind = node->kind;
        e->half_source = origin == kFromFull ? 0 : raw;
        // Links to the following slot before it is known whether that slot will be filled. The
        // caller has to cut the link of the last node once the whole segment is built.
        e->next = e + 1;
        ++*cursor;
        ++made;
    }
}

// lelem_out: the positions' counts onto the nodes, and the nodes of the chosen reading marked.
void lelem_out(SEG_ELEM* nodes, const LANG_WORD* words, const CHAR_POS* positions, int n) {
    // One group is all nodes with the same start, that is one path node. A position with mark set
    // covers two groups, so rec moves on only after the second one; markGroup is true while that
    // second group is handled.
    int rec = 0;
    bool markGroup = false;
    SEG_ELEM* previousGroup = nullptr;
    for (SEG_ELEM* e = nodes; e && rec < n;) {
        SEG_ELEM* groupEnd = e;
        while (groupEnd && groupEnd->start == e->start)
            groupEnd = groupEnd->next;
        const CHAR_POS& r = positions[rec];
        for (SEG_ELEM* g = e; g != groupEnd; g = g->next) {
            g->separator = r.separator;
            // The second group of a marked position keeps its zero counts; otherwise the same
            // breaks and spaces would be written out twice.
            if (!markGroup) {
                g->breaks = r.breaks;
                g->full_spaces = r.full_spaces;
                g->half_spaces = r.half_spaces;
            }
        }
        // The separator belongs behind the whole position, so it is taken off the first group once
        // the second has received it.
        if (markGroup)
            for (SEG_ELEM* g = previousGroup; g && g != e; g = g->next)
                g->separator = 0;
        if (r.mark && !markGroup) {
            markGroup = true;
        } else {
            markGroup = false;
            ++rec;
        }
        previousGroup = e;
        e = groupEnd;
    }
    for (const LANG_WORD* w = words; w; w = w->next) {
        bool whole = false;
        // A word of this category is taken as a whole only if the nodes inside it include one at
        // its start and a character node that reaches its end. Otherwise it falls through to the
        // matching by edges below.
        if (w->category == kUndef) {
            bool starts = false, reaches = false;
            for (SEG_ELEM* e = nodes; e; e = e->next) {
                if (e->start < w->start || e->end > w->end) continue;
                starts = starts || e->start == w->start;
                reaches = reaches || (e->end == w->end && isCharNode(e->node));
            }
            whole = starts && reaches;
        }
        if (whole) {
            // No single candidates are looked up for such a word: the first candidate of each
            // character node inside its range is chosen.
            for (SEG_ELEM* e = nodes; e; e = e->next)
                if (e->start >= w->start && e->end <= w->end && e->appid == 1 && isCharNode(e->node))
                    e->kind = kChosenNode;
            continue;
        }
        for (int k = 0; k < w->edge_count; ++k) {
            const uint16_t start = w->boundaries[k];
            // Each edge ends where the next begins, and the last ends with the word. Boundaries 3
            // and 4 in a word ending at 6 give the edges 3 to 4 and 4 to 6. A node must match both
            // offsets and the rank to be chosen.
            const uint16_t end = k + 1 < w->edge_count ? w->boundaries[k + 1] : w->end;
            for (SEG_ELEM* e = nodes; e; e = e->next)
                if (e->appid == w->appid[k] && e->start == start && e->end == end) e->kind = kChosenNode;
        }
    }
}

// Appends an element with a single candidate and moves *k on. It does no size check, so room must
// have been made beforehand.
void putSpecial(LANG_ELEMENT* out, int* k, uint16_t code) {
    LANG_ELEMENT& e = out[(*k)++];
    std::memset(&e, 0, sizeof e);
    e.cand[0] = {code, 1};
    e.certainty = 999;
}

// Upper bound for out_put_lelem, since it counts all nodes and not just the chosen ones. The 2
// stands for the character and a possible separator: a node with one break and two half spaces
// counts as 5.
int elementsNeeded(const SEG_ELEM* nodes) {
    int n = 0;
    for (const SEG_ELEM* e = nodes; e; e = e->next)
        n += e->breaks + e->full_spaces + e->half_spaces + 2;
    return n;
}

// out_put_lelem: the chosen nodes as elements from out[*k] on.
void out_put_lelem(LANG_ELEMENT* out, int* k, const SEG_ELEM* nodes) {
    bool haveStart = false;
    uint16_t lastStart = 0;
    for (const SEG_ELEM* e = nodes; e; e = e->next) {
        if (e->kind != kChosenNode || e->code == 0xFFFD || e->code == 0xFFFF) continue;
        // The first chosen node at a start wins, so one path node gives at most one character even
        // when several of its candidates are marked.
        if (haveStart && e->start == lastStart) continue;
        haveStart = true;
        lastStart = e->start;
        for (int b = 0; b < e->breaks; ++b)
            putSpecial(out, k, kLangCr);
        // An end code keeps the breaks before it but gets no spaces, candidates or separator of
        // its own.
        if (e->code == kLangEND) {
            putSpecial(out, k, kLangEND);
            continue;
        }
        for (int s = 0; s < e->full_spaces; ++s)
            putSpecial(out, k, kLangFullSpace);
        for (int s = 0; s < e->half_spaces; ++s)
            putSpecial(out, k, kLangHalfSpace);
        LANG_ELEMENT& c = out[(*k)++];
        std::memset(&c, 0, sizeof c);
        const uint16_t code = e->half_source ? e->half_source : e->code;
        c.cand[0] = {code, uint16_t(e->distance)};
        // The chosen code leads and the path node's other candidates follow in their old order, at
        // most ten in all. Candidates A, B, C with B chosen come out as B, A, C.
        int n = 1;
        for (int i = 0; i < 10 && n < 10 && e->node->cand[i].code; ++i)
            if (e->node->cand[i].code != code) c.cand[n++] = e->node->cand[i];
        // Only the first candidate carries the value of its path node; a reading that moved to
        // another candidate gets the fixed 999.
        c.certainty = e->appid == 1 ? e->value : 999;
        c.rect = e->node->box_a;
        c.rect2 = e->node->box_b;
        if (e->separator) putSpecial(out, k, e->separator);
    }
}

// cnv_vumo_elem2elem: the lattice nodes as the keyword extraction's elements.
int32_t cnv_vumo_elem2elem(L_ELEMENT** out, const SEG_ELEM* nodes) {
    // The elements sit in one array and their next pointers stay inside it, so a single GR_FREE of
    // the array releases the list. An empty lattice gives a null array and still returns 0.
    int n = 0;
    for (const SEG_ELEM* e = nodes; e; e = e->next)
        ++n;
    *out = n ? static_cast<L_ELEMENT*>(GR_CALLOC(size_t(n), sizeof(L_ELEMENT))) : nullptr;
    if (n && !*out) return kErrSegmentMemory;
    int i = 0;
    for (const SEG_ELEM* e = nodes; e; e = e->next, ++i) {
        L_ELEMENT& l = (*out)[i];
        l = L_ELEMENT{e->appid,          i + 1 < n ? &(*out)[i + 1] : nullptr,
                      e->start,          e->end,
                      e->code,           e->distance,
                      e->cand_index,     e->cost,
                      uint16_t(e->value)};
    }
    return 0;
}

// err_cor_det2: the analysis of the segment lattice, the word records, the chosen nodes and keywords.
int32_t err_cor_det2(SEG_ELEM* nodes, CHAR_POS* positions, int* n, QZL_HANDLE* h, LANG_DICT_INFO* info,
                     LANG_KEY_TEXT* keywords) {
    // On entry *n is the number of positions; on success it becomes the number of characters in
    // the analysed words. An error leaves it unchanged.
    if (qzl_parse_initialize(h) != 0) {
        int code = 0;
        return qzl_get_error_message(h, &code) == 0 && code ? code : kErrSegmentMemory;
    }
    LUCE* l = nullptr;
    int rc = luce_create(&l);
    // Each lattice node becomes an edge from start to end. Carrying the rank along as appid is
    // what lets lelem_out find the chosen candidate again.
    for (SEG_ELEM* e = nodes; rc == 0 && e; e = e->next) {
        DNODE* d = nullptr;
        rc = luce_dn_create(l, e->start, e->end, &d);
        if (rc) break;
        luce_dn_set_code(d, e->code);
        luce_dn_set_cost(d, e->cost);
        luce_dn_set_appid(d, e->appid);
    }
    if (rc == 0) rc = luce_init_for_parse(l);
    if (rc) return rc;
    uint16_t length = 0;
    luce_get_length(l, &length);
    MORPH_OUT* list = nullptr;
    if (qzl_analyze_luce_with_retry(h, l, length, &list) != 0) {
        int code = 0;
        qzl_get_error_message(h, &code);
        return code ? code : kErrSegmentMemory;
    }
    LANG_WORD* words = nullptr;
    LANG_WORD** tail = &words;
    // Appending through the tail pointer keeps the words in the order of the analyser's list.
    int characters = 0;
    for (MORPH_OUT* m = list; m; m = m->next) {
        int special = 0;
        qzl_morph_is_special(m, &special);
        if (special) continue;
        auto* w = static_cast<LANG_WORD*>(GR_CALLOC(1, sizeof(LANG_WORD)));
        if (!w) {
            free_mlist(&words);
            return kErrWordMemory;
        }
        morph_out(h, l, m, w);
        // The text of a word stops at the first zero or after 64 characters.
        for (int k = 0; k < 64 && w->chars[k]; ++k)
            ++characters;
        *tail = w;
        tail = &w->next;
    }
    luce_destroy(l);
    lelem_out(nodes, words, positions, *n);
    L_ELEMENT* elements = nullptr;
    // Keywords are an extra: without a user dictionary, or when the copy of the lattice cannot be
    // made, extraction is skipped and the analysis still succeeds.
    if (cnv_vumo_elem2elem(&elements, nodes) == 0 && elements && keywords && info && info->usrdict) {
        LANG_DICT_INFO* pinfo = info;
        noun_extract_word(&pinfo, elements, reinterpret_cast<LANG_KEY_BUFFER*>(keywords));
    }
    GR_FREE(elements);
    free_mlist(&words);
    *n = characters;
    return 0;
}

int32_t makeRoom(LANG_WORK* work, uint32_t need, uint16_t written) {
    // A need equal to the capacity also grows the buffer, so at least one spare element remains.
    // With need and capacity both 100, the new capacity is 120.
    if (need < work->capacity) return 0;
    const uint32_t capacity = need + 20;
    // The capacity is stored in 16 bits, so a larger value would be cut off.
    if (capacity > 0xFFFF) return kErrNoMemory;
    auto* fresh = static_cast<LANG_ELEMENT*>(GR_CALLOC(capacity, sizeof(LANG_ELEMENT)));
    if (!fresh) return kErrNoMemory;
    // Only the written elements are carried over; the rest stay zero from GR_CALLOC. The old
    // buffer is released only after the copy, so a failed allocation leaves the work area as it
    // was.
    if (work->buffer) std::memcpy(fresh, work->buffer, sizeof(LANG_ELEMENT) * written);
    GR_FREE(work->buffer);
    work->buffer = fresh;
    work->capacity = uint16_t(capacity);
    return 0;
}

} // namespace

int32_t amnd_syori2(LANG_PATH_NODE* path, LANG_KEY_TEXT* keywords, const LANG_INDATA& in, LANG_GLOBAL& g,
                    LANG_WORK* work) {
    LANG_DICT_INFO info{g.analyser, nullptr, 0xFFFF};
    if (keywords) qzldict_get_usrdict(&info.usrdict);
    // Each thread reuses one array, so it must be cleared at every call, and again after each
    // analysed segment.
    static thread_local CHAR_POS positions[kPositions];
    std::memset(positions, 0, sizeof positions);
    if (!work->buffer || work->capacity == 0) return kErrNoMemory;
    std::memset(&work->buffer[0], 0, sizeof(LANG_ELEMENT));
    work->count = 0;
    int pending = 0, p = 0;
    uint16_t half = 0, full = 0;
    // Runs through the path in step with the input. endSegment moves it past the nodes it used, so
    // the next segment starts at the following character node.
    LANG_PATH_NODE* cursor = path;

    // Closes a segment of n positions: matches them with path nodes, builds the lattice, analyses
    // it and appends the result to work. A nonzero return ends the whole run.
    auto endSegment = [&](int n) -> int32_t {
        // The positions' first candidates to the front of their path nodes.
        LANG_PATH_NODE* first = nextChar(cursor);
        LANG_PATH_NODE* node = first;
        LANG_PATH_NODE* last = nullptr;
        int count = 0;
        for (int k = 0; k < n && node; ++k) {
            const Slot& s = positions[k].slot[0];
            const uint16_t code = s.code;
            if (node->cand[0].code != code) {
                // Shifts the list by one and drops the tenth candidate. Candidates A, B, C with
                // position code B become B, A, B, C; the second B is later skipped as a repeat by
                // seg2lelem0. The caller's path is changed in place.
                std::memmove(node->cand + 1, node->cand, sizeof(VUMOOCR_CAND) * 9);
                node->cand[0] = {code, uint16_t(s.distance)};
            }
            // A marked position takes up two character nodes, but only the first receives its
            // code. lelem_out counts its groups the same way.
            for (int covered = positions[k].mark ? 2 : 1; covered > 0 && node; --covered) {
                last = node;
                ++count;
                node = nextChar(node->next);
            }
        }
        cursor = node;
        if (!first || !last) return 0;
        // Four nodes per character node is the most seg2lelem0 makes. Other nodes between first
        // and last add none.
        auto* nodes = static_cast<SEG_ELEM*>(GR_CALLOC(size_t(4 * count + 1), sizeof(SEG_ELEM)));
        if (!nodes) return kErrSegmentMemory;
        SEG_ELEM* c = nodes;
        for (LANG_PATH_NODE* q = first;; q = q->next) {
            if (isCharNode(q)) seg2lelem0(q, &c, first->start);
            if (q == last) break;
        }
        // With no lattice node built, c[-1] would lie before the array, so this test has to come
        // before the link is cut.
        if (c == nodes) {
            GR_FREE(nodes);
            return 0;
        }
        c[-1].next = nullptr;
        int chars = n;
        int32_t rc = err_cor_det2(nodes, positions, &chars, g.analyser, &info, keywords);
        if (rc == 0) {
            // The bound is computed after the analysis because lelem_out fills in the breaks and
            // spaces it adds up. One more element is kept for a closing end code.
            rc = makeRoom(work, uint32_t(work->count) + uint32_t(elementsNeeded(nodes)) + 1u, work->count);
            if (rc == 0) {
                int k = work->count;
                out_put_lelem(work->buffer, &k, nodes);
                work->count = uint16_t(k);
            }
        }
        GR_FREE(nodes);
        std::memset(positions, 0, sizeof(CHAR_POS) * size_t(n + 1));
        return rc;
    };

    for (int i = 0;; ++i) {
        if (i >= in.count) break;
        const LANG_ELEMENT* e = &in.elements[i];
        const int r = input_ldata(e, &positions[p], pending, &half, &full, false);
        // A positive result is handed back as pending with the next element, while the position
        // stays open. The space counts also carry over until a position is complete.
        if (r > 0) {
            pending = r;
            continue;
        }
        if (r == -1) continue;
        if (r == -3) return kErrUnconvertible;
        // Ends the input early. The open position is blanked, and the positions before it are
        // still analysed below.
        if (r == -2) {
            positions[p] = CHAR_POS{};
            break;
        }
        pending = 0;
        half = full = 0;
        int cur = p;
        // When ck_dakuten accepts the element for the position before, the current slot is freed
        // for reuse. With p at 4, cur becomes 3 and p is 4 again for the next element.
        if (p >= 1 && ck_dakuten(&positions[p - 1], positions[p], e)) {
            positions[p] = CHAR_POS{};
            cur = p - 1;
        } else {
            completeCandidates(&positions[p], *g.confusion, false);
        }
        // ck_sp receives i by address, so the loop goes on from wherever it leaves the index. A
        // true result closes the segment after position cur.
        if (ck_sp(in, &i, cur + 1, &positions[cur])) {
            if (const int32_t rc = endSegment(cur + 1)) return rc;
            p = 0;
        } else {
            p = cur + 1;
        }
    }
    if (p > 0)
        if (const int32_t rc = endSegment(p)) return rc;
    // Each segment appends its own keywords, so repeats across segments can only be removed once
    // all are done.
    if (keywords) removeDuplicateKey(reinterpret_cast<LANG_KEY_BUFFER*>(keywords));
    // The output ends with exactly one closing code here: it is added only when the last element
    // is not already kLangEND.
    if (work->count == 0 || work->buffer[work->count - 1].cand[0].code != kLangEND) {
        if (const int32_t rc = makeRoom(work, uint32_t(work->count) + 1u, work->count)) return rc;
        LANG_ELEMENT& t = work->buffer[work->count];
        std::memset(&t, 0, sizeof t);
        t.cand[0] = {kLangEND, 1};
        t.certainty = 999;
        ++work->count;
    }
    return 0;
}

} // namespace glyphread::amnd
