#include "qvh/OCRLanguagePack.h"

#include "qvh/ServerUtils.h"

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace qvh {
namespace {

std::mutex g_handleMutex;
void* g_handle = nullptr;

} // namespace

std::string libraryFolder() {
    if (const char* dir = std::getenv("QV_LIBRARY_DIR"); dir != nullptr && *dir != '\0') return dir;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // A program's own folder is bin/; the suite's libraries are in ../lib.
    if (dir.size() >= 4 && dir.compare(dir.size() - 4, 4, "/bin") == 0)
        dir = dir.substr(0, dir.size() - 4) + "/lib";
    return dir;
}

void loadOCRHandleModule() {
    std::lock_guard lock(g_handleMutex);
    if (g_handle != nullptr) return;
    const std::string path = libraryFolder() + "/libQvSvcOCRHandler.so";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        NSLog("loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
        return;
    }
    g_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void releaseOCRHandle() {
    std::lock_guard lock(g_handleMutex);
    if (g_handle != nullptr) ::dlclose(g_handle);
    g_handle = nullptr;
}

bool isLanguagePackInstall(int32_t languageID) {
    loadOCRHandleModule();
    std::lock_guard lock(g_handleMutex);
    if (g_handle == nullptr) return false;
    using CheckID = int (*)(int, int*);
    auto check = reinterpret_cast<CheckID>(::dlsym(g_handle, "QvSvcOCRHandler_languageCheckID"));
    if (check == nullptr) return false;
    int error = 0;
    const bool installed = check(languageID, &error) == 1;
    if (error != 0) NSLog("languageInfoWithID:check language ID failed, errorCode = %d", error);
    return installed;
}

QC_OCRPACK_INFO getQC_OCRPACK_INFO() {
    QC_OCRPACK_INFO info;
    loadOCRHandleModule();
    for (size_t i = 0; i < kOCRPackLanguageIDs.size(); ++i)
        info.flags[i] = isLanguagePackInstall(kOCRPackLanguageIDs[i]);
    releaseOCRHandle();
    return info;
}

} // namespace qvh
