// The page loops of the Petrel-line models and the Robin, and the hand-off of each page to image processing.
//
// Design notes
//
// Threads. Start() runs on the caller's thread (the scan session) and, once the properties pass the
// model's check, starts one page-loop thread (ScanPapers or ScanPapers_Exclusive) through
// StartScanThread. At most one page loop runs per device object: the previous batch's thread is
// joined before a new one starts, on release and on destruction. StopScan() may come from any
// thread; it only sets m_bStopRequested, which the loop reads after each image read.
//
// Invariants.
// - A page loop runs only with a scan host: StartScanThread refuses a device object without one, and
//   the loops and the per-page hand-off assert it.
// - Each batch ends with one report to the host: occurScanError with the mapped code for a failure,
//   scanComplete for a normal end (when the scanner is still connected). The device lock is held
//   from the loop's first command to that report and released before it.
// - A failure to load or start the next sheet never loses the page in hand: the page is handed on
//   (its ".stemp" files written, image processing told) and the failure reported after it. Only a
//   double feed of the Harrier and Merlin drops the multi-fed page. A page whose files cannot be
//   written is not handed on and leaves no half of itself.
// - The image buffers of a sheet are freed on every path (Sides); the image mutex taken for a
//   sheet is released on every path (MutexRelease).
// - m_bScanning is true from Start() until the loop's last step.
//
// State changes of one batch (one loop thread):
//   Start: property check passed -> loop: device lock, ScanPrepare
//     failed -> report the error -> idle
//   first sheet: load paper, start scan
//   each sheet: read image -> (stop requested: drop it, normal end)
//               -> adjust -> load and start the next sheet -> write files -> hand on the page
//               -> (load error, scan error, multi-feed: report after the page) / (paper end: normal
//               end) / otherwise pace the next sheet and repeat
//   end: clear the device buffer, end job where the model needs it, unlock, report -> idle
//
// The Robin (hardware type 32) is handed on at once to ScanPapers_Robin, which keeps the same
// invariants but feeds one sheet per cycle (nothing is loaded ahead):
//   each sheet: load, start, read -> (stop requested: drop it, end a waiting A3 half, normal end)
//               -> adjust, end-of-paper check, A3 half rule -> write files -> hand on the page
//               -> continuous scan off: normal end / on: wait for the next sheet, polling every 100 ms
//   wait: a ready sheet (no A3 half pending, scan button not seen) -> next cycle; image processing
//         caught up or stop -> normal end; pending error or failed status read -> error end
//   an error end (or a released device) drops a first A3 half still waiting for its partner

#include "PageLoopSupport.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVImageServices.h"
#include "qv/device/QVNetworkLoop.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVSheetFeeder.h"
#include "qv/device/QVUSBDriver.h"

#include <QVAssert/Assert.h>
#include <cstdio>
#include <cstdlib>

namespace qv::device {

using pageloop::HeldPage;
using pageloop::MutexRelease;
using pageloop::ScanErrorEnds;
using pageloop::Sides;
using pageloop::writePageFiles;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtl";

// One line of the OCR cost timing log: `format` takes a microsecond time.
std::string timingLine(const char* format, uint64_t micros) {
    char line[96];
    std::snprintf(line, sizeof line, format, static_cast<unsigned long long>(micros));
    return line;
}

bool isExtendedLoad(uint8_t t) {
    return (t >= 16 && t <= 19) || (t >= 50 && t <= 52);
}
bool isTouchPanel(uint8_t t) {
    return t == 17 || t == 19 || t == 51 || t == 52;
}
bool isEndJob(uint8_t t) {
    return t == 17 || t == 18 || t == 19 || t == 51 || t == 52;
}

// Feeds a sheet and starts its scan (the extended load without a previous page).
uint32_t loadAndStartSheet(QVDevCtl* d, bool extLoad, bool* first, bool* paperEnd) {
    uint32_t rc =
        extLoad ? d->DoLoadPaperEx(first, paperEnd, nullptr, 0, nullptr) : d->DoLoadPaper(first, paperEnd);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Can not loading paper");
        return rc;
    }
    d->Host()->postMonitorEvent(EVT_LOAD_PAPER);
    rc = d->DoStartScan();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Can not start to scan");
    return rc;
}

} // namespace

uint32_t QVDevCtl::StartScanThread(void (*body)(QVDevCtl*)) {
    if (!m_host) {
        // Nobody would hear of the pages or of the batch's end.
        QV_DEVLOG(kSrc, QV_ERR_BAD_ARGUMENT, "No scan host: the page loop is not started");
        return QV_ERR_BAD_ARGUMENT;
    }
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_scanThread.joinable()) m_scanThread.join(); // the previous batch has ended (m_bScanning was 0)
    try {
        m_scanThread = std::thread(body, this);
    } catch (...) {
        QV_DEVLOG(kSrc, QV_ERR_THREAD, "Create thread");
        return QV_ERR_THREAD;
    }
    return QV_OK;
}

