// Rendered lines read with the full generated dictionary set: the bigram-weighted path against the
// plain path on the held-out Japanese phrases, and the equal-pitch recognisers on fixed-pitch Latin
// rows, full-width Japanese rows and proportional Latin rows.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "bigram/BigramPath.h"
#include "checks/Checks.h"
#include "codes/CodeTables.h"
#include "memctl/AllocFailHook.h"
#include "recog/Classify.h"
#include "segment/Cutting.h"
#include "segment/Lattice.h"
#include "segment/SearchPath.h"
#include "segment/eqpitch/EqPitch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Sets pages of known text, reads their lines with the engine and counts character errors against
// the truth. layoutOf describes a page, renderBlock draws it and extracts its lines, and the
// engine then reads private copies of them: readLine searches one lattice along three paths, while
// the equal-pitch tests pass a Block through run. textOf turns the candidates left in a line into
// text, which a Tally compares with the truth. The readings of a test share one GlobalData, so its
// category mask and previous codes are set again where a reading depends on them. The environment
// registered here must have the full dictionary set ready, or the tests skip.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr const char* kTrainingFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kHeldOutFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";
constexpr const char* kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kProportionalFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kLinesPerPage = 10;
// Put into the thread's category mask by page() for Latin pages; Japanese pages get back the mask
// saved in SetUp.
constexpr uint32_t kLatinCategories = 0x1380;

// Held-out phrases short enough for a column of the half page; page n sets them from n x 10 on.
// Lines of a boxed form field: capitals and digits without spaces (none of I, O, 0, 1, which only
// the field's rules tell apart).
std::vector<std::string> fieldLines(int n) {
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The page number alone fixes the text, so a failing page can be set again. Unsigned
    // arithmetic wraps modulo 2^32: page 100 starts from 3450571045.
    uint32_t state = uint32_t(n) * 2654435761u + 1;
    std::vector<std::string> lines;
    for (int i = 0; i < kLinesPerPage; ++i) {
        std::string line;
        for (int k = 0; k < 24; ++k) {
            state = state * 1103515245u + 12345u;
            // sizeof counts the closing NUL, so the modulus is 33 - 1 = 32, for 24 letters and 8
            // digits. The bits from 16 up are taken because the lowest bits of such a generator
            // repeat after very few steps.
            line.push_back(kChars[(state >> 16) % (sizeof kChars - 1)]);
        }
        lines.push_back(line);
    }
    return lines;
}

// Page n is the same on each run: it fixes both the seed and the phrases. Vertical pages only
// change the direction flags; the sheet keeps its size.
qv::pagegen::PageLayout layoutOf(bool japanese, bool vertical, double pt, const char* font, int n) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    // Integer arithmetic from left to right: 248100 / 100 = 2481 pixels here, and 350700 / 100 / 2
    // = 1753 for the height below. Dividing first would lose the hundredths of an inch.
    layout.widthPx = 300 * 827 / 100;
    layout.heightPx = 300 * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = pt;
    layout.fontFile = font;
    layout.vertical = vertical;
    layout.shapeVertical = vertical;
    layout.lineCount = kLinesPerPage;
    layout.seed = uint32_t(n + 1);
    // A Latin layout leaves with no given lines; page() adds the field lines afterwards when they
    // are wanted.
    if (!japanese) {
        layout.script = qv::pagegen::Script::Latin;
        return layout;
    }
    layout.script = qv::pagegen::Script::Cjk;
    // Filtered once per process, since each Japanese page needs the list. The limit counts code
    // points, not UTF-8 bytes: 14 full-width characters at 14 pt take 196 pt, about 2.7 inches, of
    // a column on a page 5.8 inches high.
    static const std::vector<std::string> fitting = [] {
        std::vector<std::string> v;
        for (const std::string& p : blocktest::givenJapaneseLines(100000))
            if (blocktest::decode(p).size() <= 14) v.push_back(p);
        return v;
    }();
    // The index wraps round: with 25 fitting phrases, page 2 would take 20 to 24 and then 0 to 4.
    // The test for an empty list also keeps the modulus from being zero.
    for (size_t i = 0; i < kLinesPerPage && !fitting.empty(); ++i)
        layout.givenLines.push_back(fitting[(size_t(n) * kLinesPerPage + i) % fitting.size()]);
    return layout;
}

