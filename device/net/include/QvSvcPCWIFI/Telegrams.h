#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/ResultCodes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <optional>

class QvSvcPCWIFIHostInfo;

// Process-wide telegram state.
extern std::atomic<uint32_t> g_searchKeyCodeUsing; // key code of the next search telegram
extern std::atomic<uint32_t> g_connectKeyCode;     // key code of the scanner being reserved or held

// Device-information dictionary keys.
namespace qvpcwifi::dev {
inline const char* const kKeyCode = "KeyCode";
inline const char* const kConnectStatus1 = "ConnectStatus1";
inline const char* const kConnectStatus2 = "ConnectStatus2";
inline const char* const kUseIFVersion = "UseIFVersion";
inline const char* const kType = "Type";
inline const char* const kPassWordExist = "PassWordExist";
inline const char* const kIp = "Ip";
inline const char* const kPort1 = "Port1";
inline const char* const kPort2 = "Port2";
inline const char* const kMacAddress = "MacAddress";
inline const char* const kDeviceSettedMode = "DeviceSettedMode";
inline const char* const kDeviceWifiMode = "DeviceWifiMode";
inline const char* const kDeviceREDMode = "DeviceREDMode";
inline const char* const kDeviceSECMode = "DeviceSECMode";
inline const char* const kDeviceQCloudStatus = "DeviceQCloudStatus";
inline const char* const kDeviceSingleMode = "DeviceSingleMode";
inline const char* const kDeviceStatus = "DeviceStatus";
inline const char* const kName = "Name";
inline const char* const kProductID = "ProductID";
inline const char* const kHostIPAddress = "HostIPAddress";
inline const char* const kHostID = "HostID";
inline const char* const kSerialNo = "SerialNo";
inline const char* const kReserveMode = "ReserveMode";
inline const char* const kProfileSaveMode = "ProfileSaveMode";
inline const char* const kProfileDisplayMode = "ProfileDisplayMode";
inline const char* const kSelectHostID = "SelectHostID";
inline const char* const kLastestDate = "Lastest Date";
} // namespace qvpcwifi::dev

// Search and keep-alive telegrams (32 bytes) and their replies (144 bytes, 164 for one model).
class QvSvcPCWIFITelSearchScanner {
public:
    struct Fields {
        uint32_t keyCode = 0;
        bool keepAlive = false;
        uint32_t recvPort = 0;
        uint32_t interfaceKeyCode = 0; // chooses the interface-version bytes (the search key code in use)
    };
    // Builds the telegram with the PC's current LAN address; none without one.
    static std::optional<QByteArray> initCreateSendData(const Fields& fields);
    // The same from given address texts (no host lookup).
    static QByteArray createSendData(const Fields& fields, const QString& ip, const QString& mac);
    static constexpr int lengthForSendData() { return 32; }
    static constexpr int lengthForRecvData() { return 144; }

    // Parses a reply; fields that the buffer does not hold are absent. None without bytes.
    static std::optional<QVariantMap> analyzeSearchScanner(const uint8_t* data, size_t length);
    static bool isTelSearchScanner(const uint8_t* data, size_t length);
    static bool isKeepAliveTelScanner(const uint8_t* data, size_t length);
    // Whether a parsed reply may be listed as a found scanner.
    static bool isListable(const QVariantMap& reply);
    // The reply summary written to the framework log.
    static QString replySummary(const QVariantMap& reply);
};

// Sending all bytes of a TCP telegram.
namespace qvpcwifi {
class StreamLink;
}
class QvSvcPCWIFISendDataCommon {
public:
    // 1 when every byte is out (also for size 0), -1 as soon as a send fails.
    static int sendDataWithSocket(int socket, const uint8_t* data, int64_t size);
    // The same over the TLS stream of a connection: -1 without one; a write that fails or that the
    // stream does not take within its stall limit ends the send with that write's value (0 or -1).
    static int sendDataWithSocket_TLS(qvpcwifi::StreamLink* link, const uint8_t* data, int64_t size);
};

