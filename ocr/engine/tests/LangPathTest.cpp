// The language path: the k-best paths of built lattices, the language-segment list, and the
// language-path block recogniser on speck blocks read by a scripted recogniser, with a plain text
// formatter and an evaluation by table of this test's own.
#include "block/LangPath.h"
#include "api/Engine.h"
#include "api/LangModule.h"
#include "api/ThreadData.h"
#include "block/Block.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"

#include "BlockFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What the evaluation saw: per call, the text of the formatted chain ('|' between lines).
std::vector<std::string> gSeen;
bool gFormatFails = false;
// Lower is better: the evaluation prefers texts of more characters.
int32_t scoreOf(const std::string& text) {
    return -int32_t(text.size());
}

} // namespace

extern "C" {

// A plain formatter: every character of every line in order, a line feed after each line, the end
// record last.
int32_t apiform_area(TEXT_LINE* lines, FormResult* out, const int16_t*, int32_t, int32_t, int32_t, int32_t,
                     int32_t, int32_t) {
    if (gFormatFails) return 3;
    size_t count = 1;
    for (const TEXT_LINE* l = lines; l; l = l->next)
        count += size_t(l->count) + 1;
    out->records = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(count, sizeof(VUMOOCR_CHAR)));
    if (!out->records) return 1;
    size_t k = 0;
    for (const TEXT_LINE* l = lines; l; l = l->next) {
        for (int i = 0; i < l->count; ++i) {
            VUMOOCR_CHAR& c = out->records[k++];
            c.cand[0].code = candCode(l->cands[size_t(i) * kLineCandidates]);
            c.rect = {uint16_t(l->rects[i].x), uint16_t(l->rects[i].y),
                      uint16_t(l->rects[i].x + l->rects[i].width - 1),
                      uint16_t(l->rects[i].y + l->rects[i].height - 1)};
        }
        out->records[k++].cand[0].code = 10;
        ++out->lines;
    }
    out->records[k++].cand[0].code = 0xFFFE;
    out->count = uint16_t(k);
    return 0;
}
}

namespace {

// The language module's evaluation as scripted here: it records the text, writes its score by the
// table above and hands the characters back unchanged.
int32_t scriptedEvaluate(int32_t* cost, LangWork* work, LangParam, LangInData in) {
    std::string text;
    for (int i = 0; i < in.count; ++i) {
        const uint16_t c = in.elements[i].cand[0].code;
        if (c == 10)
            text += '|';
        else if (c != 0xFFFE && c < 0x80)
            text += char(c);
        else if (c != 0xFFFE)
            text += '?';
    }
    gSeen.push_back(text);
    *cost = scoreOf(text);
    // A module of its own: it allocates nothing of the engine's, and its output is its input.
    work->buffer = in.elements;
    work->count = in.count;
    return 0;
}

int32_t scriptedInit(LangParam*, LangWork* work) {
    *work = LangWork{};
    return 0;
}

int32_t scriptedDestroy(LangWork* work, LangParam*) {
    *work = LangWork{};
    return 0;
}

// Binds the language module with the scripted evaluation (the linked module's when scripted is false).
void bindLanguageModule(bool scripted) {
    FreeLangDLL();
    glyphread::modules::bindLinkedModules();
    if (scripted) {
        using glyphread::compat::Module;
        glyphread::compat::bindModuleFunction(Module::Language, "vumo_ocr_lang_evaluate",
                                              glyphread::compat::toFarProc(scriptedEvaluate));
        glyphread::compat::bindModuleFunction(Module::Language, "vumo_ocr_lang_destroy",
                                              glyphread::compat::toFarProc(scriptedDestroy));
        glyphread::compat::bindModuleFunction(Module::Language, "vumo_ocr_lang_init",
                                              glyphread::compat::toFarProc(scriptedInit));
    }
    ASSERT_EQ(LoadLangDLL("", QV_MORPH_DICTIONARY, nullptr), 0u);
}

} // namespace