// A private copy of a line (rectangles sorted along it), as the engine holds one.
TEXT_LINE copyLine(const TEXT_LINE& l) {
    // The plain copy still points at the source's candidates and rectangles, so both pointers are
    // replaced below before anything can free or change them through the copy. The caller owns the
    // new rectangle array.
    TEXT_LINE c = l;
    c.next = nullptr;
    c.cands = nullptr;
    // At least one node is requested, so an empty line still gets an array instead of a zero-sized
    // request.
    c.rects = static_cast<RECT_NODE*>(GR_CALLOC(size_t(std::max<int16_t>(l.count, 1)), sizeof(RECT_NODE)));
    int i = 0;
    for (const RECT_NODE* r = l.rects; r && i < l.count; r = r->next)
        c.rects[i++] = *r;
    // The loop ends at the end of the chain or at the count, whichever comes first, so the count
    // is set to the nodes really copied.
    c.count = int16_t(i);
    sort_rects_kai(c.rects, l.direction == 2, c.count, nullptr);
    return c;
}

std::u32string textOf(const TEXT_LINE& l, blocktest::Cp932& cp932) {
    std::u32string s;
    // Each character owns kLineCandidates consecutive words, the first being its best candidate. A
    // line without candidates gives an empty text. The two marker codes are skipped, but a code
    // that cp932 cannot convert still adds U+0000 and so counts as a character.
    for (int i = 0; i < l.count && l.cands; ++i) {
        const uint16_t c = candCode(l.cands[size_t(i) * kLineCandidates]);
        if (c != 0xFFFD && c != 0xFFFF) s.push_back(cp932.unicode(l.direction == 2 ? tcd2ycd(c) : c));
    }
    return s;
}

// ---- The bigram's effect ---------------------------------------------------------------------

enum PathKind { kPlain, kBigram, kSoftened, kPathKinds };
// Indexed by PathKind, so the order must follow the enum.
const char* const kPathNames[kPathKinds] = {"search_path", "bigram", "bigram softened"};

