// Internal interface of the one-page pipeline: the language settings, the page judgements and
// corrections, the OCR bridge, the title files and the common processing of a side.
#pragma once

#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>
#include <kelvatitle/KelvaTitle.h>
#include <ocrhub/OcrResults.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BoundingBox; // a face of the photo library

namespace qvfw {

// ---- Languages of the recognitions ----
constexpr int kLangListSize = 22;

struct LangSetting {
    int32_t requested;
    int32_t effective;
    int32_t count;
    int32_t list[kLangListSize];
    int32_t requestedCountry;
    int32_t countryCount;
    int32_t countries[11];
    int32_t requestedSecond;
    int32_t effectiveSecond;
    int32_t secondCount;
    int32_t secondList[kLangListSize];
};

enum LangKind { kLangDocument = 0, kLangCard = 1, kLangReceipt = 2, kLangPhoto = 3, kLangFifth = 4 };

struct LangAllSettings {
    uint8_t valid;
    int32_t initial;
    int32_t detected;
    LangSetting kinds[5];
};

// One kind's OCR setting: language, country, second language.
struct KindOcrSetting {
    int32_t language, country, second;
};

int32_t JudgeOCRLang(int32_t code, int32_t keep);
// The language a receipt's fields are read in when its settings name none: the judged one, except that
// Chinese and Korean are taken only on a machine of that language and are read in Japanese otherwise,
// whose reading keeps Latin letters as printed where the Chinese and Korean ones give full-width forms.
int32_t ReceiptFieldsLanguage(int32_t detected, int32_t machine);
void SettingLangageTable(int32_t requested, int32_t fallback, bool single, int32_t* count, int32_t* list);
void ConsiderOCRPackInfo(int32_t* count, int32_t* list, QC_OCRPACK_INFO pack);
// The OCR language-package handler (libQvSvcOCRHandler.so in the library folder): loaded once,
// closed again by the release; whether a language of the handler's ids has a package installed
// (the handler must be loaded first; without it no language has one).
bool loadOCRHandleModule();
void releaseOCRHandle();
bool isLanguagePackInstall(int32_t languageId);
void SettingReceiptCountryTable(int32_t requested, int32_t language, int32_t* count, int32_t* list);
void JudgeLangSetting(int32_t requested, int32_t country, int32_t second, int32_t detected, bool single,
                      LangSetting* out, QC_OCRPACK_INFO pack);
void JudgeLangAllSettings(int32_t detected, LangAllSettings* all, const KindOcrSetting kinds[5],
                          QC_OCRPACK_INFO pack);
// The five kinds' settings of a page parameter record (document, card, receipt, photo, automatic).
void KindSettingsOf(const QVSVC_IMAGE_PARAMS_ALL* params, KindOcrSetting out[5]);
int32_t ConvertCardTypeRAVODAtoIF(int32_t type);
int32_t ConvertReceiptTypeRAVODAtoIF(int32_t type);
int32_t ConvertResoIDtoVALUE(int32_t id);
int32_t JudgeDecidedResolution(int32_t resolution, ImageDescriptionExHandle desc);
int32_t ConvMMToPix(int32_t mm, double resolution);
int32_t ConvertRotationImageToOCRResult(int32_t rotation);
void ResizeOCRResultSrcToDst(int32_t target, int32_t source, _OcrPageResults* results);
int32_t ExtnXferQvImgGetSearchableOCR(QVIMG* image, ImageDescriptionExHandle desc,
                                      const LangAllSettings* settings, int32_t count, const int32_t* list,
                                      int32_t resolution, int32_t titleRequest, int32_t fileRequest,
                                      _OcrPageResults* a, _OcrPageResults* b, QcImgProcRes* res,
                                      const char* earlierA, const char* earlierB);

// Whether the program lets a sheet's two sides be worked on at once, a thread each.
bool SidesAtOnce();
// Runs `other` on the process's thread for a sheet's second side while `own` runs on the calling
// thread; returns when both have run. One sheet at a time uses it.
void WithSideThread(const std::function<void()>& other, const std::function<void()>& own);

// ---- OCR wrapper and result-file forwarders (-4960 when the library or entry is missing) ----
int32_t wrpSetLanguage(int32_t count, const int32_t* list, int32_t flag);
int32_t wrpSetCountry(int32_t count, const int32_t* list);
// Lets the engine of these languages get ready for `pages` pages read at once; 0 also without the entry.
int32_t wrpPrepareLanguage(int32_t count, const int32_t* list, int32_t pages);
int32_t wrpGetLayoutAndAllText(KELVAIMG* image, int32_t device, _OcrPageResults* a, _OcrPageResults* b);
int32_t wrpGetCardInfo(KELVAIMG* image, int32_t device, _OcrPageResults* results, uint8_t flag);
int32_t wrpGetReceiptInfo(KELVAIMG* image, int32_t device, int32_t layout, _OcrPageResults* results,
                          uint8_t flag);
int32_t wrpDelResLayout(_OcrPageResults* results);
int32_t SaveOCRResultFile(_OcrPageResults* results, const char* path);
int32_t LoadOCRResultFile(const char* path, _OcrPageResults* results);

// ---- Title, card and receipt files and extraction ----
// Title result of the title library (its own record): the title candidates are item lines with their
// rectangle, score and text; the date candidates add year, month and day.
using ::KELVATITLERES;

// The three files are UTF-8 text, written whole through a temporary file and a rename: 0, 1 when memory
// runs out, kQvErrResultFile when the file cannot be written.
int32_t SaveDocumentTitleInfo(int32_t width, int32_t height, int32_t resolution, int32_t language,
                              int32_t recognitionResolution, const KELVATITLERES* title, const char* path);
int32_t SaveCardMetaInfo(int32_t width, int32_t height, int32_t resolution, int32_t language,
                         const QcImgProcRes* res, const char* path);
int32_t SaveReceiptMetaInfo(int32_t width, int32_t height, int32_t resolution, int32_t language,
                            const QcImgProcRes* res, const char* path);
// The card and receipt files sit beside the meta path with its last character replaced by "_".
std::string CardFilePath(const char* metaPath);
void DeleteTABandRETURN(wchar_t* text);
int32_t CopyOCRText(wchar_t* text, wchar_t** out);
bool DocTypeEScanCheck(const QVSVC_IMAGE_PARAMS_ALL* params, int32_t kind);
bool MakeSRGBAnotherBuffer(QVIMG* image, QVIMG** copy, ImageDescriptionExHandle desc, bool gamma,
                           bool sharpen);
int32_t ExtnXferQvImgGetTitle(QVIMG* image, ImageDescriptionExHandle desc, QcImgProcRes* res,
                              _OcrPageResults* layout, KELVATITLERES* title, const LangAllSettings* settings);
int32_t ExtnXferQvImgGetTitleForCard(QVIMG* image, ImageDescriptionExHandle desc,
                                     const LangAllSettings* settings, QcImgProcRes* res, const char* path);
int32_t ExtnXferQvImgGetTitleForReceipt(QVIMG* image, ImageDescriptionExHandle desc,
                                        const LangAllSettings* settings, QcImgProcRes* res, const char* path);
int32_t CheckReceiptType(QVIMG* image, ImageDescriptionExHandle desc, int32_t front, int32_t back,
                         const LangAllSettings* settings, int32_t mode);
int32_t ExtnXferQvImgJudgeDocumentTypeEx(QVIMG* face, ImageDescriptionExHandle hFace, QVIMG* back,
                                         ImageDescriptionExHandle hBack, int32_t requested,
                                         int32_t frontParam, int32_t backParam,
                                         const LangAllSettings* settings, _OcrPageResults* faceResults,
                                         _OcrPageResults* backResults, int32_t* judged, void* unused,
                                         uint8_t setLanguage);
int32_t TitleDelResult(KELVATITLERES* title);
bool CheckAreaSize(KELVAIMG image, RECT_QV* area);
bool getQC_OCRPACK_INFO();

// ---- Page judgements and corrections ----
int32_t ExtnXferQvImgCorrectDirection(QVIMG** image, ImageDescriptionExHandle desc, QVIMG** grey,
                                      ImageDescriptionExHandle greyDesc, LangAllSettings* settings,
                                      int32_t directionType, uint8_t flags, uint8_t front, int32_t mask,
                                      int32_t width, int32_t height, QvSheetRes* sheet, int32_t* language,
                                      int32_t* direction);
int32_t ExtnXferQvImgJudgeBlankPageMem(QVIMG* face, ImageDescriptionExHandle hFace, QVIMG* back,
                                       ImageDescriptionExHandle hBack, uint8_t merged, uint8_t showThrough,
                                       uint8_t* blank);
int32_t ExtnXferQvImgGetContentsSkewAngle(QVIMG* grey, ImageDescriptionExHandle desc, float* angle);
int32_t QvSvcReplacementPoint(uint8_t front, int32_t width, int32_t height, QvSheetRes* sheet, int32_t type);
uint32_t CalcNeedRotateAngle(uint8_t on, uint8_t setting, int32_t detected, int32_t kind, uint8_t front);
int32_t ConvertColorMode2QVSVC(int32_t mode);
struct PageSwitches {
    uint8_t sRGB = 0, emphasis = 0, cardGamma = 0, title = 0, straighten = 0, escan = 0, showThrough = 0;
};
int32_t CheckEachConfig(const QVSVC_IMAGE_PARAMS_ALL* params, QcImgProcRes* face, QcImgProcRes* back,
                        QvPageConfig* config, PageSwitches* sw, int32_t bestFace, int32_t bestBack,
                        uint8_t merged);
struct EraseRecord {
    int32_t erased, side, width;
};
int32_t ExtnXferQvImgEraseEdgeShadow(QVIMG* image, ImageDescriptionExHandle desc, uint8_t front,
                                     EraseRecord* erase, const QvCropRec* crop, const QcImgProcRes* res);
int32_t ExtnXferQvImgEraseColorBorder(QVIMG* image, ImageDescriptionExHandle desc);
int32_t ExtnXferQvImgCorrectContentsDeskew(QVIMG** image, ImageDescriptionExHandle desc, float angle);
bool CheckCarrierSheetBCSSize(const QVIMG* image, ImageDescriptionExHandle desc);
// Light smoothing of a 24-bit page (0, 9 without work memory, -1001 for another page).
int32_t DoUSM_Firm(KELVAIMG* image);
int32_t ExtnXferQvImgUSMFirm(QVIMG* image, ImageDescriptionExHandle desc);
// Cuts the black margin through the crop plug-in: 0 or 0xF0000001.
int32_t ExtnXferQvImgBlackCrop(QVIMG** image, ImageDescriptionExHandle desc);
// Saturation limit of colour fringes of one model's 600-dpi pages.
int32_t AdjustSATForOssian(const KELVAIMG* image, uint8_t* destination);
int32_t ExtnXferQvImgEraseColorBorderHawthorn(QVIMG* image, ImageDescriptionExHandle desc);
int32_t QvSvcWriteQVIMGToFile(QVIMG* image, ImageDescriptionExHandle desc, const char* path);
// A quarter turn of a page: 270, 180 or 90 degrees for codes 1, 2 and 3; the turned image replaces the
// one in the slot. -41 comes back as 9.
int32_t TurnPage(QVIMG** image, ImageDescriptionExHandle desc, int32_t code, const char* function);
// Relabels the four corners of a position for a turn type (2: 270, 3: 180, 4: 90 degrees).
void RelabelCorners(QvDigPos* pos, int32_t type);
// The dark level of a black-and-white brightness (0 to 255): -5 to 5.
int32_t DarkLevelForBrightness(uint8_t brightness);

// ---- Common processing of both sides ----
struct CommonSide {
    QVIMG* image;
    ImageDescriptionExHandle desc;
    float skew;
    QcImgProcRes* res;
    uint8_t cropSuccess;
    int32_t resolution;
    int32_t bestDepth;
    QvCropRec* crop;
    int32_t fixedRotation;
    int32_t photoOrientation;
    std::vector<BoundingBox>* faces; // the side's faces for red-eye correction (kept by the caller)
};
struct CommonArgs {
    CommonSide face, back;
    QvImgInfoEx** faceOut;
    QvImgInfoEx** backOut;
    uint8_t sRGB, emphasis, cardGamma, darkMode, straighten, sharpenMode, escan, showThrough;
    QVSVC_IMAGE_PARAMS_ALL* params;
    QvPageConfig* config;
    QvSheetRes* sheet;
    uint32_t startTime;
    uint8_t redEye, fading, automatic;
    int32_t kind;
    int32_t toneType;
};
// Takes over every image, handle and analysis record of args, whatever the result.
int32_t GetQvCommonImgProcEx(CommonArgs& args);
// The fixed tone table of a tone type 2, 3 or 4, else null.
const uint8_t* ToneTypeTable(int32_t toneType);

// ---- Process-wide pipeline state ----
extern uint8_t g_bSharpness;
extern uint8_t g_u8USMParam;
extern int32_t nMultiCropSuccessCount;

// Microseconds of the monotonic clock, low 32 bits.
uint32_t NowMicros();
// Frees an analysis record with its buffers; null is ignored.
void FreeImgProcRes(QcImgProcRes* res);
// Frees a position record with the buffers of its pointer arrays.
void FreeDigPos(QvDigPos* pos);
// Tests make the n-th allocation of the pipeline fail (0: none); AllocationFails counts one allocation.
void SetAllocationFailure(int n);
bool AllocationFails();
// A zero-filled block, or null (also when an injected failure is due).
void* PipelineCalloc(size_t count, size_t size);
// A copy of a description in a new handle, or null.
ImageDescriptionExHandle CopyDescHandle(ImageDescriptionExHandle desc);
// A copy of an image with its pixels, or null.
QVIMG* CopyQVIMG(const QVIMG* image);

} // namespace qvfw
