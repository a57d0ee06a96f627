/*
 * Drives the plug-in through its whole life: initialise from a model folder, answer pages,
 * finalise. The fixture builds a fresh folder of models with a link to the helper library, and the
 * tests spoil one part of it or feed synthetic pages, then check the return code, the output array
 * and the log text. The loaded libraries, the library path variable, the settings file and a few
 * mode globals belong to the whole process, so the fixture resets them between tests. Logging has
 * to be switched on before the initialise call whose messages are wanted.
 */
#include "Shell.h"
#include "Binding.h"
#include "DetectorSupport.h"
#include "EngineSupport.h"
#include "Shims.h"
#include "TestSupport.h"
#include "ZarnLog.h"

#include <qv/Paths.h>
#include <qv/plist/Plist.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns the plug-in's log on, empty, for the next initialise.
void EnableLog() {
    std::error_code ec;
    fs::remove_all(qv::paths::joinPath(qv::paths::logsDir(), "ZarnLog"), ec);
    char config[256];
    // ASSERT_TRUE returns from the enclosing function on failure, which is why this helper has to
    // return void.
    ASSERT_TRUE(zarn::GetConfigPath(config));
    qv::paths::ensureDir(config);
    qv::plist::Value root;
    qv::plist::Value common;
    // The switch has to be exactly 1 for lines to be written; with the value 2 the log stays
    // empty.
    common.set(zarn::kIniKeyLogMode, qv::plist::Value(int64_t(1)));
    root.set(zarn::kIniAppCommon, common);
    ASSERT_TRUE(
        qv::plist::writeFile(std::string(config) + "/" + zarn::kIniFileName, root, qv::plist::Format::Xml));
}

// Gives each test its own model folder, so a test may delete, cut or replace anything in it
// without affecting the next one.
class Shell : public testing::Test {
protected:
    // The library path is set here rather than once per suite because some cases point it
    // elsewhere, and the failure table calls this method again to get it back.
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        folder_ = qv::paths::makeTempDir(qv::paths::cacheHome(), "plugin");
        // Both engine folders get the same detector and the same two networks, so a failure after
        // one file is spoiled can only come from that file.
        for (const char* engine : {"engine2", "engine2_2"}) {
            const std::string dir = folder_ + "/dic_DL/" + engine;
            fs::create_directories(dir);
            const auto detector = zarntest::DetectorModel();
            std::ofstream(dir + "/model.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(detector.data()), std::streamsize(detector.size()));
            for (const char* model : {"model.txt", "rotate_model.txt"})
                zarntest::WriteEngine(dir, model, zarntest::Logits({10}, 0.8));
        }
        // A link instead of a copy lets a case remove or replace the helper; removing the folder
        // deletes the link and leaves the built library in place.
        fs::create_symlink(ZARN_TEST_LIB_DIR "/libZarnHelper.so", folder_ + "/libZarnHelper.so");
    }
    // Finalising comes first so that the libraries are released before their folder goes. The
    // settings file lives outside that folder and is deleted separately, otherwise logging would
    // stay on for later tests.
    void TearDown() override {
        FinalizeDetectOrientation_YRMA();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        char config[256];
        if (zarn::GetConfigPath(config)) fs::remove(std::string(config) + "/" + zarn::kIniFileName, ec);
    }
    // Checks a bound function as well as the handles, because a pointer kept after its library is
    // unloaded would still look callable.
    static void ExpectNothingLoaded() {
        EXPECT_FALSE(zarn::IsInitialised());
        EXPECT_EQ(zarn::helpers().handle, nullptr);
        EXPECT_EQ(zarn::primitives().handle, nullptr);
        EXPECT_EQ(zarn::primitives().IPPShare_ippiFilterMedian_8u_C3R, nullptr);
    }
    std::string folder_;
};

TEST_F(Shell, InitialiseBindsOnceAndFinaliseReleases) {
    ASSERT_EQ(zarn::InitializeAt(folder_), kZarnOk);
    EXPECT_TRUE(zarn::IsInitialised());
    EXPECT_NE(zarn::helpers().InitIPP, nullptr);
    EXPECT_NE(zarn::primitives().OPCV_cblas_sgemm, nullptr);
    void* const helper = zarn::helpers().handle;
    EXPECT_EQ(zarn::InitializeAt(folder_ + "/elsewhere"), kZarnOk); // already ready: nothing loaded
    // The second call names a folder that does not exist, so an OK result with the same handle
    // proves that the ready state is tested before the path is used.
    EXPECT_EQ(zarn::helpers().handle, helper);
    EXPECT_EQ(FinalizeDetectOrientation_YRMA(), 0);
    ExpectNothingLoaded();
    // Finalising with nothing loaded also returns 0; TearDown depends on this, since it finalises
    // after tests that have already done so.
    EXPECT_EQ(FinalizeDetectOrientation_YRMA(), 0);
}

