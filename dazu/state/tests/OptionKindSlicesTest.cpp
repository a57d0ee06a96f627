// The option-kind slices, the Error slice and the Files selector, as tables over whole states.
#include "TestSupport.h"

#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/OptionMerge.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/RegionTable.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

using namespace statetest;
using qv::redux::ActionStatus;
using qv::redux::BaseAction;
using qv::redux::StatusChangedAction;

namespace {

QStringList allKeys() {
    return QVOptionKindReducer::sidebarSliceKeys() + QVOptionKindReducer::startSliceKeys();
}

// Every action goes through all fifteen instances, as the store's composed reducer runs them.
StateDict through(StateDict state, const qv::redux::Action& action) {
    // Each instance receives the state the one before it returned, so a change made to a foreign
    // slice stays in the result, where expectOnly can find it. The result is dereferenced
    // unchecked, which relies on handleAction returning a state whenever it is given one.
    for (const QString& key : allKeys())
        state = *QVOptionKindReducer(key).handleAction(state, action);
    return state;
}

// "Other" belongs to none of the fifteen instances. It rides along so that expectOnly can show
// that foreign entries of the root survive an action.
StateDict fresh() {
    return through(StateDict{{"Other", 7}}, BaseAction(qv::redux::ActionTypes::Init, QString()));
}

// A slice that is missing or of another type reads as fetching with version 999. That equals
// neither an empty model nor a version expected below, so a lost slice fails the test instead of
// passing for a default one.
QVMetasModel slice(const StateDict& s, const QString& key) {
    return sliceAs<QVMetasModel>(s, key).value_or(QVMetasModel{{}, true, 999});
}

// An empty value is replaced by the code, so a record whose value is really empty has to be
// written out as a map, as the region test does.
QVariantMap entry(const QString& code, const QString& value = {}) {
    return {{"code", code}, {"value", value.isEmpty() ? code : value}};
}
QVariantList entries(const QStringList& codes) {
    QVariantList out;
    for (const QString& c : codes)
        out << entry(c);
    return out;
}
// Order and repeated codes are kept, since the order and label cases depend on both.
QStringList codes(const QVMetasModel& m) {
    QStringList out;
    for (const QVariant& e : m._info)
        out << e.toMap().value("code").toString();
    return out;
}

// The flag passed before the status is true for Rejected alone, so the two arguments cannot
// contradict each other.
StatusChangedAction status(QVOptionKindActionType type, const QVariant& payload,
                           ActionStatus st = ActionStatus::Fulfilled) {
    return StatusChangedAction(toString(type), QString(), payload, QVariant(), st == ActionStatus::Rejected,
                               st);
}

// The slice starts at version 5, which makes one applied change show as 6. The state is taken by
// value, so the caller's own copy stays as it was.
StateDict withSlice(StateDict s, const QString& key, const QVariantList& list) {
    s.insert(key, QVariant::fromValue(QVMetasModel{list, false, 5}));
    return s;
}

// The slices other than `changed` are identical before and after.
void expectOnly(const StateDict& before, const StateDict& after, const QStringList& changed,
                const char* what) {
    // The whole models are compared, version and fetching flag included. A key absent on both
    // sides also counts as equal.
    for (const QString& key : allKeys())
        if (!changed.contains(key)) {
            EXPECT_EQ(before.value(key), after.value(key)) << what << " " << key.toStdString();
        }
    EXPECT_EQ(before.value("Other"), after.value("Other")) << what;
}

// The language list is static state of the reducer class, shared by its instances and by the
// tests. SetUp fixes it to en-US before each test, and TearDown replaces it with nullopt, so a
// test may set its own list without restoring it.
class OptionKindSlices : public ::testing::Test {
protected:
    void SetUp() override { QVOptionKindReducer::setUserLanguages(QStringList{"en-US"}); }
    void TearDown() override { QVOptionKindReducer::setUserLanguages(std::nullopt); }
};

} // namespace

