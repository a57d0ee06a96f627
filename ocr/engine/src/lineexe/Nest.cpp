// Merging of overlapping label boxes (an x sweep and a pairwise form), containment, intersection with
// areas, and the label sorts.
#include "lineexe/Nest.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

bool spansMeet(int a1, int a2, int b1, int b2) {
    return b1 <= a2 && a1 <= b2;
}

// Signed 16-bit overlap of the pairwise merges.
bool boxesMeet16(const LB& a, const LB& b) {
    auto s = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
    return spansMeet(s(a.xs), s(a.xe), s(b.xs), s(b.xe)) && spansMeet(s(a.ys), s(a.ye), s(b.ys), s(b.ye));
}

void unite(LB& into, const LB& other) {
    into.xs = std::min(into.xs, other.xs);
    into.ys = std::min(into.ys, other.ys);
    into.xe = std::max(into.xe, other.xe);
    into.ye = std::max(into.ye, other.ye);
}

// Work record of the sweep merge.
struct SweepRec {
    uint16_t x1, y1, x2, y2;
    bool absorbed;
    int prev, next; // active list
};

// An intrusive list over records indexed 0..n-1, newest at the head.
template <typename Rec> struct ActiveList {
    Rec* recs;
    int head = -1;
    void push(int i) {
        recs[i].prev = -1;
        recs[i].next = head;
        if (head >= 0) recs[head].prev = i;
        head = i;
    }
    void remove(int i) {
        if (recs[i].prev >= 0)
            recs[recs[i].prev].next = recs[i].next;
        else
            head = recs[i].next;
        if (recs[i].next >= 0) recs[recs[i].next].prev = recs[i].prev;
    }
};

// Sweeps recs[0..n) until a pass merges nothing; the survivors end up in recs[0..result).
int sweepMerge(SweepRec* recs, int n, LB_SCAN* events) {
    for (;;) {
        for (int i = 0; i < n; ++i) {
            recs[i].absorbed = false;
            events[2 * i] = {recs[i].x1, 1, static_cast<uint16_t>(i)};
            events[2 * i + 1] = {recs[i].x2, 2, static_cast<uint16_t>(i)};
        }
        sortLB_SCAN(events, 2 * n);
        ActiveList<SweepRec> active{recs};
        for (int e = 0; e < 2 * n; ++e) {
            const int r = events[e].index;
            if (events[e].kind == 2) {
                active.remove(r);
                continue;
            }
            SweepRec& rec = recs[r];
            for (int a = active.head; a >= 0; a = recs[a].next) {
                SweepRec& other = recs[a];
                if (!spansMeet(other.y1, other.y2, rec.y1, rec.y2)) continue;
                rec.x1 = std::min(rec.x1, other.x1);
                rec.y1 = std::min(rec.y1, other.y1);
                rec.x2 = std::max(rec.x2, other.x2);
                rec.y2 = std::max(rec.y2, other.y2);
                other.absorbed = true;
            }
            active.push(r);
        }
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (!recs[i].absorbed) recs[kept++] = recs[i];
        if (kept == n) return n;
        n = kept;
    }
}

void loadSweep(SweepRec* recs, const LB* labels, int n) {
    for (int i = 0; i < n; ++i)
        recs[i] = {labels[i].xs, labels[i].ys, labels[i].xe, labels[i].ye, false, -1, -1};
}

void storeBox(LB& out, const SweepRec& rec) {
    out.xs = rec.x1;
    out.ys = rec.y1;
    out.xe = rec.x2;
    out.ye = rec.y2;
}

// One pairwise pass over table[begin..end); returns whether anything merged.
bool pairwisePass(LB* table, int begin, int end) {
    bool merged = false;
    for (int i = begin; i < end; ++i) {
        if (table[i].number == kNoIndex) continue;
        for (int j = i + 1; j < end; ++j) {
            if (table[j].number == kNoIndex || !boxesMeet16(table[j], table[i])) continue;
            uint16_t x1, y1, x2, y2;
            integlation(table, i, j, &x1, &y1, &x2, &y2);
            merged = true;
        }
    }
    return merged;
}

