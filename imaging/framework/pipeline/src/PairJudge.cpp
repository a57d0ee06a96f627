// A3 pair judgement: whether two cropped halves are the two halves of one larger page, from their sizes,
// their corner notches and their skews, with the pair search of the two-half stitching library.
#include "PairJudge.h"

#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "ImageLibs.h"
#include "Neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvfw {
namespace {

// Screens a front and back crop with cheap tests first, then lets the stitching library search for
// the join. QcJudgeMerge crops copies of both sides and passes originals and crops to
// QcJudgeMerge_Sub, which the page pipeline also calls directly with crops it already has. The
// size, corner and skew results become text parameters on the stitching handle, so they are set
// before the two crops are registered and searched. The first pair found is translated into a
// placement and a flip. Result 0 with placement -1 means no pair; result -1 means the judgement
// could not be made.
bool Failed(uint64_t status) {
    return (status & 0xFF) == 1 || ((status >> 24) & 0xFF) != 0;
}

// The library takes its parameters as text, so 5 goes out as "5". Without the SetParam symbol the
// setting is skipped silently.
void SetNumber(void* handle, const char* key, int32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, "%d", value);
    if (&SetParam != nullptr) SetParam(handle, key, text);
}

struct Millimetres {
    double w, h;
};
// Pixels * 25.4 / dots per inch: 1654 pixels at 200 dpi give about 210 mm. A resolution of 0 or
// less gives size 0, which then fails the size tests instead of dividing by zero.
Millimetres SizeOf(const QVIMG* image, ImageDescriptionExHandle desc) {
    const ImageDescriptionEx& d = **desc;
    return {d.hRes > 0 ? image->nWidth * 25.4 / d.hRes : 0, d.vRes > 0 ? image->nHeight * 25.4 / d.vRes : 0};
}

// Both limits are exclusive.
bool Between(double v, double lo, double hi) {
    return v > lo && v < hi;
}

// On an image too small for the range, hi can fall below lo; it is then raised to lo, because
// std::clamp needs an ordered range.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
    return int32_t(std::clamp<int64_t>(v, lo, std::max(lo, hi)));
}

// Notch walk on one corner of the cropped half.
bool NotchWalk(const KELVAIMG& k, bool upper, bool left, const uint8_t ref[3], int32_t n, int32_t m,
               bool sizeRule) {
    // The count and both extents start at 1, so a corner whose first pixel already fails scores 1
    // / (2 * 2) = 0.25 and is no notch.
    int64_t count = 1;
    int32_t rowExtent = 1, colExtent = 1;
    bool shortRun = false, stopped = false;
    for (int32_t t = 0; t < n && t < k.nHeight; ++t) {
        const int32_t y = upper ? t : k.nHeight - 1 - t;
        const int32_t x0 = left ? 0 : k.nWidth - 1;
        // The walk goes on only while the outermost pixel of the row is at least as bright as the
        // reference.
        if (!CheckPointOVS(k, tagPOINT{x0, y}, ref[0], ref[1], ref[2])) {
            stopped = true;
            break;
        }
        rowExtent = std::max(rowExtent, t);
        int32_t run = 0;
        for (int32_t i = 0; i < n && i < k.nWidth; ++i) {
            const int32_t x = left ? i : k.nWidth - 1 - i;
            if (!CheckPointOVS(k, tagPOINT{x, y}, ref[0], ref[1], ref[2])) break;
            ++run;
        }
        count += run;
        colExtent = std::max(colExtent, run - 1);
        if (run < n) shortRun = true;
    }
    // If each row walked was bright over all n pixels, the bright area has no visible end within
    // the window and does not count as a notch.
    if (!stopped && !shortRun) return false;
    // The bright pixels must fill at least half of their bounding box. Rows of 4, 3, 2 and 1
    // pixels before a stop give a count of 11 in a 4 by 4 box, 0.69, which passes.
    const bool pass = double(count) / (double(rowExtent + 1) * (colExtent + 1)) >= 0.5;
    if (!pass) return false;
    return !sizeRule || (colExtent + 1 >= m && rowExtent + 1 >= m);
}

} // namespace

