// Tone tables, their application, the grey copy and unsharp masking.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <qv/pixel/RowBands.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
// Set for x86 builds alone, because the shuffle path uses SSSE3 intrinsics. Elsewhere GreyRow goes
// straight to GreyPixels.
#define QVFW_GREY_SHUFFLE 1
#endif

namespace qvfw {
namespace {

// Three planes of 256 entries, one for each colour channel: entry v of plane c is at 256 * c + v.
constexpr size_t kLUTSize = 768;

// The grey level of pixels x to n - 1 of a row of `step` bytes a pixel: (77 R + 150 G + 29 B) / 256,
// R, G and B being the pixel's last three bytes.
void GreyPixels(const uint8_t* row, uint8_t* out, int32_t x, int32_t n, int step) {
    // The start offset step - 3 skips the leading byte of a 4-byte pixel and is 0 for a 3-byte
    // one. The weights add up to 256, so white gives 65,280 >> 8 = 255 and the cast cannot
    // overflow. Starting at any x lets the vector version hand over the end of a row.
    for (const uint8_t* p = row + size_t(x) * step + (step - 3); x < n; ++x, p += step)
        out[x] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
}

#if defined(QVFW_GREY_SHUFFLE)
// Lets the marked functions use SSSE3 without raising the instruction set of the whole build, so
// they may run only after HasShuffles has said yes.
#define QVFW_SHUFFLES __attribute__((target("ssse3")))

// For 16 pixels of `step` bytes held in `step` registers of 16 bytes: for component c (0 red, 1 green,
// 2 blue) and register r, the shuffle that brings that component of each pixel held in r to the
// pixel's place (0x80 for the others, which come out zero).
struct GreyShuffles {
    // The alignment is required by _mm_load_si128, which faults on an address that is not a
    // multiple of 16.
    alignas(16) uint8_t order[3][4][16];
    explicit GreyShuffles(int step) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                for (int i = 0; i < 16; ++i) {
                    // The byte's position within register r. With 3-byte pixels, the red of pixel
                    // 6 is byte 18 of the block, so it is found at 2 in register 1 and falls
                    // outside 0 to 15 for the others.
                    const int at = step * i + (step - 3) + c - 16 * r;
                    order[c][r][i] = at >= 0 && at < 16 ? uint8_t(at) : uint8_t(0x80);
                }
    }
};

// Sixteen pixels at a time; the sums of the weighted components stay under 65,536, so they are
// made exactly in 16 bits.
template <int Step> QVFW_SHUFFLES void GreyRowShuffled(const uint8_t* row, uint8_t* out, int32_t n) {
    // Built once for each Step, on the first call; C++ makes that initialisation safe when several
    // threads arrive together.
    static const GreyShuffles shuffles(Step);
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight[3] = {_mm_set1_epi16(77), _mm_set1_epi16(150), _mm_set1_epi16(29)};
    int32_t x = 0;
    // A block reads exactly 16 * Step bytes, the size of its 16 pixels, so the loads never run
    // past the last pixel of the row.
    for (; x + 16 <= n; x += 16) {
        __m128i bytes[Step];
        for (int r = 0; r < Step; ++r)
            bytes[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(x) * Step + 16 * r));
        __m128i low = zero, high = zero;
        for (int c = 0; c < 3; ++c) {
            __m128i component = zero;
            // Each pixel's component comes from exactly one register and is zero in the others, so
            // OR gathers all 16 without mixing them.
            for (int r = 0; r < Step; ++r)
                component = _mm_or_si128(
                    component,
                    _mm_shuffle_epi8(bytes[r],
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.order[c][r]))));
            // Interleaving with zero widens bytes to 16 bits: pixels 0 to 7 go to low and 8 to 15
            // to high. The largest product, 255 * 150 = 38,250, fits in an unsigned 16-bit lane,
            // so keeping the low half of the multiplication loses nothing.
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(component, zero), weight[c]));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(component, zero), weight[c]));
        }
        // The shift must be the logical one: sums above 32,767 would look negative to an
        // arithmetic shift. After it each lane is at most 255, so the pack never saturates, and it
        // puts low before high, which restores pixel order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)));
    }
    // The last n % 16 pixels, or the whole of a row shorter than 16, use the same formula and give
    // the same levels as the vector code.
    GreyPixels(row, out, x, n, Step);
}

