// Label steps of label recognition (noise removal, merging of near labels into runs and into
// character candidates), the binary-image helpers of the text-pattern image, and the reader of
// the text-pattern settings file.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/AreaText.h"
#include "api/Results.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

namespace {

// Returned by the functions here when an allocation fails, except convertToTextBinaryImage, which
// answers 1.
constexpr int32_t kNoMemory = 0x10001;

// The copy of a supplies number, value and every other field; only the rectangle is widened. Spans
// 10..20 and 15..40 become 10..40. Callers therefore pass the surviving label first.
LB unite(const LB& a, const LB& b) {
    LB u = a;
    u.xs = std::min(a.xs, b.xs);
    u.ys = std::min(a.ys, b.ys);
    u.xe = std::max(a.xe, b.xe);
    u.ye = std::max(a.ye, b.ye);
    return u;
}

bool sameRect(const LB& a, const LB& b) {
    return a.xs == b.xs && a.ys == b.ys && a.xe == b.xe && a.ye == b.ye;
}

// One phase of MergeNearLabel2: mutual nearest partners within size t merge. Vertical stacks
// (stacked) or pieces side by side. The set is compacted and nested again; 0 or nest2d's word.
int32_t mergePhase(std::vector<LB>& set, int32_t t, bool stacked) {
    const size_t n = set.size();
    // -1 marks a label without a partner. Gaps are zero or more, so it cannot be mistaken for a
    // distance.
    std::vector<int64_t> best(n, -1);
    std::vector<int32_t> partner(n, -1);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            const LB &p = set[a], &q = set[b];
            // The labels must share some range on the axis across the merge direction: columns for
            // stacks, rows for pieces side by side. The ends are inclusive, so meeting at a single
            // coordinate is enough.
            const bool overlap = stacked ? (q.xe >= p.xs && p.xe >= q.xs) : (q.ye >= p.ys && p.ye >= q.ys);
            if (!overlap) continue;
            // For labels lying apart, the larger of the two differences on an axis is the width or
            // height of their union. With t = 40, spans 10..25 and 30..48 give 38 and -5, so the
            // pair stays a candidate.
            if (q.xe - p.xs > t || p.xe - q.xs > t || q.ye - p.ys > t || p.ye - q.ys > t) continue;
            // The distance is the gap along the merge direction, and 0 when the labels touch or
            // overlap there. An upper label ending at 20 and a lower one starting at 26 are 6
            // apart.
            int64_t d;
            if (stacked)
                d = p.ye < q.ys ? q.ys - p.ye : q.ye < p.ys ? p.ys - q.ye : 0;
            else
                d = p.xe < q.xs ? q.xs - p.xe : q.xe < p.xs ? p.xs - q.xe : 0;
            // Each pair is offered to both of its labels. The strict comparison keeps the first
            // partner found, so on equal gaps the one with the lowest index wins.
            for (const auto& [self, other] : {std::pair{a, b}, std::pair{b, a}})
                if (best[self] < 0 || d < best[self]) {
                    best[self] = d;
                    partner[self] = int32_t(other);
                }
        }
    std::vector<bool> merged(n, false);
    for (size_t a = 0; a < n; ++a) {
        const int32_t b = partner[a];
        // Only labels that chose each other unite. With gaps of 5 between A and B and 3 between B
        // and C, B joins C while A waits for the next round. The merged flags keep a pair from
        // being handled again from its other end.
        if (b < 0 || merged[a] || merged[size_t(b)] || partner[size_t(b)] != int32_t(a)) continue;
        set[a] = unite(set[a], set[size_t(b)]);
        merged[size_t(b)] = true;
    }
    std::vector<LB> kept;
    for (size_t a = 0; a < n; ++a)
        if (!merged[a]) kept.push_back(set[a]);
    // The spare element keeps the buffer non-empty even when there is nothing to nest.
    std::vector<LB> nested(kept.size() + 1);
    uint16_t count = 0;
    // On an error the set is not replaced. MergeNearLabel2 works on its own copy, so its caller's
    // labels are still unchanged at this point.
    if (int r = nest2d(kept.data(), uint16_t(kept.size()), nested.data(), &count)) return r;
    nested.resize(count);
    set = std::move(nested);
    return 0;
}

} // namespace