void QVDevCtl::BeginPageLoopLogs(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    if (host->ocrCostTimesLogMode()) {
        host->writeOcrCostTimesLog("------------------Quvindra Log For OCRProcess begin------------------\n");
        host->writeOcrCostTimesLog(timingLine("Scan is begin at %llu.\n", d->m_clock->nowMicros()));
    }
    d->m_bScanning = true;
}

bool QVDevCtl::BeginPageLoop(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    const uint8_t hw = d->m_ucHardWareType;
    BeginPageLoopLogs(d);
    if (!d->LockDeviceWait(true)) {
        QV_DEVLOG(kSrc, QV_ERR_NO_LOCK, "The device lock could not be taken");
        d->m_bScanning = false;
        host->occurScanError(QV_ERR_NO_LOCK);
        return false;
    }
    if (hw == HW_HARRIER && d->DoScanBeginForUSB() != QV_OK)
        QV_DEVLOG(kSrc, QV_OK, "It's not prepared to scan begin");
    const uint32_t rc = d->ScanPrepare();
    if (rc == QV_OK) return true;
    QV_DEVLOG(kSrc, rc, "It's not prepared to scan");
    uint32_t mapped = d->DoCheckReturnError(rc);
    if (mapped != QV_OK)
        QV_DEVLOG(kSrc, mapped, "Check error");
    else
        mapped = rc; // a preparation that failed is never reported as success
    d->UnlockDevice();
    // No partner will come for a waiting A3 half.
    if (hw == HW_ROBIN) d->DeleteLastScannedA3SheetImageForRobin();
    if (auto* feeder = dynamic_cast<QVSheetFeeder*>(d)) feeder->DeleteLastScannedA3SheetImageForFinch();
    host->occurScanError(mapped);
    d->m_bScanning = false;
    return false;
}

void QVDevCtl::EndPageLoopLogs(QVDevCtl* d, bool commandLog) {
    QVScanHost* host = d->m_host;
    if (commandLog && host->logMode()) {
        char text[96];
        std::snprintf(text, sizeof text, "===================== EndScan(%d) =====================", 0);
        LOG_VALUE v;
        v.text = text;
        QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TEXT);
    }
    if (host->ocrCostTimesLogMode())
        host->writeOcrCostTimesLog(timingLine(" Scan is end at %llu.\n", d->m_clock->nowMicros()));
    host->postMonitorEvent(EVT_PAPER_OVER);
}

void QVDevCtl::HandOnPage(QVDevCtl* d, const std::string& frontUrl, uint32_t frontLength,
                          const std::string& backUrl, uint32_t backLength, const QV_IMAGEDATA_INFO& info,
                          const QV_SCAN_PARAMS& params, uint8_t a3Half, bool multiFeed, bool folderFeed) {
    QVScanHost* host = d->m_host;
    QV_SCAN_IMAGE image{};
    image.frontLength = frontLength;
    image.frontUrl = frontUrl;
    image.backLength = backUrl.empty() ? 0 : backLength;
    image.backUrl = backUrl;
    image.info = info;
    image.flag = 0;
    QV_SHEET_IMG_A3_INFO a3{};
    a3.rotation = 0;
    a3.a3Mode = params.carrierSheet && d->m_bCarrierSheetModeFlag ? 1 : 0;
    a3.uniteOrder = params.carrierSheet ? params.halfCode : 1;
    a3.a3Half = a3Half;
    if (uint32_t(host->pdfSimilarSize()) >= 0x20000000u && !host->pdfMakeThreadLock())
        d->m_clock->sleepMillis(2000);
    if (folderFeed && host->tpMode())
        TPProcess(d, &image, a3, params, multiFeed);
    else
        CreateImageProcParamAndSend(d, &image, a3, params, multiFeed);
}

void QVDevCtl::JudgeReturnPathBack(QVDevCtl* d, const uint8_t* back, uint32_t backLength,
                                   QV_SCAN_PARAMS* params) {
    if (d->m_ucHardWareType != HW_PLOVER || d->m_nReadingMethod != 1) return;
    // The return path: the back side is judged as well; the front keeps its own type.
    const uint8_t savedFlag = params->carrierSheet;
    const uint32_t savedFront = params->frontCsType;
    if (d->IsA3CarrierSheetSize(params->pageLength))
        d->DoJudgeCarrierSheetForUSSensor(back, backLength, params);
    params->backCsType = params->frontCsType;
    params->frontCsType = savedFront;
    params->carrierSheet = uint8_t(savedFlag || params->carrierSheet);
}

