/*
 * Turns a template or a stored profile into the form that the user edits. A template is first
 * adapted to the model, folders and region on a copy, then takes the same path as a stored
 * profile: details are created, languages loaded, settings of an external application merged in if
 * there are some, and the form filled. After that, cloud, merged and ordinary profiles go through
 * different rules. Facts about device, account and system come through m_env, and the OCR language
 * list is shared state behind a mutex.
 */
#include "qv/profiles/ProfileMethods.h"

#include "QVLog/QVLog.h"
#include "RulesCommon.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Lookups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cstdio>

namespace qv::profiles {

namespace {

// Numbers that getTemplateIcon refuses although they lie within its range of 1 to 97.
const QStringList& invalidProfileIcons() {
    static const QStringList icons{"008", "010", "011", "018", "026"};
    return icons;
}

} // namespace

// The parameter has been moved from by the time the body runs, so fillEnvironment works on the
// member. It also receives this object.
NSProfileMethods::NSProfileMethods(rules::ProfileEnvironment environment) : m_env(std::move(environment)) {
    rules::fillEnvironment(m_env, *this);
}

// Returns a copy made under the lock, so a caller can go through the list while another thread
// replaces it.
QList<UIInfo> NSProfileMethods::uiInfoOfAllOcrLags() const {
    std::lock_guard lock(m_ocrLagsMutex);
    return m_UIInfoOfAllOcrLags;
}

// The argument is taken by value, so a copy, if one is needed, is made before the lock is taken
// and only the move happens inside it.
void NSProfileMethods::setUIInfoOfAllOcrLags(QList<UIInfo> languages) {
    std::lock_guard lock(m_ocrLagsMutex);
    m_UIInfoOfAllOcrLags = std::move(languages);
}

// The instance is created on first use and never deleted, so references to it stay valid until the
// process ends.
NSProfileMethods& NSProfileMethods::shared() {
    static NSProfileMethods* instance = nullptr;
    once(QStringLiteral("NSProfileMethods"), [] { instance = new NSProfileMethods(); });
    return *instance;
}

qint64 NSProfileMethods::getDeviceIsAE() const {
    return m_env.deviceIsAE();
}
qint64 NSProfileMethods::getSupportLongPage() const {
    return m_env.supportLongPage();
}
qint64 NSProfileMethods::getNPSupportSearchPDF() const {
    return m_env.npSupportSearchPDF();
}
QString NSProfileMethods::getDeviceFirmwareVersion() const {
    return m_env.deviceFirmwareVersion();
}
bool NSProfileMethods::isShowAIControl() const {
    return m_env.isShowAIControl();
}
Languages NSProfileMethods::getLocalLanguage() const {
    return m_env.localLanguage();
}
std::optional<QVComSetting> NSProfileMethods::getCommonData() const {
    return m_env.commonData();
}
// An absent entry gives an invalid variant, which fails the type test as well, so a missing
// setting and one of the wrong type both give nullopt.
std::optional<QVariantMap> NSProfileMethods::getExtAppSettingByBundleID(const QString& bundleID) const {
    const QVariant v = m_env.extAppSettings().value(bundleID);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
// Only the first preferred language counts, and an empty list gives false.
bool NSProfileMethods::isArabicOC() const {
    const QStringList languages = m_env.preferredLanguages();
    return !languages.isEmpty() && languages.first().contains(QLatin1String("ar"));
}
QString NSProfileMethods::localString(const QString& key) const {
    return m_env.localString(key);
}

// The values 99, 1000 and 9999 need no package and are answered before any lookup. For type 3 the
// ID is translated first, because the package is looked up under the translated number.
bool NSProfileMethods::isLangPackageInstalled(qint64 languageID, qint64 docType) const {
    if (languageID == 99 || languageID == 1000 || languageID == 9999) return true;
    if (docType == 3) languageID = transferReceiptID(languageID);
    return m_env.languageInfoWithID(int(languageID)).has_value();
}

// A number that is no known destination falls back to Destination_Folder, so callers get a valid
// enumerator in every case.
QVDestination NSProfileMethods::distinguishProfileType(const QVDisplayObject& displayObject) {
    return fromRaw<QVDestination>(displayObject.Destination->value)
        .value_or(QVDestination::Destination_Folder);
}
QVDestination NSProfileMethods::distinguishProfileType(const QVProfile& profile) {
    return fromRaw<QVDestination>(profile.Destination).value_or(QVDestination::Destination_Folder);
}
// The exact type is required besides canConvert, since a variant of another type that merely
// converts to a profile must not pass. Anything else is reported on standard output, flushed at
// once, and treated as a folder profile.
QVDestination NSProfileMethods::distinguishProfileType(const QVariant& profileData) {
    if (profileData.canConvert<QVProfile>() && profileData.metaType() == QMetaType::fromType<QVProfile>())
        return distinguishProfileType(profileData.value<QVProfile>());
    std::printf("Profile Data Error(distinguishProfileType)\n");
    std::fflush(stdout);
    return QVDestination::Destination_Folder;
}

// Returns the icon unchanged if it is a whole number from 1 to 97 and not on the refused list,
// otherwise 001. So 012 stays 012, while 026, 098 and an empty string become 001.
QString NSProfileMethods::getTemplateIcon(const QString& templateIcon) {
    static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!templateIcon.isEmpty() && kNumber.match(templateIcon).hasMatch() &&
        !invalidProfileIcons().contains(templateIcon)) {
        // The pattern sets no limit on the number of digits, so a number too large for 64 bits
        // gets this far and is caught by ok.
        bool ok = false;
        const qint64 n = templateIcon.toLongLong(&ok);
        if (ok && n >= 1 && n <= 97) return templateIcon;
    }
    return QStringLiteral("001");
}

// The variant holds a list for a top-level array and a map for an object, so callers have to check
// which one they got. Text that does not parse is logged and gives nullopt.
std::optional<QVariant> NSProfileMethods::getFoundationObj(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        printLog(QVLOG_LEVEL_ERROR, __FILE__, "getFoundationObj(_:)", __LINE__,
                 "failed to getFoundationObj!");
        return std::nullopt;
    }
    return doc.isArray() ? QVariant(doc.array().toVariantList()) : QVariant(doc.object().toVariantMap());
}

