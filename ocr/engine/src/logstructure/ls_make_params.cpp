// Makers and releasers of the recognition parameters, with every default.
#include "logstructure/LsParams.h"

#include <cstring>

#include "glyphread/Memory.h"

namespace {

// Allocates the recognition parameter sets, writes their default values and releases them. The two
// meta makers first build the barcode and switch groups, because the clique rate written later
// depends on the switches, and then attach one zeroed group after another. A maker returns at the
// first failed allocation and leaves the groups built so far attached; the matching release
// functions accept such a partly built set. The list helpers copy and free the character and word
// lists that the groups own.
template <typename T> T* newZero(size_t n = 1) {
    return static_cast<T*>(GR_CALLOC(n, sizeof(T)));
}

// One character of a character list: a code below 256 is one byte, otherwise lead byte then trail.
int32_t makeCharList(const uint16_t* codes, int32_t count, char*** out) {
    *out = newZero<char*>(size_t(count));
    // A failure later in the loop leaves the list partly filled with null entries behind. Callers
    // set the matching count before calling, so the release functions can free such a list.
    if (!*out) return LS_NO_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        // Three bytes hold the longest entry, a two-byte character, and its terminator.
        // LS_Copy_CharList depends on this size.
        char* c = newZero<char>(3);
        if (!c) return LS_NO_MEMORY;
        if (codes[i] < 256) {
            c[0] = char(codes[i]);
        } else {
            // The high byte comes first: 0x8144 is stored as 0x81, 0x44 and a zero.
            c[0] = char(codes[i] >> 8);
            c[1] = char(codes[i] & 0xFF);
        }
        (*out)[i] = c;
    }
    return LS_OK;
}

// Each entry is a numeric code that makeCharList turns into a short string: values below 256 give
// one byte, the others two.
const uint16_t kBarChars[] = {'|', 'I',    '1',    'l',    '!',    'i',    'M',
                              'N', 0x8756, 0x8755, 0x8754, 0x8250, 0x828C, 0x8268};
const uint16_t kSeparators[] = {0x8144, 0x2E, 0x8146, 0x3A, 0x8145};
const uint16_t kUnitChars[] = {0x897E, 0x914B, 0x90E7, 0x969C, 0x89AD, 0x9594,
                               0x8DFB, 0x9167, 0x944E, 0x8C8E, 0x93FA, 0x81A7};
// The counts follow from the tables, so adding a code needs no second edit. The 14 bar codes of 2
// bytes each give 28 / 2 = 14.
constexpr int32_t kBarCharCount = int32_t(sizeof(kBarChars) / sizeof(kBarChars[0]));
constexpr int32_t kSeparatorCount = int32_t(sizeof(kSeparators) / sizeof(kSeparators[0]));
constexpr int32_t kUnitCount = int32_t(sizeof(kUnitChars) / sizeof(kUnitChars[0]));

// Shared by both meta makers. Each group is stored in the caller's structure as soon as it is
// allocated, so a later failure leaves it where the release functions find it.
int32_t makeBarcodeAndSwitches(VUMOOCR_META_PARAM_BARCODE** barcode, VUMOOCR_META_PARAM_SWITCH** switches) {
    auto* b = *barcode = newZero<VUMOOCR_META_PARAM_BARCODE>();
    if (!b) return LS_NO_MEMORY;
    b->base_resolution = 400;
    // Set before the list is made, so that a partly built list is released with its full count.
    b->bar_char_count = kBarCharCount;
    b->bar_char_rate = 0.7f;
    b->bar_char_min = 10;
    b->bar_line_min = 0;
    if (int32_t st = makeCharList(kBarChars, kBarCharCount, &b->bar_chars)) return st;
    auto* s = *switches = newZero<VUMOOCR_META_PARAM_SWITCH>();
    if (!s) return LS_NO_MEMORY;
    // With switch 0 at 1, LS2_Clique_Rate yields 1000 for the default parameters, whatever rate
    // was set before.
    s->switches[0] = 1;
    s->switches[1] = 0;
    s->switches[2] = 3;
    s->switches[3] = 0;
    return LS_OK;
}

void freeNodeList(void*** list, int32_t* count);

} // namespace

