/*
 * Holds bitmaps of 1, 8 and 24 bits per pixel and handles their memory, copying, sharing, rotation
 * and BMP files. A text tag written by SetTag gives the depth at run time: Depth() reads it, and
 * assignment, TryReuse and the FYBMP24 conversions rely on the answer. The memory kind goes along
 * with the pixel pointer and tells Dispose whether the block is to be freed, since wrappers and
 * windows borrow theirs. The depth classes allocate through AllocForDepth, which zeroes the block,
 * and write files through WriteBmp. Rotation of 8-bit and 24-bit images meets in rotateRows, which
 * sizes the destination itself before filling it.
 */
#include "Fybmp.h"

#include "Platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace sheetjoin {

// The unused tail of each array is zero, so tags can be compared over their full length. All four
// begin with the same five characters, which Dispose tests before it frees anything.
const char FYBMP::csClassMagicNumber[MAGIC_NUMBER_LENGTH] = "FYBMP0";
const char FYBMP1::csClassMagicNumber[MAGIC_NUMBER_LENGTH] = "FYBMP1";
const char FYBMP8::csClassMagicNumber[MAGIC_NUMBER_LENGTH] = "FYBMP8";
const char FYBMP24::csClassMagicNumber[MAGIC_NUMBER_LENGTH] = "FYBMP24";

// Ends with abort, so no destructors run and nothing is unwound. Because it never returns, Depth()
// can end in a call to it without a return value.
void FyAssertFailed(const char* condition, const char* unit) {
    std::fprintf(stderr, "%s: assertion failed: %s\n", unit, condition);
    std::abort();
}

namespace {

// Low byte first, as BMP headers store numbers; the casts drop the higher bits. 0x0136 becomes 36
// 01.
void putLe16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void putLe32(std::vector<uint8_t>& b, uint32_t v) {
    putLe16(b, v & 0xFFFF);
    putLe16(b, v >> 16);
}
// The top byte is widened to unsigned before the shift: as a plain int, a byte of 128 or more
// moved up by 24 would run into the sign bit.
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Converts by the current C locale. A null path and a path with a character the locale cannot
// express both give an empty string.
std::string narrowPath(const wchar_t* path) {
    if (path == nullptr) return {};
    std::mbstate_t state{};
    const wchar_t* src = path;
    // With no destination this pass just counts the bytes, without the terminator.
    const size_t n = std::wcsrtombs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) return {};
    std::string out(n, '\0');
    // The second pass starts again from the first character with a fresh shift state, so that it
    // produces exactly the n bytes counted before. The string supplies its own terminator.
    src = path;
    state = {};
    std::wcsrtombs(out.data(), &src, n, &state);
    return out;
}

// Normalises an angle into [0, 360).
double normalise(double angle) {
    // Adding comes before subtracting for a reason: a tiny negative angle plus 360 rounds to
    // exactly 360, and the second loop then brings it to 0. -90 becomes 270 and 450 becomes 90.
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    return angle;
}

