// Profiles the coordinator proposes and creates: one for the application the quick menu keeps
// sending a document type to, and an AI OCR profile made from a default.

#include "Alerts.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"
#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>

namespace qv::resident {

namespace {

constexpr int kProposalLaunches = 3;
constexpr int kProfileNameLength = 32;
constexpr int kCloudSyncWaits = 40;
constexpr int kCloudSyncWaitMs = 500;
constexpr int kSaveToDocumentCommand = 202;
constexpr int kFolderRootCommand = 304;
constexpr int kAeCommand = 402;
constexpr char kStorageAppsSetting[] = "QuickMenuStorageApplications";

const QString kLastConnectAppInfo = QStringLiteral("LastConnect App Info");
const QString kAppLaunchInfo = QStringLiteral("App Launch Info");
const QString kRecommend = QStringLiteral("Recommend create profile");

QString docTypeName(int docType, bool forUpdate) {
    static const char* const names[] = {"Auto", "Document", "Card", "Receipt", "Photo"};
    if (docType >= 0 && docType <= 4) return QLatin1String(names[docType]);
    return forUpdate ? QStringLiteral("Document") : QString();
}

bool isPanel(int t) {
    return t == 17 || t == 19 || t == 51;
}

} // namespace

QString QVUIController::quickMenuSettingsPath() const {
    if (!m_qmSettingsPath.isEmpty()) return m_qmSettingsPath;
    return QString::fromStdString(qv::paths::preferencesDir()) + u'/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".NEWQMSetting.plist");
}

QString QVUIController::quickMenuHomeSettingsPath() const {
    if (!m_qmHomeSettingsPath.isEmpty()) return m_qmHomeSettingsPath;
    return QString::fromStdString(qv::paths::preferencesDir()) + u'/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".QuvindraDazuNEWQMSetting.plist");
}

std::optional<QVariantMap> QVUIController::getPreferencePlistToDictionary(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path)) return std::nullopt;
    return qv::plist::readPlist(path).toMap();
}

