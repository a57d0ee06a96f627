// The scan controller's side of the USB connection: the arrival bookkeeping the notification client
// asks for and the daemon's answers to the connection handling.

#include "InternalEvents.h"
#include "QVMainController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "ScannerRecords.h"

#include "MainThreadQueue.h"
#include "ProfileExchange.h"

#include "ResidentUtils.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/Paths.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <utility>

namespace qv::resident {

namespace {
// Connects the scan controller to the parts that know about scanners: the USB connection, the
// network connection, the auto-connect search and the UI controller. Many methods forward to one
// of these and give a neutral answer such as 0, false or an empty map when that part is absent.
// The active device and m_ucHardWareType are shared by USB and network: a network scanner takes
// them over while it is connected, then hands them back to an open USB scanner. The auto-connect
// search reaches the controller through the ControllerWifiHost adapter. The helpers at the end
// move work to the main thread, where the UI controller and the hand-over state are handled.
constexpr uint8_t kWifiLogLevel = 3;
constexpr uint32_t kWifiLogMaxKB = 2048;
} // namespace

// A result of 0 covers both a missing connection object and whatever the connection reports as 0,
// so a caller cannot tell these two apart.
uint32_t QVScanController::connectingLocation(int slot) {
    return m_connection ? m_connection->connectingLocation(slot) : 0;
}
bool QVScanController::hasErrorLocation(uint32_t location) {
    return m_connection && m_connection->hasErrorLocation(location);
}
void QVScanController::removeErrorLocation(uint32_t location) {
    if (m_connection) m_connection->removeErrorLocation(location);
}
void QVScanController::unknownProductArrived(uint16_t /*productId*/) {
    postToMain([this] {
        // The UI controller is tested when the posted work runs, not when it is posted, because it
        // may come or go in between.
        if (m_pUIController) m_pUIController->showUnknownDeviceNotice();
    });
}
void QVScanController::removeOtherUsedLocation(uint32_t location) {
    if (m_connection) m_connection->removeOtherUsedLocation(location);
}
int QVScanController::multiDevError() {
    return m_connection ? m_connection->multiDevError() : 0;
}
void QVScanController::setMultiDevError(int value) {
    if (m_connection) m_connection->setMultiDevError(value);
}
void QVScanController::setNeedDeviceChangeByManyScanner() {
    if (m_connection) m_connection->setNeedDeviceChangeByManyScanner();
}
// A location of 0 means that no scanner is handed over to the cloud. isHasDeviceConnected() and
// the auto-connect host both rely on this by comparing the result with 0.
uint32_t QVScanController::cloudDeviceLocation() {
    return m_connection ? m_connection->cloudDeviceLocation() : 0;
}

void QVScanController::deviceChangeForCloud(bool block, uint8_t hardwareType) {
    // From the USB notification thread: the hand-over state belongs to the main thread.
    mainQueueAsync([this, block, hardwareType] {
        if (m_connection) m_connection->deviceChangeForQCloud(block, hardwareType);
    });
}

int QVScanController::deviceChange(int hardwareType, bool connected, int status) {
    if (!m_pUIController) return 0;
    return m_pUIController->deviceChange(hardwareType, connected, status);
}
// A scanner that connected gets the power settings the user stored for it (the connection asks
// for the models that take them).
void QVScanController::setAutoSleepWhenDeviceConnect(int hardwareType) {
    if (m_pUIController) m_pUIController->setAutoSleepWhenDeviceConnect(hardwareType);
}
QVariantMap QVScanController::autoConnectInfo() {
    return m_pUIController ? m_pUIController->getAutoConnectInfo() : QVariantMap();
}
bool QVScanController::exitingWithError() {
    return m_pUIController && m_pUIController->m_bAppExitError;
}
int QVScanController::monitorStatus() {
    return m_pUIController ? int(m_pUIController->m_MonitorStatus) : 0;
}
void QVScanController::setMonitorStatus(int status) {
    if (m_pUIController) m_pUIController->m_MonitorStatus = uint32_t(status);
}
void QVScanController::sendErrorCodeToMonitor(uint32_t code) {
    SendNotificationErrorCodeToMonitor(int64_t(code), 1);
}
int QVScanController::openErrorWindowType() {
    return m_pUIController ? m_pUIController->m_iWindowType.load() : 0;
}

// m_wifiAutoConnect must exist before this is called, and the same holds for stopAutoConnect(),
// clearWifiOccupancy() and sendBroadCast().
void QVScanController::startAutoConnect(const QVariantMap& info, bool first, int type) {
    m_wifiAutoConnect->doTryAutoConnectWifiScanner(info, first, type);
}
void QVScanController::stopAutoConnect() {
    m_wifiAutoConnect->doStopAutoConnectWifiScanner();
}
bool QVScanController::isMobileOccupy() {
    return connection::isMobileOccupy(occupancyState());
}
// Builds the picture of who holds the scanner from two sources. It starts from a default state,
// replaces it with what m_occupancy reads if that exists, and then adds the findings of the
// auto-connect search.
connection::OccupancyState QVScanController::occupancyState() {
    connection::OccupancyState s;
    if (m_occupancy) s = m_occupancy->read();
    // A scanner found but not open: the auto-connect's search also tells of its holder.
    if (!s.open && m_wifiAutoConnect) {
        // The flags are combined with "or", so the search can add a holder but cannot remove one
        // that m_occupancy already reported. With an open scanner the search is ignored
        // altogether, and the state that was read stands alone.
        s.foundMobile = s.foundMobile || m_wifiAutoConnect->mobileOccupy();
        s.foundTool = s.foundTool || m_wifiAutoConnect->toolOccupy();
        s.foundCloudTool = s.foundCloudTool || m_wifiAutoConnect->cloudToolOccupy();
    }
    return s;
}
void QVScanController::clearWifiOccupancy() {
    m_wifiAutoConnect->clearOccupancy();
}
void QVScanController::deviceChangeWifi(const QVariantMap& report) {
    if (m_pUIController) m_pUIController->deviceChangeWifi(&report);
}
void QVScanController::deviceChangeWifiSingleOccupy(const QVariantMap& report) {
    if (m_pUIController) m_pUIController->deviceChangeWifi(&report, true);
}
bool QVScanController::wifiPrimaryOpen() {
    return m_wifiConnection && m_wifiConnection->primaryOpen();
}
bool QVScanController::continueScanWindowOpen() {
    return m_pUIController && m_pUIController->m_iWindowType.load() == kWindowTypeContinueScan;
}
bool QVScanController::primaryIsActive() {
    // The network device is tested for null first. Without that, having neither a network device
    // nor an active device would compare equal and count as active.
    return m_wifiConnection && m_wifiConnection->device() && activeDevice() == m_wifiConnection->device();
}
int QVScanController::scanIntValue(int type) {
    return m_pUIController ? m_pUIController->getScanIntValueWithType(type) : 0;
}
bool QVScanController::checkNeedDoEndJobWindowSleep() {
    // The error window of these types keeps the scan's job open on the scanner.
    const int type = openErrorWindowType();
    // This answer matters together with monitor status 9: checkCanDeviceAdd() and
    // checkDoReleaseDeviceSleep() accept that status only while one of these window types is
    // showing.
    return type == 1 || type == 2 || type == 5 || type == 18;
}
// Decides whether a newly arrived scanner may be added now. The tests run in order: a scanner kept
// away by sleep refuses even without a UI controller, a missing UI controller then accepts, an
// open authorisation window refuses, and otherwise the monitor status decides.
bool QVScanController::checkCanDeviceAdd() {
    if (m_powerHandler && m_powerHandler->deviceNotConnectBySleep()) return false;
    QVUIController* ui = m_pUIController;
    if (!ui) return true;
    if (ui->isREDAuthWindowOpened()) return false;
    // The status is recomputed where it lives; other threads read the last one.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) ui->updateMonitorStatus();
    const int status = int(ui->m_MonitorStatus);
    // Status 3 or 8 accepts and status 7 refuses. Status 9 depends on the error window: with
    // window type 5 the scanner may be added, with window type 3 it may not.
    if ((status >= 0 && status <= 6) || status == 8) return true;
    return status == 9 && checkNeedDoEndJobWindowSleep();
}
bool QVScanController::checkManagerStatusCanExecUSBError() {
    const int status = monitorStatus();
    // Status 0 counts only while no scan or processing is running. As monitorStatus() also gives 0
    // without a UI controller, m_bScanOrProcessing alone decides in that case.
    return (status >= 1 && status <= 6) || status == 8 || (status == 0 && !m_bScanOrProcessing.load());
}
bool QVScanController::checkDoReleaseDeviceSleep() {
    // An open PDF password window is enough by itself, whatever the monitor status is.
    if (m_pUIController && m_pUIController->isPDFPasswordWindowOpen()) return true;
    return monitorStatus() == 9 && checkNeedDoEndJobWindowSleep();
}
bool QVScanController::batchStarting() {
    QVScanSession* session = scanSession();
    return session && session->batchStarting();
}
void QVScanController::setAbsoluteError() {
    m_bAbsoluteErr = true;
}
bool QVScanController::isDeviceConnectedOnUI() {
    return m_pUIController && m_pUIController->isUIDeviceConnected();
}
bool QVScanController::isImageProcessRunning() {
    QVScanSession* session = scanSession();
    return session && session->isImageServerRunning();
}
bool QVScanController::isHasDeviceConnected() {
    if (m_wifiConnection && m_wifiConnection->primaryOpen()) return true;
    // The no-device mode's stand-in is the active device without a USB slot.
    if (device::QVDevCtl* active = activeDevice(); active && active == m_noDeviceStandIn.get())
        return active->DeviceOpened();
    if (!m_connection) return false;
    return m_connection->primaryOpen() || m_connection->overheadOpen() ||
           m_connection->cloudDeviceLocation() != 0;
}
bool QVScanController::isDeviceConnected(const QString& serial) {
    // An empty serial is turned away first, so that it cannot match a current device whose serial
    // number also comes back empty.
    if (serial.isEmpty() || !isHasDeviceConnected()) return false;
    return serial == getCurrentDeviceSerialNumber(m_ucHardWareType.load());
}
bool QVScanController::isDeviceConnected() {
    device::QVDevCtl* active = activeDevice();
    if (!active) return false;
    if (active == m_noDeviceStandIn.get()) return active->DeviceOpened();
    // A network scanner is connected through its own connection, not the USB one.
    if (m_wifiConnection && active == m_wifiConnection->device())
        return m_wifiConnection->isDeviceConnected();
    if (m_connection) return deviceConnected();
    // A device its host opened itself, with no connection of ours: connected while it is open.
    return active->DeviceOpened();
}
bool QVScanController::getIsDevOtherUsedErrOccur() {
    return m_connection && m_connection->otherUsedErrOccur();
}
void QVScanController::startScanFromButton() {
    // The button scan applies to the network scanner only; without a network device the call does
    // nothing.
    if (m_wifiConnection && m_wifiConnection->device()) scanClick(m_wifiConnection->device());
}
void QVScanController::sendNotificationToMonitor(uint32_t code, const QVariantMap& userInfo) {
    SendNotificationQueueToMonitorToUSerInfo(int(code), kPostASAP, &userInfo);
}
void QVScanController::setWifiLinkFactory(connection::QVWifiConnection::LinkFactory links) {
    // The factory is replaced under m_wifiLinksMutex, so code that uses m_wifiLinks from another
    // thread has to take the same lock.
    std::lock_guard lock(m_wifiLinksMutex);
    m_wifiLinks = std::move(links);
}
uint32_t QVScanController::setScannerCanConnectCallBackWithPort(uint16_t port) {
    // Fails at once while a manager is installed, before a finder is created or a callback is
    // registered.
    if (managerInstalled()) return kCoordinatorFailure;
    // The finder is created and wired up on the first successful pass only. Later calls keep the
    // same finder and just hand it the new port.
    if (!m_wifiFinder) {
        m_wifiFinder = std::make_unique<connection::QVWifiDeviceFinder>();
        // The callbacks below hold this raw pointer while m_wifiFinder keeps the ownership. The
        // finder must therefore not be destroyed or replaced while the search and link callbacks
        // are still installed.
        connection::QVWifiDeviceFinder* finder = m_wifiFinder.get();
        setWifiSearch(
            [finder](int mode, const QString& address, double interval, int count, bool clear) {
                return finder->startSearchWifiScanner(mode, address, interval, count, clear);
            },
            [finder] { return finder->getSearchScanner(); });
        setWifiLinkFactory([finder] { return finder->makeLink(); });
    }
    return m_wifiFinder->setScannerCanConnectCallBackWithPort(port);
}
void QVScanController::setWifiLogInfo() {
    if (LOG_MODE != 1) return;
    char path[kLogPathBufferSize] = {0};
    GetQuvindraLogPath("/QvSvcPCWIFIFrmwk.log", path);
    QvSvcPCWIFIFrmwk::setLogInfo(QString::fromUtf8(path), kWifiLogLevel, kWifiLogMaxKB);
    // The REST family's framework keeps its own file beside it.
    char restPath[kLogPathBufferSize] = {0};
    GetQuvindraLogPath("/QVNetworkComFrwk.log", restPath);
    QVNetworkComFrwk::setLogInfo(QString::fromUtf8(restPath), kWifiLogLevel, kWifiLogMaxKB);
}
int QVScanController::getWifiScannerWifiMode() {
    // Here -1 stands for "no network connection object", which keeps it apart from a mode of 0.
    // getWifiScannerIntensity() follows the same convention.
    return m_wifiConnection ? m_wifiConnection->getWifiScannerWifiMode() : -1;
}
QVariantMap QVScanController::wifiToolScannerInfo() {
    return m_pUIController ? m_pUIController->getWifiToolScannerInfo() : QVariantMap();
}
QVariantList QVScanController::enabledScannerList() {
    return m_pUIController ? m_pUIController->scannerRecords().getEnabledScannerList() : QVariantList();
}
void QVScanController::wifiDeviceChanged(device::QVDevCtl* device, uint8_t hardwareType) {
    // The network scanner is the current device while it is connected; once it is released the
    // USB scanner the connection keeps open (if any) is again.
    if (device) {
        // The hardware type and the network flag are stored before setActiveDevice(), so code that
        // runs as a result of the switch already sees values that belong to the new device.
        m_ucHardWareType = hardwareType;
        m_bConnectedOverWifi = true;
        setActiveDevice(device);
        return;
    }
    // A release counts only if the network scanner had taken over before. Without this test, a
    // repeated or stray null report would disturb the active USB scanner.
    if (!m_bConnectedOverWifi) return;
    m_bConnectedOverWifi = false;
    device::QVDevCtl* usb = m_connection ? m_connection->active() : nullptr;
    // The USB scanner's type is restored only if that scanner is really open. If it is closed or
    // absent, the active device becomes null and m_ucHardWareType keeps its last value, so the
    // type alone does not show that a scanner is there.
    if (usb && usb->DeviceOpened()) m_ucHardWareType = m_connection->hardwareType();
    setActiveDevice(usb && usb->DeviceOpened() ? usb : nullptr);
}
int QVScanController::cloudMode() {
    return m_pUIController ? m_pUIController->scannerRecords().getQCloudMode() : 0;
}
void QVScanController::deviceNotifyUSBdeviceAdd(uint16_t productId) {
    const auto row = connection::modelOfProduct(productId);
    // A product that is not in the model table is still announced, with type 0, so receivers must
    // be ready for that value.
    const QVariantMap info{{QStringLiteral("USB Device Type"), row ? int(row->hardwareType) : 0}};
    SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("scbu")), kPostASAP, &info);
}
bool QVScanController::deletingDevice() {
    return m_pUIController && m_pUIController->m_bDeleteDeviceDazu.load();
}
void QVScanController::disconnectWifi(const QVariantMap& scannerInfo) {
    // A disconnect takes the same route as a connect, through deviceChangeForWifi() and the host;
    // the password is left empty.
    deviceChangeForWifi(false, scannerInfo, QString());
}
QVariantMap QVScanController::connectorInfo(int interface) {
    return m_pUIController ? m_pUIController->getConnectorInfo(interface) : QVariantMap();
}
void QVScanController::sendBroadCast(const QVariantMap& info) {
    m_wifiAutoConnect->sendBroadCast(info);
}
uint32_t QVScanController::DoGetHostIDInfo(QVariantMap* result, const QVariantMap& deviceInfo) {
    return m_wifiConnection ? m_wifiConnection->getHostIdInfo(result, deviceInfo) : kCoordinatorFailure;
}
int QVScanController::getWifiScannerIntensity() {
    return m_wifiConnection ? m_wifiConnection->getWifiScannerIntensity() : -1;
}

