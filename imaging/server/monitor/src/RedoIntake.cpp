// Start mode "7": the pages of an earlier run, read back from its registration files
// ("RegisterFiles/Register0001.plist", ... beside the re-do working folder) onto the intake list, from
// where the image-process thread takes them as if they had been scanned.

#include "QvhImgProcessServer.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/ServerUtils.h"

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace qvh {
namespace {

// A missing key, a string, a map or a list gives nullopt, so the caller's if leaves the page's own
// default in place instead of writing 0 over it.
std::optional<qint64> number(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QVariantMap ||
        v.typeId() == QMetaType::QVariantList)
        return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Does not convert: a number 12 in the file gives an empty string here, not "12".
QString stringOrEmpty(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? v.toString() : QString("");
}

// A page of one raw entry; nullptr when a required key is missing.
ImagePage pageFromRawEntry(const QVariantMap& raw, bool pdfItem) {
    auto page = std::make_shared<QvhImagePageObject>(Side::Server);
    page->pageInfoFace = QvhPageInfo();
    page->pageInfoFace->rawImagePath = stringOrEmpty(raw.value("RawImgPathFront"));
    // Only a PDF item brings its back in the same raw entry; for an image item readRegisterFile()
    // adds it from the item that follows.
    if (pdfItem && raw.contains("RawImgPathBack")) {
        page->pageInfoBack = QvhPageInfo();
        page->pageInfoBack->rawImagePath = stringOrEmpty(raw.value("RawImgPathBack"));
    }
    if (auto n = number(raw, "RawSheetNum")) page->nFileIndex = int32_t(*n);
    // ParamFromScan, and A3INFO and IMAGEPARAMS inside it, must be dictionaries: without one of
    // them there is no page and readRegisterFile() gives up the file. A missing number is merely
    // skipped.
    if (raw.value("ParamFromScan").typeId() != QMetaType::QVariantMap) return nullptr;
    const QVariantMap p = raw.value("ParamFromScan").toMap();
    if (auto n = number(p, "RESOLUTION")) page->resolution = int32_t(*n);
    if (auto n = number(p, "PAPERLENGTH")) {
        page->pageInfoFace->npaperLength = int32_t(*n);
        if (page->pageInfoBack) page->pageInfoBack->npaperLength = int32_t(*n);
    }
    if (auto n = number(p, "CSTYPEFACE")) page->nCSTypeFace = int32_t(*n);
    if (auto n = number(p, "CSTYPEBACK")) page->nCSTypeBack = int32_t(*n);
    if (auto n = number(p, "UNITEIMAGE")) page->bUniteImage = *n != 0;
    if (auto n = number(p, "SEPARATIONMODE")) page->nSeparationMode = int32_t(*n);
    if (auto n = number(p, "SEPARATIONMODEUNITE")) page->bSeparationModeUnit = *n != 0;
    // Needs SEPARATIONMODE read before it. bMultiFeedForAutoMerge takes any non-zero value as 1,
    // but bMultiFeed follows only an exact 0 or 1 and is forced to false in separation mode 2.
    // With MFEED 3 and mode 1 the first becomes 1 and the second keeps its default.
    if (auto n = number(p, "MFEED")) {
        page->bMultiFeedForAutoMerge = *n != 0 ? 1 : 0;
        if (page->nSeparationMode == 2)
            page->bMultiFeed = false;
        else if (*n == 1 || *n == 0)
            page->bMultiFeed = *n == 1;
    }
    if (auto n = number(p, "ISA6CS")) page->bIsA6CS = *n != 0;
    if (auto n = number(p, "READINGMETHOD")) page->nReadingMethod = int32_t(*n);
    if (auto n = number(p, "PAGETYPE")) page->npageType = int32_t(*n);
    if (p.value("A3INFO").typeId() != QMetaType::QVariantMap) return nullptr;
    if (auto n = number(p.value("A3INFO").toMap(), "A3UNITEORDER"))
        page->pageInfoFace->nA3UniteOrder = int32_t(*n);
    if (p.value("IMAGEPARAMS").typeId() != QMetaType::QVariantMap) return nullptr;
    page->pageInfoFace->dictImageParams = p.value("IMAGEPARAMS").toMap();
    page->pageInfoFace->hasImageParams = true;
    if (page->pageInfoBack) {
        page->pageInfoBack->dictImageParams = page->pageInfoFace->dictImageParams;
        page->pageInfoBack->hasImageParams = true;
    }
    return page;
}

} // namespace

// Stops at the first bad item and returns false; pages appended before it stay on the list, and
// the caller then ends the job as cancelled.
bool QvhImgProcessServer::readRegisterFile(const QString& path) {
    const QVariant root = qv::plist::readPlist(path);
    if (root.typeId() != QMetaType::QVariantMap) return false;
    const QVariantList items = root.toMap().value("ScanDataArray").toList();
    if (items.isEmpty()) return false;
    // Appends a finished page; false for a page already on the list.
    auto append = [&](const ImagePage& page) {
        page->nMAXProcessNum = 1;
        // One lock covers both the search and the insertion, so that no equal page gets in between
        // them.
        std::lock_guard lock(lockPageObjForarrPre);
        // Of these four values pageFromRawEntry() sets only nFileIndex, from RawSheetNum, so a
        // repeated sheet number fails the file while the first page is still listed.
        for (const ImagePage& p : arrPreImgProcessPageObjs)
            if (p->nFileIndex == page->nFileIndex && p->nImageIndex == page->nImageIndex &&
                p->nCropCount == page->nCropCount && p->nCropIndex == page->nCropIndex)
                return false;
        arrPreImgProcessPageObjs.push_back(page);
        return true;
    };
    const bool robin = scanSettingPlist && scanSettingPlist->u8DeviceType == 32;
    ImagePage open; // an image item's front, completed by the next item
    // The position in the file makes the pairs: image items 0 and 1 are front and back of one
    // page, 2 and 3 of the next. With device type 32 each raw entry is a page by itself.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QVariantMap item = items[i].toMap();
        if (item.value("ImgPath").typeId() != QMetaType::QString) return false;
        const QVariantList raws = item.value("RawDataArray").toList();
        if (raws.isEmpty()) return false;
        const bool pdfItem =
            QFileInfo(item.value("ImgPath").toString()).suffix().compare("pdf", Qt::CaseInsensitive) == 0;
        for (const QVariant& r : raws) {
            const QVariantMap raw = r.toMap();
            if (pdfItem) {
                ImagePage page = pageFromRawEntry(raw, true);
                if (!page || !append(page)) return false;
            } else if (robin || i % 2 == 0) {
                open = pageFromRawEntry(raw, false);
                if (!open) return false;
                if (robin && !append(open)) return false;
            } else if (open) {
                // Only the path comes from the back's own entry; paper length and image parameters
                // are copied from the front. Without a back path the page keeps its front alone.
                if (raw.contains("RawImgPathBack")) {
                    QvhPageInfo back;
                    back.rawImagePath = stringOrEmpty(raw.value("RawImgPathBack"));
                    back.npaperLength = open->pageInfoFace->npaperLength;
                    back.dictImageParams = open->pageInfoFace->dictImageParams;
                    back.hasImageParams = open->pageInfoFace->hasImageParams;
                    open->pageInfoBack = back;
                }
                // Listed only now that the back is settled, since another thread may take a page
                // as soon as it is on the list.
                if (!append(open)) return false;
                open.reset();
            }
        }
    }
    return true;
}

