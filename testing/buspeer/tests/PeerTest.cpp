// Two real processes on a private bus: this test program and the scripted peer.
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/appevents/PayloadFile.h"
#include "qv/defaults/Defaults.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <unistd.h>

using namespace qv::xpc;
using qv::testing::waitUntil;

namespace {

// Asks the service's own look-up for this process's name, so the override in SetUp fits whatever
// the test program is called.
QString selfName() {
    return QVXPCService::processNameOfPid(::getpid());
}

using Peer = qv::testing::BusPeer;

// Collects the messages the service delivers to this program. The handler holds a shared_ptr to
// the inbox, so a call that comes after the fixture has gone still finds the list and its mutex.
// The object must therefore be owned by a shared_ptr already: shared_from_this() throws otherwise.
struct Inbox : std::enable_shared_from_this<Inbox> {
    std::mutex mutex;
    QVariantList messages;
    QVXPCService::XPCEventHandler handler() {
        return [self = shared_from_this()](const std::optional<QVariantMap>& m) {
            std::lock_guard lock(self->mutex);
            // A call without a message is kept as an invalid QVariant, so it counts in size() and
            // upsets a test that expects an exact number.
            self->messages.append(m ? QVariant(*m) : QVariant());
        };
    }
    // Returns a copy made under the lock, so a test can index into it while further messages
    // arrive.
    QVariantList snapshot() {
        std::lock_guard lock(mutex);
        return messages;
    }
    qsizetype size() { return snapshot().size(); }
};

// Collects the result codes of sends in the order their handlers are called, 0 for success, with
// the same ownership and locking as Inbox. Tests that share one Codes among several sends rely on
// that order.
struct Codes : std::enable_shared_from_this<Codes> {
    std::mutex mutex;
    std::vector<int> codes;
    QVXPCService::XPCErrorHandler handler() {
        return [self = shared_from_this()](const QVXPCError& e) {
            std::lock_guard lock(self->mutex);
            self->codes.push_back(e.code);
        };
    }
    std::vector<int> snapshot() {
        std::lock_guard lock(mutex);
        return codes;
    }
};

// Makes this program answer to QVXPC_PROCESS_DAZU for each test. googletest builds a new fixture
// per test, so inbox and codes start empty, while the service is the shared one and keeps settings
// such as the send timeout unless a test puts them back.
class BusPeer : public ::testing::Test {
protected:
    void SetUp() override {
        QVXPCService::setProcessNameOverride(QVXPC_PROCESS_DAZU, selfName());
        service = QVXPCService::sharedXPCService();
        int code = -1;
        // The handler writes to a local, and the check follows at once, so connect has to report
        // before it returns. A code still at -1 means that the handler was not called.
        service->connect(QVXPC_PROCESS_DAZU, inbox->handler(), [&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    QVXPCService* service = nullptr;
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::shared_ptr<Codes> codes = std::make_shared<Codes>();
};

TEST_F(BusPeer, RequestAndReplyWithSenderNamesAndOrder) {
    Peer peer("QvhRegister",
              {"--name", QVXPC_PROCESS_DBREGISTE, "--on", "PING reply", "--on", "COUNT reply"});
    ASSERT_TRUE(peer.ready());
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE), peer.pid());

    // SRC_NAME is sent as "X" on purpose: the peer's record must show QVXPC_PROCESS_DAZU instead,
    // and the reply must carry the peer's registered name.
    service->sendInfo(QVXPC_PROCESS_DBREGISTE,
                      QVariantMap{{"ACTION", "PING"}, {"SESSIONID", "s-1"}, {"SRC_NAME", "X"}},
                      codes->handler());
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 1; }));
    const QVariantMap reply = inbox->snapshot().at(0).toMap();
    EXPECT_EQ(reply.value("ACTION").toString(), QStringLiteral("PING_RE"));
    EXPECT_EQ(reply.value("SESSIONID").toString(), QStringLiteral("s-1"));
    EXPECT_EQ(reply.value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DBREGISTE));
    EXPECT_EQ(peer.records().at(0).toMap().value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DAZU));

    // All 100 go out without waiting for answers, so the order is put to the test. With the PING
    // before them the totals are 101, and message i sits at index i + 1: SESSIONID 0 at 1,
    // SESSIONID 99 at 100.
    for (int i = 0; i < 100; ++i)
        service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "COUNT"}, {"SESSIONID", i}},
                          codes->handler());
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 101; }, 20000));
    // Replies and send results come through different handlers, so having all the replies does not
    // mean that all the codes are in.
    ASSERT_TRUE(waitUntil([&] { return codes->snapshot().size() == 101; }));
    for (int code : codes->snapshot())
        EXPECT_EQ(code, 0);
    const QVariantList got = inbox->snapshot();
    const QVariantList sent = peer.records();
    ASSERT_EQ(sent.size(), 101);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(sent.at(i + 1).toMap().value("SESSIONID").toInt(), i);
        EXPECT_EQ(got.at(i + 1).toMap().value("SESSIONID").toInt(), i);
    }
}

