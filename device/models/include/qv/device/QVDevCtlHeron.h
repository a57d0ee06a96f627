#pragma once

// The compact raw-line scanners of the Wren family: the Heron and the Heroni. They run the Wren's
// device sequence, commands, calibration and pipeline; their feeder information also reports a held
// scan button (and on the Heroni its automatic sleep), and the Heroni has its power-off time, its
// batch command and its power-off timer.

#include "qv/device/QVDevCtlWren.h"

namespace qv::device {

inline constexpr uint16_t kHeronAdfButtonHeld = 0x0400;

class QVDevCtlHeron : public QVDevCtlWren {
public:
    using QVDevCtlWren::QVDevCtlWren;
    uint32_t DoButtonDectect(bool* pressed) override;
    // The scan button was held at its last press.
    bool LongPress() const { return m_bLongPress; }

protected:
    uint16_t DecodeAdf(const uint8_t reply[4], uint16_t previous) override;
    const char* ExpectedProductName(uint16_t productId) const override;
    bool m_bLongPress = false;
};

class QVDevCtlHeroni : public QVDevCtlHeron {
public:
    using QVDevCtlHeron::QVDevCtlHeron;
    uint32_t DoButtonDectect(bool* pressed) override;
    // Sends the batch command on every call: 0 starts a batch, 1 ends it.
    uint32_t DoBatch(bool start) override;
    uint32_t DoSetDevicePowerOffTime(uint8_t b0, uint8_t b1);
    uint32_t DoGetDevicePowerOffTime(uint8_t* b0, uint8_t* b1);
    uint32_t DoSetDevicePowerOffTimeTP();
    // Automatic power-off on or off after `minutes` (15 to 1890 in steps of 15; 3 the longest).
    uint32_t DoSetPowerOff(bool on, uint32_t minutes, uint32_t spare);
    // Set by the scan controller when it resets the power-off timer.
    void SetAutoSleepReport(bool on) { m_bAutoSleepReport = on; }
    // The scanner reported its automatic sleep in the last feeder information.
    bool AutoSleepReported() const { return m_bAutoSleep; }

protected:
    uint16_t DecodeAdf(const uint8_t reply[4], uint16_t previous) override;
    bool m_bAutoSleepReport = false;
    bool m_bAutoSleep = false;
};

} // namespace qv::device
