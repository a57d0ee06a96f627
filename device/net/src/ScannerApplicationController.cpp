/*
 * Runs the application-port side of a scanner session: reserving and releasing the scanner, and
 * the status, profile, quick-mode and firmware requests in between. Connections are short: a
 * request opens the link, reads a greeting, sends one telegram, reads at most one reply and
 * closes. What lasts between calls is mainly _conDeviceInfo, the trigger port and
 * _isReserveConnect. connect has to succeed first, because the requests return kResultNotConnected
 * while that flag is false. Small process codes travel between the inner steps, and the requests
 * turn them into result values.
 */
#include "QvSvcPCWIFI/ScannerApplicationController.h"

#include "QvSvcPCWIFI/AppTelegrams.h"
#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "QvSvcPCWIFI/ResultCodes.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include <cstring>

using namespace qvpcwifi;

namespace {

constexpr double kGreetingTimeout = 10;
// Passed as reserveMode, this makes connect mark the session usable without sending a reserve
// telegram.
constexpr uint32_t kNoReservation = 0xFFFFFFFFu;

const uint8_t* data(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}

QString lanMac() {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    return host.getLanMACAddress().value_or(QString());
}

void logReplyHeader(const char* name, const QByteArray& reply, const QString& extra = {}) {
    // The three header words fill bytes 0 to 11, so a shorter reply is not logged at all.
    if (reply.size() < 12) return;
    const uint8_t* r = data(reply);
    QVPCWIFI_LOG(2, "%s RECV\n DataSize 0x%08X\n KeyCode 0x%08X\n StatusCode 0x%08X%s", name, getBE32(r),
                 getBE32(r + 4), getBE32(r + 8), qPrintable(extra));
}

} // namespace

QvSvcPCWIFIScannerApplicationController::~QvSvcPCWIFIScannerApplicationController() {
    _delegate = nullptr;
    closeAppConSock();
}

void QvSvcPCWIFIScannerApplicationController::setWifiToolInfo(uint32_t seconds) {
    // Out-of-range values fall back to 1 second, not to the nearest bound: 300 is kept, but 301
    // and 0 both give 1. execWifiToolCmd uses the result as its reply timeout.
    _wifiToolCmdTimeout = (seconds >= 1 && seconds <= 300) ? seconds : 1;
}

void QvSvcPCWIFIScannerApplicationController::didConnectStatusChanged(int status) {
    if (_delegate) _delegate->didConnectStatusChanged(status);
}

bool QvSvcPCWIFIScannerApplicationController::isTLS() const {
#if QV_PCWIFI_FOR_WIFITOOL
    return QvSvcPCWIFIFrmwk::deviceTLS();
#else
    // The trailing spaces are part of the match, so an ID that ends right after the model name is
    // not recognised. For a matching model the bit worth 8 decides: mode 12 (8 + 4) turns TLS on,
    // mode 4 does not.
    const QString product = _conDeviceInfo.value(dev::kProductID).toString();
    const bool model = product.contains("Quvindra Plover ") || product.contains("Quvindra Robin  ");
    return model && (_conDeviceInfo.value(dev::kDeviceREDMode).toInt() & 8) != 0;
#endif
}

bool QvSvcPCWIFIScannerApplicationController::connectToScannerAppPort() {
    closeAppConSock();
    if (_conDeviceInfo.isEmpty()) return false;
    const QString ip = _conDeviceInfo.value(dev::kIp).toString();
    const QString port = _conDeviceInfo.value(dev::kPort2).toString();
    if (isTLS() && (ip.isEmpty() || port.isEmpty())) {
        QVPCWIFI_LOG(7, "connectIPAddress connectPortNum nil");
        return false;
    }
    return _link.open(ip, port, isTLS(), _conDeviceInfo.value(dev::kMacAddress).toString());
}

void QvSvcPCWIFIScannerApplicationController::closeAppConSock() {
    _link.close();
}

