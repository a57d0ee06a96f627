// Who holds the scanner: the rules over the device object's holders, and the holders a touch-panel
// scanner on the USB simulator reports in its hardware status.
#include "Occupancy.h"
#include "PanelFixture.h"

#include "qv/device/QVDevCtlFalcon.h"

namespace qv::resident::connection::test {
namespace {

// Builds an open scanner with its flags at their defaults. In the states below, kind 1 is USB and
// 2 the network; type 17 is the Falcon, 32 the Robin, 50 the Plover and 51 the Harrier.
OccupancyState openAs(uint8_t type, int kind) {
    OccupancyState s;
    s.open = true;
    s.kind = kind;
    s.type = type;
    return s;
}

TEST(OccupancyRules, TheTableOfTheQuestions) {
    using Rule = bool (*)(const OccupancyState&);
    // A row names one rule by function pointer, so the same state can be put to several rules by
    // repeating it in further rows.
    struct Case {
        const char* what;
        OccupancyState state;
        Rule rule;
        bool expected;
    };
    // The state is taken by value and only that copy's flags are changed, so falconUsb and the
    // other base states stay as built for the rows that follow.
    auto with = [](OccupancyState s, auto set) {
        set(s.flags);
        return s;
    };
    const OccupancyState falconUsb = openAs(17, 1), robinUsb = openAs(32, 1), harrierNet = openAs(51, 2);
    const OccupancyState ploverNet = openAs(50, 2);
    // No scanner is open here, so the rules have just the flags of a found scanner to go by. Both
    // are set, and the tool and mobile rows each pick their own.
    OccupancyState closed;
    closed.foundMobile = closed.foundTool = true;
    // Several rows come in pairs that differ in one thing, and that thing decides the answer.
    // Hold, tool and panel together make a Falcon's panel the holder and therefore not a tool;
    // without the tool flag the panel rule fails as well. A held Plover counts as mobile for its
    // own rule until networkHold is added. When changing a rule, keep both halves of its pair.
    const Case cases[] = {
        {"profile flag of a Falcon", with(falconUsb, [](auto& f) { f.profile = true; }), isProfileOccupy,
         true},
        {"profile flag of a Robin counts nothing", with(robinUsb, [](auto& f) { f.profile = true; }),
         isProfileOccupy, false},
        {"the Harrier's busy flag is every holder", with(harrierNet, [](auto& f) { f.busy = true; }),
         isToolOccupy, true},
        {"Wi-Fi switch: any network scanner", harrierNet, isWIFISwitchOn, true},
        {"Wi-Fi switch over USB: its flag", with(falconUsb, [](auto& f) { f.wifiSwitch = true; }),
         isWIFISwitchOn, true},
        {"panel: hold, tool and panel together",
         with(falconUsb, [](auto& f) { f.hold = f.tool = f.panel = true; }), isPanelOccupy, true},
        {"panel without the tool flag", with(falconUsb, [](auto& f) { f.hold = f.panel = true; }),
         isPanelOccupy, false},
        {"tool of a Falcon while its panel is in use",
         with(falconUsb, [](auto& f) { f.hold = f.tool = f.panel = true; }), isToolOccupy, false},
        {"tool of a Robin", with(robinUsb, [](auto& f) { f.hold = f.tool = true; }), isToolOccupy, true},
        {"tool named without a holder", with(robinUsb, [](auto& f) { f.tool = true; }), isToolOccupy, false},
        {"a found scanner's tool flag", closed, isToolOccupy, true},
        {"a found scanner's mobile flag", closed, isMobileOccupy, true},
        {"mobile: a Robin over USB held", with(robinUsb, [](auto& f) { f.hold = true; }), isMobileOccupy,
         true},
        {"mobile: a Falcon over USB is not", with(falconUsb, [](auto& f) { f.hold = true; }), isMobileOccupy,
         false},
        {"network hold of a Falcon", with(falconUsb, [](auto& f) { f.hold = f.networkHold = true; }),
         isWIFIOccupy, true},
        {"network hold while the panel edits profiles",
         with(falconUsb, [](auto& f) { f.hold = f.networkHold = f.profile = true; }), isWIFIOccupy, false},
        {"a held Plover on the network, mobile for the touch-panel rule",
         with(ploverNet, [](auto& f) { f.hold = true; }), isMobileOccupyForPLOVER, true},
        {"the same Plover held over the network is not",
         with(ploverNet, [](auto& f) { f.hold = f.networkHold = true; }), isMobileOccupyForPLOVER, false},
        {"cloud tool needs tool and hold",
         with(robinUsb, [](auto& f) { f.cloudTool = f.tool = f.hold = true; }), isQCloudToolOccupy, true},
        {"cloud tool alone", with(robinUsb, [](auto& f) { f.cloudTool = true; }), isQCloudToolOccupy, false},
        {"cloud enabled, not while a mobile device holds it",
         with(robinUsb, [](auto& f) { f.cloudEnabled = f.hold = true; }), isDeviceQCloudEnabled, false},
        {"cloud enabled ignoring the holder", with(robinUsb, [](auto& f) { f.cloudEnabled = f.hold = true; }),
         isDeviceQCloudEnabledIgnorOccupied, true},
        {"cloud hold of the Harrier is not asked", with(harrierNet, [](auto& f) { f.cloudHold = true; }),
         isDeviceQCloudOccupied, false},
        {"the Plover is always single", ploverNet, isDeviceSingleMode, true},
        {"single mode of a Falcon", with(falconUsb, [](auto& f) { f.singleMode = true; }), isDeviceSingleMode,
         true},
        {"nothing open is never single", closed, isDeviceSingleMode, false},
    };
    // The row's text is printed on failure, and EXPECT lets the remaining rows run.
    for (const auto& c : cases)
        EXPECT_EQ(c.rule(c.state), c.expected) << c.what;
}

// The holders a Falcon on USB reports, as its watch reads them.
TEST_F(SettingCommandsTest, HoldersOfATouchPanelScannerOnUsb) {
    plugPanel(0x159F, "Quvindra Falcon ");
    QVOccupancy occupancy(*connection, nullptr, &clock);
    auto* falcon = dynamic_cast<device::QVDevCtlFalcon*>(connection->primary());
    // Stops the test before the poll lambda could use a null pointer, should the primary device
    // not be a Falcon object.
    ASSERT_NE(falcon, nullptr);
    // Reads the hardware status once under the device lock. Each change of the simulated bytes
    // below is followed by a poll before the occupancy is read again. A failed ASSERT leaves the
    // lambda before the unlock, so a lock that was not obtained is not released; the button result
    // itself is not used.
    auto poll = [&] {
        ASSERT_EQ(lockDeviceWhileOpen(falcon, clock), 0u);
        bool pressed = false;
        falcon->DoButtonDectect(&pressed);
        unlockDevice(falcon);
    };
    // Read before the first poll: the open state, the USB kind and the Falcon's type are there
    // already, and no network holder shows.
    OccupancyState s = occupancy.read();
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.type, 17);
    EXPECT_FALSE(isWIFIOccupy(s));

