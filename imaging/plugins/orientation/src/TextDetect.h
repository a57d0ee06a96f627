// The boosted text detector: a cascade of decision trees over box features of four gradient-direction
// maps, slid along a line scaled to the model's window height.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn {

struct TDFeature {
    int32_t fileInts[7]; // box x, y, width, height at 2..5
    int32_t corners[7];  // top-left, top-right, bottom-left, bottom-right, width, height, area
    int32_t tableLength;
    int32_t other[5]; // the channel at 2
    std::vector<int32_t> table1, table2;
    int32_t x() const { return fileInts[2]; }
    int32_t y() const { return fileInts[3]; }
    int32_t w() const { return fileInts[4]; }
    int32_t h() const { return fileInts[5]; }
    int32_t channel() const { return other[2]; }
};

struct TDNode {
    int32_t feature;
    float threshold;
    int32_t left, right;
};

struct WEAKCLASSIFIER {
    int32_t unused = 0;
    std::vector<TDFeature> features;
    std::vector<TDNode> nodes;
    std::vector<float> leaves;
    float values[10] = {};
    float threshold() const { return values[1]; }
    float accept() const { return values[6]; }
    float reject() const { return values[8]; }
};

struct STRONGCLASSIFIER {
    int32_t unused = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    std::vector<WEAKCLASSIFIER> stages;
};

struct TDWindow {
    int32_t left, right, one, bottom;
    float score;
};

// Reads "<folder>/model.dat"; null (logged) when it is missing, truncated or inconsistent.
std::unique_ptr<STRONGCLASSIFIER> LoadTextDetector(const std::string& folder);
// The same from the model's bytes.
std::unique_ptr<STRONGCLASSIFIER> ParseTextDetector(const std::vector<uint8_t>& bytes);

void GenIntMap(const uint8_t* pixels, int width, int height, int32_t* sums, int64_t* squares);
void GenGradMap(const uint8_t* pixels, int width, int height, float* maps[4], int channels);

// The window results along a `width` × `height` strip; empty with `count` 0 when the strip is not
// wider than a window.
std::vector<TDWindow> TextDetection(const STRONGCLASSIFIER& model, const uint8_t* pixels, int width,
                                    int height, int& count, float& meanContrast);

} // namespace zarn

#include "TextLine.h"

namespace zarn {

// The core band of a line box on the page (rows, or columns for a vertical line, whose darkness is
// above the mean, trimmed by at most a sixth of the thickness and one more on each side).
int GetCentLine(const uint8_t* page, int step, int height, tagRECT box, tagRECT& core, int vertical);

// Scores each line (box in pages decimated by `rate`) with the detector on its core band widened by a
// quarter, cut out and scaled to 18 rows: mean window score, windows above 0.5, window count, contrast.
int TextureAnalysis(const STRONGCLASSIFIER& detector, const uint8_t* page, int width, int height,
                    TEXTLINE* const* lines, int count, int rate, int vertical);

} // namespace zarn