TEST_F(OptionKindSlices, ActionTypesRegistrationAndInit) {
    const std::vector<std::pair<const char*, QVOptionKindActionType>> table = {
        {"##ActionType-OptionKind-loadInitState##", QVOptionKindActionType::loadInitState},
        {"##ActionType-OptionKind-add##", QVOptionKindActionType::add},
        {"##ActionType-OptionKind-remove##", QVOptionKindActionType::remove},
        {"##ActionType-OptionKind-removelable##", QVOptionKindActionType::removelable},
        {"##ActionType-OptionKind-renamelable##", QVOptionKindActionType::renamelable},
        {"##ActionType-OptionKind-orderlable##", QVOptionKindActionType::orderlable},
        {"##ActionType-OptionKind-register##", QVOptionKindActionType::register_},
        {"##ActionType-OptionKind-listmanager##", QVOptionKindActionType::listmanager},
        {"##ActionType-Option-openListManager##", QVOptionKindActionType::openListManager},
        {"##ActionType-Option-loadInitStatebyLimit##", QVOptionKindActionType::loadInitStatebyLimit},
    };
    for (const auto& [text, type] : table) {
        EXPECT_EQ(optionKindActionTypeFromString(text), type) << text;
        EXPECT_EQ(toString(type), text);
    }
    // The text of openListManager has the shorter prefix "Option", so the same name behind
    // "OptionKind" is unknown. The second text shows that the lookup respects case.
    EXPECT_FALSE(optionKindActionTypeFromString("##ActionType-OptionKind-openListManager##"));
    EXPECT_FALSE(optionKindActionTypeFromString("##actiontype-optionkind-add##"));
    EXPECT_EQ(QVOptionKindReducer::sidebarSliceKeys().size() + QVOptionKindReducer::startSliceKeys().size(),
              15);

    // Init adds an empty model under each instance's own key only and leaves an existing entry.
    const StateDict s = fresh();
    for (const QString& key : allKeys()) {
        EXPECT_EQ(slice(s, key), QVMetasModel{}) << key.toStdString();
    }
    // The entry under "Vendors" is a plain number, not a model, and still stays: the presence of
    // the key decides, not the type of its value.
    const StateDict existing{{"Vendors", 3}};
    EXPECT_EQ(QVOptionKindReducer("Vendors").initialState(existing, BaseAction("x", QString())), existing);
    EXPECT_EQ(QVOptionKindReducer("Vendors").initialState(StateDict{}, BaseAction("x", QString()))->keys(),
              QStringList{"Vendors"});
    // Without a state there is nothing to add the slice to, and the result is empty too. An empty
    // dictionary, as above, does receive the slice.
    EXPECT_FALSE(QVOptionKindReducer("Vendors").initialState(std::nullopt, BaseAction("x", QString())));

    // The two groups register in two appends on the shared store.
    ensureApp();
    // The store is a shared object that outlives this test, so the slices appended here remain in
    // it for tests that run later in the same process.
    auto store = qv::redux::QVStore::shared();
    auto sidebar = QVOptionKindReducer::reducers(QVOptionKindReducer::sidebarSliceKeys());
    auto start = QVOptionKindReducer::reducers(QVOptionKindReducer::startSliceKeys());
    ASSERT_TRUE(store->appendReducers(std::vector(start.begin(), start.end())));
    ASSERT_TRUE(store->appendReducers(std::vector(sidebar.begin(), sidebar.end())));
    // The test sends no action of its own after the appends, yet a model must already stand under
    // each key.
    const StateDict shared = sharedState();
    for (const QString& key : allKeys()) {
        EXPECT_TRUE(sliceAs<QVMetasModel>(shared, key)) << key.toStdString();
    }

    // The list manager's two types change nothing anywhere.
    const StateDict loaded = withSlice(s, "Labels", entries({"a"}));
    EXPECT_EQ(
        through(loaded, status(QVOptionKindActionType::listmanager, QVariantMap{{"Labels", QVariantList()}})),
        loaded);
    EXPECT_EQ(through(loaded, BaseAction(toString(QVOptionKindActionType::openListManager), QString(),
                                         QVariantMap{{"Labels", QVariantList()}})),
              loaded);
}

