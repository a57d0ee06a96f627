// The user-interface controller's answers about the connected scanner: its state, wear counts,
// battery, display and connection status, name, the per-device settings it stores, the capability
// tests by model and firmware, and the scanner's network questions.

#include "QVMainController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"
#include "ConnectorInfo.h"
#include "NetworkStatusQueries.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QNetworkInterface>
#include <QThread>

#include <cstring>

namespace qv::resident {

namespace {

// Property ids that deviceCount passes to ReadProps. Both values are read back as 32-bit counts.
constexpr uint16_t kPropRollerCount = 34, kPropPadCount = 35;
// Keys of the daemon's own settings: the first AE scanner and the first other scanner added.
constexpr int kMainConfigCondorEZRAdded = 11, kMainConfigOtherDeviceAdded = 12;
// A retried name query makes 25 attempts with a 100 ms sleep after each one that gets no answer,
// then one last attempt without a sleep. The worst case is therefore 26 commands and 2.5 seconds
// of sleeping.
constexpr int kScannerNameTries = 25;
constexpr int kScannerNameRetryMs = 100;

// Both ends count as inside: between(39, 32, 39) is true and between(40, 32, 39) is false.
bool between(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}
// getDeviceConnectStatus looks at mobile and cloud occupancy only for these types. Types 17 to 19
// are outside the group although 16 is in it.
bool mobileGroup(int t) { // the Raven and Robin groups
    return t == 16 || between(t, 32, 39) || t == 156 || t == 172;
}

// The names are padded with spaces to 16 characters and are compared exactly. A ProductID whose
// trailing spaces were trimmed would not match, and getScannerDisplayStatus would answer 7 for it.
const QStringList& displayedProducts() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList names{"Quvindra Raven  ", "Quvindra Robin  ", "Quvindra Falcon ",
                                   "Quvindra Kestrel", "Quvindra Condor "};
    return names;
}

} // namespace

// The result is null without a scan controller, so callers test it before use. A non-null result
// also proves that m_pScanController is set, which requestAndGetAuthInfoByUSB relies on.
connection::QVSettingCommands* QVUIController::settingCommands() const {
    return m_pScanController ? m_pScanController->settingCommands() : nullptr;
}

// Answers 1 without a controller or a Wi-Fi connection, 3 when the connected scanner's Wi-Fi mode
// is 1, and 2 for any other mode.
int QVUIController::getDeviceState() const {
    if (!m_pScanController || !m_pScanController->isWifiConnected()) return 1;
    return m_pScanController->getWifiScannerWifiMode() == 1 ? 3 : 2;
}

// The type only rules out 40, which is answered before any device is touched; it does not choose
// the device, since the primary one is read. A result of 0 can mean type 40, no device, a failed
// read or a true count of zero.
int QVUIController::deviceCount(int hardwareType, uint16_t property) const {
    if (hardwareType == 40) return 0;
    connection::QVSettingCommands* commands = settingCommands();
    device::QVDevCtl* device = commands ? commands->primary() : nullptr;
    device::QV_PROPVALUE value{};
    if (!device || device->ReadProps(property, &value) != 0) return 0;
    return int(value.get<uint32_t>());
}

int QVUIController::getRollerSetCountByDeviceType(int hardwareType) const {
    return deviceCount(hardwareType, kPropRollerCount);
}

int QVUIController::getPadAssySetCountByDeviceType(int hardwareType) const {
    return deviceCount(hardwareType, kPropPadCount);
}

// The figure that getDeviceDetail reports as RollerSet beside the current count. Type 17 gives
// 200000, type 32 gives 100000, and a type outside both ranges also gets 100000.
int QVUIController::getConsumableRollerByDeviceType(int hardwareType) {
    return between(hardwareType, 16, 19) || between(hardwareType, 50, 52) ? 200000 : 100000;
}

// Stores nothing in spite of its name: it returns the figure reported as PadSet. Type 25 gives
// 10000 and type 51 gives 50000.
int QVUIController::setConsumableASSY(int hardwareType) {
    return between(hardwareType, 20, 29) || between(hardwareType, 162, 169) ? 10000 : 50000;
}

// An invalid QVariant stands for no reading, and getDeviceDetail then leaves the battery entry out
// instead of showing zero. This happens for types other than 32 to 39 and 172, for a missing
// value, and for a value above 100.
QVariant QVUIController::getBatteryByDeviceType(int hardwareType) const {
    if (!between(hardwareType, 32, 39) && hardwareType != 172) return {};
    const QVariant left = m_dicBatteryInfo.value(QStringLiteral("robin_battery_power"));
    if (!left.isValid() || left.toInt() >= 101) return {};
    return left;
}