// Asks the processor once and keeps the answer, since GreyRow calls this for every row.
bool HasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// The grey levels of a row of n pixels of 3 or 4 bytes.
void GreyRow(const uint8_t* row, uint8_t* out, int32_t n, int step) {
#if defined(QVFW_GREY_SHUFFLE)
    if (HasShuffles()) {
        if (step == 3) return GreyRowShuffled<3>(row, out, n);
        if (step == 4) return GreyRowShuffled<4>(row, out, n);
    }
#endif
    // Reached without SSSE3, or with a step that has no shuffled version.
    GreyPixels(row, out, 0, n, step);
}

// Fills all three channels with f(j); allocates the table when the slot is empty.
template <typename F> int32_t BuildLUT(uint8_t** slot, const char* paramMessage, F f) {
    // A null slot is an error, while a slot holding null asks for a new table. A table already in
    // the slot is overwritten and must have room for kLUTSize bytes. New tables come from malloc,
    // so they are released with ReleaseGammaLUT.
    if (slot == nullptr) {
        QVFW_LOG("CreateGammaConvertLUT", kQvSvcErrParam, paramMessage);
        return kQvSvcErrParam;
    }
    if (*slot == nullptr) {
        *slot = static_cast<uint8_t*>(std::malloc(kLUTSize));
        if (*slot == nullptr) {
            QVFW_LOG("CreateGammaConvertLUT", kQvSvcErrMemFull, "Err Get Memory");
            return kQvSvcErrMemFull;
        }
    }
    for (int j = 0; j < 256; ++j) {
        // Adding 0.5 before the truncating cast rounds to the nearest level; the clamp keeps the
        // value within a byte, as converting a larger double would be undefined.
        const double v = std::clamp(f(j) + 0.5, 0.0, 255.0);
        const auto b = static_cast<uint8_t>(v);
        (*slot)[j] = (*slot)[256 + j] = (*slot)[512 + j] = b;
    }
    return 0;
}

} // namespace

// Raises the level to 1 / gamma, so a gamma above 1 lightens the middle tones while 0 and 255 stay
// put. With 1.8, level 128 becomes 173.9 and is stored as 174.
int32_t CreateGammaConvertLUT(uint8_t** slot, double gamma) {
    return BuildLUT(slot, "CreateGammaConvertLUT Invalid Param",
                    [&](int j) { return 255.0 * std::pow(j / 255.0, 1.0 / gamma); });
}

// The opposite curve, with a fixed exponent of 1.8: level 128 becomes 73.7 and is stored as 74.
int32_t CreateGammaConvertLUTInv(uint8_t** slot) {
    return BuildLUT(slot, "CreateGammaConvertLUT Invalid Param",
                    [](int j) { return 255.0 * std::pow(j / 255.0, 1.8); });
}

// Scales levels by the distance from black to white and lets `maximum` be the output at j = range.
// With 200, 0, 250 and gamma 1.8, level 128 gives 250 * 0.64^(1/1.8) = 195 and level 200 gives
// 250; lighter levels go on rising until the cap at 255.
int32_t CreateDarkGammaConvertLUT(int32_t white, int32_t black, int32_t maximum, uint8_t** slot,
                                  double gamma) {
    const double range = double(white) - double(black);
    return BuildLUT(slot, "CreateDarkGammaConvertLUT Invalid Param",
                    [&](int j) { return std::min(255.0, maximum * std::pow(j / range, 1.0 / gamma)); });
}

void ReleaseGammaLUT(uint8_t* table) {
    std::free(table);
}

// Replaces the pixels in place through the table's planes. The arguments are checked before any
// pixel is written, so an image that is refused is unchanged.
OSErr GammaConvert(QVIMG* image, const uint8_t* table) {
    if (image == nullptr || table == nullptr || image->pData == nullptr) return -50;
    if (image->nDepth == 32) {
        // Walked row by row over nWidth pixels, so padding at the end of a row is not touched.
        // Byte 0 of each pixel keeps its value; bytes 1 to 3 are the colours.
        for (int32_t y = 0; y < image->nHeight; ++y) {
            uint8_t* p = image->pData + size_t(y) * image->nBPL;
            for (int32_t x = 0; x < image->nWidth; ++x, p += 4) {
                p[1] = table[p[1]];
                p[2] = table[256 + p[2]];
                p[3] = table[512 + p[3]];
            }
        }
        return 0;
    }
    const size_t bytes = size_t(image->nHeight) * size_t(image->nBPL);
    // One channel needs only the first 256 entries, so a table used here may be shorter than three
    // planes.
    if (image->nDepth == 8) {
        for (size_t i = 0; i < bytes; ++i)
            image->pData[i] = table[image->pData[i]];
        return 0;
    }
    // The bound i + 2 < bytes keeps the last triple inside the buffer; one or two bytes left over
    // stay as they are.
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        image->pData[i] = table[image->pData[i]];
        image->pData[i + 1] = table[256 + image->pData[i + 1]];
        image->pData[i + 2] = table[512 + image->pData[i + 2]];
    }
    return 0;
}

