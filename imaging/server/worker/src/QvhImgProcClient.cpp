/*
 * Runs a worker that takes pages from the server which started it, processes them one at a time
 * and sends each back. Event handlers put pages into a locked queue, a run thread works from its
 * front, and a second thread watches whether the parent still lives. The end flag ties them
 * together: a normal end lets the queue drain, a cancel stops the run between pages. While a
 * delegate is set, end requests go to it instead of straight into the flag. Each wait is on the
 * shared server wake, so a change that should be noticed at once has to be announced there.
 */
#include "QvhImgProcClient.h"

#include "ImageOutput.h"
#include "ImageParamAssembly.h"
#include "OnePagePipeline.h"
#include "RecognitionReuse.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/OCRResultFile.h"
#include "qvh/ServerUtils.h"
#include "qvh/StateWake.h"

#include "qv/appevents/AppEvents.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace ae = qv::appevents;

namespace qvh {
namespace {

constexpr int kReturnTimeoutMs = 10000;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Decides both which page object an incoming event is decoded into and which run loop is started.
// The two must agree, since the image loop takes exactly that type out of the variant.
bool isImageKind(const QString& kind) {
    return kind == QLatin1String(kModeScan) || kind == QLatin1String(kModeDazuRaw) ||
           kind == QLatin1String(kModeRedo);
}

// A saved document or card side's recognition, kept for the recognition of the stored page: only a
// result read on the page as it is saved (no turn recorded in it), which is also the one its text
// layer is made from. It is kept under the language its text was read in, `textLang`, and, when the
// scan left that language to the engine, under the automatic choice too.
void keepForStoredPage(const PipelineSide& out, int docType, const ImageParam& block, int textLang,
                       const QString& saved, const QC_OCRPACK_INFO& packs) {
    // The type counts from 1 here, so only documents and cards pass; receipts and photos are not
    // kept.
    if (docType != 1 && docType != 2) return;
    _OcrPageResults results{};
    // The result is parsed only to learn its rotation and is freed at once. What is kept below is
    // the file's raw content, and an unreadable or empty file keeps nothing.
    if (loadOCRResultFile(out.ocrResultPath, &results) != 0) return;
    const bool upright = results.rotation == 0;
    freeOCRResult(&results);
    if (!upright) return;
    QFile file(out.ocrResultPath);
    KeptRecognition kept;
    if (!file.open(QIODevice::ReadOnly) || (kept.ocrResult = file.readAll()).isEmpty()) return;
    kept.titles = out.titles;
    kept.year = out.year, kept.month = out.month, kept.day = out.day;
    kept.language = out.language;
    // The digest is taken from the saved file, not from the pipeline's output, so the key belongs
    // to the page as stored.
    const QByteArray image = pageImageDigest(saved, 0, QString());
    keepRecognition(recognitionKey({docType - 1, block.iOCRLang, textLang, 0}, packs, image), kept);
    if (block.uiSearchableOCRLang == kAutomaticLanguage && textLang != kAutomaticLanguage)
        keepRecognition(recognitionKey({docType - 1, block.iOCRLang, kAutomaticLanguage, 0}, packs, image),
                        kept);
}

} // namespace

// An early return leaves the object without handlers or threads, and initOK_ is set only at the
// very end. The destructor copes with such a half-built object because it joins only joinable
// threads.
QvhImgProcClient::QvhImgProcClient(const QStringList& arguments) {
    // Read once and kept, because getppid() names another process after the parent has died. The
    // sender checks and the parent watch both rely on this value.
    parentPid_ = ::getppid();
    startFrom_ = arguments.value(1);
    const QString path = arguments.value(2);
    const bool db = startFrom_ == QLatin1String(kModeDB) || startFrom_ == QLatin1String(kModeDB2);
    const bool needsSettings = isImageKind(startFrom_) || startFrom_ == QLatin1String(kModeOsprey);

    if (needsSettings) {
        scanSettings_ = ScanSettingPlist::initWithContentOfFile(path, SettingsReader::Worker);
        if (!scanSettings_->bInitOK) return;
    } else if (db || startFrom_ == QLatin1String(kModeDazuNoRaw)) {
        // These kinds bring no settings file, so they get an empty settings object and the later
        // code can still dereference scanSettings_.
        scanSettings_ = std::make_shared<ScanSettingPlist>();
    } else {
        return;
    }
    // A redo looks its working folder up and cannot start without one. The other kinds that are
    // not database runs use the folder that holds the path: /w/a.plist gives /w.
    if (startFrom_ == QLatin1String(kModeRedo)) {
        workingFolder_ = GetWorkingFolder(path);
        if (workingFolder_.isEmpty()) return;
    } else if (!db) {
        workingFolder_ = QFileInfo(path).path();
    }
    g_bLogOutEx = readLogOutEx(false);

    // Events are taken only from the server that started this worker. The handlers come last; the
    // program puts the worker on the bus once they and its start check are in place.
    const pid_t parent = parentPid_;
    // An event from another process gets the same empty reply but adds no page. Pages arrive on
    // the receiver thread, so the queue needs its lock.
    ae::installHandler(
        kAEClassSmpc, kAEAddPage,
        [this, parent](const ae::Event& e) {
            if (e.senderPid == parent) handleAddPage(e.parameters.value(kAEParamPageObj).toByteArray());
            return QVariantMap();
        },
        ae::Delivery::ReceiverThread);
    ae::installHandler(
        kAEClassSmpc, kAEEnd,
        [this, parent](const ae::Event& e) {
            if (e.senderPid == parent && e.parameters.contains(kAEParamEndFlag))
                handleEnd(e.parameters.value(kAEParamEndFlag).toInt());
            return QVariantMap();
        },
        ae::Delivery::MainThread);

    // Cleared before the threads start; done later, it could wipe out the end that a short run had
    // already reported, and the watch would miss it.
    runEnded_ = false;
    watchEnded_ = false;
    if (isImageKind(startFrom_))
        runThread_ = std::thread([this] { runQvhImgProcess(); });
    else
        runThread_ = std::thread([this] { runQvhOCRForDBProcess(); });
    watchThread_ = std::thread([this] { checkParentExist(); });
    initOK_ = true;
}

// The handlers go first so that no new page or end request comes in during the teardown. The flag
// is then set directly, without calling the delegate, and both threads are joined because they use
// this object's members.
QvhImgProcClient::~QvhImgProcClient() {
    ae::removeHandler(kAEClassSmpc, kAEAddPage);
    ae::removeHandler(kAEClassSmpc, kAEEnd);
    endFlag_ = kEndCancel;
    if (runThread_.joinable()) runThread_.join();
    if (watchThread_.joinable()) watchThread_.join();
}

void QvhImgProcClient::handleAddPage(const QByteArray& data) {
    WriteNSLog("OCRProcessClient handleAddPageAppleEvent");
    // Once any end has been asked for, normal or cancel, new pages are dropped; a normal end
    // covers only the pages queued before it.
    if (endFlag_ != 0 || data.isEmpty()) return;
    if (fixedPipelineDiesOnPage()) std::_Exit(70);
    Page page;
    int fileIndex = 0;
    if (isImageKind(startFrom_)) {
        auto p = QvhImagePageObject::initWithData(data, Side::Worker);
        if (!p->bInitDataFlg) return;
        fileIndex = p->nFileIndex;
        page = p;
    } else {
        auto p = QvhOCRPageObject::initWithData(data);
        if (!p->bInitDataFlg) return;
        fileIndex = p->nFileIndex;
        page = p;
    }
    {
        std::lock_guard lock(lockObj_);
        arrPageObj_.push_back(std::move(page));
    }
    // Announced after the lock is released, so the woken run thread can take the queue at once
    // instead of waiting out its 50 ms.
    serverWake().announce();
    WriteNSLog("OCRProcessClient handleAddPageAppleEvent pageID = %d", fileIndex);
}

// The end flag only rises this way: a repeated or lower flag changes nothing, so a normal end
// cannot take back a cancel.
void QvhImgProcClient::handleEnd(int flag) {
    WriteNSLog("OCRProcessClient handleEndAppleEvent");
    if (flag > endFlag_) requireEnd(flag);
}

// With a delegate the flag is left for it to deal with; without one it is raised here and handed
// over by setDelegate() later. The lock is held during the call, so another thread cannot swap the
// delegate out in the middle of it.
void QvhImgProcClient::requireEnd(int flag) {
    std::lock_guard lock(delegateLock_);
    if (delegate_ != nullptr)
        delegate_->RequireProcEndWithEndFlag(flag);
    else if (flag > endFlag_)
        endFlag_ = flag;
}

void QvhImgProcClient::setDelegate(QvhImgProcClientDelegate* delegate) {
    std::lock_guard lock(delegateLock_);
    delegate_ = delegate;
    // An end that came before the delegate was set would otherwise never reach it.
    if (delegate_ != nullptr && endFlag_ > 0) delegate_->RequireProcEndWithEndFlag(endFlag_);
}

// Returns the front page without removing it. An empty result with *finished still false means
// only that nothing came in this round, and the caller has to check the end flag and call again.
std::optional<QvhImgProcClient::Page> QvhImgProcClient::waitForPage(bool* finished) {
    std::optional<Page> next = firstPage();
    if (next) {
        idleSince_.reset();
        pageBuffersKept_ = true;
        return next;
    }
    // Checked only after the queue was found empty, which is what lets a normal end finish the
    // pages already waiting.
    if (endFlag_ == kEndNormal) {
        WriteNSLog("QvhImgProc runQvhImgProc do Finish");
        *finished = true;
    } else {
        // The page buffers kept from the last pages are given back once no page has come for a
        // while: between the pages of a scan they are used again, a program left waiting (the
        // stored contents' worker between contents) holds none.
        constexpr auto kIdleRelease = std::chrono::seconds(2);
        const auto now = std::chrono::steady_clock::now();
        // The first empty round starts the clock, and the first one at least 2 s later releases
        // the buffers. Clearing pageBuffersKept_ makes that happen once per idle spell; the next
        // page resets both.
        if (!idleSince_) {
            idleSince_ = now;
        } else if (pageBuffersKept_ && now - *idleSince_ >= kIdleRelease) {
            releaseKeptPageBuffers();
            pageBuffersKept_ = false;
        }
        // 50 ms, or until a page or the end arrives.
        serverWake().waitFor(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// Copies the entry but leaves it queued until popFirst(). For an image page the copy is a shared
// pointer, so the loop works on the queued object itself.
std::optional<QvhImgProcClient::Page> QvhImgProcClient::firstPage() {
    std::lock_guard lock(lockObj_);
    if (arrPageObj_.empty()) return std::nullopt;
    return arrPageObj_.front();
}

void QvhImgProcClient::popFirst() {
    std::lock_guard lock(lockObj_);
    if (!arrPageObj_.empty()) arrPageObj_.pop_front();
}

void QvhImgProcClient::clearQueue() {
    std::lock_guard lock(lockObj_);
    arrPageObj_.clear();
}

// Waits up to kReturnTimeoutMs for the parent. A failure is logged and reported to the caller, and
// the page is not sent again from here.
bool QvhImgProcClient::sendToLauncher(const QByteArray& data, int fileIndex) {
    WriteNSLog("OCRProcessClient sendPageObjToLauncher pageID = %d", fileIndex);
    const ae::SendResult r =
        ae::sendEvent(parentPid_, kAEClassSmpc, kAEReturnPage, {{kAEParamPageObj, data}}, kReturnTimeoutMs);
    if (r.status != ae::kNoError)
        NSLog("OCRProcessClient sendPageObjToLauncher failed: %d %s", r.status, qPrintable(r.errorText));
    return r.status == ae::kNoError;
}

// ---- image pages ----

void QvhImgProcClient::runQvhImgProcess() {
    WriteNSLog("OCRProcessClient runOCRProcess");
    // Read before the loop because each request, and each recognition key, carries this copy.
    ocrPack_ = getQC_OCRPACK_INFO();
    OnePagePipeline& pipeline = boundPipeline();
    // The pipeline is made ready in the thread that will use it. If that fails no page is taken,
    // but the reset and the end of the run below still happen.
    if (pipeline.init(*scanSettings_) != 0) {
        requireEnd(kEndCancel);
    } else {
        // A cancel is noticed here, between pages; a page already in the pipeline is finished
        // first. The normal end comes through waitForPage() instead.
        while (endFlag_ != kEndCancel) {
            bool finished = false;
            std::optional<Page> next = waitForPage(&finished);
            if (finished) break;
            if (!next) continue;
            auto page = std::get<std::shared_ptr<QvhImagePageObject>>(*next);
            if (processOnePage(*page)) {
                // The page leaves the queue only now, after it was processed and its result sent.
                popFirst();
            } else {
                // The pages still queued are not returned; the server learns of them through this
                // worker's exit.
                clearQueue();
                requireEnd(kEndCancel);
                break;
            }
        }
    }
    pipeline.reset();
    endRun();
}

void QvhImgProcClient::endRun() {
    // The flag is set before the announcement. In the other order the parent watch could wake,
    // find nothing changed and sleep for another round.
    runEnded_ = true;
    serverWake().announce();
}

// Works in four steps: build the request, run the pipeline or fall back to the raw sides, store
// the face and then the back, and send the page to the server. The page is sent after a failure
// too, with its error code in nProcErr. The return value tells only of the processing, so a failed
// send does not stop the run.
bool QvhImgProcClient::processOnePage(QvhImagePageObject& page) {
    const uint64_t start = getCurrentTimes();
    const ScanSettingPlist& s = *scanSettings_;
    PipelineRequest request;
    request.settings = &s;
    request.page = &page;
    request.startKind = startFrom_;
    request.ocrPack = ocrPack_;
    request.resolution = page.resolution;
    request.pageType = page.npageType;
    request.workingFolder = workingFolder_;
    // File 3, image 1 gives "3_1" when the crop index is negative and "3_1[0]" for crop 0.
    request.indexText =
        page.nCropIndex >= 0
            ? QStringLiteral("%1_%2[%3]").arg(page.nFileIndex).arg(page.nImageIndex).arg(page.nCropIndex)
            : QStringLiteral("%1_%2").arg(page.nFileIndex).arg(page.nImageIndex);
    if (page.pageInfoFace) request.faceRawPath = page.pageInfoFace->rawImagePath;
    if (page.pageInfoBack) request.backRawPath = page.pageInfoBack->rawImagePath;
    if (g_bLogOutEx == 2 || g_bLogOutEx == 3)
        NSLog("[pPageInfoFace rawImagePath] = %s", qPrintable(request.faceRawPath));

    PipelineSide face, back;
    // Without a face path the pipeline is not called at all, and the fallback below is skipped as
    // well.
    int err =
        request.faceRawPath.isEmpty() ? kErrPageGivenUp : boundPipeline().process(request, &face, &back);
    // A sheet the pipeline cannot process is kept as it was scanned, with a notice naming the stage
    // that failed. Only sides that cannot be read at all, or a full disk, fail the page.
    if (err == kErrPageGivenUp && !request.faceRawPath.isEmpty()) {
        // Read into fresh sides so that face and back are replaced together or not at all. If the
        // back cannot be read, the error stands even though the face could be.
        PipelineSide rawFace, rawBack;
        if (readSideAsScanned(request.faceRawPath, request.resolution, &rawFace) &&
            (request.backRawPath.isEmpty() ||
             readSideAsScanned(request.backRawPath, request.resolution, &rawBack))) {
            // Taken before face is overwritten below, since the raw side carries no failed stage.
            const QString stage =
                face.failedStage.isEmpty() ? QStringLiteral("image processing") : face.failedStage;
            NSLog("QvhImgProc notice: page %s is stored as scanned, because its %s failed",
                  qPrintable(request.indexText), qPrintable(stage));
            face = rawFace;
            back = rawBack;
            err = 0;
        }
    }
    const SaveContext context{&s, startFrom_, workingFolder_};

    // One side's results into its page information; the side is saved unless blank.
    auto store = [&](QvhPageInfo& info, const PipelineSide& out, int fileFormatOverride, bool titleFile) {
        info.outResolution = out.outResolution;
        info.nColorMode = out.colorMode;
        info.bBlankPage = out.blank;
        info.nRemoveStreakError = out.streakError;
        info.nReceiptType = out.receiptType;
        // The pipeline counts types from 0 and the page information from 1: type 3 becomes 4, and
        // an out-of-range 7 becomes 1, a plain document.
        const int docType = out.docType >= 0 && out.docType <= 3 ? out.docType + 1 : 1;
        const ImageParam& block = s.imageParamForDocType(docType);
        info.nFileFormat = block.uiFileFormat;
        info.nDocType = docType;
        if (titleFile && out.getMetaInfo && !out.metaInfoPath.isEmpty() &&
            QFileInfo::exists(out.metaInfoPath))
            page.titleFilePath = out.metaInfoPath;
        // For documents and cards 99 means that the language the pipeline found is converted and
        // used, while another value is taken as it is. Receipts keep the setting even when it is
        // 99, and photos set no language.
        const int judged = block.uiSearchableOCRLang;
        if (docType == 1)
            info.nOCRLang = judged != 99 ? judged : langFromFrameworkToDazu(out.language);
        else if (docType == 2)
            info.nOCRLang = judged != 99 ? judged : langFromFrameworkToDazuForCard(out.language);
        else if (docType == 3)
            info.nOCRLang = judged;
        // A blank side counts as a success. Its type, format and language are recorded above, but
        // no image is saved and no titles are copied.
        if (out.blank) return 0;
        info.titleRes1 = out.titles[0], info.titleRes2 = out.titles[1];
        info.titleRes3 = out.titles[2], info.titleRes4 = out.titles[3];
        info.dateYearRes = out.year, info.dateMonthRes = out.month, info.dateDayRes = out.day;
        info.nRotateDir = out.rotateDir;
        QString saved;
        // The override wins when it is 0 or more; -1 keeps the format set for the side's own
        // document type.
        const int format = fileFormatOverride >= 0 ? fileFormatOverride : info.nFileFormat;
        const int rc = saveImage(context, out.jpeg, out.width, out.height, out.hRes, out.vRes, format, info,
                                 &saved, MonoRows{out.bits, out.bytesPerRow});
        // Returning here keeps the image and result paths from being set for a side that was not
        // saved.
        if (rc != 0) return rc;
        info.cropImagePath = saved;
        if (!out.previewPath.isEmpty()) info.previewImagePath = out.previewPath;
        // A path alone is not enough, as the file may not have been written. Keeping the
        // recognition comes after the save because it needs both the saved file and the language
        // chosen above.
        if (!out.ocrResultPath.isEmpty() && QFileInfo::exists(out.ocrResultPath)) {
            info.OCRResult = out.ocrResultPath;
            keepForStoredPage(out, docType, block, info.nOCRLang, saved, ocrPack_);
        }
        if (!out.layoutResultPath.isEmpty() && QFileInfo::exists(out.layoutResultPath))
            info.LayoutResult = out.layoutResultPath;
        return 0;
    };

    if (err == 0 && face.present) {
        if (!page.pageInfoFace) page.pageInfoFace = QvhPageInfo();
        err = store(*page.pageInfoFace, face, -1, true);
        // Bit 4 of the page type picks the branch: type 3 has it clear and takes the document
        // position, type 6 has it set and takes the book model.
        if (err == 0 && s.u8DeviceType == 40 && (page.npageType & 4) == 0) {
            page.pKelvaDigPos = face.docPosition;
        } else if (err == 0 && s.u8DeviceType == 40) {
            // A book page keeps the spread's page model beside it, for the page-correction editors.
            const QString file = workingFolder_ + QStringLiteral("/CropInfo/") +
                                 QFileInfo(request.faceRawPath).completeBaseName() + QStringLiteral(".dat");
            // For folder /w and raw face a.b.jpg the model goes to /w/CropInfo/a.b.dat. A failed
            // write is only logged, so the page itself still succeeds.
            if (!face.bookModel.isEmpty()) {
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    out.write(face.bookModel) != face.bookModel.size())
                    NSLog("QvhImgProc: the page model of page %s could not be written to %s: %s",
                          qPrintable(request.indexText), qPrintable(file), qPrintable(out.errorString()));
            }
            page.pageInfoFace->bookModelInfo = file;
        }
    }
    if (err == 0 && back.present) {
        // A back without information of its own starts from the face's, which is already filled in
        // at this point; store() then overwrites what it sets for the back. This is why the face
        // has to be stored first.
        if (!page.pageInfoBack) page.pageInfoBack = page.pageInfoFace;
        // The back is saved in the face's format even when it was judged to be another document
        // type. It supplies the title file only when the face is blank.
        err = store(*page.pageInfoBack, back, page.pageInfoFace ? page.pageInfoFace->nFileFormat : -1,
                    face.blank && !back.blank);
        // A blank face got no titles in store(). When the settings for the back's type skip blank
        // pages, the face takes over the back's titles.
        if (err == 0 && face.blank && !back.blank &&
            s.imageParamForDocType(page.pageInfoBack->nDocType).uiBlankSkip) {
            page.pageInfoFace->titleRes1 = page.pageInfoBack->titleRes1;
            page.pageInfoFace->titleRes2 = page.pageInfoBack->titleRes2;
            page.pageInfoFace->titleRes3 = page.pageInfoBack->titleRes3;
            page.pageInfoFace->titleRes4 = page.pageInfoBack->titleRes4;
        }
    }
    // The server sees just two failures: a full disk keeps its own code, and any other error is
    // reported as a page given up.
    if (err != 0) page.nProcErr = err == kErrDiskFull ? kErrDiskFull : kErrPageGivenUp;
    page.nProcessTime = int32_t((getCurrentTimes() - start) / 1000);
    WriteNSLog("QvhImgProc ImgProcessTime = %d", page.nProcessTime);
    sendToLauncher(page.encodeData(), page.nFileIndex);
    return err == 0;
}

// ---- parent watch ----

void QvhImgProcClient::checkParentExist() {
    watchEnded_ = false;
    // The handle is preferred while it is valid; otherwise the parent is looked up by its pid. A
    // lookup that itself fails counts as the parent being there, so an error there does not end
    // the worker.
    ProcessHandle parent(parentPid_);
    auto missing = [&] {
        if (parent.valid()) return !parent.isRunning();
        bool exists = true;
        return CheckAppIsExist(parentPid_, &exists) == 0 && !exists;
    };
    for (;;) {
        // Three checks in a row must miss the parent, two at once and a third after 500 ms. A
        // single odd answer therefore costs nothing but another round, and the cancel goes out
        // about one second after the first miss.
        if (missing() && missing()) {
            sleepMs(500);
            if (missing()) {
                sleepMs(500);
                requireEnd(kEndCancel);
                NSLog("QvhImgProc checkParentExist self's Parent is not exist err = %d", 0);
                break;
            }
        }
        // The round's wait ends early only when the rounds end: the worker waits for this thread
        // before it can end.
        if (serverWake().waitUntil(std::chrono::milliseconds(500),
                                   [this] { return endFlag_ == kEndCancel || runEnded_; }))
            break;
    }
    watchEnded_ = true;
}

} // namespace qvh