// The line's lattice recognised once, then read along each path and checked as a block of one line.
std::array<std::u32string, kPathKinds> readLine(const TEXT_LINE& source, const blocktest::BlockPage& page,
                                                GlobalData* work, blocktest::Cp932& cp932) {
    std::array<std::u32string, kPathKinds> out;
    TEXT_LINE line = copyLine(source);
    const bool vertical = line.direction == 2;
    int16_t size = 0;
    if (vertical)
        std_wdth_block(&line, &size, 0, 0);
    else
        std_height_block(&line, &size, 0, 0);
    const int16_t heights[1] = {size};
    // Sized by the longer side of the page, so the same buffer serves rows and columns.
    std::vector<uint16_t> counters(size_t(std::max(page.page.width, page.page.height)) + 16);
    const int32_t width = page.imageWidth();
    int32_t error = divide_contact(&line, vertical, 0, heights, 0, page.bits.data(), width, page.page.height,
                                   counters.data());
    EXPECT_EQ(error, 0);
    // The head of the chain may change with sorting, so the returned pointer replaces the old one.
    line.rects = sort_rects(line.rects, vertical, &error);
    if (vertical) {
        std::vector<RECT_NODE> holes(size_t(std::max<int16_t>(line.count, 1)));
        int32_t n = 0;
        comple_hole(line.rects, size, &n, holes.data());
        std::copy(holes.begin(), holes.begin() + n, line.rects);
        // The nodes were copied out of a temporary array, so the links are rebuilt to point into
        // line.rects; a link into holes would dangle once this block ends. The first prev and the
        // last next are null.
        for (int32_t i = 0; i < n; ++i) {
            line.rects[i].prev = i ? &line.rects[i - 1] : nullptr;
            line.rects[i].next = i + 1 < n ? &line.rects[i + 1] : nullptr;
        }
        line.count = int16_t(n);
    }
    std::vector<SEGINFO> segs(kMaxSegments);
    int32_t n = seg_char_pre(segs.data(), line.rects);
    // The second pass appends behind the first: both the write position and the argument n use the
    // old count, because the sum is stored only after the call returns.
    n += seg_char(segs.data() + n, line.rects, vertical, size, size, n, &error, work);
    std::vector<uint32_t> rows(size_t(n) * kCandidateRowWords);
    // Recognition happens once, before the loop, so the three paths differ only in how they choose
    // among the same candidates.
    error = get_result_all2(segs.data(), n, rows.data(), &line, 10, page.bits.data(), width, 0, size, nullptr,
                            nullptr, work);
    EXPECT_EQ(error, 0);
    for (int k = 0; k < kPathKinds; ++k) {
        std::vector<SEGINFO> s(segs.begin(), segs.begin() + n);
        std::vector<uint32_t> r = rows;
        // The copied segments still point into the shared rows. Each is turned to its own row in
        // r, so that changes made along one path cannot reach the next.
        for (int32_t i = 0; i < n; ++i)
            s[size_t(i)].row = r.data() + size_t(i) * kCandidateRowWords;
        SEGINFO* path = nullptr;
        if (k != kPlain) path = search_path_bigram(s.data(), n, vertical, &line, k == kSoftened, work);
        // Also the fallback when the bigram search returns no path; such a line then reads the
        // same under both kinds and adds equal errors to both tallies.
        if (!path) path = search_path(s.data(), n, vertical ? 2 : 1, &line, work);
        int32_t count = 0;
        TEXT_LINE result = line;
        // result began as a plain copy of line, so its rectangles are replaced, not freed:
        // line.rects serves the other paths too and is freed once after the loop.
        result.rects = pseg2rects(path, &count, &error);
        result.count = int16_t(count);
        result.cands = static_cast<uint32_t*>(GR_CALLOC(size_t(std::max(count, 1)) * kLineCandidates, 4));
        int32_t i = 0;
        // Only the first kLineCandidates words of each lattice row are kept. The array was sized
        // from count, so count must match the number of nodes on the path.
        for (const SEGINFO* p = path; p; p = p->next, ++i)
            std::copy(p->row, p->row + kLineCandidates, result.cands + size_t(i) * kLineCandidates);
        // work outlives the reading, so the codes left by the previous path or line are cleared
        // and each check starts from the same state.
        work->prevCode = work->prevCodeCopy = 0;
        EXPECT_EQ(glyphread::checks::checkBlock(&result, 1, page.page.height, page.bits.data(), width, work),
                  0);
        out[size_t(k)] = textOf(result, cp932);
        GR_FREE(result.rects);
        GR_FREE(result.cands);
    }
    GR_FREE(line.rects);
    return out;
}

