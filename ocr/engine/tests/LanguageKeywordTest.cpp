// The language stage's keyword text buffer: noun readings through the dictionary lookup and the
// removal of duplicate keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glyphread/Memory.h"
#include "language/NounKeyword.h"

namespace {

// Full-width A, B, C, D, X: one two-byte character each.
const std::string A = "\x82\x60", B = "\x82\x61", C = "\x82\x62", D = "\x82\x63";

struct Word {
    std::string text;
    uint16_t start, end;
};
std::vector<Word> g_words;
int g_lookups = 0;

int32_t scriptedLookup(LANG_DICT_INFO**, L_ELEMENT*, LANG_KW** list) {
    ++g_lookups;
    LANG_KW** tail = list;
    *list = nullptr;
    for (const Word& w : g_words) {
        auto* n = static_cast<LANG_KW*>(GR_CALLOC(1, sizeof(LANG_KW)));
        std::memcpy(n->text, w.text.data(), w.text.size());
        n->edge_count = uint16_t(w.text.size() / 2);
        n->start_node = w.start;
        n->end_node = w.end;
        *tail = n;
        tail = &n->next;
    }
    return 0;
}

struct Extract : ::testing::Test {
    void SetUp() override {
        glyphread::language::setKeywordLookup(scriptedLookup);
        g_lookups = 0;
    }
    void TearDown() override { glyphread::language::setKeywordLookup(nullptr); }

    // Runs the extraction on a buffer of capacity bytes; returns the result and the text.
    int32_t run(uint16_t capacity, std::string* text, const std::string& before = "") {
        area.assign(capacity + 1, '\0');
        std::memcpy(area.data(), before.data(), before.size());
        LANG_KEY_BUFFER b{area.data(), capacity, uint16_t(before.size())};
        const int32_t r = noun_extract_word(&dictionary, &lattice, &b);
        *text = std::string(area.data(), b.length);
        EXPECT_EQ(std::strlen(area.data()), b.length);
        return r;
    }
    std::vector<char> area;
    LANG_DICT_INFO info{};
    LANG_DICT_INFO* dictionary = &info;
    L_ELEMENT lattice{};
};

TEST_F(Extract, EveryCompleteSegmentationIsALine) {
    g_words = {{A + B, 0, 2}, {A + B + C, 0, 3}, {C + D, 2, 4}, {D, 3, 4}};
    std::string text;
    EXPECT_EQ(run(200, &text), 0);
    EXPECT_EQ(g_lookups, 1);
    const std::string line = A + B + C + D + "\r\n";
    EXPECT_EQ(text, line + line);
    // Appended behind what the buffer holds.
    EXPECT_EQ(run(200, &text, "K\r\n"), 0);
    EXPECT_EQ(text, "K\r\n" + line + line);
}

TEST_F(Extract, SingleCharacterRuleAndIncompleteReadings) {
    const struct {
        const char* name;
        std::vector<Word> words;
        std::string expected;
    } cases[] = {
        // A single character at 0 is not used beside a longer word starting there.
        {"single beside longer", {{A, 0, 1}, {A + B, 0, 2}, {B, 1, 2}}, A + B + "\r\n"},
        {"single alone", {{A, 0, 1}, {B, 1, 2}}, A + B + "\r\n"},
        // No reading reaches the last end: nothing is written.
        {"gap", {{A + B, 0, 2}, {D, 3, 4}}, ""},
        {"dead end then reading", {{A, 0, 1}, {B + C, 1, 3}, {B, 1, 2}, {D, 3, 4}}, A + B + C + D + "\r\n"},
        {"no words", {}, ""},
    };
    for (const auto& c : cases) {
        g_words = c.words;
        std::string text;
        EXPECT_EQ(run(200, &text), 0) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST_F(Extract, FullBufferKeepsWholeLines) {
    g_words = {{A + B, 0, 2}, {A + B + C, 0, 3}, {C + D, 2, 4}, {D, 3, 4}};
    const std::string line = A + B + C + D + "\r\n";
    std::string text;
    // Room for one line and part of the second.
    EXPECT_EQ(run(uint16_t(line.size() + 6), &text), 1);
    EXPECT_EQ(text, line);
    // Only the CR LF of the last reading misses: that line stays without it.
    EXPECT_EQ(run(uint16_t(2 * line.size() - 1), &text), 1);
    EXPECT_EQ(text, line + A + B + C + D);
    // Full on entry: nothing is written, no lookup.
    g_lookups = 0;
    EXPECT_EQ(run(4, &text, "KEYS"), 1);
    EXPECT_EQ(text, "KEYS");
    EXPECT_EQ(g_lookups, 0);
}

TEST_F(Extract, BadArguments) {
    char area[8] = {};
    LANG_KEY_BUFFER ok{area, 8, 0}, noText{nullptr, 8, 0}, noRoom{area, 0, 0};
    LANG_DICT_INFO* nullHandle = nullptr;
    EXPECT_EQ(noun_extract_word(nullptr, &lattice, &ok), 3);
    EXPECT_EQ(noun_extract_word(&nullHandle, &lattice, &ok), 3);
    EXPECT_EQ(noun_extract_word(&dictionary, nullptr, &ok), 3);
    EXPECT_EQ(noun_extract_word(&dictionary, &lattice, nullptr), 3);
    EXPECT_EQ(noun_extract_word(&dictionary, &lattice, &noText), 3);
    EXPECT_EQ(noun_extract_word(&dictionary, &lattice, &noRoom), 3);
    EXPECT_EQ(g_lookups, 0);
}

TEST(LanguageModuleLookup, IsTheDefault) {
    // The language module's look-up answers that there is no user dictionary: nothing is written.
    char area[16] = {};
    LANG_DICT_INFO info{};
    LANG_DICT_INFO* dictionary = &info;
    L_ELEMENT lattice{};
    LANG_KEY_BUFFER b{area, 16, 0};
    EXPECT_EQ(noun_extract_word(&dictionary, &lattice, &b), 0);
    EXPECT_EQ(b.length, 0);
}

TEST(DuplicateKeys, LaterLinesLoseWhatEarlierLinesHold) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"AB\r\nCD\r\nAB\r\n", "AB\r\nCD\r\n"}, {"AB\r\nABX\r\n", "AB\r\nX\r\n"},
        {"AB\r\nABAB\r\n", "AB\r\n"},           {"AB\r\n\r\nCD\r\nCD\r\nAB", "AB\r\n\r\nCD\r\n"},
        {"AB\r\nXAB\r\n", "AB\r\nXAB\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<char> area(32, '\0');
        std::memcpy(area.data(), c.in.data(), c.in.size());
        area[30] = 'Z'; // behind a NUL: never examined
        LANG_KEY_BUFFER b{area.data(), 30, uint16_t(c.in.size())};
        EXPECT_EQ(removeDuplicateKey(&b), area.data());
        EXPECT_EQ(std::string(area.data()), c.out) << c.in;
        EXPECT_EQ(b.length, 30 - (c.in.size() - c.out.size())) << c.in;
        EXPECT_EQ(area[30], 'Z');
    }
    // A leading NUL: only the length changes, to the capacity.
    char area[8] = {0, 'A', 'B', '\r', '\n', 'A', 'B', 0};
    LANG_KEY_BUFFER b{area, 8, 3};
    removeDuplicateKey(&b);
    EXPECT_EQ(b.length, 8);
    EXPECT_EQ(std::string(area + 1, 6), "AB\r\nAB");
    LANG_KEY_BUFFER empty{area, 0, 0};
    removeDuplicateKey(&empty);
    EXPECT_EQ(empty.length, 0);
}

} // namespace