// With outImage the correction is made on a deep copy and the source is left alone; without it,
// the source itself is corrected. outDesc likewise asks for a copy of the descriptor. desc is
// required in either case. On success the caller owns whatever was returned.
int32_t CreateGammaCorrectImageEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t, int32_t type,
                                  QVIMG** outImage, ImageDescriptionExHandle* outDesc) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) {
        QVFW_LOG("CreateGammaCorrectImageEx", kQvSvcErrParam, "Err CreateGammaCorrectImage Invalid Param");
        return kQvSvcErrParam;
    }
    ImageDescriptionExHandle newDesc = nullptr;
    QVIMG* copy = nullptr;
    // The single way out after an allocation: it gives back what was made so far and nulls both
    // outputs, so a caller never receives half of a result.
    auto fail = [&](int32_t code, const char* message) {
        QVFW_LOG("CreateGammaCorrectImageEx", code, message);
        DisposeQVIMG(copy);
        DisposeHandle(newDesc);
        if (outImage != nullptr) *outImage = nullptr;
        if (outDesc != nullptr) *outDesc = nullptr;
        return code;
    };
    if (outDesc != nullptr) {
        newDesc = NewDescHandle();
        if (newDesc == nullptr) return fail(kQvSvcErrMemFull, "Err Get Memory");
        **newDesc = **desc;
    }
    // Stays on the source unless a copy is asked for below.
    QVIMG* target = image;
    if (outImage != nullptr) {
        copy = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
        if (copy != nullptr) {
            *copy = *image;
            // The struct copy above also copied the source's pixel pointer, so it must be replaced
            // before anything can dispose of the copy. Asking for at least one byte keeps an empty
            // image from being taken for a failed allocation, as malloc(0) may return null.
            copy->pData = static_cast<uint8_t*>(std::malloc(size_t(std::max(image->nSize, 1))));
            if (copy->pData == nullptr) {
                // Only the bare record exists at this point. Freeing it here and nulling copy
                // keeps `fail` from disposing of it a second time.
                std::free(copy);
                copy = nullptr;
            } else if (image->pData != nullptr) {
                std::memcpy(copy->pData, image->pData, size_t(image->nSize));
            }
        }
        if (copy == nullptr) return fail(kQvSvcErrMemFull, "Err Get Memory");
        target = copy;
    }
    const int32_t err = GammaCorrect(target, 0, static_cast<uint8_t>(type));
    // Memory shortage keeps its own code; every other error from GammaCorrect is reported as a
    // general failure.
    if (err == kQvSvcErrMemFull) return fail(kQvSvcErrMemFull, "Err Get Memory");
    if (err != 0) return fail(kQvSvcErrFailed, "GammaCorrect Failed");
    // The outputs are written only now, when nothing can fail any more.
    if (outImage != nullptr) *outImage = copy;
    if (outDesc != nullptr) *outDesc = newDesc;
    return 0;
}

// Fills the table GammaConvertForEScan uses, so it must have succeeded once before that function
// is called. The buffer stays in the shared state, and a repeated call refills it rather than
// allocating another.
int32_t LoadGammaLUTsForEScan() {
    State& s = state();
    if (s.escanLUT == nullptr) {
        s.escanLUT = static_cast<uint8_t*>(std::malloc(kLUTSize));
        if (s.escanLUT == nullptr) {
            QVFW_LOG("LoadGammaLUTsForEScan", kQvSvcErrMemFull, "Err Get Memory");
            return kQvSvcErrMemFull;
        }
    }
    for (int j = 0; j < 256; ++j) {
        // A straight scaling, rounded to nearest: 255 becomes 238 and 128 becomes 119.
        const auto v = static_cast<uint8_t>(j * 0.9328274097671352 + 0.5);
        s.escanLUT[j] = s.escanLUT[256 + j] = s.escanLUT[512 + j] = v;
    }
    return 0;
}

