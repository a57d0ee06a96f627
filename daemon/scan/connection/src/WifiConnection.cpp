#include "WifiConnection.h"

#include "ConnectorInfo.h"
#include "WifiAutoConnect.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstring>
#include <mutex>

namespace qv::resident::connection {

using namespace wifikey;

namespace {

constexpr NetworkModelRow kNetworkModels[] = {
    {"Quvindra Raven  ", 16, 0x132B}, {"Quvindra Robin  ", 32, 0x13F4}, {"Quvindra Falcon ", 17, 0x159F},
    {"Quvindra Condor ", 19, 0x1632}, {"Quvindra Plover ", 50, 0x162C}, {"Quvindra Harrier", 51, 0x031A},
};
constexpr double kKeepAliveSeconds = 30.0;
constexpr int kLockPollMs = 3;
constexpr uint8_t kHarrier = 51;
constexpr uint32_t kEventDevSleep = 0x64656173;                // "DevSleep"
constexpr uint32_t kEventDevBatterySleep = 0x64626173;         // "DevBatterySleep"
constexpr uint32_t kEventButtonAtContinueScanWnd = 0x62616373; // "ScanButtonAtContinueScanWndOpenning"
constexpr int kScanValueWindowType = 12; // the UI's scan value of the open window's type

std::atomic<QVWifiConnection*> s_current{nullptr};

bool isPanelType(uint8_t type) {
    return type == 17 || type == 19 || type == 50;
}

} // namespace

const NetworkModelRow* networkModelOfProductName(const QString& productName) {
    for (const auto& row : kNetworkModels)
        if (productName == QLatin1String(row.productName)) return &row;
    return nullptr;
}

QString deviceTraceWifiInfoPath() {
    return QString::fromStdString(qv::paths::applicationSupportDir()) +
           QStringLiteral("/Quelt/Quvindra Zove/DeviceTracePullWifiInfo.plist");
}

QString wizardDevicesPath() {
    return QString::fromStdString(qv::paths::applicationSupportDir()) +
           QStringLiteral("/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvWizardDevices.plist");
}

uint32_t getSerialNoWithMacAddress(const QString& macAddress, QString* serialNo) {
    if (macAddress.isEmpty() || !serialNo) return kWifiRefused;
    const QVariantList devices = qv::plist::readPlist(wizardDevicesPath()).toList();
    for (const QVariant& entry : devices) {
        const QVariantMap device = entry.toMap();
        const QVariant serial = device.value(QStringLiteral("Serial_Number"));
        if (!serial.isValid() || serial.isNull()) continue;
        if (device.value(QStringLiteral("Mac_Address")).toString().compare(macAddress, Qt::CaseInsensitive) ==
            0) {
            *serialNo = serial.toString();
            return 0;
        }
    }
    return kWifiRefused;
}

QVWifiConnection::QVWifiConnection(ConnectionHost& host, QVUsbConnection& usb, device::QVScanHost* scanHost,
                                   LinkFactory links, qv::Clock* clock)
    : m_host(host), m_usb(usb), m_scanHost(scanHost), m_links(std::move(links)),
      m_clock(clock ? clock : qv::Clock::shared().get()) {
    m_factory = [](std::unique_ptr<device::QVWifiScannerLink> link, device::QVScanHost* h, qv::Clock* c) {
        return std::make_unique<device::QVDevCtlRavenWifi>(h, std::move(link), c);
    };
    m_tamarackFactory = [](std::unique_ptr<device::QVWifiScannerLink> link, device::QVScanHost* h,
                           qv::Clock* c) {
        return std::make_unique<device::QVDevCtlTamarack>(h, std::move(link), nullptr, c);
    };
    s_current = this;
}

QVWifiConnection::~QVWifiConnection() {
    QVWifiConnection* self = this;
    s_current.compare_exchange_strong(self, nullptr);
    std::lock_guard lock(g_Lock);
    if (m_device && m_device->Created() && lockWhileOpen()) releasePrimary(false);
    m_device = nullptr;
    m_raven.reset();
    m_tamarack.reset();
}

void QVWifiConnection::releasePrimary(bool notify) {
    if (device::QVDevCtlTamarack* t = tamarackDevice())
        t->ReleaseDevice(notify);
    else if (m_device)
        m_device->ReleaseDevice(notify);
}

int profileModeOfStatus(const device::QVTamarack_HARDWARE_STATUS& status) {
    return profileModeOf(status.modeFlag != 0, status.modeValue);
}

bool QVWifiConnection::waitUntilSessionTimemouForTamarack(const QString& serialNo, bool checkOnly) {
    std::optional<QDateTime> last;
    QString objectSerial;
    {
        std::unique_lock lock(g_Lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs))) return false;
        if (!m_tamarack) return false;
        const char* serial = m_tamarack->SerialNumberText();
        objectSerial = QString::fromLatin1(serial, int(strnlen(serial, 12)));
        last = m_tamarack->ReleaseTime();
    }
    if (objectSerial.isEmpty() || serialNo.isEmpty() ||
        objectSerial.compare(serialNo, Qt::CaseInsensitive) != 0)
        return false;
    if (!last) return false; // no exchange left the session open
    // The time since the last exchange by the wall clock, then on the connection's clock.
    const int64_t sinceLast = last->msecsTo(QDateTime::currentDateTimeUtc());
    const uint64_t start = m_clock->nowMillis();
    auto elapsedMs = [&] { return sinceLast + int64_t(m_clock->nowMillis() - start); };
    constexpr int64_t kLimitMs = int64_t(kTamarackSessionSeconds) * 1000;
    if (checkOnly || elapsedMs() >= kLimitMs) return elapsedMs() < kLimitMs;
    while (elapsedMs() < kLimitMs)
        m_clock->sleepMillis(100);
    return false;
}

