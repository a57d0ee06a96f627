// The text detector's model reader and its window scores.
#include "TextDetect.h"

#include "ZarnLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zarn {

namespace {

// Sequential little-endian reads that fail once the bytes run out.
class Reader {
public:
    // Keeps a reference, so the byte vector must outlive the reader.
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Int(int32_t& v) { return Raw(&v); }
    bool Float(float& v) { return Raw(&v); }
    size_t left() const { return bytes_.size() - at_; }

private:
    // The position moves only after a full value was available, so a failed read consumes nothing.
    template <typename T> bool Raw(T* v) {
        if (left() < sizeof(T)) return false;
        std::memcpy(v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Counts are limited by what the remaining bytes could hold.
bool Count(Reader& r, int32_t& n, size_t bytesEach) {
    // Dividing the remaining bytes avoids an overflowing product and stops a corrupt count from
    // causing a huge allocation. With 100 bytes left and 48 per item, at most 2 items pass.
    return r.Int(n) && n >= 0 && size_t(n) <= r.left() / bytesEach;
}

// Reads one stage in file order: features, nodes, leaves, then the ten values. Any failed read or
// check rejects the whole model, which lets TextDetection index features, nodes and leaves without
// checks of its own.
bool ReadStage(Reader& r, WEAKCLASSIFIER& s, int32_t windowWidth, int32_t windowHeight) {
    int32_t f = 0;
    // 48 is a lower bound per feature: its fixed part alone takes 28 + 4 + 20 = 52 bytes.
    if (!r.Int(s.unused) || !Count(r, f, 48)) return false;
    s.features.resize(size_t(f));
    for (auto& feature : s.features) {
        for (int32_t& v : feature.fileInts)
            if (!r.Int(v)) return false;
        // The corners depend on the strip's width, so they stay zero here and TextDetection fills
        // them in its own copy.
        std::memset(feature.corners, 0, sizeof feature.corners);
        int32_t t = 0;
        // Each table entry costs 8 bytes, one integer in each of the two tables. The length sits
        // in the file ahead of the five other integers.
        if (!Count(r, t, 8) || !r.Int(feature.other[0])) return false;
        feature.tableLength = t;
        for (int k = 1; k < 5; ++k)
            if (!r.Int(feature.other[k])) return false;
        feature.table1.resize(size_t(t));
        feature.table2.resize(size_t(t));
        for (auto* table : {&feature.table1, &feature.table2})
            for (int32_t& v : *table)
                if (!r.Int(v)) return false;
        // The box lies inside the window and sums one of the four maps.
        if (feature.x() < 0 || feature.y() < 0 || feature.w() <= 0 || feature.h() <= 0 ||
            int64_t(feature.x()) + feature.w() > windowWidth ||
            int64_t(feature.y()) + feature.h() > windowHeight || feature.channel() < 0 ||
            feature.channel() > 3)
            return false;
    }
    int32_t n = 0;
    // At least one node is required because the walk starts at the last one.
    if (!Count(r, n, 16) || n == 0) return false;
    s.nodes.resize(size_t(n));
    for (auto& node : s.nodes)
        if (!r.Int(node.feature) || !r.Float(node.threshold) || !r.Int(node.left) || !r.Int(node.right))
            return false;
    int32_t l = 0;
    if (!Count(r, l, 4)) return false;
    s.leaves.resize(size_t(l));
    for (float& v : s.leaves)
        if (!r.Float(v)) return false;
    for (float& v : s.values)
        if (!r.Float(v)) return false;
    // A child of 0 or more is a node index, and a negative child is a leaf index with its sign
    // flipped: -3 means leaves[3], so at least four leaves must exist. Leaf 0 cannot be addressed,
    // since 0 means node 0.
    for (const auto& node : s.nodes) {
        if (node.feature < 0 || node.feature >= f) return false;
        for (int32_t child : {node.left, node.right})
            if (child >= n || (child < 0 && -int64_t(child) >= l)) return false;
    }
    return true;
}

} // namespace

// Bytes left over after the last stage are ignored. A window width of at least 2 is needed because
// TextDetection steps by half of it, and a step of 0 would not end.
std::unique_ptr<STRONGCLASSIFIER> ParseTextDetector(const std::vector<uint8_t>& bytes) {
    auto model = std::make_unique<STRONGCLASSIFIER>();
    Reader r(bytes);
    int32_t stages = 0;
    if (!r.Int(model->windowWidth) || !r.Int(model->windowHeight) || !r.Int(model->unused) ||
        !Count(r, stages, 64) || stages == 0 || model->windowWidth < 2 || model->windowHeight < 1 ||
        model->windowWidth > 4096 || model->windowHeight > 4096)
        return nullptr;
    model->stages.resize(size_t(stages));
    for (auto& stage : model->stages)
        if (!ReadStage(r, stage, model->windowWidth, model->windowHeight)) return nullptr;
    return model;
}

std::unique_ptr<STRONGCLASSIFIER> LoadTextDetector(const std::string& folder) {
    constexpr const char* kName = "DetectOrientation3::TDInit";
    const std::string path = folder + "/model.dat";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ZarnLog(kLogError, "%s Can't find dictionary file(%s)", kName, path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto model = ParseTextDetector(bytes);
    // A malformed model is logged with the same message as a missing file.
    if (!model) ZarnLog(kLogError, "%s Can't find dictionary file(%s)", kName, path.c_str());
    return model;
}

// Each cell holds the total of the rectangle from the page corner to that pixel, itself included.
// Squares need 64 bits: at 255 * 255 = 65025 per white pixel, 32 signed bits would overflow after
// about 33000 pixels.
void GenIntMap(const uint8_t* pixels, int width, int height, int32_t* sums, int64_t* squares) {
    for (int y = 0; y < height; ++y) {
        int32_t row = 0;
        int64_t rowSq = 0;
        for (int x = 0; x < width; ++x) {
            const int32_t v = pixels[size_t(y) * size_t(width) + size_t(x)];
            row += v;
            rowSq += int64_t(v) * v;
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            sums[at] = row + (y > 0 ? sums[at - size_t(width)] : 0);
            squares[at] = rowSq + (y > 0 ? squares[at - size_t(width)] : 0);
        }
    }
}

// Splits each pixel's Sobel gradient into an axis part and a diagonal part, then turns the four
// maps into integral images in place. Maps 0 and 2 take the horizontal and vertical parts, 1 and 3
// the two diagonals.
void GenGradMap(const uint8_t* pixels, int width, int height, float* maps[4], int) {
    for (int c = 0; c < 4; ++c)
        std::fill_n(maps[c], size_t(width) * size_t(height), 0.0f);
    auto P = [&](int x, int y) { return int(pixels[size_t(y) * size_t(width) + size_t(x)]); };
    // The outermost pixels lack a full 3 x 3 neighbourhood and keep a gradient of 0.
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            const int gx = 2 * (P(x + 1, y) - P(x - 1, y)) + (P(x + 1, y - 1) - P(x - 1, y - 1)) +
                           (P(x + 1, y + 1) - P(x - 1, y + 1));
            const int gy = 2 * (P(x, y - 1) - P(x, y + 1)) + (P(x - 1, y - 1) - P(x - 1, y + 1)) +
                           (P(x + 1, y - 1) - P(x + 1, y + 1));
            const int ax = std::abs(gx), ay = std::abs(gy);
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            // Equal signs choose map 1, opposite signs map 3. This matters only when both parts
            // are non-zero, as the first two branches below handle the rest.
            const int diagonal = (gx > 0) == (gy > 0) ? 1 : 3;
            if (gy == 0) {
                maps[0][at] += float(ax);
            } else if (gx == 0) {
                maps[2][at] += float(ay);
            } else if (ax >= ay) {
                // With gx = 30 and gy = 10, map 0 gets 20 and the diagonal gets 14.14. That is
                // (20, 0) plus (10, 10), whose length is 10 times the square root of 2.
                maps[0][at] += float(ax - ay);
                maps[diagonal][at] += float(ay) * 1.414f;
            } else {
                maps[2][at] += float(ay - ax);
                maps[diagonal][at] += float(ax) * 1.414f;
            }
        }
    // Integral images; the border rows and columns add nothing.
    for (int c = 0; c < 4; ++c) {
        float* m = maps[c];
        // Row by row from the left, the cells to the left and above are already sums while the
        // current one still holds its gradient. Another order would mix the two.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (y == 0 || x == 0) {
                    m[at] = 0;
                    continue;
                }
                if (x == width - 1) {
                    // The last column has no gradient of its own, so the sum equals the left
                    // neighbour's. The last row copies from above for the same reason.
                    m[at] = m[at - 1];
                    continue;
                }
                if (y == height - 1) {
                    m[at] = m[at - size_t(width)];
                    continue;
                }
                m[at] += m[at - 1] + m[at - size_t(width)] - m[at - size_t(width) - 1];
            }
    }
}

// Slides the window along the strip, normalises box averages by the window's own contrast and runs
// the cascade on them. A window with too little contrast is still returned, with score 0.
std::vector<TDWindow> TextDetection(const STRONGCLASSIFIER& model, const uint8_t* pixels, int width,
                                    int height, int& count, float& meanContrast) {
    count = 0;
    meanContrast = 0;
    std::vector<TDWindow> windows;
    const int w = model.windowWidth, v = model.windowHeight;
    // The last possible start column. The right corner x + w must stay within the strip, so a
    // strip of w + 1 columns holds exactly one window.
    const int e = width - w - 1;
    // The window reads rows 1 to v + 1 of the strip.
    if (!pixels || e < 0 || height < v + 2 || w < 2) return windows;
    try {
        // The model is const and the corner offsets depend on this strip's width, so they are
        // worked out in a copy.
        std::vector<WEAKCLASSIFIER> stages = model.stages;
        for (auto& stage : stages)
            for (auto& f : stage.features) {
                // Offsets from the window's top-left cell in a map, which lets one set serve every
                // window position.
                f.corners[0] = width * f.y() + f.x();
                f.corners[1] = f.corners[0] + f.w();
                f.corners[2] = f.corners[0] + width * f.h();
                f.corners[3] = f.corners[1] + width * f.h();
                f.corners[4] = f.w();
                f.corners[5] = f.h();
                f.corners[6] = f.w() * f.h();
            }
        const size_t n = size_t(width) * size_t(height);
        std::vector<int32_t> sums(n);
        std::vector<int64_t> squares(n);
        std::vector<float> grad(4 * n);
        float* maps[4] = {grad.data(), grad.data() + n, grad.data() + 2 * n, grad.data() + 3 * n};
        GenIntMap(pixels, width, height, sums.data(), squares.data());
        GenGradMap(pixels, width, height, maps, 4);

        // Neighbouring windows overlap by half, and a last one is set flush with the right end if
        // the steps miss it. For w = 16 and width 45, e is 28 and the starts are 0, 8, 16, 24 and
        // 28.
        const int step = w / 2;
        std::vector<int> xs;
        for (int x = 0; x <= e; x += step)
            xs.push_back(x);
        if (xs.back() != e) xs.push_back(e);
        double contrast = 0;
        int contrastCount = 0;
        const size_t W = size_t(width);
        for (int x : xs) {
            // Top corners on row 1: the window covers columns x + 1 .. x + w and rows 2 .. v + 1.
            const size_t tl = W * 1 + size_t(x), tr = tl + size_t(w), bl = tl + W * size_t(v),
                         br = tr + W * size_t(v);
            const int64_t area = int64_t(w) * v;
            const int64_t sum = int64_t(sums[br]) - sums[tr] - sums[bl] + sums[tl];
            const int64_t sq = squares[br] - squares[tr] - squares[bl] + squares[tl];
            // Both averages are whole-number divisions, so the fractions are gone before the
            // variance is formed.
            const int64_t mean = sum / area;
            const float variance = float(sq / area) - float(mean) * float(mean);
            float score = 0;
            // Sigma is at least 10 past this test, which also keeps the division by it below well
            // defined.
            if (variance >= 100) {
                const float sigma = std::sqrt(variance);
                contrast += sigma;
                ++contrastCount;
                // The sum runs on across the stages, so each stage's threshold is compared with
                // the total of all trees walked so far.
                float cumulative = 0;
                // This value stands if no stage rejects the window.
                score = stages.back().accept();
                for (const auto& stage : stages) {
                    // The root of a tree is its last node.
                    int32_t node = int32_t(stage.nodes.size()) - 1;
                    // A walk longer than the tree has no leaf.
                    for (size_t guard = 0; guard < stage.nodes.size(); ++guard) {
                        const TDNode& nd = stage.nodes[size_t(node)];
                        const TDFeature& f = stage.features[size_t(nd.feature)];
                        const float* m = maps[f.channel()];
                        const size_t o = tl;
                        const float box = m[o + size_t(f.corners[3])] - m[o + size_t(f.corners[1])] -
                                          m[o + size_t(f.corners[2])] + m[o + size_t(f.corners[0])];
                        // The box average in units of sigma, which makes the thresholds
                        // independent of the line's contrast. A value equal to the threshold goes
                        // right.
                        const float value = box / float(f.corners[6]) / sigma;
                        const int32_t child = nd.threshold > value ? nd.left : nd.right;
                        if (child < 0) {
                            cumulative += stage.leaves[size_t(-child)];
                            break;
                        }
                        node = child;
                    }
                    // Falling below the threshold ends the cascade early, with this stage's own
                    // reject value as the score.
                    if (stage.threshold() > cumulative) {
                        score = stage.reject();
                        break;
                    }
                }
            }
            windows.push_back({x, x + w, 1, v + 1, score});
        }
        count = int(windows.size());
        // Averaged over the windows that passed the contrast test, not over all of them.
        meanContrast = contrastCount ? float(contrast / contrastCount) : 0.0f;
    } catch (const std::bad_alloc&) {
        // Running out of memory looks to the caller like a strip without windows.
        windows.clear();
        count = 0;
    }
    return windows;
}

} // namespace zarn

