/*
 * Takes the pages of one job, spreads them over a pool of worker processes and reports to the
 * parent application. Messages put pages on an intake list or, in the modes without image
 * processing, directly on the processed list and out to a worker; handleReturnPage() finds the
 * page there, copies the results into it and sets its state from 2, with a worker, to 3, done. A
 * watch thread restarts ended workers and notices a vanished parent. Where a worker's page lock
 * and the processed-list lock are both needed, the worker's comes first. checkCanServerEnd()
 * decides when everything has finished.
 */
#include "QvhImgProcessServer.h"

#include "qvh/CropInfo.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/OCRLanguagePack.h"
#include "qvh/StateWake.h"

#include "qv/Paths.h"
#include "qv/appevents/AppEvents.h"
#include "qv/plist/QtPlist.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qvh {
namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int intValue(const QVariantMap& m, const char* key, int fallback = 0) {
    return int(qv::plist::variantAsInteger(m.value(QLatin1String(key))).value_or(fallback));
}

bool isPdfPath(const QString& path) {
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// An unreadable document also gives 0, so callers treat it like one without pages.
int pdfPageCount(const QString& path) {
    int count = 0;
    if (QvSvcPDFGetPDFPageCountWithQuartz(QFile::encodeName(path).constData(), &count) != 0) return 0;
    return count;
}

// A usable input path: a file that exists, within the length limit.
bool usablePath(const QString& path) {
    // The limit is on UTF-8 bytes, not characters: a path in Japanese reaches it with about a
    // third as many characters.
    return !path.isEmpty() && path.toUtf8().size() <= kMaxPathLength && QFileInfo(path).isFile();
}

} // namespace

QvhImgProcessServer::QvhImgProcessServer(int processNumber, pid_t parentPid, const QString& parentAppName)
    : strParentAppName(parentAppName), parentPID(parentPid), nProcessConfigNum(processNumber) {}

// A std::thread destroyed while joinable ends the process, so the launch checks are waited for.
// They do not take threadsMutex_, hence holding it during the join cannot block them.
QvhImgProcessServer::~QvhImgProcessServer() {
    std::lock_guard lock(threadsMutex_);
    for (std::thread& t : launchThreads_)
        if (t.joinable()) t.join();
}

// Splits the job kinds in two: these work on image pages, the others on recognition pages.
// Returned pages, end reports and the end check all branch on it.
bool QvhImgProcessServer::imageModes() const {
    return strStartFrom == QLatin1String(kModeScan) || strStartFrom == QLatin1String(kModeDazuRaw) ||
           strStartFrom == QLatin1String(kModeOsprey) || strStartFrom == QLatin1String(kModeRedo);
}

// The preference is in seconds; 0 or a negative value still leaves a worker one second.
int QvhImgProcessServer::workerStartTimeoutMs() const {
    return std::max(1, readMonitorPreference("WorkerStartTimeout", 60)) * 1000;
}

// Gives a copy, so callers can loop and wait without holding poolMutex_ while a launch check adds
// a worker. The shared pointers keep the tasks alive meanwhile.
std::vector<std::shared_ptr<QvhImgProcessTask>> QvhImgProcessServer::pool() {
    std::lock_guard lock(poolMutex_);
    return arrOCRProcessTasks_;
}

bool QvhImgProcessServer::containTaskWithPID(pid_t pid) {
    if (pid <= 0) return false;
    for (const auto& task : pool())
        if (task->taskProcessID() == pid) return true;
    return false;
}

// ---- intake ----

void QvhImgProcessServer::appendOCRError(int error, int contentsIndex) {
    auto page = std::make_shared<QvhOCRPageObject>();
    page->nProcErr = error;
    page->nContentsIndex = contentsIndex;
    // State 3 from the start: the page goes to no worker, and its error stands on the list like
    // that of a finished page.
    page->nOCRState = 3;
    std::lock_guard lock(lockPageObjForarrOCR);
    arrOCRPageObjs.push_back(page);
}

// The start mode decides how the same message is read. The scan and raw modes carry one archived
// page; the other modes carry a dictionary of paths from which the page objects are made here.
void QvhImgProcessServer::handlePageObj(const QVariantMap& message) {
    const QVariant payload = message.value(QLatin1String(kKeyPageObj));
    if (payload.typeId() != QMetaType::QByteArray) return;
    WriteNSLog("QvhImgMonitor QvhImgProcessServer handlePageObjAppleEvent");
    const QByteArray data = payload.toByteArray();

    if (strStartFrom == QLatin1String(kModeScan) || strStartFrom == QLatin1String(kModeDazuRaw)) {
        ImagePage page = QvhImagePageObject::initWithDataFromDazu(data);
        if (!page->bInitDataFlg) return;
        page->nMAXProcessNum = maxProcessNum;
        std::lock_guard lock(lockPageObjForarrPre);
        // A page that arrives again is dropped. The four numbers together identify it, so pieces
        // cut from one image, which differ in nCropIndex, are all kept.
        for (const ImagePage& p : arrPreImgProcessPageObjs)
            if (p->nFileIndex == page->nFileIndex && p->nImageIndex == page->nImageIndex &&
                p->nCropCount == page->nCropCount && p->nCropIndex == page->nCropIndex)
                return;
        arrPreImgProcessPageObjs.push_back(page);
        return;
    }

    const std::optional<QVariantMap> archive = unarchiveDictionary(data);
    if (!archive) return;

    if (strStartFrom == QLatin1String(kModeDazuNoRaw)) {
        const QStringList paths = archive->value(QLatin1String(IMAGEPATH)).toStringList();
        // The error page stands in for the whole input, so that a PDF without readable pages still
        // leaves an entry to report.
        if (!paths.isEmpty() && isPdfPath(paths.first()) && pdfPageCount(paths.first()) == 0) {
            appendOCRError(kErrPDFNoPages, 0);
            return;
        }
        if (!OCRSettings || paths.isEmpty()) return;
        const QvhImgOCRSettings& s = *OCRSettings;
        std::vector<OCRPage> pages;
        // Modes 1 and 2 make one page per path, even for a PDF. Otherwise a PDF is spread out:
        // three PDF pages get file index and page number 0/0, 1/1, 2/2, whereas three images get
        // 0/0, 1/0, 2/0.
        if (s.OCRMode == 1 || s.OCRMode == 2) {
            for (int i = 0; i < paths.size(); ++i)
                pages.push_back(QvhOCRPageObject::initWithImagePath(paths[i], i, 0, s));
        } else if (isPdfPath(paths.first())) {
            const int n = pdfPageCount(paths.first());
            for (int p = 0; p < n; ++p)
                pages.push_back(QvhOCRPageObject::initWithImagePath(paths.first(), p, p, s));
        } else {
            for (int i = 0; i < paths.size(); ++i)
                pages.push_back(QvhOCRPageObject::initWithImagePath(paths[i], i, 0, s));
        }
        // With mode 2 and both languages at 9999 nothing is sent out: the pages go on the list
        // already finished, with no metadata path, and no worker sees them.
        const bool noWorker = s.OCRMode == 2 && s.OCRLang == 9999 && s.searchableOCRLang == 9999;
        for (size_t i = 0; i < pages.size(); ++i) {
            OCRPage& page = pages[i];
            page->bSearchable = true;
            page->bLastObj = i + 1 == pages.size();
            if (noWorker) {
                page->metaInfoPath.clear();
                page->nOCRState = 3;
            }
            // On the list before a worker can have it: a page the worker returns is looked up there.
            {
                std::lock_guard lock(lockPageObjForarrOCR);
                arrOCRPageObjs.push_back(page);
            }
            if (!noWorker) distributePageObjToTask(page);
        }
        return;
    }

    if (strStartFrom == QLatin1String(kModeOsprey)) {
        takeCropInfoFiles(archive->value(QLatin1String(CROPINFO)).toStringList());
        return;
    }

    if (strStartFrom == QLatin1String(kModeDB) || strStartFrom == QLatin1String(kModeDB2)) {
        const QVariantList entries = archive->value(QLatin1String(IMAGEINFOS)).toList();
        const QString firstPath = entries.isEmpty()
                                      ? QString()
                                      : entries.first().toMap().value(QLatin1String(IMAGEPATH)).toString();
        // The first entry is checked before the settings are read, since it decides for the whole
        // message whether the input is a PDF and how many pages it has.
        if (!usablePath(firstPath)) {
            appendOCRError(kErrMissingInput, contentsIndexForDB);
            return;
        }
        const bool firstIsPdf = isPdfPath(firstPath);
        const int pdfPages = firstIsPdf ? pdfPageCount(firstPath) : 0;
        if (firstIsPdf && pdfPages == 0) {
            appendOCRError(kErrPDFNoPages, contentsIndexForDB);
            return;
        }
        const QvhImgOCRSettings s =
            QvhImgOCRSettings::initWithContentOfFile(archive->value(QLatin1String(SETTINGSPATH)).toString());
        if (!s.bInitOK) {
            ++contentsIndexForDB;
            return;
        }
        int counter = 0;
        for (int e = 0; e < entries.size(); ++e) {
            const QVariantMap entry = entries[e].toMap();
            const QString path = entry.value(QLatin1String(IMAGEPATH)).toString();
            // A missing file ends this message: the pages before it stay, one error page follows
            // and the remaining entries are dropped.
            if (!usablePath(path)) {
                appendOCRError(kErrMissingInput, contentsIndexForDB);
                break;
            }
            const QVariantMap ocrInfo = entry.value(QLatin1String(OCRINFO)).toMap();
            const int n = firstIsPdf ? pdfPages : 1;
            // The file index runs on across entries through counter, while the page number within
            // the file is p for a PDF and 0 for an image. The recognition info is keyed from 1, so
            // page 0 looks up "1".
            for (int p = 0; p < n; ++p) {
                OCRPage page = QvhOCRPageObject::initWithImagePath(path, counter + p, firstIsPdf ? p : 0, s);
                page->bSearchable = true;
                page->bLastObj = firstIsPdf ? p + 1 == n : e + 1 == entries.size();
                const QVariantMap info = ocrInfo.value(QString::number(p + 1)).toMap();
                page->layoutResFilePath = info.value(QLatin1String(LAYOUTRES)).toString();
                page->allTextResFilePath = info.value(QLatin1String(ALLTEXTRES)).toString();
                page->nContentsIndex = contentsIndexForDB;
                {
                    std::lock_guard lock(lockPageObjForarrOCR);
                    arrOCRPageObjs.push_back(page);
                }
                distributePageObjToTask(page);
            }
            counter += n;
        }
        ++contentsIndexForDB;
    }
}

