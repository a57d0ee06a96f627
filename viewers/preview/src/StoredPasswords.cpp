/*
 * Hands the stored text and the suite's key to the framework, and logs through a fixed format so
 * percent signs stay literal.
 */
#include "StoredPasswords.h"

#include <qv/defaults/StoredPassword.h>

#include <syslog.h>

namespace qv::preview {

std::optional<QString> decipherStoredPassword(const QString& stored) {
    return qv::openStoredPassword(stored, qv::storedPasswordKey());
}

void systemLog(const QString& line) {
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

} // namespace qv::preview
