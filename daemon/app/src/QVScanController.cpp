#include "QVScanController.h"

#include "ConfigKeys.h"
#include "DeviceHandles.h"
#include "InternalEvents.h"
#include "MainThreadQueue.h"
#include "ModelTable.h"
#include "QVMainController.h"
#include "QVUIController.h"
#include "ResidentUtils.h"
#include "ScannerRecords.h"

#include "ModelTable.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/device/QVDevCtl.h"
#include "qv/plist/QtPlist.h"
#include "qv/usb/UsbErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <utility>

namespace qv::resident {

// Set by construct(), not by the constructor, so it stays null while a controller is still being
// built.
QVScanController* g_pScanController = nullptr;
// Only the value 1 turns the no-device mode on. It is filled from the test-mode file in
// construct(), so code that runs earlier has to read the file itself.
std::atomic<int> g_bNoDeviceMode{0};
// Any value other than 0 is handed to the scanner-button thread as true.
std::atomic<int> g_PermanceStartupMode{0};
uint8_t DEFAULT_DEVICE_TYPE = 51;
std::atomic<int> OCR_COST_TIMES_LOG_MODE{0};

namespace {

// Joined to each data folder in turn. A run that names its own folder uses the bare file name
// below instead, without these subfolders.
constexpr char kTestModeSubPath[] = "Quelt/Quvindra/Zove/Config/QueltQvTestMode.plist";
constexpr char kTestModeFileName[] = "QueltQvTestMode.plist";
constexpr uint32_t kGeneralFailure = 0xF0000001u;

// No scanners at all: the no-device mode's device objects never open a link.
class NoDeviceUsbBackend final : public usb::UsbBackend {
public:
    std::vector<usb::UsbDeviceInfo> enumerate() override { return {}; }
    std::unique_ptr<usb::UsbLink> open(const usb::UsbDeviceInfo&, uint32_t* error) override {
        // The error pointer is optional, so it is tested before it is written.
        if (error) *error = usb::kUsbErrNoDevice;
        return nullptr;
    }
    // Answers success and drops the handler, so no arrival ever comes from this backend. In
    // no-device mode the arrivals are made by connectDeviceForNoDeviceMode instead.
    uint32_t startHotplug(usb::HotplugHandler) override { return 0; }
    void stopHotplug() override {}
};

} // namespace

// Builds the objects in the order of their dependencies: drivers first, then the USB connection on
// top of them, then everything that takes a reference to that connection. No thread is started
// from here; that is left to construct().
QVScanController::QVScanController(usb::UsbBackend* usb) : m_ucHardWareType(DEFAULT_DEVICE_TYPE), m_usb(usb) {
    g_pScanController = nullptr;
    connection::ImageDataTuning tuning;
    // The two corrections are taken over only when the tuning could be read; otherwise the members
    // keep their initial values.
    if (connection::getQueltQvDeviceInfoPlist(false, &tuning)) {
        m_iImageDataSizeFix = tuning.sizeFix;
        m_iImageDataTransformFix = tuning.transformFix;
    }
    m_wifiHost = makeWifiAutoConnectHost(this);
    m_wifiAutoConnect = std::make_unique<connection::QVWifiAutoConnect>(*m_wifiHost);
    m_wifiAutoConnect->setBroadcastIntervals(g_WifiTimerSendBroadcastTimeInterval, g_MobileBroadCastInterval);
    // A backend given by the caller wins over the test-mode file. The file is read directly here
    // because g_bNoDeviceMode is not set before construct() runs.
    if (!m_usb) {
        const auto settings = getQueltQvTestModePlistPathInfo();
        if (settings && settings->value(QStringLiteral("NoDeviceMode")).toInt() == 1) {
            m_ownUsb = std::make_unique<NoDeviceUsbBackend>();
            m_usb = m_ownUsb.get();
        }
    }
    // Without a backend none of the following objects exists. That is why the other methods test
    // these pointers before they use them.
    if (m_usb) {
        m_usbDriver = std::make_unique<device::QVUSBDriver>(*m_usb, this);
        // A second driver beside the first: connectDeviceForNoDeviceMode uses it for hardware type
        // 40 and the first one for the other types.
        m_usbDriver2 = std::make_unique<device::QVUSBDriver>(*m_usb, this);
        m_connection =
            std::make_unique<connection::QVUsbConnection>(*this, this, m_usbDriver.get(), m_usbDriver2.get());
        m_wifiConnection = std::make_unique<connection::QVWifiConnection>(
            *this, *m_connection, this, [this]() -> std::unique_ptr<device::QVWifiScannerLink> {
                // The factory is looked up at every call, so one installed or cleared after
                // construction takes effect. The lock is held while the factory runs, and a
                // missing factory yields no link.
                std::lock_guard lock(m_wifiLinksMutex);
                return m_wifiLinks ? m_wifiLinks() : nullptr;
            });
        m_settingCommands =
            std::make_unique<connection::QVSettingCommands>(*m_connection, m_wifiConnection.get());
        // The mode is asked through a function and not passed as a value, because the flag may
        // still change in construct() after this point.
        m_settingCommands->setTestMode([] { return g_bNoDeviceMode.load() == 1; },
                                       [this](int function, const QVariantList& in, QVariantList* out) {
                                           return processFuncForTestMode(function, in, out);
                                       });
        m_settingCommands->setConnectorInfo([this](int interface) { return connectorInfo(interface); });
        m_settingCommands->setInvalidScannerNotice([this] { notifyScanner(false); });
        m_settingCommands->setHasNetworkFinder([this] {
            std::lock_guard lock(m_wifiLinksMutex);
            return bool(m_wifiLinks);
        });
        m_buttonDetector =
            std::make_unique<connection::QVButtonDetector>(*m_connection, *this, nullptr, USB_ERROR_TIMES);
        m_powerHandler = std::make_unique<connection::QVPowerHandler>(*m_connection, *this);
        m_powerHandler->setWifiConnection(m_wifiConnection.get());
        m_occupancy = std::make_unique<connection::QVOccupancy>(*m_connection, m_wifiConnection.get());
        // Answers false when there is no application object, so early or late calls do not
        // dereference a null instance.
        m_wifiConnection->setOnMainThread([] {
            return QCoreApplication::instance() &&
                   QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        m_reachability = std::make_unique<connection::QVReachability>(*m_connection, *this);
        m_powerSettings = std::make_unique<connection::QVDevicePowerSettings>(*m_connection, *this);
        // Both drivers are handed over, and each connect or disconnect notice ends in deviceChange
        // with the driver it concerns.
        m_ioServiceClient = std::make_unique<device::QVIOServiceClient>(
            *m_usb, *this, m_usbDriver.get(), m_usbDriver2.get(),
            [this](bool connected, device::QVUSBDriver* driver) { deviceChange(connected, driver); });
    }
}

// Either pointer is null when the controller was built without a USB backend. The destructor runs
// this as well, so it also follows an earlier call made from outside.
void QVScanController::stopBackgroundThreads() {
    if (m_powerHandler) m_powerHandler->stop();
    if (m_buttonDetector) m_buttonDetector->stop();
}

QVScanController::~QVScanController() {
    // The button thread and the notification client go first, so that nothing reaches a
    // half-destroyed controller; the device objects are released before their drivers go.
    stopBackgroundThreads();
    if (m_noDeviceStandIn) {
        deviceReleased(m_noDeviceStandIn.get());
        if (m_noDeviceStandIn->DeviceOpened()) m_noDeviceStandIn->ReleaseDevice();
        m_noDeviceStandIn.reset();
    }
    // Objects that hold a reference to the connection go before m_connection, and the connection
    // goes before the two drivers it was built on. Moving a driver's reset further up would leave
    // the others with a dangling pointer.
    m_ioServiceClient.reset();
    m_buttonDetector.reset();
    m_powerHandler.reset();
    m_occupancy.reset();
    m_reachability.reset();
    m_powerSettings.reset();
    m_settingCommands.reset();
    m_wifiConnection.reset();
    // The searches and connection objects lean on the finder: they go with it.
    setWifiSearch({}, {});
    setWifiLinkFactory({});
    m_wifiFinder.reset();
    m_connection.reset();
    m_wifiAutoConnect.reset();
    m_usbDriver2.reset();
    m_usbDriver.reset();
    // Cleared only when it still names this controller, so a newer one that has already published
    // itself is left alone.
    if (g_pScanController == this) g_pScanController = nullptr;
}

// Publishes the controller, reads the flags and then starts the threads; the flags must come first
// because the later steps branch on them. The result is 0 in every case: a part that cannot start
// is only logged and the daemon goes on without it.
int QVScanController::construct() {
    g_pScanController = this;
    if (const auto settings = getQueltQvTestModePlistPathInfo()) {
        // Each flag is changed only when its key is present, so a file without it leaves the
        // current value standing.
        if (settings->contains(QStringLiteral("PerformaceMode")))
            g_PermanceStartupMode = settings->value(QStringLiteral("PerformaceMode")).toInt();
        if (settings->contains(QStringLiteral("NoDeviceMode")))
            g_bNoDeviceMode = settings->value(QStringLiteral("NoDeviceMode")).toInt();
    }
    // The connection runs from the main queue, so a controller gone by then is not reached.
    const std::weak_ptr<int> alive = m_alive;
    // The queued call holds only a weak reference, so it does not keep the controller alive. If
    // the controller is destroyed before the main queue gets there, lock() fails and nothing is
    // done.
    if (g_bNoDeviceMode.load() == 1 && !mainQueueAsync([this, alive] {
            if (alive.lock()) connectNoDeviceStandIn();
        }))
        QVLOG_ERROR("The no-device mode's scanner could not be connected.");
    if (m_ioServiceClient) {
        // A failure here is only a warning, and the button thread below is started all the same.
        const uint32_t rc = m_ioServiceClient->Initialize();
        if (rc != 0) QVLOG_WARN("USB notifications are not available (0x%x).", rc);
        m_bIsUSBInit = true;
        if (m_buttonDetector->CreateButtonDetectorThread(g_bNoDeviceMode.load() == 1,
                                                         g_PermanceStartupMode.load() != 0) != 0)
            QVLOG_ERROR("The scanner-button thread could not be started.");
        // The power thread and the network watch belong to real scanners. In no-device mode a
        // simulated arrival of the current hardware type takes their place.
        if (g_bNoDeviceMode.load() != 1) {
            m_powerHandler->CreateSystemPowerThread();
            if (!m_reachability->start()) QVLOG_WARN("The network's reachability is not followed.");
        } else {
            connectDeviceForNoDeviceMode(m_ucHardWareType);
        }
    }
    return 0;
}

// Simulates the plugging-in of a scanner by giving a driver the location and product number of the
// wanted type and reporting it to deviceChange. With answerConnected false, 0 means only that the
// arrival was reported; with true, it means that the scanner of that type is open.
uint32_t QVScanController::connectDeviceForNoDeviceMode(uint8_t hardwareType, bool answerConnected) {
    if (g_bNoDeviceMode.load() != 1 || !m_usbDriver) return kGeneralFailure;
    device::QVUSBDriver* driver = hardwareType == 40 ? m_usbDriver2.get() : m_usbDriver.get();
    // The hardware type doubles as the location, so type 51 appears at location 51 and another
    // type appears at another place.
    driver->SetLocationID(hardwareType);
    driver->SetIDs(driver->VendorID(), connection::getProductIDWithHardwareType(hardwareType));
    QVLOG_NOTICE("g_bNoDeviceMode: shift device: m_uiLocationID = %u, product id 0x%04x",
                 driver->LocationID(), driver->ProductID());
    if (!answerConnected) {
        deviceChange(true, driver);
        return 0;
    }
    // The one asking answers with the scanner: the arrival is handled before this returns.
    if (!isMainThread()) {
        QVLOG_ERROR("The no-device mode's scanner of hardware type %d is connected on the main thread only.",
                    int(hardwareType));
        return kGeneralFailure;
    }
    // While this flag is set, deviceChange handles a main-thread arrival directly and does not
    // queue it. The former value is put back afterwards, so a nested call does not switch the flag
    // off for the outer one.
    const bool wasInline = std::exchange(m_bArrivalInline, true);
    deviceChange(true, driver);
    m_bArrivalInline = wasInline;
    // deviceChange returns no result, so success is read from the outcome: an active device must
    // exist, be open and be of the type asked for.
    device::QVDevCtl* active = activeDevice();
    if (!active || !active->DeviceOpened() || active->HardwareType() != hardwareType) {
        QVLOG_ERROR("The no-device mode's scanner of hardware type %d could not be connected.",
                    int(hardwareType));
        return kGeneralFailure;
    }
    return 0;
}

// Reads the file afresh on each call, so an edit to it is seen by the next caller. An answer is
// given only when the content is a dictionary.
std::optional<QVariantMap> QVScanController::getQueltQvTestModePlistPathInfo() const {
    // A run of its own (the run script, the system tests) names the folder of its test-mode file;
    // without it the file is looked up in the data folders as usual.
    if (const char* own = std::getenv(kTestModeDirVariable); own && *own) {
        const QString path = QDir(QString::fromLocal8Bit(own)).filePath(QLatin1String(kTestModeFileName));
        if (QFile::exists(path)) {
            const QVariant value = qv::plist::readPlist(path);
            if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
        }
        QVLOG_INFO("strQueltQvTestModePlistPath file not exists.");
        return std::nullopt;
    }
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    if (dirs.empty()) {
        QVLOG_WARN("Failed to create strUserAppSupportFolder.");
        return std::nullopt;
    }
    // The first folder whose file parses as a dictionary wins. A file that exists but holds
    // something else does not end the search; the next folder is tried.
    for (const std::string& dir : dirs) {
        const QString path = QString::fromStdString(qv::paths::joinPath(dir, kTestModeSubPath));
        if (!QFile::exists(path)) continue;
        const QVariant value = qv::plist::readPlist(path);
        if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
    }
    QVLOG_INFO("strQueltQvTestModePlistPath file not exists.");
    return std::nullopt;
}

uint32_t QVScanController::connectNoDeviceStandIn() {
    if (g_bNoDeviceMode.load() != 1) return kGeneralFailure;
    if (m_noDeviceStandIn) return 0;
    const auto settings = testModeSettings();
    const QString serial = settings ? QString::fromStdString(settings->serialNo) : QString();
    if (device::QVDevCtl* arrived = activeDevice()) {
        // The connection's no-device arrival has opened the scanner already: one scanner, not two.
        if (!serial.isEmpty()) m_serialByType[m_ucHardWareType] = serial;
        if (m_pUIController) m_pUIController->noDeviceArrival(int(arrived->HardwareType()), serial);
        QVLOG_NOTICE("The no-device mode's scanner (hardware type %d) came through the connection.",
                     int(arrived->HardwareType()));
        return 0;
    }
    if (!m_usbDriver) {
        // The device commands go through a driver even when it talks to no scanner.
        QVLOG_ERROR("The no-device mode needs the USB layer, which is not available.");
        return kGeneralFailure;
    }
    const uint8_t type = DEFAULT_DEVICE_TYPE;
    // A type without a row in the model table gets no device object, and the function fails below.
    // A Falcon row is replaced by Curlew, and other rows keep their own class.
    const auto row = connection::modelOfProduct(connection::getProductIDWithHardwareType(type));
    // The stand-in scans through the generation's class: the touch-panel class's panel watch and
    // setting channel have no scanner to talk to in this mode.
    const auto deviceClass = row && row->deviceClass == connection::DeviceClass::Falcon
                                 ? connection::DeviceClass::Curlew
                             : row ? row->deviceClass
                                   : connection::DeviceClass::Curlew;
    std::unique_ptr<device::QVDevCtl> device =
        row ? connection::QVUsbConnection::makeDevice(deviceClass, this, nullptr) : nullptr;
    if (!device) {
        QVLOG_ERROR("The no-device mode has no device class for hardware type %d.", int(type));
        return kGeneralFailure;
    }
    device->SetHardwareType(type);
    // CreateDevice runs only after Initialize has succeeded. On an error the local pointer frees
    // the object, and no member has been changed yet.
    uint32_t rc = device->Initialize(m_usbDriver.get());
    if (rc == 0) rc = device->CreateDevice();
    if (rc != 0) {
        QVLOG_ERROR("The no-device mode's scanner could not be opened (0x%x).", rc);
        return rc;
    }
    m_noDeviceStandIn = std::move(device);
    m_ucHardWareType = type;
    setActiveDevice(m_noDeviceStandIn.get());
    if (!serial.isEmpty()) m_serialByType[type] = serial;
    if (m_pUIController) m_pUIController->noDeviceArrival(int(type), serial);
    QVLOG_NOTICE("The no-device mode's scanner (hardware type %d, serial %s) is connected.", int(type),
                 qUtf8Printable(serial));
    return 0;
}

// Goes through scanClick, so the press takes the same notification path as that of a real scanner.
uint32_t QVScanController::pressNoDeviceButton() {
    device::QVDevCtl* device = m_noDeviceStandIn ? m_noDeviceStandIn.get() : activeDevice();
    if (g_bNoDeviceMode.load() != 1 || !device) {
        QVLOG_WARN("The no-device mode's scanner button was pressed without that scanner.");
        return kGeneralFailure;
    }
    QVLOG_NOTICE("The no-device mode's scanner button is pressed.");
    const uint32_t rc = scanClick(device);
    if (rc != 0) QVLOG_ERROR("The no-device mode's scanner button was not taken (0x%x).", rc);
    return rc;
}

// Answers setting commands from the test-mode file in place of a scanner. A result of 0 means only
// that the file was read: an unknown function, or a missing ReadInfoFromPlist key, leaves the
// output list as the caller passed it.
uint32_t QVScanController::processFuncForTestMode(int function, const QVariantList& in, QVariantList* out) {
    const auto settings = getQueltQvTestModePlistPathInfo();
    if (!settings) {
        QVLOG_ERROR("processFuncForTestMode: getQueltQvTestModePlistPathInfo failed");
        return kGeneralFailure;
    }
    // Only the presence of the key counts, so an entry with the value false also switches the
    // file's device details on.
    const bool fromPlist = settings->contains(QStringLiteral("ReadInfoFromPlist"));
    const QVariantMap info = settings->value(QStringLiteral("DeviceInfoFromPlist")).toMap();
    if (!out) return 0;
    switch (function) {
    case kTestProfileConfig:
        // The configuration is given only when the first argument is 1, as a pair of the JSON
        // bytes and their length.
        if (!in.isEmpty() && in.first().toInt() == 1) {
            const QByteArray json(kEmptyProfileConfigJson);
            *out = QVariantList{json, qint64(json.size())};
        }
        break;
    case kTestDeviceDetail:
        if (fromPlist)
            *out = QVariantList{QVariantMap{{QStringLiteral("QVDeviceWiFiSettingAPInfo"),
                                             info.value(QStringLiteral("DeviceDetailInfo"))}}};
        break;
    case kTestWifiMode:
        if (fromPlist) *out = QVariantList{info.value(QStringLiteral("WifiMode")).toLongLong()};
        break;
    case kTestQuickMode:
        if (fromPlist) *out = QVariantList{info.value(QStringLiteral("QuickMode")).toInt()};
        break;
    default:
        // The batch commands record their state in the device object, which the scan run owns.
        break;
    }
    return 0;
}

// Rebuilds m_preview from the preview file in the working folder. The return value is the scanned
// page count in every case, so it does not tell whether a preview was read; with no folder or no
// valid file the former preview stays.
int QVScanController::setThumbNailAndPageCountAfterScanComplete(int64_t code) {
    if (m_strWorkingPath.isEmpty()) return m_uiScannedPageCount;
    const QVariant file =
        qv::plist::readPlist(QDir(m_strWorkingPath).filePath(QStringLiteral("PreviewFile.plist")));
    if (file.typeId() != QMetaType::QVariantMap) return m_uiScannedPageCount;
    const QVariantMap preview = file.toMap();
    // Filled as a local and moved into the member at the end, because the page counts below still
    // fall back on the former preview.
    PreviewResults r;
    const QVariantMap overhead = preview.value(QStringLiteral("PAGEFOROSPREY")).toMap();
    r.pageBook = overhead.value(QStringLiteral("PAGEBOOK")).toList();
    r.pageMultiCrop = overhead.value(QStringLiteral("PAGEMULTICROP")).toList();
    // Half of an A3 carrier sheet of a mobile model (30-39, 170 and above) waits for its other half.
    const int type = m_ucHardWareType.load();
    const uint8_t half = m_iScanFinishFlag.load();
    // Needs code 39, a finish flag of 1 or 2, and a mobile type. With code 39 and flag 1, type 35
    // uses the carrier-sheet keys, while type 51 falls through to the last-page keys. Code 42
    // takes the multifeed keys whatever the type.
    const bool a3Half = code == 39 && (half == 1 || half == 2) && ((type >= 30 && type <= 39) || type >= 170);
    const auto [frontKey, backKey] = code == 42 ? std::pair{"PAGEMULTIFEEDFRONT", "PAGEMULTIFEEDBACK"}
                                     : a3Half ? std::pair{"PAGEA3CARRIERSHEETFRONT", "PAGEA3CARRIERSHEETBACK"}
                                              : std::pair{"PAGELASTFRONT", "PAGELASTFBACK"};
    // Copies one side's path and rotation. An entry without them leaves the defaults in place, so
    // a one-sided page simply has no back thumbnail.
    auto side = [&](const char* key, QString* path, int* rotate) {
        const QVariantMap page = preview.value(QLatin1String(key)).toMap();
        if (page.contains(QStringLiteral("PAGEPATH")))
            *path = page.value(QStringLiteral("PAGEPATH")).toString();
        if (page.contains(QStringLiteral("PAGEROTATEDDIR")))
            *rotate = page.value(QStringLiteral("PAGEROTATEDDIR")).toInt();
    };
    side(frontKey, &r.thumbFront, &r.rotateFront);
    side(backKey, &r.thumbBack, &r.rotateBack);
    if (code == 39) {
        // An empty or missing split image is replaced by the thumbnail of the same side.
        auto split = [&](const char* key, const QString& thumbnail) {
            const QString path = preview.value(QLatin1String(key)).toString();
            return path.isEmpty() ? thumbnail : path;
        };
        r.mergeFront = split("PAGESPLITIMAGEFACE", r.thumbFront);
        r.mergeBack = split("PAGESPLITIMAGEBACK", r.thumbBack);
    }
    // A file without the total keeps the count of the former preview, and does not reset it to 0.
    // The book count below follows the same rule.
    r.pageCount = preview.contains(QStringLiteral("TOTALPAGECNT"))
                      ? preview.value(QStringLiteral("TOTALPAGECNT")).toUInt()
                      : m_preview.pageCount;
    r.pageCountForBook = preview.contains(QStringLiteral("TOTALPAGECNTBOOK"))
                             ? preview.value(QStringLiteral("TOTALPAGECNTBOOK")).toUInt()
                             : m_preview.pageCountForBook;
    m_preview = std::move(r);
    m_enumForceDoubleFace = preview.value(QStringLiteral("FORCEDOUBLEFACE")).toInt();
    return m_uiScannedPageCount;
}

// Drops entries that hold no sheet. The rest move up, so an index taken before this call may name
// another sheet afterwards.
void QVScanController::cleanSheetArray() {
    m_arrSheetImages.removeIf([](const QVariant& sheet) { return !sheet.isValid() || sheet.isNull(); });
}

void QVScanController::flushScanPapeNumber() {
    // Adds the active sheets to the running total unless combining the files failed. The active
    // count is not reset here, so a second call with the same count adds it again.
    if (!m_bCombineIMFRFileErr) m_ulScannedPaperCount += m_activeSheetCount;
}

// A serial number recorded for the type comes first, and only without one is the device object
// asked. An empty string means that none is known.
QString QVScanController::getCurrentDeviceSerialNumber(uint8_t hardwareType) const {
    const auto it = m_serialByType.find(hardwareType);
    if (it != m_serialByType.end()) return it->second;
    // A scanner that arrived by itself (over USB): the serial number its open device object of that
    // type read from it.
    device::QVDevCtl* device = deviceObjectForType(hardwareType);
    // The type is compared once more, so the number of a scanner of another model is never given
    // for this one.
    if (!device || device->HardwareType() != hardwareType) return QString();
    return ScannerRecords::serialNoOfDevice(device).value_or(QString());
}

// Writes a 32-bit zero to the property named by the caller. Without an active device it fails at
// once; otherwise the device's own result is passed on.
uint32_t QVScanController::resetCounter(uint16_t property) {
    device::QVDevCtl* device = activeDevice();
    if (!device) return kGeneralFailure;
    device::QV_PROP prop{};
    prop.id = property;
    prop.value.set<uint32_t>(0);
    return device->WriteProps(&prop, 1);
}

void QVScanController::finishScan(int mode, bool imfrValidate, bool launchApp) {
    // Recorded before the session is looked up, so the call is kept even when no session takes it.
    finishCalls.push_back(FinishCall{mode, imfrValidate, launchApp});
    if (QVScanSession* session = scanSession()) session->finishScan(mode, imfrValidate, launchApp);
    // A release an extension application asked for during the scan is completed now.
    if (m_pUIController) m_pUIController->updateRegisterStatusAfterScan();
}

void QVScanController::writeOcrCostTimesLog(const std::string& line) {
    if (ocrCostTimesLogMode()) WriteLogToFile(line.c_str());
}

bool QVScanController::logMode() {
    return false;
}

// Entry point for arrivals and removals, which may come on the notification thread. The work is
// packed into a function and normally queued to the main thread, so callers cannot expect the
// active device to have changed when this returns, except for an inline arrival.
void QVScanController::deviceChange(bool connected, device::QVUSBDriver* driver) {
    // The notification client resets a removed driver's location once the notice returns; the
    // removal is handled at the location it had.
    const uint32_t location = driver ? driver->LocationID() : 0;
    auto handle = [this, connected, driver, location] {
        if (!m_connection) return;
        if (connected)
            m_connection->deviceChange(true, driver);
        else
            m_connection->deviceRemovedAt(driver, location);
        // Read again after each change, since a removal may leave another scanner active. With
        // none left, the hardware type keeps its last value, while the active pointer becomes
        // null.
        device::QVDevCtl* active = m_connection->active();
        if (active) m_ucHardWareType = m_connection->hardwareType();
        // The scan run takes the device object that the connection opened last.
        setActiveDevice(active && active->DeviceOpened() ? active : nullptr);
    };
    // An arrival asked for on the main thread is handled at once; those of the USB notification
    // thread run on the main thread only.
    if (m_bArrivalInline && isMainThread())
        handle();
    else
        mainQueueAsync([alive = std::weak_ptr<int>(m_alive), handle = std::move(handle)] {
            if (alive.lock()) handle();
        });
}

namespace {

// Posts an event about an open device. The array parameter accepts only literals of four
// characters plus the terminator, so a code of the wrong length does not compile. A result of 0
// says that the event was queued, not that it was handled.
uint32_t postDeviceEvent(const char (&code)[5], device::QVDevCtl* device) {
    if (!device || !device->DeviceOpened()) return kCoordinatorFailure;
    // The device travels as a number and not as a pointer; deviceOfNotification turns it back on
    // the receiving side.
    const QVariantMap info{{QLatin1String(kKeyDevicePointer), qulonglong(deviceHandleOf(device))}};
    return SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode(code)), kPostASAP, &info) == 0
               ? 0
               : kCoordinatorFailure;
}

} // namespace

// The device argument is not used, so unlike the other events this one is posted even when no
// scanner is open.
uint32_t QVScanController::scanClickForMultiFeedSaveImage(device::QVDevCtl*, int saveImage) {
    const QVariantMap info{{QStringLiteral("MFeed Save Image"), saveImage}};
    return SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("bmfs")), kPostASAP, &info) == 0
               ? 0
               : kCoordinatorFailure;
}
bool QVScanController::rppTemporaryDisabled() {
    return m_pUIController && m_pUIController->isRPPTemporaryDisabled();
}
bool QVScanController::scanCanceled() {
    const QVScanSession* session = scanSession();
    return session && session->scanCanceled();
}
bool QVScanController::stopScanForForceMerge() {
    return m_pUIController && m_pUIController->m_bStopScanForForceMerge.load();
}
uint32_t QVScanController::scanClick(device::QVDevCtl* device) {
    return postDeviceEvent("sclk", device);
}
uint32_t QVScanController::scanClickForAutoFeed(device::QVDevCtl* device) {
    return postDeviceEvent("sccs", device);
}
uint32_t QVScanController::scanClickFromPageMekuri(device::QVDevCtl* device) {
    return postDeviceEvent("osmc", device);
}
// Has no result to return, so an event for a null or closed device is dropped without notice. The
// same holds for the two methods below.
void QVScanController::scanEnd(device::QVDevCtl* device) {
    postDeviceEvent("bfsc", device);
}
void QVScanController::scanEndNormalScan(device::QVDevCtl* device) {
    postDeviceEvent("bfsn", device);
}
void QVScanController::scanCancel(device::QVDevCtl* device) {
    postDeviceEvent("bcsc", device);
}

