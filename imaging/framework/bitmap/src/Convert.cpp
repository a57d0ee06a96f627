// Depth and colour conversions, filling, inverting, drawing, runs and BMP writers.

#include "qv/bitmap/ABitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Holds the weighted share of each colour level in 8.8 fixed point: entries 0 to 255 for red, 256
// to 511 for green, 512 to 767 for blue. Flooring keeps a sum of three inside 16 bits: white gives
// 19518 + 38319 + 7441 = 65278, which full2gray shifts down to 254.
struct GreyTable {
    uint16_t t[768];
    GreyTable() {
        for (int v = 0; v < 256; ++v) {
            t[v] = static_cast<uint16_t>(std::floor(v * 0.299 * 256));
            t[256 + v] = static_cast<uint16_t>(std::floor(v * 0.587 * 256));
            t[512 + v] = static_cast<uint16_t>(std::floor(v * 0.114 * 256));
        }
    }
};
const GreyTable g_grey;

// Bits from pixel x1 to the end of its byte, the leftmost pixel being the high bit: x1 = 3 gives
// 0x1F.
inline uint8_t firstMask(int x1) {
    return static_cast<uint8_t>(0xFF >> (x1 & 7));
}
// Bits from the start of the byte up to and including pixel x2: x2 = 3 gives 0xF0, x2 = 7 gives
// 0xFF.
inline uint8_t lastMask(int x2) {
    return static_cast<uint8_t>(~(0xFF >> ((x2 & 7) + 1)));
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Writes the bytes to `path` through a temporary file in the same folder and a rename, so that a
// failed write never leaves part of a file under the final name.
int writeWhole(const char* path, const std::vector<uint8_t>& bytes) {
    if (!path || !*path) return -1;
    std::string tmpl = std::string(path) + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmpl.c_str());
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner alone, so the mode is widened before the
    // rename makes it visible under the final name.
    if (::fchmod(fd, 0644) != 0 || ::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        return -1;
    }
    if (std::rename(tmpl.c_str(), path) != 0) {
        ::unlink(tmpl.c_str());
        return -1;
    }
    return 0;
}

} // namespace

// ---- depth conversions ----

int CABitmap::depth_1to8(const CABitmap& src, const ARECT2& area, unsigned char value) {
    ARECT2 a;
    // The source must be another bitmap, because alloc sets up this one before any source pixel is
    // read. The area's top left corner lands at (0, 0).
    if (&src == this || src.m_depth != 1 || !src.clipChecked(a, area)) return -1;
    int r = alloc(a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, 8, 0);
    if (r != 0) return r;
    for (int y = a.y1; y <= a.y2; ++y) {
        uint8_t* d = row(y - a.y1);
        for (int x = a.x1; x <= a.x2; ++x)
            d[x - a.x1] = src.getBit(x, y) ? value : 0;
    }
    return 0;
}

int CABitmap::depth_1to4(const CABitmap& src, const ARECT2& area, unsigned char value) {
    ARECT2 a;
    if (&src == this || src.m_depth != 1 || !src.clipChecked(a, area)) return -1;
    int r = alloc(a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, 4, 0);
    if (r != 0) return r;
    // Only on pixels are written, so this relies on alloc handing back cleared rows. `value` is
    // cut to four bits: 0x1F is stored as 0x0F.
    for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x)
            if (src.getBit(x, y)) pset(x - a.x1, y - a.y1, static_cast<unsigned long>(value & 0x0F));
    return 0;
}

// Darker pixels become on bits: with a threshold of 128, level 127 is set and 128 is not. A
// threshold of 0 or less sets nothing.
int CABitmap::depth_8to1(const CABitmap& src, const ARECT2& area, int threshold) {
    ARECT2 a;
    if (&src == this || src.m_depth != 8 || !src.clipChecked(a, area)) return -1;
    int r = alloc(a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, 1, 0);
    if (r != 0) return r;
    for (int y = a.y1; y <= a.y2; ++y) {
        const uint8_t* s = src.row(y);
        uint8_t* d = row(y - a.y1);
        for (int x = a.x1; x <= a.x2; ++x)
            if (s[x] < threshold) d[(x - a.x1) >> 3] |= m_on_mask[(x - a.x1) & 7];
    }
    return 0;
}

