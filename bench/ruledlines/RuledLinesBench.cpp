// The ruled-line driver (ExtractKeisen, on the prepared image record of each region) against the
// OpenCV morphology line finder on the same generated table regions at 200 and 300 dpi, one thread on
// both sides, interleaved repetitions, medians per region; and the rule F1 of both per kind of
// region (solid, light, border-only, dotted, dashed, touching text).
//
//   ruledlines_bench [repetitions]
#include "qv/bench/Interleaved.h"
#include "qv/bench/MorphologyLines.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/pipeline/ExtractKeisen.h"
#include "tables/pipeline/HrImageInfo.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qv::pagegen::RuleKind;

// The pixel buffers are handed to HrSetImageInfo by address, so they must live as long as info is
// in use. Moving a Region keeps those addresses, as a moved vector takes its heap block along;
// copying one would leave two records for the same info. Nothing here frees info by itself: main
// does. gs is the bytes per row of grey.
struct Region {
    std::string kind;
    int dpi = 200, width = 0, height = 0, gs = 0;
    std::vector<uint8_t> grey, colour, mono;
    std::vector<qv::pagegen::RuleTruth> rules;
    HR_IMAGE_INFO info{};
};

// centre is the position across the line (y for a horizontal one, x for a vertical one); a0 and a1
// are its ends along it, in pixels.
struct Line {
    bool horizontal;
    double centre, a0, a1;
};

Region makeRegion(const std::string& kind, int dpi, uint32_t seed) {
    qv::pagegen::TableLayout L;
    L.dpi = dpi;
    L.seed = seed;
    // Seeds 1, 2 and 3 give a first column of 30, 35 and 25 mm, so the vertical rules fall on
    // different pixels.
    L.colWidthsMm = {25.0 + seed % 3 * 5, 30, 35};
    L.rowHeightsMm = {9, 9, 9, 9};
    L.thicknessPx = dpi >= 300 ? 3 : 2;
    if (kind == "dotted") L.horizontalKind = RuleKind::Dotted;
    if (kind == "dashed") L.verticalKind = RuleKind::Dashed;
    if (kind == "text") L.text = true;
    const qv::pagegen::TablePage t = qv::pagegen::renderTable(L);
    Region r;
    r.kind = kind;
    r.dpi = dpi;
    r.width = t.width;
    r.height = t.height;
    // Rows are padded to a multiple of four bytes: a width of 630 gives 632.
    r.gs = (t.width + 3) & ~3;
    r.rules = t.rules;
    // 150 stays below the threshold of 200 used for the mono image, so light rules are still set
    // there.
    const uint8_t ink = kind == "light" ? 150 : 0;
    r.grey.assign(size_t(r.gs) * r.height, 255);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (t.black(x, y)) r.grey[size_t(y) * r.gs + x] = ink;
    if (kind == "border") {
        // The first inner horizontal rule becomes the lower border of a shaded header row: the
        // shading ends at the rule's centre line and the vertical rules run on through it.
        for (const auto& rule : t.rules) {
            // Passes over the vertical rules and the table's top edge.
            if (!rule.horizontal || rule.y0 <= t.outer[1] + 1) continue;
            // With y0 = 100 and a thickness of 3, top is 99 and the rule covers rows 99 to 101;
            // rows 99 and 100 take the shade, row 101 turns white.
            const int top = int(rule.y0 - rule.thicknessPx / 2.0 + 0.5);
            const int shadeEnd = int(std::floor(rule.y0)); // last shaded row
            for (int y = t.outer[1] + L.thicknessPx; y < top + rule.thicknessPx; ++y)
                for (int x = t.outer[0] + L.thicknessPx; x < t.outer[2] - L.thicknessPx / 2; ++x) {
                    uint8_t& g = r.grey[size_t(y) * r.gs + x];
                    // Inside the rule's own rows every pixel is ink, so the vertical rules can't
                    // be told apart there; the row just above shows which columns they run
                    // through.
                    const bool verticalRule = y < top ? g == 0 : r.grey[size_t(top - 1) * r.gs + x] == 0;
                    if (!verticalRule) g = y <= shadeEnd ? 170 : 255;
                }
            break;
        }
    }
    const int cs = (3 * r.width + 3) & ~3, ms = (r.width + 7) / 8;
    r.colour.assign(size_t(cs) * r.height, 0);
    r.mono.assign(size_t(ms) * r.height, 0);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint8_t g = r.grey[size_t(y) * r.gs + x];
            uint8_t* c = &r.colour[size_t(y) * cs + 3 * size_t(x)];
            c[0] = c[1] = c[2] = g;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. The header shade
            // of 170 is below 200 too, so it comes out solid here.
            if (g < 200) r.mono[size_t(y) * ms + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    HR_IMAGE_PARAM p{};
    HrSetImageParam(&p, dpi, 5, 10, 0.0);
    if (HrSetImageInfo(&r.info, r.width, r.height, dpi, nullptr, r.colour.data(), r.grey.data(),
                       r.mono.data(), &p))
        std::abort();
    return r;
}

// The arrays come back owned by the caller, and copying and freeing them is part of the measured
// time. Entries of kind 101 are not counted as lines. The centre is the mean of both ends, so a
// slight slope is evened out.
std::vector<Line> ours(const Region& r) {
    int32_t hc = 0, vc = 0;
    HR_RULEDLINE *h = nullptr, *v = nullptr;
    ExtractKeisen(&r.info, &hc, &h, &vc, &v);
    std::vector<Line> out;
    for (int i = 0; i < hc; ++i)
        if (h[i].kind != 101)
            out.push_back({true, (h[i].y1 + h[i].y2) / 2.0, double(h[i].x1), double(h[i].x2)});
    for (int i = 0; i < vc; ++i)
        if (v[i].kind != 101)
            out.push_back({false, (v[i].x1 + v[i].x2) / 2.0, double(v[i].y1), double(v[i].y2)});
    if (h) GR_FREE(h);
    if (v) GR_FREE(v);
    return out;
}

// Shortest line the morphology finder is asked for, scaled with the resolution; adding half the
// divisor rounds to nearest. 200 dpi gives 61000 / 2000 = 30 px, 300 dpi gives 45 px.
int minLen(const Region& r) {
    return (20 * 3 / 2 * 10 * r.dpi + 1000) / 2000;
}

std::vector<Line> peer(const Region& r) {
    std::vector<Line> out;
    for (const auto& m :
         qv::bench::morphologyLines(r.grey.data(), r.width, r.height, size_t(r.gs), minLen(r)))
        out.push_back({m.direction == 1, m.centre, double(m.a0), double(m.a1)});
    return out;
}

// Recall counts rules and precision counts lines, so two lines on one rule raise truePos once but
// matchedFound twice. With 6 of 8 rules found and 7 of 10 lines matched, recall is 0.75, precision
// 0.70 and F1 0.724.
struct Tally {
    int truth = 0, found = 0, truePos = 0, matchedFound = 0;
    double f1() const {
        const double p = found ? double(matchedFound) / found : 0, rc = truth ? double(truePos) / truth : 0;
        return p + rc > 0 ? 2 * p * rc / (p + rc) : 0;
    }
};

// A rule is found when a line lies on its centre (1.5 px) with both ends within 3 px of its ends,
// dotted and dashed rules alike.
void tally(const Region& r, const std::vector<Line>& lines, Tally& t) {
    std::vector<char> used(lines.size(), 0);
    for (const auto& rule : r.rules) {
        // Diagonals are not expected of either side, yet a line reported on one still counts in
        // found and lowers precision.
        if (rule.kind == RuleKind::Diagonal) continue;
        ++t.truth;
        const double tc = rule.horizontal ? (rule.y0 + rule.y1) / 2 : (rule.x0 + rule.x1) / 2;
        const double t0 = rule.horizontal ? std::min(rule.x0, rule.x1) : std::min(rule.y0, rule.y1);
        const double t1 = rule.horizontal ? std::max(rule.x0, rule.x1) : std::max(rule.y0, rule.y1);
        const double tol = 3;
        bool hit = false;
        // Runs on after a hit so that every line matching this rule is marked used; a line
        // matching two rules is still counted once.
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            if (l.horizontal != rule.horizontal || std::fabs(l.centre - tc) > 1.5) continue;
            if (std::fabs(l.a0 - t0) <= tol && std::fabs(l.a1 - t1) <= tol) hit = true, used[i] = 1;
        }
        t.truePos += hit;
    }
    t.found += int(lines.size());
    for (char u : used)
        t.matchedFound += u;
}

} // namespace

