// The main-window queries against the application's defaults, the shared store with a Files slice of
// generated contents, and offscreen windows.
#include "RoutesTestSupport.h"

#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDBManager/AttributeKey.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/state/Models.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv::dazu;
namespace K = MainWindowDefaultsKey;
using routes_test::setSlices;

namespace {

// The number alone identifies a generated content, so selections and expected lists can be written
// as objectId(12), which ends in "/p12".
QString objectId(int i) {
    return QStringLiteral("x-qvstore://0A1B/Content/p%1").arg(i);
}

// Contents as the Files slice holds them; every second one is a favourite, every fifth has none.
QVariantList generatedContents(int count) {
    QVariantList list;
    for (int i = 1; i <= count; ++i) {
        QVariantMap c{{qv::db::QVItemAttributeKey::objectIdKey.key(), objectId(i)},
                      {QStringLiteral("title"), QStringLiteral("Scan %1").arg(i)}};
        // Of 20 contents, 2, 4, 6, 8, 12, 14, 16 and 18 are favourites. 10 and 20 are even but
        // divisible by 5, so they get no flag at all, which lets a test tell a missing flag from a
        // stored false.
        if (i % 5 != 0) c.insert(QStringLiteral("isFavorite"), i % 2 == 0);
        list.append(c);
    }
    return list;
}

// getselectFiles reads the contents stored here and isfilesearching the fetching flag; a test that
// depends on either sets the slice itself, because TearDown does not reset it.
void setFiles(const QVariantList& contents, bool fetching = false) {
    QVFilesModel model;
    model.filesModel = contents;
    model.isfetching = fetching;
    setSlices({{QString::fromLatin1(SliceKey::Files), QVariant::fromValue(model)}});
}

// Writes to the same standard defaults that TearDown cleans. A key that is set here but missing
// from the list there would leak into the next test.
void setDefault(const char* key, const QVariant& value) {
    qv::Defaults::standard()->setValue(QLatin1String(key), value);
}

// Keeps order and duplicates, so comparing two id lists also checks the order of the contents. An
// entry without an id would show up as an empty string.
QStringList idsOf(const QVariantList& contents) {
    QStringList ids;
    for (const QVariant& c : contents)
        ids.append(c.toMap().value(qv::db::QVItemAttributeKey::objectIdKey.key()).toString());
    return ids;
}

// The defaults and the home settings outlive a single test, so the fixture removes them after each
// one and every test starts from absent keys.
class MainWindowQueries : public ::testing::Test {
protected:
    void SetUp() override { routes_test::app(); }
    // The list covers each default that the tests below write. A test that uses a further key has
    // to add it here.
    void TearDown() override {
        for (const char* key : {K::isDataSync, K::isQcloud, K::SidebarSelectedItem, K::SelectedContens,
                                K::isDisplayFavoriteFiles, K::dataSyncSortKey, K::dataSyncAscendingTag})
            qv::Defaults::standard()->remove(QLatin1String(key));
        routes_test::removeSuite(kHomeSettingsSuite);
    }
    // The type is a QVariant so that a test can also store text in its place. Each call replaces
    // the whole dictionary: without an id the key is left out, and the id of an earlier call is
    // gone.
    static void sidebar(const QVariant& type, const QVariant& id = {}) {
        QVariantMap item{{K::SelectedItemType, type}};
        if (id.isValid()) item.insert(K::SelectedItemObjID, id);
        setDefault(K::SidebarSelectedItem, item);
    }
};

} // namespace

TEST_F(MainWindowQueries, FolderTypeAndObjectId) {
    // Nothing is stored yet: the type falls back to 1 and there is no object id.
    EXPECT_EQ(getFoldertype(), 1);
    EXPECT_FALSE(getFolderObjID());
    sidebar(qint64(5), QStringLiteral("folder-5"));
    EXPECT_EQ(getFoldertype(), 5);
    EXPECT_EQ(getFolderObjID(), QStringLiteral("folder-5"));
    // QVariant would readily convert the text "5" to 5, so the answer 1 shows that the stored type
    // is checked before a number is read.
    sidebar(QStringLiteral("5"));
    EXPECT_EQ(getFoldertype(), 1); // a text type
    setDefault(K::SidebarSelectedItem, QStringLiteral("not a dictionary"));
    EXPECT_EQ(getFoldertype(), 1);
    sidebar(qint64(12));
    setDefault(K::isDataSync, true);
    EXPECT_EQ(getFoldertype(), kFolderTypeDataSync);
    EXPECT_TRUE(isDataSync());
    // QVariant::toBool turns the text "yes" into true; the expected false means that only a stored
    // boolean counts.
    setDefault(K::isQcloud, QStringLiteral("yes"));
    EXPECT_FALSE(isCloudMode());
    setDefault(K::isQcloud, true);
    EXPECT_TRUE(isCloudMode());
}

