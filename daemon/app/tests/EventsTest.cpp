/*
 * Follows internal events from the posting functions, through the main-thread queue, to the
 * observers of the notification center. An event is named by a four-character code or by its text,
 * and a table links the two and decides which posting function accepts it. Worker threads post,
 * the test then drains the queue on the main thread, and the observers' records in received are
 * compared. Start requests also carry a handle to their device, which must stop resolving once
 * that device is destroyed.
 */
#include "DeviceHandles.h"
#include "InternalEvents.h"
#include "MainThreadQueue.h"
#include "QVScanController.h"

#include "qv/device/QVDevCtl.h"
#include "qv/device/QVTouchPanelHost.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qv::resident;
using qv::testing::waitUntil;

namespace {

// A copy of what an observer got, so a test can examine it after the callback has ended, together
// with the thread it ran on.
struct Received {
    QString name;
    QVariantMap userInfo;
    bool onMainThread;
};

// Fixture that installs a sender and records the notifications its observers get. A test calls
// observe first, then posts, then drains before reading received.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs events left over from an earlier test before the sender and observers are in place,
        // so they cannot be counted here.
        QCoreApplication::processEvents();
        g_pMainController = &sender_;
    }
    void TearDown() override {
        // The observers capture this, so they must be removed before the fixture is destroyed; a
        // later notification would otherwise use a dead object.
        for (auto t : tokens_)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
        g_pMainController = nullptr;
    }
    void observe(const QString& name) {
        tokens_.push_back(qv::NotificationCenter::defaultCenter().addObserver(
            name, &sender_, [this](const qv::Notification& n) {
                // received has no lock. Tests therefore read it after draining, or after a call
                // that returns once the observer has run.
                received.push_back({n.name, n.userInfo, QThread::currentThread() == qApp->thread()});
            }));
    }
    // Waits until no notification is pending, then runs the event loop once more for what Qt still
    // holds. It belongs on the main thread, because processEvents handles the events of the
    // calling thread.
    void drain() {
        waitUntil([] { return pendingMainThreadNotifications() == 0; });
        QCoreApplication::processEvents();
    }
    // Only the address matters: it identifies the sender in the observers and in
    // g_pMainController.
    int sender_ = 0;
    std::vector<qv::ObserverToken> tokens_;
    std::vector<Received> received;
};

// A device object that is open, as after a connection.
class OpenDevice : public qv::device::QVDevCtl {
public:
    using QVDevCtl::QVDevCtl;
    // Sets the protected flag that the start requests test, so no hardware has to be opened.
    void open() { m_bDeviceOpened = true; }
};

} // namespace

TEST(InternalEventTable, NamesMapBackToTheirCodes) {
    for (const QString& name : internalEventNames()) {
        const int code = GetCommandIDFromNotificationName(name);
        // Zero is the answer for an unknown name, so no event in the table may have it as its
        // code.
        EXPECT_NE(code, 0) << name.toStdString();
        EXPECT_EQ(notificationNameForCode(uint32_t(code)), name);
    }
    EXPECT_EQ(internalEventNames().size(), 60);
    // The code packs the characters with the first in the highest byte: 0x64 'd', 0x63 'c', 0x6F
    // 'o', 0x63 'c' make dcoc.
    EXPECT_EQ(GetCommandIDFromNotificationName("Device Change Occupy"), int(0x64636F63));
    EXPECT_EQ(GetCommandIDFromNotificationName("AddDeviceByController"), int(fourCharCode("Adbc")));
    // Matching is exact: another letter case or a trailing space is enough to make a name unknown.
    for (const char* other : {"Refresh Wifi Item", "devchange", "DEVCHANGE", "", "DevChange "})
        EXPECT_EQ(GetCommandIDFromNotificationName(other), 0) << other;
}

TEST_F(EventsTest, EachPostingFunctionAcceptsOnlyItsColumn) {
    observe("");
    const QVariantMap info{{"k", 1}};
    // The result -50 means that the event is unknown or does not fit this function. dcoc needs
    // user information, so the plain form refuses it, and the other form refuses it too when the
    // pointer is null.
    EXPECT_EQ(SendNotificationQueueToMonitor(int(fourCharCode("dcoc")), 2), -50); // user-information only
    EXPECT_EQ(SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("sccl")), 2, &info),
              -50); // plain only
    EXPECT_EQ(SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("dcoc")), 2, nullptr), -50);
    EXPECT_EQ(SendNotificationQueueToMonitor(int(fourCharCode("vofs")), 2), -50); // observed only
    EXPECT_EQ(SendNotificationQueueToMonitor(0x12345678, 2), -50);
    // This call returns 0 although no notification arrives, so its result does not prove delivery.
    EXPECT_EQ(SendNotificationQueueToMonitorNoCoalescing("DevChange", &info), 0);
    drain();
    EXPECT_TRUE(received.empty());
    // deas is accepted by both functions. The two deliveries also show that the observer works, so
    // the empty list above really means that nothing was delivered.
    EXPECT_EQ(SendNotificationQueueToMonitor(int(fourCharCode("deas")), 2), 0); // both columns
    EXPECT_EQ(SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("deas")), 2, &info), 0);
    drain();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].name, "DevSleep");
    EXPECT_EQ(received[1].userInfo, info);
}

