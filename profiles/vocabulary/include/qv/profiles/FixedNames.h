#pragma once

// Names the profile windows use as they stand: folders, identifiers, commands, keys of shared stores,
// version thresholds, scanner names and the field names of the operation and usage logs.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qv {
class Clock;
class Defaults;
} // namespace qv

namespace qv::profiles {

// Folders and files ("~" is the user's home folder).
inline constexpr const char DEFAULT_ROOTFOLDER[] = "~/Documents/Quvindra Zove folder";
inline constexpr const char USER_DOCUMENTS_FOLDER[] = "~/Documents";
inline constexpr const char USER_PICTURES_FOLDER[] = "~/Pictures";
inline constexpr const char FOLDERPATH_SMB[] = "smb://";
inline constexpr const char QVHOME_IMPORTEXPORT_FOLDER[] = "/QVDazuImportExport";
inline constexpr const char PROFILEINFO_FOLDER[] = "/QuvindraDazuExportProfile/Mac/ProfileInfo";
inline constexpr const char PROFILEEXTRAINFOS_FOLDER[] = "ProfileExtraInfos";
inline constexpr const char FILENAME_EXPORTINFO[] = "Info";
inline constexpr const char FILENAME_EXPORTPROFILESINFO[] = "Profiles";
inline constexpr const char KEY_PROFILEVERSION[] = "ProfileVersion";
inline constexpr const char QVHOME_BUNDLEVERSION[] = "CFBundleShortVersionString";

// "~" at the start of `path` replaced by the home folder.
QString expandTilde(const QString& path);
// The folder the Office option windows open: the suite's managed content folder's OfficeBackUP.
QString officeBackupFolder();
// Makes the Office backup folder when it is missing; the folder, or empty (and one ERROR line) when it
// cannot be made.
QString ensureOfficeBackupFolder();

// Applications and bundle identifiers.
QString menuBarSuiteName();             // suite prefix + ".QVMenuBar.plist"
QString applicationBundleQM();          // suite prefix + ".ActionPickerClassic"
QString applicationBundleNewQM();       // suite prefix + ".ActionPicker"
QString onlineUpdateVersionPlistName(); // suite prefix + ".Quvindra.OnlineUpdate.version.plist"
inline constexpr const char ApplicationBundle_PreviewApp[] = "com.apple.Preview";

// Keys of the menu-bar store and of the user's defaults.
inline constexpr const char STATE_KEY_QCLOUDCHANGE[] = "ChangeQcloudStatus";
// The process that set STATE_KEY_QCLOUDCHANGE (its pid), written beside it.
inline constexpr const char STATE_KEY_QCLOUDCHANGE_OWNER[] = "ChangeQcloudStatusOwner";
inline constexpr const char STATE_KEY_SHOWMENUBAR[] = "ShowMenuBar";
inline constexpr const char PROFILE_KEY_BSHOWARABICMSGAGAIN[] = "bShowArabicMsgAgain";
inline constexpr const char PROFILE_KEY_BSHOWMSGAGAINFORDOCMODE[] = "bShowMsgAgainForDocMode";
inline constexpr const char MERGE_AT_SIGNIN[] = "MERGE_AT_SIGNIN";
inline constexpr const char STRING_VALUE_DEFAULT[] = "default";
inline constexpr const char SCICONEXTENSIONKEY[] = "icon_extension";
inline constexpr const char DefaultCustomName[] = "ReceiptDate_Vendor";
inline constexpr const char ScanWndCloudIconName[] = "icn_qvc_scan";
inline constexpr const char SCANBUTTON_DESC[] = "Scan";
inline constexpr const char R_FILEFORMAT_WORD[] = "Word(*.docx)";
inline constexpr const char R_FILEFORMAT_EXCEL[] = "Excel(*.xlsx)";
inline constexpr const char R_FILEFORMAT_PPT[] = "PowerPoint(*.pptx)";

// Whether the menu-bar item is shown: an absent key counts as ticked.
bool showMenuBar(const qv::Defaults& menuBarStore);
// Whether a message with a "do not show again" box is skipped (its key reads 1).
bool messageSuppressed(const qv::Defaults& store, const char* key);

// Versions.
inline constexpr const char HOMEVERSIONSUPPORTPAPERTILTCORRECTION[] = "3.4.0";
inline constexpr const char HOMEVERSIONCHECKLONGPAGESIZESCAN[] = "3.5.0";
inline constexpr const char HOMEVERSIONCHECKDOCUMENTUNITE[] = "4.0.0";
inline constexpr const char NEW_FIRM_CONDOR_NETWORKFOLDER_VERSION[] = "0P00";
inline constexpr const char NEW_FIRM_CONDOREZR_NETWORKFOLDER_VERSION[] = "0R00";
inline constexpr const char NEW_FIRM_CONDORESCAN_NETWORKFOLDER_VERSION[] = "0R00";
inline constexpr const char NEW_FIRM_HARRIER_NETWORKFOLDER_VERSION[] = "0G01";
inline constexpr const char NEW_FIRM_HARRIER_NPNOSUPPORTWECHAT_VERSION_START[] = "0S00";
inline constexpr const char NEW_FIRM_HARRIER_NPNOSUPPORTWECHAT_VERSION_END[] = "0T00";

// Whether a profile recorded with application version `profileVersion` predates `featureVersion`
// (versions compare by their numbers: "3.10.0" is above "3.4.0"); an unreadable version predates all.
bool versionPredates(const QString& profileVersion, const char* featureVersion);
// A firmware code as four upper-case characters, or nothing when it is not four letters or digits.
std::optional<QString> normalizedFirmware(const QString& firmware);
bool condorSupportsNetworkFolder(const QString& firmware, bool receiptEdition);
bool harrierSupportsNetworkFolder(const QString& firmware);

// Scanner names and the Auklet's serial-number range.
inline constexpr const char CondorAEDevName[] = "Quvindra Condor Receipt Edition";
inline constexpr const char CondorAEDevNameForFrance[] = "Quvindra Condor Édition Reçus";
inline constexpr const char HarrierAEDevName[] = "Quvindra Harrier Receipt Edition";
inline constexpr const char HarrierAEDevNameForFrance[] = "Quvindra Harrier Édition Reçus";
inline constexpr const char DEVICE_AUKLET_NAMEALL[] = "Quvindra Auklet";
inline constexpr const char DEVICE_AUKLET_NAME[] = "Auklet";
inline constexpr const char DEVICE_AUKLET_SERIALNO_LOW[] = "D2A";
inline constexpr const char DEVICE_AUKLET_SERIALNO_HIGH[] = "ZZZ";
// Whether a scanner of the Robin type with this serial number is an Auklet.
bool isAukletSerial(const QString& serialNo);

// Operation-log fields.
inline constexpr const char LOGKEY_OPERATEDATE[] = "OperateDate";
inline constexpr const char LOGKEY_OPERATETYPE[] = "OperateType";
inline constexpr const char LOGKEY_PROFILEID[] = "ProfileID";
inline constexpr const char LOGKEY_PROFILECOUNT[] = "ProfileCount";
inline constexpr const char LOGKEY_TEMPLATEID[] = "TemplateID";
inline constexpr const char LOGKEY_VERSION[] = "Version";
inline constexpr const char LOGKEY_CHANGETYPE[] = "ChangeType";
inline constexpr const char LOGKEY_OPERATEID[] = "OperateID";
inline constexpr const char LOGKEY_PROFILETYPE[] = "ProfileType";
inline constexpr const char LOGKEY_AOOLICATIONNAME[] = "ProfileSetting_AppName";
inline constexpr const char LOGKEY_PROFILEDATE[] = "ProfileDate";
inline constexpr const char LOGKEY_DEVICENAME[] = "DeviceName";
inline constexpr const char LOGKEY_UINTPROCESSMODE[] = "ProfileSetting_Uintprocessmode";
inline constexpr const char LOGKEY_PAPERTYPE[] = "ProfileSetting_Papertype";
inline constexpr const char LOGKEY_CONTENTSCORRECTION[] = "ProfileSetting_Contentscorrection";
inline constexpr const char LOGKEY_CONTINUESCANCONDITION[] = "ProfileSetting_Continuescancondition";
inline constexpr const char LOGKEY_RETURNCONTINUESCAN[] = "ProfileSetting_Returncontinuescan";
inline constexpr const char LOGKEY_LONGPAGESIZESCAN[] = "ProfileSetting_LongPageSizeScan";
inline constexpr const char LOGVERSION[] = "06";
inline constexpr qint64 LOGCHANGETYPE = 2;

// Usage-event fields.
inline constexpr const char DATALOGKEY_EventName[] = "EventName";
inline constexpr const char DATALOGKEY_Serial[] = "Serial";
inline constexpr const char DATALOGKEY_Account[] = "Account";
inline constexpr const char DATALOGKEY_CurrentService[] = "CurrentService";
inline constexpr const char DATALOGKEY_ScannerModel[] = "ScannerModel";
inline constexpr const char DATALOGKEY_ProfileID[] = "ProfileID";
inline constexpr const char DATALOGKEY_ChangeProfileID[] = "ChangeProfileID";
inline constexpr const char DATALOGKEY_ProfileState[] = "ProfileState";
inline constexpr const char DATALOGKEY_DocumentTypeSetting[] = "DocumentTypeSetting";
inline constexpr const char DATALOGKEY_[] = "QuvindraAI";
inline constexpr const char DATALOGKEY_OcrMode[] = "OcrMode";
inline constexpr const char DATALOGKEY_Operation[] = "Operation";
inline constexpr const char DATALOGKEY_TextInfoInPDF[] = "TextInfoInPDF";
inline constexpr const char DATALOGKEY_ContentID[] = "ContentID";
inline constexpr const char DATALOGKEY_DocumentType[] = "DocumentType";
inline constexpr const char DATALOGKEY_AfterChangeDocumentType[] = "AfterChangeDocumentType";
inline constexpr const char DATALOGKEY_SerchablePDFDocument[] = "SerchablePDF_Document";
inline constexpr const char DATALOGKEY_SerchablePDFCard[] = "SerchablePDF_Card";
inline constexpr const char DATALOGKEY_SerchablePDFReceipt[] = "SerchablePDF_Receipt";
inline constexpr const char DATALOGKEY_SerchablePDFPhoto[] = "SerchablePDF_Photo";
inline constexpr const char DATALOGKEY_OcrModeDocument[] = "OcrMode_Document";
inline constexpr const char DATALOGKEY_OcrModeCard[] = "OcrMode_Card";
inline constexpr const char DATALOGKEY_OcrModeReceipt[] = "OcrMode_Receipt";
inline constexpr const char DATALOGKEY_OcrModePhoto[] = "OcrMode_Photo";
inline constexpr const char DATALOGKEY_TitleFormatDocument[] = "TitleFormat_Document";
inline constexpr const char DATALOGKEY_TitleFormatCard[] = "TitleFormat_Card";
inline constexpr const char DATALOGKEY_TitleFormatReceipt[] = "TitleFormat_Receipt";
inline constexpr const char DATALOGKEY_TitleFormatPhoto[] = "TitleFormat_Photo";
inline constexpr const char DATALOGKEY_FileFormatDocument[] = "FileFormat_Document";
inline constexpr const char DATALOGKEY_FileFormatCard[] = "FileFormat_Card";
inline constexpr const char DATALOGKEY_FileFormatReceipt[] = "FileFormat_Receipt";
inline constexpr const char DATALOGKEY_FileFormatPhoto[] = "FileFormat_Photo";
inline constexpr const char DATALOGKEY_OCRDocument[] = "OCR_Document";
inline constexpr const char DATALOGKEY_OCRCard[] = "OCR_Card";
inline constexpr const char DATALOGKEY_OCRReceipt[] = "OCR_Receipt";
inline constexpr const char DATALOGKEY_OCRPhoto[] = "OCR_Photo";

// Links of the about window.
inline constexpr const char LINK_HOMEPAGE_JP[] = "https://www.quelt.example/jp/quvindra/";
inline constexpr const char LINK_HOMEPAGE_OTHER[] = "https://www.quelt.example/global/quvindra/support/";
// LINK_HOMEPAGE_JP when the first preferred system language is Japanese, else LINK_HOMEPAGE_OTHER.
QString homepageLink(const QStringList& preferredLanguages);

// The key stored passwords are enciphered with: the suite's shared setting, whose default is
// kDefaultAES256CryptoKey.
inline constexpr const char kDefaultAES256CryptoKey[] = "5E2A9C7B1D4F6083A5C7E9B2D4F61A3C";
QString AES256_CRYPTO_KEY();

// Network-folder servers: whether a name is a host name or IPv4 address the resolution may be asked
// about (never one that reads as an option); its IPv4 address by the resolver, then by the NetBIOS
// name service; empty when neither knows it.
bool isValidServerName(const QString& server);
bool isIPv4Address(const QString& text);
QString resolveServerAddress(const QString& server);
// The program and arguments of the NetBIOS fallback for a valid server name.
QStringList netbiosLookupCommand(const QString& server);

// The wait for the cloud state: before some profile-window actions the menu-bar store's
// STATE_KEY_QCLOUDCHANGE must read 0. The wait polls on the event loop (it never blocks it) and gives
// up after kCloudStateWaitMillis on the clock it is given; it then clears the flag only when the flag
// names this process, and reports the wait as given up.
inline constexpr qint64 kCloudStateWaitMillis = 25'005;
class CloudStateWait : public QObject {
    Q_OBJECT
public:
    CloudStateWait(qv::Defaults* menuBarStore, std::shared_ptr<qv::Clock> clock, QObject* parent = nullptr);
    // Starts the wait; finished() follows (at once when the flag is already clear).
    void start();
    bool isRunning() const;

signals:
    // `gaveUp` is true when the flag was still set at the deadline.
    void finished(bool gaveUp);

private:
    void poll();
    qv::Defaults* m_store;
    std::shared_ptr<qv::Clock> m_clock;
    quint64 m_deadline = 0;
    bool m_running = false;
};

} // namespace qv::profiles
