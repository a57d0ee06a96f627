// Extension applications that take the scan window over: registration and release, the profile put
// back afterwards, the user notifications, and the v-ozav answers that depend on the registered
// application.

#include "Alerts.h"
#include "ExtAppFiles.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"
#include "UserNotify.h"
#include "XpcVocabulary.h"

#include "ConfigActions.h"
#include "ConfigKeys.h"
#include "QVApplicationProfileController.h"
#include "QVLog/QVLog.h"
#include "qv/notify/DistributedNotifications.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace qv::resident {

namespace {

// Posted on a successful registration and again on release, with no payload, so a listener learns
// only that something changed and must look up the new state itself.
constexpr char kProfileOpenWindow[] = "ACTION_PROFILE_OPEN_WINDOW";
constexpr char kProfileIdKey[] = "prof_id";
constexpr int kLinkOpenHome = 1003;
constexpr int kLinkDismiss = 1004;
// A reserve or release notice takes the place of the scanner's connection notice.
constexpr int kExtAppNotificationType = 1;
// Falcon firmware below this version cannot lock the setting button or the screen mode.
constexpr char kFalconLockFirmware[] = "0V00";

// Scanner types as getScanIntValueWithType(1) returns them. Falcon has the firmware test for its
// locks, and Harrier is switched through other commands than the remaining panel models.
enum : int { kFalcon = 17, kCondor = 19, kHarrier = 51 };

// A missing key or a value that does not convert to a number reads as 0, so an option counts as
// set only when its value is exactly 1; a stored 2 is off.
bool on(const QVariantMap& launch, const char* key) {
    return launch.value(QLatin1String(key)).toInt() == 1;
}

// The profile-sync answer as a registration answer.
int registrationAnswerOfSync(int sync) {
    // The caller deals with 0, the success answer, before it comes here; passed in, 0 would fall
    // to the default and turn into the failure answer 17.
    switch (sync) {
    case 2:
        return 18;
    case 9:
        return 16;
    case 13:
        return 21;
    case 14:
        return 22;
    default:
        return 17;
    }
}

// A file name without its last two extensions.
QString withoutTwoExtensions(const QString& fileName) {
    // "com.example.app.settings.plist" becomes "com.example.app", and "tool.plist" becomes "tool"
    // because the loop stops when no dot is left. Dots further to the left stay, which a bundle
    // identifier needs.
    QString stem = fileName;
    for (int i = 0; i < 2; ++i) {
        const qsizetype dot = stem.lastIndexOf(u'.');
        if (dot < 0) break;
        stem.truncate(dot);
    }
    return stem;
}

// A failed post is logged and not reported, so neither registration nor release depends on it.
void postProfileOpenWindow() {
    QString error;
    if (!qv::notify::postNotification(QLatin1String(kProfileOpenWindow), {}, &error))
        QVLOG_WARN("posting %s failed: %s", kProfileOpenWindow, qUtf8Printable(error));
}

void showExtAppNotification(const QString& text, int callbackId) {
    // An empty text, such as a missing translation could give, ends here with a log line, so no
    // blank notice appears.
    if (text.isEmpty()) {
        QVLOG_ERROR("popNotification alloc failed.");
        return;
    }
    QVUserNotificaton notification;
    notification.setInformativeText(text);
    notification.setType(kExtAppNotificationType);
    notification.setCallbackId(callbackId);
    QVNotificationContorller::sharedInstance()->showUserNotification(notification);
}

} // namespace

// Commands set in m_panelCommands take precedence once reserveOrReleaseByWifiTool is filled in.
// Without a scan controller the same member is returned even if its functions are empty, so
// callers must test each function before calling it. The functions built here hold the bare scan
// controller pointer; use them at once and do not keep them beyond the controller's life.
QVUIController::PanelCommands QVUIController::panelCommands() const {
    if (m_panelCommands.reserveOrReleaseByWifiTool || !m_pScanController) return m_panelCommands;
    QVScanController* scan = m_pScanController;
    PanelCommands c;
    c.isSupportDisableProfileScanBtn = [scan] { return scan->isSupportDisableProfileScanBtn(); };
    // Each result is widened to int64_t so that callers can treat 0 as success and log any other
    // value in one form, whichever command gave it.
    c.reserveOrReleaseByWifiTool = [scan](bool r) { return int64_t(scan->DoReserveOrReleaseByWifiTool(r)); };
    c.reserveOrReleaseForProfile = [scan](bool r) { return int64_t(scan->DoReserveOrReleaseForProfile(r)); };
    c.setDeviceClassicMode = [scan](bool enter, const QString& id) {
        return int64_t(scan->DoSetDeviceClassicMode(enter, id));
    };
    c.switchSDKProfile = [scan](bool on, int kind, const QVariantMap& profile, const QVariantMap& info) {
        return int64_t(scan->DoSwitchSDKProfileForTamarack(on, kind, profile, info));
    };
    return c;
}

