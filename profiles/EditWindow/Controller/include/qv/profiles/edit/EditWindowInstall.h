#pragma once

namespace qv::profiles {

// Makes the entry controller's edit window the profile edit window of this folder.
void installEditWindows();

} // namespace qv::profiles
