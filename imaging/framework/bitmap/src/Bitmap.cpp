// Records, life cycle, pixel access, clipping, copy and paste of the bitmap class.

#include "qv/bitmap/ABitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Pixel storage behind the bitmap class: allocation, per-pixel access, clipping and rectangle
// transfer for 1, 4, 8, 16, 24 and 32 bits per pixel. A CABitmap either owns a zero-filled block
// made through abmp_alloc or merely views memory handed to set(); m_owned tells the two apart and
// decides whether Free() releases anything. Every alloc() empties the object first, so a failed
// alloc, duplicate or copy into another bitmap leaves it empty, not holding its old picture.
// Rectangle copies pass through clipChecked before they touch pixels, while pget and pset check
// each coordinate themselves.
int g_bCheckMemory = 0;

namespace {

// abmp_alloc relies on this test to reject depth 0 before it computes 31 / depth.
constexpr bool validDepth(unsigned d) {
    return d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32;
}

} // namespace

const uint32_t CABitmap::m_default_color_map_16[16] = {
    0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
    0x808080, 0,        0,        0,        0,        0,        0,        0};
const uint8_t CABitmap::m_on_mask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const uint8_t CABitmap::m_off_mask[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

const uint8_t CABitmap::m_rbit[256] = {
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0,
    0x08, 0x88, 0x48, 0xC8, 0x28, 0xA8, 0x68, 0xE8, 0x18, 0x98, 0x58, 0xD8, 0x38, 0xB8, 0x78, 0xF8,
    0x04, 0x84, 0x44, 0xC4, 0x24, 0xA4, 0x64, 0xE4, 0x14, 0x94, 0x54, 0xD4, 0x34, 0xB4, 0x74, 0xF4,
    0x0C, 0x8C, 0x4C, 0xCC, 0x2C, 0xAC, 0x6C, 0xEC, 0x1C, 0x9C, 0x5C, 0xDC, 0x3C, 0xBC, 0x7C, 0xFC,
    0x02, 0x82, 0x42, 0xC2, 0x22, 0xA2, 0x62, 0xE2, 0x12, 0x92, 0x52, 0xD2, 0x32, 0xB2, 0x72, 0xF2,
    0x0A, 0x8A, 0x4A, 0xCA, 0x2A, 0xAA, 0x6A, 0xEA, 0x1A, 0x9A, 0x5A, 0xDA, 0x3A, 0xBA, 0x7A, 0xFA,
    0x06, 0x86, 0x46, 0xC6, 0x26, 0xA6, 0x66, 0xE6, 0x16, 0x96, 0x56, 0xD6, 0x36, 0xB6, 0x76, 0xF6,
    0x0E, 0x8E, 0x4E, 0xCE, 0x2E, 0xAE, 0x6E, 0xEE, 0x1E, 0x9E, 0x5E, 0xDE, 0x3E, 0xBE, 0x7E, 0xFE,
    0x01, 0x81, 0x41, 0xC1, 0x21, 0xA1, 0x61, 0xE1, 0x11, 0x91, 0x51, 0xD1, 0x31, 0xB1, 0x71, 0xF1,
    0x09, 0x89, 0x49, 0xC9, 0x29, 0xA9, 0x69, 0xE9, 0x19, 0x99, 0x59, 0xD9, 0x39, 0xB9, 0x79, 0xF9,
    0x05, 0x85, 0x45, 0xC5, 0x25, 0xA5, 0x65, 0xE5, 0x15, 0x95, 0x55, 0xD5, 0x35, 0xB5, 0x75, 0xF5,
    0x0D, 0x8D, 0x4D, 0xCD, 0x2D, 0xAD, 0x6D, 0xED, 0x1D, 0x9D, 0x5D, 0xDD, 0x3D, 0xBD, 0x7D, 0xFD,
    0x03, 0x83, 0x43, 0xC3, 0x23, 0xA3, 0x63, 0xE3, 0x13, 0x93, 0x53, 0xD3, 0x33, 0xB3, 0x73, 0xF3,
    0x0B, 0x8B, 0x4B, 0xCB, 0x2B, 0xAB, 0x6B, 0xEB, 0x1B, 0x9B, 0x5B, 0xDB, 0x3B, 0xBB, 0x7B, 0xFB,
    0x07, 0x87, 0x47, 0xC7, 0x27, 0xA7, 0x67, 0xE7, 0x17, 0x97, 0x57, 0xD7, 0x37, 0xB7, 0x77, 0xF7,
    0x0F, 0x8F, 0x4F, 0xCF, 0x2F, 0xAF, 0x6F, 0xEF, 0x1F, 0x9F, 0x5F, 0xDF, 0x3F, 0xBF, 0x7F, 0xFF,
};
const uint8_t CABitmap::m_cbit[256] = {
    0x00, 0x01, 0x01, 0x02, 0x01, 0x02, 0x02, 0x03, 0x01, 0x02, 0x02, 0x03, 0x02, 0x03, 0x03, 0x04,
    0x01, 0x02, 0x02, 0x03, 0x02, 0x03, 0x03, 0x04, 0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05,
    0x01, 0x02, 0x02, 0x03, 0x02, 0x03, 0x03, 0x04, 0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05,
    0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06,
    0x01, 0x02, 0x02, 0x03, 0x02, 0x03, 0x03, 0x04, 0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05,
    0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06,
    0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06,
    0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06, 0x04, 0x05, 0x05, 0x06, 0x05, 0x06, 0x06, 0x07,
    0x01, 0x02, 0x02, 0x03, 0x02, 0x03, 0x03, 0x04, 0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05,
    0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06,
    0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06,
    0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06, 0x04, 0x05, 0x05, 0x06, 0x05, 0x06, 0x06, 0x07,
    0x02, 0x03, 0x03, 0x04, 0x03, 0x04, 0x04, 0x05, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06,
    0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06, 0x04, 0x05, 0x05, 0x06, 0x05, 0x06, 0x06, 0x07,
    0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x05, 0x06, 0x04, 0x05, 0x05, 0x06, 0x05, 0x06, 0x06, 0x07,
    0x04, 0x05, 0x05, 0x06, 0x05, 0x06, 0x06, 0x07, 0x05, 0x06, 0x06, 0x07, 0x06, 0x07, 0x07, 0x08,
};

// Fills the record only on success; on failure it returns null and leaves the record as it was.
// The returned handle is the same address as rec->data, and whoever holds it must release it with
// abmp_free_handle.
extern "C" ABMP_HANDLE abmp_alloc(ABITMAP* rec, int32_t width, int32_t height, uint8_t depth,
                                  int32_t rowbytes) {
    if (!rec || !validDepth(depth) || width < 1 || height < 1 || width > kAbmpMaxSide ||
        height > kAbmpMaxSide || rowbytes < 0)
        return nullptr;
    // Rounds the row up to a multiple of 4 bytes. Width 33 at depth 1 gives (31 + 33) * 1 / 32 * 4
    // = 8 bytes; width 5 at depth 24 gives (1 + 5) * 24 / 32 * 4 = 16 for 15 bytes of pixels.
    if (rowbytes == 0) rowbytes = ((31 / depth) + width) * depth / 32 * 4;
    // A stride supplied by the caller may be longer than needed but must hold a full row of
    // pixels. The 64-bit products keep the comparison free of overflow.
    if (static_cast<int64_t>(rowbytes) * 8 < static_cast<int64_t>(width) * depth) return nullptr;
    const size_t bytes = static_cast<size_t>(rowbytes) * static_cast<size_t>(height);
    // The zero fill matters: copy() writes only pixel bytes and leaves the row padding at the
    // zeros set here.
    void* block = std::calloc(bytes ? bytes : 1, 1);
    if (!block) return nullptr;
    rec->data = static_cast<uint8_t*>(block);
    rec->size = static_cast<int64_t>(bytes);
    rec->depth = depth;
    rec->width = width;
    rec->height = height;
    rec->rowbytes = rowbytes;
    return block;
}

// Counterpart of the calloc in abmp_alloc; a null handle does nothing.
extern "C" void abmp_free_handle(ABMP_HANDLE handle) {
    std::free(handle);
}

// A failed allocation is not reported here: the new bitmap is simply empty. The resolution is not
// carried over either, since alloc() sets it to 0.
CABitmap::CABitmap(const CABitmap& other) {
    duplicate(other);
}

CABitmap& CABitmap::operator=(const CABitmap& other) {
    if (this != &other) duplicate(other);
    return *this;
}

CABitmap::~CABitmap() {
    CABitmap::Free();
}

// Releases the block only when it is owned; a view just forgets its pointer. Can be called
// repeatedly, because the first call clears the ownership flag.
void CABitmap::Free() {
    if (m_owned) {
        abmp_free_handle(m_handle);
        m_handle = nullptr;
        m_owned = false;
    }
    m_width = m_height = m_rowbytes = 0;
    m_data = nullptr;
    m_size = 0;
    m_depth = 0;
    m_xres = m_yres = 0;
}

void CABitmap::set(const ABITMAP& rec) {
    set(rec.width, rec.height, rec.depth, rec.rowbytes, rec.data);
}

// Turns the bitmap into a view of the caller's memory: nothing is copied, and the memory must
// outlive the view. A block owned until now is freed first, so `data` must not point into it.
void CABitmap::set(int32_t width, int32_t height, uint8_t depth, int32_t rowbytes, uint8_t* data) {
    if (m_owned) {
        // Free() zeroes the resolution, so it is saved around the call; attaching new pixels keeps
        // the old resolution in both the owned and the unowned case.
        const long xr = m_xres, yr = m_yres;
        Free();
        m_xres = xr;
        m_yres = yr;
    }
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_rowbytes = rowbytes;
    m_data = data;
    m_size = static_cast<int64_t>(rowbytes) * height;
}

// Lends the pixel pointer without giving up ownership; the record goes stale once this bitmap is
// freed or reallocated.
void CABitmap::getABITMAP(ABITMAP& rec) const {
    rec.width = m_width;
    rec.height = m_height;
    rec.rowbytes = m_rowbytes;
    rec.data = m_data;
    rec.size = m_size;
    rec.depth = m_depth;
}

int CABitmap::alloc(int32_t width, int32_t height, int32_t depth, int32_t rowbytes) {
    Free();
    // Checked before the narrowing cast, which would otherwise turn a depth of 257 into a valid 1.
    if (depth < 0 || depth > 255) return -1;
    ABITMAP rec{};
    ABMP_HANDLE h = abmp_alloc(&rec, width, height, static_cast<uint8_t>(depth), rowbytes);
    if (!h) return -1;
    set(rec);
    m_xres = m_yres = 0;
    // Ownership is recorded only after set(): with m_owned already true, set() would call Free()
    // and release the block just allocated.
    m_handle = h;
    m_owned = true;
    return 0;
}

// Allocates a zeroed bitmap of the same geometry, stride included; pixels and resolution are not
// taken over.
int CABitmap::alloc(const CABitmap& like) {
    // Read the source's values first: `like` may be this bitmap.
    const int32_t w = like.m_width, h = like.m_height, d = like.m_depth, rb = like.m_rowbytes;
    return alloc(w, h, d, rb);
}

int CABitmap::duplicate(const CABitmap& src) {
    if (&src == this) return 0;
    int r = alloc(src);
    // Both sides have the same stride and height, so one block copy of m_size bytes moves all rows
    // together with their padding.
    if (r == 0 && src.m_data) std::memcpy(m_data, src.m_data, static_cast<size_t>(m_size));
    return r;
}

// Hands the block to the caller, who must now free it with abmp_free_handle. The size and pixel
// pointer stay, so the bitmap goes on as a view that is valid only until that handle is freed.
ABMP_HANDLE CABitmap::Detach() {
    ABMP_HANDLE h = m_handle;
    m_handle = nullptr;
    m_owned = false;
    return h;
}

// Returns -1 and leaves `value` untouched for a point outside, a bitmap without data or an
// unsupported depth.
int CABitmap::pget(int x, int y, unsigned long& value) const {
    if (!m_data || !inside(x, y)) return -1;
    const uint8_t* p = row(y);
    switch (m_depth) {
    case 1:
        // A set pixel yields its mask bit, not 1: x = 3 gives 0x10. Callers should test for
        // nonzero.
        value = p[x >> 3] & m_on_mask[x & 7];
        break;
    case 4:
        // The even column sits in the high half of the byte.
        value = (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4);
        break;
    case 8:
        value = p[x];
        break;
    case 16: {
        uint16_t v;
        // memcpy reads the value in host byte order without needing an aligned address.
        std::memcpy(&v, p + 2 * x, 2);
        value = v;
        break;
    }
    case 24:
        p += 3 * x;
        // The first byte in memory becomes the most significant one, as in the 32-bit case; pset
        // below splits the value in the same order.
        value = (static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2];
        break;
    case 32:
        p += 4 * x;
        value = (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
                (p[2] << 8) | p[3];
        break;
    default:
        return -1;
    }
    return 0;
}

// Points outside are ignored without notice. The method can be const because it changes the pixels
// behind m_data, not the members.
void CABitmap::pset(int x, int y, unsigned long value) const {
    if (!m_data || !inside(x, y)) return;
    uint8_t* p = row(y);
    switch (m_depth) {
    case 1:
        // Any nonzero value sets the pixel, so a result of pget can be passed straight in.
        if (value)
            p[x >> 3] |= m_on_mask[x & 7];
        else
            p[x >> 3] &= m_off_mask[x & 7];
        break;
    case 4:
        if (x & 1)
            p[x >> 1] = static_cast<uint8_t>((p[x >> 1] & 0xF0) | (value & 0x0F));
        else
            p[x >> 1] = static_cast<uint8_t>((p[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
        break;
    case 8:
        p[x] = static_cast<uint8_t>(value);
        break;
    case 16: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p + 2 * x, &v, 2);
        break;
    }
    case 24:
        p += 3 * x;
        p[0] = static_cast<uint8_t>(value >> 16);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value);
        break;
    case 32:
        p += 4 * x;
        p[0] = static_cast<uint8_t>(value >> 24);
        p[1] = static_cast<uint8_t>(value >> 16);
        p[2] = static_cast<uint8_t>(value >> 8);
        p[3] = static_cast<uint8_t>(value);
        break;
    default:
        break;
    }
}

// Rounds to the nearest pixel for non-negative coordinates: 2.4 goes to 2 and 2.5 to 3.
void CABitmap::pset(double x, double y, unsigned long value) const {
    pset(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5), value);
}

// For 24-bit bitmaps only, as the offset is 3 * x whatever m_depth says. Bytes are taken as blue,
// green, red, so the single-value pget returns the same pixel with blue in its top byte.
int CABitmap::pget(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const {
    if (!m_data || !inside(x, y)) return -1;
    const uint8_t* p = row(y) + 3 * x;
    b = p[0];
    g = p[1];
    r = p[2];
    return 0;
}

void CABitmap::pset(int x, int y, unsigned char r, unsigned char g, unsigned char b) const {
    if (!m_data || !inside(x, y)) return;
    uint8_t* p = row(y) + 3 * x;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

// Corners are inclusive, so the all-zero result for an area past the right or bottom edge still
// names pixel (0, 0). Use clipChecked where a miss has to be told apart.
void CABitmap::clip(ARECT2& a) const {
    if (a.x1 < m_width && a.y1 < m_height) {
        a.x1 = std::max(a.x1, 0);
        a.y1 = std::max(a.y1, 0);
        a.x2 = std::min(a.x2, m_width - 1);
        a.y2 = std::min(a.y2, m_height - 1);
    } else {
        a = ARECT2{0, 0, 0, 0};
    }
}

void CABitmap::clip(ARECT2& out, const ARECT2& in) const {
    out = in;
    clip(out);
}

// With width 100, x = -5 and w = 20 become x = 0 and w = 15: the right edge is worked out from the
// original x before x is moved.
void CABitmap::clip(ARECT& r) const {
    if (r.x < m_width && r.y < m_height) {
        const int nx = std::max(r.x, 0), ny = std::max(r.y, 0);
        // The sum is made in 64 bits so that a large x + w cannot overflow before it is limited to
        // the width.
        const int64_t right = std::min<int64_t>(static_cast<int64_t>(r.x) + r.w, m_width);
        const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(r.y) + r.h, m_height);
        r = ARECT{nx, ny, static_cast<int32_t>(right - nx), static_cast<int32_t>(bottom - ny)};
    } else {
        r = ARECT{0, 0, 0, 0};
    }
}

void CABitmap::clip(ARECT& out, const ARECT& in) const {
    out = in;
    clip(out);
}

// On true, `out` holds at least one pixel and lies wholly inside the bitmap. Reversed areas and
// those that miss the bitmap on any side are refused, and `out` is then not written.
bool CABitmap::clipChecked(ARECT2& out, const ARECT2& in) const {
    if (!m_data || m_width < 1 || m_height < 1) return false;
    if (in.x1 >= m_width || in.y1 >= m_height || in.x2 < 0 || in.y2 < 0 || in.x2 < in.x1 || in.y2 < in.y1)
        return false;
    clip(out, in);
    return true;
}

int CABitmap::copy(const CABitmap& src, const ARECT2& area) {
    ARECT2 a;
    if (!src.clipChecked(a, area)) {
        Free();
        return -1;
    }
    const int w = a.x2 - a.x1 + 1, h = a.y2 - a.y1 + 1;
    if (&src == this) {
        // alloc() below would free the source pixels before they are read, so a crop of the bitmap
        // onto itself goes through a temporary.
        CABitmap tmp;
        int r = tmp.copy(src, a);
        if (r == 0) r = duplicate(tmp);
        return r;
    }
    int r = alloc(w, h, src.m_depth, 0);
    if (r != 0) return r;
    if (m_depth == 1) {
        // Each output byte joins two source bytes. For x1 = 10, x2 = 20 the shift is 2 and two
        // bytes are made: the first from s[1] << 2 and s[2] >> 6, the second from s[2] << 2 alone.
        const int shift = a.x1 & 7;
        const int nbytes = (w + 7) / 8;
        const int srcLast = a.x2 >> 3;
        // Entry n keeps the n + 1 leftmost bits.
        static const uint8_t lastMask[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
        for (int j = 0; j < h; ++j) {
            const uint8_t* s = src.row(a.y1 + j);
            uint8_t* d = row(j);
            int sb = a.x1 >> 3;
            for (int k = 0; k < nbytes; ++k, ++sb) {
                unsigned v = static_cast<unsigned>(s[sb]) << shift;
                // The limit stops the read at the last byte the area covers, which may also be the
                // last byte of the source row.
                if (shift && sb + 1 <= srcLast) v |= s[sb + 1] >> (8 - shift);
                d[k] = static_cast<uint8_t>(v);
            }
            // Clears source pixels right of x2 that were shifted in. In the example above 11
            // pixels are wanted, index 10 & 7 = 2 gives 0xE0, and the second byte keeps 3 bits.
            d[nbytes - 1] &= lastMask[(a.x2 - a.x1) & 7];
        }
    } else {
        const int bpp = m_depth / 8;
        // Two pixels share a byte here, so bpp is 0 and the start column may fall on either half;
        // going pixel by pixel handles both.
        if (m_depth == 4) {
            unsigned long v = 0;
            for (int j = 0; j < h; ++j)
                for (int k = 0; k < w; ++k) {
                    src.pget(a.x1 + k, a.y1 + j, v);
                    pset(k, j, v);
                }
        } else {
            for (int j = 0; j < h; ++j)
                std::memcpy(row(j), src.row(a.y1 + j) + static_cast<ptrdiff_t>(a.x1) * bpp,
                            static_cast<size_t>(w) * bpp);
        }
    }
    return 0;
}

// Pixels that fall outside the destination are skipped one by one, and the result is still 0 even
// if none land. Only differing depths, missing data or an area that misses the source give -1.
int CABitmap::paste(int x, int y, const CABitmap& src, const ARECT2& area) const {
    if (src.m_depth != m_depth || !m_data) return -1;
    ARECT2 a;
    if (!src.clipChecked(a, area)) return -1;
    unsigned long v = 0;
    for (int j = a.y1; j <= a.y2; ++j) {
        // 64-bit sums keep extreme paste positions from wrapping round into the bitmap.
        const int64_t dy = int64_t(y) + (j - a.y1);
        if (dy < 0 || dy >= m_height) continue;
        for (int i = a.x1; i <= a.x2; ++i) {
            const int64_t dx = int64_t(x) + (i - a.x1);
            if (dx < 0 || dx >= m_width) continue;
            src.pget(i, j, v);
            if (m_depth == 1) {
                // At depth 1 only set pixels are written, so the paste is an OR and existing set
                // pixels survive under clear source pixels. Other depths overwrite.
                if (v) pset(int(dx), int(dy), 1UL);
            } else {
                pset(int(dx), int(dy), v);
            }
        }
    }
    return 0;
}

int CABitmap::paste(int x, int y, const CABitmap& src) const {
    return paste(x, y, src, src.whole());
}
