/*
 * Tests the steps around the recognition of a text area: the language module, white-out areas,
 * cutting labels that join two lines, forming text records, correcting characters, and word
 * regions with their plug-in. Scripted functions take the place of the language module and of the
 * nested area recognition; a test sets their answers in globals, makes the call and then checks
 * what was handed back. Arrays that the engine may replace or free come from the GR_ allocator.
 * Out-of-memory cases arm failNthAllocation right before a call and disarm it with 0 right after.
 */
#include "api/AreaText.h"
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/LangModule.h"
#include "api/RegionPlugin.h"
#include "api/Results.h"
#include "block/LangPath.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "text/Corrections.h"
#include "text/TextForm.h"
#include "text/TouchLines.h"

#include "text/AreaCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

// The area recognition a re-reading pass calls: answers the scripted codes as the held result.
std::vector<uint16_t> gRereadCodes;
int gRereads = 0;
// The scripted recognition ignores the work pointer it is given and finds the record here, so this
// must be set before the call that triggers a re-reading.
ThreadSharedData* gRereadThread = nullptr; // the thread record of the re-reading test
extern "C" uint32_t ocr_text_entry3(VUMOOCR_RESULT_SIZE* size, int32_t, int32_t, const uint16_t*, uint16_t,
                                    void*, VUMOOCR_IMAGE, VUMOOCR_PARAM param, void*, int32_t,
                                    VUMOOCR_RECOG_REGION*) {
    ++gRereads;
    // The test passes mode 1 and an empty category, so mode 0 and bit 21 can only come from the
    // re-reading pass, which must build a request of its own.
    EXPECT_EQ(param.mode, 0);
    EXPECT_TRUE(param.category & (1u << 21));
    ThreadSharedData* t = gRereadThread;
    // The held result is freed here, so the pass must have set the caller's characters aside
    // before calling. The cases that expect the old characters back depend on that.
    Free_Recog_Result(&t->held, &t->resultSize);
    t->held.chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(gRereadCodes.size(), sizeof(VUMOOCR_CHAR)));
    for (size_t i = 0; i < gRereadCodes.size(); ++i)
        t->held.chars[i].cand[0].code = gRereadCodes[i];
    t->held.charCount = uint16_t(gRereadCodes.size());
    t->resultSize.charCount = t->held.charCount;
    // The orientation is changed on purpose: the test starts with 1 and expects 1 afterwards,
    // which holds only if the pass restores it.
    t->lineOrientation = 0;
    size->charCount = t->held.charCount;
    return 0;
}

namespace {

using glyphread::compat::bindModuleFunction;
using glyphread::compat::Module;
using glyphread::compat::toFarProc;

// ---- language steps ---------------------------------------------------------------------------

int32_t gProcessAnswer = 0;
// Together with the answer this scripts the module: a non-zero answer is a refusal, answer 0 with
// count 0 is a success without output, and any other count gives that many characters.
uint16_t gProcessOutputCount = 0;

int32_t scriptedProcess(LangWork* work, LangParam, LangInData in) {
    // The work record lives on between calls, so the buffer of the previous call is released
    // before the record is cleared; clearing first would lose the pointer.
    GR_FREE(work->buffer);
    *work = LangWork{};
    if (gProcessAnswer != 0) return gProcessAnswer;
    if (gProcessOutputCount == 0) return 0;
    work->buffer = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(gProcessOutputCount, sizeof(VUMOOCR_CHAR)));
    // The output codes count up from the first input code plus 1: with 0x82A0 going in and a count
    // of 3, the codes are 0x82A1, 0x82A2 and 0x82A3. A changed first code thus proves that the
    // output was taken.
    for (uint16_t i = 0; i < gProcessOutputCount; ++i)
        work->buffer[i].cand[0].code = static_cast<uint16_t>(in.elements[0].cand[0].code + 1 + i);
    work->capacity = gProcessOutputCount;
    work->count = gProcessOutputCount;
    return 0;
}

int32_t scriptedInit(LangParam*, LangWork* work) {
    *work = LangWork{};
    return 0;
}

// Frees the buffer that the last process call left in the record, and clears the record so that no
// stale pointer remains.
int32_t scriptedDestroy(LangWork* work, LangParam*) {
    GR_FREE(work->buffer);
    *work = LangWork{};
    return 0;
}

class LanguageStep : public ::testing::Test {
protected:
    // The order matters: the linked functions are bound first, the three scripted ones replace
    // their entries, and only then is the module loaded, so that loading finds the scripted ones.
    void SetUp() override {
        glyphread::modules::bindLinkedModules();
        bindModuleFunction(Module::Language, "vumo_ocr_lang_process", toFarProc(scriptedProcess));
        bindModuleFunction(Module::Language, "vumo_ocr_lang_init", toFarProc(scriptedInit));
        bindModuleFunction(Module::Language, "vumo_ocr_lang_destroy", toFarProc(scriptedDestroy));
        ASSERT_EQ(LoadLangDLL("", QV_MORPH_DICTIONARY, nullptr), 0u);
        resetHolder();
        request.mode = 1;
        request.category = 0x10031;
        request.postProcess = 1;
    }
    // The module is released while the scripted functions are still bound, so its buffer goes back
    // through the matching destroy. The globals outlive the fixture and are reset for the next
    // test.
    void TearDown() override {
        FreeLangDLL();
        GR_FREE(holder.chars);
        gProcessAnswer = 0;
        gProcessOutputCount = 0;
        glyphread::modules::bindLinkedModules();
    }
    // The array may be the test's own or one that a module output put in its place, so it is freed
    // and built anew. On the first call the pointer is still null.
    void resetHolder() {
        GR_FREE(holder.chars);
        holder.chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(2, sizeof(VUMOOCR_CHAR)));
        holder.chars[0].cand[0].code = 0x82A0;
        holder.chars[1].cand[0].code = 0x82A2;
        holder.count = 2;
    }
    LangCharHolder holder{};
    VUMOOCR_PARAM request{};
};

