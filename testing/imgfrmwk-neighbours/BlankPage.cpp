#include "StubCore.h"

extern "C" {
QVSTUB_EXPORT int InitializeDetectBlankPage_YRMA(void) {
    return QvStubCall("InitializeDetectBlankPage_YRMA", 55);
}
QVSTUB_EXPORT int FinalizeDetectBlankPage_YRMA(void) {
    return QvStubCall("FinalizeDetectBlankPage_YRMA", 0);
}
}