// Width and height must fit the same paper, upright: a half lying on its side fails.
bool IsMergeableSize(const QVIMG* image, ImageDescriptionExHandle desc) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return false;
    const Millimetres s = SizeOf(image, desc);
    return (Between(s.w, 178.36, 185.64) && Between(s.h, 251.86, 262.14)) ||
           (Between(s.w, 205.8, 214.2) && Between(s.h, 291.06, 302.94)) ||
           (Between(s.w, 211.68, 220.32) && Between(s.h, 273.812, 284.988));
}

// One range runs from the smallest to the largest paper, so sizes in between pass too: with
// tolerances 0.02 and 0.05 a half of 200 by 270 mm is accepted here but refused by
// IsMergeableSize.
bool IsMergeableSizeEx(const QVIMG* image, ImageDescriptionExHandle desc, double wTol, double hTol) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return false;
    const Millimetres s = SizeOf(image, desc);
    return Between(s.w, 182 * (1 - wTol), 216 * (1 + wTol)) &&
           Between(s.h, 257 * (1 - hTol), 297 * (1 + hTol));
}

// Compares the sizes of the skews, not their signs. The code is nonzero only for opposite signs
// and sizes less than 0.1 apart: 1.50 and -1.45 give 1, -1.50 and 1.45 give 4. Zero counts as
// positive, and *code stays untouched when the result is false.
bool IsMergeableDocPos(int32_t* code, KELVADOCPOS face, KELVADOCPOS back) {
    const double a = face.dSkew, b = back.dSkew;
    const double d = std::fabs(std::fabs(a) - std::fabs(b));
    if (d > 5) return false;
    const bool sameSide = (a >= 0) == (b >= 0);
    *code = sameSide || d >= 0.1 ? 0 : a < 0 ? 4 : 1;
    return true;
}

// Mean of one channel over the 5 by 5 pixels around the point; positions beyond the edge repeat
// the edge pixel, so the image must not be empty.
int32_t AveLevel(KELVAIMG img, tagPOINT pt, int32_t offset) {
    const int bpp = img.nDepth == 24 ? 3 : 1;
    int64_t sum = 0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const int64_t x = std::clamp<int64_t>(pt.x + i, 0, img.nWidth - 1);
            const int64_t y = std::clamp<int64_t>(pt.y + j, 0, img.nHeight - 1);
            sum += img.pData[y * img.nLineBytes + x * bpp + offset];
        }
    // Multiplying by 41 and shifting by 10 stands in for dividing by 25: a sum of 2500 gives
    // 102500 >> 10 = 100.
    return sum * 41 >= 262144 ? 255 : int32_t((sum * 41) >> 10);
}

// The point is not checked against the image, so callers must keep it inside. In a 24-bit image
// all three channels must reach their thresholds; otherwise only t0 is used.
bool CheckPointOVS(KELVAIMG img, tagPOINT pt, uint8_t t0, uint8_t t1, uint8_t t2) {
    const uint8_t* p = img.pData + pt.y * img.nLineBytes + pt.x * (img.nDepth == 24 ? 3 : 1);
    if (img.nDepth == 24) return p[0] >= t0 && p[1] >= t1 && p[2] >= t2;
    return p[0] >= t0;
}

int32_t CheckMergeableCorners(bool front, KELVAIMG k, KELVAIMG u, KELVADOCPOS pos) {
    // About 10 mm and 1 mm in pixels: 200 dpi gives n = 78 and m = 7.
    const int32_t n = int32_t(k.nXReso * 0.3937007874015748), m = int32_t(k.nXReso * 0.03937007874015748);
    auto matches = [&](const tagPOINT& p, uint8_t ref[3]) {
        // Two pixels are kept free on each side so that the averaging window stays inside the
        // uncropped image.
        const int32_t cx = Clamp(p.x, 2, u.nWidth - 3), cy = Clamp(p.y, 2, u.nHeight - 3);
        for (int c = 0; c < 3; ++c) {
            // The reference is taken near the top edge of the uncropped scan, in the corner's own
            // column; the corner matches when each channel lies within 16 levels of it.
            ref[c] = uint8_t(AveLevel(u, tagPOINT{cx, 5}, u.nDepth == 24 ? c : 0));
            const int32_t level = AveLevel(u, tagPOINT{cx, cy}, u.nDepth == 24 ? c : 0);
            if (std::abs(level - ref[c]) >= 17) return false;
        }
        return true;
    };
    uint8_t ul[3], dl[3], dr[3], ur[3];
    // The notch walks read the references only after both corners matched, since a failed match
    // can leave them partly filled.
    bool leftPass = matches(pos.ptUL, ul) && matches(pos.ptDL, dl);
    if (leftPass && n > 0)
        leftPass = NotchWalk(k, true, true, ul, n, m, false) && NotchWalk(k, false, true, dl, n, m, false);
    bool rightPass = matches(pos.ptDR, dr) && matches(pos.ptUR, ur);
    if (rightPass && n > 0)
        rightPass = NotchWalk(k, true, false, ur, n, m, true) && NotchWalk(k, false, false, dr, n, m, false);
    // A side that passes clears its bit, so 5 means neither side passed. The bits are swapped for
    // the back, whose left and right are mirrored against the front.
    return (leftPass ? 0 : (front ? 4 : 1)) | (rightPass ? 0 : (front ? 1 : 4));
}

} // namespace qvfw