// The selection is stored out of list order and holds one id the slice does not know. The answers
// come in the order of the Files slice, without the unknown id.
TEST_F(MainWindowQueries, SelectedContentsFollowTheFavouritesDisplay) {
    setFiles(generatedContents(20));
    // Selected: 2 (favourite), 3 (not), 5 (no flag), 10 (no flag), 12 (favourite), an unknown id.
    const QStringList selected = {objectId(12), objectId(3),
                                  objectId(2),  objectId(5),
                                  objectId(10), QStringLiteral("x-qvstore://0A1B/Content/p999")};
    setDefault(K::SelectedContens, selected);
    // With the favourites display on, folder 5 keeps only 2 and 12: content 3 has a false flag,
    // and 5 and 10 have none, which counts as no favourite. Types 27, 11 and 13 ignore the filter.
    // A display setting that is absent or text gives nothing, unlike a stored false, which gives
    // all five.
    struct Case {
        const char* name;
        // An invalid QVariant stands for an absent key, which is a different case from false.
        QVariant favorites;
        int folderType;
        QStringList expected;
    } cases[] = {
        {"favourites off", false, 5, {objectId(2), objectId(3), objectId(5), objectId(10), objectId(12)}},
        {"favourites on, folder 5", true, 5, {objectId(2), objectId(12)}},
        {"favourites on, recently scanned",
         true,
         27,
         {objectId(2), objectId(3), objectId(5), objectId(10), objectId(12)}},
        {"favourites on, folder 11",
         true,
         11,
         {objectId(2), objectId(3), objectId(5), objectId(10), objectId(12)}},
        {"favourites on, folder 13",
         true,
         13,
         {objectId(2), objectId(3), objectId(5), objectId(10), objectId(12)}},
        {"favourites display absent", QVariant(), 5, {}},
        {"favourites display as text", QStringLiteral("1"), 5, {}},
    };
    // The defaults carry over from one case to the next, so the absent case has to remove the key
    // instead of just not setting it.
    for (const Case& c : cases) {
        if (c.favorites.isValid())
            setDefault(K::isDisplayFavoriteFiles, c.favorites);
        else
            qv::Defaults::standard()->remove(QLatin1String(K::isDisplayFavoriteFiles));
        sidebar(qint64(c.folderType));
        EXPECT_EQ(idsOf(getselectFiles()), c.expected) << c.name;
    }

    // The data-sync view takes the selection as it is.
    setDefault(K::isDataSync, true);
    // The favourites display is on, yet five of the six selected ids come back: the filter is
    // skipped here, while the unknown id is still dropped.
    setDefault(K::isDisplayFavoriteFiles, true);
    EXPECT_EQ(idsOf(getselectFiles()).size(), 5);
    // One number among the ids is enough to reject the whole selection, although content 1 is in
    // the slice.
    setDefault(K::SelectedContens, QVariantList{objectId(1), qint64(2)});
    EXPECT_TRUE(getselectFiles().isEmpty()); // not a list of text

    // The ids come from the argument, not from the stored selection. Content 7 is no favourite and
    // is returned although the favourites display is still on; the result is in list order, 4
    // before 7.
    EXPECT_EQ(idsOf(getMoveFileInfoFromcurrentState({objectId(7), objectId(4)})),
              (QStringList{objectId(4), objectId(7)}));
    EXPECT_TRUE(getMoveFileInfoFromcurrentState({}).isEmpty());
}

