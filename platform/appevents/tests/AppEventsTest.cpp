/*
 * Exercises event sending, payload files and the wire encoding over a real session bus, with this
 * process usually being both sender and receiver. Handlers, the trusted uid, the message size
 * limit and the started state belong to the whole process, so tests put back what they change.
 * Handlers capture locals of their test by reference and therefore have to be removed before it
 * returns. Sends from the main thread block it, which is why most handlers run on the receiving
 * thread.
 */
#include "qv/appevents/AppEvents.h"
#include "qv/appevents/PayloadFile.h"
#include "qv/appevents/WireData.h"
#include "qv/plist/QtPlist.h"

#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qv::appevents;
using qv::testing::waitUntil;

namespace {

constexpr FourCharCode kClass = fourCharCode("test");
constexpr FourCharCode kEcho = fourCharCode("echo");
constexpr FourCharCode kMain = fourCharCode("main");

// An echo handler on the receiving thread that counts the events it is given.
bool installCountingEcho(std::atomic<int>& calls) {
    return installHandler(
        kClass, kEcho,
        [&calls](const Event&) {
            ++calls;
            return QVariantMap();
        },
        Delivery::ReceiverThread);
}

TEST(AppEvents, FourCharCodes) {
    // The first character lands in the highest byte: q is 0x71, v 0x76, e 0x65 and c 0x63.
    EXPECT_EQ(fourCharCode("qvec"), 0x71766563u);
    EXPECT_EQ(busNameForPid(1234), QStringLiteral("jp.co.quelt.p1234"));
}

TEST(AppEvents, ReceiverThreadHandlerRepliesWithSenderFromTheBus) {
    // Starts as true, so the check below passes only if the handler really ran and stored false.
    std::atomic<bool> onMain{true};
    ASSERT_TRUE(installHandler(
        kClass, kEcho,
        [&](const Event& e) {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            // The sender passes only "text" and "n", so "pid" and "uid" in the reply can come only
            // from the event's own sender fields.
            QVariantMap reply = e.parameters;
            reply["pid"] = qint64(e.senderPid);
            reply["uid"] = qint64(e.senderUid);
            return reply;
        },
        Delivery::ReceiverThread));
    // The main thread does not run its loop here: the receiving thread answers anyway.
    const SendResult r = sendEvent(::getpid(), kClass, kEcho, {{"text", "hello"}, {"n", 7}}, 3000);
    ASSERT_EQ(r.status, kNoError) << r.errorText.toStdString();
    EXPECT_EQ(r.reply.value("text").toString(), QStringLiteral("hello"));
    EXPECT_EQ(r.reply.value("n").toLongLong(), 7);
    EXPECT_EQ(r.reply.value("pid").toLongLong(), ::getpid());
    EXPECT_EQ(r.reply.value("uid").toLongLong(), ::geteuid());
    EXPECT_FALSE(onMain);
    removeHandler(kClass, kEcho);
    // The receiver still runs without the handler, so the answer is kEventNotHandled and not a
    // missing process or a time-out.
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {}, 3000).status, kEventNotHandled);
}