// Creates the form for a stored profile. The application's settings are merged in for application
// types 2 and 3 outside the cloud destinations. The profile passed in stays unchanged and travels
// along beside the merged one.
QSharedPointer<QVDisplayObject> NSProfileMethods::profileST2DisplayObject(qint64 deviceType,
                                                                          const QVProfile& profileInfo,
                                                                          bool bRefresh,
                                                                          bool isQuvindraMail) {
    auto displayObject = QSharedPointer<QVDisplayObject>::create();
    // One detail per config, with its type set at once, because the later steps find a detail by
    // its type.
    for (const QVConfig& config : profileInfo.Configs) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = config.DocType;
        displayObject->DocDetails.append(detail);
    }
    // A refresh keeps the language list loaded earlier. In the other case it has to be replaced
    // before profile2DisplayObject builds the language choices from it.
    if (!bRefresh) setUIInfoOfAllOcrLags(getUIInfoOfAllOCRLanguages());

    const QVDestination kind = distinguishProfileType(profileInfo);
    const bool cloud =
        kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud;
    const auto app = find(getDisplayAppObjects(), QString::number(profileInfo.ApplicationID));

    // Starts as the stored profile and is replaced only when a merge yields data, so each failure
    // on the way leaves the stored values on show.
    QVProfile shown = profileInfo;
    bool merged = false;
    if (app && !cloud && (app->ApplicationType == 2 || app->ApplicationType == 3)) {
        // Without stored settings or a usable merge the stored profile is shown as it is: a form built
        // from the defaults would blank the profile at the next save.
        if (const auto settings = getExtAppSettingByBundleID(app->ApplicationBundle)) {
            const bool english = !eScanModeSupportCheck(deviceType);
            const auto result =
                m_env.mergeAppProfile(profileInfo.toDict(), *settings, deviceType, getDeviceIsAE(), english);
            const QVariant data = result ? result->value(QStringLiteral("ProfileData")) : QVariant();
            // An empty result gives an invalid variant and fails this test, so result can be
            // dereferenced inside the block.
            if (data.typeId() == QMetaType::QVariantMap) {
                shown = QVProfile().load(data.toMap());
                const QVariant used = result->value(QStringLiteral("UsedKeys"));
                // The used keys set canSave on the controls, which the enable rules for the
                // controls then respect. The profile counts as merged even when no keys are
                // returned.
                if (used.typeId() == QMetaType::QVariantMap) displayObject->updateCanSave(used.toMap());
                merged = true;
            }
        }
    }
    profile2DisplayObject(deviceType, shown, *displayObject, merged, profileInfo, isQuvindraMail,
                          profileInfo.ApplicationID == ApplicationCommand_QBO);
    return displayObject;
}

