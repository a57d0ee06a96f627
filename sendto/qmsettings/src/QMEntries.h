#pragma once

// Rules on application entries that several files of the settings library share.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace qv::qmsettings {

// Two entries name the same application: equal type and command number and, where both have
// one, the same bundle identifier ignoring case.
bool sameApplication(const QVariantMap& a, const QVariantMap& b);

// The value as a list, or an empty list for any other type.
QVariantList listOf(const QVariant& value);

// The recommendation list key of a supported document type 1 to 4, or nothing.
QString recommendKey(int supportDocType);

} // namespace qv::qmsettings