// Opens the link and checks the scanner's greeting. Returns 0 when the word at byte 8 is zero, 3
// when it is not, 2 when recvExact yields 0, and 1 when the link does not open or the read is
// negative. A failure after opening leaves the link as it is, so callers close it before they
// return.
int QvSvcPCWIFIScannerApplicationController::tcpConnect() {
    if (!connectToScannerAppPort()) return 1;
    uint8_t greeting[16] = {};
    const int n = _link.recvExact(greeting, sizeof greeting, kGreetingTimeout);
    if (n == 0) return 2;
    if (n < 0) return 1;
    return getBE32(greeting + 8) != 0 ? 3 : 0;
}

// Does one whole round trip and returns a process code: tcpConnect's own code, 1 for an empty
// telegram, sendFailCode, closedCode when the read yields 0, 5 when it is negative, or 0. With
// selfDescribed a good reply is cut to the length the scanner announces; otherwise replyLength
// bytes are asked for. The link is closed on all paths, so callers only handle the bytes.
int QvSvcPCWIFIScannerApplicationController::exchange(const char* heading, const QByteArray& telegram,
                                                      QByteArray* reply, int replyLength, double timeout,
                                                      bool selfDescribed, int sendFailCode, int closedCode) {
    const int c = tcpConnect();
    if (c != 0) {
        closeAppConSock();
        return c;
    }
    // An empty telegram stands for a builder that failed. It is noticed only here, after the
    // connection has been made and greeted.
    if (telegram.isEmpty()) {
        closeAppConSock();
        return 1;
    }
    if (heading)
        QVPCWIFI_LOG(1, "%s\n%s", heading,
                     qPrintable(hexStringWithRange(telegram, 16, uint32_t(telegram.size()))));
    if (_link.sendAll(data(telegram), size_t(telegram.size())) != 1) {
        closeAppConSock();
        return sendFailCode;
    }
    // fill also resizes, so the array holds replyLength zeroed bytes before r is taken. Resizing
    // it again before the reads are done could leave r dangling.
    reply->fill('\0', replyLength);
    auto* r = reinterpret_cast<uint8_t*>(reply->data());
    int n;
    if (!selfDescribed) {
        n = _link.recvExact(r, size_t(replyLength), timeout);
    } else {
        // The reply's own length: the header's first word, honoured on both transports and refused
        // when it does not fit the reply buffer.
        n = _link.recvExact(r, 20, timeout);
        if (n > 0) {
            const uint32_t length = getBE32(r);
            // The announced length counts the 20 bytes already read. With a replyLength of 100, a
            // length of 52 leads to a second read of 32 bytes and a 52-byte reply, 20 needs no
            // second read, and 19 or 101 is refused and ends as closedCode.
            if (length < 20 || length > uint32_t(replyLength)) {
                QVPCWIFI_LOG(7, "reply length %u refused", length);
                n = 0;
            } else if (length > 20) {
                n = _link.recvExact(r + 20, length - 20, timeout);
                if (n > 0) n = int(length);
            }
            if (n > 0) reply->resize(int(length));
        }
    }
    closeAppConSock();
    if (n == 0) return closedCode;
    if (n < 0) return 5;
    return 0;
}

uint32_t QvSvcPCWIFIScannerApplicationController::finish(const char* prefix, int code) {
    QVPCWIFI_LOG(code == 0 ? 3 : 7, "ProcessResult(%s): %s", prefix, app::wordForProcessCode(code));
    return app::resultForProcessCode(code);
}

// ---------------------------------------------------------------------------------------------------
// Reservation and release

