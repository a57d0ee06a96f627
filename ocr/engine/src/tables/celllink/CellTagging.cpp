// Cell tagging of form tables: header, input and mixed cells, the input cells' links to their row and
// column headers, and the row and column numbers of the cells of black-and-white table frames.
#include "tables/celllink/CellTagging.h"
#include "api/segment/DocDirection.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "tables/celllink/TableFrame4.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Matches the five-slot rowHeaders and columnHeaders arrays that receive the links. Raising it
// alone has no effect, since the copy loops below stop at 5 as well.
constexpr int kMaxLinks = 5;
// A frame or colour table above this count is refused with code 14 before a cell is touched.
constexpr int32_t kMaxCells = 5999;

// Area edges are inclusive, so left 10 and right 19 give a width of 10.
int width(const VUMOOCR_AREA& a) {
    return a.right - a.left + 1;
}
int height(const VUMOOCR_AREA& a) {
    return a.bottom - a.top + 1;
}

// The cells of one table as the header walks see them: border line identities (0 for none), areas,
// which cells are headers and which ones look for headers.
struct WalkTable {
    // The vectors run in parallel, one entry per cell. The maps hold positions in them, so index()
    // has to run once after they are filled and before a walk starts.
    std::vector<VUMOOCR_AREA> area;
    std::vector<int64_t> left, top, right, bottom;
    std::vector<char> header, wantsLinks;
    // Cells by their bottom line and by their right line, and by their top and left lines.
    std::unordered_map<int64_t, std::vector<int>> byBottom, byRight, byTop, byLeft;

    // Positions are appended in ascending order, so a walk that takes the first match takes the
    // cell that comes first in the table.
    void index() {
        for (int i = 0; i < int(area.size()); ++i) {
            byBottom[bottom[i]].push_back(i);
            byRight[right[i]].push_back(i);
            byTop[top[i]].push_back(i);
            byLeft[left[i]].push_back(i);
        }
    }
    const std::vector<int>& cellsWith(const std::unordered_map<int64_t, std::vector<int>>& m,
                                      int64_t id) const {
        // An unknown line yields this shared empty list, which lets callers loop without a check
        // and keeps the lookup from inserting into the map.
        static const std::vector<int> none;
        const auto it = m.find(id);
        return it == m.end() ? none : it->second;
    }
};

// Column headers of cell s, nearest first.
std::vector<int> columnHeaders(const WalkTable& t, int s) {
    // Two stages. The first climbs through cells with the same left and right lines, passing over
    // data cells until it meets headers and then collecting the run of headers. The second goes on
    // from the last cell reached, through wider headers that span it.
    std::vector<int> links;
    const int n = int(t.area.size());
    int cur = s, prev = -1;
    bool endedOnHeader = true;
    // No more steps than cells, so line numbers that lead round in a circle cannot keep the walk
    // running.
    for (int step = 0; step < n; ++step) {
        int found = -1;
        // The cell above is one whose bottom line is this cell's top line. Leaving out s and prev
        // stops the walk from stepping straight back.
        for (int c : t.cellsWith(t.byBottom, t.top[cur]))
            if (c != s && c != prev && t.left[c] == t.left[cur] && t.right[c] == t.right[cur]) {
                found = c;
                break;
            }
        if (found < 0) break;
        if (t.header[found]) {
            // At five links the collecting stops but the climb goes on, because the second stage
            // starts from where the climb ends.
            if (int(links.size()) < kMaxLinks) links.push_back(found);
        } else if (!links.empty()) {
            // A data cell above collected headers belongs to another block, so the headers found
            // so far are final and the spanning stage is skipped.
            endedOnHeader = false;
            break;
        }
        prev = cur;
        cur = found;
    }
    if (!links.empty() && !endedOnHeader) return links;
    for (int pass = 0; pass < n; ++pass) {
        int accepted = -1;
        bool stop = false;
        for (int c : t.cellsWith(t.byBottom, t.top[cur])) {
            if (c == cur || c == s) continue;
            // The candidate must cover the current cell sideways, with 10 pixels of tolerance at
            // each edge. For a cell at 200 to 299, a candidate from 100 to 299 passes, while one
            // starting at 211 does not.
            if (!(t.area[c].right >= t.area[cur].right - 10 && t.area[c].left <= t.area[cur].left + 10))
                continue;
            // A covering data cell ends the search, even if a header that also fits comes later in
            // the list.
            if (!t.header[c]) {
                stop = true;
                break;
            }
            // A spanning header must end where the row below it ends cells: one cell below shares
            // its left line and one its right line, and these may be different cells. A header at
            // 100 to 299 over cells at 100 to 199 and 200 to 299 passes through the first for the
            // left and the second for the right.
            bool hasLeft = false, hasRight = false;
            for (int b : t.cellsWith(t.byTop, t.bottom[c])) {
                hasLeft = hasLeft || t.left[b] == t.left[c];
                hasRight = hasRight || t.right[b] == t.right[c];
            }
            if (hasLeft && hasRight) {
                accepted = c;
                break;
            }
        }
        if (stop || accepted < 0) break;
        // A header that is already linked is not added twice, but the walk still moves on to it.
        if (std::find(links.begin(), links.end(), accepted) == links.end() && int(links.size()) < kMaxLinks)
            links.push_back(accepted);
        cur = accepted;
    }
    return links;
}

