// The table pipeline's entries. TableMain2 builds the working images of one region (reduced to
// about 200 dpi), finds its ruled lines and cells and appends the table to the result; the
// two-stage entries run the ruled-line stage and the cell stage separately.
#include "tables/pipeline/TableMain2.h"

#include "glyphread/Memory.h"
#include "tables/TableSettings.h"
#include "tables/pipeline/ExtractKeisen.h"
#include "tables/pipeline/HrImageInfo.h"
#include "tables/sel/HyouRecords.h"
#include "tables/sel/SelRecords.h"
#include "tables/sel/TableDriver.h"

#include <algorithm>
#include <cstring>

using namespace glyphread::tables;

namespace {

// Rows of 24-bit pixels are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
int colourRowBytes(int w) {
    return (3 * w + 3) & ~3;
}

// Reverses HrPackArea; the conversion to uint16_t drops the higher fields, so no masks are needed.
VUMOOCR_AREA_SEL unpack(uint64_t v) {
    return VUMOOCR_AREA_SEL{uint16_t(v), uint16_t(v >> 16), uint16_t(v >> 32), uint16_t(v >> 48)};
}

int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// Working images of one call, freed together.
struct Work {
    uint8_t* colour = nullptr;
    uint8_t* grey = nullptr;
    uint8_t* mono = nullptr; // owned only when ownMono
    bool ownMono = false;
    HR_IMAGE_INFO info{};
    ~Work() {
        if (colour) GR_FREE(colour);
        if (grey) GR_FREE(grey);
        if (ownMono && mono) GR_FREE(mono);
        HrFreeImageInfo(&info);
    }
};

// A grown colour area around the region, clipped to the page; dl, dt how far it reaches left and up.
VUMOOCR_AREA_SEL grownArea(const BITMAPINFO* page, int x1, int y1, int x2, int y2, int* dl, int* dt) {
    const int pw = page->bmiHeader.biWidth;
    // A bitmap stored top-down has a negative biHeight, so its size is taken.
    const int ph = page->bmiHeader.biHeight < 0 ? -page->bmiHeader.biHeight : page->bmiHeader.biHeight;
    // Near the page edge the growth is cut: x1 = 12 gives l = 0 and a reach of 12, not 20. The
    // caller subtracts the actual reach when it places the copy, otherwise the region would shift.
    const int l = std::max(x1 - 20, 0), t = std::max(y1 - 20, 0);
    const int r = std::min(x2 + 20, pw - 1), b = std::min(y2 + 20, ph - 1);
    *dl = x1 - l, *dt = y1 - t;
    return VUMOOCR_AREA_SEL{uint16_t(l), uint16_t(t), uint16_t(std::max(r, l)), uint16_t(std::max(b, t))};
}

// The cell stage of both modes: cells, line ends, the appended table. 0 also when nothing is found.
int32_t cellStage(int32_t hn, HR_RULEDLINE* h, int32_t vn, HR_RULEDLINE* v, CELL_GRID_INFO* grid, int wdpi,
                  uint32_t scale, HYOUALL* result) {
    // With fewer than two lines in either direction no cell can be enclosed; the result is left as
    // it was. The line arrays stay with the caller on every path.
    if (hn < 2 || vn < 2) return 0;
    int32_t cellCount = 0, frameCount = 0;
    HR_CELL* cells = nullptr;
    NKR_CORNER_SEL* frames = nullptr;
    int32_t rc = ExtractCell(hn, h, vn, v, &cellCount, &cells, &frameCount, &frames, grid, uint16_t(wdpi));
    if (rc == 0 && cellCount > 0) {
        // Scales the setting from 200 dpi to the working resolution with rounding: at 200 dpi the
        // tolerance equals the setting, and at 150 dpi a setting of 10 gives 8. The 64-bit product
        // avoids overflow.
        const int tol = int((int64_t(wdpi) * iTbl_RlLongLen * 10 + 1000) / 2000);
        rc = AdjustKeisen(hn, h, vn, v, cellCount, cells, frameCount, frames, grid, tol);
        if (rc == 0)
            rc = MakeHyouResult(result, cellCount, cells, uint32_t(hn), h, vn, v, frameCount, frames, grid,
                                scale);
    } else if (rc == 0) {
        // No cells is a success, but the grid is emptied so that the caller does not receive one
        // without a table.
        FreeGridInfo(grid);
    }
    FreeHrCell(cellCount, cells);
    FreeHrCorner(frameCount, frames);
    return rc;
}

} // namespace