// Both functions are replaced under one lock, so a reader never gets the start of one search with
// the list of another. The destructor passes empty ones to switch the search off.
void QVScanController::setWifiSearch(SearchStart start, SearchList list) {
    std::lock_guard lock(m_stateMutex);
    m_searchStart = std::move(start);
    m_searchList = std::move(list);
}

// Returns copies, so the callers run the search after the lock has been released, and a slow
// search does not block other users of m_stateMutex.
std::pair<QVScanController::SearchStart, QVScanController::SearchList> QVScanController::wifiSearch() const {
    std::lock_guard lock(m_stateMutex);
    return {m_searchStart, m_searchList};
}

uint32_t QVScanController::startSearchWifiScanner(int mode, const QString& address, double interval,
                                                  int count, bool clearList) {
    const SearchStart start = wifiSearch().first;
    return start ? start(mode, address, interval, count, clearList) : kCoordinatorFailure;
}

QVariantList QVScanController::getSearchScanner() {
    const SearchList list = wifiSearch().second;
    return list ? list() : QVariantList();
}

device::QVDevCtl* QVScanController::deviceOfNotification(const QVariantMap& userInfo) {
    return deviceOfHandle(userInfo.value(QLatin1String(kKeyDevicePointer)));
}

// Has to run before a device object is freed: it removes the object from the active pointer and
// from the handle table.
void QVScanController::deviceReleased(device::QVDevCtl* device) {
    // A failed exchange overwrites its first argument with the current value, so a copy is used
    // and device stays intact for forgetDevice. If another scanner has become active meanwhile,
    // the pointer is left as it is.
    device::QVDevCtl* expected = device;
    m_pActiveDevice.compare_exchange_strong(expected, nullptr);
    forgetDevice(device);
}

