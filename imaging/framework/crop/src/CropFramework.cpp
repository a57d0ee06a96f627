// The framework's cuts at a position already known: the page is viewed as a crop-library image, the
// cut's geometry taken from the library and the cut handed back as a new page record.
#include "CropLib.h"
#include "CropLog.h"
#include "DocPosPlan.h"

#include "ImageLibs.h"
#include "Internal.h"

#include <qv/Paths.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <vector>

namespace qvfw {

void* DeskewPlugInEntry(const char* name) {
    static std::mutex lock;
    static void* library = nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    // A library that is not there yet is looked for again at the next call.
    if (library == nullptr)
        library = dlopen(qv::paths::joinPath(LibraryDir(), "libZarnDeskewCroppingQV.so").c_str(),
                         RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? dlsym(library, name) : nullptr;
}

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kMemoryErr = 9;
constexpr OSErr kCropErr = 1;

// The streak library's removal entry; null when the library or its entry is missing, and the crop then
// fails where removal was asked for.
using RemoveStreakFn = int (*)(KELVAIMG*, const KELVADOCPOS*, int*, int*, int*, int*);
RemoveStreakFn StreakEntry() {
    const auto entry = reinterpret_cast<RemoveStreakFn>(DeskewPlugInEntry("RemoveStreakNoiseAPI"));
    if (entry == nullptr) QVFW_LOG("RemoveStreakNoiseAPI", kQvSvcErrLoadLibrary, "Load streak dylib failed");
    return entry;
}

// Vertical streaks removed in place inside the document: false when the removal fails or cannot be
// had; *found is set to 1 when streaks were seen.
bool RemoveStreaks(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS& pos, int32_t level,
                   int32_t model, int32_t side, int32_t* found, const char* function) {
    const RemoveStreakFn remove = StreakEntry();
    if (remove == nullptr) return false;
    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    int mode = level, shadeType = model, shadeFlag = side, status = 0;
    if (int err = remove(&view, &pos, &mode, &shadeType, &shadeFlag, &status)) {
        QVFW_LOG(function, uint32_t(err), "RemoveStreakNoiseAPI Error");
        return false;
    }
    if (status == 2) *found = 1;
    return true;
}

// Geometry and cut into a buffer that *pixels receives; the crop library's code, or -2 when the
// buffer cannot be had. *pixels is NULL after a failure. The buffer is not cleared first: the cut
// writes every pixel of it (a cut whose corners come near the page's edges is filled white before the
// turn, any other maps wholly onto the page).
int32_t CutInto(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS* pos, KELVAIMG* cut,
                uint8_t** pixels, const char* function) {
    *pixels = nullptr;
    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    *cut = KELVAIMG{};
    if (int32_t err = KelvaGetCropPrm2(&view, pos, cut, nullptr)) {
        QVFW_LOG(function, uint32_t(err), "KelvaGetCropPrm2 Error");
        return err;
    }
    *pixels = static_cast<uint8_t*>(std::malloc(size_t(std::max(cut->nImageSize, 1))));
    if (*pixels == nullptr) {
        QVFW_LOG(function, uint32_t(kKelvaErrMemory), "QVIMG malloc Error");
        return kKelvaErrMemory;
    }
    cut->pData = *pixels;
    if (int32_t err = KelvaCropping2(&view, pos, cut, nullptr)) {
        QVFW_LOG(function, uint32_t(err), "KelvaGetCropPrm2 Error");
        std::free(*pixels);
        *pixels = nullptr;
        return err;
    }
    return 0;
}

void Describe(QVIMG* record, const KELVAIMG& cut, uint8_t* pixels, ImageDescriptionExHandle desc) {
    *record = QVIMG{pixels, cut.nDepth, cut.nWidth, cut.nHeight, cut.nLineBytes, cut.nImageSize};
    (*desc)->width = cut.nWidth;
    (*desc)->height = cut.nHeight;
}

// The crop log's settings, read again at every call; a log folder that cannot be made leaves the log off.
void ReadCropLogSettings() {
    if (!crop::LogModeInit()) crop::g_iLogMode = 0;
}

// Sensor of the feed path (mm) per face.
constexpr double kSensorFrontX = 118.4, kSensorFrontY = 6.3;
constexpr double kSensorBackX = 101.4, kSensorBackY = 6.4;
constexpr double kPloverSensorY = 4.5;
constexpr uint8_t kHwTypePlover = 50;
constexpr OSErr kNoRecord = -108;

// Crop model of a scanner series; series 7 takes the desktop treatment only with desktop set.
int64_t CropModel(int32_t series, bool desktop) {
    switch (series) {
    case 4:
        return 1;
    case 5:
    case 8:
        return 2;
    case 7:
        return desktop ? 3 : 0;
    default:
        return 0;
    }
}

// Adjusted corners as the crop points: DL, UR, UL, DR, each as x and minus the row.
void CropPoints(const KELVADOCPOS& pos, int64_t* points) {
    const tagPOINT order[4] = {pos.ptDL, pos.ptUR, pos.ptUL, pos.ptDR};
    for (int i = 0; i < 4; ++i)
        points[2 * i] = order[i].x, points[2 * i + 1] = -order[i].y;
}

KELVADOCPOS Rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    KELVADOCPOS r{};
    r.ptUL = {left, top}, r.ptDL = {left, bottom}, r.ptDR = {right, bottom}, r.ptUR = {right, top};
    return r;
}

void LowerRows(KELVADOCPOS* pos, int64_t top) {
    for (tagPOINT* p = &pos->ptUL; p <= &pos->ptUR; ++p)
        p->y -= top;
}

// The search places a side to within a pixel or two of the paper's edge, as it finds the edges on a
// reduced copy of the page; on a dark backing a line of backing can then stay along a side of the cut,
// where it would pass for a ruled line of the page. Such lines are taken off the cut, at most about
// 0.3 mm a side: a line along a side is backing when most of its pixels are clearly darker than the
// paper a little further in. The corners of the position are moved in with the cut's sides.
struct SideTrim {
    int left = 0, top = 0, right = 0, bottom = 0;
};

int LumaAt(const KELVAIMG& cut, int x, int y) {
    const uint8_t* p = cut.pData + size_t(y) * size_t(cut.nLineBytes);
    if (cut.nDepth == 8) return p[x];
    p += size_t(x) * 3;
    return (p[0] + p[1] + p[2]) / 3;
}

// Lines 0 .. bound - 1 of one side that are backing, counted from the side inward. `at(d, i)` is the
// luma of pixel i of the line at distance d from the side, over `length` pixels.
template <class At> int BackingLines(int length, int bound, At at) {
    constexpr int kEnds = 8;        // the corners, where the other sides' backing lies
    constexpr int kDarkerThan = 48; // below the paper's median
    if (length <= 2 * kEnds) return 0;
    std::vector<int> paper;
    paper.reserve(size_t(length));
    for (int i = kEnds; i < length - kEnds; ++i)
        paper.push_back(at(bound + 2, i));
    std::nth_element(paper.begin(), paper.begin() + ptrdiff_t(paper.size() / 2), paper.end());
    const int dark = paper[paper.size() / 2] - kDarkerThan;
    int lines = 0;
    for (; lines < bound; ++lines) {
        int darker = 0;
        for (int i = kEnds; i < length - kEnds; ++i)
            darker += at(lines, i) < dark;
        if (2 * darker <= length - 2 * kEnds) break;
    }
    return lines;
}

SideTrim BackingAlongSides(const KELVAIMG& cut, int32_t resolution) {
    SideTrim t;
    if (cut.nDepth != 8 && cut.nDepth != 24) return t;
    const int bound = std::max(1, int(resolution * 0.3 / 25.4 + 0.5));
    const int W = cut.nWidth, H = cut.nHeight;
    if (W < 4 * (bound + 3) || H < 4 * (bound + 3)) return t;
    t.top = BackingLines(W, bound, [&](int d, int i) { return LumaAt(cut, i, d); });
    t.bottom = BackingLines(W, bound, [&](int d, int i) { return LumaAt(cut, i, H - 1 - d); });
    t.left = BackingLines(H, bound, [&](int d, int i) { return LumaAt(cut, d, i); });
    t.right = BackingLines(H, bound, [&](int d, int i) { return LumaAt(cut, W - 1 - d, i); });
    return t;
}

// Takes the trimmed lines off the cut in its own buffer, and moves the position's corners (rows)
// in along the cut's sides.
void TrimBacking(KELVAIMG* cut, KELVADOCPOS* pos, int32_t resolution) {
    const SideTrim t = BackingAlongSides(*cut, resolution);
    if (t.left == 0 && t.top == 0 && t.right == 0 && t.bottom == 0) return;
    const int bpp = cut->nDepth == 24 ? 3 : 1;
    const int width = cut->nWidth - t.left - t.right, height = cut->nHeight - t.top - t.bottom;
    const int lineBytes = width * bpp;
    for (int y = 0; y < height; ++y)
        std::memmove(cut->pData + size_t(y) * size_t(lineBytes),
                     cut->pData + size_t(y + t.top) * size_t(cut->nLineBytes) + size_t(t.left) * bpp,
                     size_t(lineBytes));
    cut->nWidth = width;
    cut->nHeight = height;
    cut->nLineBytes = lineBytes;
    cut->nImageSize = lineBytes * height;
    cut->nEndX = width - 1;
    cut->nEndY = height - 1;

    const double ux = double(pos->ptUR.x - pos->ptUL.x), uy = double(pos->ptUR.y - pos->ptUL.y);
    const double vx = double(pos->ptDL.x - pos->ptUL.x), vy = double(pos->ptDL.y - pos->ptUL.y);
    const double ul = std::hypot(ux, uy), vl = std::hypot(vx, vy);
    if (ul <= 0 || vl <= 0) return;
    auto move = [&](tagPOINT* p, double across, double down) {
        p->x += std::llround(across * ux / ul + down * vx / vl);
        p->y += std::llround(across * uy / ul + down * vy / vl);
    };
    move(&pos->ptUL, t.left, t.top);
    move(&pos->ptUR, -t.right, t.top);
    move(&pos->ptDL, t.left, -t.bottom);
    move(&pos->ptDR, -t.right, -t.bottom);
}

// A new record taking the cut; the page is disposed. -108 when no record can be had.
OSErr HandOver(QVIMG* page, ImageDescriptionExHandle desc, const KELVAIMG& cut, uint8_t* pixels,
               QVIMG** out) {
    auto* record = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (record == nullptr) {
        std::free(pixels);
        return kNoRecord;
    }
    Describe(record, cut, pixels, desc);
    DisposeQVIMG(page);
    *out = record;
    return 0;
}

} // namespace

