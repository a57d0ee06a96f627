#pragma once

// The OCR and page information of one stored content for a document-type change: which pages go
// to the image-processing program again, with which settings, and the messages built from them
// for that program and for the registration engine.
//
// A content keeps the *raw path* when its raw scan images and the scan's paper settings are still
// there: one archived page record per sheet and a copy of its scan settings with the new document
// mode. Otherwise it takes the *no-raw path*: its result files are copied into the working folder
// and the image-processing program gets one record with their URLs and a small OCR settings file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace qv::dazu {

enum class DocType : int { document = 1, photo = 2, bussinessCard = 3, receipt = 4 };
std::optional<DocType> docTypeFromRawValue(qint64 v);
// The content-type code of the settings files and the engine: document 1, card 2, receipt 3, photo 4.
int contentTypeCode(DocType t);
// "Document Settings", "Photo Settings", "Card Settings", "Receipt Settings".
QString perTypeSettingsBlock(DocType t);
// "Document", "Card", "Receipt"; empty for a photo.
QString homeSettingsKey(DocType t);

// Keys of the dictionaries to the registration engine.
namespace DBPlistKey {
inline constexpr char ContentID[] = "ContentID";
inline constexpr char HasRawFile[] = "HasRawFile";
inline constexpr char SaveFolderPath[] = "SaveFolderPath";
inline constexpr char OcrLanguage[] = "OcrLanguage";
inline constexpr char ContentType[] = "ContentType";
inline constexpr char ScanFormat[] = "ScanFormat";
inline constexpr char WorkingPath[] = "WorkingPath";
inline constexpr char LastContent[] = "LastContent";
inline constexpr char ContentCount[] = "ContentCount";
inline constexpr char isShowAIControl[] = "isShowAIControl";
inline constexpr char NeedDelete[] = "NeedDelete";
inline constexpr char SESSIONID[] = "SESSIONID";
inline constexpr char ContentFilePath[] = "ContentFilePath";
inline constexpr char OCRResultType[] = "OCRResultType";
inline constexpr char OCRResultTitleFile[] = "OCRResultTitleFile";
inline constexpr char OCRResultTextFile[] = "OCRResultTextFile";
inline constexpr char OCRResultMetaFile[] = "OCRResultMetaFile";
inline constexpr char Results[] = "Results";
} // namespace DBPlistKey

// Keys of the messages and archived records for the image-processing program.
namespace ImgProPlistKey {
inline constexpr char EventClass[] = "EventClass";
inline constexpr char EventID[] = "EventID";
inline constexpr char smec[] = "smec";
inline constexpr char smsi[] = "smsi";
inline constexpr char smap[] = "smap";
inline constexpr char smei[] = "smei";
inline constexpr char spsf[] = "spsf";
inline constexpr char smck[] = "smck";
inline constexpr char smpo[] = "smpo";
inline constexpr char smok[] = "smok";
inline constexpr char spck[] = "spck";
inline constexpr char PROCESSID[] = "PROCESSID";
inline constexpr char SETTINGSPATH[] = "SETTINGSPATH";
inline constexpr char FILEINDEX[] = "FILEINDEX";
inline constexpr char PAGEINDEX[] = "PAGEINDEX";
inline constexpr char IMAGEPATHFACE[] = "IMAGEPATHFACE";
inline constexpr char IMAGEPATHBACK[] = "IMAGEPATHBACK";
inline constexpr char IMAGEPATH[] = "IMAGEPATH";
inline constexpr char UNITEIMAGE[] = "UNITEIMAGE";
inline constexpr char A3INFO[] = "A3INFO";
inline constexpr char PAPERLENGTH[] = "PAPERLENGTH";
inline constexpr char SEPARATIONMODE[] = "SEPARATIONMODE";
inline constexpr char RESOLUTION[] = "RESOLUTION";
inline constexpr char MFEED[] = "MFEED";
inline constexpr char PAGETYPE[] = "PAGETYPE";
inline constexpr char IMAGEPARAMS[] = "IMAGEPARAMS";
inline constexpr char ISA6CS[] = "ISA6CS";
inline constexpr char CSTYPEFACE[] = "CSTYPEFACE";
inline constexpr char CSTYPEBACK[] = "CSTYPEBACK";
inline constexpr char READINGMETHOD[] = "READINGMETHOD";
// The type tag of every archived dictionary the image-processing program reads.
inline constexpr char kArchiveType[] = "NSDictionary";
} // namespace ImgProPlistKey

// Keys of the home settings file.
namespace QVHSettingPlistKey {
inline constexpr char Common[] = "Common";
inline constexpr char OCRLang[] = "OCRLang";
} // namespace QVHSettingPlistKey

// Keys of the scan-settings and scan-result files.
namespace ImgScanSettingPlistKey {
inline constexpr char DocumentMode[] = "Document Mode";
inline constexpr char OCRMode[] = "OCR Mode";
inline constexpr char OCRLang[] = "OCR Lang";
inline constexpr char SearchableOCRLang[] = "Searchable OCR Lang";
inline constexpr char ForceGetMetaInfo[] = "ForceGetMetaInfo";
inline constexpr char LocaleInfo[] = "Locale Info";
inline constexpr char Resolution[] = "Resolution";
inline constexpr char TitleRessult[] = "Title Ressult";
inline constexpr char ScanDataArray[] = "ScanDataArray";
inline constexpr char RawDataArray[] = "RawDataArray";
inline constexpr char RawSheetNum[] = "RawSheetNum";
inline constexpr char ParamFromScan[] = "ParamFromScan";
inline constexpr char PageNumBack[] = "PageNumBack";
} // namespace ImgScanSettingPlistKey

