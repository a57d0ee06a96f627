#pragma once

// The encoding of dictionaries on the bus: a binary property list. Where the writer picks an
// integer width for the offset table that the reader refuses (3, 5, 6 or 7 bytes, which happens
// between 64 KiB and 16 MiB), the same value goes as an XML property list instead; readers accept
// both.

#include <QByteArray>
#include <QVariant>

#define QV_WIRE_EXPORT __attribute__((visibility("default")))

namespace qv::appevents {

// Empty with *ok false when the value cannot be a property list.
QV_WIRE_EXPORT QByteArray toWireData(const QVariant& value, bool* ok = nullptr);

} // namespace qv::appevents
