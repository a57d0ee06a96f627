// Several documents on one scan: the positions of the sheet-fed search, a JPEG file per document of a
// sheet-fed scan, and the positions of the overhead search.
#include "MultiDoc.h"

#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "ImageLibs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

namespace qvfw {
namespace {

// Device errors for which a document in condition 2 is left out of the answer.
constexpr uint32_t kSkippedErrors[] = {0xd0040004u, 0xd0040005u, 0xd0040060u};
// Most documents one call delivers; the sheet-fed functions report the 21st as an error.
constexpr int32_t kMaxDocs = 20;

// Both conditions must hold: the search gave document i the condition 2, and the device reported a
// listed error. Condition 2 with another device error keeps the document. The log entry has code 0
// because leaving a document out does not fail the call.
bool Skipped(const KELVAMULTIDOCPOS& answer, int32_t i, uint32_t deviceError) {
    if (answer.iCondition[i] != 2) return false;
    for (uint32_t e : kSkippedErrors)
        if (e == deviceError) {
            QVFW_LOG("KelvaGetDocPosMulti", 0, "KelvaGetDocPosMulti Crop Failed");
            return true;
        }
    return false;
}

// Writes one cut-out to its file name, which must end in "jpg"; an existing file is replaced.
int32_t WriteCut(const char* fn, QVIMG* cut, ImageDescriptionExHandle desc, const std::string& path) {
    // The last dot decides, so "scan.v2.jpg" passes. The comparison is exact: "scan.JPG",
    // "scan.jpeg" and a name without a dot are refused before any existing file is touched.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.substr(dot + 1) != "jpg") {
        QVFW_LOG(fn, uint32_t(kQvErrKelvaParam), "File Extension Name isn't JPG.");
        return kQvErrKelvaParam;
    }
    // A missing file is fine; one that exists but cannot be deleted ends the write here.
    if (::access(path.c_str(), F_OK) == 0 && ::unlink(path.c_str()) != 0) {
        QVFW_LOG(fn, uint32_t(kQvErrKelvaParam), "Same Name File Delete is Failed.");
        return kQvErrKelvaParam;
    }
    if (int32_t err = QvSvcWriteQVIMGToFile(cut, desc, path.c_str())) {
        QVFW_LOG(fn, uint32_t(err), "QvSvcWriteQVIMGToFile() Failed");
        return err;
    }
    return 0;
}

// The sheet-fed search: 0, 0x1F001001 on the search's memory failure, 0x1F000001 on any other failure.
uint32_t SheetFedSearch(QVIMG* image, ImageDescriptionExHandle desc, bool escan, KELVAMULTIDOCPOS* answer) {
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    KELVAGDPINFO info{};
    info.dSensorPosX = 118.4;
    info.dSensorPosY = 6.3;
    info.ucGammaInfo = 1;
    info.ucEScanMode = 0;
    info.lScannerModel = 2;
    info.lScanSide = 0;
    // The position adjustment comes from the shared state, which holds a separate value for the
    // escan case.
    info.lAdjPosMm = escan ? state().adjPosMmForEScan : state().adjPosMm;
    auto* search = multiDocHooks().getDocPosMulti;
    // A missing search function counts as -1, so it is reported as a failed search and not as a
    // sheet without documents.
    const int32_t rc = search != nullptr ? search(&view, &info, 0, nullptr, answer) : -1;
    // Memory failure keeps its own code because QvSvcGetDocPosMulti stops on it but carries on
    // after other search errors.
    if (rc == kKelvaErrMemory) {
        QVFW_LOG("KelvaGetDocPosMulti", uint32_t(rc), "KelvaGetDocPosMulti Mem Error");
        return kQvSvcErrMemFull;
    }
    if (rc != 0) {
        QVFW_LOG("KelvaGetDocPosMulti", uint32_t(rc), "KelvaGetDocPosMulti Error");
        return kQvSvcErrFailed;
    }
    return 0;
}

// The overhead search, logged, on a gamma copy of the page (gamma type 0 or 1) or, with gammaType -1,
// on the page itself: 0, 0x1F001001 for the search's memory failure, 0x1F000001 for any other
// failure, or the gamma step's code.
uint32_t OverheadSearch(const char* fn, QVIMG* image, ImageDescriptionExHandle desc, bool dark, int gammaType,
                        KELVAMULTIPOS* out) {
    const uint32_t start = NowMicros();
    WriteIMGLogToFile("=============== QvSvcMultiGetPos (KelvaMultiGetPos) ===============\n");
    WriteIMGLogToFile("bDarkMode = %s\n", dark ? "true" : "false");
    WriteIMGLogToFileImg(image, "pInQVIMG", desc, "(*hImage)");
    QVIMG* copy = nullptr;
    ImageDescriptionExHandle copyDesc = nullptr;
    // Below zero no copy is made, and both copy pointers stay null, which is how the lines below
    // know to search the page itself.
    if (gammaType >= 0) {
        if (int32_t err = CreateGammaCorrectImageEx(image, desc, 0, gammaType, &copy, &copyDesc)) {
            QVFW_LOG(fn, uint32_t(err), "CreateGammaCorrectImageEx Error");
            return uint32_t(err);
        }
        WriteQVIMGToFile(copy, copyDesc, "KelvaMultiGetPos_Before (Dark)");
    } else {
        WriteQVIMGToFile(image, desc, "KelvaMultiGetPos_Before");
    }
    KELVAIMG view{};
    // Image and descriptor are switched together, so the view does not pair the copy's pixels with
    // the page's descriptor.
    QVIMG2KELVAIMG(copy != nullptr ? copy : image, copy != nullptr ? copyDesc : desc, &view);
    auto* search = multiDocHooks().multiGetPos;
    const int32_t rc = search != nullptr ? search(&view, out) : -1;
    WriteIMGLogToFileTime(0, NowMicros() - start);
    WriteIMGLogToFile("=============== QvSvcMultiGetPos end ===============\n");
    // Released before rc is examined, so the error returns below need no cleanup of their own.
    DisposeQVIMG(copy);
    DisposeHandle(copyDesc);
    if (rc == kKelvaErrMemory) {
        QVFW_LOG(fn, kQvSvcErrMemFull, "KelvaMultiGetPos Memory Error");
        return kQvSvcErrMemFull;
    }
    // A failed search is reported as such, never as a page without documents.
    if (rc != 0) {
        QVFW_LOG(fn, kQvSvcErrFailed, "KelvaMultiGetPos Error");
        return kQvSvcErrFailed;
    }
    return 0;
}

} // namespace

