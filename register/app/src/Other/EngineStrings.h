#pragma once

// The engine's localised string table (Localizable.plist among its resources): date patterns of
// titles and file names and the other texts the engine shows or writes.

#include <QString>

namespace qv::reg {

QString localizedStringsPath();
// The table's text for the key; the key itself when the table has none.
QString localizedString(const QString& key);

} // namespace qv::reg
