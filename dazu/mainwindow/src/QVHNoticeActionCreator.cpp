#include "dazu/mainwindow/QVHNoticeActionCreator.h"

#include "dazu/common/CLCommon.h"

#include "QVReduxKit/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <sys/stat.h>

namespace qv::dazu {

using redux::Action;
using redux::ActionPtr;
using redux::BaseAction;
using redux::StateDict;

namespace {

constexpr std::array<const char*, 5> kActionTypes = {
    "##ActionType-Notice-LoadInitState##", "##ActionType-Notice-Create##", "##ActionType-Notice-Remove##",
    "##ActionType-Notice-Empty##", "##ActionType-Notice-Read##"};

ActionPtr noticeAction(QVHNoticeActionType type, const QVariant& payload) {
    return redux::makeAction<BaseAction>(rawValue(type), QLatin1String(kNoticesSlice), payload);
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Deletes a folder with everything in it; a link in its place is removed, never followed. False
// when nothing is there or it cannot be deleted.
bool removeFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) return QFile::remove(path);
    if (!info.isDir()) return false;
    return QDir(path).removeRecursively();
}

QVHNoticeFilePtr recordOf(const QVariant& payload) {
    return payload.metaType() == QMetaType::fromType<QVHNoticeFilePtr>() ? payload.value<QVHNoticeFilePtr>()
                                                                         : nullptr;
}

bool isNoticeList(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<QVHNoticeFileList>();
}

QVHNoticeFileList created(const QVHNoticeFileList& current, const QVariant& payload) {
    if (!isNoticeList(payload)) return current;
    const QVHNoticeFileList added = payload.value<QVHNoticeFileList>();
    if (added.isEmpty()) return updateNotices(current);
    QSet<QString> supersedingKinds;
    QSet<QString> addedNames;
    for (const QVHNoticeFilePtr& notice : added) {
        if (!notice) continue;
        addedNames.insert(notice->noticeFileName());
        if (const auto kind = noticeTypeFromRawValue(notice->type()); kind && isSingleInstance(*kind))
            supersedingKinds.insert(notice->type());
    }
    QVHNoticeFileList list;
    for (const QVHNoticeFilePtr& notice : current) {
        if (!notice) continue;
        if (!supersedingKinds.contains(notice->type())) {
            list << notice;
            continue;
        }
        // A file that a new notice of this action owns is never the older notice's to delete.
        if (!addedNames.contains(notice->noticeFileName())) deleteNoticeFile(*notice);
    }
    for (const QVHNoticeFilePtr& notice : added)
        if (notice) list << notice;
    return updateNotices(list);
}

} // namespace

QString rawValue(QVHNoticeActionType type) {
    return QLatin1String(kActionTypes[size_t(type)]);
}

std::optional<QVHNoticeActionType> noticeActionTypeFromRawValue(const QString& raw) {
    for (size_t i = 0; i < kActionTypes.size(); ++i)
        if (raw == QLatin1String(kActionTypes[i])) return QVHNoticeActionType(i);
    return std::nullopt;
}

// ---- creators ----

ActionPtr QVHNoticeActionCreator::loadInitState() {
    ActionPtr action;
    onNoticeQueue([&] {
        const QVHNoticeFileList converted = createNoticesIfNecessary();
        const QString folder = getNoticeFolderPath();
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isReadable()) return;
        const QString suffix = u'.' + QLatin1String(kNoticeFileExtension);
        QStringList baseNames;
        for (const QString& name :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (name.endsWith(suffix) && name.size() > suffix.size())
                baseNames << name.chopped(suffix.size());
        action = noticeAction(QVHNoticeActionType::LoadInitState,
                              QVariant::fromValue(loadNotices(baseNames, converted)));
    });
    return action;
}

ActionPtr QVHNoticeActionCreator::create() {
    const QVHNoticeFileList converted = createNoticesIfNecessary();
    if (converted.isEmpty()) return nullptr;
    return noticeAction(QVHNoticeActionType::Create, QVariant::fromValue(converted));
}

ActionPtr QVHNoticeActionCreator::remove(const QVHNoticeFilePtr& noticeFile) {
    if (!noticeFile || !noticeFile->filePath()) return nullptr;
    bool removed = false;
    onNoticeQueue([&] {
        if (!deleteNoticeFile(*noticeFile)) return;
        removed = true;
        deleteNoticeLog(*noticeFile);
    });
    if (!removed) return nullptr;
    return noticeAction(QVHNoticeActionType::Remove, QVariant::fromValue(noticeFile));
}

ActionPtr QVHNoticeActionCreator::empty() {
    bool emptied = false;
    onNoticeQueue([&] {
        if (!removeFolder(getNoticeFolderPath())) return;
        emptied = true;
        removeFolder(getOcrErrorFolderPath());
    });
    if (!emptied) {
        printNoticeLine("fail to empty notices folder!");
        return nullptr;
    }
    return noticeAction(QVHNoticeActionType::Empty, QVariant::fromValue(QVHNoticeFileList()));
}

