// Quarter turns, rotations, affine resampling, mirrors, shifts, resizing and reductions.

#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/FixedPoint.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int64_t (*g_clock)() = nullptr;

// Milliseconds from the replacement clock when one is set, else from a steady clock, which changes
// to the system time cannot push forwards or back.
int64_t nowMs() {
    if (g_clock) return g_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Mask of the real pixels in a row's last byte: width 10 leaves two and gives 0xC0, a multiple of
// 8 gives 0xFF.
uint8_t lastByteMask(int width) {
    const int r = width & 7;
    return r == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - r));
}

// Transposes an 8 by 8 bit block whose row 0 is the top byte and column 0 the high bit. Three
// exchanges swap single bits within 2 by 2 squares, then 2-bit groups within 4 by 4, then 4-bit
// groups within the whole; t holds the bits that differ, and XOR puts them in both places. Bit 62
// (row 0, column 1) moves to bit 55 (row 1, column 0).
inline uint64_t transpose8(uint64_t x) {
    uint64_t t;
    t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x = x ^ t ^ (t << 28);
    return x;
}

// Reverses the first `width` pixels of a 1-bit row into `out` (ceil(width / 8) bytes).
void reverseRow1(const uint8_t* in, int width, uint8_t* out) {
    // Taking bytes from the end and reversing each leaves the padding in front, and the left shift
    // removes it. Width 10 shifts by 6: input 0x80 0x00 becomes 0x00 0x01, then 0x00 0x40, which
    // is pixel 9. `out` must not overlap `in`, whose first bytes are read last.
    const int nb = (width + 7) / 8;
    const int shift = nb * 8 - width;
    const uint8_t mask = lastByteMask(width);
    for (int k = 0; k < nb; ++k) {
        uint8_t v = in[nb - 1 - k];
        if (nb - 1 - k == nb - 1) v &= mask;
        out[k] = CABitmap::m_rbit[v];
    }
    if (shift) {
        for (int k = 0; k < nb; ++k)
            out[k] = static_cast<uint8_t>((out[k] << shift) | (k + 1 < nb ? out[k + 1] >> (8 - shift) : 0));
    }
}

// A 1-bit source aligned at column 0 (either the caller's whole bitmap or an extracted copy).
struct Aligned1 {
    CABitmap copy;
    // Points at the caller's bitmap or at `copy`, so the source has to outlive this object, and
    // copying the object would leave the pointer on the old one.
    const CABitmap* bmp = nullptr;
    int prepare(const CABitmap& src, const ARECT2& area) {
        ARECT2 a;
        if (!src.clipChecked(a, area)) return -1;
        if (a.x1 == 0 && a.y1 == 0 && a.x2 == src.m_width - 1 && a.y2 == src.m_height - 1) {
            bmp = &src;
            return 0;
        }
        int r = copy.copy(src, a);
        bmp = &copy;
        return r;
    }
};

} // namespace

void abmp_set_clock_for_testing(int64_t (*fn)()) {
    g_clock = fn;
}

// ---- quarter turns ----

int CABitmap::quarterTurnDeep(const CABitmap& src, const ARECT2& area, int turn) {
    // Turns bitmaps of more than one bit a pixel: turn 1 is clockwise, 2 a half turn and 3
    // anticlockwise. An area that cannot be clipped also empties this bitmap.
    ARECT2 a;
    if (!src.clipChecked(a, area)) {
        Free();
        return -1;
    }
    const int w = a.x2 - a.x1 + 1, h = a.y2 - a.y1 + 1;
    CABitmap tmp;
    const CABitmap* s = &src;
    if (&src == this) {
        if (tmp.duplicate(src) != 0) return -1;
        s = &tmp;
    }
    const int dw = turn == 2 ? w : h, dh = turn == 2 ? h : w;
    int r = alloc(dw, dh, s->m_depth, 0);
    if (r != 0) return r;
    // The watchdog runs only while g_bCheckMemory is 1. It looks at the clock every 100 rows and
    // gives up with -41, freeing the result, when one such stretch took more than 60000 ms; the
    // total time has no limit.
    const bool guard = g_bCheckMemory == 1;
    if (guard && turn == 3) std::puts("_rotate270 new");
    int64_t last = guard ? nowMs() : 0;
    const int bpp = m_depth / 8;
    unsigned long v = 0;
    for (int j = 0; j < h; ++j) {
        if (guard && j > 0 && j % 100 == 0) {
            const int64_t t = nowMs();
            if (t - last > 60000) {
                Free();
                return -41;
            }
            last = t;
        }
        const int y = a.y1 + j;
        for (int i = 0; i < w; ++i) {
            const int x = a.x1 + i;
            int dx, dy;
            // For a source 3 wide and 2 high, pixel (0, 0) goes to (1, 0), the top right, in turn
            // 1 and to (0, 2), the bottom left, in turn 3.
            if (turn == 1) {
                dx = a.y2 - y;
                dy = x - a.x1;
            } else if (turn == 2) {
                dx = a.x2 - x;
                dy = a.y2 - y;
            } else {
                dx = y - a.y1;
                dy = a.x2 - x;
            }
            // Whole-byte pixels are copied directly; a 4-bit pixel gives bpp 0 and goes through
            // pget and pset.
            if (bpp >= 1) {
                std::memcpy(row(dy) + static_cast<ptrdiff_t>(dx) * bpp,
                            s->row(y) + static_cast<ptrdiff_t>(x) * bpp, static_cast<size_t>(bpp));
            } else {
                s->pget(x, y, v);
                pset(dx, dy, v);
            }
        }
    }
    return 0;
}

