/*
 * Groups vectors bottom-up: each starts as its own cluster, and the two closest clusters are
 * merged until the target number is left. hierarchi_cluster_number_fast2 drives the steps: it
 * builds the singletons and their means, fills a distance matrix, merges on that matrix alone,
 * then rebuilds the member lists and computes the means anew. A cluster is known by the lowest
 * index among its vectors, and a negative id marks a slot that was merged away. Member lists are
 * slices of one shared block, while each mean is its own allocation.
 */
#include "cluster/Clustering.h"

#include "glyphread/Memory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Element k of the vector data converted to double; an unknown type reads as 0.
double element(const void* vectors, int type, size_t k) {
    switch (type) {
    case CLUST_TYPE_I8:
        return static_cast<const int8_t*>(vectors)[k];
    case CLUST_TYPE_U8:
        return static_cast<const uint8_t*>(vectors)[k];
    case CLUST_TYPE_I16:
        return static_cast<const int16_t*>(vectors)[k];
    case CLUST_TYPE_U16:
        return static_cast<const uint16_t*>(vectors)[k];
    case CLUST_TYPE_I32:
        return static_cast<const int32_t*>(vectors)[k];
    case CLUST_TYPE_U32:
        return static_cast<const uint32_t*>(vectors)[k];
    case CLUST_TYPE_F32:
        return static_cast<const float*>(vectors)[k];
    case CLUST_TYPE_F64:
        return static_cast<const double*>(vectors)[k];
    default:
        return 0.0;
    }
}

// City-block distance of two means, summed in float.
float meanDistance(const float* a, const float* b, int dim) {
    float sum = 0.0f;
    for (int d = 0; d < dim; ++d)
        sum += std::fabs(a[d] - b[d]);
    return sum;
}

// Largest cell count of one work matrix: its cells must stay below 2^31 bytes.
constexpr uint64_t kMaxMatrixBytes = uint64_t(1) << 31;

// Row-pointer matrix of n x n floats in one cell block; nullptr when memory runs out.
float** allocMatrix(int n) {
    auto** rows = static_cast<float**>(GR_CALLOC(size_t(n), sizeof(float*)));
    if (!rows) return nullptr;
    auto* cells = static_cast<float*>(GR_CALLOC(size_t(n) * size_t(n), sizeof(float)));
    if (!cells) {
        GR_FREE(rows);
        return nullptr;
    }
    // The first row pointer is also the start of the cell block, which freeMatrix relies on to
    // release it.
    for (int i = 0; i < n; ++i)
        rows[i] = cells + size_t(i) * size_t(n);
    return rows;
}

void freeMatrix(float** rows) {
    if (!rows) return;
    GR_FREE(rows[0]);
    GR_FREE(rows);
}

// Each pointer is cleared after it is freed, so a second pass over the same clusters frees nothing
// twice.
void freeMeans(CLUST_INFO* clusters, int n) {
    for (int i = 0; i < n; ++i) {
        if (clusters[i].mean) GR_FREE(clusters[i].mean);
        clusters[i].mean = nullptr;
    }
}

} // namespace

