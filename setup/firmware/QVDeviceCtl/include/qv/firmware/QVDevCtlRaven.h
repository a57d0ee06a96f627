#pragma once

// The firmware tool's device class of the Raven command set over USB: one object drives every
// scanner model the tool updates over USB. It keeps the command framing of the device layer (31-byte
// command block, data phase, 13-byte status block) and adds the identity and status commands, the
// sense mapping and readiness wait, and the flash and eMMC transfers of a firmware update.

#include "qv/device/QVDevCtlPetrel.h"
#include "qv/firmware/FlashRecords.h"

#include <QByteArray>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace qv::firmware {

// Result codes of the command set beyond the device layer's.
inline constexpr uint32_t kErrNotReadyReply = 0xD002000A; // not ready in a reply, or polling gave up
inline constexpr uint32_t kErrStillWorking = 0xD002000B;  // the scanner is still working
inline constexpr uint32_t kErrEmmcFailed = 0xF0000006;    // the scanner reported a failed eMMC operation
inline constexpr uint32_t kErrLockBusy = 0xE0020002;      // the device lock is held elsewhere

// Area codes and sub-commands of the flash and eMMC parameter lists.
enum : uint8_t {
    kAreaMain = 0xFA,
    kAreaSnapshot = 0xF9,
    kAreaEmmc = 0xF8,
    kSubWrite = 0x00,
    kSubRead = 0x80,
    kSubInfoSend = 0x01,
    kSubInfoRead = 0x81,
    kSubVersionRead = 0x82,
    kSubWriteStart = 0x10,
    kSubWriteEnd = 0x11,
    kSubEmmcWrite = 0x21,
    kSubEmmcSign = 0x22,
    kSubEmmcProgress = 0x28,
};
// eMMC data types.
enum : uint8_t { kEmmcFirmData = 0x20, kEmmcSignData = 0x22 };

struct StdInquiryData {
    uint8_t bytes[96];
};

// The hardware information: product identification (16 characters and a zero) at offset 9,
// product revision (4 characters and a zero) at offset 26; the network form fills more.
struct SRaven_HARDWARE_INFO {
    uint8_t reserved[9];
    char productID[17];
    char revision[5];
    uint8_t more[97];
};
static_assert(offsetof(SRaven_HARDWARE_INFO, productID) == 9 &&
              offsetof(SRaven_HARDWARE_INFO, revision) == 26);

struct Curlew_DEVICE_STATUS {
    uint16_t usbKind;
    uint8_t flag;
};

// The hardware status of the Raven generation as the tool reads it (flags hold 0 or 1).
struct RavenHardwareStatus {
    uint8_t flag3_7, flag3_5, flag4_7, flag4_5, scanButton, flag6_7, flag6_0, flag6_4;
    int32_t value; // byte 7 (signed), or bytes 10-11 for the Harrier and Merlin
    uint8_t mobileOccupied, wifiOff, otherComputer, busy, networkUpdating, otherApplication, busy2, busy3;
    uint8_t batteryFlag, flag17_6;
    int32_t batteryLevel; // per cent
    char identifier[33];  // 32 lower-case hexadecimal digits (Harrier, Merlin)
    uint8_t value7Bit, tamarackOccupied;
    uint8_t byte21High, byte21Bit4, byte21Mask18;
    uint8_t panelSettingInUse; // network only
    int16_t panelLanguage;     // network only
};

// The eMMC transfer record: a 256 KiB data field, then total, position and length.
struct tag_eMMC_Transfer_st {
    static constexpr size_t kDataSize = 262144;
    uint8_t data[kDataSize];
    uint32_t total;
    uint32_t position;
    uint32_t length;
};

// One read exchange of the application functions (Harrier, Merlin).
struct tag_get_execappfunc_st {
    uint32_t function;
    uint8_t replyData[4076];
    uint32_t total;
    uint32_t offset;      // sent: reply bytes received so far; replaced by the offset the reply names
    uint32_t chunkLength; // asked for; replaced by the length the reply names
    uint8_t requestData[4056];
    uint32_t requestLength;
    uint8_t type;
};

// One post exchange of the application functions.
struct tag_post_execappfunc_st {
    uint32_t function;
    uint8_t chunkData[4056];
    uint32_t total;
    uint32_t chunkOffset;
    uint32_t chunkLength;
    uint8_t replyData[4076];
    uint32_t replySize;
    uint8_t type;
};

// What the device class asks of the controller that owns it.
class RavenDeviceOwner {
public:
    virtual ~RavenDeviceOwner() = default;
    virtual bool isBootMode() = 0;
    // Reads the firmware versions (the controller keeps what it needs).
    virtual uint32_t readFirmVersions() = 0;
};

class QVDevCtlRaven : public qv::device::QVDevCtlPetrel {
public:
    QVDevCtlRaven(qv::device::QVScanHost* host, qv::Clock* clock, int deviceType);
    ~QVDevCtlRaven() override;

    int deviceType() const { return m_deviceType; }
    void setOwner(RavenDeviceOwner* owner) { m_owner = owner; }
    // The home application's user id (hexadecimal text), written into the Harrier's batch page.
    void setLocalId(const std::string& id) { m_localId = id; }

