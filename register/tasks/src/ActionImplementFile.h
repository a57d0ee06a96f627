#pragma once

// The executor of one scan action: a content of a scan saved and registered (ScanAdd), or the
// contents of a cancelled scan or of a scan whose registration failed undone (ScanCancel,
// ScanRegisterErrorRe). Runs on the scan queue and reports through its delegate.

#include "TaskInfoScan.h"
#include "TaskManager.h"

namespace qv::reg {

class ActionImplementFile : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    void doActionScan() override;

private:
    void scanAdd();
    void scanUndo();
    void finish();
    void reportError(ActionErr code);
};

// The recognition request of a registered content, as the recognition queue takes it.
QVariantMap makeScanOCRInfo(const ActionInfo_SCAN& info);

} // namespace qv::reg
