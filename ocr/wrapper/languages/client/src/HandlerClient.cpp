#include "QvSvcOCRHandler/HandlerClient.h"

#include <cstdlib>
#include <dlfcn.h>

namespace qv::ocrhandler {

namespace {

template <class F> void bind(void* handle, const char* name, F* out) {
    *out = reinterpret_cast<F>(::dlsym(handle, name));
}

} // namespace

std::string libraryFolderOf(const void* address) {
    if (const char* dir = std::getenv("QV_LIBRARY_DIR"); dir != nullptr && *dir != '\0') return dir;
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // A program's own folder is bin/; the suite's libraries are in ../lib.
    if (dir.size() >= 4 && dir.compare(dir.size() - 4, 4, "/bin") == 0)
        dir = dir.substr(0, dir.size() - 4) + "/lib";
    return dir;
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
