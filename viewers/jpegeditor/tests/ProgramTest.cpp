// The editor as a program on this test's private bus: a start without an argument is refused with
// the alert, and a second start while one copy runs ends at once without a window or an alert.

#include "qv/Paths.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the editor binary in child processes and judges it from outside, by its exit, the alerts it
// records and the pid in its lock file. The fixture makes a new directory for each test and hands
// the path of an alert file in it to the children through their environment, so one test does not
// read another's alerts. The suite setup makes the bus ready before the one application object,
// which is created on first use and never deleted.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "jpegeditor_program_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

class EditorProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        app();
    }
    void SetUp() override {
        dir = QString::fromStdString(qv::testing::makeTempDir("program"));
        alerts = dir + "/alerts.txt";
    }
    QProcessEnvironment environment() const {
        // The children inherit the rest of this process's environment; just these two variables
        // are set on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QV_ALERT_RECORD", alerts);
        return env;
    }
    QString alertLines() const {
        QFile f(alerts);
        // A file that was never written reads the same as an empty one, so a missing file counts
        // as no alert.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Empty while the lock file is missing, which equals no pid, so a wait on this value goes on
    // polling.
    QString lockHolder() const {
        QFile f(QString::fromStdString(qv::paths::runtimeDir()) + "/QVHJpegCollectionEditor.lock");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    QString dir, alerts;
};

TEST_F(EditorProgram, AStartWithoutAnArgumentIsRefusedWithTheAlert) {
    QProcess editor;
    editor.setProcessEnvironment(environment());
    editor.start(QV_EDITOR_PATH, {});
    ASSERT_TRUE(editor.waitForFinished(60000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    // The exit code is 0 here as well as for a silent second start, so the alert is what tells a
    // refusal apart. The match ends at the tab; the text after it is left open.
    EXPECT_TRUE(alertLines().startsWith("IDS_MSG_ERR_NOT_ALLOWED_LAUNCH\t")) << alertLines().toStdString();
}

TEST_F(EditorProgram, ASecondStartEndsSilentlyWhileOneCopyRuns) {
    QProcess first;
    first.setProcessEnvironment(environment());
    first.start(QV_EDITOR_PATH, {"-FromQuvindraDazu"});
    ASSERT_TRUE(first.waitForStarted());
    const QString pid = QString::number(first.processId());
    // Being started does not mean that the lock is taken. Without this wait the second copy could
    // get the lock first and keep running.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return lockHolder() == pid; })) << lockHolder().toStdString();

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QV_EDITOR_PATH, {"-FromQuvindraDazu"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    // Both copies record into the same file, so this covers the first copy too.
    EXPECT_TRUE(alertLines().isEmpty()) << alertLines().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    // Once the first has ended, a start runs again.
    EXPECT_TRUE(qv::testing::waitUntil([&] {
        // Each poll starts a fresh process. The file was still empty above, so the alert found
        // here comes from one of these starts.
        QProcess third;
        third.setProcessEnvironment(environment());
        third.start(QV_EDITOR_PATH, {});
        third.waitForFinished(60000);
        return alertLines().startsWith("IDS_MSG_ERR_NOT_ALLOWED_LAUNCH");
    }));
}

} // namespace
