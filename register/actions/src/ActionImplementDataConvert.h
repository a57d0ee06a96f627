#pragma once

// The executor of one converter item: the step of the item's kind runs against the converter's
// receiver, and its outcome is reported once; a started item runs to its end.

#include "TaskInfoDataConvert.h"
#include "TaskManager.h"

namespace qv::reg {

class ActionImplementDataConvert : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    QString className() const override { return QStringLiteral("ActionImplementDataConvert"); }
    void doActionDataConvert() override;

private:
    ActionErr createFolder();
    ActionErr linkAliasFolder();
    ActionErr linkFolder();
    ActionErr convertOrganizer();
    ActionErr convertNomiro();
    ActionErr convertFile();
    ActionErr convertReceipt();
    ActionErr checkFolderAllocation();
    ActionErr countFolderAllocation();

    template <class Record> std::shared_ptr<Record> parameterOf() const;
    // Sets the record's destination folder from its parent folder; the failure code, else OK.
    ActionErr destinationFolder(ActionInfoDataConverter& record, ActionErr logError, const QString& lineTail);
    void requestRecognition(ActionInfoDataConverter& record, const QString& path);
};

} // namespace qv::reg