// Handed to vumo_ocr_BitmapToTextImg for each page that is not one-bit. It stands outside the
// unnamed namespace, so other modules can set it.
int32_t gContrastFreeMode = 0;

extern "C" {

// Fills text and info from a page and returns 0 on success. One-bit pages go to copyToBinaryImage
// with an expansion of 1; deeper ones are sized first, then converted, then given their areas.
// Once the bits are allocated, each failure releases them and clears text, so the caller has
// nothing to free.
int32_t convertToTextBinaryImage(const VUMOOCR_BITMAP* bitmap, const BITMAPINFOHEADER* reduced,
                                 VUMOOCR_IMAGE* text, TEXT_IMAGE_INFO* info) {
    *text = VUMOOCR_IMAGE{};
    *info = TEXT_IMAGE_INFO{};
    if (reduced->biBitCount == 1) {
        info->expansion = 1;
        return copyToBinaryImage(bitmap, reduced, text) ? 0 : 1;
    }
    // A DIB with a negative height is stored top-down, so -600 still means 600 rows.
    const int32_t height = reduced->biHeight < 0 ? -reduced->biHeight : reduced->biHeight;
    unsigned width = 0, rows = 0, size = 0;
    if (int r = vumo_ocr_ExtractTextPara(unsigned(bitmap->resolution), reduced->biWidth, unsigned(height),
                                         &info->geometry, &width, &rows, &size))
        return r;
    info->expansion = uint32_t(info->geometry.expand);
    // Bytes per row are derived from the total: 30000 bytes over 300 rows give 100. The test
    // avoids dividing by zero when there are no rows.
    text->rowBytes = uint16_t(rows ? size / rows : 0);
    text->rows = uint16_t(rows);
    // The image is enlarged, so its resolution rises by the same factor: 200 with an expansion of
    // 2 becomes 400.
    text->resolution = uint16_t(info->geometry.expand * bitmap->resolution);
    // At least one byte is requested, so a null result means a failed allocation and not an empty
    // page.
    text->bits = static_cast<uint8_t*>(GR_CALLOC(size ? size : 1, 1));
    if (!text->bits) {
        *text = VUMOOCR_IMAGE{};
        return 1;
    }
    // The pixels follow the header and its palette.
    const auto* pixels = reinterpret_cast<const uint8_t*>(reduced) + reduced->biSize +
                         4 * size_t(GetPaletteNum(reinterpret_cast<const BITMAPINFO*>(reduced)));
    if (uint32_t r =
            vumo_ocr_BitmapToTextImg(reduced, pixels, gContrastFreeMode, text->bits, info->geometry)) {
        // The bits have to be freed before text is cleared, because the clearing drops the only
        // pointer to them.
        GR_FREE(text->bits);
        *text = VUMOOCR_IMAGE{};
        return int32_t(r);
    }
    if (!copyAreaInfoTextBinImage(bitmap, info->geometry.expand, &text->area, &text->outAreas,
                                  &text->outAreaCount)) {
        GR_FREE(text->bits);
        *text = VUMOOCR_IMAGE{};
        return 1;
    }
    return 0;
}

// Filters the labels in place and returns how many remain. The write index k never passes the read
// index i, so no unread label is overwritten.
int32_t LabelNoizeRemove(LB* labels, int32_t count, int32_t minimum, int32_t maximum) {
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = labels[i].xe - labels[i].xs, h = labels[i].ye - labels[i].ys;
        // Both sides must be below maximum - 1 and at least one must reach minimum. With 5 and
        // 300, a 2 by 6 label stays, a 4 by 4 one goes, and a side of 299 is already too long.
        if (!(w < maximum - 1 && h < maximum - 1 && (w >= minimum || h >= minimum))) continue;
        labels[k] = labels[i];
        // Numbers stay consecutive and start at 1, whatever was dropped before.
        labels[k].number = uint16_t(k + 1);
        ++k;
    }
    return k;
}

