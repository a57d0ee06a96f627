// The page loops of the scanners on the network (the Raven generation over Wi-Fi, the Robin over
// Wi-Fi and the REST family).
//
// They keep the invariants of the USB page loops (one report per batch, buffers and the image
// mutex given back on every path, the page in hand handed on before a failed start of the next
// sheet is reported) with these differences:
// - the device lock is the network model's, and every way out after it was taken releases the
//   device through the model: the scanner connection is closed (where the model keeps none
//   between batches) and the lock released;
// - a fresh batch clears the scanner's buffer, prepares it and opens the scanner job; a Robin batch
//   that continues a scan whose job is still open skips all three;
// - nothing is loaded before a sheet: a started scan makes the scanner feed the sheet, and the
//   check after each page only says whether the feeder ran empty or fed two sheets at once.
//
// State changes of one Raven batch:
//   lock -> (fresh) clear buffer, prepare, start job; a failure is reported, then released
//   first sheet: start scan
//   each sheet: read image -> (stop: drop it, normal end) -> adjust -> check the feeder
//               -> start the next sheet (no paper: this is the last) -> write files -> hand on
//               -> (multi-feed, start error, scan error: error end) / (paper end: normal end)
//   end: panel and buffer steps, release, then the report
//
// The REST family's batch differs: it is prepared and started once and the scanner feeds every
// further sheet by itself. Each sheet's image information is read first (it waits for the sheet);
// its end-of-scan flag marks the scan's last sheet and its multi-feed value a multi-feed. An
// information read that answers no paper after pages is a normal end as well. After the image
// blocks are fetched their read is ended; the end of the batch gives only the device lock back.

#include "PageLoopSupport.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVNetworkLoop.h"
#include "qv/device/QVScanHost.h"

#include <QVAssert/Assert.h>

namespace qv::device {

using pageloop::HeldPage;
using pageloop::MutexRelease;
using pageloop::ScanErrorEnds;
using pageloop::Sides;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtl";

bool isPanelModel(uint8_t t) {
    return t == 17 || t == 19;
}

// The network model of a loop's device, or null after the failure was reported.
QVNetworkModel* networkModelOf(QVDevCtl* d, std::atomic<bool>& scanning) {
    auto* net = dynamic_cast<QVNetworkModel*>(d);
    if (!net) {
        QV_DEVLOG(kSrc, QV_ERR_BAD_ARGUMENT, "Not a network scanner");
        scanning = false;
        d->Host()->occurScanError(QV_ERR_BAD_ARGUMENT);
    }
    return net;
}
} // namespace

uint32_t ReexamineNetworkJam(QVNetworkModel* model, bool failedReadKeepsJam) {
    if (!model) return QV_ERR_PAPER_JAM;
    int32_t battery = 0, edge = 0; // a cleared record
    const uint32_t rc = model->ReadJamStatus(&battery, &edge);
    if (rc == QV_NET_SOCKET_ERROR)
        return QV_DEVFAIL(kSrc, QV_ERR_WIFI_SOCKET_OR_BATTERY, "socket commuinctaion error.");
    if (rc != QV_OK && failedReadKeepsJam) return QV_ERR_PAPER_JAM;
    if (battery <= 2) return QV_DEVFAIL(kSrc, QV_ERR_WIFI_SOCKET_OR_BATTERY, "battery power is 2% lower.");
    if (edge == 80) return QV_DEVFAIL(kSrc, QV_ERR_PAGE_TOO_SHORT, "Hardware status is not edge exsit");
    return QV_ERR_PAPER_JAM;
}

