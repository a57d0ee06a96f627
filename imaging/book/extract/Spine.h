// The spine between the two pages: one point on the traced top edge and one on the bottom edge.
#pragma once

#include "qv/book/libdewarp.h"

#include <vector>

namespace dewarp {

// result: in, the default indices; out, the index of the spine point in the top and in the bottom list.
// A grey image (colour false) uses the darkest line; a colour one the edge evidence, `outer` on the
// outer-boundary pass.
int get_spine(const unsigned char* image, int width, int height, bool colour, const tagPOINT* top,
              int topCount, const tagPOINT* bottom, int bottomCount, int result[2], bool outer);

class CSpine {
public:
    CSpine();
    int DetectSpine(int width, int height, const unsigned char* image, int topCount, const tagPOINT* top,
                    int bottomCount, const tagPOINT* bottom, int result[2]);
    int DetectSpineOuter2(int width, int height, const unsigned char* image, int topCount,
                          const tagPOINT* top, int bottomCount, const tagPOINT* bottom, int result[2]);
    int DetectSpineGray(int width, int height, const unsigned char* image, int topCount, const tagPOINT* top,
                        int bottomCount, const tagPOINT* bottom, int result[2]);

    // Spine ends at full resolution: top x, bottom x, top y, bottom y.
    const int* spine() const { return m_result; }

    static void Gradient(int w, int h, const unsigned char* grey, unsigned char* horizontalEdges,
                         unsigned char* verticalEdges);
    static void GrayToBinary(int w, int h, unsigned char* image);
    bool UseStepEdge(int x0, int x1, int* low, int* high) const;

private:
    void fillTables(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount, bool reduced,
                    bool byFullX);
    void CoarseSpine(int w, int h, const unsigned char* edges, const unsigned char* gradient);
    double TopBoundarySkew(int w, int h, const unsigned char* edges) const;
    int GetCorrespondTopPnt(double slope, int bottomX) const;
    void RefineSpine(int width, int height, const unsigned char* image, int topX, int bottomX, bool outer);
    void writeResult(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount,
                     int result[2]) const;

    int m_reduction = 1;
    int m_topFirst = 0, m_topSpine = 0, m_topLast = 0, m_bottomFirst = 0, m_bottomSpine = 0, m_bottomLast = 0;
    std::vector<int> m_topReduced, m_bottomReduced, m_topFull, m_bottomFull;
    int m_result[4] = {};
    int m_topLastFull = 0, m_bottomLastFull = 0;
    int m_topFirstFull = 0, m_bottomFirstFull = 0;
};

} // namespace dewarp