TEST_F(Shell, EachFailedInitialiseGivesItsCodeAndLeavesNothingLoaded) {
    // One way to break a good folder: spoil receives the folder's path after SetUp and before the
    // initialise call, and code is the exact value expected back.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        int code;
    };
    // Model and network faults give 53, the value of kZarnNoModel, as the missing file in
    // AMissingModelIsLogged shows. An absent helper gives 55, a helper lacking a name 129, and a
    // failure to find the primitive library -1.
    const std::vector<Case> cases = {
        {"second model absent", [](const std::string& f) { fs::remove(f + "/dic_DL/engine2_2/model.dat"); },
         53},
        {"second model truncated",
         [](const std::string& f) {
             // Four bytes less leaves a file that still opens, so the refusal has to come from
             // parsing its content.
             const std::string file = f + "/dic_DL/engine2_2/model.dat";
             fs::resize_file(file, fs::file_size(file) - 4);
         },
         53},
        {"rotated binary network absent",
         [](const std::string& f) { fs::remove(f + "/dic_DL/engine2_2/model/rotate_model.txt"); }, 53},
        {"grey network weights short",
         [](const std::string& f) { fs::resize_file(f + "/dic_DL/engine2/model/weights/b_model.txt", 8); },
         53},
        {"helper absent", [](const std::string& f) { fs::remove(f + "/libZarnHelper.so"); }, 55},
        {"helper name missing",
         [](const std::string& f) {
             // The old link has to go first, because create_symlink throws when the path already
             // exists.
             fs::remove(f + "/libZarnHelper.so");
             // A library without the helper's names.
             fs::create_symlink(ZARN_TEST_LIB_DIR "/libpixelopencv.so", f + "/libZarnHelper.so");
         },
         129},
        {"helper refuses", // it finds no primitive library of its own
         [](const std::string& f) { ::setenv("QV_LIBRARY_DIR", (f + "/dic_DL/engine2").c_str(), 1); }, -1},
        {"no primitive library",
         [](const std::string& f) { ::setenv("QV_LIBRARY_DIR", (f + "/dic_DL").c_str(), 1); }, -1},
    };
    for (const Case& c : cases) {
        // Every case needs an intact folder and nothing loaded, since an initialise that finds the
        // plug-in ready returns OK without looking at the folder. The fixture's own TearDown after
        // the loop does no harm: finalising again returns 0 and a folder already gone is no error.
        SetUp();
        c.spoil(folder_);
        EXPECT_EQ(zarn::InitializeAt(folder_), c.code) << c.what;
        ExpectNothingLoaded();
        TearDown();
    }
}

TEST_F(Shell, AMissingModelIsLogged) {
    EnableLog();
    fs::remove(folder_ + "/dic_DL/engine2_2/model.dat");
    EXPECT_EQ(zarn::InitializeAt(folder_), kZarnNoModel);
    const std::string log = zarntest::ReadAll(zarn::ZarnLogFilePath());
    EXPECT_NE(log.find("DetectOrientation3::init_engine Initialize Failed ( td_init )"), std::string::npos)
        << log;
    // The message must hold the full path, so that a log reader can tell which of the two engine
    // folders lacks its file.
    EXPECT_NE(log.find("Can't find dictionary file(" + folder_ + "/dic_DL/engine2_2/model.dat)"),
              std::string::npos);
}

TEST_F(Shell, AMissingNetworkIsLogged) {
    EnableLog();
    fs::remove(folder_ + "/dic_DL/engine2/model/rotate_model.txt");
    // The code is the same as for a missing detector model; only the log line tells the two apart.
    EXPECT_EQ(zarn::InitializeAt(folder_), kZarnNoModel);
    const std::string log = zarntest::ReadAll(zarn::ZarnLogFilePath());
    EXPECT_NE(log.find("DetectOrientation3::init_engine Initialize Failed ( VESKCNN_Init ) "),
              std::string::npos)
        << log;
}

