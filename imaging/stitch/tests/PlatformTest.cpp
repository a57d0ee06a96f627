/*
 * Exercises the platform layer under the engine: bit scanning, wide-character file opening, the
 * DCT bound at run time, debug file names, timers and the function name table. Several tests go
 * through real files in the cache and logs folders, removing an old log first so that only fresh
 * output can satisfy them. The timers and the name table keep process-wide state and write when
 * objects are destroyed, so those tests control lifetimes with a scope or a child process before
 * they read the result.
 */
#include "Platform.h"
#include "Error64.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Platform, BitScanReverseFindsTheHighestSetBit) {
    struct Case {
        uint64_t mask, index;
    };
    // The last two masks lie on either side of the 32-bit boundary, so a scan of the low half
    // alone would fail.
    for (const Case c :
         {Case{1, 0}, Case{1ull << 63, 63}, Case{0x100, 8}, Case{0xFFFF'FFFF, 31}, Case{0x1'0000'0000, 32}}) {
        uint64_t index = 99;
        EXPECT_EQ(sheetjoin::_BitScanReverse(&index, c.mask), 1) << c.mask;
        EXPECT_EQ(index, c.index) << c.mask;
    }
    uint64_t index = 99;
    EXPECT_EQ(sheetjoin::_BitScanReverse(&index, 0), 0);
    // A zero mask has no set bit: the return value says so and the index keeps its old value.
    EXPECT_EQ(index, 99u);
}

TEST(Platform, WidePathsOpenFilesOrReportFailure) {
    // Starting from a non-null value proves that a failed open clears the pointer.
    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(sheetjoin::_wfopen_s(&file, L"/nonexistent-folder/x.txt", L"rb"), -1);
    EXPECT_EQ(file, nullptr);
    const std::string path = qv::paths::cacheHome() + "/wide.txt";
    // Widening byte by byte gives the right path only for ASCII names.
    const std::wstring wide(path.begin(), path.end());
    ASSERT_EQ(sheetjoin::_wfopen_s(&file, wide.c_str(), L"w"), 0);
    std::fclose(file);
}

TEST(Platform, TheDctComesFromThePrimitiveLibrary) {
    EXPECT_FALSE(sheetjoin::BindDdct(qv::paths::makeTempDir(qv::paths::cacheHome(), "nolib")));
    ASSERT_TRUE(sheetjoin::BindDdct(PIXELOPENCV_DIR));
    // Stops the test here rather than run the transform with nothing bound.
    ASSERT_NE(sheetjoin::BoundDdct(), nullptr);
    // A constant block is all mean: the orthonormal transform of 256 values puts 16 x the value first.
    double values[16][16];
    // The transform takes an array of row pointers and works in place, so the results are read
    // from values.
    double* rows[16];
    for (int y = 0; y < 16; ++y) {
        rows[y] = values[y];
        for (int x = 0; x < 16; ++x)
            values[y][x] = 2.0;
    }
    sheetjoin::ddct16x16s(1, rows);
    EXPECT_NEAR(values[0][0], 32.0, 1e-9);
    double rest = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x != 0 || y != 0) rest += std::fabs(values[y][x]);
    EXPECT_NEAR(rest, 0.0, 1e-9);
}

TEST(Platform, DebugFilesAreNamedInTheLogsFolderOnly) {
    EXPECT_EQ(sheetjoin::DebugFilePath("A3Log_dt.txt"), qv::paths::logsDir() + "/A3Log_dt.txt");
    // A name that is empty, is the parent folder or contains a separator yields an empty path, so
    // callers cannot leave the logs folder.
    for (const char* bad : {"", "a/b", "../a", "..", "/etc/x"})
        EXPECT_EQ(sheetjoin::DebugFilePath(bad), "") << bad;
}

TEST(Platform, TimersWriteNothingWithoutALog) {
    sheetjoin::FYTIMER timer(L"step");
    timer.Start();
    timer.Write(L"label");
    EXPECT_FALSE(sheetjoin::FYTIMER::LogOpen());
    // A named timer does not count as a layer while no log is open; the next test sees 1 once a
    // root has opened it.
    EXPECT_EQ(sheetjoin::FYTIMER::CountLayer(), 0);
}

TEST(Platform, ARootTimerWithLoggingWritesTheTimingLogInTheLogsFolder) {
    const std::string path = qv::paths::logsDir() + "/LogFyTime_" + std::to_string(::getpid()) + ".txt";
    std::remove(path.c_str());
    {
        sheetjoin::FYTIMER root(true);
        ASSERT_TRUE(sheetjoin::FYTIMER::LogOpen());
        // Declared after root, so it is destroyed first and can still write while the log is open.
        // The root's destruction then closes the log, which is why the file is read after the
        // scope.
        sheetjoin::FYTIMER step(L"RegisterImage");
        EXPECT_EQ(sheetjoin::FYTIMER::CountLayer(), 1);
        step.Start();
        step.Write(L"handle->RegisterImage");
    }
    EXPECT_FALSE(sheetjoin::FYTIMER::LogOpen());
    EXPECT_EQ(sheetjoin::FYTIMER::CountLayer(), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(log.rfind("Application Start: Date ", 0), 0u) << log;
    EXPECT_NE(log.find("001, -RegisterImage\n"), std::string::npos) << log;
    EXPECT_NE(log.find("001,  RegisterImage, "), std::string::npos) << log;
    EXPECT_NE(log.find(", handle->RegisterImage\n"), std::string::npos) << log;
    EXPECT_NE(log.find("FYTIMER class existing time(ms), "), std::string::npos) << log;
}

TEST(Platform, TheNameTableIsWrittenToTheLogsFolderWhenTheLibraryUnloads) {
    const std::string path = qv::paths::logsDir() + "/FuncNoTable.txt";
    std::remove(path.c_str());
    // The table is written at process exit, which the test itself could not outlive. The child
    // works on a copy of the memory, so the flag it sets does not reach the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sheetjoin::ERROR64::SetFlag("FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE", true);
        sheetjoin::ERROR64 op("UnloadedOperation", 7);
        std::exit(0); // the static destructors write the table
    }
    int status = 0;
    // Waiting for the child ensures that the table is complete before it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\t000007\tUnloadedOperation\n"), std::string::npos) << text.str();
}

} // namespace
