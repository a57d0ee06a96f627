/*
 * Hands held recognition results out to caller arrays and checks what arrives when the room is too
 * small, missing or sufficient. The fixture plants lists in the thread's record, and the caller's
 * counts go in as room and come back as the number delivered. Held cells and domains carry small
 * numbers in their pointer fields, which the hand-out turns into addresses inside the caller's
 * arrays. A planted result can be fetched once, so hold() comes before each successful hand-out.
 * The later tests cover record helpers and the merging and release of segmentation results, the
 * release by counting live heap blocks.
 */
#include "api/Results.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Certainty 500 marks a held record: an end record written by the hand-out itself carries 999.
VUMOOCR_CHAR ch(uint16_t code) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.certainty = 500;
    return c;
}

// Builds a held list in a GR block, because Free_Recog_Result gives the held lists back. An empty
// vector becomes null, to go with the count of 0 in hold(). The bytes are copied with memcpy, so T
// must be trivially copyable.
template <typename T> T* heldCopy(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    auto* p = static_cast<T*>(GR_CALLOC(v.size(), sizeof(T)));
    std::memcpy(p, v.data(), sizeof(T) * v.size());
    return p;
}

// Makes a pointer value out of a small number, the form in which held cells and domains store
// their links. It is not an address and must not be dereferenced.
void* slot(intptr_t v) {
    return reinterpret_cast<void*>(v);
}

// Gives a test a thread record to plant results in. AttachProcess has to come before
// GetThreadSharedData, and a failed ASSERT in SetUp keeps the test body from running, so tests use
// thread without a null check.
class GlyphreadResultHandOut : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AttachProcess(), 1);
        glyphread::gPsd.initialized = 1;
        thread = GetThreadSharedData();
        ASSERT_NE(thread, nullptr);
    }
    // Clears the record and the flag so that no state reaches the next test. The process stays
    // attached, which is why the test of the missing record detaches first.
    void TearDown() override {
        ClearThreadSharedData();
        glyphread::gPsd.initialized = 0;
    }
    // Replaces what the record holds with copies of the given lists, their counts and the kind
    // that decides how links are resolved. Counts are 16 bits wide, so a list may have at most
    // 65535 entries.
    void hold(uint32_t kind, const std::vector<VUMOOCR_CHAR>& chars,
              const std::vector<VUMOOCR_CELL>& cells = {}, const std::vector<VUMOOCR_RULEDLINE>& lines = {},
              const std::vector<VUMOOCR_DOMAIN>& domains = {}) {
        // Has to run before the pointers below are overwritten, or the old blocks would lose their
        // last owner.
        Free_Recog_Result(&thread->held, &thread->resultSize);
        thread->held.chars = heldCopy(chars);
        thread->held.charCount = static_cast<uint16_t>(chars.size());
        thread->held.cells = heldCopy(cells);
        thread->held.cellCount = static_cast<uint16_t>(cells.size());
        thread->held.lines = heldCopy(lines);
        thread->held.lineCount = static_cast<uint16_t>(lines.size());
        thread->held.domains = heldCopy(domains);
        thread->held.domainCount = static_cast<uint16_t>(domains.size());
        thread->resultKind = kind;
    }
    ThreadSharedData* thread = nullptr;
};

} // namespace

// When the six held records do not fit, the last place goes to an end record: room 5 gives a, b,
// 10, c and 0xFFFE, room 2 gives a and 0xFFFE. From room 6 on the list is copied as it is.
TEST_F(GlyphreadResultHandOut, CharacterTruncationTable) {
    const std::vector<VUMOOCR_CHAR> held = {ch('a'), ch('b'), ch(10), ch('c'), ch('d'), ch(0xFFFE)};
    struct Case {
        uint16_t cap;
        uint16_t count;
        std::vector<uint16_t> codes;
    } cases[] = {
        {0, 0, {}},
        {1, 1, {0xFFFE}},
        {2, 2, {'a', 0xFFFE}},
        {4, 3, {'a', 'b', 0xFFFE}}, // the line end as second-last becomes the end record
        {5, 5, {'a', 'b', 10, 'c', 0xFFFE}},
        {6, 6, {'a', 'b', 10, 'c', 'd', 0xFFFE}},
        {9, 6, {'a', 'b', 10, 'c', 'd', 0xFFFE}},
    };
    for (const Case& c : cases) {
        hold(kResultAreaText, held);
        // One spare element keeps the array real at room 0, so the count of 0 comes from the room
        // and not from a missing array.
        std::vector<VUMOOCR_CHAR> out(c.cap + 1);
        VUMOOCR_RESULT r{};
        r.chars = out.data();
        r.charCount = c.cap;
        ASSERT_EQ(vumo_ocr_result(&r), 0u);
        ASSERT_EQ(r.charCount, c.count) << "cap " << c.cap;
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(out[i].cand[0].code, c.codes[i]) << c.cap << ":" << i;
        // Looks only at end records that the hand-out wrote, which is the case below six places.
        // The count is tested first because codes is empty at room 0 and back() would then be
        // undefined.
        if (c.count && c.codes.back() == 0xFFFE && c.cap < held.size()) {
            const VUMOOCR_CHAR& end = out[c.count - 1];
            EXPECT_EQ(end.certainty, 999);
            EXPECT_EQ(end.rect.right, 0);
        }
    }
}

