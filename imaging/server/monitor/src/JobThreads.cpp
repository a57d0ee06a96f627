// The job threads of the server: the image-process thread hands intake pages to workers, the output
// thread turns returned pages into results for the requester, the recognition-collection thread
// reports recognised contents.

#include "QvhImgProcessServer.h"

#include "qvh/ImgServerEvents.h"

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

void QvhImgProcessServer::ThreadCreatePDFForQvhImgMonitor() {
    bQvhImgProcessThreadEnd = false;
    size_t next = 0;
    while (nEndFlag != kEndCancel) {
        ImagePage page;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            if (next < arrOCRPageObjs.size() && pageState(arrOCRPageObjs[next]) == 3 &&
                std::holds_alternative<ImagePage>(arrOCRPageObjs[next])) {
                page = std::get<ImagePage>(arrOCRPageObjs[next]);
                pageState(arrOCRPageObjs[next]) = 4;
                ++next;
            }
        }
        if (page) {
            if (page->nProcErr != 0) {
                sendEndInfoToParent({{LASTPAGE, false}, {ENDSTATUS, page->nProcErr}});
                continue;
            }
            for (const std::optional<QvhPageInfo>* side : {&page->pageInfoFace, &page->pageInfoBack}) {
                if (!*side || (*side)->bBlankPage || (*side)->cropImagePath.isEmpty()) continue;
                if (side == &page->pageInfoBack && bBackImageSkip) continue;
                sendEndInfoToParent(
                    {{LASTPAGE, false}, {ENDSTATUS, 0}, {PAGERESULTPATH, (*side)->cropImagePath}});
            }
            sendOnePageOK(page->nFileIndex, false);
            sendProcessCountToDazu();
            continue;
        }
        size_t size = 0;
        {
            std::lock_guard lock(lockPageObjForarrOCR);
            size = arrOCRPageObjs.size();
        }
        if (nEndFlag == kEndNormal && bDoImageProcessThreadEnd && next == size) {
            sendEndInfoToParent({{LASTPAGE, true}, {ENDSTATUS, 0}});
            break;
        }
        sleepMs(50);
    }
    bQuitCheckParentAndTaskExistThread = true;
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
