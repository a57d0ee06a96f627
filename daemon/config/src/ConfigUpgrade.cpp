// The chain that brings an older home-setting file to the current form. Steps guarded by the
// file's "Version" stamp the next version when done, so each runs once per file.

#include "QVMonitorConfigController.h"

#include "QVCommonFunc.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace qv::config {

namespace {

constexpr char kManagerAppSettingsSubPath[] = "Quelt/Quvindra/Quvindra Manager/AppSettings";
constexpr char kAppSettingsSubPath[] = "AppSettings";
constexpr char kRegisterDomainTail[] = ".QvhRegister";
constexpr char kNoFeedback[] = "NoFeedback";
constexpr char kQBOInfoFile[] = "QuvindraDazuQBOInfo.plist";
constexpr char kQBOLinkFile[] = "QBOLinkCompanyInfo.plist";
constexpr char kNewQMDomainTail[] = ".QuvindraDazuNewQMSetting";
constexpr char kNewQMSettings[] = "Zereverer Settings";
constexpr char kQBOBridge[] = "QBOBridge";
constexpr int kQBOBridgeApplication = 402;
// The keyring items of the carried-over accounting tokens: service the send-to program's bundle
// identifier, account the company id and the token's name.
constexpr char kQBOTokenDescription[] = "Quvindra Zove Accounting Token";
constexpr const char* kQBOTokens[] = {"access_token", "refresh_token"};

struct DragToFile {
    const char* name;
    bool sharePoint;
};
constexpr DragToFile kDragToFiles[] = {
    {"HandOffAppSetting.plist", false},
    {"HandOffSharePointOnlineSetting.plist", true},
    {"HandOffOneNoteSetting.plist", false},
    {"HandOffNotionSetting.plist", false},
    {"HandOffMicrosoftTeamsSetting.plist", false},
};
constexpr char kSharePointStartPage[] = "https://www.office.com/";

// Device types whose names the upgrade keeps.
constexpr int kKeepDeviceNameTypes[] = {16, 17, 19, 32, 33, 34, 35, 36, 37, 38, 39, 50, 51, 156, 172};

void completeQBOBridge(QVariantMap& extensionSettings, const QVariant& companyId) {
    QVariantMap bridge = extensionSettings.value(str(kQBOBridge)).toMap();
    if (companyId.isValid()) bridge.insert(QStringLiteral("SelectedCompanyId"), companyId);
    if (!bridge.contains(QStringLiteral("STQBOShowWithFinder")))
        bridge.insert(QStringLiteral("STQBOShowWithFinder"), 1);
    if (!bridge.contains(QStringLiteral("STQBODialogDisPlay")))
        bridge.insert(QStringLiteral("STQBODialogDisPlay"), 0);
    extensionSettings.insert(str(kQBOBridge), bridge);
}

} // namespace

QString QVMonitorConfigController::getDragToXXXPlistPath(const QString& fileName) {
    const std::string folder = qv::paths::preferencesDir();
    if (folder.empty()) return QString();
    return QString::fromStdString(folder) + QLatin1Char('/') + str(qv::kSuitePrefix) + QLatin1Char('.') +
           fileName;
}

QString QVMonitorConfigController::getManagerAppSettingsFolderPrefix() {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) {
        QVLOG_WARN("getManagerAppSettingsFolderPrefix_Failed to get strUserAppSupPath.");
        return QString();
    }
    return QString::fromStdString(qv::paths::joinPath(support, kManagerAppSettingsSubPath));
}

QString QVMonitorConfigController::getAppSettingsFolderPrefix() {
    const std::string suite = qv::paths::suiteSupportDir();
    if (suite.empty()) return QString();
    return QString::fromStdString(qv::paths::joinPath(suite, kAppSettingsSubPath));
}

void QVMonitorConfigController::chkAndMoveAppSettingsForUpgrade() {
    if (versionNumber() != 1) return;
    const QString home = getAppSettingsFolderPrefix();
    if (home.isEmpty()) {
        QVLOG_WARN("Failed to get Zove's folder path.");
        return;
    }
    const QString manager = getManagerAppSettingsFolderPrefix();
    if (manager.isEmpty()) {
        QVLOG_WARN("Failed to get Manager's folder path.");
        return;
    }
    if (QFileInfo::exists(home))
        QVLOG_WARN("Zove's AppSettings is already exist.");
    else if (!QVCommonFunc::copyFolder(manager, home))
        QVLOG_WARN("Failed to move AppSettings.");
    stampVersion(2);
}

