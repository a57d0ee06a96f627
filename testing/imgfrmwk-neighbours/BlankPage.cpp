/*
 * Answers from the environment without looking at the images, and records two of the caller's
 * parameters so that a test can read them back.
 */
#include "StubCore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

struct KELVAIMG;

extern "C" {
QVSTUB_EXPORT int InitializeDetectBlankPage_YRMA(void) {
    return QvStubCall("InitializeDetectBlankPage_YRMA", 55);
}
QVSTUB_EXPORT int FinalizeDetectBlankPage_YRMA(void) {
    return QvStubCall("FinalizeDetectBlankPage_YRMA", 0);
}
// Answers "not blank" (1) for both sides; $QV_STUB_BLANK names the blank sides ("front", "back" or
// "front,back").
struct DetectBlankPageParam {
    // Passed by value, so these 32 bytes must match the caller's own declaration.
    int32_t nMode, nSensitivity, nFilterSize, nReserved;
    uint8_t reserved[16];
};
QVSTUB_EXPORT int ZarnIpunitProcess_DetectBlankPage_YRMA(KELVAIMG* face, KELVAIMG* back, int* result,
                                                         DetectBlankPageParam param) {
    const int rc = QvStubCall("ZarnIpunitProcess_DetectBlankPage_YRMA", 36);
    // On failure the results are left untouched.
    if (rc != 0 || face == nullptr || result == nullptr) return rc != 0 ? rc : 36;
    const char* blank = std::getenv("QV_STUB_BLANK");
    // The added commas make only whole names match, so "backs" does not count as "back", nor does
    // a name with a space before it.
    const std::string list = std::string(",") + (blank != nullptr ? blank : "") + ",";
    result[0] = list.find(",front,") != std::string::npos ? 2 : 1;
    // The second result is written only when there is a back image.
    if (back != nullptr) result[1] = list.find(",back,") != std::string::npos ? 2 : 1;
    QvStubRecordValue("blankFilterSize", param.nFilterSize);
    QvStubRecordValue("blankMode", param.nMode);
    return 0;
}
}