#include "PatchPlace.h"

#include <algorithm>

namespace zarn {

int GetCentLine(const uint8_t* page, int step, int height, tagRECT box, tagRECT& core, int vertical) {
    // Set before clipping, so a box wholly off the page comes back as it was, with status 0.
    core = box;
    box.left = std::max<int64_t>(box.left, 0);
    box.top = std::max<int64_t>(box.top, 0);
    box.right = std::min<int64_t>(box.right, step - 1);
    box.bottom = std::min<int64_t>(box.bottom, height - 1);
    if (!page || box.left > box.right || box.top > box.bottom) return 0;
    core = box;
    const bool rows = vertical == 0;
    const int64_t n = rows ? box.bottom - box.top + 1 : box.right - box.left + 1;
    std::vector<int64_t> dark;
    try {
        dark.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        ZarnLog(kLogError, "%s bad memory allocation", "DetectOrientation3::GetCentLine");
        return 0xFFFF;
    }
    int64_t total = 0;
    for (int64_t y = box.top; y <= box.bottom; ++y)
        for (int64_t x = box.left; x <= box.right; ++x) {
            const int64_t v = 255 - page[size_t(y) * size_t(step) + size_t(x)];
            dark[size_t(rows ? y - box.top : x - box.left)] += v;
            total += v;
        }
    // Lines no darker than the mean may be trimmed. For n = 24 the limit is 5, so an evenly grey
    // band shrinks from 0..23 to 5..18.
    const int64_t mean = total / n, limit = n / 6 + 1;
    int64_t first = 0, last = n - 1;
    // The test against `last` leaves at least one line in the core, however thin the box.
    while (first < limit && first < last && dark[size_t(first)] <= mean)
        ++first;
    while (n - 1 - last < limit && last > first && dark[size_t(last)] <= mean)
        --last;
    if (rows) {
        core.top = box.top + first;
        core.bottom = box.top + last;
    } else {
        core.left = box.left + first;
        core.right = box.left + last;
    }
    return 0;
}

int TextureAnalysis(const STRONGCLASSIFIER& detector, const uint8_t* page, int width, int height,
                    TEXTLINE* const* lines, int count, int rate, int vertical) {
    for (int i = 0; i < count; ++i) {
        TEXTLINE& line = *lines[i];
        // Box ends are inclusive, so the end is scaled as the next pixel's start minus one: at
        // rate 4, 10..12 becomes 40..51.
        const tagRECT box{line.box.left * rate, line.box.top * rate, (line.box.right + 1) * rate - 1,
                          (line.box.bottom + 1) * rate - 1};
        tagRECT core{};
        if (int s = GetCentLine(page, width, height, box, core, vertical)) return s;
        if (vertical == 0) {
            // A core of 20 rows grows by 5 on each side, as far as the page allows.
            const int64_t q = (core.bottom - core.top + 1) / 4;
            core.top = std::max<int64_t>(0, core.top - q);
            core.bottom = std::min<int64_t>(height - 1, core.bottom + q);
        } else {
            const int64_t q = (core.right - core.left + 1) / 4;
            core.left = std::max<int64_t>(0, core.left - q);
            core.right = std::min<int64_t>(width - 1, core.right + q);
        }
        uint8_t* cut = nullptr;
        int32_t w = 0, h = 0;
        const float f = ResizeImgCrop(cut, w, h, page, width, height, core, 18, vertical);
        // Takes ownership at once, so the cut is freed on the error return as well as at the end
        // of the pass.
        std::unique_ptr<uint8_t[]> hold(cut);
        if (f < 0 || f == 65535.0f) {
            ZarnLog(kLogError, "%s bad memory allocation", "DetectOrientation3::TextureAnalysis");
            // Stops the whole run. Lines before this one keep their new scores and later ones are
            // not touched.
            return 0xFFFF;
        }
        int windows = 0;
        float contrast = 0;
        const auto results =
            cut ? TextDetection(detector, cut, w, h, windows, contrast) : std::vector<TDWindow>{};
        float sum = 0;
        int hits = 0;
        for (const auto& r : results) {
            sum += r.score;
            hits += r.score > 0.5f ? 1 : 0;
        }
        // Low-contrast windows add 0 to the sum but count in the divisor, so they pull the mean
        // down.
        line.textureScore = windows ? sum / float(windows) : 0.0f;
        line.textureHits = float(hits);
        line.textureCount = windows;
        line.textureValue = contrast;
    }
    return 0;
}

} // namespace zarn
