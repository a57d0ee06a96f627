#include "QvSvcPCWIFI/AppTelegrams.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/ResultCodes.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include <cstring>

using namespace qvpcwifi;

namespace {

QByteArray request(int length, uint32_t command, const QString& mac) {
    QByteArray out(length, '\0');
    app::writeHeader(reinterpret_cast<uint8_t*>(out.data()), uint32_t(length), command, mac);
    return out;
}

uint8_t* bytes(QByteArray& b) {
    return reinterpret_cast<uint8_t*>(b.data());
}

// Key code and status of a reply; false for a missing or short reply.
bool header(const uint8_t* r, size_t n, uint32_t* key, int32_t* status) {
    return app::readReplyHeader(r, n, nullptr, key, status);
}

// A 48-byte request carrying two words after its header.
QByteArray requestWithWords(uint32_t command, uint32_t first, uint32_t second, const QString& mac) {
    QByteArray out = request(48, command, mac);
    putBE32(bytes(out) + 32, first);
    putBE32(bytes(out) + 36, second);
    return out;
}

// The process code of a command reply: a status of 0 to -4 gives 0 to 4, another connection's key 5,
// a short reply or any other status 6.
int commandStatus(const uint8_t* r, size_t n) {
    uint32_t key;
    int32_t status;
    if (!header(r, n, &key, &status)) return 6;
    if (key != g_connectKeyCode.load()) return 5;
    return (status >= -4 && status <= 0) ? -status : 6;
}

} // namespace

uint32_t qvpcwifi::app::resultForProcessCode(int c) {
    switch (c) {
    case 0:
        return kResultSuccess;
    case 1:
        return kResultProcessError;
    case 2:
    case 3:
    case 4:
        return kResultSendRecvError;
    case 5:
        return kResultConnectionError;
    default:
        return kResultOtherError;
    }
}

const char* qvpcwifi::app::wordForProcessCode(int c) {
    switch (c) {
    case 0:
        return "Success";
    case 1:
        return "ProcessError";
    case 2:
        return "RecvError";
    case 3:
        return "RecvDataError";
    case 4:
        return "SendOrRecvError";
    case 5:
        return "ConnectionError";
    default:
        return "OtherError";
    }
}

// Device information ----------------------------------------------------------------------------------

QByteArray QvSvcPCWIFITelGetDeviceInfomation::createSendData(const QString& mac) {
    return request(32, 0x13, mac);
}

int QvSvcPCWIFITelGetDeviceInfomation::analysisGetDeviceInfomation(const uint8_t* r, size_t n) {
    uint32_t key;
    int32_t status;
    if (n < 112 || !header(r, n, &key, &status)) return -1;
    return (key == g_connectKeyCode.load() && status != -1) ? 0 : -1;
}

void QvSvcPCWIFITelGetDeviceInfomation::copyToRecord(const uint8_t* r, uint8_t* record) {
    std::memcpy(record + 4, r + 16, 64);
    record[68] = r[80] & 0x80;
    record[69] = r[80] & 0x10;
}

// Wi-Fi status ------------------------------------------------------------------------------------------

QByteArray QvSvcPCWIFITelGetWiFiStatus::createSendData(const QString& mac) {
    return request(32, 0x30, mac);
}

int QvSvcPCWIFITelGetWiFiStatus::analyzeWiFiStatus(const uint8_t* r, size_t n) {
    uint32_t key;
    int32_t status;
    if (n < 20 || !header(r, n, &key, &status) || key != g_connectKeyCode.load() || status == -1) return -1;
    const uint32_t code = getBE32(r + 16);
    return (code <= 3 || code == 16) ? int(code) : -1;
}

static QVariantMap statusDictionary(const uint8_t* r, size_t n, const char* k1, int o1, const char* k2,
                                    int o2) {
    QVariantMap m;
    uint32_t key;
    int32_t status;
    if (!r || n < 24 || !header(r, n, &key, &status)) {
        m.insert("GetWifiStatusErrorKey", -1);
        return m;
    }
    if (key != g_connectKeyCode.load()) {
        m.insert("GetWifiStatusErrorKey", -2);
        return m;
    }
    m.insert("GetWifiStatusErrorKey", 0);
    m.insert(k1, uint(r[o1]));
    m.insert(k2, uint(r[o2]));
    return m;
}

