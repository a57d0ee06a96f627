// The home application's file requests that touch no file: favourites, invoices, the option
// lists of the metadata panel, list settings and searches of the store.

#include "ActionImplementFile.h"
#include "ActionImplementLabel.h"

#include "AIController.h"
#include "DBContentHandle.h"
#include "ScanContentOperate.h"

#include "QVDBManager/ContentQuery.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace qv::reg {

namespace {

// The search assistant rebuilds its data while this file exists.
bool isAIUpdating() {
    // The file's existence is the whole signal, looked up afresh on each call and never cached
    // here.
    return QFileInfo::exists(QString::fromStdString(qv::paths::suiteSupportDir()) +
                             QStringLiteral("/Managed/QuvindraDazuSearch_V2_Temp.db"));
}

std::optional<db::QVContentQueryPredicate> queryOf(const ActionInfo& info) {
    const QVariant search = info.value("_inSearch");
    // The type is checked first because toMap on another type gives an empty map, which would then
    // be read as a query.
    if (search.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return db::QVContentQueryPredicate::fromDictionary(search.toMap());
}

// Writes a log line when it answers true, so it should be asked only while the assistant is
// updating; searchFromDazu tests that first.
bool isKeyWordSearching(const ActionInfo& info) {
    const auto query = queryOf(info);
    if (!query || query->allKeywords().isEmpty()) return false;
    QVLOG_INFO("AIUpdating, keyWord search returns no search result.");
    return true;
}

// The contents the search assistant finds for the query's keywords, one group per keyword.
std::optional<QStringList> assistantContentIds(const ActionInfo& info,
                                               const std::function<bool()>& cancelled) {
    const auto query = queryOf(info);
    if (!query) return std::nullopt;
    const QStringList keywords = query->allKeywords();
    // No value means that the assistant was not asked, which is different from a list in which it
    // found nothing.
    if (keywords.isEmpty()) return std::nullopt;
    std::vector<QStringList> conversions;
    // Each keyword becomes a group of one: the keywords a and b give {a} and {b}, not a single
    // group {a, b}.
    for (const QString& k : keywords)
        conversions.push_back({k});
    return AIController::shared().getContentIdList(conversions, cancelled);
}

// The keyword field offers at most this many completions.
constexpr int64_t kMaxKeywordCandidates = 8;

} // namespace

// Dispatches in two passes: the first decides whether the content must be locked, the second runs
// the handler. The lock belongs to this function's scope, so it covers the whole handler,
// including its report, and is released on return.
void ActionImplementFile::doActionFromDazu() {
    // The kinds that move, rename or remove a content's files hold its lock while they run.
    std::unique_ptr<ContentLock> contentLock;
    switch (FileActionType(_actionType)) {
    case FileActionType::Move:
    case FileActionType::MoveToTrash:
    case FileActionType::Rename:
    case FileActionType::ContentDelete:
        // Taken before the second switch, so that no handler touches the files without it. A new
        // kind that moves, renames or removes a content's files has to be listed in both switches.
        contentLock = lockContentOfRecord(_parameter);
        break;
    default:
        break;
    }
    switch (FileActionType(_actionType)) {
    case FileActionType::Search:
        searchFromDazu();
        return;
    case FileActionType::MetaInitLimit:
        candidatesFromDazu();
        return;
    case FileActionType::Favorite:
    case FileActionType::Invoice:
    case FileActionType::MetaInit:
    case FileActionType::MetaAdd:
    case FileActionType::MetaDelete:
    case FileActionType::ListManager:
        storeUpdateFromDazu();
        return;
    case FileActionType::Cancel:
        cancelFromDazu();
        return;
    case FileActionType::Copy:
        copyFromDazu();
        return;
    case FileActionType::Move:
        moveFromDazu();
        return;
    case FileActionType::MoveToTrash:
        removeFromDazu();
        return;
    case FileActionType::Rename:
        renameFromDazu();
        return;
    case FileActionType::Import:
        importFromDazu();
        return;
    case FileActionType::Edit:
        editFromDazu();
        return;
    case FileActionType::ContentDelete:
        deleteFromDazu();
        return;
    case FileActionType::RawdataDelete:
        rawDataDeleteFromDazu();
        return;
    case FileActionType::BookRawdataDelete:
        bookRawDataDeleteFromDazu();
        return;
    case FileActionType::MetaEdit:
        metaEditFromDazu();
        return;
    case FileActionType::A3Merge:
    case FileActionType::JpgCollectionEdit:
        pageEditFromDazu();
        return;
    case FileActionType::BookCorrect:
        bookCorrectFromDazu();
        return;
    case FileActionType::TypeChangeWithRaw:
        typeChangeWithRaw();
        return;
    case FileActionType::TypeChangeWithoutRaw:
        typeChangeWithoutRaw();
        return;
    case FileActionType::TypeChangeCancel:
    case FileActionType::TypeChangeRegisterErrorRe:
        typeChangeUndo();
        return;
    default:
        // The factory makes home executors only of the kinds above.
        QVLOG_ERROR("file action %lld has no home executor", static_cast<long long>(_actionType));
        // A kind without a handler still gets an answer, so the request does not end silently.
        if (delegate) delegate->occuredActionError(ActErr_InfoError, _actionType, _parameter);
        return;
    }
}

namespace {

// What storeUpdateFromDazu needs to know about one kind of request. The operation signals failure
// by throwing, and its results stay in the record it is given. failureLog may be null, in which
// case a general text is logged.
struct StoreStep {
    const char* storeLog;
    std::function<void(ActionInfo&)> operation;
    const char* failureLog;
    bool reportsProgress;
};

// Gives no value for a kind that is not a plain store update; the caller reports that as an
// information error.
std::optional<StoreStep> storeStepOf(FileActionType kind) {
    switch (kind) {
    case FileActionType::Favorite:
        return StoreStep{"2.DBにファイルにお気にいり操作処理", &DBContentHandle::beFavoriteContent,
                         "ファイルにお気にいり操作は失敗した", true};
    case FileActionType::Invoice:
        // The invoice's sync state starts over: the content is no longer what was synchronised.
        return StoreStep{"2.DBに操作処理", [](ActionInfo& i) { DBContentHandle::beInvoiceContent(i, 0); },
                         "ファイルInvoice操作は失敗した", true};
    case FileActionType::MetaAdd:
        return StoreStep{"2.DBにメタの追加処理", &DBContentHandle::addContentMetaData,
                         "メタデータ追加操作は失敗した", false};
    case FileActionType::MetaDelete:
        return StoreStep{"2.DBにメタの削除処理", &DBContentHandle::delContentMetaData,
                         "メタデータ削除操作は失敗した", false};
    case FileActionType::ListManager:
        return StoreStep{"2.DBにデータの処理", &DBContentHandle::fileListManager, "データ処理は失敗した",
                         false};
    case FileActionType::MetaInit:
        return StoreStep{"2.DBにメタ初期化処理", &DBContentHandle::initContentMetaData, nullptr, true};
    default:
        return std::nullopt;
    }
}

} // namespace

// Runs the kinds that differ only in their store operation through one path: look up the step,
// make sure of a record, run the operation, then report. A new kind of this sort needs a row in
// storeStepOf and a case in doActionFromDazu.
void ActionImplementFile::storeUpdateFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const auto step = storeStepOf(FileActionType(_actionType));
    ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    // The metadata listing may come without a record: it then lists into one of its own.
    if (!record && FileActionType(_actionType) == FileActionType::MetaInit) {
        record = std::make_shared<ActionInfo>();
        record->className = QStringLiteral("ActionInfo_ACTION_FILE_METADATA_INIT");
        // The parameter is replaced too, because the final report sends _parameter; otherwise the
        // listing would be lost with the local record.
        _parameter = QVariant::fromValue(record);
    }
    // Checked before the step is used for logging, since both the step and the record are
    // dereferenced from here on.
    if (!step || !record) {
        if (delegate) delegate->occuredActionError(ActErr_InfoError, _actionType, _parameter);
        return;
    }
    QVLOG_INFO("%s", step->storeLog);
    try {
        // Changes the record in place, so the same object carries the results to the delegate.
        step->operation(*record);
    } catch (const std::exception&) {
        QVLOG_ERROR("%s", step->failureLog ? step->failureLog : "store request failed");
        // Whatever exception the store raised, the requester sees a single database error code,
        // and the return keeps the finished report from following it.
        if (delegate) delegate->occuredActionError(ActErr_DBCoreDataError, _actionType, _parameter);
        return;
    }
    // Progress comes before the finished report. Adding or deleting metadata and the list manager
    // skip it and only finish.
    if (step->reportsProgress) {
        QVLOG_INFO("3.処理進捗報告");
        if (delegate) delegate->actionProgress(-1, -1);
    }
    if (delegate) delegate->actionFinished(_parameter);
}

