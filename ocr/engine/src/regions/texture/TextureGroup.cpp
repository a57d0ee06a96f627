/*
 * Links one polarity's components into groups, then turns the groups of both polarities into
 * recognised families. GroupCompo2 joins components that lie within reach of each other and pass
 * newhandan; NewRecogniFamily boxes each group, and recogniseFamily redraws it as a small bit
 * image, has it read and averages the character scores. Group members count from 0, so comps is
 * read at member + 1 but conns and dists at the member itself. Results come from callocEx and
 * reach the caller only on success.
 */
#include "api/Results.h"
#include "glyphread/Memory.h"
#include "regions/texture/CheckCode.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TextureRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kFailedDistance = 10000;

// Neighbours of every component inside the reach of a line of short side t and long side T.
std::vector<std::vector<int>> neighbourhoods(const TEXTURE_COMP* comps, int count, const CONN* conns, int t,
                                             int T, int vertical) {
    // The reach favours the direction of the line, and each division truncates by itself. A
    // horizontal t of 92 gives dx 15 + 30 = 45 and dy 15; a vertical t of 48 gives dx 8 and dy 6 +
    // 12 = 18.
    const int dx = vertical ? t / 6 : 15 * t / 92 + 15 * t / 46;
    const int dy = vertical ? t / 8 + t / 4 : t / 6;
    const int X = vertical ? t : T, Y = vertical ? T : t;
    std::vector<std::vector<int>> near(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CONN& k = conns[i];
        // A component with more than half its pixels on the border, say 6 of 10, looks for no
        // neighbours itself. Another component can still list it, and GroupCompo2 then links the
        // two both ways.
        if (k.pixels > 0 && double(k.border) / double(k.pixels) > 0.5) continue;
        const TEXTURE_COMP& a = comps[i + 1];
        for (int j = 0; j < count; ++j) {
            const TEXTURE_COMP& b = comps[j + 1];
            if (j != i && std::max(a.xs - dx, 0) < b.xe && b.xs < std::min(a.xe + dx, X) &&
                std::max(a.ys - dy, 0) < b.ye && b.ys < std::min(a.ye + dy, Y))
                near[size_t(i)].push_back(j);
        }
    }
    return near;
}

// Depth first: a linked component is appended before its own links are followed.
void gather(int i, const std::vector<std::vector<int>>& links, std::vector<char>& seen,
            std::vector<int>& group) {
    for (int j : links[size_t(i)])
        if (!seen[size_t(j)]) {
            // Marked before the recursion, because links run both ways and j would otherwise lead
            // back to i without end. The caller marks the starting component.
            seen[size_t(j)] = 1;
            group.push_back(j);
            gather(j, links, seen, group);
        }
}

