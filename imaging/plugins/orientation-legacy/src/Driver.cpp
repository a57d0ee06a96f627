#include "Driver.h"

#include "Texture.h"
#include "TryLog.h"

#include <cstdlib>

#include <new>

namespace tryzarn {

namespace {

constexpr const char* kName = "auto_orientation_Helvo_v2";

// Class adjustment: the last classes of a five- or seven-class model are directional variants.
int32_t ClassAdjustment(int32_t classes) {
    return classes == 5 ? 2 : classes == 7 ? 4 : 0;
}

void Take(const PassReading& pass, AD_OUTPUT& out) {
    if (pass.bestScore < 0) {
        out.direction = -1;
        out.best_score = kNoScore;
    } else {
        out.direction = pass.direction;
        out.best_score = pass.bestScore;
    }
    out.best_margin = pass.bestMargin;
}

// The steps on one page. The page is reduced and binarised (and smoothed when its background is
// textured); the line finding does not read pages in this build yet, so no page yields a text line and
// every page goes to the alignment vote, which finds no aligned block either.
class PageRun final : public PageSteps {
public:
    PageRun(const EngineSet& engines, uint8_t* page, int32_t width, int32_t height, int32_t rowBytes,
            int32_t resolution)
        : engines_(engines), page_(page), width_(width), height_(height), rowBytes_(rowBytes),
          resolution_(resolution) {}
    ~PageRun() override {
        std::free(reduced_);
        std::free(binary_);
        std::free(working_);
    }
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;

    int32_t Classes() const override { return engines_.lang != nullptr ? engines_.lang->NC : 0; }
    int32_t Prepare() override {
        working_ = static_cast<uint8_t*>(std::malloc(size_t(width_) * size_t(height_)));
        if (working_ == nullptr) return kNoMemory;
        int8_t textured = 0;
        return texture_background_detection(page_, working_, width_, height_, resolution_, rowBytes_,
                                            &textured, &factor_, &reduced_, &binary_);
    }
    PassLines FindLines(bool) override { return {}; }
    int32_t Invert() override { return 0; }
    PassReading Read(bool, const PassLines& lines) override {
        PassReading none;
        none.usable = lines.usable;
        return none;
    }
    int32_t Alignment(int32_t* direction) override {
        *direction = -1;
        return 0;
    }

private:
    const EngineSet& engines_;
    uint8_t* page_;
    int32_t width_, height_, rowBytes_, resolution_;
    int32_t factor_ = 1;
    uint8_t* working_ = nullptr;
    uint8_t* reduced_ = nullptr;
    uint8_t* binary_ = nullptr;
};

} // namespace

int32_t RunDetection(PageSteps& steps, AD_OUTPUT& out) {
    out = AD_OUTPUT{};
    out.language_pos = out.language_neg = out.group_pos = out.group_neg = -1;
    const int32_t classes = steps.Classes();
    const int32_t directional = classes - ClassAdjustment(classes);
    if (const int32_t status = steps.Prepare(); status != 0) return status;

    const PassLines positive = steps.FindLines(false);
    if (positive.status != 0) return positive.status;
    out.language_pos = positive.language;
    out.group_pos = positive.group;
    if (positive.language >= directional && positive.usable >= 2) {
        // The script settles the direction without reading.
        out.direction = positive.hint;
        return 0;
    }
    PassReading first;
    first.usable = positive.usable;
    if (positive.usable > 0) first = steps.Read(false, positive);
    int32_t recognised = first.recognised;

    PassLines negative;
    PassReading second;
    const bool clear = recognised > 2 || (recognised == 2 && first.bestMargin >= 0.05f);
    if (!clear || first.direction == -1) {
        if (const int32_t status = steps.Invert(); status != 0) return status;
        negative = steps.FindLines(true);
        if (negative.status != 0) return negative.status;
        out.language_neg = negative.language;
        out.group_neg = negative.group;
        if (negative.language >= directional && negative.usable >= 2) {
            out.direction = negative.hint;
            return 0;
        }
        second.usable = negative.usable;
        if (negative.usable > 0) {
            second = steps.Read(true, negative);
            recognised = second.recognised;
        }
    }

    const int32_t l1 = first.usable, l2 = second.usable;
    if (l1 == 0 && l2 == 0) {
        int32_t direction = -1;
        if (const int32_t status = steps.Alignment(&direction); status != 0) return status;
        out.direction = direction;
        out.best_score = kNoScore;
        out.best_margin = -1.0f;
    } else if (l1 == 0) {
        Take(second, out);
    } else if (l2 == 0) {
        Take(first, out);
    } else if (l1 > 3 * l2) {
        Take(first, out);
    } else if (out.language_pos > 2) {
        if (second.bestMargin >= 0.1f || recognised >= 3)
            Take(second, out);
        else
            out.direction = positive.hint;
    } else if (out.language_neg > 2) {
        if (first.bestMargin > 0.1f)
            Take(first, out);
        else
            out.direction = negative.hint;
    } else if (first.bestMargin > second.bestMargin) {
        Take(first, out);
    } else {
        Take(second, out); // equal margins: the inverted reading
    }
    out.lines_pos = positive.selected;
    out.lines_neg = negative.selected;
    out.method1_count = positive.methods[0];
    out.method2_count = positive.methods[1];
    out.method3_count = positive.methods[2];
    TryLog(kLogSummary, "%s direction=%d score=%d margin=%f lines=%d/%d", kName, out.direction,
           out.best_score, double(out.best_margin), out.lines_pos, out.lines_neg);
    return 0;
}

int32_t auto_page_direction_detection_Helvo1(EngineSet* engines, uint8_t* page, const uint8_t*, int32_t width,
                                             int32_t height, int32_t rowBytes, int32_t resolution,
                                             int32_t* direction, int32_t* bestScore, float* bestMargin,
                                             uint32_t*, const char*, const char*, int32_t* horizontalClass,
                                             int32_t* verticalClass) {
    AD_OUTPUT out{};
    out.direction = -1;
    out.group_pos = out.group_neg = -1;
    int32_t status = -1;
    if (engines != nullptr && page != nullptr && width >= 1 && height >= 1) {
        try {
            PageRun steps(*engines, page, width, height, rowBytes, resolution);
            status = RunDetection(steps, out);
        } catch (const std::bad_alloc&) {
            status = kNoMemory;
        }
    }
    if (direction != nullptr) *direction = out.direction;
    if (bestScore != nullptr) *bestScore = out.best_score;
    if (bestMargin != nullptr) *bestMargin = out.best_margin;
    if (horizontalClass != nullptr) *horizontalClass = out.group_pos;
    if (verticalClass != nullptr) *verticalClass = out.group_neg;
    return status;
}

} // namespace tryzarn