// The tests form a ladder in which the first match decides: product, interface version, host, then
// device status. A listed product with UseIFVersion 2 answers 3 whatever its host or status says.
// Codes 9, 10 and 11 depend on the cloud settings as well as on the scanner's status.
int QVUIController::getScannerDisplayStatus(const QVariantMap* status) const {
    if (!status) return 0;
    if (!displayedProducts().contains(status->value("ProductID").toString())) return 7;
    if (status->value("UseIFVersion").toInt() < 3) return 3;
    const QVariant host = status->value("HostID");
    // Minus one gets its own code and has to be tested before the comparison with g_uiHostID,
    // which would otherwise report it as 5 like any other differing host.
    if (host.toLongLong() == -1) return 6;
    if (host.toULongLong() != g_uiHostID) return 5;
    // Cloud mode counts as on only when the stored mode is 1 and the cloud is not disabled.
    const bool cloudOn = m_scannerRecords.getQCloudMode() == 1 && !m_cloudDisabled;
    // This is an equality test and not a bit test: 128 counts as held, 129 does not.
    const bool cloudHeld = cloudOn && status->value("DeviceQCloudStatus").toInt() == 128;
    switch (status->value("DeviceStatus").toInt()) {
    case 1:
        return cloudHeld ? 9 : 0;
    case 2:
        return 4;
    case 3:
        return cloudHeld ? 9 : 2;
    case 4:
        // Two sources must agree before 1 is answered: the status map's ConnectStatus1 and this
        // controller's own connection status. If either is zero the answer is 0.
        return status->value("ConnectStatus1").toInt() != 0 && getScannnerConnectStatusUSBorWIFI() != 0 ? 1
                                                                                                        : 0;
    case 5:
        return 8;
    case 7:
        return cloudOn ? 9 : 0;
    case 8:
        // Statuses 8 and 9 look only at m_cloudDisabled, unlike status 7, which also needs the
        // stored cloud mode to be 1.
        return m_cloudDisabled ? 0 : 10;
    case 9:
        return m_cloudDisabled ? 0 : 11;
    default:
        return 0;
    }
}

// Answers 4 when the serial is empty or is not that of the connected scanner, 6 under single
// occupancy, 3 when a mobile or cloud user holds it, 2 for a low battery on type 32, and 1
// otherwise. Earlier tests win over later ones.
int QVUIController::getDeviceConnectStatus(const QString& serial) {
    if (serial.isEmpty()) return 4;
    if (!m_pScanController) return 4;
    // Comes before the serial is compared, so while single occupancy lasts any non-empty serial
    // gets 6.
    if (m_pScanController->isSingleOccupy()) return 6;
    const int t = m_pScanController->m_ucHardWareType;
    if (getScannnerConnectStatusUSBorWIFI() == 0 ||
        m_pScanController->getCurrentDeviceSerialNumber(uint8_t(t)) != serial)
        return 4;
    if (mobileGroup(t) && (isMobileOccupy() || isDeviceQCloudOccupied())) return 3;
    // Only type 32 goes on to the battery check; the other types are finished here.
    if (t != 32) return 1;
    updateMonitorStatus();
    // In monitor status 7 the battery is not asked for and the scanner is reported as plainly
    // connected.
    if (m_MonitorStatus == 7) {
        QVLOG_WARN("get device battery failed when scan.");
        return 1;
    }
    uint32_t state = 0, power = 0;
    connection::QVDevicePowerSettings* settings = m_pScanController->powerSettings();
    // A battery that cannot be read does not count as low: the answer stays 1 and only the log
    // shows the failure.
    if (!settings || settings->getBatteryInfo(&state, &power) != 0) {
        QVLOG_WARN("get device battery failed.");
        return 1;
    }
    // The limit itself is not low: a power of 9 gives 2, a power of 10 gives 1.
    return power < 10 ? 2 : 1;
}

// Returns the code of the last attempt and writes the name only on success; name may be null when
// just the code matters. With retry set the calling thread sleeps between attempts, so it can be
// blocked for seconds.
int64_t QVUIController::getCurrentScannerNameForUSB(QString* name, bool retry) {
    connection::QVSettingCommands* commands = settingCommands();
    // done tells an answer from a failed command. A failed command leaves it false and may be
    // tried again; an answered but empty name sets it and ends the loop with kCoordinatorFailure,
    // as asking again is not attempted.
    auto attempt = [&](int number, bool* done) -> int64_t {
        QVLOG_INFO("Try to get scanner name, %d times", number);
        QString got;
        const uint32_t rc = commands ? commands->DoGetScannerName(&got) : kCoordinatorFailure;
        if (rc != 0) return rc;
        *done = true;
        if (got.isEmpty()) {
            QVLOG_ERROR("Failed to get scanner name");
            return kCoordinatorFailure;
        }
        if (name) *name = got;
        return 0;
    };
    bool done = false;
    if (retry) {
        for (int i = 1; i <= kScannerNameTries; ++i) {
            const int64_t rc = attempt(i, &done);
            // The pause comes only after an unanswered attempt, so a scanner that answers at once
            // costs no delay.
            if (done) return rc;
            QThread::msleep(kScannerNameRetryMs);
        }
    }
    // With retry this is attempt 26, the last one after the loop; without it, it is attempt 1 and
    // the only one.
    const int64_t rc = attempt(retry ? kScannerNameTries + 1 : 1, &done);
    // An empty name was already logged inside the attempt, so this line covers only the case where
    // no command succeeded.
    if (!done) QVLOG_ERROR("Failed to get scanner name");
    return rc;
}