// Rotation of 8-bit (channels 1) and 24-bit (channels 3) rows; `out` is allocated by the caller's
// class at the size computed here through `alloc`.
template <int C, typename Alloc>
void rotateRows(const FYBMP& src, FYBMP& out, double angle, const uint8_t* fill, Alloc alloc) {
    // The source is read after alloc has replaced the destination's block, so src and out must be
    // different images.
    angle = normalise(angle);
    const int W = src.width, H = src.height;
    auto s = [&](int x, int y) { return src.pixels + static_cast<int64_t>(y) * src.stride + C * x; };
    // Multiples of 90 are copied pixel by pixel without blending, so they lose nothing. Quarter
    // turns exchange width and height.
    if (angle == 90 || angle == 270 || angle == 180) {
        const bool quarter = angle != 180;
        alloc(quarter ? H : W, quarter ? W : H);
        for (int Y = 0; Y < out.height; ++Y)
            for (int X = 0; X < out.width; ++X) {
                // Reads the source pixel that lands on (X, Y). At 90 the output's top left comes
                // from the source's bottom left (0, H - 1), a clockwise turn; at 270 it comes from
                // the top right.
                const uint8_t* p = angle == 90    ? s(Y, H - 1 - X)
                                   : angle == 270 ? s(W - 1 - Y, X)
                                                  : s(W - 1 - X, H - 1 - Y);
                std::memcpy(out.pixels + static_cast<int64_t>(Y) * out.stride + C * X, p, C);
            }
        return;
    }
    // Angles above 270 are handled as small negative turns: 350 becomes -10.
    double theta = angle > 270 ? angle - 360 : angle;
    const double b = -theta * 3.141592653589793 / 180;
    // Sine and cosine in fixed point with 12 fraction bits, cut towards zero.
    const int64_t sn = static_cast<int64_t>(4096 * std::sin(b)),
                  cs = static_cast<int64_t>(4096 * std::cos(b));
    int64_t Wp, Hp;
    // Size of the box around the turned image. For 100 x 50 at 45 degrees sn is -2896 and cs 2896,
    // so Hp = 434400 >> 12 = 106 and Wp = 100 - (-24800 >> 12) = 107; the shift rounds down, which
    // turns -6.05 into -7.
    if (theta > 0) {
        Hp = (H * cs - W * sn) >> 12;
        Wp = W - ((H * sn + (4096 - cs) * W) >> 12);
    } else {
        Hp = H - ((4096 * H - H * cs - W * sn) >> 12);
        Wp = (H * sn + W * cs) >> 12;
    }
    alloc(static_cast<int>(Wp), static_cast<int>(Hp));
    // The fill goes everywhere first, because the loop below leaves output pixels alone when their
    // source position falls outside the image.
    for (int j = 0; j < out.height; ++j)
        for (int k = 0; k < out.width; ++k)
            std::memcpy(out.pixels + static_cast<int64_t>(j) * out.stride + C * k, fill, C);
    for (int64_t j = 0; j < Hp; ++j)
        for (int64_t k = 0; k < Wp; ++k) {
            // Works backwards from output to source, so no output pixel is left as a hole. Both
            // centres coincide: k = Wp / 2 and j = Hp / 2 give the source position (W / 2, H / 2).
            const int64_t X = 4096 * (W / 2) + (k - Wp / 2) * cs + (Hp / 2 - j) * sn;
            const int64_t Y = 4096 * (H / 2) + (k - Wp / 2) * sn + (j - Hp / 2) * cs;
            const int64_t ix = X >> 12, iy = Y >> 12;
            uint8_t* o = out.pixels + j * out.stride + C * k;
            // Blending needs a right and a lower neighbour, hence the limits one short of the last
            // column and row. The sign is tested on the fixed-point values themselves.
            if (X >= 0 && Y >= 0 && ix < W - 1 && iy < H - 1) {
                // The upper 8 of the 12 fraction bits are the blend weights. X = 6144 stands for
                // 1.5: ix is 1 and fx is 384 & 255 = 128.
                const int64_t fx = (X >> 4) & 255, fy = (Y >> 4) & 255;
                const uint8_t* p00 = s(static_cast<int>(ix), static_cast<int>(iy));
                const uint8_t* p10 = p00 + C;
                const uint8_t* p01 = p00 + src.stride;
                const uint8_t* p11 = p01 + C;
                for (int c = 0; c < C; ++c)
                    o[c] = static_cast<uint8_t>(
                        Bilinear(p00[c], p10[c], p01[c], p11[c], static_cast<int>(fx), static_cast<int>(fy)));
            } else if (X >= 0 && Y >= 0 && ix < W && iy < H) {
                // In the last column or row a neighbour is missing, so the nearest stored pixel is
                // taken unblended.
                std::memcpy(o, s(static_cast<int>(ix), static_cast<int>(iy)), C);
            }
        }
}

} // namespace

// --- FYBMP ---------------------------------------------------------------------------------------

FYBMP::FYBMP() {
    SetTag(csClassMagicNumber);
}

// A deep copy in which borrowed pixels become owned ones. The tag is copied too, so a plain FYBMP
// made from an FYBMP24 still reports depth 24. The source's stride is kept as it is, unlike in
// operator=.
FYBMP::FYBMP(const FYBMP& other)
    : width(other.width), height(other.height), stride(other.stride), memoryKind(other.memoryKind) {
    std::memcpy(magicNumber, other.magicNumber, MAGIC_NUMBER_LENGTH);
    if (other.memoryKind != MEMORY_NONE && other.pixels != nullptr) {
        const size_t bytes = static_cast<size_t>(other.stride) * static_cast<size_t>(other.height);
        pixels = new uint8_t[bytes];
        std::memcpy(pixels, other.pixels, bytes);
        memoryKind = MEMORY_OWN;
    } else {
        pixels = nullptr;
    }
}

