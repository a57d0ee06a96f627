// Reservation, release, keep-alive and events through the facade, against the simulator's TCP
// personas on plain TCP and TLS.
#include "ConnTestSupport.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/PCConnection.h"

#include <QFile>

using namespace conntest;
using namespace qvpcwifi;

namespace {

// These tests take a reservation through its life: a reserve telegram on the application port,
// commands on the control port, events from the trigger socket and the keep-alive, and finally the
// release. Events end up in the shared recorder behind events(), which the tests poll with
// eventually(). A test that sends a trigger first waits until the bound port equals the one
// announced to the scanner, because a datagram sent before that would be lost.
class PCW(Reservation) : public Fixture {};

// One round of the first test. Its table runs three key codes over plain TCP and repeats the first
// of them over TLS.
struct Family {
    uint32_t keyCode;
    bool tls;
};

} // namespace

TEST_F(PCW(Reservation), ReserveCommandAndReleasePerKeyCodeAndTransport) {
    const Family families[] = {
        {kKeyCodeVENS, false}, {kKeyCodeQvNR, false}, {kKeyCodeV2qv, false}, {kKeyCodeVENS, true}};
    int n = 0;
    for (const Family& fam : families) {
        SCOPED_TRACE(testing::Message() << std::hex << fam.keyCode << " tls " << fam.tls);
        Persona p;
        p.keyCode = fam.keyCode;
        p.address = "127.0.0." + std::to_string(2 + n);
        // The increment sits in the second use of n, so the rounds get addresses ending in 2 to 5
        // with matching MAC bytes 0x10 to 0x13, and none meets a pin stored for another round's
        // scanner.
        p.mac[5] = uint8_t(0x10 + n++);
        if (fam.tls) p.productId = "Quvindra Robin  ";
        const int i = addScanner(p, fam.tls);
        makeFacade(fam.tls);
        ASSERT_EQ(reserve(i), 0u);
        EXPECT_TRUE(facade->pcConnection()->isScannerReserved());
        uint8_t page[96] = {};
        uint32_t st = 1;
        EXPECT_EQ(facade->inquiry(0, page, &st), 0u);
        EXPECT_EQ(st, 0u);
        // Bytes 16 to 31 of standard INQUIRY data are the product name, padded with blanks to 16
        // characters and without a closing zero, hence the explicit length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(page + 16), 16), "SIMULATED SCAN  ");
        EXPECT_EQ(facade->releaseScanner(0), 0u);
        EXPECT_FALSE(facade->pcConnection()->isScannerReserved());
        // After the release the facade refuses the command by itself; the scanner is not asked.
        EXPECT_EQ(facade->inquiry(0, page, &st), kResultNotConnected);

        // Every telegram carried the family's key code (the Wi-Fi tool's build always "VENS").
        const uint32_t expected = kForWiFiTool ? kKeyCodeVENS : fam.keyCode;
        const auto app = requests(false);
        // The application port saw the reservation, 0x11, and the release, 0x12, and nothing else.
        // The inquiry went to the control port, so it does not count here.
        ASSERT_EQ(app.size(), 2u);
        EXPECT_EQ(app[0].command(), 0x11u);
        EXPECT_EQ(app[1].command(), 0x12u);
        // Goes through the telegrams of both ports, unlike the two checks above. The key code
        // stands big-endian at byte 4 of each.
        for (const auto& r : sim->tcpReceived()) {
            if (r.persona != i) continue;
            EXPECT_EQ(getBE32(r.bytes.data() + 4), expected);
        }
        if (fam.tls) {
            // The scanner's certificate is pinned to its MAC address on first use.
            QFile pins(TlsPinStore::storePath());
            ASSERT_TRUE(pins.open(QIODevice::ReadOnly));
            const auto fp = sim->certificateFingerprint(i);
            // The store keeps fingerprints as hexadecimal text, so the raw bytes have to be
            // converted before searching the file.
            EXPECT_TRUE(pins.readAll().contains(
                QByteArray(reinterpret_cast<const char*>(fp.data()), int(fp.size())).toHex()));
        }
        sim->clearTcpReceived();
        facade.reset();
        finder.reset();
    }
}

