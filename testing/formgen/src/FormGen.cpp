// Form layouts built record by record: each table is one corner of ruled lines whose cells hold
// text domains (or a nested table); text outside tables sits in page-level text domains.
#include "formgen/FormGen.h"

#include "logstructure/LsRoutines.h"
#include "logstructure/MetaLogical1.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace qv::formgen {

namespace {

// With these sizes a half-width character advances the line by 15 + 2 = 17 and a full-width one by
// 30 + 2 = 32. Text in a cell starts (60 - 30) / 2 = 15 below the top line, so a larger
// kCharHeight needs a larger kRowHeight too.
constexpr uint16_t kCharHeight = 30;
constexpr uint16_t kFullWidth = 30;
constexpr uint16_t kHalfWidth = 15;
constexpr uint16_t kCharGap = 2;
constexpr uint16_t kRowHeight = 60;
constexpr uint16_t kLabelWidth = 320;
constexpr uint16_t kValueWidth = 420;
constexpr uint16_t kMargin = 12;

// The longest labels have four full-width characters, 4 * 30 + 3 * 2 = 126 wide, which fits a
// kLabelWidth cell after its margin. A new label must have a CP932 code for each character, or
// toShiftJis throws while the form is being built.
const char* const kLabels[] = {"請求番号", "発行日", "取引先", "合計金額", "支払期限", "担当者",
                               "品名",     "数量",   "単価",   "金額",     "住所",     "電話番号"};
// The space in these labels moves the text position on but gets no character record, so the layout
// shows it only as a wider gap.
const char* const kInlineLabels[] = {"Invoice No.", "Order No.", "Date", "Customer ID"};

// Confusable readings: the character is read as the first, the truth follows.
const std::map<uint16_t, std::vector<uint16_t>> kConfusable = {
    {'1', {'l', 'I'}}, {'l', {'1', 'I'}}, {'I', {'1', 'l'}}, {'0', {'O'}}, {'O', {'0'}}};

// The layout records hold bare pointers and counts. These builder structs keep the growing lists
// beside each record, and link() copies the list addresses into the records once nothing is
// appended any more.
struct CellB {
    tagCellColor* rec;
    std::vector<tagDomainColor*> domains;
};
struct DomainB {
    tagDomainColor* rec;
    std::vector<tagRowColor*> rows;
    std::vector<tagCharColor*> chars;
    std::vector<tagCellColor*> cells;
    std::vector<tagRuledLineColor*> lines;
    std::vector<tagCornerColor*> corners;
};
struct CornerB {
    tagCornerColor* rec;
    std::vector<tagCellColor*> cells;
    std::vector<tagRuledLineColor*> lines;
};
struct RowB {
    tagRowColor* rec;
    std::vector<tagCharColor*> chars;
};

} // namespace

// Records and builders live in deques because appending to a deque never moves existing elements.
// Pointers and references to them are kept all over this struct, and a vector would invalidate
// them when it grows.
struct GeneratedForm::Impl {
    std::deque<tagCellColor> cells;
    std::deque<tagDomainColor> domains;
    std::deque<tagRuledLineColor> lines;
    std::deque<tagCornerColor> corners;
    std::deque<tagRowColor> rows;
    std::deque<tagCharColor> chars;
    std::deque<CellB> cellB;
    std::deque<DomainB> domainB;
    std::deque<CornerB> cornerB;
    std::deque<RowB> rowB;
    std::map<const void*, size_t> index; // record -> position, for the text form
    // These lists define the numbering of the text form: the position of a record here is the
    // number that at() returns. They also serve as the pointer arrays of the layout.
    std::vector<tagCellColor*> allCells;
    std::vector<tagDomainColor*> allDomains;
    std::vector<tagRuledLineColor*> allLines;
    std::vector<tagCornerColor*> allCorners;
    std::vector<tagRowColor*> allRows;
    std::vector<tagCharColor*> allChars;
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    // The order of entries matters: makeTemplates attaches each data entry to the item entry that
    // came last before it. Being a vector, it may move its entries whenever addTruth adds one.
    std::vector<TruthEntry> truth;
    // All random choices draw from this one generator, so adding, removing or reordering a draw
    // changes everything generated after it for the same seed.
    std::mt19937 rng;
    Noise noise;

    // Version-1 template records, and the version-2 template made from them.
    std::deque<MetaLogicalNode> tNodes;
    std::deque<MetaLogicalString> tStrings;
    std::deque<std::string> tTexts;
    std::deque<std::vector<char*>> tTextLists;
    // The child lists and string lists are indexed by node id, in step with tNodeTable.
    std::deque<std::vector<MetaLogicalNode*>> tChildren;
    std::deque<std::vector<MetaLogicalString*>> tNodeStrings;
    std::deque<VUMOOCR_REGULAR_EXP> tPieces;
    std::deque<VUMOOCR_HIER_REGULAR_EXP> tPatterns;
    std::vector<MetaLogicalNode*> tNodeTable;
    std::vector<MetaLogicalString*> tStringTable;
    // The wildcard category and the star pattern are shared by the pieces of all data strings,
    // which store pointers to them, so they have to live as long as the template.
    uint8_t wildcard[1] = {8};
    char star[2] = "*";
    MetaLogicalTree tree{};
    // Stays null until makeTemplates has run; v2() and v2Text() dereference it, so they need a
    // form that came from generate().
    ExtendMetaLogicalTree* extended = nullptr;
    // The destructor body runs before the members are destroyed, so the version-1 records still
    // exist while the version-2 tree is being freed.
    ~Impl() { LS_Free_Extend_Meta_Logical_Tree(&extended); }

