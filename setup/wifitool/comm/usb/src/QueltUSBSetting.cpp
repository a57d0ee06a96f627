/*
 * Carries commands to the scanner over USB and turns its answers into result codes. A request goes
 * out as a command block, the data and a status read; a second exchange then fetches the answer,
 * whose first byte tells done, busy or refused. cmdExec serves the requests with a 16-byte text
 * tag, while the Tamarack calls send JSON in chunks behind a TamarackHead. Both read a busy answer
 * again until the time limit, and on 0x83 they run LockScanner and send the request once more. The
 * lock and batch calls record the open modes in g_BatchMode.
 */
#include "wifitool/QueltUSBSetting.h"

#include "wifitool/INIParser.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <qv/Clock.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cstring>

using namespace wifitool;
using qvpcwifi::getBE32;
using qvpcwifi::putBE32;
using qvpcwifi::putLE32;

// Zero means that no mode is recorded as open. DoBatch keeps 0x01, 0x02 and 0x04 as separate bits
// and the setup lock adds kBatchSetup, while the Tamarack path stores a plain 0 or 1 in the whole
// value. A batch end call whose mode is not recorded here returns 0 without sending.
std::atomic<uint64_t> g_BatchMode{0};

namespace {

const QString kTag = QStringLiteral("QueltUSBSetting");

// Every transfer stores the driver's single instance in the global state before it uses it.
QueltUSBDriver& driver() {
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    QueltGlobal::shared().theUSBDriver = &d;
    return d;
}

double now() {
    return qv::Clock::shared()->now();
}

// The clock takes whole microseconds, so 0.25 s becomes 250000. The cast to an unsigned type needs
// s to be zero or more.
void sleepSeconds(double s) {
    qv::Clock::shared()->sleepMicros(uint64_t(s * 1e6));
}

// One trace line per exchange: the command's name, sizes and result; the data (which may hold
// scrambled secrets) never reaches the log.
void traceExchange(const char* funcName, const QString& text, int64_t rc) {
    QueltLog::writeTraceLog(QString::fromUtf8(funcName ? funcName : "cmdExec"),
                            text + QStringLiteral(" ret=%1").arg(rc));
}

// The result of a failed transfer: the transaction time-out gives 1, anything else 90.

int64_t transferFailure() {
    return driver().theLastError() == QueltUSBDriver::kErrTimeout ? result::kTimeout
                                                                  : result::kTransferFailed;
}

// The op sits at byte 19 and the length follows it in big-endian order. With wide set, a length of
// 0x012345 fills bytes 21 to 23 with 01 23 45; without it byte 21 stays 0, so the length must fit
// in 16 bits. Op 0xC2 has its 16-bit length further back, at bytes 26 and 27, and ignores wide.
void commandBlock(uint8_t* block, uint8_t op, uint32_t length, bool wide) {
    std::memset(block, 0, kCommandBlockSize);
    block[0] = 0x43;
    block[19] = op;
    if (op == 0xC2) {
        block[26] = uint8_t(length >> 8);
        block[27] = uint8_t(length);
        return;
    }
    block[21] = wide ? uint8_t(length >> 16) : 0;
    block[22] = uint8_t(length >> 8);
    block[23] = uint8_t(length);
}

// The return value tells whether the status block could be read, not what it says. A caller that
// cares about the content passes status, as modeSelect does; on a failed read that buffer is left
// alone.
bool readStatus(uint8_t* status = nullptr) {
    uint8_t s[kStatusBlockSize] = {};
    uint32_t n = sizeof s;
    const bool ok = driver().readData(s, &n);
    if (ok && status) std::memcpy(status, s, sizeof s);
    return ok;
}

// The device expects command, data and status in this order. The && chain stops at the first
// failed transfer, so the driver's last error still belongs to that step when transferFailure
// looks at it.
bool dataOut(uint8_t op, const uint8_t* data, uint32_t size, bool wide, uint8_t* status = nullptr) {
    uint8_t block[kCommandBlockSize];
    commandBlock(block, op, size, wide);
    return driver().writeData(block, sizeof block) && driver().writeData(data, size) && readStatus(status);
}

// The size is sent in the command block and is also the capacity given to the read. The count that
// readData leaves in n is stored before the status is read, so received can be set even when the
// result is false.
bool dataIn(uint8_t op, uint8_t* buffer, uint32_t size, bool wide, uint32_t* received) {
    uint8_t block[kCommandBlockSize];
    commandBlock(block, op, size, wide);
    if (!driver().writeData(block, sizeof block)) return false;
    uint32_t n = size;
    if (!driver().readData(buffer, &n)) return false;
    if (received) *received = n;
    return readStatus();
}

bool wizardIsTamarack() {
    return QueltAppContext::wizardScannerIsTamarack();
}

} // namespace

