// The code set of the generated dictionary set against the engine's own code tables: the width
// pairs and the outputs of the engine's code checks are entries (candidate validation deletes any
// code the set does not hold), no entry has a code that ends or rejects a candidate list, and the
// block order gives every category one run of its own codes, with YOKO_ALL and TATE_ALL each the
// single range of what the categories read in their direction. The checks hold for whichever code
// set the build makes (QV_RECOG_DICTIONARY_CODES).
#include "api/Categories.h"
#include "codes/CodeTables.h"
#include "codes/HalfFull.h"
#include "dict/DictionarySet.h"
#include "glyphread/Compat.h"
#include "match/Match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string hex(uint32_t code) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04X", code);
    return s;
}

// One conversion routine of the width tables, single class, no category condition.
struct Conversion {
    const char* table;
    uint16_t (*toFull)(uint16_t);
    uint16_t (*toHalf)(uint16_t);
    uint32_t fullBit;
    uint32_t halfBit;
};
const Conversion kConversions[] = {
    {"symbol table", hcdtozcd_symbol, zcdtohcd_symbol, 0x40, 0x1000},
    {"digit table", hcdtozcd_num, zcdtohcd_num, 0x02, 0x80},
    {"capital letter table", hcdtozcd_alph_upper, zcdtohcd_alph_upper, 0x04, 0x100},
    {"small letter table", hcdtozcd_alph_lower, zcdtohcd_alph_lower, 0x08, 0x200},
    {"katakana table", hcdtozcd_katakana, zcdtohcd_katakana, 0x10, 0x400},
};

// Reports every finding of one rule in a single failure, one code a line.
class Findings {
public:
    void add(uint32_t code, const std::string& why) { lines_[code].insert(why); }
    bool empty() const { return lines_.empty(); }
    std::string text() const {
        std::string out;
        for (const auto& [code, whys] : lines_) {
            out += "  " + hex(code) + ":";
            for (const std::string& w : whys)
                out += " " + w + ";";
            out += "\n";
        }
        return std::to_string(lines_.size()) + " codes\n" + out;
    }

private:
    std::map<uint32_t, std::set<std::string>> lines_;
};

class GeneratedCodes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set = static_cast<RecogDictionarySet*>(std::calloc(1, sizeof(RecogDictionarySet)));
        static const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                       "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
        static std::string paths[8];
        const char* cpaths[8];
        for (int i = 0; i < 8; ++i) {
            paths[i] = std::string(GLYPHREAD_DIC_DIR) + "/" + names[i];
            cpaths[i] = paths[i].c_str();
        }
        loaded = jisyo_init_11(cpaths, 7, set) == 0;
        entry.assign(65536, false);
        if (!loaded) return;
        for (uint32_t e = 0; e < dictionaryEntryCount(*set); ++e)
            entry[set->codes[e]] = true;
    }
    static void TearDownTestSuite() {
        releaseRecogDictionarySet(set);
        std::free(set);
        set = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(loaded) << "the generated set in " << GLYPHREAD_DIC_DIR << " does not load";
    }

    static uint32_t entryCount() { return dictionaryEntryCount(*set); }
    static std::vector<uint16_t> entryCodes() {
        std::vector<uint16_t> codes;
        for (uint32_t c = 0; c < 65536; ++c)
            if (entry[c]) codes.push_back(uint16_t(c));
        return codes;
    }

    static RecogDictionarySet* set;
    static bool loaded;
    static std::vector<bool> entry;
};

RecogDictionarySet* GeneratedCodes::set = nullptr;
bool GeneratedCodes::loaded = false;
std::vector<bool> GeneratedCodes::entry;

