#pragma once

// The device class of the REST network scanner family: every operation is a request/response
// exchange of dictionaries with the scanner REST framework; the telegram framework of the Wi-Fi
// base only reserves the scanner and carries its button and disconnect events.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlRavenWifi.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariantMap>

#include <memory>
#include <optional>

class QVNetworkComFrwk;

namespace qv::device {

// The hardware status the scanner reports under "hardware_status" → "data_type00", decoded.
struct QVTamarack_HARDWARE_STATUS {
    uint8_t bit3_7, adfCoverOpen;                                   // byte 3 bits 7, 5
    uint8_t bit4_7, longPageRequest, scanButton;                    // byte 4 bits 7, 5, 0
    uint8_t noPaper, multiFeed, cloudMode, sleep;                   // byte 6 bits 7, 0, 5, 4
    uint16_t errorNumber;                                           // bytes 10-11
    uint16_t value12;                                               // bytes 12-13
    uint8_t panelEnd, panelSeparate, panelAutoFeed, panelCancel;    // byte 14 bits 6, 5, 4, 3
    uint8_t bit16_7;                                                // byte 16 bit 7
    uint8_t byte19Low, byte19High;                                  // byte 19 bits 0-6 and bit 7
    uint8_t modeFlag, modeChanged, modeValue, panelBit1, panelBit0; // byte 21: > 63, bit 5, & 0x18, bits 1, 0
    uint8_t bit40_0, bit40_1, bit40_2;                              // byte 40 bits 0, 1, 2
    char hostInfo[33];                                              // bytes 24-39 as lower-case hexadecimal
};

class QVDevCtlTamarack : public QVDevCtlRavenWifi {
public:
    // `framework` is the REST framework (one is made when none is given); `link` the telegram
    // framework's connection object that reserves the scanner.
    QVDevCtlTamarack(QVScanHost* host, std::unique_ptr<QVWifiScannerLink> link,
                     std::unique_ptr<QVNetworkComFrwk> framework = nullptr, qv::Clock* clock = nullptr);
    ~QVDevCtlTamarack() override;

    // --- connection
    // `description`: "Ip", "SerialNo", "DeviceREDMode", "MacAddress"; `connector`: "connector_info" →
    // "connector_id". `callback` is the daemon's Wi-Fi connect callback the reservation registers.
    uint32_t CreateDevice(const QVariantMap& description, const QVariantMap& connector,
                          QVWifiScannerLink::CallBack callback = nullptr);
    uint32_t ReleaseDevice(bool notify);
    // The scanner left the network: once a scan in progress has given the device lock back, the
    // session is given up without ending a job and both locks are released.
    uint32_t HandleDisconnect() override;
    uint32_t StopNetworkCommunication();
    // Bits 7, 6, 5 and 0 of byte 130 of the vital product data (RED mode, the two firmware
    // capability bits and searchable PDF in the scanner).
    uint8_t VitalProductCapabilities() const { return m_ucVPD130; }
    uint32_t GetHardwareStatus(QVTamarack_HARDWARE_STATUS* status);
    uint32_t GetHardwareInfo(QVPetrel_HARDWARE_INFO* info);
    uint32_t DoCheckDeviceCondition() override;
    uint32_t GetRequestErrorCode(const QVPetrel_SENSE& sense);
    // The result of a scan step's "detected" text: 0 for "success", else the sense it codes.
    uint32_t DetectionCode(const QVariant& detected);
    // When the scanner's session may still be open (the scan controller waits 70 s after it).
    std::optional<QDateTime> ReleaseTime() const { return m_releaseTime; }
    bool AuthenticationFailed() const { return m_bAuthFailed; }
    const QVariantMap& DeviceDictionary() const { return m_dictDeviceInfo; }
    // The panel's busy bit (status byte 19 bit 7) is the family's one holder flag.
    QVOccupancyFlags Holders() const override {
        QVOccupancyFlags o = QVDevCtlRavenWifi::Holders();
        o.busy = m_bPanel19_7;
        return o;
    }

    // --- request wrappers
    uint32_t DoGetDeviceInfoProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t DoPostInitFuncProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t DoGetInitFuncProcess(const QVariantMap& request, QVariantMap* response);
    uint32_t DoTermFuncProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t DoScanControlProcess(const QVariantMap& request, QVariantMap* response, int mode);

