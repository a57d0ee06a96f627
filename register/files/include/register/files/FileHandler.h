#pragma once
// File primitives of the engine's content operations: copies, links, bookmarks, deletes of managed
// companion folders, folder listings, access and free-space checks, the error mapping, the validity
// checks of files and folders, and the folder walk that describes a tree for registration.

#include "register/files/Errors.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace qv::reg {

class FileHandler {
public:
    static ActionErr copyFileToDesFullPath(const QString& srcFilePath, const QString& desFullPath,
                                           bool isNeedHardlink);
    static ActionErr copyFileWithoutLengthCheck(const QString& srcFilePath, const QString& desFullPath);
    // Throws FileError from the folder creation or the copy; `filePath` then stays as it was.
    static ActionErr copyManagedFileWithName(QString& filePath, const QString& managedFolderPath,
                                             const std::optional<QString>& fileName, bool isNeedHardlink);
    static ActionErr copyFileToDesFolderByTitle(QString& srcFilePath, const QString& desFolderPath,
                                                const QString& title, int32_t fileSN, bool isOnlyCopy);
    static void renameFile(const QString& srcPath, const QString& desPath); // throws the last FileError
    static ActionErr createHardlink(const QString& filePath, const QString& hardLinkFilePath);
    static ActionErr createBookmark(const QString& filePath, const QString& contentID, int index);
    static std::optional<QString> getFileFromBookmark(const QString& bookmarkFilePath);
    static void delManagedFileByPath(const QString& managedFolderPath);
    static void deleteManagedFileByContentID(const QString& contentID);
    // Removes the per-content folders (and their two-character folders) that hold nothing: an
    // operation killed before its journal row leaves them. Run at start-up, before any request;
    // the number of folders removed.
    static int removeEmptyManagedContentFolders();
    static std::pair<QStringList, QStringList> getCurFolderItems(const QString& path); // (folders, files)

    // --- Page lists of a content's raw data ---
    // The page list at `src` pointed at the companion folders of the content it now belongs to,
    // written to `out` (may be `src`): the first entry of its "Book Image Info" (book) or "Cut
    // Image Info" list keeps only its file names, now in the raw folder (book model and original
    // image), the thumbnail folder (preview) and the raw folder's "ResultFiles" (result); the scan
    // settings move into the profile folder; the list keeps only that entry. False when it is not
    // a page list of that form or cannot be written.
    static bool rewritePagePlist(const QString& src, const QString& out, const QString& rawFolder,
                                 const QString& thumbnailFolder, const QString& profileFolder, bool book);
    // Every page list of the raw folder ("1.plist", "2.plist", ... up to the first number missing)
    // rewritten in place; ActErr_InfoError at the first that is not a page list of the form (those
    // before it stay rewritten), ActErr_OK otherwise, also for a folder without page lists.
    static ActionErr updatePagePlists(const QString& rawFolder, const QString& thumbnailFolder,
                                      const QString& profileFolder, bool book);
    static ActionErr getItemAccess(const QString& path, bool isOnlyCopy, bool IsRemove);
    static ActionErr isDiskOversize(const QString& filePath,
                                    const QString& desFolderPath); // throws FileError
    static ActionErr getActionErr(const FileError& error);

    // The free bytes of the volume holding a folder; tests replace it. Throws FileError.
    using FreeSpaceReader = std::function<int64_t(const QString& folder)>;
    static void setFreeSpaceReader(FreeSpaceReader reader); // empty: the file system's own figure
    static int64_t freeSpaceOf(const QString& folder);      // throws FileError
    // Whether a path is readable or writable for this process (default access(2)); CI runs as root.
    using AccessCheck = std::function<bool(const QString& path, bool write)>;
    static void setAccessCheck(AccessCheck check);
    static bool isAccessible(const QString& path, bool write);

