#pragma once

// The preferences window's promise actions that ask the scan daemon and the registration engine:
// the data-folder check and change, their cancel, and a common setting changed and saved. Each
// reaches the slice's reducer through the store's promise statuses.

#include "qv/profiles/ComSetting.h"

#include "QVReduxKit/Action.h"

#include <QString>
#include <QVariant>

namespace qv::preferences::requests {

// Asks the registration engine to check a new data folder; fulfilled with the engine's code.
qv::redux::ActionPtr rootChangeCheck(const QString& rootFolder);
// Starts the change of the data folder: progress as pending values, the engine's answer at the end.
qv::redux::ActionPtr rootChange(const QString& rootFolder, qint64 moveData, bool isHaveAccess,
                                bool bDelSyncFiles = false);
// Asks the engine to stop the running change; the change ends through its own answer.
qv::redux::ActionPtr cancelRootChange();
// Starts the deletion of the kept raw scan data; the engine's answer at the end.
qv::redux::ActionPtr rawDataDel();
// Asks the engine to stop the running deletion.
qv::redux::ActionPtr cancelRawDataDel();
// One common setting changed in a copy of the slice's settings and saved by the scan daemon.
qv::redux::ActionPtr changeCommonData(const QString& keyName, const QVariant& value, qint64 updateProfile);

// The data-folder record of a path; a path on a network volume has the type 1.
qv::profiles::QVFolder folderOf(const QString& path);

} // namespace qv::preferences::requests
