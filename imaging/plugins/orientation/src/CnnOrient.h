// The flat surface through which the orientation detector uses its networks: loading a model into an
// engine, cutting a line image into network-sized patches and voting over one or two engines.
#pragma once

#include "Cnn.h"
#include "TextLine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zarn {

struct CnnEngine {
    std::unique_ptr<cnn::Classifier> classifier;
    int32_t height = 0;
    int32_t width = 0;
    int32_t votes = 0;
};

// An 8-bit one-channel image or a view into one.
struct ByteImage {
    const uint8_t* data = nullptr;
    int32_t rows = 0, cols = 0, step = 0;
};

// A patch ready for the network: `width` × `height` floats, the patch mean taken off.
struct Patch {
    int32_t width = 0, height = 0;
    std::vector<float> values;
};

// Loads "<format with directory>" with the weights in "<directory>/model/weights"; null (logged) when
// a file is missing or the model is broken.
CnnEngine* VESKCNN_Init(const char* directory, const char* format);
void VESKCNN_Release(CnnEngine* engine);
int VESKCNN_script_orientation(CnnEngine* engine, CnnEngine* second, const uint8_t* pixels, int width,
                               int height, tagRECT box, int& category, int& direction, float& confidence,
                               int offset, int patches);
int VESKCNN_script_orientation_squeezeimage(CnnEngine* engine, CnnEngine* second, const uint8_t* pixels,
                                            int width, int height, tagRECT box, int& category, int& direction,
                                            float& confidence, int offset, int patches, float squeeze);

std::vector<Patch> NormalizeTest(const ByteImage& line, int networkWidth, int networkHeight, int patches,
                                 int offset);
std::vector<Patch> NormalizeTest_Squeezeimage(const ByteImage& line, int networkWidth, int networkHeight,
                                              int patches, int offset, float squeeze);
void PredictByOffsetAndConfidence(CnnEngine* engine, CnnEngine* second, const std::vector<Patch>& patches,
                                  int& label, float& confidence, bool useSecond);
void ParseLabel(int label, int& category, int& direction);
// The label of the same class turned half round, for a network of `labelCount` outputs.
int CounterpartLabel(int label, int labelCount);

} // namespace zarn
