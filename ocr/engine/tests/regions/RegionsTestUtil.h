// Shared helpers of the page-region tests: the thread record, element fixtures and the
// allocation-failure sweep.
#pragma once

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "regions/ryouiki/Element.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace regions_test {

// The element counter lives in the thread record: make it before any allocation is made to fail.
inline void attach() {
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    ASSERT_NE(GetThreadSharedData(), nullptr);
}

inline Element* rect(uint16_t kind, uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye, uint16_t dir = 0,
                     uint16_t state = ELEM_FREE) {
    return CreateElementRect(kind, state, dir, xs, ys, xe, ye);
}

// An owning set that deletes its elements at the end of the test.
struct OwnedSet {
    Elemset set{0, nullptr};
    OwnedSet() = default;
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    ~OwnedSet() { DelElemset(&set); }
    Element* add(Element* e) {
        EXPECT_EQ(AddElemset(&set, e), 0);
        return e;
    }
    Element* operator[](int i) const { return set.items[i]; }
    Elemset* operator&() { return &set; }
};

inline size_t roomOf(const Elemset& s) {
    return s.items ? msize__(s.items, __FILE__, __LINE__) / sizeof(Element*) : 0;
}

// For k = 1, 2, ... until the call succeeds: setup() (not counted), then call() with the k-th
// allocation failing, then check(rc, k), which also releases what the run made. Returns the number
// of failing runs.
inline int sweepAllocationFailures(const std::function<void()>& setup, const std::function<int()>& call,
                                   const std::function<void(int rc, int k)>& check) {
    for (int k = 1; k < 100000; ++k) {
        setup();
        glyphread::memctl::failNthAllocation(k);
        const int rc = call();
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(rc, 0) << "run " << k << " made fewer allocations and must succeed";
            check(-1, k);
            return k - 1;
        }
        check(rc, k);
    }
    ADD_FAILURE() << "the call never ran out of allocations to fail";
    return 0;
}

} // namespace regions_test
