#pragma once

// Whether a value holds a dictionary, told inline: QVariant::typeId() and metaType() are calls into
// Qt, which a loop over a long list of records pays on every element.

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

namespace qv::plist {

inline bool isDictionary(const QVariant& value) {
    const QtPrivate::QMetaTypeInterface* type = value.data_ptr().typeInterface();
    constexpr QMetaType map = QMetaType::fromType<QVariantMap>();
    // The same type can have more than one description: the one in hand first, then by id.
    return type == map.iface() || (type && QMetaType(type) == map);
}

} // namespace qv::plist
