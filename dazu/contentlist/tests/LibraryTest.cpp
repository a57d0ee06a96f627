// The content area over a real library: the engine is a scripted peer that answers the content
// searches of the real bus client from the fixture's store, index first and then the details;
// switching lists and searching show exactly the store's contents. In the second run the real
// engine serves the same library in place of the scripted peer.
#include "ContentAreaSupport.h"
#include "HeadlessCommands.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/contentlist/QVHDetailList.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/state/SmallSlices.h"

#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

#include <gtest/gtest.h>

using namespace contentarea;
namespace K = FileListDefaultsKey;
using qv::testing::LibraryContent;
using qv::testing::LibraryFixture;

namespace {

QApplication* const kApp = app();

QStringList contentIdsOf(const QVariantList& records) {
    QStringList ids;
    for (const QVariant& r : records)
        ids << r.toMap().value("contentId").toString();
    ids.sort();
    return ids;
}

QVariantList lastOf(const QVHStandInDetailList& detail) {
    return detail.calls.isEmpty() ? QVariantList() : detail.calls.last().contents;
}

QStringList ids(const QVariantList& records) {
    QStringList out;
    for (const QVariant& r : records)
        out << r.toMap().value("objectId").toString();
    return out;
}

QStringList sorted(QStringList ids) {
    ids.sort();
    return ids;
}

// Each shown record names what the store holds for that content.
void expectRecordsOfTheStore(const LibraryFixture& library, const QVariantList& records) {
    for (const QVariant& v : records) {
        const QVariantMap r = v.toMap();
        const auto made = library.byContentId(r.value("contentId").toString());
        ASSERT_TRUE(made) << r.value("title").toString().toStdString();
        EXPECT_EQ(r.value("objectId").toString(), made->objectId);
        EXPECT_EQ(r.value("title").toString(), made->title);
        EXPECT_EQ(r.value("fullPath").toString(), made->fullPath);
        EXPECT_EQ(r.value("thumbnail").toString(), made->thumbnail);
        EXPECT_EQ(r.value("isFavorite").toBool(), made->favorite);
        // The real engine takes up at its start the recognition the library left under way: the
        // status moves on while the list is read, so only the scripted run can compare it.
        if (!qv::testing::realEngineRun())
            EXPECT_EQ(r.value("processStatus").toLongLong(), made->processStatus);
    }
}

class ContentAreaLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        clearDefaults();
        QString error;
        // The real engine serves the store of the suite's support folder: the library is made there.
        const QString root = qv::testing::realEngineRun()
                                 ? QString::fromStdString(qv::paths::suiteSupportDir())
                                 : QString::fromStdString(qv::testing::makeTempDir("library"));
        library = LibraryFixture::make(root, &error);
        ASSERT_TRUE(library) << error.toStdString();
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        if (qv::testing::realEngineRun()) {
            realEngine = std::make_unique<qv::testing::RealEngine>();
            ASSERT_TRUE(realEngine->serving());
            ASSERT_TRUE(qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()}));
            return;
        }
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& rule :
             engineRules() +
                 QStringList{"ACTION_FILE_SEARCH search " + library->storePath(), "ACTION_FILE_SEARCH reply"})
            args << "--on" << rule;
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
        auto store = qv::redux::QVStore::shared();
        ASSERT_TRUE(store->replaceReducers({QVHErrorReducer::reducer()}));
    }
    // Rules the engine runs before it answers a search.
    virtual QStringList engineRules() const { return {}; }
    // The scripted engine again, its searches answered as before and `more` rules run first.
    void restartEngine(const QStringList& more) {
        engine.reset();
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& rule :
             more + engineRules() +
                 QStringList{"ACTION_FILE_SEARCH search " + library->storePath(), "ACTION_FILE_SEARCH reply"})
            args << "--on" << rule;
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
    }
    void TearDown() override {
        area.reset();
        engine.reset();
        realEngine.reset();
        clearDefaults();
    }
    // The area with the real search and cancel; the stored search is the one searched last.
    void load(int viewMode, ContentListFactories lists = standInListFactories()) {
        defaults()->setValue(K::isQcloud, false);
        defaults()->setValue(K::currentIndexListModeTagKey, 3);
        defaults()->setValue(K::currentViewModeTag, viewMode);
        QVHFileListViewCtl::Services s = rec.services(true);
        const QVHFileListViewCtl::Services real = QVHFileListViewCtl::defaultServices();
        s.searchFiles = [this, real](const QVHSearchDataModel& search, searchWhereType where) {
            rec.search = QVHSearchDataModel{search.queryPredicate, where};
            real.searchFiles(search, where);
        };
        s.cancelSearch = real.cancelSearch;
        area = std::make_unique<QVHFileListViewCtl>(s, std::move(lists));
        area->resize(600, 400);
        area->loadViewIfNeeded();
        ASSERT_TRUE(waitUntil(
            [] { return qv::redux::QVStore::SharedStoreInfo::installedReducerKeys().contains("Files"); }));
    }
    void search(const qv::db::QVContentQueryPredicate& query) {
        rec.search = QVHSearchDataModel{query, searchWhereType::sidebar};
        qv::redux::QVStore::shared()->dispatch(
            QVFileActionCreator::searchFiles(query, searchWhereType::sidebar));
    }
    // What happened, for a failure's message.
    std::string story() {
        QStringList lines;
        for (const QVariant& r : engine ? engine->records() : QVariantList()) {
            const auto q = qv::db::QVContentQueryPredicate::fromDictionary(r.toMap().value("SEARCH").toMap());
            lines << r.toMap().value("ACTION").toString() +
                         (q && q->includesInfoOfSubEntity ? " details" : " index");
        }
        for (const QVariantList& pushed : summaryOf(*area)->dataSources)
            lines << QStringLiteral("summary got %1").arg(pushed.size());
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        if (auto files = sliceAs<QVFilesModel>(*qv::redux::QVStore::shared()->currentState(), "Files"))
            lines << QStringLiteral("Files holds %1, fetching %2")
                         .arg(files->filesModel.size())
                         .arg(files->isfetching);
        return lines.join(u'\n').toStdString();
    }
    // The content searches the scripted engine was asked, as queries (the real one keeps no record).
    std::vector<qv::db::QVContentQueryPredicate> asked() {
        std::vector<qv::db::QVContentQueryPredicate> out;
        for (const QVariant& r : engine ? engine->records() : QVariantList())
            if (r.toMap().value("ACTION") == "ACTION_FILE_SEARCH")
                if (auto q =
                        qv::db::QVContentQueryPredicate::fromDictionary(r.toMap().value("SEARCH").toMap()))
                    out.push_back(*q);
        return out;
    }

    std::unique_ptr<LibraryFixture> library;
    std::unique_ptr<qv::testing::BusPeer> engine;
    std::unique_ptr<qv::testing::RealEngine> realEngine;
    Recorder rec;
    std::unique_ptr<QVHFileListViewCtl> area;
};

