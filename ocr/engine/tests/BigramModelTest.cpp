// Character bigram models: the file reader against cut and damaged files, loading by code page,
// the look-ups, the Korean post-correction and the orientation decision over scripted passes.
#include "BigramTestUtil.h"

#include "api/Engine.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include "text/AreaCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using glyphread::bigram::forwardModel;
using glyphread::bigram::inverseModel;
using glyphread::testing::modelBytes;
using glyphread::testing::ModelEntry;
using glyphread::testing::scaledLog;
using glyphread::testing::writeModel;

namespace {

// The loaded models and the code page are process-wide, so each test starts with no model and
// hands back the code page it found. Derived fixtures that add their own SetUp must call this one
// first.
class BigramModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = glyphread::gCharSet;
        vumo_ocr_end_bigram();
    }
    void TearDown() override {
        vumo_ocr_end_bigram();
        // Zero disarms the allocation hook. A test may leave it armed, as the one for oversized
        // counts does, and without this the count would carry on into the next test.
        glyphread::memctl::failNthAllocation(0);
        glyphread::gCharSet = saved_;
    }
    uint32_t saved_ = 0;
};

// Three first characters in JIS X 0208 codes: あ (0x2422), い (0x2424), う (0x2426).
std::vector<ModelEntry> smallModel() {
    // Other tests rely on this shape: the damage cases edit the second successor of the first
    // entry and the code of the third entry by index. The last entry has no successors, which
    // covers a first character that is known but starts no pair.
    return {{0x2422, scaledLog(0.5), {{0x2424, scaledLog(0.25)}, {0x2426, scaledLog(0.125)}}},
            {0x2424, scaledLog(0.3), {{0x2422, scaledLog(0.6)}}},
            {0x2426, scaledLog(0.2), {}}};
}

TEST_F(BigramModelTest, ShiftJisModelIsLookedUpUnderShiftJisCodes) {
    // The code page must be set before loading, because it decides which paths are accepted and
    // whether the stored codes are converted to Shift-JIS keys.
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    const std::string path = writeModel("sjis", modelBytes(smallModel()));
    ASSERT_EQ(vumo_ocr_init_bigram(path.c_str(), nullptr, nullptr), 0u);
    uint8_t info[8] = {};
    ASSERT_EQ(isBigramLoaded(info), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 7), "bpr_ver");
    EXPECT_NEAR(getUnigramProbability(0x82A0), 0.5, 1e-5);         // あ
    EXPECT_NEAR(getBigramProbability(0x82A0, 0x82A2), 0.25, 1e-5); // あい
    EXPECT_NEAR(getBigramProbability(0x82A2, 0x82A0), 0.6, 1e-5);  // いあ
    EXPECT_EQ(getBigramProbability(0x2422, 0x2424), 0.0);          // stored codes are not the keys
    // Zero means that a model is loaded but lacks the character or pair. The -1.0 expected further
    // down means that there is no model to ask, so callers can tell the two apart.
    EXPECT_EQ(getBigramProbability(0x82A4, 0x82A0), 0.0);          // う has no successors
    EXPECT_EQ(getBigramProbability(0x889F, 0x82A0), 0.0);          // unknown first code
    EXPECT_EQ(getUnigramProbability(0x889F), 0.0);
    EXPECT_EQ(getInvBigramProbability(0x82A0, 0x82A2), -1.0); // no inverse model
    EXPECT_EQ(getInvUnigramProbability(0x82A0), -1.0);
    vumo_ocr_end_bigram();
    // The same look-up gave 0.25 before the model was ended, so this shows that ending really
    // drops it instead of leaving old entries reachable.
    EXPECT_EQ(getBigramProbability(0x82A0, 0x82A2), -1.0);
    EXPECT_EQ(getUnigramProbability(0x82A0), -1.0);
    EXPECT_EQ(isBigramLoaded(nullptr), 0);
}

