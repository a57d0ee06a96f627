// Text recognition through the binding from two threads at once, over the build's older engine and its
// dictionary set: each thread gets the reading a recognition alone gives.
#include "Engine.h"
#include "M7Wrapper.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace tryzarn;

namespace {

// Renders one line of text, reads it once as a reference, then lets two threads read the same page
// four times each through one shared engine. A reading is reduced to the status and the first
// candidate of each character, so two readings compare by value. The engine is ended only after
// both threads are joined.
struct Reading {
    int32_t status = -2;
    std::vector<uint16_t> codes;
    bool operator==(const Reading&) const = default;
};

Reading Read(ENGINEOBJ* engine, const qv::pagegen::Page& line) {
    VUMOOCR_RESULT result{};
    Reading r;
    r.status = M7_ocr_text3bin1(engine, line.grey.data(), line.width, line.height, 0, 0x0201FFFF, nullptr, 0,
                                &result);
    // The zeroed result keeps chars null if the call fills nothing in, and the loop then adds no
    // codes. Copying has to come before M7FreeResult.
    for (uint16_t i = 0; result.chars != nullptr && i < result.charCount; ++i)
        r.codes.push_back(result.chars[i].cand[0].code);
    M7FreeResult(&result);
    return r;
}

TEST(RecognitionThreads, TwoThreadsReadAsOneAlone) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 900;
    layout.heightPx = 260;
    layout.marginInch = 0.1;
    layout.fontPt = 10;
    layout.givenLines = {"Orientation 2027"};
    std::string error;
    const auto line = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(line.has_value()) << error;

    ENGINEOBJ* engine = dic_init(TRYZARN_DIC);
    ASSERT_NE(engine, nullptr) << "the older engine of " << TRYZARN_DIC;
    const Reading alone = Read(engine, *line);
    EXPECT_EQ(alone.status, 0);
    EXPECT_FALSE(alone.codes.empty()) << "nothing read on a line of text";

    std::vector<Reading> readings[2];
    std::thread threads[2];
    // t is captured by value because the loop changes it while the threads run. Each thread
    // appends to its own vector, so the readings need no lock.
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (int i = 0; i < 4; ++i)
                readings[t].push_back(Read(engine, *line));
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 2; ++t)
        for (const Reading& r : readings[t])
            EXPECT_EQ(r, alone) << "thread " << t;
    EXPECT_EQ(M7End(engine), 0u);
}

} // namespace
