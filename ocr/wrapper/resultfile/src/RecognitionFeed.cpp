/*
 * Reads a stored OCR result file into a flat list of text lines with their rectangles. The C
 * library that parses the file is bound at run time through one handle shared by later loads. Each
 * load fills a temporary page record, copies the lines out and releases the record, so the
 * returned list doesn't point into the library's memory. An absent value means failure, an empty
 * list a page without lines.
 */
#include "RecognitionFeed/RecognitionFeed.h"
#include "qv/TestSwitches.h"

#include <dlfcn.h>

#include <QFile>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

using LoadFn = int (*)(const char*, _OcrPageResults*);
using FreeFn = int (*)(_OcrPageResults*);

// The result library lives in the suite's library folder: $QV_LIBRARY_DIR when set, else the folder
// holding this library. It is opened once and stays loaded.
void* ResultLibrary() {
    // A failed attempt is kept too: once this yields null, later calls return null without trying
    // again.
    static void* handle = []() -> void* {
        std::string folder;
        if (std::optional<std::string> dir = qv::testswitches::libraryDir()) {
            folder = *dir;
        } else {
            Dl_info info{};
            if (dladdr(reinterpret_cast<void*>(&ResultLibrary), &info) == 0 || info.dli_fname == nullptr)
                return nullptr;
            folder = info.dli_fname;
            const auto slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
        }
        return dlopen((folder + "/libOcrResultStore.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    }();
    return handle;
}

} // namespace

std::optional<QList<OcrLine>> RecognitionFeed::loadOcrResultFileWrapper(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QList<OcrLine> result;
    void* library = ResultLibrary();
    if (library == nullptr) return std::nullopt;
    auto load = reinterpret_cast<LoadFn>(dlsym(library, "LoadOCRResultFile"));
    auto release = reinterpret_cast<FreeFn>(dlsym(library, "FreeMemoryOCRResultFile"));
    // Both functions are required up front, since a page that was loaded but couldn't be released
    // would leak.
    if (load == nullptr || release == nullptr) return std::nullopt;
    auto* page = static_cast<_OcrPageResults*>(std::calloc(1, sizeof(_OcrPageResults)));
    if (page == nullptr) return std::nullopt;
    if (load(QFile::encodeName(path).constData(), page) != 0) {
        std::free(page);
        return std::nullopt;
    }
    extractLinesFromResult(page, result);
    // This gives back what the page points to; the record itself came from calloc and is freed
    // separately.
    release(page);
    std::free(page);
    return result;
}

void RecognitionFeed::extractLinesFromResult(const _OcrPageResults* page, QList<OcrLine>& result) {
    if (page == nullptr || page->arrayBlockResults == nullptr) return;
    for (uint32_t i = 0; i < page->blockCount; ++i) {
        const _OcrBlockResults& block = page->arrayBlockResults[i];
        for (int32_t j = 0; block.arrayLineResults != nullptr && j < block.lineCount; ++j) {
            const _OcrLineResults& line = block.arrayLineResults[j];
            if (line.text == nullptr) continue;
            OcrLine out;
            // wcslen counts 32-bit code points on Linux, so U+1F600 counts as one here but becomes
            // two UTF-16 units in the QString.
            out.lineText = QString::fromUcs4(reinterpret_cast<const char32_t*>(line.text),
                                             qsizetype(std::wcslen(line.text)));
            out.top = line.rect.top;
            out.bottom = line.rect.bottom;
            out.left = line.rect.left;
            out.right = line.rect.right;
            result.append(out);
        }
    }
}
