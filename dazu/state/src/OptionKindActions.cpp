/*
 * Builds the redux actions that load and change option kinds and labels. A creator only packs its
 * arguments into an action; the request goes out when the action's body runs, mostly over the edit
 * bus, and its reply handler checks ERROR_CODE before it reads any data. Loads dispatch their own
 * status actions, while the other requests report through the promise's resolve and reject. Option
 * kind data passes through replaceOptionkindToreducername before it reaches the store, so that it
 * is keyed by slice. The dispatch functions at the end start loads on the shared store, and a
 * successful listmanager request uses one of them to refresh the lists.
 */
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/StateBus.h"
#include "dazu/state/TaskErrors.h"

#include "QVReduxKit/SharedStore.h"

#include <array>
#include <cstdio>

namespace qv::dazu {

using redux::ActionPtr;
using redux::ActionStatus;
using redux::AsyncAction;
using redux::PromiseAction;
using redux::StatusChangedAction;

namespace {

// Indexed by the enum's numeric value in both directions, so the order must follow the declaration
// of QVOptionKindActionType. A new verb needs its string at the same position and a larger array
// size.
constexpr std::array<const char*, 10> kTypeStrings = {
    "##ActionType-OptionKind-loadInitState##", "##ActionType-OptionKind-add##",
    "##ActionType-OptionKind-remove##",        "##ActionType-OptionKind-removelable##",
    "##ActionType-OptionKind-renamelable##",   "##ActionType-OptionKind-orderlable##",
    "##ActionType-OptionKind-register##",      "##ActionType-OptionKind-listmanager##",
    "##ActionType-Option-openListManager##",   "##ActionType-Option-loadInitStatebyLimit##",
};

void say(const char* line) {
    // Flushed at once, so that the line shows even when stdout is buffered.
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A failed task: shown when the code is a task error code.
void showKnown(qint64 code) {
    if (isQVHErrorCode(code)) dispatchTaskErrorAction(static_cast<int>(code), QString());
}

void showTransport(const QVXPCError& error) {
    // The window is looked up when the error arrives, not when the action is created.
    dispatchCommunicateError(error, contentMainWindow());
}

// The label record under "LABEL" / "Label" / `listKey` of a reply: its first entry.
std::optional<QVariantMap> firstLabel(const QVariantMap& reply, const char* listKey) {
    // Each step needs the one before it, so a gap at any level ends in nullopt. With {"LABEL":
    // {"Label": {listKey: [r0, r1]}}} the result is r0.
    const auto label = asStringMap(reply.value(QStringLiteral("LABEL")));
    const auto inner = label ? asStringMap(label->value(QStringLiteral("Label"))) : std::nullopt;
    const auto list = inner ? asListOfMaps(inner->value(QLatin1String(listKey))) : std::nullopt;
    if (!list || list->isEmpty()) return std::nullopt;
    return list->first().toMap();
}

// The loading body: the reply's lists, keyed by slice, as the Fulfilled status.
AsyncAction::AsyncFunction loadBody(
    QVOptionKindActionType type,
    std::function<QString(QVCommunicationClient::MessageHandler, QVCommunicationClient::CommunicateError)>
        send) {
    // Everything is captured by value, because the reply may come after this body has returned.
    return [type, send](const redux::DispatchFunction& dispatch, const AsyncAction::GetState&) {
        auto status = [type, dispatch](ActionStatus st, const QVariant& payload) {
            // An exception from dispatch ends here, so it does not reach the bus that called the
            // reply handler.
            try {
                dispatch(redux::makeAction<StatusChangedAction>(
                    toString(type), QString(), payload, QVariant(), st == ActionStatus::Rejected, st));
            } catch (...) {
                say("Failed to dispatch!");
            }
        };
        send(
            [status](const QVariantMap& reply) {
                const auto code = asInteger(reply.value(QStringLiteral("ERROR_CODE")));
                if (!code) return;
                if (*code != 0) {
                    // A known task error is shown to the user and sends no status; any other code
                    // is not shown and goes to the store as the payload of a Rejected status.
                    if (isQVHErrorCode(*code))
                        showKnown(*code);
                    else
                        status(ActionStatus::Rejected, *code);
                    return;
                }
                const auto infos = asStringMap(reply.value(QStringLiteral("METAINFOS")));
                if (!infos) return;
                // The record is keyed by option kind, the store by slice, so the keys are
                // translated first. Fulfilled is sent only when the result is a map.
                const auto slices = replaceOptionkindToreducername(*infos);
                if (slices && asStringMap(*slices)) status(ActionStatus::Fulfilled, *slices);
            },
            showTransport);
    };
}

ActionPtr promiseAction(QVOptionKindActionType type, PromiseAction::PromiseFunction body) {
    // Id, payload and meta stay empty; what the request needs is captured in `body`.
    return redux::makeAction<PromiseAction>(toString(type), QString(), QVariant(), QVariant(), false,
                                            std::move(body));
}

void ignoreProgress(const QVariantMap&) {}

// Starts two loads: the given kinds in full, then the import history limited to 10 entries.
// Without a shared store nothing happens.
void dispatchLoads(const QStringList& kinds) {
    auto store = redux::QVStore::shared();
    if (!store) return;
    try {
        store->dispatch(QVOptionKindActionCreator::loadInitState(kinds));
    } catch (...) {
        // If the first load cannot be dispatched, the second is not tried.
        return;
    }
    try {
        store->dispatch(
            QVOptionKindActionCreator::loadInitStatebyLimit({QStringLiteral("ImportHistory")}, 10));
    } catch (...) {
        say("Failed to dispatch!");
    }
}

} // namespace

// Compares whole strings, so a partial or foreign type gives nullopt and a reducer can pass over
// actions that are not its own.
std::optional<QVOptionKindActionType> optionKindActionTypeFromString(const QString& type) {
    for (size_t i = 0; i < kTypeStrings.size(); ++i)
        if (type == QLatin1String(kTypeStrings[i])) return static_cast<QVOptionKindActionType>(i);
    return std::nullopt;
}

QString toString(QVOptionKindActionType type) {
    // No range check: the value must be one of the enum's own.
    return QLatin1String(kTypeStrings[static_cast<size_t>(type)]);
}

// Goes over the edit bus and fetches the kinds without a limit, unlike loadInitStatebyLimit; both
// treat the reply alike through loadBody.
ActionPtr QVOptionKindActionCreator::loadInitState(const QStringList& optionkind) {
    const auto type = QVOptionKindActionType::loadInitState;
    return redux::makeAction<AsyncAction>(
        toString(type), QString(), QVariant(), QVariant(), false,
        loadBody(type, [optionkind](auto reply, auto error) {
            return editBus()->initMetaData(optionkind, std::move(reply), ignoreProgress, std::move(error));
        }));
}

ActionPtr QVOptionKindActionCreator::loadInitStatebyLimit(const QStringList& optionkind, int limit) {
    const auto type = QVOptionKindActionType::loadInitStatebyLimit;
    return redux::makeAction<AsyncAction>(toString(type), QString(), QVariant(), QVariant(), false,
                                          loadBody(type, [optionkind, limit](auto reply, auto error) {
                                              // A search on the state bus, with `limit` passed
                                              // along to bound what it returns.
                                              return stateBus()->searchCandidatesMetaData(
                                                  optionkind, false, std::nullopt, QString(), limit,
                                                  std::move(reply), ignoreProgress, std::move(error));
                                          }));
}

ActionPtr QVOptionKindActionCreator::add(const QString& optionkind, const std::optional<QString>& parentobjID,
                                         const QString& name, bool) {
    // A missing parent is sent as an empty string.
    const QString parent = parentobjID.value_or(QString());
    return promiseAction(
        QVOptionKindActionType::add,
        [optionkind, parent, name](const PromiseAction::Callback&, const PromiseAction::Callback& resolve,
                                   const PromiseAction::Callback& reject) {
            editBus()->addMetaData(
                optionkind, name, parent,
                [optionkind, resolve, reject](const QVariantMap& reply) {
                    const auto code = asInteger(reply.value(QStringLiteral("ERROR_CODE")));
                    if (!code) return;
                    if (*code != 0) {
                        // The user sees a message just for known task codes, but the promise is
                        // rejected with any nonzero code.
                        showKnown(*code);
                        return reportTo(reject, *code);
                    }
                    const QVariant metas = reply.value(QStringLiteral("METAS"));
                    if (metas.typeId() != QMetaType::QVariantList) return;
                    // The reply is a bare list of records, so it is first gathered under its
                    // option kind and then rekeyed by slice, which gives the payload the same form
                    // as that of a load.
                    const auto merged = mergeDataToArray(metas, optionkind);
                    const auto slices = merged ? replaceOptionkindToreducername(*merged) : std::nullopt;
                    if (slices && asStringMap(*slices)) reportTo(resolve, *slices);
                },
                ignoreProgress,
                [reject](const QVXPCError& error) {
                    // Code 0 is not taken as a failure: nothing is shown and the promise is not
                    // rejected.
                    if (error.code == 0) return;
                    showTransport(error);
                    reportTo(reject, error.code);
                });
        });
}

// Besides settling the promise it tells the caller how the rename went: `failure` also runs on
// success, then with false. `didFinishedTask` comes before it on each of these paths, so a caller
// can end its busy state before it reacts to the result.
ActionPtr QVOptionKindActionCreator::renamelable(const QString& labelID, const QString& labelName,
                                                 std::function<void(bool)> failure,
                                                 std::function<void()> didFinishedTask) {
    // Both callbacks may be empty, and calling an empty std::function throws, hence the wrappers.
    auto fail = [failure](bool f) {
        if (failure) failure(f);
    };
    auto done = [didFinishedTask] {
        if (didFinishedTask) didFinishedTask();
    };
    return promiseAction(QVOptionKindActionType::renamelable,
                         [=](const PromiseAction::Callback&, const PromiseAction::Callback& resolve,
                             const PromiseAction::Callback& reject) {
                             editBus()->renameLabel(
                                 labelID, labelName,
                                 [=](const QVariantMap& reply) {
                                     const auto code = asInteger(reply.value(QStringLiteral("ERROR_CODE")));
                                     // A reply without an integer code is reported to the caller
                                     // as a failure and shown as a general error; the promise is
                                     // neither resolved nor rejected.
                                     if (!code) {
                                         done();
                                         fail(true);
                                         return dispatchTaskErrorAction(QVH_UI_OtherError, QString());
                                     }
                                     if (*code != 0) {
                                         done();
                                         fail(true);
                                         showKnown(*code);
                                         return reportTo(reject, *code);
                                     }
                                     if (const auto label = firstLabel(reply, ChangeKey::Updated)) {
                                         // Resolving comes first here, so the new label has been
                                         // handed on before the caller's callbacks run; the
                                         // failure paths call back first and reject last.
                                         reportTo(resolve, *label);
                                         done();
                                         fail(false);
                                         return;
                                     }
                                     // Code 0 without an updated label gives nothing to put in the
                                     // store, so it counts as a failure too.
                                     done();
                                     fail(true);
                                     dispatchTaskErrorAction(QVH_UI_OtherError, QString());
                                 },
                                 [=](const QVXPCError& error) {
                                     if (error.code == 0) return;
                                     done();
                                     fail(true);
                                     showTransport(error);
                                     reportTo(reject, error.code);
                                 });
                         });
}

namespace {
// The order and remove verbs of the labels: the callback runs on every outcome, a failure is shown
// and rejects, a success resolves with what `resolved` makes of the reply (nothing when none).
ActionPtr labelPromise(QVOptionKindActionType type,
                       std::function<QString(EditBus::MessageHandler, EditBus::CommunicateError)> send,
                       std::function<std::optional<QVariant>(const QVariantMap&)> resolved,
                       std::function<void()> didFinishedTask) {
    // Lets callers leave the callback empty.
    auto done = [didFinishedTask] {
        if (didFinishedTask) didFinishedTask();
    };
    return promiseAction(type, [=](const PromiseAction::Callback&, const PromiseAction::Callback& resolve,
                                   const PromiseAction::Callback& reject) {
        send(
            [=](const QVariantMap& reply) {
                const auto code = asInteger(reply.value(QStringLiteral("ERROR_CODE")));
                // With no code there is neither an error to show nor a result to trust, so only
                // the callback runs.
                if (!code) return done();
                if (*code != 0) {
                    done();
                    showKnown(*code);
                    return reportTo(reject, *code);
                }
                // The callback follows the resolve, so it runs after the result has been handed
                // on. When `resolved` gives nothing, it still runs.
                if (const auto value = resolved(reply)) reportTo(resolve, *value);
                done();
            },
            [=](const QVXPCError& error) {
                if (error.code == 0) return;
                done();
                showTransport(error);
                reportTo(reject, error.code);
            });
    });
}
} // namespace

// Resolves with the ids in the order that was asked for, not with anything from the reply, which
// is used just for its error code.
ActionPtr QVOptionKindActionCreator::orderlable(const QStringList& labelIDs,
                                                std::function<void()> didFinishedTask) {
    return labelPromise(
        QVOptionKindActionType::orderlable,
        [labelIDs](auto reply, auto error) {
            return editBus()->orderLabel(labelIDs, std::move(reply), std::move(error));
        },
        [labelIDs](const QVariantMap&) { return std::optional<QVariant>(labelIDs); },
        std::move(didFinishedTask));
}

// Resolves with the first deleted label in the reply, so the store receives the whole record and
// not just the id that was sent.
ActionPtr QVOptionKindActionCreator::removelable(const QString& labelID,
                                                 std::function<void()> didFinishedTask) {
    return labelPromise(
        QVOptionKindActionType::removelable,
        [labelID](auto reply, auto error) {
            return editBus()->removeLabel(labelID, std::move(reply), std::move(error));
        },
        [](const QVariantMap& reply) -> std::optional<QVariant> {
            if (const auto label = firstLabel(reply, ChangeKey::Deleted)) return QVariant(*label);
            return std::nullopt;
        },
        std::move(didFinishedTask));
}

// Passes `dic` on as it stands. The promise reports failures only; the effect of a success reaches
// the store through the loads started below.
ActionPtr QVOptionKindActionCreator::listmanager(const QVariantMap& dic) {
    return promiseAction(QVOptionKindActionType::listmanager,
                         [dic](const PromiseAction::Callback&, const PromiseAction::Callback&,
                               const PromiseAction::Callback& reject) {
                             editBus()->listManager(
                                 dic,
                                 [reject](const QVariantMap& reply) {
                                     const auto code = asInteger(reply.value(QStringLiteral("ERROR_CODE")));
                                     if (!code) return;
                                     if (*code != 0) {
                                         showKnown(*code);
                                         return reportTo(reject, *code);
                                     }
                                     // The reply is not read for what changed; the full set of
                                     // kinds is loaded again instead.
                                     dispatchAllOptionKindsAction();
                                 },
                                 [reject](const QVXPCError& error) {
                                     if (error.code == 0) return;
                                     showTransport(error);
                                     reportTo(reject, error.code);
                                 });
                         });
}

// Sends no request: the data is already at hand and travels as the payload of a plain action. Data
// that is not a map, or that cannot be rekeyed by slice, leaves the payload invalid, and the
// action is still returned, so a reducer must check for that.
ActionPtr QVOptionKindActionCreator::register_(const QVariant& data) {
    QVariant payload;
    if (asStringMap(data))
        if (const auto slices = replaceOptionkindToreducername(data); slices && asStringMap(*slices))
            payload = *slices;
    return redux::makeAction<redux::BaseAction>(toString(QVOptionKindActionType::register_), QString(),
                                                payload);
}

// The smaller refresh, with five kinds; dispatchAllOptionKindsAction loads these and nine more.
// Both also load the import history through dispatchLoads.
void dispatchOptionKindsAction() {
    dispatchLoads({QStringLiteral("DocType"), QStringLiteral("History"), QStringLiteral("Label"),
                   QStringLiteral("Company"), QStringLiteral("FullName")});
}

void dispatchAllOptionKindsAction() {
    dispatchLoads({QStringLiteral("CardNumber"), QStringLiteral("CardType"), QStringLiteral("Category"),
                   QStringLiteral("CurrencySign"), QStringLiteral("PaymentMethod"), QStringLiteral("Vendor"),
                   QStringLiteral("TaxType"), QStringLiteral("TaxCategory"), QStringLiteral("Label"),
                   QStringLiteral("Company"), QStringLiteral("FullName"), QStringLiteral("DocType"),
                   QStringLiteral("History"), QStringLiteral("Region")});
}

// Picks the labels slice out of both states of the pair, keeping their order. A missing state or a
// missing slice gives an invalid QVariant on that side.
SlicePair LabelsSelector(const StatePair& states) {
    auto side = [](const std::optional<redux::StateDict>& s) {
        return s ? s->value(QStringLiteral("Labels")) : QVariant();
    };
    return {side(states.first), side(states.second)};
}

} // namespace qv::dazu