// The category bits the engine's tables give a code: the width tables (by class and width), the
// full/half pair table of the candidate checks, the full-width forms that have no half-width one
// (the reject tests), the vertical forms and their horizontal codes, and the code page's kana and
// kanji tests. 0 for a code that no table places.
uint32_t engineCategories(uint16_t code) {
    uint32_t bits = 0;
    for (const Conversion& c : kConversions) {
        if (c.toFull(code)) bits |= c.halfBit;
        if (c.toHalf(code)) bits |= c.fullBit;
    }
    for (const HalfFullPair& p : HcdZcdTb_NEPTAKANA) {
        if (p.half == code) bits |= 0x400;
        if (p.full == code) bits |= 0x10;
    }
    for (const CharKindPairGroup& g : gCharKindSjisCodeTbl)
        for (int32_t i = 0; i < g.count; ++i) {
            if (g.pairs[i][0] == code) bits |= g.fullBit;
            if (g.pairs[i][1] == code) bits |= g.halfBit;
        }
    if (reject_zcd2hcd(0x1000, code) == 0xFFFF) bits |= 0x40;
    if (reject_zcd2hcd(0x400, code) == 0xFFFF) bits |= 0x10;
    for (const TcdRow& r : TcdTb)
        if (r.vertical == code || r.horizontal == code) bits |= 0x40;
    if (_ismbchira(code)) bits |= 0x20;
    if (_ismbckata(code)) bits |= 0x10;
    if (_ismbcl1(code) || _ismbcl2(code)) bits |= 0x01;
    return bits;
}

// Both widths of every pair of the width tables and of the candidate checks' pair table are
// entries: a character the set holds in one width only cannot be given in the width a request
// or a cell asks for.
TEST_F(GeneratedCodes, BothWidthsOfEveryPairAreEntries) {
    Findings missing;
    auto need = [&](uint16_t code, uint16_t other, const std::string& table) {
        if (!entry[code]) missing.add(code, "pair of " + hex(other) + " in the " + table);
    };
    for (uint32_t c = 0; c < 65536; ++c)
        for (const Conversion& conv : kConversions)
            if (uint16_t full = conv.toFull(uint16_t(c))) {
                need(uint16_t(c), full, conv.table);
                need(full, uint16_t(c), conv.table);
            }
    for (const HalfFullPair& p : HcdZcdTb_NEPTAKANA) {
        need(p.half, p.full, "voiced katakana table");
        need(p.full, p.half, "voiced katakana table");
    }
    for (const CharKindPairGroup& g : gCharKindSjisCodeTbl)
        for (int32_t i = 0; i < g.count; ++i) {
            need(g.pairs[i][0], g.pairs[i][1], "candidate checks' pair table");
            need(g.pairs[i][1], g.pairs[i][0], "candidate checks' pair table");
        }
    EXPECT_TRUE(missing.empty()) << "generator fault: pair codes that are no entries, " << missing.text();
}

// Whatever the engine's code checks turn an entry into is an entry too: the width conversions in
// both directions (their one-way rows included), the voicing marks for full-width katakana, the
// partner of the candidate checks, and the horizontal code of a vertical form.
TEST_F(GeneratedCodes, EveryOutputOfTheCodeChecksIsAnEntry) {
    Findings missing;
    auto need = [&](uint16_t out, uint16_t in, const std::string& check) {
        if (out != 0 && out != 0xFFFF && !entry[out]) missing.add(out, check + " of " + hex(in));
    };
    for (uint16_t c : entryCodes()) {
        for (const Conversion& conv : kConversions) {
            need(conv.toFull(c), c, std::string("full width (") + conv.table + ")");
            need(conv.toHalf(c), c, std::string("half width (") + conv.table + ")");
        }
        need(reject_hcd2zcd(0x10, c), c, "full-width voicing mark");
        for (const CharKindPairGroup& g : gCharKindSjisCodeTbl)
            for (int32_t i = 0; i < g.count; ++i) {
                if (g.pairs[i][0] == c) need(g.pairs[i][1], c, "partner");
                if (g.pairs[i][1] == c) need(g.pairs[i][0], c, "partner");
            }
        if (c >= 0x2E21 && c <= 0x2E44) need(tcd2ycd(c), c, "horizontal code");
    }
    EXPECT_TRUE(missing.empty()) << "generator fault: check outputs that are no entries, " << missing.text();
}

