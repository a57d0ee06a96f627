#pragma once

// The suite's own desktop entries (<share>/applications, beside its other resources): the desktop
// entries of its programs as the install step puts them into the user's applications folder. They
// stand in where the desktop knows no program for a type, and name a suite program the desktop has
// not been told of yet.

#include <gio/gdesktopappinfo.h>

#include <string>
#include <vector>

namespace qv::workspace::detail {

// The folder of the suite's entries.
std::string suiteEntriesFolder();
// The suite's entries that open the content type (GIO's name for it), in the order of their ids.
// The caller unrefs them.
std::vector<GDesktopAppInfo*> suiteEntriesForType(const char* contentType);
// The desktop's entry of this desktop id, else the suite's own of that id; an absolute path names
// an entry file. Null when there is none. The caller unrefs it.
GDesktopAppInfo* entryOf(const std::string& desktopId);

} // namespace qv::workspace::detail
