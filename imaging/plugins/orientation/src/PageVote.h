// The page decision over its two passes: which lines are read, whether the inverted page is read too,
// the vote of both passes and the page's language class.
#pragma once

#include "Identify.h"

#include <cstdint>
#include <vector>

namespace zarn {

struct PassResult {
    int32_t direction = -1;
    float confidence = 0;
    int32_t effectiveLines = 0;
    int32_t ambiguous = 0;
    int32_t complexUsed = 0;
    float classConfidence[5] = {};
};

struct PageVerdict {
    int32_t direction = -1;
    int32_t confidenceValue = 0;
};

// Folds the upside-down and quarter-turn classes into their upright class when `fold`, then the most
// counted class (the lowest on a tie); -1 when nothing was counted.
int32_t calc_mode_language(const int32_t histogram[kCategoryCount], bool fold, int32_t* count = nullptr);

// The vote over pass 1 (`p`) and pass 2 (`q`, initial when pass 2 did not run).
PageVerdict VotePasses(const PassResult& p, const PassResult& q);

// After pass 1: whether the inverted page is read as well.
bool WantsSecondPass(const PassResult& p);

// Orders merged line weights (the first `leading` entries, then the rest, each by falling weight,
// moving the second group's best ahead when it outweighs the first's five times) and answers how many
// of them are read. `order` receives the entry indexes in reading order.
int32_t OrderForReading(const std::vector<float>& weights, int32_t leading, int32_t c0, int32_t c1,
                        bool firstPass, std::vector<int32_t>& order);

} // namespace zarn