// Row headers of cell s, nearest first.
std::vector<int> rowHeaders(const WalkTable& t, int s) {
    // The same two stages as columnHeaders, turned to the left: neighbours are found by their
    // right line and must share the top and bottom lines.
    std::vector<int> links;
    const int n = int(t.area.size());
    int cur = s;
    for (int step = 0; step < n; ++step) {
        int found = -1;
        for (int c : t.cellsWith(t.byRight, t.left[cur]))
            if (c != cur && c != s && t.top[c] == t.top[cur] && t.bottom[c] == t.bottom[cur]) {
                found = c;
                break;
            }
        if (found < 0) break;
        if (t.header[found]) {
            if (int(links.size()) < kMaxLinks) links.push_back(found);
        } else if (!links.empty()) {
            // This ends the first stage only. Unlike in columnHeaders, the search for taller
            // headers still runs, starting from the last header reached.
            break;
        }
        cur = found;
    }
    for (int pass = 0; pass < n; ++pass) {
        int accepted = -1;
        bool stop = false;
        const VUMOOCR_AREA& ca = t.area[cur];
        for (int c : t.cellsWith(t.byRight, t.left[cur])) {
            if (c == cur || c == s) continue;
            const VUMOOCR_AREA& a = t.area[c];
            // Besides covering the current cell, the candidate must be at least 20 pixels taller.
            // Beside a 40-pixel cell, one of 80 pixels is considered, while one of 55 is passed
            // over before the header test and so does not stop the walk.
            if (!(a.bottom >= ca.bottom - 10 && a.top <= ca.top + 10 && height(a) >= height(ca) + 20))
                continue;
            if (!t.header[c]) {
                stop = true;
                break;
            }
            // The counterpart of the edge test for columns: the cells to the right of the
            // candidate must include one that shares its top line and one that shares its bottom
            // line.
            bool hasTop = false, hasBottom = false;
            for (int r : t.cellsWith(t.byLeft, t.right[c])) {
                hasTop = hasTop || t.top[r] == t.top[c];
                hasBottom = hasBottom || t.bottom[r] == t.bottom[c];
            }
            if (hasTop && hasBottom) {
                accepted = c;
                break;
            }
        }
        if (stop || accepted < 0) break;
        if (std::find(links.begin(), links.end(), accepted) == links.end() && int(links.size()) < kMaxLinks)
            links.push_back(accepted);
        cur = accepted;
    }
    return links;
}

} // namespace

int cellTagIsMixed(const VUMOOCR_AREA* cell, const VUMOOCR_AREA* box) {
    const int w = width(*cell), h = height(*cell);
    // Each test measures from the far side of the box to the opposite cell edge. In a cell from
    // 100 to 399, width 300, a box starting at 300 gives 3 * 99 = 297 and passes, while one
    // starting at 299 gives 300 and fails.
    return 3 * (cell->right - box->left) < w || 3 * (box->right - cell->left) < w ||
           3 * (cell->bottom - box->top) < h || 3 * (box->bottom - cell->top) < h;
}

