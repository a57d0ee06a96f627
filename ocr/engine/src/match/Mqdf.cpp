// MQDF eigenspace loading and distance, the Bayes re-ordering and the fast detail distance.
#include "match/Mqdf.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Scores a 288-byte feature against MQDF classes loaded from a file, against the Bayes tables of a
// dictionary set, and against packed dictionary entries. read_eigenspace_MQDF fills the eigenspace
// that bin_fine_MQDF and the distance functions read until free_eigenspace_MQDF clears it.
// bayes_match works apart from it, turning entry indices into classes that mqd5b_char scores. For
// the fast distance, AllocAndInitDicOfFastDetailMatch packs the entries and StuffShosaiFeature the
// query before TallyShosaiFeatureDistance compares them. In all three a smaller value is a better
// match.
constexpr double kLambdaConstant = 0.030000000000000027;
constexpr double kResidualScale = 32333.333333333303;
constexpr double kLogScale = 33334.3333333333;
// Adds 64 to each 6-bit value in its 7-bit field. Dictionary words carry these bits and query
// words do not, so a field's difference lies between 1 and 127 and never borrows from its
// neighbour.
constexpr uint32_t kGuardBits = 0x08102040u;

// Gives the absolute differences of two adjacent 7-bit fields in one lookup. Dictionary 10 against
// query 13 leaves 74 - 13 = 61 in the field, which counts as 3. The largest entry, 63 + 63 = 126,
// fits a byte.
struct DifferenceTable {
    uint8_t v[16384];
    DifferenceTable() {
        auto f = [](int y) { return y == 0 ? 0 : std::abs(y - 64); };
        for (int i = 0; i < 16384; ++i)
            v[i] = static_cast<uint8_t>(f(i % 128) + f(i / 128));
    }
};

const DifferenceTable& pcStuffedDistanceLut() {
    static const DifferenceTable table;
    return table;
}

// Values above 63 are cut to 63 to keep the guard bit free, so 70 and 90 measure as equal.
uint32_t pack4(const uint8_t* b) {
    auto c = [](uint8_t x) { return uint32_t(x > 63 ? 63 : x); };
    return (c(b[0]) << 21) | (c(b[1]) << 14) | (c(b[2]) << 7) | c(b[3]);
}

// A distance value r kept as a 16-bit distance: negative values become 0, large ones 0xFFFE
// (0xFFFF is the matcher's "no class").
uint16_t clampDistance(double r) {
    // Negated so that a NaN also becomes 0; a test for r <= 0 would let it reach the integer cast.
    if (!(r > 0)) return 0;
    if (r >= 65534.0) return 0xFFFE;
    return static_cast<uint16_t>(static_cast<int32_t>(r));
}

// Reads exactly size bytes; 0x20005 on a read error, 0x20006 at the end of the file.
int readExact(FILE* f, void* out, size_t size) {
    if (size == 0) return 0;
    if (std::fread(out, 1, size, f) == size) return 0;
    return std::ferror(f) ? 0x20005 : 0x20006;
}

void freeClass(MqdfClass* c) {
    GR_ALIGNED_FREE(c->lambda);
    GR_ALIGNED_FREE(c->mean);
    GR_ALIGNED_FREE(c->q);
    GR_ALIGNED_FREE(c->vectors);
    *c = MqdfClass{};
}

