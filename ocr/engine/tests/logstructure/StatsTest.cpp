// Booking area, the page's character size and the barcode and dotted-line checks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formgen/FormGen.h"
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"
#include "memctl/AllocFailHook.h"

namespace {

// The rate function takes each rectangle as one packed 64-bit value, so the cases are written as
// left, top, right, bottom and packed here.
uint64_t rect(uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
    return LS_Pack_Area(VUMOOCR_AREA{l, t, r, b});
}

// Each rate is the common area in thousandths of one rectangle's own area, which is why the two
// can differ. For "inside" the overlap is 50 x 50 = 2500: out of 10000 that gives 250, out of 2500
// it gives 1000.
TEST(BookingAreaTest, RatesOfEachRectangle) {
    struct Case {
        const char* name;
        uint64_t a, b;
        uint16_t ra, rb;
    };
    // Edges are compared without an extra pixel, so rectangles that share an edge or a corner have
    // no common area. A rectangle of zero width makes both rates 0, even though the other one has
    // an area, and the call still returns LS_OK.
    const Case cases[] = {
        {"identical", rect(10, 10, 30, 20), rect(10, 10, 30, 20), 1000, 1000},
        {"inside", rect(0, 0, 100, 100), rect(10, 10, 60, 60), 250, 1000},
        {"sharing an edge", rect(0, 0, 10, 10), rect(10, 0, 20, 10), 0, 0},
        {"touching corners", rect(0, 0, 10, 10), rect(10, 10, 20, 20), 0, 0},
        {"apart", rect(0, 0, 10, 10), rect(11, 0, 20, 10), 0, 0},
        {"zero width a", rect(5, 0, 5, 10), rect(0, 0, 10, 10), 0, 0},
        {"half over", rect(0, 0, 10, 10), rect(5, 0, 15, 10), 500, 500},
        // 3000 x 3000 x 1000 overflows 32 bits.
        {"large identical", rect(0, 0, 3000, 3000), rect(0, 0, 3000, 3000), 1000, 1000},
        {"large inside", rect(0, 0, 4000, 4000), rect(0, 0, 2000, 2000), 250, 1000},
    };
    for (const Case& c : cases) {
        // Starting from 7, which no case expects, shows that the call writes both rates even when
        // they are 0.
        uint16_t ra = 7, rb = 7;
        EXPECT_EQ(LS_Calculate_BookingArea(c.a, c.b, &ra, &rb), LS_OK) << c.name;
        EXPECT_EQ(ra, c.ra) << c.name;
        EXPECT_EQ(rb, c.rb) << c.name;
    }
}

// A page of characters for the statistics and the line checks.
struct Page {
    // Each character is allocated separately, so its address stays the same while this vector
    // grows. The raw pointers in chars, lineChars and layout depend on that and are valid only as
    // long as the page lives.
    std::vector<std::unique_ptr<tagCharColor>> owned;
    std::vector<tagCharColor*> chars;
    std::vector<std::unique_ptr<tagRowColor>> rowsOwned;
    std::vector<tagRowColor*> rows;
    VUMOOCR_LAYOUT_STRUCTURE layout{};

