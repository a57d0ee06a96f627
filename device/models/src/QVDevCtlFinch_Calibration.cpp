// The Finch family's calibration: kept current while the scanner waits, made from the factory data
// the scanner holds, and sent before a page.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlFinch.h"

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFinch";
}

uint32_t QVDevCtlFinch::CheckAndUpdateAGCShading(uint32_t resolution, uint32_t* state) {
    if (resolution != 0 && resolution != 300 && resolution != 600)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "resolution");
    Wren_ADF_INFO adf;
    if (const uint32_t rc = GetADFInformation(&adf); rc != QV_OK) return rc;
    if (state) *state = !(adf.word & kWrenAdfScanButton) ? 0 : (adf.word & kFinchAdfSecondState) ? 3 : 1;
    return QV_OK;
}

} // namespace qv::device
