/*
 * Finds ruled tables on a page and returns them in page pixels. TableMain takes the engine lock
 * and calls TableMain1, which sends a binary page straight to binaryRequest and first turns a
 * colour page into a grey and a binary one. binaryRequest reduces the page, labels its components,
 * runs SEL_GetKeisen and converts the tables with SEL_hyou_result. SEL_GetKeisen2 is a second way
 * into the same recognise step, with its own dotted-line search and labelling. The page size, dpi
 * and reduction factor sit in globals, which must be set before the search starts.
 */
#include "tables/sel/TableDriver.h"

#include "api/Engine.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "tables/color/ColorFrameRecognizer.h"
#include "tables/color/ColorGray.h"
#include "tables/dotted/DottedModule.h"
#include "tables/dotted/DottedOverlap.h"
#include "tables/label/LabelNest.h"
#include "tables/label/Lbefs.h"
#include "tables/label/TableLabel.h"
#include "tables/sel/DottedSel.h"
#include "tables/sel/FrameRecognizer.h"
#include "tables/sel/WorkImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace glyphread::tables;

constexpr int kMaxComponentsAfterDots = 150000;
constexpr size_t kUnionFindBytes = 0x3000000;
constexpr size_t kRectWorkBytes = 0x40000;
constexpr int kNotLabelled = 8;
constexpr int kRequestMemory = 1;

// Removes the dots of lines made from chain members [first, first + made) from the image and the table;
// the new component count, or -1 when the work list cannot be allocated.
int removeDots(LB32* table, int count, const int32_t* chain, const TSRANGE* ranges, int first, int made,
               uint8_t* image, int rowBytes) {
    // An upper bound for the list; a range whose last lies before its first adds nothing.
    size_t n = 0;
    for (int k = first; k < first + made; ++k)
        n += size_t(std::max(ranges[k].last - ranges[k].first + 1, 0));
    if (n == 0) return count;
    GrArray<int32_t> list(n);
    if (!list.ok()) return -1;
    size_t used = 0;
    for (int k = first; k < first + made; ++k)
        for (int d = ranges[k].first; d <= ranges[k].last; ++d)
            list[used++] = chain[d];
    // A component listed in two ranges is kept once: 7, 3, 7 becomes 3, 7.
    std::sort(list.data(), list.data() + used);
    used = size_t(std::unique(list.data(), list.data() + used) - list.data());
    // Pixels are erased while the listed numbers still match the table; the table is cut down
    // afterwards.
    tensen_img_del(table, 0, list.data(), int(used), image, rowBytes);
    return tensen_label_del(table, count, list.data(), int(used));
}

// Keeps the low 16 bits, so 65537 becomes 1.
uint16_t cut(long v) {
    return uint16_t(v & 0xFFFF);
}

} // namespace

