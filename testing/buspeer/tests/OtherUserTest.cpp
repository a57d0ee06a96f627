// Events and notifications from a real process of another user, on a private bus that admits that
// user, are refused. Runs as its own program: its bus must be in place before anything connects.
#include "qv/appevents/AppEvents.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/OtherUserBus.h"

#include "QVLog/QVLog.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace qv::testing;

namespace {

namespace ae = qv::appevents;
namespace nt = qv::notify;

constexpr ae::FourCharCode kClass = ae::fourCharCode("qvts");
constexpr ae::FourCharCode kEcho = ae::fourCharCode("echo");

class OtherUser : public ::testing::Test {
protected:
    // The test environment has made the application; nothing has used the session bus yet, so the
    // receivers connect to this bus.
    static void SetUpTestSuite() { bus_ = new OtherUserBus; }
    static void TearDownTestSuite() {
        ae::stop();
        delete bus_;
        bus_ = nullptr;
    }
    void SetUp() override {
        if (!bus_->usable()) GTEST_SKIP() << bus_->whyNot().toStdString();
    }

    static inline OtherUserBus* bus_ = nullptr;
};

TEST_F(OtherUser, EventsOfItsProcessesAreRefused) {
    std::atomic<int> calls{0};
    ASSERT_TRUE(ae::installHandler(
        kClass, kEcho,
        [&](const ae::Event&) {
            ++calls;
            return QVariantMap();
        },
        ae::Delivery::ReceiverThread));
    const QStringList send{"dbus-send",
                           "--session",
                           "--print-reply",
                           "--dest=" + ae::busNameForPid(::getpid()),
                           "/jp/co/quelt/AppEvents",
                           "jp.co.quelt.AppEvents.Send",
                           QStringLiteral("uint32:%1").arg(kClass),
                           QStringLiteral("uint32:%1").arg(kEcho),
                           "array:byte:"};
    // The same call from this user is taken: the bus and the path are right.
    qv::testing::ChildProcess own;
    ASSERT_TRUE(own.start(send[0], send.mid(1), {std::nullopt, qv::testing::ChildProcess::Errors::Merged}));
    ASSERT_TRUE(own.waitForFinished(10000));
    EXPECT_EQ(own.exitCode(), 0) << own.takeOutput().toStdString();
    EXPECT_EQ(calls.load(), 1);

    const OtherUserBus::Result other = bus_->runAsOtherUser(send);
    EXPECT_NE(other.exitCode, 0);
    EXPECT_TRUE(other.output.contains("jp.co.quelt.AppEvents.Error.AccessDenied"))
        << other.output.toStdString();
    EXPECT_EQ(calls.load(), 1);
    ae::removeHandler(kClass, kEcho);
}

std::atomic<int> g_refusals{0};
void countRefusals(int, const char* text) {
    if (std::strstr(text, "jp.test.Foreign from uid")) ++g_refusals;
}

TEST_F(OtherUser, NotificationsOfItsProcessesAreNotHeard) {
    std::vector<nt::DistributedNotification> seen;
    const nt::ObserverToken token =
        nt::addObserver("jp.test.Foreign", [&](const nt::DistributedNotification& n) { seen.push_back(n); });
    ASSERT_NE(token, 0u);
    qv::log::setLogSink(countRefusals, false);
    // The peer posts and stays on the bus, so the bus can still say who it is.
    qv::testing::ChildProcess peer;
    ASSERT_TRUE(bus_->startAsOtherUser(peer, {QStringLiteral(QV_BUSPEER_PATH), "--post", "jp.test.Foreign"}));
    QByteArray output;
    const bool posted = waitUntil([&] {
        peer.waitForOutput(0);
        output += peer.takeOutput();
        return output.contains("POSTED") || !peer.running();
    });
    EXPECT_TRUE(posted && output.contains("POSTED")) << output.toStdString();
    const bool refused = waitUntil([] { return g_refusals.load() == 1; });
    qv::log::setLogSink(nullptr);
    peer.kill();
    EXPECT_TRUE(refused);

    ASSERT_TRUE(nt::postNotification("jp.test.Foreign", {{"pid", qint64(::getpid())}}));
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].posterPid, ::getpid());
    nt::removeObserver(token);
}

} // namespace
