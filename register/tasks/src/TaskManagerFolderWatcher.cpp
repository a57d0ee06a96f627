/*
 * Runs watcher executors one at a time on a shared serial queue and brings their reports to the
 * main queue, where the base class handles a finish first and the delegate is told once the list
 * is empty.
 */
#include "TaskManagerFolderWatcher.h"

#include "QVDispatch/SerialQueue.h"

namespace qv::reg {

namespace {

qv::SerialQueue& dispatchQueueFolderWatcher() {
    static qv::SerialQueue queue("FolderWatcher");
    return queue;
}

} // namespace

void TaskManagerFolderWatcher::startNextAction() {
    if (_actionList.empty()) return;
    // The executor is taken here, on the main queue, where the list lives.
    auto first = _actionList.front();
    // Captured so that the task outlives the executor's run.
    auto self = shared_from_this();
    dispatchQueueFolderWatcher().async([self, first] { first->doActionFolderWatcher(); });
}

void TaskManagerFolderWatcher::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, finishItem] {
        self->TaskManager::actionFinished(finishItem);
        if (self->_actionList.empty() && self->delegate)
            self->delegate->taskFinished(TaskType::FolderWatcher, finishItem.toMap());
    });
}

void TaskManagerFolderWatcher::occuredActionError(ActionErr error, int64_t, const QVariant& failedItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error, failedItem] {
        // Executors that have not started are dropped, so one error ends the whole task.
        self->_actionList.clear();
        if (self->delegate)
            self->delegate->occuredTaskError(TaskType::FolderWatcher, convertActionErrorToTaskError(error),
                                             failedItem.toMap());
    });
}

} // namespace qv::reg