int QvSvcPCWIFIScannerApplicationController::processReserveScannerWithPassword(
    const QString& password, uint8_t timeOutMonitoring, uint64_t hostId, uint32_t reserveMode,
    int* reserveStatus, bool high) {
    // The return value tells only whether the exchange worked; the scanner's answer is in
    // reserveStatus, which stays -1 until a reply has been analysed. A refusal therefore still
    // returns 0, and callers must test both.
    const char* name = high ? "RESERVE SCANNER ONLY" : "RESERVE SCANNER";
    QVPCWIFI_LOG(2, "START FUNCTION: processReserveScannerWithPassword");
    *reserveStatus = -1;
    // The device info decides whether a password is needed. If it is and none was given, the call
    // ends with 1 before any connection is opened.
    const bool needsPassword = _conDeviceInfo.value(dev::kPassWordExist).toInt() != 0;
    if (needsPassword && password.isEmpty()) {
        if (kForWiFiTool) QVPCWIFI_LOG(2, "SAC invalid password");
        return 1;
    }
    const int c = tcpConnect();
    if (c != 0) {
        closeAppConSock();
        return c;
    }
    QString prepared = password;
    // The yen sign (U+00A5) and won sign (U+20A9) take the backslash's place in Japanese and
    // Korean character sets, so whichever of the three was typed, a backslash goes out.
    prepared.replace(QChar(0x00A5), QChar('\\')).replace(QChar(0x20A9), QChar('\\'));
    QvSvcPCWIFITelReserveScanner::Request req;
    req.passwordFlag = needsPassword;
    req.password = prepared;
    req.triggerPort = _triggerPort.value_or(-1);
    req.scannerTimeOut = timeOutMonitoring;
    req.hostId = hostId;
    req.reserveMode = reserveMode;
    req.interfaceVersion = uint16_t(_conDeviceInfo.value(dev::kUseIFVersion).toUInt());
    const auto telegram = QvSvcPCWIFITelReserveScanner::initCreateSendData(req, high);
    if (!telegram) {
        closeAppConSock();
        QVPCWIFI_LOG(2, "ProcessResult(%s): ProcessError", name);
        return 1;
    }
    // In the tool build the telegram builder picks the port, so the value at byte 48 is read back
    // and kept in _triggerPort.
    if (kForWiFiTool) _triggerPort = int32_t(getBE32(data(*telegram) + 48));
    QVPCWIFI_LOG(1, "HEX SEND RESERVE SCANNER\n%s",
                 qPrintable(QvSvcPCWIFITelReserveScanner::dumpForLog(*telegram)));
    if (_link.sendAll(data(*telegram), size_t(telegram->size())) != 1) {
        closeAppConSock();
        QVPCWIFI_LOG(2, "ProcessResult(%s): ConnectionError", name);
        return 5;
    }
    uint8_t reply[20] = {};
    const int n = _link.recvExact(reply, sizeof reply, 30);
    closeAppConSock();
    if (n <= 0) {
        QVPCWIFI_LOG(2, "ProcessResult(%s): ConnectionError", name);
        return 5;
    }
    *reserveStatus = QvSvcPCWIFITelReserveScanner::analysisReserve(reply, sizeof reply);
    logReplyHeader("TelReserveScanner", QByteArray(reinterpret_cast<char*>(reply), 20),
                   QString::asprintf("\n hostIFVer 0x%04X", getBE16(reply + 12)));
    return 0;
}

// Stores the device info that later requests connect with, then reserves the scanner or, for
// kNoReservation, only notes the trigger port. A return of 0 is not enough to go on: the session
// is usable only when reserveStatus is 0 too.
int QvSvcPCWIFIScannerApplicationController::connect(const QVariantMap& info, const QString& password,
                                                     uint8_t timeOutMonitoring, uint64_t hostId,
                                                     uint32_t reserveMode, int* reserveStatus) {
    QVPCWIFI_LOG(2, "START FUNCTION: connect");
    QVPCWIFI_LOG(3, "Scanner Application Control(RESERVE SCANNER)");
    _conDeviceInfo = info;
    // The tool build takes no real reserve mode in this overload; it reserves through the shorter
    // connect, which fixes the mode at 2.
    if (kForWiFiTool && reserveMode != kNoReservation) {
        *reserveStatus = -1;
        g_connectKeyCode = 0;
        return 7;
    }
    if (reserveMode == kNoReservation) {
        _conIPAddress = info.value(dev::kIp).toString();
        const int32_t port = QvSvcPCWIFITelReserveScanner::connectedTriggerPortNum();
        if (port == -1) return 7;
        _triggerPort = port;
        *reserveStatus = 0;
        _isReserveConnect = true;
        return 0;
    }
    _isReserveConnect = false;
    _conIPAddress = info.value(dev::kIp).toString();
    const int32_t port = QvSvcPCWIFITelReserveScanner::connectedTriggerPortNum();
    if (port == -1) return 7;
    _triggerPort = port;
    const int code =
        processReserveScannerWithPassword(password, timeOutMonitoring, hostId, reserveMode, reserveStatus);
    // A refused reservation leaves here with code 0 and a non-zero reserveStatus. The key code is
    // cleared because QvSvcPCWIFIScannerConnection::analysisStatus compares replies with it, and a
    // key from an earlier session must not stay in force.
    if (code != 0 || *reserveStatus != 0) {
        g_connectKeyCode = 0;
        return code;
    }
    _isReserveConnect = true;
    return 0;
}

