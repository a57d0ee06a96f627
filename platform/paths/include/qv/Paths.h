#pragma once

// Where the suite keeps its files on Linux. Qt-free, so compute libraries can use it too.
//
//   Application Support  -> $XDG_DATA_HOME             (~/.local/share)
//   Preferences          -> $XDG_CONFIG_HOME           (~/.config)
//   Logs                 -> $XDG_STATE_HOME            (~/.local/state)
//   Caches               -> $XDG_CACHE_HOME            (~/.cache)
//   small temp and locks -> $XDG_RUNTIME_DIR/quvindra  (0700, per user)
//   large work files     -> $XDG_CACHE_HOME/Quelt/Quvindra Zove/Work (0700)
//
// Every function returns an absolute path without a trailing slash. Nothing is created unless the
// function says so.

#include <string>
#include <vector>

namespace qv::paths {

std::string homeDir();
std::string dataHome();
std::string configHome();
std::string stateHome();
std::string cacheHome();
std::vector<std::string> configDirs(); // machine-wide, $XDG_CONFIG_DIRS
std::vector<std::string> dataDirs();   // machine-wide, $XDG_DATA_DIRS

// The user's first application-support folder (the platform's "Application Support").
std::string applicationSupportDir();
// <application support>/Quelt/Quvindra Zove: the suite's settings folder.
std::string suiteSupportDir();
// The folder holding the preference domains and suites (one plist each).
std::string preferencesDir();
// The suite's log folder.
std::string logsDir();
// The suite's cache folder.
std::string cachesDir();

// Per-user 0700 folder for small temporary files and locks (created, mode checked).
std::string runtimeDir();
// Per-user 0700 folder for large work files such as page images (created).
std::string workDir();

// Creates path and its parents; the last component gets `mode`. True when the folder exists after.
bool ensureDir(const std::string& path, unsigned mode = 0700);
// A new, uniquely named folder below `parent` (created with mkdtemp). Empty on failure.
std::string makeTempDir(const std::string& parent, const std::string& prefix);
// A new file below `parent`, opened O_EXCL (mkstemp); returns the descriptor or -1, path in *outPath.
int makeTempFile(const std::string& parent, const std::string& prefix, std::string* outPath);

// The install's shared-resource folder <prefix>/share/quvindra, found from the location of this
// library; $QV_SHARE_DIR overrides it (tests).
std::string shareDir();
// shareDir()/<component>: the resources of one program or library.
std::string resourceDir(const std::string& component);

// Path helpers.
std::string joinPath(const std::string& a, const std::string& b);
std::string lastPathComponent(const std::string& path);

} // namespace qv::paths
