/*
 * Makes a one-bit text image, enlarged by a whole factor, from a grey page. Strong edges are
 * thresholded and labelled, the components are filtered, and then either recognition or line
 * removal with further filtering decides which rectangles remain. Each remaining rectangle is
 * binarised on its own from the unsmoothed grey, with its own threshold, text polarity and window.
 * All rectangles are drawn into one image by setting bits only, so that image must be cleared
 * beforehand. Work buffers are owned by Buf, which releases them on each way out.
 */
#include "colour/textimage/GreyTextImage.h"

#include "api/Engine.h"
#include "colour/textimage/CandidateCheck.h"
#include "colour/textimage/Niblack.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstring>

namespace {

// Where one label's sub-pixels go: pixel (X, Y) of the enlarged grid, shifted by the origin.
struct Sink {
    // Borrowed from the caller; set only adds bits, so the memory has to start zeroed.
    uint8_t* bits;
    size_t stride;
    // In enlarged pixels, not source pixels: a label starting at column 10 with factor 3 has
    // originX = 30.
    int originX, originY;
    void set(int X, int Y) const {
        const int x = X - originX, y = Y - originY;
        bits[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
};

// Callees store their allocation straight into p, which must come from the GR_ allocator. Whoever
// frees p early must also null it, or the destructor frees it again; a copy would free it twice as
// well.
struct Buf {
    void* p = nullptr;
    ~Buf() {
        if (p) GR_FREE(p);
    }
    uint8_t* bytes() const { return static_cast<uint8_t*>(p); }
};

} // namespace

// Chooses the text polarity from the rectangle's frame, derives the window from the stroke width,
// then thresholds the interpolated sub-pixels. Returns 1 when memory or the stroke measurement
// fails; 0 also covers a rectangle in which nothing is drawn.
int binariseComponent(const uint8_t* g, int w, int h, int f, const LB& l, int t, int tUp, int tLow,
                      double widthCoef, double k, uint8_t* bits, size_t stride, int originX, int originY) {
    const Sink sink{bits, stride, originX, originY};
    const int x0 = l.xs, y0 = l.ys, x1 = std::min<int>(l.xe, w - 1), y1 = std::min<int>(l.ye, h - 1);
    if (x1 < x0 || y1 < y0) return 0;
    const int lw = x1 - x0 + 1, lh = y1 - y0 + 1;
    Buf mask, cells;
    mask.p = GR_CALLOC(size_t(lw) * lh, 1);
    cells.p = GR_CALLOC(size_t(lw) * lh, 1);
    if (!mask.p || !cells.p) return 1;
    auto G = [&](int x, int y) { return int(g[size_t(y) * w + x]); };
    int nDark = 0, nBright = 0;
    auto count = [&](int v) { (v <= t ? nDark : nBright)++; };
    for (int y = y0; y <= y1; ++y) {
        count(G(x0, y));
        count(G(x1, y));
    }
    for (int x = x0; x <= x1; ++x) {
        count(G(x, y0));
        count(G(x, y1));
    }
    // The frame is taken as mostly background, so the rarer side is the text: 30 dark against 50
    // bright means dark text. A tie counts as bright text.
    const bool dark = nDark < nBright;
    uint8_t* M = mask.bytes();
    uint8_t* E = cells.bytes();
    auto inText = [&](int v, int thr) { return dark ? v <= thr : v > thr; };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            M[size_t(y - y0) * lw + (x - x0)] = inText(G(x, y), t);
            if (x < x1 && y < y1) {
                const int thr = dark ? tUp : tLow;
                // A cell is worth binarising when any of its four corners passes the shifted
                // threshold. The last row and column start no cell and stay 0.
                E[size_t(y - y0) * lw + (x - x0)] = inText(G(x, y), thr) || inText(G(x + 1, y), thr) ||
                                                    inText(G(x, y + 1), thr) || inText(G(x + 1, y + 1), thr);
            }
        }
    int noStroke = 0, error = 0;
    const float sw = stroke_widthM05(M, lw, lh, &noStroke, &error);
    if (error) return 1;
    // Without a measurable stroke there is no window to derive, so the component is left blank and
    // the caller goes on.
    if (noStroke) return 0;
    const double v = double(sw * float(f)) * widthCoef;
    int win = int(v);
    if (win >= 15) win = int(1.2 * v);
    // The window is odd and at least 2 * f. With f = 3 and widthCoef 1.5, a stroke of 2 gives v =
    // 9 and window 9; a stroke of 4 gives v = 18, which is stretched to 21.
    win = std::max(win, 2 * f) | 1;
    const int winEff = std::max(win, 7);
    const int ff = f * f;
    // Local thresholds serve narrow windows and small components. Only a window of 30 or more on a
    // rectangle whose shorter side exceeds 100 enlarged pixels uses the single threshold t; with f
    // = 3 that side is at least 34 source pixels.
    if (win < 30 || std::min(lw, lh) * f <= 100) {
        Buf thresholds;
        thresholds.p = GR_CALLOC(size_t(lw) * lh, 1);
        if (!thresholds.p) return 1;
        uint8_t* T = thresholds.bytes();
        NIBLACK_COEF c{};
        c.expand = f;
        c.window = winEff;
        c.k = k;
        KEISU_Cal(&c);
        const bool closed = f == 3 && (winEff == 7 || winEff == 9 || winEff == 11 || winEff == 13);
        auto cell = [&](int x, int y) {
            return x >= x0 && y >= y0 && x < x1 && y < y1 && E[size_t(y - y0) * lw + (x - x0)];
        };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // A pixel needs a threshold only if one of the four cells meeting at it is marked.
                // The interpolation below reads just the corners of marked cells, so it never
                // meets an unfilled entry.
                if (!cell(x - 1, y - 1) && !cell(x, y - 1) && !cell(x - 1, y) && !cell(x, y)) continue;
                unsigned thr = 0;
                if (closed)
                    NiblackCal150(g, w, h, x, y, &thr, c);
                else
                    NiblackCalNorm(g, w, h, x, y, &thr, c);
                // Thresholds outside the grey range would wrap in the byte map.
                T[size_t(y - y0) * lw + (x - x0)] = uint8_t(std::clamp(int(thr), 0, 255));
            }
        auto D = [&](int x, int y) { return G(x, y) - int(T[size_t(y - y0) * lw + (x - x0)]); };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (!E[size_t(y - y0) * lw + (x - x0)]) continue;
                const int d00 = D(x, y), d10 = D(x + 1, y), d01 = D(x, y + 1), d11 = D(x + 1, y + 1);
                for (int i = 0; i <= f; ++i)
                    for (int j = 0; j <= f; ++j) {
                        // The differences are scaled by f * f; here d10 is the right neighbour and
                        // d01 the one below.
                        const int V = d00 * ff + i * f * (d01 - d00) + j * f * (d10 - d00) +
                                      i * j * (d00 - d01 - d10 + d11);
                        // The two tests are exact complements, split one grey level above the
                        // threshold. With f = 2, d00 = 0, d10 = 3, i = 0 and j = 1, V is 6, not
                        // below 4, so it is bright; d10 = 1 gives V = 2, dark.
                        if (dark ? V < ff : V >= ff) sink.set(x * f + j, y * f + i);
                    }
            }
    } else {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int g00 = G(x, y), g10 = G(x + 1, y), g01 = G(x, y + 1), g11 = G(x + 1, y + 1);
                for (int i = 0; i <= f; ++i)
                    for (int j = 0; j <= f; ++j) {
                        // Here the grey value itself is interpolated and compared with t, for
                        // every cell. With f = 2, g00 = 100, g10 = 103, i = 0 and j = 1, V / 4 =
                        // 406 / 4 = 101, which is dark for t = 101.
                        const int V = g00 * ff + i * f * (g01 - g00) + j * f * (g10 - g00) +
                                      i * j * (g00 - g01 - g10 + g11);
                        if (dark ? V / ff <= t : V / ff > t) sink.set(x * f + j, y * f + i);
                    }
            }
    }
    return 0;
}

