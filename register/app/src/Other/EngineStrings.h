#pragma once

// The engine's localised texts: date patterns of titles and file names and the other texts the
// engine shows or writes.

#include <QString>

namespace qv::reg {

// The text for the key in the user's language; empty (and logged once) when no table has one.
QString localizedString(const QString& key);

} // namespace qv::reg