TEST_F(GlyphreadResultHandOut, CellAndLineTruncation) {
    auto cell = [](int16_t row) {
        VUMOOCR_CELL c{};
        c.row = row;
        c.chars = static_cast<VUMOOCR_CHAR*>(GR_HELD_NONE);
        c.lines = static_cast<VUMOOCR_RULEDLINE*>(GR_HELD_NONE);
        return c;
    };
    // x2 is 9 so that a closing record written by the hand-out can be told from a held line: its
    // x2 is 0.
    auto line = [](int16_t kind) {
        VUMOOCR_RULEDLINE l{};
        l.x1 = 1;
        l.x2 = 9;
        l.kind = kind;
        return l;
    };
    const std::vector<VUMOOCR_CELL> cells = {cell(0), cell(-1), cell(0), cell(1)};
    const std::vector<VUMOOCR_RULEDLINE> lines = {line(0), line(12), line(0), line(0), line(-2)};
    // A cut line list needs two closing records, kind 12 and then -2, while cut cells need one
    // with row -1. Room 2 therefore leaves no held line at all, and room 1 has space for -2 only.
    // At room 4 the held kind 12 at index 1 already closes the table, so -2 follows at index 2 and
    // the count is 3.
    struct Case {
        uint16_t cap;
        uint16_t cellCount;
        int16_t lastCellRow;
        uint16_t lineCount;
        std::vector<int16_t> kinds;
    } cases[] = {
        {1, 1, -1, 1, {-2}},
        {2, 2, -1, 2, {12, -2}},
        {3, 2, -1, 3, {0, 12, -2}}, // second-last cell is a table end: one fewer
        {4, 4, 1, 3, {0, 12, -2}},  // third-last line is already kind 12
    };
    for (const Case& c : cases) {
        hold(kResultSegmentation, {}, cells, lines);
        std::vector<VUMOOCR_CELL> outCells(c.cap);
        std::vector<VUMOOCR_RULEDLINE> outLines(c.cap);
        VUMOOCR_RESULT r{};
        r.cells = outCells.data();
        r.cellCount = c.cap;
        r.lines = outLines.data();
        r.lineCount = c.cap;
        ASSERT_EQ(vumo_ocr_result(&r), 0u);
        EXPECT_EQ(r.cellCount, c.cellCount) << c.cap;
        EXPECT_EQ(outCells[r.cellCount - 1].row, c.lastCellRow) << c.cap;
        // The only place went to an end record: the held cell 0 has attribute 0.
        if (c.cap == 1) {
            EXPECT_EQ(outCells[0].attribute, 3);
        }
        ASSERT_EQ(r.lineCount, c.lineCount) << c.cap;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(outLines[i].kind, c.kinds[i]) << c.cap << ":" << i;
        if (c.cap <= 2) {
            EXPECT_EQ(outLines[0].x2, 0);
        }
    }
}