// The work a receiving-thread handler leaves for after its reply runs once the sender has the reply
// (it waits for it here: had the reply waited for the work, neither would come), on the receiving
// thread and before the next event; outside a handler it runs at once.
TEST(AppEvents, WorkAfterTheReplyRunsOnceTheSenderHasIt) {
    std::atomic<bool> replied{false}, sawReply{false}, inOrder{true};
    std::atomic<int> after{0};
    ASSERT_TRUE(installHandler(
        kClass, kEcho,
        [&](const Event& e) {
            const int n = e.parameters.value("n").toInt();
            // n is copied because the handler has returned by the time this work runs; the other
            // captures are locals of the test, which outlive it.
            afterReply([&, n] {
                // Only the first event's work waits. Its limit of 10 s is longer than the sender's
                // 5 s, so a reply held back by this work would show up as a failed first.status.
                if (n == 1) sawReply = waitUntil([&] { return replied.load(); }, 10000);
                // fetch_add gives the count before adding: the work of event 1 must see 0 and that
                // of event 2 must see 1. Any other value means the works ran out of order.
                if (after.fetch_add(1) != n - 1) inOrder = false;
            });
            return QVariantMap{{"n", n}};
        },
        Delivery::ReceiverThread));
    SendResult first;
    std::thread sender([&] {
        first = sendEvent(::getpid(), kClass, kEcho, {{"n", 1}}, 5000);
        replied = true;
    });
    sender.join();
    ASSERT_EQ(first.status, kNoError) << first.errorText.toStdString();
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {{"n", 2}}, 5000).status, kNoError);
    // The second reply arrives before its work has to run, so the count is waited for and not read
    // at once.
    EXPECT_TRUE(waitUntil([&] { return after.load() == 2; }, 10000));
    EXPECT_TRUE(sawReply);
    EXPECT_TRUE(inOrder);
    removeHandler(kClass, kEcho);
    bool ran = false;
    afterReply([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(AppEvents, MainThreadHandlerRunsOnTheEventLoop) {
    std::atomic<bool> onMain{false};
    ASSERT_TRUE(installHandler(
        kClass, kMain,
        [&](const Event&) {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            return QVariantMap{{"ok", true}};
        },
        Delivery::MainThread));
    SendResult r;
    std::atomic<bool> done{false};
    // The send blocks its caller, so it gets its own thread; the main thread stays free to run the
    // handler while it waits below.
    std::thread sender([&] {
        r = sendEvent(::getpid(), kClass, kMain, {}, 3000);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    sender.join();
    ASSERT_EQ(r.status, kNoError) << r.errorText.toStdString();
    EXPECT_TRUE(r.reply.value("ok").toBool());
    EXPECT_TRUE(onMain);

    // Sent from the main thread itself, the handler cannot run before the wait ends: a bounded time-out.
    EXPECT_EQ(sendEvent(::getpid(), kClass, kMain, {}, 200).status, kTimeout);
    removeHandler(kClass, kMain);
}

TEST(AppEvents, SendFailures) {
    ASSERT_TRUE(start());
    EXPECT_EQ(sendEvent(0, kClass, kEcho, {}, 1000).status, kProcessNotFound);
    // A pid that owns no bus name.
    EXPECT_EQ(sendEvent(999999999, kClass, kEcho, {}, 1000).status, kProcessNotFound);
    // Parameters that a property list cannot hold.
    EXPECT_EQ(
        sendEvent(::getpid(), kClass, kEcho, {{"bad", QVariant::fromValue(QObjectList())}}, 1000).status,
        kBadParameters);
    // The limit holds for the whole process, so it is put back for later tests. The 8192 bytes
    // alone exceed 4096, whatever the encoding adds.
    const qint64 saved = maxMessageSize();
    setMaxMessageSize(4096);
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {{"big", QByteArray(8192, 'x')}}, 1000).status,
              kBadParameters);
    setMaxMessageSize(saved);
}

TEST(AppEvents, AProcessListensWhileItHoldsItsBusName) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(isListening(::getpid()));
    EXPECT_FALSE(isListening(0));
    EXPECT_FALSE(isListening(999999999));
    stop();
    // The bus may still report the name for a moment after stop(), so its release is polled for.
    EXPECT_TRUE(waitUntil([] { return !isListening(::getpid()); }, 10000));
    // Shows that the name can be taken again after a stop, and leaves the receiver running for
    // later tests.
    ASSERT_TRUE(start());
    EXPECT_TRUE(isListening(::getpid()));
}

// Several threads asking the bus at once on the one send connection, as the image server's worker
// checks do while workers come up: half the answers are errors (a name nobody holds). Each thread
// gets its own answers, and the process's heap stays whole (QtDBus's blocking call records each
// outcome in the connection's one error field, unguarded: error texts were freed twice).
TEST(AppEvents, ThreadsAskingTheBusAtOnceGetTheirOwnAnswers) {
    ASSERT_TRUE(start());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                // Threads with even and odd t ask opposite questions at the same i: at i = 0,
                // thread 0 asks for this process and expects true, while thread 1 asks for the
                // absent pid and expects false. An answer delivered to the wrong thread is thus
                // likely to be counted.
                const bool own = (i + t) % 2 == 0;
                if (isListening(own ? ::getpid() : 999999999) != own) ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(AppEvents, AHeldReceiverTakesItsNameOnlyAtStart) {
    stop();
    ASSERT_TRUE(waitUntil([] { return !isListening(::getpid()); }, 10000));
    // Installing a handler otherwise starts a stopped receiver, as the end of this test shows; the
    // hold suppresses that until start().
    holdReceiverUntilStart();
    std::atomic<int> calls{0};
    ASSERT_TRUE(installCountingEcho(calls));
    // Nobody can reach the program before its launch is done: the handler waits for the start.
    EXPECT_FALSE(isStarted());
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {}, 3000).status, kProcessNotFound);
    ASSERT_TRUE(start());
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {}, 3000).status, kNoError);
    // One call, not two: the event sent before the start failed and was not kept for later
    // delivery.
    EXPECT_EQ(calls, 1);
    // The hold ends with the start: later handlers start a stopped receiver again.
    stop();
    ASSERT_TRUE(waitUntil([] { return !isListening(::getpid()); }, 10000));
    ASSERT_TRUE(installCountingEcho(calls));
    EXPECT_TRUE(isStarted());
    removeHandler(kClass, kEcho);
}

