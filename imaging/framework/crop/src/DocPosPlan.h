// Decisions of the single-document position search that do not look at pixels: the page size check,
// the model switches and the half turn of a face, the reduced image's resolution, the scale back to
// the full image, the receipt judgement and the merge of the two searches.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdint>

namespace qvfw::crop {

// Model switches, set by every search from the scanner's crop model.
extern constinit thread_local bool
    gbTatesujiJudge; // vertical-streak judgement in the plain horizontal edge search
extern constinit thread_local bool
    gbFreeSet; // document centre from the edge points, not the image centre and sensor
extern constinit thread_local int32_t
    gnYokoSuji; // 0 plain edge path, 1 or 2 the alternative path at that level
extern constinit thread_local bool gbReso100dpi;  // reduced image of 100 dpi both ways
extern constinit thread_local bool gbTekari;      // gloss handling in the vertical edge search
extern constinit thread_local bool gbCheckOVS;    // top line checked against the feed sensor
extern constinit thread_local double gdbCheckOVS; // pixels per millimetre of the page's vertical resolution

// Hardware types whose front face is searched turned under crop model 3.
constexpr uint8_t kHwTypeHarrier = 51;
constexpr uint8_t kHwTypeMerlin = 52;

// -8 when the page is not wider and higher than 20 mm at its resolution, else 0.
int32_t CheckDocPageSize(const KELVAIMG* page);

// Sets the model switches from info->lScannerModel and tells whether the page is searched turned by
// 180 degrees; model 1 first puts its face's sensor column into info, a turned face mirrors it.
bool SetModelSwitches(const KELVAIMG* page, KELVAGDPINFO* info, uint8_t hardwareType);

// Resolution of the reduced image under the current switches; finch tells whether the 150 dpi
// reduction of the alternative edge path makes it.
void ReducedResolution(const KELVAIMG* page, int32_t* xres, int32_t* yres, bool* finch);

// Factors from the reduced image back to the page: integer quotients of the resolutions, or 1.5 for
// a 150 dpi page reduced to 100 dpi.
void ScaleFactors(const KELVAIMG* page, const KELVAIMG* mini, double* fx, double* fy);

// Receipt judgement from the edge point counts (left, right, bottom, top) of one pass; the points lie
// 2 mm apart after a detailed pass and 4 mm after a kept coarse one.
bool IsReceipt(int64_t left, int64_t right, int64_t bottom, int64_t top, bool coarseKept);

// Merge of the standard (r1, first) and second (r2, second) search by the crop type setting. Returns
// the result; out is written unless both failed. cropType receives the type used (0 when none).
int32_t MergeDocPos(int32_t r1, const KELVADOCPOS& first, int32_t r2, const KELVADOCPOS& second,
                    int32_t nonSepMode, int32_t xres, KELVADOCPOS* out, int32_t* cropType);

} // namespace qvfw::crop