// Serves two requests that share one action type: completions for a keyword being typed, taken
// from the search assistant, and metadata candidates taken from the store. Both put their answer
// into the record.
void ActionImplementFile::candidatesFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    if (!record) {
        if (delegate) delegate->occuredActionError(ActErr_InfoError, _actionType, _parameter);
        return;
    }
    // A flag that is absent or cannot be read as a boolean counts as false and leads to the store
    // lookup.
    if (qv::plist::variantAsBool(record->value("_inIsKeyWordSearch")).value_or(false)) {
        // Words the search assistant learned that complete the keyword being typed.
        const QVariant keyword = record->value("_inKeyWord");
        // With no keyword typed yet the assistant is not asked and _outMetaInfos is left alone,
        // but the request still finishes normally.
        if (keyword.typeId() == QMetaType::QString && !keyword.toString().isEmpty()) {
            QStringList words;
            for (const QVariantMap& candidate : AIController::shared().getCandidateWords(
                     keyword.toString(), {keyword.toString()}, kMaxKeywordCandidates)) {
                const QVariant word = candidate.value(QString::fromLatin1(CandidateKey::word));
                // Candidates without a text are passed over, so fewer than the eight requested may
                // be returned.
                if (word.typeId() == QMetaType::QString) words << word.toString();
            }
            // Set even when no word was found, so a typed keyword gets an empty list and not a
            // missing entry.
            record->set("_outMetaInfos", QVariantMap{{QStringLiteral("KeywordCandicate"), words}});
        }
    } else {
        QVLOG_INFO("2.DBにメタ初期化限界処理");
        DBContentHandle::searchMetaCandidates(*record);
    }
    QVLOG_INFO("3.処理進捗報告");
    if (delegate) {
        delegate->actionProgress(-1, -1);
        delegate->actionFinished(_parameter);
    }
}

