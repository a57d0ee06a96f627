// Generated Japanese lines printed over tints, hatching and halftone, dark on light and light on dark:
// the characters extracted from their ground read back with the full generated dictionary set, and
// grounds without text score below the figure recognition's threshold.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/PageGen.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TextureRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Registered during static initialisation, so the set-up runs before the first test. The framework
// takes ownership of the object, which must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr int kFigureScore = 250; // the figure recognition reads an extracted image from this score on

struct Line {
    qv::pagegen::Page page;
    int xs = 0, ys = 0, xe = 0, ye = 0; // the area: the line's box and a margin
};

// The number n picks the text, so the same n and dpi give the same line. A failed rendering is
// recorded as a test failure and returned with no lines in the page, which callers check before
// using the box.
Line renderLine(int n, int dpi) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = dpi * 6;
    layout.heightPx = dpi * 2;
    layout.marginInch = 0.1;
    layout.fontPt = 24; // a title, as such grounds carry
    layout.fontFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    layout.lineCount = 1;
    layout.script = qv::pagegen::Script::Cjk;
    // Filtered once and kept for all later calls. The length is taken after decoding, so 6 to 10
    // means characters and not bytes.
    static const std::vector<std::string> fitting = [] {
        std::vector<std::string> v;
        for (const std::string& p : blocktest::givenJapaneseLines(100000))
            if (blocktest::decode(p).size() >= 6 && blocktest::decode(p).size() <= 10) v.push_back(p);
        return v;
    }();
    // Steps of seven spread the picks: n of 0, 1 and 2 takes entries 0, 7 and 14 of a list longer
    // than that. With an empty list the layout keeps its own text.
    if (!fitting.empty()) layout.givenLines = {fitting[size_t(n * 7) % fitting.size()]};
    Line line;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    // The expectation above does not end the function, so the missing page has to be caught here
    // before it is dereferenced.
    if (!page || page->lines.empty()) return line;
    line.page = std::move(*page);
    // Starting values beyond any page coordinate let the first corner replace them; no order of
    // the corners is assumed.
    double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
    for (const auto& c : line.page.lines[0].corners)
        x1 = std::min(x1, c[0]), y1 = std::min(y1, c[1]), x2 = std::max(x2, c[0]), y2 = std::max(y2, c[1]);
    // 10 pixels at 300 dpi and 6 at 200. The box is inclusive, hence the clamp to width - 1 and
    // height - 1 below.
    const int margin = dpi / 30;
    line.xs = std::max(0, int(x1) - margin), line.ys = std::max(0, int(y1) - margin);
    line.xe = std::min(line.page.width - 1, int(x2) + margin);
    line.ye = std::min(line.page.height - 1, int(y2) + margin);
    return line;
}

// Both the plain and the ideographic space are dropped, as readImage drops them from the reading,
// so spacing never counts as an error.
std::u32string truthOf(const qv::pagegen::Page& page) {
    std::u32string s;
    for (char32_t u : blocktest::decode(page.lines[0].text))
        if (u != U' ' && u != U'\u3000') s.push_back(u);
    return s;
}

// The extracted image read as one horizontal line.
std::u32string readImage(const uint8_t* bits, int rowBytes, int rows, int dpi, blocktest::Cp932& cp932) {
    // Recognition takes two calls: the first reads the image and reports the sizes, the second
    // fills a buffer the caller has sized from them. If either fails the result is empty, which
    // the tally then sees as a line with nothing read.
    VUMOOCR_IMAGE image{};
    image.resolution = uint16_t(dpi);
    image.rowBytes = uint16_t(rowBytes);
    image.rows = uint16_t(rows);
    image.bits = const_cast<uint8_t*>(bits);
    // The area is inclusive and covers the whole row, padding bits included.
    image.area = {0, 0, uint16_t(rowBytes * 8 - 1), uint16_t(rows - 1)};
    VUMOOCR_PARAM param{};
    param.category = 0xFFFFF;
    VUMOOCR_RESULT_SIZE size{};
    if (vumo_ocr_text(&size, image, param) != 0) return {};
    std::vector<VUMOOCR_CHAR> chars(size.charCount);
    VUMOOCR_RESULT r{};
    r.chars = chars.data();
    r.charCount = size.charCount;
    if (vumo_ocr_result(&r) != 0) return {};
    std::u32string s;
    for (uint16_t i = 0; i < r.charCount; ++i) {
        const uint16_t code = chars[i].cand[0].code;
        // Codes up to the plain space, the CP932 ideographic space 0x8140 and the codes from
        // 0xFFF0 up are left out of the text.
        if (code < 0x21 || code == 0x8140 || code >= 0xFFF0) continue;
        // A code without a Unicode counterpart comes back as zero and is passed over.
        if (char32_t u = cp932.unicode(code)) s.push_back(u);
    }
    return s;
}

