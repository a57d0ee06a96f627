/*
 * Cuts rectangles out of one-bit images, leftmost pixel in the top bit, and counts black pixels
 * and black runs along rows and columns. A cut-out keeps whole bytes with the pixels outside the
 * rectangle cleared, so counting can go byte by byte. The statistics arrays are allocated first
 * and filled row by row, with per-column flags carried between rows, then summed and released. The
 * same sums give an estimate of the label count, and the labelling result is returned in an
 * exactly sized table.
 */
#include "regions/ryouiki/Photographs.h"

#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <array>
#include <cstring>

namespace {

// 8191 bytes hold 65,528 pixels, so the count of an all-black row still fits into uint16_t; one
// byte more would give 65,536 and wrap to 0.
constexpr int kMaxStatRowBytes = 8191;

// Filled at compile time by scanning each byte from its top bit: 0xB1, binary 10110001, has 3 runs
// and 4 set bits.
struct ByteTables {
    std::array<uint8_t, 256> runs{};
    std::array<uint8_t, 256> bits{};
    constexpr ByteTables() {
        for (int v = 0; v < 256; ++v) {
            int r = 0, b = 0;
            bool prev = false;
            for (int k = 7; k >= 0; --k) {
                const bool on = (v >> k) & 1;
                if (on && !prev) ++r;
                if (on) ++b;
                prev = on;
            }
            runs[v] = static_cast<uint8_t>(r);
            bits[v] = static_cast<uint8_t>(b);
        }
    }
};

constexpr ByteTables kTables;

bool validCutout(const PhotoCutout* cut) {
    return cut && cut->bits && cut->rows && cut->width && cut->rowBytes && cut->rowBytes <= kMaxStatRowBytes;
}

int makeStats(const PhotoCutout* cut, PpSd* stats) {
    if (!validCutout(cut) || !stats) return 8;
    // Counters cover all bits of the row bytes, because GetLinePpSd writes eight columns per byte.
    const size_t columns = static_cast<size_t>(cut->rowBytes) * 8;
    *stats = {};
    stats->rowBlack = static_cast<uint16_t*>(GR_CALLOC(cut->rows, sizeof(uint16_t)));
    if (!stats->rowBlack) return 1;
    stats->rowRuns = static_cast<uint16_t*>(GR_CALLOC(cut->rows, sizeof(uint16_t)));
    // Arrays allocated before a failure stay in stats, so the caller must run FreePpSd after an
    // error as well, as sumRect does.
    if (!stats->rowRuns) return 1;
    stats->colBlack = static_cast<uint16_t*>(GR_CALLOC(columns, sizeof(uint16_t)));
    if (!stats->colBlack) return 1;
    stats->colRuns = static_cast<uint16_t*>(GR_CALLOC(columns, sizeof(uint16_t)));
    if (!stats->colRuns) return 1;
    return 0;
}

// Cut-out, statistics from every step-th row, and the sums; column runs only when asked.
int sumRect(const uint8_t* image, int width, int xs, int ys, int xe, int ye, uint32_t* black, uint32_t* runs,
            bool everyFourth) {
    if (!black || !runs) return 8;
    *black = 0;
    *runs = 0;
    PhotoCutout cut{};
    int rc = GetRctImg2(&cut, image, width, xs, ys, xe, ye);
    if (rc != 0) return rc;
    PpSd stats{};
    // The every-fourth variant is not scaled up: its sums cover just the rows that were read.
    rc = everyFourth ? ControlPpSd2(&cut, &stats) : ControlPpSd(&cut, &stats);
    if (rc == 0) {
        uint32_t b = 0, r = 0;
        for (int y = 0; y < cut.rows; ++y) {
            b += stats.rowBlack[y];
            r += stats.rowRuns[y];
        }
        if (!everyFourth)
            for (int x = 0; x < cut.width; ++x)
                r += stats.colRuns[x];
        *black = b;
        *runs = r;
    }
    FreePpSd(&stats);
    GR_FREE(cut.bits);
    return rc;
}

} // namespace