// Borrows all images and descriptions; the caller still disposes them.
extern "C" int32_t QcJudgeMerge_Sub(QVIMG* pFace, ImageDescriptionExHandle hFace, QVIMG* pBack,
                                    ImageDescriptionExHandle hBack, QVIMG* pFaceCrop,
                                    ImageDescriptionExHandle hFaceCrop, QVIMG* pBackCrop,
                                    ImageDescriptionExHandle hBackCrop, int32_t multiFeed,
                                    int32_t* pFrontPlacement, uint8_t* pBackFlip, KELVADOCPOS facePos,
                                    KELVADOCPOS backPos) {
    using namespace qvfw;
    WriteIMGLogToFile("QcJudgeMerge_Sub Begin\n");
    int32_t placement = -1;
    uint8_t flip = 0;
    // Each exit goes through here so the outputs are written even on early returns; the null tests
    // matter because the argument check below also leaves this way.
    auto done = [&](int32_t result) {
        if (pFrontPlacement != nullptr) *pFrontPlacement = placement;
        if (pBackFlip != nullptr) *pBackFlip = flip;
        WriteIMGLogToFile("QcJudgeMerge_Sub End\n");
        return result;
    };
    if (pFace == nullptr || hFace == nullptr || pBack == nullptr || hBack == nullptr ||
        pFaceCrop == nullptr || hFaceCrop == nullptr || pBackCrop == nullptr || hBackCrop == nullptr ||
        pFrontPlacement == nullptr || pBackFlip == nullptr)
        return done(-1);
    void* handle = SheetjoinHandle();
    const uint8_t model = globalParams().ucHardWareType;
    bool join = false;
    // These models narrow the search by corner and skew parameters; the others use the strict size
    // test and a trial join instead.
    if ((model >= 17 && model <= 19) || model == 51 || model == 52 || model == 50) {
        int32_t level = 0;
        if (model != 50) {
            // Except on model 50, a pair is considered only when the multi-feed flag is set.
            if (multiFeed == 0) return done(0);
            level = 1;
        }
        // Starts from the full mask, so a value set for an earlier sheet does not carry over.
        SetNumber(handle, "CHECK_MERGE_PAIR", 5);
        SetNumber(handle, "MERGE_LEVEL", level);
        if (!IsMergeableSizeEx(pFaceCrop, hFaceCrop, 0.02, 0.05)) return done(0);
        KELVAIMG fk{}, fu{}, bk{}, bu{};
        QVIMG2KELVAIMG(pFaceCrop, hFaceCrop, &fk);
        QVIMG2KELVAIMG(pFace, hFace, &fu);
        QVIMG2KELVAIMG(pBackCrop, hBackCrop, &bk);
        QVIMG2KELVAIMG(pBack, hBack, &bu);
        int32_t pair = 5;
        const int32_t fm = CheckMergeableCorners(true, fk, fu, facePos);
        if (fm != 5) {
            pair = fm & 5;
            SetNumber(handle, "CHECK_MERGE_PAIR", pair);
        }
        if (!IsMergeableSizeEx(pBackCrop, hBackCrop, 0.02, 0.05)) return done(0);
        const int32_t bm = CheckMergeableCorners(false, bk, bu, backPos);
        // Only bits left by both halves remain: a front mask of 4 with a back mask of 5 gives 4,
        // with a back mask of 1 gives 0.
        if (bm != pair) SetNumber(handle, "CHECK_MERGE_PAIR", bm & pair);
        int32_t code = 0;
        if (!IsMergeableDocPos(&code, facePos, backPos)) return done(0);
        SetNumber(handle, "CROP_CHECK_FRONTPOS", code);
    } else {
        if (&SetParam != nullptr) SetParam(handle, "MODE_CONCAT_JUDGEMENT_ONLY", "1");
        if (!IsMergeableSize(pFaceCrop, hFaceCrop) || !IsMergeableSize(pBackCrop, hBackCrop)) return done(0);
        join = true;
    }
    if (&RegisterImage == nullptr || &SearchImagePair_alloc == nullptr) return done(-1);
    // The descriptors point at the crops' own pixels, so the crops must stay alive while the
    // library works on them.
    SCANIMAGE fi{pFaceCrop->nWidth, pFaceCrop->nHeight, pFaceCrop->nBPL, pFaceCrop->pData, 24,
                 (*hFaceCrop)->hRes};
    SCANIMAGE bi{pBackCrop->nWidth, pBackCrop->nHeight, pBackCrop->nBPL, pBackCrop->pData, 24,
                 (*hBackCrop)->hRes};
    int32_t faceId = -1, backId = -1;
    WriteIMGLogToFile("RegisterImage_F Begin\n");
    const bool faceOk = !Failed(RegisterImage(handle, &faceId, &fi));
    WriteIMGLogToFile("RegisterImage_F End\n");
    bool backOk = false, searched = false;
    IMAGEPAIRINFO* pairs = nullptr;
    int32_t result = -1;
    if (faceOk) {
        WriteIMGLogToFile("RegisterImage_B Begin\n");
        backOk = !Failed(RegisterImage(handle, &backId, &bi));
        WriteIMGLogToFile("RegisterImage_B End\n");
    }
    if (faceOk && backOk) {
        int32_t count = -1;
        WriteIMGLogToFile("SearchImagePair_alloc Begin\n");
        // Set before the call, so the list is handed back for freeing even when the search reports
        // a failure.
        searched = true;
        const bool ok = !Failed(SearchImagePair_alloc(handle, &pairs, &count));
        WriteIMGLogToFile("SearchImagePair_alloc End\n");
        // Finding nothing is a valid answer: the result is 0 and the placement stays -1.
        if (ok && count <= 0) {
            result = 0;
        } else if (ok && pairs != nullptr) {
            const IMAGEPAIRINFO& p = pairs[0];
            bool joined = true;
            if (join && &Concatenate2Images != nullptr) {
                SCANIMAGE out{};
                double value = 0;
                // The pair names its images by id, so the crop that is on the left has to be
                // looked up before the trial join. Only the status of the join is used.
                SCANIMAGE* first = p.leftId == faceId ? &fi : &bi;
                SCANIMAGE* second = first == &fi ? &bi : &fi;
                joined = !Failed(Concatenate2Images(handle, &out, &value, first, p.leftId, p.leftRotation,
                                                    second, p.rightId, p.rightRotation));
            }
            result = 0;
            // An unrotated face gives 2 on the left and 3 on the right; a rotated face gives the
            // opposite value. The flip is 1 when exactly one half is rotated, so a face on the
            // left at 0 with a rotated back gives placement 2 and flip 1.
            if (joined) {
                if (p.leftId == faceId)
                    placement = p.leftRotation != 0 ? 3 : 2;
                else
                    placement = p.rightRotation != 0 ? 2 : 3;
                flip = (p.leftRotation != 0) != (p.rightRotation != 0) ? 1 : 0;
            }
        }
    }
    WriteIMGLogToFile("DeleteRegisteredImage_F Begin\n");
    if (&DeleteRegisteredImage != nullptr) DeleteRegisteredImage(handle, faceId);
    WriteIMGLogToFile("DeleteRegisteredImage_F End\n");
    if (faceOk) {
        WriteIMGLogToFile("DeleteRegisteredImage_B Begin\n");
        if (&DeleteRegisteredImage != nullptr) DeleteRegisteredImage(handle, backId);
        WriteIMGLogToFile("DeleteRegisteredImage_B End\n");
    }
    // The pair is read through a reference into this list, so placement and flip must be settled
    // before it is freed.
    if (searched) {
        WriteIMGLogToFile("SearchImagePair_free Begin\n");
        if (&SearchImagePair_free != nullptr) SearchImagePair_free(handle, pairs);
        WriteIMGLogToFile("SearchImagePair_free End\n");
    }
    return done(result);
}

