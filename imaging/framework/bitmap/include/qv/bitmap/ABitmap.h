#pragma once

// Bitmap and label library of the layout code: plain records, the bitmap class and its geometry,
// measures, conversions, drawing and BMP writers. 1-bit pixels are stored most significant bit
// first, 1 = black. Results are 0 for success and negative for failure; nothing throws.

#include <cstddef>
#include <cstdint>

// ABITMAP, the plain bitmap record that never owns its pixels, is shared with the primitive library
// (whose spare byte after the depth this library neither reads nor writes).
#include "qv/pixel/ImageRecords.h"

typedef struct ARECT {
    int32_t x, y, w, h;
} ARECT;

typedef struct ARECT2 {
    int32_t x1, y1, x2, y2;
} ARECT2;

// Owner of one zero-filled pixel block handed out by the library; released with abmp_free_handle.
typedef void* ABMP_HANDLE;

// The largest side, in pixels, that the library allocates or labels.
constexpr int32_t kAbmpMaxSide = 32767;

extern "C" {
// Set by the page rotation before quarter turns of large deep pages: while 1, the quarter turns of
// bitmaps deeper than 1 bit give up (-41) when 100 source rows take longer than 60 s.
extern int g_bCheckMemory;

// A new zero-filled block of rowbytes x height bytes (rowbytes 0: rows of 4 x ceil(width x depth / 32)
// bytes) described by *rec. Null (record untouched) for a depth other than 1, 4, 8, 16, 24, 32, a side
// below 1 or above kAbmpMaxSide, or when memory runs out.
ABMP_HANDLE abmp_alloc(ABITMAP* rec, int32_t width, int32_t height, uint8_t depth, int32_t rowbytes);
void abmp_free_handle(ABMP_HANDLE handle);
}

class CARect2 : public ARECT2 {
public:
    CARect2() : ARECT2{0, 0, 0, 0} {}
    CARect2(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) : ARECT2{ax1, ay1, ax2, ay2} {}
    CARect2(const ARECT2& r) : ARECT2(r) {}
};

class CABitmap {
public:
    CABitmap() = default;
    CABitmap(const CABitmap& other);
    CABitmap& operator=(const CABitmap& other);
    virtual void Free();
    virtual ~CABitmap();

    // ---- life cycle and ownership ----
    void set(const ABITMAP& rec);
    void set(int32_t width, int32_t height, uint8_t depth, int32_t rowbytes, uint8_t* data);
    void getABITMAP(ABITMAP& rec) const;
    int alloc(int32_t width, int32_t height, int32_t depth, int32_t rowbytes = 0);
    int alloc(const CABitmap& like);
    int duplicate(const CABitmap& src);
    ABMP_HANDLE Detach();
    void setColorMap(const void* table) { m_color_map = static_cast<const uint32_t*>(table); }
    void setDefaultColorMap16() { m_color_map = m_default_color_map_16; }