// The destructors of the depth classes have already called Dispose; this second call finds no
// pixels and kind MEMORY_NONE, so nothing is freed twice.
FYBMP::~FYBMP() {
    FYBMP::Dispose();
}

void FYBMP::SetTag(const char* tag) {
    // Clearing first and copying at most 15 characters keeps the tag terminated and its tail zero,
    // which the full-length comparison in Swap needs.
    std::memset(magicNumber, 0, MAGIC_NUMBER_LENGTH);
    std::strncpy(magicNumber, tag, MAGIC_NUMBER_LENGTH - 1);
}

void FYBMP::SetMagicNumber() {
    SetTag(csClassMagicNumber);
}

// Leaves the image empty with sizes of -1, and can be repeated. Borrowed pixels are dropped
// without being freed.
void FYBMP::Dispose() {
    width = height = stride = -1;
    if (memoryKind == MEMORY_OWN && std::strncmp(magicNumber, "FYBMP", 5) == 0) delete[] pixels;
    pixels = nullptr;
    memoryKind = MEMORY_NONE;
}

// Differs from Dispose in leaving sizes of 0 instead of -1 and in not looking at the tag.
void FYBMP::Clear() {
    width = height = stride = 0;
    if (memoryKind == MEMORY_OWN) delete[] pixels;
    pixels = nullptr;
    memoryKind = MEMORY_NONE;
}

// Rounds a row up to a multiple of 4 bytes. A width of 33 gives 8 bytes at 1 bit, 5 gives 8 at 8
// bits, and 5 gives 16 at 24 bits (15 plus one of padding). 64-bit arithmetic lets AllocForDepth
// see a stride too large for the 32-bit field.
int64_t FYBMP::StrideFor(int depth, int64_t w) {
    switch (depth) {
    case 1:
        return ((w + 31) / 32) * 4;
    case 8:
        return ((w + 3) / 4) * 4;
    default:
        return ((3 * w + 3) / 4) * 4;
    }
}

int64_t FYBMP::RowBytesFor(int depth, int64_t w) {
    switch (depth) {
    case 1:
        // Nine pixels need (9 - 1) / 8 + 1 = 2 bytes. Zero is handled apart because -1 / 8 rounds
        // to 0 and would yield one byte.
        return w > 0 ? (w - 1) / 8 + 1 : 0;
    case 8:
        return w;
    default:
        return 3 * w;
    }
}

// Records size and ownership without allocating, since the base has no depth to derive a stride
// from. The depth classes override this with AllocForDepth.
void FYBMP::AllocMemory(int w, int h) {
    Dispose();
    width = w;
    height = h;
    memoryKind = MEMORY_OWN;
}

void FYBMP::AllocForDepth(int depth, int w, int h) {
    // The old block goes first, so the image is empty if one of the throws below happens. Callers
    // must not still need the old pixels.
    Dispose();
    if (w < 0 || h < 0) throw std::bad_alloc();
    const int64_t s = StrideFor(depth, w);
    const int64_t bytes = s * h;
    if (s > INT32_MAX) throw std::bad_alloc();
    // The block is zeroed, and other methods count on it: Roberts output keeps a black last row
    // and column, and Binarize sets nothing but the white bits. At least one byte is allocated, so
    // an image without area still has a pixel pointer.
    uint8_t* block = new uint8_t[static_cast<size_t>(bytes > 0 ? bytes : 1)]();
    width = w;
    height = h;
    stride = static_cast<int32_t>(s);
    pixels = block;
    memoryKind = MEMORY_OWN;
}

// Borrows p without taking ownership: the block must outlive this image. Since Dispose runs first,
// p must not point into memory this image owns.
void FYBMP::GenerateWrapper(int w, int h, int s, uint8_t* p) {
    Dispose();
    width = w;
    height = h;
    stride = s;
    pixels = p;
    memoryKind = MEMORY_WRAPPER;
}

