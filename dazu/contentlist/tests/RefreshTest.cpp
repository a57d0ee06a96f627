// The content area follows the Files slice: when it refreshes, what it pushes with which flags,
// the spinner, the progress windows, the no-files text, and the selection keys.
#include "CollectionTestSupport.h"
#include "ContentAreaSupport.h"

#include "dazu/common/Routes/RouteTypes.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace contentarea;
namespace K = FileListDefaultsKey;
using qv::redux::ActionStatus;

namespace {

QApplication* const kApp = app();

// The records go in as QVariants, the form in which filesModel holds them, in the order given.
QVariantList contents(std::initializer_list<const char*> ids) {
    QVariantList out;
    for (const char* id : ids)
        out << content(QLatin1String(id));
    return out;
}

// A test calls load first, unless it builds its own area, and then feeds pairs of old and new
// values to reactToFiles. rec is declared before area, so it is destroyed after the controller
// that was given its services.
class ContentAreaRefresh : public ::testing::Test {
protected:
    void SetUp() override { clearDefaults(); }
    // The controller goes first, so it is no longer there when the defaults it works with are
    // cleared.
    void TearDown() override {
        area.reset();
        clearDefaults();
    }
    // View mode 0 shows the summary list and 2 the thumbnails; index mode 1 shows the index list
    // instead of contents. The defaults are written before the controller is built, because it
    // takes its starting modes from them.
    void load(int viewMode = 0, int indexMode = 3, ContentListFactories factories = standInListFactories()) {
        defaults()->setValue(K::isQcloud, false);
        defaults()->setValue(K::currentIndexListModeTagKey, indexMode);
        defaults()->setValue(K::currentViewModeTag, viewMode);
        area = std::make_unique<QVHFileListViewCtl>(rec.services(), std::move(factories));
        area->resize(600, 400);
        area->loadViewIfNeeded();
        settle();
        // The real summary list, where a test makes one, records nothing.
        if (auto* list = dynamic_cast<QVHStandInList*>(area->sortctr())) {
            // Pushes made while loading are forgotten, so the tests count from zero. The two lists
            // run in parallel, one entry per push, and are cleared together to keep their indexes
            // matching.
            list->dataSources.clear();
            list->flagsAtPush.clear();
        }
    }
    QVHStandInList* summary() { return summaryOf(*area); }
    // Takes the pair a slice returns, the value before the action and the one after it.
    void react(const std::pair<QVariant, QVariant>& change) {
        area->reactToFiles(change.first, change.second);
    }
    // Waits for the delayed push of a search result.
    void waitForPush(QVHStandInList* list, qsizetype count) {
        // A failed ASSERT leaves this helper but not the test that called it, so after a timeout
        // the checks that follow still run.
        ASSERT_TRUE(waitUntil([&] { return list->dataSources.size() >= count; }));
    }
    Recorder rec;
    std::unique_ptr<QVHFileListViewCtl> area;
};

} // namespace

TEST_F(ContentAreaRefresh, FirstValueRefreshesEvenWhenEmpty) {
    load();
    FilesSlice slice;
    // An invalid QVariant as the old value marks the first delivery, which refreshes without
    // comparing dates or lists.
    area->reactToFiles(QVariant(), slice.value());
    ASSERT_EQ(summary()->dataSources.size(), 1);
    EXPECT_TRUE(summary()->dataSources[0].isEmpty());
    EXPECT_EQ(rec.logLines, (QList<QStringList>{{"Update content finished."}}));
    EXPECT_TRUE(area->_strcurrentActiontype.isEmpty()) << "only during the refresh";
    EXPECT_EQ(rec.firstResponderRequests, 1);
}

