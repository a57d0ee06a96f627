// The page loop of the overhead book scanner. The scanner scans the page lying under its head when
// its scan button is pressed, when the session starts the scan, or after a timer countdown; its lamp
// must be warm first. The loop arms the scanner, waits for the start (polling the finger guard and
// the buttons), scans page after page and, between pages, waits for the next trigger.
//
// Each batch ends with one report to the host, with the device lock released before it: the mapped
// code of a failure (occurScanError), or scanComplete for a normal end. The scanner is disarmed on
// every way out of a wait and at the end of the pages.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVImageServices.h"
#include "qv/device/QVOverheadLoop.h"
#include "qv/device/QVScanHost.h"

#include <cstdlib>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtl";
// Raised by this loop from the finger flag of ReadLoopStatus, then passed through `mapped`.
// kNoCameraImage below is reported as it stands.
constexpr uint32_t kFingerCaught = 0xD00400C3;
constexpr uint32_t kNoCameraImage = 0xD00400B6;

// Where DoGetImageData puts both sides of one page. The loop writes only the front to a file and
// frees neither buffer.
struct PageSides {
    uint8_t* front = nullptr;
    uint32_t frontLength = 0;
    uint8_t* back = nullptr;
    uint32_t backLength = 0;
};
} // namespace

// Runs one whole batch and returns when it is over. From LockDeviceWait on, the lock is held and
// m_bScanning is set, so each return after that point must go through `reportError` or `finish`,
// exactly once, or the device stays locked.
void QVDevCtl::ScanPapers_Gannet(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    auto* model = dynamic_cast<QVOverheadModel*>(d);
    auto* session = dynamic_cast<QVOverheadSession*>(host);
    // Without a host there is nobody to report to. Nothing has been locked or marked as scanning
    // yet, so both early returns have nothing to undo.
    if (!host) return;
    if (!model || !session) {
        QV_DEVLOG(kSrc, QV_ERR_BAD_ARGUMENT, "Not an overhead scanner session");
        host->occurScanError(QV_ERR_BAD_ARGUMENT);
        return;
    }
    qv::Clock& clock = *d->m_clock;
    d->m_bScanning = true;
    // Read once for the batch, as is the timer mode below. The reflection setting and the warm-up
    // time are asked for again each time they are needed.
    const uint32_t continuous = session->overheadContinuousScanSetting();
    model->ClearStatusHoldTime();
    // This failure is reported by hand because `reportError` would unlock a lock that was not
    // obtained.
    if (!d->LockDeviceWait(true)) {
        d->m_bScanning = false;
        host->occurScanError(QV_ERR_NO_LOCK);
        return;
    }
    const bool timer = session->timerScanMode();
    // A reference, not a copy: this loop only clears the bits, and they are set elsewhere while it
    // polls. Bit 1 asks for arm(1), bit 2 for the page scan. Clearing with `&=` on the atomic
    // keeps a bit that is set at the same moment.
    std::atomic<int>& flag = session->timerScanFlag();
    // Falls back to the raw code when DoCheckReturnError answers QV_OK, so a step that failed is
    // never reported as a success.
    auto mapped = [&](uint32_t code) {
        const uint32_t m = d->DoCheckReturnError(code);
        if (m != QV_OK) QV_DEVLOG(kSrc, m, "Check error");
        return m != QV_OK ? m : code;
    };
    // Needs the device lock to be held. The scanning mark and the lock are given up before the
    // host is called, so the host finds the device free when it handles the error.
    auto reportError = [&](uint32_t code) {
        model->ClearStatusHoldTime();
        d->m_bScanning = false;
        d->UnlockDevice();
        host->occurScanError(code);
    };
    // Mode 0 arms for the first wait, 1 follows bit 1 of the flag, and 2 disarms. A failure is
    // only logged here; the caller decides whether it ends the batch.
    auto arm = [&](uint8_t mode) {
        const uint32_t rc = timer ? model->SetTimerScan(mode) : model->SetScan(mode);
        if (rc != QV_OK)
            QV_DEVLOG(kSrc, rc, timer ? "(Gannet) Set Timer Scan failed" : "(Gannet) Set Scan failed");
        return rc;
    };
    // The end of a batch: an error is reported, a normal end checked once more and completed.
    auto finish = [&](uint32_t code) {
        if (code != QV_OK) {
            const uint32_t m = mapped(code);
            // The result is ignored on purpose: the failure that ended the batch is the one to
            // report, not a later one from the clearing.
            d->DoClearDeviceDataBuf(true);
            reportError(m);
            return;
        }
        if (d->m_nScanError != 0) {
            QV_DEVLOG(kSrc, d->m_nScanError, "Checking error");
            d->DoClearDeviceDataBuf(true);
            reportError(d->m_nScanError);
            return;
        }
        // A batch that went well can still fail here: a finger caught, a failed status read or a
        // failed buffer clear turns the normal end into an error report.
        bool finger = false, stop = false;
        const uint32_t src = model->ReadLoopStatus(&finger, &stop);
        if (src != QV_OK || finger) {
            const uint32_t c = src != QV_OK ? src : kFingerCaught;
            QV_DEVLOG(kSrc, c,
                      src != QV_OK ? "(Gannet) Getting ADF information failed"
                                   : "Finger caught at moving part of the device may happen");
            reportError(mapped(c));
            return;
        }
        const uint32_t crc = d->DoClearDeviceDataBuf(false);
        if (crc != QV_OK) {
            QV_DEVLOG(kSrc, crc, "Checking error");
            reportError(mapped(crc));
            return;
        }
        model->ClearStatusHoldTime();
        d->m_bScanning = false;
        d->UnlockDevice();
        // With the device disconnected, the normal end makes no report at all.
        if (host->isDeviceConnected()) host->scanComplete(true);
    };
    const bool hq = model->HighImageQuality();
    // A session value below 1 means none is set, and the default applies: 8500 ms for high image
    // quality, otherwise 4600 ms.
    auto warmUpMs = [&] {
        const int v = session->classTime(hq);
        return v >= 1 ? v : (hq ? 8500 : 4600);
    };
    // Waits for the start of a page; true to scan, false to end with `*code`.
    auto waitForStart = [&](uint64_t pollMs, uint32_t countdown, bool reflectionOnScan, uint32_t* code) {
        *code = QV_OK;
        const int32_t need = warmUpMs();
        const int32_t have = model->GetTimeFromLED_OFF();
        bool warm = have >= need;
        // With 4600 ms needed and 1600 ms passed, warmAt lies 3000 ms ahead. The warming event
        // goes out first, and the countdown follows at the first poll at or after that time.
        const uint64_t warmAt = clock.nowMillis() + uint64_t(warm ? 0 : need - have);
        bool first = true, stopPosted = false;
        for (;;) {
            if (d->m_bStopRequested) return false;
            bool finger = false, stop = false;
            const uint32_t rc = model->ReadLoopStatus(&finger, &stop);
            model->ClearStatusHoldTime();
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, "(Gannet) Getting ADF information failed");
                *code = rc;
                return false;
            }
            const int button = model->TakeScanButtonMode();
            if (finger) {
                QV_DEVLOG(kSrc, kFingerCaught, "Finger caught at moving part of the device may happen");
                *code = kFingerCaught;
                return false;
            }
            // The stop button only tells the host, once per wait. The wait itself goes on until
            // m_bStopRequested is set.
            if (!stopPosted && (stop || button == 2)) {
                host->postMonitorEvent(EVT_OSPREY_STOP_BUTTON);
                stopPosted = true;
            } else if (first) {
                if (!warm) {
                    host->postMonitorEvent(EVT_OSPREY_WARMING);
                } else {
                    // Cleared before the countdown is posted: bits left from an earlier countdown
                    // must not start this page, and bits set in answer to this event must not be
                    // wiped.
                    flag = 0;
                    host->postMonitorEvent(countdown);
                }
            }
            first = false;
            if (!warm && clock.nowMillis() >= warmAt) {
                flag = 0;
                warm = true;
                host->postMonitorEvent(countdown);
            }
            if (warm) {
                // Both bits can be served in one pass: a flag of 3 gives arm(1), drops to 2, then
                // to 0, and the wait returns true.
                if (flag & 1) {
                    if ((*code = arm(1)) != QV_OK) return false;
                    flag &= ~1;
                }
                if (flag & 2) {
                    flag &= ~2;
                    // The first wait passes false because the reflection test has already run
                    // before arming. Timer waits pass true, so each later page is tested just
                    // before its scan.
                    if (reflectionOnScan && session->checkReflection()) {
                        const uint32_t rrc = model->doReflectionTest(true);
                        if (rrc != QV_OK) {
                            QV_DEVLOG(kSrc, rrc, "ReflectionTest check failed");
                            *code = rrc;
                            return false;
                        }
                    }
                    return true;
                }
            }
            clock.sleepMillis(pollMs);
        }
    };

    // --- start
    if (session->checkTurnedPage() && !model->CameraHasImage()) {
        session->clearCheckTurnedPage();
        QV_DEVLOG(kSrc, kNoCameraImage, "camera output image no");
        reportError(kNoCameraImage);
        return;
    }
    if (session->checkReflection()) {
        const uint32_t rc = model->doReflectionTest(true);
        if (rc != QV_OK) {
            reportError(mapped(rc));
            return;
        }
    }
    if (const uint32_t rc = arm(0); rc != QV_OK) {
        reportError(mapped(rc));
        return;
    }
    uint32_t code = QV_OK;
    // The first wait polls every 10 ms; the waits between pages use 100 ms.
    if (!waitForStart(10, EVT_GANNET_COUNTDOWN, false, &code)) {
        // Disarms after a stop as well as after a failure; `finish` then tells the two apart by
        // `code`.
        arm(2);
        finish(code);
        return;
    }
    // Done once per batch, after the first trigger. Later pages go straight to DoStartScan.
    if (const uint32_t rc = d->ScanPrepare(); rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "It's not prepared to scan");
        reportError(mapped(rc));
        return;
    }
    if (const uint32_t rc = model->SetHighImageQualityAndOther(); rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "SetHighImageQualityAndOther is fail");
        reportError(mapped(rc));
        return;
    }

    // --- pages
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();
    uint32_t batch = QV_OK;
    uint16_t pageCounter = 0;
    for (bool firstPage = true;; firstPage = false) {
        uint64_t start = clock.nowMicros();
        // Skipped for the first page; an error already present then is caught by the check after
        // HandOnPage.
        if (d->m_nScanError != 0 && !firstPage) {
            batch = d->m_nScanError;
            break;
        }
        if (firstPage) host->postMonitorEvent(EVT_STATUS_SCANNING);
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        // Gives the image mutex back on each `break` below. `held` makes a second release
        // harmless, so the explicit release before HandOnPage and the destructor don't unlock
        // twice. A null mutex is skipped.
        struct Unlock {
            std::mutex* m;
            bool held = true;
            void release() {
                if (held && m) m->unlock();
                held = false;
            }
            ~Unlock() { release(); }
        } unlock{imageMutex};
        if ((batch = d->DoStartScan()) != QV_OK) {
            QV_DEVLOG(kSrc, batch, "Can not start to scan");
            break;
        }
        PageSides sides;
        if ((batch = d->DoGetImageData(&sides.front, &sides.frontLength, &sides.back, &sides.backLength)) !=
            QV_OK) {
            QV_DEVLOG(kSrc, batch, "Getting image data failed");
            break;
        }
        // Disarmed after each page that was read, before the stop is looked at, so the next page
        // needs a new trigger.
        if ((batch = arm(2)) != QV_OK) break;
        // A stop normally drops the page just read and ends the batch normally. In timer mode it
        // does so only with a stop flag of 3; with any other value the page is still written and
        // handed on, and the loop ends at the stop check after it.
        if (d->m_bStopRequested && !(timer && session->timerScanStopFlag() != 3)) {
            batch = QV_OK;
            break;
        }
        QV_IMAGEDATA_INFO info{};
        if ((batch = d->DoAdjustmentAfterPageScan(pageCounter == 0, &info)) != QV_OK) break;
        // The page's file; the output buffers stay the model's.
        std::string frontUrl;
        const uint32_t wrc =
            WriteScanTempFile(sides.front, sides.frontLength, &frontUrl, host->workingPath(), ".stemp", 2);
        // An empty URL counts as a failure even when the write answered QV_OK. Only a full disk
        // keeps its own code.
        if (wrc != QV_OK || frontUrl.empty()) {
            batch = wrc == QV_ERR_DISK_FULL ? QV_ERR_DISK_FULL : QV_ERR_PAGE_FILE;
            break;
        }
        // Released before the page is handed on, so the mutex is not held during the wait for the
        // next trigger either.
        unlock.release();
        QV_SCAN_PARAMS params{};
        params.pageLength = info.pageLines;
        HandOnPage(d, frontUrl, sides.frontLength, std::string(), 0, info, params, 0, false);
        // The page has been handed on by now; the error only prevents further pages.
        if (d->m_nScanError != 0) {
            QV_DEVLOG(kSrc, d->m_nScanError, "Error returns to monitor");
            batch = d->m_nScanError;
            break;
        }
        // --- between pages
        if (timer) {
            if (d->m_bStopRequested) break;
            // `batch` receives the wait's code, so a stop leaves QV_OK and a failure its error.
            if (!waitForStart(100, EVT_TIMER_COUNTDOWN, true, &batch)) break;
        } else if (continuous == 0 || d->m_bStopRequested) {
            break;
        } else {
            // Two stages: until a start button is seen the loop waits for a press, then for the
            // flag bits that follow the countdown. `next` becomes true only when a further page is
            // to be scanned.
            bool pressed = false, stopPosted = false, next = false;
            for (;;) {
                if (d->m_nScanError != 0) {
                    batch = d->m_nScanError;
                    break;
                }
                bool finger = false, stop = false;
                const uint32_t rc = model->ReadLoopStatus(&finger, &stop);
                model->ClearStatusHoldTime();
                if (rc != QV_OK) {
                    batch = rc;
                    break;
                }
                const int button = model->TakeScanButtonMode();
                if (finger) {
                    QV_DEVLOG(kSrc, kFingerCaught, "Finger caught at moving part of the device may happen");
                    batch = kFingerCaught;
                    break;
                }
                if (!stopPosted && (stop || button == 2)) {
                    host->postMonitorEvent(EVT_OSPREY_STOP_BUTTON);
                    stopPosted = true;
                }
                if (!pressed && (button == 1 || button == 3)) {
                    pressed = true;
                    if (session->checkReflection()) {
                        const uint32_t rrc = model->doReflectionTest(true);
                        if (rrc != QV_OK) {
                            QV_DEVLOG(kSrc, rrc, "ReflectionTest check failed");
                            batch = rrc;
                            break;
                        }
                    }
                    // The lamp time is measured anew for each press. With 8500 ms needed and 8000
                    // ms passed, the loop sleeps 500 ms before the countdown.
                    const int32_t need = warmUpMs();
                    const int32_t have = model->GetTimeFromLED_OFF();
                    if (have < need) {
                        host->postMonitorEvent(EVT_OSPREY_WARMING);
                        clock.sleepMillis(uint64_t(need - have));
                    }
                    flag = 0;
                    host->postMonitorEvent(EVT_GANNET_COUNTDOWN);
                }
                // Before a press, equal indexes end the batch normally: `batch` stays QV_OK and
                // `next` false. After a press this is no longer checked.
                if (!pressed && d->m_nMonitorFileIndexBase == session->ocrFileIndexForMultiFeed()) break;
                if (pressed) {
                    if (flag & 1) {
                        if ((batch = arm(1)) != QV_OK) break;
                        flag &= ~1;
                    }
                    if (flag & 2) {
                        flag &= ~2;
                        next = true;
                        break;
                    }
                }
                clock.sleepMillis(100);
            }
            // Covers errors and the normal end alike; `batch` already holds which it was.
            if (!next) break;
        }
        d->DoScanDelay(pageCounter == 0, &start);
        ++pageCounter;
    }
    // Posted after errors too, and while the lock is still held. The result of disarming is
    // ignored so that `batch` remains the code reported.
    host->postMonitorEvent(EVT_PAPER_OVER);
    arm(2);
    finish(batch);
}

} // namespace qv::device
