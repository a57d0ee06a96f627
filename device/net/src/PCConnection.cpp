#include "QvSvcPCWIFI/PCConnection.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/ResultCodes.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "qv/Clock.h"

using namespace qvpcwifi;

namespace {

constexpr uint16_t kTamarackTriggerPort = 53220;

const char* reserveWord(int status) {
    switch (status) {
    case -1:
        return "Error";
    case 0:
        return "Success";
    case 1:
        return "WrongParameter";
    case 2:
        return "WrongPasswordOpt";
    case 3:
        return "WrongPassword";
    case 4:
        return "AlreadyOccupied";
    case 5:
        return "WrongVersionIF";
    case 6:
        return "UnRegHostId";
    case 7:
        return "WrongHostId";
    default:
        return "Other";
    }
}

uint32_t reserveResult(int status) {
    switch (status) {
    case 0:
        return kResultSuccess;
    case 1:
        return kResultWrongParameter;
    case 2:
        return kResultWrongPasswordOpt;
    case 3:
        return kResultWrongPassword;
    case 4:
        return kResultAlreadyOccupied;
    case 5:
        return kResultWrongVersionIF;
    case 6:
        return kResultUnRegHostId;
    case 7:
        return kResultWrongHostId;
    default:
        return kResultScannerError;
    }
}

// The reservation's process codes: 1 ProcessError, 2 and 3 receive errors, 5 ConnectionError, others
// OtherError.
uint32_t reserveProcessResult(int code, const char** word) {
    switch (code) {
    case 1:
        *word = "ProcessError";
        return kResultProcessError;
    case 2:
        *word = "ConnectRecvError";
        return kResultSendRecvError;
    case 3:
        *word = "RecvDataError";
        return kResultSendRecvError;
    case 5:
        *word = "ConnectionError";
        return kResultConnectionError;
    default:
        *word = "OtherError";
        return kResultOtherError;
    }
}

uint32_t mapReserve(const char* prefix, int code, int status) {
    if (code != 0) {
        const char* word;
        const uint32_t r = reserveProcessResult(code, &word);
        QVPCWIFI_LOG(7, "ProcessResult(%s): %s", prefix, word);
        return r;
    }
    QVPCWIFI_LOG(status == 0 ? 3 : 7, "ProcessResult(%s): %s", prefix, reserveWord(status));
    return reserveResult(status);
}

uint32_t releaseResult(int code) {
    switch (code) {
    case 0:
        return kResultSuccess;
    case 1:
        return kResultProcessError;
    case 2:
    case 3:
        return kResultSendRecvError;
    case 5:
        return kResultConnectionError;
    default:
        return kResultOtherError;
    }
}

// The reservation's password travels one byte per character: a character above U+00FF cannot be sent.
bool passwordFitsScramble(const QString& password) {
    for (QChar c : password)
        if (c.unicode() > 0xFF) return false;
    return true;
}

} // namespace

QvSvcPCWIFIPCConnection::~QvSvcPCWIFIPCConnection() {
    stopAllProcess();
}

template <typename F> uint32_t QvSvcPCWIFIPCConnection::onControl(F&& f) {
    std::lock_guard lock(_pcConnectionLock);
    if (!_bConnected) return kResultNotConnected;
    if (!_scanCon) return kResultProcessError;
    return f(*_scanCon);
}

template <typename F> uint32_t QvSvcPCWIFIPCConnection::onApp(F&& f, bool logs) {
    std::lock_guard lock(_pcConnectionLock);
    if (!_bConnected) {
        if (logs) QVPCWIFI_LOG(2, "PCConnection : scanner not reserved");
        return kResultNotConnected;
    }
    if (!_scanAppCon) return kResultProcessError;
    return f(*_scanAppCon);
}

bool QvSvcPCWIFIPCConnection::startTrigger(uint16_t port, const QString& address) {
    releaseTriggerController();
    _triggerCon = std::make_unique<QvSvcPCWIFISCTriggerController>();
    _triggerCon->setPortNumber(port);
    _triggerCon->setIpAddress(address);
    _triggerCon->setIsScannerPowerOnNotificationTrigger(false);
    _triggerCon->setTriggerResponseDelegate(this);
    return _triggerCon->startRecvTrigger();
}

