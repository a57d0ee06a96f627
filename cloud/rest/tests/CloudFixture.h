/*
 * Gives the cloud client's tests a running local test server, a signed-in client and table-driven
 * checks of requests and answers. The server is created once, on first use, and creating it also
 * writes the information file the client reads, so a test must reach server() before its first
 * request. Answers arrive as notifications on the default center, and Replies collects them while
 * its wait functions run the event loop. checkRows and checkRefusals join these parts: one expects
 * exactly one request with the given headers and body, the other expects no request.
 */
#pragma once

// The cloud client's tests run against the stand-in on 127.0.0.1, whose test authority the client
// trusts through the machine-wide cloud information file of the test's own data folders.

#include "QCInternal.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace qctest {

inline constexpr char kClientId[] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
inline constexpr char kClientSecret[] = "FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210";

// QCoreApplication keeps references to argc and argv, so they are static and outlive this call. An
// application that exists already is used as it is.
inline void ensureApp() {
    static int argc = 1;
    static char name[] = "cloudtest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The machine-wide configuration folder the client reads.
inline QString configDir() {
    const QString dir =
        QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
    QDir().mkpath(dir);
    return dir;
}

// An empty map removes the file, which takes a test back to the state without a setting. A failed
// ASSERT_TRUE leaves only this function; the calling test goes on.
inline void writeCloudSetting(const QVariantMap& setting) {
    const QString path = configDir() + "/CloudSetting.plist";
    if (setting.isEmpty())
        QFile::remove(path);
    else
        ASSERT_TRUE(qv::plist::writePlist(path, setting, qv::plist::Format::Xml));
}

// Later callers get the same server, so its requests, users and prepared replies carry over from
// one test to the next unless they are cleared.
inline qv::cloudsim::CloudServer& server() {
    static std::unique_ptr<qv::cloudsim::CloudServer> s;
    if (!s) {
        ensureApp();
        const std::string dir = qv::testing::makeTempDir("cloud");
        s = std::make_unique<qv::cloudsim::CloudServer>(qv::cloudsim::Options{dir, kClientId, kClientSecret});
        std::string error;
        if (!s->start(&error)) ADD_FAILURE() << error;
        // Written after the start, so that the file names the address and the authority of the
        // server object in use.
        const QVariantMap info{{"CloudURL", QString::fromStdString(s->baseUrl())},
                               {"UseTestCertificate", true},
                               {"TestAuthority", QString::fromStdString(s->authorityPem())}};
        EXPECT_TRUE(qv::plist::writePlist(configDir() + "/CloudInfo.plist", info, qv::plist::Format::Xml));
        s->addUser("user@example.invalid", "pass word");
    }
    return *s;
}

inline QString base() {
    return QString::fromStdString(server().baseUrl());
}

// The reply notifications, collected on the main thread.
class Replies {
public:
    // The lambdas hold `this`, so the object must stay at its address while it is registered.
    Replies() {
        for (const QString& name :
             {QCloudDidSuccessfullReceiveDataNotification, QCloudDidReceiveErrorNotification,
              QCloudDidRefreshTokenAutomaticNotification, QCloudDidReceiveImageUploadProgressNotification})
            tokens_.push_back(center().addObserver(
                name, nullptr, [this](const qv::Notification& n) { notes.push_back(n); }));
    }
    // Without the removal a later notification would call into a destroyed object.
    ~Replies() {
        for (auto t : tokens_)
            center().removeObserver(t);
    }
    std::vector<qv::Notification> named(const QString& name) const {
        std::vector<qv::Notification> out;
        for (const auto& n : notes)
            if (n.name == name) out.push_back(n);
        return out;
    }
    // Token refreshes and upload progress are collected too but do not count, so they cannot end a
    // wait for an answer.
    size_t answers() const {
        return named(QCloudDidSuccessfullReceiveDataNotification).size() +
               named(QCloudDidReceiveErrorNotification).size();
    }
    // Runs the event loop until `done` holds; false when the bound ran out.
    static bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            // The bound is in milliseconds, times the slowdown factor. The condition is tested
            // before the clock, so one that holds at entry gives true without handling an event.
            if (clock.elapsed() > ms * qcSlowdown()) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return true;
    }
    // `n` is the total since this object was built, not the number still to come.
    bool waitForAnswers(size_t n, int ms = 30000) {
        return waitUntil([&] { return answers() >= n; }, ms);
    }
    // Lets whatever is still queued go out (a later notification would be counted wrongly).
    static void settle() {
        // Handling one event can queue another, so several rounds are run.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    static int qcSlowdown() {
#if defined(QV_CHECKER_SLOWDOWN)
        return QV_CHECKER_SLOWDOWN;
#else
        return 1;
#endif
    }

    std::vector<qv::Notification> notes;

private:
    static qv::NotificationCenter& center() {
        return qv::NotificationCenter::defaultCenter();
    }
    std::vector<qv::ObserverToken> tokens_;
};

// A signed-in client against the stand-in.
inline void signIn() {
    // Old connection state is dropped first, then the credentials and newly issued tokens go in,
    // so no test depends on the tokens of an earlier one.
    clearConnectInfo();
    ASSERT_EQ(setClientCredentials(kClientId, kClientSecret), 0u);
    const auto [access, refresh] = server().issueTokens();
    ASSERT_EQ(setToken(QString::fromStdString(access), QString::fromStdString(refresh), base(), base()), 0u);
}

inline uint64_t code(const qv::Notification& n) {
    return n.userInfo.value(cloud_error_code).toULongLong();
}

// One call and the request the stand-in must have read from it.
struct Row {
    const char* what;
    std::function<unsigned()> call;
    const char* method;
    const char* target; // path and query as the stand-in read them
    const char* auth;   // "Bearer", "Basic" or ""
    // Compared byte for byte; an empty body also skips the content-length check.
    QByteArray body;
};

inline std::string basic() {
    return "Basic " + QByteArray(QByteArray(kClientId) + ":" + kClientSecret).toBase64().toStdString();
}

// Each row's call goes out once, as the row says.
inline void checkRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Signing in comes before clearRequests, so anything it sends is not counted. Replies is
        // built last, just before the call, so that it holds the notifications of this row.
        signIn();
        server().clearRequests();
        Replies replies;
        ASSERT_EQ(row.call(), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1)) << "no answer";
        const auto sent = server().requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, row.method);
        EXPECT_EQ(sent[0].target, row.target);
        const std::string auth = sent[0].header("authorization");
        // The expected token is the one the client holds at this point, not a copy kept by the
        // test.
        if (std::string(row.auth) == "Bearer")
            EXPECT_EQ(auth, "Bearer " + QCGetModuleState().f_accessToken.toStdString());
        else if (std::string(row.auth) == "Basic")
            EXPECT_EQ(auth, basic());
        else
            EXPECT_EQ(auth, "");
        EXPECT_EQ(sent[0].body, row.body);
        if (!row.body.isEmpty()) {
            EXPECT_EQ(sent[0].header("content-length"), std::to_string(row.body.size()));
        }
    }
}

struct Refusal {
    const char* what;
    std::function<unsigned()> call;
    unsigned result;
};

inline void checkRefusals(const std::vector<Refusal>& refusals) {
    server().clearRequests();
    for (const Refusal& r : refusals)
        EXPECT_EQ(r.call(), r.result) << r.what;
    // The loop runs before the check, so a request that a refused call had queued would show up.
    Replies::settle();
    EXPECT_TRUE(server().requests().empty());
}

} // namespace qctest