namespace {

int binariseLabel(const uint8_t* g, int w, int h, int f, const LB& l, double ratio, double widthCoef,
                  double k, const Sink& sink) {
    const int x0 = l.xs, y0 = l.ys, x1 = std::min<int>(l.xe, w - 1), y1 = std::min<int>(l.ye, h - 1);
    // Tested here as well as in binariseComponent, because the threshold is computed over the
    // rectangle first.
    if (x1 < x0 || y1 < y0) return 0;
    int tUp = 0, tLow = 0;
    const int t = threshold_otsu_area_shift14(g, w, 0, x0, y0, x1, ratio, y1, &tUp, &tLow);
    return binariseComponent(g, w, h, f, l, t, tUp, tLow, widthCoef, k, sink.bits, sink.stride, sink.originX,
                             sink.originY);
}

} // namespace

extern "C" {

int lbl_otsu_masked_niblackT05(const uint8_t* grey, int w, int h, int f, const LB* labels, int count,
                               double ratio, double widthCoef, double k, uint8_t* textImage, int* outWidth,
                               int* outHeight, int* t1, int* t2, int* t3, int* t4) {
    const int W = (w - 1) * f + 1;
    *outWidth = W;
    *outHeight = (h - 1) * f + 1;
    const Sink sink{textImage, size_t((W + 31) / 32) * 4, 0, 0};
    // Overlapping rectangles add their black pixels together. A failure stops at once and leaves
    // the earlier labels drawn.
    for (int n = 0; n < count; ++n)
        if (binariseLabel(grey, w, h, f, labels[n], ratio, widthCoef, k, sink)) return 1;
    *t1 = *t2 = *t3 = *t4 = 0;
    return 0;
}

int one_lbl_otsu_masked_niblackT05(const uint8_t* grey, int w, int h, int f, const LB* label, uint8_t** out,
                                   double ratio, double widthCoef, double k, int* outWidth, int* outHeight) {
    *out = nullptr;
    const int W = (label->xe - label->xs) * f + 1, H = (label->ye - label->ys) * f + 1;
    *outWidth = W;
    *outHeight = H;
    // Rows are padded to whole bytes here, not to four bytes as in the page image. Columns 10 to
    // 20 with f = 3 give W = 31 and 4 bytes. On success the caller owns the image.
    const size_t stride = size_t(W + 7) / 8;
    auto* image = static_cast<uint8_t*>(GR_CALLOC(stride * size_t(H), 1));
    if (!image) return 1;
    const Sink sink{image, stride, label->xs * f, label->ys * f};
    if (binariseLabel(grey, w, h, f, *label, ratio, widthCoef, k, sink)) {
        GR_FREE(image);
        return 1;
    }
    *out = image;
    return 0;
}

} // extern "C"

