/*
 * Exercises blank-page detection at three levels: the shared library opened with dlopen, the
 * plug-in entry points called directly, and the reduction and margin steps on their own. Synthetic
 * grey pages are wrapped in image headers that borrow their pixels, passed to the process entry,
 * and checked through a two-element results array, face first and back second. Results are preset
 * to 9, a value none of the expected verdicts use, so an unwritten slot shows. Where a fixture is
 * used, a private folder is built first, the plug-in is initialised from it, and finalising comes
 * before the folder is removed.
 */
#include "BlankTestSupport.h"

#include <Binding.h>
#include <Shims.h>

#include <qv/plist/Plist.h>
#include <qv/testing/Exports.h>

#include <dlfcn.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using blanktest::Grey;
using PluginFolder = blanktest::PluginFolder;

namespace {

class BlankPlugin : public blanktest::PluginFolder {
protected:
    // The base SetUp must come first because it creates folder_ and points QV_LIBRARY_DIR at the
    // test libraries, both of which the initialise depends on. Finalising is left to the inherited
    // TearDown.
    void SetUp() override {
        PluginFolder::SetUp();
        ASSERT_EQ(blank::InitializeAt(folder_), 0);
    }
    // Fields not set here stay zero through the empty braces, so tests vary only mode and
    // sensitivity.
    static DetectBlankPageParam Param(int mode, int sensitivity = 0) {
        DetectBlankPageParam p{};
        p.nMode = mode;
        p.nSensitivity = sensitivity;
        p.nFilterSize = 100;
        return p;
    }
};

TEST(BlankPageLibrary, ExportsOnlyItsEntriesAndInitialisesFromItsOwnFolder) {
    // The export check is skipped when no list could be obtained. Otherwise the two lists must be
    // equal, so an extra export fails just as a missing one does.
    const auto found = qv::testing::definedExports(ZARN_LIBRARY_PATH);
    if (found) {
        EXPECT_EQ(*found, qv::testing::readNameList(ZARN_EXPORTS_FILE));
    }
    ::unsetenv("QV_LIBRARY_DIR");
    // With QV_LIBRARY_DIR unset, initialising cannot lean on the variable the fixtures set. The
    // entries are then fetched by name, and decltype keeps each pointer type in step with its
    // declared signature.
    void* lib = dlopen(ZARN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* init = reinterpret_cast<decltype(&InitializeDetectBlankPage_YRMA)>(
        dlsym(lib, "InitializeDetectBlankPage_YRMA"));
    auto* process = reinterpret_cast<decltype(&ZarnIpunitProcess_DetectBlankPage_YRMA)>(
        dlsym(lib, "ZarnIpunitProcess_DetectBlankPage_YRMA"));
    auto* finalize =
        reinterpret_cast<decltype(&FinalizeDetectBlankPage_YRMA)>(dlsym(lib, "FinalizeDetectBlankPage_YRMA"));
    ASSERT_TRUE(init && process && finalize);
    EXPECT_EQ(init(), 0);
    // A repeated initialise must also succeed, and the single finalise below is still enough to
    // end both.
    EXPECT_EQ(init(), 0);
    Grey white = blanktest::WhitePage(600, 800, 300);
    KELVAIMG image = white.Image();
    int results[2] = {9, 9};
    DetectBlankPageParam param{};
    EXPECT_EQ(process(&image, nullptr, results, param), 0);
    EXPECT_EQ(results[0], 2);
    // No back was passed, so the second slot must keep its preset 9.
    EXPECT_EQ(results[1], 9);
    EXPECT_EQ(finalize(), 0);
    EXPECT_EQ(process(&image, nullptr, results, param), 36); // no longer initialised
    dlclose(lib);
}

TEST_F(PluginFolder, EachFailedInitialiseGivesItsCodeAndLeavesNothingLoaded) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        int code;
    };
    // Each entry damages a fresh folder in one way. The second puts a real library without the
    // helper's names under the helper's file name, so the file is there but the lookup fails. The
    // third points the primitive search at the plug-in folder, which holds only the helper link.
    const std::vector<Case> cases = {
        {"helper absent", [](const std::string& f) { fs::remove(f + "/libZarnHelper.so"); }, 55},
        {"helper names missing",
         [](const std::string& f) {
             fs::remove(f + "/libZarnHelper.so");
             fs::create_symlink(ZARN_TEST_LIB_DIR "/libpixelopencv.so", f + "/libZarnHelper.so");
         },
         129},
        {"no primitive library", [](const std::string& f) { ::setenv("QV_LIBRARY_DIR", f.c_str(), 1); }, -1},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once, so each round tears down first. The new SetUp
        // restores the helper link and QV_LIBRARY_DIR, which the previous case may have spoiled.
        TearDown();
        SetUp();
        c.spoil(folder_);
        EXPECT_EQ(blank::InitializeAt(folder_), c.code) << c.what;
        EXPECT_FALSE(blank::IsInitialised()) << c.what;
        EXPECT_EQ(zarn::helpers().handle, nullptr) << c.what;
        EXPECT_EQ(zarn::primitives().handle, nullptr) << c.what;
    }
    // A later initialise tries again.
    TearDown();
    // This last SetUp is paired with the framework's own TearDown.
    SetUp();
    EXPECT_EQ(blank::InitializeAt(folder_), 0);
    EXPECT_NE(zarn::primitives().IPPShare_ippiErode_8u_C1R, nullptr);
}