namespace {

constexpr uint32_t kWifiAutoConnectedEvent = 0x77696163; // 'wiac'

// Lets the auto-connect search ask its questions and start its actions without knowing the
// controller class. It keeps a plain pointer and does not own the controller, so the controller
// has to outlive it. The connection and UI objects are fetched anew on each call, because they may
// be absent at one moment and present at the next.
class ControllerWifiHost : public connection::WifiAutoConnectHost {
public:
    explicit ControllerWifiHost(QVScanController* controller) : m_c(controller) {}
    bool startSearch(int type, const QString& address, double interval, int count, bool clear) override {
        // The controller reports success as 0 while this interface expects true, hence the
        // comparison.
        return m_c->startSearchWifiScanner(type, address, interval, count, clear) == 0;
    }
    QVariantList foundScanners() override { return m_c->getSearchScanner(); }
    void deleteSearch() override {
        if (m_c->wifiDeviceFinder()) m_c->wifiDeviceFinder()->deleteSearchWifiScanner();
    }
    QVariantMap connectorInfo() override { return m_c->connectorInfo(2); }
    void mobileOccupyChangeIcon() override {
        if (m_c->wifiConnection()) m_c->wifiConnection()->mobileOccupyChangeIcon(false);
    }
    void mobileOccupyChangeQCloudIcon() override {
        if (m_c->wifiConnection()) m_c->wifiConnection()->mobileOccupyChangeIcon(true);
    }
    int cloudMode() override { return m_c->cloudMode(); }
    bool cloudHandedOver() override {
        return m_c->usbConnection() && m_c->usbConnection()->cloudDeviceLocation() != 0;
    }
    bool managerInstalled() override { return m_c->managerInstalled(); }
    bool activeDeviceOpen() override {
        const auto* connection = m_c->usbConnection();
        // Only the USB connection's own active device is looked at here, so an open network
        // scanner does not make this true.
        return connection && connection->active() && connection->active()->DeviceOpened();
    }
    bool isSingleOccupy() override { return m_c->isSingleOccupy() != 0; }
    // The set-up wizard holds the search while it shows state 1 or 4.
    bool wizardBlocksAutoConnect() override {
        const QVUIController* ui = m_c->uiController();
        const int state = ui ? ui->m_siWizardStatus.load() : 0;
        return state == 1 || state == 4;
    }
    bool batchStarting() override { return m_c->batchStarting(); }
    bool disableQCloud() override { return g_iDisableQCloud.load() == 1; }
    QVariantList enabledScannerList() override { return m_c->enabledScannerList(); }
    QVariantMap wifiToolScannerInfo() override { return m_c->wifiToolScannerInfo(); }
    // The set-up tool's hand-over is tried once: then it is forgotten.
    void clearWifiToolScannerInfo() override {
        if (m_c->uiController()) m_c->uiController()->setWifiToolScannerInfo(nullptr);
    }
    // The scanner the set-up wizard's plist names, in auto-connect form (empty without one).
    QVariantMap wifiToolPlistScannerInfo() override {
        QVUIController* ui = m_c->uiController();
        return ui ? ui->scannerRecords().getWifiToolPlistScannerInfo().value_or(QVariantMap())
                  : QVariantMap();
    }
    // A single-mode scanner bound to another computer is shown occupied and keeps being looked for.
    void updateUIForSingleModeWifi(const QVariantMap& scanner) override {
        if (m_c->uiController()) m_c->uiController()->updateUIForSingleModeWifi(&scanner);
    }
    // A Harrier that shows every user's profiles is taken when this computer has its own there.
    bool deviceAllowsAllUsers(const QString& serial) override {
        QVUIController* ui = m_c->uiController();
        QVMonitorConfig* config = ui ? ui->monitorConfig() : nullptr;
        // The setting is stored per scanner. An empty serial number names no scanner and is
        // answered with false before the configuration is read.
        return config && !serial.isEmpty() && config->deviceValue(config::kDevHasLocalHost, serial).toBool();
    }
    uint64_t hostId() override { return g_uiHostID; }
    uint64_t hostIdForPanel() override {
        return m_c->uiController() ? m_c->uiController()->m_hostIdForBracken : 0;
    }
    QVariantMap autoConnectInfo() override { return m_c->autoConnectInfo(); }
    void updateSingOccupyStatus(const QVariantList& found) override {
        if (m_c->uiController()) m_c->uiController()->updateSingOccupyStatus(found);
    }
    void deviceChangeWifi(const QVariantMap& report) override {
        if (m_c->uiController()) m_c->uiController()->deviceChangeWifi(&report);
    }
    void postAutoConnected(const QVariantMap& info) override {
        SendNotificationQueueToMonitorToUSerInfo(int(kWifiAutoConnectedEvent), kPostASAP, &info);
    }
    void deleteDeviceAuthCode(const QString& serial) override { m_c->authKeys().remove(serial); }
    // A Harrier whose previous session may still be open is left for a later tick.
    uint32_t waitUntilSessionTimeout(const QVariantMap& candidate) override {
        connection::QVWifiConnection* wifi = m_c->wifiConnection();
        const QString serial = candidate.value(QStringLiteral("SerialNo")).toString();
        // Without a network connection object there is no session to wait for, and the answer is
        // 0.
        return wifi && wifi->waitUntilSessionTimemouForTamarack(serial, true) ? 1 : 0;
    }
    uint32_t deviceChangeForWifi(bool connect, const QVariantMap& scanner, const QString& password) override {
        connection::QVWifiConnection* wifi = m_c->wifiConnection();
        if (!wifi) return connection::kWifiRefused;
        // The host identities and the auto-connect status are handed over right before the
        // connection change, so that the connection works with current values. Calling the
        // connection directly would skip this step, which is why the controller's own
        // deviceChangeForWifi() also goes through this host.
        wifi->setHostIds(g_uiHostID, hostIdForPanel());
        wifi->setAutoConnectedMode(m_c->wifiAutoConnect().status());
        return wifi->deviceChangeForWifi(connect, scanner, password);
    }

private:
    QVScanController* m_c;
};

} // namespace

