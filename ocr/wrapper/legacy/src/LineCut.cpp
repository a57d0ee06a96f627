// Line cutting through a character-cutting library. The library cuts each horizontal line of the
// text entry into characters; every character image is then read by the one-character recogniser,
// and the line's character boxes and candidates are replaced with these once every line succeeded.
#include "LineCut.h"

#include "api/Engine.h"
#include "glyphread/Memory.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

// Null while no library is attached, in which case vumo_ocr_cut_and_recog gives up with
// kUnavailable before touching the lines.
void* hFOOTLib = nullptr;
// Optional: lookUp goes without locking when it is null.
pthread_mutex_t* csFOOTLib = nullptr;

namespace {

// Returned for more than a missing library: unusable page dimensions, an unsupported direction and
// a cut character without ink or bitmap end in this code as well.
constexpr uint32_t kUnavailable = 0x3FFFF;
constexpr uint32_t kNoLines = 0x30003;
constexpr uint32_t kNoMemory = 0x30001;

// Both functions are needed, because whatever cut puts into its result has to be handed back
// through release.
struct Library {
    LEGACY_CHARCUT_FN cut = nullptr;
    LEGACY_CHARCUT_FREE_FN release = nullptr;
};

// Runs anew for each cut, so a library attached or detached in between is noticed. The mutex
// covers only the lookup; the library must stay loaded until the cut using these pointers has
// ended.
Library lookUp() {
    Library lib;
    if (csFOOTLib) pthread_mutex_lock(csFOOTLib);
    if (hFOOTLib) {
        lib.cut = reinterpret_cast<LEGACY_CHARCUT_FN>(dlsym(hFOOTLib, "vumo_ocr_CharCut"));
        lib.release = reinterpret_cast<LEGACY_CHARCUT_FREE_FN>(dlsym(hFOOTLib, "vumo_ocr_CharCutMemoryFree"));
    }
    if (csFOOTLib) pthread_mutex_unlock(csFOOTLib);
    return lib;
}

// The leftmost pixel is the top bit: x = 10 tests byte 1 with mask 0x20. There is no bounds check,
// so the caller must clip x and y first.
bool pixel(const uint8_t* bits, int32_t rowBytes, int32_t x, int32_t y) {
    return bits[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8)] &
           (0x80u >> (x % 8));
}

// The page-size image of the pixels of the line's components.
uint8_t* lineImage(const TEXT_LINE& line, const uint8_t* page, int32_t width, int32_t height,
                   int32_t rowBytes, int32_t stride) {
    // Starts with all pixels clear and keeps the full page size, so the line's page coordinates
    // stay valid in it. Its rows are stride bytes long, while those of the source are rowBytes.
    auto* out =
        static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(stride) * static_cast<size_t>(height), 1));
    if (!out) return nullptr;
    int16_t n = 0;
    // Stops at the end of the list or after line.count boxes, whichever comes first.
    for (const RECT_NODE* r = line.rects; r && n < line.count; r = r->next, ++n) {
        // Clipping keeps pixel() inside the page: a box at x = -3 with width 10 copies columns 0
        // to 6, and one wholly outside copies nothing.
        const int32_t x0 = std::max<int32_t>(r->x, 0), y0 = std::max<int32_t>(r->y, 0);
        const int32_t x1 = std::min<int32_t>(r->x + r->width, width);
        const int32_t y1 = std::min<int32_t>(r->y + r->height, height);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (pixel(page, rowBytes, x, y))
                    out[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x / 8)] |=
                        static_cast<uint8_t>(0x80u >> (x % 8));
    }
    return out;
}

