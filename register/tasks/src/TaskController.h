#pragma once

// Where every accepted request becomes a task: one list per task kind; tasks of one list run one
// after another (the home list's search-candidate tasks start the moment they join), tasks of
// different lists side by side. Finished and failed tasks leave their list here, the next one
// starts, and the requester gets the reply or the error. Main thread only.

#include "TaskInfoScan.h"
#include "TaskManager.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace qv::reg {

class TaskManagerScan;

class TaskController : public TaskManagerDelegate {
public:
    using TaskList = std::vector<std::shared_ptr<TaskManager>>;
    // Makes the manager of a task kind; null for a kind whose manager this build lacks.
    using ManagerFactory = std::function<std::shared_ptr<TaskManager>(TaskType)>;

    static TaskController& shared();
    TaskController();

    void newTaskScan(const std::optional<QVariantMap>& scanInfo);
    // The contents of the scan that a scan task in hand has received and not yet ended with (main
    // thread).
    QStringList heldScanContents(const QString& scanID) const;
    void newTaskQVMScan(const std::optional<QVariantMap>& scanInfo);
    void newTaskFromDazu(const QVariantMap& userInfo);
    void newTaskFileSync(const QVariantMap& fileInfo);
    void newTaskFileSyncDel(const QVariantMap& fileInfo);
    void newTaskTypeChange(const QVariantMap& fileInfo);
    void newTaskFromDataConvert(const QVariantMap& userInfo);
    void newTaskScanEdit(const QVariantMap& taskInfo);
    // The office helper's report for the newest scan: its converted records and documents, then
    // the scan's end ({"ScanMode", "FINISHEDACTIONS", "FilesAfterOffice"}). Nothing without a scan.
    void setTaskInfoAfterOffice(const QVariantMap& taskInfo);
    void newTaskOffice(const QVariantMap& taskInfo);
    void newTaskDataSync(const QVariantMap& taskInfo);

    void occuredTaskError(TaskType taskType, TaskError errorCode,
                          const std::optional<QVariantMap>& errorInfo) override;
    void taskFinished(TaskType taskType, const std::optional<QVariantMap>& returnInfo) override;

    // The notice files the home application opens the registered contents or the saved files from
    // (RegisterNotices and QvhRegisterNotices, "Notice_0001.plist" and so on); the path, or none.
    static std::optional<QString> createRegistedFileInfos(const std::optional<QStringList>& registedFileIDs);
    static std::optional<QString> createQvhRegisterFileInfos(const QStringList& filePaths);
    // The notice and the user notifications of a finished scan.
    void userNotificationForTask(const TaskManagerScan& taskScan);
    // The same for the finished contents of any scan (an older manager's hand-over too).
    void userNotificationForTask(const std::vector<ActionInfoScanPtr>& finishedDataInfo);
    // The notification that a scan's contents went to an outside application, or were edited there.
    void userNotificationForTask_SDK(const TaskManagerScan& taskScan);
    void userNotificationForTask_ScanEdit(const std::vector<ActionInfoScanPtr>& scanEditDataInfo);

    void setManagerFactory(ManagerFactory factory) { factory_ = std::move(factory); }
    TaskList& list(TaskType type);

    TaskList _taskListFromDazu;
    TaskList _taskListFolderWatcher;
    TaskList _taskListScan;
    TaskList _taskListQVMScan;
    TaskList _taskListFileSync;
    TaskList _taskListFileSyncDel;
    TaskList _taskListTypeChange;
    TaskList _taskListDataConvert;
    TaskList _taskListScanEdit;
    TaskList _taskListDataSync;

private:
    void startTaskList(TaskType type);
    std::shared_ptr<TaskManager> createTask(TaskType type);
    // Creates a task of the kind and resolves the request onto it with the join completion.
    void joinNewTask(TaskType type, const QVariantMap& request);
    void confirmCancel(const QString& sessionID, const QVariantMap& request);
    // Ends a scan task that has its closing message by the route of its format and mode.
    void finishScanByLastContentRule(TaskManagerScan& task, int64_t scanMode, int64_t scanFormat,
                                     bool isFromQM);
    ManagerFactory factory_;
    TaskList unknown_;
};

// The default managers: the home manager reads the request's descriptor; the other kinds' managers
// are not part of this build.
std::shared_ptr<TaskManager> makeDefaultManager(TaskType type);

} // namespace qv::reg
