// Colour corners and same-colour rectangles in tables.
#include "colour/recognize/ColourCornerPlanes.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace {

// The values index arm, next and colour in Node, and their order is the order of turns in walk,
// where dir + 1 goes from down to right to up to left. Border sides are numbered separately: 0
// left, 1 top, 2 right, 3 bottom.
enum Dir { kDown = 0, kRight = 1, kUp = 2, kLeft = 3 };

// State shared by one ChangeColorCorner call. The colour entries point into the ruled line pieces
// of the page and own nothing, so the pieces must outlive them. Positions in colours change when a
// table sorts them by plane, while an entry's number stays as collect gave it.
struct Context {
    CellLineInfo* lines;
    OutAddColorInfo* out;
    std::vector<ColorEntry> colours;
};

// Copies the piece pointers of one border side in the order delivered; a side without pieces gives
// an empty vector, which callers treat as a missing border.
std::vector<tagRuledLineColor*> piecesOf(CellLineInfo* lines, const tagCellColor* cell, int side) {
    uint32_t n = 0;
    DividedLine* const* set = CellLineInfo_borderPieces(lines, cell, side, &n);
    std::vector<tagRuledLineColor*> out;
    for (uint32_t k = 0; k < n; ++k)
        out.push_back(set[k]->piece);
    return out;
}

bool hasAllBorders(const tagCellColor* c) {
    return c->leftLine && c->topLine && c->rightLine && c->bottomLine;
}

// Visits cells by corner, then by position, skipping null corners and null cells. collect,
// CellNumCount and sameLineCorner all rely on this one order to agree on cell positions. The
// callback cannot end the walk early.
template <typename F> void forClaimed(const tagDomainColor* t, F&& f) {
    for (uint32_t c = 0; c < t->cornerCount; ++c) {
        const tagCornerColor* k = t->corners[c];
        for (uint32_t j = 0; k && j < k->cellCount; ++j)
            if (k->cells[j]) f(k->cells[j]);
    }
}

// Compares colour pointers, not components, so two records with equal R, G, B count as different
// colours. The position is valid only until the next sort of colours.
int colourIndex(const Context& x, const RGBHSI* colour) {
    for (size_t k = 0; k < x.colours.size(); ++k)
        if (x.colours[k].slot->color == colour) return int(k);
    return -1;
}

// Appends all cells of a table before descending into any of them: cells A and B, with A holding a
// table of A1 and A2, give A, B, A1, A2. sameLineCorner advances its cursor in the same order, so
// both must change together.
void collect(Context& x, const tagCellColor* cell, std::vector<tagCellColor*>& order) {
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        const tagDomainColor* t = cell->domains[d];
        if (!t || t->kind != 1) continue;
        std::vector<tagCellColor*> claimed;
        forClaimed(t, [&](tagCellColor* c) { claimed.push_back(c); });
        for (tagCellColor* c : claimed) {
            order.push_back(c);
            // A cell lacking a border still has its place in order; it just contributes no
            // colours.
            if (!hasAllBorders(c)) continue;
            for (int side : {0, 1, 2, 3})
                for (tagRuledLineColor* p : piecesOf(x.lines, c, side))
                    if (p->color.color && colourIndex(x, p->color.color) < 0)
                        x.colours.push_back({&p->color, int32_t(x.colours.size() + 1), 0, 0});
        }
        for (tagCellColor* c : claimed)
            collect(x, c, order);
    }
}

// 1 a claimed cell lacks a border, 3 one colour on every piece, else 0.
int sameLineCheck(Context& x, const tagDomainColor* t, const RGBHSI** single) {
    int result = 3;
    *single = nullptr;
    // A separate flag is needed because a piece may have a null colour. That null then counts as a
    // value of its own, and a mix of null and one colour gives 0, not 3.
    bool first = true;
    forClaimed(t, [&](tagCellColor* c) {
        // Once a missing border is found, the remaining cells are skipped so that nothing can
        // replace the 1.
        if (result == 1) return;
        for (int side : {0, 1, 2, 3}) {
            const auto pieces = piecesOf(x.lines, c, side);
            if (pieces.empty()) {
                result = 1;
                return;
            }
            for (const tagRuledLineColor* p : pieces) {
                if (first) {
                    *single = p->color.color;
                    first = false;
                } else if (p->color.color != *single) {
                    result = result == 1 ? 1 : 0;
                }
            }
        }
    });
    return result;
}

