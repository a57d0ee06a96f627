// The smart groups end to end: the option lists of a real document store, loaded through the
// option-kind creators into the shared store by an in-process engine, reach the sidebar's groups
// as the library changes.
#include "FolderBusStub.h"
#include "SmartGroupTestSupport.h"

#include "../../state/tests/FakeEditBus.h"

#include "dazu/state/OptionKindActions.h"
#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/SearchKinds.h"
#include "QVDBManager/StackSearches.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/TestEnv.h"

#include <QAbstractItemModelTester>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace sidebartest;
using qv::dazu::QVSidebarItemType;

namespace {

// The engine's folder requests: an empty library.
class EmptyLibrary final : public FolderBusStub {
public:
    // The reply is copied into a block on the queue, so it arrives from another thread and the
    // returned request name does not wait for it.
    QString initFolder(MessageHandler reply, CommunicateError) override {
        queue_.async([reply] { reply({{"ERROR_CODE", 0}, {"FOLDERS", QVariantList()}}); });
        return QStringLiteral("init");
    }
    // An empty synchronous block on a serial queue returns only after the replies queued before it
    // have run.
    void drain() {
        queue_.sync([] {});
    }

private:
    qv::SerialQueue queue_{"qv.test.library"};
};

// Noon on a Wednesday, well away from the edges of the day, week, month and year, so a scan one
// hour earlier belongs to all four.
const QDateTime kNow(QDate(2024, 5, 8), QTime(12, 0), QTimeZone::utc());

// Counts whole milliseconds from the start of 2001 in UTC. Integers keep the part below a second
// exact: 549423195055 is 549423195.055 seconds, on 31 May 2018.
QDateTime referenceDate(qint64 millis) {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addMSecs(millis);
}

// Puts a real document store, the shared Redux store and a live sidebar together. Much of what
// SetUp installs is process-wide (calendar, languages, buses, hooks), so whatever is added there
// needs its counterpart in TearDown, or it reaches the tests that run later.
class SmartGroupsFromTheStore : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        {
            // The folder manager is a singleton and keeps the folders of earlier tests. The braces
            // release its lock before the rest of the set-up runs.
            std::lock_guard guard(QVFolderDataManager::shared().lock);
            QVFolderDataManager::shared().clearTables();
            QVFolderDataManager::shared().thisPCFolder->removeValue("subFolders");
        }
        // A selection remembered by an earlier test would otherwise decide which row this sidebar
        // selects first.
        qv::Defaults::standard()->remove("SidebarSelectedItem");
        SearchCalendar calendar;
        calendar.now = [] { return kNow; };
        calendar.timeZone = QTimeZone::utc();
        calendar.locale = QLocale::c();
        // The scan periods are reckoned from this calendar, so it has to be in place before the
        // first option list is searched.
        SearchCalendar::setCurrent(calendar);
        QVOptionKindReducer::setUserLanguages(QStringList{"en-US"});
        stack = DataStackManager::setUp(QString::fromStdString(qv::testing::makeTempDir("library")) +
                                        "/Managed/QuvindraDazu.sqlite");
        setFolderBus(folders);
        QVFolderActionCreator::setHooks({[] {}, [](FolderAlertWindow) {}, {}});
        // The engine answers every option-list load from the store as it is at that moment.
        setEditBus(engine);
        // Requests of other kinds get no answer from here. The lambda uses the fixture's stack
        // when the request comes in, so no request may reach it once the fixture is gone.
        engine->setResponder([this](statetest::FakeEditBus& bus, const statetest::FakeEditBus::Request& r) {
            if (r.kind != QLatin1String("initmeta")) return;
            const QStringList kinds = r.message.value("METAOPTIONTYPE").toStringList();
            const QVariantMap found = OptionSearches::searchOptions(*stack, kinds);
            bus.deliver(r, {{"ERROR_CODE", 0}, {"METAINFOS", found.value("FetchedResultsKey")}});
        });
    }
    void TearDown() override {
        // The tester watches the sidebar's model and therefore goes first. The sidebar follows
        // while the store and both buses still stand, because its destructor unsubscribes from the
        // store.
        tester.reset();
        sidebar.reset();
        engine->drain();
        folders->drain();
        setEditBus(nullptr);
        setFolderBus(nullptr);
        QVFolderActionCreator::setHooks({});
        qv::redux::QVStore::shared()->removeAllReducers();
        // The shared store outlives the test. Waiting behind the work on its queue, and then
        // running the posted events, keeps late updates out of the next test.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        QCoreApplication::processEvents();
        SearchCalendar::resetToSystem();
        QVOptionKindReducer::setUserLanguages(std::nullopt);
    }

    void open() {
        // The hook that answers true switches on the split of receipts and invoices; without it
        // the receipt type is built like any other.
        sidebar = std::make_unique<SmartSidebar>(
            QVHSidebarViewCtl::Environment{marked, [] { return true; }, {}, {}});
        // Attached before the view loads, so that the very first fill of the model is checked too;
        // a broken model rule ends the run at once.
        tester = std::make_unique<QAbstractItemModelTester>(
            sidebar->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        sidebar->load();
        sidebar->slidebarView()->setAnimated(false);
    }
    // The library changed: the four lists are loaded again, as the engine's change notices make
    // the application do.
    void reload() {
        // Only dispatches: the lists come back later through the engine and the store, so callers
        // have to wait for the rows they expect.
        qv::redux::QVStore::shared()->dispatch(
            QVOptionKindActionCreator::loadInitState({"Label", "History", "DocType", "ImportHistory"}));
    }
    // The edit is finished before the lists are asked for; the other way round the engine could
    // answer from the old contents. Because the call waits, edits may capture local variables by
    // reference.
    void change(const std::function<void(TransactionContext&)>& edit) {
        stack->performAndWait(edit);
        reload();
    }

    SidebarModel& model() { return *sidebar->model(); }
    // Top-level rows used below are 4 for document types, 5 for tags, 7 for scan history and 8 for
    // imports. Row 8 exists only while the library has an import.
    QStringList rows(int top) { return childNames(model(), model().index(top, 0)); }
    QList<int> kinds(const QModelIndex& parent) { return childKinds(model(), parent); }
    // Gives an invalid index when no row is selected and also when several are.
    QModelIndex selected() {
        const QModelIndexList list = sidebar->slidebarView()->selectionModel()->selectedRows();
        return list.size() == 1 ? list.first() : QModelIndex();
    }

    // Members are destroyed in reverse order, so tester, sidebar and stack would go in the same
    // order as in TearDown even without it.
    std::unique_ptr<DataStackManager> stack;
    std::shared_ptr<EmptyLibrary> folders = std::make_shared<EmptyLibrary>();
    std::shared_ptr<statetest::FakeEditBus> engine = std::make_shared<statetest::FakeEditBus>();
    std::unique_ptr<SmartSidebar> sidebar;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// One continuous story: every step starts from the library and the selection the step before left
// behind, so steps cannot be moved or dropped singly.
TEST_F(SmartGroupsFromTheStore, TheGroupsFollowTheLibrary) {
    // Tags on contents in and out of the trash, contents scanned two years ago, one import and one
    // receipt that is not an invoice.
    stack->performAndWait([&](TransactionContext& t) {
        auto label = [&](const char* name) {
            return t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("name", name); });
        };
        auto tagOne = label("Tag 1");
        auto tagTwo = label("tag 2");
        auto tagTen = label("Tag 10");
        auto thrown = label("Thrown");
        const auto longAgo = t.create<QVScanInfoMO>([](QVScanInfoMO& s) {
            s.setValue("createDate", QDateTime(QDate(2022, 1, 1), QTime(9, 0), QTimeZone::utc()));
        });
        // All these documents share the one scan of 2022, so none of them adds a more recent
        // period.
        auto document = [&](const std::vector<std::shared_ptr<QVLabelMO>>& tags, bool trashed) {
            return t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                for (const auto& l : tags)
                    d.addObject("labels", l);
                d.setObject("scanInfo", longAgo);
                d.setValue("isInTrash", trashed);
            });
        };
        document({tagOne}, false);
        document({tagTwo, tagTen}, false);
        // Decides two tags: "Thrown" has its only content in the trash and is left out, while "tag
        // 2" has two contents with one in the trash and stays.
        document({thrown, tagTwo}, true);
        auto imported = t.create<QVPhotoMO>();
        ContentProperties::setImportDate(*imported, referenceDate(549423000000));
        t.create<QVReceiptMO>();
    });
    // Object ids are read once they are saved.
    const auto [tagOneID, receiptID] = stack->performAndWait([](TransactionContext& t) {
        QString tag;
        for (const auto& l : t.fetchObjects<QVLabelMO>(FetchRequest::forClass<QVLabelMO>()))
            if (l->stringValue("name") == QLatin1String("Tag 1")) tag = l->stringObjectID();
        const auto receipts = t.fetchObjects<QVReceiptMO>(FetchRequest::forClass<QVReceiptMO>());
        return std::pair{tag, receipts.empty() ? QString() : receipts.front()->stringObjectID()};
    });

    open();
    reload();
    // Eight groups always stand and the import group makes nine. Waiting for the tags alone could
    // let the checks run before the import list has arrived.
    ASSERT_TRUE(waitFor([&] { return rows(5).size() == 3 && sidebar->vm.sidebarTree.size() == 9; }))
        << rows(5).join(",").toStdString();
    EXPECT_EQ(rows(5), (QStringList{"Tag 1", "tag 2", "Tag 10"}));
    // Periods without scans have no row, and 1 January 2022 lies before the current year.
    EXPECT_EQ(rows(7), QStringList{"T:IDS_SidebarItem_Name_LongAgo"});
    EXPECT_EQ(kinds(model().index(4, 0)), (QList<int>{18, 22, 26}));
    // 1 means receipts only, 2 invoices only and 3 both. Here there is one receipt and no invoice,
    // which gives the children 23 and 25 but not 24.
    EXPECT_EQ(sidebar->_iReceiptshowType, 1);
    EXPECT_EQ(kinds(model().index(1, 0, model().index(4, 0))), (QList<int>{23, 25}));
    EXPECT_EQ(model().rowCount(model().index(8, 0)), 1);
    EXPECT_FALSE(selected().isValid()); // the first load selects no import

    // All contents of the selected tag go to the trash: the tag leaves, the tags group is chosen.
    sidebar->slidebarView()->expand(model().index(5, 0));
    sidebar->slidebarView()->selectionModel()->setCurrentIndex(model().index(0, 0, model().index(5, 0)),
                                                               QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    // Set after the row is made current, since selecting a row updates the remembered item itself.
    sidebar->preSelectedItem =
        QVariantMap{{"SelectedItemType", 30}, {"SelectedItemName", "Tag 1"}, {"SelectedItemObjID", tagOneID}};
    change([&](TransactionContext& t) {
        // "Tag 1" has a single content, so trashing it leaves the tag none outside the trash and
        // its row disappears.
        for (const auto& c : t.fetchExistingObject<QVLabelMO>(tagOneID)->objects("contents"))
            c->setValue("isInTrash", true);
    });
    ASSERT_TRUE(waitFor([&] { return rows(5).size() == 2; }));
    EXPECT_EQ(rows(5), (QStringList{"tag 2", "Tag 10"}));
    EXPECT_EQ(sidebar->preSelectedItem->value("SelectedItemType"), 16);
    EXPECT_TRUE(sidebar->_changeToSelectItemInfo.isEmpty());

    // A scan now fills every period up to this year; a remembered Today is kept.
    sidebar->preSelectedItem = QVariantMap{{"SelectedItemType", 27},
                                           {"SelectedItemName", QString()},
                                           {"SelectedItemObjID", "SidebarItemID_Today"}};
    // 11:00 on the same day counts for today, this week, this month and this year at once, which
    // takes the group from one row to eight.
    change([&](TransactionContext& t) {
        const auto now =
            t.create<QVScanInfoMO>([](QVScanInfoMO& s) { s.setValue("createDate", kNow.addSecs(-3600)); });
        t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setObject("scanInfo", now); });
    });
    ASSERT_TRUE(waitFor([&] { return rows(7).size() == 8; })) << rows(7).join(",").toStdString();
    EXPECT_EQ(rows(7).first(), "T:IDS_SidebarItem_Name_RecentlyScan");
    EXPECT_EQ(rows(7).at(1), "T:IDS_SidebarItem_Name_Today");
    EXPECT_EQ(sidebar->preSelectedItem->value("SelectedItemObjID"), "SidebarItemID_Today");
    // The recorded calls are not cleared between steps, so only the presence of this one is
    // checked.
    EXPECT_TRUE(sidebar->calls.contains("select:27:SidebarItemID_Today"));

    // Two imports within one second: each its own entry, the newest shown; the identifier's text
    // finds exactly its import in the store.
    const QList<qint64> imports{549423195055, 549423195555};
    // The two times, 549423195.055 and 549423195.555, differ only below the second. Each import is
    // loaded on its own, so that each is the newest once.
    for (int i = 0; i < imports.size(); ++i) {
        change([&](TransactionContext& t) {
            auto photo = t.create<QVPhotoMO>();
            ContentProperties::setImportDate(*photo, referenceDate(imports[i]));
        });
        // One import was there from the start, so the passes expect 2 and then 3 entries.
        ASSERT_TRUE(waitFor([&] { return model().rowCount(model().index(8, 0)) == 2 + i; }));
        const QModelIndex newest = model().index(0, 0, model().index(8, 0));
        EXPECT_EQ(selected(), newest);
        const QString id = newest.data(SidebarModel::ObjectIdRole).toString();
        ASSERT_TRUE(id.startsWith("ImHistoryID_"));
        // Drops the 12 characters of "ImHistoryID_" and leaves the time as text, such as
        // 549423195.055. On the second pass both imports exist, so a text without its fraction
        // could not single out one.
        const auto query = QVContentQueryPredicate::queryByImport({id.mid(12)});
        const qint64 found = stack->mainContext().fetchCount(
            FetchRequest(QVEntityName::content, query.predicateForSearch(stack.get())));
        EXPECT_EQ(found, 1) << id.toStdString();
    }
    // The shown text stops at the second, so these two rows read alike and only their object IDs
    // tell them apart.
    EXPECT_EQ(rows(8).at(0), rows(8).at(1));
    EXPECT_NE(model().index(0, 0, model().index(8, 0)).data(SidebarModel::ObjectIdRole),
              model().index(1, 0, model().index(8, 0)).data(SidebarModel::ObjectIdRole));

    // The receipt becomes an invoice: invoices only, and a remembered receipts row moves to them.
    sidebar->preSelectedItem = QVariantMap{
        {"SelectedItemType", 23}, {"SelectedItemName", QString()}, {"SelectedItemObjID", QString()}};
    change([&](TransactionContext& t) {
        // This value is what makes the receipt count as an invoice. With one receipt and one
        // invoice the show type goes from 1 to 2.
        t.fetchExistingObject<QVReceiptMO>(receiptID)->setValue("reserveInteger0", 1);
    });
    ASSERT_TRUE(waitFor([&] { return sidebar->_iReceiptshowType == 2; }));
    EXPECT_EQ(kinds(model().index(1, 0, model().index(4, 0))), (QList<int>{24, 25}));
    // Row 23 no longer exists, so the remembered selection has to move to 24 rather than point at
    // a missing row.
    EXPECT_EQ(sidebar->preSelectedItem->value("SelectedItemType"), 24);
}

} // namespace
