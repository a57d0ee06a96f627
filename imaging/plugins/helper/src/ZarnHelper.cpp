// The helper library: Laplacian-of-Gaussian edges with local thresholds, ring sums and the
// edge-guided binarisation, in row bands that keep the 16-bit work buffers within a budget.
#include <qv/TestSwitches.h>
#include <qv/zarnhelper/ZarnHelper.h>

#include <dlfcn.h>
#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// The loaded primitive library and the entries taken from it. A null handle means not loaded. The
// pointers are filled all together or not at all, and they are valid only while the handle is
// open.
struct Primitives {
    void* handle = nullptr;
    int users = 0;
    decltype(&IPPShare_ippiConvert_8u16s_C1R) convert = nullptr;
    decltype(&IPPShare_ippiFilter_16s_C1R) filter = nullptr;
    decltype(&IPPShare_ippiThreshold_LTVal_8u_C1IR) threshold = nullptr;
    decltype(&IPPShare_ippStaticInit) staticInit = nullptr;
    decltype(&IPPShare_ippiMalloc_16s_C1) malloc16s = nullptr;
    decltype(&IPPShare_ippiFree) free = nullptr;
};

// Guards loading and unloading. The working entries read g_ipp without it, so a caller must hold
// its own successful i3Helper_InitIPP until its last call has returned.
std::mutex g_lock;
Primitives g_ipp;

// The folder of this library's own file.
std::string OwnFolder() {
    Dl_info info{};
    // The address of a function in this library leads to the file it was loaded from. When that
    // fails, or the name has no slash, the current folder is used.
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return ".";
    std::string self = info.dli_fname;
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

// The suite's library folder: $QV_LIBRARY_DIR when set, else the folder of this library.
std::string LibraryFolder() {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    return OwnFolder();
}

// Takes the function type from the slot. A missing symbol leaves the slot null and answers false,
// which ends the && chain in i3Helper_InitIPP.
template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    return slot != nullptr;
}

// The weights add up to -9 here and to -5 in kKernelB, so flat paper of grey 100 gives -900 or
// -500, not 0. With 8-bit greys the result stays inside 16 bits: the positive weights add up to
// 108 and the negative ones to -117, which gives at most 27540 and at least -29835.
const int32_t kKernelA[25] = {4,   7, 8, 7, 4,   7, 1, -16, 1, 7, 8, -16, -53,
                              -16, 8, 7, 1, -16, 1, 7, 4,   7, 8, 7, 4};
const int32_t kKernelB[25] = {4,   7, 8, 7, 4,   7, 1, -15, 1, 7, 8, -15, -53,
                              -15, 8, 7, 1, -15, 1, 7, 4,   7, 8, 7, 4};

// Band height for a budget of `budget` bytes of 16-bit rows of `width` pixels.
int BandHeight(int32_t budget, int width) {
    // A row takes 2 bytes per pixel: 65536 bytes at width 1000 give 32 rows. Nine rows are used
    // even when the budget is smaller, zero or negative, because four rows at either end of a band
    // yield no edges. Nine also keeps the advance of h - 8 rows per band at 1 or more.
    const int64_t h = width > 0 ? int64_t(budget) / (2 * int64_t(width)) : 0;
    return h >= 10 ? int(std::min<int64_t>(h, 1 << 30)) : 9;
}

// Keeps the low 16 bits: 32768 becomes -32768.
inline int16_t S16(int v) {
    return int16_t(v);
}