bool QVUIController::needsNewerSuite(const QVariantMap& appProfile) {
    // The supported interface version is worked out on first use and kept, so later checks compare
    // against the same value. An application without profile data is passed on as a null pointer,
    // not as an empty map.
    if (!m_supportedIFVersion) m_supportedIFVersion = supportedInterfaceVersion();
    return isNeedUpdateProgram(appProfile.isEmpty() ? nullptr : &appProfile, *m_supportedIFVersion);
}

QVariantMap QVUIController::registeredLaunchOptions() const {
    // The options are found through m_strExtAppLocation and not through the registration flag.
    // They can therefore still be read after m_bRegisterByExtApp is cleared, but not once the
    // location has been emptied.
    const QString bundle = bundleIdentifierAtPath(m_strExtAppLocation);
    if (bundle.isEmpty()) return {};
    return m_config->extensionAppProfileData(bundle).value(QLatin1String(extapp_profile::kLaunch)).toMap();
}

// The name comes from the settings list's file name without its last two extensions, and a release
// request must match it exactly. Without a registration or a path it is empty, which no accepted
// request can equal, since empty identifiers are refused earlier.
QString QVUIController::registeredExtAppName() const {
    if (!m_bRegisterByExtApp || m_strExtAppPlistPath.isEmpty()) return {};
    return withoutTwoExtensions(QFileInfo(m_strExtAppPlistPath).fileName());
}

void QVUIController::sendProfileSyncToHome() {
    // The home application gets the complete set of profiles, devices and extension settings and
    // not a difference, so callers must finish their changes to m_config before calling this.
    m_xpc->sendXPCMessage(
        ROW_DEVICE_PROFILE_SYNC,
        QVariantMap{{QLatin1String(qv::config::reply::kCommon), m_config->commonInfo()},
                    {QLatin1String(qv::config::reply::kProfiles), m_config->profiles()},
                    {QLatin1String(qv::config::reply::kDevices), m_config->allDevices()},
                    {QLatin1String(qv::config::reply::kExtAppSettings), m_config->allExtAppProfiles()},
                    {QStringLiteral("SyncType"), 1}});
}

