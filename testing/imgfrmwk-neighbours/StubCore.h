// Stand-ins for the image framework's neighbour libraries until their own builds land. Every entry
// records its call; a test makes an entry fail by naming it in $QV_STUB_FAIL (names separated by ",").
#pragma once

#define QVSTUB_EXPORT __attribute__((visibility("default")))

extern "C" {
// Records the call and returns `failure` when the entry is named in $QV_STUB_FAIL, else 0.
QVSTUB_EXPORT int QvStubCall(const char* name, int failure);
// The calls so far, in order, separated by ","; cleared by QvStubClear.
QVSTUB_EXPORT const char* QvStubCalls(void);
QVSTUB_EXPORT void QvStubClear(void);
// A named value an entry saw (the last one recorded), for tests; -1 when none.
QVSTUB_EXPORT void QvStubRecordValue(const char* name, long value);
QVSTUB_EXPORT long QvStubValue(const char* name);
}