// Row y of the 5 x 5 filter `k` over `grey`, columns 2 to W - 3, in the 16-bit arithmetic of the
// filter: each product and each sum keeps its low 16 bits, bits that do not depend on the order of
// the sums. Eight columns are summed at once, with the values of the column-by-column sum.
void LoGRow(const int16_t* grey, int greyStep, int y, int W, const int32_t* k, int16_t* out) {
    // The five source rows around y. Row y must lie between 2 and H - 3, or these pointers leave
    // the image.
    const int16_t* rows[5];
    for (int j = 0; j < 5; ++j)
        rows[j] = reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(grey) +
                                                   size_t(y - 2 + j) * greyStep);
    int x = 2;
    // A block writes columns x to x + 7 and reads up to x + 9, which the condition keeps within W
    // - 1. At W = 21 the blocks cover columns 2 to 17, and column 18 is left for the loop below.
    for (; x + 8 <= W - 2; x += 8) {
        __m128i sum = _mm_setzero_si128();
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + x - 2 + i));
                sum = _mm_add_epi16(sum, _mm_mullo_epi16(g, _mm_set1_epi16(S16(k[j * 5 + i]))));
            }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
    for (; x <= W - 3; ++x) {
        // Wraps after each step as the vector code does, so a column's value does not depend on
        // which loop reached it.
        int16_t sum = 0;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                sum = S16(sum + S16(k[j * 5 + i] * rows[j][x - 2 + i]));
        out[x] = sum;
    }
}

