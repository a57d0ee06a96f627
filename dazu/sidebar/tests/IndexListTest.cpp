// The three index lists against a scripted registration engine on a private bus: filling from the
// metadata-option reply, replies that change nothing, the rows and headers shown, choosing a name,
// the view model across reloads, and replies for a list that is gone.
#include "dazu/sidebar/QVIndexListVC.h"

#include "dazu/QVCommunicationClient.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace qv::dazu;

namespace {

using Peer = qv::testing::BusPeer;
using Query = qv::db::QVContentQueryPredicate;

// Built during static initialisation, before gtest runs a test, so that each test can create
// widgets. The platform is set first because the QApplication constructor reads it. argc and argv
// are static because QApplication keeps referring to them for as long as it lives.
QApplication* const kApp = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qvdazusidebar_indexlist_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}();

// The bus action the scripted engine answers, and the key its recorded requests are read back by.
constexpr char kInit[] = "ACTION_FILE_METADATA_INIT";

// What a recording list would have dispatched.
struct SearchLog {
    // The query is kept as its dictionary, so it can be compared with the dictionary of an
    // expected query.
    struct Search {
        QVariantMap query;
        searchWhereType origin;
    };
    virtual ~SearchLog() = default;
    std::vector<Search> searches;
    // False makes hasStore() deny a store, which keeps the list from dispatching at all.
    bool withStore = true;
    // True makes dispatchSearch() report failure. The search is still recorded, so a failed
    // attempt counts in searches.
    bool dispatchFails = false;
};

// A list that records the searches it would dispatch.
template <class Base> class Recording : public Base, public SearchLog {
public:
    using Base::Base;

protected:
    bool hasStore() const override { return withStore; }
    bool dispatchSearch(const Query& q, searchWhereType origin) override {
        searches.push_back({q.asDictionary(), origin});
        return !dispatchFails;
    }
};

// The name is a QVariant so that tests can pass names that are not strings. Without a reading the
// key is left out altogether, which differs from an empty reading. code and referenceCount are
// there to be dropped by the list.
QVariantMap option(const QVariant& name, const QVariant& reading = {}) {
    QVariantMap o{{"value", name}, {"code", "c"}, {"referenceCount", 3}};
    if (reading.isValid()) o.insert("pronunciation", reading);
    return o;
}

// The code is a QVariant so that a zero of the wrong type, such as "0" or 0.0, can be sent too.
QVariantMap reply(const QString& kind, const QVariantList& options, const QVariant& code = 0) {
    return {{"ERROR_CODE", code}, {"METAINFO", QVariantMap{{kind, options}}}};
}

// The names in display order, section after section, without the headers. It reads what is
// displayed, after duplicates are folded, whereas _dataSource still holds them.
QStringList shownNames(const QVIndexListVC& list) {
    QStringList out;
    for (const auto& section : list._arrUIDataSource)
        for (const auto& e : section)
            out << e.value("value").toString();
    return out;
}

// Waits for the list's next reload (one reset of its view model).
bool waitForReload(QVIndexListVC& list) {
    // The spy starts only now, so a reset that has already happened is not seen and the wait would
    // run its 10 seconds out. This works because a reload comes from the event loop: call it right
    // after the change, with no events processed in between.
    QSignalSpy reset(list.viewModel(), &QAbstractItemModel::modelReset);
    return reset.wait(10000);
}

// Connects to the bus once for the suite. Tests that need an engine start their own peer with
// engine(); the others hand replies straight to the list.
class IndexLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Starts at a value that is not success, so the check also fails if the callback has not
        // run by the time connectXPC returns.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    // Each rule becomes a pair of arguments, "--on" and the rule, and the peer lives as long as
    // the returned pointer. A peer that is not ready is reported with EXPECT, since ASSERT cannot
    // be used in a function that returns a value.
    std::unique_ptr<Peer> engine(const QStringList& rules) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r : rules)
            args << "--on" << r;
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The path depends on the name alone, so answers with different contents within one case need
    // different names, here meta and empty.
    static QString plistFile(const QString& name, const QVariant& value) {
        const QString path = QDir::home().filePath(name + ".plist");
        qv::plist::writePlist(path, value, qv::plist::Format::Xml);
        return path;
    }
};

