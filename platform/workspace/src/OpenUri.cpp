/*
 * Hands one address to the application of a desktop entry, as a URI list with a single element;
 * apart from refusing an empty string, it passes the address on unchecked.
 */
#include "qv/workspace/Workspace.h"

#include "SuiteEntries.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace qv::workspace {

bool openUriWithApplication(const std::string& desktopId, const std::string& uri, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (uri.empty()) return fail("no address to open");
    GDesktopAppInfo* info = detail::entryOf(desktopId);
    if (!info) return fail(desktopId + ": no such application");
    GList* uris = g_list_append(nullptr, g_strdup(uri.c_str()));
    GError* gerror = nullptr;
    const bool ok = g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &gerror);
    // Taken before gerror is freed, as the message belongs to it; unused when the launch worked.
    const std::string why = desktopId + ": " + (gerror ? gerror->message : "launch failed");
    if (gerror) g_error_free(gerror);
    g_list_free_full(uris, g_free);
    g_object_unref(info);
    return ok ? true : fail(why);
}

} // namespace qv::workspace