bool QVDevCtl::ReadStartedSheet(QVDevCtl* d, Sides& sides, QV_IMAGEDATA_INFO* info, QV_SCAN_PARAMS* params,
                                bool firstSheet, uint32_t* batch) {
    uint32_t rc = d->DoGetImageData(&sides.front, &sides.frontLength, &sides.back, &sides.backLength);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "TheGetting image data failed");
        *batch = rc;
        return false;
    }
    if (d->m_bStopRequested) {
        if (d->m_host->checkCanContinueScan() != 1) d->m_host->incrementScannedPaperCount();
        *batch = QV_OK; // a normal end; this page is dropped
        return false;
    }
    rc = d->DoAdjustmentAfterPageScan(firstSheet, info);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoAdjustmentAfterPageScan() function returns an error");
        *batch = rc;
        return false;
    }
    params->pageLength = info->pageLines;
    if (d->m_bChangeJPEGHeight) sides.rewriteHeights(params->pageLength & 0xFFFF);
    return true;
}

bool QVDevCtl::KeepRobinPage(QVDevCtl* d, HeldPage& page, uint32_t* batch) {
    const uint32_t rc = d->CheckAndUpdateA3CarrierSheetStatus(page.params);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "CheckAndUpdateA3CarrierSheetStatus Error");
        *batch = rc; // the page is dropped
        return false;
    }
    page.a3Half = d->m_bA3CarrierSheetHalf;
    if (d->m_bChangeJPEGHeight) page.sides.rewriteHeights(page.params.pageLength & 0xFFFF);
    page.held = true; // kept with the image mutex until the next sheet is under way
    return true;
}

bool QVDevCtl::HandOnHeldPage(QVDevCtl* d, HeldPage& page, MutexRelease& mutex, uint32_t* batch) {
    std::string frontUrl, backUrl;
    *batch = writePageFiles(page.sides, d->m_host->workingPath(), &frontUrl, &backUrl);
    page.held = false;
    if (*batch != QV_OK) return false;
    mutex.release();
    HandOnPage(d, frontUrl, page.sides.frontLength, backUrl, page.sides.backLength, page.info, page.params,
               page.a3Half, false);
    ++d->m_nScannedPaperCount;
    if (ScanErrorEnds(d, batch)) return false;
    return true;
}

bool QVDevCtl::WriteAndHandOnSheet(QVDevCtl* d, Sides& sides, const QV_IMAGEDATA_INFO& info,
                                   const QV_SCAN_PARAMS& params, MutexRelease& mutex, bool multiFeed,
                                   bool folderFeed, uint32_t* batch) {
    QVScanHost* host = d->m_host;
    std::string frontUrl, backUrl;
    const uint32_t wrc = writePageFiles(sides, host->workingPath(), &frontUrl, &backUrl);
    if (wrc != QV_OK) {
        if (host->checkCanContinueScan() != 1) host->incrementScannedPaperCount();
        *batch = wrc;
        return false;
    }
    mutex.release();
    HandOnPage(d, frontUrl, sides.frontLength, backUrl, sides.backLength, info, params, 0, multiFeed,
               folderFeed);
    ++d->m_nScannedPaperCount;
    return true;
}