struct TexturedLines : ::testing::Test {
    void SetUp() override {
        // Skipping in the set-up keeps the test body from running at all without the dictionaries.
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
        // Attached only when the thread has no shared data yet, so the later tests of the fixture
        // reuse it.
        if (!GetThreadSharedData()) AttachProcess();
    }
    blocktest::Cp932 cp932;
};

using Extract = int (*)(const uint8_t*, int, int, int, int, int, int, uint8_t**, int, int32_t*);

// Goals per pipeline and ground, in per cent of the characters. The grouping links components of like
// stroke texture only, so voicing marks and full stops stand alone: the drawing takes them back beside
// the chosen characters (without that the 300 dpi pipeline lost them, 16.67 % on hatching and 8.33 % on
// halftone). The 200 dpi pipeline labelled as it stands left tint dots on the strokes (33.33 %),
// halftone cells on them (45.83 %) and hatching joined every stroke into one component (nothing
// extracted); its openings take the ground off and the marks come back from the gentler one.
TEST_F(TexturedLines, CharactersComeOffTheirGround) {
    using qv::pagegen::Ground;
    // Each resolution goes with its own pipeline: 300 dpi with ExtractCharacters, 200 dpi with
    // ExtractCharacters2. The two are not interchangeable in this table.
    const struct Case {
        int dpi;
        Extract extract;
        Ground ground;
        const char* name;
        double goal; // CER
    } cases[] = {
        {300, ExtractCharacters, Ground::Tint, "tint", 5},
        {300, ExtractCharacters, Ground::Hatching, "hatching", 5},
        {300, ExtractCharacters, Ground::Halftone, "halftone", 5},
        {200, ExtractCharacters2, Ground::Tint, "tint", 5},
        {200, ExtractCharacters2, Ground::Hatching, "hatching", 5},
        {200, ExtractCharacters2, Ground::Halftone, "halftone", 5},
    };
    for (const Case& c : cases) {
        const Case& p = c;
        const Case& g = c;
        for (bool inverted : {false, true}) {
            // One tally takes three lines. With 24 characters in all, one error is 4.17 % and
            // passes the goal of 5, two are 8.33 % and fail it.
            linestest::Tally tally;
            int weak = 0;
            for (int n = 0; n < 3; ++n) {
                Line line = renderLine(n, p.dpi);
                // Checked before the registry is opened, so leaving the test here skips no
                // allocTerm.
                ASSERT_FALSE(line.page.lines.empty());
                int rowBytes = 0;
                const auto bits = qv::pagegen::groundedBits(line.page, g.ground, inverted, line.xs, line.ys,
                                                            line.xe, line.ye, &rowBytes);
                uint8_t* out = nullptr;
                int32_t score = 0;
                // The extraction runs between allocInit and allocTerm. Its image is still read
                // after allocTerm and is released separately with GR_FREE.
                allocInit();
                const int rc = p.extract(bits.data(), rowBytes * 8, line.page.height, line.xs, line.ys,
                                         line.xe, line.ye, &out, p.dpi, &score);
                allocTerm();
                EXPECT_EQ(rc, 0) << g.name << " inverted " << inverted << " dpi " << p.dpi;
                // The row length is worked out from the area: the bytes from the one holding xs to
                // the one holding xe, rounded up to a multiple of four. With xs 20 and xe 500 that
                // is 61 bytes, so (60 + 4) & ~3 gives 64. The value must agree with the layout the
                // extraction writes, or the rows would shear.
                const std::u32string read = out ? readImage(out, ((line.xe / 8 - line.xs / 8) + 4) & ~3,
                                                            line.ye - line.ys + 1, p.dpi, cp932)
                                                : std::u32string();
                // With QV_TEXTURE_DUMP naming a directory, the extracted image and its input are
                // written there, for instance as tint-dark-300-0.pbm and tint-dark-300-0-in.pbm.
                if (const char* dump = std::getenv("QV_TEXTURE_DUMP"); dump && out) {
                    const int rb = ((line.xe / 8 - line.xs / 8) + 4) & ~3, rows = line.ye - line.ys + 1;
                    const std::string stem = std::string(dump) + "/" + g.name +
                                             (inverted ? "-light-" : "-dark-") + std::to_string(p.dpi) + "-" +
                                             std::to_string(n);
                    FILE* f = std::fopen((stem + ".pbm").c_str(), "wb");
                    // Binary PBM packs eight pixels to a byte and pads each row to a whole byte,
                    // so a width of rb * 8 lets the rows be written as they lie in memory.
                    std::fprintf(f, "P4\n%d %d\n", rb * 8, rows);
                    std::fwrite(out, 1, size_t(rb) * rows, f);
                    std::fclose(f);
                    f = std::fopen((stem + "-in.pbm").c_str(), "wb");
                    std::fprintf(f, "P4\n%d %d\n", rowBytes * 8, line.page.height);
                    std::fwrite(bits.data(), 1, bits.size(), f);
                    std::fclose(f);
                }
                // Released only after the reading and the dump, which both use the image.
                GR_FREE(out);
                // A failed extraction is tallied with an empty reading, so its characters count as
                // lost instead of vanishing from the rate.
                tally.add(truthOf(line.page), read);
                // The error rate is judged over the three lines together, but the score for each
                // line: a single one under the threshold fails the group.
                weak += score < kFigureScore;
                std::printf("%-9s %-8s %3d dpi score %8d read \"%s\"\n", g.name, inverted ? "light" : "dark",
                            p.dpi, score, linestest::utf8(read).c_str());
            }
            std::printf("%-9s %-8s %3d dpi CER %5.2f %%\n", g.name, inverted ? "light" : "dark", p.dpi,
                        tally.cer());
            // Expectations, not assertions, so one poor ground does not hide the results of the
            // others.
            EXPECT_LE(tally.cer(), c.goal) << g.name << " inverted " << inverted << " dpi " << p.dpi;
            EXPECT_EQ(weak, 0) << g.name << " inverted " << inverted << " dpi " << p.dpi;
        }
    }
}

