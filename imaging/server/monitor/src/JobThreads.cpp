// The job threads of the server: the image-process thread hands intake pages to workers, the output
// thread turns returned pages into results for the requester, the recognition-collection thread
// reports recognised contents.

#include "QvhImgProcessServer.h"

#include "DBRegistPlist.h"
#include "OspreyCropInfo.h"
#include "PDFPassword.h"
#include "PagePairing.h"
#include "QvhDoImageProcess.h"
#include "ScanPreview.h"

#include "qvh/OCRLanguagePack.h"
#include "qvh/OCRResultFile.h"
#include "qvh/ServerUtils.h"

#include "qvh/ImageHelpers.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/ModelComment.h"
#include "qvh/StateWake.h"
#include "qvh/SvcImgGlobalParams.h"
#include "qvh/Titles.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>
#include <cwchar>
#include <set>
#include <thread>

namespace qvh {
namespace {
void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
// A waiting pass's pause: 50 ms, or until another thread announces a change.
void pollWait() {
    serverWake().waitFor(std::chrono::milliseconds(50));
}
// Announces, when a pass that did work ends, that the lists or the pages' states may have changed.
struct AnnounceAtEnd {
    AnnounceAtEnd() = default;
    AnnounceAtEnd(const AnnounceAtEnd&) = delete;
    AnnounceAtEnd& operator=(const AnnounceAtEnd&) = delete;
    ~AnnounceAtEnd() { serverWake().announce(); }
};
} // namespace

void QvhImgProcessServer::ThreadDoImageProcess() {
    bDoImageProcessThreadEnd = false;
    const ScanSettingPlist& s = *scanSettingPlist;
    QvhDoImageProcess steps(scanSettingPlist);
    const bool scan = strStartFrom == QLatin1String(kModeScan);
    // The framework is started on the first page that needs it (a multi-crop), not for every scan.
    bool framework = false;
    bool threadErr = false;
    auto frameworkReady = [&] {
        if (!framework) {
            QVSVC_IMAGE_GLOBAL_PARAMS global;
            CreateSvcImgGlobalParams(&global, s);
            const uint32_t rc = QvSvcImgFrmwkInit(&global, 1);
            framework = rc == 0;
            if (!framework) NSLog("QvhImgMonitor QvSvcImgFrmwkInit failed: %u", rc);
        }
        return framework;
    };
    auto anyWorker = [&] {
        bool any = nCheckTaskLaunchThreadCount > 0;
        for (const auto& task : pool())
            any = any || (task->state() != QvhImgProcessTask::kFailed &&
                          task->state() != QvhImgProcessTask::kEndSent);
        return any;
    };
    // One output object already on the processed list to the least-loaded worker; with no worker left
    // it fails instead of waiting for ever. False when the job was cancelled meanwhile.
    auto distribute = [&](const ImagePage& copy) {
        while (!distributePageObjToTask(copy)) {
            if (!anyWorker()) {
                std::lock_guard lock(lockPageObjForarrOCR);
                copy->nProcErr = kErrNoWorker;
                std::atomic_ref(copy->nOCRState).store(3);
                return true;
            }
            if (nEndFlag == kEndCancel) return false;
            pollWait();
        }
        return true;
    };
    // One output object onto the processed list, in output order, and to a worker.
    auto handOver = [&](const ImagePage& copy) {
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            arrOCRPageObjs.push_back(copy);
        }
        return distribute(copy);
    };

    // Pages of the mobile models that belong together.
    QvhPagePairing pairing(s, strStartFrom, lockPageObjForarrOCR,
                           frameworkPairingOps(steps, workingFolder, frameworkReady));
    // A page back from its worker; false when the job was cancelled first.
    auto waitBack = [&](const ImagePage& page) {
        while (pageState(page) != 3) {
            if (nEndFlag == kEndCancel) return false;
            pollWait();
        }
        return true;
    };

