/*
 * Turns a page bitmap into a one-bit text image. With the grey flag the work goes to
 * vumo_ocr_GrayToTextImg; otherwise the bitmap is split into a luminance and two colour-difference
 * planes, an edge step finds candidate rectangles on them, the candidates are filtered by
 * recognition or by line and size rules, and a threshold step writes the text image from the
 * labels that remain. BitmapToTextImg can look for candidates on reduced planes and scales them
 * back before thresholding, while BitmapToTextImg2 works at full size. A failing step ends the
 * work at once, and Owned frees the buffers held so far.
 */
#include "colour/textimage/BitmapTextImage.h"

#include "api/Engine.h"
#include "colour/textimage/CandidateCheck.h"
#include "colour/textimage/GreyConversions.h"
#include "colour/textimage/OtsuMaskedNiblack.h"
#include "colour/textimage/StrokeEdges.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
// BitmapToTextImg2 reads both switches at each call; BitmapToTextImg ignores them, keeping stroke
// emphasis at 0 and taking its inversion setting from the flags.
int g_tb_binarization_stroke_emphasis = 1;
int g_tb_off_background_distinction = 0;
}

namespace {

// Bits of the flags word tested here. The whole word also goes to the edge step and the grey
// route, so a bit given a new meaning has to be checked there too.
constexpr unsigned kRecogCheck = 0x01;
constexpr unsigned kGreyRoute = 0x02;
constexpr unsigned kBlocksOff = 0x40;
constexpr unsigned kNoiseRemoval = 0x80;
constexpr unsigned kDarkText = 0x100;

// A block of the tracked allocator released with its scope unless handed on.
template <typename T = uint8_t> struct Owned {
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }
    // Takes q over. When a block moves from one Owned to another, the source's p must be set to
    // null afterwards, or both destructors free it.
    void reset(T* q = nullptr) {
        if (p) GR_FREE(p);
        p = q;
    }
    T** out() {
        // Frees the held block before its pointer is exposed, since the callee overwrites the
        // pointer and the old block would leak.
        reset();
        return &p;
    }
};

// Source size in pixels, with the sign of the height dropped, and the enlargement factor f.
struct Geometry {
    int w = 0, h = 0, f = 0;
    size_t size = 0; // text image bytes
};

// The sizes vumo_ocr_GrayToTextImg accepts.
uint32_t geometry(const BITMAPINFOHEADER* header, const TEXTIMG_PARA& para, Geometry* g) {
    // Widened to 64 bits before abs, because the most negative 32-bit height has no positive
    // counterpart in 32 bits.
    const int64_t w = header->biWidth, h = std::abs(int64_t(header->biHeight));
    if (w < 1 || h < 1 || w > 65535 || h > 65535 || para.expand < 1 || para.expand > 3)
        return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    const uint64_t f = uint64_t(para.expand);
    // The text image is f * (w - 1) + 1 pixels wide, padded to four bytes a row: w 100 and f 2
    // give 199 pixels, (198 + 32) >> 3 is 28, and 28 bytes hold them. The height follows the same
    // rule without padding.
    const uint64_t stride = ((f * uint64_t(w - 1) + 32) >> 3) & ~uint64_t{3};
    const uint64_t size = stride * (f * uint64_t(h - 1) + 1);
    if (size > VUMOOCR_TEXTIMG_MAX_BYTES) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    *g = Geometry{int(w), int(h), int(f), size_t(size)};
    return 0;
}

uint32_t greyRoute(const BITMAPINFOHEADER* header, const uint8_t* bits, unsigned flags, uint8_t* out,
                   const TEXTIMG_PARA& para, const Geometry& g) {
    Owned<> grey;
    // Grey rows are padded to a multiple of 32 bytes, so a width of 100 takes 128 bytes a row.
    grey.p = static_cast<uint8_t*>(GR_MALLOC(size_t(g.h) * ((size_t(g.w) + 31) & ~size_t{31})));
    if (!grey.p) return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    if (const uint32_t r = vumo_ocr_BitmapToGrayImg(header, bits, grey.p)) return r;
    return vumo_ocr_GrayToTextImg(grey.p, unsigned(g.w), unsigned(g.h), int(flags), out, para);
}