// A refresh of a list as long as the one shown takes every changed record, a record given as another
// kind of dictionary converted, and the records that stayed are the slice's own.
TEST_F(ContentAreaRefresh, AListOfTheSameLengthFollowsEveryChangedRecord) {
    load();
    QVFilesModel first;
    first.filesModel = contents({"a", "b", "c"});
    area->reactToFiles(QVariant(), QVariant::fromValue(first));
    QVFilesModel next = first;
    next.filesModel[1] = content("b", true);
    // The same record as a QVariantHash: the area has to convert it to a QVariantMap before it can
    // compare and keep it.
    QVariantHash asHash;
    for (const auto& [key, value] : content("c2").asKeyValueRange())
        asHash.insert(key, value);
    next.filesModel[2] = asHash;
    // The date has to move on, since a value with the same date and action type does not refresh.
    next.latestChangeDate = first.latestChangeDate.addSecs(1);
    area->reactToFiles(QVariant::fromValue(first), QVariant::fromValue(next));
    EXPECT_EQ(area->vm.Files, (QList<QVariantMap>{content("a"), content("b", true), content("c2")}));
    // Equal contents would not be enough here: the map must share its data with the slice's
    // record, which shows that an unchanged record was taken over and not rebuilt.
    EXPECT_TRUE(area->vm.Files[0].isSharedWith(next.filesModel[0].toMap()));
    // The list pushed says where it differs from the one pushed before (the first one, of another
    // length than the list before it, says nothing).
    ASSERT_EQ(summary()->flagsAtPush.size(), 2);
    EXPECT_FALSE(summary()->flagsAtPush[0].delta);
    const auto delta = summary()->flagsAtPush[1].delta;
    ASSERT_TRUE(delta);
    // The delta is tied to a pair of lists, the one pushed before and the one pushed now, and its
    // places 1 and 2 are the rows of b and c2.
    EXPECT_TRUE(delta->describes(summary()->dataSources[0], summary()->dataSources[1]));
    EXPECT_EQ(delta->places, (std::vector<qsizetype>{1, 2}));

    // A list put in its place from outside is compared record by record, and the lists are told
    // nothing of where the slice changed.
    area->vm.Files = {content("x"), content("y"), content("z")};
    QVFilesModel third = next;
    third.filesModel[0] = content("a", true);
    third.latestChangeDate = next.latestChangeDate.addSecs(1);
    area->reactToFiles(QVariant::fromValue(next), QVariant::fromValue(third));
    // The slice's own change is at place 0 alone. Had the area relied on that, y and z would still
    // be in the list; comparing with what it really holds replaces all three records.
    EXPECT_EQ(area->vm.Files, (QList<QVariantMap>{content("a", true), content("b", true), content("c2")}));
    ASSERT_EQ(summary()->flagsAtPush.size(), 3);
    // A delta would describe a step from the slice's previous list, which is not what the area
    // held, so none goes along with the push.
    EXPECT_FALSE(summary()->flagsAtPush[2].delta);
}

