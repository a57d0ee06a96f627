#pragma once

// Has the profile window of `windowMode` (a profile window id: the edit window for EditProfile, the
// add window for the others) refresh its application choices; nothing for a number that is no
// window id. Kept apart from the preferences controller: the profile windows' actions bring their
// own error record along.

#include <QtGlobal>

namespace qv::preferences {

void refreshProfileWindowApplications(qint64 windowMode);

} // namespace qv::preferences
