// The job threads of the server: the image-process thread hands intake pages to workers, the output
// thread turns returned pages into results for the requester, the recognition-collection thread
// reports recognised contents.

#include "QvhImgProcessServer.h"

#include "DBRegistPlist.h"
#include "OCRResultFile.h"

#include "qvh/ImageHelpers.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/Titles.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace qvh {
namespace {
void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

void QvhImgProcessServer::ThreadDoImageProcess() {
    bDoImageProcessThreadEnd = false;
    while (nEndFlag != kEndCancel) {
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
            sleepMs(50);
            continue;
        }
        // The processed list holds a copy in output order; the intake page is done with state 1.
        ImagePage copy = next->copyByArchive();
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            arrOCRPageObjs.push_back(copy);
        }
        if (distributePageObjToTask(copy)) {
            std::atomic_ref(next->nOCRState).store(1);
            continue;
        }
        bool anyWorker = nCheckTaskLaunchThreadCount > 0;
        for (const auto& task : pool())
            anyWorker = anyWorker || (task->state() != QvhImgProcessTask::kFailed &&
                                      task->state() != QvhImgProcessTask::kEndSent);
        std::lock_guard lock(lockPageObjForarrOCR);
        if (!anyWorker) {
            // No worker is left to take it: the page fails instead of waiting for ever.
            copy->nProcErr = kErrNoWorker;
            std::atomic_ref(copy->nOCRState).store(3);
            std::atomic_ref(next->nOCRState).store(1);
            continue;
        }
        std::erase_if(arrOCRPageObjs, [&](const PageRef& p) { return samePage(p, copy); });
        sleepMs(50);
    }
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
};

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

    // Finishes the open document: saves the PDF, registers it, writes the registration file and
    // reports it. 0, or the error that stops the run.
    auto closeDocument = [&](bool report) -> int {
        int rc = 0;
        if (doc.pdf != nullptr) {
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
        QvPDFDocumentRef one =
            QvPDFDocumentCreateWithPath(QFile::encodeName(side.cropImagePath).constData(), nullptr);
        QvPDFPageRef pdfPage = one != nullptr ? QvPDFDocumentGetPage(one, 1) : nullptr;
        // The page's text layer, from its OCR results; a result file that does not load, or results of a
        // turned page, only leave the page without text.
        _OcrPageResults ocr{};
        const bool loaded =
            pdfPage != nullptr && !side.OCRResult.isEmpty() && loadOCRResultFile(side.OCRResult, &ocr) == 0;
        int lang = side.nOCRLang;
        if (side.nDocType == 3) langForReceipt(side.nOCRLang, &lang);
        const int rc = pdfPage != nullptr
                           ? QvSvcPDFAddPDFPageWithQuartz(doc.pdf, pdfPage,
                                                          loaded && ocr.rotation == 0 ? &ocr : nullptr, lang)
                           : -1;
        if (loaded) freeOCRResult(&ocr);
        if (one != nullptr) QvPDFDocumentRelease(one);
        if (rc != 0) return rc == kErrDiskFull ? kErrDiskFull : kErrPageNotAdded;
        ++doc.pagesInFile;
        doc.bytes += size;
        doc.item->addPDFSide(page, deviceType, face ? 1 : 2, doc.pagesInFile, rawSheet);
        QFile::remove(side.cropImagePath); // the page now lives in the document
        return 0;
    };

    while (error == 0) {
        if (nEndFlag == kEndCancel) break;
        if (nEndFlag == kEndNormal && restUnPDFProcessPageCount() == 0 && restUnCropPage() == 0) break;
        ImagePage page;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            if (next < arrOCRPageObjs.size() && std::holds_alternative<ImagePage>(arrOCRPageObjs[next]) &&
                pageState(arrOCRPageObjs[next]) == 3)
                page = std::get<ImagePage>(arrOCRPageObjs[next]);
        }
        if (!page) {
            sleepMs(50);
            continue;
        }
        if (page->nProcErr != 0) {
            error = page->nProcErr;
            pageState(page) = 4;
            ++next;
            break;
        }
        ++rawSheet;
        const bool hasFace = page->pageInfoFace && !page->pageInfoFace->bBlankPage &&
                             !page->pageInfoFace->cropImagePath.isEmpty();
        const bool hasBack = page->pageInfoBack && !page->pageInfoBack->bBlankPage &&
                             !page->pageInfoBack->cropImagePath.isEmpty() && !bBackImageSkip;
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
            if (error == 0 && split != 0 && uint32_t(doc.sheetsInFile) >= split) error = closeDocument(true);
        }
        if (error != 0) page->nProcErr = error;
        sendOnePageOK(page->nFileIndex, false);
        pageState(page) = 4;
        ++next;
    }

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
    bQuitCheckParentAndTaskExistThread = true;
    if (error != 0 && delegate != nullptr) {
        if (strStartFrom == QLatin1String(kModeRedo)) delegate->setBNeedDeleteFile(true);
        delegate->RequireMonitorEndwithEndFlag(kEndCancel);
    }
    bQvhImgProcessThreadEnd = true;
}

void QvhImgProcessServer::ThreadOCRForDB() {
    bOCRForDBThreadEnd = false;
    size_t next = 0;
    while (nEndFlag != kEndCancel) {
        OCRPage page;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            if (next < arrOCRPageObjs.size() && pageState(arrOCRPageObjs[next]) == 3 &&
                std::holds_alternative<OCRPage>(arrOCRPageObjs[next])) {
                page = std::get<OCRPage>(arrOCRPageObjs[next]);
                pageState(arrOCRPageObjs[next]) = 4;
                ++next;
            }
        }
        if (page) {
            if (page->nProcErr != 0 || page->bLastObj)
                sendEndInfoToParent({{OCRMODE, page->OCRMode},
                                     {ENDSTATUS, page->nProcErr},
                                     {LANG, page->nLang},
                                     {TITLEFILE, page->titleInfoPath},
                                     {METAFILE, page->metaInfoPath}});
            continue;
        }
        size_t size = 0;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            size = arrOCRPageObjs.size();
        }
        if (nEndFlag == kEndNormal && next == size) break;
        sleepMs(50);
    }
    bQuitCheckParentAndTaskExistThread = true;
    bOCRForDBThreadEnd = true;
}

} // namespace qvh