// Every hand-out starts alike: nothing held or no array gives a count of 0, no room leaves the
// array untouched and a list that fits is copied whole; domains are simply cut at the room.
TEST(GlyphreadResultCopy, EmptyFullAndCutCopies) {
    // Kinds 1, 2 and 3 make each position visible, so a wrong order would fail.
    std::vector<VUMOOCR_DOMAIN> held(3);
    for (size_t i = 0; i < held.size(); ++i)
        held[i].kind = static_cast<uint16_t>(i + 1);
    struct Case {
        uint16_t cap;
        uint16_t heldCount;
        bool withArray;
        uint16_t count;
    } cases[] = {
        {5, 0, true, 0}, {5, 3, false, 0}, {0, 3, true, 0}, {2, 3, true, 2}, {3, 3, true, 3}, {7, 3, true, 3},
    };
    for (const Case& c : cases) {
        std::vector<VUMOOCR_DOMAIN> out(8);
        // No held entry has kind 99, so it shows whether the first place was written.
        out[0].kind = 99;
        // Holds the room on entry and the number copied on return, so each case sets it anew.
        uint16_t count = c.cap;
        GetDomainResult(c.withArray ? out.data() : nullptr, &count, held.data(), c.heldCount);
        EXPECT_EQ(count, c.count) << c.cap << "/" << c.heldCount;
        for (uint16_t i = 0; i < c.count; ++i)
            EXPECT_EQ(out[i].kind, held[i].kind) << c.cap << ":" << i;
        if (c.count == 0) {
            EXPECT_EQ(out[0].kind, 99) << c.cap << "/" << c.heldCount;
        } else {
            EXPECT_EQ(out[c.count].kind, 0) << "nothing written past the count";
        }
    }
    // The cell copy follows the same rules: with no room, row 5 must not reach outCell, and with
    // room for 4 but nothing held the count drops to 0.
    VUMOOCR_CELL cells[2]{};
    cells[0].row = 5;
    VUMOOCR_CELL outCell{};
    uint16_t count = 0;
    GetCellResult(&outCell, &count, cells, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(outCell.row, 0);
    count = 4;
    GetCellResult(&outCell, &count, cells, 0);
    EXPECT_EQ(count, 0);
}

// Text is linked by order, not by the number in the slot. Code 11 ends a cell's text and the next
// cell that has text starts behind it: cell 2 holds slot 1, yet its text begins at index 3, after
// a, b and 11. Line slots are plain indexes: 0 and 1 lead to lines[0] and lines[1], and 2 is not
// below the count of 2, so it gives null.
TEST_F(GlyphreadResultHandOut, TableLinkingGivesPointersIntoCallerArrays) {
    auto cell = [](intptr_t text, intptr_t line) {
        VUMOOCR_CELL c{};
        c.chars = static_cast<VUMOOCR_CHAR*>(slot(text));
        c.lines = static_cast<VUMOOCR_RULEDLINE*>(slot(line));
        return c;
    };
    // Its zero slot would mean text in an ordinary cell; row -1 keeps the end record from being
    // linked.
    VUMOOCR_CELL end{};
    end.row = -1;
    // Cell 0 has text "ab" (a zero slot is text too), cell 1 none, cell 2 text "c"; the line slot of
    // cell 2 equals the line count.
    hold(kResultTable, {ch('a'), ch('b'), ch(11), ch('c'), ch(11), ch(0xFFFE)},
         {cell(0, 0), cell(-1, 1), cell(1, 2), end}, {VUMOOCR_RULEDLINE{}, VUMOOCR_RULEDLINE{}});
    std::vector<VUMOOCR_CHAR> chars(10);
    std::vector<VUMOOCR_CELL> cells(10);
    std::vector<VUMOOCR_RULEDLINE> lines(10);
    // The order is domains, characters, cells and lines, each followed by its room. A null domain
    // array with room 0 is accepted.
    VUMOOCR_RESULT r{nullptr, 0, chars.data(), 10, cells.data(), 10, lines.data(), 10};
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    EXPECT_EQ(cells[0].chars, &chars[0]);
    EXPECT_EQ(cells[1].chars, nullptr);
    EXPECT_EQ(cells[2].chars, &chars[3]);
    EXPECT_EQ(cells[0].lines, &lines[0]);
    EXPECT_EQ(cells[1].lines, &lines[1]);
    EXPECT_EQ(cells[2].lines, nullptr);
    EXPECT_EQ(cells[3].chars, nullptr);

    // Fetched once: the second hand-out finds nothing.
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_EMPTY);
    // The first call left the delivered counts in r, so the zeros show that a call which finds
    // nothing resets them.
    EXPECT_EQ(r.charCount, 0);
    EXPECT_EQ(r.cellCount, 0);
}

