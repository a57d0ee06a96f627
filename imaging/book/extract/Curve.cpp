// The page edge curves of a book model: fitting, bounding and the raised-page test.
#include "Curve.h"
#include "Frame.h"
#include "Model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dewarp {

bool SolveLinearSystem(int n, double** a, const double* b, double* x) {
    if (n < 1 || a == nullptr || b == nullptr || x == nullptr) DEWARP_PARAM_ERROR();
    std::vector<double> L(static_cast<size_t>(n) * n, 0.0), y(static_cast<size_t>(n));
    auto l = [&](int i, int j) -> double& { return L[size_t(i) * n + j]; };
    for (int j = 0; j < n; ++j) {
        double d = a[j][j];
        for (int k = 0; k < j; ++k)
            d -= l(j, k) * l(j, k);
        if (!(d > 0)) return false;
        l(j, j) = std::sqrt(d);
        for (int i = j + 1; i < n; ++i) {
            double s = a[i][j];
            for (int k = 0; k < j; ++k)
                s -= l(i, k) * l(j, k);
            l(i, j) = s / l(j, j);
        }
    }
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k)
            s -= l(i, k) * y[size_t(k)];
        y[size_t(i)] = s / l(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = y[size_t(i)];
        for (int k = i + 1; k < n; ++k)
            s -= l(k, i) * x[k];
        x[i] = s / l(i, i);
    }
    return true;
}

void PolyFitting(int n, const int* path, double* curve, int height, bool left, bool constrained,
                 int matchedCount, const int* matched, int pageMode) {
    if (n < 1 || path == nullptr || curve == nullptr) return;
    int ymin = 10000, ymax = 0;
    for (int i = 0; i < n; ++i) {
        ymin = std::min(ymin, path[i]);
        ymax = std::max(ymax, path[i]);
    }
    if (ymin == ymax) {
        std::fill(curve, curve + n, double(ymax));
        return;
    }
    const int K = iniInt("CRV_FIT_ORD");
    const int cornerWeight = iniInt("CRV_CON_WEI_CP"), pointWeight = iniInt("CRV_CON_WEI_AD");
    std::vector<double> weight(static_cast<size_t>(n), 1.0), t(static_cast<size_t>(n)),
        z(static_cast<size_t>(n));
    if (pageMode == 0 && constrained) weight[left ? 0 : size_t(n - 1)] += cornerWeight;
    if (constrained && matched != nullptr)
        for (int k = 0; k < matchedCount; ++k)
            if (matched[k] >= 0 && matched[k] < n) weight[size_t(matched[k])] += pointWeight;
    for (int i = 0; i < n; ++i) {
        double u = (i + 0.5) / n;
        if (pageMode == 0) {
            if (left) u = 1 - u;
            u = (1 - std::exp(-2 * u)) / 0.8646647167633873;
        }
        t[size_t(i)] = u;
        z[size_t(i)] = double(path[i] - ymin) / double(ymax - ymin);
    }
    const int m = K + 1;
    std::vector<double> rows(static_cast<size_t>(m) * m, 0.0), rhs(static_cast<size_t>(m), 0.0),
        coef(static_cast<size_t>(m), 0.0), powers(static_cast<size_t>(m));
    for (int i = 0; i < n; ++i) {
        double p = 1;
        for (int k = 0; k < m; ++k, p *= t[size_t(i)])
            powers[size_t(k)] = p;
        for (int r = 0; r < m; ++r) {
            rhs[size_t(r)] += weight[size_t(i)] * powers[size_t(r)] * z[size_t(i)];
            for (int c = 0; c < m; ++c)
                rows[size_t(r) * m + c] += weight[size_t(i)] * powers[size_t(r)] * powers[size_t(c)];
        }
    }
    std::vector<double*> matrix(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r)
        matrix[size_t(r)] = &rows[size_t(r) * m];
    // Too few distinct samples for the order: the path stays as it was traced.
    const bool solved = SolveLinearSystem(m, matrix.data(), rhs.data(), coef.data());
    for (int i = 0; i < n; ++i) {
        double v = double(path[i]);
        if (solved) {
            double p = 1, fz = 0;
            for (int k = 0; k < m; ++k, p *= t[size_t(i)])
                fz += coef[size_t(k)] * p;
            v = fz * (ymax - ymin) + ymin;
        }
        curve[i] = std::clamp(v, 0.0, double(height - 2));
    }
}

void BoundCurve(int height, int n, double* curve) {
    for (int i = 0; i < n; ++i)
        if (curve[i] > height - 2) curve[i] = height - 2;
}

bool PageIsRaised(int n, const int* path, double ratio) {
    if (path == nullptr || n < iniInt("CRV_CRV_RAI_W_MIN")) return false;
    int excess = 0;
    for (int i = 0; i < n; ++i) {
        const int chord = path[0] + int(int64_t(i) * (path[n - 1] - path[0]) / (n - 1));
        excess = std::max(excess, path[i] - chord);
    }
    return excess > n * ratio;
}

void model_smooth(tagBOOK_MODEL* model, const tagBOK_CRR_PRM* /*prm*/, int width, int height) {
    LibdewarpProfile profile("model_smooth");
    if (model == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    for (int k = 0; k < 4; ++k)
        if (!CheckCurve(height, model->iCurveLen[k], model->pCurveY[k]))
            DEWARP_THROW(kDetectionFailed, "invalid points of curve. ");
    for (int k = 0; k < 4; ++k) {
        const int n = model->iCurveLen[k];
        if (n < 1) continue;
        std::vector<int> path(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            path[size_t(i)] = int(std::lround(model->pCurveY[k][i]));
        PolyFitting(n, path.data(), model->pCurveY[k], height, k == 0 || k == 2, false, 0, nullptr, 0);
    }
    // The points at the curves' ends; each spine point between the two curves that meet there.
    auto first = [&](int k) { return model->pCurveY[k][0]; };
    auto last = [&](int k) { return model->pCurveY[k][model->iCurveLen[k] - 1]; };
    const int curveOf[6] = {0, 0, 1, 2, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const int k = curveOf[i];
        if (model->iCurveLen[k] < 1) continue;
        const bool end = i == 1 || i == 4;
        const bool start = i == 0 || i == 3;
        const double* xs = model->pCurveX[k];
        model->iPointX[i] = int(std::lround(start ? xs[0] : xs[model->iCurveLen[k] - 1]));
        double y = start ? first(k) : last(k);
        if (end && model->iCurveLen[k + 1] > 0) y = 0.5 * (last(k) + first(k + 1));
        model->iPointY[i] = int(std::lround(y));
    }
}

} // namespace dewarp
