// The home application's network-time requests for a network scanner (read and set the time
// server), the readiness of a scanner for network-folder profiles, and the certificate
// registration.

#include "QVScanController.h"
#include "QVUIController.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"
#include "SettingCommands.h"

#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QThread>
#include <QTimeZone>

namespace qv::resident {

namespace {

enum : int { kCondor = 19, kHarrier = 51 };
enum : int { kRowReadyForNPRe = 46, kRowGetNtpRe = 47, kRowSetNtpRe = 48 };
// Callers compare it with 0 only, so any non-zero value would serve as failure.
constexpr int64_t kTakeFailed = 0xF0000001;
constexpr int kWifiModeReads = 10;
constexpr int kWifiModeReadIntervalMs = 500;

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// The local zone's offset from GMT in whole minutes; 0 when out of the scanner's range.
int timeZoneMinutes() {
    // An offset of 19800 seconds gives 330 minutes, and -12600 gives -210. The offset is the one
    // in force now, so it includes summer time.
    const int seconds = QDateTime::currentDateTime().offsetFromUtc();
    return std::abs(seconds) > 59999 ? 0 : seconds / 60;
}

} // namespace

bool QVUIController::networkTimeSupported() {
    const QString firmware = m_scannerRecords.getFirmVersionByDeviceType(17).value_or(QString());
    const int type = m_pScanController ? int(m_pScanController->m_ucHardWareType.load()) : 0;
    if (type == kCondor) {
        const int ae = m_config->lastConnectDeviceValue(kDevAEDevice).toInt();
        // The limit depends on the stored AE value: "0Q00" is enough for 0 but not for 1, which
        // needs "0R00". Any other AE value, and an unknown firmware, count as unsupported.
        return (ae == 0 && firmware.compare(QLatin1String("0P00")) >= 0) ||
               (ae == 1 && firmware.compare(QLatin1String("0R00")) >= 0);
    }
    return isSupportNPForTamarack(firmware);
}

void QVUIController::onGetNTPInfo(const QVariantMap& request, QVariantMap& reply) {
    // Type 3 with an empty name is the answer whenever the scanner is not connected, not able or
    // fails to reply. The reply is sent in every case, so the home application is not left
    // waiting.
    qint64 serverType = 3;
    QString serverName;
    const QString serial = request.value(key("DeviceSerialNo")).toString();
    connection::QVSettingCommands* commands = settingCommands();
    if (m_pScanController && commands && m_pScanController->isDeviceConnected(serial) &&
        networkTimeSupported()) {
        if (int(m_pScanController->m_ucHardWareType.load()) == kHarrier) {
            QVariantMap ntp;
            if (commands->DoGetNTPServerInfoInNetworkForTamarack(&ntp) == 0) {
                serverType = ntp.value(key("mode")).toLongLong();
                serverName = ntp.value(key("primary_host")).toString();
            }
        } else {
            connection::tag_ntpserverinfo_gt record{};
            if (commands->DoGetNTPServerInfo(&record) == 0) {
                serverType = record.value();
                serverName = record.server();
            }
        }
    }
    reply.insert(key("ServerType"), serverType);
    reply.insert(key("ServerName"), serverName);
    replyXPCMessage(kRowGetNtpRe, reply);
}

int64_t QVUIController::tryToConnectAndOcuppyDevice(const QVariantMap& request) {
    const QString serial = request.value(key("DeviceSerialNo")).toString();
    // Connecting to a scanner that went (over USB again, or found anew on the network) is the
    // scan window's business; here only a connected scanner is taken.
    if (!m_pScanController || !m_pScanController->isDeviceConnected(serial)) return kTakeFailed;
    // A reservation already held is used again and not taken twice. The flag has to follow the
    // scanner's real state, because the methods below decide by it whether to release and reserve.
    if (m_isDeviceReserve) return 0;
    if (m_config->reserveOrReleaseScanner(true) != 0) {
        QVLOG_WARN("reserve Scanner fail");
        return kTakeFailed;
    }
    m_isDeviceReserve = true;
    m_isReserveLater = true;
    return 0;
}

// State 0 means ready and 1 a failure to take or read the scanner. 2 means it is not joined to a
// usable network, 3 and 4 that its firmware is too low, 5 that setting the time failed, and 7 that
// its device mode is 2. When the checks run through, the scanner is still reserved on return.
NPReadiness QVUIController::deviceStateForNP(const QVariantMap& request) {
    if (tryToConnectAndOcuppyDevice(request) != 0) return {1, 0};
    QVScanController* scan = m_pScanController;
    connection::QVSettingCommands* commands = settingCommands();
    const QString serial = request.value(key("DeviceSerialNo")).toString();
    if (m_config->deviceValue(kDevDeviceMode, serial).toInt() == 2) return {7, 0};
    const QString firmware = m_scannerRecords.getFirmVersionByDeviceType(17).value_or(QString());
    bool unsupported = false;
    if (int(scan->m_ucHardWareType.load()) == kCondor) {
        const int ae = m_config->lastConnectDeviceValue(kDevAEDevice).toInt();
        unsupported = (ae == 0 && firmware.compare(QLatin1String("0P00")) < 0) ||
                      (ae == 1 && firmware.compare(QLatin1String("0R00")) < 0);
    } else {
        unsupported = isTamarackFirmLowForNP(firmware) || isNotSupportNPForFirstWChatTamarack(firmware);
    }
    bool failed = false, online = false;
    qint64 wifiMode = 0;
    if (getScannnerConnectStatusUSBorWIFI() == 1) {
        const bool held = m_isDeviceReserve;
        // The Wi-Fi settings are read with the reservation given up, and it is taken again
        // straight afterwards. If that fails, both flags are cleared so that later calls do not
        // believe the scanner is still held.
        if (held && m_config->reserveOrReleaseScanner(false) != 0) QVLOG_WARN("Release Scanner fail");
        const QVariantMap wifi = getCurrentDeviceWifiInfoForFALCON();
        const bool empty = wifi.isEmpty();
        // A connection method other than 0, or an empty SSID, means the scanner is not joined to a
        // network. An empty answer is a failed read and is kept apart from this.
        const bool apart = !empty && (wifi.value(key("QuvindraConnectionMethod")).toInt() != 0 ||
                                      wifi.value(key("SSID")).toString().isEmpty());
        if (held && m_config->reserveOrReleaseScanner(true) != 0) {
            m_isDeviceReserve = false;
            m_isReserveLater = false;
            QVLOG_WARN("reserve Scanner fail");
            return {1, 0};
        }
        if (unsupported) return {empty ? 1 : apart ? 4 : 3, 0};
        failed = empty;
        online = apart;
    } else {
        int mode = scan->getWifiScannerWifiMode();
        // A mode above 1 is read again until it settles. Mode 1 is the direct connection; a mode
        // still above 1 after the last read is treated here as not direct.
        for (int read = 1; read < kWifiModeReads && mode > 1; ++read) {
            QThread::msleep(kWifiModeReadIntervalMs);
            mode = scan->getWifiScannerWifiMode();
        }
        const bool direct = mode == 1;
        if (unsupported) return direct ? NPReadiness{2, 1} : NPReadiness{3, 0};
        online = direct;
        wifiMode = direct ? 1 : 0;
    }
    bool timeFailed = false;
    // The time is set only for a scanner on a network, with no failure so far and no word from the
    // request that it is already set. A missing IsNTPOK reads as 0, so the time is then set.
    if (!online && request.value(key("IsNTPOK")).toInt() == 0 && !failed) {
        if (!m_isDeviceReserve) {
            if (m_config->reserveOrReleaseScanner(true) != 0) {
                QVLOG_WARN("reserve Scanner fail");
                failed = true;
            } else {
                m_isDeviceReserve = true;
                m_isReserveLater = true;
            }
        }
        // The type in the request wins, and the connected scanner's type fills in when there is
        // none. Types other than Harrier and Condor get no time command and so cannot end in state
        // 5.
        const int type = request.value(key("DeviceType"), int(scan->m_ucHardWareType.load())).toInt();
        if (!failed && commands && type == kHarrier) {
            const QVariantMap ntp{{key("mode"), 0},
                                  {key("primary_host"), QString()},
                                  {key("secondary_host"), QString()},
                                  {key("timezone"), timeZoneMinutes()},
                                  {key("summer_time"), QDateTime::currentDateTime().isDaylightTime()}};
            timeFailed = commands->DoSetNTPServerInfoInNetworkForTamarack(ntp) != 0;
        } else if (!failed && commands && type == kCondor) {
            connection::tag_ntpserverinfo_st record{};
            record.set(0, QString(),
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            timeFailed = commands->DoSetNTPServerInfo(record) != 0;
        }
    }
    // The order ranks the results: a failure hides a missing network, and both hide a failed time
    // setting.
    if (failed) return {1, wifiMode};
    if (online) return {2, wifiMode};
    return {timeFailed ? 5 : 0, wifiMode};
}

// 0 and 3 both mean success, 3 when the request came from adding or editing. 4 means the scanner
// cannot be used for this now, 1 that reserving or reading failed, 5 that it is not joined to a
// network, and 2 that its mode did not settle or the command failed.
int QVUIController::setNTPInfo(const QVariantMap& request) {
    const QString serial = request.value(key("DeviceSerialNo")).toString();
    QVScanController* scan = m_pScanController;
    connection::QVSettingCommands* commands = settingCommands();
    if (!scan || !commands || !scan->isDeviceConnected(serial) || !networkTimeSupported()) return 4;
    if (scan->isSingleOccupy()) return 4;
    // Remembers whether the scanner was reserved before this call. Only a reservation taken here
    // is given back at the end; one held earlier stays with its holder.
    const bool held = m_isDeviceReserve;
    if (getScannnerConnectStatusUSBorWIFI() == 1) {
        if (held && m_config->reserveOrReleaseScanner(false) != 0) QVLOG_WARN("Release Scanner fail");
        const QVariantMap wifi = getCurrentDeviceWifiInfoForFALCON();
        if (held && m_config->reserveOrReleaseScanner(true) != 0) {
            m_isDeviceReserve = false;
            m_isReserveLater = false;
            QVLOG_WARN("reserve Scanner fail");
            return 1;
        }
        if (wifi.isEmpty()) return 1;
        if (wifi.value(key("QuvindraConnectionMethod")).toInt() != 0 ||
            wifi.value(key("SSID")).toString().isEmpty())
            return 5;
    } else {
        int mode = scan->getWifiScannerWifiMode();
        for (int read = 1; read < kWifiModeReads && mode > 1; ++read) {
            QThread::msleep(kWifiModeReadIntervalMs);
            mode = scan->getWifiScannerWifiMode();
        }
        if (mode == 1) return 5;
        // Unlike the readiness check, a mode that has not settled after the last read stops the
        // request here, before the scanner is reserved.
        if (mode > 1) return 2;
    }
    if (!held && m_config->reserveOrReleaseScanner(true) != 0) {
        QVLOG_WARN("reserve Scanner fail");
        return 1;
    }
    const qint64 serverType = request.value(key("ServerType")).toLongLong();
    const QString serverName = request.value(key("ServerName")).toString();
    uint32_t rc = 0;
    if (int(scan->m_ucHardWareType.load()) == kHarrier) {
        const QVariantMap ntp{{key("mode"), serverType},
                              {key("primary_host"), serverName},
                              {key("secondary_host"), QString()},
                              {key("timezone"), timeZoneMinutes()},
                              {key("summer_time"), QDateTime::currentDateTime().isDaylightTime()}};
        rc = commands->DoSetNTPServerInfoInNetworkForTamarack(ntp);
    } else {
        connection::tag_ntpserverinfo_st record{};
        record.set(uint32_t(serverType), serverName,
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        rc = commands->DoSetNTPServerInfo(record);
    }
    // Released before the result is looked at, so a failed command does not leave the scanner
    // reserved. m_isDeviceReserve needs no change, as this reservation does not outlast the call.
    if (!held && m_config->reserveOrReleaseScanner(false) != 0) QVLOG_WARN("release Scanner fail");
    if (rc != 0) return 2;
    return request.value(key("IsFromAddEdit")).toInt() == 1 ? 3 : 0;
}

void QVUIController::installNetworkTimeHandlers() {
    // Each action name is turned into its receive number before the handler is stored. The
    // handlers capture this, so they must not be called after the controller is gone.
    const auto row = [this](const char* action, ActionHandler handler) {
        setActionHandler(actionTypeForReceive(QLatin1String(action)), std::move(handler));
    };
    row("ACTION_DAZU_GET_NTPINFO",
        [this](const QVariantMap& request, QVariantMap& reply) { onGetNTPInfo(request, reply); });
    row("ACTION_DAZU_GET_DEVICESTATE_FORNP", [this](const QVariantMap& request, QVariantMap& reply) {
        // This call may wait for the Wi-Fi mode to settle, and the reply goes out only after it
        // returns.
        const NPReadiness r = deviceStateForNP(request);
        reply.insert(key("State"), r.state);
        reply.insert(key("WifiMode"), r.wifiMode);
        replyXPCMessage(kRowReadyForNPRe, reply);
    });
    row("ACTION_DAZU_SET_NTPINFO", [this](const QVariantMap& request, QVariantMap& reply) {
        reply.insert(key("ERROR_CODE"), setNTPInfo(request));
        replyXPCMessage(kRowSetNtpRe, reply);
    });
}

} // namespace qv::resident
