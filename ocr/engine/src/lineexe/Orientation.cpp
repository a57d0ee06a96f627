// Writing direction of a block: single rows and columns from the ink profiles of the character-sized
// boxes, otherwise from how close the boxes lie side by side compared with one above the other.
#include "lineexe/Orientation.h"

#include "api/Results.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint16_t kNone = 0xFFFF;

struct Run {
    int start, end;
};

// Runs of counters above a tenth of the profile's maximum; returns the run count, the first run in *first.
int profileRuns(const uint16_t* profile, int last, Run* first) {
    int maximum = 0;
    for (int i = 0; i < last; ++i)
        maximum = std::max<int>(maximum, profile[i]);
    const int floor = static_cast<int>(maximum * 0.1);
    int runs = 0;
    for (int i = 0; i <= last;) {
        if (profile[i] <= floor) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 <= last && profile[j + 1] > floor)
            ++j;
        if (runs++ == 0) *first = {i, j};
        i = j + 1;
    }
    return runs;
}

// The steps both decisions share: the typical size g, and the answer of the single-row and
// single-column tests (0 when they do not decide).
enum class FirstSteps { Done, SizeFailed, ProfileFailed };

FirstSteps firstSteps(const LB* labels, uint16_t count, int* typical, int* answer) {
    *answer = 0;
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0, lower = 0, upper = 0, modeError = 0;
    if (size_histo_tateyoko(labels, count, &histogram, &largest, &peak) != 0) return FirstSteps::SizeFailed;
    const int g = most_freq3(histogram, largest, peak, &lower, &upper, &modeError);
    GR_FREE(histogram);
    if (modeError) return FirstSteps::SizeFailed;
    *typical = g;
    if (count == 0) return FirstSteps::Done;
    auto sizeable = [&](const LB& l) { return l.xe - l.xs + 1 >= g / 2 && l.ye - l.ys + 1 >= g / 2; };
    int maxX = 0, maxY = 0;
    for (int i = 0; i < count; ++i) {
        maxX = std::max<int>(maxX, labels[i].xe);
        maxY = std::max<int>(maxY, labels[i].ye);
    }
    auto* xProfile = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(maxX) + 1, sizeof(uint16_t)));
    auto* yProfile = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(maxY) + 1, sizeof(uint16_t)));
    if (!xProfile || !yProfile) {
        GR_FREE(xProfile);
        GR_FREE(yProfile);
        return FirstSteps::ProfileFailed;
    }
    for (int i = 0; i < count; ++i) {
        if (!sizeable(labels[i])) continue;
        for (int x = labels[i].xs; x <= labels[i].xe; ++x)
            xProfile[x] = static_cast<uint16_t>(std::min(xProfile[x] + 1, 0xFFFF));
        for (int y = labels[i].ys; y <= labels[i].ye; ++y)
            yProfile[y] = static_cast<uint16_t>(std::min(yProfile[y] + 1, 0xFFFF));
    }
    Run xRun{}, yRun{};
    const int xRuns = profileRuns(xProfile, maxX, &xRun);
    const int yRuns = profileRuns(yProfile, maxY, &yRun);
    GR_FREE(xProfile);
    GR_FREE(yProfile);
    auto lineLike = [g](const Run& r) {
        const int length = r.end - r.start + 1;
        return length > g / 2 && length < 2 * g;
    };
    if (yRuns == 1 && lineLike(yRun))
        *answer = kWritingHorizontal;
    else if (yRuns > 1 && xRuns == 1 && lineLike(xRun))
        *answer = kWritingVertical;
    return FirstSteps::Done;
}

} // namespace

