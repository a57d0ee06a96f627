/*
 * Checks which lines and image files the wrapper's logging produces and how the switches in the
 * settings file control them. A test writes the switches, calls the logging functions, and
 * compares the lines caught by LogCapture or the files left in the image folder. Switches, running
 * timers and the image counter are shared state of the process, so the fixture resets the wrapper
 * around each test.
 */
#include "HubTestSupport.h"

#include "qv/plist/Plist.h"

#include <fstream>

using namespace ocrhub;
using ocrhubtest::LogCapture;

namespace {

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        std::filesystem::remove(SettingsPath());
        // The image test expects exactly one file here, so images left by an earlier run would
        // break its count.
        std::filesystem::remove_all(qv::paths::homeDir() + "/Documents/RAVOdaImg");
    }
    void TearDown() override { ocrhubtest::ResetWrapper(); }
    static void Switches(int trace, int time, int image, int result) {
        ASSERT_TRUE(qv::paths::ensureDir(qv::paths::preferencesDir()));
        qv::plist::Dict log{
            {"TraceLog", trace}, {"TimeLog", time}, {"ImageLog", image}, {"ResultLog", result}};
        ASSERT_TRUE(qv::plist::writeFile(SettingsPath(), qv::plist::Value(qv::plist::Dict{{"Log", log}}),
                                         qv::plist::Format::Xml));
    }
    static std::vector<std::string> ImageFiles() {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code argument a missing folder yields an end iterator instead of an
        // exception, and the list comes back empty.
        for (const auto& e :
             std::filesystem::directory_iterator(qv::paths::homeDir() + "/Documents/RAVOdaImg", ec))
            names.push_back(e.path().filename());
        return names;
    }
};

TEST_F(Log, ErrorLinesCarryTheCodeOnlyWhenItIsNotZero) {
    struct Case {
        const char* name;
        int code;
        const char* message;
        const char* expected; // nullptr: nothing is written
    };
    const Case cases[] = {
        {"f", 0, "Param Error", "Error-[f]: Param Error"},
        {"f", 34, "engine failed", "Error-[f]: (34)engine failed"},
        {"f", -1, "x", "Error-[f]: (-1)x"},
        {nullptr, 1, "x", nullptr},
        {"f", 1, "", nullptr},
        {"f", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // No switches are written in this test: error lines do not depend on them.
        ErrorLog(c.name, c.code, c.message);
        if (c.expected == nullptr)
            EXPECT_TRUE(log.lines.empty());
        else
            EXPECT_EQ(log.lines, std::vector<std::string>{c.expected});
    }
}

TEST_F(Log, TracesNeedExactlyOneAndTimingsAnyValueButZero) {
    // The value 2 separates the two rules: it is not 1, so traces stay silent, but it is not 0, so
    // timings are written.
    Switches(2, 2, 0, 0);
    LogCapture log;
    TraceLog("wrpGetText", 0);
    const int32_t ids[] = {1, 3};
    TraceLanguage("wrpSetLanguage", ids, 2, 0);
    EXPECT_TRUE(log.lines.empty());
    TimeLog1("wrpGetText", "Function", 1); // never started: nothing
    EXPECT_TRUE(log.lines.empty());
    // A last argument of 0 starts the timer and writes nothing; 1 stops it and writes the line, so
    // the pair gives one line.
    TimeLog1("wrpGetText", "Function", 0);
    TimeLog1("wrpGetText", "Function", 1);
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind from position 0 tests for a prefix; the measured time behind it differs from run to
    // run.
    EXPECT_EQ(log.lines[0].rfind("Time - wrpGetText - Function - ", 0), 0u);
    TimeLog1("wrpGetText", "Function", 1); // cleared by the stop
    EXPECT_EQ(log.lines.size(), 1u);

    // The switches have already been read as 2 and are kept, so without this reset the file
    // written next would be ignored.
    ResetLogState();
    Switches(1, 0, 0, 0);
    log.lines.clear();
    TraceLog("wrpGetText", 0);
    TraceLog("wrpGetText", 1);
    // Only 0 and 1 produce a line here; the 2 adds nothing to the five lines expected.
    TraceLog("wrpGetText", 2);
    TraceLanguage("wrpSetLanguage", ids, 2, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"-- in -- wrpGetText -- ", "-- out -- wrpGetText -- ",
                                                   " - LangNum: 2", " - LangList:  1  3", " - Device: 1"}));
}

