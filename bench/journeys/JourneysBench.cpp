// A user's first journeys over a large library, against the store operations they come to:
//   ours  journeys 1-3 of the journeys' test program (the real engine, scan daemon and home
//         application under Xvfb, worked with xdotool), each over a library of N stored documents
//         (the library fixture's, written through the store's own layer, with their files and
//         recognised texts): the two-sheet scan from the button to the window's top row, the search
//         for a word of its second page, and the rename and favourite, the new folder from the
//         sidebar taking a document, and the tag added and deleted in the tag pane; each journey's
//         own time, the making of the library left out (the program prints both);
//   peer  the same store operations done straight with sqlite3 on a library of the same size: the
//         scan's new content row and the list's first rows; the search of the texts and titles for a
//         word; the new title and the favourite mark, a new folder and the move into it, a new tag
//         and its link; each set in one sqlite3 run, median of five.
// Printed: each journey's time, the peer's and their ratio, and the machine's load at the start and
// the end. The journeys run one after another, each in its own test program (a private bus, home
// and X server each).
//
// journeys_bench [--contents N] [--cpus C]
//   N stored documents (default 10000); C processors the journeys may use (default all). Exits 0
//   when it ran, 1 when it cannot run (a journey failed, a tool is missing).

#include "qv/bench/MachineLoad.h"
#include "qv/testing/LibraryFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

[[noreturn]] void cannotRun(const QString& why) {
    std::fprintf(stderr, "journeys_bench: %s\n", qPrintable(why));
    std::exit(1);
}

// One journey of the user's: the tests of the journeys' program it is made of, in order.
struct Journey {
    const char* name;
    QStringList tests;
};

const std::vector<Journey>& journeys() {
    static const std::vector<Journey> list{
        {"1 scan two sheets", {"ScanJourney.TwoSheetsScannedWithTheButtonShowAtTheTopOfTheList"}},
        {"2 search a word", {"ScanJourney.AWordOfTheSecondPageFindsTheDocumentInTheSearchField"}},
        {"3 rename, folder, tag, favourite",
         {"LibraryJourney.RenameAndFavouriteAgreeInStoreDiskAndWindow",
          "LibraryJourney.ANewFolderMadeFromTheSidebarTakesTheDocument",
          "LibraryJourney.TagsAddedAndDeletedInThePaneAreStored"}},
    };
    return list;
}

// The journey's own time in seconds (the library's making left out), from the test program's lines.
double runTest(const QString& test, int contents, int cpus) {
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV_JOURNEY_STORED_CONTENTS", QString::number(contents));
    environment.insert("QV_TEST_ENGINE", QStringLiteral(QV_ENGINE_PATH));
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{"--gtest_filter=" + test};
    QString program = QStringLiteral(QV_JOURNEYS_TESTS);
    if (cpus > 0) {
        arguments = QStringList{"-c", "0-" + QString::number(cpus - 1), program} + arguments;
        program = QStringLiteral("taskset");
    }
    p.start(program, arguments);
    if (!p.waitForStarted(30000) || !p.waitForFinished(900000)) {
        p.kill();
        p.waitForFinished(5000);
        cannotRun(test + QStringLiteral(" did not end"));
    }
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitCode() != 0 || !out.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        cannotRun(test + QStringLiteral(" failed:\n") + out.right(4000));
    const auto took = QRegularExpression(QStringLiteral("journey \\S+ took ([0-9.]+) s")).match(out);
    const auto made = QRegularExpression(QStringLiteral("stored documents made in ([0-9.]+) s")).match(out);
    if (!took.hasMatch() || !made.hasMatch()) cannotRun(test + QStringLiteral(" told no times"));
    return took.captured(1).toDouble() - made.captured(1).toDouble();
}

// sqlite3's run of `sql` on the store (the search assistant's store attached as "a"), in seconds.
double runSql(const QString& store, const QString& assistant, const QString& sql) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("sqlite3"), {store});
    p.write(("ATTACH " + ("'" + assistant + "'") + " AS a;\n" + sql).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        cannotRun(QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError()) + "\n" +
                  sql);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!p.readAllStandardError().isEmpty()) cannotRun(QStringLiteral("sqlite3 failed on ") + sql);
    return seconds;
}

