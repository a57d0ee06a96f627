// The active shape model of the page outline: loading the sections of "book.model", affine alignment,
// the distance of a shape from the shape space, the wave features of the page heights, and the checks.
#include "ShapeModel.h"
#include "CornerSearch.h"
#include "Curve.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace dewarp {

namespace {

// Lets a unique_ptr own the stream, so that the early returns in the loaders below close it too.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Asks the open descriptor, so the read position is not moved. The -1 on failure makes the size
// comparisons of the callers refuse the file.
int64_t fileSize(std::FILE* f) {
    struct stat st {};
    return fstat(fileno(f), &st) == 0 ? int64_t(st.st_size) : -1;
}

// A short read returns false but may already have filled part of out, so callers must discard the
// buffer on failure. A count of zero succeeds.
bool readDoubles(std::FILE* f, double* out, int64_t n) {
    return n >= 0 && std::fread(out, sizeof(double), size_t(n), f) == size_t(n);
}

void damaged(const std::string& path, const char* what) {
    // A damaged model counts as missing; say so once in the log.
    if (traceOn("LOG_MSG")) writeLog("book.model " + path + ": " + what);
}

} // namespace

// The file begins with four 32-bit section sizes, 16 bytes in all, followed by the sections in
// that order. Sizes of 100, 200, 300 and 400 with skip = 2 give a start of 316 and an end of 616.
// The returned stream stands at the start of the section and belongs to the caller, and sectionEnd
// is an absolute file position.
std::FILE* CASM::openSection(const std::string& path, int skip, int64_t* sectionEnd) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return nullptr;
    int32_t sizes[4];
    const int64_t total = fileSize(f);
    // The sum is taken in 64 bits, so large sizes cannot wrap around and appear to fit the file.
    if (std::fread(sizes, sizeof sizes, 1, f) != 1 || sizes[0] <= 0 || sizes[1] <= 0 || sizes[2] <= 0 ||
        sizes[3] <= 0 || 16 + int64_t(sizes[0]) + sizes[1] + sizes[2] + sizes[3] > total) {
        damaged(path, "header does not agree with the file");
        std::fclose(f);
        return nullptr;
    }
    // The member header changes only once the sizes have been validated.
    std::copy(sizes, sizes + 4, header);
    int64_t offset = 16;
    for (int i = 0; i < skip; ++i)
        offset += sizes[i];
    *sectionEnd = offset + sizes[skip];
    if (std::fseek(f, long(offset), SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// Loads section 0, whose shapes hold one x and one y per point, hence half as many points as
// dimensions.
int CASM::LoadInnerModelFromPath(const std::string& path) {
    int64_t end = 0;
    File f(openSection(path, 0, &end));
    if (!f) return kBadArgument;
    // Staying before the end of the section matters as well as reading successfully: a wrong count
    // inside the data could otherwise consume bytes of the next section.
    shapeModel = pca.LoadPCA(f.get(), 0) && std::ftell(f.get()) <= end;
    if (!shapeModel) {
        damaged(path, "inner section");
        pca.FreeMemory();
        return kBadArgument;
    }
    dimension = pca.nDim;
    pointCount = pca.nDim / 2;
    return kDone;
}

namespace {

// Shared by the two page sections, where the PCA data is followed by the two values of outerRange.
int loadOuter(CASM& m, const std::string& path, std::FILE* f, int64_t end) {
    m.shapeModel = m.pca.LoadPCA(f, 0) && readDoubles(f, m.outerRange, 2) && std::ftell(f) <= end;
    if (!m.shapeModel) {
        damaged(path, "page section");
        m.pca.FreeMemory();
        return kBadArgument;
    }
    m.dimension = m.pca.nDim;
    // The PCA describes one page, but pointCount is that of the whole book shape the pages are cut
    // from. With 44 dimensions a page has 22 points and the book 42, since both pages contain the
    // two spine points. CheckOuterBoundary relies on this relation.
    m.pointCount = m.pca.nDim - 2;
    return kDone;
}

} // namespace

// Section 1 holds the left page.
int CASM::LoadLeftOuterModelFromPath(const std::string& path) {
    int64_t end = 0;
    File f(openSection(path, 1, &end));
    return f ? loadOuter(*this, path, f.get(), end) : kBadArgument;
}

// Section 2 holds the right page.
int CASM::LoadRightOuterModelFromPath(const std::string& path) {
    int64_t end = 0;
    File f(openSection(path, 2, &end));
    return f ? loadOuter(*this, path, f.get(), end) : kBadArgument;
}

// Reads section 3: a 32-bit feature count k, k means, a k by k matrix and two range values. Once
// the section is open, waveModel is cleared and becomes true again only after a complete read.
int CASM::LoadWaveModelFromPath(const std::string& path) {
    int64_t end = 0;
    File f(openSection(path, 3, &end));
    if (!f) return kBadArgument;
    waveModel = false;
    int32_t k = 0;
    // The size is tested before anything is allocated, so a damaged count cannot request a huge
    // matrix. For k = 4 the doubles take 8 * (4 + 16 + 2) = 176 bytes.
    if (std::fread(&k, sizeof k, 1, f.get()) != 1 || k < 1 || k > 4096 ||
        std::ftell(f.get()) + 8 * (int64_t(k) + int64_t(k) * k + 2) > end) {
        damaged(path, "wave section");
        return kBadArgument;
    }
    // The values are read into locals and moved over at the end, so a short read does not leave
    // the members half replaced.
    std::vector<double> mean(static_cast<size_t>(k));
    std::vector<std::vector<double>> matrix(static_cast<size_t>(k),
                                            std::vector<double>(static_cast<size_t>(k)));
    bool ok = readDoubles(f.get(), mean.data(), k);
    for (auto& row : matrix)
        ok = ok && readDoubles(f.get(), row.data(), k);
    ok = ok && readDoubles(f.get(), waveRange, 2);
    if (!ok) return kBadArgument;
    waveFeatures = k;
    waveMean = std::move(mean);
    waveMatrix = std::move(matrix);
    // Each feature comes from a pair of points, so the shape passed to ShapeWaveDist has twice as
    // many points as there are features.
    waveCount = unsigned(2 * k);
    waveModel = true;
    return kDone;
}

// Reads a different layout from openSection: a header of three sizes, 12 bytes, with the wanted
// PCA in the second section. Here pointCount is half the dimension, unlike in loadOuter.
int CASM::LoadOuterModelFromPath(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return kBadArgument;
    int32_t sizes[3];
    if (std::fread(sizes, sizeof sizes, 1, f.get()) != 1 || sizes[0] <= 0 || sizes[1] <= 0 || sizes[2] <= 0 ||
        12 + int64_t(sizes[0]) + sizes[1] + sizes[2] > fileSize(f.get()) ||
        std::fseek(f.get(), long(12 + sizes[0]), SEEK_SET) != 0)
        return kBadArgument;
    shapeModel = pca.LoadPCA(f.get(), 0) && readDoubles(f.get(), outerRange, 2) &&
                 std::ftell(f.get()) <= 12 + int64_t(sizes[0]) + sizes[1];
    if (!shapeModel) return kBadArgument;
    dimension = pca.nDim;
    pointCount = pca.nDim / 2;
    return kDone;
}

// Reads a file that holds nothing but the PCA, so outerRange keeps its earlier values.
int CASM::LoadShapeModel(const std::string& path) {
    shapeModel = pca.LoadPCA(path, 0);
    if (!shapeModel) return kBadArgument;
    dimension = pca.nDim;
    pointCount = pca.nDim / 2;
    return kDone;
}

// Reads the file that TrainWaveModel writes, which has no range values after the matrix, so
// waveRange is not touched. Success returns the number of shape points, 2 * k, and failure returns
// 0, unlike the loaders that return kDone.
int CASM::LoadWaveModel(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return 0;
    int32_t k = 0;
    if (std::fread(&k, sizeof k, 1, f.get()) != 1 || k < 1 || k > 4096 ||
        4 + 8 * (int64_t(k) + int64_t(k) * k) > fileSize(f.get()))
        return 0;
    // The members are filled directly here, so a failed read leaves their former contents
    // overwritten.
    waveMean.assign(size_t(k), 0);
    waveMatrix.assign(size_t(k), std::vector<double>(size_t(k)));
    bool ok = readDoubles(f.get(), waveMean.data(), k);
    for (auto& row : waveMatrix)
        ok = ok && readDoubles(f.get(), row.data(), k);
    if (!ok) return 0;
    waveFeatures = k;
    waveCount = unsigned(2 * k);
    waveModel = true;
    return int(waveCount);
}

// Without a loaded shape model it returns -1 and leaves both outputs unwritten.
int CASM::GetOuterMseRange(double* first, double* second) const {
    if (!shapeModel) return -1;
    *first = outerRange[0];
    *second = outerRange[1];
    return 0;
}

int CASM::GetWaveMseRange(double* largest, double* smallest) const {
    if (!shapeModel) return -1;
    *largest = waveRange[0];
    *smallest = waveRange[1];
    return 0;
}

// Finds the affine map that carries shape 2 onto shape 1 with the least squared error. Callers
// therefore pass the target first and apply the result to the second shape. At least four points
// are required.
int CASM::AlignTwoShapes(const double* x1, const double* y1, const double* x2, const double* y2, int n,
                         AFFINE_PARA* para) {
    if (x1 == nullptr || y1 == nullptr || x2 == nullptr || y2 == nullptr || para == nullptr || n < 4)
        return kBadArgument;
    double Sxx = 0, Sxy = 0, Syy = 0, Sx = 0, Sy = 0, r[6] = {};
    for (int i = 0; i < n; ++i) {
        Sxx += x2[i] * x2[i];
        Sxy += x2[i] * y2[i];
        Syy += y2[i] * y2[i];
        Sx += x2[i];
        Sy += y2[i];
        r[0] += x1[i] * x2[i];
        r[1] += x1[i] * y2[i];
        r[2] += x1[i];
        r[3] += y1[i] * x2[i];
        r[4] += y1[i] * y2[i];
        r[5] += y1[i];
    }
    // Dividing by n turns the sums into means, which is why the count of points appears as a plain
    // 1 in the matrix below.
    for (double* v : {&Sxx, &Sxy, &Syy, &Sx, &Sy})
        *v /= n;
    for (double& v : r)
        v /= n;
    // The normal equations of the fit, with the unknowns in the order a11, a12, a21, a22, tx, ty.
    // The upper three rows concern x1 and the lower three y1.
    const double M[6][6] = {{Sxx, Sxy, 0, 0, Sx, 0}, {Sxy, Syy, 0, 0, Sy, 0}, {Sx, Sy, 0, 0, 1, 0},
                            {0, 0, Sxx, Sxy, 0, Sx}, {0, 0, Sxy, Syy, 0, Sy}, {0, 0, Sx, Sy, 0, 1}};
    // The system is multiplied by the transpose of M, giving a symmetric matrix A with the same
    // solution. The right side b needs no second index, so it is formed once per row, at j == 0.
    double A[6][6] = {}, b[6] = {}, s[6] = {};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            for (int k = 0; k < 6; ++k)
                A[i][j] += M[k][i] * M[k][j];
            if (j == 0)
                for (int k = 0; k < 6; ++k)
                    b[i] += M[k][i] * r[k];
        }
    double* rows[6] = {A[0], A[1], A[2], A[3], A[4], A[5]};
    // Points that all lie on one line do not determine an affine map. When the solver reports
    // failure, para is left unwritten.
    if (!SolveLinearSystem(6, rows, b, s)) return kBadArgument;
    *para = {s[0], s[1], s[2], s[3], s[4], s[5]};
    return kDone;
}

int CASM::TransformShape(double* x, double* y, int n, const AFFINE_PARA& p) {
    for (int i = 0; i < n; ++i) {
        // Both old coordinates are saved first, because the new y still needs the old x.
        const double u = x[i], v = y[i];
        x[i] = p.a11 * u + p.a12 * v + p.tx;
        y[i] = p.a21 * u + p.a22 * v + p.ty;
    }
    return kDone;
}

// Moves the centroid to the origin in place and returns the old centroid, which SmoothShape adds
// back at the end. An empty shape yields a centre of 0, 0.
int CASM::ShapeCenter(double* x, double* y, int n, double* cx, double* cy) {
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i)
        sx += x[i], sy += y[i];
    *cx = n > 0 ? sx / n : 0;
    *cy = n > 0 ? sy / n : 0;
    for (int i = 0; i < n; ++i)
        x[i] -= *cx, y[i] -= *cy;
    return kDone;
}