// A junction of ruled lines. For each direction it holds the piece leaving the junction, the
// position of the node at that piece's other end, or -1, and the arm's colour.
struct Node {
    const tagRuledLineColor* arm[4] = {nullptr, nullptr, nullptr, nullptr};
    int next[4] = {-1, -1, -1, -1};
    int colour[4] = {0, 0, 0, 0}; // colour position + 1, 0 for none
};

// When ok is false the nodes may be half built, and the caller must not use them.
struct Graph {
    std::vector<Node> nodes;
    std::map<const tagRuledLineColor*, const tagCellColor*> topLeftOf; // first top piece -> its cell
    bool ok = true;
};

// Finds the node by the piece leaving it in direction dir: the left end of a horizontal piece is
// looked up with kRight, its right end with kLeft.
int nodeWith(const Graph& g, Dir dir, const tagRuledLineColor* piece) {
    for (size_t k = 0; k < g.nodes.size(); ++k)
        if (g.nodes[k].arm[dir] == piece) return int(k);
    return -1;
}

// Piece ends are inclusive, so a piece ending at x2 = 99 is continued by one starting at x1 = 100.
bool touches(const tagRuledLineColor* a, const tagRuledLineColor* b) {
    return int(a->x2) + 1 == int(b->x1);
}

// Builds the junction graph in three steps: nodes from the horizontal pieces, vertical arms from
// the cells' corners, then vertical links between nodes sharing a piece. Any inconsistency clears
// ok, and the table then gets no entries of its own.
Graph build(Context& x, const tagDomainColor* t) {
    Graph g;
    std::vector<const tagRuledLineColor*> horizontal;
    std::vector<tagCellColor*> cells;
    forClaimed(t, [&](tagCellColor* c) {
        cells.push_back(c);
        for (int side : {1, 3})
            for (const tagRuledLineColor* p : piecesOf(x.lines, c, side))
                if (std::find(horizontal.begin(), horizontal.end(), p) == horizontal.end())
                    horizontal.push_back(p);
    });
    // The chain loop compares a piece only with its predecessor, so pieces of one line must be
    // adjacent and run left to right. Line numbers 0, 2, 5, 2 become 5, 2, 2, 0, with number 0
    // last.
    std::stable_sort(horizontal.begin(), horizontal.end(),
                     [](const tagRuledLineColor* a, const tagRuledLineColor* b) {
                         if ((a->lineNo == 0) != (b->lineNo == 0)) return a->lineNo != 0;
                         if (a->lineNo != b->lineNo) return a->lineNo > b->lineNo;
                         if (a->x1 != b->x1) return a->x1 < b->x1;
                         return a->y1 < b->y1;
                     });
    // Chains of nodes along each horizontal line.
    for (size_t k = 0; k < horizontal.size(); ++k) {
        const tagRuledLineColor* p = horizontal[k];
        const bool continues = k > 0 && horizontal[k - 1]->lineNo == p->lineNo;
        // A gap within one line number would link nodes that are not neighbours, so the whole
        // graph is refused.
        if (continues && !touches(horizontal[k - 1], p)) {
            g.ok = false;
            return g;
        }
        // The last node of a continued line serves as the left end of the next piece, so three
        // touching pieces give four nodes. Nodes are addressed by index because emplace_back may
        // move them.
        if (!continues) g.nodes.emplace_back();
        const int left = int(g.nodes.size()) - 1;
        g.nodes[size_t(left)].arm[kRight] = p;
        g.nodes.emplace_back();
        const int right = int(g.nodes.size()) - 1;
        g.nodes[size_t(right)].arm[kLeft] = p;
        g.nodes[size_t(left)].next[kRight] = right;
        g.nodes[size_t(right)].next[kLeft] = left;
    }
    // Vertical arms from the cells' corners; a side of several pieces passes its arms along.
    for (int pass = 0; pass < 3; ++pass)
        for (tagCellColor* c : cells) {
            const auto L = piecesOf(x.lines, c, 0), T = piecesOf(x.lines, c, 1), R = piecesOf(x.lines, c, 2),
                       B = piecesOf(x.lines, c, 3);
            if (L.empty() || T.empty() || R.empty() || B.empty()) continue;
            // The first and last pieces of the top and bottom sides identify the cell's four
            // corner nodes.
            const int tl = nodeWith(g, kRight, T.front()), tr = nodeWith(g, kLeft, T.back());
            const int bl = nodeWith(g, kRight, B.front()), br = nodeWith(g, kLeft, B.back());
            if (tl < 0 || tr < 0 || bl < 0 || br < 0) {
                g.ok = false;
                return g;
            }
            g.topLeftOf[T.front()] = c;
            g.nodes[size_t(tl)].arm[kDown] = L.front();
            g.nodes[size_t(tr)].arm[kDown] = R.front();
            g.nodes[size_t(bl)].arm[kUp] = L.back();
            g.nodes[size_t(br)].arm[kUp] = R.back();
            for (const auto* side : {&L, &R})
                for (size_t i = 0; i + 1 < side->size(); ++i) {
                    // The node below piece i gets piece i + 1 as its down arm, and the reverse.
                    // This works only once a neighbouring cell has set one of the two arms, which
                    // may happen later in the same pass; hence the repeated passes.
                    const int n = nodeWith(g, kUp, (*side)[i]);
                    if (n >= 0) g.nodes[size_t(n)].arm[kDown] = (*side)[i + 1];
                    const int m = nodeWith(g, kDown, (*side)[i + 1]);
                    if (m >= 0) g.nodes[size_t(m)].arm[kUp] = (*side)[i];
                }
        }
    for (Node& n : g.nodes) {
        if (n.arm[kDown])
            for (size_t k = 0; k < g.nodes.size(); ++k)
                if (g.nodes[k].arm[kUp] == n.arm[kDown]) n.next[kDown] = int(k);
        if (n.arm[kUp])
            for (size_t k = 0; k < g.nodes.size(); ++k)
                if (g.nodes[k].arm[kDown] == n.arm[kUp]) n.next[kUp] = int(k);
    }
    // Arms across a node come from one line; links are mutual.
    const Dir opposite[4] = {kUp, kLeft, kDown, kRight};
    for (size_t k = 0; k < g.nodes.size() && g.ok; ++k) {
        const Node& n = g.nodes[k];
        if (n.arm[kUp] && n.arm[kDown] && n.arm[kUp]->lineNo != n.arm[kDown]->lineNo) g.ok = false;
        if (n.arm[kLeft] && n.arm[kRight] && n.arm[kLeft]->lineNo != n.arm[kRight]->lineNo) g.ok = false;
        // If two nodes claim the same vertical piece at the same end, the link back from the other
        // side reaches only one of them, and the graph is rejected.
        for (int d = 0; d < 4 && g.ok; ++d)
            if (n.next[d] >= 0 && g.nodes[size_t(n.next[d])].next[opposite[d]] != int(k)) g.ok = false;
    }
    return g;
}