void QVDevCtl::ScanPapers(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
    const uint8_t hw = d->m_ucHardWareType;
    if (hw == HW_ROBIN) {
        ScanPapers_Robin(d);
        return;
    }
    qv::Clock& clock = *d->m_clock;
    const bool extLoad = isExtendedLoad(hw);
    if (!BeginPageLoop(d)) return;

    bool first = true;
    bool paperEnd = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    uint32_t loadError = QV_OK;
    uint32_t pagesHanded = 0;
    std::mutex* imageMutex = d->m_pImageArrayMutex.get();

    for (;;) {
        uint64_t sheetStart = clock.nowMicros();
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) {
            host->postMonitorEvent(EVT_STATUS_SCANNING);
            batch = loadAndStartSheet(d, extLoad, &first, &paperEnd);
            if (batch != QV_OK) break;
        }
        Sides sides;
        QV_SCAN_PARAMS params{};
        d->m_bWaitMultiFeedChoice = 0;
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        MutexRelease mutexRelease{imageMutex};

        QV_IMAGEDATA_INFO info{};
        if (!ReadStartedSheet(d, sides, &info, &params, sheetCounter == 0, &batch)) break;

        // Load and start the next sheet while this page is in hand.
        bool multiFeedAtLoad = false;
        uint32_t lrc = extLoad ? d->DoLoadPaperEx(&first, &paperEnd, sides.front, sides.frontLength, &params)
                               : d->DoLoadPaper(&first, &paperEnd);
        if (lrc == QV_ERR_MULTIFEED_AT_LOAD) {
            multiFeedAtLoad = true;
            lrc = QV_OK;
        }
        if (lrc == QV_OK && extLoad) JudgeReturnPathBack(d, sides.back, sides.backLength, &params);
        if (!paperEnd) host->postMonitorEvent(EVT_LOAD_PAPER);
        if (lrc != QV_OK) {
            QV_DEVLOG(kSrc, lrc, "Can not load paper");
            if (lrc == QV_ERR_DOUBLE_FEED && (hw == HW_HARRIER || hw == HW_MERLIN)) {
                batch = lrc; // the multi-fed page is not handed on
                break;
            }
            // The page already read is handed on; the load's failure is reported after it.
            loadError = lrc;
        } else {
            if (d->m_props.multiFeed == 2 && multiFeedAtLoad && !extLoad)
                d->DoJudgeCarrierSheetForUSSensor(sides.front, sides.frontLength, &params);
            const bool genuineMultiFeed = multiFeedAtLoad && d->m_props.multiFeed == 2 &&
                                          !params.carrierSheet && d->m_nSeparationMode != 2 &&
                                          !host->disableMFDetect();
            if (!paperEnd && !genuineMultiFeed) {
                const uint32_t src = d->DoStartScan();
                if (src != QV_OK) {
                    QV_DEVLOG(kSrc, src, "Can not start to scan");
                    loadError = src; // as with a failed load: this page first, then the error
                }
            }
        }

        const bool bMultiFeed = multiFeedAtLoad && !params.carrierSheet;
        if (!WriteAndHandOnSheet(d, sides, info, params, mutexRelease, bMultiFeed, true, &batch)) break;
        ++pagesHanded;

        if (bMultiFeed && d->m_props.multiFeed == 2 && d->m_nSeparationMode != 2 &&
            !host->disableMFDetect()) {
            QV_DEVLOG(kSrc, QV_ERR_MULTIFEED_AT_LOAD, "Multi feed and mixed paper size ");
            batch = QV_ERR_MULTIFEED_AT_LOAD;
            break;
        }
        if (loadError != QV_OK) {
            QV_DEVLOG(kSrc, loadError, "Curlew Load Paper is Error ");
            break;
        }
        if (ScanErrorEnds(d, &batch)) break;
        if (paperEnd) {
            batch = QV_OK;
            break;
        }
        const bool firstDelay = sheetCounter == 0;
        --sheetCounter;
        d->DoScanDelay(firstDelay, &sheetStart);
    }

    // --- end of the batch
    EndPageLoopLogs(d, extLoad);
    uint32_t code = batch != QV_OK ? batch : loadError;
    bool clearFailure = false;
    if (extLoad) {
        const uint32_t examine = loadError != QV_OK ? loadError : batch;
        if (examine != QV_OK) {
            const uint32_t mapped = d->DoCheckReturnError(examine);
            if (mapped != QV_OK) QV_DEVLOG(kSrc, mapped, "Check error");
            code = mapped;
        } else {
            code = QV_OK;
        }
        if (code == QV_ERR_DOUBLE_FEED && (hw == 17 || hw == 19 || hw == 51 || hw == 52)) {
            d->ErrorDisplay(QV_PANEL_SHEET_COUNT, d->m_nScannedPaperCount, true);
            if ((hw == 51 || hw == 52) && d->ErrorDisplay(QV_PANEL_DOUBLE_FEED, 0, false) != QV_OK)
                QV_DEVLOG(kSrc, QV_OK, "display error failed");
        }
        if (d->m_nScanError == QV_SCAN_ERROR_SHOW_ON_PANEL && isTouchPanel(hw)) {
            d->ErrorDisplay(QV_PANEL_SHEET_COUNT, d->m_nScannedPaperCount, true);
            if (d->ErrorDisplay(QV_PANEL_SESSION_ERROR, 0, false) != QV_OK)
                QV_DEVLOG(kSrc, QV_OK, "display error failed");
        }
        if (code != QV_OK || d->m_nScanError != 0) {
            if (code == QV_ERR_MULTIFEED_AT_LOAD) {
                if (hw == 17 || hw == 19 || hw == 51) d->m_bWaitMultiFeedChoice = 1;
                if (isTouchPanel(hw)) d->ErrorDisplay(QV_PANEL_MULTIFEED, 0, false);
            }
            if (hw != HW_HARRIER && hw != HW_MERLIN && d->DoClearDeviceDataBuf(true) != QV_OK)
                QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
        } else if (d->DoClearDeviceDataBuf(false) != QV_OK) {
            QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
            clearFailure = true;
        }
    }

    auto reportExit = [&](uint32_t c) {
        d->UnlockDevice();
        host->occurScanError(c);
    };
    if (code != QV_OK || (extLoad && clearFailure && d->m_nScanError == 0)) {
        uint32_t mapped = d->DoCheckReturnError(code);
        if (mapped != QV_OK)
            QV_DEVLOG(kSrc, mapped, "Check error");
        else if (code != QV_OK && !extLoad)
            mapped = code; // a failure that maps to nothing is still reported
        if (mapped == QV_ERR_COVER_OPEN && pagesHanded > 0) {
            QV_DEVLOG(kSrc, QV_ERR_COVER_OPEN_LATER, "Cover open and not first time");
            mapped = QV_ERR_COVER_OPEN_LATER;
        }
        if (!extLoad) d->DoClearDeviceDataBuf(true);
        reportExit(mapped);
    } else if (d->m_nScanError != 0) {
        QV_DEVLOG(kSrc, d->m_nScanError, "Error returns to monitor");
        if (!extLoad) d->DoClearDeviceDataBuf(true);
        reportExit(d->m_nScanError);
    } else {
        bool reported = false;
        if (!extLoad) {
            const uint32_t crc = d->DoClearDeviceDataBuf(false);
            if (crc != QV_OK) {
                QV_DEVLOG(kSrc, crc, "Clearing device data buffer failed");
                const uint32_t mapped = d->DoCheckReturnError(crc);
                if (mapped != QV_OK) QV_DEVLOG(kSrc, mapped, "Check error");
                reportExit(mapped);
                reported = true;
            }
        }
        if (!reported) {
            if (isEndJob(hw) && d->m_nSeparationMode == 0) {
                if (d->DoEndJobAndReleaseAfterScan() == QV_OK) host->clearNeedSendEndJob();
                host->scanEndNormalScan(d);
            }
            d->UnlockDevice();
            if (host->isDeviceConnected()) host->scanComplete(true);
        }
    }
    d->m_bScanning = false;
}

