// The document store against plain SQLite on the same store file: inserting contents, and the
// standard content searches over 100,000 contents. The peer is hand-written SQL that finds the
// same rows through the sqlite3 C API and reads every column of them, as the store does when it
// loads objects. Each search runs on a fresh reading context (a user's first search) and on the
// stack's main context (objects cached from earlier searches).
//
// Every comparison runs ours and the peer alternately (the order swapped each repetition) and
// prints one line: name, our median, the peer's median (with the range of the repetitions), the
// ratio ours / peer and what it means. Before the figures each search prints the plan SQLite made
// for the store's statement and for the peer's.
//
// docstore_bench [repetitions]   (default 7, at least 5)

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv::db;
using QP = QVContentQueryPredicate;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kContents = 100000;
const QDateTime kStart(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());

// The store keeps dates as seconds since the start of 2001 in UTC, and the peer has to bind the
// same numbers. kStart, 8400 days later, becomes 725760000.
double storedDate(const QDateTime& d) {
    return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).msecsTo(d)) / 1000.0;
}

// Times in milliseconds over all repetitions of one side.
struct Figures {
    double median = 0, low = 0, high = 0;
};

// Takes a copy because it sorts. The list must not be empty; main's minimum of five repetitions
// sees to that. With 7 values the median is the fourth, with 8 the mean of the fourth and fifth.
Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, ms.front(), ms.back()};
}

void printLine(const std::string& name, const Figures& ours, const Figures& peer, const char* meaning) {
    std::printf("%-44s ours %9.2f ms [%.2f-%.2f]  peer %9.2f ms [%.2f-%.2f]  ratio %5.2f  %s\n", name.c_str(),
                ours.median, ours.low, ours.high, peer.median, peer.low, peer.high, ours.median / peer.median,
                meaning);
    // Flushed at once, so that results show as they are made even when the output goes to a pipe
    // or a file.
    std::fflush(stdout);
}

// Runs both sides `reps` times, alternating which goes first, and prints the comparison. Each side
// returns the number of rows it found; a difference is reported, since then the figures compare
// different work.
void compare(const std::string& name, int reps, const std::function<qint64()>& ours,
             const std::function<qint64()>& peer, const char* meaning) {
    std::vector<double> a, b;
    qint64 rowsOurs = -1, rowsPeer = -1;
    // Times one run in full and keeps its row count; each repetition overwrites the count, so the
    // check below looks at the last run of each side.
    auto timed = [](const std::function<qint64()>& f, std::vector<double>& into, qint64& rows) {
        const auto t0 = Clock::now();
        rows = f();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    for (int i = 0; i < reps; ++i) {
        if (i % 2 == 0) {
            timed(ours, a, rowsOurs);
            timed(peer, b, rowsPeer);
        } else {
            timed(peer, b, rowsPeer);
            timed(ours, a, rowsOurs);
        }
    }
    // Only the numbers of rows are compared, not which rows they are. A peer statement that did
    // not compile returns -1 and so shows up here too.
    if (rowsOurs != rowsPeer)
        std::printf("%-44s ROWS DIFFER: ours %lld, peer %lld\n", name.c_str(), (long long)rowsOurs,
                    (long long)rowsPeer);
    printLine(name, figuresOf(a), figuresOf(b), meaning);
}

// Plain SQLite on a store file.
struct Peer {
    sqlite3* db = nullptr;
    explicit Peer(const QString& path, bool readOnly) {
        // Neither mode includes the create flag, so the store file must already exist with its
        // tables.
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to 10 seconds for a lock held by another connection before a statement gives
        // up.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Peer() { sqlite3_close(db); }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Steps the statement and reads every column of every row; returns the row count.
    qint64 rows(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "peer: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        // Searches whose values are written into the SQL come with an empty function.
        if (bind) bind(s);
        qint64 n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Every column is fetched because the store's side loads whole objects; counting rows
            // alone would leave the peer with less work.
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(s, c));
            ++n;
        }
        sqlite3_finalize(s);
        return n;
    }
    // The plan SQLite chooses for a statement, one line per step, or the error text if it does not
    // compile. The search itself is not run, so its parameters can stay unbound.
    QStringList plan(const std::string& sql) {
        QStringList lines;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK)
            return {QString::fromUtf8(sqlite3_errmsg(db))};
        // Column 3 of EXPLAIN QUERY PLAN is the readable description; the ones before it are
        // numbers.
        while (sqlite3_step(s) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        sqlite3_finalize(s);
        return lines;
    }
};