QVariantMap QvSvcPCWIFITelGetWiFiStatus::analyzeBatteryStatus(const uint8_t* r, size_t n) {
    return statusDictionary(r, n, "GetWifiStatusBatteryStatusKey", 22, "GetWifiStatusBatteryResidualKey", 23);
}

QVariantMap QvSvcPCWIFITelGetWiFiStatus::analyzeWiFiMode(const uint8_t* r, size_t n) {
    return statusDictionary(r, n, "GetWifiStatusWifiModeDeviceKey", 20, "GetWifiStatusWifiModeCurrentKey",
                            21);
}

int QvSvcPCWIFITelGetWiFiStatus::fillRecord(const uint8_t* r, size_t n, uint8_t* record) {
    const int signal = analyzeWiFiStatus(r, n);
    const QVariantMap battery = analyzeBatteryStatus(r, n);
    const QVariantMap mode = analyzeWiFiMode(r, n);
    if (battery.value("GetWifiStatusErrorKey").toInt() != 0) return 7;
    const uint8_t bits = uint8_t(battery.value("GetWifiStatusBatteryStatusKey").toUInt());
    record[7] = bits & 0x80 ? 1 : 0;
    record[8] = bits & 0x40 ? 1 : 0;
    record[9] = bits & 0x20 ? 1 : 0;
    record[10] = uint8_t(battery.value("GetWifiStatusBatteryResidualKey").toUInt());
    if (mode.value("GetWifiStatusErrorKey").toInt() != 0) return 7;
    record[5] = uint8_t(mode.value("GetWifiStatusWifiModeDeviceKey").toUInt());
    record[6] = uint8_t(mode.value("GetWifiStatusWifiModeCurrentKey").toUInt());
    switch (signal) {
    case 0:
    case 1:
        record[4] = 0;
        break;
    case 2:
        record[4] = 1;
        break;
    case 3:
        record[4] = 2;
        break;
    case 16:
        record[4] = 16;
        break;
    default:
        record[4] = 255;
        break;
    }
    return 0;
}

uint32_t QvSvcPCWIFITelGetWiFiStatus::resultForRecord(const uint8_t* record) {
    return record[4] == 255 ? kResultScannerError : kResultSuccess;
}

// Profile information -----------------------------------------------------------------------------------

QByteArray QvSvcPCWIFITelSetupProfileInfo::initCreateInternalData(uint32_t command, const uint8_t* data,
                                                                  uint32_t length) {
    const uint32_t n = data ? length : 0;
    QByteArray out(int(16 + n), '\0');
    putLE32(bytes(out), command);
    putLE32(bytes(out) + 12, n);
    if (n) std::memcpy(bytes(out) + 16, data, n);
    return out;
}

QByteArray QvSvcPCWIFITelSetupProfileInfo::initCreateSendData(const QByteArray& internal,
                                                              const QString& mac) {
    QByteArray data = internal;
    if (data.size() > kMaxInternalData) {
        QVPCWIFI_LOG(
            6, "QvSvcPCWIFITelSetupProfileInfo initCreateSendData: resize send internal data %ld to %ld",
            long(data.size()), long(kMaxInternalData));
        data.truncate(kMaxInternalData);
    }
    QByteArray out = request(36 + int(data.size()), 0x41, mac);
    putBE32(bytes(out), uint32_t(36 + internal.size()));
    putBE32(bytes(out) + 32, uint32_t(data.size()));
    std::memcpy(bytes(out) + 36, data.constData(), size_t(data.size()));
    return out;
}

