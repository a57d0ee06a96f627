// Item occurrences paired with the data occurrences that belong to them, item occurrences as a
// flat logical tree, and the debug writers of word extraction.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/extractword/ExtTuples.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// The debug writers return this when their output file can't be opened.
constexpr int32_t kMissing = 0x10000;
constexpr int32_t kNoMemory = 0x10001;

// Lets a unique_ptr own a FILE, so the writers below close their file on each return path.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};

// Writes a two-byte code high byte first, the order Shift JIS text needs: 0x82A0 goes out as 82
// A0, while 0x41 goes out as the single byte 41.
void putCode(FILE* f, uint16_t code) {
    if (code >= 256) std::fputc(code >> 8, f);
    std::fputc(code & 0xFF, f);
}

// Uses the byte order of putCode, but code 0 gives an empty string instead of a zero byte, so a
// %2s field prints it as two blanks.
std::string codeText(uint16_t code) {
    std::string s;
    if (code >= 256) s.push_back(char(code >> 8));
    if (code) s.push_back(char(code & 0xFF));
    return s;
}

// Relies on zeroed memory: a half that is never filled in stays null, and ext_print_item tests for
// that.
EXT_TUPLE* newTuple() {
    return static_cast<EXT_TUPLE*>(GR_CALLOC(1, sizeof(EXT_TUPLE)));
}

// Narrows a definition to one occurrence. The keyword and the occurrence are borrowed, so only the
// view itself may be freed with the tuple. The view is usable only while the definition's extracts
// array stays in place; ext_SetItemExtractInfo replaces and frees that array when it appends.
EXT_ITEM_DEF* itemView(const EXT_ITEM_DEF& def, EXT_EXTRACT_INFO* occurrence) {
    auto* v = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(1, sizeof(EXT_ITEM_DEF)));
    if (!v) return nullptr;
    v->keyword = def.keyword;
    v->extracts = occurrence;
    v->extractCount = 1;
    return v;
}

// Borrows in the same way as itemView: the parts array and the occurrence still belong to the
// group's definition.
EXT_DATA_DEF* dataView(const EXT_DATA_DEF& def, EXT_EXTRACT_INFO* occurrence) {
    auto* v = static_cast<EXT_DATA_DEF*>(GR_CALLOC(1, sizeof(EXT_DATA_DEF)));
    if (!v) return nullptr;
    v->parts = def.parts;
    v->partCount = def.partCount;
    v->extracts = occurrence;
    v->extractCount = 1;
    return v;
}

