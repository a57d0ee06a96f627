#pragma once

#include <QStringList>

#include <functional>

namespace qv::profiles {

// Makes the entry controller's edit and add-profile windows those of this folder. The edit windows
// start the application's data converter with `launchConverter` (none: they start nothing).
void installEditWindows(std::function<void(const QStringList& arguments)> launchConverter = {});

} // namespace qv::profiles