TEST_F(OptionKindSlices, LoadsChangeOnlyTheSlicesTheyName) {
    const StateDict s = fresh();
    const QVariantMap payload{{"Vendors", entries({"v1", "v2"})}, {"Companys", entries({"c1"})}};
    const StateDict after = through(s, status(QVOptionKindActionType::loadInitState, payload));
    EXPECT_EQ(codes(slice(after, "Vendors")), (QStringList{"v1", "v2"}));
    // A fresh slice goes to 1 with its first applied load. Each slice counts for itself, so two
    // lists in one payload give 1 and 1, not 1 and 2.
    EXPECT_EQ(slice(after, "Vendors")._dataVersion, 1u);
    EXPECT_EQ(slice(after, "Companys")._dataVersion, 1u);
    expectOnly(s, after, {"Vendors", "Companys"}, "load");

    for (ActionStatus st : {ActionStatus::Pending, ActionStatus::Rejected, ActionStatus::Initializing}) {
        // Comparing the whole state shows that these statuses leave even the version and the
        // fetching flag alone.
        EXPECT_EQ(through(s, status(QVOptionKindActionType::loadInitState, payload, st)), s);
    }
    // A plain action of the load type is no fulfilment either.
    EXPECT_EQ(through(s, BaseAction(toString(QVOptionKindActionType::loadInitState), QString(), payload)), s);
    // The second load brings the same lists, and the version still goes from 1 to 2: it counts
    // applied loads, not differences in content. The limited load type is applied in the same way
    // as the full one.
    const StateDict twice = through(after, status(QVOptionKindActionType::loadInitStatebyLimit, payload));
    EXPECT_EQ(slice(twice, "Vendors")._dataVersion, 2u);
    // Wrong shapes: a list that is not of entries, a payload that is not a dictionary.
    EXPECT_EQ(
        through(s, status(QVOptionKindActionType::loadInitState, QVariantMap{{"Vendors", QVariantList{1}}})),
        s);
    EXPECT_EQ(through(s, status(QVOptionKindActionType::loadInitState, QVariantList{payload})), s);
    // With none of the user's languages shipped (a "C" locale), the lists load all the same.
    for (const QStringList& languages : {QStringList{"xx"}, QStringList{"C"}}) {
        QVOptionKindReducer::setUserLanguages(languages);
        const StateDict loaded = through(s, status(QVOptionKindActionType::loadInitState, payload));
        EXPECT_EQ(slice(loaded, "Vendors")._dataVersion, 1u) << languages.join(',').toStdString();
    }
}

