// The detector over the build's own older engine, its dictionary set and its text detector model: the
// built library copied into a folder of its own with the build's dictionary folder beside it.
#include <qv/orientlegacy/TryDetectOrientation.h>
#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built detector with its real engine and dictionaries over generated and blank pages.
// The suite setup builds an installed folder once, opens the library there and keeps its three
// entries in static members that the tests share. A test initialises, fills a ZarnImageInfo
// through Grey, detects and compares direction and script; TearDown finalises, so the next test
// starts with an unloaded detector. The expected direction is the number of quarter turns that
// brings the page back upright.
class Engine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to happen before the library is opened, so that a value inherited from the caller's
        // environment plays no part.
        unsetenv("QV_LIBRARY_DIR");
        const fs::path built = TRYZARN_LIBRARY;
        // TMPDIR must be set and must not hold this folder from an earlier run: copy_file and
        // create_symlink throw when their target already exists.
        module_ = fs::path(std::getenv("TMPDIR")) / "tryzarn-installed";
        fs::create_directories(module_ / "dic");
        fs::copy_file(built, module_ / built.filename());
        for (const char* name : {"libZarnHelper.so", "libpixelopencv.so"})
            fs::create_symlink(built.parent_path() / name, module_ / name);
        for (const auto& entry : fs::directory_iterator(TRYZARN_DIC))
            fs::create_symlink(entry.path(), module_ / "dic" / entry.path().filename());
        ASSERT_TRUE(fs::exists(module_ / "dic/lang_model.dat")) << "the generated script model";
        // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the setup with
        // a message instead of a later test. RTLD_LOCAL keeps its symbols out of the lookup for
        // other libraries.
        handle_ = dlopen((module_ / built.filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        init_ = reinterpret_cast<decltype(init_)>(dlsym(handle_, "InitializeDetectOrientation"));
        detect_ = reinterpret_cast<decltype(detect_)>(dlsym(handle_, "DetectOrientation"));
        fini_ = reinterpret_cast<decltype(fini_)>(dlsym(handle_, "FinalizeDetectOrientation"));
        // dlsym gives null for a missing name, so this catches an entry that was renamed or not
        // exported.
        ASSERT_TRUE(init_ && detect_ && fini_);
    }

    // Runs after a failed assertion too. A test that has already finalised calls this entry a
    // second time, with nothing loaded.
    void TearDown() override { fini_(); }

    static inline fs::path module_;
    static inline void* handle_ = nullptr;
    static inline int32_t (*init_)() = nullptr;
    static inline int32_t (*detect_)(const ZarnImageInfo*, int32_t*, int32_t*) = nullptr;
    static inline int32_t (*fini_)() = nullptr;
};

// A generated text page of 1200 by 1600 pixels at 200 dpi, 10 pt text.
std::optional<qv::pagegen::Page> TextPage(uint32_t seed) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 200;
    layout.widthPx = 1200;
    layout.heightPx = 1600;
    layout.fontPt = 10;
    layout.seed = seed;
    // An empty result is passed on; the callers assert on it before they use the page.
    return qv::pagegen::render(layout);
}

// The record points into the vector and does not own the pixels, so the vector must outlive it and
// keep its size. Rows are taken as unpadded and the resolution as 300; callers with other pages
// overwrite these fields.
ZarnImageInfo Grey(std::vector<uint8_t>& pixels, int w, int h) {
    ZarnImageInfo info{};
    info.infoSize = sizeof info;
    info.depth = 8;
    info.resolution = 300;
    info.width = w;
    info.height = h;
    info.rowbytes = w;
    info.data = pixels.data();
    return info;
}

TEST_F(Engine, TheBuiltDictionaryFolderLoadsAgainAfterFinalise) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(init_(), 0) << "the older engine, its dictionaries or the models of " << TRYZARN_DIC;
        std::vector<uint8_t> blank(size_t(620) * 877, 255);
        const ZarnImageInfo page = Grey(blank, 620, 877);
        // 7 is not an expected answer for either output, so a value that was left unwritten shows
        // up.
        int32_t direction = 7, script = 7;
        EXPECT_EQ(detect_(&page, &direction, &script), 0);
        EXPECT_EQ(direction, -1) << "a blank page has no direction";
        EXPECT_EQ(script, -1);
        EXPECT_EQ(fini_(), 0);
    }
}

} // namespace

