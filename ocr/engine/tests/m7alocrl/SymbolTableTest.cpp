// The analyser's symbol table: the built-in lines, their inverse tables and the line format.
#include "m7alocrl/ozne/SymbolTable.h"

#include <gtest/gtest.h>

using namespace glyphread::morph;

namespace {

// Fills the symbol table from the built-in lines or from lines in the test, then looks names up by
// table and key, and back from value to name. It also turns connection strings into three numbers
// through the same table. The table is global, so TearDown frees it after each test.
class SymbolTableTest : public ::testing::Test {
protected:
    void TearDown() override { symbol_table_free(); }
};

TEST_F(SymbolTableTest, BuiltInCategoriesBothWays) {
    ASSERT_EQ(symbol_table_initialize(), 0);
    // The Japanese names are written as bytes, so they do not depend on the encoding this source
    // is compiled with.
    struct {
        const char* table;
        const char* key;
        int32_t value;
    } cases[] = {
        {"pos", "UNDEF", 222},
        {"pos", "ADJ", 1},
        {"pos", "TEND", 242},
        {"pos", "SYM2", 246},
        {"\x93\xe0\x95\x94\x95\x69\x8e\x8c", "\x96\xa2\x93\x6f\x98\x5e\x8c\xea", 40}, // 内部品詞 / 未登録語
    };
    for (auto c : cases) {
        int32_t v = -1;
        EXPECT_EQ(symbol_table_find_key(c.table, c.key, &v), 0) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
        EXPECT_STREQ(symbol_table_find_key_inverse(c.table, c.value), c.key);
    }
    int32_t v = -1;
    EXPECT_EQ(symbol_table_find_key("pos", "NOPE", &v), 1);
    // A failed lookup sets the value to 0; the -1 from before does not remain.
    EXPECT_EQ(v, 0);
    // Values outside the inverse table, negative ones included, give null.
    EXPECT_EQ(symbol_table_find_key_inverse("pos", 256), nullptr);
    EXPECT_EQ(symbol_table_find_key_inverse("pos", -1), nullptr);
    // 222 distinct codes for the first keys.
    int found = 0;
    for (int32_t i = 1; i <= 222; ++i)
        found += symbol_table_find_key_inverse("pos", i) != nullptr;
    EXPECT_EQ(found, 222);
}

TEST_F(SymbolTableTest, LineFormatAndGrowingInverse) {
    // A name and its value may be separated by a blank, "=" or ":", and blanks around them are
    // ignored. The list ends with a null pointer.
    const char* lines[] = {"  # comment", "",    "[t]",      "a 1",       "b=2",  "c:3",
                           "noval",       "d x", "big 1000", "  e   5  ", nullptr};
    ASSERT_EQ(symbol_table_read_file(lines), 0);
    int32_t v = 0;
    for (auto [k, want] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}, {"big", 1000}, {"e", 5}}) {
        EXPECT_EQ(symbol_table_find_key("t", k, &v), 0) << k;
        EXPECT_EQ(v, want) << k;
    }
    // A line without a value, or with one that is not a number, is skipped without failing the
    // whole read. An empty table name, as in the last case, does fail it.
    EXPECT_EQ(symbol_table_find_key("t", "noval", &v), 1);
    EXPECT_EQ(symbol_table_find_key("t", "d", &v), 1);
    EXPECT_STREQ(symbol_table_find_key_inverse("t", 1000), "big");
    const char* bad[] = {"[]", nullptr};
    EXPECT_EQ(symbol_table_read_file(bad), 1);
}

TEST_F(SymbolTableTest, ConnectInfoFromNumbersAndNames) {
    // Names in a connection string are looked up in the table for their place: lc, rc or sc.
    const char* lines[] = {"[lc]", "LEFT 7", "[rc]", "[sc]", nullptr};
    ASSERT_EQ(symbol_table_read_file(lines), 0);
    CONNECT_INFO* c = str2connect_info("1 1 85");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lc, 1);
    EXPECT_EQ(c->rc, 1);
    EXPECT_EQ(c->sc, 85);
    c = str2connect_info("LEFT,17, 97");
    // Commas and blanks both separate the parts. LEFT is found in [lc] as 7, while plain numbers
    // are taken directly.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lc, 7);
    EXPECT_EQ(c->rc, 17);
    // All three parts are required, and a name missing from its table, such as RIGHT in the empty
    // [rc], also gives null.
    EXPECT_EQ(str2connect_info("1 2"), nullptr);
    EXPECT_EQ(str2connect_info("1 RIGHT 3"), nullptr);
    EXPECT_EQ(str2connect_info(nullptr), nullptr);
}

} // namespace
