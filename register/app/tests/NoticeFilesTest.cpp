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