// --- Inserting ---

void benchInsert(int reps) {
    const int n = 10000;
    // Every run gets a new directory and an empty store, so that later repetitions do not insert
    // into a grown file. The clock starts after the setup and is read before the stack and the
    // directory are cleaned up.
    auto ours = [&] {
        QTemporaryDir dir;
        auto stack = DataStackManager::setUp(dir.path() + "/s/QuvindraDazu.sqlite");
        const auto t0 = Clock::now();
        // One folder and all the contents go in as a single transaction, to match the peer's BEGIN
        // and COMMIT.
        stack->performAndWait([&](TransactionContext& t) {
            auto folder = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "f"); });
            for (int i = 0; i < n; ++i)
                t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                    d.setValue("title", QString("résumé %1").arg(i));
                    d.setObject("contentFolder", folder);
                });
        });
        return Clock::now() - t0;
    };
    // The same rows written into a store file of the same schema, with the columns the store's
    // insert hooks fill (dates, identifiers, kind).
    auto peer = [&] {
        QTemporaryDir dir;
        const QString path = dir.path() + "/p/QuvindraDazu.sqlite";
        // Lets the store create the file with its schema and closes the manager again before the
        // peer opens it, outside the measured time.
        DataStackManager::setUp(path).reset();
        Peer p(path, false);
        const auto t0 = Clock::now();
        // Takes the write lock at the start. Without one surrounding transaction SQLite would
        // commit each INSERT on its own, and the figure would mostly show the disk.
        p.exec("BEGIN IMMEDIATE");
        p.exec("INSERT INTO Folder (Z_ENT, name, folderId) VALUES ('Folder', 'f', 'F')");
        // Read directly after the folder's INSERT, before another insert on this connection
        // changes it; each content refers to the folder by this key.
        const sqlite3_int64 folder = sqlite3_last_insert_rowid(p.db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(p.db,
                           "INSERT INTO Content (Z_ENT, title, contentId, createDate, modifiedDate, docType, "
                           "contentFolder) VALUES ('Document', ?, ?, ?, ?, 1, ?)",
                           -1, &s, nullptr);
        for (int i = 0; i < n; ++i) {
            const QByteArray t = QString("résumé %1").arg(i).toUtf8();
            const QByteArray id = QByteArray::number(i);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since t and id end with each pass of
            // the loop.
            sqlite3_bind_text(s, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 3, 1.0 * i);
            sqlite3_bind_double(s, 4, 1.0 * i);
            sqlite3_bind_int64(s, 5, folder);
            sqlite3_step(s);
            // Readies the compiled statement for the next row. A reset keeps the old bindings, but
            // all five are bound again each time.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        p.exec("COMMIT");
        return Clock::now() - t0;
    };
    // The alternation is written out here instead of calling compare(), which would time the setup
    // of the stores as well.
    std::vector<double> a, b;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (int i = 0; i < reps; ++i) {
        if (i % 2 == 0) {
            a.push_back(ms(ours()));
            b.push_back(ms(peer()));
        } else {
            b.push_back(ms(peer()));
            a.push_back(ms(ours()));
        }
    }
    printLine("insert 10,000 contents in one transaction", figuresOf(a), figuresOf(b),
              "ours / peer time (objects, hooks, folded copies vs bare INSERTs); below 1: ours faster");
}

// --- Searching ---

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<DataStackManager> stack;
    std::unique_ptr<Peer> peer;
    QString folderID, labelID;
    qint64 folderKey = 0, labelKey = 0;

    Store() {
        stack = DataStackManager::setUp(dir.path() + "/store/QuvindraDazu.sqlite");
        // Everything about the contents follows from i, so each search has a row count that can be
        // worked out and each run sees the same data.
        stack->performAndWait([](TransactionContext& t) {
            auto vendor = t.create<QVVendorMO>([](QVVendorMO& v) { v.setValue("value", "Corner Bakery"); });
            std::vector<std::shared_ptr<QVFolderMO>> folders;
            for (int f = 0; f < 10; ++f)
                folders.push_back(
                    t.create<QVFolderMO>([&](QVFolderMO& o) { o.setValue("name", QString::number(f)); }));
            auto label = t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Red"); });
            auto scan = t.create<QVScanInfoMO>();
            static const char* words[] = {"invoice", "contract", "letter", "notes", "report", "memo", "plan"};
            for (int i = 0; i < kContents; ++i) {
                const QString title = QString("%1 %2").arg(words[i % 7]).arg(i);
                // Ten minutes apart, which makes 144 contents a day and spreads the 100,000 over
                // about 694 days.
                const QDateTime modified = kStart.addSecs(qint64(i) * 600);
                std::shared_ptr<QVContentMO> c;
                // Four kinds in turn, 25,000 of each. The conditions inside a branch only see the
                // i of that branch: i % 50 == 0 among the documents holds for multiples of 100, so
                // 1,000 memos say "lunch meeting".
                switch (i % 4) {
                case 0:
                    c = t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                        d.setValue("documentMemo", i % 50 == 0 ? "lunch meeting" : "memo");
                    });
                    break;
                case 1:
                    c = t.create<QVPhotoMO>();
                    break;
                case 2:
                    c = t.create<QVBusinessCardMO>([&](QVBusinessCardMO& b) {
                        // Among the cards this is true for i = 2, 62, 122 and so on, 1,667 in all.
                        b.setValue("company", i % 30 == 2 ? "Lunch Box Ltd" : "Acme");
                    });
                    break;
                default:
                    c = t.create<QVReceiptMO>([&](QVReceiptMO& r) {
                        r.setValue("amount", double(i % 1000));
                        // 2,500 receipts match "lunch" here; the next line marks every second
                        // receipt, 12,500, with status 1.
                        r.setValue("comments", i % 40 == 3 ? "team lunch" : "");
                        r.setValue("reserveInteger0", i % 8 == 3 ? 1 : 0);
                        if (i % 10 == 3) r.setObject("vendor", vendor);
                    });
                    break;
                }
                c->setValue("title", title);
                c->setValue("modifiedDate", modified);
                // Each folder gets 10,000 contents. Folder "3" takes i ending in 3, which are odd,
                // so it holds photos and receipts only.
                c->setObject("contentFolder", folders[i % 10]);
                // Multiples of 20 are multiples of 4 as well, so the 5,000 labelled contents are
                // all documents.
                if (i % 20 == 0) c->addObject("labels", label);
                // On 4,000 contents the text runs evenly through 700000000 to 700000003.
                if (i % 25 == 0) c->setValue("reserveText0", QString::number(700000000 + i % 4));
                if (i % 3 == 0) c->setObject("scanInfo", scan);
            }
        });
        auto& main = stack->mainContext();
        auto folder =
            main.fetchObjects(FetchRequest(QVEntityName::folder, Predicate::equal("name", "3"))).at(0);
        // at(0) throws if the folder or the label was not stored, so no search runs on an
        // incomplete store.
        auto label = main.fetchObjects(FetchRequest(QVEntityName::label)).at(0);
        // The two sides name the same objects differently: the store's queries take the string
        // identifiers, the peer's SQL the integer primary keys.
        folderID = folder->stringObjectID();
        labelID = label->stringObjectID();
        folderKey = folder->objectID().primaryKey;
        labelKey = label->objectID().primaryKey;
        // Opened only after the contents are in, and read-only, so the peer cannot change the file
        // that both sides search.
        peer = std::make_unique<Peer>(stack->storePath(), true);
    }
};

