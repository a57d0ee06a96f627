#pragma once

// What the Wi-Fi device class asks of the scanner network telegram framework's facade: the
// reservation, keep-alive and release, and the control telegrams it sends. The facade of the
// framework serves it (one object per connection); tests play the scanner's side with a stand-in.
// Every telegram answers the framework's result code and, after a failure, the scanner status it
// saw (-1 reservation conflict, 2 check condition, 8 busy).

#include <QString>
#include <QVariantMap>

#include <cstdint>

class QvSvcPCWIFIFrmwk;

namespace qv::device {

class QVWifiScannerLink {
public:
    using CallBack = void (*)(const QVariantMap& deviceInfo, int32_t event);
    virtual ~QVWifiScannerLink() = default;

    virtual uint32_t reserveScanner(const QVariantMap& deviceInfo, const QString& password, uint8_t keepAlive,
                                    CallBack callback, uint64_t hostId, uint32_t reserveMode) = 0;
    virtual uint32_t reserveScannerOnly(const QVariantMap& deviceInfo, const QString& password,
                                        uint8_t keepAlive, uint64_t hostId, uint32_t reserveMode) = 0;
    virtual uint32_t releaseScanner(bool notify) = 0;
    virtual uint32_t releaseScannerOnly(bool notify) = 0;
    virtual uint32_t stopKeepAliveDeviceOnly() = 0;
    virtual void closeScannerCtrlConnection() = 0;

    // The hardware status: 48 bytes with the host id, else 32.
    virtual uint32_t getHardwareStatus(uint8_t* reply, bool withHostId, int* scannerStatus,
                                       bool normalTimeout) = 0;
    // The 96-byte hardware information (product name at 16, revision at 32).
    virtual uint32_t getHardwareInfo(uint8_t* reply96, int* scannerStatus) = 0;
    // The 18-byte fixed-format sense data.
    virtual uint32_t requestSense(uint8_t* sense18, int* scannerStatus) = 0;
    // The 12-byte device id (serial number, big-endian, then the prefix letters at 6).
    virtual uint32_t getDeviceId(uint8_t* reply12, int* scannerStatus) = 0;
    virtual uint32_t errorDisplay(uint16_t code, uint32_t count, bool showCount, int* scannerStatus) = 0;
    virtual uint32_t cancelScan(int* scannerStatus) = 0;

    // The scan cycle and the settings. A link that does not carry one answers 0xF0000001. The
    // start and end of a job report the scanner status on success too.
    static constexpr uint32_t kNotCarried = 0xF0000001;
    virtual uint32_t setPreReadMode(const uint8_t* /*record32*/, int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t setParams(const uint8_t* /*params32*/, const uint8_t* /*window48*/,
                               int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t startJob(uint8_t /*jobMode*/, int* /*scannerStatus*/) { return kNotCarried; }
    virtual uint32_t endJob(int* /*scannerStatus*/) { return kNotCarried; }
    virtual uint32_t startPaper(int* /*scannerStatus*/) { return kNotCarried; }
    // Image buffers handed out here are the link's: give them back with deleteImageData.
    virtual uint32_t getImageData(uint8_t /*side*/, uint8_t** /*data*/, uint32_t* /*size*/,
                                  int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t getImageDataForMutualTransfer(uint8_t** /*front*/, uint32_t* /*frontSize*/,
                                                   uint8_t** /*back*/, uint32_t* /*backSize*/,
                                                   int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual void deleteImageData(uint8_t** data) { *data = nullptr; }
    virtual uint32_t getImageInfo(uint8_t /*selector*/, uint8_t* /*reply*/, int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t scannerControl(uint8_t /*code*/, int* /*scannerStatus*/) { return kNotCarried; }
    // Scanner information: selector 0 the 80-byte firmware block, 1 the 24-byte id.
    virtual uint32_t getScannerInfo(uint8_t /*selector*/, uint8_t* /*reply*/, int* /*scannerStatus*/) {
        return kNotCarried;
    }
    // Inquiry pages: 0 (96 bytes) and 0xF0 (144 bytes).
    virtual uint32_t inquiry(uint8_t /*page*/, uint8_t* /*reply*/, int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t getConsumablesInfo(uint8_t* /*record32*/, int* /*scannerStatus*/) { return kNotCarried; }
    virtual uint32_t resetConsumablesInfo(uint8_t /*selector*/, int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t setPowerInfo(const uint8_t* /*record4*/, int* /*scannerStatus*/) { return kNotCarried; }
    virtual uint32_t getPowerInfo(uint8_t* /*record4*/, int* /*scannerStatus*/) { return kNotCarried; }
    virtual uint32_t setBatterySaveMode(const uint8_t* /*record4*/, int* /*scannerStatus*/) {
        return kNotCarried;
    }
    virtual uint32_t getBatterySaveMode(uint8_t* /*record4*/, int* /*scannerStatus*/) { return kNotCarried; }
    // The 70-byte device-information record.
    virtual uint32_t getDeviceInfomation(uint8_t* /*record70*/) { return kNotCarried; }
    // The profile-information exchange: `reply` holds 256 KB (length of the payload at 12, payload at 16).
    static constexpr uint32_t kProfileReplySize = 262144;
    virtual uint32_t setupProfileInfo(uint32_t /*code*/, const uint8_t* /*data*/, uint32_t /*size*/,
                                      uint8_t* /*reply*/) {
        return kNotCarried;
    }
    // The facade itself for the settings that are one call each with nothing of the device class's
    // between; none when the link is not the framework's.
    virtual QvSvcPCWIFIFrmwk* facade() { return nullptr; }
    virtual uint32_t getMemory(uint8_t /*memoryType*/, uint32_t /*size*/, uint8_t* /*out*/,
                               int* /*scannerStatus*/) {
        return kNotCarried;
    }
};

} // namespace qv::device
