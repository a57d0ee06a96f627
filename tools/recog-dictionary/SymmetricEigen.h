// Eigen-decomposition of a symmetric matrix for the dictionary generator: Householder reduction to
// tridiagonal form and the implicit QL method, forming only the eigenvectors asked for. Every step
// runs in a fixed order, so results do not depend on the thread that computes them.
#pragma once

#include <vector>

namespace qv::recogdic {

class SymmetricEigen {
public:
    // Decomposes the symmetric n x n matrix a (row-major), which is destroyed (it keeps the
    // reflections); false when the QL iteration does not converge.
    bool decompose(std::vector<double>& a, int n);
    // The eigenvalues, in no particular order.
    const std::vector<double>& values() const { return d_; }
    // The unit eigenvectors of the eigenvalues wanted, as the columns of y (n x wanted.size()).
    void vectors(const std::vector<int>& wanted, std::vector<double>& y) const;

private:
    struct Rotation {
        int i;
        double c, s;
    };
    void tridiagonalise();
    bool ql();

    int n_ = 0;
    std::vector<double>* a_ = nullptr;
    std::vector<double> d_, e_, beta_;
    std::vector<Rotation> rotations_;
};

} // namespace qv::recogdic
