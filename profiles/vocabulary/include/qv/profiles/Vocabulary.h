#pragma once

// The code enumerations of the profile windows with the operations that go beyond their descriptor
// tables, and the answers of the neighbouring services they ask.

#include "qv/profiles/DestinationCodes.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/FileCodes.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/OfficeCodes.h"
#include "qv/profiles/PaperCodes.h"
#include "qv/profiles/ScanCodes.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace qv::profiles {

// The user-interface language.
enum class Languages {
    LAN_JA,
    LAN_EN,
    LAN_FR,
    LAN_DE,
    LAN_IT,
    LAN_ES,
    LAN_RU,
    LAN_PT,
    LAN_KO,
    LAN_ZH,
    LAN_ZT,
    LAN_NL,
    LAN_PL,
    LAN_AR,
};
// The language part of the web-help addresses.
QString languageCode(Languages language);
// The language part of the troubleshooting pages' addresses ("ja", "en-us", "zh-tw" ...).
QString languageCodeForTb(Languages language);
// The word under which templates and extension applications keep their texts per language.
QString templateLanguageCode(Languages language);
QString extAppLanguageCode(Languages language);
// The language of a localisation name ("ja", "zh-Hans", "zh-Hant", "fr" ...); LAN_EN for any other.
Languages languageForLocalization(const QString& localization);

// What the vocabulary asks of the profile windows' state and of the configuration libraries.
// Each answer can be replaced (tests, and the windows once they hold the state).
struct ProfileEnvironment {
    // The user-interface language: that of the loaded string table.
    std::function<Languages()> localLanguage;
    // 1 when the scanner chosen in the profile windows is of the AE kind, -1 when none is chosen.
    std::function<qint64()> deviceIsAE;
    // The date-order region code of the current locale (0 year-month-day, 1 MDY, 2 DMY).
    std::function<qint64()> dateFormatRegionCode;
    // Whether the current locale's country shows the black variants of two models.
    std::function<bool()> isBlackKestrelRegion;
};
ProfileEnvironment& profileEnvironment();
// Back to the built-in answers.
void resetProfileEnvironment();
// The built-in black-variant test: the country of `locale` is one of US, CA, MX, AR, CO, CL, PE.
bool isBlackKestrelRegion(const QLocale& locale);

// Scan codes.
const QList<qint64>& MMR2_VALUES();

// Paper codes.
const char* titleForNormal(QVPageSizeCode code);
const char* titleForGannet(QVPageSizeCode code);
const char* title(QVDUPositionCode code, bool robin);
const char* titleForScanViewHawthorn(QVHawthornStyle style);

// File codes.
qint64 numValue(QVPDFLagValues language);
qint64 numValue(QVOCRLagsForReceipt language);
const char* titleForNormal(QVTypFNDateFormat format);
const char* titleForUseTime(QVTypFNDateFormat format);
// QVDocType: the full (false) or short (true) key, the receipt's AE keys included.
const char* title(QVDocType type, bool simple);
const char* titleForAE(QVDocType type, bool simple);
UIInfo toUIInfo(QVDocType type, qint64 control, qint64 isDetailWndOrCP);
const char* titleForScanSettingView(QVDocType type);
const char* imageIconForSegment(QVDocType type);
// The currency's looked-up title (empty for the entries without one) and its plain code.
QString currencyTitle(QVCurrencyType currency);
QString currencySimpleTitle(QVCurrencyType currency);

// Conversion between the document store's document type and the profile's.
std::optional<QVDocType> toQVDocType(DocType storeType);
std::optional<DocType> toStoreDocType(QVDocType type);

// Destination codes that are built on the suite's identifier prefixes.
enum class QVApplicationBundle {
    AppBundle_ScanToQVDazu,
    AppBundle_QBOBridge,
    AppBundle_ScanToEmail,
    AppBundle_PrintSendLauncher,
    AppBundle_DirSaveLauncher,
    AppBundle_Word,
    AppBundle_Excel,
    AppBundle_PowerPoint,
    AppBundle_SearchablePDF,
    AppBundle_SalesforceCRM,
    AppBundle_NWord,
    AppBundle_NExcel,
    AppBundle_NPowerPoint,
    AppBundle_NSearchablePDF,
};
QString rawString(QVApplicationBundle bundle);
std::optional<QVApplicationBundle> applicationBundleFromRaw(const QString& raw);

enum class QVKeyNameOfExtAppSettings {
    MailSendLauncher,
    PrintSendLauncher,
    SalesforceBridge,
    ScanToQVDazu,
    QBOBridge
};
QString rawString(QVKeyNameOfExtAppSettings key);
std::optional<QVKeyNameOfExtAppSettings> keyNameOfExtAppSettingsFromRaw(const QString& raw);

