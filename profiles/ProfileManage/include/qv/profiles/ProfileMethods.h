#pragma once

// The rules engine of the profile windows: turns stored profiles and templates into editable display
// objects and back, builds their choice lists and corrects values the form cannot show.
//
// Everything the engine asks of the windows' state, the desktop and the neighbouring libraries comes
// through its ProfileEnvironment, so the windows hand it theirs and tests hand it fakes. An answer
// left empty takes the built-in one (defaultEnvironment()).

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/Template.h"
#include "qv/profiles/Vocabulary.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qv::profiles {

// The result of a rule: a code the windows look up (0 nothing to report) and the texts put into its message.
struct UIError {
    qint64 errCode = 0;
    QStringList errInfo;
    friend bool operator==(const UIError&, const UIError&) = default;
};

// One model's custom page-size limits, for the form.
struct CustomPagesizeInfo {
    QVPageSize curCustomPagesize;
    double DefaultWidthMm = 0, DefaultHeightMm = 0, MinWidthMm = 0, MaxWidthMm = 0, MinHeightMm = 0,
           MaxHeightMm = 0;
    double DefaultWidthInch = 0, DefaultHeightInch = 0, MinWidthInch = 0, MaxWidthInch = 0, MinHeightInch = 0,
           MaxHeightInch = 0;
    QString WidthScope, HeightScope;
};

// The limits of every model: device type -> {millimetre limits, inch limits}, decimal texts keyed by
// the QVKeyOfCustomPagesizeInfo names.
const std::map<qint64, std::pair<QVariantMap, QVariantMap>>& customPagesizeInfoMap();

// An application the desktop knows: its shown name and icon file (either may be empty).
struct InstalledApplication {
    QString displayName;
    QString icon;
};

// The answers of the region check of the maker's cloud service.
struct CloudRegion {
    bool inArea = false;
    bool undetermined = true;
};

namespace rules {

// The vocabulary's answers (language, AE kind, date region, black variants) and the rest of what the
// engine asks.
struct ProfileEnvironment : qv::profiles::ProfileEnvironment {
    // The selected scanner's fields (empty: read from the engine's selDeviceForDevOn).
    std::function<qint64()> supportLongPage;
    std::function<qint64()> npSupportSearchPDF;
    std::function<QString()> deviceFirmwareVersion;
    // Whether the AI-related controls are offered.
    std::function<bool()> isShowAIControl;
    // The common settings of the windows' state, and the extension settings keyed by bundle identifier.
    std::function<std::optional<QVComSetting>()> commonData;
    // The template groups the windows' state keeps for the common part, or nothing before they are read.
    std::function<std::optional<QList<QVTemplateType>>()> templateGroups;
    std::function<QVariantMap()> extAppSettings;

    // The user's preferred languages ("fr-CA", "zh-Hant-TW" ...) and the locale's region code ("CA").
    std::function<QStringList()> preferredLanguages;
    std::function<QString()> regionCode;
    // The formatted text of a number with exactly `decimals` fraction digits in the user's locale.
    std::function<QString(double value, int decimals)> formatNumber;

    // The OCR language module: one language's record, and every language's menu entry.
    std::function<std::optional<QVariantMap>(int languageID)> languageInfoWithID;
    std::function<QVariantList()> ocrLanguages;
    // Whether the OCR handler module is loaded, and whether its base package passes its check.
    std::function<bool()> ocrModuleLoaded;
    std::function<bool()> ocrBasePackageCheck;

    // The application installed at `location` (a program, a bundle folder or its desktop entry), or
    // nothing when there is none.
    std::function<std::optional<InstalledApplication>(const QString& location)> applicationAt;
    // Where the quick menu is installed, empty when it is not.
    std::function<QString()> quickMenuLocation;
    // Whether an application is installed at `location` or under one of the bundle identifiers.
    std::function<bool(const QString& location, const QStringList& bundleIDs)> isAppInstalled;
    // The display name of a cloud-storage command number.
    std::function<QString(qint64 command)> cloudAppName;
    // The sync folder of a cloud-storage client kind (1 Dropbox, 3 Google Drive, 4 OneDrive, 6 the
    // platform's own drive), nothing when the client or its folder is not there.
    std::function<std::optional<QString>(qint64 kind)> syncFolder;