// Works from the stored records, not from a connected scanner: it looks for the device with this
// hardware address and judges by its stored type. An address that is not on record gives false.
bool QVUIController::checkWhetherDeviceIsFALCON(const QString* macAddress) const {
    if (!macAddress) return false;
    for (const QVariant& entry : m_config->allDevices()) {
        const QString serial = entry.toMap().value(QStringLiteral("DeviceSerialNo")).toString();
        // The address is looked up in the store by the entry's serial, and upper and lower case
        // are treated alike.
        if (m_config->deviceValue(kDevMacAddress, serial)
                .toString()
                .compare(*macAddress, Qt::CaseInsensitive) != 0)
            continue;
        const int t = m_config->deviceValue(kDevDeviceType, serial).toInt();
        // The first record with the address decides; later ones are not looked at.
        return t == 17 || t == 18 || t == 19 || between(t, 50, 52);
    }
    return false;
}

// Action 3 stores the profiles and action 27 the power settings; any other action changes nothing
// and still returns 0. An entry without a serial stops the loop with a failure, but the entries
// before it stay changed. The configuration is not saved to disk here, so the caller does that, as
// onDeviceSaveDevice does.
int64_t QVUIController::setDevicesByActionType(int actionType, const QVariantList* devices) {
    if (!devices || !m_config) return kCoordinatorFailure;
    for (const QVariant& entry : *devices) {
        const QVariantMap d = entry.toMap();
        const QString serial = d.value(QStringLiteral("DeviceSerialNo")).toString();
        if (serial.isEmpty()) return kCoordinatorFailure;
        if (actionType == 3) {
            m_config->setDeviceValue(d.value("Profiles"), kDevProfiles, serial);
            m_config->setDeviceValue(d.value("Current Profile ID"), kDevCurrentProfileID, serial);
        } else if (actionType == 27) {
            // Must run before the writes below. It compares the new values with the stored ones to
            // decide what to send; after the writes they would be equal and the scanner would be
            // told nothing.
            checkAndResetPowerOffTime(d);
            const int t = m_config->deviceValue(kDevDeviceType, serial).toInt();
            // Only types 50 and 52 keep a start mode, the same two that are sent setQuickMode.
            if (t == 50 || t == 52) m_config->setDeviceValue(d.value("StartMode"), kDevStartMode, serial);
            m_config->setDeviceValue(d.value("BatteryPowerOffTime"), kDevBatteryPowerOffTime, serial);
            m_config->setDeviceValue(d.value("PowerOff"), kDevPowerOff, serial);
            m_config->setDeviceValue(d.value("PowerOffTime"), kDevPowerOffTime, serial);
        }
    }
    return 0;
}