// The head is the 16-byte tag, copied without its ending zero, and four big-endian words at 16,
// 20, 24 and 28, with the content type at byte 36. The bytes in between stay zero from the memset.
// The words of setSEND_NOOPE_ST are little-endian, so the two kinds of head can't share a writer.
void TamarackHead::toBytes(uint8_t* out) const {
    std::memset(out, 0, kTamarackHeadSize);
    std::memcpy(out, "EXEC APP FUNC   ", 16);
    putBE32(out + 16, opeCode);
    putBE32(out + 20, total);
    putBE32(out + 24, offset);
    putBE32(out + 28, length);
    out[36] = contentType;
}

bool QueltUSBSetting::sendDiagnostic(const uint8_t* data, uint32_t size) {
    return dataOut(0x1D, data, size, false);
}

bool QueltUSBSetting::receiveDiagnosticResult(uint8_t* buffer, uint32_t size, uint32_t* received) {
    return dataIn(0x1C, buffer, size, false, received);
}

// Differs from sendDiagnostic in the wide length, which lets a request pass 65535 bytes. The
// matching receive call below has to be wide as well.
bool QueltUSBSetting::sendDiagnosticForTamarack(const uint8_t* data, uint32_t size) {
    return dataOut(0x1D, data, size, true);
}

bool QueltUSBSetting::receiveDiagnosticResultForTamarack(uint8_t* buffer, uint32_t size, uint32_t* received) {
    return dataIn(0x1C, buffer, size, true, received);
}

// No count is handed back, so a caller can't tell from this call that the answer was shorter than
// size.
bool QueltUSBSetting::getHardwareStatus(uint8_t* buffer, uint32_t size) {
    return dataIn(0xC2, buffer, size, false, nullptr);
}

// Writes the 36-byte head of a command, of which bytes 18 and 19 are left as they were, so r
// should come in zeroed. The 16-bit request length at byte 16 counts what follows byte 20: the
// four words, plus the data for an op in the first list. Op 0x1106 with size 4 gives 20, stored as
// 00 14; op 0x103 gives 16. An op in neither list leaves r untouched, so a new command must be
// added to one of them.
void QueltUSBSetting::setSEND_NOOPE_ST(uint8_t* r, uint32_t op, uint32_t offset, uint32_t size) {
    static const uint32_t withData[] = {5,      8,      9,      0x1002, 0x1003, 0x1005, 0x1006, 0x100A,
                                        0x100B, 0x100C, 0x100D, 0x100E, 0x100F, 0x1011, 0x1012, 0x1014,
                                        0x101C, 0x1101, 0x1102, 0x1104, 0x1105, 0x1106, 0x1107, 0x110A,
                                        0x110F, 0x1110, 0x1111, 0x1112, 0x1117, 0xF001, 0xF003};
    static const uint32_t without[] = {1,      2,      3,      4,      6,      7,      10,     11,
                                       13,     0x101,  0x102,  0x103,  0x104,  0x10F,  0x110,  0x111,
                                       0x112,  0x113,  0x1004, 0x1007, 0x1008, 0x1009, 0x1010, 0x1013,
                                       0x1015, 0x1103, 0x1113, 0x1114, 0xF002};
    uint32_t request = 0;
    if (std::find(std::begin(withData), std::end(withData), op) != std::end(withData))
        request = 16 + size;
    else if (std::find(std::begin(without), std::end(without), op) != std::end(without))
        request = 16;
    else
        return;
    std::memcpy(r, "SETUP NET CMD   ", 16);
    r[16] = uint8_t(request >> 8);
    r[17] = uint8_t(request);
    putLE32(r + 20, op);
    putLE32(r + 24, 0);
    putLE32(r + 28, offset);
    // The size is stored for the second list too, where no data follows the head: a reading can
    // name a size such as 964 while its request length stays 16.
    putLE32(r + 32, size);
}