    // Gives the C records a char pointer that lasts as long as the form: the deque does not move
    // the string on later calls, so the returned address stays valid.
    char* keep(const std::string& text) {
        tTexts.push_back(text);
        return tTexts.back().data();
    }
    MetaLogicalNode* templateNode(const std::string& name, int32_t type, MetaLogicalNode* parent) {
        tNodes.emplace_back();
        MetaLogicalNode* n = &tNodes.back();
        n->nodeType = type;
        // The id is the table size before the push, hence the index of this node in tNodeTable.
        // The two emplace_back calls below must stay paired with that push, or childrenOf and
        // templateString would reach the lists of another node.
        n->id = int32_t(tNodeTable.size());
        n->name = keep(name);
        n->parent = parent;
        n->max_str_no = 1;
        tNodeTable.push_back(n);
        tChildren.emplace_back();
        tNodeStrings.emplace_back();
        return n;
    }
    std::vector<MetaLogicalNode*>& childrenOf(MetaLogicalNode* n) { return tChildren[size_t(n->id)]; }
    void templateString(MetaLogicalNode* n, const TruthEntry& t) {
        tStrings.emplace_back();
        MetaLogicalString* s = &tStrings.back();
        s->node = n;
        // An item is matched by its exact text, so its codes are turned back into bytes. Data has
        // no fixed text and gets a pattern with a length range instead.
        if (t.item) {
            std::string bytes;
            for (uint16_t c : t.codes) {
                // Double-byte codes are written high byte first, the reverse of how toShiftJis
                // packs them: 0x944E becomes the bytes 94 4E. Codes below 256 give one byte.
                if (c >= 256) bytes += char(c >> 8);
                bytes += char(c & 0xFF);
            }
            tTextLists.push_back({keep(bytes)});
            s->itemCands = tTextLists.back().data();
            s->itemCandCount = 1;
        } else {
            tPieces.emplace_back();
            VUMOOCR_REGULAR_EXP* piece = &tPieces.back();
            piece->pattern = star;
            piece->categories = wildcard;
            piece->categoryCount = 1;
            piece->minimum = 1;
            // The upper limit leaves four characters of slack over the true length: a value of 6
            // characters may match 1 to 10. The codes include characters dropped as noise, so the
            // limit does not shrink with them. max_char_no below repeats the same limit.
            piece->maximum = int32_t(t.codes.size()) + 4;
            tPatterns.push_back(VUMOOCR_HIER_REGULAR_EXP{piece, 1});
            s->dataCands = &tPatterns.back();
            s->dataCandCount = 1;
            s->max_char_no = int32_t(t.codes.size()) + 4;
        }
        tNodeStrings[size_t(n->id)].push_back(s);
        tStringTable.push_back(s);
    }
    // Turns the truth list into a two-level tree: items hang under the root, and data hangs under
    // the latest item. The truth item1, data1, item2, data2 gives root with item1 and item2, each
    // with one data child.
    void makeTemplates() {
        MetaLogicalNode* root = templateNode("root", 0, nullptr);
        MetaLogicalNode* lastItem = nullptr;
        for (const TruthEntry& t : truth) {
            // Data that comes before any item has nothing to hang under and goes to the root.
            MetaLogicalNode* parent = t.item || !lastItem ? root : lastItem;
            MetaLogicalNode* n = templateNode(t.node, t.item ? 0 : 1, parent);
            childrenOf(parent).push_back(n);
            templateString(n, t);
            if (t.item) lastItem = n;
        }
        // The list addresses are taken in a second pass, after all nodes and strings exist,
        // because a vector may move its contents while it grows. The root has no strings and gets
        // a count of 0.
        for (MetaLogicalNode* n : tNodeTable) {
            std::vector<MetaLogicalNode*>& kids = tChildren[size_t(n->id)];
            n->children = kids.data();
            n->childCount = int32_t(kids.size());
            std::vector<MetaLogicalString*>& strs = tNodeStrings[size_t(n->id)];
            n->strings = strs.data();
            n->stringCount = int32_t(strs.size());
        }
        tree.nodes = tNodeTable.data();
        tree.nodeCount = int32_t(tNodeTable.size());
        tree.strings = tStringTable.data();
        tree.stringCount = int32_t(tStringTable.size());
        if (LS_Make_Extend_Meta_Logical_Tree(&tree, &extended) != LS_OK)
            throw std::runtime_error("the version-2 template could not be made");
    }
    int labelNo = 0;
    int valueNo = 0;

    // Both bounds are inclusive, so array indexes need size - 1 as the upper one. The standard
    // does not fix how uniform_int_distribution maps generator output, so one seed can give
    // different forms with different standard libraries.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // The returned reference stays valid while more cells are added, which lets Table keep
    // pointers to the builders. The owner is null only for the page cell made in generate().
    CellB& newCell(tagDomainColor* owner, VUMOOCR_AREA area) {
        cells.emplace_back();
        tagCellColor* c = &cells.back();
        c->owner = owner;
        c->area = area;
        c->kind = -1;
        cellB.push_back(CellB{c, {}});
        allCells.push_back(c);
        return cellB.back();
    }
    DomainB& newDomain(tagCellColor* owner, int32_t kind, VUMOOCR_AREA area) {
        domains.emplace_back();
        tagDomainColor* d = &domains.back();
        d->owner = owner;
        d->kind = kind;
        d->area = area;
        d->orientation = kind == 1 ? 2 : 0;
        domainB.push_back(DomainB{d, {}, {}, {}, {}, {}});
        allDomains.push_back(d);
        // The domain is also entered in the builder of the cell that holds it. The scan compares
        // record addresses, so the owner must have been made by newCell; otherwise the domain
        // would be in the layout but in no cell.
        for (CellB& cb : cellB)
            if (cb.rec == owner) cb.domains.push_back(d);
        return domainB.back();
    }
    tagRuledLineColor* newLine(tagDomainColor* owner, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
        lines.emplace_back();
        tagRuledLineColor* l = &lines.back();
        l->owner = owner;
        l->x1 = x1;
        l->y1 = y1;
        l->x2 = x2;
        l->y2 = y2;
        l->thickness = 2.0f;
        // The number is taken before the push, so it equals the line's position in allLines and
        // the number printed by layoutText.
        l->lineNo = int32_t(allLines.size());
        // Direction 1 is a horizontal line and 2 a vertical one; the caller passes exactly equal
        // coordinates for the fixed axis.
        l->direction = y1 == y2 ? 1 : 2;
        allLines.push_back(l);
        return l;
    }
    DomainB& domainOf(const tagDomainColor* d) {
        for (DomainB& b : domainB)
            if (b.rec == d) return b;
        throw std::logic_error("unknown domain");
    }

