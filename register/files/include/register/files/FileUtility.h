#pragma once
// The engine's toolbox for the file system: managed folder layout, the retrying changes, sizes,
// listings and the ignore and volume tests. Every change goes through qv/fs (and its fault hooks).

#include "register/files/Errors.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

namespace qv::reg {

// The store's view of one folder: the files of its contents that are not in the trash, by title,
// and those files followed by its sub-folders that are not in the trash.
struct RegisteredFolderItems {
    QHash<QString, QStringList> titleAndFilePathsDic;
    QStringList subItemPathArr;
};

// The store look-ups the name builders need, set once by the engine at start-up. A look-up may
// throw; a failure (or no look-up set) counts as a folder with no registered items.
struct StoreNameLookups {
    std::function<RegisteredFolderItems(const QString& folderPath)> registeredFilePaths;
    // The file names of the folder's contents that are not in the trash and its sub-folders' names.
    std::function<QStringList(const QString& folderPath)> registeredFileNames;
    // True when the path is a registered folder.
    std::function<bool(const QString& path)> isFolderInDB;
};

class FileUtility {
public:
    // --- Managed folders (text only; nothing is created or checked) ---
    // The suite's support folder (in the user's data folder) + "/Managed/Content/", beside the store.
    static QString managedContentFolder();
    static QString getRawManagedFolderPath(const QString& contentID);
    static QString getProfileManagedFolderPath(const QString& contentID);
    static QString getThumbnailManagedFolderPath(const QString& contentID);
    static QString getScanResultInfoManagedFolderPath(const QString& contentID);
    static QString getOcrResultInfoManagedFolderPath(const QString& contentID);
    static QString getFileInTrashPath(const QString& dazuFolder, const QString& contentID);
    // A content id may become a path component: letters, digits, "-" and "_", at least two.
    static bool isValidContentID(const QString& contentID);
    // True when the path lies below the folder (whole components compared, the folder itself is not
    // below itself); both are compared as written, after "." and ".." are resolved.
    static bool isStrictlyInside(const QString& path, const QString& folder);
    // The same for the real places: links in either are followed first, so no link inside leads out.
    // False when either does not exist.
    static bool isReallyInside(const QString& path, const QString& folder);

    // --- Changes with retries: 20 attempts, a warning and a pause after each failure ---
    static void copyItem(const QString& srcPath, const QString& desPath); // throws FileError
    static void moveItem(const QString& srcPath, const QString& desPath); // throws FileError
    static void deleteItem(const QString& objPath);                       // throws FileError
    static void createFolder(const QString& path);                        // throws FileError
    static void deleteFile(const QString& path);                          // logs, never throws
    static std::optional<QString> createHardLinkFile(const QString& filePath,
                                                     const QString& hardLinkFileFolder);
    static std::optional<QString> createBookmarkFile(const QString& filePath,
                                                     const QString& bookmarkFileFolder);

    // The pause between attempts; tests replace it to count the attempts without waiting.
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    static void setSleeper(Sleeper sleeper); // empty: the real sleep
    static void pause(std::chrono::milliseconds ms);
    static constexpr int kAttempts = 20;
    static constexpr std::chrono::milliseconds kRetryPause{20};