std::unique_ptr<connection::WifiAutoConnectHost> makeWifiAutoConnectHost(QVScanController* controller) {
    return std::make_unique<ControllerWifiHost>(controller);
}

std::vector<device::QV_REG_DEVICE> QVScanController::usbDeviceList() const {
    return m_ioServiceClient ? m_ioServiceClient->GetUSBDeviceArray() : std::vector<device::QV_REG_DEVICE>();
}

uint32_t QVScanController::DoAddDeviceForDeviceList(const device::QV_REG_DEVICE& record) {
    if (!m_ioServiceClient) return kCoordinatorFailure;
    // The flag marks the arrival as handled inline for the length of this call. The earlier value
    // is saved and put back rather than set to false, so a call nested inside another one does not
    // end the outer one's inline state.
    const bool wasInline = std::exchange(m_bArrivalInline, true);
    const uint32_t rc = m_ioServiceClient->AddDeviceForDeviceList(record);
    m_bArrivalInline = wasInline;
    return rc;
}

// Treats the device as if it had been unplugged, by sending its driver through the removal path
// with the inline flag raised. The 0 returned says that the removal was passed on; the outcome of
// deviceChange() is not part of it.
uint32_t QVScanController::releaseUsbDevice(device::QVDevCtl* device) {
    if (!device || !device->Driver() || !m_connection) return kCoordinatorFailure;
    const bool wasInline = std::exchange(m_bArrivalInline, true);
    deviceChange(false, device->Driver());
    m_bArrivalInline = wasInline;
    return 0;
}

