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

// The telegram classes of the control commands, one per command, as the scanner connection binds to
// them: a builder (initCreateControlCommand...) that gives the whole telegram, or none for a request
// the command does not know, the telegram's length and the data-in length the exchange reads, and
// the parsers of the data-in. The builders are the functions of qvpcwifi::ctl.

// --- scan job

class QvSvcPCWIFITelInquiry : public QvSvcPCWIFIScannerControlCommands {
public:
    // Page code 0 asks for the standard data, any other code for that vital product data page.
    static QByteArray initCreateControlCommand(uint8_t pageCode) {
        return qvpcwifi::ctl::inquiry(pageCode).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize(uint8_t pageCode) { return pageCode != 0 ? 144 : 96; }
    static QVariantMap analyzeDataInForStandardData(const uint8_t* data, size_t length) {
        return qvpcwifi::ctl::analyzeDataInForStandardData(data, length);
    }
};

class QvSvcPCWIFITelSetParams : public QvSvcPCWIFIScannerControlCommands {
public:
    // Parameter length 80 sends one window descriptor, any other length front and back (128 bytes).
    static std::optional<QByteArray> initCreateControlCommand(uint8_t parameterLength,
                                                              const uint8_t* params32,
                                                              const uint8_t* windowDescriptor48) {
        const auto t = qvpcwifi::ctl::setParams(parameterLength, params32, windowDescriptor48);
        return t ? std::optional<QByteArray>(t->telegram) : std::nullopt;
    }
    static constexpr int lengthForControlCommand(uint8_t parameterLength) {
        return parameterLength == 80 ? 144 : 192;
    }
};

class QvSvcPCWIFITelStartJob : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint32_t jobValue, uint8_t clearCounter) {
        return qvpcwifi::ctl::startJob(clearCounter, jobValue).telegram;
    }
    // The header and the 8 bytes of the job value.
    static constexpr int lengthForControlCommand() { return 72; }
    static constexpr int lengthForgetDataIn() { return 8; }
    // The job id the scanner gives.
    static uint32_t analysisDataIn(const uint8_t* data8) { return qvpcwifi::ctl::startJobDataIn(data8); }
};

class QvSvcPCWIFITelEndJob : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::endJob().telegram; }
    static constexpr int lengthForControlCommand() { return 64; }
};

class QvSvcPCWIFITelStartPaper : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::startPaper().telegram; }
    static constexpr int lengthForControlCommand() { return 64; }
};

class QvSvcPCWIFITelCancelRead : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::cancelRead().telegram; }
    static constexpr int lengthForControlCommand() { return 64; }
};

class QvSvcPCWIFITelRequestSense : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::requestSense().telegram; }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize() { return 18; }
    // "RequestSenseTypeKey" and "RequestSenseTypeErrorCodeKey" of 18 bytes of sense data.
    static QVariantMap analysisDataIn(const uint8_t* sense18) { return qvpcwifi::ctl::analyzeSense(sense18); }
};

// --- device status and panel

class QvSvcPCWIFITelGetHardwareStatus : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::getHardwareStatus(false).telegram; }
    static QByteArray initCreateControlCommandWithHostID() {
        return qvpcwifi::ctl::getHardwareStatus(true).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize() { return 32; }
    static constexpr int lengthForDataInSizeWithHostID() { return 48; }
    // False only when the record says no multi-feed (bit 0 of byte 6 set and byte 7 0x55).
    static bool analyzeMultiFeed(const uint8_t* record) { return qvpcwifi::ctl::analyzeMultiFeed(record); }
};

class QvSvcPCWIFITelGetScannerInfo : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t kind) {
        return qvpcwifi::ctl::getScannerInfo(kind).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize(uint8_t kind) { return kind == 0 ? 80 : 12; }
};

class QvSvcPCWIFITelScannerControl : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t readMode) {
        return qvpcwifi::ctl::scannerControl(readMode).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
};

