// The USB scanners' diagnostic transport, connection, reservation, command layer and single-record
// readers.

#include "qv/devicetrace/RAVEN_USBSetting.h"

#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/devicetrace/QVCommonFunc.h"
#include "qv/devicetrace/USBDriver.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

struct State {
    QString temporaryFolder;
    QString prefix;
    uint8_t fixedData[32] = {};
    bool scfBootLog = false, acfBootLog = false, scfReadingDump = false, acfBootDump = false;
};

State& state() {
    static State s;
    return s;
}

USBDriver& theUSBDriver() {
    return USBDriver::sharedInstance();
}

const QString kRaven = QStringLiteral("Quvindra Raven");
const QString kCurlew = QStringLiteral("Quvindra Curlew");
const QString kOsprey = QStringLiteral("Quvindra Osprey");
const QString kGannet = QStringLiteral("Quvindra Gannet");
const QString kRobin = QStringLiteral("Quvindra Robin");
const QString kFalcon = QStringLiteral("Quvindra Falcon");
const QString kKestrel = QStringLiteral("Quvindra Kestrel");
const QString kCondor = QStringLiteral("Quvindra Condor");
const QString kPlover = QStringLiteral("Quvindra Plover");
const QString kHarrier = QStringLiteral("Quvindra Harrier");
const QString kMerlin = QStringLiteral("Quvindra Merlin");

void putBE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void putLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A request of a 16-byte keyword followed by `tail`.
std::vector<uint8_t> keyword(const char* kw, std::initializer_list<uint8_t> tail = {}) {
    std::vector<uint8_t> r(16 + tail.size(), 0);
    std::memcpy(r.data(), kw, 16);
    std::copy(tail.begin(), tail.end(), r.begin() + 16);
    return r;
}

// One command: the command block, its data phase, the status block.
bool exchange(const uint8_t* cdb, size_t cdbSize, const uint8_t* dataOut, uint32_t outSize, uint8_t* dataIn,
              uint32_t inSize) {
    USBDriver& driver = theUSBDriver();
    uint8_t block[31] = {};
    block[0] = 0x43;
    std::memcpy(block + 19, cdb, std::min<size_t>(cdbSize, 12));
    if (!driver.writeData(block, sizeof block)) {
        syslog(LOG_ERR, "ERROR: writeData:szCommandBuffer");
        return false;
    }
    if (dataOut) {
        if (!driver.writeData(dataOut, outSize)) {
            syslog(LOG_ERR, "ERROR: writeData:aData");
            return false;
        }
    } else if (dataIn) {
        uint32_t size = inSize;
        if (!driver.readData(dataIn, &size)) {
            syslog(LOG_ERR, "ERROR: readData:aData");
            return false;
        }
    }
    uint8_t status[13] = {};
    uint32_t statusSize = sizeof status;
    if (!driver.readData(status, &statusSize)) {
        syslog(LOG_ERR, "ERROR: readData:szStatusBuffer");
        return false;
    }
    return true;
}

