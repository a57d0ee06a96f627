/*
 * Filters the components of a textured background by size and decides whether two of them belong
 * together. RestrictBySize takes its limits from texture_size_window and swaps the caller's array
 * for a filtered one. newhandan adds a box overlap measure to a border texture measure and holds
 * the sum against a limit. Box ends are inclusive, so a width is xe - xs + 1.
 */
#include "regions/texture/TextureSize.h"

#include "regions/texture/TextureMemory.h"

#include <algorithm>

GR_BEGIN_C

void texture_size_window(int t, int* hi, int* lo) {
    *hi = (t + t / 2) * 77 / 100;
    *lo = (t / 20) * 77 / 100;
}

int RestrictBySize(TEXTURE_COMP** comps, int* count, int t, int vertical) {
    if (!comps || !count || !*comps || *count < 0) return 0;
    int hi = 0, lo = 0;
    texture_size_window(t, &hi, &lo);
    const TEXTURE_COMP* in = *comps;
    auto* out = static_cast<TEXTURE_COMP*>(callocEx(size_t(*count) + 1, sizeof(TEXTURE_COMP)));
    if (!out) return TEXTURE_ERR_MEMORY;
    int n = 0;
    for (int i = 1; i <= *count; ++i) {
        const int w = in[i].xe - in[i].xs + 1, h = in[i].ye - in[i].ys + 1;
        // For t = 60 the window is hi 69 and lo 2, so on a vertical line a 1 x 30 piece stays for
        // its height while a 2 x 2 speck goes.
        const bool keep =
            vertical ? h < hi && ((lo < w && w < hi) || h > lo) : w < hi && (w > lo || (lo < h && h < hi));
        if (keep) out[++n] = in[i];
    }
    freeEx(*comps);
    *comps = out;
    *count = n;
    return 0;
}

namespace {

// How far b's range sticks out of a's, as a share of b's length; 1 without overlap.
float overlapShare(int as, int ae, int bs, int be) {
    if (!(as < be && bs < ae)) return 1.0f;
    // For a = 10..20 and b = 15..24 this is 5, a share of 0.5.
    const uint16_t out = uint16_t((bs < as ? as - bs + 1 : 0) + (ae < be ? be - ae + 1 : 0));
    return float(out) / float(be - bs + 1);
}

} // namespace

int newhandan(const TEXTURE_COMP* a, int aBorder, const TEXTURE_COMP* b, int bBorder) {
    if (!a || !b) return 0;
    if (a->xs > a->xe || a->ys > a->ye || b->xs > b->xe || b->ys > b->ye || a->pixels == 0 || b->pixels == 0)
        return 1;
    const float overlap =
        std::min(overlapShare(a->xs, a->xe, b->xs, b->xe), overlapShare(a->ys, a->ye, b->ys, b->ye));
    const float ra = float(aBorder) / float(a->pixels), rb = float(bBorder) / float(b->pixels);
    // Equal border ratios give 0.3, which leaves less than 0.25 for the overlap.
    const float texture =
        std::min(ra, rb) == 0.0f ? 0.0f : 3.0f * std::max(ra, rb) / (10.0f * std::min(ra, rb));
    return overlap + texture < 0.55f ? 1 : 0;
}

GR_END_C