uint32_t QVWifiConnection::DoEndJobWhenSleepForTamarack() {
    device::QVDevCtlTamarack* t = tamarackDevice();
    if (!t || !t->DeviceOpened()) return kWifiRefused;
    if (!lockWhileOpen()) return device::QV_ERR_NOT_OPEN;
    device::QVTamarack_HARDWARE_STATUS status{};
    if (t->GetHardwareStatus(&status) != 0)
        QVLOG_WARN("GetHardwareStatus before sleep failed; the job is kept.");
    const int mode = profileModeOfStatus(status);
    uint32_t rc = 0;
    const bool single = t->SingleMode() || (mode & 2) != 0;
    if (single && compareHostInfoWithProfileMode(mode, QString::fromLatin1(status.hostInfo),
                                                 connectorIdOf(m_host.connectorInfo(1))))
        rc = t->DoEndJobAndReleaseAfterScan();
    t->UnlockDevice();
    return rc;
}

void QVWifiConnection::releaseForSleep() {
    if (!primaryOpen()) return;
    if (lockWhileOpen()) releasePrimary(true);
    m_connected = false;
    m_usb.recomputeConnected();
    m_usb.setDevicePowerOff(true);
    const uint8_t type = m_hardwareType;
    m_host.postToMain([this, type] {
        m_host.wifiDeviceChanged(nullptr, type);
        report(false, nullptr);
    });
}

uint32_t QVWifiConnection::DoStopNetworkCommunicationForTamarack() {
    device::QVDevCtlTamarack* t = tamarackDevice();
    if (!t || !t->DeviceOpened()) return kWifiRefused;
    return t->StopNetworkCommunication();
}

bool QVWifiConnection::primaryOpen() const {
    return m_device && m_device->DeviceOpened();
}

bool QVWifiConnection::isDeviceSingleMode() const {
    if (!primaryOpen()) return false;
    return m_hardwareType == kHwPlover || m_device->SingleMode();
}

void QVWifiConnection::clearOccupancy() {
    m_mobileOccupy = m_toolOccupy = m_cloudToolOccupy = false;
}

bool QVWifiConnection::lockWhileOpen() {
    while (m_device->LockDevice() == device::QV_ERR_LOCK_BUSY) {
        if (!m_device->DeviceOpened()) return false;
        m_clock->sleepMillis(kLockPollMs);
    }
    return true;
}

