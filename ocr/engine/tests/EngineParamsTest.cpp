#include "api/EngineParams.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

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

TEST_F(GlyphreadEngineParams, BooleanRules) {
    vumo_ocr_set_engine_param("UseThread", "TRUE");
    EXPECT_EQ(ENGPRM_isUseThread(), 1);
    vumo_ocr_set_engine_param("UseThread", "yes");
    EXPECT_EQ(ENGPRM_isUseThread(), 0);
    vumo_ocr_set_engine_param("UseThread", "true");
    vumo_ocr_set_engine_param("UseThread", nullptr);
    EXPECT_EQ(ENGPRM_isUseThread(), 0);

    vumo_ocr_set_engine_param("CompressSameCand", "false");
    EXPECT_EQ(ENGPRM_isCompressSameCand(), 0);
    vumo_ocr_set_engine_param("CompressSameCand", "");
    EXPECT_EQ(ENGPRM_isCompressSameCand(), 1);

    vumo_ocr_set_engine_param("RemoveBigCharOnLayoutStructure", "true");
    EXPECT_EQ(ENGPRM_isRemoveBigGarbageCharOnLayoutStructure(), 1);
    vumo_ocr_set_engine_param("RecognizeDataAreaNoLimitCategory", "True");
    EXPECT_EQ(ENGPRM_isNoLimitCategoryInRecognizeDataArea(), 1);
}

TEST_F(GlyphreadEngineParams, NamesLengthsAndNumbers) {
    vumo_ocr_set_engine_param("usethread", "true"); // wrong case
    EXPECT_EQ(ENGPRM_isUseThread(), 0);
    vumo_ocr_set_engine_param("EnableProfile", "true");
    vumo_ocr_set_engine_param(nullptr, "true");

    vumo_ocr_set_engine_param("BigCharTh", "1234567890");
    EXPECT_EQ(ENGPRM_getBigCharTh(), 1234567890);
    vumo_ocr_set_engine_param("BigCharTh", "12345678901"); // 11 characters: ignored
    EXPECT_EQ(ENGPRM_getBigCharTh(), 1234567890);

    vumo_ocr_set_engine_param("BigCharTh", "9999999999"); // beyond 32 bits: the largest value
    EXPECT_EQ(ENGPRM_getBigCharTh(), INT32_MAX);
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "abc");
    EXPECT_EQ(ENGPRM_getDivTouchDistanceTh(), 0);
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
        param.category = 0xFF87ABCDu; // bits 20-22 are not carried
        param.postProcess = 1;
        const uint16_t codes[] = {0x8260};

        VUMOOCR_SUBENGINE_IMAGE desc{};
        VUMOOCR_SUBENGINE_PARAM sub{};
        sub.image = &desc;
        vumo_ocr_set_sub_engine_parameters(&image, &param, &sub, codes, 1);
        EXPECT_EQ(desc.width, 21);
        EXPECT_EQ(sub.codes, codes);
        EXPECT_EQ(sub.languageFlag, 1);
        EXPECT_EQ(sub.word1, 0x40000u);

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
    EXPECT_EQ(param.category, 1u);
}
