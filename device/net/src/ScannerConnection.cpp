#include "QvSvcPCWIFI/ScannerConnection.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "QvSvcPCWIFI/ResultCodes.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "qv/Clock.h"

#include <cstdlib>
#include <cstring>

using namespace qvpcwifi;

namespace {

constexpr double kResponseTimeout = 120;
constexpr double kGreetingTimeout = 10;
constexpr int kMaxBusyAnswers = 10;
constexpr uint32_t kNoStatus = 0xFFFFFFFFu;
// The capacity of the last piece of an interleaved side: the mutual transfer size minus the header.
constexpr uint32_t kMutualLastPieceCapacity = 131070;

const uint8_t* bytes(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// The read size the telegram announces (header offset 36).
uint32_t announcedReadSize(const QByteArray& telegram) {
    return telegram.size() >= 64 ? getBE32(bytes(telegram) + 36) : 0;
}

// The log lines of each command's exchange: its telegram dump heading and its response name.
struct LogNames {
    const char* command;
    const char* send;
    const char* recv; // null: the response is not logged
};
constexpr LogNames kLogNames[] = {
    {"INQUIRY", "HEX SEND INQUIRY", "TelInquiry"},
    {"SET PARAMS", "HEX SEND SET PARAMS", "TelSetParams"},
    {"START JOB", "HEX SEND START JOB", "TelStartJob"},
    {"END JOB", "HEX SEND END JOB", "TelEndJob"},
    {"START PAPER", "HEX SEND START PAPER", "TelStartPaper"},
    {"CANCEL READ", "HEX SEND CANCEL READ", nullptr},
    {"REQUEST SENSE", "HEX SEND REQUEST SENSE", "TelRequestSense"},
    {"READ", "HEX SEND READ", "TelRead"},
    {"GET HARDWARE STATUS", "HEX SEND GET HARDWARE STATUS", "TelGetHardwareStatus"},
    {"GET SCANNER INFO", "HEX SEND GET SCANNER INFO", "TelGetScannerInfo"},
    {"SCANNER CONTROL", "HEX SEND SCANNER CONTROL", "TelScannerControl"},
    {"Error Display", "HEX SEND Error Display", "TelErrorDisplay"},
    {"GET CONSUMABLES INFO", "HEX SEND GET CONSUMABLES INFORMATION", "TelGetConsumablesInfo"},
    {"RESET CONSUMABLES INFO", "HEX SEND RESET CONSUMABLES INFO", "TelResetConsumablesInfo"},
    {"GET POWER INFO", "HEX POWER OFF TIME INFORMATION", "TelPowerOffTime"},
    {"SET POWER INFO", "HEX POWER OFF TIME INFORMATION", "TelPowerOffTime"},
    {"GET BATTERY SAVE MODE", "HEX BATTERY SAVE MODE TIME INFORMATION", "TelBatterySaveMode"},
    {"SET BATTERY SAVE MODE", "HEX BATTERY SAVE MODE TIME INFORMATION", "TelBatterySaveMode"},
    {"SET PRE READMODE", "HEX SEND SET PREREADMODE", "TelSetPreReadMode"},
    {"GET READ TIME", "HEX SEND GET READ TIME", "TelGetReadTime"},
    {"GET MEMORY", "HEX SEND GET MEMORY", "TelGetMemory"},
    {"SEND TEST CMD", "HEX SEND TEST CMD", "TelSendTestCmd"},
    {"LIEF TIME LOG", "HEX LIFE TIME LOG", "TelLifeTimeLog"},
    {"MAINTENANCE INFO", "HEX MAINTENANCE INFO", "TelMaintenanceInfo"},
    {"FLASH OPERATION", "HEX FLASH OPERATION", "TelFlashOperation"},
    {"SET HOST ID", "HEX SEND SET HOST ID", "TelHostIDOperation"},
    {"SETUP CLEAN ALARM", "HEX SETUP CLEAN ALARM", "TelSetupCleanAlarm"},
};

const LogNames& logNames(const char* command) {
    for (const LogNames& n : kLogNames)
        if (std::strcmp(n.command, command) == 0) return n;
    static const LogNames unknown{"", "HEX SEND", "Tel"};
    return unknown;
}
} // namespace

namespace qvpcwifi {

// A buffer that grows by doubling, received into in place and handed out as the caller's (std::free).
class GrowBuffer {
public:
    ~GrowBuffer() { std::free(_data); }
    // Room for `n` more bytes at the end; null when memory runs out.
    uint8_t* tail(size_t n) {
        if (_size + n > _capacity) {
            size_t cap = std::max<size_t>(_capacity * 2, 1 << 16);
            while (cap < _size + n)
                cap *= 2;
            auto* grown = static_cast<uint8_t*>(std::realloc(_data, cap));
            if (!grown) return nullptr;
            _data = grown;
            _capacity = cap;
        }
        return _data + _size;
    }
    void commit(size_t n) { _size += n; }
    void truncate(size_t size) { _size = std::min(_size, size); }
    size_t size() const { return _size; }
    // Hands the bytes out (none for an empty collection).
    uint8_t* release(uint32_t* size) {
        *size = uint32_t(_size);
        uint8_t* p = _size ? _data : nullptr;
        if (!_size) std::free(_data);
        _data = nullptr;
        _size = _capacity = 0;
        return p;
    }

private:
    uint8_t* _data = nullptr;
    size_t _size = 0;
    size_t _capacity = 0;
};

} // namespace qvpcwifi

QvSvcPCWIFIScannerConnection::~QvSvcPCWIFIScannerConnection() {
    QVPCWIFI_LOG(1, "START FUNCTION: %s", "dealloc");
    closeScannerConSock();
    QVPCWIFI_LOG(1, "END FUNCTION: %s", "dealloc");
}

void QvSvcPCWIFIScannerConnection::setConDeviceInfo(const QVariantMap& info) {
    _conDeviceInfo = info;
    if (_link.isTLS()) _link.close();
}

bool QvSvcPCWIFIScannerConnection::isTLS() const {
#if QV_PCWIFI_FOR_WIFITOOL
    return QvSvcPCWIFIFrmwk::deviceTLS();
#else
    const QString product = _conDeviceInfo.value(dev::kProductID).toString();
    const bool model = product.contains("Quvindra Plover ") || product.contains("Quvindra Robin  ");
    return model && (_conDeviceInfo.value(dev::kDeviceSECMode).toInt() & 4) &&
           (_conDeviceInfo.value(dev::kDeviceREDMode).toInt() & 8);
#endif
}

bool QvSvcPCWIFIScannerConnection::connectToScannerPort() {
    QVPCWIFI_LOG(1, "START FUNCTION: %s", "connectToScannerPort");
    _link.close();
    if (_conDeviceInfo.isEmpty()) return false;
    const bool ok =
        _link.open(_conDeviceInfo.value(dev::kIp).toString(), _conDeviceInfo.value(dev::kPort1).toString(),
                   isTLS(), _conDeviceInfo.value(dev::kMacAddress).toString());
    if (ok) QVPCWIFI_LOG(1, "END FUNCTION: %s", "connectToScannerPort");
    return ok;
}

int QvSvcPCWIFIScannerConnection::tcpConnect() {
    QVPCWIFI_LOG(1, "START FUNCTION: %s", "tcpConnect");
    for (int attempt = 0; attempt < kMaxBusyAnswers; ++attempt) {
        if (attempt > 0) qv::Clock::shared()->sleepMillis(100);
        if (!connectToScannerPort()) return 1;
        uint8_t answer[16] = {};
        const int n = _link.recvExact(answer, sizeof answer, kGreetingTimeout);
        if (n == 0) {
            _link.close();
            return 2;
        }
        if (n < 0) {
            _link.close();
            return 1;
        }
        const uint32_t status = getBE32(answer + 8);
        if (status == 0) {
            QVPCWIFI_LOG(1, "END FUNCTION: %s", "tcpConnect");
            return 0;
        }
        if (status != 1) {
            _link.close();
            return 2;
        }
    }
    _link.close();
    return 2;
}

void QvSvcPCWIFIScannerConnection::closeScannerConSock() {
    _link.close();
}

int QvSvcPCWIFIScannerConnection::analysisStatus(const QVariantMap& r) {
    if (r.isEmpty()) return -1;
    if (uint32_t(r.value("kScannerControlCommandsKeyCode").toInt()) != g_connectKeyCode.load()) return -1;
    if (r.value("ScannerControlCommandsStatus").toInt() == -1) return -1;
    const int s = r.value("ScannerControlCommandsScannerStatus").toInt();
    return (s == 0 || s == 2 || s == 8) ? s : -1;
}

QvSvcPCWIFIScannerConnection::Answer
QvSvcPCWIFIScannerConnection::exchange(const QvSvcPCWIFIControlTelegram& t, const char* name, double timeout,
                                       uint32_t dataInLength, int responseLength) {
    Answer a;
    QVPCWIFI_LOG(2, "START FUNCTION: %s", name);
    if (!_link.isOpen()) {
        const int c = tcpConnect();
        if (c != 0) {
            a.process = c;
            return a;
        }
    }
    if (t.telegram.isEmpty()) return a;
    const LogNames& names = logNames(name);
    QVPCWIFI_LOG_DETAIL(1, "%s\n%s", names.send,
                        qPrintable(hexStringWithRange(t.telegram, 16, uint32_t(t.telegram.size()))));
    if (_link.sendAll(bytes(t.telegram), size_t(t.telegram.size())) != 1) {
        // A telegram half on the wire leaves the scanner mid-command: the connection is not reused.
        _link.close();
        a.process = 3;
        return a;
    }
    uint8_t response[40] = {};
    if (_link.recvExact(response, size_t(responseLength), timeout) <= 0) {
        QVPCWIFI_LOG(6, "Error(RecvConnectErr) errno:%d", errno);
        _link.close();
        a.process = 3;
        return a;
    }
    a.response = QByteArray(reinterpret_cast<const char*>(response), responseLength);
    const QVariantMap parsed = QvSvcPCWIFIScannerControlCommands::analysisStatus(response, 16);
    if (names.recv)
        QVPCWIFI_LOG_DETAIL(
            2, "%s RECV\n DataSize 0x%08X\n KeyCode 0x%08X\n Status 0x%08X\n ScannerStatus 0x%08X",
            names.recv, getBE32(response), getBE32(response + 4), getBE32(response + 8),
            getBE32(response + 12));
    a.status = analysisStatus(parsed);
    if (a.status < 0) a.status = 5;
    a.dataSize = getBE32(response);
    if (a.dataSize > 40 && dataInLength > 0) {
        // The data phase must fit what the command asked for; anything else is not this exchange's.
        const uint32_t expected = std::max(dataInLength, announcedReadSize(t.telegram));
        if (a.dataSize > 40 + expected) {
            QVPCWIFI_LOG(7, "%s: announced data size %u exceeds %u", name, a.dataSize, 40 + expected);
            _link.close();
            a.process = 3;
            return a;
        }
        a.dataIn.resize(int(dataInLength));
        if (_link.recvExact(reinterpret_cast<uint8_t*>(a.dataIn.data()), dataInLength, kResponseTimeout) <=
            0) {
            _link.close();
            a.process = 3;
            return a;
        }
        a.hadData = true;
    }
    a.process = 0;
    QVPCWIFI_LOG(2, "END FUNCTION: %s", name);
    return a;
}

uint32_t QvSvcPCWIFIScannerConnection::outcome(const char* name, const Answer& a, uint32_t* scannerStatus,
                                               const char* processErrorWord) {
    const char* word;
    uint32_t result;
    uint32_t status = kNoStatus;
    int level = 7;
    switch (a.process) {
    case 0:
        switch (a.status) {
        case 0:
            word = "STATUS_OK", result = kResultSuccess, status = 0, level = 3;
            break;
        case 2:
            word = "STATUS_CHECKCONDICTION", result = kResultCheckConditionOrBusy, status = 2, level = 3;
            break;
        case 8:
            word = "STATUS_BUSY", result = kResultCheckConditionOrBusy, status = 8;
            break;
        default:
            word = "STATUS_UNKNOWN", result = kResultScannerError;
        }
        break;
    case 1:
        word = processErrorWord, result = kResultProcessError;
        break;
    case 2:
        word = "ConnectionError", result = kResultConnectionError;
        break;
    default:
        word = "SendOrRecvError", result = kResultSendRecvError;
    }
    QVPCWIFI_LOG_DETAIL(level, "ProcessResult(%s): %s", name, word);
    if (scannerStatus) *scannerStatus = status;
    return result;
}

uint32_t QvSvcPCWIFIScannerConnection::dataCommand(const char* name,
                                                   const std::optional<QvSvcPCWIFIControlTelegram>& t,
                                                   double timeout, uint8_t* out, uint32_t outLength,
                                                   void (*convert)(uint8_t*), uint32_t* scannerStatus,
                                                   const char* processErrorWord, bool requireData) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", name);
    *scannerStatus = kNoStatus;
    Answer a = t ? exchange(*t, name, timeout, t->dataInLength) : Answer{};
    if (a.process == 0 && a.status == 0 && t && t->dataInLength > 0) {
        if (a.hadData) {
            if (out) {
                std::memcpy(out, a.dataIn.constData(), std::min<size_t>(outLength, size_t(a.dataIn.size())));
                if (convert) convert(out);
            }
        } else if (requireData) {
            // GOOD without the data the command asked for: nothing valid to hand out.
            a.status = 5;
        }
    }
    return outcome(name, a, scannerStatus, processErrorWord);
}

