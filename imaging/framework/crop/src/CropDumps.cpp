// Image dumps of the crop search at the highest log levels: the working images as they are, and
// 24-bit copies with the edge points, lines or corners found drawn on them.
#include "CropDumps.h"

#include "Crop.h"
#include "CropLog.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace qvfw::crop {
namespace {

// Once Copy has run, img.pData points into pixels. The vector must not be resized after that, and
// a Canvas copied by value would still point at the buffer of the one it came from.
struct Canvas {
    std::vector<uint8_t> pixels;
    KELVAIMG img{};

    void Set(int64_t x, int64_t y, uint8_t r, uint8_t g, uint8_t b) {
        // Clipping happens here for every drawing routine, so corners and lines may run off the
        // image. Without it the index below would leave the vector.
        if (x < 0 || y < 0 || x >= img.nWidth || y >= img.nHeight) return;
        // Rows are packed at three bytes a pixel, as Copy sets them: on an image 100 wide, pixel
        // (2, 1) starts at byte 300 + 6 = 306.
        uint8_t* p = &pixels[size_t(y) * img.nLineBytes + size_t(x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    }

    // Every column between the ends gets its row, every row between the ends its column.
    void Segment(tagPOINT a, tagPOINT b) {
        // Two passes keep the line free of gaps whatever its slope. From (0, 0) to (2, 10) the
        // columns alone give rows 0, 5 and 10, and the row pass fills in the rest. The test also
        // avoids dividing by zero on a vertical line; equal ends draw nothing.
        if (a.x != b.x) {
            const int64_t lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
            for (int64_t x = lo; x <= hi; ++x)
                Set(x, a.y + int64_t(double(b.y - a.y) * double(x - a.x) / double(b.x - a.x)), 255, 0, 0);
        }
        if (a.y != b.y) {
            const int64_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            for (int64_t y = lo; y <= hi; ++y) {
                const int64_t x =
                    a.x == b.x ? a.x : a.x + int64_t(double(b.x - a.x) * double(y - a.y) / double(b.y - a.y));
                Set(x, y, 255, 0, 0);
            }
        }
    }

    void Quad(const KELVADOCPOS& pos, bool negated) {
        // With negated set, a corner held as y = -120 is drawn at row 120.
        auto row = [&](tagPOINT p) { return negated ? tagPOINT{p.x, -p.y} : p; };
        const tagPOINT ul = row(pos.ptUL), dl = row(pos.ptDL), dr = row(pos.ptDR), ur = row(pos.ptUR);
        Segment(ul, dl), Segment(ur, dr), Segment(ul, ur), Segment(dl, dr);
    }
};

// A 24-bit copy of the image: an 8-bit pixel becomes three equal bytes.
bool Copy(const KELVAIMG* src, Canvas* c) {
    if (src == nullptr || src->pData == nullptr || src->nWidth <= 0 || src->nHeight <= 0) return false;
    // The remaining header fields carry over from the source. Depth, stride, size and data pointer
    // are replaced, so that the source's pixels are never drawn on.
    c->img = *src;
    c->img.nDepth = 24;
    c->img.nLineBytes = src->nWidth * 3;
    c->img.nImageSize = c->img.nLineBytes * src->nHeight;
    try {
        c->pixels.assign(size_t(c->img.nImageSize), 0);
    } catch (const std::bad_alloc&) {
        return false; // a dump that cannot be had is skipped
    }
    c->img.pData = c->pixels.data();
    // Any depth other than 24 is read as one byte a pixel.
    const int32_t bpp = src->nDepth == 24 ? 3 : 1;
    // Source and copy are each indexed by their own stride, since the source's rows may be padded.
    // Channels keep their order.
    for (int32_t y = 0; y < src->nHeight; ++y)
        for (int32_t x = 0; x < src->nWidth; ++x)
            for (int32_t k = 0; k < 3; ++k)
                c->pixels[size_t(y) * c->img.nLineBytes + size_t(x) * 3 + k] =
                    src->pData[size_t(y) * src->nLineBytes + size_t(x) * bpp + (bpp == 3 ? k : 0)];
    return true;
}

void Write(const Canvas& c, const std::string& name) {
    // Folder and name are joined as they stand; no separator is added.
    BmpWrite(&c.img, (std::string(g_szLogPath) + name).c_str());
}

} // namespace

bool DumpsOn() {
    return g_iLogMode > 3;
}

void LogImage(const KELVAIMG* img, const char* name) {
    if (DumpsOn() && img != nullptr && img->pData != nullptr)
        BmpWrite(img, (std::string(g_szLogPath) + name).c_str());
}

void LogImagePoint(const KELVAIMG* img, const KELVADOCPOS& pos, const char* name) {
    Canvas c;
    // The level is tested first, so that no copy is made while dumps are off.
    if (!DumpsOn() || !Copy(img, &c)) return;
    c.Quad(pos, true);
    char count[8];
    // A count of 7 gives the prefix 007. Longer counts widen it, and snprintf cuts it at seven
    // characters.
    std::snprintf(count, sizeof count, "%03d", g_iLogCount);
    Write(c, std::string(count) + name);
}

void LogImageMultiPoint(const KELVAIMG* img, const KELVADOCPOS* pos, int32_t n, bool negated,
                        const char* name) {
    Canvas c;
    if (!DumpsOn() || !Copy(img, &c)) return;
    for (int32_t i = 0; i < n; ++i)
        c.Quad(pos[i], negated);
    Write(c, name);
}

void LogImageEdge(const KELVAIMG* img, const PointList* l1, const PointList* l2, const PointList* l3,
                  const PointList* l4, const char* name) {
    Canvas c;
    if (!DumpsOn() || !Copy(img, &c)) return;
    static const uint8_t kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    const PointList* lists[4] = {l1, l2, l3, l4};
    // Lists are drawn in order, so where marks overlap the later list's colour stays.
    for (int i = 0; i < 4; ++i) {
        if (lists[i] == nullptr) continue;
        for (const EDGEPOINT& p : *lists[i]) {
            // Points on the outermost rows and columns are passed over, leaving room for all four
            // neighbours: at width 100, x runs from 1 to 98.
            if (p.x < 1 || p.y < 1 || p.x > img->nWidth - 2 || p.y > img->nHeight - 2) continue;
            const uint8_t* k = kColours[i];
            // Only the neighbours are coloured, and this mark leaves the edge pixel itself
            // showing.
            c.Set(p.x - 1, p.y, k[0], k[1], k[2]), c.Set(p.x + 1, p.y, k[0], k[1], k[2]);
            c.Set(p.x, p.y - 1, k[0], k[1], k[2]), c.Set(p.x, p.y + 1, k[0], k[1], k[2]);
        }
    }
    Write(c, name);
}

void LogImageLine(const KELVAIMG* img, const STRTLINE* lines, int32_t n, const char* name) {
    Canvas c;
    if (!DumpsOn() || !Copy(img, &c)) return;
    for (int32_t i = 0; i < n; ++i) {
        const STRTLINE& l = lines[i];
        if (l.vertical) {
            for (int64_t y = 1; y <= img->nHeight - 2; ++y)
                c.Set(int64_t(l.x), y, 255, 0, 0);
        } else if (l.slope == 0) {
            // Lines are held with y pointing up, so the row is minus the line's value; here that
            // is minus the intercept. Taking slope 0 apart keeps the division below from meeting
            // zero.
            for (int64_t x = 1; x <= img->nWidth - 2; ++x)
                c.Set(x, int64_t(-l.intercept), 255, 0, 0);
        } else {
            // Columns first, then rows, so that neither flat nor steep lines show gaps. With slope
            // 0.5 and intercept -100, column 40 gives row 80, and row 80 gives column 40 again.
            for (int64_t x = 0; x < img->nWidth; ++x)
                c.Set(x, int64_t(-(l.slope * double(x) + l.intercept)), 255, 0, 0);
            for (int64_t y = 0; y < img->nHeight; ++y)
                c.Set(int64_t(-(double(y) + l.intercept) / l.slope), y, 255, 0, 0);
        }
    }
    Write(c, name);
}

} // namespace qvfw::crop