TEST_F(ContentAreaLibrary, SwitchingListsAndSearchingShowExactlyTheStoresContents) {
    load(0);
    const QStringList everything = library->listedContentIds();
    ASSERT_EQ(everything.size(), 8);
    auto* summary = summaryOf(*area);

    // The summary: the index of the whole library, then the details of its contents.
    search(qv::db::QVContentQueryPredicate::queryAllContents(false));
    ASSERT_TRUE(waitUntil(
        [&] {
            return !summary->dataSources.isEmpty() && contentIdsOf(summary->dataSources.last()) == everything;
        },
        30000))
        << story();
    expectRecordsOfTheStore(*library, summary->dataSources.last());
    if (!realEngine) {
        const auto queries = asked();
        ASSERT_GE(queries.size(), 2u);
        EXPECT_FALSE(queries.front().includesInfoOfSubEntity); // the index
        EXPECT_TRUE(queries.back().includesInfoOfSubEntity);   // a batch of details
    }

    // The detail list runs the stored search again, straight for the details.
    defaults()->setValue(K::currentViewModeTag, 1);
    auto* detail = detailOf(*area);
    ASSERT_TRUE(waitUntil([&] { return contentIdsOf(lastOf(*detail)) == everything; }, 30000));
    expectRecordsOfTheStore(*library, lastOf(*detail));
    EXPECT_EQ(rec.search->whereType, searchWhereType::toolbarmodechange);
    if (!realEngine) EXPECT_TRUE(asked().back().includesInfoOfSubEntity);

    // A narrower search: the receipts, and nothing else, of the store.
    QStringList receipts;
    for (const LibraryContent& c : library->listed())
        if (c.docType == 4) receipts << c.contentId;
    ASSERT_EQ(receipts.size(), 2);
    search(qv::db::QVContentQueryPredicate::queryByDocType(qv::db::searchdomain::DocType::receipt));
    ASSERT_TRUE(waitUntil([&] { return contentIdsOf(lastOf(*detail)) == sorted(receipts); }, 30000));
    expectRecordsOfTheStore(*library, lastOf(*detail));

    // Back to the thumbnails with the receipts' search in force.
    defaults()->setValue(K::currentViewModeTag, 2);
    auto* thumbnails = thumbnailsOf(*area);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !thumbnails->dataSources.isEmpty() &&
                   contentIdsOf(thumbnails->dataSources.last()) == sorted(receipts);
        },
        30000));
}