// Copies the recognizer's tables into separately allocated result records, multiplying coordinates
// by the reduction factor S. The input stays with the caller. tables[0] is read without a check,
// so tableCount must be at least 1. On a failed allocation the partial result is freed and
// cleared.
extern "C" int SEL_hyou_result(HYOU_INF* tables, int tableCount, int S, int allWaku, HYOUALL* result) {
    *result = HYOUALL{};
    result->hyou_count = tableCount;
    result->hyou = static_cast<HYOU_SEL*>(GR_CALLOC(size_t(tableCount), sizeof(HYOU_SEL)));
    if (!result->hyou) {
        *result = HYOUALL{};
        return kRequestMemory;
    }
    result->corner_total = tables[0].corner_total;
    // The records come zeroed from GR_CALLOC, so pointers not yet filled are null when the partial
    // result is freed.
    auto fail = [&] {
        FreeHYOUALL(*result);
        *result = HYOUALL{};
        return kRequestMemory;
    };
    for (int t = 0; t < tableCount; ++t) {
        const HYOU_INF& in = tables[t];
        HYOU_SEL& out = result->hyou[t];
        out.corner_count = in.corner_count;
        // At least one record is allocated, so a table without corners is not mistaken for a
        // failed allocation.
        out.corner = static_cast<NKR_CORNER_SEL*>(
            GR_CALLOC(size_t(std::max(in.corner_count, 1)), sizeof(NKR_CORNER_SEL)));
        if (!out.corner) return fail();
        if (in.corner_count > 0 && in.corner)
            std::memcpy(out.corner, in.corner, sizeof(NKR_CORNER_SEL) * size_t(in.corner_count));
        if (in.waku_count > 0 && in.waku) {
            // Frames of kind 1 are dropped unless allWaku is set. Counting first gives the exact
            // array size, and j below then fills it without gaps.
            int kept = 0;
            for (int k = 0; k < in.waku_count; ++k)
                kept += (allWaku != 0 || in.waku[k].kind != 1);
            out.waku_count = kept;
            result->waku_total += kept;
            out.waku = static_cast<WAKU_SEL*>(GR_CALLOC(size_t(std::max(kept, 1)), sizeof(WAKU_SEL)));
            if (!out.waku) return fail();
            int row = 1, j = 0;
            for (int k = 0; k < in.waku_count; ++k) {
                const WAKU_INF& f = in.waku[k];
                if (allWaku != 0 || f.kind != 1) {
                    WAKU_SEL& o = out.waku[j++];
                    if (f.rect_count > 0 && f.rect) {
                        o.rect =
                            static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * 4 * size_t(f.rect_count)));
                        if (!o.rect) return fail();
                        std::memcpy(o.rect, f.rect, sizeof(uint16_t) * 4 * size_t(f.rect_count));
                        // Set after the allocation has succeeded, so a count above zero goes with
                        // a valid rect pointer.
                        o.rect_count = f.rect_count;
                        result->rect_total += f.rect_count;
                    }
                    o.kind = uint16_t(f.kind);
                    std::memcpy(o.line_idx, f.line_idx, sizeof(o.line_idx));
                    o.col_flag = 1;
                    o.row = row;
                    // The inside runs from the first page pixel of its first reduced pixel to the last
                    // page pixel of its last one: the reduced pixels at the inner edges of the rules are
                    // white, so a cell keeps its whole inside at every scale (one more reduced pixel off
                    // each side cost small cells at 75 to 100 working dpi a tenth of their area).
                    o.sx = cut(long(f.x0) * S);
                    o.sy = cut(long(f.y0) * S);
                    // With S = 3, x0 = 4 and x1 = 9, the frame runs from 12 to 29 in page pixels.
                    o.ex = f.x1 < 2 ? 0 : cut(long(f.x1) * S + S - 1);
                    o.ey = cut(long(f.y1) * S + S - 1);
                    // Start and end are put in ascending order, whatever order the frame or the
                    // 16-bit cut left them in.
                    if (o.ey < o.sy) std::swap(o.sy, o.ey);
                    if (o.ex < o.sx) std::swap(o.sx, o.ex);
                }
                // The row test also runs for dropped frames, so row numbers follow the full frame
                // list and may skip a value in the output.
                if (k + 1 < in.waku_count) {
                    const WAKU_INF& nx = in.waku[k + 1];
                    const int cy = f.y0 + (f.y1 - f.y0) / 2, cx = f.x0 + (f.x1 - f.x0) / 2;
                    const int ncy = nx.y0 + (nx.y1 - nx.y0) / 2, ncx = nx.x0 + (nx.x1 - nx.x0) / 2;
                    // A new row starts when the next centre is both lower and further left: from
                    // (50, 20) to (10, 60) the row goes up by one, from (50, 20) to (90, 20) it
                    // stays. Equal centres do not start a row.
                    if (cy < ncy && ncx < cx) ++row;
                }
            }
        }
        // Copies one kind of rule and adds to its total. An empty list leaves the pointer null and
        // still succeeds; false means the allocation failed.
        auto lines = [&](const KEISEN_INF* src, int n, NKR_RULEDLINE_SEL** dst, int32_t* count,
                         int32_t* total) {
            *count = n;
            *total += n;
            if (n <= 0) return true;
            *dst = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(size_t(n), sizeof(NKR_RULEDLINE_SEL)));
            if (!*dst) return false;
            for (int k = 0; k < n; ++k) {
                // A rule's end maps to the first page pixel of its reduced pixel, unlike a
                // frame's: with S = 3, end 9 becomes 27, not 29. Thickness is passed on unscaled.
                const KEISEN_INF& l = src[k];
                (*dst)[k] = NKR_RULEDLINE_SEL{cut(long(l.sx) * S), cut(long(l.sy) * S), cut(long(l.ex) * S),
                                              cut(long(l.ey) * S), uint32_t(l.kind),    float(l.thickness)};
            }
            return true;
        };
        if (!lines(in.yoko, in.yoko_count, &out.yoko, &out.yoko_count, &result->yoko_total) ||
            !lines(in.tate, in.tate_count, &out.tate, &out.tate_count, &result->tate_total))
            return fail();
    }
    return 0;
}

