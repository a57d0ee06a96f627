// Straight and cut-sheet models, curve range tests and the model plausibility checks.
#include "Model.h"
#include "Frame.h"

#include <cstdlib>

namespace dewarp {

namespace {

constexpr int kCurveEnds[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};

void straightCurve(tagBOOK_MODEL* m, int k) {
    const int a = kCurveEnds[k][0], b = kCurveEnds[k][1];
    const int count = m->iPointX[b] - m->iPointX[a] + 1;
    m->iCurveLen[k] = count;
    const double step = double(m->iPointY[b] - m->iPointY[a]) / count;
    for (int i = 0; i < count; ++i) {
        m->pCurveX[k][i] = m->iPointX[a] + i;
        m->pCurveY[k][i] = m->iPointY[a] + step * i;
    }
}

} // namespace

int init_book_model_from_4_corner(int width, int height, const tagPOINT c[4], tagBOOK_MODEL* m) {
    if (width <= 0 || height <= 0 || m == nullptr || c == nullptr) DEWARP_PARAM_ERROR();
    for (int k = 0; k < 4; ++k)
        if (m->pCurveX[k] == nullptr || m->pCurveY[k] == nullptr) DEWARP_PARAM_ERROR();
    for (int i = 0; i < 4; ++i)
        if (c[i].x < 0 || c[i].x >= width || c[i].y < 0 || c[i].y >= height) return kInvalidCorners;
    if (c[0].x > c[1].x || c[2].x > c[3].x || c[0].y > c[2].y || c[1].y > c[3].y) return kInvalidCorners;
    m->iPointX[0] = int32_t(c[0].x);
    m->iPointY[0] = int32_t(c[0].y);
    m->iPointX[2] = int32_t(c[1].x);
    m->iPointY[2] = int32_t(c[1].y);
    m->iPointX[3] = int32_t(c[2].x);
    m->iPointY[3] = int32_t(c[2].y);
    m->iPointX[5] = int32_t(c[3].x);
    m->iPointY[5] = int32_t(c[3].y);
    m->iPointX[1] = int32_t((c[0].x + c[1].x) / 2);
    m->iPointY[1] = int32_t((c[0].y + c[1].y) / 2);
    m->iPointX[4] = int32_t((c[2].x + c[3].x) / 2);
    m->iPointY[4] = int32_t((c[2].y + c[3].y) / 2);
    for (int k = 0; k < 4; ++k) {
        straightCurve(m, k);
        m->bCurveFlag[k] = true;
    }
    return kDone;
}

void InitCutPaperModel(int width, int height, tagBOOK_MODEL* m) {
    const int32_t xs[6] = {0, width - 1, width - 1, 0, width - 1, width - 1};
    const int32_t ys[6] = {0, 0, 0, height - 1, height - 1, height - 1};
    for (int i = 0; i < 6; ++i) {
        m->iPointX[i] = xs[i];
        m->iPointY[i] = ys[i];
    }
    m->iCurveLen[0] = width;
    m->iCurveLen[1] = 1;
    m->iCurveLen[2] = width;
    m->iCurveLen[3] = 1;
    for (int i = 0; i < width; ++i) {
        m->pCurveX[0][i] = i;
        m->pCurveY[0][i] = 1.0;
        m->pCurveX[2][i] = i;
        m->pCurveY[2][i] = height - 1;
    }
    m->pCurveX[1][0] = width - 1;
    m->pCurveY[1][0] = 1.0;
    m->pCurveX[3][0] = width - 1;
    m->pCurveY[3][0] = height - 1;
}

bool CheckCurve(int height, int n, const double* y) {
    if (n < 1) return true;
    if (y == nullptr) return false;
    for (int i = 0; i < n; ++i)
        if (!(y[i] >= 0 && y[i] <= height - 2)) return false;
    return true;
}

bool CheckCurveV2(int height, int n, const double* y) {
    if (n < 1) return true;
    if (y == nullptr) return false;
    for (int i = 0; i < n; ++i)
        if (!(y[i] >= 0 && y[i] <= height - 1)) return false;
    return true;
}

bool pointsInside(const tagBOOK_MODEL& m, int width, int height) {
    for (int i = 0; i < 6; ++i)
        if (uint32_t(m.iPointX[i]) >= uint32_t(width) || uint32_t(m.iPointY[i]) >= uint32_t(height))
            return false;
    return true;
}

bool lengthsAgree(const tagBOOK_MODEL& m, int pageMode) {
    const int32_t* x = m.iPointX;
    if (pageMode == 1) return m.iCurveLen[0] == x[1] - x[0] + 1 && m.iCurveLen[2] == x[4] - x[3] + 1;
    if (pageMode == 0)
        return m.iCurveLen[0] == x[1] - x[0] + 1 && m.iCurveLen[1] == x[2] - x[1] + 1 &&
               m.iCurveLen[2] == x[4] - x[3] + 1 && m.iCurveLen[3] == x[5] - x[4] + 1;
    return true;
}

int SignedArea(int xp, int yp, int xq, int yq, int xr, int yr) {
    return (yr - yp) * (xq - xp) + (yp - yq) * (xr - xp);
}

namespace {

struct Edge {
    int n;
    const double* x;
    const double* y;
};

Edge edgeOf(const tagBOOK_MODEL& m, int k) {
    return {m.iCurveLen[k], m.pCurveX[k], m.pCurveY[k]};
}

bool sideConditions(const int32_t* x, const int32_t* y, int pageMode) {
    auto A = [&](int p, int q, int r) { return SignedArea(x[p], y[p], x[q], y[q], x[r], y[r]); };
    for (int i : {0, 3})
        if (!(A(i, 1, 4) > 0)) return false;
    for (int i : {1, 4}) {
        if (!(A(i, 0, 3) < 0)) return false;
        if (pageMode == 0 && !(A(i, 2, 5) > 0)) return false;
    }
    if (pageMode == 0)
        for (int i : {2, 5})
            if (!(A(i, 1, 4) < 0)) return false;
    return true;
}

bool curveOneSide(const Edge& t, const Edge& b) {
    if (t.n < 1 || b.n < 1 || t.x == nullptr || b.x == nullptr || t.y == nullptr || b.y == nullptr)
        return false;
    const int ts = int(t.x[0]), te = int(t.x[t.n - 1]);
    const int bs = int(b.x[0]), be = int(b.x[b.n - 1]);
    const int s = std::max(ts, bs), e = std::min(te, be);
    if (e < s) return true;
    int it = -1, ib = -1;
    for (int i = 0; i < t.n && it < 0; ++i)
        if (t.x[i] == s) it = i;
    for (int i = 0; i < b.n && ib < 0; ++i)
        if (b.x[i] == s) ib = i;
    if (it < 0 || ib < 0) return false;
    const int span = e - s + 1;
    if (it + span > t.n || ib + span > b.n) return false;
    for (int i = 0; i < span; ++i)
        if (!(int(t.y[it + i]) < int(b.y[ib + i]))) return false;
    auto chordArea = [](const Edge& c, int px, int py) {
        return SignedArea(px, py, int(c.x[0]), int(c.y[0]), int(c.x[c.n - 1]), int(c.y[c.n - 1]));
    };
    bool result = true;
    if (ts < bs) {
        for (int i = 0; i < it && result; ++i)
            if (!(chordArea(b, int(t.x[i]), int(t.y[i])) < 0)) result = false;
    } else if (bs < ts) {
        for (int i = 0; i < ib && result; ++i)
            if (!(chordArea(t, int(b.x[i]), int(b.y[i])) > 0)) result = false;
    }
    if (!result) return false;
    if (te > be) {
        for (int i = it + span; i < t.n && result; ++i)
            if (!(chordArea(b, int(t.x[i]), int(t.y[i])) < 0)) result = false;
    } else if (be > te) {
        for (int i = ib + span; i < b.n && result; ++i)
            if (!(chordArea(t, int(b.x[i]), int(b.y[i])) > 0)) result = false;
    }
    return result;
}

} // namespace

bool check_bookmodel(const tagBOOK_MODEL* m, int width, int height, int /*resolution*/, int pageMode) {
    if (m == nullptr) return false;
    const int32_t* x = m->iPointX;
    const int32_t* y = m->iPointY;
    const bool two = pageMode != 1;
    const int used[6] = {0, 1, 3, 4, 2, 5};
    const int count = two ? 6 : 4;
    for (int a = 0; a < count; ++a) {
        const int i = used[a];
        if (x[i] < 0 || x[i] >= width || y[i] < 0 || y[i] >= height) return false;
        for (int c = a + 1; c < count; ++c)
            if (x[i] == x[used[c]] && y[i] == y[used[c]]) return false;
    }
    if (two ? !(x[0] < x[1] && x[1] < x[2] && x[3] < x[4] && x[4] < x[5]) : !(x[0] < x[1] && x[3] < x[4]))
        return false;
    if (!sideConditions(x, y, two ? 0 : 1)) return false;
    if (!curveOneSide(edgeOf(*m, 0), edgeOf(*m, 2))) return false;
    if (two && !(curveOneSide(edgeOf(*m, 1), edgeOf(*m, 3)) && curveOneSide(edgeOf(*m, 0), edgeOf(*m, 3)) &&
                 curveOneSide(edgeOf(*m, 1), edgeOf(*m, 2))))
        return false;
    return true;
}

} // namespace dewarp
