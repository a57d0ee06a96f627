// The boundary path search: a shortest path over a bucket queue whose step rules keep a boundary
// monotone, with a retry without the mask when the mask cuts the ends apart.
#include "BoundaryPath.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dewarp {

namespace {

// Finds the cheapest chain of neighbouring pixels between two points by growing costs outward from
// a start pixel. One memory block holds the bucket lists, predecessors, costs and pixel states, so
// init comes first, then the image with its mask, then the direction, which copies step offsets
// that depend on the image width. The start gets cost 0 and is queued, track_to_point settles
// pixels in cost order, and get_path walks the predecessors back from the target.
constexpr int kStepTable[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

} // namespace

ccircle_queue::ccircle_queue() {
    for (int i = 0; i < 8; ++i) {
        m_steps[i][0] = kStepTable[i][0];
        m_steps[i][1] = kStepTable[i][1];
        m_steps[i][2] = 0;
    }
    const double p = iniDouble("FDP_QUE_EXN");
    // Bends the pixel value by the exponent while 255 stays the top of the scale: with p = 2,
    // value 128 costs 16384 * 255 / 65025 = 64. For a positive exponent no step costs more than
    // 255, well under the 513 buckets.
    for (int v = 0; v < 256; ++v)
        m_stepCost[v] = int(std::pow(double(v), p) * 255 / std::pow(255.0, p));
}

int64_t ccircle_queue::blockSize(int buckets, int64_t pixels) {
    // With 4-byte ints, 513 buckets and 100 pixels need 4112 + 1700 = 5812 bytes. An array added
    // in init needs its share here too.
    return 2 * int64_t(buckets + 1) * int64_t(sizeof(int)) + pixels * (4 * int64_t(sizeof(int)) + 1);
}

void ccircle_queue::init(int buckets, int pixels, unsigned char* block) {
    if (block == nullptr) DEWARP_THROW(kMemoryExhausted, "memory error ");
    m_bucketCount = buckets;
    m_pixelCount = pixels;
    int* p = reinterpret_cast<int*>(block);
    m_heads = p;
    // The extra bucket at index `buckets` is for pixels whose cost is still kUnset.
    p += buckets + 1;
    m_tails = p;
    p += buckets + 1;
    m_previous = p;
    p += pixels;
    m_next = p;
    p += pixels;
    m_predecessors = p;
    p += pixels;
    m_costs = p;
    p += pixels;
    m_state = reinterpret_cast<unsigned char*>(p);
    std::fill(m_heads, m_heads + buckets + 1, -1);
    std::fill(m_tails, m_tails + buckets + 1, -1);
    std::fill(m_predecessors, m_predecessors + pixels, -1);
    std::fill(m_costs, m_costs + pixels, kUnset);
    m_currentCost = kUnset;
    m_largestCost = INT32_MIN;
    m_nextBucket = -1;
}

void ccircle_queue::set_grad_image(const unsigned char* image, int width, int height,
                                   const unsigned char* mask) {
    m_image = image;
    m_width = width;
    m_height = height;
    for (int i = 0; i < 8; ++i)
        m_steps[i][2] = m_steps[i][1] * width + m_steps[i][0];
    const size_t n = size_t(width) * height;
    if (mask != nullptr)
        std::memcpy(m_state, mask, n);
    else
        std::memset(m_state, 0, n);
    // The blocked one-pixel frame lets the search add a step offset without a bounds test on each
    // neighbour.
    for (int x = 0; x < width; ++x)
        m_state[x] = m_state[size_t(height - 1) * width + x] = 255;
    for (int y = 0; y < height; ++y)
        m_state[size_t(y) * width] = m_state[size_t(y) * width + width - 1] = 255;
}

void ccircle_queue::enableSteps() {
    m_enabledCount = 0;
    for (int i = 0; i < 8; ++i)
        if (m_enabled[i]) {
            std::memcpy(m_active[m_enabledCount], m_steps[i], sizeof m_steps[i]);
            ++m_enabledCount;
        }
}

// Leaves the steps that do not move right (horizontal) or down (vertical), so the search must
// start at the right or the bottom end. The flags rule the straight up and down steps of a
// horizontal path and do nothing for a vertical one.
void ccircle_queue::set_direction(bool horizontal, bool up, bool down) {
    std::fill(m_enabled, m_enabled + 8, true);
    if (horizontal) {
        m_enabled[3] = m_enabled[4] = m_enabled[5] = false;
        m_enabled[2] = up;
        m_enabled[6] = down;
    } else {
        m_enabled[5] = m_enabled[6] = m_enabled[7] = false;
    }
    enableSteps();
}

// Drops the straight up and down steps, so each step changes the column; left and right both stay
// open.
void ccircle_queue::set_direction2(bool, bool, bool) {
    std::fill(m_enabled, m_enabled + 8, true);
    m_enabled[2] = m_enabled[6] = false;
    enableSteps();
}

// The pixel's cost must be set before the call, as it picks the bucket. Appending at the tail
// makes equal costs leave in the order they came.
void ccircle_queue::insert_point(int pixel) {
    const int c = m_costs[pixel];
    if (c < m_currentCost) m_currentCost = c;
    if (c > m_largestCost) m_largestCost = c;
    const int b = bucketOf(pixel);
    m_next[pixel] = -1;
    m_previous[pixel] = m_tails[b];
    if (m_tails[b] >= 0)
        m_next[m_tails[b]] = pixel;
    else
        m_heads[b] = pixel;
    m_tails[b] = pixel;
    m_state[pixel] = 0;
}

// Call it while the pixel still has the cost it was queued with, or it is unlinked from the wrong
// bucket. State 255 closes the pixel until insert_point opens it again.
void ccircle_queue::remove_point(int pixel) {
    const int b = bucketOf(pixel);
    const int prev = m_previous[pixel], next = m_next[pixel];
    if (prev >= 0)
        m_next[prev] = next;
    else
        m_heads[b] = next;
    if (next >= 0)
        m_previous[next] = prev;
    else
        m_tails[b] = prev;
    m_next[pixel] = m_previous[pixel] = -1;
    m_state[pixel] = 255;
}

// Also finds the next filled bucket for get_first_point, so it must be called before that. Queued
// costs lie at most 255 above the current one, so the circular scan meets them in rising order:
// from cost 1000 (bucket 487), cost 1255 sits in bucket 229 and the second loop finds it.
bool ccircle_queue::is_queue_empty() {
    const int current = m_currentCost == kUnset ? m_bucketCount : m_currentCost % m_bucketCount;
    if (m_heads[current] >= 0) return false;
    m_nextBucket = -1;
    for (int b = current + 1; b < m_bucketCount && m_nextBucket < 0; ++b)
        if (m_heads[b] >= 0) m_nextBucket = b;
    for (int b = 0; b < std::min(current, m_bucketCount) && m_nextBucket < 0; ++b)
        if (m_heads[b] >= 0) m_nextBucket = b;
    return m_nextBucket < 0 && m_heads[m_bucketCount] < 0;
}

int ccircle_queue::get_first_point() {
    int b = m_currentCost == kUnset ? m_bucketCount : m_currentCost % m_bucketCount;
    if (m_heads[b] < 0) {
        b = m_nextBucket >= 0 && m_heads[m_nextBucket] >= 0 ? m_nextBucket : m_bucketCount;
        // Takes the cost from the new bucket's head, since a bucket number gives the cost only
        // modulo the bucket count.
        m_currentCost = m_costs[m_heads[b]];
    }
    const int pixel = m_heads[b];
    remove_point(pixel);
    return pixel;
}

bool ccircle_queue::track_to_point(int target) {
    if (m_heads == nullptr || m_image == nullptr || int64_t(m_width) * m_height != m_pixelCount) return false;
    // Opens the target even if the mask covers it.
    m_state[target] = 0;
    while (!is_queue_empty()) {
        const int a = get_first_point();
        for (int s = 0; s < m_enabledCount; ++s) {
            const int q = a + m_active[s][2];
            if (m_state[q] != 0) continue;
            if (m_costs[a] >= m_costs[q]) continue;
            const int k = m_costs[a] + m_stepCost[m_image[q]];
            if (k >= m_costs[q]) continue;
            // Already queued at a higher cost: it has to come out before the cost changes, because
            // its bucket is worked out from the cost.
            if (m_costs[q] != kUnset) remove_point(q);
            m_costs[q] = k;
            m_predecessors[q] = a;
            insert_point(q);
        }
        if (a == target) break;
    }
    return true;
}

void ccircle_queue::get_path(int target, tagPOINT* points, int* count, int capacity) const {
    // The start has predecessor -1 and ends the walk. So has a target that was not reached, which
    // then yields just itself.
    for (int p = target; p >= 0; p = m_predecessors[p]) {
        if (*count >= capacity) DEWARP_PARAM_ERROR();
        points[*count] = {p % m_width, p / m_width};
        ++*count;
    }
}

namespace {

void checkArguments(const unsigned char* cost, int width, int height, const tagPOINT* ends,
                    const tagPOINT* path, const int* count, int capacity) {
    // Under three pixels there is no inside to the blocked frame.
    if (cost == nullptr || ends == nullptr || path == nullptr || count == nullptr || width < 3 ||
        height < 3 || *count < 0 || capacity < *count || int64_t(width) * height > INT32_MAX)
        DEWARP_PARAM_ERROR();
}

} // namespace

int find_path(const unsigned char* cost, int width, int height, const tagPOINT ends[2], int /*pointCount*/,
              tagPOINT* path, int* count, bool horizontal, bool upAllowed, bool downAllowed,
              const unsigned char* mask, int capacity) {
    LibdewarpProfile profile("find_path");
    checkArguments(cost, width, height, ends, path, count, capacity);
    const int pixels = width * height;
    LibDewarpHeapMemory block = DEWARP_HEAP(ccircle_queue::blockSize(ccircle_queue::kBuckets, pixels));
    // The steps lead left or up, so the right or lower end starts, and the walk back from the
    // target comes out left to right or top to bottom.
    const bool firstStarts =
        horizontal ? ends[0].x >= ends[1].x : ends[0].y >= ends[1].y; // equal coordinates: the first starts
    tagPOINT start = firstStarts ? ends[0] : ends[1], target = firstStarts ? ends[1] : ends[0];
    for (tagPOINT* p : {&start, &target}) {
        p->x = std::clamp<int64_t>(p->x, 1, width - 2);
        p->y = std::clamp<int64_t>(p->y, 1, height - 2);
    }
    const int s = int(start.y) * width + int(start.x), t = int(target.y) * width + int(target.x);
    const int before = *count;
    for (int pass = 0; pass < 2; ++pass) {
        ccircle_queue queue;
        queue.init(ccircle_queue::kBuckets, pixels, block.data());
        queue.set_max_cost(512);
        queue.set_grad_image(cost, width, height, pass == 0 ? mask : nullptr);
        queue.set_direction(horizontal, upAllowed, downAllowed);
        queue.get_cost()[s] = 0;
        queue.insert_point(s);
        queue.track_to_point(t);
        queue.get_path(t, path, count, capacity);
        // More than one point means the target was reached. With a mask, a single point is
        // dropped, and the second pass refills the same block.
        if (*count - before > 1 || mask == nullptr) break;
        *count = before;
    }
    return kDone;
}

int find_path2(const unsigned char* cost, int width, int height, const tagPOINT ends[2], int /*pointCount*/,
               tagPOINT* path, int* count, bool, bool, bool, const unsigned char*, int capacity) {
    LibdewarpProfile profile("find_path2");
    checkArguments(cost, width, height, ends, path, count, capacity);
    for (int i = 0; i < 2; ++i)
        if (ends[i].x < 1 || ends[i].x > width - 2 || ends[i].y < 1 || ends[i].y > height - 2)
            DEWARP_PARAM_ERROR();
    const int pixels = width * height;
    LibDewarpHeapMemory block = DEWARP_HEAP(ccircle_queue::blockSize(ccircle_queue::kBuckets, pixels));
    ccircle_queue queue;
    queue.init(ccircle_queue::kBuckets, pixels, block.data());
    queue.set_max_cost(512);
    queue.set_grad_image(cost, width, height, nullptr);
    queue.set_direction2(false, false, false);
    const int s = int(ends[0].y) * width + int(ends[0].x), t = int(ends[1].y) * width + int(ends[1].x);
    queue.get_cost()[s] = 0;
    queue.insert_point(s);
    queue.track_to_point(t);
    queue.get_path(t, path, count, capacity);
    return kDone;
}

} // namespace dewarp