int cellTagInputPart(const VUMOOCR_AREA* cell, const VUMOOCR_AREA* box, VUMOOCR_AREA* input,
                     VUMOOCR_AREA* printed) {
    // Free space on each side of the box, counted as 0 where the box reaches beyond the cell.
    const int gl = std::max(0, box->left - cell->left + 1), gr = std::max(0, cell->right - box->right + 1);
    const int gt = std::max(0, box->top - cell->top + 1), gb = std::max(0, cell->bottom - box->bottom + 1);
    VUMOOCR_AREA in = *cell, pr = *cell;
    int kind = 1;
    // Compares the larger vertical gap relative to the height with the larger horizontal gap
    // relative to the width, cross-multiplied to avoid division. Cell 0 to 299 by 0 to 99 with box
    // 10 to 59 by 20 to 79: 300 * 21 = 6300 is below 100 * 241 = 24100, so the split is sideways
    // and the input part starts at 60. A tie splits vertically.
    if (width(*cell) * std::max(gt, gb) < height(*cell) * std::max(gl, gr)) {
        if (gr < gl) {
            // The clamp keeps the input part inside the cell and at least one pixel wide, and
            // keeps a box at 0 from wrapping round in the unsigned edge.
            in.right = uint16_t(std::max<int>(box->left - 1, cell->left));
            pr.left = box->left;
            kind = 0; // header text at the right
        } else {
            in.left = uint16_t(std::min<int>(box->right + 1, cell->right));
            pr.right = box->right;
            kind = 3; // at the left
        }
    } else if (gb < gt) {
        in.bottom = uint16_t(std::max<int>(box->top - 1, cell->top));
        pr.top = box->top;
    } else {
        in.top = uint16_t(std::min<int>(box->bottom + 1, cell->bottom));
        pr.bottom = box->bottom;
    }
    if (input) *input = in;
    if (printed) *printed = pr;
    return kind;
}

void cellTagHeaderLinks(const CellTagTable& table, std::vector<std::vector<int>>& rowLinks,
                        std::vector<std::vector<int>>& columnLinks) {
    // Results are positions in the caller's arrays, so the caller must keep its cells in the same
    // order. A cell that wants no links gets two empty lists.
    WalkTable t;
    const int count = int(table.areas.size());
    t.area = table.areas;
    for (int i = 0; i < count; ++i) {
        t.left.push_back(table.lines[size_t(i)][0]);
        t.top.push_back(table.lines[size_t(i)][1]);
        t.right.push_back(table.lines[size_t(i)][2]);
        t.bottom.push_back(table.lines[size_t(i)][3]);
    }
    t.header = table.header;
    t.wantsLinks = table.wantsLinks;
    t.index();
    rowLinks.assign(size_t(count), {});
    columnLinks.assign(size_t(count), {});
    for (int i = 0; i < count; ++i) {
        if (!t.wantsLinks[size_t(i)]) continue;
        columnLinks[size_t(i)] = columnHeaders(t, i);
        rowLinks[size_t(i)] = rowHeaders(t, i);
    }
}

