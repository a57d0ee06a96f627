// Page judgements and corrections of the pipeline: text direction and script, blank pages, content skew,
// corner relabelling, the turn still needed, the page configuration, the edge-shadow and colour-border
// erases, the contents deskew, the booklet size test and the file output of a page.
#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <utility>

namespace qvfw {
namespace {

bool InList(int32_t v, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Accepts codes 1 to 7 (1 to 11 when `wide`), the four listed codes, and the multiples of ten from
// 500 to 600. So 550 passes and 555 does not, while 9 passes only when `wide`.
bool LatinOrOther(int32_t L, bool wide) {
    if (L >= 1 && L <= (wide ? 11 : 7)) return true;
    if (L == 100 || L == 300 || L == 310 || L == 320) return true;
    return L >= 500 && L <= 600 && L % 10 == 0;
}

// The tilt of a grey page's contents in degrees, measured on a copy of about 150 dpi, and whether it is
// small enough to be straightened (`wanted`); a failure of the measure is logged under `function`
// (not at all without one).
int32_t MeasureContentsSkew(QVIMG* grey, ImageDescriptionExHandle desc, double* measured, uint8_t* wanted,
                            const char* function) {
    *measured = 0;
    *wanted = 0;
    const int32_t v = (*desc)->vRes;
    // Only the vertical resolution chooses the step: 600 dpi keeps one pixel in four, 300 dpi one
    // in two. Below 300 dpi the grey page itself is measured without a copy.
    const int step = v == 600 ? 4 : v >= 300 ? 2 : 1;
    QVIMG* small = grey;
    ImageDescriptionExHandle smallDesc = desc;
    if (step > 1) {
        const int32_t w = grey->nWidth / step, h = grey->nHeight / step;
        QVRect rect{0, 0, h, w};
        smallDesc = NewDescHandle();
        if (smallDesc == nullptr || NewQVIMG(&small, &rect, 8) != 0 || small == nullptr) {
            char message[96];
            std::snprintf(message, sizeof message, "%s Malloc Error Size: %ld", "SmallGrayImg",
                          long(w) * long(h));
            QVFW_LOG("PrintMallocError", 0, message);
            DisposeHandle(smallDesc);
            return kQvErrKelvaMemory;
        }
        // Takes every `step`-th pixel of every `step`-th row without averaging. At 300 dpi a page
        // of 2480 x 3508 becomes 1240 x 1754.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                small->pData[size_t(y) * small->nBPL + x] =
                    grey->pData[size_t(y) * step * grey->nBPL + x * step];
        **smallDesc = ImageDescriptionEx{w, h, 150, 150, small->nSize, 8, 0};
    }
    WriteQVIMGToFile(small, smallDesc, "QDNeedKatamuki_before_small");
    const OSErr err = QDNeedKatamuki(small, smallDesc, measured, wanted);
    // Only a copy made here is released. At step 1 `small` and `smallDesc` are the caller's own
    // and must survive.
    if (small != grey) {
        DisposeQVIMG(small);
        DisposeHandle(smallDesc);
    }
    // A failure returns the engine's error with whatever it wrote to the outputs, so callers test
    // the result before using the tilt.
    if (err != 0 && function != nullptr) QVFW_LOG(function, uint32_t(err), "QDNeedkatamuki failed");
    return err;
}

// The tilts of a page's contents, in degrees, from which the orientation engine is given a levelled
// copy, and up to which the measure is taken as a tilt.
constexpr double kLevelledFromDegrees = 1.0;
constexpr double kLevelledUpToDegrees = 15.0;
// The turn, in degrees, of the copies of a page whose lines the measure does not find.
constexpr double kTurnedCopyDegrees = 5.0;

// The tilt of a page's lines in degrees (false when it cannot be measured). The measure tells the
// lines' direction only up to some degrees of tilt and finds no lines beyond: then copies turned
// a few degrees either way are measured, and a tilt found beyond those degrees is taken with the
// copy's turn.
bool TiltOfLines(QVIMG* grey, ImageDescriptionExHandle desc, double* tilt) {
    uint8_t wanted = 0;
    if (MeasureContentsSkew(grey, desc, tilt, &wanted, nullptr) != 0) return false;
    // No wish to straighten together with a tilt of exactly 0 is taken as "no lines found". Any
    // other answer is final, and the costlier turned copies are skipped.
    if (wanted != 0 || *tilt != 0) return true;
    for (const double turn : {kTurnedCopyDegrees, -kTurnedCopyDegrees}) {
        // The rotation is handed a copied descriptor, so the caller's description keeps matching
        // the unturned grey page.
        ImageDescriptionExHandle turnedDesc = CopyDescHandle(desc);
        QVIMG* turned = nullptr;
        double rest = 0;
        const bool measured = turnedDesc != nullptr && QDRotate(grey, turnedDesc, &turned, turn) == 0 &&
                              MeasureContentsSkew(turned, turnedDesc, &rest, &wanted, nullptr) == 0 &&
                              (wanted != 0 || rest != 0);
        DisposeQVIMG(turned);
        DisposeHandle(turnedDesc);
        // A sum below five degrees would have been within reach of the direct measure, so it is
        // not believed. With a turn of 5, a rest of 2 gives 7 and is taken, while a rest of -1
        // gives 4 and is dropped. The first accepted copy ends the search.
        if (measured && std::fabs(turn + rest) >= kTurnedCopyDegrees) {
            *tilt = turn + rest;
            return true;
        }
    }
    // When neither copy gives a believable tilt the result is still true with a tilt of 0, so the
    // caller treats the page as level.
    return true;
}

} // namespace

namespace {
// Number of the counted allocation that has to fail; 0 or less switches the mechanism off. Both
// values are atomic because allocations may come from several threads.
std::atomic<int> g_failAt{0};
std::atomic<int> g_allocations{0};
} // namespace

// The count is reset before the new limit is stored, so that counting towards the limit begins at
// zero.
void SetAllocationFailure(int n) {
    g_allocations = 0;
    g_failAt = n;
}

// Counts only while a limit is set, and compares for equality, so a single request fails and the
// later ones succeed again. With a limit of 3 the third request reports failure and the fourth
// does not.
bool AllocationFails() {
    const int at = g_failAt.load();
    return at > 0 && ++g_allocations == at;
}

// Zeroed allocation that takes part in the failure count. The memory comes from calloc, so it is
// released with `std::free`.
void* PipelineCalloc(size_t count, size_t size) {
    return AllocationFails() ? nullptr : std::calloc(count, size);
}

// The 32-bit value wraps after about 71.6 minutes. The unsigned difference of two readings stays
// right across a wrap as long as the span is shorter than that. The steady clock is not moved by
// changes of the system time.
uint32_t NowMicros() {
    using namespace std::chrono;
    return uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Gives the caller a handle of its own, to be released with `DisposeHandle`, or null when there is
// nothing to copy or memory runs out. A missing source returns before the allocation is counted.
ImageDescriptionExHandle CopyDescHandle(ImageDescriptionExHandle desc) {
    if (desc == nullptr || *desc == nullptr || AllocationFails()) return nullptr;
    ImageDescriptionExHandle copy = NewDescHandle();
    if (copy != nullptr) **copy = **desc;
    return copy;
}

// Deep copy: the header is copied as a whole and the pixels go into a new buffer. An image without
// pixels gives a copy with a null `pData`, which is not a failure; null is returned for a null
// source or lack of memory.
QVIMG* CopyQVIMG(const QVIMG* image) {
    if (image == nullptr) return nullptr;
    QVIMG* copy = static_cast<QVIMG*>(PipelineCalloc(1, sizeof(QVIMG)));
    if (copy == nullptr) return nullptr;
    *copy = *image;
    // The copied header still points at the source's pixels. Clearing the pointer at once keeps
    // the two images from sharing, and later both freeing, one buffer.
    copy->pData = nullptr;
    if (image->pData != nullptr && image->nSize > 0) {
        copy->pData = static_cast<uint8_t*>(std::malloc(size_t(image->nSize)));
        if (copy->pData == nullptr) {
            std::free(copy);
            return nullptr;
        }
        std::memcpy(copy->pData, image->pData, size_t(image->nSize));
    }
    return copy;
}

// The contents have to be released before the record that points to them. The record itself goes
// to `std::free`, so it must come from the malloc family.
void FreeImgProcRes(QcImgProcRes* res) {
    if (res == nullptr) return;
    QcFreeImgProcRes(res);
    std::free(res);
}

void FreeDigPos(QvDigPos* pos) {
    if (pos == nullptr) return;
    // Each slot is set to null as its buffer is freed, and empty slots pass through `std::free`
    // without effect.
    for (void*& p : pos->detection.pBuffersA)
        std::free(std::exchange(p, nullptr));
    for (void*& p : pos->detection.pBuffersB)
        std::free(std::exchange(p, nullptr));
    std::free(pos);
}

// `type` is the turn code plus one: 2, 3 and 4 belong to the codes 1, 2 and 3 of `TurnPage`. Type
// 2, a turn of 270 degrees, makes the old top right corner the new top left. Type 1 and unknown
// values leave the labels alone.
void RelabelCorners(QvDigPos* pos, int32_t type) {
    // All four points are read before any is written, because every case assigns the corners in a
    // cycle or swaps them.
    const QvPoint64 tl = pos->topLeft, tr = pos->topRight, bl = pos->bottomLeft, br = pos->bottomRight;
    switch (type) {
    case 2:
        pos->topLeft = tr, pos->topRight = br, pos->bottomLeft = tl, pos->bottomRight = bl;
        break;
    case 3:
        pos->topLeft = br, pos->topRight = bl, pos->bottomLeft = tr, pos->bottomRight = tl;
        break;
    case 4:
        pos->topLeft = bl, pos->topRight = tl, pos->bottomLeft = br, pos->bottomRight = tr;
        break;
    default:
        break;
    }
}

int32_t QvSvcReplacementPoint(uint8_t front, int32_t width, int32_t height, QvSheetRes* sheet, int32_t type) {
    if (sheet == nullptr) {
        QVFW_LOG("QvSvcReplacementPoint", kQvSvcErrParam, "QvSvcReplacementPoint invalid params");
        return kQvSvcErrParam;
    }
    // A reference to the sheet's own pointer, so a record created below is stored in the sheet at
    // once and belongs to it.
    QvDigPos*& slot = front != 0 ? sheet->pFaceDigPos : sheet->pBackDigPos;
    // A side without a detected position gets one that covers the full width and height. The top
    // left corner needs no assignment, as the zeroed allocation already puts it at 0,0.
    if (slot == nullptr) {
        slot = static_cast<QvDigPos*>(PipelineCalloc(1, sizeof(QvDigPos)));
        if (slot == nullptr) {
            QVFW_LOG("QvSvcReplacementPoint", kQvSvcErrMemFull, "KELVADIGPOS malloc failed");
            return kQvSvcErrMemFull;
        }
        slot->topRight = {width, 0};
        slot->bottomLeft = {0, height};
        slot->bottomRight = {width, height};
    }
    // Runs for found and for newly made records alike, so calling this twice for one side relabels
    // the corners twice.
    RelabelCorners(slot, type);
    return 0;
}

// Turns the page by a code and replaces `*image` with the result: 1 stands for 270 degrees, 2 for
// 180 and 3 for 90. Other codes succeed without touching anything, so callers can pass 0 for a
// page that is already upright.
int32_t TurnPage(QVIMG** image, ImageDescriptionExHandle desc, int32_t code, const char* function) {
    if (code < 1 || code > 3) return 0;
    const double angle = code == 1 ? 270.0 : code == 2 ? 180.0 : 90.0;
    QVIMG* turned = nullptr;
    int32_t err;
    const bool ipp = g_pIPPDylib != nullptr;
    if (ipp) {
        // On this path the descriptor's size is updated by hand from the turned image. Without
        // that, a page turned by 90 or 270 degrees would keep its old width and height in the
        // description.
        err = RotateImageWithIPP(*image, desc, &turned, 2, angle);
        if (err == 0 && turned != nullptr) {
            (*desc)->width = turned->nWidth;
            (*desc)->height = turned->nHeight;
        }
    } else {
        err = QDRotate_f(*image, desc, &turned, angle);
    }
    if (err != 0 || turned == nullptr) {
        // A rotation that reports success but delivers no image is turned into an error, so that
        // the caller does not go on as if the page had been turned.
        if (err == 0) err = kQvErrNoEntry;
        QVFW_LOG(function, uint32_t(err),
                 ipp ? "The RotateImageWithIPP()function returns an error"
                     : "The QDRotate_f() function returns an error");
        // Lack of memory is translated into the file error code for it; other errors go back to
        // the caller unchanged.
        if (err == kQvErrNoMemory) {
            err = kQvFileErrMemFull;
            QVFW_LOG(function, uint32_t(err), "Memory full or file won't fit");
        } else {
            QVFW_LOG(function, uint32_t(err), "QDRotate failed");
        }
        QVFW_LOG(function, uint32_t(err), "QDRotate failed");
        DisposeQVIMG(turned);
        return err;
    }
    // The old page is released only once the turned one exists, so after a failure `*image` is
    // still the caller's valid, unturned page.
    DisposeQVIMG(*image);
    *image = turned;
    return 0;
}

// Judges script and reading direction on the grey page, derives the language, relabels the corners
// of the side and turns `*image`. The grey page is only read and stays unturned. `sheet->nTurn`
// and the corners are already updated when the turn itself fails.
int32_t ExtnXferQvImgCorrectDirection(QVIMG** image, ImageDescriptionExHandle desc, QVIMG** grey,
                                      ImageDescriptionExHandle greyDesc, LangAllSettings* settings,
                                      int32_t directionType, uint8_t flags, uint8_t front, int32_t mask,
                                      int32_t width, int32_t height, QvSheetRes* sheet, int32_t* language,
                                      int32_t* direction) {
    static constexpr const char* kFn = "ExtnXferQvImgCorrectDirection";
    if (desc == nullptr || *desc == nullptr || image == nullptr || *image == nullptr || sheet == nullptr ||
        language == nullptr || direction == nullptr || settings == nullptr || greyDesc == nullptr ||
        grey == nullptr || *grey == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "Invalid Parameter");
        return kQvSvcErrParam;
    }
    // The orientation engine reads the lines of a level page: a page whose contents lie tilted by a
    // degree or more (a sheet fed askew, its tilt kept by the profile) is judged on a levelled copy,
    // and the turn found is made on the side itself. Most pages lie level, so the engine judges the
    // page as it lies on a thread of its own while the tilt is measured here; a tilted page is judged
    // again on its levelled copy and the first answer dropped. Both only read the grey page.
    int result[4] = {};
    // The engine function may be absent at run time, in which case its address is null and -1
    // stands for the failed judgement.
    auto judge = [](QVIMG* page, ImageDescriptionExHandle pageDesc, int* answer) {
        KELVAIMG view{};
        QVIMG2KELVAIMG(page, pageDesc, &view);
        return &ZarnIpunitProcess_DetectOrientation_YRMA != nullptr
                   ? ZarnIpunitProcess_DetectOrientation_YRMA(&view, answer)
                   : -1;
    };
    // Without a thread to spare the engine judges the page as it lies when the answer is taken.
    std::future<int> asItLies = std::async([&] { return judge(*grey, greyDesc, result); });
    QVIMG* levelled = nullptr;
    ImageDescriptionExHandle levelledDesc = nullptr;
    double tilt = 0;
    // Levelling is optional: if the tilt is out of range, or the copy or the rotation fails, the
    // answer for the page as it lies is used.
    if (TiltOfLines(*grey, greyDesc, &tilt) && std::fabs(tilt) >= kLevelledFromDegrees &&
        std::fabs(tilt) <= kLevelledUpToDegrees) {
        levelledDesc = CopyDescHandle(greyDesc);
        if (levelledDesc == nullptr || QDRotate(*grey, levelledDesc, &levelled, tilt) != 0)
            levelled = nullptr;
    }
    // Must come before the second judgement, because the task writes into the same `result` array.
    // Reading or refilling the array earlier would race with it.
    int rc = asItLies.get();
    if (levelled != nullptr) rc = judge(levelled, levelledDesc, result);
    DisposeQVIMG(levelled);
    DisposeHandle(levelledDesc);
    // A failed judgement counts as upright with script 0, so the page is not turned in automatic
    // mode and its language becomes 100.
    const int32_t answer = rc != 0 ? 1 : result[0];
    const int32_t s = rc != 0 ? 0 : result[1];
    // The initial language survives only where it fits the script found. For scripts 6, 7, 10 and
    // 11 it must pass the narrow test, so an initial 9 becomes 1. For the scripts left to the last
    // branch, 2 to 5, 8 and 9, it must lie in 8 to 11: an initial 9 stays, an initial 1 becomes 8.
    const int32_t L = settings->initial;
    if (s < 0)
        // The orientation engine gave no script: the page keeps the initial language, else English.
        *language = LatinOrOther(L, true) ? L : 1;
    else if (s == 0 || s == 1)
        *language = 100;
    else if (s == 12 || s == 13)
        *language = 320;
    else if (InList(s, {6, 7, 10, 11}))
        *language = LatinOrOther(L, false) ? L : 1;
    else if (s > 13)
        *language = LatinOrOther(L, true) ? L : 1;
    else
        *language = L >= 8 && L <= 11 ? L : 8;

    // Turn code as `TurnPage` takes it. With direction type 0 the engine's answers 1, 2, 3, 4 give
    // 0, 3, 2, 1, and anything else gives -1 for "unknown". Types 1 to 3 ask for a fixed turn of
    // 3, 2 or 1, whatever the engine said.
    int32_t m = 0;
    if (directionType == 0)
        m = answer == 1 ? 0 : answer == 2 ? 3 : answer == 3 ? 2 : answer == 4 ? 1 : -1;
    else if (directionType >= 1 && directionType <= 3)
        m = 4 - directionType;
    // In series 6 the mask lists the permitted turns, bit 0 for none up to bit 3 for code 3. A
    // turn outside it is replaced by the lowest permitted one: with bits 1 and 3 set, a found 0
    // becomes 1.
    if (state().series == 6 && (m < 0 || (mask & (1 << m)) == 0)) {
        for (int bit = 0; bit < 4; ++bit)
            if (mask & (1 << bit)) {
                m = bit;
                break;
            }
    }
    // An unknown direction that is still -1 here ends as "no turn".
    if (m < 1 || m > 3) m = 0;
    sheet->nTurn = m;
    // Book pages of series 6 keep their corner labels although the image is still turned.
    // Elsewhere the relabelling comes first, and its failure returns with the image unturned.
    if (!(state().series == 6 && (flags & kQvPageBook) != 0)) {
        if (int32_t err = QvSvcReplacementPoint(front, width, height, sheet, m + 1)) return err;
    }
    *direction = m;
    return TurnPage(image, desc, m, kFn);
}

int32_t ExtnXferQvImgJudgeBlankPageMem(QVIMG* face, ImageDescriptionExHandle hFace, QVIMG* back,
                                       ImageDescriptionExHandle hBack, uint8_t merged, uint8_t showThrough,
                                       uint8_t* blank) {
    static constexpr const char* kFn = "ExtnXferQvImgJudgeBlankPageMem";
    if (hFace == nullptr || *hFace == nullptr || face == nullptr || blank == nullptr || face->nDepth != 8) {
        QVFW_LOG(kFn, kQvSvcErrParam, "ExtnXferQvImgJudgeBlankPageMem invalid params");
        return kQvSvcErrParam;
    }
    KELVAIMG faceView{};
    QVIMG2KELVAIMG(face, hFace, &faceView);
    uint8_t* copy = nullptr;
    // A merged page is judged with a vertical band in its middle painted over, so that what lies
    // there does not count as content. The painting needs a private copy, as the caller's page
    // must stay intact.
    if (merged != 0) {
        copy = static_cast<uint8_t*>(std::malloc(size_t(std::max(face->nSize, 1))));
        if (copy == nullptr) {
            QVFW_LOG(kFn, kQvSvcErrMemFull, "ExtnXferQvImgJudgeBlankPageMem Memory full");
            return kQvSvcErrMemFull;
        }
        std::memcpy(copy, face->pData, size_t(face->nSize));
        const int32_t r = (*hFace)->hRes;
        // `d` is 16 mm in tenths of a pixel with 5 added for rounding, and `b` is the same in
        // whole pixels. At 300 dpi `d` is 1889 + 5 = 1894 and `b` is 189.
        const int32_t d = r * 1600 / 254 + 5, b = d / 10;
        if (face->nWidth < b) {
            std::free(copy);
            QVFW_LOG(kFn, kQvSvcErrFailed, "Blank CS PreProcessing Failde");
            return kQvSvcErrFailed;
        }
        // Every second pixel of every second row is enough to find the commonest grey level.
        uint32_t hist[256] = {};
        for (int32_t y = 0; y < face->nHeight; y += 2)
            for (int32_t x = 0; x < face->nWidth; x += 2)
                ++hist[copy[size_t(y) * face->nBPL + x]];
        int fill = 0;
        // The comparison with `>=` lets the brighter of two equally common levels win.
        for (int v = 0; v < 256; ++v)
            if (hist[v] >= hist[fill]) fill = v;
        if (r > 0) {
            // `d / 20` is half the band in pixels, which centres it. On a 300 dpi page 2480 pixels
            // wide it starts at 1240 - 94 = 1146 and is 189 wide. The next line clips it to the
            // row so that the fill stays inside.
            const int32_t start = std::max(face->nWidth / 2 - d / 20, 0);
            const int32_t band = std::min(std::max(b, 1), face->nWidth - start);
            for (int32_t y = 0; y < face->nHeight; ++y)
                std::memset(copy + size_t(y) * face->nBPL + start, fill, size_t(std::max(band, 0)));
        }
        faceView.pData = copy;
    }
    // The back side is not looked at for a merged page.
    const bool withBack = back != nullptr && hBack != nullptr && *hBack != nullptr && merged == 0;
    KELVAIMG backView{};
    if (withBack) QVIMG2KELVAIMG(back, hBack, &backView);
    const State& s = state();
    DetectBlankPageParam param{};
    // The mode that compares both sides needs a usable back and must not be disabled in the
    // settings.
    param.nMode = withBack && !s.disableBlankBleedThrough ? 1 : 0;
    param.nSensitivity = s.blankSensitivity;
    // A filter size in the settings wins over the choice by show-through, which is 100 with it and
    // 30 without.
    param.nFilterSize = s.blankFilterSize != 0 ? s.blankFilterSize : showThrough != 0 ? 100 : 30;
    int result[2] = {};
    const int rc =
        &ZarnIpunitProcess_DetectBlankPage_YRMA != nullptr
            ? ZarnIpunitProcess_DetectBlankPage_YRMA(&faceView, withBack ? &backView : nullptr, result, param)
            : kQvErrNoEntry;
    // `faceView` points into this copy, so it may be released only after the engine has returned.
    std::free(copy);
    // `blank` is written only on success. It needs room for two values when a back side is passed,
    // and the second is left as it was otherwise.
    if (rc == 0) {
        blank[0] = result[0] == 2;
        if (withBack) blank[1] = result[1] == 2;
    }
    return rc;
}

// Reports an angle only when the measure also says the tilt should be straightened; a tilt that
// was measured but not wanted comes back as 0.
int32_t ExtnXferQvImgGetContentsSkewAngle(QVIMG* grey, ImageDescriptionExHandle desc, float* angle) {
    static constexpr const char* kFn = "ExtnXferQvImgGetContentsSkewAngle";
    if (grey == nullptr || desc == nullptr || *desc == nullptr || angle == nullptr) return kQvSvcErrParam;
    *angle = 0;
    double measured = 0;
    uint8_t wanted = 0;
    if (const int32_t err = MeasureContentsSkew(grey, desc, &measured, &wanted, kFn)) return err;
    *angle = wanted != 0 ? float(measured) : 0.0f;
    return 0;
}

// Returns the turn still needed as a number of quarter turns from 0 to 3, not in degrees: the
// wanted turn `F` less the detected one `D`, which counts as 0 outside 1 to 3. With `on` set, `t`
// of 0 ignores the detected turn unless the kind is 3.
uint32_t CalcNeedRotateAngle(uint8_t on, uint8_t t, int32_t detected, int32_t kind, uint8_t front) {
    const int32_t D = detected >= 1 && detected <= 3 ? detected : 0;
    if (t == 0 && kind != 3 && on != 0) return 0;
    int32_t F = 0;
    if (on != 0) {
        // Values 1 to 3 ask for the same turn on both sides, while 4 to 6 depend on the side.
        switch (t) {
        case 1:
            F = 3;
            break;
        case 2:
            F = 2;
            break;
        case 3:
            F = 1;
            break;
        case 4:
            F = front ? 3 : 1;
            break;
        case 5:
            F = front ? 2 : 0;
            break;
        case 6:
            F = front ? 1 : 3;
            break;
        default:
            F = 0;
            break;
        }
    }
    // Adding 4 before the second remainder keeps the result positive, since `%` keeps the sign in
    // C++. For a back side with `t` 4, `F` is 1; a detected 3 gives -2, then 2.
    return uint32_t(((F - D) % 4 + 4) % 4);
}

int32_t ConvertColorMode2QVSVC(int32_t mode) {
    return mode == 2 ? 1 : mode == 3 ? 8 : 32;
}

int32_t CheckEachConfig(const QVSVC_IMAGE_PARAMS_ALL* p, QcImgProcRes* face, QcImgProcRes* back,
                        QvPageConfig* config, PageSwitches* sw, int32_t bestFace, int32_t bestBack,
                        uint8_t merged) {
    const QVSVC_CFG_COMMON& c = p->stCfgCommon;
    // Returns references into `p`; kind 0 and unknown kinds fall back to the document settings.
    auto byKind = [p](int32_t kind) -> const QVSVC_CFG_KIND& {
        switch (kind) {
        case 1:
            return p->stCfgCard;
        case 2:
            return p->stCfgReceipt;
        case 3:
            return p->stCfgPhoto;
        case 4:
            return p->stCfgAuto;
        default:
            return p->stCfgDocument;
        }
    };
    int32_t kind = c.u32DocKind;
    // A kind of -1 means "as detected": the face's kind counts if it is 1 to 3, else the page is
    // treated as a document. The auto settings are reached only by an explicit kind 4.
    if (kind == -1) kind = face != nullptr && face->nKind >= 1 && face->nKind <= 3 ? face->nKind : 0;
    *config = byKind(kind);
    // Inverse of `ConvertColorMode2QVSVC`: 1 becomes mode 2, 8 becomes mode 3 and everything else
    // mode 1.
    auto mode = [](int32_t best) { return best == 1 ? 2 : best == 8 ? 3 : 1; };
    // A colour mode fixed in the settings applies to both sides; with 0 each side gets the mode
    // judged best for it.
    if (config->ucColorMode != 0) {
        if (face != nullptr) face->nColorMode = config->ucColorMode;
        if (back != nullptr) back->nColorMode = config->ucColorMode;
    } else {
        if (face != nullptr) face->nColorMode = mode(bestFace);
        if (back != nullptr) back->nColorMode = mode(bestBack);
    }
    sw->title = config->bGetMeta;
    // United and merged pages are not straightened, whatever the kind's settings say.
    sw->straighten = c.bUniteImage != 0 || merged != 0 ? 0 : config->bKatamuki;
    sw->escan = sw->emphasis = sw->cardGamma = sw->showThrough = 0;
    // A positive value leaves all the switches cleared above off. Otherwise `escan` excludes the
    // others, and `emphasis` excludes `cardGamma`. `sRGB` is changed only together with `emphasis`
    // and otherwise keeps the caller's value.
    if (c.n32USMMode <= 0) {
        if (config->bEscan == 1) {
            sw->escan = 1;
        } else {
            sw->showThrough = config->bBleedThrough;
            if (config->u8MojiKukiri != 0) {
                sw->emphasis = 1;
                sw->sRGB = 0;
            } else if (c.u32DocKind == 1 || (c.u32DocKind == -1 && face != nullptr && face->nKind == 1)) {
                sw->cardGamma = 1;
            }
        }
    }
    return 1;
}

// Derives from the crop corners which edge strip of the page holds shadow and how wide it is, and
// notes it in `erase`. The pixels are erased here only for pages of colour mode 2; for the others
// the record alone is filled.
int32_t ExtnXferQvImgEraseEdgeShadow(QVIMG* image, ImageDescriptionExHandle desc, uint8_t front,
                                     EraseRecord* erase, const QvCropRec* crop, const QcImgProcRes* res) {
    const uint8_t model = globalParams().ucHardWareType;
    if (!InList(model, {17, 18, 19, 50}) || crop == nullptr || crop->bCropValid != 1 || erase == nullptr ||
        desc == nullptr || *desc == nullptr)
        return 0;
    *erase = EraseRecord{0, 2, 0};
    const int32_t c = crop->nRotation;
    // For rotations 1 and 3 the direction measured by the corners' y runs along the image's width,
    // so the limit is the width instead of the height.
    const int32_t L = c == 1 || c == 3 ? (*desc)->width : (*desc)->height;
    const int64_t y0 = crop->corners[0].y, y1 = crop->corners[1].y, y2 = crop->corners[2].y,
                  y3 = crop->corners[3].y;
    const uint8_t series = state().series;
    bool far;
    int64_t w;
    // These series measure the strip from the far end, the others from the near one. With `L` 3508
    // and far corners at 3480 and 3490 the mean is 3485 and the strip 22 wide; near corners at 20
    // and 30 give 25. A mean at or beyond `L` leaves the default record.
    if (series == 5 || series == 8 || (series == 4 && front != 0)) {
        w = std::max<int64_t>((y0 + y3) / 2, 0);
        if (w >= L) return 0;
        erase->width = int32_t(L - w - 1);
        far = true;
    } else {
        w = (y1 + y2) / 2;
        if (w >= L) return 0;
        erase->width = int32_t(w);
        far = false;
    }
    // The rotation turns the side number along with the page, and the near and far strips always
    // get opposite sides, two apart.
    switch (c) {
    case 1:
        erase->side = far ? 3 : 1;
        break;
    case 3:
        erase->side = far ? 1 : 3;
        break;
    case 2:
        erase->side = far ? 2 : 0;
        break;
    default:
        erase->side = far ? 0 : 2;
        break;
    }
    // Converted mode 1 corresponds to `nColorMode` 2.
    if (res != nullptr && ConvertColorMode2QVSVC(res->nColorMode) == 1) {
        erase->erased = 1;
        if (&QDEraseShadow != nullptr) QDEraseShadow(image, desc, erase->side, erase->width);
    }
    return 0;
}

int32_t ExtnXferQvImgEraseColorBorder(QVIMG* image, ImageDescriptionExHandle desc) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return kQvSvcErrParam;
    // Model 50 at 600 dpi has a routine of its own; other combinations go to the library function.
    if (globalParams().ucHardWareType == 50 && (*desc)->hRes == 600)
        return ExtnXferQvImgEraseColorBorderHawthorn(image, desc);
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    const int rc = &RobinColorBorder != nullptr ? RobinColorBorder(&view) : -1;
    // Both 0 and 1 count as success. A library function that is absent yields -1 and ends in the
    // general failure below.
    if (rc == 0 || rc == 1) return 0;
    if (rc == 36) return kQvSvcErrParam;
    if (rc == 34) return kQvSvcErrMemFull;
    return kQvSvcErrFailed;
}

int32_t ExtnXferQvImgCorrectContentsDeskew(QVIMG** image, ImageDescriptionExHandle desc, float angle) {
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr) return kQvErrParam;
    // Rounding makes the comparison tolerant of float noise: 269.8 counts as 270 and gives code 1.
    const int32_t code = std::lround(angle) == 270 ? 1 : std::lround(angle) == 180 ? 2 : 3;
    return TurnPage(image, desc, code, "ExtnXferQvImgCorrectContentsDeskew");
}

