// Meta-information analysis of a stored page: direction and language, a searchable OCR result, and by
// document kind the title and date, the card fields or the receipt fields, with their files.
#include "Pipeline.h"

#include "ImageLibs.h"

#include <QvSvcOCRHandler/HandlerClient.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <utility>

namespace qvfw {
namespace {

constexpr const char* kFn = "QcAnalyzeMetaInfoEX";

// Lengths are compared first, then values in order, so {1, 2} and {2, 1} differ. With 0 on both
// sides neither pointer is read, so a list that was not used can be passed with a count of 0.
bool SameList(int32_t n1, const int32_t* l1, int32_t n2, const int32_t* l2) {
    if (n1 != n2) return false;
    for (int32_t i = 0; i < n1; ++i)
        if (l1[i] != l2[i]) return false;
    return true;
}

} // namespace
} // namespace qvfw

// Takes over r.pImage and r.hImage: every exit, parameter errors included, passes both to the
// release calls, so the caller must not use them afterwards. Direction and languages are settled
// before the work by kind, and the OCR file comes last because it can reuse the results of the
// document pass.
extern "C" uint32_t QcAnalyzeMetaInfoEX(QcImgProcRes* res, QcMetaInfoRequest r) {
    using namespace qvfw;
    WriteIMGLogToFile("QcAnalyzeMetaInfo begin\n");
    LangAllSettings lang{};
    lang.initial = JudgeOCRLang(r.nInitialLang, 1);
    KELVATITLERES title{};
    bool titleHeld = false;
    _OcrPageResults a{}, b{};
    QVIMG* image = r.pImage;
    ImageDescriptionExHandle desc = r.hImage;
    QVIMG* grey = nullptr;
    ImageDescriptionExHandle greyDesc = nullptr;
    QvSheetRes sheet{};
    // Captures by reference, so it releases whatever the pointers hold at the moment of exit; the
    // resize and direction steps receive their addresses and may replace the images. The working
    // variables are initialised above it, which lets an exit happen before any step has run.
    auto finish = [&](uint32_t code) {
        if (titleHeld) TitleDelResult(&title);
        DisposeQVIMG(image);
        DisposeHandle(desc);
        DisposeQVIMG(grey);
        DisposeHandle(greyDesc);
        FreeDigPos(sheet.pFaceDigPos);
        FreeDigPos(sheet.pBackDigPos);
        wrpDelResLayout(&a);
        wrpDelResLayout(&b);
        WriteIMGLogToFile("QcAnalyzeMetaInfo end\n");
        return code;
    };
    // Logs, then releases through finish. Later steps that return through finish directly add no
    // log entry at this level.
    auto fail = [&](uint32_t code, const char* message) {
        QVFW_LOG(kFn, code, message);
        return finish(code);
    };
    if (!state().initialised) return fail(kQvSvcErrParam, "Sequence Error(Not Initialized).");
    // desc is a pointer to a pointer, so both levels are tested, outer one first, before hRes is
    // read through them.
    if (res == nullptr || image == nullptr || desc == nullptr || *desc == nullptr)
        return fail(kQvSvcErrParam, "Invalid Parameter");
    // Read before the resize, which may change the descriptor. The OCR results are rescaled
    // against this value near the end, so it has to be the resolution the page arrived with.
    const int32_t scanResolution = (*desc)->hRes;
    // Very large pages are read at 300 dpi.
    if (int64_t(image->nWidth) * image->nHeight >= kMaxPixels)
        if (int32_t err = QvSvcResoResize_Dazu_EX(&image, desc, 1, 300, nullptr))
            return fail(uint32_t(err), "QvSvcResoResize failed");
    // The grey copy gets a descriptor of its own, so the conversion can alter it without
    // disturbing the page's.
    greyDesc = CopyDescHandle(desc);
    if (greyDesc == nullptr) return fail(kQvSvcErrMemFull, "hGrayImage NewHandle failed");
    WriteQVIMGToFile(image, desc, "GetGrayScaleCopy_Before");
    if (OSErr err = GetGrayScaleCopy(image, &grey, greyDesc))
        return fail(uint32_t(int32_t(err)), "GetGrayScaleCopy failed");
    WriteQVIMGToFile(grey, greyDesc, "GetGrayScaleCopy_After");
    int32_t detected = 0, direction = -1;
    // Both images go in by address because this step may replace them. It also fills detected,
    // which drives the language settings below, and direction, which the OCR file needs at the
    // end.
    if (int32_t err =
            ExtnXferQvImgCorrectDirection(&image, desc, &grey, greyDesc, &lang, r.nDirectionMode, 0, 1, 15,
                                          image->nWidth, image->nHeight, &sheet, &detected, &direction))
        return fail(uint32_t(err), "ExtnXferQvImgCorrectDirection failed");
    // The caller gets the detected language after JudgeOCRLang, while JudgeLangAllSettings below
    // works from the raw detected value.
    res->nLang = JudgeOCRLang(detected, 1);
    // The caller's language, country and second language apply to the first three kinds alike; the
    // last two start from zeros.
    const KindOcrSetting kinds[5] = {{r.nLang, r.nCountry, r.nSecondLang},
                                     {r.nLang, r.nCountry, r.nSecondLang},
                                     {r.nLang, r.nCountry, r.nSecondLang},
                                     {0, 0, 0},
                                     {0, 0, 0}};
    JudgeLangAllSettings(detected, &lang, kinds, r.stOCRPack);
    // The grey page served the direction step alone. std::exchange clears each pointer before the
    // release, so finish does not release the same object a second time.
    DisposeQVIMG(std::exchange(grey, nullptr));
    DisposeHandle(std::exchange(greyDesc, nullptr));
    // Title buffers the caller already supplied are kept, and empty slots get room for 256 wide
    // characters. The new buffers stay in res even if a later step fails, since finish does not
    // free them.
    for (wchar_t*& t : res->pTitle) {
        if (t == nullptr) t = static_cast<wchar_t*>(PipelineCalloc(256, sizeof(wchar_t)));
        if (t == nullptr) return fail(uint32_t(kQvErrKelvaMemory), "malloc failed");
    }
    res->bHybridSkip = 0;
    const ImageDescriptionEx& d = **desc;
    // A kind outside 1 to 3, such as 7 or -1, is handled as 0, the plain document.
    const int32_t kind = r.nDocKind >= 1 && r.nDocKind <= 3 ? r.nDocKind : 0;
    const bool hasMetaPath = r.szMetaInfoPath != nullptr && r.szMetaInfoPath[0] != 0;
    const LangSetting& docLang = lang.kinds[kLangDocument];
    // A hybrid request for a plain document stops here when the effective language is 100: no OCR
    // and no title run, and the flag also keeps the OCR file step below from running.
    if (r.bHybrid != 0 && kind == 0 && docLang.effective == 100) {
        res->bHybridSkip = 1;
    } else if (kind == 1 || kind == 2) {
        res->nKind = kind;
        if (r.bMeta != 0) {
            // A receipt type the caller has already set is kept; the check runs only for a type of
            // 0, and before the receipt fields are read with res.
            if (kind == 2 && res->nReceiptType == 0)
                res->nReceiptType = CheckReceiptType(image, desc, 32, 0, &lang, r.nReceiptMode);
            const int32_t err =
                kind == 1 ? ExtnXferQvImgGetTitleForCard(image, desc, &lang, res, r.szMetaInfoPath)
                          : ExtnXferQvImgGetTitleForReceipt(image, desc, &lang, res, r.szMetaInfoPath);
            if (err != 0) return finish(uint32_t(err));
            if (hasMetaPath) {
                const std::string file = CardFilePath(r.szMetaInfoPath);
                const int32_t rc =
                    kind == 1 ? SaveCardMetaInfo(d.width, d.height, d.hRes, res->nLang, res, file.c_str())
                              : SaveReceiptMetaInfo(d.width, d.height, d.hRes, res->nLang, res, file.c_str());
                if (rc != 0) return finish(kQvSvcErrFailed);
            }
        }
    } else if (kind == 3) {
        res->nKind = 3;
    } else {
        res->nKind = 0;
        if (int32_t err =
                ExtnXferQvImgGetSearchableOCR(image, desc, &lang, docLang.count, docLang.list, 0, r.bMeta,
                                              r.bOcrFile, &a, &b, res, r.szEarlierOcrA, r.szEarlierOcrB))
            return finish(uint32_t(err));
        if (r.bMeta != 0) {
            // Set before the call, so that finish also releases whatever a failing title step has
            // left behind.
            titleHeld = true;
            if (int32_t err = ExtnXferQvImgGetTitle(image, desc, res, &a, &title, &lang))
                return finish(uint32_t(err));
            if (hasMetaPath && SaveDocumentTitleInfo(d.width, d.height, d.hRes, res->nLang, a.resolution,
                                                     &title, r.szMetaInfoPath) != 0)
                return finish(kQvSvcErrFailed);
            // Cleared first because the next line releases the title itself; otherwise its failure
            // path would go through finish and release it twice.
            titleHeld = false;
            if (TitleDelResult(&title) != 0) return finish(kQvSvcErrFailed);
        }
    }
    // The OCR result file, recognised again when the wanted languages differ from the ones used.
    if (res->bHybridSkip == 0) {
        // Picks the language set by the kind just stored in res: 1 takes the card set, 2 the
        // receipt set, 0 and 3 the document set.
        const LangSetting& wanted = lang.kinds[res->nKind == 1   ? kLangCard
                                               : res->nKind == 2 ? kLangReceipt
                                                                 : kLangDocument];
        const bool used = res->nKind == 0;
        // Only kind 0 has been through OCR by now, so the other kinds compare a count of 0 with
        // the wanted list. A card with one wanted language therefore differs and gets its first
        // pass below, while a document whose two lists match reuses a and b.
        const bool differ =
            !SameList(used ? docLang.count : 0, docLang.list, wanted.secondCount, wanted.secondList);
        // The same stop as above, judged on the second language; the OCR and title work for the
        // document is already done, and only the result files are left out.
        if (r.bHybrid != 0 && kind == 0 && docLang.effectiveSecond == 100) {
            res->bHybridSkip = 1;
        } else if (r.bOcrFile != 0) {
            if (differ) {
                // The old results are released before the structures are zeroed, because zeroing
                // first would lose the pointers to their contents.
                wrpDelResLayout(&a);
                wrpDelResLayout(&b);
                a = b = _OcrPageResults{};
                if (int32_t err = ExtnXferQvImgGetSearchableOCR(image, desc, &lang, wanted.secondCount,
                                                                wanted.secondList, 0, 0, r.bOcrFile, &a, &b,
                                                                res, r.szEarlierOcrA, r.szEarlierOcrB))
                    return finish(uint32_t(err));
            }
            // Swaps directions 1 and 3 and passes other values through, so 1 becomes 3 while 2 and
            // -1 stay. The result is the turn from the image to the OCR result.
            const int32_t turned = direction == 1 ? 3 : direction == 3 ? 1 : direction;
            b.rotation = ConvertRotationImageToOCRResult(turned);
            ResizeOCRResultSrcToDst(scanResolution, b.resolution, &b);
            if (r.szOcrResultPath != nullptr && SaveOCRResultFile(&b, r.szOcrResultPath) != 0)
                return finish(kQvSvcErrFailed);
            if (r.szSecondOcrResultPath != nullptr && r.szSecondOcrResultPath[0] != 0) {
                // The second file carries the same turn as the first, so b.rotation must be set
                // before this point.
                a.rotation = b.rotation;
                ResizeOCRResultSrcToDst(scanResolution, a.resolution, &a);
                if (SaveOCRResultFile(&a, r.szSecondOcrResultPath) != 0) return finish(kQvSvcErrFailed);
            }
        }
    }
    // Filled on success only, from the descriptor as the resize and direction steps left it. After
    // an error return these fields hold what the caller put there.
    res->nResolution = (*desc)->hRes;
    res->nHeight = (*desc)->height;
    res->nWidth = (*desc)->width;
    return finish(0);
}