class QvSvcPCWIFITelErrorDisplay : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint16_t errorCode, uint32_t scanCount,
                                               bool enableScanCounter) {
        return qvpcwifi::ctl::errorDisplay(errorCode, scanCount, enableScanCounter).telegram;
    }
    static constexpr int lengthForControlCommand() { return 72; }
};

// --- image data

class QvSvcPCWIFITelRead : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t dataType, uint8_t transferMode, uint8_t windowId,
                                               uint8_t pageId, uint8_t sequenceId, bool isMutualTransfer) {
        return qvpcwifi::ctl::read(dataType, transferMode, windowId, pageId, sequenceId, isMutualTransfer)
            .telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSizeForImageData() { return 2; }
    static constexpr int lengthForDataInSizeForPixelSizeData() { return 32; }
    static constexpr int lengthForDataInSizeForPaperSizeData() { return 8; }
    static constexpr int lengthForDataInSizeForCarrierSheetDetection() { return 4; }
    // "PageID" and "SequenceID" of the 2-byte header of image data.
    static QVariantMap analysisDataInForImageData(const uint8_t* header2) {
        return qvpcwifi::ctl::analysisDataInForImageData(header2);
    }
    static QVariantMap analysisDataInForCarrierSheetDetection(const uint8_t* data4) {
        return qvpcwifi::ctl::analysisDataInForCarrierSheetDetection(data4);
    }
};

// --- device settings and consumables

class QvSvcPCWIFITelGetConsumablesInfo : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::getConsumablesInfo().telegram; }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize() { return 32; }
};

class QvSvcPCWIFITelResetConsumablesInfo : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t resetSelector) {
        return qvpcwifi::ctl::resetConsumablesInfo(resetSelector).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
};

// Direction 0 sets (the four record bytes follow the header), 1 gets; none for any other direction.
class QvSvcPCWIFITelPowerOffTime : public QvSvcPCWIFIScannerControlCommands {
public:
    static std::optional<QByteArray> initCreateControlCommand(uint8_t direction, const uint8_t* powerInfo4) {
        const auto t = qvpcwifi::ctl::powerOffTime(direction, powerInfo4);
        return t ? std::optional<QByteArray>(t->telegram) : std::nullopt;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize() { return 4; }
    static constexpr int lengthForDataOutSize() { return 4; }
};

class QvSvcPCWIFITelSetPreReadMode : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(const uint8_t* record32) {
        return qvpcwifi::ctl::setPreReadMode(record32).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataOutSize() { return 32; }
};

#if !QV_PCWIFI_FOR_WIFITOOL
class QvSvcPCWIFITelBatterySaveMode : public QvSvcPCWIFIScannerControlCommands {
public:
    static std::optional<QByteArray> initCreateControlCommand(uint8_t direction,
                                                              const uint8_t* batterySaveMode4) {
        const auto t = qvpcwifi::ctl::batterySaveMode(direction, batterySaveMode4);
        return t ? std::optional<QByteArray>(t->telegram) : std::nullopt;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize() { return 4; }
    static constexpr int lengthForDataOutSize() { return 4; }
};

class QvSvcPCWIFITelGetReadTime : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand() { return qvpcwifi::ctl::getReadTime().telegram; }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForDataInSize() { return 48; }
};

// --- maintenance

class QvSvcPCWIFITelGetMemory : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t operation, uint8_t memoryType, uint32_t dataOffset,
                                               uint32_t revDataSize) {
        return qvpcwifi::ctl::getMemory(operation, memoryType, dataOffset, revDataSize).telegram;
    }
    static constexpr int lengthForControlCommand() { return 70; }
};

class QvSvcPCWIFITelSendTestCmd : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t testNumber, uint16_t revDataSize) {
        return qvpcwifi::ctl::sendTestCmd(testNumber, revDataSize).telegram;
    }
    static constexpr int lengthForControlCommand(uint8_t testNumber) { return testNumber <= 1 ? 66 : 64; }
    static uint32_t lengthForDataInSize(uint8_t testNumber, uint16_t revDataSize) {
        return qvpcwifi::ctl::sendTestCmd(testNumber, revDataSize).dataInLength;
    }
};