    // --- opening and closing in the tool's build: the identity check, the readiness wait, the
    // hardware status until it is not busy, and the keep-alive of the Harrier and Merlin.
    uint32_t CreateDevice();
    uint32_t ReleaseDevice();
    bool LockDeviceRetry() { return LockDeviceWait(); }
    void UnlockDeviceNow() { UnlockDevice(); }

    // --- identity and status
    uint32_t Inquiry(StdInquiryData* data);
    uint32_t GetHardwareInfo(SRaven_HARDWARE_INFO* info);
    uint32_t GetDeviceStatus(Curlew_DEVICE_STATUS* status);
    uint32_t GetHardwareStatus(RavenHardwareStatus* status);
    // The flags of a hardware status reply (48 bytes; the older models use the first 32) as the
    // model of `deviceType` lays them out.
    static void DecodeHardwareStatus(const uint8_t* reply48, int deviceType, RavenHardwareStatus* status);
    uint32_t DoBatch(bool start) override;
    uint32_t SetFirstReadDate() override;
    virtual uint32_t SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                     uint8_t second);
    uint32_t GetFirmVersion(uint8_t* reply);           // 64 bytes
    uint32_t GetFirmVersion_FALCON(uint8_t* reply);    // 80 bytes
    uint32_t GetFirmVersion_CONDORBCP(uint8_t* reply); // 88 bytes
    uint32_t GetFirmVersion_HARRIER(uint8_t* reply);   // 96 bytes
    uint32_t GetXferFSize(uint8_t* reply);             // 4 bytes
    uint32_t DoSetFirmUpStart(uint8_t* accepted);
    uint32_t DoSetFirmUpEnd(uint8_t* accepted);

    // --- readiness, sense and errors
    uint32_t GetProperError() override;
    // The tool's sense table (a mapped code, and its message or null).
    static uint32_t MapSenseForFirmware(const qv::device::QVPetrel_SENSE& s, int deviceType,
                                        const char** text);
    uint32_t DoCheckReturnError(uint32_t code) override;
    uint32_t DoCheckScanReady() override;
    uint32_t DoCheckDeviceCondition() override;
    uint32_t ProgressStatusJudge();
    uint32_t ProgressStatusJudge_PLOVER();
    // How long the readiness wait keeps asking a busy or not-ready scanner.
    static constexpr uint64_t kScanReadyLimitMicros = 120ull * 1000 * 1000;

    // --- flash and eMMC transfers
    uint32_t FlashWriteStartEx(uint8_t area);
    uint32_t FlashWriteEndEx(uint8_t area);
    uint32_t FlashWriteStart() { return FlashWriteStartEx(kAreaMain); }
    uint32_t FlashWriteStartSnapShot() { return FlashWriteStartEx(kAreaSnapshot); }
    uint32_t FlashWriteEnd() { return FlashWriteEndEx(kAreaMain); }
    uint32_t FlashWriteEndSnapShot() { return FlashWriteEndEx(kAreaSnapshot); }
    // `data` is a block work buffer: 8 bytes of room, then size x 1 KiB of data.
    uint32_t FlashWriteEx(uint8_t area, uint8_t* data, uint16_t block, uint16_t size);
    uint32_t FlashReadEx(uint8_t area, uint8_t* data, uint16_t block, uint8_t size);
    uint32_t FlashWrite(uint8_t* data, uint16_t block, uint16_t size) {
        return FlashWriteEx(kAreaMain, data, block, size);
    }
    uint32_t FlashRead(uint8_t* data, uint16_t block, uint8_t size) {
        return FlashReadEx(kAreaMain, data, block, size);
    }
    uint32_t FlashWriteByUnitEx(uint8_t area, const uint8_t* data, uint16_t block, uint16_t offset,
                                uint16_t count);
    uint32_t FlashReadByUnitEx(uint8_t area, uint8_t* data, uint16_t block, uint16_t offset, uint16_t count);
    uint32_t FlashWriteByUnit(const uint8_t* d, uint16_t b, uint16_t o, uint16_t c) {
        return FlashWriteByUnitEx(kAreaMain, d, b, o, c);
    }
    uint32_t FlashWriteSnapShotByUnit(const uint8_t* d, uint16_t b, uint16_t o, uint16_t c) {
        return FlashWriteByUnitEx(kAreaSnapshot, d, b, o, c);
    }
    uint32_t FlashReadByUnit(uint8_t* d, uint16_t b, uint16_t o, uint16_t c) {
        return FlashReadByUnitEx(kAreaMain, d, b, o, c);
    }
    uint32_t FlashReadSnapShotByUnit(uint8_t* d, uint16_t b, uint16_t o, uint16_t c) {
        return FlashReadByUnitEx(kAreaSnapshot, d, b, o, c);
    }
    uint32_t FlashInformationSend(FLASHDATASOC* r) { return InfoSend(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationSend_KESTREL(FLASHDATASOC_KESTREL* r) {
        return InfoSend(kAreaMain, r, sizeof *r);
    }
    uint32_t FlashInformationSend_Robin(FLASHDATASOCEX* r) { return InfoSend(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationSend_FALCON(FLASHDATASOC_FALCON* r) { return InfoSend(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationSend_PLOVER(FLASHDATASOC_PLOVER* r) { return InfoSend(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationSendSnapShot(FLASHDATASOC_SNAPSHOT* r) {
        return InfoSend(kAreaSnapshot, r, sizeof *r);
    }
    uint32_t FlashInformationRead(FLASHDATASOC* r) { return InfoRead(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationRead_KESTREL(FLASHDATASOC_KESTREL* r) {
        return InfoRead(kAreaMain, r, sizeof *r);
    }
    uint32_t FlashInformationRead_Robin(FLASHDATASOCEX* r) { return InfoRead(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationRead_FALCON(FLASHDATASOC_FALCON* r) { return InfoRead(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationRead_PLOVER(FLASHDATASOC_PLOVER* r) { return InfoRead(kAreaMain, r, sizeof *r); }
    uint32_t FlashInformationReadSnapShot(FLASHDATASOC_SNAPSHOT* r) {
        return InfoRead(kAreaSnapshot, r, sizeof *r);
    }
    uint32_t FlashVersionRead(FLASHVERSIONSOC* record);
    uint32_t EMMCDataSaveEx(uint8_t type, const tag_eMMC_Transfer_st* transfer);
    uint32_t EMMCDataSaveSign(const tag_eMMC_Transfer_st* transfer);
    uint32_t EMMCDataSaveEx_PLOVER(uint8_t type, const tag_eMMC_Transfer_st* transfer);
    uint32_t EMMCWriteEx(uint16_t mode, uint16_t count);
    uint32_t EMMCWriteEx_PLOVER(uint16_t mode);
    uint32_t EMMCWriteExForRecv(uint16_t unused);

    // --- application functions and the USB keep-alive (Harrier, Merlin)
    static constexpr uint32_t kReplyChunk = 4076, kRequestChunk = 4056;
    uint32_t getExecAppFunc(tag_get_execappfunc_st* record);
    // A whole read: the reply reassembled into `reply` (emptied first).
    uint32_t doGetExecAppFunc(uint32_t function, const uint8_t* request, uint32_t requestLength,
                              std::vector<uint8_t>* reply, uint8_t type);
    uint32_t postExecAppFunc(tag_post_execappfunc_st* record);
    uint32_t doPostExecAppFunc(uint32_t function, const uint8_t* body, uint32_t bodyLength,
                               std::vector<uint8_t>* reply, uint8_t type, uint32_t offset);
    // With retries, JSON in and out (mode 10: the wizard status).
    uint32_t getExecAppProcessForTamarack(uint32_t mode, QVariantMap* request, QVariantMap* reply,
                                          uint8_t type);
    uint32_t DoGetProfileInfoForTamarack(QByteArray* text, uint32_t mode);
    uint32_t postExecAppProcessForTamarack(uint32_t mode, const QVariantMap& parameters, QVariantMap* reply,
                                           uint8_t type, uint32_t offset);
    bool keepAliveRunning() const { return m_keepAliveRunning.load(); }

    // --- state
    uint8_t transferSize() const { return m_transferSize; }
    void setTransferSize(uint8_t units) { m_transferSize = units; }
    int hardwareVariant() const { return m_hardwareVariant; }
    void setHardwareVariant(int v) { m_hardwareVariant = v; }
    bool emmcUpdateFlag() const { return m_emmcUpdate; }
    const char* firmwareRevision() const { return m_firmRevision; }
    uint8_t deviceStatusFlag() const { return m_deviceStatusFlag; }
    uint16_t usbKind() const { return m_usbKind; }
    uint32_t lastIoError() const { return m_nLastDriverError; }
    void setLastStatus(uint8_t s) { m_ucLastStatus = s; }

protected:
    // The keep-alive of the Harrier and Merlin over USB: started by the opening, stopped by the release.
    virtual uint32_t startKeepAliveThreadForTamarack();
    virtual void DestroyKeepAliveThreadForTamarack();
    static void keepAliveForTamarack(QVDevCtlRaven* device);
    bool tamarack() const { return m_deviceType == 51 || m_deviceType == 52; }

private:
    uint32_t KeywordRead(const char* label, const char* keyword, uint8_t* reply, uint32_t length);
    uint32_t InfoSend(uint8_t area, void* record, size_t size);
    uint32_t InfoRead(uint8_t area, void* record, size_t size);
    uint32_t SendParams(const char* label, const uint8_t* params, uint32_t length, bool len24);
    uint32_t JudgeProgress(uint64_t waitMicros);

    int m_deviceType;
    RavenDeviceOwner* m_owner = nullptr;
    std::string m_localId;
    uint8_t m_transferSize = 32;
    int m_hardwareVariant = -1;
    std::atomic<bool> m_emmcUpdate{false};
    char m_firmRevision[5] = {0};
    uint8_t m_deviceStatusFlag = 0;
    uint16_t m_usbKind = 0;
    std::atomic<bool> m_keepAliveRunning{false};
    std::thread m_keepAliveThread;
};

} // namespace qv::firmware