// Pixels lie as blue, green, red, so s[2] picks the red share. Any source depth but 24 ends with
// this bitmap freed and a return of 0.
int CABitmap::full2gray(const CABitmap& src, const ARECT2& area) {
    ARECT2 a;
    if (&src == this || !src.clipChecked(a, area)) return -1;
    int r = alloc(a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, 8, 0);
    if (r != 0) return r;
    if (src.m_depth != 24) {
        Free();
        return 0;
    }
    for (int y = a.y1; y <= a.y2; ++y) {
        const uint8_t* s = src.row(y) + 3 * a.x1;
        uint8_t* d = row(y - a.y1);
        for (int x = 0; x <= a.x2 - a.x1; ++x, s += 3)
            d[x] = static_cast<uint8_t>((g_grey.t[s[2]] + g_grey.t[256 + s[1]] + g_grey.t[512 + s[0]]) >> 8);
    }
    return 0;
}

int CABitmap::depth_1to8(const CABitmap& src, unsigned char value) {
    return depth_1to8(src, src.whole(), value);
}
int CABitmap::depth_1to4(const CABitmap& src, unsigned char value) {
    return depth_1to4(src, src.whole(), value);
}
int CABitmap::depth_8to1(const CABitmap& src, int threshold) {
    return depth_8to1(src, src.whole(), threshold);
}
int CABitmap::full2gray(const CABitmap& src) {
    return full2gray(src, src.whole());
}

// Works out whichever of w and h is zero from this bitmap's proportions: for 1000 by 500, w = 0
// and h = 100 give w = 200. The division truncates and can give 0 for a long thin bitmap, which is
// why bin2gray tests both sizes again afterwards.
int CABitmap::ookisa(int& w, int& h) const {
    if (w == 0 && h == 0) return -1;
    if (w == 0 && m_height > 0)
        w = static_cast<int>(static_cast<int64_t>(m_width) * h / m_height);
    else if (h == 0 && m_width > 0)
        h = static_cast<int>(static_cast<int64_t>(m_height) * w / m_width);
    return 0;
}

int CABitmap::bin2gray(const CABitmap& src, int w, int h, int) {
    if (&src == this || src.m_depth != 1 || !src.m_data) return -1;
    if (src.ookisa(w, h) != 0 || w < 1 || h < 1) return -1;
    int r = alloc(w, h, 8, 0);
    if (r != 0) return r;
    // Block sizes round up, so neighbouring blocks may share pixels but none is skipped: 10 source
    // columns on 4 take blocks of 3 starting at 0, 2, 5 and 7. When enlarging, a block is a single
    // pixel.
    const int bw = (src.m_width + w - 1) / w, bh = (src.m_height + h - 1) / h;
    for (int j = 0; j < h; ++j) {
        const int y0 = static_cast<int>(static_cast<int64_t>(j) * src.m_height / h);
        const int y1 = std::min(y0 + bh, src.m_height);
        uint8_t* d = row(j);
        for (int u = 0; u < w; ++u) {
            const int x0 = static_cast<int>(static_cast<int64_t>(u) * src.m_width / w);
            const int x1 = std::min(x0 + bw, src.m_width);
            // Blocks are cut at the source's edges and averaged over the pixels they hold.
            long black = 0, total = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    black += src.getBit(x, y);
                    ++total;
                }
            d[u] = total ? static_cast<uint8_t>(255 - black * 255 / total) : 255;
        }
    }
    return 0;
}

// ---- colour spaces ----