    // Recognition candidates of one printed character: the code first (or a confusable reading
    // first and the code second), then unrelated codes with rising scores; 4 to 10 in all.
    void setCandidates(tagCharColor* c, uint16_t code) {
        std::vector<uint16_t> cands;
        auto conf = kConfusable.find(code);
        // The percentage is drawn only for characters that have a confusable reading. When it
        // hits, '1' gets the candidates 'l', '1', ...; otherwise it gets '1', 'l', .... Either way
        // the true code is among the first two.
        if (conf != kConfusable.end() && pick(1, 100) <= noise.confusablePercent) {
            cands.push_back(conf->second[0]);
            cands.push_back(code);
        } else {
            cands.push_back(code);
            if (conf != kConfusable.end()) cands.push_back(conf->second[0]);
        }
        const int total = pick(4, 10);
        // Duplicates are drawn again, so the loop ends only because the pools are larger than the
        // 10 candidates at most: 26 letters for single-byte codes, 401 codes for double-byte ones.
        while (int(cands.size()) < total) {
            const auto other = uint16_t(code >= 256 ? 0x889F + pick(0, 400) : 'A' + pick(0, 25));
            if (std::find(cands.begin(), cands.end(), other) == cands.end()) cands.push_back(other);
        }
        c->code = cands[0];
        c->real = 1;
        uint16_t score = uint16_t(200 + pick(0, 300));
        for (size_t i = 1; i < cands.size(); ++i) {
            // Each step adds at least 100, so scores rise strictly. The first alternative lies
            // between 300 and 1000, and the ninth is at most 500 + 9 * 500 = 5000, well inside 16
            // bits. moreCands must have room for nine entries.
            score = uint16_t(score + 100 + pick(0, 400));
            c->moreCands[i - 1] = VUMOOCR_CAND{cands[i], score};
        }
    }

    // Lays a text out from (x, y) in a new text domain of the owner cell, or at the end of the
    // last text line when sameLine is set; returns the text's box.
    DomainB* lastDomain = nullptr;
    // The last domain and row are remembered between calls so that a sameLine call can extend
    // them. Such a call must directly follow the text it continues, since any text started in
    // between would replace them.
    RowB* lastRow = nullptr;
    VUMOOCR_AREA text(tagCellColor* owner, const std::string& utf8, uint16_t x, uint16_t y, bool mayMiss,
                      TruthEntry* entry, bool sameLine = false) {
        const std::vector<uint16_t> codes = toShiftJis(utf8);
        // Without a previous row a sameLine request also starts a new domain. The areas start
        // inverted, with the largest left and top and zero right and bottom, so that the first box
        // united into them replaces them completely.
        if (!sameLine || !lastRow) {
            lastDomain = &newDomain(owner, 0, VUMOOCR_AREA{0xFFFF, 0xFFFF, 0, 0});
            rows.emplace_back();
            tagRowColor* r = &rows.back();
            r->owner = lastDomain->rec;
            r->area = VUMOOCR_AREA{0xFFFF, 0xFFFF, 0, 0};
            rowB.push_back(RowB{r, {}});
            lastRow = &rowB.back();
            allRows.push_back(r);
            lastDomain->rows.push_back(r);
        }
        DomainB& d = *lastDomain;
        RowB& rb = *lastRow;
        tagRowColor* row = rb.rec;
        VUMOOCR_AREA box{0xFFFF, 0xFFFF, 0, 0};
        uint16_t cx = x;
        for (uint16_t code : codes) {
            // A code of 256 or more is a double-byte character and is printed full width. Two of
            // them from x = 100 occupy 100 to 130 and 132 to 162; the gap after the last one is
            // not part of the box.
            const uint16_t w = code >= 256 ? kFullWidth : kHalfWidth;
            const VUMOOCR_AREA a{cx, y, uint16_t(cx + w), uint16_t(y + kCharHeight)};
            cx = uint16_t(cx + w + kCharGap);
            box.left = std::min(box.left, a.left);
            box.top = std::min(box.top, a.top);
            box.right = std::max(box.right, a.right);
            box.bottom = std::max(box.bottom, a.bottom);
            // Spaces and texts with mayMiss unset do not draw from the generator here. The flag is
            // stored for each code, spaces included, so entry->missing stays parallel to
            // entry->codes.
            const bool missing = mayMiss && code != ' ' && pick(1, 100) <= noise.missingPercent;
            if (entry) entry->missing.push_back(missing);
            // A dropped character leaves its place empty: the position and the box were already
            // advanced above, so the later characters stay where they would be printed and the
            // truth area covers the full text.
            if (missing || code == ' ') continue;
            chars.emplace_back();
            tagCharColor* c = &chars.back();
            c->owner = d.rec;
            c->row = row;
            c->imageArea = a;
            c->recogArea = a;
            c->attribute = 800 + pick(0, 200);
            c->charSize = kCharHeight;
            setCandidates(c, code);
            // The same record is listed under its row, its domain and the whole page; all three
            // lists hold pointers, so later changes to the record show in each.
            rb.chars.push_back(c);
            d.chars.push_back(c);
            allChars.push_back(c);
        }
        const auto unite = [](VUMOOCR_AREA& into, const VUMOOCR_AREA& a) {
            into.left = std::min(into.left, a.left);
            into.top = std::min(into.top, a.top);
            into.right = std::max(into.right, a.right);
            into.bottom = std::max(into.bottom, a.bottom);
        };
        // The shared domain and row areas grow with each text put on the line, while box covers
        // this text alone. Callers use box.right to place the next text after it.
        unite(d.rec->area, box);
        unite(row->area, box);
        if (entry) {
            entry->utf8 = utf8;
            entry->codes = codes;
            entry->area = box;
            // Text placed directly on the page gets a null cell, which truthText prints as -1;
            // this relies on the page being the first cell created.
            entry->cell = owner == &cells.front() ? nullptr : owner;
        }
        return box;
    }

