/*
 * Checks the flat logging calls (printLog and the QVLOG_ macros) and the leveled ones (logError to
 * logDebug and the QV_LOG_ macros) against a real QVLog.plist in a temporary data folder. The
 * fixture routes output into a shared list of level and text pairs, and its helpers separate
 * ordinary lines from the library's own diagnostics. The level in force is read at first use and
 * then kept, so a test has to write its settings before the first log call or reset the cache
 * afterwards. Many tests run both families over the same file, since they differ in how they read
 * a level and report trouble.
 */
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using qv::plist::Value;

namespace {

// Guards g_captured, because the tests that start threads may make the library report from several
// of them at once.
std::mutex g_mutex;
std::vector<std::pair<int, std::string>> g_captured;

void capture(int level, const char* text) {
    std::lock_guard lock(g_mutex);
    g_captured.emplace_back(level, text);
}

// Worked out on each call, since SetUp moves the data folder for every test.
std::string settingsPath() {
    return qv::paths::suiteSupportDir() + "/QVLog.plist";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh, empty application-support folder for every test, and the installed template.
        ::setenv("XDG_DATA_HOME", qv::testing::makeTempDir("data").c_str(), 1);
        ::unsetenv("QV_SHARE_DIR");
        // All tests of a run share one process, so the level cached by the previous test has to be
        // dropped before the new folder counts.
        qv::log::resetLogLevelCache();
        qv::log::setLogSink(capture, false);
        clear();
    }
    void TearDown() override {
        ::unsetenv("QV_SHARE_DIR");
        qv::log::setLogSink(nullptr, false);
    }

    static void clear() {
        std::lock_guard lock(g_mutex);
        g_captured.clear();
    }
    // Returns a copy made under the lock, so callers can loop over it without holding the mutex.
    static std::vector<std::pair<int, std::string>> captured() {
        std::lock_guard lock(g_mutex);
        return g_captured;
    }
    // The levels of the lines written (diagnostics left out).
    static std::vector<int> lineLevels() {
        std::vector<int> out;
        for (const auto& [level, text] : captured())
            if (level != qv::log::kDiagnosticLevel) out.push_back(level);
        return out;
    }
    static std::vector<std::string> diagnostics() {
        std::vector<std::string> out;
        for (const auto& [level, text] : captured())
            if (level == qv::log::kDiagnosticLevel) out.push_back(text);
        return out;
    }
    // Uses EXPECT because ASSERT needs a function returning void. With nothing captured it fails
    // and gives an empty string rather than calling front() on an empty vector; with several lines
    // it fails and gives the first.
    static std::string onlyLine() {
        const auto all = captured();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? std::string() : all.front().second;
    }
    // Replaces the whole settings file. A failed ASSERT returns from this helper only, not from
    // the test that called it.
    static void writeSettings(const Value& settings) {
        ASSERT_TRUE(qv::paths::ensureDir(qv::paths::suiteSupportDir()));
        std::string error;
        ASSERT_TRUE(qv::plist::writeFile(settingsPath(), settings, qv::plist::Format::Xml, &error)) << error;
    }
    // Goes two steps past each end of the valid range: -1, 0, 6 and 7 must never show up in
    // lineLevels(), whatever the settings say.
    static void flatAtEveryLevel() {
        for (int level = -1; level <= 7; ++level)
            printLog(level, "f.cpp", "fn", 1, "m");
    }
    // Runs from error to debug, so the captured levels come out ascending and compare directly
    // with lists such as {1, 2, 3}. The last argument is just a value to print, equal to the
    // level.
    static void leveledAtEveryLevel() {
        qv::logError("f.cpp", "fn", 1, 1);
        qv::logWarning("f.cpp", "fn", 1, 2);
        qv::logNotice("f.cpp", "fn", 1, 3);
        qv::logInfo("f.cpp", "fn", 1, 4);
        qv::logDebug("f.cpp", "fn", 1, 5);
    }
};