// The image points into the pixels buffer. Moving a Page keeps that pointer good, whereas a copy's
// image would still point at the buffer of the page it was copied from.
struct Page {
    std::vector<uint8_t> pixels;
    KELVAIMG image{};
};

// A page of `depth` bits with rows padded by `pad` bytes, filled by `fill(x, y, channel)`.
Page MakePage(int width, int height, int depth, int dpi, const std::function<uint8_t(int, int, int)>& fill,
              int pad = 0) {
    Page p;
    const int channels = depth / 8;
    const int rowbytes = width * channels + pad;
    // Padding keeps the value 0xEE, so code that takes padding for pixels gives visibly wrong
    // data. A 1000 pixel row at 24 bits with pad 5 has 3005 bytes.
    p.pixels.assign(size_t(rowbytes) * size_t(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                p.pixels[size_t(y) * size_t(rowbytes) + size_t(x * channels + c)] = fill(x, y, c);
    // The last four values are an inclusive rectangle over the whole page, hence width - 1 and
    // height - 1.
    p.image =
        KELVAIMG{p.pixels.data(), depth,     0, width, height, rowbytes, int(p.pixels.size()), dpi, dpi, 0, 0,
                 width - 1,       height - 1};
    return p;
}

// Red ink blocks on white paper.
uint8_t TwoColourCard(int x, int y, int c) {
    // In each 120 x 60 tile the ink fills 40 columns by 30 rows, one sixth of the area, so the
    // paper level clearly dominates.
    const bool ink = (x / 40) % 3 == 0 && (y / 30) % 2 == 0;
    if (ink) return c == 0 ? 200 : 30;
    return 250;
}

TEST_F(Shell, ProcessRefusesBadInputAndAnswersPagesByKind) {
    ASSERT_EQ(zarn::InitializeAt(folder_), kZarnOk);
    // No expected answer is -9, so an entry still holding it was not written.
    int result[2] = {-9, -9};
    Page grey = MakePage(200, 100, 8, 300, [](int, int, int) { return uint8_t(255); });
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(nullptr, result), kZarnBadArgument);
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&grey.image, nullptr), kZarnBadArgument);
    for (int depth : {1, 16, 32}) {
        // The copy shares the grey page's pixels and differs only in depth, so depth alone causes
        // the refusal.
        KELVAIMG odd = grey.image;
        odd.nDepth = depth;
        EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&odd, result), kZarnBadArgument) << depth;
    }
    EXPECT_EQ(result[0], -9); // nothing written on failure

    // A non-zero value set beforehand shows that processing resets this global itself.
    gccth = 12;
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&grey.image, result), kZarnOk);
    EXPECT_EQ(gccth, 0);
    // A blank page gets code 1, the same code DirectionCode gives for direction 0 and for the
    // undecided -1.
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], -1);

    // A colour A4 page is no card and stays colour.
    Page a4 = MakePage(1240, 1754, 24, 150, TwoColourCard, 3);
    // 1240 x 1754 pixels at 150 dpi is about 210 x 297 mm, and at that size the colour page is
    // refused instead of converted.
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&a4.image, result), kZarnNotGrey);
}

TEST_F(Shell, ACardSizeColourPageIsSmoothedAndTurnedGrey) {
    EnableLog();
    ASSERT_EQ(zarn::InitializeAt(folder_), kZarnOk);
    int result[2] = {-9, -9};
    // 1000 x 600 pixels: 84.66 x 50.80 mm at 300 dpi, 127 mm wide at 200 dpi.
    Page card = MakePage(1000, 600, 24, 300, TwoColourCard, 5);
    // The caller's pixels must survive the smoothing and grey conversion, so they are compared
    // with this copy afterwards.
    const std::vector<uint8_t> before = card.pixels;
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&card.image, result), kZarnOk);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(card.pixels, before);
    std::string log = zarntest::ReadAll(zarn::ZarnLogFilePath());
    EXPECT_NE(log.find("DetectOrientation3::CleanUp mode=0 level=5 Binsens=0 bTD1=0"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("not-gray-image"), std::string::npos);

    // Mode 2 shows up in the log as bTD1=1. The global outlives the test, so it is put back to 1
    // straight after the call.
    gTD1_Card_mode = 2;
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&card.image, result), kZarnOk);
    gTD1_Card_mode = 1;
    log = zarntest::ReadAll(zarn::ZarnLogFilePath());
    EXPECT_NE(log.find("bTD1=1"), std::string::npos);

    // Only the resolution changes, so the size in millimetres alone decides that the same pixels
    // are now refused.
    card.image.nXReso = card.image.nYReso = 200;
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&card.image, result), kZarnNotGrey);
    log = zarntest::ReadAll(zarn::ZarnLogFilePath());
    EXPECT_NE(log.find("ZarnIpunitProcess_DetectOrientation not-gray-image 24"), std::string::npos);

    // A card whose blue levels are spread evenly has no main colour and stays colour.
    Page flat = MakePage(1024, 1024, 24, 300,
                         [](int x, int y, int) { return uint8_t((x / 8 + ((1023 - y) / 8) * 128) % 256); });
    // Each 8 x 8 block has one level, and alternate block rows add 128, so all 256 levels occur
    // equally often: 4096 pixels each out of 1048576.
    EXPECT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&flat.image, result), kZarnNotGrey);
}