// The whole path for each kind: the request goes over the bus, the peer answers with the options
// from a plist file, and the list rebuilds its view model from the event loop.
TEST_F(IndexLists, EachListAsksForItsKindAndFillsFromTheReply) {
    struct Case {
        std::function<std::unique_ptr<QVIndexListVC>()> make;
        const char* kind;
    };
    const Case cases[] = {
        {[] { return std::make_unique<QVCompanyListVC>(); }, "Company"},
        {[] { return std::make_unique<QVPerSonNameListVC>(); }, "FullName"},
        {[] { return std::make_unique<QVStoreListVC>(); }, "IndexVendors"},
    };
    for (const Case& c : cases) {
        auto list = c.make();
        // Five options of which four survive: Beta, alpha, Beta and the empty name, so alpha is
        // entry 1. The number 5 is no name, while an empty string is one. The second Beta stays in
        // _dataSource and is folded only for display.
        const QVariantList options = {option("Beta"), option("alpha", "あるふぁ"), option(5), option("Beta"),
                                      option("", "かな")};
        const QString meta = plistFile("meta", QVariantMap{{c.kind, options}});
        auto peer = engine({QString(kInit) + " set ERROR_CODE 0",
                            QString(kInit) + " setfile METAINFO " + meta, QString(kInit) + " reply"});
        // Set up before the request so that no reset is missed and the total can be checked
        // further down.
        QSignalSpy reset(list->viewModel(), &QAbstractItemModel::modelReset);
        list->requestDataSource(qvCommunicateClient());
        ASSERT_TRUE(reset.wait(10000)) << c.kind;
        const auto asked = peer->records(kInit);
        ASSERT_EQ(asked.size(), 1) << c.kind;
        EXPECT_EQ(asked[0].value("METAOPTIONTYPE"), QVariant(QVariantList{c.kind})) << c.kind;
        // The entry without a string name is skipped and the other keys dropped.
        ASSERT_EQ(list->_dataSource.size(), 4) << c.kind;
        EXPECT_EQ(list->_dataSource[1], (IndexEntry{{"value", "alpha"}, {"pronunciation", "あるふぁ"}}))
            << c.kind;
        // Two equal names show one row.
        EXPECT_EQ(shownNames(*list).count("Beta"), 1) << c.kind;
        // One reply causes exactly one reset, not one for each entry or section.
        EXPECT_EQ(reset.size(), 1) << c.kind;

        // Error code 0 with an empty list empties it.
        const QString empty = plistFile("empty", QVariantMap{{c.kind, QVariantList()}});
        // The first peer is still in scope here. The emptied list shows that the new one answered,
        // as the old answer would have filled it again.
        auto again = engine({QString(kInit) + " set ERROR_CODE 0",
                             QString(kInit) + " setfile METAINFO " + empty, QString(kInit) + " reply"});
        list->requestDataSource(qvCommunicateClient());
        ASSERT_TRUE(waitForReload(*list)) << c.kind;
        EXPECT_TRUE(list->_dataSource.isEmpty()) << c.kind;
        EXPECT_EQ(list->numberOfSections(list->collectionView), 0) << c.kind;
        EXPECT_EQ(list->viewModel()->rowCount(), 0) << c.kind;
    }
}

