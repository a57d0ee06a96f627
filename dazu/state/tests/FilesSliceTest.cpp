// The Files slice: change-set merges keyed by object id, ordering by the current search, the
// reducer's notices, search batches and restricted mode.
#include "TestSupport.h"

#include "dazu/state/ChangeFilter.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileMerge.h"
#include "dazu/state/OptionMerge.h"

#include "QVDBManager/Predicate.h"

#include <gtest/gtest.h>

#include <random>

using namespace statetest;
using qv::db::QVContentQueryPredicate;
using qv::redux::ActionStatus;
using qv::redux::BaseAction;
using qv::redux::makeAction;
using qv::redux::StatusChangedAction;

namespace {

// The fixed default date and status make two contents built from the same arguments compare equal,
// so whole lists can be compared. The content id is the object id with "C-" in front, which lets a
// test tell which of the two keys a lookup used: "a" has "C-a".
QVariantMap content(const QString& id, const QString& title = {}, int status = 0,
                    const QDateTime& modified = QDateTime(QDate(2026, 1, 1), QTime(12, 0))) {
    QVariantMap c{
        {"objectId", id}, {"contentId", "C-" + id}, {"processStatus", status}, {"modifiedDate", modified}};
    // A null title leaves the key out altogether, while an explicitly empty string is kept as an
    // empty title. Tests rely on the missing key to see that a content was not replaced.
    if (!title.isNull()) c.insert("title", title);
    return c;
}

// Order and repeats are kept, so comparing the result checks both the positions and the
// duplicates. A content without an id shows up as an empty string.
QStringList ids(const QVariantList& list) {
    QStringList out;
    for (const QVariant& c : list)
        out << c.toMap().value("objectId").toString();
    return out;
}

// The contents carry no title, so a title found after a merge must have come from the change set.
QVFilesModel listed(const QStringList& objectIds) {
    QVFilesModel m;
    for (const QString& id : objectIds)
        m.filesModel << content(id);
    return m;
}

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// The shared store's current search becomes one sorted by title (ascending).
void setSearchSortedBy(const QString& key, bool ascending = true, qint64 batchSize = 0) {
    // The reducers have to be in place before the dispatches below, or no slice would take up the
    // search.
    installReducers();
    QVContentQueryPredicate q(std::nullopt, std::vector<QVContentQueryPredicate::SortInfo>{{key, ascending}});
    q.batchSize = batchSize;
    dispatch(
        makeAction<StatusChangedAction>(toString(QVFileActionType::search), "Files",
                                        QVariant::fromValue(QVHSearchDataModel{q, searchWhereType::sidebar}),
                                        QVariant(), false, ActionStatus::Initializing));
    // Ending the search with an empty batch matters: a slice still searching without results drops
    // the notices that tests send afterwards.
    dispatch(makeAction<StatusChangedAction>(toString(QVFileActionType::search), "Files",
                                             QVariantMap{{"FILES", QVariantList()}}, QVariant(), false,
                                             ActionStatus::Fulfilled));
}

// Calls the reducer directly on the given state, without dispatching to the store, so the returned
// state can be compared with the one passed in. Callers that dereference the result count on
// getting a state back.
std::optional<StateDict> reduce(const StateDict& state, const qv::redux::ActionPtr& action) {
    return QVFileReducer::handleAction(state, *action);
}

StateDict stateWith(const QVFilesModel& m) {
    return StateDict{{"Files", QVariant::fromValue(m)}};
}

// The error flag follows from the status: it is set for Rejected and clear for the other statuses,
// so a test cannot build a contradictory pair.
qv::redux::ActionPtr status(QVFileActionType type, ActionStatus s, QVariant payload = {}) {
    return makeAction<StatusChangedAction>(toString(type), "Files", std::move(payload), QVariant(),
                                           s == ActionStatus::Rejected, s);
}

class FilesSlice : public ::testing::Test {
protected:
    // The defaults and the search date are shared by the whole process and there is no TearDown,
    // so values left by an earlier test are cleared here. Without this, the restricted mode or the
    // search date set in one test would make the reducer ignore actions in the next.
    void SetUp() override {
        ensureApp();
        defaults()->remove(DefaultsKey::SelectedContents);
        defaults()->remove(DefaultsKey::IsDataSync);
        defaults()->remove(DefaultsKey::IsCloud);
        QVFileActionCreator::setSearchUpdateDate(std::nullopt);
    }
};

// ---- the merge ----

TEST_F(FilesSlice, InsertionsSkipListedIdsButNotRepeatsWithinTheChangeSet) {
    // The change set holds a listed id, a new id twice and an entry with no id. Insertions are
    // checked against the list as it was before the merge, so "b" is skipped, both "n" are
    // appended and the entry without an id is dropped.
    const auto merged =
        mergeDatatoFilesModel(listed({"a", "b"}),
                              QVariantMap{{"inserted", QVariantList{content("b"), content("n"), content("n"),
                                                                    QVariantMap{{"title", "no id"}}}}},
                              true);
    ASSERT_TRUE(merged);
    EXPECT_EQ(ids(merged->filesModel), (QStringList{"a", "b", "n", "n"}));
    // The touched ids form a set, so "n" appears once although two contents were added. The
    // skipped "b" is not among them.
    EXPECT_EQ(merged->existMOIDs, (QSet<QString>{"n"}));
    EXPECT_FALSE(merged->isSorted);
}

// With "a" listed at 0 and 2, an update of "a" replaces the one at 0 and leaves the other
// untouched. "z" is not listed, so it goes to the end, and both ids are reported as touched.
TEST_F(FilesSlice, UpdatesReplaceTheFirstListedOrAppend) {
    QVFilesModel m = listed({"a", "b", "a"});
    const auto merged = mergeDatatoFilesModel(
        m, QVariantMap{{"updated", QVariantList{content("a", "new"), content("z", "appended")}}}, true);
    ASSERT_TRUE(merged);
    EXPECT_EQ(ids(merged->filesModel), (QStringList{"a", "b", "a", "z"}));
    EXPECT_EQ(merged->filesModel[0].toMap().value("title"), "new");
    EXPECT_FALSE(merged->filesModel[2].toMap().contains("title"));
    EXPECT_EQ(merged->existMOIDs, (QSet<QString>{"a", "z"}));
}

// Passing false as the last argument selects the stricter rule for updates: the listed content
// gives way if the status differs or the date is later. An update lacking either field is kept
// out.
TEST_F(FilesSlice, RecognitionUpdatesNeedANewStatusOrALaterDate) {
    const QDateTime t0(QDate(2026, 3, 1), QTime(10, 0));
    struct Case {
        const char* name;
        QVariantMap update;
        bool replaces;
    } cases[] = {
        {"same status, same date", content("a", "u", 1, t0), false},
        {"same status, older date", content("a", "u", 1, t0.addSecs(-60)), false},
        {"same status, newer date", content("a", "u", 1, t0.addSecs(60)), true},
        {"other status", content("a", "u", 2, t0), true},
        {"no status",
         [&] {
             auto c = content("a", "u", 2, t0);
             c.remove("processStatus");
             return c;
         }(),
         false},
        {"no date",
         [&] {
             // The status still differs here, 2 against the listed 1, which would be enough on its
             // own if the date were present.
             auto c = content("a", "u", 2, t0);
             c.remove("modifiedDate");
             return c;
         }(),
         false},
    };
    QVFilesModel m;
    // Every case is measured against this content, with status 1 and date t0. The merge returns a
    // new model, so m stays the same from one case to the next.
    m.filesModel << content("a", "old", 1, t0);
    for (const Case& c : cases) {
        const auto merged = mergeDatatoFilesModel(m, QVariantMap{{"updated", QVariantList{c.update}}}, false);
        ASSERT_TRUE(merged) << c.name;
        // The title turns from "old" to "u" exactly when the update was taken, so one comparison
        // covers both outcomes.
        EXPECT_EQ(merged->filesModel[0].toMap().value("title") == "u", c.replaces) << c.name;
    }
}

// A merge that only replaced listed contents tells the places it replaced, once each and in order,
// with the lists they are of; any merge that moved a content tells none.
TEST_F(FilesSlice, AMergeThatOnlyReplacesTellsThePlacesItReplaced) {
    // Earlier than the default date of the listed contents. With the same status 0, an update
    // bearing this date has no ground to replace anything.
    const QDateTime older(QDate(2025, 3, 1), QTime(10, 0));
    struct Case {
        const char* name;
        QVariantMap changeSet;
        bool flag;
        // The expected indexes into the list, ascending and without repeats. No value means that
        // the merge must tell no places at all, which is not the same as telling an empty list.
        std::optional<std::vector<qsizetype>> places;
    } cases[] = {
        {"updates, one twice",
         {{"updated", QVariantList{content("d", "x"), content("b", "y"), content("d", "z")}}},
         true,
         std::vector<qsizetype>{1, 3}},
        {"an update appended",
         {{"updated", QVariantList{content("b", "y"), content("n")}}},
         true,
         std::nullopt},
        {"a listed insertion skipped",
         {{"inserted", QVariantList{content("a")}}, {"updated", QVariantList{content("c", "y")}}},
         true,
         std::vector<qsizetype>{2}},
        {"an insertion",
         {{"inserted", QVariantList{content("n")}}, {"updated", QVariantList{content("c", "y")}}},
         true,
         std::nullopt},
        {"a deletion",
         {{"updated", QVariantList{content("c", "y")}}, {"deleted", QVariantList{content("a")}}},
         true,
         std::nullopt},
        {"a deletion of none listed",
         {{"updated", QVariantList{content("c", "y")}}, {"deleted", QVariantList{content("n")}}},
         true,
         std::vector<qsizetype>{2}},
        {"a recognition update kept out",
         {{"updated", QVariantList{content("a", "y", 0, older)}}},
         false,
         std::nullopt},
    };
    // The places count from 0, so "b" is 1 and "d" is 3. Updates in the order d, b, d therefore
    // have to come out as 1, 3.
    const QVFilesModel m = listed({"a", "b", "c", "d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged = mergeDatatoFilesModel(m, c.changeSet, c.flag);
        ASSERT_TRUE(merged);
        EXPECT_EQ(bool(merged->replaced), bool(c.places));
        // The line above has already compared whether places are present; this keeps a mismatch,
        // or a case that expects none, from dereferencing an empty optional.
        if (!merged->replaced || !c.places) continue;
        EXPECT_EQ(merged->replaced->places, *c.places);
        // The places only have meaning for one pair of lists, the one before the merge and the one
        // after it, and the record can confirm that it belongs to that pair.
        EXPECT_TRUE(merged->replaced->describes(m.filesModel, merged->filesModel));
    }
}

// Through the reducer: an edit that leaves the list in its order keeps the places told, one that
// moves a content tells none, and a later change of the list lets them go.
TEST_F(FilesSlice, AnEditTellsItsPlacesWhileTheListKeepsItsOrder) {
    setSearchSortedBy("title");
    QVFilesModel m;
    m.filesModel << content("a", "a") << content("b", "b") << content("c", "c");
    // The state starts from the shared one because that holds the search just dispatched, whose
    // order decides whether the edited content has to move.
    StateDict s = sharedState();
    s.insert("Files", QVariant::fromValue(m));
    // Sends an update of "b" as a notice. It has no date stamp and SetUp cleared the search date,
    // so it is not dropped as stale.
    auto edit = [&](const StateDict& from, const QString& title) {
        const QVariant changeSet = QVariantMap{{"updated", QVariantList{content("b", title)}}};
        return *reduce(from, makeAction<BaseAction>(toString(QVFileActionType::registerNotice), "Files",
                                                    QVariantMap{{"Content", changeSet}}));
    };
    // "bb" still sorts between "a" and "c", so the content stays at place 1 and the places survive
    // the reducer's ordering step.
    const StateDict kept = edit(s, "bb");
    const auto inOrder = sliceAs<QVFilesModel>(kept, "Files");
    ASSERT_TRUE(inOrder && inOrder->replaced);
    EXPECT_EQ(inOrder->replaced->places, std::vector<qsizetype>{1});
    EXPECT_TRUE(inOrder->replaced->describes(m.filesModel, inOrder->filesModel));

    // "z" sorts after "c", so "b" moves from place 1 to the end. Index 1 would now point at
    // another content, hence no places are told.
    const auto moved = sliceAs<QVFilesModel>(edit(s, "z"), "Files");
    ASSERT_TRUE(moved);
    EXPECT_EQ(ids(moved->filesModel), (QStringList{"a", "c", "b"}));
    EXPECT_FALSE(moved->replaced);

    // This starts from the state that still holds places. The status map changes "a" without a
    // merge, so the old places, which name only index 1, would no longer account for every
    // difference.
    const auto later = sliceAs<QVFilesModel>(
        *reduce(kept, makeAction<BaseAction>(toString(QVFileActionType::updateStatus), "Files",
                                             QVariantMap{{"Status", QVariantMap{{"C-a", 7}}}})),
        "Files");
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->replaced);
}

// The merge has an effect beyond its return value: it rewrites the stored selection without the
// deleted ids. Here "b" and "c" leave both the list and the selection.
TEST_F(FilesSlice, DeletionsAlsoLeaveTheSelection) {
    defaults()->setValue(DefaultsKey::SelectedContents, QStringList{"a", "b", "c"});
    auto merged = mergeDatatoFilesModel(
        listed({"a", "b", "c"}), QVariantMap{{"deleted", QVariantList{content("b"), content("c")}}}, true);
    ASSERT_TRUE(merged);
    EXPECT_EQ(ids(merged->filesModel), QStringList{"a"});
    EXPECT_EQ(defaults()->value(DefaultsKey::SelectedContents).toStringList(), QStringList{"a"});

    // With no selection stored, a deletion must not create the key, not even with an empty list.
    defaults()->remove(DefaultsKey::SelectedContents);
    merged = mergeDatatoFilesModel(listed({"a"}), QVariantMap{{"deleted", QVariantList{content("a")}}}, true);
    EXPECT_FALSE(defaults()->contains(DefaultsKey::SelectedContents));
}

TEST_F(FilesSlice, AChangeSetOfTheWrongShapeGivesNothing) {
    // A null value, a list and a string are not maps. The merge then returns no model, rather than
    // the old one unchanged, so the caller can tell the two apart.
    for (const QVariant& bad : {QVariant(), QVariant(QVariantList{}), QVariant("inserted")})
        EXPECT_FALSE(mergeDatatoFilesModel(listed({"a"}), bad, true));
    // Lists of the wrong kind are skipped, the rest still merges.
    const auto merged = mergeDatatoFilesModel(listed({"a"}),
                                              QVariantMap{{"inserted", "x"},
                                                          {"updated", QVariantList{1, 2}},
                                                          {"deleted", QVariantList{content("a")}}},
                                              true);
    // The string under "inserted" and the numbers under "updated" are passed over, but the
    // deletion of "a" still applies and leaves the list empty.
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->filesModel.isEmpty());
}