QVariantMap QVUIController::getScanSettingsForQM() const {
    if (!m_pScanController) return {};
    QVariantMap settings = m_pScanController->m_dictScanSettings;
    if (settings.isEmpty()) return {};
    QVariantList configs;
    bool ended = false;
    for (const char* group : {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
        const QString key = QLatin1String(group);
        if (!ended && settings.contains(key))
            configs << settings.value(key);
        else
            ended = true;
        settings.remove(key);
    }
    settings.insert(QStringLiteral("Configs"), configs);
    return settings;
}

bool QVUIController::setQMSettingProfile(const QVariant& value, const QString& key) {
    if (!value.isValid() || key.isEmpty()) return false;
    const QString path = quickMenuSettingsPath();
    std::optional<QVariantMap> settings = getPreferencePlistToDictionary(path);
    if (!settings) return false;
    settings->insert(key, value);
    return qv::plist::writePlist(path, *settings, qv::plist::Format::Xml);
}

void QVUIController::updateQMSettingPlist(const QVariantMap& settings, int docType, const QString& bundleId) {
    if (!settings.contains(kAppLaunchInfo)) return;
    QVariantMap launches = settings.value(kAppLaunchInfo).toMap();
    const QString name = docTypeName(docType, true);
    QVariantList list = launches.value(name).toList();
    list.removeAll(QVariant(bundleId));
    launches.insert(name, list);
    if (!setQMSettingProfile(launches, kAppLaunchInfo)) QVLOG_WARN("write the quick menu settings failed.");
}

std::optional<QVariantMap> QVUIController::checkAndcreateAddProfileInfo(const QString* saveFolder) {
    const QVariantMap Q = getPreferencePlistToDictionary(quickMenuSettingsPath()).value_or(QVariantMap());
    const QVariantMap A = Q.value(kLastConnectAppInfo).toMap();
    const QVariantMap L = Q.value(kAppLaunchInfo).toMap();
    const QVariantMap scan = m_pScanController ? m_pScanController->m_dictScanSettings : QVariantMap();
    const int T = scan.value(qv::config::pkey(qv::config::kPcDocType)).toInt();
    const int K = A.value(QStringLiteral("Application Type")).toInt();
    const QString bundle = A.value(QStringLiteral("Application Bundle")).toString();

    int count = 0;
    const QString typeName = docTypeName(T, false);
    if (!typeName.isEmpty())
        for (const QVariant& b : L.value(typeName).toList())
            if (b.toString() == bundle && ++count == kProposalLaunches) break;
    if (count < kProposalLaunches) return std::nullopt;
    updateQMSettingPlist(Q, T, bundle);
    if (Q.contains(kRecommend) && Q.value(kRecommend).toInt() == 0) return std::nullopt;

    QVariantMap info;
    if (saveFolder) info.insert(QStringLiteral("Save path"), *saveFolder);
    if (Q.contains(kLastConnectAppInfo)) info.insert(kLastConnectAppInfo, A);
    info.insert(kRecommend, 1);
    info.insert(QStringLiteral("Serial"), m_config->lastConnectDeviceValue(kDevDeviceSerialNo));
    const QString profileId = scan.value(qv::config::pkey(qv::config::kPcProfileID)).toString();
    info.insert(QStringLiteral("Profile Id"), profileId);
    const QVariantMap base = m_config->profileWithId(profileId);
    if (!base.isEmpty()) info.insert(QStringLiteral("Base Profile"), base);
    info.insert(QStringLiteral("Device Type"), m_config->lastConnectDeviceValue(kDevDeviceType));
    const QVariantMap qmSettings = getScanSettingsForQM();
    if (!qmSettings.isEmpty()) info.insert(QStringLiteral("Scan Settings"), qmSettings);

    if (K == 2 || K == 3) {
        const QVariantMap home =
            getPreferencePlistToDictionary(quickMenuHomeSettingsPath()).value_or(QVariantMap());
        const QVariantMap apps = home.value(QStringLiteral("Zereverer Settings"))
                                     .toMap()
                                     .value(QStringLiteral("Extension App Settings"))
                                     .toMap();
        if (apps.contains(bundle))
            info.insert(QStringLiteral("Extapp Settings"), QVariantMap{{bundle, apps.value(bundle)}});
        return info;
    }
    if (K == 6) {
        // Cloud-service profiles need the cloud client, which this build does not have.
        QVLOG_NOTICE("no profile is proposed for the cloud service application %s.", qUtf8Printable(bundle));
        return std::nullopt;
    }
    return info;
}

QVariantMap QVUIController::getLPProfile(const QVariantMap& base, const QVariantMap& info) const {
    using namespace qv::config;
    const QVariantMap A = info.value(kLastConnectAppInfo).toMap();
    const QString bundle = A.value(QStringLiteral("Application Bundle")).toString();
    const int command = A.value(QStringLiteral("Application Command")).toInt();
    QVariantMap p = base;
    p.insert(pkey(kPcProfileID), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    p.insert(pkey(kPcSettingName),
             m_config->uniqueProfileName(A.value(QStringLiteral("Application Name")).toString(),
                                         getSelectDeviceSerNo(), kProfileNameLength));
    p.insert(pkey(kPcExplanation), A.value(QStringLiteral("Application Description")));
    if (bundle == QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QM.Save2Document")) {
        p.insert(pkey(kPcProfileIcon), QVMonitorConfigController::getLPProfileIcon(kSaveToDocumentCommand));
        p.insert(pkey(kPcSaveFolder), QDir::homePath() + QStringLiteral("/Documents"));
    } else {
        p.insert(pkey(kPcProfileIcon), QVMonitorConfigController::getLPProfileIcon(command));
    }
    QStringList storage = m_storageAppBundles.value_or(QStringList());
    if (!m_storageAppBundles)
        storage = qv::Defaults(bundleIdResident())
                      .stringValue(QLatin1String(kStorageAppsSetting))
                      .split(u',', Qt::SkipEmptyParts);
    if (info.contains(QStringLiteral("Save path")) &&
        (storage.contains(bundle) || bundle == QLatin1String("iCloud Drive")))
        p.insert(pkey(kPcSaveFolder), info.value(QStringLiteral("Save path")));
    p.insert(pkey(kPcApplicationID), command);
    if (command == kFolderRootCommand) {
        p.insert(pkey(kPcNotRegisterToDazu), 0);
        p.insert(pkey(kPcSaveFolder),
                 m_config->commonValue(kComFolder).toMap().value(QStringLiteral("RootFolder")));
    }
    p.insert(QStringLiteral("UserName"), m_config->commonValue(kComUserName));
    p.insert(QStringLiteral("UserColor"), m_config->commonValue(kComUserColor));
    p.insert(QStringLiteral("Extension App Settings"), info.value(QStringLiteral("Extapp Settings")));
    return p;
}

QVariantMap QVUIController::getAIProfile(const QVariantMap& profile) const {
    using namespace qv::config;
    QVariantMap p = profile;
    p.insert(pkey(kPcSettingName), m_config->uniqueProfileName(profile.value(pkey(kPcSettingName)).toString(),
                                                               getSelectDeviceSerNo(), kProfileNameLength));
    p.insert(QStringLiteral("UserID"), m_config->commonValue(kComUserID));
    p.insert(QStringLiteral("UserColor"), m_config->commonValue(kComUserColor));
    p.insert(QStringLiteral("UserName"), m_config->commonValue(kComUserName));
    return p;
}

int QVUIController::checkAddProfileStart(int wantedType, QString* serial, int* deviceType) {
    const auto converterRuns = [this] {
        return m_converterRunning ? m_converterRunning() : isAppLaunchedByBundleID(bundleIdConverter());
    };
    updateMonitorStatus();
    if (m_MonitorStatus != 0 || converterRuns()) return kAddProfileBusy;
    *serial = getSelectDeviceSerNo();
    if (serial->isEmpty()) return kAddProfileFailed;
    *deviceType = m_config->deviceValue(kDevDeviceType, *serial).toInt();
    if (*deviceType != wantedType) return kAddProfileOtherScanner;
    const int stored = int(m_config->deviceValue(kDevProfiles, *serial).toList().size());
    const int others = m_config->deviceValue(kDevOtherProfilesCount, *serial).toInt();
    const bool full = *deviceType == 51 ? others + stored >= 100 : stored >= (*deviceType == 52 ? 100 : 30);
    return full ? kAddProfileTooMany : 0;
}

void QVUIController::createProfilefromQM(const QVariantMap& info, AddProfileDone done) {
    m_bAddProfileWnd = false;
    QString serial;
    int D = 0;
    int error = checkAddProfileStart(info.value(QStringLiteral("Device Type")).toInt(), &serial, &D);
    const QVariantMap A = info.value(kLastConnectAppInfo).toMap();
    if (error == 0 && A.value(QStringLiteral("Application Command")).toInt() == kAeCommand &&
        m_config->deviceValue(kDevAEDevice, serial).toInt() != 1)
        error = kAddProfileOtherScanner;
    if (error != 0) return endAddProfile(error, done);
    QVariantMap base = info.value(QStringLiteral("Base Profile")).toMap();
    if (base.isEmpty()) {
        const QVariantList defaults = m_config->defaultProfiles(D);
        if (!defaults.isEmpty()) base = defaults.first().toMap();
    }
    if (base.isEmpty() || A.value(QStringLiteral("Application Type")).toInt() == 6)
        return endAddProfile(kAddProfileFailed, done); // cloud profiles need the cloud client
    const QVariantMap profile = getLPProfile(base, info);
    m_strAddProfileId = profile.value(qv::config::pkey(qv::config::kPcProfileID)).toString();
    storeNewProfile(profile, serial, D, 0, std::move(done));
}

void QVUIController::createAIProfilefromDefault(const QVariantMap& message, AddProfileDone done) {
    m_bAddAIProfileWnd = false;
    QString serial;
    int D = 0;
    const int error = checkAddProfileStart(message.value(QStringLiteral("DeviceType")).toInt(), &serial, &D);
    QVLOG_WARN("====createAIProfilefromDefault, m_MonitorStatus:%d", int(m_MonitorStatus));
    if (error != 0) {
        QVLOG_WARN("====createAIProfilefromDefault, errMsg:%d", error);
        return endAddProfile(error, done);
    }
    const QVariantMap profile = getAIProfile(message.value(QStringLiteral("Profile")).toMap());
    m_strAddProfileId = profile.value(qv::config::pkey(qv::config::kPcProfileID)).toString();
    storeNewProfile(profile, serial, D, 0, std::move(done));
}

void QVUIController::storeNewProfile(const QVariantMap& profile, const QString& serial, int D, int waits,
                                     AddProfileDone done) {
    updateMonitorStatus();
    const bool converterRuns =
        m_converterRunning ? m_converterRunning() : isAppLaunchedByBundleID(bundleIdConverter());
    if (m_MonitorStatus != 0 || converterRuns) return endAddProfile(kAddProfileFailed, done);
    if (m_bCloudSyncState) {
        if (waits >= kCloudSyncWaits) return endAddProfile(kAddProfileFailed, done);
        QVLOG_WARN("wait cloud sync finish!");
        // The wait keeps the main thread free: the next look comes from a timer.
        std::weak_ptr<int> alive = m_addProfileAlive;
        QTimer::singleShot(kCloudSyncWaitMs, qApp,
                           [this, alive, profile, serial, D, waits, done = std::move(done)] {
                               if (alive.lock()) storeNewProfile(profile, serial, D, waits + 1, done);
                           });
        return;
    }
    m_config->addProfile(profile, serial);
    m_config->setDeviceValue(m_strAddProfileId, kDevCurrentProfileID, serial);
    m_config->removeInvalidProfiles();
    m_config->saveConfig();
    if (isPanel(D)) {
        if (m_config->reserveOrReleaseScanner(true) != 0) {
            m_isProfileSyncFailed = true;
        } else {
            // Writing the profiles to a panel scanner is a command of its network channel, which is
            // not built here.
            m_isProfileSyncFailed = true;
            QVLOG_WARN("sync Profiles to Scanner failed.");
            m_config->reserveOrReleaseScanner(false);
        }
    }
    if (homeRunning()) {
        m_xpc->sendXPCMessage(ROW_ADD_PROFILE_SUCCESS,
                              QVariantMap{{QStringLiteral("Devices"), m_config->allDevices()},
                                          {QStringLiteral("Profiles"), m_config->profiles()},
                                          {QStringLiteral("SelectDevice"),
                                           QVariantMap{{QStringLiteral("DeviceSerialNo"), serial},
                                                       {QStringLiteral("State"), connectStatus(serial)},
                                                       {QStringLiteral("ProfileID"), m_strAddProfileId},
                                                       {QStringLiteral("DeviceType"), D}}}});
    } else if (!wizardRunning()) {
        launchDazuWithShowOption(2, true);
    }
    endAddProfile(0, done);
}

void QVUIController::endAddProfile(int error, const AddProfileDone& done) {
    if (error != 0) showAddProfileErrorMessage(error);
    if (done) done(error);
}

void QVUIController::installAddProfileHandlers() {
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DAZU_CLOUD_SYNC")),
                     [this](const QVariantMap& request, QVariantMap&) {
                         m_bCloudSyncState = request.value(QStringLiteral("Status")).toInt() == 0;
                     });
}

void QVUIController::showAddProfileErrorMessage(int error) {
    const QString key = error == kAddProfileBusy           ? QStringLiteral("AddProfileErrorMsg_Ocuppy")
                        : error == kAddProfileOtherScanner ? QStringLiteral("AddProfileErrorMsg_Device")
                                                           : QStringLiteral("AddProfileErrorMsg");
    QTimer::singleShot(
        0, qApp, [key] { MsgNotify(localizedString(QStringLiteral("QueltQvMon")), localizedString(key)); });
}

} // namespace qv::resident
