// The profile side's sync-folder check: the suite's one instance.
#include "qv/profiles/main/QVCloudAppDetection.h"

namespace qv::profiles {

qv::config::QVSyncClientSetting& profileSyncClientSetting() {
    return *qv::config::QVSyncClientSetting::shared();
}

} // namespace qv::profiles
