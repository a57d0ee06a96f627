#pragma once

// What the Basic page sends the daemon of a chosen data folder.

#include "qv/profiles/ComSetting.h"

#include <QString>

namespace qv::preferences::requests {

// The data-folder record of a path; a path on a network volume has the type 1.
qv::profiles::QVFolder folderOf(const QString& path);

} // namespace qv::preferences::requests
