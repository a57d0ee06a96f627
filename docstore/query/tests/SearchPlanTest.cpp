// Every standard content search reaches its rows through an index: the plan SQLite makes for the
// store's SQL never scans the content table.

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/DataStackManager.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <mutex>

using namespace qv::db;
using QP = QVContentQueryPredicate;

namespace {

// Keeps a statement together with its plan lines so that a failing check can print both.
struct Plan {
    QString sql;
    QStringList lines;
};

// The plans of the content-table statements made while `f` runs.
std::vector<Plan> plansOf(const std::function<void()>& f) {
    // Guards the list in case statements are observed on more than one thread.
    std::mutex m;
    std::vector<Plan> plans;
    DataStackManager::setQueryPlanObserver([&](const QString& sql, const QStringList& lines) {
        // Keeps statements that read the content table under the alias t0, the name scansContents
        // looks for.
        if (!sql.contains(QLatin1String("FROM \"Content\" t0"))) return;
        std::lock_guard lock(m);
        plans.push_back({sql, lines});
    });
    f();
    // The observer refers to the local mutex and list, so it has to be removed before they go out
    // of scope.
    DataStackManager::setQueryPlanObserver({});
    return plans;
}

// SQLite begins a plan line with SCAN when it walks a whole table and with SEARCH when it seeks. A
// complete walk along an index also begins with SCAN and counts as a scan here.
bool scansContents(const Plan& p) {
    for (const auto& l : p.lines)
        if (l.startsWith(QLatin1String("SCAN t0"))) return true;
    return false;
}

} // namespace

TEST(DocStoreSearchPlans, StandardSearchesUseAnIndex) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("plans")) + "/Managed/store.sqlite";
    auto stack = DataStackManager::setUp(path);
    const QDateTime day(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc());
    QString folderID, labelID;
    // The rows are spread so that the searches below have something to find: odd receipts go into
    // the folder and have status 1, those numbered 0, 3 and 6 get the label, and one scan record
    // is shared by all eight.
    stack->performAndWait([&](TransactionContext& t) {
        auto folder = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "Inbox"); });
        auto label = t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Red"); });
        auto scan = t.create<QVScanInfoMO>([&](QVScanInfoMO& i) { i.setValue("createDate", day); });
        for (int i = 0; i < 8; ++i) {
            auto r = t.create<QVReceiptMO>([&](QVReceiptMO& c) {
                c.setValue("modifiedDate", day.addDays(i));
                c.setValue("reserveInteger0", i % 2);
                c.setValue("reserveText0", QString::number(700000000 + i));
                c.setObject("scanInfo", scan);
            });
            if (i % 2) r->setObject("contentFolder", folder);
            if (i % 3 == 0) r->addObject("labels", label);
        }
        t.create<QVDocumentMO>();
    });
    folderID = stack->fetchResults(FetchRequest(QVEntityName::folder)).objects.at(0)->stringObjectID();
    labelID = stack->fetchResults(FetchRequest(QVEntityName::label)).objects.at(0)->stringObjectID();

    QP byModified;
    byModified.addIsInTrash(false);
    byModified.addModifiedDate(DateSearchKind::makeRangeYMD(day, day.addDays(3)));
    const std::vector<std::pair<const char*, QP>> searches = {
        {"folder", QP::queryByFolderID(folderID, "/Inbox")},
        {"label", QP::queryByLabelIDs({{labelID, "Red"}})},
        {"type", QP::queryByDocType(DocType::receipt)},
        {"receipt status", QP::queryByDocTypeStatus(DocTypeStatus::invoice)},
        {"modified-date range", byModified},
        {"scan-date range", QP::queryByHistory(DateSearchKind::makeRangeYMD(day, day.addDays(3)))},
        {"import", QP::queryByImport({"700000001", "700000003"})},
    };
    for (const auto& [name, query] : searches) {
        qint64 found = 0;
        // The query is captured through an initialiser because C++17 does not let a lambda capture
        // a structured binding by name.
        const auto plans = plansOf([&, &query = query] {
            found = qint64(
                stack->mainContext()
                    .fetchObjects(FetchRequest(QVEntityName::content, query.predicateForSearch(stack.get())))
                    .size());
        });
        // A search must find rows, so that its plan belongs to a query that really selects the
        // prepared data.
        EXPECT_GT(found, 0) << name;
        // With no recorded plan the loop below would check nothing and the test would pass without
        // proof.
        ASSERT_FALSE(plans.empty()) << name;
        for (const auto& p : plans)
            EXPECT_FALSE(scansContents(p)) << name << "\n"
                                           << p.sql.toStdString() << "\n"
                                           << p.lines.join("\n").toStdString();
    }

    // The counts of the type list, too.
    for (const auto& p : plansOf([&] { ContextSearches::countGroupByReceiptStatus(stack->mainContext()); }))
        EXPECT_FALSE(scansContents(p)) << p.sql.toStdString() << "\n" << p.lines.join("\n").toStdString();
}
