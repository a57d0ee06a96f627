// Colour clustering over the layout: counting the distinct colours of a selection of colour slots,
// agglomerative clustering in the HSI model, nearness grouping, reduction to the palette's maximum,
// and the mapping of colours in use onto reserved colours.
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"

extern "C" {

// One distinct colour of a selection.
typedef struct tagCOLOR_COUNT {
    int32_t index;
    int32_t R, G, B;
    float H, S, I;
    int32_t count; // slots of this colour, 0 for an empty entry (reserved mapping: smallest distance x 1000)
    int32_t char_count;
    int32_t line_count;
    int32_t back_count;
    int32_t target;
    int32_t area;
} COLOR_COUNT;

// Clustering targets: which slots a step counts and rewrites.
enum {
    CLUST_BACKGROUNDS = 1,
    CLUST_LINES = 2,
    CLUST_CHARS_WITH_RECT = 3,
    CLUST_LINE_NUMBER = 4,
    CLUST_LINES_AND_CHARS = 5,
    CLUST_BORDER_LINES = 8,
    CLUST_INNER_LINES = 9,
    CLUST_CHARS = 10,
    CLUST_CELL_BACKGROUNDS = 14,
    CLUST_ALL = 255,
};

// One cluster: number, members (item positions, ascending) and mean (H, S, I).
typedef struct tagHSI_CLUSTER {
    int32_t number;
    int32_t count;
    int32_t* members;
    float mean[3];
} HSI_CLUSTER;

// Distance of two (H, S, I) vectors: 1000 * (short hue difference / 180 + |dS| + |dI|), truncated.
int clust_distance_hsi(const float* a, const float* b);
// Mean of members: S and I plain averages, H the first member's hue plus the mean short-way offset.
void calc_m_hsi(const float* vectors, const int32_t* members, int count, float* mean);
// Agglomerative clustering of n vectors (n x 3 floats): merge the nearest pair (ties by lower i, then
// j) while its distance is below threshold, or while more than limit clusters are left. Clusters in
// order of number; 0, or -1 when memory runs out. Release with free_clust.
int hierarchi_distance_hsi(int n, const float* vectors, int dim, int* clusterCount, HSI_CLUSTER** clusters,
                           int threshold);
int hierarchi_cluster_number_hsi(int n, const float* vectors, int dim, int limit, int* clusterCount,
                                 HSI_CLUSTER** clusters);
void free_clust(HSI_CLUSTER* clusters, int count);

// Fills table (size entries, zeroed) with the colours of the selected slots whose color_set is 1.
void ColorNumCount(tagCellColor* page, int size, COLOR_COUNT* table, int target, int value, int noDescent,
                   int domain);
// The same walk summing element areas per entry of a filled table: areas holds size x 3 values, the
// character, line and background areas of each entry.
void ColorMensekiCount(tagCellColor* page, int size, const COLOR_COUNT* table, int32_t* areas, int target,
                       int value, int noDescent, int domain);
// 1 backgrounds, 2 lines, 3 characters (ties to 1, then 2).
int max_youso(const COLOR_COUNT* entry);
// Re-points the selected slots through a mapping table (see the source for the two forms).
int ChangeColorPalette(tagCellColor* page, const COLOR_COUNT* mapped, const COLOR_COUNT* unmerged, int count,
                       int target, int value, int noDescent, int domain, COLOR_PALETTE* palette);

// All return 0, or 1 when memory runs out.
int HierarchiClustDistance(tagCellColor* page, int elementCount, int target, int value, int domain,
                           COLOR_PALETTE* palette);
int ColorClustIsNear(tagCellColor* page, int elementCount, int target, int value, int domain,
                     COLOR_PALETTE* palette);
int HyouLineClust(tagCellColor* page, int domain, int elementCount, COLOR_PALETTE* palette);
void CelllineNumberCount(const tagDomainColor* domain, int* smallest, int* largest);
int ColorClust(tagCellColor* page, int elementCount, COLOR_PALETTE* palette);
int HierarchiClustNumber(tagCellColor* page, int colourCount, int limit, COLOR_PALETTE* palette);
int ClustMaxColorNum(tagCellColor* page, int layoutFlags, COLOR_PALETTE* palette);

// Largest line number of the ruled lines of every corner, nested tables included; *largest is raised only.
void MaxCelllineNumber(tagCellColor* page, int* largest);
// Clusters the colours of every element of the page (page background, then per domain separators,
// characters, ruled lines and cells, recursively) to at most limit clusters. out (limit records) gets
// one record per cluster: index the cluster number from 1, the mean R, G, B (truncated) and its HSI,
// count and the character, line and background members; when fewer than limit, a record with index -1
// follows. Every element whose colour is no cluster's mean takes the mean of its own cluster. 0, or 1
// when memory runs out. colourCount is a first guess of the element count only.
int ClustLimitColor(tagCellColor* page, int colourCount, int limit, COLOR_COUNT* out, COLOR_PALETTE* palette);
// Its steps: the colours as byte triples with their kinds (1 background, 2 line, 3 character), 1 when
// size was too small; and the rewriting with each item's cluster (a position in records).
int PreClustColor(tagCellColor* page, int size, uint8_t* rgb, int32_t* kinds, int* count);
int PreClustColorInner(const COLOR_REF* slot, int kind, int size, uint8_t* rgb, int32_t* kinds, int* count);
int WriteClustLimitColor(tagCellColor* page, const int32_t* clusterOf, int itemCount,
                         const COLOR_COUNT* records, int clusterCount, COLOR_PALETTE* palette);
int WriteClustLimitColorInner(COLOR_REF* slot, const COLOR_COUNT* records, int clusterCount, int own,
                              COLOR_PALETTE* palette);

// Reserved colours. Modes: 1 standard sixteen by hue sector, 2 nearest, 3 nearest within a threshold.
int IsNearReservedColor(tagCellColor* page, int colourCount, int mode, int layoutFlags,
                        COLOR_PALETTE* palette);
void IsReservedColor(COLOR_COUNT* entry);
// 1 when the palette's reserved entries are exactly the standard sixteen, in order.
int IsStandardReserved(const COLOR_PALETTE* palette);
// Position of the first entry with these components, or INT32_MAX.
int MatchPaletteNumber(const COLOR_PALETTE* palette, int r, int g, int b);
}