TEST(AppEvents, EventsOfAnotherUserAreRefused) {
    std::atomic<int> calls{0};
    ASSERT_TRUE(installCountingEcho(calls));
    // Any uid other than the real one will do; it makes this process's own events look like those
    // of another user.
    setTrustedUidForTesting(qint64(::geteuid()) + 4242);
    const SendResult refused = sendEvent(::getpid(), kClass, kEcho, {}, 3000);
    // Restored before the checks, so the second send below is accepted again and proves that only
    // the uid caused the refusal.
    setTrustedUidForTesting(-1);
    EXPECT_EQ(refused.status, kAccessDenied);
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {}, 3000).status, kNoError);
    EXPECT_EQ(calls.load(), 1);
    removeHandler(kClass, kEcho);
}

// Answers every call on the events path, as a process that took another process's bus name would.
class Impostor : public QDBusVirtualObject {
public:
    std::atomic<int> calls{0};
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Counted before the reply is sent, so a delivered call shows even if the sender then
        // discards the answer.
        ++calls;
        return connection.send(message.createReply(QVariant(QByteArray())));
    }
};

TEST(AppEvents, EventsGoOnlyToTheProcessTheBusNames) {
    ASSERT_TRUE(start());
    // A second connection of this same process claims the bus name that belongs to pid 999999998.
    // The name then has an owner, but the bus reports this test's pid for it, and that mismatch is
    // what the send must notice.
    QDBusConnection squatter = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "squatter");
    ASSERT_TRUE(squatter.isConnected());
    Impostor impostor;
    const pid_t absent = 999999998;
    ASSERT_TRUE(squatter.registerVirtualObject("/jp/co/quelt/AppEvents", &impostor));
    ASSERT_TRUE(squatter.registerService(busNameForPid(absent)));
    const SendResult r = sendEvent(absent, kClass, kEcho, {{"secret", "x"}}, 3000);
    EXPECT_EQ(r.status, kAccessDenied);
    // The refusal alone is not enough: zero calls shows that the parameters never reached the
    // wrong owner.
    EXPECT_EQ(impostor.calls.load(), 0);
    // The impostor is registered by pointer and is destroyed before the squatter connection
    // object, so the name and path are released explicitly while both still exist.
    squatter.unregisterService(busNameForPid(absent));
    squatter.unregisterObject("/jp/co/quelt/AppEvents");
    QDBusConnection::disconnectFromBus("squatter");

    // A receiver of another user is not sent to either.
    std::atomic<int> calls{0};
    ASSERT_TRUE(installCountingEcho(calls));
    setTrustedUidForTesting(qint64(::geteuid()) + 4242);
    EXPECT_EQ(sendEvent(::getpid(), kClass, kEcho, {}, 3000).status, kAccessDenied);
    setTrustedUidForTesting(-1);
    EXPECT_EQ(calls.load(), 0);
    removeHandler(kClass, kEcho);
}