// On the way to the 11 that ends the first text, the hand-out meets 0xFFFE at index 1 and stops.
// The second cell gets null although its slot announces text and b follows.
TEST_F(GlyphreadResultHandOut, EndCodeBeforeCellEndLosesThePosition) {
    VUMOOCR_CELL c{};
    c.chars = static_cast<VUMOOCR_CHAR*>(slot(1));
    c.lines = static_cast<VUMOOCR_RULEDLINE*>(GR_HELD_NONE);
    hold(kResultTable, {ch('a'), ch(0xFFFE), ch('b'), ch(11)}, {c, c});
    std::vector<VUMOOCR_CHAR> chars(4);
    std::vector<VUMOOCR_CELL> cells(2);
    VUMOOCR_RESULT r{nullptr, 0, chars.data(), 4, cells.data(), 2, nullptr, 0};
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    EXPECT_EQ(cells[0].chars, &chars[0]);
    EXPECT_EQ(cells[1].chars, nullptr);
    EXPECT_EQ(cells[0].lines, nullptr);
}

TEST_F(GlyphreadResultHandOut, DomainLinkingOfTextsAndAll) {
    // A slot of 1 only says that something is there; the position comes from walking the
    // characters.
    auto domain = [](uint16_t kind, bool text, bool table) {
        VUMOOCR_DOMAIN d{};
        d.kind = kind;
        d.chars = text ? static_cast<VUMOOCR_CHAR*>(slot(1)) : nullptr;
        d.cells = table ? static_cast<VUMOOCR_CELL*>(slot(1)) : nullptr;
        d.lines = table ? static_cast<VUMOOCR_RULEDLINE*>(slot(1)) : nullptr;
        return d;
    };
    // Shared by all three kinds below. Code 12 ends a domain's text and 11 a cell's, so the texts
    // start at index 0 (a), 2 (b) and 4 (x).
    const std::vector<VUMOOCR_CHAR> chars = {ch('a'), ch(12), ch('b'), ch(12), ch('x'), ch(11), ch(0xFFFE)};
    VUMOOCR_CELL tableCell{};
    tableCell.chars = static_cast<VUMOOCR_CHAR*>(slot(1));
    tableCell.lines = static_cast<VUMOOCR_RULEDLINE*>(slot(0));
    VUMOOCR_CELL tableEnd{};
    tableEnd.row = -1;
    VUMOOCR_RULEDLINE l12{};
    l12.kind = 12;

    // Kind 4: text domains in order, each past the next domain end.
    hold(kResultDomainTexts, chars, {}, {},
         {domain(0, true, false), domain(0, false, false), domain(0, true, false)});
    std::vector<VUMOOCR_CHAR> oc(10);
    std::vector<VUMOOCR_DOMAIN> od(4);
    std::vector<VUMOOCR_CELL> ocl(4);
    std::vector<VUMOOCR_RULEDLINE> ol(4);
    VUMOOCR_RESULT r{od.data(), 4, oc.data(), 10, nullptr, 0, nullptr, 0};
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    EXPECT_EQ(od[0].chars, &oc[0]);
    EXPECT_EQ(od[1].chars, nullptr);
    EXPECT_EQ(od[2].chars, &oc[2]);

    // Kind 5: text, table, text, then a figure ends the domain pass; cells take text after that.
    hold(kResultAll, chars, {tableCell, tableEnd}, {l12},
         {domain(0, true, false), domain(1, false, true), domain(0, true, false), domain(2, true, false)});
    // Built anew because the previous call replaced the rooms in r with counts.
    r = VUMOOCR_RESULT{od.data(), 4, oc.data(), 10, ocl.data(), 4, ol.data(), 4};
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    EXPECT_EQ(od[0].chars, &oc[0]);
    EXPECT_EQ(od[1].cells, &ocl[0]);
    EXPECT_EQ(od[1].lines, &ol[0]);
    EXPECT_EQ(od[2].chars, &oc[2]);
    EXPECT_EQ(od[3].chars, nullptr); // never an engine-side value
    // The domain pass has gone over a, 12, b and 12, so the cell's text starts at index 4.
    EXPECT_EQ(ocl[0].chars, &oc[4]);
    EXPECT_EQ(ocl[0].lines, &ol[0]);

    // Kind 6: only tables are linked; text domains are left without text.
    hold(kResultTablesFigures, chars, {tableCell, tableEnd}, {l12},
         {domain(0, true, false), domain(1, false, true)});
    r = VUMOOCR_RESULT{od.data(), 4, oc.data(), 10, ocl.data(), 4, ol.data(), 4};
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    EXPECT_EQ(od[0].chars, nullptr);
    EXPECT_EQ(od[1].cells, &ocl[0]);
    // No domain text was passed over for this kind, so the cell takes its text from index 0
    // instead of 4.
    EXPECT_EQ(ocl[0].chars, &oc[0]);
}