LB* workCopy(const LB* labels, int n) {
    LB* work = static_cast<LB*>(GR_CALLOC(n > 0 ? n : 1, sizeof(LB)));
    if (!work) return nullptr;
    for (int i = 0; i < n; ++i) {
        work[i].number = labels[i].number;
        work[i].xs = labels[i].xs;
        work[i].ys = labels[i].ys;
        work[i].xe = labels[i].xe;
        work[i].ye = labels[i].ye;
    }
    return work;
}

// Compacts the surviving entries of table[0..n) in order into out; returns the number kept.
uint16_t compact(const LB* table, int n, LB* out) {
    uint16_t kept = 0;
    for (int i = 0; i < n; ++i)
        if (table[i].number != kNoIndex) out[kept++] = table[i];
    return kept;
}

} // namespace

extern "C" {

int nest2d(const LB* labels, uint16_t count, LB* out, uint16_t* outCount) {
    int groups[2] = {0, count};
    return nest3d(labels, count, out, outCount, 1, groups);
}

int nest3d(const LB* labels, uint16_t count, LB* out, uint16_t* outCount, int groupCount, int* bounds) {
    const int n = count;
    auto* recs = static_cast<SweepRec*>(GR_MALLOC(sizeof(SweepRec) * (n > 0 ? n : 1)));
    auto* events = static_cast<LB_SCAN*>(GR_MALLOC(sizeof(LB_SCAN) * (n > 0 ? 2 * n : 1)));
    if (!recs || !events) {
        GR_FREE(recs);
        GR_FREE(events);
        return 1;
    }
    int written = 0;
    int groupStart = bounds[0];
    for (int g = 0; g < groupCount; ++g) {
        const int begin = std::clamp(groupStart, 0, n);
        const int end = std::clamp(bounds[g + 1], begin, n);
        groupStart = bounds[g + 1];
        loadSweep(recs, labels + begin, end - begin);
        const int kept = sweepMerge(recs, end - begin, events);
        for (int i = 0; i < kept; ++i)
            storeBox(out[written++], recs[i]);
        bounds[g + 1] = written;
    }
    *outCount = static_cast<uint16_t>(written);
    GR_FREE(recs);
    GR_FREE(events);
    return 0;
}

void integlation(LB* table, int i, int j, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2) {
    unite(table[i], table[j]);
    table[j].number = kNoIndex;
    *x1 = table[i].xs;
    *y1 = table[i].ys;
    *x2 = table[i].xe;
    *y2 = table[i].ye;
}

void integlation2(LB* table, int i, int j, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2) {
    integlation(table, i, j, x1, y1, x2, y2);
}

void make_new_lbtbl(const LB* table, uint16_t count, LB** out, uint16_t* outCount) {
    *outCount = compact(table, count, *out);
}

void make_new_lbtbl2(const LB* table, uint16_t count, LB** out, uint16_t* outCount) {
    make_new_lbtbl(table, count, out, outCount);
}

void rm_nest(LB* table, uint16_t count, LB** out, uint16_t* outCount) {
    LB* current = table;
    uint16_t n = count;
    for (;;) {
        pairwisePass(current, 0, n);
        uint16_t kept = 0;
        make_new_lbtbl(current, n, out, &kept);
        current = *out;
        if (kept == n) break;
        n = kept;
    }
    *outCount = n;
}

int rm_nest2(const LB* labels, uint16_t count, LB** out, uint16_t* outCount) {
    LB* work = workCopy(labels, count);
    if (!work) return 1;
    int n = count;
    while (pairwisePass(work, 0, n))
        n = compact(work, n, work);
    *outCount = compact(work, n, *out);
    GR_FREE(work);
    return 0;
}

int rm_nest3(const LB* labels, uint16_t count, LB** out, uint16_t* outCount, int* groupCount, int* bounds) {
    LB* work = workCopy(labels, count);
    if (!work) return 1;
    const int groups = *groupCount;
    for (bool merged = true; merged;) {
        merged = false;
        for (int g = 0; g < groups; ++g) {
            const int begin = std::clamp(bounds[g], 0, static_cast<int>(count));
            const int end = std::clamp(bounds[g + 1], begin, static_cast<int>(count));
            merged = pairwisePass(work, begin, end) || merged;
        }
    }
    int written = 0;
    int keptGroups = 0;
    int groupStart = bounds[0];
    bounds[0] = 0;
    for (int g = 0; g < groups; ++g) {
        const int begin = std::clamp(groupStart, 0, static_cast<int>(count));
        const int end = std::clamp(bounds[g + 1], begin, static_cast<int>(count));
        groupStart = bounds[g + 1];
        const int before = written;
        for (int i = begin; i < end; ++i)
            if (work[i].number != kNoIndex) (*out)[written++] = work[i];
        if (written > before) bounds[++keptGroups] = written;
    }
    *groupCount = keptGroups;
    *outCount = static_cast<uint16_t>(written);
    GR_FREE(work);
    return 0;
}

int rm_nest_fast(const LB* labels, uint16_t count, LB** out, uint16_t* outCount, uint16_t** columnLists,
                 const int* columnCounts, uint16_t** rowLists, const int* rowCounts) {
    LB* work = workCopy(labels, count);
    if (!work) return 1;
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < count; ++i) {
            if (work[i].number == kNoIndex) continue;
            for (int pass = 0; pass < 2; ++pass) {
                uint16_t* list = pass == 0 ? columnLists[i] : rowLists[i];
                const int n = pass == 0 ? columnCounts[i] : rowCounts[i];
                for (int k = 0; k < n; ++k) {
                    const int j = list[k];
                    if (j == i || j >= count || work[j].number == kNoIndex || !boxesMeet16(work[j], work[i]))
                        continue;
                    uint16_t x1, y1, x2, y2;
                    integlation(work, i, j, &x1, &y1, &x2, &y2);
                    merged = true;
                }
            }
        }
    }
    *outCount = compact(work, count, *out);
    GR_FREE(work);
    return 0;
}