uint32_t QvSvcPCWIFIPCConnection::connectWithDeviceInfo(const QVariantMap& info, const QString& password,
                                                        uint8_t interval, uint64_t hostId,
                                                        uint32_t reserveMode) {
    _bConnected = false;
    if (info.isEmpty()) {
        if (kForWiFiTool) QVPCWIFI_LOG(2, "PCConnection : parameter error");
        return kResultBadArgument;
    }
    if (!kForWiFiTool) {
        const uint32_t key = info.value(dev::kKeyCode).toUInt();
        g_connectKeyCode = key;
        if (key == 0) return kResultBadArgument;
    } else {
        // This build speaks the first interface generation only: every telegram carries its key code.
        g_connectKeyCode = kKeyCodeVENS;
    }
    if (info.value(dev::kPassWordExist).toInt() != 0 && password.isEmpty()) {
        if (kForWiFiTool) QVPCWIFI_LOG(2, "PCConnection : invalid password");
        return kResultWrongPasswordOpt;
    }
    if (!passwordFitsScramble(password)) {
        QVPCWIFI_LOG(7, "ProcessResult(RESERVE SCANNER): the password holds a character that cannot be sent");
        return kResultWrongPassword;
    }
    uint32_t result = kResultSuccess;
    {
        std::lock_guard lock(_pcConnectionLock);
        {
            std::lock_guard il(_interruptLock);
            _scanAppCon = std::make_unique<QvSvcPCWIFIScannerApplicationController>();
        }
        _scanAppCon->setDelegate(this);
        int status = -1;
        int code;
#if QV_PCWIFI_FOR_WIFITOOL
        if (reserveMode == 0xFFFFFFFFu)
            code = _scanAppCon->connect(info, password, interval, hostId, reserveMode, &status);
        else
            code = _scanAppCon->connect(info, password, interval, hostId, &status);
#else
        code = _scanAppCon->connect(info, password, interval, hostId, reserveMode, &status);
#endif
        result = mapReserve("RESERVE SCANNER", code, status);
        if (result == kResultSuccess) {
            {
                std::lock_guard il(_interruptLock);
                _scanCon = std::make_unique<QvSvcPCWIFIScannerConnection>();
            }
            _scanCon->setConDeviceInfo(info);
#if QV_PCWIFI_FOR_WIFITOOL
            if (!_scanCon->connectToScannerPort()) {
                QVPCWIFI_LOG(2, "PCConnection : connectToScannerPort error");
                result = kResultSendRecvError;
            } else {
                _scanCon->closeScannerConSock();
            }
#endif
        }
        if (result == kResultSuccess) {
            _uiKeepAliveInterval = interval == 0 ? 30 : interval;
            const auto port = _scanAppCon->getTriggerPort();
            if (!port ||
                !startTrigger(uint16_t(*port), _scanAppCon->connectedIPAddress().value_or(QString()))) {
                result = kResultNoObject;
            } else {
                _bConnected = true;
            }
        }
    }
    if (!_bConnected) {
        releaseTriggerController();
        dropConnections(1); // a release only when the scanner was reserved
    }
    return result;
}

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIPCConnection::connectWithDeviceInfo(const QVariantMap& info, const QString& password,
                                                        uint8_t interval, uint64_t hostId) {
    return connectWithDeviceInfo(info, password, interval, hostId, 2);
}
#else
uint32_t QvSvcPCWIFIPCConnection::connectWithDeviceInfoOnly(const QVariantMap& info, const QString& password,
                                                            uint8_t interval, uint64_t hostId,
                                                            uint32_t reserveMode) {
    if (info.isEmpty()) return kResultBadArgument;
    if (info.value(dev::kPassWordExist).toInt() != 0 && password.isEmpty()) return kResultWrongPasswordOpt;
    if (!passwordFitsScramble(password)) return kResultWrongPassword;
    std::lock_guard lock(_pcConnectionLock);
    if (!_bConnected) return kResultNotConnected;
    if (!_scanAppCon) return kResultNoObject;
    int status = -1;
    const int code = _scanAppCon->connectOnly(info, password, interval, hostId, reserveMode, &status);
    return mapReserve("RESERVE SCANNER ONLY", code, status);
}