// Aligns the shape to the mean, rebuilds it from the leading components and measures what the
// rebuilding misses. The arrays x and y are working storage: they come back centred and aligned,
// so callers that need the original must keep a copy. The result is the root of the summed squares
// divided by n.
int CASM::Shape2SpaceDist(double* x, double* y, int n, double* dist) const {
    if (x == nullptr || y == nullptr || dist == nullptr || n < 4 || pca.nDim != 2 * n) return kBadArgument;
    if (pca.nEigen < 1) {
        std::printf("invalid PCA model or invalid smooth threshold!\n");
        return kBadArgument;
    }
    double cx, cy;
    ShapeCenter(x, y, n, &cx, &cy);
    double total = 0;
    for (int i = 0; i < pca.nEigen; ++i)
        total += pca.pdEigenValue[size_t(i)];
    // Without positive total variance there is no meaningful share to compute. The negated
    // comparison also catches NaN.
    if (!(total > 0)) return -1;
    // K becomes the number of components before the one that brings the share to 99 percent.
    // Eigenvalues of 90, 9.5 and 0.5 reach it at index 1, so K is 1. With a dominant first
    // eigenvalue K is 0 and the distance is measured to the mean itself.
    int K = pca.nEigen;
    double run = 0;
    for (int i = 0; i < pca.nEigen; ++i) {
        run += pca.pdEigenValue[size_t(i)];
        if (run >= 0.99 * total) {
            K = i;
            break;
        }
    }
    const double* mx = pca.pdMean.data();
    const double* my = pca.pdMean.data() + n;
    AFFINE_PARA t;
    if (AlignTwoShapes(mx, my, x, y, n, &t) != kDone) return kBadArgument;
    TransformShape(x, y, n, t);
    // The vector is laid out like the mean, all x and then all y. The coefficient buffer has at
    // least one element even when K is 0.
    std::vector<double> v(static_cast<size_t>(2 * n)), c(static_cast<size_t>(std::max(K, 1)));
    std::copy(x, x + n, v.begin());
    std::copy(y, y + n, v.begin() + n);
    pca.Project2SubSpace(v.data(), c.data(), K);
    double sum = 0;
    for (int j = 0; j < 2 * n; ++j) {
        double rebuilt = pca.pdMean[size_t(j)];
        for (int i = 0; i < K; ++i) {
            // Coefficients are held within three standard deviations, so an unusually bent shape
            // cannot be rebuilt exactly and its distance grows. An eigenvalue of 4 gives a limit
            // of 6, and a coefficient of 10 then counts as 6. The inner maximum keeps the root
            // defined for a slightly negative eigenvalue.
            const double limit = 3 * std::sqrt(std::max(pca.pdEigenValue[size_t(i)], 0.0));
            rebuilt += std::clamp(c[size_t(i)], -limit, limit) * pca.ppdEigenVector[size_t(i)][size_t(j)];
        }
        sum += (rebuilt - v[size_t(j)]) * (rebuilt - v[size_t(j)]);
    }
    *dist = std::sqrt(sum) / n;
    return kDone;
}

