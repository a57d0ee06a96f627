// The preferences actions' requests as they go out on the bus: the scan daemon and the registration
// engine are scripted peers on the test's private bus that record what they are sent.

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/state/PreferencesQueries.h"

#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Action.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/Clock.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::profiles::SyncFromVC;
using qv::testing::BusPeer;
using qv::testing::waitUntil;
using Creator = PreferencesMainActionCreator;

namespace {

// The static lambda connects once for the whole test process, and later fixtures reuse the result.
// The code starts at -1, so a connection whose callback has not run by the time connectXPC returns
// counts as failed.
bool busConnected() {
    static const bool connected = [] {
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const auto& e) { code = e.code; });
        return code == 0;
    }();
    return connected;
}

// Each rule becomes its own "--on" argument pair. The caller must hold on to the returned pointer
// for as long as the test needs the peer on the bus.
std::unique_ptr<BusPeer> peerAs(const QString& process, const char* name, const QStringList& rules) {
    QStringList args{"--name", QString::fromLatin1(name)};
    for (const QString& r : rules)
        args << "--on" << r;
    auto p = std::make_unique<BusPeer>(process, args);
    EXPECT_TRUE(p->ready());
    return p;
}

// Keeps the order of the peer's records, so first() and last() on the result mean the earliest and
// latest request with that action.
QList<QVariantMap> recordsOf(BusPeer& peer, const QString& action) {
    QList<QVariantMap> out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION") == action) out << r.toMap();
    return out;
}

// How a promise body ended: its last status and value.
struct Outcome {
    // Guards status and value, since a promise may settle on another thread while the test polls.
    // It is not recursive: get() takes it too, so a test must call get() before it locks the mutex
    // to read the value.
    std::mutex mutex;
    QString status;
    QVariant value;
    QString get() {
        std::lock_guard lock(mutex);
        return status;
    }
};

// Runs a promise action without a store and records how it ends. The three callbacks share
// ownership of the outcome, so one that arrives after the test has let go still has somewhere to
// write.
std::shared_ptr<Outcome> run(const qv::redux::ActionPtr& action) {
    auto out = std::make_shared<Outcome>();
    const auto set = [out](const char* s) {
        return [out, s](const QVariant& v) {
            std::lock_guard lock(out->mutex);
            out->status = QString::fromLatin1(s);
            out->value = v;
        };
    };
    // Casting to a reference makes an action that is no promise throw std::bad_cast here instead
    // of being quietly passed over.
    dynamic_cast<const qv::redux::PromiseAction&>(*action).promise()(set("pending"), set("fulfilled"),
                                                                     set("rejected"));
    return out;
}

// Puts a record into the slice through the real reducer and action. The empty task run with sync
// waits its turn on the registry's queue, so that the dispatch is dealt with before the test goes
// on to read the slice.
void putCommon(const QVComSetting& common) {
    registerPreferencesReducer();
    qv::profiles::ProfileStore::shared()->dispatch(Creator::updateCommonSetting(common));
    qv::profiles::ProfileStore::registry().queue()->sync([] {});
}

class PreferencesActions : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so a missing bus or store shows up
    // as one clear failure.
    void SetUp() override {
        ASSERT_TRUE(busConnected());
        ASSERT_TRUE(qv::profiles::ProfileStore::shared());
    }
};

} // namespace

