/*
 * Turns actions into new versions of one named slice of a state dictionary, where the slice is a
 * QVMetasModel holding a list of option maps. handleAction maps the action's type string to a
 * verb. The verb checks the action, its payload and the current model, builds a new list and
 * passes it to store, which writes the slice back with a higher _dataVersion; a failed check
 * returns the state unchanged. Category changes use the tree functions of OptionMerge, and region
 * lists also get names filled in for the user's first preferred localization. The language
 * override and the region name cache are process-wide, each behind its own mutex.
 */
#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/OptionMerge.h"

#include "QVDBManager/Options.h"
#include "QVDBManager/RegionTable.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <map>
#include <mutex>

namespace qv::dazu {

using redux::Action;
using redux::ActionStatus;
using redux::StateDict;
using redux::StatusChangedAction;

namespace {

const QString kCategorys = QStringLiteral("Categorys");
const QString kRegions = QStringLiteral("Regions");
const QString kLabels = QStringLiteral("Labels");

// Gives the entry's code only when the entry is a QVariantMap and the code is really a string; a
// number is not converted. An empty string still counts as a code.
std::optional<QString> codeOf(const QVariant& entry) {
    if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant v = entry.toMap().value(QStringLiteral("code"));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The pointer form of dynamic_cast yields null for another action class, so such an action counts
// as not fulfilled instead of throwing.
bool isFulfilled(const Action& action) {
    const auto* s = dynamic_cast<const StatusChangedAction*>(&action);
    return s && s->status() == ActionStatus::Fulfilled;
}

std::mutex& languagesMutex() {
    static std::mutex m;
    return m;
}
// Hands out a reference to shared data, so hold languagesMutex for as long as the reference is in
// use. An empty optional means that the locale decides, while an empty list is a real override.
std::optional<QStringList>& injectedLanguages() {
    static std::optional<QStringList> l;
    return l;
}

// Region names per language, read once from the resource.
std::mutex& namesMutex() {
    static std::mutex m;
    return m;
}
// Use this reference only with namesMutex held. Entries are added per localization string and stay
// for the life of the process.
std::map<QString, QHash<QString, QString>>& namesCache() {
    static std::map<QString, QHash<QString, QString>> c;
    return c;
}

// The lock is held through the lookup and the build, so two threads asking for the same
// localization cannot both build the table. The result is returned by value, so callers use their
// copy without the lock.
QHash<QString, QString> regionNames(const QString& localization) {
    std::lock_guard lock(namesMutex());
    auto it = namesCache().find(localization);
    if (it != namesCache().end()) return it->second;
    // One pass of the store's own localisation over every known region gives the table.
    QVariantList probes;
    // Each probe is a region with an empty value; whatever value comes back for it is taken as its
    // name.
    const QStringList ids = db::RegionTable::allRegionIDs();
    for (const QString& id : ids)
        probes << QVariantMap{{db::QVOptionsKey::optionID, id}, {db::QVOptionsKey::value, QString()}};
    const QVariantList named =
        db::QVOptionsKey::updateValues(probes, db::RegionTable::ResourceName_QVRegions, localization);
    QHash<QString, QString> names;
    for (const QVariant& n : named) {
        const QVariantMap m = n.toMap();
        const QString value = m.value(db::QVOptionsKey::value).toString();
        // Regions that got no name are left out, so localizedRegions finds no match and leaves
        // their value as it was.
        if (!value.isEmpty()) names.insert(m.value(db::QVOptionsKey::optionID).toString(), value);
    }
    namesCache().emplace(localization, names);
    return names;
}

} // namespace

// ---- registration ----

const QStringList& QVOptionKindReducer::sidebarSliceKeys() {
    static const QStringList keys{kLabels, QStringLiteral("Historys"), QStringLiteral("DocTypes"),
                                  QStringLiteral("ImportHistorys")};
    return keys;
}

const QStringList& QVOptionKindReducer::startSliceKeys() {
    static const QStringList keys{QStringLiteral("CardNumbers"),
                                  QStringLiteral("CardTypes"),
                                  kCategorys,
                                  QStringLiteral("CurrencySigns"),
                                  QStringLiteral("PaymentMethods"),
                                  QStringLiteral("Vendors"),
                                  QStringLiteral("Cardnames"),
                                  QStringLiteral("Companys"),
                                  QStringLiteral("Taxtypes"),
                                  QStringLiteral("TaxCategorys"),
                                  kRegions};
    return keys;
}

// The result follows the order of the keys, with one reducer per key; a repeated key gives two
// reducers for the same slice.
QList<redux::ReducerPtr<StateDict>> QVOptionKindReducer::reducers(const QStringList& keys) {
    QList<redux::ReducerPtr<StateDict>> out;
    for (const QString& key : keys)
        out << reducer(key);
    return out;
}

// Both lambdas capture the shared pointer, so the handler object lives as long as the reducer that
// calls it.
redux::ReducerPtr<StateDict> QVOptionKindReducer::reducer(const QString& name) {
    auto self = std::make_shared<const QVOptionKindReducer>(name);
    return redux::Reducer<StateDict>::make(
        name, [self](const std::optional<StateDict>& s, const Action& a) { return self->handleAction(s, a); },
        {}, [self](const std::optional<StateDict>& s, const Action& a) { return self->initialState(s, a); });
}

// Adds an empty model only when a state exists and lacks this slice. An absent state stays absent
// and an existing slice is never reset, so calling this repeatedly is harmless.
std::optional<StateDict> QVOptionKindReducer::initialState(const std::optional<StateDict>& state,
                                                           const Action&) const {
    if (!state || state->contains(reducername)) return state;
    StateDict s = *state;
    s.insert(reducername, QVariant::fromValue(QVMetasModel{}));
    return s;
}

std::optional<StateDict> QVOptionKindReducer::handleAction(const std::optional<StateDict>& state,
                                                           const Action& action) const {
    // This comes first because the verbs take a dereferenced state; an absent one must not get
    // past this point.
    if (action.type() == QLatin1String(redux::ActionTypes::Init) || !state)
        return initialState(state, action);
    const auto type = optionKindActionTypeFromString(action.type());
    if (!type) return state;
    using T = QVOptionKindActionType;
    // Each case must set verb or return, because the call after the switch goes through this
    // pointer.
    Verb verb = nullptr;
    switch (*type) {
    case T::loadInitState:
    case T::loadInitStatebyLimit:
        verb = &QVOptionKindReducer::_loadInitState;
        break;
    case T::add:
        verb = &QVOptionKindReducer::_add;
        break;
    case T::remove:
        verb = &QVOptionKindReducer::_remove;
        break;
    case T::removelable:
        verb = &QVOptionKindReducer::_removelable;
        break;
    case T::renamelable:
        verb = &QVOptionKindReducer::_renamelable;
        break;
    case T::orderlable:
        verb = &QVOptionKindReducer::_orderlable;
        break;
    case T::register_:
        verb = &QVOptionKindReducer::_register;
        break;
    case T::listmanager:
    case T::openListManager:
        return state;
    }
    return (this->*verb)(*state, action);
}

// ---- languages and regions ----

void QVOptionKindReducer::setUserLanguages(std::optional<QStringList> languages) {
    std::lock_guard lock(languagesMutex());
    injectedLanguages() = std::move(languages);
}

// Returns the shipped localizations that suit the user, in the user's order and in the shipped
// spelling. Callers use the first one. The list is empty only when nothing is shipped at all.
QStringList QVOptionKindReducer::preferredLocalizations() {
    QStringList user;
    {
        std::lock_guard lock(languagesMutex());
        user = injectedLanguages().value_or(QLocale().uiLanguages());
    }
    const QStringList shipped = db::RegionTable::localizations();
    QStringList out;
    auto shippedAs = [&](const QString& name) -> std::optional<QString> {
        for (const QString& l : shipped)
            if (l.compare(name, Qt::CaseInsensitive) == 0) return l;
        return std::nullopt;
    };
    for (const QString& language : user) {
        // The exact name is tried before the bare language. With only "en" and "de" shipped, the
        // user list "de-AT", "en-US", "en_GB" gives "de", "en": each falls back to its base, and
        // the second "en" is dropped as a duplicate.
        const QString base = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        auto match = shippedAs(language);
        if (!match) match = shippedAs(base);
        if (match && !out.contains(*match)) out << *match;
    }
    // As an application bundle's list: none of the user's languages is shipped (a "C" locale
    // among them), so the development language, English, serves.
    if (out.isEmpty()) {
        if (const auto english = shippedAs(QStringLiteral("en")))
            out << *english;
        else if (!shipped.isEmpty())
            out << shipped.first();
    }
    return out;
}

// Fills in missing region names and keeps the length and order of the list, so positions in the
// input stay valid in the output.
QVariantList QVOptionKindReducer::localizedRegions(const QVariantList& regions, const QString& localization) {
    const QHash<QString, QString> names = regionNames(localization);
    QVariantList out = regions;
    for (QVariant& r : out) {
        if (r.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap m = r.toMap();
        const QVariant value = m.value(db::QVOptionsKey::value);
        // Only a value that is present as an empty string is filled. A name already set, perhaps
        // by the user, is kept, and an entry without an id or with no string value passes through.
        if (!m.contains(db::QVOptionsKey::optionID) || value.typeId() != QMetaType::QString ||
            !value.toString().isEmpty())
            continue;
        const auto it = names.constFind(m.value(db::QVOptionsKey::optionID).toString());
        if (it == names.constEnd()) continue;
        m.insert(db::QVOptionsKey::value, *it);
        // toMap returned a copy, so the changed map has to be written back into the list.
        r = m;
    }
    return out;
}

// Does the merge on a model alone, without a state or an action. If the change set is malformed or
// there is no localization, the same model comes back with its version unchanged, so a higher
// version means the merge was applied.
QVMetasModel QVOptionKindReducer::mergeRegionsData(const QVMetasModel& model, const QVariantMap& changeSet) {
    const auto merged = mergeDatatoModel(model._info, changeSet);
    const QStringList languages = preferredLocalizations();
    if (!merged || languages.isEmpty()) return model;
    QVMetasModel out = model;
    out._info = localizedRegions(*merged, languages.first());
    ++out._dataVersion;
    return out;
}

// ---- verbs ----

StateDict QVOptionKindReducer::store(StateDict state, const QVMetasModel& old,
                                     const QVariantList& list) const {
    // Starting from a copy of the old model keeps its other fields. The version rises on every
    // store, even if the new list equals the old one.
    QVMetasModel m = old;
    m._info = list;
    ++m._dataVersion;
    state.insert(reducername, QVariant::fromValue(m));
    return state;
}

// Replaces the whole list instead of merging, so entries missing from the payload disappear. The
// payload is keyed by slice name, and each reducer reads only its own key.
StateDict QVOptionKindReducer::_loadInitState(const StateDict& state, const Action& action) const {
    if (!isFulfilled(action)) return state;
    const auto payload = asStringMap(action.payload());
    if (!payload) return state;
    auto list = asListOfMaps(payload->value(reducername));
    const auto model = sliceAs<QVMetasModel>(state, reducername);
    if (!list || !model) return state;
    const QStringList languages = preferredLocalizations();
    if (languages.isEmpty()) return state;
    if (reducername == kRegions) list = localizedRegions(*list, languages.first());
    return store(state, *model, *list);
}

// Shared path of _add and _register. isRegister matters only for categories: registering replaces
// a category whose code is already listed, while adding appends. The other slices use the same
// flat merge for both.
StateDict QVOptionKindReducer::changeSetVerb(const StateDict& state, const QVariant& changeSet,
                                             bool isRegister) const {
    const auto set = asStringMap(changeSet);
    const auto model = sliceAs<QVMetasModel>(state, reducername);
    if (!set || !model) return state;
    std::optional<QVariantList> list;
    if (reducername == kCategorys) {
        list = isRegister ? mergeCategoryDatatoModel(model->_info, *set)
                          : insertCategoryDatatoModel(model->_info, *set);
    } else {
        list = mergeDatatoModel(model->_info, *set);
        if (list && reducername == kRegions) {
            const QStringList languages = preferredLocalizations();
            if (languages.isEmpty()) return state;
            list = localizedRegions(*list, languages.first());
        }
    }
    // The merge copies old entries over unchecked, so the result is tested again; a list that is
    // not made of maps never reaches the state.
    if (!list || !asListOfMaps(QVariant(*list))) return state;
    return store(state, *model, *list);
}

StateDict QVOptionKindReducer::_add(const StateDict& state, const Action& action) const {
    if (!isFulfilled(action)) return state;
    const auto payload = asStringMap(action.payload());
    if (!payload) return state;
    return changeSetVerb(state, payload->value(reducername), false);
}

// Unlike _add, this needs no fulfilled status, only an action derived from BaseAction, so a
// registration takes effect as soon as it is dispatched.
StateDict QVOptionKindReducer::_register(const StateDict& state, const Action& action) const {
    if (!dynamic_cast<const redux::BaseAction*>(&action)) return state;
    const auto payload = asStringMap(action.payload());
    if (!payload) return state;
    return changeSetVerb(state, payload->value(reducername), true);
}

// The payload holds plain code strings under the slice name, not entry maps.
StateDict QVOptionKindReducer::_remove(const StateDict& state, const Action& action) const {
    if (!isFulfilled(action)) return state;
    const auto payload = asStringMap(action.payload());
    const auto codes = payload ? asStringList(payload->value(reducername)) : std::nullopt;
    const auto model = sliceAs<QVMetasModel>(state, reducername);
    if (!codes || !model) return state;
    // Categories nest, so their codes are searched for among the children too; the flat filter
    // further down sees only the top level.
    if (reducername == kCategorys) {
        const auto list = delCategoryDatafromModel(model->_info, QVariant(*codes));
        if (!list) return state;
        return store(state, *model, *list);
    }
    const QSet<QString> gone(codes->begin(), codes->end());
    QVariantList list = model->_info;
    list.removeIf([&](const QVariant& e) {
        // Entries without a code can never be named by the payload, so they stay.
        const auto code = codeOf(e);
        return code && gone.contains(*code);
    });
    return store(state, *model, list);
}

// Here the payload is a single label map, not a map keyed by slice name, hence the check that this
// reducer owns the labels. An unknown code removes nothing but still raises the version.
StateDict QVOptionKindReducer::_removelable(const StateDict& state, const Action& action) const {
    if (reducername != kLabels || !isFulfilled(action)) return state;
    const auto code = codeOf(action.payload());
    const auto model = sliceAs<QVMetasModel>(state, reducername);
    if (!code || !model) return state;
    QVariantList list = model->_info;
    list.removeIf([&](const QVariant& e) { return codeOf(e) == code; });
    return store(state, *model, list);
}

// The payload replaces the whole label entry, not just its name, so it must carry each field that
// is to survive. Every entry with the same code is replaced.
StateDict QVOptionKindReducer::_renamelable(const StateDict& state, const Action& action) const {
    if (reducername != kLabels || !isFulfilled(action)) return state;
    const auto payload = asStringMap(action.payload());
    const auto code = payload && !payload->isEmpty() ? codeOf(*payload) : std::nullopt;
    const auto model = sliceAs<QVMetasModel>(state, reducername);
    if (!code || !model) return state;
    QVariantList list = model->_info;
    for (QVariant& e : list)
        if (codeOf(e) == code) e = *payload;
    return store(state, *model, list);
}

// Sorts the labels by the code list in the payload. It only reorders: codes in the payload without
// a label are ignored, and labels missing from the payload are kept.
StateDict QVOptionKindReducer::_orderlable(const StateDict& state, const Action& action) const {
    if (reducername != kLabels || !isFulfilled(action)) return state;
    const auto order = asStringList(action.payload());
    const auto model = sliceAs<QVMetasModel>(state, reducername);
    if (!order || !model) return state;
    // Position of each code in the new order (the first mention counts); unlisted codes go last.
    QHash<QString, qsizetype> position;
    // For the order c, a, c this stores c at 0 and a at 1. Labels a, b, c then get the keys 1, 3
    // and 0, with 3 being the size of the order, and end up as c, a, b.
    for (qsizetype i = 0; i < order->size(); ++i)
        if (!position.contains(order->at(i))) position.insert(order->at(i), i);
    const qsizetype last = order->size();
    // Entries without a code keep their place relative to their neighbours: they sort as
    // "unlisted", which keeps the sort a strict weak order.
    std::vector<std::pair<qsizetype, QVariant>> keyed;
    keyed.reserve(model->_info.size());
    for (const QVariant& e : model->_info) {
        const auto code = codeOf(e);
        keyed.emplace_back(code ? position.value(*code, last) : last, e);
    }
    // The sort must be stable, because all unlisted entries share one key and would otherwise lose
    // their relative order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVariantList list;
    for (auto& [_, e] : keyed)
        list << e;
    return store(state, *model, list);
}

// Takes the same slice out of both roots, so the two results can be compared. A root that is not a
// map, or has no such key, gives an invalid QVariant.
SlicePair FilesSelector(const std::pair<QVariant, QVariant>& roots) {
    auto side = [](const QVariant& root) {
        const auto map = asStringMap(root);
        return map ? map->value(QLatin1String(SliceKey::Files)) : QVariant();
    };
    return {side(roots.first), side(roots.second)};
}

} // namespace qv::dazu