// Luminance, red and green difference planes of the bitmap.
struct Planes {
    Owned<> p[3];
    uint32_t fill(const BITMAPINFOHEADER* header, const uint8_t* bits, int w, int h) {
        const size_t n = size_t(w) * h;
        // Zeroed because palette images fill the luminance plane alone; the two difference planes
        // then hold a constant 0 and add no range of their own to the flatness test.
        for (auto& plane : p)
            if (!(plane.p = static_cast<uint8_t*>(GR_CALLOC(n, 1)))) return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
        uint8_t* planes[3] = {p[0].p, p[1].p, p[2].p};
        return MakeTextImagePlanes(header, bits, planes);
    }
};

// labels and count are replaced as a pair. The filters do not put their own cleaned images into
// edge, so the threshold step gets the edge step's image together with the filtered labels.
struct Candidates {
    Owned<> edge; // one bit per pixel at the candidate-finding size
    Owned<LB> labels;
    uint16_t count = 0;
};

// Overlapping rectangles of the list become their union. noMemory is the code of a failed buffer.
uint32_t mergeOverlaps(LB* labels, uint16_t* count, uint32_t noMemory) {
    // A negative result means a failed buffer and becomes the caller's code; a positive one is
    // kept inside the error word.
    const int r = mergeOverlappingLabels(labels, count);
    if (r < 0) return noMemory;
    return r ? VUMOOCR_ERR_TEXTIMG | uint32_t(r) : 0;
}

// Ruled lines out, small flat components out (twice, around a merge of overlapping rectangles).
uint32_t cleanCandidates(const uint8_t* const* planes, int w, int h, Candidates& c, uint32_t mergeNoMemory) {
    Owned<> lineless;
    if (const int r = rmline(c.edge.p, w, h, c.labels.p, c.count, lineless.out(), 4.0, 4.0))
        return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
    Owned<LB> table;
    uint16_t count = 0;
    // Labelled afresh, because taking lines out can split or remove components and the old
    // rectangles would no longer fit the image.
    if (const int r = labelBinaryImage(lineless.p, w, h, table.out(), &count))
        return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
    Owned<> first;
    Owned<LB> firstLabels;
    uint16_t firstCount = 0;
    // The first round drops labels up to 100 in extent with a range of at most 70 in each plane.
    // The second, after the merge, goes up to 200 but asks for a range of at most 50, so a larger
    // piece has to be flatter to be dropped.
    if (rmsmllblF03(planes[0], planes[1], planes[2], lineless.p, w, h, table.p, count, 100, 70, first.out(),
                    firstLabels.out(), &firstCount, 0))
        return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    lineless.reset();
    table.reset();
    if (const uint32_t r = mergeOverlaps(firstLabels.p, &firstCount, mergeNoMemory)) return r;
    Owned<> second;
    Owned<LB> secondLabels;
    uint16_t secondCount = 0;
    if (rmsmllblF03(planes[0], planes[1], planes[2], first.p, w, h, firstLabels.p, firstCount, 200, 50,
                    second.out(), secondLabels.out(), &secondCount, 0))
        return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    // Ownership moves to c here; clearing secondLabels.p keeps its destructor from freeing the
    // table c now holds.
    c.labels.reset(secondLabels.p);
    secondLabels.p = nullptr;
    c.count = secondCount;
    return 0;
}