// Later tests overrule earlier ones, so switch 0 wins over switch 1, and switch 1 over switch 3.
// Switches 1 and 3 both at 1 give 750; with switch 0 also at 1 the result is 1000. If none of the
// three is 1, the current rate is returned unchanged. Switch 2 plays no part.
extern "C" int32_t LS2_Clique_Rate(const VUMOOCR_META_PARAM_SWITCH* s, int32_t current) {
    int32_t rate = current;
    if (s->switches[3] == 1) rate = 1000;
    if (s->switches[1] == 1) rate = 750;
    if (s->switches[0] == 1) rate = 1000;
    return rate;
}

namespace {

void freeNodeList(void*** list, int32_t* count) {
    // Frees only the array; the entries it points to are left alone. Clearing pointer and count
    // makes a second call harmless.
    GR_FREE(*list);
    *list = nullptr;
    *count = 0;
}

} // namespace

extern "C" {

int32_t LS_Copy_CharList(char* const* source, int32_t count, char*** out) {
    *out = nullptr;
    // A missing or empty source is not an error: the caller gets a null list and LS_OK.
    if (!source || count <= 0) return LS_OK;
    *out = newZero<char*>(size_t(count));
    if (!*out) return LS_NO_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        // Null entries remain null, so the copy keeps the indexes of the source.
        if (!source[i]) continue;
        char* c = newZero<char>(3);
        if (!c) {
            // Passing the full count is correct even halfway through, because the slots not
            // reached yet are still null.
            LS_Free_CharList(out, count);
            return LS_NO_MEMORY;
        }
        // Exactly 3 bytes are read whatever the text length, so each source entry must be a block
        // of at least 3 bytes, as makeCharList creates them.
        std::memcpy(c, source[i], 3);
        (*out)[i] = c;
    }
    return LS_OK;
}

// The count must be the one the list was built with, and it is not reset here. The pointer is
// cleared, so a second call returns at once.
void LS_Free_CharList(char*** list, int32_t count) {
    if (!*list) return;
    for (int32_t i = 0; i < count; ++i)
        GR_FREE((*list)[i]);
    GR_FREE(*list);
    *list = nullptr;
}

// Copies groups and words in depth, so source and copy can be freed independently. Null groups and
// null words keep their places. On failure the target is null again.
int32_t LS_Copy_WordLists(VUMOOCR_META_GROUP_STRING* const* source, int32_t count,
                          VUMOOCR_META_GROUP_STRING*** out) {
    *out = nullptr;
    if (!source || count <= 0) return LS_OK;
    *out = newZero<VUMOOCR_META_GROUP_STRING*>(size_t(count));
    if (!*out) return LS_NO_MEMORY;
    // A failure releases what was copied: the caller's count may not be set yet.
    const auto fail = [&] {
        // LS_Free_WordLists sets the count it receives to 0, so it gets a local variable and not
        // the parameter. Groups not reached yet are null and are skipped.
        int32_t n = count;
        LS_Free_WordLists(out, &n);
        return LS_NO_MEMORY;
    };
    for (int32_t i = 0; i < count; ++i) {
        if (!source[i]) continue;
        auto* g = newZero<VUMOOCR_META_GROUP_STRING>();
        if (!g) return fail();
        (*out)[i] = g;
        // A group without words is still copied, as a group with count 0 and a null word array.
        if (source[i]->wordCount <= 0 || !source[i]->words) continue;
        g->words = newZero<char*>(size_t(source[i]->wordCount));
        if (!g->words) return fail();
        // The word count is set only after the array exists. From then on a release can go through
        // all words, since those not copied yet are null.
        g->wordCount = source[i]->wordCount;
        for (int32_t w = 0; w < g->wordCount; ++w) {
            const char* word = source[i]->words[w];
            if (!word) continue;
            size_t n = std::strlen(word) + 1;
            g->words[w] = newZero<char>(n);
            if (!g->words[w]) return fail();
            std::memcpy(g->words[w], word, n);
        }
    }
    return LS_OK;
}

// Frees words, word arrays, groups and the list, then clears pointer and count, so the call can be
// repeated.
void LS_Free_WordLists(VUMOOCR_META_GROUP_STRING*** lists, int32_t* count) {
    if (*lists) {
        for (int32_t i = 0; i < *count; ++i) {
            VUMOOCR_META_GROUP_STRING* g = (*lists)[i];
            if (!g) continue;
            for (int32_t w = 0; w < g->wordCount && g->words; ++w)
                GR_FREE(g->words[w]);
            GR_FREE(g->words);
            GR_FREE(g);
        }
        GR_FREE(*lists);
    }
    *lists = nullptr;
    *count = 0;
}