TEST_F(MainWindowQueries, NoStoreOrNoSliceGivesEmptyAnswers) {
    // Selection and favourites display are both valid, so the empty answers below can only come
    // from the store.
    setDefault(K::SelectedContens, QStringList{objectId(1)});
    setDefault(K::isDisplayFavoriteFiles, false);
    // The provider is shared by the whole process and has to be put back at the end. The checks in
    // between are EXPECT and not ASSERT, so that a failing one does not leave the test before
    // that.
    auto saved = mainStoreStateProvider();
    mainStoreStateProvider() = [] { return std::optional<QVariantMap>(); };
    EXPECT_TRUE(getselectFiles().isEmpty());
    EXPECT_TRUE(getMoveFileInfoFromcurrentState({objectId(1)}).isEmpty());
    EXPECT_FALSE(isinSearching());
    EXPECT_FALSE(isfilesearching());
    // Now there is a state, but its Files entry is text instead of a QVFilesModel; it has to be
    // treated like a missing slice.
    mainStoreStateProvider() = [] {
        return std::optional<QVariantMap>(QVariantMap{{"Files", QStringLiteral("wrong")}});
    };
    EXPECT_TRUE(getselectFiles().isEmpty());
    EXPECT_FALSE(isfilesearching());
    mainStoreStateProvider() = saved;
}

TEST_F(MainWindowQueries, SearchAndFetchState) {
    // The contents are the same in both calls, so only the fetching flag can change the answer.
    setFiles(generatedContents(3), true);
    EXPECT_TRUE(isfilesearching());
    setFiles(generatedContents(3), false);
    EXPECT_FALSE(isfilesearching());
    QVHSearchDataModel search;
    search.whereType = searchWhereType::searchbar;
    // The search model sits one level down, under "searchDic" inside the slice's own map.
    setSlices({{SliceKey::SearchDic, QVariantMap{{"searchDic", QVariant::fromValue(search)}}}});
    EXPECT_TRUE(isinSearching());
    // A search model is still present, but it comes from the sidebar: only the search bar counts
    // as searching.
    search.whereType = searchWhereType::sidebar;
    setSlices({{SliceKey::SearchDic, QVariantMap{{"searchDic", QVariant::fromValue(search)}}}});
    EXPECT_FALSE(isinSearching());
    setSlices({{SliceKey::SearchDic, QVariantMap{}}});
    EXPECT_FALSE(isinSearching());
}

TEST_F(MainWindowQueries, DataSyncSortTables) {
    // One stored number selects both a sort key and a path, and the two must stay in step: 2 gives
    // 3 and "draftDate". Whatever is not a number from 0 to 3 is answered like 1, with 4 and
    // "last_updated_date"; that includes the text "2", which is not converted.
    struct Case {
        QVariant stored;
        int key;
        const char* path;
    } cases[] = {
        {qint64(0), 2, "scanInfo.createDate"},
        {qint64(1), 4, "last_updated_date"},
        {qint64(2), 3, "draftDate"},
        {qint64(3), 1, "title"},
        {qint64(7), 4, "last_updated_date"},
        {qint64(-1), 4, "last_updated_date"},
        {QStringLiteral("2"), 4, "last_updated_date"},
        {QVariant(), 4, "last_updated_date"},
    };
    for (const Case& c : cases) {
        // Without the removal the last case would still find the text "2" of the case before it.
        if (c.stored.isValid())
            setDefault(K::dataSyncSortKey, c.stored);
        else
            qv::Defaults::standard()->remove(QLatin1String(K::dataSyncSortKey));
        EXPECT_EQ(getSortKey(), c.key) << c.stored.toString().toStdString();
        EXPECT_EQ(getSortKeyForString(), QLatin1String(c.path));
    }
    // The order is the reverse of the flag: ascending gives 0, while false and an absent flag both
    // give 1.
    EXPECT_EQ(getSortOrder(), 1);
    setDefault(K::dataSyncAscendingTag, true);
    EXPECT_EQ(getSortOrder(), 0);
    setDefault(K::dataSyncAscendingTag, false);
    EXPECT_EQ(getSortOrder(), 1);
}