// Option 1 gives indented text and other values the compact form. On failure out keeps its old
// content.
int64_t QueltUSBSetting::ConvertDictionarytoChar(const QVariantMap& dic, QByteArray* out, int option) {
    const QJsonDocument doc = QJsonDocument::fromVariant(dic);
    if (doc.isNull()) return result::kTransferFailed;
    *out = doc.toJson(option == 1 ? QJsonDocument::Indented : QJsonDocument::Compact);
    return 0;
}

// Empty text counts as success and leaves dic as it was, so callers check for the key they need
// before they use the result. Text whose top level is an array fails like broken JSON.
int64_t QueltUSBSetting::ConvertCharToDictionary(QVariantMap* dic, const QByteArray& text) {
    if (text.isEmpty()) return 0;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return result::kTransferFailed;
    *dic = doc.object().toVariantMap();
    return 0;
}

// The JSON has to be made first, because the head's total is its size in bytes. The length set
// here covers the first chunk at most; cmdPostInfoOnce sets it again for each chunk. The head
// holds sizes and no data, so the caller keeps json until it has been sent.
int64_t QueltUSBSetting::setSEND_TAMARACKHEAD_ST(TamarackHead* head, const QVariantMap& dic, QByteArray* json,
                                                 uint32_t op, uint8_t contentType) {
    if (ConvertDictionarytoChar(dic, json, 0) != 0) return result::kTransferFailed;
    head->opeCode = op;
    head->total = uint32_t(json->size());
    head->offset = 0;
    head->length = uint32_t(std::min<qsizetype>(json->size(), kTamarackChunk));
    head->contentType = contentType;
    return 0;
}

// Maps the first byte of an answer for callers that read without cmdExec. Zero has no case and
// would give kUnexpected, so it must be tested beforehand. For 0x83 no new lock is tried here, in
// contrast to cmdExecOnce.
int64_t QueltUSBSetting::cmdResult(uint8_t s) {
    switch (s) {
    case 1:
        return result::kBusy;
    case 0x80:
        return result::kStatus80;
    case 0x82:
        return result::kStatus82;
    case 0x83:
        return result::kCannotRelock;
    case 0x81:
        return result::kStatus81;
    default:
        return result::kUnexpected;
    }
}

// Wraps cmdExecOnce with the trace line, which gets the request size and the result but none of
// the bytes.
int64_t QueltUSBSetting::cmdExec(double timeout, const uint8_t* send, uint32_t sendSize, uint8_t* recv,
                                 uint32_t recvSize, const char* funcName) {
    writeDebugLog(send, sendSize, funcName);
    const int64_t rc = cmdExecOnce(timeout, send, sendSize, recv, recvSize, funcName);
    writeDebugLog(recv, recvSize, funcName);
    traceExchange(funcName, QStringLiteral("sendSize=%1").arg(sendSize), rc);
    return rc;
}

// The body is empty, so the calls placed before and after the exchanges record nothing. Code added
// here would see requests and answers with keys and passwords in them.
void QueltUSBSetting::writeDebugLog(const uint8_t*, uint32_t, const char*) {}

// An empty dir skips the creation of the folder. The old file is cut to zero length on opening, so
// a write that fails afterwards doesn't leave the former content. With size 0 the data pointer is
// not used and the result is an empty file.
bool QueltUSBSetting::putInifile(const uint8_t* data, uint32_t size, const QString& dir,
                                 const QString& filePath) {
    if (!dir.isEmpty() && !QDir().mkpath(dir)) return false;
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const qint64 written = size ? file.write(reinterpret_cast<const char*>(data), size) : 0;
    return written == qint64(size) && file.flush();
}

// An unreadable file gives 0, which the caller can't tell from a stored 0.
int32_t QueltUSBSetting::getInifileInt(const QString& section, const QString& key, const QString& filePath) {
    INIParser ini;
    if (ini.parse(QFile::encodeName(filePath).constData()) != INIParser::kRead) return 0;
    return ini.getInt(key, section);
}

// The null string stands both for a file that can't be read and for a missing key.
QString QueltUSBSetting::getInifileString(const QString& section, const QString& key,
                                          const QString& filePath) {
    INIParser ini;
    if (ini.parse(QFile::encodeName(filePath).constData()) != INIParser::kRead) return QString();
    return ini.get(key, section).value_or(QString());
}