extern "C" {

int32_t clust_distance(const CLUST_INFO* clusters, int i, int j, int dim) {
    if (dim <= 0) return 0;
    const float sum = meanDistance(clusters[i].mean, clusters[j].mean, dim);
    // Far means of 32-bit data can pass the int range: hold them at its top rather than wrap.
    if (!(sum < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    // The fraction is dropped, so a distance of 3.9 returns 3. A sum that is not a number fails
    // the comparison above and also returns the maximum.
    return static_cast<int32_t>(sum);
}

// The old mean is freed first, so after a failure the cluster has none. An empty cluster or a
// dimension of 0 counts as success with a null mean; -1 means that memory ran out.
int calc_m(const void* vectors, int type, int dim, CLUST_INFO* cluster) {
    if (cluster->mean) GR_FREE(cluster->mean);
    cluster->mean = nullptr;
    if (cluster->count <= 0 || dim <= 0) return 0;
    auto* sum = static_cast<double*>(GR_CALLOC(size_t(dim), sizeof(double)));
    if (!sum) return -1;
    for (int m = 0; m < cluster->count; ++m) {
        // The offset is computed in size_t because vector number times dimension can exceed the
        // int range.
        const size_t base = size_t(cluster->vectNo[m]) * size_t(dim);
        for (int d = 0; d < dim; ++d)
            sum[d] += element(vectors, type, base + d);
    }
    auto* mean = static_cast<float*>(GR_MALLOC(size_t(dim) * sizeof(float)));
    if (!mean) {
        GR_FREE(sum);
        return -1;
    }
    for (int d = 0; d < dim; ++d)
        mean[d] = static_cast<float>(sum[d] / cluster->count);
    GR_FREE(sum);
    cluster->mean = mean;
    return 0;
}

// Orders by cluster, then by vector, which gives set_vect_no its unbroken runs. Comparing instead
// of subtracting avoids integer overflow.
int clust_no_smaller(const void* a, const void* b) {
    const auto* x = static_cast<const CLUST_PAIR*>(a);
    const auto* y = static_cast<const CLUST_PAIR*>(b);
    if (x->clustNo != y->clustNo) return x->clustNo < y->clustNo ? -1 : 1;
    if (x->vectNo != y->vectNo) return x->vectNo < y->vectNo ? -1 : 1;
    return 0;
}

void copy_ce_to_vectno(const CLUST_PAIR* pairs, int count, int32_t* vectNo) {
    for (int i = 0; i < count; ++i)
        vectNo[i] = pairs[i].vectNo;
}

// The pairs must be sorted by cluster, and vectNo must hold the vector numbers in the same order,
// since each run of equal numbers becomes a slice of it. Cluster numbers 0, 0, 2 give cluster 0
// two members at offset 0, cluster 2 one at offset 2, and a return of 2; cluster 1 is left
// untouched.
int set_vect_no(CLUST_INFO* clusters, const CLUST_PAIR* pairs, int count, int32_t* vectNo) {
    int occurring = 0;
    for (int i = 0; i < count;) {
        const int c = pairs[i].clustNo;
        int end = i;
        while (end < count && pairs[end].clustNo == c)
            ++end;
        clusters[c].id = c;
        clusters[c].count = end - i;
        clusters[c].vectNo = vectNo + i;
        ++occurring;
        i = end;
    }
    return occurring;
}

// Fills the cells above the diagonal only. Because distances are cut to whole numbers, means less
// than 1 apart get 0 and are merged ahead of all others; -1 marks a pair with a dead cluster.
void matrix_dist2(const CLUST_INFO* clusters, int n, int dim, float** matrix) {
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (clusters[i].id < 0 || clusters[j].id < 0) {
                matrix[i][j] = -1.0f;
                continue;
            }
            // The integer part of the distance, kept as a float.
            matrix[i][j] = dim > 0 ? std::trunc(meanDistance(clusters[i].mean, clusters[j].mean, dim)) : 0.0f;
        }
    }
}

// Expects labels[v] to equal v on entry. One pass makes one merge and leaves n - merge clusters,
// so n 5 and target 2 give three passes; a target of 1 or less merges down to one cluster if
// usable distances last.
void clustering(int n, float** matrix, float** copy, uint16_t* sizes, int target, uint16_t* labels) {
    for (int i = 0; i < n; ++i)
        sizes[i] = 1;
    for (int merge = 1; merge <= n - 1 && n - merge >= target; ++merge) {
        // The last zero cell in scan order wins; otherwise the first smallest positive cell.
        int p = -1, q = -1;
        bool zero = false;
        float best = std::numeric_limits<float>::infinity();
        for (int r = 0; r < n; ++r) {
            const float* row = matrix[r];
            for (int c = r + 1; c < n; ++c) {
                const float cell = row[c];
                if (cell == 0.0f) {
                    p = r, q = c, zero = true;
                } else if (!zero && cell > 0.0f && cell < best) {
                    p = r, q = c, best = cell;
                }
            }
        }
        // No cell is zero or positive and finite, so there is nothing left to merge and more than
        // target clusters may remain.
        if (p < 0) break;

        // p is less than q, so the merged cluster keeps the lower index. Vectors that had joined q
        // earlier must be relabelled too, or they would point to a dead cluster.
        const uint16_t into = labels[p];
        labels[q] = into;
        for (int v = 0; v < n; ++v)
            if (labels[v] == q) labels[v] = into;

        for (int r = 0; r < n; ++r)
            std::memcpy(copy[r] + r + 1, matrix[r] + r + 1, sizeof(float) * size_t(n - r - 1));

        // The new distance is the average of the two old ones weighted by size: sizes 1 and 3 with
        // distances 8 and 4 give 8 x 0.25 + 4 x 0.75 = 5. Unlike the starting distances, it is not
        // cut to a whole number.
        const float total = float(sizes[p]) + float(sizes[q]);
        const float cp = float(sizes[p]) / total;
        const float cq = float(sizes[q]) / total;
        for (int m = 0; m < n; ++m) {
            if (sizes[m] == 0 || m == p || m == q) continue;
            // The three cases follow from where m lies relative to p and q, because a distance is
            // stored only at the cell whose row is the lower index.
            if (m < p)
                matrix[m][p] = copy[m][p] * cp + copy[m][q] * cq;
            else if (m < q)
                matrix[p][m] = copy[p][m] * cp + copy[m][q] * cq;
            else
                matrix[p][m] = copy[p][m] * cp + copy[q][m] * cq;
        }
        // Setting q's column and row to -1 keeps the search from choosing the absorbed cluster
        // again.
        for (int r = 0; r < q; ++r)
            matrix[r][q] = -1.0f;
        for (int c = q + 1; c < n; ++c)
            matrix[q][c] = -1.0f;
        sizes[p] = uint16_t(sizes[p] + sizes[q]);
        sizes[q] = 0;
    }
}

void set_clustering(CLUST_INFO* clusters, int n, int32_t* memberStorage, const uint16_t* sizes,
                    const uint16_t* labels) {
    // Each surviving cluster reserves as many places as it has vectors, and the sizes add up to n,
    // so the slices fill memberStorage without overlapping. count restarts at 0 because it serves
    // as the write position below.
    int32_t* next = memberStorage;
    for (int i = 0; i < n; ++i) {
        if (sizes[i] != 0) {
            clusters[i].vectNo = next;
            next += sizes[i];
        } else {
            clusters[i].vectNo = nullptr;
        }
        clusters[i].count = 0;
    }
    // Taking the vectors in rising order leaves every member list sorted. A label names a
    // surviving cluster, so its slice is not null.
    for (int j = 0; j < n; ++j) {
        if (labels[j] != j) clusters[j].id = -1;
        CLUST_INFO& into = clusters[labels[j]];
        into.vectNo[into.count++] = j;
    }
    // Closes the gaps so that live clusters come first: survivors 0 and 3 of four end up in slots
    // 0 and 1, the second keeping id 3. The means are not moved, so they no longer fit their slots
    // until the caller recomputes them.
    int front = 0;
    for (int i = 0; i < n; ++i) {
        if (clusters[i].id < 0) continue;
        if (front != i) {
            clusters[front].id = clusters[i].id;
            clusters[front].count = clusters[i].count;
            clusters[front].vectNo = clusters[i].vectNo;
            clusters[i].id = -1;
            clusters[i].count = 0;
            clusters[i].vectNo = nullptr;
        }
        ++front;
    }
}

int hierarchi_cluster_number_fast2(int n, const void* vectors, int type, int dim, int target,
                                   CLUST_INFO** result) {
    *result = nullptr;
    // Labels and sizes are 16-bit, and each work matrix stays below 2^31 bytes.
    if (n <= 0 || dim < 0 || uint64_t(n) * uint64_t(n) * sizeof(float) > kMaxMatrixBytes) return -1;

    CLUST_PAIR* pairs = nullptr;
    CLUST_INFO* clusters = nullptr;
    int32_t* storage = nullptr;
    float** matrix = nullptr;
    float** copy = nullptr;
    uint16_t* sizes = nullptr;
    uint16_t* labels = nullptr;
    // With false it frees the working memory but leaves the clusters and the member block, which
    // then belong to the caller. Cluster 0 is never absorbed, so its vectNo points to the start of
    // that block.
    auto release = [&](bool everything) {
        if (everything) {
            if (clusters) freeMeans(clusters, n);
            GR_FREE(clusters);
            GR_FREE(storage);
        }
        GR_FREE(pairs);
        freeMatrix(matrix);
        freeMatrix(copy);
        GR_FREE(sizes);
        GR_FREE(labels);
    };

    // Each allocation is tried only if the one before succeeded, so the single test of labels
    // covers them all.
    pairs = static_cast<CLUST_PAIR*>(GR_CALLOC(size_t(n), sizeof(CLUST_PAIR)));
    if (pairs) clusters = static_cast<CLUST_INFO*>(GR_CALLOC(size_t(n), sizeof(CLUST_INFO)));
    if (clusters) storage = static_cast<int32_t*>(GR_CALLOC(size_t(n), sizeof(int32_t)));
    if (storage) matrix = allocMatrix(n);
    if (matrix) copy = allocMatrix(n);
    if (copy) sizes = static_cast<uint16_t*>(GR_CALLOC(size_t(n), sizeof(uint16_t)));
    if (sizes) labels = static_cast<uint16_t*>(GR_CALLOC(size_t(n), sizeof(uint16_t)));
    if (!labels) {
        release(true);
        return -1;
    }

    // Singleton clusters: cluster k holds vector k, its mean the vector itself.
    for (int k = 0; k < n; ++k)
        pairs[k] = CLUST_PAIR{k, k};
    std::qsort(pairs, size_t(n), sizeof(CLUST_PAIR), clust_no_smaller);
    copy_ce_to_vectno(pairs, n, storage);
    set_vect_no(clusters, pairs, n, storage);
    for (int k = 0; k < n; ++k) {
        // Fits in 16 bits because the matrix limit holds n to 23170.
        labels[k] = uint16_t(k);
        if (calc_m(vectors, type, dim, &clusters[k]) != 0) {
            release(true);
            return -1;
        }
    }

    matrix_dist2(clusters, n, dim, matrix);
    clustering(n, matrix, copy, sizes, target, labels);
    set_clustering(clusters, n, storage, sizes, labels);

    // Recomputes each live mean from its final members and drops those left in dead slots. The
    // array keeps n slots, so a reader finds the end of the live ones at the first negative id.
    for (int k = 0; k < n; ++k) {
        CLUST_INFO& c = clusters[k];
        if (c.id < 0 || c.count == 0) {
            if (c.mean) GR_FREE(c.mean);
            c.mean = nullptr;
        } else if (calc_m(vectors, type, dim, &c) != 0) {
            release(true);
            return -1;
        }
    }
    release(false);
    *result = clusters;
    return 0;
}

} // extern "C"