// The keyed merge against the first-match scan it replaces, on a list of the size the main window
// holds: the same list in the same order.
QVariantList referenceMerge(QVariantList list, const QVariantList& inserted, const QVariantList& updated,
                            const QVariantList& deleted) {
    auto idOf = [](const QVariant& c) { return c.toMap().value("objectId").toString(); };
    // Insertions are looked up in this snapshot and not in the growing list, so an id repeated
    // within the change set is added each time.
    const QVariantList before = list;
    for (const QVariant& c : inserted) {
        bool found = false;
        for (const QVariant& l : before)
            found = found || idOf(l) == idOf(c);
        if (!found) list << c;
    }
    // Updates search the list with the insertions already in it, so one can replace a content that
    // was just inserted. A second update of an unlisted id replaces the one appended by the first.
    for (const QVariant& u : updated) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < list.size() && at < 0; ++i)
            if (idOf(list[i]) == idOf(u)) at = i;
        if (at < 0)
            list << u;
        else
            list[at] = u;
    }
    // Deletions come last and remove every match, so a content that was inserted or updated in the
    // same change set still goes.
    for (const QVariant& d : deleted)
        list.removeIf([&](const QVariant& l) { return idOf(l) == idOf(d); });
    return list;
}

TEST_F(FilesSlice, KeyedMergeMatchesTheFirstMatchScanOnALargeList) {
    // A fixed seed gives the same data on each run, so a mismatch can be reproduced.
    std::mt19937 rng(7);
    QVFilesModel m;
    for (int i = 0; i < 20000; ++i)
        m.filesModel << content(QString::number(i), QString::number(rng() % 5000));
    QVariantList inserted, updated, deleted;
    for (int i = 0; i < 1000; ++i) {
        // Listed ids run from 0 to 19999 and updates draw from 0 to 21999, so about one in eleven
        // misses the list and is appended unless it was inserted first. The ranges of updates and
        // insertions overlap from 20000 on, which exercises updates of fresh insertions.
        updated << content(QString::number(rng() % 22000), "u" + QString::number(i)); // some not listed
        if (i % 10 == 0) inserted << content(QString::number(20000 + rng() % 3000));
        // The loop yields 1000 updates, 100 insertions and 50 deletions. Ids may repeat within
        // each kind, so the rules for duplicates are exercised as well.
        if (i % 20 == 0) deleted << content(QString::number(rng() % 20000));
    }
    const auto merged = mergeDatatoFilesModel(
        m, QVariantMap{{"inserted", inserted}, {"updated", updated}, {"deleted", deleted}}, true);
    ASSERT_TRUE(merged);
    // Compares the whole contents and not only the ids, so an update applied to the wrong
    // duplicate or in the wrong order would show.
    EXPECT_EQ(merged->filesModel, referenceMerge(m.filesModel, inserted, updated, deleted));
}

