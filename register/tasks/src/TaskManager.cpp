/*
 * Default behaviour for a queue of actions in which the front entry is the one in hand. An ending
 * takes the front entry off before the next one starts, so startNextAction can read the front as
 * its work. Derived managers override the steps they need and may call these from their own
 * versions.
 */
#include "TaskManager.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

void TaskManager::resolveTask(HandleObjType, const QVariantMap&, Completion completionHandler) {
    if (completionHandler) completionHandler();
}

void TaskManager::addNewAction(HandleObjType, int64_t, const QVariant&, Completion completionHandler) {
    if (completionHandler) completionHandler();
}

void TaskManager::startTask() {
    startNextAction();
}

void TaskManager::continueHandleConfirmExecute(bool needContinue) {
    if (needContinue) {
        startNextAction();
        return;
    }
    _actionList.clear();
    if (delegate) delegate->taskFinished(TaskType::FromDazu, convertToReturnDictionary());
}

// Drops the waiting actions along with the failed one and tells the delegate nothing; a manager
// that goes on after an error must override this.
void TaskManager::occuredActionError(ActionErr, int64_t, const QVariant&) {
    _actionList.clear();
}

// Running out of actions is not reported here, so an override has to test the list after calling
// this.
void TaskManager::actionFinished(const QVariant&) {
    if (_actionList.empty()) return;
    _actionList.erase(_actionList.begin());
    if (!_actionList.empty()) startNextAction();
}

// A cancel that finds the queue already empty still ends in cancelFinished.
void TaskManager::actionWasCanceled(const QVariant& cancelItem) {
    if (!_actionList.empty()) _actionList.erase(_actionList.begin());
    if (_actionList.empty())
        cancelFinished(ActionErr::ActErr_OK, cancelItem);
    else
        startNextAction();
}

void TaskManager::actionWasPaused(const QVariant& pauseItem) {
    if (!_actionList.empty()) _actionList.erase(_actionList.begin());
    if (_actionList.empty())
        pauseFinished(ActionErr::ActErr_OK, pauseItem);
    else
        startNextAction();
}

void TaskManager::cancelFinished(ActionErr errorCode, const QVariant&) {
    if (errorCode != ActionErr::ActErr_OK) QVLOG_ERROR("Cancel error occured");
}

void TaskManager::pauseFinished(ActionErr errorCode, const QVariant&) {
    if (errorCode != ActionErr::ActErr_OK) QVLOG_ERROR("Cancel error occured");
}

void TaskManager::errorHandleFinished(ActionErr errorCode, const QVariant&) {
    if (errorCode != ActionErr::ActErr_OK) QVLOG_ERROR("Cancel error occured");
}

} // namespace qv::reg
