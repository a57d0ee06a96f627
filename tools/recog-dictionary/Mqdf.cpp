// MQDF eigenspace of the generated set (see Mqdf.h). Each class's covariance is summed exactly in
// integers, reduced to tridiagonal form by Householder reflections and solved by the implicit QL
// method; only the leading eigenvectors are formed, from the recorded plane rotations and the
// reflections. Every step runs in a fixed order on one thread, so the file is the same for any
// number of threads.
#include "Mqdf.h"

#include "SymmetricEigen.h"

#include "feature/Feature.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv::recogdic {
namespace {

constexpr int kN = kFeatureLength;
// A stored eigenvalue q stands for q x kLambdaUnit / b.
constexpr double kLambdaUnit = 0.030000000000000027;
// Eigenvector components are stored times this: unit vectors never leave the 16-bit range, and
// a projection of differences of bytes, at most 255 x 32767 x sqrt(288) in size, stays far inside
// the 32-bit range.
constexpr int32_t kVectorScale = 32767;
// Renders summed in 32-bit lanes before they are carried into 64-bit sums (255^2 x this < 2^31).
constexpr size_t kChunk = 16384;

int64_t dot16(const int16_t* a, const int16_t* b, size_t length) { // length: a multiple of 8
#ifdef __SSE2__
    __m128i acc = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += 8)
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    return int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
#else
    int64_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += int32_t(a[i]) * int32_t(b[i]);
    return sum;
#endif
}

// Sums of products x_i x_j (the full symmetric matrix) and sums x_i of the features.
void productSums(const std::vector<const uint8_t*>& features, std::vector<int64_t>& products,
                 std::vector<int64_t>& sums, std::vector<int16_t>& columns) {
    products.assign(size_t(kN) * kN, 0);
    sums.assign(kN, 0);
    for (size_t start = 0; start < features.size(); start += kChunk) {
        const size_t m = std::min(kChunk, features.size() - start);
        const size_t stride = (m + 7) / 8 * 8;
        columns.assign(size_t(kN) * stride, 0);
        for (size_t k = 0; k < m; ++k) {
            const uint8_t* f = features[start + k];
            for (int i = 0; i < kN; ++i)
                columns[size_t(i) * stride + k] = f[i];
        }
        for (int i = 0; i < kN; ++i) {
            const int16_t* a = columns.data() + size_t(i) * stride;
            for (size_t k = 0; k < m; ++k)
                sums[size_t(i)] += a[k];
            for (int j = i; j < kN; ++j) {
                const int64_t p = dot16(a, columns.data() + size_t(j) * stride, stride);
                products[size_t(i) * kN + size_t(j)] += p;
                if (j != i) products[size_t(j) * kN + size_t(i)] += p;
            }
        }
    }
}

struct ClassResult {
    uint16_t code = 0;
    std::array<uint8_t, kN> mean{};
    std::vector<double> lambda;   // the leading eigenvalues, largest first
    std::vector<int16_t> vectors; // axes x kN, scaled by kVectorScale
    double trace = 0;             // sum of all eigenvalues
    bool failed = false;
};

// The leading eigenvalues and axes of a covariance matrix (destroyed), and its trace.
void solve(std::vector<double>& cov, int axes, SymmetricEigen& eigen, ClassResult& out) {
    out.trace = 0;
    for (int i = 0; i < kN; ++i)
        out.trace += cov[size_t(i) * kN + size_t(i)];
    if (!eigen.decompose(cov, kN)) {
        out.failed = true;
        return;
    }
    const std::vector<double>& values = eigen.values();
    std::vector<int> order(kN);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return values[size_t(a)] > values[size_t(b)]; });
    out.lambda.resize(size_t(axes));
    out.vectors.resize(size_t(axes) * kN);
    std::vector<int> wanted(order.begin(), order.begin() + axes);
    std::vector<double> y;
    eigen.vectors(wanted, y);
    for (int j = 0; j < axes; ++j) {
        out.lambda[size_t(j)] = std::max(0.0, values[size_t(wanted[size_t(j)])]);
        // An axis's sign is free; the largest component is made positive.
        int big = 0;
        for (int i = 1; i < kN; ++i)
            if (std::fabs(y[size_t(i) * axes + j]) > std::fabs(y[size_t(big) * axes + j])) big = i;
        const double sign = y[size_t(big) * axes + j] < 0 ? -1 : 1;
        for (int i = 0; i < kN; ++i) {
            const long q = std::lround(sign * y[size_t(i) * axes + j] * kVectorScale);
            out.vectors[size_t(j) * kN + size_t(i)] = int16_t(std::clamp<long>(q, -32767, 32767));
        }
    }
}

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace

struct MqdfEigenspaceMaker::Classes {
    std::vector<ClassResult> results; // the default class last
};