TEST_F(LanguageStep, ModuleOutputReplacesTheCharactersAndFailuresKeepThem) {
    struct Case {
        const char* what;
        int32_t answer;
        uint16_t outputCount;
        int32_t result;
        uint16_t count;
        uint16_t firstCode;
    };
    // The module's refusal 5 comes out as 13 and an empty output as 1, so a caller can tell them
    // apart. In both cases the two original characters stay.
    const Case cases[] = {
        {"module output taken", 0, 3, 0, 3, 0x82A1},
        {"module refused", 5, 0, 13, 2, 0x82A0},
        // The module gave nothing back: the characters stay and the module stays usable.
        {"empty output", 0, 0, 1, 2, 0x82A0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetHolder();
        gProcessAnswer = c.answer;
        gProcessOutputCount = c.outputCount;
        EXPECT_EQ(CallLangProcess(&holder, &request, 0), c.result);
        EXPECT_EQ(holder.count, c.count);
        EXPECT_EQ(holder.chars[0].cand[0].code, c.firstCode);
        EXPECT_EQ(gLangParam.flags, 1);
        // Of the request's category 0x10031 only the low part 0x31 reaches the module's type mask;
        // bit 16 is left out.
        EXPECT_EQ(gLangParam.type_mask, 0x31);
        EXPECT_EQ(gLangParam.punctuation, 1);
        // A second request after a failure runs on a live module.
        gProcessAnswer = 0;
        gProcessOutputCount = 1;
        // The starting code depends on the case: 0x82A1 after an output was taken, 0x82A0 after a
        // failure. The second run must therefore be measured against the current value.
        const uint16_t before = holder.chars[0].cand[0].code;
        EXPECT_EQ(CallLangProcess(&holder, &request, 0), 0);
        EXPECT_EQ(holder.count, 1);
        EXPECT_EQ(holder.chars[0].cand[0].code, before + 1);
    }
}

const LANG_PATH_NODE* gPath = nullptr;
int32_t scriptedProcess2(LANG_PATH_NODE* path, LANG_KEY_TEXT* keywords, LangWork* work, LangParam param,
                         LangInData in) {
    gPath = path;
    EXPECT_EQ(keywords->capacity, 4);
    // Adding instead of setting shows that the length goes in as well as out: the first call turns
    // 0 into 7 and the second turns 7 into 14.
    keywords->length = uint16_t(keywords->length + 7);
    return scriptedProcess(work, param, in);
}

TEST_F(LanguageStep, KeywordFormRunsOnlyWithAKeywordTextAndHandsBackItsLength) {
    // The module is released and loaded again because its entries are looked up while loading; a
    // function bound afterwards would not be found.
    FreeLangDLL();
    bindModuleFunction(Module::Language, "vumo_ocr_lang_process2", toFarProc(scriptedProcess2));
    ASSERT_EQ(LoadLangDLL("", QV_MORPH_DICTIONARY, nullptr), 0u);
    // One language segment of the line, its candidates in a row.
    uint32_t row[70] = {};
    // Each entry packs a code and its distance into one 32-bit value. The remaining entries stay
    // 0.
    row[0] = makeCand(0x82A0, 100);
    row[1] = makeCand(0x82A2, 120);
    LangSegRecord segment{};
    segment.row = row;
    segment.first = 0;
    segment.last = 0;
    segment.left = 3, segment.top = 4, segment.right = 30, segment.bottom = 40;
    segment.certainty = 700;
    char text[8] = {};
    // No room for keywords: nothing happens.
    LangRegionRecord empty{text, 0, 0};
    // The capacity of 0 stops the call before the module is reached; an entry into the scripted
    // function would have left a path in gPath.
    EXPECT_EQ(ELP2Substance(&request, &holder, &empty, &segment, 0, {}), 0);
    EXPECT_EQ(gPath, nullptr);
    // A keyword text and a segment list: the module's second entry gets the segments as path
    // nodes, and the keyword text's length comes back.
    gProcessOutputCount = 2;
    LangRegionRecord region{text, 4, 0};
    EXPECT_EQ(ExecLangProcess2(&request, &holder, &region, &segment, 0, {}), 0);
    EXPECT_EQ(region.result, 7);
    EXPECT_EQ(holder.chars[0].cand[0].code, 0x82A1);
    // A refusal is handed back unchanged, the keyword length too.
    gProcessAnswer = 9;
    // This form returns the module's 9 as it is, unlike CallLangProcess, which turns a refusal of
    // 5 into 13. The holder keeps the two characters of the call before.
    EXPECT_EQ(ELP2Substance(&request, &holder, &region, &segment, 0, {}), 9);
    EXPECT_EQ(region.result, 14);
    EXPECT_EQ(holder.count, 2);
    // Without a segment list the plain step runs.
    gPath = nullptr;
    gProcessAnswer = 0;
    // A null segment list means there is no path to build, so the first entry of the module is
    // used and gPath keeps the null set above.
    EXPECT_EQ(ExecLangProcess2(&request, &holder, &region, nullptr, 0, {}), 0);
    EXPECT_EQ(gPath, nullptr);
}

TEST(LanguageSteps, WhiteOutClearsOnlyAreasInsideTheArea) {
    // Area (10, 4)-(29, 9): the buffer starts at byte 1 (pixels 8 …) and row 4; 3 bytes a row.
    constexpr int32_t rowBytes = 3, rows = 6;
    // All bits start black, so each white pixel afterwards is the work of the call.
    std::vector<uint8_t> pixels(rowBytes * rows, 0xFF);
    VUMOOCR_AREA outs[] = {
        {12, 5, 13, 6}, // inside: cleared
        {25, 4, 30, 9}, // reaches past the right edge: skipped
        {20, 8, 19, 8}, // inverted: skipped
    };
    VUMOOCR_IMAGE image{};
    image.area = {10, 4, 29, 9};
    image.outAreas = outs;
    image.outAreaCount = 3;
    // The second area ends at 30, one past the right edge 29, and is skipped as a whole rather
    // than clipped to the edge.
    DrawWhiteOutArea(pixels.data(), rowBytes, image);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 8; x < 32; ++x) {
            // The buffer starts at pixel 8, hence the - 1 on the byte index: pixel 12 in row 5 is
            // in byte 1 * 3 + 12 / 8 - 1 = 3 under the mask 0x08.
            const bool set = pixels[y * rowBytes + x / 8 - 1] & (0x80u >> (x % 8));
            // Both edges of a white-out area belong to it, so columns 12 and 13 and rows 5 and 6
            // are cleared, four pixels in all.
            const bool cleared = x >= 12 && x <= 13 && y + 4 >= 5 && y + 4 <= 6;
            EXPECT_EQ(set, !cleared) << x << "," << y + 4;
        }
}

uint32_t gCallbackAnswer = 1;
uint32_t callback(void*, uint32_t) {
    return gCallbackAnswer;
}

TEST(LanguageSteps, LayoutCancelOnlyWhenTheCallbackAnswersZero) {
    // Without a callback there is nobody to ask, and the layout goes on.
    EXPECT_EQ(isLayoutCancel(nullptr), 0);
    gCallbackAnswer = 1;
    EXPECT_EQ(isLayoutCancel(callback), 0);
    gCallbackAnswer = 0;
    EXPECT_EQ(isLayoutCancel(callback), 1);
}

// ---- labels touching two lines ----------------------------------------------------------------

struct Bitmap {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> bits;
    // Rows are rounded up to whole bytes without further padding: a width of 60 gives (60 + 7) / 8
    // = 8 bytes.
    Bitmap(int32_t w, int32_t h) : width(w), height(h), rowBytes((w + 7) / 8), bits(rowBytes * h, 0) {}
    // The leftmost pixel of a byte is its highest bit, so x = 10 sets 0x20 in the second byte of
    // its row.
    void set(int32_t x, int32_t y) { bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8)); }
    // Both corners are included: fill(2, 2, 57, 21) blackens 56 columns and 20 rows.
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                set(x, y);
    }
};

// The table comes from the engine's allocator because a cut may put a larger table in its place.
// Whoever holds the pointer at the end frees it.
LB* labelTable(std::initializer_list<LB> labels) {
    auto* t = static_cast<LB*>(GR_MALLOC(sizeof(LB) * labels.size()));
    std::copy(labels.begin(), labels.end(), t);
    return t;
}

