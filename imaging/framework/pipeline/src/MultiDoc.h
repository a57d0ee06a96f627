// The crop-library searches and cut that the multi-document entries call; tests replace them.
#pragma once

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

namespace qvfw {

struct MultiDocHooks {
    int32_t (*getDocPosMulti)(KELVAIMG*, KELVAGDPINFO*, int32_t, KELVAIMG*, KELVAMULTIDOCPOS*);
    int32_t (*multiGetPos)(KELVAIMG*, KELVAMULTIPOS*);
    OSErr (*whiteMultiCrop)(QVIMG*, ImageDescriptionExHandle, int32_t, QVIMG**, int32_t*, KELVADOCPOS);
    OSErr (*digMultiCrop)(QVIMG*, ImageDescriptionExHandle, int32_t, QVIMG**, KELVADIGPOS);
};
// Starts with the crop library's entries (null when absent).
MultiDocHooks& multiDocHooks();

} // namespace qvfw