namespace {

// A lattice over cells: one segment per (first, last, code, distance).
struct Lattice {
    std::vector<SEGINFO> segs;
    std::vector<std::array<uint32_t, kCandidateRowWords>> rows;
    Lattice(std::initializer_list<std::tuple<int16_t, int16_t, uint16_t, uint16_t>> spec) {
        rows.resize(spec.size());
        for (const auto& [first, last, code, distance] : spec) {
            SEGINFO s{};
            s.first = first;
            s.last = last;
            s.left = int16_t(10 * first);
            s.right = int16_t(10 * last + 8);
            s.top = 0;
            s.bottom = 40;
            rows[segs.size()].fill(0);
            rows[segs.size()][0] = makeCand(code, distance);
            segs.push_back(s);
        }
        for (size_t i = 0; i < segs.size(); ++i)
            segs[i].row = rows[i].data();
    }
};

std::string codesOf(const PathTrace& t) {
    std::string s;
    for (int i = 0; i < t.count; ++i)
        s += char(candCode(t.segs[i]->row[0]));
    return s;
}

TEXT_LINE tallLine() {
    TEXT_LINE l{};
    l.direction = 1;
    l.right = 100;
    l.bottom = 100;
    return l;
}

TEST(KBestPaths, CheapestFirstEqualCostsInOrder) {
    // Cells 0..2: singles a b c at 100 each (cost 100 per cell), pairs at 200 (400 over two cells).
    Lattice lat{{0, 0, 'a', 100}, {1, 1, 'b', 100}, {2, 2, 'c', 100}, {0, 1, 'X', 200}, {1, 2, 'Y', 200}};
    const TEXT_LINE line = tallLine();
    PathTrace traces[kLangPaths];
    trace_list_initailize(traces, kLangPaths);
    ASSERT_EQ(
        kthdp_search_path(lat.segs.data(), int32_t(lat.segs.size()), &line, traces, kLangPaths, nullptr), 0);
    EXPECT_EQ(codesOf(traces[0]), "abc");
    EXPECT_EQ(traces[0].cost, 300);
    // The two paths of equal cost are both kept, in the order the programme made them.
    EXPECT_EQ(codesOf(traces[1]), "aY");
    EXPECT_EQ(codesOf(traces[2]), "Xc");
    EXPECT_EQ(traces[1].cost, 500);
    EXPECT_EQ(traces[2].cost, 500);
    EXPECT_EQ(traces[3].segs, nullptr);
    // A slot's path comes out linked both ways.
    SEGINFO* p = output_traceSegInfo(1, traces, kLangPaths);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prev, nullptr);
    ASSERT_NE(p->next, nullptr);
    EXPECT_EQ(p->next->prev, p);
    EXPECT_EQ(p->next->next, nullptr);
    trace_list_free_(traces, kLangPaths);
}

TEST(KBestPaths, RejectedFirstCandidateAndLongPaths) {
    Lattice lat{{0, 0, 'a', 100}, {1, 1, 0xFFFF, 100}, {2, 2, 'c', 100}};
    const TEXT_LINE line = tallLine();
    PathTrace traces[kLangPaths];
    trace_list_initailize(traces, kLangPaths);
    ASSERT_EQ(kthdp_search_path(lat.segs.data(), 3, &line, traces, kLangPaths, nullptr), 0);
    EXPECT_EQ(traces[0].cost, 100 + 65535 + 100);
    trace_list_free_(traces, kLangPaths);

    for (int cells : {200, 201}) {
        std::vector<std::tuple<int16_t, int16_t, uint16_t, uint16_t>> spec;
        Lattice big{};
        big.rows.resize(size_t(cells));
        for (int i = 0; i < cells; ++i) {
            SEGINFO s{};
            s.first = s.last = int16_t(i);
            s.left = int16_t(i * 10);
            s.right = int16_t(i * 10 + 8);
            s.bottom = 40;
            big.rows[size_t(i)].fill(0);
            big.rows[size_t(i)][0] = makeCand('a', 100);
            big.segs.push_back(s);
        }
        for (int i = 0; i < cells; ++i)
            big.segs[size_t(i)].row = big.rows[size_t(i)].data();
        trace_list_initailize(traces, kLangPaths);
        EXPECT_EQ(kthdp_search_path(big.segs.data(), cells, &line, traces, kLangPaths, nullptr),
                  cells > 200 ? 1 : 0);
        trace_list_free_(traces, kLangPaths);
    }
}

struct LanguageFixture : ::testing::Test {
    void SetUp() override {
        saved = glyphread::gCharSet;
        glyphread::gCharSet = glyphread::kCharSetShiftJis;
        thread.categoryMask = 0x8FFFF;
        thread.optionWord = 0x8000; // no code checks: the scripted codes are plain letters
        work.thread = &thread;
        gSeen.clear();
        gFormatFails = false;
        params = LangPathParam{};
        params.evaluate = 1;
        bindLanguageModule(true);
    }
    void TearDown() override {
        FreeLangDLL();
        glyphread::modules::bindLinkedModules();
        glyphread::gCharSet = saved;
        glyphread::gGrayRecognition = {};
        free_LangSeg();
        LangSegTotal = 0;
    }
    ThreadSharedData thread{};
    GlobalData work{};
    LangPathParam params{};
    uint32_t saved = 0;
};

