#pragma once

// The Thrush and Pipit desktop scanners. The class keeps the Petrel command set and replaces the
// opening, property check, mode pages, window, feeder check and per-page steps; its window
// arithmetic also serves the Raven-generation classes derived from it.

#include "qv/device/QVDevCtlPetrel.h"

namespace qv::device {

class QVDevCtlThrush : public QVDevCtlPetrel {
public:
    using QVDevCtlPetrel::QVDevCtlPetrel;
    ~QVDevCtlThrush() override;

    uint32_t DoInitailize(std::string* out) override;
    uint32_t DoCreateDevice() override;
    uint32_t DoCheckDeviceCondition() override;
    uint32_t DoCheckPropList() override;
    uint32_t DoScanModeSetting() override;
    uint32_t DoSetWindowInfo() override;
    uint32_t DoADFCheck() override;
    uint32_t DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) override;
    uint32_t DoScanDelay(bool firstSheet, uint64_t* startMicros) override;
    uint32_t DoFinishImageProcessing() override { return QV_OK; }
    bool IsA3CarrierSheetSize(uint32_t length) override;

    // The daemon's compression overrides (-1 = not set).
    static void SetCompressionOverrides(int compressionType, int jpegQualityManual);

protected:
    // The Raven generation's eMMC information read of products 995 and 794 (not on these models).
    virtual uint32_t GetEmmcInfoForTamarack() { return QV_OK; }
    // The expected 16-character product name of a product id, or null.
    virtual const char* ExpectedProductName(uint16_t productId) const;
};

} // namespace qv::device