// A text as long as the room does not fit, because the terminator needs a byte as well. It is then
// cut behind the last line feed that fits: room 7 keeps the six bytes of "ab\ncd\n" and the
// terminator takes the seventh. A line feed at index 0 is no place to cut, so the last row ends up
// empty.
TEST_F(GlyphreadResultHandOut, SearchTextIsCutAfterALineFeed) {
    struct Case {
        const char* held;
        uint16_t cap;
        const char* expected;
    } cases[] = {
        {"ab\ncd", 9, "ab\ncd"},
        {"ab\ncd\nef", 7, "ab\ncd\n"}, // byte cap-1 is a line feed: scanning starts before it
        {"ab\ncdef", 6, "ab\n"},
        {"abcdef", 6, ""}, // exactly the capacity with no line feed after position 0
        {"\nabcdef", 4, ""},
    };
    for (const Case& c : cases) {
        // The search hand-out delivers the held characters too, so each case needs a result of its
        // own.
        hold(kResultAreaText, {ch('a')});
        GR_FREE(thread->searchText);
        const size_t n = std::strlen(c.held);
        // The extra zeroed byte terminates the text, while searchCapacity counts the n bytes
        // without it.
        thread->searchText = static_cast<char*>(GR_CALLOC(n + 1, 1));
        std::memcpy(thread->searchText, c.held, n);
        thread->searchCapacity = static_cast<uint16_t>(n);
        EXPECT_EQ(vumo_ocr_get_searchword_size(), n);

        std::vector<VUMOOCR_CHAR> out(2);
        VUMOOCR_RESULT r{nullptr, 0, out.data(), 2, nullptr, 0, nullptr, 0};
        char buffer[32];
        // Filled with Z so that a missing terminator makes the string comparison fail.
        std::memset(buffer, 'Z', sizeof buffer);
        VUMOOCR_TEXT text{buffer, c.cap};
        ASSERT_EQ(vumo_ocr_result_search(&r, &text), 0u) << c.held;
        EXPECT_STREQ(buffer, c.expected) << c.held;
        // Capacity goes in as room including the terminator and comes back as the length without
        // it.
        EXPECT_EQ(text.capacity, std::strlen(c.expected));
    }
    // The last case took the held result, and that is reported even when no text buffer is given.
    VUMOOCR_RESULT r{};
    EXPECT_EQ(vumo_ocr_result_search(&r, nullptr), VUMOOCR_ERR_EMPTY);
}

// Without a thread record the hand-out returns an error, while the size query can only answer 0.
// Once attached, a null request and an empty record get different codes.
TEST(GlyphreadResultRecords, NoThreadRecordBeforeInitialisation) {
    DetachProcess();
    VUMOOCR_RESULT r{};
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_NOT_INITIALIZED);
    EXPECT_EQ(vumo_ocr_get_searchword_size(), 0);
    ASSERT_EQ(AttachProcess(), 1);
    EXPECT_EQ(vumo_ocr_result(nullptr), VUMOOCR_ERR_NULL);
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_EMPTY);
    ClearThreadSharedData();
}

TEST(GlyphreadResultRecords, ErrorWordsOffsetsAndConversions) {
    // Code 1 ends up under 0x10000 instead of the given base, while 9 is combined with 0x20000.
    // The finished word is also stored back through the pointer.
    int32_t code = 1;
    EXPECT_EQ(MakeErrCode(&code, 0x20000), 0x10001u);
    EXPECT_EQ(code, 0x10001);
    code = 9;
    EXPECT_EQ(MakeErrCode(&code, 0x20000), 0x20009u);

    // An all-zero area means no area, so the offset must leave it alone; moved to 5, 5 it would no
    // longer count as empty.
    VUMOOCR_AREA zero{};
    OffsetArea(&zero, 5, 5);
    EXPECT_TRUE(IsAreaEmpty(&zero));
    VUMOOCR_AREA a{1, 2, 3, 4};
    OffsetArea(&a, 10, 20);
    EXPECT_EQ(a.left, 11);
    EXPECT_EQ(a.bottom, 24);
    VUMOOCR_RULEDLINE l{};
    SetLine(&l, 1, 2, 3, 4);
    OffsetLine(&l, 1, 1);
    EXPECT_EQ(l.y2, 5);
    EXPECT_FALSE(IsLineEmpty(&l));

    VUMOOCR_CELL2 c2{};
    c2.rect = {1, 2, 3, 4};
    c2.row = 5;
    c2.column = 6;
    c2.attribute = 3;
    VUMOOCR_AREA entry{};
    c2.entries = &entry;
    c2.entryCount = 1;
    VUMOOCR_CELL c;
    // Filled with 0xFF so that the null pointers checked below can only come from the conversion.
    std::memset(&c, 0xFF, sizeof c);
    VUMOOCR_CELL2toVUMOOCR_CELL(&c, &c2);
    EXPECT_EQ(c.rect.right, 3);
    EXPECT_EQ(c.column, 6);
    EXPECT_EQ(c.attribute, 3);
    EXPECT_EQ(c.chars, nullptr);
    EXPECT_EQ(c.lines, nullptr);
}