uint32_t QvSvcPCWIFIPCConnection::setTamarackTrigger(const QVariantMap& info, uint8_t) {
    _bConnected = false;
    if (info.isEmpty()) return kResultBadArgument;
    const uint32_t key = info.value(dev::kKeyCode).toUInt();
    g_connectKeyCode = key;
    if (key == 0) return kResultBadArgument;
    std::lock_guard lock(_pcConnectionLock);
    if (!startTrigger(kTamarackTriggerPort, info.value(dev::kIp).toString())) {
        releaseTriggerController();
        return kResultNoObject;
    }
    _bConnected = true;
    return kResultSuccess;
}

uint32_t QvSvcPCWIFIPCConnection::disconnectScannerOnly(int8_t forced) {
    if (!_bConnected) return kResultSuccess;
    std::lock_guard lock(_pcConnectionLock);
    return releaseResult(_scanAppCon ? _scanAppCon->disconnectScannerOnly(forced) : 0);
}

uint32_t QvSvcPCWIFIPCConnection::getTriggerPort(uint32_t* port) {
    std::lock_guard lock(_pcConnectionLock);
    if (!_bConnected) {
        QVPCWIFI_LOG(2, "PCConnection : scanner not reserved");
        return kResultNotConnected;
    }
    if (!_scanAppCon) return kResultProcessError;
    *port = uint32_t(_scanAppCon->getTriggerPort().value_or(0));
    return kResultSuccess;
}
#endif

uint32_t QvSvcPCWIFIPCConnection::disconnectScanner(int8_t forced) {
    if (!_bConnected) return kResultSuccess;
    return releaseResult(endReservation(forced));
}

void QvSvcPCWIFIPCConnection::stopAllProcess() {
    endReservation(std::nullopt);
}

int QvSvcPCWIFIPCConnection::endReservation(std::optional<int8_t> releaseFlag) {
    // A command blocked in a receive ends now, so that this gets the lock. A release still needs the
    // application port, which holds no connection between requests.
    {
        std::lock_guard il(_interruptLock);
        if (_scanCon) _scanCon->interrupt();
        if (!releaseFlag && _scanAppCon) _scanAppCon->interrupt();
    }
    int code = 0;
    {
        std::lock_guard lock(_pcConnectionLock);
        _bConnected = false;
        releaseTriggerController();
        code = dropConnections(releaseFlag);
    }
    std::lock_guard lock(_lastScannerKeepAliveDateLock);
    _lastScannerKeepAliveDate.reset();
    return code;
}

int QvSvcPCWIFIPCConnection::dropConnections(std::optional<int8_t> releaseFlag) {
    std::unique_ptr<QvSvcPCWIFIScannerApplicationController> app;
    std::unique_ptr<QvSvcPCWIFIScannerConnection> con;
    {
        std::lock_guard il(_interruptLock);
        app = std::move(_scanAppCon);
        con = std::move(_scanCon);
    }
    int code = 0;
    if (app) {
        if (releaseFlag) code = app->disconnectScanner(*releaseFlag);
        app->setDelegate(nullptr);
        app->closeAppConSock();
    }
    if (con) con->closeScannerConSock();
    return code;
}

void QvSvcPCWIFIPCConnection::releaseTriggerController() {
    if (!_triggerCon) return;
    // The receiver stops before this returns: no trigger reaches the delegate afterwards.
    _triggerCon->endRecvTrigger();
    _triggerCon->setTriggerResponseDelegate(nullptr);
    _triggerCon.reset();
}

void QvSvcPCWIFIPCConnection::closeScannerCtrlConnection() {
    std::lock_guard lock(_pcConnectionLock);
    if (_scanCon) _scanCon->closeScannerConSock();
}

