#pragma once

// Hands stored contents to one of the suite's editors and watches it: runs the caller's checks,
// obtains the send-info, launches the editor with the send-info's archive, answers the editors'
// show-help requests while any of them runs, and tells the caller once when an editor has quit.
//
// The editor gets the archive as a file "SendInfo.archive" (0600) in the send-info's temporary save
// folder, named by the last two launch arguments "--send-info <path>". Call from the main thread.

#include "QVHExchangeData/QVHExchangeDataError.h"
#include "QVHExchangeData/QVHSendInfo.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv::launch {
class TerminationWatcher;
}

namespace qv::dazu {

class QVHExternalAppManager : public QObject {
    Q_OBJECT
public:
    using Continuation = std::function<void(const QVHSendInfoRef&)>;

    static QVHExternalAppManager& shared();

    // Throws QVHExchangeDataError; a foreign error of a callback comes out as kind `unknown`.
    void open(const std::optional<QStringList>& arguments, const std::function<void()>& canOpen,
              const std::function<QVHSendInfoRef()>& sendInfoGetter,
              const std::function<void(const QVHSendInfoRef&, const Continuation&)>& validateBeforeOpen,
              const std::function<void()>& didOpen = {},
              const std::function<void(const QVHSendInfoRef&)>& didClose = {});

    // Whether an opened editor still runs (the oldest first); the editor raises its own window.
    bool bringForwardIfRunning();
    // The editors opened and not yet ended.
    int openEditorCount() const;
    // The show-help request of an editor: the online help's top page.
    static void showHelpHandler();

private:
    struct TaskInfo {
        QVHSendInfoRef sendInfo;
        pid_t pid = 0;
        std::unique_ptr<qv::launch::TerminationWatcher> watcher;
        std::function<void(const QVHSendInfoRef&)> didCloseClosure;
    };
    void launch(const QVHSendInfoRef& sendInfo, const std::optional<QStringList>& arguments,
                const std::function<void()>& didOpen,
                const std::function<void(const QVHSendInfoRef&)>& didClose);
    void editorEnded(pid_t pid);

    mutable std::mutex _internalQueue;
    std::vector<std::shared_ptr<TaskInfo>> _taskInfos;
};

} // namespace qv::dazu