TEST_F(IndexLists, RepliesThatAreNotSuccessesOrOfTheWrongShapeChangeNothing) {
    QVCompanyListVC list;
    // A known entry to begin with, so that a wrongly accepted reply would show as New, or as no
    // rows at all.
    list.setCompanyDataSource(reply("Company", {option("Kept")}));
    ASSERT_TRUE(waitForReload(list));
    // Calling the handler directly feeds it replies without the bus or an engine.
    const auto handler = list.replyHandler();
    // In order: a code other than zero, a zero as string and as double, no code, no METAINFO,
    // METAINFO that is no dictionary, another list's kind, options that are no list, and a list
    // with one element that is no dictionary. QVariant would convert "0" and 0.0 to zero, so the
    // type has to be checked as well. The last case rejects the whole reply although its first
    // option is good.
    const QVariantMap bad[] = {
        reply("Company", {option("New")}, 1),
        reply("Company", {option("New")}, "0"),
        reply("Company", {option("New")}, 0.0),
        {{"METAINFO", QVariantMap{{"Company", QVariantList{option("New")}}}}},
        {{"ERROR_CODE", 0}},
        {{"ERROR_CODE", 0}, {"METAINFO", "Company"}},
        {{"ERROR_CODE", 0}, {"METAINFO", QVariantMap{{"FullName", QVariantList{option("New")}}}}},
        {{"ERROR_CODE", 0}, {"METAINFO", QVariantMap{{"Company", QVariantMap{{"value", "New"}}}}}},
        {{"ERROR_CODE", 0}, {"METAINFO", QVariantMap{{"Company", QVariantList{option("New"), "New"}}}}},
    };
    for (const QVariantMap& r : bad) {
        EXPECT_FALSE(QVIndexListVC::entriesFromReply(r, "Company")) << r.keys().join(",").toStdString();
        handler(r);
    }
    // A reload wrongly queued by one of the replies would run here, before the rows are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNames(list), QStringList{"Kept"});

    // A reading that is not a string is dropped; garbage inside a list of dictionaries is skipped.
    const auto entries = QVIndexListVC::entriesFromReply(
        reply("Company", {option("A", 3), option(QVariantList{"x"}), QVariantMap{}}), "Company");
    ASSERT_TRUE(entries);
    // Three options give one entry. A reading of 3 costs A only its reading, while a name that is
    // a list or a dictionary without a name costs the whole option. Unlike the bare string above,
    // these are all dictionaries, so the reply itself is accepted.
    EXPECT_EQ(*entries, (IndexEntries{IndexEntry{{"value", "A"}}}));

    // A small mutated corpus: random shapes never crash and leave the list as it was or filled.
    QRandomGenerator random(81);
    // Usable values are mixed with useless ones, so some replies get through. The fixed seed gives
    // the same replies on each run, so a failure can be repeated.
    const QVariant pieces[] = {QVariant(),
                               0,
                               1,
                               -7,
                               "x",
                               QString(),
                               QVariantList(),
                               QVariantMap(),
                               2.5,
                               true,
                               QByteArray("\xff\x00", 2)};
    // The cast picks the int overload of bounded(); std::size gives a size_t.
    auto piece = [&] { return pieces[random.bounded(int(std::size(pieces)))]; };
    for (int round = 0; round < 300; ++round) {
        // Between none and three options, about two in three of them dictionaries and the rest any
        // piece.
        QVariantList options;
        for (int i = random.bounded(4); i > 0; --i)
            options << (random.bounded(3)
                            ? QVariant(QVariantMap{{"value", piece()}, {"pronunciation", piece()}})
                            : piece());
        // Half the replies name the right kind and about three in four of those carry a list. With
        // the odds for the code and METAINFO below, roughly one reply in five gets as far as
        // having its options read.
        QVariantMap meta{
            {random.bounded(2) ? "Company" : "Other", random.bounded(4) ? QVariant(options) : piece()}};
        handler({{"ERROR_CODE", random.bounded(3) ? QVariant(0) : piece()},
                 {"METAINFO", random.bounded(4) ? QVariant(meta) : piece()}});
    }
    // Runs the queued reloads while the list still exists, so the view model is also rebuilt from
    // what was accepted.
    QCoreApplication::processEvents();
}