#if QV_PCWIFI_FOR_WIFITOOL
int QvSvcPCWIFIScannerApplicationController::connect(const QVariantMap& info, const QString& password,
                                                     uint8_t timeOutMonitoring, uint64_t hostId,
                                                     int* reserveStatus) {
    QVPCWIFI_LOG(3, "Scanner Application Control(RESERVE SCANNER)");
    _conDeviceInfo = info;
    _isReserveConnect = false;
    _conIPAddress = info.value(dev::kIp).toString();
    _triggerPort.reset(); // the telegram builder of this build finds the port itself
    const int code = processReserveScannerWithPassword(password, timeOutMonitoring, hostId, 2, reserveStatus);
    // A failed exchange returns its code at once. A refusal returns 0 with _isReserveConnect still
    // false, so the requests that follow answer kResultNotConnected.
    if (code != 0) return code;
    if (*reserveStatus == 0) _isReserveConnect = true;
    return 0;
}
#else
// Reserves again within a session that connect has set up. The info argument only selects the
// telegram form; the address, the need for a password and the interface version come from the
// _conDeviceInfo that connect stored. The outcome does not change _isReserveConnect.
int QvSvcPCWIFIScannerApplicationController::connectOnly(const QVariantMap& info, const QString& password,
                                                         uint8_t timeOutMonitoring, uint64_t hostId,
                                                         uint32_t reserveMode, int* reserveStatus) {
    if (!_isReserveConnect) return 7;
    const bool plover = info.value(dev::kProductID).toString() == QLatin1String("Quvindra Plover ");
    return processReserveScannerWithPassword(password, timeOutMonitoring, hostId, reserveMode, reserveStatus,
                                             !plover);
}

// Releases the scanner but leaves _isReserveConnect set, so connectOnly can reserve it again;
// disconnectScanner is the call that ends the session.
int QvSvcPCWIFIScannerApplicationController::disconnectScannerOnly(int8_t forced) {
    if (!_isReserveConnect) return 0;
    return processReleaseScanner(forced);
}
#endif

// Returns tcpConnect's code, 4 when sending fails or the reply read yields 0, 5 when that read is
// negative, 6 when the scanner's answer is analysed as 1, and 0 otherwise.
int QvSvcPCWIFIScannerApplicationController::processReleaseScanner(int8_t forced) {
    const int c = tcpConnect();
    if (c != 0) {
        closeAppConSock();
        return c;
    }
    const QByteArray telegram = QvSvcPCWIFITelReleaseScanner::initCreateSendData(forced);
    QVPCWIFI_LOG(1, "HEX SEND RELEASE SCANNER\n%s",
                 qPrintable(hexStringWithRange(telegram, 16, uint32_t(telegram.size()))));
    if (_link.sendAll(data(telegram), size_t(telegram.size())) != 1) {
        closeAppConSock();
        return 4;
    }
    // A forced release does not wait for an answer: once the telegram is sent it counts as done.
    if (forced == 1) {
        closeAppConSock();
        if (kForWiFiTool) QVPCWIFI_LOG(3, "ProcessResult(RELEASE SCANNER): Success(ForcedRelease)");
        return 0;
    }
    uint8_t reply[16] = {};
    const int n = _link.recvExact(reply, sizeof reply, 30);
    closeAppConSock();
    if (n == 0) return 4;
    if (n < 0) return 5;
    logReplyHeader("TelReleaseScanner", QByteArray(reinterpret_cast<char*>(reply), 16));
    return QvSvcPCWIFITelReleaseScanner::analysisRelease(reply, sizeof reply) == 1 ? 6 : 0;
}