TEST_F(TexturedLines, GroundsWithoutTextScoreLow) {
    using qv::pagegen::Ground;
    for (auto [dpi, extract] : {std::pair<int, Extract>{300, ExtractCharacters}, {200, ExtractCharacters2}})
        for (Ground ground : {Ground::Tint, Ground::Hatching, Ground::Halftone})
            for (bool inverted : {false, true}) {
                // The line is rendered only for its page and box, so the empty ground has the size
                // a real title would have.
                Line line = renderLine(0, dpi);
                ASSERT_FALSE(line.page.lines.empty());
                // White has to be filled in before the ground is laid on, since groundedBits
                // builds its image from this grey page.
                std::fill(line.page.grey.begin(), line.page.grey.end(), 255); // no text
                int rowBytes = 0;
                const auto bits = qv::pagegen::groundedBits(line.page, ground, inverted, line.xs, line.ys,
                                                            line.xe, line.ye, &rowBytes);
                uint8_t* out = nullptr;
                int32_t score = 0;
                allocInit();
                // The return code is not examined; only the score decides. It starts at 0, so an
                // extraction that leaves it untouched counts as low.
                extract(bits.data(), rowBytes * 8, line.page.height, line.xs, line.ys, line.xe, line.ye, &out,
                        dpi, &score);
                allocTerm();
                GR_FREE(out);
                EXPECT_LT(score, kFigureScore) << int(ground) << " inverted " << inverted << " dpi " << dpi;
            }
}

} // namespace

