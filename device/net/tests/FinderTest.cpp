// Discovery, keep-alive and trigger reception against the network scanner simulator, for both builds.
#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/DeviceFinder.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "QvSvcPCWIFI/TriggerController.h"

#include "NetTestSupport.h"
#include "TestNames.h"

#include <qv/netsim/NetScannerSim.h>

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace qvpcwifi;
using qv::netsim::NetScannerSim;
using qv::netsim::Persona;

namespace {

// Polls on real time, about every 5 ms, so it works while a test's manual clock stands still. The
// last call of f after the deadline catches a condition that came true during the final sleep. As
// f runs an unknown number of times, it should normally only read state; a predicate that changes
// something has to stand being repeated.
template <class F> bool eventually(F f, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}

// Fetches the list through the finder's out parameter into a fresh variable, so each call is a new
// snapshot. Two calls in one expectation may see different lists while replies are still coming
// in.
QVariantList found(QvSvcPCWIFIDeviceFinder& f) {
    QVariantList l;
    f.getSearchScanner(&l);
    return l;
}

class PCW(Finder) : public ::testing::Test {
protected:
    // Prepares the process-wide settings that the code under test reads. All of it has to be in
    // place before a test builds its finder, since the finder tries to take the receive port while
    // it is constructed.
    void SetUp() override {
        // Both key codes are globals that outlive a test, so a value left by an earlier one, such
        // as KeepAliveTiming, would leak into the next.
        g_connectKeyCode = 0;
        g_searchKeyCodeUsing = 0;
        recvPort = nettest::freeUdpPort();
        searchPort = nettest::freeUdpPort();
        // The two ports are drawn independently and could come out equal. Telegrams to the search
        // port would then land on the finder's own receive port.
        while (searchPort == recvPort)
            searchPort = nettest::freeUdpPort();
        QvSvcPCWIFIDefaults::setOverrides(
            {{keys::kPortOfReceive4Host, recvPort}, {keys::kPortOfSearchScanner, searchPort}});
        nettest::injectPc();
        qvpcwifi::setSystemLogSink([](const QString&) {});
    }
    // Makes the waits of the loops end only through clock->advance(). Call it before log.install()
    // and before building the finder: the member is null until then, and the log takes its time
    // stamps from the pointer it is handed.
    void useManualClock() {
        clock = std::make_shared<qv::ManualClock>();
        qv::Clock::setShared(clock);
    }
    // Undoes everything that SetUp and the test changed process-wide. A finder local to the test
    // body is already destroyed when this runs, so the clock and the settings are not taken away
    // from under it.
    void TearDown() override {
        nettest::SendLog::uninstall();
        qv::Clock::setShared(nullptr);
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        qvpcwifi::setSystemLogSink(nullptr);
    }
    uint16_t recvPort = 0, searchPort = 0;
    // Null in tests that run on real time; only useManualClock() fills it.
    std::shared_ptr<qv::ManualClock> clock;
    nettest::SendLog log;
};

} // namespace

// Checks which telegrams a search sends, where to, in which order and at which times, with every
// step of time made by the test.
TEST_F(PCW(Finder), SearchTelegramsPerDestinationAndCycleInOrder) {
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    ASSERT_TRUE(finder.isValid());
    // Mode 2 searches the given address and by broadcast as well. The interval is 1.0 s and there
    // are 2 cycles.
    ASSERT_EQ(finder.searchScanner(2, "127.0.0.5", 1.0, 2, true), 0u);
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Waits until the loop sleeps on the clock. An advance made before that would be lost: the
        // loop would begin its wait after the move and nothing would wake it. The same pairing of
        // waitForWaiters() and advance() recurs in the tests below. The last cycle sleeps too, so
        // two cycles need two advances before the search ends.
        ASSERT_TRUE(clock->waitForWaiters(1));
        clock->advance(1.0);
    }
    ASSERT_TRUE(eventually([&] { return !finder.getSearchDeviceSend()->isSearching(); }));
    const auto sent = log.sent();
    std::vector<std::pair<uint32_t, uint32_t>> got; // (address, key code)
    for (const auto& s : sent)
        got.push_back({s.address, getBE32(reinterpret_cast<const uint8_t*>(s.bytes.constData()))});
    std::vector<std::pair<uint32_t, uint32_t>> want;
    const std::vector<uint32_t> keysInOrder =
        kForWiFiTool ? std::vector<uint32_t>{kKeyCodeVENS}
                     : std::vector<uint32_t>{kKeyCodeVENS, kKeyCodeQvNR, kKeyCodeV2qv};
    // For each key code the unicast telegram comes before the broadcast one, and a cycle finishes
    // all its key codes before the next begins. That gives 2 cycles x 3 key codes x 2 destinations
    // = 12 telegrams, or 2 x 1 x 2 = 4 in the Wi-Fi tool's build.
    for (int cycle = 0; cycle < 2; ++cycle)
        for (uint32_t k : keysInOrder) {
            want.push_back({0x7F000005, k});
            want.push_back({0xFFFFFFFF, k});
        }
    EXPECT_EQ(got, want);
    for (const auto& s : sent) {
        EXPECT_EQ(s.port, searchPort);
        // The receive port travels as a 32-bit big-endian number in bytes 20 to 23. Bytes 8 to 11
        // hold the PC's address, 7f00000a being 127.0.0.10.
        EXPECT_EQ(getBE32(reinterpret_cast<const uint8_t*>(s.bytes.constData()) + 20), recvPort);
        EXPECT_EQ(s.bytes.mid(8, 4).toHex(), "7f00000a");
    }
    // The second cycle starts one interval after the first.
    ASSERT_EQ(sent.size(), want.size());
    // The manual clock stands still within a cycle, so all telegrams of one cycle carry the same
    // time. The last telegram of the second cycle is therefore exactly one interval after the
    // first of the first.
    EXPECT_DOUBLE_EQ(sent.back().at - sent.front().at, 1.0);
}