// Two text lines 20 high (rows 2-21 and 26-45) joined by one label that spans both; the gap row 23
// holds `bridge` black pixels of the label, the rows around it three more outside the label. A second label
// on the first line keeps the band list busy.
struct TwoLines {
    Bitmap image{60, 48};
    LB* labels = nullptr;
    int32_t count = 2;
    // Each entry is the index of a band's first label, and the last entry is the label count, so
    // band 1 holds the labels from bands[1] up to but not including bands[2].
    int32_t bands[3] = {0, 1, 2};
    explicit TwoLines(int32_t bridge, int32_t labelTop = 2, int32_t labelBottom = 45) {
        image.fill(2, 2, 57, 21);
        image.fill(2, 26, 57, 45);
        // With a bridge of 2, row 23 has two black pixels and rows 22, 24 and 25 have five, so row
        // 23 is the one lowest row between the text lines and the place of the cut is definite.
        for (int32_t y = 22; y <= 25; ++y) {
            for (int32_t i = 0; i < bridge; ++i)
                image.set(10 + i, y);
            if (y != 23) image.fill(50, y, 52, y);
        }
        labels = labelTable(
            {{1, 0, 0, 1, 1, 0, 0},
             {2, 5, static_cast<uint16_t>(labelTop), 30, static_cast<uint16_t>(labelBottom), 0, 0}});
    }
    ~TwoLines() { GR_FREE(labels); }
    // The table, the count and the bands are passed by address, since a cut changes all three; the
    // destructor then frees whichever table is current.
    int32_t run(int32_t orientation, int32_t charSize) {
        return DivideTouchLineLabel(image.bits.data(), image.width, image.height, image.rowBytes, nullptr,
                                    &labels, &count, 2, bands, orientation, charSize);
    }
};

TEST(TouchLines, CutsALabelOnlyWhereTheGapRowIsNearlyEmpty) {
    struct Case {
        const char* what;
        int32_t bridge, labelTop, labelBottom, orientation, charSize;
        int32_t count;
    };
    // With a character size of 20 the margin is 20 / 5 = 4 rows. A label top at 21 is only 2 rows
    // from the gap row 23, and a bottom at 25 is also 2 rows away, so neither label is cut.
    const Case cases[] = {
        {"two black pixels on the gap row: cut", 2, 2, 45, 0, 20, 3},
        {"three black pixels: not cut", 3, 2, 45, 0, 20, 2},
        {"character size 4: nothing happens", 2, 2, 45, 0, 4, 2},
        {"gap closer than charSize/5 to the label's top: not cut", 2, 21, 45, 0, 20, 2},
        {"gap closer than charSize/5 to the label's bottom: not cut", 2, 2, 25, 0, 20, 2},
        {"vertical lines only: the row gap is not looked at", 2, 2, 45, 1, 20, 2},
        {"both directions: the row gap cuts", 2, 2, 45, 2, 20, 3},
        {"other orientation values count as horizontal", 2, 2, 45, 7, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoLines t(c.bridge, c.labelTop, c.labelBottom);
        ASSERT_EQ(t.run(c.orientation, c.charSize), 0);
        ASSERT_EQ(t.count, c.count);
        if (c.count == 3) {
            // The cut at the gap row 23: the first part ends there, the second starts below it; the
            // numbers after the cut grow by one and every band still starts at its first label.
            EXPECT_EQ(t.labels[1].ye, 23);
            EXPECT_EQ(t.labels[2].ys, 24);
            EXPECT_EQ(t.labels[2].ye, 45);
            EXPECT_EQ(t.labels[2].number, 3);
            // A cut at a row divides the height only; both parts keep the full width of the label.
            EXPECT_EQ(t.labels[1].xs, t.labels[2].xs);
            EXPECT_EQ(t.bands[0], 0);
            EXPECT_EQ(t.bands[1], 1);
            EXPECT_EQ(t.bands[2], 3);
        }
    }
}

TEST(TouchLines, NarrowLabelsAreNotCutAtRowsAndColumnsCutInVerticalText) {
    // A label 3 wide, narrower than (charSize - 4) / 4 = 4: never cut at a row.
    TwoLines narrow(2);
    narrow.labels[1].xs = 9, narrow.labels[1].xe = 12;
    EXPECT_EQ(narrow.run(0, 20), 0);
    EXPECT_EQ(narrow.count, 2);

    // Two columns (x 2-21 and 26-45) and a label across both.
    Bitmap image(48, 60);
    image.fill(2, 2, 21, 57);
    image.fill(26, 2, 45, 57);
    // Column 23 gets one black pixel while columns 22, 24 and 25 get three, which makes it the
    // lowest column between the two text columns.
    image.set(23, 10);
    for (int32_t x : {22, 24, 25})
        image.fill(x, 40, x, 42);
    LB* labels = labelTable({{1, 2, 5, 45, 30, 0, 0}});
    int32_t count = 1, bands[2] = {0, 1};
    ASSERT_EQ(DivideTouchLineLabel(image.bits.data(), 48, 60, image.rowBytes, nullptr, &labels, &count, 1,
                                   bands, 1, 20),
              0);
    ASSERT_EQ(count, 2);
    // The left part ends on the gap column itself and the right part starts one column later, the
    // same rule as for rows.
    EXPECT_EQ(labels[0].xe, 23);
    EXPECT_EQ(labels[1].xs, 24);
    EXPECT_EQ(bands[1], 2);
    GR_FREE(labels);
}

// setLineBreak overwrites the profile with its marks. The vector is taken by value, so the
// caller's profile survives for the next check.
std::string marks(std::vector<uint16_t> profile, int32_t charSize) {
    setLineBreak(profile.data(), static_cast<int32_t>(profile.size()), charSize);
    std::string s;
    for (uint16_t v : profile)
        s += v ? '1' : '0';
    return s;
}

TEST(TouchLines, CloseMinimaKeepTheLowerAndTheLaterOnTies) {
    // charSize 12: margin 4, minima closer than 6 are merged.
    const std::vector<uint16_t> base(24, 9);
    auto with = [&](std::initializer_list<std::pair<int, uint16_t>> dips) {
        std::vector<uint16_t> p = base;
        for (auto [i, v] : dips)
            p[i] = v;
        return p;
    };
    // The dips at 8 and 11 are 3 apart, less than 6, so one must go: the value 1 at position 8
    // beats the 3 at position 11.
    EXPECT_EQ(marks(with({{8, 1}, {11, 3}}), 12), "000000001000000000000000");
    EXPECT_EQ(marks(with({{8, 3}, {11, 1}}), 12), "000000000001000000000000");
    EXPECT_EQ(marks(with({{8, 2}, {11, 2}}), 12), "000000000001000000000000");
    // Far apart both stay; minima inside the margins are not marked.
    EXPECT_EQ(marks(with({{6, 2}, {14, 2}}), 12), "000000100000001000000000");
    // The margins take up positions 0 to 3 and the last four of the 24, so even a value of 0 at 2
    // or at 21 leaves no mark.
    EXPECT_EQ(marks(with({{2, 0}, {21, 0}}), 12), "000000000000000000000000");
    // A minimum at or above the character size is no gap.
    EXPECT_EQ(marks(std::vector<uint16_t>{30, 30, 30, 30, 20, 30, 30, 30, 30}, 12), "000000000");
}

TEST(TouchLines, AFailedCutLeavesTheTableAndBandsAlone) {
    TwoLines t(2);
    // A copy, because a reference into the table would show the changed label and the comparison
    // would prove nothing.
    const LB before = t.labels[1];
    glyphread::memctl::failNthAllocation(1);
    // The two numbers after the label index are the cut's x and y, with 0 for the direction that
    // is not cut; here the label is to be divided at row 23.
    const int32_t r = CutLabelHorzVert(&t.labels, &t.count, 1, 0, 23, 2, t.bands);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.labels[1].ye, before.ye);
    EXPECT_EQ(t.bands[2], 2);
    // A cut not strictly inside the label changes nothing.
    EXPECT_EQ(CutLabelHorzVert(&t.labels, &t.count, 1, 0, 2, 2, t.bands), 0);
    EXPECT_EQ(CutLabelHorzVert(&t.labels, &t.count, 1, 30, 0, 2, t.bands), 0);
    EXPECT_EQ(t.count, 2);

    // Every allocation of the division failing in turn gives 1 and leaks nothing.
    for (int64_t n = 1;; ++n) {
        // The fixture is built before the counter is armed, so its own label table does not count
        // as one of the allocations.
        TwoLines u(2);
        glyphread::memctl::failNthAllocation(n);
        const int32_t rc = u.run(2, 20);
        // This must be read before disarming. Fewer than n allocations mean that none failed, so
        // the division ran through, each earlier allocation has had its turn, and the loop ends.
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(u.count, 3);
            break;
        }
        EXPECT_EQ(rc, 1) << n;
    }
}

