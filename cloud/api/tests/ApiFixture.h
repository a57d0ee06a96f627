#pragma once

// The cloud framework's tests: the controller against the cloud stand-in on 127.0.0.1, with the
// test's own data folders (the machine-wide cloud information file names the stand-in and its test
// authority), an in-memory keyring and a private session bus.

#include "ControllerState.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace apitest {

using qv::cloud::QVDazuQCloudController;
using qv::cloud::QVDazuQCloudUtil;

inline constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
inline constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

inline QString configDir() {
    const QString dir =
        QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
    QDir().mkpath(dir);
    return dir;
}

inline qv::cloudsim::CloudServer& server() {
    static std::unique_ptr<qv::cloudsim::CloudServer> s;
    if (!s) {
        s = std::make_unique<qv::cloudsim::CloudServer>(
            qv::cloudsim::Options{qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
        std::string error;
        if (!s->start(&error)) ADD_FAILURE() << error;
        s->addUser("user@example.invalid", "pass word");
    }
    return *s;
}

inline QString base() {
    return QString::fromStdString(server().baseUrl());
}

inline void writeCloudInfo(const QVariantMap& extra = {}) {
    QVariantMap info{{"CloudURL", base()},
                     {"UseTestCertificate", true},
                     {"TestAuthority", QString::fromStdString(server().authorityPem())},
                     {"ClientID", kClientId},
                     {"ClientSecret", kClientSecret}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        info.insert(it.key(), it.value());
    ASSERT_TRUE(qv::plist::writePlist(configDir() + "/CloudInfo.plist", info, qv::plist::Format::Xml));
}

// The log lines, collected from every thread.
inline std::mutex g_linesMutex;
inline std::vector<std::string> g_lines;
inline void collect(int, const char* text) {
    std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(text);
}
inline int countLines(const std::string& text) {
    std::lock_guard lock(g_linesMutex);
    int n = 0;
    for (const auto& line : g_lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}
inline void forgetLines() {
    std::lock_guard lock(g_linesMutex);
    g_lines.clear();
}

// What one reply callback received.
struct Received {
    std::mutex lock;
    int calls = 0;
    bool onMainThread = false;
    bool result = false;
    int fileError = -1;
    qv::Notification note;

    qv::cloud::ReplyCallback callback() {
        return [this](const qv::Notification& n, bool ok, int fileError) {
            std::lock_guard guard(lock);
            ++calls;
            onMainThread = qv::isMainThread();
            result = ok;
            this->fileError = fileError;
            note = n;
        };
    }
    int count() {
        std::lock_guard guard(lock);
        return calls;
    }
};

inline int slowdown() {
    return qv::testing::programBoundMs(1);
}

// Turns the event loop until `done` or the bound (scaled by the tree's slowdown) runs out.
inline bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    return qv::testing::waitUntil(done, ms * slowdown());
}

// Lets what is already queued on the main thread and the delayed queue go out: one more delayed
// call, made now, runs after every one made before it.
inline void drainDelayed() {
    std::atomic<bool> done{false};
    const int64_t index = qv::cloud::QVDazuQCloudQueController::qCloudQueShareManager().enqueCallback(
        [&](const qv::Notification&, bool, int) { done = true; });
    qv::cloud::delayExecQue(index, qv::Notification{}, true, 0);
    ASSERT_TRUE(waitUntil([&] { return done.load(); })) << "the delayed queue did not run";
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        server();
        server().clearFaults();
        server().clearRequests();
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        m_keyring = std::make_shared<qv::keychain::InMemoryStore>();
        qv::keychain::setDefaultStore(m_keyring);
        QVDazuQCloudUtil::setBuild(qv::cloud::QCloudUtilBuild::framework());
        writeCloudInfo();
        QCoreApplication::setApplicationVersion("3.1.0"); // a program's own version
        clearConnectInfo();
        forgetLines();
        qv::log::setLogSink(collect, false);
    }
    void TearDown() override {
        drainDelayed();
        qv::log::setLogSink(nullptr);
        qv::keychain::setDefaultStore(nullptr);
        server().clearFaults();
    }

    // A store of a user signed in with an account, with tokens the stand-in issued.
    static void signedInStore(const QVariantMap& change = {}) {
        const auto [access, refresh] = server().issueTokens();
        QVariantMap values{{qv::cloud::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                           {qv::cloud::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                           {qv::cloud::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                           {qv::cloud::QCLOUDINFO_KEY_REGIONURL, base()},
                           {qv::cloud::QCLOUDINFO_KEY_AUTHURL, base()}};
        for (auto it = change.begin(); it != change.end(); ++it)
            if (it.value().isValid())
                values.insert(it.key(), it.value());
            else
                values.remove(it.key());
        ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(qv::cloud::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(values));
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (!it.value().isValid()) {
                ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(it.key(), std::nullopt));
            }
        }
    }
    // An account-less file holding the given values (tokens move into the keyring at the first read).
    static void accountLessFile(const QVariantMap& values) {
        const QString path = *QVDazuQCloudUtil::AccountLessPlist_exist().path;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(qv::plist::writePlist(path, values, qv::plist::Format::Xml));
    }
    static QVariant stored(const char* key) {
        return QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(key)).value_or(QVariant());
    }

    std::shared_ptr<qv::keychain::InMemoryStore> m_keyring;
};

} // namespace apitest
