#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/PCConnection.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "QvSvcPCWIFI/WifiSetting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qvpcwifi;

// The facade's life as the queued events see it: cleared (under its lock) when the facade goes.
struct QvSvcPCWIFIFrmwkToken {
    std::recursive_mutex lock;
    QvSvcPCWIFIFrmwk* frmwk = nullptr;
};

// The PC connection's notices, which arrive on framework threads.
struct QvSvcPCWIFIFrmwk::Bridge final : QvSvcPCWIFIPCConnectionDelegate {
    explicit Bridge(QvSvcPCWIFIFrmwk* f) : f(f) {}
    QvSvcPCWIFIFrmwk* f;

    void didConnectStatusChanged(int status) override {
        if (status != 12) return;
        std::lock_guard lock(f->_stateLock);
        if (f->_active) f->startKeepAlive();
    }
    void triggerStatusChanged(int32_t trigger) override {
        f->post([trigger](QvSvcPCWIFIFrmwk* g) { g->mapTrigger(trigger); });
    }
    void scannerTriggerControllerNetworkError() override {
        f->post([](QvSvcPCWIFIFrmwk* g) { g->callBackFun(9); });
    }
    void scannerTriggerControllerHostInfoChanged(const uint8_t* record, const QString& connectorInfo,
                                                 uint8_t profileMode, int32_t command) override {
#if !QV_PCWIFI_FOR_WIFITOOL
        if (f->_deviceFinder)
            f->_deviceFinder->recvScannerHostInfoTriggerForTamarack(record, connectorInfo, profileMode,
                                                                    uint32_t(command));
#else
        (void)record, (void)connectorInfo, (void)profileMode, (void)command;
#endif
    }
    void keepAliveScannerNGNotification() override {
        f->post([](QvSvcPCWIFIFrmwk* g) {
            {
                std::lock_guard lock(g->_stateLock);
                if (!g->_active) return;
            }
            g->fullStop();
            g->callBackFun(10);
        });
    }
};

namespace {
#if QV_PCWIFI_FOR_WIFITOOL
std::atomic<bool> g_isTLS{false};
#endif
constexpr uint32_t kWifiRecord = QvSvcPCWIFIScannerWifiSetting::kRecordSize;
} // namespace

QvSvcPCWIFIFrmwk::QvSvcPCWIFIFrmwk()
    : _bridge(std::make_unique<Bridge>(this)), _token(std::make_shared<QvSvcPCWIFIFrmwkToken>()) {
    _token->frmwk = this;
}

#if QV_PCWIFI_FOR_WIFITOOL
QvSvcPCWIFIFrmwk::QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder, bool isTLS) : QvSvcPCWIFIFrmwk() {
    _deviceFinder = finder;
    g_isTLS = isTLS;
}
void QvSvcPCWIFIFrmwk::setDeviceTLS(bool isTLS) {
    g_isTLS = isTLS;
}
bool QvSvcPCWIFIFrmwk::deviceTLS() {
    return g_isTLS;
}
#else
QvSvcPCWIFIFrmwk::QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder) : QvSvcPCWIFIFrmwk() {
    _deviceFinder = finder;
}

void QvSvcPCWIFIFrmwk::setLogModeLevel(uint8_t level) {
    QvSvcPCWIFILogManager::sharedManager().setLogModeLevel(level);
}

QString QvSvcPCWIFIFrmwk::getLanIpAddress() {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    return host.getLanIPAddress().value_or("127.0.0.1");
}

uint32_t QvSvcPCWIFIFrmwk::stopKeepAliveDeviceOnly() {
    if (!_deviceFinder) return kResultOtherError;
    _deviceFinder->getSearchDeviceSend()->stopKeepAliveDeviceOnly();
    return kResultSuccess;
}
#endif

QvSvcPCWIFIFrmwk::~QvSvcPCWIFIFrmwk() {
    {
        std::lock_guard lock(_token->lock);
        _token->frmwk = nullptr;
    }
    {
        std::lock_guard lock(_stateLock);
        _active = false;
        _callBackFun = nullptr;
        stopKeepAlive();
    }
    if (_pcConnection) {
        if (_pcConnection->isScannerReserved()) _pcConnection->disconnectScanner(1);
        _pcConnection->stopAllProcess();
        _pcConnection->setPcConnectionDelegate(nullptr);
        _pcConnection.reset();
    }
}

void QvSvcPCWIFIFrmwk::setLogInfo(const QString& path, uint8_t level, uint32_t maxFileKBSize) {
    QvSvcPCWIFILogManager::sharedManager().setLogInfo(path, level, maxFileKBSize);
}

// ---------------------------------------------------------------------------------------------------
// Events

