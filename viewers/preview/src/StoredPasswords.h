#pragma once

// The framework's two small services of the platform: stored passwords deciphered (in memory only,
// never logged) with the suite's password key, and lines for the system log.

#include <QString>

#include <optional>

namespace qv::preview {

std::optional<QString> decipherStoredPassword(const QString& stored);
void systemLog(const QString& line);

} // namespace qv::preview
