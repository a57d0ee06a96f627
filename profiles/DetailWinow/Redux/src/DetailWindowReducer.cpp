/*
 * Turns a detail-settings action and the current tree into a new tree. handleAction matches the
 * type, bodyFor checks the payload and returns a closure, and that closure runs on a Step, which
 * holds a copy of the slice's state and the working object. Most bodies deep-copy the payload's
 * object, let the local or the cloud rules change the copy, renew the undo points and publish.
 * Order matters: a snapshot has to be taken before the rules run, because the error copy for a
 * declined warning is made from it. An action that fails a check leaves the tree as it was.
 */
#include "qv/profiles/detail/DetailWindowReducer.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/ProfileMethods.h"

namespace qv::profiles {

using qv::redux::Action;
using qv::redux::StateDict;
using Types = DetailProfileActionTypes;
using ObjectPtr = QSharedPointer<QVDisplayObject>;

namespace {

// The PaperLagOcr value that the language check reads as no language chosen yet.
constexpr qint64 kNoOcr = 9999;
// Being 0, this is also what valueOf gives for a missing control, so a detail without a naming
// method reads as automatic.
constexpr qint64 kFileNamingAuto = 0;
constexpr qint64 kSlowNamingAuto = 31;
// Accepting a warning with this code or one of the next two makes ErrorChange work out the
// file-name limit again.
constexpr qint64 kInvalidDigitsHead = 34;
constexpr qint64 kDocTypeOfficeChange = 45;
constexpr qint64 kDocumentOfficeChange = 46;
constexpr qint64 kSlowSearchableRegistered = 51;
constexpr qint64 kSlowSearchableUnregistered = 52;

// A missing control reads as 0 and can't be told from a stored 0.
qint64 valueOf(const ControlPtr& control) {
    return control ? control->value : 0;
}

// The result is never null: a null object, or a copy that comes back null, gives a fresh object
// instead. The bodies rely on this when they dereference the working object without a test.
ObjectPtr deepCopy(const ObjectPtr& object) {
    ObjectPtr copy = object ? object->copy() : ObjectPtr();
    return copy ? copy : ObjectPtr::create();
}

// Profiles of these two kinds can reach the cloud rules; ActionChange still sends most of their
// controls to the local rules.
bool cloudKind(QVDestination kind) {
    return kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud;
}

// A missing config, a missing service and a service without text all give "none".
QString serviceName(const QSharedPointer<QVCloudConfigObject>& config) {
    const ControlPtr service = config ? config->ExternalService : ControlPtr();
    return service && service->strValue ? *service->strValue : QStringLiteral("none");
}

// The service a cloud kind's detail belongs to: the profile's for a service, the detail's own for the
// cloud.
QString serviceFor(QVDestination kind, const QVDisplayObject& object, const QVDisplayModeDetail& detail) {
    return serviceName(kind == QVDestination::Destination_Service ? object.QCloudConfig
                                                                  : detail.QCloudConfig);
}

// Details are looked up by the type's decimal text, so type 3 is found as "3". The result is null
// for a null object or an absent type, and callers have to test it.
QSharedPointer<QVDisplayModeDetail> detailOf(const ObjectPtr& object, qint64 docType) {
    return object ? findDetail(object->DocDetails, QString::number(docType)) : nullptr;
}

// The payload as the type's record, when it is one and carries its display object.
template <class P> std::optional<P> payloadAs(const Action& action) {
    // The stored type is compared first, since value() on a QVariant of an unrelated type would
    // quietly give a default record.
    const QVariant payload = action.payload();
    if (payload.userType() != qMetaTypeId<P>()) return std::nullopt;
    P p = payload.value<P>();
    if (!p.object) return std::nullopt;
    return p;
}

// One reduction in progress: the slice's state and the working object, a copy of the payload's.
struct Step {
    // The body's own copy of the slice; handleAction puts it into the new tree once the body has
    // returned.
    DetailProfileState state;
    // Starts as the displayed object, which the given tree still shares, so a body replaces it
    // with a deep copy before changing anything.
    ObjectPtr working;