// The overhead scanner's confirmed pieces: each crop-information file read back becomes its page
// objects, in file order, on the intake list.
void QvhImgProcessServer::takeCropInfoFiles(const QStringList& paths) {
    if (!scanSettingPlist) return;
    const ScanSettingPlist& s = *scanSettingPlist;
    const int docKind = int(s.u32DocumentMode);
    // The output format of the scan's document kind; a kind outside 1 to 4 has none.
    int fileFormat = 0;
    if (docKind >= 1 && docKind <= 4) fileFormat = s.imageParamForDocType(docKind).uiFileFormat;
    auto side = [&](const ImageInfo& info, const QString& raw) {
        QvhPageInfo p;
        p.nDocType = docKind;
        p.nFileFormat = fileFormat;
        p.outResolution = info.DPI;
        p.rawImagePath = raw;
        p.previewImagePath = info.strPreviewImagePath;
        p.cropImagePath = info.strCropImagePath;
        return p;
    };
    auto newPage = [&](int fileIndex, const QString& cropInfoPath, int pageType) {
        auto page = std::make_shared<QvhImagePageObject>(Side::Server);
        page->nFileIndex = fileIndex;
        page->strCropInfoPath = cropInfoPath;
        page->npageType = pageType;
        page->nMAXProcessNum = maxProcessNum;
        return page;
    };
    // Gathered here and added in one step at the end, so the intake list is not locked while files
    // are read and a reader never sees part of the set.
    std::vector<ImagePage> pages;
    // File numbers start at 1 and advance for pages that are made; an unreadable file or one
    // without images uses no number.
    int counter = 1;
    for (const QString& path : paths) {
        const std::optional<CropInfoPlist> info = CropInfoPlist::initWithContentOfFile(path);
        if (!info) {
            NSLog("QvhImgMonitor crop information unreadable: %s", qPrintable(path));
            continue;
        }
        const uint32_t mode = info->u32CropMode;
        if (mode == 2) {
            if (info->arrBookImageInfo.empty()) continue;
            const BookImageInfo& book = info->arrBookImageInfo.front();
            ImagePage page = newPage(counter++, path, 4);
            page->pageInfoFace = side(book, book.strOrgImagePath);
            pages.push_back(page);
        } else if (mode == 3 || mode == 4) {
            if (info->arrBookImageInfo.size() < 2) continue;
            // If the first entry has position type 1 it is a, otherwise the second entry is. Mode
            // 3 puts a on the face and b on the back, mode 4 the reverse: entries of type 2 then 1
            // in mode 3 give the second as the face.
            const bool firstIsLeft = info->arrBookImageInfo[0].u8ImagePositionType == 1;
            const BookImageInfo& a = info->arrBookImageInfo[firstIsLeft ? 0 : 1];
            const BookImageInfo& b = info->arrBookImageInfo[firstIsLeft ? 1 : 0];
            ImagePage page = newPage(counter++, path, 4);
            page->pageInfoFace = side(mode == 3 ? a : b, (mode == 3 ? a : b).strOrgImagePath);
            page->pageInfoBack = side(mode == 3 ? b : a, (mode == 3 ? b : a).strOrgImagePath);
            pages.push_back(page);
        } else {
            // Cut documents, or any other mode's crop images: one page object per piece.
            std::vector<const MutilCropImageInfo*> pieces;
            if (mode == 5)
                for (const CutImageInfo& cut : info->arrCutImageInfo)
                    pieces.push_back(&cut);
            else
                for (const MutilCropImageInfo& crop : info->arrCropImageInfo)
                    pieces.push_back(&crop);
            const int n = int(pieces.size());
            for (int i = 0; i < n; ++i) {
                // A piece gets a file number of its own: four pieces starting at 3 are numbered 3
                // to 6, and the next page gets 7.
                ImagePage page = newPage(counter + i, path, 8);
                page->nCropCount = uint64_t(n);
                page->nCropIndex = i;
                const MutilCropImageInfo& piece = *pieces[size_t(i)];
                // A piece without a raw image of its own falls back to the original image's path.
                page->pageInfoFace = side(piece, piece.strRawImagePath.isEmpty() ? piece.strOrgImagePath
                                                                                 : piece.strRawImagePath);
                pages.push_back(page);
            }
            counter += n;
        }
    }
    std::lock_guard lock(lockPageObjForarrPre);
    arrPreImgProcessPageObjs.insert(arrPreImgProcessPageObjs.end(), pages.begin(), pages.end());
}

