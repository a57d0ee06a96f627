#include "QVWifiSettingController.h"

#include "QVScanController.h"
#include "QVUIController.h"
#include "XpcVocabulary.h"

#include "Occupancy.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

#include <QNetworkInterface>

#include <chrono>

namespace qv::resident {

namespace {

constexpr int kSearchRounds = 10;
constexpr int kWifiModeSetUpElsewhere = 32;

// The model name a wizard's device type looks for (16 characters, as the scanners report it).
QString productOfType(int type) {
    switch (type) {
    case 19:
        return QStringLiteral("Quvindra Condor ");
    case 51:
        return QStringLiteral("Quvindra Harrier");
    case 50:
        return QStringLiteral("Quvindra Plover ");
    default:
        return QStringLiteral("Quvindra Falcon ");
    }
}

int typeOfProduct(const QString& product) {
    if (product == u"Quvindra Condor ") return 19;
    if (product == u"Quvindra Harrier") return 51;
    if (product == u"Quvindra Plover ") return 50;
    return 17;
}

} // namespace

int getCurrentNetworkType() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.type() == QNetworkInterface::Loopback || !(iface.flags() & QNetworkInterface::IsUp) ||
            !(iface.flags() & QNetworkInterface::IsRunning))
            continue;
        bool ipv4 = false;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            ipv4 = ipv4 || entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
        if (!ipv4) continue;
        if (iface.type() == QNetworkInterface::Wifi) return 0;
        if (iface.type() == QNetworkInterface::Ethernet) return 1;
        return 2;
    }
    return -1;
}

QVWifiSettingController::QVWifiSettingController(QVUIController& ui, QVScanController& scan)
    : m_ui(ui), m_scan(scan) {}

QVWifiSettingController::~QVWifiSettingController() {
    cancelSearchAndAddDeviceThead();
}

void QVWifiSettingController::cancelSearchAndAddDeviceThead() {
    if (m_searchCancelled) *m_searchCancelled = true;
    if (m_threadSearchDeviceSetted.joinable()) m_threadSearchDeviceSetted.join();
    m_searchCancelled.reset();
}

void QVWifiSettingController::replyOnMain(int row, QVariantMap reply,
                                          std::shared_ptr<std::atomic<bool>> cancelled) {
    std::weak_ptr<int> alive = m_alive;
    mainQueueAsync([this, alive, row, reply = std::move(reply), cancelled] {
        // A search cancelled meanwhile answers nothing more.
        if (!alive.lock() || (cancelled && *cancelled)) return;
        m_ui.replyXPCMessage(row, reply);
    });
}

void QVWifiSettingController::searchScannerList(const QVariantMap& request) {
    if (m_networkType() == -1) {
        QVariantMap reply = request;
        reply.insert(QLatin1String(kKeyErrorCode), 3);
        reply.insert(QStringLiteral("SearchFinished"), 1);
        m_ui.replyXPCMessage(ROW_DEVICE_BRACKEN_SEARCH_RE, reply);
        return;
    }
    cancelSearchAndAddDeviceThead();
    m_searchCancelled = std::make_shared<std::atomic<bool>>(false);
    m_threadSearchDeviceSetted =
        std::thread(&QVWifiSettingController::searchDeviceSetted, this, request, m_searchCancelled);
}

QVariantMap QVWifiSettingController::searchReply(const QVariantMap& request, bool finished) {
    QVariantList found;
    {
        std::lock_guard lock(m_lock);
        for (const QVariant& v : m_arrScannersSettedByAPC) {
            const QVariantMap s = v.toMap();
            const QString mac = s.value(QStringLiteral("MacAddress")).toString();
            found.removeIf(
                [&](const QVariant& e) { return e.toMap().value(QStringLiteral("MacAddress")) == mac; });
            found << QVariantMap{
                {"Name", s.value(QStringLiteral("Name"))},
                {"MacAddress", mac},
                {"DeviceSerialNo", s.value(QStringLiteral("SerialNo"))},
                {"Type", 2},
                {"DeviceType", typeOfProduct(s.value(QStringLiteral("ProductID")).toString())}};
        }
    }
    QVariantMap reply = request;
    reply.insert(QLatin1String(kKeyErrorCode), 0);
    reply.insert(QStringLiteral("WifiScanners"), found);
    reply.insert(QStringLiteral("SearchFinished"), finished ? 1 : 0);
    return reply;
}