TEST_F(BusPeer, ScriptedProgressErrorAndExit) {
    // The SCAN rules run in the order given. "progress 3" sends three messages with PROGRESS 1, 2
    // and 3; "error 5" and "set PAGES 2" send nothing themselves but fill in the "finished"
    // message that follows. That makes four messages in the inbox.
    Peer peer("QvhRegister",
              {"--name", QVXPC_PROCESS_DBREGISTE, "--on", "SCAN progress 3", "--on", "SCAN error 5", "--on",
               "SCAN set PAGES 2", "--on", "SCAN finished", "--on", "QUIT exit 4"});
    ASSERT_TRUE(peer.ready());
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "SCAN"}, {"SESSIONID", "s"}}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 4; }));
    const QVariantList got = inbox->snapshot();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got.at(i).toMap().value("ACTION").toString(), QStringLiteral("SCAN_PROGRESS"));
        EXPECT_EQ(got.at(i).toMap().value("PROGRESS").toInt(), i + 1);
    }
    const QVariantMap done = got.at(3).toMap();
    EXPECT_EQ(done.value("ACTION").toString(), QStringLiteral("SCAN_FINISHED"));
    EXPECT_EQ(done.value("ERRORCODE").toInt(), 5);
    EXPECT_EQ(done.value("PAGES").toInt(), 2);
    EXPECT_EQ(done.value("SESSIONID").toString(), QStringLiteral("s"));
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "QUIT"}}, nullptr);
    peer.finish();
}

TEST_F(BusPeer, ABusyReceiverAcknowledgesAtOnceAndAnswersLater) {
    Peer peer("QvhRegister",
              {"--name", QVXPC_PROCESS_DBREGISTE, "--on", "SLOW delay 600", "--on", "SLOW reply"});
    ASSERT_TRUE(peer.ready());
    // Far shorter than the peer's work: only an acknowledgement on receipt meets it.
    service->setSendTimeoutMs(200);
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "SLOW"}, {"SESSIONID", "s-9"}},
                      codes->handler());
    // Sent while the peer is still busy with SLOW, so this one too must be acknowledged before the
    // peer gets round to it.
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "NEXT"}}, codes->handler());
    ASSERT_TRUE(waitUntil([&] { return codes->snapshot().size() == 2; }));
    // The timeout is put back only when both codes are in, so neither send runs under the longer
    // default.
    service->setSendTimeoutMs(QVXPCService::kDefaultSendTimeoutMs);
    EXPECT_EQ(codes->snapshot(), (std::vector<int>{0, 0}));
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 1 && peer.records().size() == 2; }));
    const QVariantMap reply = inbox->snapshot().at(0).toMap();
    EXPECT_EQ(reply.value("ACTION").toString(), QStringLiteral("SLOW_RE"));
    EXPECT_EQ(reply.value("SESSIONID").toString(), QStringLiteral("s-9"));
    EXPECT_EQ(peer.records().at(1).toMap().value("ACTION").toString(), QStringLiteral("NEXT"));
}

TEST_F(BusPeer, AnAwaitingStepGoesOnOnceItsFileExists) {
    // The directory is made here but the file "go" is not, so the await step has something to wait
    // for.
    const QString gate = QString::fromStdString(qv::testing::makeTempDir("gate")) + "/go";
    Peer peer("QvhRegister",
              {"--name", QVXPC_PROCESS_DBREGISTE, "--on", "HELD await " + gate, "--on", "HELD reply"});
    ASSERT_TRUE(peer.ready());
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "HELD"}, {"SESSIONID", "s-1"}},
                      codes->handler());
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "NEXT"}}, codes->handler());
    // Both sends are acknowledged while the peer has recorded just HELD: NEXT has been received
    // but waits its turn behind the held step.
    ASSERT_TRUE(waitUntil([&] { return codes->snapshot().size() == 2 && peer.records().size() == 1; }));
    EXPECT_EQ(inbox->size(), 0) << "no answer before the file exists";
    QFile go(gate);
    // Opening for writing creates the file; it stays empty, as its existence alone lets the peer
    // go on.
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 1 && peer.records().size() == 2; }));
    EXPECT_EQ(inbox->snapshot().at(0).toMap().value("ACTION").toString(), QStringLiteral("HELD_RE"));
}

