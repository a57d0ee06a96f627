// Underline removal: runs of nearly black rows per strip of a line, chained into candidates along the
// line; candidates at the line's bottom that are long enough are erased and the line relabelled.
#include "lineexe/Underline.h"

#include "glyphread/Dib.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Rows hold one bit per pixel and are padded to whole bytes: 17 pixels take 3 bytes.
int rowBytesOf(int width) {
    return (width + 7) / 8;
}

int thicknessOf(const UL_RUN& r) {
    return r.y1 - r.y0 + 1;
}

// Relabels the line's area of the cleaned image into new character rectangles.
int rebuildLine(TEXT_LINE& line, const uint8_t* image, int imageWidth, int imageHeight) {
    uint8_t* bitmap = nullptr;
    int w = 0, h = 0;
    if (cut_image(image, imageWidth, imageHeight, line.left, line.top, line.right, line.bottom, &bitmap, &w,
                  &h) != 0)
        return 1;
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    const int labelled = GetLabelData(&table, &count, bitmap, w, h, w / 8, &bandCount, &bands, nullptr);
    GR_FREE(bitmap);
    GR_FREE(bands);
    // An area without any label is no error: the line ends up with no rectangles.
    if (labelled == LB_NOLABEL)
        count = 0;
    else if (labelled != 0)
        return labelled;
    LB* merged = count ? static_cast<LB*>(GR_MALLOC(sizeof(LB) * count)) : nullptr;
    uint16_t mergedCount = 0;
    if (count && (!merged || rm_nest2(table, count, &merged, &mergedCount) != 0)) {
        GR_FREE(merged);
        GR_FREE(table);
        return 1;
    }
    GR_FREE(table);
    RECT_NODE* rects =
        mergedCount ? static_cast<RECT_NODE*>(GR_CALLOC(mergedCount, sizeof(RECT_NODE))) : nullptr;
    if (mergedCount && !rects) {
        GR_FREE(merged);
        return 1;
    }
    // cut_image starts its bitmap at a byte boundary, so labels count from there: for a line
    // starting at 21, a label at column 5 lies at 21 in the image.
    const int x0 = line.left & ~7, y0 = line.top;
    // A line left without rectangles keeps these values: left and top -1, right and bottom 0.
    int left = -1, top = -1, right = 0, bottom = 0;
    for (int k = 0; k < mergedCount; ++k) {
        const LB& c = merged[k];
        RECT_NODE& r = rects[k];
        r.x = static_cast<int16_t>(x0 + c.xs);
        r.y = static_cast<int16_t>(y0 + c.ys);
        r.width = static_cast<int16_t>(c.xe - c.xs + 1);
        r.height = static_cast<int16_t>(c.ye - c.ys + 1);
        r.next = k + 1 < mergedCount ? &rects[k + 1] : nullptr;
        left = k == 0 ? r.x : std::min<int>(left, r.x);
        top = k == 0 ? r.y : std::min<int>(top, r.y);
        right = std::max(right, r.x + r.width - 1);
        bottom = std::max(bottom, r.y + r.height - 1);
    }
    GR_FREE(merged);
    // The old rectangles are given up only here, after the last step that can fail.
    GR_FREE(line.rects);
    line.rects = rects;
    line.count = static_cast<int16_t>(mergedCount);
    line.number = mergedCount;
    line.left = static_cast<int16_t>(left), line.top = static_cast<int16_t>(top);
    line.right = static_cast<int16_t>(right), line.bottom = static_cast<int16_t>(bottom);
    return 0;
}