// The sort by prepared keys has to agree with the pairwise sort under each comparator, including
// accents, letter case, empty titles and missing titles.
TEST_F(FilesSlice, KeyedSortOrdersAsThePairwiseSort) {
    std::mt19937 rng(11);
    const QStringList words{"plum", "Äpfel", "banana", "Banana", "cherry", "édition", "zeta", "Zebra", ""};
    QVariantList list;
    for (int i = 0; i < 3000; ++i) {
        QVariantMap c = content(QString::number(i));
        // About one content in seven gets no title at all, which is a different case from the
        // empty string in the word list.
        if (rng() % 7) c.insert("title", words[rng() % words.size()]);
        // Nine titles or none, times 28 dates, make at most 280 combinations for 3000 contents, so
        // many tie on both keys. As the ids are compared in order, both sorts must also leave ties
        // in the same order.
        c.insert("modifiedDate", QDateTime(QDate(2026, 1, 1 + rng() % 28), QTime(0, 0)));
        list << c;
    }
    using SD = qv::db::SortDescriptor;
    for (SD::Comparator cmp : {SD::Comparator::Plain, SD::Comparator::LocalizedCaseInsensitive,
                               SD::Comparator::LocalizedStandard}) {
        const std::vector<SD> descriptors{{"title", true, cmp},
                                          {"modifiedDate", false, SD::Comparator::Plain}};
        // sortInMemory works in place, so it gets a copy and the unsorted list remains for
        // sortContents and the next comparator.
        QVariantList expected = list;
        qv::db::sortInMemory(expected, descriptors);
        EXPECT_EQ(ids(sortContents(list, descriptors)), ids(expected)) << int(cmp);
    }
}