MqdfEigenspaceMaker::MqdfEigenspaceMaker(const std::vector<MqdfClassSamples>& classes, int maxAxes, int jobs)
    : classes_(std::make_unique<Classes>()), maxAxes_(std::clamp(maxAxes, 1, kN - 1)) {
    const int axes = maxAxes_;
    std::vector<ClassResult>& results = classes_->results;
    results.resize(classes.size() + 1);
    std::vector<std::vector<int64_t>> classSums(classes.size());
    std::vector<std::vector<int64_t>> pooledProducts(size_t(std::max(jobs, 1)));
    std::atomic<size_t> next{0};
    auto run = [&](size_t thread) {
        SymmetricEigen eigen;
        std::vector<int64_t> products, sums;
        std::vector<int16_t> columns;
        std::vector<double> cov(size_t(kN) * kN);
        std::vector<int64_t>& pooled = pooledProducts[thread];
        pooled.assign(size_t(kN) * kN, 0);
        for (size_t c; (c = next++) < classes.size();) {
            const MqdfClassSamples& k = classes[c];
            ClassResult& out = results[c];
            out.code = k.code;
            const double m = double(std::max<size_t>(k.features.size(), 1));
            productSums(k.features, products, sums, columns);
            for (size_t i = 0; i < products.size(); ++i)
                pooled[i] += products[i];
            for (int i = 0; i < kN; ++i)
                out.mean[size_t(i)] =
                    uint8_t(std::clamp<long>(std::lround(double(sums[size_t(i)]) / m), 0, 255));
            for (int i = 0; i < kN; ++i)
                for (int j = 0; j < kN; ++j)
                    cov[size_t(i) * kN + size_t(j)] =
                        (double(products[size_t(i) * kN + size_t(j)]) -
                         double(sums[size_t(i)]) * double(sums[size_t(j)]) / m) /
                        m;
            classSums[c] = sums;
            solve(cov, axes, eigen, out);
        }
    };
    std::vector<std::thread> threads;
    for (size_t t = 0; t < pooledProducts.size(); ++t)
        threads.emplace_back(run, t);
    for (auto& t : threads)
        t.join();
    for (const ClassResult& r : results)
        if (r.failed)
            throw std::runtime_error("MQDF eigen-decomposition failed for code " + std::to_string(r.code));

    // The default class: the mean of every training render and the pooled within-class covariance,
    // summed in integers where the order could differ and in class order where it cannot.
    std::vector<int64_t> total(size_t(kN) * kN, 0), totalSums(kN, 0);
    for (const auto& pooled : pooledProducts)
        for (size_t i = 0; i < total.size(); ++i)
            total[i] += pooled[i];
    std::vector<double> between(size_t(kN) * kN, 0);
    size_t count = 0;
    for (size_t c = 0; c < classes.size(); ++c) {
        const size_t m = classes[c].features.size();
        if (m == 0) continue;
        count += m;
        const auto& s = classSums[c];
        for (int i = 0; i < kN; ++i) {
            totalSums[size_t(i)] += s[size_t(i)];
            const double si = double(s[size_t(i)]) / double(m);
            for (int j = 0; j < kN; ++j)
                between[size_t(i) * kN + size_t(j)] += si * double(s[size_t(j)]);
        }
    }
    ClassResult& fallback = results.back();
    fallback.code = 0;
    const double all = double(std::max<size_t>(count, 1));
    for (int i = 0; i < kN; ++i)
        fallback.mean[size_t(i)] =
            uint8_t(std::clamp<long>(std::lround(double(totalSums[size_t(i)]) / all), 0, 255));
    std::vector<double> cov(size_t(kN) * kN);
    for (size_t i = 0; i < cov.size(); ++i)
        cov[i] = (double(total[i]) - between[i]) / all;
    SymmetricEigen eigen;
    solve(cov, axes, eigen, fallback);
    if (fallback.failed) throw std::runtime_error("MQDF eigen-decomposition failed for the default class");
}

MqdfEigenspaceMaker::~MqdfEigenspaceMaker() = default;

std::string MqdfEigenspaceMaker::file(const MqdfSettings& settings, MqdfLayout& layout) const {
    const std::vector<ClassResult>& results = classes_->results;
    const int axes = std::clamp(settings.axes, 1, maxAxes_);
    // h: a multiple of the classes' mean minor eigenvalue (the mean of those after the axes kept);
    // b: the largest eigenvalue kept just fits.
    double minorSum = 0, largest = 0;
    for (size_t c = 0; c + 1 < results.size(); ++c) {
        const ClassResult& r = results[c];
        double leading = 0;
        for (int j = 0; j < axes; ++j)
            leading += r.lambda[size_t(j)];
        minorSum += std::max(0.0, r.trace - leading) / double(kN - axes);
    }
    for (const ClassResult& r : results)
        for (int j = 0; j < axes; ++j)
            largest = std::max(largest, r.lambda[size_t(j)]);
    const double minor = results.size() > 1 ? minorSum / double(results.size() - 1) : 1;
    const float h = float(std::max(1e-3, settings.minorScale * minor));
    const int32_t b = int32_t(
        std::clamp(std::floor(65535.0 * kLambdaUnit / std::max(largest, 1e-9)), 1.0, double(1 << 20)));

    layout = MqdfLayout{};
    layout.axes = axes;
    layout.h = h;
    layout.b = b;
    layout.s = kVectorScale;
    layout.classes = results.size();
    layout.largestEigenvalue = largest;

    std::string file;
    file.reserve(16 + results.size() * (6 + kN + size_t(axes) * (2 + 2 * kN)));
    uint32_t hBits;
    std::memcpy(&hBits, &h, 4);
    put32(file, hBits);
    put32(file, uint32_t(results.size()));
    put32(file, uint32_t(b));
    put32(file, uint32_t(kVectorScale));
    for (const ClassResult& r : results) {
        put16(file, r.code);
        put16(file, uint16_t(kN));
        file.append(reinterpret_cast<const char*>(r.mean.data()), kN);
        put16(file, uint16_t(axes));
        for (int j = 0; j < axes; ++j) {
            const double q = std::round(r.lambda[size_t(j)] * double(b) / kLambdaUnit);
            if (q > 65535) ++layout.clampedEigenvalues;
            put16(file, uint16_t(std::clamp(q, 0.0, 65535.0)));
        }
        for (size_t i = 0; i < size_t(axes) * kN; ++i)
            put16(file, uint16_t(r.vectors[i]));
    }
    return file;
}

} // namespace qv::recogdic