// Works in place on packed triples over nSize bytes. Without an earlier LoadGammaLUTsForEScan the
// table is null and the call returns the parameter error.
int32_t GammaConvertForEScan(QVIMG* image) {
    const uint8_t* table = state().escanLUT;
    if (image == nullptr || image->pData == nullptr || table == nullptr) {
        QVFW_LOG("GammaConvertForEScan", kQvSvcErrParam, "QVIMG is NULL");
        return kQvSvcErrParam;
    }
    for (int32_t i = 0; i + 2 < image->nSize; i += 3) {
        image->pData[i] = table[image->pData[i]];
        image->pData[i + 1] = table[256 + image->pData[i + 1]];
        image->pData[i + 2] = table[512 + image->pData[i + 2]];
    }
    return 0;
}

// Sharpens in place: each byte is compared with the mean of its 3 by 3 neighbourhood in the same
// channel and pushed away from it by the difference. With C = 100 among eight neighbours of 80,
// the sum is 740, M is 82, d is 18 and the result is 118. The outermost rows and columns are not
// changed.
int32_t DoUSM(uint8_t* pixels, int32_t, const SharpenFrame& frame) {
    int bpp;
    switch (frame.depth) {
    case 32:
        bpp = 4;
        break;
    case 24:
        bpp = 3;
        break;
    case 8:
        bpp = 1;
        break;
    default:
        return -50;
    }
    if (pixels == nullptr) return -50;
    const int32_t w = frame.width, h = frame.height, rb = frame.rowBytes;
    // Without an interior pixel there is nothing to sharpen, and that counts as success.
    if (w < 3 || h < 3) return 0;
    int table[256];
    // The amount to add or take away for each difference. Differences below 5 give nothing, so
    // slight noise is not amplified.
    for (int d = 0; d < 256; ++d)
        table[d] = d < 5 ? 0 : d;
    std::vector<uint8_t> ring;
    try {
        // Holds unsharpened copies of three rows. They are needed because the output overwrites
        // the input, and the row above has already been changed when the next one is computed.
        ring.resize(size_t(rb) * 3);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Row y + 1 takes the place of row y - 2, which no later window needs.
    auto slot = [&](int32_t row) { return ring.data() + size_t(row % 3) * rb; };
    std::memcpy(slot(0), pixels, size_t(rb));
    std::memcpy(slot(1), pixels + size_t(rb), size_t(rb));
    for (int32_t y = 1; y <= h - 2; ++y) {
        // Must be copied before row y + 1 is itself sharpened, which happens in the next turn of
        // the loop.
        std::memcpy(slot(y + 1), pixels + size_t(y + 1) * rb, size_t(rb));
        const uint8_t* rows[3] = {slot(y - 1), slot(y), slot(y + 1)};
        uint8_t* out = pixels + size_t(y) * rb;
        for (int32_t x = 1; x <= w - 2; ++x) {
            for (int c = 0; c < bpp; ++c) {
                const int at = x * bpp + c;
                const int C = rows[1][at];
                int sum = 0;
                for (const uint8_t* r : rows)
                    sum += r[at - bpp] + r[at] + r[at + bpp];
                // 455 / 4096 stands in for division by 9 and falls slightly short. In a flat area
                // of 200 the sum 1,800 gives 199, a difference of 1, which the limit of 5 absorbs.
                const int M = sum * 455 / 4096;
                const int d = std::abs(C - M);
                if (d < 5) continue;
                // Each byte is written once, so out[at] still holds C here. The limits 0 and 255
                // stop the push from wrapping round.
                out[at] = static_cast<uint8_t>(C > M ? std::min(255, out[at] + table[d])
                                                     : std::max(0, out[at] - table[d]));
            }
        }
    }
    return 0;
}

// Mode 3 has the pixels treated as 8-bit whatever nDepth says; otherwise the choice is between 32
// and 24. A null pData is turned down by DoUSM.
int32_t MAC_DoUSM(QVIMG* image, uint8_t mode) {
    if (image == nullptr) return -50;
    SharpenFrame frame{mode == 3 ? 8 : (image->nDepth == 32 ? 32 : 24), image->nWidth, image->nHeight,
                       image->nBPL};
    return DoUSM(image->pData, 0, frame);
}

namespace {

// Reads up to 768 bytes of the table file the URL names; the URL is released once the file is found.
int32_t ReadTableFile(char** url, uint8_t** table, size_t* read) {
    // Cleared before any check that can fail, so the caller sees null after every error.
    if (table != nullptr) *table = nullptr;
    if (url == nullptr || *url == nullptr || table == nullptr) return -50;
    struct stat st {};
    // If the file cannot be found, the URL is left with the caller, who still has to free it.
    if (::stat(*url, &st) != 0) return -43;
    FILE* file = std::fopen(*url, "rb");
    // From here the URL is gone, even if opening or reading fails. It must have come from malloc,
    // since it is given to free.
    std::free(*url);
    *url = nullptr;
    if (file == nullptr) return -43;
    // Zeroed so that entries beyond the end of a short file have a defined value.
    auto* buffer = static_cast<uint8_t*>(std::calloc(kLUTSize, 1));
    if (buffer == nullptr) {
        std::fclose(file);
        return -4960;
    }
    *read = std::fread(buffer, 1, kLUTSize, file);
    // Has to be asked before fclose, after which the stream may not be used.
    const bool error = std::ferror(file) != 0;
    std::fclose(file);
    if (error) {
        std::free(buffer);
        return -36;
    }
    *table = buffer;
    return 0;
}

} // namespace

int32_t ReadGammaLUT(char** url, uint8_t** table) {
    size_t read = 0;
    if (int32_t err = ReadTableFile(url, table, &read)) return err;
    // At least the first plane must be complete. A shorter file gives -52 and no table.
    if (read < 256) {
        std::free(*table);
        *table = nullptr;
        return -52;
    }
    return 0;
}

int32_t ReadGammaLUTForDoc(char** url, uint8_t** table) {
    size_t read = 0;
    if (int32_t err = ReadTableFile(url, table, &read)) return err;
    // All three planes are needed here, as every entry is converted below.
    if (read < kLUTSize) {
        std::free(*table);
        *table = nullptr;
        return -52;
    }
    for (size_t i = 0; i < kLUTSize; ++i) {
        // Raises the entry to 1.8, stretches the span 6 to 222 over 0 to 255, and goes back with 1
        // / 1.8. An entry of 128 gives x = 73.7, y = 80.0 and a stored 133; the final cast rounds
        // down.
        const double x = 255.0 * std::pow((*table)[i] / 255.0, 1.8);
        const double y = x < 6 ? 0.0 : x >= 222 ? 255.0 : (x - 6) * 255.0 / 216.0;
        (*table)[i] = static_cast<uint8_t>(255.0 * std::pow(y / 255.0, 0.5555555555555556));
    }
    return 0;
}

// Makes room for one three-byte entry for each of the 256 * 256 * 256 colours, about 50 MB. A
// buffer already in place is kept, and its contents are not set here.
bool AllocateCubicLUT(uint8_t** table) {
    if (table == nullptr) return false;
    if (*table == nullptr) *table = static_cast<uint8_t*>(std::malloc(size_t(256) * 256 * 256 * 3));
    return *table != nullptr;
}

bool InitCalculatedCubicLUT(const uint32_t* work, uint8_t** table) {
    if (table == nullptr || work == nullptr) return false;
    // An existing table is taken as already filled and is not computed again, so a buffer that was
    // only allocated must be filled by calling FillCalculatedCubicLUT or StartFillingCubes.
    if (*table != nullptr) return true;
    if (!AllocateCubicLUT(table)) return false;
    FillCalculatedCubicLUT(work, *table);
    return true;
}

// `work` must hold 17 * 17 * 17 = 4,913 packed colours, and `out` the full size that
// AllocateCubicLUT reserves.
void FillCalculatedCubicLUT(const uint32_t* work, uint8_t* out) {
    // Trilinear interpolation of the 17-node grid, one axis at a time: x across the whole grid plane,
    // then y along one row of z nodes, then z for each entry. Each step rounds down by 16 exactly as
    // the entry-by-entry sum did, so the table is the same, built in a fraction of the time.
    constexpr int kNodes = 17;
    uint32_t alongX[kNodes][kNodes][3];
    uint32_t alongY[kNodes][3];
    uint8_t* p = out;
    // x is the slowest index and z the fastest, which is the order ExtnXferQvImgConvertTosRGB
    // relies on when it computes an entry's address.
    for (int x = 0; x < 256; ++x) {
        // Nodes lie 16 levels apart: 40 is halfway between nodes 2 and 3. Level 255 uses nodes 15
        // and 16, which is why there are 17 nodes and x0 + 1 stays in range.
        const int x0 = x / 16, fx = x % 16;
        for (int j = 0; j < kNodes; ++j)
            for (int k = 0; k < kNodes; ++k) {
                const uint32_t lo = work[(x0 * kNodes + j) * kNodes + k];
                const uint32_t hi = work[((x0 + 1) * kNodes + j) * kNodes + k];
                // Channel n is byte n of the packed node, lowest byte first, and becomes byte n of
                // the table entry.
                for (int n = 0; n < 3; ++n)
                    alongX[j][k][n] =
                        (((hi >> (8 * n)) & 0xFF) * fx + ((lo >> (8 * n)) & 0xFF) * (16 - fx)) >> 4;
            }
        for (int y = 0; y < 256; ++y) {
            const int y0 = y / 16, fy = y % 16;
            for (int k = 0; k < kNodes; ++k)
                for (int n = 0; n < 3; ++n)
                    alongY[k][n] = (fy * alongX[y0 + 1][k][n] + (16 - fy) * alongX[y0][k][n]) >> 4;
            for (int z = 0; z < 256; ++z, p += 3) {
                const int z0 = z / 16, fz = z % 16;
                for (int n = 0; n < 3; ++n) {
                    const uint32_t v = fz * alongY[z0 + 1][n] + (16 - fz) * alongY[z0][n];
                    p[n] = v > 4095 ? 255 : static_cast<uint8_t>(v >> 4);
                }
            }
        }
    }
}

// Fills up to two tables on a background thread. The grids are moved into the thread, so the
// caller need not keep them, but the tables are plain pointers: they must be allocated already and
// stay alive until WaitForCubes returns. A null table is skipped.
void StartFillingCubes(std::vector<uint32_t> work, uint8_t* table, std::vector<uint32_t> work2,
                       uint8_t* table2) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.cubeLock);
    // An earlier fill has to be joined first, because assigning to a std::thread that is still
    // joinable ends the program. Joining under the lock cannot deadlock, as the filling thread
    // does not take cubeLock.
    if (s.cubeFiller.joinable()) s.cubeFiller.join();
    s.cubeFiller = std::thread([work = std::move(work), table, work2 = std::move(work2), table2] {
        if (table != nullptr) FillCalculatedCubicLUT(work.data(), table);
        if (table2 != nullptr) FillCalculatedCubicLUT(work2.data(), table2);
    });
}

