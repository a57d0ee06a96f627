// The small slices, the search candidates and the data-sync list, whose requests keep only the
// latest answer.
#include "TestSupport.h"

#include "dazu/state/FileActions.h"

#include <gtest/gtest.h>

using namespace statetest;
using qv::redux::ActionStatus;
using qv::redux::BaseAction;
using qv::redux::makeAction;
using qv::redux::StatusChangedAction;

namespace {

// Some tests feed a reducer directly with a local StateDict, others dispatch to the shared store
// over the fake bus. The shared state outlives a single test, so tests that read it first set the
// values they depend on.
class SmallSlices : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        bus = std::make_shared<FakeBus>();
        setStateBus(bus);
        installReducers();
    }
    void TearDown() override { setStateBus(nullptr); }
    std::shared_ptr<FakeBus> bus;
};

TEST_F(SmallSlices, ScanStateMergesEntriesAndIgnoresUnaddressedActions) {
    auto r = QVHScanStateReducer::reducer();
    EXPECT_EQ(r->name(), "ScanState");
    const BaseAction init("##QVReduxKit-Init##", "");
    // The Init action creates the slice as an empty map; the entries below merge into it.
    StateDict s = *r->reduce(StateDict(), init);
    EXPECT_EQ(s.value("ScanState").toMap(), QVariantMap());
    s = *r->reduce(s, BaseAction(kSetScanStateType, "ScanState", QVariantMap{{"a", 1}, {"b", 2}}));
    // The second action names b alone: b goes from 2 to 3 and a keeps its 1.
    s = *r->reduce(s, BaseAction(kSetScanStateType, "ScanState", QVariantMap{{"b", 3}}));
    EXPECT_EQ(s.value("ScanState").toMap(), (QVariantMap{{"a", 1}, {"b", 3}}));
    // The type is right but the slice address is empty, so the state has to come back unchanged.
    EXPECT_EQ(*r->reduce(s, BaseAction(kSetScanStateType, "", QVariantMap{{"a", 9}})), s);
    EXPECT_EQ(*r->reduce(s, init), s);
    // Before the slice exists the state stays as it is.
    const StateDict bare{{"Other", 1}};
    EXPECT_EQ(QVHScanStateReducer::reducer()->reduce(
                  bare, BaseAction(kSetScanStateType, "ScanState", QVariantMap{{"a", 1}})),
              bare);
    // A missing slice is selected as an invalid value, which a caller can tell apart from an empty
    // map.
    EXPECT_FALSE(ScanStateSelector({std::nullopt, bare}).second.isValid());
}

TEST_F(SmallSlices, ErrorButtonsAndTheErrorSlice) {
    // 0 and 20 lie outside the known raw values and give no button. 1 is a valid button whose
    // title key is empty, so an empty title does not mean an unknown button.
    EXPECT_FALSE(errorBtnFromRaw(0));
    EXPECT_FALSE(errorBtnFromRaw(20));
    EXPECT_EQ(titleKey(*errorBtnFromRaw(1)), "");
    EXPECT_EQ(titleKey(ErrorBtn::End), "IDS_Title_Button_End");
    QVHErrorInfo info;
    info.errorCode = 22;
    dispatch(QVHErrorActionCreator::setError(info));
    // There is no wait here: the check counts on a plain action having been reduced by the time
    // dispatch() returns.
    EXPECT_EQ(sliceAs<QVHErrorInfo>(sharedState(), "Error")->errorCode, 22);
}

TEST_F(SmallSlices, ExtAppListTakesOnlyWholeAnswersOfTheRightKind) {
    auto r = QVHEExtAppListReducer::reducer();
    StateDict s = *r->reduce(StateDict(), BaseAction("##QVReduxKit-Init##", ""));
    const QVariantMap whole{{"Common", QVariantMap{{"c", 1}}}, {"ExtAppSettings", QVariantMap{{"s", 2}}}};
    // Type and address stay fixed so that the checks below vary just the status and the payload.
    auto get = [](ActionStatus st, const QVariant& p) {
        return StatusChangedAction(kGetExtAppListType, "ExtAppList", p, QVariant(), false, st);
    };
    // Four refusals in turn: a payload without ExtAppSettings, a pending status, a plain action
    // that has no status, and a fulfilled action of another type. Each has to leave the state
    // equal to s, so half an answer never replaces part of the list.
    EXPECT_EQ(*r->reduce(s, get(ActionStatus::Fulfilled, QVariantMap{{"Common", QVariantMap{{"c", 1}}}})), s);
    EXPECT_EQ(*r->reduce(s, get(ActionStatus::Pending, whole)), s);
    EXPECT_EQ(*r->reduce(s, BaseAction(kGetExtAppListType, "ExtAppList", whole)), s);
    EXPECT_EQ(*r->reduce(s, StatusChangedAction(kUpdateExtAppListType, "ExtAppList", whole, QVariant(), false,
                                                ActionStatus::Fulfilled)),
              s);
    const StateDict got = *r->reduce(s, get(ActionStatus::Fulfilled, whole));
    EXPECT_EQ(sliceAs<QVHExtAppListModel>(got, "ExtAppList")->setting, (QVariantMap{{"s", 2}}));

    // Through the daemon.
    bus->setResponder([whole](FakeBus& b, const FakeBus::Request& req) { b.deliver(req, whole); });
    dispatch(QVHExtAppListActionCreator::loadInitState());
    ASSERT_TRUE(waitUntil([&] {
        const auto m = sliceAs<QVHExtAppListModel>(sharedState(), "ExtAppList");
        return m && m->common == QVariantMap{{"c", 1}};
    }));
}

