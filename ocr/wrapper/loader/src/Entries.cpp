// The recognition entries of the loader: page and selected-area recognition, one area and one
// character of a binary image, binarisation, the text-image forwards and the colour area path, with
// the release of what they hand out.
#include "Internal.h"

#include "qv/pixel/Primitives.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace ocrloader;

namespace {

// The entries below write this line once they hold the lock, and its counterpart from OutLine only
// when they succeed. An "in" without an "out" in the log therefore marks a call that returned
// early or failed.
void InLine(const char* name) {
    ClogKKK.writeLogFmt(1, true, "in: %s()\n", name);
}
void OutLine(const char* name) {
    ClogKKK.writeLogFmt(1, true, "out: %s()\n", name);
}

// Declared apart from its definition because GCC does not accept the attribute after the
// declarator of a definition. It lets the compiler check the arguments against the format string.
void SystemLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SystemLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// Gives the table of engine functions, or null while there is no recogniser or its engine is not
// ready. The pointer leads into g_cRecog's module, so use it only while holding the entry lock and
// do not store it. Single functions in the table can still be null, and entries that need such a
// one test it themselves.
const EngineApi* Engine() {
    return g_cRecog != nullptr && g_cRecog->EngineReady() ? &g_cRecog->GetGlyphreadModuleHndle()->api
                                                          : nullptr;
}

// Bytes of one stored row, padded to 4 bytes, in 64 bits.
uint64_t RowBytes(int64_t width, int depth) {
    // A 1-bit row of 33 pixels takes 8 bytes, and a 24-bit row of 10 pixels has 240 bits and takes
    // 32 bytes.
    return uint64_t((width * depth + 31) / 32) * 4;
}

// 1, 4 and 8 bits give 2, 16 and 256 colours; 24 bits give none.
uint32_t PaletteEntries(int depth) {
    return depth < 24 ? (1u << depth) : 0u;
}

// The pixels are expected behind a full colour table for the depth. biClrUsed is not consulted, so
// a bitmap handed in must carry all 2, 16 or 256 entries.
const uint8_t* BitsOf(const BITMAPINFO* b) {
    return reinterpret_cast<const uint8_t*>(b) + b->bmiHeader.biSize +
           size_t(PaletteEntries(b->bmiHeader.biBitCount)) * 4;
}

// The header's promise about its rows: a positive size and, when the header gives its image size,
// rows that fit in it.
bool RowsFit(const BITMAPINFOHEADER& h) {
    // A negative height, which marks a top-down bitmap, is refused here. The code below relies on
    // that when it counts rows from the bottom.
    if (h.biWidth <= 0 || h.biHeight <= 0) return false;
    const uint64_t need = RowBytes(h.biWidth, h.biBitCount) * uint64_t(h.biHeight);
    // biSizeImage may be 0 for uncompressed bitmaps. There is then nothing to compare with, and
    // the caller's buffer has to be large enough.
    return h.biSizeImage == 0 || need <= h.biSizeImage;
}

// Pels per metre times 0.0254 is dots per inch, rounded to the nearest whole number in integers:
// 11811 gives (2999994 + 5000) / 10000 = 300. The 64-bit product cannot overflow.
int32_t Resolution(int32_t pelsPerMeter) {
    return int32_t((int64_t(pelsPerMeter) * 254 + 5000) / 10000);
}

BITMAPINFO* NewBitmap(int32_t width, int32_t height, int depth, const BITMAPINFOHEADER& like,
                      const RGBQUAD* palette) {
    // Header, colour table and pixels are one block, so a single std::free releases the bitmap.
    // Null means either that the pixels would exceed 2^31 - 1 bytes or that memory ran out;
    // callers can't tell the two apart.
    const uint64_t row = RowBytes(width, depth);
    const uint64_t image = row * uint64_t(height);
    const uint32_t entries = PaletteEntries(depth);
    if (image > 0x7FFFFFFFull) return nullptr;
    // calloc also clears the padding at the end of each row, which the row copies below do not
    // always write.
    auto* b = static_cast<BITMAPINFO*>(std::calloc(1, 40 + size_t(entries) * 4 + size_t(image)));
    if (b == nullptr) return nullptr;
    BITMAPINFOHEADER& h = b->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = like.biPlanes != 0 ? like.biPlanes : 1;
    h.biBitCount = WORD(depth);
    h.biCompression = like.biCompression;
    h.biSizeImage = uint32_t(image);
    h.biXPelsPerMeter = like.biXPelsPerMeter;
    h.biYPelsPerMeter = like.biYPelsPerMeter;
    h.biClrUsed = entries;
    h.biClrImportant = like.biClrImportant;
    // The palette passed in has to hold as many colours as the depth allows, because all of them
    // are copied.
    if (palette != nullptr && entries > 0) std::memcpy(b->bmiColors, palette, size_t(entries) * 4);
    return b;
}

uint8_t* MutableBits(BITMAPINFO* b) {
    return const_cast<uint8_t*>(BitsOf(b));
}

// Bits left..left+count-1 of a packed row (1 or 4 bits a pixel) moved to the start of out; the
// rest of out is cleared.
void ShiftRow(const uint8_t* row, uint64_t rowBytes, int depth, int64_t left, int64_t count, uint8_t* out,
              uint64_t outBytes) {
    std::memset(out, 0, outBytes);
    // For 5 pixels from column 10 of a 1-bit row, firstBit is 10, so start is byte 1 and shift is
    // 2. The output byte joins the low 6 bits of byte 1 with the top 2 bits of byte 2.
    const int64_t firstBit = left * depth, bits = count * depth;
    const int shift = int(firstBit % 8);
    const uint64_t start = uint64_t(firstBit / 8);
    const uint64_t bytes = uint64_t((bits + 7) / 8);
    for (uint64_t k = 0; k < bytes && k < outBytes; ++k) {
        // Each output byte needs two source bytes, and the second can lie past the end of the row.
        // Such bytes count as 0, so nothing is read from the next row or beyond the image.
        const uint8_t a = start + k < rowBytes ? row[start + k] : 0;
        const uint8_t b = start + k + 1 < rowBytes ? row[start + k + 1] : 0;
        out[k] = shift == 0 ? a : uint8_t((a << shift) | (b >> (8 - shift)));
    }
    // Clears the pixels after the last wanted one: with 5 bits the mask is 0xFF << 3, which leaves
    // 0xF8.
    if (bits % 8 != 0 && bytes > 0) out[bytes - 1] &= uint8_t(0xFF << (8 - bits % 8));
}

void FreeCharColor(tagCharColor* ch, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (ch == nullptr) return;
    // A character can be listed both in its domain and in the layout. Its entry in the layout is
    // cleared before it is freed, or the layout's own pass over its characters would free it a
    // second time.
    for (uint32_t i = 0; layout != nullptr && layout->chars != nullptr && i < layout->charCount; ++i)
        if (layout->chars[i] == ch) layout->chars[i] = nullptr;
    std::free(ch);
}

// Cells hold domains and domains can hold cells, so the two release functions call each other down
// the tree.
void FreeCell(tagCellColor* cell, VUMOOCR_LAYOUT_STRUCTURE* layout);

void FreeDomain(tagDomainColor* d, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (d == nullptr) return;
    for (uint32_t i = 0; d->rows != nullptr && i < d->rowCount; ++i) {
        if (d->rows[i] == nullptr) continue;
        // A row only lists characters, so just its array goes here; the characters themselves are
        // released through d->chars further down.
        std::free(d->rows[i]->chars);
        std::free(d->rows[i]);
    }
    std::free(d->rows);
    for (uint32_t i = 0; d->chars != nullptr && i < d->charCount; ++i)
        FreeCharColor(d->chars[i], layout);
    std::free(d->chars);
    // Nested cells go through FreeCell so that their entries in the layout are cleared too, as
    // happens for characters.
    for (uint32_t i = 0; d->cells != nullptr && i < d->cellCount; ++i)
        FreeCell(d->cells[i], layout);
    std::free(d->cells);
    for (uint32_t i = 0; d->lines != nullptr && i < d->lineCount; ++i) {
        if (d->lines[i] == nullptr) continue;
        std::free(d->lines[i]->corners);
        std::free(d->lines[i]->cells);
        std::free(d->lines[i]);
    }
    std::free(d->lines);
    for (uint32_t i = 0; d->corners != nullptr && i < d->cornerCount; ++i) {
        if (d->corners[i] == nullptr) continue;
        std::free(d->corners[i]->cells);
        std::free(d->corners[i]->lines);
        std::free(d->corners[i]);
    }
    std::free(d->corners);
    std::free(d->touchLines);
    if (d->textImage != nullptr) {
        std::free(d->textImage->bits);
        std::free(d->textImage->outAreas);
        std::free(d->textImage);
    }
    std::free(d);
}

void FreeCell(tagCellColor* cell, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (cell == nullptr) return;
    // As with characters, the layout's entry is cleared first so that the later pass over
    // layout->cells skips this cell.
    for (uint32_t i = 0; layout != nullptr && layout->cells != nullptr && i < layout->cellCount; ++i)
        if (layout->cells[i] == cell) layout->cells[i] = nullptr;
    for (uint32_t i = 0; cell->domains != nullptr && i < cell->domainCount; ++i)
        FreeDomain(cell->domains[i], layout);
    std::free(cell->domains);
    std::free(cell->excluded);
    std::free(cell);
}

// The kind of the root cell tells who allocated a layout, and that decides which release function
// may take it. The layout must not be null.
bool OwnLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout) {
    return layout->root != nullptr && layout->root->kind == OCRLOADER_OWN_LAYOUT;
}