// ---- the reducer ----

TEST_F(FilesSlice, UnaddressedAndForeignActionsChangeNothing) {
    // Each check expects the given state back unchanged. Most of the payloads could be merged, so
    // an action wrongly let through would add "b" and fail the comparison.
    const StateDict s = stateWith(listed({"a"}));
    const QVariant add = QVariantMap{{"inserted", QVariantList{content("b")}}};
    // Empty reducer name on a file action; a reducer name on the scanned-data notice; a slice of
    // another type under the name; the sync-list error type.
    EXPECT_EQ(reduce(s, makeAction<StatusChangedAction>(toString(QVFileActionType::add), "", add, QVariant(),
                                                        false, ActionStatus::Fulfilled)),
              s);
    EXPECT_EQ(reduce(s, makeAction<BaseAction>(kUpdateScannedDataType, "Files", QVariantList{})), s);
    const StateDict foreign{{"Files", 3}};
    EXPECT_EQ(reduce(foreign,
                     makeAction<StatusChangedAction>(toString(QVFileActionType::search), "Files", QVariant(),
                                                     QVariant(), false, ActionStatus::Initializing)),
              foreign);
    EXPECT_EQ(reduce(s, status(QVFileActionType::getSyncfilesError, ActionStatus::Fulfilled, add)), s);
    // A plain action where a promise status is expected.
    EXPECT_EQ(reduce(s, makeAction<BaseAction>(toString(QVFileActionType::add), "Files", add)), s);
}