TEST_F(IndexLists, RowsAndHeadersShowTheLocalisedTitlesAndOutOfRangeGivesNothing) {
    QVStoreListVC list;
    // Size and exposure come first because the checks below ask the view for its visible items and
    // headers.
    list.resize(320, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setVendorDataSource(
        reply("IndexVendors", {option("Zen"), option(""), option("7days"), option("Zen")}));
    ASSERT_TRUE(waitForReload(list));
    QVHIndexCollectionView& view = *list.collectionView;
    // Section 0 is Z with one row, as the two Zen entries fold into one. Section 1 is the other
    // section with 7days at item 0 and the unnamed entry at item 1.
    ASSERT_EQ(list.numberOfSections(&view), 2);
    EXPECT_EQ(list.numberOfItemsInSection(&view, 0), 1);
    EXPECT_EQ(list.numberOfItemsInSection(&view, 1), 2);
    // The first index past the end and a negative one both count zero items.
    EXPECT_EQ(list.numberOfItemsInSection(&view, 2), 0);
    EXPECT_EQ(list.numberOfItemsInSection(&view, -1), 0);

    QVHIndexItemView* unnamed = view.visibleItem({1, 1});
    ASSERT_NE(unnamed, nullptr);
    // The name stays empty and only the title is replaced, because a search uses the name. Without
    // a localiser the title is the key itself.
    EXPECT_EQ(unnamed->strName, "");
    EXPECT_EQ(unnamed->strTitle, "IDS_IndexData_NoName_Title");
    EXPECT_EQ(unnamed->_textFiled->stringValue(), "IDS_IndexData_NoName_Title");
    auto* other = qobject_cast<QVHIndexHeaderView*>(view.visibleHeader(1));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->sectionTitle->text(), "IDS_IndexView_SectionTitle_Other");
    auto* z = qobject_cast<QVHIndexHeaderView*>(view.visibleHeader(0));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->sectionTitle->text(), "Z");

    // Out of range: an empty item and an empty view.
    QVHIndexItemView* empty = list.itemForRepresentedObjectAt(&view, {5, 0});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->strTitle.isEmpty());
    QWidget* nothing = list.viewForSupplementaryElement(&view, Layout::Kind::sectionHeader, {5, 0});
    ASSERT_NE(nothing, nullptr);
    EXPECT_FALSE(qobject_cast<QVHIndexHeaderView*>(nothing));
    EXPECT_TRUE(nothing->geometry().isEmpty());
    // The direct call leaves the widget to the test, which has to delete it.
    delete nothing;

    // A localiser gives the texts.
    QVStoreListVC localised({[](const QString& k) { return "<" + k + ">"; }, {}});
    localised.resize(320, 400);
    localised.show();
    localised.setVendorDataSource(reply("IndexVendors", {option("")}));
    ASSERT_TRUE(waitForReload(localised));
    // With only an unnamed entry there is no letter section, so the other section is number 0 here
    // rather than 1.
    ASSERT_NE(localised.collectionView->visibleItem({0, 0}), nullptr);
    EXPECT_EQ(localised.collectionView->visibleItem({0, 0})->strTitle, "<IDS_IndexData_NoName_Title>");
}