// ---- text forming -----------------------------------------------------------------------------

// A line of characters given by code and left edge along the line; characters are 20 pixels square
// and their space areas equal their rectangles.
struct FormLine {
    std::vector<RECT_NODE> rects;
    std::vector<uint32_t> cands;
    TEXT_LINE line{};
    // The line record points into the two vectors of this object, so a FormLine has to stay where
    // it was built; the tests therefore pass pointers to it.
    FormLine(int16_t top, std::initializer_list<std::pair<uint16_t, int16_t>> chars) {
        for (auto [code, x] : chars)
            add(top, code, x, 20);
        finish(top);
    }
    // Characters of their own widths: code, left edge and width.
    using Sized = std::vector<std::tuple<uint16_t, int16_t, int16_t>>;
    FormLine(int16_t top, const Sized& chars) {
        for (auto [code, x, w] : chars)
            add(top, code, x, w);
        finish(top);
    }
    void add(int16_t top, uint16_t code, int16_t x, int16_t width) {
        {
            RECT_NODE r{};
            r.x = x, r.y = top, r.width = width, r.height = 20;
            // Right and bottom edges are inclusive: a character at x = 20 with width 20 ends at
            // 39, and the next one without a gap starts at 40.
            r.spaceLeft = x, r.spaceTop = top, r.spaceRight = int16_t(x + width - 1),
            r.spaceBottom = int16_t(top + 19);
            rects.push_back(r);
            // The line expects a fixed number of candidates for each character. The code under
            // test comes first with distance 100, and the rest are fillers with the much worse
            // distance 900.
            for (int k = 0; k < kLineCandidates; ++k)
                cands.push_back(k == 0 ? makeCand(code, 100) : makeCand(0x889F, 900));
        }
    }
    void finish(int16_t top) {
        line.direction = 1;
        line.left = 0, line.top = top, line.right = 400, line.bottom = int16_t(top + 19);
        // The pointers are taken only now, when all characters are in, because a growing vector
        // moves its elements and would leave them dangling.
        line.rects = rects.data();
        line.cands = cands.data();
        line.count = int16_t(rects.size());
    }
};

struct Formed {
    int32_t rc;
    uint16_t lines;
    std::vector<uint16_t> codes;
    std::vector<VUMOOCR_AREA> spaceAreas; // second rectangles of the records
};

Formed formLines(std::vector<FormLine*> lines, uint32_t charSet, int32_t spaceFlag = 0,
                 int32_t englishWord = 0) {
    // The lines are chained in the order given and the last one keeps its null link. Writing the
    // condition as i + 1 < size avoids an unsigned underflow for an empty list.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        lines[i]->line.next = &lines[i + 1]->line;
    // The code page is a global of the engine, so it is set for this one call and put back before
    // the results are looked at.
    const uint32_t saved = glyphread::gCharSet;
    glyphread::gCharSet = charSet;
    const int16_t area[4] = {0, 0, 400, 300};
    FormResult out{};
    // The members in the braces are evaluated from left to right, so apiform_area has filled the
    // result before out.lines is read.
    Formed f{
        apiform_area(&lines[0]->line, &out, area, 1, 20, 20, 0, spaceFlag, englishWord), out.lines, {}, {}};
    glyphread::gCharSet = saved;
    for (int i = 0; i < out.count; ++i) {
        f.codes.push_back(out.records[i].cand[0].code);
        f.spaceAreas.push_back(out.records[i].rect2);
        // The end record carries certainty 999, a fixed mark and not a measured value.
        if (out.records[i].cand[0].code == 0xFFFE) EXPECT_EQ(out.records[i].certainty, 999);
    }
    // The records belong to the caller. Codes and areas were copied out above, so the array can go
    // before the return.
    GR_FREE(out.records);
    return f;
}

constexpr uint16_t A = 0x82A0, I = 0x82A2, U = 0x82A4, LF = 10, END = 0xFFFE, SP = 0x20, WSP = 0x8140;
constexpr uint32_t kJapanese = glyphread::kCharSetShiftJis;

TEST(TextForming, LinesBecomeCharactersSpacesLineFeedsAndAnEndRecord) {
    struct Case {
        const char* what;
        uint32_t charSet;
        int32_t spaceFlag;
        int16_t thirdLeft;
        std::vector<uint16_t> codes;
    };
    // m = 20: the gap before the third character is its left - 39 - 2.
    const Case cases[] = {
        {"no gaps", kJapanese, 0, 40, {A, I, U, LF, END}},
        {"one and a half units: a full-width space and a half",
         kJapanese,
         0,
         40 + 32,
         {A, I, WSP, SP, U, LF, END}},
        {"the space flag writes half-width spaces", kJapanese, 1, 40 + 32, {A, I, SP, SP, U, LF, END}},
        {"two units", kJapanese, 0, 40 + 42, {A, I, WSP, WSP, U, LF, END}},
        {"the ASCII code page gets no spaces by size",
         glyphread::kCharSetAscii,
         0,
         40 + 42,
         {A, I, U, LF, END}},
    };
    // Third left edge 72 leaves 72 - 39 - 2 = 31, about one and a half units of 20, hence a
    // full-width and a half-width space. Left edge 82 leaves 41, two units and so two full-width
    // ones; left edge 40 leaves nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormLine l(0, {{A, 0}, {I, 20}, {U, c.thirdLeft}});
        const Formed f = formLines({&l}, c.charSet, c.spaceFlag);
        EXPECT_EQ(f.rc, 0);
        EXPECT_EQ(f.lines, 1);
        EXPECT_EQ(f.codes, c.codes);
    }
}

TEST(TextForming, BlankLinesTrailingBlanksAndAnEmptyArea) {
    // A gap of 60 rows before the second line (pitch 28) is two blank lines; the two empty lines at the
    // end go.
    FormLine first(0, {{A, 0}}), second(80, {{I, 0}}), empty1(120, {}), empty2(160, {});
    // The first line ends at row 19 and the second starts at row 80, so 60 rows lie between, and
    // 60 / 28 gives 2. With the feed that ends the first line itself, three line feeds follow A.
    const Formed f = formLines({&first, &second, &empty1, &empty2}, kJapanese);
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.lines, 4);
    EXPECT_EQ(f.codes, (std::vector<uint16_t>{A, LF, LF, LF, I, LF, END}));

    FormLine only(0, {});
    // An area without a single character is not an empty text but a result of its own, 3.
    EXPECT_EQ(formLines({&only}, kJapanese).rc, 3);

    // Out of memory: 1 and no records.
    FormLine one(0, {{A, 0}});
    glyphread::memctl::failNthAllocation(1);
    // Formed is filled even after a failure, so the empty code list shows that no record was
    // handed out along with the 1.
    const Formed failed = formLines({&one}, kJapanese);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(failed.rc, 1);
    EXPECT_TRUE(failed.codes.empty());
}

