// Reading order of the domains of a page and of the domains taken out of table cells.
#include "api/Categories.h"
#include "api/page/PageRecognition.h"

#include <algorithm>
#include <vector>

namespace {

bool isText(const tagDomainColor* d) {
    return d->kind == 0 || d->kind == 10;
}

bool validChar(const tagCharColor* c) {
    return c && !IsControlCode(c->code) && (c->imageArea.right != 0 || c->imageArea.bottom != 0) &&
           c->real <= 2000;
}

int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int comp_domain_kind_pos(const tagDomainColor* a, const tagDomainColor* b) {
    if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
    if (a->area.top != b->area.top) return a->area.top < b->area.top ? -1 : 1;
    return sign(int(a->area.left) - int(b->area.left));
}

// Reading comparison for a page written mainly horizontally (vertical false) or vertically.
int comp_domain_rd(const tagDomainColor* a, const tagDomainColor* b, bool vertical) {
    const bool ta = isText(a), tb = isText(b);
    if (ta != tb) return ta ? -1 : 1;
    if (!ta && a->kind != b->kind) return a->kind > b->kind ? -1 : 1;
    if (!vertical) {
        const bool ea = a->area.right == 0 && a->area.bottom == 0,
                   eb = b->area.right == 0 && b->area.bottom == 0;
        if (ea != eb) return ea ? -1 : 1;
    }
    if (!ta) {
        if (vertical) {
            if (a->area.right != b->area.right) return a->area.right > b->area.right ? -1 : 1;
            return sign(int(a->area.top) - int(b->area.top));
        }
        if (a->area.top != b->area.top) return a->area.top < b->area.top ? -1 : 1;
        return sign(int(a->area.left) - int(b->area.left));
    }
    if (a->orientation != b->orientation) return (a->orientation < b->orientation) != vertical ? -1 : 1;
    if (a->orientation != 1)
        return sign(int(a->area.top) + int(a->area.left) - int(b->area.top) - int(b->area.left));
    return sign(int(a->area.top) - int(b->area.top) + int(b->area.right) - int(a->area.right));
}

template <typename Cmp> void sortBy(tagDomainColor** d, uint32_t n, Cmp cmp) {
    std::stable_sort(d, d + n,
                     [&](const tagDomainColor* a, const tagDomainColor* b) { return cmp(a, b) < 0; });
}

struct CellEntry {
    const tagCellColor* cell;
    const tagDomainColor* table; // null for the root
    int32_t index;               // in the table's cell array, or -1
    int32_t row;
};

} // namespace

extern "C" {

uint32_t Sort_domain_reading_order(tagDomainColor** domains, uint32_t count, int32_t /*link*/) {
    if (count < 2 || !domains) return 0;
    uint32_t horz = 0, vert = 0;
    uint64_t horzChars = 0, vertChars = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const tagDomainColor* d = domains[i];
        if (!d) return 14;
        if (!isText(d) || d->orientation > 1) continue;
        uint64_t valid = 0;
        for (uint32_t k = 0; k < d->charCount; ++k)
            if (validChar(d->chars[k])) ++valid;
        if (d->orientation == 0)
            ++horz, horzChars += valid;
        else
            ++vert, vertChars += valid;
    }
    if (horz + vert <= 1) sortBy(domains, count, comp_domain_kind_pos);
    const bool vertical = !(vertChars < horzChars);
    sortBy(domains, count,
           [&](const tagDomainColor* a, const tagDomainColor* b) { return comp_domain_rd(a, b, vertical); });
    return 0;
}

