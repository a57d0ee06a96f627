// Colour smoothing of small colour pages: the page's main colours are found by clustering sampled
// histograms channel by channel, and pixels that belong cleanly to a colour take its mean.
#pragma once

#include <qv/orientation/DetectOrientation.h>

#include <array>
#include <vector>

namespace zarn {

struct CLUSTERINFO {
    int min = 0, max = 0, rpr = 0;
};

struct CLUSTERINFORGB {
    int rmin = 0, rmax = 0, rmean = 0;
    int gmin = 0, gmax = 0, gmean = 0;
    int bmin = 0, bmax = 0, bmean = 0;
    int count = 0;
    int Yrpr = 0, Srpr = 0, Ymin = 0, Smin = 0;
    int FLG = -1;
};

// Lowest resolution whose sampling step is at least one pixel.
inline constexpr int kMinSmoothingDpi = 38;

void SmoothHistogram(const int in[256], int out[256]);
void MarkPeaks(const int hist[256], int count, unsigned char flags[256]);
void MergePeaks(unsigned char flags[256], int count);
void ModifyClusterInfo(CLUSTERINFO& cluster, int level);
void RepairBrokenClusters(std::vector<CLUSTERINFO>& clusters);
void MergeClusters(std::vector<CLUSTERINFO>& clusters);
void RepairBrokenClustersIdtc2(std::vector<CLUSTERINFO>& clusters, const int smoothed[256], int level);
void BorderClusters(std::vector<CLUSTERINFO>& clusters, const int smoothed[256]);
bool CheckNeighborColor(const unsigned char* image, int x, int y, int width, int height,
                        const CLUSTERINFORGB& cluster);
bool IsSimilarColor(const unsigned char* pixel, const CLUSTERINFORGB& cluster);

// 0 written, 2 memory ran out, 3 no colour found (destination not written). The resolution must be at
// least kMinSmoothingDpi.
int ColorSmoothing(const ZarnImageInfo* source, int level, bool whitenBackground, bool alternative,
                   int adjustment, ZarnImageInfo* destination);

} // namespace zarn