// The outer loop sends the request and the inner one reads the answer, up to kMaxReads times. Busy
// leads to another read without a new send; after 0x83 the scanner is locked again and the request
// is repeated, since it was not carried out. The start time is taken once, so waiting before a new
// lock counts towards the same timeout. recv must have room for at least one byte.
int64_t QueltUSBSetting::cmdExecOnce(double timeout, const uint8_t* send, uint32_t sendSize, uint8_t* recv,
                                     uint32_t recvSize, const char* funcName) {
    const double start = now();
    for (;;) {
        if (!sendDiagnostic(send, sendSize)) return transferFailure();
        bool resend = false;
        for (int reads = 0; reads < kMaxReads && !resend; ++reads) {
            // Clearing before each read keeps bytes of an earlier busy answer from being taken for
            // part of this one.
            std::memset(recv, 0, recvSize);
            if (!receiveDiagnosticResult(recv, recvSize)) return transferFailure();
            switch (recv[0]) {
            case 0:
                return 0;
            case 1:
                // The limit is tested before the sleep, so with a timeout of 0 the first busy
                // answer already ends the call.
                if (now() - start >= timeout) return result::kStillBusy;
                sleepSeconds(kBusyStep);
                break;
            case 0x80:
                return result::kStatus80;
            case 0x81:
                return result::kStatus81;
            case 0x82:
                return result::kStatus82;
            case 0x83:
                QueltLog::writeWarningLog(QString::fromUtf8(funcName),
                                          QStringLiteral("setup mode left: lock again"));
                // LockScanner talks to the driver without cmdExec, so this call can't come back
                // into this loop.
                if (LockScanner() != 0) return result::kCannotRelock;
                resend = true;
                break;
            default:
                return result::kUnexpected;
            }
        }
        if (!resend) return result::kStillBusy;
    }
}

// Follows the loop of cmdExecOnce, but the caller passes the start time, so the chunks of one
// transfer share a single deadline instead of getting a new one each.
int64_t QueltUSBSetting::docmdExeForTamarack(double start, double timeout, const uint8_t* send,
                                             uint32_t sendSize, uint8_t* recv, uint32_t recvSize) {
    for (;;) {
        if (!sendDiagnosticForTamarack(send, sendSize)) return transferFailure();
        bool resend = false;
        for (int reads = 0; reads < kMaxReads && !resend; ++reads) {
            std::memset(recv, 0, recvSize);
            if (!receiveDiagnosticResultForTamarack(recv, recvSize)) return transferFailure();
            const uint8_t s = recv[0];
            // The top bit is masked off, so 0x01 and 0x81 both mean busy here, whereas cmdExecOnce
            // ends on 0x81 with kStatus81. The value 0x82 has no branch of its own and falls
            // through to kUnexpected.
            if ((s & 0x7F) == 1) {
                if (now() - start >= timeout) return result::kStillBusy;
                sleepSeconds(kBusyStep);
            } else if (s == 0) {
                return 0;
            } else if (s == 0x80) {
                return result::kStatus80;
            } else if (s == 0x83) {
                if (LockScanner() != 0) return result::kCannotRelock;
                resend = true;
            } else {
                return result::kUnexpected;
            }
        }
        if (!resend) return result::kStillBusy;
    }
}

int64_t QueltUSBSetting::cmdPostInfoForTamarack(double timeout, TamarackHead head, const uint8_t* body,
                                                uint32_t bodySize, uint8_t* recv, uint32_t* totalOut,
                                                const char* funcName) {
    writeDebugLog(body, bodySize, funcName);
    const int64_t rc = cmdPostInfoOnce(timeout, head, body, bodySize, recv, totalOut, funcName);
    writeDebugLog(recv, uint32_t(kTamarackBuffer), funcName);
    traceExchange(funcName, QStringLiteral("code=%1 bodySize=%2").arg(head.opeCode).arg(bodySize), rc);
    return rc;
}

