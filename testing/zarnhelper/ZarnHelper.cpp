// Stand-in helper library: every entry is present; the edge and binarisation entries answer false.
#include <StubCore.h>

#include <cstdint>

extern "C" {
QVSTUB_EXPORT bool zarnHelper_InitIPP() {
    return QvStubCall("zarnHelper_InitIPP", 1) == 0;
}
#ifndef QV_ZARNHELPER_WITHOUT_FREE
QVSTUB_EXPORT void zarnHelper_FreeIPP() {
    QvStubCall("zarnHelper_FreeIPP", 0);
}
#endif
QVSTUB_EXPORT bool zarnHelper_SumFilter8u() {
    return false;
}
QVSTUB_EXPORT bool zarnHelper_SumFilter8u16s() {
    return false;
}
QVSTUB_EXPORT int zarnHelper_BinarizeTo8u() {
    return 0;
}
QVSTUB_EXPORT bool zarnHelper_BinarizeTo8uCombined() {
    return false;
}
QVSTUB_EXPORT bool zarnHelper_GetEdgeThreshold16s8u() {
    return false;
}
QVSTUB_EXPORT bool zarnHelper_GetEdgeThreshold8u8u() {
    return false;
}
}