TEST_F(Log, AMissingSettingsFileIsReportedAndLeavesEverySwitchOff) {
    ::setenv("QV_SHARE_DIR", qv::paths::makeTempDir(qv::paths::cacheHome(), "noshare").c_str(), 1);
    LogCapture log;
    // The share folder is new and empty, so this one call reports twice: first the failed copy of
    // the template, then the settings file that is still absent.
    TraceLog("f", 0);
    EXPECT_TRUE(log.contains("Error-[readSettingPlist]: Copy Setting File to Preferences Failed."));
    EXPECT_TRUE(log.contains("Error-[readSettingPlist]: file not exist"));
    log.lines.clear();
    TraceLog("f", 0); // read once per process
    EXPECT_TRUE(log.lines.empty());
    ::unsetenv("QV_SHARE_DIR");
}

TEST_F(Log, ResultDumpWalksBlocksAndLinesAndWarnsOfAMissingBlockArray) {
    Switches(0, 0, 0, 1);
    wchar_t text[] = L"Ab";
    _OcrLineResults line{};
    line.rect = {1, 2, 3, 4};
    line.text = text;
    _OcrBlockResults block{};
    block.lineCount = 1;
    block.arrayLineResults = &line;
    _OcrPageResults page{};
    page.blockCount = 1;
    page.arrayBlockResults = &block;
    LogCapture log;
    ResultLog(&page);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "----------print BLOCK0 start----------", "BLOCK0 lineCount:1",
                  "----------print BLOCK0-LINE0", "BLOCK0-LINE0 rect.left: 1", "BLOCK0-LINE0 rect.top: 2",
                  "BLOCK0-LINE0 rect.right: 3", "BLOCK0-LINE0 rect.bottom: 4", "BLOCK0-LINE0 type: 0",
                  "BLOCK0-LINE0 text: Ab", "----------print BLOCK0 end----------",
                  "------result log end------------------------------------------------------------------"
                  "--------"}));
    // The count stays 1 while the array is null. The single warning replaces the whole dump,
    // closing line included.
    page.arrayBlockResults = nullptr;
    log.lines.clear();
    ResultLog(&page);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"warning:: blockCount != 0 ,But arrayBLockResults is nil."});
}

TEST_F(Log, ImageFilesAreNumberedOneToTenThousandAndWrittenAsBitmaps) {
    Switches(0, 0, 1, 0);
    // The top row has only its first pixel set (0x80), the bottom row only its second (0x40), so
    // the order of the rows can be told from the file.
    uint8_t pixels[4 * 2] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    _KELVAIMG image{pixels, 1, 0, 2, 2, 4, 8, 300, 300, 0, 0, 1, 1};
    ImageLog("page", &image, 4); // no such index
    EXPECT_TRUE(ImageFiles().empty());
    // 10000 is the last number, so the next image wraps to 1, seen both in the counter and as 001
    // in the file name.
    SetImageCounter(10000);
    ImageLog("page", &image, 2);
    EXPECT_EQ(ImageCounter(), 1);
    const auto files = ImageFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string& name = files[0];
    EXPECT_NE(name.find("_001-page-KOFAX前.bmp"), std::string::npos) << name;
    std::ifstream in(qv::paths::homeDir() + "/Documents/RAVOdaImg/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // 62 is 14 bytes of file header, 40 of info header and two colours of 4 bytes each.
    ASSERT_EQ(bytes.size(), 62u + 8u); // headers and two colours, then two rows of four bytes
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    uint32_t size = 0, offset = 0;
    // Copied out because the fields at offsets 2 and 10 are not aligned for a 32-bit read. The
    // comparison relies on a little-endian host, as bitmap files store the low byte first.
    std::memcpy(&size, bytes.data() + 2, 4);
    std::memcpy(&offset, bytes.data() + 10, 4);
    EXPECT_EQ(size, 70u);
    EXPECT_EQ(offset, 62u);
    // Bottom row first.
    EXPECT_EQ(uint8_t(bytes[62]), 0x40);
    EXPECT_EQ(uint8_t(bytes[66]), 0x80);
}

} // namespace
