#pragma once

// The page-distribution server of one job: the intake list (pages waiting for image processing),
// the processed list (pages handed to workers, in output order), the worker pool and its
// supervision, the reports to the requester and the end check.

#include "QvhImgProcessTask.h"
#include "ServerPage.h"

#include "qvh/OCRSettings.h"
#include "qvh/ScanSettings.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qv::appevents {
struct Event;
}

namespace qvh {

class QvhImgProcessServerDelegate {
public:
    virtual ~QvhImgProcessServerDelegate() = default;
    virtual void sendImgProcEndToParent(const QVariantMap& message, const QString& target,
                                        bool lastMessage) = 0;
    virtual void RequireMonitorEndwithEndFlag(int flag) = 0;
    virtual void setBNeedDeleteFile(bool value) = 0;
};

class QvhImgProcessServer {
public:
    QvhImgProcessServer(int processNumber, pid_t parentPid, const QString& parentAppName);
    ~QvhImgProcessServer();

    // ---- intake and returned pages ----
    void handlePageObj(const QVariantMap& message);
    void handleReturnPage(const qv::appevents::Event& event);

    // ---- distribution ----
    bool distributePageObjToTask(const PageRef& page);
    int restUnCropPage();
    int restUnPDFProcessPageCount();
    int restUnOCRForDBProcessPageCount();

    // ---- pool ----
    bool launchTaskProcess();
    void sendFirstOcrPageToProc();
    void checkParentAndTaskExist();
    // Ends the watch thread's rounds (the job's output is done): a round's wait ends at once.
    void quitWatch();
    void taskEnded();
    bool containTaskWithPID(pid_t pid);
    std::vector<std::shared_ptr<QvhImgProcessTask>> pool();

    // ---- end ----
    void RequireServerEndwithEndFlag(int flag);
    bool checkCanServerEnd();

    // ---- reports to the requester ----
    void sendEndInfoToParent(const QVariantMap& info);
    void sendProcessCountToDazu();
    void sendOnePageOK(int fileIndex, bool pageCountDontAdd, int a3MergeResult = -1,
                       bool manualMerge = false);
    void sendPasswordRequestMsg();
    void sendScanStatusUpdate(int pageCount, int paperCount, const QString& frontPath,
                              const QString& backPath, bool noShowImage);
    void sendPreviewInfoToParent(int count, bool multiCropOver);
    // The crop-information files of the scan, with the end status: the job's last message.
    void sendCropInfoToParent(const QStringList& cropInfoPaths, int endStatus);
    void setLastXPCResult(bool delivered);

    // ---- requester's control events ----
    void handleMultiFeed(const QVariantMap& message);
    void handleBackImageSkip(const QVariantMap& message);
    void handleManualMerge(const QVariantMap& message);
    void handlePasswordSettingResult(const QVariantMap& message);

    // ---- job threads (run by the shell on threads of their own) ----
    void ThreadDoImageProcess();
    void ThreadCreatePDFForQvhImgMonitor();
    void ThreadOCRForDB();
    // Overhead scanner, cuts confirmed by the user later: only the crop-information files are made.
    void ThreadCreateCropInfoForOsprey();
    // Start mode "7": the pages of the earlier run's registration files onto the intake list.
    void createPageObjFromNewQM();
    bool readRegisterFile(const QString& path);

    // Fields.
    QString strParentAppName;
    QString strStartFrom;
    pid_t parentPID;
    std::shared_ptr<ScanSettingPlist> scanSettingPlist;
    std::optional<QvhImgOCRSettings> OCRSettings;
    QString settingsPath;
    QString workingFolder;
    std::atomic<int> maxProcessNum{1};
    int nProcessConfigNum;
    QvhImgProcessServerDelegate* delegate = nullptr;
    std::atomic<int> nEndFlag{0};
    std::atomic<bool> bQuitCheckParentAndTaskExistThread{false};
    // The requester's password answer did not decipher.
    std::atomic<bool> bPasswordAnswerFailed{false};
    std::atomic<bool> bCheckParentAndTaskExistThreadEnd{true};
    std::atomic<int> nCheckTaskLaunchThreadCount{0};
    std::atomic<bool> bQvhImgProcessThreadEnd{true};
    std::atomic<bool> bDoImageProcessThreadEnd{true};
    std::atomic<bool> bOCRForDBThreadEnd{true};
    std::atomic<bool> bGetPageObjThreadEnd{true};
    std::atomic<bool> bOneTimeFinish{false};
    std::atomic<bool> bBackImageSkip{false};
    std::atomic<bool> bManualMerge{false};
    std::atomic<int> totalContentCount{0};
    int contentsIndexForDB = 1;

    std::mutex lockPageObjForarrOCR; // processed list
    std::vector<PageRef> arrOCRPageObjs;
    std::mutex lockPageObjForarrPre; // intake list
    std::vector<ImagePage> arrPreImgProcessPageObjs;

    // Last final message: sent and not yet reported, delivered, or failed to deliver.
    enum class LastMessage { None, Pending, Delivered, Failed };
    std::atomic<LastMessage> lastMessage{LastMessage::None};

private:
    bool imageModes() const;
    void sendToParent(const char* eventId, const char* payloadKey, const std::optional<QVariantMap>& payload,
                      bool lastMessage);
    // Starts (or restarts) the worker until it answers its start check: a start that fails for a
    // cause that may pass is made again within the bound of the start, one that cannot succeed is
    // not; the reason of each failed start is logged. True when the worker is ready.
    bool startWorker(const std::shared_ptr<QvhImgProcessTask>& task);
    void checkTaskLaunch(std::shared_ptr<QvhImgProcessTask> task);
    int canRunOCRTaskIndex(const std::vector<std::shared_ptr<QvhImgProcessTask>>& tasks);
    void appendOCRError(int error, int contentsIndex);
    void takeCropInfoFiles(const QStringList& paths);
    void giveUpRecognisedPages(const std::vector<PageRef>& givenUp);
    int workerStartTimeoutMs() const;

    std::mutex poolMutex_;
    std::vector<std::shared_ptr<QvhImgProcessTask>> arrOCRProcessTasks_;
    std::mutex threadsMutex_;
    std::vector<std::thread> launchThreads_;
};

} // namespace qvh