// Checks each record's lengths against the bytes left before allocating for them, so a damaged
// length gives 0x20006, not a huge allocation. lambdaScale and h97 must already be set. On failure
// the partly filled classes stay in space for read_eigenspace_MQDF to release.
int loadClasses(FILE* f, long remaining, MqdfEigenspace* space) {
    // Each class record takes at least its code, dimension and axis count.
    if (static_cast<int64_t>(space->classCount) * 6 > remaining) return 0x20006;
    space->classes =
        static_cast<MqdfClass*>(GR_CALLOC(static_cast<size_t>(space->classCount), sizeof(MqdfClass)));
    if (!space->classes) return 0x20001;
    for (int32_t i = 0; i < space->classCount; ++i) {
        MqdfClass& c = space->classes[i];
        uint16_t head[2];
        if (int rc = readExact(f, head, sizeof head)) return rc;
        remaining -= 4;
        c.code = head[0];
        c.n = head[1];
        // The matcher measures 288-byte features against every class, the default one included.
        if (c.n != kFeatureLength) return 0x20006;
        if (c.n + 2 > remaining) return 0x20006;
        if (!(c.mean = static_cast<uint8_t*>(GR_ALIGNED_MALLOC(c.n, 16)))) return 0x20001;
        if (int rc = readExact(f, c.mean, c.n)) return rc;
        remaining -= c.n;
        if (int rc = readExact(f, &c.k, 2)) return rc;
        remaining -= 2;
        // Two bytes per axis for q and two per vector component: k = 2 and n = 288 need 4 + 1152 =
        // 1156 bytes.
        const int64_t need = int64_t(c.k) * 2 + int64_t(c.k) * 2 * c.n;
        if (need > remaining) return 0x20006;
        if (!(c.q = static_cast<uint16_t*>(GR_ALIGNED_MALLOC(size_t(c.k) * 2 + 2, 16)))) return 0x20001;
        if (int rc = readExact(f, c.q, size_t(c.k) * 2)) return rc;
        if (!(c.vectors = static_cast<int16_t*>(GR_ALIGNED_MALLOC(size_t(c.k) * c.n * 2 + 2, 16))))
            return 0x20001;
        if (int rc = readExact(f, c.vectors, size_t(c.k) * c.n * 2)) return rc;
        remaining -= need;
        if (!(c.lambda = static_cast<float*>(GR_ALIGNED_CALLOC(size_t(c.k) + 3, sizeof(float), 16))))
            return 0x20001;
        c.logSum = 0;
        for (int j = 0; j < c.k; ++j) {
            c.lambda[j] = static_cast<float>(c.q[j] * space->lambdaScale);
            c.logSum += std::log(double(c.lambda[j]) + space->h97);
        }
    }
    // If two records share a code, the later one wins here, while the search in bin_fine_MQDF
    // takes the first. Code 0 is cleared afterwards because it marks the default class, not a
    // character.
    for (int32_t i = 0; i < space->classCount; ++i)
        space->byCode[space->classes[i].code] = &space->classes[i];
    space->byCode[0] = nullptr;
    return 0;
}

struct BayesRecord {
    double score;
    uint16_t code;
    uint16_t distance;
};

} // namespace

extern "C" {

int AllocAndInitDicOfFastDetailMatch(uint32_t** dictionary, const uint8_t* detailFeatures,
                                     uint32_t entryCount) {
    *dictionary = nullptr;
    auto* d = static_cast<uint32_t*>(
        GR_ALIGNED_MALLOC((entryCount ? entryCount : 1) * size_t(kFastDetailWords) * 4, 16));
    if (!d) return 1;
    for (uint32_t e = 0; e < entryCount; ++e)
        for (int w = 0; w < kFastDetailWords; ++w)
            d[size_t(e) * kFastDetailWords + w] =
                pack4(detailFeatures + size_t(e) * kFeatureLength + 4 * w) | kGuardBits;
    *dictionary = d;
    return 0;
}

void FreeDicOfFastDetailMatch(uint32_t* dictionary) {
    GR_ALIGNED_FREE(dictionary);
}

// The guard bits stay out of the query: they would cancel those of the dictionary word and let
// fields borrow.
void StuffShosaiFeature(uint32_t* words, const uint8_t* bytes) {
    for (int w = 0; w < kFastDetailWords; ++w)
        words[w] = pack4(bytes + 4 * w);
}

// The arguments cannot be swapped, as only the first carries guard bits. Each word takes two
// lookups, one per pair of fields. The sum fits 16 bits: 288 differences of at most 63 make 18144.
uint16_t TallyShosaiFeatureDistance(const uint32_t* dictionaryWords, const uint32_t* queryWords) {
    const uint8_t* lut = pcStuffedDistanceLut().v;
    uint16_t sum = 0;
    for (int w = 0; w < kFastDetailWords; ++w) {
        const uint32_t t = dictionaryWords[w] - queryWords[w];
        sum = static_cast<uint16_t>(sum + lut[t & 0x3FFF] + lut[(t >> 14) & 0x3FFF]);
    }
    return sum;
}

void free_eigenspace_MQDF(MqdfEigenspace* space) {
    if (space->classes) {
        for (int32_t i = 0; i < space->classCount; ++i)
            freeClass(&space->classes[i]);
        GR_FREE(space->classes);
    }
    std::memset(space, 0, sizeof *space);
}

// The old contents are released first, so space must be zeroed or hold an earlier load. After a
// failure it is left zeroed: 0x20004 means a null path or a file that does not open, 0x20001 that
// memory ran out.
int read_eigenspace_MQDF(const char* path, MqdfEigenspace* space) {
    free_eigenspace_MQDF(space);
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 0x20004;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return 0x20005;
    }
    struct {
        float h;
        int32_t count;
        int32_t b;
        int32_t s;
    } head;
    static_assert(sizeof head == 16);
    int rc = readExact(f, &head, sizeof head);
    if (rc == 0) {
        space->h = head.h;
        space->classCount = head.count > 0 ? head.count : 0;
        space->b = head.b;
        space->s = head.s;
        space->invS2 = 1.0 / (double(head.s) * double(head.s));
        space->lambdaScale = kLambdaConstant / head.b;
        space->h97 = 0.97 * double(head.h);
        if (space->classCount > 0) rc = loadClasses(f, size - 16, space);
    }
    std::fclose(f);
    if (rc != 0) free_eigenspace_MQDF(space);
    return rc;
}