// Marks pixels where the LoG response changes sign across them and the grey contrast is high
// enough. Only edge pixels are written and the histograms are added to, so the caller clears the
// maps first. Rows 4 to H - 5 and columns 5 to W - 5 are examined; the frame around them is left
// untouched.
bool EdgeThreshold16s(const int16_t* grey, int greyStep, uint8_t* marks, int marksStep, uint8_t* thr,
                      int thrStep, int W, int H, bool kernelB, int limit2, int limit1, int weight,
                      int32_t* histMin, int32_t* histGrey) {
    if (g_ipp.malloc16s == nullptr || W <= 0 || H <= 0) return false;
    const int32_t* k = kernelB ? kKernelB : kKernelA;
    int ringStep = 0;
    // Holds five LoG rows instead of a whole plane. From here on, each way out has to release it.
    int16_t* ring = g_ipp.malloc16s(W, 5, &ringStep);
    if (ring == nullptr) return false;
    for (int r = 0; r < 5; ++r)
        std::memset(reinterpret_cast<uint8_t*>(ring) + size_t(r) * ringStep, 0, size_t(W) * 2);
    auto G = [&](int x, int y) -> int {
        return reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(grey) +
                                                size_t(y) * greyStep)[x];
    };
    // Row y lives in slot y % 5, so row 7 replaces row 2. The scan needs rows y - 1 to y + 1 and
    // writes y + 2, which leaves the rows in use intact.
    auto Lrow = [&](int y) {
        return reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(ring) + size_t(y % 5) * ringStep);
    };
    // Rows 2 to 5 through the primitive filter.
    const int firstRows = std::min(4, H - 4);
    if (W >= 5 && firstRows > 0) {
        // The filter writes consecutive rows, but rows 2 to 5 belong in slots 2, 3, 4 and 0, so
        // they go through a temporary buffer.
        std::vector<int16_t> tmp;
        try {
            tmp.assign(size_t(W - 4) * size_t(firstRows), 0);
        } catch (const std::bad_alloc&) {
            g_ipp.free(ring);
            return false;
        }
        // Starts at pixel (2, 2). The anchor (2, 2) makes the filter reach back two rows and
        // columns, to the first pixel of the image.
        const int16_t* src =
            reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(grey) + 2 * size_t(greyStep)) +
            2;
        // Divisor 1 leaves the sums unscaled, like LoGRow. Both kernels look the same after a half
        // turn, so it does not matter whether the filter applies them mirrored.
        if (g_ipp.filter(src, greyStep, tmp.data(), (W - 4) * 2, IppiSize{W - 4, firstRows}, k,
                         IppiSize{5, 5}, IppiPoint{2, 2}, 1) != 0) {
            g_ipp.free(ring);
            return false;
        }
        for (int r = 0; r < firstRows; ++r)
            std::memcpy(Lrow(2 + r) + 2, tmp.data() + size_t(r) * (W - 4), size_t(W - 4) * 2);
    }
    // Fewer than 9 rows leave no row with four others on both sides. That counts as success with
    // nothing marked.
    if (H < 9) {
        g_ipp.free(ring);
        return true;
    }
    for (int y = 4; y <= H - 5; ++y) {
        // The next LoG row (y + 2), in 16-bit arithmetic.
        const int ny = y + 2;
        int16_t* out = Lrow(ny);
        if (ny > 5) LoGRow(grey, greyStep, ny, W, k, out);
        const int16_t* Lm = Lrow(y - 1);
        const int16_t* L0 = Lrow(y);
        const int16_t* Lp = Lrow(y + 1);
        uint8_t* mrow = marks + size_t(y) * marksStep;
        uint8_t* trow = thr + size_t(y) * thrStep;
        for (int x = W - 5; x >= 5; --x) {
            // Takes one side of each crossing, so a step edge is marked once. The kernel centre is
            // negative, so this is the brighter side. For greys 50 | 200 and kernel A the last
            // dark pixel gives 4050 and is skipped, while the first bright one gives -6300 and is
            // tested.
            if (L0[x] > 0) continue;
            auto g = [&](int dx, int dy) { return G(x + dx, y + dy); };
            // Strict signs: a response of 0 next to the pixel does not count as a crossing.
            auto opposite = [](int a, int b) { return (a > 0 && b < 0) || (a < 0 && b > 0); };
            auto abs16 = [](int v) {
                // Wraps to 16 bits first and widens before the negation, so -32768 gives 32768
                // without overflow.
                const int16_t s = S16(v);
                return s < 0 ? -int(s) : int(s);
            };
            bool edge = false;
            // Horizontal.
            if (!edge && opposite(L0[x - 1], L0[x + 1])) {
                // Block contrast: two by two pixels on either side, taken from the rows above and
                // below. For the step 50 | 200 with x on the first bright column this is |4 * 50 -
                // 4 * 200| = 600.
                const int A = abs16(S16(g(-2, -1) + g(-1, -1) + g(-2, 1) + g(-1, 1)) -
                                    S16(g(1, -1) + g(2, -1) + g(1, 1) + g(2, 1)));
                const int left = g(-1, -1) + g(-1, 0) + g(-1, 1), right = g(1, -1) + g(1, 0) + g(1, 1);
                const int neg = L0[x - 1] < 0 ? left : right, pos = L0[x - 1] < 0 ? right : left;
                // Line contrast: the three pixels on the negative side minus the three on the
                // positive side, plus the bend along the edge. The same step gives 600 - 150 + 400
                // - 400 = 450. Either contrast above its limit is enough.
                const int B = abs16(neg - pos + g(0, -1) + g(0, 1) - 2 * g(0, 0));
                edge = A > limit1 || B > limit2;
            }
            // Vertical.
            if (!edge && opposite(Lm[x], Lp[x])) {
                // The same test with rows and columns exchanged. It runs only if the horizontal
                // one found nothing, so a pixel is counted once however many directions would
                // match.
                const int A = abs16(S16(g(-1, -2) + g(1, -2) + g(-1, -1) + g(1, -1)) -
                                    S16(g(-1, 1) + g(1, 1) + g(-1, 2) + g(1, 2)));
                const int up = g(-1, -1) + g(0, -1) + g(1, -1), down = g(-1, 1) + g(0, 1) + g(1, 1);
                const int neg = Lm[x] < 0 ? up : down, pos = Lm[x] < 0 ? down : up;
                const int B = abs16(neg - pos + g(-1, 0) + g(1, 0) - 2 * g(0, 0));
                edge = A > limit1 || B > limit2;
            }
            // Diagonal: (x + 1, y - 1) against (x - 1, y + 1).
            if (!edge && opposite(Lm[x + 1], Lp[x - 1])) {
                // Four pixels towards the upper right against four towards the lower left, and
                // below the three nearest in each of these corners.
                const int A = abs16(S16(g(0, -2) + g(1, -2) + g(2, -1) + g(2, 0)) -
                                    S16(g(-2, 0) + g(-2, 1) + g(-1, 2) + g(0, 2)));
                const int a = g(1, -1) + g(0, -1) + g(1, 0), b = g(-1, 1) + g(0, 1) + g(-1, 0);
                const int neg = Lm[x + 1] < 0 ? a : b, pos = Lm[x + 1] < 0 ? b : a;
                const int B = abs16(neg - pos + g(-1, -1) + g(1, 1) - 2 * g(0, 0));
                edge = A > limit1 || B > limit2;
            }
            // Anti-diagonal: (x - 1, y - 1) against (x + 1, y + 1).
            if (!edge && opposite(Lm[x - 1], Lp[x + 1])) {
                // The mirror image of the previous test: upper left against lower right.
                const int A = abs16(S16(g(0, -2) + g(-1, -2) + g(-2, -1) + g(-2, 0)) -
                                    S16(g(2, 0) + g(2, 1) + g(1, 2) + g(0, 2)));
                const int a = g(-1, -1) + g(0, -1) + g(-1, 0), b = g(1, 1) + g(0, 1) + g(1, 0);
                const int neg = Lm[x - 1] < 0 ? a : b, pos = Lm[x - 1] < 0 ? b : a;
                const int B = abs16(neg - pos + g(1, -1) + g(-1, 1) - 2 * g(0, 0));
                edge = A > limit1 || B > limit2;
            }
            if (!edge) continue;
            // Starts above the 8-bit range, so the first 8-bit neighbour replaces it.
            int m8 = 256;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) m8 = std::min(m8, g(dx, dy));
            const int c = g(0, 0);
            const int m9 = std::min(m8, c);
            // The clamp keeps the bin within 0 to 63 even for 16-bit input outside the grey range.
            // Grey 50 counts in bin 12, grey 200 in bin 50.
            histMin[std::clamp(m9, 0, 255) / 4] += 1;
            histGrey[std::clamp(c, 0, 255) / 4] += 1;
            // Blends the pixel with its darkest neighbour in eighths: weight 0 gives the
            // neighbour, 8 the pixel itself. With weight 4, grey 200 and neighbour 50 the
            // threshold is (800 + 200) / 8 = 125.
            trow[x] = uint8_t((weight * c + (8 - weight) * m8) / 8);
            mrow[x] = 1;
        }
    }
    g_ipp.free(ring);
    return true;
}

