// The category and connection tables read from small line arrays in their formats. Compiled with
// Shift_JIS literals, as the analyser's names are.
#include "m7alocrl/ozne/Tables.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace glyphread::morph;

namespace {

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(set_default_parameters(), 0);
        ASSERT_EQ(symbol_table_initialize(), 0);
    }
    void TearDown() override {
        pos_table_free();
        connect_table_free();
        ict_free();
        symbol_table_free();
        profile_free();
    }
};

TEST_F(TablesTest, CategoryRowsAndSkippedLines) {
    const char* lines[] = {"# key internal major minor flags",
                           "N 普通名詞 名詞 普通名詞 0 1 1 1",
                           "NOSUCH 普通名詞 名詞 普通名詞 0 1 1 1",
                           "V1_34,動詞語尾,語尾,一段終止連体形,1,0,0,0",
                           "JS 助詞 助詞 助詞 0 0",
                           "SYM 未定義 記号 記号 0 1 1 0",
                           "UNDEF\t普通名詞\t名詞\t未登録語\t0\t1\t1\t1",
                           nullptr};
    ASSERT_EQ(pos_table_read(lines, "pos"), 0);
    int32_t n = 0, v134 = 0, js = 0, sym = 0, undef = 0;
    symbol_table_find_key("pos", "N", &n);
    symbol_table_find_key("pos", "V1_34", &v134);
    symbol_table_find_key("pos", "JS", &js);
    symbol_table_find_key("pos", "SYM", &sym);
    symbol_table_find_key("pos", "UNDEF", &undef);
    EXPECT_EQ(pos_tbl[n].internal, 1);
    EXPECT_STREQ(pos_tbl[n].formatted, "名詞     普通名詞       ");
    EXPECT_EQ(pos_tbl[v134].internal, 22);
    EXPECT_EQ(pos_tbl[v134].sentence_initial, 1);
    EXPECT_EQ(pos_tbl[v134].needed, 0);
    EXPECT_STREQ(pos_tbl[js].major, "助詞"); // names kept although the flags are short
    EXPECT_EQ(pos_tbl[sym].major, nullptr);  // unknown internal category: skipped
    EXPECT_EQ(pos_tbl[sym].needed, 1);
    EXPECT_STREQ(pos_tbl[undef].minor, "未登録語");
    EXPECT_EQ(pos_tbl[undef].content, 1);
}

TEST_F(TablesTest, ConnectionTablesWithCorrectionsAndCosts) {
    const char* ctb[] = {"# sizes", "3 2", "1 0 1", "# y = 1", "0 0 5", nullptr};
    ASSERT_EQ(read_connect_table(ctb, "ctb"), 0);
    EXPECT_EQ(connect_table_lc_size, 3);
    EXPECT_EQ(connect_table_rc_size, 2);
    EXPECT_EQ(connect_table_access_vector[0][0], 0);
    EXPECT_EQ(connect_table_access_vector[0][1], 10000);
    EXPECT_EQ(connect_table_access_vector[1][2], 0);
    const char* sct[] = {"1 0 1", "2,1,0", nullptr};
    ASSERT_EQ(read_supplementary_connect_table(sct, "sct"), 0);
    EXPECT_EQ(connect_table_access_vector[0][1], 0);
    EXPECT_EQ(connect_table_access_vector[1][2], 10000);
    const char* cct[] = {"0 1 -11", "0 1 -48", nullptr}; // a later line overrides
    ASSERT_EQ(read_cct(cct, "cct"), 0);
    EXPECT_EQ(connect_table_access_vector[1][0], -48);
    const char* outside[] = {"3 0 1", nullptr};
    EXPECT_EQ(read_cct(outside, "cct"), 1);
    const char* unknownName[] = {"NOPE 0 1", nullptr};
    EXPECT_EQ(read_cct(unknownName, "cct"), 1);

    struct {
        const char* lines[4];
    } bad[] = {{{"3 2", "1 1 1", nullptr}},
               {{"3 2", "1 1", "1 1 1", nullptr}},
               {{"0 2", nullptr}},
               {{"3", nullptr}}};
    for (auto& b : bad)
        EXPECT_EQ(read_connect_table(b.lines, "ctb"), 1);
}