namespace {

// Labels a binary image; "no component" is an empty table.
uint32_t label(const uint8_t* bits, int w, int h, LB** table, uint16_t* count) {
    const int r = labelBinaryImage(bits, w, h, table, count);
    return r ? (VUMOOCR_ERR_TEXTIMG | uint32_t(r)) : 0;
}

uint32_t greyToTextImage(const uint8_t* grey, int w, int h, int flags, uint8_t* textImage,
                         const TEXTIMG_PARA& para) {
    const int f = para.expand;
    Buf packed;
    packed.p = GR_MALLOC(size_t(w) * h);
    if (!packed.p) return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    const size_t srcStride = (size_t(w) + 3) & ~size_t{3};
    // The steps below index pixels as y * w, so the row padding has to go.
    for (int y = 0; y < h; ++y)
        std::memcpy(packed.bytes() + size_t(y) * w, grey + y * srcStride, size_t(w));
    Buf edge;
    {
        Buf smooth;
        const uint8_t* src = packed.bytes();
        if (flags & VUMOOCR_TEXTIMG_MEDIAN) {
            if (SmoothingMedian(src, w, h, reinterpret_cast<uint8_t**>(&smooth.p)))
                return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
            // The smoothed copy only feeds the edge operator; thresholds and binarisation keep
            // using the packed original.
            src = smooth.bytes();
        }
        uint64_t zero = 0;
        if (edgeOperatorForFlags(flags)(src, w, h, reinterpret_cast<uint8_t**>(&edge.p), &zero))
            return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    }
    // The floor of 100 keeps faint edges from becoming components: an Otsu result of 40 is raised
    // to 100, one of 130 stands.
    const int threshold = std::max(threshold_otsu(edge.bytes(), w, h, nullptr, nullptr), 100);
    Buf bits;
    if (binarize_r(edge.bytes(), w, h, threshold, reinterpret_cast<uint8_t**>(&bits.p)))
        return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    // Released early to keep the peak memory down on large pages.
    GR_FREE(edge.p);
    edge.p = nullptr;

    Buf table;
    uint16_t count = 0;
    if (const uint32_t r = label(bits.bytes(), w, h, reinterpret_cast<LB**>(&table.p), &count)) return r;
    Buf cleaned, kept;
    uint16_t keptCount = 0;
    if (rmsmllbl91(packed.bytes(), bits.bytes(), w, h, static_cast<LB*>(table.p), count, 20, 50,
                   reinterpret_cast<uint8_t**>(&cleaned.p), reinterpret_cast<LB**>(&kept.p), &keptCount, 0))
        return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    GR_FREE(bits.p);
    bits.p = nullptr;
    GR_FREE(table.p);
    table.p = nullptr;

    auto merge = [](LB* labels, uint16_t* n) -> uint32_t {
        // Merging shrinks the table in place and updates the count. A negative result is reported
        // as lack of memory, a positive one is passed on inside the text image code.
        const int r = mergeOverlappingLabels(labels, n);
        if (r < 0) return VUMOOCR_ERR_NOMEMORY;
        return r ? VUMOOCR_ERR_TEXTIMG | uint32_t(r) : 0;
    };
    Buf labels5;
    uint16_t count5 = 0;
    if (flags & VUMOOCR_TEXTIMG_RECOG_CHECK) {
        // Candidates by recognition.
        Buf checkedBits;
        if (const int r =
                excharlbl(packed.bytes(), cleaned.bytes(), w, h, static_cast<LB*>(kept.p), keptCount, 0.75,
                          para.width_coef, para.niblack_k, f, reinterpret_cast<uint8_t**>(&checkedBits.p),
                          reinterpret_cast<LB**>(&labels5.p), &count5))
            return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
        if (const uint32_t r = merge(static_cast<LB*>(labels5.p), &count5)) return r;
    } else {
        Buf lineless;
        if (rmline(cleaned.bytes(), w, h, static_cast<LB*>(kept.p), keptCount,
                   reinterpret_cast<uint8_t**>(&lineless.p), 4.0, 4.0))
            return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
        GR_FREE(cleaned.p);
        cleaned.p = nullptr;
        GR_FREE(kept.p);
        kept.p = nullptr;
        // Taking lines out can split or remove components, so the old table no longer fits and the
        // image is labelled anew.
        if (const uint32_t r = label(lineless.bytes(), w, h, reinterpret_cast<LB**>(&table.p), &count))
            return r;
        Buf bits3, labels3;
        uint16_t count3 = 0;
        if (rmsmllbl91(packed.bytes(), lineless.bytes(), w, h, static_cast<LB*>(table.p), count, 100, 70,
                       reinterpret_cast<uint8_t**>(&bits3.p), reinterpret_cast<LB**>(&labels3.p), &count3, 0))
            return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
        auto* lb = static_cast<LB*>(labels3.p);
        // Merged before the last filter, which therefore judges the joined rectangles and not
        // their parts.
        if (const uint32_t r = merge(lb, &count3)) return r;
        Buf bits5;
        if (rmsmllbl91(packed.bytes(), bits3.bytes(), w, h, lb, count3, 200, 50,
                       reinterpret_cast<uint8_t**>(&bits5.p), reinterpret_cast<LB**>(&labels5.p), &count5, 0))
            return VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    }

    int ow = 0, oh = 0, t1, t2, t3, t4;
    if (const int r = lbl_otsu_masked_niblackT05(packed.bytes(), w, h, f, static_cast<LB*>(labels5.p), count5,
                                                 0.75, para.width_coef, para.niblack_k, textImage, &ow, &oh,
                                                 &t1, &t2, &t3, &t4))
        return VUMOOCR_ERR_TEXTIMG | uint32_t(r);
    return 0;
}

} // namespace

uint32_t vumo_ocr_GrayToTextImg(const uint8_t* grey, unsigned width, unsigned height, int flags,
                                uint8_t* textImage, TEXTIMG_PARA para) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!grey || !textImage) return VUMOOCR_ERR_TEXTIMG_NULL;
    // Labels carry 16-bit coordinates.
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || para.expand < 1 || para.expand > 3)
        return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    const uint64_t f = uint64_t(para.expand);
    // Equals the ((W + 31) / 32) * 4 used when drawing: width 100 and f = 3 give 329 >> 3 = 41,
    // cut to 40 bytes. The caller's buffer must hold this stride times the enlarged height.
    const uint64_t stride = ((f * (width - 1) + 32) >> 3) & ~uint64_t{3};
    const uint64_t size = stride * (f * (height - 1) + 1);
    if (size > VUMOOCR_TEXTIMG_MAX_BYTES) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    // Drawing only sets bits, and a page without components must come out blank.
    std::memset(textImage, 0, size_t(size));
    return greyToTextImage(grey, int(width), int(height), flags, textImage, para);
}