// For each line, ff_rt finds dark runs, ff_togo3 chains them, and chains that pass the test for an
// underline are wiped from the image before the line is relabelled. The image and the lines change
// in place, so an error leaves earlier lines already processed. Returns 0, 1 for no memory, 8 for
// a line that is too high, or the labelling error.
int removeUnderlines(TEXT_LINE* lines, int lineCount, uint8_t* image, int imageWidth, int imageHeight,
                     int size, int scale, UL_PIECE* pieces, uint16_t* pieceCount) {
    auto* runs = static_cast<UL_RUN*>(GR_MALLOC(sizeof(UL_RUN) * kUnderlineMaxRuns));
    auto* cands = static_cast<UL_CAND*>(GR_MALLOC(sizeof(UL_CAND) * kUnderlineMaxCandidates));
    int result = runs && cands ? 0 : 1;
    // Serves both as strip length for the search and as shortest underline: size 40 at scale 1
    // gives 120 columns.
    const int minLength = 3 * size * scale;
    for (int li = 0; li < lineCount && result == 0; ++li) {
        TEXT_LINE& line = lines[li];
        std::memset(runs, 0, sizeof(UL_RUN) * kUnderlineMaxRuns);
        std::memset(cands, 0, sizeof(UL_CAND) * kUnderlineMaxCandidates);
        int x1 = line.left, y1 = line.top, x2 = line.right, y2 = line.bottom;
        if (scale != 1) {
            x1 *= scale, y1 *= scale, x2 = scale * (x2 + 1), y2 = scale * (y2 + 1);
            // Without this limit a scaled line at the image's edge would fail the range test below
            // and be skipped.
            x2 = std::min(x2, imageWidth - 1), y2 = std::min(y2, imageHeight - 1);
        }
        line.bottomRow = y2;
        // Ends the whole call, not just this line; the lines after it are left untouched.
        if (y2 - y1 + 1 > kUnderlineMaxLineHeight) {
            result = 8;
            break;
        }
        if (x1 < 0 || y1 < 0 || x2 >= imageWidth || y2 >= imageHeight || x2 < x1 || y2 < y1) continue;
        // A half window of 0 judges each row by itself. When the run table is full the result is
        // negative but not kUnderlineNoMemory: the line then gets no candidates and stays as it
        // is.
        const int runCount = ff_rt(image, x1, y1, x2 - x1 + 1, y2 - y1 + 1, imageWidth, minLength, 0, runs);
        if (runCount == kUnderlineNoMemory) {
            result = 1;
            break;
        }
        const int candCount = runCount > 0 ? ff_togo3(runCount, runs, y1, y2, cands) : 0;
        bool erased = false;
        for (int c = 0; c < candCount; ++c) {
            const UL_CAND& cand = cands[c];
            // The candidate must end within 3 rows of the bottom, start at least 6 rows from the
            // top, lie nearer the bottom and span minLength columns. In a line from row 100 to
            // 150, one at 146 to 149 meets the row conditions: it is 1 row from the bottom and 46
            // from the top.
            const bool atBottom = y2 - cand.y1 <= 3 && std::abs(cand.y0 - y1) >= 6 &&
                                  std::abs(cand.y1 - y2) < std::abs(cand.y0 - y1) &&
                                  cand.x1 - cand.x0 >= minLength - 1;
            if (!atBottom) continue;
            for (int r = 0; r < runCount; ++r) {
                const UL_RUN& run = runs[r];
                // No lower limit is needed: runs lie within the line, and the candidate ends at
                // most 3 rows above its bottom.
                const bool inside = run.x0 >= cand.x0 && run.x1 <= cand.x1 && run.y0 >= cand.y0;
                // One more row on either side, since rows just outside the run missed the
                // threshold but can still hold black pixels of an uneven edge.
                const int top = inside ? std::max(run.y0 - 1, 0) : run.y0;
                const int bottom = inside ? std::min(run.y1 + 1, imageHeight - 1) : run.y1;
                if (inside) delete_img(image, imageWidth, run.x0, top, run.x1, bottom);
                if (pieces && *pieceCount < kUnderlineMaxPieces)
                    pieces[(*pieceCount)++] = {run.x0, static_cast<int16_t>(top), run.x1,
                                               static_cast<int16_t>(bottom)};
            }
            line.underlined = 1;
            erased = true;
        }
        // Done once, after all candidates, because the labels must come from the final pixels.
        if (erased) result = rebuildLine(line, image, imageWidth, imageHeight);
    }
    GR_FREE(runs);
    GR_FREE(cands);
    return result;
}

} // namespace