// The refusals come first, before any registration member is touched. From the assignment of
// m_strExtAppPlistPath on, the members describe the candidate, and each failure must run to the
// clearing at the end; an early return added in between would leave a half-made registration
// behind.
int QVUIController::registerMainWindowWithSettings(const QString& bundleId) {
    if (bundleId.isEmpty()) return kExtAppBadRequest;
    if (getScanIntValueWithType(4) <= 0) return kExtAppNoScanner;
    if (!m_config) {
        QVLOG_ERROR("configController init failed.");
        return kExtAppBadRequest;
    }
    m_config->refreshAppLists();
    m_config->saveConfig();

    // Only one application can be registered at a time. The same application asking again gets its
    // own answer, and the comparison ignores case, so com.example.App and com.example.app count as
    // one.
    if (m_bRegisterByExtApp) {
        const QString registered = bundleIdentifierAtPath(m_strExtAppLocation);
        if (registered.isEmpty()) return kExtAppBadRequest;
        return registered.compare(bundleId, Qt::CaseInsensitive) == 0 ? kExtAppAlreadyRegistered
                                                                      : kExtAppOtherRegistered;
    }

    const QVariantMap appProfile = m_config->extensionAppProfileData(bundleId);
    if (needsNewerSuite(appProfile)) return kExtAppNeedsNewerSuite;
    const QVariantMap launch = appProfile.value(QLatin1String(extapp_profile::kLaunch)).toMap();
    const bool autoSelect = on(launch, extapp_profile::kAutoSelectProfile);

    const int type = getScanIntValueWithType(1);
    // These limits concern panel models alone; on other scanners the launch options are accepted
    // without a test.
    if (isPanelModel(type)) {
        const PanelCommands panel = panelCommands();
        // Selecting the profile automatically needs the same scanner ability as disabling the scan
        // button. If the query function is missing, the ability counts as absent and the
        // registration is refused.
        if ((autoSelect || on(launch, extapp_profile::kDisableScanButton)) &&
            !(panel.isSupportDisableProfileScanBtn && panel.isSupportDisableProfileScanBtn()))
            return kExtAppOptionsUnsupported;
        // The firmware is compared as text: "0U50" sorts below "0V00" and is refused, while "0V00"
        // itself passes. An unknown firmware reads as an empty string, sorts below as well, and is
        // refused.
        if ((on(launch, extapp_profile::kDisableSettingButton) ||
             on(launch, extapp_profile::kDisableChangeScreenMode)) &&
            type == kFalcon &&
            m_config->lastConnectDeviceValue(kDevFirmwareVersion).toString() <
                QLatin1String(kFalconLockFirmware))
            return kExtAppOptionsUnsupported;
    }

    updateMonitorStatus();
    // A function in m_converterRunning replaces the look at the running applications when it is
    // set. A running converter blocks the registration just as a busy scan controller does.
    const bool converter =
        m_converterRunning ? m_converterRunning() : isAppLaunchedByBundleID(bundleIdConverter());
    // A scan for an extension application keeps the scan controller busy, which the status shows.
    if (m_MonitorStatus != 0 || converter) return kExtAppBusy;

    const QVariantMap entry = m_config->extensionAppInfoWithBundleId(bundleId);
    const QString location = entry.value(QLatin1String(qv::config::extapp::kLocation)).toString();
    if (location.isEmpty()) return kExtAppNotListed;
    const QString inBundle = entry.value(QLatin1String(qv::config::extapp::kPlistLocation)).toString();
    const QString installed =
        entry.value(QLatin1String(qv::config::extapp::kPlistInstallLocation)).toString();
    if (inBundle.isEmpty() && installed.isEmpty()) return kExtAppBadRequest;
    // The list inside the bundle wins over the installed one. Its path is joined to the location
    // without a separator, so one of the two parts has to supply the slash: "/Applications/A.app"
    // with "/Contents/a.plist" fits.
    m_strExtAppPlistPath = inBundle.isEmpty() ? installed : location + inBundle;
    m_strExtAppLocation = location;
    m_iRegisterExtAppID = entry.value(QLatin1String(qv::config::extapp::kCommand)).toInt();
    // Read before registerExtAppWithCommandID runs, because this id is written back as the current
    // profile after a failed synchronization and on release. Read later, it could already name the
    // application's profile. It stays empty without automatic selection, and the release then
    // leaves the selection alone.
    if (autoSelect)
        m_strExtAppOldProfileID = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();

    int answer = kExtAppDone;
    const int created = m_config->registerExtAppWithCommandID(m_iRegisterExtAppID);
    // Answer 7 is reported as too many profiles, and any other failure as a bad request. In both
    // cases nothing is synchronized, sent or saved here.
    if (created != 0) {
        answer = created == 7 ? kExtAppTooManyProfiles : kExtAppBadRequest;
    } else {
        if (isPanelModel(type)) {
            // Only panel models take the profiles over to the scanner. On other models the answer
            // is still kExtAppDone at this point, and the registration goes through.
            const int sync = m_config->syncProfilesToScanner(true, true, false);
            if (sync == 0) {
                m_isProfileSyncSuccessed = true;
            } else {
                answer = registrationAnswerOfSync(sync);
                const QString serial = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
                // The scanner did not take the new profiles, so the earlier selection is put back
                // in the device record. This has to happen before the home application is sent the
                // data below.
                if (autoSelect && !serial.isEmpty())
                    m_config->setDeviceValue(m_strExtAppOldProfileID, kDevCurrentProfileID, serial);
            }
        }
        // Sent and saved after a failed synchronization too, since the application's registration
        // has already passed through m_config and the home application must see what is there now.
        sendProfileSyncToHome();
        m_config->saveConfig();
        if (answer == kExtAppDone) {
            // From here on the registration stands. Trouble with switching the scanner below is at
            // most logged and does not change the answer.
            m_bRegisterByExtApp = true;
            postProfileOpenWindow();
            if (autoSelect && isPanelModel(type)) {
                const PanelCommands panel = panelCommands();
                const bool harrier = type == kHarrier;
                // Harrier is reserved through the profile command and the other panel models
                // through the Wi-Fi tool command. The reference points into panel, so panel must
                // stay alive until the closing reserve(false).
                const auto& reserve =
                    harrier ? panel.reserveOrReleaseForProfile : panel.reserveOrReleaseByWifiTool;
                if (reserve && reserve(true) == 0) {
                    // Stored only after the reservation succeeded. An empty id later tells
                    // resumeBrackenClassicMode that there is nothing to leave. The id is kept even
                    // if the switch below fails, so a release still attempts the way back.
                    m_strExtAppReserveProfileID =
                        m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
                    int64_t rc = 0;
                    if (harrier)
                        rc = panel.switchSDKProfile
                                 ? panel.switchSDKProfile(true, 1,
                                                          {{kProfileIdKey, m_strExtAppReserveProfileID}}, {})
                                 : int64_t(kCoordinatorFailure);
                    else
                        rc = panel.setDeviceClassicMode
                                 ? panel.setDeviceClassicMode(true, m_strExtAppReserveProfileID)
                                 : int64_t(kCoordinatorFailure);
                    if (rc != 0)
                        QVLOG_WARN("switching the scanner to the application's profile failed (0x%llx).",
                                   static_cast<unsigned long long>(rc));
                    // The reservation covers just the switch and is given up whether the switch
                    // worked or not; otherwise the scanner would stay taken for the whole
                    // registration.
                    reserve(false);
                }
            }
            openReserveMessage();
            return kExtAppDone;
        }
    }
    m_strExtAppPlistPath.clear();
    m_strExtAppLocation.clear();
    m_strExtAppOldProfileID.clear();
    return answer;
}