// Unites labels whose rectangles come within a horizontally and b vertically, and returns the new
// count. The field value serves as the "absorbed" mark during the run, so its former content is
// lost.
int32_t MergeNearLabel(LB* labels, int32_t count, int32_t a, int32_t b) {
    for (int32_t i = 0; i < count; ++i) {
        labels[i].number = uint16_t(i + 1);
        labels[i].value = 0;
    }
    // A grown label may now reach one that an earlier comparison left alone, so passes repeat
    // until one merges nothing. Each merging pass absorbs at least one label, which makes the loop
    // end.
    for (bool merged = true; merged;) {
        merged = false;
        for (int32_t j = 0; j < count; ++j) {
            if (labels[j].value) continue;
            for (int32_t k = j + 1; k < count; ++k) {
                LB &x = labels[j], &y = labels[k];
                if (y.value) continue;
                // The limits are inclusive: with a = 3, spans 10..20 and 23..30 meet because 20 +
                // 3 reaches 23. Both axes have to pass.
                if (y.xe + a >= x.xs && x.xe + a >= y.xs && y.ye + b >= x.ys && x.ye + b >= y.ys) {
                    x = unite(x, y);
                    y.value = 1;
                    merged = true;
                }
            }
        }
    }
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (labels[i].value) continue;
        labels[k] = labels[i];
        labels[k].number = uint16_t(k + 1);
        ++k;
    }
    return k;
}

// Unlike MergeNearLabel, this keeps the original labels at their indices and appends the merged
// rectangles as extra candidates. The array must come from the GR allocator, because it is
// replaced and freed here. On an error *labels and *count are unchanged.
int32_t MergeNearLabel2(LB** labels, uint16_t* count, int32_t size) {
    std::vector<LB> set(*labels, *labels + *count);
    // Stacked merging runs until a phase no longer shrinks the set, and only then does
    // side-by-side merging start on the result. Starting before at size + 1 guarantees a first
    // phase for each direction.
    for (const bool stacked : {true, false})
        for (size_t before = set.size() + 1; set.size() < before;) {
            before = set.size();
            if (int32_t r = mergePhase(set, size, stacked)) return r;
        }
    std::vector<LB> added;
    // Labels that came through unmerged have the same rectangle as an original and are left out,
    // so only new rectangles are appended.
    for (const LB& l : set) {
        bool known = false;
        for (uint16_t i = 0; i < *count && !known; ++i)
            known = sameRect(l, (*labels)[i]);
        if (!known) added.push_back(l);
    }
    if (added.empty()) return 0;
    const size_t total = size_t(*count) + added.size();
    auto* grown = static_cast<LB*>(GR_CALLOC(total, sizeof(LB)));
    if (!grown) return kNoMemory;
    std::copy(*labels, *labels + *count, grown);
    for (size_t i = 0; i < added.size(); ++i) {
        grown[*count + i] = added[i];
        grown[*count + i].number = uint16_t(*count + i + 1);
    }
    // The old array is released only now, after its labels were copied and no step can fail any
    // more.
    GR_FREE(*labels);
    *labels = grown;
    *count = uint16_t(total);
    return 0;
}

