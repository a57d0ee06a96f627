// The profile windows' start-up action: one daemon request at a time, its reply pending then
// fulfilled after the pause, and every failure a rejection.
#include "qv/profiles/store/ProfileStoreClient.h"

#include "QVReduxKit/Action.h"
#include "qv/Clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qv::profiles;

namespace {

// A pause returns at once and only adds its length to slept, so the tests can check the requested
// time without spending it. The sum is atomic because a pause may run on another thread while the
// test reads it.
class PauseClock : public qv::Clock {
public:
    uint64_t nowMicros() override { return 0; }
    void sleepMicros(uint64_t micros) override { slept += micros; }
    bool waitUntilMicros(uint64_t, const std::atomic<bool>&) override { return true; }
    void wakeAll() override {}
    std::atomic<uint64_t> slept{0};
};

// Its pauses last until the test opens the gate.
class GateClock : public qv::Clock {
public:
    uint64_t nowMicros() override { return 0; }
    // The requested length is ignored. The predicate covers spurious wake-ups, and it also lets a
    // pause that begins after the gate was opened return immediately.
    void sleepMicros(uint64_t) override {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return open; });
    }
    bool waitUntilMicros(uint64_t, const std::atomic<bool>&) override { return true; }
    void wakeAll() override {}
    // The flag is set under the mutex so that a sleeper between its check and its wait cannot miss
    // the signal. All sleepers are woken because two start-ups can be pausing at the same time.
    // The gate does not close again.
    void openGate() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

// The callbacks' reports, in order; waits for a given count.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    QStringList lines;
    void add(const QString& line) {
        std::lock_guard lock(mutex);
        lines << line;
        changed.notify_all();
    }
    // Blocks until the count is reached, so it must be a number of reports the action really
    // makes. Any further lines already there are returned too, which lets a comparison catch an
    // extra report.
    QStringList waitFor(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return lines.size() >= count; });
        return lines;
    }
    // The reports up to the rejection; a window that waits hears "pending true" first.
    QStringList waitForRejection() {
        // For example, "pending true" followed by "rejected 3" becomes just "rejected 3". A
        // pending line that carries a reply reads "pending reply:bad" and is kept, so a bad reply
        // reported as pending would fail the comparison.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !lines.isEmpty() && lines.last().startsWith("rejected"); });
        QStringList out = lines;
        if (out.size() == 2 && out.first() == "pending true") out.removeFirst();
        return out;
    }
};

// A map is shortened to its Tag, so a reply tagged "ok" reads "reply:ok". Other values use their
// string form: the window number 4 reads "4" and a true flag reads "true".
QString text(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap) return "reply:" + v.toMap().value("Tag").toString();
    return v.toString();
}

// Runs the start-up body with a daemon that answers `reply` (or fails with `error`).
void run(Reports& reports, const std::optional<QVariantMap>& reply, const QVariant& error,
         const std::shared_ptr<qv::Clock>& clock, int* requests = nullptr, bool* waited = nullptr) {
    // The 4 is the window number that comes back in the "fulfilled 4" line. The fake daemon
    // answers inside the request call itself, through exactly one of its two handlers.
    const auto action = ProfileStoreClient::initAction(
        4,
        [&](auto handler, auto errorHandler) {
            if (requests) ++*requests;
            if (reply)
                handler(*reply);
            else
                errorHandler(error);
        },
        [waited] {
            if (waited) *waited = true;
        },
        clock);
    const auto* promise = dynamic_cast<const qv::redux::PromiseAction*>(action.get());
    // The ASSERT macros need a function returning void, and a failure here leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(promise);
    ASSERT_EQ(action->type(), ProfileActionType::Init);
    // The callbacks hold the caller's Reports by reference and the fulfilment may arrive after
    // this function has returned, so the caller must keep the object alive until it has waited for
    // the last report.
    promise->promise()([&](const QVariant& v) { reports.add("pending " + text(v)); },
                       [&](const QVariant& v) { reports.add("fulfilled " + text(v)); },
                       [&](const QVariant& v) { reports.add("rejected " + text(v)); });
}

} // namespace

