/*
 * Exercises the named engine parameters, the lock around the public entries and the conversion
 * between main and sub-engine parameter structures. Text values go in through
 * vumo_ocr_set_engine_param and come back through typed ENGPRM getters, which read one table
 * shared by all threads. ENGPRM_initialize puts that table back to its defaults, so the tests that
 * write it reset it before and after. The sub-engine tests leave the table alone: they fill an
 * image and a request, convert them forward, then convert the result back and compare.
 */
#include "api/EngineParams.h"

#include "api/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <thread>

// Resets the shared table on both sides of a test, so a value set in one test cannot reach the
// next, whatever order they run in.
class GlyphreadEngineParams : public ::testing::Test {
protected:
    void SetUp() override { ENGPRM_initialize(); }
    void TearDown() override { ENGPRM_initialize(); }
};

TEST_F(GlyphreadEngineParams, DefaultsOfAnEmptyTable) {
    EXPECT_EQ(ENGPRM_isCompressSameCand(), 1);
    EXPECT_EQ(ENGPRM_getDivTouchDistanceTh(), 1000);
    EXPECT_EQ(ENGPRM_getCenparmiClassifierType(), 1);
    EXPECT_EQ(ENGPRM_getOnlineLexiconLngSubsToRun(), -1);
    EXPECT_DOUBLE_EQ(ENGPRM_getSameCharSizeTh(), 0.3);
    EXPECT_EQ(ENGPRM_isUseThread(), 0);
    EXPECT_EQ(ENGPRM_isRecognizeHandText(), 1);
    EXPECT_EQ(ENGPRM_isFastModeBinarization(), 1);
    EXPECT_EQ(ENGPRM_getTableMaxLabel(), 0u);
}