// Sends the body in chunks under one deadline. The head is a copy, so its offset can advance while
// total stays the size of the whole body: a body ten bytes longer than kTamarackChunk goes out as
// offset 0 with a full chunk, then offset kTamarackChunk with length 10. recv must hold
// kTamarackBuffer bytes and ends up with the last reply. An empty body sends nothing and returns
// 0.
int64_t QueltUSBSetting::cmdPostInfoOnce(double timeout, TamarackHead head, const uint8_t* body,
                                         uint32_t bodySize, uint8_t* recv, uint32_t* totalOut,
                                         const char* funcName) {
    (void)funcName;
    const double start = now();
    std::vector<uint8_t> request(kTamarackHeadSize + kTamarackChunk);
    for (uint32_t pos = 0; pos < bodySize;) {
        const uint32_t chunk = std::min<uint32_t>(bodySize - pos, kTamarackChunk);
        head.length = chunk;
        head.toBytes(request.data());
        std::memcpy(request.data() + kTamarackHeadSize, body + pos, chunk);
        const int64_t rc =
            docmdExeForTamarack(start, timeout, request.data(), uint32_t(kTamarackHeadSize + chunk), recv,
                                uint32_t(kTamarackBuffer));
        pos += chunk;
        head.offset += chunk;
        // Stored before the result is tested, because tamarackApply needs the size of the reply to
        // read the error document in it.
        if (totalOut) *totalOut = getBE32(recv + 4);
        // A transaction time-out in the middle of a transfer is reported as kStillBusy, so callers
        // don't see kTimeout from here.
        if (rc != 0) return rc == result::kTimeout ? result::kStillBusy : rc;
    }
    std::fill(request.begin(), request.end(), 0);
    return 0;
}

int64_t QueltUSBSetting::cmdGetInfoForTamarack(double timeout, TamarackHead head, const uint8_t* body,
                                               uint32_t bodySize, QByteArray* collected, uint32_t* totalOut,
                                               const char* funcName) {
    writeDebugLog(body, bodySize, funcName);
    const int64_t rc = cmdGetInfoOnce(timeout, head, body, bodySize, collected, totalOut, funcName);
    writeDebugLog(reinterpret_cast<const uint8_t*>(collected->constData()), uint32_t(collected->size()),
                  funcName);
    traceExchange(funcName, QStringLiteral("code=%1 received=%2").arg(head.opeCode).arg(collected->size()),
                  rc);
    return rc;
}

// Repeats the same request with a growing offset until the collected bytes reach the total named
// in the reply. With a total of 100 and a first reply of 60 bytes, the second request asks from
// offset 60 and the 40 bytes it brings end the loop. A total of 0 ends it after one round. The
// time limit covers the rounds together.
int64_t QueltUSBSetting::cmdGetInfoOnce(double timeout, TamarackHead head, const uint8_t* body,
                                        uint32_t bodySize, QByteArray* collected, uint32_t* totalOut,
                                        const char* funcName) {
    const double start = now();
    std::vector<uint8_t> request(kTamarackHeadSize + bodySize);
    if (bodySize) std::memcpy(request.data() + kTamarackHeadSize, body, bodySize);
    std::vector<uint8_t> recv(kTamarackBuffer);
    collected->clear();
    for (;;) {
        head.toBytes(request.data());
        std::fill(recv.begin(), recv.end(), 0);
        const int64_t rc = docmdExeForTamarack(start, timeout, request.data(), uint32_t(request.size()),
                                               recv.data(), uint32_t(recv.size()));
        // The data of this reply, within the buffer (cleared before the read).
        const uint32_t total = getBE32(recv.data() + 4);
        const uint32_t length =
            std::min<uint32_t>(getBE32(recv.data() + 12), uint32_t(kTamarackBuffer - kReplyHeadSize));
        // The data is kept even when the exchange failed, since it may be the error document that
        // resultCodeForTamarack reads.
        collected->append(reinterpret_cast<const char*>(recv.data() + kReplyHeadSize), qsizetype(length));
        if (totalOut) *totalOut = total;
        if (rc != 0) return rc == result::kTimeout ? result::kStillBusy : rc;
        if (total > kTamarackReplyLimit) {
            QueltLog::writeErrorLog(QString::fromUtf8(funcName),
                                    QStringLiteral("reply of %1 bytes is larger than 1 MiB").arg(total));
            return result::kTransferFailed;
        }
        if (uint32_t(collected->size()) >= total) return 0;
        // A reply without data would leave the offset where it is and the same request would be
        // repeated, so the loop gives up here.
        if (length == 0) {
            QueltLog::writeErrorLog(
                QString::fromUtf8(funcName),
                QStringLiteral("reply stopped at %1 of %2 bytes").arg(collected->size()).arg(total));
            return result::kTransferFailed;
        }
        head.offset = uint32_t(collected->size());
    }
}

