#pragma once

// What a value holds, told inline: QVariant::typeId() and metaType() are calls into Qt, which a loop
// over a long list of records pays on every value.

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

namespace qv::plist {

template <typename T> bool holds(const QVariant& value) {
    const QtPrivate::QMetaTypeInterface* type = value.data_ptr().typeInterface();
    constexpr QMetaType wanted = QMetaType::fromType<T>();
    // A type can have more than one description: the one in hand first, then by id.
    return type == wanted.iface() || (type && QMetaType(type) == wanted);
}

inline bool isDictionary(const QVariant& value) {
    return holds<QVariantMap>(value);
}

} // namespace qv::plist
