/*
 * Encodes a value as a binary property list; on failure the result is empty and *ok is false.
 */
#include "qv/appevents/WireData.h"

#include "qv/plist/QtPlist.h"

namespace qv::appevents {

QByteArray toWireData(const QVariant& value, bool* ok) {
    bool encoded = false;
    QByteArray data = plist::toPlistData(value, plist::Format::Binary, &encoded);
    if (ok) *ok = encoded;
    return encoded ? data : QByteArray();
}

} // namespace qv::appevents
