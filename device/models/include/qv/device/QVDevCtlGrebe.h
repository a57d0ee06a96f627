#pragma once

// The first Raven-generation USB models (Raven, Egret, Egreti): the Thrush protocol with their own
// mode pages, pre-read window, hardware status, paper load with multi-feed detection and a duplex
// image read that takes both sides as the scanner delivers them.

#include "qv/device/QVDevCtlThrush.h"

namespace qv::device {

struct QVGrebe_HARDWARE_STATUS {
    uint8_t first;
    uint8_t byte3Bit7;
    uint8_t coverOpen;
    uint8_t byte4Bit7;
    uint8_t longPress;
    uint8_t scanButton;
    uint8_t hopperEmpty;
    uint8_t spare;
    uint8_t multiFeed;
    int32_t multiFeedCode;
};

class QVDevCtlGrebe : public QVDevCtlThrush {
public:
    QVDevCtlGrebe(QVScanHost* host, qv::Clock* clock = nullptr);
    ~QVDevCtlGrebe() override;

    uint32_t ModeSelect(const uint8_t* page);
    uint32_t GetHardwareStatus(QVGrebe_HARDWARE_STATUS* status);
    virtual uint32_t DoSetPreReadMode();

    uint32_t DoCheckDeviceCondition() override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t DoCheckPropList() override;
    uint32_t DoScanModeSetting() override;
    uint32_t DoLoadPaper(bool* first, bool* end) override;
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                            uint32_t* backLength) override;
    uint32_t E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) override;

    bool LongPageRequest() const { return m_bLongPageRequest; }
};

} // namespace qv::device
