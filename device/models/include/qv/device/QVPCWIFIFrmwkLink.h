/*
 * Adapts the abstract scanner link to one framework object, so a device class can reserve a
 * scanner, run jobs and read records without naming framework types. Calls return a uint32_t code,
 * and most also report the scanner's own status through a separate int pointer. The facade is the
 * only state the link holds, so every call on one link shares it.
 */
#pragma once

// The Wi-Fi device class's connection over the scanner network telegram framework: each call goes
// to the framework's facade, one facade per device object, bound to the scan controller's finder.

#include "qv/device/QVWifiScannerLink.h"

#include <memory>

// Declared at global scope because the same names inside qv::device would be different, unrelated
// types.
class QvSvcPCWIFIFrmwk;
class QvSvcPCWIFIDeviceFinder;

namespace qv::device {

class QVPCWIFIFrmwkLink : public QVWifiScannerLink {
public:
    explicit QVPCWIFIFrmwkLink(QvSvcPCWIFIDeviceFinder* finder);
    // Defined out of line because destroying the unique_ptr needs the complete facade type, which
    // is only forward-declared here; an inline or defaulted body would not compile for includers.
    ~QVPCWIFIFrmwkLink() override;
    // The device class's connection, or none when the scan controller has no device finder.
    static std::unique_ptr<QVWifiScannerLink> Create(QvSvcPCWIFIDeviceFinder* finder);
    // The pointer is borrowed: the link keeps ownership, so it dangles once the link is destroyed.
    QvSvcPCWIFIFrmwk* facade() override { return m_frmwk.get(); }

    uint32_t reserveScanner(const QVariantMap& deviceInfo, const QString& password, uint8_t keepAlive,
                            CallBack callback, uint64_t hostId, uint32_t reserveMode) override;
    uint32_t reserveScannerOnly(const QVariantMap& deviceInfo, const QString& password, uint8_t keepAlive,
                                uint64_t hostId, uint32_t reserveMode) override;
    uint32_t releaseScanner(bool notify) override;
    uint32_t releaseScannerOnly(bool notify) override;
    uint32_t stopKeepAliveDeviceOnly() override;
    void closeScannerCtrlConnection() override;
    uint32_t getHardwareStatus(uint8_t* reply, bool withHostId, int* scannerStatus,
                               bool normalTimeout) override;
    // A plain pointer carries no length, so the compiler cannot check the buffer; the number in a
    // parameter name such as reply96 is the only size hint in these signatures.
    uint32_t getHardwareInfo(uint8_t* reply96, int* scannerStatus) override;
    uint32_t requestSense(uint8_t* sense18, int* scannerStatus) override;
    uint32_t getDeviceId(uint8_t* reply12, int* scannerStatus) override;
    uint32_t errorDisplay(uint16_t code, uint32_t count, bool showCount, int* scannerStatus) override;
    uint32_t cancelScan(int* scannerStatus) override;

    uint32_t setPreReadMode(const uint8_t* record32, int* scannerStatus) override;
    uint32_t setParams(const uint8_t* params32, const uint8_t* window48, int* scannerStatus) override;
    uint32_t startJob(uint8_t jobMode, int* scannerStatus) override;
    uint32_t endJob(int* scannerStatus) override;
    uint32_t startPaper(int* scannerStatus) override;
    uint32_t getImageData(uint8_t side, uint8_t** data, uint32_t* size, int* scannerStatus) override;
    uint32_t getImageDataForMutualTransfer(uint8_t** front, uint32_t* frontSize, uint8_t** back,
                                           uint32_t* backSize, int* scannerStatus) override;
    // Takes the address of the caller's pointer, the same form in which the image getters hand a
    // buffer out.
    void deleteImageData(uint8_t** data) override;
    uint32_t getImageInfo(uint8_t selector, uint8_t* reply, int* scannerStatus) override;
    uint32_t scannerControl(uint8_t code, int* scannerStatus) override;
    uint32_t getScannerInfo(uint8_t selector, uint8_t* reply, int* scannerStatus) override;
    uint32_t inquiry(uint8_t page, uint8_t* reply, int* scannerStatus) override;
    uint32_t getConsumablesInfo(uint8_t* record32, int* scannerStatus) override;
    uint32_t resetConsumablesInfo(uint8_t selector, int* scannerStatus) override;
    uint32_t setPowerInfo(const uint8_t* record4, int* scannerStatus) override;
    uint32_t getPowerInfo(uint8_t* record4, int* scannerStatus) override;
    uint32_t setBatterySaveMode(const uint8_t* record4, int* scannerStatus) override;
    uint32_t getBatterySaveMode(uint8_t* record4, int* scannerStatus) override;
    uint32_t getDeviceInfomation(uint8_t* record70) override;
    uint32_t setupProfileInfo(uint32_t code, const uint8_t* data, uint32_t size, uint8_t* reply) override;
    // Here the caller passes the length explicitly, so out must have room for size bytes.
    uint32_t getMemory(uint8_t memoryType, uint32_t size, uint8_t* out, int* scannerStatus) override;

private:
    // R is deduced from the facade method passed in: a non-const method taking (SomeRecord*,
    // uint32_t*) makes R SomeRecord. This lets one body serve readers with different record types
    // while callers keep raw bytes and an int status.
    template <typename R>
    uint32_t readRecord(uint8_t* out, int* scannerStatus, uint32_t (QvSvcPCWIFIFrmwk::*read)(R*, uint32_t*));

    // Sole owner of the facade, which also makes the link non-copyable, so two links cannot share
    // one facade.
    std::unique_ptr<QvSvcPCWIFIFrmwk> m_frmwk;
};

} // namespace qv::device
