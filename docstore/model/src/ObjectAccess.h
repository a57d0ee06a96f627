#pragma once
// Internal access to object state for the store's own code.

#include "QVDBManager/ManagedObject.h"

namespace qv::db {

struct ObjectAccess {
    static qint64 key(const ManagedObject& o) { return o.pk_; }
};

} // namespace qv::db
