// The generated dictionary read back by the recogniser: renders of the set's characters at line
// heights the dictionary was not made from, each in a text line of its own.
#include "LineRender.h"
#include "qv/layout/Recog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qv::layoutdic;
namespace recog = qv::layout::recog;

namespace {

// A page holding one rendered cell at (16, 8), the line's box around it.
struct Page {
    int width, height, stride;
    std::vector<uint8_t> bits;
    // Corners are inclusive, as the recogniser's calls below take them.
    RECBOX line;
};

// Copies the cell bit by bit with 16 white pixels left and right and 8 above and below. A cell 32
// wide gives a page 64 wide with 8 bytes per row, and a line box from x = 16 to 47.
Page pageOf(const Cell& cell) {
    Page p{cell.width + 32, cell.height + 16, 0, {}, {}};
    p.stride = (p.width + 7) / 8;
    p.bits.assign(size_t(p.stride) * size_t(p.height), 0);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (cell.get(x, y))
                p.bits[size_t(y + 8) * size_t(p.stride) + size_t((x + 16) >> 3)] |=
                    uint8_t(0x80 >> ((x + 16) & 7));
    p.line = {16, 8, 16 + cell.width - 1, 8 + cell.height - 1};
    return p;
}

// A user dictionary that does not exist must not make the start fail. The keys have to ascend,
// equal ones allowed, and ending must reset the record pointer.
TEST(GeneratedDictionary, LoadsWithoutAUserDictionary) {
    WORKTABLE wt{};
    ASSERT_EQ(rec_pro_start(LAYOUT_RECOG_DIC, nullptr, "/nonexistent/user.dic", &wt), 0);
    EXPECT_GT(wt.nrecs, 1000);
    for (int i = 1; i < wt.nrecs; ++i)
        ASSERT_LE(wt.recs[i - 1].key, wt.recs[i].key) << "record " << i;
    rec_pro_end(nullptr, nullptr, &wt);
    EXPECT_EQ(wt.recs, nullptr);
}

TEST(GeneratedDictionary, FirstCandidateIsRightOnRenderedCharacters) {
    WORKTABLE wt{};
    ASSERT_EQ(rec_pro_start(LAYOUT_RECOG_DIC, nullptr, nullptr, &wt), 0);
    const std::vector<CodeChar> codes = codeSet();
    int total = 0, right = 0;
    std::map<std::string, int> wrong;
    for (const Font& font : fonts()) {
        Renderer renderer(font.path);
        if (!renderer.ok()) continue;
        // Neither height is among those the records were measured at (24, 30, 38, 48, 60, 76), so
        // the test does not just read back its own input.
        for (int em : {34, 54}) {
            for (const CodeChar& cc : codes) {
                Cell cell;
                if (!renderer.render(cc.unicode, em, cell)) continue;
                const Page page = pageOf(cell);
                // Each render is a line of its own, so the line's box is set anew before every
                // character.
                rec_strinf_set(page.line.x0, page.line.y0, page.line.x1, page.line.y1, 0, &wt);
                uint16_t out[10] = {};
                int32_t n = 0, status = 0, cost = 0;
                rec_pro_onechar(page.bits.data(), page.stride, page.line.x0, page.line.y0, page.line.x1,
                                page.line.y1, out, &n, &status, &cost, kRecKindAll, 1, &wt);
                ++total;
                // The candidate has its lead byte in the low half: 0xA082 is swapped to 0x82A0.
                // With no candidate got is 0, and the character counts as misread.
                const int got = n ? (out[0] & 0xFF) << 8 | out[0] >> 8 : 0;
                if (n && got == cc.sjis)
                    ++right;
                else {
                    char key[64];
                    std::snprintf(key, sizeof key, "%04X->%04X", cc.sjis, got);
                    ++wrong[key];
                }
                if (n) {
                    EXPECT_GE(status, 1);
                    EXPECT_LE(status, 4);
                    EXPECT_GE(cost, 0);
                    EXPECT_LE(cost, 32000);
                }
            }
        }
    }
    rec_pro_end(nullptr, nullptr, &wt);
    // Also stops the test when no font is installed, before the division by total.
    ASSERT_GT(total, 2000);
    const double share = double(right) / double(total);
    std::string misread;
    for (const auto& [k, v] : wrong)
        misread += " " + k + "×" + std::to_string(v);
    // The share is taken over all fonts and both heights together, so a weak font can be offset by
    // the others; the misread pairs with their counts show where the errors lie.
    EXPECT_GE(share, 0.95) << right << " of " << total << " right; misread:" << misread;
    std::printf("%d of %d first candidates right (%.1f %%)\n", right, total, 100.0 * share);
}

} // namespace