    // The merge of an extension application's settings into a profile dictionary: a dictionary with
    // "ProfileData" and "UsedKeys", or nothing when it cannot merge. The English-version flag is
    // passed, never read from a global.
    std::function<std::optional<QVariantMap>(const QVariantMap& profile, const QVariantMap& appSettings,
                                             qint64 deviceType, qint64 isAE, bool englishVersion)>
        mergeAppProfile;

    // The maker's cloud service: the region check, the custom-install option that hides the account
    // views, the default-profile test and the language answers of the cloud profile manager.
    std::function<CloudRegion()> checkRegion;
    std::function<bool()> accountNoView;
    std::function<bool(const QVProfile&)> isDefaultSP;
    std::function<QList<UIInfo>()> cloudOCRLanguages;
    // The cloud profile manager's language lists for business cards and receipts.
    std::function<QList<UIInfo>()> cloudCardOCRLanguages;
    std::function<QList<UIInfo>()> cloudReceiptOCRLanguages;
    std::function<qint64(qint64 docType)> defaultLagOCRForCloud;
    std::function<qint64(qint64 docType)> defaultSearchPDFLagOCRForCloud;
    std::function<QString()> cloudCountryCode;
    std::function<qint64(const QString& countryCode)> dateFormatRegionForCountry;
    // The cloud profile manager's passes over a cloud profile's display object (destination 2 or 3),
    // and its writer of a display detail into a cloud profile's configuration.
    std::function<void(QVDisplayObject&, qint64 deviceType, qint64 destination, bool isMail,
                       bool isDefaultProfile)>
        cloudProfileSteps;
    std::function<void(const QVDisplayModeDetail&, QVConfig&)> displayModeDetail2ConfigForCloud;

    // The text of a text key.
    std::function<QString(const QString& key)> localString;
    // Stored secrets: sealed for storing (nothing when sealing fails), and the clear text of a stored
    // PDF password or network-folder credential (nothing when it cannot be read).
    std::function<std::optional<QString>(const QString& clear)> sealSecret;
    std::function<std::optional<QString>(const QString& stored)> openPDFPassword;
    std::function<std::optional<QString>(const QString& stored)> openCredential;
    // The user's home folder.
    std::function<QString()> homeDir;
};

// What the profile windows' state answers the built-in environment: its common settings, template
// groups, extension settings and selected scanner. Installed once by the windows' store; until then
// (and for any answer left empty) the state is taken as empty.
struct StateAnswers {
    std::function<std::optional<QVComSetting>()> commonData;
    std::function<std::optional<QList<QVTemplateType>>()> templateGroups;
    std::function<QVariantMap()> extAppSettings;
    // The selected scanner, when the state lists scanners and has one selected.
    std::function<std::optional<QVDevice>()> selectedDevice;
    // Whether the AI-related controls are offered (not offered unless answered).
    std::function<bool()> isShowAIControl;
};
void setStateAnswers(std::shared_ptr<const StateAnswers> answers);
std::shared_ptr<const StateAnswers> stateAnswers();

// The built-in answers: the global vocabulary answers, QLocale, the installed OCR language module,
// desktop entries under the XDG data folders, platform/launch for the quick menu, the suite's sealed
// secrets in platform/keychain; no merge and no cloud service.
ProfileEnvironment defaultEnvironment();

} // namespace rules

class NSProfileMethods {
public:
    explicit NSProfileMethods(rules::ProfileEnvironment environment = rules::defaultEnvironment());
    // The one instance of the home application, made on first use.
    static NSProfileMethods& shared();

    const rules::ProfileEnvironment& environment() const { return m_env; }

