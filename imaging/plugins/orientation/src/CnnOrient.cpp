// Line patches for the networks and the vote over an upright and a rotated engine.
#include "CnnOrient.h"

#include "Identify.h"
#include "Resize.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarn {

namespace {

// The window of `image` starting at column `left`, as a patch with its mean taken off.
Patch ToPatch(const std::vector<uint8_t>& image, int stride, int left, int width, int height) {
    Patch p{width, height, std::vector<float>(size_t(width) * size_t(height))};
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += image[size_t(y) * size_t(stride) + size_t(left + x)];
    const double mean = sum / (double(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.values[size_t(y) * size_t(width) + size_t(x)] =
                float(image[size_t(y) * size_t(stride) + size_t(left + x)] - mean);
    return p;
}

std::vector<Patch> BuildPatches(const ByteImage& line, int W, int H, int P, int offset, bool squeezed,
                                float squeeze) {
    std::vector<Patch> patches;
    if (!line.data || line.rows <= 0 || line.cols <= 0 || W <= 0 || H <= 0) return patches;
    int Ws = line.cols * H / line.rows;
    if (squeezed) Ws = int(float(Ws) * squeeze);
    Ws = std::max(Ws, W);
    std::vector<uint8_t> resized(size_t(Ws) * size_t(H));
    murn::ResizeImageBilinear(line.data, line.cols, line.rows, line.step, resized.data(), Ws, H, Ws, 1);
    int os = offset * H / line.rows;
    if (P >= 2) {
        const int step = (Ws - W) / (P - 1);
        for (int k = 0; k < P; ++k)
            patches.push_back(ToPatch(resized, Ws, k * step, W, H));
        return patches;
    }
    if (squeezed) os = int(float(os) * squeeze);
    int start = os;
    if (W == Ws || W + os == Ws || os < 1 || W + os > Ws) start = 0;
    if (start < os && !squeezed && Ws - os > 0) {
        std::vector<uint8_t> shifted = resized;
        for (int y = 0; y < H; ++y)
            std::copy_n(resized.begin() + ptrdiff_t(y) * Ws + os, Ws - os,
                        shifted.begin() + ptrdiff_t(y) * Ws);
        patches.push_back(ToPatch(shifted, Ws, start, W, H));
        return patches;
    }
    patches.push_back(ToPatch(resized, Ws, start, W, H));
    return patches;
}

std::vector<cnn::Ranked> Run(CnnEngine& engine, const std::vector<Patch>& patches) {
    std::vector<cnn::FloatImage> images;
    for (const auto& p : patches)
        images.push_back({p.values.data(), p.height, p.width, 1, p.width});
    return engine.classifier->Classify(images);
}

int Classify(CnnEngine* engine, CnnEngine* second, const uint8_t* pixels, int width, int height, tagRECT box,
             int& category, int& direction, float& confidence, int offset, int patches, bool squeezed,
             float squeeze) {
    if (!engine || !pixels || width <= 0 || height <= 0) {
        ParseLabel(kBackgroundCategory, category, direction);
        confidence = 0;
        return 0;
    }
    // A rectangle beyond the image is limited to it.
    box.left = std::clamp<int64_t>(box.left, 0, width - 1);
    box.right = std::clamp<int64_t>(box.right, box.left, width - 1);
    box.top = std::clamp<int64_t>(box.top, 0, height - 1);
    box.bottom = std::clamp<int64_t>(box.bottom, box.top, height - 1);
    ByteImage view{pixels + box.top * width + box.left, int32_t(box.bottom - box.top + 1),
                   int32_t(box.right - box.left + 1), width};
    const auto built =
        squeezed ? NormalizeTest_Squeezeimage(view, engine->width, engine->height, patches, offset, squeeze)
                 : NormalizeTest(view, engine->width, engine->height, patches, offset);
    int label = -1;
    PredictByOffsetAndConfidence(engine, second, built, label, confidence, true);
    ParseLabel(label, category, direction);
    return 0;
}

} // namespace

CnnEngine* VESKCNN_Init(const char* directory, const char* format) {
    constexpr const char* kName = "DetectOrientation3::VESKCNN_Init";
    if (!directory || !format) return nullptr;
    char path[200];
    const int n = std::snprintf(path, sizeof path, format, directory);
    if (n < 0 || size_t(n) >= sizeof path) {
        ZarnLog(kLogError, "%s Can't find dictionary file", kName);
        return nullptr;
    }
    auto engine = std::make_unique<CnnEngine>();
    try {
        engine->classifier =
            std::make_unique<cnn::Classifier>(path, std::string(directory) + "/model/weights");
        cnn::OptionsParser parser;
        parser.Parse(path, std::string(directory) + "/model/weights");
        engine->height = parser.GetOption<int>(1, "height");
        engine->width = parser.GetOption<int>(1, "width");
        engine->votes = parser.GetOption<int>("votes");
        if (engine->height <= 0 || engine->width <= 0 || engine->classifier->inputChannels() != 1 ||
            engine->height != engine->classifier->inputHeight() ||
            engine->width != engine->classifier->inputWidth())
            throw cnn::kCnnBadModel;
    } catch (int) {
        ZarnLog(kLogError, "%s Can't find dictionary file", kName);
        return nullptr;
    }
    return engine.release();
}

void VESKCNN_Release(CnnEngine* engine) {
    delete engine;
}

int VESKCNN_script_orientation(CnnEngine* engine, CnnEngine* second, const uint8_t* pixels, int width,
                               int height, tagRECT box, int& category, int& direction, float& confidence,
                               int offset, int patches) {
    return Classify(engine, second, pixels, width, height, box, category, direction, confidence, offset,
                    patches, false, 1.0f);
}

int VESKCNN_script_orientation_squeezeimage(CnnEngine* engine, CnnEngine* second, const uint8_t* pixels,
                                            int width, int height, tagRECT box, int& category, int& direction,
                                            float& confidence, int offset, int patches, float squeeze) {
    return Classify(engine, second, pixels, width, height, box, category, direction, confidence, offset,
                    patches, true, squeeze);
}

std::vector<Patch> NormalizeTest(const ByteImage& line, int networkWidth, int networkHeight, int patches,
                                 int offset) {
    return BuildPatches(line, networkWidth, networkHeight, patches, offset, false, 1.0f);
}

std::vector<Patch> NormalizeTest_Squeezeimage(const ByteImage& line, int networkWidth, int networkHeight,
                                              int patches, int offset, float squeeze) {
    return BuildPatches(line, networkWidth, networkHeight, patches, offset, true, squeeze);
}

void PredictByOffsetAndConfidence(CnnEngine* engine, CnnEngine* second, const std::vector<Patch>& patches,
                                  int& label, float& confidence, bool useSecond) {
    label = kBackgroundCategory;
    confidence = 0;
    if (!engine || patches.empty()) return;
    const auto lists = Run(*engine, patches);
    if (lists.empty() || lists.front().empty()) return;
    const int L = int(lists.front().size());
    std::vector<double> sums(size_t(L), 0.0);
    for (const auto& list : lists)
        for (const auto& [l, p] : list)
            if (l >= 0 && l < L) sums[size_t(l)] += p;
    if (second && useSecond) {
        for (const auto& list : Run(*second, patches))
            for (const auto& [l, p] : list) {
                const int c = CounterpartLabel(l, L);
                if (l >= 0 && l < L && c >= 0 && c < L) sums[size_t(c)] += p;
            }
    }
    int best = 0;
    for (int i = 1; i < L; ++i)
        if (sums[size_t(i)] > sums[size_t(best)]) best = i;
    label = best;
    confidence = float(sums[size_t(best)] / double(lists.size()));
}

void ParseLabel(int label, int& category, int& direction) {
    category = label;
    if (label >= 0 && label < kCategoryCount)
        direction = kCategoryDirection[label];
    else
        direction = label % 2 == 0 ? 2 : 0;
}

int CounterpartLabel(int label, int labelCount) {
    if (label < 0) return -1;
    if (label < kCategoryCount) return HalfTurnCategory(label);
    if ((label - kCategoryCount) % 2 == 1) return label - 1;
    return label + 1 < labelCount ? label + 1 : 0;
}

} // namespace zarn
