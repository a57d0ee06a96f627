#pragma once

// Start-up of a program that shows the scan window: the profile window factory gets its controller.

namespace qv::profiles {

void installScanWindows();

} // namespace qv::profiles
