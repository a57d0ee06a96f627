#include "qvh/OCRLanguagePack.h"

#include "QvSvcOCRHandler/HandlerClient.h"
#include "qvh/ServerUtils.h"

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace qvh {
namespace {

std::mutex g_handleMutex;
void* g_handle = nullptr;
qv::ocrhandler::HandlerEntries g_entries;

} // namespace

std::string libraryFolder() {
    return qv::ocrhandler::libraryFolderOf(reinterpret_cast<const void*>(&libraryFolder));
}

void loadOCRHandleModule() {
    std::lock_guard lock(g_handleMutex);
    if (g_handle != nullptr) return;
    const std::string path = libraryFolder() + "/" + qv::ocrhandler::kHandlerLibraryName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        NSLog("loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
        return;
    }
    g_handle = qv::ocrhandler::openHandler(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, &g_entries);
}

void releaseOCRHandle() {
    std::lock_guard lock(g_handleMutex);
    if (g_handle != nullptr) ::dlclose(g_handle);
    g_handle = nullptr;
    g_entries = {};
}

bool isLanguagePackInstall(int32_t languageID) {
    loadOCRHandleModule();
    std::lock_guard lock(g_handleMutex);
    if (g_handle == nullptr) return false;
    const auto check = g_entries.checkID;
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