int QvSvcPCWIFITelSetupProfileInfo::analyzeSetupProfileInfo(const uint8_t* r, size_t n) {
    uint32_t key;
    int32_t status;
    if (!r || n < 20 || !header(r, n, &key, &status)) {
        QVPCWIFI_LOG(1, "TelSetupProfileInfo analyzeSetupProfileInfo: parameter error");
        return 1;
    }
    if (key != g_connectKeyCode.load()) {
        QVPCWIFI_LOG(2, "TelSetupProfileInfo analyzeSetupProfileInfo: invalid keyCode: %lx",
                     (unsigned long)key);
        return 1;
    }
    if (status == -2 || status == -1) {
        QVPCWIFI_LOG(2, "TelSetupProfileInfo analyzeSetupProfileInfo: statusCode: %lx",
                     (unsigned long)status);
        return status == -2 ? 2 : 1;
    }
    const int32_t size = int32_t(getBE32(r + 16));
    if (size < 16 || size > kMaxInternalData) {
        QVPCWIFI_LOG(2, "TelSetupProfileInfo analyzeSetupProfileInfo: invalid recv internalDataSize: %d",
                     size);
        return 1;
    }
    return 0;
}

void QvSvcPCWIFITelSetupProfileInfo::copyToRecord(const uint8_t* r, size_t n, uint8_t* record) {
    std::memset(record, 0, kMaxInternalData);
    if (!r || n < 20) return;
    const uint32_t size = std::min<uint32_t>(getBE32(r + 16), kMaxInternalData);
    const size_t available = n - 20;
    std::memcpy(record, r + 20, std::min<size_t>(size, available));
}

uint32_t QvSvcPCWIFITelSetupProfileInfo::resultFor(uint32_t command, int analysis, const uint8_t* record) {
    if (analysis == 2) return kResultAlreadyOccupied;
    if (analysis != 0) return kResultOtherError;
    const int32_t profileResult = int32_t(getLE32(record + 4));
    if (profileResult == -1) return 8;
    if (profileResult == 1) return kResultAlreadyOccupied;
    if (profileResult == 0) return kResultSuccess;
    if (command == 0x1001 || command == 0x100D) return uint32_t(profileResult);
    return kResultScannerError;
}

// Wi-Fi-tool command ------------------------------------------------------------------------------------

QByteArray QvSvcPCWIFITelExecWifiToolCmd::initCreateSendData(const uint8_t* command, uint32_t length,
                                                             const QString& mac) {
    if (length > 4096) {
        QVPCWIFI_LOG(6, "TelExecWifiToolCmd initCreateSendData: resize send internal data %ld to %ld",
                     long(length), 4096L);
        length = 4096;
    }
    QByteArray out = request(4132, 0x40, mac);
    putBE16(bytes(out) + 34, uint16_t(length));
    if (command) std::memcpy(bytes(out) + 36, command, length);
    return out;
}

int QvSvcPCWIFITelExecWifiToolCmd::analyzeExecWifiToolCmd(const uint8_t* r, size_t n, int* commandResult) {
    if (commandResult) *commandResult = 1;
    uint32_t key;
    int32_t status;
    if (!r || !commandResult || n < 20 || !header(r, n, &key, &status)) {
        QVPCWIFI_LOG(1, "TelExecWifiToolCmd analyzeExecWifiToolCmd: parameter error");
        return 1;
    }
    if (key != g_connectKeyCode.load()) {
        QVPCWIFI_LOG(2, "TelExecWifiToolCmd analyzeExecWifiToolCmd: invalid keyCode: %lx",
                     (unsigned long)key);
        return 1;
    }
    if (status == -1) {
        QVPCWIFI_LOG(2, "TelExecWifiToolCmd analyzeExecWifiToolCmd: invalid statusCode: %lx",
                     (unsigned long)status);
        return 1;
    }
    const uint16_t size = getBE16(r + 18);
    if (size >= 16 && size <= 4096)
        *commandResult = 0;
    else
        QVPCWIFI_LOG(2, "TelExecWifiToolCmd analyzeExecWifiToolCmd: invalid recv internalDataSize: %d",
                     int(size));
    return 0;
}

QString QvSvcPCWIFITelExecWifiToolCmd::dumpForLog(const QByteArray& t) {
    std::vector<std::pair<int, int>> hidden;
    if (t.size() >= 52) {
        const uint32_t op = getLE32(reinterpret_cast<const uint8_t*>(t.constData()) + 36);
        switch (op) {
        case 4360: // Wi-Fi network: password and key
        case 4108: // certificate registration: certificate password
        case 4121: // network details: proxy password
        case 4124:
        case 61443: // remote commands: cloud credentials
        case 4374:  // authentication data
            hidden.push_back({52, int(t.size()) - 52});
            break;
        default:
            break;
        }
    }
    return hexStringWithRange(t, 16, uint32_t(t.size()), hidden);
}

