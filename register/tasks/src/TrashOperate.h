#pragma once

// The file side of removing contents: into the home folder's trash (".Trash/<2>/<id>" below the
// home folder), back out of it, and for good. Each operation plans its file changes into the
// caller's file transaction, which commits them together with the store change.

#include "TaskInfoFromDazu.h"

#include "register/files/Errors.h"
#include "register/files/FileTransaction.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::reg {

struct RemoveCheck {
    ActionErr actRes = ActErr_OK;
    std::optional<QString> contentID;
    std::optional<QStringList> filePaths;
};

struct TrashDeleteData {
    ActionErr actRes = ActErr_OK;
    std::optional<QString> contentID;
    std::optional<int64_t> docType;
    QString contentFolderPathInTrash;
};

struct TrashReturnData {
    ActionErr actRes = ActErr_OK;
    QStringList returnedFileNames;
    QString returnDesFolderPath;
    QStringList filePathsInTrash;
};

class RemoveOperate {
public:
    // The content of "_inFileID": its id and its files in store order.
    static RemoveCheck checkRemoveActionInfo(const ActionInfo& info);
    // Plans the content's files into its trash folder under their own names (the folder is made
    // now; removeEmptyTrashFolder takes it away again when the plan does not run).
    static ActionErr moveContentToTrash(const QStringList& filePaths, const QString& contentID,
                                        FileTransaction& t);
    // Plans the removal for good: the listed files (regular files only) when `withFiles`, and the
    // content's managed folders.
    static void removeContentFiles(const QStringList& filePaths, const QString& contentID, bool withFiles,
                                   FileTransaction& t);
};

class TrashOperate {
public:
    static TrashDeleteData getDeleteFromTrashActionDatas(const ActionInfo& info);
    // Plans the removal of the content's trash folder.
    static void deleteFilesInTrash(const QString& contentFolderPathInTrash, FileTransaction& t);
    // Plans the content's files out of the trash into its folder, named by the title's next
    // serials.
    static TrashReturnData returnFromTrash(const ActionInfo& info, FileTransaction& t);
    // Removes the content's trash folder and its two-character folder when they hold nothing.
    static void removeEmptyTrashFolder(const QString& contentFolderPathInTrash);
};

} // namespace qv::reg
