// Entries the pipeline reaches in the framework's crop, unite and shadow units and in the libraries the
// framework links. They are bound weakly: an entry whose unit or library is not part of this build is
// null, and the pipeline then treats the step as failed (or skipped where the step may be).
#pragma once

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <cstdint>

#define QVFW_WEAK __attribute__((weak))

namespace qvfw {

// Sheet-fed crop of one side: 0 (the page has been disposed and *cut holds the cut), -50, 9 memory,
// 4097 search memory, 1 other failure, -108.
OSErr PaperCrop_Dazu(QVIMG* page, ImageDescriptionExHandle desc, int32_t wholePage, int32_t front,
                     int32_t series, int64_t* points, double widthMm, double heightMm, QVIMG** cut,
                     int32_t streakLevel, int32_t twoStep, int32_t* streakFlag, int32_t nonSeparate,
                     KELVADOCPOS* pos, int32_t altSensor) QVFW_WEAK;
// Overhead crop found on the search page (may be null) and cut from the page.
OSErr PaperDigCrop_Dazu(QVIMG* page, QVIMG* searchPage, ImageDescriptionExHandle desc, KELVADIGPOS* pos,
                        QVIMG** cut, QVSVC_IMAGE_PARAMS_ALL* params) QVFW_WEAK;
OSErr PaperDigCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, KELVADIGPOS* pos,
                               QVIMG** cut) QVFW_WEAK;
OSErr QvSvcBookletCarrierSheetImage(QVIMG** out, QVIMG* image, ImageDescriptionExHandle desc, QVIMG* second,
                                    ImageDescriptionExHandle secondDesc, int32_t zero, int32_t one,
                                    int64_t uniteRecord[2], ImageDescriptionExHandle* outDesc) QVFW_WEAK;
void QDEraseShadow(QVIMG* image, ImageDescriptionExHandle desc, int32_t side, int32_t width) QVFW_WEAK;
struct KelvaRotateIn {
    double angle;
    int32_t mode;
};
struct KelvaRotateOut {
    int32_t reserved[4];
};
int32_t kelva_rotate_f(KELVAIMG* src, KelvaRotateIn in, KELVAIMG* dst, KelvaRotateOut* out) QVFW_WEAK;

} // namespace qvfw

extern "C" {

// Blank-page plug-in.
struct DetectBlankPageParam {
    int32_t nMode;
    int32_t nSensitivity;
    int32_t nFilterSize;
    int32_t nReserved;
    uint8_t reserved[16];
};
int ZarnIpunitProcess_DetectBlankPage_YRMA(KELVAIMG* face, KELVAIMG* back, int* result,
                                           DetectBlankPageParam param) QVFW_WEAK;
// Orientation plug-in.
int ZarnIpunitProcess_DetectOrientation_YRMA(KELVAIMG* image, int* result) QVFW_WEAK;
// The same with the share of Korean lines among the page's CJK lines in result[2], in thousandths.
int ZarnIpunitProcess_DetectOrientationScript_YRMA(KELVAIMG* image, int* result) QVFW_WEAK;
// Streak library: colour border.
int RobinColorBorder(KELVAIMG* image) QVFW_WEAK;
// Crop plug-in.
int32_t ZarnIpunitProcess_Crop(KELVAIMG* image, uint64_t param, int32_t flag, KELVAIMG** result) QVFW_WEAK;

// Sheet-fed and overhead crop libraries.
int32_t KelvaGetDocPosMulti(KELVAIMG* page, KELVAGDPINFO* info, int32_t mode, KELVAIMG* unused,
                            KELVAMULTIDOCPOS* out) QVFW_WEAK;
int32_t KelvaMultiGetPos(KELVAIMG* page, KELVAMULTIPOS* out) QVFW_WEAK;
int32_t KelvaDigGetPosArea(KELVAIMG* page, KELVADIGPOS* area, KELVADIGPOS* out) QVFW_WEAK;
int32_t KelvaDigGetPrm(KELVAIMG* page, KELVAIMG* cut, KELVADIGPOS* pos) QVFW_WEAK;
int32_t KelvaDigCrop(KELVAIMG* page, KELVAIMG* cut, KELVADIGPOS* pos) QVFW_WEAK;
OSErr ExtnXferQvImgDigMultiCrop(QVIMG* page, ImageDescriptionExHandle desc, int32_t unused, QVIMG** cut,
                                KELVADIGPOS pos) QVFW_WEAK;
OSErr ExtnXferQvImgWhiteMultiCrop(QVIMG* page, ImageDescriptionExHandle desc, int32_t streak, QVIMG** cut,
                                  int32_t* streakFlag, KELVADOCPOS pos) QVFW_WEAK;

// Title library.
int KelvaTitleSetLanguage(int32_t language, int32_t initial) QVFW_WEAK;
int KelvaTitleGetTitle(_OcrPageResults* results, KELVAIMG* image, KELVATITLERES* title) QVFW_WEAK;
int KelvaTitleDelResult(KELVATITLERES* title) QVFW_WEAK;
int KelvaTitleGetDoctyp_DoubleSide(_OcrPageResults* face, _OcrPageResults* back, KELVAIMG* faceImage,
                                   KELVAIMG* backImage, KELVAIMGINFO* faceInfo, KELVAIMGINFO* backInfo,
                                   KELVADOCTYPPRM* parameters, KELVADOCTYPRES* result,
                                   uint8_t keywordCheck) QVFW_WEAK;
int KelvaTitleDelDoctypResult(KELVADOCTYPRES* result) QVFW_WEAK;

// Stitching library (64-bit status: lowest byte 1 or bits 24 to 31 set is a failure).
struct SCANIMAGE {
    int32_t width, height, rowBytes;
    uint8_t* pixels;
    int32_t depth, resolution;
};
struct IMAGEPAIRINFO {
    int32_t leftId, leftRotation, rightId, rightRotation;
    double score;
};
uint64_t RegisterImage(void* handle, int32_t* id, SCANIMAGE* image) QVFW_WEAK;
uint64_t DeleteRegisteredImage(void* handle, int32_t id) QVFW_WEAK;
uint64_t SearchImagePair_alloc(void* handle, IMAGEPAIRINFO** pairs, int32_t* count) QVFW_WEAK;
uint64_t SearchImagePair_free(void* handle, IMAGEPAIRINFO* pairs) QVFW_WEAK;
uint64_t Concatenate2Images(void* handle, SCANIMAGE* out, double* value, SCANIMAGE* first, int32_t firstId,
                            int32_t firstRotation, SCANIMAGE* second, int32_t secondId,
                            int32_t secondRotation) QVFW_WEAK;

} // extern "C"
