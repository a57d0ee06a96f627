// The ruled-surface dewarp of one spread: rulings matched between the top and bottom edges through each
// page's vanishing point, their foreshortening measured through a homography, and the image resampled
// column by column along them.
#pragma once

#include "qv/book/libdewarp.h"

#include <vector>

namespace dewarp {

struct DEWARP {
    double x[6];
    double y[6];
    double top[LIBDEWARP_MAX_SAMPLES];
    double bottom[LIBDEWARP_MAX_SAMPLES];
    tagOUTPUT_CORNERS corners;
    double reserved;
};

struct Pt {
    double x = 0, y = 0;
};

class CDewarp {
public:
    // Fills dewarp.corners and the packed target (3 x width bytes a row with colour, width without).
    // Returns kDone, or kBadArgument with the target untouched when the geometry cannot be resampled
    // (a ruling of no length, a page of under two rows, more rulings than the records carry).
    int DewarpBook(DEWARP& dewarp, int width, int height, const unsigned char* source, unsigned char* target,
                   bool colour);

    int MatchPaths(const double* top, const double* bottom, Pt topStart, Pt bottomStart, Pt topEnd,
                   Pt bottomEnd, Pt vp, Pt* topOut, Pt* bottomOut, int room) const;
    static bool Homography(const Pt source[4], const Pt target[4], double H[9]);
    static void EigJcb(int n, double* a, double* vectors, double tolerance, int limit);

    int nLeft() const { return m_nLeft; }
    int nRight() const { return m_nRight; }
    const std::vector<double>& stretch() const { return m_stretch; }

private:
    bool LineLengths(int n, double h);
    void EstimateAspectRatio(int imageHeight, int J);
    void RemoveCenterLines(std::vector<double>& w) const;
    double widthElement(int imageHeight, int i) const;

    Pt P[6];
    Pt m_vpLeft, m_vpRight;
    int m_nLeft = 0, m_nRight = 0;
    std::vector<Pt> m_top, m_bottom;
    std::vector<double> m_stretch;
    double m_aspectLeft = 0, m_aspectRight = 0;
};

} // namespace dewarp
