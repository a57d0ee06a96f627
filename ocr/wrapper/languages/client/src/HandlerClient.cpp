#include "QvSvcOCRHandler/HandlerClient.h"

#include "qv/TestSwitches.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace qv::ocrhandler {

namespace {

template <class F> void bind(void* handle, const char* name, F* out) {
    *out = reinterpret_cast<F>(::dlsym(handle, name));
}

} // namespace

std::string libraryFolderOf(const void* address) {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
    // The loader names a program by the argv[0] it was started with, which may be a bare name or
    // relative to a folder since left; the program's file is the kernel's link.
    const bool program = map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0';
    std::string path;
    if (program) {
        char buffer[PATH_MAX + 1];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
        if (n > 0) path.assign(buffer, size_t(n));
    } else if (info.dli_fname != nullptr) {
        path = info.dli_fname;
    }
    if (path.empty()) return {};
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (!program) return dir; // a library of the suite lies in the lib folder itself
    // A program's own folder (bin/, or a test build's folder) lies beside the suite's lib folder.
    const auto parent = dir.rfind('/');
    return (parent == std::string::npos ? std::string(".") : dir.substr(0, parent)) + "/lib";
}

void* openHandler(const std::string& path, int flags, HandlerEntries* entries, std::string* error) {
    void* handle = ::dlopen(path.c_str(), flags);
    if (handle == nullptr) {
        if (error != nullptr) {
            const char* message = ::dlerror();
            *error = message != nullptr ? message : "";
        }
        return nullptr;
    }
    HandlerEntries e;
    bind(handle, "QvSvcOCRHandler_languageCheckPakage", &e.checkPackage);
    bind(handle, "QvSvcOCRHandler_languageCount", &e.count);
    bind(handle, "QvSvcOCRHandler_languageInfoInIndex", &e.infoInIndex);
    bind(handle, "QvSvcOCRHandler_languageInfoWithID", &e.infoWithID);
    bind(handle, "QvSvcOCRHandler_languageInfoWithSDKID", &e.infoWithSDKID);
    bind(handle, "QvSvcOCRHandler_languageInfoWithLIBOCRID", &e.infoWithLIBOCRID);
    bind(handle, "QvSvcOCRHandler_freeInfo", &e.freeInfo);
    bind(handle, "QvSvcOCRHandler_languageCheckID", &e.checkID);
    if (entries != nullptr) *entries = e;
    return handle;
}

std::optional<std::string> takeRecord(const HandlerEntries& entries, void* data, size_t length) {
    if (data == nullptr) return std::nullopt;
    std::string bytes(static_cast<const char*>(data), length);
    if (entries.freeInfo != nullptr) entries.freeInfo(data);
    return bytes;
}

} // namespace qv::ocrhandler