// Tests for 150 x 250 mm upright, with less than 5 mm deviation in width and 10 mm in height. At
// 300 dpi the width must lie strictly between 1712 and 1830 pixels and the height between 2834 and
// 3070. The horizontal resolution serves for both directions.
bool CheckCarrierSheetBCSSize(const QVIMG* image, ImageDescriptionExHandle desc) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return false;
    const double R = (*desc)->hRes;
    const uint32_t w150 = uint32_t(R * 150 / 25.4), w5 = uint32_t(R * 5 / 25.4),
                   h250 = uint32_t(R * 250 / 25.4), h10 = uint32_t(R * 10 / 25.4);
    const uint32_t w = uint32_t(image->nWidth), h = uint32_t(image->nHeight);
    return w150 - w5 < w && w < w150 + w5 && h250 - h10 < h && h < h250 + h10;
}

// The text after the last dot chooses the format. The comparison is case-sensitive, so "JPG" is
// refused just like a path without a dot.
int32_t QvSvcWriteQVIMGToFile(QVIMG* image, ImageDescriptionExHandle desc, const char* path) {
    if (image == nullptr || desc == nullptr || *desc == nullptr || path == nullptr) return kQvErrParam;
    const char* dot = std::strrchr(path, '.');
    const std::string ext = dot != nullptr ? dot + 1 : "";
    if (ext == "bmp") return WriteQVIMGToBMP(image, (*desc)->vRes, path);
    if (ext == "jpg") {
        // The writer takes the path as a URL string allocated here, which is freed whether or not
        // the writing succeeds.
        char* url = NewURL(path);
        const OSErr err = WriteQVIMGToJPEG(image, desc, 389, 0, &url);
        std::free(url);
        return err;
    }
    return kQvErrParam;
}

// Maps a brightness to a level from -5 to 5 in steps of 23: 1 to 23 give -5, and 128 gives 127 /
// 23 = 5, less 5, so 0. The cap of 10 keeps 255, which would reach 11, at 5. A brightness of 0
// also gives -5, because the division truncates towards zero.
int32_t DarkLevelForBrightness(uint8_t b) {
    return std::min((int32_t(b) - 1) / 23, 10) - 5;
}

} // namespace qvfw
