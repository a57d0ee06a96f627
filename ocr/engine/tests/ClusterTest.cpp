/*
 * Checks a hierarchical group-average clusterer: which pairs it merges and in what order, how its
 * result array is laid out and released, and what it reports when an allocation fails or the input
 * is too large. Test values start as doubles; pack() turns them into raw bytes of one element
 * type, and run() clusters those, copies the result into an Outcome and frees the original. Other
 * cases call the inner steps directly, from distance matrix through merging to member lists and
 * means. Random sets are compared with referenceClustering(), which applies the same merge and tie
 * rules in integer arithmetic.
 */
#include "cluster/Clustering.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Vector data of one element type, made from values that every type can hold.
std::vector<uint8_t> pack(const std::vector<double>& values, int type) {
    // Indexed by the CLUST_TYPE_ value, so the order must match those constants; a wrong width
    // would shift each element after the first.
    static const size_t widths[] = {1, 1, 2, 2, 4, 4, 4, 8};
    std::vector<uint8_t> bytes(values.size() * widths[type]);
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        uint8_t* at = bytes.data() + i * widths[type];
        switch (type) {
        case CLUST_TYPE_I8: {
            int8_t x = int8_t(v);
            std::memcpy(at, &x, 1);
            break;
        }
        case CLUST_TYPE_U8: {
            uint8_t x = uint8_t(v);
            std::memcpy(at, &x, 1);
            break;
        }
        case CLUST_TYPE_I16: {
            int16_t x = int16_t(v);
            std::memcpy(at, &x, 2);
            break;
        }
        case CLUST_TYPE_U16: {
            uint16_t x = uint16_t(v);
            std::memcpy(at, &x, 2);
            break;
        }
        case CLUST_TYPE_I32: {
            int32_t x = int32_t(v);
            std::memcpy(at, &x, 4);
            break;
        }
        case CLUST_TYPE_U32: {
            uint32_t x = uint32_t(v);
            std::memcpy(at, &x, 4);
            break;
        }
        case CLUST_TYPE_F32: {
            float x = float(v);
            std::memcpy(at, &x, 4);
            break;
        }
        default:
            std::memcpy(at, &v, 8);
            break;
        }
    }
    return bytes;
}

// The result as the caller sees it, released the way the caller must release it.
struct Outcome {
    int rc = 0;
    std::vector<std::vector<int>> members; // live clusters, in array order
    std::vector<int> ids;
    std::vector<std::vector<float>> means;
    int deadSlots = 0;
    bool deadSlotsClean = true;
};

// Needs at least one vector and a non-zero dim, since it divides by dim and reads clusters[0]
// after a success. Everything is copied before it is freed, so an Outcome owns its data.
Outcome run(const std::vector<double>& values, int type, int dim, int target) {
    const int n = int(values.size()) / dim;
    const auto bytes = pack(values, type);
    CLUST_INFO* clusters = nullptr;
    Outcome out;
    out.rc = hierarchi_cluster_number_fast2(n, bytes.data(), type, dim, target, &clusters);
    if (out.rc != 0) {
        EXPECT_EQ(clusters, nullptr);
        return out;
    }
    // The result has n slots whatever the target: live clusters first, then the slots of
    // merged-away ones, marked by a negative id. Five vectors with target 2 give two live slots
    // and three empty ones.
    bool inDead = false;
    for (int i = 0; i < n; ++i) {
        const CLUST_INFO& c = clusters[i];
        if (c.id < 0) {
            inDead = true;
            ++out.deadSlots;
            out.deadSlotsClean =
                out.deadSlotsClean && c.count == 0 && c.vectNo == nullptr && c.mean == nullptr;
            continue;
        }
        EXPECT_FALSE(inDead) << "live cluster behind an empty slot at " << i;
        out.ids.push_back(c.id);
        out.members.emplace_back(c.vectNo, c.vectNo + c.count);
        out.means.emplace_back(c.mean, c.mean + dim);
    }
    // The member lists share one allocation that starts at the first cluster's list, so only that
    // pointer is freed, while each live cluster's mean is an allocation of its own. The pointer is
    // saved before the cluster array goes.
    int32_t* block = clusters[0].vectNo;
    for (int i = 0; i < n; ++i)
        if (clusters[i].id >= 0) GR_FREE(clusters[i].mean);
    GR_FREE(block);
    GR_FREE(clusters);
    return out;
}