void QvSvcPCWIFIFrmwk::post(std::function<void(QvSvcPCWIFIFrmwk*)> task) {
    std::weak_ptr<QvSvcPCWIFIFrmwkToken> weak = _token;
    auto run = [weak, task = std::move(task)] {
        const auto token = weak.lock();
        if (!token) return;
        std::lock_guard lock(token->lock);
        if (token->frmwk) task(token->frmwk); // the task may destroy the facade; nothing touches it after
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
    else
        run(); // no event loop to hand it to
}

void QvSvcPCWIFIFrmwk::callBackFun(int32_t event) {
    CallBack cb;
    QVariantMap info;
    {
        std::lock_guard lock(_stateLock);
        cb = _callBackFun;
        info = _dictDeviceInfo;
    }
    if (cb) cb(info, event);
}

void QvSvcPCWIFIFrmwk::startKeepAlive() {
    if (!_deviceFinder || !_pcConnection) return;
    auto* send = _deviceFinder->getSearchDeviceSend();
    _deviceFinder->getSearchDeviceRecv()->setKeepAliveDelegate(_pcConnection.get());
    send->setKeepAliveDelegate(_pcConnection.get());
    send->setDictKeepAliveDeviceInfo(_dictDeviceInfo);
    if (kForWiFiTool || g_connectKeyCode.load() != kKeyCodeQvNR)
        send->keepAliveDeviceWithTimeInterval(double(_pcConnection->getKeepAliveInterval()));
}

void QvSvcPCWIFIFrmwk::stopKeepAlive() {
    if (!_deviceFinder) return;
    _deviceFinder->getSearchDeviceSend()->setKeepAliveDelegate(nullptr);
    _deviceFinder->getSearchDeviceRecv()->setKeepAliveDelegate(nullptr);
    _deviceFinder->getSearchDeviceSend()->stopKeepAliveDevice();
}

void QvSvcPCWIFIFrmwk::fullStop() {
    stopKeepAlive();
    if (_pcConnection) _pcConnection->stopAllProcess();
}

void QvSvcPCWIFIFrmwk::mapTrigger(int32_t v) {
    {
        std::lock_guard lock(_stateLock);
        if (!_callBackFun) return;
    }
    const uint32_t u = uint32_t(v);
    int32_t event = 0;
    switch (u) {
    case 1:
        event = 1;
        break;
    case 16:
        fullStop();
        event = 2;
        break;
    case 17:
    case 0x10011:
    case 0x20011:
    case 0x100011:
    case 0x110011: {
        event = u == 17 ? 7 : u == 0x10011 ? 3 : u == 0x20011 ? 4 : u == 0x100011 ? 5 : 6;
        const uint32_t key = g_connectKeyCode.load();
        if (kForWiFiTool) {
            fullStop();
        } else if (key != kKeyCodeV2qv && key != kKeyCodeQvNR) {
            QString product;
            {
                std::lock_guard lock(_stateLock);
                product = _dictDeviceInfo.value(dev::kProductID).toString();
            }
            if (product == QLatin1String("Quvindra Plover ")) {
                if (_deviceFinder) _deviceFinder->getSearchDeviceSend()->stopKeepAliveDeviceOnly();
            } else {
                fullStop();
            }
        }
        break;
    }
    case 32:
        event = 8;
        break;
    default:
        if (!kForWiFiTool && u == 0x10000001)
            event = int32_t(u);
        else if (!kForWiFiTool && u == 34)
            event = 11;
    }
    if (event) callBackFun(event);
}

// ---------------------------------------------------------------------------------------------------
// Reservation

uint32_t QvSvcPCWIFIFrmwk::reserve(const QVariantMap* info, const QString& password, uint8_t interval,
                                   CallBack callBack, uint64_t hostId, uint32_t reserveMode, bool tamarack,
                                   bool withReserveMode) {
    if (!info || !callBack) return kResultBadArgument;
    if (!_deviceFinder) return kResultNoDeviceFinder;
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    if (!host.getLanIPAddress()) {
        if (kForWiFiTool) QVPCWIFI_LOG(2, "reserveScanner: failed to getLanIPAddress");
        return kResultNoLanAddress;
    }
    if (_pcConnection && _pcConnection->isScannerReserved()) releaseScanner(1);
    if (!_pcConnection) {
        _pcConnection = std::make_unique<QvSvcPCWIFIPCConnection>();
        _pcConnection->setPcConnectionDelegate(_bridge.get());
    }
    {
        std::lock_guard lock(_stateLock);
        _dictDeviceInfo = *info;
        _active = true;
    }
    uint32_t r;
#if QV_PCWIFI_FOR_WIFITOOL
    (void)tamarack;
    r = withReserveMode ? _pcConnection->connectWithDeviceInfo(*info, password, interval, hostId, reserveMode)
                        : _pcConnection->connectWithDeviceInfo(*info, password, interval, hostId);
#else
    (void)withReserveMode;
    r = tamarack ? _pcConnection->setTamarackTrigger(*info, interval)
                 : _pcConnection->connectWithDeviceInfo(*info, password, interval, hostId, reserveMode);
#endif
    std::lock_guard lock(_stateLock);
    if (r != kResultSuccess) {
        _active = false;
        _dictDeviceInfo.clear();
        return r;
    }
    _callBackFun = callBack;
    return kResultSuccess;
}

uint32_t QvSvcPCWIFIFrmwk::reserveScanner(const QVariantMap* info, const QString& password, uint8_t interval,
                                          CallBack callBack, uint64_t hostId, uint32_t reserveMode) {
    return reserve(info, password, interval, callBack, hostId, reserveMode, false, true);
}

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIFrmwk::reserveScanner(const QVariantMap* info, const QString& password, uint8_t interval,
                                          CallBack callBack, uint64_t hostId) {
    return reserve(info, password, interval, callBack, hostId, 2, false, false);
}

uint32_t QvSvcPCWIFIFrmwk::execWifiToolCmd(uint8_t* data, uint32_t size) {
    if (!data || size < 16) return kResultBadArgument;
    if (!_pcConnection) return kResultNotConnected;
    return _pcConnection->execWifiToolCmd(data, size);
}

void QvSvcPCWIFIFrmwk::setWifiToolInfo(uint32_t seconds) {
    if (_pcConnection) _pcConnection->setWifiToolInfo(seconds);
}
#else
uint32_t QvSvcPCWIFIFrmwk::reserveScannerOnly(const QVariantMap* info, const QString& password,
                                              uint8_t interval, uint64_t hostId, uint32_t reserveMode) {
    if (!info) return kResultBadArgument;
    if (!_deviceFinder) return kResultNoDeviceFinder;
    if (!_pcConnection) return kResultNotConnected;
    const uint32_t r =
        _pcConnection->connectWithDeviceInfoOnly(*info, password, interval, hostId, reserveMode);
    if (r == kResultSuccess)
        _deviceFinder->getSearchDeviceSend()->keepAliveDeviceWithTimeInterval(
            double(_pcConnection->getKeepAliveInterval()));
    return r;
}

uint32_t QvSvcPCWIFIFrmwk::setTamarackTrigger(const QVariantMap* info, uint8_t interval, CallBack callBack) {
    return reserve(info, QString(), interval, callBack, 0, 0, true, true);
}

void QvSvcPCWIFIFrmwk::releaseTamarackTrigger() {
    std::lock_guard lock(_pcWiFiFrmwkLock);
    if (_pcConnection) _pcConnection->stopAllProcess();
}

uint32_t QvSvcPCWIFIFrmwk::releaseScannerOnly(int8_t flag) {
    if (_deviceFinder) _deviceFinder->getSearchDeviceSend()->stopKeepAliveDeviceOnly();
    std::lock_guard lock(_pcWiFiFrmwkLock);
    return _pcConnection ? _pcConnection->disconnectScannerOnly(flag) : kResultSuccess;
}

uint32_t QvSvcPCWIFIFrmwk::getTriggerPort(uint32_t* port) {
    if (!_pcConnection) return kResultNotConnected;
    if (!port) return kResultBadArgument;
    return _pcConnection->getTriggerPort(port);
}
#endif

uint32_t QvSvcPCWIFIFrmwk::releaseScanner(int8_t flag) {
    std::lock_guard lock(_pcWiFiFrmwkLock);
    {
        std::lock_guard state(_stateLock);
        _active = false;
        _callBackFun = nullptr;
        stopKeepAlive();
    }
    uint32_t r = kResultSuccess;
    if (_pcConnection) {
        r = _pcConnection->disconnectScanner(flag);
        _pcConnection->stopAllProcess();
    }
    std::lock_guard state(_stateLock);
    _dictDeviceInfo.clear();
    return r;
}

void QvSvcPCWIFIFrmwk::closeScannerCtrlConnection() {
    if (_pcConnection) _pcConnection->closeScannerCtrlConnection();
}

// ---------------------------------------------------------------------------------------------------
// Forwarded operations

#define QVPCWIFI_FORWARD(check, call)                                                                        \
    do {                                                                                                     \
        if (!(check)) return kResultBadArgument;                                                             \
        if (!_pcConnection) return kResultNotConnected;                                                      \
        return _pcConnection->call;                                                                          \
    } while (0)

uint32_t QvSvcPCWIFIFrmwk::inquiry(uint8_t page, uint8_t* out, uint32_t* st) {
    QVPCWIFI_FORWARD((page == 0 || page == 0xF0) && out && st, inquiry(page, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::setParams(uint8_t mode, const _QvSvcPCWIFI_SendDataOutSetParams* p,
                                     const _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor* w,
                                     uint32_t* st) {
    // The mode is the parameter length: 0x50 one window, 0x80 front and back; 0xB0 is accepted as given.
    QVPCWIFI_FORWARD((mode == 0x50 || mode == 0x80 || mode == 0xB0) && p && w && st,
                     setParams(mode, p, w, st));
}
#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIFrmwk::startJob(uint32_t* st) {
    QVPCWIFI_FORWARD(st, startJob(st));
}
uint32_t QvSvcPCWIFIFrmwk::getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, getHardwareStatus(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::resetConsumablesInfo(uint32_t* st) {
    QVPCWIFI_FORWARD(st, resetConsumablesInfo(st));
}
#else
uint32_t QvSvcPCWIFIFrmwk::startJob(uint8_t clear, uint32_t* st) {
    QVPCWIFI_FORWARD(st, startJob(clear, st));
}
uint32_t QvSvcPCWIFIFrmwk::getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* r, uint32_t* st,
                                             bool n) {
    QVPCWIFI_FORWARD(r && st, getHardwareStatus(r, st, n));
}
uint32_t QvSvcPCWIFIFrmwk::resetConsumablesInfo(uint32_t* st, uint8_t d) {
    QVPCWIFI_FORWARD(st, resetConsumablesInfo(st, d));
}
#endif
uint32_t QvSvcPCWIFIFrmwk::endJob(uint32_t* st) {
    QVPCWIFI_FORWARD(st, endJob(st));
}
uint32_t QvSvcPCWIFIFrmwk::startPaper(uint32_t* st) {
    QVPCWIFI_FORWARD(st, startPaper(st));
}
uint32_t QvSvcPCWIFIFrmwk::cancelScan(uint8_t mode, uint32_t* st) {
    QVPCWIFI_FORWARD(st, cancelScan(mode, st));
}
uint32_t QvSvcPCWIFIFrmwk::read(uint8_t w, uint8_t p, uint8_t q, uint8_t** d, uint32_t* n, uint32_t* st) {
    QVPCWIFI_FORWARD(d && n && st, read(w, p, q, d, n, st));
}
uint32_t QvSvcPCWIFIFrmwk::requestSense(_QvSvcPCWIFI_RecvDataInRequestSense* s) {
    QVPCWIFI_FORWARD(s, requestSense(s, nullptr));
}
uint32_t QvSvcPCWIFIFrmwk::getImageInfo(uint8_t code, uint8_t* out, uint32_t* st) {
    QVPCWIFI_FORWARD((code == 0x80 || code == 0x81) && out && st, getImageInfo(code, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::getImageData(uint8_t side, uint8_t** d, uint32_t* n, uint32_t* st) {
    QVPCWIFI_FORWARD(d && n && st, getImageData(side, d, n, st));
}
uint32_t QvSvcPCWIFIFrmwk::getImageDataForMutualTransfer(uint8_t** f, uint32_t* fn, uint8_t** b, uint32_t* bn,
                                                         uint32_t* st) {
    QVPCWIFI_FORWARD(f && fn && b && bn && st, getImageDataForMutualTransfer(f, fn, b, bn, st));
}
void QvSvcPCWIFIFrmwk::deleteImageData(uint8_t** data) {
    if (!data || !*data) return;
    std::free(*data);
    *data = nullptr;
}
uint32_t QvSvcPCWIFIFrmwk::getConsumablesInfo(_QvSvcPCWIFI_recvDataInGetConsumablesInfo* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, getConsumablesInfo(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::setPowerInfo(const _QvSvcPCWIFI_PowerInfo* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, setPowerInfo(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::getPowerInfo(_QvSvcPCWIFI_PowerInfo* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, getPowerInfo(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::setPreReadMode(const _QvSvcPCWIFI_SendDataOutSetPreReadMode* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, setPreReadMode(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::getWifiStatus(_QvSvcPCWIFI_RecvDataInGetWifiStatusInfo* r) {
    QVPCWIFI_FORWARD(r, getWifiStatus(r));
}

// ---------------------------------------------------------------------------------------------------
// Wi-Fi-tool commands

uint32_t QvSvcPCWIFIFrmwk::wifiToolCommand(uint8_t* buffer, uint32_t timeout, uint32_t checkCode) {
    if (!_pcConnection) return kResultNotConnected;
    _pcConnection->setWifiToolInfo(timeout);
    const uint32_t r = _pcConnection->execWifiToolCmd(buffer, kWifiRecord);
    if (r != kResultSuccess) return r;
    if (checkCode) return QvSvcPCWIFIScannerWifiSetting::resultCode(buffer + 4, checkCode);
    return kResultSuccess;
}

uint32_t QvSvcPCWIFIFrmwk::Net_GenerateAuthInfo() {
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::GenerateAuthInfo(b.data());
    return wifiToolCommand(b.data(), 30, 4372);
}

uint32_t QvSvcPCWIFIFrmwk::Net_GenerateAuthInfoCancel() {
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::GenerateAuthInfoCancel(b.data());
    return wifiToolCommand(b.data(), 30, 4373);
}

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIFrmwk::Net_GenerateAuthInfoResult(uint32_t* result) {
    if (!result) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::GenerateAuthInfoResult(b.data());
    const uint32_t r = wifiToolCommand(b.data(), 30, 274);
    if (r == kResultSuccess) *result = getLE32(b.data() + 16);
    return r;
}
#else
uint32_t QvSvcPCWIFIFrmwk::Net_GenerateAuthInfoResult(uint8_t* result64) {
    if (!result64) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::GenerateAuthInfoResult(b.data());
    const uint32_t r = wifiToolCommand(b.data(), 30, 274);
    if (r == kResultSuccess) std::memcpy(result64, b.data() + 16, 64);
    return r;
}

uint32_t QvSvcPCWIFIFrmwk::getDeviceInfomation(_QvSvcPCWIFI_RecvDataInGetDeviceInfomation* r) {
    QVPCWIFI_FORWARD(r, getDeviceInfomation(r));
}
uint32_t QvSvcPCWIFIFrmwk::setupProfileInfo(uint32_t code, const uint8_t* d, uint32_t n,
                                            _QvSvcPCWIFI_RecvDataInSetupProfileInfo* r) {
    const uint32_t base = code & ~0x1000u;
    QVPCWIFI_FORWARD(base >= 1 && base <= 13 && r, setupProfileInfo(code, d, n, r));
}
uint32_t QvSvcPCWIFIFrmwk::setQuickMode(uint8_t mode) {
    QVPCWIFI_FORWARD(true, setQuickMode(mode));
}
uint32_t QvSvcPCWIFIFrmwk::getQuickMode(uint8_t* mode) {
    QVPCWIFI_FORWARD(mode, getQuickMode(mode));
}
uint32_t QvSvcPCWIFIFrmwk::getDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* r) {
    QVPCWIFI_FORWARD(r, firmUpdateDownloadStatus(r));
}
uint32_t QvSvcPCWIFIFrmwk::downloadFirmData(const QString& url, uint32_t op) {
    QVPCWIFI_FORWARD(!url.isEmpty(), firmDataDownload(op, url));
}
uint32_t QvSvcPCWIFIFrmwk::doFirmUpdate(uint32_t code, uint32_t target) {
    QVPCWIFI_FORWARD(true, firmUpdate(code, target));
}
uint32_t QvSvcPCWIFIFrmwk::getHardwareStatusWithHostID(_QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID* r,
                                                       uint32_t* st, bool n) {
    QVPCWIFI_FORWARD(r && st, getHardwareStatusWithHostID(r, st, n));
}
uint32_t QvSvcPCWIFIFrmwk::getScannerInfo(uint8_t kind, uint8_t* out, uint32_t* st) {
    QVPCWIFI_FORWARD((kind == 0 || kind == 1) && out && st, getScannerInfo(kind, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::scannerControl(uint8_t mode, uint32_t* st) {
    QVPCWIFI_FORWARD((mode == 0 || mode == 1) && st, scannerControl(mode, st));
}
uint32_t QvSvcPCWIFIFrmwk::errorDisplay(uint16_t code, uint32_t count, bool enable, uint32_t* st) {
    const bool known =
        code == 0xF001 || code == 0xF002 || code == 0xF010 || code == 0x55 || code == 0x56 || code == 0xFFFF;
    QVPCWIFI_FORWARD(known && st, errorDisplay(code, count, enable, st));
}
uint32_t QvSvcPCWIFIFrmwk::setBatterySaveMode(const _QvSvcPCWIFI_BatterySaveMode* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, setBatterySaveMode(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::getBatterySaveMode(_QvSvcPCWIFI_BatterySaveMode* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, getBatterySaveMode(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::setDisplayPaperDustInfo(bool show, uint32_t* st) {
    QVPCWIFI_FORWARD(st, setDisplayPaperDustInfo(show, st));
}
uint32_t QvSvcPCWIFIFrmwk::getDisplayPaperDustInfo(bool* show, uint32_t* st) {
    QVPCWIFI_FORWARD(show && st, getDisplayPaperDustInfo(show, st));
}
uint32_t QvSvcPCWIFIFrmwk::clearDustCleaningCounter(uint32_t* st) {
    QVPCWIFI_FORWARD(st, clearDustCleaningCounter(st));
}
uint32_t QvSvcPCWIFIFrmwk::operateHostID(uint8_t op, const uint8_t* out, uint8_t** in, uint32_t* st) {
    QVPCWIFI_FORWARD(in && st, operateHostID(op, out, in, st));
}
uint32_t QvSvcPCWIFIFrmwk::getReadTime(_QvSvcPCWIFI_RecvDataInGetReadTime* r, uint32_t* st) {
    QVPCWIFI_FORWARD(r && st, getReadTime(r, st));
}
uint32_t QvSvcPCWIFIFrmwk::getMemory(uint8_t op, uint8_t type, uint32_t off, uint32_t n, uint8_t* out,
                                     uint32_t* st) {
    QVPCWIFI_FORWARD((op == 0 || op == 6) && out && st, getMemory(op, type, off, n, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::sendTestCmd(uint8_t test, uint16_t n, uint8_t* out, uint32_t* st) {
    QVPCWIFI_FORWARD((test == 0 || test == 1 || test == 26) && out && st, sendTestCmd(test, n, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::lifeTimeLog(uint8_t kind, uint16_t n, uint8_t* out, uint32_t* st) {
    QVPCWIFI_FORWARD((kind == 0 || kind == 1) && out && st, lifeTimeLog(kind, n, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::maintenanceInfo(uint8_t op, uint8_t dt, uint8_t dn, uint32_t off, uint32_t n,
                                           uint8_t* out, uint32_t* st) {
    const uint8_t base = op & ~0x20;
    QVPCWIFI_FORWARD(base <= 10 && base != 5 && out && st, maintenanceInfo(op, dt, dn, off, n, out, st));
}
uint32_t QvSvcPCWIFIFrmwk::flashOperation(uint8_t op, uint16_t il, uint16_t off, uint32_t n, uint8_t* out,
                                          uint32_t* st) {
    QVPCWIFI_FORWARD(op == 7 && out && st, flashOperation(op, il, off, n, out, st));
}

// --- Wi-Fi and network settings

uint32_t QvSvcPCWIFIFrmwk::Net_Get_WifiMode(int32_t* mode) {
    if (!mode) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::GetWifiMode(b.data());
    const uint32_t r = wifiToolCommand(b.data(), 30, 260);
    if (r == kResultSuccess) *mode = int32_t(getLE32(b.data() + 16));
    return r;
}

uint32_t QvSvcPCWIFIFrmwk::Net_Device_Info_8021X(uint8_t* info) {
    if (!info) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    QvSvcPCWIFIScannerWifiSetting::GetScannerInfo_8021X(b.data(), &answer);
    const uint32_t r = wifiToolCommand(b.data(), 30, 7);
    if (r == kResultSuccess) std::memcpy(info, answer + 16, 560);
    return r;
}

uint32_t QvSvcPCWIFIFrmwk::Net_CheckAuthInfo(uint8_t* auth) {
    if (!auth) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::CheckAuthInfo(b.data(), auth);
    const uint32_t r = wifiToolCommand(b.data(), 30, 4374);
    if (r == kResultSuccess) std::memcpy(auth, b.data() + 16, 4);
    return r;
}

uint32_t QvSvcPCWIFIFrmwk::setWiFiNetwork(const QVariantMap& settings) {
    if (!QvSvcPCWIFIScannerWifiSetting::isValidWifiSettingDic(settings)) return kResultProcessError;
    std::vector<uint8_t> b(kWifiRecord, 0);
    float timeout = 30;
    if (QvSvcPCWIFIScannerWifiSetting::com_SetWiFiNetwork(b.data(), &timeout, settings) != 0)
        return kResultBadArgument;
    return wifiToolCommand(b.data(), uint32_t(timeout) + 1, 0);
}

uint32_t QvSvcPCWIFIFrmwk::concurrentModeEnd() {
    stopKeepAliveDeviceOnly();
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::concurrentModeEnd(b.data());
    const uint32_t r = wifiToolCommand(b.data(), 5, 0);
    // The scanner drops the connection as it leaves the mode.
    return (r == kResultSendRecvError || r == kResultConnectionError) ? kResultSuccess : r;
}

uint32_t QvSvcPCWIFIFrmwk::getConcurrentWifiInfo() {
    stopKeepAliveDeviceOnly();
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::getConcurrentWifiInfo(b.data());
    return wifiToolCommand(b.data(), 30, 0);
}

uint32_t QvSvcPCWIFIFrmwk::Net_Certificate_List(uint16_t kind, _QvSvcPCWIFI_RecvDataQueltCertInfoList* list) {
    if ((kind != 0 && kind != 2) || !list) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    QvSvcPCWIFIScannerWifiSetting::GetCertificateList(b.data(), kind, &answer);
    const uint32_t r = wifiToolCommand(b.data(), 40, 9);
    if (r == kResultSuccess) std::memcpy(list->bytes, answer + 16, sizeof list->bytes);
    return r;
}

uint32_t QvSvcPCWIFIFrmwk::Net_CertificateFile_Upload(const QString& path, const QString& fileId) {
    if (path.isEmpty() || fileId.isEmpty()) return kResultBadArgument;
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() < 1 || fi.size() > 1048576) return kResultBadArgument;
    const uint32_t whole = uint32_t(fi.size());
    uint32_t offset = 0;
    uint32_t rest = whole;
    for (;;) {
        if (!_pcConnection) return kResultNotConnected;
        std::vector<uint8_t> b(kWifiRecord, 0);
        uint32_t chunk = 0;
        if (QvSvcPCWIFIScannerWifiSetting::UploadCertificateFile(b.data(), path, fileId, whole, offset, rest,
                                                                 &chunk) != 0 ||
            chunk == 0)
            return kResultNotConnected;
        const uint32_t r = wifiToolCommand(b.data(), 30, 4107);
        if (r != kResultSuccess) return r;
        if (chunk >= rest) return kResultSuccess;
        offset += chunk;
        rest -= chunk;
    }
}

uint32_t QvSvcPCWIFIFrmwk::Net_CertificateFile_Register(uint16_t kind, const QString& fileId,
                                                        const QString& password) {
    if ((kind != 1 && kind != 2) || fileId.isEmpty()) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    if (QvSvcPCWIFIScannerWifiSetting::RegisterCertificateFile(b.data(), kind, fileId, password) != 0)
        return kResultNotConnected;
    return wifiToolCommand(b.data(), 30, 4108);
}

uint32_t QvSvcPCWIFIFrmwk::Net_Certificate_Delete(uint16_t kind, const QString& fileName) {
    if ((kind != 0 && kind != 2) || fileName.isEmpty()) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    QvSvcPCWIFIScannerWifiSetting::DeleteCertificateFile(b.data(), kind, fileName);
    return wifiToolCommand(b.data(), 30, 4110);
}

uint32_t QvSvcPCWIFIFrmwk::getConnectedWiFiNetworkList() {
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    QvSvcPCWIFIScannerWifiSetting::com_GetProfileInfo(b.data(), &answer);
    const uint32_t r = wifiToolCommand(b.data(), 30, 11);
    if (r != kResultSuccess) return r;
    const uint32_t d = QvSvcPCWIFIScannerWifiSetting::ProfileInfoDecrypt(answer);
    if (d != 0) return d;
    QvSvcPCWIFIScannerWifiSetting::initWithProfileInfo(answer);
    return kResultSuccess;
}

uint32_t QvSvcPCWIFIFrmwk::setNetworkDetails(const QVariantMap& details) {
    if (details.value("QVDeviceSSID").toString().isEmpty()) return kResultBadArgument;
    if (!_pcConnection) return kResultNotConnected;
    const QString ssid = details.value("QVDeviceSSID").toString();
    int index = -1;
    auto& shared = QvSvcPCWIFIScannerWifiSetting::sharedInstance();
    if (!shared.getProfileIndexWithSsid(ssid, &index)) {
        const uint32_t r = getConnectedWiFiNetworkList();
        if (r != kResultSuccess) return r;
        if (!shared.getProfileIndexWithSsid(ssid, &index)) return kResultSsidNotStored;
    }
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    if (QvSvcPCWIFIScannerWifiSetting::com_SetNetworkDetails(b.data(), details, index, &answer) != 0)
        return kResultBadArgument;
    return wifiToolCommand(b.data(), 30, 4121);
}

uint32_t QvSvcPCWIFIFrmwk::setNetworkDetails_Plover(const QVariantMap& details) {
    if (details.value("QVDeviceSSID").toString().isEmpty()) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    if (QvSvcPCWIFIScannerWifiSetting::com_SetNetworkDetails_Plover(b.data(), details, &answer) != 0)
        return kResultBadArgument;
    return wifiToolCommand(b.data(), 30, 4124);
}

uint32_t QvSvcPCWIFIFrmwk::changeOperationMode(uint32_t mode) {
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    QvSvcPCWIFIScannerWifiSetting::com_ChangeOperationMode(b.data(), &answer, int32_t(mode));
    return wifiToolCommand(b.data(), 30, 61441);
}

namespace {
// The remote status byte at the answer area + 16.
int8_t remoteStatus(const uint8_t* answer) {
    return answer ? int8_t(answer[16]) : int8_t(-128);
}
} // namespace

uint32_t QvSvcPCWIFIFrmwk::getQVCloudStatus(int64_t kind, const QString& url) {
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    if (!QvSvcPCWIFIScannerWifiSetting::com_GetQVCloudStatus(b.data(), &answer, int(kind), url))
        return kResultBadArgument;
    const uint32_t r = wifiToolCommand(b.data(), 30, 61443);
    if (r != kResultSuccess) return r;
    const int8_t s = remoteStatus(answer);
    const bool ok = url.isEmpty() ? s == 0 : (s >= -4 && s <= 0);
    return ok ? kResultSuccess : kResultOtherError;
}

uint32_t QvSvcPCWIFIFrmwk::setQVCloudInfo(const QVariantMap& info) {
    const QString user = info.value("QVDeviceQVCloudUsername").toString();
    const QString password = info.value("QVDeviceQVCloudPassword").toString();
    if (user.isEmpty() || password.isEmpty()) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    if (!QvSvcPCWIFIScannerWifiSetting::com_SetQVCloudInfo(b.data(), &answer, user, password,
                                                           info.value("QVDeviceQVCloudURL").toString(),
                                                           info.value("QVDeviceQVCloudAuthURL").toString()))
        return kResultBadArgument;
    const uint32_t r = wifiToolCommand(b.data(), 30, 61443);
    if (r != kResultSuccess) return r;
    return remoteStatus(answer) != 0 ? kResultOtherError : kResultSuccess;
}

uint32_t QvSvcPCWIFIFrmwk::setDeviceClassicMode(uint32_t mode, const QString& profileId) {
    if (profileId.isEmpty()) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    if (!QvSvcPCWIFIScannerWifiSetting::com_SetDeviceClassicMode(b.data(), &answer, int(mode), profileId))
        return kResultBadArgument;
    const uint32_t r = wifiToolCommand(b.data(), 30, 61443);
    if (r != kResultSuccess) return r;
    const int8_t s = remoteStatus(answer);
    return s == 0 ? kResultSuccess : s == 1 ? kResultProcessError : kResultOtherError;
}

uint32_t QvSvcPCWIFIFrmwk::Net_GetSplitFile(const QString& fileName, QByteArray* output) {
    if (fileName.isEmpty() || !output) return kResultBadArgument;
    QByteArray gathered;
    bool created = false;
    constexpr uint32_t kPart = 4080;
    constexpr uint32_t kLastOffset = 8355840;
    for (uint32_t offset = 0;;) {
        if (!_pcConnection) return kResultNotConnected;
        std::vector<uint8_t> b(kWifiRecord, 0);
        uint8_t* answer = nullptr;
        if (!QvSvcPCWIFIScannerWifiSetting::com_GetSplitFile(b.data(), offset, fileName, &answer))
            return kResultBadArgument;
        _pcConnection->setWifiToolInfo(30);
        uint32_t r = _pcConnection->execWifiToolCmd(b.data(), kWifiRecord);
        if (r != kResultSuccess) {
            systemLog(QStringLiteral("GetSupportData command failed...%1").arg(r));
            *output = QByteArray();
            return r;
        }
        r = QvSvcPCWIFIScannerWifiSetting::resultCode(b.data() + 4, 5);
        if (r != kResultSuccess) {
            *output = QByteArray();
            return r;
        }
        const uint32_t length = getLE32(answer + 12);
        if (length > kPart) break;
        if (offset == 0) created = true;
        if (length > 0) gathered.append(reinterpret_cast<const char*>(answer + 16), int(length));
        if (getLE32(answer + 8) != 0 && length == kPart && offset + kPart < kLastOffset) {
            offset += kPart;
            continue;
        }
        break;
    }
    *output = created ? gathered : QByteArray();
    return kResultSuccess;
}

uint32_t QvSvcPCWIFIFrmwk::doCommandProcess(const QString& command) {
    if (command.isEmpty()) return kResultBadArgument;
    std::vector<uint8_t> b(kWifiRecord, 0);
    uint8_t* answer = nullptr;
    if (!QvSvcPCWIFIScannerWifiSetting::com_CommandProcess(b.data(), &answer, command))
        return kResultBadArgument;
    const uint32_t r = wifiToolCommand(b.data(), 120, 61443);
    if (r != kResultSuccess) return r;
    return remoteStatus(answer) != 0 ? kResultOtherError : kResultSuccess;
}
#endif