// Passes changed power settings on to the connected scanner. It only reads the store;
// setDevicesByActionType writes the new values afterwards. Nothing is sent when the settings
// belong to a scanner other than the connected one.
void QVUIController::checkAndResetPowerOffTime(const QVariantMap& d) {
    if (!m_config) {
        QVLOG_ERROR("configController is nil.");
        return;
    }
    if (!m_pScanController || getScannnerConnectStatusUSBorWIFI() == 0) return;
    const int t = m_pScanController->m_ucHardWareType;
    const QString serial = m_pScanController->getCurrentDeviceSerialNumber(uint8_t(t));
    if (serial.isEmpty() || d.value("DeviceSerialNo").toString() != serial) return;
    // Reads the stored value as a number, so a setting that was never stored compares as 0.
    auto stored = [&](int key) { return m_config->deviceValue(key, serial).toInt(); };
    const int powerOff = d.value("PowerOff").toInt(), powerOffTime = d.value("PowerOffTime").toInt();
    const int startMode = d.value("StartMode").toInt(), batteryTime = d.value("BatteryPowerOffTime").toInt();
    // Sleep and start settings are tracked apart from the battery time because they go out through
    // different commands: either group can be sent without the other.
    const bool changed = powerOff != stored(kDevPowerOff) || powerOffTime != stored(kDevPowerOffTime) ||
                         startMode != stored(kDevStartMode);
    const bool batteryChanged = batteryTime != stored(kDevBatteryPowerOffTime);
    const PowerCommands commands = powerCommands();
    // Does nothing when there is no Wi-Fi connection, so the paths below can call it for a USB
    // scanner too.
    auto closeWifi = [&] {
        if (m_pScanController->wifiConnection()) m_pScanController->wifiConnection()->closeWifiConnection();
    };
    if (changed) {
        if (t == 50 || t == 52) {
            // A missing command is treated like a failed one. Both leave here, before the sleep
            // and battery commands and with the Wi-Fi connection still open.
            if (!commands.setQuickMode || commands.setQuickMode(t, startMode) != 0) {
                QVLOG_ERROR("set scanner start mode failed, iNewStartMode = %d.", startMode);
                return;
            }
            // Start mode 1 ends the work: the sleep and battery commands are not sent, even if
            // their values changed too.
            if (startMode == 1) {
                closeWifi();
                return;
            }
        }
        // A flag other than -1 overrides the requested sleep settings. With flag 1 the scanner
        // gets sleep on and the wait time from the property list; with -1 it gets powerOff and
        // powerOffTime from the request.
        const int flag = getSleepWaitFlagFromInfoPlist();
        if (commands.setDeviceShouldSleep) {
            if (flag != -1)
                commands.setDeviceShouldSleep(flag != 0, getSleepWaitTimeFromInfoPlist(), t);
            else
                commands.setDeviceShouldSleep(powerOff != 0, powerOffTime, t);
        }
        // The connection is closed here only if no battery command is still to come; otherwise it
        // has to stay open for the command below.
        if (!batteryChanged) {
            closeWifi();
            return;
        }
    } else if (!batteryChanged) {
        // Nothing differs from the store, so no command goes out and the connection is left alone.
        return;
    }
    // A time of 0 turns saving off: 30 sends (true, 30, 0) and 0 sends (false, 0, 0).
    if (commands.setBatteryShouldSave) commands.setBatteryShouldSave(batteryTime != 0, batteryTime, 0);
    closeWifi();
}

// The types are listed one by one because neighbours differ: 17 and 19 qualify but 18 does not,
// and 50 and 51 do but 52 does not.
bool QVUIController::isSupportFixedPositionUnite(int hardwareType) {
    return hardwareType == 17 || hardwareType == 19 || hardwareType == 32 || hardwareType == 50 ||
           hardwareType == 51;
}

// Types 50 and 32 are judged by firmware, 51 by its Wi-Fi device object, and the rest answer true
// without looking at the firmware.
bool QVUIController::isSupportForRED(int hardwareType, const QString& firmware) const {
    switch (hardwareType) {
    case 50:
        // Versions are compared as text, character by character, with digits sorting before
        // letters: "0L01" passes and "0K99" does not.
        return firmware.compare(QLatin1String("0L00")) >= 0;
    case 32:
        // The same text comparison: "BE00" itself passes, "BD99" fails.
        return firmware.compare(QLatin1String("BE00")) >= 0;
    case 51: {
        // The Harrier's device object tells whether it follows the authentication scheme; without
        // one it is taken as following it.
        auto* wifi = m_pScanController && m_pScanController->wifiConnection()
                         ? m_pScanController->wifiConnection()->device()
                         : nullptr;
        return !wifi || wifi->REDAuthentication();
    }
    default:
        return true;
    }
}

// False covers three cases: no controller, a type other than 51, or firmware from "0G01" on. It
// therefore does not prove by itself that the firmware is new enough.
bool QVUIController::isTamarackFirmLowForNP(const QString& firmware) const {
    return m_pScanController && m_pScanController->m_ucHardWareType == 51 &&
           firmware.compare(QLatin1String("0G01")) < 0;
}

// A half-open range: "0S00" and "0S45" fall inside, "0T00" is already outside.
bool QVUIController::isNotSupportNPForFirstWChatTamarack(const QString& firmware) const {
    return m_pScanController && m_pScanController->m_ucHardWareType == 51 &&
           firmware.compare(QLatin1String("0S00")) >= 0 && firmware.compare(QLatin1String("0T00")) < 0;
}

// Accepts everything from "0G01" on apart from the 0S range: "0G01" yes, "0S10" no, "0T00" yes.
bool QVUIController::isSupportNPForTamarack(const QString& firmware) const {
    return m_pScanController && m_pScanController->m_ucHardWareType == 51 &&
           firmware.compare(QLatin1String("0G01")) >= 0 && !isNotSupportNPForFirstWChatTamarack(firmware);
}

