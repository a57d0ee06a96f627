/*
 * Recognises a single character either from a grey cut of the bitmap or from a binary text image.
 * ocr_gray_text_init binds two libraries into one process-wide state; ocr_gray_text_set_tables
 * must follow it, because init begins by releasing whatever was bound, tables included.
 * ocr_gray_char then cuts and enlarges the character, chooses the path from mode, height and grey
 * histograms, and calls vumo_ocr_char. On the grey path the cut stays published in the shared
 * state during that call, which is where grayOneCharRecog finds its pixels. Further functions
 * convert between bit and byte images and scale rectangles.
 */
#include "regions/graytext/GrayRecog.h"

#include "api/Results.h"
#include "colour/recognize/ColourUtil.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using glyphread::compat::fromFarProc;

// The classifier gets code and score arrays of this length, however few candidates the caller
// supplies.
constexpr int kClassifierSlots = 30;
constexpr int kReturnedCandidates = 10;
constexpr uint32_t kNoMemory = 0x60001u;

// Process-wide bindings and state of the recogniser (unguarded: one grey recognition at a time).
struct Bindings {
    HMODULE classifier = nullptr;
    HMODULE image = nullptr;
    GRAY_INIT_MQDF initMqdf = nullptr;
    GRAY_RELEASE release = nullptr;
    GRAY_RECOG_ONE recogOne = nullptr;
    GRAY_RECOG_GRAYBIN1 recogGrayBin1 = nullptr;
    GRAY_SET_RANGE setRange = nullptr;
    FARPROC zoom = nullptr;
    FARPROC edges = nullptr;
    FARPROC strokes = nullptr;
    float* sizeRatio = nullptr;
    int32_t* classIndex = nullptr;
    // 1 or the caller's mode during a grey recognition, 0 after it, 2 once the binary path or a
    // release has run.
    int running = 0;
    // Borrowed, not owned: it points at a local record of the running call and is cleared before
    // that record goes.
    const GRAY_PARAM* published = nullptr;
};

Bindings& state() {
    static Bindings b;
    return b;
}

// The function pointers lead into the libraries unloaded here, so the whole structure is reset
// with them and only running survives. The two tables belong to the state and are freed as well.
void unbind(Bindings& b) {
    if (b.classifier) FreeLibrary(b.classifier);
    if (b.image) FreeLibrary(b.image);
    GR_FREE(b.sizeRatio);
    GR_FREE(b.classIndex);
    const int running = b.running;
    b = Bindings{};
    b.running = running;
}

struct Histogram {
    int bins[256] = {};
    int low = -1, high = -1, peak = -1;
    // Must run before low, high, peak or empty() are read. Averaging over five levels in whole
    // numbers removes sparse ones: a lone count of 4 becomes 0 everywhere, except in the two
    // levels at either end, which keep their counts. If nothing is left, peak stays -1.
    void finish() {
        int smooth[256];
        for (int i = 0; i < 256; ++i) {
            if (i < 2 || i > 253) {
                smooth[i] = bins[i];
                continue;
            }
            smooth[i] = (bins[i - 2] + bins[i - 1] + bins[i] + bins[i + 1] + bins[i + 2]) / 5;
        }
        std::memcpy(bins, smooth, sizeof(bins));
        int best = 0;
        for (int i = 0; i < 256; ++i) {
            if (!bins[i]) continue;
            if (low < 0) low = i;
            high = i;
            if (bins[i] > best) {
                best = bins[i];
                peak = i;
            }
        }
    }
    bool empty() const { return peak < 0; }
};

