// Generated form pages through the character-based variant: tables at their levels and the text of
// every block exactly once in reading order.
#include "tables/celllink/Segment4.h"

#include "api/ThreadData.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/FormPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qv::pagegen::FormPage;
using qv::pagegen::FormTable;

// True if the area lies within r, given as left, top, right, bottom, with each side allowed to
// stick out by slack pixels.
bool inside(const VUMOOCR_AREA& a, const std::array<int, 4>& r, int slack) {
    return a.left >= r[0] - slack && a.top >= r[1] - slack && a.right <= r[2] + slack &&
           a.bottom <= r[3] + slack;
}

// True if each of the four sides is within slack pixels of the table's own. Unlike inside, this
// also rejects an area that is much too small.
bool near(const VUMOOCR_AREA& a, const FormTable& t, int slack) {
    return std::abs(a.left - t.x1) <= slack && std::abs(a.top - t.y1) <= slack &&
           std::abs(a.right - t.x2) <= slack && std::abs(a.bottom - t.y2) <= slack;
}

TEST(FormPages, TablesAtTheirLevelsAndEveryBlocksTextOnceInOrder) {
    // The static initializer attaches the process once, even if the test body is run again in the
    // same process.
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    glyphread::modules::bindLinkedModules();
    int blocks = 0, whole = 0;
    for (int i = 0; i < 30; ++i) {
        // The resolution cycles through 200, 300 and 400 dpi while the seed goes from 1 to 30, so
        // each resolution gets ten different pages.
        const int dpi = 200 + 100 * (i % 3);
        const FormPage page = qv::pagegen::renderFormPage(dpi, uint32_t(i + 1));
        ASSERT_FALSE(page.chars.empty()) << "CP932 conversion";
        std::vector<VUMOOCR_CHAR> chars(page.chars.size());
        for (size_t k = 0; k < chars.size(); ++k) {
            const auto& c = page.chars[k];
            // Only the first candidate is filled in, and all characters get the same certainty, so
            // the layout has to be found from codes and positions. The other fields stay zero.
            chars[k].cand[0].code = c.code;
            chars[k].certainty = 900;
            chars[k].rect = VUMOOCR_AREA{uint16_t(c.x1), uint16_t(c.y1), uint16_t(c.x2), uint16_t(c.y2)};
        }
        VUMOOCR_IMAGE image{};
        image.resolution = uint16_t(dpi);
        image.rowBytes = uint16_t(page.rowBytes);
        image.rows = uint16_t(page.height);
        image.bits = const_cast<uint8_t*>(page.bits.data());
        // Area edges are inclusive, hence the - 1.
        image.area = VUMOOCR_AREA{0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4_emf(chars.data(), int32_t(chars.size()), 4, 0, 1, &r, image)) << i;

        // The page's table, then the nested one inside the cell that holds it.
        const FormTable& outer = page.tables[0];
        const FormTable& inner = page.tables[1];
        int outerAt = -1, innerAt = -1;
        for (int d = 0; d < r.domainCount; ++d) {
            // Tables are recognised by position, with 8 px of tolerance per side, because the
            // result does not say which generated table a domain stands for.
            if (r.domains[d].kind != VUMOOCR_DOMAIN4_TABLE) continue;
            if (near(r.domains[d].area, outer, 8)) outerAt = d;
            if (near(r.domains[d].area, inner, 8)) innerAt = d;
        }
        ASSERT_GE(outerAt, 0) << "page " << i;
        ASSERT_GT(innerAt, outerAt) << "page " << i << ": the nested table comes from a later level";
        bool inCell = false;
        // The cell list has no count and ends at a row of 0xFFFF. The cast lets the comparison
        // hold even if the field is signed and the mark reads as -1. With a slack of 0, the nested
        // table must lie entirely within one cell.
        for (const VUMOOCR_CELL4* c = r.domains[outerAt].cells; uint16_t(c->row) != 0xFFFF; ++c)
            if (inside(r.domains[innerAt].area, {c->area.left, c->area.top, c->area.right, c->area.bottom},
                       0))
                inCell = true;
        EXPECT_TRUE(inCell) << "page " << i;

        // Characters of the text domains in result order, as indices of the input.
        std::vector<int> order;
        // A domain may have no character list; otherwise the list ends at the domain end code.
        // Characters are traced back to the input by code and rectangle together, since the same
        // code can occur many times on a page.
        for (int d = 0; d < r.domainCount; ++d)
            for (const VUMOOCR_CHAR* c = r.domains[d].chars; c && c->cand[0].code != VUMOOCR_CODE_DOMAIN_END;
                 ++c)
                for (size_t k = 0; k < chars.size(); ++k)
                    if (chars[k].cand[0].code == c->cand[0].code &&
                        std::memcmp(&chars[k].rect, &c->rect, sizeof c->rect) == 0) {
                        order.push_back(int(k));
                        break;
                    }
        for (const std::vector<int>& b : page.blocks) {
            ++blocks;
            // Pick this block's characters out of the result order and compare them with the block
            // itself. For a block 4, 5, 6 the order 4, 9, 5, 6 passes, as 9 belongs elsewhere,
            // while 4, 6, 5 is out of order, 4, 6 has a loss and 4, 5, 5, 6 a repeat.
            std::vector<int> seen;
            for (int k : order)
                if (std::find(b.begin(), b.end(), k) != b.end()) seen.push_back(k);
            if (seen == b)
                ++whole;
            else
                ADD_FAILURE() << "page " << i << ": a block of " << b.size() << " characters came out as "
                              << seen.size();
        }
        // The domains, cells and characters read above belong to the result, so it is released
        // after the last comparison.
        vumo_ocr_free_segment4_emf_result(&r);
    }
    RecordProperty("blocksWhole", std::to_string(whole) + " of " + std::to_string(blocks));
    // Multiplying both sides keeps the 98 percent check in whole numbers: of 200 blocks, 196 must
    // be intact.
    EXPECT_GE(whole * 100, blocks * 98) << whole << " of " << blocks;
}

} // namespace

namespace {

// The image variant with its text pass: the free text blocks of a generated form page come out as
// text domains (the pass used to fail for memory as soon as it found any).
TEST(FormPages, TheImageVariantKeepsTheTextBlocksItFinds) {
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    glyphread::modules::bindLinkedModules();
    for (int dpi : {200, 300, 400}) {
        // The seed is fixed, so the three runs differ in the resolution requested and not in the
        // seed.
        const FormPage page = qv::pagegen::renderFormPage(dpi, 3);
        VUMOOCR_IMAGE image{};
        image.resolution = uint16_t(dpi);
        image.rowBytes = uint16_t(page.rowBytes);
        image.rows = uint16_t(page.height);
        image.bits = const_cast<uint8_t*>(page.bits.data());
        image.area = VUMOOCR_AREA{0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        VUMOOCR_SEGMENT4_RESULT r{};
        // This variant gets no characters, just the image, so the text domains counted below have
        // to be found from the pixels.
        ASSERT_EQ(0u, vumo_ocr_segment4(4, 0, 1, &r, image)) << dpi;
        int text = 0;
        for (uint16_t d = 0; d < r.domainCount; ++d)
            text += r.domains[d].kind == VUMOOCR_DOMAIN4_TEXT;
        EXPECT_GE(text, 1) << dpi;
        vumo_ocr_free_segment4_result(&r);
    }
}

} // namespace
