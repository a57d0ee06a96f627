// Engine parameters and the sub-engine parameter conversion.
#include "api/EngineParams.h"

#include "api/Engine.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Bounds every value text: 2147483647 just fits with its ten digits, while -2147483648 takes
// eleven characters and is refused by setValue.
constexpr size_t kSlotSize = 11; // 10 characters and the terminator

// Parameter names in table order; the index is the slot.
#define GR_ENGINE_PARAMS(X)                                                                                  \
    X(RecognizeHorzStrInVertStr)                                                                             \
    X(RecoveryLangMiss)                                                                                      \
    X(DecideCandByVote)                                                                                      \
    X(CompressSameCand)                                                                                      \
    X(DivTouchDistanceTh)                                                                                    \
    X(CenparmiClassifierType)                                                                                \
    X(UseOnlineLexicon)                                                                                      \
    X(OnlineLexiconApplyWordFreq)                                                                            \
    X(OnlineLexiconLngSubsToRun)                                                                             \
    X(RecognizeDataAreaNoLimitCategory)                                                                      \
    X(UseCenparmiEngine)                                                                                     \
    X(RemoveJapaneseHalfSymbols)                                                                             \
    X(SameCharSizeTh)                                                                                        \
    X(TextColorByTB)                                                                                         \
    X(UseContrastFreeWithNewTB)                                                                              \
    X(NewTBEveryCells)                                                                                       \
    X(KeisenHeightMax)                                                                                       \
    X(SeparatorHeightMax)                                                                                    \
    X(UseLayoutStructure2OnSegmentColorRecognition)                                                          \
    X(ForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition)                                           \
    X(BigCharTh)                                                                                             \
    X(RemoveBigCharOnLayoutStructure)                                                                        \
    X(UseHandTypeCheck)                                                                                      \
    X(OutputHandText)                                                                                        \
    X(RecognizeHandText)                                                                                     \
    X(NewTBOnlyEnglish)                                                                                      \
    X(UseANKSEngine)                                                                                         \
    X(DeskewByANKS)                                                                                          \
    X(DeslantByANKS)                                                                                         \
    X(ForceRowExtractWhenTB)                                                                                 \
    X(RemoveOverlapTBs)                                                                                      \
    X(UseThread)                                                                                             \
    X(TblMaxLabel)                                                                                           \
    X(UseOriginalForPartBinarize)                                                                            \
    X(RegionRecogByExtOcr)                                                                                   \
    X(IsDivideTouchLine)                                                                                     \
    X(ChangeHalfFullByOrient)                                                                                \
    X(UseBigramForStringRecogDp)                                                                             \
    X(FastModeLayoutLabel)                                                                                   \
    X(FastModeBinarization)

// This enum and kNames expand the same list, which keeps slot number and name in step; a parameter
// is added or moved in GR_ENGINE_PARAMS alone.
enum Param {
#define GR_PARAM_ENUM(name) k##name,
    GR_ENGINE_PARAMS(GR_PARAM_ENUM)
#undef GR_PARAM_ENUM
        kParamCount
};
// Adding or dropping a list entry stops the build here until the count is changed too.
static_assert(kParamCount == 40);

// Made from the list entries themselves, so their spelling and letter case are exactly what a
// caller has to pass.
constexpr const char* kNames[kParamCount] = {
#define GR_PARAM_NAME(name) #name,
    GR_ENGINE_PARAMS(GR_PARAM_NAME)
#undef GR_PARAM_NAME
};

// Values stay as text and are parsed at each read. Static storage starts zeroed, so every slot is
// empty, which means its getter's default, even before ENGPRM_initialize has run.
char gEngineParams[kParamCount][kSlotSize];

// An empty slot gives the default. Only the word true, in any letter case, gives 1; other text
// such as 1 or yes gives 0, even for a parameter whose default is 1.
int32_t boolValue(Param p, int32_t defaultValue) {
    const char* slot = gEngineParams[p];
    if (slot[0] == '\0') return defaultValue;
    return strcasecmp(slot, "true") == 0 ? 1 : 0;
}

