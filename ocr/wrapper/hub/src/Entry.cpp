// Text recognition entry points: one area, one page, and a page with its one-line-per-block layout
// for title extraction.
#include "Outside.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ocrhub {

namespace {

// Recognition of a line or a page starts by copying the caller's image, shrunk when it is too
// large, so later steps can change pixels freely. The shared engine setting and the device choose
// which engine reads it, and a long or wide page may be read as two pieces and merged. Line texts
// are then rebuilt from the recognised characters, and a 1-bit image of what was read is attached
// to the page. The title layout is a deep copy of that page result, so both can be released
// separately. Coordinates are brought back to the caller's pixels last, once the copies exist.
bool IsTextSpace(int32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x2001 || c == 0x2003 || c == 0x3000;
}

// Pixels and record are separate heap blocks, so the pixels must go first while the record still
// holds their pointer. Both must come from the malloc family; a null record is accepted.
void FreeImageRecord(_KELVAIMG* image) {
    if (image == nullptr) return;
    std::free(image->pData);
    std::free(image);
}

// A copy of a line with its own text and characters; false when memory runs out.
bool CopyLine(const _OcrLineResults& in, _OcrLineResults& out, const char* name) {
    // The plain assignment also copies the source's two pointers. They are cleared at once, so
    // that a failure further down leaves the copy owning only what it allocated, and releasing it
    // cannot free the source's buffers.
    out = in;
    out.text = nullptr;
    out.arrayCharResults = nullptr;
    if (in.text != nullptr) {
        const size_t n = std::wcslen(in.text) + 1;
        out.text = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
        if (out.text == nullptr) {
            ErrorLog(name, 0, "Memory Alloc Error,text");
            return false;
        }
        std::memcpy(out.text, in.text, n * sizeof(wchar_t));
    }
    // With no characters the array stays null although the count has been copied, so readers must
    // test the pointer as well as the count.
    if (in.arrayCharResults != nullptr && in.charCount > 0) {
        out.arrayCharResults =
            static_cast<_OcrCharResults*>(std::malloc(size_t(in.charCount) * sizeof(_OcrCharResults)));
        if (out.arrayCharResults == nullptr) {
            ErrorLog(name, 0, "Memory Alloc Error,arrayCharResults");
            return false;
        }
        std::memcpy(out.arrayCharResults, in.arrayCharResults,
                    size_t(in.charCount) * sizeof(_OcrCharResults));
    }
    return true;
}

// The 1-bit image of a piece, by the depth of the piece; null when it cannot be made.
_KELVAIMG* MonoOfPiece(const _KELVAIMG& piece) {
    // A zeroed record means the pixel pointer is null until a converter fills it, which lets the
    // failure path free it at any stage. A depth other than 24, 8 or 1 yields 1 and so ends as
    // null, like a failed conversion.
    auto* mono = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
    if (mono == nullptr) return nullptr;
    const int rc = piece.nDepth == 24  ? ColorToMono(&piece, mono)
                   : piece.nDepth == 8 ? GrayToMono(&piece, mono)
                   : piece.nDepth == 1 ? CopyKELVAimg(&piece, mono)
                                       : 1;
    if (rc != 0) {
        FreeImageRecord(mono);
        return nullptr;
    }
    return mono;
}

// A page too long or too wide for the own engine: both pieces recognised and their results merged.
int32_t RecogniseInPieces(const _KELVAIMG& copy, bool wide, _OcrPageResults* page) {
    _KELVAIMG first{}, second{};
    if (!wide) {
        SeparateImgForLong_Long(&copy, &first, &second);
    } else if (SeparateImgForLong_Wide(&copy, &first, &second) != 0) {
        ErrorLog("wrpGetAllText", 0, "failed - SeparateImgForLong_Wide()");
        return WRP_ERR_ARGUMENT;
    }
    _OcrPageResults a{}, b{};
    // The second piece is read only when the first succeeded, and the first error is the one
    // returned. The cleanup below runs in either case.
    int32_t rc = getALLText_TNOCR(&first, &a);
    if (rc == WRP_OK) rc = getALLText_TNOCR(&second, &b);
    if (rc == WRP_OK && !wide) {
        // An unset bottom edge is replaced by the piece's last row before merging, so a piece 3000
        // rows high gets 2999. The wide branch does the same with the right edge.
        if (a.rect.bottom == 0) a.rect.bottom = first.nHeight - 1;
        if (MargeResultForLong(&a, &b, page) != 0) rc = WRP_ERR_MEMORY;
    } else if (rc == WRP_OK) {
        // The wide merge needs a 1-bit image of each piece, so these are made before it runs. A
        // null from either one is reported as a memory error, whatever the cause.
        a.analyzeImage = MonoOfPiece(first);
        b.analyzeImage = MonoOfPiece(second);
        if (a.analyzeImage == nullptr || b.analyzeImage == nullptr) {
            ErrorLog("wrpGetAllText", 0, "Memory Alloc Error");
            rc = WRP_ERR_MEMORY;
        } else {
            if (a.rect.right == 0) a.rect.right = first.nWidth - 1;
            if (MargeResultForWide(&a, &b, page) != 0) rc = WRP_ERR_MEMORY;
        }
    }
    // Both partial results are released on success and failure alike, so nothing the merged page
    // keeps may still be reachable from them after the merge.
    wrpDelResLayout(&a);
    wrpDelResLayout(&b);
    // Only the wide split's piece buffers are freed here. The long split's pixel pointers are left
    // alone, so a change in who owns them has to be matched at this point.
    if (wide) {
        std::free(first.pData);
        std::free(second.pData);
    }
    return rc;
}

} // namespace

