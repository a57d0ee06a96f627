// The principal component subspace: trained from sample vectors, stored and loaded as a binary block,
// and projected onto.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dewarp {

class CPCA {
public:
    CPCA() = default;
    virtual ~CPCA() { FreeMemory(); }

    // Trains on nSamples rows of nDim values (centred in place) with their mean.
    bool CreateSubSpace(double** samples, int nSamples, int nDim, const double* mean);
    bool SetTrainData(double** samples, int nSamples, int nDim, const double* mean);
    // coefficients[i] = (vector - mean) . eigenvector i for i < m; false (nothing written) when m > nEigen.
    bool Project2SubSpace(const double* vector, double* coefficients, int m) const;
    // Keeps the leading eigenpairs before the one at which the energy ratio is reached.
    bool SavePCA(const std::string& path, double ratio, int* kept) const;
    bool SavePCA(std::FILE* file, double ratio, int* kept) const;
    bool SavePCAnNum(const std::string& path, int count) const;
    // Reads one block; false for a file that cannot be opened, counts that do not agree with each other
    // or with the bytes left, or a short read (the model is then empty). limit 0: every eigenvector.
    bool LoadPCA(const std::string& path, int limit);
    bool LoadPCA(std::FILE* file, int limit);
    void FreeMemory();

    static bool CalEgvalue(double** a, int n, double* d, double* e);
    static bool CalEgvector(double** a, int n, double* d, double* e, double tolerance);
    static void OrderValues(const double* values, long* order, int n);
    static void NormalVector2UnitLength(double* v, int n);

    int32_t nSamples = 0, nDim = 0, nEigen = 0;
    std::vector<double> pdMean, pdEigenValue;
    std::vector<std::vector<double>> ppdEigenVector;

private:
    bool writeBlock(std::FILE* file, int k) const;
    double** m_samples = nullptr;
};

double InnerProduct(const double* a, const double* b, int n);

} // namespace dewarp