bool QvSvcPCWIFIScannerConnection::interfaceTooLow(const char* command) const {
    if (_conDeviceInfo.isEmpty() || !_conDeviceInfo.contains(dev::kUseIFVersion)) return false;
    const int minimum = ctl::minimumInterfaceVersion(command);
    return minimum > 0 && uint16_t(_conDeviceInfo.value(dev::kUseIFVersion).toUInt()) < minimum;
}

void QvSvcPCWIFIScannerConnection::dropSense() {
    _pSenceData.reset();
}

// ---------------------------------------------------------------------------------------------------
// Scan job

uint32_t QvSvcPCWIFIScannerConnection::inquiry(uint8_t page, uint8_t* out, uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "INQUIRY");
    *st = kNoStatus;
    const auto t = ctl::inquiry(page);
    Answer a = exchange(t, "INQUIRY", kResponseTimeout, t.dataInLength);
    if (a.process == 0 && a.hadData && page == 0) {
        const QVariantMap m = ctl::analyzeDataInForStandardData(bytes(a.dataIn), size_t(a.dataIn.size()));
        QVPCWIFI_LOG(2, "TelInquiryDataIn RECV\n FirmwareVer %s\n ProductIdentification %s",
                     qPrintable(m.value("FirmwareVerKey").toString()),
                     qPrintable(m.value("ProductIdentificationKey").toString()));
    }
    if (a.process == 0 && a.status == 0) {
        if (!a.hadData) {
            a.status = 5;
        } else {
            std::memcpy(out, a.dataIn.constData(), size_t(a.dataIn.size()));
            if (page == 0xF0) ctl::convertInquiryPageF0(out);
        }
    }
    return outcome("INQUIRY", a, st, "OtherError");
}