// Each line is read along the three paths and its errors go into three tallies: by size, by
// direction and overall. The bigram model must be loaded before the first reading and is released
// at the end.
TEST(Blocks3Lines, BigramPathAgainstPlainPath) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    ASSERT_EQ(vumo_ocr_init_bigram(GLYPHREAD_BIGRAM_MODEL, nullptr, nullptr), 0u);
    blocktest::Cp932 cp932;
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    std::array<linestest::Tally, kPathKinds> overall;
    std::map<bool, std::array<linestest::Tally, kPathKinds>> byKind;
    // Runs on over directions, sizes and fonts, so the 12 pages are numbered 0 to 11 and start at
    // phrases 0, 10, up to 110 of the fitting list. The two fonts therefore do not read the same
    // phrases.
    int pageNumber = 0;
    for (bool vertical : {false, true})
        for (double pt : {9.0, 10.5, 14.0}) {
            std::array<linestest::Tally, kPathKinds> tallies;
            for (const char* font : {kTrainingFont, kHeldOutFont}) {
                std::string error;
                auto page =
                    blocktest::renderBlock(layoutOf(true, vertical, pt, font, pageNumber++), cp932, &error);
                ASSERT_TRUE(page) << error;
                for (const blocktest::TruthLine& l : page->lines) {
                    const auto read = readLine(l.line, *page, work, cp932);
                    // Setting the variable to any value prints the lines where the unsoftened
                    // bigram path differs from the plain one; the softened path is not compared
                    // here.
                    if (std::getenv("BLOCKS3_DUMP") && read[kBigram] != read[kPlain]) {
                        std::printf("  truth %s\n  plain %s\n  bigram %s\n", linestest::utf8(l.text).c_str(),
                                    linestest::utf8(read[kPlain]).c_str(),
                                    linestest::utf8(read[kBigram]).c_str());
                    }
                    for (int k = 0; k < kPathKinds; ++k) {
                        tallies[size_t(k)].add(l.text, read[size_t(k)]);
                        byKind[vertical][size_t(k)].add(l.text, read[size_t(k)]);
                        overall[size_t(k)].add(l.text, read[size_t(k)]);
                    }
                }
            }
            std::printf("Japanese %-7s %4.1f pt: %3d lines, CER", vertical ? "columns" : "rows", pt,
                        tallies[0].lines);
            for (int k = 0; k < kPathKinds; ++k)
                std::printf("  %s %5.2f %%", kPathNames[k], tallies[size_t(k)].cer());
            std::printf("\n");
        }
    for (const auto& [vertical, t] : byKind) {
        std::printf("Japanese %-7s all sizes: CER", vertical ? "columns" : "rows");
        for (int k = 0; k < kPathKinds; ++k)
            std::printf("  %s %5.2f %%", kPathNames[k], t[size_t(k)].cer());
        std::printf("\n");
        // The block recogniser asks for the bigram path with the soften flag.
        EXPECT_LE(t[kSoftened].errors, t[kPlain].errors) << (vertical ? "columns" : "rows");
    }
    std::printf("overall: CER");
    for (int k = 0; k < kPathKinds; ++k)
        std::printf("  %s %5.2f %%", kPathNames[k], overall[size_t(k)].cer());
    std::printf("\n");
    // Strict, while each direction above may tie. Rows at 40 against 40 errors with columns at 30
    // against 35 pass; ties in both directions fail.
    EXPECT_LT(overall[kSoftened].errors, overall[kPlain].errors);
    EndGlobalData(work);
    vumo_ocr_end_bigram();
}

// ---- Equal pitch -----------------------------------------------------------------------------

// The page's lines as one block, each line the engine's own copy.
struct Block {
    std::vector<TEXT_LINE*> lines;
    // Copies keep the order of page.lines, so index i means the same line in both. A limit of 0
    // gives an empty block that can be filled by hand.
    explicit Block(const blocktest::BlockPage& page, size_t limit = 1000) {
        for (const blocktest::TruthLine& l : page.lines) {
            if (lines.size() == limit) break;
            auto* line = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
            *line = copyLine(l.line);
            // copyLine leaves next null, so linking from the previous line is enough and the last
            // line ends the chain.
            if (!lines.empty()) lines.back()->next = line;
            lines.push_back(line);
        }
    }
    ~Block() {
        // Walks the vector, not the next links, so lines are freed even after a test has cut the
        // chain.
        for (TEXT_LINE* l : lines) {
            Free_Line2_Element(l);
            GR_FREE(l);
        }
    }
    TEXT_LINE* first() { return lines.empty() ? nullptr : lines[0]; }
};