// The answer when `a` (the histogram with the lower peak) meets `b` early enough with enough mass.
int separates(const Histogram& a, const Histogram& b) {
    // Histograms that do not overlap, or whose peaks lie 200 or more levels apart, give 0.
    if (a.high <= b.low || b.peak - a.peak >= 200) return 0;
    int meet = a.high + 1;
    // Looks upwards from a's peak for the first level where b is at least as frequent. Without
    // one, meet stays at a.high + 1, which can be 256 and is therefore capped in the sum below.
    for (int level = a.peak; level <= a.high; ++level)
        if (b.bins[level] >= a.bins[level]) {
            meet = level;
            break;
        }
    if (meet < b.low) return 0;
    long long massB = 0, massA = 0;
    for (int level = b.low; level <= std::min(meet, 255); ++level) {
        massB += b.bins[level];
        massA += a.bins[level];
    }
    if (massA == 0) return massB > 0 ? 1 : 0;
    // Compares the masses from b.low to meet: 20 against 100 gives 0.2 and the answer 1, 10
    // against 100 gives 0.
    return double(massB) / double(massA) >= 0.17 ? 1 : 0;
}

// Rows are padded to 32 bits: width 32 takes 4 bytes, width 33 takes 8.
int rowBytes32(int width) {
    return (width + 31) / 32 * 4;
}

// The character's rectangle one pixel wider and higher, within the bitmap; false when it is empty.
bool cutRect(const BITMAPINFO* dib, const VUMOOCR_AREA* rect, VUMOOCR_AREA* out) {
    if (!dib || !rect || rect->right < rect->left || rect->bottom < rect->top) return false;
    const int w = dib->bmiHeader.biWidth, h = std::abs(int(dib->bmiHeader.biHeight));
    if (rect->right >= w || rect->bottom >= h) return false;
    *out = VUMOOCR_AREA{rect->left, rect->top, uint16_t(std::min(rect->right + 1, w - 1)),
                        uint16_t(std::min(rect->bottom + 1, h - 1))};
    return true;
}

// The grey recognition's buffers, released on every path.
struct Prepared {
    GRAY_PARAM record{};
    VUMOOCR_IMAGE binary{};
    ~Prepared() {
        GR_FREE(record.grey);
        GR_FREE(record.stroke);
        GR_FREE(binary.bits);
    }
};

} // namespace

GR_BEGIN_C

uint32_t ocr_gray_text_init(int a, int b, int c) {
    ocr_gray_text_release();
    Bindings& s = state();
    s.classifier = LoadLibrary("DualEigen1.dll");
    if (!s.classifier) return GRAY_ERR_CLASSIFIER_MODULE;
    s.image = LoadLibrary("ImageBase.dll");
    if (!s.image) {
        FreeLibrary(s.classifier);
        s.classifier = nullptr;
        return GRAY_ERR_IMAGE_MODULE;
    }
    s.initMqdf = fromFarProc<GRAY_INIT_MQDF>(GetProcAddress(s.classifier, "init_MQDF"));
    s.release = fromFarProc<GRAY_RELEASE>(GetProcAddress(s.classifier, "release"));
    s.recogOne = fromFarProc<GRAY_RECOG_ONE>(GetProcAddress(s.classifier, "recogonechar"));
    s.recogGrayBin1 = fromFarProc<GRAY_RECOG_GRAYBIN1>(GetProcAddress(s.classifier, "recogonechar_graybin1"));
    s.setRange = fromFarProc<GRAY_SET_RANGE>(GetProcAddress(s.classifier, "set_range_JP"));
    s.zoom = GetProcAddress(s.image, "Zoom");
    s.edges = GetProcAddress(s.image, "EdgeImageExtraction_rate");
    s.strokes = GetProcAddress(s.image, "StrokeGeneration");
    const bool bound = s.initMqdf && s.release && s.recogOne && s.recogGrayBin1 && s.setRange && s.zoom &&
                       s.edges && s.strokes;
    // initMqdf runs only when all entry points were found, and 0 is its failure answer. Either
    // failure undoes the binding completely.
    if (!bound || s.initMqdf(a, b, c, 0) == 0) {
        ocr_gray_text_release();
        return GRAY_ERR_OFF;
    }
    return 0;
}

