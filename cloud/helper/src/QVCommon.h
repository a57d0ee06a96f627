#pragma once

// The sign-out helper's start modes.

#include <QString>

namespace qv::cloud::helper {

// The argument the suite's uninstaller starts the helper with.
inline const QString UnInstall_Mode = QStringLiteral("-uninstall");

// The helper's exit status: 0 signed out (or nothing to sign out), 1 signed out here although the
// service did not confirm the delete of this computer's registration, 2 the local sign-out failed.
enum class ExitStatus : int { done = 0, serviceRefused = 1, localFailed = 2 };

} // namespace qv::cloud::helper