    // The returned reference is valid only until the next addTruth call, because the vector may
    // reallocate. Callers therefore finish the text of a label before adding the entry of its
    // value.
    TruthEntry& addTruth(bool item) {
        truth.emplace_back();
        TruthEntry& t = truth.back();
        t.item = item;
        t.node = item ? "item" + std::to_string(++labelNo) : "data" + std::to_string(++valueNo);
        return t;
    }

    std::string label() { return kLabels[pick(0, int(std::size(kLabels)) - 1)]; }
    std::string value() {
        std::string v;
        const int n = pick(4, 8);
        for (int i = 0; i < n; ++i)
            v += char("0123456789l1IO"[pick(0, 13)]);
        return v;
    }
    std::string cellText(bool item) { return item ? label() : value(); }
    std::string dateText() {
        return std::to_string(pick(1990, 2039)) + "年" + std::to_string(pick(1, 12)) + "月" +
               std::to_string(pick(1, 28)) + "日";
    }
    std::string amountText() {
        std::string s = std::to_string(pick(1, 999));
        // Half of the amounts get a second digit group. It starts at 100, so it has three digits
        // without padding, as in 12,345円.
        if (pick(0, 1)) s += "," + std::to_string(pick(100, 999));
        return s + "円";
    }

    // A table of ruled lines: column widths and row heights from (x, y), held by holder. fill(r, c)
    // returns the text of a cell and whether it is an item, or an empty text for a cell left empty.
    struct Table {
        // The pointers go to deque elements and stay valid after the table is returned. The grid
        // is addressed as grid[row][column].
        DomainB* domain;
        CornerB* corner;
        std::vector<std::vector<CellB*>> grid;
    };
    Table table(tagCellColor* holder, uint16_t x, uint16_t y, const std::vector<uint16_t>& widths,
                const std::vector<uint16_t>& heights) {
        uint16_t w = 0, h = 0;
        for (uint16_t v : widths)
            w = uint16_t(w + v);
        for (uint16_t v : heights)
            h = uint16_t(h + v);
        DomainB& d = newDomain(holder, 1, VUMOOCR_AREA{x, y, uint16_t(x + w), uint16_t(y + h)});
        corners.emplace_back();
        tagCornerColor* corner = &corners.back();
        corner->owner = d.rec;
        corner->area = d.rec->area;
        cornerB.push_back(CornerB{corner, {}, {}});
        CornerB& cb = cornerB.back();
        allCorners.push_back(corner);
        d.corners.push_back(corner);
        // There is one line more than there are rows or columns, as the borders count too. Widths
        // 320 and 420 from x = 150 give vertical lines at 150, 470 and 890, each running over the
        // full height.
        std::vector<tagRuledLineColor*> hl, vl;
        uint16_t yy = y;
        for (size_t r = 0; r <= heights.size(); ++r) {
            hl.push_back(newLine(d.rec, x, yy, uint16_t(x + w), yy));
            if (r < heights.size()) yy = uint16_t(yy + heights[r]);
        }
        uint16_t xx = x;
        for (size_t c = 0; c <= widths.size(); ++c) {
            vl.push_back(newLine(d.rec, xx, y, xx, uint16_t(y + h)));
            if (c < widths.size()) xx = uint16_t(xx + widths[c]);
        }
        // The first and last line in each direction form the outer border of the table.
        corner->topLine = hl.front();
        corner->bottomLine = hl.back();
        corner->leftLine = vl.front();
        corner->rightLine = vl.back();
        for (auto* l : hl)
            cb.lines.push_back(l), d.lines.push_back(l);
        for (auto* l : vl)
            cb.lines.push_back(l), d.lines.push_back(l);
        Table t{&d, &cb, {}};
        for (size_t r = 0; r < heights.size(); ++r) {
            t.grid.emplace_back();
            for (size_t c = 0; c < widths.size(); ++c) {
                // Cell (r, c) lies between vertical lines c and c + 1 and horizontal lines r and r
                // + 1. Neighbouring cells therefore point to the same line record and have no
                // space between them.
                CellB& cell =
                    newCell(d.rec, VUMOOCR_AREA{vl[c]->x1, hl[r]->y1, vl[c + 1]->x1, hl[r + 1]->y1});
                cell.rec->corner = corner;
                cell.rec->leftLine = vl[c];
                cell.rec->rightLine = vl[c + 1];
                cell.rec->topLine = hl[r];
                cell.rec->bottomLine = hl[r + 1];
                cb.cells.push_back(cell.rec);
                d.cells.push_back(cell.rec);
                t.grid.back().push_back(&cell);
            }
        }
        return t;
    }
    // Labels are drawn for items and random values for data, then laid out by fillCellWith.
    void fillCell(CellB* cell, bool item) { fillCellWith(cell, item, cellText(item)); }
    void fillCellWith(CellB* cell, bool item, const std::string& utf8) {
        TruthEntry& t = addTruth(item);
        // The last flag is !item, so only data loses characters to noise and labels are always
        // laid out whole.
        text(cell->rec, utf8, uint16_t(cell->rec->area.left + kMargin),
             uint16_t(cell->rec->area.top + (kRowHeight - kCharHeight) / 2), !item, &t);
    }
    // Characters of a table domain: those of every domain in its cells, nested tables included.
    uint32_t countChars(tagDomainColor* d) {
        DomainB& b = domainOf(d);
        // Text domains already have their characters, and a table that was counted before returns
        // its stored list. The second test keeps a nested table from collecting its characters
        // twice when link() reaches it on its own.
        if (d->kind == 0 || !b.chars.empty()) return uint32_t(b.chars.size());
        uint32_t n = 0;
        for (tagCellColor* c : b.cells)
            for (CellB& cb : cellB)
                if (cb.rec == c)
                    for (tagDomainColor* inner : cb.domains) {
                        // The recursive call must come before the copy: for a nested table it is
                        // what fills the inner list that the next loop appends here.
                        n += countChars(inner);
                        for (tagCharColor* ch : domainOf(inner).chars)
                            b.chars.push_back(ch);
                    }
        return n;
    }