bool QVDevCtl::BeginNetworkLoop(QVDevCtl* d, QVNetworkModel* net, bool robin) {
    QVScanHost* host = d->m_host;
    BeginPageLoopLogs(d);
    auto* session = dynamic_cast<QVNetworkSession*>(host);
    // Read before the lock: whether the scanner job of the previous batch is still open.
    const bool fresh =
        !robin || !session || !session->continuesOpenScannerJob() || session->errorContinueScan();
    net->LockNetworkDevice();
    if (!fresh) return true;
    if (robin && session) session->resetErrorContinueScan();
    auto fail = [&](uint32_t rc, const char* text) {
        QV_DEVLOG(kSrc, rc, text);
        uint32_t mapped = d->DoCheckReturnError(rc);
        if (mapped != QV_OK)
            QV_DEVLOG(kSrc, mapped, "Check error");
        else
            mapped = rc; // a step that failed is never reported as success
        if (robin) d->DeleteLastScannedA3SheetImageForRobin(); // no partner will come
        host->occurScanError(mapped);
        net->ReleaseNetworkDevice();
        d->m_bScanning = false;
        return false;
    };
    uint32_t rc = d->DoClearDeviceDataBuf(true);
    if (rc != QV_OK) return fail(rc, "It's not prepared to scan");
    rc = d->ScanPrepare();
    if (rc != QV_OK) return fail(rc, "It's not prepared to scan");
    rc = d->DoBatch(true);
    if (rc != QV_OK) return fail(rc, "StartJob is failed");
    return true;
}

void QVDevCtl::ScanPapers_RavenWifi(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
    const uint8_t hw = d->m_ucHardWareType;
    if (hw == HW_ROBIN) {
        ScanPapers_RobinWifi(d);
        return;
    }
    QVNetworkModel* net = networkModelOf(d, d->m_bScanning);
    if (!net || !BeginNetworkLoop(d, net, false)) return;
    auto* session = dynamic_cast<QVNetworkSession*>(host);
    qv::Clock& clock = *d->m_clock;

    bool first = true;
    bool paperEnd = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    uint32_t startError = QV_OK;
    uint32_t pagesHanded = 0;
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();

    for (;;) {
        uint64_t sheetStart = clock.nowMicros();
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) {
            host->postMonitorEvent(EVT_STATUS_SCANNING);
            batch = d->DoStartScan(); // the scanner feeds the first sheet itself
            if (batch != QV_OK) {
                QV_DEVLOG(kSrc, batch, "Can not start to scan");
                break;
            }
            first = false;
            if (session && session->performanceStartupMode() == 4) session->writePerformanceLog("scan start");
            host->postMonitorEvent(EVT_LOAD_PAPER);
        }
        Sides sides;
        QV_SCAN_PARAMS params{};
        d->m_bWaitMultiFeedChoice = 0;
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        MutexRelease mutexRelease{imageMutex};

        QV_IMAGEDATA_INFO info{};
        if (!ReadStartedSheet(d, sides, &info, &params, sheetCounter == 0, &batch)) break;

        // The feeder after the page: empty, two sheets at once, or ready for the next.
        bool multiFeedAtLoad = false;
        uint32_t lrc = d->DoLoadPaperEx(&first, &paperEnd, sides.front, sides.frontLength, &params);
        if (lrc == QV_ERR_MULTIFEED_AT_LOAD) {
            multiFeedAtLoad = true;
            lrc = QV_OK;
        }
        if (lrc != QV_OK) {
            QV_DEVLOG(kSrc, lrc, "Can not load paper");
            batch = lrc; // the page in hand is dropped
            break;
        }
        JudgeReturnPathBack(d, sides.back, sides.backLength, &params);
        const bool genuineMultiFeed = multiFeedAtLoad && d->m_props.multiFeed == 2 && !params.carrierSheet &&
                                      d->m_nSeparationMode != 2 && !host->disableMFDetect();
        if (!paperEnd) {
            if (genuineMultiFeed) {
                host->postMonitorEvent(EVT_LOAD_PAPER); // nothing more is fed
            } else {
                const uint32_t src = d->DoStartScan();
                if (src == QV_OK) {
                    host->postMonitorEvent(EVT_LOAD_PAPER);
                } else {
                    const uint32_t mapped = d->DoCheckReturnError(src);
                    if (mapped == QV_ERR_NO_PAPER) {
                        paperEnd = true; // this page was the last
                    } else {
                        QV_DEVLOG(kSrc, src, "Can not start to scan");
                        startError = mapped != QV_OK ? mapped : src; // reported after this page
                    }
                }
            }
        }

        const bool bMultiFeed = multiFeedAtLoad && !params.carrierSheet;
        if (!WriteAndHandOnSheet(d, sides, info, params, mutexRelease, bMultiFeed, false, &batch)) break;
        ++pagesHanded;

        if (genuineMultiFeed) {
            QV_DEVLOG(kSrc, QV_ERR_MULTIFEED_AT_LOAD, "Multi feed and mixed paper size ");
            batch = QV_ERR_MULTIFEED_AT_LOAD;
            break;
        }
        if (startError != QV_OK) {
            QV_DEVLOG(kSrc, startError, "Curlew Start Scan is Error ");
            break;
        }
        if (ScanErrorEnds(d, &batch)) break;
        if (paperEnd) break;
        const bool firstDelay = sheetCounter == 0;
        --sheetCounter;
        d->DoScanDelay(firstDelay, &sheetStart);
    }

    // --- end of the batch
    EndPageLoopLogs(d, false);
    EndNetworkBatch(d, net, batch, startError, pagesHanded, isPanelModel(hw));
}

