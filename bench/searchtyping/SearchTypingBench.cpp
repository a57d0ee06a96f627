// Search as you type over a large library, as a user types in the home window's search field.
//
// For a store of the given size the store's own layers make the library: documents with titles,
// memos, tags and dates in the document store, and each content's recognised text of 2,000
// characters in the search assistant's store. Then six keystrokes of one word are fed at 8
// characters a second (a keystroke every 125 ms, on timers of the event loop), and each keystroke is
// timed from the moment it was due to the moment the list's rows are current for it (its own rows, or
// a later keystroke's).
//
//   ours: the search field's token model takes the keystroke and makes the window's query for the
//         typed word as its keyword token; the search the registration engine runs for it (the
//         assistant's content ids for the keyword, then the store's search with them, its records in
//         chunks) runs on a search thread of its own, a new search cancelling the one before it as the
//         window asks; the newest reply's records are decoded and the list's model reset with their
//         rows, an older reply never replacing a newer one.
//   peer: the same conditions in bare SQLite on the same two files (the same columns, through
//         whatever index the store keeps for them), and the same model reset.
//
// Ours and the peer alternate by repetition; each line gives the medians of every keystroke's time
// with the 10th-90th percentile range, the worst, and the ratio of the medians, then the load.
//
// searchtyping_bench [contents] [repetitions]   (default 10000 contents, 5 repetitions; the sizes of
// the note are 10000 and 100000, one run each)

#include "dazu/mainwindow/QVHSearchQuery.h"
#include "dazu/mainwindow/QVHSearchTokens.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/Percentiles.h"
#include "qv/bench/PrivateHome.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHSearchViewCommon.h"

#include "AIController.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "QVDBManager/TransactionContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace qv::dazu;
using qv::db::QVContentQueryPredicate;

namespace {

constexpr int kKeystrokeMs = 125; // 8 characters a second
constexpr int kTextChars = 2000;
constexpr int kWords = 4000;
// The typed word: every content's text holds words that begin with its first letters, fewer and
// fewer as it grows, and about one content in two hundred holds the whole word.
const QString kTyped = QStringLiteral("harbor");

// Made-up words of 3 to 9 letters, the same on every run.
QStringList vocabulary() {
    std::mt19937 random(254);
    std::uniform_int_distribution<int> letter('a', 'z'), length(3, 9);
    QStringList words;
    while (words.size() < kWords) {
        QString w;
        for (int n = length(random); n > 0; --n)
            w += QChar(letter(random));
        if (!w.contains(kTyped)) words << w;
    }
    return words;
}

QString recognisedText(std::mt19937& random, const QStringList& words, bool withTyped) {
    std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
    QString text;
    text.reserve(kTextChars + 16);
    while (text.size() < kTextChars) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += words[pick(random)];
    }
    text.truncate(kTextChars);
    if (withTyped) text.replace(kTextChars / 2, kTyped.size(), kTyped);
    return text;
}

struct Library {
    QString storePath, assistantPath;
    std::unique_ptr<qv::db::DataStackManager> stack;
};

// The store and the assistant's texts, through their own layers.
std::unique_ptr<Library> makeLibrary(const QString& root, int count) {
    auto library = std::make_unique<Library>();
    library->storePath = root + "/Managed/QuvindraDazu.sqlite";
    QDir().mkpath(root + "/Managed");
    library->stack = qv::db::DataStackManager::setUp(library->storePath);
    if (!library->stack) return nullptr;
    const QStringList words = vocabulary();
    std::mt19937 random(count);
    QStringList contentIds;
    library->stack->performAndWait([&](qv::db::TransactionContext& t) {
        std::vector<std::shared_ptr<qv::db::QVLabelMO>> labels;
        for (int i = 0; i < 12; ++i) {
            auto label = t.create<qv::db::QVLabelMO>();
            label->setValue("name", QStringLiteral("Tag %1").arg(i));
            label->setValue("sortIndex", i);
            labels.push_back(label);
        }
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < count; ++i) {
            auto content = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::document);
            const QDateTime date = start.addSecs(qint64(i) * 600);
            const QString id = QStringLiteral("bench-%1").arg(i, 6, 10, QLatin1Char('0'));
            content->setValue("contentId", id);
            content->setValue(
                "title",
                QStringLiteral("%1 %2 %3").arg(words[i % kWords], words[(i * 7 + 3) % kWords]).arg(i));
            content->setValue("documentMemo", words[(i * 13 + 5) % kWords]);
            content->setValue("fileName", QStringLiteral("scan-%1.pdf").arg(i));
            content->setValue("fileType", 1);
            content->setValue("createDate", date);
            content->setValue("modifiedDate", date);
            content->setValue("documentDate", date.date().startOfDay());
            content->setValue("processStatus", qv::db::QVContentProcessStatus::finished);
            content->addObject("labels", labels[i % labels.size()]);
            contentIds << id;
        }
    });
    for (int i = 0; i < count; ++i)
        qv::reg::AIController::shared().addLearningText(contentIds[i],
                                                        recognisedText(random, words, i % 200 == 7), 0);
    library->assistantPath = qv::reg::AIController::databasePath();
    return library;
}