// ---- model editions

namespace {

device::QVDevCtl* currentObject(const QVScanController* scan) {
    return scan ? scan->activeDevice() : nullptr;
}

// Asks the active device for the flag only when its type is in the list. No device and an unlisted
// type both give false, so callers need no check of their own.
bool editionOf(const QVScanController* scan, std::initializer_list<int> types,
               bool (device::QVDevCtl::*flag)() const) {
    const device::QVDevCtl* d = currentObject(scan);
    if (!d) return false;
    for (int t : types)
        if (d->HardwareType() == t) return (d->*flag)();
    return false;
}

} // namespace

bool QVUIController::bIsAEDevice() const {
    return editionOf(m_pScanController, {19}, &device::QVDevCtl::AEDevice);
}

// Reads the same flag as bIsAEDevice but for type 51 instead of 19, so the two are never both true
// for one device.
bool QVUIController::bIsAETamarackDevice() const {
    return editionOf(m_pScanController, {51}, &device::QVDevCtl::AEDevice);
}

bool QVUIController::isSupportLongPage() const {
    // The long-page capability is reported by the Harrier family's device information, which no
    // device class here reads: no current device offers it.
    return false;
}

bool QVUIController::isSupport500DocLen() const {
    return editionOf(m_pScanController, {51, 52}, &device::QVDevCtl::Support500DocLen);
}

bool QVUIController::bIsREDDevice() const {
    // The cast gives null for no device and for a device of another class. Both then answer false,
    // whereas isSupportForRED answers true for type 51 when it has no Wi-Fi device to ask.
    const auto* wifi = dynamic_cast<const device::QVDevCtlRavenWifi*>(currentObject(m_pScanController));
    return wifi && wifi->REDAuthentication();
}

// Keeps one stored mark for AE scanners and one for the others, and tells the home program about
// an addition. The message carries isAEDevice only when the mark was newly stored; otherwise it
// goes out empty.
void QVUIController::saveAEDeviceAddInfo(bool aeDevice) {
    const int key = aeDevice ? kMainConfigCondorEZRAdded : kMainConfigOtherDeviceAdded;
    QVariant stored;
    // If the mark cannot be read the method gives up without sending a message, since it cannot
    // tell whether this is a first addition.
    if (!m_config || !m_config->readMainConfigValue(key, &stored)) {
        QVLOG_ERROR("Failed to open QVMainConfig.");
        return;
    }
    QVariantMap message;
    if (!stored.toBool()) {
        // The entry is added only after the save succeeds, so a first addition is not announced
        // unless its mark was kept.
        if (m_config->saveMainConfigValue(key, 1))
            message.insert(QStringLiteral("isAEDevice"), aeDevice ? 1 : 0);
        else
            QVLOG_ERROR("Failed to open QVMainConfig.");
    }
    if (homeRunning() && m_xpc) m_xpc->sendXPCMessage(ROW_RES_ADDEZR, message);
}

// Collects the facts and leaves the making of the map to connectorInfoOf. Without a configuration
// the account fields keep their initial values, and the scanner itself is asked only for interface
// 2.
QVariantMap QVUIController::getConnectorInfo(int interface) {
    connection::ConnectorFacts f;
    f.interface = interface;
    if (m_config) {
        f.userId = m_config->commonValue(kComUserID).toString();
        f.accountId = m_config->accountId();
        f.accountColor = m_config->commonValue(kComAccountColor);
        f.userColor = m_config->commonValue(kComUserColor);
        f.userIcon = m_config->commonValue(kComUserIcon);
        f.accountName = m_config->commonValue(kComAccountName);
        f.deviceName = m_config->hostInfo(1);
    }
    // The hardware address of the first interface that is up and not the loopback.
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        // An interface without a hardware address is passed over too. If none qualifies,
        // macAddress keeps its initial value.
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack) ||
            i.hardwareAddress().isEmpty())
            continue;
        f.macAddress = i.hardwareAddress();
        break;
    }
    if (interface == 2) {
        if (connection::QVSettingCommands* commands = settingCommands()) {
            commands->DoGetLanIpAddress(&f.lanAddress);
            uint32_t port = 0;
            // The port is filled in only when the command succeeds, so a failed query does not
            // pass for port 0.
            if (commands->DoGetTriggerPort(&port) == 0) f.triggerPort = port;
        }
    }
    return connection::connectorInfoOf(f);
}

// ---- the current device list

std::vector<device::QVDevCtl*> QVUIController::createCurrentDeviceList() const {
    // The list holds at most one entry: the active device, if it is open and the interface counts
    // it as connected. It holds a plain pointer and no ownership, so it must not be kept beyond
    // the life of the device object.
    device::QVDevCtl* d = currentObject(m_pScanController);
    if (!d || !d->DeviceOpened() || !m_isUIDeviceConnected) return {};
    return {d};
}