extern "C" {

int32_t CellTagging(const uint8_t* page, int32_t pageWidth, int32_t pageHeight, TABLEFRAME4* frames,
                    int32_t count) {
    // Number of the last cell position before the current frame. Header links count through all
    // frames, not from the start of each one.
    int32_t base = 0;
    const int rowBytes = (pageWidth + 7) / 8;
    for (int32_t f = 0; f < count; ++f) {
        TABLEFRAME4& frame = frames[f];
        // Checked for all frames first, so a refusal with 14 leaves the cells unchanged. A frame
        // without cells is accepted only if its status is not 0, and is then skipped.
        if (frame.cellCount > kMaxCells) return 14;
        if (frame.cellCount <= 0) {
            if (frame.status == 0) return 14;
            continue;
        }
    }
    for (int32_t f = 0; f < count; ++f) {
        TABLEFRAME4& frame = frames[f];
        const int n = frame.cellCount;
        if (n <= 0) continue;
        for (int i = 0; i < n; ++i) {
            VUMOOCR_CELL4& c = frame.cells[i];
            if (c.row == -1 || c.column == -1) continue; // the table's end cell
            std::memset(c.rowHeaders, 0, sizeof c.rowHeaders);
            std::memset(c.columnHeaders, 0, sizeof c.columnHeaders);
            c.unused2 = 0;
            std::memset(c.text, 0, sizeof c.text);
            // Provisional numbers, the low 16 bits of the top and left line numbers.
            // appendRowColumn writes counted rows and columns into the same fields.
            c.row = int16_t(c.lines[1] & 0xFFFF);
            c.column = int16_t(c.lines[0] & 0xFFFF);
            // The input area starts as the whole cell and is narrowed further down for mixed cells
            // only.
            c.area2 = c.area;
            // Type 1 becomes 0 and type 0 becomes 3. The else matters: two separate tests would
            // turn a former 1 into 3. Other types pass unchanged, and only type 3 goes on to the
            // image check.
            if (c.type == 1)
                c.type = 0;
            else if (c.type == 0)
                c.type = 3;
            if (c.type != 3) continue;
            const VUMOOCR_AREA& a = c.area;
            if (height(a) - 1 < 5 || width(a) - 1 < 5) {
                c.type = 0;
                continue;
            }
            // Three pixels are cut off on each side so that the cell's edges do not count as
            // print. A cell 6 pixels wide, 0 to 5, passes the size test above but shrinks to 3 to
            // 2, which the next check catches.
            const int l = a.left + 3, t = a.top + 3, r = a.right - 3, b = a.bottom - 3;
            if (r < l || b < t || !page) {
                c.type = 0;
                continue;
            }
            uint8_t* cut = nullptr;
            int32_t cutRow = 0, cutRows = 0;
            if (CutImg(page, rowBytes, pageHeight, l, t, r, b, &cut, &cutRow, &cutRows)) return 1;
            LB* labels = nullptr;
            uint16_t labelCount = 0;
            int bandCount = 0;
            int* bands = nullptr;
            const int rc = GetLabelData(&labels, &labelCount, cut, cutRow * 8, cutRows, cutRow, &bandCount,
                                        &bands, nullptr);
            GR_FREE(cut);
            if (bands) GR_FREE(bands);
            // Only lack of memory ends the run, leaving the cells handled so far changed. Other
            // failures are treated further down like a cell without print.
            if (rc == LB_NOMEMORY) {
                if (labels) GR_FREE(labels);
                return 1;
            }
            VUMOOCR_AREA box{};
            bool any = false;
            for (uint16_t k = 0; rc == 0 && k < labelCount; ++k) {
                const LB& lb = labels[k];
                // Specks of at most 3 by 3 pixels are ignored; a stroke of 1 by 4 counts.
                if (lb.xe - lb.xs + 1 <= 3 && lb.ye - lb.ys + 1 <= 3) continue;
                // Component positions are relative to the cut, so its origin is added to bring
                // them into the coordinates of the cell area.
                const VUMOOCR_AREA p{uint16_t(lb.xs + l), uint16_t(lb.ys + t), uint16_t(lb.xe + l),
                                     uint16_t(lb.ye + t)};
                if (!any) {
                    box = p;
                    any = true;
                } else {
                    box.left = std::min(box.left, p.left), box.top = std::min(box.top, p.top);
                    box.right = std::max(box.right, p.right), box.bottom = std::max(box.bottom, p.bottom);
                }
            }
            if (labels) GR_FREE(labels);
            // No component, or only specks: nothing printed, an input cell.
            if (rc != 0 || !any) {
                c.type = 0;
                continue;
            }
            // Print that is not confined to one outer third leaves the cell at type 3, a header.
            if (cellTagIsMixed(&a, &box)) {
                c.type = 1;
                cellTagInputPart(&a, &box, &c.area2, nullptr);
            }
        }
        CellTagTable table;
        std::vector<std::vector<int>> rowLinks, columnLinks;
        try {
            for (int i = 0; i < n; ++i) {
                const VUMOOCR_CELL4& c = frame.cells[i];
                table.areas.push_back(c.area);
                std::array<int64_t, 4> ids{};
                for (int k = 0; k < 4; ++k)
                    ids[size_t(k)] = c.lines[k] > 0 ? c.lines[k] : 0;
                table.lines.push_back(ids);
                // End cells keep their place so that walk positions equal cell positions, but they
                // neither serve as headers nor receive links.
                const bool end = c.row == -1 || c.column == -1;
                const bool header = !end && (c.type == 2 || c.type == 3);
                table.header.push_back(header);
                table.wantsLinks.push_back(!end && !header);
            }
            cellTagHeaderLinks(table, rowLinks, columnLinks);
        } catch (...) {
            return 1;
        }
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 5; ++k) {
                const std::vector<int>& r = rowLinks[size_t(i)];
                const std::vector<int>& c = columnLinks[size_t(i)];
                // Links are 1-based, and 0 marks an unused slot.
                frame.cells[i].rowHeaders[k] = k < int(r.size()) ? base + r[size_t(k)] + 1 : 0;
                frame.cells[i].columnHeaders[k] = k < int(c.size()) ? base + c[size_t(k)] + 1 : 0;
            }
        // One number is left out after each frame that has cells: with 4 cells in the first frame,
        // its links use 1 to 4 and the next frame starts at 6.
        base += n + 1;
    }
    return 0;
}