uint32_t Sort_cell_domain(VUMOOCR_LAYOUT_STRUCTURE* layout, tagDomainColor** domains, uint32_t count) {
    if (count < 2 || !domains) return 0;
    std::vector<CellEntry> cells;
    cells.push_back(CellEntry{layout ? layout->root : nullptr, nullptr, -1, 0});
    std::vector<size_t> cellOf(count, 0);
    std::vector<int32_t> indexIn(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const tagCellColor* cell = domains[i] ? domains[i]->owner : nullptr;
        size_t at = 0;
        if (cell && cell != cells[0].cell) {
            at = cells.size();
            for (size_t k = 1; k < cells.size(); ++k)
                if (cells[k].cell == cell) at = k;
            if (at == cells.size()) {
                int32_t index = -1;
                const tagDomainColor* table = cell->owner;
                for (uint32_t c = 0; table && c < table->cellCount; ++c)
                    if (table->cells[c] == cell) index = int32_t(c);
                cells.push_back(CellEntry{cell, table, index, 0});
            }
        }
        cellOf[i] = at;
        if (cell)
            for (uint32_t k = 0; k < cell->domainCount; ++k)
                if (cell->domains[k] == domains[i]) indexIn[i] = int32_t(k);
    }
    std::vector<size_t> order(cells.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    auto tableKey = [&](size_t k) {
        const tagDomainColor* t = cells[k].table;
        return t;
    };
    std::stable_sort(order.begin() + 1, order.end(), [&](size_t x, size_t y) {
        const tagDomainColor *a = tableKey(x), *b = tableKey(y);
        if (a == b) return false;
        if (!a || !b) return a == nullptr;
        const int sa = a->area.left + a->area.top, sb = b->area.left + b->area.top;
        if (sa != sb) return sa < sb;
        const int ea = a->area.right + a->area.bottom, eb = b->area.right + b->area.bottom;
        if (ea != eb) return ea < eb;
        return a->area.top < b->area.top;
    });
    // Rows and columns inside each table.
    for (size_t s = 1; s < order.size();) {
        size_t e = s;
        while (e < order.size() && tableKey(order[e]) == tableKey(order[s]))
            ++e;
        if (e - s >= 2) {
            std::stable_sort(
                order.begin() + std::ptrdiff_t(s), order.begin() + std::ptrdiff_t(e),
                [&](size_t x, size_t y) { return cells[x].cell->area.top < cells[y].cell->area.top; });
            std::vector<bool> done(e - s, false);
            int32_t row = 0;
            size_t left = e - s;
            while (left > 0) {
                int bottom = -1;
                std::vector<size_t> members;
                for (size_t k = 0; k < e - s; ++k) {
                    if (done[k]) continue;
                    const VUMOOCR_AREA& a = cells[order[s + k]].cell->area;
                    if (members.empty()) {
                        members.push_back(k);
                        bottom = a.bottom;
                        continue;
                    }
                    if (int(a.top) >= bottom) break;
                    bool overlap = false;
                    for (size_t m : members) {
                        const VUMOOCR_AREA& b = cells[order[s + m]].cell->area;
                        if (a.left < b.right && b.left < a.right) overlap = true;
                    }
                    if (overlap) continue;
                    members.push_back(k);
                    bottom = std::max<int>(bottom, a.bottom);
                }
                for (size_t m : members) {
                    done[m] = true;
                    cells[order[s + m]].row = row;
                    --left;
                }
                ++row;
            }
            std::stable_sort(order.begin() + std::ptrdiff_t(s), order.begin() + std::ptrdiff_t(e),
                             [&](size_t x, size_t y) {
                                 if (cells[x].row != cells[y].row) return cells[x].row < cells[y].row;
                                 return cells[x].cell->area.left < cells[y].cell->area.left;
                             });
        }
        s = e;
    }
    std::vector<size_t> place(cells.size());
    for (size_t k = 0; k < order.size(); ++k)
        place[order[k]] = k;
    std::vector<uint32_t> idx(count);
    for (uint32_t i = 0; i < count; ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](uint32_t x, uint32_t y) {
        if (place[cellOf[x]] != place[cellOf[y]]) return place[cellOf[x]] < place[cellOf[y]];
        return indexIn[x] < indexIn[y];
    });
    std::vector<tagDomainColor*> sorted(count);
    for (uint32_t i = 0; i < count; ++i)
        sorted[i] = domains[idx[i]];
    std::copy(sorted.begin(), sorted.end(), domains);
    return 0;
}

} // extern "C"