// Status 0 releases at once. Status 7, 9 or 12 sets a flag, and updateRegisterStatusAfterScan does
// the work later. Any other status is answered as busy, and the registration stays as it was.
int QVUIController::releaseMainWindowWithSettings(const QString& bundleId) {
    if (bundleId.isEmpty()) return kExtAppBadRequest;
    updateMonitorStatus();
    const uint32_t status = m_MonitorStatus;
    if (status != 0 && status != 7 && status != 9 && status != 12) return kExtAppBusy;
    if (!m_bRegisterByExtApp || registeredExtAppName() != bundleId) return kExtAppNoRegistration;
    // Needing a newer suite changes only the answer; the release is still carried out or put off
    // below. A caller must not read this answer as a refusal.
    const int answer =
        needsNewerSuite(m_config->extensionAppProfileData(bundleId)) ? kExtAppNeedsNewerSuite : kExtAppDone;
    if (status != 0)
        m_bNeedDoExtAppRelease = true;
    else
        releaseNow();
    return answer;
}

// This form releases whichever application is registered and has no busy answer. Status 3, for
// example, releases at once here, while the form with a bundle identifier would refuse it.
int QVUIController::releaseMainWindowWithSettings() {
    if (!m_bRegisterByExtApp) return kExtAppNoRegistration;
    updateMonitorStatus();
    if (m_MonitorStatus == 7 || m_MonitorStatus == 9 || m_MonitorStatus == 12)
        m_bNeedDoExtAppRelease = true;
    else
        releaseNow();
    return kExtAppDone;
}

void QVUIController::updateRegisterStatusAfterScan() {
    if (!m_bNeedDoExtAppRelease) return;
    // Cleared before the release, so the next finished scan does not release a second time.
    m_bNeedDoExtAppRelease = false;
    // The scan button stays as the application left it until it releases by itself.
    const bool ignoreButton = m_bIgnoreScannerBtnByExtApp;
    releaseNow();
    m_bIgnoreScannerBtnByExtApp = ignoreButton;
}

// The order matters. The earlier profile is selected first, so the notice that follows can name
// it, and the notice needs m_strExtAppLocation to find the launch options. The path and location
// are therefore cleared last.
void QVUIController::releaseNow() {
    m_bRegisterByExtApp = false;
    m_bIgnoreScannerBtnByExtApp = false;
    postProfileOpenWindow();
    resumeScanWindowSelectProfile();
    openReleaseMessage();
    resumeBrackenClassicMode();
    m_strExtAppPlistPath.clear();
    m_strExtAppLocation.clear();
}

void QVUIController::resumeScanWindowSelectProfile() {
    // Taking the id out empties the member, so a second release cannot select the old profile
    // again. If that profile has been deleted meanwhile, the current selection is left as it is.
    const QString old = std::exchange(m_strExtAppOldProfileID, QString());
    if (old.isEmpty() || m_config->profileWithId(old).isEmpty()) return;
    const QString serial = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
    if (serial.isEmpty()) return;
    m_config->setDeviceValue(old, kDevCurrentProfileID, serial);
    m_config->saveConfig();
    sendProfileSyncToHome();
}