    // --- Validity checks ---
    static ActionErr checkIsValidFile(const QString& filePath, bool isCheckFileNameValid, bool isSynchronize);
    static bool isInvalidFolder(const QString& folderPath, bool isSynchronize);
    // Home and user folder proposals, judged against the folders the store records.
    struct RegisteredFolders {
        std::optional<QString> dazuFolder;         // the home folder, when one is recorded
        std::optional<QStringList> rootFolderURLs; // file URLs of the root folders; none: unreadable
    };
    using RegisteredFoldersReader = std::function<RegisteredFolders()>;
    static void setRegisteredFoldersReader(RegisteredFoldersReader reader); // the store's facade
    static TaskError isInvalidDazuFolder(const QString& folderPath);
    static bool isInvalidUserFolder(const QString& folderPath);
    static ActionErr checkIsValidFileForImport(const QString& filePath);
    static ActionErr checkIsValidFileForDataConvert(const QString& filePath, bool isCheckFileNameValid);
    static constexpr int kMaxFolderLength = 180; // UTF-16 code units

    // --- Folder walk ---
    struct FolderWalk {
        ActionErr res = ActErr_OK;
        QVariantMap folderDicInfo;
        QVariantList fileInfos;
    };
    static FolderWalk getAllFilesInFolder(const QString& path, const std::atomic<bool>& bCancel,
                                          const std::optional<QString>& skipFolderPath,
                                          const std::optional<QStringList>& skipUserFolders);

    // --- User-data export and import: sizes, free space, the import's result file ---
    using CancelTest = std::function<bool()>;
    struct SizeResult {
        ActionErr actRes = ActErr_OK;
        int64_t size = 0;
    };
    // The stored files of a content that exist (a collection's page files); none when the store
    // lists none. The store's facade installs it.
    using ContentPathsReader = std::function<std::optional<QStringList>(const QString& contentID)>;
    static void setContentPathsReader(ContentPathsReader reader);
    // A document's allowance for the files the export and import make around it.
    static constexpr int64_t kDocumentExportAllowance = 0x6000;
    static constexpr int64_t kDocumentImportAllowance = 0x180000;
    static SizeResult getImageFilesSize(const QStringList& contentIDs, const CancelTest& bCancel);
    static SizeResult getManagedFilesSize(const QStringList& contentIDs, int64_t docType, bool isExport,
                                          const CancelTest& bCancel);
    struct ExportSizes {
        ActionErr actRes = ActErr_OK;
        int64_t imageFilesSizeForExport = 0;
        int64_t manageFilesSizeForExport = 0;
        int64_t imageFilesSizeForImport = 0;
        int64_t manageFilesSizeForImport = 0;
    };
    // `expContentDatas`: (content id, document type) in the export's order.
    static ExportSizes checkSizeBeforeExport(const QList<std::pair<QString, int64_t>>& expContentDatas,
                                             const QString& zipFilePath, const CancelTest& bCancel,
                                             const CancelTest& isPause);
    static ActionErr isExpCanContinue(int64_t imageFilesSize, int64_t manageFilesSize,
                                      const QString& zipFilePath);
    static ActionErr checkSizeBeforeImport(int64_t imageFilesSize, int64_t manageFilesSize,
                                           const QString& desFolderPath);
    // What a failed import of one content wrote: its managed folders and each listed path.
    static void deleteImportedFiles(const std::optional<QString>& newContentID,
                                    const std::optional<QStringList>& newFilePaths);
    // "Imp_Result.plist" in `tempFolder` (made when absent; the engine's next temporary folder):
    // {"Contents": ..., "Tags": ...}; its path.
    static std::optional<QString> WriteImportResInfoFile(const QStringList& failedContents,
                                                         const QStringList& failedTags,
                                                         const QString& tempFolder);
};

// What the store side of an import did with one exported folder.
struct IMPED_FolderInfo {
    QString newFolderID;
    QString newFolderPath;
    bool isDBNewRegistered = false;
    bool Reopen_isNotExist = false;
    bool isPathOverLengthErr = false;
    QString newDBFolderName;
};

} // namespace qv::reg