int main(int argc, char** argv) {
    // An argument that isn't a number reads as 0 and becomes 3 repetitions.
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    cv::setNumThreads(1);
    const char* kinds[] = {"solid", "light", "border", "dotted", "dashed", "text"};
    std::vector<Region> regions;
    // 36 regions, all built before the clock starts.
    for (int dpi : {200, 300})
        for (const char* k : kinds)
            for (uint32_t seed = 1; seed <= 3; ++seed)
                regions.push_back(makeRegion(k, dpi, seed));
    const double n = double(regions.size());
    // One entry per repetition: the mean milliseconds per region over the whole set.
    std::vector<double> a, b;
    for (int rep = 0; rep < reps; ++rep) {
        auto runOurs = [&] {
            a.push_back(qv::bench::millisOf([&] {
                            for (const Region& r : regions)
                                ours(r);
                        }) /
                        n);
        };
        auto runPeer = [&] {
            b.push_back(qv::bench::millisOf([&] {
                            for (const Region& r : regions)
                                peer(r);
                        }) /
                        n);
        };
        // Swapping the order on odd repetitions keeps warm caches or clock drift from favouring
        // one side.
        if (rep % 2) {
            runPeer();
            runOurs();
        } else {
            runOurs();
            runPeer();
        }
    }
    std::printf("time per region (%zu regions, median of %d): ExtractKeisen %.2f ms, morphology %.2f ms, "
                "ratio %.2f\n",
                regions.size(), reps, qv::bench::medianOf(a), qv::bench::medianOf(b),
                qv::bench::medianOf(a) / qv::bench::medianOf(b));
    std::printf("%-8s %12s %12s\n", "kind", "ours F1", "morph F1");
    // Scoring runs both finders once more, outside the timing, and pools both resolutions and all
    // seeds of a kind.
    for (const char* k : kinds) {
        Tally to, tp;
        for (const Region& r : regions) {
            if (r.kind != k) continue;
            tally(r, ours(r), to);
            tally(r, peer(r), tp);
        }
        std::printf("%-8s %6.3f (%d/%d rules, %d lines) %6.3f (%d/%d rules, %d lines)\n", k, to.f1(),
                    to.truePos, to.truth, to.found, tp.f1(), tp.truePos, tp.truth, tp.found);
    }
    // Released while the pixel buffers still exist, after the last ExtractKeisen call.
    for (Region& r : regions)
        HrFreeImageInfo(&r.info);
    return 0;
}