using Recogniser = uint16_t (*)(TEXT_LINE*, int32_t, const uint8_t*, int16_t, int32_t, int32_t, void*,
                                int32_t*, EqPitchCallback, int32_t, GlobalData*);

struct EqPitchLines : ::testing::Test {
    void SetUp() override {
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
        work = InitGlobalData();
        ASSERT_NE(work, nullptr);
        allCategories = work->thread->categoryMask;
    }
    void TearDown() override {
        // googletest calls TearDown even when SetUp has skipped, and work is still null then.
        if (!work) return;
        work->thread->categoryMask = allCategories;
        EndGlobalData(work);
    }
    // Besides rendering, this sets the category mask for the kind of page, so it must be called
    // before run, and the mask stays until the next call. A failed page is reported here and
    // returned as null; callers stop on that.
    std::unique_ptr<blocktest::BlockPage> page(bool japanese, const char* font, int n, bool fields = false) {
        std::string error;
        auto layout = layoutOf(japanese, false, 10.5, font, n);
        if (fields) layout.givenLines = fieldLines(n);
        auto p = blocktest::renderBlock(layout, cp932, &error);
        EXPECT_TRUE(p) << error;
        work->thread->categoryMask = japanese ? allCategories : kLatinCategories;
        return p;
    }
    uint16_t run(Recogniser r, Block& b, const blocktest::BlockPage& p, int32_t* error,
                 EqPitchCallback callback = nullptr) {
        return r(b.first(), 1, p.bits.data(), int16_t(p.imageWidth()), 0, 10, nullptr, error, callback, 0,
                 work);
    }
    GlobalData* work = nullptr;
    uint32_t allCategories = 0;
    blocktest::Cp932 cp932;
};

TEST_F(EqPitchLines, FixedPitchRowsAreReadByTheComb) {
    // Field lines (capitals and digits without spaces) and running words, whose spaces leave empty
    // comb slots between cells.
    const struct {
        const char* what;
        bool japanese, fields;
        const char* font;
        bool checked;
        double goal;
    } kinds[] = {{"Latin field rows, Sans Mono", false, true, kMonoFont, true, 3.0},
                 {"Latin word rows, Sans Mono", false, false, kMonoFont, true, 3.0},
                 {"Japanese rows, training font", true, false, kTrainingFont, true, 3.0},
                 {"Japanese rows, IPAex Mincho", true, false, kHeldOutFont, true, 3.0}};
    // Starts well above the page numbers of the bigram test, and each kind takes its own number.
    int n = 100;
    for (const auto& kind : kinds) {
        auto p = page(kind.japanese, kind.font, n++, kind.fields);
        ASSERT_TRUE(p);
        linestest::Tally three, four;
        {
            // A recogniser writes its results into the lines, so each one gets a fresh copy of the
            // page in its own scope.
            Block b(*p);
            // Starts at a value that no check accepts, so a 0 afterwards shows that the recogniser
            // wrote it.
            int32_t error = -1;
            const uint16_t chars = run(rec_block3, b, *p, &error);
            EXPECT_EQ(error, 0) << kind.what;
            EXPECT_GT(chars, 0) << kind.what;
            for (size_t i = 0; i < b.lines.size(); ++i)
                three.add(p->lines[i].text, textOf(*b.lines[i], cp932));
        }
        if (kind.checked) {
            Block b(*p);
            int32_t error = -1;
            const uint16_t chars = run(rec_block4, b, *p, &error);
            EXPECT_EQ(error, 0) << kind.what << ": refused";
            EXPECT_GT(chars, 0) << kind.what;
            // A refused block is already reported by the check above, so its lines are not
            // tallied.
            if (error == 0)
                for (size_t i = 0; i < b.lines.size(); ++i)
                    four.add(p->lines[i].text, textOf(*b.lines[i], cp932));
        }
        std::printf("%-30s %3d lines: rec_block3 CER %5.2f %%", kind.what, three.lines, three.cer());
        if (kind.checked) std::printf(", rec_block4 CER %5.2f %%", four.cer());
        std::printf("\n");
        EXPECT_LE(three.cer(), kind.goal) << kind.what;
        // The limit of rec_block4 is fixed here; changing a kind's goal moves only that of
        // rec_block3.
        if (kind.checked) EXPECT_LE(four.cer(), 3.0) << kind.what;
    }
}