// Scales v to unit length in place and returns its former length. A vector shorter than 1e-6 is
// left as it is, which avoids dividing by nearly nothing.
double VectorL2Norm(double* v, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += v[i] * v[i];
    const double len = std::sqrt(s);
    if (len >= 1e-6)
        for (int i = 0; i < n; ++i)
            v[i] /= len;
    return len;
}

// Describes how the page height varies across the book. It relies on the layout of
// GetPntsFromBkModel, where point i and point i + k are the upper and lower end of one height and
// the last three heights are the left edge, the spine and the right edge. Writes k = count / 2
// features.
int CASM::ExtractWaveFea(const double* x, const double* y, int count, double* f) {
    if (x == nullptr || y == nullptr || f == nullptr || count < 6) return kBadArgument;
    const int k = count / 2;
    std::vector<double> h(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i)
        h[size_t(i)] = std::hypot(x[i] - x[i + k], y[i] - y[i + k]);
    // Each sampled height is taken relative to the mean of the two edges that enclose its page.
    // With count = 14, k is 7: heights 0 and 1 use the left edge and the spine, heights 2 and 3
    // the spine and the right edge.
    if (count >= 8)
        for (int i = 0; i < k - 3; ++i)
            f[i] = i < (k - 3) / 2 ? h[size_t(i)] - (h[size_t(k - 3)] + h[size_t(k - 2)]) / 2
                                   : h[size_t(i)] - (h[size_t(k - 2)] + h[size_t(k - 1)]) / 2;
    // The edge heights are compared with their own mean, so 100, 106 and 103 become -3, 3 and 0.
    const double m3 = (h[size_t(k - 3)] + h[size_t(k - 2)] + h[size_t(k - 1)]) / 3;
    for (int i = 0; i < 3; ++i)
        f[k - 3 + i] = h[size_t(k - 3 + i)] - m3;
    // Unit length removes the scale, so the same page form gives the same features at any image
    // size.
    VectorL2Norm(f, k);
    return kDone;
}