bool QVDevCtl::WaitForRobinSheet(QVDevCtl* d, uint32_t* batch, bool* paperEnd, bool* buttonSeen,
                                 QVNetworkModel* needLoadReader) {
    QVScanHost* host = d->m_host;
    for (;;) {
        if (d->m_nScanError != 0) {
            QV_DEVLOG(kSrc, d->m_nScanError, "Error returns to monitor");
            *batch = d->m_nScanError;
            return false;
        }
        if (d->m_nMonitorFileIndexBase == host->imageServerFileIndex()) {
            *paperEnd = true; // every page handed on has been processed
            return false;
        }
        bool ready = false, button = false;
        if (needLoadReader) {
            const uint32_t rc = needLoadReader->NeedLoadPaper(&ready, &button);
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, "NeedLoadPaper failed");
                *batch = rc;
                return false;
            }
        } else {
            QVCurlew_HARDWARE_STATUS st{};
            const uint32_t rc = d->GetCurlewHardwareStatus(&st);
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, "(Finch) Getting ADF information failed");
                *batch = rc;
                return false;
            }
            ready = st.flags[kCurlewFlagPaperInserted] && !st.flags[kCurlewFlagBit3_7];
            button = st.flags[kCurlewFlagScanButton];
        }
        *paperEnd = !ready;
        if (button && !*buttonSeen) {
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

void QVDevCtl::JudgeRobinPage(QVDevCtl* d, const uint8_t* front, uint32_t frontLength,
                              QV_SCAN_PARAMS* params) {
    if (d->IsA3CarrierSheetSize(params->pageLength))
        d->DoJudgeCarrierSheetForUSSensor(front, frontLength, params);
    ApplyRobinA3Rule(d, *params);
}

void QVDevCtl::ApplyRobinA3Rule(QVDevCtl* d, const QV_SCAN_PARAMS& judged) {
    const QV_SCAN_PARAMS* params = &judged;
    // A first half of an A3 carrier sheet waits for its partner; the page after it clears the flag.
    const auto csMode = d->m_host->profileCommonKeyValue(12);
    d->m_bA3CarrierSheetHalf = (params->carrierSheet && d->m_bA3CarrierSheetHalf == 0 && csMode &&
                                *csMode == 1 && params->frontCsType != 2)
                                   ? 1
                                   : 0;
}

bool QVDevCtl::ReadRobinSheet(QVDevCtl* d, uint8_t** front, uint32_t* frontLength, uint8_t** back,
                              uint32_t* backLength, QV_IMAGEDATA_INFO* info, QV_SCAN_PARAMS* params,
                              bool first, uint16_t sheetCounter, uint32_t* batch, bool endPaperCheck) {
    uint32_t rc = d->DoGetImageData(front, frontLength, back, backLength);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "TheGetting image data failed");
        if (rc == QV_ERR_STOP_IMMEDIATELY) d->m_host->postMonitorEvent(EVT_BUTTON_AT_PAPER_OUT);
        *batch = rc;
        return false;
    }
    if (d->m_bStopRequested) {
        d->DeleteLastScannedA3SheetImageForRobin();
        *batch = QV_OK; // a normal end; this page is dropped and not counted
        return false;
    }
    rc = d->DoAdjustmentAfterPageScan(sheetCounter == 0, info);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoAdjustmentAfterPageScan() function returns an error");
        *batch = rc;
        return false;
    }
    params->pageLength = info->pageLines;
    rc = endPaperCheck ? d->DoEndPaperCheck(first) : QV_OK;
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "DoEndPaperCheck Error");
        *batch = rc;
        return false;
    }
    JudgeRobinPage(d, *front, *frontLength, params);
    return true;
}