// An edit the slice merged reaches exactly its rows of the summary list, the places the merge tells
// taken as they are; a value that tells no places, or places between lists the area did not follow,
// still has every changed row found.
TEST_F(ContentAreaRefresh, AnEditReachesExactlyItsRowsWithOrWithoutThePlacesTold) {
    qv::dazu::collectiontest::ManualEnvironment env;
    ContentListFactories factories = standInListFactories();
    factories.summary = [&env] { return std::make_unique<QVHSummaryDataViewCtl>(env.environment()); };
    load(0, 3, std::move(factories));
    auto* list = dynamic_cast<QVHSummaryDataViewCtl*>(area->sortctr());
    ASSERT_NE(list, nullptr);
    // Runs the environment's steps until runNext answers false, so work that one step leaves for
    // another is done too before the test looks at the rows.
    const auto runSteps = [&] {
        while (env.runNext()) {
        }
    };
    const auto record = [](const char* id, const QString& title) {
        QVariantMap c = content(QLatin1String(id));
        c.insert("title", title);
        return c;
    };
    FilesSlice slice;
    const auto notice = [](const QVariantMap& changeSet) {
        return qv::redux::makeAction<qv::redux::BaseAction>(toString(QVFileActionType::registerNotice),
                                                            "Files", QVariantMap{{"Content", changeSet}});
    };
    react(slice.apply(notice({{"inserted", contents({"a", "b", "c", "d", "e", "f"})}})));
    // The first fill is finished before the connection below is made, so it adds nothing to
    // changed.
    runSteps();
    QStringList changed;
    QObject::connect(list->eventView()->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // An index without a parent is a section. Only content rows are
                         // collected, and a signal that covers several rows is taken apart into
                         // one id per row.
                         if (!from.parent().isValid()) return;
                         for (int row = from.row(); row <= to.row(); ++row)
                             changed << from.sibling(row, 0)
                                            .data(QVHGroupedContentModel::ContentRole)
                                            .toMap()
                                            .value("objectId")
                                            .toString();
                     });
    const auto shownTitles = [&] {
        QStringList titles;
        for (const QVariantList& section : list->getCollectionViewDataSource())
            for (const QVariant& c : section)
                titles << c.toMap().value("title").toString();
        return titles;
    };

    // Edited as the slice merges an edit: its places are told and are the rows told changed.
    react(slice.apply(FilesSlice::status(QVFileActionType::editMeta, ActionStatus::Initializing)));
    // The edit names e before b, yet the places come out ascending, 1 for b and 4 for e.
    const QVariantMap edit{{"updated", QVariantList{record("e", "E"), record("b", "B")}}};
    const auto edited = slice.apply(FilesSlice::status(QVFileActionType::editMeta, ActionStatus::Fulfilled,
                                                       QVariantMap{{"Content", edit}}));
    const QVFilesModel told = edited.second.value<QVFilesModel>();
    ASSERT_TRUE(told.replaced);
    EXPECT_EQ(told.replaced->places, (std::vector<qsizetype>{1, 4}));
    react(edited);
    runSteps();
    // Two rows and no more: an unnecessary reload of the section or of a neighbour would show up
    // as further ids.
    EXPECT_EQ(changed, (QStringList{"b", "e"}));
    EXPECT_EQ(shownTitles(), (QStringList{"a", "B", "c", "d", "E", "f"}));
    EXPECT_EQ(area->vm.Files[4].value("title"), "E");

    // No places told: the changed record is found all the same.
    QVFilesModel untold = told;
    // The copy already has the titles B and E from the edit, so a is the one record that differs
    // from the value the area followed last.
    untold.filesModel[0] = record("a", "A");
    untold.replaced.reset();
    markFilesChanged(untold);
    changed.clear();
    area->reactToFiles(edited.second, QVariant::fromValue(untold));
    runSteps();
    EXPECT_EQ(changed, QStringList{"a"});

    // Places told between other lists than the one followed and this one are not taken.
    QVFilesModel stale = untold;
    stale.filesModel[3] = record("d", "D");
    markFilesChanged(stale);
    // The places 1 and 4 belong to the earlier edit, while the change is at 3. Taken at their word
    // they would leave the row of d showing its old title.
    stale.replaced = told.replaced;
    changed.clear();
    area->reactToFiles(QVariant::fromValue(untold), QVariant::fromValue(stale));
    runSteps();
    EXPECT_EQ(changed, QStringList{"d"});
    // The three edits add up: A, B, D and E are changed, c and f are as they were inserted.
    EXPECT_EQ(shownTitles(), (QStringList{"A", "B", "c", "D", "E", "f"}));
    EXPECT_EQ(area->vm.Files[3].value("title"), "D");
}

TEST_F(ContentAreaRefresh, SameDateDoesNotRefreshButTheSpinnerFollows) {
    load();
    FilesSlice slice;
    QVFilesModel old = slice.model();
    old.filesModel = contents({"a"});
    // A copy keeps the date and the action type of old, so the longer list alone is no reason to
    // refresh. The spinner follows isfetching regardless of that.
    QVFilesModel next = old;
    next.filesModel = contents({"a", "b"});
    next.isfetching = true;
    area->reactToFiles(QVariant::fromValue(old), QVariant::fromValue(next));
    EXPECT_TRUE(summary()->dataSources.isEmpty());
    EXPECT_TRUE(area->isProgressShown());
    old = next;
    next.isfetching = false;
    area->reactToFiles(QVariant::fromValue(old), QVariant::fromValue(next));
    EXPECT_FALSE(area->isProgressShown());
    EXPECT_TRUE(summary()->dataSources.isEmpty());
}