// For each axis with projection p and g = 0.97 * h + lambda, lambda * p * p / (g * s * s) is taken
// off the squared distance to the mean. The rest goes through a logarithm, and l, the sum of
// log(g), is added. With l = 0 and a residual of h * kResidualScale, ln 2 * 33334.33 * 1.5 gives
// 34658.
uint16_t get_mqdf_distance(const uint8_t* feature, int n, int32_t* work, const MqdfClass* cls,
                           const MqdfEigenspace* space) {
    n = std::min<int>(n, cls->n);
    uint32_t sumSq = 0;
    for (int i = 0; i < n; ++i) {
        work[i] = int32_t(feature[i]) - int32_t(cls->mean[i]);
        sumSq += uint32_t(work[i] * work[i]);
    }
    double t = 0;
    double l = 0;
    for (int j = 0; j < cls->k; ++j) {
        const int16_t* v = cls->vectors + size_t(j) * cls->n;
        int32_t p = 0;
        for (int i = 0; i < n; ++i)
            p += int32_t(v[i]) * work[i];
        const double lambda = cls->q[j] * (kLambdaConstant / space->b);
        const double g = space->h97 + lambda;
        t += lambda * double(p) * double(p) / g;
        l += std::log(g);
    }
    // The residual cannot be negative for orthonormal axes; quantised axes can make it so, and the
    // logarithm then has no value. It is clamped at 0.
    const double residual = std::max(0.0, double(sumSq) - t * space->invS2);
    const double r = (std::log(1.0 + residual / (double(space->h) * kResidualScale)) * kLogScale + l) * 1.5;
    return clampDistance(r);
}

uint16_t get_mqdf_distanceSSE2(const uint8_t* feature, int n, int32_t* work, const MqdfClass* cls,
                               const MqdfEigenspace* space) {
    return get_mqdf_distance(feature, n, work, cls, space);
}

// The class supplies only the axes and their q values; the centre is the entry's own feature. The
// signed 32-bit result keeps -1 apart from 16-bit distances. Its constants differ slightly from
// the double ones, so results need not equal those of get_mqdf_distance exactly.
int32_t get_mqdf_distance_userdic(const uint8_t* feature, int n, const MqdfClass* cls,
                                  const MqdfEigenspace* space, const uint8_t* mean) {
    n = std::min<int>(n, cls->n);
    auto* work = static_cast<int32_t*>(GR_MALLOC(size_t(n > 0 ? n : 1) * sizeof(int32_t)));
    if (!work) return -1;
    uint32_t sumSq = 0;
    for (int i = 0; i < n; ++i) {
        work[i] = int32_t(feature[i]) - int32_t(mean[i]);
        sumSq += uint32_t(work[i] * work[i]);
    }
    const float s2 = float(space->s) * float(space->s);
    float t = 0;
    float l = 0;
    for (int j = 0; j < cls->k; ++j) {
        const int16_t* v = cls->vectors + size_t(j) * cls->n;
        int32_t p = 0;
        for (int i = 0; i < n; ++i)
            p += int32_t(v[i]) * work[i];
        const float lambda = (float(cls->q[j]) / float(space->b)) * 0.029999971f;
        const float g = 0.97f * space->h + lambda;
        t += static_cast<float>(lambda / g * float(p) * float(p) / s2);
        l += static_cast<float>(std::log(g));
    }
    GR_FREE(work);
    const float residual = std::max(0.0f, float(sumSq) - t);
    const float scale = space->h * 32333.36328125f;
    const double r =
        (std::log(1.0 + double(residual) * (1.0 / double(scale))) * 33334.36328125 + double(l)) * 1.5;
    return clampDistance(r);
}

void bin_fine_MQDF(const uint8_t* feature, int n, int32_t* work, const MqdfEigenspace* space,
                   CharCandidate* cands, int count, int, int vectorUnit) {
    const int classes = space->classes ? space->classCount : 0;
    const MqdfClass* fallback = nullptr;
    int searched = classes;
    if (classes > 0 && space->classes[classes - 1].code == 0) {
        fallback = &space->classes[classes - 1];
        searched = classes - 1;
    }
    for (int c = 0; c < count; ++c) {
        const MqdfClass* cls = fallback;
        for (int i = 0; i < searched; ++i)
            if (space->classes[i].code == cands[c].code) {
                cls = &space->classes[i];
                break;
            }
        if (!cls) {
            // Above the 0xFFFE limit of clampDistance, so an unmeasured candidate ranks behind
            // every measured one.
            cands[c].distance = 0xFFFF;
            continue;
        }
        cands[c].distance = vectorUnit ? get_mqdf_distanceSSE2(feature, n, work, cls, space)
                                       : get_mqdf_distance(feature, n, work, cls, space);
    }
}

