#pragma once

// The file side of a scan: the check of a content's record, the plan that puts its files into
// their managed folders and its save folder (run with the store change through the file journal),
// the save of scans that are not registered, and the undo of finished contents.

#include "TaskInfoScan.h"

#include "register/files/Errors.h"
#include "register/files/FileJournal.h"
#include "register/files/FileTransaction.h"

#include <QString>
#include <QStringList>

namespace qv::reg {

// The engine's journal in the shared store; null when the store cannot be opened.
FileJournal* engineJournal();

class ContentOperate {
public:
    // The record is complete and usable: fields, naming, application path, save folder and pages.
    static ActionErr checkScanValue(ActionInfo_SCAN& info);
    // Plans every file of the record into `t` and rewrites the record's paths to their places.
    // Folders the files go into are made here; nothing else changes until the plan runs.
    static ActionErr planAllFileFromScan(ActionInfo_SCAN& info, FileTransaction& t);
    // Copies the document files into the save folder under free names (journalled, no store change).
    static ActionErr saveFileFromScan(ActionInfo_SCAN& info);
};

// What undoing registered contents needs from the store: their files, read before the change.
struct RegisteredContents {
    QStringList contentIDs;
    QStringList registeredFilePaths;
};

class CancelOperate {
public:
    // Deletes each listed file that exists; failures are logged and skipped.
    static void cancelSavedFiles(const QStringList& savedFilePaths);
    // The content identifiers and file paths of the listed contents' saved changes.
    static RegisteredContents getCancelRegisteredContentInfos(const QVariantList& contentInfo);
    // Removes the contents from the store with their files and managed folders, together.
    static ActionErr removeRegisteredContents(const QVariantList& contentInfo,
                                              const RegisteredContents& contents,
                                              QVariantList* outContentInfo);
};

class RollbackOperate {
public:
    // Deletes the record's page files that lie directly in its save folder, then its managed files.
    static void rollbackScanAdd(const ActionInfo_SCAN& info, bool isCopyImageFile);
};

// Whether `path` is a real folder (no symbolic link) strictly inside the engine's work folders, the
// only place a scan's working folder may be removed from.
bool isRemovableWorkingFolder(const QString& path);

} // namespace qv::reg