// Fills a structure supplied by the caller. Its old contents are overwritten without being freed,
// so a structure in use has to go through LS2_Free_MetaLogicalParams_Groups first. After a failure
// the same function releases what was built.
int32_t LS2_Make_MetaLogicalParams(MetaLogicalParams* p) {
    if (!p) return LS_ABSENT;
    *p = MetaLogicalParams{};
    if (int32_t st = makeBarcodeAndSwitches(&p->barcode, &p->switches)) return st;

    // Each group is attached to the structure in the same statement that allocates it, so no early
    // return can lose it. Fields not set below stay 0 or null from the zeroed allocation, such as
    // the word lists.
    auto* s = p->string = newZero<VUMOOCR_META_PARAM_STRING>();
    if (!s) return LS_NO_MEMORY;
    s->data_merge_param = 100;
    s->clique_rate = 1000;
    s->clique_rate_min = 500;
    s->foreign_char_ratio = 0.33f;
    s->min_char_height = 10;
    s->height_bins = 150;
    s->min_height_ratio = 0.5f;
    s->plane_gap_ratio = 5.0f;
    s->cand_examined = 4;
    s->char_coverage = 700;
    s->small_word_score = 1500;
    s->bar_score_limit = 1700;
    s->small_word_cands = 5;
    s->essential_cands = 5;
    s->connect_gap_factor = 1.5f;
    s->connect_line_factor = 1.3f;
    s->distance_divisor = 48.0f;
    s->right_char_max = 3;
    s->right_gap_ratio = 5;
    // As with the bar characters, the count goes in before the list, so that a failed build can
    // still be released completely.
    s->separator_count = kSeparatorCount;
    if (int32_t st = makeCharList(kSeparators, kSeparatorCount, &s->separators)) return st;
    s->unit_count = kUnitCount;
    if (int32_t st = makeCharList(kUnitChars, kUnitCount, &s->unit_chars)) return st;
    s->below_gap_max = 40;
    s->right_gap_max = 400;
    s->left_tolerance = 10;
    s->top_tolerance = 10;
    s->foreign_char_max = 10;
    // The switches have the last word on the rate. With the defaults, switch 0 gives 1000, the
    // same value as set above; if no switch applies, the 1000 from above remains.
    s->clique_rate = LS2_Clique_Rate(p->switches, s->clique_rate);

    auto* a = p->area = newZero<VUMOOCR_META_PARAM_AREA>();
    if (!a) return LS_NO_MEMORY;
    a->group_gap_limit = 100;
    a->group_align_limit = 50;
    a->value3 = 10;
    a->value4 = 200;
    a->column_merge_distance = 15;
    a->isolation_rate = 800;
    a->cell_booking_rate = 900;
    a->value8 = 3;

    auto* r = p->relation = newZero<VUMOOCR_META_PARAM_RELATION>();
    if (!r) return LS_NO_MEMORY;
    r->cell_margin = 20;
    r->clique_gap = 500;
    r->value12 = 700;
    r->max_hierarchy = 2;
    r->cut_rate = 250;
    r->include_rate_max = 500;
    r->value17 = 50;
    r->value18 = 50;
    // The left and up values are negative, the right and down ones positive; keep the signs when
    // changing them.
    r->left_reach = -500;
    r->up_reach = -100;
    r->right_reach = 1000;
    r->down_reach = 400;
    r->h_cell_limit = 5;
    r->v_cell_limit = 5;
    r->value27 = 3;
    r->keyword = 1;

    auto* c = p->count = newZero<VUMOOCR_META_PARAM_COUNT>();
    if (!c) return LS_NO_MEMORY;
    c->profile_jump = 3;
    c->column_tolerance = 2;
    c->column_min_rows = 15;
    c->column_ratio = 0.7f;

    // This group has no defaults of its own and stays zeroed.
    p->extra = newZero<VUMOOCR_META_PARAM_EXTRA>();
    return p->extra ? LS_OK : LS_NO_MEMORY;
}