// Adds the area's origin to every rectangle of the domains and their characters.
void ToPageCoordinates(VUMOOCR_LAYOUT_STRUCTURE* layout, const VUMOOCR_AREA& area) {
    // The engine counts from the corner of the cut-out: with an area starting at column 100, a
    // character at column 12 ends up at column 112.
    auto move = [&](VUMOOCR_AREA& r) {
        r.left = uint16_t(r.left + area.left);
        r.right = uint16_t(r.right + area.left);
        r.top = uint16_t(r.top + area.top);
        r.bottom = uint16_t(r.bottom + area.top);
    };
    if (layout == nullptr) return; // the progress function stopped the recognition
    for (uint32_t i = 0; layout->domains != nullptr && i < layout->domainCount; ++i) {
        tagDomainColor* d = layout->domains[i];
        if (d == nullptr) continue;
        move(d->area);
        for (uint32_t j = 0; d->chars != nullptr && j < d->charCount; ++j) {
            if (d->chars[j] == nullptr) continue;
            move(d->chars[j]->imageArea);
            move(d->chars[j]->recogArea);
        }
    }
}

// Page recognition of one bitmap by the engine.
int32_t RecognisePage(const EngineApi& e, const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out,
                      const char* name) {
    const BITMAPINFOHEADER& h = bitmap->bmiHeader;
    VUMOOCR_BITMAP record{};
    record.size = 48;
    record.bitmapInfo = const_cast<BITMAPINFO*>(bitmap);
    // The engine takes one resolution for the page, and the vertical one is used.
    record.resolution = Resolution(h.biYPelsPerMeter);
    // The edges are inclusive, so a page 1000 pixels wide ends at column 999.
    record.area = VUMOOCR_AREA{0, 0, uint16_t(h.biWidth - 1), uint16_t(h.biHeight - 1)};
    VUMOOCR_PAGE page{&record, nullptr, 0};
    VUMOOCR_RECOGNIZE_PARAM param{};
    g_cRecog->OptParam()->Getm_stRecogParam(&param);
    const uint32_t rc = e.segmentColorRecognition(&page, param, out);
    if (rc != 0) {
        ClogKKK.writeLogFmt(1, true, "ERROR: %s(), ErrCode:0x%08x\n", name, rc);
        // The engine can leave a partial layout behind when it fails. It goes back to the engine
        // and the pointer is cleared, so a caller that gets an error has nothing to release.
        if (*out != nullptr) {
            e.freeDocumentStructure(*out, nullptr);
            *out = nullptr;
        }
    }
    return int32_t(rc);
}

bool BadSize(const BITMAPINFOHEADER& h) {
    // A bitmap without a resolution is refused because Resolution would turn it into 0 dots per
    // inch.
    return h.biWidth == 0 || h.biHeight == 0 || h.biXPelsPerMeter == 0 || !RowsFit(h);
}