uint32_t QVWifiConnection::deviceChangeForWifi(bool connect, const QVariantMap& scannerInfo,
                                               const QString& password) {
    return connect ? this->connect(scannerInfo, password) : disconnect(scannerInfo);
}

uint32_t QVWifiConnection::connect(const QVariantMap& info, QString password) {
    const NetworkModelRow* row =
        info.isEmpty() ? nullptr : networkModelOfProductName(info.value(kProductID).toString());
    if (!row) return kWifiRefused;
    clearOccupancy();
    if (primaryOpen() || m_usb.primaryOpen()) return 0;
    if (password.isNull()) {
        if (info.value(QStringLiteral("PassWordExist")).toBool()) return kWifiRefused;
        password = QStringLiteral("");
    }
    if (!m_host.checkCanDeviceAdd()) return 0;
    if (m_host.batchStarting()) {
        device::QVDevCtl* active = m_usb.active();
        const bool otherType = !active && m_device && m_hardwareType.load() != row->hardwareType;
        if ((active && (active->DeviceOpened() || !active->OnWifi())) || otherType) {
            QVLOG_WARN(
                "The device is different from the last device in scan status,so device cann't be connected.");
            return 0;
        }
    }
    if (m_usb.overheadOpen() || m_usb.cloudDeviceLocation() != 0) {
        m_usb.setMultiDevError(m_usb.checkIsTwoOrThreeDev());
        return kWifiMultiDevice;
    }
    m_usb.setDevicePowerOff(false);
    m_usb.setDeviceSleep(false);
    if (m_host.exitingWithError()) return kWifiRefused;
    if (!m_usb.currentUser() && m_host.monitorStatus() != 7) return 0;
    const bool harrier = row->hardwareType == kHarrier;
    if (m_hardwareType == kHarrier) {
        // The scanner's previous session must have timed out. The wait is not made under g_Lock,
        // and never on the main thread: there the connection is refused and the auto-connect's
        // next tick tries again.
        const QString serial = info.value(QStringLiteral("SerialNo")).toString();
        const bool onMain = m_onMainThread && m_onMainThread();
        if (waitUntilSessionTimemouForTamarack(serial, onMain)) {
            QVLOG_WARN("The scanner's previous session is still open; it is connected later.");
            return kWifiRefused;
        }
    }

    {
        std::unique_lock lock(g_Lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs))) {
            QVLOG_ERROR("The device lock stayed busy; the network scanner is not connected.");
            return kWifiRefused;
        }
        m_device = nullptr;
        m_info.clear();
        m_password.clear();
        if (harrier) {
            m_tamarack.reset();
            m_tamarack = m_tamarackFactory(m_links ? m_links() : nullptr, m_scanHost, m_clock);
            m_device = m_tamarack.get();
        } else {
            m_raven.reset();
            m_raven = m_factory(m_links ? m_links() : nullptr, m_scanHost, m_clock);
            m_device = m_raven.get();
        }
        m_device->setProductID(row->productId);
        m_device->setDevCtlType(row->hardwareType);
        m_hardwareType = row->hardwareType;
    }

    const uint64_t hostId = isPanelType(row->hardwareType) ? m_panelHostId : m_hostId;
    const uint32_t rc = harrier ? m_tamarack->CreateDevice(info, m_host.connectorInfo(2),
                                                           &QVWifiConnection::deviceConnectCallback)
                                : m_device->CreateDevice(info, password, kKeepAliveSeconds,
                                                         &QVWifiConnection::deviceConnectCallback, hostId);
    if (rc != 0) {
        m_connected = false;
        m_usb.recomputeConnected();
        return rc;
    }
    m_info = info;
    m_password = password;
    writeTraceFile(info);
    m_connected = true;
    m_usb.recomputeConnected();
    m_host.wifiDeviceChanged(m_device, row->hardwareType);
    report(true, &info);
    m_host.setAutoSleepWhenDeviceConnect(row->hardwareType);
    // The Harrier keeps its REST session; the others close the telegram connection again.
    if (!harrier) closeWifiConnection();
    return 0;
}

