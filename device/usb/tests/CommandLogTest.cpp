/*
 * Tests the text the command log writes, the size at which it starts a new file and the names it
 * gives the old ones. The tests work on the real DeviceLog.log in the logs folder, so they must
 * not run side by side on the same folder. The fixture removes the log and its rotated files
 * before each test and installs a fixed clock for the tick lines. Rotated names carry wall-clock
 * time instead, which the last test allows for.
 */
#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/device/QVDevCtlCommandLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::device;

namespace {

std::string logFolder() {
    return qv::paths::logsDir();
}
std::string logPath() {
    return qv::paths::joinPath(logFolder(), "DeviceLog.log");
}

// A missing file reads as an empty string, so a comparison fails rather than the helper.
std::string readAll(const std::string& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The rotated files, in name order.
std::vector<std::string> rotatedNames() {
    std::vector<std::string> names;
    // A folder that does not exist yet gives an empty list, so SetUp also works on the first run.
    if (DIR* d = opendir(logFolder().c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("DeviceLog_", 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
int rotatedCount() {
    return int(rotatedNames().size());
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
}

// Must give the same local-time stamp as the log's own rotated names, or the rotation test would
// prepare names that never collide.
std::string stampOf(std::time_t t) {
    std::tm lt{};
    localtime_r(&t, &lt);
    char s[32];
    std::strftime(s, sizeof s, "%Y%m%d%H%M%S", &lt);
    return s;
}

struct CommandLogTest : ::testing::Test {
    void SetUp() override {
        // Each test starts without any log, also when repeated.
        ::unlink(logPath().c_str());
        for (const std::string& n : rotatedNames())
            ::unlink(qv::paths::joinPath(logFolder(), n).c_str());
        // This value appears in the log as 123456ms: the last three digits are cut off, not
        // rounded, which would give 123457.
        qv::Clock::setShared(std::make_shared<qv::ManualClock>(123456789));
    }
    // Takes the manual clock out again so that it does not leak into other tests.
    void TearDown() override { qv::Clock::setShared(nullptr); }
};

} // namespace

TEST_F(CommandLogTest, WritesEachKindInItsFormat) {
    // Seventeen bytes are one more than a row of the dump holds. The last value, 16 * 16 + 1 =
    // 257, wraps to 01.
    uint8_t cdb[17];
    for (int i = 0; i < 17; ++i)
        cdb[i] = uint8_t(i * 16 + 1);
    LOG_VALUE v;
    v.text = "Test Unit Ready";
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_COMMAND);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TICK1);
    LOG_VALUE d;
    // Exactly one full row: no empty second row may follow.
    d.number = 16;
    d.data = cdb;
    QVDevCtlCommandLog::WriteToDeviceLog(d, LOG_CDB);
    // The extra byte must go to a row of its own, without repeating the heading.
    d.number = 17;
    QVDevCtlCommandLog::WriteToDeviceLog(d, LOG_DATA_SEND);
    d.data = nullptr; // no bytes: not even the heading
    QVDevCtlCommandLog::WriteToDeviceLog(d, LOG_DATA_RECEIVE);
    LOG_VALUE n;
    n.number = 2;
    QVDevCtlCommandLog::WriteToDeviceLog(n, LOG_STATUS);
    QVDevCtlCommandLog::WriteToDeviceLog(n, LOG_ERR);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_PERFORMANCE);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_SCANSPEC);
    // An unknown kind and, below, a record whose text was not set must both leave no trace in the
    // expected text.
    QVDevCtlCommandLog::WriteToDeviceLog(v, 11); // unknown kind
    LOG_VALUE nullText;
    QVDevCtlCommandLog::WriteToDeviceLog(nullText, LOG_TEXT);

    const std::string expected = "[Command] :  Test Unit Ready\n"
                                 "        TickTime1 :  123456ms\n"
                                 "        CDB       :  01 11 21 31 41 51 61 71 81 91 A1 B1 C1 D1 E1 F1 \n"
                                 "        Data [Send]\n"
                                 "                  :  01 11 21 31 41 51 61 71 81 91 A1 B1 C1 D1 E1 F1 \n"
                                 "                  :  01 \n"
                                 "        Status    :  2\n"
                                 "        Err       :  2\n"
                                 "[Performance] :  Test Unit Ready\n"
                                 "[ScanSpec] :  Test Unit Ready\n";
    // The whole file is compared, so the order of the records and the space after each last byte
    // matter too.
    EXPECT_EQ(readAll(logPath()), expected);
    struct stat st {};
    ASSERT_EQ(::stat(logFolder().c_str(), &st), 0);
    // The log folder must be open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(QVDevCtlCommandLog::GetLogFormatString(11), nullptr);
}

// The size is checked before a record is added, so the limit is tested from both sides: a file of
// exactly kRotateSize still takes a record, and the next record finds it two bytes over.
TEST_F(CommandLogTest, RotatesOnlyAboveTenMebibytes) {
    ASSERT_FALSE(QVDevCtlCommandLog::GetLogFilePath().empty()); // makes the folder
    const int before = rotatedCount();
    {
        std::ofstream f(logPath(), std::ios::binary);
        f << std::string(QVDevCtlCommandLog::kRotateSize, 'x');
    }
    LOG_VALUE v;
    v.text = "a";
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
    EXPECT_EQ(rotatedCount(), before) << "exactly 10 MiB stays";
    struct stat st {};
    ASSERT_EQ(::stat(logPath().c_str(), &st), 0);
    // The two bytes are "a" and its line end, which shows that the record was appended to the old
    // file.
    EXPECT_EQ(uint64_t(st.st_size), QVDevCtlCommandLog::kRotateSize + 2);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
    EXPECT_EQ(rotatedCount(), before + 1);
    EXPECT_EQ(readAll(logPath()), "a\n") << "the record starts a new file";
}

TEST_F(CommandLogTest, RotationNeverReplacesAnEarlierFileOfTheSameSecond) {
    ASSERT_FALSE(QVDevCtlCommandLog::GetLogFilePath().empty()); // makes the folder
    // Rotated files of this second and the next are there already.
    const std::time_t now = std::time(nullptr);
    // Two stamps are taken because the second may change while the test runs; both rotations are
    // expected to fall in one of them.
    std::vector<std::string> earlier;
    for (std::time_t t : {now, now + 1}) {
        earlier.push_back(qv::paths::joinPath(logFolder(), "DeviceLog_" + stampOf(t) + ".log"));
        writeFile(earlier.back(), "earlier\n");
    }
    LOG_VALUE v;
    v.text = "a";
    // The second round usually falls in the same second as the first, so the log must avoid its
    // own earlier name as well as the prepared one.
    for (int round = 0; round < 2; ++round) {
        // One byte over the limit, so the next record forces a rotation.
        writeFile(logPath(), std::string(QVDevCtlCommandLog::kRotateSize + 1, 'x'));
        QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
        EXPECT_EQ(readAll(logPath()), "a\n") << "round " << round;
    }
    for (const std::string& p : earlier)
        EXPECT_EQ(readAll(p), "earlier\n") << p;
    // Both oversized logs are kept, each after the taken name of its second in name order (the
    // support tool takes the name that sorts last as the newest).
    const std::vector<std::string> names = rotatedNames();
    std::vector<std::string> rotated;
    for (const std::string& n : names) {
        struct stat st {};
        ASSERT_EQ(::stat(qv::paths::joinPath(logFolder(), n).c_str(), &st), 0);
        // Size tells the files apart: the prepared ones hold 8 bytes, the rotated logs more than
        // kRotateSize.
        if (uint64_t(st.st_size) > QVDevCtlCommandLog::kRotateSize) rotated.push_back(n);
    }
    ASSERT_EQ(rotated.size(), 2u);
    for (const std::string& n : rotated) {
        ASSERT_EQ(n.size(), std::string("DeviceLog_20260101000000_001.log").size()) << n;
        // "DeviceLog_" has 10 characters and the stamp 14, so the first 24 plus ".log" give the
        // name that was already taken. Finding it in the list proves that the counter was added
        // because of a collision.
        const std::string base = n.substr(0, 24) + ".log";
        const auto b = std::find(names.begin(), names.end(), base);
        ASSERT_NE(b, names.end()) << n;
        // A full stop sorts before an underscore, so the plain name comes ahead of the one with a
        // counter.
        EXPECT_LT(b - names.begin(), std::find(names.begin(), names.end(), n) - names.begin());
    }
    EXPECT_LT(rotated[0], rotated[1]);
}