    // Builds one block with its top at y and returns the y just below it, to which generate() adds
    // the spacing. Within a block the fill order is also the truth order, so a label has to be
    // filled before its value.
    uint16_t block(const Block& bl, uint16_t y) {
        tagCellColor* page = &cells.front();
        const uint16_t x = 150;
        switch (bl.kind) {
        case BlockKind::HeaderRight: {
            Table t = table(page, x, y, {kLabelWidth, kValueWidth},
                            std::vector<uint16_t>(size_t(bl.a), kRowHeight));
            for (auto& row : t.grid)
                fillCell(row[0], true), fillCell(row[1], false);
            return uint16_t(y + bl.a * kRowHeight);
        }
        case BlockKind::HeaderBelow: {
            // Going column by column puts each value directly after its own header in the truth,
            // which is what makes it a child of that header in the template.
            Table t =
                table(page, x, y, std::vector<uint16_t>(size_t(bl.a), kValueWidth), {kRowHeight, kRowHeight});
            for (int c = 0; c < bl.a; ++c)
                fillCell(t.grid[0][size_t(c)], true), fillCell(t.grid[1][size_t(c)], false);
            return uint16_t(y + 2 * kRowHeight);
        }
        case BlockKind::Nested: {
            // The holder cell is the inner table plus a margin on each side: 120 + 24 = 144 high
            // and 840 + 24 = 864 wide. The inner table starts one margin inside it, so its lines
            // do not touch the outer ones.
            const uint16_t innerH = kRowHeight * 2, holderH = uint16_t(innerH + 2 * kMargin);
            Table t = table(page, x, y, {kLabelWidth, uint16_t(2 * kValueWidth + 2 * kMargin)},
                            {kRowHeight, holderH});
            fillCell(t.grid[0][0], true);
            fillCell(t.grid[0][1], false);
            fillCell(t.grid[1][0], true);
            // The holder cell gets a table domain instead of text, so the label to its left has no
            // data entry of its own: the next truth entry is already the first inner header.
            CellB* holder = t.grid[1][1];
            Table inner = table(holder->rec, uint16_t(holder->rec->area.left + kMargin),
                                uint16_t(holder->rec->area.top + kMargin), {kValueWidth, kValueWidth},
                                {kRowHeight, kRowHeight});
            for (int c = 0; c < 2; ++c)
                fillCell(inner.grid[0][size_t(c)], true), fillCell(inner.grid[1][size_t(c)], false);
            return uint16_t(y + kRowHeight + holderH);
        }
        case BlockKind::Plane: {
            // One row is added for the headers: a = 3 and b = 2 give 3 columns and 3 rows, 180
            // high. With b = 0 only the header row is left.
            Table t = table(page, x, y, std::vector<uint16_t>(size_t(bl.a), kValueWidth),
                            std::vector<uint16_t>(size_t(bl.b + 1), kRowHeight));
            for (int c = 0; c < bl.a; ++c)
                fillCell(t.grid[0][size_t(c)], true);
            for (int r = 1; r <= bl.b; ++r)
                for (int c = 0; c < bl.a; ++c)
                    fillCell(t.grid[size_t(r)][size_t(c)], false);
            return uint16_t(y + (bl.b + 1) * kRowHeight);
        }
        case BlockKind::Inline: {
            TruthEntry& l = addTruth(true);
            const VUMOOCR_AREA box =
                text(page, kInlineLabels[pick(0, int(std::size(kInlineLabels)) - 1)], x, y, false, &l);
            TruthEntry& v = addTruth(false);
            // The value starts 3 * 30 = 90 after the label but joins its domain and row, so the
            // only thing that separates the two in the layout is the gap.
            text(page, value(), uint16_t(box.right + 3 * kFullWidth), y, true, &v, true);
            return uint16_t(y + kCharHeight);
        }
        case BlockKind::Amounts: {
            Table t = table(page, x, y, {kLabelWidth, kValueWidth}, {kRowHeight, kRowHeight});
            // Fixed label texts are paired with values of a matching form, dates and amounts, in
            // place of the random ones from cellText.
            fillCellWith(t.grid[0][0], true, "発行日");
            fillCellWith(t.grid[0][1], false, dateText());
            fillCellWith(t.grid[1][0], true, "合計");
            fillCellWith(t.grid[1][1], false, amountText());
            // A third pair is placed outside the table, one margin below its bottom line, as text
            // on the page.
            const uint16_t below = uint16_t(y + 2 * kRowHeight + kMargin);
            TruthEntry& l = addTruth(true);
            const VUMOOCR_AREA box = text(page, "支払期限", x, below, false, &l);
            TruthEntry& v = addTruth(false);
            text(page, dateText(), uint16_t(box.right + 3 * kFullWidth), below, true, &v, true);
            return uint16_t(below + kCharHeight);
        }
        case BlockKind::Barcode: {
            std::string bars;
            const int n = pick(25, 40);
            for (int i = 0; i < n; ++i)
                bars += "|Il1"[pick(0, 3)];
            // No truth entry is passed, so these characters are in the layout but neither in the
            // truth nor in the templates.
            text(page, bars, x, y, false, nullptr);
            return uint16_t(y + kCharHeight);
        }
        case BlockKind::Dotted: {
            TruthEntry& l = addTruth(true);
            const VUMOOCR_AREA box = text(page, label(), x, y, false, &l);
            text(page, std::string(size_t(pick(15, 30)), '.'), uint16_t(box.right + kCharGap), y, false,
                 nullptr, true);
            TruthEntry& v = addTruth(false);
            // The value has a fixed start 600 after the label. The longest run, 30 dots, ends at 2
            // + 30 * 17 - 2 = 510 after it, so at least 90 stays free whatever number of dots was
            // drawn.
            text(page, value(), uint16_t(box.right + 40 * kHalfWidth), y, true, &v, true);
            return uint16_t(y + kCharHeight);
        }
        }
        return y;
    }

