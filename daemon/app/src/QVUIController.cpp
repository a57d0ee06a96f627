/*
 * Keeps the daemon's view of the connected scanner, the running scan and the open windows, and
 * passes it to the home application, the set-up wizard, the menu bar and the scan database. USB
 * changes come in through deviceChange and network changes through deviceChangeWifi: both update
 * the stored device record, tell the other programs and end in connectedTail or departureTail.
 * Requests from those programs enter at doWithReceiveXPCMessage, which runs the handler registered
 * for the action. Scanned content leaves through sendScanFileToDBResident. The device changes and
 * the request dispatch must run on the main thread.
 */
#include "QVUIController.h"

#include "Alerts.h"
#include "ConfigActions.h"

#include "ExtAppFiles.h"
#include "InternalEvents.h"
#include "ModelTable.h"
#include "QVScanController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"
#include "UserNotify.h"
#include "XpcVocabulary.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVDevTypes.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cassert>

namespace qv::resident {

// Stays null until construct() has got through its windows, and the destructor clears it again, so
// readers must expect null.
QVUIController* g_pUIController = nullptr;

namespace {

const QString kKeyDevices = QStringLiteral("Devices");
const QString kKeyProfiles = QStringLiteral("Profiles");
const QString kKeySelectDevice = QStringLiteral("SelectDevice");
const QString kKeyDeviceSerialNo = QStringLiteral("DeviceSerialNo");
const QString kKeyState = QStringLiteral("State");
// Name of the distributed notification that sendDeviceStateChangeToMenubar posts; the menu bar is
// told this way and not over XPC.
constexpr char kMenubarStateChange[] = "ACTION_MENUBAR_SELDEVICE_STATECHANGE";
// The mark doubles as a countdown: updateSingOccupyStatus lowers it by one for each search result
// that lacks the selected scanner, so 5 reaches 0 after five such results if nothing sets it again
// meanwhile.
constexpr int kSingleOccupyMarked = 5;
// Position of the selected serial number in the main configuration. saveSelectDeviceSerNo and
// getSelectDeviceSerNo must use the same one.
constexpr int kMainConfigSelectedSerial = 7;

// Runs parallel to kWindowErrors: construct() uses one index for both, so the two lists need the
// same order and length. The names go to the window factory exactly as written here.
const char* const kWindows[] = {"scan window", "crop message window", "waitting window", "AIOCR window",
                                "m_wifiSettingController"};
const char* const kWindowErrors[] = {"init scan window error.", "init crop message window error.",
                                     "init waitting window error.", "init AIOCR window error.",
                                     "init m_wifiSettingController failed."};

// Both ends belong to the range: between(39, 32, 39) is true.
bool between(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

} // namespace

// 172 is the combined code that devicesOfMultiDeviceType splits into 32 and 40, so it counts with
// the 32 to 39 family.
bool isBatteryModel(int t) {
    return between(t, 32, 39) || t == 172;
}
bool isPanelModel(int t) {
    return t == 17 || t == 19 || t == 51;
}
// Covers the battery and panel models, types 16 and 50, and the combined codes 156 (16 with 40)
// and 172 (32 with 40).
bool isCloudCapableModel(int t) {
    return t == 16 || t == 17 || t == 19 || between(t, 32, 39) || t == 50 || t == 51 || t == 156 || t == 172;
}

QVUIController::QVUIController(QVMonitorConfig* config, QVXPCController* xpc)
    : m_config(config), m_xpc(xpc), m_scannerRecords(config, ScannerRecords::defaultPlaces()),
      m_wizardRunning([] { return isAppLaunchedByBundleID(bundleIdWizard()); }),
      m_homeRunning([] { return isAppLaunchedByBundleID(bundleIdHome()); }) {
    // Cleared here and set in construct(), so code that goes through the global pointer does not
    // meet a half-built controller.
    g_pUIController = nullptr;
    installSettingsHandlers();
    installDeviceRowHandlers();
    installAddProfileHandlers();
    installScanWindowCloudHandlers();
    installNetworkTimeHandlers();
    // The lookup captures this, which holds because the records are a member and end with the
    // controller. It asks for the scan controller at each call, so that one may be set later.
    m_scannerRecords.setDeviceLookup([this](int type, bool) { return connectedDeviceOfType(type); });
    // The store tells when it made a scanner's default profiles: the wizard's addition shows it.
    if (m_config)
        m_config->setDefaultProfileMessageSink([this](bool on) { m_isShowDefaultProfileMessage = on; });
}

// Gives the scan controller's active device when its type matches exactly, else nullptr. The null
// test has to come first because the tests after it call into the device.
device::QVDevCtl* QVUIController::connectedDeviceOfType(int hardwareType) const {
    device::QVDevCtl* dev = m_pScanController ? m_pScanController->activeDevice() : nullptr;
    // The scanner must be open and held neither by a mobile device nor by the cloud service (the
    // status of its last device change is no such hold: a USB arrival reports 1). The set-up
    // wizard reads it while the user interface does not show it yet.
    if (dev == nullptr || dev->HardwareType() != hardwareType || !dev->DeviceOpened() || isMobileOccupy() ||
        isDeviceQCloudOccupied())
        return nullptr;
    return dev;
}

// The order matters. The timer and the authentication thread stop while the members they use still
// exist, and the Wi-Fi controller, which was built with a reference to this object, goes before
// the rest. The configuration comes from outside and may live longer, so its message sink, which
// captures this, is emptied. The global pointer is cleared only if it still names this object.
QVUIController::~QVUIController() {
    timerScanStopTimer(); // no tick may reach a controller that has gone
    cancelGetAuthInfoThread();
    m_wifiSettingController.reset(); // its search waits for nothing more
    m_authAlive.reset();             // an outcome still queued for the main thread finds the controller gone
    if (m_config) m_config->setDefaultProfileMessageSink({});
    if (g_pUIController == this) g_pUIController = nullptr;
}

// Replaces both checks at once, in place of the constructor's look-up by bundle ID.
void QVUIController::setProgramChecks(std::function<bool()> wizard, std::function<bool()> home) {
    m_wizardRunning = std::move(wizard);
    m_homeRunning = std::move(home);
}

namespace {
// A function-local static is built on first use, so the factory can be set before there is a
// controller and whatever the order of static initialisation.
CheckScanMessageLinkFactory& checkScanMessageLinkFactory() {
    static CheckScanMessageLinkFactory factory;
    return factory;
}
} // namespace

// The factory is read in construct(), so setting it later has no effect on a controller already
// constructed.
void QVUIController::setCheckScanMessageLinkFactory(CheckScanMessageLinkFactory factory) {
    checkScanMessageLinkFactory() = std::move(factory);
}

void QVUIController::closeCheckScanMessageWindow() {
    if (m_pCheckScanMessageController) m_pCheckScanMessageController->closeCheckScanMessageWindow();
}

// Makes the message link, then asks the window factory for each name in kWindows. At the first
// refusal it logs the matching error and leaves, so g_pUIController stays null and the remaining
// windows are not asked for. Without a window factory the loop passes and the pointer is set.
int QVUIController::construct() {
    if (const CheckScanMessageLinkFactory& factory = checkScanMessageLinkFactory())
        m_pCheckScanMessageController = factory(this);
    // A missing scan controller counts as having no manager installed, so the message application
    // is launched in that case too.
    if (m_pCheckScanMessageController && !(m_pScanController && m_pScanController->managerInstalled()))
        m_pCheckScanMessageController->launchCheckScanMessageApplication();
    for (size_t i = 0; i < std::size(kWindows); ++i) {
        if (m_windowFactory && !m_windowFactory(kWindows[i])) {
            QVLOG_WARN("%s", kWindowErrors[i]);
            return 0;
        }
    }
    g_pUIController = this;
    return 0;
}

// ---- device change

int QVUIController::deviceChange(int hardwareType) {
    // After an application exit error no event is queued and the caller gets the failure code.
    if (m_bAppExitError) return int(kCoordinatorFailure);
    (void)hardwareType;
    // The event carries no hardware type, so whoever handles it has to look the scanner up.
    SendNotificationQueueToMonitor(int(fourCharCode("dvcg")), 2);
    return 0;
}

// Missing keys read as 0 or false, so an empty map means that type 0 has left with status 0. Only
// a null map is refused, with -50.
int QVUIController::deviceChangeWithInfo(const QVariantMap* info) {
    if (!info) return -50;
    return deviceChange(info->value(QStringLiteral("DeviceChange_HardWareType")).toInt(),
                        info->value(QStringLiteral("DeviceChange_IsDeviceConnect")).toBool(),
                        info->value(QStringLiteral("DeviceChange_Status")).toInt(),
                        info->value(QStringLiteral("DeviceChange_IsSingleOccupy")).toBool());
}

int QVUIController::deviceChange(int hardwareType, bool connected, int status) {
    return deviceChange(hardwareType, connected, status, false);
}

// Creates and saves the scanner's record before reporting the arrival. Otherwise deviceChange
// would find no record, post "scbu" and stop, unless the wizard is waiting for a USB connection.
int QVUIController::noDeviceArrival(int hardwareType, const QString& serial) {
    if (!m_config->hasDeviceRecord(serial)) {
        m_config->checkAndAddDefaultDeviceProfiles(hardwareType, serial);
        m_config->saveConfig();
    }
    return deviceChange(hardwareType, true, 1);
}

int QVUIController::connectStatus(const QString& serial) const {
    return m_config->deviceConnectStatus(serial);
}

void QVUIController::showUnknownDeviceNotice() {
    QVUserNotificaton notification;
    notification.setInformativeText(localizedString(QStringLiteral("UnknownDeviceTypeMessageContent")));
    notification.setType(kDeviceMessageNotificationType);
    QVNotificationContorller::sharedInstance()->showUserNotification(notification);
}

// Handles a USB arrival (A true) or departure of type T; S is the occupancy status and O asks for
// the single-occupy mark. The flags of the previous connection are reset first, even when the
// change is then dropped. It ends early in four cases: a change to be skipped, an unknown type, a
// scanner without a record, and a departure when no scanner was shown. Otherwise the state is
// updated, "dvcg" is queued and one of the two tails runs.
int QVUIController::deviceChange(int T, bool A, int S, bool O) {
    assert(isMainThread());
    m_bDeviceWifiDisconnect = false;
    m_isProfileSyncSuccessed = false;
    m_isDeviceReserve = false;
    m_bIsBatteryLow = false;
    if (m_pScanController) m_pScanController->setSingleOccupy(0);

    // The flag works once: cleared, it makes the next change pass without effect on the user
    // interface, and it is set again here so the one after is handled. The status is still kept.
    if (!m_isNeedDoUIDeviceChange) {
        m_isNeedDoUIDeviceChange = true;
        m_iOccupyStatus = S;
        return 0;
    }
    // The type is narrowed to one byte for this call. Without a scan controller the serial number
    // is a null string.
    const QString serial =
        m_pScanController ? m_pScanController->getCurrentDeviceSerialNumber(uint8_t(T)) : QString();
    // Occupation by a mobile device or the cloud service is known only to the network connection.
    const bool occupiedElsewhere = false;
    // Becomes true only after an arrival has been taken in fully; it then picks connectedTail over
    // departureTail.
    bool N = false;

    if (A && !isKnownHardwareType(T)) {
        // A type of no table would be taken for another model's settings: the scanner is not used.
        QVLOG_ERROR("The connected scanner reports device type %d, which this version does not know; it is "
                    "not used.",
                    T);
        m_isUIDeviceConnected = false;
        showUnknownDeviceNotice();
        return 0;
    }
    if (A || occupiedElsewhere) {
        // A scanner with no record, while no wizard waits for it, is not set up here: "scbu" is
        // posted with its type and nothing is stored. When the wizard is waiting, the record is
        // made just below instead.
        if (!m_config->hasDeviceRecord(serial) && !m_bWaitDeviceConnectWithUSB) {
            m_isUIDeviceConnected = false;
            const QVariantMap info{{QStringLiteral("USB Device Type"), T}};
            SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("scbu")), 2, &info);
            return 0;
        }
        // Must come before the setDeviceValue calls, so that a new scanner has a record for them
        // to write to.
        m_config->checkAndAddDefaultDeviceProfiles(T, serial);
        // The set-up wizard waiting for this USB connection hears that the scanner is being set up:
        // its waiting page can no longer be left.
        if (A && m_bWaitDeviceConnectWithUSB)
            m_xpc->sendXPCMessage(ROW_DEVICE_SYNC, QVariantMap{{QStringLiteral("ACTION"),
                                                                QStringLiteral("ACTION_DEVICE_SYNC")}});
        // 0 stands for a USB connection; deviceChangeWifi writes 1 in the same place.
        m_config->setDeviceValue(0, kDevLastConnectMode, serial);
        // This and the next value are put back to false at each connection, so nothing is carried
        // over from an earlier one.
        m_config->setDeviceValue(false, kDevAEDevice, serial);
        m_config->setDeviceValue(false, kDevSupportLongPage, serial);
        if (isPanelModel(T) || T == 50 || T == 52)
            QVLOG_NOTICE("the model-specific connection steps of hardware type %d are not available.", T);
        m_isProfileSyncFailed = false;
        // Saved before the home application is told, because the message it gets is built from the
        // stored devices and profiles.
        m_config->saveConfig();
        m_isUIDeviceConnected = true;
        updateMonitorStatus();
        // The status was refreshed on the line above. With 7 (a scan is running) or 9 (an error or
        // one of the windows ranked with it), the home application is neither told nor started,
        // but the selection and the menu bar are still updated.
        if (m_MonitorStatus != 7 && m_MonitorStatus != 9) {
            // The message may open for types 51 and 52, provided no USB wait is on or the daemon
            // started that wait itself. Type 52 with the wait on and the daemon's flag off gives
            // false; with both on it gives true; type 40 gives false in each case.
            openDefaultProfileMessageIfMade(
                (T == 51 || T == 52) &&
                (m_bWaitDeviceConnectWithUsbAutoByResident || !m_bWaitDeviceConnectWithUSB));
            m_bWaitDeviceConnectWithUsbAutoByResident = false;
            // A running home application gets the full state. If it is not running, it is started
            // at page 2, but only when the wizard is not running either and the automatic start
            // setting is 1.
            if (homeRunning()) {
                sendDeviceOnToDazu(serial);
            } else if (!wizardRunning() && m_config->commonValue(kComAutoStart).toInt() == 1) {
                launchDazuWithShowOption(2);
            }
        }
        // Saved before the menu bar is told, so a program that asks for the selection on hearing
        // the news gets this scanner.
        saveSelectDeviceSerNo(serial);
        sendDeviceStateChangeToMenubar(serial);
        if (A) openDeviceChangeMessage(createDeviceChangeMessage(nullptr, 14));
        N = A;
    } else {
        // The mark was cleared at the top, so O alone decides here. With S = 0 and O = true the
        // mark becomes 5, the test below sees it above 0, and the scanner stays shown as
        // connected.
        if (O && m_pScanController) m_pScanController->setSingleOccupy(kSingleOccupyMarked);
        // Status 2 keeps the scanner shown as connected although it is not available over this
        // connection.
        if (S == 2) {
            m_isUIDeviceConnected = true;
        } else if (m_pScanController && m_pScanController->isSingleOccupy() > 0) {
            m_isUIDeviceConnected = true;
        } else {
            // A second departure in a row ends here: no event is queued and no tail runs.
            if (!m_isUIDeviceConnected) return 0;
            m_isUIDeviceConnected = false;
        }
        N = false;
    }