void CABitmap::rgb2ycc(long r, long g, long b, long& y, long& c1, long& c2) {
    // Before truncation c1 is r - y and c2 is b - y, so greys have both near zero. Each result
    // loses its fraction on its own: (255, 0, 0) gives 76, 178, -76, and ycc2rgb turns that into
    // (254, 0, 0).
    y = static_cast<long>(0.3 * r + 0.59 * g + 0.11 * b);
    c1 = static_cast<long>(0.7 * r - 0.59 * g - 0.11 * b);
    c2 = static_cast<long>(-0.3 * r - 0.59 * g + 0.89 * b);
}

void CABitmap::ycc2rgb(long y, long c1, long c2, unsigned char& r, unsigned char& g, unsigned char& b) {
    auto clamp = [](double v) -> unsigned char {
        if (v < 1) return 0;
        if (v > 255) return 255;
        return static_cast<unsigned char>(v);
    };
    r = clamp(static_cast<double>(y + c1));
    // Green follows from solving y = 0.3 r + 0.59 g + 0.11 b: the factors are 0.3 / 0.59 and 0.11
    // / 0.59.
    g = clamp(y - 0.5084745762711864 * c1 - 0.1864406779661017 * c2);
    b = clamp(static_cast<double>(y + c2));
}

// Turns the pair into its length s and its angle h in degrees, measured from the c2 axis towards
// c1: (100, 0) gives s = 100 and h = 90. Below length 1 the angle means nothing and is set to 0.
void CABitmap::c2sh(long c1, long c2, long& s, long& h) {
    const double sv = std::sqrt(static_cast<double>(c1) * c1 + static_cast<double>(c2) * c2);
    s = static_cast<long>(sv);
    if (sv < 1) {
        h = 0;
        return;
    }
    double deg = std::atan2(static_cast<double>(c1), static_cast<double>(c2)) * 180.0 / M_PI;
    if (deg < 0) deg += 360.0;
    h = static_cast<long>(deg);
}

// Inverse of c2sh, with sine for c1 and cosine for c2 to match its atan2 argument order. Both
// directions truncate, so a round trip is not exact.
void CABitmap::sh2c(long s, long h, long& c1, long& c2) {
    const double rad = h * M_PI / 180.0;
    c1 = static_cast<long>(std::sin(rad) * s);
    c2 = static_cast<long>(std::cos(rad) * s);
}

// ---- filling and inverting ----

int CABitmap::FillRect(const ARECT2& area, unsigned long value) const {
    ARECT2 a;
    if (!clipChecked(a, area)) return -1;
    if (m_depth == 1) {
        // At one bit a pixel, whole bytes are filled between two masked edge bytes, leaving
        // neighbours of the area untouched. Columns 3 to 20 touch bytes 0 to 2: byte 0 through
        // 0x1F, byte 1 whole, byte 2 through 0xF8.
        const int b0 = a.x1 >> 3, b1 = a.x2 >> 3;
        const uint8_t fm = firstMask(a.x1), lm = lastMask(a.x2);
        for (int y = a.y1; y <= a.y2; ++y) {
            uint8_t* r = row(y);
            if (b0 == b1) {
                const uint8_t m = fm & lm;
                r[b0] = value ? (r[b0] | m) : (r[b0] & ~m);
            } else {
                r[b0] = value ? (r[b0] | fm) : (r[b0] & ~fm);
                r[b1] = value ? (r[b1] | lm) : (r[b1] & ~lm);
                if (b1 - b0 > 1)
                    std::memset(r + b0 + 1, value ? 0xFF : 0x00, static_cast<size_t>(b1 - b0 - 1));
            }
        }
        return 0;
    }
    for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x)
            pset(x, y, value);
    return 0;
}

int CABitmap::clear() const {
    if (!m_data) return -1;
    std::memset(m_data, 0, static_cast<size_t>(m_size));
    return 0;
}

int CABitmap::donot(const CARect2& area) const {
    ARECT2 a;
    if (m_depth != 1 || !clipChecked(a, area)) return -1;
    const int b0 = a.x1 >> 3, b1 = a.x2 >> 3;
    const uint8_t fm = firstMask(a.x1), lm = lastMask(a.x2);
    for (int y = a.y1; y <= a.y2; ++y) {
        uint8_t* r = row(y);
        if (b0 == b1) {
            r[b0] ^= fm & lm;
        } else {
            r[b0] ^= fm;
            r[b1] ^= lm;
            for (int b = b0 + 1; b < b1; ++b)
                r[b] = static_cast<uint8_t>(~r[b]);
        }
    }
    return 0;
}