// Handles three cases: a group with items only gives one tuple per item occurrence, a group
// without items gives one per data occurrence, and a group with both gives each item occurrence
// its nearest acceptable data occurrence.
int32_t tuplesOfGroup(const VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD& g, EXT_TUPLE_LIST& list) {
    list.tuples = nullptr;
    list.count = 0;
    int64_t total = 0;
    // An upper bound for the pointer array. With items present no data occurrence adds a tuple of
    // its own, so items with 3 and 1 occurrences need at most 4 slots however many data
    // occurrences exist.
    if (g.itemCount > 0) {
        for (int32_t i = 0; i < g.itemCount; ++i)
            total += g.items[i].extractCount;
    } else {
        for (int32_t d = 0; d < g.dataCount; ++d)
            total += g.datas[d].extractCount;
    }
    list.tuples = static_cast<EXT_TUPLE**>(GR_CALLOC(size_t(total), sizeof(EXT_TUPLE*)));
    if (!list.tuples) return kNoMemory;
    KW_KEYWORD unlimited{};
    unlimited.limit[KW_DIR_R] = unlimited.limit[KW_DIR_D] = -1;
    // Doubles as the stop signal: the loops that create tuples test it, so the first failed
    // allocation ends them.
    int32_t e = 0;
    if (g.itemCount > 0 && g.dataCount <= 0) {
        for (int32_t i = 0; !e && i < g.itemCount; ++i)
            for (uint32_t o = 0; !e && o < g.items[i].extractCount; ++o) {
                EXT_TUPLE* t = newTuple();
                // The tuple enters the list before its view is made, so a failure in itemView
                // leaves it reachable through the list and counted.
                if (t) list.tuples[list.count++] = t;
                if (!t || !(t->item = itemView(g.items[i], &g.items[i].extracts[o]))) e = kNoMemory;
            }
    } else if (g.itemCount <= 0) {
        for (int32_t d = 0; !e && d < g.dataCount; ++d)
            for (uint32_t o = 0; !e && o < g.datas[d].extractCount; ++o) {
                EXT_TUPLE* t = newTuple();
                if (t) list.tuples[list.count++] = t;
                if (!t || !(t->data = dataView(g.datas[d], &g.datas[d].extracts[o]))) e = kNoMemory;
            }
    } else {
        for (int32_t i = 0; !e && i < g.itemCount; ++i)
            for (uint32_t o = 0; !e && o < g.items[i].extractCount; ++o) {
                const VUMOOCR_AREA& a = g.items[i].extracts[o].area;
                // The search restarts for each item occurrence and marks nothing as taken, so two
                // item occurrences may be paired with the same data occurrence.
                int32_t bestDef = -1, bestOcc = -1, bestGap = -1;
                for (int32_t d = 0; d < g.dataCount; ++d)
                    for (uint32_t q = 0; q < g.datas[d].extractCount; ++q) {
                        const VUMOOCR_AREA& b = g.datas[d].extracts[q].area;
                        // Both directions compete for the same bestGap, so the smaller gap wins
                        // whether it came from KW_PAIR_R or KW_PAIR_D.
                        for (int32_t dir : {KW_PAIR_R, KW_PAIR_D}) {
                            const int32_t gap = CheckPairing(&a, &b, &unlimited, 400, dir);
                            // A negative gap means no pairing. The comparison keeps the earlier
                            // one on a tie: for gaps 40, 25 and 25 the second is chosen.
                            if (gap < 0 || (bestGap >= 0 && gap >= bestGap)) continue;
                            // Tested before bestGap is lowered, so a near data occurrence rejected
                            // here doesn't shut out an acceptable one farther away.
                            if (ext_CheckOtherCharacter(result, a, b)) continue;
                            bestGap = gap;
                            bestDef = d;
                            bestOcc = int32_t(q);
                        }
                    }
                // In a group with both kinds, an item occurrence without a partner gives no tuple
                // at all, unlike in a group with items only.
                if (bestDef < 0) continue;
                EXT_TUPLE* t = newTuple();
                if (t) list.tuples[list.count++] = t;
                if (!t || !(t->item = itemView(g.items[i], &g.items[i].extracts[o])) ||
                    !(t->data = dataView(g.datas[bestDef], &g.datas[bestDef].extracts[bestOcc])))
                    e = kNoMemory;
            }
    }
    // Success without tuples is reported as a null array with count 0. After a failure the array
    // and the tuples made so far stay in the list for the caller.
    if (!e && list.count == 0) {
        GR_FREE(list.tuples);
        list.tuples = nullptr;
    }
    return e;
}

} // namespace