    // --- Queries ---
    static bool isPathExists(const QString& path);
    static std::optional<bool> isDirectory(const QString& path);
    static QStringList getContentsOfDir(const QString& directory);
    static std::pair<QStringList, QStringList> getFolderAndFileList(const QString& path);
    static std::optional<int64_t> getFileSize(const QString& path);
    static int32_t coutFileSizeUnder(const QString& folder);
    static std::optional<QDateTime> getModifyDate(const QString& path);
    static std::optional<QDateTime> getPathCreateTime(const QString& path);
    // (isSameDevice, localDeviceFreeSize, desDeviceFreeSize); throws FileError.
    static std::tuple<bool, int64_t, int64_t> isFolderPathsSameDevice(const QString& localFolderPath,
                                                                      const QString& desFolderPath);
    static bool isNetWorkPath(const QString& path);
    // May the engine read and write the folder (the path itself, or its enclosing folder when it
    // is no folder)? On a network volume a probe file "CheckFolderValid<n>" (the first free n) is
    // made and removed; elsewhere the folder is listed.
    static bool checkOS1015AccessForDazu(const QString& path, bool isDir, bool isNet);
    // The same question for a file outside the home folder: below Documents, Desktop or Downloads
    // the file's folder and then that standard folder; on a network volume the file's folder with
    // a probe; on a USB volume the file's folder and then the volume's root; anywhere else true.
    static bool checkOS1015AccessForExt(const QString& path);
    // The scan save folder exists, may be read and written, and (on a network volume) takes a
    // hidden probe folder, else can be listed.
    static bool checkScanSaveFolderAccess(const QString& folderPath, bool isNet);
    // The mount points of the mounted USB volumes.
    static QStringList getConnectMoveDriver();
    // The volume of the path: 1 present (or not on a user or network volume), 0 not mounted, -1 a
    // path too short to name a volume (the root, or a folder that holds volumes).
    static int32_t isDriverExist(const QString& path);
    // The same with a write probe on the volume: a volume that refuses the probe for lack of
    // rights still counts as present (1); one that fails it with an input/output or connection
    // error counts as absent (0).
    static int32_t isDriverExistPro(const QString& path);
    // Paths longer than this, in UTF-16 units, are not registered.
    static constexpr qsizetype kMaxPathLength = 180;
    static bool pathIsOverMaxLength(const QString& path);
    static bool isIgnore(const QString& path);
    static bool isBusyFile(const QString& filePath);
    static bool isPathLocked(const QString& path); // throws FileError
    static bool isDsStoreFile(const QString& filePath);
    static QStringList getUnRegFilePathsInFolder(const QString& folderPath,
                                                 const QStringList& regFilePathsInFolder);
    // True when `parentPath` lies strictly below `childPath` (whole components: /a/bx is not
    // below /a/b).
    static bool checkIsChildFolder(const QString& parentPath, const QString& childPath);
    // A raw page file is named "<page>-<side>.<ext>": page from 1 without a leading zero, side 1 or 2.
    static bool checkRawFilePathValid(const QString& filePath);
    // The "fileID" of the one bookmark record whose "Path" is the path; none for none or several.
    static std::optional<QString>
    getObjIDInBookmarkDics(const QString& path, const std::optional<QList<QHash<QString, QString>>>& dics);
    // Creates the missing folders of the path, outermost first, and returns them (to undo exactly
    // those); a failed creation is logged and ignored.
    static QStringList createFolderOneByOne(const QString& path);
    // The file type for an extension (PDF and JPEG spellings folded), as its MIME type name.
    static std::optional<QString> getUTI(const QString& forExtension);
    // The user-data export and import information files ("ExportInfo.json" in both folders).
    static QString getUserExportInfoPath(bool isCreateFolder);
    static QString getUserImportInfoPath(bool isCreateFolder);
    static void deleteDir(const QString& path); // logs, never throws