uint32_t recogniseFamily(TEXTURE_FAMILY& f, const TEXTURE_GROUP& g, const TEXTURE_POLARITY& p,
                         int resolution) {
    // Leaves room for one more column and row on each side of the box, except at a left or top
    // edge of 0, and rounds the width up to 32-bit words. For xs 10 and xe 40, x0 is 9 and 33
    // columns are needed, so (31 + 33) / 32 gives 2 words.
    const int x0 = f.xs ? f.xs - 1 : 0, y0 = f.ys ? f.ys - 1 : 0;
    const int words = (f.xe - x0 + 33) / 32, rows = f.ye - y0 + 2, rowBytes = 4 * words;
    auto* image = static_cast<uint8_t*>(callocEx(size_t(rowBytes) * size_t(rows), 1));
    if (!image) return TEXTURE_ERR_MEMORY;
    auto set = [&](int x, int y) {
        x -= x0, y -= y0;
        if (x >= 0 && y >= 0 && x < 32 * words && y < rows)
            image[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    };
    for (int m = 0; m < g.count; ++m) {
        const CONN& k = p.conns[g.members[m]];
        for (int i = 0; i < k.pixels; ++i)
            set(k.points[i].x, k.points[i].y);
        // The ring pixels that were the component's own before erosion.
        const DIST* d = p.dists ? &p.dists[g.members[m]] : nullptr;
        if (!p.map || !d || !d->lists || !d->config || k.pixels == 0) continue;
        auto mapAt = [&](int x, int y) -> uint16_t {
            x += p.mapDx, y += p.mapDy;
            if (x < 0 || y < 0 || x >= p.mapWidth || y >= p.mapHeight) return 0;
            return p.map[size_t(y) * size_t(p.mapWidth) + size_t(x)];
        };
        // The first pixel, shifted by mapDx and mapDy, tells the component's label in the uneroded
        // map. Only ring pixels with that same label are drawn, which keeps neighbouring
        // components out; label 0, also returned outside the map, draws no ring.
        const uint16_t own = mapAt(k.points[0].x, k.points[0].y);
        for (int i = 0; own && i < d->config->count; ++i) {
            const TEXTURE_POINT q = d->config->points[i];
            if (mapAt(q.x, q.y) == own) set(q.x, q.y);
        }
    }
    VUMOOCR_IMAGE request{};
    request.resolution = uint16_t(resolution);
    request.rowBytes = uint16_t(rowBytes);
    request.rows = uint16_t(rows);
    request.bits = image;
    request.area = VUMOOCR_AREA{0, 0, uint16_t(32 * words - 1), uint16_t(rows - 1)};
    VUMOOCR_PARAM param{};
    param.mode = f.vertical;
    param.category = 0x1FFFF;
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = vumo_ocr_text3_rgn(&size, nullptr, nullptr, 0, request, param);
    freeEx(image);
    // A failed recognition makes a poor family, certainty 0 and distance 10000, and not an error,
    // so the remaining groups are still recognised.
    if (rc & 0xFFFF) {
        f.certaintySum = f.certainty = 0;
        f.distanceSum = f.distance = kFailedDistance;
        return 0;
    }
    VUMOOCR_RESULT result{};
    if (!AllocResultBuffer(&size, &result)) {
        VUMOOCR_RESULT drop{};
        vumo_ocr_result(&drop);
        return TEXTURE_ERR_MEMORY;
    }
    const uint32_t got = vumo_ocr_result(&result);
    uint32_t real = 0;
    for (int i = 0; !(got & 0xFFFF) && i < result.charCount; ++i) {
        const VUMOOCR_CHAR& c = result.chars[i];
        // Characters whose first candidate does not pass check_code stay out of both the sums and
        // the divisor.
        if (check_code(c.cand[0].code) != 1) continue;
        f.certaintySum += c.certainty;
        f.distanceSum += c.cand[0].distance;
        ++real;
    }
    GR_FREE(result.chars);
    GR_FREE(result.cells);
    GR_FREE(result.lines);
    GR_FREE(result.domains);
    // Tested after the buffers are released, so that a failed fetch does not leak them; the loop
    // has added nothing in that case.
    if (got & 0xFFFF) return got & 0xFFFF;
    // Without a counted character the sums and means keep the zeros from callocEx. Distances 300
    // and 501 over two characters give 400, the fraction being dropped.
    if (real) {
        f.certainty = int32_t(uint32_t(f.certaintySum) / real);
        f.distance = int32_t(uint32_t(f.distanceSum) / real);
    }
    return 0;
}

} // namespace

GR_BEGIN_C