void QVMonitorConfigController::chkUserNameForUpgrade() {
    QMutexLocker locker(&m_lockConfig);
    const QString host = QVCommonFunc::readHostInfoForKey(kHostUserName).toString();
    const QString common = getCommonValueForKey(kComUserName).toString();
    if (!host.isEmpty()) {
        if (host == common) return;
        setCommonValue(host, kComUserName);
        updateLocalHostProfilesUserNameAndUserColor(m_env.selectedDeviceSerial());
    } else if (!common.isEmpty()) {
        QVCommonFunc::updateHostInfoForKey(kHostUserName, common);
        QVCommonFunc::updateHostInfoForKey(kHostHasModifiedUserName, 1);
    } else {
        const QString name = getCommonDefaultValue(kComUserName).toString();
        QVCommonFunc::updateHostInfoForKey(kHostUserName, name);
        QVCommonFunc::updateHostInfoForKey(kHostHasModifiedUserName, 0);
        setCommonValue(name, kComUserName);
        updateLocalHostProfilesUserNameAndUserColor(m_env.selectedDeviceSerial());
    }
}

void QVMonitorConfigController::chkDeviceNameForUpgrade() {
    if (!createDeviceName) return;
    QMutexLocker locker(&m_lockConfig);
    for (QVariant& d : m_devices) {
        QVariantMap device = d.toMap();
        const int type = int(storedInteger(device.value(getDeviceKeyString(kDevDeviceType))).value_or(0));
        if (std::find(std::begin(kKeepDeviceNameTypes), std::end(kKeepDeviceNameTypes), type) !=
            std::end(kKeepDeviceNameTypes))
            continue;
        const QString name =
            createDeviceName(type, device.value(getDeviceKeyString(kDevDeviceSerialNo)).toString());
        if (name.isEmpty()) continue;
        device.insert(getDeviceKeyString(kDevDeviceName), name);
        d = device;
    }
}

void QVMonitorConfigController::chkAndAddPhotoSettingsForUpgrade() {
    if (versionNumber() > 2) return;
    forEachProfile([this](QVariantMap& profile) {
        const int type = getProfileType(profile);
        if (type != 0 && type != 2) return false;
        return forEachConfig(profile, [](QVariantMap& config) {
            for (int index : {kPfAutoHosei, kPfRedEyeHosei, kPfFadingHosei})
                config.insert(fkey(index), 0);
            return true;
        });
    });
    stampVersion(3);
}

void QVMonitorConfigController::chkAndAddUseDigitsForUpgrade() {
    if (versionNumber() > 3) return;
    forEachProfile([this](QVariantMap& profile) {
        if (getProfileType(profile) != 0) return false;
        const bool notRegister = storedInteger(profile.value(pkey(kPcNotRegisterToDazu))) == 1;
        return forEachConfig(profile, [notRegister](QVariantMap& config) {
            const bool off = notRegister && storedInteger(config.value(fkey(kPfFileNamingMethod))) == 2;
            config.insert(fkey(kPfUseFileIndexDigits), off ? 0 : 1);
            return true;
        });
    });
    stampVersion(4);
}

void QVMonitorConfigController::chkAndUpdateDeviceAndProfileKeyForUpgrade() {
    if (versionNumber() > 4) return;
    {
        QMutexLocker locker(&m_lockConfig);
        for (QVariant& d : m_devices) {
            QVariantMap device = d.toMap();
            if (device.contains(getDeviceKeyString(kDevAEDevice))) continue;
            device.insert(getDeviceKeyString(kDevAEDevice), 0);
            d = device;
        }
    }
    forEachProfile([this](QVariantMap& profile) {
        if (getProfileType(profile) != 0) return false;
        return forEachConfig(profile, [](QVariantMap& config) {
            if (storedInteger(config.value(fkey(kPfDocType))) != kDocReceipt) return false;
            config.insert(fkey(kPfFileSplit), 1);
            return true;
        });
    });
    stampVersion(5);
}