TEST_F(ContentAreaRefresh, EmptySearchAfterAFullOneShowsNoFiles) {
    load();
    FilesSlice slice;
    // A search result reaches the list after a delay, hence the wait before its push is examined.
    react(slice.search(contents({"a", "b"})));
    waitForPush(summary(), 1);
    EXPECT_EQ(summary()->dataSources.last().size(), 2);
    EXPECT_TRUE(summary()->flagsAtPush.last()._bUpdateWithSearch);
    EXPECT_FALSE(summary()->nofileShown);

    // The dates of the two values may agree: the differing action type still refreshes.
    auto change = slice.search({});
    QVFilesModel old = change.first.value<QVFilesModel>();
    QVFilesModel next = change.second.value<QVFilesModel>();
    // With the dates made equal, the action type, cleared in the old value and search in the new
    // one, is the one difference left to cause the refresh.
    old.strUpdateWithActionType.clear();
    next.latestChangeDate = old.latestChangeDate;
    area->reactToFiles(QVariant::fromValue(old), QVariant::fromValue(next));
    waitForPush(summary(), 2);
    EXPECT_TRUE(summary()->dataSources.last().isEmpty());
    EXPECT_TRUE(summary()->nofileShown);
    // The detail list is told as well, not just the summary list that is on show.
    EXPECT_TRUE(detailOf(*area)->list.nofileShown);
}

TEST_F(ContentAreaRefresh, EmptiedStateShowsNoNoFilesTextOutsideDataSync) {
    load();
    FilesSlice slice;
    react(slice.search(contents({"a"})));
    waitForPush(summary(), 1);
    react(slice.apply(QVFileActionCreator::emptyfilesstate()));
    // Emptying the state pushes at once, unlike a search, so no wait is needed here.
    ASSERT_EQ(summary()->dataSources.size(), 2);
    EXPECT_TRUE(summary()->dataSources.last().isEmpty());
    EXPECT_FALSE(summary()->nofileShown);

    // In the data-sync area the same list shows it.
    defaults()->setValue(K::isDataSync, true);
    FilesSlice other;
    react(other.search(contents({"a"})));
    // Two pushes came before this one, so the search result is the third.
    waitForPush(summary(), 3);
    react(other.apply(QVFileActionCreator::emptyfilesstate()));
    EXPECT_TRUE(summary()->nofileShown);
}

TEST_F(ContentAreaRefresh, IndexListShownEmptiesAndPushesNothing) {
    load(0, 1);
    FilesSlice slice;
    react(slice.search(contents({"a"})));
    // Gives a push that was wrongly scheduled the chance to arrive. The last check makes sure that
    // none is still waiting for its delay.
    settle();
    EXPECT_TRUE(area->currentfiles.isEmpty());
    EXPECT_TRUE(area->vm.Files.isEmpty());
    EXPECT_TRUE(summary()->dataSources.isEmpty());
    EXPECT_FALSE(area->searchPushPending());
}

