// Principal components by Householder tridiagonalisation and the QL algorithm with implicit shifts,
// on the covariance or, with fewer samples than dimensions, on the samples' Gram matrix.
#include "PCA.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace dewarp {

namespace {

// Trains a principal component subspace, projects vectors onto it, and writes and reads it as a
// binary block. Training centres the samples, builds a symmetric matrix, reduces it with
// CalEgvalue, diagonalises it with CalEgvector and ranks the result with OrderValues. The mean,
// eigenvalues and eigenvectors left in the object are what projection and saving use, so training
// or loading has to come first. Files saved by path go through a staged file, and loading checks
// the header's counts before allocating.
constexpr int kMaxEigen = 1100;
// Limits the dimension a file header may claim. Together with kMaxEigen it keeps the size computed
// in LoadPCA far inside 64 bits.
constexpr int32_t kMaxDim = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The pointers refer into m's own rows, so m must outlive them and its rows must not be resized;
// the eigen routines write their results through them.
std::vector<double*> rowsOf(std::vector<std::vector<double>>& m) {
    std::vector<double*> rows;
    for (auto& r : m)
        rows.push_back(r.data());
    return rows;
}

} // namespace

double InnerProduct(const double* a, const double* b, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

// A vector of length zero is left unchanged rather than divided by zero.
void CPCA::NormalVector2UnitLength(double* v, int n) {
    if (n < 1) return;
    const double len = std::sqrt(InnerProduct(v, v, n));
    if (len > 0)
        for (int i = 0; i < n; ++i)
            v[i] /= len;
}

// Only the arrays are emptied; the counts keep their values. Project2SubSpace therefore also
// checks how many vectors are really held.
void CPCA::FreeMemory() {
    pdMean.clear();
    pdEigenValue.clear();
    ppdEigenVector.clear();
}

// Reduces the symmetric matrix a to tridiagonal form, working from the last row up and reading its
// lower triangle. On return d holds the diagonal, not yet the eigenvalues, e[1] onwards the
// off-diagonal, and a the accumulated rotation that CalEgvector needs as its starting z. n must be
// at least 1, since d[0] and e[0] are always written.
bool CPCA::CalEgvalue(double** a, int n, double* d, double* e) {
    for (int i = n - 1; i > 0; --i) {
        const int l = i - 1;
        double h = 0;
        if (l > 0) {
            for (int k = 0; k <= l; ++k)
                h += a[i][k] * a[i][k];
            // A row too small to change 1.0 when added is taken as already reduced. The zero h
            // then tells the accumulation loop that there is no reflection to apply.
            if (1.0 + h == 1.0) {
                e[i] = 0;
                h = 0;
            } else {
                double f = a[i][l];
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits.
                // For the row (4, 3), h = 25 and f = 3 give g = -5, then h = 40 and a last entry
                // of 8; 40 is half the squared length of (4, 8).
                double g = f > 0 ? -std::sqrt(h) : std::sqrt(h);
                e[i] = g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0;
                for (int j = 0; j <= l; ++j) {
                    // Column i keeps the reflection vector divided by h for the accumulation loop,
                    // which multiplies it with row i.
                    a[j][i] = a[i][j] / h;
                    g = 0;
                    for (int k = 0; k <= j; ++k)
                        g += a[j][k] * a[i][k];
                    for (int k = j + 1; k <= l; ++k)
                        g += a[k][j] * a[i][k];
                    e[j] = g / h;
                    f += e[j] * a[i][j];
                }
                const double hh = f / (h + h);
                for (int j = 0; j <= l; ++j) {
                    f = a[i][j];
                    // e[j] has to be corrected before the inner loop, which reads e[0] to e[j] in
                    // their corrected form.
                    e[j] = g = e[j] - hh * f;
                    for (int k = 0; k <= j; ++k)
                        a[j][k] -= f * e[k] + g * a[i][k];
                }
            }
        } else {
            e[i] = a[i][l];
        }
        d[i] = h;
    }
    d[0] = 0;
    e[0] = 0;
    for (int i = 0; i < n; ++i) {
        const int l = i - 1;
        // Here d[i] still holds h from the reduction; it is replaced by the diagonal entry only
        // after the reflection has been applied.
        if (d[i] != 0)
            for (int j = 0; j <= l; ++j) {
                double g = 0;
                for (int k = 0; k <= l; ++k)
                    g += a[i][k] * a[k][j];
                for (int k = 0; k <= l; ++k)
                    a[k][j] -= g * a[k][i];
            }
        d[i] = a[i][i];
        a[i][i] = 1;
        for (int j = 0; j <= l; ++j)
            a[j][i] = a[i][j] = 0;
    }
    return true;
}

// Turns the tridiagonal form into eigenvalues in d and eigenvectors in the columns of z, by
// repeated sweeps of plane rotations. If the sweep limit runs out for one value, the loop moves on
// to the next, and the result is still true.
bool CPCA::CalEgvector(double** z, int n, double* d, double* e, double tolerance) {
    // Shifts the off-diagonal down so that e[l] couples d[l] and d[l + 1]. The zero in the last
    // place makes the search for a split stop at n - 1.
    for (int i = 1; i < n; ++i)
        e[i - 1] = e[i];
    if (n > 0) e[n - 1] = 0;
    double tst = 0;
    for (int l = 0; l < n; ++l) {
        // The threshold only grows, so an off-diagonal entry is judged against the largest
        // magnitude met so far.
        tst = std::max(tst, tolerance * (std::fabs(d[l]) + std::fabs(e[l])));
        int m = l;
        // A bounded number of sweeps: values that are not numbers never converge.
        for (int sweep = 0; sweep < 60 + 30 * n; ++sweep) {
            for (m = l; m < n - 1; ++m)
                if (std::fabs(e[m]) <= tst) break;
            if (m == l) break;
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = std::hypot(g, 1.0);
            // Giving r the sign of g keeps the denominator at least 1 in magnitude, so this shift
            // never divides by zero.
            g = d[m] - d[l] + e[l] / (g + std::copysign(r, g));
            double s = 1, c = 1, p = 0;
            int i = m - 1;
            for (; i >= l; --i) {
                double f = s * e[i];
                const double b = c * e[i];
                e[i + 1] = r = std::hypot(f, g);
                if (r == 0) {
                    d[i + 1] -= p;
                    e[m] = 0;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                d[i + 1] = g + (p = s * r);
                g = c * r - b;
                for (int k = 0; k < n; ++k) {
                    f = z[k][i + 1];
                    z[k][i + 1] = s * z[k][i] + c * f;
                    z[k][i] = c * z[k][i] - s * f;
                }
            }
            // The rotation broke off early on a zero r. The closing updates belong to a complete
            // sweep, so the next one starts with a new search for m.
            if (r == 0 && i >= l) continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0;
        }
    }
    // The reordering pass; the ranking that follows sets the final order.
    for (int j = 0; j + 1 < n; ++j) {
        if (!(d[j] >= d[j + 1])) continue;
        int k = j + 1;
        double smallest = d[k];
        while (k + 1 < n && d[k + 1] <= smallest)
            smallest = d[++k];
        // Value and column move together, otherwise the eigenvalues would no longer match their
        // vectors.
        std::swap(d[j], d[k]);
        for (int r = 0; r < n; ++r)
            std::swap(z[r][j], z[r][k]);
    }
    return true;
}

// Fills order with indices from the largest value to the smallest. Each pick is overwritten in the
// copy with a number below the minimum so that it is not picked again: {2, 7, 5} gives 1, 2, 0.
void CPCA::OrderValues(const double* values, long* order, int n) {
    if (n < 1) return;
    std::vector<double> v(values, values + n);
    const double lowest = *std::min_element(v.begin(), v.end()) - 1;
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int p = 0; p < n; ++p)
            if (v[size_t(p)] > v[size_t(best)]) best = p;
        order[i] = best;
        v[size_t(best)] = lowest;
    }
}

