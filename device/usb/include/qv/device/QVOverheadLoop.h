#pragma once

// What the overhead book scanner's page loop (QVDevCtl::ScanPapers_Gannet) asks of its model and of
// the scan session beyond the common interfaces.

#include <atomic>
#include <cstdint>

namespace qv::device {

class QVOverheadModel {
public:
    virtual ~QVOverheadModel() = default;
    // The reflection test before a page: 0 or its code.
    virtual uint32_t doReflectionTest(bool retry) = 0;
    // Arming: 0 prepare, 1 arm, 2 disarm.
    virtual uint32_t SetTimerScan(uint8_t mode) = 0;
    virtual uint32_t SetScan(uint8_t mode) = 0;
    // Milliseconds the lamp has been warm (negative while it is still to go off), at most 60,000.
    virtual int32_t GetTimeFromLED_OFF() = 0;
    // Reads the hardware status: its finger-guard flag and its stop button.
    virtual uint32_t ReadLoopStatus(bool* fingerCaught, bool* stopButton) = 0;
    virtual uint32_t SetHighImageQualityAndOther() = 0;
    virtual bool HighImageQuality() const = 0;
    // The page camera has delivered a frame.
    virtual bool CameraHasImage() = 0;
    // The 64-bit time the status read keeps between reads.
    virtual void ClearStatusHoldTime() = 0;
    // The daemon's simulated button (1 scan, 2 stop, 3 scan with the second kind), reset when taken.
    virtual int TakeScanButtonMode() = 0;
};

class QVOverheadSession {
public:
    virtual ~QVOverheadSession() = default;
    virtual bool timerScanMode() = 0;
    // Bit 0: arm the scanner; bit 1: scan. The loop clears each bit when it acts on it.
    virtual std::atomic<int>& timerScanFlag() = 0;
    virtual bool checkTurnedPage() = 0;
    virtual void clearCheckTurnedPage() = 0;
    virtual bool checkReflection() = 0;
    virtual int timerScanStopFlag() = 0;
    // The overhead scanner's continuous-scan setting (0 off), read once a batch.
    virtual uint32_t overheadContinuousScanSetting() = 0;
    // The lamp warm-up times in ms for normal and high image quality; below 1 the default.
    virtual int classTime(bool highQuality) = 0;
    // The file index the OCR process has reached for the pages handed on.
    virtual uint32_t ocrFileIndexForMultiFeed() = 0;
};

} // namespace qv::device