struct Case {
    const char* what;
    std::vector<double> values; // dim 1
    int target;
    std::vector<std::vector<int>> expected;
};

TEST(GlyphreadCluster, MergesByGroupAverageOverEveryElementType) {
    const std::vector<Case> cases = {
        {"target 1 merges all", {5, 90, 7, 60, 61}, 1, {{0, 1, 2, 3, 4}}},
        {"target 0 also ends at one", {5, 90, 7}, 0, {{0, 1, 2}}},
        {"target n merges nothing", {5, 90, 7}, 3, {{0}, {1}, {2}}},
        {"target above n merges nothing", {5, 90, 7}, 9, {{0}, {1}, {2}}},
        {"identical pair before a closer positive one", {0, 1, 40, 40}, 3, {{0}, {1}, {2, 3}}},
        {"of two zero pairs the last goes first", {3, 3, 50, 50}, 3, {{0}, {1}, {2, 3}}},
        {"of equal positive pairs the first goes first", {0, 2, 50, 52}, 3, {{0, 1}, {2}, {3}}},
        // After {0,1} merges at 1, the average to 4 is 3.5 (4 and 3) against 4 to 8: the group
        // average decides, where the nearest member alone (3) and the farthest (4) would tie.
        {"average linkage", {0, 1, 4, 8}, 2, {{0, 1, 2}, {3}}},
        {"clusters are numbered by their lowest member", {70, 10, 71, 11, 72}, 2, {{0, 2, 4}, {1, 3}}},
    };
    // The values lie between 0 and 90, so they are exact in all eight types, signed 8-bit
    // included, and one expectation serves them all.
    for (int type = 0; type <= 7; ++type) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
            const Outcome out = run(c.values, type, 1, c.target);
            ASSERT_EQ(out.rc, 0);
            EXPECT_EQ(out.members, c.expected);
            EXPECT_EQ(out.deadSlots, int(c.values.size() - c.expected.size()));
            EXPECT_TRUE(out.deadSlotsClean);
            for (size_t k = 0; k < out.members.size(); ++k) {
                // A cluster keeps the number of its lowest member: in {0, 1}, {2}, {3} the second
                // slot has id 2, not 1.
                EXPECT_EQ(out.ids[k], out.members[k].front());
                double sum = 0;
                for (int m : out.members[k])
                    sum += c.values[size_t(m)];
                EXPECT_FLOAT_EQ(out.means[k][0], float(sum / double(out.members[k].size())));
            }
        }
    }
}