extern "C" {

int calc_duplication(const RectLink* links, const LB* labels, uint16_t count, long* sideOverlap,
                     long* verticalOverlap) {
    long side = 0, vertical = 0;
    for (int i = 0; i < count; ++i) {
        const LB& a = labels[i];
        for (uint16_t n : {links[i].up.index, links[i].down.index})
            if (n != kNone && n < count)
                vertical += std::min(a.xe, labels[n].xe) - std::max(a.xs, labels[n].xs) + 1;
        for (uint16_t n : {links[i].left.index, links[i].right.index})
            if (n != kNone && n < count)
                side += std::min(a.ye, labels[n].ye) - std::max(a.ys, labels[n].ys) + 1;
    }
    *sideOverlap = side;
    *verticalOverlap = vertical;
    return 0;
}

int detect_orientation2(const RectLink* links, const LB* labels, uint16_t count, int, int* error) {
    int g = 0, answer = 0;
    const FirstSteps steps = firstSteps(labels, count, &g, &answer);
    if (steps == FirstSteps::SizeFailed) return 0x10001 & 0xFFFF;
    *error = 0;
    if (steps == FirstSteps::ProfileFailed) {
        *error = 1;
        return 0;
    }
    if (count == 0) return kWritingHorizontal;
    if (answer != 0) return answer;
    auto sizeable = [&](const LB& l) { return l.xe - l.xs + 1 >= g / 2 && l.ye - l.ys + 1 >= g / 2; };
    long verticalCount = 0, sideCount = 0, verticalSum = 0, sideSum = 0;
    for (int i = 0; i < count; ++i) {
        if (!sizeable(labels[i])) continue;
        for (const RectLinkDir* d : {&links[i].up, &links[i].down})
            if (d->index != kNone) ++verticalCount, verticalSum += d->distance;
        for (const RectLinkDir* d : {&links[i].left, &links[i].right})
            if (d->index != kNone) ++sideCount, sideSum += d->distance;
    }
    if (verticalCount == 0) return kWritingHorizontal;
    if (sideCount == 0) return kWritingVertical;
    const float ratio =
        verticalSum > 0 ? static_cast<float>(sideSum) / static_cast<float>(verticalSum) : 0.0f;
    if (verticalSum > 0 && ratio >= 0.8f && ratio <= 1.25f) {
        long sideOverlap = 0, verticalOverlap = 0;
        calc_duplication(links, labels, count, &sideOverlap, &verticalOverlap);
        return sideOverlap < verticalOverlap ? kWritingVertical : kWritingHorizontal;
    }
    return static_cast<double>(verticalSum) / verticalCount >= static_cast<double>(sideSum) / sideCount
               ? kWritingHorizontal
               : kWritingVertical;
}

int compare_gap_int(const void* a, const void* b) {
    const int32_t p = *static_cast<const int32_t*>(a), q = *static_cast<const int32_t*>(b);
    return p < q ? -1 : p > q ? 1 : 0;
}

int calc_duplication2(const RectLink* links, const LB* labels, uint16_t count, int size, long* sideOverlap,
                      long* verticalOverlap) {
    long side = 0, vertical = 0;
    auto valid = [count](uint16_t n) { return n != kNone && n < count; };
    for (int i = 0; i < count; ++i) {
        const LB& a = labels[i];
        const struct {
            uint16_t n;
            bool vertical;
            int dir; // 0 up, 1 down, 2 left, 3 right
        } neighbours[] = {{links[i].up.saved, true, 0},
                          {links[i].down.saved, true, 1},
                          {links[i].left.saved, false, 2},
                          {links[i].right.saved, false, 3}};
        for (const auto& e : neighbours) {
            uint16_t n = e.n;
            if (!valid(n)) continue;
            // Skip a small neighbour for its own neighbour on the same side.
            const int extent = e.vertical ? labels[n].xe - labels[n].xs + 1 : labels[n].ye - labels[n].ys + 1;
            if (extent < size / 2) {
                const RectLinkDir* further[] = {&links[n].up, &links[n].down, &links[n].left,
                                                &links[n].right};
                if (valid(further[e.dir]->saved)) n = further[e.dir]->saved;
            }
            const int overlap = e.vertical ? std::min(a.xe, labels[n].xe) - std::max(a.xs, labels[n].xs) + 1
                                           : std::min(a.ye, labels[n].ye) - std::max(a.ys, labels[n].ys) + 1;
            if (overlap > 0) (e.vertical ? vertical : side) += overlap;
        }
    }
    *sideOverlap = side;
    *verticalOverlap = vertical;
    return 0;
}

int estimateCharCount(const RectLink* links, const LB* labels, uint16_t count, int* verticalChain,
                      int* horizontalChain, int* verticalGap, int* horizontalGap, int size) {
    *verticalChain = *horizontalChain = *verticalGap = *horizontalGap = 0;
    const size_t slots = static_cast<size_t>(std::max(2 * count, 1));
    auto* vGaps = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * slots));
    auto* hGaps = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * slots));
    if (!vGaps || !hGaps) {
        GR_FREE(vGaps);
        GR_FREE(hGaps);
        return 1;
    }
    auto valid = [count](uint16_t n) { return n != kNone && n < count; };
    // Average chain length x 10, chains followed from both of their ends.
    auto chains = [&](auto first, auto second) {
        long sum = 0, n = 0;
        for (int i = 0; i < count; ++i) {
            const bool fromStart = !valid(first(i));
            const bool fromEnd = !fromStart && !valid(second(i));
            if (!fromStart && !fromEnd) continue;
            int length = 0;
            for (int k = i; k != kNone && k < count && length <= count; k = fromStart ? second(k) : first(k))
                ++length;
            sum += length;
            ++n;
        }
        return n > 0 ? static_cast<int>(10 * sum / n) : 0;
    };
    *verticalChain =
        chains([&](int i) { return links[i].up.saved; }, [&](int i) { return links[i].down.saved; });
    *horizontalChain =
        chains([&](int i) { return links[i].left.saved; }, [&](int i) { return links[i].right.saved; });
    auto tall = [&](int i) { return 2 * (labels[i].ye - labels[i].ys) > size - 2; };
    auto wide = [&](int i) { return 2 * (labels[i].xe - labels[i].xs) > size - 2; };
    int nv = 0, nh = 0;
    for (int i = 0; i < count; ++i) {
        const RectLink& l = links[i];
        if (tall(i)) {
            if (valid(l.up.saved) && tall(l.up.saved)) vGaps[nv++] = l.up.distance;
            if (valid(l.down.saved) && tall(l.down.saved)) vGaps[nv++] = l.down.distance;
        }
        if (wide(i)) {
            if (valid(l.left.saved) && wide(l.left.saved)) hGaps[nh++] = l.left.distance;
            if (valid(l.right.saved) && wide(l.right.saved)) hGaps[nh++] = l.right.distance;
        }
    }
    std::qsort(vGaps, static_cast<size_t>(nv), sizeof(int32_t), compare_gap_int);
    std::qsort(hGaps, static_cast<size_t>(nh), sizeof(int32_t), compare_gap_int);
    *verticalGap = nv > 0 ? vGaps[nv / 2] : 0;
    *horizontalGap = nh > 0 ? hGaps[nh / 2] : 0;
    GR_FREE(vGaps);
    GR_FREE(hGaps);
    return 0;
}