int QvSvcPCWIFIScannerApplicationController::disconnectScanner(int8_t forced) {
    if (!_isReserveConnect) return 0;
    const int code = processReleaseScanner(forced);
    // Cleared whatever the release returned, so after a failed release a second call sends nothing
    // and returns 0.
    _isReserveConnect = false;
    return code;
}

// ---------------------------------------------------------------------------------------------------
// Requests

uint32_t
QvSvcPCWIFIScannerApplicationController::getWifiStatus(_QvSvcPCWIFI_RecvDataInGetWifiStatusInfo* rec) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(GET WIFI STATUS)");
    QByteArray reply;
    int code = exchange("HEX SEND GET WIFI STATUS", QvSvcPCWIFITelGetWiFiStatus::createSendData(lanMac()),
                        &reply, 32, 5, false, 4, 4);
    if (code == 0) {
        logReplyHeader("TelGetWiFiStatus", reply,
                       QString::asprintf("\n WifiSignalStrength 0x%08X", getBE32(data(reply) + 16)));
        code = QvSvcPCWIFITelGetWiFiStatus::fillRecord(data(reply), size_t(reply.size()), rec->bytes);
    }
    // Two results are kept apart: code covers the exchange and fillRecord, while the filled record
    // carries the status outcome itself. A bad outcome there becomes kResultScannerError without
    // passing through finish.
    if (code == 0 && QvSvcPCWIFITelGetWiFiStatus::resultForRecord(rec->bytes) != kResultSuccess) {
        QVPCWIFI_LOG(7, "ProcessResult(GET WIFI STATUS): CmdFailure");
        return kResultScannerError;
    }
    return finish("GET WIFI STATUS", code);
}

// The command buffer is both input and output: up to 4096 bytes are sent from it, and returned
// data is copied back into it. The copy is given the caller's full size, not the number of bytes
// sent, so size must be the buffer's real capacity.
uint32_t QvSvcPCWIFIScannerApplicationController::execWifiToolCmd(uint8_t* command, uint32_t size) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(EXEC WIFI TOOL CMD)");
    const uint32_t sent = std::min<uint32_t>(size, 4096);
    if (size > 4096)
        QVPCWIFI_LOG(6, "TelExecWifiToolCmd initCreateSendData: resize send internal data %ld to %ld",
                     long(size), 4096L);
    const QByteArray telegram = QvSvcPCWIFITelExecWifiToolCmd::initCreateSendData(command, sent, lanMac());
    // The log shows the telegram with its secrets hidden.
    QVPCWIFI_LOG(1, "HEX SEND EXEC WIFI TOOL CMD\n%s",
                 qPrintable(QvSvcPCWIFITelExecWifiToolCmd::dumpForLog(telegram)));
    QByteArray reply;
    // The heading is null because exchange would otherwise dump the raw telegram, and the masked
    // dump has just been logged. The reply size is the 4096-byte data limit plus 20.
    int code = exchange(nullptr, telegram, &reply, 4116, double(_wifiToolCmdTimeout), false, 4, 4);
    // Starts as failure, so the command counts as successful only once the analysis has set
    // another value.
    int commandResult = 1;
    if (code == 0) {
        logReplyHeader("TelExecWifiToolCmd", reply,
                       QString::asprintf("\n InternalDataSize 0x%04X", getBE16(data(reply) + 18)));
        if (QvSvcPCWIFITelExecWifiToolCmd::analyzeExecWifiToolCmd(data(reply), size_t(reply.size()),
                                                                  &commandResult) != 0)
            code = 6;
        else
            QvSvcPCWIFITelExecWifiToolCmd::copyReturnedData(data(reply), size_t(reply.size()), command, size);
    }
    if (code == 0 && commandResult == 1) {
        QVPCWIFI_LOG(7, "ProcessResult(EXEC WIFI TOOL CMD): CmdFailure");
        return kResultScannerError;
    }
    return finish("EXEC WIFI TOOL CMD", code);
}

