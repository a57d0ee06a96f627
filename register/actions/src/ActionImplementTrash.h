#pragma once

// The executor of the home application's trash actions on one content each: putting it back
// where it came from, and deleting it from the trash for good. Reports through its delegate.

#include "TaskManager.h"

namespace qv::reg {

class ActionImplementTrash : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    QString className() const override { return QStringLiteral("ActionImplementTrash"); }
    void doActionFromDazu() override;
    // The kinds this executor carries out.
    static bool isBuiltKind(int64_t kind);

private:
    void putBack();
    void deleteFromTrash();
    // Queues the recognition of a returned content whose recognition was under way.
    void recogniseAgainIfUnfinished(const QString& objID);
    void finish();
    void reportError(ActionErr code);
};

} // namespace qv::reg