extern "C" int32_t ExtractOldKeisen(const uint8_t* image, uint8_t* image2, uint16_t sizeX, uint16_t sizeY,
                                    uint16_t, int16_t dpi, int32_t flag, const void* colourHeader,
                                    const void* colourBits, const void* image3, uint16_t c1, uint16_t c2,
                                    int16_t c3, int32_t mode, int32_t* horzCount, HR_RULEDLINE** horz,
                                    int32_t* vertCount, HR_RULEDLINE** vert) {
    HYOUALL old{};
    const int32_t rc =
        TableMain1(image, image2, int16_t(sizeX), int16_t(sizeY), 0, dpi, &old, flag, colourHeader,
                   colourBits, static_cast<const char*>(image3), c1, c2, c3, mode, 1);
    if (rc != 0) return rc;
    const int hcap = std::max(old.yoko_total, 0), vcap = std::max(old.tate_total, 0);
    // At least one record is requested, because an allocation of size zero may return null and
    // would look like a failure.
    auto* h = static_cast<HR_RULEDLINE*>(GR_CALLOC(size_t(std::max(hcap, 1)), sizeof(HR_RULEDLINE)));
    auto* v = static_cast<HR_RULEDLINE*>(GR_CALLOC(size_t(std::max(vcap, 1)), sizeof(HR_RULEDLINE)));
    if (!h || !v) {
        FreeHrRuledLine(h, v);
        FreeHYOUALL(old);
        return 1;
    }
    int hn = 0, vn = 0;
    for (int t = 0; t < old.hyou_count; ++t) {
        const HYOU_SEL& tb = old.hyou[t];
        // A table with lines in one direction only adds nothing, so the counts returned can be
        // smaller than the arrays' capacity.
        if (tb.yoko_count <= 0 || tb.tate_count <= 0) continue;
        // The bound on hn protects the array should the tables' own counts add up to more than
        // yoko_total.
        for (int i = 0; i < tb.yoko_count && hn < hcap; ++i)
            h[hn] = HrLineFromResult(tb.yoko[i], false), h[hn++].index = 0;
        for (int i = 0; i < tb.tate_count && vn < vcap; ++i)
            v[vn] = HrLineFromResult(tb.tate[i], false), v[vn++].index = 0;
    }
    *horzCount = hn, *horz = h, *vertCount = vn, *vert = v;
    FreeHYOUALL(old);
    return 0;
}

extern "C" int32_t HrReductionOf(int32_t dpi) {
    // Only the low 16 bits count, read as signed. The steps bring common resolutions to about 200
    // dpi: 300 gives 2 (150 dpi), 400 gives 2, 600 gives 3 and 1200 gives 7 (171 dpi).
    const int d = int16_t(dpi);
    if (d <= 250) return 1;
    if (d <= 450) return 2;
    if (d <= 1200) return std::min(8, 3 + (d - 451) / 150);
    return 8;
}

