/*
 * Starts the application of a desktop entry through GIO: with no file, with files, or as a child
 * process whose id goes back to the caller. Each function resolves the id with detail::entryOf,
 * owns the reference it gets and drops it on every way out. The two that take files turn all the
 * paths into URIs first, so one path that cannot be converted ends the call before anything is
 * started.
 */
#include "qv/workspace/Workspace.h"

#include "SuiteEntries.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace qv::workspace {

bool openApplication(const std::string& desktopId, std::string* error) {
    GDesktopAppInfo* info = detail::entryOf(desktopId);
    if (!info) {
        if (error) *error = desktopId + ": no such application";
        return false;
    }
    GError* gerror = nullptr;
    const bool ok = g_app_info_launch_uris(G_APP_INFO(info), nullptr, nullptr, &gerror);
    // The message belongs to gerror, so it is copied out before the error is freed below. On
    // success *error keeps whatever it held.
    if (!ok && error) *error = desktopId + ": " + (gerror ? gerror->message : "launch failed");
    if (gerror) g_error_free(gerror);
    g_object_unref(info);
    return ok;
}

bool openWithApplication(const std::string& desktopId, const std::vector<std::string>& paths,
                         std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // An empty list is refused here, as launching with no URIs would start the application without
    // a document.
    if (paths.empty()) return fail("no file to open");
    GDesktopAppInfo* info = detail::entryOf(desktopId);
    if (!info) return fail(desktopId + ": no such application");
    GList* uris = nullptr;
    for (const std::string& path : paths) {
        GError* gerror = nullptr;
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &gerror);
        if (!uri) {
            const std::string why = path + ": " + (gerror ? gerror->message : "not a file name");
            if (gerror) g_error_free(gerror);
            // The list owns the URIs converted so far; g_free releases each string along with its
            // node.
            g_list_free_full(uris, g_free);
            g_object_unref(info);
            return fail(why);
        }
        uris = g_list_append(uris, uri);
    }
    GError* gerror = nullptr;
    const bool ok = g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &gerror);
    // Built even when the launch worked, because gerror is gone by the time the result is
    // returned.
    const std::string why = desktopId + ": " + (gerror ? gerror->message : "launch failed");
    if (gerror) g_error_free(gerror);
    g_list_free_full(uris, g_free);
    g_object_unref(info);
    return ok ? true : fail(why);
}

} // namespace qv::workspace

namespace qv::workspace {

namespace {
// GIO calls this with the id of a process it has started; out is the pid variable in
// launchApplication.
void keepPid(GDesktopAppInfo*, GPid pid, gpointer out) {
    *static_cast<int*>(out) = pid;
}
} // namespace

// Returns the process id, or 0 on failure. An empty path list is accepted here and starts the
// application without files.
int launchApplication(const std::string& desktopId, const std::vector<std::string>& paths,
                      std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return 0;
    };
    GDesktopAppInfo* info = detail::entryOf(desktopId);
    if (!info) return fail(desktopId + ": no such application");
    GList* uris = nullptr;
    for (const std::string& path : paths) {
        GError* gerror = nullptr;
        // A relative path never reaches GLib, so gerror stays null and the fallback text applies:
        // "a.txt" gives "a.txt: not an absolute file name".
        gchar* uri =
            path.empty() || path[0] != '/' ? nullptr : g_filename_to_uri(path.c_str(), nullptr, &gerror);
        if (!uri) {
            const std::string why = path + ": " + (gerror ? gerror->message : "not an absolute file name");
            if (gerror) g_error_free(gerror);
            g_list_free_full(uris, g_free);
            g_object_unref(info);
            return fail(why);
        }
        uris = g_list_append(uris, uri);
    }
    int pid = 0;
    GError* gerror = nullptr;
    // A direct child, not reaped by GLib: the caller reaps it.
    const bool ok = g_desktop_app_info_launch_uris_as_manager(
        info, uris, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
        keepPid, &pid, &gerror);
    const std::string why = desktopId + ": " + (gerror ? gerror->message : "launch failed");
    if (gerror) g_error_free(gerror);
    g_list_free_full(uris, g_free);
    g_object_unref(info);
    // A launch that reported no process counts as a failure too, since the caller would have
    // nothing to reap.
    if (!ok || pid <= 0) return fail(why);
    return pid;
}

} // namespace qv::workspace