TEST_F(BusPeer, BroadcastReachesEveryRegisteredProgram) {
    Peer a("QvhRegister", {"--name", QVXPC_PROCESS_DBREGISTE});
    Peer b("QvhResident", {"--name", QVXPC_PROCESS_DEVICE});
    ASSERT_TRUE(a.ready());
    ASSERT_TRUE(b.ready());
    // The summary comes on the send queue's thread.
    std::mutex mutex;
    QMap<QString, int> result;
    bool done = false;
    service->broadcastInfo(QVariantMap{{"ACTION", "HELLO_ALL"}}, [&](const QMap<QString, int>& c) {
        std::lock_guard lock(mutex);
        // result is filled before done is set, under the same mutex. Once finished() has returned
        // true, the checks below can read the map without the lock.
        result = c;
        done = true;
    });
    auto finished = [&] {
        std::lock_guard lock(mutex);
        return done;
    };
    ASSERT_TRUE(waitUntil([&] { return finished() && a.records().size() == 1 && b.records().size() == 1; }));
    // The default of -1 keeps a program absent from the summary from looking like a success, which
    // is 0.
    EXPECT_EQ(result.value(QVXPC_PROCESS_DBREGISTE, -1), 0);
    EXPECT_EQ(result.value(QVXPC_PROCESS_DEVICE, -1), 0);
    EXPECT_FALSE(result.contains(QVXPC_PROCESS_DAZU)); // not to itself
    for (const Peer* p : {&a, &b})
        EXPECT_EQ(p->records().at(0).toMap().value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DAZU));
    EXPECT_EQ(inbox->size(), 0);
}

TEST_F(BusPeer, DeadAndStalledPeers) {
    Peer dead("QvhRegister", {"--name", QVXPC_PROCESS_DBREGISTE});
    Peer stalled("QvhResident", {"--name", QVXPC_PROCESS_DEVICE});
    Peer alive("QvhConverter", {"--name", QVXPC_PROCESS_DATA_CONVERT});
    ASSERT_TRUE(dead.ready());
    ASSERT_TRUE(stalled.ready());
    ASSERT_TRUE(alive.ready());
    dead.stop();
    // This peer stays alive and registered but cannot answer, unlike the one before, whose process
    // has ended.
    ASSERT_TRUE(qv::testing::stopProcess(stalled.pid()));
    // Long enough that a loaded machine still answers for the live peer; the stopped one runs it out.
    service->setSendTimeoutMs(2000);
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "A"}}, codes->handler());
    service->sendInfo(QVXPC_PROCESS_DEVICE, QVariantMap{{"ACTION", "B"}}, codes->handler());
    service->sendInfo(QVXPC_PROCESS_DATA_CONVERT, QVariantMap{{"ACTION", "C"}}, codes->handler());
    ASSERT_TRUE(waitUntil([&] { return codes->snapshot().size() == 3; }, 20000));
    service->setSendTimeoutMs(QVXPCService::kDefaultSendTimeoutMs);
    // The codes stand in the order of sending: 8 for the ended peer, 7 for the stopped one after
    // its timeout, 0 for the live one. The stalled send delays the third but does not make it
    // fail.
    EXPECT_EQ(codes->snapshot(), (std::vector<int>{8, 7, 0}));
    ASSERT_TRUE(waitUntil([&] { return alive.records().size() == 1; }));
}

