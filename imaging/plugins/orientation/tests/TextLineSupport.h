// The working page of the text-line finder for tests: a binary page, its labelling and components,
// and the lines found on it.
#pragma once

#include "TextLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarntest {

using namespace zarn;

// Everything the finder works on for one page, owned here.
struct Working {
    int W = 0, H = 0;
    // The binary page uses 0 for ink and 255 for paper; raw keeps it as it was before Find removes
    // noise.
    std::vector<uint8_t> grey, binary, raw;
    std::vector<int32_t> areas, labels, marks;
    std::vector<rect> boxes;
    std::vector<int32_t*> labelRows;
    std::vector<uint8_t*> rows;
    // Holds plain pointers into the vectors above, so those must not be resized between Load and
    // Find.
    CC_IMG img{};
    CC* cc = nullptr;
    int n = 0;
    // The finder allocates these arrays and the destructor deletes them, as it does cc. Find
    // overwrites the pointers, so call it once per object.
    TEXTLINE *h = nullptr, *v = nullptr;
    // Find replaces 99 with 0 for horizontal, 1 for vertical or -1 for no lines.
    int nh = 0, nv = 0, dominant = 99;
    std::vector<TEXTLINE> hv, vv; // verified
    int nhv = 0, nvv = 0;

    ~Working() {
        delete[] cc;
        delete[] h;
        delete[] v;
    }

    // A white page with ink boxes drawn by Box, labelled by Label.
    void Blank(int width, int height) {
        W = width;
        H = height;
        grey.assign(size_t(W) * size_t(H), 255);
    }
    // Both corners are inclusive and have to lie inside the page, as nothing is clipped.
    void Box(int x0, int y0, int x1, int y1, uint8_t value = 0) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                grey[size_t(y) * size_t(W) + size_t(x)] = value;
    }
    // Passes a copy because Load takes its page by reference and assigns it to grey.
    void Label() { Load(std::vector<uint8_t>(grey), W, H); }

    void Load(const std::vector<uint8_t>& page, int width, int height) {
        W = width;
        H = height;
        grey = page;
        binary.resize(grey.size());
        // Grey 127 becomes ink and 128 becomes paper.
        for (size_t i = 0; i < grey.size(); ++i)
            binary[i] = grey[i] < 128 ? 0 : 255;
        // The extra entry leaves room to index the tables by the highest label itself.
        const size_t entries = size_t(MaxLabels(W, H)) + 1;
        areas.assign(entries, 0);
        marks.assign(entries, 0);
        boxes.assign(entries, rect{});
        labels.assign(size_t(W) * size_t(H), 0);
        img = CC_IMG{areas.data(), boxes.data(), labels.data(), marks.data(), 0, W, H};
        ASSERT_TRUE(labeling_and_get_bound(binary.data(), &img));
        raw = binary;
        labelRows.clear();
        rows.clear();
        for (int y = 0; y < H; ++y) {
            labelRows.push_back(labels.data() + size_t(y) * size_t(W));
            rows.push_back(binary.data() + size_t(y) * size_t(W));
        }
    }

    // Needs a loaded page. Noise goes first, so that components and lines are built from what
    // remains.
    void Find(int coverage = 0) {
        ASSERT_EQ(noise_cc_removal_v1(binary.data(), W, H, &img, 0), 0);
        cc = BuildComponents(img, &n);
        ASSERT_NE(cc, nullptr);
        ASSERT_EQ(cc2textline(cc, n, &h, &nh, &v, &nv, labelRows.data(), binary.data(), W, H, 0, &dominant, 0,
                              0, coverage),
                  0);
        // At least one entry is kept, so that data() points at a real element even when no line
        // was found.
        hv.assign(size_t(std::max(nh, 1)), TEXTLINE{});
        vv.assign(size_t(std::max(nv, 1)), TEXTLINE{});
        for (auto& l : hv)
            init_textline(&l);
        for (auto& l : vv)
            init_textline(&l);
        // The last argument is the direction: 0 checks the horizontal lines, 1 the vertical ones.
        ASSERT_EQ(textline_verification(rows.data(), W, H, h, nh, hv.data(), &nhv, 0), 0);
        ASSERT_EQ(textline_verification(rows.data(), W, H, v, nv, vv.data(), &nvv, 1), 0);
    }
};

} // namespace zarntest