TEST_F(IndexLists, ChoosingANameSwitchesToTheDocumentListAndSearchesOnce) {
    auto* defaults = qv::Defaults::standard();
    struct Case {
        std::function<std::unique_ptr<QVIndexListVC>()> make;
        QVariantMap reply;
        const char* searchType;
        // The factory of the expected query. Comparing dictionaries spares the test from spelling
        // out the predicate.
        Query (*query)(const QString&, qv::db::TextSearchOptions);
    };
    auto company = [] { return std::unique_ptr<QVIndexListVC>(new Recording<QVCompanyListVC>()); };
    auto person = [] { return std::unique_ptr<QVIndexListVC>(new Recording<QVPerSonNameListVC>()); };
    auto store = [] { return std::unique_ptr<QVIndexListVC>(new Recording<QVStoreListVC>()); };
    // Gives Acme at {0, 0}, Apex at {0, 1} and the unnamed entry at {1, 0}.
    const QVariantList names = {option("Acme"), option("Apex"), option("")};
    const Case cases[] = {
        {company, reply("Company", names), "CompanyName", &Query::queryByCompany},
        {person, reply("FullName", names), "PersonName", &Query::queryByPerson},
        {store, reply("IndexVendors", names), "VendorName", &Query::queryByVendor},
    };
    for (const Case& c : cases) {
        auto list = c.make();
        list->resize(320, 400);
        list->show();
        // The handler is reached through the base class, so one line serves all three lists, whose
        // setters have different names.
        list->replyHandler()(c.reply);
        ASSERT_TRUE(waitForReload(*list));
        QVHIndexCollectionView& view = *list->collectionView;
        // Each start value differs from the one expected after the choice (0 becomes 3, 2 becomes
        // 0, false becomes true), so each check proves a write.
        defaults->setValues(
            {{"currentIndexListModeTagKey", 0}, {"currentSortModeKey", 2}, {"collectBtnIsEnabled", false}});
        std::vector<QVariantMap> tokens;
        const auto token = qv::NotificationCenter::defaultCenter().addObserver(
            "addSearchToken", nullptr, [&](const qv::Notification& n) { tokens.push_back(n.userInfo); });

        // Two rows selected: one token, one search, then no selection.
        view.setSelectionIndexPaths({{0, 0}, {0, 1}});
        // Setting the selection from code does not report a choice, so the test makes the call the
        // view would make.
        list->didSelectItemsAt(&view, view.selectionIndexPaths());
        EXPECT_EQ(defaults->integerValue("currentIndexListModeTagKey"), 3);
        EXPECT_EQ(defaults->integerValue("currentSortModeKey"), 0);
        EXPECT_TRUE(defaults->boolValue("collectBtnIsEnabled"));
        ASSERT_EQ(tokens.size(), 1u);
        // The first selected path decides: Acme is searched for and Apex is ignored.
        EXPECT_EQ(tokens[0], (QVariantMap{{"searchType", c.searchType}, {"searchContent", "Acme"}}));
        EXPECT_TRUE(view.selectionIndexPaths().empty());

        // The unnamed entry searches with the empty text, by a press on its row.
        QVHIndexItemView* unnamed = view.visibleItem({1, 0});
        ASSERT_NE(unnamed, nullptr);
        // A real press, so the view itself has to select the row and report it to the list.
        QTest::mouseClick(unnamed->view(), Qt::LeftButton, {}, QPoint(20, 10));
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[1].value("searchContent"), QVariant(QString()));
        EXPECT_TRUE(view.selectionIndexPaths().empty());
        // The observer refers to the local tokens vector, so it must be gone before that vector
        // is.
        qv::NotificationCenter::defaultCenter().removeObserver(token);

        std::vector<QVariantMap> queries;
        // The list is held as QVIndexListVC and SearchLog is another base of the same object, so
        // the cast goes sideways and has to be dynamic.
        auto* log = dynamic_cast<SearchLog*>(list.get());
        ASSERT_NE(log, nullptr);
        for (const auto& s : log->searches) {
            EXPECT_EQ(s.origin, searchWhereType::sidebar);
            queries.push_back(s.query);
        }
        const auto options = qv::db::TextSearchOptions::defaultValue();
        // Exactly two searches in the order of the choices: one for the selected pair and one for
        // the press.
        EXPECT_EQ(queries, (std::vector<QVariantMap>{c.query("Acme", options).asDictionary(),
                                                     c.query("", options).asDictionary()}))
            << c.searchType;
    }

    // Without a store the defaults and the token still happen, and the selection is emptied.
    Recording<QVCompanyListVC> list;
    list.withStore = false;
    list.resize(320, 400);
    list.show();
    list.setCompanyDataSource(reply("Company", names));
    ASSERT_TRUE(waitForReload(list));
    // The loop above left 3 here; starting from 1 makes the new write visible.
    defaults->setValue("currentIndexListModeTagKey", 1);
    int tokens = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "addSearchToken", nullptr, [&](const qv::Notification&) { ++tokens; });
    list.collectionView->setSelectionIndexPaths({{0, 1}});
    list.didSelectItemsAt(list.collectionView, list.collectionView->selectionIndexPaths());
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(defaults->integerValue("currentIndexListModeTagKey"), 3);
    EXPECT_EQ(tokens, 1);
    EXPECT_TRUE(list.searches.empty());
    // A missing store counts as handled and clears the selection. Only a dispatch that fails keeps
    // it, as the next step shows.
    EXPECT_TRUE(list.collectionView->selectionIndexPaths().empty());

    // A dispatch that throws leaves the selection as it was.
    list.withStore = true;
    list.dispatchFails = true;
    list.collectionView->setSelectionIndexPaths({{0, 0}});
    list.didSelectItemsAt(list.collectionView, list.collectionView->selectionIndexPaths());
    // The first search this list records, since the choice without a store never reached
    // dispatchSearch().
    EXPECT_EQ(list.searches.size(), 1u);
    EXPECT_EQ(list.collectionView->selectionIndexPaths(), (QVIndexPathSet{{0, 0}}));
}