// The detail list over the library through the Files slice, as a table of searches: each content in
// the section of its kind and no other, only the sections with contents shown, the blank list for
// nothing found with the stored selection left; a stored selection over two sections keeps the first
// section's, and a search without one selects the first row of the first section.
TEST_F(ContentAreaLibrary, TheDetailListSplitsTheLibrarysContentsIntoTheirSections) {
    ContentListFactories lists = standInListFactories();
    lists.detail = contentListFactories().detail;
    load(1, lists);
    auto* host = dynamic_cast<ListViewController*>(area->FLctr());
    ASSERT_TRUE(host);
    host->view()->resize(600, 400);
    const auto idOf = [&](const char* title) {
        for (const LibraryContent& c : library->contents())
            if (c.title == QLatin1String(title)) return c.objectId;
        ADD_FAILURE() << title;
        return QString();
    };
    const auto store = [](const QStringList& ids) {
        defaults()->setValue("SelectedContens", ids);
        QVHSelectionDefaults::shared().storedElsewhere("SelectedContens");
    };
    using Q = qv::db::QVContentQueryPredicate;
    struct Case {
        const char* name;
        Q query;
        QStringList stored;
        std::array<int, 4> rows; // documents, cards, receipts, photos; -1: the section hidden
        QStringList storedAfter;
    };
    const QString garden = idOf("Garden in March"), card = idOf("Card of a supplier"),
                  bakery = idOf("Bakery"), draft = idOf("Old draft in the trash");
    const Case cases[] = {
        {"everything, selected over two sections",
         Q::queryAllContents(false),
         {garden, card},
         {2, 2, 2, 2},
         {card}},
        {"the receipts, nothing selected",
         Q::queryByDocType(qv::db::searchdomain::DocType::receipt),
         {},
         {-1, -1, 2, -1},
         {}},
        {"the trash, nothing selected", Q::queryAllContents(true), {}, {1, -1, -1, -1}, {draft}},
        {"nothing found", Q::queryByContentIDs({"no-such-content"}), {bakery}, {-1, -1, -1, -1}, {bakery}},
    };
    constexpr std::array<int, 4> kNone{-1, -1, -1, -1}, kReceiptsOnly{-1, -1, 2, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        search(c.query);
        const auto shown = [&] {
            std::array<int, 4> rows{};
            for (size_t k = 0; k < kDetailSectionOrder.size(); ++k) {
                BaseListViewTableController* section = host->section(kDetailSectionOrder[k]);
                rows[k] = section->header()->isHidden() ? -1 : section->rowCount();
            }
            return rows;
        };
        ASSERT_TRUE(waitUntil([&] { return shown() == c.rows; }, 30000)) << story();
        EXPECT_EQ(host->blankView()->isHidden(), c.rows != kNone);
        // The receipts' search selects its first row, whichever it is.
        QStringList after = c.storedAfter;
        if (c.rows == kReceiptsOnly)
            after = {ids(host->section(QVHDetailTableKind::receipt)->arrangedObjects()).value(0)};
        EXPECT_TRUE(
            waitUntil([&] { return QVHSelectionDefaults::shared().ids("SelectedContens") == after; }, 30000))
            << QVHSelectionDefaults::shared().ids("SelectedContens").join(',').toStdString();
        if (BaseListViewTableController* selected = host->hasSelContentsVC())
            EXPECT_EQ(ids(selected->tableView()->getSelectedFiles()), after);
        else
            EXPECT_TRUE(c.rows == kNone);
    }
}

