/*
 * Checks how QVDazuQCloudController starts, how its queue hands out callback indexes and how its
 * first requests reach the server. The start tests arrange a store, build a controller, call
 * initRestFrmwk and read the state from initRestFramework: 2 with usable tokens, 0 without.
 * Request tests pass in a Received's callback, wait for its count with waitUntil because the
 * answer comes later, then take its lock to read what arrived. Log lines serve as evidence too, so
 * where a start is checked, forgetLines must come after the arranging and before that start.
 */
#include "ApiFixture.h"

#include <QElapsedTimer>
#include <QThread>

#include <thread>

using namespace apitest;
using qv::cloud::QVDazuQCloudQueController;
namespace c = qv::cloud;

namespace {

class Controller : public ApiTest {};

TEST_F(Controller, StartsFromEachKindOfStore) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int result;
        int64_t state;
        const char* line; // an error line, or ""
        bool uuidSet;
        bool accountLessLeft;
    };
    const QVariantMap accountLess{{c::QCLOUDINFO_KEY_ACCESSTOKEN, "al-access"},
                                  {c::QCLOUDINFO_KEY_REFRESHTOKEN, "al-refresh"},
                                  {c::QCLOUDINFO_KEY_REGIONURL, "https://127.0.0.1:1/"},
                                  {c::QCLOUDINFO_KEY_AUTHURL, "https://127.0.0.1:2/"}};
    QVariantMap withoutRegion = accountLess;
    withoutRegion.remove(c::QCLOUDINFO_KEY_REGIONURL);
    // The return value and the state are separate results: "no sign-in" returns 0 with state 0,
    // while a missing RegionUrl returns 1 with state 0.
    const std::vector<Case> cases{
        {"signed in", [] { signedInStore(); }, 0, 2, "", true, false},
        {"signed in without AuthUrl",
         [] {
             signedInStore({{c::QCLOUDINFO_KEY_AUTHURL, QVariant()}});
         },
         1, 0, "Read file error", true, false},
        {"account-less tokens", [&] { accountLessFile(accountLess); }, 0, 2, "", true, true},
        {"account-less without RegionUrl", [&] { accountLessFile(withoutRegion); }, 1, 0, "Read file error",
         true, false},
        {"no sign-in", [] {}, 0, 0, "", true, false},
        {"empty ActivationID",
         [] {
             // On failure ASSERT_TRUE returns from this lambda only, so the loop still runs the
             // case.
             ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID));
             ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID, QString("")));
         },
         1, 0, "UUID is Empty", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Called by hand so that each case begins with a new store. The framework has already run
        // SetUp once before the body and runs TearDown once more after it, so both must bear being
        // repeated.
        SetUp();
        k.arrange();
        clearConnectInfo();
        // Drops what the arranging logged; the counts of 1 below then belong to this controller
        // alone.
        forgetLines();
        QVDazuQCloudController controller;
        EXPECT_EQ(controller.initRestFrmwk(1, {}), k.result);
        EXPECT_EQ(controller.initRestFramework(), k.state);
        // The state is part of the text looked for, for example "initRestFrmwk end:2".
        EXPECT_EQ(countLines("initRestFrmwk end:" + std::to_string(k.state)), 1);
        // With an empty line the log is not looked at, so such a case does not prove that no error
        // was logged.
        if (*k.line) {
            EXPECT_EQ(countLines(k.line), 1);
        }
        const QVariant uuid = stored(c::QCLOUDINFO_KEY_ACTIVATIONID);
        if (k.uuidSet) {
            EXPECT_EQ(controller.mobileUUID(), uuid.toString());
            EXPECT_FALSE(controller.mobileUUID().isEmpty());
        } else {
            EXPECT_TRUE(controller.mobileUUID().isEmpty());
        }
        // "account-less without RegionUrl" arranges a file as well, yet none may be left after the
        // failed start.
        EXPECT_EQ(QVDazuQCloudUtil::AccountLessPlist_exist().exist, k.accountLessLeft);
        const QCModuleState state = QCGetModuleState();
        EXPECT_EQ(state.f_client_id, kClientId);
        if (k.state == 2) {
            EXPECT_FALSE(state.f_accessToken.isEmpty());
            // Compares two booleans: the token is "al-access" exactly in the account-less case, so
            // an ordinary sign-in must show some other token.
            EXPECT_EQ(state.f_accessToken == "al-access", k.accountLessLeft);
        } else {
            EXPECT_TRUE(state.f_accessToken.isEmpty());
        }
        TearDown();
    }
}

