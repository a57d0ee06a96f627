#include "QVHExchangeData/AEHelper.h"

#include "qv/testing/BusTestEnvironment.h"

#include "QVLog/QVLog.h"

#include <QProcess>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::mutex g_logLock;
QStringList g_log;

void captureLog(int, const char* text) {
    std::lock_guard<std::mutex> g(g_logLock);
    g_log.push_back(QString::fromUtf8(text));
}

} // namespace

TEST(AEHelperTest, CodesAndTargets) {
    EXPECT_EQ(AEHelper::kECExtApp(), 0x686D6561u);
    EXPECT_EQ(AEHelper::kAEShowHelp(), 0x61657368u);
    EXPECT_EQ(AEHelper::fourCharCode("kpid"), AEHelper::typeKernelProcessID);
    EXPECT_EQ(AEHelper::fourCharCode("abc"), 0u);
    EXPECT_EQ(AEHelper::fourCharCode("abcde"), 0u);

    const auto byPid = AEHelper::targetEventDescriptor(pid_t(1234));
    ASSERT_TRUE(byPid);
    EXPECT_EQ(byPid->descriptorType, AEHelper::typeKernelProcessID);
    const qint32 expected = 1234;
    EXPECT_EQ(byPid->data, QByteArray(reinterpret_cast<const char*>(&expected), 4));

    const auto byPsn = AEHelper::targetEventDescriptor(AEHelper::processSerialNumber(1234));
    ASSERT_TRUE(byPsn);
    EXPECT_EQ(byPsn->descriptorType, AEHelper::typeProcessSerialNumber);
    EXPECT_EQ(byPsn->data.size(), 8);
    EXPECT_FALSE(AEHelper::targetEventDescriptor(AEHelper::ProcessSerialNumber{}));
}

TEST(AEHelperTest, ShowHelpReachesTheHandlerOfAnotherProcess) {
    std::atomic<int> first{0};
    std::vector<AEHelper::ShowHelpEvent> events;
    ASSERT_TRUE(AEHelper::registerShowHelpHandler([&](const AEHelper::ShowHelpEvent&) { ++first; }));
    QString error;
    ASSERT_TRUE(AEHelper::registerShowHelpHandler(
        [&](const AEHelper::ShowHelpEvent& e) {
            EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
            events.push_back(e);
        },
        &error))
        << error.toStdString();

    QProcess sender;
    sender.start(QStringLiteral(QVH_SHOWHELP_SENDER), {QString::number(::getpid())});
    ASSERT_TRUE(sender.waitForStarted(5000));
    const pid_t senderPid = pid_t(sender.processId());
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] { return !events.empty() && sender.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(sender.exitCode(), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].senderPid, senderPid); // taken from the bus
    EXPECT_EQ(events[0].eventClass, AEHelper::kECExtApp());
    EXPECT_EQ(events[0].eventId, AEHelper::kAEShowHelp());
    EXPECT_EQ(first.load(), 0); // replaced

    AEHelper::removeShowHelpHandler();
    AEHelper::removeShowHelpHandler(); // harmless
    QProcess again;
    again.start(QStringLiteral(QVH_SHOWHELP_SENDER), {QString::number(::getpid())});
    ASSERT_TRUE(again.waitForStarted(5000));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return again.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(again.exitCode(), 1); // not handled any more
    EXPECT_EQ(events.size(), 1u);
}

TEST(AEHelperTest, SendingToAGoneProcessIsLoggedAndReturns) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // the pid is now free

    qv::log::setLogSink(captureLog, false);
    std::atomic<int> status{1};
    std::atomic<bool> done{false};
    AEHelper::sendShowHelpEvent(*AEHelper::targetEventDescriptor(child), [&](int s) {
        status = s;
        done = true;
    });
    ASSERT_TRUE(qv::testing::waitUntil([&] { return done.load(); }, 10000));
    qv::log::setLogSink(nullptr);
    EXPECT_NE(status.load(), 0);
    std::lock_guard<std::mutex> g(g_logLock);
    EXPECT_TRUE(std::any_of(g_log.begin(), g_log.end(), [](const QString& l) {
        return l.contains("Send Error!");
    })) << g_log.join('\n').toStdString();
}
