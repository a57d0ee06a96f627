// The selection records as scripted sequences against a recording notification centre: what is
// posted and stored when a selection is made again, changes under it, or changes with the label
// popover up; out-of-bounds index paths; the counts.
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/QVHSelectionRecords.h"

#include "../../common/tests/RoutesTestSupport.h"

#include "QVDBManager/AttributeKey.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/Models.h"

#include "QVDispatch/NotificationCenter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Keeps the three names of interest in one list, so a test can check their order as well as their
// presence. An entry in objects belongs to the name at the same index.
struct Recorder {
    QStringList names;
    QList<QVariant> objects;
    qv::ObserverToken token;
    Recorder() {
        // The callback holds this, and the default centre outlives the recorder, so the destructor
        // has to remove the observer.
        token = qv::NotificationCenter::defaultCenter().addObserver(
            {}, nullptr, [this](const qv::Notification& n) {
                // Other names may pass through the shared centre; kept, they would break the exact
                // list comparisons in the tests.
                if (n.name != "MetaViewUpdate" && n.name != "updateContentSelState" &&
                    n.name != "CloseLabelTokenNotification")
                    return;
                names << n.name;
                objects << n.userInfo.value("object");
            });
    }
    ~Recorder() { qv::NotificationCenter::defaultCenter().removeObserver(token); }
    void clear() {
        names.clear();
        objects.clear();
    }
};

// The order of the members matters. The writer lambda uses writes and stored, and view takes the
// address of defaults, so these are declared first; destruction runs in reverse and takes view
// down before what it points to.
struct Fixture {
    int writes = 0;
    QVariantMap stored;
    // The writer merges the keys it gets into stored and counts its calls. The reader returns an
    // invalid value, so nothing appears to be saved from an earlier run.
    QVHSelectionDefaults defaults{[this](const QVariantMap& v) {
                                      ++writes;
                                      for (auto it = v.begin(); it != v.end(); ++it)
                                          stored.insert(it.key(), it.value());
                                  },
                                  [](const QString&) { return QVariant(); }};
    QVHGroupedList data;
    QList<QVHIndexPath> selection;
    QStringList refreshes;
    QVHSelectionRecords view{&defaults};
    Recorder recorder;
    Fixture() {
        // The callbacks read the members at the time of the call, so a test just changes data or
        // selection and the next update sees it.
        view.getCollectionViewDataSource = [this] { return data; };
        view.selectionIndexPaths = [this] { return selection; };
        view.setTitleTextFieldState = [this] { refreshes << "title"; };
        view.updateTogglePreview = [this] { refreshes << "preview"; };
    }
    QStringList saved() {
        // Ids wait in defaults until they are written, so without the flush stored could still
        // hold the selection before.
        defaults.flush();
        return stored.value("SelectedContens").toStringList();
    }
};

// A missing date or status leaves its key out of the map altogether; no empty value is put in its
// place.
QVariantMap doc(const QString& id, const QVariant& modified = {}, const QVariant& status = {}) {
    QVariantMap m{{"objectId", id}};
    if (modified.isValid()) m.insert("modifiedDate", modified);
    if (status.isValid()) m.insert("processStatus", status);
    return m;
}

const QDateTime t1 = QDateTime::fromSecsSinceEpoch(1774700000, Qt::UTC);
const QDateTime t2 = t1.addSecs(60);

} // namespace