    // Cloud status: the cloud function and the battery of a scanner are read by the network
    // connection; without it no status applies.
    int Q = 0;
    // Battery readings belong to one connection, so they are dropped on arrival and departure
    // alike; the battery message is allowed again only after an arrival.
    if (isBatteryModel(T)) {
        m_bBatteryMessageCanShow = N && !occupiedElsewhere;
        m_dicBatteryInfo.clear();
    }
    // Queues "dvcg" before the tail runs. Its result is what the caller gets, whatever the tail
    // does.
    const int result = deviceChange(T);
    m_iOccupyStatus = S;
    if (N)
        connectedTail(T, serial);
    else
        departureTail(T, serial, true);
    // Q is 0 here, and sendCloudStatus sends nothing for 0.
    sendCloudStatus(Q);
    return result;
}

// The firmware check starts for each type; the profile order mark is reset and saved for type 51
// alone.
void QVUIController::connectedTail(int T, const QString& serial) {
    startFirmUpdateCheckAfterConnection();
    if (T != 51) return;
    m_config->setDeviceValue(false, kDevProfileOrderUpdate, serial);
    m_config->saveConfig();
}

// Ends a connection for the other programs. deviceChange passes tellWizard as true and
// deviceChangeWifi as false, so the wizard hears of a removed cable but not of a lost network
// link. The count for type 51 is reset and saved before the home application gets the device list,
// which then already holds the new value.
void QVUIController::departureTail(int T, const QString& serial, bool tellWizard) {
    m_iDisconnectDeviceType = T;
    if (T == 51) {
        // deviceChangeWifi clears the serial number before it comes here, so the last connected
        // scanner's is used then.
        const QString s =
            serial.isEmpty() ? m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString() : serial;
        m_config->setDeviceValue(0, kDevOtherProfilesCount, s);
        m_config->saveConfig();
    }
    if (homeRunning()) sendDeviceStateChangeToDazu();
    if (tellWizard && wizardRunning())
        m_xpc->sendXPCMessage(
            ROW_DEVICE_ON_USB_CABLE_REMOVE_RE,
            QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_DEVICE_ON_USB_CABLE_REMOVE_RE")}});
    // The null string makes the callee use the last connected scanner.
    sendDeviceStateChangeToMenubar(QString());
    // An extension application's registration ends with the scanner.
    releaseMainWindowWithSettings();
}

// Sends the complete device and profile lists along with the selection, so changes to the store
// must be made before this call.
void QVUIController::sendDeviceOnToDazu(const QString& serial) {
    m_xpc->sendXPCMessage(ROW_DEVICE_ON,
                          QVariantMap{{QStringLiteral("AutoStart"), m_config->commonValue(kComAutoStart)},
                                      {kKeyDevices, m_config->allDevices()},
                                      {kKeyProfiles, m_config->profiles()},
                                      {kKeySelectDevice, QVariantMap{{kKeyDeviceSerialNo, serial},
                                                                     {kKeyState, connectStatus(serial)}}}});
}

// Returns true at once when the home application is already running; the page is then not passed
// on. Otherwise page 2 with addFromResident gives the arguments "-showOptions 2 addfromResident".
// Success means that launch returned a number above 0.
bool QVUIController::launchDazuWithShowOption(int page, bool addFromResident) {
    if (homeRunning()) return true;
    // The launch registry's entry when there is one; else the home application beside the daemon.
    qv::launch::Program home = qv::launch::Registry::shared()
                                   .program(bundleIdHome())
                                   .value_or(qv::launch::Program{bundleIdHome(),
                                                                 QCoreApplication::applicationDirPath() +
                                                                     QStringLiteral("/QuvindraDazuMain"),
                                                                 {},
                                                                 QString()});
    QStringList arguments{QStringLiteral("-showOptions"), QString::number(page)};
    if (addFromResident) arguments << QStringLiteral("addfromResident");
    QString error;
    if (qv::launch::launch(home, arguments, &error) > 0) return true;
    QVLOG_ERROR("launch QuvindraDazuMain failed. %s", qUtf8Printable(error));
    return false;
}

// 0 means there is no status to send. Other values are lowered by 6 for the message, so 7 goes out
// as 1.
void QVUIController::sendCloudStatus(int q) {
    if (q != 0 && homeRunning())
        m_xpc->sendXPCMessage(ROW_DEVICE_CONNECT_STATUS_FOR_QCLOUD,
                              QVariantMap{{QStringLiteral("Status"), q - 6}});
}

// Null and empty differ here: a null string stands for the last connected scanner, while an empty
// one that is not null is sent as it is.
void QVUIController::sendDeviceStateChangeToMenubar(const QString& serialOrNull) {
    const QString serial = serialOrNull.isNull()
                               ? m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString()
                               : serialOrNull;
    QString error;
    if (!qv::notify::postNotification(
            QLatin1String(kMenubarStateChange),
            QVariantMap{{kKeySelectDevice,
                         QVariantMap{{kKeyDeviceSerialNo, serial}, {kKeyState, connectStatus(serial)}}}},
            &error))
        QVLOG_WARN("cannot tell the menu bar: %s", qUtf8Printable(error));
}

// Unlike sendDeviceOnToDazu, this names the last connected scanner and leaves the profiles out.
void QVUIController::sendDeviceStateChangeToDazu() {
    const QString serial = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
    m_xpc->sendXPCMessage(ROW_SELDEVICE_STATECHANGE,
                          QVariantMap{{kKeySelectDevice, QVariantMap{{kKeyDeviceSerialNo, serial},
                                                                     {kKeyState, connectStatus(serial)}}},
                                      {kKeyDevices, m_config->allDevices()}});
}

// A null argument falls back to the last connected scanner, and if that is null too, to an empty
// text, so the store is handed a string that is not null.
void QVUIController::saveSelectDeviceSerNo(const QString& serialOrNull) {
    QString serial = serialOrNull;
    if (serial.isNull()) serial = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
    if (serial.isNull()) serial = QStringLiteral("");
    if (!m_config->saveMainConfigValue(kMainConfigSelectedSerial, serial))
        QVLOG_WARN("Failed to open QVMainConfig.");
}

// If the read fails, the value stays invalid and turns into an empty text, so a failed read and an
// empty entry both lead to the last connected scanner.
QString QVUIController::getSelectDeviceSerNo() const {
    QVariant value;
    if (!m_config->readMainConfigValue(kMainConfigSelectedSerial, &value))
        QVLOG_WARN("Failed to open QVMainConfig.");
    const QString serial = value.toString();
    return serial.isEmpty() ? m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString() : serial;
}

// ---- errors

void QVUIController::convertErrcode(int64_t code, int32_t* message) const {
    // Translates a device or scan error into a message number in three steps: groups by high word,
    // then single codes, then ranges. The code must come as a positive 64-bit number: 0xCC000002
    // matches, but the same bits sign-extended from 32 bits are -872415230 and would miss its
    // case.
    if (!message) return;
    auto out = [&](int64_t v) { *message = int32_t(v); };
    // Takes bits 16 to 31, so one test covers a whole group: 0xB0010007 gives 0xB001 and message
    // 65, whatever the low word is.
    const int64_t high = (code >> 16) & 0xFFFF;
    if (high == 0xB001 || high == 0xB002) return out(65);
    // Single codes come before the ranges further down, so a code listed here keeps its own
    // message even if a range includes it.
    switch (code) {
    case 0xCC000002:
    case 0xCC000FFF:
    case qv::device::QV_ERR_WINDOW_COMBINATION:
        return out(35);
    case 0xD0000001:
    case 0xD0010005:
    case 0xD0020005:
    case 0xD0020008:
    case qv::device::QV_ERR_DATA_NOT_ENOUGH:
    case qv::device::QV_ERR_NO_SENSE:
    case qv::device::QV_ERR_SELECT_RESELECT:
    case qv::device::QV_ERR_INITIATOR_DETECTED:
    case qv::device::QV_ERR_RESERVATION_CONFLICT:
        return out(112);
    case 0xD0010003:
    case 0xD0040041:
        return out(54);
    case qv::device::QV_ERR_PAPER_JAM:
        return out(1);
    case qv::device::QV_ERR_COVER_OPEN:
        return out(21);
    case qv::device::QV_ERR_NO_PAPER:
        return out(2);
    case qv::device::QV_ERR_DOUBLE_FEED:
        return out(4);
    case qv::device::QV_ERR_INSIDE_DEVICE:
    case qv::device::QV_ERR_ADF_FUSE:
    case qv::device::QV_ERR_CARRIER_FUSE:
    case qv::device::QV_ERR_LAMP_FUSE:
    case qv::device::QV_ERR_NO_BATTERY:
        return out(7);
    case qv::device::QV_ERR_BRIGHTNESS:
        return out(16);
    case qv::device::QV_ERR_IMAGE_TRANSFER:
    case qv::device::QV_ERR_IMAGE_FLAG_OVERFLOW:
        return out(18);
    case qv::device::QV_ERR_UNKNOWN_SENSE:
        return out(19);
    case 0xD0040026:
        return out(17);
    case qv::device::QV_ERR_COVER_OPEN_LATER:
        return out(8);
    case qv::device::QV_ERR_IMAGE_SAVE:
        // The same failure to save has two messages: 88 when the scan's application type is 1,
        // otherwise 22.
        return out(m_iExtAppTypeOfScan == 1 ? 88 : 22);
    case 0xD004002B:
        return out(41);
    case qv::device::QV_ERR_NO_EFFECTIVE_CALIBRATION:
        return out(49);
    case qv::device::QV_ERR_MULTIFEED_AT_LOAD:
        return out(42);
    case qv::device::QV_ERR_STOP_IMMEDIATELY:
        return out(5);
    case qv::device::QV_ERR_STOP_BY_SCANNER:
        return out(50);
    case qv::device::QV_ERR_PAGE_TOO_SHORT:
        return out(51);
    case qv::device::QV_ERR_SCAN_NOT_ENABLED:
        return out(57);
    case qv::device::QV_ERR_CAMERA_REFLECTION:
        return out(67);
    case qv::device::QV_ERR_CAMERA_TIMEOUT:
    case qv::device::QV_ERR_CAMERA_UNAVAILABLE:
        return out(68);
    case qv::device::QV_ERR_FINGER_CAUGHT:
        return out(64);
    case qv::device::QV_ERR_MULTICROP_END:
        return out(12290);
    case qv::device::QV_ERR_WIFI_SOCKET_OR_BATTERY:
        return out(12291);
    case qv::device::QV_ERR_BATTERY_TEMPERATURE:
        return out(12289);
    case qv::device::QV_ERR_NONSEPARATE_PROTECTION:
        return out(69);
    case qv::device::QV_ERR_PAPER_PROTECTION:
        return out(12316);
    case qv::device::QV_ERR_DUPLICATE_PAPER:
        return out(12315);
    case qv::device::QV_ERR_ADF_SETUP:
        return out(12317);
    case 1:
    case 65537:
    case 65538:
    case 65539:
    case 65540:
    case 131073:
    case 131074:
    case 196609:
    case 196610:
    case 196611:
    case 196613:
    case 196614:
    case 196615:
        return out(35);
    case 9:
    case 36:
    case 38:
    case 40:
    case 48:
    case 54:
    case 55:
    case 56:
    case 65:
    case 66:
    case 86:
    case 87:
    case 98:
    case 99:
    case 100:
    case 101:
    case 102:
    case 128:
    case 152:
    case 12291:
    case 12292:
    case 12293:
    case 12294:
    case 12295:
        // These codes already are message numbers and pass through unchanged.
        return out(code);
    case 97: {
        // Without a scan controller the type counts as 0. Types below 40 and 50 to 52 keep message
        // 97 and the others get 99: type 17 gives 97, type 40 gives 99.
        const int t = m_pScanController ? m_pScanController->m_ucHardWareType.load() : 0;
        return out(t < 40 || between(t, 50, 52) ? 97 : 99);
    }
    case 146:
    case 147:
    case 150:
    case 1114113:
        return out(1114113);
    case 149:
        return out(550);
    default:
        break;
    }
    // Reached only by codes without a case of their own.
    if (between(code, 0xD0040010, qv::device::QV_ERR_COMMAND_SEQUENCE)) return out(35);
    // The range stops at 4 because 0xD0020005 and 0xD0020008 have their own case above, with
    // message 112.
    if (between(code, 0xD0020001, 0xD0020004)) return out(32);
    // -50003 and -50010 to -50006 pass through as they are; -50004, for example, falls to the
    // unknown message.
    if (between(code, -50010, -50006) || code == -50003) return out(code);
    out(kUnknownErrorMessage);
}

// ---- scan hand-off

std::optional<int> QVUIController::templateIdOfApplication(int applicationId) {
    // Gives the template number for five application IDs. 304, 305 and 307 must stay out of this
    // list: sendScanFileToDBResident asks here before it tests for them, so an entry would hide
    // their own branches.
    switch (applicationId) {
    case 300:
        return 30;
    case 301:
        return 32;
    case 302:
        return 28;
    case 303:
        return 29;
    case 306:
        return 49;
    default:
        return std::nullopt;
    }
}

// Builds one dictionary for a piece of scanned content and sends it as ROW_SCAN. The content's own
// property list, if a path is given, is the base, and the scan settings and the target application
// are added to it. The last message also carries what is needed to start the application, and the
// files it refers to are written before it is sent. An empty path is allowed, for a closing
// message without content.
int64_t QVUIController::sendScanFileToDBResident(const QString& path, int count, bool last) {
    QVScanController* scan = m_pScanController;
    if (!scan) return 0;
    // The scan ended without content: it is finished here and no ROW_SCAN message is sent.
    if (count == 0 && last) {
        QVLOG_NOTICE("Received last page info, but no content was sent.");
        scan->finishScan(0, false, true);
        return 0;
    }
    if (last) m_bStopScanForForceMerge = false;

    // Works on a copy, so the look-ups below all use the same settings.
    const QVariantMap settings = scan->m_dictScanSettings;
    // The order is that of content types 1 to 4; the lambda below uses the type less one as index.
    static const char* const groups[] = {"Document Settings", "Card Settings", "Receipt Settings",
                                         "Photo Settings"};
    QVariantMap d;
    // 1 and 99 are the values for a message without a file; reading a file replaces both.
    int contentType = 1;
    QVariant ocrLanguage = 99;
    // A type outside 1 to 4 gives an empty map, whose entries then read as 0 or empty.
    auto group = [&](int type) {
        return type >= 1 && type <= 4 ? settings.value(QLatin1String(groups[type - 1])).toMap()
                                      : QVariantMap();
    };
    if (!path.isEmpty()) {
        const QVariant read = qv::plist::readPlist(path);
        // A file that does not hold a dictionary leaves d empty. The content type then reads as 0,
        // its settings group is empty and the recognition language becomes 0, not 99.
        if (read.typeId() == QMetaType::QVariantMap) d = read.toMap();
        // Replaces an ID the file may already hold. The same ID is noted in m_sentContentIDs when
        // the message is sent.
        d.insert(QStringLiteral("ContentID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        contentType = d.value(QStringLiteral("ContentType")).toInt();
        ocrLanguage = group(contentType).value(QStringLiteral("PaperLagOcr")).toInt();
        // The store's recognition of the content asks in the profile's languages, as the scan read
        // the pages; the content takes the language its first page's text was read in when that
        // recognition ends.
        if (!scan->m_bIsEscanMode && group(contentType).value(QStringLiteral("EScanMode")).toInt() == 1)
            scan->m_bIsEscanMode = true;
    }
    const QVariantMap typeGroup = group(contentType);
    const int docType = settings.value(QStringLiteral("DocType")).toInt();
    const int documentFormat = group(1).value(QStringLiteral("File Format")).toInt();
    // 7, 8 and 9 are the Word, Excel and PowerPoint formats that officeSettings handles. For other
    // formats, and for a document type other than 1, the key is left out.
    if (docType == 1 && documentFormat >= 7 && documentFormat <= 9)
        d.insert(QStringLiteral("ScanFormat"), documentFormat);
    d.insert(QStringLiteral("ScanID"), scan->getUuidForDBRegist());
    d.insert(QStringLiteral("LastContent"), last ? 1 : 0);
    d.insert(QStringLiteral("SendContentCount"), count);
    if (!path.isEmpty()) d.insert(QStringLiteral("ContentFilePath"), path);
    // Destination 1 takes the shared folder and other values the save folder. If that entry is
    // missing, SaveFolderPath is left out.
    const QVariant saveFolder = settings.value(QStringLiteral("Destination")).toInt() == 1
                                    ? settings.value(QStringLiteral("SharedFolder"))
                                    : settings.value(QStringLiteral("Save Folder"));
    if (saveFolder.isValid()) d.insert(QStringLiteral("SaveFolderPath"), saveFolder);

    // Application class.
    const int app = settings.value(QStringLiteral("Application ID")).toInt();
    // Chosen by application ID: 51 to 199 and 301 give 1; 200 to 299 and 400 to 450 give 2 or 3;
    // 300, 302, 303, 306 and 308 to 399 give 4; 304 and 305 give 99 and 100, or 0; 307 gives 307;
    // 9999 and 10000 give 5. Other IDs keep 0.
    int scanMode = 0;
    // Unset and empty are different: an unset path leaves ExtAppPath out of the message, an empty
    // one is sent.
    std::optional<QString> appPath;
    QString appName;
    const bool quickMenu = app == 9999 || app == 10000;
    const bool extension = between(app, 200, 299) || between(app, 400, 450);
    const QVariantMap extInfo = extension ? m_config->extensionAppInfo(app) : QVariantMap();
    if (between(app, 51, 99)) {
        const QVariantMap info = m_config->preDefineAppInfo(app);
        scanMode = 1;
        const QString location = info.value(QStringLiteral("Application Location")).toString();
        // Without a stored location the application's name stands in as its path.
        appPath = location.isEmpty() ? info.value(QStringLiteral("Application Name")).toString() : location;
        appName = info.value(QStringLiteral("Application Name")).toString();
    } else if (between(app, 100, 199)) {
        scanMode = 1;
        // The first entry with this ID wins. If none matches, the path stays unset and the name
        // empty, while the scan mode remains 1.
        for (const QVariant& entry : m_config->commonValue(kComApplicationList).toList()) {
            const QVariantMap e = entry.toMap();
            if (e.value(QStringLiteral("Application Command")).toInt() != app) continue;
            appPath = e.value(QStringLiteral("Application Location")).toString();
            appName = e.value(QStringLiteral("Application Name")).toString();
            break;
        }
    } else if (extension) {
        // Application type 0, which is also what a missing entry reads as, gives mode 2; other
        // types give 3.
        scanMode = extInfo.value(QStringLiteral("Application Type")).toInt() == 0 ? 2 : 3;
        const QString location = extInfo.value(QStringLiteral("Application Location")).toString();
        if (!location.isEmpty())
            appPath = location;
        else if (between(app, 203, 206))
            appPath = QStringLiteral("jp.co.quelt.ocrconvert.%1").arg(app);
        appName = extInfo.value(QStringLiteral("Application Name")).toString();
    } else if (const auto tid = templateIdOfApplication(app)) {
        // 301 has a template like the other four IDs but is sent with mode 1.
        scanMode = app == 301 ? 1 : 4;
        const QString name = m_config->templateName(*tid);
        // A template without a name leaves ExtAppPath out.
        if (!name.isEmpty()) appPath = name;
        appName = name;
    } else if (app == 304 || app == 305) {
        // 304 gives 99 and 305 gives 100, but only while showing the files after a scan is
        // switched on; otherwise both give 0.
        scanMode =
            m_config->commonValue(kComShowScanFilesAfterScan).toInt() == 1 ? (app == 304 ? 99 : 100) : 0;
    } else if (app == 307) {
        scanMode = 307;
    } else if (between(app, 308, 399)) {
        scanMode = 4;
    } else if (quickMenu) {
        scanMode = 5;
        // For 10000 the picker is named only in the last message. Earlier messages, and all of
        // those for 9999, carry an empty path.
        appPath = app == 10000 && last ? QStringLiteral("ActionPicker") : QString();
    }
    d.insert(QStringLiteral("ScanMode"), scanMode);
    const int hw = scan->m_ucHardWareType;
    // 0 for types below 40 and for 50 to 52. For the others, type 40 with crop type 0 and book
    // correction 1 gives 1, as does crop type 2 with either correction value; crop type 1 gives 2.
    int osprey = 0;
    if (hw >= 40 && hw != 50 && hw != 51 && hw != 52)
        osprey =
            scan->m_iCropPaperType == 2 || (scan->m_iCropPaperType == 0 && scan->m_iBookPreCorrection == 1)
                ? 1
                : 2;
    d.insert(QStringLiteral("OspreyMode"), osprey);
    const QVariant raw = m_config->commonValue(kComRAWDataSave);
    if (raw.isValid()) d.insert(QStringLiteral("NeedRawData"), raw);
    d.insert(QStringLiteral("IsDataSync"),
             quickMenu ? 0 : settings.value(QStringLiteral("AutoDataSync")).toInt());
    const QVariant ae = m_config->lastConnectDeviceValue(kDevAEDevice);
    if (ae.isValid()) d.insert(QStringLiteral("AEDevice"), ae);
    if (appPath) d.insert(QStringLiteral("ExtAppPath"), *appPath);
    // What follows concerns starting the application and its result files, so it goes with the
    // last message and not with earlier ones.
    if (last) {
        // The quick menu starts with result file type 1 and waiting on; an extension application
        // replaces both with the values of its own profile.
        int resultFileType = quickMenu ? 1 : 0;
        int wait = quickMenu ? 1 : 0;
        int withoutLaunch = 0;
        const QString bundle = extInfo.value(QStringLiteral("Application Bundle")).toString();
        const QVariantMap extProfile = extension ? m_config->extensionAppProfileData(bundle) : QVariantMap();
        QVApplication application;
        application.setData(extProfile.value(QLatin1String(extapp_profile::kApplication)).toMap());
        // Must run before the wait and application setting values are read from the object below.
        application.verifyValid();
        if (extension) {
            const QVariantMap launch = extProfile.value(QLatin1String(extapp_profile::kLaunch)).toMap();
            resultFileType = launch.value(QLatin1String(extapp_profile::kResultFileType)).toInt();
            wait = application.wait.toInt();
            withoutLaunch = launch.value(QLatin1String(extapp_profile::kWithoutLaunch)).toInt();
            // These keys are optional: one missing from the launch settings stays out of the
            // message and is not sent as 0.
            for (const char* key :
                 {"CardDataFileFormat", "CardDataFileOption", "CardDataPassApp", "CardImageFileFormat"})
                if (launch.contains(QLatin1String(key)))
                    d.insert(QLatin1String(key), launch.value(QLatin1String(key)));
        }
        d.insert(QStringLiteral("ExtAppResultFileType"), resultFileType);
        d.insert(QStringLiteral("Wait"), wait);
        d.insert(QStringLiteral("WithoutLaunch"), withoutLaunch);
        if (extension) {
            // A failed write is logged, and the message still goes out.
            if (writeExtAppSettingListWithExtAppProfile(extProfile, extInfo) != 0)
                QVLOG_ERROR("writing the application's settings file failed.");
            // Result file type 1 asks for a scan result file. The application's own settings file
            // is added to it only when useAppSetting and appSetting are both 1.
            if (resultFileType == 1) {
                QString resultFile = scan->m_strWorkingPath + QStringLiteral("/QvhImgSDKScanSettings.plist");
                const QString settingFile =
                    application.useAppSetting.toInt() == 1 && application.appSetting.toInt() == 1
                        ? getSettingFilePathWithBundleID(bundle)
                        : QString();
                if (createScanResultFile(&resultFile, settingFile) != 0)
                    QVLOG_ERROR("create scan result file failed.");
                // createScanResultFile gets the path by pointer and may change it, so the path is
                // put into the message after the call.
                d.insert(QStringLiteral("SDKScanSettingsPath"), resultFile);
            }
        }
        // The quick menu gets a result file without application settings, and in addition the path
        // of the scan profile settings in the same working folder.
        if (quickMenu) {
            const QString working = scan->m_strWorkingPath;
            QString resultFile = working + QStringLiteral("/QvhImgSDKScanSettings.plist");
            if (createScanResultFile(&resultFile, QString()) != 0)
                QVLOG_ERROR("create scan result file failed.");
            d.insert(QStringLiteral("SDKScanSettingsPath"), resultFile);
            d.insert(QStringLiteral("ScanProfileSetting"),
                     working + QStringLiteral("/ScanProfileSetting.plist"));
        }
    }
    // Written before the message is sent, so the file is in place when the receiver acts on the
    // last page.
    if (last && docType == 1) saveOfficeSettingToPlist(officeSettings(group(1)));
    d.insert(QStringLiteral("ExtAppName"), appName);
    d.insert(QStringLiteral("NotRegisterToDazu"),
             settings.value(QStringLiteral("NotRegisterToDazu")).toInt());
    d.insert(QStringLiteral("SDKSaveFolder"), settings.contains(QStringLiteral("SDKSaveFolder")) && !quickMenu
                                                  ? settings.value(QStringLiteral("SDKSaveFolder")).toString()
                                                  : QString(QStringLiteral("")));
    if (settings.contains(QStringLiteral("Labels")))
        d.insert(QStringLiteral("LabelArray"), settings.value(QStringLiteral("Labels")));
    d.insert(QStringLiteral("OcrLanguage"), path.isEmpty() ? QVariant(99) : ocrLanguage);
    // -1 means no digit count of the user's own. It is replaced only when the scan is not
    // registered, the naming method is 2 and the index digits are switched on; with 4 digits set,
    // 4 is sent.
    int customFigure = -1;
    if (settings.value(QStringLiteral("NotRegisterToDazu")).toInt() == 1 &&
        typeGroup.value(QStringLiteral("File naming method")).toInt() == 2 &&
        typeGroup.value(QStringLiteral("Use File index digits")).toInt() == 1)
        customFigure = typeGroup.value(QStringLiteral("File index digits")).toInt();
    d.insert(QStringLiteral("CustomFigure"), customFigure);

    // With the value 2 nothing is sent, and neither the ID list nor the message count changes;
    // m_bIsContentSend is set in both cases.
    if (m_iLCDSaveImage != 2) {
        // The ID, the last-content flag and the count are recorded before the message goes, so an
        // answer cannot come in ahead of them.
        if (d.contains(QStringLiteral("ContentID")))
            scan->m_sentContentIDs << d.value(QStringLiteral("ContentID")).toString();
        if (last) scan->m_bLastContentSend = true;
        ++scan->m_uiScanMessagesSent;
        m_xpc->sendXPCMessage(ROW_SCAN, d);
    }
    if (last) QVLOG_NOTICE("Sent last page info to DB.");
    scan->m_bIsContentSend = true;
    return 0;
}

// Copies the document's Office options into the names the plist uses, for the chosen file format
// alone. With format 8 and ExcelSettings holding just ExcelLagOcr = 3, the result is
// ExcelOcrLanguage 3, the three fixed Excel entries at 0 and IsSaveTmpPDF 0. Formats other than 7,
// 8 and 9 give IsSaveTmpPDF 0 and nothing else.
QVariantMap QVUIController::officeSettings(const QVariantMap& document) {
    QVariantMap out{{QStringLiteral("IsSaveTmpPDF"), 0}};
    struct Key {
        const char* target;
        const char* source; // null = the constant 0
    };
    auto fill = [&](const char* group, std::initializer_list<Key> keys) {
        const QVariantMap source = document.value(QLatin1String(group)).toMap();
        // A null source writes the constant 0. A named source that is missing leaves its target
        // out, except IsSaveTmpPDF, which keeps the 0 it started with.
        for (const Key& k : keys) {
            if (!k.source) {
                out.insert(QLatin1String(k.target), 0);
            } else if (source.contains(QLatin1String(k.source))) {
                out.insert(QLatin1String(k.target), source.value(QLatin1String(k.source)));
            }
        }
    };
    switch (document.value(QStringLiteral("File Format")).toInt()) {
    case 7:
        fill("WordSettings", {{"WordRenameBeforeSave", nullptr},
                              {"WordOpenDocument", nullptr},
                              {"WordDeleteScanFile", nullptr},
                              {"WordOcrLanguage", "WordLagOcr"},
                              {"WordKeepLines", "WordKeepLines"},
                              {"WordKeepTextColor", "WordKeepTextColor"},
                              {"WordHighlightErrorsWithBackgroundColor", "WordHighLightError"},
                              {"WordKeepImages", "WordKeepImages"},
                              {"WordPictureQuality", "WordImageQuality"},
                              {"IsSaveTmpPDF", "WordFileSetting"}});
        break;
    case 8:
        fill("ExcelSettings", {{"ExcelRenameBeforeSave", nullptr},
                               {"ExcelOpenDocument", nullptr},
                               {"ExcelDeleteScanFile", nullptr},
                               {"ExcelOcrLanguage", "ExcelLagOcr"},
                               {"ExcelTablesOnly", "ExcelTableSetting"},
                               {"IsSaveTmpPDF", "ExcelFileSetting"}});
        break;
    case 9:
        fill("PowerPointSettings", {{"PowerPointRenameBeforeSave", nullptr},
                                    {"PowerPointOpenDocument", nullptr},
                                    {"PowerPointDeleteScanFile", nullptr},
                                    {"PowerPointOcrLanguage", "PPTLagOcr"},
                                    {"PowerPointKeepLines", "PPTKeepLines"},
                                    {"PowerPointKeepImages", "PPTKeepImages"},
                                    {"PowerPointPictureQuality", "PPTImageQuality"},
                                    {"IsSaveTmpPDF", "PPTFileSetting"}});
        break;
    default:
        break;
    }
    return out;
}

// Writes the options as an XML property list under a single key, in a temporary folder. A failure
// to get the folder returns that call's own code, a failed write returns the coordinator failure.
int QVUIController::saveOfficeSettingToPlist(const QVariantMap& settings) {
    QString folder;
    if (const int rc = GetTempFolder(&folder, QStringLiteral("OfficeSettingForScan")); rc != 0) return rc;
    if (!qv::plist::writePlist(folder + QStringLiteral("/QvhOfficeSettingForScan.plist"),
                               QVariantMap{{QStringLiteral("Office Settings"), settings}},
                               qv::plist::Format::Xml)) {
        QVLOG_ERROR("write plist failed.");
        return int(kCoordinatorFailure);
    }
    return 0;
}

// Collects the scan's counts, device data and settings, and leaves the writing to the free
// function of the same name. url is both input and output: it holds the wanted path on entry.
int QVUIController::createScanResultFile(QString* url, const QString& settingFile) {
    QVScanController* scan = m_pScanController;
    if (!scan) return kExtAppFileFailure;
    ScanResultInput in;
    in.appSettingPath = settingFile;
    in.hardwareType = scan->m_ucHardWareType;
    in.scannerName =
        createDeviceName(in.hardwareType, m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString());
    in.totalPaperCount = scan->m_ulScannedPaperCount;
    // Passed as a function, so the pages are counted when the writer asks and not while the input
    // is being filled.
    in.totalPageCount = [scan] { return scan->setThumbNailAndPageCountAfterScanComplete(0); };
    in.aeDevice = m_config->lastConnectDeviceValue(kDevAEDevice).toInt();
    // 0 is no scanner shown as connected, 1 a USB connection and 2 a Wi-Fi connection.
    in.connectMode = !m_isUIDeviceConnected ? 0 : (scan->m_bConnectedOverWifi ? 2 : 1);
    in.profile = scan->m_dictScanSettings;
    in.bookPreCorrection = scan->m_iBookPreCorrection;
    in.multiPreCorrection = scan->m_iMultiPreCorrection;
    // The full qualification is needed: inside the class the plain name would find this method and
    // not the free function.
    return qv::resident::createScanResultFile(url, in);
}

// ---- window types, names and scan values

bool QVUIController::bIsAukletDevice(const QString& serial) {
    // Compares the first three characters as text, where digits sort before letters and capitals
    // before small letters. "D2A" and "E01" are inside the range; "D29", "C99" and "d2a" are
    // outside. Serial numbers shorter than three characters do not count.
    if (serial.size() <= 2) return false;
    const QString head = serial.left(3);
    return head >= u"D2A" && head <= u"ZZZ";
}

// A type without an entry gives a null name. That includes the combined codes such as 172, which
// devicesOfMultiDeviceType has to split first.
QString QVUIController::createDeviceName(int t, const QString& serial) {
    switch (t) {
    case 0:
    case 1:
    case 2:
        return QStringLiteral("PetrelXM");
    case 10:
    case 11:
    case 12:
    case 13:
        return QStringLiteral("PipitM");
    case 14:
    case 15:
        return QStringLiteral("EgretM");
    case 16:
        return QStringLiteral("Raven");
    case 17:
        return QStringLiteral("Falcon");
    case 18:
        return QStringLiteral("Kestrel");
    case 19:
        return QStringLiteral("Condor");
    case 20:
    case 21:
        return QStringLiteral("WrenM");
    case 22:
        return QStringLiteral("Heron");
    case 23:
        return QStringLiteral("Heroni");
    case 30:
        return QStringLiteral("Finch");
    case 31:
        return QStringLiteral("Finchi");
    case 32:
        // Every region sells the Auklet, so without a serial number both names are given.
        if (serial.isEmpty()) return QStringLiteral("Auklet/Robin");
        return bIsAukletDevice(serial) ? QStringLiteral("Auklet") : QStringLiteral("Robin");
    case 40:
        return QStringLiteral("Osprey");
    case 50:
        return QStringLiteral("Plover");
    case 51:
        return QStringLiteral("Harrier");
    case 52:
        return QStringLiteral("Merlin");
    default:
        return {};
    }
}

// A combined code is the scanner's type plus 140, paired with type 40: 156 gives {16, 40} and 172
// gives {32, 40}. A code not listed, such as 152, comes back unchanged with -1 for no second
// device.
std::pair<int, int> QVUIController::devicesOfMultiDeviceType(int code) {
    switch (code) {
    case 151:
    case 153:
    case 154:
    case 156:
        return {code - 140, 40};
    case 160:
    case 161:
    case 162:
    case 163:
        return {code - 140, 40};
    case 170:
    case 171:
    case 172:
        return {code - 140, 40};
    default:
        return {code, -1};
    }
}

// Uses fixed names for the listed types of the last connected scanner; the others show the name
// stored with the device.
QString QVUIController::createCurrentDeviceNameForPop() const {
    switch (m_config->lastConnectDeviceValue(kDevDeviceType).toInt()) {
    case 18:
        return QStringLiteral("Quvindra Kestrel");
    case 23:
        return QStringLiteral("Quvindra Heroni");
    case 30:
        return QStringLiteral("Quvindra Finch");
    case 31:
        return QStringLiteral("Quvindra Finchi");
    case 40:
        return QStringLiteral("Quvindra Osprey");
    case 52:
        return QStringLiteral("Quvindra Merlin");
    default:
        return m_config->lastConnectDeviceValue(kDevDeviceName).toString();
    }
}

// Looks up one number by its selector. -1 means not available, so callers must tell it apart from
// real values such as type 0.
int QVUIController::getScanIntValueWithType(int number) const {
    const QVScanController* scan = m_pScanController;
    switch (number) {
    case 1:
        return scan ? scan->m_ucHardWareType.load() : -1;
    case 4:
    case 5:
        // The device list holds the connected scanner's device object.
        return scan && scan->activeDevice() && m_isUIDeviceConnected ? 1 : 0;
    case 6:
        // The validity test separates a missing record, which gives -1, from a stored type 0.
        return m_config->lastConnectDeviceValue(kDevDeviceType).isValid()
                   ? m_config->lastConnectDeviceValue(kDevDeviceType).toInt()
                   : -1;
    case 10:
        return scan ? scan->m_ulScannedPaperCount : -1;
    case 12:
        return m_iWindowType;
    default:
        return -1; // the device list and the scan counters belong to the scan run
    }
}

// Sends the running sheet count to the other programs, for the event "ussc" and only while a scan
// is on.
void QVUIController::doUpdateScanStatus(uint32_t code) {
    if (!m_bIsScanning || !m_pScanController) return;
    if (code != fourCharCode("ussc")) return; // the scan window's updates come with the scan window
    const int type = m_pScanController->m_ucHardWareType;
    // Types 30 to 39 and codes from 170 up get no sheet count. Type 40 or code 163 would.
    if (between(type, 30, 39) || type >= 170) return;
    // While the scanner feeds, the running scan counts the sheets; the controller's own count is only
    // brought up to date when the scan ends.
    const qint64 sheets = m_pScanController->scanSession() ? qint64(m_pScanController->scannedPaperCount())
                                                           : qint64(m_pScanController->m_ulScannedPaperCount);
    m_xpc->sendXPCMessage(ROW_SCANNING_SHEETS, QVariantMap{{QStringLiteral("Sheets"), sheets}});
}

void QVUIController::sendLCDStatusChange() {
    m_xpc->sendXPCMessage(
        ROW_DEVICE_LCD_STATUS_CHANGE,
        QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_DEVICE_LCD_STATUS_CHANGE")},
                    {QStringLiteral("DeviceType"), getScanIntValueWithType(1)},
                    {QStringLiteral("LCDStatus"), 3}});
}

// ---- monitor status

void QVUIController::updateMonitorStatus() {
    // The first condition that holds wins, so the order of the tests is the ranking: a scan
    // running with settings window 2 open gives 7, not 2. The value 9 appears at three ranks on
    // purpose of this order, so the tests cannot be merged without changing the result.
    // m_MonitorStatus is not refreshed by itself; callers run this just before they read it.
    // Wizard state 2 does not lead to 5.
    QVScanController* scan = m_pScanController;
    uint32_t status = 0;
    if (scan && scan->m_bAbsoluteErr)
        status = 9;
    else if (m_bIsScanning)
        status = 7;
    else if (m_bErrorWindowOpen || m_bContinueScanWindowOpen || m_bFrontBackMergeWindowOpen)
        status = 9;
    else if (m_bCropMessageWindowOpen)
        status = 10;
    else if (m_bEScanMessageWindowOpen)
        status = 11;
    else if (scan && scan->m_bScanOrProcessing)
        status = 12;
    else if (m_iWindowType == 10)
        status = 9;
    else if (m_siSettingWindowStatus >= 1 && m_siSettingWindowStatus <= 4)
        status = uint32_t(m_siSettingWindowStatus);
    else if (m_siDazuWindowStatus == 1)
        status = 8;
    else if (m_siWizardStatus == 1 || m_siWizardStatus == 3 || m_siWizardStatus == 4)
        status = 5;
    else if (m_siMenuBarStatus == 1)
        status = 6;
    m_MonitorStatus = status;
}

// ---- bus dispatch

void QVUIController::doWithReceiveXPCMessage(const QVariantMap& message) {
    // Passes a message to its handler. Messages with an unknown action, or one that has no
    // handler, are dropped without a warning; a known action from a sender outside the suite is
    // logged and gets no answer.
    assert(isMainThread());
    const QString action = actionNameFromReceive(message);
    QVLOG_DEBUG("[XPC] Received actionName = %s", qUtf8Printable(action));
    const int code = actionTypeForReceive(action);
    // Codes above kLastReceiveCode are not dispatched, even if a handler is registered under them.
    if (code < 0 || code > kLastReceiveCode) return;
    const auto handler = m_handlers.find(code);
    if (handler == m_handlers.end()) return;
    if (!isSuiteSender(message)) {
        QVLOG_WARN("[XPC] refused %s: the sender is not one of the suite's programs.",
                   qUtf8Printable(action));
        return;
    }
    // The reply starts as a copy of the request, so what the sender put in comes back unless the
    // handler replaces or removes it. Handlers send the reply themselves, and some send none.
    QVariantMap reply = message;
    handler->second(message, reply);
}

void QVUIController::replyXPCMessage(int row, const QVariantMap& reply) {
    m_xpc->sendXPCMessage(row, reply);
}

// ---- profile and settings requests of the home application

QVariantMap QVUIController::selectionBlock(const QString& serial) const {
    return {{kKeyDeviceSerialNo, serial}, {kKeyState, connectStatus(serial)}};
}

// Sends the stored lists, so changes have to be in the store before this is called.
void QVUIController::broadcastProfiles() {
    m_xpc->sendXPCMessage(ROW_DEVICE_PROFILE_SYNC, QVariantMap{{kKeyProfiles, m_config->profiles()},
                                                               {kKeyDevices, m_config->allDevices()}});
}

// Registers the handlers by the code that belongs to each action's name. They are bound to this
// object. The constructor calls this before the controller can be given messages.
void QVUIController::installSettingsHandlers() {
    using namespace std::placeholders;
    setActionHandler(actionTypeForReceive(QLatin1String(qv::config::action::kProfileOpen)),
                     std::bind(&QVUIController::onProfileOpen, this, _1, _2));
    setActionHandler(actionTypeForReceive(QLatin1String(qv::config::action::kEnvSettingOpen)),
                     std::bind(&QVUIController::onEnvSettingOpen, this, _1, _2));
    setActionHandler(actionTypeForReceive(QLatin1String(qv::config::action::kEnvSettingSave)),
                     std::bind(&QVUIController::onEnvSettingSave, this, _1, _2));
    setActionHandler(actionTypeForReceive(QLatin1String(qv::config::action::kWizardDeviceConnect)),
                     std::bind(&QVUIController::onWizardDeviceConnect, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DAZU_WIZARD_STATE")),
                     std::bind(&QVUIController::onWizardState, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_BRACKEN_SEARCH")),
                     std::bind(&QVUIController::onDeviceBrackenSearch, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_WIFI_CANCEL")),
                     std::bind(&QVUIController::onDeviceWifiCancel, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_LCD_TYPE")),
                     std::bind(&QVUIController::onDeviceLcdType, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_WIFI_CONNECT")),
                     std::bind(&QVUIController::onDeviceWifiConnect, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_IS_CONNECT")),
                     std::bind(&QVUIController::onDeviceIsConnect, this, _1, _2));
    // Sends nothing itself; the reply is handed to the Wi-Fi controller. Without one, the request
    // stays unanswered.
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_PING_NETWORK")),
                     [this](const QVariantMap&, QVariantMap& reply) {
                         if (QVWifiSettingController* wifi = ensureWifiSettingController())
                             wifi->checkDevicePingStatus(reply);
                     });
    // Here the reply goes out in any case; without a Wi-Fi controller it lacks the network
    // information.
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_GET_SSID")),
                     [this](const QVariantMap&, QVariantMap& reply) {
                         if (QVWifiSettingController* wifi = ensureWifiSettingController())
                             reply.insert(wifi->getDeviceNetworkInfo());
                         replyXPCMessage(ROW_DEVICE_GET_SSID_RE, reply);
                     });
    // Error code 0 needs both a Wi-Fi controller and a successful check; a missing controller
    // gives 1 like a failed check.
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_ENABLE_WECHAT_PROFILE")),
                     [this](const QVariantMap&, QVariantMap& reply) {
                         QVWifiSettingController* wifi = ensureWifiSettingController();
                         reply.insert(QLatin1String(kKeyErrorCode),
                                      wifi && wifi->checkAndSetWeChatValid(true) == 0 ? 0 : 1);
                         replyXPCMessage(ROW_DEVICE_ENABLE_WECHAT_PROFILE_RE, reply);
                     });
    // IsRemove is 1 when no scanner type is found on the USB ports.
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_IS_USB_CABLE_REMOVE")),
                     [this](const QVariantMap&, QVariantMap& reply) {
                         reply.insert(QStringLiteral("IsRemove"),
                                      getDeviceTypeFromUSBPort().isEmpty() ? 1 : 0);
                         replyXPCMessage(ROW_DEVICE_IS_USB_CABLE_REMOVE_RE, reply);
                     });
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_IS_NETWORK_AVAILABLE")),
                     [this](const QVariantMap&, QVariantMap& reply) {
                         reply.insert(QLatin1String(kKeyErrorCode), isDeviceNetworkAvailable() ? 0 : 1);
                         replyXPCMessage(ROW_DEVICE_IS_NETWORK_AVAILABLE_RE, reply);
                     });
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_RED_SETVIEW_NEXT_CLICK")),
                     std::bind(&QVUIController::onRedSetViewNext, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_SELECT_STARTUP_MODE")),
                     std::bind(&QVUIController::onSelectStartupMode, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_SCANNER_PROFILELIST")),
                     std::bind(&QVUIController::onScannerProfileList, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_PROFILE_IMPORT")),
                     std::bind(&QVUIController::onProfileImport, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_CERT_REGISTER")),
                     std::bind(&QVUIController::onDeviceCertRegister, this, _1, _2));
    setActionHandler(actionTypeForReceive(QLatin1String(qv::config::action::kProfileSaveAll)),
                     std::bind(&QVUIController::onProfileSaveAll, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_PROFILE_APPADD")),
                     std::bind(&QVUIController::onProfileAppAdd, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_USERNAME_CHECK")),
                     std::bind(&QVUIController::onUserNameCheck, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DAZU_GET_ALL_EXTAPPLIST")),
                     std::bind(&QVUIController::onGetAllExtAppList, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DAZU_GET_ALL_LABELS")),
                     std::bind(&QVUIController::onGetAllLabels, this, _1, _2));
    installProfileRowHandlers();
}

// The store does the work, and its result goes back as the error code.
void QVUIController::onProfileAppAdd(const QVariantMap& request, QVariantMap& reply) {
    reply.insert(QLatin1String(kKeyErrorCode), m_config->profileAppAdd(request));
    replyXPCMessage(ROW_PROFILE_APPADD_RE, reply);
}

// Answers 0 for each name; the request is not looked at.
void QVUIController::onUserNameCheck(const QVariantMap&, QVariantMap& reply) {
    reply.insert(QLatin1String(kKeyErrorCode), 0);
    replyXPCMessage(ROW_USERNAME_CHECK_RE, reply);
}

// The home application's send-to menu: the common settings (with the extension applications' list)
// and the applications' settings.
void QVUIController::onGetAllExtAppList(const QVariantMap&, QVariantMap& reply) {
    reply.insert(QLatin1String(qv::config::reply::kCommon), m_config->commonInfo());
    reply.insert(QLatin1String(qv::config::reply::kExtAppSettings), m_config->allExtAppProfiles());
    replyXPCMessage(ROW_DAZU_GET_ALL_EXTAPPLIST_RE, reply);
}

// The home application's add-tag list: the tags the host's profiles give their scans.
void QVUIController::onGetAllLabels(const QVariantMap&, QVariantMap& reply) {
    reply.insert(QStringLiteral("Labels"), m_config->allLocalHostLabels());
    replyXPCMessage(ROW_DAZU_GET_ALL_LABELS_RE, reply);
}

void QVUIController::onProfileOpen(const QVariantMap&, QVariantMap& reply) {
    const QVariantMap result = m_config->profileOpen();
    for (auto it = result.begin(); it != result.end(); ++it)
        reply.insert(it.key(), it.value());
    // The ID of the application that has registered itself, or 0 when none has.
    reply.insert(QStringLiteral("ReservedApp"), m_bRegisterByExtApp ? m_iRegisterExtAppID : 0);
    reply.insert(kKeySelectDevice, selectionBlock(getSelectDeviceSerNo()));
    // The profile synchronisation with a panel scanner is not carried by this build, so the
    // home application learns at once that there is nothing to wait for.
    m_xpc->sendXPCMessage(ROW_DEVICE_PROFILE_SYNC_FOR_QCLOUD, std::nullopt);
    replyXPCMessage(ROW_PROFILE_OPEN_RE, reply);
}

void QVUIController::onEnvSettingOpen(const QVariantMap& request, QVariantMap& reply) {
    // The status has to be worked out anew, because the test below must see a scan that has just
    // begun or ended.
    updateMonitorStatus();
    // The home application's request stays unanswered while a scan runs; its time-out ends it.
    if (m_MonitorStatus == 7) {
        QVLOG_NOTICE("[XPC] the preferences settings are not sent while a scan runs.");
        return;
    }
    QVariantMap result = m_config->profileOpen();
    // take() removes the templates from the result, so the preferences reply carries their icon
    // list and not the templates themselves.
    const QVariantMap templates = result.take(QLatin1String(qv::config::reply::kTemplates)).toMap();
    for (auto it = result.begin(); it != result.end(); ++it)
        reply.insert(it.key(), it.value());
    const QVariant icons = templates.value(QStringLiteral("UserIconList"));
    if (icons.isValid()) reply.insert(QStringLiteral("UserIconList"), icons);
    reply.insert(kKeySelectDevice, selectionBlock(getSelectDeviceSerNo()));
    // Marks settings window 2 as open; updateMonitorStatus then reports 2 unless a condition of
    // higher rank holds.
    if (request.value(QStringLiteral("isOpenEnv")).toInt() != 0) m_siSettingWindowStatus = 2;
    replyXPCMessage(ROW_ENVSETTING_OPEN_RE, reply);
}

// The display state is added only when exactly one new scanner is on USB, since with none or
// several there is no single scanner to ask.
void QVUIController::insertUsbConnectDevices(QVariantMap& reply) {
    const QVariantList types = getNewDeviceFromUSBPort();
    reply.insert(QStringLiteral("USBConnectDevice"), types);
    if (types.size() == 1) reply.insert(QStringLiteral("LCDStatus"), deviceLCDStatus(types.front().toInt()));
}

// Does not create the Wi-Fi controller; without one the state is 0.
int QVUIController::deviceLCDStatus(int hardwareType) {
    return m_wifiSettingController ? m_wifiSettingController->getDeviceLCDStatus(hardwareType) : 0;
}

void QVUIController::onDeviceBrackenSearch(const QVariantMap&, QVariantMap& reply) {
    // Also ensures that the next line gets a controller: ensureWifiSettingController gives null
    // only without a scan controller.
    if (!m_pScanController) return;
    ensureWifiSettingController()->searchScannerList(reply);
}

void QVUIController::onDeviceWifiCancel(const QVariantMap&, QVariantMap& reply) {
    if (m_wifiSettingController) {
        // The wizard's steps under way stop first.
        m_wifiSettingController->setAndConnectDevice(2, reply);
        return;
    }
    // Nothing is under way to cancel, so the connect request's answer is sent directly with code
    // 33.
    reply.insert(QLatin1String(kKeyErrorCode), 33);
    replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, reply);
}

// Creates the controller on first use, since it needs the scan controller by reference. Without a
// scan controller the result is null, and callers that have not tested for that must test the
// result.
QVWifiSettingController* QVUIController::ensureWifiSettingController() {
    if (!m_wifiSettingController && m_pScanController)
        m_wifiSettingController = std::make_unique<QVWifiSettingController>(*this, *m_pScanController);
    return m_wifiSettingController.get();
}

// Answers directly with an error in these cases: 33 for no scan controller or an unknown
// connection type, 1 while a scan runs, 2 when the current scanner could not be disconnected.
// Otherwise the reply is handed to the Wi-Fi controller. The automatic connection is stopped on
// each path that has a scan controller, so it cannot compete with the wizard for the scanner.
void QVUIController::onDeviceWifiConnect(const QVariantMap& request, QVariantMap& reply) {
    auto answer = [&](int code) {
        reply.insert(QLatin1String(kKeyErrorCode), code);
        replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, reply);
    };
    QVScanController* scan = m_pScanController;
    if (!scan) return answer(33);
    if (m_bIsScanning) {
        scan->stopAutoConnect();
        return answer(1);
    }
    // With SyncProfile 1 the current scanner is kept: the test ends before the disconnect call is
    // made.
    if (scan->activeDevice() && request.value(QStringLiteral("SyncProfile")).toInt() != 1 &&
        disconnectWithCurrentDevice() != 0) {
        scan->stopAutoConnect();
        return answer(2);
    }
    scan->stopAutoConnect();
    const int type = request.value(QStringLiteral("ConnectionType")).toInt();
    if (type != 1 && type != 2 && type != 3) return answer(33);
    // Type 3 becomes 1, types 1 and 2 become 0; onDeviceWifiCancel uses 2 with the same method.
    ensureWifiSettingController()->setAndConnectDevice(type == 3 ? 1 : 0, reply);
}

// The scanner has Wi-Fi settings: it joins a network by itself (method 0) and has the network's name.
bool QVUIController::isDeviceNetworkAvailable() {
    const QVariantMap wifi = getCurrentDeviceWifiInfoForFALCON();
    const QVariant method = wifi.value(QStringLiteral("QuvindraConnectionMethod"));
    const QVariant ssid = wifi.value(QStringLiteral("SSID"));
    // A missing method is not held against the scanner; a method other than 0 is. The network name
    // must be a string and not empty.
    if (method.isValid() && method.toLongLong() != 0) return false;
    return ssid.typeId() == QMetaType::QString && !ssid.toString().isEmpty();
}

// The privacy mode the set-up wizard chose, written to the attached scanner it names.
void QVUIController::onRedSetViewNext(const QVariantMap& request, QVariantMap& reply) {
    QVScanController* scan = m_pScanController;
    const QVariant privacyValue = request.value(QStringLiteral("IsPrivacyMode"));
    const bool privacy = privacyValue.isValid() && privacyValue.toBool();
    const QVariant serialValue = request.value(QStringLiteral("DeviceSerialNo"));
    // 2 stays when the named scanner is not the active one, 1 means it could not be reserved or
    // written, and 0 means the mode was written.
    int code = 2;
    if (scan && serialValue.typeId() == QMetaType::QString && scan->activeDevice() &&
        scan->getCurrentDeviceSerialNumber(scan->m_ucHardWareType) == serialValue.toString()) {
        // The scanner is reserved around the write. Once reserved it is released again whether the
        // write worked or not; if the reservation fails there is nothing to release.
        if (scan->DoReserveOrReleaseByWifiTool(true) != 0) {
            code = 1;
        } else {
            code = scan->DoSetProfileSaveModeForTamarack(privacy) != 0 ? 1 : 0;
            scan->DoReserveOrReleaseByWifiTool(false);
        }
    }
    // After a failure the scanner the Wi-Fi set-up had found is disconnected, if the connection
    // status is 1 and its data is still held.
    if (code != 0 && getScannnerConnectStatusUSBorWIFI() == 1 && m_wifiSettingController) {
        const QVariantMap scanner = m_wifiSettingController->getDictWifiScannerInfo();
        if (!scanner.isEmpty()) disconnectWithSpecialDevice(&scanner);
    }
    reply.insert(QLatin1String(kKeyErrorCode), code);
    replyXPCMessage(ROW_RED_SETVIEW_NEXT_CLICK_RE, reply);
}

void QVUIController::onDeviceCertRegister(const QVariantMap& request, QVariantMap& reply) {
    // The home application sends the certificate as one dictionary, the wizard its keys alone.
    const QString kCertificate = QStringLiteral("Certificate");
    const QVariantMap certificate = request.value(kCertificate).typeId() == QMetaType::QVariantMap
                                        ? request.value(kCertificate).toMap()
                                        : request;
    QVWifiSettingController* wifi = ensureWifiSettingController();
    const qint64 code = wifi
                            ? wifi->registerCertFile(certificate.value(QStringLiteral("Path")).toString(),
                                                     certificate.value(QStringLiteral("type")).toInt(),
                                                     certificate.value(QStringLiteral("Password")).toString())
                            : qint64(33);
    // The password goes back to nobody: the answer is the request without it.
    reply.remove(QStringLiteral("Password"));
    // The reply began as a copy of the request, so a nested certificate holds the password a
    // second time and has to be stripped as well.
    if (reply.contains(kCertificate)) {
        QVariantMap echoed = reply.value(kCertificate).toMap();
        echoed.remove(QStringLiteral("Password"));
        reply.insert(kCertificate, echoed);
    }
    reply.insert(QLatin1String(kKeyErrorCode), code);
    // The answer goes to the program that asked.
    const bool fromWizard = request.value(QLatin1String(qv::xpc::SRC_NAME)).toString() ==
                            QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU_WIZARD);
    replyXPCMessage(fromWizard ? ROW_WIZARD_CERT_REGISTER_RE : ROW_DEVICE_CERT_REGISTER_RE, reply);
}

void QVUIController::onDeviceIsConnect(const QVariantMap&, QVariantMap& reply) {
    QVScanController* scan = m_pScanController;
    // No answer is sent here, nor in the later cases where no scanner fits or disconnecting fails.
    if (!scan || m_bIsScanning || (m_wifiSettingController && m_wifiSettingController->isAddOrCheckRunning()))
        return;
    if (g_bNoDeviceMode.load() == 1) {
        // The stand-in is the Harrier on the cable that the wizard waits for, and it can be set up.
        reply.insert(QStringLiteral("DeviceType"), 51);
        reply.insert(QLatin1String(kKeyErrorCode), 0);
        reply.insert(QStringLiteral("BConnect"), 0);
        replyXPCMessage(ROW_DEVICE_IS_CONNECT_RE, reply);
        return;
    }
    const std::vector<device::QV_REG_DEVICE> usb = scan->usbDeviceList();
    // Goes on only with exactly one scanner on USB, and only if it is type 51; with two attached
    // it would be unclear which one is meant.
    if (usb.size() != 1 || connection::getDeviceType(usb.front().productId) != 51) return;
    if (!scan->activeDevice()) {
        scan->stopAutoConnect();
    } else {
        // The result is kept and tested after stopAutoConnect, so the automatic connection is
        // stopped even when disconnecting failed.
        const uint32_t rc = disconnectWithCurrentDevice();
        scan->stopAutoConnect();
        if (rc != 0) return;
    }
    ensureWifiSettingController()->checkDeviceCanConnect(reply);
}

void QVUIController::onDeviceLcdType(const QVariantMap& request, QVariantMap& reply) {
    reply.insert(QStringLiteral("LCDStatus"),
                 deviceLCDStatus(request.value(QStringLiteral("DeviceType")).toInt()));
    replyXPCMessage(ROW_DEVICE_LCD_TYPE_RE, reply);
}

void QVUIController::onWizardDeviceConnect(const QVariantMap&, QVariantMap& reply) {
    insertUsbConnectDevices(reply);
    replyXPCMessage(ROW_DAZU_WIZARD_DEVICE_CONNECT_RE, reply);
}

// Follows the wizard's window state. States 1 to 4 are stored, and updateMonitorStatus turns 1, 3
// and 4 into status 5. Other values mean the wizard has closed. A missing SetupType reads as 0 and
// so counts as installing.
void QVUIController::onWizardState(const QVariantMap& request, QVariantMap& reply) {
    m_bIsInstallStatus = request.value(QStringLiteral("SetupType")).toInt() == 0;
    device::QVDevCtl* device = m_pScanController ? m_pScanController->activeDevice() : nullptr;
    // The check thread is ended at each report and started again only for state 4, so repeated
    // reports of state 4 do not leave two running.
    if (device) device->DestroyLCDStatusCheckThread();
    const int state = request.value(QStringLiteral("WindowState")).toInt();
    if (state >= 1 && state <= 4) {
        m_siWizardStatus = state;
        if (state == 4 && device) device->CreateLCDStatusCheckThread();
    } else {
        // The wizard has closed: without a scanner the daemon looks for one again.
        m_siWizardStatus = 0;
        m_bIsInstallStatus = false;
        // The search starts again only when no scanner is connected; an existing connection is
        // left alone.
        if (m_pScanController && !m_pScanController->isHasDeviceConnected()) retryAutoConnect();
    }
    reply.insert(QLatin1String(kKeyErrorCode), 0);
    replyXPCMessage(ROW_DAZU_WIZARD_STATE_RE, reply);
}

void QVUIController::onEnvSettingSave(const QVariantMap& request, QVariantMap& reply) {
    // Read before saving, because the new value replaces it and a switch could not be noticed
    // afterwards.
    const QVariant oldSync = m_config->commonValue(kComProfileSync);
    QString serial = request.value(kKeyDeviceSerialNo).toString();
    // A request that names no scanner applies to the selected one.
    if (serial.isEmpty()) serial = getSelectDeviceSerNo();
    const int code = m_config->envSettingSave(request, serial);
    const bool syncSwitched = code == 0 && m_config->commonValue(kComProfileSync) != oldSync;
    reply.insert(QLatin1String(kKeyErrorCode), code);
    if (request.value(QStringLiteral("UpdateProfile")).toInt() == 1)
        reply.insert(kKeyProfiles, m_config->profiles());
    if (request.value(QStringLiteral("isNeedDevice")).toBool()) insertUsbConnectDevices(reply);
    // A switched profile synchronisation is broadcast for each type, an account change only for
    // types 51 and 52. Both need a successful save. The broadcast goes out before the reply.
    const int type = m_config->deviceValue(kDevDeviceType, serial).toInt();
    if (syncSwitched || (code == 0 && request.value(QStringLiteral("AccountChange")).toInt() == 1 &&
                         (type == 51 || type == 52)))
        broadcastProfiles();
    replyXPCMessage(ROW_ENVSETTING_SAVE_RE, reply);
}

} // namespace qv::resident

namespace qv::resident {

namespace {

// Lowered by 6 when sent, so the home application receives 1.
constexpr int kCloudStatusDefault = 7;

} // namespace

// Compares the scanner's text exactly, so a difference in spacing or case gives 3, the value for
// an unknown mode. updateSingOccupyStatus gives way to a stored host entry only for 0.
int QVUIController::getProfileSaveModeWithDeviceInfoMode(const QString& text) {
    if (text == u"profile display mode : specified device") return 2;
    if (text == u"profile display mode : specified user") return 1;
    if (text == u"profile display mode : all user") return 0;
    return 3;
}

// The network counterpart of deviceChange. info describes the scanner; a null info means that the
// connection is gone without details. O asks for the single-occupy mark. Each way out goes through
// the end lambda.
int QVUIController::deviceChangeWifi(const QVariantMap* info, bool O) {
    assert(isMainThread());
    m_isProfileSyncSuccessed = false;
    m_isDeviceReserve = false;
    m_bIsBatteryLow = false;
    int B = kCloudStatusDefault;
    int result = 0;
    // Sends the cloud status to a running home application and queues "upde", then passes the
    // result through. Returning without it would leave both out.
    auto end = [&](int r) {
        if (homeRunning())
            m_xpc->sendXPCMessage(ROW_DEVICE_CONNECT_STATUS_FOR_QCLOUD,
                                  QVariantMap{{QStringLiteral("Status"), B - 6}});
        SendNotificationQueueToMonitor(int(fourCharCode("upde")), 2);
        return r;
    };
    // As in deviceChange, the skip works once and is then switched back.
    if (!m_isNeedDoUIDeviceChange) {
        if (m_pScanController) m_pScanController->setSingleOccupy(0);
        m_isNeedDoUIDeviceChange = true;
        return end(0);
    }
    if (!info) {
        if (m_pScanController) m_pScanController->setSingleOccupy(0);
        m_isUIDeviceConnected = false;
        return end(0);
    }
    const int T = info->value(QStringLiteral("DeviceInfo_HardwareType")).toInt();
    const bool A = info->value(QStringLiteral("DeviceInfo_DeviceConnect")).toBool();
    const int S = info->value(QStringLiteral("DeviceInfo_Status")).toInt();
    const QString name = info->value(QStringLiteral("DeviceInfo_NetworkQuvindraName")).toString();
    const QVariantMap I = info->value(QStringLiteral("DeviceInfo_ScannerInfo")).toMap();
    // RED authentication is not supported by any model this build knows.
    const bool redMode = (I.value(QStringLiteral("DeviceREDMode")).toInt() & kREDModeBit) != 0;
    // A scanner with the RED bit set is not taken as connected: even with A true it goes through
    // the departure branch.
    bool N = A && !redMode;
    QString serial =
        m_pScanController ? m_pScanController->getCurrentDeviceSerialNumber(uint8_t(T)) : QString();
    bool occupied = false;

    if (N) {
        if (m_pScanController) m_pScanController->setSingleOccupy(0);
        m_config->checkAndAddDefaultDeviceProfiles(T, serial);
        // 1 stands for a network connection; deviceChange writes 0 for USB.
        m_config->setDeviceValue(1, kDevLastConnectMode, serial);
        m_config->setDeviceValue(false, kDevAEDevice, serial);
        m_config->setDeviceValue(false, kDevSupportLongPage, serial);
        // The MAC address and the name are known from the network information, so only this path
        // stores them.
        m_config->setDeviceValue(I.value(QStringLiteral("MacAddress")), kDevMacAddress, serial);
        m_config->setDeviceValue(name, kDevDeviceName, serial);
        if (isPanelModel(T) || T == 50)
            QVLOG_NOTICE("the model-specific connection steps of hardware type %d are not available.", T);
        m_isProfileSyncFailed = false;
        m_config->saveConfig();
        m_isUIDeviceConnected = true;
        updateMonitorStatus();
        // Same rule as for USB: with status 7 or 9 the home application is neither told nor
        // started.
        if (m_MonitorStatus != 7 && m_MonitorStatus != 9) {
            // Only type 51 may show the message, and not while the wizard is setting up its Wi-Fi.
            openDefaultProfileMessageIfMade(T == 51 && !m_bIsDeviceWifiSetting);
            if (homeRunning())
                sendDeviceOnToDazu(serial);
            else if (!wizardRunning() && m_config->commonValue(kComAutoStart).toInt() == 1)
                launchDazuWithShowOption(2);
        }
        saveSelectDeviceSerNo(serial);
        sendDeviceStateChangeToMenubar(serial);
    } else {
        // Set before the test below, so a departure with O true counts as occupied even if no
        // scanner was shown.
        if (O && m_pScanController) m_pScanController->setSingleOccupy(kSingleOccupyMarked);
        const bool singleOccupy = m_pScanController && m_pScanController->isSingleOccupy() > 0;
        // Without a shown scanner and without a mark there is nothing to end, so the other branch
        // stops there.
        if (m_isUIDeviceConnected || singleOccupy) {
            // A mark left from earlier is dropped when this departure does not ask for one.
            // occupied is therefore read again below: with O false it comes out false.
            if (!O && m_pScanController) m_pScanController->setSingleOccupy(0);
            m_isUIDeviceConnected = false;
            // Makes departureTail use the last connected scanner.
            serial.clear();
        } else {
            m_isUIDeviceConnected = false;
            return end(0);
        }
        occupied = m_pScanController && m_pScanController->isSingleOccupy() > 0;
        // The link is really lost and not just taken by another host, so the scanner's data is
        // dropped.
        if (!occupied) {
            m_bDeviceWifiDisconnect = true;
            m_dictScannerInfo.clear();
            // Tells whether the scanner went because its battery ran out. A power of 2 gives true
            // and 3 gives false; a missing reading counts as 100. This must be worked out before
            // m_dicBatteryInfo is cleared further down.
            m_bIsBatteryLostDisconnect =
                isBatteryModel(T) &&
                m_dicBatteryInfo.value(QStringLiteral("robin_battery_power"), 100).toInt() < 3;
        }
    }
    // Also done for an occupied scanner, so its data is still at hand while another host uses it.
    if (N || occupied) {
        setAutoConnectScannerInfo(info);
        setScannerInfo(&I);
    }
    // The cloud function and mode of a scanner are read by the network connection; without it the
    // status stays the default.
    if (isBatteryModel(T)) {
        // Allowed only after a real connection; the old readings are dropped either way.
        m_bBatteryMessageCanShow = N;
        m_dicBatteryInfo.clear();
    }
    result = deviceChange(T);
    m_iOccupyStatus = S;
    if (N)
        connectedTail(T, serial);
    else
        departureTail(T, serial, false);
    return end(result);
}

// Decides from a list of found scanners whether the selected one can be used or is taken by
// another host, and sets or clears the mark accordingly.
void QVUIController::updateSingOccupyStatus(const QVariantList& found) {
    if (!m_pScanController) return;
    const QString selected = getSelectDeviceSerNo();
    QVariantMap record;
    // If a serial number appears twice, the later record wins, because the loop does not stop at a
    // match.
    for (const QVariant& v : found)
        if (v.toMap().value(QStringLiteral("SerialNo")).toString() == selected) record = v.toMap();
    if (record.isEmpty()) {
        // One missed search does not free the scanner: the mark falls by one each time and stops
        // at 0.
        m_pScanController->setSingleOccupy(std::max(0, m_pScanController->isSingleOccupy() - 1));
        return;
    }
    const int P =
        getProfileSaveModeWithDeviceInfoMode(record.value(QStringLiteral("ProfileDisplayMode")).toString());
    // The names are compared exactly. Plover, Falcon and Condor are compared with a space at the
    // end and Harrier without one; a trimmed text would not match the first three.
    const QString product = record.value(QStringLiteral("ProductID")).toString();
    const bool harrier = product == u"Quvindra Harrier";
    const bool hasLocalHost = m_config->deviceValue(kDevHasLocalHost, selected).toBool();
    const bool red = (record.value(QStringLiteral("DeviceREDMode")).toInt() & kREDModeBit) != 0;
    bool free = false;
    // The order decides: a scanner in RED mode without a stored authentication code is ruled out
    // before the tests that could free it. After that, single mode switched off frees Falcon and
    // Condor, display mode 0 with a local host frees a Harrier, and the others are freed by a
    // matching host ID.
    if (red && (product == u"Quvindra Plover " || harrier) && m_config->deviceAuthCode(selected).isEmpty())
        free = false;
    else if (!record.value(QStringLiteral("DeviceSingleMode")).toBool() &&
             (product == u"Quvindra Falcon " || product == u"Quvindra Condor "))
        free = true;
    else if (harrier && P == 0 && hasLocalHost)
        free = true;
    else if (!harrier && record.value(QStringLiteral("HostID")).toULongLong() == m_hostIdForBracken)
        free = true;
    else
        free = false; // matching a Harrier's selected host needs its host information
    // A scanner that is taken gets the full mark of 5 again, so the countdown for missed searches
    // starts over.
    m_pScanController->setSingleOccupy(free ? 0 : kSingleOccupyMarked);
    // The menu bar and the home application are told only when the scanner is free. The null
    // string stands for the last connected scanner.
    if (free) {
        sendDeviceStateChangeToMenubar(QString());
        if (homeRunning()) sendDeviceStateChangeToDazu();
    }
}

} // namespace qv::resident