// Which lines each family writes for a given "LogLevel" entry.
TEST_F(LogTest, LevelInForceFromSettings) {
    struct Case {
        const char* name;
        std::optional<Value> logLevel; // absent: the entry is left out
        // The number getLogLevel() reports, which is not clamped: 99 and -3 come back as they are.
        int32_t flatLevel;
        std::vector<int> flatLines;
        std::vector<int> leveledLines;
    };
    const std::vector<int> upToNotice{1, 2, 3}, all{1, 2, 3, 4, 5};
    // A line passes when its level is not above the one in force, so 99 lets all five through and
    // -3 none. Text and a missing entry both fall back to 3. For 4.7 the flat family uses 4 and
    // writes four lines, while the leveled one falls back to 3 and writes three.
    const std::vector<Case> cases = {
        {"zero silences everything", Value(0), 0, {}, {}},
        {"three", Value(3), 3, upToNotice, upToNotice},
        {"five lets debug through", Value(5), 5, all, all},
        {"beyond five", Value(99), 99, all, all},
        {"negative", Value(-3), -3, {}, {}},
        {"text is ignored", Value("5"), 3, upToNotice, upToNotice},
        {"no entry", std::nullopt, 3, upToNotice, upToNotice},
        {"integral real", Value(4.0), 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
        // The flat family cuts the fraction off; the leveled one wants an exact integer.
        {"fractional real", Value(4.7), 4, {1, 2, 3, 4}, upToNotice},
        {"bool reads as a number", Value(true), 1, {1}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value settings = qv::plist::Dict{};
        // Another entry keeps the dictionary from being empty when "LogLevel" is left out.
        settings.set("LogOutForXPC", false);
        if (c.logLevel) settings.set("LogLevel", *c.logLevel);
        writeSettings(settings);
        // Has to come before the first log call of the case, or the level of the previous case
        // would still apply.
        qv::log::resetLogLevelCache();
        clear();

        flatAtEveryLevel();
        EXPECT_EQ(lineLevels(), c.flatLines);
        EXPECT_EQ(getLogLevel(), c.flatLevel);
        EXPECT_EQ(g_LogLevel, c.flatLevel);
        clear();
        leveledAtEveryLevel();
        EXPECT_EQ(lineLevels(), c.leveledLines);
        EXPECT_TRUE(diagnostics().empty());
    }
}

// Both families take level 5 from the file before it is rewritten: getLogLevel() does it for the
// flat one, logDebug for the leveled one. Had either gone back to the file, the new 0 would have
// silenced its five lines.
TEST_F(LogTest, LevelIsReadOncePerProcess) {
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(5)}}));
    // The value g_LogLevel holds after a reset, until the level is first read.
    EXPECT_EQ(g_LogLevel, -99);
    EXPECT_EQ(getLogLevel(), 5);
    qv::logDebug("f.cpp", "fn", 1, "x");
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(0)}}));
    clear();
    flatAtEveryLevel();
    leveledAtEveryLevel();
    EXPECT_EQ(lineLevels(), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
}

// The file says 4 rather than the default 3, so a thread that got an answer before the settings
// were read would show up as a 3.
TEST_F(LogTest, FirstThreadsAgreeOnTheLevel) {
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(4)}}));
    std::vector<std::thread> threads;
    // Sized before the threads start: each writes its own element, so no lock is needed, but the
    // vector must not grow meanwhile.
    std::vector<int> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = getLogLevel(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(seen, std::vector<int>(8, 4));
}

TEST_F(LogTest, TemplateIsCopiedOnFirstUse) {
    const std::string folder = qv::paths::suiteSupportDir();
    // If the folder were already there, the checks below would not prove that the first use
    // creates it.
    ASSERT_FALSE(fs::exists(folder));
    const auto info = getQVLogPlistInfo();
    ASSERT_TRUE(info.has_value());
    // The -1 is the fallback for a missing entry, so 3 can only come from the copied file.
    EXPECT_EQ(info->integerFor("LogLevel", -1), 3);
    EXPECT_TRUE(fs::is_directory(folder));
    const std::string templatePath = qv::paths::resourceDir("QVLog") + "/QVLog.plist";
    EXPECT_EQ(slurp(settingsPath()), slurp(templatePath));
    EXPECT_TRUE(diagnostics().empty());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // Once there, the file is the user's: it is read, never replaced.
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(5)}}));
    // Unlike the level, the dictionary is read from the file again on this second call. The level
    // is then 5 as well, because nothing in this test has asked for it before.
    EXPECT_EQ(getQVLogPlistInfo()->integerFor("LogLevel", -1), 5);
    EXPECT_EQ(getLogLevel(), 5);
}