// Unlike the area version this takes any depth and also flips the padding after each row, so later
// code must not count on clear padding bits.
int CABitmap::donot() const {
    if (!m_data) return -1;
    for (int64_t i = 0; i < m_size; ++i)
        m_data[i] = static_cast<uint8_t>(~m_data[i]);
    return 0;
}

int CABitmap::negative(const ARECT2& area) const {
    ARECT2 a;
    if (m_depth != 24 || !clipChecked(a, area)) return -1;
    for (int y = a.y1; y <= a.y2; ++y) {
        uint8_t* p = row(y) + 3 * a.x1;
        for (int x = a.x1; x <= a.x2; ++x, p += 3) {
            p[0] = static_cast<uint8_t>(~p[0]);
            p[1] = static_cast<uint8_t>(~p[1]);
            p[2] = static_cast<uint8_t>(~p[2]);
        }
    }
    return 0;
}

int CABitmap::negative() const {
    return negative(whole());
}

// Equal width, height and row length make the two buffers line up byte for byte, so one loop over
// m_size covers all rows.
int CABitmap::func_xor(const CABitmap& other) const {
    if (!m_data || !other.m_data || m_width != other.m_width || m_height != other.m_height ||
        m_rowbytes != other.m_rowbytes)
        return -1;
    for (int64_t i = 0; i < m_size; ++i)
        m_data[i] ^= other.m_data[i];
    return 0;
}

void CABitmap::swap_short() const {
    for (int64_t i = 0; i + 1 < m_size; i += 2)
        std::swap(m_data[i], m_data[i + 1]);
}

void CABitmap::swap_long() const {
    for (int64_t i = 0; i + 3 < m_size; i += 4) {
        std::swap(m_data[i], m_data[i + 3]);
        std::swap(m_data[i + 1], m_data[i + 2]);
    }
}

void CABitmap::swap_bit_char() const {
    for (int64_t i = 0; i < m_size; ++i)
        m_data[i] = m_rbit[m_data[i]];
}

// ---- drawing ----

void CABitmap::line(double x1, double y1, double x2, double y2, unsigned long value) const {
    const int dx = static_cast<int>(std::fabs(x2 - x1)), dy = static_cast<int>(std::fabs(y2 - y1));
    // One pixel a step along the longer axis u, from its lower end; the other axis v moves by one
    // whenever the error runs out.
    const bool alongX = dx >= dy;
    double u1 = alongX ? x1 : y1, v1 = alongX ? y1 : x1;
    double u2 = alongX ? x2 : y2, v2 = alongX ? y2 : x2;
    const int du = alongX ? dx : dy, dv = alongX ? dy : dx;
    // Swapping both coordinates keeps the ends paired, and `step` has to be taken afterwards
    // because the swap can turn its sign.
    if (u2 < u1) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const double step = v2 >= v1 ? 1.0 : -1.0;
    // Starting at half of du centres the steps: from (0, 0) to (4, 2) the pixels are (0,0), (1,0),
    // (2,1), (3,1), (4,2). As dv never exceeds du, one correction a step is enough.
    int err = du / 2;
    double v = v1;
    for (int i = 0; i <= du; ++i) {
        if (alongX)
            pset(u1 + i, v, value);
        else
            pset(v, u1 + i, value);
        err -= dv;
        if (err < 0) {
            v += step;
            err += du;
        }
    }
}

void CABitmap::line_h(int x1, int x2, int y, unsigned long value) const {
    if (!m_data || y < 0 || y >= m_height) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, m_width - 1);
    // A span wholly outside the bitmap ends up reversed by the clipping and has to stop here
    // before FillRect gets it.
    if (x2 < x1) return;
    if (m_depth == 1) {
        FillRect(ARECT2{x1, y, x2, y}, value);
        return;
    }
    for (int x = x1; x <= x2; ++x)
        pset(x, y, value);
}