void FYBMP::Swap(FYBMP* other) {
    // The tags stay where they are, so both images must have the same depth; otherwise each would
    // describe the other's pixels wrongly.
    FY_ASSERT(strncmp(this->magicNumber, other->magicNumber, MAGIC_NUMBER_LENGTH) == 0, "FYBMP");
    std::swap(width, other->width);
    std::swap(height, other->height);
    std::swap(stride, other->stride);
    std::swap(pixels, other->pixels);
    // The kinds go with the blocks, so that neither object frees memory it does not own.
    std::swap(memoryKind, other->memoryKind);
}

// Goes by the tag and not by the C++ class, so it also works on a plain FYBMP copied from a depth
// class. The base tag has no depth and ends the process.
int FYBMP::Depth() const {
    if (std::strncmp(magicNumber, "FYBMP24", MAGIC_NUMBER_LENGTH) == 0) return 24;
    if (std::strncmp(magicNumber, "FYBMP8", MAGIC_NUMBER_LENGTH) == 0) return 8;
    if (std::strncmp(magicNumber, "FYBMP1", MAGIC_NUMBER_LENGTH) == 0) return 1;
    FyAssertFailed("0", "FYBMP");
}

void FYBMP::TryReuse(int w, int h) {
    // A row of the new width must fit the present stride. A 24-bit image 100 wide has stride 300
    // and takes a width of 90 (270 bytes) in place, keeping stride 300 and its old pixel contents.
    // This is also how a window is written through without being detached from its parent.
    if (memoryKind != MEMORY_NONE && pixels != nullptr && RowBytesFor(Depth(), w) <= stride && h <= height &&
        w >= 0 && h >= 0) {
        width = w;
        height = h;
        return;
    }
    AllocMemory(w, h);
}

FYBMP& FYBMP::operator=(const FYBMP& other) {
    // Without this test AllocMemory would free the pixels about to be copied. For the same reason
    // the source must not be a window into this image.
    if (this == &other) return *this;
    FY_ASSERT(memoryKind != MEMORY_WRAPPER && Depth() == other.Depth(), "FYBMP");
    AllocMemory(other.width, other.height);
    // Copies row by row without the padding, because the strides can differ when the source is a
    // window.
    const int64_t row = RowBytesFor(other.Depth(), other.width);
    for (int y = 0; y < other.height; ++y)
        std::memcpy(pixels + static_cast<int64_t>(y) * stride,
                    other.pixels + static_cast<int64_t>(y) * other.stride, static_cast<size_t>(row));
    return *this;
}

// The tag is checked before the cast; an image of another depth ends the process.
FYBMP::operator const FYBMP24&() const {
    FY_ASSERT(this->Depth() == 24, "FYBMP");
    return static_cast<const FYBMP24&>(*this);
}

FYBMP::operator const FYBMP24*() const {
    FY_ASSERT(this->Depth() == 24, "FYBMP");
    return static_cast<const FYBMP24*>(this);
}

void FYBMP::Rotate(FYBMP*, double) const {
    FyAssertFailed("0", "FYBMP");
}

// Dumps the raw rows with their padding, under a name made from the sizes; the path argument is
// not used. A dump that cannot be opened is not treated as an error and returns 0, like a
// successful close.
int FYBMP::WriteBmpFile(const char*) const {
    char name[96];
    std::snprintf(name, sizeof name, "Image_W%0dH%0dS%0d.raw", width, height, stride);
    // Debug output: only into the per-user logs folder.
    const std::string full = DebugFilePath(name);
    FILE* file = full.empty() ? nullptr : std::fopen(full.c_str(), "wb");
    if (file == nullptr) return 0;
    if (pixels != nullptr && height > 0 && stride > 0)
        std::fwrite(pixels, 1, static_cast<size_t>(height) * static_cast<size_t>(stride), file);
    return std::fclose(file);
}