TEST(BlankPageSteps, ReductionPerResolution) {
    struct Case {
        int dpi, reduced;
    };
    // The divisor is dpi / 150 rounded up: 400 gives 3 and so 133, while 200 gives 2 and so 100.
    // At 150 nothing is reduced and false is returned, yet the resolution is still filled in.
    for (const Case& c : {Case{300, 150}, Case{400, 133}, Case{600, 150}, Case{200, 100}, Case{150, 150}}) {
        Grey g = blanktest::WhitePage(120, 90, c.dpi);
        ZarnImageInfo small{};
        const bool done = blank::DownSample(g.Info(), small);
        EXPECT_EQ(done, c.dpi > 150) << c.dpi;
        EXPECT_EQ(small.resolution, c.reduced) << c.dpi;
        if (done) {
            const int k = (c.dpi + 149) / 150;
            EXPECT_EQ(small.width, 120 / k);
            EXPECT_EQ(small.rowbytes, 120 / k);
            // The size counts 6 extra columns and 6 extra rows, although rowbytes does not. At 400
            // dpi the result is 40 x 30 and the size is 46 * 36 = 1656.
            EXPECT_EQ(small.size, uint32_t((120 / k + 6) * (90 / k + 6)));
        }
        // The reduced pixels belong to the caller and are released with std::free.
        std::free(small.data);
    }
    // Each output pixel is the floor of the mean of the 2 x 2 pixels at its source corner.
    Grey g{4, 2, 300, {10, 11, 50, 60, 12, 14, 70, 80}};
    ZarnImageInfo small{};
    ASSERT_TRUE(blank::DownSample(g.Info(), small));
    // The sum is 47, and 47 / 4 is 11.75, so expecting 11 tells flooring from rounding.
    EXPECT_EQ(small.data[0], (10 + 11 + 12 + 14) / 4);
    EXPECT_EQ(small.data[1], (50 + 60 + 70 + 80) / 4);
    std::free(small.data);
}

TEST(BlankPageSteps, MarginsOfTheJudgedRectangle) {
    struct Case {
        int width, height, lr, tb;
    };
    // The third case has different side and top margins, so swapping the two would show. Right and
    // bottom are inclusive: 1240 wide with a margin of 94 ends at column 1145.
    for (const Case& c : {Case{1240, 1754, 94, 94}, Case{537, 324, 24, 24}, Case{472, 1771, 94, 24}}) {
        const blank::Margins m = blank::GetValidPixelArea(c.width, c.height, 150);
        EXPECT_EQ(m.left, c.lr);
        EXPECT_EQ(m.top, c.tb);
        EXPECT_EQ(m.right, c.width - 1 - c.lr);
        EXPECT_EQ(m.bottom, c.height - 1 - c.tb);
    }
}