    // An overhead page whose pieces the user confirmed: it is added to the processed list, and its
    // sides go to the workers as recognition objects that carry its position there. False when the job
    // was cancelled meanwhile.
    const bool osprey = strStartFrom == QLatin1String(kModeOsprey);
    auto handOverForRecognition = [&](const ImagePage& copy) {
        const uint32_t kind = s.u32DocumentMode;
        const ImageParam* block = kind >= 1 && kind <= 3 ? &s.imageParamForDocType(int(kind)) : nullptr;
        const bool searchable = block != nullptr && block->bSearchable;
        int searchableLang = s.imageStructDocument ? s.imageStructDocument->uiSearchableOCRLang : 0;
        int lang = s.imageStructDocument ? s.imageStructDocument->iOCRLang : 0;
        bool meta = false;
        const int faceKind = copy->pageInfoFace ? copy->pageInfoFace->nDocType : 0;
        if (s.bForceGetMetaInfo && (faceKind == 1 || faceKind == 2 || faceKind == 3)) {
            const ImageParam& own = s.imageParamForDocType(faceKind);
            if (own.iOCRLang != 9999) {
                meta = true;
                if (faceKind != 1) searchableLang = own.uiSearchableOCRLang, lang = own.iOCRLang;
            }
        }
        int position = 0;
        if (!searchable && !meta) std::atomic_ref(copy->nOCRState).store(3);
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            arrOCRPageObjs.push_back(copy);
            position = int(arrOCRPageObjs.size());
        }
        if (!searchable && !meta) return true;
        auto sideObject = [&](const QvhPageInfo& side, int fileIndex) {
            auto ocr = std::make_shared<QvhOCRPageObject>();
            ocr->imagePath = side.cropImagePath;
            ocr->nContentsIndex = position;
            ocr->nFileIndex = fileIndex;
            ocr->nImageIndex = 0;
            ocr->OCRMode = side.nDocType - 1;
            ocr->searchableOCRLang = searchableLang;
            ocr->bGetMeta = fileIndex == 1 && meta;
            ocr->bSearchable = searchable;
            ocr->OCRLang = lang;
            ocr->localeInfo = s.uiLocaleInfo;
            ocr->Resolution = side.outResolution;
            ocr->nSeparationMode = copy->nSeparationMode;
            ocr->bSeparationModeUnit = copy->bSeparationModeUnit;
            return ocr;
        };
        std::vector<OCRPage> sides;
        if (copy->pageInfoFace) sides.push_back(sideObject(*copy->pageInfoFace, 1));
        if (copy->pageInfoBack) sides.push_back(sideObject(*copy->pageInfoBack, 2));
        for (const OCRPage& ocr : sides) {
            while (!distributePageObjToTask(ocr)) {
                if (!anyWorker()) {
                    std::lock_guard lock(lockPageObjForarrOCR);
                    if (copy->nProcErr == 0) copy->nProcErr = kErrNoWorker;
                    std::atomic_ref(copy->nOCRState).store(3);
                    return true;
                }
                if (nEndFlag == kEndCancel) return false;
                pollWait();
            }
        }
        return true;
    };

    while (nEndFlag != kEndCancel && !threadErr) {
        ImagePage next;
        {
            std::lock_guard lock(lockPageObjForarrPre);
            for (const ImagePage& p : arrPreImgProcessPageObjs)
                if (std::atomic_ref(p->nOCRState).load() == 0) {
                    next = p;
                    break;
                }
        }
        if (!next) {
            if (nEndFlag == kEndNormal && restUnCropPage() == 0) break;
            pollWait();
            continue;
        }
        const AnnounceAtEnd announce;
        // What the page becomes: itself, its book page and flat page, or the documents cut out of it.
        std::vector<ImagePage> outputs;
        ImagePage failure; // handed on after the outputs, carrying a multi-crop or framework error
        auto plain = [&](int pageType) {
            next->npageType = pageType;
            outputs.push_back(next->copyByArchive());
        };
        auto fail = [&](int code) {
            failure = next->copyByArchive();
            failure->nProcErr = code;
            std::atomic_ref(failure->nOCRState).store(3);
            threadErr = true;
        };
        const int device = s.u8DeviceType;
        const bool a3Size = s.u32PageSize == 0x8001 || s.u32PageSize == 0x8003;
        // Carrier-sheet halves, united pages and pages of the model 30 are decided first; the other
        // mobile pages are cut into pieces (scans only) or paired for the automatic merge.
        std::optional<QvhPagePairing::Decision> decision;
        if (device >= 30 && device <= 33)
            decision = a3Size ? pairing.take(*next) : pairing.plain(*next, false);
        const bool mobileMultiCrop = scan && device >= 31 && device <= 33 && a3Size && !decision;
        const bool dazuOrRedo =
            strStartFrom == QLatin1String(kModeDazuRaw) || strStartFrom == QLatin1String(kModeRedo);
        if (decision) {
            // Decided by the pairing above.
        } else if (device >= 31 && device <= 33 && !scan) {
            // Pages of the home application or of a redo: pieces cut earlier go on as they are.
            if (!dazuOrRedo) {
                std::atomic_ref(next->nOCRState).store(1); // nothing to make of it in this mode
                continue;
            }
            decision = (next->npageType & 8) != 0 ? pairing.plain(*next, true, true)
                                                  : pairing.pairingStep(*next, waitBack);
        } else if (device == 40 && scan) {
            const int paper = s.uiPaperType;
            if (paper == 0 || paper == 2) plain(4);
            if ((paper == 0 || paper == 1) && s.uiMultiCrop == 0) {
                plain(0);
            } else if (paper == 0 || paper == 1) {
                std::vector<ImagePage> pieces;
                const uint32_t rc =
                    frameworkReady()
                        ? steps.DoImfrwMultiCropForOspreyWithImgObj(*next, &pieces, workingFolder)
                        : uint32_t(kErrNoWorker);
                if (rc != 0 && rc != 0xD00400C6u) {
                    NSLog("error MultiCrop fail");
                    fail(int(rc));
                } else if (pieces.size() < 2) {
                    plain(0);
                } else {
                    outputs.insert(outputs.end(), pieces.begin(), pieces.end());
                }
            }
        } else if (mobileMultiCrop) {
            std::vector<ImagePage> pieces;
            const uint32_t rc = frameworkReady()
                                    ? steps.DoImfrwMultiCropForRobinWithImgObj(*next, &pieces, workingFolder)
                                    : uint32_t(kErrNoWorker);
            if (rc == kMultiCropDeviceError) {
                // A misfed page on which nothing was found: skipped without output.
                std::atomic_ref(next->nOCRState).store(1);
                continue;
            }
            if (rc != 0 && rc != kMultiCropTooMany) {
                NSLog("error MultiCrop fail");
                fail(int(rc));
            } else if (pieces.size() < 2) {
                decision = pairing.pairingStep(*next, waitBack);
            } else {
                for (const ImagePage& piece : pieces)
                    piece->nWaitState = 0;
                outputs.insert(outputs.end(), pieces.begin(), pieces.end());
            }
        } else if (device == 40 && osprey) {
            // Confirmed pieces of the overhead scanner: only their text is recognised by the workers.
            ImagePage copy = next->copyByArchive();
            copy->bLastObj = true;
            if (!handOverForRecognition(copy)) break;
            std::atomic_ref(next->nOCRState).store(1);
            continue;
        } else {
            outputs.push_back(next->copyByArchive());
        }
        if (decision) {
            // The page's one object goes onto the processed list together with what it does to the
            // page held before it.
            ImagePage out;
            bool toWorker = false;
            {
                std::lock_guard lock(lockPageObjForarrOCR);
                QvhPagePairing::Decision d = pairing.commit(std::move(*decision), *next);
                out = d.object, toWorker = d.toWorker;
                if (d.failed) threadErr = true;
                if (out) {
                    out->bLastObj = true;
                    arrOCRPageObjs.push_back(out);
                }
            }
            if (out && toWorker && !distribute(out)) break;
            std::atomic_ref(next->nOCRState).store(1);
            continue;
        }
        if (failure) outputs.push_back(failure);
        // The newest object of the sheet is marked before any worker can return it.
        if (!outputs.empty()) outputs.back()->bLastObj = true;
        bool cancelled = false;
        for (const ImagePage& out : outputs) {
            if (out == failure) {
                std::lock_guard lock(lockPageObjForarrOCR);
                arrOCRPageObjs.push_back(out);
            } else if (!handOver(out)) {
                cancelled = true;
                break;
            }
        }
        if (cancelled) break;
        if (mobileMultiCrop && outputs.size() >= 2) pairing.piecesAdded(outputs.back());
        std::atomic_ref(next->nOCRState).store(1);
    }
    if (framework) QvSvcImgFrmwkReset(1);
    if (threadErr && delegate != nullptr) delegate->RequireMonitorEndwithEndFlag(kEndNormal);
    bDoImageProcessThreadEnd = true;
}