// Picks the device object that serves a hardware type. Types 40 to 149 except 50 to 52 go to the
// overhead device: 45 gives overhead(), while 51 and 150 go on to the primary slot. The result may
// be null.
device::QVDevCtl* QVScanController::deviceObjectForType(int hardwareType) const {
    if (!m_connection) return nullptr;
    const bool osprey = hardwareType >= 40 && hardwareType <= 149 && (hardwareType < 50 || hardwareType > 52);
    if (osprey) return m_connection->overhead();
    // The network scanner stands in the primary slot while it is connected.
    if (m_wifiConnection && m_wifiConnection->primaryOpen()) return m_wifiConnection->device();
    return m_connection->primary();
}

uint32_t QVScanController::deviceChangeForWifi(bool connect, const QVariantMap& scanner,
                                               const QString& password) {
    return m_wifiHost ? m_wifiHost->deviceChangeForWifi(connect, scanner, password) : kCoordinatorFailure;
}

bool QVScanController::isSupportDisableProfileScanBtn() {
    // The feature bit comes from the panel models' device information, which no device class here
    // reads.
    return false;
}

namespace {

// Common answer for panel commands that cannot be sent: it logs the name of the calling method,
// passed in as __func__, and returns the exchange's failure code.
uint32_t panelCommandUnavailable(const char* command) {
    QVLOG_WARN("%s: the panel models' setting channel is not available.", command);
    return connection::exchange::kFailure;
}

} // namespace