uint16_t QvSvcPCWIFIPCConnection::triggerBoundPort() const {
    return _triggerCon ? _triggerCon->boundPort() : 0;
}

// ---------------------------------------------------------------------------------------------------
// Keep-alive

void QvSvcPCWIFIPCConnection::notificationScannerKeepAlive() {
    std::lock_guard lock(_lastScannerKeepAliveDateLock);
    _lastScannerKeepAliveDate = qv::Clock::shared()->now();
}

bool QvSvcPCWIFIPCConnection::checkScannerExistWithInterval(double limit) {
    if (QvSvcPCWIFIDefaults::standardUserDefaults().boolForKey(keys::kNotKeepAliveNGCheckDebug)) return true;
    std::lock_guard lock(_lastScannerKeepAliveDateLock);
    if (!_lastScannerKeepAliveDate) return false;
    return qv::Clock::shared()->now() - *_lastScannerKeepAliveDate <= limit;
}

void QvSvcPCWIFIPCConnection::lastSentKeepAliveNotification() {
    QVPCWIFI_LOG(1, "START FUNCTION: %s", "lastSentKeepAliveNotification");
    if (checkScannerExistWithInterval(double(_uiKeepAliveInterval) + 2.0 + 2.0)) {
        QVPCWIFI_LOG(3, "CheckResult(Scanner KeepAlive): OK");
    } else {
        QVPCWIFI_LOG(3, "CheckResult(Scanner KeepAlive): NG");
        if (auto* d = _pcConnectionDelegate.load()) d->keepAliveScannerNGNotification();
    }
    QVPCWIFI_LOG(1, "END FUNCTION: %s", "lastSentKeepAliveNotification");
}

// ---------------------------------------------------------------------------------------------------
// Delegates

void QvSvcPCWIFIPCConnection::recvTrigger(uint32_t command) {
    if (auto* d = _pcConnectionDelegate.load()) d->triggerStatusChanged(int32_t(command));
}

void QvSvcPCWIFIPCConnection::recvScannerPowerOnTrigger(const uint8_t* record, const QString& connectorInfo,
                                                        uint8_t profileMode, uint32_t command) {
    if (kForWiFiTool || connectorInfo.isEmpty()) return;
    if (auto* d = _pcConnectionDelegate.load())
        d->scannerTriggerControllerHostInfoChanged(record, connectorInfo, profileMode, int32_t(command));
}

void QvSvcPCWIFIPCConnection::scannerTriggerControllerNetworkError() {
    if (auto* d = _pcConnectionDelegate.load()) d->scannerTriggerControllerNetworkError();
}

void QvSvcPCWIFIPCConnection::scannerTriggerControllerCreateSocketSuccess() {
    didConnectStatusChanged(12);
}

void QvSvcPCWIFIPCConnection::didConnectStatusChanged(int status) {
    if (auto* d = _pcConnectionDelegate.load()) d->didConnectStatusChanged(status);
}

// ---------------------------------------------------------------------------------------------------
// Forwarded commands

using Con = QvSvcPCWIFIScannerConnection;
using App = QvSvcPCWIFIScannerApplicationController;