void colourArms(Context& x, Graph& g);

// Peels colours that leave no dangling arm; they get planes 1, 2, ... in the order peeled.
void assignPlanes(Context& x, Graph& g) {
    // Colour ids are positions plus 1, and an earlier table may have sorted the entries, so the
    // arms are numbered afresh.
    colourArms(x, g);
    for (ColorEntry& e : x.colours) {
        e.plane = 0;
        e.done = 0;
    }
    int plane = 0;
    for (size_t k = 0; k < x.colours.size();) {
        ColorEntry& e = x.colours[k];
        if (e.done == -1) {
            ++k;
            continue;
        }
        const int id = int(k) + 1;
        // The removal is a trial; this copy restores the arms when it fails.
        std::vector<Node> saved = g.nodes;
        bool removed = false;
        for (Node& n : g.nodes)
            for (int d = 0; d < 4; ++d)
                if (n.colour[d] == id) {
                    n.colour[d] = 0;
                    removed = true;
                }
        // A node left with exactly one coloured arm means a line would end in nothing. With a red
        // frame and a blue divider between two T junctions, removing red leaves blue dangling, but
        // removing blue leaves two red arms, so blue gets plane 1 and red then plane 2.
        bool dangling = false;
        for (const Node& n : g.nodes) {
            int arms = 0;
            for (int d = 0; d < 4; ++d)
                arms += n.colour[d] != 0;
            dangling = dangling || arms == 1;
        }
        // A colour absent from this table also ends here and keeps plane 0.
        if (!removed || dangling) {
            g.nodes = saved;
            ++k;
            continue;
        }
        e.plane = ++plane;
        e.done = -1;
        // Peeling one colour can free an earlier one, so the scan restarts. It ends because each
        // success marks an entry with -1, which is then passed over.
        k = 0;
    }
}

// Each arm's colour as its position among the colour entries, plus 1.
void colourArms(Context& x, Graph& g) {
    for (Node& n : g.nodes)
        for (int d = 0; d < 4; ++d)
            n.colour[d] = n.arm[d] && n.arm[d]->color.color ? colourIndex(x, n.arm[d]->color.color) + 1 : 0;
}

