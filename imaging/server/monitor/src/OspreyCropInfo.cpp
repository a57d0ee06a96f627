/*
 * Turns finished page objects into crop-information plists and feeds the preview as it goes. The
 * thread loop takes pages from arrOCRPageObjs strictly in index order, waits for each to reach
 * state 3, checks the size and page limits, hands it to the recorder and moves it to state 4. The
 * recorder keeps one plist open across successive pages until a page with bLastObj names it and
 * has it written. After the loop the collected paths go to the parent with the end status, except
 * on cancel.
 */
#include "OspreyCropInfo.h"

#include "QvhImgProcessServer.h"
#include "ScanPreview.h"

#include "qvh/ImageHelpers.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/ServerUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qvh {
namespace {

constexpr int kMaxPagesPerPDF = 1000;
// The cast comes before the shift, so the limit and the sums compared with it are 64-bit.
constexpr qint64 kMaxPDFBytes = qint64(1) << 30;
constexpr qint64 kTextLayerReserve = 102400;

// Mode 1 gives face 1 and back 2, mode 2 swaps them, and any other mode gives 0 for both sides.
uint8_t facePosition(int bookMode) {
    return bookMode == 1 ? 1 : bookMode == 2 ? 2 : 0;
}
uint8_t backPosition(int bookMode) {
    return bookMode == 1 ? 2 : bookMode == 2 ? 1 : 0;
}

// Returns a zeroed record when the page has no position, so callers must look at *present to tell
// that from real zeros. The copy reads sizeof r.xy bytes, which the page's data must supply.
KelvaDigPosRecord positionRecord(const QvhImagePageObject& page, bool* present) {
    KelvaDigPosRecord r{};
    *present = page.pKelvaDigPos.has_value();
    if (*present) std::memcpy(r.xy, page.pKelvaDigPos->data(), sizeof r.xy);
    return r;
}

} // namespace

CropInfoRecorder::CropInfoRecorder(const ScanSettingPlist& settings, QString settingsPath,
                                   QString workingFolder, bool cropInfoThread)
    : settings_(settings), settingsPath_(std::move(settingsPath)), workingFolder_(std::move(workingFolder)),
      cropInfoThread_(cropInfoThread) {}

// completeBaseName drops only the last suffix, so a raw image "a.b.tif" yields "a.b.plist".
QString CropInfoRecorder::plistPath(const QvhImagePageObject& page) const {
    const QString raw = page.pageInfoFace ? page.pageInfoFace->rawImagePath : QString();
    return workingFolder_ + QStringLiteral("/CropInfo") +
           QStringLiteral("/%1.plist").arg(QFileInfo(raw).completeBaseName());
}

