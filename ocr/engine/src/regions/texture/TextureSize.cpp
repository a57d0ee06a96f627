#include "regions/texture/TextureSize.h"

#include "regions/texture/TextureMemory.h"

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
        const bool keep =
            vertical ? h < hi && ((lo < w && w < hi) || h > lo) : w < hi && (w > lo || (lo < h && h < hi));
        if (keep) out[++n] = in[i];
    }
    freeEx(*comps);
    *comps = out;
    *count = n;
    return 0;
}

GR_END_C
