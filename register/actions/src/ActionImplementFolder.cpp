/*
 * Runs one folder action: the raw kind and the record held by _parameter pick a branch, which
 * changes the disk through FolderOperate and the store through DBFolderHandle, then tells the
 * delegate the outcome. Add, rename and move change the disk first and the store second, so a
 * store exception is answered by rolling the disk back. A helper that returns false has already
 * reported its end, and the dispatcher then leaves without sending actionFinished. Results travel
 * back in the same record, which _parameter shares by pointer.
 */
#include "ActionImplementFolder.h"

#include "AIController.h"

#include "ActionImplementLabel.h"
#include "DBFolderHandle.h"
#include "FolderOperate.h"

#include "register/files/FileHandler.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

namespace {

using K = FolderActionType;

// The kinds that run nothing and report success at once.
bool isFinishOnly(K kind) {
    // A kind listed here skips the record lookup in doActionFromDazu, so it finishes even when
    // _parameter carries no record.
    switch (kind) {
    case K::Cancel:
    case K::Unknow:
    case K::Import:
    case K::Delete:
    case K::Copy:
    case K::Update:
    case K::UserFolderDel:
    case K::ArrageDBData:
        return true;
    default:
        return false;
    }
}

} // namespace

// Keep this list in step with doActionFromDazu: a kind named here needs a case there or a place in
// isFinishOnly, or the action ends in the default branch with an error. A raw value without a
// matching enumerator gives false.
bool ActionImplementFolder::isBuiltKind(int64_t kind) {
    const auto k = folderActionTypeFromRaw(kind);
    if (!k) return false;
    return isFinishOnly(*k) || *k == K::Init || *k == K::Search || *k == K::Order || *k == K::Unwrap ||
           *k == K::Add || *k == K::Rename || *k == K::Move || *k == K::MoveToTrash ||
           *k == K::RootChangeCheck || *k == K::RootChange || *k == K::UserFolderAdd ||
           *k == K::UserFolderRootAdd || *k == K::UserFolderOrder || *k == K::UserFolderRemove ||
           *k == K::ContentsExport || *k == K::ContentsImport || *k == K::CheckImpPause ||
           *k == K::CheckExpPause || *k == K::CheckImpMerge || *k == K::CalExpSize;
}

// Returns nothing, so bool callers write "return fail(...), false": the comma operator runs the
// report first and then yields false.
void ActionImplementFolder::fail(const char* log, ActionErr code) {
    // The text goes in as an argument and not as the format, because the dispatcher also passes
    // e.what(), which may contain percent signs.
    QVLOG_ERROR("%s", log);
    if (delegate) delegate->occuredActionError(code, _actionType, _parameter);
}

// The callback holds a copy of the delegate pointer, so the delegate has to outlive the
// FolderOperate call that uses it. Without a delegate the result is an empty Progress.
FolderOperate::Progress ActionImplementFolder::progressRelay() {
    if (!delegate) return {};
    ActionImplementDelegate* to = delegate;
    return [to](int64_t done, int64_t total) { to->actionProgress(done, total); };
}