void QvSvcPCWIFITelExecWifiToolCmd::copyReturnedData(const uint8_t* r, size_t n, uint8_t* buffer,
                                                     uint32_t bufferLength) {
    std::memset(buffer, 0, bufferLength);
    if (!r || n < 20) return;
    const size_t size = std::min<size_t>({getBE16(r + 18), bufferLength, n - 20});
    std::memcpy(buffer, r + 20, size);
}

// Quick mode --------------------------------------------------------------------------------------------

QByteArray QvSvcPCWIFITelSetupQuickMode::initCreatControlCommand(uint32_t operation, uint8_t mode,
                                                                 const QString& mac) {
    return requestWithWords(0x62, operation, operation == 2 ? uint32_t(mode) : 0xFFFFFFFFu, mac);
}

int QvSvcPCWIFITelSetupQuickMode::analysisSetupQuickMode(const uint8_t* r, size_t n) {
    return commandStatus(r, n);
}

uint32_t QvSvcPCWIFITelSetupQuickMode::resultFor(int v) {
    switch (v) {
    case 0:
        return kResultSuccess;
    case 1:
        return kResultProcessError;
    case 2:
        return kResultBadArgument;
    case 3:
        return kResultNotConnected;
    case 4:
        return kResultAlreadyOccupied;
    default:
        return kResultOtherError;
    }
}

const char* QvSvcPCWIFITelSetupQuickMode::wordFor(int v) {
    static const char* const w[] = {"Success",         "ProcessError",        "ParamError",
                                    "NotReserveError", "AlreadyReserveError", "KeyCodeDifferent"};
    return (v >= 0 && v <= 5) ? w[v] : "OtherError";
}

// Firmware ----------------------------------------------------------------------------------------------

std::optional<QByteArray>
TelFirmDataDownloadCommand::initCreateSendData(uint32_t operation, const QString& url, const QString& mac) {
    QByteArray out = request(1072, 0x52, mac);
    putBE32(bytes(out) + 32, operation);
    if (operation == 1) {
        const QByteArray text = url.toUtf8();
        if (text.size() >= 1024) return std::nullopt;
        std::memcpy(bytes(out) + 48, text.constData(), size_t(text.size()));
    }
    return out;
}

int TelFirmDataDownloadCommand::analysisFirmUpdateDownloadCommand(const uint8_t* r, size_t n) {
    uint32_t key;
    int32_t status;
    if (!header(r, n, &key, &status)) return 6;
    if (key != g_connectKeyCode.load()) return 4;
    switch (status) {
    case 0:
        return 0;
    case -1:
        return 3;
    case -2:
        return 5;
    case -3:
        return 2;
    case -4:
        return 1;
    default:
        return 6;
    }
}

QByteArray TelFirmUpdateDownloadStatus::initCreateSendData(const QString& mac) {
    QByteArray out = request(48, 0x53, mac);
    putBE32(bytes(out) + 32, 1);
    return out;
}

int TelFirmUpdateDownloadStatus::analysisFirmUpdateDownloadStatus(const uint8_t* r, size_t n) {
    uint32_t key;
    int32_t status;
    if (!header(r, n, &key, &status) || n < 28) return 4;
    if (key != g_connectKeyCode.load()) return 3;
    switch (status) {
    case 0:
        return 0;
    case -1:
        return 2;
    case -2:
        return 1;
    default:
        return 4;
    }
}

void TelFirmUpdateDownloadStatus::copyToRecord(const uint8_t* r, uint32_t* record) {
    record[0] = getBE32(r + 16);
    record[1] = getBE32(r + 20);
    record[2] = getBE32(r + 24);
}

QByteArray TelFirmUpdateCommand::initCreateSendData(uint32_t kind, uint32_t target, const QString& mac) {
    return requestWithWords(0x51, kind, target, mac);
}

int TelFirmUpdateCommand::analysisFirmUpdateCommand(const uint8_t* r, size_t n) {
    return commandStatus(r, n);
}