void QVMonitorConfigController::chkAndUpdateFileSplitKeyForUpgrade() {
    if (versionNumber() > 5) return;
    forEachProfile([this](QVariantMap& profile) {
        if (getProfileType(profile) != 0) return false;
        return forEachConfig(profile, [](QVariantMap& config) {
            const auto d = storedInteger(config.value(fkey(kPfDocType)));
            if (d != kDocCard && d != kDocPhoto) return false;
            config.insert(fkey(kPfFileSplit), 1);
            return true;
        });
    });
    stampVersion(6);
}

void QVMonitorConfigController::chkAndUpdateProfileVersion() {
    if (rootValue(key::kProfileVersion) != QLatin1String("9"))
        setRootValue(key::kProfileVersion, QStringLiteral("9"));
}

void QVMonitorConfigController::chkAndUpdateDragToXXXForUpgrade() {
    if (versionNumber() > 6) return;
    if (qv::paths::preferencesDir().empty()) {
        QVLOG_WARN("get HandOffXXX plist failed.");
        return;
    }
    for (const DragToFile& file : kDragToFiles) {
        const QString path = getDragToXXXPlistPath(str(file.name));
        QVariantMap dict = QVCommonFunc::readDictionary(path);
        const bool hadShowSetting = dict.contains(QStringLiteral("ShowSetting"));
        if (!dict.contains(QStringLiteral("LaunchMode"))) dict.insert(QStringLiteral("LaunchMode"), 4);
        QVariantMap settings = dict.value(QStringLiteral("Quvindra Settings")).toMap();
        if (!settings.contains(QStringLiteral("Delete ScanFiles")))
            settings.insert(QStringLiteral("Delete ScanFiles"), 0);
        if (file.sharePoint && !settings.contains(QStringLiteral("launchURL")))
            settings.insert(QStringLiteral("launchURL"), str(kSharePointStartPage));
        dict.insert(QStringLiteral("Quvindra Settings"), settings);
        if (file.sharePoint) dict.insert(QStringLiteral("ShowSetting"), hadShowSetting ? 0 : 1);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
            !qv::plist::writePlist(path, dict, qv::plist::Format::Xml))
            QVLOG_WARN("write HandOffXXX plist failed.");
    }
    stampVersion(7);
}

void QVMonitorConfigController::chkAndUpdatePaperTiltCorrectionForUpgrade() {
    if (versionNumber() > 7) return;
    forEachProfile([this](QVariantMap& profile) {
        if (getProfileType(profile) != 0) return false;
        const int type = getDeviceTypeByProfileID(profile.value(pkey(kPcProfileID)).toString());
        if (type != 51 && type != 52) return false;
        profile.insert(pkey(kPcPaperTiltCorrection),
                       storedInteger(profile.value(pkey(kPcPageSizeCode))) == 0 ? 1 : 0);
        return true;
    });
    stampVersion(8);
}

void QVMonitorConfigController::chkAndUpdateOfficeSettingForUpgrade() {
    forEachProfile([this](QVariantMap& profile) {
        if (getProfileType(profile) != 0) return false;
        return forEachConfig(profile, [this](QVariantMap& config) {
            bool changed = false;
            auto add = [&](int index, const QVariantMap& value) {
                if (config.contains(fkey(index))) return;
                config.insert(fkey(index), value);
                changed = true;
            };
            add(kPfWordSettings, createDefaultWordSettings());
            add(kPfExcelSettings, createDefaultExcelSettings());
            add(kPfPowerPointSettings, createDefaultPowerPointSettings());
            return changed;
        });
    });
}

void QVMonitorConfigController::chkAndUpdateTextOCRMethodForUpgrade() {
    forEachProfile([this](QVariantMap& profile) {
        if (getProfileType(profile) != 0) return false;
        if (storedInteger(profile.value(pkey(kPcUseAISettings))).value_or(0) != 0) return false;
        return forEachConfig(profile, [](QVariantMap& config) {
            if (storedInteger(config.value(fkey(kPfTextOCRMethod))) != 1) return false;
            config.insert(fkey(kPfTextOCRMethod), 3);
            return true;
        });
    });
}