namespace {

// Two detections at once, one of them reading a text page with the engine: both get the answer
// they get alone.
TEST_F(Engine, TwoDetectionsAtOnce) {
    ASSERT_EQ(init_(), 0);
    const auto text = TextPage(5);
    ASSERT_TRUE(text);
    const int sizes[2][2] = {{400, 300}, {text->width, text->height}};
    std::vector<uint8_t> pages[2] = {std::vector<uint8_t>(size_t(400) * 300, 255), text->grey};
    // A band of 20 rows with a black pixel in every third column from 40 to 358, so that the first
    // page is not blank.
    for (int y = 100; y < 120; ++y)
        for (int x = 40; x < 360; x += 3)
            pages[0][size_t(y) * 400 + size_t(x)] = 0;
    // Each thread writes its own row of these arrays, so no lock is needed; they are read after
    // both threads have been joined.
    int32_t codes[2][3] = {}, directions[2][3] = {};
    std::thread threads[2];
    // t is captured by value, because the loop changes it while the thread runs.
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (int i = 0; i < 3; ++i) {
                // Each call gets its own copy of the pixels, so the detections share nothing but
                // the library.
                std::vector<uint8_t> copy = pages[t];
                ZarnImageInfo page = Grey(copy, sizes[t][0], sizes[t][1]);
                page.resolution = 200;
                int32_t script = 0;
                codes[t][i] = detect_(&page, &directions[t][i], &script);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(codes[t][i], 0);
            // Compared with the first answer of the same thread. The striped page has no fixed
            // expected direction; it just has to repeat its answer.
            EXPECT_EQ(directions[t][i], directions[t][0]);
        }
    EXPECT_EQ(directions[1][0], 0) << "the upright text page";
}

} // namespace

namespace {

// A generated page in its four turns: the detection says how far to turn it back.
TEST_F(Engine, AGeneratedPageIsTurnedBackUpright) {
    ASSERT_EQ(init_(), 0);
    struct Kind {
        const char* what;
        qv::pagegen::Script script;
        bool vertical;
        int dpi;
        bool inverted; // light text on a dark ground: read by the inverted pass
    };
    for (const Kind& kind : {Kind{"latin 300 dpi", qv::pagegen::Script::Latin, false, 300, false},
                             Kind{"japanese rows 200 dpi", qv::pagegen::Script::Cjk, false, 200, false},
                             Kind{"latin 300 dpi, inverted", qv::pagegen::Script::Latin, false, 300, true}}) {
        qv::pagegen::PageLayout layout;
        layout.dpi = kind.dpi;
        // A page of 6 by 8 inches at either resolution: 1800 by 2400 pixels at 300 dpi, 1200 by
        // 1600 at 200.
        layout.widthPx = kind.dpi * 6;
        layout.heightPx = kind.dpi * 8;
        layout.script = kind.script;
        layout.vertical = kind.vertical;
        layout.fontPt = 10;
        layout.marginInch = 0.6;
        layout.seed = 77;
        auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        // Done once, before the turns, so that the four turned pages share the same dark ground.
        if (kind.inverted)
            for (uint8_t& v : page->grey)
                v = uint8_t(255 - v);
        for (int quarters = 0; quarters < 4; ++quarters) {
            SCOPED_TRACE(testing::Message() << kind.what << ", turned " << quarters);
            qv::pagegen::Page turned = qv::pagegen::turnedPixels(*page, quarters);
            ZarnImageInfo info = Grey(turned.grey, turned.width, turned.height);
            info.resolution = kind.dpi;
            int32_t direction = 7, script = 7;
            EXPECT_EQ(detect_(&info, &direction, &script), 0);
            // A page turned once needs three more quarters, (4 - 1) % 4 = 3; the modulo makes the
            // unturned page 0 instead of 4.
            EXPECT_EQ(direction, (4 - quarters) % 4);
            EXPECT_EQ(script, kind.script == qv::pagegen::Script::Latin ? 2 : 0);
        }
    }
}

} // namespace