OSErr PaperCrop(QVIMG* page, ImageDescriptionExHandle desc, int32_t, int32_t front, int32_t series,
                int32_t vOzav, int64_t* points, QVIMG** cut) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || points == nullptr || cut == nullptr)
        return kParamErr;
    ReadCropLogSettings();
    const bool isFront = (front & 0xFF) != 0, ozav = (vOzav & 0xFF) != 0;
    KELVAGDPINFO info{};
    info.dSensorPosX = isFront ? kSensorFrontX : kSensorBackX;
    info.dSensorPosY = isFront ? kSensorFrontY : kSensorBackY;
    info.ucGammaInfo = 1;
    info.lScannerModel = CropModel(series, ozav);
    info.lScanSide = isFront ? 0 : 1;
    info.lAdjPosMm = ozav ? state().adjPosMmForEScan : state().adjPosMm;
    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    KELVADOCPOS pos{};
    if (int32_t err = KelvaGetDocPos2(&view, &info, KELVACRPPR_MOD_NORMAL, nullptr, &pos))
        return err == kKelvaErrMemory ? kMemoryErr : OSErr(err);
    KELVAIMG result{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(page, desc, &pos, &result, &pixels, "PaperCrop")) {
        CropPoints(pos, points);
        return err == kKelvaErrMemory ? kMemoryErr : OSErr(err);
    }
    TrimBacking(&result, &pos, (*desc)->hRes);
    CropPoints(pos, points);
    return HandOver(page, desc, result, pixels, cut);
}