void QVUIController::resumeBrackenClassicMode() {
    // The id is taken out even when the scanner is gone or is no panel model, so the way back is
    // attempted once and a later release does not carry an outdated id to another scanner.
    const QString id = std::exchange(m_strExtAppReserveProfileID, QString());
    const int type = getScanIntValueWithType(1);
    if (id.isEmpty() || getScanIntValueWithType(4) <= 0 || !isPanelModel(type)) return;
    const PanelCommands panel = panelCommands();
    const bool harrier = type == kHarrier;
    const auto& reserve = harrier ? panel.reserveOrReleaseForProfile : panel.reserveOrReleaseByWifiTool;
    // Mirrors the switch made at registration: the same reservation command for the model, the
    // same profile id, and false in place of true. Without the reservation no switch is tried.
    if (!reserve || reserve(true) != 0) {
        QVLOG_WARN("the scanner could not be reserved to leave the application's profile.");
        return;
    }
    const int64_t rc =
        harrier ? (panel.switchSDKProfile ? panel.switchSDKProfile(false, 1, {{kProfileIdKey, id}}, {})
                                          : int64_t(kCoordinatorFailure))
                : (panel.setDeviceClassicMode ? panel.setDeviceClassicMode(false, id)
                                              : int64_t(kCoordinatorFailure));
    if (rc != 0)
        QVLOG_WARN("switching the scanner back from the application's profile failed (0x%llx).",
                   static_cast<unsigned long long>(rc));
    reserve(false);
}

void QVUIController::openReserveMessage() {
    const QVariantMap launch = registeredLaunchOptions();
    // Without automatic selection the scanner's profile was not taken over, so the user gets no
    // notice.
    if (!on(launch, extapp_profile::kAutoSelectProfile)) return;
    // With the scan button disabled, the notice names the scanner and the application and its link
    // merely dismisses it. Otherwise it names the current profile and its link opens the home
    // application.
    if (on(launch, extapp_profile::kDisableScanButton)) {
        showExtAppNotification(fillLocalizedFormat(localizedString(QStringLiteral("reserve disable scan")),
                                                   {createCurrentDeviceNameForPop(),
                                                    m_config->extensionAppInfo(m_iRegisterExtAppID)
                                                        .value(QStringLiteral("Application Name"))
                                                        .toString()}),
                               kLinkDismiss);
        return;
    }
    const QString current = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
    showExtAppNotification(
        fillLocalizedFormat(localizedString(QStringLiteral("reserve enable scan")),
                            {m_config->profileCommonValue(qv::config::kPcSettingName, current).toString()}),
        kLinkOpenHome);
}

void QVUIController::openReleaseMessage() {
    if (getScanIntValueWithType(4) <= 0) return;
    if (!on(registeredLaunchOptions(), extapp_profile::kAutoSelectProfile)) return;
    // Panel models get one fixed text, whatever profile is current.
    if (isPanelModel(getScanIntValueWithType(1))) {
        showExtAppNotification(localizedString(QStringLiteral("release bracken")), kLinkOpenHome);
        return;
    }
    const QString current = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
    // The application of the profile that is current now decides the text, not the options of the
    // application being released. releaseNow has already put the earlier profile back by this
    // time.
    const int app = m_config->profileCommonValue(qv::config::kPcApplicationID, current).toInt();
    const QString device = createCurrentDeviceNameForPop();
    if (on(m_config->extensionAppProfile(app), extapp_profile::kDisableScanButton)) {
        showExtAppNotification(fillLocalizedFormat(localizedString(QStringLiteral("reserve disable scan")),
                                                   {device, m_config->extensionAppInfo(m_iRegisterExtAppID)
                                                                .value(QStringLiteral("Application Name"))
                                                                .toString()}),
                               kLinkDismiss);
        return;
    }
    showExtAppNotification(
        fillLocalizedFormat(
            localizedString(QStringLiteral("device connect")),
            {device, m_config->profileCommonValue(qv::config::kPcSettingName, current).toString()}),
        kLinkOpenHome);
}

