// Agglomerative clustering of feature vectors with group-average linkage and the city-block distance,
// and the membership helpers it shares with the colour clustering.
#pragma once

#include <cstdint>

extern "C" {

// Element types of the input vectors.
#define CLUST_TYPE_I8 0
#define CLUST_TYPE_U8 1
#define CLUST_TYPE_I16 2
#define CLUST_TYPE_U16 3
#define CLUST_TYPE_I32 4
#define CLUST_TYPE_U32 5
#define CLUST_TYPE_F32 6
#define CLUST_TYPE_F64 7

// One cluster. id is -1 for an empty or merged-away slot. vectNo points into a member block shared
// by all clusters of one result; mean holds dim floats and is owned by the cluster.
typedef struct tagCLUST_INFO {
    int32_t id;
    int32_t count;
    int32_t* vectNo;
    float* mean;
} CLUST_INFO;
typedef CLUST_INFO Clust;

// A vector's cluster, sortable by cluster then vector number.
typedef struct tagCLUST_PAIR {
    int32_t clustNo;
    int32_t vectNo;
} CLUST_PAIR;

// City-block distance of the means of clusters i and j, truncated toward zero (0 when dim is 0).
int32_t clust_distance(const CLUST_INFO* clusters, int i, int j, int dim);
// Releases the cluster's mean and computes it afresh from its members; a cluster without members is
// left without a mean. Returns 0, or -1 when memory runs out (the cluster then has no mean).
int calc_m(const void* vectors, int type, int dim, CLUST_INFO* cluster);
// qsort order of CLUST_PAIR: cluster number, then vector number, ascending.
int clust_no_smaller(const void* a, const void* b);
// Copies the vector numbers of pairs sorted by cluster into the member block.
void copy_ce_to_vectno(const CLUST_PAIR* pairs, int count, int32_t* vectNo);
// Walks pairs sorted by cluster: every cluster that occurs gets its id, member count and member list
// (in vectNo, filled by copy_ce_to_vectno). Returns the number of clusters that occur.
int set_vect_no(CLUST_INFO* clusters, const CLUST_PAIR* pairs, int count, int32_t* vectNo);

// Groups n vectors of dim elements of the given type into target clusters. Returns 0 and the array
// of n slots in *result (live clusters first, each numbered by its lowest member, then slots with id
// -1), or -1 when memory runs out or the work matrices would be too large. The caller releases with
// GR_FREE the array, the mean of each live cluster and the member block at (*result)[0].vectNo.
int hierarchi_cluster_number_fast2(int n, const void* vectors, int type, int dim, int target,
                                   CLUST_INFO** result);

// The steps of hierarchi_cluster_number_fast2, for its callers in the engine.
// Upper triangle (row < column) of the distances of the clusters' means; -1 where a cluster has id < 0.
void matrix_dist2(const CLUST_INFO* clusters, int n, int dim, float** matrix);
// Merges pairs of clusters until target remain (or one), relabelling the vectors in labels.
void clustering(int n, float** matrix, float** copy, uint16_t* sizes, int target, uint16_t* labels);
// Rebuilds the memberships from the labels and moves the live clusters to the front.
void set_clustering(CLUST_INFO* clusters, int n, int32_t* memberStorage, const uint16_t* sizes,
                    const uint16_t* labels);
}