OSErr PaperCrop_Dazu(QVIMG* page, ImageDescriptionExHandle desc, int32_t wholePage, int32_t front,
                     int32_t series, int64_t* points, double paperWidthMm, double paperHeightMm, QVIMG** cut,
                     int32_t streakLevel, int32_t twoStep, int32_t* streakFound, int32_t nonSeparate,
                     KELVADOCPOS* found, int32_t alternateSensor) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || points == nullptr || cut == nullptr ||
        found == nullptr)
        return kParamErr;
    if (streakFound != nullptr) *streakFound = 0;
    ReadCropLogSettings();
    const bool isFront = (front & 0xFF) != 0, whole = (wholePage & 0xFF) != 0;
    const uint8_t hw = globalParams().ucHardWareType;
    const bool plover = hw == kHwTypePlover, alternate = alternateSensor != 0;
    KELVAGDPINFO info{};
    info.dSensorPosX = isFront ? kSensorFrontX : kSensorBackX;
    info.dSensorPosY = isFront ? kSensorFrontY : kSensorBackY;
    info.ucGammaInfo = 1;
    info.lScannerModel = plover ? 4 : CropModel(series, true);
    info.lScanSide = isFront ? 0 : 1;
    info.ucNonSepMode = nonSeparate != 0 ? 1 : 0;
    if (plover && !alternate) {
        info.dSensorPosX = isFront ? kSensorBackX : kSensorFrontX;
        info.dSensorPosY = kPloverSensorY;
    } else if (plover) {
        info.lScanSide = isFront ? 1 : 0;
    }
    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    KELVADOCPOS pos{};
    if (int32_t err = KelvaGetDocPos2(&view, &info, KELVACRPPR_MOD_NORMAL, nullptr, &pos))
        return err == kKelvaErrMemory ? kMemoryErr : kCropErr;
    CropPoints(pos, points);
    *found = pos;
    if (streakLevel != 0 && streakFound != nullptr &&
        !RemoveStreaks(page, desc, pos, streakLevel, int32_t(info.lScannerModel), int32_t(info.lScanSide),
                       streakFound, "PaperCrop_Dazu"))
        return kCropErr;

    auto mmToPx = [&](double mm) { return int64_t(mm * (*desc)->hRes / 25.4); };
    const bool fixed = paperWidthMm != 0 && paperHeightMm != 0;
    const int64_t W = fixed ? mmToPx(paperWidthMm) : 0, H = fixed ? mmToPx(paperHeightMm) : 0;
    const auto wholeRect = [&] { return Rect(0, 0, view.nWidth, view.nHeight); };
    auto fail = [](int32_t err) { return err == kKelvaErrMemory ? kMemoryErr : kCropErr; };
    KELVADOCPOS rect = pos;
    if (fixed && (hw == crop::kHwTypeHarrier || hw == crop::kHwTypeMerlin) && (twoStep & 0xFF) != 0) {
        // First the found document, then the paper size centred across it.
        KELVADOCPOS first = whole ? wholeRect() : pos;
        KELVAIMG mid{};
        uint8_t* midPixels = nullptr;
        if (int32_t err = CutInto(page, desc, &first, &mid, &midPixels, "PaperCrop_Dazu")) return fail(err);
        QVIMG midRecord{midPixels, mid.nDepth, mid.nWidth, mid.nHeight, mid.nLineBytes, mid.nImageSize};
        auto midDesc = **desc;
        midDesc.width = mid.nWidth, midDesc.height = mid.nHeight;
        ImageDescriptionEx* midDescPtr = &midDesc;
        KELVADOCPOS frame = whole ? wholeRect() : Rect(mid.nWidth / 2 - W / 2, 0, mid.nWidth / 2 + W / 2, H);
        KELVAIMG result{};
        uint8_t* pixels = nullptr;
        const int32_t err = CutInto(&midRecord, &midDescPtr, &frame, &result, &pixels, "PaperCrop_Dazu");
        std::free(midPixels);
        if (err != 0) return fail(err);
        return HandOver(page, desc, result, pixels, cut);
    }
    if (fixed && plover && alternate) {
        const int64_t left = (pos.ptUL.x + pos.ptDL.x + pos.ptDR.x + pos.ptUR.x) / 4 - W / 2;
        const int64_t top = std::max<int64_t>(0, std::min(pos.ptUL.y, pos.ptUR.y));
        rect = Rect(left, top, left + W, top + H);
        LowerRows(found, top);
    } else if (fixed) {
        const int64_t top = int64_t(info.dSensorPosY * (*desc)->vRes / 25.4);
        rect = Rect(view.nWidth / 2 - W / 2, top, view.nWidth / 2 + W / 2, top + H);
        LowerRows(found, top);
    }
    if (whole) rect = wholeRect();
    KELVAIMG result{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(page, desc, &rect, &result, &pixels, "PaperCrop_Dazu")) return fail(err);
    if (!fixed && !whole) {
        // The cut is the found document: its position follows the cut.
        TrimBacking(&result, &rect, (*desc)->hRes);
        *found = rect;
        CropPoints(rect, points);
    }
    return HandOver(page, desc, result, pixels, cut);
}