uint32_t QvSvcPCWIFIPCConnection::getWifiStatus(_QvSvcPCWIFI_RecvDataInGetWifiStatusInfo* r) {
    return onApp([&](App& a) { return a.getWifiStatus(r); });
}
uint32_t QvSvcPCWIFIPCConnection::execWifiToolCmd(uint8_t* c, uint32_t n) {
    return onApp([&](App& a) { return a.execWifiToolCmd(c, n); }, true);
}
void QvSvcPCWIFIPCConnection::setWifiToolInfo(uint32_t seconds) {
    onApp(
        [&](App& a) {
            a.setWifiToolInfo(seconds);
            return kResultSuccess;
        },
        true);
}
uint32_t QvSvcPCWIFIPCConnection::inquiry(uint8_t p, uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.inquiry(p, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::setParams(uint8_t l, const _QvSvcPCWIFI_SendDataOutSetParams* p,
                                            const _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor* w,
                                            uint32_t* s) {
    return onControl([&](Con& c) { return c.setParams(l, p, w, s); });
}
#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIPCConnection::startJob(uint32_t* s) {
    return onControl([&](Con& c) { return c.startJob(s); });
}
uint32_t QvSvcPCWIFIPCConnection::getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* r,
                                                    uint32_t* s) {
    return onControl([&](Con& c) { return c.getHardwareStatus(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::resetConsumablesInfo(uint32_t* s) {
    return onControl([&](Con& c) { return c.resetConsumablesInfo(s); });
}
#else
uint32_t QvSvcPCWIFIPCConnection::startJob(uint8_t clear, uint32_t* s) {
    return onControl([&](Con& c) { return c.startJob(clear, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* r, uint32_t* s,
                                                    bool n) {
    return onControl([&](Con& c) { return c.getHardwareStatus(r, s, n); });
}
uint32_t QvSvcPCWIFIPCConnection::resetConsumablesInfo(uint32_t* s, uint8_t d) {
    return onControl([&](Con& c) { return c.resetConsumablesInfo(s, d); });
}
#endif
uint32_t QvSvcPCWIFIPCConnection::endJob(uint32_t* s) {
    return onControl([&](Con& c) { return c.endJob(s); });
}
uint32_t QvSvcPCWIFIPCConnection::startPaper(uint32_t* s) {
    return onControl([&](Con& c) { return c.startPaper(s); });
}
uint32_t QvSvcPCWIFIPCConnection::cancelScan(uint8_t m, uint32_t* s) {
    return onControl([&](Con& c) { return c.cancelScan(m, s); });
}
uint32_t QvSvcPCWIFIPCConnection::requestSense(_QvSvcPCWIFI_RecvDataInRequestSense* r, uint32_t* s) {
    return onControl([&](Con& c) { return c.requestSense(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::read(uint8_t w, uint8_t p, uint8_t q, uint8_t** d, uint32_t* n,
                                       uint32_t* s) {
    return onControl([&](Con& c) { return c.read(w, p, q, d, n, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getImageInfo(uint8_t t, uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.getImageInfo(t, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getImageData(uint8_t w, uint8_t** d, uint32_t* n, uint32_t* s) {
    return onControl([&](Con& c) { return c.getImageData(w, d, n, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getImageDataForMutualTransfer(uint8_t** f, uint32_t* fn, uint8_t** b,
                                                                uint32_t* bn, uint32_t* s) {
    return onControl([&](Con& c) { return c.getImageDataForMutualTransfer(f, fn, b, bn, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getConsumablesInfo(_QvSvcPCWIFI_recvDataInGetConsumablesInfo* r,
                                                     uint32_t* s) {
    return onControl([&](Con& c) { return c.getConsumablesInfo(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::setPowerInfo(const _QvSvcPCWIFI_PowerInfo* r, uint32_t* s) {
    return onControl([&](Con& c) { return c.setPowerInfo(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getPowerInfo(_QvSvcPCWIFI_PowerInfo* r, uint32_t* s) {
    return onControl([&](Con& c) { return c.getPowerInfo(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::setPreReadMode(const _QvSvcPCWIFI_SendDataOutSetPreReadMode* r,
                                                 uint32_t* s) {
    return onControl([&](Con& c) { return c.setPreReadMode(r, s); });
}

#if !QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIPCConnection::getDeviceInfomation(_QvSvcPCWIFI_RecvDataInGetDeviceInfomation* r) {
    return onApp([&](App& a) { return a.getDeviceInfomation(r); });
}
uint32_t QvSvcPCWIFIPCConnection::setupProfileInfo(uint32_t cmd, const uint8_t* d, uint32_t n,
                                                   _QvSvcPCWIFI_RecvDataInSetupProfileInfo* r) {
    return onApp([&](App& a) { return a.setupProfileInfo(cmd, d, n, r); }, true);
}
uint32_t QvSvcPCWIFIPCConnection::setQuickMode(uint8_t m) {
    return onApp([&](App& a) { return a.setQuickMode(m); });
}
uint32_t QvSvcPCWIFIPCConnection::getQuickMode(uint8_t* m) {
    return onApp([&](App& a) { return a.getQuickMode(m); });
}
uint32_t QvSvcPCWIFIPCConnection::firmUpdate(uint32_t k, uint32_t t) {
    return onApp([&](App& a) { return a.firmUpdate(k, t); });
}
uint32_t QvSvcPCWIFIPCConnection::firmDataDownload(uint32_t op, const QString& url) {
    return onApp([&](App& a) { return a.firmDataDownload(op, url); });
}
uint32_t QvSvcPCWIFIPCConnection::firmUpdateDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* r) {
    return onApp([&](App& a) { return a.firmUpdateDownloadStatus(r); });
}
uint32_t
QvSvcPCWIFIPCConnection::getHardwareStatusWithHostID(_QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID* r,
                                                     uint32_t* s, bool n) {
    return onControl([&](Con& c) { return c.getHardwareStatusWithHostID(r, s, n); });
}
uint32_t QvSvcPCWIFIPCConnection::getScannerInfo(uint8_t k, uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.getScannerInfo(k, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::scannerControl(uint8_t m, uint32_t* s) {
    return onControl([&](Con& c) { return c.scannerControl(m, s); });
}
uint32_t QvSvcPCWIFIPCConnection::errorDisplay(uint16_t code, uint32_t count, bool e, uint32_t* s) {
    return onControl([&](Con& c) { return c.errorDisplay(code, count, e, s); });
}
uint32_t QvSvcPCWIFIPCConnection::setBatterySaveMode(const _QvSvcPCWIFI_BatterySaveMode* r, uint32_t* s) {
    return onControl([&](Con& c) { return c.setBatterySaveMode(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getBatterySaveMode(_QvSvcPCWIFI_BatterySaveMode* r, uint32_t* s) {
    return onControl([&](Con& c) { return c.getBatterySaveMode(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getReadTime(_QvSvcPCWIFI_RecvDataInGetReadTime* r, uint32_t* s) {
    return onControl([&](Con& c) { return c.getReadTime(r, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getMemory(uint8_t op, uint8_t t, uint32_t off, uint32_t n, uint8_t* o,
                                            uint32_t* s) {
    return onControl([&](Con& c) { return c.getMemory(op, t, off, n, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::sendTestCmd(uint8_t t, uint16_t n, uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.sendTestCmd(t, n, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::lifeTimeLog(uint8_t k, uint16_t n, uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.lifeTimeLog(k, n, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::maintenanceInfo(uint8_t op, uint8_t dt, uint8_t dn, uint32_t off,
                                                  uint32_t n, uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.maintenanceInfo(op, dt, dn, off, n, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::flashOperation(uint8_t op, uint16_t il, uint16_t off, uint32_t n,
                                                 uint8_t* o, uint32_t* s) {
    return onControl([&](Con& c) { return c.flashOperation(op, il, off, n, o, s); });
}
uint32_t QvSvcPCWIFIPCConnection::operateHostID(uint8_t op, const uint8_t* out, uint8_t** in, uint32_t* s) {
    return onControl([&](Con& c) { return c.operateHostID(op, out, in, s); });
}
uint32_t QvSvcPCWIFIPCConnection::setDisplayPaperDustInfo(bool show, uint32_t* s) {
    return onControl([&](Con& c) { return c.setDisplayPaperDustInfo(show, s); });
}
uint32_t QvSvcPCWIFIPCConnection::getDisplayPaperDustInfo(bool* show, uint32_t* s) {
    return onControl([&](Con& c) { return c.getDisplayPaperDustInfo(show, s); });
}
uint32_t QvSvcPCWIFIPCConnection::clearDustCleaningCounter(uint32_t* s) {
    return onControl([&](Con& c) { return c.clearDustCleaningCounter(s); });
}
#endif