// Compares the wave features of a shape with the trained mean. The shape must have the number of
// points the wave model was made for, otherwise dist stays unwritten.
int CASM::ShapeWaveDist(const double* x, const double* y, int count, double* dist) const {
    if (count <= 0 || x == nullptr || y == nullptr || !waveModel || count / 2 != waveFeatures)
        return kBadArgument;
    std::vector<double> f(static_cast<size_t>(waveFeatures));
    if (ExtractWaveFea(x, y, count, f.data()) != kDone) return kBadArgument;
    // MahalanobisDistance takes the matrix as an array of row pointers, so one is built over the
    // stored rows.
    std::vector<double*> rows;
    for (const auto& r : waveMatrix)
        rows.push_back(const_cast<double*>(r.data()));
    MahalanobisDistance(f.data(), waveMean.data(), rows.data(), waveFeatures, dist);
    return kDone;
}

// Replaces the shape, all x and then all y, by the nearest form the model allows within limit
// standard deviations per component, then returns it to its own position. The work is done in
// place.
int CASM::SmoothShape(double* shape, double limit) const {
    const int n = pointCount;
    if (limit <= 0 || pca.nEigen < 1 || shape == nullptr || pca.nDim != 2 * n) {
        std::printf("invalid PCA model or invalid smooth threshold!\n");
        return kBadArgument;
    }
    double* x = shape;
    double* y = shape + n;
    double cx, cy;
    ShapeCenter(x, y, n, &cx, &cy);
    // Counts the leading eigenvalues up to the first one below 1e-4. This also keeps the roots
    // below free of negative arguments.
    int K = 0;
    while (K < pca.nEigen && pca.pdEigenValue[size_t(K)] >= 1e-4)
        ++K;
    const double* mx = pca.pdMean.data();
    const double* my = mx + n;
    AFFINE_PARA t1, t2;
    // Both maps are taken from the untouched centred shape: t1 leads into the frame of the mean
    // and t2 back out. Computing t2 after the transform would lose the way back. If either fails,
    // the shape is returned centred.
    if (AlignTwoShapes(mx, my, x, y, n, &t1) != kDone || AlignTwoShapes(x, y, mx, my, n, &t2) != kDone)
        return kBadArgument;
    TransformShape(x, y, n, t1);
    std::vector<double> c(static_cast<size_t>(std::max(K, 1)));
    pca.Project2SubSpace(shape, c.data(), K);
    for (int j = 0; j < 2 * n; ++j) {
        double v = pca.pdMean[size_t(j)];
        for (int i = 0; i < K; ++i) {
            const double l = limit * std::sqrt(pca.pdEigenValue[size_t(i)]);
            v += std::clamp(c[size_t(i)], -l, l) * pca.ppdEigenVector[size_t(i)][size_t(j)];
        }
        // Overwriting the input is possible here because its coefficients are already stored in c.
        shape[j] = v;
    }
    TransformShape(x, y, n, t2);
    // Restores the centroid that was removed at the start.
    for (int i = 0; i < n; ++i)
        x[i] += cx, y[i] += cy;
    return kDone;
}

// Averages each point over all samples, so the samples must share one point order and samples must
// be above zero.
int CASM::CalMeanShape(double** xs, double** ys, int samples, int n, double* mx, double* my) {
    for (int i = 0; i < n; ++i) {
        double sx = 0, sy = 0;
        for (int s = 0; s < samples; ++s)
            sx += xs[s][i], sy += ys[s][i];
        mx[i] = sx / samples;
        my[i] = sy / samples;
    }
    return kDone;
}

