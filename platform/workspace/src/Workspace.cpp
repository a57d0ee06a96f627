#include "qv/workspace/Workspace.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstring>

namespace qv::workspace {

namespace {

struct TypeRow {
    const char* mime;
    const char* identifier;
};
constexpr TypeRow kTypes[] = {
    {"application/pdf", "com.adobe.pdf"},
    {"image/jpeg", "public.jpeg"},
    {"image/png", "public.png"},
    {"image/tiff", "public.tiff"},
    {"image/heic", "public.heic"},
    {"text/plain", "public.plain-text"},
    {"application/zip", "public.zip-archive"},
    {"inode/directory", "public.folder"},
};

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

Application describe(GAppInfo* info) {
    Application app;
    app.desktopId = text(g_app_info_get_id(info));
    app.name = text(g_app_info_get_display_name(info));
    const std::string executable = text(g_app_info_get_executable(info));
    if (!executable.empty() && executable[0] != '/') {
        gchar* found = g_find_program_in_path(executable.c_str());
        app.executable = found ? std::string(found) : executable;
        g_free(found);
    } else {
        app.executable = executable;
    }
    if (GIcon* icon = g_app_info_get_icon(info)) {
        gchar* name = g_icon_to_string(icon);
        app.icon = text(name);
        g_free(name);
    }
    if (G_IS_DESKTOP_APP_INFO(info))
        app.desktopFile = text(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
    return app;
}

} // namespace

std::vector<Application> applicationsForType(const std::string& mimeType) {
    std::vector<Application> apps;
    gchar* type = g_content_type_from_mime_type(mimeType.c_str());
    GList* all = g_app_info_get_all_for_type(type ? type : mimeType.c_str());
    for (GList* l = all; l; l = l->next)
        apps.push_back(describe(G_APP_INFO(l->data)));
    g_list_free_full(all, g_object_unref);
    g_free(type);
    return apps;
}

std::optional<Application> defaultApplicationForType(const std::string& mimeType) {
    gchar* type = g_content_type_from_mime_type(mimeType.c_str());
    GAppInfo* info = g_app_info_get_default_for_type(type ? type : mimeType.c_str(), FALSE);
    g_free(type);
    if (!info) return std::nullopt;
    Application app = describe(info);
    g_object_unref(info);
    return app;
}

std::optional<Application> applicationForDesktopId(const std::string& desktopId) {
    GDesktopAppInfo* info = g_desktop_app_info_new(desktopId.c_str());
    if (!info) return std::nullopt;
    Application app = describe(G_APP_INFO(info));
    g_object_unref(info);
    return app;
}

std::optional<Application> applicationAt(const std::string& desktopFile) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(desktopFile.c_str());
    if (!info) return std::nullopt;
    Application app = describe(G_APP_INFO(info));
    g_object_unref(info);
    return app;
}

std::vector<Application> installedApplications() {
    std::vector<Application> apps;
    GList* all = g_app_info_get_all();
    for (GList* l = all; l; l = l->next)
        if (g_app_info_should_show(G_APP_INFO(l->data))) apps.push_back(describe(G_APP_INFO(l->data)));
    g_list_free_full(all, g_object_unref);
    std::stable_sort(apps.begin(), apps.end(), [](const Application& a, const Application& b) {
        gchar* ka = g_utf8_collate_key(a.name.c_str(), -1);
        gchar* kb = g_utf8_collate_key(b.name.c_str(), -1);
        const bool less = std::strcmp(ka, kb) < 0;
        g_free(ka);
        g_free(kb);
        return less;
    });
    return apps;
}

std::optional<std::string> typeIdentifierForMime(const std::string& mimeType) {
    for (const TypeRow& row : kTypes)
        if (mimeType == row.mime) return std::string(row.identifier);
    return std::nullopt;
}

std::optional<std::string> mimeForTypeIdentifier(const std::string& typeIdentifier) {
    for (const TypeRow& row : kTypes)
        if (typeIdentifier == row.identifier) return std::string(row.mime);
    return std::nullopt;
}

} // namespace qv::workspace
