#pragma once

// The disk side of the home application's folder requests: the checks a new or renamed folder
// must pass against the store and the disk, and the change on disk itself, which never replaces
// anything. The store side follows in the executor; a failed store change puts the disk back.

#include "TaskInfoFromDazu.h"

#include "register/files/ExportRecords.h"
#include "register/files/FolderMerge.h"

#include <atomic>
#include <functional>

#include <QHash>
#include <QList>

#include <QString>

namespace qv::reg {

class FolderOperate {
public:
    // What a folder request changes on disk once its checks passed.
    struct Plan {
        ActionErr code = ActErr_OK;
        QString oldPath;        // rename: the folder's path now
        QString newPath;        // the new folder's path
        bool storeOnly = false; // a rename of an alias record: the disk is left alone
    };
    // The longest full path a folder may have, in UTF-16 units.
    static constexpr qsizetype kMaxFolderPath = 180;

    // A name that fits one component: not empty, not "." or "..", no "/", at most 255 bytes.
    static bool isValidFolderName(const QString& name);

    // A new folder "_inFolderName" in "_inDSTFolderID": checked, then made on disk.
    static Plan createNewFolder(const ActionInfo& info);
    // Folder "_inFolderID" renamed to "_inFolderName": checked, then renamed on disk (alias
    // records: checked only). ActErr_NoNeedToOperate for the name it has.
    static Plan renameFolder(const ActionInfo& info);
    // Puts the disk back after a failed store change.
    static void rollbackAddFolder(const Plan& plan);
    static void rollbackRenameFolder(const Plan& plan);

    using Progress = std::function<void(int64_t done, int64_t total)>;
    // What a folder move did on disk: the copies made so far (the whole plan on success), the
    // source folder to delete once the store follows, and the destination volume's case rule.
    struct MoveResult {
        ActionErr Error = ActErr_OK;
        std::optional<QString> oldFolderPath;
        std::optional<MergeList> successedFiles;
        bool isCaseSensitive = false;
    };
    // Folder "_inFolderID" copied into "_inDSTFolderID", merged with what is there; never
    // replaces anything. A failure or a cancel (read after each item) removes the copies again.
    static MoveResult moveFolder(const ActionInfo& info, const std::atomic<bool>& bCancel,
                                 const Progress& progress);
    // Deletes the copies of a move: on a failed store change, and on a cancel (which answers
    // ActErr_CancelOK, or ActErr_CancelError when a copy stays).
    static void rollbackMoveFolder(const MergeList& info);
    static ActionErr cancelMoveFolder(const MergeList& info);
    // Deletes the source of a finished move.
    static void deleteMovedFolder(const QString& folderPath);
    // Whether a volume tells upper from lower case; tests replace the probe.
    using CaseProbe = std::function<bool(const QString& folderPath)>;
    static void setCaseSensitivityProbe(CaseProbe probe); // empty: the volume is probed

    // Takes every document of folder "_inFolderID" and its sub-folders out: into the trash, or for
    // good on a network home or folder. `subRegFolderPaths`: the folder and its registered
    // sub-folders. Each document is recorded as it goes; one that cannot be taken out whole stops
    // the removal with the earlier ones done.
    struct RemoveResult {
        ActionErr actionRes = ActErr_OK;
        QStringList subRegFolderPaths;
    };
    static RemoveResult moveFolderSubContentToTrash(ActionInfo& info, const std::atomic<bool>& bCancel,
                                                    const Progress& progress);
    // Deletes the folders a removal left empty (or holding only ".DS_Store"), deepest first.
    static void deleteRemovedFolder(const QStringList& allSubFoldersInDB);