// Fills the form and then applies one of three sets of rules: cloud, merged or ordinary. Here
// profileToShow supplies the values, while passedProfile is the stored profile that the merged
// branch also needs.
void NSProfileMethods::profile2DisplayObject(qint64 deviceType, const QVProfile& profileToShow,
                                             QVDisplayObject& displayObject, bool merged,
                                             const QVProfile& passedProfile, bool isMail, bool app402) {
    setDisplayObjectControlsValue(profileToShow, displayObject, deviceType);
    setDisplayObjectControlsContent(deviceType, displayObject, app402);

    const QVDestination kind = distinguishProfileType(displayObject);
    // Cloud profiles have steps of their own and leave early, so the rules about applications, PDF
    // options and device type below do not touch them.
    if (kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud) {
        m_env.cloudProfileSteps(displayObject, deviceType, rawValue(kind), isMail,
                                m_env.isDefaultSP(profileToShow));
        updateisHiddenForScanSetting(displayObject);
        return;
    }
    if (merged) {
        updateDisplayObjectControlsContent(displayObject, deviceType, app402, passedProfile);
        updateDisplayObjectControlsDisplay(displayObject, deviceType, passedProfile);
        // Without registration there is no destination to show, so its text is cleared after the
        // display update.
        if (isNotRegisterToDazuCheck(displayObject)) displayObject.Destination->strValue = QString();
    } else {
        // An ordinary profile has its values checked first, so the steps below work on the
        // corrected ones.
        checkSettingsValueValid(deviceType, displayObject);
        const bool eScan = eScanModeSupportCheck(deviceType);
        if (eScan) {
            // Find the detail that decides whether the whole form is in EScan mode: the one of the
            // chosen type or, with DocType 0, the first that has the mode on. With none, the
            // form-wide changes are skipped.
            QSharedPointer<QVDisplayModeDetail> detail;
            if (displayObject.DocType->value != 0) {
                detail = rules::detailOf(displayObject, displayObject.DocType->value);
            } else {
                for (const auto& d : displayObject.DocDetails)
                    if (d->EScanMode->value == 1) {
                        detail = d;
                        break;
                    }
            }
            if (detail && detail->EScanMode->value == 1) {
                applicationIDValueCheckandSet(displayObject, true, deviceType);
                updateDisplayObjectForEScan(displayObject, true, deviceType);
            }
        }
        // Goes through every detail with the mode on, not just the one found above. On a model
        // without support the mode is switched off, so a profile made for another model does not
        // keep it.
        for (const auto& d : displayObject.DocDetails) {
            if (d->EScanMode->value != 1) continue;
            if (eScan)
                updateDocDetailForEScan(displayObject, *d, true);
            else
                d->EScanMode->value = 0;
        }
        // Follows the EScan handling so that the dependent controls are derived from the final
        // EScanMode values.
        updateDisplayObjectWithSettingCheck(displayObject, deviceType);
        updateFileFormatByApp(displayObject);
        updateDestinationForActionPickerClassic(displayObject, deviceType);
    }
    // Merged and ordinary profiles meet again here. These rules depend on the application and the
    // model, whichever way the values were obtained.
    updatePDFPasswordByApp(displayObject);
    updatePDFSearchAbleByApp(displayObject, deviceType);
    setControlsisHiddenByDeviceType(displayObject, deviceType);
    updateisHiddenForScanSetting(displayObject);
}