// Every named parameter: its default, a set value read back by its own getter, and no other getter
// moved by it.
TEST_F(GlyphreadEngineParams, EveryNameReachesItsOwnGetter) {
    // The getter and both expected values are doubles so that integer, unsigned and floating-point
    // parameters fit in one table.
    struct Param {
        const char* name;
        std::function<double()> get;
        double byDefault;
        const char* value;
        double set;
    };
    // Wraps an integer getter for the table. A double holds any int32_t exactly, so the comparison
    // loses nothing.
    auto b = [](int32_t (*f)()) { return [f] { return double(f()); }; };
    const Param params[] = {
        {"RecognizeHorzStrInVertStr", b(ENGPRM_isRecognizeHorzStrInVertStr), 0, "true", 1},
        {"RecoveryLangMiss", b(ENGPRM_isRecoveryLangMiss), 0, "TRUE", 1},
        {"DecideCandByVote", b(ENGPRM_isDecideCandByVote), 0, "True", 1},
        {"CompressSameCand", b(ENGPRM_isCompressSameCand), 1, "false", 0},
        {"DivTouchDistanceTh", b(ENGPRM_getDivTouchDistanceTh), 1000, "77", 77},
        {"CenparmiClassifierType", b(ENGPRM_getCenparmiClassifierType), 1, "3", 3},
        {"UseOnlineLexicon", b(ENGPRM_isUseOnlineLexicon), 0, "true", 1},
        {"OnlineLexiconApplyWordFreq", b(ENGPRM_isOnlineLexiconApplyWordFreq), 1, "no", 0},
        {"OnlineLexiconLngSubsToRun", b(ENGPRM_getOnlineLexiconLngSubsToRun), -1, "5", 5},
        {"RecognizeDataAreaNoLimitCategory", b(ENGPRM_isNoLimitCategoryInRecognizeDataArea), 0, "true", 1},
        {"UseCenparmiEngine", b(ENGPRM_isUseCenparmiEngine), 1, "false", 0},
        {"RemoveJapaneseHalfSymbols", b(ENGPRM_isRemoveJapaneseHalfSymbols), 0, "true", 1},
        {"SameCharSizeTh", ENGPRM_getSameCharSizeTh, 0.3, "0.5", 0.5},
        {"TextColorByTB", b(ENGPRM_isTextColorByTB), 0, "true", 1},
        {"UseContrastFreeWithNewTB", b(ENGPRM_isUseContrastFreeWithNewTB), 1, "false", 0},
        {"NewTBEveryCells", b(ENGPRM_isNewTBEveryCells), 1, "false", 0},
        {"KeisenHeightMax", b(ENGPRM_getKeisenHeightMax), 0, "12", 12},
        {"SeparatorHeightMax", b(ENGPRM_getSeparatorHeightMax), 0, "-4", -4},
        {"UseLayoutStructure2OnSegmentColorRecognition",
         b(ENGPRM_isUseLayoutStructure2OnSegmentColorRecognition), 0, "true", 1},
        {"ForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition",
         b(ENGPRM_isForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition), 0, "true", 1},
        {"BigCharTh", b(ENGPRM_getBigCharTh), 0, "300", 300},
        {"RemoveBigCharOnLayoutStructure", b(ENGPRM_isRemoveBigGarbageCharOnLayoutStructure), 0, "true", 1},
        {"UseHandTypeCheck", b(ENGPRM_isUseHandTypeCheck), 0, "true", 1},
        {"OutputHandText", b(ENGPRM_isOutputHandText), 0, "true", 1},
        {"RecognizeHandText", b(ENGPRM_isRecognizeHandText), 1, "false", 0},
        {"NewTBOnlyEnglish", b(ENGPRM_isNewTBOnlyEnglish), 0, "true", 1},
        {"UseANKSEngine", b(ENGPRM_isUseANKSEngine), 0, "true", 1},
        {"DeskewByANKS", b(ENGPRM_isDeskewByANKS), 0, "true", 1},
        {"DeslantByANKS", b(ENGPRM_isDeslantByANKS), 0, "true", 1},
        {"ForceRowExtractWhenTB", b(ENGPRM_isForceRowExtractWhenTB), 0, "true", 1},
        {"RemoveOverlapTBs", b(ENGPRM_isRemoveOverlapTBs), 1, "false", 0},
        {"UseThread", b(ENGPRM_isUseThread), 0, "true", 1},
        {"TblMaxLabel", [] { return double(ENGPRM_getTableMaxLabel()); }, 0, "4000", 4000},
        {"UseOriginalForPartBinarize", b(ENGPRM_isUseOriginalForPartBinarize), 1, "false", 0},
        {"RegionRecogByExtOcr", b(ENGPRM_isRegionRecogByExtOcr), 0, "true", 1},
        {"IsDivideTouchLine", b(ENGPRM_isDivideTouchLine), 1, "false", 0},
        {"ChangeHalfFullByOrient", b(ENGPRM_isChangeHalfFullByOrient), 0, "true", 1},
        {"UseBigramForStringRecogDp", b(ENGPRM_isUseBigramForStringRecogDp), 0, "true", 1},
        {"FastModeLayoutLabel", b(ENGPRM_isFastModeLayoutLabel), 1, "false", 0},
        {"FastModeBinarization", b(ENGPRM_isFastModeBinarization), 1, "false", 0},
    };
    // Pins the number of rows, so a row dropped by accident stops the build. Change the number
    // together with the table.
    static_assert(std::size(params) == 40);
    for (const Param& p : params) {
        // Without this reset, values set for earlier rows would still stand and the default checks
        // below would fail.
        ENGPRM_initialize();
        vumo_ocr_set_engine_param(p.name, p.value);
        // Rows are told apart by address, so just the row being set expects its new value. A name
        // wired to a neighbour's field fails twice: its own getter stays at the default and the
        // neighbour's moves.
        for (const Param& q : params)
            EXPECT_DOUBLE_EQ(q.get(), &q == &p ? q.set : q.byDefault)
                << "after setting " << p.name << ": " << q.name;
        vumo_ocr_set_engine_param(p.name, "");
        EXPECT_DOUBLE_EQ(p.get(), p.byDefault) << p.name;
    }
}