    // ---- Home folder change ----
    // May "_inPath" become the home folder? The first failing check's code, else ActErr_OK.
    static ActionErr changeRootFolderCheck(const ActionInfo& info);
    // Copies the old home's trash folder to "<newSaveFolder>/.Trash" (one there goes first); the
    // old one stays until the whole change has succeeded. ActErr_OK when there is none.
    static ActionErr changRootActionMoveTrash(const QString& oldTrashFolder, const QString& newSaveFolder);
    // The new home is a registered folder inside the old one: the documents outside it lose their
    // companion files, trash folders and learned text. Never reads the cancel flag.
    static ActionErr changeSaveFolder_ParentFolder2ChildFolder(const ActionInfo& info,
                                                               const Progress& progress);
    using BookmarkList = QList<QHash<QString, QString>>;
    // What the general change did on disk, for the store step, the undo and the clean-up.
    struct RootChangeResult {
        ActionErr errorCode = ActErr_OK;
        // The new ".Trash" first, then every item copied from the old home.
        std::optional<MergeList> successedItemDatas;
        std::optional<QVariantMap> registerDic;         // the walk of the new home
        std::optional<QVariantList> registerfiles;      // its files, with their attributes
        std::optional<QVariantMap> registerFileAttr;    // by "fileID"
        std::optional<QList<MergeList>> folderMoveInfo; // one list per top-level folder of the old home
        std::optional<MergeList> fileMoveInfo;          // the files directly in the old home
        QList<int64_t> progressData;                    // (count reached, total)
    };
    // Registers what lies in "_inPath" (thumbnails and attributes) and, when "_inMoveData" asks for
    // it and the folders are unrelated, copies the old home's items into it under free names. Only
    // adds: the old home stays as it was.
    static RootChangeResult changeSaveFolder(const ActionInfo& info, const std::atomic<bool>& bCancel,
                                             const std::optional<BookmarkList>& bookMarkInfoDics,
                                             const Progress& progress);
    // Undo the file step of a home change: the copies (the new ".Trash" first) and the thumbnails
    // of the registered files. The cancel answers ActErr_CancelError when a copy stays.
    static void rollbackRootChange(const QVariantList& registerDataArr, const MergeList& successedItemDatas);
    static ActionErr cancelRootChange(const QVariantList& registerDataArr,
                                      const MergeList& successedItemDatas);
    // Deletes from the old home exactly the items the change copied (the ".Trash" entry and items
    // passed over stay), then the folders this left empty; never the home folder itself nor its
    // ".localized" folder. Hidden items go only when they may be read and written.
    static void deleteSaveFolderItems(const QString& srcSaveFolder, const MergeList& copied);

    // ---- User folders ----
    struct UserFolderInfos {
        ActionErr res = ActErr_OK;
        QVariantMap folderDicInfo;
        QVariantList fileDicInfo;
    };
    // The walk of the folder "_inPath" to register in place, without the root folders inside it; a
    // folder the tree of another root already registers gives only "userChildIgnore".
    static UserFolderInfos getUserFolderInfos(const ActionInfo& info, const std::atomic<bool>& bCancel);
    // Deletes the engine's own files (companions, trash folders, learned text) of the documents of
    // a released user folder (content id to its record); the user's files stay.
    static void removeUserFolder(const QVariantMap& infos, const Progress& progress);
    // ---- user-data export and import ----
    using DataProgress =
        std::function<void(int64_t done, int64_t total, const std::optional<QVariantMap>& data)>;
    using Probe = std::function<bool()>;
    // Milliseconds of a steady clock; tests replace it (empty: the real one).
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);
    static int64_t clockMs();
    // Test hook: a run that handled this many contents waits, once its progress is out, until the
    // user pauses or cancels it (negative: never), so that a request on the bus meets it there.
    static void setHoldAfterContents(int64_t contents);
    static void holdHook(int64_t handledInRun, bool& held, const Probe& isCancel, const Probe& userPause);

    // What an export still has to write: the folders with the contents not yet in the archive and
    // each such content's document type, in export order.
    struct ExportPlan {
        ActionErr actionErr = ActErr_OK;
        std::optional<QList<Data_Folder>> exportFolderData;
        std::optional<QList<std::pair<QString, int64_t>>> contentIDAndTypeDic;
    };
    static ExportPlan exportContinueDataArrange(const std::optional<JsonData_ExportInfo>& pauseExportInfo,
                                                const std::optional<QString>& expFolderObjID,
                                                const Probe& isCancel, const Probe& isPause);
    // The export of "_inFolderObjID" into "_inFilePath" + "~", new or continued from
    // `pauseExportInfo`; the archive moves to "_inFilePath" once complete.
    static ActionErr contentExpImp_Export(ActionInfo& info,
                                          const std::optional<JsonData_ExportInfo>& pauseExportInfo,
                                          const DataProgress& progress, const Probe& isCancel,
                                          const Probe& isPause);
    // 0 nothing to continue, 1 can continue, 2 archive or folder gone, 4 too little space.
    static int32_t checkExpContinue(ActionInfo& info);
    static ActionErr calculateSize(ActionInfo& actionInfo, const Probe& isCancel,
                                   const DataProgress& progress);

    static ActionErr contentExpImp_Import(ActionInfo& info, JsonData_ExportInfo& exportInfo,
                                          const DataProgress& progress, const Probe& isCancel,
                                          const Probe& isPause);
    // 0 nothing, 1 can continue, 2 broken, 3 destination gone, 4 too little space.
    static int32_t checkImpContinue(ActionInfo& info);
    static ActionErr checkMergeState(ActionInfo& info, const Probe& isCancel);
};

} // namespace qv::reg