int32_t appendRowColumn(TABLEFRAME4* frames, int32_t count) {
    try {
        // Builds one grid from the lines of all frames plus the edges of their common area, then
        // numbers each frame's cells by the grid fields in which they first appear. Segments that
        // are neither level nor upright are left out.
        std::vector<int> horizontal, vertical;
        VUMOOCR_AREA u{};
        bool any = false;
        for (int32_t f = 0; f < count; ++f) {
            const TABLEFRAME4& frame = frames[f];
            for (int32_t k = 0; k < frame.lineCount; ++k) {
                const VUMOOCR_AREA& s = frame.lines[k].segment;
                if (s.top == s.bottom)
                    horizontal.push_back(s.top);
                else if (s.left == s.right)
                    vertical.push_back(s.left);
            }
            if (!any) {
                u = frame.area;
                any = true;
            } else {
                u.left = std::min(u.left, frame.area.left), u.top = std::min(u.top, frame.area.top);
                u.right = std::max(u.right, frame.area.right),
                u.bottom = std::max(u.bottom, frame.area.bottom);
            }
        }
        // Success is 1 here and failure 0, the reverse of CellTagging. No frames counts as
        // success.
        if (!any) return 1;
        horizontal.push_back(u.top), horizontal.push_back(u.bottom);
        vertical.push_back(u.left), vertical.push_back(u.right);
        std::sort(horizontal.begin(), horizontal.end());
        std::sort(vertical.begin(), vertical.end());
        for (int32_t f = 0; f < count; ++f) {
            TABLEFRAME4& frame = frames[f];
            if (frame.cellCount <= 0) continue;
            const int n = frame.cellCount;
            // Numbers are collected aside and written to the cells later; 0 means that none was
            // found.
            std::vector<int16_t> row(size_t(n), 0), column(size_t(n), 0);
            std::vector<char> numbered(size_t(n), 0);
            int16_t rowNumber = 0;
            for (size_t y = 0; y + 1 < horizontal.size(); ++y) {
                const int y1 = horizontal[y], y2 = horizontal[y + 1];
                const int cy = y1 + (y2 - y1) / 2;
                int16_t columnNumber = 0;
                bool rowUsed = false;
                for (size_t x = 0; x + 1 < vertical.size(); ++x) {
                    const int x1 = vertical[x], x2 = vertical[x + 1];
                    const int cx = x1 + (x2 - x1) / 2;
                    int hit = -1;
                    // There is no break, so the last cell containing the field's midpoint wins.
                    // This is why cells of equal area need the copying step below.
                    for (int i = 0; i < n; ++i) {
                        const VUMOOCR_CELL4& c = frame.cells[i];
                        if (c.row == -1 && c.column == -1) continue;
                        if (cx >= c.area.left && cx <= c.area.right && cy >= c.area.top &&
                            cy <= c.area.bottom)
                            hit = i;
                    }
                    // A cell is numbered in the first field that hits it. With a tall cell A to
                    // the left of B over C, the first band gives A 1,1 and B 1,2. In the second
                    // band A is skipped, so C gets 2,1.
                    if (hit < 0 || numbered[size_t(hit)]) continue;
                    // The row number advances only when a band brings a new cell, so bands without
                    // one leave no gap in the numbering.
                    if (!rowUsed) {
                        rowUsed = true;
                        ++rowNumber;
                    }
                    numbered[size_t(hit)] = 1;
                    row[size_t(hit)] = rowNumber;
                    column[size_t(hit)] = ++columnNumber;
                }
            }
            // Cells of the same area share the numbers of the first numbered one.
            for (int i = 0; i < n; ++i) {
                if (numbered[size_t(i)]) continue;
                for (int k = 0; k < n; ++k)
                    if (numbered[size_t(k)] &&
                        std::memcmp(&frame.cells[k].area, &frame.cells[i].area, sizeof(VUMOOCR_AREA)) == 0) {
                        row[size_t(i)] = row[size_t(k)];
                        column[size_t(i)] = column[size_t(k)];
                        break;
                    }
            }
            for (int i = 0; i < n; ++i) {
                VUMOOCR_CELL4& c = frame.cells[i];
                if (c.row == -1 && c.column == -1) continue;
                c.row = row[size_t(i)];
                c.column = column[size_t(i)];
            }
            for (int i = 0; i < n; ++i) {
                VUMOOCR_CELL4& c = frame.cells[i];
                if (c.row == -1 && c.column == -1) continue;
                // No grid midpoint hit this cell. It takes the row after the first numbered cell
                // whose bottom line is its top line, so 3 below a cell in row 2, or 1 if there is
                // none.
                if (c.row == 0) {
                    c.row = 1;
                    for (int k = 0; k < n; ++k)
                        if (k != i && frame.cells[k].lines[3] > 0 && frame.cells[k].lines[3] == c.lines[1] &&
                            frame.cells[k].row > 0) {
                            c.row = int16_t(frame.cells[k].row + 1);
                            break;
                        }
                }
                // The same for columns, through the neighbour whose right line is this cell's left
                // line.
                if (c.column == 0) {
                    c.column = 1;
                    for (int k = 0; k < n; ++k)
                        if (k != i && frame.cells[k].lines[2] > 0 && frame.cells[k].lines[2] == c.lines[0] &&
                            frame.cells[k].column > 0) {
                            c.column = int16_t(frame.cells[k].column + 1);
                            break;
                        }
                }
            }
        }
    } catch (...) {
        return 0;
    }
    return 1;
}

} // extern "C"