// Takes over page.option. With a session the ownership passes on to it; without one the record is
// freed here, since nobody else would do so. The caller must not use it afterwards in either case.
void QVScanController::sendImgInfoToMonitor(const device::QV_IMAGE_PROCESS_PARAMS& page) {
    if (QVScanSession* session = scanSession()) {
        session->sendImgInfoToMonitor(page);
        return;
    }
    std::free(page.option); // the page's option record belongs to the receiver
}

void QVScanController::occurScanError(uint32_t code) {
    if (QVScanSession* session = scanSession()) {
        session->occurScanError(code);
        return;
    }
    QVLOG_WARN("scan error 0x%x reported while no scan run is available.", code);
}

void QVScanController::scanComplete(bool isLastPage) {
    if (QVScanSession* session = scanSession()) session->scanComplete(isLastPage);
}

void QVScanController::incrementScannedPaperCount() {
    if (QVScanSession* session = scanSession()) session->incrementScannedPaperCount();
}

void QVScanController::clearNeedSendEndJob() {
    if (QVScanSession* session = scanSession()) session->clearNeedSendEndJob();
}

// Without a session this and the similar queries below answer with a neutral value: 0 for counts
// and results, and -1 for readCommonIntValue.
uint32_t QVScanController::scannedPaperCount() {
    QVScanSession* session = scanSession();
    return session ? session->scannedPaperCount() : 0;
}