    // The state of the engine.
    // The recognition languages of every document type, read again by each conversion that is not a
    // refresh. The one engine serves the store's reducers and the windows' GUI thread alike, so the
    // list is kept under a lock: readers take a copy.
    QList<UIInfo> uiInfoOfAllOcrLags() const;
    void setUIInfoOfAllOcrLags(QList<UIInfo> languages);
    QVariantMap m_importInfo;
    std::optional<QVDevice> selDeviceForDevOn;

    // Answers of the windows' state about the selected scanner and the interface.
    qint64 getDeviceIsAE() const;
    qint64 getSupportLongPage() const;
    qint64 getNPSupportSearchPDF() const;
    QString getDeviceFirmwareVersion() const;
    bool isShowAIControl() const;
    Languages getLocalLanguage() const;
    std::optional<QVComSetting> getCommonData() const;
    std::optional<QVariantMap> getExtAppSettingByBundleID(const QString& bundleID) const;
    bool isHideAppList(qint64 appID) const;
    DisplayAppList getDisplayAppObjects() const;
    bool isArabicOC() const;
    QString localString(const QString& key) const;

    // The language-availability callback of the profile checks: always for 99, 1000 and 9999, else
    // whether the OCR language module knows the language (a receipt language by its general one).
    bool isLangPackageInstalled(qint64 languageID, qint64 docType) const;

    // Conversion (profile or template -> display object).
    QSharedPointer<QVDisplayObject> profileST2DisplayObject(qint64 deviceType, const QVProfile& profileInfo,
                                                            bool bRefresh, bool isQuvindraMail);
    QSharedPointer<QVDisplayObject> template2DisplayObject(qint64 deviceType, const QVTemplate& templateInfo,
                                                           qint64 currentTemplateType);
    void profile2DisplayObject(qint64 deviceType, const QVProfile& profileToShow,
                               QVDisplayObject& displayObject, bool merged, const QVProfile& passedProfile,
                               bool isMail, bool app402);
    static QVDestination distinguishProfileType(const QVDisplayObject& displayObject);
    static QVDestination distinguishProfileType(const QVProfile& profile);
    static QVDestination distinguishProfileType(const QVariant& profileData);
    static QString getTemplateIcon(const QString& templateIcon);
    static std::optional<QVariant> getFoundationObj(const QString& json);

    // Configuration -> display detail and the file-name items.
    void configST2DisplayModeDetail(const QVConfig& config, QVDisplayModeDetail& detail,
                                    const QVDisplayObject& displayObject, qint64 deviceType) const;
    QVariantMap gettypFNUseItemContent(qint64 docType, const QVTypFNUseItem& useItem) const;
    std::optional<QString> gettypFNCustomFormatTitle(const QString& formatHead,
                                                     const QList<CustomName>& customFormatNames,
                                                     bool isForTitle,
                                                     const QVDisplayObject& displayObject) const;
    static qint64 getDateFormatForUI(qint64 typFNUseTime, qint64 typFNDateFormatIn);
    static QList<UIInfo> withoutValue1(const QList<UIInfo>& list);
    static QList<UIInfo> withoutNoOCR(const QList<UIInfo>& list);
    static bool isScanDateBeUsed(const QVDisplayModeDetail& detail);
    static void saveTypFNUseItem(qint64 docType, const QVariantMap& content, QVTypFNUseItem& useItem);

    // OCR languages.
    qint64 getDefaultLagOCR(qint64 docType) const;
    void setDefaultLagOcrForTemplateProfile(QVProfile& profile) const;
    qint64 getDefaultSearchPDFLagOCRForNP() const;
    static qint64 convertLanguageCode(qint64 resourceLagID);
    static qint64 transferReceiptID(qint64 lagID);
    QList<UIInfo> getUIInfoOfAllOCRLanguages() const;
    QList<UIInfo> setUIInfoOfLagOcrListByDocType(qint64 docType, const QList<UIInfo>& allLanguages) const;
    QList<UIInfo> getLagOcrListForReceipt(const QList<UIInfo>& allLanguages) const;

