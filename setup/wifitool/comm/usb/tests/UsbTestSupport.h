/*
 * Runs the real USB driver singleton against simulated scanners. SetUp() puts a fresh bus under
 * the driver, a test plugs scanners with plugPanel(), begin() starts the driver's loop, and
 * TearDown() undoes it all. Driver, clock, context and log file are shared by the whole process,
 * so they are reset on both sides of a test.
 */
#pragma once

// The USB tests' fixture: the simulator's bus as the driver's USB layer, a manual clock for every
// wait, the log at its most detailed level, the global state and the batch word reset.

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/QueltUSBSetting.h"

#include <qv/Clock.h>
#include <qv/Paths.h>
#include <qv/scannersim/ScannerSim.h>
#include <qv/scannersim/TouchPanelSim.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <filesystem>

namespace usbtest {

// The family and product ID are the same for every name, so the name is what tells simulated
// models apart.
inline qv::scannersim::SimConfig panelScanner(const char* name, uint32_t location = 0x14100000,
                                              uint16_t vendor = 0x2F1A) {
    qv::scannersim::SimConfig c;
    c.family = qv::scannersim::Family::Curlew;
    c.productName = name;
    c.locationId = location;
    c.vendorId = vendor;
    c.productId = 0x1500;
    return c;
}

inline QueltUSBDriver::DeviceDic deviceDic() {
    QueltUSBDriver::DeviceDic d;
    for (const char* n : {"Quvindra Curlew", "Quvindra Raven", "Quvindra Robin", "Quvindra Lark",
                          "Quvindra Falcon", "Quvindra Condor", "Quvindra Plover", "Quvindra Harrier"})
        d.emplace_back(n, QueltUSBDriver::kAvailable);
    for (const char* n :
         {"Quvindra Finch", "Quvindra Heron", "Quvindra Egret", "PetrelX3", "PetrelX2", "PetrelX"})
        d.emplace_back(n, QueltUSBDriver::kUnavailable);
    return d;
}

// A missing file gives an empty list. Text ending in a newline splits into one empty extra item,
// which is dropped: "a\\nb\\n" counts as two lines.
inline QStringList logLines() {
    QFile f(QString::fromStdString(qv::paths::logsDir()) + "/QueltQvDazuWifiTool.log");
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

class UsbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qv::Clock::setShared(m_clock);
        QueltAppContext::reset();
        // Set after reset(), so that the reset cannot undo it.
        QueltAppContext::setTheLogLevel(4);
        QueltGlobal::shared().resetForTests();
        g_BatchMode = 0;
        std::filesystem::remove(qv::paths::logsDir() + "/QueltQvDazuWifiTool.log");
        m_bus = std::make_shared<qv::scannersim::SimBus>();
        QueltUSBDriver::sharedInstance().setBackend(m_bus);
    }
    void TearDown() override {
        // The loop ends first, while its backend and clock are still in place. Its callbacks
        // capture this fixture and must not outlive it.
        QueltUSBDriver::sharedInstance().endLoop();
        QueltUSBDriver::sharedInstance().setBackend(nullptr);
        QueltAppContext::reset();
        QueltGlobal::shared().resetForTests();
        qv::Clock::setShared(nullptr);
    }
    bool begin() {
        return QueltUSBDriver::sharedInstance().beginLoop(
            [this](QueltUSBDriver&) { ++m_connected; }, [this](QueltUSBDriver&) { ++m_disconnected; },
            deviceDic(), [this](QueltUSBDriver&) { ++m_lockWaits; }, 300000, 10);
    }
    // A touch-panel scanner of that name, plugged, with its panel persona.
    std::shared_ptr<qv::scannersim::TouchPanelSim> plugPanel(const char* name,
                                                             uint32_t location = 0x14100000) {
        // The scanner gets a bare pointer to the clock, and its panel is attached before the bus
        // shows it to the driver.
        auto scanner =
            std::make_shared<qv::scannersim::SimScanner>(panelScanner(name, location), m_clock.get());
        auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
        scanner->setExtension(panel);
        m_scanners.push_back(scanner);
        m_bus->plug(scanner);
        return panel;
    }

    // Declared first and so destroyed last, after the scanners that point to it.
    std::shared_ptr<qv::ManualClock> m_clock = std::make_shared<qv::ManualClock>();
    std::shared_ptr<qv::scannersim::SimBus> m_bus;
    // In the order plugged. SetUp() does not clear it, so after a manual restart index 0 is still
    // the first round's scanner.
    std::vector<std::shared_ptr<qv::scannersim::SimScanner>> m_scanners;
    int m_connected = 0, m_disconnected = 0, m_lockWaits = 0;
};

} // namespace usbtest