// Enlarges a binary image n times in both directions by turning each pixel into an n by n block.
// dst gets its own bits and area list; if memory runs out it is cleared and kNoMemory is returned.
int32_t SubPixelBinaryImage(const VUMOOCR_IMAGE* src, int32_t n, VUMOOCR_IMAGE* dst) {
    *dst = VUMOOCR_IMAGE{};
    const int32_t rowBytes = src->rowBytes * n, rows = src->rows * n;
    // The extra byte keeps the request above zero for an empty image.
    dst->bits = static_cast<uint8_t*>(GR_CALLOC(size_t(rowBytes) * size_t(rows) + 1, 1));
    if (!dst->bits) return kNoMemory;
    dst->resolution = uint16_t(src->resolution * n);
    dst->rowBytes = uint16_t(rowBytes);
    dst->rows = uint16_t(rows);
    const auto scale = [n](const VUMOOCR_AREA& a) {
        return VUMOOCR_AREA{uint16_t(a.left * n), uint16_t(a.top * n), uint16_t(a.right * n),
                            uint16_t(a.bottom * n)};
    };
    dst->area = scale(src->area);
    dst->outAreaCount = src->outAreaCount;
    if (src->outAreaCount > 0) {
        dst->outAreas = static_cast<VUMOOCR_AREA*>(GR_CALLOC(src->outAreaCount, sizeof(VUMOOCR_AREA)));
        if (!dst->outAreas) {
            GR_FREE(dst->bits);
            *dst = VUMOOCR_IMAGE{};
            return kNoMemory;
        }
        for (uint16_t i = 0; i < src->outAreaCount; ++i)
            dst->outAreas[i] = scale(src->outAreas[i]);
    }
    for (int32_t y = 0; y < src->rows; ++y)
        for (int32_t x = 0; x < src->rowBytes * 8; ++x) {
            // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under the mask 0x20.
            // Clear pixels are skipped because the new buffer is already zeroed.
            if (!(src->bits[size_t(y) * src->rowBytes + size_t(x / 8)] & (0x80 >> (x % 8)))) continue;
            for (int32_t dy = 0; dy < n; ++dy)
                for (int32_t dx = 0; dx < n; ++dx) {
                    // With n = 3, the pixel at column 10, row 2 fills columns 30 to 32 of rows 6
                    // to 8.
                    const int32_t X = x * n + dx, Y = y * n + dy;
                    dst->bits[size_t(Y) * size_t(rowBytes) + size_t(X / 8)] |= uint8_t(0x80 >> (X % 8));
                }
        }
    return 0;
}

// Places src into dst with its top left corner at the corner of rect, whose right and bottom edges
// are included. Only dst is positioned by rect; src is read from its own origin.
int32_t CopyBinaryImageArea(const VUMOOCR_IMAGE* src, const VUMOOCR_AREA* rect, VUMOOCR_IMAGE* dst) {
    if (rect->bottom < rect->top) return 0;
    for (int32_t y = rect->top; y <= rect->bottom; ++y) {
        const int32_t sy = y - rect->top;
        // Later rows lie further out in both images, so the copy can stop here. The same holds for
        // columns below.
        if (sy >= src->rows || y >= dst->rows) break;
        for (int32_t x = rect->left; x <= rect->right; ++x) {
            const int32_t sx = x - rect->left;
            if (sx >= src->rowBytes * 8 || x >= dst->rowBytes * 8) break;
            const bool set = src->bits[size_t(sy) * src->rowBytes + size_t(sx / 8)] & (0x80 >> (sx % 8));
            uint8_t& d = dst->bits[size_t(y) * dst->rowBytes + size_t(x / 8)];
            // Clear source pixels erase what dst held, so the area is replaced and not overlaid.
            d = set ? uint8_t(d | (0x80 >> (x % 8))) : uint8_t(d & ~(0x80 >> (x % 8)));
        }
    }
    return 0;
}

// Returns 1 when the whole path fits into the buffer, else 0. With the variable unset or empty,
// the bare name is used and resolves against the working directory.
int32_t kw_FormDataPath(const char* name, char* path, size_t size) {
    const char* dir = std::getenv("GLYPHREAD_FORM_DATA_DIR");
    const int n =
        (dir && *dir) ? std::snprintf(path, size, "%s/%s", dir, name) : std::snprintf(path, size, "%s", name);
    // snprintf reports the length it needed, so a value of size or more means the path was cut.
    return n >= 0 && size_t(n) < size;
}