namespace {

constexpr int kMaxPagesPerPDF = 1000;
constexpr qint64 kMaxPDFBytes = qint64(1) << 30;
constexpr quint64 kSpaceReserve = 52428800;  // 50 MiB
constexpr qint64 kTextLayerReserve = 102400; // counted for every page that gets a text layer

// One document being assembled by the output thread.
struct OpenDocument {
    std::optional<DBRegistPlist> plist;
    std::optional<DBRegistItem> item;
    QvPDFContextRef pdf = nullptr;
    QString pdfPath;
    int pagesInFile = 0;
    int sheetsInFile = 0;
    int jpegCount = 0;
    qint64 bytes = 0;
    int docType = 1; // of the first face
    // The creator text with the scanner model's comment, taken with the first page.
    QByteArray creator;
};

constexpr int kDefaultPasswordWaitSeconds = 600;

} // namespace

// Output of the scan: the returned pages, in scan order, become PDF documents (split by the document
// type's sheet count) or registered JPEG files; each document gets its registration file, reported
// to the requester as PAGERESULTPATH.
void QvhImgProcessServer::ThreadCreatePDFForQvhImgMonitor() {
    bQvhImgProcessThreadEnd = false;
    const ScanSettingPlist& settings = *scanSettingPlist;
    const int deviceType = settings.u8DeviceType;
    size_t next = 0;
    int plistIndex = 1;
    int rawSheet = 0;
    int error = 0;
    OpenDocument doc;
    // The scan window's preview file and counters; start mode "7" reports none of them.
    ScanPreview preview(*this, strStartFrom != QLatin1String(kModeRedo));
    const bool osprey = deviceType == 40 && strStartFrom == QLatin1String(kModeScan);
    CropInfoRecorder cropInfo(settings, settingsPath, workingFolder, false);
    QDir().mkpath(workingFolder + QStringLiteral("/CropInfo"));
    int lastAcknowledged = 0;
    // Sheets acknowledged while held, not yet counted as paper.
    std::set<int> uncounted;
    // Business cards of the mobile models scanned side by side: each card is shown first side, then
    // both sides.
    const int cardScanMode = settings.imageStructCard ? settings.imageStructCard->u8ScanMode : 0;
    const bool cardMode = deviceType >= 30 && deviceType <= 32 && cardScanMode == 1;
    bool backSkipped = false;
    int cardSheetTarget = 0;
    bool lastMultiCropOver = false;
    std::vector<int> pagesToDelete;

    // The password the document is protected with, nullopt for none. *error is set when the password
    // cannot be had: a stored password that does not decipher, an answer that does not, an empty answer
    // (the user cancelled), no answer in time or a cancelled job. The document is then never left
    // unprotected as a success.
    auto getPDFPassword = [&](int* error) -> std::optional<QString> {
        *error = 0;
        if (strStartFrom == QLatin1String(kModeDazuRaw) || strStartFrom == QLatin1String(kModeRedo))
            return std::nullopt;
        const ImageParam& block = settings.imageParamForDocType(doc.docType);
        if (block.uiSavePassword == 2) {
            if (!block.strPassword) *error = kErrPageGivenUp;
            if (!block.strPassword || block.strPassword->isEmpty()) return std::nullopt;
            return block.strPassword;
        }
        if (block.uiSavePassword != 1) return std::nullopt;
        if (!settings.strPassword() && !bPasswordAnswerFailed) {
            sendPasswordRequestMsg();
            const int waitMs =
                readMonitorPreference("PasswordWaitSeconds", kDefaultPasswordWaitSeconds) * 1000;
            for (int waited = 0; !settings.strPassword() && !bPasswordAnswerFailed; waited += 100) {
                if (nEndFlag == kEndCancel || waited >= waitMs) break;
                sleepMs(100);
            }
        }
        const std::optional<QString> password = settings.strPassword();
        if (!password || password->isEmpty()) {
            NSLog("The PDF password was not received");
            *error = kErrPageGivenUp;
            return std::nullopt;
        }
        return password;
    };

    // Finishes the open document: saves the PDF, registers it, writes the registration file and
    // reports it. 0, or the error that stops the run.
    auto closeDocument = [&](bool report) -> int {
        int rc = 0;
        if (doc.pdf != nullptr) {
            // A creator that cannot be set leaves the document without one; its pages are saved.
            if (!doc.creator.isEmpty() && QvSvcPDFSetPDFAttributeWithQuartz(doc.pdf, "kCGPDFContextCreator",
                                                                            doc.creator.constData()) != 0)
                NSLog("QvSvcPDFSetPDFAttributeWithQuartz is failed");
            char* kept = nullptr;
            const int saved = QvSvcPDFSavePDFWithQuartzStatus(&doc.pdf, &kept);
            doc.pdf = nullptr;
            if (kept != nullptr) {
                // A file took the name meanwhile: the document was kept beside it.
                doc.pdfPath = QFile::decodeName(kept);
                QvSvcPDFFreeData(kept);
            } else if (saved != 0) {
                rc = kErrNoOutputFile;
            }
            if (rc == 0 && doc.pagesInFile > 0 && !pagesToDelete.empty()) {
                deletePagesFromPDF(doc.pdfPath, &pagesToDelete, &doc.item->uITotalPage);
                doc.pagesInFile = int(doc.item->uITotalPage);
            }
            if (rc == 0 && doc.pagesInFile > 0) {
                int passwordError = 0;
                const std::optional<QString> password = getPDFPassword(&passwordError);
                if (passwordError != 0 || (password && !QvSvcPDFSetPDFPassword(doc.pdfPath, *password)))
                    rc = kErrPageGivenUp;
            }
            if (rc == 0 && doc.pagesInFile > 0) {
                ::chmod(QFile::encodeName(doc.pdfPath).constData(), 0600);
                doc.item->strImgPath = doc.pdfPath;
                doc.item->uITotalPage = uint64_t(doc.pagesInFile);
                doc.plist->arrRegistItem.push_back(*doc.item);
            } else {
                QFile::remove(doc.pdfPath);
            }
        }
        const bool output = doc.plist && !doc.plist->arrRegistItem.empty();
        QString path;
        if (rc == 0 && output) rc = doc.plist->writeToDBRegistPlist(&path);
        if (doc.plist) plistIndex = doc.plist->iPlistNameIndex + 1;
        if (rc == 0 && output && report && nEndFlag != kEndCancel)
            sendEndInfoToParent({{LASTPAGE, false}, {ENDSTATUS, 0}, {PAGERESULTPATH, path}});
        doc = OpenDocument();
        cardSheetTarget = 0;
        return rc;
    };

    auto openDocument = [&](const QvhImagePageObject& page) {
        const QvhPageInfo& face = *page.pageInfoFace;
        const QString date =
            face.nDocType == 1 && face.dateYearRes && face.dateMonthRes && face.dateDayRes
                ? QString::asprintf("%d%.2d%.2d", face.dateYearRes, face.dateMonthRes, face.dateDayRes)
                : QString("");
        doc.plist.emplace(plistIndex, workingFolder, settingsPath,
                          getTitleWithPageInfo(face, settings).value_or(QString()), page.titleFilePath, face,
                          date);
        doc.item.emplace(strStartFrom);
        doc.docType = face.nDocType;
    };

    // Adds one side's one-page PDF to the open document.
    auto addPDFSide = [&](const QvhImagePageObject& page, bool face) -> int {
        const QvhPageInfo& side = face ? *page.pageInfoFace : *page.pageInfoBack;
        if (doc.pagesInFile >= kMaxPagesPerPDF) return kErrOver1000Pages;
        const qint64 size =
            QFileInfo(side.cropImagePath).size() + (side.OCRResult.isEmpty() ? 0 : kTextLayerReserve);
        if (doc.bytes + size > kMaxPDFBytes) return kErrOver1GiB;
        if (doc.pdf == nullptr) {
            doc.pdfPath = getFileName(workingFolder, QStringLiteral(".pdf"), NameStyle::Server);
            if (doc.pdfPath.isEmpty() || QvSvcPDFCreateEmptyFileWithQuartz(
                                             QFile::encodeName(doc.pdfPath).constData(), &doc.pdf) != 0) {
                doc.pdf = nullptr;
                return kErrNoOutputFile;
            }
        }
        const std::optional<uint64_t> free = GetVolumeInfo(QFileInfo(doc.pdfPath).path());
        if (free && *free < uint64_t(doc.bytes + size) + kSpaceReserve) return kErrDiskFull;
        // A worker's one-page PDF, or (for the overhead scanner's confirmed pieces) the piece's own
        // JPEG image, which its crop-information file still names and which is therefore kept.
        const bool picture = !side.cropImagePath.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        QvPDFDocumentRef one = nullptr;
        QvPDFPageRef pdfPage = nullptr;
        QvImageRef image = nullptr;
        if (picture) {
            // Its bytes go from the file into the document as the page is added.
            image = QvImageCreateWithJPEGFile(QFile::encodeName(side.cropImagePath).constData());
        } else {
            one = QvPDFDocumentCreateWithPath(QFile::encodeName(side.cropImagePath).constData(), nullptr);
            pdfPage = one != nullptr ? QvPDFDocumentGetPage(one, 1) : nullptr;
        }
        // The page's text layer, from its OCR results; a result file that does not load, or results of a
        // turned page, only leave the page without text.
        _OcrPageResults ocr{};
        const bool loaded = (pdfPage != nullptr || image != nullptr) && !side.OCRResult.isEmpty() &&
                            loadOCRResultFile(side.OCRResult, &ocr) == 0;
        _OcrPageResults* text = loaded && ocr.rotation == 0 ? &ocr : nullptr;
        int lang = side.nOCRLang;
        if (side.nDocType == 3) langForReceipt(side.nOCRLang, &lang);
        int rc = -1;
        if (pdfPage != nullptr) {
            rc = QvSvcPDFAddPDFPageWithQuartz(doc.pdf, pdfPage, text, lang);
        } else if (image != nullptr) {
            const int dpi = side.outResolution > 0 ? side.outResolution : 72;
            const QvRect box{0, 0, QvImageGetWidth(image) * 72.0 / dpi, QvImageGetHeight(image) * 72.0 / dpi};
            rc = QvSvcPDFAddImageWithQuartz(doc.pdf, image, text, lang, dpi, dpi, box);
        }
        if (loaded) freeOCRResult(&ocr);
        if (one != nullptr) QvPDFDocumentRelease(one);
        if (image != nullptr) QvImageRelease(image);
        if (rc != 0) return rc == kErrDiskFull ? kErrDiskFull : kErrPageNotAdded;
        ++doc.pagesInFile;
        if (doc.creator.isEmpty())
            doc.creator = GetCommentWithHardWareTypeWithdocType(settings, side.nDocType);
        doc.bytes += size;
        doc.item->addPDFSide(page, deviceType, face ? 1 : 2, doc.pagesInFile, rawSheet);
        if (!picture) QFile::remove(side.cropImagePath); // the page now lives in the document
        return 0;
    };

    while (error == 0) {
        preview.reportStatusIfChanged();
        if (nEndFlag == kEndCancel) break;
        if (nEndFlag == kEndNormal && restUnPDFProcessPageCount() == 0 && restUnCropPage() == 0) break;
        if (bOneTimeFinish && restUnPDFProcessPageCount() == 0 && restUnCropPage() == 0) {
            preview.sendPreviewInfo(settings.uiPaperType, lastMultiCropOver);
            bOneTimeFinish = false;
        }
        ImagePage page;
        bool noneYet = false;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            noneYet = next >= arrOCRPageObjs.size();
            if (next < arrOCRPageObjs.size() && std::holds_alternative<ImagePage>(arrOCRPageObjs[next]) &&
                pageState(arrOCRPageObjs[next]) == 3)
                page = std::get<ImagePage>(arrOCRPageObjs[next]);
        }
        if (!page) {
            // The user skipped the back of the card on show while no page is waiting: the card is
            // complete without it.
            if (noneYet && bBackImageSkip.exchange(false) && cardMode && doc.plist &&
                doc.plist->contentType == 2) {
                preview.showCardBackSkipped();
                preview.sendPreviewInfo(settings.uiPaperType, lastMultiCropOver);
                const bool complete = doc.plist->scanFormat == 2
                                          ? !doc.plist->arrRegistItem.empty()
                                          : cardSheetTarget != 0 && doc.sheetsInFile + 1 >= cardSheetTarget;
                if (complete) error = closeDocument(true);
                continue;
            }
            pollWait();
            continue;
        }
        if (page->nProcErr != 0) {
            error = page->nProcErr;
            if (deviceType != 40) preview.showFailedPage(*page);
            pageState(page) = 4;
            ++next;
            break;
        }
        // Once the scan has ended and every intake page has been handled, a held page pairs with
        // nothing more: a carrier sheet's first half and a merge candidate go on on their own.
        const bool intakeDone = nEndFlag == kEndNormal && restUnCropPage() == 0;
        const bool cardPage =
            cardMode && page->pageInfoFace && page->pageInfoFace->nDocType == 2 && (page->npageType & 8) == 0;
        // A page dropped by the requester leaves the window showing the pages before it.
        int waitState = 0, decision = 0;
        bool dropped = false;
        {
            std::lock_guard lock(lockPageObjForarrOCR); // the requester's messages mark pages under it
            // The user skipped the back of the card on show: the held card goes on without it.
            if (bBackImageSkip.exchange(false) && cardPage) {
                page->nWaitState = 0;
                backSkipped = true;
            }
            if (intakeDone && (page->nWaitState == 1 || page->nWaitState == 2)) page->nWaitState = 0;
            waitState = page->nWaitState, dropped = page->endFlag == 4, decision = page->nSaveMFeed;
        }
        // A held page: its sheet is acknowledged (without counting it yet), and it is shown when the
        // requester asks for what has arrived so far.
        if (waitState == 1 || waitState == 2) {
            if (page->nFileIndex > lastAcknowledged) {
                sendOnePageOK(page->nFileIndex, true);
                lastAcknowledged = page->nFileIndex;
                uncounted.insert(page->nFileIndex);
            }
            if (bOneTimeFinish && restUnCropPage() == 0 && restUnOCRForDBProcessPageCount() < 2) {
                if (waitState == 2 && cardPage)
                    preview.showCardPage(*page, true);
                else
                    preview.showHeldPage(*page);
                preview.sendPreviewInfo(settings.uiPaperType, lastMultiCropOver);
                bOneTimeFinish = false;
            }
            pollWait();
            continue;
        }
        if (waitState == 3) {
            // A page merged into the next one: its sheet is counted with that one. It is acknowledged
            // like a held page even when it was merged before it could be seen held.
            uncounted.erase(page->nFileIndex);
            if (!dropped && page->nFileIndex > lastAcknowledged) {
                sendOnePageOK(page->nFileIndex, true);
                lastAcknowledged = page->nFileIndex;
            }
            if (dropped) preview.fallBack();
            pageState(page) = 4;
            ++next;
            continue;
        }
        // A multi-fed sheet waits for the user's decision, shown in the scan window once the requester
        // has asked for what has arrived so far; a discarded sheet goes without output.
        if (page->bMultiFeed && strStartFrom != QLatin1String(kModeDazuRaw) &&
            strStartFrom != QLatin1String(kModeRedo)) {
            if (decision == -1) {
                if (bOneTimeFinish) {
                    preview.showMultiFeed(*page);
                    preview.sendPreviewInfo(settings.uiPaperType, lastMultiCropOver);
                    bOneTimeFinish = false;
                }
                pollWait();
                continue;
            }
            preview.multiFeedDecided();
            if (decision == 0) {
                preview.fallBack();
                pageState(page) = 4;
                ++next;
                continue;
            }
        }
        lastMultiCropOver = page->bMultiCropOver;
        // The overhead scanner's pieces or book pages of the page object, in a file of their own.
        if (osprey) {
            cropInfo.record(*page);
            if (cropInfo.plist) {
                if (cropInfo.plist->writeToPath(cropInfo.plist->strPlistFilePath))
                    preview.enterCropInfo(*cropInfo.plist);
                cropInfo.plist.reset();
            }
        }
        ++rawSheet;
        const bool hasFace = page->pageInfoFace && !page->pageInfoFace->bBlankPage &&
                             !page->pageInfoFace->cropImagePath.isEmpty();
        const bool hasBack = page->pageInfoBack && !page->pageInfoBack->bBlankPage &&
                             !page->pageInfoBack->cropImagePath.isEmpty();
        if ((hasFace || hasBack) && page->pageInfoFace) {
            const QvhPageInfo& face = *page->pageInfoFace;
            if (doc.plist &&
                (doc.plist->contentType != face.nDocType || doc.plist->scanFormat != face.nFileFormat))
                error = closeDocument(true);
            if (error == 0 && !doc.plist) openDocument(*page);
            if (error == 0 && face.nFileFormat == 2) {
                for (bool side : {true, false}) {
                    if (!(side ? hasFace : hasBack)) continue;
                    DBRegistItem item(strStartFrom);
                    item.strImgPath = side ? face.cropImagePath : page->pageInfoBack->cropImagePath;
                    item.uITotalPage = 1;
                    item.addJPGSide(*page, side, deviceType, rawSheet);
                    doc.plist->arrRegistItem.push_back(item);
                    ++doc.jpegCount;
                }
            } else if (error == 0 && (face.nFileFormat == 1 || face.nFileFormat == 4)) {
                if (hasFace) error = addPDFSide(*page, true);
                if (error == 0 && hasBack) error = addPDFSide(*page, false);
            }
            if (error == 0) ++doc.sheetsInFile;
            uint32_t split = settings.imageParamForDocType(face.nDocType).u32FileSplit;
            if (face.nDocType == 3 && settings.u8ScanSettingVersion == 0) split = 1;
            // A card scanned one side at a time takes two page objects.
            if (cardPage && !page->pageInfoBack) {
                split *= 2;
                if (cardSheetTarget == 0) cardSheetTarget = int(split);
            }
            const bool complete = (split != 0 && uint32_t(doc.sheetsInFile) >= split) ||
                                  (cardSheetTarget != 0 && doc.sheetsInFile >= cardSheetTarget);
            if (error == 0 && complete) error = closeDocument(true);
        }
        if (error != 0) page->nProcErr = error;
        if (cardPage)
            preview.showCardPage(*page, false, backSkipped);
        else
            preview.showPage(*page);
        // One acknowledgement per raw sheet, when its last page object is consumed.
        preview.countPaper(*page);
        // The forcing model's cards are counted by the requester.
        const bool dontAdd =
            deviceType == 32 && cardPage && settings.uiA3AutoMerge == 1 && settings.uiForceA3AutoMerge >= 0;
        if (page->bLastObj && page->nFileIndex > lastAcknowledged) {
            sendOnePageOK(page->nFileIndex, dontAdd, page->nFrontPlacement);
            if (!dontAdd) ++preview.paperCount;
            lastAcknowledged = page->nFileIndex;
        } else if (uncounted.erase(page->nFileIndex) != 0 && !dontAdd) {
            // A held sheet that went on its own counts now.
            ++preview.paperCount;
        }
        backSkipped = false;
        pageState(page) = 4;
        ++next;
    }
    preview.reportStatusIfChanged();

    // End of the run: the open document is still finished and registered.
    const bool hadDocument = doc.plist.has_value();
    const int closeError = closeDocument(error == 0);
    if (error == 0) error = closeError;
    if (nEndFlag != kEndCancel) {
        size_t processed = 0;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            processed = arrOCRPageObjs.size();
        }
        if (error != 0) {
            sendEndInfoToParent({{LASTPAGE, false}, {ENDSTATUS, error}});
        } else if (processed > 0 && totalContentCount == 0 && !hadDocument) {
            sendEndInfoToParent({{LASTPAGE, false}, {ENDSTATUS, int(kErrNothingProduced)}});
        } else {
            sendEndInfoToParent({{LASTPAGE, true}, {ENDSTATUS, 0}});
        }
    }
    quitWatch();
    if (error != 0 && delegate != nullptr) {
        if (strStartFrom == QLatin1String(kModeRedo)) delegate->setBNeedDeleteFile(true);
        delegate->RequireMonitorEndwithEndFlag(kEndCancel);
    }
    bQvhImgProcessThreadEnd = true;
}

