// One side of the isolation test: a test program like any other (the shared test main and the
// private-bus environment), which observes every distributed notification on its bus and posts one
// of its own. It talks to the test that started it through lines on stdin and stdout:
//   -> "peer: ready"        <- "go"
//   -> "peer: posted"       (its own notification has come back to it)
//   <- "report"
//   -> "peer: heard <n>"    notifications of other posters heard before its own fence came back
#include "qv/notify/DistributedNotifications.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line) {
    std::cout << "peer: " << line << std::endl;
}

bool expect(const char* word) {
    std::string line;
    return std::getline(std::cin, line) && line == word;
}

TEST(IsolationPeer, HearsOnlyItself) {
    const QString tag = QString::number(::getpid());
    int foreign = 0;
    bool ownSeen = false, fenceSeen = false;
    const auto token = qv::notify::addObserver("", [&](const qv::notify::DistributedNotification& n) {
        if (n.userInfo.value("tag").toString() != tag)
            ++foreign;
        else if (n.name == "jp.test.Isolation")
            ownSeen = true;
        else if (n.name == "jp.test.IsolationFence")
            fenceSeen = true;
    });
    ASSERT_NE(token, 0u);
    say("ready");
    ASSERT_TRUE(expect("go"));
    ASSERT_TRUE(qv::notify::postNotification("jp.test.Isolation", {{"tag", tag}}));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return ownSeen; }));
    say("posted");
    ASSERT_TRUE(expect("report"));
    // The other peer had its notification back before this line arrived; on a shared bus it would
    // reach this peer before the fence.
    ASSERT_TRUE(qv::notify::postNotification("jp.test.IsolationFence", {{"tag", tag}}));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return fenceSeen; }));
    say("heard " + std::to_string(foreign));
    qv::notify::removeObserver(token);
}

} // namespace