// File-level fields are filled only by the page that opens the plist; later pages just append
// images. imageIndex_ is not reset with the plist, so book numbering runs on across files: a
// two-sided page takes 1 and 2, and the next book page starts at 3 even in a new file.
void CropInfoRecorder::record(QvhImagePageObject& page) {
    if (!page.pageInfoFace) return;
    const QvhPageInfo& face = *page.pageInfoFace;
    if (!plist) {
        plist.emplace();
        plist->u32ScannedIndex = uint32_t(page.nFileIndex);
        plist->bIsValid = true;
        plist->bFace = true;
        plist->u32DeviceType = 40;
        plist->strScanSettingPath = settingsPath_;
        const int paper = settings_.uiPaperType;
        if (paper == 2) {
            const int book = settings_.uiBookMode;
            // Book modes 0, 1 and 2 become crop modes 2, 3 and 4; any other value leaves the field
            // at its default.
            if (book >= 0 && book <= 2) plist->u32CropMode = uint32_t(book + 2);
        } else if (paper == 1) {
            // A uiMultiCrop of 2 counts as multi-crop under the crop-information thread's rules
            // but not under the creation thread's, where only 1 does.
            const bool multi = cropInfoThread_ ? settings_.uiMultiCrop != 0 : settings_.uiMultiCrop == 1;
            plist->u32CropMode = multi ? 1 : 0;
        } else if (paper == 0 && cropInfoThread_) {
            plist->u32CropMode = 0;
        }
        // Here the path is fixed by the first page and passed back through the page object. The
        // crop-information thread instead sets it when the file is closed, from the last page.
        if (!cropInfoThread_) {
            plist->strPlistFilePath = plistPath(page);
            page.strCropInfoPath = plist->strPlistFilePath;
        }
    }
    const int bookMode = settings_.uiBookMode;
    if (page.npageType & 4) {
        plist->addBookImageInfo(face.cropImagePath, face.previewImagePath, false, facePosition(bookMode),
                                face.rawImagePath, QString(), face.outResolution, face.bookModelInfo,
                                QString(), imageIndex_++);
        if (page.pageInfoBack) {
            const QvhPageInfo& back = *page.pageInfoBack;
            // The back has its own images and resolution but shares the face's raw path and book
            // model.
            plist->addBookImageInfo(back.cropImagePath, back.previewImagePath, false, backPosition(bookMode),
                                    face.rawImagePath, QString(), back.outResolution, face.bookModelInfo,
                                    QString(), imageIndex_++);
        }
    } else {
        const bool piece = (page.npageType & 8) != 0;
        bool hasRect = false;
        const KelvaDigPosRecord rect = positionRecord(page, &hasRect);
        // For a piece (bit 8) the original raw path takes the raw slot and the piece's own raw
        // path moves to the next argument; otherwise that argument is empty.
        plist->addMutilCropImageInfo(
            face.cropImagePath, face.previewImagePath, piece ? face.originalRawPath : face.rawImagePath,
            piece ? face.rawImagePath : QString(), face.outResolution, false, hasRect ? &rect : nullptr, 0);
    }
}