extern "C" {

int GetRctImg2(PhotoCutout* out, const uint8_t* image, int width, int xs, int ys, int xe, int ye) {
    if (!out || !image || width <= 0) return 8;
    *out = {};
    // ye cannot be checked against the image height, which is not passed in; the caller must keep
    // it inside the image.
    if (xs < 0 || ys < 0 || xe < xs || ye < ys || xe >= width) return 8;
    // Source rows are taken to be width / 8 bytes apart, so width has to be a multiple of 8 for
    // the rows to line up.
    const int srcRowBytes = width / 8;
    const int rows = ye - ys + 1;
    const int rowBytes = xe / 8 - xs / 8 + 1;
    auto* bits = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(rows) * rowBytes));
    if (!bits) return 1;
    // For xs 10 and xe 21 two bytes are copied, with masks 0x3F and 0xFC. When both ends share a
    // byte, both masks apply to it: xs 2 and xe 5 leave 0x3C.
    const uint8_t headMask = static_cast<uint8_t>(0xFFu >> (xs % 8));
    const uint8_t tailMask = static_cast<uint8_t>(0xFFu << (7 - xe % 8));
    for (int r = 0; r < rows; ++r) {
        uint8_t* dst = bits + static_cast<size_t>(r) * rowBytes;
        std::memcpy(dst, image + static_cast<size_t>(ys + r) * srcRowBytes + xs / 8, rowBytes);
        dst[0] &= headMask;
        dst[rowBytes - 1] &= tailMask;
    }
    out->bits = bits;
    out->rows = static_cast<uint16_t>(rows);
    out->rowBytes = static_cast<uint16_t>(rowBytes);
    // Pixels are not shifted, so column 0 of the cut-out is xs rounded down to a multiple of 8 and
    // the width counts whole bytes.
    out->width = static_cast<uint16_t>(rowBytes * 8);
    return 0;
}

// Rows are padded from the rectangle's width; the padding is widened to hold every copied byte
// when the rectangle does not start on a byte boundary.
int GetRctImg(PhotoCutout* out, const uint8_t* image, int width, int xs, int ys, int xe, int ye) {
    if (!out || !image || width <= 0) return 1;
    *out = {};
    if (xs < 0 || ys < 0 || xe < xs || ye < ys || xe >= width) return 1;
    const int srcRowBytes = width / 8;
    const int rows = ye - ys + 1;
    const int copied = xe / 8 - xs / 8 + 1;
    int rowBytes = 4 * ((xe - xs + 1 + 31) / 32);
    // Example: xs 7 to xe 38 is 32 pixels, which asks for 4 bytes, but the copy touches 5, so the
    // row grows to 8.
    if (rowBytes < copied) rowBytes = (copied + 3) / 4 * 4;
    // Zeroed memory makes the padding bytes read as white.
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(rows) * rowBytes + 1, 1));
    if (!bits) return 1;
    const uint8_t headMask = static_cast<uint8_t>(0xFFu >> (xs % 8));
    const uint8_t tailMask = static_cast<uint8_t>(0xFFu << (7 - xe % 8));
    for (int r = 0; r < rows; ++r) {
        uint8_t* dst = bits + static_cast<size_t>(r) * rowBytes;
        std::memcpy(dst, image + static_cast<size_t>(ys + r) * srcRowBytes + xs / 8, copied);
        dst[0] &= headMask;
        dst[copied - 1] &= tailMask;
    }
    out->bits = bits;
    out->rows = static_cast<uint16_t>(rows);
    out->rowBytes = static_cast<uint16_t>(rowBytes);
    out->width = static_cast<uint16_t>(rowBytes * 8);
    return 0;
}

void FreePpSd(PpSd* stats) {
    if (!stats) return;
    GR_FREE(stats->rowBlack);
    GR_FREE(stats->rowRuns);
    GR_FREE(stats->colBlack);
    GR_FREE(stats->colRuns);
    *stats = {};
}

// Overwrites the two row results but adds to the column counters. colFlags remembers for each
// column whether the previous row read was black there, so it must start zeroed and be passed on
// unchanged from row to row.
void GetLinePpSd(const uint8_t* row, int rowBytes, uint16_t* rowBlack, uint16_t* rowRuns, uint16_t* colBlack,
                 uint16_t* colRuns, uint8_t* colFlags) {
    uint32_t black = 0, runs = 0;
    bool endedBlack = false;
    for (int b = 0; b < rowBytes; ++b) {
        const uint8_t v = row[b];
        uint16_t* cb = colBlack + b * 8;
        uint16_t* cr = colRuns + b * 8;
        uint8_t* cf = colFlags + b * 8;
        if (v == 0x00) {
            // White resets the flags, so the next black pixel in these columns starts a new run.
            std::memset(cf, 0, 8);
            endedBlack = false;
            continue;
        }
        if (v == 0xFF) {
            for (int k = 0; k < 8; ++k) {
                ++cb[k];
                if (!cf[k]) {
                    ++cr[k];
                    cf[k] = 1;
                }
            }
            if (!endedBlack) ++runs;
            black += 8;
            endedBlack = true;
            continue;
        }
        runs += kTables.runs[v];
        // A run crossing a byte boundary was counted in both bytes. For 0x03 followed by 0xC0 the
        // table gives 1 + 1, and this takes it back to 1.
        if (endedBlack && (v & 0x80)) --runs;
        black += kTables.bits[v];
        for (int k = 0; k < 8; ++k) {
            if ((v >> (7 - k)) & 1) {
                ++cb[k];
                if (!cf[k]) {
                    ++cr[k];
                    cf[k] = 1;
                }
            } else {
                cf[k] = 0;
            }
        }
        endedBlack = v & 1;
    }
    *rowBlack = static_cast<uint16_t>(black);
    *rowRuns = static_cast<uint16_t>(runs);
}