// Searches in two stages: the assistant turns keywords into content ids, then the store search
// combines them with the query. Both receive a callback that reads the cancel flag, so a cancel
// can be noticed while they run.
void ActionImplementFile::searchFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    if (!record) {
        if (delegate) delegate->occuredActionError(ActErr_InfoError, _actionType, _parameter);
        return;
    }
    // Only keyword searches depend on the assistant's data, so a query without keywords still goes
    // to the store during a rebuild. The order matters, because the second test writes a log line.
    if (isAIUpdating() && isKeyWordSearching(*record)) {
        // The rebuild is not treated as an error: the request finishes successfully with an empty
        // list.
        record->set("_outFiles", QVariantList());
    } else {
        // The flag is read anew on each call, so the callback sees a cancel set after the search
        // began.
        const auto ids = assistantContentIds(*record, [this] { return _cancelAction.load(); });
        QVLOG_INFO("1.DBとAIでファイル情報を検索する");
        try {
            DBContentHandle::searchFiles(*record, ids, [this] { return _cancelAction.load(); });
        } catch (const std::exception&) {
            QVLOG_ERROR("ファイル情報検索操作は失敗した");
            // A store failure is reported as an error even if the user has cancelled in the
            // meantime, because the return comes before the cancel check.
            if (delegate) delegate->occuredActionError(ActErr_DBCoreDataError, _actionType, _parameter);
            return;
        }
        // A search the user cancelled finishes with nothing found.
        if (_cancelAction) record->set("_outFiles", QVariantList());
    }
    // Reached by the rebuild, the completed search and the cancelled one alike; the requester
    // tells them apart only by what _outFiles holds.
    if (delegate) delegate->actionFinished(_parameter);
}

// Answers with success without reading or changing the record.
void ActionImplementFile::cancelFromDazu() {
    // The store-only kinds leave nothing to undo: each finished item stays as it was done.
    if (delegate) delegate->cancelFinished(ActErr_OK, _parameter);
}

} // namespace qv::reg