TEST_F(SmallSlices, OnlyTheLatestCandidateRequestCounts) {
    // Hold every request until both are out, then answer the first one last.
    dispatch(QVHSearchCandidateActionCreator::loadInitState("ab", false, std::nullopt));
    dispatch(QVHSearchCandidateActionCreator::loadInitState("abc", false, std::nullopt));
    const auto requests = bus->requests();
    ASSERT_EQ(requests.size(), 2);
    // The calls above pass no number, so the limit of 8 is filled in on the way to the bus.
    EXPECT_EQ(requests[1].message.value("LIMIT_COUNT"), 8);
    auto answer = [&](const FakeBus::Request& r, const QString& title) {
        bus->deliver(r, {{"ERROR_CODE", 0},
                         {"SESSIONID", r.sessionID},
                         {"METAINFOS", QVariantMap{{"Title", QVariantList{QVariantMap{{"t", title}}}}}}});
    };
    // The newer request is answered first. A reducer that took whatever came last would end up
    // with "first".
    answer(requests[1], "second");
    answer(requests[0], "first");
    ASSERT_TRUE(waitUntil([&] { return !sharedState().value("SearchCandidates").toMap().isEmpty(); }));
    // The wait above is already satisfied by "second", so the stale answer gets this time to do
    // its damage before the slice is read.
    QThread::msleep(50);
    const QVariantMap slice = sharedState().value("SearchCandidates").toMap();
    EXPECT_EQ(slice.value("titles").toList().value(0).toMap().value("t"), "second");
    // The reply holds no vendors, yet the slice has a list with one empty map and not an empty
    // list.
    EXPECT_EQ(slice.value("vendors").toList(), QVariantList{QVariantMap()});

    // Failures empty the slice.
    for (const QVariantMap& reply : {QVariantMap{{"ERROR_CODE", 5}}, QVariantMap{{"ERROR_CODE", 0}}}) {
        dispatch(QVHSearchCandidateActionCreator::loadInitState("x", true, std::nullopt));
        answer(bus->requests().last(), "y"); // a late answer never lands: it is not the latest...
        bus->deliver(bus->requests().last(), reply);
        dispatch(QVHSearchCandidateActionCreator::loadInitState("x", true, std::nullopt));
        bus->deliver(bus->requests().last(), reply);
        ASSERT_TRUE(waitUntil([&] { return sharedState().value("SearchCandidates").toMap().isEmpty(); }));
    }
}