TEST(GlyphreadCluster, FloatDistancesAreTruncatedThenAveraged) {
    // 0.0 and 0.6 lie at a truncated distance of 0, so they merge before 5 and 6 at 1.
    const Outcome close = run({0.0, 0.6, 5.0, 6.0}, CLUST_TYPE_F32, 1, 3);
    ASSERT_EQ(close.rc, 0);
    EXPECT_EQ(close.members, (std::vector<std::vector<int>>{{0, 1}, {2}, {3}}));

    // The steps on their own: integer distances first, a fractional one after one merge.
    const float means[3][2] = {{0.0f, 0.5f}, {1.0f, 0.0f}, {4.0f, 0.25f}};
    // Single-member clusters built by hand. The distance steps work from the means, so the member
    // lists can stay null.
    CLUST_INFO clusters[3];
    for (int i = 0; i < 3; ++i)
        clusters[i] = CLUST_INFO{i, 1, nullptr, const_cast<float*>(means[i])};
    float cells[3][3] = {}, copyCells[3][3] = {};
    float* matrix[3] = {cells[0], cells[1], cells[2]};
    float* copy[3] = {copyCells[0], copyCells[1], copyCells[2]};
    // Fills the cells above the diagonal with truncated city-block distances: |0 - 1| + |0.5 - 0|
    // = 1.5 is kept as 1.
    matrix_dist2(clusters, 3, 2, matrix);
    EXPECT_EQ(cells[0][1], 1.0f); // 1.5 truncated
    EXPECT_EQ(cells[0][2], 4.0f); // 4.25
    EXPECT_EQ(cells[1][2], 3.0f); // 3.25
    EXPECT_EQ(clust_distance(clusters, 0, 2, 2), 4);
    EXPECT_EQ(clust_distance(clusters, 0, 2, 0), 0);
    uint16_t sizes[3], labels[3] = {0, 1, 2};
    // Going down to 2 clusters joins 0 and 1, the nearest pair at 1. The new distance to 2
    // averages the truncated 4 and 3 to 3.5; the untruncated 4.25 and 3.25 would give 3.75. The
    // absorbed index 1 ends with -1 in its cells, size 0 and the label of its absorber.
    clustering(3, matrix, copy, sizes, 2, labels);
    EXPECT_EQ(cells[0][2], 3.5f);
    EXPECT_EQ(cells[0][1], -1.0f);
    EXPECT_EQ(cells[1][2], -1.0f);
    EXPECT_EQ(labels[1], 0);
    EXPECT_EQ(sizes[0], 2);
    EXPECT_EQ(sizes[1], 0);

    // A merged-away cluster gets -1 distances.
    clusters[1].id = -1;
    matrix_dist2(clusters, 3, 2, matrix);
    EXPECT_EQ(cells[0][1], -1.0f);
    EXPECT_EQ(cells[1][2], -1.0f);
    EXPECT_EQ(cells[0][2], 4.0f);
}

TEST(GlyphreadCluster, MembershipHelpersFollowTheSortedPairs) {
    CLUST_PAIR pairs[] = {{2, 5}, {0, 3}, {2, 1}, {0, 0}, {4, 2}};
    // Each pair is a cluster number and a vector number. The comparison has to cover both, giving
    // {0,0}, {0,3}, {2,1}, {2,5}, {4,2}, because qsort promises no order among equal keys.
    std::qsort(pairs, 5, sizeof(CLUST_PAIR), clust_no_smaller);
    int32_t members[5];
    copy_ce_to_vectno(pairs, 5, members);
    EXPECT_EQ(std::vector<int32_t>(members, members + 5), (std::vector<int32_t>{0, 3, 1, 5, 2}));
    CLUST_INFO clusters[5] = {};
    // Returns the number of distinct clusters. They are stored under their own numbers, here slots
    // 0, 2 and 4, and their lists point into the shared members array, so that array must outlive
    // them.
    EXPECT_EQ(set_vect_no(clusters, pairs, 5, members), 3);
    EXPECT_EQ(clusters[0].count, 2);
    EXPECT_EQ(clusters[0].vectNo, members);
    EXPECT_EQ(clusters[2].count, 2);
    EXPECT_EQ(clusters[2].vectNo, members + 2);
    EXPECT_EQ(clusters[4].count, 1);
    EXPECT_EQ(clusters[4].vectNo, members + 4);

    // A mean of mixed-sign members of a signed type, and a member-less cluster left without one.
    const int16_t data[] = {-4, 10, 6, 20, 100, 100};
    int32_t list[] = {0, 1};
    // Members 0 and 1 are the vectors (-4, 10) and (6, 20), so the means are 2 / 2 = 1 and 30 / 2
    // = 15. Reading -4 as the unsigned 65532 would give 32769 instead of 1.
    CLUST_INFO c{0, 2, list, nullptr};
    ASSERT_EQ(calc_m(data, CLUST_TYPE_I16, 2, &c), 0);
    EXPECT_EQ(c.mean[0], 1.0f);
    EXPECT_EQ(c.mean[1], 15.0f);
    c.count = 0;
    ASSERT_EQ(calc_m(data, CLUST_TYPE_I16, 2, &c), 0);
    EXPECT_EQ(c.mean, nullptr);
}

