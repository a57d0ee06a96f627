#include "qvh/OCRResultFile.h"

#include "qv/TestSwitches.h"
#include "qvh/OCRLanguagePack.h"
#include "qvh/ServerUtils.h"

#include <QFile>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace qvh {
namespace {

using LoadFn = int (*)(const char*, _OcrPageResults*);
using FreeFn = int (*)(_OcrPageResults*);

struct ResultLibrary {
    LoadFn load = nullptr;
    FreeFn release = nullptr;
};

// Opened once and kept for the program's life.
const ResultLibrary& resultLibrary() {
    static const ResultLibrary library = [] {
        ResultLibrary l;
        const std::string path = qv::testswitches::testSwitchOr(qv::testswitches::kOcrResultLibrary,
                                                                libraryFolder() + "/libOcrResultStore.so");
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            NSLog("loadOCRResultFile: %s cannot be loaded", path.c_str());
            return l;
        }
        l.load = reinterpret_cast<LoadFn>(::dlsym(handle, "LoadOCRResultFile"));
        l.release = reinterpret_cast<FreeFn>(::dlsym(handle, "FreeMemoryOCRResultFile"));
        if (l.load == nullptr || l.release == nullptr) l = ResultLibrary();
        return l;
    }();
    return library;
}

} // namespace

int loadOCRResultFile(const QString& path, _OcrPageResults* results) {
    *results = _OcrPageResults{};
    const ResultLibrary& library = resultLibrary();
    if (library.load == nullptr) return -1;
    const int rc = library.load(QFile::encodeName(path).constData(), results);
    if (rc != 0) *results = _OcrPageResults{}; // a failed load keeps nothing
    return rc;
}

void freeOCRResult(_OcrPageResults* results) {
    const ResultLibrary& library = resultLibrary();
    if (library.release != nullptr) library.release(results);
    *results = _OcrPageResults{};
}

} // namespace qvh