TEST_F(BusPeer, LargeMessagesOfOneActionBothArriveIntact) {
    Peer peer("QvhRegister", {"--name", QVXPC_PROCESS_DBREGISTE});
    ASSERT_TRUE(peer.ready());
    // The two differ in fill byte and in length (2097152 and 2097159 bytes), so a payload that is
    // cut, mixed or overwritten by the other message of the same action shows up in the
    // comparison.
    const QByteArray first(2 * 1024 * 1024, 'a');
    const QByteArray second(2 * 1024 * 1024 + 7, 'b');
    service->sendInfo4M1(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "PAGE"}, {"data", first}},
                         codes->handler());
    service->sendInfo4M1(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "PAGE"}, {"data", second}},
                         codes->handler());
    ASSERT_TRUE(waitUntil([&] { return peer.records().size() == 2; }, 10000));
    const QVariantList got = peer.records();
    EXPECT_EQ(got.at(0).toMap().value("data").toByteArray(), first);
    EXPECT_EQ(got.at(1).toMap().value("data").toByteArray(), second);
    EXPECT_EQ(got.at(1).toMap().value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DAZU));
    EXPECT_EQ(codes->snapshot(), (std::vector<int>{0, 0}));
    // Large payloads must not leave files behind once both messages have been delivered.
    EXPECT_TRUE(QDir(qv::appevents::payloadDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(BusPeer, SenderNamesComeFromRegistrationNotFromTheMessage) {
    // Nobody registered QVXPC_PROCESS_QCLOUD: an unregistered sender may use it.
    Peer cloud("QCloudWatch", {"--send", QStringLiteral("%1:FROM_CLOUD").arg(QVXPC_PROCESS_DAZU), "--claim",
                               QVXPC_PROCESS_QCLOUD, "--exit-after-send"});
    ASSERT_TRUE(cloud.ready());
    EXPECT_TRUE(cloud.finish().contains("SENT 0"));
    // A name registered by another process is not taken over.
    qv::Defaults table(QVXPCService::nameTableSuiteName());
    // Enters this test's own pid for the name by hand, so the name belongs to a running process
    // other than the peer that claims it.
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DEVICE, qint64(::getpid())));
    Peer liar("QvhRegister", {"--send", QStringLiteral("%1:FROM_LIAR").arg(QVXPC_PROCESS_DAZU), "--claim",
                              QVXPC_PROCESS_DEVICE, "--exit-after-send"});
    ASSERT_TRUE(liar.ready());
    // The send itself succeeds: a false claim costs the message its SRC_NAME, not its delivery.
    EXPECT_TRUE(liar.finish().contains("SENT 0"));
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 2; }));
    // The first peer had finished before the second was started, so FROM_CLOUD is expected first.
    const QVariantList got = inbox->snapshot();
    EXPECT_EQ(got.at(0).toMap().value("ACTION").toString(), QStringLiteral("FROM_CLOUD"));
    EXPECT_EQ(got.at(0).toMap().value("SRC_NAME").toString(), QString(QVXPC_PROCESS_QCLOUD));
    EXPECT_EQ(got.at(1).toMap().value("ACTION").toString(), QStringLiteral("FROM_LIAR"));
    EXPECT_FALSE(got.at(1).toMap().contains("SRC_NAME"));
}

TEST_F(BusPeer, DistributedNotificationAndItsReply) {
    Peer peer("QvhRegister", {"--observe", "jp.test.Ping"});
    ASSERT_TRUE(peer.ready());
    std::vector<qv::notify::DistributedNotification> replies;
    // The observer is in place before the post, as a reply that came earlier would be missed.
    const auto token = qv::notify::addObserver(
        "jp.test.Ping_RE", [&](const qv::notify::DistributedNotification& n) { replies.push_back(n); });
    ASSERT_NE(token, 0u);
    ASSERT_TRUE(qv::notify::postNotification("jp.test.Ping", {{"x", 1}}));
    ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
    // The peer answers under the name with "_RE" added and sends the received x back, with its own
    // pid beside it.
    EXPECT_EQ(replies[0].userInfo.value("x").toInt(), 1);
    EXPECT_EQ(replies[0].userInfo.value("pid").toLongLong(), peer.pid());
    EXPECT_EQ(replies[0].posterPid, peer.pid());
    const QVariantMap heard = peer.records().at(0).toMap();
    EXPECT_EQ(heard.value("NOTIFICATION").toString(), QStringLiteral("jp.test.Ping"));
    // The post above gave only x, so the pid in the peer's record was added on the way.
    EXPECT_EQ(heard.value("pid").toLongLong(), ::getpid());
    // The callback refers to the local vector, so it must be removed before the test returns.
    qv::notify::removeObserver(token);
}

} // namespace
