#pragma once
// Generated halves of a large sheet as a scanner that straightens and crops its pages hands them over.

#include "qv/pagegen/SheetHalves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

inline qv::pagegen::SheetHalves Halves(qv::pagegen::HalvesCase order, int dpi, uint32_t seed,
                                       bool unrelated = false) {
    qv::pagegen::SheetHalvesLayout l;
    l.dpi = dpi;
    l.order = order;
    l.seed = seed;
    l.unrelated = unrelated;
    l.maxSkewDeg = 0;
    std::string error;
    std::optional<qv::pagegen::SheetHalves> h = qv::pagegen::renderSheetHalves(l, &error);
    EXPECT_TRUE(h) << error;
    return h ? *h : qv::pagegen::SheetHalves{};
}
