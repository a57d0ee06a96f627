// The language module over the build's analyser dictionary: its entries and life cycle, the
// confusion table, the string drivers (segments, voiced marks, look-alike candidates, costs) and
// the correction and detection of whole strings. Literals are compiled to Shift_JIS.
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Entries.h"
#include "m7alocrl/amnd/Module.h"

#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "m7alocrl/ozne/UserDict.h"
#include "modules/LinkedModules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace glyphread::amnd;

namespace {

// Checks the language module at two levels: through its public entries, with a real dictionary and
// an empty user dictionary, and through its driver steps called directly on single positions.
// Helpers turn Shift_JIS text into elements closed by a terminator. The fixture hands these to the
// module and reads the result back from the work buffer as a string in which the terminator shows
// as "ED". Module state is global to the process (Global_langp, gInitializedCount), so a test must
// leave nothing initialised for the next one; the fixture's TearDown sees to that.
constexpr int32_t kNotInitialised = int32_t(0x800002C8u);
constexpr int32_t kNoMemory = int32_t(0x8000020Bu);

// Packs two bytes with the lead byte high: "あ", bytes 82 A0, gives 0x82A0. The uint8_t casts
// matter where char is signed, since a lead byte above 0x7F would otherwise extend its sign over
// the whole result.
uint16_t code(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

// An element of one character: candidates as (code, distance), best first.
LANG_ELEMENT el(std::initializer_list<std::pair<uint16_t, uint16_t>> cands, int certainty = 500) {
    LANG_ELEMENT e{};
    int i = 0;
    for (auto [c, d] : cands)
        e.cand[i++] = {c, d};
    e.certainty = certainty;
    // Here i is the number of candidates, not a position in the text: one candidate gives 10 and
    // 18, three give 30 and 38. With at least one candidate no field is zero, so a box that was
    // cleared later can be told from one that was kept.
    e.rect = {uint16_t(10 * i), 5, uint16_t(10 * i + 8), 20};
    return e;
}
LANG_ELEMENT ch(const char* s, int certainty = 500) {
    return el({{code(s), 100}}, certainty);
}
// Control codes such as the terminator, line breaks and spaces travel as ordinary elements with a
// single candidate.
LANG_ELEMENT special(uint16_t c) {
    return el({{c, 1}}, 999);
}
const LANG_ELEMENT kEnd = special(kLangEND);

// The elements of a text, one a two-byte character, with the terminator.
std::vector<LANG_ELEMENT> text(const std::string& s, int certainty = 500) {
    // The text must consist of two-byte characters alone. A half-width letter would shift every
    // pair after it, and an odd last byte is dropped. An empty string gives just the terminator.
    std::vector<LANG_ELEMENT> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        v.push_back(ch(s.c_str() + i, certainty));
    v.push_back(kEnd);
    return v;
}

// Shows only the first candidate of each element, so a test sees the chosen reading and not the
// alternatives. Codes below 256 become one byte, others two with the lead byte first, which makes
// the result comparable with a Shift_JIS literal.
std::string codes(const LANG_ELEMENT* e, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const uint16_t c = e[i].cand[0].code;
        if (c == kLangEND)
            out += "ED";
        else if (c < 256)
            out += char(c);
        else {
            out += char(c >> 8);
            out += char(c & 0xFF);
        }
    }
    return out;
}

// Gives each test a temporary directory with its own user dictionary, plus one initialised module.
// The param and work that were initialised together are also destroyed together.
class LangModule : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "langmod-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        user = dir + "/user.dic";
        ASSERT_EQ(glyphread::morph::qzldict_crtid_empty(user.c_str()), 0);
        param.dictionaries = const_cast<char*>(QV_MORPH_DICTIONARY);
        // Points into the fixture's own string, so user must stay unchanged for as long as param
        // is in use.
        param.user_dictionaries = user.data();
        param.type_mask = 0xFFFF;
        param.punctuation = 1;
        ASSERT_EQ(vumo_ocr_lang_init(&param, &work), 0);
    }
    void TearDown() override {
        // Skipped when the test has destroyed the module itself, as SecondInitSharesTheModule
        // does, or when SetUp failed before the module existed.
        if (Global_langp) vumo_ocr_lang_destroy(&work, &param);
        // Removed last, because the user dictionary that the module was started with lies in this
        // directory.
        std::filesystem::remove_all(dir);
    }
    // The count passed on includes the terminator if the vector has one. It is 16 bits wide, so a
    // vector must stay below 65536 elements.
    int32_t process(std::vector<LANG_ELEMENT>& in) {
        LANG_INDATA d{};
        d.elements = in.data();
        d.count = uint16_t(in.size());
        return vumo_ocr_lang_process(&work, param, d);
    }
    int32_t evaluate(std::vector<LANG_ELEMENT>& in, int32_t* cost) {
        LANG_INDATA d{};
        d.elements = in.data();
        d.count = uint16_t(in.size());
        return vumo_ocr_lang_evaluate(cost, &work, param, d);
    }
    // When the string has characters, work.count includes the terminator written after them, which
    // is why the expected strings end in "ED". For a string that is only a terminator the count is
    // 0 and this is empty.
    std::string out() const { return codes(work.buffer, work.count); }
    std::string dir, user;
    LANG_PARAM param{};
    LANG_WORK work{};
};

} // namespace