namespace {

// The dotted lines of a reduced image.
struct DottedInput {
    // These pointers are borrowed: the caller keeps the arrays alive until recognise returns and
    // releases them itself.
    TATE_LINE* tate;
    YOKO_LINE* yoko;
    int8_t* tateSides;
    int8_t* yokoSides;
    int tateCount, yokoCount;
    TSDOT* tateDots;
    TSDOT* yokoDots;
    TSRANGE* tateRanges;
    TSRANGE* yokoRanges;
};

// The nesting analysis of the components (binary pages without a label image) and the frame
// recognizer, binary or colour.
int recognise(const uint8_t* page, uint8_t* pageCopy, uint8_t* reduced, int width, int height, int dpi,
              LB32** tableRef, int count, const DottedInput& d, HYOU_INF** tables, int* tableCount,
              int passThrough, const uint8_t* grey, int greyWidth, int greyHeight, const int32_t* labelImage,
              int linesOnly, int useLabelImg) {
    // Rows are padded to whole bytes, so a width of 201 gives 208.
    const int rowWidth = (width + 7) / 8 * 8;
    LB32* table = *tableRef;
    // Nesting analysis of the remaining components, for their own pixels.
    GrArray<KKRECTS> kk;
    GrArray<LBPILE> piles;
    GrArray<LBSINGLE> singles;
    GrArray<PRECT2> prect2;
    int32_t singleCount = 0, pileCount = 0;
    // A grey page or a label image turns the nesting analysis off, and the recognizer then gets
    // null pointers in its place.
    const bool nesting = !grey && !labelImage;
    if (nesting) {
        // Components are numbered from 1, hence one extra entry. The buffers declared in this
        // block are scratch for lbl2 and go at its end, while kk, piles, singles and prect2
        // outlive it for the recognizer.
        const size_t n = size_t(count) + 1;
        GrArray<int32_t> lbuf(kLblRowBufferInts), rows(kLblRowBufferInts), ns1(n), ns2(n);
        GrArray<LB32> stack(kLblStackRecords);
        GrArray<PRECT2_ITEM> items(kLblItemBuffer);
        GrArray<uint8_t> work(kLbWorkBytes);
        if (!kk.reset(n) || !piles.reset(n) || !singles.reset(n) || !prect2.reset(n) || !lbuf.ok() ||
            !rows.ok() || !ns1.ok() || !ns2.ok() || !stack.ok() || !items.ok() || !work.ok())
            return kHyouErrMemory;
        const int rc = lbl2(reduced, nullptr, lbuf.data(), rows.data(), work.data(), rowWidth, height, count,
                            table, stack.data(), kk.data(), piles.data(), singles.data(), prect2.data(),
                            items.data(), ns1.data(), ns2.data(), &singleCount, &pileCount);
        if (rc != 0) {
            // lbl2_free is needed on this exit as well as after the recognizer.
            lbl2_free(piles.data(), count, prect2.data(), pileCount);
            return rc;
        }
    }
    // No lbl2_free is needed on this return, because grey has already ruled out nesting.
    if (grey)
        return SEL_fr_hyou_WbCl(page, pageCopy, &count, tableRef, rowWidth, nullptr, nullptr, nullptr, 0, 0,
                                d.tate, d.yoko, d.tateSides, d.yokoSides, d.tateCount, d.yokoCount,
                                d.yokoDots, d.tateDots, d.yokoRanges, d.tateRanges, dpi, width, height,
                                tables, tableCount, linesOnly, passThrough, grey, greyWidth, greyHeight);
    // count and the table go in by address, so the recognizer can change both; callers must go on
    // with the table pointer it leaves behind.
    int rc =
        SEL_fr_hyou(page, pageCopy, &count, tableRef, rowWidth, nesting ? kk.data() : nullptr,
                    nesting ? prect2.data() : nullptr, nesting ? singles.data() : nullptr, singleCount,
                    pileCount, d.tate, d.yoko, d.tateSides, d.yokoSides, d.tateCount, d.yokoCount, d.yokoDots,
                    d.tateDots, d.yokoRanges, d.tateRanges, dpi, width, height, tables, tableCount, linesOnly,
                    passThrough, labelImage, useLabelImg ? reduced : nullptr, useLabelImg);
    if (nesting) lbl2_free(piles.data(), count, prect2.data(), pileCount);
    return rc;
}

} // namespace