extern "C" {

// Needs one list per group, matched by index. The first failure ends the walk, and the lists after
// the failing one are not even cleared, so a caller that releases them all must initialise them
// beforehand.
int32_t get_tuples(const VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD* groups, int32_t count,
                   EXT_TUPLE_LIST* lists) {
    for (int32_t g = 0; g < count; ++g)
        if (const int32_t e = tuplesOfGroup(result, groups[g], lists[g])) return e;
    return 0;
}

// Builds one root with a child node per occurrence, each child holding exactly one string. Without
// occurrences it returns 0 and adds no tree.
int32_t ext_SetItemLogicalTree(const EXT_ITEM_DEF* items, int32_t count, int32_t divisor,
                               VUMOOCR_LOGICAL_TREE*** trees, int32_t* treeCount) {
    uint32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += items[i].extractCount;
    if (total == 0) return 0;
    int32_t e = LS_Make_LogicalTrees(trees, treeCount);
    if (!e) e = LS_Make_LogicalTree(&(*trees)[*treeCount - 1]);
    if (e) return e;
    VUMOOCR_LOGICAL_TREE* tree = (*trees)[*treeCount - 1];
    auto** strings = static_cast<VUMOOCR_LOGICAL_STRING**>(GR_CALLOC(total, sizeof(VUMOOCR_LOGICAL_STRING*)));
    if (!strings) return kNoMemory;
    // The strings are not attached to the tree yet, so a failure here has to release them by hand.
    // Once tree->strings is set, the error returns below leave them to the tree.
    for (uint32_t s = 0; s < total; ++s) {
        strings[s] = static_cast<VUMOOCR_LOGICAL_STRING*>(GR_CALLOC(1, sizeof(VUMOOCR_LOGICAL_STRING)));
        if (!strings[s]) {
            for (uint32_t k = 0; k < s; ++k)
                GR_FREE(strings[k]);
            GR_FREE(strings);
            return kNoMemory;
        }
    }
    tree->strings = strings;
    tree->stringCount = total;
    if ((e = LS_Make_LogicalNode(tree, &tree->root))) return e;
    VUMOOCR_LOGICAL_NODE* root = tree->root;
    root->flags = 0;
    root->nodeType = 0;
    // A divisor of zero or less counts as 1, which keeps the coordinates unscaled and avoids a
    // division by zero.
    const int32_t d = divisor > 0 ? divisor : 1;
    // Runs on across definitions: if the first has 2 occurrences, the first one of the second
    // definition uses strings[2].
    uint32_t s = 0;
    for (int32_t i = 0; i < count; ++i)
        for (uint32_t o = 0; o < items[i].extractCount; ++o, ++s) {
            VUMOOCR_LOGICAL_STRING* str = strings[s];
            const VUMOOCR_AREA& a = items[i].extracts[o].area;
            // The division drops the remainder, so 1375 with divisor 2 becomes 687, and the result
            // is stored in 16 bits.
            str->area = {uint16_t(a.left / d), uint16_t(a.top / d), uint16_t(a.right / d),
                         uint16_t(a.bottom / d)};
            // The child array is replaced by one that is a slot longer for each occurrence.
            // childCount rises only after the node exists, so a failed node leaves an uncounted
            // slot.
            auto** children =
                static_cast<VUMOOCR_LOGICAL_NODE**>(GR_CALLOC(size_t(root->childCount) + 1, sizeof(void*)));
            if (!children) return kNoMemory;
            if (root->childCount > 0)
                std::memcpy(children, root->children, size_t(root->childCount) * sizeof(void*));
            GR_FREE(root->children);
            root->children = children;
            VUMOOCR_LOGICAL_NODE* node = nullptr;
            if ((e = LS_Make_LogicalNode(tree, &node))) return e;
            root->children[root->childCount++] = node;
            node->parent = root;
            node->flags = 0;
            node->nodeType = 0;
            str->owners = static_cast<VUMOOCR_LOGICAL_NODE**>(GR_CALLOC(1, sizeof(void*)));
            node->strings = static_cast<VUMOOCR_LOGICAL_STRING**>(GR_CALLOC(1, sizeof(void*)));
            if (!str->owners || !node->strings) return kNoMemory;
            // String and node point at each other; both links and both counts must be kept in
            // step.
            str->owners[0] = node;
            str->ownerCount = 1;
            node->strings[0] = str;
            node->stringCount = 1;
        }
    return 0;
}

// Lists only non-blank characters whose area overlaps or touches a fixed window, x 1374 to 1507
// and y 1225 to 1264. A null result still produces the file with its heading.
int32_t print_char(const VUMOOCR_LAYOUT_STRUCTURE* result) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen("ResultChar.txt", "w"));
    if (!f) return kMissing;
    std::fputs("   i   xs   ys   xe   ye    code    code\n", f.get());
    for (uint32_t i = 0; result && i < result->charCount; ++i) {
        const tagCharColor* c = result->chars[i];
        if (!c || c->code == 0 || ext_IsBlankCode(c->code)) continue;
        const VUMOOCR_AREA& a = c->imageArea;
        if (!(a.right >= 1374 && a.bottom >= 1225 && a.left <= 1507 && a.top <= 1264)) continue;
        // The number is the index in result->chars, so gaps in the listing show where characters
        // were skipped.
        std::fprintf(f.get(), "%4u %4d %4d %4d %4d", i, a.left, a.top, a.right, a.bottom);
        std::fprintf(f.get(), " %04X %2s", c->code, codeText(c->code).c_str());
        std::fprintf(f.get(), " %04X %2s", c->moreCands[0].code, codeText(c->moreCands[0].code).c_str());
        std::fputs("\n", f.get());
    }
    return 0;
}