namespace {

// Clockwise (turn 1) or anticlockwise (turn 3) quarter turn of an aligned 1-bit source into dst.
void turn1(const CABitmap& s, CABitmap& d, bool clockwise) {
    // Works on 8 by 8 pixel blocks: destination byte column k is built from eight source rows, and
    // one transposed block supplies that byte for eight destination rows. d has to start cleared,
    // because empty blocks and bytes are skipped.
    const int w = s.m_width, h = s.m_height;
    const int sb = (w + 7) / 8; // source bytes a row
    const int db = (h + 7) / 8; // destination bytes a row
    const uint8_t mask = lastByteMask(w);
    for (int k = 0; k < db; ++k) {
        // The eight source rows that make destination byte k, in bit order.
        const uint8_t* rows[8];
        for (int m = 0; m < 8; ++m) {
            // Clockwise, destination column c comes from source row h - 1 - c. With h = 10, k = 1
            // takes rows 1 and 0, and the six numbers below zero become null rows that count as
            // empty.
            const int sy = clockwise ? h - 1 - 8 * k - m : 8 * k + m;
            rows[m] = (sy >= 0 && sy < h) ? s.row(sy) : nullptr;
        }
        for (int bx = 0; bx < sb; ++bx) {
            uint64_t x = 0;
            for (int m = 0; m < 8; ++m) {
                uint8_t v = rows[m] ? rows[m][bx] : 0;
                if (bx == sb - 1) v &= mask;
                x |= static_cast<uint64_t>(v) << (56 - 8 * m);
            }
            if (x == 0) continue;
            x = transpose8(x);
            for (int j = 0; j < 8; ++j) {
                const int sx = bx * 8 + j;
                if (sx >= w) break;
                const uint8_t out = static_cast<uint8_t>(x >> (56 - 8 * j));
                if (!out) continue;
                const int dy = clockwise ? sx : w - 1 - sx;
                d.row(dy)[k] = out;
            }
        }
    }
}

} // namespace

namespace {

// The 1-bit turns: works from a copy when turning in place, aligns the area at column 0 and empties
// the destination when that fails; `turn` then writes the aligned source into dst.
template <class Turn> int turnBits(CABitmap& dst, const CABitmap& src, const ARECT2& area, const Turn& turn) {
    // The second call gets a different source object, so it goes straight past this test. A failed
    // duplicate leaves dst unchanged.
    if (&src == &dst) {
        CABitmap keep;
        if (keep.duplicate(src) != 0) return -1;
        return turnBits(dst, keep, area, turn);
    }
    // `al` has to live until `turn` returns, as the bitmap handed over may be its own copy.
    Aligned1 al;
    const int r = al.prepare(src, area);
    if (r != 0) {
        dst.Free();
        return r;
    }
    return turn(*al.bmp);
}

int quarterTurn1(CABitmap& dst, const CABitmap& src, const ARECT2& area, bool clockwise) {
    return turnBits(dst, src, area, [&](const CABitmap& s) {
        const int r = dst.alloc(s.m_height, s.m_width, 1, 0);
        if (r != 0) return r;
        turn1(s, dst, clockwise);
        return 0;
    });
}

} // namespace

int CABitmap::rotate90(const CABitmap& src, const ARECT2& area) {
    if (src.m_depth != 1) return quarterTurnDeep(src, area, 1);
    return quarterTurn1(*this, src, area, true);
}

int CABitmap::rotate270(const CABitmap& src, const ARECT2& area) {
    if (src.m_depth != 1) return quarterTurnDeep(src, area, 3);
    return quarterTurn1(*this, src, area, false);
}