TEST_F(PCW(Reservation), TlsScannerPresentingAnotherCertificateIsRefused) {
    Persona p;
    p.productId = "Quvindra Robin  ";
    const int i = addScanner(p, true);
    // A different fingerprint is stored for this MAC address beforehand, so the simulator's
    // certificate no longer counts as a first meeting and must match what is there.
    TlsPinStore::checkAndPin(macText(sim->persona(i)), QByteArray(32, 'x'));
    makeFacade(true);
    EXPECT_EQ(reserve(i), kResultProcessError); // the greeting never comes: no connection
    // The refusal comes while the link is being set up, so not even the reservation telegram has
    // left the PC.
    EXPECT_TRUE(requests(false).empty());
    // The pins live in a file, so the wrong one has to be removed before another test meets a
    // scanner with this MAC address.
    TlsPinStore::forget(macText(sim->persona(i)));
}

TEST_F(PCW(Reservation), ReserveStatusesMapToResults) {
    const int i = addScanner();
    makeFacade();
    // The last row uses 1, a status outside the negative ones listed, to show that an unknown
    // number counts as a scanner error. Only 0 means reserved.
    const std::pair<int32_t, uint32_t> table[] = {
        {-1, kResultWrongParameter},  {-2, kResultWrongPasswordOpt}, {-3, kResultWrongPassword},
        {-4, kResultAlreadyOccupied}, {-5, kResultWrongVersionIF},   {-6, kResultUnRegHostId},
        {-7, kResultWrongHostId},     {-8, kResultScannerError},     {1, kResultScannerError}};
    for (const auto& [status, result] : table) {
        SCOPED_TRACE(status);
        // One facade serves all rows, so the loop also shows that a refusal leaves it able to
        // reserve again.
        auto tcp = sim->persona(i).tcp;
        tcp.reserveStatus = status;
        sim->setTcp(i, tcp);
        EXPECT_EQ(reserve(i), result);
        EXPECT_FALSE(facade->pcConnection()->isScannerReserved());
        uint32_t st;
        uint8_t page[96];
        EXPECT_EQ(facade->inquiry(0, page, &st), kResultNotConnected);
    }
    // A reply under another key code belongs to no reservation of ours.
    auto tcp = sim->persona(i).tcp;
    // The status is back to 0, which means success, so the foreign key code alone has to cause the
    // refusal.
    tcp.reserveStatus = 0;
    tcp.faults.foreignKeyCode = true;
    sim->setTcp(i, tcp);
    EXPECT_EQ(reserve(i), kResultScannerError);
    // A refused reservation sends no release, and opened no control connection.
    for (const auto& r : requests(false))
        EXPECT_EQ(r.command(), 0x11u);
    EXPECT_EQ(sim->connectionsAccepted(i, true), 0);
}

TEST_F(PCW(Reservation), PasswordRules) {
    Persona p;
    p.password = true;
    const int i = addScanner(p);
    makeFacade();
    // Required but empty: refused before any connection.
    EXPECT_EQ(reserve(i, QString()), kResultWrongPasswordOpt);
    // A character the one-byte scramble cannot carry is refused, never sent cut.
    EXPECT_EQ(reserve(i, QString::fromUtf8("pass\u0100")), kResultWrongPassword);
    // Covers both refusals above. U+0100 is the first character that needs more than eight bits;
    // cut to one byte it would become 0, and a different password would be tried.
    EXPECT_EQ(sim->connectionsAccepted(i, false), 0);

    // A yen sign travels as a backslash.
    ASSERT_EQ(reserve(i, QString::fromUtf8("a\u00A5b")), 0u);
    const auto app = requests(false);
    ASSERT_FALSE(app.empty());
    // The expected text is built from the three characters a, backslash and b. U+00A5 would fit
    // into one byte, so the replacement is a rule of its own and not a matter of size.
    const QByteArray digits = QvSvcPCWIFITelReserveScanner::codeQueltCipher("a\\b")->toUtf8();
    // The scrambled password starts at byte 52 of the reservation telegram.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(app[0].bytes.data() + 52), digits.size()), digits);
}

