#pragma once

// The collector's diagnostic command set of the line's USB scanners: requests wrapped in the
// scanner's 31-byte command blocks and sent as SEND DIAGNOSTIC parameter data, answers read with
// RECEIVE DIAGNOSTIC RESULTS, the connection through USBDriver, the scanner's reservation, the
// small command layer of the "SETUP NET CMD" records, and the readers that put one diagnostic kind
// after another into files of the temporary folder. Every reader returns 0 or a code of the table
// below. Scanner answers are outside input: every count and length in them is checked against the
// buffer it is read into, and every wait is bounded.

#include "qv/devicetrace/DeviceTrace.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace qv::devicetrace {

// Codes of the USB readers.
enum UsbCode : int64_t {
    kUsbOk = 0,
    kUsbAppRejected = 1,   // the scanner application rejected the code-set mode
    kUsbCmdFailed = 7,     // command-layer status 0x81
    kUsbCmdTimeout = 9,    // the command layer still worked when its time limit ran out
    kUsbNotFound = 20,     // no wanted scanner, or the USB lock was not obtained
    kUsbMultiConnect = 30, // a second wanted scanner is connected
    kUsbTargetUnavailable = 40,
    kUsbSendFailed = 90,
    kUsbUnavailableDevice = 91, // the reader does not serve this model, or an unexpected answer
    kUsbDeviceList = 93,
    kUsbCreateDevice = 94,
    kUsbUnlockDevice = 98,
    kUsbStatus80 = 128,
    kUsbStatus82 = 130,
    kUsbStatus83 = 131,
    kUsbReceiveFailed = 901,
    kUsbReserveEmmc = 8448,
};

class RAVEN_USBSetting {
public:
    // --- the run's temporary folder, where the readers write
    static void setTemporaryFolder(const QString& folder);
    static QString temporaryFolder();

    // --- transport
    static bool sendDiagnostic(const uint8_t* data, uint32_t size);
    static bool receiveDiagnosticResult(uint8_t* buffer, uint32_t size);
    static bool Inquiry(bool vitalProductPage, uint8_t* buffer, uint32_t size);
    static bool getHardwareStatus_Raven(uint8_t* buffer, uint32_t size);
    static int64_t cmdExec(int64_t timeLimitSeconds, const uint8_t* request, uint32_t requestSize,
                           uint8_t* answer, uint32_t answerSize, const QString& stepName);
    static void setPlistCmdHead(uint8_t* record, uint16_t requestSize);
    static void setPlistSendInnerData(uint8_t* record, uint32_t operation, uint32_t dataSize);
    static void setPlistResvInnerData(uint8_t* record, uint32_t operation, uint32_t dataSize);
    static int64_t CodeSetMode(int64_t timeLimitSeconds, int codeSet);
    static int64_t Send_Cmd(int64_t timeLimitSeconds, uint8_t* answer, uint32_t answerSize,
                            const QString& command);

    // --- connection and reservation
    static int64_t InitUSBConnection(const QString& modelName);
    static int64_t ReleaseUSBConnection();
    static int64_t LockScanner();
    static int64_t UnlockScanner();
    static int64_t DoBatchForTamarack(int reserve);
    static uint64_t GetVendorID();
    static QString GetDeviceName();
    static uint64_t GetLocationID();
    static uint64_t GetDeviceAddress();
    static int64_t GetDeviceFindNumber();
    static void setPrefixName(const QString& modelName);
    static QString prefixName();

    // --- single records
    static int64_t readTamarackConf(uint8_t* buffer, uint16_t start, uint16_t size);
    static int64_t GetInquiry();
    static int64_t GetHWStatus();
    static int64_t GetEEPROM(DeviceInfo* info);
    static int64_t GetEEPROM_Ex();
    static int64_t GetEEPROM_Backup();
    static int64_t GetFirmVersion(const QString& modelName);
    static int64_t GetLifeTimeLog();
    static int64_t GetErrorLog();
    static int64_t GetPRNU();
    static int64_t GetEMMCPRNU();
    static int64_t GetDeviceID(DeviceInfo* info);
    static QString getSerialNo(const DeviceInfo& info);

    // --- records in many blocks
    static int64_t GetFlashInfo(const QString& modelName);
    static int64_t GetFlashLog(int controller, int variant);
    static int64_t GetFlashDump(int controller, int variant);
    static int64_t GetMemoryDump(const QString& modelName);
    static int64_t GetShading();
    static int64_t GetEMMCLinuxLog();
    static int64_t GetSupportData(int64_t timeLimitSeconds, const QString& scannerPath);
    static int64_t GetProfileInformation(const QString& modelName);

    // The support flags the inquiry page sets.
    static bool supportScfBootLog();
    static bool supportAcfBootLog();
    static bool supportScfReadingDump();
    static bool supportAcfBootDump();
    // Forgets the prefix, the header and the support flags (a new run).
    static void resetState();

    // The largest record a scanner may announce for one file; a larger announcement is refused as a
    // broken answer.
    static constexpr uint32_t kMaxRecordBytes = 64u << 20;

private:
    static int64_t flashRecords(int controller, int variant, bool dump);
    static bool isEmmcModel();
    static bool writeFile(const QString& name, const QByteArray& bytes, bool withHeader);
};

} // namespace qv::devicetrace