extern "C" uint32_t QcAnalyzeMetaInfo(QVIMG* image, ImageDescriptionExHandle desc, const char* ocrPath,
                                      const char* secondOcrPath, const char* metaPath, int32_t docKind,
                                      int32_t directionMode, int32_t ocrFile, int32_t secondLang,
                                      int32_t meta, int32_t lang, int32_t country, int32_t reserved,
                                      int32_t initialLang, QC_OCRPACK_INFO pack, int32_t, QcImgProcRes* res,
                                      const char* earlierA, const char* earlierB, bool hybrid) {
    // Value initialisation zeroes the request, so a field not assigned below reads as 0 or null.
    QcMetaInfoRequest r{};
    r.pImage = image;
    r.hImage = desc;
    r.szOcrResultPath = ocrPath;
    r.szSecondOcrResultPath = secondOcrPath;
    r.szMetaInfoPath = metaPath;
    r.nDocKind = docKind;
    r.nDirectionMode = directionMode;
    r.bOcrFile = ocrFile;
    r.nSecondLang = secondLang;
    r.bMeta = meta;
    r.nLang = lang;
    r.nCountry = country;
    r.nReserved1 = reserved;
    r.nInitialLang = initialLang;
    r.stOCRPack = pack;
    r.szEarlierOcrA = earlierA;
    r.szEarlierOcrB = earlierB;
    r.bHybrid = hybrid ? 1 : 0;
    // A null res is tolerated here so that QcAnalyzeMetaInfoEX can reject it, log it and release
    // the page.
    const int32_t layout = res != nullptr ? res->nReceiptType : 0;
    // Layout 0 gives mode 2, layout 2 gives mode 1, and other layouts give mode 0.
    r.nReceiptMode = layout == 0 ? 2 : layout == 2 ? 1 : 0;
    return QcAnalyzeMetaInfoEX(res, r);
}

