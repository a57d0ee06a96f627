#pragma once

// The encoding of dictionaries on the bus: a binary property list.

#include <QByteArray>
#include <QVariant>

#define QV_WIRE_EXPORT __attribute__((visibility("default")))

namespace qv::appevents {

// Empty with *ok false when the value cannot be a property list.
QV_WIRE_EXPORT QByteArray toWireData(const QVariant& value, bool* ok = nullptr);

} // namespace qv::appevents