// The detail list's star and data-sync button, whole rounds with the scripted engine: the press
// dispatches the change, the engine's answer (the content changed as the store would keep it) goes
// through the Files slice to the list, which fills that row again; the selection stays.
TEST_F(ContentAreaLibrary, TheDetailListsRowButtonsRoundThroughTheEngineAndTheFilesSlice) {
    if (realEngine) GTEST_SKIP() << "the scripted engine's answer is the test's own";
    // The contents' recognition done: a content in processing takes no favourite.
    ASSERT_EQ(QProcess::execute("sqlite3",
                                {library->storePath(), "UPDATE Content SET processStatus = 2147745792;"}),
              0);
    ContentListFactories lists = standInListFactories();
    lists.detail = contentListFactories().detail;
    load(1, lists);
    auto* host = dynamic_cast<ListViewController*>(area->FLctr());
    ASSERT_TRUE(host);
    host->view()->resize(600, 400);
    search(qv::db::QVContentQueryPredicate::queryAllContents(false));
    BaseListViewTableController* docs = host->section(QVHDetailTableKind::document);
    ASSERT_TRUE(waitUntil([&] { return docs->rowCount() == 2; }, 30000)) << story();
    std::optional<LibraryContent> chosen, other;
    for (const LibraryContent& c : library->listed())
        if (c.docType == 1 && !c.inTrash) (c.favorite ? other : chosen) = c;
    ASSERT_TRUE(chosen && other);
    const auto shownRecord = [&](const QString& id) {
        const QList<int> rows = docs->itemIndexes({id});
        return rows.isEmpty() ? QVariantMap() : docs->arrangedObjects().value(rows.first()).toMap();
    };
    // The engine answers with the content as the store keeps it after the change.
    QVariantMap changed = shownRecord(chosen->objectId);
    ASSERT_FALSE(changed.isEmpty());
    changed.insert("isFavorite", true);
    const QString answer = QString::fromStdString(qv::testing::makeTempDir("favourite")) + "/files.plist";
    ASSERT_TRUE(qv::plist::writePlist(
        answer,
        QVariantList{QVariantMap{{"Content", QVariantMap{{"inserted", QVariantList()},
                                                         {"updated", QVariantList{changed}},
                                                         {"deleted", QVariantList()}}}}},
        qv::plist::Format::Xml));
    ASSERT_NO_FATAL_FAILURE(
        restartEngine({"ACTION_FILE_FAVORITE set ERROR_CODE 0",
                       "ACTION_FILE_FAVORITE setfile FILES " + answer, "ACTION_FILE_FAVORITE sessionreply"}));
    host->selecteFilesAndScrollToSelectedFile({other->objectId});
    ASSERT_EQ(ids(docs->tableView()->getSelectedFiles()), QStringList{other->objectId});

    docs->cellButtonPressed(chosen->objectId, cardactionType::favorite, true);
    EXPECT_EQ(docs->_favoriteoid, QStringList{chosen->objectId});
    ASSERT_TRUE(waitUntil([&] { return shownRecord(chosen->objectId).value("isFavorite").toBool(); }, 30000))
        << story();
    const QList<QVariantMap> sent = engine->records("ACTION_FILE_FAVORITE");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("FILEIDS").toStringList(), QStringList{chosen->objectId});
    EXPECT_EQ(sent[0].value("FAVORITE"), QVariant(true));
    // The row was filled again once, the others kept; the selection stayed.
    EXPECT_TRUE(docs->_favoriteoid.isEmpty());
    EXPECT_TRUE(shownRecord(other->objectId).value("isFavorite").toBool());
    EXPECT_EQ(docs->rowCount(), 2);
    EXPECT_EQ(ids(docs->tableView()->getSelectedFiles()), QStringList{other->objectId});

    // The data-sync button the same way: the engine's answer marks the content as being sent.
    QVariantMap sending = shownRecord(chosen->objectId);
    sending.insert(QLatin1String(qv::db::ItemKey::Text::dataSyncStatusKey), 1);
    const QString syncAnswer = QFileInfo(answer).absolutePath() + "/sync.plist";
    ASSERT_TRUE(qv::plist::writePlist(
        syncAnswer, QVariantList{QVariantMap{{"Content", QVariantMap{{"updated", QVariantList{sending}}}}}},
        qv::plist::Format::Xml));
    ASSERT_NO_FATAL_FAILURE(restartEngine({"ACTION_FILE_DATASYNC set ERROR_CODE 0",
                                           "ACTION_FILE_DATASYNC setfile FILES " + syncAnswer,
                                           "ACTION_FILE_DATASYNC sessionreply"}));
    {
        const qv::dazu::HeadlessCommands headless;
        docs->cellButtonPressed(chosen->objectId, cardactionType::sync, true);
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return shownRecord(chosen->objectId)
                       .value(QLatin1String(qv::db::ItemKey::Text::dataSyncStatusKey)) == QVariant(1);
        },
        30000))
        << story();
    ASSERT_EQ(engine->records("ACTION_FILE_DATASYNC").size(), 1);
    EXPECT_EQ(engine->records("ACTION_FILE_DATASYNC")[0].value("FILEIDS").toStringList(),
              QStringList{chosen->objectId});
    EXPECT_EQ(engine->records("ACTION_FILE_DATASYNC")[0].value("DATASYNC"), QVariant(true));
    EXPECT_EQ(ids(docs->tableView()->getSelectedFiles()), QStringList{other->objectId});
}