TEST_F(BigramModelTest, JisToShiftJisArithmetic) {
    // Two JIS rows share one Shift-JIS lead byte. For 0x2422 the row byte 0x24 is even, so the
    // lead is 0x81 + (0x24 - 0x21) / 2 = 0x82 and the trail is 0x22 + 0x7E = 0xA0. The other pairs
    // sit on the edges: 0x2560 must step over trail byte 0x7F, and 0x5E7E and 0x5F21 lie on either
    // side of the lead byte jump from 0x9F to 0xE0.
    const struct {
        uint16_t jis, sjis;
    } cases[] = {{0x2422, 0x82A0}, {0x2121, 0x8140}, {0x2560, 0x8380}, {0x3021, 0x889F},
                 {0x5E7E, 0x9FFC}, {0x5F21, 0xE040}, {0x7426, 0xEAA4}};
    for (const auto& c : cases)
        EXPECT_EQ(jis2sjis(c.jis), c.sjis) << std::hex << c.jis;
}

TEST_F(BigramModelTest, CutAndDamagedFilesAreRefused) {
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    const std::string whole = modelBytes(smallModel());
    // Every cut: inside the header it is a bad header, after it a short read.
    for (size_t n = 0; n < whole.size(); ++n) {
        // The loop stops one byte short of the whole file, so even a model lacking just its final
        // byte has to be refused.
        uint32_t error = 0;
        const std::string path = writeModel("cut", whole.substr(0, n));
        EXPECT_EQ(loadBigram(path.c_str(), &error), nullptr) << n;
        EXPECT_EQ(error, n < kBigramHeaderBytes ? VUMOOCR_ERR_BADFILE : VUMOOCR_ERR_READ) << n;
        // The public entry point must pass on the reader's own error code and must not leave a
        // partly read model installed.
        EXPECT_EQ(vumo_ocr_init_bigram(path.c_str(), nullptr, nullptr), error) << n;
        EXPECT_EQ(forwardModel, nullptr) << n;
    }
    // A change can work in two ways. It either edits the entries, which are then serialised into a
    // well-formed file with wrong content, or fills the byte string itself, which is then used as
    // it is.
    auto damaged = [](const std::function<void(std::vector<ModelEntry>&, std::string&)>& change) {
        std::vector<ModelEntry> entries = smallModel();
        std::string bytes;
        change(entries, bytes);
        // Bytes left empty mean that the change touched only the entries, so the file is built
        // from them here.
        if (bytes.empty()) bytes = modelBytes(entries);
        return bytes;
    };
    // Bad content gives BADFILE, while counts that reach past the end give READ. For example, byte
    // 12 is the low byte of the entry count: setting it to 4 in a file of three entries makes the
    // reader look for a fourth one that is not there.
    const struct {
        const char* what;
        std::string bytes;
        uint32_t error;
    } cases[] = {
        {"magic", damaged([&](auto&, std::string& b) { b = whole, b[6] = 'R'; }), VUMOOCR_ERR_BADFILE},
        {"row below 0x21", damaged([](auto& e, auto&) { e[2].code = 0x2026; }), VUMOOCR_ERR_BADFILE},
        {"cell above 0x7E", damaged([](auto& e, auto&) { e[0].successors[1].code = 0x247F; }),
         VUMOOCR_ERR_BADFILE},
        {"repeated entry", damaged([](auto& e, auto&) { e[2].code = 0x2422; }), VUMOOCR_ERR_BADFILE},
        {"repeated successor", damaged([](auto& e, auto&) { e[0].successors[1].code = 0x2424; }),
         VUMOOCR_ERR_BADFILE},
        {"entry count too large", damaged([&](auto&, std::string& b) { b = whole, b[12] = 4; }),
         VUMOOCR_ERR_READ},
        {"successor count too large", damaged([&](auto&, std::string& b) {
             // The successor count is a little-endian 16-bit value at offset 6 of an entry, so
             // these two bytes make it 0x7FFF, or 32767, where the file holds two successors.
             b = whole, b[kBigramHeaderBytes + 6] = static_cast<char>(0xFF), b[kBigramHeaderBytes + 7] = 0x7F;
         }),
         VUMOOCR_ERR_READ},
    };
    for (const auto& c : cases) {
        uint32_t error = 0;
        const std::string path = writeModel("damaged", c.bytes);
        EXPECT_EQ(loadBigram(path.c_str(), &error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(vumo_ocr_init_bigram(path.c_str(), nullptr, nullptr), c.error) << c.what;
        EXPECT_EQ(forwardModel, nullptr) << c.what;
    }
    uint32_t error = 0;
    EXPECT_EQ(loadBigram("/nonexistent/bigram.bpr", &error), nullptr);
    EXPECT_EQ(error, VUMOOCR_ERR_OPEN);
    // Counts beyond the file's length are refused before anything is allocated.
    std::string huge = whole;
    // Both bytes of the entry count become 0xFF, which claims 65535 entries in a file that holds
    // three.
    huge[12] = huge[13] = static_cast<char>(0xFF);
    const std::string path = writeModel("huge", huge);
    // The limit is far too high to be reached, so no allocation fails. Arming the hook serves only
    // to start its counter, which must still be zero after the refused load.
    glyphread::memctl::failNthAllocation(1000000);
    EXPECT_EQ(loadBigram(path.c_str(), &error), nullptr);
    EXPECT_EQ(glyphread::memctl::allocationsSinceArmed(), 0);
    EXPECT_EQ(error, VUMOOCR_ERR_READ);
}

TEST_F(BigramModelTest, OtherCodePagesKeepTheStoredCodes) {
    // Codes outside JIS X 0208 rows are fine where codes are kept (here EUC-KR Hangul).
    glyphread::gCharSet = glyphread::kCharSetEucKr;
    const std::string f =
        writeModel("kr", modelBytes({{0xB0A1, scaledLog(0.1), {{0xB0A2, scaledLog(0.4)}}}}));
    // This code page needs both a forward and an inverse model. One file serves as both, so the
    // two look-ups below must give the same 0.4.
    ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), f.c_str(), nullptr), 0u);
    EXPECT_NEAR(getBigramProbability(0xB0A1, 0xB0A2), 0.4, 1e-5);
    EXPECT_NEAR(getInvBigramProbability(0xB0A1, 0xB0A2), 0.4, 1e-5);
}