// Returns at once if no fill was started or it has been joined already.
void WaitForCubes() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.cubeLock);
    if (s.cubeFiller.joinable()) s.cubeFiller.join();
}

// Waits first, so a reader never sees a table that is still being filled.
const uint8_t* CurrentCube() {
    WaitForCubes();
    return state().currentCube;
}

// Replaces each 24-bit pixel by its entry in the current cube. Since CurrentCube comes first, the
// call can block until a running fill ends.
int32_t ExtnXferQvImgConvertTosRGB(QVIMG* image, ImageDescriptionExHandle) {
    const uint8_t* cube = CurrentCube();
    if (cube == nullptr) return static_cast<int32_t>(0x80000008);
    if (image == nullptr || image->pData == nullptr || image->nDepth != 24) return -50;
    for (int32_t y = 0; y < image->nHeight; ++y) {
        uint8_t* p = image->pData + size_t(y) * image->nBPL;
        for (int32_t x = 0; x < image->nWidth; ++x, p += 3) {
            // Bytes 1, 2, 3 select entry 65,536 + 512 + 3 = 66,051, at byte 198,153. The address
            // is fixed before the pixel is overwritten, so the changes to p do not disturb the
            // lookup.
            const uint8_t* e = cube + ((size_t(p[0]) << 16) | (size_t(p[1]) << 8) | p[2]) * 3;
            p[0] = e[0], p[1] = e[1], p[2] = e[2];
        }
    }
    return 0;
}

} // namespace qvfw