// Public entries never overlap: while one caller holds the engine, another caller's entry waits.
TEST(GlyphreadEngineEntries, WaitWhileTheEngineIsHeld) {
    // This test does not use the fixture, so it resets the table itself, here and at its end.
    ENGPRM_initialize();
    // Atomic because this thread reads it while the other thread may be adding to it.
    std::atomic<int> finished{0};
    // Declared outside the block so that the join comes after the lock is released. Joining inside
    // would deadlock, as the other thread waits for that lock.
    std::thread other;
    {
        glyphread::EntryLock held(glyphread::engineMutex());
        other = std::thread([&] {
            vumo_ocr_set_engine_param("BigCharTh", "42");
            // Counted as soon as the first entry returns, so a count of 0 below means that not
            // even the setter got through.
            finished.fetch_add(1);
            VUMOOCR_RESULT r{};
            vumo_ocr_result(&r);
            vumo_ocr_get_searchword_size();
            finished.fetch_add(1);
        });
        // Gives the other thread time to reach the lock. If it starts later than this, the checks
        // below still hold, so a slow machine cannot make the test fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(finished.load(), 0);
        // Read while the lock is held: the waiting setter must not have written its 42 yet.
        EXPECT_EQ(ENGPRM_getBigCharTh(), 0);
    }
    other.join();
    EXPECT_EQ(finished.load(), 2);
    EXPECT_EQ(ENGPRM_getBigCharTh(), 42);
    ENGPRM_initialize();
}

TEST_F(GlyphreadEngineParams, BooleanRules) {
    vumo_ocr_set_engine_param("UseThread", "TRUE");
    EXPECT_EQ(ENGPRM_isUseThread(), 1);
    // The flag is 1 at this point, so the 0 shows that an unknown word is stored as false rather
    // than ignored.
    vumo_ocr_set_engine_param("UseThread", "yes");
    EXPECT_EQ(ENGPRM_isUseThread(), 0);
    // Set to 1 first, otherwise the 0 after the null value could simply be the old state.
    vumo_ocr_set_engine_param("UseThread", "true");
    vumo_ocr_set_engine_param("UseThread", nullptr);
    EXPECT_EQ(ENGPRM_isUseThread(), 0);

    // This flag defaults to 1, so reading 0 proves that "false" was stored.
    vumo_ocr_set_engine_param("CompressSameCand", "false");
    EXPECT_EQ(ENGPRM_isCompressSameCand(), 0);
    vumo_ocr_set_engine_param("CompressSameCand", "");
    EXPECT_EQ(ENGPRM_isCompressSameCand(), 1);

    // The name and its getter differ in wording here and in the next pair, so a search for one
    // does not find the other.
    vumo_ocr_set_engine_param("RemoveBigCharOnLayoutStructure", "true");
    EXPECT_EQ(ENGPRM_isRemoveBigGarbageCharOnLayoutStructure(), 1);
    vumo_ocr_set_engine_param("RecognizeDataAreaNoLimitCategory", "True");
    EXPECT_EQ(ENGPRM_isNoLimitCategoryInRecognizeDataArea(), 1);
}

TEST_F(GlyphreadEngineParams, NamesLengthsAndNumbers) {
    vumo_ocr_set_engine_param("usethread", "true"); // wrong case
    EXPECT_EQ(ENGPRM_isUseThread(), 0);
    // Neither an unlisted name nor a null name has a getter to check; the calls just have to
    // return.
    vumo_ocr_set_engine_param("EnableProfile", "true");
    vumo_ocr_set_engine_param(nullptr, "true");

    vumo_ocr_set_engine_param("BigCharTh", "1234567890");
    EXPECT_EQ(ENGPRM_getBigCharTh(), 1234567890);
    vumo_ocr_set_engine_param("BigCharTh", "12345678901"); // 11 characters: ignored
    // Converting the text would have given the 32-bit maximum, as in the next step, so the old
    // value shows that the length is checked before the number.
    EXPECT_EQ(ENGPRM_getBigCharTh(), 1234567890);

    vumo_ocr_set_engine_param("BigCharTh", "9999999999"); // beyond 32 bits: the largest value
    EXPECT_EQ(ENGPRM_getBigCharTh(), INT32_MAX);
    // Text without digits counts as 0; the default of 1000 does not come back.
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "abc");
    EXPECT_EQ(ENGPRM_getDivTouchDistanceTh(), 0);
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // " -42px" gives -42.
    vumo_ocr_set_engine_param("DivTouchDistanceTh", " -42px");
    EXPECT_EQ(ENGPRM_getDivTouchDistanceTh(), -42);
    vumo_ocr_set_engine_param("SameCharSizeTh", "0.75");
    EXPECT_DOUBLE_EQ(ENGPRM_getSameCharSizeTh(), 0.75);
    vumo_ocr_set_engine_param("UseLayoutStructure2OnSegmentColorRecognition", "true");
    EXPECT_EQ(ENGPRM_isUseLayoutStructure2OnSegmentColorRecognition(), 1);

    ENGPRM_initialize();
    EXPECT_EQ(ENGPRM_getBigCharTh(), 0);
    EXPECT_EQ(ENGPRM_isUseLayoutStructure2OnSegmentColorRecognition(), 0);
}