// Sends saves through three different creators and checks both the request that reaches the daemon
// and the value the promise ends with. The daemon is scripted to answer with error code 0, so each
// request that gets out should be fulfilled.
TEST_F(PreferencesActions, SettingsSavesCarryTheSliceRecordAndTheirArguments) {
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE",
                         {"ACTION_ENVSETTING_SAVE set ERROR_CODE 0", "ACTION_ENVSETTING_SAVE reply"});
    // Without settings in the slice nothing is sent.
    registerPreferencesReducer();
    qv::profiles::ProfileStore::registry().queue()->sync([] {});
    for (const auto& action :
         {Creator::changeCommonData("AutoStart", 1, 0), Creator::changeCustomCurrency("ReceiptSetting", 1),
          Creator::saveAction(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              SyncFromVC::accountVc, std::nullopt, std::nullopt)}) {
        // The outcome is read straight after the run without waiting, so the refusal has to happen
        // before the promise body returns.
        const auto out = run(action);
        EXPECT_EQ(out->get(), "rejected");
        std::lock_guard lock(out->mutex);
        // The rejected value may be a list that begins with -1 or the bare number. toList() on a
        // bare number is empty, so value(0, ...) falls back to the number itself and one check
        // serves both shapes.
        EXPECT_EQ(out->value.toList().value(0, out->value).toLongLong(), -1);
    }
    // The port and the single tax entry are set so that the first case can show they came from the
    // slice, and the second case that its arguments replaced them.
    QVComSetting common;
    common.UserName = "Ann";
    common.ReceptionPort = 53220;
    common.TaxSettings = {qv::profiles::QVTaxSettings{}};
    putCommon(common);

    const QVariantMap profileSync{{"ProfileSyncValue", 1}, {"DeviceSerialNo", "HR0001"}};
    struct Case {
        const char* what;
        qv::redux::ActionPtr action;
        std::function<void(const QVariantMap& sent, const QVariant& value)> check;
    } cases[] = {
        {"a save with nothing given sends the whole record",
         Creator::saveAction(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             SyncFromVC::preferenceMain, std::nullopt, std::nullopt),
         [](const QVariantMap& sent, const QVariant& value) {
             const QVariantMap c = sent.value("Common").toMap();
             EXPECT_EQ(c.value("UserName").toString(), "Ann");
             EXPECT_EQ(c.value("Reception Port").toInt(), 53220);
             EXPECT_EQ(c.value("TaxSettings").toList().size(), 1);
             EXPECT_EQ(sent.value("UpdateProfile").toInt(), 0);
             EXPECT_TRUE(sent.contains("AccountChange"));
             EXPECT_FALSE(sent.contains("DeviceSerialNo"));
             EXPECT_EQ(value.toList().value(2).toLongLong(), 0) << "the mode comes back";
         }},
        {"a new port and an empty tax list",
         Creator::saveAction(53230, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             SyncFromVC::scannerVc, 1, QList<qv::profiles::QVTaxSettings>{}),
         [](const QVariantMap& sent, const QVariant& value) {
             const QVariantMap c = sent.value("Common").toMap();
             EXPECT_EQ(c.value("Reception Port").toInt(), 53230);
             // The key must be present as well as empty: an empty list given on purpose clears the
             // taxes, while std::nullopt in the first case leaves the stored one in place.
             ASSERT_TRUE(c.contains("TaxSettings"));
             EXPECT_TRUE(c.value("TaxSettings").toList().isEmpty());
             EXPECT_EQ(sent.value("isNeedDevice").toInt(), 1);
             EXPECT_EQ(value.toList().value(2).toLongLong(), 1);
         }},
        {"profile sync names its scanner", Creator::changeCommonData("ProfileSync", profileSync, 0),
         [](const QVariantMap& sent, const QVariant& value) {
             EXPECT_EQ(sent.value("DeviceSerialNo").toString(), "HR0001");
             EXPECT_EQ(sent.value("Common").toMap().value("ProfileSync").toInt(), 1);
             EXPECT_EQ(value.toList().value(2).toLongLong(), 1) << "the switch's value, not the dictionary";
         }},
        {"another setting names none", Creator::changeCommonData("AutoStart", 1, 1),
         [](const QVariantMap& sent, const QVariant&) {
             EXPECT_FALSE(sent.contains("DeviceSerialNo"));
             EXPECT_EQ(sent.value("UpdateProfile").toInt(), 1);
             EXPECT_EQ(sent.value("Common").toMap().value("AutoStart").toInt(), 1);
         }},
        {"an application's settings keep the others",
         Creator::changeExtensionAppSettingsforDazu({{"a", 1}}, "app.one"),
         [](const QVariantMap& sent, const QVariant&) {
             EXPECT_EQ(sent.value("Common")
                           .toMap()
                           .value("Extension App Settings for Zove")
                           .toMap()
                           .value("app.one"),
                       QVariant(QVariantMap{{"a", 1}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The daemon keeps its records across cases, so each case counts them first and expects
        // exactly one more afterwards. That also catches a request sent twice.
        const auto before = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").size();
        const auto out = run(c.action);
        ASSERT_TRUE(waitUntil([&] { return out->get() == "fulfilled"; }, 20000))
            << qUtf8Printable(out->get());
        const auto sent = recordsOf(*daemon, "ACTION_ENVSETTING_SAVE");
        ASSERT_EQ(sent.size(), before + 1);
        std::lock_guard lock(out->mutex);
        c.check(sent.last(), out->value);
    }

    // A profile sync value without its scanner is refused before anything is sent.
    EXPECT_EQ(run(Creator::changeCommonData("ProfileSync", QVariantMap{{"ProfileSyncValue", 1}}, 0))->get(),
              "rejected");
    // The total equals the number of cases, which proves that neither the three early refusals nor
    // this last one left a request behind.
    EXPECT_EQ(recordsOf(*daemon, "ACTION_ENVSETTING_SAVE").size(), std::size(cases));
}

// Follows one data folder change and the cancels around it. The engine is scripted to send
// progress and then a reply for the session, and the test compares the session ID in its records.
TEST_F(PreferencesActions, DataFolderRequestsAndCancelsReachTheEngine) {
    auto engine = peerAs("QvhRegister", "QVXPC_PROCESS_DBREGISTE",
                         {"ACTION_ROOT_CHANGE processprogress 2", "ACTION_ROOT_CHANGE sessionreply"});
    // A cancel before anything started names no session.
    run(Creator::cancelRootChange());
    ASSERT_TRUE(waitUntil([&] { return !recordsOf(*engine, "ACTION_CONFIRM_CANCEL").isEmpty(); }, 20000));
    const QVariantMap cancel = recordsOf(*engine, "ACTION_CONFIRM_CANCEL").first();
    // The key has to be there even without a session; looking at its text alone would not tell an
    // empty ID from a missing one.
    EXPECT_TRUE(cancel.contains("SESSIONID"));
    EXPECT_EQ(cancel.value("SESSIONID").toString(), "");
    EXPECT_EQ(cancel.value("CONFIRM_CANCEL").toInt(), 1);

    // The answer is handed on a second later, on the process clock.
    const auto clock = std::make_shared<qv::ManualClock>();
    // With the manual clock the one-second delay is counted instead of waited for, so the test can
    // check its exact length. It must be in place before the action runs, and it is taken out
    // again before the next requests.
    qv::Clock::setShared(clock);
    const auto action = Creator::rootChange("/data/new", 1, true);
    // The action's payload carries the move choice given as the second argument, the same 1 that
    // is expected under MOVEDATA in the request.
    EXPECT_EQ(action->payload().toLongLong(), 1);
    const auto out = run(action);
    ASSERT_TRUE(waitUntil([&] { return out->get() == "fulfilled"; }, 20000)) << qUtf8Printable(out->get());
    EXPECT_EQ(clock->sleptMicros(), 1'000'000u);
    qv::Clock::setShared(nullptr);
    const QVariantMap sent = recordsOf(*engine, "ACTION_ROOT_CHANGE").value(0);
    EXPECT_EQ(sent.value("PATH").toString(), "/data/new");
    EXPECT_EQ(sent.value("MOVEDATA").toInt(), 1);
    EXPECT_EQ(sent.value("ISDELSYNCDATA"), QVariant(false));
    EXPECT_EQ(sent.value("OLDHOME_ACCESS"), QVariant(true));
    // The cancel now names the change's session.
    run(Creator::cancelRootChange());
    // The engine has already recorded the earlier cancel, so the second one is awaited by count.
    // Waiting for a non-empty list would succeed at once and compare the old record.
    ASSERT_TRUE(waitUntil([&] { return recordsOf(*engine, "ACTION_CONFIRM_CANCEL").size() == 2; }, 20000));
    EXPECT_EQ(recordsOf(*engine, "ACTION_CONFIRM_CANCEL").last().value("SESSIONID"), sent.value("SESSIONID"));
}

TEST_F(PreferencesActions, AFailedOpeningEndsThePreOpenFlag) {
    // No daemon on the bus: the request cannot be sent.
    qv::profiles::ProfileStoreFlags::bPreOpen = false;
    const auto out = run(Creator::initAction(2, true));
    ASSERT_TRUE(waitUntil([&] { return out->get() == "rejected"; }, 150000)) << qUtf8Printable(out->get());
    EXPECT_FALSE(qv::profiles::ProfileStoreFlags::bPreOpen);
}

TEST_F(PreferencesActions, TheAccountChangeIsToldToTheDaemon) {
    // No rules are needed: the peer records what it receives, and the message is checked by its
    // arrival alone.
    auto daemon = peerAs("QvhResident", "QVXPC_PROCESS_DEVICE", {});
    sendToResidentForAccountChange();
    // sendToResidentForAccountChange returns nothing to wait on, so the peer's records are polled
    // until the message shows up.
    ASSERT_TRUE(
        waitUntil([&] { return !recordsOf(*daemon, "ACTION_RESIDENT_ACCOUNTCHANGE").isEmpty(); }, 20000));
}