// A request the daemon has answered is no longer under way: while the pause before its fulfilment
// runs, the window it opened may be closed and asked for again, and that request is sent.
TEST(InitAction, AnAnsweredRequestDoesNotHoldBackTheNextDuringItsPause) {
    // The flag is static and shared by all tests in the process; a value left set would keep the
    // first request from being sent.
    ProfileStoreFlags::bScanFromDazu = false;
    auto clock = std::make_shared<GateClock>();
    Reports first, second;
    run(first, QVariantMap{{"Tag", "one"}}, {}, clock);
    // Waiting for the pending line makes sure the first request is answered before the second
    // start-up begins. The gate is still closed, so the first one cannot have been fulfilled yet.
    EXPECT_EQ(first.waitFor(1), QStringList({"pending reply:one"}));
    int requests = 0;
    run(second, QVariantMap{{"Tag", "two"}}, {}, clock, &requests);
    // Still in the first one's pause: the second request went and its answer is pending.
    EXPECT_EQ(requests, 1);
    {
        // The lines are read without waiting, since the second reply is due by the time run
        // returns. The lock is still needed because callbacks may write from another thread.
        std::lock_guard lock(second.mutex);
        EXPECT_EQ(second.lines, QStringList({"pending reply:two"}));
    }
    clock->openGate();
    EXPECT_EQ(first.waitFor(2), QStringList({"pending reply:one", "fulfilled 4"}));
    // If the second request was never sent, its two reports would never come and the wait would
    // block for good, so the failed count above has to be enough.
    if (requests == 1) EXPECT_EQ(second.waitFor(2), QStringList({"pending reply:two", "fulfilled 4"}));
    EXPECT_FALSE(ProfileStoreFlags::bScanFromDazu);
}

TEST(InitAction, ReplyErrorAndOneRequestAtATime) {
    ProfileStoreFlags::bScanFromDazu = false;
    auto clock = std::make_shared<PauseClock>();
    {
        Reports r;
        bool waited = false;
        // An "Error Code" of 0 counts as success, just like a reply without that key.
        run(r, QVariantMap{{"Tag", "ok"}, {"Error Code", qint64(0)}}, {}, clock, nullptr, &waited);
        EXPECT_EQ(r.waitFor(2), QStringList({"pending reply:ok", "fulfilled 4"}));
        EXPECT_TRUE(waited);
        // 500000 microseconds is the half second between the pending and the fulfilled report. It
        // can be read now because the fulfilment comes after the pause.
        EXPECT_EQ(clock->slept, 500000u);
    }
    // The flag is cleared once the daemon has answered; wait for it before the next request.
    while (ProfileStoreFlags::bScanFromDazu)
        std::this_thread::yield();
    {
        Reports r;
        // A non-zero code turns the reply into a rejection carrying that code, so 3 gives
        // "rejected 3" and the reply itself is not reported as pending.
        run(r, QVariantMap{{"Tag", "bad"}, {"Error Code", qint64(3)}}, {}, clock);
        EXPECT_EQ(r.waitForRejection(), QStringList({"rejected 3"}));
        // Checked right after the rejection without a wait, unlike after a good reply: the flag
        // must already be down when the rejection is reported.
        EXPECT_FALSE(ProfileStoreFlags::bScanFromDazu);
    }
    {
        Reports r;
        // Here the daemon's error handler is used instead of a reply, and its value 1003 is passed
        // on as the reason of the rejection.
        run(r, std::nullopt, qint64(1003), clock);
        EXPECT_EQ(r.waitForRejection(), QStringList({"rejected 1003"}));
        EXPECT_FALSE(ProfileStoreFlags::bScanFromDazu);
    }
    {
        // A request under way: the second start-up sends nothing and reports nothing.
        ProfileStoreFlags::bScanFromDazu = true;
        Reports r;
        int requests = 0;
        run(r, QVariantMap{{"Tag", "x"}}, {}, clock, &requests);
        EXPECT_EQ(requests, 0);
        EXPECT_TRUE(r.lines.isEmpty());
        // The test raised the flag itself, so it lowers it again for whatever runs next.
        ProfileStoreFlags::bScanFromDazu = false;
    }
}