TEST_F(EventsTest, WorkerPostsLandOnTheMainThreadCoalescedOnlyWithoutUserInformation) {
    observe("DevChange");
    observe("Device Change Occupy");
    const QVariantMap connect{{"DeviceChange_IsDeviceConnect", true}};
    const QVariantMap leave{{"DeviceChange_IsDeviceConnect", false}};
    // The main thread is blocked in join while the worker posts, so all four events are waiting
    // together and the merging does not depend on timing.
    std::thread worker([&] {
        SendNotificationQueueToMonitor(int(fourCharCode("dvcg")), 2);
        SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("dcoc")), 2, &connect);
        SendNotificationQueueToMonitor(int(fourCharCode("dvcg")), 2);
        SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("dcoc")), 2, &leave);
    });
    worker.join();
    EXPECT_TRUE(received.empty()); // nothing runs before the main loop
    drain();
    // Four posts give three deliveries. The two plain dvcg posts merge into one, which keeps the
    // place of the first, ahead of both dcoc events. Merging those would lose either the
    // connection or the disconnection.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].name, "DevChange");
    EXPECT_EQ(received[1].userInfo, connect);
    EXPECT_EQ(received[2].userInfo, leave); // connect then disconnect: both reach the handler
    for (const Received& r : received)
        EXPECT_TRUE(r.onMainThread);
}

TEST_F(EventsTest, NoCoalescingFormAndPostNow) {
    observe("ScanCancel");
    const qv::Notification n{"ScanCancel", &sender_, {}};
    // The notification is identical in both posts, so two deliveries can come only from the form
    // that does not merge.
    std::thread worker([&] {
        enqueueNotificationOnMainThreadNoCoalescing(n, kPostASAP);
        enqueueNotificationOnMainThreadNoCoalescing(n, kPostASAP);
    });
    worker.join();
    drain();
    EXPECT_EQ(received.size(), 2u);

    received.clear();
    // Atomic because the worker writes them while the main thread polls. returned is set last, so
    // once it is true the count has been stored.
    std::atomic<bool> returned{false};
    std::atomic<size_t> seenOnReturn{0};
    std::thread now([&] {
        enqueueNotificationOnMainThread(n, kPostNow);
        seenOnReturn = received.size();
        returned = true;
    });
    // The wait must come before join: joining first would block the main thread, on which the
    // observer has to run, while the worker waits for that observer.
    ASSERT_TRUE(waitUntil([&] { return returned.load(); }));
    now.join();
    EXPECT_EQ(seenOnReturn.load(), 1u); // the observer had run when the call returned
}

TEST_F(EventsTest, DeviceErrorEventsCarryTheirCode) {
    observe("");
    // These two codes are accepted with 0 but raise no event, so a caller cannot tell from the
    // result whether observers were told.
    EXPECT_EQ(SendNotificationErrorCodeToMonitor(0xD00400A7, 0), 0);
    EXPECT_EQ(SendNotificationErrorCodeToMonitor(0xD00400A2, 1), 0);
    drain();
    EXPECT_TRUE(received.empty());
    SendNotificationErrorCodeToMonitor(0xD0010002, 1);
    SendNotificationErrorCodeToMonitor(0xD00400A0, 1);
    SendNotificationErrorCodeToMonitor(0xD00400CC, 1);
    drain();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].name, "MultiDeviceConnect");
    EXPECT_EQ(received[1].name, "DeviceTimeOut");
    EXPECT_EQ(received[2].name, "DeviceIsUsed");
    // Read as 64 bits because the code is above the signed 32-bit range: 0xD00400CC must arrive as
    // 3489923276, not as a negative number.
    EXPECT_EQ(received[2].userInfo.value("Error Code Keystring").toLongLong(), 0xD00400CCLL);
}