    // --- scanning
    uint32_t ScanPrepare() override;
    uint32_t SetWindow(const QVPetrel_WINDOW_INFO* front, const QVPetrel_WINDOW_INFO* back) override;
    uint32_t DoSendLUTTable() override;
    uint32_t DoScannerControl(int kind);
    uint32_t DoADFCheck() override { return QV_OK; }
    uint32_t DoStartScan(bool begin);
    uint32_t DoStartScan() override { return DoStartScan(true); }
    QVariantMap GetStartCaptureData() const;
    uint32_t DoEndJobAndReleaseAfterScan() override;
    uint32_t CancelReadImageData() override;
    uint32_t DoErrorDisplay(uint16_t code, uint32_t count, bool showCount);
    uint32_t ErrorDisplay(uint16_t code, uint32_t count, bool withCount) override {
        return DoErrorDisplay(code, count, withCount);
    }
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                            uint32_t* backLength) override;
    // One image block; the buffer is the caller's (std::free), as the page loops free it.
    uint32_t GetImageData(uint8_t** buffer, uint32_t* length, uint32_t block);
    uint32_t GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info) override;
    uint32_t DoBatch(bool start) override;
    // No paper is loaded over the network; an A3 carrier-sheet page is judged on its front image.
    uint32_t DoLoadPaperEx(bool* first, bool* end, const uint8_t* front, uint32_t frontLength,
                           QV_SCAN_PARAMS* params) override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t CheckButtonClick();
    uint32_t ClearCounter(bool clear);
    // The page loop of a batch, on its own thread.
    uint32_t CreateMainScanThread() override;
    // A batch gives only the device lock back: the session stays for the next one.
    void ReleaseNetworkDevice() override { UnlockDevice(); }
    // The scan task registered at the start of a scan ({"streams": {...}}).
    const QVariantMap& ScanTask() const { return m_dictScanTask; }
    // The scan controller's scan information (the mode pages "mode_select1" … "mode_select6" and
    // "prof_id") and its image block counter (the next block number; two blocks per sheet).
    QVariantMap& ScanInfo() { return m_dictScanInfo; }
    uint32_t& ImageBlockCounter() { return m_uiScannedPaperCountForImage; }
    // The continuous-scan parameter the panel chose (byte 40 bit 0).
    uint8_t ContinuousScanParameter() const { return m_ucContinuousScan; }

    // --- settings
    uint32_t GetNetworkConfigInfo(const QVariantMap& request, QVariantMap* out, int mode);
    uint32_t SetNetworkConfigInfo(int mode, const QVariantMap& request, QVariantMap* response,
                                  const QVariantMap& boundary);
    uint32_t DoSetDevicePowerOffTime(uint8_t time, uint8_t preTime) override;
    uint32_t DoGetDevicePowerOffTime(uint8_t* time, uint8_t* preTime) override;
    uint32_t DoGetCount(uint32_t* total, uint32_t* pick, uint32_t* brake) override;
    uint32_t DoClearCount(uint8_t kind) override;
    uint32_t DoSetDevicePrivacyMode(const QVariantMap& request);
    uint32_t DoGetProfileInfo(const QVariantMap& request, QVariantMap* response, int mode,
                              QVariantMap* information);
    uint32_t DoSetProfileInfo(const QVariantMap& request, const QVariantMap* profile, QVariantMap* response,
                              int mode, const QVariantMap& information);
    uint32_t DoGenerateAuthInfo(const QVariantMap& request, QVariantMap* response, QString* challenge);
    uint32_t DoGenerateAuthInfoCancel(const QVariantMap& request, QVariantMap* response);
    uint32_t DoGenerateAuthInfoResult(const QVariantMap& request, QVariantMap* response);

    QVNetworkComFrwk* Framework() const { return m_pNetworkComFrmwk.get(); }

protected:
    // The scan-mode setting's pages go into the scan information as "mode_select<index>".
    uint32_t SendModePage(int index, const uint8_t* page, uint8_t length) override;

private:
    // The wrapper rules: not open, no framework, then the reply's own non-zero "error_code" over
    // the framework's code.
    template <typename F> uint32_t Request(const char* operation, QVariantMap* response, F&& call);
    // One window descriptor block of the scan task (96 bytes, image composition 5).
    static void UpdateWindow(QVariantList* out, const QVPetrel_WINDOW_INFO* record, bool backSide);

    std::unique_ptr<QVNetworkComFrwk> m_pNetworkComFrmwk;
    QVariantMap m_dictScanTask;
    QVariantMap m_dictScanInfo;
    std::optional<QDateTime> m_releaseTime;
    bool m_bAuthFailed = false;
    int m_nStatusFailures = 0;
    uint32_t m_uiScannedPaperCountForImage = 1;
    uint8_t m_ucContinuousScan = 0;
    // Vital-product-data flags and the device capability bits.
    uint8_t m_ucVPD123 = 0, m_ucVPD130 = 0;
    bool m_bLongDocument = false, m_bSpecBit4 = false;
    // The panel state remembered between polls.
    bool m_bPrevModeFlag = false, m_bModeChangedFlag = false, m_bProfileChange = false, m_bModeNot8 = false;
    uint8_t m_ucPrevModeValue = 0;
    uint8_t m_ucRawStatus[48] = {0};
    bool m_bPanel19_7 = false, m_bPanelCloud = false, m_bPanel4_7 = false, m_bPanel40_1 = false;
};

template <typename F>
uint32_t QVDevCtlTamarack::Request(const char* operation, QVariantMap* response, F&& call) {
    if (!m_bDeviceOpened)
        return QV_DEVFAIL("QVDeviceCtl/QVDevCtlTamarack", QV_ERR_NOT_OPEN, "Device not created");
    if (!m_pNetworkComFrmwk)
        return QV_DEVFAIL("QVDeviceCtl/QVDevCtlTamarack", QV_ERR_GENERAL, "m_pNetworkComFrmwk is NULL");
    QVariantMap local;
    QVariantMap* resp = response ? response : &local;
    const uint32_t rc = call(*m_pNetworkComFrmwk, resp);
    if (rc == QV_OK) return QV_OK;
    const uint32_t own = resp->value("error_code").toUInt();
    return QV_DEVFAIL("QVDeviceCtl/QVDevCtlTamarack", own ? own : rc,
                      (std::string(operation) + " is failed").c_str());
}

} // namespace qv::device
