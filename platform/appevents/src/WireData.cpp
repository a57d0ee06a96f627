#include "qv/appevents/WireData.h"

#include "qv/plist/QtPlist.h"

namespace qv::appevents {

QByteArray toWireData(const QVariant& value, bool* ok) {
    bool encoded = false;
    QByteArray data = plist::toPlistData(value, plist::Format::Binary, &encoded);
    if (encoded && data.size() >= 32) {
        const auto offsetWidth = quint8(data.at(data.size() - 26));
        const auto refWidth = quint8(data.at(data.size() - 25));
        auto readable = [](quint8 w) { return w == 1 || w == 2 || w == 4 || w == 8; };
        if (!readable(offsetWidth) || !readable(refWidth))
            data = plist::toPlistData(value, plist::Format::Xml, &encoded);
    }
    if (ok) *ok = encoded;
    return encoded ? data : QByteArray();
}

} // namespace qv::appevents
