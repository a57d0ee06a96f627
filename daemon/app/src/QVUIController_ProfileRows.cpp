// The profile windows' other requests: a scanner's current profile, the scanner the windows switch
// to, the windows' open state (which holds a panel scanner reserved), the save of merged cloud
// profiles and the save of imported profiles.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "XpcVocabulary.h"

#include "ConfigActions.h"
#include "ConfigKeys.h"
#include "QVLog/QVLog.h"

namespace qv::resident {

namespace {

constexpr char kSerialKey[] = "DeviceSerialNo";
constexpr char kCurrentProfileKey[] = "Current Profile ID";
constexpr char kWindowStateKey[] = "WindowState";
constexpr char kReLaunchFlagKey[] = "ReLaunchFlag";
constexpr char kProfilesKey[] = "Profiles";
constexpr char kDevicesKey[] = "Devices";
constexpr char kCreateDefaultProfileKey[] = "CreateDefaultProfile";
constexpr int kHarrier = 51;

// Answers of these requests.
enum : int {
    kDone = 0,
    kNotStored = 3,
    kNotDisconnected = 4,
    kNotConnected = 5,
    kNotReserved = 16,
    kRefused = 25,
};
// The profile writer's refusal.
constexpr int kWriteRefused = 13;

// The setting-window status the home application's window state stands for.
enum : int {
    kStatusNone = 0,
    kStatusProfile = 1,
    kStatusPreferences = 2,
    kStatusOther = 3,
    kStatusOtherTwo = 4,
};

QString text(const char* key) {
    return QLatin1String(key);
}

} // namespace

void QVUIController::installProfileRowHandlers() {
    using namespace std::placeholders;
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_PROFILECHANGE")),
                     std::bind(&QVUIController::onDeviceProfileChange, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_PROFILE_DEVCHANGE")),
                     std::bind(&QVUIController::onProfileDevChange, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_PROFILE_WINDOW_STATE")),
                     std::bind(&QVUIController::onProfileWindowState, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD")),
                     std::bind(&QVUIController::onProfileSaveAllForQCloud, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_PROFILE_IMPORT_SAVE")),
                     std::bind(&QVUIController::onProfileImportSave, this, _1, _2));
}

bool QVUIController::requestNamesConnectedPanel(const QVariantMap& request) const {
    const QString serial = request.value(text(kSerialKey)).toString();
    return isPanelModel(getScanIntValueWithType(1)) && !serial.isEmpty() && serial == connectedSerial();
}

void QVUIController::retryAutoConnect() {
    if (m_pScanController)
        m_pScanController->startAutoConnect(m_pScanController->autoConnectInfo(), false, 0);
}

void QVUIController::syncSelectProfileToScanner(const QString& profileID) {
    if (const int r = m_config->selectProfileOnScanner(profileID); r != 0)
        QVLOG_WARN("The scanner was not told its current profile %s (%d).", qUtf8Printable(profileID), r);
}

void QVUIController::onDeviceProfileChange(const QVariantMap& request, QVariantMap& reply) {
    const QString oldProfile = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
    const QString serial = request.value(text(kSerialKey)).toString();
    const QString profileID = request.value(text(kCurrentProfileKey)).toString();
    const int code = m_config->deviceProfileChange(serial, profileID);
    if (code == kDone && requestNamesConnectedPanel(request)) syncSelectProfileToScanner(profileID);
    if (m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString() != oldProfile)
        m_strExtAppOldProfileID.clear();
    reply.insert(text(kKeyErrorCode), code);
    replyXPCMessage(ROW_DEVICE_PROFILECHANGE_RE, reply);
}

void QVUIController::onProfileDevChange(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(text(kSerialKey)).toString();
    const auto answer = [this](QVariantMap r, int code, bool created) {
        r.insert(text(kKeyErrorCode), code);
        r.insert(text(kProfilesKey), m_config->profiles());
        r.insert(text(kDevicesKey), m_config->allDevices());
        r.insert(text(kCreateDefaultProfileKey), created);
        replyXPCMessage(ROW_PROFILE_DEVCHANGE_RE, r);
    };
    if (m_pScanController) m_pScanController->stopAutoConnect();
    // A scanner that could not be let go or connected, or a connection held by one host only, is
    // looked for again over Wi-Fi.
    if (isUIDeviceConnected() && disconnectWithCurrentDevice() != 0) {
        retryAutoConnect();
        return answer(reply, kNotDisconnected, false);
    }
    if (m_pScanController) m_pScanController->setSingleOccupy(0);
    saveSelectDeviceSerNo(serial);
    sendDeviceStateChangeToMenubar(serial);
    const bool created = m_config->selectDeviceProfiles(serial);
    connectDeviceBySerialNumber(&serial, [this, reply, request, created, answer](uint32_t result) {
        if (result != 0) {
            retryAutoConnect();
            return answer(reply, kNotConnected, created);
        }
        if (m_pScanController && m_pScanController->isSingleOccupy() > 0) retryAutoConnect();
        if (requestNamesConnectedPanel(request))
            syncSelectProfileToScanner(
                m_config->deviceValue(kDevCurrentProfileID, request.value(text(kSerialKey)).toString())
                    .toString());
        answer(reply, kDone, created);
    });
}

void QVUIController::onProfileWindowState(const QVariantMap& request, QVariantMap&) {
    const int state = request.value(text(kWindowStateKey)).toInt();
    if (request.value(text(kReLaunchFlagKey)).toInt() == 1) {
        // The home application started again and tells which window it had open.
        m_siSettingWindowStatus = state == 1 || state == 5 ? kStatusProfile
                                  : state == 4             ? kStatusOtherTwo
                                  : state == 3             ? kStatusPreferences
                                  : state == 2             ? kStatusOther
                                                           : kStatusNone;
        return;
    }
    switch (state) {
    case 2:
        m_siSettingWindowStatus = kStatusOther;
        return;
    case 3:
        m_siSettingWindowStatus = kStatusPreferences;
        return;
    case 4:
        m_siSettingWindowStatus = kStatusOtherTwo;
        return;
    case 1:
    case 5:
        m_bEditProfileWindowOpened = state == 5;
        m_siSettingWindowStatus = kStatusProfile;
        // The profile windows change the scanner's profiles: nobody else may while they are open.
        if (requestNamesConnectedPanel(request) && !m_isDeviceReserve)
            m_isDeviceReserve = m_config->reserveOrReleaseScanner(true) == 0;
        return;
    default:
        break;
    }
    const int oldStatus = m_siSettingWindowStatus;
    if (oldStatus != kStatusPreferences || state == -3) m_siSettingWindowStatus = kStatusNone;
    if (isPanelModel(getScanIntValueWithType(1)) && getScanIntValueWithType(4) > 0) {
        if (m_isDeviceReserve) m_config->reserveOrReleaseScanner(false);
        if (oldStatus == kStatusProfile && getScanIntValueWithType(1) == kHarrier)
            syncSelectProfileToScanner(
                m_config->deviceValue(kDevCurrentProfileID, getSelectDeviceSerNo()).toString());
        m_isDeviceReserve = false;
        m_isReserveLater = false;
        m_bEditProfileWindowOpened = false;
    }
}

void QVUIController::onProfileSaveAllForQCloud(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(text(kSerialKey)).toString();
    m_config->profileSaveAllForCloud(request);
    int code = kNotReserved;
    if (requestNamesConnectedPanel(request)) {
        const int r = m_config->syncProfilesToScanner(true, true, false);
        m_isProfileSyncSuccessed = r == 0;
        broadcastProfiles();
        code = r == 0 ? kDone : r == kWriteRefused ? kRefused : kNotReserved;
    }
    QVLOG_INFO("the merged cloud profiles of %s are stored (%d).", qUtf8Printable(serial), code);
    m_bCloudSyncState = false;
    reply.insert(text(kKeyErrorCode), code);
    replyXPCMessage(ROW_PROFILE_SAVE_ALL_FOR_QCLOUD_RE, reply);
}

void QVUIController::onProfileImportSave(const QVariantMap& request, QVariantMap& reply) {
    int code = m_config->profileImportSave(request,
                                           [this](const QString& serial) { setProfileOrderUpdated(serial); });
    if (code == kDone) code = writeProfilesToScanner(request, false);
    reply.insert(text(kKeyErrorCode), code);
    replyXPCMessage(ROW_PROFILE_IMPORT_SAVE_RE, reply);
}

} // namespace qv::resident
