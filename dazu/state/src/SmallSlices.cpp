/*
 * Provides reducers, selectors and action creators for several small slices of one state
 * dictionary, such as scan state, error, connected apps and search candidates. The reducers are
 * all built by one shared function that seeds the slice, checks its stored type and picks a
 * handler by action type. The creators ask the state bus, and its answers come back as a
 * dispatched action or a settled promise for the matching reducer to take in. Handlers return a
 * new value or the old slice, so bad payloads leave the state as it was. Candidate searches share
 * one locked session id, which lets only the latest search deliver.
 */
#include "dazu/state/SmallSlices.h"
#include "dazu/state/StateBus.h"

#include <array>
#include <functional>
#include <mutex>

namespace qv::dazu {

using redux::Action;
using redux::ActionPtr;
using redux::ActionStatus;
using redux::StateDict;
using redux::StatusChangedAction;

namespace {

using SliceHandler = std::function<QVariant(const QVariant& slice, const Action& action)>;

// The dispatch the small slices share: actions for this slice (by reducer name) of a known type
// get the slice stored under the action's reducer name; it must hold a value of the slice's type.
// The initial value always goes under the slice's own key, whatever key the reducer is registered
// under.
redux::ReducerPtr<StateDict> smallSlice(const QString& registeredKey, const QString& key, QMetaType sliceType,
                                        QVariant initial,
                                        std::vector<std::pair<QString, SliceHandler>> handlers) {
    // Seeds the slice only when its key is absent, so a repeated init does not wipe existing data.
    // A missing dictionary stays missing; none is created here.
    auto init = [key, initial](const std::optional<StateDict>& state,
                               const Action&) -> std::optional<StateDict> {
        if (!state || state->contains(key)) return state;
        StateDict s = *state;
        s.insert(key, initial);
        return s;
    };
    auto handle = [init, sliceType, handlers](const std::optional<StateDict>& state,
                                              const Action& action) -> std::optional<StateDict> {
        const QString name = action.reducerName();
        if (name.isEmpty()) return state;
        // With no state there is no slice to hand over, so such a call ends in init whatever its
        // type.
        if (action.type() == QLatin1String(redux::ActionTypes::Init) || !state) return init(state, action);
        for (const auto& [type, handler] : handlers) {
            if (type != action.type()) continue;
            const auto it = state->constFind(name);
            // Checked before the handler runs, so a handler can convert the slice without testing
            // its type. An absent or differently typed value leaves the whole state unchanged.
            if (it == state->constEnd() || it->metaType() != sliceType) return state;
            // The change is made on a copy, so holders of the previous state still see the old
            // slice.
            StateDict s = *state;
            s.insert(name, handler(*it, action));
            return s;
        }
        return state;
    };
    return redux::Reducer<StateDict>::make(registeredKey, handle, {}, init);
}

QString keyOr(const QString& name, const char* fallback) {
    return name.isEmpty() ? QLatin1String(fallback) : name;
}

// Applies the same lookup to both states of the pair. A missing state or key gives an invalid
// QVariant on that side.
SlicePair select(const StatePair& states, const char* key) {
    auto side = [key](const std::optional<StateDict>& s) {
        return s ? s->value(QLatin1String(key)) : QVariant();
    };
    return {side(states.first), side(states.second)};
}

const StatusChangedAction* statusOf(const Action& action) {
    return dynamic_cast<const StatusChangedAction*>(&action);
}
bool isPlain(const Action& action) {
    return dynamic_cast<const redux::BaseAction*>(&action) != nullptr;
}

// Both maps are needed. If either is missing the old slice is kept whole, so lists and settings
// from different answers are not mixed.
QVariant extAppList(const QVariant& slice, const Action& action) {
    const auto payload = asStringMap(action.payload());
    if (!payload) return slice;
    const auto common = asStringMap(payload->value(QStringLiteral("Common")));
    const auto setting = asStringMap(payload->value(QStringLiteral("ExtAppSettings")));
    if (!common || !setting) return slice;
    return QVariant::fromValue(QVHExtAppListModel{*common, *setting});
}

// Swallows whatever the callback throws, since it is called from within a bus reply, where the
// exception would otherwise travel into the code that delivered it.
void settle(const redux::PromiseAction::Callback& callback, const QVariant& value) {
    try {
        callback(value);
    } catch (...) {
    }
}

} // namespace

redux::ReducerPtr<StateDict> QVHScanStateReducer::reducer(const QString& name) {
    return smallSlice(keyOr(name, SliceKey::ScanState), QLatin1String(SliceKey::ScanState),
                      QMetaType::fromType<QVariantMap>(), QVariantMap(),
                      {{QLatin1String(kSetScanStateType), [](const QVariant& slice, const Action& action) {
                            const auto payload = asStringMap(action.payload());
                            if (!payload) return slice;
                            QVariantMap m = slice.toMap();
                            // Merges instead of replacing: a slice with a=1, b=2 and a payload
                            // with b=3 gives a=1, b=3. Keys the payload does not name survive.
                            for (auto it = payload->begin(); it != payload->end(); ++it)
                                m.insert(it.key(), it.value());
                            return QVariant(m);
                        }}});
}

SlicePair ScanStateSelector(const StatePair& states) {
    return select(states, SliceKey::ScanState);
}

redux::ReducerPtr<StateDict> QVHErrorReducer::reducer(const QString& name) {
    // Only a plain action carrying a whole record replaces it.
    return smallSlice(keyOr(name, SliceKey::Error), QLatin1String(SliceKey::Error),
                      QMetaType::fromType<QVHErrorInfo>(), QVariant::fromValue(QVHErrorInfo{}),
                      {{QLatin1String(kSetErrorType), [](const QVariant& slice, const Action& action) {
                            const QVariant payload = action.payload();
                            if (!isPlain(action) || payload.metaType() != QMetaType::fromType<QVHErrorInfo>())
                                return slice;
                            return payload;
                        }}});
}

SlicePair QVHErrorSelector(const StatePair& states) {
    return select(states, SliceKey::Error);
}

std::optional<ErrorBtn> errorBtnFromRaw(int raw) {
    // The range matches the 19 entries in titleKey, so a value that passes here can be used there
    // as an index.
    if (raw < 1 || raw > 19) return std::nullopt;
    return static_cast<ErrorBtn>(raw);
}

// Raw values start at 1 and the table at 0, so raw value 2 reads entry 1, the OK title. The table
// must follow the order of the enumeration, and a new button needs an entry here and a higher
// limit in errorBtnFromRaw.
QString titleKey(ErrorBtn button) {
    static const std::array<const char*, 19> keys = {
        "",
        "IDS_Title_Button_OK",
        "IDS_Title_Button_Cancel",
        "IDS_Title_Button_YES",
        "IDS_Title_Button_NO",
        "IDS_Title_Button_Delete",
        "IDS_Title_Button_Cloud_ScanHistory",
        "IDS_Title_Button_Cloud_Close",
        "IDS_QCloudBTN_SAVE",
        "IDS_QCloudBTN_Retry",
        "IDS_UserData_ImExport_NewExport_Button_Title",
        "IDS_UserData_ImExport_NewImport_Button_Title",
        "IDS_UserData_ImExport_Continue_Button_Title",
        "IDS_UserData_ImExport_Interrupt_Button_Title",
        "IDS_UserData_ImExport_Termination_Button_Title",
        "IDS_AIDB_Update_Button_Title",
        "IDS_BTN_OPENMAIL",
        "IDS_BTN_MOVE",
        "IDS_Title_Button_End",
    };
    return QLatin1String(keys[static_cast<size_t>(button) - 1]);
}

// The request is sent when the action's function is run, not when the action is created. A reply
// is dispatched under the same type with status Fulfilled; an error dispatches nothing, so the
// list already in the slice stays.
ActionPtr QVHExtAppListActionCreator::loadInitState() {
    return redux::makeAction<redux::AsyncAction>(
        QLatin1String(kGetExtAppListType), QLatin1String(SliceKey::ExtAppList), QVariant(), QVariant(), false,
        [](const redux::DispatchFunction& dispatch, const redux::AsyncAction::GetState&) {
            stateBus()->getConnectAppList(
                [dispatch](const QVariantMap& reply) {
                    // Keeps an exception raised while dispatching from leaving the reply callback.
                    try {
                        dispatch(redux::makeAction<StatusChangedAction>(
                            QLatin1String(kGetExtAppListType), QLatin1String(SliceKey::ExtAppList), reply,
                            QVariant(), false, ActionStatus::Fulfilled));
                    } catch (...) {
                    }
                },
                [](const QVXPCError&) {});
        });
}

// Two action types fill the same slice by the same rule for the payload. The loading type counts
// only once it is fulfilled, so its earlier steps do not disturb the list; the update type has to
// come as a plain action.
redux::ReducerPtr<StateDict> QVHEExtAppListReducer::reducer(const QString& name) {
    return smallSlice(
        keyOr(name, SliceKey::ExtAppList), QLatin1String(SliceKey::ExtAppList),
        QMetaType::fromType<QVHExtAppListModel>(), QVariant::fromValue(QVHExtAppListModel{}),
        {{QLatin1String(kGetExtAppListType),
          [](const QVariant& slice, const Action& action) {
              const auto* status = statusOf(action);
              if (!status || status->status() != ActionStatus::Fulfilled) return slice;
              return extAppList(slice, action);
          }},
         {QLatin1String(kUpdateExtAppListType), [](const QVariant& slice, const Action& action) {
              return isPlain(action) ? extAppList(slice, action) : slice;
          }}});
}

namespace {
// Recursive because the promise below holds the lock while it calls the bus: a reply delivered on
// the same thread during that call locks again instead of blocking on itself.
std::recursive_mutex& candidateLocker() {
    static std::recursive_mutex m;
    return m;
}
QString& candidateSession() {
    static QString s;
    return s;
}
} // namespace

// Creates a promise action that asks for suggestions and settles with a map for the reducer below.
// A keyword search yields one list of words, any other search yields titles, personNames and
// vendors.
ActionPtr
QVHSearchCandidateActionCreator::loadInitState(const QString& content, bool isKeywordSearch,
                                               const std::optional<db::QVContentQueryPredicate>& predicate) {
    auto promise = [content, isKeywordSearch, predicate](const redux::PromiseAction::Callback&,
                                                         const redux::PromiseAction::Callback& fulfil,
                                                         const redux::PromiseAction::Callback& reject) {
        auto onReply = [isKeywordSearch, fulfil, reject](const QVariantMap& reply) {
            const auto code = asInteger(reply.value(QLatin1String(ReplyKey::ErrorCode)));
            // A reply without a code settles nothing, so the promise stays pending; a nonzero code
            // rejects it with that code.
            if (!code) return;
            if (*code != 0) return settle(reject, *code);
            const QVariant session = reply.value(QLatin1String(ReplyKey::SessionID));
            if (session.typeId() != QMetaType::QString) return settle(reject, 0);
            {
                // The lock covers the comparison alone and is released before a callback is
                // settled, so reducers and listeners do not run under it. An answer to an earlier
                // search fails the comparison and is dropped without settling its promise.
                std::lock_guard lock(candidateLocker());
                if (session.toString() != candidateSession()) return;
            }
            const auto infos = asStringMap(reply.value(QLatin1String(ReplyKey::MetaInfos)));
            if (!infos) return;
            if (isKeywordSearch) {
                const auto words = asStringList(infos->value(QStringLiteral("KeywordCandicate")));
                // Missing words become an empty list, so a fulfilled keyword search always carries
                // the key.
                return settle(
                    fulfil, QVariantMap{{QStringLiteral("KeywordCandicate"), words.value_or(QStringList())}});
            }
            // A kind missing from the reply becomes a list with one empty map, not an empty list,
            // so readers find one element there.
            auto kind = [&](const char* key) {
                return QVariant(
                    asListOfMaps(infos->value(QLatin1String(key))).value_or(QVariantList{QVariantMap()}));
            };
            settle(fulfil, QVariantMap{{QStringLiteral("titles"), kind("Title")},
                                       {QStringLiteral("personNames"), kind("FullName")},
                                       {QStringLiteral("vendors"), kind("Vendor")}});
        };
        auto onError = [reject](const QVXPCError& error) {
            if (error.code != 0) settle(reject, error.code);
        };
        std::optional<QVariantMap> form;
        if (predicate) form = predicate->asDictionary();
        // Kept under the lock before any reply can be compared with it.
        std::lock_guard lock(candidateLocker());
        // Storing the new id is what retires the previous search: from here on its replies no
        // longer match.
        candidateSession() = stateBus()->searchCandidatesMetaData(
            {QStringLiteral("Title"), QStringLiteral("FullName"), QStringLiteral("Vendor")}, isKeywordSearch,
            form, content, 8, onReply, [](const QVariantMap&) {}, onError);
    };
    return redux::makeAction<redux::PromiseAction>(QLatin1String(kSearchCandidateType),
                                                   QLatin1String(SliceKey::SearchCandidates), QVariant(),
                                                   QVariant(), false, promise);
}

redux::ReducerPtr<StateDict> QVHSearchCandidateReducer::reducer(const QString& name) {
    return smallSlice(keyOr(name, SliceKey::SearchCandidates), QLatin1String(SliceKey::SearchCandidates),
                      QMetaType::fromType<QVariantMap>(), QVariantMap(),
                      {{QLatin1String(kSearchCandidateType), [](const QVariant& slice, const Action& action) {
                            const auto* status = statusOf(action);
                            if (!status) return slice;
                            switch (status->status()) {
                            // Starting a search clears the slice at once, so suggestions for the
                            // previous text are not shown while the new ones are fetched. A
                            // rejected search leaves it empty too.
                            case ActionStatus::Initializing:
                            case ActionStatus::Rejected:
                                return QVariant(QVariantMap());
                            case ActionStatus::Fulfilled:
                                // A fulfilled result replaces the slice instead of merging, so the
                                // word list of a keyword search does not linger beside the three
                                // lists of the other kind.
                                if (auto m = asStringMap(action.payload())) return QVariant(*m);
                                return slice;
                            default:
                                return slice;
                            }
                        }}});
}

SlicePair SearchCandidateSelector(const StatePair& states) {
    return select(states, SliceKey::SearchCandidates);
}

redux::ReducerPtr<StateDict> QVHDocTypeChangeReducer::reducer(const QString& name) {
    // The payload replaces the whole slice: keys an earlier report had and this one lacks go.
    return smallSlice(
        keyOr(name, kDocTypeChangeSlice), QLatin1String(kDocTypeChangeSlice),
        QMetaType::fromType<QVariantMap>(), QVariantMap(),
        {{QLatin1String(kDocTypeChangeStartType), [](const QVariant& slice, const Action& action) {
              const auto payload = asStringMap(action.payload());
              // A payload that is not a map is ignored and the last report stays.
              return payload ? QVariant(*payload) : slice;
          }}});
}

SlicePair DocTypeChangeSelector(const StatePair& states) {
    return select(states, kDocTypeChangeSlice);
}

} // namespace qv::dazu
