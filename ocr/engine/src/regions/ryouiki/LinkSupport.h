// Shared pieces of the linking passes: the cell index of an element set, rectangle tests and the
// chain merge of linked lines or blocks.
#pragma once

#include "regions/ryouiki/Element.h"

#include <cstdint>

namespace ryouiki {

struct Window {
    int xs, ys, xe, ye;
};

inline bool meets(const Element* e, const Window& w) {
    return e->xe >= w.xs && w.xe >= e->xs && e->ye >= w.ys && w.ye >= e->ys;
}

inline bool meets(const Element* a, const Element* b) {
    return a->xe >= b->xs && b->xe >= a->xs && a->ye >= b->ys && b->ye >= a->ys;
}

inline bool insideLinkArea(const Element* n, const Element* e) {
    return n->xs >= e->link_xs && n->ys >= e->link_ys && n->xe <= e->link_xe && n->ye <= e->link_ye;
}

inline bool insideRect(const Element* inner, const Element* outer) {
    return inner->xs >= outer->xs && inner->ys >= outer->ys && inner->xe <= outer->xe &&
           inner->ye <= outer->ye;
}

// A rectangle whose end lies before its start takes part in no link.
inline bool degenerate(const Element* e) {
    return e->xe < e->xs || e->ye < e->ys;
}

// Cells of 256 x 256 pixels listing, in set order, the elements whose rectangles cover them.
class ElementGrid {
public:
    ElementGrid() = default;
    ElementGrid(const ElementGrid&) = delete;
    ElementGrid& operator=(const ElementGrid&) = delete;
    ~ElementGrid();
    // False when memory ran out.
    bool build(const Elemset* set);
    // Visits the entries of the cells the window covers, rows top to bottom, columns left to right.
    template <typename F> void visit(const Window& w, F&& f) const {
        if (!entries_ || columns_ == 0 || !set_) return;
        const int c0 = clampColumn(w.xs >> 8), c1 = clampColumn(w.xe >> 8);
        const int r0 = clampRow(w.ys >> 8), r1 = clampRow(w.ye >> 8);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const uint32_t cell = uint32_t(r) * uint32_t(columns_) + uint32_t(c);
                for (uint32_t k = offsets_[cell]; k < offsets_[cell + 1]; ++k)
                    f(set_->items[entries_[k]], entries_[k]);
            }
    }

private:
    int clampColumn(int c) const { return c < 0 ? 0 : (c >= columns_ ? columns_ - 1 : c); }
    int clampRow(int r) const { return r < 0 ? 0 : (r >= rows_ ? rows_ - 1 : r); }
    const Elemset* set_ = nullptr;
    int columns_ = 0, rows_ = 0;
    uint32_t* offsets_ = nullptr;
    uint16_t* entries_ = nullptr;
};

// The chain merge of lines or blocks linked through link_h: every chain head takes the children of
// the elements behind it, which are freed. A closed loop is headed by its first member in set order.
int mergeChains(Elemset* set, unsigned* error);

// Appends the children of from that to does not hold yet, and points every one of them at to.
int adoptChildren(Element* to, const Element* from);

} // namespace ryouiki