uint32_t
QvSvcPCWIFIScannerConnection::setParams(uint8_t length, const _QvSvcPCWIFI_SendDataOutSetParams* params,
                                        const _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor* window,
                                        uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "SET PARAMS");
    *st = kNoStatus;
    _pageID = 0xFF;
    _sequenceID = 0;
    _pageBackID = 0xFF;
    const auto t = ctl::setParams(length, params->bytes, window->bytes);
    const Answer a = t ? exchange(*t, "SET PARAMS", kResponseTimeout, 0) : Answer{};
    const uint32_t result = outcome("SET PARAMS", a, st);
    if (result == kResultSuccess) {
        _bMutualTransfer = params->bytes[13] == 0x80;
        _bSimplexScan = params->bytes[1] != 3;
    }
    return result;
}

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIScannerConnection::startJob(uint32_t* st) {
    const uint8_t clearCounter = 0;
#else
uint32_t QvSvcPCWIFIScannerConnection::startJob(uint8_t clearCounter, uint32_t* st) {
#endif
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "START JOB");
    *st = kNoStatus;
    const auto t = ctl::startJob(clearCounter, 0);
    const Answer a = exchange(t, "START JOB", kResponseTimeout, t.dataInLength);
    if (a.hadData)
        QVPCWIFI_LOG(2, "TelStartJobDataIn RECV\n JobID 0x%08lX",
                     (unsigned long)ctl::startJobDataIn(bytes(a.dataIn)));
    return outcome("START JOB", a, st);
}

