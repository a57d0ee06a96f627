// A table module scripted by the test: TableMain, TableMain2, FreeHYOUALL and FreeGrid bound by name,
// recording what they were handed and answering a code and a result built from a table truth (cell
// rectangles in area pixels, turned into the padded image's coordinates).
#pragma once

#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "modules/LinkedModules.h"
#include "tables/TableResult.h"
#include "tables/pipeline/PipelineRecords.h"
#include "tables/sel/HyouRecords.h"

#include <array>
#include <cstring>
#include <vector>

namespace scripted {

// Lets a test decide what the table module answers and look at what the engine handed it. Creating
// a Bound resets gCall and gScript and registers the four functions below under the module's
// names; the test then fills gScript, runs the engine and reads gCall. Both main functions go
// through record and then answer, and freeHyouall releases the arrays that answer allocates. The
// state is global, so two Bound objects must not overlap.
struct Call {
    int calls = 0;
    int gridCalls = 0;
    int freeGridCalls = 0;
    int width = 0, height = 0, mode = -1, level = -1;
    bool colourGiven = false;
    std::vector<uint8_t> padded; // the first image as handed in
};

// What the module answers: a code and, for code 0, one table per entry of `tables`, each a list of
// cells side by side given as (left, top, right, bottom) in padded-image pixels.
struct Script {
    // With a non-zero code the tables are ignored and the result stays zeroed; code 0 with no
    // tables is a success that found nothing.
    int32_t code = 0;
    // Each inner list needs at least one cell, ordered left to right, because answer takes the
    // table's left and top from the first cell and its right and bottom from the last.
    std::vector<std::vector<std::array<uint16_t, 4>>> tables;
};

inline Call gCall;
inline Script gScript;

inline HYOUALL answer() {
    HYOUALL all{};
    if (gScript.code != 0 || gScript.tables.empty()) return all;
    all.hyou_count = int32_t(gScript.tables.size());
    all.hyou = static_cast<HYOU_SEL*>(GR_CALLOC(gScript.tables.size(), sizeof(HYOU_SEL)));
    for (size_t t = 0; t < gScript.tables.size(); ++t) {
        const auto& cells = gScript.tables[t];
        HYOU_SEL& h = all.hyou[t];
        const uint16_t l = cells.front()[0], top = cells.front()[1], r = cells.back()[2], b = cells.back()[3];
        h.yoko_count = 2;
        h.yoko = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(2, sizeof(NKR_RULEDLINE_SEL)));
        h.yoko[0] = {l, top, r, top, 0, 1.0f};
        h.yoko[1] = {l, b, r, b, 0, 1.0f};
        // Neighbouring cells share a rule, so n cells have n + 1 vertical lines: two cells give
        // three.
        h.tate_count = int32_t(cells.size() + 1);
        h.tate = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(cells.size() + 1, sizeof(NKR_RULEDLINE_SEL)));
        h.waku_count = int32_t(cells.size());
        h.waku = static_cast<WAKU_SEL*>(GR_CALLOC(cells.size(), sizeof(WAKU_SEL)));
        for (size_t c = 0; c < cells.size(); ++c) {
            h.tate[c] = {cells[c][0], top, cells[c][0], b, 0, 1.0f};
            WAKU_SEL& w = h.waku[c];
            // The cell box lies one pixel inside its rules: a cell from 10 to 50 becomes 11 to 49.
            w.sx = uint16_t(cells[c][0] + 1);
            w.sy = uint16_t(cells[c][1] + 1);
            w.ex = uint16_t(cells[c][2] - 1);
            w.ey = uint16_t(cells[c][3] - 1);
            // Rule indexes go left, top, right, bottom; left and right index tate, top and bottom
            // index yoko, so cell 1 gets 1, 0, 2, 1.
            w.line_idx[0] = int32_t(c);
            w.line_idx[1] = 0;
            w.line_idx[2] = int32_t(c + 1);
            w.line_idx[3] = 1;
        }
        h.tate[cells.size()] = {r, top, r, b, 0, 1.0f};
        h.corner_count = 1;
        h.corner = static_cast<NKR_CORNER_SEL*>(GR_CALLOC(1, sizeof(NKR_CORNER_SEL)));
        NKR_CORNER_SEL& k = h.corner[0];
        k.left = l;
        k.top = top;
        k.right = r;
        k.bottom = b;
        k.topLine = 0;
        k.bottomLine = 1;
        k.leftLine = 0;
        k.rightLine = int32_t(cells.size());
        const uint16_t arms[4][4] = {{l, top, r, top}, {r, top, r, b}, {l, b, r, b}, {l, top, l, b}};
        std::memcpy(k.topRect, arms[0], 8);
        std::memcpy(k.rightRect, arms[1], 8);
        std::memcpy(k.bottomRect, arms[2], 8);
        std::memcpy(k.leftRect, arms[3], 8);
        all.waku_total += h.waku_count;
        all.yoko_total += h.yoko_count;
        all.tate_total += h.tate_count;
    }
    return all;
}