namespace {

constexpr int kErrRecognitionOutput = 162;
constexpr int kErrNoPath = 150;
constexpr quint64 kCollectorFreeSpace = 20971520; // 20 MiB

// Appends the text lines of an OCR result file to the text file, each followed by a line feed; the
// file is only ever appended to. 0, 150 for a missing path, else the load's code (or -1 when the
// text file cannot be written).
int writeOCRResulttoFile(const QString& textPath, const QString& ocrPath) {
    if (textPath.isEmpty() || ocrPath.isEmpty()) return kErrNoPath;
    if (g_bLogOutEx == 1) WriteNSLog("----outFilePath = %s", qPrintable(textPath));
    _OcrPageResults results{};
    if (const int rc = loadOCRResultFile(ocrPath, &results); rc != 0) return rc;
    QByteArray text;
    for (uint32_t b = 0; results.arrayBlockResults != nullptr && b < results.blockCount; ++b) {
        const _OcrBlockResults& block = results.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const wchar_t* line = block.arrayLineResults[l].text;
            if (line == nullptr || *line == 0) continue;
            text += QString::fromUcs4(reinterpret_cast<const char32_t*>(line), qsizetype(std::wcslen(line)))
                        .toUtf8();
            text += '\n';
        }
    }
    freeOCRResult(&results);
    QFile out(textPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return -1;
    return out.write(text) == text.size() && out.flush() ? 0 : -1;
}

bool isPdfPath(const QString& path) {
    const QString ext = path.section(u'.', -1);
    return ext == QLatin1String("PDF") || ext == QLatin1String("pdf");
}

// The searchable copy of one PDF input being rebuilt: its recognised pages are collected in a new
// document, then exchanged into a text-free copy of the input.
struct SearchableCopy {
    QString source, noText, output, collectorPath;
    QvPDFContextRef collector = nullptr;
    std::vector<int> sourceIndexes, collectorIndexes;
    std::vector<QByteArray> collectorPaths;