// ---- distribution ----

int QvhImgProcessServer::canRunOCRTaskIndex(const std::vector<std::shared_ptr<QvhImgProcessTask>>& tasks) {
    // Stays -1 when no worker is ready or busy, which the caller takes as nobody to send to.
    int best = -1;
    int load = 99999;
    uint64_t time = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const int state = tasks[i]->state();
        if (state != QvhImgProcessTask::kReady && state != QvhImgProcessTask::kBusy) continue;
        const int rest = tasks[i]->restRunningCount();
        // The lighter load wins, and a tie goes to the worker that was given a page longest ago.
        // With loads 2, 1, 1 and last sends at 5, 9, 7 the third is chosen, provided both ways of
        // counting the load agree.
        if (rest < load || (rest == load && tasks[i]->lastSendTime() < time)) {
            best = int(i);
            // The kept load: pages ever handed to the worker minus those it returned.
            size_t handed = 0;
            {
                std::lock_guard lock(tasks[i]->lockPageObj);
                handed = tasks[i]->arrPageObjs.size();
            }
            load = int(handed) - std::max(0, tasks[i]->currentRunningIndex());
            time = tasks[i]->lastSendTime();
        }
    }
    return best;
}

// True means the page needs no sending any more: it was handed over now, or its state was no
// longer 0 to begin with. False means that no worker took it.
bool QvhImgProcessServer::distributePageObjToTask(const PageRef& page) {
    WriteNSLog("QvhImgMonitor QvhImgProcessServer distributePageObjToTask pageObj's status = %d",
               int(pageState(page)));
    if (pageState(page) != 0) return true;
    // The pause lets the workers' returns settle before the least-loaded one is chosen; with a
    // worker that has nothing to do the choice cannot change, and the page goes at once, also when
    // a worker becomes idle during the pause (a return or a launch check announces it).
    auto idleWorker = [this] {
        for (const auto& t : pool())
            if ((t->state() == QvhImgProcessTask::kReady || t->state() == QvhImgProcessTask::kBusy) &&
                t->restRunningCount() == 0)
                return true;
        return false;
    };
    // At most 50 ms. The extra millisecond below makes up for the cast cutting off fractions: a
    // remaining 0.4 ms would otherwise be a wait of 0 and the loop would spin.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    for (auto now = std::chrono::steady_clock::now(); now < settled && !idleWorker();
         now = std::chrono::steady_clock::now())
        serverWake().waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(settled - now) +
                             std::chrono::milliseconds(1));
    const auto tasks = pool();
    int available = 0;
    for (const auto& t : tasks)
        available += t->state() != QvhImgProcessTask::kEndSent && t->state() != QvhImgProcessTask::kFailed;
    if (nCheckTaskLaunchThreadCount == 0 && available == 0) {
        WriteNSLog("QvhImgMonitor QvhImgProcessServer distributePageObjToTask no avaliable Task");
        return false;
    }
    const int index = canRunOCRTaskIndex(tasks);
    WriteNSLog("QvhImgMonitor QvhImgProcessServer distributePageObjToTask FindTask = %d", index + 1);
    // The pool may hold workers that are neither ready nor busy, so the choice can fail even
    // though some were counted above.
    if (index < 0) return false;
    if (!tasks[size_t(index)]->sendPageObj2Task(page)) return false;

    // Counted afresh: launch checks first, then the pool they add to, so that a worker is never
    // missed between the two.
    const int checks = nCheckTaskLaunchThreadCount;
    int availableNow = 0;
    int idle = 0;
    for (const auto& t : pool()) {
        availableNow += t->state() != QvhImgProcessTask::kEndSent && t->state() != QvhImgProcessTask::kFailed;
        idle += t->state() != QvhImgProcessTask::kFailed && t->restRunningCount() == 0;
    }
    // Two limits apply: workers and pending launches together must be below maxProcessNum, and no
    // new one is started while nProcessConfigNum or more are idle. With a maximum of 4, a
    // configured 1, two busy workers and no launch pending, a third is started.
    if (availableNow + checks < maxProcessNum && idle < nProcessConfigNum) {
        WriteNSLog("QvhImgMonitor QvhImgProcessServer distributePageObjToTask Launch new Task");
        auto task = std::make_shared<QvhImgProcessTask>();
        ++nCheckTaskLaunchThreadCount; // raised before the check's first poll
        task->runQvhImgProc(settingsPath, strStartFrom);
        std::lock_guard lock(threadsMutex_);
        // The start is watched on a thread of its own so that handing out pages does not wait for
        // it; the destructor joins these threads.
        launchThreads_.emplace_back([this, task] { checkTaskLaunch(task); });
    }
    return true;
}

// Runs on a launch thread. A worker that is ready enters the pool before the count is lowered, so
// distributePageObjToTask() sees it as pending or as a member, briefly as both, but at no moment
// as neither. The announcement then wakes a distribution that is pausing for an idle worker.
void QvhImgProcessServer::checkTaskLaunch(std::shared_ptr<QvhImgProcessTask> task) {
    if (task->state() != QvhImgProcessTask::kFailed) task->checkLibraryLoad(workerStartTimeoutMs());
    if (task->state() == QvhImgProcessTask::kReady) {
        std::lock_guard lock(poolMutex_);
        arrOCRProcessTasks_.push_back(task);
    } else {
        // The pool only does not grow: the workers it has go on with the pages.
        NSLog("QvhImgMonitor an added worker did not start: %s", qUtf8Printable(task->startFailure()));
    }
    --nCheckTaskLaunchThreadCount;
    serverWake().announce();
}

// Counts intake pages whose state is not 1; a normal end is held back until the count is 0.
int QvhImgProcessServer::restUnCropPage() {
    std::lock_guard lock(lockPageObjForarrPre);
    int n = 0;
    for (const ImagePage& p : arrPreImgProcessPageObjs)
        n += std::atomic_ref(p->nOCRState).load() != 1;
    return n;
}

// A page returned by a worker is at 3 and still counts here; it leaves the count at 4.
int QvhImgProcessServer::restUnOCRForDBProcessPageCount() {
    std::lock_guard lock(lockPageObjForarrOCR);
    int n = 0;
    for (const PageRef& p : arrOCRPageObjs)
        n += pageState(p) != 4;
    return n;
}

// The two lists are locked one after the other, so the sum is not a picture of one moment and may
// be out of step while a page moves between them.
int QvhImgProcessServer::restUnPDFProcessPageCount() {
    return restUnOCRForDBProcessPageCount() + restUnCropPage();
}

// ---- returned pages ----

