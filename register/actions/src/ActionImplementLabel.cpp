/*
 * Maps a label request's raw kind to a store operation with its log texts, runs that operation on
 * the request's record and tells the delegate the outcome. stepOf is the table and
 * doActionFromDazu the single runner, so a further kind needs a case in the table and no new
 * control flow. A failure is reported and ends the run; otherwise control reaches the finished
 * report.
 */
#include "ActionImplementLabel.h"

#include "DBLabelHandle.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

namespace {

struct LabelStep {
    const char* storeLog;
    void (*operation)(ActionInfo&);
    const char* failureLog;
};

// An empty result means no store operation belongs to the kind; the runner then goes straight to
// its finished report.
std::optional<LabelStep> stepOf(LabelActionType kind) {
    switch (kind) {
    case LabelActionType::Add:
        return LabelStep{"2.DBにLABEL情報新規登録", &DBLabelHandle::addLabel, "ラベルの追加操作は失敗した"};
    case LabelActionType::Delete:
        return LabelStep{"2.DBにLABEL情報削除", &DBLabelHandle::removeLabel, "ラベルの削除操作は失敗した"};
    case LabelActionType::Rename:
        return LabelStep{"2.DBにLABEL名前更新", &DBLabelHandle::renameLabel, "ラベルの重命名操作は失敗した"};
    case LabelActionType::Order:
        return LabelStep{"2.DBにLABEL番号更新", &DBLabelHandle::orderLabel, "ラベルの番号调整操作は失敗した"};
    case LabelActionType::Init:
        // This kind has no failure text, so the runner substitutes a fixed one: a null pointer
        // must not reach the %s of the log.
        return LabelStep{"2.DBでLABEL情報検索", &DBLabelHandle::initLabel, nullptr};
    default:
        return std::nullopt;
    }
}

} // namespace

void ActionImplementLabel::doActionFromDazu() {
    QVLOG_INFO("LabelAction from home start.");
    const auto kind = labelActionTypeFromRaw(_actionType);
    if (const auto step = kind ? stepOf(*kind) : std::nullopt) {
        QVLOG_INFO("1.Dazuからアクション情報取得");
        const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
        QVLOG_INFO("%s", step->storeLog);
        ActionErr failure = ActErr_OK;
        if (!record) {
            // The factory always gives a record; without one there is nothing to change.
            failure = ActErr_InfoError;
        } else {
            // Exceptions end here as codes, so the failure branch below is the one place that
            // reports them. Only kSameTagExist keeps a code of its own.
            try {
                step->operation(*record);
            } catch (const DBLabelError& e) {
                failure =
                    e.code == DBLabelError::kSameTagExist ? ActErr_DBSameTagExist : ActErr_DBCoreDataError;
            } catch (const std::exception&) {
                failure = ActErr_DBCoreDataError;
            }
        }
        if (failure != ActErr_OK) {
            QVLOG_ERROR("%s", step->failureLog ? step->failureLog : "label request without its record");
            if (delegate) delegate->occuredActionError(failure, _actionType, _parameter);
            return;
        }
    }
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("LabelAction from home end.");
}

} // namespace qv::reg
