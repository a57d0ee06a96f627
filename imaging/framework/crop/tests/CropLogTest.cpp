/*
 * Checks how the crop log is configured and what it writes. LogModeInit reads the levels from the
 * suite settings file and the output folder from the ImageTest preferences, both under COMMON, and
 * stores them in globals that the log calls and the cut entries then follow. A changed file
 * therefore has no effect until LogModeInit runs again. The tests share these files and globals,
 * so they write or remove the settings before each init and delete the files at the end.
 */
#include "CropLog.h"
#include "CropLib.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/bitmap/Profile.h"
#include "qv/plist/Plist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace qvfw::crop;

namespace {

// The root is built afresh, so keys from an earlier call are not carried over. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void WriteSettings(const fs::path& file, const qv::plist::Value& common) {
    fs::create_directories(file.parent_path());
    qv::plist::Value root;
    root.set("COMMON", common);
    ASSERT_TRUE(qv::plist::writeFile(file.string(), root, qv::plist::Format::Xml));
}

fs::path TestPreferences() {
    return fs::path(qv::paths::preferencesDir()) / (std::string(qv::kSuitePrefix) + ".ImageTest.plist");
}

// A file that cannot be opened gives an empty string, so the failure shows up in the caller's
// search of the text.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CropLog, SettingsTheirDefaultsAndTheLogFolder) {
    // No settings: the defaults; logging off makes no folder.
    fs::remove(qv::profile::settingsfile::settingsPath());
    fs::remove(TestPreferences());
    EXPECT_TRUE(LogModeInit());
    EXPECT_EQ(g_iLogMode, 0);
    EXPECT_EQ(g_iLogMax, 1);
    EXPECT_EQ(g_DoGetDoc2, 1);
    EXPECT_EQ(g_ChippedLength, 5);
    EXPECT_STREQ(g_szLogPath, "/IPLog/IPLog/");

    const fs::path base = fs::path(qv::testing::makeTempDir("croplog")) / "x";
    fs::create_directories(base);
    qv::plist::Value common;
    common.set("LogMode", 3);
    common.set("LogMax", 4);
    common.set("DoGetDoc2", 0);
    common.set("ChippedLength", 101);
    common.set("NonSepDocPosMode", 2);
    WriteSettings(qv::profile::settingsfile::settingsPath(), common);
    qv::plist::Value test;
    test.set("OutFilePath", base.string());
    WriteSettings(TestPreferences(), test);
    ASSERT_TRUE(LogModeInit());
    EXPECT_EQ(g_iLogMode, 3);
    EXPECT_EQ(g_iLogMax, 4);
    EXPECT_EQ(g_DoGetDoc2, 0);
    // The 101 written above is out of range, so the default of 5 is used instead.
    EXPECT_EQ(g_ChippedLength, 5);
    EXPECT_EQ(g_NonSepDocPos, 2);
    EXPECT_EQ(std::string(g_szLogPath), base.string() + "/IPLog/");
    EXPECT_TRUE(fs::is_directory(base / "IPLog"));

    // Lines: tag padded to 12, elapsed microseconds only on an end line.
    ASSERT_TRUE(LogWrite("[TIME_S]", "Crop.cpp", 12, "CropImg START"));
    ASSERT_TRUE(LogWrite("[TIME_E]", "Crop.cpp", 13, "CropImg END"));
    // This tag has 14 characters, more than the padded width of 12; it is written whole and the
    // file name follows without a space.
    ASSERT_TRUE(LogWrite("[LONGTAGNAME1]", "Crop.cpp", 14, "x"));
    const std::string log = ReadAll(base / "IPLog" / "KelvaCrppr.log");
    EXPECT_NE(log.find("[TIME_S]    Crop.cpp\t    12         0\tCropImg START\n"), std::string::npos) << log;
    // The match stops after the source line number because the elapsed time differs from run to
    // run.
    EXPECT_NE(log.find("[TIME_E]    Crop.cpp\t    13"), std::string::npos);
    EXPECT_NE(log.find("[LONGTAGNAME1]Crop.cpp\t    14         0\tx\n"), std::string::npos);

    // A relative folder is not made: logging on fails; a path over 229 characters fails.
    test.set("OutFilePath", "");
    WriteSettings(TestPreferences(), test);
    EXPECT_FALSE(LogModeInit());
    EXPECT_STREQ(g_szLogPath, "IPLog/");
    // The slash makes this 230 characters, one more than the longest path accepted.
    test.set("OutFilePath", "/" + std::string(229, 'a'));
    WriteSettings(TestPreferences(), test);
    EXPECT_FALSE(LogModeInit());
    fs::remove(qv::profile::settingsfile::settingsPath());
    fs::remove(TestPreferences());
}