// Group-average clustering in exact arithmetic: the distance of two clusters is the mean of the
// truncated city-block distances of their members.
std::vector<std::vector<int>> referenceClustering(const std::vector<int>& v, int n, int dim, int target) {
    // Holds sums of member distances, not averages, so a merge is plain addition without rounding.
    // Only cells whose row is below their column are used; s() puts the indices in that order.
    std::vector<std::vector<int64_t>> sum(static_cast<size_t>(n),
                                          std::vector<int64_t>(static_cast<size_t>(n), 0));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            int64_t d = 0;
            for (int k = 0; k < dim; ++k)
                d += std::abs(v[size_t(i * dim + k)] - v[size_t(j * dim + k)]);
            sum[size_t(i)][size_t(j)] = d;
        }
    std::vector<std::vector<int>> members{size_t(n)};
    for (int i = 0; i < n; ++i)
        members[size_t(i)] = {i};
    std::vector<int> live(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        live[size_t(i)] = i;
    auto s = [&](int a, int b) -> int64_t& {
        return a < b ? sum[size_t(a)][size_t(b)] : sum[size_t(b)][size_t(a)];
    };
    while (int(live.size()) > std::max(target, 1)) {
        int bp = -1, bq = -1;
        bool zero = false;
        for (size_t x = 0; x < live.size(); ++x)
            for (size_t y = x + 1; y < live.size(); ++y) {
                const int p = live[x], q = live[y];
                const int64_t w = s(p, q);
                // A zero pair beats a positive one, and a later zero pair replaces an earlier one,
                // so the last wins. Once one is found, positive pairs are skipped.
                if (w == 0) {
                    bp = p, bq = q, zero = true;
                } else if (!zero) {
                    const int64_t size = int64_t(members[size_t(p)].size() * members[size_t(q)].size());
                    bool better = bp < 0;
                    if (!better) {
                        const int64_t bestSize =
                            int64_t(members[size_t(bp)].size() * members[size_t(bq)].size());
                        // Compares two averages by cross-multiplying, which stays exact: a sum of
                        // 7 over 2 pairs beats 4 over 1, as 7 * 1 < 4 * 2. The strict comparison
                        // keeps the earlier of two equal pairs.
                        better = w * bestSize < s(bp, bq) * size;
                    }
                    if (better) bp = p, bq = q;
                }
            }
        // The merged cluster's sum to m is that of both its parts. The divisor follows from the
        // member lists, so they must be joined in the same round.
        for (int m : live)
            if (m != bp && m != bq) s(bp, m) += s(bq, m);
        members[size_t(bp)].insert(members[size_t(bp)].end(), members[size_t(bq)].begin(),
                                   members[size_t(bq)].end());
        std::sort(members[size_t(bp)].begin(), members[size_t(bp)].end());
        // Erasing keeps live in ascending order, so bp is below bq and the surviving number is the
        // lowest member of its cluster, as in the clusterer's own numbering.
        live.erase(std::find(live.begin(), live.end(), bq));
    }
    std::vector<std::vector<int>> out;
    for (int m : live)
        out.push_back(members[size_t(m)]);
    return out;
}