// Built on the first call and shared from then on; the reference is writable, so an entry can be
// replaced. An address is tested because an unresolved weak symbol has a null one, and the callers
// here check an entry before using it.
MultiDocHooks& multiDocHooks() {
    static MultiDocHooks hooks{&KelvaGetDocPosMulti != nullptr ? &KelvaGetDocPosMulti : nullptr,
                               &KelvaMultiGetPos != nullptr ? &KelvaMultiGetPos : nullptr,
                               &ExtnXferQvImgWhiteMultiCrop != nullptr ? &ExtnXferQvImgWhiteMultiCrop
                                                                       : nullptr,
                               &ExtnXferQvImgDigMultiCrop != nullptr ? &ExtnXferQvImgDigMultiCrop : nullptr,
                               &KelvaDigGetPosArea != nullptr ? &KelvaDigGetPosArea : nullptr,
                               &KelvaDigGetPrm != nullptr ? &KelvaDigGetPrm : nullptr,
                               &KelvaDigCrop != nullptr ? &KelvaDigCrop : nullptr};
    return hooks;
}

// Moves the four points between slots without changing a coordinate. With UL (0,0), UR (10,0), DL
// (0,20) and DR (10,20), direction 1 fills the slots in order with (10,0), (10,20), (0,0) and
// (0,20). Values other than 1 to 3, including -1, return the points as they are.
KELVADIGPOS RelabelForDirection(const KELVADIGPOS& p, int32_t direction) {
    switch (direction) {
    case 1:
        return KELVADIGPOS{p.ptUR, p.ptDR, p.ptUL, p.ptDL};
    case 2:
        return KELVADIGPOS{p.ptDR, p.ptDL, p.ptUR, p.ptUL};
    case 3:
        return KELVADIGPOS{p.ptDL, p.ptUL, p.ptDR, p.ptUR};
    default:
        return p;
    }
}

} // namespace qvfw

