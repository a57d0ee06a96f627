// Per-line direction scoring over the networks.
#include "LineScore.h"

#include "Binarization.h"
#include "PatchPlace.h"
#include "ZarnLog.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace zarn {

tagRECT LinePageRect(const TEXTLINE& line, int32_t scale, int32_t pageWidth, int32_t pageHeight) {
    tagRECT r{};
    if (line.vertical == 1) {
        r.left = std::max<int64_t>(0, (line.box.left - 1) * scale);
        r.right = std::min<int64_t>(pageWidth - 1, (line.box.right + 1) * scale);
        r.top = line.box.top * scale;
        r.bottom = line.box.bottom * scale;
    } else {
        r.left = line.box.left * scale;
        r.right = line.box.right * scale;
        r.top = std::max<int64_t>(0, (line.box.top - 1) * scale);
        r.bottom = std::min<int64_t>(pageHeight - 1, (line.box.bottom + 1) * scale);
    }
    return r;
}

int32_t checkHeight(const TEXTLINE* lines, int32_t count, int32_t scale) {
    for (int32_t i = 0; i < count; ++i) {
        const TEXTLINE& l = lines[i];
        int64_t extent = 0;
        if (l.vertical == 0)
            extent = (l.box.bottom + 1) * scale - std::max<int64_t>(0, (l.box.top - 1) * scale);
        else if (l.vertical == 1)
            extent = (l.box.right + 1) * scale - std::max<int64_t>(0, (l.box.left - 1) * scale);
        if (extent >= 20) return 1;
    }
    return 0;
}

int32_t CnnLineScorer::CheckHeight(const TEXTLINE* lines, int32_t count, int32_t scale) {
    return checkHeight(lines, count, scale);
}