TEST(TextForming, IndentationFollowsTheCharactersOfTheLineAbove) {
    // The second line starts under the sixth character of the first: ten units before it.
    FormLine first(0, {{A, 0}, {I, 20}, {U, 40}, {A, 60}, {I, 80}, {U, 100}, {A, 120}});
    FormLine second(20, {{I, 100}, {U, 120}});
    // Five characters of the first line, at 0 to 80, stand before x = 100. Each is worth two
    // half-width units, and the ten units are written as five full-width spaces.
    const Formed f = formLines({&first, &second}, kJapanese);
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.codes,
              (std::vector<uint16_t>{A, I, U, A, I, U, A, LF, WSP, WSP, WSP, WSP, WSP, I, U, LF, END}));
    // A first line that is indented is aligned with the line below it.
    FormLine indented(0, {{'x', 45}, {'y', 65}});
    FormLine below(20, {{'a', 0}, {'b', 20}, {'c', 40}, {'d', 60}});
    // The first line starts at 45, about under 'c' at 40 in the line below, so it is moved in by
    // the two characters 'a' and 'b', which are half-width and give two half-width spaces.
    const Formed g = formLines({&indented, &below}, kJapanese);
    EXPECT_EQ(g.codes, (std::vector<uint16_t>{SP, SP, 'x', 'y', LF, 'a', 'b', 'c', 'd', LF, END}));
}

TEST(TextForming, KoreanSpacesOnlyWhereTheGapPassesTheLineThreshold) {
    // Gaps of 2 between letters and 14 between words; a gap under the pitch (28) gets one space.
    FormLine l(0, {{0xB0A1, 0}, {0xB0A2, 22}, {0xB0A3, 44}, {0xB0A4, 78}, {0xB0A5, 100}, {0xB0A6, 134}});
    // In this line the letter gaps of 2 stay without a space, while the gaps of 14, from 64 to 77
    // and from 120 to 133, get one each.
    const Formed f = formLines({&l}, glyphread::kCharSetEucKr);
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.codes,
              (std::vector<uint16_t>{0xB0A1, 0xB0A2, 0xB0A3, SP, 0xB0A4, 0xB0A5, SP, 0xB0A6, LF, END}));
    // Each space's area fills the gap up to the next character, across the line as that character.
    ASSERT_EQ(f.spaceAreas.size(), f.codes.size());
    EXPECT_EQ(f.spaceAreas[3].left, 64);
    EXPECT_EQ(f.spaceAreas[3].right, 77);
    EXPECT_EQ(f.spaceAreas[3].top, 0);
    EXPECT_EQ(f.spaceAreas[3].bottom, 19);
    EXPECT_EQ(f.spaceAreas[6].left, 120);
    EXPECT_EQ(f.spaceAreas[6].right, 133);

    // Two spaces in one gap of 14 share it: 7 each.
    FormLine wide(0, {{0xB0A1, 0}, {0xB0A2, 22}, {0xB0A3, 44}, {0xB0A4, 100}, {0xB0A5, 122}, {0xB0A6, 144}});
    const Formed g = formLines({&wide}, glyphread::kCharSetEucKr);
    ASSERT_EQ(g.codes,
              (std::vector<uint16_t>{0xB0A1, 0xB0A2, 0xB0A3, SP, SP, 0xB0A4, 0xB0A5, 0xB0A6, LF, END}));
    // The gap here runs from 64 to 99, which is 36 pixels, so each of the two spaces gets 18: 64
    // to 81 and 82 to 99.
    EXPECT_EQ(g.spaceAreas[3].left, 64);
    EXPECT_EQ(g.spaceAreas[3].right, 81);
    EXPECT_EQ(g.spaceAreas[4].left, 82);
    EXPECT_EQ(g.spaceAreas[4].right, 99);
}

// English words: a narrow "l" standing apart by about the space threshold is widened to a letter's
// width before the gaps are measured, so it splits no word.
TEST(TextForming, NarrowLettersDoNotSplitEnglishWords) {
    // Letter gaps of 2, gaps of 10 beside the "l" (threshold 8), a word gap of 30.
    const FormLine::Sized word = {{'a', 0, 20},   {'n', 22, 20},  {'a', 44, 20},  {'n', 66, 20},
                                  {'o', 88, 20},  {'l', 118, 4},  {'n', 132, 20}, {'a', 154, 20},
                                  {'o', 176, 20}, {'n', 198, 20}, {'a', 248, 20}, {'n', 270, 20}};
    FormLine l(0, word);
    // The "l" covers 118 to 121 with gaps of 10 on both sides, above the threshold of 8. Widened
    // by 8 on each side to 20 pixels, it leaves gaps of 2, and only the gap of 30 after the last
    // "n" of the first word gives spaces.
    const Formed f = formLines({&l}, kJapanese, 1, 1);
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.codes, (std::vector<uint16_t>{'a', 'n', 'a', 'n', 'o', 'l', 'n', 'a', 'o', 'n', SP, SP, 'a',
                                              'n', LF, END}));
}

// ---- corrections ------------------------------------------------------------------------------

VUMOOCR_CHAR charOf(std::initializer_list<uint16_t> codes) {
    VUMOOCR_CHAR c{};
    // The distances run 100, 200, 300 and so on, so after candidates are removed the distance
    // still tells which place a candidate came from.
    uint16_t d = 100;
    int k = 0;
    for (uint16_t code : codes)
        c.cand[k++] = {code, d}, d = uint16_t(d + 100);
    // Certainty and rectangles start with values other than zero, so a step that clears them can
    // be told from one that leaves them alone.
    c.certainty = 700;
    c.rect = {1, 2, 3, 4};
    c.rect2 = {1, 2, 3, 4};
    return c;
}

TEST(Corrections, HalfWidthPunctuationCandidatesGoAndAnEmptyListIsRejected) {
    // Engine parameters are global. They are set to their defaults before the switch is turned on
    // and again right after the call, so the last part of this test and later tests run with it
    // off.
    ENGPRM_initialize();
    vumo_ocr_set_engine_param("RemoveJapaneseHalfSymbols", "true");
    VUMOOCR_CHAR chars[] = {charOf({0xA1, 0x82A0, 0xA5, 0x82A2}), charOf({0xA1, 0xA2, 0xB0}), charOf({10}),
                            charOf({0x8140})};
    removeJapaneseHalfSymbols(4, chars);
    ENGPRM_initialize();
    // Following candidates move up with their distances.
    EXPECT_EQ(chars[0].cand[0].code, 0x82A0);
    EXPECT_EQ(chars[0].cand[0].distance, 200);
    EXPECT_EQ(chars[0].cand[1].code, 0x82A2);
    EXPECT_EQ(chars[0].cand[1].distance, 400);
    EXPECT_EQ(chars[0].cand[2].code, 0);
    // All punctuation: a reject with certainty 999 and no rectangles.
    EXPECT_EQ(chars[1].cand[0].code, 0xFFFF);
    EXPECT_EQ(chars[1].cand[0].distance, 0);
    EXPECT_EQ(chars[1].certainty, 999);
    EXPECT_EQ(chars[1].rect.right, 0);
    EXPECT_EQ(chars[1].rect2.bottom, 0);
    // A line feed is not among the punctuation codes, so the record passes through with its code
    // and stays a line break.
    EXPECT_EQ(chars[2].cand[0].code, 10);

    // With the parameter off nothing changes.
    VUMOOCR_CHAR off = charOf({0xA1, 0xA2});
    removeJapaneseHalfSymbols(1, &off);
    EXPECT_EQ(off.cand[0].code, 0xA1);
}

