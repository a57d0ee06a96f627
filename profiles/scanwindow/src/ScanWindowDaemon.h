#pragma once

// What the scan window tells the scan daemon, kept apart from the window's headers.

#include "QVReduxKit/Action.h"
#include "qv/profiles/Profile.h"

#include <QString>

namespace qv::profiles::scanwindow {

// The promise action that switches the scan window to scanner `serialNo` through the daemon: it
// reports 1 while the switch runs, then the daemon's reply as {"ErrorCode", "DeviceSerialNo",
// "Profiles", "Devices", "NoProfileNotice"}, which the common reducer folds; a failed request
// fails with its error code.
qv::redux::ActionPtr changeDeviceAction(const QString& serialNo);

// The daemon keeps `profileID` as the current profile of scanner `serialNo`; a refusal is logged.
void tellCurrentProfile(const QString& serialNo, const QString& profileID);

} // namespace qv::profiles::scanwindow
