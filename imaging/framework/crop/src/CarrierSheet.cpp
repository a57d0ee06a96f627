// Carrier-sheet test of a fed page: the bar band of the header, tested row by row and in four strips,
// the short vertical line at one end, the length class and the stricter booklet test.
#include "CarrierSheet.h"

#include "ImageLibs.h"
#include "Internal.h"

#include <qv/Paths.h>
#include <qv/SuiteIdentifiers.h>
#include <qv/plist/Plist.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace qvfw {
int32_t ExtnXferQvImgCorrectContentsDeskew(QVIMG** image, ImageDescriptionExHandle desc, float angle);
}

namespace qvfw::crop {

// Grey level that separates dark from light, kept per thread. kelvaunite_isCarrierSheet loads it
// from the settings; the line search and the booklet test then use what it left, so they have to
// run after it on the same thread.
constinit thread_local int32_t SIKII = 128;

namespace {

constexpr const char kSection[] = "KELVAUNITE_CARRIER_SHEET";
constexpr const char kSpecSection[] = "KELVAUNITE_CARRIER_SHEET_DEFAULT_SPEC";
constexpr const char kSetSection[] = "KELVAUNISET";

// Truncates to whole pixels: 35 mm at 300 dpi is 413.4 and gives 413.
int32_t MmX(const KELVAIMG* img, double mm) {
    return int32_t(mm * img->nXReso / 25.4);
}
int32_t MmY(const KELVAIMG* img, double mm) {
    return int32_t(mm * img->nYReso / 25.4);
}

// A zero-filled 1-bit image of the given size with the source's resolution.
struct MonoBand {
    // img.pData points into bits, so the image is valid only while this object lives, and a copy
    // of the struct would still point at the first one's buffer.
    KELVAIMG img{};
    std::vector<uint8_t> bits;
    bool alloc(const KELVAIMG* src, int32_t w, int32_t h) {
        img = KELVAIMG{};
        img.nDepth = 1;
        img.nWidth = w;
        img.nHeight = h;
        // Rows are padded to four bytes: 33 pixels take 8.
        img.nLineBytes = (w + 31) / 32 * 4;
        img.nImageSize = img.nLineBytes * h;
        img.nXReso = src->nXReso;
        img.nYReso = src->nYReso;
        img.nEndX = w - 1;
        img.nEndY = h - 1;
        try {
            bits.assign(size_t(std::max(img.nImageSize, 1)), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        img.pData = bits.data();
        return true;
    }
};

// The leftmost pixel is the top bit of its byte: x = 10 is read from byte 1 with a shift of 5.
bool Black(const KELVAIMG* mono, int32_t x, int32_t y) {
    return (mono->pData[size_t(y) * mono->nLineBytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

// Bar windows in pixels, bounds excluded.
struct BarRule {
    int32_t whiteMin, whiteMax, blackMin, blackMax;
    // Bars needed inside their window, and the range allowed for colour changes in a row. Unlike
    // the windows, this range includes both its bounds.
    int32_t needed, changesMin, changesMax;
    bool clearOnBad; // a bar outside its window clears the count
    bool endEarly;   // the row ends when the count is reached
};

// Builds the limits from settings held in hundredths of a millimetre. By default a bar is 4 mm
// give or take 2 mm, which at 300 dpi makes the window 23 to 70, so runs of 24 to 69 pixels pass.
// The booklet form lowers only the two minimum counts, from 6 to 4 by default.
BarRule Rule(const KELVAIMG* img, bool strict, bool booklet) {
    const double white = getPrivateProfileInt_UNITE(kSpecSection, "WHITE_RECT_WIDTH", 400) / 100.0;
    const double black = getPrivateProfileInt_UNITE(kSpecSection, "BLACK_RECT_WIDTH", 400) / 100.0;
    const double errW = getPrivateProfileInt_UNITE(kSection, "IALB_ADMIT_ERROR_W", 200) / 100.0;
    const double errB = getPrivateProfileInt_UNITE(kSection, "IALB_ADMIT_ERROR_B", 200) / 100.0;
    BarRule r{};
    r.whiteMin = MmX(img, white - errW), r.whiteMax = MmX(img, errW + white);
    r.blackMin = MmX(img, black - errB), r.blackMax = MmX(img, errB + black);
    r.needed = booklet ? getPrivateProfileInt_UNITE(kSection, "ICS_OK_LENGTH_NUM_BCS", 4)
                       : getPrivateProfileInt_UNITE(kSection, "ICS_OK_LENGTH_NUM", 6);
    r.changesMin = booklet ? getPrivateProfileInt_UNITE(kSection, "ICS_REVERSE_OK_NUM_BCS", 4)
                           : getPrivateProfileInt_UNITE(kSection, "ICS_REVERSE_OK_NUM", 6);
    r.changesMax = getPrivateProfileInt_UNITE(kSection, "ICS_REVERSE_MAX_NUM", 54);
    r.clearOnBad = strict, r.endEarly = strict;
    return r;
}

// One row of a 1-bit band: whether it shows enough bars of the right widths.
bool RowQualifies(const KELVAIMG* band, int32_t y, const BarRule& r) {
    // The row is taken to start in white, and a run is tested when the colour after it changes; a
    // run that reaches the right edge is therefore not tested.
    bool black = false;
    int32_t changes = 0, good = 0, whiteRun = 0, blackRun = 0;
    bool reached = false;
    // With clearOnBad the good bars must follow one another; without it they may be scattered over
    // the row. Once set, `reached` stays set even if a later bar clears the count.
    auto test = [&](int32_t run, int32_t lo, int32_t hi) {
        if (lo < run && run < hi) {
            if (++good >= r.needed) reached = true;
        } else if (r.clearOnBad) {
            good = 0;
        }
    };
    for (int32_t x = 0; x < band->nWidth; ++x) {
        if (Black(band, x, y)) {
            if (!black) {
                ++changes, black = true;
                test(whiteRun, r.whiteMin, r.whiteMax);
                whiteRun = 0;
            }
            ++blackRun;
        } else {
            if (black) {
                ++changes, black = false;
                test(blackRun, r.blackMin, r.blackMax);
                blackRun = 0;
            }
            ++whiteRun;
        }
        // Stopping here also stops the count of changes, so in strict mode anything to the right
        // of the bars cannot push it over changesMax. Six good bars after a white start end at the
        // sixth change, which just meets the default minimum of 6.
        if (reached && r.endEarly) break;
    }
    return r.changesMin <= changes && changes <= r.changesMax && (reached || good >= r.needed);
}

// Sampled rows down the band: true when a qualifying row follows at least `run` qualifying ones.
bool RowsQualify(const KELVAIMG* band, const BarRule& r, int32_t step, int32_t run) {
    // Counts sampled rows, not pixel rows. With a run of 11 and a step of 3, twelve samples in a
    // row must qualify, spread over 34 pixel rows; one bad sample starts the count again.
    int32_t count = 0;
    for (int32_t y = 0; y < band->nHeight; y += step) {
        if (!RowQualifies(band, y, r)) {
            count = 0;
            continue;
        }
        if (count >= run) return true;
        ++count;
    }
    return false;
}

int32_t StandardStep(const KELVAIMG* band) {
    return band->nYReso >= 300 ? 3 : 2;
}
// Spacing of about a hundredth of the resolution, near 0.25 mm, and at least 2: 200 dpi gives 2,
// 300 gives 3, 400 gives 4.
int32_t BookletStep(const KELVAIMG* band) {
    const int32_t s = (band->nYReso + 75) / 100;
    return s < 3 ? 2 : s;
}
// Turns the search length into a number of samples, worked out in tenths and then rounded. For 1
// mm at 300 dpi and step 3, 30000 / 762 is 39, and (39 + 5) / 10 gives 4 samples.
int32_t BookletRun(const KELVAIMG* band) {
    const int32_t mm = getPrivateProfileInt_UNITE(kSection, "IS_SEARCH_LENGTH", 1);
    return (mm * band->nYReso * 100 / (BookletStep(band) * 254) + 5) / 10;
}

// Columns [xs, xe) of the band as an image of their own, tested by `check`.
int32_t StripTest(const KELVAIMG* band, int32_t xs, int32_t xe, bool (*check)(const KELVAIMG*)) {
    MonoBand strip;
    // An empty strip counts as not found, while a failed allocation is reported as an error, so
    // that callers can tell the two apart.
    if (xe <= xs || !strip.alloc(band, xe - xs, band->nHeight)) return xe <= xs ? kCsNot : kCsErrMemory;
    // Copied bit by bit because xs need not fall on a byte boundary. The strip starts out white,
    // so only black pixels are written.
    for (int32_t y = 0; y < band->nHeight; ++y)
        for (int32_t x = xs; x < xe; ++x)
            if (Black(band, x, y))
                strip.bits[size_t(y) * strip.img.nLineBytes + size_t((x - xs) >> 3)] |=
                    uint8_t(0x80 >> ((x - xs) & 7));
    return check(&strip.img) ? kCsFound : kCsNot;
}

// Grey of one pixel of an 8, 24 or 32-bit image.
int32_t Grey(const KELVAIMG* img, int32_t x, int32_t y) {
    const uint8_t* row = img->pData + size_t(y) * img->nLineBytes;
    if (img->nDepth == 8) return row[x];
    // In 32-bit pixels the colours start at the second byte. The weights add up to 256, so the
    // shift by 8 keeps white at 255.
    const uint8_t* p = row + size_t(x) * (img->nDepth / 8) + (img->nDepth == 32 ? 1 : 0);
    return (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
}

// A finished dark run of a window row: its length and its outer end.
struct DarkRun {
    int32_t length, outer;
};

// Dark runs of a window of n pixels from the left (or from the right, inwards) of a grey row; a run
// still open at the end of the window does not count. `accept` decides each run of the right length;
// a refused one leaves the counter running.
template <typename Accept>
bool ScanWindow(const uint8_t* row, int32_t width, int32_t n, bool fromRight, int32_t lo, int32_t hi,
                Accept accept) {
    // `start` is the first dark column met, which is the outer end of the run because the scan
    // moves inwards. It stays at that column while the counter carries on.
    int32_t length = 0, start = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = fromRight ? width - 1 - i : i;
        if (row[x] < SIKII) {
            if (length == 0) start = x;
            ++length;
            continue;
        }
        if (length == 0) continue;
        // Both bounds are excluded: with 3 and 7 mm at 300 dpi, lengths of 36 to 81 pixels pass. A
        // run outside them is dropped and the counter starts again from zero.
        if (lo < length && length < hi) {
            // Outer end: the leftmost column on the left, one past the rightmost on the right.
            if (accept(DarkRun{length, fromRight ? start + 1 : start})) return true;
            // The light pixels that follow offer the same run again, and further dark pixels add
            // to its length until it no longer fits the window.
            continue; // refused: the counter carries on
        }
        length = 0;
    }
    return false;
}

// The vertical line at one end of the header; 0 when neither side shows it.
int32_t DetectVLine(const KELVAIMG* img, int32_t* side) {
    // Only the top 36 mm are searched, or the whole image if it is shorter.
    const int32_t last = std::min(MmY(img, 36), img->nHeight - 1);
    const int32_t rows = last + 1, w = img->nWidth;
    // Grey copy of those rows, made once because the two sides and the two passes all read it.
    std::vector<uint8_t> grey;
    try {
        grey.resize(size_t(rows) * size_t(w));
    } catch (const std::bad_alloc&) {
        return kCsErrMemory;
    }
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < w; ++x)
            grey[size_t(y) * w + x] = uint8_t(Grey(img, x, y));
    // The search window is 35 mm from each edge and is capped at the width, so that ScanWindow
    // stays inside the row.
    const int32_t n = std::min(w, MmX(img, 35)), lo = MmX(img, 3), hi = MmX(img, 7);
    const int32_t need = MmY(img, 6), near = MmX(img, 4);

    // First pass: a streak of rows longer than 6 mm with a dark run of the line's width.
    auto find = [&](bool right, int32_t* startRow) {
        // Rows with a hit must follow one another without a gap. At 300 dpi `need` is 70, so the
        // 71st row decides; startRow is the first row of that streak.
        int32_t count = 0, start = 0;
        for (int32_t y = 0; y < rows; ++y) {
            const bool hit =
                ScanWindow(&grey[size_t(y) * w], w, n, right, lo, hi, [](DarkRun) { return true; });
            if (!hit) {
                count = 0;
                continue;
            }
            if (count == 0) start = y;
            if (++count > need) {
                *startRow = start;
                return true;
            }
        }
        return false;
    };
    int32_t leftStart = 0, rightStart = 0;
    const bool left = find(false, &leftStart), right = find(true, &rightStart);
    if (!left && !right) return kCsNot;
    if (left != right) {
        *side = left ? kCsSideLeft : kCsSideRight;
        return kCsFound;
    }
    // Both: the longer chain of runs, each near the one of the row before.
    auto measure = [&](bool fromRight, int32_t from, int32_t* topY) {
        // `ref` is the outer end of the last accepted run and is kept when a chain breaks, so a
        // later chain must also begin within 4 mm of it. Of two equally long chains the upper one
        // counts, since only a longer one replaces `best`.
        int32_t best = 0, chain = 0, chainStart = 0, ref = 0;
        bool haveRef = false;
        *topY = rows - 1;
        for (int32_t y = from; y < rows; ++y) {
            int32_t at = 0;
            const bool ok = ScanWindow(&grey[size_t(y) * w], w, n, fromRight, lo, hi, [&](DarkRun r) {
                if (haveRef && std::abs(r.outer - ref) >= near) return false;
                at = r.outer;
                return true;
            });
            if (!ok) {
                chain = 0;
                continue;
            }
            ref = at, haveRef = true;
            if (chain == 0) chainStart = y;
            if (++chain > best) best = chain, *topY = chainStart;
        }
        return best;
    };
    int32_t leftTop = 0, rightTop = 0;
    const int32_t leftLength = measure(false, leftStart, &leftTop);
    const int32_t rightLength = measure(true, rightStart, &rightTop);
    // When both lines are longer than 11 mm, 129 pixels at 300 dpi, the one that starts higher
    // wins. Otherwise length decides: 100 rows on the left against 90 on the right gives left, and
    // a tie also goes left.
    const int32_t t = MmY(img, 11);
    if (leftLength > t && rightLength > t)
        *side = leftTop < rightTop ? kCsSideLeft : kCsSideRight;
    else
        *side = leftLength >= rightLength ? kCsSideLeft : kCsSideRight;
    return kCsFound;
}

int32_t RoundUp8(int32_t v) {
    return (v + 7) / 8 * 8;
}

// A sheet length, the length kept of such a sheet, and its class number.
struct LengthClass {
    double sheetMm, contentMm;
    int32_t cls;
};
// Longest sheet first, as changeCSPaperSize relies on later entries overriding earlier ones. The
// zero entry ends its loop and serves as the neighbour of the last real one.
constexpr LengthClass kLengthClasses[] = {{355.6, 335.0, 1}, {170.0, 160.0, 2}, {0, 0, 0}};

} // namespace

// The section only has to be non-empty; the lookup uses the key alone, so a key has one value for
// all sections. A missing file, a missing key or a value that is not an integer gives the default.
int32_t getPrivateProfileInt_UNITE(const char* section, const char* key, int32_t def) {
    if (section == nullptr || *section == '\0' || key == nullptr || *key == '\0') return def;
    // The log mode belongs to the unite debug log, which this build does not write.
    if (strcasecmp(key, "LOG_MODE") == 0) return 0;
    const auto prefs = qv::plist::readFile(qv::paths::joinPath(
        qv::paths::preferencesDir(), std::string(qv::kSuitePrefix) + ".KELVAUNISET.plist"));
    if (!prefs || !prefs->isDict()) return def;
    const qv::plist::Value* v = prefs->find(key);
    if (v == nullptr) return def;
    if (auto i = v->asInteger()) return int32_t(*i);
    return def;
}

// Returns 0x7FFFFFFF for an absent key, so the caller can tell it from a stored number.
int32_t getKELVAUNISET_INIParam(const char* section, const char* key) {
    return getPrivateProfileInt_UNITE(section, key, 0x7FFFFFFF);
}

// Averages each pixel with its left and right neighbours, channel by channel, within the band or
// the whole image if band is null. The row 0, 0, 255, 0 becomes 0, 85, 85, 127. Returns 0 on
// success, and the new pixels must then be released with freeSmoothImage.
int32_t getSmoothImage(const KELVAIMG* src, KELVAIMG* dst, const SmoothBand* band) {
    if (src == nullptr || src->pData == nullptr || dst == nullptr ||
        (src->nDepth != 8 && src->nDepth != 24 && src->nDepth != 32))
        return kCsErrImage;
    // Band bounds are inclusive on all four sides.
    const SmoothBand b = band != nullptr ? *band : SmoothBand{0, src->nHeight - 1, 0, src->nWidth - 1};
    if (b.top < 0 || b.left < 0 || b.bottom >= src->nHeight || b.right >= src->nWidth || b.bottom < b.top ||
        b.right < b.left)
        return kCsErrImage;
    *dst = *src;
    dst->nWidth = b.right - b.left + 1;
    dst->nHeight = b.bottom - b.top + 1;
    dst->nLineBytes = (dst->nWidth * src->nDepth / 8 + 3) / 4 * 4;
    dst->nImageSize = dst->nLineBytes * dst->nHeight;
    dst->nStartX = dst->nStartY = 0;
    dst->nEndX = dst->nWidth - 1;
    dst->nEndY = dst->nHeight - 1;
    dst->pData = static_cast<uint8_t*>(std::calloc(size_t(dst->nImageSize), 1));
    if (dst->pData == nullptr) return kCsErrMemory;
    const int32_t bpp = src->nDepth / 8, n = dst->nWidth;
    for (int32_t y = 0; y < dst->nHeight; ++y) {
        const uint8_t* in = src->pData + size_t(b.top + y) * src->nLineBytes + size_t(b.left) * bpp;
        uint8_t* out = dst->pData + size_t(y) * dst->nLineBytes;
        for (int32_t c = 0; c < bpp; ++c) {
            auto p = [&](int32_t k) { return int32_t(in[size_t(k) * bpp + c]); };
            uint8_t* o = out + c;
            // The first byte of a 32-bit pixel is not a colour that Grey reads, so it is copied
            // unchanged.
            if (bpp == 4 && c == 0) {
                for (int32_t k = 0; k < n; ++k)
                    o[size_t(k) * bpp] = uint8_t(p(k));
                continue;
            }
            // A single column has no neighbour, and the edge formulas below would read outside the
            // band.
            if (n == 1) {
                o[0] = uint8_t(p(0));
                continue;
            }
            o[0] = uint8_t((p(0) + p(1)) >> 1);
            for (int32_t k = 1; k + 1 < n; ++k)
                o[size_t(k) * bpp] = uint8_t((p(k - 1) + p(k) + p(k + 1)) / 3);
            o[size_t(n - 1) * bpp] = uint8_t((p(n - 2) + p(n - 1)) >> 1);
        }
    }
    return 0;
}

void freeSmoothImage(KELVAIMG* img) {
    if (img == nullptr) return;
    std::free(img->pData);
    // Lets a second call on the same image do nothing.
    img->pData = nullptr;
}

// Sets a bit for each pixel at or below the threshold and never clears one, so dst must come in
// zero-filled and with its size set.
void MarkCropToMono(const KELVAIMG* src, KELVAIMG* dst, int32_t threshold, const ARECT2* rect) {
    if (src == nullptr || dst == nullptr || rect == nullptr || src->pData == nullptr || dst->pData == nullptr)
        return;
    if (src->nDepth != 8 && src->nDepth != 24 && src->nDepth != 32) return;
    // Right and bottom of the rectangle are excluded for 8-bit images and included for colour: 0
    // to 99 covers 99 columns in the first case and 100 in the second.
    const int32_t inclusive = src->nDepth == 8 ? 0 : 1;
    const int32_t bottom = std::min(rect->bottom + inclusive, src->nHeight);
    const int32_t right = std::min(rect->right + inclusive, src->nWidth);
    for (int32_t y = std::max(rect->top, 0); y < bottom; ++y) {
        // Offsets count from the rectangle, not from the clipped start: with top = -5, source row
        // 0 lands in row 5 of dst.
        const int32_t dy = y - rect->top;
        if (dy >= dst->nHeight) break;
        for (int32_t x = std::max(rect->left, 0); x < right; ++x) {
            const int32_t dx = x - rect->left;
            if (dx >= dst->nWidth) break;
            if (Grey(src, x, y) <= threshold)
                dst->pData[size_t(dy) * dst->nLineBytes + size_t(dx >> 3)] |= uint8_t(0x80 >> (dx & 7));
        }
    }
}

// As MarkCropToMono, but each channel goes through toneTable before it is weighted, and right and
// bottom are excluded at every depth. The table is indexed by a byte, so it needs 256 entries.
void MarkCropToMonoEx(const KELVAIMG* src, KELVAIMG* dst, int32_t threshold, const ARECT2* rect,
                      const uint8_t* toneTable) {
    if (src == nullptr || dst == nullptr || rect == nullptr || toneTable == nullptr ||
        src->pData == nullptr || dst->pData == nullptr)
        return;
    if (src->nDepth != 8 && src->nDepth != 24 && src->nDepth != 32) return;
    const uint8_t* t = toneTable;
    const int32_t bottom = std::min(rect->bottom, src->nHeight);
    const int32_t right = std::min(rect->right, src->nWidth);
    for (int32_t y = std::max(rect->top, 0); y < bottom; ++y) {
        const int32_t dy = y - rect->top;
        if (dy >= dst->nHeight) break;
        const uint8_t* row = src->pData + size_t(y) * src->nLineBytes;
        for (int32_t x = std::max(rect->left, 0); x < right; ++x) {
            const int32_t dx = x - rect->left;
            if (dx >= dst->nWidth) break;
            int32_t grey = 0;
            if (src->nDepth == 8) {
                grey = t[row[x]];
            } else {
                const uint8_t* p = row + size_t(x) * (src->nDepth / 8) + (src->nDepth == 32 ? 1 : 0);
                grey = (77 * t[p[0]] + 150 * t[p[1]] + 29 * t[p[2]]) >> 8;
            }
            if (grey <= threshold)
                dst->pData[size_t(dy) * dst->nLineBytes + size_t(dx >> 3)] |= uint8_t(0x80 >> (dx & 7));
        }
    }
}

// Loose test over the whole band: good bars may lie anywhere in a row. It comes before the strict
// strip tests and rules out pages without bars.
int32_t isCarrierSheetFirstStep(const KELVAIMG* band) {
    const int32_t run = MmY(band, getPrivateProfileInt_UNITE(kSection, "IS_SEARCH_LENGTH", 1));
    return RowsQualify(band, Rule(band, false, false), StandardStep(band), run) ? kCsFound : kCsNot;
}

// Strict test of one strip, passed to StripTest. Its search length has a key of its own,
// ICS_SEARCH_LENGTH.
bool checkBWRect(const KELVAIMG* strip) {
    const int32_t run = MmY(strip, getPrivateProfileInt_UNITE(kSection, "ICS_SEARCH_LENGTH", 1));
    return RowsQualify(strip, Rule(strip, true, false), StandardStep(strip), run);
}

int32_t isCarrierSheetSecondStep(const KELVAIMG* band) {
    // Half and quarter width. For a band of 1000 pixels the strips are 499 to 749, 249 to 499, 749
    // to 999 and 0 to 249, end excluded: the two next to the middle first, then the outer ones.
    // All four must show the bars, and the first that does not ends the test.
    const int32_t d = band->nWidth / 2, q = band->nWidth / 4;
    const int32_t strips[4][2] = {{d - 1, d + q - 1},
                                  {d - q - 1, d - 1},
                                  {d + q - 1, d + 2 * q - 1},
                                  {std::max(0, d - 2 * q - 1), d - q - 1}};
    for (const auto& s : strips) {
        const int32_t r = StripTest(band, std::max(0, s[0]), s[1], checkBWRect);
        if (r != kCsFound) return r;
    }
    return kCsFound;
}

// Cuts the header band out of the page as a 1-bit image and runs both steps on it. By default the
// band is the top 35 mm less 15 mm at each side: at 300 dpi a page 2550 pixels wide gives columns
// 177 to 2372.
int32_t kelvaunite_isCarrierSheet(KELVAIMG* img, int32_t* sizeOut, int32_t* codeOut) {
    SIKII = getPrivateProfileInt_UNITE(kSection, "ICS_SIKII", 128);
    const int32_t left = MmX(img, getPrivateProfileInt_UNITE(kSection, "ICS_REDUCE_WIDTH", 15));
    const int32_t top = MmY(img, getPrivateProfileInt_UNITE(kSection, "ICS_MARK_START_POS", 0));
    const int32_t height = MmY(img, getPrivateProfileInt_UNITE(kSection, "ICS_MARK_LENGTH", 35));
    const int32_t right = img->nWidth - left - 1, bottom = top + height - 1;
    // Also keeps empty or negative sizes away from the allocation below.
    if (bottom > img->nHeight - 1 || right < left || height <= 0) return kCsNot;
    MonoBand band;
    if (!band.alloc(img, right - left + 1, height)) return kCsErrMemory;
    const ARECT2 rect{left, top, right, bottom};
    MarkCropToMono(img, &band.img, SIKII, &rect);
    if (isCarrierSheetFirstStep(&band.img) != kCsFound) return kCsNot;
    if (const int32_t r = isCarrierSheetSecondStep(&band.img); r != kCsFound) return r;
    // The page-size parameters that number the size are not kept by this build: size 0.
    if (sizeOut != nullptr) *sizeOut = 0;
    if (codeOut != nullptr) {
        const int32_t code = getKELVAUNISET_INIParam(kSetSection, "Page Size Code");
        *codeOut = code == 0x7FFFFFFF ? 1 : code;
    }
    return kCsFound;
}

// The bars are tested on a smoothed copy, the vertical line on the page itself. The order matters,
// as the bar test loads the threshold that DetectVLine uses. Size and code may already be written
// when the line is missing; the side is written only on success.
int32_t kelvaunite_isCarrierSheetNewEx(KELVAIMG* img, int32_t* sizeOut, int32_t* codeOut, int32_t* sideOut) {
    KELVAIMG smooth{};
    if (const int32_t r = getSmoothImage(img, &smooth, nullptr)) return r;
    const int32_t r = kelvaunite_isCarrierSheet(&smooth, sizeOut, codeOut);
    // Freed before the result is looked at, so that no return path leaks it.
    freeSmoothImage(&smooth);
    if (r != kCsFound) return r;
    int32_t side = 0;
    const int32_t v = DetectVLine(img, &side);
    if (v != kCsFound) return v;
    if (sideOut != nullptr) *sideOut = side;
    return kCsFound;
}

// Picks the length class and shortens the image to its content length. Only the size fields
// change; the pixels are neither moved nor freed. An image longer than all classes keeps the first
// class.
int32_t changeCSPaperSize(KELVAIMG* img) {
    int32_t cls = kLengthClasses[0].cls;
    double len = kLengthClasses[0].contentMm, m = 20;
    int32_t f = 0;
    for (size_t i = 0; kLengthClasses[i].contentMm != 0; ++i) {
        const LengthClass& e = kLengthClasses[i];
        // There is no break, so the last class that fits wins. At 300 dpi the limits are 4440 and
        // 3104 rows: a height of 4000 gives class 1, one of 2200 passes both and gives class 2.
        if (img->nHeight < RoundUp8(MmY(img, e.sheetMm + m))) {
            cls = e.cls, len = e.contentMm;
            f = RoundUp8(MmY(img, e.sheetMm + 13));
        }
        // Puts the next limit halfway between two sheet lengths: (355.6 - 170) / 2 is 92.8, and
        // 170 + 92.8 is 262.8 mm.
        m = std::max(20.0, (e.sheetMm - kLengthClasses[i + 1].sheetMm) / 2);
    }
    // Allows for a page scanned up to 2 percent long. For 2200 rows at 300 dpi f is 2168, the
    // ratio is 1.0148, and the limit becomes 2000 rows.
    const double ratio = f == 0 ? 1.02 : std::clamp(double(img->nHeight) / f, 1.0, 1.02);
    const int32_t limit = RoundUp8(MmY(img, (len + 6.5) * ratio));
    if (img->nHeight > limit) {
        img->nHeight = limit;
        img->nImageSize = std::min(img->nImageSize, limit * img->nLineBytes);
    }
    if (img->nEndY > limit) img->nEndY = limit;
    return cls;
}

int32_t kelvaunite_isCarrierSheetType(const KELVAIMG* img) {
    // Works on a copy so that the caller's height is not cut; the null pixel pointer is fine
    // because only size fields are used.
    KELVAIMG copy = *img;
    copy.pData = nullptr;
    return changeCSPaperSize(&copy);
}

// Strict booklet test of one strip; both booklet steps share the same step and run.
bool checkBWRect_BCS(const KELVAIMG* strip) {
    return RowsQualify(strip, Rule(strip, true, true), BookletStep(strip), BookletRun(strip));
}

int32_t isBookletCarrierSheetFirstStep(const KELVAIMG* band) {
    return RowsQualify(band, Rule(band, false, true), BookletStep(band), BookletRun(band)) ? kCsFound
                                                                                           : kCsNot;
}

int32_t isBookletCarrierSheetSecondStep(const KELVAIMG* band) {
    // Only the two strips next to the middle are tested, the right one first.
    const int32_t d = band->nWidth / 2, q = band->nWidth / 4;
    const int32_t r = StripTest(band, std::max(0, d - 1), d + q - 1, checkBWRect_BCS);
    if (r != kCsFound) return r;
    return StripTest(band, std::max(0, d - q - 1), d - 1, checkBWRect_BCS);
}

// Booklet variant: the band spans the full width from the top edge, and no vertical line is
// needed. It does not load SIKII but uses the value of an earlier kelvaunite_isCarrierSheet call.
int32_t kelvaunite_isBookletCarrierSheet(KELVAIMG* img, int32_t* sizeOut, int32_t* codeOut,
                                         const int32_t* processMode, void*) {
    const int32_t mode =
        processMode != nullptr ? *processMode : getKELVAUNISET_INIParam(kSetSection, "Process Mode");
    // A process mode of -1 switches the test off.
    if (mode == -1) return kCsNot;
    const int32_t height = MmY(img, getPrivateProfileInt_UNITE(kSection, "ICS_MARK_LENGTH", 35));
    if (height >= img->nHeight || height <= 0) return kCsNot;
    MonoBand band;
    if (!band.alloc(img, img->nWidth, height)) return kCsErrMemory;
    const ARECT2 rect{0, 0, img->nWidth - 1, height - 1};
    MarkCropToMono(img, &band.img, SIKII, &rect);
    if (isBookletCarrierSheetFirstStep(&band.img) != kCsFound) return kCsNot;
    if (const int32_t r = isBookletCarrierSheetSecondStep(&band.img); r != kCsFound) return r;
    // The size output carries the process mode here, not a paper size.
    if (sizeOut != nullptr) *sizeOut = mode;
    if (codeOut != nullptr) *codeOut = 1;
    return kCsFound;
}

} // namespace qvfw::crop

using namespace qvfw::crop;

// Runs the carrier-sheet test and, for a turned page, the booklet test after it. True means a
// sheet was found and *typeOut names its kind. A missing argument or a non-zero eScan returns
// false before any output is written.
bool QvSvcIsCarrierSheet(QVIMG* image, ImageDescriptionExHandle desc, int32_t pageLength, int32_t turned,
                         int32_t* processMode, int32_t* sizeOut, uint8_t eScan, int32_t* sideOut,
                         int32_t* typeOut) {
    if (image == nullptr || desc == nullptr || *desc == nullptr || sizeOut == nullptr) return false;
    if (sideOut == nullptr || typeOut == nullptr || eScan != 0) return false;
    // A turned page is tested on a turned copy; the caller's page stays as it is.
    QVIMG* copy = nullptr;
    ImageDescriptionExHandle copyDesc = nullptr;
    // Releases the turned copy and its description; each return after this point has to call it
    // first. Either may still be null.
    auto cleanup = [&] {
        if (copy != nullptr) qvfw::DisposeQVIMG(copy);
        if (copyDesc != nullptr) qvfw::DisposeHandle(copyDesc);
    };
    QVIMG* work = image;
    ImageDescriptionExHandle workDesc = desc;
    if (turned == 1) {
        copyDesc = reinterpret_cast<ImageDescriptionExHandle>(qvfw::NewHandle(sizeof(ImageDescriptionEx)));
        QVRect rect{0, 0, image->nHeight, image->nWidth};
        if (copyDesc == nullptr || qvfw::NewQVIMG(&copy, &rect, uint8_t(image->nDepth)) != 0 ||
            copy == nullptr) {
            cleanup();
            return false;
        }
        **copyDesc = **desc;
        // Copied row by row because the two images may differ in bytes per line.
        for (int32_t y = 0; y < image->nHeight; ++y)
            std::memcpy(copy->pData + size_t(y) * copy->nBPL, image->pData + size_t(y) * image->nBPL,
                        size_t(std::min(copy->nBPL, image->nBPL)));
        if (qvfw::ExtnXferQvImgCorrectContentsDeskew(&copy, copyDesc, 180) != 0) {
            cleanup();
            return false;
        }
        // Taken over only after the turn, since that call receives &copy and may replace the
        // image.
        work = copy, workDesc = copyDesc;
    }
    KELVAIMG view{};
    QVIMG2KELVAIMG(work, workDesc, &view);
    *typeOut = kCsTypeNone;
    int32_t code = 0;
    bool answer = false;
    // A test that could not run (memory, an unusable image) is no answer: the page goes on as it is.
    const int32_t r = kelvaunite_isCarrierSheetNewEx(&view, sizeOut, &code, sideOut);
    if (r == kCsFound) {
        // The type follows from the page length passed in, not from the height of the image; view
        // is local, so the page is not changed. At 300 dpi a length below 3104 rows is the small
        // type.
        view.nHeight = pageLength;
        *typeOut = kelvaunite_isCarrierSheetType(&view) == 2 ? kCsTypeSmall : kCsTypeSheet;
        answer = true;
    } else if (r != kCsNot) {
        QVFW_LOG("QvSvcIsCarrierSheet", uint32_t(r), "kelvaunite_isCarrierSheetNewEx Error");
    } else if (turned == 1) {
        // Reached only when the plain test ran and said no, so the threshold has been loaded by
        // then. An error in that test skips this one.
        const int32_t b = kelvaunite_isBookletCarrierSheet(&view, sizeOut, &code, processMode, nullptr);
        if (b == kCsFound) *typeOut = kCsTypeBooklet;
        if (b != kCsFound && b != kCsNot)
            QVFW_LOG("QvSvcIsCarrierSheet", uint32_t(b), "kelvaunite_isBookletCarrierSheet Error");
        answer = b == kCsFound;
    }
    cleanup();
    if (answer) {
        char line[96];
        std::snprintf(line, sizeof line, "Carrier sheet found: page length %d at %d dpi, side %d", pageLength,
                      view.nYReso, *sideOut);
        QVFW_LOG("QvSvcIsCarrierSheet", uint32_t(*typeOut), line);
    }
    return answer;
}