TEST_F(BigramModelTest, LoadingByCodePage) {
    const std::string f = writeModel("page", modelBytes(smallModel()));
    const char* p = f.c_str();
    const char* none = nullptr;
    // Shift-JIS needs a forward model and refuses an inverse one, EUC-KR needs both, and ASCII
    // takes either, both or none. GBK and Big5 succeed only when no path is given. A third path is
    // refused in each case that passes one, and the unsupported code pages 0 and 32 give an error
    // whether or not there is a path.
    const struct {
        uint32_t charSet;
        const char *forward, *inverse, *third;
        uint32_t error;
        bool forwardLoaded, inverseLoaded;
    } cases[] = {
        {glyphread::kCharSetShiftJis, none, none, none, VUMOOCR_ERR_NULL, false, false},
        {glyphread::kCharSetShiftJis, p, p, none, VUMOOCR_ERR_ARGUMENT, false, false},
        {glyphread::kCharSetShiftJis, p, none, p, VUMOOCR_ERR_ARGUMENT, false, false},
        {glyphread::kCharSetShiftJis, p, none, none, 0, true, false},
        {glyphread::kCharSetGbk, p, none, none, VUMOOCR_ERR_ARGUMENT, false, false},
        {glyphread::kCharSetBig5, none, none, p, VUMOOCR_ERR_ARGUMENT, false, false},
        {glyphread::kCharSetGbk, none, none, none, 0, false, false},
        {glyphread::kCharSetBig5, none, none, none, 0, false, false},
        {glyphread::kCharSetEucKr, p, none, none, VUMOOCR_ERR_NULL, false, false},
        {glyphread::kCharSetEucKr, none, p, none, VUMOOCR_ERR_NULL, false, false},
        {glyphread::kCharSetEucKr, p, p, p, VUMOOCR_ERR_ARGUMENT, false, false},
        {glyphread::kCharSetEucKr, p, p, none, 0, true, true},
        {glyphread::kCharSetAscii, none, none, none, 0, false, false},
        {glyphread::kCharSetAscii, none, p, none, 0, false, true},
        {glyphread::kCharSetAscii, p, none, none, 0, true, false},
        {glyphread::kCharSetAscii, p, p, none, 0, true, true},
        {0, p, none, none, VUMOOCR_ERR_DICT_UNUSED, false, false},
        {32, none, none, none, VUMOOCR_ERR_DICT_UNUSED, false, false},
    };
    for (const auto& c : cases) {
        // Models left from the previous case would make the checks on refused loads fail or pass
        // for the wrong reason, so each case starts empty.
        vumo_ocr_end_bigram();
        glyphread::gCharSet = c.charSet;
        SCOPED_TRACE(::testing::Message()
                     << "code page " << c.charSet << " paths " << !!c.forward << !!c.inverse << !!c.third);
        EXPECT_EQ(vumo_ocr_init_bigram(c.forward, c.inverse, c.third), c.error);
        EXPECT_EQ(forwardModel != nullptr, c.forwardLoaded);
        EXPECT_EQ(inverseModel != nullptr, c.inverseLoaded);
    }
}

