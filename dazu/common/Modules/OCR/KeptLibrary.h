#pragma once

// Libraries of the suite bound at run time from its library folder and kept loaded.

#include <QString>

namespace qv::dazu {

// The suite's library folder: $QV_LIBRARY_DIR when set, else the lib folder beside the program.
QString suiteLibraryFolder();

// The library at `path`, loaded with its symbols kept to itself on the first call and kept until the
// process ends, so nothing ever unloads code another thread may be running; null (logged) when no
// file is there or it does not load. Thread-safe.
void* loadKeptLibrary(const QString& path);

} // namespace qv::dazu