// The old folder is deleted last, after the store has accepted the move; until then a late cancel
// or a store failure can still be undone from successedFiles.
bool ActionImplementFolder::move(ActionInfo& record) {
    QVLOG_INFO("2.実際フォルダを移動する");
    const FolderOperate::MoveResult moved = FolderOperate::moveFolder(record, _cancelAction, progressRelay());
    // Both cancel codes end as a plain cancel, so the manager gets no error report for an action
    // that was stopped on request.
    if (moved.Error == ActErr_CancelOK || moved.Error == ActErr_CancelError) return canceled();
    if (moved.Error != ActErr_OK) return fail("フォルダ移動操作は失敗した", moved.Error), false;
    // No file list means the target is already the parent folder: there is nothing to record, so
    // the store step is skipped and the action counts as a success.
    if (!moved.successedFiles) {
        QVLOG_DEBUG("目標フォルダは親フォルダです,実際操作が発生していない");
        return true;
    }
    // The cancel flag may be set after moveFolder has returned. This is the last point that
    // honours it, as the store update comes next.
    if (_cancelAction) {
        FolderOperate::cancelMoveFolder(*moved.successedFiles);
        return canceled();
    }
    QVLOG_INFO("3.DBにコンテンツ情報更新");
    QList<std::pair<QString, QString>> merged;
    try {
        merged = DBFolderHandle::moveFolder(record, moved.successedFiles, moved.isCaseSensitive);
    } catch (const std::exception&) {
        // The files have already moved when the store throws, so they go back before the error is
        // reported; otherwise disk and store would disagree.
        FolderOperate::rollbackMoveFolder(*moved.successedFiles);
        return fail("フォルダ移動操作は失敗した", ActErr_DBCoreDataError), false;
    }
    if (!merged.isEmpty()) {
        // The merged folders' learned naming rules go with their contents.
        AIController::shared().mergeFolders(merged);
        QStringList text;
        for (const auto& [from, to] : merged)
            text << from + QStringLiteral("->") + to;
        QVLOG_INFO("Merge FolderDatas: %s", qUtf8Printable(text.join(QStringLiteral(", "))));
    }
    QVLOG_INFO("4.元フォルダを削除する");
    if (moved.oldFolderPath) FolderOperate::deleteMovedFolder(*moved.oldFolderPath);
    return true;
}

// Content goes to the trash, then the emptied folders leave the store, and only then are the
// leftover directories deleted from the paths gathered in the first step. A store failure
// therefore leaves those directories in place.
bool ActionImplementFolder::remove(ActionInfo& record) {
    QVLOG_INFO("2.実際フォルダをtrashに移動する");
    FolderOperate::RemoveResult removed;
    try {
        removed = FolderOperate::moveFolderSubContentToTrash(record, _cancelAction, progressRelay());
    } catch (const FileError& e) {
        // The handlers are tried in order: the FileError one stands first to keep its more exact
        // code, while other standard exceptions are reported as a store error.
        return fail("フォルダの削除操作は失敗した", FileHandler::getActionErr(e)), false;
    } catch (const std::exception&) {
        return fail("フォルダの削除操作は失敗した", ActErr_DBCoreDataError), false;
    }
    if (removed.actionRes == ActErr_CancelOK) return canceled();
    if (removed.actionRes != ActErr_OK)
        return fail("フォルダをtrashへ移動操作は失敗した", removed.actionRes), false;
    if (_cancelAction) return canceled();
    QVLOG_INFO("3.DBにコンテンツ情報更新");
    QStringList ids;
    try {
        ids = DBFolderHandle::removeEmptyFolder(record);
    } catch (const std::exception&) {
        return fail("フォルダの削除操作は失敗した", ActErr_DBCoreDataError), false;
    }
    if (!ids.isEmpty()) AIController::shared().removeFolders(ids);
    QVLOG_INFO("Remove FolderDatas: %s", qUtf8Printable(ids.join(QStringLiteral(", "))));
    QVLOG_INFO("4.殘り空フォルダを削除する");
    FolderOperate::deleteRemovedFolder(removed.subRegFolderPaths);
    return true;
}

// Returns false so that a step can end with "return canceled();" and the dispatcher sends no
// second report.
bool ActionImplementFolder::canceled() {
    if (delegate) delegate->actionWasCanceled(_parameter);
    return false;
}