TEST_F(BlankPlugin, BadArgumentsAreRefusedAndNothingIsWritten) {
    Grey g = blanktest::WhitePage(200, 200, 200);
    std::vector<uint8_t> colour(size_t(200) * 200 * 3, 255);
    struct Case {
        const char* what;
        std::function<void(KELVAIMG&, KELVAIMG&)> spoil;
        bool withBack;
    };
    // Each case spoils one thing in otherwise valid headers. The colour face is consistent in
    // itself, with 600 bytes for 200 pixels, and is refused for its depth. Rows of 199 bytes are
    // one short of the width. The last case shows that a bad back also keeps the good face from
    // being judged.
    const std::vector<Case> cases = {
        {"colour face",
         [&](KELVAIMG& f, KELVAIMG&) { f.nDepth = 24, f.pData = colour.data(), f.nLineBytes = 600; }, false},
        {"no pixels", [](KELVAIMG& f, KELVAIMG&) { f.pData = nullptr; }, false},
        {"zero width", [](KELVAIMG& f, KELVAIMG&) { f.nWidth = 0; }, false},
        {"short rows", [](KELVAIMG& f, KELVAIMG&) { f.nLineBytes = 199; }, false},
        {"short back rows", [](KELVAIMG&, KELVAIMG& b) { b.nLineBytes = 100; }, true},
    };
    for (const Case& c : cases) {
        // New headers for each case keep one spoiling from reaching the next; both borrow the same
        // pixels.
        KELVAIMG face = g.Image(), back = g.Image();
        c.spoil(face, back);
        int results[2] = {9, 9};
        EXPECT_EQ(
            ZarnIpunitProcess_DetectBlankPage_YRMA(&face, c.withBack ? &back : nullptr, results, Param(1)),
            36)
            << c.what;
        EXPECT_EQ(results[0], 9) << c.what;
    }
    KELVAIMG face = g.Image();
    EXPECT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(nullptr, nullptr, nullptr, Param(1)), 36);
    EXPECT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&face, nullptr, nullptr, Param(1)), 36);
}

TEST_F(BlankPlugin, WhitePageIsBlankAndAPrintedPageIsNot) {
    Grey white = blanktest::WhitePage(1240, 1754, 300);
    Grey text = blanktest::TextPage(1240, 1754, 300);
    KELVAIMG w = white.Image(), t = text.Image();
    for (int mode : {0, 1}) {
        int results[2] = {9, 9};
        ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&w, nullptr, results, Param(mode)), 0);
        // A verdict of 2 means blank and 1 means not blank; 0 appears below for a face that was
        // not judged.
        EXPECT_EQ(results[0], 2) << mode;
        EXPECT_EQ(results[1], 9) << mode; // one side: one result
        ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&t, nullptr, results, Param(mode)), 0);
        EXPECT_EQ(results[0], 1) << mode;
    }
    // Two sides judged apart.
    int results[2] = {9, 9};
    ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&t, &w, results, Param(0)), 0);
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 2);
    // A colour back is reported not blank.
    std::vector<uint8_t> colour(size_t(1240) * 1754 * 3, 250);
    // Every channel is 250, as light as the white page, so the verdict of 1 comes from the colour
    // format and not from marks.
    KELVAIMG c{colour.data(), 24, 0, 1240, 1754, 3 * 1240, int(colour.size()), 300, 300, 0, 0, 1239, 1753};
    ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&w, &c, results, Param(0)), 0);
    EXPECT_EQ(results[0], 2);
    EXPECT_EQ(results[1], 1);
    ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&w, &c, results, Param(1)), 0);
    EXPECT_EQ(results[0], 0); // no show-through handling for a colour back: only the back is judged
    EXPECT_EQ(results[1], 1);
}