// Picks the result of a failed Tamarack call. Without a document in the reply the transfer's own
// result stands; text that isn't a JSON object gives kTransferFailed. Otherwise result_code is
// used before error_code, and a code that is missing or stored as a string gives 0.
int64_t QueltUSBSetting::resultCodeForTamarack(const QByteArray& reply, int64_t runResult, uint32_t op) {
    if (reply.isEmpty() || reply[0] == 0) return runResult;
    QVariantMap doc;
    // The reply may be zero-filled behind the text, and the JSON parser would reject those bytes,
    // so the text ends at the first zero.
    const QByteArray text = reply.left(reply.indexOf('\0') < 0 ? reply.size() : reply.indexOf('\0'));
    if (ConvertCharToDictionary(&doc, text) != 0) return result::kTransferFailed;
    const QVariant v = doc.contains("result_code") ? doc.value("result_code") : doc.value("error_code");
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!v.isValid() || !ok || v.typeId() == QMetaType::QString) return 0;
    return ScannerIFCommon::resultCode(uint32_t(n), op);
}

// Opens setup mode, by the batch command on Tamarack and by a 16-byte text command otherwise. It
// uses the plain send and receive calls, because cmdExec itself calls this method when the scanner
// has left setup mode. Codes such as 0x80 and 0x84 come back as raw numbers, while 0x81 is mapped
// to kStatus81.
int64_t QueltUSBSetting::LockScanner() {
    if (wizardIsTamarack()) {
        const int64_t rc = DoBatchForTamarack(true);
        if (rc != 0) return rc;
        g_BatchMode = 1;
        return 0;
    }
    uint8_t reply[1] = {};
    if (!sendDiagnostic(reinterpret_cast<const uint8_t*>("SETUP NET START "), 16) ||
        !receiveDiagnosticResult(reply, 1))
        return transferFailure();
    // The bit is set once the exchange has gone through, before the answer is judged, so it is
    // also set when the scanner answers with a refusal.
    g_BatchMode |= kBatchSetup;
    switch (reply[0]) {
    case 0:
        return 0;
    case 0x80:
    case 0x82:
    case 0x84:
    case 0x85:
    case 0x86:
        return reply[0];
    case 0x81:
        return result::kStatus81;
    default:
        return result::kUnexpected;
    }
}

// The recorded mode is cleared after the exchange whatever the scanner answered, but a failed
// transfer leaves it set.
int64_t QueltUSBSetting::UnlockScanner() {
    if (driver().theDeviceName() == QLatin1String("Quvindra Harrier")) {
        const int64_t rc = DoBatchForTamarack(false);
        if (rc != 0) return rc;
        g_BatchMode = 0;
        return 0;
    }
    uint8_t reply[1] = {};
    if (!sendDiagnostic(reinterpret_cast<const uint8_t*>("SETUP NET END   "), 16) ||
        !receiveDiagnosticResult(reply, 1))
        return transferFailure();
    g_BatchMode &= ~kBatchSetup;
    return reply[0] == 0 ? 0 : reply[0] == 0x80 ? result::kStatus80 : result::kUnexpected;
}

namespace {

// Sends a short parameter list and keeps two failures apart: -1 when a transfer failed,
// kBatchFailed when the scanner reported an error. The callers leave g_BatchMode unchanged after
// -1.
int64_t modeSelect(const uint8_t* data, uint8_t length) {
    uint8_t block[kCommandBlockSize] = {};
    block[0] = 0x43;
    block[19] = 0x15;
    block[20] = 0x10;
    block[23] = length;
    uint8_t status[kStatusBlockSize] = {};
    if (!driver().writeData(block, sizeof block) || !driver().writeData(data, length) || !readStatus(status))
        return -1;
    // Bits 1 to 5 of the status byte count as an error: 0x02 fails, while 0x01 is masked out and
    // passes.
    return (status[9] & 0x3E) ? kBatchFailed : 0;
}

} // namespace

