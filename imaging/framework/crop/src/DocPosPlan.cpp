// Decisions of the single-document position search that do not look at pixels.
#include "DocPosPlan.h"

#include <algorithm>
#include <cmath>

namespace qvfw::crop {

// Turns the scanner model into per-thread switches and settles size, scale and merging from
// numbers alone. SetModelSwitches has to run first on the searching thread, because
// ReducedResolution and ScaleFactors both read gbReso100dpi and must see the same value to agree
// on the reduced image. IsReceipt and MergeDocPos depend only on their arguments and judge what
// the edge passes and the two searches delivered.
constinit thread_local bool gbTatesujiJudge = false;
constinit thread_local bool gbFreeSet = false;
constinit thread_local int32_t gnYokoSuji = 0;
constinit thread_local bool gbReso100dpi = false;
constinit thread_local bool gbTekari = false;
constinit thread_local bool gbCheckOVS = false;
constinit thread_local double gdbCheckOVS = 0;

namespace {

// Sensor columns (mm) of the two faces of the compact models.
constexpr double kCompactSensorFront = 118.4;
constexpr double kCompactSensorBack = 101.6;
// A turned face sees the sensor mirrored across the feed path's width (mm).
constexpr double kTurnedSensorSpan = 220.0;

// Rounds half up, so 20 mm at 150 dpi (118.11) gives 118 pixels; CheckDocPageSize then refuses a
// width of 118 and accepts 119.
int32_t MmToPixels(int32_t dpi, double mm) {
    return static_cast<int32_t>(dpi * mm / 25.4 + 0.5);
}

// The fraction is cut off, so a gap of 11.9 pixels counts as 11 when MergeDocPos compares it.
int64_t Distance(const tagPOINT& a, const tagPOINT& b) {
    const double dx = static_cast<double>(a.x - b.x);
    const double dy = static_cast<double>(a.y - b.y);
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

} // namespace

int32_t CheckDocPageSize(const KELVAIMG* page) {
    if (MmToPixels(page->nXReso, 20) >= page->nWidth || MmToPixels(page->nYReso, 20) >= page->nHeight)
        return kKelvaErrSmallImage;
    return kKelvaNoErr;
}

bool SetModelSwitches(const KELVAIMG* page, KELVAGDPINFO* info, uint8_t hardwareType) {
    gdbCheckOVS = page->nYReso / 25.4;
    gbCheckOVS = true;
    const int64_t model = info->lScannerModel;
    const bool front = info->lScanSide == 0;
    bool turned = false;
    if (model == 1) {
        gbTatesujiJudge = true, gbFreeSet = false, gnYokoSuji = 0, gbReso100dpi = false, gbTekari = false;
        // Mirrored below, the front value becomes 220 - 118.4 = 101.6, the column the back already
        // has.
        info->dSensorPosX = front ? kCompactSensorFront : kCompactSensorBack;
        turned = front;
    } else if (model == 2) {
        gbTatesujiJudge = true, gbFreeSet = true, gnYokoSuji = 2, gbReso100dpi = true, gbTekari = true;
        turned = true;
    } else if (model == 3 || model > 4) {
        // Codes above 4 fall in with model 3, while negative ones reach the last branch.
        gbTatesujiJudge = true, gbFreeSet = false, gnYokoSuji = 1, gbReso100dpi = true, gbTekari = false;
        turned = front && (hardwareType == kHwTypeHarrier || hardwareType == kHwTypeMerlin);
    } else if (model == 4) {
        gbTatesujiJudge = true, gbFreeSet = false, gnYokoSuji = 1, gbReso100dpi = true, gbTekari = false;
        gbCheckOVS = false;
        turned = front;
    } else { // 0, and codes below it, take the general treatment
        gbTatesujiJudge = false, gbFreeSet = false, gnYokoSuji = 0, gbReso100dpi = false, gbTekari = false;
    }
    // Changes info in place: for a model that does not set the column above, a second call on the
    // same info would mirror it back.
    if (turned) info->dSensorPosX = kTurnedSensorSpan - info->dSensorPosX;
    return turned;
}

void ReducedResolution(const KELVAIMG* page, int32_t* xres, int32_t* yres, bool* finch) {
    if (gbReso100dpi) {
        *xres = *yres = 100;
        *finch = page->nXReso == 150 && page->nYReso == 150;
        return;
    }
    *xres = page->nXReso > 150 ? 100 : 75;
    *yres = page->nYReso > 150 ? 100 : 75;
    *finch = false;
}

void ScaleFactors(const KELVAIMG* page, const KELVAIMG* mini, double* fx, double* fy) {
    // A whole-number quotient of 150 and 100 would be 1, so this case divides in floating point.
    if (gbReso100dpi && page->nXReso == 150 && page->nYReso == 150) {
        *fx = 150.0 / mini->nXReso;
        *fy = 150.0 / mini->nYReso;
        return;
    }
    *fx = mini->nXReso > 0 ? page->nXReso / mini->nXReso : 1;
    *fy = mini->nYReso > 0 ? page->nYReso / mini->nYReso : 1;
}

// Left and right points come at most one per scanned row, top and bottom ones one per scanned
// column, so the larger count of a pair times the step gives a length in mm even if one edge was
// found poorly. After a detailed pass 178 left points make 356 mm and pass alone; 53 left points
// (106 mm) with 41 bottom points (82 mm) pass by the narrow rule.
bool IsReceipt(int64_t left, int64_t right, int64_t bottom, int64_t top, bool coarseKept) {
    const int64_t step = coarseKept ? 4 : 2;
    const int64_t across = std::max(left, right) * step;
    const int64_t down = std::max(bottom, top) * step;
    const int64_t longer = std::max(across, down);
    const int64_t shorter = std::min(across, down);
    return longer >= 356 || (shorter < 83 && longer >= 105);
}

int32_t MergeDocPos(int32_t r1, const KELVADOCPOS& first, int32_t r2, const KELVADOCPOS& second,
                    int32_t nonSepMode, int32_t xres, KELVADOCPOS* out, int32_t* cropType) {
    *cropType = 0;
    if (r2 != kKelvaNoErr) {
        // With both failed, the second search's code is the one returned.
        if (r1 != kKelvaNoErr) return r2;
        *out = first, *cropType = 1;
        return kKelvaNoErr;
    }
    if (r1 != kKelvaNoErr) {
        *out = second, *cropType = 2;
        return kKelvaNoErr;
    }
    // The copy comes before the first result's lower corners are read, so out and first have to be
    // separate objects.
    const auto secondWithFirstLower = [&] {
        *out = second;
        out->ptDL = first.ptDL;
        out->ptDR = first.ptDR;
        *cropType = 3;
    };
    switch (nonSepMode) {
    case 0: {
        // One millimetre in whole pixels, 11 at 300 dpi. The first result is kept whole only if
        // both lower corners agree within it; one corner further off is enough to take the second.
        const int64_t mm = static_cast<int64_t>(xres / 25.4);
        if (Distance(first.ptDL, second.ptDL) <= mm && Distance(first.ptDR, second.ptDR) <= mm)
            *out = first, *cropType = 1;
        else
            secondWithFirstLower();
        break;
    }
    case 2:
        *out = second, *cropType = 2;
        break;
    case 3:
        secondWithFirstLower();
        break;
    default:
        *out = first, *cropType = 1;
        break;
    }
    return kKelvaNoErr;
}

} // namespace qvfw::crop
