// Article segmentation of newspaper-like pages: titles, links between neighbouring areas, cuts at
// separators and long gaps, and the areas each title can reach.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>
#include <vector>

namespace glyphread::article {

// Working kinds of the areas beside those of the segmentation.
inline constexpr uint16_t kHorizontalSeparator = 4;
inline constexpr uint16_t kVerticalSeparator = 5;
inline constexpr uint16_t kTitle = 7;

struct Area {
    uint16_t kind;
    VUMOOCR_AREA rect;
    uint32_t label; // 32-bit: a page may hold any number of areas
};

struct Link {
    int32_t index;
    int32_t distance;
    int32_t cut; // 0 linked, -1 cut
};

enum Side { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

struct Neighbours {
    int32_t index;
    std::vector<Link> side[4];
};

// Separator kinds for thin text areas (width / height below 0.05 or above 20).
void markSeparators(std::vector<Area>& areas);
// The nearest areas on each side of every area, sorted by index.
std::vector<Neighbours> make_multi_connect_domain(const std::vector<Area>& areas);
// Cuts the links that span 10 x cs or more, and those that cross the first separator on a side.
void cut_multi_connect_domain(const std::vector<Area>& areas, std::vector<Neighbours>& links, int32_t cs);
// The labels after every title has claimed what it can reach.
void labelArticles(std::vector<Area>& areas, const std::vector<Neighbours>& links);

} // namespace glyphread::article
