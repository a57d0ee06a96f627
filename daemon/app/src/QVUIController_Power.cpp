// The coordinator's power settings of a connecting scanner, its device messages, the battery level
// the battery models report and the occupied-scanner error.

#include "InternalEvents.h"
#include "QVScanController.h"
#include "QVUIController.h"

#include "ResidentUtils.h"

#include "Alerts.h"
#include "ExtAppFiles.h"
#include "UserNotify.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

namespace qv::resident {

namespace {

constexpr int kDefaultPowerOffMinutes = 240;
constexpr int kDefaultBatterySaveMinutes = 5;
constexpr int kLowBatteryLevel = 9;
constexpr int kBatteryNoValidLevel = 3;
constexpr int kLinkSleep = 1002;
constexpr int kLinkOpenHome = 1003;
constexpr int kLinkDismiss = 1004;
constexpr int kLangIdProfileFirst = 23;

bool between(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

QVariantMap deviceMessage(const QString& content, const QString& link, int linkId) {
    return {{QStringLiteral("content"), content},
            {QStringLiteral("linkContent"), link},
            {QStringLiteral("linkID"), linkId}};
}

} // namespace

// ---- power settings

QVUIController::PowerCommands QVUIController::powerCommands() const {
    if (m_powerCommands.setDeviceShouldSleep || !m_pScanController || !m_pScanController->powerSettings())
        return m_powerCommands;
    connection::QVDevicePowerSettings* power = m_pScanController->powerSettings();
    PowerCommands c;
    connection::QVSettingCommands* commands = m_pScanController->settingCommands();
    c.setQuickMode = [commands](int, int startMode) {
        return commands ? int64_t(commands->DoSetQuickMode(uint8_t(startMode)))
                        : int64_t(kCoordinatorFailure);
    };
    c.setDeviceShouldSleep = [power](bool on, int minutes, int t) {
        return power->setDeviceShouldSleep(on, uint32_t(std::max(0, minutes)), uint8_t(t));
    };
    c.setBatteryShouldSave = [power](bool on, int minutes, int t) {
        return power->setBatteryShouldSave(on, uint32_t(std::max(0, minutes)), uint8_t(t));
    };
    c.resetPowerOffTimer = [power](int t) { return power->ResetPowerOffTimer(uint8_t(t)); };
    return c;
}

std::optional<int> QVUIController::infoValue(const char* key) {
    if (!m_info) {
        const QString path =
            QString::fromStdString(qv::paths::joinPath(qv::paths::resourceDir("QvhResident"), "Info.plist"));
        m_info = qv::plist::readPlist(path).toMap();
    }
    const QVariant v = m_info->value(QLatin1String(key));
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

int QVUIController::getSleepWaitFlagFromInfoPlist() {
    return infoValue("PowerOff").value_or(-1);
}
int QVUIController::getSleepWaitTimeFromInfoPlist() {
    return infoValue("AutoPowerOff").value_or(-1);
}

void QVUIController::setAutoSleepWhenDeviceConnect(int T) {
    const PowerCommands cmd = powerCommands();
    const QString serial =
        m_pScanController ? m_pScanController->getCurrentDeviceSerialNumber(uint8_t(T)) : QString();
    if (serial.isEmpty()) {
        QVLOG_WARN("get device's serial number failed.");
        return;
    }
    auto readInt = [&](int key) {
        const QVariant v = m_config->deviceValue(key, serial);
        return v.isValid() ? v.toInt() : -1;
    };
    if (T == 50 || T == 52) {
        if (!m_config->hasDeviceRecord(serial)) return;
        const int startMode = readInt(kDevStartMode);
        const int64_t rc = cmd.setQuickMode ? cmd.setQuickMode(T, startMode) : int64_t(kCoordinatorFailure);
        if (rc != 0) {
            QVLOG_WARN("set device start mode failed, StartMode = %d.", startMode);
            return;
        }
        if (startMode == 1) {
            if (cmd.resetPowerOffTimer) cmd.resetPowerOffTimer(T);
            return;
        }
    }
    const int P = readInt(kDevPowerOff);
    const std::optional<int> F = infoValue("PowerOff");
    if (!F) {
        const int time = readInt(kDevPowerOffTime);
        if (cmd.setDeviceShouldSleep)
            cmd.setDeviceShouldSleep(P != 0, time == -1 ? kDefaultPowerOffMinutes : time, T);
    } else {
        const int time = getSleepWaitTimeFromInfoPlist();
        if (*F == 0)
            QVLOG_WARN("Disable Auto Power Off.(ErP Lot6)");
        else if (*F == 1 && time == -1)
            QVLOG_WARN("Enable Auto Power Off.(ErP Lot6)");
        else if (*F == 1)
            QVLOG_WARN("Enable Auto Power Off.(ErP Lot6) After %d minutes.", time);
        if (cmd.setDeviceShouldSleep) cmd.setDeviceShouldSleep(*F != 0, time, T);
    }
    if (isBatteryModel(T)) sendBatteryPowerSettings(T, serial);
    if (cmd.resetPowerOffTimer) cmd.resetPowerOffTimer(T);
}

void QVUIController::sendBatteryPowerSettings(int T, const std::optional<QString>& serial) {
    int B = -1;
    if (serial) {
        const QVariant v = m_config->deviceValue(kDevBatteryPowerOffTime, *serial);
        if (v.isValid()) B = v.toInt();
    }
    const PowerCommands cmd = powerCommands();
    if (cmd.setBatteryShouldSave)
        cmd.setBatteryShouldSave(B != 0, B == -1 ? kDefaultBatterySaveMinutes : B, T);
}

void QVUIController::setBatteryOffTimeWhenDeviceConnect(int T) {
    const std::optional<QString> serial = m_scannerRecords.getSerialNoByDeviceType(T);
    if (!serial) QVLOG_WARN("get device's serial Number failed.");
    sendBatteryPowerSettings(T, serial);
    const PowerCommands cmd = powerCommands();
    if (cmd.resetPowerOffTimer) cmd.resetPowerOffTimer(T);
}

// ---- occupation

bool QVUIController::isWIFIOccupy() const {
    return m_pScanController &&
           (m_pScanController->m_bWifiOccupy || m_pScanController->occupancy(connection::isWIFIOccupy));
}
bool QVUIController::isToolOccupy() const {
    return m_pScanController &&
           (m_pScanController->m_bToolOccupy || m_pScanController->occupancy(connection::isToolOccupy));
}
bool QVUIController::isMobileOccupy() const {
    if (!m_pScanController) return false;
    const int t = m_pScanController->m_ucHardWareType;
    return m_pScanController->isMobileOccupy() && !isPanelModel(t) && t != 50;
}
bool QVUIController::isDeviceQCloudOccupied() const {
    if (!m_pScanController) return false;
    const int t = m_pScanController->m_ucHardWareType;
    return m_pScanController->cloudDeviceLocation() != 0 && !isPanelModel(t) && t != 50;
}
int QVUIController::getFaceOrBackOccurError() const {
    return m_pScanController ? m_pScanController->m_iFaceOrBackErr : 0;
}

// ---- device messages

std::optional<QVariantMap> QVUIController::createDeviceChangeMessage(const QString* deviceName, int mode) {
    const QString name = deviceName ? *deviceName : createCurrentDeviceNameForPop();
    if (name.isEmpty()) return std::nullopt;
    const bool overUsb = !(m_pScanController && m_pScanController->m_bConnectedOverWifi);
    auto occupyLink = [] { return localizedString(QStringLiteral("LinkOccupyDeviceMessageContent")); };
    auto plainLink = [] { return localizedString(QStringLiteral("LinkDeviceMessageContent")); };

    if (mode == 14) {
        const int type = m_config->lastConnectDeviceValue(kDevDeviceType).toInt();
        const QString link = plainLink();
        if (isPanelModel(type))
            return deviceMessage(
                fillLocalizedFormat(localizedString(QStringLiteral("device connect falcon")), {name}), link,
                kLinkOpenHome);
        const QString profileId = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
        const int appId = m_config->profileCommonValue(qv::config::kPcApplicationID, profileId).toInt();
        const QVariantMap appProfile = m_config->extensionAppProfile(appId);
        if (appProfile.value(QLatin1String(extapp_profile::kDisableScanButton)).toInt() == 1) {
            const QString appName =
                m_config->extensionAppInfo(appId).value(QStringLiteral("Application Name")).toString();
            return deviceMessage(
                fillLocalizedFormat(localizedString(QStringLiteral("reserve disable scan")), {name, appName}),
                link, kLinkDismiss);
        }
        const QString setting =
            m_config->profileCommonValue(qv::config::kPcSettingName, profileId).toString();
        const QStringList args =
            m_iLangId == kLangIdProfileFirst ? QStringList{setting, name} : QStringList{name, setting};
        return deviceMessage(fillLocalizedFormat(localizedString(QStringLiteral("device connect")), args),
                             link, kLinkOpenHome);
    }

    QString key;
    QString link;
    QStringList args{name};
    switch (mode) {
    case 1:
        key = QStringLiteral("PSWMessageContent");
        args.clear();
        link = plainLink();
        break;
    case 2:
        if (isWIFIOccupy())
            key = QStringLiteral("occupy by PCWifi");
        else if (isToolOccupy() && !overUsb)
            key = QStringLiteral("occupy by Tool");
        else if (isToolOccupy())
            key = m_iOccupyStatus != 0 ? QStringLiteral("occupy by WifiTool")
                                       : QStringLiteral("occupy by WifiTool Using");
        else
            key = m_iOccupyStatus != 0 ? QStringLiteral("occupy device")
                                       : QStringLiteral("occupy device using");
        link = occupyLink();
        break;
    case 3: {
        if (m_dicBatteryInfo.isEmpty() || !m_dicBatteryInfo.contains(QStringLiteral("robin_battery_status")))
            return std::nullopt;
        const int status = m_dicBatteryInfo.value(QStringLiteral("robin_battery_status")).toInt();
        if (between(status, 1, 3)) {
            key = QStringLiteral("BatteryBATTypeLowMessageContent");
            args = {name, name};
        } else {
            key = QStringLiteral("BatteryUSBTypeLowMessageContent");
        }
        link = plainLink();
        break;
    }
    case 4:
        key = QStringLiteral("BatteryLostMessageContent");
        link = plainLink();
        break;
    case 7:
        key = QStringLiteral("QCloud_OFF_Device_Connect_Pop_Contents");
        link = plainLink();
        break;
    case 8:
        key = QStringLiteral("QCloud_OFF_Device_Connect_WiFi_Pop_Contents");
        link = plainLink();
        break;
    case 9:
    case 10:
        key = QStringLiteral("QCloud_ON_Device_Connect_Pop_Contents");
        link = plainLink();
        break;
    case 11:
        key = QStringLiteral("QCloud_Wifi_UserLogIn_Connect_Pop_Contents");
        args.clear();
        link = plainLink();
        break;
    case 12:
        key = overUsb ? QStringLiteral("QCloud_Tool_Pop_Contents") : QStringLiteral("occupy by Tool");
        link = occupyLink();
        break;
    case 13:
        key = QStringLiteral("QCloud_Scanning_Pop_Contents");
        link = occupyLink();
        break;
    default: {
        const bool connected = m_isUIDeviceConnected;
        const int count = connected ? 1 : 0; // the device list counts the connected scanner
        const bool wifi = !overUsb;
        if (!connected && count < 1) {
            key = QStringLiteral("device disconnect");
            link = localizedString(QStringLiteral("LinkDisconnectDeviceMessageContent"));
        } else if (count == 1) {
            key = getDockIconType() == 3 ? QStringLiteral("device connect USB power")
                  : wifi                 ? QStringLiteral("device connect WiFi")
                                         : QStringLiteral("device connect");
            // The plain connect text names the current profile as the connect message does.
            const QString profileId = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
            args << m_config->profileCommonValue(qv::config::kPcSettingName, profileId).toString();
            link = plainLink();
        } else {
            key = getDockIconType() == 4 ? QStringLiteral("MultiDeviceConnectUSBPower")
                  : wifi                 ? QStringLiteral("MultiDeviceConnectWiFi")
                                         : QStringLiteral("MultiDeviceConnect");
            link = plainLink();
        }
        break;
    }
    }
    const QString text = localizedString(key);
    if (text.isEmpty() || link.isEmpty()) return std::nullopt;
    return deviceMessage(fillLocalizedFormat(text, args), QString(), 0);
}

std::optional<QVariantMap> QVUIController::createDeviceSleepMessage(const QString* deviceName, int mode) {
    const QString name =
        deviceName ? *deviceName
                   : createDeviceName(m_pScanController ? m_pScanController->m_ucHardWareType.load() : -1,
                                      QString());
    const QString key =
        mode == 6 ? QStringLiteral("BatterySleepDevMsgContent") : QStringLiteral("SleepDeviceMessageContent");
    return deviceMessage(fillLocalizedFormat(localizedString(key), {name}),
                         localizedString(QStringLiteral("LinkSleepDeviceMessageContent")), kLinkSleep);
}

void QVUIController::openDeviceChangeMessage(const std::optional<QVariantMap>& message) {
    if (!message) return;
    const QString content = message->value(QStringLiteral("content")).toString();
    if (content.isEmpty()) return;
    QVUserNotificaton notification;
    notification.setInformativeText(content);
    notification.setType(kDeviceMessageNotificationType);
    notification.setCallbackId(message->value(QStringLiteral("linkID")).toInt());
    QVNotificationContorller::sharedInstance()->showUserNotification(notification);
}

uint32_t QVUIController::openDeviceSleepMessage(int mode, int hardwareType) {
    if (mode == 6) {
        (void)createDeviceNetWorkName();
        return 0;
    }
    if (!isKnownHardwareType(hardwareType)) {
        QVLOG_WARN("%s,%d", __func__, __LINE__);
        return kCoordinatorFailure;
    }
    return 0;
}

std::optional<QString> QVUIController::createDeviceNetWorkName() const {
    const QVariantMap info = m_config->commonValue(kComWifiInfo).toMap();
    const QVariant name = info.value(QStringLiteral("Name"));
    if (!name.isValid()) return std::nullopt;
    return name.toString();
}

void QVUIController::setBatteryDevDisconnectMsgCanShow(bool canShow) {
    m_dateSleepTime = canShow ? 0 : std::max<uint64_t>(1, m_clock->nowMicros());
}

// ---- battery

void QVUIController::setBatteryInfo(const QVariantMap* info) {
    if (!info) return;
    if (isMobileOccupy() || isDeviceQCloudOccupied()) return;
    m_dicBatteryInfo = *info;
}

int QVUIController::openBatteryMessage(const QVariantMap* info) {
    if (!info) return 0;
    const QVariant power = info->value(QStringLiteral("robin_battery_power"));
    if (!power.isValid() || power.toInt() > 100) {
        QVLOG_WARN("%s,%d,%ld", __func__, __LINE__, long(kBatteryNoValidLevel));
        return kBatteryNoValidLevel;
    }
    const bool low = power.toInt() <= kLowBatteryLevel;
    if (low != m_bIsBatteryLow) {
        sendDeviceStateChangeToMenubar(QString());
        sendDeviceStateChangeToDazu();
    }
    m_bIsBatteryLow = low;
    return 0;
}

bool QVUIController::handleDeviceNotice(uint32_t code, const QVariantMap& userInfo) {
    switch (code) {
    case fourCharCode("rbbt"):
        setBatteryInfo(&userInfo);
        openBatteryMessage(&userInfo);
        return true;
    case fourCharCode("deas"):
    case fourCharCode("dbas"): {
        const int mode = code == fourCharCode("dbas") ? 6 : 5;
        const int type = userInfo.value(QStringLiteral("DeviceChange_HardWareType"), -1).toInt();
        if (openDeviceSleepMessage(mode, type) == 0 && mode == 6) setBatteryDevDisconnectMsgCanShow(false);
        return true;
    }
    case fourCharCode("oerr"):
        openOccupyErrWindow();
        return true;
    default:
        return false;
    }
}

} // namespace qv::resident