// The detail list's row menus, whole rounds with the scripted engine: Delete sends the row's content
// to the trash and the engine's answer (the content now in the trash) takes its row away; in the
// trash, Put Back sends it back and the answer empties the trash's list.
TEST_F(ContentAreaLibrary, TheDetailListsRowMenusRoundThroughTheEngineAndTheFilesSlice) {
    if (realEngine) GTEST_SKIP() << "the scripted engine's answer is the test's own";
    ContentListFactories lists = standInListFactories();
    lists.detail = contentListFactories().detail;
    load(1, lists);
    auto* host = dynamic_cast<ListViewController*>(area->FLctr());
    ASSERT_TRUE(host);
    host->view()->resize(600, 400);
    host->view()->show();
    BaseListViewTableController* docs = host->section(QVHDetailTableKind::document);
    QVHFileListTableView* t = docs->tableView();
    const auto shownRecord = [&](const QString& id) {
        const QList<int> rows = docs->itemIndexes({id});
        return rows.isEmpty() ? QVariantMap() : docs->arrangedObjects().value(rows.first()).toMap();
    };
    // The engine's answer: the content as the store keeps it after the change.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("rowmenus"));
    const auto answerWith = [&](const char* action, QVariantMap content, bool inTrash) {
        content.insert("isInTrash", inTrash);
        const QString file = folder + u'/' + QLatin1String(action) + ".plist";
        EXPECT_TRUE(qv::plist::writePlist(
            file, QVariantList{QVariantMap{{"Content", QVariantMap{{"updated", QVariantList{content}}}}}},
            qv::plist::Format::Xml));
        const QString a = QLatin1String(action);
        restartEngine({a + " set ERROR_CODE 0", a + " setfile FILES " + file, a + " sessionreply"});
    };
    const auto menuAt = [&](const QString& id) {
        return t->menuFor(t->visualRect(t->model()->index(docs->itemIndexes({id}).value(0), 0)).center());
    };

    defaults()->setValue("SidebarSelectedItem", QVariantMap{{"SelectedItemType", 2}});
    search(qv::db::QVContentQueryPredicate::queryAllContents(false));
    ASSERT_TRUE(waitUntil([&] { return docs->rowCount() == 2; }, 30000)) << story();
    const QString chosen = ids(docs->arrangedObjects()).value(0);
    ASSERT_NO_FATAL_FAILURE(answerWith("ACTION_FILE_REMOVE", shownRecord(chosen), true));
    QMenu* menu = menuAt(chosen);
    ASSERT_TRUE(menu);
    QAction* remove = qv::appkit::actionWithTag(menu, 7);
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->trigger();
    ASSERT_TRUE(waitUntil([&] { return docs->rowCount() == 1; }, 30000)) << story();
    EXPECT_TRUE(docs->itemIndexes({chosen}).isEmpty());
    ASSERT_EQ(engine->records("ACTION_FILE_REMOVE").size(), 1);
    EXPECT_EQ(engine->records("ACTION_FILE_REMOVE")[0].value("FILEIDS").toStringList(), QStringList{chosen});

    defaults()->setValue("SidebarSelectedItem", QVariantMap{{"SelectedItemType", 12}});
    search(qv::db::QVContentQueryPredicate::queryAllContents(true));
    QString trashed;
    for (const LibraryContent& c : library->contents())
        if (c.inTrash) trashed = c.objectId;
    ASSERT_FALSE(trashed.isEmpty());
    ASSERT_TRUE(
        waitUntil([&] { return docs->rowCount() == 1 && !docs->itemIndexes({trashed}).isEmpty(); }, 30000))
        << story();
    ASSERT_NO_FATAL_FAILURE(answerWith("ACTION_TRASH_RETURN", shownRecord(trashed), false));
    menu = menuAt(trashed);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return docs->rowCount() == 0; }, 30000)) << story();
    EXPECT_FALSE(host->blankView()->isHidden());
    ASSERT_EQ(engine->records("ACTION_TRASH_RETURN").size(), 1);
    EXPECT_EQ(engine->records("ACTION_TRASH_RETURN")[0].value("FILEIDS").toStringList(),
              QStringList{trashed});
}