// Returns 0 without touching the outputs when the path does not fit or the file cannot be opened,
// so the bounds may be read only after a 1. Fields of param that the file does not name keep the
// caller's values.
int32_t readFormDemoParam2(TEXT_PATTERN_PARAM* param, int32_t* x1, int32_t* x2, int32_t* y1, int32_t* y2,
                           int32_t* dx1, int32_t* dx2, int32_t* dy1, int32_t* dy2) {
    char path[4096];
    if (!kw_FormDataPath("form_demo.properties2", path, sizeof path)) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    // Bounds the file does not name leave their window open.
    *x1 = *y1 = *dx1 = *dy1 = 0;
    *x2 = *y2 = *dx2 = *dy2 = INT_MAX;
    char line[300];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || line[0] == '\r' || line[0] == '\n' || line[0] == 0) continue;
        char* eq = std::strchr(line, '=');
        if (!eq) continue;
        *eq = 0;
        char* value = eq + 1;
        value[std::strcspn(value, "\r\n")] = 0;
        // Only the beginning of the line is compared, so blanks between key and "=" do no harm.
        const auto is = [&](const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; };
        // Text without a leading number gives 0, so a key with an empty value sets its bound to 0
        // and does not leave it open.
        const int32_t v = int32_t(std::strtol(value, nullptr, 10));
        // Longer keys first where one key begins another.
        if (is("dx1"))
            *dx1 = v;
        else if (is("dx2"))
            *dx2 = v;
        else if (is("dy1"))
            *dy1 = v;
        else if (is("dy2"))
            *dy2 = v;
        else if (is("x1"))
            *x1 = v;
        else if (is("x2"))
            *x2 = v;
        else if (is("y1"))
            *y1 = v;
        else if (is("y2"))
            *y2 = v;
        else if (is("niblack_area"))
            param->niblack_area = v;
        else if (is("niblack_k"))
            param->niblack_k = float(std::strtod(value, nullptr));
        else if (is("ext_char_likelyhood_th"))
            param->ext_char_likelyhood_th = v;
        else if (is("rm_line_likelyhood_th"))
            param->rm_line_likelyhood_th = v;
        else if (is("edge_th_for_line_extract"))
            param->edge_th_for_line_extract = v;
        else if (is("smoothing_filter"))
            param->smoothing_filter = v;
    }
    std::fclose(f);
    return 1;
}