extern "C" {

// Takes a reduced image with its component table, strips dotted lines and noise from both, and
// hands the rest to recognise. Vertical dotted lines are searched before horizontal ones. The
// image and table are changed in place and stay owned by the caller, who also receives the tables
// found.
int SEL_GetKeisen(const uint8_t* page, uint8_t* pageCopy, uint8_t* reduced, int width, int height, int dpi,
                  LB32** tableRef, int count, HYOU_INF** tables, int* tableCount, int passThrough,
                  const uint8_t* grey, int greyWidth, int greyHeight, const int32_t* labelImage,
                  int linesOnly, int useLabelImg) {
    *tables = nullptr, *tableCount = 0;
    const int rowWidth = (width + 7) / 8 * 8, rowBytes = rowWidth / 8;
    LB32* table = *tableRef;
    const size_t n1 = size_t(count) + 1;
    GrArray<int32_t> chain(n1), s1(n1), s2(n1);
    GrArray<uint8_t> marks(n1);
    GrArray<TATE_LINE> tDotted(n1);
    GrArray<YOKO_LINE> yDotted(n1);
    GrArray<int8_t> tSides(n1), ySides(n1);
    GrArray<TSDOT> tDots(2 * n1), yDots(2 * n1);
    GrArray<TSRANGE> tRanges(n1), yRanges(n1);
    if (!chain.ok() || !s1.ok() || !s2.ok() || !marks.ok() || !tDotted.ok() || !yDotted.ok() ||
        !tSides.ok() || !ySides.ok() || !tDots.ok() || !yDots.ok() || !tRanges.ok() || !yRanges.ok())
        return kHyouErrMemory;
    int tCount = 0, yCount = 0;
    // With a label image the dotted search is skipped, so both line counts stay 0 and the dots
    // remain in the image.
    if (useLabelImg == 0) {
        int m = 0;
        tCount = tensen_tate(table, count, chain.data(), s1.data(), s2.data(), marks.data(), tDotted.data(),
                             0, tSides.data(), &m, tDots.data(), tRanges.data());
        // The chain buffer is handed to both searches, so the vertical dots must be removed before
        // the horizontal search reuses it. This also keeps a dot already used by a vertical line
        // out of the horizontal search.
        count = removeDots(table, count, chain.data(), tRanges.data(), 0, tCount, reduced, rowBytes);
        if (count < 0) return kHyouErrMemory;
        // The marks are indexed by component and were used by the vertical search; they are
        // cleared so that the horizontal one starts with none set.
        std::fill(marks.data(), marks.data() + marks.size(), uint8_t(0));
        yCount = tensen_yoko(table, count, chain.data(), s1.data(), s2.data(), marks.data(), yDotted.data(),
                             0, ySides.data(), &m, yDots.data(), yRanges.data());
        count = removeDots(table, count, chain.data(), yRanges.data(), 0, yCount, reduced, rowBytes);
        if (count < 0) return kHyouErrMemory;
        // Overlapping lines are dropped after the dots are erased, so the dots of a dropped line
        // are gone from the image too.
        tCount = removeTateOverlaps(tDotted.data(), tCount, tSides.data(), tRanges.data(), 0);
        yCount = removeYokoOverlaps(yDotted.data(), yCount, ySides.data(), yRanges.data(), 0);
        if (tCount < 0 || yCount < 0) return kHyouErrMemory;
        if (count > kMaxComponentsAfterDots) return kHyouErrLimit;
    }
    GrArray<int32_t> noise(size_t(count) + 1);
    if (!noise.ok()) return kHyouErrMemory;
    const int noisy = SEL_zatuon_label_set(table, count, noise.data());
    if (noisy > 0) {
        // As with the dots, pixels are erased before the table is cut down, because the noise list
        // refers to the current numbering.
        tensen_img_del(table, 0, noise.data(), noisy, reduced, rowBytes);
        count = tensen_label_del(table, count, noise.data(), noisy);
    }
    // tensen_label_del signals failure by a negative count.
    if (count < 0) return kHyouErrMemory;

    const DottedInput dotted{tDotted.data(), yDotted.data(), tSides.data(), ySides.data(),  tCount,
                             yCount,         tDots.data(),   yDots.data(),  tRanges.data(), yRanges.data()};
    return recognise(page, pageCopy, reduced, width, height, dpi, tableRef, count, dotted, tables, tableCount,
                     passThrough, grey, greyWidth, greyHeight, labelImage, linesOnly, useLabelImg);
}

// Lets dotted_line produce the working image and the dotted lines, from the alternative image when
// there is one and otherwise from pageCopy, then labels that image and runs recognise. Everything
// allocated on the way is released here; just the tables pass to the caller.
int SEL_GetKeisen2(const uint8_t* page, uint8_t* pageCopy, int width, int height, int dpi, const uint8_t* alt,
                   int altWidth, int altHeight, int altDpi, HYOU_INF** tables, int* tableCount,
                   int passThrough, const uint8_t* grey, int greyWidth, int greyHeight, int mode,
                   int linesOnly) {
    *tables = nullptr, *tableCount = 0;
    DOTTED_LINE d{};
    int rc = alt ? dotted_line(alt, altWidth, altHeight, altDpi, dpi, &d)
                 : dotted_line(pageCopy, width, height, dpi, dpi, &d);
    if (rc != 0) return rc;
    // These labels are not used again, since the image is labelled anew below. The null pointer
    // keeps free_dotted_line from freeing them a second time.
    GR_FREE(d.labels), d.labels = nullptr;
    LB32* table = nullptr;
    int count = 0;
    int32_t* labelImage = nullptr;
    // A grey page forces mode 1 here, whatever mode the caller asked for.
    rc = make_lbtbl_del_tensen(d.image, d.width, d.height, &table, &count, grey ? 1 : mode, &labelImage);
    if (rc != 0) {
        free_dotted_line(&d);
        return rc;
    }
    // The table shrinks to its records; the recognizer may replace it by a smaller copy.
    if (auto* fit = static_cast<LB32*>(GR_REALLOC(table, sizeof(LB32) * (size_t(count) + 1)))) {
        table = fit;
    } else {
        // A failed realloc leaves the old block valid, so table is still freed below.
        rc = kHyouErrMemory;
    }
    if (rc == 0) {
        // Both directions share one dot array: the first tateDots entries are vertical, the
        // horizontal ones follow.
        const DottedInput in{d.tate,      d.yoko, d.tateFlags,         d.yokoFlags,  d.tateCount,
                             d.yokoCount, d.dots, d.dots + d.tateDots, d.tateRanges, d.yokoRanges};
        rc = recognise(page, pageCopy, d.image, d.width, d.height, d.dpi, &table, count, in, tables,
                       tableCount, passThrough, grey, greyWidth, greyHeight, labelImage, linesOnly, 0);
    }
    // recognise may have replaced the block through &table, so the current pointer is the one to
    // free.
    if (table) GR_FREE(table);
    if (labelImage) GR_FREE(labelImage);
    free_dotted_line(&d);
    return rc;
}

// Binarises a grey page with tightly packed rows through a library loaded for this call. Returns a
// one-bit image with rows of (width + 7) / 8 bytes, which the caller frees with GR_FREE, or null
// on bad input or failure.
uint8_t* convertBinaryFromReducedGray(const uint8_t* grey, int width, int height) {
    if (!grey || width <= 0 || height <= 0) return nullptr;
    using Binarise = int32_t (*)(const BITMAPINFOHEADER*, const uint8_t*, int32_t, int32_t, uint8_t**,
                                 int32_t*, float, float, float, int32_t, int32_t, int32_t, int32_t);
    using FreeImage = void (*)(uint8_t*);
    HMODULE module = LoadLibrary("libm7awzbin.a");
    if (!module) return nullptr;
    const auto binarise =
        reinterpret_cast<Binarise>(GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_fast"));
    const auto freeImage = reinterpret_cast<FreeImage>(GetProcAddress(module, "FreeBinImg"));
    if (!binarise || !freeImage) {
        FreeLibrary(module);
        return nullptr;
    }
    // An 8-bit grey bitmap: header, grey palette, then the rows, top row first, padded to 4 bytes.
    const size_t stride = (size_t(width) + 3) / 4 * 4, paletteBytes = 256 * 4;
    // 1064 is the 40-byte header plus the 1024-byte palette. The block is zeroed, so the row
    // padding and the fourth byte of the palette entries need no writing.
    auto* dib = static_cast<uint8_t*>(GR_CALLOC(stride * size_t(height) + 1064, 1));
    if (!dib) {
        FreeLibrary(module);
        return nullptr;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib);
    header->biSize = 40, header->biWidth = width, header->biHeight = height, header->biPlanes = 1;
    header->biBitCount = 8, header->biCompression = 0, header->biSizeImage = DWORD(stride * size_t(height));
    uint8_t* palette = dib + 40;
    for (int i = 0; i < 256; ++i)
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = uint8_t(i);
    uint8_t* pixels = dib + 40 + paletteBytes;
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + size_t(y) * stride, grey + size_t(y) * size_t(width), size_t(width));
    uint8_t* out = nullptr;
    int32_t outStride = 0;
    if (binarise(header, pixels, 5, 6, &out, &outStride, -0.1f, 8.0f, 8.0f, 0, 0, width - 1, height - 1) !=
            0 ||
        !out) {
        GR_FREE(dib);
        FreeLibrary(module);
        return nullptr;
    }
    // The library's rows may be longer than needed, so they are copied one by one, stepping by its
    // stride on one side and by the packed length on the other.
    const size_t rowBytes = (size_t(width) + 7) / 8;
    auto* image = static_cast<uint8_t*>(GR_MALLOC(rowBytes * size_t(height)));
    if (image)
        for (int y = 0; y < height; ++y)
            std::memcpy(image + size_t(y) * rowBytes, out + size_t(y) * size_t(outStride), rowBytes);
    // The output must go back through the library's own function, and before FreeLibrary, which
    // may unload that function. This also runs when the copy could not be allocated.
    freeImage(out);
    GR_FREE(dib);
    FreeLibrary(module);
    return image;
}

// Multiplies the result's coordinates by factor in place, keeping 16 bits; it must run once per
// result. Counts, row numbers and rule thickness are left alone.
void adjustOriginScale(HYOUALL* result, int factor) {
    if (factor == 1 || !result || !result->hyou) return;
    auto mul = [&](uint16_t& v) { v = uint16_t((v * factor) & 0xFFFF); };
    for (int t = 0; t < result->hyou_count; ++t) {
        HYOU_SEL& h = result->hyou[t];
        for (int k = 0; k < h.waku_count && h.waku; ++k) {
            WAKU_SEL& w = h.waku[k];
            mul(w.sx), mul(w.sy), mul(w.ex), mul(w.ey);
            // A rect entry is four values, so rect_count 2 means eight multiplications.
            for (int r = 0; r < 4 * w.rect_count && w.rect; ++r)
                mul(w.rect[r]);
        }
        for (int k = 0; k < h.corner_count && h.corner; ++k) {
            NKR_CORNER_SEL& c = h.corner[k];
            mul(c.left), mul(c.top), mul(c.right), mul(c.bottom);
            for (uint16_t* r : {c.topRect, c.rightRect, c.bottomRect, c.leftRect})
                for (int i = 0; i < 4; ++i)
                    mul(r[i]);
        }
        for (auto [lines, n] : {std::pair{h.yoko, h.yoko_count}, std::pair{h.tate, h.tate_count}})
            for (int k = 0; k < n && lines; ++k)
                mul(lines[k].sx), mul(lines[k].sy), mul(lines[k].ex), mul(lines[k].ey);
    }
}

} // extern "C"