TEST(Corrections, HalfAndFullWidthFollowTheLineOrientation) {
    struct Case {
        int32_t orientation;
        std::initializer_list<uint16_t> in;
        std::vector<uint16_t> out;
    };
    // In the vertical case '1' becomes 0x8250 and meets the 0x8250 already in the list, so one of
    // them goes and the rest moves up: four candidates become three and a 0. Orientation 2 asks
    // for no change, and both forms stay.
    const Case cases[] = {
        // Vertical: half-width digits and letters become full-width; equal candidates merge.
        {1, {'1', 0x8250, 'A', 0x82A0}, {0x8250, 0x8260, 0x82A0, 0}},
        // Horizontal: full-width ones become half-width; kana stay.
        {0, {0x8250, 'b', 0x8282, 0x82A0}, {'1', 'b', 0x82A0, 0}},
        {2, {'1', 0x8250}, {'1', 0x8250, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        VUMOOCR_CHAR ch = charOf(c.in);
        changeHalfFullByOrient(&ch, 1, c.orientation);
        for (size_t k = 0; k < c.out.size(); ++k)
            EXPECT_EQ(ch.cand[k].code, c.out[k]) << k;
    }
}

TEST(Corrections, MergedStringsReplaceOneCharacter) {
    VUMOOCR_RESULT local{};
    VUMOOCR_RESULT source{};
    VUMOOCR_CHAR three[] = {charOf({0x82A0}), charOf({0x889F}), charOf({0xFFFE})};
    source.chars = three;
    source.charCount = 3;
    VUMOOCR_RESULT_SIZE size{}, targetSize{};
    size.charCount = 3;
    // The copy gives local an array of its own. The source lies on the stack and must not be
    // handed to a function that replaces the array.
    ASSERT_EQ(copyTextResult(&size, &local, &targetSize, &source), 1);
    EXPECT_EQ(targetSize.charCount, 3);
    const VUMOOCR_CHAR digits[] = {charOf({'1'}), charOf({'2'})};
    int32_t index = 1;
    // Two records take the place of one, so the count grows from 3 to 4, and the index moves from
    // 1 to 2, the last of the new records, where a loop over the text can go on.
    ASSERT_EQ(mergeHorzStr(&local, &index, digits, 2), 1);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(local.charCount, 4);
    const uint16_t expected[] = {0x82A0, '1', '2', 0xFFFE};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(local.chars[i].cand[0].code, expected[i]);
    // One new record overwrites in place.
    index = 0;
    ASSERT_EQ(mergeHorzStr(&local, &index, digits, 1), 1);
    EXPECT_EQ(local.chars[0].cand[0].code, '1');
    EXPECT_EQ(local.charCount, 4);
    // Out of memory: nothing changes.
    glyphread::memctl::failNthAllocation(1);
    index = 1;
    // The failed call answers 0 and leaves the index at 1 and the count at 4, so a caller may
    // simply continue with the old text.
    EXPECT_EQ(mergeHorzStr(&local, &index, digits, 2), 0);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(local.charCount, 4);
    GR_FREE(local.chars);
}

TEST(Corrections, CharacterClasses) {
    EXPECT_EQ(IsRecogHorzChar(0x8156), 1);
    EXPECT_EQ(IsRecogHorzChar(0x88EA), 0);
    EXPECT_EQ(IsRecogHorzChar(0x82A0), 0);
    EXPECT_EQ(IsRecogHorzChar(0xFFFE), 0);
    // This code passes the test for horizontal characters, and the re-reading test below uses it
    // as the character to be replaced.
    EXPECT_EQ(IsRecogHorzChar(0x889F), 1);
    // Full-width digits follow each other like the half-width ones: '1' is 0x8250, so '7' is six
    // further at 0x8256. A code that is already double-byte comes back unchanged.
    EXPECT_EQ(Half2Full('7'), 0x8256);
    EXPECT_EQ(Half2Full(0x82A0), 0x82A0);
    // The class is wider than its name: the full stop 0x2E counts as a letter too.
    EXPECT_EQ(IsAlpha(0x2E), 1);
    EXPECT_EQ(IsKatakana(0xB1), 1);
    EXPECT_EQ(IsKanji(0xFFFF), 0);
}

TEST(Corrections, SideBySideDigitsInVerticalTextAreReadAgain) {
    struct Case {
        const char* what;
        uint8_t orientation;
        int32_t certainty;
        uint16_t distance;
        std::vector<uint16_t> reread;
        int rereads;
        std::vector<uint16_t> result;
    };
    const uint16_t K = 0x889F;
    // Certainty alone does not decide: with 950 in both of the first two cases, distance 1600
    // leads to a re-reading and 1200 does not. The reread list is what the scripted recognition
    // answers, and rereads is how often it may be called.
    const Case cases[] = {
        {"two digits replace the square character",
         1,
         950,
         1600,
         {'1', '2', 0xFFFE},
         1,
         {'1', '2', 10, 0xFFFE}},
        {"certain characters are not read again", 1, 950, 1200, {'1', '2', 0xFFFE}, 0, {K, 10, 0xFFFE}},
        {"horizontal text is never read again", 0, 100, 3000, {'1', '2', 0xFFFE}, 0, {K, 10, 0xFFFE}},
        {"a single digit changes nothing", 1, 100, 3000, {'1', 0xFFFE}, 1, {K, 10, 0xFFFE}},
        {"a letter first changes nothing", 1, 100, 3000, {'A', '1', '2', 0xFFFE}, 1, {K, 10, 0xFFFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreadSharedData thread{};
        GlobalData work{};
        work.thread = &thread;
        gRereadThread = &thread;
        thread.resultKind = 1;
        thread.lineOrientation = 1;
        // The selector decides whether the text is vertical. The line orientation stays 1 in every
        // case, and still the horizontal case must not be read again.
        thread.resultSize.selector = c.orientation;
        // The array comes from the engine's allocator because the scripted recognition frees the
        // held result and the pass may put a longer one in its place.
        thread.held.chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(3, sizeof(VUMOOCR_CHAR)));
        thread.held.charCount = 3;
        thread.resultSize.charCount = 3;
        VUMOOCR_CHAR& k = thread.held.chars[0];
        k.cand[0] = {K, c.distance};
        k.certainty = c.certainty;
        // The box is 20 by 20 pixels with inclusive edges, the square shape in which two digits
        // side by side can be taken for one character.
        k.rect = k.rect2 = {10, 10, 29, 29};
        thread.held.chars[1].cand[0].code = 10;
        thread.held.chars[2].cand[0].code = 0xFFFE;
        VUMOOCR_IMAGE image{};
        // The image has a size that holds the character's box but no pixels, as the scripted
        // recognition does not look at them.
        image.rowBytes = 8;
        image.rows = 64;
        VUMOOCR_PARAM param{};
        param.mode = 1;
        gRereadCodes = c.reread;
        gRereads = 0;
        EXPECT_EQ(recognizeHorzStringInVertString(0, 0, &image, &param, &work), 0);
        EXPECT_EQ(gRereads, c.rereads);
        std::vector<uint16_t> codes;
        for (int i = 0; i < thread.held.charCount; ++i)
            codes.push_back(thread.held.chars[i].cand[0].code);
        // Only the digits are put in. The end record of the re-read text is dropped, and the line
        // feed and end record of the original stay behind them.
        EXPECT_EQ(codes, c.result);
        EXPECT_EQ(thread.resultSize.charCount, c.result.size());
        EXPECT_EQ(thread.resultKind, 1u);
        EXPECT_EQ(thread.lineOrientation, 1);
        Free_Recog_Result(&thread.held, &thread.resultSize);
    }
}

TEST(AreaGeometry, TheWorkingImageStartsAtTheByteOfTheAreasLeftEdge) {
    std::vector<uint8_t> bits(10 * 40);
    VUMOOCR_IMAGE image{};
    image.rowBytes = 10;
    image.rows = 40;
    image.bits = bits.data();
    image.area = {13, 5, 50, 20};
    uint8_t* start = nullptr;
    int32_t width = 0, height = 0, imageWidth = 0, rowBytes = 0;
    GetCutImageInfo(&start, &width, &height, &imageWidth, &rowBytes, &image);
    EXPECT_EQ(start, bits.data() + 5 * 10 + 1);
    // The left edge 13 is moved down to pixel 8 and the right edge 50 up to the end of its byte at
    // 55, so the width is 56 - 8 = 48 and covers whole bytes.
    EXPECT_EQ(width, 48 - 8 + 8);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(imageWidth, 80);
    EXPECT_EQ(rowBytes, 10);
}

// ---- recognition regions and the plug-in ------------------------------------------------------

TEST(RegionPlugin, LoadsOnceAndRefusesIncompletePlugins) {
    // The plug-in receives this address as its context, and its value drives the test plug-in: 1
    // comes back as parameter 1, and -1 makes the start fail.
    int32_t param = 1;
    VUMOOCR_REGION_RECOG_INIT init{"libRegionPlugin_missing.so", &param};
    // A plug-in that lacks a function and a file that cannot be found give the same code, and
    // neither may leave anything loaded.
    EXPECT_EQ(vumo_ocr_region_recog_init(&init), 0x20019u);
    EXPECT_EQ(regionPluginLoaded(), 0);
    init.fileName = "libNoSuchPlugin.so";
    EXPECT_EQ(vumo_ocr_region_recog_init(&init), 0x20019u);
    init.fileName = "libRegionPlugin_complete.so";
    VUMOOCR_REGION_RECOG_INIT noContext{init.fileName, nullptr};
    EXPECT_EQ(vumo_ocr_region_recog_init(&noContext), VUMOOCR_ERR_ARGUMENT);
    // Unbound, the plug-in's parameter reads as 0.
    int32_t value = 7;
    // The value starts at 7, so the 0 checked next must have been written by the call. The call
    // itself still answers 0.
    EXPECT_EQ(regionPluginParam(1, &value), 0);
    EXPECT_EQ(value, 0);
    // The plug-in's refusal comes back with the request class and leaves nothing loaded.
    int32_t refuse = -1;
    VUMOOCR_REGION_RECOG_INIT refused{init.fileName, &refuse};
    EXPECT_EQ(vumo_ocr_region_recog_init(&refused), 0x20005u);
    EXPECT_EQ(regionPluginLoaded(), 0);

    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    // A second start is refused without disturbing the first: the plug-in goes on answering its
    // parameter until it is ended, and after that it can be started again.
    EXPECT_EQ(vumo_ocr_region_recog_init(&init), VUMOOCR_ERR_ALREADY);
    EXPECT_EQ(regionPluginParam(1, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(vumo_ocr_region_recog_end(), 0u);
    EXPECT_EQ(regionPluginLoaded(), 0);
    EXPECT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    vumo_ocr_region_recog_end();
}

TEST(RecognitionRegions, WordsTooLowForTheResolutionAreDropped) {
    auto region = [](std::initializer_list<uint16_t> heights) {
        VUMOOCR_RECOG_REGION r{};
        // Words come from the engine's allocator because the size check replaces or releases the
        // list.
        r.words = static_cast<VUMOOCR_RECOG_WORD*>(GR_CALLOC(heights.size(), sizeof(VUMOOCR_RECOG_WORD)));
        for (uint16_t h : heights)
            r.words[r.wordCount++] = {0, 100, 50, uint16_t(100 + h), 0, 1, 0};
        return r;
    };
    VUMOOCR_RECOG_REGION* regions =
        static_cast<VUMOOCR_RECOG_REGION*>(GR_CALLOC(2, sizeof(VUMOOCR_RECOG_REGION)));
    regions[0] = region({23, 24, 30});
    regions[1] = region({10});
    // 300 dpi: at least 24 (mode 0).
    EXPECT_EQ(checkRegionResultbySize(300, 0, regions, 2), 0u);
    // The word 23 high is dropped and those of 24 and 30 stay in their order, so the limit of 24
    // itself still passes.
    ASSERT_EQ(regions[0].wordCount, 2);
    EXPECT_EQ(regions[0].words[0].bottom - regions[0].words[0].top, 24);
    EXPECT_EQ(regions[1].wordCount, 0);
    // When no word is left the list is released and its pointer set to null, so the later free of
    // all regions does not meet it again.
    EXPECT_EQ(regions[1].words, nullptr);
    // Mode 1: resolution / 25 = 12 keeps both.
    EXPECT_EQ(checkRegionResultbySize(300, 1, regions, 1), 0u);
    EXPECT_EQ(regions[0].wordCount, 2);
    // Out of memory the record keeps its words.
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(checkRegionResultbySize(400, 0, regions, 1), 0x60001u);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(regions[0].wordCount, 2);

    // Both words hold the centre; only the last word with characters and those after it are looked at.
    const uint16_t inSecond[4] = {10, 110, 20, 120};
    // The box's centre is (15, 115). It lies in both words, which start at (0, 100) and are 24 and
    // 30 high, and the later index 1 wins.
    EXPECT_EQ(rgnrec_getRegionCharIdx(regions[0].words, 2, inSecond), 1);
    const uint16_t outside[4] = {60, 110, 70, 120};
    // The centre x is 65, to the right of both words, which end at 50, so there is no match and
    // the answer is -1.
    EXPECT_EQ(rgnrec_getRegionCharIdx(regions[0].words, 2, outside), -1);
    freeRecogRegionAll(regions, 2);
}

// ---- the image check and the plug-in's characters --------------------------------------------------

// A page of 8-bit grey, white, with a dark band over the right half; two words of three characters
// each, the first dark text on white, the second white text on the band.
struct GreyPage {
    static constexpr int W = 200, H = 60;
    std::vector<uint8_t> block;
    VUMOOCR_BITMAP bitmap{};
    VUMOOCR_PAGE page{};
    tagDomainColor domain{};
    std::vector<tagCharColor> chars;
    std::vector<tagCharColor*> charPointers;
    explicit GreyPage(int bits = 8) {
        // Bitmap rows are padded to 4 bytes: 200 pixels of 8 bits need 200 bytes, and 200 pixels
        // of 1 bit need 25, which become 28.
        const int rowBytes = ((W * bits + 31) / 32) * 4;
        const int palette = bits == 8 ? 256 : 2;
        block.assign(sizeof(BITMAPINFOHEADER) + 4 * size_t(palette) + size_t(rowBytes) * H, 0);
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        *h = {};
        h->biSize = sizeof(BITMAPINFOHEADER);
        h->biWidth = W;
        // A negative height means that the rows are stored from the top down, so row y starts at y
        // * rowBytes and needs no flipping.
        h->biHeight = -H;
        h->biPlanes = 1;
        h->biBitCount = WORD(bits);
        h->biClrUsed = DWORD(palette);
        auto* q = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER));
        for (int i = 0; i < palette; ++i) {
            // On the one-bit page index 0 is white and 1 is black; on the grey page the index is
            // the brightness itself.
            const BYTE v = BYTE(palette == 2 ? (i ? 0 : 255) : i);
            q[i] = {v, v, v, 0};
        }
        uint8_t* px = block.data() + sizeof(BITMAPINFOHEADER) + 4 * palette;
        // Pixels are written on the grey page only. The one-bit page keeps its zeros, which its
        // palette shows as white.
        auto set = [&](int x, int y, uint8_t v) {
            if (bits == 8) px[size_t(y) * rowBytes + x] = v;
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                set(x, y, x >= 100 ? 30 : 255);
        for (int k = 0; k < 6; ++k) {
            tagCharColor c{};
            c.code = 0x8260;
            // Characters are 15 pixels apart, and the second word is moved by 70 onto the band:
            // character 2 covers 40 to 50, character 3 starts at 10 + 45 + 70 = 125, and character
            // 5 ends at 165.
            c.imageArea = {uint16_t(10 + 15 * k + (k >= 3 ? 70 : 0)), 20,
                           uint16_t(20 + 15 * k + (k >= 3 ? 70 : 0)), 40};
            for (int y = c.imageArea.top; y <= c.imageArea.bottom; ++y)
                for (int x = c.imageArea.left; x <= c.imageArea.right; ++x)
                    set(x, y, k < 3 ? 20 : 250);
            chars.push_back(c);
        }
        // The pointers are taken in a second loop, when the vector no longer grows; taken earlier,
        // they could be left dangling by a push_back.
        for (tagCharColor& c : chars)
            charPointers.push_back(&c);
        domain.area = {0, 0, W - 1, H - 1};
        domain.chars = charPointers.data();
        domain.charCount = uint32_t(chars.size());
        bitmap.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
        bitmap.resolution = 300;
        page.bitmap = &bitmap;
    }
    // One record with the two words (24 rows high, kept by the size check at 300 dpi).
    VUMOOCR_RECOG_REGION* regions() {
        auto* r = static_cast<VUMOOCR_RECOG_REGION*>(GR_CALLOC(1, sizeof(VUMOOCR_RECOG_REGION)));
        r->domain = &domain;
        r->words = static_cast<VUMOOCR_RECOG_WORD*>(GR_CALLOC(2, sizeof(VUMOOCR_RECOG_WORD)));
        // After the four edges come the index of the first character and the number of characters,
        // so this word holds 0 to 2 and the next one 3 to 5.
        r->words[0] = {10, 18, 50, 42, 0, 3, 0};
        r->words[1] = {125, 18, 165, 42, 3, 3, 0};
        r->wordCount = 2;
        return r;
    }
};

TEST(RecognitionRegions, LightTextOnADarkBandIsLeftToTheEngine) {
    // The value 1 turns on the plug-in's parameter 1, without which the image of the words is not
    // examined.
    int32_t param = 1;
    VUMOOCR_REGION_RECOG_INIT init{"libRegionPlugin_complete.so", &param};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    {
        GreyPage grey;
        VUMOOCR_RECOG_REGION* r = grey.regions();
        EXPECT_EQ(checkRegionResult(&grey.page, nullptr, r, 1), 0u);
        ASSERT_EQ(r->wordCount, 1);
        // The word that stays is the dark one at the left. The one at 125, light on the band, is
        // gone although it is just as high.
        EXPECT_EQ(r->words[0].left, 10);
        freeRecogRegionAll(r, 1);
    }
    {
        // A one-bit page is not looked at.
        GreyPage binary(1);
        VUMOOCR_RECOG_REGION* r = binary.regions();
        EXPECT_EQ(checkRegionResultbyImage(&binary.page, nullptr, r, 1), 0u);
        EXPECT_EQ(r->wordCount, 2);
        freeRecogRegionAll(r, 1);
    }
    vumo_ocr_region_recog_end();
    {
        // Parameter 1 off (an unbound plug-in reads as 0): only the size check runs.
        GreyPage grey;
        VUMOOCR_RECOG_REGION* r = grey.regions();
        EXPECT_EQ(checkRegionResult(&grey.page, nullptr, r, 1), 0u);
        EXPECT_EQ(r->wordCount, 2);
        freeRecogRegionAll(r, 1);
    }
}

TEST(RecognitionRegions, ThePluginsCharactersReplaceTheDomains) {
    GreyPage grey;
    VUMOOCR_RECOG_REGION* r = grey.regions();
    // Without a plug-in nothing is read again.
    EXPECT_EQ(recogRegionsByPlugin(&grey.page, nullptr, nullptr, 1, r, 1), 0u);
    EXPECT_EQ(grey.domain.charCount, 6u);

    // The domain's array is the engine's own from here on.
    grey.domain.chars = static_cast<tagCharColor**>(GR_CALLOC(6, sizeof(tagCharColor*)));
    for (int i = 0; i < 6; ++i) {
        grey.domain.chars[i] = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
        *grey.domain.chars[i] = grey.chars[size_t(i)];
    }
    int32_t param = 0;
    VUMOOCR_REGION_RECOG_INIT init{"libRegionPlugin_complete.so", &param};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    EXPECT_EQ(recogRegionsByPlugin(&grey.page, nullptr, nullptr, 1, r, 1), 0u);
    ASSERT_EQ(grey.domain.charCount, 2u);
    EXPECT_EQ(grey.domain.chars[0]->code, 0x8250);
    // The test plug-in gives one character for each word, so six become two, and the second takes
    // its left edge 125 from the second word.
    EXPECT_EQ(grey.domain.chars[1]->code, 0x8251);
    EXPECT_EQ(grey.domain.chars[1]->imageArea.left, 125);
    vumo_ocr_region_recog_end();
    // A failing plug-in ends the call with its code; the domain keeps its characters.
    param = 7;
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    // The same init record is used again; it holds the address of param, so the plug-in now sees 7
    // and its recognition fails, while its start still succeeds.
    EXPECT_EQ(recogRegionsByPlugin(&grey.page, nullptr, nullptr, 1, r, 1), 0x20009u);
    EXPECT_EQ(grey.domain.charCount, 2u);
    vumo_ocr_region_recog_end();

    // Storing: argument errors, an empty list changes nothing, the same count keeps the array.
    tagCharColor one{};
    one.code = 0x41;
    EXPECT_EQ(setDomainChars(nullptr, &one, 1), 2);
    EXPECT_EQ(setDomainChars(r, nullptr, 1), 2);
    EXPECT_EQ(setDomainChars(r, &one, 0), 0);
    EXPECT_EQ(grey.domain.charCount, 2u);
    tagCharColor two[2] = {one, one};
    // The old address is kept to show that storing as many characters as before fills the existing
    // array instead of allocating another one.
    tagCharColor** array = grey.domain.chars;
    EXPECT_EQ(setDomainChars(r, two, 2), 0);
    EXPECT_EQ(grey.domain.chars, array);
    EXPECT_EQ(grey.domain.chars[1]->code, 0x41);
    // The domain belongs to the test object and not to the region, so its characters and their
    // array are released here one by one before the region records go.
    for (uint32_t i = 0; i < grey.domain.charCount; ++i)
        GR_FREE(grey.domain.chars[i]);
    GR_FREE(grey.domain.chars);
    freeRecogRegionAll(r, 1);
}

} // namespace