namespace {

// Copies what a worker finds out. The raw image path, image parameters and unite order of the
// server's object are left alone, and so is nReceiptType, for which the caller has its own rule.
void copySide(QvhPageInfo& to, const QvhPageInfo& from) {
    to.OCRResult = from.OCRResult;
    to.LayoutResult = from.LayoutResult;
    to.nDocType = from.nDocType;
    to.nFileFormat = from.nFileFormat;
    to.bBlankPage = from.bBlankPage;
    to.nColorMode = from.nColorMode;
    to.cropImagePath = from.cropImagePath;
    to.previewImagePath = from.previewImagePath;
    to.nRotateDir = from.nRotateDir;
    to.bookModelInfo = from.bookModelInfo;
    to.nRemoveStreakError = from.nRemoveStreakError;
    to.titleRes1 = from.titleRes1, to.titleRes2 = from.titleRes2;
    to.titleRes3 = from.titleRes3, to.titleRes4 = from.titleRes4;
    to.dateYearRes = from.dateYearRes, to.dateMonthRes = from.dateMonthRes, to.dateDayRes = from.dateDayRes;
    to.titleCardRes = from.titleCardRes, to.hasTitleCardRes = from.hasTitleCardRes;
    to.titleReceiptRes = from.titleReceiptRes, to.hasTitleReceiptRes = from.hasTitleReceiptRes;
    to.outResolution = from.outResolution;
    to.nOCRLang = from.nOCRLang;
}

} // namespace

// Results come in three forms. The scan, raw and redo modes return a whole page that is matched by
// its numbers; the overhead mode returns one side, matched by position; the rest return a
// recognition page. In each the state is set to 3 after the results, so whoever sees 3 finds them
// complete.
void QvhImgProcessServer::handleReturnPage(const qv::appevents::Event& event) {
    WriteNSLog("QvhImgMonitor QvhImgProcessServer handleReturnPageAppleEvent");
    const QByteArray data = event.parameters.value(kAEParamPageObj).toByteArray();
    if (!data.isEmpty() && imageModes() && strStartFrom != QLatin1String(kModeOsprey)) {
        if (archivedObjectType(data) == 0) {
            if (g_bLogOutEx == 1) NSLog("return_______ObjTypePage");
            ImagePage in = QvhImagePageObject::initWithData(data, Side::Server);
            if (in->bInitDataFlg) {
                WriteNSLog("QvhImgMonitor QvhImgProcessServer handleReturnPageAppleEvent inComing pageObj's "
                           "nID = %d",
                           in->nFileIndex);
                std::lock_guard lock(lockPageObjForarrOCR);
                ImagePage target;
                // After a manual merge the result goes to the last entry of the list, if that is
                // an image page, without comparing numbers.
                if (bManualMerge && !arrOCRPageObjs.empty() &&
                    std::holds_alternative<ImagePage>(arrOCRPageObjs.back())) {
                    target = std::get<ImagePage>(arrOCRPageObjs.back());
                } else {
                    for (const PageRef& ref : arrOCRPageObjs) {
                        if (!std::holds_alternative<ImagePage>(ref)) continue;
                        const ImagePage& p = std::get<ImagePage>(ref);
                        if (p->nFileIndex == in->nFileIndex && p->nImageIndex == in->nImageIndex &&
                            p->nCropCount == in->nCropCount && p->nCropIndex == in->nCropIndex &&
                            p->npageType == in->npageType) {
                            target = p;
                            break;
                        }
                    }
                }
                if (target) {
                    if (target->nProcErr == 0) target->nProcErr = in->nProcErr;
                    target->resolution = in->resolution;
                    if (in->pKelvaDigPos) target->pKelvaDigPos = in->pKelvaDigPos;
                    if (in->pageInfoFace) {
                        if (!target->pageInfoFace) target->pageInfoFace = QvhPageInfo();
                        // Read before copySide() overwrites it: the receipt type is taken over
                        // unless the page was already marked blank.
                        const bool wasBlank = target->pageInfoFace->bBlankPage;
                        // A carrier sheet's first half is shown with its own trimmed preview while it
                        // waits for its second half.
                        const QString heldPreview =
                            target->nWaitState == 1 ? target->pageInfoFace->previewImagePath : QString();
                        copySide(*target->pageInfoFace, *in->pageInfoFace);
                        if (!heldPreview.isEmpty()) target->pageInfoFace->previewImagePath = heldPreview;
                        if (!wasBlank && in->pageInfoFace->nReceiptType != 0)
                            target->pageInfoFace->nReceiptType = in->pageInfoFace->nReceiptType;
                    }
                    if (in->pageInfoBack) {
                        // A back that did not exist starts as a copy of the face, so the fields
                        // copySide() leaves out, such as the raw image path, have the face's
                        // values.
                        if (!target->pageInfoBack) target->pageInfoBack = target->pageInfoFace;
                        copySide(*target->pageInfoBack, *in->pageInfoBack);
                        // The face's receipt type comes first: face 1 and back 2 give 1 on both
                        // sides, face 0 and back 2 give 2 on both. A blank back contributes none.
                        if (target->pageInfoFace && target->pageInfoFace->nReceiptType != 0) {
                            target->pageInfoBack->nReceiptType = target->pageInfoFace->nReceiptType;
                        } else if (!in->pageInfoBack->bBlankPage && in->pageInfoBack->nReceiptType != 0) {
                            target->pageInfoBack->nReceiptType = in->pageInfoBack->nReceiptType;
                            if (target->pageInfoFace)
                                target->pageInfoFace->nReceiptType = in->pageInfoBack->nReceiptType;
                        }
                    }
                    target->titleFilePath = in->titleFilePath;
                    target->nCountForTogetherPage += 1;
                    target->nFrontPlacement = in->nFrontPlacement;
                    target->nManualRotation = in->nManualRotation;
                    target->nProcessTime = in->nProcessTime;
                    std::atomic_ref(target->nOCRState).store(3);
                }
            }
        }
    } else if (!data.isEmpty() && strStartFrom == QLatin1String(kModeOsprey)) {
        if (g_bLogOutEx == 1) NSLog("return_______CropInfoOCR");
        OCRPage in = QvhOCRPageObject::initWithData(data);
        // The worker's own object of this side is done (never under the processed-list lock, which
        // a worker's lock may already hold).
        for (const auto& task :
             in->bInitDataFlg ? pool() : std::vector<std::shared_ptr<QvhImgProcessTask>>{}) {
            std::lock_guard taskLock(task->lockPageObj);
            for (const PageRef& ref : task->arrPageObjs) {
                if (!std::holds_alternative<OCRPage>(ref)) continue;
                const OCRPage& p = std::get<OCRPage>(ref);
                if (p->nContentsIndex == in->nContentsIndex && p->nFileIndex == in->nFileIndex)
                    std::atomic_ref(p->nOCRState).store(3);
            }
        }
        if (in->bInitDataFlg) {
            std::lock_guard lock(lockPageObjForarrOCR);
            // The contents index is the page's place on the list counted from 1: index 3 is slot
            // 2. The list must therefore keep its order while sides are out.
            const int position = in->nContentsIndex - 1;
            ImagePage target;
            if (position >= 0 && size_t(position) < arrOCRPageObjs.size() &&
                std::holds_alternative<ImagePage>(arrOCRPageObjs[size_t(position)]))
                target = std::get<ImagePage>(arrOCRPageObjs[size_t(position)]);
            std::optional<QvhPageInfo>* side = nullptr;
            if (target) side = in->nFileIndex == 1 ? &target->pageInfoFace : &target->pageInfoBack;
            // Number 1 is the face, any other the back. For a two-sided page the first return
            // raises nCountForTogetherPage from 0 to 1 and the second sets state 3; a page without
            // a back is finished at once.
            if (side != nullptr && side->has_value()) {
                if (target->nProcErr == 0) target->nProcErr = in->nProcErr;
                QvhPageInfo& info = **side;
                if (in->nFileIndex == 1) target->titleFilePath = in->metaInfoPath;
                if (info.nDocType == 1) {
                    info.titleRes1 = in->titleRes1, info.titleRes2 = in->titleRes2;
                    info.titleRes3 = in->titleRes3, info.titleRes4 = in->titleRes4;
                    info.dateYearRes = in->dateYearRes, info.dateMonthRes = in->dateMonthRes,
                    info.dateDayRes = in->dateDayRes;
                    info.OCRResult = in->titleInfoPath;
                    info.LayoutResult = in->layoutInfoPath;
                } else if (target->pageInfoFace &&
                           (target->pageInfoFace->nDocType == 2 || target->pageInfoFace->nDocType == 3)) {
                    info.OCRResult = in->titleInfoPath;
                }
                // A two-sided page is done once both sides are back.
                if (target->pageInfoBack && target->nCountForTogetherPage == 0)
                    target->nCountForTogetherPage += 1;
                else
                    std::atomic_ref(target->nOCRState).store(3);
            }
        }
    } else if (!data.isEmpty() && !imageModes()) {
        if (g_bLogOutEx == 1) NSLog("return_______Meta");
        OCRPage in = QvhOCRPageObject::initWithData(data);
        if (in->bInitDataFlg) {
            std::lock_guard lock(lockPageObjForarrOCR);
            for (const PageRef& ref : arrOCRPageObjs) {
                if (!std::holds_alternative<OCRPage>(ref)) continue;
                const OCRPage& p = std::get<OCRPage>(ref);
                // Both numbers are needed, because in the database modes the file index starts
                // again at 0 with a new contents index.
                if (p->nFileIndex != in->nFileIndex || p->nContentsIndex != in->nContentsIndex) continue;
                p->nProcessTime = in->nProcessTime;
                p->nProcErr = in->nProcErr;
                p->nLang = in->nLang;
                p->titleInfoPath = in->titleInfoPath;
                p->metaInfoPath = in->metaInfoPath;
                p->dateYearRes = in->dateYearRes, p->dateMonthRes = in->dateMonthRes,
                p->dateDayRes = in->dateDayRes;
                p->DocTypeStatus = in->DocTypeStatus;
                std::atomic_ref(p->nOCRState).store(3);
                break;
            }
        }
    }
    // The sender is credited whether or not its data could be read or matched a page, or its load
    // would stay too high and fewer pages would go to it.
    for (const auto& task : pool())
        if (task->taskProcessID() == event.senderPid) task->returnedOne();
}

