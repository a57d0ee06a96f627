#pragma once

// The executor of the home application's label requests: one change or listing of the store's
// labels through the label handle, reported once to its manager.

#include "TaskInfoFromDazu.h"
#include "TaskManager.h"

namespace qv::reg {

class ActionImplementLabel : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    QString className() const override { return QStringLiteral("ActionImplementLabel"); }
    void doActionFromDazu() override;
};

} // namespace qv::reg