uint32_t QvSvcPCWIFIScannerConnection::endJob(uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "END JOB");
    *st = kNoStatus;
    const Answer a = exchange(ctl::endJob(), "END JOB", kResponseTimeout, 0);
    const uint32_t result = outcome("END JOB", a, st);
    closeScannerConSock();
    return result;
}

uint32_t QvSvcPCWIFIScannerConnection::startPaper(uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "START PAPER");
    *st = kNoStatus;
    return outcome("START PAPER", exchange(ctl::startPaper(), "START PAPER", kResponseTimeout, 0), st);
}

uint32_t QvSvcPCWIFIScannerConnection::cancelRead(uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "CANCEL READ");
    *st = kNoStatus;
    _pageID = 0xFF;
    _sequenceID = 0;
    _pageBackID = 0xFF;
    dropSense();
    return outcome("CANCEL READ", exchange(ctl::cancelRead(), "CANCEL READ", kResponseTimeout, 0), st);
}

uint32_t QvSvcPCWIFIScannerConnection::cancelScan(uint8_t mode, uint32_t* st) {
    if (mode == 1) {
        *st = kNoStatus;
        return kResultNotSupported;
    }
    return cancelRead(st);
}

uint32_t QvSvcPCWIFIScannerConnection::requestSense(_QvSvcPCWIFI_RecvDataInRequestSense* sense,
                                                    uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "REQUEST SENSE");
    if (st) *st = kNoStatus;
    if (_pSenceData) {
        *sense = *_pSenceData;
        dropSense();
        if (st) *st = 0;
        return kResultSuccess;
    }
    const auto t = ctl::requestSense();
    Answer a = exchange(t, "REQUEST SENSE", kResponseTimeout, t.dataInLength);
    if (a.process == 0 && a.hadData) {
        const QVariantMap m = ctl::analyzeSense(bytes(a.dataIn));
        QVPCWIFI_LOG(2, "TelRequestSenseDataIn RECV\n SenseType 0x%08X\n ErrorCode 0x%08X",
                     m.value("RequestSenseTypeKey").toUInt(),
                     m.value("RequestSenseTypeErrorCodeKey").toUInt());
    }
    if (a.process == 0 && a.status == 0) {
        if (a.hadData)
            std::memcpy(sense->bytes, a.dataIn.constData(), sizeof sense->bytes);
        else
            a.status = 5;
    }
    uint32_t ignored;
    const uint32_t result = outcome("REQUEST SENSE", a, st ? st : &ignored);
    if (!st && result == kResultCheckConditionOrBusy) return kResultOtherError;
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Image data