void CABitmap::line_v(int x, int y1, int y2, unsigned long value) const {
    if (!m_data || x < 0 || x >= m_width) return;
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, m_height - 1);
    for (int y = y1; y <= y2; ++y)
        pset(x, y, value);
}

// Draws into `bmp`, not this object, from the normal form x cos(theta) + y sin(theta) = rho. The
// usual case joins the points where the line meets the axes: rho = 100 at 45 degrees runs from (0,
// 141.4) to (141.4, 0). A sine or cosine near zero would push one of them towards infinity, hence
// the separate cases.
void CABitmap::line(const CABitmap& bmp, double rho, double theta, long value) {
    const double s = std::sin(theta), c = std::cos(theta);
    const unsigned long v = static_cast<unsigned long>(value);
    if (std::fabs(s) < 0.0002)
        bmp.line(rho, 0.0, rho, static_cast<double>(bmp.m_height - 1), v);
    else if (std::fabs(c) < 0.0002)
        bmp.line(0.0, rho, static_cast<double>(bmp.m_width - 1), rho, v);
    else
        bmp.line(0.0, rho / s, rho / c, 0.0, v);
}

// Walks one eighth of the circle from (r, 0) to the diagonal and mirrors each point eight ways. b
// grows every step, while a drops when e falls below zero. Radius 0 sets the centre and a negative
// radius draws nothing.
void CABitmap::circle(int cx, int cy, int r, unsigned long value) const {
    int a = r, b = 0, e = r;
    while (a >= b) {
        pset(cx + a, cy + b, value);
        pset(cx - a, cy + b, value);
        pset(cx + a, cy - b, value);
        pset(cx - a, cy - b, value);
        pset(cx + b, cy + a, value);
        pset(cx - b, cy + a, value);
        pset(cx + b, cy - a, value);
        pset(cx - b, cy - a, value);
        e += 1 - 2 * b;
        b += 1;
        if (e < 0) {
            e += 2 * a - 2;
            a -= 1;
        }
    }
}

// ---- runs ----

void CABitmap::bit2run(const char* row, int x1, int x2, short* runs) {
    const auto* r = reinterpret_cast<const uint8_t*>(row);
    // The list holds x1, each column where the colour changes, x2 + 1 and two -1 marks. Pixels
    // count as starting off, so odd entries begin on runs: byte 0x3C over columns 0 to 7 gives 0,
    // 2, 6, 8, -1, -1, and 0xF0 gives 0, 0, 4, 8, -1, -1. `runs` needs room for up to x2 - x1 + 5
    // entries, and columns have to fit a short.
    int n = 0;
    runs[n++] = static_cast<short>(x1);
    bool black = false;
    for (int x = x1; x <= x2; ++x) {
        const bool b = (r[x >> 3] & m_on_mask[x & 7]) != 0;
        if (b != black) {
            runs[n++] = static_cast<short>(x);
            black = b;
        }
    }
    runs[n++] = static_cast<short>(x2 + 1);
    runs[n++] = -1;
    runs[n++] = -1;
}

void CABitmap::run2bit(char* row, const short* runs) {
    auto* r = reinterpret_cast<uint8_t*>(row);
    // Starts at entry 1, the first on run, and stops at the first pair with a negative end. Bits
    // are only added, so old on bits in the row remain.
    for (int i = 1; runs[i] >= 0 && runs[i + 1] >= 0; i += 2)
        for (int x = runs[i]; x < runs[i + 1]; ++x)
            r[x >> 3] |= m_on_mask[x & 7];
}

// ---- image files ----