// The area with a margin of one pixel, inside the image.
VUMOOCR_AREA WithMargin(const VUMOOCR_AREA& a, int32_t width, int32_t height) {
    VUMOOCR_AREA m = a;
    // Edges are inclusive and each side grows by one pixel where the image has room: columns 10 to
    // 20 become 9 to 21, while an edge at column 0 or width - 1 stays. An area wholly outside the
    // image comes back with left beyond right (from 150 in a width of 100: left 149, right 99),
    // and callers must test for that.
    m.left = a.left > 0 ? uint16_t(a.left - 1) : 0;
    m.top = a.top > 0 ? uint16_t(a.top - 1) : 0;
    m.right = int32_t(a.right) < width - 1 ? uint16_t(a.right + 1) : uint16_t(std::max(width - 1, 0));
    m.bottom = int32_t(a.bottom) < height - 1 ? uint16_t(a.bottom + 1) : uint16_t(std::max(height - 1, 0));
    m.right = uint16_t(std::min<int32_t>(m.right, width - 1));
    m.bottom = uint16_t(std::min<int32_t>(m.bottom, height - 1));
    return m;
}

using ResizeFn = decltype(&IPPMini_ippiResize_8u_C3R);

// The area of a colour image resampled to the target resolution, as a new image record.
bool ConvertImageResolution(const KELVAIMG& image, const VUMOOCR_AREA& area, int target, KELVAIMG* out,
                            VUMOOCR_AREA* outArea, ResizeFn resize) {
    const VUMOOCR_AREA m = WithMargin(area, image.nWidth, image.nHeight);
    const int w = m.right - m.left + 1, h = m.bottom - m.top + 1;
    const int nw = w * target / image.nXReso, nh = h * target / std::max(image.nXReso, 1);
    // An area outside the image gives a negative size, and a very small one can round down to
    // nothing: 1 * 200 / 300 is 0. Both are refused before memory is asked for.
    if (nw <= 0 || nh <= 0) return false;
    auto* bits = static_cast<uint8_t*>(std::malloc(size_t(nw) * 3 * size_t(nh)));
    if (bits == nullptr) return false;
    const IppiRect roi{m.left, m.top, w, h};
    resize(image.pData, IppiSize{image.nWidth, image.nHeight}, image.nLineBytes, roi, bits, nw * 3,
           IppiSize{nw, nh}, double(target) / image.nXReso, double(target) / std::max(image.nYReso, 1), 2);
    *out = KELVAIMG{};
    // The new pixels now belong to the caller, who frees pData. Their rows are packed without
    // padding, unlike those of a bitmap.
    out->pData = bits;
    out->nDepth = 24;
    out->bBGR = image.bBGR;
    out->nWidth = nw;
    out->nHeight = nh;
    out->nLineBytes = nw * 3;
    out->nImageSize = nw * 3 * nh;
    out->nXReso = out->nYReso = target;
    out->nStartX = out->nStartY = 0;
    out->nEndX = nw;
    out->nEndY = nh;
    *outArea = VUMOOCR_AREA{0, 0, uint16_t(nw), uint16_t(nh)};
    return true;
}

} // namespace

namespace ocrloader {

// Copies part of a bitmap into a new one with the same depth and colours; the caller frees it with
// std::free. The area counts rows in stored order, so for a bottom-up bitmap row 0 is the lowest
// one, and a caller with top-down coordinates has to turn them round first.
int32_t CRecognize::CutDIB(const BITMAPINFO* source, VUMOOCR_AREA area, BITMAPINFO** out) const {
    const BITMAPINFOHEADER& h = source->bmiHeader;
    const int depth = h.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return OCRLOADER_ERR_DEPTH;
    // Only the far edges are clipped. An area that begins outside the image thus ends before it
    // starts, for example 120 to 99 in a width of 100, and the next test refuses it.
    area.right = uint16_t(std::min<int32_t>(area.right, h.biWidth - 1));
    area.bottom = uint16_t(std::min<int32_t>(area.bottom, h.biHeight - 1));
    if (area.left > area.right || area.top > area.bottom) return OCRLOADER_ERR_EMPTY_AREA;
    const int32_t w = area.right - area.left + 1, rows = area.bottom - area.top + 1;
    BITMAPINFO* b = NewBitmap(w, rows, depth, h, depth < 24 ? source->bmiColors : nullptr);
    if (b == nullptr) return OCRLOADER_ERR_FATAL;
    b->bmiHeader.biClrImportant = h.biClrImportant;
    const uint64_t srcRow = RowBytes(h.biWidth, depth), dstRow = RowBytes(w, depth);
    const uint8_t* src = BitsOf(source);
    uint8_t* dst = MutableBits(b);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* s = src + uint64_t(area.top + y) * srcRow;
        uint8_t* d = dst + uint64_t(y) * dstRow;
        // Pixels of 8 and 24 bits start on a byte and can be copied directly. With 1 or 4 bits the
        // left edge can fall inside a byte, so the row has to be shifted.
        if (depth >= 8)
            std::memcpy(d, s + uint64_t(area.left) * (depth / 8), size_t(w) * (depth / 8));
        else
            ShiftRow(s, srcRow, depth, area.left, w, d, dstRow);
    }
    *out = b;
    return 0;
}

// Releases a layout whose parts all came from the C heap, as ocrloader_ExecRecogOneArea builds it.
// Layouts of the engine have to go back to the engine instead.
void ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (layout == nullptr) return;
    // The tree goes first and clears the layout's entries for the cells and characters it frees.
    // The two loops after it then meet only those that cannot be reached from the root.
    FreeCell(layout->root, layout);
    for (uint32_t i = 0; layout->chars != nullptr && i < layout->charCount; ++i)
        FreeCharColor(layout->chars[i], layout);
    std::free(layout->chars);
    for (uint32_t i = 0; layout->cells != nullptr && i < layout->cellCount; ++i)
        FreeCell(layout->cells[i], layout);
    std::free(layout->cells);
    // Only the array is freed: the domains themselves were released with the cells that hold them,
    // and their entries here now dangle.
    std::free(layout->domains);
    std::free(layout->lines);
    std::free(layout->corners);
    std::free(layout->rows);
    std::free(layout->colors);
    std::free(layout);
}

} // namespace ocrloader