uint32_t QvSvcPCWIFIScannerConnection::readOnce(uint8_t type, uint8_t mode, uint8_t window, uint8_t page,
                                                uint8_t seq, GrowBuffer* sink, size_t* pieceBytes,
                                                bool* gotPiece, uint32_t* st) {
    *gotPiece = false;
    *pieceBytes = 0;
    *st = kNoStatus;
    const auto t = ctl::read(type, mode, window, page, seq, _bMutualTransfer);
    QVPCWIFI_LOG(5, "READ(0x%02X) WindowID=0x%02X PageID=0x%02X SequenceID=0x%02X", type, window, page, seq);
    // The header of the data phase is read here; the image bytes (data size - 42) after it, straight
    // into the collection.
    Answer a = exchange(t, "READ", kResponseTimeout, 0);
    if (a.process == 0 && a.dataSize > 40) {
        const uint32_t transfer = ctl::readTransferLength(type, _bMutualTransfer);
        uint8_t header[2];
        if (a.dataSize < 42 || a.dataSize - 42 > transfer) {
            QVPCWIFI_LOG(7, "READ: announced data size %u does not fit %u", a.dataSize, transfer);
            _link.close();
            a.process = 3;
        } else if (_link.recvExact(header, 2, kResponseTimeout) <= 0) {
            _link.close();
            a.process = 3;
            a.status = 5;
        } else {
            const QVariantMap h = ctl::analysisDataInForImageData(header);
            QVPCWIFI_LOG(2, "TelReadDataIn RECV\n PageID %d\n SequenceID %d", h.value("PageID").toInt(),
                         h.value("SequenceID").toInt());
            const size_t n = a.dataSize - 42;
            uint8_t* into = n ? sink->tail(n) : nullptr;
            if (n && !into) {
                _link.close();
                return kResultNoObject;
            }
            if (n && _link.recvExact(into, n, kResponseTimeout) <= 0) {
                _link.close();
                a.process = 3;
                a.status = 5;
            } else if (a.status == 0 || a.status == 2) {
                sink->commit(n);
                *pieceBytes = n;
                *gotPiece = true;
            }
        }
    }
    return outcome("READ", a, st);
}

uint32_t QvSvcPCWIFIScannerConnection::read(uint8_t window, uint8_t page, uint8_t seq, uint8_t** data,
                                            uint32_t* size, uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "READ");
    *data = nullptr;
    *size = 0;
    _windowID = window;
    GrowBuffer piece;
    size_t n = 0;
    bool got = false;
    const uint32_t result =
        readOnce(0, uint8_t(QvSvcPCWIFIDefaults::standardUserDefaults().intForKey(keys::kTransferModeOfRead)),
                 window, page, seq, &piece, &n, &got, st);
    if (got) *data = piece.release(size);
    return result;
}

uint32_t QvSvcPCWIFIScannerConnection::getImageInfo(uint8_t type, uint8_t* out, uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "getImageInfo");
    *st = kNoStatus;
    const uint8_t window = _windowID;
    const uint8_t page = (window == 0x80 && !_bSimplexScan) ? _pageBackID : _pageID;
    QVPCWIFI_LOG(5, "READ(0x%02X) WindowID=0x%02X PageID=0x%02X", type, window, page);
    auto t = ctl::read(type, 0, window, page, 0, _bMutualTransfer);
    const uint32_t length = type == 0x80 ? 32 : 8;
    t.dataInLength = length;
    Answer a = exchange(t, "READ", kResponseTimeout, length);
    if (a.process == 0 && a.status == 0) {
        if (!a.hadData) {
            a.status = 5;
        } else {
            std::memcpy(out, a.dataIn.constData(), length);
            if (type == 0x80)
                ctl::convertPixelSize(out);
            else
                ctl::convertPaperSize(out);
        }
    }
    return outcome("READ", a, st);
}

uint32_t QvSvcPCWIFIScannerConnection::getImageData(uint8_t window, uint8_t** data, uint32_t* size,
                                                    uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "getImageData");
    *st = kNoStatus;
    *data = nullptr;
    *size = 0;
    const bool back = window == 0x80 && !_bSimplexScan;
    if (_bSimplexScan) {
        ++_pageID;
    } else if (!back) {
        _pageID = uint8_t(_pageBackID + 1);
        _pageBackID = uint8_t(_pageBackID + 2);
    }
    const uint8_t page = back ? _pageBackID : _pageID;
    const uint8_t mode =
        uint8_t(QvSvcPCWIFIDefaults::standardUserDefaults().intForKey(keys::kTransferModeOfRead));
    GrowBuffer collected;
    for (unsigned seq = 0;; ++seq) {
        _sequenceID = uint8_t(seq);
        _windowID = window;
        size_t piece = 0;
        bool got = false;
        uint32_t status = kNoStatus;
        const uint32_t r = readOnce(0, mode, window, page, uint8_t(seq), &collected, &piece, &got, &status);
        if (r == kResultSuccess) continue;
        if (r != kResultCheckConditionOrBusy || status != 2) {
            *st = status;
            return r;
        }
        dropSense();
        auto sense = std::make_unique<_QvSvcPCWIFI_RecvDataInRequestSense>();
        const uint32_t rs = requestSense(sense.get(), &status);
        if (rs != kResultSuccess) {
            *st = status;
            return rs;
        }
        const uint8_t flags = sense->bytes[2];
        const bool endOfSide = (flags & 0x40) && (flags & 0x20);
        if (!endOfSide) {
            _pSenceData = std::move(sense);
            *st = 2;
            return kResultCheckConditionOrBusy;
        }
        // End of the side: its last piece is already in the collection, whole.
        *data = collected.release(size);
        if ((flags & 0x0F) == 0) {
            *st = 0;
            return kResultSuccess;
        }
        _pSenceData = std::move(sense);
        *st = 2;
        return kResultCheckConditionOrBusy;
    }
}