TEST_F(ContentAreaRefresh, SearchPushesComeLaterCoalesced) {
    for (int mode : {0, 2}) {
        load(mode);
        QVHStandInList* list = mode == 0 ? summary() : thumbnailsOf(*area);
        // load clears the records of the sort controller's list, which in mode 2 is not the list
        // looked at here.
        list->dataSources.clear();
        FilesSlice slice;
        react(slice.search(contents({"a"})));
        EXPECT_TRUE(list->dataSources.isEmpty()) << "not before the delay";
        EXPECT_TRUE(area->searchPushPending());
        // Comes while the first push is still waiting, so the two must merge into one push with
        // the three records of the newer result.
        react(slice.search(contents({"a", "b", "c"})));
        waitForPush(list, 1);
        // Waits on after the first push, so that a second one, if there were one, would be counted
        // below.
        settle();
        ASSERT_EQ(list->dataSources.size(), 1) << "one reload for the burst";
        EXPECT_EQ(list->dataSources[0].size(), 3) << "the newest list wins";
        EXPECT_TRUE(list->flagsAtPush[0]._bUpdateWithSearch);
        EXPECT_EQ(list->flagsAtPush[0]._strActionType, "##ActionType-File-search##");
        // Ends this round's controller before load builds the next one, so two of them are not
        // alive at once.
        area.reset();
    }
}

TEST_F(ContentAreaRefresh, FlagsOfTheStoredSearchAndTheActionTypes) {
    load();
    struct Case {
        const char* name;
        QString type;
        std::optional<searchWhereType> where;
        std::function<bool(const QVHListPushFlags&)> check;
    };
    const QList<Case> cases{
        {"metadata edit", "##ActionType-File-editMata##", std::nullopt,
         [](const QVHListPushFlags& f) { return f._bMetaUpdate && !f._bUpdateWithSearch; }},
        {"rename", "##ActionType-File-rename##", std::nullopt,
         [](const QVHListPushFlags& f) { return f._bMetaUpdate; }},
        {"sync", "##ActionType-File-datasync##", std::nullopt,
         [](const QVHListPushFlags& f) { return f._bUpdateWithSync && !f._bMetaUpdate; }},
        {"scan", "##ActionType-DazuMain-updateScannedData##", std::nullopt,
         [](const QVHListPushFlags& f) { return f.isScanUpdate; }},
        {"search from a mode change", "##ActionType-File-search##", searchWhereType::toolbarmodechange,
         [](const QVHListPushFlags& f) { return f._bModeIsbeChanged && f._bUpdateWithSearch; }},
        {"search from a notice", "##ActionType-File-search##", searchWhereType::toolbarnotice,
         [](const QVHListPushFlags& f) { return f._bToolbarNotice && !f._bModeIsbeChanged; }},
    };
    // Each case moves the stamp on by one second and gives the old value the previous stamp, so
    // the dates differ and a refresh follows in every round.
    QDateTime stamp = QDateTime::currentDateTime();
    for (const Case& c : cases) {
        // The area reads the stored search back through its services, and the place the search
        // came from sets the extra flags. The cases that are not searches have none stored.
        rec.search = c.where ? std::optional(QVHSearchDataModel{qv::db::QVContentQueryPredicate(), *c.where})
                             : std::nullopt;
        QVFilesModel old;
        old.latestChangeDate = stamp;
        QVFilesModel next;
        next.filesModel = contents({"x"});
        next.strUpdateWithActionType = c.type;
        next.latestChangeDate = stamp = stamp.addSecs(1);
        // Counts from the pushes so far, because the recorder keeps those of the earlier cases.
        // The wait serves the two search cases, whose push is delayed.
        const qsizetype before = summary()->dataSources.size();
        area->reactToFiles(QVariant::fromValue(old), QVariant::fromValue(next));
        waitForPush(summary(), before + 1);
        EXPECT_TRUE(c.check(summary()->flagsAtPush.last())) << c.name;
    }
}

TEST_F(ContentAreaRefresh, FavouriteSearchWithNothingClearsTheSelection) {
    load();
    defaults()->setValue(K::SelectedContens, QStringList{"a"});
    // The stored search says that it came from the favourites button. An empty result then clears
    // the selected ids too, so that a does not stay selected in a list without it.
    rec.search = QVHSearchDataModel{qv::db::QVContentQueryPredicate(), searchWhereType::toolbarfavorite};
    FilesSlice slice;
    react(slice.search({}));
    waitForPush(summary(), 1);
    EXPECT_EQ(defaults()->value(K::SelectedContens).toList(), QVariantList());
    EXPECT_TRUE(summary()->nofileShown) << "a favourites change shows the no-files text";
}

