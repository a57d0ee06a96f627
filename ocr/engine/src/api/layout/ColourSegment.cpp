/*
 * Segments pages that are not plain one-bit input and leaves the areas in the calling thread's
 * held result. One entry binarises a 24-bit page, scales it, runs the ordinary segmentation and
 * then divides and rejoins its text areas; another copies the areas out of a full layout analysis.
 * A further pair forms text blocks from recognised characters and frees them again. The entries
 * take the engine lock first, and both segmentation entries drop the old held result before they
 * check their arguments.
 */
#include "api/layout/ColourSegment.h"

#include "api/Engine.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "api/layout/LayoutAnalysis.h"
#include "api/segment/PageSegment.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "tables/celllink/TableFrame4.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" uint32_t ocr_free_segment4_emf_result(VUMOOCR_SEGMENT4_RESULT* r);

namespace {

using NiblackFn = int32_t (*)(const BITMAPINFOHEADER*, const uint8_t*, int32_t, int32_t, uint8_t**, int32_t*,
                              float, float, float, int32_t, int32_t, int32_t, int32_t);
using FreeBinImgFn = void (*)(uint8_t*);

// Limit on the pieces of all text areas of one call taken together, not of a single area.
constexpr int kMaxSubAreas = 1000;

// Edges count as inside, so two equal areas each lie inside the other; text_segment_postprocessing
// needs sameArea to tell that case apart.
bool insideArea(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

bool sameArea(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Maps a coordinate of the scaled page back, cutting off the fraction and limiting it to 16 bits:
// 401 at scale 2 gives 200.5 and so 200.
uint16_t unscale(int v, double scale) {
    const double r = double(v) / scale;
    return uint16_t(std::clamp(int64_t(r), int64_t(0), int64_t(65535)));
}

// Replaces the held result of the calling thread by the areas (taken over).
void holdAreas(ThreadSharedData* t, VUMOOCR_DOMAIN* areas, int count, VUMOOCR_RESULT_SIZE* header) {
    // The old arrays are freed before their pointers are overwritten. From here the thread record
    // owns the areas, and the caller must not free them.
    Free_Recog_Result(&t->held, &t->resultSize);
    t->held.domains = areas;
    t->held.domainCount = uint16_t(count);
    t->resultSize.domainCount = uint16_t(count);
    t->resultKind = kResultSegmentation;
    if (header) *header = t->resultSize;
}

} // namespace

extern "C" {

// Text areas (kind 0) lose their nested duplicates, are divided one by one, then joined in two
// passes; the other kinds are appended in input order. On failure the outputs stay null and 0. On
// success the caller owns the new array.
int text_segment_postprocessing(const VUMOOCR_DOMAIN* areas, int count, VUMOOCR_DOMAIN** outAreas,
                                int* outCount, VUMOOCR_IMAGE image) {
    *outAreas = nullptr;
    *outCount = 0;
    std::vector<int> texts, others;
    for (int i = 0; i < count; ++i)
        (areas[i].kind == 0 ? texts : others).push_back(i);
    // A text area inside another goes; of two equal ones the first stays.
    std::vector<TextAreaRec> kept;
    for (size_t a = 0; a < texts.size(); ++a) {
        const VUMOOCR_AREA& r = areas[texts[a]].rect;
        bool dropped = false;
        for (size_t b = 0; b < texts.size() && !dropped; ++b) {
            if (a == b) continue;
            const VUMOOCR_AREA& o = areas[texts[b]].rect;
            if (!insideArea(r, o)) continue;
            // Equal areas contain each other, so the index decides. With equal areas at 0 and 1, a
            // = 0 finds b = 1 and stays, while a = 1 finds b = 0 and goes. Without b < a both
            // would be lost.
            dropped = !sameArea(r, o) || b < a;
        }
        if (!dropped)
            kept.push_back(TextAreaRec{int32_t(kept.size()), areas[texts[a]].orientation, r.left, r.top,
                                       r.right, r.bottom, 0});
    }
    std::vector<TextAreaRec> pieces;
    std::vector<int32_t> sizes;
    for (size_t k = 0; k < kept.size(); ++k) {
        int n = 0;
        VUMOOCR_AREA* rects = nullptr;
        int32_t* sz = nullptr;
        const int rc = divide_textarea2(kept.data(), int(kept.size()), int(k), &n, &rects, &sz, image);
        if (rc) return rc;
        // Exactly 1000 pieces still fit. With 990 collected and 15 more arriving, the loop ends,
        // this area and the later ones add nothing, and the 990 go on to joining.
        if (int(pieces.size()) + n > kMaxSubAreas) {
            GR_FREE(rects);
            GR_FREE(sz);
            break;
        }
        for (int i = 0; i < n; ++i) {
            pieces.push_back(TextAreaRec{0, kept[k].direction, rects[i].left, rects[i].top, rects[i].right,
                                         rects[i].bottom, 0});
            // One size is pushed for each piece, 0 if no sizes came back, because the joining step
            // reads the two arrays in parallel.
            sizes.push_back(sz ? sz[i] : 0);
        }
        GR_FREE(rects);
        GR_FREE(sz);
    }
    // Pieces are numbered only now, since their position in the combined list was not known while
    // each area was being divided.
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i].index = int32_t(i);
    TextAreaRec* joined = nullptr;
    int joinedCount = 0;
    int32_t* joinedSizes = nullptr;
    TextAreaRec* final = nullptr;
    int finalCount = 0;
    int32_t* finalSizes = nullptr;
    if (!pieces.empty()) {
        int rc = integ_adjacent_area(pieces.data(), int(pieces.size()), sizes.data(), &joined, &joinedCount,
                                     &joinedSizes);
        // The second pass works on the output of the first, whose arrays can be freed afterwards
        // whether or not it succeeded.
        if (rc == 0)
            rc = integ_adjacent_area2(joined, joinedCount, joinedSizes, &final, &finalCount, &finalSizes);
        GR_FREE(joined);
        GR_FREE(joinedSizes);
        if (rc) {
            GR_FREE(final);
            GR_FREE(finalSizes);
            return rc;
        }
    }
    const size_t total = size_t(finalCount) + others.size();
    // At least one entry is requested, so that an empty result does not depend on what a zero-size
    // allocation returns.
    auto* out = static_cast<VUMOOCR_DOMAIN*>(GR_CALLOC(std::max<size_t>(total, 1), sizeof(VUMOOCR_DOMAIN)));
    if (!out) {
        GR_FREE(final);
        GR_FREE(finalSizes);
        return int(VUMOOCR_ERR_NOMEMORY);
    }
    int n = 0;
    for (int i = 0; i < finalCount; ++i) {
        // Records with a negative index are left out, so the count returned can be smaller than
        // the room allocated.
        if (final[i].index < 0) continue;
        VUMOOCR_DOMAIN& d = out[n++];
        d.kind = 0;
        d.rect = VUMOOCR_AREA{final[i].xs, final[i].ys, final[i].xe, final[i].ye};
        d.orientation = final[i].direction;
    }
    for (const int i : others) {
        out[n] = areas[i];
        // The input's owner still holds these arrays. Sharing them would leave the new areas with
        // freed pointers once holdAreas releases the old held result.
        out[n].chars = nullptr;
        out[n].cells = nullptr;
        out[n].lines = nullptr;
        ++n;
    }
    GR_FREE(final);
    GR_FREE(finalSizes);
    *outAreas = out;
    *outCount = n;
    return 0;
}

// Checks the page, puts its rows in top-down order, binarises, scales, segments, reworks the text
// areas and maps them back to page coordinates. The header is written only on success.
uint32_t vumo_ocr_segment_color(const VUMOOCR_BITMAP* bitmap, uint8_t mode, VUMOOCR_RESULT_SIZE* header) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    // A new request: what the thread still holds goes, so that a failure leaves nothing held.
    glyphread::segment::dropHeldResult();
    if (!bitmap || !bitmap->bitmapInfo || !header) return 0x40008u;
    // A copy of the header: the caller's record keeps its sign whichever way its rows run.
    BITMAPINFOHEADER h = bitmap->bitmapInfo->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != 0 || h.biBitCount != 24) return 0x40008u;
    if (bitmap->resolution <= 0) return 0x40008u;
    const int width = h.biWidth, height = std::abs(h.biHeight);
    // Rows are padded to four bytes: 101 pixels take 303 bytes and so occupy 304.
    const size_t row = size_t((width * 3 + 3) / 4) * 4;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(bitmap->bitmapInfo) + h.biSize;
    uint8_t* topDown = nullptr;
    // A positive height means the bottom row is stored first. The rows are reversed into a buffer,
    // so with three rows the stored row 2 becomes row 0.
    if (h.biHeight > 0) {
        topDown = static_cast<uint8_t*>(GR_MALLOC(row * size_t(height)));
        if (!topDown) return 0x40001u;
        for (int y = 0; y < height; ++y)
            std::memcpy(topDown + size_t(y) * row, pixels + size_t(height - 1 - y) * row, row);
        pixels = topDown;
    }
    h.biHeight = height;
    // Both functions are looked up by name and both are required, because the bitmap that the
    // first one allocates is given back through the second.
    const auto binarise =
        glyphread::compat::fromFarProc<NiblackFn>(GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast"));
    const auto release = glyphread::compat::fromFarProc<FreeBinImgFn>(GetProcAddress(nullptr, "FreeBinImg"));
    if (!binarise || !release) {
        GR_FREE(topDown);
        return 1;
    }
    uint8_t* bin = nullptr;
    int32_t stride = 0;
    const int32_t b =
        binarise(&h, pixels, 7, 6, &bin, &stride, -0.1f, 8.0f, 8.0f, 0, 0, width - 1, height - 1);
    GR_FREE(topDown);
    if ((b != 0 && b != 8) || !bin) { // 8: binarised, the component filter skipped
        if (bin) release(bin);
        return b == 3 ? 14 : 1;
    }
    // The target is 400 dpi: a 200 dpi page is doubled. At 100 dpi the factor would be 4, which is
    // over 3, so 2 is used and the page is worked on at 200 dpi.
    double scale = 400.0 / double(bitmap->resolution);
    if (scale > 3) scale = 2;
    const int binRow = (width + 7) / 8;
    // Row bytes are rounded up to 32 pixels. A page 1000 wide at scale 2 gives 2000 pixels, hence
    // 63 words, 252 bytes and 2016 pixels.
    const int outRow = int((int64_t(double(binRow * 8) * scale) + 31) / 32 * 4);
    const int outHeight = int(double(height) * scale);
    std::vector<uint8_t> packed;
    uint8_t* scaled = nullptr;
    // Both limits keep coordinates within 16 bits: 8191 row bytes are 65528 pixels. A page over a
    // limit ends with code 8 below, a failed allocation with 1.
    if (outRow > 0 && outHeight > 0 && outRow <= 65535 / 8 && outHeight <= 65535)
        scaled = static_cast<uint8_t*>(GR_CALLOC(size_t(outRow) * size_t(outHeight), 1));
    if (!scaled) {
        release(bin);
        return outRow > 65535 / 8 || outHeight > 65535 ? 8 : 1;
    }
    {
        // The binariser's stride may differ from the row length that norm2 is told, so the rows
        // are repacked first; a shorter stride leaves zero bytes at the end.
        auto* src = static_cast<uint8_t*>(GR_CALLOC(size_t(binRow) * size_t(height), 1));
        if (!src) {
            release(bin);
            GR_FREE(scaled);
            return 1;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(src + size_t(y) * binRow, bin + size_t(y) * size_t(stride),
                        std::min(binRow, int(stride)));
        release(bin);
        norm2(src, binRow * 8, height, 1, scaled, outRow * 8, 0.0f, outHeight, 1);
        GR_FREE(src);
    }
    VUMOOCR_IMAGE image{};
    image.resolution = uint16_t(bitmap->resolution);
    image.rowBytes = uint16_t(outRow);
    image.rows = uint16_t(outHeight);
    image.bits = scaled;
    image.area = VUMOOCR_AREA{0, 0, uint16_t(outRow * 8 - 1), uint16_t(outHeight - 1)};
    VUMOOCR_RESULT_SIZE size{};
    // The areas arrive in the thread's held result, where the next step reads them. A local size
    // record takes the counts, so the caller's header stays untouched if that step fails.
    uint32_t rc = ocr_segment(mode, &size, 0, image);
    if (rc == 0) {
        VUMOOCR_DOMAIN* areas = nullptr;
        int count = 0;
        const int p =
            text_segment_postprocessing(t->held.domains, t->held.domainCount, &areas, &count, image);
        if (p) {
            glyphread::segment::dropHeldResult();
            rc = p == 1 ? VUMOOCR_ERR_NOMEMORY : uint32_t(p);
        } else {
            for (int i = 0; i < count; ++i) {
                VUMOOCR_AREA& a = areas[i].rect;
                // Divides by the factor really used, which is 2 and not 4 for a 100 dpi page.
                a = VUMOOCR_AREA{unscale(a.left, scale), unscale(a.top, scale), unscale(a.right, scale),
                                 unscale(a.bottom, scale)};
            }
            // This frees the segmentation's own areas, so it has to follow the postprocessing that
            // reads them.
            holdAreas(t, areas, count, header);
        }
    }
    GR_FREE(scaled);
    return rc;
}

// Accepts the page depths that layout analysis accepts. It calls ocr_layout_analysis and not the
// vumo_ocr entry, because the engine lock is already held here.
uint32_t vumo_ocr_segment_color2(const VUMOOCR_BITMAP* bitmap, uint8_t mode, VUMOOCR_RESULT_SIZE* header) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    glyphread::segment::dropHeldResult();
    if (!bitmap || !bitmap->bitmapInfo || !header) return VUMOOCR_ERR_NULL;
    VUMOOCR_PAGE page{const_cast<VUMOOCR_BITMAP*>(bitmap), nullptr, 0};
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.mode = mode;
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    if (const uint32_t rc = ocr_layout_analysis(&page, param, &layout)) return rc;
    const bool binary = bitmap->bitmapInfo->bmiHeader.biBitCount == 1;
    const uint32_t n = layout->domainCount;
    auto* areas = static_cast<VUMOOCR_DOMAIN*>(GR_CALLOC(std::max<uint32_t>(n, 1), sizeof(VUMOOCR_DOMAIN)));
    if (!areas) {
        ocr_free_document_structure(layout, nullptr);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const tagDomainColor* d = layout->domains[i];
        VUMOOCR_DOMAIN& a = areas[i];
        a.rect = d->area;
        a.kind = uint16_t(d->kind);
        // Green 255 is taken as white text. The test applies to text areas of one-bit pages; on
        // other pages the kind is kept.
        if (binary && d->kind == 0) a.kind = d->charColor.given_G == 255 ? 6 : 0;
        a.orientation = d->orientation;
    }
    holdAreas(t, areas, int(n), header);
    // Rectangle, kind and orientation were copied by value, so the layout can be freed while the
    // held areas live on.
    ocr_free_document_structure(layout, nullptr);
    return 0;
}

// Converts the colour characters to plain records, forms blocks from them and adds those to the
// cell. A count of 0 may come with null arrays; a negative count is refused, and one over 60000
// returns 14.
uint32_t vumo_ocr_textblock_emf_color(tagCharColor* const* chars, int32_t count, uint8_t mode, int32_t* flags,
                                      tagCellColor* cell, VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (count > 60000) return 14;
    if (count < 0 || (count > 0 && (!chars || !flags))) return VUMOOCR_ERR_ARGUMENT;
    // The records carry the position of their colour character, which the blocks keep.
    VUMOOCR_CHAR* bw = nullptr;
    uint32_t bwCount = 0;
    if (create_char_bw_from_char_color(chars, uint32_t(count), &bw, &bwCount)) return VUMOOCR_ERR_NOMEMORY;
    VUMOOCR_SEGMENT4_RESULT result{};
    uint32_t rc = vumo_ocr_textblock_emf(bw, int32_t(bwCount), mode, flags, &result, image);
    if (rc == 0 &&
        add_domain4_to_cell_color(result.domains, result.domainCount, chars, uint32_t(count), cell))
        rc = VUMOOCR_ERR_NOMEMORY;
    // The blocks are read into the cell before their result is freed, and both temporaries go
    // whether the steps succeeded or not.
    ocr_free_segment4_emf_result(&result);
    GR_FREE(bw);
    return rc;
}

// A null cell counts as done. The count and pointer are reset, so a second call finds no domains
// to free.
uint32_t vumo_ocr_textblock_emf_color_free(tagCellColor* cell) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!cell) return 0;
    for (uint32_t i = 0; i < cell->domainCount; ++i)
        free_domain_color_emf_color(cell->domains[i]);
    GR_FREE(cell->domains);
    cell->domains = nullptr;
    cell->domainCount = 0;
    return 0;
}

} // extern "C"
