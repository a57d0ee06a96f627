// Shared helpers of the segmentation entry tests: the thread record, fetching the held areas and
// rectangle overlap.
#pragma once

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace segment_test {

// The thread record, and the linked table module that the engine's initialisation binds.
inline void attach() {
    static const bool attached = [] {
        AttachProcess();
        glyphread::modules::bindLinkedModules();
        return true;
    }();
    (void)attached;
    ASSERT_NE(GetThreadSharedData(), nullptr);
}

// The held areas, fetched as the engine's caller does (an empty list when nothing is held).
inline std::vector<VUMOOCR_DOMAIN> fetchDomains(uint16_t count) {
    std::vector<VUMOOCR_DOMAIN> out(count);
    VUMOOCR_RESULT r{};
    r.domains = out.data();
    r.domainCount = count;
    if (vumo_ocr_result(&r) != 0) return {};
    out.resize(r.domainCount);
    return out;
}

inline double iou(const std::array<int, 4>& a, const VUMOOCR_AREA& r) {
    const int ix = std::min(a[2], int(r.right)) - std::max(a[0], int(r.left)) + 1;
    const int iy = std::min(a[3], int(r.bottom)) - std::max(a[1], int(r.top)) + 1;
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = double(ix) * iy;
    const double areaA = double(a[2] - a[0] + 1) * (a[3] - a[1] + 1);
    const double areaB = double(r.right - r.left + 1) * (r.bottom - r.top + 1);
    return inter / (areaA + areaB - inter);
}

} // namespace segment_test