// Reads one cut character: its bitmap (swapped when flagged), the ink box clipped to it, and the
// rows of the ink box as the recogniser's image. 0, or an error code.
uint32_t readCharacter(const LEGACY_CHARCUT_CHAR& c, const VUMOOCR_IMAGE& page, const VUMOOCR_PARAM& param,
                       const VUMOOCR_SUBENGINE_PARAM* sub, uint32_t* candidates) {
    if (c.width <= 0 || c.height <= 0 || c.bitmapRowBytes <= 0 || !c.bitmap) return kUnavailable;
    const size_t rowBytes = static_cast<size_t>(c.bitmapRowBytes);
    const size_t bytes = rowBytes * static_cast<size_t>(c.height);
    // A private copy, so that swapping bytes leaves the library's bitmap as it was.
    auto* bitmap = static_cast<uint8_t*>(GR_MALLOC(bytes));
    if (!bitmap) return kNoMemory;
    std::memcpy(bitmap, c.bitmap, bytes);
    if (c.swapBytes == 1)
        for (size_t i = 0; i + 1 < bytes; i += 2)
            std::swap(bitmap[i], bitmap[i + 1]);
    const int32_t bitmapWidth = static_cast<int32_t>(std::min<size_t>(rowBytes * 8, 0x7FFF));
    const int32_t left = std::max(c.inkLeft, 0), top = std::max(c.inkTop, 0);
    // The ink box is inclusive on all sides, hence the - 1 here and the + 1 in the row count.
    const int32_t right = std::min(c.inkRight, bitmapWidth - 1), bottom = std::min(c.inkBottom, c.height - 1);
    if (right < left || bottom < top) {
        GR_FREE(bitmap);
        return kUnavailable;
    }
    const int32_t rows = bottom - top + 1;
    // Rows are padded to a multiple of 4 bytes: 5 bytes become 8, the added ones zero.
    const size_t stride = (rowBytes + 3) & ~size_t{3};
    auto* image = static_cast<uint8_t*>(GR_CALLOC(stride * static_cast<size_t>(rows), 1));
    if (!image) {
        GR_FREE(bitmap);
        return kNoMemory;
    }
    for (int32_t y = rows - 1; y >= 0; --y)
        std::memcpy(image + static_cast<size_t>(y) * stride, bitmap + static_cast<size_t>(top + y) * rowBytes,
                    rowBytes);
    GR_FREE(bitmap);
    VUMOOCR_IMAGE recog{};
    recog.resolution = page.resolution;
    recog.rowBytes = static_cast<uint16_t>(stride);
    recog.rows = static_cast<uint16_t>(rows);
    recog.bits = image;
    // Only the ink rows were copied, but at full width. Left and right therefore keep their values
    // while the rows start again at 0: ink rows 4 to 19 become 0 to 15.
    recog.area = {static_cast<uint16_t>(left), 0, static_cast<uint16_t>(right),
                  static_cast<uint16_t>(rows - 1)};
    VUMOOCR_CAND cands[kLineCandidates] = {};
    VUMOOCR_ONECHAR one{};
    one.count = kLineCandidates;
    one.cands = cands;
    const uint32_t r =
        vumo_ocr_char3_1(nullptr, &one, sub ? sub->codes : nullptr, sub ? sub->codeCount : 0, recog, param);
    // Released before the result is examined, so success and failure both pass through here.
    GR_FREE(image);
    if (r != 0) return r;
    // The candidates are written only on success. Ranks the recogniser left unfilled are packed
    // from the zeroed entries.
    for (int k = 0; k < kLineCandidates; ++k)
        candidates[k] = makeCand(cands[k].code, cands[k].distance);
    return 0;
}

} // namespace

extern "C" {

uint32_t vumo_ocr_LineCutMemoryFree(LEGACY_LINECUT_RECORD* record) {
    // vumo_ocr_text3_auto_orientation calls this while it already holds the lock, so the same
    // thread must be able to take it twice.
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!record) return 0;
    // After a cut that stopped early, the remaining records still have the null bits of their
    // zeroed allocation.
    for (uint16_t i = 0; record->lines && i < record->count; ++i)
        GR_FREE(record->lines[i].image.bits);
    GR_FREE(record->lines);
    // With the pointer and count cleared, a second call finds no lines to release.
    record->lines = nullptr;
    record->count = 0;
    return 0;
}