extern "C" {

// Copies the positions that are not skipped into list, closing the gaps. A parameter or memory
// error leaves list untouched, while any other search error still fills it from the answer and is
// then returned, so nDocNum can be set beside an error code.
uint32_t QvSvcGetDocPosMulti(QVIMG* image, ImageDescriptionExHandle desc, uint32_t deviceError,
                             QvDocPosList* list, uint8_t escan) {
    using namespace qvfw;
    static constexpr const char* kFn = "QvSvcGetDocPosMulti";
    // The answer lives on the heap, and the nothrow form turns a failed allocation into a return
    // code, where an exception would have to cross the C interface.
    auto answer = std::unique_ptr<KELVAMULTIDOCPOS>(new (std::nothrow) KELVAMULTIDOCPOS{});
    if (answer == nullptr) return kQvSvcErrMemFull;
    if (image == nullptr || desc == nullptr || *desc == nullptr || list == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcGetDocPosMulti Invalid Param");
        return kQvSvcErrParam;
    }
    const uint32_t searchErr = SheetFedSearch(image, desc, escan == 1, answer.get());
    if (searchErr == kQvSvcErrMemFull) return searchErr;
    int32_t copied = 0;
    uint32_t result = searchErr;
    // Reads no more than 40 entries, whatever count the search reports.
    for (int32_t i = 0; i < answer->iDocNum && i < 40; ++i) {
        if (Skipped(*answer, i, deviceError)) continue;
        // Tested after the skip, so left-out documents do not count towards the limit. With 22
        // usable documents the first 20 stay in list, nDocNum becomes 20 and the error is
        // returned.
        if (copied == kMaxDocs) {
            QVFW_LOG(kFn, kQvSvcErrTooManyDocs, "KelvaGetDocPosMulti Too Many Crop");
            result = kQvSvcErrTooManyDocs;
            break;
        }
        list->stDocPos[copied++] = answer->stDocPos[i];
    }
    list->nDocNum = copied;
    return result;
}

// Searches the sheet, then cuts out and writes one document at a time. Files written before an
// error stay on disk, and *written tells how many there are. The page and its descriptor remain
// the caller's.
uint32_t QvSvcGetDocPosMultiToJPG_Robin(QVIMG* image, ImageDescriptionExHandle desc, uint32_t deviceError,
                                        const char* const* fileNames, int32_t* written, int32_t* streakFound,
                                        QVSVC_IMAGE_PARAMS_ALL params) {
    using namespace qvfw;
    static constexpr const char* kFn = "QvSvcGetDocPosMultiToJPG_Robin";
    // Cleared ahead of the checks, so a rejected call also reports no files.
    if (written != nullptr) *written = 0;
    if (!state().initialised) {
        QVFW_LOG(kFn, kQvSvcErrParam, "Sequence Error(Not Initialized).");
        return kQvSvcErrParam;
    }
    if (image == nullptr || desc == nullptr || *desc == nullptr || fileNames == nullptr ||
        written == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcGetDocPosMulti Invalid Param");
        return kQvSvcErrParam;
    }
    const QVSVC_CFG_COMMON& c = params.stCfgCommon;
    // Mode 2 becomes 1, mode 1 becomes 2, and other modes become 0. The document kind check that
    // follows can still force 0, so it has to come second.
    int32_t streak = c.u32StreakMode == 2 ? 1 : c.u32StreakMode == 1 ? 2 : 0;
    if (DocTypeEScanCheck(&params, c.u32DocKind)) streak = 0;
    auto answer = std::unique_ptr<KELVAMULTIDOCPOS>(new (std::nothrow) KELVAMULTIDOCPOS{});
    if (answer == nullptr) return kQvSvcErrMemFull;
    if (uint32_t err = SheetFedSearch(image, desc, false, answer.get())) return err;
    // With fewer than two documents found nothing is cut: the call succeeds with *written at 0.
    // The count is the search's own, taken before skipping, so two found and one skipped still
    // writes one file.
    if (answer->iDocNum < 2) return 0;
    for (int32_t i = 0; i < answer->iDocNum && i < 40; ++i) {
        // A null name ends the list early and counts as success. The limit is tested first so that
        // fileNames[20] is not read; the caller supplies 20 names or a null after the last one.
        if (*written < kMaxDocs && fileNames[*written] == nullptr) return 0;
        // Names are indexed by *written and not by i, so a skipped document uses up no name: with
        // document 1 of 0, 1 and 2 skipped, document 2 goes to fileNames[1].
        if (Skipped(*answer, i, deviceError)) continue;
        if (*written == kMaxDocs) {
            QVFW_LOG(kFn, kQvSvcErrTooManyDocs, "KelvaGetDocPosMulti Too Many Crop");
            return kQvSvcErrTooManyDocs;
        }
        // A fresh copy for every document, so the crop can write the cut's size into it while the
        // page's descriptor stays as it is for the next one.
        ImageDescriptionExHandle cutDesc = CopyDescHandle(desc);
        if (cutDesc == nullptr) {
            QVFW_LOG(kFn, kQvErrKelvaMemory, "malloc failed");
            return uint32_t(kQvErrKelvaMemory);
        }
        QVIMG* cut = nullptr;
        int32_t found = 0;
        auto* crop = multiDocHooks().whiteMultiCrop;
        // A missing crop function gives error 1 and takes the same path as a failed crop.
        const OSErr err =
            crop != nullptr ? crop(image, cutDesc, streak, &cut, &found, answer->stDocPos[i]) : OSErr(1);
        auto release = [&] {
            DisposeQVIMG(cut);
            DisposeHandle(cutDesc);
        };
        if (err != 0 || cut == nullptr) {
            release();
            QVFW_LOG(kFn, uint32_t(err), "ExtnXferQvImgWhiteMultiCrop() Failed");
            // A crop that reports success but delivers no image is returned as 1, so the caller
            // does not take it for success.
            return uint32_t(int32_t(err != 0 ? err : 1));
        }
        if (int32_t werr = WriteCut(kFn, cut, cutDesc, fileNames[*written])) {
            release();
            return uint32_t(werr);
        }
        release();
        ++*written;
        // Keeps the highest value over the documents of the sheet. It is only ever raised from
        // what the caller passed in, so the caller must set it beforehand.
        if (streakFound != nullptr && found > *streakFound) *streakFound = found;
    }
    return 0;
}

// Writes one file per document of an overhead scan and records its position at the same index, so
// fileNames[k] and positions[k] belong together. positions needs room for as many entries as files
// can be written, at most 20.
uint32_t QvSvcMultiGetPosToJPG_Osprey(QVIMG* image, ImageDescriptionExHandle desc,
                                      const char* const* fileNames, KELVADIGPOS* positions, int32_t* written,
                                      QVSVC_IMAGE_PARAMS_ALL params) {
    using namespace qvfw;
    static constexpr const char* kFn = "QvSvcMultiGetPosToJPG_Osprey";
    if (image == nullptr || desc == nullptr || *desc == nullptr || positions == nullptr ||
        written == nullptr || fileNames == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcMultiGetPos Param Error");
        return kQvSvcErrParam;
    }
    *written = 0;
    auto answer = std::unique_ptr<KELVAMULTIPOS>(new (std::nothrow) KELVAMULTIPOS{});
    if (answer == nullptr) return kQvSvcErrMemFull;
    const bool dark = params.stCfgCommon.bDarkMode != 0;
    // The search runs on a gamma copy here in both modes, type 1 for dark and type 0 otherwise.
    // The cuts below are still taken from the caller's image.
    if (uint32_t err = OverheadSearch(kFn, image, desc, dark, dark ? 1 : 0, answer.get())) return err;
    // A single document, or none, is a success without files.
    if (answer->iDocNum < 2) return 0;
    for (int32_t i = 0; i < answer->iDocNum && i < 20; ++i) {
        if (*written < kMaxDocs && fileNames[*written] == nullptr) return 0;
        if (*written == kMaxDocs) {
            QVFW_LOG(kFn, kQvSvcErrTooManyDocs, "KelvaGetDocPosMulti Too Many Crop");
            return kQvSvcErrTooManyDocs;
        }
        ImageDescriptionExHandle cutDesc = CopyDescHandle(desc);
        if (cutDesc == nullptr) {
            QVFW_LOG(kFn, uint32_t(kQvErrKelvaMemory), "malloc failed");
            return uint32_t(kQvErrKelvaMemory);
        }
        QVIMG* cut = nullptr;
        auto* crop = multiDocHooks().digMultiCrop;
        const OSErr err = crop != nullptr ? crop(image, cutDesc, 0, &cut, answer->stDigPos[i]) : OSErr(1);
        // Crop and write errors are gathered here so that the cut and its descriptor are released
        // in one place before returning.
        int32_t werr = 0;
        if (err != 0 || cut == nullptr) {
            QVFW_LOG(kFn, kQvSvcErrFailed, "ExtnXferQvImgDigMultiCrop() Failed");
            werr = int32_t(kQvSvcErrFailed);
        } else {
            werr = WriteCut(kFn, cut, cutDesc, fileNames[*written]);
        }
        DisposeQVIMG(cut);
        DisposeHandle(cutDesc);
        if (werr != 0) return uint32_t(werr);
        // Stored only once the file is written, so a failed document adds neither a position nor a
        // count.
        positions[(*written)++] = answer->stDigPos[i];
    }
    return 0;
}

uint32_t QvSvcMultiGetPos(QVIMG* image, ImageDescriptionExHandle desc, uint8_t darkMode, KELVAMULTIPOS* out) {
    using namespace qvfw;
    static constexpr const char* kFn = "QvSvcMultiGetPos";
    if (image == nullptr || desc == nullptr || *desc == nullptr || out == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcMultiGetPos Param Error");
        return kQvSvcErrParam;
    }
    // Unlike the function that writes files, this passes -1 when not dark, so the search sees the
    // unaltered page.
    return OverheadSearch(kFn, image, desc, darkMode != 0, darkMode != 0 ? 1 : -1, out);
}

// Refines the caller's area to the document found in it and, on request, cuts that document out to
// learn its direction and relabel the corners. Only memory errors end the search step; its other
// failures fall back to the given area and can still end in success.
uint32_t QvSvcDigGetPosAreaDir(QVIMG* image, ImageDescriptionExHandle desc, uint8_t darkMode,
                               const KELVADIGPOS* area, KELVADIGPOS* out, uint8_t ocrRun, int32_t lcInfo,
                               uint8_t correctDirection) {
    using namespace qvfw;
    static constexpr const char* kFn = "QvSvcDigGetPosAreaDir";
    if (!state().initialised) {
        QVFW_LOG(kFn, kQvSvcErrParam, "Sequence Error(Not Initialized).");
        return kQvSvcErrParam;
    }
    if (image == nullptr || desc == nullptr || *desc == nullptr || area == nullptr || out == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcDigGetPosAreaDir Param Error");
        return kQvSvcErrParam;
    }
    const uint32_t start = NowMicros();
    WriteIMGLogToFile("=============== QvSvcDigGetPosAreaDir ===============\n");
    WriteIMGLogToFile("bDarkMode    = %s\n", darkMode ? "true" : "false");
    WriteIMGLogToFile("pInCropArea  = UL(%ld,%ld) UR(%ld,%ld) DL(%ld,%ld) DR(%ld,%ld)\n", long(area->ptUL.x),
                      long(area->ptUL.y), long(area->ptUR.x), long(area->ptUR.y), long(area->ptDL.x),
                      long(area->ptDL.y), long(area->ptDR.x), long(area->ptDR.y));
    WriteIMGLogToFile("bOCRRun      = %s\n", ocrRun ? "true" : "false");
    WriteIMGLogToFile("nLCInfo     = %d\n", lcInfo);
    WriteIMGLogToFile("bMukihosei   = %s\n", correctDirection ? "true" : "false");
    // The OCR-run switch of the framework's page parameters holds the caller's value for this call.
    struct Restore {
        uint8_t saved;
        // The initialiser saves the old value before the body overwrites it. The destructor puts
        // it back on whichever return is taken, so the shared parameters do not keep this call's
        // setting.
        Restore(uint8_t v) : saved(imageParams().bOCRRun) { imageParams().bOCRRun = v; }
        ~Restore() { imageParams().bOCRRun = saved; }
    } restore(ocrRun);
    QVIMG* dark = nullptr;
    ImageDescriptionExHandle darkDesc = nullptr;
    QVIMG* cut = nullptr;
    ImageDescriptionExHandle cutDesc = nullptr;
    QVIMG* grey = nullptr;
    ImageDescriptionExHandle greyDesc = nullptr;
    // Sees the pointers as they are at the moment of exit, so leaving at any step releases what
    // has been made so far. A null message means success and adds no log entry.
    auto finish = [&](uint32_t code, const char* message) {
        if (message != nullptr) QVFW_LOG(kFn, code, message);
        for (QVIMG* img : {dark, cut, grey})
            DisposeQVIMG(img);
        for (ImageDescriptionExHandle h : {darkDesc, cutDesc, greyDesc})
            DisposeHandle(h);
        WriteIMGLogToFile("=============== QvSvcDigGetPosAreaDir Process Time ===============\n");
        WriteIMGLogToFileTime(0, NowMicros() - start);
        WriteIMGLogToFile("=============== QvSvcDigGetPosAreaDir Process End ===============\n");
        return code;
    };
    if (darkMode != 0) {
        if (int32_t err = CreateGammaCorrectImageEx(image, desc, 0, 1, &dark, &darkDesc))
            return finish(uint32_t(err), "CreateGammaCorrectImageEx Error");
        WriteQVIMGToFile(dark, darkDesc, "QvSvcDigGetPosAreaDir_KelvaDigGetPosArea_Before_Dark");
    } else {
        WriteQVIMGToFile(image, desc, "QvSvcDigGetPosAreaDir_KelvaDigGetPosArea_Before");
    }
    KELVAIMG view{};
    // The view covers the gamma copy in dark mode, and the crop further down reads from it too, so
    // the direction is judged on the same pixels as the search.
    QVIMG2KELVAIMG(dark != nullptr ? dark : image, dark != nullptr ? darkDesc : desc, &view);
    const MultiDocHooks& hooks = multiDocHooks();
    // The search takes a writable area, so it gets a copy; the caller's area must stay intact for
    // the fallbacks below.
    KELVADIGPOS searchArea = *area, found{};
    WriteIMGLogToFile("=============== KelvaDigGetPosArea begin ===============\n");
    const int32_t rc = hooks.digGetPosArea != nullptr ? hooks.digGetPosArea(&view, &searchArea, &found) : -1;
    WriteIMGLogToFile("=============== KelvaDigGetPosArea end ===============\n");
    if (rc == kKelvaErrMemory) return finish(kQvSvcErrMemFull, "KelvaDigGetPosArea Memory Error");
    // A failure other than memory, a missing search function included, uses the caller's area as
    // the result.
    if (rc != 0) found = *area;
    if (correctDirection == 0) {
        *out = found;
        return finish(0, nullptr);
    }
    KELVAIMG cutView{};
    if (hooks.digGetPrm == nullptr || hooks.digCrop == nullptr)
        return finish(kQvSvcErrFailed, "KelvaDigGetPrm Error");
    if (hooks.digGetPrm(&view, &cutView, &found) == kKelvaErrMemory)
        return finish(kQvSvcErrMemFull, "KelvaDigGetPrm Memory Error");
    // At least 1, because the next line divides by it.
    const int32_t xres = std::max(cutView.nXReso, 1);
    // Whole-number division tests for a cut shorter than the resolution: at 300, a side of 299
    // gives 0 and one of 600 gives 2. Such a result is dropped for the caller's area and the sizes
    // are worked out again, since cutView still describes the rejected cut.
    if (cutView.nWidth / xres == 0 || cutView.nHeight / xres == 0) {
        found = *area;
        if (hooks.digGetPrm(&view, &cutView, &found) == kKelvaErrMemory)
            return finish(kQvSvcErrMemFull, "KelvaDigGetPrm Memory Error");
    }
    // Height comes before width: the rectangle runs from 0, 0 to the bottom and then the right
    // edge.
    QVRect rect{0, 0, cutView.nHeight, cutView.nWidth};
    if (NewQVIMG(&cut, &rect, uint8_t(cutView.nDepth)) != 0 || cut == nullptr)
        return finish(kQvSvcErrMemFull, "pOutQVIMG malloc Error");
    // cutView borrows the buffer of cut, so the crop writes straight into it and releasing cut is
    // enough.
    cutView.pData = cut->pData;
    if (hooks.digCrop(&view, &cutView, &found) == kKelvaErrMemory)
        return finish(kQvSvcErrMemFull, "KelvaDigCrop Memory Error");
    (*desc)->width = cutView.nWidth;
    (*desc)->height = cutView.nHeight;
    // Copied after the cut's width and height were stored in the descriptor, so both handles
    // describe the cut and not the whole page.
    cutDesc = CopyDescHandle(desc);
    greyDesc = CopyDescHandle(desc);
    if (cutDesc == nullptr || greyDesc == nullptr)
        return finish(kQvSvcErrMemFull, "Get Handle Memory Failed");
    if (GetGrayScaleCopy(cut, &grey, greyDesc) != 0 || grey == nullptr)
        return finish(kQvSvcErrFailed, "GetGrayScaleCopy failed");
    // Changes the grey copy only, ahead of the direction step that reads it; cut keeps its own
    // pixels.
    if (AdjustGrayImage(&grey, greyDesc, 25, 230, 0, 0) != 0)
        return finish(kQvSvcErrFailed, "AdjustGrayImage failed");
    LangAllSettings lang{};
    lang.initial = JudgeOCRLang(lcInfo, 1);
    QvSheetRes sheet{};
    int32_t language = 0, direction = -1;
    const int32_t err = ExtnXferQvImgCorrectDirection(&cut, cutDesc, &grey, greyDesc, &lang, 0, 8, 1, 15, 0,
                                                      0, &sheet, &language, &direction);
    // Freed before err is examined, so the error return does not leave the sheet positions behind.
    // Nothing here uses them; language and direction come back separately.
    FreeDigPos(sheet.pFaceDigPos);
    FreeDigPos(sheet.pBackDigPos);
    if (err != 0) return finish(kQvSvcErrFailed, "ExtnXferQvImgCorrectDirection failed");
    *out = RelabelForDirection(found, direction);
    // out has been written just before, from found with its corners relabelled; the coordinates
    // still refer to the page, not to the cut.
    return finish(0, nullptr);
}

} // extern "C"