int hogan(const LB_INCL* a, const LB_INCL* b) {
    auto inside = [](const LB_INCL* p, const LB_INCL* q) {
        return p->x1 >= q->x1 && p->x2 <= q->x2 && p->y1 >= q->y1 && p->y2 <= q->y2;
    };
    if (inside(a, b)) return 1;
    if (inside(b, a)) return 0;
    return -1;
}

int linkKukei(LB_INCL* inner, LB_INCL* outer) {
    auto append = [](LB_INCL**& list, int32_t& n, LB_INCL* item) {
        auto* grown = static_cast<LB_INCL**>(GR_MALLOC(sizeof(LB_INCL*) * (static_cast<size_t>(n) + 1)));
        if (!grown) return false;
        if (n > 0) {
            std::memcpy(grown, list, sizeof(LB_INCL*) * static_cast<size_t>(n));
            GR_FREE(list);
        }
        grown[n++] = item;
        list = grown;
        return true;
    };
    if (!append(inner->containers, inner->containerCount, outer)) return 1;
    if (!append(outer->contents, outer->contentCount, inner)) return 1;
    return 0;
}

void freeLB_INCL(LB_INCL* records, uint16_t count) {
    if (!records) return;
    for (int i = 0; i < count; ++i) {
        if (records[i].containerCount > 0) GR_FREE(records[i].containers);
        if (records[i].contentCount > 0) GR_FREE(records[i].contents);
    }
    GR_FREE(records);
}