// Replaces a running search by a new one and then cancels that, counting telegrams to show that no
// earlier loop is still sending.
TEST_F(PCW(Finder), SearchRestartAndCancelEndTheOldLoop) {
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    auto* send = finder.getSearchDeviceSend();
    // Mode 0 sends by broadcast only, so a cycle has one telegram per key code.
    const size_t perCycle = kForWiFiTool ? 1 : 3;
    ASSERT_EQ(finder.searchScanner(0, "", 1.0, 5, true), 0u);
    ASSERT_TRUE(clock->waitForWaiters(1));
    ASSERT_EQ(log.sent().size(), perCycle);
    // A new search ends the running loop; the old loop neither sends again nor ends the new one.
    ASSERT_EQ(finder.searchScanner(0, "", 1.0, 5, false), 0u);
    // The clock has not moved since the first cycle, so these telegrams can only come from the new
    // loop, which sends its first cycle without waiting.
    ASSERT_TRUE(eventually([&] { return log.sent().size() == 2 * perCycle; }));
    ASSERT_TRUE(clock->waitForWaiters(1));
    // Real time in which an old loop that was still alive would show itself by more telegrams or
    // by clearing the searching state.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(send->isSearching());
    EXPECT_EQ(log.sent().size(), 2 * perCycle);
    // A cancel returns at once and nothing is sent after it.
    finder.cancelSearchScanner(); // how fast: LoopsStopWithinAboutAHundredMilliseconds
    EXPECT_FALSE(send->isSearching());
    // Four of the five cycles were still to come, so a loop that had survived the cancel would
    // send again on these advances.
    for (int i = 0; i < 3; ++i)
        clock->advance(1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.sent().size(), 2 * perCycle);
}

// The finder reports a port it could not bind through isValid() and through the result of a
// search, and a later finder gets the port once it is free.
TEST_F(PCW(Finder), ReceivePortHeldElsewhereIsReported) {
    // A plain socket without address reuse, bound to all local addresses, keeps the port for
    // itself until it is closed.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(recvPort);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    {
        QvSvcPCWIFIDeviceFinder finder;
        EXPECT_FALSE(finder.isValid());
        EXPECT_EQ(finder.searchScanner(0, "", 1.0, 1, false), kResultSendRecvError);
        EXPECT_FALSE(finder.getSearchDeviceSend()->isSearching());
    }
    ::close(holder);
    // The failed finder went out of scope before the port was released, so this success belongs to
    // a new object and not to a retry by the old one.
    QvSvcPCWIFIDeviceFinder finder;
    EXPECT_TRUE(finder.isValid());
}

// Covers refused arguments, a unicast search without an address and a PC without a network. In
// each case no telegram may go out.
TEST_F(PCW(Finder), SearchArgumentsAndMissingAddress) {
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    // Puts one entry into the list without any network traffic, so that the next search has
    // something to empty.
    finder.notificationBroadCastDeviceData({{"MacAddress", "aa"}, {"Ip", "127.0.0.2"}});
    ASSERT_EQ(found(finder).size(), 1);
    // Zero cycles are refused, but the last argument still takes effect: the list is emptied
    // before the call returns its error.
    EXPECT_EQ(finder.searchScanner(0, "", 1.0, 0, true), kResultBadArgument);
    EXPECT_TRUE(found(finder).isEmpty()); // emptied all the same
    // Modes 0, 1 and 2 are accepted in these tests; 3 is the first value beyond them.
    EXPECT_EQ(finder.searchScanner(3, "", 1.0, 1, false), kResultBadArgument);
    EXPECT_EQ(finder.getSearchScanner(nullptr), kResultBadArgument);

    // Unicast with an empty address: nothing sent, the cycles still run and sleep.
    ASSERT_EQ(finder.searchScanner(1, "", 2.0, 1, false), 0u);
    ASSERT_TRUE(clock->waitForWaiters(1));
    EXPECT_TRUE(finder.getSearchDeviceSend()->isSearching());
    clock->advance(2.0);
    ASSERT_TRUE(eventually([&] { return !finder.getSearchDeviceSend()->isSearching(); }));
    EXPECT_TRUE(log.sent().empty());

    nettest::injectNoNetwork();
    // The builds differ here: the Wi-Fi tool's accepts the search and still sends nothing, the
    // other refuses it for want of a LAN address. The cancel that follows is needed for the
    // accepted case, whose loop would otherwise wait on a clock that nobody moves.
    EXPECT_EQ(finder.searchScanner(0, "", 1.0, 1, false), kForWiFiTool ? 0u : kResultNoLanAddress);
    finder.cancelSearchScanner();
    EXPECT_TRUE(log.sent().empty());
    EXPECT_EQ(QvSvcPCWIFIFrmwk::setLogInfo, &QvSvcPCWIFIFrmwk::setLogInfo);
#if !QV_PCWIFI_FOR_WIFITOOL
    // Without a network the address falls back to loopback; once a PC address is injected, the
    // same call returns that one, so the first answer is not kept.
    EXPECT_EQ(QvSvcPCWIFIFrmwk::getLanIpAddress(), "127.0.0.1");
    nettest::injectPc("127.0.0.10");
    EXPECT_EQ(QvSvcPCWIFIFrmwk::getLanIpAddress(), "127.0.0.10");
#endif
}

