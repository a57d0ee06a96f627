#pragma once

// The task manager of one scan of the scan daemon: every content of the scan becomes an executor
// in its queue, run one at a time on the shared "Scan" queue; finished contents are announced to
// the home application, and the scan ends once the daemon's closing message and every content are
// in (or with the undo of a cancel or of a registration error).

#include "DaemonWatch.h"
#include "TaskInfoScan.h"
#include "TaskManager.h"

#include <memory>

namespace qv::reg {

class ExtOfficeController;
class ExtQMController;
class SDKController;

class TaskManagerScan : public TaskManager, public std::enable_shared_from_this<TaskManagerScan> {
public:
    TaskManagerScan();
    ~TaskManagerScan() override;

    std::optional<QString> _scanID;
    bool _UnusualFinish = false;
    int64_t _contentCount = 0;
    std::vector<ActionInfoScanPtr> _finishedDataInfo;
    std::vector<ActionInfoScanPtr> _bakDataInfo;
    QVariantMap _scanInfoLast;
    QStringList _removeStreakErrorContentID;
    int64_t _doneAIContentCount = 0;
    // The connection of the program the scan is handed to, made from its closing information.
    std::shared_ptr<SDKController> _sdkController;
    std::shared_ptr<ExtQMController> _extQMController;
    std::shared_ptr<ExtOfficeController> _extOfficeController;
    // An office scan's documents to make: one {"SrcPath", "DesPath"} per content, and the document
    // names taken so far (written by the reporting executor before the main queue hears of it).
    QVariantList _dicForOfficeArr;
    QStringList _outValidNames;
    // The office helper's report: its converted records and documents.
    void setTaskInfoAfterOffice(const QVariantMap& taskInfo);

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startNextAction() override;
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void actionFinished(const QVariant& finishItem) override;
    void actionWasCanceled(const QVariant& cancelItem) override;
    void cancelFinished(ActionErr errorCode, const QVariant& cancelItem) override;
    void errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;

    static QVariantMap convertOneFinishedDataToDictionary(const QVariantMap& contentInfo);
    void removeWorkingPath() override;
    void removeAITmpFolder() override {}
    void setLastContentInfo(const QVariantMap& param);
    void scanTaskFinishedAfterReceivedLastContentForOffice();
    void scanTaskFinishedAfterReceivedLastContent();
    void scanTaskFinishedAfterReceivedLastContentForQM();
    void scanTaskFinalFinished(int64_t errorCode, int64_t isCancel,
                               const std::optional<QVariantMap>& QMCloseInfo);
    void showScanFilesIfNecessary();
    void showScanSDKAppFinishedMessage();
    std::optional<QString> createRemoveStreakErrorPlist();

    std::optional<QString> scanID() const override { return _scanID; }
    void setScanID(const QString& id) override { _scanID = id; }
    bool hasFinishedRecords() const override { return !_finishedDataInfo.empty(); }
    bool lastFinishedIsOCRAfterOfficeReg() const override {
        return !_finishedDataInfo.empty() && _finishedDataInfo.back()->_isOCRAfterOfficeReg;
    }
    // The number of executors still queued.
    size_t queuedActions() const { return _actionList.size(); }
    // Ended once: the scan's last report to the controller has been made.
    bool hasEnded() const override { return ended_; }

private:
    void resolveCancel(const QVariantMap& message);
    void resolveRegisterErrorRe(const QVariantMap& message);
    void finishByFirstRecord();
    void removeAction(const QVariant& item);
    void clearActions();
    void endTask(const QVariantMap& reply);
    // While the scan waits for the daemon's answer to an error, the daemon's end is watched: a
    // daemon that is gone never answers, so the scan then ends keeping what it registered.
    void watchDaemon();
    void stopWatchingDaemon();
    const ActionImplement* scheduled_ = nullptr; // started and not yet reported (main thread)
    bool ended_ = false;
    bool waitingForAnswer_ = false;
    DaemonWatch daemonWatch_;
};

} // namespace qv::reg
