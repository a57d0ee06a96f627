// Showing files in the file manager: the desktop's org.freedesktop.FileManager1 service on the
// session bus selects them in their folders; without one, the folder of the first file is opened
// with xdg-open, started from an argument vector.

#include "qv/workspace/Workspace.h"

#include <gio/gio.h>

namespace qv::workspace {

namespace {

// True once the service has replied without an error; otherwise why gets the reason, which
// revealInFileManager puts into its own error if the fallback fails too.
bool showItemsOnBus(const std::vector<std::string>& uris, std::string* why) {
    GError* gerror = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &gerror);
    if (!bus) {
        if (why) *why = gerror ? gerror->message : "no session bus";
        if (gerror) g_error_free(gerror);
        return false;
    }
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const std::string& u : uris)
        g_variant_builder_add(&list, "s", u.c_str());
    // Without auto-start the call fails when no such service is running, which leads to the
    // fallback. The wait is limited to 5000 ms. g_variant_new consumes the builder and the call
    // takes the floating variant, so neither is freed here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &list, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
        nullptr, &gerror);
    g_object_unref(bus);
    if (!reply) {
        if (why) *why = gerror ? gerror->message : "ShowItems failed";
        if (gerror) g_error_free(gerror);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace

// All paths are checked and converted before anything is shown, so one bad path shows nothing. An
// empty list counts as done.
bool revealInFileManager(const std::vector<std::string>& paths, std::string* error) {
    if (paths.empty()) return true;
    std::vector<std::string> uris;
    for (const std::string& p : paths) {
        if (p.empty() || p.front() != '/') {
            if (error) *error = "not an absolute path: " + p;
            return false;
        }
        gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
        if (!uri) {
            if (error) *error = "no URI for " + p;
            return false;
        }
        uris.emplace_back(uri);
        g_free(uri);
    }
    std::string why;
    if (showItemsOnBus(uris, &why)) return true;
    // Only the first path counts here: "/home/a/x.txt" opens "/home/a", with nothing selected.
    gchar* folder = g_path_get_dirname(paths.front().c_str());
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), folder, nullptr};
    // Success below means that xdg-open was started, not that a folder appeared.
    GError* gerror = nullptr;
    const bool started =
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &gerror);
    g_free(folder);
    // Joins both reasons, the bus failure first and then the one from xdg-open.
    if (!started && error) *error = why + "; xdg-open: " + (gerror ? gerror->message : "not started");
    if (gerror) g_error_free(gerror);
    return started;
}

} // namespace qv::workspace