// Entries come out by rising kind and keep their source order within a kind: lefts 2 and 4 for
// kind 0, then left 1 for kind 3. The offsets 100 and 10 turn them into 102, 104 and a bottom of
// 11.
TEST(GlyphreadResultRecords, SetDomainResultGroupsByKind) {
    auto entry = [](uint16_t kind, uint16_t left) {
        VUMOOCR_SEG_DOMAIN d{};
        d.kind = kind;
        d.rect = {left, 0, static_cast<uint16_t>(left + 1), 1};
        // Repeats left as a second tag; for the kind-3 entry it is 1 and comes back as the
        // attribute.
        d.byte2 = static_cast<uint8_t>(left);
        return d;
    };
    const VUMOOCR_SEG_DOMAIN src[] = {entry(3, 1), entry(0, 2), entry(7, 3), entry(0, 4)};
    VUMOOCR_DOMAIN out[4] = {};
    // Starting at 9 shows that the counters are reset and not added to: kind 1 has no entry and
    // must read 0. Indexes 0 to 5 leave no counter for kind 7.
    int32_t counters[6] = {9, 9, 9, 9, 9, 9};
    SetDomainResult(out, 4, src, nullptr, counters, 100, 10);
    EXPECT_EQ(out[0].rect.left, 102);
    EXPECT_EQ(out[0].rect.bottom, 11);
    EXPECT_EQ(out[1].rect.left, 104);
    EXPECT_EQ(out[2].kind, 3);
    EXPECT_EQ(out[2].attribute, 1);
    EXPECT_EQ(out[3].kind, 0); // the kind-7 entry is dropped
    EXPECT_EQ(out[3].rect.left, 0);
    EXPECT_EQ(counters[0], 2);
    EXPECT_EQ(counters[3], 1);
    EXPECT_EQ(counters[1], 0);
}

TEST(GlyphreadResultRecords, AllocAndInitResultBuffers) {
    VUMOOCR_RESULT_SIZE size{};
    size.charCount = 3;
    size.domainCount = 2;
    // Uninitialised, so AllocResultBuffer must also set the arrays it does not allocate: a count
    // of 0 has to give a null pointer.
    VUMOOCR_RESULT r;
    ASSERT_EQ(AllocResultBuffer(&size, &r), 1);
    EXPECT_NE(r.chars, nullptr);
    EXPECT_EQ(r.cells, nullptr);
    EXPECT_EQ(GR_MSIZE(r.domains), 2 * sizeof(VUMOOCR_DOMAIN));
    Free_Recog_Result(&r, &size);
    EXPECT_EQ(size.charCount, 0);

    VUMOOCR_RESULT held{};
    // The release above also cleared the counts in size; this call fills it again, with 7, 3 and 4
    // landing in word, selector and charCount.
    ASSERT_EQ(InitResultBuffer(&held, &size, 7, 3, 4), 1);
    EXPECT_EQ(size.word, 7);
    EXPECT_EQ(size.selector, 3);
    EXPECT_EQ(size.charCount, 4);
    EXPECT_EQ(GR_MSIZE(held.chars), 4 * sizeof(VUMOOCR_CHAR));
    Free_Recog_Result(&held, &size);
}

