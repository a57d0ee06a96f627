// The framework's colour-mode and blank-page entries: the user's colour mode, or the automatic
// judgement, and the blank-page answer with the retry rules of a two-sided sheet.
#include "Internal.h"

#include "Crop.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

namespace qvfw {
namespace {

// The colour-dot detector of the scanner series.
int32_t SeriesDotMode(uint8_t series) {
    switch (series) {
    case 4:
    case 5:
    case 8:
        return kColorDotCIS;
    case 7:
        return kColorDot3CIS;
    default:
        return kColorDotPlain;
    }
}

// 32 colour, 1 black and white, 8 grey, 0 for an unknown mode; -1 for automatic.
int32_t FixedMode(uint8_t colorMode) {
    // -1 sends the caller on to the automatic judgement, while 0 is an answer in itself and is
    // returned as it is.
    switch (colorMode) {
    case 0:
        return -1;
    case 1:
        return 32;
    case 2:
        return 1;
    case 3:
        return 8;
    default:
        return 0;
    }
}

} // namespace
} // namespace qvfw

extern "C" {

int32_t QvSvcIsColorMode(QVIMG* colour, ImageDescriptionExHandle colourDesc, QVIMG* grey,
                         ImageDescriptionExHandle greyDesc, uint8_t front, QvBlankInfo* blank,
                         QVSVC_IMAGE_PARAMS* params) {
    using namespace qvfw;
    if (blank == nullptr || params == nullptr) return 0;
    // In a retry pass the image is not judged again: the mode stored for this side in the first
    // pass is returned, so both passes agree. The flags are set by QvSvcIsWhitePage.
    if (blank->bRetry != 0 || blank->bRetryBack != 0)
        return front != 0 ? blank->nColorModeFront : blank->nColorModeBack;
    int32_t mode = FixedMode(params->ucColorMode);
    if (mode < 0) {
        const uint8_t model = globalParams().ucHardWareType;
        const bool facing =
            params->bUniteImage == 1 && params->nUniteProcType == 0 && params->bDoubleFace != 0;
        const bool level = !(model >= 14 && model <= 16);
        mode = QDGetColorMode(colour, colourDesc, grey, greyDesc, facing ? 1 : 0,
                              SeriesDotMode(state().series), level ? 1 : 0);
        // This applies to the automatic judgement alone; a black and white mode chosen by the user
        // stays 1.
        if (params->bMonoToGray == 1 && mode == 1) mode = 8;
    }
    (front != 0 ? blank->nColorModeFront : blank->nColorModeBack) = uint8_t(mode);
    return mode;
}

// Works without a sheet record: nothing is stored and there is no retry rule. The level argument
// is switched off for more models than in QvSvcIsColorMode, 14 to 19 and 50 to 52.
int32_t QvSvcIsColorMode_Dazu(QVIMG* colour, ImageDescriptionExHandle colourDesc, QVIMG* grey,
                              ImageDescriptionExHandle greyDesc, uint8_t flag, uint8_t colorMode) {
    using namespace qvfw;
    const int32_t mode = FixedMode(colorMode);
    if (mode >= 0) return mode;
    const uint8_t model = globalParams().ucHardWareType;
    const bool level = !((model >= 14 && model <= 19) || (model >= 50 && model <= 52));
    return QDGetColorMode(colour, colourDesc, grey, greyDesc, flag, SeriesDotMode(state().series),
                          level ? 1 : 0);
}

// Returns 1 for a blank side and tells through *keep whether the side is to be kept. The front
// must be judged before the back, since the back's decision compares both stored results.
uint8_t QvSvcIsWhitePage(QVIMG* image, ImageDescriptionExHandle desc, uint8_t front, QvBlankInfo* blank,
                         QVSVC_IMAGE_PARAMS* params, uint8_t* keep) {
    using namespace qvfw;
    // Keeping is the default, so the early exits below never drop a page.
    if (keep != nullptr) *keep = 1;
    if (blank == nullptr || params == nullptr) return 0;
    uint8_t discard = 1;
    uint8_t& keepSide = keep != nullptr ? *keep : discard;
    uint8_t answer;
    if (blank->bRetry != 0 || blank->bRetryBack != 0) {
        answer = front != 0 ? blank->bBlankFront : blank->bBlankBack;
    } else {
        // With either of these codes the paper length is not passed on; the detector gets 0 and
        // the automatic flag instead.
        const bool automaticSize = params->u32PageSizeCode == 0x8001 || params->u32PageSizeCode == 0x8003;
        uint32_t index = 0;
        const int32_t result = QDIsWhitePage(image, desc, automaticSize ? 0 : int32_t(params->ulPaperLength),
                                             &index, automaticSize ? 1 : 0, 0, 0);
        answer = result == 1 ? 1 : 0;
        (front != 0 ? blank->bBlankFront : blank->bBlankBack) = answer;
        (front != 0 ? blank->ulNWPIFront : blank->ulNWPIBack) = index;
    }
    // Without blank skipping a blank side is still reported as blank, but it is kept.
    if (answer == 0 || params->bBlankSkip != 1) return answer;
    if (front != 0) {
        // A blank front is dropped in the first pass and kept in the pass that bRetry asked for.
        if (blank->bRetry == 0) keepSide = 0;
        return answer;
    }
    if (blank->bRetryBack != 0) return answer;
    // The front has content, so dropping the back still leaves a page of this sheet.
    if (blank->bBlankFront == 0) {
        keepSide = 0;
    } else if (blank->ulNWPIFront == blank->ulNWPIBack) {
        // Both sides are blank with equal indexes: 40 and 40 ask for both sides again, while 0 and
        // 0 drop the whole sheet without a retry.
        if (blank->ulNWPIFront != 0) blank->bRetry = blank->bRetryBack = 1;
        keepSide = 0;
    } else if (blank->ulNWPIFront > blank->ulNWPIBack) {
        // With 50 in front and 30 behind, the front alone is asked for again and the back is
        // dropped.
        blank->bRetry = 1;
        blank->bRetryBack = 0;
        keepSide = 0;
    } else {
        // With 30 in front and 50 behind, the back is kept at once and no retry is needed.
        blank->bRetry = blank->bRetryBack = 0;
    }
    return answer;
}

int32_t QvSvcRotateImageWithIPP(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t flag,
                                double angle) {
    return qvfw::RotateImageWithIPP(page, desc, out, flag, angle);
}

} // extern "C"