void QVWifiSettingController::searchDeviceSetted(QVariantMap request,
                                                 std::shared_ptr<std::atomic<bool>> cancelled) {
    m_bIsDeviceSettedSearchFinish = false;
    const QString address = m_ui.getScannerInfo().value(QStringLiteral("Ip")).toString();
    if (m_scan.startSearchWifiScanner(2, address, 0.5, 3, true) != 0) {
        {
            std::lock_guard lock(m_lock);
            m_arrScannersSettedByAPC.clear();
        }
        if (*cancelled) return;
        m_bIsDeviceSettedSearchFinish = true;
        replyOnMain(ROW_DEVICE_BRACKEN_SEARCH_RE, searchReply(request, true), cancelled);
        return;
    }
    const QString product = productOfType(request.value(QStringLiteral("DeviceType")).toInt());
    for (int round = 1; round <= kSearchRounds; ++round) {
        // One second between the rounds, cut short by a cancel.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!*cancelled && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (*cancelled) return;
        QVariantList kept;
        for (const QVariant& v : m_scan.getSearchScanner()) {
            const QVariantMap s = v.toMap();
            if (s.value(QStringLiteral("ProductID")).toString() == product &&
                s.value(QStringLiteral("DeviceWifiMode")).toInt() != kWifiModeSetUpElsewhere)
                kept << s;
        }
        {
            std::lock_guard lock(m_lock);
            m_arrScannersSettedByAPC = kept;
        }
        if (*cancelled) return;
        if (round == kSearchRounds) m_bIsDeviceSettedSearchFinish = true;
        replyOnMain(ROW_DEVICE_BRACKEN_SEARCH_RE, searchReply(request, m_bIsDeviceSettedSearchFinish),
                    cancelled);
    }
}

int QVWifiSettingController::getDeviceLCDStatus(int hardwareType) {
    const int current = m_scan.m_ucHardWareType.load();
    if (hardwareType != current || (hardwareType != 17 && hardwareType != 19 && hardwareType != 51)) return 0;
    const std::vector<device::QV_REG_DEVICE> usb = m_scan.usbDeviceList();
    if (usb.size() != 1) return 0;
    bool read = true;
    if (!m_ui.isUIDeviceConnected()) {
        // The wizard's scanner is added for the question without telling the user interface; the
        // cancel lets it go again.
        m_ui.m_isNeedDoUIDeviceChange = false;
        if (m_scan.DoAddDeviceForDeviceList(usb.front()) == 0) m_bNeedDisconnectDevice = true;
        m_ui.m_isNeedDoUIDeviceChange = true;
    } else {
        read = m_ui.getScannnerConnectStatusUSBorWIFI() == 1;
    }
    if (read) {
        uint32_t mode = 0;
        if (m_scan.getWizardMode(&mode) != 0) {
            QVLOG_WARN("get LCD wizard mode failed.");
            return 0;
        }
        if (mode >= 1 && mode <= 3) return int(mode) + 1;
    }
    return connection::isPanelOccupy(m_scan.occupancyState()) ? 1 : 0;
}

void QVWifiSettingController::doWithAddDeviceCancel(const QVariantMap& request) {
    if (m_bNeedDisconnectDevice) {
        if (!m_dictWifiScannerInfo.isEmpty())
            m_ui.disconnectWithSpecialDevice(&m_dictWifiScannerInfo);
        else
            m_ui.disconnectWithCurrentDevice();
        m_bNeedDisconnectDevice = false;
        m_ui.m_isNeedDoUIDeviceChange = true;
    }
    m_ui.m_bWaitDeviceConnectWithUSB = false;
    QVariantMap reply = request;
    reply.insert(QLatin1String(kKeyErrorCode), 0);
    m_ui.replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, reply);
}

} // namespace qv::resident