TEST(LangModuleLife, NothingInitialised) {
    LANG_WORK w{};
    glyphread::morph::TP* tp = nullptr;
    // With no module alive, even a null parameter block gets the ordinary error code.
    EXPECT_EQ(vumo_ocr_lang_destroy(&w, nullptr), kNotInitialised);
    EXPECT_EQ(vumo_ocr_get_langdict(&tp), kNotInitialised);
    LANG_PARAM p{};
    LANG_INDATA d{};
    EXPECT_EQ(vumo_ocr_lang_process(&w, p, d), kNotInitialised);
}

TEST(LangModuleLife, FailedStartLeavesNothing) {
    LANG_PARAM p{};
    p.dictionaries = const_cast<char*>("/nonexistent/tovra.dic");
    LANG_WORK w{};
    const int32_t rc = vumo_ocr_lang_init(&p, &w);
    EXPECT_NE(rc, 0);
    // Error codes carry the top bit, so they are negative as int32_t.
    EXPECT_NE(rc & 0x80000000u, 0u);
    // A failed start must leave no buffer, no module pointer and no count behind; the caller then
    // has nothing to destroy and a later start begins from zero.
    EXPECT_EQ(w.buffer, nullptr);
    EXPECT_EQ(p.module, nullptr);
    EXPECT_EQ(Global_langp, nullptr);
    EXPECT_EQ(gInitializedCount, 0);
}

TEST_F(LangModule, SecondInitSharesTheModule) {
    LANG_PARAM p2 = param;
    p2.dictionaries = const_cast<char*>("/nonexistent/tovra.dic"); // not read again
    LANG_WORK w2{};
    ASSERT_EQ(vumo_ocr_lang_init(&p2, &w2), 0);
    EXPECT_EQ(p2.module, param.module);
    // The module is counted by its users, while each LANG_WORK owns a buffer of its own.
    // Destroying the second user therefore frees w2's buffer and lowers the count from 2 to 1, but
    // the shared module stays.
    EXPECT_EQ(gInitializedCount, 2);
    EXPECT_EQ(w2.capacity, 6100);
    EXPECT_NE(w2.buffer, work.buffer);
    EXPECT_EQ(vumo_ocr_lang_destroy(&w2, &p2), 0);
    EXPECT_EQ(w2.buffer, nullptr);
    EXPECT_EQ(gInitializedCount, 1);
    ASSERT_NE(Global_langp, nullptr);
    // The analyser still works for the first caller.
    std::vector<LANG_ELEMENT> in = text("東京");
    EXPECT_EQ(process(in), 0);
    // The last user takes the module down with it, so Global_langp becomes null and TearDown has
    // nothing left to do.
    EXPECT_EQ(vumo_ocr_lang_destroy(&work, &param), 0);
    EXPECT_EQ(Global_langp, nullptr);
    EXPECT_EQ(gInitializedCount, 0);
}