TEST(ShellRules, DirectionCodeCardSizeAndConversion) {
    struct Code {
        int direction, confidence, code;
    };
    // Directions 0 to 3 map to direction + 1 while the confidence is below 100000: 2 with 99999
    // gives 3, but 2 with 100000 falls back to 1, as do directions outside the range.
    for (const Code& c : {Code{0, 500, 1}, Code{1, 500, 2}, Code{2, 99999, 3}, Code{3, 0, 4}, Code{-1, 0, 1},
                          Code{4, 0, 1}, Code{2, 100000, 1}})
        EXPECT_EQ(zarn::DirectionCode(c.direction, c.confidence), c.code)
            << c.direction << " " << c.confidence;
    // 1000 * 2540 / 300 is 8466.67, and the fraction is dropped rather than rounded.
    EXPECT_EQ(zarn::HundredthsOfMm(1000, 300), 8466);
    EXPECT_EQ(zarn::HundredthsOfMm(600, 300), 5080);
    EXPECT_EQ(zarn::HundredthsOfMm(1000, 200), 12700);

    // Rows wider than the packed row are copied packed; an 8-bit copy has room for a 3-pixel ring.
    Page grey = MakePage(
        5, 3, 8, 300, [](int x, int y, int) { return uint8_t(10 * y + x); }, 7);
    ZarnImageInfo info = CreateKELVAIMGToZarnImageInfo(grey.image);
    EXPECT_EQ(info.infoSize, 40u);
    EXPECT_EQ(info.reserved1, 1);
    EXPECT_EQ(info.resolution, 300);
    EXPECT_EQ(info.rowbytes, 5);
    // Three pixels on every side turn 5 x 3 into 11 x 9, which is 99 bytes, though the rows
    // themselves stay packed at 5.
    EXPECT_EQ(info.size, uint32_t(11 * 9));
    ASSERT_NE(info.data, nullptr);
    // Row 1, column 2 holds 10 * 1 + 2 = 12; finding it at offset 5 + 2 proves that the 7 padding
    // bytes were dropped.
    EXPECT_EQ(info.data[5 + 2], 12);
    // Offset 15 is the first byte after the 5 * 3 packed pixels and has to be zero.
    EXPECT_EQ(info.data[15], 0);
    // The caller owns the converted buffer and releases it with free, here before info is
    // overwritten by the next conversion.
    std::free(info.data);
    Page colour = MakePage(
        4, 2, 24, 300, [](int x, int, int c) { return uint8_t(x * 3 + c); }, 2);
    info = CreateKELVAIMGToZarnImageInfo(colour.image);
    EXPECT_EQ(info.rowbytes, 12);
    EXPECT_EQ(info.size, 24u);
    // The last byte is row 1, x 3, channel 2: 3 * 3 + 2 = 11. A colour copy has no ring, so 12 * 2
    // = 24 bytes are all of it.
    EXPECT_EQ(info.data[12 + 11], 11);
    std::free(info.data);
    KELVAIMG odd = colour.image;
    odd.nDepth = 16;
    info = CreateKELVAIMGToZarnImageInfo(odd);
    // An unsupported depth yields no buffer, yet the dimensions are still filled in, so callers
    // have to test data and not width.
    EXPECT_EQ(info.data, nullptr);
    EXPECT_EQ(info.width, 4);
}

} // namespace