TEST_F(BigramModelTest, SecondLoadFreesBothAndEndingTwiceIsHarmless) {
    // ASCII is used because it accepts a forward or an inverse model alone, which the mixed loads
    // below depend on.
    glyphread::gCharSet = glyphread::kCharSetAscii;
    const std::string f = writeModel("twice", modelBytes(smallModel()));
    ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), f.c_str(), nullptr), 0u);
    // Loading a forward model again frees the inverse one too.
    ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), nullptr, nullptr), 0u);
    EXPECT_NE(forwardModel, nullptr);
    EXPECT_EQ(inverseModel, nullptr);
    // A failed load leaves none.
    ASSERT_EQ(vumo_ocr_init_bigram(nullptr, f.c_str(), nullptr), 0u);
    // Just before this only the inverse model was loaded. A forward load that fails must drop that
    // one as well, so a failure never leaves an older model in use.
    EXPECT_EQ(vumo_ocr_init_bigram("/nonexistent/m.bpr", nullptr, nullptr), VUMOOCR_ERR_OPEN);
    EXPECT_EQ(forwardModel, nullptr);
    EXPECT_EQ(inverseModel, nullptr);
    // The failed load has already left nothing to free, so both calls run without a model and must
    // still report success.
    EXPECT_EQ(vumo_ocr_end_bigram(), 0u);
    EXPECT_EQ(vumo_ocr_end_bigram(), 0u);
}

TEST_F(BigramModelTest, EveryFailedAllocationGivesNoModel) {
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    const std::string f = writeModel("memory", modelBytes(smallModel()));
    bool loaded = false;
    // Each round makes the next allocation in line fail, until a load needs fewer than n
    // allocations and so succeeds. If a load made five, rounds 1 to 5 would fail and round 6 would
    // load.
    for (int64_t n = 1; n < 100 && !loaded; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const uint32_t rc = vumo_ocr_init_bigram(f.c_str(), nullptr, nullptr);
        // A count of at least n means that the planned failure was really hit. It is read before
        // the hook is disarmed, since it counts from the last arming.
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(rc, 0u) << n;
            loaded = true;
            continue;
        }
        EXPECT_EQ(rc, VUMOOCR_ERR_REQ_NOMEMORY) << n;
        EXPECT_EQ(forwardModel, nullptr) << n;
    }
    // Without this check the test could pass by running into the limit of 100 rounds and never
    // seeing a complete load.
    EXPECT_TRUE(loaded);
}

// ---- Korean post-correction ------------------------------------------------------------------

struct Korean : BigramModelTest {
    // Unigrams: 0xB0A1 rare, 0xB0A2 rare, 0xB0A3 and 0xB0A4 common.
    void load() {
        glyphread::gCharSet = glyphread::kCharSetEucKr;
        const std::string f = writeModel("post", modelBytes({{0xB0A1, scaledLog(0.001), {}},
                                                             {0xB0A2, scaledLog(0.002), {}},
                                                             {0xB0A3, scaledLog(0.2), {}},
                                                             {0xB0A4, scaledLog(0.3), {}}}));
        // The same file is given twice because EUC-KR refuses a missing model. A failed ASSERT
        // here leaves only this helper, not the test that called it.
        ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), f.c_str(), nullptr), 0u);
    }
    // Candidates fill the slots from the front, and the remaining slots stay zero. A zero distance
    // marks an empty slot, so the search ends after the listed ones. The list must not be longer
    // than the candidate array, as the index is not checked.
    static VUMOOCR_CHAR element(std::initializer_list<std::pair<uint16_t, uint16_t>> cands) {
        VUMOOCR_CHAR c{};
        int k = 0;
        for (auto [code, distance] : cands)
            c.cand[k++] = {code, distance};
        return c;
    }
};