class QvSvcPCWIFITelLifeTimeLog : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t kind, uint16_t revDataSize) {
        return qvpcwifi::ctl::lifeTimeLog(kind, revDataSize).telegram;
    }
    static constexpr int lengthForControlCommand(uint8_t kind) { return kind == 1 ? 66 : 64; }
    static uint32_t lengthForDataInSize(uint8_t kind, uint16_t revDataSize) {
        return qvpcwifi::ctl::lifeTimeLog(kind, revDataSize).dataInLength;
    }
};

class QvSvcPCWIFITelMaintenanceInfo : public QvSvcPCWIFIScannerControlCommands {
public:
    // None for an operation number without a defined telegram.
    static std::optional<QByteArray> initCreateControlCommand(uint8_t operation, uint8_t dumpType,
                                                              uint8_t dumpNum, uint32_t dataOffset,
                                                              uint16_t revDataSize) {
        QByteArray t =
            qvpcwifi::ctl::maintenanceInfo(operation, dumpType, dumpNum, dataOffset, revDataSize).telegram;
        return t.isEmpty() ? std::nullopt : std::optional<QByteArray>(t);
    }
    // 0 for an operation number without a defined telegram.
    static int lengthForControlCommand(uint8_t operation) {
        return int(qvpcwifi::ctl::maintenanceInfo(operation, 0, 0, 0, 0).telegram.size());
    }
    static uint32_t lengthForDataInSize(uint8_t operation, uint16_t revDataSize) {
        return qvpcwifi::ctl::maintenanceInfo(operation, 0, 0, 0, revDataSize).dataInLength;
    }
};

class QvSvcPCWIFITelFlashOperation : public QvSvcPCWIFIScannerControlCommands {
public:
    static QByteArray initCreateControlCommand(uint8_t operation, uint16_t flashInfoLen, uint16_t dataOffset,
                                               uint16_t revDataSize) {
        return qvpcwifi::ctl::flashOperation(operation, flashInfoLen, dataOffset, revDataSize).telegram;
    }
    static constexpr int lengthForControlCommand(uint8_t operation) { return operation == 7 ? 70 : 64; }
};

// --- host id and paper dust

class QvSvcPCWIFITelHostIDOperation : public QvSvcPCWIFIScannerControlCommands {
public:
    // Operation 0 registers (8 bytes), 1 reads the host-id data (2 bytes), 3 deletes all, 4 reads the
    // data length; other operations carry no data.
    static QByteArray initCreateControlCommand(uint8_t operation, const uint8_t* outData) {
        return qvpcwifi::ctl::hostIdOperation(operation, outData).telegram;
    }
    static constexpr int lengthForControlCommand() { return 64; }
    static constexpr int lengthForControlCommandForRegist() { return 80; }
    static constexpr int lengthForControlCommandForGetHostIDData() { return 66; }
    static constexpr int lengthForgetDataIn() { return 2; }
    static constexpr int lengthForgetDataInForHostIDData() { return 24; }
    static constexpr int lengthForgetDataInForHostIDDataLen() { return 4; }
    // The operation result: the first of the 2 bytes received.
    static uint8_t analysisDataIn(const uint8_t* data2) { return data2 ? data2[0] : 0; }
};

// The paper-dust telegram has a format of its own (48 bytes, command 0x61) and a 28-byte reply.
class QvSvcPCWIFITelSetupCleaningAlarm : public QvSvcPCWIFIScannerControlCommands {
public:
    // 1 clears the dust-cleaning counter, 2 sets the display (`show`), 3 reads it; with the PC's MAC.
    static QByteArray initCreatControlCommand(uint32_t operation, bool show) {
        return qvpcwifi::ctl::setupCleaningAlarm(operation, show);
    }
    static QByteArray initCreatControlCommand(uint32_t operation, bool show, const QString& mac) {
        return qvpcwifi::ctl::createSetupCleaningAlarm(operation, show, mac);
    }
    static constexpr int lengthForControlCommand() { return 48; }
    static constexpr int lengthForRecvData() { return 28; }
};
#endif