TEST(InitAction, TheMenuVariantPostsItsNotificationAfterAGoodReplyOnly) {
    ProfileStoreFlags::bProfileFromMenu = false;
    auto clock = std::make_shared<PauseClock>();
    struct Posted {
        std::mutex mutex;
        std::condition_variable changed;
        QStringList lines;
    };
    // The hooks hold their own share of this record, so a hook that is called late still finds it
    // alive.
    auto posted = std::make_shared<Posted>();
    ProfileStoreClient::StartHooks hooks;
    hooks.postNotification = [posted](const QString& name, const QVariantMap& info) {
        std::lock_guard lock(posted->mutex);
        posted->lines << name + "=" + info.value("openID").toString();
        posted->changed.notify_all();
    };
    // Recorded in the same list as the notifications, so a merge the menu variant should not start
    // would show up in the comparison below.
    hooks.startMerge = [posted](const QVariantMap&, qint64) {
        std::lock_guard lock(posted->mutex);
        posted->lines << "merge";
    };
    hooks.useQcloud = [] { return true; };
    // The order of the two cases matters. The record is not emptied between them, so the bad reply
    // goes first and must leave it empty before the good one adds its single notification, with
    // openID 7.
    for (const auto& [reply, expected] : std::vector<std::pair<QVariantMap, QStringList>>{
             {QVariantMap{{"Tag", "bad"}, {"Error Code", qint64(3)}}, {}},
             {QVariantMap{{"Tag", "ok"}}, {"EidtOrAddFromMenuLaunchNotification=7"}}}) {
        Reports r;
        // A home start-up under way does not hold the menu's back.
        ProfileStoreFlags::bScanFromDazu = true;
        const auto action = ProfileStoreClient::initActionForMenu(
            7, [reply](auto handler, auto) { handler(reply); }, {}, clock, hooks);
        dynamic_cast<const qv::redux::PromiseAction&>(*action).promise()(
            [&](const QVariant& v) { r.add("pending " + text(v)); },
            [&](const QVariant& v) { r.add("fulfilled " + text(v)); },
            [&](const QVariant& v) { r.add("rejected " + text(v)); });
        // Lowered only after the menu's promise body was started, since the point is that this
        // flag does not stop it.
        ProfileStoreFlags::bScanFromDazu = false;
        if (expected.isEmpty()) {
            EXPECT_EQ(r.waitForRejection(), QStringList({"rejected 3"}));
        } else {
            EXPECT_EQ(r.waitFor(2), QStringList({"pending reply:ok", "fulfilled 7"}));
            // The notification may come after the fulfilled report, so it is waited for
            // separately. This lock ends with the block; the same mutex is taken again just below
            // and would otherwise deadlock.
            std::unique_lock lock(posted->mutex);
            posted->changed.wait(lock, [&] { return !posted->lines.isEmpty(); });
        }
        std::lock_guard lock(posted->mutex);
        EXPECT_EQ(posted->lines, expected) << "the menu variant starts no merge";
    }
    // The menu variant has a flag of its own, which may still be up when the last report arrives.
    // Waiting for it keeps later tests from starting with it set.
    while (ProfileStoreFlags::bProfileFromMenu)
        std::this_thread::yield();
}

TEST(InitAction, TheHomeVariantStartsTheMergeForACloudScanner) {
    QVDevice raven;
    raven.DeviceType = 16;
    QVDevice merlin;
    merlin.DeviceType = 52;
    struct Case {
        const char* what;
        QVariantMap reply;
        bool useQcloud, tutorial, merges;
    } cases[] = {
        {"a cloud-capable scanner with the cloud in use",
         {{"SelectDevice", QVariant::fromValue(raven)}},
         true,
         false,
         true},
        {"the cloud not in use", {{"SelectDevice", QVariant::fromValue(raven)}}, false, false, false},
        {"the tutorial running", {{"SelectDevice", QVariant::fromValue(raven)}}, true, true, false},
        {"a Merlin", {{"SelectDevice", QVariant::fromValue(merlin)}}, true, false, false},
        {"no scanner", {}, true, false, false},
    };
    // The first case meets every condition, and each of the others breaks exactly one: the cloud
    // setting, the tutorial, the scanner's type, or the presence of a scanner in the reply.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileStoreClient::StartHooks hooks;
        hooks.useQcloud = [&] { return c.useQcloud; };
        hooks.tutorialRunning = [&] { return c.tutorial; };
        EXPECT_EQ(ProfileStoreClient::shouldMergeAtStart(c.reply, hooks), c.merges);
    }
    // The merge it starts: pending with the reply, then the open request after the pause.
    auto clock = std::make_shared<PauseClock>();
    Reports r;
    // The reply map is reported as pending, and the 2 given here comes back as the fulfilled value
    // once the pause is over.
    const auto merge = ProfileStoreClient::mergeAtStartAction(QVariantMap{{"Tag", "open"}}, 2, clock);
    EXPECT_EQ(merge->type(), ProfileActionType::MergeCloudProfile);
    dynamic_cast<const qv::redux::PromiseAction&>(*merge).promise()(
        [&](const QVariant& v) { r.add("pending " + text(v)); },
        [&](const QVariant& v) { r.add("fulfilled " + text(v)); }, [&](const QVariant&) {});
    EXPECT_EQ(r.waitFor(2), QStringList({"pending reply:open", "fulfilled 2"}));
}
