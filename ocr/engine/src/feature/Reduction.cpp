// The projection matrix of the coarse feature and the projection itself.
#include "feature/Feature.h"

#include "glyphread/Memory.h"

#include <cstdio>

extern "C" {

// Loads the projection matrix and applies it to a feature. init_reduction publishes the matrix in
// the set only after a complete read and byte swap; on failure the pointer stays null. reduction
// uses that pointer unchecked, so loading must have succeeded first.
int init_reduction(const char* path, RecogDictionarySet* set) {
    set->projection = nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 4;
    auto* m = static_cast<int16_t*>(GR_MALLOC(kProjectionValues * sizeof(int16_t)));
    if (!m) {
        std::fclose(f);
        return 1;
    }
    const size_t got = std::fread(m, 2, kProjectionValues, f);
    // 5 stands for a read error, 6 for a file that is too short.
    const int rc = got == static_cast<size_t>(kProjectionValues) ? 0 : (std::ferror(f) ? 5 : 6);
    std::fclose(f);
    if (rc != 0) {
        GR_FREE(m);
        return rc;
    }
    for (int i = 0; i < kProjectionValues; ++i) {
        const auto u = static_cast<uint16_t>(m[i]);
        m[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
    }
    set->projection = m;
    return 0;
}

void reduction(const CharFeature* feature, CharFeature* coarse, const RecogDictionarySet* set) {
    const int16_t* w = set->projection;
    for (int i = 0; i < kCoarseLength; ++i) {
        // Products and the running sum wrap at 16 bits, as the vector lanes of the projection do.
        uint16_t s = 0;
        for (int j = 0; j < kFeatureLength; ++j)
            s = static_cast<uint16_t>(s + static_cast<uint16_t>(static_cast<int8_t>(feature->bytes[j]) *
                                                                w[i * kFeatureLength + j]));
        // Division rounds towards zero, unlike a shift: a sum of -300 gives -1, stored as 255.
        coarse->bytes[i] = static_cast<uint8_t>(static_cast<int8_t>(static_cast<int16_t>(s) / 256));
    }
    coarse->length = kCoarseLength;
}

} // extern "C"
