// The folder tree following the changes the registration engine reports: scanned data, registers,
// moves and removals.
#include "FolderTreeInternal.h"
#include "FolderVerbs.h"
#include "dazu/state/QVFolderReducer.h"

namespace qv::dazu::folderverbs {

using redux::ActionStatus;
using namespace foldertree;
namespace Key = QVSidebarItemKey;

QVFoldersModel updateScannedData(QVFoldersModel m, const Action&) {
    return m;
}
QVFoldersModel updateFolder(QVFoldersModel m, const Action&) {
    return m;
}
QVFoldersModel move(QVFoldersModel m, const Action&) {
    return m;
}
QVFoldersModel remove(QVFoldersModel m, const Action&) {
    return m;
}

} // namespace qv::dazu::folderverbs