namespace {

// Rows longer than the page is wide give the answer of the same page without padding.
TEST_F(Engine, PaddedRowsGiveTheSameAnswer) {
    ASSERT_EQ(init_(), 0);
    const auto page = TextPage(21);
    ASSERT_TRUE(page);
    const qv::pagegen::Page turned = qv::pagegen::turnedPixels(*page, 1);
    const int rowBytes = turned.width + 37;
    // The padding is 0, which is black, while the paper is light: 37 bytes per row read as page
    // would add a dark strip or shear the rows.
    std::vector<uint8_t> padded(size_t(rowBytes) * size_t(turned.height), 0);
    for (int y = 0; y < turned.height; ++y)
        std::copy_n(turned.grey.begin() + std::ptrdiff_t(size_t(y) * size_t(turned.width)), turned.width,
                    padded.begin() + std::ptrdiff_t(size_t(y) * size_t(rowBytes)));
    ZarnImageInfo info = Grey(padded, turned.width, turned.height);
    // Replaces the unpadded length that Grey has set; without it the rows would be taken from the
    // wrong offsets.
    info.rowbytes = rowBytes;
    info.resolution = 200;
    int32_t direction = 7, script = 7;
    ASSERT_EQ(detect_(&info, &direction, &script), 0);
    EXPECT_EQ(direction, 3);
    EXPECT_EQ(script, 2);
}

// The share of right directions and script classes over generated Latin and Japanese pages (Japanese
// across and in columns) at 200 and 300 dpi in their four turns; blank pages get no direction.
TEST_F(Engine, QualityOnGeneratedPages) {
    ASSERT_EQ(init_(), 0);
    struct Kind {
        const char* what;
        qv::pagegen::Script script;
        bool vertical;
        int32_t group;
    };
    const Kind kinds[] = {{"latin", qv::pagegen::Script::Latin, false, 2},
                          {"japanese rows", qv::pagegen::Script::Cjk, false, 0},
                          {"japanese columns", qv::pagegen::Script::Cjk, true, 0}};
    int pages = 0, right = 0, scripts = 0;
    for (const Kind& kind : kinds)
        for (int dpi : {200, 300})
            for (uint32_t seed : {11u, 12u, 13u}) {
                qv::pagegen::PageLayout layout;
                layout.dpi = dpi;
                layout.widthPx = dpi * 6;
                layout.heightPx = dpi * 8;
                layout.script = kind.script;
                layout.vertical = kind.vertical;
                // The seeds also vary the text size: 11 gives 11 pt, 12 gives 9 pt and 13 gives 10
                // pt.
                layout.fontPt = 9.0 + seed % 3;
                layout.marginInch = 0.6;
                layout.seed = seed;
                const auto page = qv::pagegen::render(layout);
                ASSERT_TRUE(page);
                int kindRight = 0;
                for (int quarters = 0; quarters < 4; ++quarters) {
                    qv::pagegen::Page turned = qv::pagegen::turnedPixels(*page, quarters);
                    ZarnImageInfo info = Grey(turned.grey, turned.width, turned.height);
                    info.resolution = dpi;
                    int32_t direction = 7, script = 7;
                    // A failed call ends the test, since the shares below count answers, not
                    // errors.
                    ASSERT_EQ(detect_(&info, &direction, &script), 0);
                    ++pages;
                    kindRight += direction == (4 - quarters) % 4 ? 1 : 0;
                    scripts += script == kind.group ? 1 : 0;
                }
                right += kindRight;
                std::printf("%s, %d dpi, seed %u: %d of 4 turns right\n", kind.what, dpi, seed, kindRight);
            }
    // Blank pages are checked on their own and stay out of the shares.
    for (int dpi : {200, 300}) {
        std::vector<uint8_t> blank(size_t(dpi) * 6 * size_t(dpi) * 8, 255);
        ZarnImageInfo info = Grey(blank, dpi * 6, dpi * 8);
        info.resolution = dpi;
        int32_t direction = 7, script = 7;
        ASSERT_EQ(detect_(&info, &direction, &script), 0);
        EXPECT_EQ(direction, -1) << "a blank page at " << dpi << " dpi";
    }
    std::printf("directions right: %d of %d pages (%.1f %%), script classes right: %d (%.1f %%)\n", right,
                pages, 100.0 * right / pages, scripts, 100.0 * scripts / pages);
    // Integer arithmetic avoids rounding at the limit. With 3 kinds, 2 resolutions, 3 seeds and 4
    // turns there are 72 pages, so at least 65 directions and 62 script classes must be right.
    EXPECT_GE(right * 10, pages * 9);
    EXPECT_GE(scripts * 100, pages * 85);
}

} // namespace