uint32_t QVScanController::DoReserveOrReleaseByWifiTool(bool start) {
    if (!m_settingCommands) return panelCommandUnavailable(__func__);
    return m_settingCommands->DoReserveOrReleaseByWifiTool(start);
}
uint32_t QVScanController::DoSetProfileSaveModeForTamarack(bool privacy) {
    if (!m_settingCommands) return panelCommandUnavailable(__func__);
    return m_settingCommands->DoSetProfileSaveModeForTamarack(privacy ? 1 : 0);
}
uint32_t QVScanController::DoReserveOrReleaseForProfile(bool reserve) {
    if (!m_settingCommands) return panelCommandUnavailable(__func__);
    return m_settingCommands->DoReserveOrReleaseForProfile(reserve);
}
uint32_t QVScanController::DoSetDeviceClassicMode(bool enter, const QString& profileId) {
    if (!m_settingCommands) return panelCommandUnavailable(__func__);
    return m_settingCommands->DoSetDeviceClassicMode(enter ? 1 : 0, profileId);
}
// Always answers as unavailable; the parameters are unnamed because none of them is used.
uint32_t QVScanController::DoSwitchSDKProfileForTamarack(bool, int, const QVariantMap&, const QVariantMap&) {
    return panelCommandUnavailable(__func__);
}