    // Custom page sizes and the long-page switch.
    std::optional<UIInfo> getUIInfoOfCustomPagesize(qint64 deviceType,
                                                    const QVDisplayObject& displayObject) const;
    void updateLongPageSizeScanValue(QVProfile& profile, qint64 deviceType) const;
    qint64 customPagesizeInfoCheckAndSet(qint64 deviceType, CustomPagesizeInfo& info,
                                         const std::optional<QVPageSize>& customPagesize,
                                         bool bdoCheck) const;
    qint64 isvalidCustomPagesizeCheck(QVPageSize& size, const CustomPagesizeInfo& info) const;
    qint64 updateForCustomPagesizeChange(qint64 deviceType, QVDisplayObject& displayObject) const;
    QSharedPointer<QVDisplayObject> createDisplayObjectWithoutTemplate(qint64 deviceType) const;

    // Validity checks.
    void checkSettingsValueValid(qint64 deviceType, QVDisplayObject& displayObject);
    void checkDetailSettingsValue(qint64 deviceType, QVDisplayModeDetail& detail, qint64 destinationUI) const;

    // Values and choice lists.
    void setDisplayObjectControlsValue(const QVProfile& profile, QVDisplayObject& displayObject,
                                       qint64 deviceType) const;
    void setDisplayObjectControlsContent(qint64 deviceType, QVDisplayObject& displayObject,
                                         bool app402) const;
    void setDisplayModeDetailControlsContent(qint64 deviceType, QVDisplayModeDetail& detail,
                                             qint64 destination) const;

    // Application lists.
    QSharedPointer<QVDisplayAppObject> extApp2DisplayAppObject(const QVExtApplication& record,
                                                               const QVariantMap& extAppSettings) const;
    QSharedPointer<QVDisplayAppObject>
    predefineApp2DisplayAppObject(const QVPredefineApplication& record) const;
    QSharedPointer<QVDisplayAppObject> cusApp2DisplayAppObject(const QVCustomApplication& record) const;
    DisplayAppList AppListAll2DisplayAppObject(const QList<QVExtApplication>& extAppList,
                                               const QList<QVCustomApplication>& cusAppList,
                                               const QVariantMap& extAppSettings,
                                               bool isUsedInProfileAddOrEdit,
                                               const QList<QVExtApplication>& cloudAppList,
                                               const QList<QVPredefineApplication>& predefineAppList) const;
    QSharedPointer<QVDisplayAppObject> getActionPickerClassicApp() const;
    static qint64 getfileFormatOfCurDocDetail(const QVDisplayObject& displayObject);
    DisplayAppList getDisplayAppListByDocTypeAndFileFormat(qint64 docType, qint64 fileFormat, qint64 appID,
                                                           qint64 notRegisterToDazu) const;
    DisplayAppList getDisplayAppList(qint64 docType, qint64 fileFormat, bool eScanMode, qint64 appID,
                                     qint64 notRegisterToDazu) const;
    std::optional<QString> getSyncFolderPath(qint64 cloudAppID) const;
    static qint64 getCloudServiceKind(qint64 cloudAppID);

    // Display object -> profile.
    void displayModeDetail2Config(const QVDisplayModeDetail& detail, qint64 profileKind,
                                  QVConfig& config) const;
    void DisplayObject2ProfileST(const QVDisplayObject& displayInfo, QVProfile& profileInfo) const;

    // Application and destination changes.
    UIError updateForAppChange(const QSharedPointer<QVDisplayAppObject>& oldApp,
                               QVDisplayObject& displayObject, const QVProfile& profileInfo,
                               qint64 deviceType);
    void RestoreForExtAppChange(QVDisplayObject& displayObject, const QVProfile& profileInfo,
                                qint64 deviceType);
    qint64 updateAppList(qint64 deviceType, QVDisplayObject& displayObject, const QVProfile& profileInfo);
    void updateDisplayAppListForDestinationTypeChange(QVDisplayObject& displayObject) const;
    // Whether an application's settings ask for a newer interface than this program supports (10).
    static bool isNeedUpdateProgram(const std::optional<QVariantMap>& appSettings);
    // The v-ozav state: of the detail of the form's document type, or of any detail for the automatic type.
    static bool isEscanMode(const QVDisplayObject& displayObject);

