/*
 * Gives home requests their shared behaviour: init resets the descriptor and reads its strings,
 * add tallies results, convertToReturnDictionary answers with the tally, and a cancelled task gets
 * its undo records and closing reply here.
 */
#include "TaskInfoFromDazu.h"

#include "MessageValues.h"
#include "RequestKeys.h"

namespace qv::reg {

void TaskInfoFromDazu::init(const QVariantMap& taskInfo) {
    _totalCount = 1;
    _completeCount = 0;
    _retErrorCode = TaskError::TskErr_OK;
    _errorCodeList.clear();
    _actionInfoList.clear();
    _actionName = stringValueOf(taskInfo, "ACTION");
    _sessionID = stringValueOf(taskInfo, "SESSIONID");
    _processsessionID = stringValueOf(taskInfo, "PROCESSSESSIONID");
}

// The last failure wins and a later success does not clear it: OK, A, OK leaves A, converted, as
// the reply's code, while the list keeps all three.
void TaskInfoFromDazu::tally(ActionErr code) {
    _errorCodeList.push_back(code);
    if (code != ActionErr::ActErr_OK) _retErrorCode = convertActionErrorToTaskError(code);
}

void TaskInfoFromDazu::add(const ActionInfoPtr&, ActionErr withErrorCode) {
    tally(withErrorCode);
}

QVariantMap TaskInfoFromDazu::convertToReturnDictionary() const {
    QVariantMap reply;
    // A request without ACTION still gets a reply, named just "_RE"; SESSIONID is left out when
    // the request had none.
    reply.insert("ACTION", _actionName.value_or(QString()) + QStringLiteral("_RE"));
    if (_sessionID) reply.insert("SESSIONID", *_sessionID);
    reply.insert("ERROR_CODE", qint64(raw(_retErrorCode)));
    return reply;
}

TaskInfoCancelFromHome::TaskInfoCancelFromHome(const QString& actionName,
                                               const QVariantList& finishContentList)
    : _contentInfoList(finishContentList) {
    for (const QVariant& item : finishContentList) {
        auto r = std::make_shared<ActionInfo>();
        r->className = QStringLiteral("ActionInfo_CANCEL_FROMHOME");
        r->set("_actionName", actionName);
        r->set("_inContentInfo", item);
        _actionInfoList.push_back(r);
    }
}

QVariantMap cancelFromHomeReturnDictionary() {
    return {{"ACTION", QStringLiteral("ACTION_CONFIRM_CANCEL_FINISH")}, {"FROMSCAN", 0}};
}

} // namespace qv::reg