int CABitmap::rotate180(const CABitmap& src, const ARECT2& area) {
    if (src.m_depth != 1) return quarterTurnDeep(src, area, 2);
    // A half turn is each row reversed and stored at the opposite height. alloc waits until
    // turnBits has settled the source, so turning in place loses nothing.
    return turnBits(*this, src, area, [this](const CABitmap& s) {
        const int r = alloc(s.m_width, s.m_height, 1, 0);
        if (r != 0) return r;
        for (int y = 0; y < s.m_height; ++y)
            reverseRow1(s.row(y), s.m_width, row(m_height - 1 - y));
        return 0;
    });
}

int CABitmap::rotate90(const CABitmap& src) {
    return rotate90(src, src.whole());
}
int CABitmap::rotate180(const CABitmap& src) {
    return rotate180(src, src.whole());
}
int CABitmap::rotate270(const CABitmap& src) {
    return rotate270(src, src.whole());
}

namespace {
using TurnFn = int (CABitmap::*)(const CABitmap&);
// The record is taken before Detach, while d still holds the pixels; the handle then belongs to
// the caller. On failure null is returned and *out stays as it was.
ABMP_HANDLE flatTurn(ABITMAP* out, const ABITMAP* in, TurnFn fn) {
    if (!out || !in) return nullptr;
    CABitmap s, d;
    s.set(*in);
    if ((d.*fn)(s) != 0) return nullptr;
    d.getABITMAP(*out);
    return d.Detach();
}
} // namespace

extern "C" ABMP_HANDLE abmp_rotate90(ABITMAP* out, const ABITMAP* in) {
    return flatTurn(out, in, static_cast<TurnFn>(&CABitmap::rotate90));
}
extern "C" ABMP_HANDLE abmp_rotate180(ABITMAP* out, const ABITMAP* in) {
    return flatTurn(out, in, static_cast<TurnFn>(&CABitmap::rotate180));
}
extern "C" ABMP_HANDLE abmp_rotate270(ABITMAP* out, const ABITMAP* in) {
    return flatTurn(out, in, static_cast<TurnFn>(&CABitmap::rotate270));
}

// ---- rotation by an angle ----

int abmp_linear_trans(const CABitmap& dst, const CABitmap& src, const double m[6]) {
    if (dst.m_depth != 1 || src.m_depth != 1 || !dst.m_data || !src.m_data) return -1;
    std::memset(dst.m_data, 0, static_cast<size_t>(dst.m_size));
    // m[0] to m[3] lead from destination to source offsets, and m[4], m[5] give the destination
    // point of the source origin. Source positions run in 16.16 fixed point, so a step along a row
    // is two additions.
    const int64_t dxx = static_cast<int64_t>(m[0] * 65536.0), dyx = static_cast<int64_t>(m[2] * 65536.0);
    const int64_t sw = static_cast<int64_t>(src.m_width) << 16, sh = static_cast<int64_t>(src.m_height) << 16;
    for (int y = 0; y < dst.m_height; ++y) {
        // Each row starts afresh from the doubles, so the truncated steps build up error along one
        // row only. The 0.5 aims at the nearest pixel: with a plain scale of 2, column 3 reads
        // 6.5, which is source column 6.
        int64_t xs = static_cast<int64_t>((m[0] * (0 - m[4]) + m[1] * (y - m[5]) + 0.5) * 65536.0);
        int64_t ys = static_cast<int64_t>((m[2] * (0 - m[4]) + m[3] * (y - m[5]) + 0.5) * 65536.0);
        uint8_t* d = dst.row(y);
        for (int x = 0; x < dst.m_width; ++x, xs += dxx, ys += dyx) {
            if (xs >= 0 && ys >= 0 && xs < sw && ys < sh) {
                const int sx = static_cast<int>(xs >> 16), sy = static_cast<int>(ys >> 16);
                if (src.getBit(sx, sy)) d[x >> 3] |= CABitmap::m_on_mask[x & 7];
            }
        }
    }
    return 0;
}

