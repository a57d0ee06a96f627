// The firmware waiting sheet's open button against a process that plays the running firmware update
// tool on a private bus: the bring-forward event is delivered, or its failure logged, and either way
// the button comes back enabled.
#include "dazu/common/BundleIds.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/UI/QVButtons.h"

#include "BusyTestSupport.h"

#include "qv/launch/Launch.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace qv::dazu;

namespace {

using qv::dazu::busytest::ErrorCapture;

// The peer under a name of this run only, so that no other process passes for the tool.
QString toolExecutable() {
    const QString dir = QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/bin");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/QueltQvFirmwareUpdate-%1").arg(::getpid());
    if (!QFile::exists(path) && ::link(QV_FIRMWARE_TOOL_PEER, path.toLocal8Bit().constData()) != 0)
        QFile::copy(QStringLiteral(QV_FIRMWARE_TOOL_PEER), path);
    return path;
}

class FirmwareTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        qv::dazu::busytest::busyApp();
        qv::launch::Registry::shared().setProgram(
            {QString::fromLatin1(QUELTQVFIRMWAREUPDATE_BUNDLEID), toolExecutable(), {}, QString()});
        errors_.emplace();
    }
    void TearDown() override {
        errors_.reset();
        qv::launch::Registry::shared().clear();
    }
    static QStringList errors() { return ErrorCapture::errors(); }
    bool startTool(const QStringList& arguments) {
        if (!tool_.start(toolExecutable(), arguments)) return false;
        while (!output_.contains('\n')) {
            if (!tool_.waitForOutput(10000)) return false;
            output_ += tool_.takeOutput();
        }
        return output_.startsWith("READY ");
    }
    // Runs the open button's request and waits (bounded) for its answer.
    std::optional<int> open(QVPWaitingController& sheet) {
        std::optional<int> status;
        sheet.onOpenReplied = [&](int s) { status = s; };
        sheet.btnOpen()->setEnabled(true);
        sheet.doOpen();
        EXPECT_FALSE(sheet.btnOpen()->isEnabled()); // while the request runs
        QDeadlineTimer deadline(20000);
        while (!status && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        return status;
    }
    std::optional<ErrorCapture> errors_;
    qv::testing::ChildProcess tool_;
    QByteArray output_;
};

} // namespace

TEST_F(FirmwareTool, TheRunningToolGetsItsEventAndTheButtonComesBack) {
    ASSERT_TRUE(startTool({}));
    QVPWaitingController sheet;
    const std::optional<int> status = open(sheet);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(sheet.btnOpen()->isEnabled());
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    tool_.waitForOutput(10000);
    output_ += tool_.takeOutput();
    EXPECT_TRUE(output_.contains("EVENT"));
}

TEST_F(FirmwareTool, AFailedEventEnablesTheButtonAgainAndLogs) {
    ASSERT_TRUE(startTool({QStringLiteral("--no-handler")}));
    QVPWaitingController sheet;
    const std::optional<int> status = open(sheet);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(sheet.btnOpen()->isEnabled());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().contains(QStringLiteral("失敗しました")));
}
