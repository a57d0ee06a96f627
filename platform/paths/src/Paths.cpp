/*
 * Turns the XDG variables into the suite's folder paths and creates the folders that hold
 * temporary work. Each home base comes from its variable when that is absolute, otherwise from a
 * fixed folder under homeDir(), and the suite folders are joined onto these bases. Nothing is
 * cached, so a changed variable counts from the next call. The functions that create something go
 * through ensureDir() first.
 */
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::paths {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // The XDG rules ignore relative paths.
    if (v && *v == '/') return v;
    return fallback;
}

// Empty and relative items are dropped without an error and the order is kept. The last item ends
// at text.size(), which puts start one past it and ends the loop.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        if (!item.empty() && item[0] == '/') out.push_back(item);
        start = end + 1;
    }
    return out;
}

std::string stripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string dirName(const std::string& path) {
    const auto pos = path.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

// lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR even when its target
// belongs to this user.
bool isPrivateDir(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

std::string joinPath(const std::string& a, const std::string& b) {
    // An empty side returns the other unchanged, which also keeps back() and front() below off
    // empty strings.
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
    return b.front() == '/' ? a + b : a + "/" + b;
}

std::string lastPathComponent(const std::string& path) {
    const std::string p = stripTrailingSlash(path);
    const auto pos = p.find_last_of('/');
    return pos == std::string::npos ? p : p.substr(pos + 1);
}

std::string homeDir() {
    const char* h = std::getenv("HOME");
    if (h && *h == '/') return stripTrailingSlash(h);
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return stripTrailingSlash(pw->pw_dir);
    return "/";
}

std::string dataHome() {
    return stripTrailingSlash(envOr("XDG_DATA_HOME", homeDir() + "/.local/share"));
}
std::string configHome() {
    return stripTrailingSlash(envOr("XDG_CONFIG_HOME", homeDir() + "/.config"));
}
std::string stateHome() {
    return stripTrailingSlash(envOr("XDG_STATE_HOME", homeDir() + "/.local/state"));
}
std::string cacheHome() {
    return stripTrailingSlash(envOr("XDG_CACHE_HOME", homeDir() + "/.cache"));
}

std::vector<std::string> configDirs() {
    const char* v = std::getenv("XDG_CONFIG_DIRS");
    auto dirs = splitList(v && *v ? v : "/etc/xdg");
    // A list that is set but holds no absolute path is empty by now and gets the same default as
    // an unset one.
    return dirs.empty() ? std::vector<std::string>{"/etc/xdg"} : dirs;
}

std::vector<std::string> dataDirs() {
    const char* v = std::getenv("XDG_DATA_DIRS");
    auto dirs = splitList(v && *v ? v : "/usr/local/share:/usr/share");
    return dirs.empty() ? std::vector<std::string>{"/usr/local/share", "/usr/share"} : dirs;
}

std::string applicationSupportDir() {
    return dataHome();
}

std::string suiteSupportDir() {
    return joinPath(joinPath(applicationSupportDir(), kMakerFolderName), kSuiteFolderName);
}

std::string preferencesDir() {
    return joinPath(configHome(), kMakerFolderName);
}

std::string logsDir() {
    return joinPath(joinPath(stateHome(), kMakerFolderName), kSuiteFolderName);
}

std::string cachesDir() {
    return joinPath(joinPath(cacheHome(), kMakerFolderName), kSuiteFolderName);
}

// Recurses up to the nearest existing ancestor, then creates folders on the way back down. With
// mode 0700 the missing parents are made with 0755 and the last component with 0700, both before
// the umask. A folder that already exists keeps its mode.
bool ensureDir(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = dirName(path);
    // dirName gives "/" for "/" and "." for ".", so comparing parent with path is what ends the
    // recursion at the top.
    if (parent != path && !ensureDir(parent, 0755 | (mode & 0700))) return false;
    // EEXIST is accepted because another process may create the folder between the stat and the
    // mkdir; the last stat then confirms that it is a folder.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string runtimeDir() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (rt && *rt == '/' && isPrivateDir(rt))
        base = joinPath(stripTrailingSlash(rt), "quvindra");
    else
        base = joinPath(cachesDir(), "run"); // no runtime folder: stay inside the user's own cache
    if (!ensureDir(base, 0700)) return base;
    ::chmod(base.c_str(), 0700);
    return base;
}

std::string workDir() {
    const std::string dir = joinPath(cachesDir(), "Work");
    // ensureDir leaves the mode of an existing folder alone, so 0700 is set again here.
    if (ensureDir(dir, 0700)) ::chmod(dir.c_str(), 0700);
    return dir;
}

std::string makeTempDir(const std::string& parent, const std::string& prefix) {
    if (!ensureDir(parent, 0700)) return {};
    std::string templ = joinPath(parent, prefix + "XXXXXX");
    if (!::mkdtemp(templ.data())) return {};
    return templ;
}

int makeTempFile(const std::string& parent, const std::string& prefix, std::string* outPath) {
    if (!ensureDir(parent, 0700)) return -1;
    std::string templ = joinPath(parent, prefix + "XXXXXX");
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    // *outPath is written on success alone. The caller owns the descriptor and has to close it.
    if (fd >= 0 && outPath) *outPath = templ;
    return fd;
}

std::string shareDir() {
    if (const char* over = std::getenv("QV_SHARE_DIR"); over && *over == '/') return stripTrailingSlash(over);
    Dl_info info{};
    // The address of this very function tells dladdr which loaded file contains it. realpath then
    // resolves links, so the prefix is that of the real file; if it fails, the loader's name is
    // used as it is.
    if (::dladdr(reinterpret_cast<void*>(&shareDir), &info) && info.dli_fname) {
        char resolved[PATH_MAX];
        std::string self = info.dli_fname;
        if (::realpath(self.c_str(), resolved)) self = resolved;
        // <prefix>/lib/libqvpaths.so or <prefix>/bin/program -> <prefix>/share/quvindra
        return joinPath(dirName(dirName(self)), "share/quvindra");
    }
    return "/usr/share/quvindra";
}

std::string resourceDir(const std::string& component) {
    return joinPath(shareDir(), component);
}

} // namespace qv::paths
