#pragma once

// The disk side of the home application's folder requests: the checks a new or renamed folder
// must pass against the store and the disk, and the change on disk itself, which never replaces
// anything. The store side follows in the executor; a failed store change puts the disk back.

#include "TaskInfoFromDazu.h"

#include "register/files/ExportRecords.h"
#include "register/files/FolderMerge.h"

#include <atomic>
#include <functional>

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

    // ---- user-data export and import ----
    using DataProgress =
        std::function<void(int64_t done, int64_t total, const std::optional<QVariantMap>& data)>;
    using Probe = std::function<bool()>;
    // Milliseconds of a steady clock; tests replace it (empty: the real one).
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);
    static int64_t clockMs();
    // Test hook: a run counts as paused once it handled this many contents (negative: never).
    static void setPauseAfterContents(int64_t contents);
    static bool pauseHookReached(int64_t handledInRun);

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