int FYBMP::WriteBmp(const char* path, int depth) const {
    // Thrown as int32_t when the file cannot be opened, so a caller must catch that type.
    const int32_t failure = depth == 1 ? 0x424D31 : depth == 8 ? 0x424D38 : 1112355380;
    const uint32_t palette = depth == 1 ? 8 : depth == 8 ? 1024 : 0;
    // File header, info header and palette of 4 bytes per entry: pixels start at 62 for 1 bit,
    // 1078 for 8 and 54 for 24.
    const uint32_t offset = 14 + 40 + palette;
    // For 8 and 24 bits the file row is computed afresh, as a window's stride can be far larger
    // than its own rows.
    const uint32_t fileRow = static_cast<uint32_t>(depth == 1 ? stride : StrideFor(depth, width));
    const uint32_t imageBytes = fileRow * static_cast<uint32_t>(height);
    std::vector<uint8_t> b;
    b.reserve(offset + imageBytes);
    b.push_back('B');
    b.push_back('M');
    putLe32(b, offset + imageBytes);
    putLe16(b, 0);
    putLe16(b, 0);
    putLe32(b, offset);
    putLe32(b, 40);
    putLe32(b, static_cast<uint32_t>(width));
    // A negative height marks the rows as running from top to bottom, so they can be written in
    // memory order.
    putLe32(b, static_cast<uint32_t>(-height));
    putLe16(b, 1);
    putLe16(b, static_cast<uint32_t>(depth));
    putLe32(b, 0);
    putLe32(b, depth == 24 ? 0 : imageBytes);
    for (int i = 0; i < 4; ++i)
        putLe32(b, 0);
    if (depth == 1) {
        // Index 0 is black and 1 is white, matching the meaning of the bits in memory.
        putLe32(b, 0);
        putLe32(b, 0x00FFFFFF);
    } else if (depth == 8) {
        for (uint32_t i = 0; i < 256; ++i)
            putLe32(b, i | (i << 8) | (i << 16));
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<int64_t>(y) * stride;
        const size_t start = b.size();
        if (depth == 24) {
            for (int x = 0; x < width; ++x) {
                // BMP stores blue, green, red, so the channels are written in reverse.
                b.push_back(row[3 * x + 2]);
                b.push_back(row[3 * x + 1]);
                b.push_back(row[3 * x]);
            }
        } else {
            const size_t n = depth == 1 ? static_cast<size_t>(stride) : static_cast<size_t>(width);
            b.insert(b.end(), row, row + n);
        }
        // Pads the row with zeros up to the file's 4-byte boundary.
        b.resize(start + fileRow, 0);
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) throw failure;
    std::fwrite(b.data(), 1, b.size(), file);
    return std::fclose(file);
}

// --- FYBMP1 --------------------------------------------------------------------------------------

FYBMP1::FYBMP1() {
    // Replaces the tag left by the base constructor; inside a depth class the name
    // csClassMagicNumber means that class's own array.
    SetTag(csClassMagicNumber);
}
FYBMP1::FYBMP1(int w, int h) {
    SetTag(csClassMagicNumber);
    AllocMemory(w, h);
}
FYBMP1::~FYBMP1() {
    Dispose();
}
void FYBMP1::SetMagicNumber() {
    SetTag(csClassMagicNumber);
}
void FYBMP1::AllocMemory(int w, int h) {
    AllocForDepth(1, w, h);
}

void FYBMP1::SetPixel(int x, int y, int v) {
    // Points outside are ignored, which gives OverwriteImage and FillRect their clipping.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t& byte = pixels[static_cast<int64_t>(y) * stride + x / 8];
    // The leftmost pixel is the highest bit: x = 10 is in byte 1 with mask 0x80 >> 2 = 0x20.
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    byte = v != 0 ? (byte | bit) : (byte & ~bit);
}