// Builds the old layout of the parameters in the same order as LS2_Make_MetaLogicalParams and with
// the same rule on failure. Its groups have their own types and further fields, so a default
// changed in one maker does not reach the other.
int32_t LS2_Make_OldMetaLogicalParams(OldMetaLogicalParams* p) {
    if (!p) return LS_ABSENT;
    *p = OldMetaLogicalParams{};
    if (int32_t st = makeBarcodeAndSwitches(&p->barcode, &p->switches)) return st;

    auto* s = p->string = newZero<OLD_META_PARAM_STRING>();
    if (!s) return LS_NO_MEMORY;
    s->clique_rate_min = 500;
    s->foreign_char_ratio = 0.33f;
    s->min_char_height = 10;
    s->height_bins = 150;
    s->min_height_ratio = 0.5f;
    s->plane_gap_ratio = 5.0f;
    s->value20 = 30;
    s->cand_examined = 4;
    s->char_coverage = 700;
    s->small_word_score = 1500;
    s->bar_score_limit = 1700;
    s->small_word_cands = 5;
    s->essential_cands = 5;
    s->connect_gap_factor = 1.5f;
    s->connect_line_factor = 1.3f;
    s->distance_divisor = 48.0f;
    s->value30 = 3;
    s->right_char_max = 3;
    s->right_gap_ratio = 5;
    s->separator_count = kSeparatorCount;
    if (int32_t st = makeCharList(kSeparators, kSeparatorCount, &s->separators)) return st;
    s->unit_count = kUnitCount;
    if (int32_t st = makeCharList(kUnitChars, kUnitCount, &s->unit_chars)) return st;
    s->value37 = 40;
    s->value39 = 400;
    s->value41 = 10;
    s->upper_left_margin = 10;
    s->edge_tolerance = 2;
    s->value44 = 4;
    s->value45 = 8;
    s->value46 = 10;
    // No default is assigned to clique_rate before this call, so it goes in as 0 and the switches
    // supply the value: switch 0 at 1 gives 1000.
    s->clique_rate = LS2_Clique_Rate(p->switches, s->clique_rate);

    auto* a = p->area = newZero<OLD_META_PARAM_AREA>();
    if (!a) return LS_NO_MEMORY;
    // These tables are copied as blocks whose size comes from the local array, so each target
    // field must hold at least that many 32-bit integers. The numbers in the field names continue
    // across the group: values0 takes entries 0 to 9, edge_merge_distance is entry 10 and values11
    // starts at 11.
    const int32_t area0[10] = {0, 100, 50, 0, 0, 10, 0, 0, 200, 0};
    const int32_t area11[6] = {30, 50, 10, 800, 900, 3};
    std::memcpy(a->values0, area0, sizeof area0);
    a->edge_merge_distance = 15;
    std::memcpy(a->values11, area11, sizeof area11);

    auto* r = p->relation = newZero<OLD_META_PARAM_RELATION>();
    if (!r) return LS_NO_MEMORY;
    const int32_t rel6[6] = {600, 500, 700, 0, 8, 0};
    const int32_t rel16[2] = {100, 5};
    const int32_t nearest[3] = {50, 150, 250};
    const int32_t rel23[13] = {900, 500, 50, 50, -100, -100, 1000, 400, 0, 0, 5, 5, 3};
    r->same_cell_tolerance = 20;
    std::memcpy(r->values6, rel6, sizeof rel6);
    r->far_right_limit = 600;
    r->level_count = 2;
    std::memcpy(r->values16, rel16, sizeof rel16);
    std::memcpy(r->nearest_limits, nearest, sizeof nearest);
    r->value21 = 250;
    r->containment_rate = 500;
    std::memcpy(r->values23, rel23, sizeof rel23);

    auto* c = p->count = newZero<OLD_META_PARAM_COUNT>();
    if (!c) return LS_NO_MEMORY;
    c->profile_jump = 3;
    c->column_tolerance = 2;
    c->column_min_rows = 15;
    c->column_ratio = 0.7f;

    auto* e = p->extra = newZero<OLD_META_PARAM_EXTRA>();
    if (!e) return LS_NO_MEMORY;
    e->value0 = 0.085f;
    e->value1 = 10;
    return LS_OK;
}

