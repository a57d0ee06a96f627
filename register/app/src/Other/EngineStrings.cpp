/*
 * Passes the engine's text lookups on to the shared string tables.
 */
#include "EngineStrings.h"

#include "qv/strings/LocalizedString.h"

namespace qv::reg {

QString localizedString(const QString& key) {
    return qv::strings::localizedString(key);
}

} // namespace qv::reg
