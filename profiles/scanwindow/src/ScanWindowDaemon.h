#pragma once

// What the scan window tells the scan daemon, kept apart from the window's headers.

#include <QString>

namespace qv::profiles::scanwindow {

// The daemon keeps `profileID` as the current profile of scanner `serialNo`; a refusal is logged.
void tellCurrentProfile(const QString& serialNo, const QString& profileID);

} // namespace qv::profiles::scanwindow
