// Search as you type over 10,000 contents of the library fixture.
//
// 1. Per keystroke of "09876x" (one character at a time, from every content to none), from the key to the
// list shown:
//    ours runs the field model's rebuild, the token query on top of the listing's query and the
//    store's search with the list's keys, decoded into records. The peer: a bare SQLite query of the
//    same condition (title contains the typed text, outside the trash) on the same store file.
// 2. Counts over the same keystrokes through the search view itself (offscreen, scripted peers): the
//    history file writes, the messages that would go to the bus, and the candidate requests, before
//    and after one 2-second pause.
//
// mainwindow_search_bench [repetitions]   (default 3; medians and ranges printed)

#include "dazu/mainwindow/QVHSearchViewCtl.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"
#include "qv/testing/LibraryFixture.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHSearchViewCommon.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "QVDBManager/TransactionContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;
using qv::db::QVContentQueryPredicate;

namespace {

constexpr int kContents = 10000;
// Narrows from all contents at the first key to none at the last.
const QString kTyped = QStringLiteral("09876x");

void addDocuments(qv::testing::LibraryFixture& fixture) {
    fixture.stack().performAndWait([&](qv::db::TransactionContext& t) {
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int i = 0; i < kContents; ++i) {
            auto content = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::document);
            const QDateTime date = start.addSecs(qint64(i) * 60);
            content->setValue("title", QStringLiteral("Generated %1").arg(i, 5, 10, QLatin1Char('0')));
            content->setValue("fileName", QStringLiteral("generated-%1.pdf").arg(i));
            content->setValue("fileType", 1);
            content->setValue("createDate", date);
            content->setValue("modifiedDate", date);
            content->setValue("processStatus", qv::db::QVContentProcessStatus::finished);
        }
    });
}

QVContentQueryPredicate listingQuery() {
    auto base = QVContentQueryPredicate::queryAllContents(false);
    base.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    return base;
}

qsizetype oursKeystroke(qv::testing::LibraryFixture& fixture, QVHSearchTokenModel& model,
                        const QVContentQueryPredicate& base, const QString& typed) {
    model.textChanged(typed);
    const QVHSearchToken token{model.typedText(), QStringLiteral("Title"), false, {}, true, 1};
    const auto query = buildSearchQuery(base, {token.record()});
    qsizetype shown = 0;
    for (const QVariantMap& chunk :
         qv::db::StackSearches::searchContentsForUI(fixture.stack(), *query, {}, {}))
        shown +=
            qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray()).size();
    return shown;
}

qsizetype peerKeystroke(sqlite3* db, const QString& typed) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT title FROM Content WHERE isInTrash = 0 AND instr(lower(title), lower(?1)) > 0",
                       -1, &st, nullptr);
    const QByteArray text = typed.toUtf8();
    sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    qsizetype shown = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++shown;
    sqlite3_finalize(st);
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString error;
    auto fixture = qv::testing::LibraryFixture::make(root.path() + "/library", &error);
    if (!fixture) {
        std::fprintf(stderr, "no library: %s\n", qPrintable(error));
        return 1;
    }
    addDocuments(*fixture);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fixture->storePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "no store file\n");
        return 1;
    }
    const auto base = listingQuery();
    QVHSearchTokenModel model;
    // Both answer the same list before anything is timed.
    for (int n = 1; n <= kTyped.size(); ++n) {
        const QString typed = kTyped.left(n);
        if (oursKeystroke(*fixture, model, base, typed) != peerKeystroke(db, typed)) {
            std::fprintf(stderr, "the lists differ for \"%s\"\n", qPrintable(typed));
            return 1;
        }
    }
    std::printf("search as you type, %d contents, %lld keystrokes, %d repetitions\n", kContents,
                static_cast<long long>(kTyped.size()), reps);
    qv::bench::compareInterleaved(
        "keystroke to list shown (all keystrokes)", reps,
        [&] {
            for (int n = 1; n <= kTyped.size(); ++n)
                oursKeystroke(*fixture, model, base, kTyped.left(n));
        },
        [&] {
            for (int n = 1; n <= kTyped.size(); ++n)
                peerKeystroke(db, kTyped.left(n));
        },
        "ours", "bare SQLite");
    sqlite3_close(db);

    // The counts, through the view over scripted peers.
    QDir().mkpath(getQuvindraDazuFolderPath());
    int busMessages = 0, candidateRequests = 0;
    QVHSearchViewCtl::Services services;
    services.localize = [](const QString& key) { return key; };
    services.storedSearch = [&] {
        return std::optional<QVHSearchDataModel>(QVHSearchDataModel{base, searchWhereType::sidebar});
    };
    services.searchFiles = [&](const QVContentQueryPredicate&, searchWhereType) {
        return ++busMessages, true;
    };
    services.getSyncFiles = [&](const QVariantMap&) { return ++busMessages, true; };
    services.requestCandidates = [&](const QString&, bool, const auto&) {
        ++candidateRequests;
        ++busMessages;
    };
    services.isDataSync = [] { return false; };
    services.followStore = false;
    QWidget window;
    auto* view = new QVHSearchViewCtl(services, &window);
    window.show();
    view->loadViewIfNeeded();
    view->searchField()->editor()->setFocus();
    QApplication::processEvents();
    const QString file = getSearchHistoryFilePath();
    const bool existedBefore = QFileInfo::exists(file);
    for (int n = 1; n <= kTyped.size(); ++n) {
        view->searchField()->editor()->setText(kTyped.left(n));
        view->typedTextChanged(kTyped.left(n));
    }
    const bool writtenWhileTyping =
        QFileInfo::exists(file) != existedBefore || view->historyWriter().hasPending();
    const int messagesWhileTyping = busMessages;
    const int requestsWhileTyping = candidateRequests;
    view->fireSuggestionTimer(); // the 2-second pause ends
    std::printf(
        "per keystroke: history writes %s, bus messages %d, candidate requests %d while typing, %d after "
        "the pause\n",
        writtenWhileTyping ? "yes" : "0", messagesWhileTyping, requestsWhileTyping, candidateRequests);
    return 0;
}
