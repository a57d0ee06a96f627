// The Finch family's page loop: one sheet fed by command, read, ejected and handed on per cycle.
//
// It keeps the invariants of the other page loops (QVDevCtl_ScanPapers.cpp): one report per batch,
// the device lock held from the first command to that report, the sides of a sheet freed and its
// image mutex given back on every path, and m_bScanning true until the loop's last step.
//
//   each sheet: feed -> image mutex, start, read -> (stop requested: eject, drop it, end a waiting
//               A3 half, end) -> adjust -> eject -> A3 half rule, pairing with the waiting half ->
//               write files -> hand on the page
//               -> continuous scan off: normal end / on: wait for the next sheet, polling every 100 ms
//   wait: a ready sheet (no A3 half pending, scan button not seen) -> next cycle; image processing
//         caught up or stop -> normal end; pending error or failed feeder read -> error end
//   an error end (or a released device) drops a first A3 half still waiting for its partner
//
// The Finchi with an automatic paper size runs the multi-scan member: the next sheet is fed before
// the page in hand is written and handed on; a feeder that runs empty after pages ends the batch
// normally (or waits for a sheet with the continuous-scan setting on), and a failed feed after a
// page goes with that page as its device error before it ends the batch.

#include "PageLoopSupport.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVSheetFeeder.h"

#include <QVAssert/Assert.h>

namespace qv::device {

using pageloop::HeldPage;
using pageloop::MutexRelease;
using pageloop::ScanErrorEnds;
using pageloop::Sides;
using pageloop::writePageFiles;

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtl";

// Ejects the sheet in the feeder; its code (traced when it fails).
uint32_t eject(QVSheetFeeder* feeder) {
    const uint32_t rc = feeder->FeedSheet(false);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "PaperControl failed");
    return rc;
}

} // namespace

void QVDevCtl::ScanPapers_Finch(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
    auto* feeder = dynamic_cast<QVSheetFeeder*>(d);
    QV_ASSERT(feeder, "the Finch's page loop runs on a device that feeds its sheets by command");
    if (d->isMultiScan()) {
        ScanPapers_Finchi_MultiScan(d, feeder);
        return;
    }
    qv::Clock& clock = *d->m_clock;
    if (!BeginPageLoop(d)) return;

    bool first = true;
    bool paperEnd = false;
    bool buttonSeen = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    const bool continuous = host->mobileContinuousScanSetting() != 0;
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();

    for (;;) {
        uint64_t sheetStart = clock.nowMicros();
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) host->postMonitorEvent(EVT_STATUS_SCANNING);
        batch = feeder->FeedSheet(true);
        if (batch != QV_OK) {
            QV_DEVLOG(kSrc, batch, "PaperControl failed");
            break;
        }
        first = false;
        host->postMonitorEvent(EVT_LOAD_PAPER);

        Sides sides;
        QV_SCAN_PARAMS params{};
        QV_IMAGEDATA_INFO info{};
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        MutexRelease mutexRelease{imageMutex};
        batch = d->DoStartScan();
        if (batch != QV_OK) {
            QV_DEVLOG(kSrc, batch, "Can not start to scan");
            break;
        }
        if (!ReadFinchSheet(d, feeder, sides, &info, &params, sheetCounter, &batch)) break;
        batch = d->CheckAndUpdateA3CarrierSheetStatus(params);
        if (batch != QV_OK) {
            QV_DEVLOG(kSrc, batch, "CheckAndUpdateA3CarrierSheetStatus Error");
            break;
        }
        if (d->m_bChangeJPEGHeight) sides.rewriteHeights(params.pageLength & 0xFFFF);

        std::string frontUrl, backUrl;
        batch = writePageFiles(sides, host->workingPath(), &frontUrl, &backUrl);
        if (batch != QV_OK) break;
        mutexRelease.release();
        HandOnPage(d, frontUrl, sides.frontLength, backUrl, sides.backLength, info, params,
                   d->m_bA3CarrierSheetHalf, false);
        ++d->m_nScannedPaperCount;

        if (ScanErrorEnds(d, &batch)) break;
        if (!continuous || d->m_bStopRequested) {
            paperEnd = true;
            break;
        }
        if (!WaitForFinchSheet(d, feeder, &batch, &paperEnd, &buttonSeen)) break;
        d->DoScanDelay(sheetCounter == 0, &sheetStart);
        ++sheetCounter;
    }
    EndFinchBatch(d, feeder, batch, first);
}