void QVDevCtl::ScanPapers_tamarack(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
    QVNetworkModel* net = networkModelOf(d, d->m_bScanning);
    if (!net) return;
    BeginPageLoopLogs(d);
    net->LockNetworkDevice();
    // The scan task is registered once; the scanner's job is opened by the scan controller.
    const uint32_t prepared = d->ScanPrepare();
    if (prepared != QV_OK) {
        QV_DEVLOG(kSrc, prepared, "It's not prepared to scan");
        host->occurScanError(prepared);
        net->ReleaseNetworkDevice();
        d->m_bScanning = false;
        return;
    }
    auto* session = dynamic_cast<QVNetworkSession*>(host);
    qv::Clock& clock = *d->m_clock;

    bool first = true;
    bool paperEnd = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    uint32_t pagesHanded = 0;
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();

    for (;;) {
        uint64_t sheetStart = clock.nowMicros();
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) {
            host->postMonitorEvent(EVT_STATUS_SCANNING);
            batch = d->DoStartScan(); // begins the scan: the scanner feeds every sheet itself
            if (batch != QV_OK) {
                QV_DEVLOG(kSrc, batch, "Can not start to scan");
                break;
            }
            first = false;
            if (session && session->performanceStartupMode() == 4) session->writePerformanceLog("scan start");
            host->postMonitorEvent(EVT_LOAD_PAPER);
        }
        Sides sides;
        QV_SCAN_PARAMS params{};
        d->m_bWaitMultiFeedChoice = 0;
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        MutexRelease mutexRelease{imageMutex};

        // The sheet's image information comes first: it waits for the sheet and tells its size,
        // whether it is the scan's last and whether it was multi-fed.
        QV_IMAGEDATA_INFO info{};
        uint32_t rc = d->DoAdjustmentAfterPageScan(sheetCounter == 0, &info);
        if (rc != QV_OK) {
            if (pagesHanded > 0 && rc == QV_ERR_NO_PAPER) {
                batch = QV_OK; // the feeder ran empty after the last page: a normal end
                break;
            }
            QV_DEVLOG(kSrc, rc, "The DoAdjustmentAfterPageScan() function returns an error");
            batch = rc;
            break;
        }
        rc = d->DoGetImageData(&sides.front, &sides.frontLength, &sides.back, &sides.backLength);
        if (rc == QV_OK) rc = net->CancelReadImageData(); // the page's blocks are read
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "TheGetting image data failed");
            batch = rc;
            break;
        }
        if (d->m_bStopRequested) {
            if (host->checkCanContinueScan() != 1) host->incrementScannedPaperCount();
            batch = QV_OK; // a normal end; this page is dropped
            break;
        }
        params.pageLength = info.pageLines;
        if (d->m_bChangeJPEGHeight) sides.rewriteHeights(params.pageLength & 0xFFFF);

        paperEnd = info.reserved[0] != 0;
        bool multiFeedAtLoad = info.reserved[1] != 0;
        uint32_t lrc = d->DoLoadPaperEx(&first, &paperEnd, sides.front, sides.frontLength, &params);
        if (lrc == QV_ERR_MULTIFEED_AT_LOAD) {
            multiFeedAtLoad = true;
            lrc = QV_OK;
        }
        if (lrc != QV_OK) {
            QV_DEVLOG(kSrc, lrc, "Can not load paper");
            batch = lrc; // the page in hand is dropped
            break;
        }
        JudgeReturnPathBack(d, sides.back, sides.backLength, &params);
        const bool genuineMultiFeed = multiFeedAtLoad && d->m_props.multiFeed == 2 && !params.carrierSheet &&
                                      d->m_nSeparationMode != 2 && !host->disableMFDetect();
        if (!paperEnd) host->postMonitorEvent(EVT_LOAD_PAPER); // the scanner goes on by itself

        const bool bMultiFeed = multiFeedAtLoad && !params.carrierSheet;
        if (!WriteAndHandOnSheet(d, sides, info, params, mutexRelease, bMultiFeed, false, &batch)) break;
        ++pagesHanded;

        if (genuineMultiFeed) {
            QV_DEVLOG(kSrc, QV_ERR_MULTIFEED_AT_LOAD, "Multi feed and mixed paper size ");
            batch = QV_ERR_MULTIFEED_AT_LOAD;
            break;
        }
        if (ScanErrorEnds(d, &batch)) break;
        if (paperEnd) break;
        const bool firstDelay = sheetCounter == 0;
        ++sheetCounter;
        d->DoScanDelay(firstDelay, &sheetStart);
    }

    EndPageLoopLogs(d, false);
    EndNetworkBatch(d, net, batch, QV_OK, pagesHanded, true);
}