TEST_F(Controller, TakesTheMachineWideSettingsAndTheStartOptions) {
    {
        QVDazuQCloudController controller;
        EXPECT_EQ(controller.domain(), base());
        EXPECT_EQ(controller.useTestCertification(), 1);
        EXPECT_EQ(controller.silentConnect(), 0);
        // The start option replaces the machine-wide value: 0 just before this call, 1 after it.
        EXPECT_EQ(controller.initRestFrmwk(1, {{"SilentConnect", 1}}), 0);
        EXPECT_EQ(controller.silentConnect(), 1);
    }
    // A server address of another type leaves the default.
    writeCloudInfo({{"CloudURL", 12}, {"UseTestCertificate", 0}});
    // The settings must be written before this line, because domain() and useTestCertification()
    // are checked without any initRestFrmwk call.
    QVDazuQCloudController controller;
    EXPECT_EQ(controller.domain(), c::DOMAIN_URL());
    EXPECT_TRUE(c::DOMAIN_URL().startsWith("https://") && c::DOMAIN_URL().endsWith("/"));
    EXPECT_EQ(controller.useTestCertification(), 0);
    // The backup keeps an identifier it already holds.
    ASSERT_TRUE(QVDazuQCloudUtil::setBackupUUID(c::QCLOUDINFO_KEY_ACTIVATIONID,
                                                "11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(controller.initRestFrmwk(1, {}), 0);
    EXPECT_EQ(QVDazuQCloudUtil::getBackupUUID(c::QCLOUDINFO_KEY_ACTIVATIONID),
              "11111111-2222-3333-4444-555555555555");
}

TEST_F(Controller, QueueHandsOutIndexesInTurnAndDropsAReplacedCallback) {
    QVDazuQCloudQueController queue; // a new queue of its own
    std::vector<int64_t> indexes;
    int replacedCalls = 0;
    // There are 1000 indexes, 1001 to 2000, so the call with i gets 1001 + i % 1000. The calls
    // with i = 1000 and 1001 therefore take 1001 and 1002 again and replace the callbacks waiting
    // there.
    for (int i = 0; i < 1002; ++i)
        indexes.push_back(queue.enqueCallback([&](const qv::Notification&, bool, int) { ++replacedCalls; }));
    EXPECT_EQ(indexes.front(), 1001);
    EXPECT_EQ(indexes[999], 2000);
    EXPECT_EQ(indexes[1000], 1001);
    EXPECT_EQ(indexes[1001], 1002);
    int newCalls = 0;
    EXPECT_EQ(queue.enqueCallback([&](const qv::Notification&, bool, int) { ++newCalls; }), 1003);
    // The first call runs the callback and removes it; the second finds nothing under 1003 and
    // only logs.
    queue.dequeCallbackAndExec(1003, {}, true, 0);
    queue.dequeCallbackAndExec(1003, {}, true, 0);
    EXPECT_EQ(newCalls, 1);
    EXPECT_EQ(countLines("Callback lost."), 1);
    EXPECT_FALSE(queue.dequeCallback(999).has_value());
    EXPECT_TRUE(queue.dequeCallback(1001).has_value());
    // Callbacks are dropped without being run when replaced, and dequeCallback hands one back
    // without calling it.
    EXPECT_EQ(replacedCalls, 0);
}

TEST_F(Controller, AReadyServerAnswersTheDomainStepItselfOffTheMainThread) {
    signedInStore();
    QVDazuQCloudController controller;
    // The signed-in store already brings the controller to state 2, which is why the domain step
    // below needs no server.
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    server().clearRequests();
    Received got;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(controller.setServerDomainReply(0, 0, got.callback(), 1), 0u);
    // The call must return before the callback runs, so a caller can rely on not being called back
    // from inside it.
    EXPECT_EQ(got.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return got.count() == 1; })) << "no delayed answer";
    EXPECT_GE(clock.elapsed(), 90);
    std::lock_guard guard(got.lock);
    EXPECT_FALSE(got.onMainThread);
    EXPECT_TRUE(got.result);
    EXPECT_EQ(got.fileError, 0);
    EXPECT_EQ(got.note.name, QCloudDidSuccessfullReceiveDataNotification);
    // The whole map is compared: the answer carries the type and nothing else, not even a serial
    // ID.
    EXPECT_EQ(got.note.userInfo, (QVariantMap{{QC_RestFunc_Type, 43}}));
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(Controller, TheRegionCheckDecidesWhetherTheDomainIsAsked) {
    struct Case {
        const char* what;
        int status; // of the region look-up; 0: the normal answer
        bool domainAsked;
        bool result;
    };
    // A 400 counts as an answer about the region, so the domain is still asked. A 500 ends the
    // step with an error.
    for (const Case& k : std::vector<Case>{{"served", 0, true, true},
                                           {"not served (400)", 400, true, true},
                                           {"another error", 500, false, false}}) {
        SCOPED_TRACE(k.what);
        QVDazuQCloudController controller;
        controller.setAppLocale("ja_JP");
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA, !k.status));
        // The cases share one server and the loop does not call SetUp, so earlier requests and
        // faults must go or they would distort the count and the answer of the next case.
        server().clearRequests();
        server().clearFaults();
        if (k.status) server().addFault("/api/region/ja_JP", qv::cloudsim::Fault::answer(k.status));
        Received got;
        ASSERT_EQ(controller.setServerDomainReply(0, 0, got.callback(), 1), 0u);
        ASSERT_TRUE(waitUntil([&] { return got.count() == 1; })) << "no answer";
        std::lock_guard guard(got.lock);
        EXPECT_EQ(got.result, k.result);
        // Two requests are the region look-up and the domain; one is the look-up alone.
        EXPECT_EQ(server().requests().size(), k.domainAsked ? 2u : 1u);
        if (k.domainAsked) {
            EXPECT_TRUE(got.onMainThread);
            // No initRestFrmwk call is made in this test, so the domain reply alone moves the
            // state to 2. After the 500 it stays 0.
            EXPECT_EQ(controller.initRestFramework(), 2);
            EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDURL).toString(), base());
            EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA).toBool(), k.status == 0);
        } else {
            EXPECT_FALSE(got.onMainThread);
            EXPECT_EQ(got.note.name, QCloudDidReceiveErrorNotification);
            EXPECT_EQ(controller.initRestFramework(), 0);
        }
    }
}