// ---- pool ----

// A start that failed for a cause that may pass is made again after a pause that doubles from the
// first to the longest.
namespace {
// The pauses run 100, 200, 400, 800, 1600 and then 2000 ms each time.
constexpr int kFirstRestartPauseMs = 100;
constexpr int kLongestRestartPauseMs = 2000;
} // namespace

// Blocks until the worker is ready or given up, and is used both for the first start and for a
// restart from taskEnded(). With a timeout of 60 seconds the attempts together have 120.
bool QvhImgProcessServer::startWorker(const std::shared_ptr<QvhImgProcessTask>& task) {
    const int timeout = workerStartTimeoutMs();
    // The starts of one worker share twice the time one worker has to answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * timeout);
    int pauseMs = kFirstRestartPauseMs;
    for (int attempt = 1;; ++attempt) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        task->runQvhImgProc(settingsPath, strStartFrom);
        // An attempt late in the period gets just the time left, but at least 1 ms; an early one
        // gets the single timeout.
        if (task->state() != QvhImgProcessTask::kFailed)
            task->checkLibraryLoad(int(std::clamp<int64_t>(left.count(), 1, timeout)));
        if (task->state() == QvhImgProcessTask::kReady) {
            if (attempt > 1) NSLog("QvhImgMonitor the worker started at attempt %d", attempt);
            return true;
        }
        const QString reason = task->startFailure();
        NSLog("QvhImgMonitor a worker did not start (attempt %d): %s", attempt, qUtf8Printable(reason));
        if (!task->startFailureMayPass() || nEndFlag == kEndCancel) return false;
        if (std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs) >= deadline) {
            NSLog("QvhImgMonitor no further worker start: its bound of %d ms has passed", 2 * timeout);
            return false;
        }
        NSLog("QvhImgMonitor the worker is started again in %d ms", pauseMs);
        // The pause ends early when the job is cancelled, and no further attempt is made.
        if (serverWake().waitUntil(std::chrono::milliseconds(pauseMs),
                                   [this] { return nEndFlag == kEndCancel; }))
            return false;
        pauseMs = std::min(2 * pauseMs, kLongestRestartPauseMs);
    }
}

// The workers are started one after another. One that fails is left out, and the job goes on with
// the others; an empty pool alone is a failure, with the last start's reason in the log.
bool QvhImgProcessServer::launchTaskProcess() {
    WriteNSLog("QvhImgMonitor QvhImgProcessServer launchTaskProcess");
    QString reason;
    for (int i = 0; i < nProcessConfigNum; ++i) {
        auto task = std::make_shared<QvhImgProcessTask>();
        if (!startWorker(task)) {
            reason = task->startFailure();
            continue;
        }
        std::lock_guard lock(poolMutex_);
        arrOCRProcessTasks_.push_back(task);
    }
    if (pool().empty()) {
        sendEndInfoToParent({{LASTPAGE, false}, {ENDSTATUS, int(kErrNoWorker)}});
        NSLog("QvhImgMonitor QvhImgProcessServer launchTaskProcess Failed: %s", qUtf8Printable(reason));
        return false;
    }
    WriteNSLog("QvhImgMonitor QvhImgProcessServer launchTaskProcess success");
    return true;
}

namespace {
// The first of the system's interface languages is compared by prefix, so en-GB gives 10. Both
// Chinese entries need the script in the name: zh-CN matches nothing and gives 0.
int currentOSLanguageID() {
    static const std::pair<const char*, int> table[] = {
        {"en", 10},  {"ja", 1},   {"fr", 12},     {"de", 11},     {"es", 14},  {"it", 13},  {"pt", 15},
        {"ru", 16},  {"ko", 4},   {"zh-Hans", 2}, {"zh-Hant", 3}, {"tr", 17},  {"ar", 100}, {"id", 200},
        {"th", 201}, {"vi", 202}, {"cs", 300},    {"da", 301},    {"nl", 302}, {"fi", 304}, {"el", 305},
        {"hu", 306}, {"no", 307}, {"nb", 307},    {"nn", 307},    {"pl", 308}, {"ro", 309}, {"sv", 310}};
    const QStringList languages = QLocale::system().uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.first();
    for (const auto& [prefix, id] : table)
        if (first.startsWith(QLatin1String(prefix))) return id;
    return 0;
}
} // namespace

