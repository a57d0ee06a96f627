// The scan window's requests about the selected scanner: connecting (and taking it over from
// another computer), cancelling the admission the scanner asks for, and the scanner side of the
// cloud service: network status, proxy, cloud support, the cloud account and the cloud mode.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"
#include "SettingCommands.h"

#include "QVLog/QVLog.h"

namespace qv::resident {

namespace {

enum : int { kRaven = 16, kFalcon = 17, kCondor = 19, kRobin = 32, kPlover = 50, kHarrier = 51 };
enum : int {
    kRowNetStatusRe = 37,
    kRowProxyRe = 38,
    kRowAccountInfoRe = 39,
    kRowSetAccountInfoRe = 40,
    kRowSupportQCloudRe = 41,
    kRowDeviceConnectRe = 55,
};
constexpr uint32_t kAuthCodeRefused = 0x4003;
constexpr int kDestinationCloud = 3;

const QString kSelectDevice = QStringLiteral("SelectDevice");

int connectedType(const QVScanController* scan) {
    return scan ? int(scan->m_ucHardWareType.load()) : 0;
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

} // namespace

void QVUIController::installScanWindowCloudHandlers() {
    using namespace std::placeholders;
    const auto row = [this](const char* action, ActionHandler handler) {
        setActionHandler(actionTypeForReceive(QLatin1String(action)), std::move(handler));
    };
    row("ACTION_DEVICE_CONNECT", std::bind(&QVUIController::onDeviceConnect, this, _1, _2));
    // The user declined to admit this computer, in the home application or in the set-up wizard.
    const auto admitCancel = [this](const QVariantMap&, QVariantMap&) {
        if (connection::QVSettingCommands* commands = settingCommands())
            commands->DoGenerateAuthInfoCancel(QString());
        cancelGetAuthInfoThread();
    };
    row("ACTION_DEVICE_ADMIT_CANCEL", admitCancel);
    row("ACTION_RED_WINDOW_CANCEL_CLICK", admitCancel);
    row("ACTION_DAZU_GET_SCANNER_NET_STATUS", [this](const QVariantMap& request, QVariantMap& reply) {
        reply.insert(key("Status"), testQcloudNetworkStatus());
        reply.insert(key("DeviceStatus"),
                     getDeviceConnectStatus(request.value(key("DeviceSerialNo")).toString()));
        replyXPCMessage(kRowNetStatusRe, reply);
    });
    row("ACTION_DAZU_SET_SCANNER_NET_PROXY", [this](const QVariantMap& request, QVariantMap& reply) {
        const QVariantMap proxy = request.value(key("ProxyInfo")).toMap();
        reply.insert(key("Status"), doSetProxyInfo(&proxy));
        replyXPCMessage(kRowProxyRe, reply);
    });
    row("ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD", [this](const QVariantMap&, QVariantMap& reply) {
        bool supported = false;
        connection::QVSettingCommands* commands = settingCommands();
        const uint32_t r = commands ? commands->DoGetDeviceSupportsQCloudStatus(&supported) : 0xF0000001u;
        if (r != 0) QVLOG_INFO("Get device support qCloud Info faild. error code = %u", r);
        reply.insert(key("Status"), r != 0 ? 2 : supported ? 0 : 1);
        replyXPCMessage(kRowSupportQCloudRe, reply);
    });
    row("ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO",
        std::bind(&QVUIController::onGetQCloudAccountInfo, this, _1, _2));
    row("ACTION_DAZU_SET_QCLOUD_ACCOUNT_INFO",
        std::bind(&QVUIController::onSetQCloudAccountInfo, this, _1, _2));
    row("ACTION_DAZU_NOTIFT_QCLOUD_MODE", [this](const QVariantMap& request, QVariantMap&) {
        sendDeviceStateChangeToMenubar(getSelectDeviceSerNo());
        const bool cloud = request.value(key("Status")).toInt() != 0;
        if (m_pScanController && m_pScanController->usbConnection())
            m_pScanController->usbConnection()->qCloudModeDidChanged(cloud);
    });
}

// ---- connecting the selected scanner

void QVUIController::onDeviceConnect(const QVariantMap& request, QVariantMap& reply) {
    QVScanController* scan = m_pScanController;
    const int type = connectedType(scan);
    const QString serial = getSelectDeviceSerNo();
    const bool force = request.value(key("ForceConnect")).toInt() == 1;
    if ((!scan || !scan->isSingleOccupy()) && type != kHarrier) {
        sendDeviceStateChangeToMenubar(QString());
        sendDeviceStateChangeToDazu();
        answerDeviceConnect(reply, 0, serial);
        return;
    }
    if (getScannnerConnectStatusUSBorWIFI() == 1) {
        if (!force && type != kHarrier && isWIFIOccupy() && isPanelModel(type)) {
            answerDeviceConnect(reply, 1, serial);
            return;
        }
        doUIDeviceConnectByUSB();
        answerDeviceConnect(reply, scan->isSingleOccupy() ? 2 : 0, serial);
        return;
    }
    searchAndGetDeviceInfoByWifi(
        serial, [this, reply, serial, force, type](const std::optional<QVariantMap>& info) {
            if (!info) {
                answerDeviceConnect(reply, 2, serial);
                return;
            }
            // A Harrier's own holder test reads its host records, which this build does not carry.
            if (!force && isPanelModel(type) && type != kHarrier) {
                const int status = info->value(key("DeviceStatus")).toInt();
                if (status == 2 || status == 4) {
                    QVariantMap held = reply;
                    // The other computer's name is known only when the scanner reports it.
                    const QString name = info->value(key("UserName")).toString();
                    if (!name.isEmpty()) held.insert(key("PC_NAME"), name);
                    answerDeviceConnect(held, 1, serial);
                    return;
                }
            }
            connection::QVSettingCommands* commands = settingCommands();
            if (commands) commands->setForceConnectForTamarack(true);
            const uint32_t r = connectToWifiByScannerInfo(&*info);
            if (commands) commands->setForceConnectForTamarack(false);
            if (r == kAuthCodeRefused) {
                requestAndGetAuthInfoByWifi(serial, *info, ROW_DEVICE_ADMIT_CLICK);
                answerDeviceConnect(reply, 6, serial);
                return;
            }
            const bool stillHeld = m_pScanController && m_pScanController->isSingleOccupy();
            answerDeviceConnect(reply, r == 0 && !stillHeld ? 0 : 2, serial);
        });
}

void QVUIController::answerDeviceConnect(QVariantMap reply, int code, const QString& serial) {
    connection::QVSettingCommands* commands = settingCommands();
    const int type = connectedType(m_pScanController);
    // A Plover starting up is taken as connected: it finishes by itself.
    if (type == kPlover && commands && commands->isBootMode()) code = 0;
    if (code == 2) reply.insert(kSelectDevice, selectionBlock(serial));
    reply.insert(QLatin1String(kKeyErrorCode), code);
    replyXPCMessage(kRowDeviceConnectRe, reply);
}

// ---- the cloud account on the scanner

bool QVUIController::withCloudReservation(int type,
                                          const std::function<void(connection::QVSettingCommands&)>& body) {
    connection::QVSettingCommands* commands = settingCommands();
    if (!commands) return false;
    const auto reserve = [&](bool on) {
        return type == kPlover ? commands->DoReserveOrReleaseByQCloudForFALCON(on)
                               : commands->DoReserveOrReleaseByQCloud(on);
    };
    if (reserve(true) != 0) return false;
    body(*commands);
    reserve(false);
    return true;
}

void QVUIController::onGetQCloudAccountInfo(const QVariantMap&, QVariantMap& reply) {
    const int type = connectedType(m_pScanController);
    if (type == kFalcon || type == kCondor || type == kHarrier) {
        // These scanners carry the account in their cloud profiles: without one it is to be set.
        const QVariantList profiles = m_config->profiles();
        const bool cloudProfile = std::any_of(profiles.begin(), profiles.end(), [](const QVariant& p) {
            return p.toMap().value(key("Destination")).toInt() == kDestinationCloud;
        });
        reply.insert(key("Status"), cloudProfile ? 0 : 1);
    } else if (type == kRaven || type == kRobin || type == kPlover) {
        int status = 1;
        withCloudReservation(type, [&](connection::QVSettingCommands& c) {
            status = c.DoGetQCloudStatus(1, QString()) != 0 ? 1 : 0;
        });
        reply.insert(key("Status"), status);
    } else {
        return; // no cloud service: no answer
    }
    replyXPCMessage(kRowAccountInfoRe, reply);
}

void QVUIController::onSetQCloudAccountInfo(const QVariantMap& request, QVariantMap& reply) {
    const int type = connectedType(m_pScanController);
    const QVariantMap account = request.value(key("AccountInfo")).toMap();
    if (type == kRaven || type == kRobin || type == kPlover) {
        int status = 1;
        withCloudReservation(type, [&](connection::QVSettingCommands& c) {
            if (c.DoSetQCloudInfo(account) != 0) return;
            status = c.DoGetQCloudStatus(1, QString()) != 0 ? 1 : 0;
        });
        reply.insert(key("Status"), status);
    } else if (type == kFalcon || type == kCondor || type == kHarrier) {
        // The account of these scanners travels with their cloud profiles, which this build does not
        // write to the scanner.
        QVLOG_ERROR("set qCloud Info faild. error code = %d", 1);
        reply.insert(key("Status"), 1);
    } else {
        return;
    }
    // The request carried the password: it does not go back in the answer.
    reply.remove(key("AccountInfo"));
    replyXPCMessage(kRowSetAccountInfoRe, reply);
}

} // namespace qv::resident