TEST_F(PCW(Reservation), ControlGreetingsBusyNineTimesThenConnectedTenTimesRefused) {
    const int i = addScanner();
    makeFacade();
    ASSERT_EQ(reserve(i), 0u);
    // The Wi-Fi tool's build tries the control port once while reserving.
    const int base = kForWiFiTool ? 1 : 0;
    ASSERT_TRUE(eventually([&] { return sim->connectionsAccepted(i, true) == base; }));
    auto tcp = sim->persona(i).tcp;
    tcp.busyGreetings = 9;
    sim->setTcp(i, tcp);
    uint8_t page[96];
    uint32_t st;
    EXPECT_EQ(facade->inquiry(0, page, &st), 0u);
    // Nine busy greetings and the one that lets the PC in make ten connections for a single
    // inquiry.
    EXPECT_EQ(sim->connectionsAccepted(i, true), base + 10);

    uint32_t jobStatus;
    // Without closing, the next inquiry would use the open connection and meet no greeting at all.
    // The result is left unchecked because only that effect matters.
    facade->endJob(&jobStatus); // closes the control connection
    tcp.busyGreetings = 10;
    sim->setTcp(i, tcp);
    EXPECT_EQ(facade->inquiry(0, page, &st), kResultConnectionError);
    EXPECT_EQ(st, 0xFFFFFFFFu);
    // Ten more attempts were made and no eleventh: the command gives up after the tenth busy
    // greeting. Together with the first ten that makes 20 above the base.
    EXPECT_EQ(sim->connectionsAccepted(i, true), base + 20);
}

TEST_F(PCW(Reservation), ArgumentChecksAndNoConnection) {
    // A facade without finder or reservation shows the order of the checks. A bad argument is
    // reported as such even with no connection, and kResultNotConnected comes only for arguments
    // that passed.
    QvSvcPCWIFIFrmwk bare;
    const QVariantMap d{{"KeyCode", 1}};
    uint8_t buf[144];
    uint32_t st;
#if QV_PCWIFI_FOR_WIFITOOL
    EXPECT_EQ(bare.reserveScanner(&d, "", 0, recordEvent, 0), kResultNoDeviceFinder);
#else
    EXPECT_EQ(bare.reserveScanner(&d, "", 0, recordEvent, 0, 0), kResultNoDeviceFinder);
    // 0xF003 fails on the argument itself, while 0xF010 in the next call is accepted and gets as
    // far as the missing connection. The two maintenanceInfo calls below form the same pair.
    EXPECT_EQ(bare.errorDisplay(0xF003, 0, false, &st), kResultBadArgument);
    EXPECT_EQ(bare.errorDisplay(0xF010, 0, false, &st), kResultNotConnected);
    EXPECT_EQ(bare.maintenanceInfo(5, 0, 0, 0, 0, buf, &st), kResultBadArgument);
    EXPECT_EQ(bare.maintenanceInfo(0x2A, 0, 0, 0, 0, buf, &st), kResultNotConnected);
    _QvSvcPCWIFI_RecvDataInSetupProfileInfo* none = nullptr;
    EXPECT_EQ(bare.setupProfileInfo(14, nullptr, 0, none), kResultBadArgument);
#endif
    EXPECT_EQ(bare.inquiry(1, buf, &st), kResultBadArgument);
    // Page 0xF0 is known, so only the missing connection stops it. It has a larger buffer than
    // page 0, 144 bytes against 96.
    EXPECT_EQ(bare.inquiry(0xF0, buf, &st), kResultNotConnected);
    EXPECT_EQ(bare.getImageInfo(0x82, buf, &st), kResultBadArgument);

    // A PC without a LAN address reserves nothing and makes no PC connection.
    const int i = addScanner();
    makeFacade();
    nettest::injectNoNetwork();
    EXPECT_EQ(reserve(i), kResultNoLanAddress);
    // The connection object does not exist until a reservation gets past the address check, so
    // pcConnection() may return null and has to be tested before use.
    EXPECT_EQ(facade->pcConnection(), nullptr);
    // A key code 0 is refused without traffic.
    nettest::injectPc();
    QVariantMap zero = info(i);
    // The rest of the device information stays valid, so the key code alone is what gets refused.
    zero["KeyCode"] = 0;
#if QV_PCWIFI_FOR_WIFITOOL
    // This build puts "VENS" into its telegrams whatever key code the scanner has, so here the
    // whole map is emptied to make it unusable.
    zero.clear();
    EXPECT_EQ(facade->reserveScanner(&zero, "", 0, recordEvent, 0), kResultBadArgument);
#else
    EXPECT_EQ(facade->reserveScanner(&zero, "", 0, recordEvent, 0, 0), kResultBadArgument);
    // The global key code must stay 0 after a refusal, since replies are compared with it.
    EXPECT_EQ(g_connectKeyCode.load(), 0u);
#endif
    EXPECT_EQ(sim->connectionsAccepted(i, false), 0);
}

