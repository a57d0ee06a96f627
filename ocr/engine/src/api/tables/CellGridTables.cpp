// Table domains of a colour layout from the table module's cell grid of one table area and the
// geometry of the same elements (the first table of the area's colour table result).
//
// Reading of the grid records: a grid cell's table number is its area index (the table it belongs
// to), its corner number its table-block index, and the grid's corners are its table blocks; a grid
// line's used flag is its valid word, its grid x its first column and its grid y its first row.
#include "api/tables/CellGridTables.h"

#include "colour/recognize/ColourTableFigure.h"
#include "colour/recognize/ColourTableResult.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/recognize/TableFrames.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

VUMOOCR_AREA moved(VUMOOCR_AREA a, int32_t dx, int32_t dy) {
    return VUMOOCR_AREA{uint16_t(a.left + dx), uint16_t(a.top + dy), uint16_t(a.right + dx),
                        uint16_t(a.bottom + dy)};
}

template <typename T> T* make() {
    return static_cast<T*>(GR_CALLOC(1, sizeof(T)));
}

// Appends p unless listed; false when memory runs out.
template <typename T> bool addOnce(T*** list, uint32_t* count, T* p) {
    for (uint32_t i = 0; i < *count; ++i)
        if ((*list)[i] == p) return true;
    auto** grown = static_cast<T**>(GR_REALLOC(*list, sizeof(T*) * (size_t(*count) + 1)));
    if (!grown) return false;
    grown[(*count)++] = p;
    *list = grown;
    return true;
}

// Everything built for one call; what no domain took is freed at the end, all of it on failure.
struct Build {
    std::vector<tagRuledLineColor*> hLines, vLines; // by grid line index, null for unused slots
    std::vector<tagCellColor*> cells;
    std::vector<tagCornerColor*> corners;
    std::vector<tagDomainColor*> domains;

    ~Build() {
        for (tagDomainColor* d : domains)
            freeDomain(d);
        for (tagCornerColor* k : corners)
            if (k) {
                GR_FREE(k->cells);
                GR_FREE(k->lines);
                GR_FREE(k);
            }
        for (tagCellColor* c : cells)
            if (c) {
                GR_FREE(c->excluded);
                GR_FREE(c->domains);
                GR_FREE(c);
            }
        for (auto* list : {&hLines, &vLines})
            for (tagRuledLineColor* l : *list)
                freeTableLine(l);
    }
    // The domain's own arrays and image; its records are freed through the lists above.
    static void freeDomain(tagDomainColor* d) {
        if (!d) return;
        GR_FREE(d->corners);
        GR_FREE(d->lines);
        GR_FREE(d->cells);
        if (d->textImage) {
            GR_FREE(d->textImage->bits);
            GR_FREE(d->textImage);
        }
        GR_FREE(d);
    }
};

tagRuledLineColor* convertGridRuledLine(const tagRuledLineColor& g, int32_t dx, int32_t dy) {
    auto* l = make<tagRuledLineColor>();
    if (!l) return nullptr;
    l->x1 = uint16_t(g.x1 + dx), l->x2 = uint16_t(g.x2 + dx);
    l->y1 = uint16_t(g.y1 + dy), l->y2 = uint16_t(g.y2 + dy);
    l->style = g.style;
    l->thickness = g.thickness;
    l->lineNo = g.lineNo;
    l->direction = g.direction;
    l->color = g.color;
    return l;
}

tagCellColor* convertGridCell(const tagCellColor& g, int32_t dx, int32_t dy) {
    auto* c = make<tagCellColor>();
    if (!c) return nullptr;
    c->area = moved(g.area, dx, dy);
    c->kind = g.kind;
    c->fill = g.fill;
    if (g.excluded && g.excludedCount > 0) {
        c->excluded = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * size_t(g.excludedCount)));
        if (!c->excluded) {
            GR_FREE(c);
            return nullptr;
        }
        for (int16_t i = 0; i < g.excludedCount; ++i)
            c->excluded[i] = moved(g.excluded[i], dx, dy);
        c->excludedCount = g.excludedCount;
    }
    return c;
}

tagCornerColor* convertGridCorner(const tagCornerColor& g, int32_t dx, int32_t dy) {
    auto* k = make<tagCornerColor>();
    if (!k) return nullptr;
    k->area = moved(g.area, dx, dy);
    k->attributeByte = g.attributeByte;
    k->attribute = g.attribute;
    k->origin = g.origin;
    k->thickness = g.thickness;
    k->lineColor = g.lineColor;
    k->fillColor = g.fillColor;
    return k;
}

