// Writing direction of a block: single rows and columns from the ink profiles of the character-sized
// boxes, otherwise from how close the boxes lie side by side compared with one above the other.
#include "lineexe/Orientation.h"

#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>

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
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0, lower = 0, upper = 0, modeError = 0;
    if (size_histo_tateyoko(labels, count, &histogram, &largest, &peak) != 0) return 0x10001 & 0xFFFF;
    const int g = most_freq3(histogram, largest, peak, &lower, &upper, &modeError);
    GR_FREE(histogram);
    if (modeError) return 0x10001 & 0xFFFF;
    *error = 0;
    if (count == 0) return kWritingHorizontal;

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
        *error = 1;
        return 0;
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
    if (yRuns == 1 && lineLike(yRun)) return kWritingHorizontal;
    if (yRuns > 1 && xRuns == 1 && lineLike(xRun)) return kWritingVertical;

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

} // extern "C"
