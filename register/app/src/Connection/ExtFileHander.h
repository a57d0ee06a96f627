#pragma once

// The hand-over folders and the export-result plist the engine gives a companion program, and the
// builders of the plist's layouts.
//
// A hand-over folder is made with mkdtemp below <runtime>/Quelt/Quvindra Zove/Extension/Temp, in the
// per-user 0700 runtime area; it goes when the program it was made for ends, and folders left by an
// earlier run are purged when the engine starts.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qv::reg {

class ActionInfo_SCAN;
using ActionInfoScanPtr = std::shared_ptr<ActionInfo_SCAN>;

// The kinds of receiver a scan is handed to.
enum class ExtType : int64_t {
    NotExt = 0,
    NormalAppExt = 1,
    DazuAppExt = 2,
    SDKAppExt = 3,
    CloudAppSyncExt = 4,
    ActionPickerClassic = 5,
    SaveToDocuments = 6,
    IsvServiceExt = 7,
    NotExt_ShowInQuvindraDazu = 99,
    NotExt_ShowInFinder = 100,
    OfficeExt = 307
};

// A scan profile's business-card settings for an SDK application.
struct CardDataOption {
    int64_t CardDataFileFormat = 2; // 2 vCard, 1 XML, else none
    int64_t CardDataFileOption = 0; // 1: one XML file per card, else one for all
    int64_t CardDataPassApp = 0;    // 1: contact files are made
    int64_t CardImageFileFormat = 1;
};

enum class ExportFormat : int64_t {
    PDFandJPEG = 0,
    PDF = 1,
    JPEG = 2,
    vCard = 3,
    UnicodeVCard = 4,
    contentXML = 5,
    ResultFile = 6
};

inline constexpr char kExportResultFileName[] = "ExportResult.plist";

// Receivers of a hand-over, as the launch mode of the office layouts names them.
enum class LaunchMode : int64_t {
    NotExt = 0,
    QMLaunch = 2,
    ScanLaunch = 4,
    ProfileSetLaunch = 5,
    FormatOfficeLaunch = 6
};
std::optional<LaunchMode> launchModeFromRaw(int64_t raw);

class ExtFileHander {
public:
    // The folder below which every hand-over folder lies.
    static QString resultFileBaseFolder();
    // A new hand-over folder; none (logged "create path failed") when it cannot be made.
    static std::optional<QString> createResultFileSaveFolder();
    // Writes the dictionary as an XML plist, atomically, as ExportResult.plist in the folder (made
    // when missing); the file's path, none on failure.
    static std::optional<QString> writeExtResultFile(const QString& saveFolder,
                                                     const QVariantMap& resultInfo);
    // Removes a hand-over folder and what it holds; a path that is not a hand-over folder is left
    // alone.
    static void removeResultFileSaveFolder(const QString& folder);
    // Removes the hand-over folder once the child `pid` of the engine has ended.
    static void removeWhenEnded(const QString& folder, pid_t pid);
    // Removes every hand-over folder left behind (engine start-up).
    static void purgeStaleFolders();

    // Contact files of the business cards among the documents (each card once, in first-seen order)
    // in a new hand-over folder, given in `folder`: vCard files for formats 3 and 4, XML files for 5.
    // None, and no folder left, for another format, no card or a failed file.
    static std::optional<QStringList>
    createExtDataFile_Dazu(const QStringList& fileIDs, ExportFormat fileFormat, QString* folder = nullptr);
    // The same for the business cards of a scan: from its records when it was not registered,
    // else from the store.
    static std::optional<QStringList> createExtDataFile_Scan(const std::vector<ActionInfoScanPtr>& scanInfos,
                                                             ExportFormat fileFormat,
                                                             QString* folder = nullptr);

    // The export-result plist of documents exported from the library, in a new hand-over folder:
    // `results` with the documents' "CONTENTS"; none, and no folder left, when it cannot be written.
    static std::optional<QString> createExtResultFile_Dazu(const std::optional<QVariantMap>& results,
                                                           const QStringList& fileIDs);

    // The office helpers' plist for documents exported from the library.
    static QVariantMap createSTWEPResultDicInfoDazu(const QStringList& filePaths, const QString& bundleID);
    // The office helpers' plist for a scan, straight after it or chosen in the quick menu; none when
    // a page file is missing.
    static std::optional<QVariantMap>
    createSTWEPResultDicInfoScan(const QVariantMap& results, const std::vector<ActionInfoScanPtr>& scanInfos,
                                 const QString& bundleID, bool isFromQM);
    // The office helpers' plist for a scan converted to an office format.
    static QVariantMap createSTWEPResultDicInfoOffice(const std::vector<ActionInfoScanPtr>& scanInfos,
                                                      const QVariantList& fileDicArr);
    // Where the scan daemon leaves a scan's office conversion settings.
    static QString officeSettingsForScanPath();

    // ---- layouts of a scan's hand-over, built on the scan's results dictionary ----
    // An SDK application's or another receiver's layout: every file with its counts, and contact
    // files in `saveFolder` when the profile passes card data. None when a file is missing or a
    // contact file fails.
    static std::optional<QVariantMap>
    createSDKResultDicInfo(QVariantMap results, const std::vector<ActionInfoScanPtr>& scanInfos,
                           const QString& saveFolder, const CardDataOption& cardDataOption, ExtType extType);
    // Writes the plist into an SDK application's own save folder under a free name (ExportResult.plist,
    // then ExportResult_001.plist, ...). None when the folder is no existing writable directory or
    // the write fails; nothing is written then.
    static std::optional<QString> writeExtResultFile_SDK(const QString& saveFolder,
                                                         const QVariantMap& resultInfo);
    // The partner-service program's hand-over: a result plist of the pages (with thumbnail copies
    // in a folder per document for service type 1) in a new hand-over folder; the list holding its
    // path, none when a page file is missing or nothing could be written.
    static std::optional<QStringList>
    createIsvServiceExtFiles(const std::optional<std::vector<ActionInfoScanPtr>>& scanInfos,
                             const std::vector<ActionInfoScanPtr>& originDatas, const QVariantMap& isvInfo);
    // The folder plug-in's layout for an unregistered scan, and the drag-to helpers': every file
    // with its counts and the name it is to get in the destination folder (numbered after the
    // names already there). None when a file is missing.
    static std::optional<QVariantMap>
    createSTFNotRegResultDicInfo(QVariantMap results, const std::vector<ActionInfoScanPtr>& scanInfos);
    // The send-to-home program's layout: one content per scanned document with its store
    // identifier, stored facts and receipt information, and the store's option lists at the root.
    // None when a file is missing.
    static std::optional<QVariantMap>
    createQVDazuResultDicInfo(QVariantMap results, const std::vector<ActionInfoScanPtr>& scanInfos);
    // The accounting-service program's layout: the scan facts and the recognised receipt fields of
    // each document. None when a file is missing.
    static std::optional<QVariantMap> createQBOResultDicInfo(QVariantMap results,
                                                             const std::vector<ActionInfoScanPtr>& scanInfos);
    // Carries out the accounting-service program's file-naming request over the files of its own
    // hand-over (`handOverFiles`) and gives the answer: {ContentID, FilePath, ERROR_CODE}.
    static QVariantMap qboBridgeFileAnswer(const std::optional<QVariantMap>& reply,
                                           const QStringList& handOverFiles);
    // The same, the answer sent back over the accounting-service link.
    static void qboBridgeFile(const std::optional<QVariantMap>& reply, const QStringList& handOverFiles);
};

} // namespace qv::reg