TEST_F(OptionKindSlices, PresetRegionsTakeTheNamesOfTheUsersLanguage) {
    // The expected names come from the region resource itself, looked up by region id, so the test
    // does not spell them out. A language without a resource, or an id it lacks, gives an empty
    // string, which the assertions below stop at.
    auto resourceName = [](const QString& language, const QString& id) {
        const auto path =
            qv::db::RegionTable::resourcePath(qv::db::RegionTable::ResourceName_QVRegions, language);
        return path ? qv::plist::readPlist(*path).toMap().value(id).toString() : QString();
    };
    const QString en = resourceName("en", "0x0409"), ja = resourceName("ja", "0x0409");
    ASSERT_FALSE(en.isEmpty());
    ASSERT_FALSE(ja.isEmpty());
    // With equal names the cases below could not tell which language was used.
    ASSERT_NE(en, ja);
    // The first region has an empty value and takes its name through optionID. The second has a
    // value of its own, which must survive although its optionID is set too.
    const QVariantList regions{QVariantMap{{"code", "r1"}, {"optionID", "0x0409"}, {"value", ""}},
                               QVariantMap{{"code", "r2"}, {"optionID", "0x0411"}, {"value", "Own name"}}};
    struct Case {
        QStringList languages;
        QString expected;
    };
    // The user's languages are tried in order. "ja-JP" finds the "ja" names, "en-GB" the "en"
    // ones, and "xx" is passed over for the "ja" behind it. When none matches, as with "C",
    // English is used.
    for (const Case& c :
         {Case{{"ja-JP", "en"}, ja}, Case{{"en-GB"}, en}, Case{{"xx", "ja"}, ja}, Case{{"C"}, en}}) {
        QVOptionKindReducer::setUserLanguages(c.languages);
        const StateDict after = through(
            fresh(), status(QVOptionKindActionType::loadInitState, QVariantMap{{"Regions", regions}}));
        const QVariantList info = slice(after, "Regions")._info;
        ASSERT_EQ(info.size(), 2);
        EXPECT_EQ(info[0].toMap().value("value"), c.expected) << c.languages.join(',').toStdString();
        EXPECT_EQ(info[1].toMap().value("value"), "Own name");
    }
    QVOptionKindReducer::setUserLanguages(QStringList{"ja"});
    // A merge names the regions it inserts just as a load does. It raises the version from 3 to 4
    // and keeps the fetching flag it was given.
    const QVMetasModel merged =
        QVOptionKindReducer::mergeRegionsData(QVMetasModel{{}, true, 3}, QVariantMap{{"inserted", regions}});
    EXPECT_EQ(merged._dataVersion, 4u);
    EXPECT_TRUE(merged.isfetching);
    EXPECT_EQ(merged._info[0].toMap().value("value"), ja);
    // With a language the resource lacks, a merge names the preset regions in English.
    QVOptionKindReducer::setUserLanguages(QStringList{"xx"});
    // The change set is empty, and still the version rises and the region already in the model,
    // whose value is empty, gets its name. A merge thus works on the whole list, not just on what
    // it inserts.
    const QVMetasModel english =
        QVOptionKindReducer::mergeRegionsData(QVMetasModel{regions, false, 3}, QVariantMap{});
    EXPECT_EQ(english._dataVersion, 4u);
    ASSERT_EQ(english._info.size(), 2);
    EXPECT_EQ(english._info[0].toMap().value("value"), en);
}

