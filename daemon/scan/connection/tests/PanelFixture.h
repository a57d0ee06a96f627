#pragma once

// A touch-panel scanner on the USB simulator behind the USB connection, with the setting commands
// over it.

#include "ConnectionFixture.h"
#include "SettingCommands.h"

#include "qv/scannersim/TouchPanelSim.h"

#include <memory>
#include <vector>

namespace qv::resident::connection::test {

inline uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

struct SettingCommandsTest : ConnectionTest {
    std::shared_ptr<scannersim::TouchPanelSim> panel = std::make_shared<scannersim::TouchPanelSim>();
    std::shared_ptr<scannersim::SimScanner> sim;
    std::unique_ptr<QVSettingCommands> commands;

    void SetUp() override {
        ConnectionTest::SetUp();
        commands = std::make_unique<QVSettingCommands>(*connection, nullptr, &clock);
    }
    void TearDown() override {
        commands.reset();
        ConnectionTest::TearDown();
    }
    // Plugs a touch-panel scanner of this product id and firmware and waits for its arrival.
    void plugPanel(uint16_t pid, const char* name, const char* firmware = "0H10") {
        scannersim::SimConfig c = curlewScanner(pid, name, 0x14300000);
        c.firmware = firmware;
        sim = std::make_shared<scannersim::SimScanner>(c, &clock);
        sim->setExtension(panel);
        bus.plug(sim);
        ASSERT_TRUE(connection->primaryOpen());
    }
    std::vector<uint32_t> operations() const {
        std::vector<uint32_t> ops;
        for (const auto& r : panel->setupRequests())
            ops.push_back(le32(r, 20));
        return ops;
    }
};

} // namespace qv::resident::connection::test