int32_t ext_print_extract(const EXT_KEYWORD* groups, int32_t count) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen("extract.txt", "w"));
    if (!f) return kMissing;
    // The column names, in Shift JIS.
    std::fputs(
        "\x8d\x80\x96\xda\x49\x44\x20\x95\xb6\x8c\xbe\x49\x44\x20\x8e\xed\x95\xca\x20\x83\x4c\x81\x5b\x83"
        "\x8f\x81\x5b\x83\x68\x20\x92\x8a\x8f\x6f\x95\xb6\x8e\x9a\x97\xf1\x20\x92\x8a\x8f\x6f\x95\xb6"
        "\x8e\x9a\x90\x94\x20(xs,ys)-(xe,ye)\n",
        f.get());
    // Numbers the definitions through all groups, including those without occurrences: a first
    // group with 2 items and 1 data definition takes 1 to 3, and the next group starts at 4.
    int32_t def = 0;
    const auto occurrence = [&](int32_t group, const EXT_EXTRACT_INFO& x) {
        std::fputs(" ", f.get());
        // Counts the characters actually present; a keyword position without a matched character
        // is null, so this can be less than x.num.
        int32_t n = 0;
        for (uint32_t s = 0; s < x.num; ++s) {
            const tagCharColor* c = x.chars ? x.chars[s] : nullptr;
            if (!c) continue;
            ++n;
            // Candidate 0 is the character's own code and 1 to 9 select moreCands[0] to
            // moreCands[8], so 3 reads moreCands[2]. Other values fall back to the own code.
            const int32_t k = x.cand ? x.cand[s] : 0;
            putCode(f.get(), k <= 0 || k > 9 ? c->code : c->moreCands[k - 1].code);
        }
        std::fprintf(f.get(), " %d (%d,%d)-(%d,%d)\n", n, x.area.left, x.area.top, x.area.right,
                     x.area.bottom);
        (void)group;
    };
    for (int32_t g = 0; g < count; ++g) {
        const EXT_KEYWORD& k = groups[g];
        for (int32_t i = 0; i < k.itemCount; ++i) {
            ++def;
            for (uint32_t o = 0; o < k.items[i].extractCount; ++o) {
                std::fprintf(f.get(), "%d %d ITEM %s", g + 1, def,
                             k.items[i].keyword ? k.items[i].keyword : "");
                occurrence(g, k.items[i].extracts[o]);
            }
        }
        for (int32_t d = 0; d < k.dataCount; ++d) {
            ++def;
            std::string patterns;
            for (uint32_t p = 0; p < k.datas[d].partCount; ++p)
                if (k.datas[d].parts[p].pattern) patterns += k.datas[d].parts[p].pattern;
            for (uint32_t o = 0; o < k.datas[d].extractCount; ++o) {
                std::fprintf(f.get(), "%d %d DATA %s", g + 1, def, patterns.c_str());
                occurrence(g, k.datas[d].extracts[o]);
            }
        }
    }
    return 0;
}

int32_t ext_print_item(const EXT_TUPLE_LIST* lists, int32_t count) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen("item.txt", "w"));
    if (!f) return kMissing;
    std::fputs("item matching_rate xs ys xe ye\n", f.get());
    for (int32_t l = 0; l < count; ++l)
        for (int32_t t = 0; t < lists[l].count; ++t) {
            const EXT_TUPLE* tuple = lists[l].tuples[t];
            // Tuples of groups without items carry only a data half and are passed over here.
            if (!tuple || !tuple->item || !tuple->item->keyword) continue;
            std::fputs(tuple->item->keyword, f.get());
            if (const EXT_EXTRACT_INFO* x = tuple->item->extracts) {
                std::fprintf(f.get(), " %f %d %d %d %d", x->rate, x->area.left, x->area.top, x->area.right,
                             x->area.bottom);
            }
            std::fputs("\n", f.get());
        }
    return 0;
}

// The caller opens and closes the file. A null file or row counts as success, so calls need no
// check of their own.
int32_t ext_print_row(FILE* f, const tagRowColor* row) {
    if (!f || !row) return 0;
    std::fprintf(f, "%4d %4d %4d %4d ", row->area.left, row->area.top, row->area.right, row->area.bottom);
    for (uint32_t i = 0; i < row->charCount; ++i)
        if (row->chars[i]) putCode(f, row->chars[i]->code);
    std::fputs("\n", f);
    return 0;
}

int32_t ext_print_chars(FILE* f, tagCharColor* const* chars, int32_t count) {
    if (!f) return 0;
    // The blanks replace the four coordinate fields of ext_print_row, each four digits and a
    // blank, so the texts of both writers line up while coordinates have at most four digits.
    std::fputs("                    ", f);
    for (int32_t i = 0; i < count; ++i)
        if (chars[i]) putCode(f, chars[i]->code);
    std::fputs("\n", f);
    return 0;
}

} // extern "C"