void QVDevCtl::EndNetworkBatch(QVDevCtl* d, QVNetworkModel* net, uint32_t batch, uint32_t startError,
                               uint32_t pagesHanded, bool panel) {
    QVScanHost* host = d->m_host;
    const uint32_t examine = startError != QV_OK ? startError : batch;
    uint32_t code = QV_OK;
    if (examine != QV_OK) {
        code = d->DoCheckReturnError(examine);
        if (code != QV_OK) QV_DEVLOG(kSrc, code, "Check error");
    }
    if (code == QV_ERR_DOUBLE_FEED && panel)
        d->ErrorDisplay(QV_PANEL_SHEET_COUNT, d->m_nScannedPaperCount, true);
    if (d->m_nScanError == QV_SCAN_ERROR_SHOW_ON_PANEL && panel) {
        d->ErrorDisplay(QV_PANEL_SHEET_COUNT, d->m_nScannedPaperCount, true);
        if (d->ErrorDisplay(QV_PANEL_SESSION_ERROR, 0, false) != QV_OK)
            QV_DEVLOG(kSrc, QV_OK, "display error failed");
    }
    uint32_t clearFailure = QV_OK;
    if (code != QV_OK || d->m_nScanError != 0) {
        if (code == QV_ERR_MULTIFEED_AT_LOAD && panel) {
            d->m_bWaitMultiFeedChoice = 1;
            d->ErrorDisplay(QV_PANEL_MULTIFEED, 0, false);
        }
        if (d->DoClearDeviceDataBuf(true) != QV_OK)
            QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
    } else {
        clearFailure = d->DoClearDeviceDataBuf(false);
        if (clearFailure != QV_OK) QV_DEVLOG(kSrc, clearFailure, "Clearing device data buffer failed");
    }

    auto reportExit = [&](uint32_t c) {
        net->ReleaseNetworkDevice();
        host->occurScanError(c);
    };
    if (code != QV_OK || (clearFailure != QV_OK && d->m_nScanError == 0)) {
        // A failed clear after a normal end is reported with its own code.
        const uint32_t failed = code != QV_OK ? code : clearFailure;
        uint32_t mapped = d->DoCheckReturnError(failed);
        if (mapped != QV_OK)
            QV_DEVLOG(kSrc, mapped, "Check error");
        else
            mapped = failed;
        if (mapped == QV_ERR_COVER_OPEN && pagesHanded > 0) {
            QV_DEVLOG(kSrc, QV_ERR_COVER_OPEN_LATER, "Cover open and not first time");
            mapped = QV_ERR_COVER_OPEN_LATER;
        }
        reportExit(mapped);
    } else if (d->m_nScanError != 0) {
        QV_DEVLOG(kSrc, d->m_nScanError, "Error returns to monitor");
        reportExit(d->m_nScanError);
    } else {
        if (panel && d->m_nSeparationMode == 0) {
            if (d->DoEndJobAndReleaseAfterScan() == QV_OK) host->clearNeedSendEndJob();
            host->scanEndNormalScan(d);
        }
        net->ReleaseNetworkDevice();
        if (host->isDeviceConnected()) host->scanComplete(true);
    }
    d->m_bScanning = false;
}