TEST_F(TablesTest, OneCharacterTable) {
    const char* ctb[] = {"2 2", "1 1", "1 1", nullptr};
    ASSERT_EQ(read_connect_table(ctb, "ctb"), 0);
    const char* ict[] = {"2 2", "0 1", "1 0", nullptr};
    ASSERT_EQ(read_ict(ict, "ict"), 0);
    EXPECT_EQ(ict_connectable(0, 0), 5); // the profile's default replaces zeros
    EXPECT_EQ(ict_connectable(0, 1), 1);
    const char* ics[] = {"0 0 20", nullptr};
    ASSERT_EQ(read_supplementary_ict(ics, "ics"), 0);
    EXPECT_EQ(ict_connectable(0, 0), 20);
    const char* outside[] = {"2 0 1", nullptr};
    EXPECT_EQ(read_supplementary_ict(outside, "ics"), 1);
}

// Pairs the table forbids cost the default and are never connected, until the unconnectable bound
// is raised above it (as the analyser's retry does); the sc rule overrides the table.
TEST_F(TablesTest, PairCostsAndTheUnconnectableBound) {
    const char* ctb[] = {"2 2", "1 0", "0 1", nullptr};
    ASSERT_EQ(read_connect_table(ctb, "ctb"), 0);
    set_parameters();
    struct {
        int leftRc, leftSc, rightLc;
        int32_t cost;
        bool connectable;
    } cases[] = {
        {0, 0, 0, -11, true},     // right lc equals left sc
        {0, 9, 0, 0, true},       // table allows
        {0, 9, 1, 10000, false},  // table forbids
        {1, 85, 85, -11, true},   // sc rule beyond the table
        {1, 9, 65, 10000, false}, // right lc outside the table
    };
    for (auto c : cases) {
        int32_t cost = connect_pair_cost(c.leftRc, c.leftSc, c.rightLc);
        EXPECT_EQ(cost, c.cost) << c.leftRc << " " << c.rightLc;
        EXPECT_EQ(connect_pair_connectable(cost), c.connectable) << c.leftRc << " " << c.rightLc;
    }
    ASSERT_EQ(set_field_value("接続不可連接コスト", "10001"), 0);
    set_parameters();
    EXPECT_TRUE(connect_pair_connectable(connect_pair_cost(0, 9, 1)));
}

// With the built-in tables a pair that the table forbids and no correction or cost line mentions is
// never connected at the default cost; the retry's bound, one above it, connects it.
TEST_F(TablesTest, BuiltInForbiddenPairConnectsOnlyAfterTheRetryBound) {
    ASSERT_EQ(connect_table_initialize(), 0);
    set_parameters();
    int rc = -1, lc = -1;
    for (int y = 0; y < connect_table_rc_size && rc < 0; ++y)
        for (int x = 0; x < connect_table_lc_size; ++x)
            if (connect_table_access_vector[y][x] == 10000) {
                rc = y;
                lc = x;
                break;
            }
    ASSERT_GE(rc, 0) << "the built-in table forbids no pair";
    const int sc = lc == 0 ? 1 : 0; // an sc that is not the right lc, so the sc rule stays out
    EXPECT_EQ(connect_pair_cost(rc, sc, lc), 10000);
    EXPECT_FALSE(connect_pair_connectable(connect_pair_cost(rc, sc, lc)));
    ASSERT_EQ(set_field_value("接続不可連接コスト", "10001"), 0);
    set_parameters();
    EXPECT_TRUE(connect_pair_connectable(connect_pair_cost(rc, sc, lc)));
}

} // namespace