namespace {

bool sameLine(const tagRuledLineColor* a, const tagRuledLineColor* b) {
    return a == b || (a && b && a->lineNo == b->lineNo);
}

bool whiteCell(const tagCellColor* c) {
    // The colour record decides when there is one; the given values are read only without it.
    if (c->fill.color) return c->fill.color->R == 255 && c->fill.color->G == 255 && c->fill.color->B == 255;
    return c->fill.given_R == 255 && c->fill.given_G == 255 && c->fill.given_B == 255;
}

bool countsForBox(const tagCharColor* ch) {
    const uint16_t code = ch->code;
    // These codes are skipped whatever their size. Other characters must exceed 3 pixels in at
    // least one direction, the same speck limit as in CellTagging.
    if (code == 10 || code == 11 || code == 12 || code >= 0xFFFD) return false;
    const VUMOOCR_AREA& a = ch->imageArea;
    return a.right - a.left + 1 > 3 || a.bottom - a.top + 1 > 3;
}

// Line identities of a table's cells: the same record or the same line number is one line.
int64_t lineIdentity(const tagRuledLineColor* line, std::vector<const tagRuledLineColor*>& seen) {
    if (!line) return 0;
    // Identities are 1-based positions in seen, which leaves 0 for no line. They are comparable
    // only while the same list is used, so it must be shared by all cells of a table.
    for (size_t i = 0; i < seen.size(); ++i)
        if (sameLine(seen[i], line)) return int64_t(i) + 1;
    seen.push_back(line);
    return int64_t(seen.size());
}

} // namespace