// Lines of one direction: the geometry's lines go, in order, to the grid lines in use.
bool convertLines(std::vector<tagRuledLineColor*>& out, const CELL_GRID_LINE* grid, int32_t n,
                  tagRuledLineColor* const* geometry, uint32_t geometryCount, int32_t dx, int32_t dy) {
    out.assign(size_t(n > 0 ? n : 0), nullptr);
    uint32_t next = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!grid[i].valid) continue;
        if (next >= geometryCount || !geometry[next]) return false;
        if (!(out[size_t(i)] = convertGridRuledLine(*geometry[next++], dx, dy))) return false;
    }
    return true;
}

tagRuledLineColor* lineAt(const std::vector<tagRuledLineColor*>& lines, int32_t i) {
    return i >= 0 && size_t(i) < lines.size() ? lines[size_t(i)] : nullptr;
}

// The corner's side lines among its listed lines: leftmost and rightmost vertical, topmost and
// bottommost horizontal by grid position, the first listed of equals winning.
void findCornerLine(tagCornerColor* k, const CELL_GRID_INFO& grid, const Build& b) {
    auto gridValue = [&](tagRuledLineColor* l, bool vertical, int32_t* value) {
        const std::vector<tagRuledLineColor*>& list = vertical ? b.vLines : b.hLines;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == l) {
                *value = vertical ? grid.vertLineGrid[i].column1 : grid.horzLineGrid[i].row1;
                return true;
            }
        return false;
    };
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    for (uint32_t i = 0; i < k->lineCount; ++i) {
        tagRuledLineColor* l = k->lines[i];
        int32_t v = 0;
        if (gridValue(l, true, &v)) {
            if (!k->leftLine || v < left) k->leftLine = l, left = v;
            if (!k->rightLine || v > right) k->rightLine = l, right = v;
        } else if (gridValue(l, false, &v)) {
            if (!k->topLine || v < top) k->topLine = l, top = v;
            if (!k->bottomLine || v > bottom) k->bottomLine = l, bottom = v;
        }
    }
}

int32_t tableOf(const CELL_GRID_INFO& grid, size_t cell) {
    return grid.cellGrid[cell].areaIndex;
}

int32_t cornerOf(const CELL_GRID_INFO& grid, size_t cell) {
    return grid.cellGrid[cell].tableIndex;
}

// Corners, lines and cells of domain j; false when memory runs out.
bool linkCornerWithDomain(tagDomainColor* d, int32_t j, const CELL_GRID_INFO& grid, Build& b) {
    bool first = true;
    for (size_t c = 0; c < b.corners.size(); ++c) {
        tagCornerColor* k = b.corners[c];
        if (k->cellCount == 0) continue;
        bool all = true;
        for (size_t i = 0; i < b.cells.size() && all; ++i)
            if (cornerOf(grid, i) == int32_t(c)) all = tableOf(grid, i) == j;
        if (!all) continue;
        if (!addOnce(&d->corners, &d->cornerCount, k)) return false;
        k->owner = d;
        if (first) {
            d->area = k->area;
            first = false;
        } else {
            d->area.left = std::min(d->area.left, k->area.left);
            d->area.top = std::min(d->area.top, k->area.top);
            d->area.right = std::max(d->area.right, k->area.right);
            d->area.bottom = std::max(d->area.bottom, k->area.bottom);
        }
        for (uint32_t i = 0; i < k->lineCount; ++i) {
            // A line shared with another table stays with the first, so that it is released once.
            if (k->lines[i]->owner && k->lines[i]->owner != d) continue;
            if (!addOnce(&d->lines, &d->lineCount, k->lines[i])) return false;
            k->lines[i]->owner = d;
        }
        for (uint32_t i = 0; i < k->cellCount; ++i) {
            if (!addOnce(&d->cells, &d->cellCount, k->cells[i])) return false;
            k->cells[i]->owner = d;
        }
    }
    return true;
}

