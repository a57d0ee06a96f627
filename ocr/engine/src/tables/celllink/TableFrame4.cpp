// Table frames of a candidate area from the variant-4 table call, with their cells' line links as
// line numbers over all frames of the call.
#include "tables/celllink/TableFrame4.h"

#include "glyphread/Memory.h"
#include "tables/celllink/CellLink4.h"

#include <cstring>

namespace {

// A null or empty source is a success that leaves *to null, so false means that memory ran out.
// Pointers inside the copied elements still point into the source.
template <typename T> bool copyArray(const T* from, int32_t n, T** to) {
    *to = nullptr;
    if (!from || n <= 0) return true;
    *to = static_cast<T*>(GR_MALLOC(sizeof(T) * size_t(n)));
    if (!*to) return false;
    std::memcpy(*to, from, sizeof(T) * size_t(n));
    return true;
}

// The frame f must arrive zeroed: cellCount is counted up from there, and after a failure the
// partly filled frame is left for FreeTableFrame4 to release.
bool copyFrame(const NKRTABLE4& t, TABLEFRAME4& f) {
    f.status = 1;
    f.number = t.index;
    f.area = t.area;
    if (!copyArray(t.cells, t.cellCount, &f.cells)) return false;
    for (int32_t i = 0; f.cells && i < t.cellCount; ++i) {
        // The byte copy brought the source's inner pointer along. It is cleared before cellCount
        // takes in the cell, so FreeTableFrame4, which stops at cellCount, does not free the table
        // call's memory when a later copy fails.
        f.cells[i].inner = nullptr;
        ++f.cellCount;
        if (!copyArray(t.cells[i].inner, t.cells[i].innerCount, &f.cells[i].inner)) return false;
        if (!f.cells[i].inner) f.cells[i].innerCount = 0;
    }
    const int32_t lines = t.horizontalCount + t.verticalCount;
    if (lines > 0) {
        f.lines = static_cast<VUMOOCR_RULEDLINE4*>(GR_MALLOC(sizeof(VUMOOCR_RULEDLINE4) * size_t(lines)));
        if (!f.lines) return false;
        if (t.horizontalCount > 0)
            std::memcpy(f.lines, t.horizontal, sizeof(VUMOOCR_RULEDLINE4) * size_t(t.horizontalCount));
        // With 3 horizontal and 2 vertical lines, the vertical ones land at indexes 3 and 4.
        if (t.verticalCount > 0)
            std::memcpy(f.lines + t.horizontalCount, t.vertical,
                        sizeof(VUMOOCR_RULEDLINE4) * size_t(t.verticalCount));
        f.lineCount = lines;
    }
    if (!copyArray(t.corners, t.cornerCount, &f.corners)) return false;
    f.cornerCount = f.corners ? t.cornerCount : 0;
    return true;
}

// The number of the first line of all frames whose record equals the linked line: frame 0's lines
// are 1 to n0, the next frame's start at n0 + 2, one number left free after each frame.
int32_t lineNumber(const NKRHYOUALL4& wrapper, int32_t link, bool horizontal, const TABLEFRAME4* frames,
                   int32_t count) {
    const VUMOOCR_RULEDLINE4* l = kk4ResolveLineLink(&wrapper, link, horizontal ? 1 : 0);
    if (!l) return 0;
    int32_t base = 0;
    for (int32_t f = 0; f < count; ++f) {
        // With 5 lines in frame 0, base is 6 for frame 1, so its first line gets number 7. Whole
        // records are compared, so the lines must not have been moved yet.
        for (int32_t i = 0; i < frames[f].lineCount; ++i)
            if (std::memcmp(&frames[f].lines[i], l, sizeof *l) == 0) return base + i + 1;
        base += frames[f].lineCount + 1;
    }
    return 0;
}

void moveArea(VUMOOCR_AREA& a, int32_t dx, int32_t dy) {
    // An area of four zeros is left alone and still reads as zero after the move. Other sums are
    // cut to 16 bits, so a negative offset must not exceed the coordinate.
    if (!a.left && !a.top && !a.right && !a.bottom) return;
    a.left = uint16_t(a.left + dx), a.right = uint16_t(a.right + dx);
    a.top = uint16_t(a.top + dy), a.bottom = uint16_t(a.bottom + dy);
}

// Unlike moveArea, this shifts four zeros too.
void moveSegment(VUMOOCR_AREA& a, int32_t dx, int32_t dy) {
    a.left = uint16_t(a.left + dx), a.right = uint16_t(a.right + dx);
    a.top = uint16_t(a.top + dy), a.bottom = uint16_t(a.bottom + dy);
}

} // namespace