// An engine that holds its answers until the test lets it go on, so that the first search still
// runs when the second one starts however slow the machine: a search started while another runs
// cancels that one, and the newest list is the one shown.
class ContentAreaSlowLibrary : public ContentAreaLibrary {
protected:
    QStringList engineRules() const override { return {"ACTION_FILE_SEARCH await " + gate}; }
    void letTheEngineAnswer() {
        QFile open(gate);
        ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    }
    const QString gate = QString::fromStdString(qv::testing::makeTempDir("engine-gate")) + "/answer";
};

TEST_F(ContentAreaSlowLibrary, ANewSearchCancelsTheRunningOneAndTheNewestListWins) {
    if (realEngine) GTEST_SKIP() << "the real engine cannot be held before it answers";
    load(1);
    search(qv::db::QVContentQueryPredicate::queryAllContents(false));
    QString first;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QVariant& r : engine->records())
                if (r.toMap().value("ACTION") == "ACTION_FILE_SEARCH")
                    first = r.toMap().value("SESSIONID").toString();
            return !first.isEmpty();
        },
        60000));
    QStringList receipts;
    for (const LibraryContent& c : library->listed())
        if (c.docType == 4) receipts << c.contentId;
    search(qv::db::QVContentQueryPredicate::queryByDocType(qv::db::searchdomain::DocType::receipt));
    // The first search's stop is asked before anything of its answer can arrive.
    letTheEngineAnswer();

    // The engine is told to stop the first search.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QVariant& r : engine->records())
                if (r.toMap().value("ACTION") == "ACTION_CONFIRM_CANCEL" &&
                    r.toMap().value("SESSIONID") == first)
                    return true;
            return false;
        },
        60000))
        << story();
    // The engine answers in order: the first search's late answer came and went before the
    // receipts arrive, and the list shows only these.
    auto* detail = detailOf(*area);
    ASSERT_TRUE(waitUntil([&] { return contentIdsOf(lastOf(*detail)) == sorted(receipts); }, 60000))
        << story();
    settle();
    EXPECT_EQ(contentIdsOf(lastOf(*detail)), sorted(receipts));
    for (const auto& call : detail->calls)
        EXPECT_NE(contentIdsOf(call.contents), library->listedContentIds())
            << "the cancelled search was shown";
}

} // namespace