// A null reducer name falls back to "Files". The initial state creates the slice in an empty
// dictionary but leaves an existing one alone, so repeating the init action loses no contents.
TEST_F(FilesSlice, InitialStateOnceAndUnderFiles) {
    auto r = QVFileReducer::reducer(QString());
    EXPECT_EQ(r->name(), "Files");
    const auto first = QVFileReducer::initialState(StateDict(), BaseAction("##QVReduxKit-Init##", ""));
    ASSERT_TRUE(first && sliceAs<QVFilesModel>(*first, "Files"));
    const StateDict existing = stateWith(listed({"kept"}));
    EXPECT_EQ(QVFileReducer::initialState(existing, BaseAction("##QVReduxKit-Init##", "")), existing);
}

TEST_F(FilesSlice, OperationsFollowTheirStatuses) {
    const QVariant partial = QVariantMap{{"inserted", QVariantList{content("n")}}};
    StateDict s = stateWith(listed({"a"}));
    // Initializing raises both the fetching and the progress flag. The state is carried from step
    // to step below, so each check depends on the ones before it.
    s = *reduce(s, status(QVFileActionType::add, ActionStatus::Initializing));
    auto m = *sliceAs<QVFilesModel>(s, "Files");
    EXPECT_TRUE(m.isfetching && m.isShowProgress);
    // A Pending payload is taken as progress information and does not touch the list.
    s = *reduce(s, status(QVFileActionType::add, ActionStatus::Pending, QVariantMap{{"percent", 50}}));
    EXPECT_EQ(sliceAs<QVFilesModel>(s, "Files")->progressInfo.value("percent"), 50);
    // A failed add still merges what it did.
    s = *reduce(s, status(QVFileActionType::add, ActionStatus::Rejected, partial));
    m = *sliceAs<QVFilesModel>(s, "Files");
    EXPECT_EQ(ids(m.filesModel), (QStringList{"a", "n"}));
    EXPECT_FALSE(m.isfetching);
    EXPECT_TRUE(m.isShowProgress); // lowered when the progress window ends
    // The type is recorded even though the add was rejected, because its partial result changed
    // the list.
    EXPECT_EQ(m.strUpdateWithActionType, toString(QVFileActionType::add));
    s = *reduce(s, makeAction<BaseAction>(toString(QVFileActionType::UpdateProShowStatus), "Files"));
    EXPECT_FALSE(sliceAs<QVFilesModel>(s, "Files")->isShowProgress);

    // A failed rename never merges.
    s = *reduce(s, status(QVFileActionType::rename, ActionStatus::Initializing));
    s = *reduce(s, status(QVFileActionType::rename, ActionStatus::Rejected,
                          QVariantMap{{"inserted", QVariantList{content("r")}}}));
    m = *sliceAs<QVFilesModel>(s, "Files");
    EXPECT_EQ(ids(m.filesModel), (QStringList{"a", "n"}));
    EXPECT_FALSE(m.isfetching);
    // The type recorded by the failed add must not linger: after a failed rename it is empty,
    // since nothing was merged.
    EXPECT_TRUE(m.strUpdateWithActionType.isEmpty());
}

