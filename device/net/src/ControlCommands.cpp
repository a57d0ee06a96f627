#include "QvSvcPCWIFI/ControlCommands.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include <cstring>

using namespace qvpcwifi;

namespace {

uint16_t hostU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t hostU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void setHostU16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
void setHostU32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

QvSvcPCWIFIControlTelegram make(std::vector<uint8_t> cdb, const std::vector<uint8_t>& write,
                                uint32_t readSize, uint32_t dataIn) {
    QvSvcPCWIFIControlTelegram t;
    t.telegram = QvSvcPCWIFIScannerControlCommands::initSendScannerControlCommand(
        1, cdb.data(), uint32_t(cdb.size()), write.empty() ? nullptr : write.data(), uint32_t(write.size()),
        readSize);
    t.dataInLength = dataIn;
    return t;
}

std::vector<uint8_t> be32v(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// The 12-byte CDB of the maintenance commands: opcode, 0, operation, 0, write length, read size.
[[maybe_unused]] std::vector<uint8_t> cdb12(uint8_t opcode, uint8_t operation, uint32_t writeLength,
                                            uint32_t readSize) {
    std::vector<uint8_t> c = {opcode, 0, operation, 0};
    for (uint8_t b : be32v(writeLength))
        c.push_back(b);
    for (uint8_t b : be32v(readSize))
        c.push_back(b);
    return c;
}

} // namespace

QByteArray QvSvcPCWIFIScannerControlCommands::createSendScannerControlCommand(
    uint32_t code, const uint8_t* cdb, uint32_t cdbLength, const uint8_t* write, uint32_t writeLength,
    uint32_t readSize, const QString& ip, const QString& mac) {
    cdbLength = std::min<uint32_t>(cdbLength, 16);
    QByteArray out(int(64 + writeLength), '\0');
    auto* h = reinterpret_cast<uint8_t*>(out.data());
    putBE32(h, 64 + writeLength);
    putBE32(h + 4, g_connectKeyCode.load());
    putBE32(h + 8, code);
    parseMacText(mac, h + 16);
    if (g_connectKeyCode.load() == kKeyCodeQvNR) parseIPv4Parts(ip, h + 24);
    putBE32(h + 32, cdbLength);
    putBE32(h + 36, readSize);
    putBE32(h + 40, writeLength);
    if (cdb) std::memcpy(h + 48, cdb, cdbLength);
    if (write && writeLength) std::memcpy(h + 64, write, writeLength);
    return out;
}

QByteArray QvSvcPCWIFIScannerControlCommands::initSendScannerControlCommand(uint32_t code, const uint8_t* cdb,
                                                                            uint32_t cdbLength,
                                                                            const uint8_t* write,
                                                                            uint32_t writeLength,
                                                                            uint32_t readSize) {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    return createSendScannerControlCommand(code, cdb, cdbLength, write, writeLength, readSize,
                                           host.getLanIPAddress().value_or(QString()),
                                           host.getLanMACAddress().value_or(QString()));
}

QVariantMap QvSvcPCWIFIScannerControlCommands::analysisStatus(const uint8_t* r, size_t n) {
    QVariantMap m;
    if (!r || n < 16) return m;
    m.insert("ScannerControlCommandsDataSize", int32_t(getBE32(r)));
    m.insert("kScannerControlCommandsKeyCode", int32_t(getBE32(r + 4)));
    m.insert("ScannerControlCommandsStatus", int32_t(getBE32(r + 8)));
    m.insert("ScannerControlCommandsScannerStatus", int32_t(getBE32(r + 12)));
    return m;
}

namespace qvpcwifi::ctl {

QvSvcPCWIFIControlTelegram inquiry(uint8_t page) {
    const uint8_t alloc = page == 0 ? 96 : 144;
    return make({0x12, uint8_t(page != 0 ? 1 : 0), page, 0, alloc, 0}, {}, alloc, alloc);
}

QVariantMap analyzeDataInForStandardData(const uint8_t* d, size_t n) {
    QVariantMap m;
    if (!d || n < 96) return m;
    size_t len = 0;
    while (32 + len < 96 && d[32 + len] != 0)
        ++len;
    m.insert("FirmwareVerKey", QString::fromLatin1(reinterpret_cast<const char*>(d + 32), qsizetype(len)));
    m.insert("ProductIdentificationKey", stringTrimSpaceWithCharacters(d + 16, 16).value_or(QString()));
    return m;
}

void convertInquiryPageF0(uint8_t* p) {
    for (int off : {5, 7, 10, 12, 14, 16, 18, 100, 102})
        setHostU16(p + off, getBE16(p + off));
    for (int off : {20, 24})
        setHostU32(p + off, getBE32(p + off));
}

std::optional<QvSvcPCWIFIControlTelegram> setParams(uint8_t length, const uint8_t* params,
                                                    const uint8_t* wd) {
    if (!params || !wd) return std::nullopt;
    const int size = length == 80 ? 80 : 128;
    std::vector<uint8_t> w(size_t(size), 0);
    std::memcpy(w.data(), params, 32);
    auto descriptor = [&](uint8_t* out) {
        std::memcpy(out, wd, 48);
        for (int off : {2, 4})
            putBE16(out + off, hostU16(wd + off));
        for (int off : {10, 14, 36, 40})
            putBE32(out + off, hostU32(wd + off));
    };
    descriptor(w.data() + 32);
    if (size == 128) {
        descriptor(w.data() + 80);
        w[80] = 1;
        w[86] = 2;
    }
    return make({0xD4, 0, 0, 0, uint8_t(length), 0}, w, 0, 0);
}

QvSvcPCWIFIControlTelegram startJob(uint8_t clear, uint32_t job) {
    std::vector<uint8_t> w = be32v(job);
    w.resize(8, 0);
    return make({0xD5, 0, 0, uint8_t(kForWiFiTool ? 0 : clear), 0x08, 0x08}, w, 8, 8);
}

uint32_t startJobDataIn(const uint8_t* d) {
    return d ? getBE32(d) : 0;
}
QvSvcPCWIFIControlTelegram endJob() {
    return make({0xD6, 0, 0, 0, 0, 0}, {}, 0, 0);
}
QvSvcPCWIFIControlTelegram startPaper() {
    return make({0xE0, 0, 0, 0, 0, 0}, {}, 0, 0);
}
QvSvcPCWIFIControlTelegram cancelRead() {
    return make({0xD8, 0, 0, 0, 0, 0}, {}, 0, 0);
}
QvSvcPCWIFIControlTelegram requestSense() {
    return make({0x03, 0, 0, 0, 18, 0}, {}, 18, 18);
}

QVariantMap analyzeSense(const uint8_t* s) {
    QVariantMap m;
    if (!s) return m;
    const uint8_t flags = s[2];
    const uint8_t sk = flags & 0x0F, asc = s[12], ascq = s[13];
    m.insert("RequestSenseTypeErrorCodeKey", uint32_t(sk * 16) * 65536u + asc * 256u + ascq);
    int type = 22;
    if ((flags & 0x40) && (flags & 0x20))
        type = 21;
    else if (sk == 0 && asc == 0 && ascq == 0)
        type = 0;
    else if (sk == 2 && asc == 0 && ascq == 0)
        type = 1;
    else if (sk == 3 && asc == 0x80) {
        switch (ascq) {
        case 1:
            type = 2;
            break;
        case 2:
            type = 3;
            break;
        case 3:
            type = 4;
            break;
        case 7:
            type = 5;
            break;
        case 9:
            type = 6;
            break;
        case 0x33:
            type = 7;
            break;
        }
    } else if (sk == 4 && asc == 0x44 && ascq == 0)
        type = 8;
    else if (sk == 4 && asc == 0x80 && (ascq == 4 || ascq == 6))
        type = ascq == 4 ? 9 : 10;
    else if (sk == 5 && ascq == 0 && (asc == 0 || asc == 0x20 || asc == 0x24 || asc == 0x26 || asc == 0x2C))
        type = asc == 0 ? 11 : asc == 0x20 ? 12 : asc == 0x24 ? 13 : asc == 0x26 ? 14 : 15;
    else if (sk == 5 && asc == 0x2C && ascq == 2)
        type = 16;
    else if (sk == 0x0B && asc == 0x45 && ascq == 0)
        type = 17;
    else if (sk == 0x0B && asc == 0x48 && ascq == 0)
        type = 18;
    else if (sk == 0x0B && asc == 0x80 && (ascq == 1 || ascq == 3))
        type = ascq == 1 ? 19 : 20;
    m.insert("RequestSenseTypeKey", type);
    return m;
}

uint32_t readTransferLength(uint8_t type, bool mutual) {
    auto& d = QvSvcPCWIFIDefaults::standardUserDefaults();
    switch (type) {
    case 0x00:
        return uint32_t(
            d.intForKey(mutual ? keys::kMaxTransferSizeOfMutualRead : keys::kMaxTransferSizeOfRead));
    case 0x80:
        return 32;
    case 0x81:
        return 8;
    case 0x83:
        return 4;
    default:
        return 0;
    }
}

QvSvcPCWIFIControlTelegram read(uint8_t type, uint8_t mode, uint8_t window, uint8_t page, uint8_t seq,
                                bool mutual) {
    const uint32_t len = readTransferLength(type, mutual) & 0xFFFFFF;
    const uint32_t dataIn = type == 0 ? 2 : len;
    return make(
        {0x28, 0, type, mode, 0, window, uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len), 0, page, seq},
        {}, len, dataIn);
}

void convertPixelSize(uint8_t* r) {
    for (int off : {0, 4, 8, 12, 22, 26})
        setHostU32(r + off, getBE32(r + off));
    for (int off : {18, 20})
        setHostU16(r + off, getBE16(r + off));
}

void convertPaperSize(uint8_t* r) {
    setHostU16(r + 4, getBE16(r + 4));
}

QVariantMap analysisDataInForCarrierSheetDetection(const uint8_t* d) {
    return {{"Rcsd_en", int(int8_t(d[0]))}, {"CSD", d[1] & 1}, {"Eicd", (d[1] >> 1) & 1}};
}

QVariantMap analysisDataInForImageData(const uint8_t* h) {
    return {{"PageID", int(int8_t(h[0]))}, {"SequenceID", int(int8_t(h[1]))}};
}

QvSvcPCWIFIControlTelegram getHardwareStatus(bool withHostId) {
    const uint8_t len = withHostId ? 48 : 32;
    return make({0xC2, 0, 0, 0, 0, 0, 0, 0, len, 0}, {}, len, len);
}

void convertHardwareStatus(uint8_t* r) {
    if (kForWiFiTool)
        setHostU16(r + 12, 0);
    else
        setHostU16(r + 12, getBE16(r + 12));
}

bool analyzeMultiFeed(const uint8_t* r) {
    return !((r[6] & 1) && r[7] == 0x55);
}

QvSvcPCWIFIControlTelegram getScannerInfo(uint8_t kind) {
    const uint32_t len = kind == 0 ? 80 : 12;
    std::vector<uint8_t> c = {0xE7, 0, kind, 0};
    for (uint8_t b : be32v(len))
        c.push_back(b);
    c.push_back(0);
    c.push_back(0);
    return make(c, {}, len, len);
}

QvSvcPCWIFIControlTelegram scannerControl(uint8_t mode) {
    return make({0xF1, 0x0F, mode, 0, 0, 0, 0, 0, 0, 0}, {}, 0, 0);
}

QvSvcPCWIFIControlTelegram errorDisplay(uint16_t code, uint32_t count, bool show) {
    std::vector<uint8_t> w(8, 0);
    w[0] = show ? 0x80 : 0;
    putBE16(w.data() + 2, code);
    if (show) putBE32(w.data() + 4, count);
    return make({0xEE, 0, 0, 0, 8, 0}, w, 0, 0);
}

QvSvcPCWIFIControlTelegram getConsumablesInfo() {
    return make({0xD9, 0, 0, 0, 0x20, 0}, {}, 32, 32);
}

void convertConsumables(uint8_t* r) {
    for (int off : {0, 4, 8})
        setHostU32(r + off, getBE32(r + off));
}

QvSvcPCWIFIControlTelegram resetConsumablesInfo(uint8_t selector) {
    return make({0xDA, 0, uint8_t(kForWiFiTool ? 3 : selector), 0, 0, 0}, {}, 0, 32);
}

static std::optional<QvSvcPCWIFIControlTelegram> fourByteSetting(uint8_t opcode, uint8_t direction,
                                                                 const uint8_t* rec) {
    if (direction == 0) {
        if (!rec) return std::nullopt;
        return make({opcode, 0, 0, 0, 0, 4, 0, 0}, std::vector<uint8_t>(rec, rec + 4), 0, 0);
    }
    if (direction == 1) return make({opcode, 0, 1, 0, 0, 0, 0, 4}, {}, 4, 4);
    return std::nullopt;
}

std::optional<QvSvcPCWIFIControlTelegram> powerOffTime(uint8_t direction, const uint8_t* rec) {
    return fourByteSetting(0xE6, direction, rec);
}

QvSvcPCWIFIControlTelegram setPreReadMode(const uint8_t* rec) {
    std::vector<uint8_t> w(rec, rec + 32);
    for (int off : {0, 2})
        putBE16(w.data() + off, hostU16(rec + off));
    for (int off : {4, 8})
        putBE32(w.data() + off, hostU32(rec + off));
    return make({0xE9, 0, 0, 0, 0, 0, 0, 0x20, 0, 0}, w, 0, 0);
}

int minimumInterfaceVersion(const char* command) {
    const std::string c = command;
    if (c == "GET BATTERY SAVE MODE" || c == "SET BATTERY SAVE MODE") return 5;
    if (c == "GET READ TIME") return 0;
    return 3;
}

#if !QV_PCWIFI_FOR_WIFITOOL
std::optional<QvSvcPCWIFIControlTelegram> batterySaveMode(uint8_t direction, const uint8_t* rec) {
    return fourByteSetting(0xEB, direction, rec);
}

QvSvcPCWIFIControlTelegram getReadTime() {
    return make({0xDD, 0, 0, 0, 0x30, 0}, {}, 48, 48);
}

QvSvcPCWIFIControlTelegram getMemory(uint8_t op, uint8_t type, uint32_t offset, uint32_t size) {
    std::vector<uint8_t> w(6, 0);
    if (op == 0) {
        w[0] = type;
        putBE16(w.data() + 2, uint16_t(offset));
        putBE16(w.data() + 4, uint16_t(size));
    } else if (op == 6) {
        putBE32(w.data(), offset);
        putBE16(w.data() + 4, uint16_t(size));
    }
    return make(cdb12(0xE5, op, 6, size), w, size, size);
}

QvSvcPCWIFIControlTelegram sendTestCmd(uint8_t test, uint16_t size) {
    switch (test) {
    case 0:
        return make(cdb12(0xE8, 0, 2, 2), {0x15, 0x00}, 2, 2);
    case 1:
        return make(cdb12(0xE8, 1, 2, size), {0x15, 0x00}, size, size);
    case 26:
        return make(cdb12(0xE8, 26, 0, size), {}, size, 2304);
    default:
        return make(cdb12(0xE8, test, 0, 0), {}, 0, size);
    }
}

QvSvcPCWIFIControlTelegram lifeTimeLog(uint8_t kind, uint16_t size) {
    switch (kind) {
    case 0:
        return make(cdb12(0xE3, 0, 0, size), {}, size, 2);
    case 1:
        return make(cdb12(0xE3, 1, 2, size), {uint8_t(size >> 8), uint8_t(size)}, size, size);
    default:
        return make(cdb12(0xE3, kind, 0, 0), {}, 0, size);
    }
}

QvSvcPCWIFIControlTelegram maintenanceInfo(uint8_t op, uint8_t type, uint8_t num, uint32_t offset,
                                           uint32_t size32) {
    const uint16_t size = uint16_t(size32);
    std::vector<uint8_t> w;
    uint32_t dataIn = size;
    switch (op) {
    case 0:
    case 4:
    case 6:
    case 10:
    case 32:
    case 36:
    case 38:
    case 42:
        dataIn = 2;
        break;
    case 1:
    case 33:
    case 39:
        w = {type, 0, 0, 0};
        dataIn = 4;
        break;
    case 7:
        w = {0, 0, 0, 0};
        dataIn = 4;
        break;
    case 2:
    case 34:
    case 40:
        w = {num, type, 0, 0};
        dataIn = 4;
        break;
    case 8:
        w = {num, 0, 0, 0};
        dataIn = 4;
        break;
    case 3:
    case 35:
    case 41:
    case 9:
        w = {num, uint8_t(op == 9 ? 0 : type), 0, 0, 0, 0, uint8_t(size >> 8), uint8_t(size)};
        for (uint8_t b : be32v(offset))
            w.push_back(b);
        break;
    default:
        return {QByteArray(), size}; // no defined telegram: nothing is sent
    }
    return make(cdb12(0xE2, op, uint32_t(w.size()), size), w, size, dataIn);
}

QvSvcPCWIFIControlTelegram flashOperation(uint8_t op, uint16_t infoLength, uint16_t offset, uint32_t size) {
    if (op != 7) return make(cdb12(0xE4, op, 0, 0), {}, 0, size);
    return make(
        cdb12(0xE4, 7, 6, size & 0xFFFF),
        {0xFA, 0x00, uint8_t(infoLength >> 8), uint8_t(infoLength), uint8_t(offset >> 8), uint8_t(offset)},
        size & 0xFFFF, size);
}

QvSvcPCWIFIControlTelegram hostIdOperation(uint8_t op, const uint8_t* data) {
    switch (op) {
    case 0: {
        std::vector<uint8_t> w(16, 0);
        if (data) std::memcpy(w.data(), data, 8);
        return make({0xDC, 0, 0, 0, 0x00, 0x10, 0x00, 0x02}, w, 2, 2);
    }
    case 1: {
        std::vector<uint8_t> w(2, 0);
        if (data) std::memcpy(w.data(), data, 2);
        return make({0xDC, 0, 1, 0, 0x00, 0x02, 0x00, 0x18}, w, 24, 24);
    }
    case 3:
        return make({0xDC, 0, 3, 0, 0, 0, 0x00, 0x02}, {}, 2, 2);
    case 4:
        return make({0xDC, 0, 4, 0, 0, 0, 0x00, 0x04}, {}, 4, 4);
    default:
        return make({0xDC, 0, op, 0, 0, 0, 0, 0}, {}, 0, 2);
    }
}

QByteArray createSetupCleaningAlarm(uint32_t op, bool show, const QString& mac) {
    QByteArray out(48, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    putBE32(p, 48);
    putBE32(p + 4, g_connectKeyCode.load());
    putBE32(p + 8, 0x61);
    parseMacText(mac, p + 16);
    putBE32(p + 32, op);
    p[36] = op == 2 ? (show ? 1 : 0) : 0xFF;
    return out;
}

QByteArray setupCleaningAlarm(uint32_t op, bool show) {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    return createSetupCleaningAlarm(op, show, host.getLanMACAddress().value_or(QString()));
}
#endif

} // namespace qvpcwifi::ctl