namespace {

// The request on a binary page and its copy, in pixels of that page.
int32_t binaryRequest(const uint8_t* page, uint8_t* pageCopy, int16_t width, int16_t height, int16_t dpi,
                      HYOUALL* result, int32_t allWaku, bool labelImage, int32_t linesOnly,
                      const uint8_t* grey = nullptr) {
    const STRETCH_IMG_DESC desc{width, height, int16_t((uint16_t(width) + 7) / 8), dpi, pageCopy};
    int w = 0, h = 0, workDpi = 0, S = 0;
    uint8_t* reduced = nullptr;
    int rc = S_Make100DPIImage(&desc, &w, &h, &reduced, &workDpi, &S, 200);
    if (rc != 0) return rc;
    // These globals describe the full page, not the reduced one, and are set before the parameters
    // are read and the search runs; SIZEX_ORG, for one, gives the row length in the slanted-line
    // test.
    STR_SIZE = S, SIZEX_ORG = width, SIZEY_ORG = height, DPI_ORG = dpi;
    // A failed parameter read ends the request with 0 and an untouched result.
    if (read_param_nofile(0) != 0 || read_param_prcs_nofile(0) != 0) {
        GR_FREE(reduced);
        return 0;
    }
    int32_t* labels = nullptr;
    auto* table = static_cast<LB32*>(GR_MALLOC(sizeof(LB32) * kLbefsMaxRecords));
    void* union_find = GR_MALLOC(kUnionFindBytes);
    // The two labelling methods need different memory: a rectangle work area for the component
    // table alone, or one 32-bit label per pixel, with rows padded to a multiple of 8.
    void* rectWork = labelImage ? nullptr : GR_MALLOC(kRectWorkBytes);
    if (labelImage)
        labels = static_cast<int32_t*>(GR_CALLOC(size_t((w + 7) / 8 * 8) * size_t(h), sizeof(int32_t)));
    // Frees whatever is still held and clears the pointers, so buffers freed early are skipped and
    // a second call does nothing.
    auto release = [&] {
        if (labels) GR_FREE(labels);
        if (reduced) GR_FREE(reduced);
        if (table) GR_FREE(table);
        if (union_find) GR_FREE(union_find);
        if (rectWork) GR_FREE(rectWork);
        labels = nullptr, reduced = nullptr, table = nullptr, union_find = nullptr, rectWork = nullptr;
    };
    if (!table || !union_find || (labelImage ? !labels : !rectWork)) {
        release();
        return kRequestMemory;
    }
    int32_t n = 0;
    if (labelImage) {
        if (newlb_xy2(reduced, labels, union_find, (w + 7) / 8 * 8, 0, 0, w - 1, h - 1, &n, table) < 0) {
            release();
            return kRequestMemory;
        }
    } else {
        int32_t error = 0;
        // This labeller reports trouble by its return value or through error, so both are tested.
        // Its memory error becomes 1, other failures 8.
        if (lbefs_xy2(reduced, rectWork, union_find, (w + 7) / 8 * 8, 0, 0, w - 1, h - 1, &n, table, &error) <
                0 ||
            error != 0) {
            release();
            return error == kLbefsErrMemory ? kRequestMemory : kNotLabelled;
        }
    }
    // The 48 MiB union-find block and the rectangle work area served the labelling alone, so they
    // are freed before the memory-hungry search.
    GR_FREE(union_find), union_find = nullptr;
    if (rectWork) GR_FREE(rectWork), rectWork = nullptr;
    for (int32_t i = 1; i <= n; ++i)
        table[i].value = 0;
    HYOU_INF* tables = nullptr;
    int tableCount = 0;
    // The table goes in by address because the recognizer may replace it; release then frees the
    // current block. The grey page has the same size as the binary one, and its size is passed as
    // 0 when there is none.
    rc = SEL_GetKeisen(page, pageCopy, reduced, w, h, workDpi, &table, n, &tables, &tableCount, 0, grey,
                       grey ? width : 0, grey ? height : 0, labels, linesOnly, labelImage ? 1 : 0);
    release();
    // Tables may exist even on failure, so they are freed before the internal code is mapped to 1
    // for memory or 8 for the rest.
    if (rc != 0) {
        if (tables) FreeHYOU(tables, tableCount);
        return rc == kHyouErrMemory ? kRequestMemory : kNotLabelled;
    }
    // A page without tables is a success with an empty result; SEL_hyou_result could not take it,
    // as it reads the first table.
    if (tableCount == 0) {
        FreeHYOU(tables, 0);
        return 0;
    }
    rc = SEL_hyou_result(tables, tableCount, S, allWaku, result);
    FreeHYOU(tables, tableCount);
    return rc;
}

} // namespace