TEST_F(IndexLists, AppearingEmptiesTheMetadataPanelAndTheCompanyListRemovesItsSliceWhenGone) {
    std::vector<QVariantMap> updates;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "MetaViewUpdate", nullptr, [&](const qv::Notification& n) { updates.push_back(n.userInfo); });
    auto list = std::make_unique<QVCompanyListVC>();
    list->show();
    // No events are processed before this, so the update has to be posted directly while the list
    // is made and shown, not queued.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (QVariantMap{{"object", QVariantList()}}));
    EXPECT_EQ(list->keyView(), list->collectionView.data());
    EXPECT_EQ(list->objectName(), "QVHCardCompanyIndexView");
    // The shared store has no reducer of that name here, so it reports failure.
    testing::internal::CaptureStdout();
    // Destroying the list removes the slice. The capture begins just before, so it holds only what
    // the destructor prints.
    list.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to removeReducers!\n");
}

TEST_F(IndexLists, TheViewModelPassesTheTesterAcrossReloadsAndAReloadEmptiesTheSelection) {
    QVPerSonNameListVC list;
    list.resize(320, 200);
    list.show();
    // Stays attached to the model through all the reloads below and aborts at the first
    // inconsistency.
    QAbstractItemModelTester tester(list.viewModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(list.viewModel(), &QAbstractItemModel::modelReset);
    QVariantList many;
    for (int i = 0; i < 60; ++i)
        many << option(QString("Name %1").arg(i, 2, 10, QChar('0')));
    // The padded numbers (Name 00 to Name 59) keep text order and number order the same. These two
    // entries add a kana section and the other section.
    many << option("") << option("あおい");
    list.setPerSonNameDataSource(reply("FullName", many));
    ASSERT_TRUE(reset.wait(10000));
    QVHIndexListModel& model = *list.viewModel();
    // 65 rows: header ア at 0, its name at 1, header N at 2, the names at 3 to 62, the other header
    // at 63 and the unnamed entry at 64. A hiragana name is filed under the katakana header, ahead
    // of the Latin letters.
    EXPECT_EQ(model.rowCount(), 1 + 1 + 60 + 1 + 1 + 1) << "header rows and name rows";
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "ア");
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "N");
    EXPECT_EQ(model.data(model.index(model.rowCount() - 2, 0)).toString(),
              "IDS_IndexView_SectionTitle_Other");
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1, 0)).toString(), "IDS_IndexData_NoName_Title");

    // Scrolled into the middle of the long section: its header is pinned to the top.
    QVHIndexCollectionView& view = *list.collectionView;
    // Sixty rows are far taller than the 200 pixel view, so at this offset the header of section 1
    // would be above the top if it were not pinned.
    view.scrollToY(600);
    QWidget* pinned = view.visibleHeader(1);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(pinned->y(), 0);

    // This path points at Name 03. The next reload leaves a single section with one row, where the
    // path would no longer exist.
    view.setSelectionIndexPaths({{1, 3}});
    list.setPerSonNameDataSource(reply("FullName", {option("Solo")}));
    ASSERT_TRUE(reset.wait(10000));
    // The spy has counted since the start, so this is one reset for each of the two replies.
    EXPECT_EQ(reset.size(), 2);
    EXPECT_TRUE(view.selectionIndexPaths().empty());
    EXPECT_EQ(model.rowCount(), 2);

    // An empty list with code 0 is a success and clears the rows; it is not treated as a reply to
    // ignore.
    list.setPerSonNameDataSource(reply("FullName", {}));
    ASSERT_TRUE(reset.wait(10000));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(IndexLists, AReplyForAListThatIsGoneIsDropped) {
    auto list = std::make_unique<QVCompanyListVC>();
    // A copy of the handler that outlives the list, as a reply still on its way would.
    const auto handler = list->replyHandler();
    handler(reply("Company", {option("Late")}));
    // The list goes while the reload from the first reply is still queued, so the events processed
    // next must not touch it.
    list.reset();
    QCoreApplication::processEvents();
    // And one from another thread after the list is gone.
    std::thread([&] { handler(reply("Company", {option("Later")})); }).join();
    QCoreApplication::processEvents();
    // There is nothing left to inspect: the test passes if neither late reply reaches the
    // destroyed list and crashes.
    SUCCEED();
}

} // namespace