namespace {

// The reason only matters to the force release, command 17, and is 0 for the others. Within a test
// each trigger to the same receiver gets a sequence number of its own.
qv::netsim::Trigger trigger(uint32_t command, uint8_t sequence, uint8_t reason = 0) {
    qv::netsim::Trigger t;
    t.command = command;
    t.sequence = sequence;
    t.releaseReason = reason;
    return t;
}

} // namespace

TEST_F(PCW(Reservation), TriggerEventsReachTheCallbackOnTheMainThread) {
    const int i = addScanner();
    makeFacade();
    ASSERT_EQ(reserve(i), 0u);
    const uint16_t port = sim->announcedTriggerPort(i);
    ASSERT_NE(port, 0);
    // The socket is bound on the receive thread, which may happen after reserve has returned. A
    // trigger sent too early would find no receiver, and a datagram is not repeated.
    ASSERT_TRUE(eventually([&] { return facade->pcConnection()->triggerBoundPort() == port; }));
    sim->sendTrigger(i, port, trigger(1, 1));
    sim->sendTrigger(i, port, trigger(32, 2));
    ASSERT_TRUE(eventually([&] { return events().got().size() == 2; }));
    // Command 1 is reported as event 1 and command 32 as event 8, in the order they were sent.
    EXPECT_EQ(events().got(), (std::vector<int32_t>{1, 8}));
    EXPECT_TRUE(events().allOnMain);
    EXPECT_TRUE(facade->pcConnection()->isScannerReserved());

    // Power down: everything stops first, then event 2.
    sim->sendTrigger(i, port, trigger(16, 3));
    ASSERT_TRUE(eventually([&] { return events().got().size() == 3; }));
    EXPECT_EQ(events().got().back(), 2);
    // The power-down trigger ended the reservation without a call to releaseScanner.
    EXPECT_FALSE(facade->pcConnection()->isScannerReserved());
}