    // Another computer holds it over the network (byte 16: held 0x40, over Wi-Fi 0x20).
    sim->setHardwareStatusByte(16, 0x60);
    // 0x60 is 0x40 | 0x20, held and over Wi-Fi. The tool bit 0x10 is clear, so the tool rule stays
    // false.
    poll();
    s = occupancy.read();
    EXPECT_TRUE(isWIFIOccupy(s));
    EXPECT_FALSE(isToolOccupy(s));
    EXPECT_TRUE(isMobileOccupyForFALCON(s)) << "held, and neither by the panel nor by a profile edit";

    // A setting tool on the panel (tool 0x10; panel in use: byte 20 bit 7).
    sim->setHardwareStatusByte(16, 0x50);
    // Byte 16 is now 0x50, that is 0x40 | 0x10: still held, with the tool bit in place of the
    // Wi-Fi bit. Together with bit 7 of byte 20 this is the hold, tool and panel case of the rules
    // table.
    sim->setHardwareStatusByte(20, 0x80);
    poll();
    s = occupancy.read();
    EXPECT_FALSE(isWIFIOccupy(s));
    EXPECT_TRUE(isPanelOccupy(s));
    EXPECT_FALSE(isToolOccupy(s)) << "the panel's own use is not a tool's";

    // Free again: the panel's bit is held back for the rest of the second it drops in.
    sim->setHardwareStatusByte(16, 0);
    sim->setHardwareStatusByte(20, 0);
    poll();
    // The test's clock has not moved since the bit was last seen set, so the panel still counts as
    // in use although the scanner reports zero.
    EXPECT_TRUE(isPanelOccupy(occupancy.read()));
    // 1.5 seconds carries the clock past the second in which the bit is held back. The poll after
    // it is needed too, because the drop is taken over when the status is read again.
    clock.advance(1.5);
    poll();
    s = occupancy.read();
    EXPECT_FALSE(isPanelOccupy(s));
    EXPECT_FALSE(isMobileOccupyForFALCON(s));
}

} // namespace
} // namespace qv::resident::connection::test