uint32_t QvSvcPCWIFIScannerConnection::getImageDataForMutualTransfer(uint8_t** front, uint32_t* frontSize,
                                                                     uint8_t** back, uint32_t* backSize,
                                                                     uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "getImageDataForMutualTransfer");
    *st = kNoStatus;
    *front = *back = nullptr;
    *frontSize = *backSize = 0;
    _pageID = uint8_t(_pageBackID + 1);
    _pageBackID = uint8_t(_pageBackID + 2);
    const uint8_t mode =
        uint8_t(QvSvcPCWIFIDefaults::standardUserDefaults().intForKey(keys::kTransferModeOfRead));
    struct Side {
        uint8_t window;
        uint8_t page;
        bool done = false;
        GrowBuffer data;
    } sides[2] = {{0, _pageID, false, {}}, {0x80, _pageBackID, false, {}}};
    auto fail = [&](uint32_t result) {
        QVPCWIFI_LOG(7, "ProcessResult(getImageDataForMutualTransfer): FAILED");
        return result;
    };
    for (unsigned seq = 0; !(sides[0].done && sides[1].done); ++seq) {
        _sequenceID = uint8_t(seq);
        for (Side& side : sides) {
            if (side.done) continue;
            _windowID = side.window;
            size_t piece = 0;
            bool got = false;
            uint32_t status = kNoStatus;
            const uint32_t r =
                readOnce(0, mode, side.window, side.page, uint8_t(seq), &side.data, &piece, &got, &status);
            if (r == kResultSuccess) continue;
            if (r != kResultCheckConditionOrBusy || status != 2) {
                *st = status;
                return fail(r);
            }
            dropSense();
            auto sense = std::make_unique<_QvSvcPCWIFI_RecvDataInRequestSense>();
            const uint32_t rs = requestSense(sense.get(), &status);
            if (rs != kResultSuccess) {
                *st = status;
                return fail(rs);
            }
            const uint8_t flags = sense->bytes[2];
            if (!(flags & 0x40) || (flags & 0x0F) != 0) {
                _pSenceData = std::move(sense);
                *st = 2;
                return fail(kResultCheckConditionOrBusy);
            }
            const uint32_t information = getBE32(sense->bytes + 3);
            // The last piece counts only up to what the scanner says it filled.
            const size_t take = got && information < kMutualLastPieceCapacity
                                    ? std::min<size_t>(piece, kMutualLastPieceCapacity - information)
                                    : 0;
            side.data.truncate(side.data.size() - piece + take);
            side.done = true;
        }
    }
    *front = sides[0].data.release(frontSize);
    *back = sides[1].data.release(backSize);
    *st = 0;
    QVPCWIFI_LOG(3, "ProcessResult(getImageDataForMutualTransfer): OK");
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Status, panel, settings

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIScannerConnection::getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* rec,
                                                         uint32_t* st) {
    return dataCommand("GET HARDWARE STATUS", ctl::getHardwareStatus(false), kResponseTimeout, rec->bytes, 32,
                       ctl::convertHardwareStatus, st);
}
#else
uint32_t QvSvcPCWIFIScannerConnection::getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* rec,
                                                         uint32_t* st, bool normal) {
    return dataCommand("GET HARDWARE STATUS", ctl::getHardwareStatus(false), normal ? kResponseTimeout : 3,
                       rec->bytes, 32, ctl::convertHardwareStatus, st);
}

uint32_t QvSvcPCWIFIScannerConnection::getHardwareStatusWithHostID(
    _QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID* rec, uint32_t* st, bool normal) {
    return dataCommand("GET HARDWARE STATUS", ctl::getHardwareStatus(true), normal ? kResponseTimeout : 3,
                       rec->bytes, 48, ctl::convertHardwareStatus, st);
}

uint32_t QvSvcPCWIFIScannerConnection::getScannerInfo(uint8_t kind, uint8_t* out, uint32_t* st) {
    const auto t = ctl::getScannerInfo(kind);
    return dataCommand("GET SCANNER INFO", t, kResponseTimeout, out, t.dataInLength, nullptr, st,
                       "OtherError");
}

uint32_t QvSvcPCWIFIScannerConnection::scannerControl(uint8_t mode, uint32_t* st) {
    return dataCommand("SCANNER CONTROL", ctl::scannerControl(mode), kResponseTimeout, nullptr, 0, nullptr,
                       st);
}

uint32_t QvSvcPCWIFIScannerConnection::errorDisplay(uint16_t code, uint32_t count, bool show, uint32_t* st) {
    return dataCommand("Error Display", ctl::errorDisplay(code, count, show), kResponseTimeout, nullptr, 0,
                       nullptr, st);
}
#endif