int GetPpSdArgEx(const PhotoCutout* cut, PpSd* stats, int step) {
    if (!validCutout(cut) || !stats || step < 1) return 8;
    auto* flags = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(cut->rowBytes) * 8, 1));
    if (!flags) return 1;
    // Starting at step - 1 reads rows 3, 7, 11 for a step of 4; skipped rows keep their zeros, and
    // a cut-out of fewer than 4 rows yields no counts.
    for (int y = step - 1; y < cut->rows; y += step)
        GetLinePpSd(cut->bits + static_cast<size_t>(y) * cut->rowBytes, cut->rowBytes, &stats->rowBlack[y],
                    &stats->rowRuns[y], stats->colBlack, stats->colRuns, flags);
    GR_FREE(flags);
    return 0;
}

int GetPpSdArg(const PhotoCutout* cut, PpSd* stats) {
    return GetPpSdArgEx(cut, stats, 1);
}

int GetPpSdArg2(const PhotoCutout* cut, PpSd* stats) {
    return GetPpSdArgEx(cut, stats, 4);
}

int ControlPpSd(const PhotoCutout* cut, PpSd* stats) {
    const int rc = makeStats(cut, stats);
    return rc != 0 ? rc : GetPpSdArg(cut, stats);
}

int ControlPpSd2(const PhotoCutout* cut, PpSd* stats) {
    const int rc = makeStats(cut, stats);
    return rc != 0 ? rc : GetPpSdArgEx(cut, stats, 4);
}

void DrawPpSd(void) {}

int GetSumPpSd(const uint8_t* image, int width, int xs, int ys, int xe, int ye, uint32_t* black,
               uint32_t* runs) {
    return sumRect(image, width, xs, ys, xe, ye, black, runs, false);
}

int GetSumPpSd2(const uint8_t* image, int width, int xs, int ys, int xe, int ye, uint32_t* black,
                uint32_t* runs) {
    return sumRect(image, width, xs, ys, xe, ye, black, runs, true);
}

int GetNeedLabelNum(const uint8_t* image, int width, int height, uint32_t* estimate) {
    if (!estimate) return 8;
    *estimate = 0;
    uint32_t black = 0;
    // The estimate is the number of black row runs in every fourth row of the whole image; the
    // black count is discarded.
    return GetSumPpSd2(image, width, 0, 0, width - 1, height - 1, &black, estimate);
}

// On entry *count is the capacity for the labelling, on success the number of labels in *table,
// which the caller then owns. A result without labels is reported as LB_NOLABEL.
int GetLabelData2(LB** table, uint16_t* count, const uint8_t* image, int width, int height, int rowBytes,
                  int* bandCount, int** bands, const LB_CLIP* clip) {
    if (!table || !count) return 8;
    *table = nullptr;
    auto* big = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (*count > 0 ? *count : 1)));
    if (!big) return 1;
    int rc = lbefs4(image, width, height, rowBytes, count, big, bandCount, bands, clip);
    if (rc == 0 && *count == 0) rc = LB_NOLABEL;
    if (rc != 0) {
        GR_FREE(big);
        // Bands are released here only for the no-label case; after other errors *bands stays as
        // lbefs4 left it.
        if (rc == LB_NOLABEL && bands) {
            GR_FREE(*bands);
            *bands = nullptr;
        }
        return rc;
    }
    // The working table may be far larger than needed, so the labels move to one of exact size. If
    // that allocation fails, table, bands and count are all reset.
    auto* exact = static_cast<LB*>(GR_MALLOC(sizeof(LB) * *count));
    if (!exact) {
        GR_FREE(big);
        if (bands) {
            GR_FREE(*bands);
            *bands = nullptr;
        }
        *count = 0;
        return 1;
    }
    std::memcpy(exact, big, sizeof(LB) * *count);
    GR_FREE(big);
    *table = exact;
    return 0;
}

} // extern "C"