// Collects the answers the plist writer needs as callbacks, so that the writer does not depend on
// the controller. The callbacks use this controller through the captured pointer.
uint8_t QVScanController::saveScannerInfoToExtAppPlist(const QString& path) {
    connection::ScannerInfoSource source;
    source.registeredScanners = [this] {
        return m_pUIController ? m_pUIController->getScanIntValueWithType(4) : 0;
    };
    source.monitorStatus = [this] {
        if (!m_pUIController) return 0;
        // Refreshes the status before reading it, whereas monitorStatus() returns the value from
        // the last update.
        m_pUIController->updateMonitorStatus();
        return int(m_pUIController->m_MonitorStatus);
    };
    source.currentDevice = [this]() -> device::QVDevCtl* {
        // The UI's view comes first: a scanner it does not show as connected is left out even if a
        // connection has it open. After that the network scanner takes precedence over the USB
        // one.
        if (!m_pUIController || !m_pUIController->m_isUIDeviceConnected) return nullptr;
        if (m_wifiConnection && m_wifiConnection->primaryOpen()) return m_wifiConnection->device();
        return m_connection ? m_connection->primary() : nullptr;
    };
    source.overNetwork = [this] { return m_wifiConnection && m_wifiConnection->primaryOpen(); };
    source.modelName = [](uint8_t hardwareType, const QString&) {
        // The name is found in two steps, from hardware type to product ID and from there to the
        // model row. A type without a row gives an empty name.
        const auto row = connection::modelOfProduct(connection::getProductIDWithHardwareType(hardwareType));
        return row ? QString::fromLatin1(row->model) : QString();
    };
    source.iconPath = [](uint8_t hardwareType) {
        return QString::fromStdString(qv::paths::resourceDir("QvhResident")) + QLatin1Char('/') +
               ScannerRecords::getScannerIconNameByDeviceType(hardwareType, false);
    };
    source.supportsEScan = [](const device::QVDevCtl* device) { return isDeviceSupportEScan(device); };
    return connection::saveScannerInfoToExtAppPlist(path, source);
}

