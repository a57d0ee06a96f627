// Paper-edge detection in colour scans: where the paper's left and right edges run, one x position
// per row, found on 8 x 8 blocks walked inward from the image's side.
#pragma once

#include "Fybmp.h"

#include <vector>

namespace sheetjoin {

// The class has no data members and its methods are const, so block statistics, edge points and
// row positions pass from one step to the next only through the pointer parameters that the caller
// supplies.
class TRIMMINGPAPER {
public:
    // The values are separate bits, but the methods below take one side at a time; joining two
    // with | gives a plain int, which does not convert back to this type without a cast.
    enum EDGELOCATION { LEFT = 1, TOP = 2, RIGHT = 4, BOTTOM = 8 };

    // All members start at zero, so a record that was never filled reads like the statistics of an
    // evenly black area and cannot be told from it by its values.
    struct HSVSTATS {
        double hue = 0, hueDev = 0, sat = 0, satDev = 0, val = 0, valDev = 0;
    };
    struct RGBSTATS {
        double meanR = 0, devR = 0, meanG = 0, devG = 0, meanB = 0, devB = 0;
    };

    void Rgb2Hsv(double* h, double* s, double* v, int r, int g, int b) const;
    // The hue and HSV statistics over a rectangle return a bool, unlike the RGB ones, so a caller
    // has a result to test before relying on the outputs.
    bool HueStatisticsInRect(const FYBMP24& image, const RECTANGLE& rect, double* mean, double* largest,
                             double* smallest, double* deviation) const;
    bool HsvStatisticsInRect(const FYBMP24& image, const RECTANGLE& rect, HSVSTATS* out) const;
    void RgbStatisticsInRect(const FYBMP24& image, const RECTANGLE& rect, int threshold, RGBSTATS* out) const;
    void RgbStatisticsInRectVertical(const FYBMP24& image, const RECTANGLE& rect, RGBSTATS* out) const;
    void RgbStatisticsInRectBasedOnVertical(const FYBMP24& image, const RECTANGLE& rect, double* mean,
                                            double* deviation, double* channelDeviation,
                                            double* deviationAgain, std::vector<int>* columns) const;
    void RgbStatisticsInRect_Diff(const FYBMP24& image, const RECTANGLE& rect, double* mean,
                                  double* deviation) const;
    void HueStatisticsInScanBackground(const FYBMP24& image, double* mean, double* largest, double* smallest,
                                       double* deviation) const;
    void HsvStatisticsInScanBackground(const FYBMP24& image, EDGELOCATION side, HSVSTATS* out) const;
    void CalcOtsuThre(double* threshold, const std::vector<double>& values) const;
    void SearchEdgePointInRect(tagPOINT* point, const FYBMP24& image, const RECTANGLE& rect, double refHue,
                               EDGELOCATION side, bool useValue, double refValue) const;
    void DetectPaperEdge(std::vector<tagPOINT>* points, int* notFound, const FYBMP24& image,
                         EDGELOCATION side) const;
    void DetectPaperEdge_Raven(std::vector<tagPOINT>* points, int* notFound, const FYBMP24& image,
                               EDGELOCATION side) const;
    // Points are found on blocks and can be fewer than the image's rows, so the height is passed
    // separately.
    void InterpolateLREdgePoint(std::vector<int32_t>* rows, const std::vector<tagPOINT>& points,
                                int height) const;
    void DetectLeftRightPaperEdge(std::vector<int32_t>* left, std::vector<int32_t>* right,
                                  const FYBMP24& image, int mode) const;
    // Takes the image by non-const pointer, so the caller's own pixels can change; the detection
    // methods take theirs by const reference.
    void PaintTriangleAppearedByQuvindraRotationCorrection(FYBMP24* image) const;
    // Not part of the detection flow. Its two working images are written to the logs folder only
    // when `writeDebugImages` is set.
    void RefinePaperEdge(std::vector<int32_t>* out, const std::vector<int32_t>& edges, FYBMP24* image,
                         bool leftSide, bool writeDebugImages = false) const;

private:
    void SmoothAndShift(std::vector<tagPOINT>* points, int width, EDGELOCATION side) const;
};

} // namespace sheetjoin
