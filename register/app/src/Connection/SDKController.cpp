#include "Connection/SDKController.h"

#include "LogText.h"
#include "TaskController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/workspace/Workspace.h"

#include <QTimer>

#include <mutex>

namespace qv::reg {

namespace {

std::mutex g_openerMutex;
SDKController::HomeOpener g_opener;

QString suiteId(const char* suffix) {
    return QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(suffix);
}

void revealFiles(const QStringList& paths) {
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    std::string error;
    if (!qv::workspace::revealInFileManager(list, &error))
        QVLOG_WARN("the files could not be shown: %s", error.c_str());
}

} // namespace

SDKController::~SDKController() {
    stopObserving();
}

void SDKController::setHomeOpener(HomeOpener opener) {
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

void SDKController::observe(const QString& name, const std::function<void(const QVariant&)>& handler) {
    QString error;
    const auto token = qv::notify::addObserver(
        name,
        [this, name, handler](const qv::notify::DistributedNotification& n) {
            // Only the program the engine launched speaks for this scan, and only while it is awaited.
            if (!waiting_ || n.posterPid <= 0 || n.posterPid != _launchPID) {
                QVLOG_WARN("%s from process %lld ignored: not the program of this scan", qUtf8Printable(name),
                           qlonglong(n.posterPid));
                return;
            }
            QVLOG_INFO("%s %s", qUtf8Printable(name), qUtf8Printable(describeForLog(n.userInfo)));
            handler(n.userInfo.isEmpty() ? QVariant() : QVariant(n.userInfo));
        },
        &error);
    if (token) {
        tokens_.push_back(token);
    } else {
        observeFailed_ = true;
        QVLOG_ERROR("%s not observed: %s", qUtf8Printable(name), qUtf8Printable(error));
    }
}

void SDKController::reply(const QString& name, const QVariantMap& userInfo) {
    QString error;
    if (!qv::notify::postNotification(qv::notify::replyName(name), userInfo, &error))
        QVLOG_ERROR("%s not answered: %s", qUtf8Printable(name), qUtf8Printable(error));
}

void SDKController::show(const SendToChangeOutcome& outcome) {
    switch (outcome.show) {
    case SendToChangeOutcome::Show::Nothing:
        return;
    case SendToChangeOutcome::Show::FileManager:
        revealFiles(outcome.filePaths);
        return;
    case SendToChangeOutcome::Show::HomeApplication: {
        const auto notice = TaskController::createRegistedFileInfos(outcome.contentIDs);
        // The program hears its answer first; the home application opens a moment later.
        QTimer::singleShot(100, [notice] {
            HomeOpener opener;
            {
                std::lock_guard lock(g_openerMutex);
                opener = g_opener;
            }
            if (opener)
                opener(notice);
            else
                QVLOG_WARN("no launcher to open the home application with");
        });
        return;
    }
    }
}

bool SDKController::waitForProgram(const QString& bundleId, pid_t pid, Completion completion) {
    bundleId_ = bundleId;
    _launchPID = pid;
    completion_ = std::move(completion);
    waiting_ = true;
    observeFailed_ = false;
    const auto answer = [this](const QString& name, const SendToChangeOutcome& out) {
        if (out.hasReply) reply(name, {{"ERROR_CODE", qlonglong(out.code)}});
        if (out.code == TskErr_OK) show(out);
    };
    const auto deletedFiles = [this](const QVariant& u) { takeDeletedFiles(u, _actionInfoList, _state); };
    if (bundleId == suiteId(".DirSaveLauncher")) {
        observe("STFContentInfoChange", [this, answer](const QVariant& u) {
            answer("STFContentInfoChange", applySTFContentInfoChange(u, _actionInfoList));
        });
        observe("STFCancelClose", [this, answer](const QVariant& u) {
            answer("STFCancelClose", applyCancelClose(u, _actionInfoList, _state, true));
        });
        observe("STMFDeletedFiles", deletedFiles);
        observe("STFContentSaveFolderTypeCheck", [this](const QVariant& u) {
            reply("STFContentSaveFolderTypeCheck", {{"isFolderManaged", qlonglong(saveFolderTypeCheck(u))}});
        });
    } else if (bundleId == suiteId(".VEZUvo")) {
        observe("STPCancelClose", [this, answer](const QVariant& u) {
            answer("STPCancelClose", applyCancelClose(u, _actionInfoList, _state, false));
        });
    } else if (bundleId == suiteId(".ZODAvu")) {
        observe("STMCancelClose", [this, answer](const QVariant& u) {
            answer("STMCancelClose", applyCancelClose(u, _actionInfoList, _state, false));
        });
        observe("STMFDeletedFiles", deletedFiles);
    } else if (bundleId == suiteId(".ScanToQVDazu")) {
        observe("STQVDazuContentInfoChange", [this, answer](const QVariant& u) {
            answer("STQVDazuContentInfoChange", applySTQVDazuContentInfoChange(u, _actionInfoList));
        });
        observe("STQVDazuCancelClose", [this, answer](const QVariant& u) {
            answer("STQVDazuCancelClose", applyCancelClose(u, _actionInfoList, _state, false));
        });
        observe("STMFDeletedFiles", deletedFiles);
    } else if (bundleId == suiteId(".QBOBridge")) {
        observe("STQBOContentInfoChange", [this, answer](const QVariant& u) {
            answer("STQBOContentInfoChange", applySTQBOContentInfoChange(u, _actionInfoList));
        });
        observe("STQBOCancelClose", [this, answer](const QVariant& u) {
            answer("STQBOCancelClose", applySTQBOCancelClose(u, _actionInfoList, _state));
        });
        observe("STQBOExitClose", [this](const QVariant& u) { show(applySTQBOExitClose(u)); });
        observe("STMFDeletedFiles", deletedFiles);
    }
    return !observeFailed_;
}

void SDKController::stopObserving() {
    for (const auto t : tokens_)
        qv::notify::removeObserver(t);
    tokens_.clear();
}

void SDKController::extAppIsTerminate(pid_t pid, std::optional<int> exitStatus) {
    if (!waiting_ || pid != _launchPID) return;
    if (exitStatus && *exitStatus != 0) {
        _state.isCancelDel = 2;
        QVLOG_NOTICE("★★★ ScanToEdit abnormal terminate!");
    }
    waiting_ = false;
    stopObserving();
    if (completion_) {
        const Completion done = std::exchange(completion_, {});
        done(TskErr_OK, _state.isNotShowFinishedMsg, _state.isCancelDel);
    }
    _state.isCancelDel = 0;
    _state.isNotShowFinishedMsg = false;
    if (!exitStatus || *exitStatus != 0) return;
    QVLOG_NOTICE("★★★ ScanToEdit normal terminate!");
    const bool edits = bundleId_ == suiteId(".DirSaveLauncher") || bundleId_ == suiteId(".ZODAvu") ||
                       bundleId_ == suiteId(".ScanToQVDazu");
    if (!edits) return;
    if (const auto request = scanEditAfterSendTo(_actionInfoList, _state))
        TaskController::shared().newTaskScanEdit(*request);
}

} // namespace qv::reg