// Allocates the structure itself along with its two zeroed groups. If a group fails, the pointer
// still refers to the partly built structure, which LS2_FREE_LogicalParams can release.
int32_t LS2_Make_LogicalParams(LogicalParams** out) {
    if (!out) return LS_ABSENT;
    *out = newZero<LogicalParams>();
    if (!*out) return LS_NO_MEMORY;
    (*out)->area = newZero<LogicalAreaParams>();
    if (!(*out)->area) return LS_NO_MEMORY;
    (*out)->chr = newZero<LogicalCharParams>();
    return (*out)->chr ? LS_OK : LS_NO_MEMORY;
}

// Empties a parameter set but keeps the structure, which may therefore be a member or a local
// variable. Clearing it at the end makes a further call find nothing to free.
void LS2_Free_MetaLogicalParams_Groups(MetaLogicalParams* p) {
    if (!p) return;
    // Lists are released before their groups, because their pointers and counts are stored inside
    // the groups.
    if (p->barcode) LS_Free_CharList(&p->barcode->bar_chars, p->barcode->bar_char_count);
    if (VUMOOCR_META_PARAM_STRING* s = p->string) {
        LS_Free_WordLists(&s->prohibit_words, &s->prohibit_word_count);
        LS_Free_WordLists(&s->essential_words, &s->essential_word_count);
        LS_Free_CharList(&s->separators, s->separator_count);
        LS_Free_CharList(&s->unit_chars, s->unit_count);
    }
    if (VUMOOCR_META_PARAM_RELATION* r = p->relation) {
        // For the node lists only the arrays are freed, not the entries they refer to.
        freeNodeList(reinterpret_cast<void***>(&r->foreside), &r->foreside_no);
        freeNodeList(reinterpret_cast<void***>(&r->backward), &r->backward_no);
        freeNodeList(reinterpret_cast<void***>(&r->eliminate), &r->eliminate_no);
        freeNodeList(reinterpret_cast<void***>(&r->near_nodes), &r->near_no);
    }
    GR_FREE(p->barcode);
    GR_FREE(p->switches);
    GR_FREE(p->string);
    GR_FREE(p->area);
    GR_FREE(p->relation);
    GR_FREE(p->count);
    GR_FREE(p->extra);
    *p = MetaLogicalParams{};
}

// Also frees the structure, so it may be used only for one that came from the engine allocator.
// For others, call LS2_Free_MetaLogicalParams_Groups.
void LS2_FREE_MetaLogicalParams(MetaLogicalParams* p) {
    if (!p) return;
    LS2_Free_MetaLogicalParams_Groups(p);
    GR_FREE(p);
}

// Does in one step what the current layout splits over two functions: it frees lists, groups and
// the structure itself, which must therefore come from the engine allocator.
void LS2_FREE_OldMetaLogicalParams(OldMetaLogicalParams* p) {
    if (!p) return;
    if (p->barcode) LS_Free_CharList(&p->barcode->bar_chars, p->barcode->bar_char_count);
    if (OLD_META_PARAM_STRING* s = p->string) {
        LS_Free_WordLists(&s->prohibit_words, &s->prohibit_word_count);
        LS_Free_WordLists(&s->essential_words, &s->essential_word_count);
        LS_Free_CharList(&s->separators, s->separator_count);
        LS_Free_CharList(&s->unit_chars, s->unit_count);
    }
    if (OLD_META_PARAM_RELATION* r = p->relation) {
        freeNodeList(&r->foreside, &r->foreside_no);
        freeNodeList(&r->backward, &r->backward_no);
        freeNodeList(&r->eliminate, &r->eliminate_no);
        freeNodeList(&r->near_nodes, &r->near_no);
    }
    GR_FREE(p->barcode);
    GR_FREE(p->switches);
    GR_FREE(p->string);
    GR_FREE(p->area);
    GR_FREE(p->relation);
    GR_FREE(p->count);
    GR_FREE(p->extra);
    GR_FREE(p);
}

void LS2_FREE_LogicalParams(LogicalParams* p) {
    if (!p) return;
    // The area list hangs below the area group and has to go first.
    if (p->area) GR_FREE(p->area->areas);
    GR_FREE(p->area);
    GR_FREE(p->chr);
    GR_FREE(p);
}

} // extern "C"
