// Favourites, launch marks and recommendations carried between the lists, the lists shown for one
// scan, and the recommendation by the scanned document's type.
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The targets below are built from this identifier by adding a suffix. Constants at namespace
// scope are initialised in the order they are written here, so it has to stay above them.
const QString kHome = "jp.co.quelt.QuvindraDazu";
const QString kCardTarget = kHome + ".card";
const QString kReceiptTarget = kHome + ".receipt";
const QString kCardReader = "jp.co.quelt.Nomiro";

// An entry of group `group` with a record of the command, bundle and attributes given.
QVariantMap entry(const QString& bundle, int command = 0, int group = 1, int type = 1,
                  std::function<void(QQMQVInfo&)> attributes = {}) {
    auto record = QSharedPointer<QQMQVInfo>::create();
    record->szBundleID = bundle;
    record->CommandID = command;
    // The callback runs after the bundle and command are set, so it may overwrite them. An empty
    // std::function tests false and is skipped.
    if (attributes) attributes(*record);
    QVariantMap e{
        {"Application Type", type}, {"Show app", 1},       {"Favorite", 0},
        {"Launch Times", 0},        {"GroupIndex", group}, {"APP_INFO", QVariant::fromValue(record)}};
    // An empty bundle leaves the key out altogether instead of storing an empty string; the record
    // still carries the empty szBundleID.
    if (!bundle.isEmpty()) e.insert("Application Bundle", bundle);
    // Only type 2 carries its command in the entry itself. For other types it is found in the
    // record alone, so entry("org.example.old", 56) has 56 in CommandID and no "Application
    // Command".
    if (type == 2) e.insert("Application Command", command);
    return e;
}

// An entry without a bundle gives an empty string and is not skipped, so positions and sizes match
// those of the list passed in.
QStringList bundles(const QVariantList& list) {
    QStringList out;
    for (const QVariant& e : list)
        out << e.toMap().value("Application Bundle").toString();
    return out;
}

// The argument is a position in g_arrGroupList, not a group number: groupApps(0) is the group
// whose "groupIndex" is 1. The result is a copy, so call it again after each change.
QVariantList groupApps(int at) {
    return g_arrGroupList.at(at).toMap().value("AppList").toList();
}

// The code under test keeps its lists and modes in globals, so each test must start from a known
// state and must not leave its own behind.
class DisplayLists : public ::testing::Test {
protected:
    void SetUp() override {
        releaseAppData();
        g_arrAppList.clear();
        g_SupportDocType = 1;
        g_iInitMode = 0;
    }
    void TearDown() override {
        g_SupportDocType = -1;
        g_iInitMode = 0;
        g_arrAppList.clear();
    }
};