// Candidates by recognition: components that read as characters, their overlaps merged.
uint32_t checkedCandidates(const uint8_t* const* planes, int w, int h, const TEXTIMG_PARA& para,
                           Candidates& c) {
    Owned<> bits;
    Owned<LB> labels;
    uint16_t count = 0;
    if (const int r =
            excharlblF03(planes[0], planes[1], planes[2], c.edge.p, w, h, 0.75, para.width_coef,
                         para.niblack_k, c.labels.p, c.count, para.expand, bits.out(), labels.out(), &count))
        return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
    // Merged before the hand-over, so c keeps its old labels when this fails.
    if (const uint32_t r = mergeOverlaps(labels.p, &count, VUMOOCR_ERR_TEXTIMG_NOMEMORY)) return r;
    c.labels.reset(labels.p);
    labels.p = nullptr;
    c.count = count;
    return 0;
}

// All off by default; each form sets what it supports before calling binarise.
struct Binarisation {
    int edgeMask = 0, strokeEmphasis = 0, inversionOff = 0;
};

uint32_t binarise(const Planes& pl, const Candidates& c, const uint8_t* colour, const Geometry& g,
                  unsigned flags, const TEXTIMG_PARA& para, const Binarisation& b, uint8_t* out) {
    int ow = 0, oh = 0, t1, t2, t3, t4;
    const int r = lbl_otsu_masked_niblackF03(
        pl.p[0].p, pl.p[1].p, pl.p[2].p, c.edge.p, colour, g.w, 0.75, 0.0, para.niblack_k, g.h, g.f,
        c.labels.p, c.count, out, &ow, &oh, &t1, &t2, &t3, &t4, b.edgeMask, 0, b.inversionOff,
        b.strokeEmphasis, (flags & kBlocksOff) != 0, (flags & kNoiseRemoval) != 0);
    return r ? VUMOOCR_ERR_TEXTIMG | uint32_t(r) : 0;
}

// Checks shared by both forms; clears the text image. Returns 0 when the colour route may go on.
uint32_t colourRouteStart(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* out,
                          const TEXTIMG_PARA& para, Geometry* g, Planes* pl) {
    if (const uint32_t r = geometry(header, para, g)) return r;
    // Cleared before the depth test, so an unsupported depth leaves a blank image, while a size
    // error returns earlier with out untouched.
    std::memset(out, 0, g->size);
    const int depth = header->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return VUMOOCR_ERR_TEXTIMG_DEPTH;
    return pl->fill(header, bits, g->w, g->h);
}

} // namespace