    // The v-ozav mode.
    void updatePreCorrectionForEScanModeChange(QVDisplayObject& displayObject, bool bEScanMode);
    UIError updateForEScan(qint64 deviceType, qint64 docType, QVDisplayObject& displayObject,
                           const QVProfile& profileInfo);
    UIError updateForDocTypeChangeWithEScan(QVDisplayObject& displayObject, const QVProfile& profileInfo,
                                            qint64 deviceType);
    void updateDarkModeByColorMode(QVDisplayObject& displayObject);
    // Re-applies one control's rules to the form (or to the detail of `docType`); under an extension
    // application the form is made again through `profile`, so callers read the form afresh.
    UIError updateDisplayObjectForAll(QVDisplayObject& displayObject, std::optional<qint64> docType,
                                      QVControlID controlID, qint64 deviceType, const QVProfile& profile);

    // What a changed value of one control does to the rest of the form.
    UIError updateForControlValueChange(QVControlID controlID, qint64 newValue, qint64 docType,
                                        QVDisplayObject& displayObject, qint64 deviceType,
                                        const QVProfile& profileInfo);
    UIError updateForDocument(QVControlID controlID, qint64 newValue, QVDisplayObject& displayObject,
                              qint64 deviceType, const QVProfile& profileInfo);
    UIError updateForReceiptOrBCard(qint64 docType, QVControlID controlID, qint64 newValue,
                                    QVDisplayObject& displayObject, qint64 deviceType,
                                    const QVProfile& profileInfo);
    UIError updateForPhoto(QVControlID controlID, qint64 newValue, QVDisplayObject& displayObject,
                           qint64 deviceType, const QVProfile& profileInfo);
    UIError updateForUseDigitsValueChange(qint64 newValue, qint64 docType, QVDisplayObject& displayObject);
    void updateForTypFNUseItemChange(QVTypFNUseItemChangeType changeType, qint64 docType,
                                     QVDisplayObject& displayObject, const QVProfile& profile,
                                     qint64 deviceType, const QList<UIInfo>& oldUsedItems);

    // File naming, destination and long page.
    UIError updateForDigitsValueChange(qint64 newValue, qint64 docType, QVDisplayObject& displayObject);
    void updateForTypFNCustomFormatChange(QVDisplayModeDetail& displayModeDetail) const;
    qint64 fileNamingMethodChangeToCustomize(QVDisplayModeDetail& displayModeDetail,
                                             QVDisplayObject& displayObject, qint64 docType);
    UIError updateForDestinationValueChange(qint64 newValue, QVDisplayObject& displayObject);
    qint64 updateLongPageSizeScanChange(qint64 newValue, QVDisplayObject& displayObject);

    // The document-type pass of the visibility rules (the sheet flag: paper that is not a book).
    void updateDetailControlsDisplay(QVDisplayObject& displayObject, QVDisplayModeDetail& detail,
                                     qint64 deviceType, bool sheet);
    // Re-applies the control-action rules of one detail.
    void updateForSettingCheck(QVDisplayModeDetail& detail, qint64 deviceType, qint64 docType,
                               qint64 notRegisterToDazu, QVDisplayObject& displayObject, qint64 destination);

    // The control-action rules of one control on one detail, and on the whole form.
    qint64 updateForControlAction(QVControlID controlID, QVDisplayModeDetail& detail,
                                  std::optional<qint64> deviceType, qint64 destinationType, qint64 docType,
                                  QVDisplayObject* displayObject, qint64 notRegisterToDazu);
    UIError updateDisplayObjectForControlAction(QVControlID controlID, QVDisplayObject& displayObject,
                                                std::optional<qint64> deviceType);
    // The destination's share of the form-level rules.
    void updateDestinationRules(QVDisplayObject& displayObject, std::optional<qint64> deviceType);

