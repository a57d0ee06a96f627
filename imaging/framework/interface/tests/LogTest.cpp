/*
 * Tests the console line format, the mapping of inner error codes to framework codes, and the
 * per-page folder that takes logged text and BMP images. The two logging tests steer the code
 * through shared process-wide values: imageLogFolder and logPage in state(), and nLogMode in
 * globalParams(). They set these, log something, read the files back from disk, then clear the
 * folder and the mode so that later tests start without logging. Page 1 maps to the subfolder 0001
 * and page 2 to 0002.
 */
#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>

namespace {

TEST(ConsoleLine, FormatsCodeAsEightHexDigitsAndShortensThePath) {
    // 70000 & 0xFFFF is 4464, hence L4464 in the expected text, and -50 seen as 32 unsigned bits
    // is 0xffffffce.
    const std::string line =
        qvfw::FormatConsoleLine(static_cast<uint16_t>(70000u & 0xFFFF), "/a/b/Source.cpp",
                                "QvSvcImgFrmwkInit", static_cast<uint32_t>(-50), "Load ipp dylib failed");
    EXPECT_EQ(line.rfind("[Quvindra Manager]  ", 0), 0u);
    EXPECT_NE(line.find("  Source.cpp  QvSvcImgFrmwkInit  L4464  0xffffffce  Load ipp dylib failed\n"),
              std::string::npos)
        << line;
    const std::string whole = qvfw::FormatConsoleLine(1, "NoSlash.cpp", "f", 0x1F000002, "m");
    EXPECT_NE(whole.find("  NoSlash.cpp  f  L1  0x1f000002  m"), std::string::npos) << whole;
}

TEST(ConsoleLine, InnerCodesTranslateToFrameworkCodes) {
    struct Case {
        int32_t inner;
        uint32_t code;
    };
    // Several inner codes share one framework code; -34, -33 and 38, for example, all become
    // kQvSvcErrDiskFull. The failure message prints c.inner to tell the rows apart.
    for (const Case& c :
         {Case{0, 0}, Case{-108, kQvSvcErrMemFull}, Case{-41, kQvSvcErrMemFull},
          Case{-1002, kQvSvcErrMemFull}, Case{9, kQvSvcErrMemFull}, Case{-34, kQvSvcErrDiskFull},
          Case{-33, kQvSvcErrDiskFull}, Case{38, kQvSvcErrDiskFull}, Case{-50, kQvSvcErrParam},
          Case{-1001, kQvSvcErrParam}, Case{-4960, kQvSvcErrFailed}, Case{-43, kQvSvcErrFailed}})
        EXPECT_EQ(qvfw::FrameworkCode(c.inner), c.code) << c.inner;
}

TEST(TextLog, WritesOnlyWithTheTextBitIntoThePageFolder) {
    const std::string folder = qv::paths::joinPath(qv::paths::logsDir(), "LogImage-test");
    qvfw::state().imageLogFolder = folder;
    qvfw::state().logPage = 1;
    qvfw::globalParams().nLogMode = 0;
    EXPECT_EQ(qvfw::WriteIMGLogToFile("%s\n", "nothing"), 0);
    EXPECT_FALSE(qvfwtest::FileExists(folder));

    qvfw::globalParams().nLogMode = kQvLogModeText;
    // Three 8-bit pixels sit in a 16-byte row, so two rows take 32 bytes. The pixel pointer can be
    // null because the text record lists only header fields.
    QVIMG img{nullptr, 8, 3, 2, 16, 32};
    qvfw::WriteIMGLogToFileImg(&img, "in", nullptr, nullptr);
    FILE* f = std::fopen((folder + "/0001/log.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[256] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_STREQ(text,
                 "in:\n nDepth      =   8\n nWidth      =   3\n nHeight     =   2\n nBPL        =   16\n"
                 " nSize       =   32\n");

    // The text bit has to be still on here: with mode 0 the call returns 0, as at the start of
    // this test, and not the -50 expected for an empty folder name.
    qvfw::state().imageLogFolder.clear();
    EXPECT_EQ(qvfw::WriteIMGLogToFile("x"), -50);
    qvfw::globalParams().nLogMode = 0;
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

TEST(ImageLog, StepImagesAsBmpAndTheBlankRecord) {
    const std::string folder = qv::paths::joinPath(qv::paths::logsDir(), "LogImage-bmp");
    qvfw::state().imageLogFolder = folder;
    qvfw::state().logPage = 2;
    QVIMG* img = qvfwtest::MakeImage(5, 3, 24, [](int x, int, int c) { return uint8_t(c == 0 ? 200 : x); });
    ImageDescriptionExHandle desc = qvfw::NewDescHandle();
    (*desc)->vRes = 300;
    qvfw::globalParams().nLogMode = 0;
    EXPECT_EQ(qvfw::WriteQVIMGToFile(img, desc, "Crop_Before"), 0);
    EXPECT_FALSE(qvfwtest::FileExists(folder + "/0002/Crop_Before.bmp"));
    qvfw::globalParams().nLogMode = kQvLogModeBMP | kQvLogModeText;
    ASSERT_EQ(qvfw::WriteQVIMGToFile(img, desc, "Crop_Before"), 0);
    // IMREAD_UNCHANGED keeps the stored channel count; the default mode would turn a grey file
    // into three channels and hide a wrong depth.
    const cv::Mat bmp = cv::imread(folder + "/0002/Crop_Before.bmp", cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(bmp.cols, 5);
    EXPECT_EQ(bmp.rows, 3);
    ASSERT_EQ(bmp.channels(), 3);
    EXPECT_EQ(bmp.at<cv::Vec3b>(2, 4), cv::Vec3b(4, 4, 200)); // blue, green, red of R 200, G 4, B 4

    QvBlankInfo info{1, 0, 42, 7, 0, 1, 32, 8};
    qvfw::WriteIMGLogToFileBlankInfo(&info);
    FILE* f = std::fopen((folder + "/0002/log.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[512] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_NE(
        std::string(text).find(" blankInfo->bBlankFront\t\t=\ttrue\n blankInfo->bBlankBack\t\t=\tfalse\n"
                               " blankInfo->ulNWPIFront\t\t=\t42\n"),
        std::string::npos)
        << text;
    qvfw::globalParams().nLogMode = 0;
    qvfw::state().imageLogFolder.clear();
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
    std::filesystem::remove_all(folder);
}

} // namespace
