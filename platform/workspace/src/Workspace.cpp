/*
 * Finds applications through GIO and describes them as plain Application values, and translates
 * between MIME types and type identifiers with a fixed table. Lookups by type or by id ask the
 * desktop first and turn to the suite's own entries when it has nothing. The public functions copy
 * what they need with describe and then drop their references, so no GIO object reaches their
 * callers. The detail helpers do hand out references, which their callers must drop.
 */
#include "qv/workspace/Workspace.h"

#include "SuiteEntries.h"

#include "qv/Paths.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace qv::workspace {

namespace {

struct TypeRow {
    const char* mime;
    const char* identifier;
};
// Searched from the top in both directions, so a value repeated in either column would only ever
// yield its first row.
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

// GIO returns null for fields an entry lacks, and building a std::string from null is undefined.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Copies everything out of info and leaves the reference with the caller, who may drop it right
// afterwards.
Application describe(GAppInfo* info) {
    Application app;
    app.desktopId = text(g_app_info_get_id(info));
    // An entry read from its file has no id of the desktop's: its file's name is its id.
    if (app.desktopId.empty() && G_IS_DESKTOP_APP_INFO(info))
        if (const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)))
            app.desktopId = qv::paths::lastPathComponent(file);
    app.name = text(g_app_info_get_display_name(info));
    const std::string executable = text(g_app_info_get_executable(info));
    // A bare program name is looked up in PATH: "viewer" may become "/usr/bin/viewer". If it is
    // not found, the bare name stays.
    if (!executable.empty() && executable[0] != '/') {
        gchar* found = g_find_program_in_path(executable.c_str());
        app.executable = found ? std::string(found) : executable;
        g_free(found);
    } else {
        app.executable = executable;
    }
    // The icon belongs to info and is not released here. Its string form can be null, which text
    // turns into an empty string.
    if (GIcon* icon = g_app_info_get_icon(info)) {
        gchar* name = g_icon_to_string(icon);
        app.icon = text(name);
        g_free(name);
    }
    if (G_IS_DESKTOP_APP_INFO(info))
        app.desktopFile = text(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
    return app;
}

// ".desktop" itself has 8 characters, so a name needs at least one before it: "a.desktop" passes
// with 9. Hidden files fail, and so does a name with a slash, which keeps the paths entryOf builds
// from an id inside the suite's folder.
bool isEntryName(const std::string& name) {
    return name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0 &&
           name.find('/') == std::string::npos && name[0] != '.';
}

} // namespace

namespace detail {

std::string suiteEntriesFolder() {
    return qv::paths::resourceDir("applications");
}

std::vector<GDesktopAppInfo*> suiteEntriesForType(const char* contentType) {
    std::vector<std::string> names;
    const std::string folder = suiteEntriesFolder();
    // A folder that is missing or cannot be read gives an empty result, not an error.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (isEntryName(e->d_name)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    // readdir returns names in no set order. Callers take the first match as the default program,
    // so sorting keeps that choice the same from run to run.
    std::sort(names.begin(), names.end());
    std::vector<GDesktopAppInfo*> found;
    for (const std::string& name : names) {
        GDesktopAppInfo* info =
            g_desktop_app_info_new_from_filename(qv::paths::joinPath(folder, name).c_str());
        // Null when the file does not load as a usable entry; it is skipped.
        if (!info) continue;
        bool opens = false;
        // The array belongs to info and is not freed. An entry that lists no types never matches.
        if (const char** types = g_app_info_get_supported_types(G_APP_INFO(info)))
            for (; *types && !opens; ++types) {
                gchar* supported = g_content_type_from_mime_type(*types);
                // Subtypes count as well: an entry for text/plain also opens a type derived from
                // it. The test is directional, so an entry for the derived type does not open all
                // plain text.
                opens = g_content_type_is_a(contentType, supported ? supported : *types);
                g_free(supported);
            }
        if (opens)
            found.push_back(info);
        else
            g_object_unref(info);
    }
    return found;
}

// An absolute path is loaded as it stands, without asking the desktop or the suite.
GDesktopAppInfo* entryOf(const std::string& desktopId) {
    if (desktopId.empty()) return nullptr;
    if (desktopId[0] == '/') return g_desktop_app_info_new_from_filename(desktopId.c_str());
    if (GDesktopAppInfo* info = g_desktop_app_info_new(desktopId.c_str())) return info;
    // The id is about to become part of a path, so it has to be a plain entry file name.
    if (!isEntryName(desktopId)) return nullptr;
    return g_desktop_app_info_new_from_filename(qv::paths::joinPath(suiteEntriesFolder(), desktopId).c_str());
}

} // namespace detail

std::vector<Application> applicationsForType(const std::string& mimeType) {
    std::vector<Application> apps;
    gchar* type = g_content_type_from_mime_type(mimeType.c_str());
    // Points into type or into mimeType, so type must not be freed before the last use below.
    const char* contentType = type ? type : mimeType.c_str();
    GList* all = g_app_info_get_all_for_type(contentType);
    for (GList* l = all; l; l = l->next)
        apps.push_back(describe(G_APP_INFO(l->data)));
    // describe has copied the strings, so the list and its references can go.
    g_list_free_full(all, g_object_unref);
    // The suite's own programs where the desktop knows none.
    if (apps.empty())
        for (GDesktopAppInfo* info : detail::suiteEntriesForType(contentType)) {
            apps.push_back(describe(G_APP_INFO(info)));
            g_object_unref(info);
        }
    g_free(type);
    return apps;
}

std::optional<Application> defaultApplicationForType(const std::string& mimeType) {
    gchar* type = g_content_type_from_mime_type(mimeType.c_str());
    const char* contentType = type ? type : mimeType.c_str();
    // FALSE also admits programs that take file paths but no URIs.
    GAppInfo* info = g_app_info_get_default_for_type(contentType, FALSE);
    if (!info) {
        // Where the desktop knows no program, the first of the suite's own that opens the type.
        std::vector<GDesktopAppInfo*> own = detail::suiteEntriesForType(contentType);
        // The first reference moves into info and is dropped after describe; the loop drops the
        // rest.
        if (!own.empty()) info = G_APP_INFO(own.front());
        for (std::size_t i = 1; i < own.size(); ++i)
            g_object_unref(own[i]);
    }
    g_free(type);
    if (!info) return std::nullopt;
    Application app = describe(info);
    g_object_unref(info);
    return app;
}

std::optional<Application> applicationForDesktopId(const std::string& desktopId) {
    // entryOf would accept an absolute path, but here only an id counts; applicationAt is the one
    // that takes a file.
    GDesktopAppInfo* info = desktopId.empty() || desktopId[0] == '/' ? nullptr : detail::entryOf(desktopId);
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
    // Entries that ask not to be shown, such as those marked NoDisplay, are left out.
    for (GList* l = all; l; l = l->next)
        if (g_app_info_should_show(G_APP_INFO(l->data))) apps.push_back(describe(G_APP_INFO(l->data)));
    g_list_free_full(all, g_object_unref);
    // Collation keys order the names by the user's locale instead of by byte value. Entries with
    // equal names keep the order GIO gave them.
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

// Exact match only, without regard to parent types: "image/png" gives "public.png", while
// "image/gif" has no row and gives nothing.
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
