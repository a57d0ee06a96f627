// The earlier products' log functions: the level from the converter's "receipt.plist" resource,
// read once, and the lines the log sink receives.
#include "convert/engine/QVRLog.h"

#include "qv/LogSink.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QStringList>

#include <cstdarg>
#include <cstdio>

#include <gtest/gtest.h>

using namespace qv::convert;

namespace {

// Lines in the order received, each as the level number, a space and the formatted text.
QStringList g_lines;

void capture(int level, const char*, const char*, int, const char* format, va_list args) {
    char line[4096];
    // Formats at once, since the va_list is only good during the call; text past 4095 bytes is cut
    // off.
    std::vsnprintf(line, sizeof line, format, args);
    g_lines << QStringLiteral("%1 %2").arg(level).arg(QString::fromUtf8(line));
}

class QVRLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_share = QString::fromStdString(qv::testing::makeTempDir("share"));
        // The folder and the sink are in place before the level is reset, so the next read looks
        // in this test's folder and its messages are captured.
        qputenv("QV_SHARE_DIR", m_share.toUtf8());
        g_lines.clear();
        qv::logsink::bind(&capture);
        resetLogLevelForTests();
    }
    void TearDown() override {
        qv::logsink::bind(nullptr);
        qunsetenv("QV_SHARE_DIR");
        resetLogLevelForTests();
    }
    // Takes a QVariant so that a test can store a level of another type, such as the text "2".
    void writeLevel(const QVariant& level) {
        QDir().mkpath(m_share + "/QvhConverter");
        ASSERT_TRUE(qv::plist::writePlist(m_share + "/QvhConverter/receipt.plist",
                                          QVariantMap{{"LogLevel", level}}, qv::plist::Format::Xml));
    }
    QString m_share;
};

TEST_F(QVRLogTest, WithoutTheResourceTheLevelIsOneAndOnlyPlainLinesAreWritten) {
    // This first call makes the level be read, which leaves the notice about the absent file; its
    // own text is not written at level 1.
    QVRDebugLog("%s start", "x");
    EXPECT_EQ(currentLogLevel(), 1);
    QVRLog("plain %d", 5);
    const QString notice = QString::number(qv::logsink::kNotice);
    EXPECT_EQ(g_lines, (QStringList{notice + " loadPlist file not exist.", notice + " plain 5"}));
}

TEST_F(QVRLogTest, OnlyLevelTwoWritesDebugLinesAndTheLevelIsReadOnce) {
    // The level must be the number 2 exactly: a higher number does not count, nor does the text
    // "2".
    for (const QVariant& level : {QVariant(3), QVariant("2"), QVariant(1)}) {
        writeLevel(level);
        resetLogLevelForTests();
        g_lines.clear();
        QVRDebugLog("debug");
        EXPECT_TRUE(g_lines.isEmpty()) << level.toString().toStdString();
    }
    writeLevel(2);
    resetLogLevelForTests();
    g_lines.clear();
    { QVRDebugScope scope("-[QVRPlist loadPrePlistData]"); }
    const QString debug = QString::number(qv::logsink::kDebug);
    EXPECT_EQ(g_lines, (QStringList{debug + " -[QVRPlist loadPrePlistData] start",
                                    debug + " -[QVRPlist loadPrePlistData] end"}));
    // No reset follows this write, so the level 2 read earlier still holds and the debug line
    // appears although the file now says 1.
    writeLevel(1);
    g_lines.clear();
    QVRDebugLog("still");
    EXPECT_EQ(g_lines, QStringList{debug + " still"});
}

} // namespace
