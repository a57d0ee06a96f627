#pragma once

// What the page loops of the network scanners (QVDevCtl::ScanPapers_RavenWifi, the Robin's loops
// over Wi-Fi and the REST family's ScanPapers_tamarack) ask of their device class and of the scan
// session beyond the common interfaces.

#include <cstdint>
#include <string>

namespace qv::device {

// The network framework's answer for a lost socket (a send or receive that failed).
inline constexpr uint32_t QV_NET_SOCKET_ERROR = 0x10002;

class QVNetworkModel {
public:
    virtual ~QVNetworkModel() = default;
    // Takes the network device lock, asking again every 3 ms while someone else holds it.
    virtual void LockNetworkDevice() = 0;
    // Gives the device back at the end of a batch: the scanner connection is closed where the
    // model keeps none between batches, then the device lock is released.
    virtual void ReleaseNetworkDevice() = 0;
    // Whether a sheet is ready to be started and whether the scan button was pressed.
    virtual uint32_t NeedLoadPaper(bool* needLoad, bool* button) = 0;
    // Reads the hardware status for the re-examination of a paper jam: the battery level and the
    // edge field. Both are left as they are when the read fails.
    virtual uint32_t ReadJamStatus(int32_t* batteryLevel, int32_t* edgeField) = 0;
    // Gives up the image read of the page fetched last (the REST family ends each page's read so).
    virtual uint32_t CancelReadImageData() { return 0; }
};

// Re-examines a paper jam for a lost connection or a flat battery: 0xD00400D0 for either,
// 0xD0040080 when the edge field reads 80, else the jam (0xD0040004) stays. With `failedReadKeepsJam`
// a status read that fails for another reason keeps the jam; without it the cleared record decides.
uint32_t ReexamineNetworkJam(QVNetworkModel* model, bool failedReadKeepsJam);

class QVNetworkSession {
public:
    virtual ~QVNetworkSession() = default;
    // This batch continues a scan whose scanner job is still open (the Robin over Wi-Fi)...
    virtual bool continuesOpenScannerJob() = 0;
    // ...unless the previous batch ended in an error that the user chose to continue after.
    virtual bool errorContinueScan() = 0;
    virtual void resetErrorContinueScan() = 0;
    // The daemon's start-up performance mode (4: the scan start is written to the performance log).
    virtual int performanceStartupMode() { return 0; }
    virtual void writePerformanceLog(const std::string& text) { (void)text; }
};

} // namespace qv::device
