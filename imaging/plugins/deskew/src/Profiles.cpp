// Level profiles along rows, columns and lines of the analysis image, their gradients, and the edge
// and backing tests on them. Levels are grey levels x 256.
#include "CropEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

namespace zarncrop {

namespace {

// Samples window averages of grey levels along a row, a column or a sloped line of the image,
// differentiates them, and finds in them where the document begins and ends or whether a stretch
// is plain backing. The averages come first, then GetGrad, then the tests that read both arrays.
// Colour averages are interleaved, a[pos * 3 + ch], but colour gradients are stored in planes,
// g[ch * n + pos]. Thresholds, backing polarity and the level table come from the shared state(),
// so MakeLUT4InvXf and the threshold setters must have run before a profile is taken.
int Channels(bool colour) {
    return colour ? 3 : 1;
}

// Both comparisons are strict, so a level equal to the threshold is not backing. With guBGLvl at
// 16384, grey 63 (16128) is backing and grey 64 (16384) is not.
bool Backing(uint32_t v) {
    const EngineState& s = state();
    return s.gbInv ? v > s.guBGLvlInv : v < s.guBGLvl;
}

// A colour position is backing only if all three channels are, so one channel on the document side
// is enough to rule it out.
bool BackingAt(const uint32_t* a, int pos, bool colour) {
    if (!colour) return Backing(a[pos]);
    return Backing(a[pos * 3]) && Backing(a[pos * 3 + 1]) && Backing(a[pos * 3 + 2]);
}

// A significant extremum at i: +1 rising, -1 falling, 0 none (rising = dark to bright; with a white
// backing the two exchange their roles).
int Extremum(const int32_t* g, int n, int i, const EngineState& s) {
    // The first and last positions have no neighbour on one side and can't be a peak.
    if (i < 1 || i >= n - 1) return 0;
    // The weak gradient of most places is turned down before the peak test.
    if (std::abs(int64_t(g[i])) <= s.gnEdgeGrad) return 0;
    bool maximum = false;
    if (!IsPeak(g, n, i, &maximum)) return 0;
    const int kind = maximum ? 1 : -1;
    return s.gbInv ? -kind : kind;
}

// The sum has 64 bits because 32 would overflow after about 65793 samples at the top level of
// 65280. The division truncates.
uint32_t Mean(const uint32_t* a, int stride, int from, int to) { // inclusive range, from <= to
    uint64_t sum = 0;
    for (int i = from; i <= to; ++i)
        sum += a[size_t(i) * stride];
    return uint32_t(sum / uint64_t(to - from + 1));
}

// The centre must lie at least window / 2 pixels inside the image, as nothing here checks the
// borders. A window of 3 adds 9 table entries and divides by 9, and a window of 0 takes the single
// pixel. Multiplying by 256 before the division keeps the fraction: a sum of 100 over 9 pixels
// gives 2844, not 11 * 256 = 2816.
template <class Window> uint32_t Average(const uint8_t* centre, int stride, int window, int step, Window) {
    if (window < 0) return 0;
    const int h = window / 2;
    const uint8_t* lut = state().gbyLUT4InvXf;
    uint32_t sum = 0;
    for (int dy = -h; dy <= h; ++dy) {
        const uint8_t* row = centre + ptrdiff_t(dy) * stride;
        for (int dx = -h; dx <= h; ++dx)
            sum += lut[row[dx * step]];
    }
    const int size = window == 0 ? 1 : window * window;
    return sum * 256u / uint32_t(size);
}

// One window average of the pixel (x, y) of `image` into `out` (three values for colour).
void AverageAt(const KelvaImage* image, int x, int y, int window, uint32_t* out) {
    const uint8_t* row = image->pData + ptrdiff_t(y) * image->nLineBytes;
    if (image->nDepth == 24) {
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = GetAve_C3(row + ptrdiff_t(x) * 3 + ch, image->nLineBytes, window);
    } else {
        out[0] = GetAve_C1(row + x, image->nLineBytes, window);
    }
}

// The solid-background walk over one channel: `ch`, `stride` select it in the interleaved averages,
// `lookAhead` is how far a further extremum is looked for after a rising one.
bool SolidChannel(const uint32_t* a, const int32_t* g, int n, int stride, int start, int end, int lookAhead) {
    // Walks the gradient extrema from start up to, but not including, end. Each side of an edge
    // that would be document is averaged, and the channel fails as soon as one such mean is on the
    // document side.
    const EngineState& s = state();
    // With a white backing a bright mean is backing: the tests turn round.
    auto onDocument = [&](uint32_t mean) { return s.gbInv ? mean < s.guBGLvlInv : mean > s.guBGLvl; };
    int i = std::max(start, 0);
    while (i < end) {
        const int kind = Extremum(g, n, i, s);
        if (kind == 0) {
            ++i;
            continue;
        }
        if (kind > 0) {
            // With no room left for a mean after the rise, the walk ends and the closing test
            // decides.
            if (i + 2 >= end) break;
            // The mean covers at most six positions, i + 2 to i + 7, leaving out the slope of the
            // edge itself.
            const int meanEnd = std::min(i + 8, end) - 1;
            const int searchEnd = std::min(i + lookAhead, end) - 1;
            int next = -1;
            for (int j = i + 2; j <= searchEnd; ++j) {
                if (Extremum(g, n, j, s) != 0) {
                    next = j;
                    break;
                }
            }
            // A rise with another extremum close behind is taken for a narrow mark and not for the
            // start of the document. Both extrema are skipped without a level test.
            if (next >= 0) {
                i = next + 2;
                continue;
            }
            if (meanEnd >= i + 2 && onDocument(Mean(a, stride, i + 2, meanEnd))) return false;
        } else if (start < i - 2) {
            // Before a falling edge the mean covers at most eight positions, i - 9 to i - 2, and
            // it never reaches back beyond start.
            const int from = std::max(i - 10, start) + 1;
            if (from <= i - 2 && onDocument(Mean(a, stride, from, i - 2))) return false;
        }
        // A step of two is needed because IsPeak reports both places of a two-wide flat top, and a
        // step of one would count the same edge twice.
        i += 2;
    }
    // A stretch lying wholly on the document has no edge to betray it, so the mean of its first 32
    // positions must be backing as well. Here a mean equal to the threshold passes. Mean indexes
    // from start directly, so start must not be negative.
    const int last = std::min(end, start + 32) - 1;
    if (last < start) return true;
    const uint32_t mean = Mean(a, stride, start, last);
    return s.gbInv ? mean >= s.guBGLvlInv : mean <= s.guBGLvl;
}

// Sliding sums of 2 * (window / 2) + 1 lines' sums along a profile of n positions of c channels:
// positions h .. n - h - 1 of `a` receive the window's mean (x 256), as Average computes it.
void SlidingAverages(const uint32_t* sums, int n, int c, int window, uint32_t* a) {
    const int h = window / 2;
    const uint32_t size = window == 0 ? 1 : uint32_t(window * window);
    // The division by the window's size, known to the loop for the 3 x 3 window of the searches.
    const auto slide = [&](auto divide) {
        for (int ch = 0; ch < c; ++ch) {
            uint32_t run = 0;
            // Loads the first 2 * h sums, so that each step below adds the entering one, writes
            // the mean and drops the leaving one. For a window of 3 the run starts with sums 0 and
            // 1, then adds 2, writes a[1] and drops 0.
            for (int i = 0; i < 2 * h; ++i)
                run += sums[size_t(i) * c + ch];
            for (int i = h; i <= n - h - 1; ++i) {
                run += sums[size_t(i + h) * c + ch];
                a[size_t(i) * c + ch] = divide(run * 256u);
                run -= sums[size_t(i - h) * c + ch];
            }
        }
    };
    if (size == 9)
        slide([](uint32_t v) { return v / 9u; });
    else
        slide([size](uint32_t v) { return v / size; });
}

} // namespace

uint32_t GetAve_C1(const uint8_t* centre, int stride, int window) {
    return Average(centre, stride, window, 1, 0);
}

// The centre points at the byte of the wanted channel, and a step of three bytes keeps the window
// within that channel.
uint32_t GetAve_C3(const uint8_t* centre, int stride, int window) {
    return Average(centre, stride, window, 3, 0);
}

// The window averages of a whole row or column come from running sums: the window's lines added once
// per position across the profile, then a sliding sum along it, with the same integer result as
// AverageAt at every position.
void GetRowAve(const KelvaImage* image, int row, int window, uint32_t* a) {
    // The row must lie at least h lines from the top and bottom, since the lines above and below
    // it are read without a check.
    const int h = window / 2, w = image->nWidth, c = image->nDepth == 24 ? 3 : 1;
    // An image narrower than the window leaves the output untouched. A window of 3 needs a width
    // of at least 3.
    if (w - h - 1 < h) return;
    if (window < 0) {
        for (int x = h; x <= w - h - 1; ++x)
            AverageAt(image, x, row, window, a + size_t(x) * c);
    } else {
        const uint8_t* lut = state().gbyLUT4InvXf;
        const size_t length = size_t(w) * c;
        std::vector<uint32_t> sums(length, 0);
        const auto line = [&](int dy) { return image->pData + ptrdiff_t(row + dy) * image->nLineBytes; };
        if (h == 1) {
            // The 3 x 3 window of the searches: its three lines in one pass.
            const uint8_t *above = line(-1), *middle = line(0), *below = line(1);
            for (size_t i = 0; i < length; ++i)
                sums[i] = uint32_t(lut[above[i]]) + lut[middle[i]] + lut[below[i]];
        } else {
            for (int dy = -h; dy <= h; ++dy) {
                const uint8_t* l = line(dy);
                for (size_t i = 0; i < length; ++i)
                    sums[i] += lut[l[i]];
            }
        }
        SlidingAverages(sums.data(), w, c, window, a);
    }
    // The h positions at each end, where the window doesn't fit, repeat the nearest computed mean.
    // Whatever the buffer held there would otherwise show up as a false step in the gradient.
    for (int x = 0; x < h; ++x) {
        std::copy_n(a + size_t(h) * c, c, a + size_t(x) * c);
        std::copy_n(a + size_t(w - h - 1) * c, c, a + size_t(w - 1 - x) * c);
    }
}

// Returns one block of nHeight * channels sums per requested column, in the order of `columns`.
// Each sum covers 2 * h + 1 neighbouring pixels of one row and is not yet divided. Every column
// must lie at least h pixels from the left and right borders.
std::vector<uint32_t> GetClmSums(const KelvaImage* image, const std::vector<int>& columns, int window) {
    const int h = std::max(window, 0) / 2, n = image->nHeight, c = image->nDepth == 24 ? 3 : 1;
    const size_t k = columns.size(), length = size_t(n) * c;
    std::vector<uint32_t> sums(k * length, 0);
    const uint8_t* lut = state().gbyLUT4InvXf;
    // Row by row, so that the page is read once in its own order.
    const auto sum = [&](auto channels) {
        // The channel count arrives as a type, so the inner loops are built separately for one and
        // three channels with a fixed bound.
        constexpr int C = decltype(channels)::value;
        for (int y = 0; y < n; ++y) {
            const uint8_t* line = image->pData + ptrdiff_t(y) * image->nLineBytes;
            for (size_t j = 0; j < k; ++j) {
                const uint8_t* left = line + ptrdiff_t(columns[j] - h) * C;
                uint32_t* out = sums.data() + j * length + size_t(y) * C;
                // Each sum is written once: summed in a register, stored at the end.
                for (int ch = 0; ch < C; ++ch) {
                    uint32_t v = 0;
                    for (int dx = 0; dx <= 2 * h; ++dx)
                        v += lut[left[dx * C + ch]];
                    out[ch] = v;
                }
            }
        }
    };
    if (c == 3)
        sum(std::integral_constant<int, 3>{});
    else
        sum(std::integral_constant<int, 1>{});
    return sums;
}

// `sums` is a single column's block from GetClmSums, made with the same image and window. Another
// window would give sums that don't match the divisor. An image lower than the window leaves `a`
// untouched.
void GetClmAveFromSums(const KelvaImage* image, const uint32_t* sums, int window, uint32_t* a) {
    const int h = window / 2, n = image->nHeight, c = image->nDepth == 24 ? 3 : 1;
    if (n - h - 1 < h) return;
    SlidingAverages(sums, n, c, window, a);
    for (int y = 0; y < h; ++y) {
        std::copy_n(a + size_t(h) * c, c, a + size_t(y) * c);
        std::copy_n(a + size_t(n - h - 1) * c, c, a + size_t(n - 1 - y) * c);
    }
}

void GetClmAve(const KelvaImage* image, int column, int window, uint32_t* a) {
    const int h = window / 2, n = image->nHeight, c = image->nDepth == 24 ? 3 : 1;
    if (n - h - 1 < h) return;
    // The temporary vector lives until the end of this full expression, so its data stays valid
    // throughout the call.
    if (window >= 0) return GetClmAveFromSums(image, GetClmSums(image, {column}, window).data(), window, a);
    for (int y = h; y <= n - h - 1; ++y)
        AverageAt(image, column, y, window, a + size_t(y) * c);
    for (int y = 0; y < h; ++y) {
        std::copy_n(a + size_t(h) * c, c, a + size_t(y) * c);
        std::copy_n(a + size_t(n - h - 1) * c, c, a + size_t(n - 1 - y) * c);
    }
}

void GetAveOnSL(const KelvaImage* image, _STRTLINE line, int window, int* start, int* end, uint32_t* a) {
    // The grey zone, rounded to whole pixels, is the border strip kept out of the profile. A zone
    // of 0 or 1 still leaves one pixel free on each side, which the 3 x 3 window needs.
    const int m = int(state().gdblGrayZone + 0.5);
    int x0, x1, y0, y1;
    if (m > 1) {
        x0 = m, x1 = image->nWidth - m - 2, y0 = m, y1 = image->nHeight - m - 2;
    } else {
        x0 = 1, x1 = image->nWidth - 3, y0 = 1, y1 = image->nHeight - 3;
    }
    // The walk follows the axis along which the line advances faster, so neighbouring positions
    // stay adjacent in the image. `pos`, and with it the index into `a`, is a row for steep lines
    // and a column for flat ones.
    const bool byRows = line.bVertical || std::fabs(line.dblA) > 1;
    // The limits may come in either order. They are replaced by the first and last position inside
    // the image, or by -1 for both if the line never enters it.
    const int from = std::min(*start, *end), to = std::max(*start, *end);
    *start = -1;
    *end = -1;
    const int c = image->nDepth == 24 ? 3 : 1;
    bool running = false;
    for (int pos = from; pos <= to; ++pos) {
        double x, y;
        if (byRows) {
            y = pos;
            // Lines obey y = -(dblA * x + dblB) with y counted downward. For dblA = 2 and dblB =
            // -100, row 20 gives x = (-20 + 100) / 2 = 40.
            x = line.bVertical ? line.dblX : double(int64_t((-pos - line.dblB) / line.dblA + 0.5));
        } else {
            x = pos;
            y = line.dblA == 0 ? -line.dblB : -double(int64_t(line.dblA * pos + line.dblB + 0.5));
        }
        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        if (inside) {
            AverageAt(image, int(x), int(y), window, a + size_t(pos) * c);
            if (!running && *start < 0) *start = pos;
            running = true;
            *end = pos;
        } else if (running) {
            return; // the first run only
        }
    }
    (void)window;
}

// Central difference a[i + 1] - a[i - 1] with both ends set to 0. A sharp step such as 2560, 2560,
// 20480, 20480 gives 0, 17920, 17920, 0, a flat top two places wide. The operands are widened
// first because unsigned subtraction would wrap on a falling edge.
void GetGrad(const uint32_t* a, int n, bool colour, int32_t* g) {
    const int planes = Channels(colour);
    for (int p = 0; p < planes; ++p) {
        int32_t* plane = g + size_t(p) * n;
        if (n <= 0) continue;
        plane[0] = 0;
        plane[n - 1] = 0;
        for (int i = 1; i <= n - 2; ++i)
            plane[i] =
                int32_t(int64_t(a[size_t(i + 1) * planes + p]) - int64_t(a[size_t(i - 1) * planes + p]));
    }
}

bool IsPeak(const int32_t* g, int n, int i, bool* maximum) {
    if (i < 1 || i >= n - 1) {
        *maximum = false;
        return false;
    }
    // An equal neighbour is replaced by the one beyond it, so flat tops can still count. Away from
    // the array's ends, a top of two equal values is a peak at both places, one of three only at
    // its middle, and one of four or more nowhere.
    int32_t left = g[i - 1];
    if (left == g[i] && i >= 2) left = g[i - 2];
    int32_t right = g[i + 1];
    if (right == g[i] && i + 2 < n) right = g[i + 2];
    const bool isMax = g[i] > left && g[i] > right;
    const bool isMin = g[i] < left && g[i] < right;
    *maximum = isMax;
    return isMax || isMin;
}

// Looks for backing at each end of the profile, going at most z - 1 positions inward. With z = 5
// and n = 100 it tries 0 to 4 and 99 down to 95. A result of -1 means that no backing was found
// there, which GetEdge and GetEdgeLevel take as the document running up to that end.
void GetBothEnds(const uint32_t* a, int n, bool colour, int* first, int* last) {
    const int z = int(state().gdblGrayZone + 0.5);
    *first = -1;
    *last = -1;
    if (n <= 0) return;
    if (BackingAt(a, 0, colour)) {
        *first = 0;
    } else {
        for (int p = 1; p <= z - 1 && p < n; ++p) {
            if (BackingAt(a, p, colour)) {
                *first = p;
                break;
            }
        }
    }
    if (BackingAt(a, n - 1, colour)) {
        *last = n - 1;
    } else {
        for (int k = 1, p = n - 2; k <= z - 1 && p >= 0; ++k, --p) {
            if (BackingAt(a, p, colour)) {
                *last = p;
                break;
            }
        }
    }
}

bool IsPhantomEdge(const uint32_t* a, int n, int p, bool colour) {
    // Distance to the nearer end of the profile. Only places more than 3 and at most z positions
    // from an end can be phantoms, so a grey zone below 4 turns this test off.
    const int d = n / 2 < p ? n - p : p;
    const int z = int(state().gdblGrayZone + 0.5);
    if (!(3 < d && d <= z)) return false;
    // The three positions on each side must all be backing. Position p itself is not looked at.
    for (int k = -3; k <= 3; ++k) {
        if (k == 0) continue;
        if (p + k < 0 || p + k >= n || !BackingAt(a, p + k, colour)) return false;
    }
    return true;
}

// Appends no edge, one edge or two to `list`, depending on which ends show backing. For colour,
// the edges are sought in the first gradient plane only, while the phantom test reads all three
// channels.
void GetEdge(const int32_t* g, int n, int first, int last, std::vector<int>& list, const uint32_t* a,
             bool colour) {
    const EngineState& s = state();
    const int inch = int(s.gd1mm * 25.4 + 0.5);
    if (first == -1 && last == -1) return;
    // Backing only at the far end: the search runs from there toward the start for the document's
    // falling edge and stops an inch short of the start.
    if (first == -1) {
        for (int i = last - 1; i >= inch + 1; --i) {
            if (Extremum(g, n, i, s) < 0) {
                list.push_back(i);
                return;
            }
        }
        return;
    }
    // The mirrored case looks for the rising edge from the near end and stops an inch before the
    // far one.
    if (last == -1) {
        for (int i = first; i <= n - inch - 2; ++i) {
            if (Extremum(g, n, i, s) > 0) {
                list.push_back(i);
                return;
            }
        }
        return;
    }
    // Both ends known. A first backing end after the last one (a line shorter than twice the grey
    // zone) holds no edge.
    if (first >= last) return;
    int rise = -1;
    for (int i = first; i <= last - 1; ++i) {
        if (Extremum(g, n, i, s) <= 0) continue;
        // A fall within four positions of the rise marks a line too thin to be the document.
        int k = 0, thin = -1;
        for (int j = i + 1; j <= i + 4 && j < last; ++j) {
            ++k;
            if (Extremum(g, n, j, s) < 0) {
                thin = j;
                break;
            }
        }
        if (thin >= 0) { // a thin line: go on after its falling side
            i = thin;
            continue;
        }
        // With no fall found, k is the number of places looked at, normally 4, so the phantom test
        // is centred on i + 5, just past the rise.
        if (IsPhantomEdge(a, n, i + k + 1, colour)) continue;
        rise = i;
        break;
    }
    if (rise < 0) return;
    int fall = -1;
    for (int f = last - 1; f >= first; --f) {
        if (Extremum(g, n, f, s) >= 0) continue;
        int k = 0, thin = -1;
        for (int j = f - 1; j >= f - 4 && j > first; --j) {
            ++k;
            if (Extremum(g, n, j, s) > 0) {
                thin = j;
                break;
            }
        }
        if (thin >= 0) {
            f = thin;
            continue;
        }
        if (IsPhantomEdge(a, n, f - k - 1, colour)) continue;
        fall = f;
        break;
    }
    // Two edges count only if they lie at least 10 mm apart, which is 78 positions at 200 dpi. If
    // they are closer, or no falling edge exists, neither is reported.
    if (fall == rise) {
        list.push_back(rise);
    } else if (fall >= 0 && fall - rise >= int(s.gd1mm * 10)) {
        list.push_back(rise);
        list.push_back(fall);
    }
}

// Finds the edges from the levels of one channel alone, without gradients. The three cases of
// known ends are the same as in GetEdge.
void GetEdgeLevel(int n, const uint32_t* a, int channels, int ch, int first, int last,
                  std::vector<int>& list) {
    const EngineState& s = state();
    const int inch = int(s.gd1mm * 25.4 + 0.5);
    const int w = s.gnVerticalNoiseW;
    // With a white backing the threshold is mirrored at the top level 65280: a guBGLvlHW of 12800
    // makes everything below 52480 document.
    auto document = [&](int pos) {
        const uint32_t v = a[size_t(pos) * channels + ch];
        return s.gbInv ? v < 65280u - s.guBGLvlHW : v > s.guBGLvlHW;
    };
    // Downward search from `g` while g > floor; a run stops without failure at or below `stop`.
    auto down = [&](int g, int floor, int stop) {
        while (g > floor) {
            if (g - 1 < 0) return -1;
            if (!document(g - 1)) {
                --g;
                continue;
            }
            int q = -1;
            // Once the next position looks like document, up to w positions must all agree. With w
            // = 3 and g = 100, document at 99 and 98 but backing at 97 is noise, and the search
            // resumes from 96. A run cut short by `stop` or the array's end still counts as
            // document.
            for (int k = 1; k <= w; ++k) {
                const int pos = g - k;
                if (k > 1 && pos <= stop) break;
                if (pos < 0) break;
                if (!document(pos)) {
                    q = pos;
                    break;
                }
            }
            // The result is g, the position just before the document, not the first document
            // position.
            if (q < 0) return g;
            g = q - 1;
        }
        return -1;
    };
    // Mirror image of `down`, moving toward higher positions. A result of -1 means that the
    // ceiling was reached without a lasting run of document.
    auto up = [&](int g, int ceiling, int stop) {
        while (g < ceiling) {
            if (g + 1 >= n) return -1;
            if (!document(g + 1)) {
                ++g;
                continue;
            }
            int q = -1;
            for (int k = 1; k <= w; ++k) {
                const int pos = g + k;
                if (k > 1 && pos >= stop) break;
                if (pos >= n) break;
                if (!document(pos)) {
                    q = pos;
                    break;
                }
            }
            if (q < 0) return g;
            g = q + 1;
        }
        return -1;
    };
    if (first == -1) {
        if (last - 1 <= inch) return;
        const int g = down(last - 1, inch, inch);
        if (g >= 0) list.push_back(g);
        return;
    }
    if (last == -1) {
        if (first >= n - inch - 1) return;
        const int g = up(first, n - inch - 1, n - inch - 1);
        if (g >= 0) list.push_back(g);
        return;
    }
    if (first >= last) return;
    const int g = up(first, last, last);
    if (g < 0) return;
    int h = down(last - 1, first - 1, first);
    // A failed downward search becomes 0, so the distance test below rejects the pair unless g is
    // 0 as well.
    if (h < 0) h = 0;
    if (h == g)
        list.push_back(g);
    else if (h - g >= int(s.gd1mm * 10)) {
        list.push_back(g);
        list.push_back(h);
    }
}

// Changes `g`: the gradient is cleared at the two places around each end of the stretch.
// GetAveOnSL fills only that stretch, so the jump from the empty buffer to real levels would
// otherwise look like an edge.
bool IsSolid(const uint32_t* a, int32_t* g, bool colour, int n, int start, int end) {
    const int planes = Channels(colour);
    for (int p = 0; p < planes; ++p) {
        int32_t* plane = g + size_t(p) * n;
        if (start >= 1) {
            plane[start - 1] = 0;
            if (start < n) plane[start] = 0;
        }
        if (end >= 0 && end < n - 1) {
            plane[end] = 0;
            plane[end + 1] = 0;
        }
    }
    for (int p = 0; p < planes; ++p) {
        // Channel p starts at a + p with a stride of `planes`, while its gradients form a separate
        // plane. One channel showing document is enough to make the whole stretch not solid.
        if (!SolidChannel(a + p, g + size_t(p) * n, n, planes, start, end, colour ? 10 : 8)) return false;
    }
    return true;
}

void MakeLUT4InvXf(uint8_t kind, const uint8_t* block) {
    EngineState& s = state();
    uint8_t* lut = s.gbyLUT4InvXf;
    // The top bit of `kind` is ignored, so 3 and 0x83 both use the block. Otherwise the table is
    // the identity, or 255 - v when gbInv is set.
    if ((kind & 0x7F) != 3 || block == nullptr) {
        for (int v = 0; v < 256; ++v)
            lut[v] = uint8_t(s.gbInv ? 255 - v : v);
        return;
    }
    std::fill_n(lut, 256, 0);
    // The entry count is stored high byte first, so bytes 1 and 0 mean 256. With another count the
    // table stays all zero.
    if (((block[4] << 8) | block[5]) != 256) return;
    const uint8_t* t = block + 10;
    // Inverts the block's curve by taking the first entry that reaches the wanted level. If t[j]
    // is 2 * j, v = 101 looks for 100 and yields 50. A level that the curve never reaches becomes
    // 255, or 0 when inverted.
    for (int v = 0; v < 256; ++v) {
        if (s.gbInv) {
            int j = 0;
            while (j < 256 && t[j] < 255 - v)
                ++j;
            lut[v] = j < 256 ? uint8_t(255 - j) : 0;
        } else {
            if (v == 0) continue;
            int j = 0;
            while (j < 256 && t[j] < v - 1)
                ++j;
            lut[v] = j < 256 ? uint8_t(j) : 255;
        }
    }
}

bool AllcAveBuff(int n, bool colour, uint32_t** averages, int32_t** gradients) {
    // At least one element is requested, because calloc may return null for a size of zero and
    // that would be read as a failure.
    const size_t count = size_t(std::max(n, 1)) * Channels(colour);
    *averages = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    *gradients = static_cast<int32_t*>(std::calloc(count, sizeof(int32_t)));
    // If only one of the two allocations succeeded, it is released here, so the caller gets both
    // buffers or two null pointers.
    if (*averages == nullptr || *gradients == nullptr) {
        FreeAveBuff(averages, gradients);
        return false;
    }
    return true;
}

// Accepts null pointers, as free does, and resets both, so a second call does no harm.
void FreeAveBuff(uint32_t** averages, int32_t** gradients) {
    std::free(*averages);
    std::free(*gradients);
    *averages = nullptr;
    *gradients = nullptr;
}

} // namespace zarncrop