// The back of a printed sheet carries the print faintly, mirrored: it is blank only once the
// show-through is painted over.
TEST_F(BlankPlugin, ShowThroughOfTheFaceLeavesTheBackBlank) {
    // At 150 dpi the page is judged at its own resolution, while 300 dpi is first halved, so both
    // paths are covered.
    for (int dpi : {150, 300}) {
        Grey face = blanktest::TextPage(dpi * 4, dpi * 5, dpi);
        Grey back = blanktest::ShowThroughBack(face);
        const std::vector<uint8_t> before = back.pixels;
        KELVAIMG f = face.Image(), b = back.Image();
        int results[2] = {9, 9};
        ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&f, &b, results, Param(0)), 0);
        EXPECT_EQ(results[0], 1) << dpi;
        EXPECT_EQ(results[1], 1) << dpi; // the faint marks count as print
        ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&f, &b, results, Param(1)), 0);
        EXPECT_EQ(results[0], 1) << dpi;
        EXPECT_EQ(results[1], 2) << dpi;
        EXPECT_EQ(back.pixels, before) << dpi; // the caller's images are never written
        // A negative sensitivity switches the removal off: only the back is judged.
        ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&f, &b, results, Param(1, -1)), 0);
        EXPECT_EQ(results[0], 0) << dpi;
        EXPECT_EQ(results[1], 1) << dpi;
    }
}

TEST_F(PluginFolder, TheLogTellsWhyShowThroughWasNotTried) {
    // The log setting is read at initialise, so it must be written first. That is why this test
    // uses the plain folder fixture, which does not initialise by itself.
    const std::string settings = blanktest::EnableLog();
    ASSERT_EQ(blank::InitializeAt(folder_), 0);
    // The back is 61 rows shorter, one more than the slice of 60 that the log reports, which is
    // enough for show-through handling to be dropped. Both sides still get a verdict.
    Grey face = blanktest::WhitePage(1240, 1754, 300), back = blanktest::WhitePage(1240, 1754 - 61, 300);
    KELVAIMG f = face.Image(), b = back.Image();
    int results[2] = {9, 9};
    DetectBlankPageParam param{1, 0, 100, 0, {}};
    ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&f, &b, results, param), 0);
    EXPECT_EQ(results[0], 2);
    EXPECT_EQ(results[1], 2);
    // A call without a back produces the NoOtherPage line searched for below.
    ASSERT_EQ(ZarnIpunitProcess_DetectBlankPage_YRMA(&f, nullptr, results, param), 0);
    const std::string text = blanktest::LogText();
    EXPECT_NE(text.find("Blank:param4[F/B] Dpi=300/300 Height=1754/1693/61 Width=1240/1240/0 slice=60 "
                        "NoSupport=1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Blank:param3 [detect NoOtherPage Bleed Canceled] Side=Face BLEED=0"),
              std::string::npos);
    EXPECT_NE(text.find("Blank:WhiteJudge In Dpi=300->150"), std::string::npos);

    // Pages judged at once on two threads, with the log on, keep their own results and lines.
    Grey printed = blanktest::TextPage(600, 750, 150);
    std::vector<std::thread> workers;
    int answers[2][2] = {{9, 9}, {9, 9}};
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&, t] {
            // Each thread has its own header and its own row of answers, and shares only pixels
            // that are read. One page needs reducing from 300 dpi and the other does not. The
            // answers are read only after both joins.
            KELVAIMG page = t == 0 ? face.Image() : printed.Image();
            for (int i = 0; i < 3; ++i)
                ZarnIpunitProcess_DetectBlankPage_YRMA(&page, nullptr, answers[t], param);
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(answers[0][0], 2);
    EXPECT_EQ(answers[1][0], 1);
    FinalizeDetectBlankPage_YRMA();
    // A settings file left behind would turn the log on for later initialises, and the log mode is
    // a global that outlives this test, so both are reset here.
    fs::remove(settings);
    BlankPageLogMode = 0;
}

} // namespace