namespace {

// The value types differ and must match the getters below: 33 is read as 32 bits, 32 as 16 bits,
// 36 and 58 as 8 bits, and 31 and 52 as text.
constexpr uint16_t kPropFirmwareVersion = 31, kPropUsbType = 32, kPropScanCount = 33, kPropPowerType = 36,
                   kPropSerialNo = 52, kPropWifiDisable = 58;

// An index past the end gives null instead of reading outside the list.
device::QVDevCtl* listed(const std::vector<device::QVDevCtl*>& list, size_t index) {
    return index < list.size() ? list[index] : nullptr;
}

// Keeps a failed read apart from a value of zero: nullopt means no device or a failed read, and
// each getter then picks its own fallback.
std::optional<device::QV_PROPVALUE> readProp(const std::vector<device::QVDevCtl*>& list, size_t index,
                                             uint16_t id) {
    device::QVDevCtl* d = listed(list, index);
    device::QV_PROPVALUE v{};
    if (!d || d->ReadProps(id, &v) != device::QV_OK) return std::nullopt;
    return v;
}

// A text property: NUL-terminated, bounded by the value's storage.
QString textProp(const std::vector<device::QVDevCtl*>& list, size_t index, uint16_t id) {
    const auto v = readProp(list, index, id);
    if (!v) return QStringLiteral("");
    // One byte longer than the two storage parts together and filled with zeros, so the text is
    // terminated even when the property uses all of its storage.
    char text[sizeof v->scalar + sizeof v->data + 1] = {0};
    std::memcpy(text, v->scalar, sizeof v->scalar);
    // A text runs on from scalar into data, so the second part must be placed directly behind the
    // first.
    std::memcpy(text + sizeof v->scalar, v->data, sizeof v->data);
    // Trimming drops the padding around the text, which matters for the exact serial comparison in
    // getDeviceDetailBySerialNo.
    return QString::fromLatin1(text, int(strnlen(text, sizeof text - 1))).trimmed();
}

} // namespace

QString QVUIController::createSerialNoFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index) {
    return textProp(list, index, kPropSerialNo);
}

QString QVUIController::createFirmwareVerFromDevices(const std::vector<device::QVDevCtl*>& list,
                                                     size_t index) {
    return textProp(list, index, kPropFirmwareVersion);
}

int QVUIController::getUSBTypeFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index) {
    const auto v = readProp(list, index, kPropUsbType);
    return v ? int(v->get<uint16_t>()) : 0;
}

// The fallback is -1 because the property is an unsigned byte: any value from 0 to 255 can be a
// real reading.
int QVUIController::getPowerTypeFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index) {
    const auto v = readProp(list, index, kPropPowerType);
    return v ? int(v->get<uint8_t>()) : -1;
}

// The type comes from the device object and not from a property read, so it fails only when the
// index has no device.
int QVUIController::getScannerTypeFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index) {
    const device::QVDevCtl* d = listed(list, index);
    return d ? d->HardwareType() : 0;
}

int QVUIController::getScanNumberFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index) {
    const auto v = readProp(list, index, kPropScanCount);
    return v ? int(v->get<uint32_t>()) : 0;
}

// A failed read gives 0, the same as a reading of 0.
int QVUIController::getWifiDisableFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index) {
    const auto v = readProp(list, index, kPropWifiDisable);
    return v ? int(v->get<uint8_t>()) : 0;
}

// Returns nullopt only when the index has no device. Failed property reads do not stop it: those
// entries carry the getters' fallback values.
std::optional<QVariantMap> QVUIController::getDeviceDetail(const std::vector<device::QVDevCtl*>& list,
                                                           size_t index) const {
    if (!listed(list, index)) return std::nullopt;
    const int t = getScannerTypeFromDevices(list, index);
    // Follows the rule of deviceCount, with type 40 giving 0, but reads from the listed device
    // instead of the primary one.
    auto count = [&](uint16_t id) -> int {
        if (t == 40) return 0;
        const auto v = readProp(list, index, id);
        return v ? int(v->get<uint32_t>()) : 0;
    };
    QVariantMap d{{QStringLiteral("ConnectType"), getUSBTypeFromDevices(list, index)},
                  {QStringLiteral("Power"), getPowerTypeFromDevices(list, index)},
                  {QStringLiteral("ScanCount"), uint(getScanNumberFromDevices(list, index))},
                  {QStringLiteral("RollerSet"), getConsumableRollerByDeviceType(t)},
                  {QStringLiteral("RollerSetCount"), count(kPropRollerCount)},
                  {QStringLiteral("PadSet"), setConsumableASSY(t)},
                  {QStringLiteral("PadAssyCount"), count(kPropPadCount)},
                  {QStringLiteral("DeviceState"), getDeviceState()},
                  {QStringLiteral("FirmwareVersion"), createFirmwareVerFromDevices(list, index)},
                  {QStringLiteral("UpdateFirm"), 0}};
    const QVariant battery = getBatteryByDeviceType(t);
    if (battery.isValid()) d.insert(QStringLiteral("BatteryLeft"), battery);
    if (t == 17 || t == 19 || t == 51)
        d.insert(QStringLiteral("WifiDisableMode"), getWifiDisableFromDevices(list, index));
    return d;
}