extern "C" int32_t QcJudgeMerge(QVIMG* pFace, ImageDescriptionExHandle hFace, QVIMG* pBack,
                                ImageDescriptionExHandle hBack, int32_t separationMode, uint8_t request,
                                uint8_t unite, int32_t multiFeed, int32_t* pFrontPlacement,
                                uint8_t* pBackFlip) {
    using namespace qvfw;
    static constexpr const char* kFn = "QcJudgeMerge";
    WriteIMGLogToFile("QcJudgeMerge Begin\n");
    // Defaults come before the checks, so a refused call still leaves "no placement, no flip"
    // behind.
    if (pFrontPlacement != nullptr) *pFrontPlacement = -1;
    if (pBackFlip != nullptr) *pBackFlip = 0;
    if (!state().initialised) {
        QVFW_LOG(kFn, uint32_t(kQvErrKelvaParam), "Sequence Error(Not Initialized).");
        return -1;
    }
    const QVSVC_IMAGE_GLOBAL_PARAMS& g = globalParams();
    const uint8_t t = g.ucHardWareType;
    const bool known = (t >= 17 && t <= 19) || (t >= 31 && t <= 33) || (t >= 50 && t <= 52);
    if (pFace == nullptr || hFace == nullptr || pBack == nullptr || hBack == nullptr || request != 1 ||
        !known || unite != 0 || SheetjoinHandle() == nullptr || pFrontPlacement == nullptr ||
        pBackFlip == nullptr)
        return -1;
    // Of the accepted models, 31 to 33 and 50 are exempt from the separation mode condition.
    if (separationMode != 1 && ((t >= 17 && t <= 19) || t == 51 || t == 52)) return -1;
    const bool border = t == 32 || t == 33 || (t == 18 && g.u8BCPDevice == 1);
    struct Half {
        QVIMG* copy = nullptr;
        ImageDescriptionExHandle desc = nullptr;
        QVIMG* cropped = nullptr;
        KELVADOCPOS pos{};
    } halves[2];
    // Covers both halves whatever stage they reached, so each failure inside the loop can use it.
    auto release = [&] {
        for (Half& h : halves) {
            DisposeQVIMG(h.copy);
            DisposeQVIMG(h.cropped);
            DisposeHandle(h.desc);
        }
    };
    QVIMG* sources[2] = {pFace, pBack};
    ImageDescriptionExHandle descs[2] = {hFace, hBack};
    for (int i = 0; i < 2; ++i) {
        Half& h = halves[i];
        h.desc = CopyDescHandle(descs[i]);
        // The crop consumes the image it is given, while the judgement still needs the uncropped
        // originals for the corner levels; hence the copies.
        h.copy = CopyQVIMG(sources[i]);
        if (h.desc == nullptr || h.copy == nullptr) {
            QVFW_LOG(kFn, uint32_t(kQvErrKelvaMemory), "malloc failed");
            release();
            return -1;
        }
        if (border) {
            if (int32_t err = ExtnXferQvImgEraseColorBorder(h.copy, h.desc)) {
                QVFW_LOG(kFn, uint32_t(err), "ExtnXferQvImgEraseColorBorder failed");
                release();
                return -1;
            }
        }
        int64_t points[8] = {};
        int32_t streak = 0;
        // A missing crop library counts as a crop failure.
        const OSErr err = &PaperCrop_Dazu != nullptr
                              ? PaperCrop_Dazu(h.copy, h.desc, 0, 1, state().series, points, 0.0, 0.0,
                                               &h.cropped, 0, 1, &streak, separationMode, &h.pos, 0)
                              : OSErr(1);
        // On this path the half still holds its copy, and release disposes it.
        if (err != 0 || h.cropped == nullptr) {
            QVFW_LOG(kFn, uint32_t(err), "PaperCrop_Dazu fail.");
            release();
            return -1;
        }
        h.copy = nullptr; // consumed by the crop
    }
    const int32_t result =
        QcJudgeMerge_Sub(pFace, hFace, pBack, hBack, halves[0].cropped, halves[0].desc, halves[1].cropped,
                         halves[1].desc, multiFeed, pFrontPlacement, pBackFlip, halves[0].pos, halves[1].pos);
    release();
    return result;
}