// Tables named by cells whose parent is a cell with nested tables hang under that cell.
bool createGridTree(const CELL_GRID_INFO& grid, Build& b) {
    for (size_t p = 0; p < b.cells.size(); ++p) {
        if (!grid.cellGrid[p].hasChild) continue;
        tagCellColor* parent = b.cells[p];
        for (size_t i = 0; i < b.cells.size(); ++i) {
            if (i == p || grid.cellGrid[i].parent != int32_t(p)) continue;
            tagDomainColor* d = b.cells[i]->owner;
            // A table never hangs under one of its own cells.
            if (!d || d == parent->owner) continue;
            if (!addOnce(&parent->domains, &parent->domainCount, d)) return false;
            d->owner = parent;
        }
    }
    return true;
}

bool build(Build& b, tagCellColor* page, const uint8_t* bits, int32_t rowBytes, int32_t rows, int32_t dx,
           int32_t dy, CELL_GRID_INFO& grid, const NKRHYOU_COLOR& geo) {
    // 1. Grid positions into the page.
    for (int32_t k = 0; grid.rowY && k < grid.rowCount; ++k)
        grid.rowY[k] += dy;
    for (int32_t k = 0; grid.columnX && k < grid.columnCount; ++k)
        grid.columnX[k] += dx;
    // 2, 3. Lines.
    if (!convertLines(b.hLines, grid.horzLineGrid, grid.horzLineCount, geo.hLines, geo.hLineCount, dx, dy) ||
        !convertLines(b.vLines, grid.vertLineGrid, grid.vertLineCount, geo.vLines, geo.vLineCount, dx, dy))
        return false;
    // 4. Cells and corners.
    const int32_t cellCount = grid.cellGrid ? grid.cellCount : 0;
    if (cellCount > 0 && (uint32_t(cellCount) > geo.cellCount || !geo.cells)) return false;
    for (int32_t i = 0; i < cellCount; ++i) {
        b.cells.push_back(nullptr);
        if (!geo.cells[i] || !(b.cells.back() = convertGridCell(*geo.cells[i], dx, dy))) return false;
    }
    const int32_t cornerCount = grid.tables ? grid.tableCount : 0;
    if (cornerCount > 0 && (uint32_t(cornerCount) > geo.cornerCount || !geo.corners)) return false;
    for (int32_t i = 0; i < cornerCount; ++i) {
        b.corners.push_back(nullptr);
        if (!geo.corners[i] || !(b.corners.back() = convertGridCorner(*geo.corners[i], dx, dy))) return false;
    }
    // 5. One table domain per table number.
    int32_t tables = 0;
    for (int32_t i = 0; i < cellCount; ++i)
        tables = std::max(tables, tableOf(grid, size_t(i)) + 1);
    for (int32_t j = 0; j < tables; ++j) {
        b.domains.push_back(make<tagDomainColor>());
        tagDomainColor* d = b.domains.back();
        if (!d) return false;
        d->kind = 1;
        if (!(d->textImage = getCutImage(bits, rowBytes, rows))) return false;
    }
    // 6. Cell sides.
    for (int32_t i = 0; i < cellCount; ++i) {
        const CELL_GRID_IDX& g = grid.cellGrid[i];
        tagCellColor* c = b.cells[size_t(i)];
        c->leftLine = lineAt(b.vLines, g.leftLine);
        c->topLine = lineAt(b.hLines, g.topLine);
        c->rightLine = lineAt(b.vLines, g.rightLine);
        c->bottomLine = lineAt(b.hLines, g.bottomLine);
    }
    // 7. Corner cells, up to the first corner without one.
    for (size_t k = 0; k < b.corners.size(); ++k) {
        tagCornerColor* corner = b.corners[k];
        for (int32_t i = 0; i < cellCount; ++i)
            if (cornerOf(grid, size_t(i)) == int32_t(k)) {
                if (!addOnce(&corner->cells, &corner->cellCount, b.cells[size_t(i)])) return false;
                b.cells[size_t(i)]->corner = corner;
            }
        if (corner->cellCount == 0) break;
    }
    // 8. Corner lines and side lines.
    for (tagCornerColor* k : b.corners) {
        for (uint32_t i = 0; i < k->cellCount; ++i) {
            tagCellColor* c = k->cells[i];
            for (tagRuledLineColor* l : {c->leftLine, c->topLine, c->rightLine, c->bottomLine})
                if (l && !addOnce(&k->lines, &k->lineCount, l)) return false;
        }
        findCornerLine(k, grid, b);
        for (uint32_t i = 0; i < k->lineCount; ++i)
            if (!appendRelatedCorner(k->lines[i], k)) return false;
    }
    // 9, 10. Domains and nesting.
    for (int32_t j = 0; j < tables; ++j)
        if (!linkCornerWithDomain(b.domains[size_t(j)], j, grid, b)) return false;
    if (!createGridTree(grid, b)) return false;
    // 11. The top-level tables join the page; tables with no corner are not kept.
    uint32_t top = 0;
    for (tagDomainColor* d : b.domains)
        if (!d->owner && d->cornerCount > 0) ++top;
    if (top > 0) {
        auto** grown = static_cast<tagDomainColor**>(
            GR_REALLOC(page->domains, sizeof(tagDomainColor*) * (size_t(page->domainCount) + top)));
        if (!grown) return false;
        page->domains = grown;
    }
    for (tagDomainColor* d : b.domains)
        if (!d->owner && d->cornerCount > 0) {
            d->owner = page;
            page->domains[page->domainCount++] = d;
        }
    return true;
}