int CABitmap::rotate(const CABitmap& src, const ARECT2& area, double degrees, int) {
    if (&src == this) {
        CABitmap keep;
        if (keep.duplicate(src) != 0) return -1;
        return rotate(keep, area, degrees, 0);
    }
    ARECT2 a;
    if (!src.clipChecked(a, area) || !std::isfinite(degrees)) {
        Free();
        return -1;
    }
    const double th = degrees * M_PI / 180.0;
    const double c = std::cos(th), s = std::sin(th);
    // Turning the four corners gives the bounding box. The casts drop fractions towards zero, so a
    // negative minimum gets one pixel extra: -3.7 becomes -3 and the offset 4. A 100 by 50 image
    // at 90 degrees gets ox = 50 and a result of 51 by 101, these margins included.
    const double cx[4] = {double(a.x1), double(a.x2), double(a.x1), double(a.x2)};
    const double cy[4] = {double(a.y1), double(a.y1), double(a.y2), double(a.y2)};
    double mnx = 1e300, mny = 1e300, mxx = -1e300, mxy = -1e300;
    for (int i = 0; i < 4; ++i) {
        const double X = cx[i] * c - cy[i] * s, Y = cx[i] * s + cy[i] * c;
        mnx = std::min(mnx, X);
        mxx = std::max(mxx, X);
        mny = std::min(mny, Y);
        mxy = std::max(mxy, Y);
    }
    const int mx = static_cast<int>(mnx), my = static_cast<int>(mny);
    const int Mx = static_cast<int>(mxx), My = static_cast<int>(mxy);
    const int ox = -mx + (mx < 0 ? 1 : 0), oy = -my + (my < 0 ? 1 : 0);
    if (std::fabs(c * c + s * s) < 0.001) return -1;
    const int w = Mx + (Mx >= 1 ? 1 : 0) + ox + 1, h = My + (My >= 1 ? 1 : 0) + oy + 1;
    int r = alloc(w, h, src.m_depth, 0);
    if (r != 0) return r;
    // Only a whole 1-bit source takes the fast path, as abmp_linear_trans knows no area and tests
    // against the full bitmap.
    const bool whole = a.x1 == 0 && a.y1 == 0 && a.x2 == src.m_width - 1 && a.y2 == src.m_height - 1;
    if (src.m_depth == 1 && whole) {
        const double m[6] = {c, s, -s, c, double(ox), double(oy)};
        return abmp_linear_trans(*this, src, m);
    }
    unsigned long v = 0;
    for (int j = 0; j < h; ++j) {
        for (int k = 0; k < w; ++k) {
            // Runs the rotation backwards from each destination pixel, so the result gets no
            // holes; positions outside the area keep what alloc set.
            const int sx = static_cast<int>((k - ox) * c + (j - oy) * s);
            const int sy = static_cast<int>(-(k - ox) * s + (j - oy) * c);
            if (sx >= a.x1 && sx <= a.x2 && sy >= a.y1 && sy <= a.y2) {
                src.pget(sx, sy, v);
                pset(k, j, v);
            }
        }
    }
    return 0;
}

int CABitmap::rotate(const CABitmap& src, double degrees, int unused) {
    return rotate(src, src.whole(), degrees, unused);
}

