// The home application's network-time requests for a network scanner (read and set the time
// server) and the certificate registration.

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
enum : int { kRowGetNtpRe = 47, kRowSetNtpRe = 48, kRowCertRegisterRe = 94 };
constexpr int kWifiModeReads = 10;
constexpr int kWifiModeReadIntervalMs = 500;
// No setting session can be had for the scanner: it is not reachable for the certificate.
constexpr int kCertScannerNotFound = 20;

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// The local zone's offset from GMT in whole minutes; 0 when out of the scanner's range.
int timeZoneMinutes() {
    const int seconds = QDateTime::currentDateTime().offsetFromUtc();
    return std::abs(seconds) > 59999 ? 0 : seconds / 60;
}

} // namespace

bool QVUIController::networkTimeSupported() {
    const QString firmware = m_scannerRecords.getFirmVersionByDeviceType(17).value_or(QString());
    const int type = m_pScanController ? int(m_pScanController->m_ucHardWareType.load()) : 0;
    if (type == kCondor) {
        const int ae = m_config->lastConnectDeviceValue(kDevAEDevice).toInt();
        return (ae == 0 && firmware.compare(QLatin1String("0P00")) >= 0) ||
               (ae == 1 && firmware.compare(QLatin1String("0R00")) >= 0);
    }
    return isSupportNPForTamarack(firmware);
}

void QVUIController::onGetNTPInfo(const QVariantMap& request, QVariantMap& reply) {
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

int QVUIController::setNTPInfo(const QVariantMap& request) {
    const QString serial = request.value(key("DeviceSerialNo")).toString();
    QVScanController* scan = m_pScanController;
    connection::QVSettingCommands* commands = settingCommands();
    if (!scan || !commands || !scan->isDeviceConnected(serial) || !networkTimeSupported()) return 4;
    if (scan->isSingleOccupy()) return 4;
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
    if (!held && m_config->reserveOrReleaseScanner(false) != 0) QVLOG_WARN("release Scanner fail");
    if (rc != 0) return 2;
    return request.value(key("IsFromAddEdit")).toInt() == 1 ? 3 : 0;
}

void QVUIController::installNetworkTimeHandlers() {
    const auto row = [this](const char* action, ActionHandler handler) {
        setActionHandler(actionTypeForReceive(QLatin1String(action)), std::move(handler));
    };
    row("ACTION_DAZU_GET_NTPINFO",
        [this](const QVariantMap& request, QVariantMap& reply) { onGetNTPInfo(request, reply); });
    row("ACTION_DAZU_SET_NTPINFO", [this](const QVariantMap& request, QVariantMap& reply) {
        reply.insert(key("ERROR_CODE"), setNTPInfo(request));
        replyXPCMessage(kRowSetNtpRe, reply);
    });
    // The certificate goes through the scanner's Wi-Fi setting session, which this daemon does not
    // carry: the scanner counts as not reachable. The password is not kept or logged.
    row("ACTION_DEVICE_CERT_REGISTER", [this](const QVariantMap&, QVariantMap& reply) {
        reply.insert(key("ERROR_CODE"), kCertScannerNotFound);
        replyXPCMessage(kRowCertRegisterRe, reply);
    });
}

} // namespace qv::resident
