// Test programs run at once never share a bus: two of them, started with this program's bus named
// in DBUS_SESSION_BUS_ADDRESS (as ctest under dbus-run-session, or from a desktop terminal, starts
// them), each post and observe distributed notifications and hear neither the other nor this bus.
#include "qv/notify/DistributedNotifications.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The next line of the peer's protocol ("peer: ..." lines; the test framework's own output is
// skipped), or empty when the peer ended first.
std::string nextLine(QProcess& p) {
    for (;;) {
        while (!p.canReadLine()) {
            if (p.state() == QProcess::NotRunning || !p.waitForReadyRead(20000)) {
                if (!p.canReadLine()) return {};
            }
        }
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line.startsWith("peer: ")) return line.mid(6).toStdString();
    }
}

TEST(PrivateBus, ProgramsRunAtOnceDoNotHearEachOther) {
    const QByteArray outer = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(outer.isEmpty());
    int heardHere = 0;
    bool fence = false;
    const auto token = qv::notify::addObserver("", [&](const qv::notify::DistributedNotification& n) {
        if (n.name == "jp.test.OuterFence")
            fence = true;
        else
            ++heardHere;
    });
    ASSERT_NE(token, 0u);

    std::array<std::unique_ptr<QProcess>, 2> peers;
    for (auto& p : peers) {
        p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(QV_ISOLATION_PEER_PATH), {});
        ASSERT_TRUE(p->waitForStarted());
    }
    for (auto& p : peers)
        ASSERT_EQ(nextLine(*p), "ready");
    for (auto& p : peers)
        p->write("go\n");
    for (auto& p : peers)
        ASSERT_EQ(nextLine(*p), "posted");
    for (auto& p : peers)
        p->write("report\n");
    for (auto& p : peers) {
        EXPECT_EQ(nextLine(*p), "heard 0");
        ASSERT_TRUE(p->waitForFinished(20000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    // Nor did anything of theirs come to the bus they were started with.
    ASSERT_TRUE(qv::notify::postNotification("jp.test.OuterFence"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return fence; }));
    EXPECT_EQ(heardHere, 0);
    qv::notify::removeObserver(token);
}

} // namespace