// Rebuilds the text from the character array and marks in each character whether it was used.
// Codes A, space, space, 0xFFFD, B give "A B"; with confidences 90, 60 and 90 for the three kept
// ones the line gets 240 / 3 = 80. Returns -1 for a null line or failed allocation, leaving the
// old text in place.
int32_t createOcrResultString(_OcrLineResults* line) {
    if (line == nullptr) return -1;
    // Each character adds at most one wide character, so the count plus a terminator is enough
    // room. A negative count is taken as zero.
    auto* text =
        static_cast<wchar_t*>(std::calloc(size_t(std::max(line->charCount, 0)) + 1, sizeof(wchar_t)));
    if (text == nullptr) return -1;
    size_t n = 0;
    int64_t sum = 0;
    bool lastSpace = false;
    for (int32_t i = 0; line->arrayCharResults != nullptr && i < line->charCount; ++i) {
        _OcrCharResults& c = line->arrayCharResults[i];
        const bool space = IsTextSpace(c.code);
        // Leading spaces and repeats of a space are dropped, but one trailing space can remain. A
        // dropped character does not reset lastSpace, so space, 0xFFFD, space still leaves a
        // single space. The reject hook is optional and is asked last.
        const bool drop = c.code == 0xFFFD || c.code == 0xFFFF || (space && (n == 0 || lastSpace)) ||
                          (g_lpfnIsRejectSymbol != nullptr && g_lpfnIsRejectSymbol(c.code));
        if (drop) {
            c.inText = 0;
            continue;
        }
        text[n++] = wchar_t(c.code);
        c.inText = 1;
        sum += c.confidence;
        lastSpace = space;
    }
    text[n] = 0;
    // The old text is freed only once the new one is complete, so it must be null or a heap block
    // owned by the line.
    std::free(line->text);
    line->text = text;
    // A line whose characters were all dropped gets confidence 0 and an empty string, which also
    // avoids dividing by zero.
    line->confidence = n > 0 ? double(sum) / double(n) : 0.0;
    return 0;
}

// Starts at block 1, so block 0 keeps its texts as they are. It stops at the first failure, and
// lines handled before that already have their new text.
bool createLineTexts(_OcrPageResults* results) {
    for (uint32_t b = 1; b < results->blockCount; ++b) {
        _OcrBlockResults& block = results->arrayBlockResults[b];
        for (int32_t i = 0; i < block.lineCount; ++i) {
            _OcrLineResults& line = block.arrayLineResults[i];
            if (line.charCount > 0 && createOcrResultString(&line) != 0) return false;
        }
    }
    return true;
}

// The working copy's depth selects the conversion, but a 1-bit page is copied from the caller's
// image. Another depth returns 0 and leaves the target untouched, unlike MonoOfPiece, which
// reports it as a failure.
int ToMonoImage(const _KELVAIMG& work, const _KELVAIMG* image, _KELVAIMG* mono) {
    if (work.nDepth == 24) return ColorToMono(&work, mono);
    if (work.nDepth == 8) return GrayToMono(&work, mono);
    if (work.nDepth == 1) return CopyKELVAimg(image, mono);
    return 0;
}