// 24-neighbour sums of rows 2..H-3, columns 2..W-3, through `store(x, y, sum)`.
template <class Store> bool RingSums(const uint8_t* src, int step, int W, int H, Store store) {
    // Too small for a single ring: success without one call of `store`, so the destination keeps
    // what it held.
    if (W < 5 || H < 5) return true;
    std::vector<int> cols;
    try {
        cols.assign(size_t(W), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 2; y <= H - 3; ++y) {
        for (int x = 0; x < W; ++x) {
            int s = 0;
            for (int j = -2; j <= 2; ++j)
                s += src[size_t(y + j) * step + x];
            // Sum of the five pixels of this column from y - 2 to y + 2. The window below adds
            // five such columns and slides by adding one and dropping one.
            cols[size_t(x)] = s;
        }
        int window = cols[0] + cols[1] + cols[2] + cols[3] + cols[4];
        for (int x = 2; x <= W - 3; ++x) {
            if (x > 2) window += cols[size_t(x + 2)] - cols[size_t(x - 3)];
            // Taking the centre away leaves the 24 neighbours. On a flat area of 10 that is 250 -
            // 10 = 240.
            store(x, y, window - src[size_t(y) * step + x]);
        }
    }
    return true;
}

// Sets a frame of four pixels to v and keeps the inside. Below 9 rows no inner row is left, so the
// whole map is filled.
template <class T> void FringeFill(T* map, int step, int W, int H, T v) {
    auto row = [&](int y) {
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(map) + size_t(y) * step);
    };
    if (H < 9) {
        for (int y = 0; y < H; ++y)
            std::fill(row(y), row(y) + W, v);
        return;
    }
    for (int y = 0; y < H; ++y) {
        T* r = row(y);
        if (y < 4 || y >= H - 4) {
            std::fill(r, r + W, v);
        } else {
            // The limits by W keep both fills inside the row when it is narrower than four pixels.
            std::fill(r, r + std::min(4, W), v);
            std::fill(r + std::max(0, W - 4), r + W, v);
        }
    }
}

} // namespace

