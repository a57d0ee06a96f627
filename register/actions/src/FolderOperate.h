#pragma once

// The disk side of the home application's folder requests: the checks a new or renamed folder
// must pass against the store and the disk, and the change on disk itself, which never replaces
// anything. The store side follows in the executor; a failed store change puts the disk back.

#include "TaskInfoFromDazu.h"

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
};

} // namespace qv::reg
