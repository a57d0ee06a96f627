#pragma once

// The executor of the home application's folder requests: one folder action of the store (and of
// the disk, for the kinds that change folders there), reported once to its manager.

#include "FolderOperate.h"
#include "TaskInfoFromDazu.h"
#include "TaskManager.h"

namespace qv::reg {

class ActionImplementFolder : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    QString className() const override { return QStringLiteral("ActionImplementFolder"); }
    void doActionFromDazu() override;
    // A folder that appeared in a registered folder, the closing count of a folder update, and a
    // folder that has gone (ActionImplementFileSync.cpp).
    void doActionFileSync() override;
    void doActionFileSyncDel() override;
    // The folder kinds this executor carries out from the home application.
    static bool isBuiltKind(int64_t kind);

private:
    void fail(const char* log, ActionErr code);
    // Each false when the action already reported its end (an error or the cancel).
    bool move(ActionInfo& record);
    bool remove(ActionInfo& record);
    // The home folder's check and change, and the user folders (ActionImplementFolderRoot.cpp).
    bool rootChangeCheck(ActionInfo& record);
    bool rootChange(ActionInfo& record);
    bool userFolderAdd(ActionInfo& record);
    bool userFolderRootAdd(ActionInfo& record);
    void userFolderOrder(ActionInfo& record);
    bool userFolderRemove(ActionInfo& record);
    bool canceled();
    FolderOperate::Progress progressRelay();
    // The user-data export and import with their checks; false when the action already reported
    // its end (an error, the cancel or the pause).
    bool userData(FolderActionType kind, ActionInfo& record);
    bool contentsExport(ActionInfo& record);
    bool contentsImport(ActionInfo& record);
    bool paused();
    FolderOperate::DataProgress dataProgressRelay();
};

} // namespace qv::reg