    // The returned pointer stays owned by the page; callers may change the character but must not
    // free it.
    tagCharColor* add(VUMOOCR_AREA box, int32_t certainty = 1000, uint16_t code = 'a', uint16_t score = 0) {
        owned.push_back(std::make_unique<tagCharColor>());
        tagCharColor* c = owned.back().get();
        c->imageArea = box;
        c->attribute = certainty;
        c->code = code;
        c->real = score;
        chars.push_back(c);
        // push_back may move the pointer array, so layout has to pick up its address and size
        // again after each character.
        layout.chars = chars.data();
        layout.charCount = uint32_t(chars.size());
        return c;
    }
    // A line of characters read as the given codes, 10 px wide each; code 0 leaves a gap.
    tagRowColor* line(const std::vector<uint16_t>& codes, uint16_t top = 100) {
        rowsOwned.push_back(std::make_unique<tagRowColor>());
        tagRowColor* row = rowsOwned.back().get();
        // An index is kept instead of an iterator, because the add calls below may reallocate
        // chars.
        size_t first = chars.size();
        for (size_t i = 0; i < codes.size(); ++i) {
            // Characters are 10 px wide at a pitch of 12: index 0 spans 10 to 20, index 19 spans
            // 238 to 248. The dotted-line tests turn character indexes into pixels with the same
            // numbers.
            auto x = uint16_t(10 + 12 * i);
            add(VUMOOCR_AREA{x, top, uint16_t(x + 10), uint16_t(top + 20)}, 1000, codes[i]);
        }
        // The line gets its own copy of the pointers. Pointing the row into chars would leave it
        // dangling once a later line makes that vector grow.
        lineChars.emplace_back(chars.begin() + long(first), chars.end());
        row->chars = lineChars.back().data();
        row->charCount = uint32_t(codes.size());
        // The right edge lies 2 px beyond the last character: 22 characters end at 272 while the
        // line ends at 274. This lets a test tell a run's box from the line's box.
        row->area = VUMOOCR_AREA{10, top, uint16_t(10 + 12 * codes.size()), uint16_t(top + 20)};
        rows.push_back(row);
        layout.rows = rows.data();
        layout.rowCount = uint32_t(rows.size());
        return row;
    }
    std::vector<std::vector<tagCharColor*>> lineChars = std::vector<std::vector<tagCharColor*>>();
    // Room for 64 lines is set aside at once, so the outer vector does not reallocate while rows
    // point at the buffers of its elements.
    Page() { lineChars.reserve(64); }
};

// Keeps both parameter versions beside one result record, so a test can run the old and new
// routine on the same page. Areas pile up in lp across calls unless the test resets area_count.
struct Meta {
    MetaLogicalParams v2{};
    // Member initialisers run before the constructor body, so the storage is in place when the
    // make call fills it.
    OldMetaLogicalParams* v1 = static_cast<OldMetaLogicalParams*>(GR_CALLOC(1, sizeof(OldMetaLogicalParams)));
    LogicalParams* lp = nullptr;
    Meta() {
        EXPECT_EQ(LS2_Make_MetaLogicalParams(&v2), LS_OK);
        EXPECT_EQ(LS2_Make_OldMetaLogicalParams(v1), LS_OK);
        EXPECT_EQ(LS2_Make_LogicalParams(&lp), LS_OK);
    }
    // v2 is a member held by value and gives up only its groups, while v1 and lp are released
    // through their pointers.
    ~Meta() {
        LS2_Free_MetaLogicalParams_Groups(&v2);
        LS2_FREE_OldMetaLogicalParams(v1);
        LS2_FREE_LogicalParams(lp);
    }
};

TEST(CharSizeTest, FullestBinFromTheLeastHeight) {
    Meta m;
    VUMOOCR_BITMAP engine{};
    engine.resolution = 300; // least height 300 x 10 / 400 = 7
    // Ten bins cover the heights 0 to 9, and taller characters are counted in the last one. That
    // is why 30 px characters give the size 9 below.
    m.v2.string->height_bins = 10;
    Page page;
    for (int i = 0; i < 5; ++i)
        page.add(VUMOOCR_AREA{0, 10, 20, 40}); // 30 px: the last bin
    ASSERT_EQ(LS_Calculate_CharSize_Statistics(&engine, &page.layout, &m.v2, m.lp, 0), LS_OK);
    EXPECT_EQ(m.lp->chr->char_size, 9u);
    // At 400 dpi the least height is 10, beyond the ten bins: size 0.
    engine.resolution = 400;
    ASSERT_EQ(LS_Calculate_CharSize_Statistics(&engine, &page.layout, &m.v2, m.lp, 0), LS_OK);
    EXPECT_EQ(m.lp->chr->char_size, 0u);

    // Default bins, resolution 200: the least height is 200 x 10 / 400 = 5.
    m.v2.string->height_bins = 150;
    engine.resolution = 200;
    Page mixed;
    // These three are the largest group, so the size would come out as 4 if the search did not
    // start at the least height. Among the rest, two characters of 24 px beat one of 31.
    for (int i = 0; i < 3; ++i)
        mixed.add(VUMOOCR_AREA{0, 0, 10, 4}); // below the least height
    for (int i = 0; i < 2; ++i)
        mixed.add(VUMOOCR_AREA{0, 0, 10, 24});
    mixed.add(VUMOOCR_AREA{0, 0, 10, 31});
    mixed.add(VUMOOCR_AREA{0, 50, 10, 0}); // bottom above top: left out
    ASSERT_EQ(LS_Calculate_CharSize_Statistics(&engine, &mixed.layout, &m.v2, m.lp, 0), LS_OK);
    EXPECT_EQ(m.lp->chr->char_size, 24u);
    // The old routine takes no mode argument and reads the version-1 record, but reaches the same
    // size on this page.
    ASSERT_EQ(LS_Calculate_CharSize_Statistics_old(&engine, &mixed.layout, m.v1, m.lp), LS_OK);
    EXPECT_EQ(m.lp->chr->char_size, 24u);
}

TEST(CharSizeTest, CertaintyModesAndAbsentCounts) {
    Meta m;
    VUMOOCR_BITMAP engine{};
    engine.resolution = 400;
    Page page;
    // The certainty 700 lies below the 1000 that add gives by default. At 400 dpi the least height
    // is 10, so the height of 20 px is not what excludes these characters.
    for (int i = 0; i < 3; ++i)
        page.add(VUMOOCR_AREA{0, 0, 10, 20}, 700); // at the threshold
    page.add(VUMOOCR_AREA{0, 0, 0, 0}, 5000);      // top and bottom 0: never
    m.lp->chr->char_size = 77;
    struct Case {
        int32_t mode;
        int32_t status;
        uint32_t size;
    };
    // In modes 0, 1 and 4 no character qualifies, so the call reports LS_ABSENT and leaves the old
    // size standing. Modes 2 and 3 count the same three characters and give 20.
    const Case cases[] = {
        {0, LS_ABSENT, 77}, {1, LS_ABSENT, 77}, {4, LS_ABSENT, 77}, {2, LS_OK, 20}, {3, LS_OK, 20}};
    for (const Case& c : cases) {
        // The size is set back each time, so a 20 left by an earlier mode cannot pass for a
        // result, nor hide a size that should have stayed untouched.
        m.lp->chr->char_size = 77;
        EXPECT_EQ(LS_Calculate_CharSize_Statistics(&engine, &page.layout, &m.v2, m.lp, c.mode), c.status)
            << c.mode;
        EXPECT_EQ(m.lp->chr->char_size, c.size) << c.mode;
    }
    EXPECT_EQ(LS_Calculate_CharSize_Statistics_old(&engine, &page.layout, m.v1, m.lp), LS_ABSENT);
    // Mode 2 found a size on this page a moment ago, so the zero bin count alone causes LS_ABSENT
    // here.
    m.v2.string->height_bins = 0;
    EXPECT_EQ(LS_Calculate_CharSize_Statistics(&engine, &page.layout, &m.v2, m.lp, 2), LS_ABSENT);
}

TEST(CharSizeTest, CharNumCountsTextDomainsAndTheCharactersTouchingTheArea) {
    Page text, table;
    text.add(VUMOOCR_AREA{10, 10, 20, 20});
    text.add(VUMOOCR_AREA{30, 10, 40, 20});
    text.add(VUMOOCR_AREA{0, 0, 0, 0}); // no box: not counted
    table.add(VUMOOCR_AREA{10, 10, 20, 20});
    tagDomainColor textDomain{}, tableDomain{};
    textDomain.kind = 0;
    textDomain.chars = text.chars.data();
    // The count includes the character without a box, so the routine has to leave it out itself.
    textDomain.charCount = 3;
    tableDomain.kind = 1;
    tableDomain.chars = table.chars.data();
    tableDomain.charCount = 1;
    tagDomainColor* domains[2] = {&textDomain, &tableDomain};
    tagCellColor cell{};
    cell.domains = domains;
    cell.domainCount = 2;
    int32_t count = 0, inside = 0;
    // The area starts at x = 25: the first text character ends at 20 and lies outside, the second
    // spans 30 to 40 and lies inside. The first count ignores the area and gives 2. The character
    // of the kind 1 domain enters neither count.
    EXPECT_EQ(LS_Calculate_CharNum(&cell, &count, rect(25, 0, 50, 30), &inside), LS_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(inside, 1);
}

// Parentheses select the constructor taking a size and a value; braces would make a vector of two
// elements.
std::vector<uint16_t> repeat(uint16_t code, int n) {
    return std::vector<uint16_t>(size_t(n), code);
}
// The left operand is taken by value, so appending to it leaves the caller's vector unchanged.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BarcodeTest, BarShareAndCount) {
    Meta m;
    // The default 0 keeps the version-2 check switched off, so it must be raised before any line
    // can be recognised.
    m.v2.barcode->bar_line_min = 5;
    struct Case {
        const char* name;
        std::vector<uint16_t> codes;
        int32_t notBarcode;
    };
    // Different bar characters are added up: 13 + 12 = 25 of 30 is 0.83, above the rate 0.7, while
    // 20 of 30 is 0.67 and falls short. Eight bars fail in spite of a full share, because
    // bar_char_min is 10. The expected flag is inverted: 0 means barcode.
    const std::vector<Case> cases = {
        {"25 of 30", repeat('|', 13) + repeat('l', 12) + repeat('a', 5), 0},
        {"20 of 30", repeat('|', 20) + repeat('a', 10), 1},
        {"8 bars only", repeat('|', 8), 1},
        {"full-width one", repeat(0x8250, 12), 0},
        {"shorter than the minimum", repeat('|', 5), 1},
    };
    for (const Case& c : cases) {
        Page page;
        tagRowColor* row = page.line(c.codes);
        // -1 is neither answer, so a call that leaves the flag unwritten fails the comparison.
        int32_t flag = -1;
        LS_Make_Set_BarCordCheck(row->chars, int32_t(row->charCount), &m.v2, nullptr, &flag);
        EXPECT_EQ(flag, c.notBarcode) << c.name;
        flag = -1;
        LS_Make_Set_BarCordCheck_old(row->chars, int32_t(row->charCount), m.v1, nullptr, &flag);
        // The name is compared through std::string so that the text counts and not the pointer.
        // The row singled out expects 1 in both versions.
        EXPECT_EQ(flag, c.name == std::string("shorter than the minimum") ? 1 : c.notBarcode) << c.name;
    }
}

TEST(BarcodeTest, ScoreLimitAndSecondCandidates) {
    Meta m;
    m.v2.barcode->bar_line_min = 5;
    Page page;
    // The first reading is a letter outside the bar characters, so only the further candidates can
    // turn this line into a barcode.
    tagRowColor* row = page.line(repeat('a', 12));
    for (uint32_t i = 0; i < row->charCount; ++i)
        row->chars[i]->moreCands[0] = VUMOOCR_CAND{'I', 1600};
    int32_t flag = -1;
    LS_Make_Set_BarCordCheck(row->chars, 12, &m.v2, nullptr, &flag);
    EXPECT_EQ(flag, 0); // 1600 is below the version-2 limit 1700
    // 1600 was chosen to lie between the two limits. The flag still holds 0 from the call before,
    // so the 1 shows that this call wrote it.
    LS_Make_Set_BarCordCheck_old(row->chars, 12, m.v1, nullptr, &flag);
    EXPECT_EQ(flag, 1); // but not below the version-1 limit 1500
    // The character's own code is the first candidate, which makes moreCands[3] the fifth, while
    // cand_examined is 4. Its score of 10 is far below the limit, so its position alone keeps it
    // out.
    for (uint32_t i = 0; i < row->charCount; ++i)
        row->chars[i]->moreCands[3] = VUMOOCR_CAND{'I', 10};
    LS_Make_Set_BarCordCheck_old(row->chars, 12, m.v1, nullptr, &flag);
    EXPECT_EQ(flag, 1); // the fifth candidate is not examined
}

TEST(BarcodeTest, FromLayoutVersionTwoIsOffByDefault) {
    Meta m;
    Page page;
    page.line(repeat('|', 30), 100);
    page.line(repeat('.', 20) + repeat('a', 2), 200);
    // With bar_line_min at 0 both version-2 calls return LS_OK without adding an area. The
    // dotted-line check depends on the same field as the barcode check.
    ASSERT_EQ(LS_Make_Set_BarCordCheck_FromLayout(&page.layout, &m.v2, m.lp), LS_OK);
    ASSERT_EQ(LS_Make_Set_MultipleDotCheck_FromLayout(&page.layout, &m.v2, m.lp), LS_OK);
    EXPECT_EQ(m.lp->area->area_count, 0);
    ASSERT_EQ(LS_Make_Set_BarCordCheck_FromLayout_old(&page.layout, m.v1, m.lp), LS_OK);
    ASSERT_EQ(m.lp->area->area_count, 1);
    EXPECT_EQ(m.lp->area->areas[0].top, 100);

    m.v2.barcode->bar_line_min = 5;
    ASSERT_EQ(LS_Make_Set_BarCordCheck_FromLayout(&page.layout, &m.v2, m.lp), LS_OK);
    ASSERT_EQ(LS_Make_Set_MultipleDotCheck_FromLayout(&page.layout, &m.v2, m.lp), LS_OK);
    // The areas accumulate in call order: index 0 from the old routine, 1 from the version-2
    // barcode check, 2 from the dotted line. The barcode line is therefore listed twice.
    ASSERT_EQ(m.lp->area->area_count, 3);
    // The dotted line's area is its run's box, not the line's.
    EXPECT_EQ(m.lp->area->areas[2].top, 200);
    EXPECT_EQ(m.lp->area->areas[2].left, 10);
    // The last of the 20 dots has index 19 and ends at 248, whereas the line, with its two
    // letters, reaches 274.
    EXPECT_EQ(m.lp->area->areas[2].right, 10 + 12 * 19 + 10);
}

TEST(BarcodeTest, GeneratedPageBarcodeAndDottedLeader) {
    Meta m;
    auto form =
        qv::formgen::generate(21, qv::formgen::parseDescription("header-right 2\nbarcode\ndotted\ninline\n"));
    // The layout is borrowed from form, which must stay alive as long as L and the row pointers
    // are used.
    const VUMOOCR_LAYOUT_STRUCTURE& L = form->layout();
    const tagRowColor* barRow = nullptr;
    const tagRowColor* dotRow = nullptr;
    // The rows are found by their content, so the test does not depend on where the generator puts
    // them. If several rows match, the last one is kept.
    for (uint32_t i = 0; i < L.rowCount; ++i) {
        const tagRowColor* r = L.rows[i];
        // The length test comes first, so chars[0] is not read on an empty row.
        if (r->charCount > 20 && std::string("|Il1").find(char(r->chars[0]->code)) != std::string::npos)
            barRow = r;
        uint32_t dots = 0;
        for (uint32_t k = 0; k < r->charCount; ++k)
            dots += r->chars[k]->code == '.';
        if (dots > 10) dotRow = r;
    }
    ASSERT_TRUE(barRow && dotRow);
    ASSERT_EQ(LS_Make_Set_BarCordCheck_FromLayout_old(&L, m.v1, m.lp), LS_OK);
    ASSERT_EQ(m.lp->area->area_count, 1);
    EXPECT_EQ(std::memcmp(&m.lp->area->areas[0], &barRow->area, sizeof(VUMOOCR_AREA)), 0);
    // Only the count is reset. The array stays allocated, and the next calls fill it again from
    // index 0.
    m.lp->area->area_count = 0;
    m.v2.barcode->bar_line_min = 5;
    ASSERT_EQ(LS_Make_Set_BarCordCheck_FromLayout(&L, &m.v2, m.lp), LS_OK);
    ASSERT_EQ(LS_Make_Set_MultipleDotCheck_FromLayout(&L, &m.v2, m.lp), LS_OK);
    ASSERT_EQ(m.lp->area->area_count, 2);
    const VUMOOCR_AREA& dots = m.lp->area->areas[1];
    EXPECT_GT(dots.left, dotRow->area.left);   // the run, not the label before it
    EXPECT_LT(dots.right, dotRow->area.right); // nor the value after it
    EXPECT_EQ(dots.top, dotRow->area.top);
}

TEST(DottedLineTest, RunsAndTheirBoxes) {
    Meta m;
    // The dotted-line check is off while this field is 0, so a minimum of 1 is enough to enable
    // it.
    m.v2.barcode->bar_line_min = 1;
    const uint16_t d = '.', x = 'a';
    struct Case {
        const char* name;
        std::vector<uint16_t> codes;
        int32_t notDotted;
        int first, last; // character indices of the box
    };
    // In the second case the run starts at index 2, bridges the letter at 7 and ends on the comma
    // at 14, so the comma belongs to the run. Two letters in a row close a run, which leaves the
    // third case with two runs of 6, both too short. An open run at the end does not make a line
    // dotted by itself: 14 dots still give 1.
    const std::vector<Case> cases = {
        {"closed run of 12", repeat(x, 2) + repeat(d, 12) + repeat(x, 2), 0, 2, 13},
        {"single breaks do not end a run",
         repeat(x, 2) + repeat(d, 5) + std::vector<uint16_t>{x} + repeat(d, 6) + std::vector<uint16_t>{','} +
             repeat(x, 2),
         0, 2, 14},
        {"two non-dots end it", repeat(d, 6) + repeat(x, 2) + repeat(d, 6) + repeat(x, 2), 1, 0, 0},
        {"run of 10 is not above 10", repeat(d, 10) + repeat(x, 2), 1, 0, 0},
        {"trailing open run", repeat(x, 2) + repeat(d, 14), 1, 0, 0},
        // A longer open run at the end takes the box, up to but not including the last character.
        {"open run longer than the closed one", repeat(d, 11) + repeat(x, 2) + repeat(d, 14), 0, 13, 25},
    };
    for (const Case& c : cases) {
        Page page;
        tagRowColor* row = page.line(c.codes);
        int32_t flag = -1;
        VUMOOCR_AREA area{};
        LS_Make_Set_MultipleDotCheck(row->chars, int32_t(row->charCount), &m.v2, nullptr, &flag, &area);
        EXPECT_EQ(flag, c.notDotted) << c.name;
        if (c.notDotted == 0) {
            // Converts the character index back to pixels: index 2 starts at 34, index 13 ends at
            // 176.
            EXPECT_EQ(area.left, 10 + 12 * c.first) << c.name;
            EXPECT_EQ(area.right, 10 + 12 * c.last + 10) << c.name;
        }
    }
}

TEST(BarcodeTest, FailedGrowthReportsAndKeepsTheAreasFound) {
    Meta m;
    VUMOOCR_BITMAP engine{};
    engine.resolution = 400;
    Page page;
    page.line(repeat('|', 30), 100);
    page.line(repeat('l', 30), 200);
    page.line(repeat('I', 30), 300);
    // Each round lets a later allocation fail. Every area found needs one allocation, so failures
    // 1, 2 and 3 leave 0, 1 and 2 areas, and the fourth round should complete with 3.
    for (int64_t n = 1; n < 10; ++n) {
        m.lp->area->area_count = 0;
        // The array is freed and set to null so that each round grows from nothing. Keeping the
        // old buffer would change how many allocations a round needs, and keeping the old pointer
        // would lead to a second release.
        GR_FREE(m.lp->area->areas);
        m.lp->area->areas = nullptr;
        glyphread::memctl::failNthAllocation(n);
        const int32_t st = LS_Make_Set_BarCordCheck_FromLayout_old(&page.layout, m.v1, m.lp);
        // The hook is switched off before the result is examined, so that a failure still pending
        // cannot hit a later allocation.
        glyphread::memctl::failNthAllocation(0);
        if (st == LS_OK) {
            EXPECT_EQ(m.lp->area->area_count, 3);
            break;
        }
        ASSERT_EQ(st, LS_NO_MEMORY);
        EXPECT_EQ(m.lp->area->area_count, n - 1); // the areas appended before stay
    }
    glyphread::memctl::failNthAllocation(1);
    // The height statistics need an allocation of their own; when it fails, the call returns
    // LS_NO_MEMORY.
    EXPECT_EQ(LS_Calculate_CharSize_Statistics(&engine, &page.layout, &m.v2, m.lp, 2), LS_NO_MEMORY);
    glyphread::memctl::failNthAllocation(0);
}

// Both names accept a line and return 0, and the first is also called with a null pointer.
TEST(DumpSinkTest, AcceptsUnderBothNames) {
    EXPECT_EQ(Velmorr_Check5("line\n"), 0);
    EXPECT_EQ(Zozu_Didav5("line\n"), 0);
    EXPECT_EQ(Velmorr_Check5(nullptr), 0);
}

} // namespace