extern "C" {

bool i3Helper_InitIPP(void) {
    std::lock_guard lock(g_lock);
    // A further call only raises the count, and the library stays loaded until as many
    // i3Helper_FreeIPP calls have come in.
    if (g_ipp.handle != nullptr) {
        ++g_ipp.users;
        return true;
    }
    const std::string path = LibraryFolder() + "/libpixelopencv.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    // Collected in a local record and copied to g_ipp at the end, so a missing symbol or a failed
    // initialisation leaves the shared state unloaded and a later call can try again.
    Primitives p;
    p.handle = handle;
    const bool all = Find(handle, "IPPShare_ippiConvert_8u16s_C1R", p.convert) &&
                     Find(handle, "IPPShare_ippiFilter_16s_C1R", p.filter) &&
                     Find(handle, "IPPShare_ippiThreshold_LTVal_8u_C1IR", p.threshold) &&
                     Find(handle, "IPPShare_ippStaticInit", p.staticInit) &&
                     Find(handle, "IPPShare_ippiMalloc_16s_C1", p.malloc16s) &&
                     Find(handle, "IPPShare_ippiFree", p.free);
    if (!all) {
        dlclose(handle);
        return false;
    }
    if (p.staticInit() != 0) {
        dlclose(handle);
        return false;
    }
    p.users = 1;
    g_ipp = p;
    return true;
}

void i3Helper_FreeIPP(void) {
    std::lock_guard lock(g_lock);
    // A call without a loaded library does nothing, so the count cannot drop below zero.
    if (g_ipp.handle == nullptr) return;
    if (--g_ipp.users > 0) return;
    dlclose(g_ipp.handle);
    // Clears the entries together with the handle. The null checks of the working functions then
    // answer false instead of calling into unloaded code.
    g_ipp = Primitives{};
}

bool i3Helper_GetEdgeThreshold16s8u(const int16_t* grey, int greyStep, uint8_t* marks, int marksStep,
                                    uint8_t* thresholds, int thresholdsStep, IppiSize* size, bool kernelB,
                                    int32_t limit2, int32_t limit1, int32_t weight, int32_t* histMin,
                                    int32_t* histGrey) {
    if (grey == nullptr || marks == nullptr || thresholds == nullptr || size == nullptr ||
        histMin == nullptr || histGrey == nullptr)
        return false;
    // Runs over the whole image in one piece: the input is 16-bit already and needs no band
    // buffer.
    return EdgeThreshold16s(grey, greyStep, marks, marksStep, thresholds, thresholdsStep, size->width,
                            size->height, kernelB, limit2, limit1, weight, histMin, histGrey);
}

bool i3Helper_GetEdgeThreshold8u8u(const uint8_t* grey, int greyStep, uint8_t* marks, int marksStep,
                                   uint8_t* thresholds, int thresholdsStep, IppiSize* size, bool kernelB,
                                   int32_t limit2, int32_t limit1, int32_t weight, int32_t* histMin,
                                   int32_t* histGrey, int32_t budget) {
    // Checking one entry is enough, because i3Helper_InitIPP stores the full set or nothing.
    if (grey == nullptr || marks == nullptr || thresholds == nullptr || size == nullptr ||
        histMin == nullptr || histGrey == nullptr || g_ipp.convert == nullptr)
        return false;
    const int W = size->width, H = size->height;
    if (W <= 0 || H <= 0) return false;
    const int h = BandHeight(budget, W);
    int bandStep = 0;
    int16_t* band = g_ipp.malloc16s(W, std::min(h, H), &bandStep);
    if (band == nullptr) return false;
    // Converts rows s to s + rows - 1 into the band buffer and searches them. The maps are offset
    // by the same s, so results land at their place in the full image.
    auto run = [&](int s, int rows) {
        if (g_ipp.convert(grey + size_t(s) * greyStep, greyStep, band, bandStep, IppiSize{W, rows}) != 0)
            return false;
        return EdgeThreshold16s(band, bandStep, marks + size_t(s) * marksStep, marksStep,
                                thresholds + size_t(s) * thresholdsStep, thresholdsStep, W, rows, kernelB,
                                limit2, limit1, weight, histMin, histGrey);
    };
    bool ok = true;
    if (H <= h) {
        ok = run(0, H);
    } else {
        int s = 0, remaining = H;
        while (ok && remaining > h) {
            ok = run(s, h);
            // Bands overlap by 8 rows because a band leaves out four at each end, so each inner
            // row is judged, and counted in the histograms, once. With H = 50 and h = 20 the bands
            // start at 0, 12, 24 and 36 and judge rows 4-15, 16-27, 28-39 and 40-45. More than 8
            // rows remain for the last band.
            s += h - 8;
            remaining -= h - 8;
        }
        if (ok) ok = run(s, remaining);
    }
    g_ipp.free(band);
    return ok;
}

bool i3Helper_SumFilter8u16s(const uint8_t* src, int srcStep, int16_t* dst, int dstStep, IppiSize* size,
                             int16_t minimum) {
    if (src == nullptr || dst == nullptr || size == nullptr || size->height < 5) return false;
    const int W = size->width, H = size->height;
    return RingSums(src, srcStep, W, H, [&](int x, int y, int sum) {
        // No overflow here: 24 neighbours of 255 add up to 6120.
        int16_t v = int16_t(sum);
        if (v < 1) v = minimum;
        reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(y) * dstStep)[x] = v;
    });
}