int GroupCompo2(const TEXTURE_COMP* comps, int count, int connCount, const CONN* conns, int t, int T,
                int vertical, TEXTURE_GROUP** groups, int* groupCount) {
    *groups = nullptr;
    *groupCount = 0;
    // conns is indexed by component, so components beyond its entries are left out.
    count = std::min(count, connCount);
    if (count <= 0) return 0;
    // Components with the pixel counts of their lists, as the link test reads them.
    std::vector<TEXTURE_COMP> own(comps + 1, comps + 1 + count);
    for (int i = 0; i < count; ++i)
        own[size_t(i)].pixels = conns[i].pixels;
    const auto near = neighbourhoods(comps, count, conns, t, T, vertical);
    std::vector<std::vector<char>> linked(size_t(count), std::vector<char>(size_t(count), 0));
    // It is enough that one of the two found the other: the matrix is filled symmetrically, so
    // gather can follow a link from either end.
    for (int a = 0; a < count; ++a)
        for (int b : near[size_t(a)])
            if (newhandan(&own[size_t(a)], conns[a].border, &own[size_t(b)], conns[b].border))
                linked[size_t(a)][size_t(b)] = linked[size_t(b)][size_t(a)] = 1;
    std::vector<std::vector<int>> links(static_cast<size_t>(count));
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            if (linked[size_t(a)][size_t(b)]) links[size_t(a)].push_back(b);
    std::vector<char> seen(size_t(count), 0);
    std::vector<std::vector<int>> found;
    for (int i = 0; i < count; ++i) {
        if (seen[size_t(i)]) continue;
        seen[size_t(i)] = 1;
        std::vector<int> group{i};
        gather(i, links, seen, group);
        // A component linked to nothing forms no group. If none is linked, the call succeeds with
        // 0 groups and a null list.
        if (group.size() > 1) found.push_back(std::move(group));
    }
    if (found.empty()) return 0;
    auto* out = static_cast<TEXTURE_GROUP*>(callocEx(found.size(), sizeof(TEXTURE_GROUP)));
    if (!out) return TEXTURE_ERR_MEMORY;
    for (size_t g = 0; g < found.size(); ++g) {
        out[g].members = static_cast<int32_t*>(callocEx(found[g].size(), sizeof(int32_t)));
        if (!out[g].members) {
            FreeGroups(out, int32_t(g));
            return TEXTURE_ERR_MEMORY;
        }
        out[g].count = int32_t(found[g].size());
        std::copy(found[g].begin(), found[g].end(), out[g].members);
    }
    *groups = out;
    *groupCount = int(found.size());
    return 0;
}

int NewRecogniFamily(const TEXTURE_POLARITY* first, const TEXTURE_POLARITY* second, TEXTURE_FAMILY** families,
                     int xs, int ys, int xe, int ye, int resolution) {
    *families = nullptr;
    const int n = first->groupCount + second->groupCount;
    if (n == 0) return 0;
    auto* out = static_cast<TEXTURE_FAMILY*>(callocEx(size_t(n), sizeof(TEXTURE_FAMILY)));
    if (!out) return TEXTURE_ERR_MEMORY;
    const double whole = double(xe - xs + 1) * double(ye - ys + 1);
    int k = 0;
    // k runs on across both polarities: with 3 groups in the first, group 0 of the second becomes
    // family 3.
    for (const TEXTURE_POLARITY* p : {first, second})
        for (int g = 0; g < p->groupCount; ++g, ++k) {
            TEXTURE_FAMILY& f = out[k];
            const TEXTURE_GROUP& group = p->groups[g];
            // The minimums start at the largest 16-bit value, while the maximums and the pixel sum
            // rely on the zeros from callocEx.
            f.xs = f.ys = 0xFFFF;
            for (int m = 0; m < group.count; ++m) {
                const TEXTURE_COMP& c = p->comps[group.members[m] + 1];
                f.xs = std::min(f.xs, c.xs), f.ys = std::min(f.ys, c.ys);
                f.xe = std::max(f.xe, c.xe), f.ye = std::max(f.ye, c.ye);
                f.pixels += p->conns[group.members[m]].pixels;
            }
            const uint32_t w = uint32_t(f.xe - f.xs + 1), h = uint32_t(f.ye - f.ys + 1);
            f.area = w * h;
            f.ratio = float(double(f.area) / whole);
            // A square box counts as vertical here, whereas shapeOf takes it as horizontal.
            f.vertical = h >= w;
            // One hard error discards all families, even those already recognised, and *families
            // stays null.
            if (const uint32_t rc = recogniseFamily(f, group, *p, resolution)) {
                freeEx(out);
                return int(rc);
            }
        }
    *families = out;
    return 0;
}

void PrintResult(const VUMOOCR_CHAR* chars, int count) {
    for (int i = 0; chars && i < count; ++i) {
        const uint16_t code = chars[i].cand[0].code;
        // The high bit marks a two-byte code, printed high byte first: 0x82A0 goes out as the
        // bytes 0x82 and 0xA0.
        if (code & 0x8000)
            std::printf("code:%x->%c%c, distance:%d certainty:%d\n", code, code >> 8, code & 0xFF,
                        chars[i].cand[0].distance, chars[i].certainty);
        else
            std::printf("code:%x->%c, distance:%d certainty:%d\n", code, code, chars[i].cand[0].distance,
                        chars[i].certainty);
    }
}

GR_END_C
