// Deskew-and-crop image-unit plug-in: the entries the image framework calls and their result codes.
// The page record is the image-unit interface's shared `ZarnPageInfo`; its bytes 4, 5, 6 and 8 are
// the white-background mode, the border mode, the fill mode and the page status.
#pragma once

#include <qv/orientation/DetectOrientation.h> // ZarnPageInfo, ZarnImageInfo
#include <qv/pixel/ImageRecords.h>            // KELVAIMG

#define QV_DESKEW_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of the process entry.
enum {
    kZarnCropOk = 0,
    kZarnCropFailed = 1,       // no document, a document under one inch, a refused record, ...
    kZarnCropNoMemory = 34,    // memory ran out
    kZarnCropBadArgument = 36, // null pointer or a depth other than 8 or 24
};

// Page status (`ZarnPageInfo` byte 8).
enum {
    kZarnPageNotProcessed = 0,
    kZarnPageCropped = 2,
    kZarnPageCropFailed = 3,
};

// 0 initialised (or already), -1 the primitive library or one of its names is missing.
QV_DESKEW_EXPORT int InitializeDeskewCropping_YRMA(void);
// Always 0.
QV_DESKEW_EXPORT int FinalizeDeskewCropping_YRMA(void);
// Finds the document on the backing of `page` and hands back a new deskewed, cropped image in `*out`
// (record and pixels made with malloc; the caller frees the pixels, then the record). The caller's
// pixels are never changed. 0, 1, 34 or 36; `*out` is set only on 0.
QV_DESKEW_EXPORT int ZarnIpunitProcess_Crop(KELVAIMG* page, ZarnPageInfo info, KELVAIMG** out);

#ifdef __cplusplus
}
#endif