TEST_F(Korean, RareFirstCandidateYieldsToTheFirstCommonCloseOne) {
    load();
    // A rare first candidate gives way when its distance divided by that of a common one is high
    // enough: 950 / 1000 = 0.95 passes, 950 / 1050 = 0.905 does not. In the first case 0xB0A4 is
    // also close (950 / 1010 = 0.94) and more probable, yet 0xB0A3 wins because it comes earlier.
    // 0xB0A2 is closer still but is itself rare.
    const struct {
        const char* what;
        VUMOOCR_CHAR in;
        uint16_t first;
    } cases[] = {
        // Candidates 1 (rare) and 2 (common, ratio 0.95): 2 comes to the front.
        {"first common close", element({{0xB0A1, 950}, {0xB0A2, 960}, {0xB0A3, 1000}, {0xB0A4, 1010}}),
         0xB0A3},
        // The common one is farther than the ratio allows (950 / 1050 < 0.91).
        {"too far", element({{0xB0A1, 950}, {0xB0A2, 960}, {0xB0A3, 1050}, {0xB0A4, 1060}}), 0xB0A1},
        // An empty slot ends the search.
        {"empty slot", element({{0xB0A1, 950}, {0xB0A2, 0}, {0xB0A3, 960}}), 0xB0A1},
        // A common first candidate stays.
        {"common first", element({{0xB0A4, 950}, {0xB0A3, 951}}), 0xB0A4},
        // The fifth candidate is beyond the four examined.
        {"fifth",
         element({{0xB0A1, 950}, {0xB0A2, 951}, {0xB0A2, 952}, {0xB0A2, 953}, {0xB0A2, 954}, {0xB0A4, 955}}),
         0xB0A1},
    };
    for (const auto& c : cases) {
        // The correction reorders candidates in place, so it works on a copy and the table keeps
        // the original order for the comparisons below. With a single character there are no
        // neighbours to influence the outcome.
        VUMOOCR_CHAR chars[1] = {c.in};
        VUMOOCR_RESULT r{};
        r.chars = chars;
        r.charCount = 1;
        EXPECT_EQ(ExecBigramLangProcess2(&r), 0);
        EXPECT_EQ(chars[0].cand[0].code, c.first) << c.what;
        if (c.first != c.in.cand[0].code) {
            // The ones before it moved down one place, in order.
            EXPECT_EQ(chars[0].cand[1].code, c.in.cand[0].code) << c.what;
            EXPECT_EQ(chars[0].cand[2].code, c.in.cand[1].code) << c.what;
        }
    }
    // Without a model nothing changes.
    vumo_ocr_end_bigram();
    // This input was reordered when a model was loaded, so an unchanged order here shows that the
    // correction depends on the model.
    VUMOOCR_CHAR chars[1] = {cases[0].in};
    VUMOOCR_RESULT r{};
    r.chars = chars;
    r.charCount = 1;
    ExecBigramLangProcess2(&r);
    EXPECT_EQ(chars[0].cand[0].code, 0xB0A1);
}

TEST_F(Korean, NeighboursDecideBetweenCloseCandidates) {
    // After 0xB0A4 the pair (0xB0A4, 0xB0A3) is far more probable than (0xB0A4, 0xB0A2).
    glyphread::gCharSet = glyphread::kCharSetEucKr;
    // Both candidates have the same unigram probability of 0.1, so only the pair probabilities,
    // 0.5 against 0.02, can bring the second one forward.
    const std::string fwd = writeModel(
        "fwd", modelBytes({{0xB0A4, scaledLog(0.3), {{0xB0A2, scaledLog(0.02)}, {0xB0A3, scaledLog(0.5)}}},
                           {0xB0A2, scaledLog(0.1), {}},
                           {0xB0A3, scaledLog(0.1), {}}}));
    ASSERT_EQ(vumo_ocr_init_bigram(fwd.c_str(), fwd.c_str(), nullptr), 0u);
    // The two candidates are close, at 980 / 1000 = 0.98, and the neighbour is a clear reading
    // with a distance of 500.
    VUMOOCR_CHAR chars[2] = {element({{0xB0A4, 500}}), element({{0xB0A2, 980}, {0xB0A3, 1000}})};
    VUMOOCR_RESULT r{};
    r.chars = chars;
    r.charCount = 2;
    ExecBigramLangProcess2(&r);
    EXPECT_EQ(chars[1].cand[0].code, 0xB0A3);
    // A far reading of the neighbour (distance above 1099) leaves it alone.
    VUMOOCR_CHAR unsure[2] = {element({{0xB0A4, 1100}}), element({{0xB0A2, 980}, {0xB0A3, 1000}})};
    r.chars = unsure;
    ExecBigramLangProcess2(&r);
    EXPECT_EQ(unsure[1].cand[0].code, 0xB0A2);
}

