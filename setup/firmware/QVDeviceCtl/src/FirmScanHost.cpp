#include "qv/firmware/FirmScanHost.h"

#include "qv/firmware/FirmCommon.h"

namespace qv::firmware {

bool FirmScanHost::logMode() {
    return qv::firmware::logMode();
}

} // namespace qv::firmware
