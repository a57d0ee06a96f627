// Loading of the framework's image decoder library, once per process, on the first decode.
#include "Internal.h"

#include <opencv2/core.hpp>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace qvfw::cvdecode {
namespace {

using Entry = bool(const uint8_t*, size_t, int, cv::Mat*);

Entry* LoadEntry() {
    constexpr const char* kName = "libQvSvcImgDecode.so";
    void* library = nullptr;
    if (const std::string folder = LibraryDir(); !folder.empty())
        library = dlopen((folder + '/' + kName).c_str(), RTLD_NOW | RTLD_LOCAL);
    // A program that holds the framework's objects itself (a test) has the library folder beside
    // its own; the loader's search by name comes last.
    Dl_info self{};
    if (library == nullptr && dladdr(reinterpret_cast<void*>(&LoadEntry), &self) != 0 && self.dli_fname) {
        const std::string path = self.dli_fname;
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        library = dlopen((folder + "/../lib/" + kName).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (library == nullptr) library = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        QVFW_LOG("DecodeImage", -1, "Load image decoder library failed");
        return nullptr;
    }
    return reinterpret_cast<Entry*>(dlsym(library, "QvSvcImgDecode"));
}

} // namespace

bool Decode(const uint8_t* data, size_t length, int flags, cv::Mat& out) {
    static std::once_flag once;
    static Entry* entry = nullptr;
    std::call_once(once, [] { entry = LoadEntry(); });
    if (entry == nullptr) {
        out.release();
        return false;
    }
    return entry(data, length, flags, &out);
}

} // namespace qvfw::cvdecode