int CASM::CalShapeDif(const double* x1, const double* y1, const double* x2, const double* y2, int n,
                      double* sum) {
    *sum = 0;
    for (int i = 0; i < n; ++i)
        *sum += std::hypot(x1[i] - x2[i], y1[i] - y2[i]);
    return kDone;
}

// Alternates between aligning every sample to the mean and recomputing the mean, until the mean
// settles or 100 passes are done. The samples are changed in place.
int CASM::AlignTrainShapes(double** xs, double** ys, int samples, int n, double* mx, double* my) {
    if (xs == nullptr || ys == nullptr || mx == nullptr || my == nullptr || n < 1 || samples < 1)
        return kBadArgument;
    CalMeanShape(xs, ys, samples, n, mx, my);
    // The first mean is kept as a fixed reference. Each new mean is brought back to it, because
    // otherwise the mean and the samples could shrink or drift together from pass to pass.
    const std::vector<double> rx(mx, mx + n), ry(my, my + n);
    for (int pass = 0; pass < 100; ++pass) {
        const std::vector<double> px(mx, mx + n), py(my, my + n);
        for (int s = 0; s < samples; ++s) {
            AFFINE_PARA t;
            // A sample that cannot be aligned keeps its coordinates and still takes part in the
            // mean.
            if (AlignTwoShapes(mx, my, xs[s], ys[s], n, &t) == kDone) TransformShape(xs[s], ys[s], n, t);
        }
        CalMeanShape(xs, ys, samples, n, mx, my);
        AFFINE_PARA t;
        if (AlignTwoShapes(rx.data(), ry.data(), mx, my, n, &t) == kDone) TransformShape(mx, my, n, t);
        double error = 0;
        // The error is the summed movement of all points since the previous pass, so the stopping
        // limit of 0.001 applies to the whole shape and not to one point.
        CalShapeDif(mx, my, px.data(), py.data(), n, &error);
        std::printf("nIter=%d, Error=%.5f\n", pass, error);
        if (error < 0.001) break;
    }
    // The mean was last moved to the reference, so it is computed again to match the samples as
    // they are returned.
    CalMeanShape(xs, ys, samples, n, mx, my);
    return kDone;
}

// Learns the mean wave feature and the weighting matrix from the samples, notes the range of their
// distances, and writes the mean and matrix in the layout LoadWaveModel reads.
int CASM::TrainWaveModel(double** xs, double** ys, int samples, int count, double fraction,
                         const std::string& path) {
    if (!(fraction > 0 && fraction <= 1) || samples < 2 || count < 6) return kBadArgument;
    const int k = count / 2;
    std::vector<std::vector<double>> f(static_cast<size_t>(samples),
                                       std::vector<double>(static_cast<size_t>(k)));
    std::vector<double> mean(static_cast<size_t>(k), 0);
    for (int s = 0; s < samples; ++s) {
        ExtractWaveFea(xs[s], ys[s], count, f[size_t(s)].data());
        for (int j = 0; j < k; ++j)
            mean[size_t(j)] += f[size_t(s)][size_t(j)] / samples;
    }
    // The subspace is built from a copy, which leaves f with the plain features for the distances
    // measured below.
    std::vector<std::vector<double>> centred = f;
    std::vector<double*> rows;
    for (auto& r : centred)
        rows.push_back(r.data());
    CPCA model;
    model.CreateSubSpace(rows.data(), samples, k, mean.data());
    // Sums the outer products of the eigenvectors, each divided by its eigenvalue, which forms the
    // inverse covariance used by the Mahalanobis distance. The floor of 1e-5 caps the weight of a
    // direction with almost no variance at 100000.
    waveMatrix.assign(size_t(k), std::vector<double>(size_t(k), 0));
    for (int i = 0; i < model.nEigen; ++i)
        for (int j = 0; j < k; ++j)
            for (int l = 0; l < k; ++l)
                waveMatrix[size_t(j)][size_t(l)] += model.ppdEigenVector[size_t(i)][size_t(j)] *
                                                    model.ppdEigenVector[size_t(i)][size_t(l)] /
                                                    std::max(model.pdEigenValue[size_t(i)], 1e-5);
    waveMean = mean;
    waveFeatures = k;
    waveCount = unsigned(2 * k);
    waveModel = true;
    // Starting from opposite extremes lets the first sample set both values. Element 0 ends as the
    // largest distance and element 1 as the smallest.
    waveRange[0] = -1e300;
    waveRange[1] = 1e300;
    std::vector<double*> matrixRows;
    for (auto& r : waveMatrix)
        matrixRows.push_back(r.data());
    for (int s = 0; s < samples; ++s) {
        double d = 0;
        MahalanobisDistance(f[size_t(s)].data(), mean.data(), matrixRows.data(), k, &d);
        waveRange[0] = std::max(waveRange[0], d);
        waveRange[1] = std::min(waveRange[1], d);
    }
    // The model in memory is complete by now, so it remains usable even if the file cannot be
    // opened.
    File out(std::fopen(path.c_str(), "wb"));
    if (!out) return kBadArgument;
    const int32_t kk = k;
    std::fwrite(&kk, sizeof kk, 1, out.get());
    std::fwrite(mean.data(), sizeof(double), size_t(k), out.get());
    for (const auto& r : waveMatrix)
        std::fwrite(r.data(), sizeof(double), size_t(k), out.get());
    return 0;
}