int incl(const LB* labels, uint16_t count, LB_INCL* records) {
    const int n = count;
    for (int i = 0; i < n; ++i)
        records[i] = {nullptr,
                      nullptr,
                      nullptr,
                      0,
                      nullptr,
                      0,
                      labels[i].xs,
                      labels[i].ys,
                      labels[i].xe,
                      labels[i].ye,
                      static_cast<uint16_t>(i),
                      0};
    if (n == 0) return 0;
    auto* events = static_cast<LB_SCAN*>(GR_MALLOC(sizeof(LB_SCAN) * 2 * n));
    if (!events) return 1;
    for (int i = 0; i < n; ++i) {
        events[2 * i] = {records[i].x1, 1, static_cast<uint16_t>(i)};
        events[2 * i + 1] = {records[i].x2, 2, static_cast<uint16_t>(i)};
    }
    sortLB_SCAN(events, 2 * n);
    LB_INCL* head = nullptr;
    int result = 0;
    for (int e = 0; e < 2 * n && result == 0; ++e) {
        LB_INCL* r = &records[events[e].index];
        if (events[e].kind == 2) {
            if (r->prev)
                r->prev->next = r->next;
            else
                head = r->next;
            if (r->next) r->next->prev = r->prev;
            continue;
        }
        for (LB_INCL* a = head; a && result == 0; a = a->next) {
            const int rel = hogan(r, a);
            if (rel == 1)
                result = linkKukei(r, a);
            else if (rel == 0)
                result = linkKukei(a, r);
        }
        r->prev = nullptr;
        r->next = head;
        if (head) head->prev = r;
        head = r;
    }
    for (int i = 0; i < n; ++i)
        records[i].prev = records[i].next = nullptr;
    GR_FREE(events);
    return result;
}

} // extern "C"

namespace {

struct AreaRec {
    int prev, next;
};

void freeAreaLists(AREA_LIST* results, int n) {
    for (int j = 0; j < n; ++j) {
        GR_FREE(results[j].list);
        results[j] = {0, nullptr};
    }
}

int intersectAreas(const LB* labels, uint16_t labelCount, const LB* areas, uint16_t areaCount,
                   AREA_LIST* results, bool atLabelEnd) {
    const int nl = labelCount, na = areaCount;
    for (int j = 0; j < na; ++j)
        results[j] = {0, nullptr};
    const int ne = 2 * (nl + na);
    auto* events = static_cast<LB_SCAN2*>(GR_MALLOC(sizeof(LB_SCAN2) * (ne > 0 ? ne : 1)));
    auto* labelRecs = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * (nl > 0 ? nl : 1)));
    auto* areaRecs = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * (na > 0 ? na : 1)));
    int result = events && labelRecs && areaRecs ? 0 : 1;
    if (result == 0) {
        int k = 0;
        for (int i = 0; i < nl; ++i) {
            events[k++] = {labels[i].xs, 1, 0, static_cast<uint16_t>(i)};
            events[k++] = {labels[i].xe, 2, 0, static_cast<uint16_t>(i)};
        }
        for (int j = 0; j < na; ++j) {
            events[k++] = {areas[j].xs, 1, 1, static_cast<uint16_t>(j)};
            events[k++] = {areas[j].xe, 2, 1, static_cast<uint16_t>(j)};
        }
        sortLB_SCAN2(events, ne);
    }
    ActiveList<AreaRec> activeLabels{labelRecs}, activeAreas{areaRecs};
    auto meetY = [](const LB& a, const LB& b) { return spansMeet(a.ys, a.ye, b.ys, b.ye); };
    auto append = [&](int area, int label) {
        results[area].list[results[area].count++] = static_cast<uint16_t>(label);
    };
    for (int e = 0; e < ne && result == 0; ++e) {
        const int idx = events[e].index;
        const bool start = events[e].kind == 1;
        if (events[e].set == 0 && start) {
            activeLabels.push(idx);
        } else if (events[e].set == 1 && start) {
            results[idx].list = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * (nl > 0 ? nl : 1)));
            if (!results[idx].list) {
                result = 1;
                break;
            }
            for (int l = activeLabels.head; l >= 0; l = labelRecs[l].next)
                if (meetY(labels[l], areas[idx])) append(idx, l);
            activeAreas.push(idx);
        } else if (events[e].set == 0) {
            if (atLabelEnd) {
                for (int a = activeAreas.head; a >= 0; a = areaRecs[a].next)
                    if (areas[a].xs < labels[idx].xs && meetY(labels[idx], areas[a])) append(a, idx);
            }
            activeLabels.remove(idx);
        } else {
            activeAreas.remove(idx);
            for (int l = activeLabels.head; l >= 0; l = labelRecs[l].next)
                if (labels[l].xs > areas[idx].xs && meetY(labels[l], areas[idx])) append(idx, l);
            if (results[idx].count == 0) {
                GR_FREE(results[idx].list);
                results[idx].list = nullptr;
            } else {
                auto* exact = static_cast<uint16_t*>(GR_REALLOC(
                    results[idx].list, sizeof(uint16_t) * static_cast<size_t>(results[idx].count)));
                if (!exact)
                    result = 1;
                else
                    results[idx].list = exact;
            }
        }
    }
    if (result != 0) freeAreaLists(results, na);
    GR_FREE(events);
    GR_FREE(labelRecs);
    GR_FREE(areaRecs);
    return result;
}

} // namespace