ActionPtr QVHNoticeActionCreator::read(const QVHNoticeFilePtr& noticeFile) {
    const auto path = noticeFile ? noticeFile->filePath() : std::nullopt;
    if (!path) return nullptr;
    bool written = false;
    onNoticeQueue([&] {
        // The file is replaced in one step: a failed write leaves the unread notice as it was.
        if (!isRegularFile(*path)) return;
        QVariantMap dictionary = noticeFile->asDictionary();
        dictionary.insert(QLatin1String(NoticeKey::IsHasRead), true);
        written = writeDataToPath(*path, dictionary);
    });
    if (!written) {
        printNoticeLine("fail to read notice!");
        return nullptr;
    }
    noticeFile->setIsHasRead(true);
    return noticeAction(QVHNoticeActionType::Read, QVariant::fromValue(noticeFile));
}

NoticeDispatch QVHNoticeActionCreator::dispatch(const std::function<ActionPtr()>& creator,
                                                const redux::StorePtr<StateDict>& store) {
    NoticeDispatch outcome = NoticeDispatch::NoAction;
    onNoticeQueue([&] {
        const ActionPtr action = creator ? creator() : nullptr;
        if (!action || !store) return;
        try {
            store->dispatch(action);
            outcome = NoticeDispatch::Dispatched;
        } catch (...) {
            outcome = NoticeDispatch::Failed;
        }
    });
    return outcome;
}

NoticeDispatch QVHNoticeActionCreator::dispatch(const std::function<ActionPtr()>& creator) {
    return dispatch(creator, redux::QVStore::shared());
}

// ---- reducer ----

redux::ReducerPtr<StateDict> QVHNoticeReducer::reducer(const QString& name) {
    return redux::Reducer<StateDict>::make(name.isEmpty() ? QLatin1String(kNoticesSlice) : name,
                                           &QVHNoticeReducer::handleAction, {},
                                           &QVHNoticeReducer::initialState);
}

std::optional<StateDict> QVHNoticeReducer::initialState(const std::optional<StateDict>& state,
                                                        const Action&) {
    if (!state) return std::nullopt;
    if (state->contains(QLatin1String(kNoticesSlice))) return state;
    StateDict next = *state;
    next.insert(QLatin1String(kNoticesSlice), QVariant::fromValue(QVHNoticeFileList()));
    return next;
}

std::optional<StateDict> QVHNoticeReducer::handleAction(const std::optional<StateDict>& state,
                                                        const Action& action) {
    const QString key = action.reducerName();
    if (key.isEmpty()) return state;
    if (!state || action.type() == QLatin1String(redux::ActionTypes::Init))
        return initialState(state, action);
    const auto type = noticeActionTypeFromRawValue(action.type());
    if (!type) return state;
    const QVariant entry = state->value(key);
    if (!isNoticeList(entry)) return state;
    const QVHNoticeFileList current = entry.value<QVHNoticeFileList>();
    const QVariant payload = action.payload();
    QVHNoticeFileList next = current;
    switch (*type) {
    case QVHNoticeActionType::LoadInitState:
        if (isNoticeList(payload)) next = updateNotices(payload.value<QVHNoticeFileList>());
        break;
    case QVHNoticeActionType::Create:
        next = created(current, payload);
        break;
    case QVHNoticeActionType::Remove:
        if (const QVHNoticeFilePtr record = recordOf(payload)) next.removeAll(record);
        break;
    case QVHNoticeActionType::Empty: {
        const bool emptyArray =
            (payload.typeId() == QMetaType::QVariantList && payload.toList().isEmpty()) ||
            (payload.typeId() == QMetaType::QStringList && payload.toStringList().isEmpty());
        if (isNoticeList(payload) || emptyArray) next.clear();
        break;
    }
    case QVHNoticeActionType::Read:
        if (const QVHNoticeFilePtr record = recordOf(payload)) {
            for (QVHNoticeFilePtr& element : next) {
                if (element != record) continue;
                element = record->copy();
                element->setIsHasRead(true);
            }
        }
        break;
    }
    StateDict result = *state;
    result.insert(key, QVariant::fromValue(next));
    return result;
}

void installNoticeCreators() {
    // The waiter runs on the GUI thread, as the loads do, so its conversions and theirs never
    // interleave with the dispatches.
    QVHNoticeWaiter::hooks().noticeAction = [] { return QVHNoticeActionCreator::create(); };
}

std::pair<QVariant, QVariant> NoticesSelector(const QVariant& oldState, const QVariant& newState) {
    auto side = [](const QVariant& state) {
        if (state.typeId() != QMetaType::QVariantMap) return QVariant();
        return state.toMap().value(QLatin1String(kNoticesSlice));
    };
    return {side(oldState), side(newState)};
}

QVHNoticeFileList noticesOf(const QVariant& slice) {
    return isNoticeList(slice) ? slice.value<QVHNoticeFileList>() : QVHNoticeFileList();
}

} // namespace qv::dazu