// The store's attribute names read from a content record.
namespace ContentKey {
inline constexpr char contentId[] = "contentId";
inline constexpr char docType[] = "docType";
inline constexpr char fileType[] = "fileType";
inline constexpr char scanInfo[] = "scanInfo";
inline constexpr char scanDataPath[] = "scanDataPath";
inline constexpr char rawdatas[] = "rawdatas";
inline constexpr char contentManagedPath[] = "contentManagedPath";
inline constexpr char documents[] = "documents";
inline constexpr char totalPages[] = "totalPages";
inline constexpr char fullPath[] = "fullPath";
inline constexpr char bookmarkPath[] = "bookmarkPath";
} // namespace ContentKey

// A property list read as a dictionary; empty for a missing or unreadable file.
QVariantMap readDataFromPath(const QString& path);
// Writing a dictionary (`writeDataToPath`) and a content record's file (`contentFilePath`) are the
// home application's shared helpers (dazu/common).
// A content id usable as a path component: non-empty, no "/", not "." or "..", no NUL.
bool isSafeContentID(const QString& id);

class SheetInfo {
public:
    static constexpr char TemplateRawName[] = "%d-%d.raw";
    int sheetNumber = 0;
    bool hasFaceImage = false;
    bool hasBackImage = false;
    static QString rawName(int sheet, int side);
};

class SheetInfos {
public:
    static constexpr char SheetNumber[] = "sheetNumber";
    static constexpr char SheetSide[] = "sheetSide";
    bool addPage(const QVariantMap& record);
    // By ascending sheet number, stable.
    std::vector<SheetInfo> sheets() const;

private:
    std::vector<SheetInfo> _sheets;
};

class ScanPaperSetting {
public:
    static std::optional<ScanPaperSetting> fromInfo(const QVariantMap& rawRecord);
    int sheetNum = 0;
    QVariantMap a3Info;
    QVariantMap imageParams;
    qint64 paperLength = 0;
    qint64 separationMode = 0;
    bool uniteImage = false;
    qint64 resolution = 0;
    qint64 mfeed = 0;
    qint64 pageType = 0;
    bool IsA6CS = false;
    qint64 csTypeFace = 0;
    qint64 csTypeBack = 0;
    qint64 readingMethod = 0;
};

class RawData {
public:
    int fileIndex = 1;
    QString faceImagePath;
    QString backImagePath;
    ScanPaperSetting paperSetting;
    QVariantMap dictionary() const;
    QByteArray getEncodedData() const;
};

class OCRLang {
public:
    // The first preferred language, or none.
    static std::optional<QString> currentLanguageDesc();
    // Test hook: replaces the preferred-language source (none restores the locale's).
    static void setPreferredLanguageForTest(std::optional<std::optional<QString>> language);
};
class CommonOCRLang : public OCRLang {
public:
    static int convertLangStringToInt(const std::optional<QString>& langString);
};
class ReceiptOCRLang : public OCRLang {
public:
    static int convertLangStringToInt(const std::optional<QString>& langString);
};

class QVHOcrInfo {
public:
    const QString ImgSettingFileName = QStringLiteral("QvhImgScanSettings.plist");
    const QString OcrSettingFileName = QStringLiteral("QvhImgOCRSettings.plist");
    const QString ScanResultInfo = QStringLiteral("ScanResultInfo");
    const QString ScanResultPlist = QStringLiteral("ScanResultInfo.plist");
    const QString PathComponents_QVHSettingPlist;
    const int LastContent = 1;
    const QString NeedDelete = QStringLiteral("1");
    const int Resolution = 0;
    const int DocumentMode_Auto = 0;
    const bool HasTitleResult = false;

    DocType _toDocType = DocType::document;
    QString _contentID;
    DocType _docType = DocType::document;
    int _fileType = 0;
    QString _workingPath;
    bool _hasRaw = false;
    std::optional<QString> _settingFile;
    std::optional<QString> _saveFolder;
    std::optional<qint64> _ocrLang;
    std::optional<int> _localeInfoCode;
    std::optional<QString> _newSettingPath;
    QList<QByteArray> _rawDatas;
    QStringList _fileList;

    bool needChangeType() const { return _docType != _toDocType; }

    // The prepared information of one content record, or none (the reason is logged). A working
    // folder made for a record that then fails is removed again.
    static std::optional<QVHOcrInfo> create(const QVariantMap& withInfo, DocType type);

    static std::optional<qint64> getLangCodeByDocType(DocType type);
    static std::optional<QStringList> getFileList(const QVariantMap& record, int fileType);

    void imgProcessEnd();
    std::optional<std::vector<ScanPaperSetting>> readPaperSetting(const QString& fromPath) const;
    static std::optional<std::vector<ScanPaperSetting>> getPaperSettings(const QVariantList& scanDataArray);
    static std::optional<bool> isDoubleSided(const QVariantList& scanDataArray);

    QVariantMap ocrStartInfo() const;
    QVariantList ocrPageInfos() const;
    QVariantMap ocrFinishInfo() const;
    QVariantMap ocrCancelInfo() const;
    QVariantList regPageInfos(const QVariantList& results) const;
    QVariantMap regFinishInfo(int pageCount) const;
    QVariantMap regCancelInfo() const;
    QVariantMap regErrorReInfo() const;

    // Test hook: whether the AI-control flag is shown (the profiles' setting in use).
    static bool isShowAIControl();
    static void setShowAIControlForTest(std::optional<bool> v);

private:
    QVHOcrInfo();
    bool convertToRawInfo(const QVariantMap& record);
    bool convertToNoRawInfo(const QVariantMap& record);
    QVariantMap ocrEndInfo(int n) const;
    QVariantMap workingPathInfo() const;
};

} // namespace qv::dazu
