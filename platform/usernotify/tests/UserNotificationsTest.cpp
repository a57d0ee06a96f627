#include "qv/usernotify/UserNotifications.h"

#include "FakeNotificationServer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using qv::testing::FakeNotificationServer;
using qv::testing::waitUntil;
using qv::usernotify::UserNotification;
using qv::usernotify::UserNotificationCenter;

TEST(UserNotifications, DeliverReplaceClickAndRemove) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    UserNotificationCenter::setApplicationName("Scanner");
    UserNotificationCenter* center = UserNotificationCenter::defaultCenter();
    std::vector<std::pair<quint64, QVariantMap>> clicks;
    // A receiver that removes the clicked notification before it reads what it carried.
    QObject::connect(center, &UserNotificationCenter::activated, [&](quint64 id, const QVariantMap& info) {
        center->remove(id);
        clicks.emplace_back(id, info);
    });

    const quint64 a =
        center->deliver({"Firmware", "", "An update is ready", {{"Type", 3}, {"id", 1007}}}, "type-3");
    ASSERT_TRUE(waitUntil([&] { return server.listed.size() == 1; }));
    EXPECT_EQ(server.calls[0].appName, "Scanner");
    EXPECT_EQ(server.calls[0].summary, "Firmware");
    EXPECT_EQ(server.calls[0].body, "An update is ready");
    EXPECT_TRUE(server.calls[0].actions.contains("default"));

    // The same key replaces the listed notification in place.
    quint64 b = 0;
    std::thread worker([&] {
        b = center->deliver({"Firmware", "", "Newer update", {{"Type", 3}}}, "type-3");
    });
    worker.join();
    // When the first one's id is not back from the server yet, the second is shown beside it and the
    // first closed once its id arrives; either way one notification is left, the newer one.
    ASSERT_TRUE(waitUntil([&] {
        return server.calls.size() >= 2 && server.listed.size() == 1 &&
               server.listed.begin()->second.body == "Newer update" && center->delivered().count(b) == 1 &&
               center->delivered().count(a) == 0;
    }));

    const quint64 c =
        center->deliver({"Scanner", "", "Connected", {{"USER_NOTIFICATION_CALLBACK_ID", 1003}}});
    ASSERT_TRUE(waitUntil([&] { return server.listed.size() == 2; }));
    const uint serverIdOfC = server.listed.rbegin()->first;
    server.click(serverIdOfC);
    ASSERT_TRUE(waitUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks[0].first, c);
    EXPECT_EQ(clicks[0].second.value("USER_NOTIFICATION_CALLBACK_ID").toInt(), 1003);
    ASSERT_TRUE(waitUntil([&] { return server.listed.size() == 1; })) << "the click removed it";

    const uint serverIdOfB = server.listed.begin()->first;
    server.dismiss(serverIdOfB);
    ASSERT_TRUE(waitUntil([&] { return center->delivered().empty(); }));
}
