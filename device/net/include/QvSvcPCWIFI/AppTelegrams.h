#pragma once

#include "QvSvcPCWIFI/Build.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// Telegrams of the application port besides reservation and release: device information, Wi-Fi
// status, profile commands, Wi-Fi-tool commands, quick mode and the firmware commands. Builders take
// the PC's MAC text; analyses never read past the reply they are given.
namespace qvpcwifi::app {

// Process codes of an exchange and the result codes they give.
uint32_t resultForProcessCode(int processCode);
const char* wordForProcessCode(int processCode);

} // namespace qvpcwifi::app

class QvSvcPCWIFITelGetDeviceInfomation {
public:
    static QByteArray createSendData(const QString& mac);
    static constexpr int lengthForSendData() { return 32; }
    static constexpr int lengthForRecvData() { return 112; }
    // 0 accepted, -1 rejected (no reply, wrong key code, status -1 or too short).
    static int analysisGetDeviceInfomation(const uint8_t* reply, size_t length);
    // Fills bytes 4-69 of the caller's 70-byte record from an accepted reply.
    static void copyToRecord(const uint8_t* reply, uint8_t* record);
};

class QvSvcPCWIFITelGetWiFiStatus {
public:
    static QByteArray createSendData(const QString& mac);
    static constexpr int lengthForSendData() { return 32; }
    static constexpr int lengthForRecvData() { return 32; }
    static int analyzeWiFiStatus(const uint8_t* reply, size_t length);
    static QVariantMap analyzeBatteryStatus(const uint8_t* reply, size_t length);
    static QVariantMap analyzeWiFiMode(const uint8_t* reply, size_t length);
    // Writes the 11-byte record (bytes 4-10) and gives the exchange's process code (0 or 7).
    static int fillRecord(const uint8_t* reply, size_t length, uint8_t* record);
    // Result code of the public operation for process code 0.
    static uint32_t resultForRecord(const uint8_t* record);
};

class QvSvcPCWIFITelSetupProfileInfo {
public:
    static constexpr int kMaxInternalData = 262144;
    static constexpr int lengthForSendData() { return 36; }
    static constexpr int lengthForRecvData() { return 262164; }
    static QByteArray initCreateInternalData(uint32_t command, const uint8_t* data, uint32_t length);
    // The telegram; internal data over 262144 bytes is cut (and the cut logged).
    static QByteArray initCreateSendData(const QByteArray& internalData, const QString& mac);
    // 0 accepted, 1 rejected, 2 the scanner is occupied.
    static int analyzeSetupProfileInfo(const uint8_t* reply, size_t length);
    // Copies the returned internal data into the caller's 262144-byte record (cleared first).
    static void copyToRecord(const uint8_t* reply, size_t length, uint8_t* record);
    // The public result after a received reply.
    static uint32_t resultFor(uint32_t profileCommand, int analysis, const uint8_t* record);
};

class QvSvcPCWIFITelExecWifiToolCmd {
public:
    static constexpr int lengthForSendData() { return 4132; }
    static constexpr int lengthForRecvData() { return 4116; }
    static QByteArray initCreateSendData(const uint8_t* command, uint32_t length, const QString& mac);
    // 0 accepted or 1; `commandResult` 0 when the returned length is 16 to 4096, else 1.
    static int analyzeExecWifiToolCmd(const uint8_t* reply, size_t length, int* commandResult);
    // The telegram as the log shows it: the payload of commands that carry passwords, keys or
    // cloud credentials (scrambled or not) is hidden.
    static QString dumpForLog(const QByteArray& telegram);
    // Copies the returned data into the caller's buffer (cleared first, at most its length).
    static void copyReturnedData(const uint8_t* reply, size_t length, uint8_t* buffer, uint32_t bufferLength);
};

class QvSvcPCWIFITelSetupQuickMode {
public:
    static constexpr int lengthForControlCommand() { return 48; }
    static constexpr int lengthForRecvData() { return 28; }
    // Operation 1 reads, 2 sets.
    static QByteArray initCreatControlCommand(uint32_t operation, uint8_t mode, const QString& mac);
    static int analysisSetupQuickMode(const uint8_t* reply, size_t length);
    static uint32_t resultFor(int value);
    static const char* wordFor(int value);
};

class TelFirmDataDownloadCommand {
public:
    static constexpr int lengthForSendData() { return 1072; }
    static constexpr int lengthForRecvData() { return 32; }
    // None when the location does not fit its 1024 bytes with the terminating zero.
    static std::optional<QByteArray> initCreateSendData(uint32_t operation, const QString& url,
                                                        const QString& mac);
    static int analysisFirmUpdateDownloadCommand(const uint8_t* reply, size_t length);
};

class TelFirmUpdateDownloadStatus {
public:
    static constexpr int lengthForSendData() { return 48; }
    static constexpr int lengthForRecvData() { return 32; }
    static QByteArray initCreateSendData(const QString& mac);
    static int analysisFirmUpdateDownloadStatus(const uint8_t* reply, size_t length);
    // State, total and downloaded size in host order.
    static void copyToRecord(const uint8_t* reply, uint32_t* record3);
};

class TelFirmUpdateCommand {
public:
    static constexpr int lengthForSendData() { return 48; }
    static constexpr int lengthForRecvData() { return 32; }
    static QByteArray initCreateSendData(uint32_t kind, uint32_t target, const QString& mac);
    static int analysisFirmUpdateCommand(const uint8_t* reply, size_t length);
};
