// Vector kernels of the older build over SSE2, and their plain twins where the newer build has none.
#include "Kernels.h"

#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The 8 bits of a byte as 8 counts, most significant bit first.
constexpr std::array<std::array<uint16_t, 8>, 256> kBitCounts = [] {
    // Byte 0xA0 gives {1,0,1,0,0,0,0,0}: entry k stands for the k-th pixel from the left, so
    // PixelHistX_SSE2 can add one table row to eight neighbouring column counts in a single step.
    std::array<std::array<uint16_t, 8>, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k)
            t[v][k] = (v >> (7 - k)) & 1;
    return t;
}();

// Unaligned on purpose: the callers pass feature bytes, table rows and image addresses shifted by
// one column.
inline __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

} // namespace

namespace glyphreadlegacy {

// No kernel here asks this itself, so the caller has to choose between the vector form and the
// plain one. The static is initialised on the first call and only read afterwards.
bool useSSE2() {
    static const bool sse2 = __builtin_cpu_supports("sse2");
    return sse2;
}

} // namespace glyphreadlegacy

extern "C" {

// 18 blocks of 16 bytes make up the 288-byte feature. The loads are the aligned kind and fault on
// an address that is not a multiple of 16.
uint16_t GetORG_DIMdistanceSSE2(const uint8_t* feature, const uint8_t* row) {
    __m128i total = _mm_setzero_si128();
    for (int block = 0; block < 18; ++block) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(feature) + block);
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(row) + block);
        // Each block yields two partial sums, one per 8 bytes, in separate 64-bit halves. They are
        // kept apart here and joined after the loop.
        total = _mm_add_epi64(total, _mm_sad_epu8(a, b));
    }
    const uint64_t sum =
        uint64_t(_mm_cvtsi128_si64(total)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    // The largest possible sum is 288 x 255 = 73440, which does not fit 16 bits and comes back as
    // 73440 - 65536 = 7904.
    return static_cast<uint16_t>(sum);
}

uint16_t GetBRIEF_DIMdistanceSSE2(const int8_t* a, const int8_t* b) {
    // The sum of absolute differences works on unsigned bytes only. Flipping the top bit moves
    // -128..127 to 0..255 and keeps the differences: -3 and 5 become 125 and 133, still 8 apart,
    // where the raw bytes 253 and 5 would give 248.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i sad = _mm_sad_epu8(_mm_xor_si128(load(a), flip), _mm_xor_si128(load(b), flip));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(sad) + _mm_cvtsi128_si32(_mm_srli_si128(sad, 8)));
}

uint16_t GetDAI_DIMdistanceSSE2(const int8_t* a, const int8_t* b) {
    return GetBRIEF_DIMdistanceSSE2(a, b);
}

void memand(uint8_t* target, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; ++i)
        target[i] &= source[i];
}

void memand_SSE2(uint8_t* target, const uint8_t* source, size_t count) {
    // The index runs on through all three loops: 23 aligned bytes are done as one block of 16, one
    // group of 4 and 3 single bytes. The OR of the two addresses is a multiple of 16 only when
    // both are; otherwise the block loop is skipped altogether.
    size_t i = 0;
    if ((reinterpret_cast<uintptr_t>(target) | reinterpret_cast<uintptr_t>(source)) % 16 == 0)
        for (; i + 16 <= count; i += 16) {
            auto* t = reinterpret_cast<__m128i*>(target + i);
            _mm_store_si128(t, _mm_and_si128(_mm_load_si128(t),
                                             _mm_load_si128(reinterpret_cast<const __m128i*>(source + i))));
        }
    for (; i + 4 <= count; i += 4) {
        uint32_t t, s;
        // memcpy lets the 4-byte groups start at any address.
        std::memcpy(&t, target + i, 4);
        std::memcpy(&s, source + i, 4);
        t &= s;
        std::memcpy(target + i, &t, 4);
    }
    for (; i < count; ++i)
        target[i] &= source[i];
}

int IsZeroLineSSE2(const uint8_t* row, size_t count) {
    // Single bytes up to the first 16-byte boundary, whole aligned blocks, then the tail: nothing
    // before the row start or after its count is read.
    size_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(row + i) & 15) != 0; ++i)
        if (row[i]) return 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(row + i));
        // The comparison sets a byte to 0xFF where the row is zero, and the mask collects one bit
        // per byte, so anything but 0xFFFF means a non-zero byte. An empty row passes all three
        // loops and counts as zero.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF) return 0;
    }
    for (; i < count; ++i)
        if (row[i]) return 0;
    return 1;
}

int DistanceElement_SSE2(const Element* a, const Element* b) {
    // max(0, B.xs - A.xe) + max(0, A.xs - B.xe) + max(0, B.ys - A.ye) + max(0, A.ys - B.ye).
    const __m128i left = _mm_setr_epi16(short(b->xs), short(a->xs), short(b->ys), short(a->ys), 0, 0, 0, 0);
    const __m128i right = _mm_setr_epi16(short(a->xe), short(b->xe), short(a->ye), short(b->ye), 0, 0, 0, 0);
    // The saturating subtraction supplies the max(0, ...) of the formula. With A over x 10 to 20
    // and B over x 25 to 40, the lanes give 25 - 20 = 5 and 10 - 40 = 0; overlapping rectangles
    // give 0 in every lane.
    const __m128i gaps = _mm_subs_epu16(left, right);
    alignas(16) uint16_t g[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(g), gaps);
    return int(g[0]) + int(g[1]) + int(g[2]) + int(g[3]);
}