    // Copies the builder lists into the records and the layout. It may run only after the last
    // block, because any later append could move a vector and leave its record with a stale
    // pointer.
    void link() {
        // Table domains collect their characters before the loop below takes the list addresses,
        // since countChars appends to those lists.
        for (tagDomainColor* d : allDomains)
            if (d->kind == 1) d->charCount = countChars(d);
        for (CellB& b : cellB) {
            // A cell without domains gets a null pointer, not the address of an empty list.
            b.rec->domains = b.domains.empty() ? nullptr : b.domains.data();
            b.rec->domainCount = uint32_t(b.domains.size());
        }
        for (DomainB& b : domainB) {
            tagDomainColor* d = b.rec;
            d->rows = b.rows.data();
            d->rowCount = uint32_t(b.rows.size());
            d->chars = b.chars.data();
            d->charCount = uint32_t(b.chars.size());
            d->cells = b.cells.data();
            d->cellCount = uint32_t(b.cells.size());
            d->lines = b.lines.data();
            d->lineCount = uint32_t(b.lines.size());
            d->corners = b.corners.data();
            d->cornerCount = uint32_t(b.corners.size());
        }
        for (CornerB& b : cornerB) {
            b.rec->cells = b.cells.data();
            b.rec->cellCount = uint32_t(b.cells.size());
            b.rec->lines = b.lines.data();
            b.rec->lineCount = uint32_t(b.lines.size());
        }
        for (RowB& b : rowB) {
            b.rec->chars = b.chars.data();
            b.rec->charCount = uint32_t(b.chars.size());
        }
        // The root is the page cell, which is also entry 0 of the cell list.
        layout.root = &cells.front();
        layout.domains = allDomains.data();
        layout.domainCount = uint32_t(allDomains.size());
        layout.cells = allCells.data();
        layout.cellCount = uint32_t(allCells.size());
        layout.lines = allLines.data();
        layout.lineCount = uint32_t(allLines.size());
        layout.corners = allCorners.data();
        layout.cornerCount = uint32_t(allCorners.size());
        layout.rows = allRows.data();
        layout.rowCount = uint32_t(allRows.size());
        layout.chars = allChars.data();
        layout.charCount = uint32_t(allChars.size());
        // Positions are counted separately for each kind of record. One map can hold them all
        // because it is keyed by address, and the text form names the kind next to the number.
        for (size_t i = 0; i < allCells.size(); ++i)
            index[allCells[i]] = i;
        for (size_t i = 0; i < allDomains.size(); ++i)
            index[allDomains[i]] = i;
        for (size_t i = 0; i < allLines.size(); ++i)
            index[allLines[i]] = i;
        for (size_t i = 0; i < allCorners.size(); ++i)
            index[allCorners[i]] = i;
        for (size_t i = 0; i < allRows.size(); ++i)
            index[allRows[i]] = i;
        for (size_t i = 0; i < allChars.size(); ++i)
            index[allChars[i]] = i;
    }

    long at(const void* p) const {
        // The text form shows -1 for a null pointer, such as the owner of the page cell, and -2
        // for a pointer to a record this form does not know, which makes a wrong link visible.
        if (!p) return -1;
        auto it = index.find(p);
        return it == index.end() ? -2 : long(it->second);
    }
};