    void closeCollector() {
        if (collector == nullptr) return;
        char* kept = nullptr;
        QvSvcPDFSavePDFWithQuartzStatus(&collector, &kept);
        if (kept != nullptr) QvSvcPDFFreeData(kept);
        collector = nullptr;
    }
    ~SearchableCopy() { closeCollector(); }
};

} // namespace

void QvhImgProcessServer::ThreadOCRForDB() {
    bOCRForDBThreadEnd = false;
    bool threadErr = false;
    std::unique_ptr<SearchableCopy> copy;
    QString firstMeta, firstTitle;
    int firstLang = 0;
    size_t next = 0;

    // A failure stops the thread after one end-info message with its code.
    auto fail = [&](const OCRPage& page, int code, const QString& message) {
        if (!message.isEmpty()) NSLog("%s", qPrintable(message));
        if (code != 0) page->nProcErr = code;
        threadErr = true;
        // The mode goes with the code, so that the message keeps its status on the way out.
        sendEndInfoToParent({{OCRMODE, page->OCRMode}, {ENDSTATUS, page->nProcErr}});
    };
    auto freeSpaceOK = [&](const OCRPage& page, qint64 needed) {
        const std::optional<uint64_t> free = GetVolumeInfo(QFileInfo(copy->collectorPath).path());
        if (!free) {
            fail(page, kErrRecognitionOutput, "Get Disk Space is fail.nRet = -1");
            return false;
        }
        if (*free < kCollectorFreeSpace || *free < uint64_t(needed)) {
            fail(page, kErrDiskFull, "The size is more than Free Sizes.");
            return false;
        }
        return true;
    };

    // One recognised page into the searchable copy; false after a failure.
    auto addSearchablePage = [&](const OCRPage& page, const QString& folder) {
        if (page->nFileIndex == 0) {
            copy = std::make_unique<SearchableCopy>();
            copy->source = page->imagePath;
            copy->noText = folder + QStringLiteral("/TempNoOCRPDF.pdf");
            copy->output = folder + QStringLiteral("/SearchablePDF.pdf");
            copy->collectorPath = folder + QStringLiteral("/TempSearchablePDF.pdf");
            for (const QString& f : {copy->noText, copy->output, copy->collectorPath})
                QFile::remove(f);
            QvPDFDocumentRef source = QvPDFDocumentCreateWithPath(
                QFile::encodeName(copy->source).constData(),
                page->pdfPassword.isEmpty() ? nullptr : page->pdfPassword.toUtf8().constData());
            if (source == nullptr) {
                copy.reset();
                fail(page, kErrRecognitionOutput,
                     "cgPDFDocument == NULL. imagePath = [" + page->imagePath + "]");
                return false;
            }
            std::vector<int> all(size_t(QvPDFDocumentGetNumberOfPages(source)));
            QvPDFDocumentRelease(source);
            for (size_t i = 0; i < all.size(); ++i)
                all[i] = int(i);
            if (!QvSvcPDFRemoveTextOfPages(QFile::encodeName(copy->source).constData(),
                                           QFile::encodeName(copy->noText).constData(), all.data(),
                                           int(all.size()))) {
                copy.reset();
                fail(page, kErrRecognitionOutput,
                     "Temp No OCR PDF is make fail. imagePath = [" + page->imagePath + "]");
                return false;
            }
            if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(copy->collectorPath).constData(),
                                                  &copy->collector) != 0) {
                copy->collector = nullptr;
                const QString path = copy->collectorPath;
                copy.reset();
                fail(page, kErrRecognitionOutput,
                     "QvSvcPDFCreateEmptyFileWithQuartz is failed. strExchangeFilePath = [" + path + "]");
                return false;
            }
        }
        if (!copy || copy->collector == nullptr) return true;
        const qint64 size =
            QFileInfo(copy->collectorPath).size() + (page->titleInfoPath.isEmpty() ? 0 : kTextLayerReserve);
        if (size > kMaxPDFBytes) {
            fail(page, kErrOver1GiB, "The PDF's size is more than 1GB.");
            return false;
        }
        if (!freeSpaceOK(page, 0)) return false;
        QvPDFDocumentRef noText =
            QvPDFDocumentCreateWithPath(QFile::encodeName(copy->noText).constData(), nullptr);
        QvPDFPageRef pdfPage =
            noText != nullptr ? QvPDFDocumentGetPage(noText, page->nFileIndex + 1) : nullptr;
        if (pdfPage == nullptr) {
            if (noText != nullptr) QvPDFDocumentRelease(noText);
            fail(page, kErrRecognitionOutput,
                 noText == nullptr
                     ? "cgPDFDocument == NULL. imagePath = [" + copy->noText + "]"
                     : QStringLiteral("cgPDFPage == NULL. nFileIndex = [%1]").arg(page->nFileIndex));
            return false;
        }
        int lang = page->nLang;
        if (page->OCRMode == 2) langForReceipt(page->nLang, &lang);
        _OcrPageResults ocr{};
        const bool loaded =
            !page->titleInfoPath.isEmpty() && loadOCRResultFile(page->titleInfoPath, &ocr) == 0;
        const int rc = QvSvcPDFAddPDFPageWithQuartz(copy->collector, pdfPage,
                                                    loaded && ocr.rotation == 0 ? &ocr : nullptr, lang);
        if (loaded) freeOCRResult(&ocr);
        QvPDFDocumentRelease(noText);
        if (rc != 0) {
            fail(page, kErrRecognitionOutput,
                 "loadOCRResultFile or QvSvcPDFAddPDFPageWithQuartz is failed. titleInfoPath = [" +
                     page->titleInfoPath + "]");
            return false;
        }
        copy->collectorIndexes.push_back(int(copy->sourceIndexes.size()));
        copy->sourceIndexes.push_back(page->nFileIndex);
        copy->collectorPaths.push_back(QFile::encodeName(copy->collectorPath));
        return true;
    };

    // The searchable copy of a finished input, exchanged into the text-free copy; false after a failure.
    auto finishSearchable = [&](const OCRPage& page) {
        copy->closeCollector();
        const QFileInfo collector(copy->collectorPath);
        if (!collector.exists()) {
            fail(page, kErrRecognitionOutput, "dicFileAtr = nil");
            return false;
        }
        if (!freeSpaceOK(page, collector.size())) return false;
        std::vector<const char*> paths;
        for (const QByteArray& p : copy->collectorPaths)
            paths.push_back(p.constData());
        if (!QvSvcPDFExchangeFilePages(QFile::encodeName(copy->noText).constData(),
                                       copy->sourceIndexes.data(), int(copy->sourceIndexes.size()),
                                       paths.data(), copy->collectorIndexes.data(),
                                       QFile::encodeName(copy->output).constData())) {
            fail(page, kErrRecognitionOutput, "QvSvcPDFExchangeFilePages is failed");
            return false;
        }
        ::chmod(QFile::encodeName(copy->output).constData(), 0600);
        return true;
    };

    while (nEndFlag != kEndCancel && !threadErr) {
        OCRPage page;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            if (next < arrOCRPageObjs.size() && std::holds_alternative<OCRPage>(arrOCRPageObjs[next]) &&
                (pageState(arrOCRPageObjs[next]) == 3 ||
                 std::get<OCRPage>(arrOCRPageObjs[next])->nProcErr != 0))
                page = std::get<OCRPage>(arrOCRPageObjs[next]);
        }
        if (!page) {
            size_t size = 0;
            {
                std::lock_guard lock(lockPageObjForarrOCR);
                size = arrOCRPageObjs.size();
            }
            if (nEndFlag == kEndNormal && next == size) break;
            pollWait();
            continue;
        }
        if (page->nProcErr != 0) {
            fail(page, 0, QString());
            break;
        }
        const QString folder =
            strStartFrom == QLatin1String(kModeDazuNoRaw) ? workingFolder : page->workingPath;
        const QString textPath = folder + QStringLiteral("/Text.txt");
        if (page->OCRMode != 3) {
            if (!QFileInfo::exists(textPath)) writeNewFile(textPath, QByteArray());
            writeOCRResulttoFile(textPath, page->titleInfoPath);
        }
        sendProcessCountToDazu();
        if (page->OCRMode != 3 && page->searchableOCR == 1 && isPdfPath(page->imagePath) &&
            !addSearchablePage(page, folder))
            break;
        if (page->nFileIndex == 0) {
            firstMeta = page->metaInfoPath;
            firstTitle = page->titleInfoPath;
            firstLang = page->nLang;
        }
        if (page->bLastObj) {
            QVariantMap info{{OCRMODE, page->OCRMode}, {ENDSTATUS, page->nProcErr}};
            if (page->OCRMode == 0) {
                info.insert(LANG, firstLang);
                info.insert(TEXTFILE, textPath);
                info.insert(OCRFILE, firstTitle);
                info.insert(TITLEFILE, firstMeta);
            } else {
                info.insert(LANG, page->nLang);
                info.insert(METAFILE, firstMeta);
                info.insert(RECEIPTTYPE, page->DocTypeStatus);
            }
            if (copy) {
                if (!finishSearchable(page)) break;
                info.insert(SEARCHABLEPDFFILE, copy->output);
                copy.reset();
            }
            sendEndInfoToParent(info);
        }
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            pageState(arrOCRPageObjs[next]) = 4;
        }
        ++next;
    }
    copy.reset();
    if (threadErr && delegate != nullptr) delegate->RequireMonitorEndwithEndFlag(kEndCancel);
    quitWatch();
    bOCRForDBThreadEnd = true;
}

} // namespace qvh