TEST_F(LanguageFixture, SearchTakesTheBestScoredPathOrNone) {
    Lattice lat{{0, 0, 'a', 100}, {1, 1, 'b', 100}, {2, 2, 'c', 100}, {0, 1, 'X', 200}, {1, 2, 'Y', 200}};
    TEXT_LINE current = tallLine();
    // The evaluation prefers more characters: with "aY" scored like "Xc", the cheapest "abc" wins.
    SEGINFO* p = search_path_forLang(lat.segs.data(), 5, 0, &current, &current, 0, &params, &work);
    ASSERT_NE(p, nullptr);
    std::string read;
    for (; p; p = p->next)
        read += char(candCode(p->row[0]));
    EXPECT_EQ(read, "abc");
    // The formatter's last line feed becomes the end of the text.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"abc", "aY", "Xc"}));
    EXPECT_EQ(current.rects, nullptr);

    gSeen.clear();
    params.evaluate = 0;
    EXPECT_EQ(search_path_forLang(lat.segs.data(), 5, 0, &current, &current, 0, &params, &work), nullptr);
    EXPECT_TRUE(gSeen.empty());
    params.evaluate = 1;
    gFormatFails = true;
    EXPECT_EQ(search_path_forLang(lat.segs.data(), 5, 0, &current, &current, 0, &params, &work), nullptr);
    gFormatFails = false;

    // The linked module scores every path with its analyser, so one is taken; without a module there
    // is no evaluation: nothing is chosen, and the line keeps its first path.
    bindLanguageModule(false);
    EXPECT_NE(search_path_forLang(lat.segs.data(), 5, 0, &current, &current, 0, &params, &work), nullptr);
    FreeLangDLL();
    EXPECT_EQ(search_path_forLang(lat.segs.data(), 5, 0, &current, &current, 0, &params, &work), nullptr);
    EXPECT_EQ(langSearchRanOutOfMemory(), 0);
    EXPECT_EQ(current.rects, nullptr);
}

