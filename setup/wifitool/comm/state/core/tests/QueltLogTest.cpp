// The tool's log file: levels, the running number, the move aside of a full file, the folder.
#include "wifitool/QueltLog.h"
#include "wifitool/QueltAppContext.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each test starts with the default context, so at level 0, and without a log folder. The running
// number belongs to the process and is not reset, so tests compare numbers only with each other.
class QueltLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QueltAppContext::reset();
        fs::remove_all(qv::paths::logsDir());
    }
    void TearDown() override { QueltAppContext::reset(); }

    static QString logPath() {
        return QString::fromStdString(qv::paths::logsDir()) + "/QueltQvDazuWifiTool.log";
    }
    static QStringList lines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out = QString::fromUtf8(f.readAll()).split('\n');
        // The newline that ends the last line yields one empty piece; without it the size equals
        // the number of lines written.
        if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
        return out;
    }
    // The running number of a line: "QueltQvWifiTool <level> <n>:\t...".
    static int numberOf(const QString& line) {
        // For "QueltQvWifiTool Error: 7:" before the first tab, the third word is "7:", and
        // dropping the colon gives 7.
        return line.section('\t', 0, 0).section(' ', 2, 2).chopped(1).toInt();
    }
};

TEST_F(QueltLogTest, LevelThreeWritesAndCountsNoTraceLines) {
    QueltAppContext::setTheLogLevel(3);
    const uint32_t before = QueltLog::lineCounter();
    QueltLog::writeErrorLog("semGet", "e");
    // Placed between two written lines on purpose: the check below that their numbers are
    // consecutive shows that a filtered line uses none.
    QueltLog::writeTraceLog("semGet", "t");
    QueltLog::writeWarningLog("semGet", "w");
    QueltLog::writeInformationLog("semGet", "i");
    EXPECT_EQ(QueltLog::lineCounter(), before + 3);
    const QStringList l = lines(logPath());
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith("QueltQvWifiTool Error: ")) << l[0].toStdString();
    EXPECT_TRUE(l[1].startsWith("QueltQvWifiTool Warning: "));
    EXPECT_TRUE(l[2].startsWith("QueltQvWifiTool Information: "));
    EXPECT_EQ(numberOf(l[1]), numberOf(l[0]) + 1);
    const QStringList fields = l[0].split('\t');
    // Prefix with number, time stamp, title and text, parted by three tabs.
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[2], "semGet");
    EXPECT_EQ(fields[3], "e");
    // "yyyy/MM/dd HH:mm:ss.zzz"
    EXPECT_EQ(fields[1].size(), 23) << fields[1].toStdString();
}

TEST_F(QueltLogTest, LevelZeroWritesNothingAndNullIsWrittenAsNull) {
    QueltLog::writeErrorLog("x", "y");
    // The level test comes before the path is asked for, so not even the file is created.
    EXPECT_FALSE(QFile::exists(logPath()));
    QueltAppContext::setTheLogLevel(4);
    QueltLog::writeTraceLog(QString(), QString());
    const QStringList l = lines(logPath());
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].startsWith("QueltQvWifiTool Verbose: "));
    EXPECT_TRUE(l[0].endsWith("\t(null)\t(null)"));
}

TEST_F(QueltLogTest, FolderIsMadeWithMode0700) {
    QueltAppContext::setTheLogLevel(1);
    QueltLog::writeErrorLog("t", "v");
    struct stat st {};
    ASSERT_EQ(::stat(qv::paths::logsDir().c_str(), &st), 0);
    // The mask removes the file-type bits and leaves the permissions. SetUp deleted the folder, so
    // the logger made this one.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(lines(logPath()).size(), 1);
}

TEST_F(QueltLogTest, AFileAboveOneMebibyteMovesAsideAndNumbersGoOn) {
    QueltAppContext::setTheLogLevel(4);
    QueltLog::writeTraceLog("t", "first");
    const int first = numberOf(lines(logPath()).value(0));
    {
        // Exactly the limit: stays.
        QFile f(logPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(QueltLog::kSizeLimit, 'x'));
    }
    QueltLog::writeTraceLog("t", "second");
    EXPECT_FALSE(QFile::exists(logPath() + ".bak"));
    // The limit is tested before the append, so a file of exactly 1048576 bytes takes one more
    // line and grows past it.
    EXPECT_GT(QFile(logPath()).size(), QueltLog::kSizeLimit);
    {
        QFile old(logPath() + ".bak");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Leaves an old backup in place; the size check after the third line shows that it was
        // replaced.
        old.write("older backup");
        QFile f(logPath());
        // One byte above the limit, the smallest size that moves.
        ASSERT_TRUE(f.resize(QueltLog::kSizeLimit + 1));
    }
    QueltLog::writeTraceLog("t", "third");
    EXPECT_EQ(QFile(logPath() + ".bak").size(), QueltLog::kSizeLimit + 1);
    const QStringList l = lines(logPath());
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].endsWith("\tthird"));
    // The second line took first + 1 although it went into the file that was moved, so a new file
    // does not restart the count.
    EXPECT_EQ(numberOf(l[0]), first + 2);
}

TEST_F(QueltLogTest, MaskGivesAsterisksOfTheSecretsLength) {
    EXPECT_EQ(QueltLog::mask("abcdefgh"), "********");
    // A null secret gives an empty text, not a placeholder.
    EXPECT_TRUE(QueltLog::mask(QString()).isEmpty());
}

} // namespace