int sobelv_Euclid_Thread_SSE2(const uint8_t* grey, int w, int h, uint8_t* edge, int index, int count) {
    // A block reads from column at - 1 to at + 16, which takes 18 columns. At width 17 the block
    // start would be 0 and the left neighbour would lie before the row.
    if (w < 18) return sobelv_Euclid_Thread(grey, w, h, edge, index, count);
    if (count <= 0) count = 1;
    const __m128i zero = _mm_setzero_si128();
    for (int y = 1; y < h - 1; ++y) {
        // Rows are dealt out in turn: with count 4, index 1 takes rows 3, 7, 11 and so on. Threads
        // with different indices from 0 to count - 1 never write the same row.
        if ((index + y) % count != 0) continue;
        const uint8_t* up = grey + size_t(y - 1) * size_t(w);
        const uint8_t* mid = up + w;
        const uint8_t* down = mid + w;
        uint8_t* out = edge + size_t(y) * size_t(w);
        for (int x = 1; x < w - 1; x += 16) {
            // At width 40 the blocks start at 1, 17 and 23, so columns 23 to 32 are computed
            // twice. Both passes read grey and store the same values, which requires edge to be a
            // separate buffer.
            const int at = std::min(x, w - 17); // the last block ends at column w - 2
            auto lanes = [&](const uint8_t* r, int dx, __m128i* lo, __m128i* hi) {
                const __m128i v = load(r + at + dx);
                *lo = _mm_unpacklo_epi8(v, zero);
                *hi = _mm_unpackhi_epi8(v, zero);
            };
            __m128i ul, uh, uml, umh, url, urh, ml, mh, mrl, mrh, dl, dh, dml, dmh, drl, drh;
            lanes(up, -1, &ul, &uh), lanes(up, 0, &uml, &umh), lanes(up, 1, &url, &urh);
            lanes(mid, -1, &ml, &mh), lanes(mid, 1, &mrl, &mrh);
            lanes(down, -1, &dl, &dh), lanes(down, 0, &dml, &dmh), lanes(down, 1, &drl, &drh);
            auto magnitude = [&](__m128i u, __m128i um, __m128i ur, __m128i m, __m128i mr, __m128i d,
                                 __m128i dm, __m128i dr) {
                // A gradient reaches at most 4 x 255 = 1020 either way, so signed 16-bit lanes
                // hold it.
                const __m128i gx = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(ur, dr), _mm_slli_epi16(mr, 1)),
                                                 _mm_add_epi16(_mm_add_epi16(u, d), _mm_slli_epi16(m, 1)));
                const __m128i gy = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(d, dr), _mm_slli_epi16(dm, 1)),
                                                 _mm_add_epi16(_mm_add_epi16(u, ur), _mm_slli_epi16(um, 1)));
                // gx² + gy² per pixel, four pixels at a time.
                const __m128i m0 = _mm_madd_epi16(_mm_unpacklo_epi16(gx, gy), _mm_unpacklo_epi16(gx, gy));
                const __m128i m1 = _mm_madd_epi16(_mm_unpackhi_epi16(gx, gy), _mm_unpackhi_epi16(gx, gy));
                const __m128 half = _mm_set1_ps(0.5f);
                // Adding a half before truncating rounds to nearest: gradients 10 and 6 give
                // 11.66, stored as 12.
                const __m128i r0 = _mm_cvttps_epi32(_mm_add_ps(_mm_sqrt_ps(_mm_cvtepi32_ps(m0)), half));
                const __m128i r1 = _mm_cvttps_epi32(_mm_add_ps(_mm_sqrt_ps(_mm_cvtepi32_ps(m1)), half));
                return _mm_packs_epi32(r0, r1);
            };
            const __m128i lo = magnitude(ul, uml, url, ml, mrl, dl, dml, drl);
            const __m128i hi = magnitude(uh, umh, urh, mh, mrh, dh, dmh, drh);
            // Magnitudes above 255 are clamped to 255 here.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(lo, hi));
        }
    }
    return 0;
}

int PixelHistX_SSE2(const uint8_t* bits, int, int, int stride, int a, int b, int w, int h, uint16_t* out,
                    uint16_t* work) {
    // w and h are the last column and row, inclusive, not sizes. An empty range leaves out
    // untouched.
    if (w < a || h < b) return 0;
    const int first = a & ~7;
    // Counting goes by whole bytes, so the array covers whole groups of eight columns: a = 10 and
    // w = 20 give first = 8 and 16 entries, columns 8 to 23.
    const size_t entries = size_t((w - first + 8) & ~7);
    uint16_t* counts = work;
    if (!counts) {
        counts = static_cast<uint16_t*>(GR_ALIGNED_CALLOC(entries, sizeof(uint16_t), 16));
        if (!counts) return 1;
    }
    const int lastByte = w / 8;
    for (int y = b; y <= h; ++y) {
        const uint8_t* row = bits + size_t(y) * size_t(stride);
        for (int byte = first / 8; byte <= lastByte; ++byte) {
            uint16_t* c = counts + (byte * 8 - first);
            const __m128i add = load(kBitCounts[row[byte]].data());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(c), _mm_add_epi16(load(c), add));
        }
    }
    // The columns of the last byte after w were counted too; only a to w are handed over.
    if (out) std::memcpy(out, counts + (a - first), size_t(w - a + 1) * sizeof(uint16_t));
    // Only an array allocated here is released; a caller's work array keeps its running counts for
    // the next call.
    if (!work) GR_ALIGNED_FREE(counts);
    return 0;
}

} // extern "C"