extern "C" {

// Cuts the area into strips that overlap by half, counts the black pixels of each row in a strip
// and joins neighbouring dark rows into runs. Runs come out strip by strip from the left, and from
// top to bottom within a strip; ff_togo3 relies on that order. Returns the number of runs,
// kUnderlineNoMemory, or -9 when the table is full.
int ff_rt(const uint8_t* image, int x, int y, int width, int height, int imageWidth, int stripLength,
          int halfWindow, UL_RUN* runs) {
    if (width <= 1 || height <= 0 || stripLength <= 0) return 0;
    auto* rows = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * static_cast<size_t>(height)));
    if (!rows) return kUnderlineNoMemory;
    // Taken from the full strip length even if the area is narrower: a strip of 120 needs more
    // than 96 black pixels in a row, so an area 90 wide gives no run.
    const int threshold = static_cast<int>(0.8 * stripLength * (2 * halfWindow + 1));
    const int step = std::max(stripLength / 2, 1);
    int count = 0;
    for (int s = 0;; s += step) {
        const bool last = s + stripLength >= width;
        // The last strip is moved left to end at the area's edge at full length. With width 290
        // and strips of 120, the strips start at 0, 60, 120 and 170.
        const int start = last ? std::max(width - stripLength, 0) : s;
        const int end = last ? width - 1 : s + stripLength - 1;
        PixelHistY(image, imageWidth, 0, rowBytesOf(imageWidth), x + start, y, x + end, y + height - 1, rows);
        auto windowed = [&](int r) {
            int n = 0;
            for (int k = r - halfWindow; k <= r + halfWindow; ++k)
                n += rows[k];
            return n;
        };
        // Rows nearer than halfWindow to either edge are left out, which keeps the window inside
        // the rows array.
        for (int r = halfWindow; r < height - halfWindow;) {
            if (windowed(r) <= threshold) {
                ++r;
                continue;
            }
            int e = r;
            while (e + 1 < height - halfWindow && windowed(e + 1) > threshold)
                ++e;
            if (count == kUnderlineMaxRuns) {
                GR_FREE(rows);
                return -9;
            }
            // The pixel count stored is that of the run's first row alone.
            runs[count++] = {static_cast<int16_t>(x + start),
                             static_cast<int16_t>(x + end),
                             static_cast<uint16_t>(y + r),
                             static_cast<uint16_t>(y + e),
                             rows[r],
                             0,
                             0};
            r = e + 1;
        }
        if (last) break;
    }
    GR_FREE(rows);
    return count;
}

// Chains runs from left to right into candidates. The kind field tracks their use: 0 is a free
// thin run, 9 a thick one, 1 the start of a chain and 2 a run already joined. Thick runs keep
// their 9, so several chains can pass through the same one. Returns the number of candidates, or
// -10 when there are too many.
int ff_togo3(int runCount, UL_RUN* runs, int top, int bottom, UL_CAND* candidates) {
    // In a line of 51 rows t is 15, so runs of 16 rows or more count as thick.
    const int t = static_cast<int>(0.3 * (bottom - top + 1));
    for (int i = 0; i < runCount; ++i)
        runs[i].kind = runs[i].y1 - runs[i].y0 >= t ? 9 : 0;
    int count = 0;
    for (int s = 0; s < runCount; ++s) {
        UL_RUN& start = runs[s];
        if (start.kind != 0 && start.kind != 9) continue;
        bool thin = start.kind == 0;
        if (thin) start.kind = 1;
        int end = start.x1, y0 = start.y0, y1 = start.y1, curY0 = start.y0, curY1 = start.y1;
        int current = thicknessOf(start), largest = current;
        unsigned sum = start.count;
        for (int i = 0; i < runCount; ++i) {
            UL_RUN& r = runs[i];
            // A continuation must start no later than one column past the chain's end and reach
            // beyond it; this also rules out the starting run itself.
            if (r.kind == 1 || r.kind == 2 || !(r.x0 <= end + 1 && r.x1 > end)) continue;
            // A chain begun on a thick run has no row position yet, so any continuing run is
            // taken. The first thin one then sets the rows and the thickness.
            if (!thin) {
                end = r.x1, sum += r.count;
                if (r.kind == 0) {
                    r.kind = 2;
                    thin = true;
                    y0 = curY0 = r.y0, y1 = curY1 = r.y1;
                    current = largest = thicknessOf(r);
                }
                continue;
            }
            // The rows must overlap or touch: after a run at rows 40 to 43, one starting at 44
            // fits and one starting at 45 does not.
            if (!(r.y0 <= curY1 + 1 && r.y1 + 1 >= curY0)) continue;
            // A thick run, such as a stroke crossing the line, lengthens the chain without
            // changing its rows, so the thin part can go on beyond it.
            if (r.kind == 9) {
                end = r.x1, sum += r.count;
            } else if (std::abs(thicknessOf(r) - current) <= 4) {
                // Compared with the last thin run and not the first, so a slightly tilted line can
                // be followed from strip to strip.
                r.kind = 2;
                end = r.x1, sum += r.count;
                y0 = std::min<int>(y0, r.y0), y1 = std::max<int>(y1, r.y1);
                curY0 = r.y0, curY1 = r.y1;
                current = thicknessOf(r);
                largest = std::max(largest, current);
            }
        }
        if (count == kUnderlineMaxCandidates) return -10;
        const int thickness = thin ? largest : thicknessOf(start);
        candidates[count++] = {static_cast<uint16_t>(start.x0),
                               static_cast<uint16_t>(end),
                               static_cast<uint16_t>(y0),
                               static_cast<uint16_t>(y1),
                               static_cast<uint16_t>(sum),
                               static_cast<uint8_t>(std::min(thickness, 255)),
                               0};
    }
    return count;
}

