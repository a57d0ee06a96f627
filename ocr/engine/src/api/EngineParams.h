// Named engine parameters: 40 text slots, emptied at every initialisation, read through one getter
// each; and the conversion of a request to and from the line-cutting sub-engine's parameter record.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

void ENGPRM_initialize(void);
void setValue(char* slot, const char* value);
// The text a named parameter holds: "" when it is unset or the name is unknown.
const char* ENGPRM_getText(const char* name);

int32_t ENGPRM_isRecognizeHorzStrInVertStr(void);
int32_t ENGPRM_isRecoveryLangMiss(void);
int32_t ENGPRM_isDecideCandByVote(void);
int32_t ENGPRM_isCompressSameCand(void);
int32_t ENGPRM_getDivTouchDistanceTh(void);
int32_t ENGPRM_getCenparmiClassifierType(void);
int32_t ENGPRM_isUseOnlineLexicon(void);
int32_t ENGPRM_isOnlineLexiconApplyWordFreq(void);
int32_t ENGPRM_getOnlineLexiconLngSubsToRun(void);
int32_t ENGPRM_isNoLimitCategoryInRecognizeDataArea(void);
int32_t ENGPRM_isUseCenparmiEngine(void);
int32_t ENGPRM_isRemoveJapaneseHalfSymbols(void);
double ENGPRM_getSameCharSizeTh(void);
int32_t ENGPRM_isTextColorByTB(void);
int32_t ENGPRM_isUseContrastFreeWithNewTB(void);
int32_t ENGPRM_isNewTBEveryCells(void);
int32_t ENGPRM_getKeisenHeightMax(void);
int32_t ENGPRM_getSeparatorHeightMax(void);
int32_t ENGPRM_isUseLayoutStructure2OnSegmentColorRecognition(void);
int32_t ENGPRM_isForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition(void);
int32_t ENGPRM_getBigCharTh(void);
int32_t ENGPRM_isRemoveBigGarbageCharOnLayoutStructure(void);
int32_t ENGPRM_isUseHandTypeCheck(void);
int32_t ENGPRM_isOutputHandText(void);
int32_t ENGPRM_isRecognizeHandText(void);
int32_t ENGPRM_isNewTBOnlyEnglish(void);
int32_t ENGPRM_isUseANKSEngine(void);
int32_t ENGPRM_isDeskewByANKS(void);
int32_t ENGPRM_isDeslantByANKS(void);
int32_t ENGPRM_isForceRowExtractWhenTB(void);
int32_t ENGPRM_isRemoveOverlapTBs(void);
int32_t ENGPRM_isUseThread(void);
uint32_t ENGPRM_getTableMaxLabel(void);
int32_t ENGPRM_isUseOriginalForPartBinarize(void);
int32_t ENGPRM_isRegionRecogByExtOcr(void);
int32_t ENGPRM_isDivideTouchLine(void);
int32_t ENGPRM_isChangeHalfFullByOrient(void);
int32_t ENGPRM_isUseBigramForStringRecogDp(void);
int32_t ENGPRM_isFastModeLayoutLabel(void);
int32_t ENGPRM_isFastModeBinarization(void);
}

namespace glyphread {

// The older build's execution profiler (ocr/wrapper/legacy) registers itself here; in the newer
// build every hook is null, and "EnableProfile" is accepted and ignored.
struct ProfilerHooks {
    void (*enable)(const char* value) = nullptr; // the value of "EnableProfile"
    void (*start)(const char* section) = nullptr;
    void (*end)(const char* section) = nullptr;
    void (*write)(const char* file) = nullptr;
};
extern ProfilerHooks gProfilerHooks;

} // namespace glyphread