TEST_F(PCW(Reservation), ForceReleaseStopsByProductAndKeyCode) {
    // The event and stillReserved fields are what must follow from the others. Reason 9 is outside
    // 0 to 3 and gives event 7, where the reservation ends only for the first product with
    // kKeyCodeVENS, or in the Wi-Fi tool's build. Reasons 1 and 3 give events 4 and 6 and end it.
    struct Case {
        uint32_t keyCode;
        const char* product;
        uint8_t reason;
        int32_t event;
        bool stillReserved;
    };
    // Release reasons 0 to 3 give the trigger values 0x10011, 0x20011, 0x100011 and 0x110011, any
    // other reason the plain 17.
    const Case cases[] = {
        {kKeyCodeVENS, "Quvindra Robin  ", 9, 7, false},
        {kKeyCodeVENS, "Quvindra Plover ", 9, 7, !kForWiFiTool},
        {kKeyCodeV2qv, "Quvindra Robin  ", 9, 7, !kForWiFiTool},
        {kKeyCodeVENS, "Quvindra Robin  ", 1, 4, false},
        {kKeyCodeVENS, "Quvindra Robin  ", 3, 6, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The Wi-Fi tool's build speaks the first interface generation only.
        if (kForWiFiTool && c.keyCode != kKeyCodeVENS) continue;
        Persona p;
        p.keyCode = c.keyCode;
        p.productId = c.product;
        p.address = "127.0.0." + std::to_string(2 + n++);
        const int i = addScanner(p);
        makeFacade();
        {
            // The recorder outlives the rounds, so without clearing it front() below would return
            // the event of the previous one. The lock is needed because callbacks write to the
            // same list.
            std::lock_guard l(events().m);
            events().events.clear();
        }
        ASSERT_EQ(reserve(i), 0u);
        const uint16_t port = sim->announcedTriggerPort(i);
        ASSERT_TRUE(eventually([&] { return facade->pcConnection()->triggerBoundPort() == port; }));
        // Serves only the failure message: reason 1 shows as 20011 and reason 9 as 11, both in
        // hexadecimal.
        const uint32_t value = QvSvcPCWIFITelScannerTrigger::releaseValue(c.reason);
        sim->sendTrigger(i, port, trigger(17, 1, c.reason));
        ASSERT_TRUE(eventually([&] { return !events().got().empty(); }));
        EXPECT_EQ(events().got().front(), c.event) << std::hex << value;
        EXPECT_EQ(facade->pcConnection()->isScannerReserved(), c.stillReserved);
        // Ends the reservation in the rounds that kept it. Where the trigger has already ended it
        // there is nothing to expect, so the result is not checked.
        facade->releaseScanner(0);
        facade.reset();
        finder.reset();
    }
}

TEST_F(PCW(Reservation), TriggerAfterReleaseHasNoEffect) {
    const int i = addScanner();
    makeFacade();
    ASSERT_EQ(reserve(i), 0u);
    const uint16_t port = sim->announcedTriggerPort(i);
    ASSERT_TRUE(eventually([&] { return facade->pcConnection()->triggerBoundPort() == port; }));
    ASSERT_EQ(facade->releaseScanner(0), 0u);
    sim->sendTrigger(i, port, trigger(1, 1));
    // That nothing arrives cannot be waited for as a condition, so a fixed time is given instead.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Runs whatever is queued for the main thread. Without it a wrongly delivered event would sit
    // in the queue and the check below would pass regardless.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events().got().empty());
}

TEST_F(PCW(Reservation), FacadeDestroyedFromItsOwnCallback) {
    const int i = addScanner();
    makeFacade();
    ASSERT_EQ(reserve(i), 0u);
    const uint16_t port = sim->announcedTriggerPort(i);
    ASSERT_TRUE(eventually([&] { return facade->pcConnection()->triggerBoundPort() == port; }));
    // Ownership moves to the recorder, which deletes the facade from inside the event callback.
    // From here on the facade pointer is null and must not be used in this test.
    events().deleteInside = facade.release();
    sim->sendTrigger(i, port, trigger(1, 1));
    // Both conditions are needed: the event has been recorded, and the recorder has cleared its
    // pointer after taking the facade.
    ASSERT_TRUE(eventually([&] { return events().deleteInside == nullptr && !events().got().empty(); }));
    // The reservation was released on the way out.
    ASSERT_TRUE(eventually([&] {
        for (const auto& r : requests(false))
            if (r.command() == 0x12) return true;
        return false;
    }));
}

TEST_F(PCW(Reservation), KeepAliveStartsAfterTheTriggerSocketAndASilentScannerIsLost) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    const int i = addScanner();
    makeFacade();
    constexpr uint8_t interval = 10;
    ASSERT_EQ(reserve(i, QString(), interval), 0u);
    EXPECT_EQ(facade->pcConnection()->getKeepAliveInterval(), interval);
    // Counts the keep-alives the simulator has received so far, so that the answered phase can be
    // shown to have made several passes.
    auto keepAlives = [&] {
        int k = 0;
        for (const auto& r : sim->received())
            if (r.keepAlive()) ++k;
        return k;
    };
    // Answered keep-alive: several passes and no event.
    ASSERT_TRUE(eventually([&] { return finder->getSearchDeviceSend()->isKeepingAlive(); }));
    // Eighty steps of half a second are 40 seconds on the clock, enough for more than three passes
    // at an interval of 10. The short real sleep lets the sending and receiving threads keep up
    // with it.
    for (int step = 0; step < 80; ++step) {
        clock->advance(0.5);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        QCoreApplication::processEvents();
    }
    ASSERT_GT(keepAlives(), 3);
    EXPECT_TRUE(events().got().empty());

    // Silent: lost within two passes after the last answer, reported once as event 10.
    qv::netsim::Faults silent;
    silent.keepAliveSilent = true;
    sim->setFaults(i, silent);
    const double silentSince = clock->now();
    // Allows 45 seconds on the clock, more than the limit of 23 checked below, so a late report
    // fails on its time and a missing one still ends the loop.
    while (events().got().empty() && clock->now() - silentSince < 3 * (interval + 5)) {
        clock->advance(0.5);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(events().got(), std::vector<int32_t>{10});
    // Two passes of interval plus one second and one second of slack: 2 * 11 + 1 = 23 seconds.
    EXPECT_LE(clock->now() - silentSince, 2.0 * (interval + 1) + 1);
    EXPECT_FALSE(facade->pcConnection()->isScannerReserved());
    EXPECT_FALSE(finder->getSearchDeviceSend()->isKeepingAlive());
}

TEST_F(PCW(Reservation), KeepAliveCheckLimitIsIntervalPlusFour) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    QvSvcPCWIFIPCConnection pc;
    EXPECT_FALSE(pc.checkScannerExistWithInterval(34)); // never answered
    pc.notificationScannerKeepAlive();
    // For an interval of 30 the limit is 34. Exactly 34 seconds after the last answer the scanner
    // still counts as present; one millisecond more and it is lost.
    clock->advance(34);
    EXPECT_TRUE(pc.checkScannerExistWithInterval(34));
    clock->advance(0.001);
    EXPECT_FALSE(pc.checkScannerExistWithInterval(34));
    QvSvcPCWIFIDefaults::setOverrides({{keys::kNotKeepAliveNGCheckDebug, true}});
    // With the override set, even a new connection that has never heard from its scanner passes
    // the check.
    EXPECT_TRUE(QvSvcPCWIFIPCConnection().checkScannerExistWithInterval(1));
}