// Feeds hand-made replies to the finder and follows how the list changes. Index arguments of
// sendRaw() are the numbers that addPersona() returned, and they decide the sender's address.
TEST_F(PCW(Finder), FoundListDeduplicatedByMacThenAddress) {
    QvSvcPCWIFIDeviceFinder finder;
    Persona a;
    a.address = "127.0.0.2";
    a.mac = {0x02, 0, 0, 0, 0, 0xA1};
    NetScannerSim sim({nettest::freeUdpPort(), false});
    ASSERT_EQ(sim.addPersona(a), 0);
    Persona moved = a;
    moved.address = "127.0.0.3";
    Persona other = a;
    other.address = "127.0.0.3";
    other.mac = {0x02, 0, 0, 0, 0, 0xB2};
    ASSERT_EQ(sim.addPersona(moved), 1);
    // Replies sent straight to the finder's receive port.
    sim.sendRaw(0, recvPort, NetScannerSim::buildReply(a, false));
    ASSERT_TRUE(eventually([&] { return found(finder).size() == 1; }));
    // Same MAC address from a new IP address: the existing entry is updated, so the size stays 1
    // and only Ip changes.
    sim.sendRaw(1, recvPort, NetScannerSim::buildReply(moved, false));
    ASSERT_TRUE(eventually([&] { return found(finder).value(0).toMap().value("Ip") == "127.0.0.3"; }));
    EXPECT_EQ(found(finder).size(), 1);
    // Another MAC address on an IP address already listed: the new scanner takes the old entry's
    // place instead of being added beside it.
    sim.sendRaw(1, recvPort, NetScannerSim::buildReply(other, false));
    ASSERT_TRUE(eventually(
        [&] { return found(finder).value(0).toMap().value("MacAddress") == "02:00:00:00:00:b2"; }));
    EXPECT_EQ(found(finder).size(), 1);
    EXPECT_TRUE(found(finder).value(0).toMap().value("Lastest Date").toDateTime().isValid());

    // Keep-alive replies and unlisted replies never enter the list; a truncated datagram is not
    // joined with another scanner's reply.
    Persona third = a;
    third.address = "127.0.0.4";
    third.mac = {0x02, 0, 0, 0, 0, 0xC3};
    // Makes this an unlisted reply. The status goes back to 0 for the next one, so that the
    // keep-alive form alone has to keep it out.
    third.connectStatus2 = -1;
    ASSERT_EQ(sim.addPersona(third), 2);
    sim.sendRaw(2, recvPort, NetScannerSim::buildReply(third, false));
    third.connectStatus2 = 0;
    sim.sendRaw(2, recvPort, NetScannerSim::buildReply(third, true));
    std::vector<uint8_t> cut = NetScannerSim::buildReply(third, false);
    cut.resize(20);
    sim.sendRaw(2, recvPort, cut);
    sim.sendRaw(2, recvPort, {}); // an empty datagram ends the short reply, which is dropped
    // This short piece is followed by a full reply from another address. If the receiver joined
    // datagrams without regard to the sender, that reply would be spoiled and the second entry
    // would not appear.
    sim.sendRaw(2, recvPort, cut);
    sim.sendRaw(0, recvPort, NetScannerSim::buildReply(a, false));
    ASSERT_TRUE(eventually([&] { return found(finder).size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Taken after a further 50 ms, so that an entry wrongly made from the earlier telegrams would
    // be counted too. The scanner ending in a1 had lost its place to b2 and now comes back as a
    // new entry at the end.
    const QVariantList list = found(finder);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.value(1).toMap().value("MacAddress"), "02:00:00:00:00:a1");
}

// Runs a whole search against simulated scanners on real sockets and real time, from the broadcast
// to the finished list.
TEST_F(PCW(Finder), BroadcastSearchListsOnlyAnsweringFamilies) {
    // Has to come before the finder and the simulator are built, because a socket stays in the
    // network namespace in which it was created.
    if (!nettest::enterPrivateNetworkNamespace()) GTEST_SKIP() << "no private network namespace here";
    log.install(true, nullptr);
    QvSvcPCWIFIDeviceFinder finder;
    ASSERT_TRUE(finder.isValid());
    NetScannerSim sim({searchPort, true});
    auto persona = [](const char* ip, uint32_t key, uint8_t last) {
        Persona p;
        p.address = ip;
        p.keyCode = key;
        p.mac = {0x02, 0, 0, 0, 0, last};
        return p;
    };
    sim.addPersona(persona("127.0.0.2", qv::netsim::kVENS, 2));
    sim.addPersona(persona("127.0.0.3", qv::netsim::kQvNR, 3));
    Persona harrier = persona("127.0.0.4", qv::netsim::kV2qv, 4);
    harrier.productId = "Quvindra Harrier";
    sim.addPersona(harrier);
    // This persona and the next two must stay off the list: one does not answer, one answers with
    // a foreign key code and one reports itself as unlisted. The oversized one after them answers
    // with 600 bytes and has to be listed all the same.
    Persona silent = persona("127.0.0.5", qv::netsim::kVENS, 5);
    silent.faults.silent = true;
    sim.addPersona(silent);
    Persona foreign = persona("127.0.0.6", qv::netsim::kVENS, 6);
    foreign.faults.foreignKeyCode = true;
    sim.addPersona(foreign);
    Persona unlisted = persona("127.0.0.7", qv::netsim::kVENS, 7);
    unlisted.connectStatus2 = -1;
    sim.addPersona(unlisted);
    Persona oversized = persona("127.0.0.8", qv::netsim::kVENS, 8);
    oversized.faults.oversizeTo = 600;
    sim.addPersona(oversized);
    sim.start();

    ASSERT_EQ(finder.searchScanner(0, "", 0.05, 2, true), 0u);
    const int expected = kForWiFiTool ? 2 : 4;
    ASSERT_TRUE(eventually([&] { return found(finder).size() == expected; }))
        << found(finder).size() << " listed, " << sim.received().size() << " received, " << sim.repliesSent()
        << " answered, " << log.sent().size() << " sent, " << sim.violations() << " violations, from "
        << (sim.received().empty() ? 0u : sim.received()[0].from);
    ASSERT_TRUE(eventually([&] { return !finder.getSearchDeviceSend()->isSearching(); }));
    // The count was reached already; this leaves time for a reply that should have been ignored to
    // show up as an extra entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QStringList ips;
    for (const auto& v : found(finder))
        ips << v.toMap().value("Ip").toString();
    // Replies arrive in no fixed order, so the addresses are sorted before they are compared.
    ips.sort();
    EXPECT_EQ(ips, kForWiFiTool ? QStringList({"127.0.0.2", "127.0.0.8"})
                                : QStringList({"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.8"}));
    EXPECT_EQ(sim.violations(), 0);
    for (const auto& r : sim.received())
        EXPECT_TRUE(r.broadcast);
}

namespace {

// Counts keep-alive callbacks and, when told to, calls back into the sender or receiver from the
// very thread that delivers the callback. Answers arrive on the receive thread and finished rounds
// on the keep-alive thread, hence the atomic counters.
struct KeepAliveWatcher : QvSvcPCWIFIKeepAliveDelegate {
    std::atomic<int> answers{0}, rounds{0};
    // Set by the test while the loops run: atomic, as the loops' threads read them.
    std::atomic<QvSvcPCWIFISearchDeviceSend*> stopFromInside{nullptr};
    std::atomic<QvSvcPCWIFISearchDeviceRecv*> stopReceiverFromInside{nullptr};
    std::atomic<QvSvcPCWIFISearchDeviceSend*> restartFromInside{nullptr};
    void notificationScannerKeepAlive() override {
        ++answers;
        if (auto* r = stopReceiverFromInside.load()) r->stopRecv(); // from the receive thread itself
    }
    void lastSentKeepAliveNotification() override {
        ++rounds;
        if (auto* s = stopFromInside.load()) s->stopKeepAliveDevice(); // from the keep-alive thread itself
        // The exchange clears the pointer before restarting, so the restart happens once.
        // Otherwise each later round would start the loop anew.
        if (auto* s = restartFromInside.exchange(nullptr)) s->keepAliveDeviceWithTimeInterval(30);
    }
};

} // namespace

TEST_F(PCW(Finder), KeepAliveTiming) {
    useManualClock();
    log.install(false, clock);
    g_connectKeyCode = kKeyCodeVENS;
    QvSvcPCWIFIDeviceFinder finder;
    auto* send = finder.getSearchDeviceSend();
    KeepAliveWatcher watcher;
    send->setKeepAliveDelegate(&watcher);
    send->setDictKeepAliveDeviceInfo(QVariantMap{{"Ip", "127.0.0.2"}, {"MacAddress", "02:00:00:00:00:01"}});
    send->keepAliveDeviceWithTimeInterval(30);
    auto count = [&] { return log.sent().size(); };
    const double start = clock->now();
    if (!kForWiFiTool) {
        ASSERT_TRUE(clock->waitForWaiters(1));
        // Stops just short of the 5 s start wait, to show that nothing is sent early; the next 0.1
        // s completes it.
        clock->advance(4.9);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(count(), 0u);
        clock->advance(0.1);
    }
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(eventually([&] { return count() == n; })) << n;
        ASSERT_TRUE(clock->waitForWaiters(1));
        // No advance follows the third telegram, because the loop is then in its long interval,
        // which the steps of 29.9 and 0.1 s below measure.
        if (n < 3) clock->advance(0.5);
    }
    clock->advance(29.9);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(watcher.rounds, 0);
    clock->advance(0.1);
    // The round is reported only after the interval has passed, and the first telegram of the next
    // series follows without another start wait.
    ASSERT_TRUE(eventually([&] { return watcher.rounds == 1 && count() == 4; }));
    const auto sent = log.sent();
    EXPECT_DOUBLE_EQ(sent[0].at - start, kForWiFiTool ? 0.0 : 5.0);
    EXPECT_DOUBLE_EQ(sent[2].at - sent[0].at, 1.0);
    EXPECT_DOUBLE_EQ(sent[3].at - sent[2].at, 30.0);
    for (const auto& s : sent) {
        EXPECT_EQ(s.address, 0x7F000002u);
        EXPECT_EQ(s.port, searchPort); // the configured port, not a fixed one
        // The telegram begins with the key code of the connected scanner, taken from
        // g_connectKeyCode as set above.
        EXPECT_EQ(s.bytes.left(8).toHex(), "56454e5300000001");
    }
    // A stop asked from the keep-alive thread itself does not wait for itself.
    watcher.stopFromInside = send;
    ASSERT_TRUE(clock->waitForWaiters(1));
    // The second series has sent its first telegram already. Two half-second steps bring the other
    // two, and the 30 s step ends the round whose callback asks for the stop.
    clock->advance(0.5);
    ASSERT_TRUE(clock->waitForWaiters(1));
    clock->advance(0.5);
    ASSERT_TRUE(clock->waitForWaiters(1));
    clock->advance(30);
    ASSERT_TRUE(eventually([&] { return watcher.rounds == 2 && !send->isKeepingAlive(); }));
    // A stop from outside has to return as well when the loop has already ended itself.
    send->stopKeepAliveDevice();
}

// Stops the loop before its first telegram is due and checks that the stop does not send one on
// the way out.
TEST_F(PCW(Finder), KeepAliveStoppedEarlySendsNothing) {
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    auto* send = finder.getSearchDeviceSend();
    send->setDictKeepAliveDeviceInfo(QVariantMap{{"Ip", "127.0.0.2"}, {"MacAddress", "02:00:00:00:00:01"}});
    // With no device info the loop has nobody to send to but still waits on the clock, so the wait
    // below works in this build too.
    if (kForWiFiTool) send->setDictKeepAliveDeviceInfo(std::nullopt); // the tool's loop starts at once
    send->keepAliveDeviceWithTimeInterval(30);
    ASSERT_TRUE(clock->waitForWaiters(1));
    // In the normal build 4.0 s is still inside the 5 s start wait.
    clock->advance(kForWiFiTool ? 0.2 : 4.0);
    send->stopKeepAliveDevice();
    EXPECT_TRUE(log.sent().empty());
}

// The callback at the end of the first round starts the loop again on the thread that is about to
// be replaced. The old run must end without being waited for, and only the new one may go on.
TEST_F(PCW(Finder), KeepAliveRestartedFromItsOwnThreadRunsOnce) {
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    auto* send = finder.getSearchDeviceSend();
    KeepAliveWatcher watcher;
    watcher.restartFromInside = send;
    send->setKeepAliveDelegate(&watcher);
    send->setDictKeepAliveDeviceInfo(QVariantMap{{"Ip", "127.0.0.2"}, {"MacAddress", "02:00:00:00:00:01"}});
    send->keepAliveDeviceWithTimeInterval(30);
    // Through the first round: the start wait, three sends 0.5 s apart, the interval.
    for (double step : {kForWiFiTool ? 0.0 : 5.0, 0.5, 0.5, 30.0}) {
        ASSERT_TRUE(clock->waitForWaiters(1));
        // The step of 0 stands for the missing start wait in the Wi-Fi tool's build: the loop has
        // sent its first telegram and already sits in the first half-second wait, which the next
        // step ends.
        if (step > 0) clock->advance(step);
    }
    ASSERT_TRUE(eventually([&] { return watcher.rounds == 1; }));
    // The restarted loop is the only one left: one wait, and no sends beside its own.
    ASSERT_TRUE(clock->waitForWaiters(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(clock->waiters(), 1);
    // In the Wi-Fi tool's build the restarted loop sends its first telegram at once, giving 3 + 1
    // = 4. In the other it is still in its start wait, so the count stays at 3.
    EXPECT_EQ(log.sent().size(), kForWiFiTool ? 4u : 3u);
    EXPECT_TRUE(send->isKeepingAlive());
    send->stopKeepAliveDevice();
    EXPECT_FALSE(send->isKeepingAlive());
}

TEST_F(PCW(Finder), KeepAliveStartedFromTwoThreadsAtOnceLeavesOneLoop) {
    // A reservation's caller and the trigger thread (the scanner became ready) start the loop at the
    // same time.
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    auto* send = finder.getSearchDeviceSend();
    send->setDictKeepAliveDeviceInfo(QVariantMap{{"Ip", "127.0.0.2"}, {"MacAddress", "02:00:00:00:00:01"}});
    std::atomic<bool> go{false};
    auto starts = [&] {
        // Holds the second thread until both are ready, so that the two series of 50 starts really
        // overlap.
        while (!go)
            std::this_thread::yield();
        for (int n = 0; n < 50; ++n)
            send->keepAliveDeviceWithTimeInterval(30);
    };
    std::thread other(starts);
    go = true;
    starts();
    other.join();
    ASSERT_TRUE(clock->waitForWaiters(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Each loop sleeps in one clock wait, so the number of waiters is the number of loops. A start
    // that overwrote another's thread without ending it would leave two or more.
    EXPECT_EQ(clock->waiters(), 1) << "one loop runs";
    EXPECT_TRUE(send->isKeepingAlive());
    send->stopKeepAliveDevice();
    EXPECT_FALSE(send->isKeepingAlive());
    // Read right after the stop without polling: stopKeepAliveDevice() returns only when the loop
    // has left its wait.
    EXPECT_EQ(clock->waiters(), 0);
}

// The receiver counts an answer only if it comes from the scanner whose device info was given to
// the sender.
TEST_F(PCW(Finder), KeepAliveAnswersOnlyFromReservedScanner) {
    QvSvcPCWIFIDeviceFinder finder;
    KeepAliveWatcher watcher;
    finder.getSearchDeviceRecv()->setKeepAliveDelegate(&watcher);
    finder.getSearchDeviceSend()->setDictKeepAliveDeviceInfo(
        QVariantMap{{"Ip", "127.0.0.2"}, {"MacAddress", "02:00:00:00:00:01"}});
    NetScannerSim sim({nettest::freeUdpPort(), false});
    Persona reserved, stranger;
    reserved.address = "127.0.0.2";
    stranger.address = "127.0.0.3";
    sim.addPersona(reserved);
    sim.addPersona(stranger);
    // The stranger's answer goes first, so it has been read by the time the reserved scanner's
    // answer is counted. Had it been accepted, the count would be 2.
    sim.sendRaw(1, recvPort, NetScannerSim::buildReply(stranger, true));
    sim.sendRaw(0, recvPort, NetScannerSim::buildReply(reserved, true));
    ASSERT_TRUE(eventually([&] { return watcher.answers >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(watcher.answers, 1);
    EXPECT_TRUE(found(finder).isEmpty());

    // A receiver stop asked from inside its own callback ends the loop instead of waiting for itself.
    watcher.stopReceiverFromInside = finder.getSearchDeviceRecv();
    sim.sendRaw(0, recvPort, NetScannerSim::buildReply(reserved, true));
    ASSERT_TRUE(
        eventually([&] { return watcher.answers == 2 && !finder.getSearchDeviceRecv()->isReceiving(); }));
    watcher.stopReceiverFromInside = nullptr;
    // The watcher is declared after the finder and so is destroyed before it. Clearing the
    // delegate keeps the receiver from holding a pointer to an object that is gone.
    finder.getSearchDeviceRecv()->setKeepAliveDelegate(nullptr);
}

namespace {

// A trigger with only command and sequence set; the rest keeps the simulator's defaults.
qv::netsim::Trigger tg(uint32_t command, uint8_t sequence) {
    qv::netsim::Trigger t;
    t.command = command;
    t.sequence = sequence;
    return t;
}

// Works on its own copy, so it can wrap a tg() call directly in the argument of sendTrigger().
qv::netsim::Trigger withReason(qv::netsim::Trigger t, uint8_t reason) {
    t.releaseReason = reason;
    return t;
}

// Records what a trigger controller reports. The callbacks run on the receive thread while the
// test reads, so the lists are guarded by m and the counters are atomic.
struct TriggerLog : QvSvcPCWIFISCTriggerControllerDelegate {
    std::mutex m;
    std::vector<uint32_t> commands;
    std::vector<QString> connectors;
    std::atomic<int> networkErrors{0}, socketReady{0};
    void recvTrigger(uint32_t c) override {
        std::lock_guard l(m);
        commands.push_back(c);
    }
    void recvScannerPowerOnTrigger(const uint8_t*, const QString& connector, uint8_t, uint32_t c) override {
        std::lock_guard l(m);
        commands.push_back(c);
        // Only power-on triggers add a connector. An index fits both lists just as long as no
        // plain trigger has been recorded.
        connectors.push_back(connector);
    }
    void scannerTriggerControllerNetworkError() override { ++networkErrors; }
    void scannerTriggerControllerCreateSocketSuccess() override { ++socketReady; }
    // Returns a copy made under the lock, so the caller can compare it while further triggers
    // arrive. Do not call it while holding m, which is not recursive.
    std::vector<uint32_t> got() {
        std::lock_guard l(m);
        return commands;
    }
};

} // namespace

namespace {

// The shortest of five stops: a loop that waited out any of its waits would take 30 s here (the
// test clock never moves), a woken one a few milliseconds. Five tries keep one slow scheduling on a
// loaded machine from failing the test; a stop that depends on a wait fails all five.
template <class Start, class Stop> std::chrono::milliseconds fastestStop(Start start, Stop stop) {
    using namespace std::chrono;
    auto best = milliseconds::max();
    // Ends at the first stop below 100 ms, so normally one run is enough. Start and stop therefore
    // have to work for one to five rounds in a row.
    for (int i = 0; i < 5 && best >= milliseconds(100); ++i) {
        start();
        const auto t0 = steady_clock::now();
        stop();
        best = std::min(best, duration_cast<milliseconds>(steady_clock::now() - t0));
    }
    return best;
}

} // namespace

// Each of the three loops must be woken by its stop and not left to finish its wait.
TEST_F(PCW(Finder), LoopsStopWithinAboutAHundredMilliseconds) {
    using std::chrono::milliseconds;
    useManualClock();
    log.install(false, clock);
    QvSvcPCWIFIDeviceFinder finder;
    auto* send = finder.getSearchDeviceSend();

    EXPECT_LT(fastestStop(
                  [&] {
                      // A failed ASSERT inside a lambda leaves only the lambda: the failure is
                      // recorded, but the stop is still called and timed.
                      ASSERT_EQ(finder.searchScanner(0, "", 30.0, 5, true), 0u);
                      // Makes sure that the stop is measured against a loop that is already
                      // asleep, the case in which it has to wake it.
                      ASSERT_TRUE(clock->waitForWaiters(1));
                  },
                  [&] { finder.cancelSearchScanner(); }),
              milliseconds(100))
        << "search";
    EXPECT_FALSE(send->isSearching());

    send->setDictKeepAliveDeviceInfo(QVariantMap{{"Ip", "127.0.0.2"}, {"MacAddress", "02:00:00:00:00:01"}});
    EXPECT_LT(fastestStop(
                  [&] {
                      send->keepAliveDeviceWithTimeInterval(30);
                      ASSERT_TRUE(clock->waitForWaiters(1));
                  },
                  [&] { send->stopKeepAliveDevice(); }),
              milliseconds(100))
        << "keep-alive";

    TriggerLog d;
    // Declared after its delegate, so it is destroyed first and cannot report to a delegate that
    // no longer exists.
    QvSvcPCWIFISCTriggerController trig;
    trig.setTriggerResponseDelegate(&d);
    trig.setPortNumber(nettest::freeUdpPort());
    trig.setIpAddress(QString("127.0.0.2"));
    int runs = 0;
    EXPECT_LT(fastestStop(
                  [&] {
                      ASSERT_TRUE(trig.startRecvTrigger());
                      ++runs;
                      // socketReady keeps counting over all starts, so the third start is ready at
                      // 3, not at 1. That is why runs is counted along.
                      ASSERT_TRUE(eventually([&] { return d.socketReady == runs; })); // receiving
                  },
                  [&] { trig.endRecvTrigger(); }),
              milliseconds(100))
        << "trigger";
    EXPECT_EQ(clock->waiters(), 0) << "no loop is left waiting";
}

// Sends one controller a mixture of valid, repeated, split and foreign telegrams and compares the
// resulting commands with an exact list.
TEST_F(PCW(Finder), ReservationTriggersAssembledAndDeduplicated) {
    const uint16_t port = nettest::freeUdpPort();
    NetScannerSim sim({nettest::freeUdpPort(), false});
    Persona scanner, stranger;
    scanner.address = "127.0.0.2";
    stranger.address = "127.0.0.3";
    sim.addPersona(scanner);
    sim.addPersona(stranger);
    TriggerLog d;
    QvSvcPCWIFISCTriggerController trig;
    trig.setTriggerResponseDelegate(&d);
    trig.setPortNumber(port);
    EXPECT_FALSE(trig.startRecvTrigger()); // no scanner address in reservation mode
    for (const char* unreadable : {"", "scanner.local", "127.0.0"}) {
        trig.setIpAddress(QString(unreadable));
        EXPECT_FALSE(trig.startRecvTrigger()) << unreadable; // would accept any sender
    }
    trig.setIpAddress(QString("127.0.0.2"));
    ASSERT_TRUE(trig.startRecvTrigger());
    // A second start while the receiver runs is refused and leaves the running one as it is.
    EXPECT_FALSE(trig.startRecvTrigger());
    // Datagrams sent before the socket is bound would be lost, so nothing is sent until it is
    // reported ready.
    ASSERT_TRUE(eventually([&] { return d.socketReady == 1; }));

    qv::netsim::Trigger t;
    t.command = 1;
    t.sequence = 5;
    t.repeats = 3;
    sim.sendTrigger(0, port, t);        // three copies: one event
    sim.sendTrigger(1, port, tg(1, 6)); // another host: ignored
    t = {};
    t.command = 1;
    // The same sequence number as the stranger's trigger just before. If that one had been
    // remembered for telling repeats, this one would be dropped.
    t.sequence = 6;
    t.panelCondition1 = 0x20;
    t.split = {20, 28}; // two datagrams make one telegram
    sim.sendTrigger(0, port, t);
    // A release with reason 2 is reported as 0x100011, which is command 17 (0x11) with 0x100000
    // added. Reason 9 in the next line adds nothing and arrives as plain 17.
    sim.sendTrigger(0, port, withReason(tg(17, 7), 2));
    sim.sendTrigger(0, port, withReason(tg(17, 8), 9));
    sim.sendTrigger(0, port, tg(33, 9)); // power-on on a reservation port
    auto foreignKey = tg(1, 10);
    foreignKey.keyCode = 0x11111111u;
    sim.sendTrigger(0, port, foreignKey);
    sim.sendTrigger(0, port, tg(32, 11)); // back to back with the one before
    // The second entry differs by build: the panel condition 0x20 adds 0x10000000 to command 1 in
    // the normal build and is left out in the Wi-Fi tool's. Neither the power-on command nor the
    // foreign key code gives an entry.
    const std::vector<uint32_t> want = kForWiFiTool ? std::vector<uint32_t>{1, 1, 0x100011, 17, 32}
                                                    : std::vector<uint32_t>{1, 0x10000001, 0x100011, 17, 32};
    ASSERT_TRUE(eventually([&] { return d.got().size() >= want.size(); }));
    EXPECT_EQ(d.got(), want);
    EXPECT_EQ(d.networkErrors, 2);

    trig.endRecvTrigger();
    sim.sendTrigger(0, port, tg(1, 12));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(d.got().size(), want.size()); // nothing after the stop
}

namespace {

// Linux lists each thread of the process as a directory under /proc/self/task, so the number of
// directories is the number of threads.
int threadCount() {
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Restarts its receiver from inside the callback of the first trigger, as a release followed by a
// new reservation would.
struct RestartingTriggerLog : TriggerLog {
    QvSvcPCWIFISCTriggerController* controller = nullptr;
    std::atomic<bool> restarted{false};
    void recvTrigger(uint32_t c) override {
        TriggerLog::recvTrigger(c);
        // The exchange lets only the first trigger restart the receiver; the second one is merely
        // recorded.
        if (controller && !restarted.exchange(true)) {
            // Called on the receive thread itself, so the stop cannot wait for that thread. The
            // new run starts while the old one is still returning from this callback.
            controller->endRecvTrigger();
            controller->startRecvTrigger();
        }
    }
};

} // namespace

// A trigger receiver in reservation mode for the simulated scanner at 127.0.0.2, with a delegate that
// knows the receiver.
template <class Log> struct TriggerRig {
    // The tests unpack the rig as [port, sim, d, trig], which follows the order of declaration. A
    // member moved or added here changes what those names stand for.
    uint16_t port = nettest::freeUdpPort();
    NetScannerSim sim{NetScannerSim::Options{nettest::freeUdpPort(), false}};
    Log d;
    QvSvcPCWIFISCTriggerController trig; // stopped before the delegate goes
    TriggerRig() {
        Persona scanner;
        scanner.address = "127.0.0.2";
        sim.addPersona(scanner);
        d.controller = &trig;
        trig.setTriggerResponseDelegate(&d);
        trig.setPortNumber(port);
        trig.setIpAddress(QString("127.0.0.2"));
    }
    // Started and receiving.
    bool start() {
        // Meant for the first start of a fresh rig: socketReady is not reset, so after another
        // start the comparison with 1 would fail.
        return trig.startRecvTrigger() && eventually([&] { return d.socketReady == 1; });
    }
};

TEST_F(PCW(Finder), TriggerReceiverRestartedFromItsCallbackRunsOnce) {
    TriggerRig<RestartingTriggerLog> rig;
    auto& [port, sim, d, trig] = rig;
    ASSERT_TRUE(rig.start());
    // Counted while one receive thread runs, so that threads a runtime starts beside the first thread
    // of the process (the thread sanitizer's own) are in the count.
    const int withOne = threadCount();
    sim.sendTrigger(0, port, tg(1, 5));
    // The second ready report comes from the run started inside the callback, which shows that it
    // has its own bound socket.
    ASSERT_TRUE(eventually([&] { return d.restarted && d.socketReady == 2; }));
    // The stopped run ends: one receive thread is left, and it takes the next trigger.
    ASSERT_TRUE(eventually([&] { return threadCount() == withOne; })) << threadCount() - withOne;
    // Carries the same sequence number as the first trigger but another command, and must be
    // reported as a new event.
    sim.sendTrigger(0, port, tg(32, 5));
    ASSERT_TRUE(eventually([&] { return d.got().size() == 2; }));
    trig.endRecvTrigger();
    // Joined; the kernel lists a joined thread for a moment after the join returns.
    EXPECT_TRUE(eventually([&] { return threadCount() == withOne - 1; })) << threadCount() - withOne;
    EXPECT_EQ(d.got(), (std::vector<uint32_t>{1, 32}));
}

namespace {

// Stops its receiver from inside the callback of the first trigger, while the test stops it from
// outside at the same time.
struct StoppingTriggerLog : TriggerLog {
    QvSvcPCWIFISCTriggerController* controller = nullptr;
    std::atomic<bool> inCallback{false};
    void recvTrigger(uint32_t c) override {
        TriggerLog::recvTrigger(c);
        // Set before the sleep, so the test's own stop falls into the time in which the callback
        // is still running.
        inCallback = true;
        // Time for the outside stop to start waiting; the stop from here must not wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        controller->endRecvTrigger();
    }
};

} // namespace

TEST_F(PCW(Finder), TriggerReceiverStoppedFromInsideAndOutsideAtOnce) {
    TriggerRig<StoppingTriggerLog> rig;
    auto& [port, sim, d, trig] = rig;
    ASSERT_TRUE(rig.start());
    sim.sendTrigger(0, port, tg(1, 5));
    ASSERT_TRUE(eventually([&] { return d.inCallback.load(); }));
    trig.endRecvTrigger(); // both stops return (a lock taken in two orders would hang here)
    EXPECT_EQ(d.got(), std::vector<uint32_t>{1});
    // After two stops at once the controller must be back in its idle state, not left marked as
    // running.
    EXPECT_TRUE(trig.startRecvTrigger()) << "the controller can start again";
    trig.endRecvTrigger();
}

// Checks that the finder passes power-on, profile and host ID triggers to the registered
// callbacks, and which ports it refuses to listen on.
TEST_F(PCW(Finder), PowerOnTriggersThroughTheFinder) {
    useManualClock();
    // The callbacks are lambdas without captures, so what they record has to be static. The
    // counters are set to 0 below because statics keep their values when the test is repeated in
    // one process.
    static std::atomic<int> powerOns{0}, hostIds{0}, profiles{0};
    static std::atomic<uint64_t> lastHostId{0};
    static std::mutex textMutex;
    static std::string lastMac;
    powerOns = 0;
    hostIds = 0;
    profiles = 0;
    QvSvcPCWIFIDeviceFinder finder;
    const uint16_t port = nettest::freeUdpPort();
    auto power = [](const char*, const char* mac) {
        std::lock_guard l(textMutex);
        lastMac = mac;
        ++powerOns;
    };
#if QV_PCWIFI_FOR_WIFITOOL
    // The finder's own receive and search ports are refused for triggers.
    EXPECT_EQ(finder.setScannerPowerOnNotificationWithPort(recvPort, power), kResultBadArgument);
    EXPECT_EQ(finder.setScannerPowerOnNotificationWithPort(searchPort, power), kResultBadArgument);
    ASSERT_EQ(finder.setScannerPowerOnNotificationWithPort(port, power), 0u);
#else
    auto hostId = [](const char*, const char*, const char*, uint8_t, uint64_t id) {
        lastHostId = id;
        ++hostIds;
    };
    // The finder's own receive port is refused for triggers, and so, in the next call, is a
    // registration without the power-on callback.
    EXPECT_EQ(finder.setScannerPowerOnNotificationWithPort(recvPort, power, nullptr, hostId),
              kResultBadArgument);
    EXPECT_EQ(finder.setScannerPowerOnNotificationWithPort(port, nullptr, nullptr, hostId),
              kResultBadArgument);
    auto profile = [](const char*, const char*) { ++profiles; };
    ASSERT_EQ(finder.setScannerPowerOnNotificationWithPort(port, power, profile, hostId), 0u);
#endif
    finder.startScannerPowerOnNotification();
    // The receiver comes up on its own thread; the bound port shows when a trigger can be sent
    // without getting lost.
    ASSERT_TRUE(eventually([&] { return finder.triggerBoundPort() == port; }));
    NetScannerSim sim({nettest::freeUdpPort(), false});
    Persona scanner;
    scanner.address = "127.0.0.2";
    scanner.mac = {0x02, 0, 0, 0, 0, 0x01};
    sim.addPersona(scanner);
    sim.sendTrigger(0, port, tg(33, 1));
    ASSERT_TRUE(eventually([&] { return powerOns == 1; }));
    clock->advance(0.5);
    // The same trigger half a second later on the test clock. With the further 1.0 s below, the
    // next one comes 1.5 s after the first and so is past the filter.
    sim.sendTrigger(0, port, tg(33, 1));
#if QV_PCWIFI_FOR_WIFITOOL
    ASSERT_TRUE(eventually([&] { return powerOns == 2; })); // the tool's build has no one-second filter
#else
    // A profile trigger behind the repeat shows when the repeat has been handled.
    sim.sendTrigger(0, port, tg(48, 2));
    ASSERT_TRUE(eventually([&] { return profiles == 1; }));
    EXPECT_EQ(powerOns, 1); // a repeat within a second is dropped
#endif
    clock->advance(1.0);
    sim.sendTrigger(0, port, tg(33, 3));
    ASSERT_TRUE(eventually([&] { return powerOns == (kForWiFiTool ? 3 : 2); }));
    {
        std::lock_guard l(textMutex);
        EXPECT_EQ(lastMac, "02:00:00:00:00:01");
    }
#if !QV_PCWIFI_FOR_WIFITOOL
    qv::netsim::Trigger t = tg(35, 4);
    // 258 is 0x0102, so its two low bytes differ; read in the wrong order they would give 513.
    t.hostId = 258;
    sim.sendTrigger(0, port, t);
    ASSERT_TRUE(eventually([&] { return hostIds == 1; }));
    EXPECT_EQ(lastHostId, 258u);
#endif
    finder.stopScannerPowerOnNotification();

    // A port another socket holds exclusively cannot be listened on.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    const uint16_t held = nettest::freeUdpPort();
    a.sin_port = htons(held);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
#if QV_PCWIFI_FOR_WIFITOOL
    EXPECT_EQ(finder.setScannerPowerOnNotificationWithPort(held, power), kResultSendRecvError);
#else
    EXPECT_EQ(finder.setScannerPowerOnNotificationWithPort(held, power, nullptr, nullptr),
              kResultSendRecvError);
#endif
    ::close(fd);
}

// Covers triggers that announce further data: with the data following, with data from another host
// in between, and with none at all.
TEST_F(PCW(Finder), ProfileFollowUpAndItsAbsence) {
    if (kForWiFiTool) GTEST_SKIP() << "the Wi-Fi tool's build has no profile follow-up";
    useManualClock();
    const uint16_t port = nettest::freeUdpPort();
    NetScannerSim sim({nettest::freeUdpPort(), false});
    Persona scanner, stranger;
    scanner.address = "127.0.0.2";
    stranger.address = "127.0.0.3";
    sim.addPersona(scanner);
    sim.addPersona(stranger);
    TriggerLog d;
    QvSvcPCWIFISCTriggerController trig;
    trig.setTriggerResponseDelegate(&d);
    trig.setPortNumber(port);
    // In this mode the receiver starts without a scanner address, which reservation mode refuses.
    trig.setIsScannerPowerOnNotificationTrigger(true);
    ASSERT_TRUE(trig.startRecvTrigger());
    ASSERT_TRUE(eventually([&] { return trig.boundPort() == port; }));
    std::array<uint8_t, 16> id{};
    for (int i = 0; i < 16; ++i)
        id[size_t(i)] = uint8_t(i);
    auto profile = tg(48, 1);
    // Announces 68 bytes to come after the trigger; the event is held back until they arrive or
    // the wait for them ends.
    profile.dataSize = 68;
    profile.followUp = std::pair{uint8_t(2), id};
    sim.sendTrigger(0, port, profile);
    ASSERT_TRUE(eventually([&] { return d.got().size() == 1; }));
    // A follow-up from another host is not this scanner's: the scanner's own, sent after it, counts.
    auto followUpBytes = [](uint8_t mode, uint8_t first) {
        std::vector<uint8_t> f(68, 0);
        f[48] = mode;
        for (int i = 0; i < 16; ++i)
            f[size_t(52 + i)] = uint8_t(first + i);
        return f;
    };
    // Announces the data but has the simulator send none, so the test can choose which host's
    // bytes arrive first.
    auto bare = tg(48, 3);
    bare.dataSize = 68;
    sim.sendTrigger(0, port, bare);
    sim.sendRaw(1, port, followUpBytes(7, 0xA0));
    sim.sendRaw(0, port, followUpBytes(2, 0x10));
    ASSERT_TRUE(eventually([&] { return d.got().size() == 2; }));
    // Without the follow-up the event waits 3 s (on the test clock) and comes without connector.
    auto noFollowUp = tg(33, 2);
    noFollowUp.dataSize = 68;
    sim.sendTrigger(0, port, noFollowUp);
    // The clock stands still here, so the event must still be waiting for its data after this real
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(d.got().size(), 2u);
    // Moving the clock until the event comes also covers a telegram that is read only after a move.
    ASSERT_TRUE(eventually([&] {
        // Here the predicate moves the clock on purpose. One advance might come before the
        // receiver has begun its wait; repeating it on each poll ends the wait whenever it begins.
        clock->advance(3.0);
        return d.got().size() == 3;
    }));
    // The connectors are read directly and not through got(), so the lock is taken here and held
    // to the end of the test.
    std::lock_guard l(d.m);
    EXPECT_EQ(d.connectors[0], "000102030405060708090a0b0c0d0e0f");
    // Starts with 10 and not a0, so the stranger's bytes were passed over though they arrived
    // first.
    EXPECT_EQ(d.connectors[1], "101112131415161718191a1b1c1d1e1f");
    EXPECT_EQ(d.connectors[2], "");
}