bool i3Helper_SumFilter8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize* size,
                          uint8_t minimum) {
    if (src == nullptr || dst == nullptr || size == nullptr || g_ipp.threshold == nullptr) return false;
    const int W = size->width, H = size->height;
    // Sums are stored with their low 8 bits. For maps of 0 and 1 they reach 24 at most.
    if (H > 4 && !RingSums(src, srcStep, W, H,
                           [&](int x, int y, int sum) { dst[size_t(y) * dstStep + x] = uint8_t(sum); }))
        return false;
    // Runs over the whole destination, including the two outer rows and columns that the sums do
    // not write, so the caller has to have initialised them. Values below 1 become `minimum`.
    return g_ipp.threshold(dst, dstStep, IppiSize{W, H}, 1, minimum) == 0;
}

int i3Helper_BinarizeTo8u(const uint8_t* grey, int greyStep, const int16_t* sums, int sumsStep,
                          const uint8_t* counts, int countsStep, uint8_t* out, int outStep, IppiSize* size) {
    if (grey == nullptr || sums == nullptr || counts == nullptr || out == nullptr || size == nullptr)
        return 0;
    for (int y = 0; y < size->height; ++y) {
        const uint8_t* g = grey + size_t(y) * greyStep;
        const int16_t* s =
            reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(sums) + size_t(y) * sumsStep);
        const uint8_t* c = counts + size_t(y) * countsStep;
        uint8_t* o = out + size_t(y) * outStep;
        for (int x = 0; x < size->width; ++x)
            o[x] = int(c[x]) * int(g[x]) >= int(s[x]) ? 1 : 0;
    }
    return size->height;
}