bool send(const std::vector<uint8_t>& request) {
    return RAVEN_USBSetting::sendDiagnostic(request.data(), uint32_t(request.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------- state

void RAVEN_USBSetting::setTemporaryFolder(const QString& folder) {
    state().temporaryFolder = folder;
}

QString RAVEN_USBSetting::temporaryFolder() {
    return state().temporaryFolder;
}

void RAVEN_USBSetting::resetState() {
    const QString folder = state().temporaryFolder;
    state() = State();
    state().temporaryFolder = folder;
}

bool RAVEN_USBSetting::supportScfBootLog() {
    return state().scfBootLog;
}
bool RAVEN_USBSetting::supportAcfBootLog() {
    return state().acfBootLog;
}
bool RAVEN_USBSetting::supportScfReadingDump() {
    return state().scfReadingDump;
}
bool RAVEN_USBSetting::supportAcfBootDump() {
    return state().acfBootDump;
}

bool RAVEN_USBSetting::isEmmcModel() {
    const QString name = theUSBDriver().theDeviceName();
    return name == kHarrier || name == kMerlin;
}

bool RAVEN_USBSetting::writeFile(const QString& name, const QByteArray& bytes, bool withHeader) {
    QSaveFile file(state().temporaryFolder + u'/' + state().prefix + name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (withHeader) file.write(reinterpret_cast<const char*>(state().fixedData), sizeof state().fixedData);
    file.write(bytes);
    return file.commit();
}

// ------------------------------------------------------------------------------------ transport

bool RAVEN_USBSetting::sendDiagnostic(const uint8_t* data, uint32_t size) {
    uint8_t cdb[6] = {0x1D, 0, 0, 0, 0, 0};
    putBE16(cdb + 3, size);
    return exchange(cdb, sizeof cdb, data, size, nullptr, 0);
}

bool RAVEN_USBSetting::receiveDiagnosticResult(uint8_t* buffer, uint32_t size) {
    uint8_t cdb[6] = {0x1C, 0, 0, 0, 0, 0};
    putBE16(cdb + 3, size);
    return exchange(cdb, sizeof cdb, nullptr, 0, buffer, size);
}

bool RAVEN_USBSetting::Inquiry(bool vitalProductPage, uint8_t* buffer, uint32_t size) {
    uint8_t cdb[6] = {
        0x12, uint8_t(vitalProductPage ? 1 : 0), uint8_t(vitalProductPage ? 0xF0 : 0), 0, uint8_t(size), 0};
    return exchange(cdb, sizeof cdb, nullptr, 0, buffer, size);
}

bool RAVEN_USBSetting::getHardwareStatus_Raven(uint8_t* buffer, uint32_t size) {
    uint8_t cdb[10] = {0xC2};
    putBE16(cdb + 7, size);
    return exchange(cdb, sizeof cdb, nullptr, 0, buffer, size);
}

void RAVEN_USBSetting::setPlistCmdHead(uint8_t* record, uint16_t requestSize) {
    std::memcpy(record, "SETUP NET CMD   ", 16);
    putBE16(record + 16, requestSize);
    record[18] = record[19] = 0;
}

void RAVEN_USBSetting::setPlistSendInnerData(uint8_t* record, uint32_t operation, uint32_t dataSize) {
    putLE32(record + 20, operation);
    putLE32(record + 32, dataSize);
}

void RAVEN_USBSetting::setPlistResvInnerData(uint8_t* record, uint32_t operation, uint32_t dataSize) {
    putLE32(record + 20, operation);
    putLE32(record + 32, dataSize);
}

int64_t RAVEN_USBSetting::cmdExec(int64_t timeLimitSeconds, const uint8_t* request, uint32_t requestSize,
                                  uint8_t* answer, uint32_t answerSize, const QString&) {
    if (!sendDiagnostic(request, requestSize)) return kUsbSendFailed;
    const std::shared_ptr<Clock> clock = Clock::shared();
    const uint64_t start = clock->nowMicros();
    uint8_t status = 1;
    for (int poll = 0; poll < 120; ++poll) {
        std::memset(answer, 0, answerSize);
        if (!receiveDiagnosticResult(answer, answerSize)) return kUsbReceiveFailed;
        status = answer[0];
        switch (status) {
        case 0x00:
            return kUsbOk;
        case 0x80:
            return kUsbStatus80;
        case 0x81:
            return kUsbCmdFailed;
        case 0x82:
            return kUsbStatus82;
        case 0x83:
            return kUsbStatus83;
        default:
            break;
        }
        if (clock->nowMicros() - start > uint64_t(std::max<int64_t>(timeLimitSeconds, 0)) * 1000000) break;
        clock->sleepMicros(1000000);
    }
    if (status == 1) {
        syslog(LOG_ERR, "ERROR: receiveDiagnosticResult timeout");
        return kUsbCmdTimeout;
    }
    return status;
}

int64_t RAVEN_USBSetting::CodeSetMode(int64_t timeLimitSeconds, int codeSet) {
    uint8_t request[40] = {};
    setPlistCmdHead(request, 20);
    setPlistSendInnerData(request, 0xF001, 4);
    putLE32(request + 36, codeSet == 1 ? 1 : 0);
    uint8_t answer[36] = {};
    const int64_t code = cmdExec(timeLimitSeconds, request, sizeof request, answer, sizeof answer,
                                 QStringLiteral("CodeSetMode"));
    if (code != 0) return code;
    const uint32_t result = le32(answer + 24);
    if (result == 0) return kUsbOk;
    if (result == 16) {
        syslog(LOG_ERR, "ERROR: APP_SCT_RET_ERROR");
        return kUsbAppRejected;
    }
    syslog(LOG_ERR, "ERROR: Unexpected return code.(0x%0ld)", long(kUsbUnavailableDevice));
    return kUsbUnavailableDevice;
}

int64_t RAVEN_USBSetting::Send_Cmd(int64_t timeLimitSeconds, uint8_t* answerOut, uint32_t answerSize,
                                   const QString& command) {
    CodeSetMode(100, 1);
    std::vector<uint8_t> request(4116, 0);
    setPlistCmdHead(request.data(), 4096);
    setPlistSendInnerData(request.data(), 0xF003, 4080);
    const QByteArray line = command.toUtf8().left(4079); // always NUL-terminated
    std::memcpy(request.data() + 36, line.constData(), size_t(line.size()));
    std::vector<uint8_t> answer(4116, 0);
    const int64_t code = cmdExec(timeLimitSeconds, request.data(), uint32_t(request.size()), answer.data(),
                                 uint32_t(answer.size()), QStringLiteral("Send_Cmd"));
    if (code == 0 && answerOut)
        std::memcpy(answerOut, answer.data() + 36, std::min<uint32_t>(answerSize, 4080));
    CodeSetMode(100, 0);
    return code;
}

// ---------------------------------------------------------------------- connection, reservation

int64_t RAVEN_USBSetting::InitUSBConnection(const QString& modelName) {
    USBDriver::DeviceDic wanted{{modelName, USBDriver::kAvailable}};
    if (modelName == kOsprey) wanted.emplace(kGannet, USBDriver::kAvailable);
    if (modelName == kRaven) wanted.emplace(kCurlew, USBDriver::kAvailable);
    State& s = state();
    std::memset(s.fixedData, 0, sizeof s.fixedData);
    const QByteArray name = modelName.toUtf8().left(31);
    std::memcpy(s.fixedData, name.constData(), size_t(name.size()));
    USBDriver& driver = theUSBDriver();
    // The lock-busy, connected and disconnected notices need nothing from the collector.
    if (!driver.beginLoop(
            {}, {}, wanted, [](USBDriver&) {}, 300000, 10)) {
        syslog(LOG_NOTICE, "res=%ld", 0L);
        syslog(LOG_NOTICE, "last warning:%ld", long(driver.theLastWarning()));
        syslog(LOG_NOTICE, "last error:%ld", long(driver.theLastError()));
    }
    int64_t result = kUsbOk;
    if (!driver.IsValid()) {
        syslog(LOG_NOTICE, "USB is not connected : %s", qPrintable(modelName));
        result = kUsbNotFound;
    }
    switch (driver.theLastWarning()) {
    case USBDriver::kWarnMulti:
        syslog(LOG_ERR, "ERROR: Quelt_USB_ERR_SCANNER_MULTI_CONECT");
        result = kUsbMultiConnect;
        break;
    case USBDriver::kWarnLockRelease:
        syslog(LOG_ERR, "ERROR: Quelt_USB_ERR_UNLOCK_DEVICE");
        result = kUsbUnlockDevice;
        break;
    case USBDriver::kWarnNotAvailable:
        syslog(LOG_ERR, "ERROR: Quelt_USB_ERR_SCANNER_TARGET");
        result = kUsbTargetUnavailable;
        break;
    default:
        break;
    }
    switch (driver.theLastError()) {
    case USBDriver::kErrName:
        syslog(LOG_ERR, "ERROR: Quelt_USB_ERR_GET_DEVICELIST");
        result = kUsbDeviceList;
        break;
    case USBDriver::kErrNotification:
    case USBDriver::kErrInterface:
    case USBDriver::kErrOpen:
    case USBDriver::kErrPipes:
        syslog(LOG_ERR, "ERROR: Quelt_USB_ERR_CREATE_DEVICE");
        result = kUsbCreateDevice;
        break;
    default:
        break;
    }
    return result;
}

int64_t RAVEN_USBSetting::ReleaseUSBConnection() {
    theUSBDriver().endLoop();
    theUSBDriver().clear();
    return kUsbOk;
}

int64_t RAVEN_USBSetting::LockScanner() {
    if (isEmmcModel()) return DoBatchForTamarack(1);
    if (!send(keyword("SETUP NET START "))) return kUsbSendFailed;
    uint8_t answer = 0;
    if (!receiveDiagnosticResult(&answer, 1)) return kUsbReceiveFailed;
    switch (answer) {
    case 0x00:
    case 0x81:
        return kUsbOk;
    case 0x80:
        return kUsbStatus80;
    case 0x82:
        return kUsbStatus82;
    default:
        syslog(LOG_ERR, "ERROR: Unexpected return code.(%d)", int(answer));
        return answer;
    }
}

int64_t RAVEN_USBSetting::UnlockScanner() {
    if (isEmmcModel()) return DoBatchForTamarack(0);
    if (!send(keyword("SETUP NET END   "))) return kUsbSendFailed;
    uint8_t answer = 0;
    if (!receiveDiagnosticResult(&answer, 1)) return kUsbReceiveFailed;
    if (answer & 0x7F) syslog(LOG_ERR, "ERROR: Unexpected return code.(%d)", int(answer));
    return answer;
}

namespace {

// Up to 16 hexadecimal digits as a 64-bit value whose big-endian bytes are the digits' bytes.
uint64_t hexValue(const QString& digits) {
    bool ok = false;
    const uint64_t v = digits.isEmpty() ? 0 : digits.toULongLong(&ok, 16);
    return ok ? v : 0;
}

void putBE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (56 - 8 * i));
}

bool reservation(int reserve) {
    uint8_t params[42] = {};
    params[4] = 0x27;
    params[5] = 0x24;
    params[6] = uint8_t(reserve == 1 ? 1 : 0);
    params[9] = 2;
    const QString id = QVCommonFunc::getLocalId();
    if (id.size() <= 16) {
        putBE64(params + 10, hexValue(id));
    } else {
        putBE64(params + 18, hexValue(id.right(16)));
        putBE64(params + 10, hexValue(id.left(id.size() - 16).right(16)));
    }
    USBDriver& driver = theUSBDriver();
    uint8_t block[31] = {};
    block[0] = 0x43;
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, uint8_t(sizeof params), 0};
    std::memcpy(block + 19, cdb, sizeof cdb);
    uint8_t status[13] = {};
    uint32_t statusSize = sizeof status;
    return driver.writeData(block, sizeof block) && driver.writeData(params, sizeof params) &&
           driver.readData(status, &statusSize) && statusSize > 9 && (status[9] & 0x3E) == 0;
}

} // namespace

int64_t RAVEN_USBSetting::DoBatchForTamarack(int reserve) {
    if (reserve == 1 && !reservation(0)) return kUsbReserveEmmc;
    return reservation(reserve) ? kUsbOk : kUsbReserveEmmc;
}

uint64_t RAVEN_USBSetting::GetVendorID() {
    return theUSBDriver().theVenderID();
}
QString RAVEN_USBSetting::GetDeviceName() {
    return theUSBDriver().theDeviceName();
}
uint64_t RAVEN_USBSetting::GetLocationID() {
    return theUSBDriver().theLocationID();
}
uint64_t RAVEN_USBSetting::GetDeviceAddress() {
    return theUSBDriver().theDeviceAddress();
}
int64_t RAVEN_USBSetting::GetDeviceFindNumber() {
    return int64_t(theUSBDriver().theDeviceFindNumber());
}

void RAVEN_USBSetting::setPrefixName(const QString& modelName) {
    state().prefix = modelName + u'_';
}

QString RAVEN_USBSetting::prefixName() {
    return state().prefix;
}

// ------------------------------------------------------------------------------ single records

int64_t RAVEN_USBSetting::readTamarackConf(uint8_t* buffer, uint16_t start, uint16_t size) {
    std::vector<uint8_t> request = keyword("CONF DATA READ  ");
    request.resize(21, 0);
    putBE16(request.data() + 16, start);
    putBE16(request.data() + 18, size);
    if (!send(request)) return kUsbSendFailed;
    std::vector<uint8_t> answer(size, 0);
    if (!receiveDiagnosticResult(answer.data(), size)) return kUsbReceiveFailed;
    std::memcpy(buffer, answer.data(), size);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetInquiry() {
    uint8_t standard[96] = {}, page[144] = {};
    if (!Inquiry(false, standard, sizeof standard)) return kUsbSendFailed;
    if (!Inquiry(true, page, sizeof page)) return kUsbReceiveFailed;
    State& s = state();
    if (page[123] & 0x40) s.acfBootLog = s.scfBootLog = true;
    if (page[123] & 0x80) s.acfBootDump = true;
    if (page[122] & 0x04) s.scfReadingDump = true;
    QByteArray bytes(reinterpret_cast<const char*>(standard), sizeof standard);
    bytes.append(reinterpret_cast<const char*>(page), sizeof page);
    writeFile(QStringLiteral("Inquiry.bin"), bytes, true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetHWStatus() {
    uint8_t status[48] = {};
    const uint32_t size = isEmmcModel() ? 48 : 32;
    if (!getHardwareStatus_Raven(status, size)) return kUsbSendFailed;
    writeFile(QStringLiteral("GetHWStatus.bin"), QByteArray(reinterpret_cast<const char*>(status), size),
              true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetEEPROM(DeviceInfo* info) {
    if (isEmmcModel()) {
        std::vector<uint8_t> conf(8192, 0);
        if (const int64_t code = readTamarackConf(conf.data(), 0, 8192)) return code;
        (*info)[0] = 0;
        for (int i = 0; i < 3; ++i)
            (*info)[1 + i] = conf[11 + i];
        for (int i = 0; i < 4; ++i)
            (*info)[6 + i] = conf[7 + i];
        writeFile(QStringLiteral("eMMC.bin"), QByteArray(reinterpret_cast<const char*>(conf.data()), 8192),
                  true);
        return kUsbOk;
    }
    if (!send(keyword("DEBUG,E2T,RED  W"))) return kUsbSendFailed;
    uint8_t eeprom[512] = {};
    if (!receiveDiagnosticResult(eeprom, sizeof eeprom)) return kUsbReceiveFailed;
    (*info)[0] = 0;
    for (int i = 0; i < 3; ++i) {
        (*info)[1 + i] = eeprom[100 + i];
        (*info)[6 + i] = eeprom[92 + i];
    }
    (*info)[9] = eeprom[120];
    // An Auklet answers as a Robin; its serial number tells it apart, and from here on every file
    // carries its own name.
    if (theUSBDriver().theDeviceName() == kRobin && bIsAUKLETDevice(getSerialNo(*info)))
        setPrefixName(QStringLiteral("Quvindra Auklet"));
    writeFile(QStringLiteral("EEPROM.bin"), QByteArray(reinterpret_cast<const char*>(eeprom), sizeof eeprom),
              true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetEEPROM_Ex() {
    if (isEmmcModel()) return kUsbOk;
    QByteArray bytes;
    for (const uint8_t startHigh : {uint8_t(0x00), uint8_t(0x02)}) {
        if (!send(keyword("DEBUG,E2T,RED  X", {startHigh, 0x00, 0x02, 0x00}))) return kUsbSendFailed;
        uint8_t part[512] = {};
        if (!receiveDiagnosticResult(part, sizeof part)) return kUsbReceiveFailed;
        bytes.append(reinterpret_cast<const char*>(part), sizeof part);
    }
    writeFile(QStringLiteral("EEPROMEX.bin"), bytes, true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetEEPROM_Backup() {
    const bool emmc = isEmmcModel();
    if (!send(keyword("DIAG START      "))) return kUsbSendFailed;
    if (!send(keyword("TEST LENGTH     ", {0x15}))) return kUsbSendFailed;
    uint8_t length[2] = {};
    if (!receiveDiagnosticResult(length, sizeof length)) return kUsbReceiveFailed;
    if (!send(keyword("TESTMODE        ", {0x15}))) return kUsbSendFailed;
    std::vector<uint8_t> backup(emmc ? 8192 : 1536, 0);
    const uint32_t announced = uint32_t(length[0]) << 8 | length[1];
    const uint32_t wanted = emmc ? std::min<uint32_t>(announced, 8192) : 1536;
    if (!receiveDiagnosticResult(backup.data(), wanted)) return kUsbReceiveFailed;
    if (!send(keyword("DIAG END        "))) return kUsbSendFailed;
    writeFile(emmc ? QStringLiteral("eMMCBkup.bin") : QStringLiteral("EEPROMBkup.bin"),
              QByteArray(reinterpret_cast<const char*>(backup.data()), qsizetype(backup.size())), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetFirmVersion(const QString& modelName) {
    if (!send(keyword("GET FIRMVERSION "))) return kUsbSendFailed;
    uint32_t size = 0;
    if (modelName == kRaven || modelName == kCurlew || modelName == kRobin)
        size = 64;
    else if (modelName == kOsprey || modelName == kGannet)
        size = 16;
    else if (modelName == kFalcon || modelName == kKestrel || modelName == kCondor || modelName == kPlover)
        size = 80;
    else if (modelName == kHarrier || modelName == kMerlin)
        size = 96;
    if (size == 0) {
        syslog(LOG_ERR, "GetFirmVersion fail. Unavailable Device.");
        return kUsbUnavailableDevice;
    }
    uint8_t versions[96] = {};
    if (!receiveDiagnosticResult(versions, size)) return kUsbReceiveFailed;
    writeFile(QStringLiteral("FirmVL.bin"), QByteArray(reinterpret_cast<const char*>(versions), size), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetLifeTimeLog() {
    if (isEmmcModel()) {
        uint8_t record[512] = {};
        if (const int64_t code = readTamarackConf(record, 2816, 512)) return code;
        writeFile(QStringLiteral("LIFETIME.bin"), QByteArray(reinterpret_cast<const char*>(record), 512),
                  true);
        return kUsbOk;
    }
    if (!send(keyword("LIFE TIME LOG   ", {0x01}))) return kUsbSendFailed;
    uint8_t length[2] = {};
    if (!receiveDiagnosticResult(length, sizeof length)) return kUsbReceiveFailed;
    // The record holds 256 bytes: a longer log is asked for its first 256 only.
    const uint32_t wanted = std::min<uint32_t>(uint32_t(length[0]) << 8 | length[1], 256);
    if (!send(keyword("LIFE TIME LOG   ", {0x80, uint8_t(wanted >> 8), uint8_t(wanted)})))
        return kUsbSendFailed;
    uint8_t record[256] = {};
    if (wanted > 0 && !receiveDiagnosticResult(record, wanted)) return kUsbReceiveFailed;
    writeFile(QStringLiteral("LIFETIME.bin"), QByteArray(reinterpret_cast<const char*>(record), 256), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetErrorLog() {
    if (!isEmmcModel()) return kUsbOk;
    uint8_t record[32] = {};
    if (const int64_t code = readTamarackConf(record, 2592, 32)) return code;
    writeFile(QStringLiteral("ErrorLog.bin"), QByteArray(reinterpret_cast<const char*>(record), 32), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetPRNU() {
    if (isEmmcModel()) return GetEMMCPRNU();
    if (!send({0xF0, 0x80, 0x09, 0x00})) return kUsbSendFailed;
    std::vector<uint8_t> prnu(2304, 0);
    if (!receiveDiagnosticResult(prnu.data(), 2304)) return kUsbReceiveFailed;
    writeFile(QStringLiteral("PRNU.bin"), QByteArray(reinterpret_cast<const char*>(prnu.data()), 2304), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetEMMCPRNU() {
    if (!send({0xF0, 0x80, 0x12, 0x00})) return kUsbSendFailed;
    std::vector<uint8_t> prnu(2304, 0);
    if (!receiveDiagnosticResult(prnu.data(), 2304)) return kUsbReceiveFailed;
    writeFile(QStringLiteral("PRNU.bin"), QByteArray(reinterpret_cast<const char*>(prnu.data()), 2304), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetDeviceID(DeviceInfo* info) {
    if (!send(keyword("GET DEVICE ID   "))) return kUsbSendFailed;
    uint8_t id[12] = {};
    if (!receiveDiagnosticResult(id, sizeof id)) return kUsbReceiveFailed;
    std::memcpy(info->data(), id, 10);
    return kUsbOk;
}

QString RAVEN_USBSetting::getSerialNo(const DeviceInfo& info) {
    return formatSerialNumber(info);
}

} // namespace qv::devicetrace