int32_t intValue(Param p, int32_t defaultValue) {
    const char* slot = gEngineParams[p];
    if (slot[0] == '\0') return defaultValue;
    // Parsing stops at the first character that is not a digit: 12px gives 12, and text with no
    // leading number gives 0 rather than the default.
    const long v = std::strtol(slot, nullptr, 10);
    // Ten characters can exceed 32 bits where long is wider: 9999999999 becomes 2147483647.
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Kind-word bit for each request category bit 0..15.
constexpr int kKindBit[16] = {15, 14, 13, 12, 11, 10, 9, 2, 3, 1, 4, 5, 0, 6, 7, 8};

// kKindBit holds each of 0 to 15 once, so the reordering loses nothing and fromKindWord can undo
// it. For example 0x0081 has bits 0 and 7, which move to bits 15 and 2 and give 0x8004.
uint16_t toKindWord(uint16_t category) {
    uint16_t kind = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (category & (1u << bit)) kind = static_cast<uint16_t>(kind | (1u << kKindBit[bit]));
    return kind;
}

// Inverse of toKindWord through the same table, read the other way: 0x8004 gives back 0x0081. A
// change to kKindBit must keep its entries distinct or the two stop matching.
uint16_t fromKindWord(uint16_t kind) {
    uint16_t category = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (kind & (1u << kKindBit[bit])) category = static_cast<uint16_t>(category | (1u << bit));
    return category;
}

} // namespace

namespace glyphread {
ProfilerHooks gProfilerHooks;
} // namespace glyphread

extern "C" {

// Emptying the slots puts every getter back on its built-in default. The profiler hooks are not
// touched, and the entry lock is not taken here.
void ENGPRM_initialize(void) {
    std::memset(gEngineParams, 0, sizeof gEngineParams);
}

// The slot must have room for kSlotSize bytes. A null or empty value clears it, which brings back
// the getter's default.
void setValue(char* slot, const char* value) {
    if (!value || value[0] == '\0') {
        slot[0] = '\0';
        return;
    }
    size_t n = std::strlen(value);
    if (n > kSlotSize - 1) return; // too long: the slot keeps its text
    std::memcpy(slot, value, n + 1);
}

void vumo_ocr_set_engine_param(const char* name, const char* value) {
    // Taken before the table is touched, so a change of parameter cannot overlap another entry
    // point that holds the lock.
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!name) return;
    // This name has no slot: its value goes straight to the hook, null included, and is dropped
    // when no hook is set. ENGPRM_getText therefore returns an empty text for it.
    if (std::strcmp(name, "EnableProfile") == 0) {
        if (glyphread::gProfilerHooks.enable) glyphread::gProfilerHooks.enable(value);
        return;
    }
    // The match is exact and case-sensitive. An unknown name falls out of the loop and is ignored,
    // and the caller gets no sign of it.
    for (int i = 0; i < kParamCount; ++i) {
        if (std::strcmp(name, kNames[i]) == 0) {
            setValue(gEngineParams[i], value);
            return;
        }
    }
}

// Returns the slot itself, not a copy, so the text changes with a later set or initialisation. A
// null name, an unknown name and an unset parameter all give an empty text and cannot be told
// apart.
const char* ENGPRM_getText(const char* name) {
    for (int i = 0; name && i < kParamCount; ++i)
        if (std::strcmp(name, kNames[i]) == 0) return gEngineParams[i];
    return "";
}