// Notices are ordered against the search by their date stamps. One built before the current search
// began describes a list that the search replaces, so merging it could bring back outdated
// contents.
TEST_F(FilesSlice, StaleNoticesAndNoticesBeforeTheFirstBatchAreDropped) {
    const QDateTime searchStart = QDateTime::currentDateTime();
    QVFileActionCreator::setSearchUpdateDate(searchStart);
    QVMetasModel vendors;
    vendors._info << QVariantMap{{"code", "v1"}, {"value", "one"}};
    StateDict s = stateWith(listed({"a"}));
    s.insert("Vendors", QVariant::fromValue(vendors));
    // The kind is named "Vendor" in the notice, while the slice it feeds is "Vendors"; the reducer
    // maps one name to the other.
    const QVariantMap kinds{{"Vendor", QVariantMap{{"inserted", QVariantList{QVariantMap{{"code", "v2"}}}}}}};
    auto notice = [&](const QDateTime& stamp) {
        return makeAction<BaseAction>(
            toString(QVFileActionType::registerNotice), "Files",
            QVariantMap{{"Content", QVariantMap{{"inserted", QVariantList{content("n")}}}},
                        {"OptionKinds", kinds},
                        {"registerNoticeUpdateDate", stamp}});
    };
    // Built one second before the search began: ignored, option kinds included.
    EXPECT_EQ(reduce(s, notice(searchStart.addSecs(-1))), s);
    // Built after: merged, and the option list grows.
    const auto applied = reduce(s, notice(searchStart.addSecs(1)));
    EXPECT_EQ(ids(sliceAs<QVFilesModel>(*applied, "Files")->filesModel), (QStringList{"a", "n"}));
    EXPECT_EQ(sliceAs<QVMetasModel>(*applied, "Vendors")->_info.size(), 2);
    // The version counts changes of the option list: it is 1 after this single merge, so a reader
    // can notice the change without comparing lists.
    EXPECT_EQ(sliceAs<QVMetasModel>(*applied, "Vendors")->_dataVersion, 1u);
    // A status map: stale, then fresh.
    auto statusNotice = [&](const QDateTime& stamp) {
        return makeAction<BaseAction>(
            toString(QVFileActionType::updateStatus), "Files",
            QVariantMap{{"Status", QVariantMap{{"C-a", 7}}}, {"updateStatusDate", stamp}});
    };
    EXPECT_EQ(reduce(s, statusNotice(searchStart.addSecs(-1))), s);
    // A stamp equal to the search date counts as fresh; only an earlier one is stale. The status
    // map is keyed by content id, so "C-a" reaches the content with object id "a".
    EXPECT_EQ(sliceAs<QVFilesModel>(*reduce(s, statusNotice(searchStart)), "Files")
                  ->filesModel[0]
                  .toMap()
                  .value("processStatus"),
              7);
    // Keyed by object id instead of content id: nothing changes.
    const auto byObject = reduce(s, makeAction<BaseAction>(toString(QVFileActionType::updateStatus), "Files",
                                                           QVariantMap{{"Status", QVariantMap{{"a", 7}}}}));
    EXPECT_EQ(sliceAs<QVFilesModel>(*byObject, "Files")->filesModel, listed({"a"}).filesModel);

    // Search started, no batch yet: notices wait for the results.
    QVFilesModel waiting;
    // Searching with an empty list is the state before the first batch. The notice below is fresh
    // by its stamp and is dropped all the same.
    waiting.isSearching = true;
    const StateDict w = stateWith(waiting);
    EXPECT_EQ(reduce(w, notice(searchStart.addSecs(1))), w);
}