QString one(const QString& store, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {store, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        cannotRun(QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int contents = 10000, cpus = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--contents"))
            contents = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--cpus"))
            cpus = args[i + 1].toInt();
        else
            cannotRun(QStringLiteral("unknown option ") + args[i]);
    }
    if (contents < 1) cannotRun(QStringLiteral("--contents takes a number above 0"));
    for (const char* tool : {"sqlite3", "Xvfb", "xdotool", "qpdf", "pdftotext", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            cannotRun(QString::fromLatin1(tool) + QStringLiteral(" is not installed"));
    std::printf("load at start: %s\n", qv::bench::machineLoad().c_str());

    // The peer's library, in a home of its own (the fixture's thumbnails go to its data folder).
    QTemporaryDir root;
    if (!root.isValid()) cannotRun(QStringLiteral("no temporary folder"));
    for (const char* d : {"/home/.local/share", "/home/.config", "/home/.cache"})
        QDir().mkpath(root.path() + QLatin1String(d));
    qputenv("HOME", (root.path() + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/home/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/home/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root.path() + "/home/.cache").toUtf8());
    const QString support = root.path() + QStringLiteral("/support");
    QString error;
    auto library = qv::testing::LibraryFixture::make(support, &error);
    if (!library) cannotRun(error);
    QElapsedTimer making;
    making.start();
    const qint64 stored = library->addContents(contents, &error);
    if (stored < contents) cannotRun(error);
    const double madeIn = double(making.elapsed()) / 1000.0;
    library.reset();
    const QString store = support + QStringLiteral("/Managed/QuvindraDazu.sqlite");
    const QString assistant = support + QStringLiteral("/Assistant/QVAssistant.sqlite");
    std::printf("library: %lld contents (sqlite3 counts them), the %d stored documents made in %.1f s\n",
                stored, contents, madeIn);

    // The store operations of each journey, straight in SQL.
    const QString columns = one(
        store,
        "SELECT group_concat('\"' || name || '\"') FROM pragma_table_info('Content') WHERE name != 'Z_PK';");
    const QString newest = QStringLiteral("(SELECT max(Z_PK) FROM Content)");
    const QString home = one(store, "SELECT contentFolder FROM Content WHERE Z_PK = " + newest + ";");
    const QString folderColumns = one(
        store,
        "SELECT group_concat('\"' || name || '\"') FROM pragma_table_info('Folder') WHERE name != 'Z_PK';");
    const std::vector<QString> peer{
        // 1: the scan's content stored, then the list's first rows of the home folder.
        "BEGIN; INSERT INTO Content(" + columns + ") SELECT " + columns +
            " FROM Content WHERE Z_PK = " + newest +
            "; UPDATE Content SET title = 'Scan', fileName = 'Scan.pdf', totalPages = 2, contentId = "
            "lower(hex(randomblob(16))), createDate = (SELECT max(createDate) FROM Content) + 1 WHERE Z_PK "
            "= " +
            newest + "; COMMIT; SELECT title, totalPages, createDate FROM Content WHERE contentFolder = " +
            home + " AND isInTrash = 0 ORDER BY createDate DESC LIMIT 50;",
        // 2: the contents whose recognised text or title holds the word, outside the trash.
        QStringLiteral(
            "SELECT c.title FROM Content c LEFT JOIN a.LearningText t ON t.contentId = c.contentId "
            "WHERE (t.text LIKE '%ledger%' OR c.title LIKE '%ledger%') AND c.isInTrash = 0;"),
        // 3: renamed and a favourite; a new folder and the move into it; a new tag and its link.
        "BEGIN; UPDATE Content SET title = 'Renamed', fileName = 'Renamed.pdf' WHERE Z_PK = 1; "
        "UPDATE Content SET isFavorite = 1 WHERE Z_PK = 1; INSERT INTO Folder(" +
            folderColumns + ") SELECT " + folderColumns + " FROM Folder WHERE Z_PK = " + home +
            "; UPDATE Folder SET name = 'New folder', parentFolder = " + home +
            ", folderId = lower(hex(randomblob(16))) WHERE Z_PK = (SELECT max(Z_PK) FROM Folder); "
            "UPDATE Content SET contentFolder = (SELECT max(Z_PK) FROM Folder) WHERE Z_PK = 1; "
            "INSERT INTO Label(Z_ENT, name, sortIndex) VALUES('Label', 'Household', 0); "
            "INSERT INTO Z_Content_labels(Z_SRC, Z_DST) VALUES(1, last_insert_rowid()); "
            "DELETE FROM Z_Content_labels WHERE Z_SRC = 1; COMMIT;",
    };

    std::printf("\n%-34s %10s %10s %10s\n", "journey", "ours s", "sqlite3 s", "ratio");
    double oursAll = 0, peerAll = 0;
    for (size_t j = 0; j < journeys().size(); ++j) {
        std::vector<double> times;
        for (int r = 0; r < 5; ++r)
            times.push_back(runSql(store, assistant, peer[j]));
        const double theirs = median(times);
        double ours = 0;
        for (const QString& test : journeys()[j].tests)
            ours += runTest(test, contents, cpus);
        oursAll += ours;
        peerAll += theirs;
        std::printf("%-34s %10.1f %10.4f %10.0f\n", journeys()[j].name, ours, theirs, ours / theirs);
        std::fflush(stdout);
    }
    std::printf("%-34s %10.1f %10.4f %10.0f\n", "journeys 1-3", oursAll, peerAll, oursAll / peerAll);
    std::printf("load at end: %s\n", qv::bench::machineLoad().c_str());
    return 0;
}