// Template and command numbers.
inline constexpr qint64 TemplateID_QVH = 1;
inline constexpr qint64 TemplateID_DirSavePlugin = 2;
inline constexpr qint64 TemplateID_SF = 2;
inline constexpr qint64 TemplateID_BTE = 7;
inline constexpr qint64 TemplateID_RTE = 9;
inline constexpr qint64 TemplateID_QM = 36;
inline constexpr qint64 TemplateID_QVMail = 39;
inline constexpr qint64 TemplateID_NP = 42;
inline constexpr qint64 TemplateID_QVHAE = 43;
inline constexpr qint64 TemplateID_QBO = 44;
inline constexpr qint64 TemplateID_BTEAE = 45;
inline constexpr qint64 TemplateID_SFAE = 46;
inline constexpr qint64 TemplateID_NewQM = 47;
inline constexpr qint64 TemplateID_DataSync = 50;
inline constexpr qint64 TemplateID_DRAG = 51;
inline constexpr qint64 TemplateID_USEAI = 52;

inline constexpr qint64 ApplicationCommand_PreviewApp = 55;
inline constexpr qint64 AppCommand_SCANTOFOLDERAPP = 202;
inline constexpr qint64 ApplicationCommand_ABBYYSCAN2WORD = 203;
inline constexpr qint64 ApplicationCommand_ABBYYSCAN2EXCEL = 204;
inline constexpr qint64 ApplicationCommand_ABBYYSCAN2PPT = 205;
inline constexpr qint64 ApplicationCommand_ABBYYSearchablePDF = 206;
inline constexpr qint64 AppCommand_DISPLAYINHOME = 304;
inline constexpr qint64 AppCommand_DISPLAYINFINDER = 305;
inline constexpr qint64 AppCommand_OFFICEDEFAULTAPP = 307;
inline constexpr qint64 ApplicationCommand_QVHOME = 401;
inline constexpr qint64 ApplicationCommand_QBO = 402;
inline constexpr qint64 ApplicationCommand_SCAN2NWORD = 403;
inline constexpr qint64 ApplicationCommand_SCAN2NEXCEL = 404;
inline constexpr qint64 ApplicationCommand_SCAN2NPPT = 405;
inline constexpr qint64 ApplicationComman_Scan2NSearchablePDF = 406;
inline constexpr qint64 ApplicationCommand_QM = 9999;
inline constexpr qint64 ApplicationCommand_NewQM = 10000;

// Set to 1 by the setting action of the add- and edit-profile windows; the writer of the shared-site
// application's settings stores it under "ShowSetting" and takes it back to 0 in one step.
int sharePointShowSetting();
void setSharePointShowSetting(int value);
int takeSharePointShowSetting();

// Scanner models.
QString getScannerType(QVDeviceType type);
QString getDeviceNameForLog(QVDeviceType type);
QString getDeviceName(QVDeviceType type);
QString getDeviceHelpName(QVDeviceType type);
QString getDeviceIconNameForPre(QVDeviceType type);
QString getDeviceNameForVideoTutorial(QVDeviceType type);
QString getStateDescription(QVDeviceStatus status);

// Management codes.
struct QVProfileError {
    enum class Group {
        settingError,
        uiError,
        envError,
        certRegisterError,
        managerError,
        cloudCommunicationError
    };
    Group group;
    qint64 code;
    static QVProfileError settingError(QVSettingErrorCode c) { return {Group::settingError, rawValue(c)}; }
    static QVProfileError uiError(QVUIErrorCode c) { return {Group::uiError, rawValue(c)}; }
    static QVProfileError envError(QVEnvErrorCode c) { return {Group::envError, rawValue(c)}; }
    static QVProfileError certRegisterError(QVCertRegisterErrorCode c) {
        return {Group::certRegisterError, rawValue(c)};
    }
    static QVProfileError managerError(QVManagerErrorCode c) { return {Group::managerError, rawValue(c)}; }
    static QVProfileError cloudCommunicationError(QVCloudCommunicationErrorCode c) {
        return {Group::cloudCommunicationError, rawValue(c)};
    }
    friend bool operator==(const QVProfileError&, const QVProfileError&) = default;
};
QString ErrorAlertMessage(QVAccountCheckError error);
QString WarningMessage(QVCloudSettingStage stage);
QString searchTypeString(SearchType type);
const char* searchTypeTitleKey(SearchType type);

} // namespace qv::profiles