// Starts or ends one batch mode. Mode 2 sends page value 0x16 and sets bit 0x02 on start, then
// sends 0x17 and clears the bit on end; the end value is the start value plus one for the other
// modes too.
int64_t QueltUSBSetting::DoBatch(bool start, int mode) {
    const uint64_t bit = mode == 4 ? 0x04 : mode == 2 ? 0x02 : mode == 1 ? 0x01 : 0;
    // Setup mode is left before a batch starts; the result of the unlock is not looked at.
    if (start && (g_BatchMode & kBatchSetup)) UnlockScanner();
    if (!start && !(g_BatchMode & bit)) return 0;
    const uint8_t page = start ? (mode == 4   ? 0x0E
                                  : mode == 2 ? 0x16
                                  : mode == 1 ? 0x06
                                              : 0x04)
                               : (mode == 4   ? 0x0F
                                  : mode == 2 ? 0x17
                                  : mode == 1 ? 0x07
                                              : 0x05);
    const uint8_t data[12] = {0, 0, 0, 0, 0x2C, 0x06, page, 0, 0, 0, 0, 0};
    const int64_t rc = modeSelect(data, sizeof data);
    if (rc < 0) return kBatchFailed;
    if (start)
        g_BatchMode |= bit;
    else
        g_BatchMode &= ~bit;
    return rc;
}

// A start while a mode is recorded goes through UnlockScanner first. That call may come back here
// with start false, which skips this branch, so the recursion is one level deep. Byte 6 tells the
// scanner start or end.
int64_t QueltUSBSetting::DoBatchForTamarack(bool start) {
    if (start && g_BatchMode != 0) UnlockScanner();
    if (!start && g_BatchMode == 0) return 0;
    uint8_t data[42] = {};
    data[4] = 0x27;
    data[5] = 0x24;
    data[6] = start ? 1 : 0;
    data[9] = 2;
    const int64_t rc = modeSelect(data, sizeof data);
    if (rc < 0) return kBatchFailed;
    g_BatchMode = start ? 1 : 0;
    return rc;
}

int64_t QueltUSBSetting::ReleaseUSBConnection() {
    driver().endLoop();
    return 0;
}

// Errors are looked at after warnings, so an error replaces the number a warning has just set.
// Values without a case, such as kErrTimeout, leave the previous number in place.
void QueltUSBSetting::GetLastUSBError() {
    QueltGlobal& g = QueltGlobal::shared();
    switch (driver().theLastWarning()) {
    case QueltUSBDriver::kWarnMulti:
        g.theLastUsbError = 30;
        break;
    case QueltUSBDriver::kWarnNoTarget:
        g.theLastUsbError = 40;
        break;
    case QueltUSBDriver::kWarnLockRelease:
        g.theLastUsbError = 98;
        break;
    default:
        break;
    }
    switch (driver().theLastError()) {
    case QueltUSBDriver::kErrName:
        g.theLastUsbError = 93;
        break;
    case QueltUSBDriver::kErrNotification:
    case QueltUSBDriver::kErrInterface:
    case QueltUSBDriver::kErrOpen:
    case QueltUSBDriver::kErrPipes:
    case QueltUSBDriver::kErrLockCreate:
        g.theLastUsbError = 94;
        break;
    case QueltUSBDriver::kErrLockBusy:
        g.theLastUsbError = 50;
        break;
    default:
        break;
    }
}

namespace {

// Descrambles a field into a separate buffer and writes it back with an ending zero, which is why
// size must be at least area + 1. For a 193-byte field with an area of 64, bytes 0 to 63 take the
// text, byte 64 the zero, and the rest keeps its old content. If descrambling fails the field is
// unchanged.
bool decodeInPlace(uint8_t* buffer, size_t size, size_t area) {
    if (size < area + 1) return false;
    std::vector<uint8_t> plain(area);
    const bool ok = ScannerIFCommon::descrambleField(buffer, size, plain.data(), plain.size(),
                                                     ScannerIFCommon::getEncryptionKey());
    if (!ok) return false;
    std::memcpy(buffer, plain.data(), area);
    buffer[area] = 0;
    std::fill(plain.begin(), plain.end(), 0);
    return true;
}

} // namespace

bool QueltUSBSetting::decodeSecKey(uint8_t* buffer, size_t size) {
    return decodeInPlace(buffer, size, 64);
}

bool QueltUSBSetting::decodeAuthPasswd(uint8_t* buffer, size_t size) {
    return decodeInPlace(buffer, size, 64);
}

bool QueltUSBSetting::decodePassword(uint8_t* buffer, size_t size) {
    return decodeInPlace(buffer, size, 16);
}
