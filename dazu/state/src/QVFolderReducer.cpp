// The folder reducer's registration, its routing by action type and the slice's initial state.
#include "dazu/state/QVFolderReducer.h"
#include "FolderTreeInternal.h"
#include "FolderVerbs.h"
#include "dazu/state/FileReducer.h"

namespace qv::dazu {

using redux::Action;
using redux::ActionStatus;
using redux::StateDict;
using namespace foldertree;

namespace folderverbs {

bool progressStep(const Action& action, bool& flag, QVariantMap& progressInfo) {
    const auto* status = statusOf(action);
    if (!status) return false;
    if (status->status() == ActionStatus::Initializing) {
        flag = true;
        progressInfo.clear();
        return true;
    }
    if (status->status() == ActionStatus::Pending) {
        if (auto map = asStringMap(action.payload())) progressInfo = *map;
        return true;
    }
    return false;
}

} // namespace folderverbs

namespace {

QVariant sliceVariant(const QVFoldersModel& m) {
    return QVariant::fromValue(m);
}

// The slice a verb made of `before`: a tree the verb changed (a new stamp or top level) is in a new
// tree generation, unless the verb changed it in place.
QVFoldersModel reduced(const QVFoldersModel& before, QVFoldersModel after, bool inPlace) {
    const bool changed = after.updateDate != before.updateDate || after.foldersModel != before.foldersModel;
    if (changed && !inPlace) after.treeGeneration = before.treeGeneration + 1;
    return after;
}

std::optional<StateDict> route(const std::optional<StateDict>& state, const Action& action) {
    const QString name = action.reducerName();
    if (name.isEmpty()) return state;
    if (action.type() == QLatin1String(redux::ActionTypes::Init) || !state)
        return QVFolderReducer::initialState(state, action);
    const auto type = folderActionTypeFromString(action.type());
    if (!type) return state;
    const auto model = sliceAs<QVFoldersModel>(*state, name);
    if (!model) return state;

    using T = QVFolderActionType;
    namespace V = folderverbs;
    QVFoldersModel next;
    bool inPlace = false;
    switch (*type) {
    case T::loadInitState:
        next = V::initState(*model, action);
        break;
    case T::loadChidren:
        next = V::loadChildren(*model, action, inPlace);
        break;
    case T::create:
        next = V::create(*model, action);
        break;
    case T::remove:
        next = V::remove(*model, action);
        break;
    case T::rename:
        next = V::rename(*model, action);
        break;
    case T::move:
        next = V::move(*model, action);
        break;
    case T::copy:
    case T::import:
    case T::cancel:
        return state;
    case T::order:
        next = V::order(*model, action);
        break;
    case T::removeFromTrash:
        next = V::removeFromTrash(*model, action);
        break;
    case T::createUserFolder:
        next = V::createUserFolder(*model, action);
        break;
    case T::createUserRootFolder:
        next = V::createUserRootFolder(*model, action);
        break;
    case T::removeUserFolder:
        next = V::removeUserFolder(*model, action);
        break;
    case T::changeFolderIsExpanded:
        next = V::changeFolderIsExpand(*model, action, inPlace);
        break;
    case T::importUserData:
        next = V::importUserData(*model, action);
        break;
    case T::exportUserData:
        next = V::exportUserData(*model, action);
        break;
    case T::register_:
        next = V::updateFolder(*model, action);
        break;
    case T::updateProShowStatus:
        next = *model;
        next.isShowProgress = false;
        break;
    }
    StateDict s = *state;
    s.insert(name, sliceVariant(reduced(*model, next, inPlace)));
    return s;
}

} // namespace

std::optional<StateDict> QVFolderReducer::handleAction(const std::optional<StateDict>& state,
                                                       const Action& action) {
    std::lock_guard guard(manager().lock);
    if (action.reducerName().isEmpty() && action.type() == QLatin1String(kUpdateScannedDataType)) {
        if (!state) return std::nullopt;
        const auto model = sliceAs<QVFoldersModel>(*state, QLatin1String(SliceKey::Folders));
        if (!model) return state;
        StateDict s = *state;
        s.insert(QLatin1String(SliceKey::Folders),
                 sliceVariant(reduced(*model, folderverbs::updateScannedData(*model, action), false)));
        return s;
    }
    return route(state, action);
}

std::optional<StateDict> QVFolderReducer::initialState(const std::optional<StateDict>& state, const Action&) {
    if (!state) return std::nullopt;
    if (state->contains(QLatin1String(SliceKey::Folders))) return state;
    StateDict s = *state;
    QVFoldersModel fresh;
    fresh.updateDate = systemUptime();
    s.insert(QLatin1String(SliceKey::Folders), sliceVariant(fresh));
    return s;
}

redux::ReducerPtr<StateDict> QVFolderReducer::reducer(const QString& name) {
    return redux::Reducer<StateDict>::make(name.isEmpty() ? QLatin1String(SliceKey::Folders) : name,
                                           &QVFolderReducer::handleAction, {},
                                           &QVFolderReducer::initialState);
}

} // namespace qv::dazu