TEST_F(EventsTest, StartRequestsNameTheirDeviceOnlyWhileItLives) {
    QVScanController scan(nullptr);
    observe("");
    auto device = std::make_unique<OpenDevice>(&scan);
    // A closed device and a null one get the same error, and neither adds an event to the six
    // expected below.
    EXPECT_EQ(scan.scanClick(device.get()), 0xF0000001u) << "not open";
    EXPECT_EQ(scan.scanClick(nullptr), 0xF0000001u);
    device->open();
    // The requests come from a second thread, so the checks below also prove that they are moved
    // to the main thread. The device stays alive throughout, since it is reset only after join.
    std::thread button([&] {
        EXPECT_EQ(scan.scanClick(device.get()), 0u);
        EXPECT_EQ(scan.scanClickForAutoFeed(device.get()), 0u);
        EXPECT_EQ(scan.scanClickFromPageMekuri(device.get()), 0u);
        scan.scanEnd(device.get());
        scan.scanEndNormalScan(device.get());
        scan.scanCancel(device.get());
    });
    button.join();
    drain();
    // One name per call, in the order of the calls; the comparison below goes by position.
    const QStringList names = {"ScanClick",          "FinchSeriesContinueScan",   "Osprey mekuri scan",
                               "FALCON Finish Scan", "FALCON Finish Scan Normal", "FALCON Cancel Scan"};
    ASSERT_EQ(received.size(), size_t(names.size()));
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].name, names[int(i)]);
        EXPECT_TRUE(received[i].onMainThread);
        // The device is looked up from the notification's handle, and this works while the device
        // exists.
        EXPECT_EQ(QVScanController::deviceOfNotification(received[i].userInfo), device.get());
    }
    // The device goes before its notification is read: the notification names nothing, and a new
    // device (perhaps at the same address) never answers to the old handle.
    const QVariantMap stale = received[0].userInfo;
    device.reset();
    EXPECT_EQ(QVScanController::deviceOfNotification(stale), nullptr);
    // The allocator may reuse the freed address. The old handle must still find nothing, which a
    // lookup by raw address could not ensure.
    auto next = std::make_unique<OpenDevice>(&scan);
    next->open();
    EXPECT_EQ(QVScanController::deviceOfNotification(stale), nullptr);
    EXPECT_NE(deviceHandleOf(next.get()), stale.value("Device Pointer").toULongLong());
    // Text that is not a number must be treated as an unknown handle and give null, not an
    // arbitrary device.
    EXPECT_EQ(QVScanController::deviceOfNotification({{"Device Pointer", "garbage"}}), nullptr);
    EXPECT_EQ(QVScanController::deviceOfNotification({}), nullptr);
}

TEST_F(EventsTest, TheDeviceClassesFindThePanelHostOnTheScanController) {
    QVScanController scan(nullptr);
    qv::device::QVScanHost* host = &scan;
    // The cast starts from the base pointer and gives null if the controller does not implement
    // the panel interface. ASSERT stops the test before that pointer is used.
    auto* panel = dynamic_cast<qv::device::QVTouchPanelHost*>(host);
    ASSERT_NE(panel, nullptr);
    OpenDevice device(&scan);
    device.open();
    EXPECT_FALSE(panel->isActiveDevice(&device));
    scan.setActiveDevice(&device);
    EXPECT_TRUE(panel->isActiveDevice(&device));
    // Cleared so that the controller keeps no pointer to device, a local that is destroyed before
    // scan.
    scan.setActiveDevice(nullptr);

    // The watches' events reach the main thread by name, with their user information.
    observe("");
    panel->postNotification("Device Change Occupy", {{"DeviceChange_HardWareType", 17}});
    panel->postNotification("Profile Sync", {});
    // An unknown name is dropped without disturbing its neighbours: three posts, two deliveries.
    panel->postNotification("No Such Event", {});
    drain();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].name, "Device Change Occupy");
    EXPECT_EQ(received[0].userInfo.value("DeviceChange_HardWareType").toInt(), 17);
    EXPECT_TRUE(received[0].onMainThread);
    EXPECT_EQ(received[1].name, "Profile Sync");

    // The REST family's mode byte: flag 0x40 and selector 0x18.
    uint8_t status[48] = {0};
    EXPECT_EQ(panel->profileModeWithStatusInfo(status), 2);
    status[21] = 0x18;
    EXPECT_EQ(panel->profileModeWithStatusInfo(status), 4);
    // 0x50 is 0x40 plus 0x10, so the flag is set and the bits under 0x18 read 0x10. The answer is
    // 3, against 4 for 0x18 without the flag.
    status[21] = 0x50;
    EXPECT_EQ(panel->profileModeWithStatusInfo(status), 3);
    // A null status gives 0, a value that none of the three bytes above produces.
    EXPECT_EQ(panel->profileModeWithStatusInfo(nullptr), 0);
    // Without a connector record no host information is this computer's.
    EXPECT_FALSE(panel->hostInfoMatches(2, "0102"));
    EXPECT_TRUE(panel->deviceAuthCode("").isEmpty());
}