TEST_F(PCW(Reservation), ReleaseEndsACommandBlockedInAReceive) {
    const int i = addScanner();
    makeFacade();
    ASSERT_EQ(reserve(i), 0u);
    qv::netsim::StreamFaults stall;
    stall.stall = true;
    sim->setStreamFaults(i, stall);
    std::atomic<uint32_t> result{1};
    std::atomic<bool> done{false};
    std::thread t([&] {
        _QvSvcPCWIFI_recvDataInGetHardwareStatus hw{};
        uint32_t st;
#if QV_PCWIFI_FOR_WIFITOOL
        result = facade->getHardwareStatus(&hw, &st);
#else
        result = facade->getHardwareStatus(&hw, &st, true); // would wait 120 s
#endif
        done = true;
    });
    // The request has reached the scanner, so the command is now past sending and waits for a
    // reply that the stall holds back.
    ASSERT_TRUE(eventually([&] { return !requests(true).empty(); }));
    // The release has an exchange of its own with the scanner, which a peer that still stalls
    // would hold up as well.
    sim->setStreamFaults(i, {});
    facade->releaseScanner(0);
    // Well before the command's own time-out.
    EXPECT_TRUE(eventually([&] { return done.load(); }));
    t.join();
    // The interrupted command ends as a failed receive, not as a success and not with the 1 that
    // result started with.
    EXPECT_EQ(result, kResultSendRecvError);
}