TEST_F(Controller, TwoLiveControllersCallACallbackOnce) {
    signedInStore();
    QVDazuQCloudController first, second;
    ASSERT_EQ(first.initRestFrmwk(1, {}), 0);
    ASSERT_EQ(second.initRestFrmwk(1, {}), 0);
    Received got;
    ASSERT_EQ(first.getAccountReply(0, got.callback(), 1), 0u);
    // Both controllers hear the same reply. The first handler takes the callback out of the shared
    // queue, and the second finds none and logs this line, which shows that both have run.
    ASSERT_TRUE(waitUntil([&] { return countLines("Callback lost.") == 1; }))
        << "the second handler saw nothing";
    drainDelayed();
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(countLines("Callback lost."), 1);
}

// A worker thread's first request waits for the server-domain step, whose reply the main thread
// delivers; the request then goes out and its callback runs on the main thread.
TEST_F(Controller, AWorkerThreadsFirstRequestSetsTheDomainFirst) {
    QVDazuQCloudController controller;
    controller.setAppLocale("ja_JP");
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    // State 0 is the precondition here: at 2 the worker's request would not have to wait for the
    // domain.
    ASSERT_EQ(controller.initRestFramework(), 0);
    server().clearRequests();
    Received got;
    // 99 differs from the expected 0, so a worker that never stored its result would be noticed.
    std::atomic<uint64_t> status{99};
    std::thread worker([&] { status = controller.getCountryInfoReply(0, got.callback(), 1); });
    // The main thread waits here before joining, because it has to deliver the reply the worker is
    // waiting for. Joining first would block both threads.
    const bool answered = waitUntil([&] { return got.count() == 1; });
    // Joined before the ASSERT, which may return from the test: destroying a std::thread that is
    // still joinable ends the program.
    worker.join();
    ASSERT_TRUE(answered) << "no callback";
    EXPECT_EQ(status.load(), 0u);
    EXPECT_EQ(controller.initRestFramework(), 2);
    std::lock_guard guard(got.lock);
    EXPECT_TRUE(got.onMainThread);
    EXPECT_TRUE(got.result);
    EXPECT_EQ(got.note.userInfo.value(QC_RestFunc_Type).toInt(), 48);
    EXPECT_EQ(server().requests().size(), 3u); // the region check, the domain, the country
}

TEST_F(Controller, NetworkCheckCountsAnyAnswer) {
    QVDazuQCloudController controller;
    // Even a 404 proves that the server can be reached. A refused connection and a text that is no
    // URL both count as no network.
    server().setReply("GET", "/", 404, "{}");
    EXPECT_TRUE(controller.checkNetwork());
    controller.setDomain("https://127.0.0.1:1/"); // nobody listens there
    EXPECT_FALSE(controller.checkNetwork());
    controller.setDomain("not a url");
    EXPECT_FALSE(controller.checkNetwork());
    server().clearReply("GET", "/");
}

} // namespace