TEST_F(EqPitchLines, ProportionalTextFailsTheCheckingRecogniser) {
    auto p = page(false, kProportionalFont, 200);
    ASSERT_TRUE(p);
    int refused = 0;
    for (size_t i = 0; i < p->lines.size(); ++i) {
        Block one(*p);
        // Each line alone: the checking recogniser refuses it, the plain one then reads it.
        for (size_t k = 0; k < one.lines.size(); ++k)
            one.lines[k]->next = nullptr;
        Block line(*p, 0);
        line.lines.push_back(one.lines[i]);
        // Line i now belongs to the other block; left in both vectors, it would be freed twice.
        // This is also why the whole page is copied again for each i.
        one.lines.erase(one.lines.begin() + long(i));
        int32_t error = -1;
        const uint16_t chars = run(rec_block4, line, *p, &error);
        // A refusal is no characters together with error 8; another error, such as the 1 of a
        // failed allocation, is not counted.
        if (chars == 0 && error == 8) ++refused;
        // Releases what the first reading left in the line but not the TEXT_LINE itself, which the
        // block still points to and which is refilled from the untouched source.
        Free_Line2_Element(line.first());
        *line.first() = copyLine(p->lines[i].line);
        error = -1;
        EXPECT_GT(run(rec_block3, line, *p, &error), 0);
        EXPECT_EQ(error, 0);
    }
    std::printf("proportional Latin rows: %d of %zu refused by rec_block4\n", refused, p->lines.size());
    EXPECT_EQ(size_t(refused), p->lines.size());
}

// Bars two pixels wide, 100 apart: no comb can split one or put two in one cell, so every comb
// gives the same cells. The plain recogniser reads each comb it tries; the checking one reads the
// first that passes its rules and no other.
TEST_F(EqPitchLines, CombsGivingTheSameCellsAreRecognisedOnce) {
    constexpr int kWidth = 400, kHeight = 40, kStride = kWidth / 8;
    std::vector<uint8_t> bits(size_t(kStride * kHeight), 0);
    std::vector<RECT_NODE> rects(4);
    for (int k = 0; k < 4; ++k) {
        const int x = 10 + 100 * k;
        // The leftmost pixel is the highest bit: for x = 10 and 11, byte 1 gets 0x20 and 0x10, so
        // it holds 0x30 in rows 10 to 29.
        for (int y = 10; y < 30; ++y)
            for (int dx = 0; dx < 2; ++dx)
                bits[size_t(y * kStride + (x + dx) / 8)] |= uint8_t(0x80 >> ((x + dx) % 8));
        rects[size_t(k)] = RECT_NODE{};
        rects[size_t(k)].x = int16_t(x), rects[size_t(k)].y = 10;
        rects[size_t(k)].width = 2, rects[size_t(k)].height = 20;
    }
    for (Recogniser r : {rec_block3, rec_block4}) {
        auto* line = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
        line->direction = 1;
        // The edges are inclusive: the last bar starts at 310 and is 2 wide, so right is 311; rows
        // 10 to 29 make the height of 20.
        line->left = 10, line->right = 311, line->top = 10, line->bottom = 29;
        line->rects = static_cast<RECT_NODE*>(GR_CALLOC(rects.size(), sizeof(RECT_NODE)));
        std::copy(rects.begin(), rects.end(), line->rects);
        for (size_t k = 0; k < rects.size(); ++k) {
            line->rects[k].prev = k ? &line->rects[k - 1] : nullptr;
            line->rects[k].next = k + 1 < rects.size() ? &line->rects[k + 1] : nullptr;
        }
        line->count = int16_t(rects.size());
        // The counter runs on across calls, so only the difference belongs to this recogniser.
        const int64_t before = glyphread::eqpitch::combReadingsForTests();
        int32_t error = -1;
        r(line, 1, bits.data(), int16_t(kWidth), 0, 10, nullptr, &error, nullptr, 0, work);
        const int64_t readings = glyphread::eqpitch::combReadingsForTests() - before;
        if (r == rec_block3)
            EXPECT_GT(readings, 1);
        else
            EXPECT_EQ(readings, 1);
        std::printf("%s: %lld combs recognised\n", r == rec_block3 ? "rec_block3" : "rec_block4",
                    static_cast<long long>(readings));
        Free_Line2_Element(line);
        GR_FREE(line);
    }
}

