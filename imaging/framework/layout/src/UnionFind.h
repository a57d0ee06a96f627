#pragma once
// Members joined pairwise into groups; a group's root is its smallest member.

#include <cstddef>
#include <numeric>
#include <vector>

namespace qv::layout {

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int a) {
        while (parent[size_t(a)] != a)
            a = parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
        return a;
    }
    void join(int a, int b) {
        a = find(a), b = find(b);
        if (a == b) return;
        if (a < b)
            parent[size_t(b)] = a; // the larger root under the smaller
        else
            parent[size_t(a)] = b;
    }
    // Group numbers 0, 1, ... in the order of the members; their count in `count` when given.
    std::vector<int> groups(int* count = nullptr) {
        std::vector<int> number(parent.size(), -1), out(parent.size());
        int n = 0;
        for (size_t i = 0; i < parent.size(); ++i) {
            const int r = find(int(i));
            if (number[size_t(r)] < 0) number[size_t(r)] = n++;
            out[i] = number[size_t(r)];
        }
        if (count) *count = n;
        return out;
    }
};

} // namespace qv::layout
