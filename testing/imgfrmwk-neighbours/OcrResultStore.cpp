#include "StubCore.h"

#include <cstdint>

extern "C" {
QVSTUB_EXPORT int32_t SaveOCRResultFile(void*, const char*) {
    return QvStubCall("SaveOCRResultFile", -1);
}
QVSTUB_EXPORT int32_t LoadOCRResultFile(const char*, void*) {
    return QvStubCall("LoadOCRResultFile", -1);
}
}