TEST_F(ContentAreaRefresh, ProgressGoesToItsWindow) {
    load();
    const QVariantMap full{
        {"SESSIONID", "s1"}, {"COMPLETE_COUNT", 2}, {"TOTAL_COUNT", 5}, {"PROCESSSESSIONID", "p1"}};
    struct Case {
        const char* name;
        QVariantMap info;
        int shared, dataSync;
    };
    // The action and the title together send the progress to the data-sync window. With the action
    // alone it falls back to the shared one.
    QVariantMap syncDelete = full;
    syncDelete.insert("ACTION", "ACTION_DELETE_SYNCDATA_RE");
    syncDelete.insert("CurrentTitle", "Invoice 3");
    QVariantMap syncNoTitle = full;
    syncNoTitle.insert("ACTION", "ACTION_DELETE_SYNCDATA_RE");
    QVariantMap partial = full;
    partial.remove("PROCESSSESSIONID");
    // The count is a string here. It is not converted, and the progress reaches neither window.
    QVariantMap wrongType = full;
    wrongType.insert("TOTAL_COUNT", "5");
    const QList<Case> cases{{"all four keys", full, 1, 0},
                            {"a synced-data removal with its title", syncDelete, 0, 1},
                            {"a synced-data removal without a title", syncNoTitle, 1, 0},
                            {"a key missing", partial, 0, 0},
                            {"a key of another type", wrongType, 0, 0}};
    for (const Case& c : cases) {
        rec.shared.clear();
        rec.dataSync.clear();
        QVFilesModel old, next;
        // Equal dates keep the list from refreshing, so this shows that progress is handled apart
        // from the contents.
        next.latestChangeDate = old.latestChangeDate;
        next.isShowProgress = true;
        next.progressInfo = c.info;
        area->reactToFiles(QVariant::fromValue(old), QVariant::fromValue(next));
        EXPECT_EQ(rec.shared.size(), c.shared) << c.name;
        EXPECT_EQ(rec.dataSync.size(), c.dataSync) << c.name;
    }
    EXPECT_EQ(rec.shared.value(0).second, QString());
    // A pair without progress on either side opens nothing. The last case opened nothing either,
    // so the count of 1 below belongs to running alone.
    area->reactToFiles(QVariant::fromValue(QVFilesModel()), QVariant::fromValue(QVFilesModel()));
    QVFilesModel running;
    running.isShowProgress = true;
    running.progressInfo = full;
    area->reactToFiles(QVariant::fromValue(QVFilesModel()), QVariant::fromValue(running));
    ASSERT_EQ(rec.shared.size(), 1);
    // SESSIONID is taken out of the dictionary and handed over separately, as the second value of
    // the pair.
    EXPECT_EQ(rec.shared[0].first,
              (QVariantMap{{"COMPLETE_COUNT", 2}, {"TOTAL_COUNT", 5}, {"PROCESSSESSIONID", "p1"}}));
    EXPECT_EQ(rec.shared[0].second, "s1");
    // The end of the progress closes the windows.
    rec.dataSyncShown = true;
    QVFilesModel over = running;
    over.isShowProgress = false;
    // The change of isShowProgress from true to false is what ends the windows, once each; the
    // progress information is still filled in.
    area->reactToFiles(QVariant::fromValue(running), QVariant::fromValue(over));
    EXPECT_EQ(rec.sharedEnds, 1);
    EXPECT_EQ(rec.dataSyncEnds, 1);
}

TEST_F(ContentAreaRefresh, BadValuesChangeNothing) {
    load();
    QVFilesModel m;
    m.filesModel = contents({"a"});
    // The new value is a plain dictionary, not a QVFilesModel, so it is refused although it holds
    // a filesModel key.
    area->reactToFiles(QVariant(), QVariantMap{{"filesModel", m.filesModel}});
    // Here the old value is the wrong one. It is neither invalid, which would make this the first
    // delivery, nor a model to compare with, so the good new value is dropped too.
    area->reactToFiles(QVariant(QStringLiteral("old")), QVariant::fromValue(m));
    EXPECT_TRUE(summary()->dataSources.isEmpty());
    EXPECT_EQ(area->refreshCount(), 0);
}