// Turns a 1-bit image forwards, sending each on pixel to its new place, so blank stretches cost
// little but holes have to be closed. On success the caller owns the handle and *out describes it;
// on failure null is returned and *out is unchanged.
extern "C" ABMP_HANDLE abmp_rotate_f(ABITMAP* out, const ABITMAP* in, int fill, double degrees) {
    if (!out || !in || in->depth != 1 || !in->data || in->width < 1 || in->height < 1) return nullptr;
    if (!std::isfinite(degrees)) return nullptr;
    CABitmap s;
    s.set(*in);
    const int W = in->width, H = in->height;
    const double th = degrees * M_PI / 180.0;
    const int64_t C = static_cast<int64_t>(std::cos(th) * 65536.0);
    const int64_t S = static_cast<int64_t>(std::sin(th) * 65536.0);
    const int64_t xs[4] = {0, W - 1, 0, W - 1}, ys[4] = {0, 0, H - 1, H - 1};
    int64_t mapx[4], mapy[4];
    int64_t mnx = 0, mxx = 0, mny = 0, mxy = 0;
    for (int i = 0; i < 4; ++i) {
        mapx[i] = xs[i] * C - ys[i] * S;
        mapy[i] = xs[i] * S + ys[i] * C;
        mnx = std::min(mnx, mapx[i]);
        mxx = std::max(mxx, mapx[i]);
        mny = std::min(mny, mapy[i]);
        mxy = std::max(mxy, mapy[i]);
    }
    const int64_t ow = ((mxx - mnx + 0x8000) >> 16) + 1, oh = ((mxy - mny + 0x8000) >> 16) + 1;
    if (ow > kAbmpMaxSide || oh + 1 > kAbmpMaxSide) return nullptr;
    ABITMAP rec{};
    // One row more than the result needs is allocated and then hidden by lowering the height:
    // closing a hole writes to ty + 1, which may be the row after the last, and setBit allows for
    // it.
    ABMP_HANDLE h = abmp_alloc(&rec, static_cast<int32_t>(ow), static_cast<int32_t>(oh + 1), 1, 0);
    if (!h) return nullptr;
    rec.height = static_cast<int32_t>(oh);
    rec.size = static_cast<int64_t>(rec.rowbytes) * rec.height;
    CABitmap d;
    d.set(rec);
    auto target = [&](int x, int y, int& tx, int& ty) {
        tx = static_cast<int>((static_cast<int64_t>(x) * C - static_cast<int64_t>(y) * S - mnx) >> 16);
        ty = static_cast<int>((static_cast<int64_t>(x) * S + static_cast<int64_t>(y) * C - mny) >> 16);
    };
    auto setBit = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < rec.width && y < rec.height + 1)
            rec.data[static_cast<ptrdiff_t>(y) * rec.rowbytes + (x >> 3)] |= CABitmap::m_on_mask[x & 7];
    };
    const bool closeHoles = degrees != 0.0;
    const int nb = (W + 7) / 8;
    for (int y = 0; y < H; ++y) {
        const uint8_t* r = s.row(y);
        for (int b = 0; b < nb; ++b) {
            uint8_t v = r[b];
            if (b == nb - 1) v &= lastByteMask(W);
            if (!v) continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (v != 0xFF && !(v & CABitmap::m_on_mask[bit])) continue;
                const int x = b * 8 + bit;
                int tx, ty, rx, ry, lx, ly;
                target(x, y, tx, ty);
                setBit(tx, ty);
                if (closeHoles) {
                    target(x + 1, y, rx, ry);
                    target(x, y + 1, lx, ly);
                    // A gap can appear where the neighbours to the right and below both land in
                    // another row and another column; setting the pixel underneath closes it. At
                    // small angles the right neighbour mostly stays in the same row and nothing is
                    // added.
                    if (ty != ry && tx != lx && ty != ly && tx != rx) setBit(tx, ty + 1);
                }
            }
        }
    }
    // Sets pixels from each edge of the result up to the line through two of the turned corners,
    // by columns for top and bottom and by rows for the sides. The lines run on past the corners,
    // so positions off the bitmap are skipped or limited to its edge.
    if (fill && degrees != 0.0) {
        auto P = [&](int i) { return _PNT{mapx[i] - mnx, mapy[i] - mny}; };
        const _PNT tl = P(0), tr = P(1), bl = P(2), br = P(3);
        for (long x = 0; x < rec.width; ++x) {
            // A side that runs straight down has no single y for each x and is left out.
            if (tl.x != tr.x) {
                const long yt = x_kara_y(tl, tr, x);
                if (yt >= 0)
                    d.line_v(static_cast<int>(x), 0, static_cast<int>(std::min<long>(yt, rec.height - 1)), 1);
            }
            if (bl.x != br.x) {
                const long yb = x_kara_y(bl, br, x);
                if (yb <= rec.height - 1)
                    d.line_v(static_cast<int>(x), static_cast<int>(std::max<long>(yb, 0)), rec.height - 1, 1);
            }
        }
        for (long y = 0; y < rec.height; ++y) {
            if (tr.y != br.y) {
                const long xr = y_kara_x(tr, br, y);
                if (xr <= rec.width - 1)
                    d.line_h(static_cast<int>(std::max<long>(xr, 0)), rec.width - 1, static_cast<int>(y), 1);
            }
            if (tl.y != bl.y) {
                const long xl = y_kara_x(tl, bl, y);
                if (xl >= 0)
                    d.line_h(0, static_cast<int>(std::min<long>(xl, rec.width - 1)), static_cast<int>(y), 1);
            }
        }
    }
    *out = rec;
    return h;
}

int CABitmap::rotate_f(const CABitmap& src, double degrees, int fill) {
    CABitmap keep;
    const CABitmap* s = &src;
    // Free below would empty the source of an in-place call, so it is copied first.
    if (&src == this) {
        if (keep.duplicate(src) != 0) return -1;
        s = &keep;
    }
    Free();
    ABITMAP in{}, out{};
    s->getABITMAP(in);
    ABMP_HANDLE h = abmp_rotate_f(&out, &in, fill, degrees);
    if (!h) return -1;
    set(out);
    // abmp_rotate_f passed its buffer to the caller; keeping the handle and marking it owned makes
    // this bitmap the owner.
    m_handle = h;
    m_owned = true;
    return 0;
}

int CABitmap::rotate_f(const CABitmap& src, const ARECT2& area, double degrees, int fill) {
    CABitmap part;
    int r = part.copy(src, area);
    if (r != 0) return -1;
    return rotate_f(part, degrees, fill);
}

// ---- mirrors ----

void CABitmap::upsidedown() const {
    if (!m_data) return;
    // Rows are swapped through a small stack buffer in pieces of 512 bytes, so 1100 bytes take
    // 512, 512 and 76 and no heap memory is needed. The middle row of an odd height stays in
    // place.
    uint8_t buf[512];
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = row(y);
        uint8_t* b = row(m_height - 1 - y);
        for (int off = 0; off < m_rowbytes; off += 512) {
            const size_t n = static_cast<size_t>(std::min(512, m_rowbytes - off));
            std::memcpy(buf, a + off, n);
            std::memcpy(a + off, b + off, n);
            std::memcpy(b + off, buf, n);
        }
    }
}