TEST_F(SmallSlices, ASecondSyncListRequestDropsTheFirstReply) {
    qv::Defaults::standard()->setValue(DefaultsKey::IsDataSync, true);
    // This request gives both halves of the sort and no filter; the next one gives a filter and
    // sort_key without sort_order, so the two differ in DOMERGE and in what SEARCHINFO keeps.
    dispatch(
        QVFileActionCreator::getSyncFiles({{"sort_key", 1}, {"sort_order", 0}}, searchWhereType::sidebar));
    // Read before the second dispatch, which moves the last id on to its own request.
    const QString firstID = QVFileActionCreator::sessionID();
    dispatch(QVFileActionCreator::getSyncFiles(
        {{"filter_type", "t"}, {"filter_content", "c"}, {"sort_key", 2}}, searchWhereType::searchbar));
    const auto requests = bus->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].message.value("DOMERGE"), true);
    EXPECT_EQ(requests[1].message.value("DOMERGE"), false);
    // The sort pair is dropped when half of it is given.
    EXPECT_EQ(requests[1].message.value("SEARCHINFO").toMap(),
              (QVariantMap{{"filter_type", "t"}, {"filter_content", "c"}}));
    EXPECT_TRUE(QVFileActionCreator::syncHasSearchInfo());
    EXPECT_NE(QVFileActionCreator::lastSyncGetFilesID(), firstID);

    auto list = [](const QString& id) { return QVariantList{QVariantMap{{"syncdata_id", id}}}; };
    // The outdated request gets a progress report and then a final reply, since either path could
    // put old entries into the list. Progress names its session under CURRENT_SESSIONID, the final
    // reply under SESSIONID.
    bus->deliverProgress(
        requests[0],
        {{"ERROR_CODE", 0}, {"CURRENT_SESSIONID", requests[0].sessionID}, {"FILES", list("old-progress")}});
    bus->deliver(requests[0],
                 {{"ERROR_CODE", 0}, {"SESSIONID", requests[0].sessionID}, {"FILES", list("old")}});
    bus->deliver(requests[1],
                 {{"ERROR_CODE", 0}, {"SESSIONID", requests[1].sessionID}, {"FILES", list("new")}});
    ASSERT_TRUE(waitUntil(
        [&] { return filesSlice().strUpdateWithActionType == toString(QVFileActionType::getSyncfiles); }));
    // Late effects of the old replies get time to land, so that the single "new" entry below means
    // they were dropped and not merely slow.
    QThread::msleep(50);
    const QVFilesModel m = filesSlice();
    ASSERT_EQ(m.filesModel.size(), 1);
    EXPECT_EQ(m.filesModel[0].toMap().value("syncdata_id"), "new");

    // A malformed reply to the latest request shows the other error and settles the list.
    dispatch(QVFileActionCreator::getSyncFiles({}, searchWhereType::toolbarsort));
    // Read straight after dispatch: the list has to be marked as fetching before any reply, or the
    // wait for it to settle would prove nothing.
    ASSERT_TRUE(filesSlice().isfetching);
    bus->deliver(bus->requests().last(), {{"SESSIONID", bus->requests().last().sessionID}});
    ASSERT_TRUE(waitUntil([&] { return !filesSlice().isfetching; }));
    EXPECT_EQ(filesSlice().strUpdateWithActionType, toString(QVFileActionType::getSyncfilesError));
    EXPECT_EQ(sliceAs<QVHErrorInfo>(sharedState(), "Error")->errorCode, QVH_UI_OtherError);

    // Removing synced data: the list loses what the engine removed, and the removal of an
    // unknown kind is shown as such and still merges what was removed.
    const QVariantList removed{QVariantMap{{"contentId", "X"}, {"syncdata_id", "new"}}};
    // Pairs of engine code and shown code: 0 shows no error, 216 is shown as itself, and 5 becomes
    // 100.
    for (const auto& [code, shown] : {std::pair{0, 0}, std::pair{216, 216}, std::pair{5, 100}}) {
        // Clears the error left by the step before; without it the first round, which expects 0,
        // would still read QVH_UI_OtherError.
        dispatch(QVHErrorActionCreator::setError(QVHErrorInfo{}));
        dispatch(QVFileActionCreator::removeSyncFiles(removed));
        const auto request = bus->requests().last();
        bus->deliver(request, {{"ERROR_CODE", code}, {"SESSIONID", request.sessionID}, {"FILES", removed}});
        ASSERT_TRUE(waitUntil([&] { return !filesSlice().isfetching; })) << code;
        EXPECT_EQ(sliceAs<QVHErrorInfo>(sharedState(), "Error")->errorCode, shown) << code;
        EXPECT_EQ(filesSlice().strUpdateWithActionType, toString(QVFileActionType::removeSyncfiles)) << code;
    }
    // The standard defaults are shared by the whole program, so the key is removed to keep it from
    // reaching later tests.
    qv::Defaults::standard()->remove(DefaultsKey::IsDataSync);
}

} // namespace

namespace {

TEST_F(SmallSlices, DocTypeChangeProgressKeepsTheLastReportWhole) {
    auto r = QVHDocTypeChangeReducer::reducer();
    const QString key = kDocTypeChangeSlice;
    StateDict s = *r->reduce(StateDict(), BaseAction("##QVReduxKit-Init##", ""));
    EXPECT_EQ(s.value(key).toMap(), QVariantMap());
    auto progress = [&](const QVariant& p) { return BaseAction(kDocTypeChangeStartType, key, p); };
    s = *r->reduce(s, progress(QVariantMap{{"TotalCount", 3}, {"CompletedCount", 0}, {"Extra", 1}}));
    // The second report has no Extra, and the slice loses it: a report replaces the one before it,
    // unlike ScanState, where entries are merged.
    s = *r->reduce(s, progress(QVariantMap{{"TotalCount", 3}, {"CompletedCount", 1}}));
    EXPECT_EQ(s.value(key).toMap(), (QVariantMap{{"TotalCount", 3}, {"CompletedCount", 1}}));
    // A payload that is not a map is ignored and the last report stays.
    EXPECT_EQ(*r->reduce(s, progress(QVariant(5))), s);
    EXPECT_EQ(*r->reduce(s, BaseAction("##ActionType-DocTypeChange-other##", key, QVariantMap{{"a", 1}})), s);
    const StateDict bare{{"Other", 1}};
    // Progress does not create the slice; a state without it comes back as it was.
    EXPECT_EQ(*r->reduce(bare, progress(QVariantMap{{"TotalCount", 1}})), bare);
    const StateDict kept{{key, 7}};
    // Init fills in a missing slice but leaves an existing value alone, even one such as 7 that is
    // not a map.
    EXPECT_EQ(*r->reduce(kept, BaseAction("##QVReduxKit-Init##", "")), kept);
    EXPECT_EQ(DocTypeChangeSelector({std::nullopt, s}).second, s.value(key));
}

} // namespace
