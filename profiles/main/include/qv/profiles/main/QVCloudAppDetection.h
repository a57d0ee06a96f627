#pragma once

// Profiles that save into the local folder of a cloud-storage service's sync client use the
// suite's one sync-folder check (shared with the scan daemon and the quick menu), which asks the
// suite's cloud-client detection.
//
// Cloud service kinds: 0 none (an ordinary application, by path and bundle identifier), 1 Dropbox,
// 3 Google Drive, 4 OneDrive.

#include "QVSyncClientSetting.h"

namespace qv::profiles {

qv::config::QVSyncClientSetting& profileSyncClientSetting();

} // namespace qv::profiles