int32_t ENGPRM_isRecognizeHorzStrInVertStr(void) {
    return boolValue(kRecognizeHorzStrInVertStr, 0);
}
int32_t ENGPRM_isRecoveryLangMiss(void) {
    return boolValue(kRecoveryLangMiss, 0);
}
int32_t ENGPRM_isDecideCandByVote(void) {
    return boolValue(kDecideCandByVote, 0);
}
// On unless set: any non-empty text other than true switches it off.
int32_t ENGPRM_isCompressSameCand(void) {
    return boolValue(kCompressSameCand, 1);
}
int32_t ENGPRM_getDivTouchDistanceTh(void) {
    return intValue(kDivTouchDistanceTh, 1000);
}
int32_t ENGPRM_getCenparmiClassifierType(void) {
    return intValue(kCenparmiClassifierType, 1);
}
int32_t ENGPRM_isUseOnlineLexicon(void) {
    return boolValue(kUseOnlineLexicon, 0);
}
int32_t ENGPRM_isOnlineLexiconApplyWordFreq(void) {
    return boolValue(kOnlineLexiconApplyWordFreq, 1);
}
// The default of -1 lies outside the counts and can also be set explicitly as text.
int32_t ENGPRM_getOnlineLexiconLngSubsToRun(void) {
    return intValue(kOnlineLexiconLngSubsToRun, -1);
}
// Set under the name RecognizeDataAreaNoLimitCategory, whose word order differs from this
// function's.
int32_t ENGPRM_isNoLimitCategoryInRecognizeDataArea(void) {
    return boolValue(kRecognizeDataAreaNoLimitCategory, 0);
}
int32_t ENGPRM_isUseCenparmiEngine(void) {
    return boolValue(kUseCenparmiEngine, 1);
}
int32_t ENGPRM_isRemoveJapaneseHalfSymbols(void) {
    return boolValue(kRemoveJapaneseHalfSymbols, 0);
}
// Read as floating point without a range check; text that is no number gives 0.0, not 0.3. The
// slot limit applies here too: 0.33333333 fits with ten characters, one more digit is refused and
// the earlier value stays.
double ENGPRM_getSameCharSizeTh(void) {
    const char* slot = gEngineParams[kSameCharSizeTh];
    return slot[0] == '\0' ? 0.3 : std::strtod(slot, nullptr);
}
int32_t ENGPRM_isTextColorByTB(void) {
    return boolValue(kTextColorByTB, 0);
}
int32_t ENGPRM_isUseContrastFreeWithNewTB(void) {
    return boolValue(kUseContrastFreeWithNewTB, 1);
}
int32_t ENGPRM_isNewTBEveryCells(void) {
    return boolValue(kNewTBEveryCells, 1);
}
int32_t ENGPRM_getKeisenHeightMax(void) {
    return intValue(kKeisenHeightMax, 0);
}
int32_t ENGPRM_getSeparatorHeightMax(void) {
    return intValue(kSeparatorHeightMax, 0);
}
int32_t ENGPRM_isUseLayoutStructure2OnSegmentColorRecognition(void) {
    return boolValue(kUseLayoutStructure2OnSegmentColorRecognition, 0);
}
int32_t ENGPRM_isForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition(void) {
    return boolValue(kForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition, 0);
}
int32_t ENGPRM_getBigCharTh(void) {
    return intValue(kBigCharTh, 0);
}
// The parameter name to set is RemoveBigCharOnLayoutStructure, without the word Garbage.
int32_t ENGPRM_isRemoveBigGarbageCharOnLayoutStructure(void) {
    return boolValue(kRemoveBigCharOnLayoutStructure, 0);
}
int32_t ENGPRM_isUseHandTypeCheck(void) {
    return boolValue(kUseHandTypeCheck, 0);
}
int32_t ENGPRM_isOutputHandText(void) {
    return boolValue(kOutputHandText, 0);
}
int32_t ENGPRM_isRecognizeHandText(void) {
    return boolValue(kRecognizeHandText, 1);
}
int32_t ENGPRM_isNewTBOnlyEnglish(void) {
    return boolValue(kNewTBOnlyEnglish, 0);
}
int32_t ENGPRM_isUseANKSEngine(void) {
    return boolValue(kUseANKSEngine, 0);
}
int32_t ENGPRM_isDeskewByANKS(void) {
    return boolValue(kDeskewByANKS, 0);
}
int32_t ENGPRM_isDeslantByANKS(void) {
    return boolValue(kDeslantByANKS, 0);
}
int32_t ENGPRM_isForceRowExtractWhenTB(void) {
    return boolValue(kForceRowExtractWhenTB, 0);
}
int32_t ENGPRM_isRemoveOverlapTBs(void) {
    return boolValue(kRemoveOverlapTBs, 1);
}
int32_t ENGPRM_isUseThread(void) {
    return boolValue(kUseThread, 0);
}
// Parsed as unsigned instead of through intValue, which would clamp 4294967295 to 2147483647; that
// largest 32-bit value just fits the slot.
uint32_t ENGPRM_getTableMaxLabel(void) {
    const char* slot = gEngineParams[kTblMaxLabel];
    return slot[0] == '\0' ? 0u : static_cast<uint32_t>(std::strtoul(slot, nullptr, 10));
}
int32_t ENGPRM_isUseOriginalForPartBinarize(void) {
    return boolValue(kUseOriginalForPartBinarize, 1);
}
int32_t ENGPRM_isRegionRecogByExtOcr(void) {
    return boolValue(kRegionRecogByExtOcr, 0);
}
int32_t ENGPRM_isDivideTouchLine(void) {
    return boolValue(kIsDivideTouchLine, 1);
}
int32_t ENGPRM_isChangeHalfFullByOrient(void) {
    return boolValue(kChangeHalfFullByOrient, 0);
}
int32_t ENGPRM_isUseBigramForStringRecogDp(void) {
    return boolValue(kUseBigramForStringRecogDp, 0);
}
int32_t ENGPRM_isFastModeLayoutLabel(void) {
    return boolValue(kFastModeLayoutLabel, 1);
}
int32_t ENGPRM_isFastModeBinarization(void) {
    return boolValue(kFastModeBinarization, 1);
}

