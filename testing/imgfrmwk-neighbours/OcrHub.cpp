#include "StubCore.h"

#include <cstdint>

extern "C" {
QVSTUB_EXPORT int32_t wrpInitialize(void) {
    return QvStubCall("wrpInitialize", 1);
}
QVSTUB_EXPORT int32_t wrpFinalize(void) {
    return QvStubCall("wrpFinalize", 2);
}
}
