/*
 * Turns file actions into new values of the state dictionary, chiefly its Files slice, a
 * QVFilesModel with the shown list and its fetching, progress and sorting flags. handleAction
 * matches the action's type string, lets a handler change a copy of the slice and puts that copy
 * into a new dictionary. Long operations arrive as StatusChangedAction and go from Initializing
 * through Pending to Fulfilled or Rejected, while notices arrive as plain BaseAction. Change sets
 * are merged into the list, which is then sorted if due and marked as changed. Option kinds found
 * in a payload are spread over their own slices by fanOutOptionKinds. A slice has to exist before
 * its actions have an effect; initialState creates the Files one.
 */
#include "dazu/state/FileReducer.h"
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileMerge.h"
#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/OptionMerge.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"

#include <array>

namespace qv::dazu {

using redux::Action;
using redux::ActionStatus;
using redux::StateDict;
using redux::StatusChangedAction;
namespace ItemKey = db::ItemKey;

namespace {

// The position of a string is the numeric value of its QVFileActionType, and both conversions
// below rely on it: index 0 is search, index 1 is add. A new type has to take the same place in
// the enum and here, and the array size has to grow with it.
constexpr std::array<const char*, 24> kTypeStrings = {
    "##ActionType-File-search##",
    "##ActionType-File-add##",
    "##ActionType-File-move##",
    "##ActionType-File-copy##",
    "##ActionType-File-remove##",
    "##ActionType-File-removetrash##",
    "##ActionType-File-rename##",
    "##ActionType-File-back##",
    "##ActionType-File-favorite##",
    "##ActionType-register##",
    "##ActionType-File-editMata##",
    "##ActionType-File-emptyfilesstate##",
    "##ActionType-File-UpdateProShowStatus##",
    "##ActionType-File-UpdatefetchingStatus##",
    "##ActionType-File-reRecogniseStatus##",
    "##ActionType-File-delete##",
    "##ActionType-updateStatus##",
    "##ActionType-updateOCRFinished##",
    "##ActionType-extAppUpdate##",
    "##ActionType-ReceiptTypeChange##",
    "##ActionType-File-datasync##",
    "##ActionType-File-getSyncfiles##",
    "##ActionType-File-getSyncfiles-error##",
    "##ActionType-File-removeSyncfiles##",
};

// Gives nullptr for an action without a status; the handlers then return their state unchanged.
const StatusChangedAction* statusAction(const Action& action) {
    return dynamic_cast<const StatusChangedAction*>(&action);
}
bool isPlain(const Action& action) {
    return dynamic_cast<const redux::BaseAction*>(&action) != nullptr;
}

QVariant filesVariant(const QVFilesModel& m) {
    return QVariant::fromValue(m);
}

// Sorting steps after a merge that gave a model.
void sortAlwaysFinish(QVFilesModel& m) {
    m.filesModel = sortMergeFilemodel(m.filesModel);
    m.isSorted = true;
    markFilesChanged(m);
}
void sortIfNeededFinish(QVFilesModel& m) {
    // Sorts at most once until something resets isSorted. A list already marked as sorted keeps
    // the order the merge gave it.
    if (m.isNeedSorted && !m.isSorted) {
        m.filesModel = sortMergeFilemodel(m.filesModel);
        m.isSorted = true;
    }
    markFilesChanged(m);
}
// Only the first sort descriptor counts. When it is the title or the draft date, or when there is
// none, the merged order is kept; with another key the list is sorted again. In both cases the
// list is then marked as sorted.
void scannedDataFinish(QVFilesModel& m) {
    const auto descriptors = currentSortDescriptors();
    if (descriptors && !descriptors->empty()) {
        const QString first = descriptors->front().descriptor.keyPath;
        if (!first.isEmpty() && first != ItemKey::titleKey.key() && first != ItemKey::draftDateKey.key())
            m.filesModel = sortMergeFilemodel(m.filesModel);
    }
    m.isSorted = true;
    markFilesChanged(m);
}

enum class Finish { Always, IfNeeded };

// Merges with flag true and applies the finish; true when the merge gave a model.
bool mergeAndFinish(QVFilesModel& m, const QVariant& changeSet, Finish finish, bool flag = true) {
    auto merged = mergeDatatoFilesModel(m, changeSet, flag);
    // No merged model means that `m` stays exactly as it was: no sorting and no change mark.
    // Callers still update their flags themselves.
    if (!merged) return false;
    m = std::move(*merged);
    if (finish == Finish::Always)
        sortAlwaysFinish(m);
    else
        sortIfNeededFinish(m);
    return true;
}

// A notice built before the search now shown was prepared.
bool isStaleNotice(const QVariantMap& payload, const char* stampKey) {
    const QVariant stamp = payload.value(QLatin1String(stampKey));
    if (stamp.typeId() != QMetaType::QDateTime) return false;
    const auto searchStart = QVFileActionCreator::searchUpdateDate();
    return searchStart && stamp.toDateTime() < *searchStart;
}

// A search has started and its first results have not arrived.
bool awaitingFirstResults(const QVFilesModel& m) {
    // startListing sets isSearching and empties the list, and the first Pending, Fulfilled or
    // Rejected clears isSearching again. An empty list after a finished search therefore does not
    // hold back notices.
    return m.isSearching && m.filesModel.isEmpty();
}

void startA(QVFilesModel& m) {
    m.isfetching = true;
    m.isShowProgress = true;
    m.strUpdateWithActionType.clear();
    m.progressInfo.clear();
}
// The start of the quick operations. Unlike startA it leaves isShowProgress and progressInfo
// alone, so they do not bring up the progress display.
void startB(QVFilesModel& m) {
    m.isfetching = true;
    m.strUpdateWithActionType.clear();
}
void needSortMark(QVFilesModel& m) {
    if (!m.isNeedSorted && !isFileListMode()) m.isNeedSorted = true;
}
void progress(QVFilesModel& m, const QVariant& payload) {
    // A payload that is not a map keeps the last progress information instead of wiping it.
    if (auto map = asStringMap(payload)) m.progressInfo = *map;
}

// The operation handlers of the list, by row of their table.
enum class Op { Add, Copy, Move, RemoveFamily, Rename, Favorite, DataSync, ChangeType };

// One state machine for all the list operations, with the differences decided by `op`. A plain
// action without a status changes nothing.
QVFilesModel operation(Op op, QVFilesModel m, const Action& action) {
    const auto* status = statusAction(action);
    if (!status) return m;
    const QString own = action.type();
    const QVariant payload = action.payload();
    const bool absent = !payload.isValid();
    // Quick operations start without the progress display, ignore Pending and never merge the
    // payload of a rejection.
    const bool quick = op == Op::Favorite || op == Op::DataSync || op == Op::ChangeType;
    // Add and copy bring new items into the list, so it is sorted after each merge. The others
    // sort only if the list needs it and is not yet sorted.
    const Finish finish = (op == Op::Add || op == Op::Copy) ? Finish::Always : Finish::IfNeeded;
    switch (status->status()) {
    case ActionStatus::Initializing:
        if (quick)
            startB(m);
        else
            startA(m);
        if (op == Op::Move || op == Op::Rename) needSortMark(m);
        return m;
    case ActionStatus::Pending:
        if (!quick) progress(m, payload);
        return m;
    case ActionStatus::Fulfilled:
        // A success without a change set, as favourite and data sync report when the filter leaves
        // nothing. Only the fetching flag is cleared; the list and the last update type stay.
        if (absent) {
            m.isfetching = false;
            return m;
        }
        mergeAndFinish(m, payload, finish);
        m.isfetching = false;
        if (op != Op::Favorite && op != Op::ChangeType) m.isShowProgress = false;
        m.strUpdateWithActionType = own;
        return m;
    case ActionStatus::Rejected:
        // Quick operations and rename have no partial results, so their rejection ends the
        // fetching without touching the list.
        if (absent || quick || op == Op::Rename) {
            m.isfetching = false;
            if (quick || op == Op::Rename) m.strUpdateWithActionType.clear();
            return m;
        }
        {
            // The payload is either the change set of the part that was done or an error code.
            // Fetching ends and the update type is set whether or not a merge came of it.
            const bool merged = mergeAndFinish(m, payload, finish);
            m.isfetching = false;
            // Only an import with nothing merged hides the progress here. For the other operations
            // the flag stays until an UpdateProShowStatus action clears it.
            if (op == Op::Add && !merged) m.isShowProgress = false;
            m.strUpdateWithActionType = own;
        }
        return m;
    default:
        return m;
    }
}

QVFilesModel updateStatus(QVFilesModel m, const Action& action) {
    if (!isPlain(action)) return m;
    const auto payload = asStringMap(action.payload());
    if (!payload || payload->isEmpty()) return m;
    // Maps content ids to their new process status. Contents whose id is not in it are passed
    // over.
    const auto statuses = asStringMap(payload->value(QStringLiteral("Status")));
    if (!statuses) return m;
    if (isStaleNotice(*payload, "updateStatusDate") || awaitingFirstResults(m)) return m;
    const QString contentId = ItemKey::contentIdKey.key(), statusKey = ItemKey::processStatusKey.key();
    for (QVariant& content : m.filesModel) {
        if (content.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap c = content.toMap();
        const QVariant id = c.value(contentId);
        if (id.typeId() != QMetaType::QString) continue;
        auto found = statuses->constFind(id.toString());
        if (found == statuses->constEnd()) continue;
        c.insert(statusKey, *found);
        // toMap() gave a copy, so the changed map has to be written back into the list.
        content = c;
    }
    // Set even if no content matched. Since the order is unaffected by this handler, no sort is
    // run.
    m.isSorted = true;
    markFilesChanged(m);
    m.strUpdateWithActionType = action.type();
    return m;
}

// Reads the slice from the shared store, not from the state handed to the reducer. It is nullopt
// when there is no store, no state or no Files slice.
std::optional<QVFilesModel> currentFilesSlice() {
    auto store = redux::QVStore::shared();
    if (!store) return std::nullopt;
    const auto state = store->currentState();
    if (!state) return std::nullopt;
    return sliceAs<QVFilesModel>(*state, QLatin1String(SliceKey::Files));
}

QVFilesModel updateScannedData(QVFilesModel m, const Action& action) {
    if (!isPlain(action) || !action.payload().isValid()) return m;
    const auto current = currentFilesSlice();
    // The check for a search without results is made on the store's slice, while the merge below
    // works on `m`, the slice being reduced. If the store has no slice to check, the scanned data
    // is dropped.
    if (!current || awaitingFirstResults(*current)) return m;
    const auto changeSet = mergeFilesArraywithFilter(action.payload(), QStringLiteral("Content"), true);
    if (changeSet) {
        if (auto merged = mergeDatatoFilesModel(m, *changeSet, true)) {
            m = std::move(*merged);
            scannedDataFinish(m);
        }
    }
    // Set even when nothing was merged, so for accepted data the update type alone does not prove
    // that the list changed.
    m.strUpdateWithActionType = QLatin1String(kUpdateScannedDataType);
    return m;
}

// Registration, finished recognition and outside-application update notices.
StateDict registration(StateDict state, const Action& action, bool flag) {
    if (!isPlain(action)) return state;
    const auto payload = asStringMap(action.payload());
    if (!payload || isStaleNotice(*payload, "registerNoticeUpdateDate")) return state;
    auto m = sliceAs<QVFilesModel>(state, QLatin1String(SliceKey::Files));
    if (!m || awaitingFirstResults(*m)) return state;
    const QVariant content = payload->value(QStringLiteral("Content"));
    // `flag` is handed on to the merge: handleAction passes false for finished recognition and
    // true for the other two notices. A notice without a Content map skips the merge but still
    // records its type and its option kinds.
    if (asStringMap(content)) mergeAndFinish(*m, content, Finish::Always, flag);
    m->strUpdateWithActionType = action.type();
    // The merged files go into the dictionary before the fan-out, because the dictionary it
    // returns replaces `state` as a whole.
    state.insert(QLatin1String(SliceKey::Files), filesVariant(*m));
    if (auto kinds = asStringMap(payload->value(QStringLiteral("OptionKinds"))))
        state = QVFileReducer::fanOutOptionKinds(*kinds, std::move(state));
    return state;
}

// Metadata edit and re-recognition results.
StateDict editResult(StateDict state, const Action& action, bool isEdit) {
    const auto* status = statusAction(action);
    if (!status) return state;
    // The start and the rejection work on the slice named by the action, while a success writes
    // the Files slice.
    const QString name = action.reducerName();
    switch (status->status()) {
    case ActionStatus::Initializing:
        if (auto m = sliceAs<QVFilesModel>(state, name)) {
            m->isfetching = true;
            m->isShowProgress = false;
            m->strUpdateWithActionType.clear();
            m->progressInfo.clear();
            // Only a metadata edit asks for sorting; a re-recognition leaves isNeedSorted alone.
            if (isEdit) needSortMark(*m);
            state.insert(name, filesVariant(*m));
        }
        return state;
    case ActionStatus::Fulfilled: {
        const auto payload = asStringMap(action.payload());
        auto m = sliceAs<QVFilesModel>(state, QLatin1String(SliceKey::Files));
        if (!payload || !m) return state;
        const QVariant content = payload->value(QStringLiteral("Content"));
        if (asStringMap(content)) mergeAndFinish(*m, content, Finish::IfNeeded);
        m->isfetching = false;
        m->isShowProgress = false;
        // Re-recognition results are announced under the editMeta type too, so the two cannot be
        // told apart by this field.
        m->strUpdateWithActionType = toString(QVFileActionType::editMeta);
        state.insert(QLatin1String(SliceKey::Files), filesVariant(*m));
        if (auto kinds = asStringMap(payload->value(QStringLiteral("OptionKinds"))))
            state = QVFileReducer::fanOutOptionKinds(*kinds, std::move(state));
        return state;
    }
    case ActionStatus::Rejected:
        if (auto m = sliceAs<QVFilesModel>(state, name)) {
            m->isfetching = false;
            m->strUpdateWithActionType.clear();
            state.insert(name, filesVariant(*m));
        }
        return state;
    default:
        return state;
    }
}

// Keeps the query of the current search next to the list. An invalid payload removes the entry
// from an existing dictionary; other keys in it are kept.
void recordSearch(StateDict& state, const QVariant& payload) {
    if (auto dic = asStringMap(state.value(QLatin1String(SliceKey::SearchDic)))) {
        if (payload.isValid())
            dic->insert(QStringLiteral("searchDic"), payload);
        else
            dic->remove(QStringLiteral("searchDic"));
        state.insert(QLatin1String(SliceKey::SearchDic), *dic);
    } else {
        state.insert(QLatin1String(SliceKey::SearchDic), QVariantMap{{QStringLiteral("searchDic"), payload}});
    }
}
void clearSearch(StateDict& state) {
    if (auto dic = asStringMap(state.value(QLatin1String(SliceKey::SearchDic)))) {
        dic->remove(QStringLiteral("searchDic"));
        state.insert(QLatin1String(SliceKey::SearchDic), *dic);
    } else {
        // When there is no dictionary yet, one is created with an invalid value. Reading the key
        // gives the same as a missing key, though contains() would return true.
        state.insert(QLatin1String(SliceKey::SearchDic),
                     QVariantMap{{QStringLiteral("searchDic"), QVariant()}});
    }
}

// Appends a batch, leaving out contents that change notices already listed.
void appendBatch(QVFilesModel& m, const QVariantList& files) {
    const QString objectId = db::QVItemAttributeKey::objectIdKey.key();
    for (const QVariant& content : files) {
        const QVariant id = content.toMap().value(objectId);
        // With "7" in existMOIDs, a batch of 6, 7 and 8 adds only 6 and 8, so the content already
        // listed does not appear twice. A content without a string id cannot be checked and is
        // appended.
        if (id.typeId() == QMetaType::QString && m.existMOIDs.contains(id.toString())) continue;
        m.filesModel.append(content);
    }
    markFilesChanged(m);
}
void appendAIResults(QVFilesModel& m, const QVariantMap& batch) {
    if (auto ids = asStringList(batch.value(QLatin1String(ReplyKey::AIContentIDs))); ids && !ids->isEmpty())
        m.AIresults << *ids;
}

// A search or sync-file listing starts: the list and what was merged into it are dropped.
void startListing(QVFilesModel& m) {
    m.isfetching = m.isSearching = true;
    // Ids left over from the previous list would make appendBatch leave out contents that the new
    // listing should show.
    m.existMOIDs.clear();
    m.filesModel.clear();
    markFilesChanged(m);
    m.AIresults.clear();
    m.strUpdateWithActionType.clear();
}

StateDict search(StateDict state, const Action& action) {
    const auto* status = statusAction(action);
    if (!status) return state;
    const QString name = action.reducerName();
    const QVariant payload = action.payload();
    // Done before the slice is looked up, so the query is recorded even when the named slice does
    // not exist.
    if (status->status() == ActionStatus::Initializing) recordSearch(state, payload);
    auto m = sliceAs<QVFilesModel>(state, name);
    if (!m) return state;
    switch (status->status()) {
    case ActionStatus::Initializing:
        if (payload.metaType() == QMetaType::fromType<QVHSearchDataModel>()) {
            if (const auto& query = payload.value<QVHSearchDataModel>().queryPredicate) {
                // A batch size of 0 turns off later sorting; another size turns it on. isSorted
                // starts as true, so the IfNeeded finish does not sort until it is reset. If the
                // payload is no search model or has no query, both flags keep their earlier
                // values.
                m->isNeedSorted = query->batchSize != 0;
                m->isSorted = true;
            }
        }
        startListing(*m);
        break;
    case ActionStatus::Pending:
    case ActionStatus::Fulfilled: {
        // Fulfilled brings the last batch, not the complete result, so it is appended like the
        // ones before it.
        const bool last = status->status() == ActionStatus::Fulfilled;
        if (payload.isValid()) {
            const QVariantMap batch = payload.toMap();
            if (auto files = asListOfMaps(batch.value(QLatin1String(ReplyKey::Files)))) {
                appendBatch(*m, *files);
                // Sorting waits for the last batch; until then the contents stand in the order in
                // which they arrived.
                if (last && !m->isSorted) m->filesModel = sortMergeFilemodel(m->filesModel);
                appendAIResults(*m, batch);
            }
            m->strUpdateWithActionType = last ? toString(QVFileActionType::search) : QString();
            if (last) m->isSorted = true;
        }
        // The first batch already ends the searching state, even without a payload. From then on
        // notices are merged into the list again.
        m->isfetching = m->isSearching = false;
        break;
    }
    case ActionStatus::Rejected:
        m->isfetching = m->isSearching = false;
        m->isSorted = true;
        m->strUpdateWithActionType.clear();
        break;
    default:
        return state;
    }
    state.insert(name, filesVariant(*m));
    return state;
}

StateDict getSyncFiles(StateDict state, const Action& action) {
    const auto* status = statusAction(action);
    if (!status) return state;
    const QString name = action.reducerName();
    // A listing of sync files takes the place of a search, so the recorded query is dropped even
    // if the slice is missing.
    if (status->status() == ActionStatus::Initializing) clearSearch(state);
    auto m = sliceAs<QVFilesModel>(state, name);
    if (!m) return state;
    const QVariant payload = action.payload();
    switch (status->status()) {
    case ActionStatus::Initializing:
        startListing(*m);
        break;
    case ActionStatus::Pending:
        if (payload.isValid()) {
            if (auto batch = asListOfMaps(payload)) {
                QSet<QString> ids;
                for (const QVariant& c : *batch)
                    if (QVariant id = c.toMap().value(QStringLiteral("syncdata_id"));
                        id.typeId() == QMetaType::QString)
                        ids.insert(id.toString());
                // A batch replaces the entries with the same syncdata_id and goes to the end. With
                // s1 and s2 listed and s2 and s3 arriving, the list becomes s1, new s2, s3. Listed
                // entries without a string id are removed as well.
                m->filesModel.removeIf([&](const QVariant& c) {
                    const QVariant id = c.toMap().value(QStringLiteral("syncdata_id"));
                    return id.typeId() != QMetaType::QString || ids.contains(id.toString());
                });
                m->filesModel.append(*batch);
                markFilesChanged(*m);
            }
            m->strUpdateWithActionType.clear();
        }
        m->isfetching = m->isSearching = false;
        break;
    case ActionStatus::Fulfilled:
        if (payload.isValid()) {
            if (auto list = asListOfMaps(payload)) {
                // Unlike the last batch of a search, this payload is the whole list and replaces
                // what the batches built up.
                m->filesModel = *list;
                markFilesChanged(*m);
            }
            m->isSorted = true;
            m->strUpdateWithActionType = toString(QVFileActionType::getSyncfiles);
        }
        m->isfetching = m->isSearching = false;
        break;
    case ActionStatus::Rejected:
        m->isfetching = m->isSearching = false;
        m->isSorted = true;
        // The list gathered so far is kept. The separate type is how the failure can be told from
        // a finished listing.
        m->strUpdateWithActionType = toString(QVFileActionType::getSyncfilesError);
        break;
    default:
        return state;
    }
    state.insert(name, filesVariant(*m));
    return state;
}

QVFilesModel removeSyncFiles(QVFilesModel m, const Action& action) {
    const auto* status = statusAction(action);
    if (!status) return m;
    const QVariant payload = action.payload();
    switch (status->status()) {
    case ActionStatus::Initializing:
        startA(m);
        return m;
    case ActionStatus::Pending:
        progress(m, payload);
        return m;
    case ActionStatus::Fulfilled:
    // Success and failure are treated alike: whatever the payload reports is merged, so a removal
    // that stopped halfway still shows what it did. Without a payload only the two flags are
    // cleared.
    case ActionStatus::Rejected:
        if (payload.isValid()) {
            if (auto merged = mergeSyncDatatoFilesModel(m, payload)) {
                m = std::move(*merged);
                markFilesChanged(m);
            }
            m.strUpdateWithActionType = action.type();
        }
        m.isfetching = m.isShowProgress = false;
        return m;
    default:
        return m;
    }
}

StateDict empty(StateDict state, const Action& action) {
    if (!isPlain(action)) return state;
    // The recorded query goes together with the list, and it is cleared even if the named slice
    // does not exist.
    clearSearch(state);
    const QString name = action.reducerName();
    if (auto m = sliceAs<QVFilesModel>(state, name)) {
        m->filesModel.clear();
        markFilesChanged(*m);
        m->isfetching = false;
        m->strUpdateWithActionType = action.type();
        state.insert(name, filesVariant(*m));
    }
    return state;
}

} // namespace

// The match is exact. For an unknown string the result is nullopt, and handleAction returns the
// state as it was.
std::optional<QVFileActionType> fileActionTypeFromString(const QString& type) {
    for (size_t i = 0; i < kTypeStrings.size(); ++i)
        if (type == QLatin1String(kTypeStrings[i])) return static_cast<QVFileActionType>(i);
    return std::nullopt;
}

QString toString(QVFileActionType type) {
    // The index is not checked, so `type` has to be one of the values that the table covers.
    return QLatin1String(kTypeStrings[static_cast<size_t>(type)]);
}

StateDict QVFileReducer::fanOutOptionKinds(const QVariantMap& kinds, StateDict state) {
    for (const auto& [kind, slice] : optionKindSlices()) {
        const auto data = asStringMap(kinds.value(kind));
        auto model = sliceAs<QVMetasModel>(state, slice);
        // A kind that has no map in the payload, or whose slice is not in the state, is skipped;
        // the remaining kinds are still processed.
        if (!data || !model) continue;
        // Regions have a merge of their own that returns a whole model, so the version step below
        // does not apply to them.
        if (slice == QLatin1String("Regions")) {
            state.insert(slice, QVariant::fromValue(QVOptionKindReducer::mergeRegionsData(*model, *data)));
            continue;
        }
        const auto merged = slice == QLatin1String("Categorys")
                                ? mergeCategoryDatatoModel(model->_info, *data)
                                : mergeDatatoModel(model->_info, *data);
        if (merged) {
            model->_info = *merged;
            // The version goes up only when the merge gave a result. Otherwise the model is put
            // back with its old version, for example 4 stays 4.
            ++model->_dataVersion;
        }
        state.insert(slice, QVariant::fromValue(*model));
    }
    return state;
}

std::optional<StateDict> QVFileReducer::initialState(const std::optional<StateDict>& state, const Action&) {
    if (!state) return state;
    // An existing Files slice is kept, so a repeated Init action does not empty the list. A
    // missing state stays missing; no dictionary is created for it.
    if (state->contains(QLatin1String(SliceKey::Files))) return state;
    StateDict s = *state;
    QVFilesModel m;
    markFilesChanged(m);
    s.insert(QLatin1String(SliceKey::Files), filesVariant(m));
    return s;
}

std::optional<StateDict> QVFileReducer::handleAction(const std::optional<StateDict>& state,
                                                     const Action& action) {
    const QString name = action.reducerName();
    // An action without a reducer name is accepted only if it is the scanned-data update. It is
    // applied to the Files slice and is ignored during data sync.
    if (name.isEmpty()) {
        if (action.type() != QLatin1String(kUpdateScannedDataType) || !state) return state;
        if (isDataSync()) return state;
        auto files = sliceAs<QVFilesModel>(*state, QLatin1String(SliceKey::Files));
        if (!files) return state;
        StateDict s = *state;
        s.insert(QLatin1String(SliceKey::Files), filesVariant(updateScannedData(*files, action)));
        if (!action.payload().isValid()) return s;
        // The same payload is read twice: updateScannedData takes the file contents from it, and
        // here its option kinds are taken. If it has none, the dictionary with the updated files
        // is returned as it is.
        const auto kinds = asStringMap(mergeOptionKinds(action.payload()).value_or(QVariant()));
        if (!kinds) return s;
        return fanOutOptionKinds(*kinds, std::move(s));
    }
    if (action.type() == QLatin1String(redux::ActionTypes::Init) || !state)
        return initialState(state, action);
    const auto type = fileActionTypeFromString(action.type());
    if (!type) return state;
    // The slice is looked up under the action's reducer name. If there is none of the right type,
    // the action has no effect.
    auto model = sliceAs<QVFilesModel>(*state, name);
    if (!model) return state;

    using T = QVFileActionType;
    // In these two modes only emptying and the sync-file actions get through. Everything else
    // returns the state unchanged, so the results of ordinary file operations are not merged into
    // the list.
    if (isDataSync() || isCloudMode()) {
        switch (*type) {
        case T::emptyfilesstate:
            return empty(*state, action);
        case T::getSyncfiles:
            return getSyncFiles(*state, action);
        case T::removeSyncfiles: {
            StateDict s = *state;
            s.insert(name, filesVariant(removeSyncFiles(*model, action)));
            return s;
        }
        default:
            return state;
        }
    }

    // Cases that return directly take the whole state, because several of them also write the
    // search record or the option slices. The cases that break change only `m`, which is stored
    // after the switch.
    QVFilesModel m = *model;
    switch (*type) {
    case T::search:
        return search(*state, action);
    case T::registerNotice:
        return registration(*state, action, true);
    case T::updateOCRFinished:
        return registration(*state, action, false);
    case T::extAppUpdate:
        return registration(*state, action, true);
    case T::editMeta:
        return editResult(*state, action, true);
    case T::reRecogniseStatus:
        return editResult(*state, action, false);
    case T::emptyfilesstate:
        return empty(*state, action);
    // The counterpart of the restricted modes above: outside them the sync-file actions are
    // ignored.
    case T::getSyncfiles:
    case T::getSyncfilesError:
    case T::removeSyncfiles:
        return state;
    case T::UpdateProShowStatus:
        m.isShowProgress = false;
        break;
    case T::UpdatefetchingStatus:
        m.isfetching = false;
        break;
    case T::add:
        m = operation(Op::Add, m, action);
        break;
    case T::copy:
        m = operation(Op::Copy, m, action);
        break;
    case T::move:
        m = operation(Op::Move, m, action);
        break;
    // These four share one handler, since what disappears from the list is told by the change set
    // and not by the type. The handler records the action's own type as the update type.
    case T::remove:
    case T::removetrash:
    case T::deleteFiles:
    case T::back:
        m = operation(Op::RemoveFamily, m, action);
        break;
    case T::rename:
        m = operation(Op::Rename, m, action);
        break;
    case T::favorite:
        m = operation(Op::Favorite, m, action);
        break;
    case T::datasync:
        m = operation(Op::DataSync, m, action);
        break;
    case T::ReceiptTypeChange:
        m = operation(Op::ChangeType, m, action);
        break;
    case T::updateStatus:
        m = updateStatus(m, action);
        break;
    }
    StateDict s = *state;
    s.insert(name, filesVariant(m));
    return s;
}

redux::ReducerPtr<StateDict> QVFileReducer::reducer(const QString& name) {
    // An empty name falls back to the Files slice, the same key that initialState fills.
    return redux::Reducer<StateDict>::make(name.isEmpty() ? QLatin1String(SliceKey::Files) : name,
                                           &QVFileReducer::handleAction, {}, &QVFileReducer::initialState);
}

} // namespace qv::dazu