TEST(GlyphreadSubEngineParams, RoundTripKeepsAreaModeAndCategories) {
    uint8_t pixels[16] = {};
    for (uint8_t mode : {0, 1, 2}) {
        VUMOOCR_IMAGE image{};
        image.resolution = 300;
        image.rowBytes = 4;
        image.rows = 4;
        image.bits = pixels;
        image.area = {3, 1, 20, 3};
        VUMOOCR_PARAM param{};
        param.mode = mode;
        // The bits that are not carried are already 0 in this value, and the mask 0xFF8F0000 below
        // leaves them out of the comparison.
        param.category = 0xFF87ABCDu; // bits 20-22 are not carried
        param.postProcess = 1;
        const uint16_t codes[] = {0x8260};

        VUMOOCR_SUBENGINE_IMAGE desc{};
        VUMOOCR_SUBENGINE_PARAM sub{};
        // The forward conversion writes the image fields through this pointer, so it has to be set
        // before the call.
        sub.image = &desc;
        vumo_ocr_set_sub_engine_parameters(&image, &param, &sub, codes, 1);
        // 21 is the right edge 20 plus one: the width counts from column 0, not from the area's
        // left edge, which would give 18.
        EXPECT_EQ(desc.width, 21);
        // The code list is kept as the caller's pointer, so the array must outlive the use of sub.
        EXPECT_EQ(sub.codes, codes);
        EXPECT_EQ(sub.languageFlag, 1);
        EXPECT_EQ(sub.word1, 0x40000u);

        // Both targets start zeroed, so the nonzero values checked below can come only from the
        // reverse conversion.
        VUMOOCR_IMAGE back{};
        VUMOOCR_PARAM backParam{};
        vumo_ocr_set_main_engine_parameters(&back, &backParam, &sub);
        EXPECT_EQ(back.area.left, 3);
        EXPECT_EQ(back.area.top, 1);
        EXPECT_EQ(back.area.right, 20);
        EXPECT_EQ(back.area.bottom, 3);
        EXPECT_EQ(back.resolution, 300);
        EXPECT_EQ(back.bits, pixels);
        EXPECT_EQ(backParam.mode, mode);
        EXPECT_EQ(backParam.category & 0xFFFF, 0xABCDu);
        EXPECT_EQ(backParam.category & 0xFF8F0000u, 0xFF870000u);
        EXPECT_EQ(backParam.postProcess, 1);
    }
}

TEST(GlyphreadSubEngineParams, KindWordMapping) {
    // The sub-engine structure has no image descriptor in this test, so both conversions also have
    // to work with a null one.
    VUMOOCR_IMAGE image{};
    VUMOOCR_PARAM param{};
    VUMOOCR_SUBENGINE_PARAM sub{};
    // Request bit 0 maps to kind bit 15, bit 12 to kind bit 0.
    param.category = 0x1001;
    vumo_ocr_set_sub_engine_parameters(&image, &param, &sub, nullptr, 0);
    EXPECT_EQ(sub.kind, 0x8001);
    EXPECT_EQ(sub.mode, 2);
    // Only kind bit 15 set: the reverse gives bit 0 alone.
    sub.kind = 0x8000;
    sub.categoryHigh = 0;
    vumo_ocr_set_main_engine_parameters(&image, &param, &sub);
    // param.category still held 0x1001 before the call, so a result of 1 shows that the reverse
    // replaces the old bits instead of adding to them.
    EXPECT_EQ(param.category, 1u);
}