    // Rules the conversion runs after the checks.
    bool eScanModeSupportCheck(qint64 deviceType) const;
    bool isNotRegisterToDazuCheck(const QVDisplayObject& displayObject) const;
    static bool isOnlyOfficeFileFormatSupportAppChk(qint64 appID);
    UIError applicationIDValueCheckandSet(QVDisplayObject& displayObject, bool bEScanMode, qint64 deviceType);
    void updateDisplayObjectForEScan(QVDisplayObject& displayObject, bool bEScanMode, qint64 deviceType);
    void updateDocDetailForEScan(QVDisplayObject& displayObject, QVDisplayModeDetail& detail,
                                 bool bEScanMode);
    void updateDisplayObjectWithSettingCheck(QVDisplayObject& displayObject, qint64 deviceType);
    void updateFileFormatByApp(QVDisplayObject& displayObject);
    void updateDestinationForActionPickerClassic(QVDisplayObject& displayObject, qint64 deviceType);
    void updatePDFPasswordByApp(QVDisplayObject& displayObject);
    void updatePDFSearchAbleByApp(QVDisplayObject& displayObject, qint64 deviceType);
    void setControlsisHiddenByDeviceType(QVDisplayObject& displayObject, qint64 deviceType);
    void updateisHiddenForScanSetting(QVDisplayObject& displayObject);
    void updateDisplayObjectControlsContent(QVDisplayObject& displayObject, qint64 deviceType, bool app402,
                                            const QVProfile& passedProfile);
    void updateDisplayObjectControlsDisplay(QVDisplayObject& displayObject, qint64 deviceType,
                                            const QVProfile& passedProfile);

    // Checks before a profile is added or saved.
    qint64 doBasePakageCheck(qint64 lagID) const;
    UIError addProfileChkForCloudAppTemplate(const QString& templateName,
                                             const QVDisplayObject& displayObject) const;
    UIError addOrSaveProfileChkForPredefineApp(const QVDisplayObject& displayObject, bool bProfileAdd) const;
    UIError addOrSaveProfileChkForCloudClientApp(const QVDisplayObject& displayObject,
                                                 bool bProfileAdd) const;
    static QStringList getBundleIDbyAppCommand(qint64 applicatonCommand);
    QString getCloudServiceClientAppName(qint64 cloudAppID) const;

    // Extension applications and custom applications.
    // The built-in send-to programs: bundle identifier -> the preference domain holding their settings.
    static const QList<std::pair<QString, QString>>& builtInSendToSettingDomains();
    void updateExtensionAppSettings(QVDisplayObject& displayObjectInfo) const;
    bool isOldVersionQuvindraInfo(const QVDisplayObject& displayObject) const;
    std::optional<qint64> getIFVersionFromExtApp(const QVDisplayObject& displayObject) const;
    static QList<QVCustomApplication> displayAppObject2CustomApplication(const DisplayAppList& dispAppList);
    // Gives `app` a free identifier from 100 to 199 and appends it; false, and nothing appended, when
    // every one is in use.
    static bool updateCusAppList(qint64& counter, QVCustomApplication& app, QList<QVCustomApplication>& list);

    // Rebuilds the settings of a profile whose destination changed to a network folder from the first
    // folder template.
    void viewRefreshForDestinationChangeForNP(QVDisplayObject& displayObject, qint64 deviceType);

private:
    // Recognition language, searchable PDF and naming of the document (1), card (2) or receipt (3) detail.
    UIError textRulesForDetail(qint64 type, QVControlID controlID, qint64 newValue,
                               QVDisplayObject& displayObject, qint64 deviceType, const QVProfile& profile);

    rules::ProfileEnvironment m_env;
    mutable std::mutex m_ocrLagsMutex;
    QList<UIInfo> m_UIInfoOfAllOcrLags;
};

// The choice entries of the listed codes of one enumeration, each for the control `identifier`.
template <CodeEnum E> QList<UIInfo> uiInfos(qint64 identifier, std::initializer_list<qint64> codes) {
    QList<UIInfo> out;
    for (qint64 code : codes)
        if (auto e = fromRaw<E>(code)) out.append(toUIInfo(*e, identifier));
    return out;
}

} // namespace qv::profiles
