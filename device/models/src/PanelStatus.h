#pragma once

// The touch-panel generation's hardware status as the button watches read it, over USB and over
// the network (the same byte and bit positions).

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qv::device {

struct PanelStatus {
    uint8_t raw[48];
    bool paperA, paperB, b0, c7, longPage, scanButton, cloudEnabled, sleep;
    int errorNumber;
    bool bit16_7, occupied, overWifi, byTool, byFwTool, cloudOccupied, byCloudTool, byProfile;
    bool panelInUse, endRequest, cancelRequest, feed1, feed2, continueNoMF, saveMF, modeBit, single;
    uint64_t hostId;
    QString hostInfo;
    bool panelBusy, profileSyncRequest, feedModeValue, tempDisable;
    uint8_t modeSelector;
    // The four bytes by a tool, by the firmware-update tool, cloud-occupied and by the cloud tool.
    uint32_t toolWord() const {
        return uint32_t(byTool) | uint32_t(byFwTool) << 8 | uint32_t(cloudOccupied) << 16 |
               uint32_t(byCloudTool) << 24;
    }
};

// Decodes `raw` (48 bytes; a 32-byte status leaves the rest 0). The cloud fields read 0 while the
// cloud-service setting is 1.
inline void DecodePanelStatus(PanelStatus& s, uint8_t type, int cloudSetting) {
    const uint8_t* b = s.raw;
    auto bit = [b](int byte, int n) { return bool((b[byte] >> n) & 1); };
    const bool tamarack = type == 51 || type == 52;
    const bool cloud = cloudSetting != 1;
    s.paperA = bit(2, 7), s.paperB = bit(3, 7), s.c7 = bit(4, 7);
    s.b0 = type == 50 && !bit(3, 5) && bit(3, 0);
    s.longPage = bit(4, 5), s.scanButton = bit(4, 0), s.sleep = bit(6, 4);
    s.cloudEnabled = cloud && bit(6, 5);
    s.errorNumber = tamarack ? int(uint32_t(b[10]) << 8 | b[11]) : int(b[7]);
    s.bit16_7 = bit(16, 7), s.occupied = bit(16, 6), s.overWifi = bit(16, 5), s.byTool = bit(16, 4);
    s.byFwTool = bit(16, 3);
    s.cloudOccupied = (cloud || tamarack) && bit(16, 2);
    s.byCloudTool = (cloud || tamarack) && bit(16, 1);
    s.byProfile = bit(16, 0), s.panelInUse = bit(20, 7);
    s.endRequest = bit(14, 6), s.cancelRequest = bit(14, 3), s.feed1 = bit(14, 5), s.feed2 = bit(14, 4);
    s.continueNoMF = bit(21, 1), s.saveMF = bit(21, 0), s.modeBit = bit(21, 3), s.single = bit(21, 4);
    s.hostId = 0;
    for (int i = 32; i < 40; ++i)
        s.hostId = (s.hostId << 8) | b[i];
    s.hostInfo = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b + 24), 16).toHex().toUpper());
    s.panelBusy = bit(19, 7), s.profileSyncRequest = bit(21, 5);
    s.modeSelector = b[21] & 0x18;
    s.feedModeValue = bit(40, 0), s.tempDisable = bit(40, 1);
    if (tamarack) s.modeBit = b[21] >= 0x40;
}

} // namespace qv::device