// False means only that the record could not be allocated. A failed conversion still returns true
// and leaves the page's image pointer as it was. On success that pointer is overwritten without a
// free, so it should hold nothing on entry.
bool keepAnalysedImage(const _KELVAIMG& work, const _KELVAIMG* image, _OcrPageResults* results) {
    auto* analysed = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
    if (analysed == nullptr) return false;
    const int rc = ToMonoImage(work, image, analysed);
    if (rc != 0) {
        std::free(analysed->pData);
        std::free(analysed);
    } else {
        results->analyzeImage = analysed;
    }
    return true;
}

// Prepares the private copy the engines read. The target is written only on success and its pixels
// then belong to the caller; later failures free the working pixels first.
int32_t CreateOCRKELVAimg(const _KELVAIMG* source, bool swapColour, bool invertMono, _KELVAIMG* target,
                          int32_t device) {
    if (source == nullptr || target == nullptr) {
        ErrorLog("CreateOCRKELVAimg", 1, "paramater is NULL");
        return WRP_ERR_ARGUMENT;
    }
    _KELVAIMG work{};
    if (CopyKELVAimg(source, &work) != 0) {
        ErrorLog("CreateOCRKELVAimg", 0, "CopyKELVAimg failed");
        return WRP_ERR_IMAGE;
    }
    // Pages too large for the engines are recognised on a resampled copy.
    if (isLongPaper(&work)) {
        // The resize relies on the module, so loading comes first. It stays loaded on return,
        // because the conversion back to the caller's pixels comes later and the entry points
        // unload it after that.
        if (IPPModuleLoadForLong() != 0 || ResizepbyImg(&work, &work, kLongPageResolution, nullptr) != 0) {
            std::free(work.pData);
            return WRP_ERR_IMAGE;
        }
    } else if (device == 1) {
        double f = 1.0;
        // The factor shrinks by a third until the scaled size is no longer too long: 1, then
        // 0.667, then 0.444. At 400 dpi, one round asks for resolution 266 and two rounds for 177.
        while (IsLongPaper_Camera(int(work.nHeight * f), int(work.nWidth * f)) == 1)
            f = f * 2 / 3;
        // The factor is exactly 1.0 unless the loop ran, so pages of acceptable size skip both the
        // module load and the resize.
        if (f != 1.0) {
            if (IPPModuleLoadForLong() != 0) {
                ErrorLog("CreateOCRKELVAimg", 0, "error - IPPModuleLoadForLong() for Camera");
                std::free(work.pData);
                return WRP_ERR_IMAGE;
            }
            if (ResizepbyImg(&work, &work, std::max(int(f * work.nXReso), 1), nullptr) != 0) {
                ErrorLog("CreateOCRKELVAimg", 0, "error - ResizepbyImg() for Camera");
                std::free(work.pData);
                return WRP_ERR_IMAGE;
            }
        }
    }
    // Colour order is changed in the working copy, after any resize, so the caller's pixels keep
    // their order. Swapping applies to 24-bit pages and inverting to 1-bit ones; 8-bit pages pass
    // unchanged.
    if (swapColour && work.nDepth == 24 &&
        ConvertColorOrderColor(work.pData, work.nWidth, work.nHeight, work.nLineBytes) != 0) {
        ErrorLog("CreateOCRKELVAimg", 0, "ConvertColorOrderColor failed");
        std::free(work.pData);
        return WRP_ERR_IMAGE;
    }
    if (invertMono && work.nDepth == 1 &&
        ConvertColorOrderBW(work.pData, work.nWidth, work.nHeight, work.nLineBytes) != 0) {
        ErrorLog("CreateOCRKELVAimg", 0, "ConvertColorOrderBW failed");
        std::free(work.pData);
        return WRP_ERR_IMAGE;
    }
    *target = work;
    return WRP_OK;
}

