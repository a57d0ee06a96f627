#pragma once
// The verbs of the folder reducer: each takes the slice and the action and returns the new slice,
// with the manager lock held by the reducer call.

#include "dazu/state/QVFolder.h"

#include "QVReduxKit/Action.h"

namespace qv::dazu::folderverbs {

using redux::Action;

// Loading the tree. `inPlace` is set when the load changed no node but giving folders without a
// child list an empty one.
QVFoldersModel initState(QVFoldersModel m, const Action& action);
QVFoldersModel loadChildren(QVFoldersModel m, const Action& action, bool& inPlace);
// The simple folder requests.
QVFoldersModel create(QVFoldersModel m, const Action& action);
QVFoldersModel rename(QVFoldersModel m, const Action& action);
QVFoldersModel order(QVFoldersModel m, const Action& action);
// `inPlace` is set unless a folder's open state changed.
QVFoldersModel changeFolderIsExpand(QVFoldersModel m, const Action& action, bool& inPlace);
QVFoldersModel removeFromTrash(QVFoldersModel m, const Action& action);
// User folders.
QVFoldersModel createUserFolder(QVFoldersModel m, const Action& action);
QVFoldersModel createUserRootFolder(QVFoldersModel m, const Action& action);
QVFoldersModel removeUserFolder(QVFoldersModel m, const Action& action);
// User-data export and import.
QVFoldersModel exportUserData(QVFoldersModel m, const Action& action);
QVFoldersModel importUserData(QVFoldersModel m, const Action& action);
// Changes the engine reports: scans, registers, moves and removals.
QVFoldersModel updateScannedData(QVFoldersModel m, const Action& action);
QVFoldersModel updateFolder(QVFoldersModel m, const Action& action);
QVFoldersModel move(QVFoldersModel m, const Action& action);
QVFoldersModel remove(QVFoldersModel m, const Action& action);

// Long operations: Initializing shows progress, Pending keeps the progress dictionary. True when
// the status was one of the two and `flag`/`progressInfo` were written.
bool progressStep(const Action& action, bool& flag, QVariantMap& progressInfo);

} // namespace qv::dazu::folderverbs