// Copies text into pattern with buffers of its own, then labels the text and passes each label
// inside the configured windows to FormRecog_ExtractTextPattern. If the copy fails, pattern is
// cleared; an error from a later step leaves it filled, and its buffers remain the caller's to
// release.
int32_t ExtractTextPatternImage(const BITMAPINFO* dib, int32_t resolution, const VUMOOCR_IMAGE* text,
                                const TEXT_IMAGE_INFO* info, VUMOOCR_IMAGE* pattern) {
    *pattern = VUMOOCR_IMAGE{};
    const size_t bytes = size_t(text->rowBytes) * text->rows;
    pattern->bits = static_cast<uint8_t*>(GR_MALLOC(bytes ? bytes : 1));
    if (!pattern->bits) return kNoMemory;
    if (bytes) std::memcpy(pattern->bits, text->bits, bytes);
    pattern->resolution = text->resolution;
    pattern->rowBytes = text->rowBytes;
    pattern->rows = text->rows;
    pattern->area = text->area;
    if (text->outAreaCount > 0) {
        pattern->outAreas = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * text->outAreaCount));
        if (!pattern->outAreas) {
            GR_FREE(pattern->bits);
            *pattern = VUMOOCR_IMAGE{};
            return kNoMemory;
        }
        std::memcpy(pattern->outAreas, text->outAreas, sizeof(VUMOOCR_AREA) * text->outAreaCount);
    }
    pattern->outAreaCount = text->outAreaCount;

    uint8_t* start = nullptr;
    int32_t width = 0, height = 0, imageWidth = 0, rowBytes = 0;
    GetCutImageInfo(&start, &width, &height, &imageWidth, &rowBytes, text);
    LB* labels = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    int32_t labelled =
        GetLabelData(&labels, &count, start, width, height, rowBytes, &bandCount, &bands, nullptr);
    GR_FREE(bands);
    // Finding no label is a normal result and continues with an empty set.
    if (labelled == LB_NOLABEL) {
        labelled = 0;
        count = 0;
    }
    if (labelled != 0) {
        GR_FREE(labels);
        return int32_t(MakeErrCode(&labelled, 0x20000));
    }
    const int32_t R = int16_t(text->resolution);
    // The limits follow the resolution: at 400 the minimum is 5 and the maximum 300.
    count = uint16_t(LabelNoizeRemove(labels, count, R / 80, 3 * R / 4));
    std::vector<LB> nested(size_t(count) + 1);
    uint16_t kept = 0;
    if (count > 0) {
        if (int r = nest2d(labels, count, nested.data(), &kept)) {
            GR_FREE(labels);
            return r;
        }
    }
    GR_FREE(labels);
    for (uint16_t i = 0; i < kept; ++i) {
        LB& l = nested[i];
        // Label positions are relative to the cut area and are moved back into the whole image.
        // The horizontal offset is rounded down to a multiple of 8, so a left edge of 21 adds 16.
        const uint16_t dx = uint16_t(text->area.left & ~7), dy = text->area.top;
        l.xs = uint16_t(l.xs + dx);
        l.xe = uint16_t(l.xe + dx);
        l.ys = uint16_t(l.ys + dy);
        l.ye = uint16_t(l.ye + dy);
    }
    TEXT_PATTERN_PARAM param{};
    int32_t x1, x2, y1, y2, dx1, dx2, dy1, dy2;
    // The settings file is optional: without it, or without labels, the function ends successfully
    // with the copied image. This check also keeps the bounds from being used unset.
    if (kept == 0 || !readFormDemoParam2(&param, &x1, &x2, &y1, &y2, &dx1, &dx2, &dy1, &dy2)) return 0;
    // A missing info or an expansion of 0 counts as 1, which keeps the divisions below valid.
    const uint32_t f = info && info->expansion ? info->expansion : 1;
    for (uint16_t i = 0; i < kept; ++i) {
        const LB& l = nested[i];
        // Coordinates return to the scale before expansion. With a factor of 2, 101..160 gives
        // left 50 and width 30.
        const int32_t left = l.xs / int32_t(f), top = l.ys / int32_t(f);
        const int32_t w = l.xe / int32_t(f) - left, h = l.ye / int32_t(f) - top;
        // dx and dy bound the label's size, x and y its centre, all inclusive. Left 50 with width
        // 30 is tested as centre 65.
        if (w < dx1 || w > dx2 || h < dy1 || h > dy2 || left + w / 2 < x1 || left + w / 2 > x2 ||
            top + h / 2 < y1 || top + h / 2 > y2)
            continue;
        // The form-recognition image: the page header, the resolution and the label rectangle.
        const int64_t headerSize = dib ? GetBITMAPINFOSize(dib) : 0;
        // The buffer holds the header, if there is one, followed directly by the eight fields.
        std::vector<uint8_t> image(size_t(headerSize > 0 ? headerSize : 0) + 8 * sizeof(int32_t));
        if (headerSize > 0) std::memcpy(image.data(), dib, size_t(headerSize));
        const int32_t fields[8] = {resolution, left, top, left + w, top + h, 0, 0, 2};
        std::memcpy(image.data() + (headerSize > 0 ? headerSize : 0), fields, sizeof fields);
        uint8_t output[64] = {};
        if (FormRecog_ExtractTextPattern(image.data(), 0, &param, output) != 0) continue;
    }
    return 0;
}

} // extern "C"