uint32_t QVScanController::lastQVReturn() {
    QVScanSession* session = scanSession();
    return session ? uint32_t(session->lastResult()) : 0;
}

int QVScanController::checkCanContinueScan() {
    QVScanSession* session = scanSession();
    return session ? session->checkCanContinueScan() : 0;
}

int QVScanController::readCommonIntValue(int key) {
    QVScanSession* session = scanSession();
    return session ? session->readCommonIntValue(key) : -1;
}

// Returned by value under the lock, so a device thread never sees a half-written size while
// setA3PageSizeProperty runs.
device::QV_A3_PAGE_SIZE_PROPERTY QVScanController::a3PageSizeProperty() {
    std::lock_guard lock(m_stateMutex);
    return m_a3PageSize;
}

void QVScanController::setA3PageSizeProperty(const device::QV_A3_PAGE_SIZE_PROPERTY& property) {
    std::lock_guard lock(m_stateMutex);
    m_a3PageSize = property;
}

uint32_t QVScanController::imageServerFileIndex() {
    QVScanSession* session = scanSession();
    return session ? session->imageServerFileIndex() : 0;
}

// Gives the device layer only the four settings listed here. No value means that the key is not
// one of them, that no scan settings are loaded, or that the entry is missing, so a stored 0 can
// be told from an absent one.
std::optional<int64_t> QVScanController::profileCommonKeyValue(int key) {
    using namespace qv::config;
    if (key != kPcCSProcessMode && key != kPcContinueScan && key != kPcProfileID &&
        key != kPcLongPageSizeScan)
        return std::nullopt;
    std::lock_guard lock(m_stateMutex);
    if (m_dictScanSettings.isEmpty()) return std::nullopt;
    const QVariant value = m_dictScanSettings.value(pkey(key));
    if (!value.isValid()) return std::nullopt;
    return value.toLongLong();
}