void QvhImgProcessServer::ThreadCreateCropInfoForOsprey() {
    bQvhImgProcessThreadEnd = false;
    const ScanSettingPlist& settings = *scanSettingPlist;
    const int paperType = settings.uiPaperType;
    QDir().mkpath(workingFolder + QStringLiteral("/CropInfo"));
    ScanPreview preview(*this, true);
    CropInfoRecorder recorder(settings, settingsPath, workingFolder, true);
    QStringList plists;
    size_t next = 0;
    int pdfPages = 0;
    qint64 bookBytes = 0, pieceBytes = 0;
    int lastAcknowledged = 0;
    int endStatus = 0;
    bool threadErr = false;
    bool lastMultiCropOver = false;
    const QString saveFolder = settings.saveFolder;
    // The free-space check applies when the save folder is on another volume than "/".
    struct stat root {
    }, save{};
    const bool otherVolume = !saveFolder.isEmpty() && ::stat("/", &root) == 0 &&
                             ::stat(QFile::encodeName(saveFolder).constData(), &save) == 0 &&
                             root.st_dev != save.st_dev;
    ImagePage lastPage;

    // Only a plist that was written reaches the preview and the list for the parent. It is closed
    // either way, so the next page opens a new one.
    auto finishPlist = [&] {
        if (!recorder.plist) return;
        if (recorder.plist->writeToPath(recorder.plist->strPlistFilePath)) {
            preview.enterCropInfo(*recorder.plist);
            plists << recorder.plist->strPlistFilePath;
        }
        recorder.plist.reset();
    };

    while (!threadErr) {
        preview.reportStatusIfChanged();
        // Cancel leaves at once, while a normal end first waits for both outstanding counts to
        // reach zero.
        if (nEndFlag == kEndCancel ||
            (nEndFlag == kEndNormal && restUnPDFProcessPageCount() == 0 && restUnCropPage() == 0))
            break;
        if (bOneTimeFinish && restUnPDFProcessPageCount() == 0 && restUnCropPage() == 0) {
            preview.sendPreviewInfo(paperType, lastMultiCropOver);
            bOneTimeFinish = false;
        }
        ImagePage page;
        {
            // The lock covers only the lookup and the copy of the handle. next moves on only after
            // a page is fully handled, so an empty result means the same slot is tried again after
            // the pause.
            std::lock_guard lock(lockPageObjForarrOCR);
            if (next < arrOCRPageObjs.size() && std::holds_alternative<ImagePage>(arrOCRPageObjs[next]))
                page = std::get<ImagePage>(arrOCRPageObjs[next]);
        }
        if (!page) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // Tested before the state, so a failed page ends the thread without having to reach state
        // 3.
        if (page->nProcErr != 0) {
            endStatus = page->nProcErr;
            threadErr = true;
            break;
        }
        if (pageState(page) != 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        lastMultiCropOver = page->bMultiCropOver;
        lastPage = page;
        const bool book = (page->npageType & 4) != 0;
        // Limits before each side is recorded.
        auto checkSide = [&](const std::optional<QvhPageInfo>& side) {
            if (!side) return 0;
            // pdfPages holds pages already recorded: at 999 another is accepted, at 1000 it is
            // refused.
            if (((book && paperType == 2) || !book) && pdfPages > kMaxPagesPerPDF - 1)
                return int(kErrOver1000Pages);
            qint64 size = QFileInfo(side->cropImagePath).size();
            if (settings.u32DocumentMode == 1 && settings.imageParamForDocType(1).bSearchable)
                size += kTextLayerReserve;
            // Books and pieces have separate running totals, and neither restarts when pdfPages
            // does. Exactly 1 GiB still passes.
            qint64& total = book ? bookBytes : pieceBytes;
            total += size;
            if (total > kMaxPDFBytes) {
                NSLog("The PDF's size is more than 1GB.");
                return int(kErrOver1GiB);
            }
            if (otherVolume) {
                const std::optional<uint64_t> free = GetVolumeInfo(saveFolder);
                // Free space is compared with the whole running total, not just this side; an
                // unknown free size skips the test.
                if (free && *free < uint64_t(total)) {
                    NSLog("The size is more than Free Sizes.");
                    return int(kErrDiskFull);
                }
            }
            return 0;
        };
        int rc = checkSide(page->pageInfoFace);
        if (rc == 0 && book) rc = checkSide(page->pageInfoBack);
        if (rc != 0) {
            // The code is also stored in the page object, and the page is neither recorded nor
            // moved to state 4.
            page->nProcErr = rc;
            endStatus = rc;
            threadErr = true;
            break;
        }
        recorder.record(*page);
        const bool pdf = page->pageInfoFace && page->pageInfoFace->nFileFormat == 1;
        if (pdf && ((book && paperType == 2) || (!book && (paperType == 0 || paperType == 1))))
            pdfPages += book && page->pageInfoBack ? 2 : 1;
        if (page->bLastObj) {
            recorder.plist->strPlistFilePath = recorder.plistPath(*page);
            finishPlist();
        }
        preview.showOspreyPage(*page, paperType);
        preview.countPaper(*page);
        // Each file index is acknowledged once, and only if it is higher than the last one;
        // starting from 0, an index of 0 is not acknowledged.
        if (page->bLastObj && page->nFileIndex > lastAcknowledged) {
            sendOnePageOK(page->nFileIndex, false);
            ++preview.paperCount;
            lastAcknowledged = page->nFileIndex;
        }
        if (page->pageInfoFace && page->pageInfoFace->nDocType != 1) pdfPages = 0;
        const uint32_t split = settings.imageParamForDocType(1).u32FileSplit;
        // With a split of 10, the tenth single page brings the count back to 0; a split of 0 turns
        // this off.
        if (split != 0 && uint32_t(pdfPages) == split) pdfPages = 0;
        pageState(page) = 4;
        ++next;
    }
    // A file still open is kept when it holds pieces of a flat scan.
    if (recorder.plist && lastPage && (paperType == 0 || paperType == 1) &&
        !recorder.plist->arrCropImageInfo.empty()) {
        recorder.plist->strPlistFilePath = recorder.plistPath(*lastPage);
        finishPlist();
    }
    recorder.plist.reset();
    preview.reportStatusIfChanged();
    // After a cancel nothing is sent, though plists already written stay on disk.
    if (nEndFlag != kEndCancel) sendCropInfoToParent(plists, endStatus);
    quitWatch();
    if (threadErr && delegate != nullptr) delegate->RequireMonitorEndwithEndFlag(kEndCancel);
    // Set last, once the parent and the delegate have been told.
    bQvhImgProcessThreadEnd = true;
}

} // namespace qvh