// Black is a set bit and the leftmost pixel is the highest bit: column 10 is mask 0x20 in byte 1.
// Both ends are inclusive and must lie inside the image, as nothing is checked here.
void delete_img(uint8_t* image, int imageWidth, int x0, int y0, int x1, int y1) {
    const int rowBytes = rowBytesOf(imageWidth);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image[static_cast<size_t>(y) * rowBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
}

// Copies whole bytes and blanks the pixels outside the requested columns. The bitmap is the
// caller's to free with GR_FREE; on failure the outputs are not set. Returns 0, 1 for no memory or
// 8 for a bad area.
int cut_image(const uint8_t* image, int imageWidth, int imageHeight, int x0, int y0, int x1, int y1,
              uint8_t** bitmap, int* width, int* height) {
    // Columns and rows beyond the image are refused, not read.
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= imageWidth || y1 >= imageHeight) return 8;
    const int b0 = x0 / 8, b1 = x1 / 8, bytes = b1 - b0 + 1, rows = y1 - y0 + 1;
    auto* out = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(bytes) * rows));
    if (!out) return 1;
    const int rowBytes = rowBytesOf(imageWidth);
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * bytes;
        std::memcpy(row, image + static_cast<size_t>(y0 + y) * rowBytes + b0, static_cast<size_t>(bytes));
        // For columns 21 to 42 the copy is 4 bytes wide; the first byte keeps its low 3 bits and
        // the last its high 3. If both ends share a byte, both masks apply to it.
        row[0] &= static_cast<uint8_t>(0xFF >> (x0 % 8));
        row[bytes - 1] &= static_cast<uint8_t>(0xFF << (7 - x1 % 8));
    }
    *bitmap = out;
    *width = bytes * 8;
    *height = rows;
    return 0;
}

// Counts the black pixels of one row between two inclusive columns. rowWidth is in bits and must
// include any padding: rows of 20 pixels stored in 3 bytes need 24.
int ff_b_touei2(const uint8_t* image, int row, int x0, int x1, int rowWidth) {
    int n = 0;
    const size_t base = static_cast<size_t>(row) * rowWidth;
    for (int x = x0; x <= x1; ++x) {
        const size_t bit = base + x;
        n += (image[bit / 8] >> (7 - bit % 8)) & 1;
    }
    return n;
}

int rm_underline400dpi(TEXT_LINE* lines, int lineCount, uint8_t* image, int imageWidth, int imageHeight,
                       int size, int scale) {
    return removeUnderlines(lines, lineCount, image, imageWidth, imageHeight, size, scale, nullptr, nullptr);
}

// Pieces are appended from *pieceCount onwards, so the caller must set it beforehand; once
// kUnderlineMaxPieces is reached, further ones are dropped without an error.
int ex_underline400dpi(TEXT_LINE* lines, int lineCount, uint8_t* image, int imageWidth, int imageHeight,
                       int size, int scale, UL_PIECE* pieces, uint16_t* pieceCount) {
    return removeUnderlines(lines, lineCount, image, imageWidth, imageHeight, size, scale, pieces,
                            pieceCount);
}

} // extern "C"
