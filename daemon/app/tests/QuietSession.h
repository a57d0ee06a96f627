/*
 * Gives tests a scan session in which commands and notifications do nothing and queries return
 * fixed values. A test derives from it and overrides just the calls it wants to watch or steer.
 * Nothing here keeps state, so an answer is the same before and after a command such as
 * cancelScan.
 */
#pragma once

// A scan run that hears nothing: tests derive from it and answer only what they look at.

#include "ScanSession.h"

namespace qv::resident::testing {

struct QuietSession : QVScanSession {
    void sendCommondToMonitor(uint32_t, const QVariantMap*) override {}
    void sendImgInfoToMonitor(const qv::device::QV_IMAGE_PROCESS_PARAMS&) override {}
    void occurScanError(uint32_t) override {}
    void scanComplete(bool) override {}
    void finishScan(int, bool, bool) override {}
    void continueScan() override {}
    int64_t cancelScan() override { return 0; }
    uint32_t imageServerFileIndex() override { return 0; }
    uint32_t scannedPaperCount() const override { return 0; }
    void incrementScannedPaperCount() override {}
    void clearNeedSendEndJob() override {}
    int64_t lastResult() const override { return 0; }
    int checkCanContinueScan() const override { return 0; }
    // Unlike the other numeric answers, which are 0, every key reads as -1 here, so a test that
    // needs a setting must override this.
    int readCommonIntValue(int) const override { return -1; }
    bool batchStarting() override { return false; }
    bool isImageServerRunning() override { return false; }
    bool scanCanceled() const override { return false; }
    qint64 imageConfirmProcess() const override { return 0; }
};

} // namespace qv::resident::testing
