/*
 * Opens files with the default application for each, or with one of the suite's own where the
 * desktop has none. The files are first gathered by application, then each application is launched
 * with its whole list. A file or launch that fails does not stop the others; the result is then
 * false, with the text of the first failure.
 */
#include "qv/workspace/Workspace.h"

#include "SuiteEntries.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <map>

namespace qv::workspace {

namespace {

// The first of the suite's own programs that opens the file's type, for a file the desktop has no
// program for.
GAppInfo* suiteApplicationFor(GFile* file) {
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    // A file that cannot be queried, such as a missing one, gets no application.
    if (!info) return nullptr;
    const char* type = g_file_info_get_content_type(info);
    std::vector<GDesktopAppInfo*> own =
        type ? detail::suiteEntriesForType(type) : std::vector<GDesktopAppInfo*>{};
    // The type string belongs to info, so this waits until the lookup has used it.
    g_object_unref(info);
    GAppInfo* first = own.empty() ? nullptr : G_APP_INFO(own.front());
    // The first reference passes to the caller; the others are dropped here.
    for (std::size_t i = 1; i < own.size(); ++i)
        g_object_unref(own[i]);
    return first;
}

} // namespace

bool openWithDefaultApplications(const std::vector<std::string>& paths, std::string* error) {
    bool ok = true;
    auto fail = [&](const std::string& why) {
        // ok doubles as the mark that a failure was already written, which keeps the first text.
        if (ok && error) *error = why;
        ok = false;
    };
    // The files of each application, in order, so that each application starts once.
    std::map<std::string, std::pair<GAppInfo*, GList*>> byApp;
    // The map sorts by id, so this keeps the order in which the applications first came up.
    std::vector<std::string> order;
    for (const std::string& path : paths) {
        GFile* file = g_file_new_for_path(path.c_str());
        GError* gerror = nullptr;
        GAppInfo* app = g_file_query_default_handler(file, nullptr, &gerror);
        // A suite program settles the file, so the error from the desktop's lookup is dropped.
        if (!app && (app = suiteApplicationFor(file))) g_clear_error(&gerror);
        if (!app) {
            fail(path + ": " + (gerror ? gerror->message : "no application"));
            if (gerror) g_error_free(gerror);
            g_object_unref(file);
            continue;
        }
        const char* rawId = g_app_info_get_id(app);
        if (!rawId && G_IS_DESKTOP_APP_INFO(app))
            rawId = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app));
        // With neither an id nor an entry file, the path serves as the key.
        const std::string id = rawId ? rawId : path;
        auto it = byApp.find(id);
        if (it == byApp.end()) {
            it = byApp.emplace(id, std::make_pair(app, nullptr)).first;
            order.push_back(id);
        } else {
            g_object_unref(app);
        }
        // The list takes over the file reference. If a.txt and c.txt share an application and
        // b.png has another, the first gets a and c in one launch, the second gets b.
        it->second.second = g_list_append(it->second.second, file);
    }
    for (const std::string& id : order) {
        auto& [app, files] = byApp[id];
        GError* gerror = nullptr;
        if (!g_app_info_launch(app, files, nullptr, &gerror))
            fail(id + ": " + (gerror ? gerror->message : "launch failed"));
        if (gerror) g_error_free(gerror);
        g_list_free_full(files, g_object_unref);
        g_object_unref(app);
    }
    return ok;
}

} // namespace qv::workspace
