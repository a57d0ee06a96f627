// Duplicate removal over candidate arrays.
#include "match/Candidates.h"

#include "api/Engine.h"

namespace {

// Cleans ranked candidate arrays in place and can push a corrected code to the front. The removal
// functions copy survivors down to a write index that never passes the read index, test each code
// against the kept prefix, then fill the remaining count entries. With the GBK bit set in
// gCharSet, compress_cand and compress_cand2 hand over to compress_cand_gbk, whose look-ahead and
// filler distance differ.
bool seenBefore(const CharCandidate* array, int kept, uint16_t code) {
    for (int i = 0; i < kept; ++i)
        if (array[i].code == code) return true;
    return false;
}

} // namespace

extern "C" {

int compress_cand2(CharCandidate* array, int count, int* outCount) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk) return compress_cand_gbk(array, count, outCount);
    if (!array || !outCount || count > kMaxCandidates) return 14;
    int kept = 0;
    for (int i = 0; i < count && array[i].code != 0; ++i) {
        const CharCandidate c = array[i];
        // The first occurrence wins: codes A, B, A, 0xFFFE, C with count 5 become A, B, C, and the
        // last two slots are emptied.
        if (c.code == kCodeDeleted || seenBefore(array, kept, c.code)) continue;
        array[kept++] = c;
    }
    for (int i = kept; i < count; ++i)
        array[i] = CharCandidate{0, 0xFFFF};
    *outCount = kept;
    return 0;
}

int compress_cand(CharCandidate* array, int count, int* outCount) {
    return compress_cand2(array, count, outCount);
}

// With count 3, codes A, A, B, C give A, B, C, where compress_cand2_gbk gives A, B. Slots from
// count onwards are not cleared, so slot 3 still holds C.
int compress_cand_gbk(CharCandidate* array, int count, int* outCount) {
    if (!array || !outCount || count > kMaxCandidates) return 14;
    int kept = 0;
    // May look past position count - 1 to find count distinct codes, never past the 70 slots.
    for (int i = 0; i < kMaxCandidates && kept < count && array[i].code != 0; ++i) {
        const CharCandidate c = array[i];
        if (c.code == kCodeDeleted || seenBefore(array, kept, c.code)) continue;
        array[kept++] = c;
    }
    for (int i = kept; i < count; ++i)
        array[i] = CharCandidate{0, 3000};
    *outCount = kept;
    return 0;
}

int compress_cand2_gbk(CharCandidate* array, int count, int* outCount) {
    if (!array || !outCount || count > kMaxCandidates) return 14;
    int kept = 0;
    for (int i = 0; i < count && array[i].code != 0; ++i) {
        const CharCandidate c = array[i];
        if (c.code == kCodeDeleted || seenBefore(array, kept, c.code)) continue;
        array[kept++] = c;
    }
    for (int i = kept; i < count; ++i)
        array[i] = CharCandidate{0, 3000};
    *outCount = kept;
    return 0;
}

void putCodeFirst(CharCandidate* array, int length, uint16_t code) {
    if (!array || length <= 0) return;
    int u = 0;
    // A zero code between used entries counts as used and moves along with them.
    for (int i = 0; i < length; ++i)
        if (array[i].code != 0) u = i + 1;
    if (u == 0) {
        array[0] = CharCandidate{code, 0};
        return;
    }
    const uint16_t d1 = array[0].distance;
    const uint16_t d2 = u >= 2 ? array[1].distance : 0;
    const int last = u < length ? u : length - 1;
    // Runs from the back so that each entry is read before it is overwritten.
    for (int i = last; i > 0; --i)
        array[i] = array[i - 1];
    if (u < length) ++u;
    array[0].code = code;
    if (u == 1) {
        array[0].distance = 0;
    } else if (u == 2) {
        // An old first distance of 200 gives 150.
        array[0].distance = static_cast<uint16_t>(0.753f * d1);
    } else {
        // d1 / d2 x d1 has no value for d2 = 0 (an exact match): the match keeps its distance d1.
        const float v = d2 == 0 ? float(d1) : static_cast<float>(d1) / d2 * d1;
        // Distances 300 and 400 give 225. When d1 exceeds d2 the value can pass 65535, and
        // converting that to uint16_t would be undefined.
        array[0].distance = v >= 65535.0f ? uint16_t(0xFFFF) : static_cast<uint16_t>(v);
    }
}

} // extern "C"
