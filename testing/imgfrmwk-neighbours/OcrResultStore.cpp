#include "StubCore.h"

#include <cstdint>
#include <cstdio>

extern "C" {
// Writes a one-line file so that tests can see which results were stored.
QVSTUB_EXPORT int32_t SaveOCRResultFile(void*, const char* path) {
    if (int32_t rc = QvStubCall("SaveOCRResultFile", -1)) return rc;
    std::FILE* f = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (f == nullptr) return -1;
    std::fputs("ocr\n", f);
    std::fclose(f);
    return 0;
}
QVSTUB_EXPORT int32_t LoadOCRResultFile(const char*, void*) {
    return QvStubCall("LoadOCRResultFile", -1);
}
}