// ---- Orientation decision over scripted passes -----------------------------------------------

// What the scripted text core answers for a pass.
struct Pass {
    // A code other than zero is returned by the pass without storing any text.
    uint32_t rc = 0;
    std::u16string text; // first codes; u'\n' ends a line
};
Pass gVertical, gHorizontal;
int gPasses = 0;

} // namespace

// The recognition core of the passes: the text of the pass the parameter block asks for, held as the
// thread's result. It also changes the thread's mode and category words, as a real pass may.
extern "C" uint32_t ocr_text_entry3(VUMOOCR_RESULT_SIZE* size, int32_t, int32_t, const uint16_t*, uint16_t,
                                    void*, VUMOOCR_IMAGE, VUMOOCR_PARAM param, void*, int32_t,
                                    VUMOOCR_RECOG_REGION*) {
    ++gPasses;
    // Mode 1 asks for the vertical pass, and any other mode gets the horizontal text.
    const Pass& pass = param.mode == 1 ? gVertical : gHorizontal;
    ThreadSharedData* t = GetThreadSharedData();
    // These values differ from the ones the fixture sets, so its checks fail unless the caller
    // restores both words. They are written before the early return below, which extends the check
    // to passes that fail.
    t->optionWord = 0x1234;
    t->categoryMask = 0x55;
    size->charCount = 0;
    if (pass.rc) return pass.rc;
    // One extra place holds the end code, so an empty text still gives a result of one element.
    const size_t n = pass.text.size() + 1;
    // The thread still holds the result of the previous pass, which has to be released before the
    // buffer is set up anew.
    Free_Recog_Result(&t->held, &t->resultSize);
    InitResultBuffer(&t->held, &t->resultSize, 0, 0, static_cast<uint16_t>(n));
    for (size_t i = 0; i < pass.text.size(); ++i)
        t->held.chars[i].cand[0] = {
            pass.text[i] == u'\n' ? uint16_t(VUMOOCR_CODE_LINE_END) : uint16_t(pass.text[i]), 100};
    t->held.chars[n - 1].cand[0].code = VUMOOCR_CODE_END;
    t->resultKind = kResultAreaText;
    // The reported count includes the end code.
    size->charCount = static_cast<uint16_t>(n);
    return 0;
}