// Sends a sample page through a worker, once with language id 10 and perhaps once with the
// system's language. The sample does not go on the processed list, and its contents index is
// negative: in the overhead mode -2 gives position -3, which handleReturnPage() ignores.
void QvhImgProcessServer::sendFirstOcrPageToProc() {
    const QString sample = QString::fromStdString(qv::paths::resourceDir("QvhImgMonitor")) +
                           QStringLiteral("/QuvindraSample_A4.jpg");
    QvhImgOCRSettings s;
    s.OCRMode = 0;
    s.searchableOCRLang = s.OCRLang = s.localeInfo = 10;
    s.Resolution = 200;
    GetTempFolder(&s.workingPath);
    auto warmUp = [&](int contentsIndex) {
        OCRPage page = QvhOCRPageObject::initWithImagePath(sample, 0, 0, s);
        page->nContentsIndex = contentsIndex;
        distributePageObjToTask(page);
        const auto tasks = pool();
        if (tasks.empty()) return;
        std::lock_guard lock(tasks.front()->lockPageObj);
        // Drops the sample so that taskEnded() does not send it again. Everything on this worker's
        // list goes, so no real page may have been given to it yet.
        tasks.front()->arrPageObjs.clear();
    };
    warmUp(-2);
    const int id = currentOSLanguageID();
    // Ids 1 to 16 other than 10, which was done above, get a second run; Turkish with 17 or Thai
    // with 201 does not.
    if (id >= 1 && id <= 16 && id != 10) {
        loadOCRHandleModule();
        const bool installed = isLanguagePackInstall(id);
        releaseOCRHandle();
        if (installed) {
            s.searchableOCRLang = s.OCRLang = s.localeInfo = id;
            warmUp(-1);
        }
    }
}

void QvhImgProcessServer::checkParentAndTaskExist() {
    WriteNSLog("QvhImgMonitor QvhImgProcessServer checkParentAndTaskExist Begin");
    bCheckParentAndTaskExistThreadEnd = false;
    ProcessHandle parent(parentPID);
    // Without a valid handle the process is looked up by its number; a lookup that fails counts as
    // the parent still being there.
    auto missing = [&] {
        if (parent.valid()) return !parent.isRunning();
        bool exists = true;
        return CheckAppIsExist(parentPID, &exists) == 0 && !exists;
    };
    bool parentGone = false;
    while (!bQuitCheckParentAndTaskExistThread) {
        // Two checks in a row and a third half a second later must agree before the parent counts
        // as gone. parentGone then keeps the cancellation from being made again in later rounds.
        if (!parentGone && missing() && missing()) {
            sleepMs(500);
            if (missing()) {
                sleepMs(500);
                parentGone = true;
                if (delegate != nullptr) {
                    delegate->setBNeedDeleteFile(true);
                    delegate->RequireMonitorEndwithEndFlag(kEndCancel);
                }
                NSLog(
                    "QvhImgMonitor QvhImgProcessServer checkParentAndTaskExist Server's Parent is not exist, "
                    "err = %d,exit",
                    0);
            }
        }
        // The round's wait ends early only when the rounds end: the server waits for this thread
        // before it can end.
        serverWake().waitUntil(std::chrono::milliseconds(500),
                               [this] { return bQuitCheckParentAndTaskExistThread.load(); });
        // Ended workers are looked for in every round, about twice a second if no restart is
        // needed, also after the parent has gone, until quitWatch() is called.
        taskEnded();
    }
    while (nCheckTaskLaunchThreadCount > 0)
        sleepMs(50);
    WriteNSLog("QvhImgMonitor QvhImgProcessServer checkParentAndTaskExist Server exit");
    bCheckParentAndTaskExistThreadEnd = true;
}

void QvhImgProcessServer::quitWatch() {
    // The flag is set first, as a waiter woken before that would see it unset and go back to
    // waiting.
    bQuitCheckParentAndTaskExistThread = true;
    serverWake().announce();
}

// A confirmed overhead page whose side a worker gave up ends with the side's error: its workers'
// objects are separate from it.
void QvhImgProcessServer::giveUpRecognisedPages(const std::vector<PageRef>& givenUp) {
    if (strStartFrom != QLatin1String(kModeOsprey)) return;
    std::lock_guard lock(lockPageObjForarrOCR);
    for (const PageRef& ref : givenUp) {
        if (!std::holds_alternative<OCRPage>(ref)) continue;
        // The position is found as in handleReturnPage(), from an index counted from 1; a negative
        // or too large one is passed over.
        const int position = std::get<OCRPage>(ref)->nContentsIndex - 1;
        if (position < 0 || size_t(position) >= arrOCRPageObjs.size() ||
            !std::holds_alternative<ImagePage>(arrOCRPageObjs[size_t(position)]))
            continue;
        const ImagePage& target = std::get<ImagePage>(arrOCRPageObjs[size_t(position)]);
        if (target->nProcErr == 0) target->nProcErr = kErrPageGivenUp;
        std::atomic_ref(target->nOCRState).store(3);
    }
}

// Goes through the workers whose process no longer runs, newest first, and either retires them or
// starts them again with their open pages. A restart blocks the calling watch thread, so its next
// parent check waits for it.
void QvhImgProcessServer::taskEnded() {
    const auto tasks = pool();
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        const std::shared_ptr<QvhImgProcessTask>& task = *it;
        if (task->isRunning()) continue;
        const int state = task->state();
        // There is no restart on cancellation, or if the worker had been told to end and owed
        // nothing. It is marked failed so that later choices leave it out.
        if (state == QvhImgProcessTask::kFailed || nEndFlag == kEndCancel ||
            (state == QvhImgProcessTask::kEndSent && task->restRunningCount() == 0)) {
            if (state != QvhImgProcessTask::kFailed) task->setState(QvhImgProcessTask::kFailed);
            continue;
        }
        WriteNSLog("QvhImgMonitor taskEnded, QvhImgProcessTask count = %d", int(tasks.size()));
        NSLog("QvhImgMonitor QvhImgProcessServer taskEnded TaskRelaunch");
        startWorker(task);
        std::vector<PageRef> resend;
        std::vector<PageRef> givenUp;
        bool relaunchFailed = false;
        {
            // The worker's lock is taken before the list lock; code that takes both the other way
            // round could deadlock with this.
            std::lock_guard lock(task->lockPageObj);
            if (task->state() == QvhImgProcessTask::kFailed) {
                std::lock_guard listLock(lockPageObjForarrOCR); // results are read under this lock
                for (const PageRef& p : task->arrPageObjs) {
                    if (pageState(p) <= 3) {
                        pageError(p) = kErrPageGivenUp;
                        if (pageState(p) != 3) givenUp.push_back(p);
                        pageState(p) = 3;
                    }
                }
                NSLog("QvhImgMonitor QvhImgProcessServer taskEnded TaskRelaunch Failed remove task");
                relaunchFailed = true;
            }
            // The first page still at state 2 is the one that counts a retry, the others behind it
            // do not. With A, B and C open, the first loss sends all three again; at the second,
            // if A is still open, A is given up and B and C go out once more.
            bool first = !relaunchFailed;
            for (const PageRef& p : relaunchFailed ? std::vector<PageRef>{} : task->arrPageObjs) {
                if (pageState(p) != 2) continue;
                if (first) {
                    first = false;
                    if (++pageRetries(p) >= 2) {
                        std::lock_guard listLock(lockPageObjForarrOCR);
                        pageError(p) = kErrPageGivenUp;
                        pageState(p) = 3;
                        givenUp.push_back(p);
                        NSLog("QvhImgMonitor QvhImgProcessTask sendPageObj2Task pageObj.nRetryCounts == %d",
                              int(pageRetries(p)));
                        continue;
                    }
                }
                resend.push_back(p);
            }
        }
        giveUpRecognisedPages(givenUp);
        if (relaunchFailed) continue;
        for (const PageRef& p : resend) {
            pageState(p) = 0; // the send marks it 2 again
            // Back to 2 if the send fails, so that a later round of taskEnded() still counts the
            // page as open.
            if (!task->sendPageObj2Task(p)) pageState(p) = 2;
        }
        // The new process has not heard that the end was asked for; it is told after its pages.
        if (task->endFlag() != 0) task->sendEndFlagToTask(task->endFlag());
    }
}