TEST_F(ContentAreaRefresh, SelectionKeysOfAddedAndScannedContents) {
    load();
    auto post = [](const char* name, const QVariant& object) {
        qv::NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, {{"object", object}});
    };
    // Cleared by hand, so that the checks can tell whether a notification set it.
    area->_bupdatebystartoradd = false;
    post(FileListNotification::addfilesSetToSave, QStringList{"n1"});
    EXPECT_FALSE(defaults()->contains(K::SelectedContens)) << "an absent selection is not an empty one";
    // An added content becomes the selection only if nothing is selected; an existing choice
    // stays, and the flag with it.
    defaults()->setValue(K::SelectedContens, QStringList{"kept"});
    post(FileListNotification::addfilesSetToSave, QStringList{"n1"});
    EXPECT_EQ(defaults()->value(K::SelectedContens).toStringList(), QStringList{"kept"});
    EXPECT_FALSE(area->_bupdatebystartoradd);
    defaults()->setValue(K::SelectedContens, QVariantList());
    // One number among the ids makes the whole list unusable: n1 is not picked out of it.
    post(FileListNotification::addfilesSetToSave, QVariantList{"n1", 2});
    EXPECT_TRUE(defaults()->value(K::SelectedContens).toList().isEmpty()) << "not an array of strings";
    post(FileListNotification::addfilesSetToSave, QStringList{"n1"});
    EXPECT_EQ(defaults()->value(K::SelectedContens).toStringList(), QStringList{"n1"});
    EXPECT_TRUE(area->_bupdatebystartoradd);

    area->_bupdatebystartoradd = false;
    // Scanned contents differ from added ones: they replace a selection that is not empty, here
    // n1.
    post(FileListNotification::scanfilesSetToSave, QStringList{"s1", "s2"});
    EXPECT_EQ(defaults()->value(K::SelectedContens).toStringList(), (QStringList{"s1", "s2"}));
    EXPECT_TRUE(area->_bupdatebystartoradd);

    // The first refresh of an added content clears the flag again.
    QVFilesModel old, next;
    next.filesModel = contents({"s1"});
    next.strUpdateWithActionType = "##ActionType-File-add##";
    next.latestChangeDate = old.latestChangeDate.addSecs(1);
    area->reactToFiles(QVariant::fromValue(old), QVariant::fromValue(next));
    // The flag goes along with the push first and is cleared afterwards, so the refresh after this
    // one no longer carries it.
    EXPECT_TRUE(summary()->flagsAtPush.last()._bUpdateByStartOrAdd);
    EXPECT_FALSE(area->_bupdatebystartoradd);
}

TEST_F(ContentAreaRefresh, FavouritesFilterPrunesTheSelection) {
    load();
    area->vm.Files = {content("a", true), content("b"), content("c", true)};
    // Of the three ids only c survives the filter: b is in the list but no favourite, and zz is
    // not in the list at all.
    defaults()->setValue(K::SelectedContens, QStringList{"b", "c", "zz"});
    area->favoriteupdate(true);
    EXPECT_EQ(area->currentfiles.size(), 2);
    EXPECT_EQ(defaults()->value(K::SelectedContens).toStringList(), QStringList{"c"});
    EXPECT_EQ(rec.noDataQuickLooks, 0);
    defaults()->setValue(K::SelectedContens, QStringList{"b"});
    area->favoriteupdate(true);
    EXPECT_TRUE(defaults()->value(K::SelectedContens).toList().isEmpty());
    // The quick look is told that there is no data when the pruning leaves nothing selected, so
    // the first call, which kept c, did not count.
    EXPECT_EQ(rec.noDataQuickLooks, 1);
    area->favoriteupdate(false);
    EXPECT_EQ(area->currentfiles.size(), 3);
    // The recently-opened item lists everything.
    rec.folderType = 11;
    defaults()->setValue(K::SelectedContens, QStringList{"b"});
    // With folder type 11 the filter is passed over, for the list as for the selection: b stays
    // selected although it is no favourite.
    area->favoriteupdate(true);
    EXPECT_EQ(area->currentfiles.size(), 3);
    EXPECT_EQ(defaults()->value(K::SelectedContens).toStringList(), QStringList{"b"});
}