// Answers only for a profile identifier stored as text. One stored as a number gives no value here
// and is read through profileCommonKeyValue.
std::optional<std::string> QVScanController::profileCommonKeyText(int key) {
    if (key != qv::config::kPcProfileID) return std::nullopt;
    std::lock_guard lock(m_stateMutex);
    if (m_dictScanSettings.isEmpty()) return std::nullopt;
    const QVariant value = m_dictScanSettings.value(qv::config::pkey(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

// The Wi-Fi connection is built only along with the USB layer, so without that layer the answer is
// null, as it is for tamarackDevice.
device::QVDevCtl* QVScanController::wifiDevice() {
    return m_wifiConnection ? m_wifiConnection->ravenDevice() : nullptr;
}

device::QVDevCtl* QVScanController::tamarackDevice() {
    return m_wifiConnection ? m_wifiConnection->tamarackDevice() : nullptr;
}

void QVScanController::postMonitorEvent(uint32_t code) {
    SendNotificationQueueToMonitor(int(code), 2);
}

// Copied under the lock, so the caller's string stays valid when the working folder changes.
std::string QVScanController::workingPath() {
    std::lock_guard lock(m_stateMutex);
    return m_strWorkingPath.toStdString();
}

// Turns the test-mode file into the record the device classes use. Missing keys become empty
// strings or 0, and hasDeviceInfo tells whether the device dictionary held anything at all.
std::optional<device::QVTestModeSettings> QVScanController::testModeSettings() {
    const auto settings = getQueltQvTestModePlistPathInfo();
    if (!settings) return std::nullopt;
    device::QVTestModeSettings s;
    s.rawFolderPath = settings->value(QStringLiteral("RawFolderPath")).toString().toStdString();
    s.serialNo = settings->value(QStringLiteral("SerialNo")).toString().toStdString();
    // Set by the presence of the key, whatever its value, just as in processFuncForTestMode.
    s.readInfoFromPlist = settings->contains(QStringLiteral("ReadInfoFromPlist"));
    const QVariantMap info = settings->value(QStringLiteral("DeviceInfoFromPlist")).toMap();
    s.hasDeviceInfo = !info.isEmpty();
    s.firmVersion = info.value(QStringLiteral("FirmVersion")).toString().toStdString();
    s.wifiDisable = info.value(QStringLiteral("WifiDisable")).toLongLong();
    s.deviceAreaCode = info.value(QStringLiteral("DeviceAreaCode")).toLongLong();
    s.scanErrorCode = info.value(QStringLiteral("ScanErrorCode")).toLongLong();
    // Only the exact value 1 counts; 2, for example, gives false.
    s.multiFeedOccur = info.value(QStringLiteral("MultiFeedOccur")).toInt() == 1;
    return s;
}

} // namespace qv::resident