// ---- end ----

void QvhImgProcessServer::RequireServerEndwithEndFlag(int flag) {
    // The flag can only rise. If another thread changes it in between, the failed exchange reloads
    // current and the comparison is made again, so a lower flag cannot replace a higher one.
    int current = nEndFlag;
    while (flag > current && !nEndFlag.compare_exchange_weak(current, flag)) {
    }
    serverWake().announce();
}

// Can be asked repeatedly: it returns false at the first condition not met, and passes the end
// flag to the workers in every call that gets that far. A normal end waits for the intake list to
// be worked off; other end flags do not.
bool QvhImgProcessServer::checkCanServerEnd() {
    const int flag = nEndFlag;
    if (flag == kEndRunning || nCheckTaskLaunchThreadCount > 0) return false;
    if (flag == kEndNormal && restUnCropPage() > 0) return false;
    const auto tasks = pool();
    for (const auto& task : tasks)
        task->RequireTaskEndwithEndFlag(flag);
    // That thread restarts workers and waits for pending launches, so the pool is not settled
    // until it has ended.
    if (!bCheckParentAndTaskExistThreadEnd) return false;
    if (imageModes()) {
        if (!bDoImageProcessThreadEnd || !bQvhImgProcessThreadEnd || !bGetPageObjThreadEnd) return false;
    } else if (!bOCRForDBThreadEnd) {
        return false;
    }
    for (const auto& task : tasks)
        if (!task->checkCanTaskEnd()) return false;
    // The final message must have been reported: delivered, or failed (the requester may be gone).
    return lastMessage != LastMessage::Pending;
}

// ---- reports ----

void QvhImgProcessServer::setLastXPCResult(bool delivered) {
    // A failed delivery ends the wait in checkCanServerEnd() just as a successful one does.
    lastMessage = delivered ? LastMessage::Delivered : LastMessage::Failed;
}

void QvhImgProcessServer::sendToParent(const char* eventId, const char* payloadKey,
                                       const std::optional<QVariantMap>& payload, bool lastMessage) {
    if (delegate == nullptr || strParentAppName.isEmpty()) return;
    QVariantMap message{{QLatin1String(kEventClassKey), QLatin1String(kEventClassSmec)},
                        {QLatin1String(kEventIDKey), QLatin1String(eventId)}};
    if (payload) message.insert(QLatin1String(payloadKey), archiveDictionary(*payload));
    delegate->sendImgProcEndToParent(message, strParentAppName, lastMessage);
}

void QvhImgProcessServer::sendEndInfoToParent(const QVariantMap& info) {
    QVariantMap out;
    bool last = false;
    // Keys that are missing from info stay missing, rather than being sent with a default.
    auto copy = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (info.contains(QLatin1String(key)))
                out.insert(QLatin1String(key), info.value(QLatin1String(key)));
    };
    if (imageModes()) {
        if (g_bLogOutEx == 1) NSLog("sendEndInfoToParent-----Deveice");
        const bool lastPage = qv::plist::variantAsBool(info.value(QLatin1String(LASTPAGE))).value_or(false);
        const int status = intValue(info, ENDSTATUS);
        // Two good pages followed by the last-page message report 2. An error after them also
        // reports 2, or 3 if it comes with a result path, and is final as well.
        if (lastPage) {
            out.insert(QLatin1String(SENDCONTENTCOUNT), int(totalContentCount));
            last = true;
        } else if (status != 0) {
            if (info.contains(QLatin1String(PAGERESULTPATH))) ++totalContentCount;
            out.insert(QLatin1String(SENDCONTENTCOUNT), int(totalContentCount));
            last = true;
        } else {
            ++totalContentCount;
        }
        copy({LASTPAGE, ENDSTATUS, PAGERESULTPATH});
    } else if (strStartFrom == QLatin1String(kModeDazuNoRaw)) {
        // Without settings the mode is -1, no key is copied, and an empty report still goes out as
        // the last message.
        const int mode = OCRSettings ? OCRSettings->OCRMode : -1;
        if (mode == 0) copy({ENDSTATUS, LANG, TITLEFILE, TEXTFILE});
        if (mode == 1 || mode == 2) copy({ENDSTATUS, LANG, METAFILE});
        if (mode == 2) copy({RECEIPTTYPE});
        last = true;
    } else {
        // Here the mode comes with the report itself, and no report is marked as the last one.
        const int mode = intValue(info, OCRMODE, -1);
        if (mode == 0) copy({ENDSTATUS, LANG, TITLEFILE, TEXTFILE, OCRFILE, SEARCHABLEPDFFILE});
        if (mode == 1 || mode == 2) copy({ENDSTATUS, LANG, METAFILE, SEARCHABLEPDFFILE});
        if (mode == 2) copy({RECEIPTTYPE});
    }
    sendToParent(kEvtEndInfo, kKeyEndInfo, out, last);
}

void QvhImgProcessServer::sendProcessCountToDazu() {
    if (strStartFrom != QLatin1String(kModeDazuRaw) && strStartFrom != QLatin1String(kModeDazuNoRaw) &&
        strStartFrom != QLatin1String(kModeRedo))
        return;
    sendToParent(kEvtProcessCount, nullptr, std::nullopt, false);
}

void QvhImgProcessServer::sendOnePageOK(int fileIndex, bool pageCountDontAdd, int a3MergeResult,
                                        bool manualMerge) {
    if (strStartFrom != QLatin1String(kModeScan)) return;
    sendToParent(kEvtOnePageOK, kKeyOnePage,
                 QVariantMap{{FILEINDEX, fileIndex},
                             {PAPERCOUNTDONTADD, pageCountDontAdd},
                             {A3AUTOMERGERESULT, a3MergeResult},
                             {ISMANUALMERGE, manualMerge}},
                 false);
}

void QvhImgProcessServer::sendScanStatusUpdate(int pageCount, int paperCount, const QString& frontPath,
                                               const QString& backPath, bool noShowImage) {
    if (strStartFrom != QLatin1String(kModeScan)) return;
    // One running notice id for the whole process.
    static std::atomic<int> noticeId{0};
    // Null paths are sent as empty strings, so the receiver finds a non-null string under both
    // keys.
    sendToParent(kEvtScanStatus, kKeyScanStatus,
                 QVariantMap{{NOTICEID, noticeId++},
                             {PAGECOUNT, pageCount},
                             {PAPERCOUNT, paperCount},
                             {NOSHOWIMAGE, noShowImage},
                             {PREIMGFRONTPATH, frontPath.isNull() ? QString("") : frontPath},
                             {PREIMGBACKPATH, backPath.isNull() ? QString("") : backPath}},
                 false);
}