uint32_t ocr_gray_text_release(void) {
    Bindings& s = state();
    // The classifier's own release has to run while its library is still loaded, hence before
    // unbind.
    if (s.release) s.release();
    unbind(s);
    s.running = 2;
    return 0;
}

int ocr_gray_text_ready(void) {
    // Stays 0 after a successful init until both tables have been set.
    const Bindings& s = state();
    return s.initMqdf && s.release && s.recogOne && s.setRange && s.zoom && s.edges && s.strokes &&
                   s.sizeRatio && s.classIndex
               ? 1
               : 0;
}

// Takes ownership of both blocks, which later go to GR_FREE. The comparisons let a caller pass a
// table already held without it being freed; nullptr drops a table and makes ocr_gray_text_ready
// answer 0.
void ocr_gray_text_set_tables(float* sizeRatio, int32_t* classIndex) {
    Bindings& s = state();
    if (s.sizeRatio != sizeRatio) GR_FREE(s.sizeRatio);
    if (s.classIndex != classIndex) GR_FREE(s.classIndex);
    s.sizeRatio = sizeRatio;
    s.classIndex = classIndex;
}

int ocr_gray_running_flag(void) {
    return state().running;
}

uint32_t setSingleCharAttr(const uint32_t* attribute) {
    const Bindings& s = state();
    if (!s.setRange) return GRAY_ERR_NOT_READY;
    if (!attribute) return 0;
    const uint32_t a = *attribute;
    // Single bits are passed as 0 or 1, masks as 1 when any of their bits is set: 0x80002 gives 0,
    // 1, 1, 0, 0, 0. A null attribute has already returned 0 and left the range as it was.
    s.setRange(int(a & 1), int((a >> 19) & 1), (a & 0x82) ? 1 : 0, (a & 0x104) ? 1 : 0, int((a >> 6) & 1),
               (a & 0xC30) ? 1 : 0, attribute);
    return 0;
}

int gray_range_value(uint32_t k) {
    if (k == 0x8FFFF) return 63;
    if (k == 0xFFFF) return 61;
    if (!(k & 0x813CF)) return 0;
    // The shift moves bit 19 to bit 1, so 0x80001 gives 1 | 0 | 2 = 3. The early returns agree
    // with this formula: 0x8FFFF gives 1 | 60 | 2 = 63.
    return int((k & 1) | ((k & 0x13CE) ? 60 : 0) | ((k >> 18) & 2));
}

int grayOneCharRecog1(GRAY_CANDIDATE* candidates, int count, int* status, const GRAY_PARAM* param,
                      uint32_t kind) {
    const Bindings& s = state();
    // Status 0 means success and 8 failure. The return value alone cannot tell them apart when
    // count is 0, as both then give 0.
    if (status) *status = 0;
    if (!candidates || !param || !param->grey || count < 0) {
        if (status) *status = 8;
        return 0;
    }
    int32_t codes[kClassifierSlots] = {}, scores[kClassifierSlots] = {};
    const int n = std::min(count, kClassifierSlots);
    for (int i = 0; i < n; ++i) {
        codes[i] = candidates[i].code;
        scores[i] = candidates[i].score;
    }
    const int range = gray_range_value(kind);
    // Counts as failure unless one of the two calls below replaces it.
    int answer = 1;
    // The classifier gets both images when there is a stroke image; cuts made by grayOneCharRecog
    // have none and take the grey-only call.
    if (param->stroke && s.recogGrayBin1)
        answer =
            s.recogGrayBin1(param->grey, param->width, param->height, param->stroke, param->strokeWidth,
                            param->strokeHeight, &param->charRect, &param->imageRect, codes, scores, range);
    else if (s.recogOne)
        answer = s.recogOne(param->grey, param->width, param->height, codes, scores, range);
    if (answer != 0) {
        if (status) *status = 8;
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        candidates[i].code = uint16_t(codes[i]);
        // A score that comes out as 0 is raised to 1 below, because a return of 0 stands for
        // failure.
        const uint16_t score = uint16_t(scores[i] * 50);
        candidates[i].score = score == 0 ? 1 : score;
    }
    return n > 0 ? candidates[0].score : 0;
}