TEST_F(FilesSlice, SearchBatchesSkipWhatNoticesListedAndSortOnceAtTheEnd) {
    installReducers();
    setSearchSortedBy("title");
    StateDict s = sharedState();
    QVContentQueryPredicate q(std::nullopt, std::vector<QVContentQueryPredicate::SortInfo>{{"title", true}});
    q.batchSize = 0; // list layout: merges during the search leave the sorting to its end
    // Starting a search empties the list and marks it as sorted with no sorting pending, so
    // results merged meanwhile are simply appended.
    s = *reduce(s, status(QVFileActionType::search, ActionStatus::Initializing,
                          QVariant::fromValue(QVHSearchDataModel{q, searchWhereType::searchbar})));
    auto m = *sliceAs<QVFilesModel>(s, "Files");
    EXPECT_TRUE(m.isSearching && !m.isNeedSorted && m.isSorted && m.filesModel.isEmpty());
    s = *reduce(s, status(QVFileActionType::search, ActionStatus::Pending,
                          QVariantMap{{"FILES", QVariantList{content("1", "d"), content("2", "c")}},
                                      {"AICONTENTIDS", QStringList{"C-1"}}}));
    // An operation's result during the search lists "3" (title "a").
    s = *reduce(s, status(QVFileActionType::favorite, ActionStatus::Fulfilled,
                          QVariantMap{{"updated", QVariantList{content("3", "a")}}}));
    // "3" has the title "a" and would come first in order, yet it stays at the end because sorting
    // waits until the search finishes.
    EXPECT_EQ(ids(sliceAs<QVFilesModel>(s, "Files")->filesModel), (QStringList{"1", "2", "3"}));
    // The last batch brings "3" again, which is skipped because the favourite result already
    // listed it, and adds "4". Only then is the list sorted by title: a, b, c, d gives 3, 4, 2, 1.
    s = *reduce(s, status(QVFileActionType::search, ActionStatus::Fulfilled,
                          QVariantMap{{"FILES", QVariantList{content("3", "a"), content("4", "b")}}}));
    m = *sliceAs<QVFilesModel>(s, "Files");
    EXPECT_EQ(ids(m.filesModel), (QStringList{"3", "4", "2", "1"}));
    // The ids came with the first batch, and the later batch without that key must not clear them.
    EXPECT_EQ(m.AIresults, QStringList{"C-1"});
    EXPECT_EQ(m.strUpdateWithActionType, toString(QVFileActionType::search));
    EXPECT_FALSE(m.isfetching || m.isSearching);

    // A failed search keeps what arrived and records no type.
    s = *reduce(s, status(QVFileActionType::search, ActionStatus::Rejected, -1));
    m = *sliceAs<QVFilesModel>(s, "Files");
    EXPECT_EQ(m.filesModel.size(), 4);
    EXPECT_TRUE(m.strUpdateWithActionType.isEmpty());
}

TEST_F(FilesSlice, ScannedDataStaysAtTheEndWhenTheListSortsByTitle) {
    // The new content "a" has the lowest title and the lowest status. Sorted by title it still
    // stays last, giving b, c, a; sorted by status it moves to the front as 1, 2, 3.
    for (const auto& [key, expected] : {std::pair{QString("title"), QStringList{"b", "c", "a"}},
                                        std::pair{QString("processStatus"), QStringList{"a", "b", "c"}}}) {
        setSearchSortedBy(key);
        QVFilesModel m;
        m.filesModel << content("b", "b", 2) << content("c", "c", 3);
        StateDict s = sharedState();
        s.insert("Files", QVariant::fromValue(m));
        const auto after =
            reduce(s, makeAction<BaseAction>(
                          kUpdateScannedDataType, "",
                          QVariantList{QVariantMap{
                              {"Content", QVariantMap{{"inserted", QVariantList{content("a", "a", 1)}}}}}}));
        ASSERT_TRUE(after);
        const auto files = sliceAs<QVFilesModel>(*after, "Files");
        EXPECT_EQ(ids(files->filesModel), expected) << key.toStdString();
        EXPECT_EQ(files->strUpdateWithActionType, kUpdateScannedDataType);
    }
}

TEST_F(FilesSlice, RestrictedModeAnswersOnlyTheSyncListAndEmptying) {
    // This setting puts the reducer in restricted mode, where ordinary file operations leave the
    // state as it is, even when fulfilled with a payload that could be merged.
    defaults()->setValue(DefaultsKey::IsDataSync, true);
    const StateDict s = stateWith(listed({"a"}));
    EXPECT_EQ(reduce(s, status(QVFileActionType::add, ActionStatus::Fulfilled,
                               QVariantMap{{"inserted", QVariantList{content("b")}}})),
              s);
    const auto emptied =
        reduce(s, makeAction<BaseAction>(toString(QVFileActionType::emptyfilesstate), "Files"));
    EXPECT_TRUE(sliceAs<QVFilesModel>(*emptied, "Files")->filesModel.isEmpty());
    // Emptying also leaves a string map under "SearchDic", although the state passed in had no
    // such entry.
    EXPECT_TRUE(asStringMap(emptied->value("SearchDic")));

    // Sync batches replace items that share their id and drop items without one.
    QVFilesModel m;
    m.filesModel << QVariantMap{{"syncdata_id", "s1"}, {"n", 1}} << QVariantMap{{"n", 2}}
                 << QVariantMap{{"syncdata_id", "s2"}};
    StateDict t = stateWith(m);
    t = *reduce(t, status(QVFileActionType::getSyncfiles, ActionStatus::Pending,
                          QVariantList{QVariantMap{{"syncdata_id", "s1"}, {"n", 9}}}));
    const auto list = sliceAs<QVFilesModel>(t, "Files")->filesModel;
    // Of three items, the old "s1" gives way to the new one and the item without an id is dropped.
    // The replacement is appended rather than put in the old place, so "s2" moves to the front.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value("syncdata_id"), "s2");
    EXPECT_EQ(list[1].toMap().value("n"), 9);

    // Outside the data-sync view (cloud mode) a removal merges nothing but settles.
    defaults()->remove(DefaultsKey::IsDataSync);
    defaults()->setValue(DefaultsKey::IsCloud, true);
    StateDict r = stateWith(listed({"a"}));
    r = *reduce(r, status(QVFileActionType::removeSyncfiles, ActionStatus::Initializing));
    // The payload names the listed "a", but its removal is not merged outside the data-sync view.
    // The operation still has to lower its flags and record its type, or the list would look busy
    // for good.
    r = *reduce(r, status(QVFileActionType::removeSyncfiles, ActionStatus::Fulfilled,
                          QVariantMap{{"deleted", QVariantList{content("a")}}}));
    const auto after = *sliceAs<QVFilesModel>(r, "Files");
    EXPECT_EQ(after.filesModel.size(), 1);
    EXPECT_FALSE(after.isfetching || after.isShowProgress);
    EXPECT_EQ(after.strUpdateWithActionType, toString(QVFileActionType::removeSyncfiles));
}