TEST(SelectionRecords, SameSelectionAgainPostsOnlyTheCount) {
    Fixture f;
    f.data = {{doc("a", t1, 1), doc("b", t1)}, {doc("c")}};
    // Item first, then section: item 1 of section 0 is "b" and item 0 of section 1 is "c".
    f.selection = {{1, 0}, {0, 1}};
    f.view.seletedFilesUpdate();
    EXPECT_EQ(f.recorder.names, (QStringList{"MetaViewUpdate", "updateContentSelState"}));
    EXPECT_EQ(f.view.selCommonContentsObjectIDs, (QStringList{"b", "c"}));
    EXPECT_EQ(f.saved(), (QStringList{"b", "c"}));

    f.recorder.clear();
    f.refreshes.clear();
    // Emptied so that the check below proves a second write: the ids are stored again although the
    // selection is the same.
    f.stored.clear();
    f.view.seletedFilesUpdate();
    EXPECT_EQ(f.recorder.names, QStringList{"updateContentSelState"});
    EXPECT_EQ(f.recorder.objects.value(0).toMap().value("selectCount").toLongLong(), 2);
    EXPECT_EQ(f.saved(), (QStringList{"b", "c"}));
    EXPECT_EQ(f.refreshes, (QStringList{"title", "preview"}));

    // The kept selection's content changed under it: told again with the new dictionaries.
    for (const QVariantMap& changed : {doc("b", t2), doc("b", t1, 7)}) {
        // The ids stay the same in both rounds. The first brings a later date; the second goes
        // back to t1 and adds a status of 7.
        f.data[0][1] = changed;
        f.recorder.clear();
        f.view.seletedFilesUpdate();
        EXPECT_EQ(f.recorder.names, (QStringList{"MetaViewUpdate", "updateContentSelState"}));
        EXPECT_EQ(f.recorder.objects.value(0).toList().value(0), QVariant(changed));
    }
    // Forgetting the dates tells the panel again with the same contents.
    f.view.removeSelectedFilesModifiedDatesRecords();
    f.recorder.clear();
    f.view.seletedFilesUpdate();
    // Ids and contents are unchanged, but with the remembered dates gone the comparison fails and
    // the panel is told again.
    EXPECT_EQ(f.recorder.names.first(), "MetaViewUpdate");
}

TEST(SelectionRecords, LabelPopoverClosesOnChangedSelection) {
    Fixture f;
    f.data = {{doc("a"), doc("b")}};
    f.selection = {{0, 0}};
    f.view.seletedFilesUpdate();
    f.view.isTagViewShow = true;
    f.recorder.clear();
    f.view.seletedFilesUpdate(); // same ids: the popover stays
    EXPECT_TRUE(f.view.isTagViewShow);
    f.selection = {{1, 0}};
    f.recorder.clear();
    f.view.seletedFilesUpdate();
    // The order is part of the check: the panel gets its contents first, then the popover closes,
    // and the count comes last.
    EXPECT_EQ(f.recorder.names,
              (QStringList{"MetaViewUpdate", "CloseLabelTokenNotification", "updateContentSelState"}));
    EXPECT_FALSE(f.view.isTagViewShow);
    // Another change of selection, now with the flag already lowered, so no second close is
    // posted.
    f.selection = {{0, 0}};
    f.recorder.clear();
    f.view.seletedFilesUpdate();
    EXPECT_EQ(f.recorder.names, (QStringList{"MetaViewUpdate", "updateContentSelState"}));
}

TEST(SelectionRecords, PrepareWithoutStoringAndOutOfBounds) {
    Fixture f;
    f.data = {{doc("a", "not a date", "7"), doc("b")}, {doc("c")}};
    // Out of bounds: past the sections, past a section's count.
    f.selection = {{0, 1}, {0, 2}, {2, 0}, {0, 0}};
    f.view.prepareSelectedFiles(false);
    EXPECT_EQ(f.recorder.names, QStringList{"MetaViewUpdate"});
    EXPECT_EQ(f.view.selCommonContentsObjectIDs, (QStringList{"c", "a"}));
    // The date of "a" is text that is no date, its status is the text "7" and not a number, and
    // "c" has neither, so nothing is recorded.
    EXPECT_TRUE(f.view.arrModifiedDates.isEmpty());
    EXPECT_TRUE(f.view.arrProcessStatuss.isEmpty());
    // With false as the argument the ids are kept in the view but not queued for the defaults.
    EXPECT_FALSE(f.defaults.hasPendingWrite());
    EXPECT_EQ(f.writes, 0);

    f.recorder.clear();
    f.view.seletedFilesUpdate();
    // The call before has already told the panel about this selection, so the update adds just the
    // count.
    EXPECT_EQ(f.recorder.names, QStringList{"updateContentSelState"});
    EXPECT_EQ(f.recorder.objects.value(0).toMap().value("selectCount").toLongLong(), 2);
    EXPECT_EQ(f.saved(), (QStringList{"c", "a"}));
    // Sorting goes by place in the data, "a" before "c", while the saved ids keep the order of the
    // selection.
    EXPECT_EQ(f.view.getSortedSelectedFiles(), (QVariantList{f.data[0][0], f.data[1][0]}));

    // Without sections nothing is prepared; the update still stores an empty selection and counts 0.
    f.data.clear();
    f.recorder.clear();
    f.view.prepareSelectedFiles(true);
    EXPECT_TRUE(f.recorder.names.isEmpty());
    f.view.seletedFilesUpdate();
    // The ids go from "c" and "a" to none, which is a change, so the panel is told as well.
    EXPECT_EQ(f.recorder.names, (QStringList{"MetaViewUpdate", "updateContentSelState"}));
    EXPECT_TRUE(f.saved().isEmpty());
    f.view.getCollectionViewDataSource = nullptr;
    EXPECT_TRUE(f.view.getSelectedFiles().isEmpty());
}