int grayOneCharRecog(int xs, int ys, int xe, int ye, GRAY_CANDIDATE* candidates, int count, int* status,
                     uint32_t kind) {
    // Coordinates refer to the published image and are inclusive at both ends. Outside a grey
    // recognition nothing is published and the call fails with status 8.
    const GRAY_PARAM* p = state().published;
    if (!p || !p->grey || xs < 0 || ys < 0 || xe < xs || ye < ys || xe >= p->width || ye >= p->height) {
        if (status) *status = 8;
        return 0;
    }
    // A shallow copy: grey is replaced and stroke cleared, so the new grey block is all it owns
    // and all that is freed.
    GRAY_PARAM cut = *p;
    const int w = xe - xs + 1, h = ye - ys + 1;
    cut.grey = static_cast<uint8_t*>(GR_MALLOC(size_t(w) * size_t(h)));
    if (!cut.grey) {
        if (status) *status = 8;
        return 0;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(cut.grey + size_t(y) * w, p->grey + size_t(ys + y) * p->width + xs, size_t(w));
    cut.width = w;
    cut.height = h;
    cut.stroke = nullptr;
    const int r = grayOneCharRecog1(candidates, count, status, &cut, kind);
    GR_FREE(cut.grey);
    return r;
}

uint32_t grayOneCharRecog_entry1(const uint8_t* grey, int width, int height, const VUMOOCR_AREA* rect,
                                 GRAY_CANDIDATE* candidates, int* count, int* status, uint32_t kind) {
    if (!ocr_gray_text_ready()) return GRAY_ERR_NOT_READY;
    if (!grey || !rect || !candidates || !count || rect->right < rect->left || rect->bottom < rect->top ||
        rect->right >= width || rect->bottom >= height)
        return VUMOOCR_ERR_NULL;
    Bindings& s = state();
    GRAY_PARAM record{};
    const int w = rect->right - rect->left + 1, h = rect->bottom - rect->top + 1;
    record.grey = static_cast<uint8_t*>(GR_MALLOC(size_t(w) * size_t(h)));
    if (!record.grey) return kNoMemory;
    for (int y = 0; y < h; ++y)
        std::memcpy(record.grey + size_t(y) * w, grey + size_t(rect->top + y) * width + rect->left,
                    size_t(w));
    record.width = w;
    record.height = h;
    record.charRect = {0, 0, uint16_t(w - 1), uint16_t(h - 1)};
    record.imageRect = record.charRect;
    s.running = 1;
    s.published = &record;
    GRAY_CANDIDATE work[kClassifierSlots] = {};
    // Up to 30 candidates go in and at most 10 come back: a count of 25 is classified as 25 and
    // returned as 10. A negative count copies nothing and makes grayOneCharRecog1 report status 8,
    // while this function still returns 0.
    const int n = std::min(*count, kClassifierSlots);
    std::copy(candidates, candidates + std::max(n, 0), work);
    grayOneCharRecog1(work, n, status, &record, kind);
    const int back = std::min(n, kReturnedCandidates);
    std::copy(work, work + std::max(back, 0), candidates);
    *count = std::max(back, 0);
    s.running = 0;
    // Withdrawn before the free, so that grayOneCharRecog cannot find a freed image.
    s.published = nullptr;
    GR_FREE(record.grey);
    return 0;
}

int use_graydic(const uint8_t* grey, int width, int height, const uint8_t* binary, int rowBytes) {
    if (!grey || !binary || width <= 0 || height <= 0 || rowBytes * 8 < width) return 0;
    Histogram k, w;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x 10 is bit 5 of byte 1. A set bit is black.
            const bool black = (binary[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            (black ? k : w).bins[grey[size_t(y) * width + x]]++;
        }
    k.finish();
    w.finish();
    if (k.empty() || w.empty()) return 0;
    // Passing the histogram with the lower peak first lets light characters on a dark ground be
    // compared the same way.
    return k.peak < w.peak ? separates(k, w) : separates(w, k);
}

int gray_char_choose_path(int mode, int height, const uint8_t* grey, int width, int imageHeight,
                          const uint8_t* binary, int rowBytes) {
    // Mode 2 forces the binary path and other non-zero modes the grey one; only mode 0 looks at
    // the image.
    if (mode == 2) return 0;
    if (mode != 0) return 1;
    // ocr_gray_char measures the height in an image enlarged twice. From 59 up the answer is
    // binary, below 28 it is grey, and 28 ... 58 is left to the histograms.
    if (height >= 30 * 2 - 1) return 0;
    if (height < 14 * 2) return 1;
    return use_graydic(grey, width, imageHeight, binary, rowBytes);
}

int GetChannel(const BITMAPINFO* dib, int type, const VUMOOCR_AREA* rect, uint8_t** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!dib || type < 0 || type > 3) return 0;
    const int bits = dib->bmiHeader.biBitCount;
    if (bits != 24 && bits != 32) return 0;
    const int w = dib->bmiHeader.biWidth, h = std::abs(int(dib->bmiHeader.biHeight));
    const VUMOOCR_AREA a = rect ? *rect : VUMOOCR_AREA{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
    if (w <= 0 || h <= 0 || a.right < a.left || a.bottom < a.top || a.right >= w || a.bottom >= h) return 0;
    const int cw = a.right - a.left + 1, ch = a.bottom - a.top + 1, step = bits / 8;
    auto* grey = static_cast<uint8_t*>(GR_MALLOC(size_t(cw) * size_t(ch)));
    if (!grey) return 0;
    for (int y = 0; y < ch; ++y) {
        const uint8_t* row = GetLinePointer(dib, a.top + y);
        for (int x = 0; x < cw; ++x) {
            const uint8_t* p = row + size_t(a.left + x) * step; // blue, green, red from the low byte up
            // Types 1, 2 and 3 read p[2], p[1] and p[0], that is red, green and blue. Type 0 is
            // their mean: 30, 60 and 90 give 60.
            grey[size_t(y) * cw + x] = type == 0 ? uint8_t((p[0] + p[1] + p[2]) / 3) : p[3 - type];
        }
    }
    *out = grey;
    return 1;
}

// The record is overwritten without freeing anything, so it must own no buffers on entry; on
// success the new grey block belongs to it.
uint32_t GetCutImageGrayArray1(const BITMAPINFO* dib, const VUMOOCR_AREA* rect, GRAY_PARAM* record) {
    VUMOOCR_AREA a{};
    if (!record || !cutRect(dib, rect, &a)) return VUMOOCR_ERR_NULL;
    *record = GRAY_PARAM{};
    if (!GetChannel(dib, 0, &a, &record->grey)) return kNoMemory;
    record->width = a.right - a.left + 1;
    record->height = a.bottom - a.top + 1;
    record->charRect = {0, 0, uint16_t(record->width - 1), uint16_t(record->height - 1)};
    record->imageRect = record->charRect;
    return 0;
}

uint32_t GetCutImageGrayArray(const BITMAPINFO* dib, const VUMOOCR_AREA* rect, int factor, GRAY_PARAM* record,
                              VUMOOCR_IMAGE* binary) {
    if (!binary || factor < 1) return VUMOOCR_ERR_NULL;
    *binary = VUMOOCR_IMAGE{};
    const Bindings& s = state();
    const auto zoom = fromFarProc<GRAY_ZOOM>(s.zoom);
    const auto edges = fromFarProc<GRAY_EDGES>(s.edges);
    const auto strokes = fromFarProc<GRAY_STROKES>(s.strokes);
    if (!zoom || !edges || !strokes) return GRAY_ERR_NOT_READY;
    if (uint32_t r = GetCutImageGrayArray1(dib, rect, record)) return r;
    const int w = record->width, h = record->height;
    // cutRect added a column and a row, which the - 1 takes off again: a character 20 wide is cut
    // 21 wide and becomes 40 with factor 2. At the bitmap's edge nothing was added and the result
    // is 38. A cut one pixel wide still yields 1.
    const int W = std::max(1, (w - 1) * factor), H = std::max(1, (h - 1) * factor);
    const size_t n = size_t(w) * size_t(h), N = size_t(W) * size_t(H);
    auto* edge = static_cast<uint8_t*>(GR_MALLOC(n));
    auto* stroke = static_cast<uint8_t*>(GR_MALLOC(n));
    // Stored in the record at once, so the record's owner frees it even when a later step fails;
    // the local blocks go through release.
    record->stroke = static_cast<uint8_t*>(GR_MALLOC(N));
    auto* grey = static_cast<uint8_t*>(GR_MALLOC(N));
    auto release = [&](uint32_t r) {
        GR_FREE(edge);
        GR_FREE(stroke);
        GR_FREE(grey);
        return r;
    };
    if (!edge || !stroke || !record->stroke || !grey) return release(kNoMemory);
    int first = 0, second = 0;
    // strokes takes first and second from edges, so this order is fixed; the first non-zero answer
    // ends the chain.
    if (edges(record->grey, w, h, edge, &first, &second) != 0 ||
        strokes(edge, w, h, first, second, stroke) != 0 || zoom(stroke, w, h, record->stroke, W, H) != 0 ||
        zoom(record->grey, w, h, grey, W, H) != 0)
        return release(GRAY_ERR_OFF);
    // Scaling can produce values in between, so the stroke image is brought back to 0 and 255; 128
    // itself becomes 0.
    for (size_t i = 0; i < N; ++i)
        record->stroke[i] = record->stroke[i] > 128 ? 255 : 0;
    uint8_t* bits = nullptr;
    if (!gray8bit2bin1bit_32(record->stroke, W, H, 128, &bits)) return release(kNoMemory);
    GR_FREE(record->grey);
    record->grey = grey;
    // release holds grey by reference, so clearing it keeps the final release(0) from freeing the
    // block the record now owns.
    grey = nullptr;
    record->width = record->strokeWidth = W;
    record->height = record->strokeHeight = H;
    record->charRect = record->imageRect = {0, 0, uint16_t(W - 1), uint16_t(H - 1)};
    binary->rowBytes = uint16_t(rowBytes32(W));
    binary->rows = uint16_t(H);
    binary->bits = bits;
    binary->area = record->charRect;
    return release(0);
}

uint32_t most_freq_height_estimation(int* height, const VUMOOCR_IMAGE* image) {
    if (!height || !image || !image->bits) return VUMOOCR_ERR_NULL;
    *height = 0;
    LB* labels = nullptr;
    uint16_t count = 0;
    // The width passed is that of the padded row, whose padding bits gray8bit2bin1bit_32 leaves at
    // 0.
    int32_t code = GetLabelData(&labels, &count, image->bits, image->rowBytes * 8, image->rows,
                                image->rowBytes, nullptr, nullptr, nullptr);
    if (code) {
        GR_FREE(labels);
        return MakeErrCode(&code, 0x20000);
    }
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    code = size_histo_LB(labels, count, &histogram, &largest, &peak, 1);
    GR_FREE(labels);
    if (code) {
        GR_FREE(histogram);
        return MakeErrCode(&code, 0x30000);
    }
    int lower = 0, upper = 0, error = 0;
    *height = most_freq3(histogram, largest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    code = error;
    return MakeErrCode(&code, 0x30000);
}

uint32_t ocr_gray_char_entry(GRAY_CHAR_IMAGE* image, VUMOOCR_ONECHAR* result,
                             const GRAY_CHAR_OPTIONS* options) {
    if (!ocr_gray_text_ready()) return GRAY_ERR_NOT_READY;
    return ocr_gray_char(image, result, options);
}

uint32_t ocr_gray_char(GRAY_CHAR_IMAGE* image, VUMOOCR_ONECHAR* result, const GRAY_CHAR_OPTIONS* options) {
    if (!image || !image->bitmap || !result || !options || (image->partCount > 0 && !image->parts))
        return VUMOOCR_ERR_NULL;
    Bindings& s = state();
    const int mode = options->mode;
    if (mode != 2) {
        Prepared p;
        if (uint32_t r = GetCutImageGrayArray(image->bitmap, &image->rect, 2, &p.record, &p.binary)) return r;
        bool grey = true;
        if (mode == 0) {
            int height = 0;
            if (uint32_t r = most_freq_height_estimation(&height, &p.binary)) return r;
            grey = gray_char_choose_path(0, height, p.record.grey, p.record.width, p.record.height,
                                         p.binary.bits, p.binary.rowBytes) == 1;
        }
        // The parts are changed only inside this branch, so when mode 0 falls through to the
        // binary path they are still in their original scale.
        if (grey) {
            s.running = mode == 0 ? 1 : mode;
            s.published = &p.record;
            p.binary.resolution = uint16_t(std::max(0, image->resolution) * 2);
            for (int32_t i = 0; i < image->partCount; ++i)
                GetBinRect(&image->parts[i], 2);
            const VUMOOCR_AREA rect = p.binary.area;
            const uint32_t r = vumo_ocr_char(&rect, result, p.binary, options->param);
            // The record in p ends with this block, so it is withdrawn before the return.
            s.published = nullptr;
            s.running = 0;
            return r;
        }
    }
    // The binary path: the rectangle's text image, the parts moved to its origin and enlarged with it.
    s.running = 2;
    VUMOOCR_IMAGE text{};
    int32_t factor = 1;
    uint8_t* owned = areaTextImage(image->bitmap, image->resolution, &image->rect, &text, &factor);
    if (!owned) return kNoMemory;
    for (int32_t i = 0; i < image->partCount; ++i) {
        VUMOOCR_AREA& a = image->parts[i];
        // Positions left of or above the origin become 0. With origin 100 and factor 2, position
        // 130 becomes 60.
        auto move = [&](uint16_t v, uint16_t origin) { return uint16_t(std::max(0, v - origin) * factor); };
        a = VUMOOCR_AREA{move(a.left, image->rect.left), move(a.top, image->rect.top),
                         move(a.right, image->rect.left), move(a.bottom, image->rect.top)};
    }
    const VUMOOCR_AREA rect = text.area;
    const uint32_t r = vumo_ocr_char(&rect, result, text, options->param);
    GR_FREE(owned);
    return r;
}

int GetBinRect(VUMOOCR_AREA* r, int factor) {
    if (!r || r->right < r->left || r->bottom < r->top || factor <= 0) return 0;
    // Corners are scaled as points, so 3 ... 9 times 2 becomes 6 ... 18, not 19. Input refused
    // above leaves the rectangle unchanged.
    r->left = uint16_t(r->left * factor);
    r->top = uint16_t(r->top * factor);
    r->right = uint16_t(r->right * factor);
    r->bottom = uint16_t(r->bottom * factor);
    return 1;
}

int GetRealRect(VUMOOCR_AREA* r, int factor) {
    if (!r || r->right < r->left || r->bottom < r->top || factor <= 0) return 0;
    const int w = r->right - r->left + 1;
    // Narrow rectangles get a smaller divisor. Width 1 gives 1 and keeps the corners as they are;
    // with factor 4, width 2 gives 4 - 2 = 2 and width 10 gives the full 4.
    const int q = factor - factor / w + (w <= 1 ? w : 0);
    if (q <= 0) return 0;
    r->left = uint16_t(r->left / q);
    r->top = uint16_t(r->top / q);
    r->right = uint16_t(r->right / q);
    r->bottom = uint16_t(r->bottom / q);
    return 1;
}

int bin1bit2bin8bit(const uint8_t* bin, int width, int height, uint8_t** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!bin || width <= 0 || height <= 0) return 0;
    // Converting from 8 to 8 only copies rows that are already padded to whole bytes. *out holds
    // that copy until the grey image replaces it, or nullptr when the grey image cannot be
    // allocated.
    return paddingconvert(bin, width, height, 8, 8, 0, out) ? [&] {
        uint8_t* packed = *out;
        auto* grey = static_cast<uint8_t*>(GR_MALLOC(size_t(width) * size_t(height)));
        if (grey) {
            const int row = (width + 7) / 8;
            // A set bit becomes 0 and a clear one 255, matching the polarity of
            // gray8bit2bin1bit_32.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    grey[size_t(y) * width + x] = ((packed[size_t(y) * row + x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        }
        GR_FREE(packed);
        *out = grey;
        return grey ? 1 : 0;
    }()
                                                          : 0;
}

int bin1bit2bin8bit_32(const uint8_t* bin, int width, int height, uint8_t** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!bin || width <= 0 || height <= 0) return 0;
    uint8_t* packed = nullptr;
    // bin1bit2bin8bit expects rows of whole bytes, so the 32-bit padding goes first: width 40
    // shrinks from 8 to 5 bytes a row.
    if (!paddingconvert(bin, width, height, 32, 8, 0, &packed)) return 0;
    const int rc = bin1bit2bin8bit(packed, width, height, out);
    GR_FREE(packed);
    return rc;
}

int gray8bit2bin1bit_32(const uint8_t* grey, int width, int height, int threshold, uint8_t** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!grey || width <= 0 || height <= 0) return 0;
    const int row = rowBytes32(width);
    // Zeroed memory makes each pixel white and the padding 0, so only pixels below threshold need
    // writing.
    auto* bin = static_cast<uint8_t*>(GR_CALLOC(size_t(row) * size_t(height), 1));
    if (!bin) return 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * width + x] < threshold)
                bin[size_t(y) * row + x / 8] |= uint8_t(0x80u >> (x % 8));
    *out = bin;
    return 1;
}