// Each case must either break, which leads to the single actionFinished at the end, or return
// after an error, cancel or pause has been reported. Mixing the two would report the action twice
// or not at all.
void ActionImplementFolder::doActionFromDazu() {
    QVLOG_INFO("FolderAction from home start.");
    const auto kind = folderActionTypeFromRaw(_actionType);
    if (kind && !isFinishOnly(*kind)) {
        QVLOG_INFO("1.Dazuからアクション情報取得");
        ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
        // The folder listing may come without a record: it then lists into one of its own.
        if (!record && *kind == K::Init) {
            record = std::make_shared<ActionInfo>();
            record->className = QStringLiteral("ActionInfo_ACTION_FOLDER_INIT");
            // The new record has to go back into _parameter, since that is what actionFinished
            // hands over; otherwise the listing that initFolder writes would be lost with the
            // local pointer.
            _parameter = QVariant::fromValue(record);
        }
        // A _parameter that holds some other type ends here as well, because value() then yields a
        // null pointer.
        if (!record) return fail("情報エラー", ActErr_InfoError);
        try {
            switch (*kind) {
            case K::Add: {
                QVLOG_INFO("2.実際フォルダを追加する");
                const FolderOperate::Plan plan = FolderOperate::createNewFolder(*record);
                if (plan.code != ActErr_OK) return fail("新規フォルダ操作は失敗した", plan.code);
                QVLOG_INFO("3.DBにコンテンツ情報新規登録");
                try {
                    DBFolderHandle::addFolder(*record);
                } catch (const std::exception&) {
                    // The plan returned by createNewFolder is what the rollback needs, so it is
                    // kept until the store has taken the new folder.
                    FolderOperate::rollbackAddFolder(plan);
                    return fail("新規フォルダ操作は失敗した", ActErr_DBCoreDataError);
                }
                break;
            }
            case K::Rename: {
                QVLOG_INFO("2.フォルダの名前を更新する");
                const FolderOperate::Plan plan = FolderOperate::renameFolder(*record);
                // An unchanged name is not an error: the break skips the store and leads to the
                // finished report.
                if (plan.code == ActErr_NoNeedToOperate) {
                    QVLOG_DEBUG("フォルダ名変わらない,実際操作が発生していない");
                    break;
                }
                if (plan.code != ActErr_OK) return fail("フォルダの名前を更新操作は失敗した", plan.code);
                QVLOG_INFO("3.DBにコンテンツ情報更新");
                try {
                    DBFolderHandle::renameFolder(*record);
                } catch (const std::exception&) {
                    FolderOperate::rollbackRenameFolder(plan);
                    return fail("フォルダの変名操作は失敗した", ActErr_DBCoreDataError);
                }
                break;
            }
            case K::Move:
                if (!move(*record)) return;
                break;
            case K::ContentsExport:
            case K::ContentsImport:
            case K::CheckImpPause:
            case K::CheckExpPause:
            case K::CheckImpMerge:
            case K::CalExpSize:
                if (!userData(*kind, *record)) return;
                break;
            case K::MoveToTrash:
                if (!remove(*record)) return;
                break;
            case K::RootChangeCheck:
                if (!rootChangeCheck(*record)) return;
                break;
            case K::RootChange:
                if (!rootChange(*record)) return;
                break;
            case K::UserFolderAdd:
                if (!userFolderAdd(*record)) return;
                break;
            case K::UserFolderRootAdd:
                if (!userFolderRootAdd(*record)) return;
                break;
            case K::UserFolderOrder:
                // There is no result to test: a failed reordering is swallowed inside, and the
                // action still reports that it finished.
                userFolderOrder(*record);
                break;
            case K::UserFolderRemove:
                if (!userFolderRemove(*record)) return;
                break;
            case K::Init:
                QVLOG_INFO("2.初期化フォルダ");
                // Init and Search have no handler of their own, so an exception from either goes
                // to the outer catch.
                DBFolderHandle::initFolder(*record);
                break;
            case K::Search:
                QVLOG_INFO("2.DBでフォルダ情報を検索する");
                DBFolderHandle::searchFolder(*record);
                break;
            case K::Order:
                QVLOG_INFO("2.フォルダ番号を調整する");
                try {
                    DBFolderHandle::orderFolder(*record);
                } catch (const std::exception&) {
                    return fail("フォルダ番号の調整操作は失敗した", ActErr_DBCoreDataError);
                }
                break;
            case K::Unwrap:
                QVLOG_INFO("2.DBにコンテンツ情報処理");
                try {
                    DBFolderHandle::unwrapFolder(*record);
                } catch (const std::exception&) {
                    return fail("展開や収納操作は失敗した", ActErr_DBCoreDataError);
                }
                break;
            default:
                // The factory makes folder executors only of the kinds above.
                return fail("folder action without a home executor", ActErr_InfoError);
            }
        } catch (const std::exception& e) {
            // Catches what the cases let through and reports it as a store error. Nothing is
            // undone here, so a step that needs a rollback must catch for itself.
            return fail(e.what(), ActErr_DBCoreDataError);
        }
    }
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("FolderAction from home end.");
}

} // namespace qv::reg