int CABitmap::write_file(const char* path, short) const {
    if (!m_data || !path) return -1;
    const int d = m_depth;
    if (d != 1 && d != 4 && d != 8 && d != 24 && d != 32) return -1;
    // BMP rows fill whole 4-byte units: 10 pixels of 24 bits take 30 bytes and become 32.
    const int rowLen = static_cast<int>(4 * ((static_cast<int64_t>(m_width) * d + 31) / 32));
    std::vector<uint32_t> palette;
    if (d == 1) {
        // An on bit means black here, while index 1 of this palette is white; the rows are
        // inverted further down to match.
        palette = {0x000000, 0xFFFFFF};
    } else if (d == 4 || d == 8) {
        const int n = d == 4 ? 16 : 256;
        for (int j = 0; j < n; ++j) {
            if (m_color_map) {
                const uint32_t v = m_color_map[j];
                // Colour-map entries are (blue << 16) | (green << 8) | red; palette entries are stored
                // as blue, green, red, 0, that is the little-endian value (red << 16) | ... | blue.
                palette.push_back(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
            } else {
                const uint32_t g = d == 4 ? static_cast<uint32_t>(j * 16 + 15) : static_cast<uint32_t>(j);
                palette.push_back((g << 16) | (g << 8) | g);
            }
        }
    }
    const uint32_t pal = static_cast<uint32_t>(palette.size());
    const uint64_t imageSize = static_cast<uint64_t>(m_height) * rowLen;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(54 + 4 * pal + imageSize));
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<uint32_t>(54 + 4 * pal + imageSize));
    put16(out, 0);
    put16(out, 0);
    put32(out, 54 + 4 * pal);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(m_width));
    put32(out, static_cast<uint32_t>(m_height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(d));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(imageSize));
    put32(out, static_cast<uint32_t>(m_xres));
    put32(out, static_cast<uint32_t>(m_yres));
    put32(out, pal);
    put32(out, pal);
    for (uint32_t v : palette) {
        // blue, green, red, reserved
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v >> 16));
        out.push_back(0);
    }
    std::vector<uint8_t> line(static_cast<size_t>(rowLen));
    const size_t n = static_cast<size_t>(std::min(rowLen, m_rowbytes));
    for (int y = m_height - 1; y >= 0; --y) {
        std::fill(line.begin(), line.end(), 0);
        const uint8_t* s = row(y);
        // The four bytes of a 32-bit pixel are held in the opposite order to the file's, so each
        // pixel is reversed.
        if (d == 32) {
            for (int x = 0; x < m_width; ++x)
                for (int k = 0; k < 4; ++k)
                    line[4 * x + k] = s[4 * x + 3 - k];
        } else {
            std::memcpy(line.data(), s, n);
            if (d == 1)
                for (size_t k = 0; k < n; ++k)
                    line[k] = static_cast<uint8_t>(~line[k]);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return writeWhole(path, out);
}

// Writes a 1-bit image with its bits as they are, so an on bit takes palette entry 1, white, where
// write_file inverts first. Pixel data starts at 62, after 54 header bytes and two palette
// entries.
extern "C" int putDIB8(const ABITMAP* bmp, const char* path) {
    if (!bmp || !bmp->data || bmp->depth != 1 || bmp->width < 1 || bmp->height < 1) return -1;
    const int rowLen = ((bmp->width + 31) / 32) * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<uint32_t>(62 + static_cast<int64_t>(rowLen) * bmp->height));
    put16(out, 0);
    put16(out, 0);
    put32(out, 62);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(bmp->width));
    put32(out, static_cast<uint32_t>(bmp->height));
    put16(out, 1);
    put16(out, 1);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 2);
    put32(out, 0);
    put32(out, 0x00000000);
    put32(out, 0x00FFFFFF);
    const size_t n = static_cast<size_t>(std::min(rowLen, bmp->rowbytes));
    std::vector<uint8_t> line(static_cast<size_t>(rowLen));
    for (int y = bmp->height - 1; y >= 0; --y) {
        std::fill(line.begin(), line.end(), 0);
        std::memcpy(line.data(), bmp->data + static_cast<ptrdiff_t>(y) * bmp->rowbytes, n);
        out.insert(out.end(), line.begin(), line.end());
    }
    return writeWhole(path, out);
}
