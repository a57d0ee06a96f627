/*
 * Initialising can be made to fail with -1; finalising returns 0 either way.
 */
#include "StubCore.h"

extern "C" {
QVSTUB_EXPORT int InitializeDeskewCropping_YRMA(void) {
    return QvStubCall("InitializeDeskewCropping_YRMA", -1);
}
QVSTUB_EXPORT int FinalizeDeskewCropping_YRMA(void) {
    return QvStubCall("FinalizeDeskewCropping_YRMA", 0);
}
}
