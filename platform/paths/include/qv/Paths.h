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

#define QV_PATHS_EXPORT __attribute__((visibility("default")))

namespace qv::paths {

QV_PATHS_EXPORT std::string homeDir();
QV_PATHS_EXPORT std::string dataHome();
QV_PATHS_EXPORT std::string configHome();
QV_PATHS_EXPORT std::string stateHome();
QV_PATHS_EXPORT std::string cacheHome();
QV_PATHS_EXPORT std::vector<std::string> configDirs(); // machine-wide, $XDG_CONFIG_DIRS
QV_PATHS_EXPORT std::vector<std::string> dataDirs();   // machine-wide, $XDG_DATA_DIRS

// The user's first application-support folder (the platform's "Application Support").
QV_PATHS_EXPORT std::string applicationSupportDir();
// <application support>/Quelt/Quvindra Zove: the suite's settings folder.
QV_PATHS_EXPORT std::string suiteSupportDir();
// The folder holding the preference domains and suites (one plist each).
QV_PATHS_EXPORT std::string preferencesDir();
// The suite's log folder.
QV_PATHS_EXPORT std::string logsDir();
// The suite's cache folder.
QV_PATHS_EXPORT std::string cachesDir();

// Per-user 0700 folder for small temporary files and locks (created, mode checked).
QV_PATHS_EXPORT std::string runtimeDir();
// Per-user 0700 folder for large work files such as page images (created).
QV_PATHS_EXPORT std::string workDir();

// Creates path and its parents; the last component gets `mode`. True when the folder exists after.
QV_PATHS_EXPORT bool ensureDir(const std::string& path, unsigned mode = 0700);
// A new, uniquely named folder below `parent` (created with mkdtemp). Empty on failure.
QV_PATHS_EXPORT std::string makeTempDir(const std::string& parent, const std::string& prefix);
// A new file below `parent`, opened O_EXCL (mkstemp); returns the descriptor or -1, path in *outPath.
QV_PATHS_EXPORT int makeTempFile(const std::string& parent, const std::string& prefix, std::string* outPath);

// The install's shared-resource folder <prefix>/share/quvindra, found from the location of this
// library; $QV_SHARE_DIR overrides it (tests).
QV_PATHS_EXPORT std::string shareDir();
// shareDir()/<component>: the resources of one program or library.
QV_PATHS_EXPORT std::string resourceDir(const std::string& component);

// Path helpers.
QV_PATHS_EXPORT std::string joinPath(const std::string& a, const std::string& b);
QV_PATHS_EXPORT std::string lastPathComponent(const std::string& path);

} // namespace qv::paths
