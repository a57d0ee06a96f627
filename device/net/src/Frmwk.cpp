#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"

#include <atomic>

#if QV_PCWIFI_FOR_WIFITOOL
namespace {
std::atomic<bool> g_isTLS{false};
}

QvSvcPCWIFIFrmwk::QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder, bool isTLS) : _deviceFinder(finder) {
    g_isTLS = isTLS;
}
void QvSvcPCWIFIFrmwk::setDeviceTLS(bool isTLS) {
    g_isTLS = isTLS;
}
bool QvSvcPCWIFIFrmwk::deviceTLS() {
    return g_isTLS;
}
#else
QvSvcPCWIFIFrmwk::QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder) : _deviceFinder(finder) {}

void QvSvcPCWIFIFrmwk::setLogModeLevel(uint8_t level) {
    QvSvcPCWIFILogManager::sharedManager().setLogModeLevel(level);
}

QString QvSvcPCWIFIFrmwk::getLanIpAddress() {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    return host.getLanIPAddress().value_or("127.0.0.1");
}

uint32_t QvSvcPCWIFIFrmwk::stopKeepAliveDeviceOnly() {
    if (!_deviceFinder) return qvpcwifi::kResultOtherError;
    _deviceFinder->getSearchDeviceSend()->stopKeepAliveDeviceOnly();
    return qvpcwifi::kResultSuccess;
}
#endif

QvSvcPCWIFIFrmwk::~QvSvcPCWIFIFrmwk() {
    if (_deviceFinder) {
        _deviceFinder->getSearchDeviceSend()->setKeepAliveDelegate(nullptr);
        _deviceFinder->getSearchDeviceRecv()->setKeepAliveDelegate(nullptr);
        _deviceFinder->getSearchDeviceSend()->stopKeepAliveDevice();
    }
}

void QvSvcPCWIFIFrmwk::setLogInfo(const QString& path, uint8_t level, uint32_t maxFileKBSize) {
    QvSvcPCWIFILogManager::sharedManager().setLogInfo(path, level, maxFileKBSize);
}