uint32_t QVWifiConnection::reserveForSettings(uint32_t reserveMode) {
    if (!primaryOpen() || tamarackDevice()) return kWifiRefused;
    if (m_hardwareType == kHwPlover)
        return m_device->ReserveDevice_Plover(m_info, m_password, uint8_t(kKeepAliveSeconds), m_panelHostId,
                                              reserveMode);
    return m_device->ReserveDevice(m_info, m_password, kKeepAliveSeconds, reserveMode);
}

void QVWifiConnection::writeTraceFile(const QVariantMap& info) {
    const QString path = deviceTraceWifiInfoPath();
    const QString folder = path.section(QLatin1Char('/'), 0, -2);
    if (!QDir().mkpath(folder)) {
        QVLOG_ERROR("failed to create Notice path.");
        return;
    }
    if (QFile::exists(path) && !QFile::remove(path)) QVLOG_ERROR("delete file %s failed\n", qPrintable(path));
    if (!qv::plist::writePlist(path, info, qv::plist::Format::Xml))
        QVLOG_ERROR("The network scanner's information could not be written to %s.", qPrintable(path));
}

void QVWifiConnection::report(bool connected, const QVariantMap* info) {
    QVariantMap r{{kDeviceInfoHardwareType, int(m_hardwareType.load())},
                  {kDeviceInfoDeviceConnect, connected},
                  {kDeviceInfoStatus, 1},
                  {kDeviceInfoName, (info ? *info : m_info).value(kName)}};
    if (info) {
        r.insert(QStringLiteral("DeviceInfo_ScannerInfo"), *info);
        r.insert(kAutoConnectedMode, m_autoConnectedMode.load());
    }
    m_host.deviceChangeWifi(r);
}

uint32_t QVWifiConnection::disconnect(const QVariantMap& info) {
    if (!primaryOpen()) return 0;
    if (m_info.value(kMacAddress)
            .toString()
            .compare(info.value(kMacAddress).toString(), Qt::CaseInsensitive) != 0)
        return kWifiRefused;
    if (!m_usb.currentUser()) {
        if (m_host.monitorStatus() != 7 && m_connected) {
            if (lockWhileOpen()) releasePrimary(true);
            m_connected = false;
            m_usb.recomputeConnected();
            m_host.wifiDeviceChanged(nullptr, m_hardwareType);
            report(false, nullptr);
            m_usb.setDevicePowerOff(true);
            return 0;
        }
        if (m_host.monitorStatus() != 7) return 0;
    }
    if (primaryOpen() && lockWhileOpen()) releasePrimary(true);
    m_connected = false;
    m_usb.recomputeConnected();
    m_usb.setDevicePowerOff(true);
    m_host.wifiDeviceChanged(nullptr, m_hardwareType);
    report(false, nullptr);
    return 0;
}

void QVWifiConnection::closeWifiConnection() {
    if (!primaryOpen() || !ravenDevice() || !lockWhileOpen()) return;
    m_device->CloseConnection();
    m_device->UnlockDevice();
}

int QVWifiConnection::getWifiScannerIntensity() {
    if (!primaryOpen() || !ravenDevice()) return -1;
    uint8_t record[11] = {0};
    if (m_device->GetWifiDevIntensity(record) != 0) return -1;
    return record[4];
}

uint32_t QVWifiConnection::getHostIdInfo(QVariantMap* result, const QVariantMap& deviceInfo) {
    {
        std::unique_lock lock(g_Lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs))) return kWifiRefused;
        if (primaryOpen()) return kWifiRefused;
        if (m_device == m_raven.get()) m_device = nullptr;
        m_raven.reset();
        m_info.clear();
        m_password.clear();
        m_connected = false;
    }
    auto dev = m_factory(m_links ? m_links() : nullptr, m_scanHost, m_clock);
    dev->LockDeviceForCall();
    const uint32_t rc = dev->DoGetHostIDInfo(result, deviceInfo, QString(), kKeepAliveSeconds,
                                             &QVWifiConnection::deviceConnectCallback);
    if (rc != 0) QVLOG_ERROR("Do Get HostID Info");
    dev->UnlockDevice();
    return rc;
}