TEST(AppEvents, ReceiverDropsUndecodableAndOversizedCalls) {
    std::atomic<int> calls{0};
    ASSERT_TRUE(installCountingEcho(calls));
    QDBusConnection conn = QDBusConnection::sessionBus();
    // Calls the bus method directly, because sendEvent refuses such parameters on the sending side
    // and the receiver's own checks would not be reached.
    auto raw = [&](const QByteArray& bytes) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            busNameForPid(::getpid()), "/jp/co/quelt/AppEvents", "jp.co.quelt.AppEvents", "Send");
        call << uint(kClass) << uint(kEcho) << bytes;
        return conn.call(call, QDBus::Block, 3000);
    };
    // Starts with the binary property list signature but has no valid content after it, so
    // recognising the header is not enough to accept it.
    QDBusMessage reply = raw(QByteArray("bplist00 not really"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("jp.co.quelt.AppEvents.Error.BadParameters"));
    const qint64 saved = maxMessageSize();
    // The receiver lives in this process and so uses the same limit; the raw call below does not
    // pass through the sender's check.
    setMaxMessageSize(4096);
    reply = raw(QByteArray(8192, 'x'));
    setMaxMessageSize(saved);
    EXPECT_EQ(reply.errorName(), QStringLiteral("jp.co.quelt.AppEvents.Error.BadParameters"));
    EXPECT_EQ(calls.load(), 0);
    removeHandler(kClass, kEcho);
}

TEST(PayloadFile, WrittenPrivatelyReadOnceAndRemoved) {
    const QByteArray data(300000, 'p');
    const QString a = writePayloadFile(data, "../../ACTION/x");
    // The same hint twice must still give two files, so neither write can overwrite the other.
    const QString b = writePayloadFile(data, "../../ACTION/x");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_NE(a, b);
    EXPECT_TRUE(isPayloadPath(a));
    EXPECT_TRUE(a.startsWith(payloadDir() + "/ACTIONx-"));
    struct stat st {};
    ASSERT_EQ(::stat(a.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(takePayloadFile(a).value_or(QByteArray()), data);
    EXPECT_FALSE(QFile::exists(a));
    // The first take deleted the file, so a payload can be consumed only once; b is a separate
    // file and stays readable.
    EXPECT_FALSE(takePayloadFile(a).has_value());
    EXPECT_EQ(takePayloadFile(b).value_or(QByteArray()), data);
}

TEST(PayloadFile, RefusesWhatIsNotAPayload) {
    // The file exists and is readable, so its refusal comes from the path check and not from a
    // failed open.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside")) + "/secret";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret");
    }
    const QString dir = payloadDir();
    const QString link = dir + "/link";
    // The link has a valid name directly inside the folder and so passes isPayloadPath; it is the
    // open with O_NOFOLLOW that refuses it.
    ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const QString big = writePayloadFile(QByteArray(100, 'b'), "big");
    // After the folder prefix, "/../x" leaves a name with a slash and "/" leaves an empty name;
    // the bare folder lacks the slash that the prefix needs.
    for (const QString& path : {outside, dir + "/../x", dir + "/", dir, QString("relative"), link}) {
        QString error;
        EXPECT_FALSE(takePayloadFile(path, kDefaultMaxPayloadFileSize, &error).has_value())
            << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFile::exists(outside));
    // 100 bytes against a limit of 10: the path is valid, so only the size check can refuse it.
    EXPECT_FALSE(takePayloadFile(big, 10).has_value());
    EXPECT_FALSE(removePayloadFile(outside));
    EXPECT_TRUE(QFile::exists(outside));
}

} // namespace

namespace {

TEST(WireData, EveryPayloadSizeReadsBack) {
    // The sizes need different length fields in a binary property list: 0 fits in the marker byte,
    // 100 takes a one-byte integer, and 70000 no longer fits in two bytes.
    for (int size : {0, 100, 70000, 300000, 17 * 1024 * 1024}) {
        const QVariantMap value{{"data", QByteArray(size, 'w')}, {"n", size}};
        bool ok = false;
        const QByteArray wire = toWireData(value, &ok);
        ASSERT_TRUE(ok) << size;
        QString error;
        const QVariant back = qv::plist::fromPlistData(wire, &error);
        EXPECT_EQ(back.toMap(), value) << size << " " << error.toStdString();
    }
    // Starts as true, so the false expected below must have been written by the failing call.
    bool ok = true;
    EXPECT_TRUE(toWireData(QVariant::fromValue(QObjectList()), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

} // namespace
