// The run script a newcomer starts, with the real programs on the test's private bus and home: a
// folder of sides of one kind (colour, grey or black and white JPEG) is scanned through the
// no-device scanner, and every side is stored in the one document it reports.
#include "RoadPrograms.h"

#include <QFileInfo>

using namespace qv::mainroad;

namespace {

class RunScript : public RoadPrograms, public ::testing::WithParamInterface<const char*> {};

} // namespace

TEST_P(RunScript, StoresEverySideOfAFolder) {
    // Two sheets of text on both sides, on the scanner's backing, as the scanner hands them over.
    pages = path(qv::paths::cachesDir()) + "/runscript-pages";
    QDir(pages).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--count", "4", "--dpi", "200", "--max-angle", "0.8",
                                         "--feed", "--backing", "4", "--side", GetParam()}));
    ASSERT_EQ(QDir(pages).entryList({"*.jpg"}, QDir::Files).size(), 4);
    prepareRoad();
    const int before = contents();

    // The script that run.sh hands over to once the packages are installed and the suite is built.
    QStringList env;
    for (const QString& e : environment)
        if (!e.startsWith("DISPLAY=") && !e.startsWith("WAYLAND_DISPLAY=")) env << e;
    ChildProcess run;
    const QString build = QFileInfo(QStringLiteral(QV_BIN_DIR)).absolutePath();
    ASSERT_TRUE(run.start(
        "bash", {QStringLiteral(QV_SOURCE_DIR "/scripts/start-programs.sh"), build, "--pages", pages},
        {env, ChildProcess::Errors::Merged}));
    QByteArray output;
    while (run.running() && output.size() < (1 << 20)) {
        run.waitForOutput(1000);
        output += run.takeOutput();
    }
    ASSERT_TRUE(run.waitForFinished(qv::testing::programBoundMs(kScanBoundMs)));
    output += run.takeOutput();
    ASSERT_EQ(run.exitCode(), 0) << output.constData();
    EXPECT_EQ(contents(), before + 1) << output.constData();
    const auto stored = QRegularExpression("Stored: (.*)\\n").match(QString::fromUtf8(output));
    ASSERT_TRUE(stored.hasMatch()) << output.constData();
    const QString info = QString::fromUtf8(runTool("pdfinfo", {stored.captured(1)}).value_or(""));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+4\\n"))) << info.toStdString();
}

TEST_F(RoadPrograms, ARunWhileTheSuiteRunsNamesTheProgramsThatEndedAtOnce) {
    // The engine of an earlier run is still there: the run's own engine quits at once, and the
    // run says so instead of waiting for it on the bus.
    prepareRoad();
    startEngine();
    QStringList env;
    for (const QString& e : environment)
        if (!e.startsWith("DISPLAY=") && !e.startsWith("WAYLAND_DISPLAY=")) env << e;
    env << "DISPLAY=:9999"; // the script waits for both programs before it starts the home window
    ChildProcess run;
    const QString build = QFileInfo(QStringLiteral(QV_BIN_DIR)).absolutePath();
    ASSERT_TRUE(run.start("bash",
                          {QStringLiteral(QV_SOURCE_DIR "/scripts/start-programs.sh"), build, "--pages",
                           QStringLiteral(QV_BIN_DIR "/../share/quvindra/samples/nodevice")},
                          {env, ChildProcess::Errors::Merged}));
    QByteArray output;
    while (run.running() && output.size() < (1 << 20)) {
        run.waitForOutput(1000);
        output += run.takeOutput();
    }
    ASSERT_TRUE(run.waitForFinished(qv::testing::programBoundMs(kStartBoundMs)));
    output += run.takeOutput();
    EXPECT_EQ(run.exitCode(), 1) << output.constData();
    EXPECT_TRUE(output.contains("QvhRegister (exit status")) << output.constData();
    EXPECT_TRUE(output.contains("ended before joining the bus")) << output.constData();
}

INSTANTIATE_TEST_SUITE_P(SideKinds, RunScript, ::testing::Values("rgb", "grey", "bw"),
                         [](const ::testing::TestParamInfo<const char*>& kind) {
                             return std::string(kind.param);
                         });