TEST_F(DisplayLists, OneEntrysChangesReachItsOtherLists) {
    // The entry in group 2 has the same bundle as the first one in group 1. It shows whether a
    // change is matched by bundle alone or by bundle and group together.
    const QVariantMap a = entry("org.example.a"), b = entry("org.example.b"),
                      other = entry("org.example.a", 0, 2);
    g_arrGroupList = {QVariantMap{{"groupIndex", 1}, {"AppList", QVariantList{a, b}}},
                      QVariantMap{{"groupIndex", 2}, {"AppList", QVariantList{other}}}};
    g_arrGroupListForOrignalValue = g_arrGroupList;
    g_dicRecommendApp = {{"Document", QVariantList{b, a}}, {"Card", QVariantList{a}}};
    g_arrFavoriteList = {b};
    g_arrFavoriteListForOrignalValue = {b};

    // A new favourite goes to the front of both favourites lists, and its mark into its group
    // (not into another group's copy) and every recommendation list.
    QVariantMap favourite = a;
    // The new mark travels in the entry passed to setFavorite; the entry it was copied from keeps
    // its 0.
    favourite.insert("Favorite", 1);
    setFavorite(favourite);
    EXPECT_EQ(bundles(g_arrFavoriteList), (QStringList{"org.example.a", "org.example.b"}));
    EXPECT_EQ(bundles(g_arrFavoriteListForOrignalValue), (QStringList{"org.example.a", "org.example.b"}));
    EXPECT_EQ(groupApps(0).at(0).toMap().value("Favorite").toInt(), 1);
    EXPECT_EQ(groupApps(1).at(0).toMap().value("Favorite").toInt(), 0);
    EXPECT_EQ(g_dicRecommendApp.value("Card").toList().at(0).toMap().value("Favorite").toInt(), 1);
    // Marking it again does not list it twice.
    setFavorite(favourite);
    EXPECT_EQ(g_arrFavoriteList.size(), 2);

    // No longer a favourite: out of both favourites lists, still in its group with the mark 0.
    favourite.insert("Favorite", 0);
    setFavorite(favourite);
    EXPECT_EQ(bundles(g_arrFavoriteList), QStringList{"org.example.b"});
    EXPECT_EQ(bundles(g_arrFavoriteListForOrignalValue), QStringList{"org.example.b"});
    EXPECT_EQ(bundles(groupApps(0)), (QStringList{"org.example.a", "org.example.b"}));
    EXPECT_EQ(groupApps(0).at(0).toMap().value("Favorite").toInt(), 0);

    // A launch mark and a hidden entry reach the group, the recommendations and the favourites.
    QVariantMap launched = b;
    launched.insert("Launch Times", 3);
    setAppLaunchTime(launched);
    // This copy starts from the unlaunched entry and still says "Launch Times" 0. The checks below
    // expect 3, so setShowApp must carry over only the show mark and not replace the stored entry
    // as a whole.
    QVariantMap hidden = b;
    hidden.insert("Show app", 0);
    setShowApp(hidden);
    // The same bundle sits at position 1 of its group but at 0 of the favourites, where it is the
    // only one left, and at 0 of "Document".
    for (const QVariantMap& copy : {groupApps(0).at(1).toMap(), g_arrFavoriteList.at(0).toMap(),
                                    g_dicRecommendApp.value("Document").toList().at(0).toMap()}) {
        EXPECT_EQ(copy.value("Launch Times").toInt(), 3);
        EXPECT_EQ(copy.value("Show app").toInt(), 0);
    }

    // An entry of an earlier file, without its group number, is marked in every group.
    QVariantMap earlier = a;
    earlier.remove("GroupIndex");
    earlier.insert("Launch Times", 2);
    setAppLaunchTime(earlier);
    EXPECT_EQ(groupApps(0).at(0).toMap().value("Launch Times").toInt(), 2);
    EXPECT_EQ(groupApps(1).at(0).toMap().value("Launch Times").toInt(), 2);

    // Restoring the defaults resets every recommendation.
    resetRecommendAppLists();
    // The first entry was hidden above, so "Show app" 1 here comes from the reset. The reset value
    // of "Launch Times" is 3, not 0.
    for (const QVariant& e : g_dicRecommendApp.value("Document").toList()) {
        EXPECT_EQ(e.toMap().value("Show app").toInt(), 1);
        EXPECT_EQ(e.toMap().value("Favorite").toInt(), 0);
        EXPECT_EQ(e.toMap().value("Launch Times").toInt(), 3);
    }
}

TEST_F(DisplayLists, FavouritesDraggedIntoANewOrderKeepIt) {
    g_arrFavoriteList = {entry("org.example.a"), entry("org.example.b"), entry("org.example.c")};
    // The new order is given with freshly made entries, so they have to be matched by what they
    // hold, not by their records' addresses.
    refreshFavoriteApplistAfterDrag({entry("org.example.c"), entry("org.example.a"), entry("org.example.b")});
    EXPECT_EQ(bundles(g_arrFavoriteList), (QStringList{"org.example.c", "org.example.a", "org.example.b"}));
    // The first list decides which entries remain and the second their order: b and c arranged by
    // c, a, b give c, b.
    EXPECT_EQ(
        bundles(createOldShowAppList({entry("org.example.b"), entry("org.example.c")}, g_arrFavoriteList)),
        (QStringList{"org.example.c", "org.example.b"}));
}