namespace {
// Deletes the controller from inside its own callback, which runs on the controller's receive
// thread. The exchange hands out the pointer once, so a further trigger would delete null, which
// does nothing.
struct DeletingDelegate : QvSvcPCWIFISCTriggerControllerDelegate {
    std::atomic<QvSvcPCWIFISCTriggerController*> owner{nullptr};
    std::atomic<int> calls{0};
    std::atomic<bool> ownerDone{false}; // the test thread touches the owner no more
    void recvTrigger(uint32_t) override {
        // Waits until the test thread has finished with the controller. The acquire pairs with the
        // release store in the test, so everything that thread did with the object comes before
        // the delete.
        while (!ownerDone.load(std::memory_order_acquire))
            std::this_thread::yield();
        // Counted before the delete, so calls == 1 tells the test that the callback has begun, not
        // that the controller is gone.
        ++calls;
        delete owner.exchange(nullptr);
    }
    void recvScannerPowerOnTrigger(const uint8_t*, const QString&, uint8_t, uint32_t) override {}
    void scannerTriggerControllerNetworkError() override {}
};
} // namespace

TEST_F(PCW(Reservation), TriggerReceiverDestroyedFromItsOwnCallbackIsJoinedLater) {
    const int i = addScanner();
    DeletingDelegate d;
    auto* trig = new QvSvcPCWIFISCTriggerController;
    d.owner = trig;
    // Delegate, port and address are set before the start, because from then on the receive thread
    // may use them.
    trig->setTriggerResponseDelegate(&d);
    trig->setPortNumber(nettest::freeUdpPort());
    trig->setIpAddress(QString::fromStdString(sim->persona(i).address));
    ASSERT_TRUE(trig->startRecvTrigger());
    ASSERT_TRUE(eventually([&] { return trig->boundPort() != 0; }));
    // The port is copied while the controller certainly exists. Once ownerDone is set the next
    // trigger may destroy it, and trig must not be touched again.
    const uint16_t port = trig->boundPort();
    d.ownerDone.store(true, std::memory_order_release);
    sim->sendTrigger(i, port, trigger(1, 1));
    ASSERT_TRUE(eventually([&] { return d.calls == 1; }));
    // Its thread is neither detached nor lost: the next stop elsewhere joins it.
    EXPECT_TRUE(eventually([&] { return QvSvcPCWIFISCTriggerController::reapStoppedThreads() == 0; }));
}

#if !QV_PCWIFI_FOR_WIFITOOL
TEST_F(PCW(Reservation), ReservationTelegramAndReleaseWithinTheReservation) {
    const int i = addScanner();
    makeFacade();
    QVariantMap d = info(i);
    EXPECT_EQ(facade->reserveScannerOnly(&d, QString(), 10, 0, 0),
              kResultNotConnected); // no PC connection yet
    ASSERT_EQ(reserve(i), 0u);
    uint32_t port = 0;
    ASSERT_EQ(facade->getTriggerPort(&port), 0u);
    // The port the facade reports has to be the one the reservation announced, since that is where
    // the scanner sends its triggers.
    EXPECT_EQ(port, sim->announcedTriggerPort(i));
    EXPECT_EQ(facade->getTriggerPort(nullptr), kResultBadArgument);

    // Any model but one sends the 384-byte form inside the reservation; a refusal keeps it.
    sim->clearTcpReceived();
    ASSERT_EQ(facade->reserveScannerOnly(&d, QString(), 10, 0, 0), 0u);
    ASSERT_EQ(requests(false).size(), 1u);
    EXPECT_EQ(requests(false)[0].bytes.size(), 384u);
    auto tcp = sim->persona(i).tcp;
    tcp.reserveStatus = -3;
    sim->setTcp(i, tcp);
    EXPECT_EQ(facade->reserveScannerOnly(&d, QString(), 10, 0, 0), kResultWrongPassword);
    // Here the refusal answers a repeated telegram within a running reservation, so the
    // reservation stays, unlike a first reserve that is refused.
    EXPECT_TRUE(facade->pcConnection()->isScannerReserved());
    d["ProductID"] = "Quvindra Plover ";
    sim->clearTcpReceived();
    // The scanner still answers -3, so the result is not looked at. Only the size of the telegram
    // counts: 128 bytes for this product against 384 before.
    facade->reserveScannerOnly(&d, QString(), 10, 0, 0);
    EXPECT_EQ(requests(false).at(0).bytes.size(), 128u);

    // Releasing only sends the release and keeps the reservation.
    sim->clearTcpReceived();
    EXPECT_EQ(facade->releaseScannerOnly(0), 0u);
    EXPECT_EQ(requests(false).at(0).command(), 0x12u);
    // A full release would have cleared this state, so the flag tells the two calls apart.
    EXPECT_TRUE(facade->pcConnection()->isScannerReserved());
}
#endif