namespace {

// Builds a segmentation result that owns all its blocks, for Free_Segment_Result to give back. The
// tag goes into cells, entries, lines and the domain, so a merged record shows where it came from.
// A count of 0 leaves that array null.
VUMOOCR_SEGMENT_RESULT makeSegment(uint16_t tag, int cells, int lines, int corners) {
    VUMOOCR_SEGMENT_RESULT r{};
    r.cells = cells ? static_cast<VUMOOCR_CELL2*>(GR_CALLOC(cells, sizeof(VUMOOCR_CELL2))) : nullptr;
    r.cellCount = static_cast<int16_t>(cells);
    for (int i = 0; i < cells; ++i) {
        r.cells[i].rect.left = tag;
        r.cells[i].row = static_cast<int16_t>(i);
        r.cells[i].entries = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
        r.cells[i].entries[0].left = tag;
        r.cells[i].entryCount = 1;
    }
    r.lines =
        lines ? static_cast<VUMOOCR_RULEDLINE2*>(GR_CALLOC(lines, sizeof(VUMOOCR_RULEDLINE2))) : nullptr;
    r.lineCount = static_cast<int16_t>(lines);
    for (int i = 0; i < lines; ++i)
        r.lines[i].x1 = tag;
    r.corners =
        corners ? static_cast<VUMOOCR_SEG_CORNER*>(GR_CALLOC(corners, sizeof(VUMOOCR_SEG_CORNER))) : nullptr;
    r.cornerCount = static_cast<int16_t>(corners);
    r.domains = static_cast<VUMOOCR_SEG_DOMAIN*>(GR_CALLOC(1, sizeof(VUMOOCR_SEG_DOMAIN)));
    r.domainCount = 1;
    r.domains[0].kind = tag;
    // The links lead to the second cell and the last line, not to the start, so a merge that loses
    // the position inside an array is noticed. They point into this result's own arrays and own
    // nothing.
    r.domains[0].cells = cells > 1 ? &r.cells[1] : nullptr;
    r.domains[0].lines = lines ? &r.lines[lines - 1] : nullptr;
    r.domains[0].corners = corners ? &r.corners[0] : nullptr;
    r.extra = static_cast<VUMOOCR_SEG_EXTRA*>(GR_CALLOC(1, sizeof(VUMOOCR_SEG_EXTRA)));
    r.extra->buffer = static_cast<uint8_t*>(GR_MALLOC(16));
    return r;
}

} // namespace

// Each array is joined in the order A0, B0, A1, B1, so the cells add up to 2 + 3 + 0 + 2 = 7 and
// the lines to 1 + 1 + 2 + 0 = 4. A link must move up by the number of records placed before its
// own result.
TEST(GlyphreadSegmentResults, MergeRebasesLinksAndCopiesEntries) {
    VUMOOCR_SEGMENT_RESULT a[2] = {makeSegment(1, 2, 1, 1), makeSegment(3, 0, 2, 0)};
    VUMOOCR_SEGMENT_RESULT b[2] = {makeSegment(2, 3, 1, 2), makeSegment(4, 2, 0, 1)};
    VUMOOCR_SEGMENT_RESULT out;
    ASSERT_EQ(mergeRecursiveResult(&out, a, b, 2), 1);
    EXPECT_EQ(out.domainCount, 4);
    EXPECT_EQ(out.cellCount, 7);
    EXPECT_EQ(out.lineCount, 4);
    EXPECT_EQ(out.cornerCount, 4);
    // Order: domains of A0, B0, A1, B1.
    EXPECT_EQ(out.domains[0].kind, 1);
    EXPECT_EQ(out.domains[1].kind, 2);
    EXPECT_EQ(out.domains[2].kind, 3);
    // B0's domain pointed at its second cell: cells of A0 come first (2), so merged index 3.
    EXPECT_EQ(out.domains[1].cells, &out.cells[3]);
    EXPECT_EQ(out.domains[0].cells, &out.cells[1]);
    EXPECT_EQ(out.domains[2].lines, &out.lines[3]); // A1's last line after A0 and B0's lines
    // Before B1 come 1 corner of A0 and 2 of B0, so its first corner is number 3. Its second cell
    // follows 5 cells and lands at 6.
    EXPECT_EQ(out.domains[3].corners, &out.corners[3]);
    EXPECT_EQ(out.domains[3].cells, &out.cells[6]);
    // Entry arrays are copies, not shared.
    EXPECT_NE(out.cells[0].entries, a[0].cells[0].entries);
    EXPECT_EQ(out.cells[2].entries[0].left, 2);
    for (auto* r : {&a[0], &a[1], &b[0], &b[1]})
        Free_Segment_Result(r);
    // Read after the sources are gone: a shared entry array would be freed memory by now.
    EXPECT_EQ(out.cells[6].entries[0].left, 4);
    Free_Segment_Result(&out);
    EXPECT_EQ(out.cells, nullptr);

    // With no pairs the merge succeeds and leaves an empty result.
    EXPECT_EQ(mergeRecursiveResult(&out, a, b, 0), 1);
    EXPECT_EQ(out.domainCount, 0);
    EXPECT_EQ(out.domains, nullptr);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Blocks of the C heap alive on the counting thread: this program's malloc family counts them and
// hands each call to the C library's own. (A sanitiser build has its own allocator and leak check.)
extern "C" {
// Entry points of the C library itself. The replacements below need them, since calling malloc by
// name would lead back into the replacement.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}
namespace {
// Both variables belong to one thread, so blocks of other threads do not disturb the count.
thread_local bool t_counting = false;
thread_local long t_liveBlocks = 0;
} // namespace
// Serves the whole program, so it must behave like the original whether or not counting is on. A
// failed request leaves the count alone.
extern "C" void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (t_counting && p) ++t_liveBlocks;
    return p;
}
extern "C" void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    if (t_counting && p) ++t_liveBlocks;
    return p;
}
// Resizing a live block changes nothing in the count. A null block makes this an allocation, one
// more; size 0 with a null return means the block was released, one fewer. A failed resize also
// returns null, but its size is not 0 and the old block lives on.
extern "C" void* realloc(void* block, size_t size) {
    void* p = __libc_realloc(block, size);
    if (t_counting && !block && p) ++t_liveBlocks;
    if (t_counting && block && size == 0 && !p) --t_liveBlocks;
    return p;
}
// Freeing null is allowed and releases nothing, so it must not lower the count.
extern "C" void free(void* block) {
    if (t_counting && block) --t_liveBlocks;
    __libc_free(block);
}
// Tells the test below that blocks can be counted. Where it is undefined, made and left stay 0 and
// the release calls still run.
#define GR_TEST_COUNTS_BLOCKS 1
#endif