// Fills the sub-engine form of a request. The pixel bits, the code list and the callback are
// stored as given, so what they point to must outlive the use of out. If image, param or out is
// null, nothing is written.
void vumo_ocr_set_sub_engine_parameters(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM* param,
                                        VUMOOCR_SUBENGINE_PARAM* out, const uint16_t* codes,
                                        uint16_t codeCount) {
    if (!image || !param || !out) return;
    const VUMOOCR_AREA& a = image->area;
    // Corner order is top left, top right, bottom left, bottom right;
    // vumo_ocr_set_main_engine_parameters relies on it when it rebuilds the area.
    out->corners[0][0] = a.left;
    out->corners[0][1] = a.top;
    out->corners[1][0] = a.right;
    out->corners[1][1] = a.top;
    out->corners[2][0] = a.left;
    out->corners[2][1] = a.bottom;
    out->corners[3][0] = a.right;
    out->corners[3][1] = a.bottom;
    out->word0 = 0;
    // The caller must set this pointer beforehand, to a record to be filled or to null, in which
    // case the image part is skipped.
    if (VUMOOCR_SUBENGINE_IMAGE* d = out->image) {
        d->bits = image->bits;
        // The right edge is inclusive, hence the 1: right 639 gives width 640. The width runs from
        // column 0 to the area's edge, whereas the height covers all rows of the image.
        d->width = static_cast<uint16_t>(a.right + 1);
        d->height = image->rows;
        d->rowBytes = image->rowBytes;
        d->reserved = 0;
        d->xResolution = image->resolution;
        d->yResolution = image->resolution;
    }
    out->word1 = 0x40000;
    out->one = 1;
    // Only the low 16 category bits have a place in the kind word; the upper half travels in
    // categoryHigh.
    out->kind = toKindWord(static_cast<uint16_t>(param->category & 0xFFFF));
    out->zero = 0;
    // Modes 0, 1 and 2 become 2, 3 and 1, and any other mode is treated as 0. The reverse
    // conversion must be changed together with this mapping.
    switch (param->mode) {
    case 0:
        out->mode = 2;
        break;
    case 1:
        out->mode = 3;
        break;
    case 2:
        out->mode = 1;
        break;
    default:
        out->mode = 2;
        break;
    }
    out->codes = codes;
    out->codeCount = codeCount;
    // Category 0x00120081 is split into 0x0012 here and 0x0081 below.
    out->categoryHigh = static_cast<uint16_t>(param->category >> 16);
    out->categoryLow = static_cast<uint16_t>(param->category & 0xFFFF);
    // Set only when the low two bits are exactly 1: a postProcess of 5 gives 1, while 2 and 3 give
    // 0.
    out->languageFlag = (param->postProcess & 3) == 1 ? 1 : 0;
    out->callback = param->callback;
}

