// Picture records and plain pixel utilities of the date-imprint analyser. A plane is an 8-bit array
// of width x height bytes without padding; the 3 x 3 operations write only the interior of their
// destination. The filters and converters trust their callers' plane sizes.
#pragma once

#include <cstdint>
#include <cstdio>

namespace cv {
// Only references to cv::Mat appear below, so an incomplete type is enough and including this
// header does not pull in OpenCV.
class Mat;
}

namespace photo {

// Pixel (x, y) sits at index y * width + x in each plane. The record starts with zero sizes and
// null planes, so code that receives one must check the planes before reading them.
struct _Picture {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* red = nullptr;
    uint8_t* green = nullptr;
    uint8_t* blue = nullptr;
    // image2Picture allocates this at the size of the colour planes but does not fill it, so its
    // bytes are undefined until something writes them.
    uint8_t* work = nullptr;
};

// Picture2image reads only the picture pointer and ignores the box. The corners start at -1, which
// is no pixel position.
struct CutPicture {
    _Picture* picture = nullptr;
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};

struct LabelData {
    int32_t* label = nullptr;
    int32_t* minX = nullptr;
    int32_t* minY = nullptr;
    int32_t* maxX = nullptr;
    int32_t* maxY = nullptr;
};

struct _HSVPic {
    int32_t width = 0;
    int32_t height = 0;
    float* hue = nullptr;
    float* saturation = nullptr;
    float* value = nullptr;
};

// Unlike the records above, this one has no default values: a plain local or a malloc'ed table
// holds undefined fields until each is set.
struct RecognizeDigit {
    int8_t digit;
    int32_t left, top, right, bottom, votes, score;
};

// Also without default values, so all seven slots of the four arrays have to be filled before they
// are read.
struct RecognizeDate {
    int8_t digit[7];
    int32_t left[7];
    int32_t right[7];
    int32_t votes[7];
};

// Records and digit tables.
_Picture* newPicture();
// The planes made by image2Picture come from malloc, so they need free, not delete. After a partly
// failed allocation that function calls this with some planes still null.
void deletePicture(_Picture* picture);
CutPicture* newCutPicture();
void deleteCutPicture(CutPicture* cut);
LabelData* newLabelData();
void deleteLabelData(LabelData* data);
_HSVPic* newHSVPic(int32_t width, int32_t height);
void deleteHSVPic(_HSVPic* pic);
// Both the table pointer and the capacity are passed by address, so either can change; do not keep
// an older copy of the pointer across the call.
int extendDigitArray(RecognizeDigit** table, int* capacity);
void dateSortByXPosition_(RecognizeDigit* table, int count);
void shiftArray_(RecognizeDigit* table, int* count, int index);
inline void dateSortByXPosition(RecognizeDigit* table, int count) {
    dateSortByXPosition_(table, count);
}
inline void shiftArray(RecognizeDigit* table, int* count, int index) {
    shiftArray_(table, count, index);
}

// Little-endian BMP files.
_Picture* putBmp(FILE* file, _Picture* picture);
void putBmpDebug(FILE* file, const uint8_t* rows, int32_t width, int32_t height);
void debugFile(const uint8_t* plane, int32_t width, int32_t height, const char* path);

// Labelling and boxes.
int getLabeling(uint8_t* labels, const uint8_t* source, int32_t width, int32_t height);
int lookupTableAdjust(const int* table, int label);
// Labels are stored in 8 bits, so one plane can tell at most 255 non-zero labels apart.
int getLabeling8Neighbor(uint8_t* labels, const uint8_t* source, int32_t width, int32_t height);
void labelset(uint8_t* labels, int32_t x, int32_t y, int32_t width, int32_t height, int label);
LabelData* label2Position(const uint8_t* labels, int count, int32_t width, int32_t height);
int label2Position_update(LabelData* data, const uint8_t* labels, int count, int32_t width, int32_t height);
int margeLabel(LabelData* out, const LabelData* in, int count, int distance, int widthLimit, int heightLimit);
void bubbleSort(LabelData* data, int count);

// Filters, morphology and grey levels.
void smoothingByMoveAvg(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void smoothingByMedian(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
// The array parameter is really a pointer to the caller's nine bytes, not a copy, and it is not
// const.
uint8_t median_value(uint8_t nine[9]);
void unsharpByLaplacian(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height, float factor);
void unsharpByMoveAvg(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void erosion(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void dilation(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void dilationBlack(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void opening(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void negaPosiReverse(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void noiseClear(uint8_t* plane, int32_t width, int32_t height);
int gray2Binary(uint8_t* dst, const uint8_t* src, int64_t count, int threshold);
void RGB2Y(uint8_t* dst, const _Picture* picture);

// Thresholds.
int getThresholdByMode(const uint8_t* plane, int32_t width, int32_t height);
int getThresholdByPTile(const uint8_t* plane, int32_t width, int32_t height);
int getThresholdByDiscriminantAnalysis(const uint8_t* plane, int32_t width, int32_t height);
void hsv2Threshold(int* p, int* q, int* r, const _HSVPic* hsv, int hueRange);
int getThresholdByHSVHistogram(int th[6], const _Picture* picture);

// Colour and matrices.
void RGBtoHSV(_HSVPic* hsv, const _Picture* picture);
void rotateImage(cv::Mat& image, int angle);
// The caller owns the result and releases it with deletePicture. Null means that memory ran out.
_Picture* image2Picture(const cv::Mat& image);
void Picture2image(const CutPicture* cut, cv::Mat& image);

} // namespace photo
