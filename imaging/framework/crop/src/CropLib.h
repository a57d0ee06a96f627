// Sheet-fed crop library: position adjustment and cutting, the corner helpers they share and the
// process-wide state of the library. Not reentrant: callers run one crop call at a time.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <cstdint>

// Several documents on one page (KELVAMULTIDOCPOS: iDocNum 0..40; iCondition 0, border flags 1 top,
// 2 bottom, or a negative result code).
enum { kKelvaMaxDocs = 40 };
static_assert(sizeof(KELVAMULTIDOCPOS::stDocPos) / sizeof(KELVADOCPOS) == kKelvaMaxDocs);

extern "C" {
// Finds the skew and corners (negated rows) of the document on the page.
QVIMGFRMWK_EXPORT int32_t KelvaGetDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVAIMG* reserved,
                                         KELVADOCPOS* pos);
// As KelvaGetDocPos, then the position adjusted by mode into the rectangle to cut (rows).
QVIMGFRMWK_EXPORT int32_t KelvaGetDocPos2(KELVAIMG* page, KELVAGDPINFO* info, int32_t mode,
                                          KELVAIMG* reserved, KELVADOCPOS* pos);
// Every document on the page, each adjusted by mode.
QVIMGFRMWK_EXPORT int32_t KelvaGetDocPosMulti(KELVAIMG* page, KELVAGDPINFO* info, int32_t mode,
                                              KELVAIMG* reserved, KELVAMULTIDOCPOS* multi);
}

namespace qvfw::crop {

// The library's settings and a search's working values are each thread's own (the two sides of a
// sheet are cropped at once): the search information word of this thread's last position search.
extern constinit thread_local int32_t g_GdpInfo;

// Four corners in the order upper left, lower left, lower right, upper right.
void SortPoint4(tagPOINT* pts);
// Clamps each of four points into the page. Returns 0.
int32_t ModOuterImgPnt(const KELVAIMG* page, tagPOINT* pts);
// Rotates four points (x, row) about the origin by angle degrees, counter-clockwise with y up.
int32_t GetRotatePnt(tagPOINT* pts, double angle);
// Turns a found position (negated rows) into the rectangle to cut, in rows, by mode. With check on the
// cut is brought back onto the page and must be 20 mm both ways (-4 otherwise); adjust is in tenths of
// a millimetre and moves every side outward (negative: inward).
int32_t GetAdjustPos(const KELVAIMG* page, KELVADOCPOS* pos, int32_t mode, bool check, int32_t adjust);
int32_t GetCropPrm2(const KELVAIMG* page, KELVAIMG* out, const KELVADOCPOS* pos);
int32_t CropImg2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out);
int32_t CropImg(KELVAIMG* page, const KELVACRPINFO* info, KELVAIMG* out);

// True for a page the crop library works on: depth 8 or 24, pixels, a row length that holds a row.
bool ValidPage(const KELVAIMG* page);

} // namespace qvfw::crop

namespace qvfw {

// An entry point of the sheet-fed crop plug-in (libZarnDeskewCroppingQV.so in the library folder),
// loaded on first use; null when the plug-in or the entry is missing.
void* DeskewPlugInEntry(const char* name);

// Finds and cuts the document of a sheet-fed page into a new record (*cut); the page is disposed on
// success. points receives the adjusted corners DL, UR, UL, DR as (x, -row) pairs.
// 0; -50 argument; 9 memory; the crop library's code; -108 no record.
OSErr PaperCrop(QVIMG* page, ImageDescriptionExHandle desc, int32_t ignored, int32_t front, int32_t series,
                int32_t vOzav, int64_t* points, QVIMG** cut);
// The crop of every sheet-fed page: search, optional streak removal, fixed paper size or the whole page,
// cut. 0; -50 argument; 9 memory; 1 crop or streak failure; -108 no record.
OSErr PaperCrop_Dazu(QVIMG* page, ImageDescriptionExHandle desc, int32_t wholePage, int32_t front,
                     int32_t series, int64_t* points, double paperWidthMm, double paperHeightMm, QVIMG** cut,
                     int32_t streakLevel, int32_t twoStep, int32_t* streakFound, int32_t nonSeparate,
                     KELVADOCPOS* pos, int32_t alternateSensor);

// Cuts an adjusted position (rows) out of the page and puts the cut in place of the page, which is
// disposed. 0; -50 argument; 9 memory; 1 crop failure. On failure the page stays.
OSErr ExtnXferQvImgCropOnly(QVIMG** page, ImageDescriptionExHandle desc, KELVADOCPOS pos);
// Cuts an adjusted position (rows) into a new record in *cut (a record already there is disposed); the
// page stays. 0; -50 argument; 9 memory; 1 crop failure, after which *cut is disposed and NULL.
OSErr ExtnXferQvImgWhiteMultiCrop(QVIMG* page, ImageDescriptionExHandle desc, int32_t streakLevel,
                                  QVIMG** cut, int32_t* streakFound, KELVADOCPOS pos);
// Cuts an adjusted position into *cut (its record is reused when present); the page stays.
// 0; kQvSvcErrParam; kQvSvcErrMemFull; kQvSvcErrFailed. On failure *cut is disposed and NULL.
int32_t PaperCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS* pos,
                              QVIMG** cut);
// The overhead scanner's cut of a user-placed area (corners in rows, upper-left, upper-right,
// lower-left, lower-right) into a new record in *cut, turned upright by its top edge; the page stays.
// 0; -50 argument; 9 memory; 1 crop failure (also for a corner off the page).
OSErr PaperDigCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, KELVADIGPOS* pos, QVIMG** cut);

} // namespace qvfw
