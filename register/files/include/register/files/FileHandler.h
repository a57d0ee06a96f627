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
    static ActionErr getItemAccess(const QString& path, bool isOnlyCopy, bool IsRemove);
    static ActionErr isDiskOversize(const QString& filePath,
                                    const QString& desFolderPath); // throws FileError
    static ActionErr getActionErr(const FileError& error);

    // The free bytes of the volume holding a folder; tests replace it. Throws FileError.
    using FreeSpaceReader = std::function<int64_t(const QString& folder)>;
    static void setFreeSpaceReader(FreeSpaceReader reader); // empty: the file system's own figure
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
};

} // namespace qv::reg
