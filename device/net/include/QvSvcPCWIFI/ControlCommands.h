#pragma once

#include "QvSvcPCWIFI/Build.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// Control telegrams: a 64-byte header carrying a SCSI-style command block, then the write data; the
// scanner answers with a 40-byte response and, for reading commands, a data-in phase.

// A built command: the telegram and the data-in length the exchange reads when data is announced.
struct QvSvcPCWIFIControlTelegram {
    QByteArray telegram;
    uint32_t dataInLength = 0;
};

class QvSvcPCWIFIScannerControlCommands {
public:
    static constexpr int sendScannerControlCommandSize() { return 64; }
    static constexpr int lenghtForRecvScannerControlResponse() { return 40; }
    // Builds with the PC's current LAN address.
    static QByteArray initSendScannerControlCommand(uint32_t commandCode, const uint8_t* cdb,
                                                    uint32_t cdbLength, const uint8_t* writeData,
                                                    uint32_t writeLength, uint32_t readSize);
    static QByteArray createSendScannerControlCommand(uint32_t commandCode, const uint8_t* cdb,
                                                      uint32_t cdbLength, const uint8_t* writeData,
                                                      uint32_t writeLength, uint32_t readSize,
                                                      const QString& ip, const QString& mac);
    // The four response words; an empty dictionary for a response shorter than 16 bytes.
    static QVariantMap analysisStatus(const uint8_t* response, size_t length);
};

namespace qvpcwifi::ctl {

// Each builds the telegram of one command (none for a request the command does not know).
QvSvcPCWIFIControlTelegram inquiry(uint8_t pageCode);
QVariantMap analyzeDataInForStandardData(const uint8_t* data, size_t length);
// Page 0xF0: the listed big-endian fields turned to host order in place (144 bytes).
void convertInquiryPageF0(uint8_t* page);

// Scan parameters (32 bytes) and window descriptor (48 bytes, its multi-byte fields in host order).
std::optional<QvSvcPCWIFIControlTelegram> setParams(uint8_t parameterLength, const uint8_t* params32,
                                                    const uint8_t* windowDescriptor48);
QvSvcPCWIFIControlTelegram startJob(uint8_t clearCounter, uint32_t jobValue);
uint32_t startJobDataIn(const uint8_t* data8);
QvSvcPCWIFIControlTelegram endJob();
QvSvcPCWIFIControlTelegram startPaper();
QvSvcPCWIFIControlTelegram cancelRead();
QvSvcPCWIFIControlTelegram requestSense();
// "RequestSenseTypeKey" and "RequestSenseTypeErrorCodeKey" of 18 bytes of sense data.
QVariantMap analyzeSense(const uint8_t* sense18);

// READ of image data (0x00), pixel size (0x80), paper size (0x81) or carrier-sheet detection (0x83).
QvSvcPCWIFIControlTelegram read(uint8_t dataType, uint8_t transferMode, uint8_t window, uint8_t page,
                                uint8_t sequence, bool mutualTransfer);
uint32_t readTransferLength(uint8_t dataType, bool mutualTransfer);
void convertPixelSize(uint8_t* record32);
void convertPaperSize(uint8_t* record8);
QVariantMap analysisDataInForCarrierSheetDetection(const uint8_t* data4);
QVariantMap analysisDataInForImageData(const uint8_t* header2);

QvSvcPCWIFIControlTelegram getHardwareStatus(bool withHostId);
// The 32-byte record as handed to the caller (the uint16 at 12 in host order; 0 in the Wi-Fi tool's build).
void convertHardwareStatus(uint8_t* record);
bool analyzeMultiFeed(const uint8_t* record);
QvSvcPCWIFIControlTelegram getScannerInfo(uint8_t kind);
QvSvcPCWIFIControlTelegram scannerControl(uint8_t readMode);
QvSvcPCWIFIControlTelegram errorDisplay(uint16_t code, uint32_t scanCount, bool showCounter);

QvSvcPCWIFIControlTelegram getConsumablesInfo();
void convertConsumables(uint8_t* record32);
QvSvcPCWIFIControlTelegram resetConsumablesInfo(uint8_t selector);
// Direction 0 sets (the four record bytes are written), 1 gets.
std::optional<QvSvcPCWIFIControlTelegram> powerOffTime(uint8_t direction, const uint8_t* record4);
QvSvcPCWIFIControlTelegram setPreReadMode(const uint8_t* record32);
// Minimum interface version of a settings command (0: none).
int minimumInterfaceVersion(const char* command);

#if !QV_PCWIFI_FOR_WIFITOOL
std::optional<QvSvcPCWIFIControlTelegram> batterySaveMode(uint8_t direction, const uint8_t* record4);
QvSvcPCWIFIControlTelegram getReadTime();
QvSvcPCWIFIControlTelegram getMemory(uint8_t operation, uint8_t memoryType, uint32_t offset, uint32_t size);
QvSvcPCWIFIControlTelegram sendTestCmd(uint8_t test, uint16_t size);
QvSvcPCWIFIControlTelegram lifeTimeLog(uint8_t kind, uint16_t size);
QvSvcPCWIFIControlTelegram maintenanceInfo(uint8_t operation, uint8_t dumpType, uint8_t dumpNumber,
                                           uint32_t offset, uint32_t size);
QvSvcPCWIFIControlTelegram flashOperation(uint8_t operation, uint16_t infoLength, uint16_t offset,
                                          uint32_t size);
// Operation 0 register (8 bytes), 1 read data (2 bytes), 3 delete all, 4 read the data length.
QvSvcPCWIFIControlTelegram hostIdOperation(uint8_t operation, const uint8_t* data);
// The paper-dust telegram (48 bytes, command 0x61): 1 clear the counter, 2 set the display, 3 read it.
QByteArray setupCleaningAlarm(uint32_t operation, bool show);
QByteArray createSetupCleaningAlarm(uint32_t operation, bool show, const QString& mac);
#endif

} // namespace qvpcwifi::ctl