extern "C" int32_t TableMain2(uint8_t* oldImage, uint8_t* mono, int32_t sizeX, int32_t sizeY, int32_t ignored,
                              int32_t dpi, HYOUALL* result, int32_t flag,
                              const BITMAPINFOHEADER* colourHeader, const uint8_t* colourBits,
                              uint8_t* image3, int32_t c1, int32_t c2, int32_t c3, int32_t mode,
                              CELL_GRID_INFO* callerGrid, const BITMAPINFO* colourPage, uint64_t region,
                              int32_t ox, int32_t oy) {
    CELL_GRID_INFO local{};
    // The stages need a grid to work on even if the caller wants none; the local one is freed
    // before returning. A caller's grid is emptied before any argument is checked, so its old
    // contents are gone even when 2 is returned.
    CELL_GRID_INFO* grid = callerGrid ? callerGrid : &local;
    FreeGridInfo(grid);
    if (mode != 3) {
        // The older recognizer's lines through the cell stage; the tables stay in page coordinates.
        if (!result) return 2;
        const int d = int16_t(dpi);
        // The cell stage gets the resolution divided by this step, for example 150 for a 300 dpi
        // page, while the lines keep page coordinates and so use scale 1.
        const int s = d <= 100 ? 1 : d <= 600 ? 2 : 8;
        STR_SIZE = s;
        SIZEX_ORG = uint16_t(sizeX);
        SIZEY_ORG = uint16_t(sizeY);
        DPI_ORG = d;
        int32_t hn = 0, vn = 0;
        HR_RULEDLINE* h = nullptr;
        HR_RULEDLINE* v = nullptr;
        int32_t rc = ExtractOldKeisen(oldImage, mono, uint16_t(sizeX), uint16_t(sizeY), uint16_t(ignored),
                                      int16_t(dpi), flag, colourHeader, colourBits, image3, uint16_t(c1),
                                      uint16_t(c2), int16_t(c3), mode, &hn, &h, &vn, &v);
        if (rc == 0) rc = cellStage(hn, h, vn, v, grid, d / s, 1, result);
        FreeHrRuledLine(h, v);
        if (rc != 0 || grid == &local) FreeGridInfo(grid);
        return rc;
    }
    if (!result || !mono || sizeX <= 0 || sizeY <= 0) return 2;
    const VUMOOCR_AREA_SEL r = unpack(region);
    const int x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    // Right and bottom are inclusive, so a region of one pixel is valid.
    if (x2 < x1 || y2 < y1) return 2;
    const int L = HrReductionOf(dpi);
    const int wdpi = int16_t(dpi) / L;
    const int sx = uint16_t(sizeX), sy = uint16_t(sizeY);
    Work w;
    int W, Hh;
    BITMAPINFOHEADER ch{};
    const bool colour = colourHeader && colourBits && colourPage;
    if (colour) {
        // The region is widened to whole bytes and gets a margin of 64 pixels on each side. For x1
        // = 10 and x2 = 29, V is 23 and W is 152: 24 pixels from 8 to 31 plus 128. With L = 2 the
        // same sum rounds up to 76.
        const int V = (x2 - x1) + (x1 % 8) + 7 - (x2 % 8);
        W = L == 1 ? V + 129 : (V + L + 128) / L;
        Hh = L == 1 ? y2 - y1 + 129 : (y2 - y1 + L + 128) / L;
        w.colour = static_cast<uint8_t*>(GR_CALLOC(size_t(colourRowBytes(W)) * Hh, 1));
        if (!w.colour) return 1;
        // White fill, so the margins and whatever the page copy does not cover read as background.
        std::memset(w.colour, 255, size_t(colourRowBytes(W)) * Hh);
        int dl, dt;
        const VUMOOCR_AREA_SEL area = grownArea(colourPage, x1 + ox, y1 + oy, x2 + ox, y2 + oy, &dl, &dt);
        // The region's left edge belongs at 64 + x1 % 8 and the copied area starts dl further
        // left. For x1 = 10 and dl = 20 that is 46, or 23 with L = 2.
        const int dx = L == 1 ? 64 + x1 % 8 - dl : (64 + x1 % 8 - dl + L - 1) / L;
        const int dy = L == 1 ? 64 - dt : (64 - dt + L - 1) / L;
        CpColorImageArea(colourPage, &area, dx, dy, &ch, w.colour, W, Hh, L);
    } else {
        W = ceilDiv(sx, L), Hh = ceilDiv(sy, L);
        w.colour = static_cast<uint8_t*>(GR_CALLOC(size_t(colourRowBytes(W)) * Hh, 1));
        if (!w.colour) return 1;
        CpMono2Full(mono, uint16_t(sx), uint16_t(sy), &ch, w.colour, W, Hh, uint32_t(L), 1);
    }
    // The region inside the working image, which has its 64-pixel margin in the mono case too. The
    // right and bottom edges are clamped because the rounded-up sizes could pass the last pixel.
    VUMOOCR_AREA_SEL area;
    area.left = uint16_t((64 + x1 % 8) / L);
    area.top = uint16_t(64 / L);
    area.right = uint16_t(std::min(area.left + ceilDiv(x2 - x1, L), W - 1));
    area.bottom = uint16_t(std::min(area.top + ceilDiv(y2 - y1, L), Hh - 1));
    // Only an unreduced image of exactly the working size can be used in place; it stays the
    // caller's and ownMono stays false.
    if (L == 1 && sx == W && sy == Hh) {
        w.mono = mono;
    } else {
        // Reduced, or (unreduced) copied into the working size so no row is read past its end.
        const int mb = (W + 7) / 8;
        w.mono = static_cast<uint8_t*>(GR_CALLOC(size_t(mb) * Hh, 1));
        if (!w.mono) return 1;
        w.ownMono = true;
        if (L > 1) {
            CpMonoReduce(mono, uint16_t(sx), uint32_t(sy), w.mono, uint32_t(W), uint32_t(Hh), uint32_t(L));
        } else {
            const int sb = (sx + 7) / 8;
            // Copies the part common to both sizes; rows and bytes beyond it keep the zeros of the
            // allocation.
            for (int y = 0; y < std::min(sy, Hh); ++y)
                std::memcpy(w.mono + std::ptrdiff_t(y) * mb, mono + std::ptrdiff_t(y) * sb,
                            size_t(std::min(sb, mb)));
        }
    }
    w.grey = static_cast<uint8_t*>(GR_CALLOC(size_t((W + 3) & ~3) * Hh, 1));
    if (!w.grey) return 1;
    ch.biWidth = W, ch.biHeight = Hh, ch.biBitCount = 24;
    BITMAPINFOHEADER gh{};
    if (!CpFullColor2Gray(&ch, w.colour, &gh, w.grey, 1)) return 8;
    HR_IMAGE_PARAM param;
    // The parameters follow the reduced resolution, not the page's. The setting for k is kept in
    // tenths, so it is divided by 10.
    HrSetImageParam(&param, wdpi, iTbl_NibArea, iTbl_DeltaMin, iTbl_NibKval / 10.0);
    int32_t rc = HrSetImageInfo(&w.info, W, Hh, wdpi, &area, w.colour, w.grey, w.mono, &param);
    int32_t hn = 0, vn = 0;
    HR_RULEDLINE* h = nullptr;
    HR_RULEDLINE* v = nullptr;
    // Each stage runs only if the one before returned 0, while the cleanup below runs in any case.
    // The cell stage gets L as its scale because these lines were found in the reduced image.
    if (rc == 0) rc = ExtractKeisen(&w.info, &hn, &h, &vn, &v);
    if (rc == 0) rc = cellStage(hn, h, vn, v, grid, wdpi, uint32_t(L), result);
    FreeHrRuledLine(h, v);
    if (rc != 0 || grid == &local) FreeGridInfo(grid);
    return rc;
}