// Gives the full detail when a listed device has this serial, otherwise a short map with only
// state and serial. States 1 to 3 come from getDeviceState, 0 and 4 only from the short map. Only
// a null serial gives nullopt.
std::optional<QVariantMap> QVUIController::getDeviceDetailBySerialNo(const QString* serial) const {
    if (!serial) return std::nullopt;
    const std::vector<device::QVDevCtl*> list = createCurrentDeviceList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (createSerialNoFromDevices(list, i) != *serial || !m_isUIDeviceConnected) continue;
        std::optional<QVariantMap> detail = getDeviceDetail(list, i);
        if (!detail) break;
        detail->insert(QStringLiteral("DeviceSerialNo"), *serial);
        return detail;
    }
    int state = 0;
    connection::QVSettingCommands* commands = settingCommands();
    // Catches a connected type 50 scanner in boot mode that the loop did not find; it is reported
    // as state 4 and not as absent.
    if (m_isUIDeviceConnected && getScannnerConnectStatusUSBorWIFI() != 0 &&
        m_pScanController->m_ucHardWareType == 50 &&
        m_pScanController->getCurrentDeviceSerialNumber(50) == *serial && commands && commands->isBootMode())
        state = 4;
    return QVariantMap{{QStringLiteral("DeviceState"), state}, {QStringLiteral("DeviceSerialNo"), *serial}};
}

int64_t QVUIController::requestAndGetAuthInfoByUSB(int hardwareType, const QString* serial) {
    connection::QVSettingCommands* commands = settingCommands();
    if (!commands || !serial) return kCoordinatorFailure;
    // m_pScanController needs no test here, because commands could not be non-null without it.
    return commands->requestAndGetAuthInfoByUSB(uint8_t(hardwareType), serial, m_pScanController->authKeys());
}

// The return value is 0 in every case and says nothing about the outcome, which reaches the
// requester through finishAuthInfoRequest.
int64_t QVUIController::requestAndGetAuthInfoByWifi(const QString& serial, const QVariantMap& deviceInfo,
                                                    int actionType) {
    // Must come first: it ends an earlier request before its device is replaced, and it clears
    // m_bREDAuthWindowOpened, which the next line sets.
    cancelGetAuthInfoThread();
    m_bREDAuthWindowOpened = true;
    connection::QVSettingCommands* commands = settingCommands();
    if (!commands) {
        // Answered on the spot, so the requester still gets a reply and the window flag is cleared
        // again.
        finishAuthInfoRequest(serial, deviceInfo, actionType, connection::QVAuthInfoRequest::kFailed);
        return 0;
    }
    // The request is given a reference to this object, so it is created before the request and
    // released after it.
    m_authDevice = std::make_unique<connection::SettingsAuthDevice>(*commands);
    m_threadGetAuthInfo =
        std::make_unique<connection::QVAuthInfoRequest>(*m_authDevice, m_pScanController->authKeys());
    // The outcome is handled on the main thread; a cancelled request has none.
    m_threadGetAuthInfo->start(
        serial, deviceInfo.value(QStringLiteral("ProductID")).toString(),
        [this, alive = std::weak_ptr<int>(m_authAlive), serial, deviceInfo, actionType](int outcome) {
            mainQueueAsync([this, alive, serial, deviceInfo, actionType, outcome] {
                // The token is tested on the main thread just before use. Once m_authAlive has
                // been released the outcome is dropped and this is not touched.
                if (alive.lock()) finishAuthInfoRequest(serial, deviceInfo, actionType, outcome);
            });
        });
    return 0;
}

// The order matters: the request is cancelled and destroyed before the device it was given a
// reference to. Calling it with no request pending is harmless.
void QVUIController::cancelGetAuthInfoThread() {
    if (m_threadGetAuthInfo) m_threadGetAuthInfo->cancel();
    m_threadGetAuthInfo.reset();
    m_authDevice.reset();
    m_bREDAuthWindowOpened = false;
}

