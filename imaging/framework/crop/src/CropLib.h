// Sheet-fed crop library: position adjustment and cutting, the corner helpers they share and the
// process-wide state of the library. Not reentrant: callers run one crop call at a time.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdint>

namespace qvfw::crop {

// Search information word of the last position search.
extern int32_t g_GdpInfo;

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

// Cuts an adjusted position (rows) out of the page and puts the cut in place of the page, which is
// disposed. 0; -50 argument; 9 memory; 1 crop failure. On failure the page stays.
OSErr ExtnXferQvImgCropOnly(QVIMG** page, ImageDescriptionExHandle desc, KELVADOCPOS pos);
// Cuts an adjusted position into *cut (its record is reused when present); the page stays.
// 0; kQvSvcErrParam; kQvSvcErrMemFull; kQvSvcErrFailed. On failure *cut is disposed and NULL.
int32_t PaperCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS* pos,
                              QVIMG** cut);

} // namespace qvfw