// Works on a copy of the template's profile, so the template can be used again. Templates of
// application type 3 skip the adaptations in the large block and go on with the profile they
// carry. An application that is not found is handled like an ordinary one.
QSharedPointer<QVDisplayObject> NSProfileMethods::template2DisplayObject(qint64 deviceType,
                                                                         const QVTemplate& templateInfo,
                                                                         qint64 currentTemplateType) {
    QVProfile profile = templateInfo.Profile;
    const qint64 id = templateInfo.TemplateID;
    if (id == TemplateID_QVMail) profile.QCloudConfig.ExternalService = QStringLiteral("Quvindra Mail");

    const auto app = find(getDisplayAppObjects(), QString::number(profile.ApplicationID));
    if (!app || app->ApplicationType != 3) {
        profile.ProfileIcon = templateInfo.Icon;
        profile.Explanation = templateInfo.curShortDescription();
        profile.SettingName = templateInfo.curTemplateName();

        const auto expand = [this](const QString& path) { return rules::expandTilde(path, m_env.homeDir()); };
        // The folder is settled in steps, and a later one wins: the common root first, then the
        // documents or pictures folder for certain templates, then the sync folder of a cloud
        // storage application. A template without a folder stays without one unless a later step
        // applies.
        if (!profile.SaveFolder.isEmpty()) {
            const auto common = getCommonData();
            QString root = common ? common->Folder.RootFolder : QString();
            // A root made up of blanks counts as unset, as does missing common data.
            if (root.trimmed().isEmpty()) root = QString::fromLatin1(DEFAULT_ROOTFOLDER);
            profile.SaveFolder = expand(root);
        }
        static const QList<qint64> documentsTemplates{2, 35, 36, 37, 38, 41, 44, 46, 47, 51};
        if (documentsTemplates.contains(id))
            profile.SaveFolder = expand(QString::fromLatin1(USER_DOCUMENTS_FOLDER));
        if (id == 12) profile.SaveFolder = expand(QString::fromLatin1(USER_PICTURES_FOLDER));

        static const QList<qint64> cloudStorage{300, 301, 302, 303, 306};
        const bool cloudSync = cloudStorage.contains(profile.ApplicationID);
        // If the sync folder cannot be found, the folder chosen so far remains.
        if (cloudSync)
            if (const auto folder = getSyncFolderPath(profile.ApplicationID))
                profile.SaveFolder = expand(*folder);

        static const QList<qint64> keepPhotoCorrections{17, 18, 19, 32, 50, 51, 52};
        // On models outside the list the three photo corrections are set to 0 for type 4; on
        // listed models the template's own values stay.
        for (QVConfig& config : profile.Configs)
            if (config.DocType == 4 && !keepPhotoCorrections.contains(deviceType))
                config.AutoHosei = config.RedEyeHosei = config.FadingHosei = 0;

        // The first config is touched only if there is one. Value 1 is the automatic rotation.
        if (deviceType == 51 && id == 42 && !profile.Configs.isEmpty()) profile.Configs.first().MukiHosei = 1;
        if ((deviceType == 51 || deviceType == 52) && id == 47)
            for (QVConfig& config : profile.Configs)
                if (config.DocType == 4) config.ButtonDefination = 1;

        const QVDestination kind = distinguishProfileType(profile);
        // Turns a region into a date format: 2 gives 6, 1 gives 3 and the rest give 0.
        const auto formatOf = [](qint64 region) -> qint64 { return region == 2 ? 6 : region == 1 ? 3 : 0; };
        // Cloud profiles take the region from the cloud account's country and their languages from
        // cloud defaults per document type. The others use the region of the system, so the two
        // can end up with different date formats on one computer.
        if (kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud) {
            const qint64 region = m_env.dateFormatRegionForCountry(m_env.cloudCountryCode());
            for (QVConfig& config : profile.Configs) {
                config.PDFLagOcr = m_env.defaultSearchPDFLagOCRForCloud(config.DocType);
                config.PaperLagOcr = m_env.defaultLagOCRForCloud(config.DocType);
                config.TypFNDateFormat = formatOf(region);
            }
        } else {
            const qint64 region = m_env.dateFormatRegionCode();
            for (QVConfig& config : profile.Configs)
                config.TypFNDateFormat = formatOf(region);
            // Template 34 and the cloud storage applications keep the OCR languages that came with
            // the template.
            if (id != 34 && !cloudSync) setDefaultLagOcrForTemplateProfile(profile);
            // Comes after the general defaults, so the value for network folders is the one that
            // remains in the first config.
            if (kind == QVDestination::Destination_NetworkFolder && !profile.Configs.isEmpty())
                profile.Configs.first().PDFLagOcr = getDefaultSearchPDFLagOCRForNP();
            if (deviceType == 30 || deviceType == 31 || deviceType == 32)
                for (QVConfig& config : profile.Configs)
                    if (config.DocType == 2) config.ButtonDefination = 2;
        }
    }
    // Template type 99 keeps its long page value. For the others it is adjusted last, when the
    // configs are final, and this includes templates of application type 3.
    if (currentTemplateType != 99) updateLongPageSizeScanValue(profile, deviceType);
    return profileST2DisplayObject(deviceType, profile, false, id == TemplateID_QVMail);
}

} // namespace qv::profiles