void CABitmap::mirror_x() const {
    upsidedown();
}

int CABitmap::mirror_x(const ARECT2& area) const {
    ARECT2 a;
    if (!clipChecked(a, area)) return -1;
    unsigned long va = 0, vb = 0;
    const int n = (a.y2 - a.y1 + 1) / 2;
    for (int j = 0; j < n; ++j) {
        const int ya = a.y1 + j, yb = a.y2 - j;
        if (m_depth >= 8) {
            const int bpp = m_depth / 8;
            std::vector<uint8_t> tmp(static_cast<size_t>(a.x2 - a.x1 + 1) * bpp);
            uint8_t* pa = row(ya) + static_cast<ptrdiff_t>(a.x1) * bpp;
            uint8_t* pb = row(yb) + static_cast<ptrdiff_t>(a.x1) * bpp;
            std::memcpy(tmp.data(), pa, tmp.size());
            std::memcpy(pa, pb, tmp.size());
            std::memcpy(pb, tmp.data(), tmp.size());
        } else {
            // Pixels smaller than a byte can share bytes with neighbours outside the area, which
            // memcpy would overwrite. Both are read before either is written.
            for (int x = a.x1; x <= a.x2; ++x) {
                pget(x, ya, va);
                pget(x, yb, vb);
                pset(x, ya, vb);
                pset(x, yb, va);
            }
        }
    }
    return 0;
}

void CABitmap::mirror_y() const {
    if (!m_data) return;
    if (m_depth == 1) {
        std::vector<uint8_t> tmp(static_cast<size_t>((m_width + 7) / 8));
        for (int y = 0; y < m_height; ++y) {
            uint8_t* r = row(y);
            const uint8_t keepMask = static_cast<uint8_t>(~lastByteMask(m_width));
            // reverseRow1 clears the bits after the last pixel, so they are saved and put back;
            // width 10 keeps the low six bits, 0x3F.
            const uint8_t pad = r[tmp.size() - 1] & keepMask;
            reverseRow1(r, m_width, tmp.data());
            std::memcpy(r, tmp.data(), tmp.size());
            r[tmp.size() - 1] = static_cast<uint8_t>((r[tmp.size() - 1] & ~keepMask) | pad);
        }
        return;
    }
    mirror_y(whole());
}

int CABitmap::mirror_y(const ARECT2& area) const {
    ARECT2 a;
    if (!clipChecked(a, area)) return -1;
    unsigned long va = 0, vb = 0;
    const int n = (a.x2 - a.x1 + 1) / 2;
    const int bpp = m_depth / 8;
    for (int y = a.y1; y <= a.y2; ++y) {
        uint8_t* r = row(y);
        for (int i = 0; i < n; ++i) {
            const int xa = a.x1 + i, xb = a.x2 - i;
            if (bpp >= 1) {
                uint8_t t[4];
                std::memcpy(t, r + xa * bpp, bpp);
                std::memcpy(r + xa * bpp, r + xb * bpp, bpp);
                std::memcpy(r + xb * bpp, t, bpp);
            } else {
                pget(xa, y, va);
                pget(xb, y, vb);
                pset(xa, y, vb);
                pset(xb, y, va);
            }
        }
    }
    return 0;
}

void CABitmap::mirror_xy() const {
    upsidedown();
    mirror_y();
}

int CABitmap::mirror_xy(const ARECT2& area) const {
    int r = mirror_x(area);
    if (r == 0) r = mirror_y(area);
    return r;
}

// ---- one-pixel shifts ----

int CABitmap::hidari() {
    // Moves 1-bit pixels one column to the left. Bytes go from left to right so that r[k + 1]
    // still has its old value. The first pixel is lost and the bit behind the last pixel moves in,
    // so set padding would show up.
    for (int y = 0; y < m_height; ++y) {
        uint8_t* r = row(y);
        for (int k = 0; k < m_rowbytes; ++k)
            r[k] = static_cast<uint8_t>((r[k] << 1) | (k + 1 < m_rowbytes ? r[k + 1] >> 7 : 0));
    }
    return 0;
}

int CABitmap::migi() {
    // Bytes go from right to left here, so that r[k - 1] is still unshifted. The last pixel moves
    // into the padding, if the row has any.
    for (int y = 0; y < m_height; ++y) {
        uint8_t* r = row(y);
        for (int k = m_rowbytes - 1; k >= 0; --k)
            r[k] = static_cast<uint8_t>((r[k] >> 1) | (k > 0 ? (r[k - 1] & 1) << 7 : 0));
    }
    return 0;
}