    // Copies rather than shares, because the rules go on to change the working object in place and
    // would otherwise change the undo point with it.
    void takeSnapshot(const ObjectPtr& of) { state.snapshot = deepCopy(of); }
    // A rule warned: a declined answer goes back to the latest snapshot.
    void renewErrorCopy() { state.errorCopy = deepCopy(state.snapshot ? state.snapshot : working); }
    // The format is read from the working object, so this comes after the rules. Without a detail
    // of the type the old limit stays.
    void refreshLimit(qint64 docType, qint64 digits) {
        if (const auto d = detailOf(working, docType)) state.fileNameLimit = fileNameLimit(*d, digits);
    }
    // Shares the pointer without copying, so the body has to be done changing the object by now.
    void publish() { state.displayObject = working; }
};

using Body = std::function<void(Step&)>;

// The body of an action, with the preparation it needs done; none when the payload is not of the
// type's shape.
std::optional<Body> bodyFor(Types type, const Action& action,
                            const std::shared_ptr<DetailCloudRules>& cloud) {
    // The closures run after bodyFor has returned. Capturing this by reference works because it
    // refers to the shared instance and not to a local object.
    NSProfileMethods& rules = NSProfileMethods::shared();
    switch (type) {
    case Types::ActionChange: {
        const QVariant payload = action.payload();
        if (payload.userType() != qMetaTypeId<DetailActionChange>()) return std::nullopt;
        const auto p = payload.value<DetailActionChange>();
        if (!p.object) return std::nullopt;
        return Body([p, cloud, &rules](Step& s) {
            const QVDestination kind = NSProfileMethods::distinguishProfileType(*p.object);
            // Comes before the rules so that a warning raised by this same change already finds
            // the new snapshot when it renews the error copy.
            if (p.control == QVControlID::kResolutions && p.previous) s.takeSnapshot(p.previous);
            s.working = deepCopy(p.object);
            // Starts from the pending code: when the object has no detail of the type, no rule
            // runs and the code stays. A pending 44 is then still 44 below and renews the error
            // copy too.
            qint64 e = s.state.errorData.errCode;
            if (const auto d = detailOf(s.working, p.docType)) {
                // The two cloud calls hand over different things: the button control gets the
                // service name and no object, the OCR method gets the whole object and an empty
                // name. Other controls use the local rules even for a cloud profile.
                if (cloudKind(kind) && p.control == QVControlID::kButtonDefination)
                    e = cloud->controlAction(p.control, *d, serviceFor(kind, *s.working, *d), nullptr);
                else if (cloudKind(kind) && p.control == QVControlID::kTextOCRMethod)
                    e = cloud->controlAction(p.control, *d, QString(), s.working.get());
                else
                    e = rules
                            .updateDisplayObjectForAll(*s.working, p.docType, p.control, s.state.deviceType,
                                                       s.state.profileInfo)
                            .errCode;
            }
            // With no snapshot in the slice yet, the copy is taken from the working object as the
            // rules left it.
            if (e != 0) s.renewErrorCopy();
            s.state.errorData.errCode = e;
            s.publish();
        });
    }
    case Types::EScanChange: {
        const auto p = payloadAs<DetailEScanChange>(action);
        if (!p) return std::nullopt;
        return Body([p, cloud, &rules](Step& s) {
            const QVDestination kind = NSProfileMethods::distinguishProfileType(*p->object);
            s.working = deepCopy(p->object);
            // The local rules get the whole object whether or not it has a detail of the type; the
            // cloud rules run only when there is one.
            if (!cloudKind(kind)) {
                rules.updateForEScan(s.state.deviceType, p->docType, *s.working, s.state.profileInfo);
            } else if (const auto d = detailOf(s.working, p->docType)) {
                const QString service = serviceFor(kind, *s.working, *d);
                // The calls share one detail, so each control sees what the earlier ones changed.
                // Their return codes are not used, as the error is cleared below in any case.
                for (QVControlID c : {QVControlID::kResolutions, QVControlID::kColorMode, QVControlID::kQTbl})
                    cloud->controlAction(c, *d, service, nullptr);
            }
            // A new scan mode leaves no warning standing.
            s.state.errorData = UIError{};
            s.publish();
        });
    }
    case Types::SheetWndOpen: {
        const QVariant payload = action.payload();
        if (payload.userType() != qMetaTypeId<DetailProfileState>()) return std::nullopt;
        const auto p = payload.value<DetailProfileState>();
        if (!p.displayObject) return std::nullopt;
        // The payload is a whole slice state, but just its object and sheet number are taken over;
        // the document type, pending error and device type stay as the slice has them.
        return Body([p](Step& s) {
            s.working = deepCopy(p.displayObject);
            // A second copy, apart from the published one, is what a cancelled sheet returns to
            // unless a later action replaces the snapshot.
            s.takeSnapshot(s.working);
            s.publish();
            s.state.sheetWndID = p.sheetWndID;
        });
    }
    case Types::SheetWndClose: {
        const auto p = payloadAs<DetailSheetWndClose>(action);
        if (!p) return std::nullopt;
        // With no snapshot, a cancel takes the payload's object just as a confirmation does. The
        // snapshot itself stays in the slice after either answer.
        return Body([p](Step& s) {
            // A cancelled sheet goes back to a new copy of the latest snapshot, never the snapshot itself.
            s.working = p->confirmed || !s.state.snapshot ? deepCopy(p->object) : deepCopy(s.state.snapshot);
            s.publish();
            s.state.sheetWndID = p->sheetWndID;
        });
    }
    case Types::DoctypeChange: {
        const auto p = payloadAs<DetailDoctypeChange>(action);
        if (!p) return std::nullopt;
        return Body([p](Step& s) {
            s.working = deepCopy(p->object);
            // Later ReceiptValueChange, ErrorChange and LanguageError actions carry no document
            // type and work on the one stored here.
            s.state.docType = p->docType;
            s.publish();
        });
    }
    case Types::OspreyActionChange: {
        const auto p = payloadAs<DetailOspreyActionChange>(action);
        if (!p) return std::nullopt;
        return Body([p, &rules](Step& s) {
            s.working = deepCopy(p->object);
            // On device types 31 and 32 a continue-scan change is published as it came, with just
            // the error cleared. Any other control on them, or continue scan on another device,
            // goes through the rules, which get no document type here.
            const bool ownContinueScan = p->control == QVControlID::kContinueScan &&
                                         (s.state.deviceType == 31 || s.state.deviceType == 32);
            if (!ownContinueScan)
                rules.updateDisplayObjectForAll(*s.working, std::nullopt, p->control, s.state.deviceType,
                                                s.state.profileInfo);
            s.state.errorData = UIError{};
            s.publish();
        });
    }
    case Types::ColorModeChange: {
        const auto p = payloadAs<DetailColorModeChange>(action);
        if (!p) return std::nullopt;
        return Body([p, cloud, &rules](Step& s) {
            const QVDestination kind = NSProfileMethods::distinguishProfileType(*p->object);
            s.working = deepCopy(p->object);
            // Has to precede the rules, which change the working object in place; the error copy
            // renewed below then holds the object from before the change.
            s.takeSnapshot(s.working);
            const UIError e =
                cloudKind(kind)
                    ? cloud->controlValueChange(p->control, p->value, p->docType, *s.working,
                                                s.state.deviceType)
                    : rules.updateForControlValueChange(p->control, p->value, p->docType, *s.working,
                                                        s.state.deviceType, s.state.profileInfo);
            // The limit follows the new settings only when no code came back. After a warning it
            // stays as it was, and ErrorChange refreshes it on acceptance for the codes that
            // concern it.
            if (e.errCode != 0)
                s.renewErrorCopy();
            else if (const auto d = detailOf(s.working, p->docType))
                s.refreshLimit(p->docType, valueOf(d->FileIndexDigits));
            s.state.errorData = e;
            s.publish();
        });
    }
    case Types::ReceiptValueChange: {
        const auto p = payloadAs<DetailReceiptValueChange>(action);
        if (!p) return std::nullopt;
        return Body([p, cloud, &rules](Step& s) {
            s.working = deepCopy(p->object);
            s.takeSnapshot(s.working);
            const QVDestination kind = NSProfileMethods::distinguishProfileType(*s.working);
            // The payload names no document type, so the change applies to the one the slice
            // shows.
            const qint64 t = s.state.docType;
            const qint64 dev = s.state.deviceType;
            const QVProfile& profile = s.state.profileInfo;
            QVDisplayObject& o = *s.working;
            // The cloud test comes first, so a cloud profile never reaches the local value rules
            // whatever its type. Otherwise type 1 and type 4 have rules of their own, and the
            // remaining types share one call that is told the type.
            const UIError e = cloudKind(kind) ? cloud->controlValueChange(p->control, p->value, t, o, dev)
                              : t == 1        ? rules.updateForDocument(p->control, p->value, o, dev, profile)
                              : t == 4
                                  ? rules.updateForPhoto(p->control, p->value, o, dev, profile)
                                  : rules.updateForReceiptOrBCard(t, p->control, p->value, o, dev, profile);
            // Codes 31 and 51 count as a change that went through: the follow-up rules run and no
            // error copy is made, yet the code is still published. Code 52 takes the other branch.
            if (e.errCode == 0 || e.errCode == kSlowNamingAuto || e.errCode == kSlowSearchableRegistered) {
                rules.updateDisplayObjectForAll(o, t, p->control, dev, profile);
                // The limit is refreshed for naming method 2 alone, unlike ColorModeChange, which
                // does it for any method.
                if (const auto d = detailOf(s.working, t); d && valueOf(d->FileNamingMethod) == 2)
                    s.refreshLimit(t, valueOf(d->FileIndexDigits));
            } else {
                // The change still gets its follow-up update in this one combination. The 51 here
                // is a device type, unrelated to the error code with the same number. The error
                // copy isn't affected, as it comes from the snapshot taken before the rules.
                if (e.errCode == kSlowSearchableUnregistered && dev == 51 && valueOf(o.Destination) == 4 &&
                    p->control == QVControlID::kPDFSearchable)
                    rules.updateDisplayObjectForAll(o, t, QVControlID::kPDFSearchable, 51, profile);
                s.renewErrorCopy();
            }
            s.state.errorData = e;
            s.publish();
        });
    }
    case Types::ErrorChange: {
        const auto p = payloadAs<DetailErrorChange>(action);
        if (!p) return std::nullopt;
        return Body([p](Step& s) {
            if (p->accepted) {
                const ObjectPtr accepted = deepCopy(p->object);
                // Compares the object from before the warned change with the accepted one. A
                // missing error copy gives no further warning.
                const UIError e = DetailWindowReducer::searchPDFAndFileNamingMethodCheck(
                    s.state.docType, s.state.errorCopy.get(), accepted.get());
                // Declining the next warning goes back to what was just accepted.
                if (e.errCode != 0) s.state.errorCopy = deepCopy(accepted);
                // The check above used the slice's old type; the limit and the stored type below
                // use the new one, which is 1 when the change moves to Document.
                const qint64 type = p->toDocument ? 1 : s.state.docType;
                // Read now because errorData is overwritten below, and the limit depends on which
                // warning was answered.
                const qint64 answered = s.state.errorData.errCode;
                s.working = accepted;
                if (answered == kInvalidDigitsHead || answered == kDocTypeOfficeChange ||
                    answered == kDocumentOfficeChange)
                    if (const auto d = detailOf(s.working, type))
                        s.refreshLimit(type, valueOf(d->FileIndexDigits));
                // Accepting one warning can raise the next: after a yes to 45, for instance, a 52
                // found by the check stays in the slice for its own answer.
                s.state.errorData = e;
                s.state.docType = type;
            } else {
                s.state.errorData.errCode = 0;
                // The payload's object plays no part in a declined answer. Without an error copy,
                // what is displayed stays, as a new copy.
                s.working = deepCopy(s.state.errorCopy ? s.state.errorCopy : s.state.displayObject);
            }
            s.publish();
        });
    }
    case Types::TypFNCustomFormatChange: {
        const auto p = payloadAs<DetailTypFNCustomFormatChange>(action);
        if (!p) return std::nullopt;
        return Body([p, &rules](Step& s) {
            s.working = deepCopy(p->object);
            if (const auto d = detailOf(s.working, p->docType)) rules.updateForTypFNCustomFormatChange(*d);
            s.state.errorData.errCode = 0;
            s.publish();
        });
    }
    case Types::TypFNUseItemChange: {
        const auto p = payloadAs<DetailTypFNUseItemChange>(action);
        if (!p) return std::nullopt;
        return Body([p, &rules](Step& s) {
            s.working = deepCopy(p->object);
            rules.updateForTypFNUseItemChange(static_cast<QVTypFNUseItemChangeType>(p->changeKind),
                                              p->docType, *s.working, s.state.profileInfo, s.state.deviceType,
                                              p->oldItems);
            s.state.errorData.errCode = 0;
            s.publish();
        });
    }
    case Types::LanguageError: {
        const auto p = payloadAs<DetailLanguageError>(action);
        if (!p) return std::nullopt;
        return Body([p](Step& s) {
            // Leaves before anything is copied or published, so a declined answer puts the slice
            // back with the same contents.
            if (!p->accepted) return;
            // The message's answer carries the profile as it was when the message was asked for;
            // what the message changes is the shown type's language: a change made since then (the
            // window takes changes until the message is up) stays.
            s.working = deepCopy(s.state.displayObject);
            const auto answered = detailOf(p->object, s.state.docType);
            // Both objects need a detail of the shown type, otherwise the displayed object is
            // published with its language untouched. The control is copied so that the slice
            // shares nothing with the payload; a missing one is carried over as missing.
            if (const auto shown = detailOf(s.working, s.state.docType); shown && answered)
                shown->PaperLagOcr = answered->PaperLagOcr ? answered->PaperLagOcr->copy() : ControlPtr();
            s.publish();
        });
    }
    case Types::DigitsChange:
    case Types::UseFileNameDigitsChange: {
        const auto p = payloadAs<DetailDigitsChange>(action);
        if (!p) return std::nullopt;
        // Both types share one body and differ in the rule called and in the digit count used for
        // the limit.
        const bool digits = type == Types::DigitsChange;
        return Body([p, digits, &rules](Step& s) {
            s.working = deepCopy(p->object);
            s.takeSnapshot(s.working);
            const UIError e = digits ? rules.updateForDigitsValueChange(p->value, p->docType, *s.working)
                                     : rules.updateForUseDigitsValueChange(p->value, p->docType, *s.working);
            if (e.errCode != 0) s.renewErrorCopy();
            // DigitsChange sends the digit count itself, while the other type's value isn't one,
            // so the detail's count is used. With format 7, a sent 5 gives 250 - 5 = 245; with
            // format 2, a sent 1 and 3 digits in the detail give 251 - 3 = 248.
            if (const auto d = detailOf(s.working, p->docType); d && e.errCode == 0)
                s.refreshLimit(p->docType, digits ? p->value : valueOf(d->FileIndexDigits));
            s.state.errorData = e;
            s.publish();
        });
    }
    }
    // Reached by a type without a case above; handleAction treats it like a payload of the wrong
    // shape.
    return std::nullopt;
}

} // namespace

// Format 8 with 4 digits gives 250 - 4 = 246. A detail without a format control reads as 0 and
// starts from 251.
qint64 fileNameLimit(const QVDisplayModeDetail& detail, qint64 digits) {
    const qint64 format = valueOf(detail.FileFormat);
    const qint64 base = (format == 7 || format == 8 || format == 9) ? 250 : 251;
    return base - digits;
}

UIError DetailWindowReducer::searchPDFAndFileNamingMethodCheck(qint64 docType,
                                                               const QVDisplayObject* oldObject,
                                                               const QVDisplayObject* newObject) {
    // ErrorChange passes a null old object when no error copy was made.
    if (!oldObject || !newObject) return {};
    const auto o = findDetail(oldObject->DocDetails, QString::number(docType));
    const auto n = findDetail(newObject->DocDetails, QString::number(docType));
    if (!o || !n) return {};
    // Only a step from 9999 to another value goes on: 9999 to 1 does, 5 to 1 and 9999 to 9999 stop
    // here.
    if (valueOf(n->PaperLagOcr) == valueOf(o->PaperLagOcr) || valueOf(o->PaperLagOcr) != kNoOcr) return {};
    // Tested before the naming method, so when both were switched on only the searchable-PDF code
    // is reported.
    if (valueOf(o->PDFSearchable) != valueOf(n->PDFSearchable) && valueOf(n->PDFSearchable) == 1)
        return UIError{valueOf(newObject->NotRegisterToDazu) == 1 ? kSlowSearchableUnregistered
                                                                  : kSlowSearchableRegistered,
                       {}};
    // Leaving automatic naming is a difference too, but gives code 0.
    if (valueOf(o->FileNamingMethod) != valueOf(n->FileNamingMethod))
        return UIError{valueOf(n->FileNamingMethod) == kFileNamingAuto ? kSlowNamingAuto : 0, {}};
    return {};
}

// A null argument is replaced by the default rules, so the bodies can call the cloud rules without
// a test.
DetailWindowReducer::DetailWindowReducer(std::shared_ptr<DetailCloudRules> cloudRules)
    : cloud_(cloudRules ? std::move(cloudRules) : std::make_shared<DetailCloudRules>()) {}

StateTree DetailWindowReducer::initialState(const StateTree& state, const Action& action) const {
    if (!state) return std::nullopt;
    const QString key = action.reducerName().isEmpty() ? kDetailWindowSlice : action.reducerName();
    if (state->contains(key)) return state;
    // The given tree is left alone; the slice goes into a copy that keeps the other entries.
    StateDict tree = *state;
    tree.insert(key, QVariant::fromValue(DetailProfileState::fresh()));
    return tree;
}

StateTree DetailWindowReducer::handleAction(const StateTree& state, const Action& action) const {
    // A none tree takes this path for any action and comes back none.
    if (!state || action.type() == QLatin1String(qv::redux::ActionTypes::Init))
        return initialState(state, action);
    const auto type = fromRawString<DetailProfileActionTypes>(action.type());
    if (!type) return state;
    const auto body = bodyFor(*type, action, cloud_);
    if (!body) return state;
    // Unlike initialState, an empty name has no fallback here; it finds no slice and the tree
    // comes back unchanged.
    const QString key = action.reducerName();
    const QVariant value = state->value(key);
    // A missing slice gives an invalid QVariant and stops here as well, so the slice has to be
    // added by Init before other actions take effect.
    if (value.userType() != qMetaTypeId<DetailProfileState>()) return state;
    // This copies the state record, but the objects it points to are still shared with the given
    // tree.
    Step step{value.value<DetailProfileState>(), {}};
    step.working = step.state.displayObject;
    (*body)(step);
    StateDict tree = *state;
    tree.insert(key, QVariant::fromValue(step.state));
    return tree;
}

qv::redux::ReducerPtr<StateDict> DetailWindowReducer::reducer(const QString& name) const {
    // The lambdas keep their own copy of the reducer, so the result outlives the object it was
    // asked from. The copy shares the same cloud rules through cloud_.
    DetailWindowReducer self = *this;
    return qv::redux::Reducer<StateDict>::make(
        name,
        [self](const StateTree& state, const Action& action) { return self.handleAction(state, action); }, {},
        [self](const StateTree& state, const Action& action) { return self.initialState(state, action); });
}

} // namespace qv::profiles