extern "C" {

// Serves one request without taking the engine lock, so a direct caller must prevent concurrent
// requests, which share the page globals. The result is cleared before the other arguments are
// checked. Mode 2 selects the label image for a binary page.
int32_t TableMain1(const uint8_t* page, uint8_t* pageCopy, int16_t width, int16_t height, int16_t,
                   int16_t dpi, HYOUALL* result, int32_t allWaku, const void* colourDesc,
                   const void* colourPixels, const char*, int32_t, int32_t, int32_t, int32_t mode,
                   int32_t linesOnly) {
    if (!result) return kNotLabelled;
    *result = HYOUALL{};
    if (!colourDesc || !colourPixels) {
        if (!page || !pageCopy || width <= 0 || height <= 0 || dpi <= 0) return kNotLabelled;
        return binaryRequest(page, pageCopy, width, height, dpi, result, allWaku, mode == 2, linesOnly);
    }
    // A colour page: reduced to grey by the factor and binarised; the colour recognizer finds the
    // lines in the grey page, and the result is scaled back to colour-image pixels. The label-image
    // choice is for binary pages only.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(colourDesc);
    // The factor brings high resolutions down: 200 dpi stays, 300 becomes 150 and 600 becomes 200.
    const int f = dpi < 251 ? 1 : uint16_t(dpi) <= 500 ? 2 : 3;
    // A negative biHeight marks a bitmap stored top row first, so the size is its absolute value.
    const long cw = header->biWidth, ch = std::labs(long(header->biHeight));
    // Rounded up so the last partial block is kept: 1001 pixels at factor 2 give 501.
    const long w = (cw + f - 1) / f, h = (ch + f - 1) / f;
    // The reduced size must fit the int16_t parameters of binaryRequest.
    if (cw <= 0 || ch <= 0 || w > 32767 || h > 32767 || dpi <= 0) return kNotLabelled;
    auto* grey = static_cast<uint8_t*>(GR_MALLOC(size_t(w) * size_t(h)));
    if (!grey) return kRequestMemory;
    Cp_Color2Gray(header, static_cast<const uint8_t*>(colourPixels), grey, int(w), int(h), f);
    uint8_t* binary = convertBinaryFromReducedGray(grey, int(w), int(h));
    const size_t bytes = size_t((w + 7) / 8) * size_t(h);
    // The search takes a read-only page and a writable copy, so the binary image is duplicated.
    auto* copy = binary ? static_cast<uint8_t*>(GR_MALLOC(bytes)) : nullptr;
    // Stays in force when the binarisation or the copy fails, since copy is then null.
    int32_t rc = kRequestMemory;
    if (copy) {
        std::memcpy(copy, binary, bytes);
        rc = binaryRequest(binary, copy, int16_t(w), int16_t(h), int16_t(dpi / f), result, allWaku, false,
                           linesOnly, grey);
        // binaryRequest has already scaled to grey-page pixels by S; this adds the colour factor.
        // A reduced start of 10 with S = 2 and f = 2 becomes 20, then 40.
        if (rc == 0) adjustOriginScale(result, f);
    }
    if (copy) GR_FREE(copy);
    if (binary) GR_FREE(binary);
    GR_FREE(grey);
    return rc;
}

// Holds the engine mutex for the whole request, which protects the globals written on the way. The
// text and the three v values are passed on to unnamed parameters and have no effect; linesOnly is
// fixed at 0.
int32_t TableMain(const uint8_t* page, uint8_t* pageCopy, int16_t width, int16_t height, int16_t, int16_t dpi,
                  HYOUALL* result, int32_t allWaku, const void* colourDesc, const void* colourPixels,
                  const char* text, uint16_t v1, uint16_t v2, int16_t v3, int32_t mode) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return TableMain1(page, pageCopy, width, height, 0, dpi, result, allWaku, colourDesc, colourPixels, text,
                      int32_t(v1), int32_t(v2), int32_t(v3), mode, 0);
}

} // extern "C"