// Works in three passes: build a record and image for each line, cut and read every line into side
// tables, then exchange the lines' arrays. Nothing in lines changes before the last pass, which
// has no failure exit.
int32_t vumo_ocr_cut_and_recog(TEXT_LINE* lines, int32_t direction, const uint8_t* pageBits,
                               int32_t pageWidth, int32_t pageHeight, int32_t pageRowBytes,
                               VUMOOCR_IMAGE image, VUMOOCR_PARAM param, const VUMOOCR_SUBENGINE_PARAM* sub,
                               LEGACY_LINECUT_RECORD* cut, uint32_t* code) {
    uint32_t ignored = 0;
    if (!code) code = &ignored;
    const Library lib = lookUp();
    if (!lib.cut || !lib.release) {
        *code = kUnavailable;
        return 0;
    }
    int count = 0;
    for (const TEXT_LINE* l = lines; l; l = l->next)
        ++count;
    if (count == 0 || !cut) {
        *code = kNoLines;
        return 0;
    }
    // The count has to fit the 16-bit field of the record, and a row must hold at least pageWidth
    // bits for pixel() to stay within it.
    if (count > 0xFFFF || !pageBits || pageWidth <= 0 || pageHeight <= 0 || pageRowBytes * 8 < pageWidth) {
        *code = kUnavailable;
        return 0;
    }
    auto* records =
        static_cast<LEGACY_LINE_RECORD*>(GR_CALLOC(static_cast<size_t>(count), sizeof(LEGACY_LINE_RECORD)));
    if (!records) {
        *code = kNoMemory;
        return 0;
    }
    // From here the records belong to cut, so the later exits leave them alone and the caller
    // releases them with vumo_ocr_LineCutMemoryFree. Any lines cut held before are overwritten, so
    // it must come in empty.
    cut->lines = records;
    cut->count = static_cast<uint16_t>(count);
    // Only direction 1 is cut. The others leave with the mode set and zeroed records without
    // images.
    if (direction != 1) {
        cut->mode = direction == 2 ? 3 : 1;
        *code = kUnavailable;
        return 0;
    }
    cut->mode = 2;

    const int32_t stride = (pageRowBytes + 3) & ~3;
    int i = 0;
    for (TEXT_LINE* l = lines; l; l = l->next, ++i) {
        LEGACY_LINE_RECORD& rec = records[i];
        uint8_t* bits = lineImage(*l, pageBits, pageWidth, pageHeight, pageRowBytes, stride);
        if (!bits) {
            *code = kNoMemory;
            return 0;
        }
        const auto u = [](int v) { return static_cast<uint16_t>(v); };
        // Corner order is top left, top right, bottom left, bottom right; the request to the
        // library copies it unchanged.
        rec.corners[0][0] = u(l->left), rec.corners[0][1] = u(l->top);
        rec.corners[1][0] = u(l->right), rec.corners[1][1] = u(l->top);
        rec.corners[2][0] = u(l->left), rec.corners[2][1] = u(l->bottom);
        rec.corners[3][0] = u(l->right), rec.corners[3][1] = u(l->bottom);
        if (sub && sub->image)
            std::memcpy(rec.imageTemplate, sub->image,
                        std::min(sizeof rec.imageTemplate, sizeof *sub->image));
        // Hands the image over to the record, which frees it later through
        // vumo_ocr_LineCutMemoryFree.
        rec.image = {bits, u(pageWidth), u(pageHeight), u(stride), 0};
    }

    // Per line: the character count, the character records and their candidates.
    auto* counts = static_cast<int16_t*>(GR_CALLOC(static_cast<size_t>(count), sizeof(int16_t)));
    auto* boxes = static_cast<RECT_NODE**>(GR_CALLOC(static_cast<size_t>(count), sizeof(RECT_NODE*)));
    auto* results = static_cast<uint32_t**>(GR_CALLOC(static_cast<size_t>(count), sizeof(uint32_t*)));
    // Shared by the failure exits and the normal end. Entries that have been given to a line are
    // null by then, so only what is still owned here is freed.
    auto releaseTables = [&] {
        for (int k = 0; boxes && results && k < count; ++k) {
            GR_FREE(boxes[k]);
            GR_FREE(results[k]);
        }
        GR_FREE(counts);
        GR_FREE(boxes);
        GR_FREE(results);
    };
    if (!counts || !boxes || !results) {
        releaseTables();
        *code = kNoMemory;
        return 0;
    }

    i = 0;
    for (TEXT_LINE* l = lines; l; l = l->next, ++i) {
        LEGACY_CHARCUT_REQUEST request{};
        if (sub) {
            if (sub->image) request.width = sub->image->width, request.height = sub->image->height;
            request.mode = sub->mode;
            request.kind = sub->kind;
            request.categoryHigh = sub->categoryHigh;
            request.categoryLow = sub->categoryLow;
            request.codes = sub->codes;
            request.codeCount = sub->codeCount;
        }
        std::memcpy(request.corners, records[i].corners, sizeof request.corners);
        request.image = &records[i].image;
        LEGACY_CHARCUT_RESULT out{};
        if (const int32_t r = lib.cut(&request, &out)) {
            // The result is released after a failed cut too, since the library may have filled
            // part of it.
            lib.release(&out);
            releaseTables();
            *code = static_cast<uint32_t>(r);
            return 0;
        }
        const int32_t n = std::max<int32_t>(out.count, 0);
        // The line's count is a signed 16-bit number, so 0x7FFF characters is the limit. A
        // negative count was already taken as 0.
        if (n > 0x7FFF || (n > 0 && !out.chars)) {
            lib.release(&out);
            releaseTables();
            *code = kUnavailable;
            return 0;
        }
        // A line without characters keeps null entries and ends up with count 0 and no boxes or
        // candidates.
        if (n > 0) {
            boxes[i] = static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(n), sizeof(RECT_NODE)));
            results[i] =
                static_cast<uint32_t*>(GR_CALLOC(static_cast<size_t>(n) * kLineCandidates, sizeof(uint32_t)));
            if (!boxes[i] || !results[i]) {
                lib.release(&out);
                releaseTables();
                *code = kNoMemory;
                return 0;
            }
        }
        for (int32_t k = 0; k < n; ++k) {
            const LEGACY_CHARCUT_CHAR& c = out.chars[k];
            RECT_NODE& box = boxes[i][k];
            // The nodes lie in one array and are also linked both ways, so list walkers work as
            // before and a single free releases them all.
            box.next = k + 1 < n ? &boxes[i][k + 1] : nullptr;
            box.prev = k > 0 ? &boxes[i][k - 1] : nullptr;
            box.x = c.x, box.y = c.y, box.width = c.width, box.height = c.height;
            // Character k owns the kLineCandidates slots from k x kLineCandidates on. One
            // unreadable character abandons the whole call, including lines already finished.
            if (const uint32_t r = readCharacter(c, image, param, sub, results[i] + k * kLineCandidates)) {
                lib.release(&out);
                releaseTables();
                *code = r;
                return 0;
            }
        }
        counts[i] = static_cast<int16_t>(n);
        lib.release(&out);
    }

    // Every line succeeded: its characters replace its boxes.
    i = 0;
    for (TEXT_LINE* l = lines; l; l = l->next, ++i) {
        l->count = counts[i];
        // Frees the old boxes with one call, so they too must have been allocated as a single
        // block.
        GR_FREE(l->rects);
        l->rects = boxes[i];
        GR_FREE(l->cands);
        l->cands = results[i];
        // Ownership has passed to the line; without these nulls releaseTables would free arrays
        // that the line now uses.
        boxes[i] = nullptr;
        results[i] = nullptr;
    }
    releaseTables();
    *code = 0;
    return 1;
}

} // extern "C"