TEST(SelectionRecords, BoundsAndCounts) {
    const QVHGroupedList one = {{doc("a")}};
    struct Case {
        QVHIndexPath at;
        bool outside;
    };
    // With one section of one item, {0, 0} is the single valid path. The others miss by one in
    // section or item, upwards and downwards.
    for (const Case& c : {Case{{0, 0}, false}, Case{{0, 1}, true}, Case{{1, 0}, true}, Case{{-1, 0}, true},
                          Case{{0, -1}, true}})
        EXPECT_EQ(QVHSelectionRecords::isIndexPathOutOfBounds(c.at, one), c.outside)
            << c.at.item << "," << c.at.section;
    const QVHGroupedList sized = {{doc("a"), doc("b"), doc("c")}, {}, {doc("d"), doc("e")}};
    // 3 + 0 + 2: an empty section adds nothing.
    EXPECT_EQ(QVHSelectionRecords::getAllDataCount(sized), 5);
    EXPECT_EQ(QVHSelectionRecords::getAllDataCount({}), 0);
}

// A command judged at once after a click takes that click's selection, though the selection's write
// to the user defaults is not yet due; the write is done then.
TEST(CurrentlySelectedFiles, ASelectionJustMadeIsTakenBeforeItsWriteIsDue) {
    const auto content = [](const char* id) {
        return QVariant(
            QVariantMap{{qv::db::QVItemAttributeKey::objectIdKey.key(), QString::fromLatin1(id)}});
    };
    QVFilesModel files;
    files.filesModel = {content("first"), content("second")};
    routes_test::setSlices({{QString::fromLatin1(SliceKey::Files), QVariant::fromValue(files)}});
    qv::Defaults* defaults = qv::Defaults::standard();
    // Set explicitly so that a value already in the shared user defaults cannot decide the
    // outcome.
    defaults->setValue(QLatin1String(MainWindowDefaultsKey::isDisplayFavoriteFiles), false);
    QVHSelectionDefaults& selection = QVHSelectionDefaults::shared();
    selection.setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), {"first"});
    // Writes "first" through, so the user defaults and the pending "second" differ when the two
    // readers are compared.
    selection.flush();
    selection.setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), {"second"});
    ASSERT_TRUE(selection.hasPendingWrite());
    // The user defaults alone still hold the click before.
    EXPECT_EQ(getselectFiles(), QVariantList{content("first")});
    // Carries out the pending write before it reads, which is why getselectFiles returns "second"
    // from here on.
    EXPECT_EQ(currentlySelectedFiles(), QVariantList{content("second")});
    EXPECT_FALSE(selection.hasPendingWrite());
    EXPECT_EQ(getselectFiles(), QVariantList{content("second")});
    // The standard defaults are shared, so both keys are removed to keep them out of other tests.
    defaults->remove(QLatin1String(MainWindowDefaultsKey::isDisplayFavoriteFiles));
    defaults->remove(QLatin1String(GroupingDefaultsKey::SelectedContens));
}