int GrayImg2GrayArray(const uint8_t* grey, int width, int height, uint8_t** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!grey || width <= 0 || height <= 0) return 0;
    // Each grey byte is passed as 8 bits, so the same routine strips the row padding: width 5 goes
    // from 8 to 5 bytes a row.
    return paddingconvert(grey, width * 8, height, 32, 8, 0, out);
}

int paddingconvert(const uint8_t* src, int widthBits, int height, int fromAlign, int toAlign, int reverse,
                   uint8_t** out) {
    if (!out) return 0;
    *out = nullptr;
    if (fromAlign <= 0 || toAlign <= 0 || fromAlign % 8 || toAlign % 8) return 0;
    if (!src || widthBits <= 0 || height <= 0) return 0;
    // The 64-bit sums keep large widths from overflowing. With widthBits 33, going from 32 to 8
    // gives rows of 8 and 5 bytes, 5 of them in use.
    const size_t fromRow = size_t((int64_t(widthBits) + fromAlign - 1) / fromAlign * fromAlign / 8);
    const size_t toRow = size_t((int64_t(widthBits) + toAlign - 1) / toAlign * toAlign / 8);
    const size_t used = size_t((int64_t(widthBits) + 7) / 8);
    auto* dst = static_cast<uint8_t*>(GR_CALLOC(toRow * size_t(height), 1));
    if (!dst) return 0;
    for (int y = 0; y < height; ++y) {
        const int from = reverse ? height - 1 - y : y;
        // Padding bytes of the source are not copied; those of the new row stay zero from
        // GR_CALLOC.
        std::memcpy(dst + size_t(y) * toRow, src + size_t(from) * fromRow, std::min(used, toRow));
    }
    *out = dst;
    return 1;
}

int SaveOut(void) {
    return 0;
}

GR_END_C
