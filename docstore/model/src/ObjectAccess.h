#pragma once
// Internal access to object state for the store's own code.

#include "QVDBManager/ManagedObject.h"

namespace qv::db {

struct ObjectAccess {
    static qint64 key(const ManagedObject& o) { return o.pk_; }
};

namespace detail {
// What an attribute holds while unset or stored as NULL: false, 0 or 0.0 for the scalar types,
// no value for the others.
QVariant attributeDefault(const AttributeDescription& a);
} // namespace detail

} // namespace qv::db
