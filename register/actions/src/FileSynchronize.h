#pragma once

// The comparison of the registered folder trees with the disk, for the sync task managers: a
// register scan lists the folders and files the store does not know yet (the JPEG pages of a
// ".qvjpgs" folder as one set, a bookmarked file found in a folder by its content), a delete scan
// the registered contents and folders whose files are gone. Each scan gives its own result and
// watches the cancel flag of its caller; scans run one at a time. Nothing is changed anywhere.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace qv::reg {

struct FileSyncScan {
    QStringList arrRegisterFolder;
    QStringList arrRegisterFile;
    QList<QPair<QString, QStringList>> dicQvJpgsFile; // set folder -> its new ".jpg" files, found order
    QList<QPair<QString, QString>> dicBookmarkObjId;  // bookmarked content -> the folder its file is in
    QStringList arrDeleteContentId;
    QStringList arrDeleteFolderId;
    // Registered items whose files could not be looked at (no permission, input/output errors, a
    // stale share): kept, and reported in the log.
    QStringList arrKept;
    bool canceled = false;
};

class FileSynchronize {
public:
    // Every top root folder (one inside another is walked with it), or the registered folder of
    // the object id.
    static FileSyncScan startSynchronize(const std::optional<QString>& folderID,
                                         const std::atomic<bool>& bCancel);
    // Every root folder whose volume is there, or the registered folder of the object id. A file is
    // gone only when the system says "no such file" while its volume is mounted and its root folder
    // is present.
    static FileSyncScan startSynchronizeDelete(const std::optional<QString>& folderID,
                                               const std::atomic<bool>& bCancel);
};

} // namespace qv::reg