// One search in both forms. query is a function so that each repetition builds its predicate anew,
// which puts that work into the store's time.
struct Search {
    const char* name;
    std::function<QP()> query;
    std::string sql; // the peer's, finding the same rows
    std::function<void(sqlite3_stmt*)> bind;
};

void benchSearches(int reps) {
    std::printf("making a store of %d contents...\n", kContents);
    std::fflush(stdout);
    Store s;
    const QDateTime from = kStart.addDays(100), to = kStart.addDays(109);
    // The bounds come from the store's own date range, so that both sides search the same
    // interval. The peer's SQL treats it as half open: from lo up to but not including hi.
    const auto range = DateSearchKind::makeRangeYMD(from, to).dateRange();
    const double lo = storedDate(*range.first), hi = storedDate(*range.second);
    // The conditions shared by the peer's searches other than the keyword one: in no collection
    // and not in the trash.
    const std::string base = "SELECT * FROM Content t WHERE t.docCollection IS NULL AND t.isInTrash = 0";
    // The keyword expansion of "lunch" over every kind, with SQLite's ASCII LIKE (the data is
    // ASCII, so it finds the same rows as the store's folded search).
    const std::string keywordSql =
        "SELECT * FROM Content t WHERE t.docCollection IS NULL AND ("
        " t.title LIKE ?1"
        " OR (t.docType = 1 AND t.documentMemo LIKE ?1)"
        " OR (t.docType = 2 AND t.photoMemo LIKE ?1)"
        " OR (t.docType = 3 AND (t.address LIKE ?1 OR t.company LIKE ?1 OR t.companyKana LIKE ?1"
        "   OR t.countryName LIKE ?1 OR t.department LIKE ?1 OR t.email LIKE ?1 OR t.faxNumber LIKE ?1"
        "   OR t.fullName LIKE ?1 OR t.fullNameKana LIKE ?1 OR t.jobTitle LIKE ?1 OR t.memo LIKE ?1"
        "   OR t.mobilePhone LIKE ?1 OR t.phoneNumber LIKE ?1 OR t.website LIKE ?1 OR t.zipCode LIKE ?1))"
        " OR (t.docType = 4 AND (t.comments LIKE ?1 OR t.vendorKana LIKE ?1 OR t.reserveText43 LIKE ?1"
        "   OR t.reserveText45 LIKE ?1 OR t.reserveText41 LIKE ?1"
        "   OR t.vendor IN (SELECT Z_PK FROM Vendor WHERE value LIKE ?1)))"
        " OR (t.docType = 4 AND t.reserveInteger0 = 1 AND t.reserveText44 LIKE ?1))";
    // Copied into locals so that the bind functions can capture the plain numbers by value.
    const qint64 folderKey = s.folderKey, labelKey = s.labelKey;
    const std::vector<Search> searches = {
        {"by folder", [&] { return QP::queryByFolderID(s.folderID, "/3"); },
         base + " AND t.contentFolder = ?",
         [folderKey](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, folderKey); }},
        {"by label",
         [&] {
             return QP::queryByLabelIDs({{s.labelID, "Red"}});
         },
         base + " AND t.Z_PK IN (SELECT Z_SRC FROM Z_Content_labels WHERE Z_DST = ?)",
         [labelKey](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, labelKey); }},
        {"by type (photos)",
         [] { return QP::queryByDocType(searchdomain::DocType::photo); },
         base + " AND t.docType = 2",
         {}},
        {"by receipt status (invoices)",
         [] { return QP::queryByDocTypeStatus(searchdomain::DocTypeStatus::invoice); },
         base + " AND t.docType = 4 AND t.reserveInteger0 = 1",
         {}},
        {"by modified-date range (10 days)",
         [&] {
             // Built by hand from its parts, so the trash condition has to be added explicitly to
             // match the one in base.
             QP q;
             q.addIsInTrash(false);
             q.addModifiedDate(DateSearchKind::makeRangeYMD(from, to));
             return q;
         },
         base + " AND t.modifiedDate >= ? AND t.modifiedDate < ?",
         [lo, hi](sqlite3_stmt* st) {
             sqlite3_bind_double(st, 1, lo);
             sqlite3_bind_double(st, 2, hi);
         }},
        {"by import date",
         [] {
             // Two of the four evenly spread values, hence 2,000 contents.
             return QP::queryByImport({"700000001", "700000002"});
         },
         base + " AND t.reserveText0 IN ('700000001', '700000002')",
         {}},
        {"keyword \"lunch\" (folded; peer ASCII LIKE)",
         [] {
             // No trash condition is added here, and the peer's keyword statement has none either.
             // The rows are the 1,000 documents, 1,667 cards and 2,500 receipts made above, 5,167
             // together.
             QP q;
             q.addKeywordContains("lunch");
             return q;
         },
         keywordSql, [](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, "%lunch%", -1, SQLITE_STATIC); }},
    };

    for (const auto& search : searches) {
        // The plans: the store's statement for this search (captured as it runs) and the peer's.
        QStringList ours;
        // The observer sees the store's statements as they run; the filter keeps those that read
        // the Content table and passes over others.
        DataStackManager::setQueryPlanObserver([&](const QString& sql, const QStringList& plan) {
            if (sql.contains(QLatin1String("FROM \"Content\" t0")))
                ours << "  store: " + sql << "    " + plan.join("\n    ");
        });
        const auto probe = search.query();
        // An untimed run on a throwaway context, made only to let the observer see the statement.
        // The main context is not touched by it.
        s.stack->newReadingContext()->fetchObjects(
            FetchRequest(QVEntityName::content, probe.predicateForSearch(s.stack.get())));
        // Taken off before the timing, so that collecting plans does not weigh on the store's
        // figures, and before ours, which it refers to, goes out of scope.
        DataStackManager::setQueryPlanObserver({});
        std::printf("\n%s\n%s\n  peer: %s\n    %s\n", search.name, ours.join("\n").toUtf8().constData(),
                    search.sql.c_str(), s.peer->plan(search.sql).join("\n    ").toUtf8().constData());
        auto peer = [&] { return s.peer->rows(search.sql, search.bind); };
        compare(
            std::string(search.name) + ", fresh context", reps,
            [&] {
                // Making the context, building the predicate, loading the objects and releasing
                // them again all fall within the measured call.
                auto reader = s.stack->newReadingContext();
                const auto q = search.query();
                return qint64(reader
                                  ->fetchObjects(FetchRequest(QVEntityName::content,
                                                              q.predicateForSearch(s.stack.get())))
                                  .size());
            },
            peer, "ours / peer time, first search on a new context; below 1: ours faster");
        compare(
            std::string(search.name) + ", main context", reps,
            [&] {
                // The same context serves all repetitions and all searches. The first repetition
                // may still meet contents that no earlier search loaded; the median over at least
                // five keeps that one run from deciding the figure.
                const auto q = search.query();
                return qint64(s.stack->mainContext()
                                  .fetchObjects(FetchRequest(QVEntityName::content,
                                                             q.predicateForSearch(s.stack.get())))
                                  .size());
            },
            peer, "ours / peer time, objects cached by earlier searches; below 1: ours faster");
    }
}

} // namespace

int main(int argc, char** argv) {
    // The minimum also covers bad input: "3" and text that is no number both give 5 repetitions.
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    std::printf("median of %d interleaved repetitions [lowest-highest]\n", reps);
    benchInsert(reps);
    benchSearches(reps);
    return 0;
}