extern "C" {

OCRLOADER_API int32_t ocrloader_ExecRecognition(const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out) {
    // The entries run one at a time, as they share the engine and the log's clock. The mutex is
    // recursive, so a thread that already holds it can call another entry.
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_ExecRecognition";
    InLine(name);
    ClogKKK.clockTimeStart(5);
    if (bitmap == nullptr || out == nullptr) return OCRLOADER_ERR_NULL;
    *out = nullptr;
    // The result pointer is cleared before this point, so the failures from here on leave the
    // caller with null and not with an old layout.
    const EngineApi* e = Engine();
    if (e == nullptr) return OCRLOADER_ERR_NOT_READY;
    if (BadSize(bitmap->bmiHeader)) return OCRLOADER_ERR_BITMAP;
    // Callers may be C code, so no exception may leave an entry; whatever is thrown below becomes
    // a fatal error code.
    try {
        ClogKKK.dumpDIB(3, bitmap, "ocrloader_input");
        // On success the layout belongs to the caller and goes back through
        // ocrloader_FreeRecogResult.
        if (const int32_t rc = RecognisePage(*e, bitmap, out, name); rc != 0) return rc;
        ClogKKK.clockTimeLap();
        ClogKKK.writeLogFmt(1, false, "  recognition_time: %f\n", ClogKKK.getclockTime(1));
        // A Japanese page names what read it besides the engine.
        if (g_cRecog != nullptr && g_cRecog->GetCurrent_mLANGID() == 1041)
            ClogKKK.writeLogFmt(1, false, "  language module: %s, region plug-in: %s\n",
                                g_cRecog->LanguageModule().empty() ? "none"
                                                                   : g_cRecog->LanguageModule().c_str(),
                                g_cRecog->RegionPlugin().empty() ? "off" : g_cRecog->RegionPlugin().c_str());
        if (ClogKKK.getLogLevel() > 1) OutPutRecogResutLOG(nullptr, *out);
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecRecognition()  fatal error\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine(name);
    return 0;
}

OCRLOADER_API int32_t ocrloader_ExecRecogSlctArea(const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out,
                                                  const VUMOOCR_AREA* area) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_ExecRecogSlctArea";
    InLine(name);
    ClogKKK.clockTimeStart(5);
    const EngineApi* e = Engine();
    if (e == nullptr) return OCRLOADER_ERR_NOT_READY;
    if (out == nullptr || bitmap == nullptr || area == nullptr) return OCRLOADER_ERR_NULL;
    *out = nullptr;
    if (BadSize(bitmap->bmiHeader)) return OCRLOADER_ERR_BITMAP;
    try {
        ClogKKK.dumpDIB(3, bitmap, "ocrloader_input");
        // Unlike CutDIB, this test also refuses an area whose edges are equal, so a selection one
        // pixel wide or high is answered as empty.
        if (area->left >= area->right || area->top >= area->bottom) return OCRLOADER_ERR_EMPTY_AREA;
        const int32_t height = bitmap->bmiHeader.biHeight;
        VUMOOCR_AREA rows = *area;
        // The selection counts from the top but the bitmap stores its lowest row first. With a
        // height of 1000, rows 100 to 299 become stored rows 700 to 899. A bottom edge below the
        // image would turn negative and is held at 0.
        rows.top = uint16_t(std::max<int32_t>(height - 1 - area->bottom, 0));
        rows.bottom =
            uint16_t(area->top > height ? height - 1 : std::max<int32_t>(height - 1 - area->top, 0));
        BITMAPINFO* cut = nullptr;
        if (const int32_t rc = g_cRecog->CutDIB(bitmap, rows, &cut); rc != 0) return rc;
        const int32_t rc = RecognisePage(*e, cut, out, name);
        // The cut-out is only needed during recognition and is freed before the result is looked
        // at, so success and failure both release it.
        std::free(cut);
        if (rc != 0) return rc;
        // The origin added is that of the caller's top-down area, not of the turned rows used for
        // cutting.
        ToPageCoordinates(*out, *area);
        ClogKKK.clockTimeLap();
        ClogKKK.writeLogFmt(1, false, "  recognition(select)_time: %f\n", ClogKKK.getclockTime(1));
        if (ClogKKK.getLogLevel() > 1) OutPutRecogResutLOG(nullptr, *out);
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecRecogSlctArea()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine(name);
    return 0;
}

OCRLOADER_API int32_t ocrloader_FreeRecogResult(VUMOOCR_LAYOUT_STRUCTURE* layout) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_FreeRecogResult";
    InLine(name);
    if (layout == nullptr) return OCRLOADER_ERR_NULL;
    try {
        // Layouts built by the loader can be released without an engine. Those of the engine need
        // it to be ready, otherwise the call refuses and the layout stays allocated, so free
        // results before the engine is shut down.
        if (OwnLayout(layout)) {
            ocrloader::ocr_free_document_structure(layout);
        } else {
            const EngineApi* e = Engine();
            if (e == nullptr) return OCRLOADER_ERR_NOT_READY;
            e->freeDocumentStructure(layout, nullptr);
        }
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_FreeRecogResult()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine(name);
    return 0;
}

// Recognises one area of a 1-bit bitmap in two engine calls: text reads the area and reports how
// many characters it found, then result fills an array of that size. The loader wraps them in a
// layout of its own with one root cell and one text domain, so callers can treat it like a page
// result.
OCRLOADER_API int32_t ocrloader_ExecRecogOneArea(const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out,
                                                 const VUMOOCR_AREA* area, int32_t, VUMOOCR_PARAM param) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_ExecRecogOneArea";
    InLine(name);
    ClogKKK.clockTimeStart(5);
    if (area == nullptr || out == nullptr || bitmap == nullptr) return OCRLOADER_ERR_NULL;
    *out = nullptr;
    const EngineApi* e = Engine();
    // Modes above 1 get the same answer as a missing engine.
    if (e == nullptr || param.mode > 1) return OCRLOADER_ERR_NOT_READY;
    const BITMAPINFOHEADER& h = bitmap->bmiHeader;
    if (BadSize(h) || h.biBitCount != 1) return OCRLOADER_ERR_BITMAP;
    if (e->text == nullptr || e->result == nullptr) return OCRLOADER_ERR_NOT_READY;
    try {
        ClogKKK.dumpDIB(4, bitmap, "ocrloader_input");
        const uint64_t row = RowBytes(h.biWidth, 1);
        const size_t total = size_t(row * uint64_t(h.biHeight));
        // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes are rounded
        // up to 112.
        auto* bits = static_cast<uint8_t*>(std::aligned_alloc(16, (total + 15) / 16 * 16));
        if (bits == nullptr) return OCRLOADER_ERR_MEMORY;
        const uint8_t* src = BitsOf(bitmap);
        // The engine's image starts with the top row while the bitmap starts with the bottom one,
        // so the rows are copied in reverse. The area can then be passed on unchanged.
        for (int32_t y = 0; y < h.biHeight; ++y)
            std::memcpy(bits + uint64_t(y) * row, src + uint64_t(h.biHeight - 1 - y) * row, row);
        VUMOOCR_IMAGE image{};
        image.resolution = uint16_t(Resolution(h.biXPelsPerMeter));
        image.rowBytes = uint16_t(row);
        image.rows = uint16_t(h.biHeight);
        image.bits = bits;
        image.area = *area;
        VUMOOCR_RESULT_SIZE size{};
        if (const uint32_t rc = e->text(&size, image, param); rc != 0) {
            std::free(bits);
            return int32_t(rc);
        }
        const uint32_t n = size.charCount;
        // One element is allocated even without characters, because calloc may answer null for a
        // count of 0 and that would look like a lack of memory.
        auto* chars = static_cast<VUMOOCR_CHAR*>(std::calloc(std::max<uint32_t>(n, 1), sizeof(VUMOOCR_CHAR)));
        auto* layout =
            static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(std::calloc(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        auto* root = static_cast<tagCellColor*>(std::calloc(1, sizeof(tagCellColor)));
        auto* domain = static_cast<tagDomainColor*>(std::calloc(1, sizeof(tagDomainColor)));
        // Releases what has been built so far, whichever step failed. As long as root has no
        // domain list, the layout does not lead to the domain and it is freed on its own. After
        // that ocr_free_document_structure reaches it through root, and freeing it here as well
        // would be a double free.
        auto fail = [&](int32_t rc) {
            std::free(chars);
            std::free(bits);
            if (layout != nullptr) {
                layout->root = root;
                if (root != nullptr && root->domains == nullptr) std::free(domain);
                ocrloader::ocr_free_document_structure(layout);
            } else {
                std::free(root);
                std::free(domain);
            }
            *out = nullptr;
            return rc;
        };
        if (chars == nullptr || layout == nullptr || root == nullptr || domain == nullptr)
            return fail(OCRLOADER_ERR_MEMORY);
        // This mark makes ocrloader_FreeRecogResult release the layout here and not hand it to the
        // engine, which did not allocate it.
        root->kind = OCRLOADER_OWN_LAYOUT;
        root->area = *area;
        root->domains = static_cast<tagDomainColor**>(std::calloc(1, sizeof(tagDomainColor*)));
        if (root->domains == nullptr) return fail(OCRLOADER_ERR_MEMORY);
        root->domains[0] = domain;
        root->domainCount = 1;
        domain->owner = root;
        domain->kind = VUMOOCR_DOMAIN_TEXT;
        domain->area = *area;
        domain->orientation = param.mode;
        layout->root = root;
        layout->domains = static_cast<tagDomainColor**>(std::calloc(1, sizeof(tagDomainColor*)));
        layout->cells = static_cast<tagCellColor**>(std::calloc(1, sizeof(tagCellColor*)));
        if (layout->domains == nullptr || layout->cells == nullptr) return fail(OCRLOADER_ERR_MEMORY);
        // The layout lists the same domain and cell that the tree holds. They are second
        // references and not copies, which the release function takes into account.
        layout->domains[0] = domain;
        layout->domainCount = 1;
        layout->cells[0] = root;
        layout->cellCount = 1;
        VUMOOCR_RESULT result{};
        result.chars = chars;
        result.charCount = uint16_t(n);
        // This call has to follow text, which supplied the count that chars was sized by. The
        // bitmap copy stays allocated until both calls are done.
        if (const uint32_t rc = e->result(&result); rc != 0) return fail(int32_t(rc));
        // Without characters both lists stay null with a count of 0, and the caller still gets a
        // layout with one empty text domain.
        if (n > 0) {
            domain->chars = static_cast<tagCharColor**>(std::calloc(n, sizeof(tagCharColor*)));
            layout->chars = static_cast<tagCharColor**>(std::calloc(n, sizeof(tagCharColor*)));
            if (domain->chars == nullptr || layout->chars == nullptr) return fail(OCRLOADER_ERR_MEMORY);
            for (uint32_t i = 0; i < n; ++i) {
                auto* c = static_cast<tagCharColor*>(std::calloc(1, sizeof(tagCharColor)));
                if (c == nullptr) return fail(OCRLOADER_ERR_MEMORY);
                c->owner = domain;
                c->orientation = param.mode;
                // The best candidate is split into code and real, and the others are copied behind
                // it as one block. The assertion stops the build if moreCands no longer begins 4
                // bytes after code.
                static_assert(offsetof(tagCharColor, moreCands) - offsetof(tagCharColor, code) == 4);
                c->code = chars[i].cand[0].code;
                c->real = chars[i].cand[0].distance;
                std::memcpy(c->moreCands, &chars[i].cand[1], sizeof c->moreCands);
                c->attribute = chars[i].certainty;
                c->imageArea = chars[i].rect;
                c->recogArea = chars[i].rect2;
                domain->chars[i] = c;
                // The counts grow with each finished character, so a failed allocation in the
                // middle releases exactly those already stored.
                domain->charCount = i + 1;
                layout->chars[i] = c;
                layout->charCount = i + 1;
            }
        }
        std::free(chars);
        std::free(bits);
        *out = layout;
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecRecogOneArea()  fatal error\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine(name);
    return 0;
}

// Fills a record that the caller owns and allocates nothing, so there is nothing to free
// afterwards. The character fields are written only on success, while owner is cleared even if the
// engine then fails.
OCRLOADER_API int32_t ocrloader_ExecRecogOneChar(const VUMOOCR_AREA* area, tagCharColor* out,
                                                 VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_ExecRecogOneChar";
    InLine(name);
    if (out == nullptr || image.bits == nullptr) return OCRLOADER_ERR_NULL;
    const EngineApi* e = Engine();
    if (e == nullptr || e->oneChar == nullptr) return OCRLOADER_ERR_NOT_READY;
    if (image.resolution == 0 || image.rowBytes == 0 || image.rows == 0) return OCRLOADER_ERR_BITMAP;
    try {
        out->owner = nullptr;
        // The engine writes up to ten candidates into this local array. The first becomes code and
        // real, the following ones go to moreCands.
        VUMOOCR_CAND cands[10] = {};
        VUMOOCR_ONECHAR one{};
        one.count = 10;
        one.cands = cands;
        const uint32_t rc = e->oneChar(area, &one, image, param);
        if (rc == 0) {
            out->code = cands[0].code;
            out->real = cands[0].distance;
            std::memcpy(out->moreCands, &cands[1], sizeof out->moreCands);
            out->attribute = one.certainty;
            out->imageArea = one.rect;
            out->recogArea = one.area;
            OutLine(name);
        }
        return int32_t(rc);
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecRecogOneChar()  fatal error\n", true);
        return OCRLOADER_ERR_FATAL;
    }
}

// Turns an area of a grey or 24-bit bitmap into a new black and white one, which the caller
// returns through ocrloader_FreeBinarize. The engine first reports the size of its text image,
// then draws it, and the rows are finally put back into bitmap order.
OCRLOADER_API int32_t ocrloader_ExecBinarize(const BITMAPINFO* bitmap, BITMAPINFO** out,
                                             const VUMOOCR_AREA* area, int32_t) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_ExecBinarize";
    InLine(name);
    if (out == nullptr || bitmap == nullptr || area == nullptr) return OCRLOADER_ERR_NULL;
    *out = nullptr;
    const EngineApi* e = Engine();
    if (e == nullptr) return OCRLOADER_ERR_NOT_READY;
    const BITMAPINFOHEADER& h = bitmap->bmiHeader;
    // The limits correspond to 70 and 630 dots per inch after rounding.
    auto inRange = [](int32_t ppm) { return ppm >= 2755 && ppm <= 24803; };
    // Each side may have up to 10000 pixels, but not both may exceed 7100: 10000 by 7000 passes,
    // 7101 by 7101 does not.
    if (BadSize(h) || (h.biBitCount != 8 && h.biBitCount != 24) || h.biWidth >= 10001 ||
        h.biHeight >= 10001 || (h.biWidth >= 7101 && h.biHeight >= 7101) || !inRange(h.biXPelsPerMeter) ||
        !inRange(h.biYPelsPerMeter))
        return OCRLOADER_ERR_BITMAP;
    if (e->extractTextPara == nullptr || e->bitmapToTextImg == nullptr || e->grayToTextImg == nullptr)
        return OCRLOADER_ERR_NOT_READY;
    try {
        ClogKKK.dumpDIB(3, bitmap, "ocrloader_input");
        const VUMOOCR_AREA m = WithMargin(*area, h.biWidth, h.biHeight);
        // The margin function clips to the image, so an area outside it shows up only here, as
        // edges in the wrong order.
        if (m.left > m.right || m.top > m.bottom) return OCRLOADER_ERR_EMPTY_AREA;
        const int32_t w = m.right - m.left + 1, rows = m.bottom - m.top + 1;
        const unsigned resolution = unsigned(Resolution(h.biXPelsPerMeter));
        TEXTIMG_PARA para{};
        unsigned tw = 0, th = 0, tsize = 0;
        // This has to come first: it fills para, which the conversion needs, and gives the width,
        // height and byte size of the text image.
        if (const int rc = e->extractTextPara(resolution, w, unsigned(rows), &para, &tw, &th, &tsize);
            rc != 0)
            return rc;
        const int depth = h.biBitCount;
        BITMAPINFO* cut = NewBitmap(w, rows, depth, h, depth == 8 ? bitmap->bmiColors : nullptr);
        if (cut == nullptr) return OCRLOADER_ERR_MEMORY;
        const uint64_t srcRow = RowBytes(h.biWidth, depth), dstRow = RowBytes(w, depth);
        const uint8_t* src = BitsOf(bitmap);
        // The margin area counts from the top, the source from the bottom, and the cut-out is
        // written top row first. With a height of 100 and a top of 9, the first row comes from
        // stored row 99 - 9 = 90.
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(MutableBits(cut) + uint64_t(y) * dstRow,
                        src + uint64_t(h.biHeight - 1 - (m.top + y)) * srcRow +
                            uint64_t(m.left) * (depth / 8),
                        size_t(w) * (depth / 8));
        auto* text = static_cast<uint8_t*>(std::calloc(std::max(tsize, 1u), 1));
        if (text == nullptr) {
            std::free(cut);
            return OCRLOADER_ERR_MEMORY;
        }
        ClogKKK.dumpDIB(4, cut, "ocrloader_cutbmp");
        // The 24-bit path passes the header along, while the 8-bit path passes only pixels and
        // size. The colour table of an 8-bit bitmap thus has no influence on the text image.
        const uint32_t rc = depth == 24
                                ? e->bitmapToTextImg(&cut->bmiHeader, BitsOf(cut), 12, text, para)
                                : e->grayToTextImg(BitsOf(cut), unsigned(w), unsigned(rows), 12, text, para);
        if (rc != 0) {
            std::free(text);
            std::free(cut);
            return int32_t(rc);
        }
        BITMAPINFOHEADER like{};
        like.biPlanes = 1;
        // The text image is para.expand times as large as the area, so its resolution is raised by
        // the same factor and the printed size stays the same. At a factor of 2, 11811 becomes
        // 23622.
        like.biXPelsPerMeter = h.biXPelsPerMeter * para.expand;
        like.biYPelsPerMeter = h.biYPelsPerMeter * para.expand;
        // Entry 0 is white and entry 1 black, so a set bit in the text image shows as ink.
        static const RGBQUAD kBlackOnWhite[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
        BITMAPINFO* result = NewBitmap(int32_t(tw), int32_t(th), 1, like, kBlackOnWhite);
        if (result == nullptr) {
            std::free(text);
            std::free(cut);
            return OCRLOADER_ERR_MEMORY;
        }
        const uint64_t row = RowBytes(tw, 1);
        // The text image has its top row first, and the result goes back to the bottom-up order of
        // the bitmaps callers pass in.
        for (unsigned y = 0; y < th; ++y)
            std::memcpy(MutableBits(result) + uint64_t(th - 1 - y) * row, text + uint64_t(y) * row, row);
        std::free(text);
        std::free(cut);
        ClogKKK.dumpDIB(3, result, "ocrloader_output");
        *out = result;
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecBinarize()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine(name);
    return 0;
}

OCRLOADER_API int32_t ocrloader_FreeBinarize(BITMAPINFO* bitmap) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    InLine("ocrloader_FreeBinarize");
    if (bitmap == nullptr) return OCRLOADER_ERR_NULL;
    // The bitmap is released only while the recogniser exists, though its engine need not be
    // ready. After that the call refuses and the memory stays allocated.
    if (g_cRecog == nullptr) return OCRLOADER_ERR_NOT_READY;
    std::free(bitmap);
    OutLine("ocrloader_FreeBinarize");
    return 0;
}

OCRLOADER_API int32_t ocrloader_ExtractTextPara(unsigned resolution, int width, unsigned height,
                                                TEXTIMG_PARA* para, unsigned* outWidth, unsigned* outHeight,
                                                unsigned* outSize) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    InLine("ocrloader_ExtractTextPara");
    const EngineApi* e = Engine();
    if (e == nullptr || e->extractTextPara == nullptr) {
        SystemLine("ocrloader_ExtractTextPara,para err!");
        return OCRLOADER_ERR_NOT_READY;
    }
    try {
        // The arguments are passed on unchecked, and the engine's answer is returned as it is. It
        // also goes to standard error, on success and on failure alike.
        const int rc = e->extractTextPara(resolution, width, height, para, outWidth, outHeight, outSize);
        SystemLine("ocrloader_ExtractTextPara,vumo_ocr_ExtractTextPara result is %lu",
                   (unsigned long)(unsigned)rc);
        if (rc == 0) OutLine("ocrloader_ExtractTextPara");
        return rc;
    } catch (...) {
        SystemLine("ocrloader_ExtractTextPara,exception happen");
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExtractTextPara()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
}

// Forwards to the engine in the same way as ocrloader_ExtractTextPara, which is called first: it
// supplies para and the number of bytes that out must be able to hold.
OCRLOADER_API int32_t ocrloader_ExecBitmapToTextImg(const BITMAPINFOHEADER* header, const uint8_t* bits,
                                                    int mode, uint8_t* out, TEXTIMG_PARA para) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    InLine("ocrloader_ExecBitmapToTextImg");
    const EngineApi* e = Engine();
    if (e == nullptr || e->bitmapToTextImg == nullptr) {
        SystemLine("ocrloader_ExecBitmapToTextImg,para err!");
        return OCRLOADER_ERR_NOT_READY;
    }
    try {
        const uint32_t rc = e->bitmapToTextImg(header, bits, mode, out, para);
        SystemLine("ocrloader_ExecBitmapToTextImg,vumo_ocr_BitmapToTextImg result is %lu", (unsigned long)rc);
        if (rc == 0) OutLine("ocrloader_ExecBitmapToTextImg");
        return int32_t(rc);
    } catch (...) {
        SystemLine("ocrloader_ExecBitmapToTextImg,exception happen");
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecBitmapToTextImg()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
}

// Recognises one area of a raw image: resample it if needed, cut it out as a bitmap, let the
// engine make a text image, read that, and scale the character boxes back. The boxes are relative
// to the area's top left corner, not the image's. The array in result is released by
// ocrloader_FreeRecogOneAreaColor.
OCRLOADER_API int32_t ocrloader_ExecRecogOneAreaColor(const KELVAIMG* image, const VUMOOCR_AREA* area,
                                                      VUMOOCR_RESULT* result) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const char* name = "ocrloader_ExecRecogOneAreaColor";
    InLine(name);
    // Cleared before anything is checked, so the caller can pass result to the release function
    // after any failure.
    if (result != nullptr) *result = VUMOOCR_RESULT{};
    const EngineApi* e = Engine();
    if (e == nullptr) return OCRLOADER_ERR_NOT_READY;
    if (image == nullptr || area == nullptr || result == nullptr || image->pData == nullptr)
        return OCRLOADER_ERR_NULL;
    if (e->extractTextPara == nullptr || e->bitmapToTextImg == nullptr || e->text == nullptr ||
        e->result == nullptr)
        return OCRLOADER_ERR_NOT_READY;
    const int depth = image->nDepth;
    // A row must have enough bytes for its pixels and, when the image size is given, all rows must
    // fit in it. The products are formed in 64 bits so that large values cannot wrap and pass.
    if ((depth != 1 && depth != 8 && depth != 24) || image->nWidth <= 0 || image->nHeight <= 0 ||
        image->nXReso <= 0 || int64_t(image->nLineBytes) * 8 < int64_t(image->nWidth) * depth ||
        (image->nImageSize > 0 && int64_t(image->nLineBytes) * image->nHeight > image->nImageSize))
        return OCRLOADER_ERR_BITMAP;
    try {
        KELVAIMG resampled{};
        const KELVAIMG* img = image;
        VUMOOCR_AREA a = *area;
        // The resampling library is optional: if it or its function can't be loaded, resize stays
        // null and the image is read at its own resolution.
        void* ipp = dlopen((LoaderFolder() + "/libpixelopencv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (ipp == nullptr) std::printf("dlopen libpixelippext failed\n");
        auto resize =
            ipp != nullptr ? reinterpret_cast<ResizeFn>(dlsym(ipp, "IPPMini_ippiResize_8u_C3R")) : nullptr;
        // Only 24-bit images at 300 dots per inch are brought down to 200. From here on img and a
        // describe either the resampled image or the original, and later steps must use them and
        // not image and area.
        if (depth == 24 && image->nXReso == 300 && resize != nullptr) {
            if (!ConvertImageResolution(*image, *area, 200, &resampled, &a, resize)) {
                dlclose(ipp);
                return OCRLOADER_ERR_MEMORY;
            }
            img = &resampled;
        }
        // The library may be closed only now, because resize points into it.
        if (ipp != nullptr) dlclose(ipp);
        // pData is null when nothing was resampled, and freeing null does nothing. The caller's
        // own pixels are never touched.
        auto cleanup = [&]() { std::free(resampled.pData); };

        // The area with its margin as a bitmap of its own, in the image's row order.
        const VUMOOCR_AREA m = WithMargin(a, img->nWidth, img->nHeight);
        if (m.left > m.right || m.top > m.bottom) {
            cleanup();
            return OCRLOADER_ERR_EMPTY_AREA;
        }
        const int32_t w = m.right - m.left + 1, rows = m.bottom - m.top + 1;
        BITMAPINFOHEADER like{};
        like.biPlanes = 1;
        // The reverse of Resolution: 300 dots per inch give 3000000 / 254 = 11811 pels per metre,
        // and 200 give 7874.
        like.biXPelsPerMeter = int32_t(int64_t(img->nXReso) * 10000 / 254);
        like.biYPelsPerMeter = int32_t(int64_t(img->nYReso) * 10000 / 254);
        RGBQUAD palette[256];
        if (depth == 1) {
            palette[0] = {255, 255, 255, 0};
            palette[1] = {0, 0, 0, 0};
        } else if (depth == 8) {
            for (int i = 0; i < 256; ++i)
                palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        }
        BITMAPINFO* cut = NewBitmap(w, rows, depth, like, depth < 24 ? palette : nullptr);
        if (cut == nullptr) {
            cleanup();
            return OCRLOADER_ERR_MEMORY;
        }
        const uint64_t dstRow = RowBytes(w, depth);
        // The bytes that hold real pixels, which can be fewer than a padded bitmap row. The
        // padding keeps the zeros from NewBitmap.
        const size_t copy = size_t((int64_t(w) * depth + 7) / 8);
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* s = img->pData + int64_t(m.top + y) * img->nLineBytes;
            uint8_t* d = MutableBits(cut) + uint64_t(y) * dstRow;
            if (depth == 1)
                ShiftRow(s, uint64_t(img->nLineBytes), 1, m.left, w, d, dstRow);
            else
                std::memcpy(d, s + int64_t(m.left) * (depth / 8), copy);
            if (depth == 24)
                for (int32_t x = 0; x < w; ++x)
                    std::swap(d[3 * x], d[3 * x + 2]);
        }

        TEXTIMG_PARA para{};
        unsigned tw = 0, th = 0, tsize = 0;
        if (const int rc =
                e->extractTextPara(unsigned(img->nXReso), w, unsigned(rows), &para, &tw, &th, &tsize);
            rc != 0) {
            std::free(cut);
            cleanup();
            return rc;
        }
        // Set between the two engine calls on purpose: extractTextPara fills para, so an earlier
        // value could be overwritten, and bitmapToTextImg is what receives it.
        para.niblack_k = para.expand == 1 ? 0.0 : 0.1;
        auto* text = static_cast<uint8_t*>(std::calloc(std::max(tsize, 1u), 1));
        if (text == nullptr) {
            std::free(cut);
            cleanup();
            return OCRLOADER_ERR_MEMORY;
        }
        // From here on there are three things to release, and every later exit goes through this
        // function, success included.
        auto finish = [&](int32_t rc) {
            std::free(text);
            std::free(cut);
            cleanup();
            return rc;
        };
        if (const uint32_t rc = e->bitmapToTextImg(&cut->bmiHeader, BitsOf(cut), 12, text, para); rc != 0)
            return finish(int32_t(rc));

        VUMOOCR_IMAGE textImage{};
        textImage.resolution = uint16_t(para.expand * img->nXReso);
        // Gives the same value as RowBytes for one bit a pixel: a width of 100 makes 131 / 8 = 16
        // bytes, a width of 33 makes 8.
        textImage.rowBytes = uint16_t(((tw + 31) / 8) & ~3u);
        textImage.rows = uint16_t(th);
        textImage.bits = text;
        textImage.area = VUMOOCR_AREA{0, 0, uint16_t(tw - 1), uint16_t(th - 1)};
        VUMOOCR_PARAM param{};
        param.mode = 0;
        param.category = 0xFFFFF;
        VUMOOCR_RESULT_SIZE size{};
        // The count from this call sizes the character array, which the result call then fills, so
        // the order of the two is fixed.
        if (const uint32_t rc = e->text(&size, textImage, param); rc != 0) return finish(int32_t(rc));
        result->chars = static_cast<VUMOOCR_CHAR*>(
            std::calloc(std::max<uint16_t>(size.charCount, 1), sizeof(VUMOOCR_CHAR)));
        if (result->chars == nullptr) return finish(OCRLOADER_ERR_MEMORY);
        result->charCount = size.charCount;
        if (const uint32_t rc = e->result(result); rc != 0) {
            // The array is dropped and result reset, so a failed call does not leave the caller
            // with a pointer to freed memory.
            std::free(result->chars);
            *result = VUMOOCR_RESULT{};
            return finish(int32_t(rc));
        }
        // Back from the text image to the caller's area.
        const double f = tw > 0 ? double(area->right - area->left) / double(tw) : 1.0;
        const int32_t aw = area->right - area->left, ah = area->bottom - area->top;
        auto scale = [f](VUMOOCR_AREA& r) {
            r.left = uint16_t(r.left * f);
            r.top = uint16_t(r.top * f);
            r.right = uint16_t(r.right * f);
            r.bottom = uint16_t(r.bottom * f);
        };
        for (uint16_t i = 0; i < result->charCount; ++i) {
            VUMOOCR_CHAR& c = result->chars[i];
            scale(c.rect);
            scale(c.rect2);
            // The vertical edges use a factor taken from the widths, so a box can end slightly
            // past the area; right and bottom are held to its size.
            c.rect.right = uint16_t(std::min<int32_t>(c.rect.right, aw));
            c.rect.bottom = uint16_t(std::min<int32_t>(c.rect.bottom, ah));
        }
        // Frees the working buffers only; result->chars stays with the caller.
        finish(0);
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExecRecogOneAreaColor()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine(name);
    return 0;
}

OCRLOADER_API int32_t ocrloader_FreeRecogOneAreaColor(VUMOOCR_RESULT* result) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    // Null counts as success here, unlike in the other release functions. The pointer and count
    // are reset below, so a second call on the same result does nothing.
    if (result == nullptr) return 0;
    std::free(result->chars);
    result->chars = nullptr;
    result->charCount = 0;
    return 0;
}

} // extern "C"