// ---- option lists ----

TEST_F(FilesSlice, OptionListMerges) {
    // Entries are keyed by "code". The listed "a" is skipped, "c" is appended and then updated to
    // "C2", and "b" is deleted.
    const QVariantList list{QVariantMap{{"code", "a"}, {"value", "A"}},
                            QVariantMap{{"code", "b"}, {"value", "B"}}};
    const auto merged = mergeDatatoModel(
        list,
        QVariantMap{{"inserted", QVariantList{QVariantMap{{"code", "a"}}, QVariantMap{{"code", "c"}},
                                              QVariantMap{{"value", "no code"}}}},
                    {"updated", QVariantList{QVariantMap{{"code", "c"}, {"value", "C2"}}}},
                    {"deleted", QVariantList{QVariantMap{{"code", "b"}}, QVariantMap{{"value", "x"}}}}});
    ASSERT_TRUE(merged);
    // The three left are "a", "c" and the entry without a code, which is appended here, unlike a
    // content without an id. The deletion that has no code removes nothing.
    ASSERT_EQ(merged->size(), 3);
    EXPECT_EQ((*merged)[1].toMap().value("value"), "C2");
    EXPECT_FALSE(mergeDatatoModel(list, QVariantList{}));

    // A new category gets the blank entry as a child; an update keeps the children.
    const QVariantList cats{
        QVariantMap{{"code", "blank"}, {"value", ""}},
        QVariantMap{{"code", "k"}, {"value", "K"}, {"children", QVariantList{QVariantMap{{"code", "k1"}}}}}};
    const auto c = mergeCategoryDatatoModel(
        cats, QVariantMap{{"inserted", QVariantList{QVariantMap{{"code", "n"}, {"value", "N"}}}},
                          {"updated", QVariantList{QVariantMap{{"code", "k"}, {"value", "K2"}}}}});
    ASSERT_TRUE(c && c->size() == 3);
    EXPECT_EQ((*c)[2].toMap().value("children").toList().value(0).toMap().value("code"), "blank");
    EXPECT_EQ((*c)[1].toMap().value("value"), "K2");
    // The update carried no children of its own, so the listed "k1" must be taken over when the
    // entry is replaced.
    EXPECT_EQ((*c)[1].toMap().value("children").toList().size(), 1);
    // One entry without a code makes the whole deletion return nothing, instead of being skipped.
    EXPECT_FALSE(delCategoryDatafromModel(cats, QVariantList{QVariantMap{}}));
    // An empty code list still drops top-level entries without children.
    EXPECT_EQ(delCategoryDatafromModel(cats, QVariantList{})->size(), 1);
}

TEST_F(FilesSlice, OptionKindsCollectAndRename) {
    // An empty list of notices still yields a map with an entry for each of the ten kinds, whereas
    // an element that is not a map makes the whole call return nothing.
    const auto none = mergeOptionKinds(QVariantList{});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->toMap().size(), 10);
    EXPECT_FALSE(mergeOptionKinds(QVariantList{1}));
    const auto renamed =
        replaceOptionkindToreducername(QVariantMap{{"TaxType", 1}, {"FullName", 2}, {"Title", 3}});
    // Kinds are renamed to the slices that hold them, and "Title", which has no slice name here,
    // is left out of the result.
    EXPECT_EQ(renamed->toMap(), (QVariantMap{{"Taxtypes", 1}, {"Cardnames", 2}}));
    // The second map lacks the requested kind, and the call gives no result rather than a partial
    // one.
    EXPECT_FALSE(
        mergeDataToArray(QVariantList{QVariantMap{{"Vendor", QVariantMap{}}}, QVariantMap{}}, "Vendor"));
}

} // namespace