int CnnLineScorer::Score(ScorerKind kind, const TEXTLINE& line, const TEXT_IMAGE&, int32_t thick,
                         LineScore& score) {
    const int results = ScorerResultCount(kind);
    for (auto& r : score.results)
        r = {0.0f, kBackgroundCategory, -1};
    if (kind == ScorerKind::BaselineNoValidate) score.strong = 0;

    uint8_t* cropped = nullptr;
    int32_t w = 0, h = 0;
    if (int s = ImgCrop(cropped, w, h, page_, width_, height_, LinePageRect(line, scale_, width_, height_),
                        line.vertical))
        return s;
    std::unique_ptr<uint8_t[]> crop(cropped);
    if (!crop || w <= 0 || h <= 0) return 0;
    try {
        const size_t n = size_t(w) * size_t(h);
        // Adaptive binary, 0 ink and 255 paper.
        std::vector<uint8_t> scratch(crop.get(), crop.get() + n), adaptive(n, 0);
        int32_t params[kParamCount] = {0, 0, 25, 0, 0, 0, 0, 0, 5, 4, 0, 1, 0, 10, 50, 50};
        int32_t status[kStatusCount] = {};
        TBinaryOrientation(scratch.data(), adaptive.data(), h, w, 4, params, 7, status);
        for (auto& v : adaptive)
            if (v == 1) v = 255;
        std::vector<uint8_t> otsu(n);
        cv::Mat src(h, w, CV_8UC1, crop.get()), dst(h, w, CV_8UC1, otsu.data());
        cv::threshold(src, dst, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

        auto classify = [&](const uint8_t* image, bool greyPair, int32_t start, int windows, float squeeze,
                            LineResult& r) {
            CnnEngine* a = greyPair ? grey_ : binary_;
            CnnEngine* b = greyPair ? greyRotate_ : binaryRotate_;
            int category = kBackgroundCategory, direction = -1;
            float confidence = 0;
            const tagRECT all{0, 0, w - 1, h - 1};
            if (squeeze > 0)
                VESKCNN_script_orientation_squeezeimage(a, b, image, w, h, all, category, direction,
                                                        confidence, start, windows, squeeze);
            else
                VESKCNN_script_orientation(a, b, image, w, h, all, category, direction, confidence, start,
                                           windows);
            if (direction != -1 && line.vertical == 1) direction = (direction + 1) % 4;
            r = {confidence, category, direction};
        };
        auto centreLeftRight = [&](uint8_t* placeOn, int32_t starts[3]) {
            GetPatchPos(placeOn, w, h, starts[0], 0);
            GetPatchPos_left(placeOn, w, h, starts[1], 0);
            GetPatchPos_right(placeOn, w, h, starts[2], 0);
        };
        auto sixResults = [&](const uint8_t* binaryImage, uint8_t* placeOn) {
            int32_t starts[3];
            centreLeftRight(placeOn, starts);
            for (int k = 0; k < 3; ++k) {
                classify(crop.get(), true, starts[k], 1, 0, score.results[2 * k]);
                classify(binaryImage, false, starts[k], 1, 0, score.results[2 * k + 1]);
            }
        };

        switch (kind) {
        case ScorerKind::Baseline:
        case ScorerKind::BaselineNoValidate: {
            int cls = 0;
            Iscomplex_background(crop.get(), nullptr, adaptive.data(), w, h, cls);
            if (kind == ScorerKind::Baseline) {
                score.strong = 0;
                if (!CheckTextvalidate(adaptive.data(), w, h, score.strong)) return 0;
            }
            int32_t start = 0;
            if (cls == 1) {
                GetPatchPos(adaptive.data(), w, h, start, 0);
                classify(adaptive.data(), false, start, 1, 0, score.results[0]);
            } else {
                GetPatchPos(otsu.data(), w, h, start, 0);
                if (cls == 2)
                    classify(otsu.data(), false, start, 1, 0, score.results[0]);
                else
                    classify(crop.get(), true, start, 1, 0, score.results[0]);
            }
            break;
        }
        case ScorerKind::ThreePatchComplex: {
            if (thick == 1 && h < 18) return 0;
            const float stretch = checkratio(otsu.data(), w, h);
            int32_t starts[3];
            centreLeftRight(otsu.data(), starts);
            for (int k = 0; k < 3; ++k)
                classify(crop.get(), true, starts[k], 1, stretch, score.results[k]);
            break;
        }
        case ScorerKind::CombineV1:
            classify(crop.get(), true, 0, 3, 0, score.results[0]);
            for (int x = 0; x < w; ++x)
                adaptive[size_t(x)] = adaptive[n - 1 - size_t(x)] = 255;
            for (int y = 0; y < h; ++y)
                adaptive[size_t(y) * size_t(w)] = adaptive[size_t(y) * size_t(w) + size_t(w - 1)] = 255;
            classify(adaptive.data(), false, 0, 3, 0, score.results[1]);
            break;
        case ScorerKind::CombineComplex: {
            int strong = 0;
            if (!CheckTextvalidate(adaptive.data(), w, h, strong)) return 0;
            const int otsuNoise = BinNoiseNumber(otsu.data(), w, h);
            const int adaptiveNoise = BinNoiseNumber(adaptive.data(), w, h);
            sixResults(adaptiveNoise < otsuNoise ? adaptive.data() : otsu.data(), otsu.data());
            break;
        }
        case ScorerKind::CombineComplexNoValidate:
            sixResults(adaptive.data(), otsu.data());
            break;
        case ScorerKind::CombineComplexReverse: {
            int strong = 0;
            if (!CheckTextvalidate(adaptive.data(), w, h, strong)) return 0;
            for (auto& v : otsu)
                v = uint8_t(~v);
            sixResults(otsu.data(), otsu.data());
            break;
        }
        }
    } catch (const std::bad_alloc&) {
        ZarnLog(kLogError, "bad memory allocation");
        return 65535;
    } catch (int) {
        // A network that does not fit its patches answers nothing for the line.
        return 0;
    }
    for (int k = 0; k < results; ++k)
        if (score.results[k].direction != -1) score.effective = 1;
    return 0;
}

} // namespace zarn

namespace zarn {

int32_t orient_identify_cnn(CnnEngine* greyModel, CnnEngine* greyRotateModel, CnnEngine* binaryModel,
                            CnnEngine* binaryRotateModel, const uint8_t* page, int32_t width, int32_t height,
                            const TEXTLINE* lines, TEXT_IMAGE* const* lineImages, int32_t lineCount,
                            int32_t scale, const char*, const char*, float&, int32_t& direction,
                            uint64_t& startClock, int32_t maxLines, int32_t& effectiveLines,
                            int32_t& ambiguous, float confidence[5], int32_t& complexUsed,
                            int32_t languageScore[kCategoryCount]) {
    CnnLineScorer scorer(greyModel, greyRotateModel, binaryModel, binaryRotateModel, page, width, height,
                         scale);
    Identification result;
    result.direction = direction;
    result.effectiveLines = effectiveLines;
    result.ambiguous = ambiguous;
    result.complexUsed = complexUsed;
    std::copy_n(confidence, 5, result.confidence);
    std::copy_n(languageScore, kCategoryCount, result.languageScore);
    const int32_t status =
        IdentifyDirection(scorer, width, lines, lineImages, lineCount, scale, maxLines, result);
    direction = result.direction;
    startClock = result.startClock;
    effectiveLines = result.effectiveLines;
    ambiguous = result.ambiguous;
    complexUsed = result.complexUsed;
    std::copy_n(result.confidence, 5, confidence);
    std::copy_n(result.languageScore, kCategoryCount, languageScore);
    return status;
}

} // namespace zarn