// Derived from the block size, so bayesCodes must be the start of a block from the tracked
// allocator; 200 bytes mean 100 classes.
int bayesClassCount(const RecogDictionarySet* set) {
    if (!set->bayesCodes) return 0;
    return static_cast<int>(msize__(set->bayesCodes, __FILE__, __LINE__) / sizeof(uint16_t));
}

// Each eigenvalue q is smoothed by sigma = n0 * xbar / n, and q / (sigma + q) of the squared
// projection is taken off sumSq: three quarters for q = 3 and sigma = 1. The caller must pass a
// valid class index, as bayes_match does.
float mqd5b_char(const uint8_t* feature, int c, const RecogDictionarySet* set) {
    const int axes = set->bayesAxesStored;
    const int used = std::min(set->bayesAxesUsed, axes);
    const uint8_t* mu = set->bayesMeans + size_t(c) * kFeatureLength;
    int32_t d[kFeatureLength];
    float sumSq = 0;
    for (int i = 0; i < kFeatureLength; ++i) {
        d[i] = int32_t(int8_t(feature[i])) - int32_t(int8_t(mu[i]));
        sumSq += float(d[i] * d[i]);
    }
    const float n = float(set->bayesN[c]);
    const float n0 = float(set->bayesN0[c]);
    const float xbar = set->bayesAverageEigenvalue;
    const float sigma = n0 * xbar / n;
    float l = 0;
    float t = 0;
    for (int j = 0; j < used; ++j) {
        const float q = float(set->bayesEigenvalues[size_t(c) * axes + j]);
        l += static_cast<float>(std::log(q + sigma));
        const int8_t* v = set->bayesVectors + (size_t(c) * axes + j) * kFeatureLength;
        int32_t p = 0;
        for (int i = 0; i < kFeatureLength; ++i)
            p += int32_t(v[i]) * d[i];
        // Divides by 128, which brings the signed-byte vector components into the range -1 to just
        // below 1.
        const float e = float(p) * 0.0078125f;
        t += q / (sigma + q) * e * e;
    }
    return static_cast<float>((n + n0 + 287) * std::log(1 + (sumSq - t) / (n0 * xbar)) + l);
}

// The code field changes meaning: entry index on input, character code on output. Failures return
// 0 before items is written, but 0 can also mean that no item had a class.
int bayes_match(const uint8_t* feature, CharCandidate* items, int count, int, const RecogDictionarySet* set) {
    if (count > kMaxCandidates || count < 0 || !set->entryInfo) return 0;
    const int classes = bayesClassCount(set);
    const uint32_t basic = kanriCount(set->kanri[0]);
    CharCandidate slots[kMaxCandidates] = {};
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        // Only basic entries have a class; user-dictionary entries take no part in the re-ordering.
        const uint32_t e = items[i].code;
        if (e >= basic) continue;
        const int cls = set->entryInfo[e]->classNumber;
        if (cls < 0 || cls >= classes) continue;
        // Classes are held one higher, so class 0 does not look like a zeroed slot; the - 1
        // further down undoes it.
        slots[filled++] = CharCandidate{static_cast<uint16_t>(cls + 1), items[i].distance};
    }
    int kept = 0;
    if (compress_cand(slots, filled, &kept) != 0) return 0;
    const int r = std::min(kept, set->bayesRerankCount);
    BayesRecord* records = nullptr;
    if (r > 0) {
        records = static_cast<BayesRecord*>(GR_MALLOC(size_t(r) * sizeof(BayesRecord)));
        if (!records) return 0;
    }
    for (int i = 0; i < r; ++i) {
        const int e = slots[i].code - 1;
        records[i] = BayesRecord{mqd5b_char(feature, e, set), set->bayesCodes[e], slots[i].distance};
    }
    std::sort(records, records + r, [](const BayesRecord& a, const BayesRecord& b) {
        // A score without a value (an ill-formed class) sorts last.
        const bool an = std::isnan(a.score), bn = std::isnan(b.score);
        if (an != bn) return bn;
        if (!an && a.score != b.score) return a.score < b.score;
        return a.distance < b.distance;
    });
    // Position i keeps its distance, so re-ranking never puts the distances out of order: (A, 10),
    // (B, 12) with B scoring lower becomes (B, 10), (A, 12).
    for (int i = 0; i < r; ++i)
        items[i] = CharCandidate{records[i].code, slots[i].distance};
    for (int i = r; i < kept; ++i)
        items[i] = CharCandidate{set->bayesCodes[slots[i].code - 1], slots[i].distance};
    GR_FREE(records);
    return kept;
}

} // extern "C"
