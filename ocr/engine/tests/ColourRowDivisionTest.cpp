// Rows split where their colours change, and the character arrays rebuilt with line ends.
#include "colour/recognize/RowDivision.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds one text domain of coloured characters in memory and checks how divideRows cuts its rows
// and rebuilds the character arrays. Each row() call appends one row, and its characters enter
// both the row's own array and the domain's flat array, so both views can be compared afterwards
// through codes(), which prints a line end as a bar. The palette must be initialised before the
// first row() call, since every character holds references into it. The destructor also frees what
// divideRows has put into the domain.
struct TextDomain {
    COLOR_PALETTE palette{};
    tagDomainColor* domain = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    tagCellColor cell{};
    // Initialised from domain, so it has to stay declared after it. The cell points at this array
    // and the domain at the cell, so a copied TextDomain would still refer to the original.
    tagDomainColor* domains[1] = {domain};

    TextDomain() {
        COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
        domain->kind = 0;
        domain->owner = &cell;
        domain->area = {0, 0, 500, 100};
        cell.domains = domains;
        cell.domainCount = 1;
    }
    ~TextDomain() {
        for (uint32_t k = 0; k < domain->rowCount; ++k) {
            COLOR_PALETTE_releaseReference(&palette, &domain->rows[k]->charColor);
            COLOR_PALETTE_releaseReference(&palette, &domain->rows[k]->backColor);
            // Only the pointer array goes here. The characters are shared with the domain's flat
            // array and are freed once, in the loop below.
            GR_FREE(domain->rows[k]->chars);
            GR_FREE(domain->rows[k]);
        }
        for (uint32_t k = 0; k < domain->charCount; ++k) {
            COLOR_PALETTE_releaseReference(&palette, &domain->chars[k]->charColor);
            COLOR_PALETTE_releaseReference(&palette, &domain->chars[k]->backColor);
            GR_FREE(domain->chars[k]);
        }
        GR_FREE(domain->rows);
        GR_FREE(domain->chars);
        GR_FREE(domain);
        // Destroyed last, because the releases above still work on the palette.
        COLOR_PALETTE_destroy(&palette);
    }
    // One row of characters: (code, red, green, blue) on white.
    void row(const std::vector<std::pair<char, uint32_t>>& chars) {
        auto* r = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
        r->owner = domain;
        r->chars = static_cast<tagCharColor**>(GR_CALLOC(chars.size(), sizeof(tagCharColor*)));
        for (const auto& [code, rgb] : chars) {
            auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
            c->owner = domain;
            c->row = r;
            c->code = uint16_t(code);
            // Counts over the whole domain and not per row: the first character starts at 10, the
            // second at 20, and a second row continues where the first one stopped.
            const uint16_t x = uint16_t(10 * (domain->charCount + 1));
            c->imageArea = c->recogArea = {x, 10, uint16_t(x + 8), 20};
            COLOR_PALETTE_getRGBColor(&palette, &c->charColor, int(rgb >> 16), int((rgb >> 8) & 255),
                                      int(rgb & 255));
            COLOR_PALETTE_getRGBColor(&palette, &c->backColor, 255, 255, 255);
            r->chars[r->charCount++] = c;
            domain->chars = static_cast<tagCharColor**>(
                GR_REALLOC(domain->chars, (domain->charCount + 1) * sizeof(tagCharColor*)));
            domain->chars[domain->charCount++] = c;
        }
        domain->rows = static_cast<tagRowColor**>(
            GR_REALLOC(domain->rows, (domain->rowCount + 1) * sizeof(tagRowColor*)));
        domain->rows[domain->rowCount++] = r;
    }
    static std::string codes(tagCharColor* const* chars, uint32_t n) {
        std::string s;
        for (uint32_t k = 0; k < n; ++k)
            s += chars[k]->code == 10 ? '|' : char(chars[k]->code);
        return s;
    }
};

constexpr uint32_t kBlack = 0x000000, kRed = 0xD01010;

TEST(RowDivision, ColourChangeSplitsTheRow) {
    TextDomain t;
    t.row({{'X', kBlack}, {'Y', kBlack}, {' ', kBlack}, {'Z', kRed}});
    ASSERT_EQ(divideRows(&t.cell, &t.palette), 1);
    ASSERT_EQ(t.domain->rowCount, 2u);
    // The space trailing the first piece belongs to no row and is gone.
    EXPECT_EQ(TextDomain::codes(t.domain->rows[0]->chars, t.domain->rows[0]->charCount), "XY|");
    // The new last row gets a line end too, although the input held none.
    EXPECT_EQ(TextDomain::codes(t.domain->rows[1]->chars, t.domain->rows[1]->charCount), "Z|");
    EXPECT_EQ(TextDomain::codes(t.domain->chars, t.domain->charCount), "XY|Z|");
    EXPECT_EQ(t.domain->rows[1]->charColor.color->R, 0xD0);
    // Z was the fourth character added, so its left edge is 10 * 4 = 40.
    EXPECT_EQ(t.domain->rows[1]->area.left, 40);
    // In the rebuilt array XY|Z| index 3 is Z, whose back pointer must have moved to the new row.
    EXPECT_EQ(t.domain->chars[3]->row, t.domain->rows[1]);
}

TEST(RowDivision, OneColourRowStaysAndGetsItsLineEnd) {
    TextDomain t;
    t.row({{'A', kBlack}, {'B', kBlack}});
    t.row({{'C', kRed}, {'\n', kRed}});
    // Kept to show that a row of one colour remains the same object and is not replaced by a copy.
    const tagRowColor* first = t.domain->rows[0];
    ASSERT_EQ(divideRows(&t.cell, &t.palette), 1);
    ASSERT_EQ(t.domain->rowCount, 2u);
    EXPECT_EQ(t.domain->rows[0], first);
    EXPECT_EQ(TextDomain::codes(t.domain->chars, t.domain->charCount), "AB|C|");
    // Index 2 is the line end added after AB; the one after C was already in the input and is not
    // doubled.
    EXPECT_EQ(t.domain->chars[2]->attribute, ROW_END_ATTRIBUTE);
}

} // namespace