// Reservation and release telegrams on the application port.
class QvSvcPCWIFITelReserveScanner {
public:
    struct Request {
        bool passwordFlag = false;
        QString password;
        int32_t triggerPort = -1;
        uint8_t scannerTimeOut = 0;
        uint64_t hostId = 0;
        uint32_t reserveMode = 0;
        uint16_t interfaceVersion = 0;
    };
    enum class BuildError { None, NoLanAddress, NoTriggerPort, PasswordTooLong };

    // The 128-byte telegram (384 bytes in the high-interface-version form). A password that cannot
    // be scrambled is refused rather than sent empty.
    static std::optional<QByteArray> initCreateSendData(const Request& request, bool highIFVersion,
                                                        BuildError* error = nullptr);
    static std::optional<QByteArray> createSendData(const Request& request, bool highIFVersion,
                                                    const QString& ip, const QString& mac,
                                                    const QDateTime& now, BuildError* error = nullptr);
    static constexpr int lengthForSendData() { return 128; }
    static constexpr int lengthForSendDataForHighIFVersion() { return 384; }
    static constexpr int lengthForRecvData() { return 20; }
    // Offset and length of the scrambled password in the telegram (redacted in dumps).
    static constexpr int kPasswordOffset = 52;
    static constexpr int kPasswordLength = 48;

    // 0..7, 8 (key code not echoed) or -1.
    static int analysisReserve(const uint8_t* reply, size_t length);
    static const char* wordForReserveStatus(int status);
    static uint32_t resultForReserveStatus(int status);

    static std::optional<QString> codeQueltCipher(const QString& password);
    // The telegram as the log shows it: 16 bytes a line, the scrambled password hidden.
    static QString dumpForLog(const QByteArray& telegram);
    static int32_t uniCodeOfString(const QString& oneCharacter);
    // A free local UDP port above "Port_of_Receive4Host", wrapping into 49152-65534; -1 when none.
    static int32_t connectedTriggerPortNum();
};

class QvSvcPCWIFITelReleaseScanner {
public:
    static QByteArray initCreateSendData(int8_t forced);
    static QByteArray createSendData(int8_t forced, const QString& mac);
    static constexpr int lengthForSendData() { return 32; }
    static constexpr int lengthForRecvData() { return 16; }
    // 0 released, 1 refused, 2 key code not echoed.
    static int analysisRelease(const uint8_t* reply, size_t length);
};

// The string scramble with its reverse (54-character key, of which at most 16 characters are used).
namespace qvpcwifi::cipher {
std::optional<QString> codeQueltCipher(const QString& text);
std::optional<QString> decodeQueltCipher(const QString& digits);
int32_t string2int32(const QString& digits);
QString stringOfUniCode(int32_t code);
} // namespace qvpcwifi::cipher

// Application telegram header (24 bytes) with the PC's MAC address.
namespace qvpcwifi::app {
void writeHeader(uint8_t* buffer, uint32_t length, uint32_t command, const QString& mac);
// Reply header fields; false when the buffer is shorter than 12 bytes.
bool readReplyHeader(const uint8_t* reply, size_t length, uint32_t* size, uint32_t* keyCode, int32_t* status);
} // namespace qvpcwifi::app

// Trigger telegrams (48 bytes, 68 with a profile follow-up datagram).
class QvSvcPCWIFITelScannerTrigger {
public:
    static constexpr int lengthForTriggerCommandData() { return 48; }
    static constexpr uint32_t kRejected = 0xFFFF0001;
    static constexpr uint32_t kUnknown = 0xFFFF0002;
    static constexpr uint32_t kAwaiting = 0xFFFF0000;
    // The command value of a telegram; kRejected for a short buffer, a wrong size or key code.
    static uint32_t analyzeTriggerCommand(const uint8_t* data, size_t length, QString* reason = nullptr);
    static QString logLineForCommand(uint32_t command);
    // Connector id bytes 52-67 of the 68-byte follow-up as 32 lower-case hex digits.
    static QString connectorInfo(const uint8_t* followUp68);
    static uint32_t releaseValue(uint8_t reason);
};