    // --- Name builders ---
    static QString getNewFileNameWithTitle(const QString& oldFileName, const QString& title, int32_t fileSN);
    // The highest serial number of the title among the folder's names on disk, the store's names
    // of the title in that folder and `newFileNames` ("title.ext" is 0, "title_007.ext" 7), -1
    // when the title is not used; none when the folder cannot be read. Without a case flag the
    // folder's volume is probed.
    static std::optional<int64_t> getMaxSNUnderDesFolder(const QString& title, const QString& desFolderPath,
                                                         std::optional<bool> isCaseSensitive,
                                                         const QStringList& newFileNames = {});
    // The same over the names on disk only.
    static std::optional<int64_t> getMaxSNUnderDesFolderWithoutDB(const QString& title,
                                                                  const QString& desFolderPath,
                                                                  bool systemCaseSensitive);
    // The same over the given and registered names only, for a folder known only to the store.
    static int64_t getMaxSNUnderDesFolderWithNoActualFolder(const QString& title,
                                                            const QString& desFolderPath,
                                                            bool systemCaseSensitive,
                                                            const QStringList& newFileNames);
    // True when the folder's volume tells upper from lower case (a probe folder "A" inside a fresh
    // folder, looked for as "a"); false when the probe cannot be made.
    static bool checkIsSystemCaseSensitive(const QString& folderPath);
    static void setStoreNameLookups(StoreNameLookups lookups);
    // The store's view of a folder and whether a folder is registered, for plans that must stop
    // when the store fails: the look-up's failure is passed on (no look-up set: none).
    static RegisteredFolderItems storeViewOf(const QString& folderPath);
    static bool isFolderInStore(const QString& path);
    // The last components of the folder's registered items, lower-cased unless case-sensitive.
    static QStringList getRegisteredSubNamesInFolder(const QString& desFolderPath, bool isCaseSensitive);
    // The registered names of the folder whose base name is the title or that begin with the title
    // and "_", in their own form.
    static QStringList getSubFileAndFolderNamesWithTitle(const QString& title, const QString& desFolderPath,
                                                         bool isCaseSensitive);
    // A free name for the source item in the destination: its own name, else with "_001", … A
    // folder whose name the store registers there while the disk has no such item gives "" (the
    // callers merge into the registered folder). `srcFileNames` (compared form) are names given.
    static QString getNewFileName(const QString& srcFilePath, const QString& desFolderPath,
                                  bool isCaseSensitive,
                                  const std::optional<QStringList>& srcFileNames = std::nullopt);
    // The same for the trash: exact comparisons, no folder rule.
    static QString getNewFileNameForTrash(const QString& srcFilePath, const QString& desFolderPath,
                                          const std::optional<QStringList>& srcFileNames = std::nullopt);
    // A free name made of the title (then "_001", …) and the extension of `srcFilePath`.
    static QString getNewFileNameFromTitle(const QString& title, const QString& desFolderPath,
                                           bool isCaseSensitive,
                                           const std::optional<QString>& srcFilePath = std::nullopt,
                                           const QStringList& givenNames = {});
    // "_001" … "_999", then "_1000", …: the serial suffix of a name (none for 0).
    static QString serialSuffix(int64_t counter);
    // A free name in a folder that exists only in the store: `srcName` with the first serial suffix
    // whose compared form (from `srcNameToBeComp`) is neither registered nor already given. The
    // disk is not asked; the caller passes the compared forms already folded as the volume needs.
    static QString getNewFileNameWithNoActualFolder(const QString& srcName, const QString& srcNameToBeComp,
                                                    const QStringList& namesInDBToBeComp,
                                                    const QStringList& srcFileNames);
    // The wanted folder's path with "(1)", "(2)", … after its name: the first free one, taken
    // names being those on disk in the parent and `dbFolderNames`. Never the wanted path itself.
    static QString getNewFolderPath(const QString& folderPath, const QStringList& dbFolderNames);
    // The custom name with the first free number of `fileNameDigit` digits (1 to 6; 0: the plain
    // name first, then 1, 2, …) and the extension; taken are names on disk in the folder and the
    // registered names, which are lower-cased when the volume does not tell case.
    static QString getNewFileNameForCustom(const QString& customFileName, int32_t fileNameDigit,
                                           const QString& ext, const QStringList& registeredSubNames,
                                           const QString& desFolderPath, bool isCaseSensitive);
    // The older manager's patterns: a head with a number of `fileNameDigit` digits (the store's
    // names read here), and a head with a title-like serial.
    // `givenNames` (compared form) are names given already and not yet on disk.
    static QString getNewFileNameForQVM(const QString& fileNameHead, int32_t fileNameDigit,
                                        const QString& ext, const QString& desFolderPath,
                                        bool isCaseSensitive, const QStringList& givenNames = {});
    static QString getNewFileNameForTimeQVM(const QString& fileNameHead, const QString& ext,
                                            const QString& desFolderPath, bool isCaseSensitive,
                                            const QStringList& givenNames = {});
    // --- Counts in user-visible texts ---
    // True when the first user-interface language is Arabic ("ar", "ar-SA", …).
    static bool isArabicLanguage(const QStringList& uiLanguages);
    static bool isArabicLanguage();
    // The number in the digits of the locale (Arabic-Indic in an Arabic locale), without group
    // separators; plain decimal when the locale gives no text.
    static QString arabicToIndia(int64_t number, const QLocale& locale);
    static QString arabicToIndia(int64_t number);

    // True when the new name differs from the old one in letter case only.
    static bool isOnlyCaseConversion(const QString& oldString, const QString& newString);
};

// The highest serial number of every title among one folder's names, read once from the disk and
// the store and kept up to date with the names added since: the answer of
// FileUtility::getMaxSNUnderDesFolder for a run that puts many contents into one folder, without
// listing the folder again for each of them.
class FolderSerials {
public:
    // None when the folder cannot be read.
    static std::optional<FolderSerials> read(const QString& folderPath, bool isCaseSensitive);
    // -1 when the title is not used.
    int64_t maxSerial(const QString& title) const;
    // A name now in the folder.
    void add(const QString& fileName);

private:
    explicit FolderSerials(bool isCaseSensitive) : caseSensitive(isCaseSensitive) {}
    QString keyOf(const QString& title) const;

    bool caseSensitive;
    QHash<QString, int64_t> highest;
};

} // namespace qv::reg
