#pragma once

// What the scanner reports about itself: its name and the state of its station-mode Wi-Fi link
// (QueltUSBScannerInfo), built from the classic device record, the 802.1X record or that record's
// Tamarack form; and its settings for mobile connections (QueltUSBMobileInfo) from the
// configuration data. Each build reads the body within its received size and logs one trace line
// with the secrets masked. Text fields that are not valid UTF-8 stay null.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace wifitool {
inline constexpr size_t kDevDspSize = 584;          // tag_sys_dev_dsp_st
inline constexpr size_t kDspInfoSize = 560;         // app_sfc_dsp_info_st
inline constexpr size_t kDspInfoTamarackSize = 576; // app_sfc_dsp_info_st_tamarack
inline constexpr size_t kConfDataSize = 64;         // conf_data_st
} // namespace wifitool

class QueltUSBScannerInfo {
public:
    QString theScannerName, theSSID, theAuth, theCipher, theEap, thePhase2;
    bool theClCertInstalled = false;
    QString theSecKey, theMacAddr, theMode, theFreq;
    int64_t theChannel = 0, theAPStatus = 0, theSignalDsp = 0, theSignalLevel = 0;
    QString theProto;
    int64_t theDhcpMode = 0;
    QString theIpAddr, theNetmask, theGateway;
    int64_t theProfileNo = 0;
    QString theSerialNo;

    static QueltUSBScannerInfo usbScannerInfo(const uint8_t* body, size_t size);
    static QueltUSBScannerInfo usbScannerInfo_8021X(const uint8_t* body, size_t size);
    static QueltUSBScannerInfo usbScannerInfo_8021X_Tamarack(const uint8_t* body, size_t size);
};

class QueltUSBMobileInfo {
public:
    int64_t thePwdMode = 0;
    QString thePwdKey;
    int64_t thePwdDsp = 0;
    int64_t theReadyNotificationPort = 0;

    static QueltUSBMobileInfo usbMobileInfo(const uint8_t* body, size_t size);
};
