#include "wifitool/QueltNetDriver.h"

#include "wifitool/QueltLog.h"

#include "QvSvcPCWIFI/DeviceFinder.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"

#include <cstring>

QueltNetDriver::QueltNetDriver() {
    resetFramework();
}

QueltNetDriver& QueltNetDriver::sharedInstance() {
    static QueltNetDriver* driver = new QueltNetDriver();
    return *driver;
}

void QueltNetDriver::resetFramework() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frmwk.reset();
    m_finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
    m_frmwk = std::make_unique<QvSvcPCWIFIFrmwk>(m_finder.get(), false);
    m_keepAlive = false;
    m_deviceName = QStringLiteral("");
    m_lastTimeout = kDefaultAnswerTimeout;
}

QString QueltNetDriver::theDeviceName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceName;
}

void QueltNetDriver::setTheDeviceName(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = name.isNull() ? QStringLiteral("") : name;
}

uint32_t QueltNetDriver::startSearchWifiScanner(int32_t mode, const QString& ip, double interval,
                                                int32_t count, bool clear) {
    if (!m_finder) return kNoFramework;
    return m_finder->searchScanner(mode, ip, interval, count, clear);
}

uint32_t QueltNetDriver::getSearchScanner(QVariantList* out) {
    if (!m_finder) return kNoFramework;
    return m_finder->getSearchScanner(out);
}

uint32_t QueltNetDriver::deleteSearchScanner() {
    if (!m_finder) return kNoFramework;
    m_finder->deleteSearchScanner();
    return 0;
}

uint32_t QueltNetDriver::cancelSearchScanner() {
    if (!m_finder) return kNoFramework;
    m_finder->cancelSearchScanner();
    return 0;
}

uint64_t QueltNetDriver::hostIdNumber(const QString& hostId) {
    if (hostId.isNull()) return 0;
    uint64_t v = 0;
    for (QChar c : hostId) {
        const int d = c.isDigit()              ? c.unicode() - '0'
                      : (c >= 'a' && c <= 'f') ? c.unicode() - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c.unicode() - 'A' + 10
                                               : -1;
        if (d < 0) break;
        v = (v << 4) | uint64_t(d);
    }
    return v;
}

uint32_t QueltNetDriver::reserve(const QVariantMap* device, const QString& password, const QString& hostId,
                                 bool noReserve) {
    if (!m_frmwk) return kNoFramework;
    const uint64_t id = hostIdNumber(hostId);
    const uint32_t rc =
        noReserve
            ? m_frmwk->reserveScanner(device, password, 80, QVWifiDeviceConnectCallback, id, 0xFFFFFFFFu)
            : m_frmwk->reserveScanner(device, password, 30, QVWifiDeviceConnectCallback, id);
    if (rc != 0) return rc;
    sharedInstance().setKeepAlive(true);
    return 0;
}

uint32_t QueltNetDriver::createDevice(const QVariantMap& device, const QString& password,
                                      const QString& hostId) {
    return reserve(&device, password, hostId, false);
}

uint32_t QueltNetDriver::createDeviceNoReserve(const QVariantMap& device, const QString& password,
                                               const QString& hostId) {
    return reserve(&device, password, hostId, true);
}

uint32_t QueltNetDriver::createDevice(const QVariantMap* device, const QString& password,
                                      const QString& hostId) {
    return reserve(device, password, hostId, false);
}

uint32_t QueltNetDriver::createDeviceNoReserve(const QVariantMap* device, const QString& password,
                                               const QString& hostId) {
    return reserve(device, password, hostId, true);
}

uint32_t QueltNetDriver::releaseDevice(int8_t flag) {
    if (!m_frmwk) return kNoFramework;
    const uint32_t rc = m_frmwk->releaseScanner(flag);
    setConnectProductId(QString());
    return rc;
}

uint32_t QueltNetDriver::execWifiToolCmd(double timeout, uint8_t* data, uint32_t size) {
    if (!m_frmwk) return kNoFramework;
    if (!m_keepAlive) {
        releaseDevice(1);
        QueltLog::writeErrorLog("execWifiToolCmd", QStringLiteral("no reservation is alive"));
        return kNotReserved;
    }
    const uint32_t seconds = timeout >= 0 && timeout < 4294967296.0 ? uint32_t(timeout) : 0;
    m_lastTimeout = seconds;
    m_frmwk->setWifiToolInfo(seconds);
    const uint32_t rc = m_frmwk->execWifiToolCmd(data, size);
    m_frmwk->setWifiToolInfo(kDefaultAnswerTimeout);
    m_lastTimeout = kDefaultAnswerTimeout;
    if (rc == kLinkLost || rc == kConnectFailed) releaseDevice(1);
    return rc;
}

void QueltNetDriver::setWifiLogInfo(const QString& path, uint8_t level, uint32_t maxKB) {
    QvSvcPCWIFIFrmwk::setLogInfo(path, level, maxKB);
}

void QueltNetDriver::setKeepAlive(bool on) {
    if (!on) setTheDeviceName(QString());
    m_keepAlive = on;
}

void QueltNetDriver::setConnectProductId(const QString& productId) {
    setTheDeviceName(productId.isEmpty() ? QStringLiteral("") : productId);
}

void QueltNetDriver::setDeviceTLSInfo(bool on) {
    if (m_frmwk) m_frmwk->setDeviceTLS(on);
}

uint32_t QueltNetDriver::getHardwareInfo(SRAVEN_hardWare_info* info) {
    if (!m_frmwk) return kNoFramework;
    uint8_t page[96] = {};
    uint32_t status = 0;
    const uint32_t rc = m_frmwk->inquiry(0, page, &status);
    if (rc != 0) return rc;
    std::memcpy(info->productId, page + 16, 16);
    info->productId[16] = 0;
    std::memcpy(info->revision, page + 32, 4);
    info->revision[4] = 0;
    return 0;
}

void QueltNetDriver::QVWifiDeviceConnectCallback(const QVariantMap&, int32_t status) {
    if (status == 2 || status == 9 || status == 10) sharedInstance().setKeepAlive(false);
}
