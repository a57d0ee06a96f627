// Connecting and releasing scanners on request: the automatic connection's information, one Wi-Fi
// scanner connected or released through the scan controller, the outcome of an automatic
// connection, the USB scanner of a type or serial number made the current device, and the release
// of the current scanner.

#include "ModelTable.h"
#include "Occupancy.h"
#include "PasswordItems.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "SettingCommands.h"

#include "QVLog/QVLog.h"
#include "qv/device/QVDevCtl.h"

namespace qv::resident {

namespace {

// Result codes of the network framework that the automatic connection reports.
constexpr uint32_t kWrongPasswordOpt = 0x20004;
constexpr uint32_t kWrongPassword = 0x20005;
constexpr uint32_t kAlreadyOccupied = 0x20006;
constexpr uint32_t kNotSupported = 0x30006;
// The user refused to release a keychain item.
constexpr int kKeychainAccessRefused = -25293;
// The Wi-Fi set-up tool's automatic connection.
constexpr int kWifiToolMode = 2;
constexpr int kNotConnected = 5;
// The scanner refused the stored authorisation code.
constexpr uint32_t kAuthCodeRefused = 0x4003;
enum : int { kFalconType = 17, kCondorType = 19, kPloverType = 50, kHarrierType = 51 };
constexpr int kDeviceDisconnectFailed = 4;
// Answers of the panel-screen check.
constexpr int kScreenPanelInUse = 2, kScreenFirstStep = 10, kScreenNotSet = 11;

// Sets the flag on every way out of a scope.
struct SetOnExit {
    bool& flag;
    ~SetOnExit() { flag = true; }
};

bool isOspreyCode(int t) {
    return t >= 40 && t <= 149 && (t < 50 || t > 52);
}

} // namespace

// ---- the automatic connection's information

QVariantMap QVUIController::getAutoConnectInfo() {
    const int autoConnect = m_config->commonValue(kComAutoConnectWifi).toInt() != 0 ? 1 : 0;
    const int specifiedIP = m_config->commonValue(kComSpecifiedIP).toInt() == 1 ? 1 : 0;
    QVariantMap info{{QLatin1String(kAutoConnectSpecifiedIP), specifiedIP},
                     {QLatin1String(kAutoConnectAutoConnect), autoConnect}};
    const QVariantMap scanner = m_config->commonValue(kComWifiInfo).toMap();
    if (scanner.isEmpty() || !scanner.contains(QStringLiteral("Ip"))) return info;
    const QString mac = scanner.value(QStringLiteral("MacAddress")).toString();
    auto answer = [&](const QVariantMap& s, const QString& password) {
        info.insert(QLatin1String(kAutoConnectScannerInfo), s);
        info.insert(QLatin1String(kAutoConnectScannerPassword), password);
        return info;
    };
    if (scanner.value(QStringLiteral("PassWordExist")).toInt() == 0) return answer(scanner, QString());
    if (m_scannerRecords.checkWhetherDeviceIsFALCON(mac))
        return answer(scanner, ScannerRecords::hostIdModelPassword());
    if (!m_scannerRecords.disconnectMacAddresses().contains(mac, Qt::CaseInsensitive)) {
        QString password;
        const int status = copyKeyChainPassword(&password, mac);
        if (status == 0) return answer(scanner, password);
        if (status != kKeychainAccessRefused) return answer(scanner, QString());
        m_scannerRecords.addDisconnectMacAddress(mac);
    }
    // The user refused the keychain: nothing is tried and nothing is asked again in this run.
    return answer(QVariantMap{{QStringLiteral("Ip"), QStringLiteral("0.0.0.0")}}, QString());
}

void QVUIController::setAutoConnectScannerInfo(const QVariantMap* description) {
    if (description) {
        m_config->setCommonValue(description->value(QStringLiteral("DeviceInfo_ScannerInfo")), kComWifiInfo);
        if (description->value(QStringLiteral("Wifi_Auto_Connected_Mode")).toInt() == kWifiToolMode)
            m_config->setCommonValue(1, kComSpecifiedIP);
    } else {
        m_config->removeCommonValue(kComWifiInfo);
    }
    m_config->saveConfig();
}

void QVUIController::setScannerInfo(const QVariantMap* info) {
    if (!info) {
        m_dictScannerInfo.clear();
        return;
    }
    m_dictScannerInfo = *info;
    m_dictScannerInfo.insert(QStringLiteral("ConnectStatus1"), QVariant::fromValue<qint16>(1));
    m_dictScannerInfo.insert(QStringLiteral("DeviceStatus"), 4);
}

// ---- one Wi-Fi scanner

std::optional<QString> QVUIController::passwordForScanner(const QVariantMap& scanner) {
    if (scanner.value(QStringLiteral("PassWordExist")).toInt() == 0) return QString();
    const QString mac = scanner.value(QStringLiteral("MacAddress")).toString();
    if (m_scannerRecords.checkWhetherDeviceIsFALCON(mac)) return ScannerRecords::hostIdModelPassword();
    QString password;
    if (copyKeyChainPassword(&password, mac) != 0) return std::nullopt;
    return password;
}

uint32_t QVUIController::connectToWifiByScannerInfo(const QVariantMap* scanner) {
    if (!scanner) return kCoordinatorFailure;
    const std::optional<QString> password = passwordForScanner(*scanner);
    if (!password) return kWrongPassword;
    return connectToSpecialDevice(scanner, &*password);
}

uint32_t QVUIController::connectToSpecialDevice(const QVariantMap* scanner, const QString* password) {
    if (!scanner) return kCoordinatorFailure;
    if (m_pScanController && m_pScanController->managerInstalled()) return kCoordinatorFailure;
    const QString pwd = password ? *password : QString();
    if (m_wifiDeviceChange) return m_wifiDeviceChange(true, *scanner, pwd);
    return m_pScanController ? m_pScanController->deviceChangeForWifi(true, *scanner, pwd)
                             : kCoordinatorFailure;
}

uint32_t QVUIController::disconnectWithSpecialDevice(const QVariantMap* scanner) {
    if (!scanner) return kCoordinatorFailure;
    if (m_wifiDeviceChange) return m_wifiDeviceChange(false, *scanner, QString());
    return m_pScanController ? m_pScanController->deviceChangeForWifi(false, *scanner, QString())
                             : kCoordinatorFailure;
}

void QVUIController::doWifiAutoConnected(const QVariantMap* outcome) {
    if (!outcome) return;
    const QVariantMap scanner = outcome->value(QStringLiteral("Wifi_Auto_Connected_Device_Info")).toMap();
    if (scanner.isEmpty()) return;
    const uint32_t code = outcome->value(QStringLiteral("Wifi_Auto_Connected_Error_Code")).toUInt();
    const bool wifiTool = outcome->value(QStringLiteral("Wifi_Auto_Connected_Mode")).toInt() == kWifiToolMode;
    auto removeWizardAddress = [this] {
        if (m_removeWizardAddress && !m_removeWizardAddress())
            QVLOG_WARN("the Wi-Fi tool's address stays in the wizard's file.");
    };
    if (code == kWrongPasswordOpt || code == kWrongPassword) {
        openPSWMessage();
        if (wifiTool) {
            m_dictWifiToolScannerInfo.clear();
            removeWizardAddress();
            return;
        }
        // A scanner whose password no longer works is forgotten.
        setScannerInfo(nullptr);
        setAutoConnectScannerInfo(nullptr);
        m_scannerRecords.setEnabledScannerListWithConnectedInfo(&scanner, 0, true);
        return;
    }
    if (code == kAlreadyOccupied) return;
    if (code == kNotSupported) {
        const QString password = outcome->value(QStringLiteral("Wifi_Auto_Connected_PassWord")).toString();
        connectToSpecialDevice(&scanner, &password);
    }
    if (wifiTool) removeWizardAddress();
}

int QVUIController::getScannnerConnectStatusUSBorWIFI() const {
    if (!m_pScanController || !m_pScanController->activeDevice() || !m_isUIDeviceConnected) return 0;
    return m_pScanController->isWifiConnected() ? 2 : 1;
}

// ---- USB

QVariantList QVUIController::getDeviceTypeFromUSBPort() const {
    QVariantList types;
    if (!m_pScanController) return types;
    for (const device::QV_REG_DEVICE& entry : m_pScanController->usbDeviceList())
        types << connection::getDeviceType(entry.productId);
    return types;
}

QVariantList QVUIController::getNewDeviceFromUSBPort() {
    QVariantList types;
    QVScanController* scan = m_pScanController;
    if (!scan) return types;
    const std::vector<device::QV_REG_DEVICE> present = scan->usbDeviceList();
    // The connected scanner's type when the configuration has no record of its serial number.
    const auto addCurrentIfUnknown = [&] {
        device::QVDevCtl* current = scan->activeDevice();
        if (!current) return;
        const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(current);
        if (!serial || !m_config->hasDeviceRecord(*serial)) types << int(current->HardwareType());
    };
    if (present.size() == 1) {
        if (!scan->activeDevice()) {
            m_isNeedDoUIDeviceChange = false;
            if (scan->DoAddDeviceForDeviceList(present.front()) == 0) addCurrentIfUnknown();
            if (scan->activeDevice()) disconnectWithCurrentDevice();
            m_isNeedDoUIDeviceChange = true;
        } else if (getScannnerConnectStatusUSBorWIFI() == 1) {
            addCurrentIfUnknown();
        }
    } else {
        for (const device::QV_REG_DEVICE& entry : present)
            types << connection::getDeviceType(entry.productId);
    }
    return types;
}

int QVUIController::checkAndConnectDeviceByUSB(int hardwareType, const QString* serial) {
    QVScanController* scan = m_pScanController;
    if (!scan) return kUsbNoScanner;
    const SetOnExit restore{m_isNeedDoUIDeviceChange};
    if (g_bNoDeviceMode.load() == 1) {
        // No scanner is needed: the stand-in arrives as the scanner of the type.
        const uint32_t rc = scan->connectDeviceForNoDeviceMode(uint8_t(hardwareType), true);
        if (rc != 0) return kUsbNoScanner;
        if (serial && !serial->isEmpty()) scan->m_serialByType[uint8_t(hardwareType)] = *serial;
        return kUsbConnected;
    }
    const std::vector<device::QV_REG_DEVICE> present = scan->usbDeviceList();
    if (present.empty()) return kUsbNoScanner;
    int noted = kUsbNoScanner;
    bool found = false;
    for (const device::QV_REG_DEVICE& entry : present) {
        if (connection::getDeviceType(entry.productId) != hardwareType) {
            noted = kUsbOtherType;
            continue;
        }
        m_isNeedDoUIDeviceChange = false;
        if (scan->DoAddDeviceForDeviceList(entry) != 0 || !scan->activeDevice()) continue;
        const std::optional<QString> connected = ScannerRecords::serialNoOfDevice(scan->activeDevice());
        if (!serial || serial->isEmpty() || (connected && *connected == *serial)) {
            found = true;
            break;
        }
        // The scanner of the type with another serial number is released again.
        noted = kUsbOtherSerial;
        if (device::QVDevCtl* wrong = scan->deviceObjectForType(hardwareType)) {
            const uint32_t rc = scan->releaseUsbDevice(wrong);
            if (rc != 0) {
                QVLOG_WARN("disconnect with device failed:%d", int(rc));
                return kUsbOtherSerial;
            }
        }
    }
    if (!found) return noted;
    const std::optional<QString> connected = ScannerRecords::serialNoOfDevice(scan->activeDevice());
    if (!connected || connected->isEmpty()) return kUsbNoScanner;
    scan->m_serialByType[uint8_t(hardwareType)] = *connected;
    if (!m_config->hasDeviceRecord(*connected)) return kUsbNoRecord;
    doUIDeviceConnectByUSB();
    return kUsbConnected;
}

int64_t QVUIController::doUIDeviceConnectByUSB() {
    const SetOnExit restore{m_isNeedDoUIDeviceChange};
    QVScanController* scan = m_pScanController;
    if (!scan || !scan->activeDevice()) {
        QVLOG_WARN("There is not device connected.");
        return int64_t(kCoordinatorFailure);
    }
    const int type = scan->m_ucHardWareType;
    bool usable = true;
    if (isCloudCapableModel(type)) usable = !(isMobileOccupy() || isDeviceQCloudOccupied());
    device::QVDevCtl* device = scan->deviceObjectForType(type);
    if (!device || !device->Driver()) return 0;
    m_isNeedDoUIDeviceChange = true;
    return deviceChange(connection::getDeviceType(device->Driver()->ProductID()), usable,
                        isOspreyCode(type) ? 1 : m_iOccupyStatus);
}

int QVUIController::addDeviceByUSB(int hardwareType, const QString* serial) {
    QVScanController* scan = m_pScanController;
    if (!scan) return kUsbAddNothing;
    const SetOnExit restore{m_isNeedDoUIDeviceChange};
    int noted = kUsbAddNothing;
    for (const device::QV_REG_DEVICE& entry : scan->usbDeviceList()) {
        if (connection::getDeviceType(entry.productId) != hardwareType) {
            noted = kUsbAddOtherType;
            continue;
        }
        noted = kUsbAddNothing;
        m_isNeedDoUIDeviceChange = false;
        if (scan->DoAddDeviceForDeviceList(entry) != 0 || !scan->activeDevice()) continue;
        const std::optional<QString> connected = ScannerRecords::serialNoOfDevice(scan->activeDevice());
        if (serial && !serial->isEmpty() && connected != *serial) {
            if (const uint32_t rc = disconnectWithCurrentDevice(); rc != 0) {
                QVLOG_WARN("disconnect with device failed:%d", int(rc));
                break;
            }
            continue;
        }
        if (isCloudCapableModel(hardwareType) && (isMobileOccupy() || isDeviceQCloudOccupied())) {
            disconnectWithCurrentDevice();
            return kUsbAddHeld;
        }
        if (const int64_t rc = doUIDeviceConnectByUSB(); rc != 0) {
            QVLOG_WARN("connect with device failed:%d", int(rc));
            return kUsbAddNothing;
        }
        return kUsbAdded;
    }
    return noted;
}

int QVUIController::checkAndSetDeviceScreen(int t, int* state) {
    m_bIsDeviceSetupSkip = false;
    QVScanController* scan = m_pScanController;
    if (!scan || !scan->activeDevice() || scan->isWifiConnected()) return 0;
    const int connected = scan->m_ucHardWareType;
    if (connected != kFalconType && connected != kCondorType && connected != kHarrierType) return 0;
    if (!connection::isPanelOccupy(scan->occupancyState())) return 0;
    if (t == kFalconType) {
        // Falcons before this firmware have no set-up wizard on their panel. The scanner asked about
        // is the connected one, whether or not the user interface shows it yet (the set-up wizard's
        // new scanner is not shown before it is added).
        const std::optional<QString> firmware =
            connected == kFalconType ? ScannerRecords::firmwareOfDevice(scan->activeDevice()) : std::nullopt;
        if (!firmware || *firmware < u"0U00") return 0;
    }
    uint32_t mode = 0;
    if (scan->getWizardMode(&mode) != 0) return 0;
    if (state) *state = int(mode);
    switch (mode) {
    case 1:
        return kScreenFirstStep;
    case 2: {
        connection::QVSettingCommands* commands = settingCommands();
        if (!commands || commands->DoSetWizardMode(16) != 0) return kScreenNotSet;
        commands->DoUpdateProfileModeWithPublicParam();
        m_bIsDeviceSetupSkip = true;
        return 0;
    }
    case 3:
        return t == kHarrierType ? kScreenPanelInUse : kScreenNotSet;
    default:
        return 0;
    }
}

void QVUIController::connectDeviceBySerialNumber(const QString* serial, ConnectDone done) {
    if (!serial) {
        done(kCoordinatorFailure);
        return;
    }
    const int type = m_config->deviceValue(kDevDeviceType, *serial).toInt();
    if (checkAndConnectDeviceByUSB(type, serial) == kUsbConnected) {
        done(0);
        return;
    }
    checkAndConnectDeviceByWifi(type, *serial, [done](bool ok) { done(ok ? 0 : kNotConnected); });
}

void QVUIController::reportHeldElsewhere(const QVariantMap& scanner, const QString& serial) {
    const QVariantMap description{
        {QStringLiteral("DeviceInfo_HardwareType"),
         m_pScanController ? m_pScanController->m_ucHardWareType.load() : 0},
        {QStringLiteral("DeviceInfo_DeviceConnect"), 0},
        {QStringLiteral("DeviceInfo_Status"), 0},
        {QStringLiteral("DeviceInfo_NetworkQuvindraName"), scanner.value(QStringLiteral("Name"))},
        {QStringLiteral("DeviceInfo_ScannerInfo"), scanner},
        {QStringLiteral("Wifi_Auto_Connected_Mode"), 0}};
    deviceChangeWifi(&description, true);
    m_config->setDeviceValue(scanner.value(QStringLiteral("MacAddress")), kDevMacAddress, serial);
    m_config->setDeviceValue(scanner.value(QStringLiteral("Name")), kDevDeviceName, serial);
}

uint32_t QVUIController::updateUIForSingleModeWifi(const QVariantMap* scanner) {
    assert(isMainThread());
    constexpr uint32_t kNoScanner = 0xF0000001;
    if (!scanner || !scanner->contains(QStringLiteral("SerialNo"))) return kNoScanner;
    const QString serial = scanner->value(QStringLiteral("SerialNo")).toString();
    const int type = m_config->deviceValue(kDevDeviceType, serial).toInt();
    saveSelectDeviceSerNo(serial);
    connection::QVWifiAutoConnect* autoConnect =
        m_pScanController ? &m_pScanController->wifiAutoConnect() : nullptr;
    const QVariantMap description{
        {QStringLiteral("DeviceInfo_HardwareType"), type},
        {QStringLiteral("DeviceInfo_DeviceConnect"), false},
        {QStringLiteral("DeviceInfo_Status"), 0},
        {QStringLiteral("DeviceInfo_NetworkQuvindraName"), scanner->value(QStringLiteral("Name"))},
        {QStringLiteral("DeviceInfo_ScannerInfo"), *scanner},
        {QStringLiteral("Wifi_Auto_Connected_Mode"), autoConnect ? autoConnect->status() : 0}};
    deviceChangeWifi(&description, true);

    m_config->setDeviceValue(scanner->value(QStringLiteral("MacAddress")), kDevMacAddress, serial);
    m_config->setDeviceValue(scanner->value(QStringLiteral("Name")), kDevDeviceName, serial);
    if (m_config->createDefaultProfilesByProfileSync(serial))
        checkAndOpenDefaultProfileWindow(defaultProfileMessageText());
    if (type == 51 || type == 17 || type == 19) {
        if ((type == 17 || type == 19) && !m_config->isDeviceSingleMode(serial)) {
            checkAndOpenDeviceModeChangedWindow(2, serial);
            m_config->setDeviceValue(2, kDevDeviceMode, serial);
        }
        m_config->updateProfilesByDeviceMode(serial);
        m_config->removeInvalidProfiles();
    }
    m_config->saveConfig();
    updateMonitorStatus();
    if (m_MonitorStatus != 7 && m_MonitorStatus != 9) {
        if (homeRunning())
            sendDeviceOnToDazu(serial);
        else if (!wizardRunning() && m_config->commonValue(kComAutoStart).toInt() == 1)
            launchDazuWithShowOption(2);
    }
    if (m_pScanController)
        m_pScanController->startAutoConnect(m_pScanController->autoConnectInfo(), false, 0);
    return 0;
}

void QVUIController::checkAndConnectDeviceByWifi(int type, const QString& serial,
                                                 std::function<void(bool)> done) {
    if (serial.isEmpty() || !isCloudCapableModel(type)) {
        done(false);
        return;
    }
    std::weak_ptr<int> alive = m_addProfileAlive;
    searchAndGetDeviceInfoByWifi(
        serial, [this, alive, type, serial, done = std::move(done)](const std::optional<QVariantMap>& found) {
            if (!alive.lock() || !found) {
                done(false);
                return;
            }
            const QVariantMap& scanner = *found;
            const bool falconOrCondor = type == kFalconType || type == kCondorType;
            const bool single = scanner.value(QStringLiteral("DeviceSingleMode")).toBool();
            if (((single && falconOrCondor) || type == kPloverType) &&
                scanner.value(QStringLiteral("HostID")).toULongLong() != m_hostIdForBracken) {
                // The scanner belongs to another computer.
                reportHeldElsewhere(scanner, serial);
                if (falconOrCondor) {
                    const int mode = m_config->deviceValue(kDevDeviceMode, serial).toInt();
                    if (mode != 2 && mode != 3) {
                        QVLOG_NOTICE("the scanner %s is now in single mode.", qUtf8Printable(serial));
                        m_config->setDeviceValue(2, kDevDeviceMode, serial);
                    }
                    m_config->removeInvalidProfiles();
                }
                m_config->saveConfig();
                done(true);
                return;
            }
            const uint32_t rc = connectToWifiByScannerInfo(&scanner);
            if (rc == 0) {
                done(true);
                return;
            }
            if (rc == kAuthCodeRefused && (type == kPloverType || type == kHarrierType)) {
                // The scanner refused the stored authorisation code: it is dropped and asked for anew.
                reportHeldElsewhere(scanner, serial);
                if (m_pScanController) m_pScanController->authKeys().remove(serial);
                m_config->saveConfig();
                done(true);
                return;
            }
            done(false);
        });
}

void QVUIController::connectDeviceByIP(const QString* address, const QString& serial, bool force,
                                       ConnectByIPDone done) {
    if (!address || address->isNull()) {
        QVLOG_WARN("strIP is nil");
        done(1, QString());
        return;
    }
    std::weak_ptr<int> alive = m_addProfileAlive;
    searchAndGetDeviceInfoByIP(
        *address, serial,
        [this, alive, serial, force, done = std::move(done)](const std::optional<QVariantMap>& found) {
            if (!alive.lock() || !found) {
                done(1, QString());
                return;
            }
            const QVariantMap& scanner = *found;
            const int type =
                connection::hardwareTypeOfProductName(scanner.value(QStringLiteral("ProductID")).toString());
            const bool falconOrCondor = type == kFalconType || type == kCondorType;
            const bool single = scanner.value(QStringLiteral("DeviceSingleMode")).toBool();
            const QString serialNo = scanner.value(QStringLiteral("SerialNo")).toString();
            if (!force) {
                const int status = scanner.value(QStringLiteral("DeviceStatus")).toInt();
                if (single && falconOrCondor && (status == 2 || status == 4)) {
                    QVariantMap info;
                    QString user;
                    if (m_pScanController && m_pScanController->DoGetHostIDInfo(&info, scanner) == 0)
                        user = info.value(QStringLiteral("UserName")).toString();
                    done(3, user);
                    return;
                }
                if (type == kHarrierType && isHarrierHeldByOther(scanner)) {
                    done(3, QString());
                    return;
                }
            }
            auto authRefused = [&] {
                if (m_pScanController) m_pScanController->authKeys().remove(serialNo);
                done(6, QString());
            };
            if (type == kHarrierType) {
                m_isNeedDoUIDeviceChange = false;
                const uint32_t first = connectToWifiByScannerInfo(&scanner);
                if (first == kAuthCodeRefused) {
                    m_isNeedDoUIDeviceChange = true;
                    authRefused();
                    return;
                }
                disconnectWithSpecialDevice(&scanner);
                m_isNeedDoUIDeviceChange = true;
                if (first != 0) {
                    done(4, QString());
                    return;
                }
            }
            const uint32_t rc = connectToWifiByScannerInfo(&scanner);
            if (rc == kAuthCodeRefused) {
                authRefused();
                return;
            }
            const bool nothingAdded =
                getScanIntValueWithType(4) == 0 &&
                ((falconOrCondor && single) || type == kPloverType || type == kHarrierType);
            done(nothingAdded ? 4 : (rc == 0 ? 0 : 1), QString());
        });
}

bool QVUIController::isHarrierHeldByOther(const QVariantMap& scanner) const {
    static const QStringList kOpenModes{QStringLiteral("profile display mode : all user"),
                                        QStringLiteral("profile display mode : specified user"),
                                        QStringLiteral("profile display mode : stand alone")};
    if (kOpenModes.contains(scanner.value(QStringLiteral("ProfileDisplayMode")).toString())) return false;
    const QString host = scanner.value(QStringLiteral("SelectHostID")).toString().toUpper();
    if (host == QString(32, QLatin1Char('0')) || host == QString(32, QLatin1Char('F'))) return false;
    if (host == m_config->commonValue(kComUserID).toString()) return false;
    return host.compare(m_config->accountId(), Qt::CaseInsensitive) != 0;
}

// ---- releasing the current scanner

uint32_t QVUIController::releaseCurrent(bool cloudToo) {
    QVScanController* scan = m_pScanController;
    device::QVDevCtl* device = scan ? scan->activeDevice() : nullptr;
    if (!device) return 0;
    const int type = scan->m_ucHardWareType;
    if (cloudToo && scan->cloudDeviceLocation() != 0) {
        scan->deviceChangeForCloud(false, uint8_t(type));
        return 0;
    }
    if (scan->isWifiConnected()) {
        const QVariantMap scanner = m_config->commonValue(kComWifiInfo).toMap();
        if (disconnectWithSpecialDevice(&scanner) != 0) {
            QVLOG_WARN("disconnect with device failed.");
            return kDeviceDisconnectFailed;
        }
        return 0;
    }
    const uint32_t rc = scan->releaseUsbDevice(scan->deviceObjectForType(type));
    if (rc != 0) QVLOG_WARN("disconnect with device failed:%d", int(rc));
    return rc;
}

uint32_t QVUIController::disconnectWithCurrentDevice() {
    const uint32_t rc = releaseCurrent(true);
    m_isNeedDoUIDeviceChange = true;
    return rc;
}

uint32_t QVUIController::disconnectDeviceBySerialNumber(const QString& serial) {
    const SetOnExit restore{m_isNeedDoUIDeviceChange};
    QVScanController* scan = m_pScanController;
    if (!scan || !scan->activeDevice()) {
        QVLOG_WARN("There is no device connect.");
        return 0;
    }
    const std::optional<QString> current = ScannerRecords::serialNoOfDevice(scan->activeDevice());
    const QString known = current ? *current : scan->getCurrentDeviceSerialNumber(scan->m_ucHardWareType);
    if (known != serial) {
        QVLOG_WARN("The device to disconnect is not connecting now.");
        return kDeviceDisconnectFailed;
    }
    return releaseCurrent(false);
}

int QVUIController::getWifiScannerIntensity() const {
    return m_pScanController ? m_pScanController->getWifiScannerIntensity() : -1;
}

void QVUIController::checkAndRemoveWifiToolScannerInfo(const QString& serialNo) {
    if (m_dictWifiToolScannerInfo.isEmpty()) return;
    QString registered;
    const QString mac = m_dictWifiToolScannerInfo.value(QStringLiteral("AutoConnectInfo_ScannerInfo"))
                            .toMap()
                            .value(QStringLiteral("MacAddress"))
                            .toString();
    if (connection::getSerialNoWithMacAddress(mac, &registered) != 0 || registered != serialNo) return;
    m_dictWifiToolScannerInfo.clear();
    if (m_removeWizardAddress && !m_removeWizardAddress())
        QVLOG_WARN("the Wi-Fi tool's address stays in the wizard's file.");
}

} // namespace qv::resident