bool QVScanController::isDeviceSupportEScan(const device::QVDevCtl* device) {
    if (!device) {
        QVLOG_WARN("devCtl is nil.");
        return false;
    }
    const int t = device->HardwareType();
    // Types 14, 23 and 30 qualify singly, 16 to 19 as a group, and everything from 32 upwards. So
    // 15, 20 and 31 do not qualify, and a new type above 39 is accepted without a change here.
    return t == 14 || (t >= 16 && t <= 19) || t == 23 || t == 30 || (t >= 32 && t <= 39) || t >= 40;
}

void QVScanController::postOccupyError() {
    SendNotificationQueueToMonitor(int(fourCharCode("oerr")), kPostASAP);
}

void QVScanController::postAddDeviceByController() {
    Notification n;
    n.name = QStringLiteral("AddDeviceByController");
    enqueueNotificationOnMainThread(n, kPostASAP);
}
void QVScanController::needAddDeviceByController() {
    if (!m_connection) return;
    // The sleeping scanner's alert is still up: the scanners are added once it is answered.
    if (m_connection->sleepingAlertPending()) m_connection->setNeedDeviceChangeByManyScanner();
    // Either reason is enough to go on: a scanner that was asleep, or a device change that was put
    // off. With neither, the call ends here and nothing is replayed.
    if (!m_connection->deviceSleep() && !m_connection->needDeviceChangeByManyScanner()) return;
    // The old state is cleared before the replay, so that the replayed arrivals are not judged by
    // leftover sleep, multi-device or cloud values. Clearing it afterwards could wipe out what the
    // replay has just recorded.
    m_connection->setDeviceSleep(false);
    m_connection->clearNeedDeviceChangeByManyScanner();
    m_connection->setMultiDevError(0);
    m_connection->setCloudDeviceLocation(0);
    replayUsbArrivals();
}
void QVScanController::replayUsbArrivals() {
    if (m_ioServiceClient) m_ioServiceClient->AddDeviceForController();
}