TEST_F(PCW(Reservation), ReleaseOnTheMainThreadNeverWaitsForAnEventBeingReported) {
    const int i = addScanner();
    makeFacade();
    ASSERT_EQ(reserve(i), 0u);
    const uint16_t port = sim->announcedTriggerPort(i);
    ASSERT_TRUE(eventually([&] { return facade->pcConnection()->triggerBoundPort() == port; }));
    // The event is reported while the main thread is busy releasing: the receive thread hands it on
    // and goes on, the release joins it, and the event, no longer wanted, is dropped.
    for (uint8_t seq = 1; seq <= 5; ++seq)
        sim->sendTrigger(i, port, trigger(1, seq));
    // Gives the receive thread time to take the triggers and queue their events. The main thread
    // runs no event loop meanwhile, so they stay queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // If the receive thread waited for the main thread to take an event, this call would hang: the
    // release waits for that thread to end while the thread waits for the release.
    EXPECT_EQ(facade->releaseScanner(0), 0u);
    // Gives queued events their chance to run; an event that still got through after the release
    // would be recorded and fail the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events().got().empty());
}

namespace {
// Records which port was bound at the moment status 12 came; the other notifications are ignored.
// The test has to set pc before connecting, because the callback reads it without a check.
struct StatusWatcher : QvSvcPCWIFIPCConnectionDelegate {
    QvSvcPCWIFIPCConnection* pc = nullptr;
    std::atomic<int> ready{0};
    std::atomic<uint16_t> boundAtReady{0};
    void didConnectStatusChanged(int status) override {
        if (status != 12) return;
        // The port is stored before the counter goes up, so a test that sees ready at 1 reads the
        // port belonging to that notification.
        boundAtReady = pc->triggerBoundPort();
        ++ready;
    }
    void triggerStatusChanged(int32_t) override {}
    void scannerTriggerControllerNetworkError() override {}
    void scannerTriggerControllerHostInfoChanged(const uint8_t*, const QString&, uint8_t, int32_t) override {}
    void keepAliveScannerNGNotification() override {}
};
} // namespace

TEST_F(PCW(Reservation), StatusTwelveComesOnceTheTriggerSocketIsBound) {
    const int i = addScanner();
    QvSvcPCWIFIPCConnection pc;
    StatusWatcher watcher;
    watcher.pc = &pc;
    // The delegate has to be in place before connecting, or status 12 could pass unseen.
    pc.setPcConnectionDelegate(&watcher);
    ASSERT_EQ(pc.connectWithDeviceInfo(info(i), QString(), 0, 0, 0), 0u);
    EXPECT_EQ(pc.getKeepAliveInterval(), 30); // 0 asks for the default
    ASSERT_TRUE(eventually([&] { return watcher.ready == 1; }));
    // Had the status come before the bind, the recorded port would not match the one announced to
    // the scanner.
    EXPECT_EQ(watcher.boundAtReady.load(), sim->announcedTriggerPort(i));
    EXPECT_EQ(pc.disconnectScanner(0), 0u);
    EXPECT_EQ(pc.disconnectScanner(0), 0u); // not reserved: nothing sent
    // Both disconnects returned 0, so only the recorded telegrams can show that the second one
    // sent nothing.
    size_t releases = 0;
    for (const auto& r : requests(false))
        releases += r.command() == 0x12;
    EXPECT_EQ(releases, 1u);
}
