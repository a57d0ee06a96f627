#include "qv/Paths.h"
#include "qv/device/QVDevCtlCommandLog.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::device;

namespace {

std::string logFolder() {
    return qv::paths::joinPath(qv::paths::stateHome(), "Quvindra");
}
std::string logPath() {
    return qv::paths::joinPath(logFolder(), "DeviceLog.log");
}

std::string readAll(const std::string& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

int rotatedCount() {
    int n = 0;
    if (DIR* d = opendir(logFolder().c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("DeviceLog_", 0) == 0) ++n;
        closedir(d);
    }
    return n;
}

struct CommandLogTest : ::testing::Test {
    void SetUp() override {
        ::unlink(logPath().c_str());
        QVDevCtlCommandLog::SetMicrosecondClock([]() -> uint64_t { return 123456789; });
    }
    void TearDown() override { QVDevCtlCommandLog::SetMicrosecondClock(nullptr); }
};

} // namespace

TEST_F(CommandLogTest, WritesEachKindInItsFormat) {
    uint8_t cdb[17];
    for (int i = 0; i < 17; ++i)
        cdb[i] = uint8_t(i * 16 + 1);
    LOG_VALUE v;
    v.text = "Test Unit Ready";
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_COMMAND);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TICK1);
    LOG_VALUE d;
    d.number = 16;
    d.data = cdb;
    QVDevCtlCommandLog::WriteToDeviceLog(d, LOG_CDB);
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
    EXPECT_EQ(readAll(logPath()), expected);
    struct stat st {};
    ASSERT_EQ(::stat(logFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(QVDevCtlCommandLog::GetLogFormatString(11), nullptr);
}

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
    EXPECT_EQ(uint64_t(st.st_size), QVDevCtlCommandLog::kRotateSize + 2);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
    EXPECT_EQ(rotatedCount(), before + 1);
    EXPECT_EQ(readAll(logPath()), "a\n") << "the record starts a new file";
}