extern "C" {

uint32_t BitmapToTextImg(const BITMAPINFOHEADER* header, const uint8_t* bits, const uint8_t* colour,
                         unsigned flags, uint8_t* out, int reduction, TEXTIMG_PARA para, int workers) {
    if (!header) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    if (!bits || !out) return VUMOOCR_ERR_TEXTIMG_NULL;
    Geometry g;
    // This route uses neither colour, reduction nor workers.
    if (flags & kGreyRoute) {
        if (const uint32_t r = geometry(header, para, &g)) return r;
        return greyRoute(header, bits, flags, out, para, g);
    }
    Planes pl;
    if (const uint32_t r = colourRouteStart(header, bits, out, para, &g, &pl)) return r;

    // Anything below 2, negative values included, means full size.
    const int K = reduction >= 2 ? reduction : 1;
    // Rounded up so that a partial block at the right or bottom still gets a pixel: width 101 with
    // K 2 gives 51.
    const int w2 = (g.w + K - 1) / K, h2 = (g.h + K - 1) / K;
    Planes small;
    const uint8_t* find[3] = {pl.p[0].p, pl.p[1].p, pl.p[2].p};
    if (K > 1) {
        for (int i = 0; i < 3; ++i) {
            small.p[i].p = static_cast<uint8_t*>(GR_MALLOC(size_t(w2) * h2));
            if (!small.p[i].p) return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
            // Takes the top left pixel of each K by K block without averaging. The index stays
            // inside the row: for width 101 and K 2 the last x, 50, reads column 100.
            for (int y = 0; y < h2; ++y)
                for (int x = 0; x < w2; ++x)
                    small.p[i].p[size_t(y) * w2 + x] = pl.p[i].p[size_t(K * y) * g.w + size_t(K * x)];
            find[i] = small.p[i].p;
        }
    }
    Candidates c;
    if (const int r = EdgeRectangleThread(find[0], find[1], w2, h2, c.edge.out(), c.labels.out(), &c.count,
                                          int(flags), workers))
        return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
    // The filters run at the size the candidates were found at, so their pixel limits cover K
    // times the page distance on reduced planes.
    if (const uint32_t r = (flags & kRecogCheck) ? checkedCandidates(find, w2, h2, para, c)
                                                 : cleanCandidates(find, w2, h2, c, VUMOOCR_ERR_NOMEMORY))
        return r;
    // binarise reads the full-size planes, so the edge image and the labels both have to be scaled
    // back first. The reduced planes are freed before it to lower peak memory.
    if (K > 1) {
        if (ExpandEdgeImage(&c.edge.p, w2, K, g.w, g.h)) return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
        ExpandEdgeLabel(c.labels.p, c.count, g.w, g.h, K);
        for (auto& plane : small.p)
            plane.reset();
    }
    Binarisation b;
    b.inversionOff = (flags & kDarkText) != 0;
    return binarise(pl, c, colour, g, flags, para, b, out);
}

uint32_t BitmapToTextImg2(const BITMAPINFOHEADER* header, const uint8_t* bits, unsigned flags, uint8_t* out,
                          int edgeMask, int, TEXTIMG_PARA para, int edgeOption) {
    if (!header) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    if (!bits || !out) return VUMOOCR_ERR_TEXTIMG_NULL;
    Geometry g;
    if (flags & kGreyRoute) {
        if (const uint32_t r = geometry(header, para, &g)) return r;
        return greyRoute(header, bits, flags, out, para, g);
    }
    Planes pl;
    if (const uint32_t r = colourRouteStart(header, bits, out, para, &g, &pl)) return r;
    Candidates c;
    if (const int r = EdgeRectangle2(pl.p[0].p, pl.p[1].p, g.w, g.h, c.edge.out(), c.labels.out(), &c.count,
                                     int(flags), edgeOption))
        return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
    const uint8_t* planes[3] = {pl.p[0].p, pl.p[1].p, pl.p[2].p};
    if (const uint32_t r = (flags & kRecogCheck)
                               ? checkedCandidates(planes, g.w, g.h, para, c)
                               : cleanCandidates(planes, g.w, g.h, c, VUMOOCR_ERR_TEXTIMG_NOMEMORY))
        return r;
    Binarisation b;
    b.edgeMask = edgeMask;
    b.strokeEmphasis = g_tb_binarization_stroke_emphasis;
    // Either the flag or the global set to exactly 1 turns inversion off.
    b.inversionOff = (flags & kDarkText) != 0 || g_tb_off_background_distinction == 1;
    return binarise(pl, c, nullptr, g, flags, para, b, out);
}

uint32_t MakeTextImagePlanes(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* const planes[3]) {
    const int depth = header->biBitCount;
    const int w = header->biWidth, h = int(std::abs(int64_t(header->biHeight)));
    uint8_t table[256];
    if (const uint32_t r = paletteLuminanceTable(header, bits, table)) return r;
    // DIB rows are padded to four bytes: 10 pixels at 24 bits need 30 bytes and take 32.
    const size_t stride = ((size_t(w) * depth + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bits + size_t(y) * stride;
        uint8_t *l = planes[0] + size_t(y) * w, *rd = planes[1] + size_t(y) * w,
                *gd = planes[2] + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            switch (depth) {
            case 1:
                // The leftmost pixel is the top bit of its byte.
                l[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // Even columns sit in the high half of the byte, odd ones in the low half.
                l[x] = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                l[x] = table[src[x]];
                break;
            default: {
                const int b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
                // The weights add up to 1024, so white gives (255 * 1024 + 512) >> 10, which is
                // 255 and cannot overflow the byte.
                l[x] = uint8_t((306 * r + 601 * g + 117 * b + 512) >> 10);
                // Halving keeps the difference in a byte: -255 gives 1, 0 gives 128 and 255 gives
                // 255.
                rd[x] = uint8_t((r - b) / 2 + 128);
                gd[x] = uint8_t((g - b) / 2 + 128);
            }
            }
        }
    }
    return 0;
}

int rmsmllblF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* bits, int w, int h,
                LB* labels, int count, int sizeLimit, int rangeLimit, uint8_t** outBits, LB** outLabels,
                uint16_t* outCount, int isolated) {
    const uint8_t* planes[3] = {p0, p1, p2};
    return removeSmallLabels(planes, 3, bits, w, h, labels, count, sizeLimit, rangeLimit, outBits, outLabels,
                             outCount, isolated, true);
}

int ExpandEdgeImage(uint8_t** bits, int smallW, int K, int w, int h) {
    // These one-bit rows are packed to whole bytes, without the four-byte padding of a DIB.
    const size_t stride = size_t(w + 7) / 8, smallStride = size_t(smallW + 7) / 8;
    auto* big = static_cast<uint8_t*>(GR_CALLOC(std::max<size_t>(stride * size_t(h), 1), 1));
    if (!big) return 1;
    const uint8_t* s = *bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stays inside the small image as long as its size was rounded up: for w 101 and K 2,
            // column 100 reads 50 of 51.
            const int sx = x / K, sy = y / K;
            if (s[size_t(sy) * smallStride + (sx >> 3)] & (0x80 >> (sx & 7)))
                big[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
    GR_FREE(*bits);
    *bits = big;
    return 0;
}

void ExpandEdgeLabel(LB* labels, int count, int w, int h, int K) {
    for (int i = 0; i < count; ++i) {
        LB& l = labels[i];
        l.xs = uint16_t(l.xs * K);
        l.ys = uint16_t(l.ys * K);
        // End coordinates are inclusive, so the end moves to the last pixel of its block: 3 to 5
        // with K 2 becomes 6 to 11. Where the last block is partial the clip applies: end 50 gives
        // 101, cut to 100 for w 101.
        l.xe = uint16_t(std::min((l.xe + 1) * K - 1, w - 1));
        l.ye = uint16_t(std::min((l.ye + 1) * K - 1, h - 1));
    }
}

int mergepbm3(const uint8_t* a, const uint8_t* b, const uint8_t* c, int w, int h, uint8_t** out) {
    // All inputs must share this packed size; the result belongs to the caller, who frees it with
    // GR_FREE.
    const size_t n = size_t(std::max((w + 7) / 8, 1)) * size_t(std::max(h, 0));
    *out = static_cast<uint8_t*>(GR_MALLOC(n ? n : 1));
    if (!*out) return 1;
    for (size_t i = 0; i < n; ++i)
        (*out)[i] = uint8_t(a[i] | b[i] | c[i]);
    return 0;
}

// Bits of a mask out b and c, then bits of d flip the outcome: a 1100, b 1010, c 0001 and d 1000
// give 0011 after the mask and 1011 at the end.
int mergepbm4(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, int w, int h,
              uint8_t** out) {
    const size_t n = size_t(std::max((w + 7) / 8, 1)) * size_t(std::max(h, 0));
    *out = static_cast<uint8_t*>(GR_MALLOC(n ? n : 1));
    if (!*out) return 1;
    for (size_t i = 0; i < n; ++i)
        (*out)[i] = uint8_t(((b[i] | c[i]) & ~a[i]) ^ d[i]);
    return 0;
}

} // extern "C"

uint32_t vumo_ocr_BitmapToTextImg(const BITMAPINFOHEADER* header, const uint8_t* bits, int flags,
                                  uint8_t* textImage, TEXTIMG_PARA para) {
    // BitmapToTextImg takes no lock itself, so this one is held until it returns.
    glyphread::EntryLock lock(glyphread::engineMutex());
    return BitmapToTextImg(header, bits, nullptr, unsigned(flags), textImage, 1, para, 1);
}
