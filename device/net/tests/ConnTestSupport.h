/*
 * Drives a simulated scanner and the client facade inside one process, so a test can reserve the
 * device and check both ends. A test adds a persona, builds the facade, then reserves by persona
 * index; the device dictionary is built from what the simulator holds for that index. Events come
 * back through a plain function into one process-wide log, which the set-up empties. Tests then
 * wait on a condition while the Qt event loop is pumped, and compare the log or the TCP requests
 * the simulator received.
 */
#pragma once

// Fixture of the connection tests: a simulator persona with its TCP ports on 127.0.0.2, the PC on
// 127.0.0.10, private ports, an application object for the main-thread callbacks and an event log.
#include "NetTestSupport.h"
#include "TestNames.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "QvSvcPCWIFI/StreamLink.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "qv/Clock.h"
#include "qv/netsim/NetScannerSim.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace conntest {

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;

// QCoreApplication keeps references to argc and argv, so both are static and outlive this call.
// The application is created once and stays for the whole process.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "net-tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Waits (real time, events processed) until `done` holds; false after 10 s.
inline bool eventually(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Queued main-thread callbacks run only while events are processed, so this comes before
        // the check. A plain sleep would leave them pending.
        QCoreApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check, for a condition that became true during the final sleep.
    return done();
}

// The mutex guards the event list and the thread flag; got() returns a copy so that callers can
// compare it without holding the lock.
struct EventLog {
    std::mutex m;
    std::vector<int32_t> events;
    bool allOnMain = true;
    QvSvcPCWIFIFrmwk* deleteInside = nullptr;
    std::vector<int32_t> got() {
        std::lock_guard l(m);
        return events;
    }
};
inline EventLog& events() {
    static EventLog log;
    return log;
}
inline void recordEvent(const QVariantMap&, int32_t event) {
    EventLog& log = events();
    {
        std::lock_guard l(log.m);
        log.events.push_back(event);
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) log.allOnMain = false;
    }
    // Runs after the lock is released, because the mutex is not recursive and an event raised on
    // this thread during the delete would lock it again. The pointer is cleared first, so such an
    // event cannot delete twice. The object must have no other owner by then.
    if (QvSvcPCWIFIFrmwk* f = log.deleteInside) {
        log.deleteInside = nullptr;
        delete f;
    }
}

inline QString macText(const Persona& p) {
    return qvpcwifi::macTextUpper(p.mac.data());
}

// The device-information dictionary of a persona, as a search would give it.
inline QVariantMap deviceInfo(const Persona& p, bool tls = false) {
    // Ports are passed as decimal text, not numbers. With tls true the last two entries are 8 and
    // 4, otherwise both are 0.
    return {{"KeyCode", p.keyCode},
            {"Ip", QString::fromStdString(p.address)},
            {"Port1", QString::number(p.controlPort)},
            {"Port2", QString::number(p.appPort)},
            {"MacAddress", macText(p)},
            {"ProductID", QString::fromStdString(p.productId)},
            {"PassWordExist", p.password ? 1 : 0},
            {"UseIFVersion", int(p.interfaceVersion)},
            {"DeviceREDMode", tls ? 8 : 0},
            {"DeviceSECMode", tls ? 4 : 0}};
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        // Every simulator persona makes a certificate of its own: no pin carries over between tests.
        QFile::remove(qvpcwifi::TlsPinStore::storePath());
        g_connectKeyCode = 0;
        NetScannerSim::Options o;
        // The search port must be in the options before the simulator is constructed from them
        // below.
        std::tie(recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        qvpcwifi::setSystemLogSink([](const QString&) {});
        sim = std::make_unique<NetScannerSim>(o);
        {
            std::lock_guard l(events().m);
            events().events.clear();
            events().allOnMain = true;
        }
    }
    void TearDown() override {
        // The facade was given a raw pointer to the finder, so it goes first. The shared hooks are
        // reset only once all three objects are gone.
        facade.reset();
        finder.reset();
        sim.reset();
        qv::Clock::setShared(nullptr);
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        qvpcwifi::setSystemLogSink(nullptr);
        QvSvcPCWIFIFrmwk::setLogInfo(QString(), 0, 0);
    }
    // Adds and starts a persona (TLS when asked) and returns its index.
    int addScanner(Persona p = {}, bool tls = false) {
        // The argument wins over whatever the persona passed in had set for TLS.
        p.tcp.tls = tls;
        const int i = sim->addPersona(p);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_GE(i, 0);
        EXPECT_TRUE(sim->startTcp(i));
        sim->start();
        return i;
    }
    QVariantMap info(int i) { return deviceInfo(sim->persona(i), sim->persona(i).tcp.tls); }
    void makeFacade(bool tls = false) {
        // Call with no facade alive: this assignment destroys any earlier finder before the facade
        // is replaced.
        finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
#if QV_PCWIFI_FOR_WIFITOOL
        facade = std::make_unique<QvSvcPCWIFIFrmwk>(finder.get(), tls);
#else
        (void)tls;
        facade = std::make_unique<QvSvcPCWIFIFrmwk>(finder.get());
#endif
    }
    uint32_t reserve(int i, const QString& password = QString(), uint8_t interval = 10) {
        const QVariantMap d = info(i);
#if QV_PCWIFI_FOR_WIFITOOL
        return facade->reserveScanner(&d, password, interval, recordEvent, 0x1122334455667788ull);
#else
        return facade->reserveScanner(&d, password, interval, recordEvent, 0x1122334455667788ull, 0);
#endif
    }
    std::vector<qv::netsim::TcpRequest> requests(bool control) {
        std::vector<qv::netsim::TcpRequest> out;
        // Keeps the simulator's order within the chosen kind, control or not.
        for (auto& r : sim->tcpReceived())
            if (r.control == control) out.push_back(r);
        return out;
    }

    uint16_t recvPort = 0;
    std::unique_ptr<NetScannerSim> sim;
    std::unique_ptr<QvSvcPCWIFIDeviceFinder> finder;
    std::unique_ptr<QvSvcPCWIFIFrmwk> facade;
};

} // namespace conntest