// Centres and aligns copies of the samples, builds the PCA from them and saves it. The caller's
// arrays are not changed, and fraction is passed on to SavePCA.
int CASM::TrainShapeModel(double** xs, double** ys, int samples, int n, double fraction,
                          const std::string& path, bool /*flag*/) {
    if (xs == nullptr || ys == nullptr || path.empty() || samples < 1 || n < 1 ||
        !(fraction > 0 && fraction <= 1))
        return kBadArgument;
    std::vector<std::vector<double>> cx(static_cast<size_t>(samples)), cy(static_cast<size_t>(samples));
    std::vector<double*> px, py;
    for (int s = 0; s < samples; ++s) {
        cx[size_t(s)].assign(xs[s], xs[s] + n);
        cy[size_t(s)].assign(ys[s], ys[s] + n);
        double a, b;
        ShapeCenter(cx[size_t(s)].data(), cy[size_t(s)].data(), n, &a, &b);
        px.push_back(cx[size_t(s)].data());
        py.push_back(cy[size_t(s)].data());
    }
    pointCount = n;
    dimension = 2 * n;
    std::vector<double> mx(static_cast<size_t>(n)), my(static_cast<size_t>(n));
    AlignTrainShapes(px.data(), py.data(), samples, n, mx.data(), my.data());
    // Each aligned sample becomes one row of 2 * n values, x before y. The mean below must be
    // joined in the same order, and the distance and smoothing code expects it too.
    std::vector<std::vector<double>> v(static_cast<size_t>(samples),
                                       std::vector<double>(static_cast<size_t>(2 * n)));
    std::vector<double*> rows;
    for (int s = 0; s < samples; ++s) {
        std::copy(cx[size_t(s)].begin(), cx[size_t(s)].end(), v[size_t(s)].begin());
        std::copy(cy[size_t(s)].begin(), cy[size_t(s)].end(), v[size_t(s)].begin() + n);
        rows.push_back(v[size_t(s)].data());
    }
    std::vector<double> mean(mx);
    mean.insert(mean.end(), my.begin(), my.end());
    pca.CreateSubSpace(rows.data(), samples, 2 * n, mean.data());
    // Set before saving, so a failed save returns an error while the trained model stays loaded.
    shapeModel = true;
    int kept = 0;
    return pca.SavePCA(path, fraction, &kept) ? kDone : kBadArgument;
}

// ---- Book shapes ----

int GetPntsFromBkModel(const tagBOOK_MODEL* m, int n, double* x, double* y) {
    if (m == nullptr || x == nullptr || y == nullptr || n <= 0) return kBadArgument;
    // Each half of the shape holds q samples left of the spine, q right of it and then three key
    // points, with the top half first. For n = 42, h is 21 and q is 9: the top samples are 0 to 17
    // with keys 18 to 20, the bottom ones 21 to 38 with keys 39 to 41.
    const int h = n / 2, q = (h - 3) / 2;
    const int keyAt[6] = {h - 3, h - 2, h - 1, n - 3, n - 2, n - 1};
    // For a very small n some key positions fall below zero, and those are skipped.
    for (int i = 0; i < 6; ++i)
        if (keyAt[i] >= 0 && keyAt[i] < n) {
            x[keyAt[i]] = m->iPointX[i];
            y[keyAt[i]] = m->iPointY[i];
        }
    // Below ten points q is 0 or less, so the key points are the whole result.
    if (n < 10) return kDone;
    // Curves: top-left (points 0 -> 1), top-right (1 -> 2), bottom-left (3 -> 4), bottom-right (4 -> 5).
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    const int base[4] = {0, q, h, h + q};
    for (int c = 0; c < 4; ++c) {
        const int len = m->iCurveLen[c];
        // A missing curve fails the call after the key points have already been written.
        if (len < 1 || m->pCurveX[c] == nullptr || m->pCurveY[c] == nullptr) return kBadArgument;
        const tagPOINT a{m->iPointX[ends[c][0]], m->iPointY[ends[c][0]]},
            b{m->iPointX[ends[c][1]], m->iPointY[ends[c][1]]};
        // The spacing comes from the straight distance between the curve's ends. A distance of
        // 1000 with q = 9 gives indices 100, 200 and so on to 900. The clamp keeps the index valid
        // when the curve has fewer samples than that.
        const int step = int(EuclideanDistance(a, b) / (q + 1));
        for (int j = 1; j <= q; ++j) {
            const int idx = std::min(j * step, len - 1);
            x[base[c] + j - 1] = m->pCurveX[c][idx];
            y[base[c] + j - 1] = m->pCurveY[c][idx];
        }
    }
    return kDone;
}