int detect_orientation4(const RectLink* links, const LB* labels, uint16_t count, int size, int* error) {
    int g = 0, answer = 0;
    const FirstSteps steps = firstSteps(labels, count, &g, &answer);
    int32_t failure = 1;
    if (steps == FirstSteps::SizeFailed) {
        *error = static_cast<int>(MakeErrCode(&failure, 0x30000));
        return -1;
    }
    *error = 0;
    if (steps == FirstSteps::ProfileFailed) {
        *error = 1;
        return -1;
    }
    if (answer != 0) return answer;
    if (g == 0) return -1;
    int v = 0, s = 0, h = 0, i = 0;
    if (estimateCharCount(links, labels, count, &v, &s, &h, &i, size) != 0) {
        *error = static_cast<int>(MakeErrCode(&failure, 0x30000));
        return -1;
    }
    if (v == 0 || s == 0) return -1;
    if (v < 20) return s >= 20 ? kWritingHorizontal : -1;
    if (s < 20) return kWritingVertical;
    long f = 0, gv = 0;
    calc_duplication2(links, labels, count, size, &f, &gv);
    const uint32_t fw =
        static_cast<uint32_t>(f) * (static_cast<uint32_t>(v - 10) * static_cast<uint32_t>(s) / 10);
    const uint32_t gw =
        static_cast<uint32_t>(gv) * (static_cast<uint32_t>(s - 10) * static_cast<uint32_t>(v) / 10);
    uint32_t j = gw;
    if (h != 0 && i != 0) {
        const double k =
            std::clamp(static_cast<double>(i + g / 5) / static_cast<double>(h + g / 5), 2.0 / 3.0, 1.5);
        j = static_cast<uint32_t>(gw * k);
    }
    const uint32_t lo = std::min(fw, gw), hi = std::max(fw, gw);
    if (lo == 0 || (fw < gw && j < fw) || (gw < fw && j > fw)) return -1;
    if (static_cast<double>(hi) / lo < 1.4) return -1;
    const uint32_t jlo = std::min(fw, j), jhi = std::max(fw, j);
    if (jlo == 0 || static_cast<double>(jhi) / jlo < 1.4) return -1;
    return gw < fw ? kWritingHorizontal : kWritingVertical;
}

} // extern "C"
