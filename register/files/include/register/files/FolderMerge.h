#pragma once
// The plan of a folder move: one record per item that is copied to the destination, with the name
// it gets there. Nothing that exists in the destination (on disk or in the store) and nothing
// planned earlier in the same run is ever overwritten; registered files take names made of their
// title and the next serial number of that title in the destination.

#include "register/files/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qv::reg {

// One item of a folder move: a file, or a folder copied as a whole.
struct MergeReturnData {
    QString srcFullPath;
    QString desFullPath; // desFolder + "/" + desName
    QString desFolder;   // the folder that receives the item (it may not exist yet)
    QString desName;
    bool isFolder = false;
    bool isNameChanged = false; // desName differs from the item's own name
    bool isRegistered = true;   // the store must follow the move
};
using MergeReturnDataPtr = std::shared_ptr<MergeReturnData>;
using MergeList = QList<MergeReturnDataPtr>;

struct MergePlan {
    ActionErr actionResult = ActErr_OK;
    std::optional<MergeList> mergeReturnData; // meaningful with ActErr_OK only
};

class FolderMerge {
public:
    // Entry points: a folder the store registers, and one it does not, into `desFolderPath` (the
    // destination parent). No list: the folder is already there (its own parent).
    static MergePlan getAllMergeFolderResult(const QString& srcFolderPath, const QString& desFolderPath,
                                             bool isCaseSensitive,
                                             const std::optional<QStringList>& srcNewNames);
    static MergePlan getMergeFolderResult(const QString& srcFolderPath, const QString& desFolderPath,
                                          bool isCaseSensitive,
                                          const std::optional<QStringList>& srcNewNames);
    // The same into a folder of the source's name that only the store holds below `desFolderPath`.
    static MergePlan getAllMergeFolderResultWithNoActualFolder(const QString& srcFolderPath,
                                                               const QString& desFolderPath,
                                                               bool isCaseSensitive);
    static MergePlan getMergeFolderResultWithNoActualFolder(const QString& srcFolderPath,
                                                            const QString& desFolderPath,
                                                            bool isCaseSensitive);
    // Building blocks; `srcNewFileNames` (compared form) grows with every name given.
    static MergePlan getUnRegFileAndFolderMoveData(const QStringList& unRegisteredFileAndFolderPaths,
                                                   const QString& desFolderPath, QStringList& srcNewFileNames,
                                                   bool isCaseSensitive);
    static MergePlan getRegFileMoveData(const QHash<QString, QStringList>& regFilePathsByTitleDic,
                                        const QString& desFolderPath, QStringList& regFilePathsInFolder,
                                        QStringList& srcNewFileNames, bool isCaseSensitive);
    static MergePlan getRegFolderMoveData(const QStringList& regFolderPathArr, const QString& desFolderPath,
                                          QStringList& srcNewFileNames, bool isCaseSensitive);
    // Every folder and file below the folder may be read (folders also written) and no file is
    // locked or busy; a home-folder change passes over hidden items.
    static ActionErr getFolderAccess(const QString& folderPath, bool isRootChange);
};

} // namespace qv::reg