extern "C" {

// Builds a temporary table for the type, applies it in place and frees it on every path. Types
// other than 1, 2 and 3 get the plain 1.8 curve.
int32_t GammaCorrect(QVIMG* image, int32_t, uint8_t gammaType) {
    using namespace qvfw;
    if (image == nullptr) {
        QVFW_LOG("GammaCorrect", kQvSvcErrParam, "Err QvSvcCreateGammaConvertedQVIMG Invalid Param");
        return kQvSvcErrParam;
    }
    // Must start as null, as that is what makes the builders allocate.
    uint8_t* table = nullptr;
    int32_t err;
    switch (gammaType) {
    case 1:
        err = CreateDarkGammaConvertLUT(200, 0, 250, &table, 1.8);
        break;
    case 2:
        err = CreateDarkGammaConvertLUT(200, 0, 246, &table, 1.0);
        break;
    case 3:
        err = CreateGammaConvertLUTInv(&table);
        break;
    default:
        err = CreateGammaConvertLUT(&table, 1.8);
        break;
    }
    if (err != 0) {
        ReleaseGammaLUT(table);
        // Passed on unchanged so that CreateGammaCorrectImageEx can tell memory shortage from
        // other failures.
        if (err == kQvSvcErrMemFull) return err;
        QVFW_LOG("GammaCorrect", kQvSvcErrFailed, "CreateGammaConvertLUT Failed");
        return kQvSvcErrFailed;
    }
    err = GammaConvert(image, table);
    ReleaseGammaLUT(table);
    if (err != 0) {
        QVFW_LOG("GammaCorrect", kQvSvcErrFailed, "GammaConvert Failed");
        return kQvSvcErrFailed;
    }
    return 0;
}

// Makes a new 8-bit image of the same size, which the caller owns, and leaves the source pixels as
// they are. *outGray is null after any error that follows the first check.
OSErr GetGrayScaleCopy(QVIMG* image, QVIMG** outGray, ImageDescriptionExHandle desc) {
    using namespace qvfw;
    if (outGray == nullptr) return -50;
    *outGray = nullptr;
    if (image == nullptr) return -50;
    QVRect rect{0, 0, image->nHeight, image->nWidth};
    QVIMG* gray = nullptr;
    if (OSErr err = NewQVIMG(&gray, &rect, 8)) return err;
    if (gray == nullptr) return -50;
    if ((image->nDepth == 32 || image->nDepth == 24) && image->pData != nullptr) {
        const int step = image->nDepth == 32 ? 4 : 3;
        // The bands are half-open ranges of rows. Each row is written by one band only, and source
        // and copy use their own row lengths.
        qv::pixel::ForEachRowBand(image->nHeight, size_t(image->nBPL), [&](int first, int end) {
            for (int32_t y = first; y < end; ++y)
                GreyRow(image->pData + size_t(y) * image->nBPL, gray->pData + size_t(y) * gray->nBPL,
                        image->nWidth, step);
        });
    }
    // The caller's descriptor is changed in place to describe the grey copy; it is optional.
    if (desc != nullptr && *desc != nullptr) {
        (*desc)->dataSize = gray->nSize;
        (*desc)->depth = 8;
    }
    *outGray = gray;
    return 0;
}

// Checks the arguments here to answer with kQvErrParam instead of the reader's -50. The URL is
// consumed as soon as the file is found.
int32_t QvSvcReadGammaLUT(QvURLRef* url, uint8_t** table) {
    if (url == nullptr || *url == nullptr || table == nullptr) return kQvErrParam;
    return qvfw::ReadGammaLUT(url, table);
}

int32_t QvSvcReadGammaLUTForDoc(QvURLRef* url, uint8_t** table) {
    if (url == nullptr || *url == nullptr || table == nullptr) return kQvErrParam;
    return qvfw::ReadGammaLUTForDoc(url, table);
}

int32_t QvSvcCreateGammaCorrectImage(QVIMG* image, ImageDescriptionExHandle desc, int32_t deviceType,
                                     QVIMG** outImage, ImageDescriptionExHandle* outDesc) {
    // Type 0 selects GammaCorrect's default case, the 1.8 curve.
    return qvfw::CreateGammaCorrectImageEx(image, desc, deviceType, 0, outImage, outDesc);
}

} // extern "C"
