// The cheapest boundary path between two points through a cost image (low values cheap), on the
// 8-connected grid, with a circular array of cost buckets as its open set.
#pragma once

#include "qv/book/libdewarp.h"

#include <cstdint>

namespace dewarp {

class ccircle_queue {
public:
    static constexpr int kUnset = 2147483647;
    static constexpr int kBuckets = 513;

    ccircle_queue();

    // Bytes of the block `init` carves for `buckets` buckets and `pixels` pixels.
    static int64_t blockSize(int buckets, int64_t pixels);
    void init(int buckets, int pixels, unsigned char* block);
    void set_max_cost(int cost) { m_costCap = cost; }
    int* get_cost() const { return m_costs; }
    void set_grad_image(const unsigned char* image, int width, int height, const unsigned char* mask);
    void set_direction(bool horizontal, bool up, bool down);
    void set_direction2(bool, bool, bool);
    void insert_point(int pixel);
    void remove_point(int pixel);
    bool is_queue_empty();
    int get_first_point();
    bool track_to_point(int target);
    // Writes the path from `target` back to the start at points[*count], growing *count; refuses (the
    // engine's parameter error) a path that would not fit in `capacity` points.
    void get_path(int target, tagPOINT* points, int* count, int capacity) const;
    bool is_valid() const { return m_heads != nullptr; }

private:
    void enableSteps();
    int bucketOf(int pixel) const {
        return m_costs[pixel] == kUnset ? m_bucketCount : m_costs[pixel] % m_bucketCount;
    }

    int* m_heads = nullptr;
    int* m_tails = nullptr;
    int* m_predecessors = nullptr;
    int* m_next = nullptr;
    int* m_previous = nullptr;
    int* m_costs = nullptr;
    int m_bucketCount = 0;
    int m_currentCost = kUnset;
    int m_largestCost = INT32_MIN;
    int m_costCap = 0;
    int m_pixelCount = 0;
    int m_steps[8][3] = {};
    bool m_enabled[8] = {};
    int m_enabledCount = 0;
    int m_stepCost[256] = {};
    const unsigned char* m_image = nullptr;
    unsigned char* m_state = nullptr;
    int m_width = 0, m_height = 0;
    int m_nextBucket = -1;
    int m_active[8][3] = {};
};

// The cheapest path between ends[0] and ends[1] written at path[*count] on (left to right for a
// horizontal path, top to bottom for a vertical one); pixels where `mask` is non-zero are passed only
// when no path exists without them. `capacity` is the room of `path` in points.
int find_path(const unsigned char* cost, int width, int height, const tagPOINT ends[2], int pointCount,
              tagPOINT* path, int* count, bool horizontal, bool upAllowed, bool downAllowed,
              const unsigned char* mask, int capacity);
// One pass without a mask or step limits from ends[0] to ends[1], written from ends[1] back to ends[0].
int find_path2(const unsigned char* cost, int width, int height, const tagPOINT ends[2], int pointCount,
               tagPOINT* path, int* count, bool horizontal, bool upAllowed, bool downAllowed,
               const unsigned char* mask, int capacity);

} // namespace dewarp