namespace qvfw {

// Limits are inclusive, so right may equal the width. Reversed corners are put in order: on a page
// 100 wide, left 80 and right 20 become 20 and 80. An area outside the page is refused and left
// unchanged, while one of zero width passes.
bool CheckAreaSize(KELVAIMG image, RECT_QV* area) {
    const bool inside = area->left >= 0 && area->left <= image.nWidth && area->right >= 0 &&
                        area->right <= image.nWidth && area->top >= 0 && area->top <= image.nHeight &&
                        area->bottom >= 0 && area->bottom <= image.nHeight;
    if (!inside) return false;
    if (area->top > area->bottom) std::swap(area->top, area->bottom);
    if (area->left > area->right) std::swap(area->left, area->right);
    return true;
}

// Builds the table of installed language packs once and keeps it in the shared state; later calls
// return at once. If the allocation fails nothing is stored, so the next call tries again.
bool getQC_OCRPACK_INFO() {
    State& s = state();
    if (s.ocrPackInfo != nullptr) return true;
    auto* pack = static_cast<QC_OCRPACK_INFO*>(std::calloc(1, sizeof(QC_OCRPACK_INFO)));
    if (pack == nullptr) return false;
    loadOCRHandleModule();
    for (size_t i = 0; i < qv::ocrhandler::kPackSlotLanguageIds.size(); ++i)
        pack->flags[i] = isLanguagePackInstall(qv::ocrhandler::kPackSlotLanguageIds[i]) ? 1 : 0;
    releaseOCRHandle();
    // Stored only after the slots are filled, so the shared pointer never refers to a half-built
    // table.
    s.ocrPackInfo = pack;
    return true;
}

// On success the caller owns *out and must release its contents with wrpDelResLayout before
// freeing it, as the failure branch does. Errors before the allocation leave *out untouched.
int32_t ExtnXferQvImgGetMetaArea(KELVAIMG* image, const LangAllSettings* settings, int32_t itemType,
                                 RECT_QV area, _OcrPageResults** out, bool card) {
    const char* fn = card ? "ExtnXferQvImgGetMetaAreaForCard" : "ExtnXferQvImgGetMetaAreaForReceipt";
    if (image == nullptr || settings == nullptr || out == nullptr) return kQvErrKelvaParam;
    const LangSetting& kind = settings->kinds[card ? kLangCard : kLangReceipt];
    int32_t err = wrpSetLanguage(kind.count, kind.list, 0);
    // One more attempt at setting the languages before giving up.
    if (err != 0) err = wrpSetLanguage(kind.count, kind.list, 0);
    if (err != 0) return kQvErrTitle;
    if (!card && wrpSetCountry(kind.countryCount, kind.countries) != 0) return kQvErrTitle;
    auto* results = static_cast<_OcrPageResults*>(std::calloc(1, sizeof(_OcrPageResults)));
    if (results == nullptr) return kQvErrKelvaMemory;
    *out = results;
    using Fn = int32_t(KELVAIMG*, int32_t, RECT_QV*, int32_t, uint8_t, uint8_t, _OcrPageResults*);
    // The entry is looked up at run time. A null handle is not passed to dlsym, since glibc treats
    // it as RTLD_DEFAULT and would search the global scope; a missing wrapper or entry becomes
    // kQvErrNoEntry and takes the normal failure path.
    void* wrapper = state().ocrWrapper;
    auto* entry =
        wrapper != nullptr
            ? reinterpret_cast<Fn*>(dlsym(wrapper, card ? "wrpGetCardAreaResult" : "wrpGetReceiptAreaResult"))
            : nullptr;
    const int32_t rc = entry != nullptr ? entry(image, 0, &area, itemType, 1, 2, results) : kQvErrNoEntry;
    if (rc != 0) {
        wrpDelResLayout(results);
        std::free(results);
        *out = nullptr;
        QVFW_LOG(fn, uint32_t(rc),
                 card ? "ExtnXferQvImgGetMetaAreaForCard() Failed."
                      : "ExtnXferQvImgGetMetaAreaForReceipt() Failed.");
        return kQvSvcErrProcessStep;
    }
    return 0;
}

} // namespace qvfw

