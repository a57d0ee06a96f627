/*
 * Runs the writers of the notice and recognition-error folders against the real disk, and the
 * quick-menu logger through a sink. The file tests first empty their folder, because names are
 * numbered by what is already there, then check the returned paths and what can be read back. The
 * log test swaps the global log level and sink while it runs and judges only the captured lines
 * that carry the QM marker.
 */
#include "NoticeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace qv::reg;

namespace {
// The XML the plist tool reads back from a file.
QByteArray plistutilXml(const QString& path) {
    QProcess p;
    p.start("plistutil", {"-i", path, "-f", "xml"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}
} // namespace

TEST(NoticeFiles, NumbersFillTheFirstGapAndContentIsWhole) {
    QDir(noticeFolder()).removeRecursively();
    const auto a = writeNoticeErrorPlist({{"Remove_Streak_Error_NotDazu", 1}});
    const auto b = writeNoticeErrorPlist({{"Remove_Streak_Error", QVariantList{"c1", "c2"}}});
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->endsWith("/Notice/Notice_0001.plist"));
    EXPECT_TRUE(b->endsWith("/Notice/Notice_0002.plist"));
    EXPECT_EQ(*writeNoticeErrorPlist({{"X", 1}}), noticeFolder() + "/Notice_0003.plist");
    // With 0002 removed, 0001 and 0003 remain, so the next write must fill the gap and not go on
    // to 0004.
    QFile::remove(*b);
    EXPECT_EQ(*writeNoticeErrorPlist({{"X", 2}}), noticeFolder() + "/Notice_0002.plist");
    const QByteArray xml = plistutilXml(*b);
    EXPECT_TRUE(xml.contains("<key>X</key>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<integer>2</integer>")) << xml.constData();
    // No temporary file is left behind.
    EXPECT_EQ(QDir(noticeFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(NoticeFiles, ConcurrentWritersNeverShareAName) {
    QDir(noticeFolder()).removeRecursively();
    std::vector<std::thread> writers;
    // Sized before the threads start, so each one assigns its own element and nothing is
    // reallocated under them. A failed write leaves an empty string, which the check below
    // reports.
    std::vector<QString> paths(8);
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&, i] {
            paths[i] = writeNoticeErrorPlist({{"MetaInfo_Feedback", i}}).value_or("");
        });
    for (auto& t : writers)
        t.join();
    QStringList unique;
    for (const QString& p : paths) {
        EXPECT_FALSE(p.isEmpty());
        if (!unique.contains(p)) unique << p;
    }
    EXPECT_EQ(unique.size(), 8);
}

TEST(NoticeFiles, RecognitionErrorLogKeepsItsBytes) {
    QDir(ocrErrorFolder()).removeRecursively();
    const QByteArray bytes("content-1 failed\ncontent-2 failed\n");
    const auto path = writeOcrErrorLog(bytes);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->endsWith("/OcrError/Notice_0001.ocrerr"));
    QFile f(*path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

#include "QVLog/QVLog.h"

namespace {
std::vector<std::pair<int, std::string>> gLines;
void collect(int level, const char* text) {
    if (level != qv::log::kDiagnosticLevel) gLines.emplace_back(level, text);
}
} // namespace

TEST(NoticeFiles, QuickMenuLogHasOneLinePerKeyAndMasksPasswords) {
    gLines.clear();
    // The level is global to the process, so it is kept here and put back after the last log call.
    const int32_t level = getLogLevel();
    g_LogLevel = QVLOG_LEVEL_INFO; // INFO lines are written too
    qv::log::setLogSink(collect, false);
    logForQM({{"A", 1}, {"B", "two"}, {"Password", "hunter2"}}, QMLogTypeString::infoForQMSend);
    logForQM({}, QMLogTypeString::scanInfoSend);
    logForQM({{"C", 3}}, QMLogTypeString::scanInfoReceived);
    qv::log::setLogSink(nullptr);
    g_LogLevel = level;
    std::vector<std::pair<int, std::string>> qm;
    for (const auto& l : gLines)
        if (l.second.find("\u2605\u2605\u2605 QM ") != std::string::npos) qm.push_back(l);
    // The first call gives three lines, one each for A, B and Password, the empty map gives none
    // and C gives one: 3 + 0 + 1 = 4. The map sorts its keys, so qm[2] is the password line.
    ASSERT_EQ(qm.size(), 4u);
    EXPECT_NE(qm[0].second.find("InfoForQM Send: ===========> A1"), std::string::npos) << qm[0].second;
    EXPECT_EQ(qm[0].first, QVLOG_LEVEL_NOTICE);
    EXPECT_EQ(qm[2].second.find("hunter2"), std::string::npos);
    EXPECT_NE(qm[3].second.find("ScanInfo Received: ===========> C3"), std::string::npos) << qm[3].second;
    EXPECT_EQ(qm[3].first, QVLOG_LEVEL_INFO);
}
