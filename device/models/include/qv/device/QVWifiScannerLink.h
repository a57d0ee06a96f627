#pragma once

// What the Wi-Fi device class asks of the scanner network telegram framework's facade: the
// reservation, keep-alive and release, and the control telegrams it sends. The facade of the
// framework serves it (one object per connection); tests play the scanner's side with a stand-in.
// Every telegram answers the framework's result code and, after a failure, the scanner status it
// saw (-1 reservation conflict, 2 check condition, 8 busy).

#include <QString>
#include <QVariantMap>

#include <cstdint>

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
};

} // namespace qv::device
