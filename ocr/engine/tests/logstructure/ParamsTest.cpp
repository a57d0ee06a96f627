// Parameter records: every named default of both layouts, the clique-rate switch rule and the
// character lists' byte form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glyphread/Memory.h"
#include "logstructure/LsParams.h"

namespace {

// Holds the version-2 record by value, so the destructor releases only the groups the make call
// hung on it. Because the release sits in a destructor, it also runs when a failed ASSERT leaves
// the test body early.
struct Params2 {
    MetaLogicalParams p{};
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. A failed make therefore lets the test go on, and the test body has to check the
    // group pointers before it reads through them.
    Params2() { EXPECT_EQ(LS2_Make_MetaLogicalParams(&p), LS_OK); }
    ~Params2() { LS2_Free_MetaLogicalParams_Groups(&p); }
};

// The version-1 record lives on the heap instead, and the destructor passes the pointer to the
// release function without freeing anything itself. A record held by value would not fit that
// release call.
struct Params1 {
    OldMetaLogicalParams* p = static_cast<OldMetaLogicalParams*>(GR_CALLOC(1, sizeof(OldMetaLogicalParams)));
    Params1() { EXPECT_EQ(LS2_Make_OldMetaLogicalParams(p), LS_OK); }
    ~Params1() { LS2_FREE_OldMetaLogicalParams(p); }
};

// The three bytes of every entry of a character list.
std::vector<std::string> bytesOf(char** list, int32_t count) {
    // The explicit length 3 keeps zero bytes inside the string, where a plain C-string copy would
    // stop at the first one. Each of the first count entries must therefore have three readable
    // bytes.
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.emplace_back(list[i], 3);
    return out;
}

// The braces build the string from a list of three characters, so its size is 3 and the two zero
// bytes count in comparisons. A one-byte entry must have both remaining bytes zero to match.
std::string one(char c) {
    return std::string{c, '\0', '\0'};
}
// The high byte comes first: 0x8756 gives the bytes 0x87, 0x56 and 0. The casts are needed because
// narrowing is not allowed inside braces.
std::string two(uint16_t code) {
    return std::string{char(code >> 8), char(code & 0xFF), '\0'};
}

// Pins the defaults as literal numbers, so a changed default fails here under its field name.
// Other tests take several of these values for granted, such as the bar share 0.7 and the score
// limit 1700.
TEST(ParamsTest, VersionTwoDefaults) {
    Params2 s;
    const MetaLogicalParams& p = s.p;
    // ASSERT stops the test here, since everything below reads through these group pointers.
    ASSERT_TRUE(p.barcode && p.switches && p.string && p.area && p.relation && p.count && p.extra);
    // A double holds 32-bit integers and floats exactly, so one table and one exact comparison
    // serve both kinds of field.
    struct Case {
        const char* name;
        double got, want;
    };
    const auto* b = p.barcode;
    const auto* st = p.string;
    const auto* a = p.area;
    const auto* r = p.relation;
    const auto* c = p.count;
    // Integer fields need the double() cast because integer to double counts as narrowing inside
    // braces, while float to double does not. Fractional wants carry the f suffix on purpose: 0.7f
    // widened to double is about 0.69999999, so a plain 0.7 would not compare equal to a float
    // field.
    const Case cases[] = {
        {"base_resolution", double(b->base_resolution), 400},
        {"bar_char_count", double(b->bar_char_count), 14},
        {"bar_char_rate", b->bar_char_rate, 0.7f},
        {"bar_char_min", double(b->bar_char_min), 10},
        {"bar_line_min", double(b->bar_line_min), 0},
        {"switch0", double(p.switches->switches[0]), 1},
        {"switch1", double(p.switches->switches[1]), 0},
        {"switch2", double(p.switches->switches[2]), 3},
        {"switch3", double(p.switches->switches[3]), 0},
        {"max_char_no", double(st->max_char_no), 0},
        {"min_char_no", double(st->min_char_no), 0},
        {"fix_char_no", double(st->fix_char_no), 0},
        {"data_merge_param", double(st->data_merge_param), 100},
        {"clique_rate", double(st->clique_rate), 1000},
        {"clique_rate_min", double(st->clique_rate_min), 500},
        {"prior", double(st->prior), 0},
        {"prohibit_word_count", double(st->prohibit_word_count), 0},
        {"essential_word_count", double(st->essential_word_count), 0},
        {"foreign_char_ratio", st->foreign_char_ratio, 0.33f},
        {"min_char_height", double(st->min_char_height), 10},
        {"height_bins", double(st->height_bins), 150},
        {"min_height_ratio", st->min_height_ratio, 0.5f},
        {"plane_gap_ratio", st->plane_gap_ratio, 5.0f},
        {"cand_examined", double(st->cand_examined), 4},
        {"char_coverage", double(st->char_coverage), 700},
        {"small_word_score", double(st->small_word_score), 1500},
        {"bar_score_limit", double(st->bar_score_limit), 1700},
        {"small_word_cands", double(st->small_word_cands), 5},
        {"essential_cands", double(st->essential_cands), 5},
        {"connect_gap_factor", st->connect_gap_factor, 1.5f},
        {"connect_line_factor", st->connect_line_factor, 1.3f},
        {"distance_divisor", st->distance_divisor, 48.0f},
        {"right_char_max", double(st->right_char_max), 3},
        {"right_gap_ratio", double(st->right_gap_ratio), 5},
        {"separator_count", double(st->separator_count), 5},
        {"unit_count", double(st->unit_count), 12},
        {"below_gap_max", double(st->below_gap_max), 40},
        {"below_gap_min", double(st->below_gap_min), 0},
        {"right_gap_max", double(st->right_gap_max), 400},
        {"right_gap_min", double(st->right_gap_min), 0},
        {"left_tolerance", double(st->left_tolerance), 10},
        {"top_tolerance", double(st->top_tolerance), 10},
        {"foreign_char_max", double(st->foreign_char_max), 10},
        {"group_tables", double(a->group_tables), 0},
        {"group_gap_limit", double(a->group_gap_limit), 100},
        {"group_align_limit", double(a->group_align_limit), 50},
        {"area value3", double(a->value3), 10},
        {"area value4", double(a->value4), 200},
        {"column_merge_distance", double(a->column_merge_distance), 15},
        {"isolation_rate", double(a->isolation_rate), 800},
        {"cell_booking_rate", double(a->cell_booking_rate), 900},
        {"area value8", double(a->value8), 3},
        {"row_merge_distance", double(a->row_merge_distance), 0},
        {"clique_flag", double(r->clique_flag), 0},
        {"independent_flag", double(r->independent_flag), 0},
        {"cell_margin", double(r->cell_margin), 20},
        {"clique_gap", double(r->clique_gap), 500},
        {"relation value12", double(r->value12), 700},
        {"data_space_factor", double(r->data_space_factor), 0},
        {"max_hierarchy", double(r->max_hierarchy), 2},
        {"cut_rate", double(r->cut_rate), 250},
        {"include_rate_max", double(r->include_rate_max), 500},
        {"relation value17", double(r->value17), 50},
        {"relation value18", double(r->value18), 50},
        {"left_reach", double(r->left_reach), -500},
        {"up_reach", double(r->up_reach), -100},
        {"right_reach", double(r->right_reach), 1000},
        {"down_reach", double(r->down_reach), 400},
        {"upward_bits", double(r->upward_bits), 0},
        {"inverse_cell_limit", double(r->inverse_cell_limit), 0},
        {"h_cell_limit", double(r->h_cell_limit), 5},
        {"v_cell_limit", double(r->v_cell_limit), 5},
        {"relation value27", double(r->value27), 3},
        {"keyword", double(r->keyword), 1},
        {"data_position", double(r->data_position), 0},
        {"max_str_no", double(c->max_str_no), 0},
        {"profile_jump", double(c->profile_jump), 3},
        {"column_tolerance", double(c->column_tolerance), 2},
        {"column_min_rows", double(c->column_min_rows), 15},
        {"column_ratio", c->column_ratio, 0.7f},
    };
    // EXPECT keeps the loop going after a mismatch, so one run reports every wrong default, each
    // with its name.
    for (const Case& k : cases)
        EXPECT_EQ(k.got, k.want) << k.name;
    // These lists start as null pointers, not as empty allocations. For prohibit_words this goes
    // together with the prohibit_word_count of 0 checked in the table.
    EXPECT_EQ(r->foreside, nullptr);
    EXPECT_EQ(r->upper, nullptr);
    EXPECT_EQ(st->prohibit_words, nullptr);

    // The vector comparison covers length, order and all three bytes of each entry. Eight one-byte
    // and six two-byte entries make up the 14 that bar_char_count states, so adding a character
    // means changing the count, this list and the literal 14 together.
    EXPECT_EQ(bytesOf(b->bar_chars, 14),
              (std::vector<std::string>{one('|'), one('I'), one('1'), one('l'), one('!'), one('i'), one('M'),
                                        one('N'), two(0x8756), two(0x8755), two(0x8754), two(0x8250),
                                        two(0x828C), two(0x8268)}));
    // One-byte and two-byte entries alternate here, which shows that the three-byte form is the
    // same for both and that the unused tail is zero.
    EXPECT_EQ(bytesOf(st->separators, 5),
              (std::vector<std::string>{two(0x8144), one('.'), two(0x8146), one(':'), two(0x8145)}));
    // All twelve entries are two-byte codes, so only the third byte is padding. The literal 12 has
    // to stay equal to unit_count.
    EXPECT_EQ(bytesOf(st->unit_chars, 12),
              (std::vector<std::string>{two(0x897E), two(0x914B), two(0x90E7), two(0x969C), two(0x89AD),
                                        two(0x9594), two(0x8DFB), two(0x9167), two(0x944E), two(0x8C8E),
                                        two(0x93FA), two(0x81A7)}));
}

// The older layout has its own record type with different groups of fields, so it gets a table of
// its own. Where a field name occurs in both tables, the expected value is the same.
TEST(ParamsTest, VersionOneDefaults) {
    Params1 s;
    // The reference is taken through the heap record and stays valid until s is destroyed at the
    // end of the test.
    const OldMetaLogicalParams& p = *s.p;
    ASSERT_TRUE(p.barcode && p.switches && p.string && p.area && p.relation && p.count && p.extra);
    const auto* st = p.string;
    const auto* r = p.relation;
    struct Case {
        const char* name;
        double got, want;
    };
    // Fields grouped in arrays are sampled at chosen indexes, such as 1, 2, 5 and 8 of values0.
    // The index is part of the case name, so a shift by one element shows up as a named mismatch.
    const Case cases[] = {
        {"base_resolution", double(p.barcode->base_resolution), 400},
        {"bar_char_count", double(p.barcode->bar_char_count), 14},
        {"value0", double(st->value0), 0},
        {"clique_rate", double(st->clique_rate), 1000},
        {"clique_rate_min", double(st->clique_rate_min), 500},
        {"foreign_char_ratio", st->foreign_char_ratio, 0.33f},
        {"min_char_height", double(st->min_char_height), 10},
        {"height_bins", double(st->height_bins), 150},
        {"min_height_ratio", st->min_height_ratio, 0.5f},
        {"plane_gap_ratio", st->plane_gap_ratio, 5.0f},
        {"value20", double(st->value20), 30},
        {"cand_examined", double(st->cand_examined), 4},
        {"char_coverage", double(st->char_coverage), 700},
        {"small_word_score", double(st->small_word_score), 1500},
        {"bar_score_limit", double(st->bar_score_limit), 1700},
        {"small_word_cands", double(st->small_word_cands), 5},
        {"essential_cands", double(st->essential_cands), 5},
        {"connect_gap_factor", st->connect_gap_factor, 1.5f},
        {"connect_line_factor", st->connect_line_factor, 1.3f},
        {"distance_divisor", st->distance_divisor, 48.0f},
        {"value30", double(st->value30), 3},
        {"right_char_max", double(st->right_char_max), 3},
        {"right_gap_ratio", double(st->right_gap_ratio), 5},
        {"separator_count", double(st->separator_count), 5},
        {"unit_count", double(st->unit_count), 12},
        {"value37", double(st->value37), 40},
        {"value39", double(st->value39), 400},
        {"value41", double(st->value41), 10},
        {"upper_left_margin", double(st->upper_left_margin), 10},
        {"edge_tolerance", double(st->edge_tolerance), 2},
        {"value44", double(st->value44), 4},
        {"value45", double(st->value45), 8},
        {"value46", double(st->value46), 10},
        {"area values0[1]", double(p.area->values0[1]), 100},
        {"area values0[2]", double(p.area->values0[2]), 50},
        {"area values0[5]", double(p.area->values0[5]), 10},
        {"area values0[8]", double(p.area->values0[8]), 200},
        {"edge_merge_distance", double(p.area->edge_merge_distance), 15},
        {"area values11[0]", double(p.area->values11[0]), 30},
        {"area values11[5]", double(p.area->values11[5]), 3},
        {"same_cell_tolerance", double(r->same_cell_tolerance), 20},
        {"values6[0]", double(r->values6[0]), 600},
        {"values6[4]", double(r->values6[4]), 8},
        {"far_right_limit", double(r->far_right_limit), 600},
        {"level_count", double(r->level_count), 2},
        {"values16[0]", double(r->values16[0]), 100},
        {"nearest_limits[0]", double(r->nearest_limits[0]), 50},
        {"nearest_limits[1]", double(r->nearest_limits[1]), 150},
        {"nearest_limits[2]", double(r->nearest_limits[2]), 250},
        {"value21", double(r->value21), 250},
        {"containment_rate", double(r->containment_rate), 500},
        {"values23[0]", double(r->values23[0]), 900},
        {"values23[4]", double(r->values23[4]), -100},
        {"values23[6]", double(r->values23[6]), 1000},
        {"values23[12]", double(r->values23[12]), 3},
        {"count value1", double(p.count->value1), 0},
        {"profile_jump", double(p.count->profile_jump), 3},
        {"column_tolerance", double(p.count->column_tolerance), 2},
        {"column_min_rows", double(p.count->column_min_rows), 15},
        {"column_ratio", p.count->column_ratio, 0.7f},
        {"extra value0", p.extra->value0, 0.085f},
        {"extra value1", double(p.extra->value1), 10},
    };
    // The comparison is exact, as in the version-2 table, so float wants need the f suffix here
    // too.
    for (const Case& k : cases)
        EXPECT_EQ(k.got, k.want) << k.name;
    // Only the second separator is compared: a full stop followed by two zero bytes, the same
    // entry as in the version-2 list.
    EXPECT_EQ(std::string(st->separators[1], 3), one('.'));
}

// The hits are applied in the order fourth, second, first switch, each replacing the rate set
// before, so the first switch has the last word.
TEST(ParamsTest, CliqueRateFollowsTheSwitchesLaterHitWinning) {
    struct Case {
        VUMOOCR_META_PARAM_SWITCH s;
        int32_t want;
    };
    // The third value stays 3 throughout, so these rows vary only the other three switches. The
    // first row equals the default switches of version 2, and its 1000 equals the default
    // clique_rate.
    const Case cases[] = {
        {{{1, 0, 3, 0}}, 1000}, {{{0, 1, 3, 0}}, 750},
        {{{0, 0, 3, 1}}, 1000}, {{{0, 1, 3, 1}}, 750}, // the second switch overrides the fourth
        {{{1, 1, 3, 0}}, 1000},                        // the first overrides the second
        {{{0, 0, 3, 0}}, 42},                          // nothing hits: unchanged
    };
    // The second argument is the rate to fall back on. 42 is none of the rates a switch can set
    // here, so getting it back shows that no switch hit.
    for (const Case& c : cases)
        EXPECT_EQ(LS2_Clique_Rate(&c.s, 42), c.want);
}

TEST(ParamsTest, LogicalParamsStartEmptyAndNullReleasesReturnAtOnce) {
    // The make call receives the address of the pointer and stores the new record there, unlike
    // the two parameter records, whose storage the caller supplies.
    LogicalParams* lp = nullptr;
    ASSERT_EQ(LS2_Make_LogicalParams(&lp), LS_OK);
    // Both groups must exist before the lines below read through them.
    ASSERT_TRUE(lp->area && lp->chr);
    // A count of 0 with a null array is the starting state from which the line checks append
    // areas. The two belong together: whoever resets the array must reset the count as well.
    EXPECT_EQ(lp->area->area_count, 0);
    EXPECT_EQ(lp->area->areas, nullptr);
    EXPECT_EQ(lp->chr->char_size, 0u);
    LS2_FREE_LogicalParams(lp);
    // Nothing is compared for these three calls; the test passes by getting through them.
    LS2_FREE_MetaLogicalParams(nullptr);
    LS2_FREE_OldMetaLogicalParams(nullptr);
    LS2_FREE_LogicalParams(nullptr);
}

} // namespace