extern "C" int32_t KeisenMain(uint8_t* mono, int32_t width, int32_t height, int32_t dpi,
                              const BITMAPINFOHEADER* colourHeader, const uint8_t* colourBits, int32_t mode,
                              const BITMAPINFO* pageHeader, uint64_t packed, int32_t ox, int32_t oy,
                              NKR_RULEDLINE_SEL** horz, int32_t* horzCount, NKR_RULEDLINE_SEL** vert,
                              int32_t* vertCount) {
    // Once these pointers are known to be valid, the outputs are cleared, so every later return
    // leaves either a full result or null arrays with zero counts.
    if (!horz || !horzCount || !vert || !vertCount) return 2;
    *horz = *vert = nullptr;
    *horzCount = *vertCount = 0;
    HR_IMAGE_PARAM param;
    HrSetImageParam(&param, dpi, 5, 10, -0.1);
    if (width <= 0 || height <= 0) return 2;
    const VUMOOCR_AREA_SEL r = unpack(packed);
    // The sums are kept as int: region and offset together may exceed 16 bits.
    const int x1 = r.left + ox, y1 = r.top + oy, x2 = r.right + ox, y2 = r.bottom + oy;
    Work w;
    BITMAPINFOHEADER ch{};
    // The whole image is the default and stays in force when a colour image is given without a
    // page; the other two sources narrow it to the region.
    VUMOOCR_AREA_SEL area{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    // Places the region as the caller's image holds it, 64 pixels in plus its offset within a
    // byte, and clamps it to the image. For r.left = 10 the left edge is 66.
    auto placed = [&] {
        const int left = 64 + r.left % 8;
        return VUMOOCR_AREA_SEL{uint16_t(left), 64, uint16_t(std::min(left + (r.right - r.left), width - 1)),
                                uint16_t(std::min(64 + (r.bottom - r.top), height - 1))};
    };
    const size_t bytes = size_t(colourRowBytes(width)) * height;
    if (colourHeader && colourBits) {
        w.colour = static_cast<uint8_t*>(GR_MALLOC(bytes));
        if (!w.colour) return 1;
        std::memset(w.colour, 255, bytes);
        if (pageHeader) {
            int dl, dt;
            const VUMOOCR_AREA_SEL grown = grownArea(pageHeader, x1, y1, x2, y2, &dl, &dt);
            CpColorImageArea(pageHeader, &grown, 64 + r.left % 8 - dl, 64 - dt, &ch, w.colour, width, height,
                             1);
            area = placed();
        } else {
            CpColor2Full(colourHeader, colourBits, &ch, w.colour, width, height, 1);
        }
    } else if (mode == 3 && mono) {
        w.colour = static_cast<uint8_t*>(GR_MALLOC(bytes));
        if (!w.colour) return 1;
        CpMono2Full(mono, uint16_t(width), uint16_t(height), &ch, w.colour, width, height, 1, 1);
        area = placed();
    } else {
        return 2;
    }
    // The mono image is needed even if the colour image came from elsewhere, since HrSetImageInfo
    // takes both. It is passed on directly and never owned by w.
    if (!mono) return 2;
    ch.biWidth = width, ch.biHeight = height, ch.biBitCount = 24;
    w.grey = static_cast<uint8_t*>(GR_CALLOC(size_t((width + 3) & ~3) * height, 1));
    if (!w.grey) return 1;
    BITMAPINFOHEADER gh{};
    if (!CpFullColor2Gray(&ch, w.colour, &gh, w.grey, 1)) return 8;
    STR_SIZE = dpi <= 100 ? 1 : dpi <= 600 ? 2 : 8;
    SIZEX_ORG = width;
    SIZEY_ORG = height;
    DPI_ORG = dpi;
    int32_t rc = HrSetImageInfo(&w.info, width, height, dpi, &area, w.colour, w.grey, mono, &param);
    int32_t hn = 0, vn = 0;
    HR_RULEDLINE* h = nullptr;
    HR_RULEDLINE* v = nullptr;
    if (rc == 0) rc = ExtractKeisen(&w.info, &hn, &h, &vn, &v);
    // Too few lines for a cell is not an error: the call returns 0 and the outputs stay null.
    if (rc == 0 && hn >= 2 && vn >= 2) {
        // Every line is reported at its position; found at full resolution, the lines keep their
        // coordinates (scale 1).
        for (int i = 0; i < hn; ++i)
            h[i].index = i;
        for (int i = 0; i < vn; ++i)
            v[i].index = i;
        rc = MakeKeisenResult(horzCount, horz, vertCount, vert, uint32_t(hn), h, uint32_t(vn), v, 1);
    }
    FreeHrRuledLine(h, v);
    return rc;
}

// Takes one array, so the horizontal and the vertical lines from KeisenMain need a call each.
extern "C" void FreeKeisen(NKR_RULEDLINE_SEL* lines) {
    FreeKeisenResult(lines);
}

extern "C" int32_t CellMain(const NKR_RULEDLINE_SEL* horz, int32_t horzCount, const NKR_RULEDLINE_SEL* vert,
                            int32_t vertCount, HYOUALL* result, CELL_GRID_INFO* grid) {
    uint32_t hn = 0, vn = 0;
    HR_RULEDLINE* h = nullptr;
    HR_RULEDLINE* v = nullptr;
    if (ConvertRuledLineRev(horzCount, horz, vertCount, vert, &hn, &h, &vn, &v)) return 1;
    int32_t cellCount = 0, frameCount = 0;
    HR_CELL* cells = nullptr;
    NKR_CORNER_SEL* frames = nullptr;
    // The line records come without a page resolution here, so the default one is used. The grid
    // is filled for the caller, who releases it with FreeGrid.
    int32_t rc = ExtractCell(int32_t(hn), h, int32_t(vn), v, &cellCount, &cells, &frameCount, &frames, grid,
                             uint16_t(iTbl_DefaultDpi));
    // The result is optional; without it the caller gets only the grid. Lines come at full
    // resolution, hence scale 1.
    if (rc == 0 && result)
        rc = MakeHyouResult(result, cellCount, cells, hn, h, int32_t(vn), v, frameCount, frames, grid, 1);
    FreeHrRuledLine(h, v);
    FreeHrCell(cellCount, cells);
    FreeHrCorner(frameCount, frames);
    return rc;
}

extern "C" void FreeGrid(CELL_GRID_INFO* grid) {
    FreeGridInfo(grid);
}