void QVScanController::postToMain(std::function<void()> work) {
    mainQueueAsync(std::move(work));
}

void QVScanController::postToMainAfter(int delayMs, std::function<void()> work) {
    // The timer belongs to the main thread's event loop; from elsewhere it is set up there.
    std::weak_ptr<int> alive = m_alive;
    auto start = [alive, delayMs, work = std::move(work)]() mutable {
        if (!alive.lock() || !QCoreApplication::instance()) return;
        QTimer::singleShot(delayMs, QCoreApplication::instance(), [alive, work = std::move(work)] {
            // Checked a second time because the controller may go away during the delay, after the
            // timer was already set. In that case the work is dropped silently.
            if (alive.lock()) work();
        });
    };
    if (isMainThread())
        start();
    else
        mainQueueAsync(std::move(start));
}

// Runs work on the main thread and waits for it up to timeoutMs. On the main thread it runs at
// once, since waiting there for the queue would block the very thread that has to empty it. False
// means that the work could not be queued or was not finished in time; after a timeout it may
// still run, so it must not refer to the caller's local variables.
bool QVScanController::runOnMainAndWait(std::function<void()> work, int timeoutMs) {
    if (isMainThread()) {
        work();
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared ownership keeps the mutex and the condition variable alive for work that finishes
    // after the caller has given up waiting.
    auto done = std::make_shared<Done>();
    if (!mainQueueAsync([work = std::move(work), done] {
            work();
            std::lock_guard lock(done->mutex);
            done->done = true;
            done->cv.notify_all();
        }))
        return false;
    std::unique_lock lock(done->mutex);
    // The condition is also tested before the wait begins, so work that finished earlier is not
    // missed and a spurious wake-up does not count as completion.
    return done->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done->done; });
}

} // namespace qv::resident
