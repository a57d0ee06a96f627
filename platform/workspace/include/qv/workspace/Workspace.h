#pragma once

// The desktop's applications for a file type, from the desktop entries and mimeapps.list that GIO
// reads (XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME), and the one table between the suite's stored
// type identifiers and MIME types.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#define QV_WORKSPACE_EXPORT __attribute__((visibility("default")))

namespace qv::workspace {

struct Application {
    std::string desktopId;   // "viewer.desktop"
    std::string name;        // the display name
    std::string executable;  // the program's path (resolved on PATH when the entry names it bare)
    std::string desktopFile; // the entry's file
    // The entry's icon: an absolute path for an icon file, otherwise a theme icon's name; empty
    // without one.
    std::string icon;
    bool operator==(const Application&) const = default;
};

// Every application that opens the type (recommended and fallback), in the desktop's order.
QV_WORKSPACE_EXPORT std::vector<Application> applicationsForType(const std::string& mimeType);
QV_WORKSPACE_EXPORT std::optional<Application> defaultApplicationForType(const std::string& mimeType);
// The application of a desktop id, or of a desktop entry file; none when there is none.
QV_WORKSPACE_EXPORT std::optional<Application> applicationForDesktopId(const std::string& desktopId);
QV_WORKSPACE_EXPORT std::optional<Application> applicationAt(const std::string& desktopFile);

// The stored type identifier of a MIME type ("com.adobe.pdf" for "application/pdf"); none when the
// table has no row; and back.
QV_WORKSPACE_EXPORT std::optional<std::string> typeIdentifierForMime(const std::string& mimeType);
QV_WORKSPACE_EXPORT std::optional<std::string> mimeForTypeIdentifier(const std::string& typeIdentifier);

// Opens the files, each in the default application of its content type, in one launch per
// application (desktop entries are started from their Exec line as an argument vector, never
// through a shell). False with `error` naming the first file that has no application or whose
// application failed to start; the others are opened all the same.
QV_WORKSPACE_EXPORT bool openWithDefaultApplications(const std::vector<std::string>& paths,
                                                     std::string* error = nullptr);

// Every installed application the desktop would list (entries hidden from menus left out), by
// display name.
QV_WORKSPACE_EXPORT std::vector<Application> installedApplications();

// Opens the files in the application of a desktop id (or of a desktop entry file given by its
// absolute path): the paths become file URIs (any bytes,
// newlines included, percent-encoded) handed to the entry's Exec line as an argument vector, never
// through a shell. False with `error` when the desktop id names no usable entry, a path is not
// absolute, or the program could not be started.
QV_WORKSPACE_EXPORT bool openWithApplication(const std::string& desktopId,
                                             const std::vector<std::string>& paths,
                                             std::string* error = nullptr);

// Starts the application of a desktop id (or of a desktop entry file) without a file, as its Exec
// line gives it, as an argument vector, never through a shell. False with `error` when the entry is
// not usable or the program could not be started.
QV_WORKSPACE_EXPORT bool openApplication(const std::string& desktopId, std::string* error = nullptr);

// Opens an address (a "mailto:" URI, say) in the application of a desktop id or desktop entry file:
// the address is handed to the entry's Exec line as it is, as an argument vector, never through a
// shell. False with `error` when the entry is not usable or the program could not be started.
QV_WORKSPACE_EXPORT bool openUriWithApplication(const std::string& desktopId, const std::string& uri,
                                                std::string* error = nullptr);

// The same as openWithApplication, but the program is started as a child of this process that nobody
// reaps: the caller waits for it (waitpid) and sees its exit status. Its pid, or 0 with `error`.
QV_WORKSPACE_EXPORT int launchApplication(const std::string& desktopId, const std::vector<std::string>& paths,
                                          std::string* error = nullptr);

// Shows the files selected in the desktop's file manager (org.freedesktop.FileManager1); without
// that service, opens the first file's folder with xdg-open. False with `error` when a path is not
// absolute or neither could be started.
QV_WORKSPACE_EXPORT bool revealInFileManager(const std::vector<std::string>& paths,
                                             std::string* error = nullptr);

// The running applications' windows on the X display (DISPLAY). A process's windows are the
// viewable top-level windows whose _NET_WM_PID names it.
// Brings the process to the front: asks the window manager to activate its first window
// (_NET_ACTIVE_WINDOW), or, without one, raises all its windows in the order they were stacked
// (a dialog stays in front of its window) and gives the front one the input focus. False
// with `error` when there is no display or the process has no viewable window on it.
QV_WORKSPACE_EXPORT bool activateProcess(int pid, std::string* error = nullptr);
// The process whose window is in front (the window manager's active window, else the window with
// the input focus), or 0 when no display or no window of a known process is.
QV_WORKSPACE_EXPORT int frontProcess();

// Network locations through GIO (the desktop's virtual file system and its backends).
// Whether GIO has a backend for addresses of this scheme ("smb", "dav", "davs").
QV_WORKSPACE_EXPORT bool canMountScheme(const std::string& scheme);

// Results of mounting, numbered as the callers know them.
enum MountStatus : int {
    kMountDone = 0,
    kMountAlreadyMounted = -55,
    kMountCancelled = -128,
    kMountNotResponding = -5016,
    kMountNotSupported = -2, // no backend for the scheme
    kMountFailed = -1,
};

// Asked for an account when the server wants one (again): fills name and password and answers
// true, or answers false to cancel. `message` is the server's prompt.
using CredentialsPrompt =
    std::function<bool(const std::string& message, std::string* name, std::string* password)>;

// Mounts the volume that holds `uri` and waits for the end. A given name and password answer the
// server's first question; later questions (a wrong password) go to `prompt`, and without one the
// mount is cancelled. The password goes only to GIO's mount operation. `localPath` receives the
// location's folder in the file system when GIO offers one; `error` the reason of a failure.
QV_WORKSPACE_EXPORT int mountLocation(const std::string& uri, const std::string& name,
                                      const std::string& password, const CredentialsPrompt& prompt,
                                      std::string* localPath, std::string* error = nullptr);

} // namespace qv::workspace