void QVDevCtl::EndRobinBatch(QVDevCtl* d, uint32_t batch, bool first, QVNetworkModel* net, bool jamCheck) {
    QVScanHost* host = d->m_host;
    EndPageLoopLogs(d, true);
    // The network models close their connection and give their own lock back.
    auto release = [&] {
        if (net)
            net->ReleaseNetworkDevice();
        else
            d->UnlockDevice();
    };
    auto errorExit = [&](uint32_t c) {
        release();
        host->occurScanError(c);
        d->DeleteLastScannedA3SheetImageForRobin(); // a waiting half gets no partner
    };
    uint32_t code = QV_OK;
    if (batch != QV_OK) {
        code = d->DoCheckReturnError(batch);
        if (code != QV_OK) QV_DEVLOG(kSrc, code, "Check error");
        if (d->DoClearDeviceDataBuf(true) != QV_OK)
            QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
    } else if (d->m_nScanError != 0) {
        if (d->DoClearDeviceDataBuf(true) != QV_OK)
            QV_DEVLOG(kSrc, QV_OK, "Clearing device data buffer failed");
        QV_DEVLOG(kSrc, d->m_nScanError, "Error returns to monitor");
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
        if (jamCheck && code == QV_ERR_PAPER_JAM) code = ReexamineNetworkJam(net, false);
    }
    if (code != QV_OK) {
        errorExit(code);
    } else {
        release();
        if (host->isDeviceConnected()) host->scanComplete(true);
        if (!d->m_bDeviceOpened) d->DeleteLastScannedA3SheetImageForRobinWhenStopScan();
    }
    d->m_bScanning = false;
}

void QVDevCtl::ScanPapers_Robin(QVDevCtl* d) {
    QV_ASSERT(d->m_host, "a page loop runs only with a scan host");
    if (d->isMultiScan()) {
        ScanPapers_Robin_MultiScan(d);
        return;
    }
    RunRobinLoop(d, nullptr);
}

void QVDevCtl::RunRobinLoop(QVDevCtl* d, QVNetworkModel* net) {
    QVScanHost* host = d->m_host;
    qv::Clock& clock = *d->m_clock;
    if (!(net ? BeginNetworkLoop(d, net, true) : BeginPageLoop(d))) return;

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
        if (net) {
            // Nothing is loaded: the scanner takes the inserted sheet itself once its scan starts.
            batch = d->DoStartScan();
            if (batch != QV_OK) {
                QV_DEVLOG(kSrc, batch, "Can not start to scan");
                break;
            }
            first = false;
            host->postMonitorEvent(EVT_LOAD_PAPER);
        } else {
            batch = loadAndStartSheet(d, true, &first, &paperEnd);
            if (batch != QV_OK) break;
        }

        Sides sides;
        QV_SCAN_PARAMS params{};
        QV_IMAGEDATA_INFO info{};
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        MutexRelease mutexRelease{imageMutex};
        if (!ReadRobinSheet(d, &sides.front, &sides.frontLength, &sides.back, &sides.backLength, &info,
                            &params, first, sheetCounter, &batch, !net))
            break;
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
        if (!WaitForRobinSheet(d, &batch, &paperEnd, &buttonSeen)) break;
        d->DoScanDelay(sheetCounter == 0, &sheetStart);
        ++sheetCounter;
    }
    EndRobinBatch(d, batch, first, net);
}

void QVDevCtl::ScanPapers_Robin_MultiScan(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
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

    HeldPage page; // the page read last, handed on once the next sheet has been loaded
    MutexRelease mutexRelease{imageMutex, false};
    bool reentered = false; // the cycle begins again after a wait: nothing is in hand
    uint64_t sheetStart = clock.nowMicros();

    for (;;) {
        // 1. the next sheet
        if (!first && ScanErrorEnds(d, &batch)) break;
        if (first) host->postMonitorEvent(EVT_STATUS_SCANNING);
        const uint32_t lrc = d->DoLoadPaperEx(&first, &paperEnd, nullptr, 0, nullptr);
        if (lrc != QV_OK) {
            QV_DEVLOG(kSrc, lrc, "Can not loading paper");
            d->m_nDeviceError = lrc;
        }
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
                if (!WaitForRobinSheet(d, &batch, &paperEnd, &buttonSeen)) break;
                reentered = true; // the sheet found is loaded at the top; nothing is written
                continue;
            }
            d->DoScanDelay(sheetCounter == 0, &sheetStart);
            ++sheetCounter;
        }
        reentered = false;
        // 4. scan the loaded sheet
        if (d->m_nDeviceError != 0) {
            batch = d->m_nDeviceError; // the page in hand has been handed on
            break;
        }
        sheetStart = clock.nowMicros();
        host->postMonitorEvent(EVT_LOAD_PAPER);
        uint32_t rc = d->DoStartScan();
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "Can not start to scan");
            batch = rc;
            break;
        }
        page.clear();
        if (imageMutex) WaitForImageProcessArray(imageMutex, 0, -1, clock);
        mutexRelease.held = true;
        Sides& sides = page.sides;
        if (!ReadRobinSheet(d, &sides.front, &sides.frontLength, &sides.back, &sides.backLength, &page.info,
                            &page.params, first, sheetCounter, &batch) ||
            !KeepRobinPage(d, page, &batch))
            break;
    }
    page.sides.freeAll();
    mutexRelease.release();
    EndRobinBatch(d, batch, first);
}

