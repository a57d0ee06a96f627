// The crop-library searches and cut that the multi-document entries call; tests replace them.
#pragma once

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

namespace qvfw {

struct MultiDocHooks {
    int32_t (*getDocPosMulti)(KELVAIMG*, KELVAGDPINFO*, int32_t, KELVAIMG*, KELVAMULTIDOCPOS*);
    int32_t (*multiGetPos)(KELVAIMG*, KELVAMULTIPOS*);
    OSErr (*whiteMultiCrop)(QVIMG*, ImageDescriptionExHandle, int32_t, QVIMG**, int32_t*, KELVADOCPOS);
    OSErr (*digMultiCrop)(QVIMG*, ImageDescriptionExHandle, int32_t, QVIMG**, KELVADIGPOS);
    int32_t (*digGetPosArea)(KELVAIMG*, KELVADIGPOS*, KELVADIGPOS*);
    int32_t (*digGetPrm)(KELVAIMG*, KELVAIMG*, KELVADIGPOS*);
    int32_t (*digCrop)(KELVAIMG*, KELVAIMG*, KELVADIGPOS*);
};
// Starts with the crop library's entries (null when absent).
// The corners of a position relabelled for a text direction (1, 2, 3; others leave them).
KELVADIGPOS RelabelForDirection(const KELVADIGPOS& pos, int32_t direction);
MultiDocHooks& multiDocHooks();

} // namespace qvfw