uint32_t QvSvcPCWIFIScannerConnection::getConsumablesInfo(_QvSvcPCWIFI_recvDataInGetConsumablesInfo* rec,
                                                          uint32_t* st) {
    *st = kNoStatus;
    if (interfaceTooLow("GET CONSUMABLES INFO")) return kResultNotSupported;
    return dataCommand("GET CONSUMABLES INFO", ctl::getConsumablesInfo(), kResponseTimeout, rec->bytes, 32,
                       ctl::convertConsumables, st);
}

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIScannerConnection::resetConsumablesInfo(uint32_t* st) {
    const uint8_t selector = 3;
#else
uint32_t QvSvcPCWIFIScannerConnection::resetConsumablesInfo(uint32_t* st, uint8_t selector) {
#endif
    *st = kNoStatus;
    if (interfaceTooLow("RESET CONSUMABLES INFO")) return kResultNotSupported;
    return dataCommand("RESET CONSUMABLES INFO", ctl::resetConsumablesInfo(selector), kResponseTimeout,
                       nullptr, 0, nullptr, st, "ProcessError", false);
}

uint32_t QvSvcPCWIFIScannerConnection::setPowerInfo(const _QvSvcPCWIFI_PowerInfo* rec, uint32_t* st) {
    *st = kNoStatus;
    if (interfaceTooLow("SET POWER INFO")) return kResultNotSupported;
    return dataCommand("SET POWER INFO", ctl::powerOffTime(0, rec->bytes), kResponseTimeout, nullptr, 0,
                       nullptr, st);
}

uint32_t QvSvcPCWIFIScannerConnection::getPowerInfo(_QvSvcPCWIFI_PowerInfo* rec, uint32_t* st) {
    *st = kNoStatus;
    if (interfaceTooLow("GET POWER INFO")) return kResultNotSupported;
    return dataCommand("GET POWER INFO", ctl::powerOffTime(1, nullptr), kResponseTimeout, rec->bytes, 4,
                       nullptr, st);
}

uint32_t QvSvcPCWIFIScannerConnection::setPreReadMode(const _QvSvcPCWIFI_SendDataOutSetPreReadMode* rec,
                                                      uint32_t* st) {
    *st = kNoStatus;
    if (interfaceTooLow("SET PRE READMODE")) return kResultNotSupported;
    return dataCommand("SET PRE READMODE", ctl::setPreReadMode(rec->bytes), kResponseTimeout, nullptr, 0,
                       nullptr, st);
}

#if !QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIScannerConnection::setBatterySaveMode(const _QvSvcPCWIFI_BatterySaveMode* rec,
                                                          uint32_t* st) {
    *st = kNoStatus;
    if (interfaceTooLow("SET BATTERY SAVE MODE")) return kResultNotSupported;
    return dataCommand("SET BATTERY SAVE MODE", ctl::batterySaveMode(0, rec->bytes), kResponseTimeout,
                       nullptr, 0, nullptr, st);
}

uint32_t QvSvcPCWIFIScannerConnection::getBatterySaveMode(_QvSvcPCWIFI_BatterySaveMode* rec, uint32_t* st) {
    *st = kNoStatus;
    if (interfaceTooLow("GET BATTERY SAVE MODE")) return kResultNotSupported;
    return dataCommand("GET BATTERY SAVE MODE", ctl::batterySaveMode(1, nullptr), kResponseTimeout,
                       rec->bytes, 4, nullptr, st);
}

uint32_t QvSvcPCWIFIScannerConnection::getReadTime(_QvSvcPCWIFI_RecvDataInGetReadTime* rec, uint32_t* st) {
    return dataCommand("GET READ TIME", ctl::getReadTime(), kResponseTimeout, rec->bytes, 48, nullptr, st);
}

// --- maintenance

uint32_t QvSvcPCWIFIScannerConnection::getMemory(uint8_t op, uint8_t type, uint32_t offset, uint32_t size,
                                                 uint8_t* out, uint32_t* st) {
    *st = kNoStatus;
    if (op == 0 && (offset > 0xFFFF || size > 0xFFFF)) return kResultBadArgument;
    if (size > 0xFFFF) return kResultBadArgument;
    return dataCommand("GET MEMORY", ctl::getMemory(op, type, offset, size), kResponseTimeout, out, size,
                       nullptr, st, "OtherError");
}

uint32_t QvSvcPCWIFIScannerConnection::sendTestCmd(uint8_t test, uint16_t size, uint8_t* out, uint32_t* st) {
    *st = kNoStatus;
    const auto t = ctl::sendTestCmd(test, size);
    // Test 26 always answers with its whole block: a caller's buffer that cannot hold it is refused.
    if (t.dataInLength > size) return kResultBadArgument;
    return dataCommand("SEND TEST CMD", t, kResponseTimeout, out, t.dataInLength, nullptr, st, "OtherError");
}

uint32_t QvSvcPCWIFIScannerConnection::lifeTimeLog(uint8_t kind, uint16_t size, uint8_t* out, uint32_t* st) {
    *st = kNoStatus;
    const auto t = ctl::lifeTimeLog(kind, size);
    if (t.dataInLength > size) return kResultBadArgument;
    return dataCommand("LIEF TIME LOG", t, kResponseTimeout, out, t.dataInLength, nullptr, st, "OtherError");
}