TEST(GlyphreadCluster, MatchesPlainGroupAverageOnRandomSets) {
    std::mt19937 rng(128);
    const int dim = 3;
    int differing = 0;
    for (int set = 0; set < 200; ++set) {
        const int n = std::uniform_int_distribution<int>(1, 300)(rng);
        const int target = std::uniform_int_distribution<int>(1, n)(rng);
        // A few blobs of 16-bit values. The spread keeps the averaged distances of rival pairs apart
        // by more than float rounding, so exact and float arithmetic choose the same pair.
        std::vector<int> centres;
        const int blobs = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int b = 0; b < blobs * dim; ++b)
            centres.push_back(std::uniform_int_distribution<int>(8000, 57000)(rng));
        std::vector<int> v;
        std::vector<double> values;
        for (int i = 0; i < n; ++i) {
            const int b = std::uniform_int_distribution<int>(0, blobs - 1)(rng);
            for (int k = 0; k < dim; ++k) {
                // Centres of 8000 to 57000 with a spread of 8000 give values from 0 to 65000,
                // which fit the 16-bit element type.
                const int x = std::clamp(centres[size_t(b * dim + k)] +
                                             std::uniform_int_distribution<int>(-8000, 8000)(rng),
                                         0, 65535);
                v.push_back(x);
                values.push_back(x);
            }
        }
        const Outcome out = run(values, CLUST_TYPE_U16, dim, target);
        ASSERT_EQ(out.rc, 0);
        const auto expected = referenceClustering(v, n, dim, target);
        if (out.members != expected) ++differing;
        EXPECT_EQ(out.members, expected) << "set " << set << ", n " << n << ", target " << target;
        for (size_t c = 0; c < out.members.size(); ++c)
            for (int k = 0; k < dim; ++k) {
                double mean = 0;
                for (int m : out.members[c])
                    mean += v[size_t(m * dim + k)];
                mean /= double(out.members[c].size());
                EXPECT_NEAR(out.means[c][size_t(k)], mean, 1e-2);
            }
    }
    EXPECT_EQ(differing, 0);
}

TEST(GlyphreadCluster, FailedAllocationsReleaseEverything) {
    const std::vector<double> values = {1, 2, 3, 40, 41, 42, 200, 201, 202, 9, 8, 7, 50, 50, 50};
    // The failure is set far beyond what one run allocates, so the run succeeds and the hook just
    // counts.
    glyphread::memctl::failNthAllocation(1 << 30);
    ASSERT_EQ(run(values, CLUST_TYPE_U8, 3, 2).rc, 0);
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    ASSERT_GT(total, 10);
    // Fails each allocation of a run in turn, so the error is met at each stage; run() also checks
    // that the result pointer is then null.
    for (int64_t n = 1; n <= total; ++n) {
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(run(values, CLUST_TYPE_U8, 3, 2).rc, -1) << n;
        glyphread::memctl::failNthAllocation(0);
    }
}

TEST(GlyphreadCluster, RefusesWorkMatricesPastTheLimitBeforeAllocating) {
    uint8_t byte = 0;
    // A square float matrix with 23171 rows takes 2,147,580,964 bytes, just over the signed 32-bit
    // maximum, while 23170 rows would take 2,147,395,600. 65536 squared is 2^32, which wraps to 0
    // in 32 bits.
    for (int n : {23171, 65536, 2000000000}) {
        // Starts out non-null, so the null check below shows that the refused call cleared it.
        CLUST_INFO* result = reinterpret_cast<CLUST_INFO*>(&byte);
        glyphread::memctl::failNthAllocation(1 << 30);
        // With dim 0 the vectors occupy no data, so a single byte can stand as input for these
        // huge counts.
        EXPECT_EQ(hierarchi_cluster_number_fast2(n, &byte, CLUST_TYPE_U8, 0, 1, &result), -1) << n;
        EXPECT_EQ(glyphread::memctl::allocationsSinceArmed(), 0) << n;
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(result, nullptr);
    }
    CLUST_INFO* result = nullptr;
    // Zero vectors is an error as well, not an empty result.
    EXPECT_EQ(hierarchi_cluster_number_fast2(0, &byte, CLUST_TYPE_U8, 1, 1, &result), -1);
}

} // namespace