TEST_F(ContentAreaRefresh, ThroughTheSharedStore) {
    defaults()->setValue(K::isQcloud, false);
    defaults()->setValue(K::currentIndexListModeTagKey, 3);
    defaults()->setValue(K::currentViewModeTag, 0);
    auto store = qv::redux::QVStore::shared();
    // The store keeps at least one reducer: the area's goes again at its end.
    ASSERT_TRUE(store->appendReducers({qv::redux::DummyReducer().reducer()}));
    auto area = std::make_unique<QVHFileListViewCtl>(rec.services(true), standInListFactories());
    area->loadViewIfNeeded();
    // The area's reducer is installed asynchronously. An action sent before the Files key is there
    // would find no reducer to take it.
    ASSERT_TRUE(waitUntil([&] {
        const auto keys = qv::redux::QVStore::SharedStoreInfo::installedReducerKeys();
        return keys.contains("Files");
    }));
    // The search goes through the store in its two stages, first the request with its query, then
    // the result under the FILES key.
    store->dispatch(FilesSlice::status(QVFileActionType::search, ActionStatus::Initializing,
                                       QVariant::fromValue(QVHSearchDataModel{
                                           qv::db::QVContentQueryPredicate(), searchWhereType::sidebar})));
    store->dispatch(FilesSlice::status(QVFileActionType::search, ActionStatus::Fulfilled,
                                       QVariantMap{{"FILES", contents({"a", "b"})}}));
    auto* list = summaryOf(*area);
    // Looks at the last push and its length, not at the number of pushes, since the first value of
    // the slice may bring an empty one before the result.
    ASSERT_TRUE(
        waitUntil([&] { return !list->dataSources.isEmpty() && list->dataSources.last().size() == 2; }));
    area.reset();
    // The reducer is taken out on the store's queue. The empty block returns once the work queued
    // before it is done, so the keys can be read straight away.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    EXPECT_FALSE(qv::redux::QVStore::SharedStoreInfo::installedReducerKeys().contains("Files"));
}

TEST(ContentAreaScanSpecLog, AppendsToTheSuitesLogFolderAtLevelFour) {
    const QString path = QString::fromStdString(qv::paths::logsDir()) + "/Quvindra/QuvindraDazuMain.log";
    // The log is appended to, so a file left from an earlier run would spoil both the check that
    // it does not exist and the count of two lines.
    QFile::remove(path);
    // The function comes from the default services, so the real log is tested without building an
    // area.
    const auto log = QVHFileListViewCtl::defaultServices().scanSpecLog;
    const int saved = qvhLog().iLogLevel;
    qvhLog().iLogLevel = 3;
    log({"Update content finished."});
    EXPECT_FALSE(QFile::exists(path)) << "only at level 4";
    qvhLog().iLogLevel = 4;
    log({"Update content finished."});
    log({"Update content finished."});
    // The level is shared by the whole process. It is put back before the ASSERT below, which
    // could leave the test early.
    qvhLog().iLogLevel = saved;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the folder is made first";
    // Lines end in a newline, and the empty part after the last one must not count as a third
    // line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << "appended";
    // The whole line is matched: the prefix, a time down to the millisecond, and the list of
    // strings in brackets with its entry quoted.
    EXPECT_TRUE(QRegularExpression(
                    R"(^\[ScanSpec\]:\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} \("Update content finished\."\)$)")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}