TEST(GlyphreadSegmentResults, FreeCellsAndWork) {
    // Two work lists, spare cells and a result without cells are handed back: nothing stays.
    long made = 0, left = 0;
    {
#ifdef GR_TEST_COUNTS_BLOCKS
        t_liveBlocks = 0;
        t_counting = true;
#endif
        // A null list must be accepted even with a count of 3.
        Free_Cell2(nullptr, 3);
        auto* a = static_cast<VUMOOCR_SEGMENT_RESULT*>(GR_CALLOC(2, sizeof(VUMOOCR_SEGMENT_RESULT)));
        a[0] = makeSegment(1, 1, 1, 1);
        a[1] = makeSegment(2, 2, 0, 0);
        // Its two results stay zeroed, so the release also meets results that own nothing.
        auto* b = static_cast<VUMOOCR_SEGMENT_RESULT*>(GR_CALLOC(2, sizeof(VUMOOCR_SEGMENT_RESULT)));
        VUMOOCR_SEGMENT_RESULT extra = makeSegment(3, 2, 0, 0);
        // Takes the cells out before the rest is released. With the pointer null and the count 0,
        // Free_Segment_Result leaves them alone and cells becomes their only owner.
        VUMOOCR_CELL2* cells = extra.cells;
        extra.cells = nullptr;
        extra.cellCount = 0;
        Free_Segment_Result(&extra);
#ifdef GR_TEST_COUNTS_BLOCKS
        // The first segment has a cell array, one entry, lines, corners, a domain, extra and its
        // buffer, 7 blocks; the second a cell array, two entries, a domain, extra and its buffer,
        // 6.
        made = t_liveBlocks;
#endif
        // Gives back the lists a and b themselves as well as their contents and the spare cells,
        // so none of these pointers may be used afterwards.
        Free_Segment2Work(a, b, 2, cells, 2, nullptr, 0, nullptr);
#ifdef GR_TEST_COUNTS_BLOCKS
        // Counting stops before the checks below, whose own allocations would change the number.
        t_counting = false;
        left = t_liveBlocks;
#endif
    }
#ifdef GR_TEST_COUNTS_BLOCKS
    EXPECT_EQ(made, 18); // the two lists, 7 + 6 blocks of segments, and 3 of the spare cells
#endif
    EXPECT_EQ(left, 0);
}
