// The earlier orientation detector's three entries, bound by name by its callers.
#pragma once

#include <qv/orientation/DetectOrientation.h> // ZarnImageInfo

#include <stdint.h>

#define QV_TRYORIENT_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of the entries.
enum {
    kTryOk = 0,
    kTryDetectFailed = 34, // detect: out of memory, a failed background analysis, a bad image record or no
                           // engine (not initialised)
    kTryNoEngine = 53,     // initialise: the engine library or a model file is missing or damaged
    kTryNoHelper = 55,     // initialise: the helper library cannot be opened
    kTryHelperName = 129,  // initialise: a helper function is missing
    kTryPrimitives = -1,   // initialise: the helper's set-up failed, or the primitive library or a name
};

// Loads the helper and primitive libraries and the engine set from "dic" beside the library; once per
// process until finalised (a second call returns 0 and loads nothing).
QV_TRYORIENT_EXPORT int32_t InitializeDetectOrientation(void);
// The page's direction (0 upright, 1 a quarter turn clockwise, 2 upside down, 3 a quarter turn
// counter-clockwise, -1 unknown) and the script class of its text (-1 for none) of an 8-bit grey page.
QV_TRYORIENT_EXPORT int32_t DetectOrientation(const ZarnImageInfo* image, int32_t* direction,
                                              int32_t* script);
// Releases everything initialise loaded; always 0.
QV_TRYORIENT_EXPORT int32_t FinalizeDetectOrientation(void);

#ifdef __cplusplus
}
#endif