// Eight threads find no settings file at the same moment. Each must still get a complete
// dictionary, so one that read a half-written copy would be missing from the count.
TEST_F(LogTest, RacingFirstUsesCreateOneFile) {
    std::vector<std::thread> threads;
    std::atomic<int> dictionaries{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (auto info = getQVLogPlistInfo(); info && info->integerFor("LogLevel", -1) == 3)
                ++dictionaries;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(dictionaries.load(), 8);
    EXPECT_TRUE(diagnostics().empty());
    const std::string folder = qv::paths::suiteSupportDir();
    // A single entry also shows that the threads that lost the race left no temporary copies
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The debug line is dropped at the template's level 3, but deciding that takes a first read of the
// settings, and this read puts the file in place.
TEST_F(LogTest, LeveledFamilyAlsoCopiesTheTemplate) {
    qv::logDebug("f.cpp", "fn", 1, "not written");
    EXPECT_TRUE(fs::is_regular_file(settingsPath()));
    EXPECT_TRUE(captured().empty());
}

TEST_F(LogTest, UnreadableSettingsMeanLevelThree) {
    ASSERT_TRUE(qv::paths::ensureDir(qv::paths::suiteSupportDir()));
    { std::ofstream(settingsPath()) << "<plist><dict><key>LogLevel</key><integer>5"; }
    EXPECT_FALSE(getQVLogPlistInfo().has_value());
    flatAtEveryLevel();
    leveledAtEveryLevel();
    // The 5 in the cut-off text is not picked up: both families fall back to 3 and write three
    // lines each.
    EXPECT_EQ(lineLevels(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // A settings file that is not a dictionary is no settings file either.
    writeSettings(Value(qv::plist::Array{Value(5)}));
    EXPECT_FALSE(getQVLogPlistInfo().has_value());
}

TEST_F(LogTest, FolderInPlaceOfTheSettingsFile) {
    // Creates a directory under the very name of the settings file.
    ASSERT_TRUE(qv::paths::ensureDir(settingsPath()));
    // The flat family tries to put the template there and reports why it cannot.
    EXPECT_EQ(getLogLevel(), 3);
    ASSERT_EQ(diagnostics().size(), 1u);
    // rfind with position 0 matches at the start only, so this compares the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(diagnostics()[0].rfind("copy failed:", 0), 0u) << diagnostics()[0];
    clear();
    // The leveled family takes the folder as the file and reads nothing from it.
    leveledAtEveryLevel();
    EXPECT_EQ(lineLevels(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(diagnostics().empty());
}

// Without an installed template the level stays 3, and each family says why once.
TEST_F(LogTest, MissingTemplateDiagnostics) {
    struct Case {
        const char* name;
        // The steps add up: 2 also does what 1 does.
        int prepare; // 0: no share folder, 1: share folder without the QVLog folder, 2: QVLog folder empty
        std::string flatText;
        std::string leveledText; // "<template>" stands for the template's path
    };
    const std::vector<Case> cases = {
        {"no installation", 0, "dazuPath is nil", "dazuPath not exist,%@"},
        {"no resource folder", 1, "strQVLogFrmwkPath is nil", "templePlistFileRscPath not exist,%@"},
        {"no template", 2, "temple Plist File Path not exist",
         "temple Plist File Path not exist,%@ <template>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("XDG_DATA_HOME", qv::testing::makeTempDir("data").c_str(), 1);
        // makeTempDir creates the parent only; the last folder stays absent unless the case
        // prepares it.
        const std::string share = qv::testing::makeTempDir("share") + "/quvindra";
        if (c.prepare >= 1) fs::create_directories(share);
        if (c.prepare >= 2) fs::create_directories(share + "/QVLog");
        ::setenv("QV_SHARE_DIR", share.c_str(), 1);
        // Every case needs a first read of its own, as a level kept from the case before would
        // mean no search for the template.
        qv::log::resetLogLevelCache();
        clear();

        flatAtEveryLevel();
        // One more call after the nine above: the line is written, yet the diagnostic must not be
        // repeated.
        printLog(1, "f.cpp", "fn", 1, "again");
        EXPECT_EQ(diagnostics(), std::vector<std::string>{c.flatText});
        EXPECT_EQ(lineLevels(), (std::vector<int>{1, 2, 3, 1}));
        EXPECT_FALSE(getQVLogPlistInfo().has_value());
        // Drops anything the direct call above may have reported, so the next check counts the
        // leveled family's diagnostics alone.
        clear();

        leveledAtEveryLevel();
        std::string expected = c.leveledText;
        // Replaces the 10 characters of "<template>" with this case's path. The "%@" before it is
        // expected literally in the output.
        if (auto pos = expected.find("<template>"); pos != std::string::npos)
            expected.replace(pos, 10, share + "/QVLog/QVLog.plist");
        EXPECT_EQ(diagnostics(), std::vector<std::string>{expected});
        EXPECT_EQ(lineLevels(), (std::vector<int>{1, 2, 3}));
        EXPECT_FALSE(fs::exists(settingsPath()));
    }
}

TEST_F(LogTest, LeveledDiagnosticsGoToStandardOutput) {
    ::setenv("QV_SHARE_DIR", (qv::testing::makeTempDir("share") + "/none").c_str(), 1);
    // Replaces the fixture's capture with no sink and standard output switched on; TearDown
    // switches it off again.
    qv::log::setLogSink(nullptr, true);
    ::testing::internal::CaptureStdout();
    qv::logDebug("f.cpp", "fn", 1, "not written at level 3");
    // The debug text is above level 3, so the diagnostic and its newline are all that may appear.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "dazuPath not exist,%@\n");
}

TEST_F(LogTest, FlatLineFormat) {
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(5)}}));
    printLog(1, "/src/app/Store.cpp", "load", 12, "count %d of %s", 7, "pages");
    EXPECT_EQ(onlyLine(), "[ERROR] Store.cpp[12] load: count 7 of pages");
    clear();
    // Line number and function name are printed as given, even -1 or a name with spaces and
    // brackets.
    printLog(5, "Store.cpp", "-[QVStore load:]", -1, "%.2f%%", 12.5);
    EXPECT_EQ(onlyLine(), "[DEBUG] Store.cpp[-1] -[QVStore load:]: 12.50%");
    clear();
    // Gives the line of the macro call right below, so the two must stay next to each other.
    const int line = __LINE__ + 1;
    QVLOG_NOTICE("plain");
    // TestBody is the name of the member function Google Test generates around a test's code.
    EXPECT_EQ(onlyLine(), "[NOTICE] LogTest.cpp[" + std::to_string(line) + "] TestBody: plain");
    clear();
    QVLOG_WARN("%s and %d", "x", 2);
    QVLOG_INFO("i");
    QVLOG_DEBUG("d");
    QVLOG_ERROR("e");
    EXPECT_EQ(lineLevels(), (std::vector<int>{2, 4, 5, 1}));
}

TEST_F(LogTest, FlatObjectMessages) {
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(5)}}));
    // A message that is not a format is written as it stands.
    printLog(2, "a/b.cpp", "fn", 3, std::string("100% %s %n done"));
    // The placeholders survive because a string object is taken as the message itself; formatting
    // would have consumed "%s" and "%n".
    EXPECT_EQ(onlyLine(), "[WARN] b.cpp[3] fn: 100% %s %n done");
    clear();
    const Value dict(qv::plist::Dict{{"LogLevel", Value(3)}, {"Name", Value("x")}});
    printLog(4, "b.cpp", "fn", 3, dict);
    // Strings inside a dictionary are quoted, while a Value that is itself a text is written bare,
    // as the next group shows.
    EXPECT_EQ(onlyLine(), "[INFO] b.cpp[3] fn: [\"LogLevel\": 3, \"Name\": \"x\"]");
    clear();
    printLog(4, "b.cpp", "fn", 3, Value("a text %d"));
    printLog(4, "b.cpp", "fn", 3, std::vector<int>{1, 2});
    printLog(4, "b.cpp", "fn", 3, std::filesystem::path("/a/b"));
    const auto all = captured();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].second, "[INFO] b.cpp[3] fn: a text %d");
    EXPECT_EQ(all[1].second, "[INFO] b.cpp[3] fn: [1, 2]");
    EXPECT_EQ(all[2].second, "[INFO] b.cpp[3] fn: /a/b");
    clear();
    // The object form obeys the same range as the format form: 6 and 0 write nothing.
    printLog(6, "b.cpp", "fn", 3, dict);
    printLog(0, "b.cpp", "fn", 3, std::string("x"));
    EXPECT_TRUE(captured().empty());
}