// Splits a book shape into two pages of 2 * q + 4 points each, ordered as upper samples, lower
// samples and four corners. This order must match the one the page models were trained with.
int GetSinglePageFromShape(const double* x, const double* y, int n, double* lx, double* ly, double* rx,
                           double* ry) {
    if (x == nullptr || y == nullptr || lx == nullptr || ly == nullptr || rx == nullptr || ry == nullptr ||
        n < 1)
        return kBadArgument;
    const int h = n / 2, q = (h - 3) / 2;
    int l = 0, r = 0;
    auto put = [](double* px, double* py, int& k, const double* sx, const double* sy, int i) {
        px[k] = sx[i];
        py[k] = sy[i];
        ++k;
    };
    for (int i = 0; i < q; ++i)
        put(lx, ly, l, x, y, i);
    for (int i = 0; i < q; ++i)
        put(lx, ly, l, x, y, h + i);
    // The spine points h - 2 and n - 2 close the left page here and open the corners of the right
    // page below, so they are copied to both.
    for (int i : {h - 3, h - 2, n - 3, n - 2})
        put(lx, ly, l, x, y, i);
    for (int i = 0; i < q; ++i)
        put(rx, ry, r, x, y, q + i);
    for (int i = 0; i < q; ++i)
        put(rx, ry, r, x, y, h + q + i);
    for (int i : {h - 2, h - 1, n - 2, n - 1})
        put(rx, ry, r, x, y, i);
    return kDone;
}

// Divides the mean of the upper and lower widths by the mean height of the outer edges. The added
// 1 prevents a division by zero, so 2000 by 1000 gives about 1.998.
int CalBookAspectRatio(const tagBOOK_MODEL* m, double* ratio) {
    auto p = [&](int i) { return tagPOINT{m->iPointX[i], m->iPointY[i]}; };
    const double w = (EuclideanDistance(p(0), p(2)) + EuclideanDistance(p(3), p(5))) / 2;
    const double h = (EuclideanDistance(p(0), p(3)) + EuclideanDistance(p(2), p(5))) / 2;
    *ratio = w / (h + 1);
    return kDone;
}

// Tests that the upper edge is nearly straight around the spine. With 41 points or fewer neither
// ok nor line is written, so the caller must set them beforehand.
int CheckTopBound(const double* x, const double* y, int n, double line[2], bool* ok) {
    if (n <= 41) return kDone;
    *ok = true;
    const int q = (n / 2 - 3) / 2;
    if (q - 10 < 0) return kDone; // too few samples to test
    int xs[20], ys[20];
    // Takes the last ten upper samples of the left page and the first nine of the right one. The
    // upper spine point completes the twenty.
    for (int i = 0; i < 19; ++i) {
        xs[i] = int(x[q - 10 + i]);
        ys[i] = int(y[q - 10 + i]);
    }
    xs[19] = int(x[n / 2 - 2]);
    ys[19] = int(y[n / 2 - 2]);
    fithorline(xs, ys, 20, line);
    const double norm = std::sqrt(line[0] * line[0] + 1);
    // The residual is divided by norm to give a perpendicular distance, and one point more than 45
    // pixels off the fitted line rejects the shape.
    for (int i = 0; i < 20; ++i)
        if (std::fabs(ys[i] - line[0] * xs[i] - line[1]) / norm > 45) *ok = false;
    return kDone;
}

// Extends the lower edge of each page in a straight line towards the spine and rejects the model
// if the real curve there has a y of t or more beyond that line. P holds the last two lower
// samples of the left page, then the first two of the right page.
int CheckBotSpineCorner(const tagBOOK_MODEL* m, const tagPOINT P[4], bool* ok) {
    *ok = true;
    const int t = iniInt("OUTBB_REJ_SPINE_THRESH");
    const int64_t sx = m->iPointX[4];
    auto line = [](const tagPOINT& a, const tagPOINT& b, double* s, double* c) {
        *s = a.x == b.x ? 0 : double(b.y - a.y) / double(b.x - a.x);
        *c = double(a.y) - *s * double(a.x);
    };
    // The number of columns from the last left sample to the spine. A negative value means that
    // sample is already past the spine, and the left side is not tested.
    const int64_t e = sx - P[1].x;
    if (e >= 0) {
        double s, c;
        line(P[0], P[1], &s, &c);
        const int L = m->iCurveLen[2];
        // Only the half of the gap nearer the spine is tested. With e = 40 and L = 500, i runs
        // from 20 to 40 and idx from 479 to 499, the end of the left curve.
        for (int64_t i = (e + 1) / 2; i <= e; ++i) {
            const int64_t idx = L - 1 - e + i;
            if (idx < 0 || idx >= L) continue;
            if (m->pCurveY[2][idx] >= s * m->pCurveX[2][idx] + c + t) {
                *ok = false;
                return kDone;
            }
        }
    }
    // The right curve starts at the spine, so here the nearer half is its beginning: w = 41 tests
    // indices 0 to 19.
    const int64_t w = P[2].x - sx + 1;
    if (w >= 2) {
        double s, c;
        line(P[2], P[3], &s, &c);
        for (int64_t i = 0; i < w / 2 && i < m->iCurveLen[3]; ++i)
            if (m->pCurveY[3][i] >= s * m->pCurveX[3][i] + c + t) {
                *ok = false;
                return kDone;
            }
    }
    return kDone;
}

// Trailing slashes are removed so that exactly one separates the directory from the file name.
std::string bookModelPath() {
    std::string dir = state().libraryDir;
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return dir + "/book.model";
}