OSErr ExtnXferQvImgCropOnly(QVIMG** page, ImageDescriptionExHandle desc, KELVADOCPOS pos) {
    if (page == nullptr || *page == nullptr || desc == nullptr || *desc == nullptr) return kParamErr;
    ReadCropLogSettings();
    KELVAIMG cut{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(*page, desc, &pos, &cut, &pixels, "ExtnXferQvImgCropOnly"))
        return err == kKelvaErrMemory ? kMemoryErr : kCropErr;
    auto* record = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (record == nullptr) {
        std::free(pixels);
        return kMemoryErr;
    }
    Describe(record, cut, pixels, desc);
    DisposeQVIMG(*page);
    *page = record;
    return 0;
}

OSErr ExtnXferQvImgWhiteMultiCrop(QVIMG* page, ImageDescriptionExHandle desc, int32_t streakLevel,
                                  QVIMG** cut, int32_t* streakFound, KELVADOCPOS pos) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || cut == nullptr) return kParamErr;
    ReadCropLogSettings();
    auto fail = [cut](OSErr code) {
        DisposeQVIMG(*cut);
        *cut = nullptr;
        return code;
    };
    if (streakLevel != 0 && streakFound != nullptr &&
        !RemoveStreaks(page, desc, pos, streakLevel, 2, 0, streakFound, "ExtnXferQvImgWhiteMultiCrop"))
        return fail(kCropErr);
    KELVAIMG result{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(page, desc, &pos, &result, &pixels, "ExtnXferQvImgWhiteMultiCrop"))
        return fail(err == kKelvaErrMemory ? kMemoryErr : kCropErr);
    auto* record = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (record == nullptr) {
        std::free(pixels);
        return fail(kMemoryErr);
    }
    Describe(record, result, pixels, desc);
    DisposeQVIMG(*cut);
    *cut = record;
    return 0;
}