TEST_F(MainWindowQueries, AfterScanInRecentlyScanNeedsAFalseNoticeResult) {
    // The type stays 27 through the whole test, so the changes in the answer come from the item id
    // and the NoticeResult setting alone.
    sidebar(qint64(27), QString::fromLatin1(kRecentlyScanItemID));
    EXPECT_FALSE(isSelAfterScanInRecentlyScan()); // no home settings
    routes_test::writeSuite(kHomeSettingsSuite,
                            QVariantMap{{"Common", QVariantMap{{"NoticeResult", false}}}});
    EXPECT_TRUE(isSelAfterScanInRecentlyScan());
    // A stored number 0 is not a stored false, so it does not satisfy the condition.
    routes_test::writeSuite(kHomeSettingsSuite,
                            QVariantMap{{"Common", QVariantMap{{"NoticeResult", qint64(0)}}}});
    EXPECT_FALSE(isSelAfterScanInRecentlyScan());
    // The valid setting is written again so that the id is the only thing wrong in the last check.
    routes_test::writeSuite(kHomeSettingsSuite,
                            QVariantMap{{"Common", QVariantMap{{"NoticeResult", false}}}});
    sidebar(qint64(27), QStringLiteral("sidebaritemid_recentlyscan"));
    EXPECT_FALSE(isSelAfterScanInRecentlyScan());
}

TEST_F(MainWindowQueries, WindowsAndTheDefaultButton) {
    installContentMainWindowLookup();
    EXPECT_EQ(contentMainWindow(), nullptr);
    // Two windows carry the main controller's name, one has no name and one belongs to import and
    // export.
    QWidget first, other, second, exchange;
    first.setProperty(kWindowControllerProperty, QString::fromLatin1(kMainWindowController));
    second.setProperty(kWindowControllerProperty, QString::fromLatin1(kMainWindowController));
    exchange.setProperty(kWindowControllerProperty, QString::fromLatin1(kImportExportWindowController));
    for (QWidget* w : {&first, &other, &second, &exchange})
        w->winId(); // into the application's window list, in this order
    // Of the two main windows the later one is found. It is not the last window of all, since the
    // exchange window follows it and is passed over.
    EXPECT_EQ(contentMainWindow(), &second);
    EXPECT_EQ(findContentMainWindow(), &second);
    EXPECT_EQ(importAndExportDataWindow(), &exchange);

    auto savedLocalizer = routesLocalizer();
    // The cancel key is given the very text that the second button carries, and every other key
    // comes back unchanged.
    routesLocalizer() = [](const QString& key) {
        return key == QLatin1String("IDS_Title_Button_Cancel") ? QStringLiteral("Cancel") : key;
    };
    QMessageBox alert;
    QPushButton* ok = alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // OK starts as the default button, so the check below can only pass if makeDefaultButton moves
    // the default to Cancel.
    alert.setDefaultButton(ok);
    makeDefaultButton(&alert);
    EXPECT_EQ(alert.defaultButton(), cancel);
    // A null alert has to be accepted without a crash.
    makeDefaultButton(nullptr);
    routesLocalizer() = savedLocalizer;
}

TEST_F(MainWindowQueries, SelectionFilterFollowsTheListItIsGiven) {
    QVariantList files = generatedContents(10);
    // Id 9 is asked for twice but listed once, so it is returned once.
    EXPECT_EQ(idsOf(selectedContents(files, {objectId(9), objectId(2), objectId(9)}, false)),
              (QStringList{objectId(2), objectId(9)}));
    // The same list changed in place is another list: the answer follows the change.
    QVariantMap changed = files[1].toMap();
    changed.insert(QStringLiteral("isFavorite"), false);
    // toMap gave a copy; the change reaches the list only by writing the map back. Index 1 is
    // content 2, which was a favourite until now.
    files[1] = changed;
    EXPECT_TRUE(selectedContents(files, {objectId(2)}, true).isEmpty());
    // Content 2 is now gone from the list, so it is not found even without the favourites filter.
    files.removeAt(1);
    EXPECT_TRUE(selectedContents(files, {objectId(2)}, false).isEmpty());
    // A content listed twice is given twice, in list order.
    files.append(files.first());
    EXPECT_EQ(idsOf(selectedContents(files, {objectId(1)}, false)), (QStringList{objectId(1), objectId(1)}));
    EXPECT_TRUE(selectedContents({}, {objectId(1)}, false).isEmpty());
}