QVWifiConnection* QVWifiConnection::current() {
    return s_current.load();
}

void QVWifiConnection::deviceConnectCallback(const QVariantMap& scannerInfo, int32_t event) {
    if (QVWifiConnection* c = s_current.load()) c->connectEvent(scannerInfo, event);
}

void QVWifiConnection::connectEvent(const QVariantMap& scannerInfo, int32_t event) {
    const uint8_t type = m_hardwareType.load();
    const bool open = primaryOpen();
    switch (uint32_t(event)) {
    case 1:
    case 0x10000001u:
        m_host.postToMain([this, event] {
            if (!m_host.isDeviceConnectedOnUI() || !primaryOpen()) return;
            if (m_hardwareType == kHwRobin && m_host.continueScanWindowOpen() && m_host.primaryIsActive()) {
                // The continue-scan window waits for the user: when it is the window the scan
                // value names (type 5 or 7) the button stops the pending read and the window
                // takes the press.
                const int window = m_host.scanIntValue(kScanValueWindowType);
                if ((window == 5 || window == 7) && lockWhileOpen()) {
                    m_device->CancelReadImageData();
                    m_device->UnlockDevice();
                    m_host.sendNotificationToMonitor(kEventButtonAtContinueScanWnd, {});
                }
                return;
            }
            if (device::QVDevCtlTamarack* t = tamarackDevice()) {
                // The REST family reads the kind of press from its own status.
                t->CheckButtonClick();
                return;
            }
            if (m_hardwareType == 50) m_device->SetPloverLongPageRequest(uint32_t(event) == 0x10000001u);
            if (m_hardwareType == 16 || m_hardwareType == 32 || m_hardwareType == 50)
                m_device->CheckButtonClick();
            else
                m_host.startScanFromButton();
        });
        return;
    case 2:
    case 5:
    case 6:
    case 7:
    case 10: {
        if (isPanelType(type) && open && (event == 5 || event == 6 || event == 7)) {
            if (event != 7 && isDeviceSingleMode()) {
                QVariantMap r{{kDeviceInfoHardwareType, int(type)},
                              {kDeviceInfoDeviceConnect, false},
                              {kDeviceInfoStatus, 1},
                              {kDeviceInfoName, m_info.value(kName)}};
                m_host.postToMain([this, r] { m_host.deviceChangeWifiSingleOccupy(r); });
            }
            return;
        }
        if (type == kHarrier) {
            if (open && (event == 5 || event == 6 || event == 7 || event == 10)) return;
            DoStopNetworkCommunicationForTamarack();
        }
        m_host.postToMain([this, scannerInfo, event] {
            disconnect(scannerInfo);
            if (event == 2) m_clock->sleepMillis(1000);
            m_host.startAutoConnect(m_host.autoConnectInfo(), false, 0);
        });
        return;
    }
    case 3:
    case 4: {
        if (event == 3) {
            if (isPanelType(type) || type == kHarrier) return;
            m_mobileOccupy = m_toolOccupy = m_cloudToolOccupy = true;
        } else {
            if ((isPanelType(type) || type == kHarrier) && open) return;
            m_mobileOccupy = true;
        }
        m_host.postToMain([this, scannerInfo] {
            const QVariantMap info{{kScannerInfo, scannerInfo},
                                   {kScannerPSW, m_host.autoConnectInfo().value(kScannerPSW)},
                                   {kSpecifiedIP, 1},
                                   {kAutoConnect, 1}};
            disconnect(scannerInfo);
            m_host.startAutoConnect(info, false, 1);
        });
        return;
    }
    case 8:
    case 11:
        if (open)
            m_host.postToMain([this, event, type] {
                m_host.sendNotificationToMonitor(event == 8 ? kEventDevSleep : kEventDevBatterySleep,
                                                 {{QStringLiteral("Auto_Sleep_Device_Type"), int(type)}});
            });
        return;
    default:
        return;
    }
}

} // namespace qv::resident::connection
