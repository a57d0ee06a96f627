#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ConsoleLine, FormatsCodeAsEightHexDigitsAndShortensThePath) {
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

    qvfw::state().imageLogFolder.clear();
    EXPECT_EQ(qvfw::WriteIMGLogToFile("x"), -50);
    qvfw::globalParams().nLogMode = 0;
    std::filesystem::remove_all(folder);
}

} // namespace
