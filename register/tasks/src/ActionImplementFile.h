#pragma once

// The executor of one file action: on the scan queue a content of a scan saved and registered
// (ScanAdd), or the contents of a cancelled scan or of a scan whose registration failed undone
// (ScanCancel, ScanRegisterErrorRe); on the home queue the home application's file requests that
// change or read only the store. Reports through its delegate.

#include "TaskInfoScan.h"
#include "TaskManager.h"

namespace qv::reg {

class ActionImplementFile : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    QString className() const override { return QStringLiteral("ActionImplementFile"); }
    void doActionScan() override;
    void doActionFromDazu() override;

private:
    void searchFromDazu();
    void storeUpdateFromDazu();
    void candidatesFromDazu();
    void cancelFromDazu();
    void copyFromDazu();
    void moveFromDazu();
    void removeFromDazu();
    void renameFromDazu();
    void importFromDazu();
    void editFromDazu();
    void deleteFromDazu();
    void scanAdd();
    void scanUndo();
    void finish();
    void reportError(ActionErr code);
};

// The recognition request of a registered content, as the recognition queue takes it.
QVariantMap makeScanOCRInfo(const ActionInfo_SCAN& info);

} // namespace qv::reg