extern "C" uint32_t QcAnalyzeMetaInfoAreaEX(_OcrPageResults** out, QcMetaInfoAreaRequest r) {
    using namespace qvfw;
    static constexpr const char* kAreaFn = "QcAnalyzeMetaInfoAreaEX";
    WriteIMGLogToFile("QcAnalyzeMetaInfoArea begin\n");
    LangAllSettings lang{};
    lang.initial = JudgeOCRLang(r.nInitialLang, 1);
    KELVAIMG stored{};
    QVIMG* copy = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    QVIMG* grey = nullptr;
    ImageDescriptionExHandle greyDesc = nullptr;
    QvSheetRes sheet{};
    // Logs only when given a message, so success passes null. The results in *out are not released
    // here, because they belong to the caller.
    auto finish = [&](uint32_t code, const char* message) {
        if (message != nullptr) QVFW_LOG(kAreaFn, code, message);
        std::free(stored.pData);
        stored = KELVAIMG{};
        DisposeQVIMG(copy);
        DisposeHandle(desc);
        DisposeQVIMG(grey);
        DisposeHandle(greyDesc);
        FreeDigPos(sheet.pFaceDigPos);
        FreeDigPos(sheet.pBackDigPos);
        WriteIMGLogToFile("QcAnalyzeMetaInfoArea end\n");
        return code;
    };
    if (!state().initialised) return finish(kQvSvcErrParam, "Sequence Error(Not Initialized).");
    if (out == nullptr || r.szImagePath == nullptr || r.pArea == nullptr ||
        (r.nDocKind != 1 && r.nDocKind != 2))
        return finish(kQvSvcErrParam, "Invalid Parameter");
    // A local copy, so that CheckAreaSize can reorder the corners without changing the caller's
    // rectangle.
    RECT_QV area = *r.pArea;
    getQC_OCRPACK_INFO();
    if (!ReadKELVAIMGFromFile(r.szImagePath, r.nPageIndex, &stored))
        return finish(kQvSvcErrFailed, "ReadKELVAIMGFromFile is fail.");
    if (!CheckAreaSize(stored, &area)) return finish(kQvSvcErrParam, "CheckAreaSize is failed.");
    if (KELVAIMG2QVIMG(&stored, &copy) != 0 || copy == nullptr)
        return finish(kQvSvcErrFailed, "KELVAIMG2QVIMG is fail.");
    // The new descriptor is filled from the image as read, and must be complete before it is
    // copied for the grey page.
    desc = NewDescHandle();
    if (desc == nullptr) return finish(kQvSvcErrFailed, "NewHandle is fail.");
    **desc = ImageDescriptionEx{
        stored.nWidth, stored.nHeight, stored.nXReso, stored.nYReso, copy->nSize, int16_t(stored.nDepth), 0};
    greyDesc = CopyDescHandle(desc);
    if (greyDesc == nullptr) return finish(kQvSvcErrMemFull, "hGrayImage NewHandle failed");
    if (OSErr err = GetGrayScaleCopy(copy, &grey, greyDesc))
        return finish(uint32_t(int32_t(err)), "GetGrayScaleCopy failed");
    int32_t detected = 0, direction = -1;
    if (int32_t err =
            ExtnXferQvImgCorrectDirection(&copy, desc, &grey, greyDesc, &lang, 0, 0, 1, 15, copy->nWidth,
                                          copy->nHeight, &sheet, &detected, &direction))
        return finish(uint32_t(err), "ExtnXferQvImgCorrectDirection failed");
    const KindOcrSetting kinds[5] = {
        {r.nLang, r.nCountry, 0}, {r.nLang, r.nCountry, 0}, {r.nLang, r.nCountry, 0}, {0, 0, 0}, {0, 0, 0}};
    JudgeLangAllSettings(detected, &lang, kinds, *static_cast<QC_OCRPACK_INFO*>(state().ocrPackInfo));
    // Reads from stored, not from copy, which the direction step may have turned: the area was
    // checked against stored and its coordinates hold there. The direction pass matters here for
    // the detected language.
    const int32_t err = ExtnXferQvImgGetMetaArea(&stored, &lang, r.nItemType, area, out, r.nDocKind == 1);
    if (err != 0)
        return finish(uint32_t(err), r.nDocKind == 1 ? "ExtnXferQvImgGetMetaAreaForCard is failed"
                                                     : "ExtnXferQvImgGetMetaAreaForReceipt is failed");
    return finish(0, nullptr);
}

extern "C" uint32_t QcAnalyzeMetaInfoArea(const char* imagePath, int32_t pageIndex, int32_t docKind,
                                          int32_t itemType, RECT_QV* area, int32_t lang, int32_t country,
                                          int32_t initialLang, _OcrPageResults** out) {
    // Zeroed first, then filled one to one; all checks are left to QcAnalyzeMetaInfoAreaEX.
    QcMetaInfoAreaRequest r{};
    r.szImagePath = imagePath;
    r.nPageIndex = pageIndex;
    r.nDocKind = docKind;
    r.nItemType = itemType;
    r.pArea = area;
    r.nLang = lang;
    r.nCountry = country;
    r.nInitialLang = initialLang;
    return QcAnalyzeMetaInfoAreaEX(out, r);
}