void QvhImgProcessServer::sendPreviewInfoToParent(int count, bool multiCropOver) {
    if (g_bLogOutEx == 1) NSLog("sendPreviewInfoToParent-----Deveice");
    sendToParent(kEvtPreview, kKeyPreview,
                 QVariantMap{{ALLWHITE, count == 0}, {MULTICROPOVER, multiCropOver}}, false);
}

void QvhImgProcessServer::sendCropInfoToParent(const QStringList& cropInfoPaths, int endStatus) {
    if (g_bLogOutEx == 1) {
        NSLog("sendCropInfoToParent-----Deveice");
        NSLog("endStatus = %d,%s", endStatus, qPrintable(cropInfoPaths.join(u',')));
    }
    // Marked as the final message, unlike the preview and status events.
    sendToParent(kEvtCropInfo, kKeyCropInfo, QVariantMap{{CROPINFO, cropInfoPaths}, {ENDSTATUS, endStatus}},
                 true);
}

void QvhImgProcessServer::sendPasswordRequestMsg() {
    sendToParent(kEvtPasswordRequest, nullptr, std::nullopt, false);
}

// ---- control events ----

void QvhImgProcessServer::handleMultiFeed(const QVariantMap& message) {
    const std::optional<QVariantMap> m =
        unarchiveDictionary(message.value(QLatin1String(kKeyMultiFeed)).toByteArray());
    if (!m) return;
    const int fileIndex = intValue(*m, FILEINDEX);
    const int pageIndex = intValue(*m, PAGEINDEX);
    const bool keep = qv::plist::variantAsBool(m->value(QLatin1String(SAVEMFEED))).value_or(false);
    if (g_bLogOutEx == 1) NSLog("QvhImgMonitor handleMultiFeed--------%d", int(keep));
    std::lock_guard lock(lockPageObjForarrOCR);
    for (const PageRef& ref : arrOCRPageObjs) {
        if (!std::holds_alternative<ImagePage>(ref)) continue;
        const ImagePage& p = std::get<ImagePage>(ref);
        // There is no stop at the first match: pieces cut from one image share both numbers, and
        // the answer applies to them all.
        if (p->nFileIndex == fileIndex && p->nImageIndex == pageIndex) p->nSaveMFeed = keep ? 1 : 0;
    }
}

void QvhImgProcessServer::handleBackImageSkip(const QVariantMap&) {
    bBackImageSkip = true;
    if (g_bLogOutEx == 1) NSLog("QvhImgMonitor handleBackImageSkip");
}

void QvhImgProcessServer::handleManualMerge(const QVariantMap& message) {
    if (g_bLogOutEx == 1) NSLog("QvhImgMonitor handleManualMerge start");
    const std::optional<QVariantMap> m =
        unarchiveDictionary(message.value(QLatin1String(kKeyManualMerge)).toByteArray());
    if (!m) {
        NSLog("QvhImgMonitor handleManualMerge No dataPageValue");
        return;
    }
    // A missing key reads as -1 and ends the call like an explicit -1.
    const int placement = intValue(*m, FORCEA3AUTOMERGE, -1);
    if (placement == -1) {
        NSLog("QvhImgMonitor handleManualMerge No Need Merge");
        return;
    }
    const int rotation = intValue(*m, ROTATION, 0);
    // Rotation 0 is refused, and so is a message without the key, since it reads as 0.
    if (rotation != -1 && rotation != 1 && rotation != 2 && rotation != 3) {
        NSLog("QvhImgMonitor handleManualMerge Rotation Error");
        return;
    }
    // From here on handleReturnPage() gives returned image pages to the last list entry.
    bManualMerge = true;
    ImagePage source;
    {
        std::lock_guard lock(lockPageObjForarrOCR);
        // The newest page with both sides cropped is the source. If there is none, the list's
        // first entry is used, provided it is an image page.
        for (auto it = arrOCRPageObjs.rbegin(); it != arrOCRPageObjs.rend() && !source; ++it) {
            if (!std::holds_alternative<ImagePage>(*it)) continue;
            const ImagePage& p = std::get<ImagePage>(*it);
            if (p->pageInfoFace && p->pageInfoBack && !p->pageInfoFace->cropImagePath.isEmpty() &&
                !p->pageInfoBack->cropImagePath.isEmpty())
                source = p;
        }
        if (!source && !arrOCRPageObjs.empty() && std::holds_alternative<ImagePage>(arrOCRPageObjs.front()))
            source = std::get<ImagePage>(arrOCRPageObjs.front());
    }
    if (!source) return;
    // A new object with the scan's own data and none of the results, so the merge starts from the
    // raw images again. It goes on the intake list, not straight to a worker.
    auto page = std::make_shared<QvhImagePageObject>(Side::Server);
    page->nFileIndex = source->nFileIndex;
    page->nImageIndex = source->nImageIndex;
    page->bUniteImage = source->bUniteImage;
    page->bIsA6CS = source->bIsA6CS;
    page->nCSTypeFace = source->nCSTypeFace;
    page->nCSTypeBack = source->nCSTypeBack;
    page->nReadingMethod = source->nReadingMethod;
    page->resolution = source->resolution;
    page->nSeparationMode = source->nSeparationMode;
    page->bSeparationModeUnit = source->bSeparationModeUnit;
    page->npageType = source->npageType;
    page->bMultiFeedForAutoMerge = source->bMultiFeedForAutoMerge;
    page->bMultiFeed = source->bMultiFeed;
    page->nDevError = source->nDevError;
    page->nMAXProcessNum = source->nMAXProcessNum;
    auto side = [](const QvhPageInfo& from, bool front) {
        QvhPageInfo info;
        info.rawImagePath = from.rawImagePath;
        // The unite order is carried for the face alone; the back keeps its default.
        if (front) info.nA3UniteOrder = from.nA3UniteOrder;
        info.npaperLength = from.npaperLength;
        info.dictImageParams = from.dictImageParams;
        info.hasImageParams = from.hasImageParams;
        info.nDocType = from.nDocType;
        return info;
    };
    if (source->pageInfoFace) page->pageInfoFace = side(*source->pageInfoFace, true);
    if (source->pageInfoBack) page->pageInfoBack = side(*source->pageInfoBack, false);
    page->nFrontPlacement = placement;
    page->nManualRotation = rotation;
    std::lock_guard lock(lockPageObjForarrPre);
    arrPreImgProcessPageObjs.push_back(page);
}

void QvhImgProcessServer::handlePasswordSettingResult(const QVariantMap& message) {
    if (g_bLogOutEx == 1) NSLog("QvhImgMonitor handlePasswordSettingResult");
    if (!scanSettingPlist) return;
    const std::optional<QVariantMap> m =
        unarchiveDictionary(message.value(QLatin1String(kKeyPassword)).toByteArray());
    const QString hex = m ? m->value(QLatin1String(PASSWORD)).toString() : QString();
    // An empty answer is stored as a present but empty password, which is different from the
    // absent one that a failed decipherment leaves below.
    if (hex.isEmpty()) {
        scanSettingPlist->setStrPassword(QString());
        return;
    }
    // A password that does not decipher is no password given: the job must not go on unprotected
    // as if it had one, so it is kept absent and the output reports the failure.
    const std::optional<QString> password = openStoredPassword(hex, storedPasswordKey());
    if (!password) bPasswordAnswerFailed = true;
    scanSettingPlist->setStrPassword(password);
}

} // namespace qvh