namespace {

// The figure entry reads a line over a tint through the extraction, its characters in page coordinates.
TEST_F(TexturedLines, FigureRecognitionReadsTheLine) {
    Line line = renderLine(1, 300);
    ASSERT_FALSE(line.page.lines.empty());
    int rowBytes = 0;
    // Not const, unlike in the other tests, because the request takes a pointer to mutable bits.
    auto bits = qv::pagegen::groundedBits(line.page, qv::pagegen::Ground::Tint, false, line.xs, line.ys,
                                          line.xe, line.ye, &rowBytes);
    VUMOOCR_RECOG_REQUEST request{};
    request.image.resolution = 300;
    request.image.rowBytes = uint16_t(rowBytes);
    request.image.rows = uint16_t(line.page.height);
    request.image.bits = bits.data();
    // The whole page is handed over with the line's box as the area, which is what gives the
    // coordinate check below its meaning.
    request.image.area = {uint16_t(line.xs), uint16_t(line.ys), uint16_t(line.xe), uint16_t(line.ye)};
    request.param.category = 0xFFFFF;
    VUMOOCR_RESULT_SIZE size{};
    // The sizes come from this call and the characters from vumo_ocr_result after it, in the same
    // order as in readImage.
    ASSERT_EQ(vumo_ocr_figure(&size, 0, request), 0u);
    std::vector<VUMOOCR_CHAR> chars(size.charCount);
    VUMOOCR_RESULT r{};
    r.chars = chars.data();
    r.charCount = size.charCount;
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    std::u32string read;
    for (uint16_t i = 0; i < r.charCount; ++i) {
        const VUMOOCR_CHAR& c = chars[i];
        const uint16_t code = c.cand[0].code;
        if (code < 0x21 || code == 0x8140 || code >= 0xFFF0) continue;
        // Rectangles counted from the corner of the extracted image instead of the page would
        // start near 0 and fall short of xs or ys. Skipped codes never get here, so their
        // rectangles are not checked.
        EXPECT_GE(c.rect.left, line.xs);
        EXPECT_LE(c.rect.right, line.xe);
        EXPECT_GE(c.rect.top, line.ys);
        EXPECT_LE(c.rect.bottom, line.ye);
        if (char32_t u = cp932.unicode(code)) read.push_back(u);
    }
    linestest::Tally tally;
    tally.add(truthOf(line.page), read);
    // A line picked from the filtered list has at most ten characters, so one error is already 10
    // % and the limit allows none.
    EXPECT_LE(tally.cer(), 5.0) << linestest::utf8(read);
}

} // namespace

#include "memctl/AllocFailHook.h"

namespace {

// Every allocation of an extraction failing in turn (a sample past the first 300): a status or a
// whole image, never a crash, and nothing left behind once the registry is released (the leak
// checker of the sanitizer build watches).
TEST_F(TexturedLines, EachAllocationFailingInTurn) {
    for (auto [dpi, extractor] :
         {std::pair<int, Extract>{300, ExtractCharacters}, {200, ExtractCharacters2}}) {
        SCOPED_TRACE(dpi);
        Line line = renderLine(0, dpi);
        ASSERT_FALSE(line.page.lines.empty());
        int rowBytes = 0;
        const auto bits = qv::pagegen::groundedBits(line.page, qv::pagegen::Ground::Halftone, true, line.xs,
                                                    line.ys, line.xe, line.ye, &rowBytes);
        // The loop's structured bindings are copied by init-captures, since C++17 does not let a
        // lambda capture them directly. Each call opens and closes the registry itself, so every
        // run starts afresh.
        auto extract = [&, dpi = dpi, extractor = extractor](uint8_t** out, int32_t* score) {
            allocInit();
            const int rc = extractor(bits.data(), rowBytes * 8, line.page.height, line.xs, line.ys, line.xe,
                                     line.ye, out, dpi, score);
            allocTerm();
            return rc;
        };
        uint8_t* out = nullptr;
        int32_t score = 0;
        // A number no run reaches: nothing fails, but the allocations are counted. This first run
        // must succeed, as its count sets the range of the loop.
        glyphread::memctl::failNthAllocation(1 << 30);
        ASSERT_EQ(extract(&out, &score), 0);
        // Read before the hook is set back to 0, which ends the counting run.
        const int64_t total = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        GR_FREE(out);
        // Guards against an empty loop: with hardly any allocations counted, the test would prove
        // nothing.
        ASSERT_GT(total, 20);
        // With 3300 allocations the stride is 20: 299 single steps and then 151 samples from 300
        // on, 450 runs in all. Below 450 allocations the quotient is zero or negative and the
        // stride stays 1, so every one is tried.
        const int64_t stride = std::max<int64_t>(1, (total - 300) / 150);
        int failures = 0;
        for (int64_t n = 1; n <= total; n += n < 300 ? 1 : stride) {
            // Cleared on each turn, because the pointer still holds the image freed in the turn
            // before; the null check and the release below would otherwise meet it again.
            out = nullptr;
            glyphread::memctl::failNthAllocation(n);
            const int rc = extract(&out, &score);
            // Disarmed straight after the call, so that the failure can strike only inside the
            // extraction and not in the test's own checks.
            glyphread::memctl::failNthAllocation(0);
            failures += rc != 0;
            if (rc) {
                // A failing call must leave no image behind. A return of 0 is accepted too, since
                // an extraction may get through one failed allocation.
                EXPECT_EQ(out, nullptr) << "allocation " << n;
            }
            GR_FREE(out);
        }
        // At least one run has to report a failure, which shows that the hook reaches the
        // extraction's allocations.
        EXPECT_GT(failures, 0);
    }
}

} // namespace