// No entry has a code that ends a candidate list (empty, control, space, unknown, deleted,
// rejected codes) or a vertical code that has no horizontal one (it would leave the engine as a
// rejected character).
TEST_F(GeneratedCodes, NoEntryHasAForbiddenCode) {
    Findings forbidden;
    for (uint16_t c : entryCodes()) {
        if (IsNullCode(c)) forbidden.add(c, "empty slot");
        if (IsControlCode(c)) forbidden.add(c, "control, unknown, deleted or rejected code");
        if (IsSpaceCode(c)) forbidden.add(c, "space");
        if (tcd2ycd(c) == 0xFFFF && c != 0xFFFF) forbidden.add(c, "vertical code without a horizontal one");
    }
    EXPECT_TRUE(forbidden.empty()) << "generator fault: forbidden codes among the entries, "
                                   << forbidden.text();
}

// Each code is one run of entries, and the category table the loader builds from the key ranges
// gives every code exactly the categories the engine's tables give it: a code outside its
// category's run, or inside another's, is validated wrongly. The prolonged sound mark and the
// voicing marks belong to two categories (symbols in the width tables, katakana in the pair
// table, and the other way round), so their runs lie where two category ranges overlap.
TEST_F(GeneratedCodes, EachCategoryIsOneRunOfItsOwnCodes) {
    Findings split, wrong;
    std::vector<bool> seen(65536, false);
    for (uint32_t e = 0; e < entryCount(); ++e) {
        const uint16_t c = set->codes[e];
        if (e > 0 && set->codes[e - 1] == c) continue;
        if (seen[c]) split.add(c, "a second run starts at entry " + std::to_string(e));
        seen[c] = true;
    }
    for (uint16_t c : entryCodes()) {
        const uint32_t expected = engineCategories(c), got = set->category[c];
        if (expected == 0) {
            wrong.add(c, "no table of the engine places it");
        } else if (got != expected) {
            wrong.add(c,
                      "categories " + hex(got) + " in the set, " + hex(expected) + " by the engine's tables");
        }
    }
    EXPECT_TRUE(split.empty()) << "generator fault: codes in more than one run, " << split.text();
    EXPECT_TRUE(wrong.empty()) << "generator fault: codes in the wrong category ranges, " << wrong.text();
}

// YOKO_ALL and TATE_ALL are each one range holding exactly the entries that the single categories
// reach in their direction (every category of a full request is searched through them).
TEST_F(GeneratedCodes, YokoAllAndTateAllAreTheUnionOfTheCategories) {
    for (int vertical = 0; vertical < 2; ++vertical) {
        SCOPED_TRACE(vertical ? "TATE_ALL" : "YOKO_ALL");
        std::vector<bool> reached(entryCount(), false);
        for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
            MatchContext ctx{set, nullptr, 1, uint8_t(vertical), bit, 0, 1, nullptr};
            MatchRangeSet ranges;
            ASSERT_EQ(DictionarySelect(&ranges, &ctx), 1);
            for (int32_t i = 0; i < ranges.lists[0].count; ++i)
                for (int32_t e = ranges.lists[0].ranges[i].start; e < ranges.lists[0].ranges[i].end; ++e)
                    reached[size_t(e)] = true;
        }
        const int key = vertical ? KANRI_TATE_ALL : KANRI_YOKO_ALL;
        const uint32_t start = kanriStart(set->kanri[0], key), end = kanriEnd(set->kanri[0], key);
        Findings differ;
        for (uint32_t e = 0; e < entryCount(); ++e) {
            const bool inAll = e >= start && e < end;
            if (inAll && !reached[e]) differ.add(set->codes[e], "in the range, reached by no category");
            if (!inAll && reached[e]) differ.add(set->codes[e], "reached by a category, outside the range");
        }
        EXPECT_TRUE(differ.empty()) << "generator fault: " << differ.text();
    }
}

} // namespace
