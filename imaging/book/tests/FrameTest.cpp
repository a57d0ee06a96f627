// The engine's call frame, records, settings and converters.
#include "Frame.h"
#include "BookTestSupport.h"
#include "Model.h"

#include <cstring>

using namespace booktest;
namespace fs = std::filesystem;

namespace {

using CorrectionFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, int32_t, tagBOOK_MODEL*,
                             unsigned char*, tagOUTPUT_CORNERS*, tagBOK_CRR_PRM*);
using CropFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, unsigned char*, int32_t, int32_t,
                       int32_t);
using SplitFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, unsigned char*, int32_t, int32_t,
                        int32_t, unsigned char*, int32_t, int32_t, int32_t);
using ParameterFn = int32_t(tagBOK_CRR_PRM*);

// Google Test builds a new fixture for each test, so every test here starts with no engine log
// folder. The checks that a folder is absent or that a log is empty depend on that.
class FrameTest : public ::testing::Test {
protected:
    // remove_all accepts a folder, a plain file or a missing path, so it also clears the plain
    // file that one of the tests puts in the folder's place.
    void SetUp() override { fs::remove_all(engineLogFolder()); }
};

// Counts the direct entries of a folder, subfolders included, without descending. A missing folder
// counts as 0, because directory_iterator would throw on it.
size_t filesIn(const fs::path& folder) {
    if (!fs::exists(folder)) return 0;
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST_F(FrameTest, SettingsKeepDefaultsForAbsentUnparsableAndOutOfRangeValues) {
    const fs::path file = fs::path(std::getenv("HOME")) / "keys.plist";
    writeSettings(file.string(), {{"globals",
                                   {{"CRV_FIT_ORD", "12"},
                                    {"CRV_CON_WEI_CP", "12abc"},
                                    {"SP_LINE_RG", "abc"},
                                    {"FINE_CORNER_ANGLE_CANDTHRESH", "-0.95"},
                                    {"AT_MXWH_CN", "3.7"},
                                    {"LOG_MSG", "1"}}}});
    const dewarp::IniFile ini(file.string());
    const char* g = dewarp::IniFile::SECTION_DEFAULT;
    EXPECT_EQ(ini.getIntValue("CRV_FIT_ORD", g), 9);     // above its range
    // Only the leading digits of "12abc" are used, whereas "abc" below has no number to start with
    // and so yields the default 0.25.
    EXPECT_EQ(ini.getIntValue("CRV_CON_WEI_CP", g), 12); // text after the number is ignored
    EXPECT_DOUBLE_EQ(ini.getDoubleValue("SP_LINE_RG", g), 0.25);
    // A negative value inside the range must survive as it is, sign included.
    EXPECT_DOUBLE_EQ(ini.getDoubleValue("FINE_CORNER_ANGLE_CANDTHRESH", g), -0.95);
    // The text "3.7" is cut to the integer 3 before the range check, and the refused value gives
    // way to the default 480.
    EXPECT_EQ(ini.getIntValue("AT_MXWH_CN", g), 480); // 3 is below the range
    EXPECT_DOUBLE_EQ(ini.getDoubleValue("CRV_LIN_PER", g), 0.95);
    // A switch under the wrong section changes nothing.
    EXPECT_EQ(ini.getIntValue("LOG_MSG", dewarp::IniFile::SECTION_TRACE), 0);
    // The two maps are separate, and unknown keys are a parameter error that the frame maps to -3.
    EXPECT_EQ(dewarp::guarded([&] { return ini.getIntValue("CRV_LIN_PER", g); }), LIBDEWARP_BAD_PARAMETER);
    // The cast only gives the lambda an integer result that guarded can hand on; the lookup throws
    // before the cast is reached.
    EXPECT_EQ(dewarp::guarded([&] { return int(ini.getDoubleValue("NO_SUCH_KEY", g)); }),
              LIBDEWARP_BAD_PARAMETER);
}

// Exhausted memory gives -2, a parameter error -3 and the other codes tried here -4. Foreign
// exceptions follow the same scheme: bad_alloc counts as memory, the others as -4.
TEST_F(FrameTest, ExceptionsMapToResultCodesAndNoneEscapes) {
    struct Case {
        int code;
        int32_t result;
    } cases[] = {{dewarp::kMemoryExhausted, -2},
                 {dewarp::kParameterError, -3},
                 {-5, -4},
                 {dewarp::kDetectionFailed, -4}};
    // The lambda names its return type because its body only throws; without it the type would be
    // deduced as void and guarded would have no result code to return.
    for (const Case& c : cases)
        EXPECT_EQ(dewarp::guarded([&]() -> int32_t { DEWARP_THROW(c.code, "x"); }), c.result) << c.code;
    EXPECT_EQ(dewarp::guarded([]() -> int32_t { throw std::bad_alloc(); }), -2);
    EXPECT_EQ(dewarp::guarded([]() -> int32_t { throw std::runtime_error("x"); }), -4);
    // An int has no base class in common with the standard exceptions, so only a handler that
    // catches everything can turn it into -4.
    EXPECT_EQ(dewarp::guarded([]() -> int32_t { throw 7; }), -4);
    // A negative size is a parameter error, -3, and not a failed allocation, -2. The return of 0
    // is reached only if the macro does not throw, and the comparison then fails.
    EXPECT_EQ(dewarp::guarded([]() -> int32_t {
                  DEWARP_HEAP(-1);
                  return 0;
              }),
              -3);
}

TEST_F(FrameTest, PaddedImagesComeBackByteForByteFromEveryEntryPoint) {
    LoadedEngine engine({});
    // The entry points are fetched by name, so the compiler cannot check these function types
    // against the engine. A changed signature must be changed in the aliases above as well.
    auto* correct = engine.fn<CorrectionFn>("BookModelCorrection");
    auto* crop = engine.fn<CropFn>("DewarpedBookCropping");
    auto* split = engine.fn<SplitFn>("DewarpedBookCroppingSplit");
    ASSERT_TRUE(correct && crop && split);
    // A row holds 3 x 1001 = 3003 bytes of pixels, so a step of 3004 leaves one padding byte. The
    // noise fills that byte too, and comparing whole buffers therefore checks the padding along
    // with the pixels.
    const int w = 1001, h = 120, ws = 3004;
    const std::vector<unsigned char> original = noise(size_t(ws) * h, 1);
    tagBOK_CRR_PRM prm{};
    engine.fn<ParameterFn>("LoadBookParameter")(&prm);
    ModelBox good(w), outside(w);
    straightModel(good, w, h, 10);
    straightModel(outside, w, h, 10);
    outside.model->iPointX[5] = w; // one past the last column: copied through
    for (ModelBox* box : {&good, &outside}) {
        std::vector<unsigned char> image = original, out(size_t(ws) * h);
        tagOUTPUT_CORNERS corners{};
        // Both models must give 0; a corner outside the picture is no reason for refusal here.
        EXPECT_EQ(correct(image.data(), w, h, ws, 24, 300, box->model.get(), out.data(), &corners, &prm), 0);
        EXPECT_EQ(image, original);
    }
    std::vector<unsigned char> image = original, out(size_t(ws) * h), right(size_t(ws) * h);
    // The target is described separately from the source: 500 x 100 pixels in rows of 1500 bytes,
    // which is 3 x 500 without padding. It needs 150000 of the 360480 bytes in out.
    EXPECT_EQ(crop(image.data(), w, h, ws, 24, out.data(), 500, 100, 1500), 0);
    // The same image goes through the crop and the split without being reset, so a byte that
    // either call fails to restore shows in the comparison after them.
    EXPECT_EQ(split(image.data(), w, h, ws, 24, out.data(), 500, 100, 1500, right.data(), 400, 100, 1200), 0);
    EXPECT_EQ(image, original);
    // The smallest accepted widthstep is 3 x width.
    tagOUTPUT_CORNERS corners{};
    // A step of 3002 is one byte short of the 3003 bytes of pixels in a row. The refusal must also
    // leave the input as it was, which the last comparison checks.
    EXPECT_EQ(correct(image.data(), w, h, 3002, 24, 300, good.model.get(), out.data(), &corners, &prm), -3);
    EXPECT_EQ(crop(image.data(), w, h, 3002, 24, out.data(), 500, 100, 1500), -3);
    EXPECT_EQ(image, original);
}

TEST_F(FrameTest, AnExceptionAfterTheWorkStillGivesTheInputBack) {
    // The record files cannot be written: the logs folder of the engine is a plain file.
    fs::create_directories(engineLogFolder().parent_path());
    // The temporary stream closes at the end of this statement, so the plain file is on disk
    // before the engine is loaded.
    std::ofstream(engineLogFolder()) << "x";
    LoadedEngine engine({{"trace", {{"LOG_BOK_OUT_COR", "1"}}}});
    auto* correct = engine.fn<CorrectionFn>("BookModelCorrection");
    const int w = 1001, h = 120, ws = 3004;
    const std::vector<unsigned char> original = noise(size_t(ws) * h, 2);
    std::vector<unsigned char> image = original, out(size_t(ws) * h);
    ModelBox box(w);
    straightModel(box, w, h, 10);
    tagBOK_CRR_PRM prm{};
    engine.fn<ParameterFn>("LoadBookParameter")(&prm);
    tagOUTPUT_CORNERS corners{};
    // The call fails with -3 because its record cannot be written, yet the input must be whole
    // again. The restoring step therefore has to run on the way out of an exception as well as on
    // a normal return.
    EXPECT_EQ(correct(image.data(), w, h, ws, 24, 300, box.model.get(), out.data(), &corners, &prm), -3);
    EXPECT_EQ(image, original);
    fs::remove(engineLogFolder());
}

TEST_F(FrameTest, SwitchesDecideWhatIsWritten) {
    const int w = 200, h = 100;
    ModelBox box(w);
    straightModel(box, w, h, 5);
    tagBOK_CRR_PRM prm{};
    // Each run reloads the parameters and builds the same noise from seed 3, so two runs differ
    // only in the engine's settings and the depth. Rows are 3 x 200 = 600 bytes, without padding.
    auto run = [&](const LoadedEngine& engine, int depth) {
        engine.fn<ParameterFn>("LoadBookParameter")(&prm);
        std::vector<unsigned char> image = noise(size_t(3 * w) * h, 3), out(image.size());
        tagOUTPUT_CORNERS corners{};
        return engine.fn<CorrectionFn>("BookModelCorrection")(image.data(), w, h, 3 * w, depth, 300,
                                                              box.model.get(), out.data(), &corners, &prm);
    };
    {
        // All switches off: nothing is written anywhere, not even the folder.
        LoadedEngine off({});
        EXPECT_EQ(run(off, 24), 0);
        EXPECT_FALSE(fs::exists(engineLogFolder()));
        // The engine's folder holds the library and its outline models, nothing more.
        EXPECT_EQ(filesIn(off.folder), 2u);
        // A switch in the wrong section does nothing either.
        LoadedEngine wrongSection({{"globals", {{"LOG_MSG", "1"}, {"LOG_API_FNC_PRM", "1"}}}});
        EXPECT_EQ(run(wrongSection, 24), 0);
        EXPECT_FALSE(fs::exists(engineLogFolder()));
    }
    {
        LoadedEngine on({{"trace", {{"LOG_API_FNC_PRM", "1"}, {"LOG_PRF", "1"}, {"LOG_BOK_CRR_PRM", "1"}}}});
        // A refused call writes nothing to the log.
        EXPECT_EQ(run(on, 16), -3);
        fs::path log;
        // The record file of the correction parameters lies in the same folder and also ends in
        // .log. The prefix test, rfind at position 0, keeps it from being taken for the message
        // log.
        for (const auto& e : fs::directory_iterator(engineLogFolder()))
            if (e.path().extension() == ".log" && e.path().filename().string().rfind("libdewarp_2", 0) == 0)
                log = e.path();
        ASSERT_FALSE(log.empty());
        // The log file exists after the refused call but holds no bytes, so creating the file and
        // writing to it are separate steps.
        EXPECT_EQ(fs::file_size(log), 0u);
        EXPECT_EQ(run(on, 24), 0);
        // The log is read while the engine is still loaded, so its lines must reach the disk by
        // the end of the call.
        const std::string text = readAll(log);
        EXPECT_NE(text.find("API parameter: BookModelCorrection piImg="), std::string::npos) << text;
        EXPECT_NE(text.find(" BookModelCorrection() time="), std::string::npos) << text;
        const std::string prmFile =
            readAll(engineLogFolder() / "libdewarp_BookModelCorrection_correction_parameters.log");
        ASSERT_EQ(prmFile.size(), 191u);
        int32_t head[2];
        // Copying the bytes out avoids reading integers through a char pointer, which would break
        // the aliasing rules and might be misaligned.
        std::memcpy(head, prmFile.data(), sizeof head);
        EXPECT_EQ(head[0], 480);
        EXPECT_EQ(head[1], 1024);
    }
}

TEST_F(FrameTest, RecordFilesHaveTheirLayouts) {
    ModelBox box(10);
    // A new ModelBox has no curve samples, so its record is the fixed part alone, 68 bytes.
    EXPECT_EQ(dewarp::bookModelBytes(*box.model).size(), 68u);
    straightModel(box, 10, 10, 1);
    // Each sample takes 16 bytes, a double for the column and one for the row. The four curves
    // have 18 samples together, which gives 68 + 288 = 356 bytes.
    EXPECT_EQ(dewarp::bookModelBytes(*box.model).size(), 68u + 16u * (4 + 5 + 4 + 5));
    tagINPUT_POINTS points{};
    EXPECT_EQ(dewarp::inputPointsBytes(points).size(), 57u);
    tagBOK_CRR_PRM prm{};
    LoadBookParameter(&prm);
    EXPECT_EQ(dewarp::correctionParameterBytes(prm).size(), 191u);

    // A model file reads back only when its counts agree with its length.
    const fs::path file = fs::path(std::getenv("HOME")) / "model.log";
    std::string bytes = dewarp::bookModelBytes(*box.model);
    std::ofstream(file, std::ios::binary) << bytes;
    ModelBox back(10);
    // The last argument is the largest sample count accepted for a curve, here one more than the
    // width the box was made for.
    EXPECT_TRUE(dewarp::loadBookModel(file.string(), back.model.get(), 11));
    EXPECT_EQ(std::memcmp(back.model->iPointX, box.model->iPointX, sizeof box.model->iPointX), 0);
    EXPECT_EQ(back.samples[5], box.samples[5]);
    // With one byte missing, the counts still promise 356 bytes and the file has 355, so the load
    // must fail.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 1);
    EXPECT_FALSE(dewarp::loadBookModel(file.string(), back.model.get(), 11));
    // The twelve point coordinates of four bytes each fill the first 48 bytes, so this is the low
    // byte of the first count. Changing 4 to 100 breaks both the limit of 11 and the match with
    // the file's length.
    bytes[48] = char(100); // curve 0 claims 100 samples
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(dewarp::loadBookModel(file.string(), back.model.get(), 11));
}

TEST_F(FrameTest, ConvertersRoundTripEveryDepth) {
    // 24 bits with padding: packed in place and spread back, padding included.
    const int w = 1001, h = 7, ws = 3004;
    const std::vector<unsigned char> original = noise(size_t(ws) * h, 4);
    std::vector<unsigned char> image = original;
    // One padding byte a row is saved, 7 in all; the buffer has room for 35.
    std::vector<unsigned char> padding(size_t(h) * 5);
    dewarp::GetUnalignedColorData(image.data(), w, h, ws, 24, padding.data());
    // After packing, row 1 starts at byte 3003 where it used to start at 3004.
    EXPECT_EQ(std::memcmp(image.data() + 3 * w, original.data() + ws, 3 * w), 0);
    // The padding buffer must be the one filled by the packing call, since packing leaves no room
    // for those bytes in the image.
    dewarp::GetAlignedColorData(image.data(), w, h, ws, 24, padding.data());
    EXPECT_EQ(image, original);
    // 8 bits: the same grey bytes come back.
    std::vector<unsigned char> grey = noise(size_t(w) * h, 5), packed(size_t(3 * w) * h), back(grey.size());
    dewarp::InImage2ColorFormat(grey.data(), w, h, w, 8, packed.data());
    dewarp::ColorImage2InFormat(packed.data(), w, h, w, 8, back.data());
    EXPECT_EQ(back, grey);
    // 1 bit, width not a multiple of 8: the bits after the last pixel come back clear.
    const int bw = 13, bws = 2;
    // Thirteen pixels use the first byte and the upper five bits of the second, highest bit first.
    // The low three bits are lost on the way: 0xFF returns as 0xF8 and 0x5A as 0x58.
    std::vector<unsigned char> bits = {0xFF, 0xFF, 0xA5, 0x5A}, bitsPacked(3 * bw * 2), bitsBack(4);
    dewarp::InImage2ColorFormat(bits.data(), bw, 2, bws, 1, bitsPacked.data());
    dewarp::ColorImage2InFormat(bitsPacked.data(), bw, 2, bws, 1, bitsBack.data());
    EXPECT_EQ(bitsBack, (std::vector<unsigned char>{0xFF, 0xF8, 0xA5, 0x58}));
}

TEST_F(FrameTest, StraightModelFromCornersAndItsLineSet) {
    ModelBox box(99);
    // Corners come as top left, top right, bottom left, bottom right, while the model's six points
    // run left, spine, right along the top and then along the bottom. The spine is put halfway, at
    // (0 + 98) / 2 = 49.
    const tagPOINT full[4] = {{0, 0}, {98, 0}, {0, 1999}, {98, 1999}};
    ASSERT_EQ(dewarp::init_book_model_from_4_corner(99, 2000, full, box.model.get()), dewarp::kDone);
    const int32_t xs[6] = {0, 49, 98, 0, 49, 98}, ys[6] = {0, 0, 0, 1999, 1999, 1999};
    EXPECT_EQ(std::memcmp(box.model->iPointX, xs, sizeof xs), 0);
    EXPECT_EQ(std::memcmp(box.model->iPointY, ys, sizeof ys), 0);
    // Both ends count: columns 49 to 98 are 50 samples, and the spine column belongs to the left
    // and the right curve alike.
    EXPECT_EQ(box.model->iCurveLen[1], 50);
    // The top right corner lies left of the top left one, 40 against 50. The refusal must leave
    // the earlier model in place, so point 2 is still at 98.
    const tagPOINT crossed[4] = {{50, 0}, {40, 0}, {0, 10}, {98, 10}};
    EXPECT_EQ(dewarp::init_book_model_from_4_corner(99, 2000, crossed, box.model.get()),
              dewarp::kInvalidCorners);
    EXPECT_EQ(box.model->iPointX[2], 98);

    // The counts must be set before the call. Two lines a block leave room for just the page's top
    // and bottom curves.
    box.model->stLineInfo.iLineNum[0] = box.model->stLineInfo.iLineNum[1] = 2;
    dewarp::FillBookBBLine(box.model.get());
    // The second block starts at slot 100, so slot 101 is its second and last line, the bottom
    // edge of the right page.
    const stLineCurve& bottomRight = box.model->stLineInfo.curve[101];
    EXPECT_EQ(bottomRight.iStartX, 49);
    EXPECT_EQ(bottomRight.iEndX, 98);
    // Samples are indexed from the line's own start, so index 49 is column 49 + 49 = 98, the last
    // one.
    EXPECT_FLOAT_EQ(bottomRight.fY[49], 1999.0f);
}

TEST_F(FrameTest, DamagedModelFilesAreRefusedWithoutReadingPastThem) {
    ModelBox box(40);
    straightModel(box, 40, 30, 2);
    const std::string good = dewarp::bookModelBytes(*box.model);
    const fs::path file = fs::path(std::getenv("HOME")) / "mutated.log";
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 rng(7);
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[rng() % bytes.size()] = char(rng());
        // Rounds 0, 3, 6 and so on also cut the file. The remainder is below the current size, so
        // the result is strictly shorter and may be empty.
        if (round % 3 == 0) bytes.resize(rng() % bytes.size());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // A new box for each round keeps the counts of an earlier load out of the check below.
        ModelBox back(40);
        accepted += dewarp::loadBookModel(file.string(), back.model.get(), 41) ? 1 : 0;
        // The limit is checked after refused loads too: a failed load must not leave a count
        // behind that exceeds the room for samples.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(back.model->iCurveLen[k], 41);
    }
    // Flips that leave the counts alone still read; the rest are refused.
    EXPECT_GT(accepted, 0);
    // Both bounds are needed: a loader that refuses everything would meet the limit on the counts,
    // and one that accepts everything would meet the lower bound.
    EXPECT_LT(accepted, 300);
}
