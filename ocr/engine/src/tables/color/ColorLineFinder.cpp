/*
 * Finds ruled lines in a grey image and returns them grouped by table. GetHyouLineBySenbunFB_Sub
 * takes segments from a line-following bit image, merges them into lines, corrects them on a
 * second bit image made only inside those lines' rectangles, trims the line ends and merges again.
 * Lines and segments live in shared arrays and are linked by one-based numbers, with 0 ending a
 * chain, so each step that alters segments is followed by a new merge. SetColorHyouInfo finally
 * copies the numbered lines into separately allocated arrays per table, which FreeHyouLine
 * releases.
 */
#include "tables/color/ColorLineFinder.h"

#include "glyphread/Memory.h"
#include "tables/color/ColorBinarize.h"
#include "tables/color/ColorGray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxLines = 2000;

bool bitAt(const uint8_t* bits, int width, int x, int y) {
    return (bits[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

// Returns the zero-based index of the chain's last segment, or -1 for a line without segments.
// With first = 3, segments[2].next = 7 and segments[6].next = 0 the result is 6.
int lastOf(const SFB_SEGMENT* segments, const SFB_LINE& line) {
    int k = line.first - 1;
    while (k >= 0 && segments[k].next != 0)
        k = segments[k].next - 1;
    return k;
}

// One end scan: positions from `from` toward `limit` (step ±1); column(p) adds the grey of position p
// to the running sums and tells whether it is black. c0 is the initial covered count; `edge` is the
// segment's own end, before which a stop takes its position once more.
template <typename Column> int scanEnd(int from, int limit, int step, int c0, int edge, Column column) {
    // The first white position sets the reference, the mean grey up to and including it, and
    // restarts the sums. Later white positions are accepted while the mean since then stays within
    // 10 of the reference and black positions exceed about 95 per cent of those covered. The
    // result is the position before the last accepted white one, or limit when none was white.
    long sum = 0, count = 0;
    int n = c0, candidate = limit, reference = 0;
    bool seen = false;
    for (int p = from; step > 0 ? p <= limit : p >= limit; p += step) {
        long s = 0, c = 0;
        const bool black = column(p, &s, &c);
        sum += s, count += c;
        if (black) {
            ++n;
            continue;
        }
        if (!seen) {
            reference = count ? int(sum / count) : 0;
            sum = count = 0;
            candidate = p - step;
            seen = true;
            continue;
        }
        auto fails = [&] {
            const int a = count ? int(sum / count) : 0;
            // c0 counts as black ground already covered. With c0 = 20, from = 100 and p = 140 the
            // span is 60 and covered is 57, so n must be at least 58: two white positions before p
            // are still accepted, three are not.
            const int covered =
                step > 0 ? ((p - from + c0) * 95 + 95) / 100 : ((from + c0 - p) * 95 + 95) / 100;
            return std::abs(a - reference) > 10 || n <= covered;
        };
        if (fails()) {
            // Short of the segment's own end, a failure gets a second chance with this position
            // weighted twice. That moves only the mean, so a failure of the black count stays a
            // failure.
            if (!(step > 0 ? p < edge : p > edge)) break;
            sum += s, count += c; // the same position once more
            if (fails()) break;
        }
        candidate = p - step;
    }
    return seen ? candidate : limit;
}

// Moves both ends of each line, in the line and in its first and last segment. Each scan starts at
// the middle of the end segment, so an end can be cut back as well as extended, by up to 8 pixels
// for horizontal and 4 for vertical lines.
template <bool Horizontal>
void mojiCut(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segs,
             SFB_LINE* lines, int lineCount) {
    const int reach = Horizontal ? 8 : 4;
    int carried = 0; // half the first segment's extent of the previous line at its left-end scan
    for (int i = 0; i < lineCount; ++i) {
        SFB_LINE& line = lines[i];
        const int li = lastOf(segs, line), fi = line.first - 1;
        if (li < 0 || fi < 0) continue;
        SFB_SEGMENT& L = segs[li];
        // Taken before the right-end scan changes L.
        const int leftC0 = ((Horizontal ? L.x2 - L.x1 : L.y2 - L.y1) + 1) / 2;
        // Grey and black of one column (row) of a segment.
        auto column = [&](const SFB_SEGMENT& s) {
            // A position is black as soon as one pixel across the segment's thickness is black,
            // while the grey of the whole thickness goes into the mean. Pixels outside the image
            // are left out of both.
            return [&, s](int p, long* sum, long* count) {
                bool black = false;
                for (int q = Horizontal ? s.y1 : s.x1; q <= (Horizontal ? s.y2 : s.x2); ++q) {
                    const int x = Horizontal ? p : q, y = Horizontal ? q : p;
                    if (x < 0 || y < 0 || x >= width || y >= height) continue;
                    *sum += grey[size_t(y) * size_t(width) + size_t(x)], ++*count;
                    black = black || bitAt(bits, width, x, y);
                }
                return black;
            };
        };
        const int lMid = Horizontal ? (L.x1 + L.x2) / 2 : (L.y1 + L.y2) / 2;
        const int lEnd = Horizontal ? L.x2 : L.y2;
        const int lLimit = std::min(lEnd + reach, (Horizontal ? width : height) - 1);
        const int right = scanEnd(lMid, lLimit, +1, i == 0 ? 0 : carried, lEnd, column(L));
        (Horizontal ? line.x2 : line.y2) = right;
        (Horizontal ? L.x2 : L.y2) = right;
        SFB_SEGMENT& F = segs[fi];
        carried = ((Horizontal ? F.x2 - F.x1 : F.y2 - F.y1) + 1) / 2;
        // In a line of one segment F and L are the same record, so this middle already includes
        // the new right end.
        const int fMid = Horizontal ? (F.x1 + F.x2) / 2 : (F.y1 + F.y2) / 2;
        const int fStart = Horizontal ? F.x1 : F.y1;
        // Keeps the limit from going negative: with a reach of 8, a start of 8 gives 0 and a start
        // of 9 gives 1.
        const int fLimit = fStart < reach + 1 ? 0 : fStart - reach;
        const int left = scanEnd(fMid, fLimit, -1, leftC0, fStart, column(F));
        (Horizontal ? line.x1 : line.y1) = left;
        (Horizontal ? F.x1 : F.y1) = left;
    }
}

// A count of 0 still allocates one element, so callers can treat null as out of memory.
template <typename T> T* zeroed(size_t n) {
    return static_cast<T*>(GR_CALLOC(std::max<size_t>(n, 1), sizeof(T)));
}

} // namespace

extern "C" {

void MojiCutYoko(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 SFB_LINE* lines, int lineCount) {
    mojiCut<true>(grey, bits, width, height, segments, lines, lineCount);
}

void MojiCutTate(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 SFB_LINE* lines, int lineCount) {
    mojiCut<false>(grey, bits, width, height, segments, lines, lineCount);
}

// Also handles a partly built result, as null arrays are skipped. The reset at the end makes a
// second call harmless.
void FreeHyouLine(HYOU_LINE* result) {
    if (!result) return;
    for (int t = 0; t < result->hyou_count && result->hyou; ++t) {
        HYOU_LINE_TBL& h = result->hyou[t];
        for (void* p : {static_cast<void*>(h.yoko_line), static_cast<void*>(h.tate_line),
                        static_cast<void*>(h.yoko_seg), static_cast<void*>(h.tate_seg)})
            if (p) GR_FREE(p);
    }
    if (result->hyou) GR_FREE(result->hyou);
    result->hyou = nullptr, result->hyou_count = 0;
}

// Lines of each direction must come in ascending hyou_no, because one cursor per direction moves
// through them and stops at the first line of another number. Numbers 0, 0, 1 give table 0 the
// first two lines and table 1 the third. Without any numbered line it returns 1 with an empty
// result; 0 means out of memory.
int SetColorHyouInfo(int yokoCount, const SFB_LINE* yoko, int tateCount, const SFB_LINE* tate,
                     const SFB_SEGMENT* yokoSegs, const SFB_SEGMENT* tateSegs, HYOU_LINE* result) {
    *result = HYOU_LINE{};
    int n = -1;
    for (int k = 0; k < yokoCount; ++k)
        n = std::max(n, yoko[k].hyou_no);
    for (int k = 0; k < tateCount; ++k)
        n = std::max(n, tate[k].hyou_no);
    if (n < 0) return 1;
    result->hyou = zeroed<HYOU_LINE_TBL>(size_t(n) + 1);
    if (!result->hyou) return 0;
    // Set before the tables are filled, so that FreeHyouLine reaches all of them if a later
    // allocation fails; untouched ones hold null pointers.
    result->hyou_count = n + 1;
    auto chainLength = [](const SFB_SEGMENT* segs, const SFB_LINE& l) {
        int c = 0;
        for (int k = l.first - 1; k >= 0; k = segs[k].next - 1)
            ++c;
        return c;
    };
    int yi = 0, ti = 0;
    for (int t = 0; t <= n; ++t) {
        HYOU_LINE_TBL& h = result->hyou[t];
        int ye = yi, segY = 0, te = ti, segT = 0;
        for (; ye < yokoCount && yoko[ye].hyou_no == t; ++ye)
            segY += chainLength(yokoSegs, yoko[ye]);
        for (; te < tateCount && tate[te].hyou_no == t; ++te)
            segT += chainLength(tateSegs, tate[te]);
        // The arrays are longer than needed; the counts beside them, not their sizes, tell how
        // many entries are valid.
        h.yoko_line = zeroed<COLOR_YOKO_LINE>(size_t(ye - yi) + 100);
        h.yoko_seg = zeroed<COLOR_YOKO_SEG>(size_t(segY));
        h.tate_line = zeroed<COLOR_TATE_LINE>(size_t(te - ti) + 102);
        h.tate_seg = zeroed<COLOR_TATE_SEG>(size_t(segT) + 102);
        if (!h.yoko_line || !h.yoko_seg || !h.tate_line || !h.tate_seg) {
            FreeHyouLine(result);
            return 0;
        }
        for (int j = 0; j < ye - yi; ++j) {
            const SFB_LINE& l = yoko[yi + j];
            COLOR_YOKO_LINE& o = h.yoko_line[h.yoko_line_count++];
            o.x1 = l.x1, o.y1 = l.y1, o.x2 = l.x2, o.y2 = l.y2, o.valid = 1;
            // Segments are stored line after line in chain order, and line_no is the line's index
            // within this table, not in the input array.
            for (int k = l.first - 1; k >= 0; k = yokoSegs[k].next - 1) {
                COLOR_YOKO_SEG& g = h.yoko_seg[h.yoko_seg_count++];
                const SFB_SEGMENT& s = yokoSegs[k];
                g.x1 = s.x1, g.x2 = s.x2, g.y1 = s.y1, g.y2 = s.y2, g.valid = 1, g.line_no = j;
            }
        }
        for (int j = 0; j < te - ti; ++j) {
            const SFB_LINE& l = tate[ti + j];
            COLOR_TATE_LINE& o = h.tate_line[h.tate_line_count++];
            o.x1 = l.x1, o.x2 = l.x2, o.y1 = l.y1, o.y2 = l.y2, o.valid = 1;
            for (int k = l.first - 1; k >= 0; k = tateSegs[k].next - 1) {
                COLOR_TATE_SEG& g = h.tate_seg[h.tate_seg_count++];
                const SFB_SEGMENT& s = tateSegs[k];
                g.x1 = s.x1, g.x2 = s.x2, g.y1 = s.y1, g.y2 = s.y2, g.valid = 1, g.line_no = j, g.valid2 = 1;
            }
        }
        yi = ye, ti = te;
    }
    return 1;
}

int GetHyouLineBySenbunFB_Sub(const uint8_t* grey, int width, int height, int n, int nh, HYOU_LINE* result,
                              float k) {
    *result = HYOU_LINE{};
    if (!grey || width <= 0 || height <= 0) return 0;
    // The product is formed in 64 bits, as two int sides could overflow. The check below covers
    // the vertical segment table, and with it the horizontal one, which has half the entries.
    const int64_t pixels = int64_t(width) * int64_t(height);
    const int64_t yokoCap = pixels / 16, tateCap = pixels / 8;
    if (tateCap > std::numeric_limits<int32_t>::max() / int64_t(sizeof(SFB_SEGMENT))) return 0;
    const size_t plane = size_t((width + 7) / 8) * size_t(height);
    auto* follow = zeroed<uint8_t>(plane);
    auto* contrast = zeroed<uint8_t>(plane);
    auto* yoko = zeroed<SFB_LINE>(kMaxLines);
    auto* tate = zeroed<SFB_LINE>(kMaxLines);
    auto* ysegs = zeroed<SFB_SEGMENT>(size_t(yokoCap));
    auto* tsegs = zeroed<SFB_SEGMENT>(size_t(tateCap));
    int rc = 0;
    if (follow && contrast && yoko && tate && ysegs && tsegs) {
        int ny = 0, nt = 0, ly = 0, lt = 0;
        BinarizeNiblackNoiseByXsearch(grey, width, height, n, follow, k);
        // A step that returns 0 ends the chain, leaving rc at 0 and the result empty.
        if (YokoRinsetsu(grey, follow, width, height, ysegs, int(yokoCap), &ny) &&
            TateRinsetsu(grey, follow, width, height, tsegs, int(tateCap), &nt) &&
            YokoSegmTougou(ny, ysegs, &ly, yoko, 0) && TateSegmTougou(nt, tsegs, &lt, tate, 0)) {
            // Contrast pixels are set only inside the rectangles of the lines merged so far, so
            // the corrections below see no black anywhere else.
            for (int i = 0; i < ly; ++i)
                CalcDeltaGGrateRect(grey, width, height, n, nh, yoko[i].x1, k, yoko[i].y1, yoko[i].x2,
                                    yoko[i].y2, contrast);
            for (int i = 0; i < lt; ++i)
                CalcDeltaGGrateRect(grey, width, height, n, nh, tate[i].x1, k, tate[i].y1, tate[i].x2,
                                    tate[i].y2, contrast);
            YokoSenbunFB(grey, contrast, width, height, ysegs, ny);
            // The correction works on the segments, so the line table is rebuilt from them before
            // the ends are trimmed.
            if (YokoSegmTougou(ny, ysegs, &ly, yoko, 0)) {
                TateSenbunFB(grey, contrast, width, height, tsegs, nt);
                if (TateSegmTougou(nt, tsegs, &lt, tate, 0)) {
                    // The trimming goes back to the line-following image, not the contrast one.
                    MojiCutYoko(grey, follow, width, height, ysegs, yoko, ly);
                    MojiCutTate(grey, follow, width, height, tsegs, tate, lt);
                    if (YokoSegmTougou(ny, ysegs, &ly, yoko, 1) && TateSegmTougou(nt, tsegs, &lt, tate, 1)) {
                        // Numbering must come first, as SetColorHyouInfo groups the lines by it.
                        SetHyouNumber(ly, yoko, lt, tate);
                        SetColorHyouInfo(ly, yoko, lt, tate, ysegs, tsegs, result);
                        rc = 1;
                    }
                }
            }
        }
    }
    for (void* p : {static_cast<void*>(follow), static_cast<void*>(contrast), static_cast<void*>(yoko),
                    static_cast<void*>(tate), static_cast<void*>(ysegs), static_cast<void*>(tsegs)})
        if (p) GR_FREE(p);
    if (rc == 0) FreeHyouLine(result);
    return rc;
}

// The return value speaks only for the ruled lines; a failed dotted search just leaves its counts
// at 0. The pointers tate and yoko are written only when TensenMain succeeds, so the caller should
// set them to null beforehand and free them whatever is returned here.
int GetHyouLineBySenbunFB(const BITMAPINFOHEADER* header, const uint8_t* pixels, HYOU_LINE* result,
                          COLOR_TENSEN_TATE** tate, COLOR_TENSEN_YOKO** yoko, int* tateCount,
                          int* yokoCount) {
    *result = HYOU_LINE{};
    *tateCount = 0, *yokoCount = 0;
    if (!header || !pixels || header->biWidth <= 0 || header->biHeight == 0) return 0;
    const int width = int(header->biWidth), height = std::abs(int(header->biHeight));
    auto* grey = static_cast<uint8_t*>(GR_MALLOC(size_t(width) * size_t(height)));
    if (!grey) return 0;
    // Step 1 keeps full resolution, and y in all results counts rows in the order the bitmap
    // stores them.
    ColorHyouBitmapToGrayImg(header, pixels, grey, 1);
    TensenMain(grey, width, height, tate, yoko, tateCount, yokoCount);
    const int rc = GetHyouLineBySenbunFB_Sub(grey, width, height, 5, 5, result, -0.3f);
    GR_FREE(grey);
    return rc;
}

} // extern "C"