// The callback receives no context pointer, so its calls are counted in a global that the test
// clears for each recogniser.
int gCalls = 0;
int32_t stopAtOnce(VUMOOCR_CHAR* chars, int32_t count) {
    ++gCalls;
    EXPECT_GT(count, 0);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_NE(chars[i].cand[0].code, 0xFFFF);
        EXPECT_NE(chars[i].cand[0].code, 0xFFFD);
        EXPECT_LE(chars[i].certainty, 1000);
        EXPECT_LE(chars[i].rect.left, chars[i].rect.right);
    }
    // A return of 0 asks the recogniser to stop after the line just delivered.
    return 0;
}

TEST_F(EqPitchLines, CallbackStopsTheBlock) {
    auto p = page(false, kMonoFont, 300, true);
    ASSERT_TRUE(p);
    for (Recogniser r : {rec_block3, rec_block4}) {
        Block b(*p);
        gCalls = 0;
        int32_t error = -1;
        // A stopped block returns 0 characters with error 0, so the count alone does not tell a
        // stop from a failure.
        EXPECT_EQ(run(r, b, *p, &error, stopAtOnce), 0);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(gCalls, 1);
        // The first line holds its characters, the second is untouched.
        EXPECT_NE(b.lines[0]->cands, nullptr);
        EXPECT_FALSE(textOf(*b.lines[0], cp932).empty());
        EXPECT_EQ(b.lines[1]->cands, nullptr);
    }
}

// Fails the first allocation, then the second and so on, until a run makes fewer than n of them
// and so meets no failure. With three allocations, n = 1 to 3 must report error 1, and n = 4 must
// succeed and end the loop.
TEST_F(EqPitchLines, EveryFailedAllocationIsReported) {
    auto p = page(false, kMonoFont, 400, true);
    ASSERT_TRUE(p);
    for (Recogniser r : {rec_block3, rec_block4}) {
        int64_t n = 1;
        for (;; ++n) {
            // Built before the hook is armed, so its own allocations are neither counted nor
            // failed. One line keeps each of the many repeated runs short.
            Block b(*p, 1);
            int32_t error = -1;
            glyphread::memctl::failNthAllocation(n);
            const uint16_t chars = run(r, b, *p, &error);
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
            // Disarmed before the checks and before the block of the next round is built; the
            // allocation count is read first, while the hook is still armed.
            glyphread::memctl::failNthAllocation(0);
            if (!failed) {
                EXPECT_GT(chars, 0);
                EXPECT_EQ(error, 0);
                break;
            }
            ASSERT_EQ(chars, 0) << n;
            ASSERT_EQ(error, 1) << n;
        }
        std::printf("%s: each of %lld allocations failed in turn\n",
                    r == rec_block3 ? "rec_block3" : "rec_block4", static_cast<long long>(n - 1));
    }
}

} // namespace
