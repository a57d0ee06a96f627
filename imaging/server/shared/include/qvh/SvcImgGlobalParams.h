#pragma once

// The image framework's process-wide parameter record, filled from a job's scan settings, for the
// server and the worker alike (both link the framework).

#include "qvh/ScanSettings.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdio>

namespace qvh {

inline void CreateSvcImgGlobalParams(QVSVC_IMAGE_GLOBAL_PARAMS* global, const ScanSettingPlist& s) {
    if (global == nullptr) return;
    *global = QVSVC_IMAGE_GLOBAL_PARAMS{};
    global->ucHardWareType = s.u8DeviceType;
    global->u8BCPDevice = s.u8BCPDevice;
    std::snprintf(global->szCreatorName, sizeof global->szCreatorName, "%s", "Quvindra Zove");
    global->bQTThreadSafe = 1;
    global->LANG_ID = s.langID;
    global->nBestDepthFunction = uint8_t(s.bestDepthFunction);
    global->nLongPaperCrop = s.longPaperCrop == 1 ? 1 : 0;
    global->nLogMode = s.ulogMode != 1 ? 0 : 1 | (s.logImageMode == 1 ? 2 : s.logImageMode != 0 ? 4 : 0);
}

} // namespace qvh