#if !QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIScannerApplicationController::getDeviceInfomation(
    _QvSvcPCWIFI_RecvDataInGetDeviceInfomation* rec) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(GET DEVICE INFOMAITON)");
    QByteArray reply;
    int code =
        exchange("HEX SEND GET DEVICE INFOMATION ",
                 QvSvcPCWIFITelGetDeviceInfomation::createSendData(lanMac()), &reply, 112, 5, false, 4, 4);
    if (code == 0) {
        logReplyHeader("TelGetDeviceInfomation", reply);
        // The record is written only after the analysis accepts the reply; otherwise the code is 7
        // and rec stays as it was.
        if (QvSvcPCWIFITelGetDeviceInfomation::analysisGetDeviceInfomation(data(reply),
                                                                           size_t(reply.size())) != 0)
            code = 7;
        else
            QvSvcPCWIFITelGetDeviceInfomation::copyToRecord(data(reply), rec->bytes);
    }
    return finish("GET DEVICE INFOMAITON", code);
}

uint32_t QvSvcPCWIFIScannerApplicationController::setupProfileInfo(
    uint32_t command, const uint8_t* sendData, uint32_t size, _QvSvcPCWIFI_RecvDataInSetupProfileInfo* rec) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(SETUP PROFILE INFO CMD)");
    const QByteArray internal =
        QvSvcPCWIFITelSetupProfileInfo::initCreateInternalData(command, sendData, size);
    const QByteArray telegram = QvSvcPCWIFITelSetupProfileInfo::initCreateSendData(internal, lanMac());
    QByteArray reply;
    // The reply varies in length here, so lengthForRecvData() is only the upper limit, and
    // reply.size() afterwards is the length the scanner announced.
    const int code = exchange("HEX SEND SETUP PROFILE INFO CMD", telegram, &reply,
                              QvSvcPCWIFITelSetupProfileInfo::lengthForRecvData(), 30, true, 4, 4);
    if (code != 0) return finish("SETUP PROFILE INFO CMD", code);
    logReplyHeader(
        "TelSetupProfileInfo", reply,
        QString::asprintf("\n InternalDataSize 0x%08X", reply.size() >= 20 ? getBE32(data(reply) + 16) : 0));
    const int analysis =
        QvSvcPCWIFITelSetupProfileInfo::analyzeSetupProfileInfo(data(reply), size_t(reply.size()));
    // The record is filled even when the analysis is non-zero, and this has to come before
    // resultFor, which is given the record to work out the result.
    QvSvcPCWIFITelSetupProfileInfo::copyToRecord(data(reply), size_t(reply.size()), rec->bytes);
    const uint32_t result = QvSvcPCWIFITelSetupProfileInfo::resultFor(command, analysis, rec->bytes);
    QVPCWIFI_LOG(result == 0 ? 3 : 7, "ProcessResult(SETUP PROFILE INFO CMD): result 0x%X", result);
    return result;
}

// Operation 1 reads the mode and 2 sets it. The code returned is either exchange's or the
// analysis's own, so callers translate it with the quick-mode telegram's wordFor and resultFor,
// not with finish.
int QvSvcPCWIFIScannerApplicationController::processSetupQuickMode(uint32_t operation, uint8_t mode,
                                                                   QByteArray* reply) {
    int code = exchange("HEX SETUP QUICK MODE",
                        QvSvcPCWIFITelSetupQuickMode::initCreatControlCommand(operation, mode, lanMac()),
                        reply, 28, 30, false, 4, 4);
    if (code == 0) {
        logReplyHeader("TelSetupQuickModeCommand", *reply);
        code = QvSvcPCWIFITelSetupQuickMode::analysisSetupQuickMode(data(*reply), size_t(reply->size()));
    }
    return code;
}

uint32_t QvSvcPCWIFIScannerApplicationController::setQuickMode(uint8_t mode) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(SET QUICK MODE)");
    QByteArray reply;
    const int code = processSetupQuickMode(2, mode, &reply);
    QVPCWIFI_LOG(code == 0 ? 3 : 7, "ProcessResult(SET QUICK MODE): %s",
                 QvSvcPCWIFITelSetupQuickMode::wordFor(code));
    return QvSvcPCWIFITelSetupQuickMode::resultFor(code);
}