// Matches by coordinates, not by pointer, and returns the first cell having such a piece on the
// given side, or null when none has.
const tagCellColor* cellAlong(Context& x, const std::vector<tagCellColor*>& cells, int side,
                              const tagRuledLineColor* arm) {
    for (const tagCellColor* c : cells)
        for (const tagRuledLineColor* p : piecesOf(x.lines, c, side))
            if (p->x1 == arm->x1 && p->y1 == arm->y1 && p->x2 == arm->x2 && p->y2 == arm->y2) return c;
    return nullptr;
}

// The counter-clockwise walk from start over arms of one colour: down, right, up, left, as far as it
// goes before turning. An explicit stack bounded by the node count.
bool walk(Context& x, const Graph& g, int start, int colour, const std::vector<tagCellColor*>& cells,
          std::vector<const tagCellColor*>& path) {
    // The walk keeps the rectangle on its left hand, so the cells collected are those inside it:
    // going down, a cell whose left border is the arm.
    const int sideOf[4] = {0, 3, 2, 1}; // down: left border, right: bottom, up: right border, left: top
    struct Frame {
        int node;
        int dir;
        int stage; // 0 go on straight, 1 turn, 2 done
        size_t pathSize;
    };
    std::vector<Frame> stack{{start, kDown, 0, path.size()}};
    const size_t limit = g.nodes.size() + 1;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.stage >= 2) {
            path.resize(f.pathSize);
            stack.pop_back();
            continue;
        }
        const int dir = f.stage == 0 ? f.dir : f.dir + 1;
        // Advanced before the push, so that on return to this frame the next choice is tried. The
        // push may also move the stack, after which f must not be used.
        ++f.stage;
        // Refusing a turn after left limits the walk to one lap. From the start node only the
        // downward step is allowed, so a walk closes only by arriving there leftwards.
        if (dir > kLeft || (f.node == start && dir != kDown)) continue;
        const Node& n = g.nodes[size_t(f.node)];
        if (n.colour[dir] != colour || n.next[dir] < 0) continue;
        const int to = n.next[dir];
        if (const tagCellColor* c = cellAlong(x, cells, sideOf[dir], n.arm[dir])) path.push_back(c);
        if (dir == kLeft && to == start) return true;
        if (stack.size() >= limit) return false;
        stack.push_back({to, dir, 0, path.size()});
    }
    return false;
}

// Tries every node with a right and a down arm of the colour as a top left corner. When the walk
// closes, the cells on its path get the colour's number in column k, the colour's current
// position. Only the count entries from firstEntry, this table's own, are written.
void search(Context& x, const Graph& g, const std::vector<tagCellColor*>& cells, size_t firstEntry,
            size_t count, int lowestPlane) {
    for (int k = int(x.colours.size()) - 1; k >= 0; --k) {
        const ColorEntry& e = x.colours[size_t(k)];
        if (e.plane < lowestPlane) continue;
        const int id = colourIndex(x, e.slot->color) + 1;
        for (size_t n = 0; n < g.nodes.size(); ++n) {
            const Node& node = g.nodes[n];
            if (node.colour[kRight] != id || node.colour[kDown] != id) continue;
            std::vector<const tagCellColor*> path;
            auto it = g.topLeftOf.find(node.arm[kRight]);
            if (it != g.topLeftOf.end()) path.push_back(it->second);
            if (!walk(x, g, int(n), id, cells, path)) continue;
            for (size_t c = firstEntry; c < firstEntry + count; ++c)
                if (std::find(path.begin(), path.end(), x.out->cells[c].cell) != path.end())
                    x.out->cells[c].colors[k] = e.number;
        }
    }
}

