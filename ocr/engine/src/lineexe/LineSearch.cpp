// Line numbering from neighbour links: chains in the reading direction, joined where they meet.
#include "lineexe/LineSearch.h"

#include "glyphread/Memory.h"

#include <algorithm>

namespace {

constexpr uint16_t kNone = 0xFFFF;

// The line heads in order of creation.
struct Heads {
    uint16_t* ids;
    int count = 0;
    bool contains(int id) const {
        return std::find(ids, ids + count, static_cast<uint16_t>(id)) != ids + count;
    }
    void remove(int id) {
        uint16_t* end = std::remove(ids, ids + count, static_cast<uint16_t>(id));
        count = static_cast<int>(end - ids);
    }
};

// Joins the lines of boxes a and b; the smaller number stays a head and the larger goes.
void join(LineMember* m, Heads& heads, int a, int b) {
    const int la = m[a].line, lb = m[b].line;
    if (la == lb || la < 0 || lb < 0) return;
    const int smaller = std::min(la, lb), larger = std::max(la, lb);
    connect_sequence(m, a, b);
    if (heads.contains(larger) && !heads.contains(smaller)) {
        // The smaller line had not been entered yet: it takes the larger one's place.
        *std::find(heads.ids, heads.ids + heads.count, static_cast<uint16_t>(larger)) =
            static_cast<uint16_t>(smaller);
        return;
    }
    heads.remove(larger);
}

} // namespace

extern "C" {

void connect_sequence(LineMember* m, int a, int b) {
    if (m[a].line == m[b].line || m[a].line < 0 || m[b].line < 0) return;
    const int keep = m[a].line < m[b].line ? a : b;
    const int drop = keep == a ? b : a;
    const int number = m[keep].line, start = m[keep].first;
    int end = keep;
    while (m[end].next >= 0)
        end = m[end].next;
    const int appended = m[drop].first >= 0 ? m[drop].first : drop;
    m[end].next = appended;
    for (int r = appended; r >= 0; r = m[r].next) {
        m[r].line = number;
        m[r].first = start;
    }
}

int search_line(RectLink* links, uint16_t count, int direction, uint16_t* heads, int* lineCount) {
    *lineCount = 0;
    const bool horizontal = direction == 1;
    // Incoming link, next box and previous box in the reading direction.
    auto incoming = [&](int i) { return horizontal ? links[i].fromLeft : links[i].fromAbove; };
    auto forward = [&](int i) { return horizontal ? links[i].right.index : links[i].down.index; };
    auto backward = [&](int i) { return horizontal ? links[i].left.index : links[i].up.index; };

    auto* m = static_cast<LineMember*>(GR_MALLOC(sizeof(LineMember) * std::max<size_t>(count, 1)));
    if (!m) return 1;
    for (int i = 0; i < count; ++i) {
        links[i].number = 0; // visited mark
        m[i] = {-1, -1, -1};
    }
    Heads h{heads};

    for (int k = 0; k < count; ++k) {
        if (links[k].number != 0 || incoming(k) != kNone) continue;
        links[k].number = 1;
        m[k] = {k, -1, k};
        int cur = k;
        // Links always move on in the reading direction; the bound guards against a damaged table.
        for (int steps = 0;; ++steps) {
            const uint16_t r = forward(cur);
            if (r == kNone || r >= count || steps > count) {
                if (h.count >= kLineHeadCapacity - 1) {
                    GR_FREE(m);
                    return 8;
                }
                h.ids[h.count++] = static_cast<uint16_t>(k);
                break;
            }
            if (links[r].number != 0 && m[r].line >= 0 && h.contains(m[r].line)) {
                join(m, h, cur, r);
                break;
            }
            links[r].number = 1;
            m[r].line = k;
            m[r].first = k;
            m[cur].next = r;
            cur = r;
        }
    }

    for (int l = 0; l < count; ++l) {
        const uint16_t back = backward(l);
        if (incoming(l) != kNone || back == kNone || back >= count) continue;
        join(m, h, l, back);
    }

    for (int i = 0; i < count; ++i)
        links[i].index = static_cast<uint16_t>(m[i].line);
    GR_FREE(m);
    *lineCount = h.count;
    return 0;
}

int sort_string_area_x(const void* a, const void* b) {
    const auto* p = static_cast<const TEXT_LINE*>(a);
    const auto* q = static_cast<const TEXT_LINE*>(b);
    if (p->left != q->left) return p->left - q->left;
    if (p->right != q->right) return p->right - q->right;
    if (p->top != q->top) return p->top - q->top;
    return p->bottom - q->bottom;
}

int sort_string_area_y(const void* a, const void* b) {
    const auto* p = static_cast<const TEXT_LINE*>(a);
    const auto* q = static_cast<const TEXT_LINE*>(b);
    if (p->top != q->top) return p->top - q->top;
    if (p->bottom != q->bottom) return p->bottom - q->bottom;
    if (p->left != q->left) return p->left - q->left;
    return p->right - q->right;
}

} // extern "C"