void FYBMP1::Rotate(FYBMP* out, double angle) const {
    if (angle == 0) {
        *out = *this;
        return;
    }
    // Turns other than 0 and 180 end the process. The angle is not normalised here, so it must be
    // passed as exactly one of these.
    if (angle != 180) FyAssertFailed("0", "FYBMP1");
    auto* o = static_cast<FYBMP1*>(out);
    o->AllocMemory(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            o->SetPixel(x, y, GetPixel(width - 1 - x, height - 1 - y));
}

int FYBMP1::WriteBmpFile(const char* path) const {
    return WriteBmp(path, 1);
}
int FYBMP1::WriteBmpFile(const wchar_t* path) const {
    return WriteBmp(narrowPath(path).c_str(), 1);
}

// --- FYBMP8 --------------------------------------------------------------------------------------

FYBMP8::FYBMP8() {
    SetTag(csClassMagicNumber);
}
FYBMP8::FYBMP8(int w, int h) {
    SetTag(csClassMagicNumber);
    AllocMemory(w, h);
}
FYBMP8::FYBMP8(int w, int h, int s, uint8_t* p) {
    SetTag(csClassMagicNumber);
    GenerateWrapper(w, h, s, p);
}
FYBMP8::~FYBMP8() {
    Dispose();
}
void FYBMP8::SetMagicNumber() {
    SetTag(csClassMagicNumber);
}
void FYBMP8::AllocMemory(int w, int h) {
    AllocForDepth(8, w, h);
}

// Shares this image's pixels and stride instead of copying, so writes through the window show up
// here. This image must outlive the window and keep its block meanwhile. The rectangle is not
// checked, and out must be another image.
void FYBMP8::GenerateWindow(FYBMP8* out, int x, int y, int w, int h) {
    out->GenerateWrapper(w, h, stride, pixels + static_cast<int64_t>(y) * stride + x);
    std::memcpy(out->magicNumber, magicNumber, MAGIC_NUMBER_LENGTH);
}
// Casts const away, so the window can be written even though it came from a const image.
void FYBMP8::GenerateWindow(FYBMP8* out, int x, int y, int w, int h) const {
    const_cast<FYBMP8*>(this)->GenerateWindow(out, x, y, w, h);
}

// Uncovered corners become white.
void FYBMP8::Rotate(FYBMP* out, double angle) const {
    Rotate(static_cast<FYBMP8*>(out), angle, 255);
}

void FYBMP8::Rotate(FYBMP8* out, double angle, int fillValue) const {
    // A whole turn, such as 360 or -360, is a plain copy and skips the resampling.
    if (normalise(angle) == 0) {
        *out = *this;
        return;
    }
    const uint8_t fill = static_cast<uint8_t>(fillValue);
    rotateRows<1>(*this, *out, angle, &fill, [&](int w, int h) { out->AllocMemory(w, h); });
}

int FYBMP8::WriteBmpFile(const char* path) const {
    return WriteBmp(path, 8);
}

// --- FYBMP24 -------------------------------------------------------------------------------------

FYBMP24::FYBMP24() {
    SetTag(csClassMagicNumber);
}
FYBMP24::FYBMP24(int w, int h) {
    SetTag(csClassMagicNumber);
    AllocMemory(w, h);
}
// Starts from an empty base and assigns, so the copy has the normal stride for its width even when
// the source is a window with a longer one.
FYBMP24::FYBMP24(const FYBMP24& other) : FYBMP() {
    SetTag(csClassMagicNumber);
    FYBMP::operator=(other);
}
FYBMP24::~FYBMP24() {
    Dispose();
}
void FYBMP24::SetMagicNumber() {
    SetTag(csClassMagicNumber);
}
void FYBMP24::AllocMemory(int w, int h) {
    AllocForDepth(24, w, h);
}

void FYBMP24::GetPixel(int* r, int* g, int* b, int x, int y) const {
    // Reading outside ends the process, whereas SetPixel ignores such points.
    FY_ASSERT(x >= 0 && x < this->width, "FYBMP24");
    FY_ASSERT(y >= 0 && y < this->height, "FYBMP24");
    const uint8_t* p = pixels + static_cast<int64_t>(y) * stride + 3 * x;
    *r = p[0];
    *g = p[1];
    *b = p[2];
}

void FYBMP24::SetPixel(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = pixels + static_cast<int64_t>(y) * stride + 3 * x;
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(b);
}

void FYBMP24::GenerateWindow(FYBMP24* out, int x, int y, int w, int h) {
    out->GenerateWrapper(w, h, stride, pixels + static_cast<int64_t>(y) * stride + 3 * x);
    std::memcpy(out->magicNumber, magicNumber, MAGIC_NUMBER_LENGTH);
}
void FYBMP24::GenerateWindow(FYBMP24* out, int x, int y, int w, int h) const {
    const_cast<FYBMP24*>(this)->GenerateWindow(out, x, y, w, h);
}

// Gives out its own copy of the rectangle, independent of this image, where GenerateWindow would
// share the pixels. As out is emptied first, it must not be this image.
void FYBMP24::CopyRect(FYBMP24* out, const FYRECT& rect) const {
    FY_ASSERT(rect.left >= 0, "FYBMP24");
    FY_ASSERT(rect.top >= 0, "FYBMP24");
    FY_ASSERT(rect.width <= this->width, "FYBMP24");
    FY_ASSERT(rect.height <= this->height, "FYBMP24");
    out->Dispose();
    out->AllocMemory(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(out->pixels + static_cast<int64_t>(y) * out->stride,
                    pixels + static_cast<int64_t>(rect.top + y) * stride + 3 * rect.left,
                    static_cast<size_t>(3) * rect.width);
}

// The pitch is the distance between source rows and may differ from the stride used here. The old
// block is freed before data is read, so data must not lie inside it.
void FYBMP24::AssignRgbArray(int w, int h, int pitch, const uint8_t* data, bool reverse) {
    Dispose();
    AllocMemory(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = data + static_cast<int64_t>(y) * pitch;
        uint8_t* d = pixels + static_cast<int64_t>(y) * stride;
        std::memcpy(d, s, static_cast<size_t>(3) * w);
        if (reverse)
            for (int x = 0; x < w; ++x)
                std::swap(d[3 * x], d[3 * x + 2]);
    }
}

// Exchanges red and blue in place; a second call restores the image. On a window the parent's
// pixels change.
void FYBMP24::ReverseColorOrder() {
    for (int y = 0; y < height; ++y) {
        uint8_t* d = pixels + static_cast<int64_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            std::swap(d[3 * x], d[3 * x + 2]);
    }
}

void FYBMP24::Rotate(FYBMP* out, double angle) const {
    Rotate(static_cast<FYBMP24*>(out), angle, 255, 255, 255);
}

void FYBMP24::Rotate(FYBMP24* out, double angle, int r, int g, int b) const {
    if (normalise(angle) == 0) {
        *out = *this;
        return;
    }
    const uint8_t fill[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    rotateRows<3>(*this, *out, angle, fill, [&](int w, int h) { out->AllocMemory(w, h); });
}

int FYBMP24::WriteBmpFile(const char* path) const {
    return WriteBmp(path, 24);
}
int FYBMP24::WriteBmpFile(const wchar_t* path) const {
    return WriteBmp(narrowPath(path).c_str(), 24);
}

int FYBMP24::ReadImageFile(const char* path) {
    constexpr int32_t failure = 1112355380;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) throw failure;
    uint8_t header[54];
    if (std::fread(header, 1, 54, file) != 54 || header[0] != 'B' || header[1] != 'M') {
        std::fclose(file);
        throw failure;
    }
    // The pixel offset is taken from the header, so extra header bytes before the pixels are
    // skipped.
    const uint32_t offset = le32(header + 10);
    const int32_t w = static_cast<int32_t>(le32(header + 18));
    const int32_t h = static_cast<int32_t>(le32(header + 22));
    const int bits = header[28] | (header[29] << 8);
    const uint32_t compression = le32(header + 30);
    // Takes uncompressed 24-bit files. The lowest int32 is refused as a height because its
    // negation below would overflow. Up to here the image is untouched, so a refused file leaves
    // the old contents in place.
    if (bits != 24 || compression != 0 || w <= 0 || h == 0 || h == INT32_MIN) {
        std::fclose(file);
        throw failure;
    }
    Dispose();
    AllocMemory(w, h < 0 ? -h : h);
    std::fseek(file, offset, SEEK_SET);
    const int64_t fileRow = StrideFor(24, w);
    std::vector<uint8_t> row(static_cast<size_t>(fileRow));
    for (int i = 0; i < height; ++i) {
        // A file that ends early stops the loop without an error; rows not yet read stay black
        // from the zeroed block.
        if (std::fread(row.data(), 1, row.size(), file) != row.size()) break;
        // A positive height means the bottom row comes first: with 3 rows, file row 0 goes to y =
        // 2. Files from WriteBmp have a negative height and are read in order.
        const int y = h < 0 ? i : height - 1 - i;
        uint8_t* d = pixels + static_cast<int64_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            d[3 * x] = row[3 * x + 2];
            d[3 * x + 1] = row[3 * x + 1];
            d[3 * x + 2] = row[3 * x];
        }
    }
    return std::fclose(file);
}

} // namespace sheetjoin