TEST(CropLog, FileHelpers) {
    EXPECT_EQ(CreateDirectory("relative/dir"), -1);
    EXPECT_EQ(CreateDirectory(""), -1);
    const fs::path dir = fs::path(qv::testing::makeTempDir("cropdir"));
    EXPECT_EQ(CreateDirectory((dir / "new").c_str()), 0);
    EXPECT_EQ(CreateDirectory((dir / "new").c_str()), 0);
    EXPECT_EQ(CreateDirectory((dir / "a" / "b").c_str()), -1); // no intermediate folders
    // A non-null start value proves that a failed fopen_s sets the pointer to null itself.
    FILE* f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(fopen_s(&f, (dir / "missing" / "f").c_str(), "r"), -1);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(fopen_s(&f, (dir / "f").c_str(), "w"), 0);
    std::fclose(f);
}

TEST(CropLog, CutEntriesWriteRecordsWhenOn) {
    const fs::path base = fs::path(qv::testing::makeTempDir("croprecords"));
    // Writes both files and reloads the globals, so a new log limit or level applies from the next
    // cut on.
    auto configure = [&](int logMax, int level = 1) {
        qv::plist::Value common;
        common.set("LogMode", level);
        common.set("LogMax", logMax);
        WriteSettings(qv::profile::settingsfile::settingsPath(), common);
        qv::plist::Value test;
        test.set("OutFilePath", base.string());
        WriteSettings(TestPreferences(), test);
        ASSERT_TRUE(LogModeInit());
    };
    std::vector<uint8_t> pixels(400 * 400, 200);
    KELVAIMG page{pixels.data(), 8, 0, 400, 400, 400, 400 * 400, 300, 300, 0, 0, 399, 399};
    KELVACRPINFO info{};
    // Corners run upper left, lower left, lower right, upper right with negated rows: an upright
    // area 320 wide and 330 high inside the 400 by 400 page.
    info.stDocPos = {0, {10, -20}, {10, -350}, {330, -350}, {330, -20}};
    const fs::path log = base / "IPLog" / "KelvaCrppr.log";

    configure(101); // records off
    KELVAIMG out{};
    ASSERT_EQ(KelvaCropping(&page, &info, &out), 0);
    // The cut allocates its pixels, so each one is released here before out is used again; with
    // records on, this call logs an entry of its own.
    EXPECT_EQ(KelvaFreeCroppedImg(&out.pData), 0);
    EXPECT_FALSE(fs::exists(log));

    configure(1);
    ASSERT_EQ(KelvaCropping(&page, &info, &out), 0);
    EXPECT_EQ(KelvaFreeCroppedImg(&out.pData), 0);
    EXPECT_EQ(KelvaCropping(&page, nullptr, &out), kKelvaErrParam); // no record to print: nothing
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find("[KelvaCropping]\n(In)Crop Mode          : 0\n(In)Crop Skew          : 0.000000\n"
                        "(In)Crop Point UL      : (   10,   -20)\n"),
              std::string::npos)
        << text;
    // Only the label of the time is matched, since its value varies.
    EXPECT_NE(text.find("(Out)Return Code       : 0\n(Out)Process Time      : "), std::string::npos);
    EXPECT_NE(text.find("[KelvaFreeCroppedImg]\n\n"), std::string::npos);
    // Step lines need a higher level than 1. The text was read before the level 3 cut below, which
    // does write this line.
    EXPECT_EQ(text.find("AdjustModeNormal"), std::string::npos);

    // Level 3: the adjust mode and the timed steps of the cut.
    configure(1, 3);
    ASSERT_EQ(KelvaCropping(&page, &info, &out), 0);
    EXPECT_EQ(KelvaFreeCroppedImg(&out.pData), 0);
    const std::string steps = ReadAll(log);
    EXPECT_NE(steps.find("[INFO]      CropAdjust.cpp"), std::string::npos) << steps;
    EXPECT_NE(steps.find("\tAdjustModeNormal\n"), std::string::npos);
    EXPECT_NE(steps.find("\tCropImg MyCropping START\n"), std::string::npos);
    EXPECT_NE(steps.find("\tCropImg MyCropping END\n"), std::string::npos);
    fs::remove(qv::profile::settingsfile::settingsPath());
    fs::remove(TestPreferences());
    // With both files gone this restores the defaults, which turns logging off for the tests that
    // follow.
    LogModeInit();
}