int32_t PaperCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS* pos,
                              QVIMG** cut) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || pos == nullptr || cut == nullptr) {
        QVFW_LOG("PaperCropFromCropInfo", kQvSvcErrParam, "PaperCropFromCropInfo Invalid Param;");
        return kQvSvcErrParam;
    }
    ReadCropLogSettings();
    auto fail = [cut](int32_t code) {
        DisposeQVIMG(*cut);
        *cut = nullptr;
        return code;
    };
    if (*cut == nullptr) {
        *cut = static_cast<QVIMG*>(std::calloc(1, sizeof(QVIMG)));
        if (*cut == nullptr) {
            QVFW_LOG("PaperCropFromCropInfo", kQvSvcErrMemFull, "QVIMG malloc Error");
            return kQvSvcErrMemFull;
        }
    }
    KELVAIMG result{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(page, desc, pos, &result, &pixels, "PaperCropFromCropInfo"))
        return fail(err == kKelvaErrMemory ? kQvSvcErrMemFull : kQvSvcErrFailed);
    // A reused record hands its old pixels back.
    std::free((*cut)->pData);
    Describe(*cut, result, pixels, desc);
    return 0;
}

OSErr PaperDigCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, KELVADIGPOS* dig, QVIMG** cut) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || dig == nullptr || cut == nullptr)
        return kParamErr;
    // An area that does not lie on the page has nothing to cut.
    for (const tagPOINT& p : {dig->ptUL, dig->ptUR, dig->ptDL, dig->ptDR})
        if (p.x < 0 || p.y < 0 || p.x > page->nWidth || p.y > page->nHeight) return kCropErr;
    KELVADOCPOS pos{};
    pos.ptUL = dig->ptUL;
    pos.ptUR = dig->ptUR;
    pos.ptDL = dig->ptDL;
    pos.ptDR = dig->ptDR;
    // The area's turn is that of its top edge.
    pos.dSkew =
        std::atan2(double(dig->ptUR.y - dig->ptUL.y), double(dig->ptUR.x - dig->ptUL.x)) * 180.0 / M_PI;
    *cut = nullptr;
    const int32_t err = PaperCropFromCropInfo(page, desc, &pos, cut);
    if (err == 0) return 0;
    return err == kQvSvcErrMemFull ? kMemoryErr : kCropErr;
}

} // namespace qvfw