    // ---- pixel access ----
    int pget(int x, int y, unsigned long& value) const;
    void pset(int x, int y, unsigned long value) const;
    void pset(double x, double y, unsigned long value) const;
    int pget(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const;
    void pset(int x, int y, unsigned char r, unsigned char g, unsigned char b) const;

    // ---- clipping, copy and paste ----
    void clip(ARECT2& area) const;
    void clip(ARECT2& out, const ARECT2& in) const;
    void clip(ARECT& r) const;
    void clip(ARECT& out, const ARECT& in) const;
    // Clips `in` into `out`; false when nothing of it lies inside the bitmap.
    bool clipChecked(ARECT2& out, const ARECT2& in) const;
    ARECT2 whole() const { return ARECT2{0, 0, m_width - 1, m_height - 1}; }

    int copy(const CABitmap& src, const ARECT2& area);
    int paste(int x, int y, const CABitmap& src, const ARECT2& area) const;
    int paste(int x, int y, const CABitmap& src) const;

    // ---- geometry (into this bitmap unless marked in place) ----
    int rotate90(const CABitmap& src, const ARECT2& area);
    int rotate90(const CABitmap& src);
    int rotate180(const CABitmap& src, const ARECT2& area);
    int rotate180(const CABitmap& src);
    int rotate270(const CABitmap& src, const ARECT2& area);
    int rotate270(const CABitmap& src);
    int rotate(const CABitmap& src, const ARECT2& area, double degrees, int unused = 0);
    int rotate(const CABitmap& src, double degrees, int unused = 0);
    int rotate_f(const CABitmap& src, double degrees, int fill);
    int rotate_f(const CABitmap& src, const ARECT2& area, double degrees, int fill);

    void upsidedown() const;
    void mirror_x() const;
    int mirror_x(const ARECT2& area) const;
    void mirror_y() const;
    int mirror_y(const ARECT2& area) const;
    void mirror_xy() const;
    int mirror_xy(const ARECT2& area) const;

    int hidari();
    int migi();
    int ue();
    int sita();
    int hidari_ue();
    int hidari_sita();
    int migi_ue();
    int migi_sita();
    int hidari(const CABitmap& src);
    int migi(const CABitmap& src);
    int ue(const CABitmap& src);
    int sita(const CABitmap& src);
    int hidari_ue(const CABitmap& src);
    int hidari_sita(const CABitmap& src);
    int migi_ue(const CABitmap& src);
    int migi_sita(const CABitmap& src);

    int resize(int w, int h, const CABitmap& src, const ARECT2& area);
    int resize(int w, int h, const CABitmap& src);
    int n_small(const CABitmap& src, int factor, int kind);

    // ---- projections and measures (1-bit unless stated) ----
    int proj_x(uint16_t* cols, const ARECT2& area) const;
    int proj_x(uint16_t* cols) const;
    int proj_y(uint16_t* rows, const ARECT2& area) const;
    int proj_y(uint16_t* rows) const;
    int proj(uint16_t* cols, uint16_t* rows, const ARECT2& area) const;
    int proj(uint16_t* cols, uint16_t* rows) const;
    static unsigned long _proj_y(const uint8_t* row, int firstByte, int lastByte, uint8_t firstMask,
                                 uint8_t lastMask, const uint8_t* cbit);
    unsigned long CountBit(const ARECT2& area) const;
    unsigned long CountBit() const;
    int gaisetu(ARECT2& box, const ARECT2& area) const;
    int gaisetu(ARECT2& box) const;
    // Black runs met along a row or column, the span clipped to the bitmap; -1 when nothing of it lies
    // inside.
    long cross_x(int x1, int x2, int y) const;
    long cross_y(int y1, int y2, int x) const;
    unsigned long countColor() const;
    unsigned long average_color(const CARect2& area) const;
    unsigned long average_color() const;
    int mosaic(int bw, int bh) const;
    int mosaic2(int nx, int ny) const;

    // ---- conversions (into this bitmap) ----
    int depth_1to8(const CABitmap& src, const ARECT2& area, unsigned char value);
    int depth_1to8(const CABitmap& src, unsigned char value);
    int depth_1to4(const CABitmap& src, const ARECT2& area, unsigned char value);
    int depth_1to4(const CABitmap& src, unsigned char value);
    int depth_8to1(const CABitmap& src, const ARECT2& area, int threshold);
    int depth_8to1(const CABitmap& src, int threshold);
    int full2gray(const CABitmap& src, const ARECT2& area);
    int full2gray(const CABitmap& src);
    int bin2gray(const CABitmap& src, int w, int h, int unused = 0);
    int ookisa(int& w, int& h) const;

    static void rgb2ycc(long r, long g, long b, long& y, long& c1, long& c2);
    static void ycc2rgb(long y, long c1, long c2, unsigned char& r, unsigned char& g, unsigned char& b);
    static void c2sh(long c1, long c2, long& s, long& h);
    static void sh2c(long s, long h, long& c1, long& c2);

    // ---- filling, inverting and drawing (in place) ----
    int FillRect(const ARECT2& area, unsigned long value) const;
    int clear(const ARECT2& area) const { return FillRect(area, 0); }
    int clear() const;
    int donot(const CARect2& area) const;
    int donot() const;
    int negative(const ARECT2& area) const;
    int negative() const;
    int func_xor(const CABitmap& other) const;
    void swap_short() const;
    void swap_long() const;
    void swap_bit_char() const;

    void line(double x1, double y1, double x2, double y2, unsigned long value) const;
    void line_h(int x1, int x2, int y, unsigned long value) const;
    void line_v(int x, int y1, int y2, unsigned long value) const;
    static void line(const CABitmap& bmp, double rho, double theta, long value);
    void circle(int cx, int cy, int r, unsigned long value) const;

    static void bit2run(const char* row, int x1, int x2, short* runs);
    static void run2bit(char* row, const short* runs);

    // BMP writer; the bitmap is not changed. -1 when the file cannot be written or the depth has no
    // BMP form (16).
    int write_file(const char* path, short unused = 0) const;

    // ---- members ----
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rowbytes = 0;
    uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    uint8_t m_depth = 0;
    bool m_owned = false;
    long m_xres = 0;
    long m_yres = 0;
    ABMP_HANDLE m_handle = nullptr;
    const uint32_t* m_color_map = nullptr;

    static const uint32_t m_default_color_map_16[16];
    static const uint8_t m_rbit[256];
    static const uint8_t m_cbit[256];
    static const uint8_t m_on_mask[8];
    static const uint8_t m_off_mask[8];

    uint8_t* row(int y) const { return m_data + static_cast<ptrdiff_t>(y) * m_rowbytes; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    bool getBit(int x, int y) const { return (row(y)[x >> 3] & m_on_mask[x & 7]) != 0; }

private:
    int shiftFrom(const CABitmap& src);
    int quarterTurnDeep(const CABitmap& src, const ARECT2& area, int turn);
};

extern "C" {
ABMP_HANDLE abmp_rotate90(ABITMAP* out, const ABITMAP* in);
ABMP_HANDLE abmp_rotate180(ABITMAP* out, const ABITMAP* in);
ABMP_HANDLE abmp_rotate270(ABITMAP* out, const ABITMAP* in);
ABMP_HANDLE abmp_rotate_f(ABITMAP* out, const ABITMAP* in, int fill, double degrees);
ABMP_HANDLE abmp_n_small(ABITMAP* out, const ABITMAP* in, int factor, int kind);
int hist_yoko(const ABITMAP* bmp, uint16_t* rows);
int hist_tate(const ABITMAP* bmp, uint16_t* cols);
int putDIB8(const ABITMAP* bmp, const char* path);
}

// 1-bit affine resampling into an allocated destination (in place on dst).
int abmp_linear_trans(const CABitmap& dst, const CABitmap& src, const double m[6]);
// Replaces the clipped area by a picture of its own profile (rows when horizontal != 0); -1 when the
// area lies outside the bitmap.
int abmp_hist(const CABitmap& bmp, const ARECT2& area, int horizontal);
int abmp_swap(const CABitmap& a, const ARECT2& areaA, const CABitmap& b, const ARECT2& areaB);

// Test hook: the millisecond clock of the quarter-turn time guard (null: the monotonic clock).
void abmp_set_clock_for_testing(int64_t (*nowMs)());