GeneratedForm::GeneratedForm() : impl(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, because unique_ptr needs the complete Impl type to delete
// it.
GeneratedForm::~GeneratedForm() = default;
const VUMOOCR_LAYOUT_STRUCTURE& GeneratedForm::layout() const {
    return impl->layout;
}
// Changes made through this reference go into the form itself. The arrays it points to belong to
// the form, so the layout must not be used after the form is gone.
VUMOOCR_LAYOUT_STRUCTURE& GeneratedForm::layout() {
    return impl->layout;
}
const std::vector<TruthEntry>& GeneratedForm::truth() const {
    return impl->truth;
}

namespace {

std::ostream& operator<<(std::ostream& o, const VUMOOCR_AREA& a) {
    return o << a.left << ',' << a.top << ',' << a.right << ',' << a.bottom;
}

} // namespace

// Writes the records as plain lines with numbers in place of addresses, so two forms can be
// compared as text. It reads the records and not the layout struct, and therefore needs link() to
// have filled in their lists and the index.
std::string GeneratedForm::layoutText() const {
    const Impl& m = *impl;
    std::ostringstream o;
    for (size_t i = 0; i < m.allDomains.size(); ++i) {
        const tagDomainColor* d = m.allDomains[i];
        o << "domain " << i << " kind " << d->kind << " owner " << m.at(d->owner) << " area " << d->area
          << " chars " << d->charCount << " corners";
        for (uint32_t k = 0; k < d->cornerCount; ++k)
            o << ' ' << m.at(d->corners[k]);
        o << '\n';
    }
    for (size_t i = 0; i < m.allCorners.size(); ++i) {
        const tagCornerColor* c = m.allCorners[i];
        o << "corner " << i << " owner " << m.at(c->owner) << " area " << c->area << " cells";
        for (uint32_t k = 0; k < c->cellCount; ++k)
            o << ' ' << m.at(c->cells[k]);
        o << " lines";
        for (uint32_t k = 0; k < c->lineCount; ++k)
            o << ' ' << m.at(c->lines[k]);
        o << '\n';
    }
    for (size_t i = 0; i < m.allCells.size(); ++i) {
        const tagCellColor* c = m.allCells[i];
        o << "cell " << i << " owner " << m.at(c->owner) << " area " << c->area << " lines "
          << m.at(c->leftLine) << ',' << m.at(c->topLine) << ',' << m.at(c->rightLine) << ','
          << m.at(c->bottomLine) << " domains";
        for (uint32_t k = 0; k < c->domainCount; ++k)
            o << ' ' << m.at(c->domains[k]);
        o << '\n';
    }
    for (size_t i = 0; i < m.allLines.size(); ++i) {
        const tagRuledLineColor* l = m.allLines[i];
        o << "line " << i << ' ' << l->x1 << ',' << l->y1 << ',' << l->x2 << ',' << l->y2 << " dir "
          << l->direction << '\n';
    }
    for (size_t i = 0; i < m.allRows.size(); ++i) {
        const tagRowColor* r = m.allRows[i];
        o << "row " << i << " area " << r->area << " chars";
        for (uint32_t k = 0; k < r->charCount; ++k)
            o << ' ' << m.at(r->chars[k]);
        o << '\n';
    }
    for (size_t i = 0; i < m.allChars.size(); ++i) {
        const tagCharColor* c = m.allChars[i];
        // The stream keeps std::hex until it is reset, so each hexadecimal code is followed by
        // std::dec before the next decimal number.
        o << "char " << i << " area " << c->imageArea << " certainty " << c->attribute << " cands "
          << std::hex << c->code << ':' << std::dec << c->real;
        // An alternative with code 0 counts as an unused slot and is not printed.
        for (const VUMOOCR_CAND& k : c->moreCands)
            if (k.code) o << ' ' << std::hex << k.code << ':' << std::dec << k.distance;
        o << '\n';
    }
    return o.str();
}

std::string GeneratedForm::truthText() const {
    std::ostringstream o;
    for (const TruthEntry& t : impl->truth) {
        o << t.node << (t.item ? " item " : " data ") << "cell " << impl->at(t.cell) << " area " << t.area
          << " codes";
        // A minus follows the code of a character left out of the layout: "12" with the second
        // digit dropped prints as 31 32-. The size test covers entries with fewer flags than
        // codes.
        for (size_t i = 0; i < t.codes.size(); ++i)
            o << ' ' << std::hex << t.codes[i] << std::dec
              << (t.missing.size() > i && t.missing[i] ? "-" : "");
        o << " text " << t.utf8 << '\n';
    }
    return o.str();
}

namespace {

std::string hexBytes(const char* text) {
    std::ostringstream o;
    // A null text gives an empty result. The cast to uint8_t keeps bytes from 0x80 up from being
    // sign-extended, which would print 94 as ffffff94.
    for (const char* p = text; p && *p; ++p)
        o << std::hex << unsigned(uint8_t(*p));
    return o.str();
}

} // namespace

std::string GeneratedForm::v1Text() const {
    const MetaLogicalTree& t = impl->tree;
    std::ostringstream o;
    // Only the first candidate of each string is printed, which is all that templateString
    // creates. Item texts are shown as bytes because they are in CP932 and not in the encoding of
    // the rest of the output.
    for (int32_t i = 0; i < t.nodeCount; ++i) {
        const MetaLogicalNode* n = t.nodes[i];
        o << "node " << n->id << ' ' << n->name << " type " << n->nodeType << " parent "
          << (n->parent ? n->parent->id : -1) << " strings";
        for (int32_t k = 0; k < n->stringCount; ++k) {
            const MetaLogicalString* s = n->strings[k];
            if (s->itemCandCount) o << " item:" << hexBytes(s->itemCands[0]);
            if (s->dataCandCount)
                o << " data:" << s->dataCands[0].elements[0].pattern << '/' << s->max_char_no;
        }
        o << '\n';
    }
    return o.str();
}

std::string GeneratedForm::v2Text() const {
    // Follows the line format of v1Text, with the hierarchy levels added, so the two templates can
    // be set side by side.
    const MetaLogicalTree2& t = *impl->extended->v2;
    std::ostringstream o;
    for (int32_t i = 0; i < t.nodeCount; ++i) {
        const MetaLogicalNode2* n = t.nodes[i];
        o << "node " << n->metaNodeId << ' ' << n->name << " type " << n->nodeType << " parent "
          << (n->parent ? n->parent->metaNodeId : -1) << " levels " << n->attribute.relation->max_hierarchy
          << " strings";
        for (int32_t k = 0; k < n->stringCount; ++k) {
            const MetaLogicalString2* s = n->strings[k];
            if (s->itemCandCount) o << " item:" << hexBytes(s->itemCands[0].text);
            if (s->dataCandCount)
                o << " data:" << s->dataCands[0].exp->elements[0].pattern << '/'
                  << s->attribute.string->max_char_no;
        }
        o << '\n';
    }
    return o.str();
}

// Converts one character at a time, so the result has one code for each character and its indexes
// match the flags in TruthEntry::missing. Converting the whole string would give bytes without
// these boundaries.
std::vector<uint16_t> toShiftJis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) throw std::runtime_error("no CP932 converter");
    std::vector<uint16_t> out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = uint8_t(utf8[i]);
        // The UTF-8 lead byte gives the length of the character: 年 starts with E5, which is below
        // F0, so three bytes are taken. A sequence cut off at the end of the text is passed on
        // short and makes iconv fail.
        const size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string one = utf8.substr(i, len);
        i += len;
        char buf[8] = {};
        char* in = one.data();
        size_t inLeft = one.size(), outLeft = sizeof buf;
        char* o = buf;
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            // The converter is closed before the throw because nothing else would release it.
            iconv_close(cd);
            throw std::runtime_error("no CP932 code for \"" + one + "\"");
        }
        const size_t n = sizeof buf - outLeft;
        // One output byte is used as it is; two are packed high byte first, so 94 4E becomes
        // 0x944E. This is why a test against 256 tells half-width from full-width characters
        // elsewhere.
        out.push_back(n == 1 ? uint16_t(uint8_t(buf[0])) : uint16_t(uint8_t(buf[0]) << 8 | uint8_t(buf[1])));
    }
    iconv_close(cd);
    return out;
}