QVContentQueryPredicate listingQuery() {
    auto base = QVContentQueryPredicate::queryAllContents(false);
    base.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    return base;
}

// The list's rows: a plain model reset, the same on both sides.
void showRows(QStandardItemModel& list, const std::vector<std::pair<QString, QString>>& rows) {
    list.clear();
    list.setColumnCount(2);
    list.setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        list.setItem(r, 0, new QStandardItem(rows[size_t(r)].first));
        list.setItem(r, 1, new QStandardItem(rows[size_t(r)].second));
    }
}

// What the registration engine runs for the window's query: the chunks of records it replies with,
// none when it was cancelled.
qv::db::StackSearches::Chunks engineSearch(qv::db::DataStackManager& stack,
                                           const QVContentQueryPredicate& query,
                                           const std::function<bool()>& cancelled) {
    std::optional<QStringList> ids;
    const QStringList keywords = query.allKeywords();
    if (!keywords.isEmpty()) {
        std::vector<QStringList> conversions;
        for (const QString& k : keywords)
            conversions.push_back({k});
        ids = qv::reg::AIController::shared().getContentIdList(conversions, cancelled);
    }
    if (cancelled()) return {};
    const QStringList found = ids.value_or(QStringList());
    const QVContentQueryPredicate::ContentIDsGetter getter = [&](const QVContentQueryPredicate&) {
        return found;
    };
    return qv::db::StackSearches::searchContentsForUI(stack, query, getter, cancelled);
}

// The rows of the engine's reply, as the window decodes them.
std::vector<std::pair<QString, QString>> rowsOf(const qv::db::StackSearches::Chunks& chunks) {
    std::vector<std::pair<QString, QString>> rows;
    for (const QVariantMap& chunk : chunks)
        for (const QVariant& record :
             qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray())) {
            const QVariantMap m = record.toMap();
            rows.emplace_back(m.value("title").toString(), m.value("createDate").toString());
        }
    return rows;
}

// The window and the engine: each search runs on the engine's one search thread; a new one cancels the
// one before it (the window asks the cancel before it sends the new search), and only the newest
// search's reply reaches the list.
class OursSide {
public:
    OursSide(qv::db::DataStackManager& stack, QStandardItemModel& list) : stack_(stack), list_(list) {
        engine_.setMaxThreadCount(1);
    }
    ~OursSide() {
        if (cancel_) cancel_->store(true);
        engine_.waitForDone();
    }
    // Sends the search; `shown(generation)` is called on this thread when its rows are in the list.
    void search(const QVContentQueryPredicate& query, std::function<void(int)> shown) {
        if (cancel_) cancel_->store(true);
        const int generation = ++generation_;
        auto cancel = std::make_shared<std::atomic_bool>(false);
        cancel_ = cancel;
        engine_.start([this, query, generation, cancel, shown = std::move(shown)] {
            auto chunks = engineSearch(stack_, query, [cancel] { return cancel->load(); });
            if (cancel->load()) return;
            QMetaObject::invokeMethod(
                &context_,
                [this, generation, chunks = std::move(chunks), shown] {
                    if (generation != generation_) return; // a newer search replaced it
                    rows_ = rowsOf(chunks);
                    showRows(list_, rows_);
                    shown(generation);
                },
                Qt::QueuedConnection);
        });
    }
    int generation() const { return generation_; }
    const std::vector<std::pair<QString, QString>>& rows() const { return rows_; }

private:
    qv::db::DataStackManager& stack_;
    QStandardItemModel& list_;
    QThreadPool engine_;
    QObject context_;
    int generation_ = 0;
    std::shared_ptr<std::atomic_bool> cancel_;
    std::vector<std::pair<QString, QString>> rows_;
};

