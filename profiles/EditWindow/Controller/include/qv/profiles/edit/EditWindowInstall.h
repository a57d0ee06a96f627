#pragma once

namespace qv::profiles {

// Makes the entry controller's edit and add-profile windows those of this folder.
void installEditWindows();

} // namespace qv::profiles