extern "C" {

void FreeTableFrame4(int32_t count, TABLEFRAME4* frames) {
    for (int32_t i = 0; frames && i < count; ++i) {
        TABLEFRAME4& f = frames[i];
        for (int32_t j = 0; f.cells && j < f.cellCount; ++j)
            GR_FREE(f.cells[j].inner);
        GR_FREE(f.cells);
        GR_FREE(f.lines);
        GR_FREE(f.corners);
    }
    GR_FREE(frames);
}

int32_t SetTableFrame4(int32_t* count, TABLEFRAME4** frames, VUMOOCR_AREA, int32_t,
                       const NKRHYOUALL4* wrapper) {
    *count = 0;
    *frames = nullptr;
    if (!wrapper->tables || wrapper->tableCount <= 0) return 1;
    // Zeroed memory lets FreeTableFrame4 run over the full tableCount after a failure: frames not
    // reached yet have zero counts and null arrays.
    auto* out = static_cast<TABLEFRAME4*>(GR_CALLOC(size_t(wrapper->tableCount), sizeof(TABLEFRAME4)));
    if (!out) return 0;
    for (int32_t t = 0; t < wrapper->tableCount; ++t)
        if (!copyFrame(wrapper->tables[t], out[t])) {
            FreeTableFrame4(wrapper->tableCount, out);
            return 0;
        }
    // This needs a second pass because lineNumber searches the lines of all frames, which must be
    // complete by then. Links 1 and 3 are resolved as horizontal lines; a link that finds no line
    // becomes 0.
    for (int32_t t = 0; t < wrapper->tableCount; ++t)
        for (int32_t i = 0; i < out[t].cellCount; ++i)
            for (int k = 0; k < 4; ++k)
                out[t].cells[i].lines[k] = lineNumber(*wrapper, out[t].cells[i].lines[k], k == 1 || k == 3,
                                                      out, wrapper->tableCount);
    *frames = out;
    *count = wrapper->tableCount;
    return 1;
}

// The shift is done in place, so a second call adds to the first. Line links are numbers, not
// coordinates, and stay valid.
void MoveTableFrame4(TABLEFRAME4* frames, int32_t count, int32_t dx, int32_t dy) {
    for (int32_t f = 0; f < count; ++f) {
        TABLEFRAME4& t = frames[f];
        moveArea(t.area, dx, dy);
        for (int32_t i = 0; i < t.cellCount; ++i) {
            moveArea(t.cells[i].area, dx, dy);
            moveArea(t.cells[i].area2, dx, dy);
            for (int32_t j = 0; t.cells[i].inner && j < t.cells[i].innerCount; ++j)
                moveArea(t.cells[i].inner[j], dx, dy);
        }
        for (int32_t i = 0; i < t.lineCount; ++i)
            moveSegment(t.lines[i].segment, dx, dy);
        for (int32_t i = 0; i < t.cornerCount; ++i) {
            moveArea(t.corners[i].area, dx, dy);
            for (VUMOOCR_AREA& arm : t.corners[i].arms)
                moveSegment(arm, dx, dy);
        }
    }
}

} // extern "C"