// After a successful build: what a domain took leaves the build's lists; the rest stays to be freed.
void handOver(Build& b, tagCellColor* page, uint32_t before) {
    // Kept are the tables the page reaches; tables hanging under one another in a ring are not.
    std::set<tagDomainColor*> reached;
    std::vector<tagDomainColor*> todo(page->domains + before, page->domains + page->domainCount);
    while (!todo.empty()) {
        tagDomainColor* d = todo.back();
        todo.pop_back();
        if (!reached.insert(d).second) continue;
        for (uint32_t i = 0; i < d->cellCount; ++i)
            for (uint32_t k = 0; k < d->cells[i]->domainCount; ++k)
                todo.push_back(d->cells[i]->domains[k]);
    }
    auto kept = [&](tagDomainColor* d) { return d && reached.count(d) > 0; };
    for (tagDomainColor*& d : b.domains)
        if (kept(d)) d = nullptr;
    for (tagCornerColor*& k : b.corners)
        if (k && kept(k->owner)) k = nullptr;
    for (tagCellColor*& c : b.cells)
        if (c && kept(c->owner)) c = nullptr;
    for (auto* list : {&b.hLines, &b.vLines})
        for (tagRuledLineColor*& l : *list)
            if (l && kept(l->owner)) l = nullptr;
    // A kept line may name a corner that is about to be freed: it leaves the line's list.
    for (tagCornerColor* gone : b.corners) {
        if (!gone) continue;
        for (uint32_t i = 0; i < gone->lineCount; ++i) {
            tagRuledLineColor* l = gone->lines[i];
            uint32_t n = 0;
            for (uint32_t r = 0; r < l->cornerCount; ++r)
                if (l->corners[r] != gone) l->corners[n++] = l->corners[r];
            l->cornerCount = n;
        }
    }
}

} // namespace

extern "C" {

int appendTableByCellGridResult(tagCellColor* page, const uint8_t* bits, int32_t rowBytes, int32_t rows,
                                int32_t ox, int32_t oy, CELL_GRID_INFO grid, NKRHYOUALL_COLOR result) {
    if (!page) return 0;
    if (grid.cellCount <= 0 || !grid.cellGrid) return 1;
    if (!result.tables || result.tableCount <= 0) return 0;
    const uint32_t before = page->domainCount;
    Build b;
    if (!build(b, page, bits, rowBytes, rows, ox, oy, grid, result.tables[0])) {
        page->domainCount = before; // the page's list changes only with the last step
        return 0;
    }
    handOver(b, page, before);
    return 1;
}

uint32_t CallNewTableExtract(const BITMAPINFO* colour, const VUMOOCR_IMAGE* image, VUMOOCR_PROGRESS progress,
                             tagCellColor* layout, int32_t* cancel, KK_CUTIMAGELIST* cutImages,
                             const COLOUR_LAYOUT_PARAM* options, VUMOOCR_AREA** stamps) {
    VUMOOCR_IMAGE binary = *image;
    binary.area = layout->area;
    binary.outAreas = layout->excluded;
    binary.outAreaCount = uint16_t(layout->excludedCount > 0 ? layout->excludedCount : 0);
    COLOUR_LAYOUT_PARAM params{};
    if (options) params = *options;
    params.progress = progress;
    const uint32_t word = ocr_tablefigure_color(colour, &binary, &params, layout, cancel, cutImages, nullptr,
                                                stamps, TABLE_PASS_GRID);
    if (word != 0 && (word & 0xFFFF) != 8) return word;
    if (*cancel == 0) *cancel = callbackTableFigure(progress, layout);
    return 0;
}

} // extern "C"
