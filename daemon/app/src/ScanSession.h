#pragma once

// The scan run as the scan controller sees it: the controller answers the device layer and the
// coordinator, and hands everything that belongs to a running scan to the session installed here
// (the scan run of the resident program). Without a session those calls only log.

#include "qv/device/QVDevTypes.h"

#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::resident {

class QVScanSession {
public:
    virtual ~QVScanSession() = default;
    // The scan-command dispatcher ('Nsc1', 'Scpf', ...); info may be null.
    virtual void sendCommondToMonitor(uint32_t code, const QVariantMap* info) = 0;
    // From the page-loop thread.
    virtual void sendImgInfoToMonitor(const device::QV_IMAGE_PROCESS_PARAMS& page) = 0;
    virtual void occurScanError(uint32_t code) = 0;
    virtual void scanComplete(bool isLastPage) = 0;
    // The end of the session (main thread).
    virtual void finishScan(int cancelled, bool imfrValidate, bool launchApp) = 0;
    // The program quits (main thread, before its bus link closes).
    virtual void programQuits() {}
    // Goes on with the interrupted scan; stops the running scan: 0 or the device's code (main thread).
    virtual void continueScan() = 0;
    virtual int64_t cancelScan() = 0;
    // The index of the last page file handed to the image-processing server.
    virtual uint32_t imageServerFileIndex() = 0;
    // The sheets counted in this run, and one more: a sheet the page loop dropped still counts
    // (page-loop thread or any other).
    virtual uint32_t scannedPaperCount() const = 0;
    virtual void incrementScannedPaperCount() = 0;
    // The page loop ended the scanner's job itself: the end of the run need not (page-loop thread).
    virtual void clearNeedSendEndJob() = 0;
    // The run's last result code (0 while it goes well; any thread).
    virtual int64_t lastResult() const = 0;
    // Whether the scan may go on from a window of the run: 0 when neither the continue-scan nor
    // the error window is open, 2 the continue-scan window without a sheet, 3 the error window that
    // lets the scan go on without a sheet, 1 otherwise (any thread).
    virtual int checkCanContinueScan() const = 0;
    // An integer of the daemon's common settings (kCom* keys), -1 when it holds none (any thread).
    virtual int readCommonIntValue(int key) const = 0;

    // The windows the coordinator opens for the session (main thread). The multi-feed review of
    // the scan's sheet list: true when the session showed its own window.
    virtual bool openMultiFeedWindow(QVariantList& sheets) {
        (void)sheets;
        return false;
    }
    // The crop-mode selection window: the result of opening it; nothing when the session has none.
    virtual std::optional<int64_t> openCropModeSelectionWindow() { return std::nullopt; }
    // The image-confirmation program the session started and that still runs: its process id, or
    // 0 (main thread).
    virtual qint64 imageConfirmProcess() const = 0;

    // The network page loops (page-loop thread): whether this batch continues a scan whose scanner
    // job is still open, and a line for the performance log.
    virtual bool continuesEarlierScan() { return false; }
    // The job start of the batch has been sent to the scanner and its end not yet (any thread).
    virtual bool batchStarting() = 0;
    // The run's image-processing server is running (any thread).
    virtual bool isImageServerRunning() = 0;
    // The run was stopped (by the user, an error or the scanner's panel) and not yet resumed; the
    // panel models' button watch reads it (any thread).
    virtual bool scanCanceled() const = 0;
    virtual void writePerformanceLog(const QString& text) { (void)text; }

    // The countdown of a timer scan (main thread): it starts with this many seconds; the seconds
    // left at each tick.
    virtual void timerScanCountdownStarted(int seconds) { (void)seconds; }
    virtual void timerScanCountdownTick(double remaining) { (void)remaining; }
};

} // namespace qv::resident