TEST_F(OptionKindSlices, ChangeVerbs) {
    // The subcategory "x" lies under both categories and "k9" under the first alone, so a removal
    // can be aimed at either level.
    const QVariantMap category{
        {"code", "k1"}, {"value", "K1"}, {"children", QVariantList{entry("x"), entry("k9")}}};
    const QVariantMap category2{{"code", "k2"}, {"value", "K2"}, {"children", QVariantList{entry("x")}}};
    StateDict base = fresh();
    base = withSlice(base, "Vendors", entries({"a", "b", "c"}));
    base = withSlice(base, "Regions", entries({"r1"}));
    // The code "l2" is listed twice with different values, which lets the cases show what rename
    // and order do with duplicates.
    base =
        withSlice(base, "Labels", QVariantList{entry("l1"), entry("l2"), entry("l3"), entry("l2", "Second")});
    base = withSlice(base, "Categorys", QVariantList{category, category2});
    base =
        withSlice(base, "Companys", QVariantList{QVariantMap{{"code", "c1"}, {"children", entries({"x"})}}});

    struct Case {
        const char* name;
        std::function<StateDict(const StateDict&)> run;
        // These slices must go from version 5 to 6, even where their codes stay the same. Slices
        // not named here must equal their earlier state.
        QStringList changed;
        // The slice whose codes are compared, also when nothing is to change. For the case with
        // two slices this is "Vendors", and "Regions" is checked by its version alone.
        QString key;
        QStringList expected; // codes after, top level
    };
    // Builds a fulfilled status action, the form in which add, remove and the label verbs take
    // effect.
    auto st = [](QVOptionKindActionType t, const QVariant& p) {
        return [t, p](const StateDict& s) { return through(s, status(t, p)); };
    };
    // Builds an action without a status, the form register needs: the same type sent as a status
    // action changes nothing.
    auto plain = [](QVOptionKindActionType t, const QVariant& p) {
        return [t, p](const StateDict& s) { return through(s, BaseAction(toString(t), QString(), p)); };
    };
    using T = QVOptionKindActionType;
    // A well-formed change set counts as a change even when it has no visible effect: adding the
    // listed "b" or updating the unknown "z" leaves a, b, c but raises the version. A payload of
    // the wrong shape leaves the version alone too. A partial order moves the named codes to the
    // front and keeps the rest in their old sequence, so l3, l1 is followed by both l2 entries.
    const std::vector<Case> cases = {
        {"add of a listed code",
         st(T::add, QVariantMap{{"Vendors", QVariantMap{{"inserted", entries({"b"})}}}}),
         {"Vendors"},
         "Vendors",
         {"a", "b", "c"}},
        {"add appends",
         st(T::add, QVariantMap{{"Vendors", QVariantMap{{"inserted", entries({"d"})}}}}),
         {"Vendors"},
         "Vendors",
         {"a", "b", "c", "d"}},
        {"register of two slices",
         plain(T::register_, QVariantMap{{"Vendors", QVariantMap{{"deleted", entries({"a"})}}},
                                         {"Regions", QVariantMap{{"inserted", entries({"r2"})}}}}),
         {"Vendors", "Regions"},
         "Vendors",
         {"b", "c"}},
        {"register as a status action",
         st(T::register_, QVariantMap{{"Vendors", QVariantMap{{"deleted", entries({"a"})}}}}),
         {},
         "Vendors",
         {"a", "b", "c"}},
        {"update in place",
         plain(T::register_,
               QVariantMap{{"Vendors", QVariantMap{{"updated", QVariantList{entry("b", "B!")}}}}}),
         {"Vendors"},
         "Vendors",
         {"a", "b", "c"}},
        {"update of an unknown code",
         plain(T::register_, QVariantMap{{"Vendors", QVariantMap{{"updated", entries({"z"})}}}}),
         {"Vendors"},
         "Vendors",
         {"a", "b", "c"}},
        {"change set of the wrong type",
         plain(T::register_, QVariantMap{{"Vendors", entries({"a"})}}),
         {},
         "Vendors",
         {"a", "b", "c"}},
        {"remove of categories",
         st(T::remove, QVariantMap{{"Categorys", QStringList{"k2", "x"}}}),
         {"Categorys"},
         "Categorys",
         {"k1"}},
        {"remove elsewhere looks at the top level",
         st(T::remove, QVariantMap{{"Companys", QStringList{"x"}}}),
         {"Companys"},
         "Companys",
         {"c1"}},
        {"remove of a dictionary list",
         st(T::remove, QVariantMap{{"Vendors", entries({"a"})}}),
         {},
         "Vendors",
         {"a", "b", "c"}},
        {"remove label", st(T::removelable, entry("l1")), {"Labels"}, "Labels", {"l2", "l3", "l2"}},
        {"rename without a code",
         st(T::renamelable, QVariantMap{{"value", "New"}}),
         {},
         "Labels",
         {"l1", "l2", "l3", "l2"}},
        {"rename of a code listed twice",
         st(T::renamelable, entry("l2", "Renamed")),
         {"Labels"},
         "Labels",
         {"l1", "l2", "l3", "l2"}},
        {"partial order",
         st(T::orderlable, QStringList{"l3", "l1"}),
         {"Labels"},
         "Labels",
         {"l3", "l1", "l2", "l2"}},
        {"order of texts that are not codes",
         st(T::orderlable, QVariantList{1, 2}),
         {},
         "Labels",
         {"l1", "l2", "l3", "l2"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same base, so the rows do not depend on one another or on
        // their order.
        const StateDict after = c.run(base);
        expectOnly(base, after, c.changed, c.name);
        EXPECT_EQ(codes(slice(after, c.key)), c.expected) << c.name;
        for (const QString& key : c.changed) {
            EXPECT_EQ(slice(after, key)._dataVersion, 6u) << c.name << " " << key.toStdString();
        }
    }
    // What the in-place cases left.
    const StateDict updated = through(
        base, BaseAction(toString(T::register_), QString(),
                         QVariantMap{{"Vendors", QVariantMap{{"updated", QVariantList{entry("b", "B!")}}}}}));
    // The table compares codes, which an update or a rename leaves alone, so the new values are
    // checked here.
    EXPECT_EQ(slice(updated, "Vendors")._info[1].toMap().value("value"), "B!");
    const StateDict renamed = through(base, status(T::renamelable, entry("l2", "Renamed")));
    // Positions 1 and 3 are the two entries with the code "l2". A rename reaches both, also the
    // one whose value was "Second".
    EXPECT_EQ(slice(renamed, "Labels")._info[1].toMap().value("value"), "Renamed");
    EXPECT_EQ(slice(renamed, "Labels")._info[3].toMap().value("value"), "Renamed");
    // For categories a removal also looks among the children: "k1" starts with "x" and "k9", and
    // one child is left.
    const StateDict removed = through(base, status(T::remove, QVariantMap{{"Categorys", QStringList{"k9"}}}));
    EXPECT_EQ(slice(removed, "Categorys")._info[0].toMap().value("children").toList().size(), 1);
}

TEST(InsertCategory, SubcategoriesOnlyUnderCategoriesListedBefore) {
    // "q" has no children list at all, so attaching to it must create one.
    const QVariantList given{
        QVariantMap{{"code", "p"}, {"value", "P"}, {"children", QVariantList{entry("s0")}}},
        QVariantMap{{"code", "q"}, {"value", "Q"}}};
    // The parent field decides where an inserted record goes. It names a category with children,
    // one without, and one that arrives in the same change set.
    const QVariantMap sub{{"code", "s1"}, {"value", "S1"}, {"parent", "p"}};
    const QVariantMap subOfQ{{"code", "s2"}, {"value", "S2"}, {"parent", "q"}};
    const QVariantMap subOfNew{{"code", "s3"}, {"value", "S3"}, {"parent", "n"}};
    // This record carries no children, so those of "p" have to be taken over from the old record
    // when it is replaced.
    const QVariantMap updatedP{{"code", "p"}, {"value", "P2"}};
    auto children = [](const QVariant& e) {
        QStringList out;
        for (const QVariant& c : e.toMap().value("children").toList())
            out << c.toMap().value("code").toString();
        return out;
    };
    // With the parent's updated record: it takes the children with the new one appended.
    auto r = insertCategoryDatatoModel(
        given, QVariantMap{{"inserted", QVariantList{sub, subOfQ, subOfNew, entry("n")}},
                           {"updated", QVariantList{updatedP}}});
    ASSERT_TRUE(r);
    // The top level holds p, q and the new n. The three subcategories do not appear there as
    // entries of their own.
    ASSERT_EQ(r->size(), 3);
    EXPECT_EQ((*r)[0].toMap().value("value"), "P2");
    EXPECT_EQ(children((*r)[0]), (QStringList{"s0", "s1"}));
    // The updated list holds no record for "q", and "q" still takes its new child in this call.
    EXPECT_EQ(children((*r)[1]), QStringList{"s2"});
    EXPECT_TRUE(children((*r)[2]).isEmpty()); // the new category's own child is not attached
    // Without the parent's record the parent stays as it was; without an updated list nothing attaches.
    r = insertCategoryDatatoModel(given,
                                  QVariantMap{{"inserted", QVariantList{sub}}, {"updated", QVariantList{}}});
    // With an empty updated list the subcategory is neither attached nor added at the top level,
    // and the result equals the input.
    EXPECT_EQ(*r, given);
    r = insertCategoryDatatoModel(given, QVariantMap{{"inserted", QVariantList{subOfQ}}});
    EXPECT_EQ(*r, given);
    EXPECT_EQ(*insertCategoryDatatoModel(given, QVariantMap{}), given);
    // A change set that is not a dictionary gives no result, while the empty dictionary above
    // gives the list back unchanged.
    EXPECT_FALSE(insertCategoryDatatoModel(given, QVariantList{}));
}

TEST(ErrorSlice, RecordsReplaceWhole) {
    auto reducer = QVHErrorReducer::reducer();
    const StateDict initial =
        *reducer->reduce(StateDict{}, BaseAction(qv::redux::ActionTypes::Init, QString()));
    const auto record = sliceAs<QVHErrorInfo>(initial, "Error");
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->parwindow);
    EXPECT_FALSE(record->error);
    EXPECT_TRUE(record->sessionID.isEmpty());
    EXPECT_EQ(record->alertStyle, QVHErrorInfo::AlertStyle::informational);

    // The two records differ in sessionID alone, so that field tells which of them the slice
    // holds.
    QVHErrorInfo a, b;
    a.sessionID = "S1";
    a.error = QVHError(QVariantMap{{"localizedDescription", "m"}});
    b = a;
    b.sessionID = "S2";
    const StateDict afterA = *reducer->reduce(initial, *QVHErrorActionCreator::setError(a));
    const StateDict afterB = *reducer->reduce(afterA, *QVHErrorActionCreator::setError(b));
    EXPECT_EQ(sliceAs<QVHErrorInfo>(afterB, "Error")->sessionID, "S2");

    struct Case {
        const char* name;
        StateDict state;
        std::shared_ptr<qv::redux::Action> action;
    };
    // A record is stored when a plain action of the set type carries a QVHErrorInfo, names the
    // reducer "Error" and meets a root that has the slice. Each row breaks one of these
    // conditions. In the first four rows the slice must go on holding "S1", and the last must not
    // create a slice.
    const std::vector<Case> cases = {
        {"payload of another kind", afterA,
         std::make_shared<BaseAction>(kSetErrorType, "Error", QVariantMap{{"sessionID", "X"}})},
        {"another reducer name", afterA,
         std::make_shared<BaseAction>(kSetErrorType, "Files", QVariant::fromValue(b))},
        {"empty reducer name", afterA,
         std::make_shared<BaseAction>(kSetErrorType, "", QVariant::fromValue(b))},
        {"status action with a record", afterA,
         std::make_shared<StatusChangedAction>(kSetErrorType, "Error", QVariant::fromValue(b), QVariant(),
                                               false, ActionStatus::Fulfilled)},
        {"root without the slice", StateDict{{"Other", 1}},
         std::make_shared<BaseAction>(kSetErrorType, "Error", QVariant::fromValue(b))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reducer->reduce(c.state, *c.action), c.state) << c.name;
    }
    // The next init puts the slice back.
    EXPECT_TRUE(sliceAs<QVHErrorInfo>(
        *reducer->reduce(StateDict{{"Other", 1}}, BaseAction(qv::redux::ActionTypes::Init, QString())),
        "Error"));
    // A closed window reads as none.
    auto window = std::make_unique<QObject>();
    QVHErrorInfo onWindow;
    // The record does not own the window. Destroying the QObject has to clear this pointer by
    // itself, since nothing writes to the record between the reset and the check.
    onWindow.parwindow = window.get();
    window.reset();
    EXPECT_FALSE(onWindow.parwindow);
}

TEST(FilesSelectorTable, EachSideOnItsOwn) {
    const QVariant record = QVariant::fromValue(QVFilesModel{});
    const QVariant with = QVariantMap{{"Files", record}}, without = QVariantMap{{"Other", 1}};
    struct Case {
        QVariant oldRoot, newRoot;
        bool oldSide, newSide;
    };
    // The selector gets the old and the new root and judges each by itself. A list is not accepted
    // as a root even when it holds a valid one, and an invalid root gives an invalid side rather
    // than a failure.
    for (const Case& c :
         {Case{without, with, false, true}, Case{with, without, true, false},
          Case{QVariantList{with}, with, false, true}, Case{QVariant(), QVariant(), false, false}}) {
        const auto [o, n] = FilesSelector({c.oldRoot, c.newRoot});
        EXPECT_EQ(o.isValid(), c.oldSide);
        EXPECT_EQ(n.isValid(), c.newSide);
        // The content is compared for the new side, while the old side is checked for validity
        // alone.
        if (c.newSide) {
            EXPECT_EQ(n, record);
        }
    }
}