// The wait for the user's next sheet: true when one is ready; false when the batch ends with
// `batch` (0 with `paperEnd` set for a normal end).
bool QVDevCtl::ReadFinchSheet(QVDevCtl* d, QVSheetFeeder* feeder, Sides& sides, QV_IMAGEDATA_INFO* info,
                              QV_SCAN_PARAMS* params, uint16_t sheetCounter, uint32_t* batch) {
    uint32_t rc = d->DoGetImageData(&sides.front, &sides.frontLength, &sides.back, &sides.backLength);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting image data failed");
        if (rc == QV_ERR_STOP_IMMEDIATELY) d->m_host->postMonitorEvent(EVT_BUTTON_AT_PAPER_OUT);
        eject(feeder);
        *batch = rc;
        return false;
    }
    if (d->m_bStopRequested) {
        // A normal end that drops this page: the sheet is ejected and a waiting half ends.
        sides.freeAll();
        *batch = eject(feeder);
        feeder->DeleteLastScannedA3SheetImageForFinch();
        return false;
    }
    rc = d->DoAdjustmentAfterPageScan(sheetCounter == 0, info);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoAdjustmentAfterPageScan() function returns an error");
        eject(feeder);
        *batch = rc;
        return false;
    }
    params->pageLength = info->pageLines;
    if ((*batch = eject(feeder)) != QV_OK) return false;
    JudgeRobinPage(d, sides.front, sides.frontLength, params);
    return true;
}

void QVDevCtl::ScanPapers_Finchi_MultiScan(QVDevCtl* d, QVSheetFeeder* feeder) {
    QVScanHost* host = d->m_host;
    qv::Clock& clock = *d->m_clock;
    if (!BeginPageLoop(d)) return;

    bool first = true;
    bool paperEnd = false;
    bool buttonSeen = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    const bool continuous = host->mobileContinuousScanSetting() != 0;
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();
    d->m_nDeviceError = 0;

    HeldPage page; // the page read last, handed on once the next sheet has been fed
    MutexRelease mutexRelease{imageMutex, false};
    bool reentered = false; // the cycle begins again after a wait: nothing is in hand
    bool pagesRead = false;
    uint64_t sheetStart = clock.nowMicros();

    for (;;) {
        // 1. the next sheet
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) host->postMonitorEvent(EVT_STATUS_SCANNING);
        if (const uint32_t frc = feeder->FeedSheet(true); frc != QV_OK) {
            QV_DEVLOG(kSrc, frc, "PaperControl failed");
            const uint32_t mapped = d->DoCheckReturnError(frc);
            if (mapped == QV_ERR_NO_PAPER && pagesRead)
                paperEnd = true; // the feeder ran empty after pages
            else if (mapped != QV_OK)
                d->m_nDeviceError = mapped;
        } else {
            paperEnd = false;
        }
        // A sheet that was taken away again after the wait: nothing is in hand, the batch is over.
        if (paperEnd && !page.held) break;
        // 2. the page in hand goes on now
        if (page.held && !reentered) {
            if (!HandOnHeldPage(d, page, mutexRelease, &batch)) break;
            // 3. go on with a further sheet?
            if (!continuous) {
                paperEnd = true;
                break;
            }
            if (paperEnd || d->m_bA3CarrierSheetHalf == 1) {
                if (d->m_bStopRequested) {
                    paperEnd = true;
                    break;
                }
                if (!WaitForFinchSheet(d, feeder, &batch, &paperEnd, &buttonSeen)) break;
                reentered = true; // the sheet found is fed at the top; nothing is written
                continue;
            }
            d->DoScanDelay(sheetCounter == 0, &sheetStart);
            ++sheetCounter;
        }
        reentered = false;
        // 4. scan the fed sheet
        if (d->m_nDeviceError != 0) {
            batch = d->m_nDeviceError; // the page in hand has been handed on
            break;
        }
        first = false;
        sheetStart = clock.nowMicros();
        host->postMonitorEvent(EVT_LOAD_PAPER);
        if ((batch = d->DoStartScan()) != QV_OK) {
            QV_DEVLOG(kSrc, batch, "Can not start to scan");
            break;
        }
        page.clear();
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        mutexRelease.held = true;
        if (!ReadFinchSheet(d, feeder, page.sides, &page.info, &page.params, sheetCounter, &batch) ||
            !KeepRobinPage(d, page, &batch))
            break;
        pagesRead = true;
    }
    page.sides.freeAll();
    mutexRelease.release();
    EndFinchBatch(d, feeder, batch, first);
}

