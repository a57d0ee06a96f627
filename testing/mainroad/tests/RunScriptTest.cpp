// The run script a newcomer starts, with the real programs on the test's private bus and home: a
// folder of sides of one kind (colour, grey or black and white JPEG) is scanned through the
// no-device scanner, and every side is stored in the one document it reports.
#include "RoadPrograms.h"

#include "qv/SuiteIdentifiers.h"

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

TEST_F(RoadPrograms, ARunWhoseProgramsEndAtOnceNamesThemWithTheirExitStatus) {
    // A program that quits before it joins the bus (as each one does when this user's suite already
    // runs) is named with its exit status, instead of being waited for on the bus. The build folder
    // here holds the real programs but an engine that ends at once.
    prepareRoad();
    const QString real = QFileInfo(QStringLiteral(QV_BIN_DIR)).absolutePath();
    const QString build = path(qv::paths::cachesDir()) + "/runscript-build";
    QDir(build).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(build + "/bin"));
    ASSERT_TRUE(QFile::link(real + "/share", build + "/share"));
    for (const QString& name : QDir(real + "/bin").entryList(QDir::Files | QDir::Executable))
        ASSERT_TRUE(QFile::link(real + "/bin/" + name, build + "/bin/" + name)) << name.toStdString();
    ASSERT_TRUE(QFile::remove(build + "/bin/QvhRegister"));
    {
        QFile stub(build + "/bin/QvhRegister");
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nexit 12\n");
    }
    ASSERT_TRUE(QFile::setPermissions(build + "/bin/QvhRegister", QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner));
    // With a display the script waits for both programs on the bus before it starts the home
    // window; without one (or without the home program) it waits for the daemon's scanner.
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without one");
        QStringList env;
        for (const QString& e : environment)
            if (!e.startsWith("DISPLAY=") && !e.startsWith("WAYLAND_DISPLAY=")) env << e;
        if (display) env << "DISPLAY=:9999";
        ChildProcess run;
        ASSERT_TRUE(run.start("bash", {QStringLiteral(QV_SOURCE_DIR "/scripts/start-programs.sh"), build},
                              {env, ChildProcess::Errors::Merged}));
        QByteArray output;
        while (run.running() && output.size() < (1 << 20)) {
            run.waitForOutput(1000);
            output += run.takeOutput();
        }
        ASSERT_TRUE(run.waitForFinished(qv::testing::programBoundMs(kScanBoundMs)));
        output += run.takeOutput();
        EXPECT_EQ(run.exitCode(), 1) << output.constData();
        EXPECT_TRUE(output.contains("QvhRegister (exit status 12)")) << output.constData();
        EXPECT_TRUE(output.contains("ended at once")) << output.constData();
    }
    QDir(build).removeRecursively();
}

TEST_F(RoadPrograms, TheEngineIsOnTheBusOnlyOnceItsSaveFolderIsThere) {
    // The daemon refuses a scan whose save folder is missing, and a program (the run script) presses
    // the button as soon as it finds the engine in the bus's name table: by then the engine has made
    // the default save folder. The table is read as often as it can be, so the entry is seen early.
    prepareRoad();
    const QString home = QDir::homePath() + "/Documents/Quvindra Zove folder";
    QDir(home).removeRecursively();
    const QString table =
        path(qv::paths::preferencesDir()) + "/" + qv::kSuitePrefix + ".QuvindraXPCService.plist";
    engine = std::make_unique<Program>("QvhRegister", environment);
    ASSERT_TRUE(engine->started());
    bool registered = false;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs));
    while (!registered && engine->running() && std::chrono::steady_clock::now() < end) {
        registered = qv::plist::readPlist(table).toMap().value("QVXPC_PROCESS_DBREGISTE").toLongLong() ==
                     engine->pid();
        if (registered) EXPECT_TRUE(QFileInfo(home).isDir()) << "the engine is on the bus without the folder";
        engine->output(); // its pipe is kept empty
    }
    ASSERT_TRUE(registered) << "the engine did not join the bus:\n" << engine->output().constData();
}

INSTANTIATE_TEST_SUITE_P(SideKinds, RunScript, ::testing::Values("rgb", "grey", "bw"),
                         [](const ::testing::TestParamInfo<const char*>& kind) {
                             return std::string(kind.param);
                         });