void QVDevCtl::ScanPapers_Exclusive(QVDevCtl* d) {
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "a page loop runs only with a scan host");
    d->m_bScanning = true;
    if (!d->LockDeviceWait(true)) {
        d->m_bScanning = false;
        host->occurScanError(QV_ERR_NO_LOCK);
        return;
    }
    uint32_t rc = d->ScanPrepare();
    if (rc != QV_OK) {
        uint32_t mapped = d->DoCheckReturnError(rc);
        if (mapped == QV_OK) mapped = rc;
        d->UnlockDevice();
        host->occurScanError(mapped);
        d->m_bScanning = false;
        return;
    }
    bool first = true, paperEnd = false;
    uint16_t sheetCounter = 0;
    uint32_t batch = QV_OK;
    for (;;) {
        uint64_t sheetStart = d->m_clock->nowMicros();
        if (d->m_nScanError != 0) {
            QV_DEVLOG(kSrc, d->m_nScanError, "Error returns to monitor");
            batch = d->m_nScanError;
            break;
        }
        if (first) {
            host->postMonitorEvent(EVT_STATUS_SCANNING);
            rc = d->DoLoadPaper(&first, &paperEnd);
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, "Can not load paper");
                batch = rc;
                break;
            }
            if (paperEnd) break;
        }
        rc = d->DoStartScan();
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "Can not start scan");
            batch = rc;
            break;
        }
        Sides sides;
        rc = d->DoGetImageData(&sides.front, &sides.frontLength, &sides.back, &sides.backLength);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "Getting image data failed");
            batch = rc;
            break;
        }
        if (d->m_bStopRequested) break; // the page is dropped, uncounted
        QV_IMAGEDATA_INFO info{};
        rc = d->DoAdjustmentAfterPageScan(sheetCounter == 0, &info);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "The DoAdjustmentAfterPageScan() function returns an error");
            batch = rc;
            break;
        }
        rc = d->DoLoadPaper(&first, &paperEnd);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "Can not load paper");
            batch = rc;
            break;
        }
        QV_SCAN_IMAGE image{};
        image.frontData = sides.front;
        image.frontLength = sides.frontLength;
        image.backData = sides.back;
        image.backLength = sides.backLength;
        image.info = info;
        image.flag = 0;
        QV_SHEET_IMG_A3_INFO a3{0, 0, 1, 0};
        CreateImageProcParamAndSend(d, &image, a3, QV_SCAN_PARAMS{}, false);
        if (paperEnd) break;
        const bool firstDelay = sheetCounter == 0;
        --sheetCounter;
        d->DoScanDelay(firstDelay, &sheetStart);
    }
    if (batch != QV_OK) {
        uint32_t mapped = d->DoCheckReturnError(batch);
        if (mapped == QV_OK) mapped = batch;
        d->DoClearDeviceDataBuf(true);
        d->UnlockDevice();
        host->occurScanError(mapped);
    } else {
        const uint32_t crc = d->DoClearDeviceDataBuf(false);
        d->UnlockDevice();
        if (crc != QV_OK)
            host->occurScanError(d->DoCheckReturnError(crc));
        else
            host->scanComplete(true);
    }
    d->m_bScanning = false;
}