TEST_F(LangModule, CountBeyondTheBufferLimitKeepsTheBuffer) {
    LANG_ELEMENT* before = work.buffer;
    LANG_INDATA d{};
    std::vector<LANG_ELEMENT> in = text("東");
    d.elements = in.data();
    // The buffer is sized as count + 100, and 65436 + 100 = 65536 is one more than 16 bits can
    // hold. The refusal must come before the old buffer is given up, as the next two checks show.
    d.count = 65436;
    EXPECT_EQ(vumo_ocr_lang_process(&work, param, d), kNoMemory);
    EXPECT_EQ(work.buffer, before);
    EXPECT_EQ(work.capacity, 6100);
    d.count = 6200; // grows to count + 100; the terminator ends the string first
    EXPECT_EQ(vumo_ocr_lang_process(&work, param, d), 0);
    EXPECT_EQ(work.capacity, 6300);
}

TEST_F(LangModule, NameTableAndWords) {
    glyphread::modules::bindLinkedModules();
    for (const char* name :
         {"vumo_ocr_lang_process", "vumo_ocr_lang_process2", "vumo_ocr_lang_init", "vumo_ocr_register_word",
          "vumo_ocr_remove_word", "vumo_ocr_lang_destroy", "vumo_ocr_get_langdict", "vumo_ocr_lang_evaluate"})
        EXPECT_NE(m7alocrlResolveFuncName(name), nullptr) << name;
    // The lookup must yield the very function that is linked in. The two pointers may differ in
    // type, so they are compared as void*.
    EXPECT_EQ(reinterpret_cast<void*>(m7alocrlResolveFuncName("vumo_ocr_lang_init")),
              reinterpret_cast<void*>(vumo_ocr_lang_init));
    // One letter short of a real name: the match is on the whole name, not on a prefix.
    EXPECT_EQ(m7alocrlResolveFuncName("vumo_ocr_lang_proces"), nullptr);
    EXPECT_EQ(m7alocrlResolveFuncName(""), nullptr);

    glyphread::morph::TP* tp = nullptr;
    ASSERT_EQ(vumo_ocr_get_langdict(&tp), 0);
    ASSERT_NE(tp, nullptr);
    // Half-width letters are stored in full-width form, which is why the count below is asked for
    // "ＡＢ". Removal converts in the same way, so "AB" finds the entry again.
    EXPECT_EQ(vumo_ocr_register_word(tp, "AB", 1), 0);
    EXPECT_EQ(vumo_ocr_register_word(tp, "東京", 1), 0);
    int n = 0;
    ASSERT_EQ(glyphread::morph::qzldict_get_wordnum(tp, "ＡＢ", &n), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(glyphread::morph::qzldict_get_wordnum(tp, "東京", &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(vumo_ocr_remove_word(tp, "AB", 1), 0);
    ASSERT_EQ(glyphread::morph::qzldict_get_wordnum(tp, "ＡＢ", &n), 0);
    EXPECT_EQ(n, 0);
    // 31 characters fit, 32 are refused rather than cut.
    EXPECT_EQ(vumo_ocr_register_word(tp, std::string(31, 'a').c_str(), 1), 0);
    // In full width 31 letters take 62 bytes and 32 take 64. The refusal is code 535 with the
    // error bit set.
    EXPECT_EQ(vumo_ocr_register_word(tp, std::string(32, 'a').c_str(), 1), int32_t(0x80000000u | 535u));
}

TEST(LangConfusion, MaskDecidesTheEntries) {
    // The table starts zeroed, and zero is also what ends the keys and the codes of a row.
    auto* t = static_cast<ConfusionTable*>(GR_CALLOC(1, sizeof(ConfusionTable)));
    load_rdata(0xFFFF, t);
    EXPECT_EQ(t->keys[0], code("、"));
    EXPECT_EQ(t->keys[134], code("藁"));
    EXPECT_EQ(t->keys[135], 0);
    // Strictly ascending, so no key occurs twice and the order would serve a binary search. A new
    // entry has to go in at its sorted place.
    for (int r = 1; r < 135; ++r)
        EXPECT_LT(t->keys[r - 1], t->keys[r]) << r;
    EXPECT_EQ(t->rows[0].codes[0], code("，"));
    EXPECT_EQ(t->rows[0].costs[0], 5);
    EXPECT_EQ(t->rows[0].codes[1], 0);
    EXPECT_EQ(t->rows[3].codes[0], code("。")); // "．": 。2 、3 ，3
    EXPECT_EQ(t->rows[3].costs[0], 2);
    EXPECT_EQ(t->rows[3].codes[2], code("，"));
    EXPECT_EQ(t->rows[3].codes[3], 0);
    // Loads into the table already filled above. With the symbol types masked out, row 0 must lose
    // its code and its cost, so nothing from the earlier load may survive.
    load_rdata(uint16_t(0xFFFF & ~(kTypeSymbol | kTypeHalfSymbol)), t);
    EXPECT_EQ(t->rows[0].codes[0], 0);
    EXPECT_EQ(t->rows[0].costs[0], 0);
    GR_FREE(t);
}

TEST(LangDriverSteps, LookAlikesAndCosts) {
    auto* t = static_cast<ConfusionTable*>(GR_CALLOC(1, sizeof(ConfusionTable)));
    load_rdata(0xFFFF, t);
    uint16_t half = 0, full = 0;
    // Costs grow by 13 for each step of distance behind the best candidate: 100, 101, 102, 103
    // give 0, 13, 26, 39 at certainty 800. At 799 the second still gets 13 but the following ones
    // rise by just 1. A katakana one step behind its hiragana costs 65, which is 13 for the step
    // and 52 more.
    const struct {
        const char* name;
        LANG_ELEMENT e;
        bool evaluating;
        std::vector<std::pair<uint16_t, uint16_t>> slots; // (code, cost) after completion
    } cases[] = {
        {"ば gains ぱ", el({{code("ば"), 100}}, 900), false, {{code("ば"), 0}, {code("ぱ"), 39}}},
        {"ば evaluated", el({{code("ば"), 1000}}, 900), true, {{code("ば"), 130}, {code("ぱ"), 169}}},
        {"certainty 800 keeps costs",
         el({{code("亜"), 100}, {code("唖"), 101}, {code("娃"), 102}, {code("阿"), 103}}, 800),
         false,
         {{code("亜"), 0}, {code("唖"), 13}, {code("娃"), 26}, {code("阿"), 39}}},
        {"certainty 799 ranks them",
         el({{code("亜"), 100}, {code("唖"), 101}, {code("娃"), 102}, {code("阿"), 103}}, 799),
         false,
         {{code("亜"), 0}, {code("唖"), 13}, {code("娃"), 14}, {code("阿"), 15}}},
        {"equal distances share a cost",
         el({{code("亜"), 100}, {code("唖"), 100}}, 800),
         false,
         {{code("亜"), 0}, {code("唖"), 0}}},
        {"later katakana cost more",
         el({{code("あ"), 100}, {code("ア"), 101}}, 800),
         false,
         {{code("あ"), 0}, {code("ア"), 65}}},
        {"half-width voiced katakana", el({{0xB6DE, 100}}, 900), false, {{code("ガ"), 0}}},
    };
    for (const auto& c : cases) {
        CHAR_POS r{};
        ASSERT_EQ(input_ldata(&c.e, &r, 0, &half, &full, c.evaluating), 0) << c.name;
        // Completion adds readings the classifier did not offer. "ぱ" comes in 39 above "ば": at 39
        // in normal use, where the best candidate costs 0, and at 169 when evaluating, where a
        // distance of 1000 already costs 130. Both calls must get the same evaluating flag.
        completeCandidates(&r, *t, c.evaluating);
        size_t k = 0;
        for (; k < 8 && r.slot[k].code != kLangEd; ++k) {
            // Stops before c.slots is read past its end when completion yields more candidates
            // than expected. Too few are caught by the count after the loop.
            ASSERT_LT(k, c.slots.size()) << c.name;
            EXPECT_EQ(r.slot[k].code, c.slots[k].first) << c.name << " " << k;
            EXPECT_EQ(r.slot[k].cost, c.slots[k].second) << c.name << " " << k;
        }
        EXPECT_EQ(k, c.slots.size()) << c.name;
    }
    // A one-byte half-width voiced katakana gains its unvoiced form.
    LANG_ELEMENT a = el({{0xB6, 100}}, 900);
    CHAR_POS r{};
    ASSERT_EQ(input_ldata(&a, &r, 0, &half, &full, false), 0);
    // Sets up a position whose element is the single byte 0xB6 while its slot reads "ガ", the
    // reading that a following voiced mark produces. Completion then offers "カ" as well, at 52.
    r.slot[0].code = code("ガ");
    completeCandidates(&r, *t, false);
    EXPECT_EQ(r.slot[1].code, code("カ"));
    EXPECT_EQ(r.slot[1].cost, 52);
    EXPECT_EQ(r.slot[2].code, 0);
    // ﾀﾁ has no full-width form.
    LANG_ELEMENT bad = el({{0xC0C1, 100}});
    // The code packs two half-width katakana bytes. 0xB6DE above converts because its second byte
    // is the voiced mark; here the second byte is another letter, so reading fails with -3.
    EXPECT_EQ(input_ldata(&bad, &r, 0, &half, &full, false), -3);
    GR_FREE(t);
}

TEST(LangDriverSteps, SegmentBoundaries) {
    // Where a string without punctuation is cut: the element index of each segment end.
    const uint16_t cr = kLangCr, fs = kLangFullSpace;
    // Indices count every element, separators included. In "line break then ・" the break at 2 cuts
    // after 京 at 1 because ・ follows it, and 都 at 4 ends the string. With 都 directly after the
    // break there is no cut, so the one end is 3. Likewise "。" cuts after kana or "」" but not
    // between digits, where it may be a misread decimal point.
    const struct {
        const char* name;
        std::vector<LANG_ELEMENT> in;
        std::vector<int> ends; // element index whose test ends the segment
    } cases[] = {
        {"plain", text("東京都庁"), {3}},
        {"before （",
         [] {
             auto v = text("東京（都");
             return v;
         }(),
         {1, 3}},
        {"line break then ・", {ch("東"), ch("京"), special(cr), ch("・"), ch("都"), kEnd}, {1, 4}},
        {"line break then digit", {ch("東"), ch("京"), special(cr), special(fs), ch("１"), kEnd}, {1, 4}},
        {"line break inside", {ch("東"), ch("京"), special(cr), ch("都"), kEnd}, {3}},
        {"after 。 behind kana", text("あい。うえ"), {2, 4}},
        {"after 。 behind a digit", text("１２。３４"), {4}},
        {"after 。 behind 」", text("「あ」。う"), {3, 4}},
        {"？？ stays", text("あ？？う"), {3}},
    };
    for (const auto& c : cases) {
        LANG_INDATA d{};
        d.elements = const_cast<LANG_ELEMENT*>(c.in.data());
        d.count = uint16_t(c.in.size());
        std::vector<int> ends;
        int n = 0;
        for (int i = 0; i < d.count; ++i) {
            const uint16_t c0 = c.in[size_t(i)].cand[0].code;
            if (c0 == kLangEND) break;
            // Separators are not characters: they are neither read into a position nor counted
            // towards the segment length.
            if (c0 == cr || c0 == fs) continue;
            CHAR_POS r{};
            uint16_t h = 0, f = 0;
            ASSERT_EQ(input_ldata(&c.in[size_t(i)], &r, 0, &h, &f, false), 0);
            // Saved before the call because ck_sp gets i by address and can move it.
            const int at = i;
            // n counts the characters of the current segment including this one, and starts again
            // after a cut because the length limit applies to each segment.
            if (ck_sp(d, &i, ++n, &r)) {
                ends.push_back(at);
                n = 0;
            }
        }
        EXPECT_EQ(ends, c.ends) << c.name;
    }
    // A segment holds at most 254 characters.
    std::vector<LANG_ELEMENT> longText(300, ch("亜"));
    longText.push_back(kEnd);
    LANG_INDATA d{};
    d.elements = longText.data();
    d.count = uint16_t(longText.size());
    std::vector<int> ends;
    int n = 0;
    for (int i = 0; i < 300; ++i) {
        CHAR_POS r{};
        uint16_t h = 0, f = 0;
        input_ldata(&longText[size_t(i)], &r, 0, &h, &f, false);
        const int at = i;
        if (ck_sp(d, &i, ++n, &r)) {
            ends.push_back(at);
            n = 0;
        }
    }
    // The first segment takes indices 0 to 253, which is 254 characters. The other 46 end at 299,
    // where the terminator follows.
    EXPECT_EQ(ends, (std::vector<int>{253, 299}));
}

TEST_F(LangModule, VoicedMarksAndTheTerminator) {
    // ｶ then ﾞ: one position "ガ", written back as the two half-width elements.
    std::vector<LANG_ELEMENT> in{el({{0xB6, 100}}, 900), el({{0xDE, 100}}, 900), kEnd};
    ASSERT_EQ(process(in), 0);
    // "ED" is joined on separately because E and D are hexadecimal digits; written in one literal
    // they would become part of the \xDE escape.
    EXPECT_EQ(out(), std::string("\xB6\xDE") + "ED");
    EXPECT_EQ(work.count, 3);
    EXPECT_EQ(work.buffer[3].cand[0].code, kLangEND); // the terminator, not counted
    // "゛" after a full-width "カ" stays a character of its own.
    in = {el({{code("カ"), 100}}, 900), el({{code("゛"), 100}}, 900), kEnd};
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(out(), std::string("カ゛") + "ED");
    // Only the terminator: process and evaluate count nothing, process2 counts it.
    in = {kEnd};
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(work.count, 0);
    EXPECT_EQ(work.buffer[0].cand[0].code, kLangEND);
    // Starts at -1 so that the 0 checked below is known to have been written by the call.
    int32_t cost = -1;
    ASSERT_EQ(evaluate(in, &cost), 0);
    EXPECT_EQ(work.count, 0);
    EXPECT_EQ(cost, 0);
    LANG_INDATA d{};
    d.elements = in.data();
    d.count = 1;
    ASSERT_EQ(vumo_ocr_lang_process2(nullptr, nullptr, &work, param, d), 0);
    EXPECT_EQ(work.count, 1);
    // A "ce" at the start is read as a character and cannot be converted.
    in = {special(kLangCe), ch("東"), kEnd};
    EXPECT_EQ(process(in), int32_t(0x80000000u | 602u));
    // No terminator within the count: the string ends at the count, never read past it.
    in = text("東京");
    in.pop_back();
    ASSERT_EQ(process(in), 0);
    // The input has no terminator now, yet the output has one: the module adds its own.
    EXPECT_EQ(out(), "東京ED");
}

TEST_F(LangModule, WordsRaiseCertainty) {
    // 東 has a single candidate, 京 a distinct second one: one two-character word.
    std::vector<LANG_ELEMENT> in{el({{code("東"), 100}}, 100),
                                 el({{code("京"), 100}, {code("景"), 105}}, 100), kEnd};
    ASSERT_EQ(process(in), 0);
    ASSERT_EQ(out(), "東京ED");
    // Both characters gain 300 for being part of a word, and 東, the one with a single candidate,
    // gains 470 more: 870 against 400.
    EXPECT_EQ(work.buffer[0].certainty, 100 + 300 + 470);
    EXPECT_EQ(work.buffer[1].certainty, 100 + 300);
    // At 901 and above a rise is dropped.
    in = {el({{code("東"), 100}}, 950), el({{code("京"), 100}, {code("景"), 105}}, 901), kEnd};
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(work.buffer[0].certainty, 950);
    EXPECT_EQ(work.buffer[1].certainty, 901);
    // Boxes of separators are cleared, the characters' kept.
    EXPECT_NE(work.buffer[0].rect.right, 0);
    // Element 2 is the terminator.
    EXPECT_EQ(work.buffer[2].rect.right, 0);
}

TEST_F(LangModule, ChosenCandidatesMoveToTheFront) {
    // The classifier's best reading 東景 is no word; 京, third, makes 東京.
    std::vector<LANG_ELEMENT> in{el({{code("東"), 100}}, 800),
                                 el({{code("景"), 100}, {code("暑"), 101}, {code("京"), 102}}, 800), kEnd};
    ASSERT_EQ(process(in), 0);
    ASSERT_EQ(out(), "東京ED");
    EXPECT_EQ(work.buffer[1].cand[0].distance, 102);
    // The chosen candidate changes places with the first: 景 暑 京 becomes 京 暑 景. Moving the others
    // down by one would give 京 景 暑. Each distance travels with its code, hence the 102 now in
    // front.
    EXPECT_EQ(work.buffer[1].cand[1].code, code("暑"));
    EXPECT_EQ(work.buffer[1].cand[2].code, code("景"));
    // The evaluation scores the segment; a word scores better than a string of unknown characters.
    int32_t word = 0, noise = 0;
    in = text("東京");
    ASSERT_EQ(evaluate(in, &word), 0);
    in = text("暑景");
    ASSERT_EQ(evaluate(in, &noise), 0);
    // Lower is better. Only the order of the two scores is checked, since their values depend on
    // the dictionary.
    EXPECT_LT(word, noise);
}

TEST_F(LangModule, PunctuationStyles) {
    std::vector<LANG_ELEMENT> in = text("東京です．");
    // The style is read from param at each call, so it can change without a new start. Each input
    // carries the mark of the other style, which proves that it is replaced and not just kept.
    param.punctuation = 2;
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(out(), "東京です。ED");
    param.punctuation = 3;
    in = text("東京です。");
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(out(), "東京です．ED");
    param.punctuation = 0;
    // Style 0 is refused with code 532 before any text is accepted.
    EXPECT_EQ(process(in), int32_t(0x80000000u | 532u));
}

TEST_F(LangModule, LoneHiraganaAtASegmentStart) {
    // "ぬ" alone before a known word: an unknown one-character word at the start.
    std::vector<LANG_ELEMENT> in{el({{code("ぬ"), 100}, {code("い"), 110}}, 900), ch("東"), ch("京"), kEnd};
    ASSERT_EQ(process(in), 0);
    ASSERT_GE(work.count, 1);
    // Below 200, so the character has lost more than 700 of its 900.
    EXPECT_LT(work.buffer[0].certainty, 900 - 700);
}

TEST_F(LangModule, LatinWordsKeepTheirLetters) {
    // Half-width letters among Japanese: no look-alike turns "d" into "。" or "l" into "１".
    std::vector<LANG_ELEMENT> in;
    for (const char* p = "これは"; *p; p += 2)
        in.push_back(ch(p, 700));
    // One byte per element, so text(), which takes bytes in pairs, cannot build this part.
    for (const char* p = "Hello world"; *p; ++p)
        in.push_back(el({{uint16_t(uint8_t(*p)), 100}}, 700));
    for (const char* p = "です。"; *p; p += 2)
        in.push_back(ch(p, 700));
    in.push_back(kEnd);
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(out(), "これはHello worldです。ED");
}

TEST_F(LangModule, FullWidthLatinWordsKeepTheirLetters) {
    // Every character is two bytes wide here, the space included, so text() can build the whole
    // string.
    std::vector<LANG_ELEMENT> in = text("これはＨｅｌｌｏ　ｗｏｒｌｄです。");
    ASSERT_EQ(process(in), 0);
    EXPECT_EQ(out(), "これはＨｅｌｌｏ　ｗｏｒｌｄです。ED");
}