void QVDevCtl::ScanPapers_RobinWifi(QVDevCtl* d) {
    QV_ASSERT(d->m_host, "a page loop runs only with a scan host");
    if (d->isMultiScan()) {
        ScanPapers_RobinWifi_MultiScan(d);
        return;
    }
    if (QVNetworkModel* net = networkModelOf(d, d->m_bScanning)) RunRobinLoop(d, net);
}

void QVDevCtl::ScanPapers_RobinWifi_MultiScan(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
    QVNetworkModel* net = networkModelOf(d, d->m_bScanning);
    if (!net || !BeginNetworkLoop(d, net, true)) return;
    qv::Clock& clock = *d->m_clock;

    bool first = true;      // no sheet started yet
    bool sheetReady = true; // the first sheet is started without asking
    bool paperEnd = false;
    bool buttonSeen = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    const bool continuous = host->mobileContinuousScanSetting() != 0;
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();
    d->m_nDeviceError = 0;

    HeldPage page; // the page read last, handed on once the next sheet has been started
    MutexRelease mutexRelease{imageMutex, false};
    bool reentered = false; // the cycle begins again after a wait: nothing is in hand
    bool started = false;   // a sheet was started at the top of this cycle
    uint64_t sheetStart = clock.nowMicros();

    for (;;) {
        // 1. start the next sheet, when one is ready
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) host->postMonitorEvent(EVT_STATUS_SCANNING);
        started = false;
        if (sheetReady) {
            const uint32_t src = d->DoStartScan();
            if (src == QV_OK) {
                started = true;
                host->postMonitorEvent(EVT_LOAD_PAPER);
            } else {
                QV_DEVLOG(kSrc, src, "Can not start to scan");
                uint32_t mapped = d->DoCheckReturnError(src);
                if (mapped == QV_OK) mapped = src;
                if (mapped == QV_ERR_NO_PAPER && !first) {
                    paperEnd = true; // the feeder ran empty after pages: a normal end
                } else if (mapped == QV_ERR_NO_PAPER) {
                    batch = mapped; // nothing was scanned
                    break;
                } else {
                    d->m_nDeviceError = mapped; // ends the batch after the page in hand
                }
            }
        }
        // 2. the page in hand goes on now
        if (page.held && !reentered) {
            if (!HandOnHeldPage(d, page, mutexRelease, &batch)) break;
            // 3. go on with a further sheet?
            if (!continuous || paperEnd) {
                paperEnd = true;
                break;
            }
            if (!started && d->m_nDeviceError == 0) {
                // Nothing was started: the feeder is empty, a half waits or the button was pressed.
                if (d->m_bStopRequested) {
                    paperEnd = true;
                    break;
                }
                if (!WaitForRobinSheet(d, &batch, &paperEnd, &buttonSeen, net)) break;
                sheetReady = true;
                reentered = true; // the sheet found is started at the top; nothing is written
                continue;
            }
            d->DoScanDelay(sheetCounter == 0, &sheetStart);
            ++sheetCounter;
        }
        reentered = false;
        // 4. scan the started sheet
        if (d->m_nDeviceError != 0) {
            batch = d->m_nDeviceError; // the page in hand has been handed on
            break;
        }
        if (paperEnd || !started) {
            paperEnd = true;
            break;
        }
        first = false;
        sheetStart = clock.nowMicros();
        page.clear();
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        mutexRelease.held = true;
        Sides& sides = page.sides;
        if (!ReadRobinSheet(d, &sides.front, &sides.frontLength, &sides.back, &sides.backLength, &page.info,
                            &page.params, first, sheetCounter, &batch, false) ||
            !KeepRobinPage(d, page, &batch))
            break;
        // Whether the next sheet can be started, and the scan button.
        bool button = false;
        const uint32_t rc = net->NeedLoadPaper(&sheetReady, &button);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "NeedLoadPaper failed");
            batch = rc;
            break;
        }
        if (button && !buttonSeen) {
            host->postMonitorEvent(EVT_BUTTON_AT_IMAGE_PROCESSING);
            buttonSeen = true; // no further sheet is taken
        }
        if (d->m_bA3CarrierSheetHalf == 1 || buttonSeen) sheetReady = false;
    }
    page.sides.freeAll(); // a page still in hand when the batch ends by an error is not handed on
    mutexRelease.release();
    EndRobinBatch(d, batch, first, net, true);
}

} // namespace qv::device