extern "C" {

int extra_nest2d_true(const LB* labels, uint16_t labelCount, const LB* areas, uint16_t areaCount,
                      AREA_LIST* results) {
    return intersectAreas(labels, labelCount, areas, areaCount, results, true);
}

int extra_nest2d(const LB* labels, uint16_t labelCount, const LB* areas, uint16_t areaCount,
                 AREA_LIST* results) {
    return intersectAreas(labels, labelCount, areas, areaCount, results, false);
}

int compare_scan(const void* a, const void* b) {
    const auto* p = static_cast<const LB_SCAN*>(a);
    const auto* q = static_cast<const LB_SCAN*>(b);
    return p->position != q->position ? p->position - q->position : p->kind - q->kind;
}

int compare_scan2(const void* a, const void* b) {
    const auto* p = static_cast<const uint16_t*>(a);
    const auto* q = static_cast<const uint16_t*>(b);
    for (int k = 0; k < 3; ++k)
        if (p[k] != q[k]) return p[k] - q[k];
    return 0;
}

int compare_integ(const void* a, const void* b) {
    const auto* p = static_cast<const LB*>(a);
    const auto* q = static_cast<const LB*>(b);
    return p->ys != q->ys ? p->ys - q->ys : p->xs - q->xs;
}

void sortLB32byArea(LB32* labels, uint32_t count) {
    auto area = [](const LB32& l) { return (l.xe - l.xs + 1u) * (l.ye - l.ys + 1u); };
    std::sort(labels, labels + count, [&](const LB32& a, const LB32& b) { return area(a) < area(b); });
}

void sortLB32byNumber(LB32* labels, uint32_t count) {
    std::sort(labels, labels + count, [](const LB32& a, const LB32& b) { return a.number < b.number; });
}

void sortLB32bySumDescending(LB32* labels, uint32_t count) {
    std::sort(labels, labels + count, [](const LB32& a, const LB32& b) { return a.sum > b.sum; });
}

void PickupTopN_LB32bySumDescending(LB32* labels, uint32_t count, uint32_t n) {
    if (n == count || n == 0 || n > count) return;
    std::nth_element(labels, labels + (n - 1), labels + count,
                     [](const LB32& a, const LB32& b) { return a.sum > b.sum; });
}

int initlb(uint8_t* bits, int width, int height) {
    if (width < 8 || height <= 0) return 0;
    const int rowBytes = width / 8;
    std::memset(bits, 0, static_cast<size_t>(rowBytes));
    std::memset(bits + static_cast<size_t>(height - 1) * rowBytes, 0, static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y)
        bits[static_cast<size_t>(y) * rowBytes + rowBytes - 1] &= 0xFE;
    return 0;
}

} // extern "C"