// Fills the entries of each table from cursor on, then descends into its cells. A table with a
// missing border or a refused graph keeps its zeros, but the cursor still moves past it so that
// nested tables find their own entries.
int sameLineCorner(Context& x, const tagCellColor* cell, size_t* cursor) {
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        const tagDomainColor* t = cell->domains[d];
        if (!t || t->kind != 1) continue;
        std::vector<tagCellColor*> cells;
        forClaimed(t, [&](tagCellColor* c) { cells.push_back(c); });
        const size_t first = *cursor, a = cells.size();
        const RGBHSI* single = nullptr;
        const int check = sameLineCheck(x, t, &single);
        if (check == 3) {
            const int k = colourIndex(x, single);
            // k is -1 when the single value is null, as with pieces that have no colour; nothing
            // is written then.
            for (size_t c = first; c < first + a && k >= 0; ++c)
                x.out->cells[c].colors[0] = x.colours[size_t(k)].number;
        } else if (check == 0) {
            Graph g = build(x, t);
            if (g.ok) {
                assignPlanes(x, g);
                std::stable_sort(x.colours.begin(), x.colours.end(),
                                 [](const ColorEntry& l, const ColorEntry& r) { return l.plane < r.plane; });
                // Peeling cleared arm colours and the sort changed the positions, so ids are
                // assigned again before search uses them.
                colourArms(x, g);
                const ColorEntry* base = nullptr;
                int planes = 0;
                for (const ColorEntry& e : x.colours)
                    if (e.plane) {
                        ++planes;
                        if (e.plane == 1) base = &e;
                    }
                if (base) {
                    // The first colour peeled becomes the base of every cell in the table, and
                    // only planes from 2 up need a search for rectangles.
                    for (size_t c = first; c < first + a; ++c)
                        x.out->cells[c].colors[0] = base->number;
                    if (planes > 1) search(x, g, cells, first, a, 2);
                } else {
                    // No colour could be peeled, so every entry gets a plane by position and all
                    // are searched.
                    int p = 0;
                    for (ColorEntry& e : x.colours)
                        e.plane = ++p;
                    search(x, g, cells, first, a, 1);
                }
            }
        }
        *cursor += a;
        for (tagCellColor* c : cells)
            if (const int rc = sameLineCorner(x, c, cursor)) return rc;
    }
    return 0;
}

} // namespace

extern "C" {

// Adds to *count without resetting it, so the caller starts it at zero. Cells of nested tables are
// included.
void CellNumCount(const tagCellColor* cell, uint32_t* count) {
    for (uint32_t d = 0; cell && d < cell->domainCount; ++d) {
        const tagDomainColor* t = cell->domains[d];
        if (!t || t->kind != 1) continue;
        forClaimed(t, [&](const tagCellColor* c) {
            ++*count;
            CellNumCount(c, count);
        });
    }
}

// Returns 0 with out empty when there are no table cells, no lines, no referred palette entry or
// no border colour, and 1 when memory runs out. Previous contents of out are overwritten without
// being freed.
int ChangeColorCorner(tagCellColor* page, COLOR_PALETTE* palette, CellLineInfo* lines, OutAddColorInfo* out) {
    std::memset(out, 0, sizeof(*out));
    uint32_t total = 0;
    CellNumCount(page, &total);
    if (!total || !lines) return 0;
    uint32_t referred = 0;
    for (uint32_t k = 0; palette && k < palette->count; ++k)
        referred += REFERRED_COLOR_IsReferred(palette->entries[k]) ? 1 : 0;
    if (!referred) return 0;
    try {
        Context x{lines, out, {}};
        std::vector<tagCellColor*> order;
        collect(x, page, order);
        if (x.colours.empty()) return 0;
        out->cells = static_cast<CellColorEntry*>(GR_CALLOC(order.size(), sizeof(CellColorEntry)));
        if (!out->cells) return 1;
        out->cellCount = uint32_t(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            out->cells[k].number = int32_t(k);
            out->cells[k].cell = order[k];
            // One column per colour of the whole page, zeroed, so 0 means no colour since numbers
            // start at 1.
            out->cells[k].colors = static_cast<int32_t*>(GR_CALLOC(x.colours.size(), sizeof(int32_t)));
            if (!out->cells[k].colors) {
                freeOutAddColorInfo(out);
                return 1;
            }
        }
        // With one colour there is nothing to separate: every cell gets it, even one lacking a
        // border, and no graph is built.
        if (x.colours.size() == 1) {
            x.colours[0].number = 1;
            for (size_t k = 0; k < order.size(); ++k)
                out->cells[k].colors[0] = 1;
        } else {
            size_t cursor = 0;
            sameLineCorner(x, page, &cursor);
        }
        out->colors = static_cast<ColorEntry*>(GR_MALLOC(x.colours.size() * sizeof(ColorEntry)));
        if (!out->colors) {
            freeOutAddColorInfo(out);
            return 1;
        }
        // Copied after the tables are processed, so that the entries carry their final order and
        // planes.
        std::copy(x.colours.begin(), x.colours.end(), out->colors);
        out->colorCount = uint32_t(x.colours.size());
        return 0;
    } catch (const std::bad_alloc&) {
        // The vectors and the map can throw from any step above; this turns it into the same
        // result as a failed GR_CALLOC, and no exception of this kind leaves the C interface.
        freeOutAddColorInfo(out);
        return 1;
    }
}
}