// The flat call passes the text as an argument to "%s", whereas the leveled call has no format at
// all and prints its values as a quoted list.
TEST_F(LogTest, PercentSignsAreWrittenAsTheyStand) {
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(5)}}));
    printLog(3, "f.cpp", "fn", 1, "%s", "50% done, %d %s");
    qv::logInfo("f.cpp", "fn", 2, "50% done, %d %s");
    const auto all = captured();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].second, "[NOTICE] f.cpp[1] fn: 50% done, %d %s");
    EXPECT_EQ(all[1].second, "[INFO] f.cpp[2] (fn): [\"50% done, %d %s\"]");
}

TEST_F(LogTest, LevelsOutsideOneToFiveWriteNothing) {
    // With 100 in force the threshold would let 6 and 7 through, so only the check for the range 1
    // to 5 can drop them.
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(100)}}));
    for (int level : {-99, -1, 0, 6, 7, 1000})
        printLog(level, "f.cpp", "fn", 1, "never");
    EXPECT_TRUE(captured().empty());
}

TEST_F(LogTest, LeveledLineFormat) {
    writeSettings(Value(qv::plist::Dict{{"LogLevel", Value(5)}}));
    struct Case {
        std::string expected;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*call)();
    };
    const std::vector<Case> cases = {
        {"[ERROR] Store[12] (load()): [7, 3]", [] { qv::logError("/Users/x/Store", "load()", 12, 7, 3); }},
        {"[WARN] S.cpp[1] (f): [\"a\", \"b\"]",
         [] { qv::logWarning("S.cpp", "f", 1, std::string("a"), "b"); }},
        {"[NOTICE] S.cpp[1] (f): []", [] { qv::logNotice("S.cpp", "f", 1); }},
        {R"([INFO] S.cpp[1] (f): ["say \"hi\"\n\tit\'s \\ \u{1B}", "é"])",
         [] { qv::logInfo("S.cpp", "f", 1, "say \"hi\"\n\tit's \\ \x1b", "é"); }},
        {"[DEBUG] S.cpp[1] (f): [1.5, 1.0, 0.1, -2, true, nil, Optional(4), [1, 2], [\"k\": 1e-05]]",
         [] {
             // Whole reals keep their ".0", an empty optional prints as nil and a filled one as
             // Optional(4).
             qv::logDebug("S.cpp", "f", 1, 1.5, 1.0, 0.1f, -2L, true, std::optional<int>(),
                          std::optional<int>(4), std::vector<int>{1, 2},
                          std::map<std::string, double>{{"k", 1e-5}});
         }},
    };
    for (const auto& c : cases) {
        clear();
        c.call();
        EXPECT_EQ(onlyLine(), c.expected);
    }
    clear();
    // Must stay directly above the macro call, whose line it works out.
    const int line = __LINE__ + 1;
    QV_LOG_ERROR("failed", 42);
    EXPECT_EQ(onlyLine(), "[ERROR] LogTest.cpp[" + std::to_string(line) + "] (TestBody): [\"failed\", 42]");
    clear();
    // The macro also has to compile and write a line with no arguments.
    QV_LOG_WARN();
    QV_LOG_NOTICE(1);
    QV_LOG_INFO(1);
    QV_LOG_DEBUG(1);
    EXPECT_EQ(lineLevels(), (std::vector<int>{2, 3, 4, 5}));
}

// Needs no fixture, since describing a value touches neither settings nor sink. The table pins
// where the notation changes: 0.0001 stays decimal and 0.00001 becomes 1e-05, while
// 123456789012345.0 is written out and 1e16 becomes 1e+16.
TEST(LogDescriptions, RealNumbers) {
    const std::vector<std::pair<double, std::string>> cases = {
        {1.5, "1.5"},       {1.0, "1.0"},
        {-2.25, "-2.25"},   {100000.0, "100000.0"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"},
        {1e16, "1e+16"},    {123456789012345.0, "123456789012345.0"},
        {0.0, "0.0"},       {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(qv::log::debugDescription(value), text) << text;
    // A float is described with its own precision; widened to double first, 0.1f would show as
    // 0.10000000149011612.
    EXPECT_EQ(qv::log::debugDescription(0.1f), "0.1");
    // A path iterates over paths; it is shown whole, not as a list.
    EXPECT_EQ(qv::log::debugDescription(std::filesystem::path("/a/b")), "\"/a/b\"");
    // Infinity gets no ".0", unlike finite whole numbers.
    EXPECT_EQ(qv::log::debugDescription(std::numeric_limits<double>::infinity()), "inf");
}

} // namespace
