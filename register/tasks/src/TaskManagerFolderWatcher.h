#pragma once

// The task kind of watched folders: its executors run one at a time on the shared "FolderWatcher"
// queue (their folder-watcher entry), and the task reports to the controller once the last one has
// finished, or at the first error. No entry point of the controller makes such tasks yet.

#include "TaskManager.h"

#include <memory>

namespace qv::reg {

class TaskManagerFolderWatcher : public TaskManager,
                                 public std::enable_shared_from_this<TaskManagerFolderWatcher> {
public:
    void startNextAction() override;
    void actionFinished(const QVariant& finishItem) override;
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
};

} // namespace qv::reg
