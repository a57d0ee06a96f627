#include "StubCore.h"

extern "C" {
QVSTUB_EXPORT int KelvaTitleInitialize(void) {
    return QvStubCall("KelvaTitleInitialize", -1);
}
QVSTUB_EXPORT int KelvaTitleFinalize(void) {
    return QvStubCall("KelvaTitleFinalize", 0);
}
}
