/*
 * Starts an external editor process for a send-info and keeps track of the editors still running.
 * open() runs the caller's checks and passes launch() on as a continuation; launch() writes the
 * archive, starts the process and records a task with a termination watcher. When the watcher
 * reports the end, editorEnded() takes the task out and tells the caller. The task list is shared
 * state, read and changed under _internalQueue, while the caller's callbacks run outside that
 * lock.
 */
#include "dazu/editors/QVHExternalAppManager.h"

#include "QVHExchangeData/AEHelper.h"
#include "QVLog/QVLog.h"
#include "dazu/common/Routes/HelpPages.h"
#include "qv/launch/Launch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <csignal>

using namespace qvh;
using namespace QVHFileManager;

namespace qv::dazu {

namespace {
constexpr char kOpenFunction[] =
    "open(arguments:canOpen:sendInfoGetter:validateBeforeOpen:didOpen:didClose:)";
constexpr char kArchiveName[] = "SendInfo.archive";

QVHExchangeDataError launchError(const QVariant& payload, int line) {
    return QVHExchangeDataError(QVHExchangeDataError::Kind::launch, payload, QStringLiteral(__FILE__),
                                QLatin1String(kOpenFunction), line);
}
} // namespace

// Created on first use and never deleted, so no destructor runs at exit while an editor is still
// open.
QVHExternalAppManager& QVHExternalAppManager::shared() {
    static QVHExternalAppManager* manager = new QVHExternalAppManager;
    return *manager;
}

void QVHExternalAppManager::showHelpHandler() {
    openURLInBrowser(-1, QStringLiteral("top"), 0, false, QString());
}

int QVHExternalAppManager::openEditorCount() const {
    std::lock_guard lock(_internalQueue);
    return int(_taskInfos.size());
}

void QVHExternalAppManager::open(
    const std::optional<QStringList>& arguments, const std::function<void()>& canOpen,
    const std::function<QVHSendInfoRef()>& sendInfoGetter,
    const std::function<void(const QVHSendInfoRef&, const Continuation&)>& validateBeforeOpen,
    const std::function<void()>& didOpen, const std::function<void(const QVHSendInfoRef&)>& didClose) {
    try {
        // The steps depend on this order: canOpen refuses by throwing, and then no send-info is
        // made and nothing is launched.
        canOpen();
        const QVHSendInfoRef sendInfo = sendInfoGetter();
        if (!sendInfo)
            throw QVHExchangeDataError(QVHExchangeDataError::Kind::makeSendInfo, QVariant(),
                                       QStringLiteral(__FILE__), QLatin1String(kOpenFunction), __LINE__);
        // The check may ask the user first and go on after open() has returned.
        validateBeforeOpen(sendInfo, [this, arguments, didOpen, didClose](const QVHSendInfoRef& checked) {
            // The callbacks are captured by copy because this may run after open() has returned.
            // The handlers below see an error of launch() only while validateBeforeOpen is still
            // running.
            launch(checked, arguments, didOpen, didClose);
        });
    } catch (const QVHExchangeDataError&) {
        // Errors that already carry a kind pass unchanged; other standard exceptions are wrapped
        // below as Kind::unknown with their text as payload.
        throw;
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        throw QVHExchangeDataError(QVHExchangeDataError::Kind::unknown, QString::fromUtf8(e.what()),
                                   QStringLiteral(__FILE__), QLatin1String(kOpenFunction), __LINE__);
    }
}

void QVHExternalAppManager::launch(const QVHSendInfoRef& sendInfo,
                                   const std::optional<QStringList>& arguments,
                                   const std::function<void()>& didOpen,
                                   const std::function<void(const QVHSendInfoRef&)>& didClose) {
    const QVHAppInfoRef& to = sendInfo->to();
    if (!to || to->bundleURL().isEmpty())
        throw launchError(to ? QVariant(to->encodeWithCoder()) : QVariant(), __LINE__);
    const QString executable = pathOfURL(to->bundleURL());
    // The archive goes to the editor as a private file of the send-info's own folder.
    const QString archivePath = pathOfURL(sendInfo->tempSaveFolder()) + u'/' + QLatin1String(kArchiveName);
    // QSaveFile writes a temporary file beside its target, so the folder has to exist before
    // open().
    ensureFolderExists(sendInfo->tempSaveFolder());
    QSaveFile file(archivePath);
    // Only commit() gives the file its final name, so a failed write leaves no partial archive
    // under the path passed to the editor.
    if (!file.open(QIODevice::WriteOnly) || file.write(sendInfo->archivedData()) < 0 || !file.commit())
        throw launchError(QVHExchangeDataError::systemError(EACCES, archivePath), __LINE__);
    QFile::setPermissions(archivePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList args = arguments.value_or(QStringList());
    args << QStringLiteral("--send-info") << archivePath;
    // The help is answered from before the editor starts: an editor may ask for it at once.
    AEHelper::registerShowHelpHandler([](const AEHelper::ShowHelpEvent&) { showHelpHandler(); });
    QString error;
    const pid_t pid = qv::launch::launch(
        {to->bundleIdentifier().value_or(QString()), executable, {}, QString()}, args, &error);
    if (pid <= 0) {
        QVLOG_ERROR("launch of %s failed: %s", qPrintable(executable), qPrintable(error));
        // The one handler serves the editors together, so a failed start removes it only when no
        // other editor is recorded.
        if (openEditorCount() == 0) AEHelper::removeShowHelpHandler();
        throw launchError(error, __LINE__);
    }
    auto task = std::make_shared<TaskInfo>();
    task->sendInfo = sendInfo;
    task->pid = pid;
    task->didCloseClosure = didClose;
    task->watcher = std::make_unique<qv::launch::TerminationWatcher>(pid);
    // Queued, so editorEnded() runs from the manager's event loop and not inside the watcher's own
    // signal.
    connect(
        task->watcher.get(), &qv::launch::TerminationWatcher::terminated, this,
        [this](pid_t ended) { editorEnded(ended); }, Qt::QueuedConnection);
    {
        std::lock_guard lock(_internalQueue);
        _taskInfos.push_back(task);
    }
    if (didOpen) didOpen();
}

void QVHExternalAppManager::editorEnded(pid_t pid) {
    std::shared_ptr<TaskInfo> task;
    bool last = false;
    {
        // The task is found and removed under the lock, but its closure is called after the lock
        // is released, so didClose may call openEditorCount() or open another editor.
        std::lock_guard lock(_internalQueue);
        for (auto it = _taskInfos.begin(); it != _taskInfos.end(); ++it)
            if ((*it)->pid == pid) {
                task = *it;
                _taskInfos.erase(it);
                break;
            }
        last = _taskInfos.empty();
    }
    // A pid without a task was handled before or never recorded; nothing is cleaned up for it.
    if (!task) return;
    // Another editor still open keeps its help.
    if (last) AEHelper::removeShowHelpHandler();
    task->watcher.release()->deleteLater();
    if (task->didCloseClosure) task->didCloseClosure(task->sendInfo);
}

bool QVHExternalAppManager::bringForwardIfRunning() {
    std::shared_ptr<TaskInfo> current;
    {
        std::lock_guard lock(_internalQueue);
        if (!_taskInfos.empty()) current = _taskInfos.front();
    }
    // The front task is the oldest, as launch() appends. Signal 0 sends nothing and only tests
    // that the process exists; it also succeeds for a zombie, so the watcher is asked first.
    return current && !current->watcher->isTerminated() && ::kill(current->pid, 0) == 0;
}

} // namespace qv::dazu
