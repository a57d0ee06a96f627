#pragma once

namespace qv::profiles {

// Installs the detail-settings and other-options windows' controllers in the profile window factory.
void installDetailWindows();

} // namespace qv::profiles