uint32_t QvSvcPCWIFIScannerApplicationController::getQuickMode(uint8_t* mode) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(SET QUICK MODE)");
    QByteArray reply;
    const int code = processSetupQuickMode(1, 0, &reply);
    // The mode is the word at byte 16 narrowed to a flag: 1 gives 1, while 0 or 2 gives 0. On
    // failure *mode is not written.
    if (code == 0) {
        *mode = getBE32(data(reply) + 16) == 1 ? 1 : 0;
        QVPCWIFI_LOG(3, "ProcessResult(SETUP QUICK MODE): Success");
    } else {
        QVPCWIFI_LOG(7, "ProcessResult(SET QUICK MODE): %s", QvSvcPCWIFITelSetupQuickMode::wordFor(code));
    }
    return QvSvcPCWIFITelSetupQuickMode::resultFor(code);
}

uint32_t QvSvcPCWIFIScannerApplicationController::firmDataDownload(uint32_t operation, const QString& url) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(FIRM UPDATE DOWNLOAD)");
    const auto telegram = TelFirmDataDownloadCommand::initCreateSendData(operation, url, lanMac());
    QByteArray reply;
    // If no telegram could be built, an empty one goes in; exchange then still connects, sends
    // nothing and returns 1.
    int code = exchange("HEX SEND FIRM UPDATE DOWNLOAD COMMAND", telegram.value_or(QByteArray()), &reply, 32,
                        5, false, 4, 4);
    if (code == 0) {
        logReplyHeader("TelFirmDataDownloadCommand", reply);
        if (TelFirmDataDownloadCommand::analysisFirmUpdateDownloadCommand(data(reply),
                                                                          size_t(reply.size())) != 0)
            code = 7;
    }
    return finish("FIRM DATA DOWNLOAD", code);
}

uint32_t QvSvcPCWIFIScannerApplicationController::firmUpdateDownloadStatus(
    _QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* rec) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(FIRM UPDATE DOWNLOAD STATUS)");
    QByteArray reply;
    int code =
        exchange("HEX SEND FIRM UPDATE DOWNLOAD STATUS",
                 TelFirmUpdateDownloadStatus::initCreateSendData(lanMac()), &reply, 32, 5, false, 4, 4);
    if (code == 0) {
        const uint8_t* r = data(reply);
        logReplyHeader(
            "TelFirmUpdateDownloadStatus", reply,
            QString::asprintf("\n downloadStatus 0x%08X\n totalDataSize 0x%08X\n downloadedDataSize 0x%08X",
                              getBE32(r + 16), getBE32(r + 20), getBE32(r + 24)));
        // Only an accepted reply changes rec. Its three values arrive through an array, in the
        // order status, total size, downloaded size.
        if (TelFirmUpdateDownloadStatus::analysisFirmUpdateDownloadStatus(r, size_t(reply.size())) != 0) {
            code = 7;
        } else {
            uint32_t fields[3];
            TelFirmUpdateDownloadStatus::copyToRecord(r, fields);
            rec->downloadStatus = fields[0];
            rec->totalDataSize = fields[1];
            rec->downloadedDataSize = fields[2];
        }
    }
    return finish("FIRM UPDATE DOWNLOAD STATUS", code);
}

uint32_t QvSvcPCWIFIScannerApplicationController::firmUpdate(uint32_t kind, uint32_t target) {
    if (!_isReserveConnect) return kResultNotConnected;
    QVPCWIFI_LOG(3, "Scanner Application Control(FIRM UPDATE)");
    QByteArray reply;
    int code = exchange("HEX SEND FIRM UPDATE COMMAND",
                        TelFirmUpdateCommand::initCreateSendData(kind, target, lanMac()), &reply, 32,
                        isTLS() ? 30 : 10, false, 4, 4);
    if (code == 0) {
        logReplyHeader("TelFirmUpdateCommand", reply);
        // A reply that arrives but is not accepted becomes 7, which keeps it apart from the 4 and
        // 5 of a broken exchange.
        if (TelFirmUpdateCommand::analysisFirmUpdateCommand(data(reply), size_t(reply.size())) != 0) code = 7;
    }
    return finish("FIRM UPDATE", code);
}
#endif