// Decides whether the inner outline is plausible by its distance from the inner shape space. If
// the model cannot be loaded or the distance cannot be computed, the status is an error but ok
// remains true.
int CheckInnerBoundary(const tagBOOK_MODEL* model, bool* ok) {
    LibdewarpProfile profile("CheckInnerBoundary");
    const double threshold = iniDouble("INBB_REJ_THRESH");
    const bool log = traceOn("LOG_MSG");
    *ok = true;
    // The threshold also works as a switch: zero or less rejects every outline, and 100 or more
    // accepts every outline, in both cases without loading the model.
    if (threshold <= 0) {
        *ok = false;
        return kDone;
    }
    if (threshold >= 100) return kDone;
    double ratio = 0;
    CalBookAspectRatio(model, &ratio);
    // Outlines whose width is at most 0.9 of their height are accepted without consulting the
    // shape model.
    if (ratio <= 0.9) return kDone;
    CASM inner;
    const int loaded = inner.LoadInnerModelFromPath(bookModelPath());
    if (log)
        writeLog(loaded == kDone ? "Inner boundary model(book.model) is loaded successfully!"
                                 : "Failure! inner boundary model(book.model) is not loaded!");
    if (loaded != kDone) return kBadArgument;
    const int n = inner.pointCount;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    // A model whose curves cannot be sampled is rejected as well as reported.
    if (GetPntsFromBkModel(model, n, x.data(), y.data()) != kDone) {
        *ok = false;
        return kBadArgument;
    }
    double dist = 0;
    if (inner.Shape2SpaceDist(x.data(), y.data(), n, &dist) != kDone) return kBadArgument;
    if (dist > threshold) *ok = false;
    return kDone;
}

// Runs its tests from general to specific: the shape distance of each page, then the wave
// features, the upper edge and the lower spine corner. The first rejection ends the check, while
// failed loading reports an error and leaves ok true.
int CheckOuterBoundary(const tagBOOK_MODEL* model, bool* ok) {
    LibdewarpProfile profile("CheckOuterBoundary");
    const double threshold = iniDouble("OUTBB_REJ_THRESH"),
                 waveThreshold = iniDouble("OUTBB_REJ_WAVE_THRESH");
    const bool log = traceOn("LOG_MSG");
    *ok = true;
    if (threshold >= 100) return kDone;
    CASM left, right;
    const std::string path = bookModelPath();
    const int loaded = left.LoadLeftOuterModelFromPath(path);
    if (log)
        writeLog(loaded == kDone ? "Outer boundary model(book.model) is loaded successfully!"
                                 : "Failure! outer boundary model(book.model) is not loaded!");
    if (loaded != kDone || right.LoadRightOuterModelFromPath(path) != kDone) return kBadArgument;
    const int b = left.pointCount;
    if (b < 1) return kDone;
    // The number of points of one page cut from b book points, for example 22 from 42. Both page
    // models must have exactly twice that many dimensions.
    const int p = b / 2 + 1;
    if (right.pca.nDim != 2 * p || left.pca.nDim != 2 * p) return kBadArgument;
    std::vector<double> x(static_cast<size_t>(b)), y(static_cast<size_t>(b)), lx(static_cast<size_t>(p)),
        ly(static_cast<size_t>(p)), rx(static_cast<size_t>(p)), ry(static_cast<size_t>(p));
    if (GetPntsFromBkModel(model, b, x.data(), y.data()) != kDone ||
        GetSinglePageFromShape(x.data(), y.data(), b, lx.data(), ly.data(), rx.data(), ry.data()) != kDone) {
        *ok = false;
        return kBadArgument;
    }
    double dL = 0, dR = 0;
    if (left.Shape2SpaceDist(lx.data(), ly.data(), p, &dL) != kDone ||
        right.Shape2SpaceDist(rx.data(), ry.data(), p, &dR) != kDone)
        return kBadArgument;
    // The worse page decides for the book.
    const double e = std::max(dL, dR);
    // A close fit is accepted at once, so the remaining tests concern only distances above 0.8 and
    // up to the threshold.
    if (e <= 0.8) return kDone;
    if (e > threshold) {
        *ok = false;
        return kDone;
    }
    CASM wave;
    if (wave.LoadWaveModelFromPath(path) != kDone) return kBadArgument;
    double waveDist = 0;
    // Only a computed distance above the limit rejects. If the features do not suit the wave
    // model, this test is passed over.
    if (wave.ShapeWaveDist(x.data(), y.data(), int(wave.waveCount), &waveDist) == kDone &&
        waveDist > waveThreshold) {
        *ok = false;
        return kDone;
    }
    double line[2] = {0, 0};
    CheckTopBound(x.data(), y.data(), b, line, ok);
    if (!*ok) return kDone;
    // The index of the first lower sample of the right page, 21 + 9 = 30 for b = 42. The four
    // points from f - 2 to f + 1 therefore straddle the spine, two on each page, in the order
    // CheckBotSpineCorner expects.
    const int f = b / 2 + (b / 2 - 3) / 2;
    if (f - 2 < 0 || f + 1 >= b) return kDone;
    tagPOINT around[4];
    for (int i = 0; i < 4; ++i)
        around[i] = {int64_t(x[size_t(f - 2 + i)]), int64_t(y[size_t(f - 2 + i)])};
    return CheckBotSpineCorner(model, around, ok);
}

} // namespace dewarp