int QVUIController::writeExtAppSettingListWithExtAppProfile(const QVariantMap& appProfile,
                                                            const QVariantMap& appInfo) {
    QVApplication application;
    application.setData(appProfile.value(QLatin1String(extapp_profile::kApplication)).toMap());
    const QString settingFile = application.settingFileName();
    // An application that takes no settings is a success with nothing written, and no folder is
    // taken for it.
    if (!extAppTakesSettings({{QStringLiteral("settingFile"), settingFile}}, appInfo)) return 0;
    if (!m_pScanController) return kExtAppFileFailure;
    // A reference to the scan controller's own settings: the folder name entered below is what
    // getSettingFilePathWithBundleID reads afterwards.
    QVariantMap& profile = m_pScanController->m_dictScanSettings;
    const QString folderKey = qv::config::getProfileCommonKeyString(qv::config::kPcAppSettingsFolder);
    const QString folder = profile.value(folderKey).toString();
    if (!folder.isEmpty()) {
        // mkpath also succeeds when the folder already exists. The name test runs first, so a
        // stored value that is more than a bare name does not reach mkpath. A failure is logged,
        // and the method goes on.
        const QString path = appSettingsRoot() + u'/' + folder;
        if (!isBareFileName(folder) || !QDir().mkpath(path))
            QVLOG_WARN("WriteExtAppSettingList_Failed to create %s.", qUtf8Printable(path));
    } else {
        const QString taken = takeUnusedAppSettingsFolder();
        // A newly taken folder name goes into the running scan's settings and, if the profile has
        // an id, into the stored profile too. Later scans with that profile then find the same
        // folder and do not take another.
        if (!taken.isEmpty()) {
            profile.insert(folderKey, taken);
            const QString id =
                profile.value(qv::config::getProfileCommonKeyString(qv::config::kPcProfileID)).toString();
            if (!id.isEmpty()) m_config->setProfileCommonValue(taken, qv::config::kPcAppSettingsFolder, id);
            m_config->saveConfig();
        }
    }
    // Type 1 applications get the folder but no settings file, so this return must stay below the
    // folder handling.
    if (appInfo.value(QLatin1String(qv::config::extapp::kType)).toInt() == 1) return 0;
    const QString bundle = appInfo.value(QLatin1String(qv::config::extapp::kBundle)).toString();
    const QVariantMap all =
        profile.value(qv::config::getProfileCommonKeyString(qv::config::kPcExtensionAppSettings)).toMap();
    return writeExtAppSettingFile(settingFile, all.value(bundle).toMap());
}

// The path depends on the folder name in the current scan settings, so it is meaningful once
// writeExtAppSettingListWithExtAppProfile has made sure there is one.
QString QVUIController::getSettingFilePathWithBundleID(const QString& bundleId) const {
    if (bundleId.isEmpty() || !m_pScanController) return {};
    const QString folder = m_pScanController->m_dictScanSettings
                               .value(qv::config::getProfileCommonKeyString(qv::config::kPcAppSettingsFolder))
                               .toString();
    return appSettingFilePath(folder, bundleId);
}

int QVUIController::getEScanModeFromExtAppSettingFileByCommandId(int command) const {
    // Extension application commands run from 200 to 299, both included. Anything else gives 0,
    // the same result as an application without a stored mode.
    if (command < 200 || command > 299) {
        QVLOG_WARN("para is not correct.");
        return 0;
    }
    const QString bundle =
        m_config->extensionAppInfo(command).value(QLatin1String(qv::config::extapp::kBundle)).toString();
    if (bundle.isEmpty()) return 0;
    return m_config->extensionAppProfileData(bundle)
        .value(QStringLiteral("Scanning"))
        .toMap()
        .value(QStringLiteral("eScanMode"))
        .toInt();
}

bool QVUIController::checkAppWhetherSupportEScan(int applicationId) const {
    // The namespace must be spelled out: the member has the same name and would otherwise hide the
    // free function. The function passed in supplies the bundle identifier and the stored mode for
    // an id.
    return qv::resident::checkAppWhetherSupportEScan(
        applicationId, [this](int id) -> std::pair<QString, int> {
            return {
                m_config->extensionAppInfo(id).value(QLatin1String(qv::config::extapp::kBundle)).toString(),
                getEScanModeFromExtAppSettingFileByCommandId(id)};
        });
}

bool QVUIController::isCurrentDeviceSupportEscan() const {
    device::QVDevCtl* device = m_pScanController ? m_pScanController->activeDevice() : nullptr;
    if (!device || !m_isUIDeviceConnected || !device->DeviceOpened()) return false;
    // A scanner in use by a mobile device or by the cloud counts as unsupported for the moment,
    // whatever its model can do.
    if (isMobileOccupy() || isDeviceQCloudOccupied()) return false;
    return QVScanController::isDeviceSupportEScan(device);
}

} // namespace qv::resident