uint32_t QvSvcPCWIFIScannerConnection::maintenanceInfo(uint8_t op, uint8_t dumpType, uint8_t dumpNum,
                                                       uint32_t offset, uint32_t size, uint8_t* out,
                                                       uint32_t* st) {
    *st = kNoStatus;
    if (size > 0xFFFF) return kResultBadArgument;
    const auto t = ctl::maintenanceInfo(op, dumpType, dumpNum, offset, size);
    if (t.telegram.isEmpty()) return outcome("MAINTENANCE INFO", Answer{}, st, "OtherError");
    return dataCommand("MAINTENANCE INFO", t, kResponseTimeout, out, t.dataInLength, nullptr, st,
                       "OtherError");
}

uint32_t QvSvcPCWIFIScannerConnection::flashOperation(uint8_t op, uint16_t infoLength, uint16_t offset,
                                                      uint32_t size, uint8_t* out, uint32_t* st) {
    *st = kNoStatus;
    if (size > 0xFFFF) return kResultBadArgument;
    auto t = ctl::flashOperation(op, infoLength, offset, size);
    return dataCommand("FLASH OPERATION", t, kResponseTimeout, out, t.dataInLength, nullptr, st,
                       "OtherError");
}

// --- host id and paper dust

uint32_t QvSvcPCWIFIScannerConnection::operateHostID(uint8_t op, const uint8_t* outData, uint8_t** inData,
                                                     uint32_t* st) {
    QVPCWIFI_LOG_DETAIL(3, "Scanner Control(%s)", "SET HOST ID");
    *st = kNoStatus;
    if ((op == 0 || op == 1) && !outData) return kResultBadArgument;
    uint8_t operationResult = 0xFF;
    const auto t = ctl::hostIdOperation(op, outData);
    const Answer a = exchange(t, "SET HOST ID", kResponseTimeout, t.dataInLength);
    if (a.process == 0 && a.hadData) {
        const uint8_t* d = bytes(a.dataIn);
        if (op == 1) {
            QVPCWIFI_LOG(2, "TelHostIDDataIn RECV\n dataCount 0x%08X", d[0]);
            if (d[0] != 0 && inData && *inData) std::memcpy(*inData, d + 8, 8);
        } else if (op == 4) {
            QVPCWIFI_LOG(2, "TelHostIDDataIn RECV\n lenStr 0x%08X", getBE16(d));
            if (inData && *inData) std::memcpy(*inData, d, 2);
        } else {
            operationResult = d[0];
            QVPCWIFI_LOG(2, "TelHostIDDataIn RECV\n resultCode 0x%08X", operationResult);
        }
    }
    if (a.process == 0 && a.status == 0 && (op == 0 || op == 3) && operationResult != 0x00 &&
        operationResult != 0x80) {
        QVPCWIFI_LOG(7, "ProcessResult(HOST ID OPERATION): RESULT ERROR");
        *st = kResultOtherError;
        return kResultOtherError;
    }
    return outcome("HOST ID OPERATION", a, st);
}

namespace {
// The paper-dust exchanges answer with a 28-byte reply of their own; its first 16 bytes read as a response.
QvSvcPCWIFIControlTelegram dustTelegram(uint32_t operation, bool show) {
    return {ctl::setupCleaningAlarm(operation, show), 0};
}
} // namespace

uint32_t QvSvcPCWIFIScannerConnection::setDisplayPaperDustInfo(bool show, uint32_t* st) {
    QVPCWIFI_LOG(3, "Set Display Paper Dust Info");
    *st = kNoStatus;
    if (interfaceTooLow("SET DISPLAY DUST PAPER INFO")) return kResultNotSupported;
    return outcome("SET DISPLAY DUST PAPER INFO",
                   exchange(dustTelegram(2, show), "SETUP CLEAN ALARM", kResponseTimeout, 0, 28), st);
}

uint32_t QvSvcPCWIFIScannerConnection::getDisplayPaperDustInfo(bool* show, uint32_t* st) {
    QVPCWIFI_LOG(3, "Get Display Paper Dust Info");
    *st = kNoStatus;
    if (interfaceTooLow("GET DISPLAY DUST PAPER INFO")) return kResultNotSupported;
    // The reply's byte 16 carries the display flag.
    QvSvcPCWIFIControlTelegram t = dustTelegram(3, true);
    Answer a = exchange(t, "SETUP CLEAN ALARM", kResponseTimeout, 0, 28);
    const uint32_t result = outcome("GET DISPLAY DUST PAPER INFO", a, st);
    if (result == kResultSuccess) *show = a.response.size() > 16 && a.response[16] != 0;
    return result;
}

uint32_t QvSvcPCWIFIScannerConnection::clearDustCleaningCounter(uint32_t* st) {
    QVPCWIFI_LOG(3, "Clear Dust Cleaning Counter");
    *st = kNoStatus;
    if (interfaceTooLow("CLEAR DUST CLEANING COUNTER")) return kResultNotSupported;
    return outcome("CLEAR DUST CLEANING COUNTER",
                   exchange(dustTelegram(1, true), "SETUP CLEAN ALARM", kResponseTimeout, 0, 28), st);
}
#endif