// Reverse conversion, which writes into the caller's image and param. It is not an exact inverse:
// some category bits, the other postProcess bits and unknown modes do not survive a round trip.
void vumo_ocr_set_main_engine_parameters(VUMOOCR_IMAGE* image, VUMOOCR_PARAM* param,
                                         const VUMOOCR_SUBENGINE_PARAM* sub) {
    if (!image || !param || !sub) return;
    // Without an image record the caller's resolution, row size, row count and bits stay as they
    // are, while the area below is still replaced.
    if (const VUMOOCR_SUBENGINE_IMAGE* d = sub->image) {
        // The request has one resolution for both axes, so the larger one is kept.
        image->resolution = d->xResolution > d->yResolution ? d->xResolution : d->yResolution;
        image->rowBytes = d->rowBytes;
        image->rows = d->height;
        image->bits = d->bits;
    }
    auto lesser = [](uint16_t a, uint16_t b) { return a < b ? a : b; };
    auto greater = [](uint16_t a, uint16_t b) { return a > b ? a : b; };
    // Each side takes the outermost of its two corners, so a slanted quadrilateral gets its
    // enclosing rectangle: left corners at 10 and 14 give 10, right corners at 200 and 205 give
    // 205.
    image->area.left = lesser(sub->corners[0][0], sub->corners[2][0]);
    image->area.top = lesser(sub->corners[0][1], sub->corners[1][1]);
    image->area.right = greater(sub->corners[1][0], sub->corners[3][0]);
    image->area.bottom = greater(sub->corners[2][1], sub->corners[3][1]);
    // Only the reference is dropped; nothing is freed, so a list held here must still be reachable
    // by its owner.
    image->outAreas = nullptr;
    image->outAreaCount = 0;
    std::memset(image->reserved, 0, sizeof image->reserved);

    // Undoes the forward mapping: 3, 2 and 1 become 1, 0 and 2. Any other value also ends as 2.
    param->mode = sub->mode == 3 ? 1 : (sub->mode == 2 ? 0 : 2);
    // The low half is rebuilt from the kind word; categoryLow is not read. Bit 15 alone gives 1,
    // the same as the table would, and an empty word gives 0.
    uint32_t category;
    if (sub->kind & 0x7FFF)
        category = fromKindWord(sub->kind);
    else
        category = (sub->kind & 0x8000) ? 1u : 0u;
    const uint32_t high = sub->categoryHigh;
    // Bits 4 to 6 of the upper half are dropped, which are category bits 20 to 22. With 0x0012
    // only 0x0002 remains, so 0x00120081 comes back as 0x00020081.
    if (high & 0xFF8F) category |= ((high & 0x000F) << 16) | ((high & 0xFF80) << 16);
    param->category = category;
    // Flags below 4 fit the two bits that the forward conversion tests; 4 and above become 0. The
    // whole field is overwritten, so earlier higher bits are lost.
    param->postProcess = static_cast<uint8_t>(sub->languageFlag < 4 ? sub->languageFlag : 0);
    param->callback = sub->callback;
}

} // extern "C"