// Stores the pointer to the samples without copying the rows, and sizes the results for min(count,
// d, kMaxEigen) pairs: 200 samples of 4096 values give 200.
bool CPCA::SetTrainData(double** samples, int count, int d, const double* mean) {
    FreeMemory();
    m_samples = samples;
    nSamples = count;
    nDim = d;
    nEigen = std::min({count, d, kMaxEigen});
    pdMean.assign(mean, mean + d);
    pdEigenValue.assign(size_t(std::max(nEigen, 0)), 0);
    ppdEigenVector.assign(size_t(std::max(nEigen, 0)), std::vector<double>(size_t(d), 0));
    return true;
}

bool CPCA::CreateSubSpace(double** samples, int count, int d, const double* mean) {
    SetTrainData(samples, count, d, mean);
    // The caller's rows are changed here and stay centred after the call.
    for (int s = 0; s < count; ++s)
        for (int j = 0; j < d; ++j)
            samples[s][j] -= mean[j];
    // The smaller matrix is solved: 100 samples of 4096 values need a 100 x 100 matrix instead of
    // 4096 x 4096. Both have the same nonzero eigenvalues once divided by count.
    const bool gram = count < d;
    const int n = gram ? count : d;
    std::vector<std::vector<double>> a(size_t(n), std::vector<double>(size_t(n), 0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double v = 0;
            if (gram) {
                v = InnerProduct(samples[i], samples[j], d);
            } else {
                for (int s = 0; s < count; ++s)
                    v += samples[s][i] * samples[s][j];
                v /= count;
            }
            a[size_t(i)][size_t(j)] = a[size_t(j)][size_t(i)] = v;
        }
    std::vector<double> values(static_cast<size_t>(n)), off(static_cast<size_t>(n));
    std::vector<double*> rows = rowsOf(a);
    CalEgvalue(rows.data(), n, values.data(), off.data());
    CalEgvector(rows.data(), n, values.data(), off.data(), 1e-10);
    std::vector<long> order(static_cast<size_t>(n));
    OrderValues(values.data(), order.data(), n);
    for (int i = 0; i < nEigen; ++i) {
        const int c = int(order[size_t(i)]);
        std::vector<double>& v = ppdEigenVector[size_t(i)];
        if (gram) {
            // The Gram entries were not divided by count, unlike the covariance, so it is done
            // here to put both cases on one scale.
            pdEigenValue[size_t(i)] = values[size_t(c)] / count;
            for (int j = 0; j < d; ++j) {
                double sum = 0;
                // A Gram eigenvector has one weight per sample; the weighted sum of the centred
                // samples is the matching direction in sample space. Its length is not 1, hence
                // the normalisation below.
                for (int s = 0; s < count; ++s)
                    sum += a[size_t(s)][size_t(c)] * samples[s][j];
                v[size_t(j)] = sum;
            }
        } else {
            pdEigenValue[size_t(i)] = values[size_t(c)];
            for (int j = 0; j < d; ++j)
                v[size_t(j)] = a[size_t(j)][size_t(c)];
        }
        NormalVector2UnitLength(v.data(), d);
    }
    return true;
}

bool CPCA::Project2SubSpace(const double* vector, double* coefficients, int m) const {
    if (m > nEigen || m < 0 || int(ppdEigenVector.size()) < m) return false;
    std::vector<double> centred(static_cast<size_t>(nDim));
    for (int j = 0; j < nDim; ++j)
        centred[size_t(j)] = vector[j] - pdMean[size_t(j)];
    for (int i = 0; i < m; ++i)
        coefficients[i] = InnerProduct(centred.data(), ppdEigenVector[size_t(i)].data(), nDim);
    return true;
}

// Layout: three int32 counts, the mean, k eigenvalues, then k vectors, all in the machine's own
// byte order. With nDim = 4 and k = 2 that is 12 + 8 * (4 + 2 + 8) = 124 bytes. LoadPCA relies on
// this order.
bool CPCA::writeBlock(std::FILE* file, int k) const {
    const int32_t head[3] = {nSamples, nDim, k};
    bool ok = std::fwrite(head, sizeof head, 1, file) == 1;
    ok = ok && std::fwrite(pdMean.data(), sizeof(double), size_t(nDim), file) == size_t(nDim);
    ok = ok && std::fwrite(pdEigenValue.data(), sizeof(double), size_t(k), file) == size_t(k);
    for (int i = 0; i < k && ok; ++i)
        ok =
            std::fwrite(ppdEigenVector[size_t(i)].data(), sizeof(double), size_t(nDim), file) == size_t(nDim);
    return ok;
}

namespace {

int energyCount(const std::vector<double>& values, int nEigen, int nDim, double ratio) {
    if (nEigen <= 0) return 0;
    double total = 0;
    for (int i = 0; i < nEigen; ++i)
        total += values[size_t(i)];
    int k = nEigen;
    double run = 0;
    for (int i = 0; i < nEigen; ++i) {
        run += values[size_t(i)];
        // The pair that reaches the ratio is itself left out. Values 6, 3, 1 with ratio 0.8 reach
        // 9 of 10 at index 1, so k = 1. If the ratio is never reached, k stays at nEigen.
        if (run >= ratio * total) {
            k = i;
            break;
        }
    }
    return std::min(k, nDim);
}

// Writes through a hidden name beside `path` and renames, so no half-written model is ever read.
template <class F> bool writeAtomically(const std::string& path, F&& body) {
    const std::string staged = path + ".part";
    File f(std::fopen(staged.c_str(), "wb"));
    if (!f) return false;
    // The flush brings out buffered write errors before the rename, so a failed write leaves the
    // existing file at path untouched.
    const bool ok = body(f.get()) && std::fflush(f.get()) == 0;
    f.reset();
    if (!ok || std::rename(staged.c_str(), path.c_str()) != 0) {
        std::remove(staged.c_str());
        return false;
    }
    return true;
}

} // namespace

bool CPCA::SavePCA(std::FILE* file, double ratio, int* kept) const {
    const int k = energyCount(pdEigenValue, nEigen, nDim, ratio);
    if (kept != nullptr) *kept = k;
    writeBlock(file, k);
    return true;
}

bool CPCA::SavePCA(const std::string& path, double ratio, int* kept) const {
    const int k = energyCount(pdEigenValue, nEigen, nDim, ratio);
    if (!writeAtomically(path, [&](std::FILE* f) { return writeBlock(f, k); })) return false;
    // Set only once the file is in place; after a failure the caller's value is unchanged.
    if (kept != nullptr) *kept = k;
    return true;
}

bool CPCA::SavePCAnNum(const std::string& path, int count) const {
    // A negative count becomes 0, which writes just the header and the mean.
    const int k = std::max(0, std::min({int(nDim), count, int(nEigen)}));
    return writeAtomically(path, [&](std::FILE* f) { return writeBlock(f, k); });
}

// Reads from the file's current position. With a limit below the stored count it stops after the
// last vector it keeps, so the position is then still inside the block.
bool CPCA::LoadPCA(std::FILE* file, int limit) {
    FreeMemory();
    nSamples = nDim = nEigen = 0;
    if (file == nullptr) return false;
    // The bytes left in the file bound what its counts may claim.
    int64_t left = INT64_MAX;
    struct stat st {};
    const long at = std::ftell(file);
    // For a pipe or another stream that is not a regular file the size is unknown, and left stays
    // at its maximum, which turns the size check off.
    if (at >= 0 && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) left = int64_t(st.st_size) - at;
    int32_t head[3];
    if (std::fread(head, sizeof head, 1, file) != 1) return false;
    const int32_t samples = head[0], d = head[1], k = head[2];
    if (samples < 0 || d < 1 || d > kMaxDim || k < 0 || k > d || k > kMaxEigen) return false;
    const int64_t keep = limit > 0 ? std::min<int64_t>(k, limit) : k;
    // Counts only what will be read: d = 4, k = 2 and limit = 1 need 12 + 8 * (4 + 2 + 4) = 92
    // bytes.
    const int64_t need = int64_t(sizeof head) + int64_t(sizeof(double)) * (d + k + keep * d);
    if (need > left) return false;
    // All k eigenvalues are read even under a limit, because the vectors come after them;
    // pdEigenValue can thus be longer than nEigen.
    std::vector<double> mean(static_cast<size_t>(d)), values(static_cast<size_t>(k));
    std::vector<std::vector<double>> vectors(static_cast<size_t>(keep),
                                             std::vector<double>(static_cast<size_t>(d)));
    if (std::fread(mean.data(), sizeof(double), size_t(d), file) != size_t(d)) return false;
    if (std::fread(values.data(), sizeof(double), size_t(k), file) != size_t(k)) return false;
    for (auto& v : vectors)
        if (std::fread(v.data(), sizeof(double), size_t(d), file) != size_t(d)) return false;
    // The members are set only after every read has succeeded, so a short file leaves the model
    // empty.
    nSamples = samples;
    nDim = d;
    nEigen = int32_t(keep);
    pdMean = std::move(mean);
    pdEigenValue = std::move(values);
    ppdEigenVector = std::move(vectors);
    return true;
}

bool CPCA::LoadPCA(const std::string& path, int limit) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        FreeMemory();
        nSamples = nDim = nEigen = 0;
        return false;
    }
    return LoadPCA(f.get(), limit);
}

} // namespace dewarp