namespace {

struct Orientation : BigramModelTest {
    void SetUp() override {
        // The base class must run first, because it saves the code page that the next line
        // overwrites.
        BigramModelTest::SetUp();
        glyphread::gCharSet = glyphread::kCharSetShiftJis;
        // The thread data is created only if an earlier test has not already done so, and is then
        // fetched again.
        if (!GetThreadSharedData()) AttachProcess();
        thread_ = GetThreadSharedData();
        ASSERT_NE(thread_, nullptr);
        work_.thread = thread_;
        // Known starting values let decide() see whether the words that the scripted passes
        // overwrite are put back.
        thread_->optionWord = 7;
        thread_->categoryMask = 0x8FFFF;
        gPasses = 0;
    }
    int32_t decide(uint32_t* error) {
        VUMOOCR_PARAM param{};
        param.category = 0x0100FFFF;
        VUMOOCR_RESULT results[2] = {};
        // The passes run inside this call. The checks after it hold for each outcome, including a
        // failed pass, and the character buffers of both results are left to the caller to free.
        const int32_t d = detect_orientation_recognize(&param, nullptr, results, error, &work_);
        EXPECT_EQ(param.category, 0x0000FFFFu); // option bit 24 inverted for the passes
        EXPECT_EQ(thread_->optionWord, 7);
        EXPECT_EQ(thread_->categoryMask, 0x8FFFFu);
        GR_FREE(results[0].chars);
        GR_FREE(results[1].chars);
        return d;
    }
    static std::u16string repeat(char16_t c, int n) { return std::u16string(static_cast<size_t>(n), c); }
    ThreadSharedData* thread_ = nullptr;
    GlobalData work_{};
};

TEST_F(Orientation, DecisionOverScriptedPasses) {
    // あい is probable, いう is not.
    const std::string f =
        writeModel("orient", modelBytes({{0x2422, scaledLog(0.3), {{0x2424, scaledLog(0.5)}}},
                                         {0x2424, scaledLog(0.3), {{0x2426, scaledLog(0.01)}}}}));
    ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), nullptr, nullptr), 0u);
    // Averaged over its six pairs, with the line end as a blank, this text has three pairs of 0.5
    // and gives 1.5 / 6 = 0.25. The unlikely text has three of 0.01 and gives 0.005.
    const std::u16string likely = u"\x82A0\x82A2\x82A0\x82A2\n\x82A0\x82A2";
    const std::u16string unlikely = u"\x82A2\x82A4\x82A2\x82A4\n\x82A2\x82A4";
    // Decision 1 is horizontal, 2 is vertical and -1 is a failure that hands on the code of the
    // pass. Code 8 is no failure: that pass just drops out, and horizontal wins if both do. The
    // repeated texts contain no stored pair, so only their lengths, 100 against 20, differ. A text
    // without a line end wins even against a more probable one.
    const struct {
        const char* what;
        Pass vertical, horizontal;
        int32_t decision;
        uint32_t error;
    } cases[] = {
        {"100 horizontal against 20 vertical", {0, repeat(0x82A0, 20)}, {0, repeat(0x82A0, 100)}, 1, 0},
        {"100 vertical against 20 horizontal", {0, repeat(0x82A0, 100)}, {0, repeat(0x82A0, 20)}, 2, 0},
        {"vertical text empty", {0, u""}, {0, likely}, 1, 0},
        {"vertical pass unusable", {8, u""}, {0, likely}, 1, 0},
        {"horizontal pass unusable", {0, likely}, {8, u""}, 2, 0},
        {"both unusable", {8, u""}, {8, u""}, 1, 0},
        {"no horizontal line end", {0, likely}, {0, u"\x82A2\x82A4\x82A2\x82A4"}, 1, 0},
        {"no vertical line end", {0, u"\x82A2\x82A4\x82A2\x82A4"}, {0, likely}, 2, 0},
        {"vertical more probable", {0, likely}, {0, unlikely}, 2, 0},
        {"horizontal more probable", {0, unlikely}, {0, likely}, 1, 0},
        {"vertical pass fails", {1, u""}, {0, likely}, -1, 1},
        {"horizontal pass fails", {0, likely}, {0x20001, u""}, -1, 0x20001},
    };
    for (const auto& c : cases) {
        gVertical = c.vertical;
        gHorizontal = c.horizontal;
        // The odd starting value shows that a success really writes zero instead of leaving the
        // variable untouched.
        uint32_t error = 77;
        EXPECT_EQ(decide(&error), c.decision) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST_F(Orientation, TextProbabilityCountsLinesAndCharacters) {
    const std::string f =
        writeModel("prob", modelBytes({{0x2422, scaledLog(0.3), {{0x2424, scaledLog(0.5)}}}}));
    // The five characters counted are the kana; the space, the reject code 0xFFFD and the line end
    // are left out. Lines are counted by their line ends, so the last kana adds no second line.
    gHorizontal = {0, u"\x82A0\x82A2 \xFFFD\x82A0\x82A2\n\x82A0"};
    // The mode stays zero, so the scripted core answers with the horizontal text.
    VUMOOCR_PARAM param{};
    double p = 0;
    int32_t lines = 0, chars = 0;
    // Without a model every pair counts -1.
    ASSERT_EQ(calc_probability(nullptr, &param, &p, &lines, &chars, &work_), 0u);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(chars, 5);
    EXPECT_DOUBLE_EQ(p, -1.0);
    ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), nullptr, nullptr), 0u);
    // The same variable held -1.0 from the first call, so the result must replace it and not add
    // to it. Two of the six pairs are stored, which gives 1.0 / 6, about 0.167.
    ASSERT_EQ(calc_probability(nullptr, &param, &p, &lines, &chars, &work_), 0u);
    // Pairs: あい, い□, □あ, あい, い□, □あ (the space is skipped, the reject and the line end are blanks).
    EXPECT_NEAR(p, 2 * 0.5 / 6, 1e-5);
}

} // namespace