inline void record(const uint8_t* page, int w, int h, int mode, const void* colour, int level) {
    ++gCall.calls;
    gCall.width = w;
    gCall.height = h;
    gCall.mode = mode;
    gCall.level = level;
    gCall.colourGiven = colour != nullptr;
    // A row is taken as w / 8 bytes, so the width has to be a multiple of 8 for the copy to cover
    // the image: 64 x 32 copies 256 bytes.
    gCall.padded.assign(page, page + size_t(w / 8) * size_t(h));
}

inline int32_t tableMain(const uint8_t* page, uint8_t*, int16_t w, int16_t h, int16_t, int16_t,
                         HYOUALL* result, int32_t mode, const void* colour, const void*, const char*,
                         uint16_t, uint16_t, int16_t, int32_t level) {
    record(page, w, h, mode, colour, level);
    *result = answer();
    return gScript.code;
}

// The grid argument is left untouched; gridCalls rises together with calls, so calls minus
// gridCalls is the number of tableMain calls.
inline int32_t tableMain2(uint8_t* page, uint8_t*, int32_t w, int32_t h, int32_t, int32_t, HYOUALL* result,
                          int32_t mode, const BITMAPINFOHEADER* colour, const uint8_t*, uint8_t*, int32_t,
                          int32_t, int32_t, int32_t level, CELL_GRID_INFO*, const BITMAPINFO*, uint64_t,
                          int32_t, int32_t) {
    ++gCall.gridCalls;
    record(page, w, h, mode, colour, level);
    *result = answer();
    return gScript.code;
}

// The struct comes by value, so the caller's copy keeps its old pointers after the arrays are
// gone. The inner arrays go first since they are reached through hyou.
inline void freeHyouall(HYOUALL all) {
    for (int32_t t = 0; all.hyou && t < all.hyou_count; ++t) {
        GR_FREE(all.hyou[t].yoko);
        GR_FREE(all.hyou[t].tate);
        GR_FREE(all.hyou[t].waku);
        GR_FREE(all.hyou[t].corner);
    }
    GR_FREE(all.hyou);
}

inline void freeGrid(CELL_GRID_INFO*) {
    ++gCall.freeGridCalls;
}

// Binds the scripted entries for the lifetime of the object, the linked module's entries afterwards.
struct Bound {
    Bound() {
        using glyphread::compat::bindModuleFunction;
        using glyphread::compat::Module;
        using glyphread::compat::toFarProc;
        gCall = Call{};
        gScript = Script{};
        bindModuleFunction(Module::Table, "TableMain", toFarProc(tableMain));
        bindModuleFunction(Module::Table, "TableMain2", toFarProc(tableMain2));
        bindModuleFunction(Module::Table, "FreeHYOUALL", toFarProc(freeHyouall));
        bindModuleFunction(Module::Table, "FreeGrid", toFarProc(freeGrid));
    }
    ~Bound() {
        // Clearing comes first: done after the rebinding, it would drop the linked module's
        // entries too.
        glyphread::compat::clearModuleBindings();
        glyphread::modules::bindLinkedModules();
    }
};

} // namespace scripted
