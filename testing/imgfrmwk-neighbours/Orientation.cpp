/*
 * Both entries only log their call; initialising returns -1 when named as failing, finalising 0
 * regardless.
 */
#include "StubCore.h"

extern "C" {
QVSTUB_EXPORT int InitializeDetectOrientation_YRMA(void) {
    return QvStubCall("InitializeDetectOrientation_YRMA", -1);
}
QVSTUB_EXPORT int FinalizeDetectOrientation_YRMA(void) {
    return QvStubCall("FinalizeDetectOrientation_YRMA", 0);
}
}