void QVMonitorConfigController::chkAndResetTaxSettingsForUpgrade() {
    QMutexLocker locker(&m_lockConfig);
    if (!getCommonValueForKey(kComTaxSettings).isValid())
        setCommonValue(createDefaultTaxSettings(), kComTaxSettings);
}

void QVMonitorConfigController::chkAndUpdateQBOCompanyInfoForUpgrade() {
    if (versionNumber() > 8) return;
    const QString infoPath = getDragToXXXPlistPath(str(kQBOInfoFile));
    if (!infoPath.isEmpty() && QFileInfo::exists(infoPath)) {
        QVariantMap old = QVCommonFunc::readDictionary(infoPath);
        const QVariant companyId = old.value(QStringLiteral("realmId"));
        QVariantMap record;
        for (const char* k : {"CompanyName", "realmId"})
            if (old.contains(str(k))) record.insert(str(k), old.value(str(k)));
        bool tokensKept = true;
        bool hadTokens = false;
        const std::string service = std::string(qv::kSuitePrefix) + "." + kQBOBridge;
        for (const char* token : kQBOTokens) {
            if (!old.contains(str(token))) continue;
            hadTokens = true;
            const std::string account = companyId.toString().toStdString() + "." + token;
            const int rc =
                qv::keychain::defaultStore().save({account, account, kQBOTokenDescription, service},
                                                  old.value(str(token)).toString().toStdString());
            tokensKept = tokensKept && rc == qv::keychain::kSuccess;
        }
        if (!record.isEmpty() || hadTokens) {
            if (!qv::plist::writePlist(getDragToXXXPlistPath(str(kQBOLinkFile)),
                                       QVariantMap{{QStringLiteral("CompanyInfo"), QVariantList{record}}},
                                       qv::plist::Format::Xml))
                QVLOG_WARN("write QBOLinkCompanyInfo plist failed.");
            // The tokens now live in the keyring; the earlier file keeps no copy in the clear.
            if (hadTokens && tokensKept) {
                for (const char* token : kQBOTokens)
                    old.remove(str(token));
                qv::plist::writePlist(infoPath, old, qv::plist::Format::Xml);
            } else if (hadTokens) {
                QVLOG_WARN("keeping the accounting tokens in the keyring failed.");
            }
            forEachProfile([&](QVariantMap& profile) {
                if (getProfileType(profile) != 0) return false;
                if (storedInteger(profile.value(pkey(kPcApplicationID))) != kQBOBridgeApplication)
                    return false;
                QVariantMap ext = profile.value(pkey(kPcExtensionAppSettings)).toMap();
                completeQBOBridge(ext, companyId);
                profile.insert(pkey(kPcExtensionAppSettings), ext);
                return true;
            });
            updateNewQMSettingPlistWithQBOCompanyInfo(companyId);
        }
    }
    stampVersion(9);
}

void QVMonitorConfigController::updateNewQMSettingPlistWithQBOCompanyInfo(const QVariant& companyId) {
    if (!companyId.isValid() || companyId.isNull()) return;
    qv::Defaults domain(str(qv::kSuitePrefix) + str(kNewQMDomainTail));
    QVariantMap settings = domain.mapValue(str(kNewQMSettings));
    QVariantMap ext = settings.value(QStringLiteral("Extension App Settings")).toMap();
    completeQBOBridge(ext, companyId);
    settings.insert(QStringLiteral("Extension App Settings"), ext);
    domain.setValue(str(kNewQMSettings), settings);
}

void QVMonitorConfigController::chkAndUpdateQVVersion() {
    if (versionNumber() != 9) stampVersion(9);
}

void QVMonitorConfigController::checkAndUpdateInfoAutoHosei() {
    qv::Defaults domain(str(qv::kSuitePrefix) + str(kRegisterDomainTail));
    if (!domain.isStored(str(kNoFeedback))) return;
    const bool noFeedback = storedInteger(domain.value(str(kNoFeedback))) == 1;
    if (!domain.remove(str(kNoFeedback))) return;
    setCommonValue(noFeedback ? 0 : 1, kComInfoAutoHosei);
}

} // namespace qv::config
