#pragma once

// The collector's device class of the Tamarack family (the Harrier): the scanner is reached over the
// network and answers the scanner REST interface. It opens a session, reserves the scanner for this
// computer, reads the diagnostic records into the same files and layouts as the USB command set and
// ends the session. The locks, the file prefix and the model-name header are the network device
// class's.

#include "qv/devicetrace/QVDevCtlRavenWifi.h"

#include <QVariantList>

#include <memory>

class QVNetworkComFrwk;

namespace qv::devicetrace {

class QVDevCtlTamarack : public QVDevCtlRavenWifi {
public:
    explicit QVDevCtlTamarack(qv::Clock* clock = nullptr);
    ~QVDevCtlTamarack() override;

    uint32_t GetHardwareInfo(WifiHardwareInfo* info) override;
    uint32_t DoCheckDeviceCondition() override;

    // Opens the session with the scanner of `deviceInfo` (`Ip`, `DeviceREDMode`, `SerialNo`) and
    // hands `connectorId` to the framework: 0 or a code (an answer's `error_code` wins).
    uint32_t CreateDevice(const QVariantMap& deviceInfo, const QVariantMap& connectorId);
    uint32_t ReleaseDevice(bool notify);

    uint32_t DoGetDeviceInfoProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t DoPostInitFuncProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t DoTermFuncProcess(int mode, const QVariantMap& request);
    uint32_t GetHardwareStatus();

    // --- readers: 0, kWifiSendFailed for a failed exchange or a short answer, kWifiNoBuffer for a
    // record too large to hold, or the scanner's code.
    uint32_t GetInquiry();
    uint32_t GetHWStatus();
    uint32_t GetFirmVersion();
    // Also fills the pass's serial-number record from the EEPROM.
    uint32_t GetEEPROM(DeviceInfo* info);
    uint32_t GetEEPROM_Backup();
    uint32_t GetLifeTimeLog();
    uint32_t GetErrorLog();
    uint32_t GetFlashLog();
    // 0 normal, 1 reading.
    uint32_t GetFlashDump(unsigned char variant);
    uint32_t GetMemoryDump();
    uint32_t GetPRNU();
    uint32_t GetEMMCLinuxLog();
    uint32_t GetShading();
    uint32_t changePowerControl(bool enable);

private:
    // One maintenance collection: the answer's numbers, or false.
    bool collect(int target, uint32_t dataSize, const QVariantList& option, QVariantList* numbers);
    bool collectSuccess(int target);
    uint32_t eepromArea(const char* index, uint32_t size, std::vector<uint8_t>* area);
    uint32_t flashRecords(bool dump, int variant);
    static uint32_t withErrorCode(uint32_t rc, const QVariantMap& response);

    std::unique_ptr<QVNetworkComFrwk> m_pNetworkComFrwk;
};

} // namespace qv::devicetrace
