// Script identification of one text-line image: binarisation, noise removal, crop, normalisation to 24
// rows, the configured feature family and the model's classifier.
#pragma once

#include "LangModel.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tryzarn {

// The class of an 8-bit line image (rows `width` bytes long) under `model`; −1 from the template
// classifier when no template lies within its start distance, 0 when memory runs out.
int32_t LanguageIdentify(const uint8_t* image, int32_t width, int32_t height, const LangModel* model);

// The feature vector of a line under a feature configuration (its configured length; all zeros when no
// component is left after noise removal). False when memory runs out.
bool LineFeat(const uint8_t* image, int32_t width, int32_t height, const int32_t featType[18],
              std::vector<float>& feature);

// The number of values the configured family writes; −1 for a family or parameter out of range.
int64_t FeatureFamilyLength(const int32_t featType[18]);

namespace lang {

struct SRect {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool keep = true;
};

// The threshold of the middle band and the binary image (255 above it, 0 elsewhere).
int Binarize(const uint8_t* grey, int w, int h, std::vector<uint8_t>& out);
// Removes noise components in place; true when at least one component is kept.
bool NoiseRemoval(std::vector<uint8_t>& bin, int w, int h);
// Components of the binary image (its border turned to background): widened rectangles and a label a
// pixel (−1 background).
void RegionExtract(std::vector<uint8_t>& bin, int w, int h, std::vector<SRect>& rects,
                   std::vector<int>& labels);
bool IsNoise(const SRect& r, int h);
// The text segments of a binary image, as (first, last) columns.
std::vector<std::pair<int, int>> WhiteSpaceDetect(const uint8_t* bin, int w, int h, int lineHeight);
// Crops both images to the ink rows and joins the text segments side by side.
void ImageCrop(const uint8_t* grey, const uint8_t* bin, int w, int h, std::vector<uint8_t>& greyOut,
               std::vector<uint8_t>& binOut, int& cw, int& ch);
// A binary image resized to 24 rows (width out), re-thresholded at 128.
std::vector<uint8_t> BinImageResize(const uint8_t* src, int sw, int sh, int& w);
std::vector<uint8_t> ImageResize(const uint8_t* src, int sw, int sh, int& w);

void VerticalCutFeat(const uint8_t* img, int w, int h, int bins, float* out);
void ProfileFeat(const uint8_t* img, int w, int h, int bins, float* out);
void ProfileMoment(const uint8_t* img, int w, int h, int bins, int moments, float* out);
void LBPCodeMap(const uint8_t* img, int w, int h, int scale, std::vector<int>& codes);
void LBPFeat(const uint8_t* img, int w, int h, int codes, int bands, int scales, float* out);
int GLCMCode(uint8_t p, uint8_t q);
void GLCMMap(const uint8_t* img, int w, int h, int distance, int direction, std::vector<int>& codes);
void GLCMFeat(const uint8_t* img, int w, int h, int codes, int bands, int distances, int directions,
              float* out);
void HorRunLengthHist(const uint8_t* img, int w, int h, int bands, int bins, float step, float* out);
void VerRunLengthHist(const uint8_t* img, int w, int h, int bands, int bins, float step, float* out);

int32_t TemplateClassify(const float* x, int32_t NC, int32_t N, int32_t T, const float* templates);
int32_t SLNNClassify(const float* x, int32_t N, int32_t NC, const float* weights, float* work);
int32_t MLPClassify(const float* x, int32_t NC, const LangModel& network);

} // namespace lang

} // namespace tryzarn