void QvhImgProcessServer::createPageObjFromNewQM() {
    WriteNSLog("QvhImgMonitor QvhImgProcessServer createPageObjFromNewQM begin");
    bool failed = workingFolder.isEmpty();
    if (failed) WriteNSLog("QvhImgMonitor QvhImgProcessServer _workingFolder is null or empty");
    bGetPageObjThreadEnd = false;
    const QString folder = QFileInfo(workingFolder).path() + QStringLiteral("/RegisterFiles");
    qsizetype count = 0;
    if (!failed) {
        // Counts files of any name, subfolders included, as the upper bound of the loop below.
        // With no files it is 0, and the job ends normally without a page.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
    }
    // Only the numbers up to the count of files are tried; missing numbers are skipped.
    for (qsizetype n = 1; !failed && n <= count && nEndFlag != kEndCancel; ++n) {
        const QString path = folder + QString::asprintf("/Register%.4d.plist", int(n));
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) continue;
        if (!readRegisterFile(path)) {
            WriteNSLog("QvhImgMonitor QvhImgProcessServer create pageObj failed");
            failed = true;
        }
    }
    if (failed) {
        // The reason goes out before the end is requested, because that request starts the check
        // that lets the process quit. After a cancel no reason is sent.
        if (nEndFlag != kEndCancel) sendEndInfoToParent({{LASTPAGE, false}, {ENDSTATUS, kErrRedoIntake}});
        if (delegate != nullptr) delegate->RequireMonitorEndwithEndFlag(kEndCancel);
    } else if (nEndFlag != kEndCancel && delegate != nullptr) {
        // No more pages will come: the threads finish and the end information goes out.
        delegate->RequireMonitorEndwithEndFlag(kEndNormal);
    }
    WriteNSLog("QvhImgMonitor QvhImgProcessServer createPageObjFromNewQM end");
    // Comes last, because until then this thread counts as running.
    bGetPageObjThreadEnd = true;
}

} // namespace qvh