int CABitmap::ue() {
    if (m_height < 1) return 0;
    // memmove because the two ranges overlap; the freed bottom row is then cleared.
    if (m_height > 1) std::memmove(m_data, row(1), static_cast<size_t>(m_rowbytes) * (m_height - 1));
    std::memset(row(m_height - 1), 0, static_cast<size_t>(m_rowbytes));
    return 0;
}

int CABitmap::sita() {
    if (m_height < 1) return 0;
    if (m_height > 1) std::memmove(row(1), m_data, static_cast<size_t>(m_rowbytes) * (m_height - 1));
    std::memset(m_data, 0, static_cast<size_t>(m_rowbytes));
    return 0;
}

int CABitmap::hidari_ue() {
    return hidari(), ue();
}
int CABitmap::hidari_sita() {
    return hidari(), sita();
}
int CABitmap::migi_ue() {
    return migi(), ue();
}
int CABitmap::migi_sita() {
    return migi(), sita();
}

int CABitmap::shiftFrom(const CABitmap& src) {
    return &src == this ? 0 : duplicate(src);
}

// Defines the overload that takes a source: duplicate it into this bitmap unless it is this bitmap
// already, then call the shift of the same name without arguments. A failed copy returns its code
// and shifts nothing.
#define QV_SHIFT_FROM(name)                                                                                  \
    int CABitmap::name(const CABitmap& src) {                                                                \
        const int r = shiftFrom(src);                                                                        \
        return r != 0 ? r : name();                                                                          \
    }
QV_SHIFT_FROM(hidari)
QV_SHIFT_FROM(migi)
QV_SHIFT_FROM(ue)
QV_SHIFT_FROM(sita)
QV_SHIFT_FROM(hidari_ue)
QV_SHIFT_FROM(hidari_sita)
QV_SHIFT_FROM(migi_ue)
QV_SHIFT_FROM(migi_sita)
#undef QV_SHIFT_FROM

// ---- resizing and reductions ----

int CABitmap::resize(int w, int h, const CABitmap& src, const ARECT2& area) {
    if (&src == this) {
        CABitmap keep;
        if (keep.duplicate(src) != 0) return -1;
        return resize(w, h, keep, area);
    }
    if (w == 0 && h == 0) return -1;
    if (src.m_width < 1 || src.m_height < 1) return -1;
    // A size of zero follows from the other and the source's proportions: a 200 by 100 source with
    // w = 50 gives h = 25. The product is 64-bit to avoid overflow.
    if (w == 0) w = static_cast<int>(static_cast<int64_t>(src.m_width) * h / src.m_height);
    if (h == 0) h = static_cast<int>(static_cast<int64_t>(src.m_height) * w / src.m_width);
    ARECT2 a;
    if (!src.clipChecked(a, area)) return -1;
    int r = alloc(w, h, src.m_depth, 0);
    if (r != 0) return r;
    unsigned long v = 0;
    for (int j = 0; j < h; ++j) {
        const int sy = a.y1 + static_cast<int>(static_cast<int64_t>(j) * src.m_height / h);
        for (int k = 0; k < w; ++k) {
            const int sx = a.x1 + static_cast<int>(static_cast<int64_t>(k) * src.m_width / w);
            src.pget(sx, sy, v); // outside the source the previous value is written again
            pset(k, j, v);
        }
    }
    return 0;
}

int CABitmap::resize(int w, int h, const CABitmap& src) {
    return resize(w, h, src, src.whole());
}

namespace {

// Shrinks one source byte in a single lookup. Each group of 2 or 4 bits becomes one bit: `or`
// needs any bit of the group, `and` needs them all. Byte 0xB0 by 2 has groups 10, 11, 00, 00 and
// gives 1100 and 0100, kept in the low bits of the entry.
struct ReduceTables {
    uint8_t t[2][2][256]; // [factor 2 / 4][or / and][byte]
    ReduceTables() {
        for (int v = 0; v < 256; ++v) {
            for (int f = 0; f < 2; ++f) {
                const int group = f == 0 ? 2 : 4;
                const int mask = (1 << group) - 1;
                int o = 0, a = 0;
                for (int g = 0; g < 8 / group; ++g) {
                    const int bits = (v >> (8 - group * (g + 1))) & mask;
                    o = (o << 1) | (bits != 0);
                    a = (a << 1) | (bits == mask);
                }
                t[f][0][v] = static_cast<uint8_t>(o);
                t[f][1][v] = static_cast<uint8_t>(a);
            }
        }
    }
};
const ReduceTables& reduceTables() {
    static const ReduceTables t;
    return t;
}

} // namespace