FormDescription parseDescription(const std::string& text) {
    FormDescription d;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        std::istringstream ls(line);
        std::string word;
        // Empty lines and lines starting with # are skipped but still counted, so the number in an
        // error message is the one an editor shows.
        if (!(ls >> word) || word[0] == '#') continue;
        Block b{BlockKind::Inline};
        int a = 0, c = 0;
        const bool hasA = bool(ls >> a);
        // The second number is read only if the first was there. A count that is absent or not a
        // number falls back to the default of its block, so "plane 4" means 4 columns and 2 rows.
        const bool hasB = hasA && bool(ls >> c);
        const auto bad = [&] { throw std::invalid_argument("line " + std::to_string(no) + ": " + line); };
        if (word == "noise") {
            // Noise needs both percentages. It applies to the whole form wherever the line stands,
            // and a later noise line replaces an earlier one.
            if (!hasB || a < 0 || a > 100 || c < 0 || c > 100) bad();
            d.noise = Noise{a, c};
            continue;
        }
        if (word == "header-right")
            b = {BlockKind::HeaderRight, hasA ? a : 2, 0};
        else if (word == "header-below")
            b = {BlockKind::HeaderBelow, hasA ? a : 2, 0};
        else if (word == "nested")
            b = {BlockKind::Nested};
        else if (word == "plane")
            b = {BlockKind::Plane, hasA ? a : 3, hasB ? c : 2};
        else if (word == "inline")
            b = {BlockKind::Inline};
        else if (word == "barcode")
            b = {BlockKind::Barcode};
        else if (word == "dotted")
            b = {BlockKind::Dotted};
        else if (word == "amounts")
            b = {BlockKind::Amounts};
        else
            bad();
        // The check runs for all block kinds, so those written without counts have to pass it with
        // the defaults of Block. Zero is allowed only for b, where it gives a plane with headers
        // alone.
        if (b.a < 1 || b.a > 20 || b.b < 0 || b.b > 50) bad();
        d.blocks.push_back(b);
    }
    return d;
}

const MetaLogicalTree& GeneratedForm::v1() const {
    return impl->tree;
}
const ExtendMetaLogicalTree& GeneratedForm::v2() const {
    return *impl->extended;
}

std::unique_ptr<GeneratedForm> generate(uint32_t seed, const FormDescription& description) {
    auto form = std::make_unique<GeneratedForm>();
    GeneratedForm::Impl& m = *form->impl;
    // Seeding comes before the first block because each block draws from the generator; the same
    // seed and description then repeat the same form.
    m.rng.seed(seed);
    m.noise = description.noise;
    // The page has to be the first cell: block, text and link all take cells.front() as the page.
    CellB& page = m.newCell(nullptr, VUMOOCR_AREA{0, 0, 2480, 3508});
    (void)page;
    uint16_t y = 150;
    for (const Block& b : description.blocks)
        y = uint16_t(m.block(b, y) + 80);
    // Both steps come after the last block, since they take addresses of lists that the blocks are
    // still extending. makeTemplates throws if the version-2 template cannot be made, and then no
    // form is returned.
    m.link();
    m.makeTemplates();
    return form;
}

} // namespace qv::formgen