// Reads a whole page and leaves coordinates as the reading gave them; wrpGetLayoutAndAllText
// converts them afterwards. When an engine fails, the page is not released here, so the caller has
// to do that.
int32_t GetAllText(const _KELVAIMG* image, int32_t device, _OcrPageResults* page, int32_t* resolution) {
    if (device < 0 || image == nullptr || page == nullptr) {
        ErrorLog("wrpGetAllText", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    _KELVAIMG copy{};
    if (const int32_t rc = CreateOCRKELVAimg(image, false, false, &copy, device); rc != WRP_OK) {
        ErrorLog("wrpGetAllText", rc, "CreateOCRKELVAimg failed");
        return WRP_ERR_IMAGE;
    }
    // This is the copy's resolution after any shrinking, which the conversion back needs for
    // camera pages because their factor varies.
    if (resolution != nullptr) *resolution = copy.nXReso;
    int32_t rc = WRP_OK;
    bool outside = false, split = false;
    // Zero means no cut, 2 a wide page cut side by side, and other values a long page. Only device
    // 0 is ever cut.
    const int cut = device == 0 ? isLongCJKPaper(&copy, g_recogEngineID) : 0;
    if (device == 1 || g_recogEngineID == kEngineOutside) {
        // The choice goes into the shared setting rather than a local and is not put back here, so
        // later readers of it see the outside engine.
        if (device == 1) g_recogEngineID = kEngineOutside;
        rc = getALLText_KOFAX(&copy, page, device);
        outside = true;
    } else if (g_recogEngineID == kEngineOwn && cut != 0) {
        rc = RecogniseInPieces(copy, cut == 2, page);
        split = true;
    } else if (g_recogEngineID == kEngineOwn) {
        // An uncut page goes to the own engine as the caller's image, not the copy. The copy then
        // serves only for the analysed image below.
        rc = getALLText_TNOCR(image, page);
    } else {
        // Without a selected engine the result is WRP_OK and the page is untouched, so WRP_OK
        // alone does not prove that anything was read.
        ErrorLog("wrpGetAllText", 0, "Non-selected OCR-Engine.");
        std::free(copy.pData);
        return WRP_OK;
    }
    if (rc != WRP_OK) {
        ErrorLog("wrpGetAllText", rc, "getALLText failed");
        std::free(copy.pData);
        return rc;
    }
    TraceText(outside ? "page  - read by the outside engine" : "page  - read by the own engine (TNOCR)");
    // Only results of the outside engine or of a merge get their line texts built here; an uncut
    // page from the own engine keeps the texts it came with.
    if (outside || split) {
        for (uint32_t i = 0; page->arrayBlockResults != nullptr && i < page->blockCount; ++i) {
            _OcrBlockResults& b = page->arrayBlockResults[i];
            for (int32_t j = 0; b.arrayLineResults != nullptr && j < b.lineCount; ++j) {
                _OcrLineResults& l = b.arrayLineResults[j];
                if (l.charCount <= 0) continue;
                if (createOcrResultString(&l) != 0) {
                    wrpDelResLayout(page);
                    ErrorLog("wrpGetAllText", 0, "error - createOcrResultString failed");
                    std::free(copy.pData);
                    return WRP_ERR_MEMORY;
                }
            }
        }
    }
    if (split && cut == 2) {
        // The merge built the analysed image of a wide page from its pieces.
        std::free(copy.pData);
        return WRP_OK;
    }
    auto* analysed = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
    if (analysed == nullptr) {
        ErrorLog("wrpGetAllText", 0, "Memory Alloc Error,pKelvaImgWk,pKelvaImgWk");
        std::free(copy.pData);
        return WRP_ERR_MEMORY;
    }
    int conv = 0;
    if (image->nDepth == 24)
        conv = ColorToMono(&copy, analysed);
    else if (image->nDepth == 8)
        conv = GrayToMono(&copy, analysed);
    else if (image->nDepth == 1)
        conv = CopyKELVAimg(image, analysed);
    // A failed conversion is not an error for the call: the text is still returned and the page
    // simply has no analysed image.
    if (conv != 0) {
        FreeImageRecord(analysed);
        analysed = nullptr;
    }
    if (page->analyzeImage != nullptr) FreeImageRecord(page->analyzeImage);
    page->analyzeImage = analysed;
    std::free(copy.pData);
    return WRP_OK;
}

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

// The rectangle in the line is input: it selects the area to read. Failure to prepare the image
// returns before the line is changed.
WRP_EXPORT int32_t wrpGetText(const _KELVAIMG* image, int32_t device, _OcrLineResults* line) {
    CallScope scope;
    if (device > 1 || image == nullptr || line == nullptr) {
        ErrorLog("wrpGetText", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    TimeLog1("wrpGetText", "Function", 0);
    const bool outsideEngine = g_recogEngineID != kEngineOwn || device != 0;
    // The two engines take opposite values of the order flag, so the same image needs a swap for
    // one and none for the other. With the flag at 0, a 24-bit image is swapped for the outside
    // engine only.
    const bool swap = image->nDepth == 24 && (outsideEngine ? image->bBGR == 0 : image->bBGR == 1);
    const bool invert = image->nDepth == 1 && (outsideEngine ? image->bBGR == 0 : image->bBGR == 1);
    _KELVAIMG copy{};
    // Passing device 0 keeps the camera shrinking out, so the copy differs in size from the
    // caller's image only for a long page, the one case in which the area is rescaled below.
    if (const int32_t rc = CreateOCRKELVAimg(image, swap, invert, &copy, 0); rc != WRP_OK) return rc;
    const bool longPage = isLongPaper(image) == 1;
    if (longPage) {
        // The area must follow the resized copy. If the copy is half as wide, a left edge of 101
        // becomes 50, as fractions are cut off.
        const double x = double(copy.nWidth) / image->nWidth, y = double(copy.nHeight) / image->nHeight;
        line->rect = _OcrRect{int32_t(line->rect.left * x), int32_t(line->rect.top * y),
                              int32_t(line->rect.right * x), int32_t(line->rect.bottom * y)};
    }
    const int32_t rc = outsideEngine ? getText_KOFAX(&copy, 0, line) : getText_TNOCR(&copy, line);
    int32_t result = WRP_OK;
    // No characters without an engine error gives WRP_OK with a null text, so callers must test
    // the text too.
    if (rc != WRP_OK || line->charCount <= 0) {
        std::free(line->text);
        line->text = nullptr;
        result = rc;
    } else if (createOcrResultString(line) != 0) {
        wrpDelResText(line);
        result = WRP_ERR_LINE_TEXT;
    } else {
        line->confidence = 0.0;
    }
    // After a line text failure the line has already been released, so there is nothing left to
    // convert.
    if (longPage && result != WRP_ERR_LINE_TEXT) {
        result = ConversionForLong(nullptr, line, image);
        IPPModuleFreeForLong();
    }
    std::free(copy.pData);
    TimeLog1("wrpGetText", "Function", 1);
    return result;
}

WRP_EXPORT int32_t wrpGetAllText(const _KELVAIMG* image, int32_t device, _OcrPageResults* page,
                                 int32_t* resolution) {
    CallScope scope;
    return GetAllText(image, device, page, resolution);
}

// Reads the page once and derives the title layout from the result. Both outputs are cleared
// before reading, so old contents are overwritten, not freed. After an error they may be partly
// filled and still belong to the caller.
WRP_EXPORT int32_t wrpGetLayoutAndAllText(const _KELVAIMG* image, int32_t device,
                                          _OcrPageResults* pKelvaResTitle, _OcrPageResults* pKelvaResPDF) {
    CallScope scope;
    const char* name = "wrpGetLayoutAndAllText";
    TraceLog(name, 0);
    TraceIFParam(image, device);
    TimeLog3(name, "Function", 0);
    SetCurrentDate();
    ImageLog(name, image, 0);
    initErrorSpecify();
    if (device < 0 || image == nullptr || pKelvaResTitle == nullptr || pKelvaResPDF == nullptr) {
        ErrorLog(name, 0, "wrpGetLayoutAndAllText:Param Error");
        return WRP_ERR_ARGUMENT;
    }
    *pKelvaResTitle = _OcrPageResults{};
    *pKelvaResPDF = _OcrPageResults{};
    // A device 0 image that does not look scanned is handled as device 1 from here on, which
    // changes both the engine and the shrinking rule.
    if (device == 0 && !IsScanImageData(image)) {
        SystemLog("The input image is NOT scanned image.");
        device = 1;
    }
    int32_t resizedResolution = 0;
    if (const int32_t rc = GetAllText(image, device, pKelvaResPDF, &resizedResolution); rc != WRP_OK) {
        ErrorLog(name, rc, "wrpGetLayoutAndAllText: execute wrpGetAllText failed!");
        return rc;
    }
    _OcrPageResults& title = *pKelvaResTitle;
    const _OcrPageResults& full = *pKelvaResPDF;
    // Plain values are taken over in one step, then each owning pointer is cleared so the two
    // pages never share a buffer, even when a later allocation fails.
    title = full;
    title.analyzeImage = nullptr;
    title.arrayBlockResults = nullptr;
    title.blockCount = 0;
    title.extraData = nullptr;
    if (full.analyzeImage != nullptr) {
        title.analyzeImage = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
        if (title.analyzeImage == nullptr || CopyKELVAimg(full.analyzeImage, title.analyzeImage) != 0) {
            std::free(title.analyzeImage);
            title.analyzeImage = nullptr;
            ErrorLog(name, 0, "Memory Alloc Error,pKelvaResTitle->analyzeImage");
            return WRP_ERR_MEMORY;
        }
    }
    const bool own = full.engineKind == 1;
    uint32_t blocks = 0;
    // Sizes the title array before filling it. Blocks of 3 and 2 lines need 5 entries when
    // engineKind is 1 and 2 entries otherwise. Blocks without a line array may be counted but not
    // filled, so this is an upper limit and blockCount holds the real number.
    for (uint32_t i = 0; full.arrayBlockResults != nullptr && i < full.blockCount; ++i)
        blocks += own ? uint32_t(std::max(full.arrayBlockResults[i].lineCount, 0)) : 1;
    if (full.arrayBlockResults != nullptr) {
        title.arrayBlockResults =
            static_cast<_OcrBlockResults*>(std::calloc(blocks != 0 ? blocks : 1, sizeof(_OcrBlockResults)));
        if (title.arrayBlockResults == nullptr) {
            ErrorLog(name, 0, "Memory Alloc Error,pKelvaResTitle->arrayBlockResults");
            return WRP_ERR_MEMORY;
        }
    }
    uint32_t at = 0;
    for (uint32_t i = 0; full.arrayBlockResults != nullptr && i < full.blockCount; ++i) {
        const _OcrBlockResults& src = full.arrayBlockResults[i];
        if (own) {
            // One block per line, each holding its line.
            for (int32_t j = 0; src.arrayLineResults != nullptr && j < src.lineCount; ++j) {
                _OcrBlockResults& b = title.arrayBlockResults[at];
                b.rotation = src.rotation;
                b.direction = src.direction;
                b.rect = src.arrayLineResults[j].rect;
                b.arrayLineResults = static_cast<_OcrLineResults*>(std::calloc(1, sizeof(_OcrLineResults)));
                // The count is raised before the allocation is checked, so it covers the current
                // block if the function returns early; the zeroed entry then has no lines.
                title.blockCount = ++at;
                if (b.arrayLineResults == nullptr) {
                    ErrorLog(
                        name, 0,
                        "Memory Alloc Error,pKelvaResTitle->arrayBlockResults[iBIndex].arrayLineResults");
                    return WRP_ERR_MEMORY;
                }
                // Counting the line before copying it keeps a half-copied line reachable for
                // release.
                b.lineCount = 1;
                if (!CopyLine(src.arrayLineResults[j], b.arrayLineResults[0], name)) return WRP_ERR_MEMORY;
            }
        } else {
            _OcrBlockResults& b = title.arrayBlockResults[at];
            b = src;
            b.arrayLineResults = nullptr;
            b.lineCount = 0;
            title.blockCount = ++at;
            // A block without lines still stays in the title layout as an empty block, so block
            // positions match the full page.
            if (src.arrayLineResults == nullptr || src.lineCount <= 0) continue;
            b.arrayLineResults =
                static_cast<_OcrLineResults*>(std::calloc(size_t(src.lineCount), sizeof(_OcrLineResults)));
            if (b.arrayLineResults == nullptr) {
                ErrorLog(name, 0, "Memory Alloc Error,pKelvaResTitle->arrayBlockResults[i].arrayLineResults");
                return WRP_ERR_MEMORY;
            }
            for (int32_t j = 0; j < src.lineCount; ++j) {
                b.lineCount = j + 1;
                if (!CopyLine(src.arrayLineResults[j], b.arrayLineResults[j], name)) return WRP_ERR_MEMORY;
            }
        }
    }
    // Back to the caller's pixels, the title layout first.
    const bool longPage = isLongPaper(image) == 1;
    // Conversion is needed exactly where the copy was resized. Long pages use a fixed resolution,
    // while camera pages must pass the one reported by GetAllText. The module is unloaded only
    // after both pages have been converted.
    if (longPage || (device == 1 && IsLongPaper_Camera(image->nHeight, image->nWidth) == 1)) {
        for (_OcrPageResults* result : {pKelvaResTitle, pKelvaResPDF}) {
            const int32_t rc = longPage ? ConversionForLong(result, nullptr, image)
                                        : ConversionForLong(result, nullptr, image, resizedResolution);
            if (rc != 0) return rc;
        }
        IPPModuleFreeForLong();
    }
    ImageLog(name, title.analyzeImage, 1);
    ResultLog(pKelvaResPDF);
    TimeLog3(name, "Function", 1);
    TraceLog(name, 1);
    return WRP_OK;
}

} // extern "C"
