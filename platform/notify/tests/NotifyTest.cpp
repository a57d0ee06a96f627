/*
 * Checks the notification calls end to end over the session bus: delivery, order, replies,
 * removal, refusal of another uid and rejection of bad input. Callbacks arrive asynchronously, so
 * each test posts and then waits with waitUntil for a count or flag before comparing. The
 * observers capture local variables by reference, which is why each test removes its own at its
 * end.
 */
#include "qv/notify/DistributedNotifications.h"

#include "qv/LogSink.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv::notify;
using qv::testing::waitUntil;

namespace {

TEST(DistributedNotifications, ReachObserversOfTheirNameInOrderWithThePosterPid) {
    std::vector<DistributedNotification> seen;
    std::vector<QString> all;
    const ObserverToken a =
        addObserver("jp.test.A", [&](const DistributedNotification& n) { seen.push_back(n); });
    const ObserverToken any =
        addObserver("", [&](const DistributedNotification& n) { all.push_back(n.name); });
    ASSERT_NE(a, 0u);
    ASSERT_NE(any, 0u);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(postNotification("jp.test.A", {{"i", i}, {"data", QByteArray("\0\1", 2)}}));
    ASSERT_TRUE(postNotification("jp.test.B"));
    // 51 is the 50 posts of A plus B. The observer of A was registered first and is called first
    // for each notification, so seen is complete by then.
    ASSERT_TRUE(waitUntil([&] { return all.size() == 51; }));
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(seen[i].userInfo.value("i").toInt(), i);
        EXPECT_EQ(seen[i].posterPid, ::getpid());
    }
    EXPECT_EQ(seen[0].userInfo.value("data").toByteArray(), QByteArray("\0\1", 2));
    EXPECT_EQ(all.back(), QStringLiteral("jp.test.B"));

    // Reply convention.
    std::vector<QString> replies;
    const ObserverToken re = addObserver("jp.test.A_RE", [&](const DistributedNotification& n) {
        replies.push_back(n.userInfo.value("answer").toString());
    });
    EXPECT_EQ(replyName("jp.test.A"), QStringLiteral("jp.test.A_RE"));
    ASSERT_TRUE(postReply(seen[0], {{"answer", "yes"}}));
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0], QStringLiteral("yes"));

    // A removed observer hears nothing more.
    removeObserver(a);
    removeObserver(re);
    ASSERT_TRUE(postNotification("jp.test.A"));
    // The catch-all observer has also heard the reply, so the count goes from 51 to 52 with it and
    // to 53 with this post.
    ASSERT_TRUE(waitUntil([&] { return all.size() == 53; }));
    EXPECT_EQ(seen.size(), 50u);
    removeObserver(any);
}

// Atomic because the log function runs on the listening thread while the test reads it.
std::atomic<int> g_refusals{0};
void countRefusals(int, const char*, const char*, int, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (std::strstr(text, "jp.test.D from uid")) ++g_refusals;
}

TEST(DistributedNotifications, PostersOfAnotherUserAreNotHeard) {
    std::vector<DistributedNotification> seen;
    const ObserverToken t =
        addObserver("jp.test.D", [&](const DistributedNotification& n) { seen.push_back(n); });
    ASSERT_NE(t, 0u);
    qv::logsink::bind(countRefusals);
    setTrustedUidForTesting(qint64(::geteuid()) + 4242);
    ASSERT_TRUE(postNotification("jp.test.D", {{"n", 1}}));
    // The wait must end before the uid is restored, or the signal could be judged under the normal
    // setting. The result is asserted after both settings are reset, so a failure does not leave
    // them to later tests.
    const bool refused = waitUntil([] { return g_refusals.load() == 1; });
    setTrustedUidForTesting(-1);
    qv::logsink::bind(nullptr);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(postNotification("jp.test.D", {{"n", 2}}));
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].userInfo.value("n").toInt(), 2);
    removeObserver(t);
}

TEST(DistributedNotifications, BadInputIsRefusedOrDropped) {
    QString error;
    EXPECT_FALSE(postNotification("", {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(postNotification("jp.test.C", {{"bad", QVariant::fromValue(QObjectList())}}));
    const qint64 saved = maxUserInfoSize();
    // 2048 lies above the 1024 floor, so it is taken as given, and the 4096-byte value is over it.
    setMaxUserInfoSize(2048);
    EXPECT_FALSE(postNotification("jp.test.C", {{"big", QByteArray(4096, 'x')}}));
    setMaxUserInfoSize(saved);

    std::vector<DistributedNotification> seen;
    const ObserverToken t =
        addObserver("jp.test.C", [&](const DistributedNotification& n) { seen.push_back(n); });
    // Raw signals that are not well formed, then a good one: only the good one arrives.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Sends the arguments as they are, without postNotification, so that the checks in onPosted
    // are reached.
    auto raw = [&](const QVariantList& args) {
        QDBusMessage s =
            QDBusMessage::createSignal("/jp/co/quelt/Notifications", "jp.co.quelt.Notifications", "Posted");
        s.setArguments(args);
        ASSERT_TRUE(bus.send(s));
    };
    raw({QString("jp.test.C"), QByteArray("not a plist")});
    raw({QString("jp.test.C")});
    raw({QString("jp.test.C"), QString("text")});
    ASSERT_TRUE(postNotification("jp.test.C", {{"good", true}}));
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    // The condition never holds, so this waits out its limit and gives a wrongly accepted signal
    // time to show up.
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].userInfo.value("good").toBool());
    removeObserver(t);
}

} // namespace