TEST_F(DisplayLists, EScanSupport) {
    // Rows are picked by position further down (1, 3, 6, 13 and 14), so a new row belongs at the
    // end of the table.
    struct Case {
        const char* name;
        QVariantMap entry;
        // The command alone does not decide. With 250 an entry without a bundle fails and the
        // organiser passes; with 420 the result follows EscanMode, where 2 passes.
        bool supported;
    } cases[] = {
        {"partner service", entry("Dropbox", 0, 1, 3), true},
        {"home application", entry(kHome), true},
        {"a home document target", entry(kReceiptTarget), true},
        {"earlier generation 56", entry("org.example.old", 56), false},
        {"earlier generation 57", entry("org.example.old", 57), true},
        {"earlier generation 59", entry("org.example.old", 59), true},
        {"custom application", entry({}, 150, 1, 2), true},
        {"earlier manager without a bundle", entry({}, 250), false},
        {"earlier manager, the organiser", entry("jp.co.quelt.QuvindraOrganizer", 250), true},
        {"earlier manager, the card reader",
         entry(kCardReader, 250, 1, 1, [](QQMQVInfo& r) { r.EscanMode = 1; }), false},
        {"earlier manager, eScan mode 2",
         entry("org.example.m", 420, 1, 1, [](QQMQVInfo& r) { r.EscanMode = 2; }), true},
        {"earlier manager, no eScan mode", entry("org.example.m", 420), false},
        {"cloud client", entry("com.getdropbox.dropbox", 300), true},
        {"no command", entry("org.example.viewer", 0), false},
        {"command 450", entry("org.example.viewer", 450), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAppSupportEScan(c.entry), c.supported) << c.name;

    // In eScan mode the recommendations leave out what fails, also two such entries in a row.
    g_dicRecommendApp = {{"Document", QVariantList{cases[3].entry, cases[13].entry, cases[1].entry,
                                                   cases[14].entry, cases[6].entry}}};
    // In mode 0 nothing is filtered and all five entries come back, the unsupported ones included.
    EXPECT_EQ(getRecommendAppListForDazu().size(), 5);
    g_iInitMode = 1;
    // Rows 3 and 13 stand next to each other, so a loop that steps forward after removing one
    // would miss the second. The custom application has no bundle, hence the empty string.
    EXPECT_EQ(bundles(getRecommendAppListForDazu()), (QStringList{kHome, QString()}));
    // Document type 0 selects no recommendation list, even though "Document" is still filled.
    g_SupportDocType = 0;
    EXPECT_TRUE(getRecommendAppListForDazu().isEmpty());

    QVariantList groups{
        QVariantMap{{"groupIndex", 1}, {"AppList", QVariantList{cases[3].entry, cases[1].entry}}}};
    // The list is changed in place, so the call that keeps everything must come first. g_iInitMode
    // is still 1 here, yet both entries stay: the argument decides, not the global.
    createAppListForShowGroup(0, groups);
    EXPECT_EQ(groups.at(0).toMap().value("AppList").toList().size(), 2);
    createAppListForShowGroup(1, groups);
    EXPECT_EQ(bundles(groups.at(0).toMap().value("AppList").toList()), QStringList{kHome});
}

TEST_F(DisplayLists, TheScansDocumentTypeChoosesTheHomeTargetsShown) {
    const QVariantMap card = entry(kCardTarget, 0, 1, 1, [](QQMQVInfo& r) { r.SupportDocType = 2; });
    const QVariantMap receipt = entry(kReceiptTarget, 0, 1, 1, [](QQMQVInfo& r) { r.SupportDocType = 3; });
    // This entry has the same SupportDocType 2 as the card target but is not a home target. With a
    // scan of type 3 the card target is left out and this one stays.
    const QVariantMap viewer =
        entry("org.example.viewer", 0, 1, 1, [](QQMQVInfo& r) { r.SupportDocType = 2; });
    const QVariantList favourites{card, receipt, viewer};
    g_SupportDocType = 3;
    EXPECT_EQ(bundles(createAppListForShow(0, favourites)),
              (QStringList{kReceiptTarget, "org.example.viewer"}));
    // With -1 no document type is set and nothing is filtered by it.
    g_SupportDocType = -1;
    EXPECT_EQ(createAppListForShow(0, favourites).size(), 3);
}

TEST_F(DisplayLists, RecommendationByTheScannedDocumentsType) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("typerecommend"));
    // The recommend value is a set of bits, one per kind of document, so 2 | 4 makes an
    // application match both cards and receipts.
    auto app = [](const QString& id, int recommend) {
        return entry(id, 0, 1, 1, [recommend](QQMQVInfo& r) { r.Recommend = recommend; });
    };
    // Matches come back in the order of this list, which is why the receipts entry precedes the
    // cards entry in the first row below.
    g_arrAppList = {app("org.example.receipts", 4), app("org.example.documents", 1), app(kCardReader, 2),
                    app("org.example.cards", 2 | 4), app("org.example.books", 16)};
    // Together with the two above, these nine make eleven matches for a receipt, of which eight
    // are returned.
    for (int i = 0; i < 9; ++i)
        g_arrAppList << app(QString("org.example.more%1").arg(i), 4);
    struct Case {
        const char* name;
        QVariantMap info, result;
        // Only the start of the result is compared with this list, while the count covers the
        // whole of it. The book row adds just "Crop Mode" 2 to the receipt row's values, and that
        // is enough to choose bit 16 instead of 4.
        QStringList first;
        int count;
    } cases[] = {
        {"a receipt",
         {{"SCAN", QVariantMap{{"PaperSize", 3}}}},
         {{"Result Size", 1}},
         {"org.example.receipts", "org.example.cards"},
         8},
        {"a card size page",
         {{"SCAN", QVariantMap{{"PaperSize", 7}}}},
         {},
         {kCardReader, "org.example.cards"},
         2},
        {"a card page in the card reader's refused scan mode",
         {{"SCAN", QVariantMap{{"PaperSize", 7}, {"ScanMode", 4}}}},
         {},
         {"org.example.cards"},
         1},
        {"an A3 card sheet not separated",
         {{"SCAN", QVariantMap{{"PaperSize", 0}}}},
         {{"A3 Scanned", true}, {"A3 Card", true}, {"A3 Separate", false}},
         {"org.example.cards"},
         1},
        {"an A3 sheet separated",
         {{"SCAN", QVariantMap{{"PaperSize", 0}}}},
         {{"A3 Scanned", true}, {"A3 Card", true}},
         {},
         0},
        {"a book",
         {{"SCAN", QVariantMap{{"PaperSize", 3}}}},
         {{"Crop Mode", 2}, {"Result Size", 1}},
         {"org.example.books"},
         1},
        {"nothing known", {{"SCAN", QVariantMap{}}}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        // Both files are written anew for each row under the same names, so no key of the previous
        // row can influence the next.
        ASSERT_TRUE(qv::plist::writePlist(folder + "/info.plist", c.info, qv::plist::Format::Xml));
        ASSERT_TRUE(qv::plist::writePlist(folder + "/result.plist", c.result, qv::plist::Format::Xml));
        const QVariantList got = getRecommendAppList(folder + "/info.plist", folder + "/result.plist");
        EXPECT_EQ(got.size(), c.count) << c.name;
        // For a row that expects nothing, mid(0, 0) is an empty list and equals the empty
        // expectation.
        EXPECT_EQ(bundles(got.mid(0, c.first.size())), c.first) << c.name;
    }
    EXPECT_TRUE(getRecommendAppList(folder + "/info.plist", folder + "/missing.plist").isEmpty());

    filter100Apps();
    // Five entries and nine more make fourteen, so 13 is the last position; with a list this short
    // the last entry is still shown after the filter.
    EXPECT_TRUE(appInfoOf(g_arrAppList.at(13).toMap())->Show);
}

} // namespace