TEST_F(LanguageFixture, LanguageSegmentListRenumbersAndKeepsItsRecordsOnFailure) {
    Lattice first{{0, 0, 'a', 100}, {1, 1, 'b', 100}, {0, 1, 'X', 200}};
    Lattice second{{0, 0, 'c', 100}, {1, 1, 'd', 100}};
    int32_t total = 0, error = -1;
    copy_LangSeg(first.segs.data(), 3, &total, &error);
    ASSERT_EQ(error, 0);
    copy_LangSeg(second.segs.data(), 2, &total, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(total, 5);
    // The second batch continues after the last record of the first.
    const int16_t expect[5][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 2}, {2, 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(LangSeg[i].first, expect[i][0]) << i;
        EXPECT_EQ(LangSeg[i].last, expect[i][1]) << i;
        EXPECT_EQ(LangSeg[i].row, LangSegCand + i * kCandidateRowWords);
        EXPECT_EQ(LangSeg[i].prev, i ? &LangSeg[i - 1] : nullptr);
    }
    LangSegRecord* before = LangSeg;
    for (int64_t n = 1; n <= 2; ++n) {
        glyphread::memctl::failNthAllocation(n);
        copy_LangSeg(second.segs.data(), 2, &total, &error);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(error, 1);
        EXPECT_EQ(total, 5);
        EXPECT_EQ(LangSeg, before);
    }
    int32_t huge = INT_MAX - 1;
    copy_LangSeg(second.segs.data(), 2, &huge, &error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(huge, INT_MAX - 1);
    int32_t none = 0;
    copy_LangSeg(second.segs.data(), 0, &none, &error);
    EXPECT_EQ(error, 1);
}

// Narrow rectangles 4 x 10 at 6-pixel steps: single ones read 'a', 'b', ... at 300, neighbouring
// pairs read 'A', 'B', ... at 200 (400 for two cells), so the cheapest path takes the pairs while
// the evaluation prefers the single letters. Three rectangles give three paths (abk, Ak, aB).
int32_t scripted(int32_t left, int32_t, int32_t right, int32_t, uint32_t* row, int32_t* error, GlobalData*,
                 void*) {
    *error = 0;
    const bool single = right - left + 1 <= 5;
    const uint16_t code = uint16_t((single ? 'a' : 'A') + ((left - 4) / 6) % 26);
    // Letters whose case follows their size (c o s ...) are kept out.
    const uint16_t safe = code == 'c' ? 'k' : code;
    row[0] = makeCand(safe, single ? 300 : 200);
    row[1] = makeCand('?', 2000);
    return single ? 300 : 200;
}

std::string textOf(const TEXT_LINE* l) {
    std::string s;
    for (int i = 0; i < l->count; ++i)
        s += char(candCode(l->cands[size_t(i) * kLineCandidates]));
    return s;
}

struct LanguageBlock : LanguageFixture {
    void SetUp() override {
        LanguageFixture::SetUp();
        glyphread::gGrayRecognition = {glyphread::kGrayRunning, scripted};
    }
    int16_t run(blocktest::SpeckBlock& b, int32_t* error) {
        counters.assign(size_t(b.width) + 1, 0);
        params.image = b.image.data();
        params.imageWidth = int16_t(b.width);
        params.imageHeight = int16_t(b.height);
        return rec_block5sp(b.lines[0], 1, 10, counters.data(), error, 0, 0, 0, &params, nullptr, &work);
    }
    std::vector<uint16_t> counters;
};

TEST_F(LanguageBlock, OneLineIsDecidedOnceAfterTheLoopWithoutNeighbours) {
    blocktest::SpeckBlock b(200, 40);
    b.addLine(10, 3, 10, 6, 4);
    int32_t error = -1;
    const int16_t written = run(b, &error);
    EXPECT_EQ(error, 0);
    // One pass: each of the three paths evaluated once, alone in its chain.
    std::sort(gSeen.begin(), gSeen.end());
    EXPECT_EQ(gSeen, (std::vector<std::string>{"Ak", "aB", "abk"}));
    EXPECT_EQ(textOf(b.lines[0]), "abk");
    EXPECT_EQ(written, 3);
}

TEST_F(LanguageBlock, TwoLinesEachHaveTheOtherAsContext) {
    blocktest::SpeckBlock b(200, 60);
    b.addLine(10, 3, 10, 6, 4);
    b.addLine(35, 2, 10, 6, 4);
    int32_t error = -1;
    const int16_t written = run(b, &error);
    EXPECT_EQ(error, 0);
    // The first line is decided with the second's first pass after it, the second with the first's
    // language pass before it.
    ASSERT_EQ(gSeen.size(), 5u);
    std::vector<std::string> first(gSeen.begin(), gSeen.begin() + 3), second(gSeen.begin() + 3, gSeen.end());
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, (std::vector<std::string>{"Ak|A", "aB|A", "abk|A"}));
    EXPECT_EQ(second, (std::vector<std::string>{"abk|A", "abk|ab"}));
    EXPECT_EQ(textOf(b.lines[0]), "abk");
    EXPECT_EQ(textOf(b.lines[1]), "ab");
    EXPECT_EQ(written, 5);
}

TEST_F(LanguageBlock, AFailedSearchKeepsTheFirstPathUncounted) {
    blocktest::SpeckBlock b(200, 40);
    b.addLine(10, 3, 10, 6, 4);
    gFormatFails = true;
    int32_t error = -1;
    EXPECT_EQ(run(b, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(textOf(b.lines[0]) == "Ak" || textOf(b.lines[0]) == "aB") << textOf(b.lines[0]);
}

TEST_F(LanguageBlock, LanguageSegmentsAppendEveryLatticeTwice) {
    blocktest::SpeckBlock b(200, 60);
    b.addLine(10, 2, 10, 6, 4); // lattice: a, b, A
    b.addLine(35, 2, 10, 6, 4);
    thread.optionWord |= 0x0080;
    int32_t error = -1;
    run(b, &error);
    EXPECT_EQ(error, 0);
    // Each line: its three hypotheses after its first path and again after its language path.
    ASSERT_EQ(LangSegTotal, 12);
    // Each batch is numbered on from the record before it.
    EXPECT_EQ(LangSeg[0].first, 0);
    for (int i : {3, 6, 9}) {
        EXPECT_EQ(LangSeg[i].first, LangSeg[i - 1].first + 1) << i;
        EXPECT_EQ(LangSeg[i].last, LangSeg[i - 1].last + 1) << i;
    }
    for (int i = 0; i < LangSegTotal; ++i)
        EXPECT_EQ(LangSeg[i].next, i + 1 < LangSegTotal ? &LangSeg[i + 1] : nullptr);
}

TEST_F(LanguageBlock, EveryFailedAllocationIsReported) {
    int64_t n = 1;
    for (;; ++n) {
        blocktest::SpeckBlock b(200, 60);
        b.addLine(10, 3, 10, 6, 4);
        b.addLine(35, 2, 10, 6, 4);
        int32_t error = -1;
        gSeen.clear();
        glyphread::memctl::failNthAllocation(n);
        const int16_t written = run(b, &error);
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(written, 5);
            break;
        }
        ASSERT_EQ(written, 0) << n;
        ASSERT_EQ(error, 1) << n;
    }
    EXPECT_GT(n, 10);
}

} // namespace