// Marks and thresholds are read with the row step of the grey image, so both maps must be laid out
// with it. Thresholds have to be 0 where no edge is marked, since the ring sum adds all of them,
// while the count adds only marks.
bool i3Helper_BinarizeTo8uCombined(const uint8_t* grey, int greyStep, const uint8_t* marks,
                                   const uint8_t* thresholds, uint8_t threshold, IppiSize* size,
                                   int32_t budget, uint8_t* out, int outStep) {
    if (grey == nullptr || marks == nullptr || thresholds == nullptr || size == nullptr || out == nullptr)
        return false;
    const int W = size->width, H = size->height;
    if (W <= 0 || H <= 0) return false;
    const int h = std::min(BandHeight(budget, W), H);
    std::vector<int16_t> S;
    std::vector<uint8_t> N;
    try {
        S.assign(size_t(W) * size_t(h), 0);
        N.assign(size_t(W) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Binarises rows s + firstOwn to s + rows - 1, using sums over the whole band. The rows before
    // firstOwn serve only as neighbours.
    auto band = [&](int s, int rows, int firstOwn) {
        IppiSize bs{W, rows};
        if (rows >= 9) {
            // A pixel without edges around it gets sum = threshold here and count = 1 below, which
            // turns the later comparison into grey >= threshold.
            if (!i3Helper_SumFilter8u16s(thresholds + size_t(s) * greyStep, greyStep, S.data(), W * 2, &bs,
                                         int16_t(threshold)))
                return false;
            if (!i3Helper_SumFilter8u(marks + size_t(s) * greyStep, greyStep, N.data(), W, &bs, 1))
                return false;
        }
        // Has to follow the sums, since it overwrites their outer rows and columns. It also
        // replaces values that the previous band left in the reused buffers.
        FringeFill<int16_t>(S.data(), W * 2, W, rows, int16_t(threshold));
        FringeFill<uint8_t>(N.data(), W, W, rows, 1);
        IppiSize own{W, rows - firstOwn};
        i3Helper_BinarizeTo8u(grey + size_t(s + firstOwn) * greyStep, greyStep,
                              S.data() + size_t(firstOwn) * W, W * 2, N.data() + size_t(firstOwn) * W, W,
                              out + size_t(s + firstOwn) * outStep, outStep, &own);
        return true;
    };
    if (H <= h) return band(0, H, 0);
    int s = 0, remaining = H;
    bool first = true;
    while (remaining > h) {
        // Bands must run from top to bottom. With h = 20 the first writes rows 0 to 19, of which
        // the last four used the plain threshold; the second starts at row 12 and writes from row
        // 16, replacing those four with edge-guided values.
        if (!band(s, h, first ? 0 : 4)) return false;
        first = false;
        s += h - 8;
        remaining -= h - 8;
    }
    // At least 9 rows remain, so the sums are computed here too. The last four rows of the image
    // keep the plain threshold.
    return band(s, remaining, 4);
}

// Works on the same library and the same count as i3Helper_InitIPP, so loads under either name add
// up and the last release under either name unloads.
bool zarnHelper_InitIPP(void) {
    return i3Helper_InitIPP();
}
void zarnHelper_FreeIPP(void) {
    i3Helper_FreeIPP();
}
bool zarnHelper_GetEdgeThreshold8u8u(const uint8_t* a, int b, uint8_t* c, int d, uint8_t* e, int f,
                                     IppiSize* g, bool h, int32_t i, int32_t j, int32_t k, int32_t* l,
                                     int32_t* m, int32_t n) {
    return i3Helper_GetEdgeThreshold8u8u(a, b, c, d, e, f, g, h, i, j, k, l, m, n);
}
bool zarnHelper_GetEdgeThreshold16s8u(const int16_t* a, int b, uint8_t* c, int d, uint8_t* e, int f,
                                      IppiSize* g, bool h, int32_t i, int32_t j, int32_t k, int32_t* l,
                                      int32_t* m) {
    return i3Helper_GetEdgeThreshold16s8u(a, b, c, d, e, f, g, h, i, j, k, l, m);
}
bool zarnHelper_SumFilter8u16s(const uint8_t* a, int b, int16_t* c, int d, IppiSize* e, int16_t f) {
    return i3Helper_SumFilter8u16s(a, b, c, d, e, f);
}
bool zarnHelper_SumFilter8u(const uint8_t* a, int b, uint8_t* c, int d, IppiSize* e, uint8_t f) {
    return i3Helper_SumFilter8u(a, b, c, d, e, f);
}
int zarnHelper_BinarizeTo8u(const uint8_t* a, int b, const int16_t* c, int d, const uint8_t* e, int f,
                            uint8_t* g, int h, IppiSize* i) {
    return i3Helper_BinarizeTo8u(a, b, c, d, e, f, g, h, i);
}
bool zarnHelper_BinarizeTo8uCombined(const uint8_t* a, int b, const uint8_t* c, const uint8_t* d, uint8_t e,
                                     IppiSize* f, int32_t g, uint8_t* h, int i) {
    return i3Helper_BinarizeTo8uCombined(a, b, c, d, e, f, g, h, i);
}

} // extern "C"