extern "C" {

void freeCellTagInfo(CellTagInfo* tag) {
    if (!tag) return;
    // Frees the areas still listed here, then the arrays and the tag. The header links point to
    // cells owned elsewhere and are left alone.
    for (uint32_t i = 0; tag->inputs && i < tag->inputCount; ++i)
        GR_FREE(tag->inputs[i]);
    if (tag->inputs) GR_FREE(tag->inputs);
    for (uint32_t i = 0; tag->preprints && i < tag->preprintCount; ++i)
        GR_FREE(tag->preprints[i]);
    if (tag->preprints) GR_FREE(tag->preprints);
    GR_FREE(tag);
}

InputArea** CreateInputArea(tagCellColor* cell) {
    // The array and its element are separate allocations, as freeCellTagInfo expects. The area
    // starts as the whole cell, and the caller may narrow it.
    auto** list = static_cast<InputArea**>(GR_CALLOC(1, sizeof(InputArea*)));
    if (!list) return nullptr;
    list[0] = static_cast<InputArea*>(GR_CALLOC(1, sizeof(InputArea)));
    if (!list[0]) {
        GR_FREE(list);
        return nullptr;
    }
    list[0]->cell = cell;
    list[0]->area = cell->area;
    return list;
}

PreprintArea** CreatePreprintArea(tagCellColor* cell) {
    auto** list = static_cast<PreprintArea**>(GR_CALLOC(1, sizeof(PreprintArea*)));
    if (!list) return nullptr;
    list[0] = static_cast<PreprintArea*>(GR_CALLOC(1, sizeof(PreprintArea)));
    if (!list[0]) {
        GR_FREE(list);
        return nullptr;
    }
    // The kind is still 0 from the zeroed allocation, which is itself a valid kind, so the caller
    // has to set it.
    list[0]->cell = cell;
    list[0]->area = cell->area;
    return list;
}

int32_t CellTagging_color(uint32_t tableCount, tagDomainColor* const* tables, int32_t byColour) {
    // As in CellTagging, every table is checked before the first tag is made.
    for (uint32_t t = 0; t < tableCount; ++t) {
        const tagDomainColor* table = tables[t];
        if (!table || table->cellCount > uint32_t(kMaxCells) || table->cellCount == 0) return 14;
    }
    for (uint32_t t = 0; t < tableCount; ++t) {
        const tagDomainColor* table = tables[t];
        for (uint32_t i = 0; i < table->cellCount; ++i) {
            tagCellColor* c = table->cells[i];
            // An existing tag is kept. After this pass each non-null cell has one, and the steps
            // below use it without a check.
            if (!c || c->tag) continue;
            c->tag = static_cast<CellTagInfo*>(GR_CALLOC(1, sizeof(CellTagInfo)));
            if (!c->tag) return 1;
        }
    }
    for (uint32_t t = 0; t < tableCount; ++t) {
        const tagDomainColor* table = tables[t];
        const uint32_t n = table->cellCount;
        for (uint32_t i = 0; i < n; ++i) {
            tagCellColor* c = table->cells[i];
            if (!c) continue;
            CellTagInfo* tag = c->tag;
            // Both helpers take null for the whole cell, and set the count only once the
            // allocation has succeeded.
            auto addInput = [&](const VUMOOCR_AREA* area) {
                tag->inputs = CreateInputArea(c);
                if (!tag->inputs) return false;
                if (area) tag->inputs[0]->area = *area;
                tag->inputCount = 1;
                return true;
            };
            auto addPreprint = [&](int kind, const VUMOOCR_AREA* area) {
                tag->preprints = CreatePreprintArea(c);
                if (!tag->preprints) return false;
                tag->preprints[0]->kind = kind;
                if (area) tag->preprints[0]->area = *area;
                tag->preprintCount = 1;
                return true;
            };
            // Here the characters are not looked at, so no cell becomes mixed. White cells get an
            // input area as well as a preprinted one, others only the preprinted one.
            if (byColour) {
                if (whiteCell(c)) {
                    tag->kind = 0;
                    if (!addInput(nullptr)) return 1;
                } else {
                    tag->kind = 3;
                }
                if (!addPreprint(2, nullptr)) return 1;
                continue;
            }
            VUMOOCR_AREA box{};
            bool any = false, anyChar = false;
            for (uint32_t d = 0; d < c->domainCount; ++d) {
                const tagDomainColor* line = c->domains[d];
                // Only domains of kind 0 contribute characters to the box.
                if (!line || line->kind != 0) continue;
                for (uint32_t k = 0; k < line->charCount; ++k) {
                    const tagCharColor* ch = line->chars[k];
                    if (!ch) continue;
                    anyChar = true;
                    if (!countsForBox(ch)) continue;
                    const VUMOOCR_AREA& a = ch->imageArea;
                    if (!any) {
                        box = a;
                        any = true;
                    } else {
                        box.left = std::min(box.left, a.left), box.top = std::min(box.top, a.top);
                        box.right = std::max(box.right, a.right), box.bottom = std::max(box.bottom, a.bottom);
                    }
                }
            }
            // No characters, or only ones too small to print a header: an input cell.
            if (!anyChar || !any) {
                tag->kind = 0;
                if (!addInput(nullptr)) return 1;
                continue;
            }
            if (cellTagIsMixed(&c->area, &box)) {
                VUMOOCR_AREA input{}, printed{};
                // This kind gives the side of the printed part (0, 3 or 1) and is a different
                // scale from the tag's kind, which is 1 for a mixed cell.
                const int kind = cellTagInputPart(&c->area, &box, &input, &printed);
                tag->kind = 1;
                if (!addInput(&input) || !addPreprint(kind, &printed)) return 1;
            } else {
                tag->kind = 3;
                if (!addPreprint(2, nullptr)) return 1;
            }
        }
        // Header links along the cells' shared ruled lines.
        try {
            CellTagTable walk;
            std::vector<const tagRuledLineColor*> seen;
            for (uint32_t i = 0; i < n; ++i) {
                const tagCellColor* c = table->cells[i];
                // Null cells get an empty entry so that walk positions still match table->cells.
                walk.areas.push_back(c ? c->area : VUMOOCR_AREA{});
                std::array<int64_t, 4> ids{};
                if (c) {
                    ids[0] = lineIdentity(c->leftLine, seen);
                    ids[1] = lineIdentity(c->topLine, seen);
                    ids[2] = lineIdentity(c->rightLine, seen);
                    ids[3] = lineIdentity(c->bottomLine, seen);
                }
                walk.lines.push_back(ids);
                const bool header = c && c->tag && c->tag->kind == 3;
                walk.header.push_back(header);
                // Cells whose own kind has bit 2 set, such as 2, 3 or 6, get no links. The sign
                // test comes first because a negative kind can have that bit too: -1 & 2 is 2, yet
                // such a cell still wants links.
                walk.wantsLinks.push_back(c && !header && !(c->kind >= 0 && (c->kind & 2)));
            }
            std::vector<std::vector<int>> rowLinks, columnLinks;
            cellTagHeaderLinks(walk, rowLinks, columnLinks);
            for (uint32_t i = 0; i < n; ++i) {
                tagCellColor* c = table->cells[i];
                if (!c) continue;
                // Linked positions name headers, and a null cell is never marked as one, so the
                // stored pointers are not null.
                for (size_t k = 0; k < rowLinks[i].size() && k < 5; ++k)
                    c->tag->rowHeaders[k] = table->cells[rowLinks[i][k]];
                for (size_t k = 0; k < columnLinks[i].size() && k < 5; ++k)
                    c->tag->columnHeaders[k] = table->cells[columnLinks[i][k]];
            }
        } catch (...) {
            return 1;
        }
    }
    return 0;
}

} // extern "C"