// The same conditions in bare SQLite: outside the trash, the title or the document memo holding the
// typed text (their folded copies), or the content's recognised text holding it.
class Peer {
public:
    Peer(const Library& library) {
        sqlite3_open_v2(library.storePath.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray attach =
            "ATTACH DATABASE 'file:" + library.assistantPath.toUtf8() + "?mode=ro' AS assistant";
        sqlite3_exec(db_, attach.constData(), nullptr, nullptr, nullptr);
        // The recognised texts through the assistant's text index where the typed text is long
        // enough for it, as the assistant looks them up (the texts that hold every three-letter run,
        // each then tested), and read through otherwise.
        const char* const sql[2] = {
            "SELECT title, createDate FROM Content WHERE Z_ENT = 'Document' AND isInTrash = 0 AND "
            "(instr(Z_FOLD_title, ?1) > 0 OR instr(Z_FOLD_documentMemo, ?1) > 0 OR contentId IN (SELECT "
            "contentId FROM assistant.LearningText WHERE instr(lower(text), ?1) > 0)) ORDER BY createDate "
            "DESC",
            "SELECT title, createDate FROM Content WHERE Z_ENT = 'Document' AND isInTrash = 0 AND "
            "(instr(Z_FOLD_title, ?1) > 0 OR instr(Z_FOLD_documentMemo, ?1) > 0 OR contentId IN (SELECT "
            "contentId FROM assistant.LearningText WHERE rowid IN (SELECT rowid FROM "
            "assistant.LearningTextIndex WHERE LearningTextIndex MATCH ?2) AND instr(lower(text), ?1) > 0)) "
            "ORDER BY createDate DESC"};
        for (int i = 0; i < 2; ++i)
            sqlite3_prepare_v2(db_, sql[i], -1, &search_[i], nullptr);
    }
    ~Peer() {
        sqlite3_finalize(search_[0]);
        sqlite3_finalize(search_[1]);
        sqlite3_close(db_);
    }
    bool ready() const { return search_[0]; }
    bool indexed() const { return search_[1]; }
    const char* error() const { return sqlite3_errmsg(db_); }
    std::vector<std::pair<QString, QString>> search(const QString& typed) {
        // The index holds runs of three characters: shorter text is looked for in every text, as is
        // all text of an assistant without the index.
        const bool lookUp = search_[1] && typed.size() >= 3;
        sqlite3_stmt* st = search_[lookUp ? 1 : 0];
        const QByteArray text = typed.toLower().toUtf8();
        // Every three-letter run of the typed word, as the index is looked up.
        QStringList runs;
        for (qsizetype i = 0; i + 3 <= typed.size(); ++i)
            runs << QLatin1Char('"') + typed.toLower().mid(i, 3) + QLatin1Char('"');
        const QByteArray phrase = runs.join(QStringLiteral(" AND ")).toUtf8();
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        if (lookUp) sqlite3_bind_text(st, 2, phrase.constData(), int(phrase.size()), SQLITE_TRANSIENT);
        std::vector<std::pair<QString, QString>> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                              QString::number(sqlite3_column_double(st, 1)));
        sqlite3_reset(st);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* search_[2] = {nullptr, nullptr};
};

// Feeds the typed word a character every 125 ms on the event loop. `type(text, n, shown)` takes the
// n-th keystroke and calls `shown(n)` once the list holds that keystroke's rows (a later keystroke's
// rows serve the earlier ones too: the list is then current). The times from each keystroke's due
// moment to the list being current for it.
using Typist = std::function<void(const QString&, int, const std::function<void(int)>&)>;
std::vector<double> typeWord(const Typist& type) {
    std::vector<double> times(size_t(kTyped.size()), -1);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    int current = 0;
    const std::function<void(int)> shown = [&](int n) {
        for (; current < n; ++current)
            times[size_t(current)] = double(clock.elapsed() - qint64(current) * kKeystrokeMs);
        if (current == kTyped.size()) loop.quit();
    };
    for (int n = 1; n <= kTyped.size(); ++n)
        QTimer::singleShot((n - 1) * kKeystrokeMs, &loop, [&, n] { type(kTyped.left(n), n, shown); });
    loop.exec();
    return times;
}

void printLine(const char* name, const std::vector<double>& ours, const std::vector<double>& peer) {
    const auto a = qv::bench::percentilesOf(ours), b = qv::bench::percentilesOf(peer);
    std::printf("%-34s ours %8.1f ms [%.1f-%.1f] worst %.1f   bare SQLite %8.1f ms [%.1f-%.1f] worst %.1f   "
                "ratio %.2f\n",
                name, a.median, a.low, a.high, *std::max_element(ours.begin(), ours.end()), b.median, b.low,
                b.high, *std::max_element(peer.begin(), peer.end()),
                b.median > 0 ? a.median / b.median : 0.0);
}

int runSize(const QString& root, int count, int reps) {
    QElapsedTimer made;
    made.start();
    auto library = makeLibrary(root, count);
    if (!library) {
        std::fprintf(stderr, "no store of %d contents\n", count);
        return 1;
    }
    std::printf("%d contents made in %.1f s\n", count, made.elapsed() / 1000.0);
    Peer peer(*library);
    if (!peer.ready()) {
        std::fprintf(stderr, "bare SQLite: %s\n", peer.error());
        return 1;
    }
    const auto base = listingQuery();
    QStandardItemModel oursList, peerList;

    // The field's token model takes each keystroke as the field does; the query is the one the window
    // sends for the typed word as its keyword token (the window searches when its tokens change).
    QVHSearchTokenModel tokens;
    OursSide oursSide(*library->stack, oursList);
    const auto queryOf = [&](const QString& typed) {
        tokens.textChanged(typed);
        const QVHSearchToken token{tokens.typedText(), QStringLiteral("Keyword"), false, {}, true, 1};
        return *buildSearchQuery(base, {token.record()});
    };
    int firstGeneration = 0;
    const Typist oursType = [&](const QString& typed, int n, const std::function<void(int)>& shown) {
        if (n == 1) firstGeneration = oursSide.generation() + 1;
        const int base = firstGeneration - 1;
        oursSide.search(queryOf(typed), [shown, base](int generation) { shown(generation - base); });
    };
    const Typist peerType = [&](const QString& typed, int n, const std::function<void(int)>& shown) {
        showRows(peerList, peer.search(typed));
        shown(n);
    };

    // Both sides show the same rows.
    for (int n = 1; n <= kTyped.size(); ++n) {
        QEventLoop wait;
        oursSide.search(queryOf(kTyped.left(n)), [&](int) { wait.quit(); });
        wait.exec();
        const auto expected = peer.search(kTyped.left(n));
        if (oursSide.rows().size() != expected.size()) {
            std::fprintf(stderr, "\"%s\": ours %zu rows, bare SQLite %zu\n", qPrintable(kTyped.left(n)),
                         oursSide.rows().size(), expected.size());
            return 1;
        }
        std::printf("  \"%s\": %zu rows\n", qPrintable(kTyped.left(n)), expected.size());
    }

    std::vector<double> ours, theirs, oursFirst, theirsFirst;
    for (int r = 0; r < reps; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool oursNow = (side == 0) == (r % 2 == 0);
            const auto times = typeWord(oursNow ? oursType : peerType);
            auto& all = oursNow ? ours : theirs;
            all.insert(all.end(), times.begin(), times.end());
            (oursNow ? oursFirst : theirsFirst).push_back(times.front());
        }
    }
    std::printf("search as you type, %d contents, %lld keystrokes at 8 a second, %d repetitions, the "
                "assistant's texts %s\n",
                count, static_cast<long long>(kTyped.size()), reps,
                peer.indexed() ? "through their index" : "read through (no index)");
    printLine("keystroke to rows (every keystroke)", ours, theirs);
    printLine("keystroke to rows (first keystroke)", oursFirst, theirsFirst);
    std::printf("load %s\n", qv::bench::machineLoad().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // One size a run: the search assistant's store is opened once a process.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir().mkpath(getQuvindraDazuFolderPath());
    return runSize(root.path() + "/library", count, reps);
}