void QVDevCtl::CreateImageProcParamAndSend(QVDevCtl* d, QV_SCAN_IMAGE* image, QV_SHEET_IMG_A3_INFO a3,
                                           QV_SCAN_PARAMS params, bool multiFeed) {
    if (!d || !image) return;
    QV_IMAGE_PROCESS_PARAMS p{};
    void* option = nullptr;
    d->DoPrepareOptionImageProcessParams(image, &option);
    p.frontUrl = image->frontUrl;
    p.backUrl = image->backUrl;
    p.paperLength = image->info.pageLines;
    p.a3Info = a3;
    p.uniteImage = params.carrierSheet;
    p.frontCsType = params.frontCsType;
    const uint8_t hw = d->m_ucHardWareType;
    if (hw == HW_PLOVER && d->m_nReadingMethod == 1) {
        p.backCsType = params.backCsType;
        p.smallCarrierSheet = params.frontCsType == 2 && params.backCsType == 2;
    } else if (params.frontCsType == 1 || params.frontCsType == 2) {
        p.backCsType = params.frontCsType;
        p.smallCarrierSheet = params.frontCsType == 2;
    } else {
        p.backCsType = params.backCsType;
        p.smallCarrierSheet = 0;
    }
    QVScanHost* host = d->m_host;
    QV_ASSERT(host, "pages are handed on only by a page loop, which has a scan host");
    const bool detection =
        (d->m_props.multiFeed == 2 && !host->disableMFDetect()) || d->m_nSeparationMode == 2;
    p.multiFeed = detection ? (multiFeed ? 1 : 0) : -1;
    if (hw == HW_HARRIER || hw == HW_MERLIN)
        p.resolution = d->m_props.xRes == 600 ? 600 : 300;
    else
        p.resolution = d->m_props.xRes;
    p.separationMode = uint32_t(d->m_nSeparationMode);
    p.separationUnite = hw == HW_HARRIER && d->m_nSeparationMode == 2 && d->m_bSeparationUniteOff != 1;
    p.deviceError = d->m_nDeviceError;
    p.readingMethod = d->m_nReadingMethod;
    p.option = option;
    d->SendImageProcParam(p);
    if (hw == 17 || hw == 18 || hw == 19 || hw == 50 || hw == 51 || hw == 52) {
        const uint32_t index = host->imageServerFileIndex();
        if (index >= d->m_nMonitorFileIndexBase && index - d->m_nMonitorFileIndexBase >= 200)
            d->m_clock->sleepMillis(5000);
    }
}

uint32_t QVDevCtl::DoJudgeCarrierSheetForUSSensor(const uint8_t* jpeg, uint32_t length,
                                                  QV_SCAN_PARAMS* params) {
    const uint8_t hw = m_ucHardWareType;
    const double res = m_props.xRes;
    const uint32_t lines50mm = uint32_t(res / 25.4 * 50);
    const uint32_t lineCount =
        (hw == HW_PLOVER && m_nReadingMethod == 1) ? lines50mm : (params ? params->pageLength : 0);
    if (!jpeg || length == 0 || !params) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "ImageData is null or CarrierSheet is null or DataSize is zero");
        return QV_ERR_GENERAL;
    }
    uint32_t firstLine = 0;
    if (!m_bFixedPaperSize) {
        if (hw == HW_HARRIER || hw == HW_MERLIN || hw == HW_ROBIN)
            firstLine = m_props.xRes == 600 ? 153 : 76;
        else if (hw == HW_PLOVER && m_nReadingMethod == 1)
            firstLine = params->pageLength > lines50mm ? params->pageLength - lines50mm : 0;
        else
            firstLine = uint32_t(res / 25.4 * 6.5);
        firstLine &= ~7u;
    }
    QV_ASSERT(m_host, "pages are judged only by a page loop, which has a scan host");
    QVImageServices* svc = m_host->imageServices();
    if (!svc) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "The image framework is not available");
        return QV_ERR_GENERAL;
    }
    const QV_A3_PAGE_SIZE_PROPERTY a3PageSize = m_host->a3PageSizeProperty();
    QVIMG band;
    uint32_t rc = svc->ReadJPEGForSubImage(jpeg, length, lineCount, firstLine, a3PageSize, &band);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The QTJPEG_ReadJPEG() function returns an error");
        return rc;
    }
    if (hw == HW_ROBIN || hw == HW_HARRIER || hw == HW_MERLIN) {
        band.xResolution = band.yResolution = m_props.xRes == 600 ? 600 : 300;
    } else {
        band.xResolution = m_props.xRes;
        band.yResolution = m_props.yRes;
    }
    if (m_bFixedPaperSize) {
        params->carrierSheet = 0;
        return QV_OK;
    }
    QVIMG grey;
    rc = svc->GetScaleCopy(band, &grey);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The GetGrayScaleCopy() function returns an error");
        return rc;
    }
    grey.xResolution = band.xResolution;
    grey.yResolution = band.yResolution;
    if (svc->IsCarrierSheet(grey, params->pageLength, m_nReadingMethod, a3PageSize, &params->halfCode,
                            &params->frontCsType)) {
        const auto mode = m_host->profileCommonKeyValue(12);
        m_bCarrierSheetModeFlag = (mode && *mode == 1) ? 0 : 1;
        params->carrierSheet = 1;
    } else {
        params->carrierSheet = 0;
    }
    return QV_OK;
}

} // namespace qv::device