// Reduces a 1-bit image by 2, 4 or 8. Kind 1 sets a pixel when any source pixel of its block is
// on, kind 2 when all are, and kind 3 samples one pixel a block. Kind 2 by 8 works like kind 1.
int CABitmap::n_small(const CABitmap& src, int factor, int kind) {
    if (factor != 2 && factor != 4 && factor != 8) return -1;
    if (&src == this) {
        CABitmap keep;
        if (keep.duplicate(src) != 0) return -1;
        return n_small(keep, factor, kind);
    }
    if (src.m_depth != 1 || !src.m_data) return -1;
    const int w = (src.m_width + factor - 1) / factor, h = (src.m_height + factor - 1) / factor;
    int r = alloc(w, h, 1, 0);
    if (r != 0) return r;
    if (kind == 3) {
        const double m[6] = {double(factor), 0, 0, double(factor), 0, 0};
        return abmp_linear_trans(*this, src, m);
    }
    // Any other kind succeeds and leaves the new bitmap as alloc made it.
    if (kind != 1 && kind != 2) return 0;
    const bool useAnd = kind == 2 && factor != 8;
    const auto& tabs = reduceTables();
    // The block's rows are merged bytewise into `comb` first, then the columns are reduced in that
    // one row, so the table is read once a byte and not once a row.
    std::vector<uint8_t> comb(static_cast<size_t>(src.m_rowbytes));
    const int bitsPerByte = 8 / factor; // destination bits from one source byte (factor 8: 1)
    for (int j = 0; j < h; ++j) {
        const int y0 = j * factor, y1 = std::min(y0 + factor, src.m_height);
        std::memcpy(comb.data(), src.row(y0), comb.size());
        for (int y = y0 + 1; y < y1; ++y) {
            const uint8_t* sr = src.row(y);
            if (useAnd)
                for (size_t k = 0; k < comb.size(); ++k)
                    comb[k] &= sr[k];
            else
                for (size_t k = 0; k < comb.size(); ++k)
                    comb[k] |= sr[k];
        }
        // Each destination byte takes `factor` combined source bytes, 8 / factor bits from each.
        uint8_t* d = row(j);
        const int srcBytes = src.m_rowbytes;
        // Counts the destination bytes that have all `factor` source bytes; what remains is
        // handled after the branches.
        const int full = std::min(m_rowbytes, srcBytes / factor);
        const uint8_t* t = factor == 8 ? nullptr : tabs.t[factor == 2 ? 0 : 1][useAnd ? 1 : 0];
        const uint8_t* c = comb.data();
        if (factor == 2) {
            for (int k = 0; k < full; ++k)
                d[k] = static_cast<uint8_t>((t[c[2 * k]] << 4) | t[c[2 * k + 1]]);
        } else if (factor == 4) {
            for (int k = 0; k < full; ++k)
                d[k] = static_cast<uint8_t>((t[c[4 * k]] << 6) | (t[c[4 * k + 1]] << 4) |
                                            (t[c[4 * k + 2]] << 2) | t[c[4 * k + 3]]);
        } else {
            for (int k = 0; k < full; ++k) {
                uint64_t v;
                // Testing eight bytes in one go skips blank stretches; memcpy avoids an unaligned
                // read. A skipped byte stays as alloc left it.
                std::memcpy(&v, c + 8 * k, 8);
                if (!v) continue;
                uint8_t out = 0;
                for (int i = 0; i < 8; ++i)
                    out = static_cast<uint8_t>(out | ((c[8 * k + i] != 0) << (7 - i)));
                d[k] = out;
            }
        }
        // The source bytes left over at the right edge make a partial destination byte.
        if (full < m_rowbytes) {
            uint8_t out = 0;
            for (int i = 0; full * factor + i < srcBytes && i < factor; ++i) {
                const uint8_t v = c[full * factor + i];
                const uint8_t bits = factor == 8 ? (v != 0) : t[v];
                // Fills from the high end: by 4, each source byte gives two bits, shifted by 6,
                // then 4, then 2.
                out = static_cast<uint8_t>(out | (bits << (8 - (i + 1) * bitsPerByte)));
            }
            d[full] = out;
        }
    }
    // Clear the padding bits beyond the destination width.
    const int nb = (w + 7) / 8;
    for (int j = 0; j < h; ++j) {
        uint8_t* d = row(j);
        d[nb - 1] &= lastByteMask(w);
        std::memset(d + nb, 0, static_cast<size_t>(m_rowbytes - nb));
    }
    return 0;
}

// Follows flatTurn: the caller gets the handle, and a null result leaves *out untouched.
extern "C" ABMP_HANDLE abmp_n_small(ABITMAP* out, const ABITMAP* in, int factor, int kind) {
    if (!out || !in) return nullptr;
    CABitmap s, d;
    s.set(*in);
    if (d.n_small(s, factor, kind) != 0) return nullptr;
    d.getABITMAP(*out);
    return d.Detach();
}