// Turns the outcome into a reply whose key depends on the action, ends the Wi-Fi connection used
// for the request, and sends the reply. An action other than the two named gets an empty reply.
void QVUIController::finishAuthInfoRequest(const QString& serial, const QVariantMap& deviceInfo,
                                           int actionType, int outcome) {
    QVariantMap reply;
    if (actionType == ROW_DEVICE_ADMIT_CLICK)
        reply.insert(QStringLiteral("DeviceAdmit"), outcome);
    else if (actionType == ROW_SCANER_SCAN_OR_CANCEL_CLICK)
        reply.insert(QStringLiteral("ERROR_CODE"), outcome);
    const bool overWifi = m_pScanController && m_pScanController->wifiPrimaryOpen();
    if (overWifi && actionType == ROW_DEVICE_ADMIT_CLICK) {
        // The flag is off only for the length of the disconnect and must be set again directly
        // after it, or later device changes would still find it off.
        m_isNeedDoUIDeviceChange = false;
        disconnectWithSpecialDevice(&deviceInfo);
        m_isNeedDoUIDeviceChange = true;
        m_pScanController->setSingleOccupy(5);
        // Any outcome but admission drops the key kept for this serial and goes back to automatic
        // connecting. An admitted scanner keeps its key.
        if (outcome != connection::QVAuthInfoRequest::kAdmitted) {
            m_pScanController->authKeys().remove(serial);
            retryAutoConnect();
        }
    } else if (overWifi && actionType == ROW_SCANER_SCAN_OR_CANCEL_CLICK) {
        disconnectWithSpecialDevice(&deviceInfo);
    }
    if (m_xpc) m_xpc->sendXPCMessage(actionType, reply);
    m_bREDAuthWindowOpened = false;
}

// ---- the scanner's network questions

namespace {

// The cloud information file in the machine-wide data folders (the first that holds it).
QString cloudInfoPlistPath() {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path =
            QString::fromStdString(dir) + QStringLiteral("/Quelt/Quvindra/Zove/Config/CloudInfo.plist");
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

} // namespace

// Created on the first call that finds setting commands and reused afterwards. While there are no
// commands the answer is null, even if the object already exists, so callers need a fallback.
connection::QVNetworkStatus* QVUIController::networkStatus() {
    connection::QVSettingCommands* commands = settingCommands();
    if (!commands) return nullptr;
    if (!m_networkStatus) {
        connection::NetworkStatusFacts facts;
        // The facts are functions and not values, so each one looks at the controller's state when
        // it is called and not when it was set up.
        facts.deviceReady = [this] {
            connection::QVSettingCommands* c = settingCommands();
            return c && c->primary() && c->primary()->DeviceOpened();
        };
        facts.singleOccupied = [this] {
            return m_pScanController && m_pScanController->isSingleOccupy() != 0;
        };
        facts.wifiSwitchOn = [this] {
            connection::QVSettingCommands* c = settingCommands();
            // Without setting commands the switch counts as off.
            return c && !c->isWifiDisable();
        };
        // Cloud profiles of the signed-in account are kept by the cloud service's programs; none is
        // known to be active here.
        facts.cloudProfileActive = [] { return false; };
        facts.harrierDeviceMode = [this] {
            const int t = m_pScanController->m_ucHardWareType;
            return m_config
                ->deviceValue(kDevDeviceMode, m_pScanController->getCurrentDeviceSerialNumber(uint8_t(t)))
                .toInt();
        };
        facts.cloudUrl = [] {
            return qv::plist::readPlist(cloudInfoPlistPath())
                .toMap()
                .value(QStringLiteral("CloudURL"))
                .toString();
        };
        m_networkStatus = std::make_unique<connection::QVNetworkStatus>(*commands, std::move(facts));
        m_networkStatus->setDefaultCloudUrl(m_defaultCloudUrl);
    }
    return m_networkStatus.get();
}

int QVUIController::testQcloudNetworkStatus() {
    connection::QVNetworkStatus* status = networkStatus();
    return status ? status->testQcloudNetworkStatus() : connection::kNetStatusUnknown;
}

QVariantMap QVUIController::getCurrentDeviceWifiInfoForFALCON() {
    connection::QVNetworkStatus* status = networkStatus();
    return status ? status->getCurrentDeviceWifiInfoForFALCON() : QVariantMap();
}

// A null request is passed on as an empty map and not refused; only the lack of a network status
// object gives kProxyRefused.
int QVUIController::doSetProxyInfo(const QVariantMap* request) {
    connection::QVNetworkStatus* status = networkStatus();
    if (!status) return connection::kProxyRefused;
    return status->doSetProxyInfo(request ? *request : QVariantMap());
}

} // namespace qv::resident
