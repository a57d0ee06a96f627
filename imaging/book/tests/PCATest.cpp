// The principal component subspace: both training routes, the energy cut, the block round trip with
// its limit, and damaged blocks.
#include "PCA.h"
#include "BookTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using dewarp::CPCA;

namespace {

std::string tempPath(const char* name) {
    return std::string(std::getenv("HOME")) + "/" + name;
}

} // namespace

TEST(PCATest, DirectAndGramRoutes) {
    // Two two-dimensional samples: two eigenpairs, the second with eigenvalue 0.
    std::vector<std::vector<double>> two = {{1, 1}, {3, 3}};
    double* rows2[2] = {two[0].data(), two[1].data()};
    const double mean2[2] = {2, 2};
    CPCA direct;
    ASSERT_TRUE(direct.CreateSubSpace(rows2, 2, 2, mean2));
    ASSERT_EQ(direct.nEigen, 2);
    // The samples lie at (-1,-1) and (1,1) from the mean, so their scatter matrix is all 2s with
    // eigenvalues 4 and 0. Expecting 2 pins the division by the sample count, 2, rather than by
    // one less.
    EXPECT_NEAR(direct.pdEigenValue[0], 2, 1e-9);
    EXPECT_NEAR(direct.pdEigenValue[1], 0, 1e-9);
    // An eigenvector's sign is arbitrary, so only the size is compared here; the next check then
    // requires both components to share a sign.
    EXPECT_NEAR(std::fabs(direct.ppdEigenVector[0][0]), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(direct.ppdEigenVector[0][0], direct.ppdEigenVector[0][1], 1e-9);

    // Three samples in ten dimensions go through their Gram matrix; the result is an orthonormal basis
    // with the same spread as the covariance's.
    std::mt19937 rng(5);
    std::normal_distribution<double> n(0, 1);
    std::vector<std::vector<double>> s(3, std::vector<double>(10));
    std::vector<double> mean(10, 0);
    for (auto& row : s)
        for (int j = 0; j < 10; ++j) {
            // The growing factor gives each dimension a different spread, so the components have
            // distinct strengths to sort.
            row[size_t(j)] = n(rng) * (j + 1);
            mean[size_t(j)] += row[size_t(j)] / 3;
        }
    // Training receives the rows through non-const pointers, so the projection below reads this
    // copy, whatever happens to them.
    const std::vector<std::vector<double>> original = s;
    double* rows[3] = {s[0].data(), s[1].data(), s[2].data()};
    CPCA gram;
    ASSERT_TRUE(gram.CreateSubSpace(rows, 3, 10, mean.data()));
    ASSERT_EQ(gram.nEigen, 3);
    EXPECT_GE(gram.pdEigenValue[0], gram.pdEigenValue[1]);
    // Three samples measured from their own mean sum to zero and span at most two directions,
    // which leaves nothing for the third.
    EXPECT_NEAR(gram.pdEigenValue[2], 0, 1e-6);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            EXPECT_NEAR(dewarp::InnerProduct(gram.ppdEigenVector[size_t(a)].data(),
                                             gram.ppdEigenVector[size_t(b)].data(), 10),
                        a == b ? 1.0 : 0.0, 1e-9);
    // The first two components carry each sample exactly.
    double c[3];
    ASSERT_TRUE(gram.Project2SubSpace(original[0].data(), c, 3));
    // One coefficient more than the three eigenpairs must be refused; the buffer has no room for a
    // fourth.
    EXPECT_FALSE(gram.Project2SubSpace(original[0].data(), c, 4));
    double energy = 0, length = 0;
    for (int j = 0; j < 10; ++j)
        length += (original[0][size_t(j)] - mean[size_t(j)]) * (original[0][size_t(j)] - mean[size_t(j)]);
    // In an orthonormal basis the squared coefficients add up to the squared distance from the
    // mean. The third is left out because its direction carries no spread.
    energy = c[0] * c[0] + c[1] * c[1];
    EXPECT_NEAR(energy, length, 1e-6 * length);
}

TEST(PCATest, EnergyCutRoundTripAndLimit) {
    CPCA m;
    m.nSamples = 9;
    m.nDim = 5;
    m.nEigen = 5;
    m.pdMean = {1, 2, 3, 4, 5};
    m.pdEigenValue = {5, 3, 2, 0.5, 0.25};
    m.ppdEigenVector.assign(5, std::vector<double>(5, 0));
    for (int i = 0; i < 5; ++i)
        m.ppdEigenVector[size_t(i)][size_t(i)] = 1;
    // Starting at -1 shows that the 0 expected below was really written by the call.
    int kept = -1;
    const std::string path = tempPath("pca.block");
    CPCA half;
    half.nSamples = 4, half.nDim = 3, half.nEigen = 3;
    half.pdMean = {0, 0, 0};
    half.pdEigenValue = {5, 3, 2};
    half.ppdEigenVector = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_TRUE(half.SavePCA(path, 0.5, &kept));
    EXPECT_EQ(kept, 0); // the first value reaches half the energy itself
    CPCA cut;
    cut.nSamples = 1, cut.nDim = 2, cut.nEigen = 2;
    cut.pdMean = {0, 0};
    cut.pdEigenValue = {3, 1};
    cut.ppdEigenVector = {{1, 0}, {0, 1}};
    ASSERT_TRUE(cut.SavePCA(path, 1.0, &kept));
    // Here 3 of 4 falls short of the full energy and 3 + 1 reaches it at index 1, so the result is
    // a zero-based index, not a count.
    EXPECT_EQ(kept, 1);

    // Nine components are requested but only five exist; the reload below expects five.
    ASSERT_TRUE(m.SavePCAnNum(path, 9));
    CPCA back;
    // A limit of 0 means no limit.
    ASSERT_TRUE(back.LoadPCA(path, 0));
    EXPECT_EQ(back.nSamples, 9);
    EXPECT_EQ(back.nEigen, 5);
    EXPECT_EQ(back.pdMean, m.pdMean);
    EXPECT_EQ(back.pdEigenValue, m.pdEigenValue);
    EXPECT_EQ(back.ppdEigenVector, m.ppdEigenVector);
    CPCA limited;
    ASSERT_TRUE(limited.LoadPCA(path, 2));
    EXPECT_EQ(limited.nEigen, 2);
    // The limit trims the vectors, while the eigenvalues stay complete.
    EXPECT_EQ(limited.pdEigenValue.size(), 5u);
    EXPECT_EQ(limited.ppdEigenVector.size(), 2u);
    EXPECT_FALSE(limited.LoadPCA(tempPath("no-such.block"), 0));
    // A failed load must not leave the two components of the previous one in place.
    EXPECT_EQ(limited.nEigen, 0);
}

TEST(PCATest, DamagedBlocksAreRefused) {
    CPCA m;
    m.nSamples = 4, m.nDim = 6, m.nEigen = 3;
    m.pdMean.assign(6, 0.5);
    m.pdEigenValue = {3, 2, 1};
    m.ppdEigenVector.assign(3, std::vector<double>(6, 0.25));
    const std::string path = tempPath("pca-good.block");
    ASSERT_TRUE(m.SavePCAnNum(path, 3));
    const std::string good = booktest::readAll(path);
    // Cut short, and counts claiming more than the file holds.
    auto load = [&](const std::string& bytes) {
        const std::string p = tempPath("pca-bad.block");
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the buffered bytes, so the load sees the whole block.
        std::fclose(f);
        CPCA c;
        return c.LoadPCA(p, 0);
    };
    EXPECT_TRUE(load(good));
    EXPECT_FALSE(load(good.substr(0, good.size() - 1)));
    std::string big = good;
    // As a count of doubles this would need 128 MiB, far beyond this small file.
    const int32_t huge = 1 << 24;
    std::memcpy(&big[4], &huge, 4);
    EXPECT_FALSE(load(big));
    // Mutated blocks never read past what they hold.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        // Changes stay within the first 12 bytes, where the count altered above also lies. A byte
        // may be hit twice or keep its value, so a block can remain valid and the result is not
        // checked.
        for (int k = 0; k < 3; ++k)
            bytes[rng() % 12] = char(rng());
        load(bytes);
    }
}