bool QVDevCtl::WaitForFinchSheet(QVDevCtl* d, QVSheetFeeder* feeder, uint32_t* batch, bool* paperEnd,
                                 bool* buttonSeen) {
    QVScanHost* host = d->m_host;
    for (;;) {
        if (const uint32_t error = d->m_nScanError; error != 0) {
            QV_DEVLOG(kSrc, error, "Error returns to monitor");
            *batch = error;
            return false;
        }
        if (d->m_nMonitorFileIndexBase == host->imageServerFileIndex()) {
            *paperEnd = true; // every page handed on has been processed
            return false;
        }
        uint16_t word = 0;
        const uint32_t rc = feeder->ReadFeederWord(&word);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "(Finch) Getting ADF information failed");
            *batch = rc;
            return false;
        }
        const bool ready = !(word & (kFeederWordNoPaper | kFeederWordNoSheet));
        *paperEnd = !ready;
        if ((word & kFeederWordScanButton) && !*buttonSeen) {
            host->postMonitorEvent(EVT_BUTTON_AT_IMAGE_PROCESSING);
            *buttonSeen = true; // no further sheet is taken
        }
        if (ready && d->m_bA3CarrierSheetHalf != 1 && !*buttonSeen) return true;
        d->m_clock->sleepMillis(100);
        if (d->m_bStopRequested) {
            *paperEnd = true;
            return false;
        }
    }
}

void QVDevCtl::EndFinchBatch(QVDevCtl* d, QVSheetFeeder* feeder, uint32_t batch, bool first) {
    QVScanHost* host = d->m_host;
    EndPageLoopLogs(d, false);
    auto errorExit = [&](uint32_t c) {
        feeder->ClearFeederTiming();
        d->UnlockDevice();
        host->occurScanError(c);
        feeder->DeleteLastScannedA3SheetImageForFinch(); // a waiting half gets no partner
    };
    uint32_t code = QV_OK;
    if (batch != QV_OK) {
        code = d->DoCheckReturnError(batch);
        if (code != QV_OK) QV_DEVLOG(kSrc, code, "Checking error");
        if (d->DoClearDeviceDataBuf(true) != QV_OK)
            QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
    } else if (d->m_nScanError != 0) {
        if (d->DoClearDeviceDataBuf(true) != QV_OK)
            QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
        QV_DEVLOG(kSrc, d->m_nScanError, "Checking error");
        errorExit(d->m_nScanError);
        d->m_bScanning = false;
        return;
    } else {
        const uint32_t crc = d->DoClearDeviceDataBuf(false);
        if (crc != QV_OK) {
            QV_DEVLOG(kSrc, crc, "Clearing device data buffer failed");
            code = d->DoCheckReturnError(crc);
        }
    }
    if (code != QV_OK) {
        code = d->DoCheckReturnError(code);
        if (code == QV_ERR_COVER_OPEN && !first) {
            QV_DEVLOG(kSrc, QV_ERR_COVER_OPEN_LATER, "Cover open and not first time");
            code = QV_ERR_COVER_OPEN_LATER;
        }
    }
    if (code != QV_OK) {
        errorExit(code);
    } else {
        feeder->ClearFeederTiming();
        d->UnlockDevice();
        if (host->isDeviceConnected()) host->scanComplete(true);
        if (!d->m_bDeviceOpened) feeder->DeleteLastScannedA3SheetImageForFinchWhenStopScan();
    }
    d->m_bScanning = false;
}

} // namespace qv::device
